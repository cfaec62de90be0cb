// The game camera: its eye, the ground height from its coarse grid, scrolling by keys, edges and frame
// rate, the boundary with its contacts, queued scrolls, following, and the shake's modes and end.

#include <cmath>
#include <vector>

#include "../units/UnitTestFixture.h"
#include "RasterizerFixture.h"
#include "app/GameRandom.h"
#include "hud/GameCamera.h"
#include "render/device/Q_RasterizerState.h"
#include "units/Unit.h"
#include "units/UnitServices.h"

namespace {

// Two generators that give the same next draws.
bool SameState( Q_Random a, Q_Random b ) {
	// Both generators are copies, so these draws do not advance the caller's originals. Four equal
	// draws in a row are taken as the same state.
	for ( int i = 0; i < 4; i++ ) {
		if ( a.Next() != b.Next() ) {
			return false;
		}
	}
	return true;
}

// The fakes read these values at each call, so a test changes the camera's surroundings by
// assigning to them. InstallServices sets them back, as they outlive a test.
uint32_t s_now = 0;
float	 s_fps = 0.0f;
float	 s_speed = 0.5f;
bool	 s_paused = false;
float	 s_margins[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
bool	 s_followable = true;

void InstallServices() {
	g_GameCameraServices = {};
	g_GameCameraServices.getTime = [] { return s_now; };
	g_GameCameraServices.isClockPaused = [] { return s_paused; };
	g_GameCameraServices.getFramesPerSecond = [] { return s_fps; };
	g_GameCameraServices.getScrollSpeed = [] { return s_speed; };
	// The order is left, top, right, bottom, with y growing towards the top: index 1 limits the
	// largest y and index 3 the smallest.
	g_GameCameraServices.getMargins = []( float m[4] ) {
		for ( int i = 0; i < 4; i++ ) {
			m[i] = s_margins[i];
		}
		return true;
	};
	g_GameCameraServices.canFollow = []( const Unit & ) { return s_followable; };
	s_now = 0;
	s_fps = 0.0f;
	s_speed = 0.5f;
	s_paused = false;
	s_followable = true;
	for ( float &m : s_margins ) {
		m = 0.0f;
	}
}

// A flat area of the given size with a 2 x 2 grid, or the given grid.
CameraArea Area( float width, float height, CameraHeightGrid grid = {} ) {
	CameraArea a;
	a.worldWidth = width;
	a.worldHeight = height;
	// No columns means that no grid was given. With the spacing equal to the width, the four zero
	// samples lie on the corners of a square area and cover all of it.
	if ( grid.columns == 0 ) {
		grid.columns = grid.rows = 2;
		grid.spacing = width;
		grid.heights.assign( 4, 0.0f );
	}
	a.grid = grid;
	return a;
}

class GameCameraTest : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		ASSERT_TRUE( Start() );
		// Installed before the camera gets its area, so the camera runs on the fakes from its
		// first call.
		InstallServices();
		camera.InitArea( Area( 1000.0f, 1000.0f ) );
		// The camera must be in control: a shake, for one, is ignored otherwise.
		camera.Activate();
	}
	void TearDown() override {
		// Kills the camera before the services are emptied, so its shutdown still finds them.
		camera.Kill();
		g_GameCameraServices = {};
		RecordingRasterizerTest::TearDown();
	}
	// One frame at the next time.
	void Frame( uint32_t ms = 33 ) {
		// The clock moves before the update. Frame( 0 ) therefore runs an update without any time
		// passing, which the scroll tests use to apply a pending target.
		s_now += ms;
		camera.Update();
	}

	GameCamera camera;
};

TEST( GameCameraEye, DefaultPoseLiesSouthOfTheTargetAtTheDistance ) {
	// The first argument is the distance and the last an angle from the vertical: 34.5 * sin 40 =
	// 22.18 sideways and 34.5 * cos 40 = 26.43 up.
	const Q_Vector o = GameCamera::EyeOffset( 34.5f, 0.0f, 40.0f );
	EXPECT_NEAR( o.x, 0.0f, 1e-4f );
	EXPECT_NEAR( o.y, -22.18f, 0.01f );
	EXPECT_NEAR( o.z, 26.43f, 0.01f );
	const Q_Vector turned = GameCamera::EyeOffset( 34.5f, 90.0f, 40.0f );
	EXPECT_NEAR( turned.x, 22.18f, 0.01f ) << "a quarter turn puts the eye east of the target";
	EXPECT_NEAR( turned.y, 0.0f, 1e-3f );
}

