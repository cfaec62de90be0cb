// The script camera: timed moves that arrive on time at any frame rate, following that attaches, the
// coasting unlock, the letterbox's share of the way, a path with its end decided by step time, and a
// shake that returns to its rest pose.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "hud/GameCamera.h"
#include "hud/ScriptCamera.h"
#include "world/CameraPath.h"

namespace {

// Drives the script camera on clocks turned by hand: getTime answers s_now, getStepTime answers
// s_step, and only s_now moves during a test. Frames adds each listed number of milliseconds to
// s_now and calls Update once for it, so a list of steps stands for a frame rate. The results are
// read back as an eye and a look-at point. SetUp fills the services before it touches the camera
// and leaves the eye at 0, -20, 20 looking at the origin.
uint32_t s_now = 0;
uint32_t s_step = 0;
Q_Vector s_object( 0.0f, 0.0f, 0.0f );
bool	 s_objectAlive = true;

class ScriptCameraTest : public ::testing::Test {
protected:
	void SetUp() override {
		s_now = 1000;
		s_step = 1000;
		s_object = Q_Vector( 0.0f, 0.0f, 0.0f );
		s_objectAlive = true;
		g_ScriptCameraServices = {};
		g_ScriptCameraServices.getTime = [] { return s_now; };
		g_ScriptCameraServices.getStepTime = [] { return s_step; };
		g_ScriptCameraServices.isClockPaused = [] { return false; };
		g_ScriptCameraServices.getRenderSize = []( uint32_t &w, uint32_t &h ) {
			w = 1600;
			h = 1200;
			return true;
		};
		g_ScriptCameraServices.getObjectPosition = []( uint32_t handle, Q_Vector &p, bool &unit ) {
			unit = true;
			p = s_object;
			return handle == 7 && s_objectAlive;
		};
		camera.Reset();
		// the view the game camera left: eye south and above, looking at the origin
		camera.Enable();
		// A move of 0 seconds still needs an Update to show, so the eye is in place before the
		// camera is told where to look.
		camera.MoveTo( 0.0f, -20.0f, 20.0f, 0.0f );
		camera.Update();
		camera.FacePosition( 0.0f, 0.0f, 0.0f, 0.0f );
		camera.Update();
	}
	void TearDown() override { g_ScriptCameraServices = {}; }

	void Frames( const std::vector<uint32_t> &steps ) {
		for ( uint32_t ms : steps ) {
			s_now += ms;
			camera.Update();
		}
	}
	Q_Vector Eye() const {
		Q_Vector e, l;
		camera.GetEyeAndTarget( e, l );
		return e;
	}
	Q_Vector Look() const {
		Q_Vector e, l;
		camera.GetEyeAndTarget( e, l );
		return l;
	}