TEST( GameCameraGround, HeightsComeFromTheGridsTrianglesAndNeverReadPastIt ) {
	GameCamera		 camera;
	CameraHeightGrid g;
	// Three samples 2 apart reach only to 4, while the world goes on to 5, so lookups between 4
	// and 5 have no cell of their own.
	g.columns = 3; // five terrain cells: ( 5 >> 1 ) + 1 columns, one short of the world's edge
	g.rows = 3;
	g.spacing = 2.0f;
	g.heights = { 1, 2, 3, 4, 5, 6, 7, 8, 9 };
	camera.InitArea( Area( 5.0f, 5.0f, g ) );
	EXPECT_FLOAT_EQ( camera.GetGroundHeight( 0.0f, 0.0f ), 1.0f ) << "h00 at a corner";
	EXPECT_FLOAT_EQ( camera.GetGroundHeight( 2.0f, 2.0f ), 5.0f );
	// on the diagonal of the first cell both triangles agree
	EXPECT_NEAR( camera.GetGroundHeight( 1.0f, 1.0f ), ( 2.0f + 4.0f ) * 0.5f, 1e-5f );
	// A step across the diagonal changes the triangle in use; the heights on either side must meet
	// without a jump.
	EXPECT_NEAR( camera.GetGroundHeight( 1.0001f, 1.0f ), camera.GetGroundHeight( 0.9999f, 1.0f ), 1e-3f );
	// near the world's edge the last cell is held (the sanitizer catches a read past the grid)
	const float edge = camera.GetGroundHeight( 4.95f, 4.95f );
	EXPECT_TRUE( std::isfinite( edge ) );
	EXPECT_NEAR( edge, 9.0f, 1e-4f ) << "beyond the grid's last sample the ground keeps its far corner";
	// Each coordinate is held to the grid on its own, so a wild position gives the height at the
	// nearest edge.
	EXPECT_FLOAT_EQ( camera.GetGroundHeight( -50.0f, 1e9f ), camera.GetGroundHeight( 0.0f, 4.9f ) );

	CameraHeightGrid tiny;
	tiny.columns = 1;
	tiny.rows = 1;
	tiny.spacing = 2.0f;
	tiny.heights = { 7.0f };
	camera.InitArea( Area( 5.0f, 5.0f, tiny ) );
	// One sample makes no cell to interpolate in, so the answer is 0 and not the sample's 7.
	EXPECT_EQ( camera.GetGroundHeight( 1.0f, 1.0f ), 0.0f ) << "a grid below 2 x 2 is flat";
	GameCamera none;
	EXPECT_EQ( none.GetGroundHeight( 1.0f, 1.0f ), 0.0f ) << "no terrain";
}

// The expected steps fit 60 * speed, divided by the frame rate when there is one: 60 * 0.5 = 30 at
// a rate of 0, and 30 / 30 = 1 at 30 frames per second.
TEST_F( GameCameraTest, ScrollStepsFollowKeysEdgesFrameRateAndYaw ) {
	struct Case {
		const char *name;
		bool		up, down, left, right, edgeUp, edgeRight;
		float		fps, yaw;
		float		dx, dy;
	};
	const Case cases[] = {
		{ "up and down cancel", true, true, false, false, false, false, 0.0f, 0.0f, 0.0f, 0.0f },
		{ "left and right cancel", false, false, true, true, false, false, 0.0f, 0.0f, 0.0f, 0.0f },
		{ "a key and its edge give one step", true, false, false, false, true, false, 0.0f, 0.0f, 0.0f, 30.0f },
		{ "the right edge alone", false, false, false, false, false, true, 0.0f, 0.0f, 30.0f, 0.0f },
		{ "30 fps at speed 0.5 moves 1 per frame", false, false, false, true, false, false, 30.0f, 0.0f, 1.0f, 0.0f },
		{ "a quarter turn turns the step", true, false, false, false, false, false, 0.0f, 90.0f, -30.0f, 0.0f },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		// A new area for each case, so that no position or contact is carried over from the case
		// before.
		camera.InitArea( Area( 1000.0f, 1000.0f ) );
		camera.Activate();
		camera.SetPendingYaw( c.yaw );
		// The yaw is only pending until an update takes it. This frame runs before the start
		// position is read, so turning is not measured as scrolling.
		Frame();
		s_fps = c.fps;
		const float			  x0 = camera.GetTargetX(), y0 = camera.GetTargetY();
		GameCamera::KeyFlags &k = camera.Keys();
		k.up = c.up;
		k.down = c.down;
		k.left = c.left;
		k.right = c.right;
		k.edgeUp = c.edgeUp;
		k.edgeRight = c.edgeRight;
		Frame();
		EXPECT_NEAR( camera.GetTargetX() - x0, c.dx, 1e-3f );
		EXPECT_NEAR( camera.GetTargetY() - y0, c.dy, 1e-3f );
		EXPECT_FALSE( camera.Keys().edgeUp || camera.Keys().edgeRight ) << "edges are cleared after the step";
		// Keys stay down until they are cleared, unlike the edge flags, so they would also scroll
		// in the next case.
		camera.ClearScrollKeys();
		s_fps = 0.0f;
	}
}

TEST_F( GameCameraTest, TheBoundaryStopsTheTargetAndItsContactHoldsThroughRefresh ) {
	s_margins[2] = 100.0f; // right
	// 40 frames of 30 make 1200, more than the whole width of 1000, so the line is reached from
	// any start.
	for ( int i = 0; i < 40; i++ ) {
		camera.Keys().right = true;
		Frame();
	}
	EXPECT_TRUE( camera.GetContacts().right );
	const float edge = camera.GetTargetX();
	EXPECT_LT( edge, 900.0f ) << "held back by the margin and half the visible depth";
	EXPECT_GT( edge, 800.0f );
	camera.Keys().right = true;
	Frame();
	EXPECT_FLOAT_EQ( camera.GetTargetX(), edge ) << "pressing on does not pass the line";

	// a wider view (a larger distance) moves the line inwards; the contact keeps the target on it
	camera.ClearScrollKeys();
	camera.SetPendingPitch( 60.0f );
	Frame();
	camera.Refresh();
	EXPECT_TRUE( camera.GetContacts().right );
	EXPECT_NE( camera.GetTargetX(), edge );
	// A point far outside comes back as the limit itself, which gives the new line without
	// repeating its formula.
	float x = 5000.0f, y = 500.0f;
	camera.ClampToBoundary( x, y );
	EXPECT_FLOAT_EQ( camera.GetTargetX(), x ) << "kept on the new line";

	// scrolling away releases the contact
	camera.Keys().left = true;
	// The contact would pull the target back to the line for as long as it was held, so a step
	// away has to drop it.
	Frame();
	EXPECT_FALSE( camera.GetContacts().right );
}

TEST_F( GameCameraTest, QueuedScrollsArriveExactlyOnTimeOneAfterAnother ) {
	camera.ScrollTo( 600.0f, 500.0f, 1.0f );
	camera.ScrollTo( 600.0f, 400.0f, 0.5f );
	Frame( 0 );												   // the first starts here
	// Uneven frame lengths show that the position depends on the elapsed time and not on the
	// number of frames.
	const uint32_t steps[] = { 7, 130, 45, 301, 12, 250, 90 }; // 835 ms
	for ( uint32_t ms : steps ) {
		Frame( ms );
		EXPECT_TRUE( camera.IsScriptedScroll() );
	}
	Frame( 165 ); // 1000 ms: the step that ends the first scroll
	// A scroll step writes the pending target; the next update makes it the current one, hence the
	// Frame( 0 ) calls before the current target is read.
	EXPECT_NEAR( camera.GetPendingTargetX(), 600.0f, 1e-3f );
	EXPECT_NEAR( camera.GetPendingTargetY(), 500.0f, 1e-3f );
	Frame( 0 ); // applies it and starts the second from there
	EXPECT_NEAR( camera.GetTargetX(), 600.0f, 1e-3f );
	Frame( 260 );
	// 260 of 500 ms cover 52 of the 100 units, so y is 448.
	EXPECT_NEAR( camera.GetPendingTargetY(), 500.0f - 100.0f * 260.0f / 500.0f, 0.01f ) << "a straight line at constant speed";
	Frame( 240 );
	Frame( 0 );
	EXPECT_NEAR( camera.GetTargetY(), 400.0f, 1e-3f );
	// The scroll counts as scripted until an update finds the queue empty, one frame after the
	// last target was applied.
	Frame( 0 );
	EXPECT_FALSE( camera.IsScriptedScroll() );

	camera.ScrollTo( 300.0f, 300.0f, 0.0f );
	EXPECT_EQ( camera.GetQueuedScrolls(), 0u ) << "0 seconds jumps";
	Frame( 0 );
	EXPECT_FLOAT_EQ( camera.GetTargetX(), 300.0f );
	camera.Keys().up = true;
	camera.ScrollTo( 100.0f, 100.0f, 2.0f );
	Frame(); // the key's step still runs in the frame the scroll starts
	Frame();
	const float y = camera.GetTargetY();
	Frame();
	// The scroll lowers y from 300 towards 100 while the held key would raise it, so a falling y
	// shows which one acts.
	EXPECT_LT( camera.GetTargetY(), y ) << "a scripted scroll blocks the player's keys";
}