	ScriptCamera camera;
};

TEST_F( ScriptCameraTest, AMoveOverTwoSecondsArrivesAtTwoSecondsWhateverTheFrames ) {
	// Each list adds up to 2000 ms, for example 16 + 7 + 300 + 677 + 1 + 999, so only the way the
	// time is cut up differs.
	const std::vector<std::vector<uint32_t>> rates = { { 1000, 1000 }, { 16, 7, 300, 677, 1, 999 }, std::vector<uint32_t>( 200, 10 ) };
	for ( const std::vector<uint32_t> &frames : rates ) {
		camera.MoveTo( 0.0f, -20.0f, 20.0f, 0.0f );
		camera.Update();
		camera.MoveTo( 40.0f, -20.0f, 30.0f, 2.0f );
		// Everything but the last step: the first check falls at 1000, 1001 and 1990 ms, all short
		// of the two seconds.
		std::vector<uint32_t> most( frames.begin(), frames.end() - 1 );
		Frames( most );
		EXPECT_LT( Eye().x, 40.0f ) << "not there before the time is up";
		Frames( { frames.back() } );
		EXPECT_NEAR( Eye().x, 40.0f, 1e-3f );
		EXPECT_NEAR( Eye().z, 30.0f, 1e-3f );
	}
}

TEST_F( ScriptCameraTest, AFollowReachesTheMovingObjectAndStaysAttached ) {
	camera.FollowRel( 7, 0.0f, -10.0f, 10.0f, 2.0f );
	// Twenty frames of 100 ms fill the two seconds of the blend while the object walks from x = 0
	// to 19.
	for ( int i = 0; i < 20; i++ ) {
		s_object = Q_Vector( static_cast<float>( i ), 0.0f, 0.0f );
		Frames( { 100 } );
	}
	// the five-sample smoothing lags behind the moving object; at rest it settles on it
	for ( int i = 0; i < 40; i++ ) {
		Frames( { 50 } );
	}
	EXPECT_NEAR( Eye().x, 19.0f, 0.05f );
	EXPECT_NEAR( Eye().y, -10.0f, 0.05f );
	s_object = Q_Vector( 30.0f, 5.0f, 0.0f );
	for ( int i = 0; i < 40; i++ ) {
		Frames( { 50 } );
	}
	EXPECT_NEAR( Eye().x, 30.0f, 0.05f ) << "attached after the blend";
	// One frame without the object is enough to end the follow. The handle then answers again at x
	// = 90, and the eye must not pick it up.
	s_objectAlive = false;
	Frames( { 50 } );
	const float x = Eye().x;
	s_objectAlive = true;
	s_object = Q_Vector( 90.0f, 5.0f, 0.0f );
	Frames( { 50, 50 } );
	EXPECT_EQ( Eye().x, x ) << "a released object ends the follow";
}

TEST_F( ScriptCameraTest, UnlockAtOnceStopsWhileSecondsCoast ) {
	camera.LockPosition( 50.0f, 0.0f, 0.0f, 1.0f );
	Frames( { 250, 250 } ); // half-way: the look-at point moves at speed
	ASSERT_TRUE( camera.IsLocked() );
	camera.Lock( ScriptCamera::NO_OBJECT, 0.0f );
	EXPECT_FALSE( camera.IsLocked() );
	const float stopped = Look().x;
	Frames( { 100, 100 } );
	EXPECT_EQ( Look().x, stopped ) << "0 seconds: stops at once";

	camera.LockPosition( 100.0f, 0.0f, 0.0f, 1.0f );
	Frames( { 250, 250 } );
	const float before = Look().x;
	camera.Lock( ScriptCamera::NO_OBJECT, 1.0f );
	Frames( { 100 } );
	const float first = Look().x - before;
	Frames( { 100 } );
	// The movement of the second frame alone: the whole way since the unlock less the first
	// frame's part.
	const float second = Look().x - before - first;
	EXPECT_GT( first, 0.0f ) << "coasting on its last velocity";
	EXPECT_GT( second, 0.0f );
	EXPECT_LT( second, first ) << "slowing down";
	// With the two earlier frames this makes 1300 ms, well past the one second of coasting, before
	// the resting place is noted.
	Frames( { 900, 100, 100 } );
	const float rest = Look().x;
	Frames( { 100 } );
	EXPECT_EQ( Look().x, rest ) << "at rest once the time is over";
}

TEST_F( ScriptCameraTest, CinematicModeFromHalfWayTakesHalfTheTime ) {
	// 1600 x 1200: the 16:9 picture is 900 high
	camera.EnterCinematicMode( 2.0f );
	Frames( { 1000 } );
	// The bars take 1200 - 900 = 300 lines in all; half of that is 150, which leaves 1050.
	EXPECT_EQ( camera.GetPictureHeight(), 1050u ) << "half-way after one of two seconds";
	camera.EnterCinematicMode( 2.0f );
	EXPECT_FALSE( camera.IsLetterboxSettledAt( s_now + 999 ) );
	EXPECT_TRUE( camera.IsLetterboxSettledAt( s_now + 1000 ) ) << "the rest of the way takes one second";
	Frames( { 1001 } );
	EXPECT_EQ( camera.GetPictureHeight(), 900u );
	camera.ExitCinematicMode( 0.0f );
	// The height is read with no frame in between, so the jump has to happen inside the call
	// itself.
	EXPECT_EQ( camera.GetPictureHeight(), 1200u ) << "0 seconds jumps";
}

TEST_F( ScriptCameraTest, APathEndsAtTheStepItsTimeIsUpAndAPathOfNoTimeJumpsToItsEnd ) {
	CameraPath	  path;
	CameraPathKey a, b;
	a.position = Q_Vector( 0.0f, -50.0f, 20.0f );
	b.position = Q_Vector( 100.0f, -50.0f, 20.0f );
	path.keys = { a, b };
	path.orientation = false;
	path.Build();
	camera.FollowPath( &path, 2000, false );
	// Frames moves s_now only, while this question is measured from s_step at the start of the
	// path. The answer therefore cannot depend on how many frames were drawn.
	EXPECT_FALSE( camera.IsPathDoneAt( s_step + 1999 ) );
	EXPECT_TRUE( camera.IsPathDoneAt( s_step + 2000 ) ) << "decided by step time, whatever the frames";
	Frames( { 1000 } );
	EXPECT_NEAR( Eye().x, 50.0f, 1e-2f );
	Frames( { 1000 } );
	EXPECT_NEAR( Eye().x, 100.0f, 1e-2f ) << "p = 1 gives the end point";
	EXPECT_TRUE( camera.IsFollowingPath() );
	Frames( { 1 } );
	EXPECT_FALSE( camera.IsFollowingPath() ) << "the first update past the end stops it";

	camera.FollowPath( &path, 0, false );
	Frames( { 16 } );
	EXPECT_NEAR( Eye().x, 100.0f, 1e-2f );
	EXPECT_FALSE( camera.IsFollowingPath() );
	EXPECT_TRUE( camera.IsPathDoneAt( s_step ) );
}

TEST_F( ScriptCameraTest, AShakeMovesOnlyByItsOffsetsAndReturnsToItsRestPose ) {
	const Q_Vector restEye = Eye(), restLook = Look();
	camera.StartJitter( 1.0f, 0, 2.0f );
	camera.MoveTo( 500.0f, 0.0f, 0.0f, 0.5f ); // does not show while the shake runs
	// Ten frames of 90 ms make 900 ms, inside the one second of the shake; the 200 ms afterwards
	// carry it past the end.
	for ( int i = 0; i < 10; i++ ) {
		Frames( { 90 } );
		const Q_Vector e = Eye();
		EXPECT_LE( std::fabs( e.x - restEye.x ), 2.0f );
		EXPECT_NEAR( e.x - restEye.x, Look().x - restLook.x, 1e-4f ) << "translated, not turned";
	}
	Frames( { 200 } );
	EXPECT_FALSE( camera.IsShaking() );
	// Exact equality, not nearness: the offsets must not add up in the pose. The half-second move
	// to x = 500 would also be over by now, so this shows that it was dropped as well.
	EXPECT_EQ( Eye().x, restEye.x );
	EXPECT_EQ( Eye().z, restEye.z );
	EXPECT_EQ( Look().y, restLook.y );
}

} // namespace