TEST_F( GameCameraTest, ShakeModesEndRuleAndPause ) {
	EXPECT_FLOAT_EQ( CameraShake::Amplitude( 3, 4.0f, 0.5f ), 4.0f ) << "mode 3 peaks half-way";
	EXPECT_FLOAT_EQ( CameraShake::Amplitude( 3, 4.0f, 0.0f ), 0.0f );
	EXPECT_FLOAT_EQ( CameraShake::Amplitude( 3, 4.0f, 1.0f ), 0.0f );
	// Mode 1 grows with progress, 4 * 0.25 = 1, and mode 2 shrinks, 4 * 0.75 = 3. An unknown mode
	// such as 7 gives 0.
	EXPECT_FLOAT_EQ( CameraShake::Amplitude( 1, 4.0f, 0.25f ), 1.0f );
	EXPECT_FLOAT_EQ( CameraShake::Amplitude( 2, 4.0f, 0.25f ), 3.0f );
	EXPECT_FLOAT_EQ( CameraShake::Amplitude( 7, 4.0f, 0.25f ), 0.0f );

	// mode 1 at progress 0 keeps the (zero) offsets; then they are drawn from the presentation stream only
	s_now = 10000;
	camera.StartJitter( 2.0f, 1, 20.0f );
	ASSERT_TRUE( camera.IsShaking() );
	// Copies of both generators, taken before the shake draws from one of them.
	const Q_Random before = g_PresentationRandom;
	const Q_Random simulation = g_GameRandom;
	camera.Update();
	EXPECT_EQ( camera.GetShakeOffsets()[0], 0.0f );
	s_now = 11000;
	camera.Update();
	EXPECT_FALSE( SameState( g_PresentationRandom, before ) );
	EXPECT_TRUE( SameState( g_GameRandom, simulation ) ) << "the simulation's generator is untouched";
	// The magnitude of 20 is cut to 10, and mode 1 is half-way at 11 000, so no offset may exceed
	// 10 * 0.5 = 5.
	for ( int i = 0; i < 5; i++ ) {
		EXPECT_LE( std::fabs( camera.GetShakeOffsets()[i] ), 5.0f ) << "magnitude clamped to 10, half-way";
	}
	// paused: frozen
	s_paused = true;
	// Any of the five offsets would do; while paused none is drawn anew even though the time moves
	// on.
	const float frozen = camera.GetShakeOffsets()[3];
	s_now = 11500;
	camera.Update();
	EXPECT_EQ( camera.GetShakeOffsets()[3], frozen );
	s_paused = false;
	// 2 s from 10 000: still evaluated at 12 000, over at the first update after it
	s_now = 12000;
	camera.Update();
	EXPECT_TRUE( camera.IsShaking() );
	// The end is exclusive: progress may reach exactly 1, and only a later time stops the shake
	// and clears the offsets.
	s_now = 12001;
	camera.Update();
	EXPECT_FALSE( camera.IsShaking() );
	for ( int i = 0; i < 5; i++ ) {
		EXPECT_EQ( camera.GetShakeOffsets()[i], 0.0f );
	}

	// mode 2 at its very end keeps the previous offsets
	s_now = 20000;
	camera.StartJitter( 1.0f, 2, 3.0f );
	s_now = 20500;
	camera.Update();
	const float last = camera.GetShakeOffsets()[4];
	// Progress is 1 and the amplitude of mode 2 is 0, so nothing new is drawn and the offsets stay
	// instead of becoming zero.
	s_now = 21000;
	camera.Update();
	EXPECT_EQ( camera.GetShakeOffsets()[4], last );

	camera.StartJitter( -1.0f, 0, 3.0f );
	EXPECT_FALSE( camera.IsShaking() ) << "negative seconds: no shake";
	camera.Deactivate();
	camera.StartJitter( 1.0f, 0, 3.0f );
	EXPECT_FALSE( camera.IsShaking() ) << "ignored unless in control";
}

// Needs real units, so it builds on the unit fixture and starts no rasterizer itself. The view
// therefore has no visible depth, and the boundary is made of the margins alone.
class GameCameraFollowTest : public UnitFixture {
protected:
	void SetUp() override {
		UnitFixture::SetUp();
		InstallServices();
		camera.InitArea( Area( 256.0f, 256.0f ) );
		camera.Activate();
	}
	void TearDown() override {
		camera.Kill();
		g_GameCameraServices = {};
		UnitFixture::TearDown();
	}
	GameCamera camera;
};

TEST_F( GameCameraFollowTest, WithoutAVisibleDepthTheBoundsAreThePlainMargins ) {
	s_margins[0] = 10.0f;
	s_margins[1] = 20.0f;
	s_margins[2] = 30.0f;
	s_margins[3] = 40.0f;
	float x = 5000.0f, y = 5000.0f;
	camera.ClampToBoundary( x, y );
	// The upper limits are the world's size less the right and top margins: 256 - 30 = 226 and 256
	// - 20 = 236.
	EXPECT_FLOAT_EQ( x, 256.0f - 30.0f );
	EXPECT_FLOAT_EQ( y, 256.0f - 20.0f );
	x = -5.0f;
	y = -5.0f;
	camera.ClampToBoundary( x, y );
	EXPECT_FLOAT_EQ( x, 10.0f );
	EXPECT_FLOAT_EQ( y, 40.0f );
	EXPECT_TRUE( camera.GetContacts().left && camera.GetContacts().bottom );
}

TEST_F( GameCameraFollowTest, FollowingEndsOnDeathEnmityOrFog ) {
	Unit *unit = Create( SOLDIER, 0, 60.0f, 70.0f );
	ASSERT_NE( unit, nullptr );
	camera.StartFollowing( unit );
	ASSERT_TRUE( camera.IsFollowing() );
	// The target approaches the unit gradually, so it gets 60 frames, about two seconds, to
	// settle.
	for ( int i = 0; i < 60; i++ ) {
		s_now += 33;
		camera.Update();
	}
	EXPECT_NEAR( camera.GetTargetX(), 60.0f, 1.0f ) << "the smoothed target settles on the unit";
	EXPECT_NEAR( camera.GetTargetY(), 70.0f, 1.0f );

	s_followable = false; // an enemy now, or in the fog
	camera.Update();
	EXPECT_FALSE( camera.IsFollowing() );
	s_followable = true;

	camera.StartFollowing( unit );
	ASSERT_TRUE( camera.IsFollowing() );
	// Static because the replacement below captures nothing.
	static const Unit *dead;
	dead = unit;
	// The unit services are shared with other tests, so the original function is kept and put back
	// at the end.
	const auto isDead = g_UnitServices.isDead;
	g_UnitServices.isDead = []( const Unit *u ) { return u == dead; };
	camera.Update();
	EXPECT_FALSE( camera.IsFollowing() );
	camera.StartFollowing( unit );
	EXPECT_FALSE( camera.IsFollowing() ) << "a dead unit cannot be followed";
	g_UnitServices.isDead = isDead;

	Unit *other = Create( SOLDIER, 0, 20.0f, 20.0f );
	camera.StartFollowing( other );
	camera.StopFollowing( other );
	EXPECT_FALSE( camera.IsFollowing() ) << "a released unit stops being followed";
}

} // namespace
