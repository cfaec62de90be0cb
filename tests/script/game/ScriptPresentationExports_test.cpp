// The mission-script exports that stage a mission, in a headless game on the sample level: cameras, cut-scenes
// and their texts and dialogue, alliances and the end of the game, objectives, hints and markers. The
// presentation services are recorded where the call's own rules are tested, the bound ones where what the
// console or the camera keeps matters.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/GameClock.h"
#include "app/TurnController.h"
#include "base/Q_Color.h"
#include "base/Q_Engine.h"
#include "base/Q_String.h"
#include "base/Q_Vector.h"
#include "hud/GameCamera.h"
#include "hud/MinimapView.h"
#include "hud/Objectives.h"
#include "hud/ScriptCamera.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptManager.h"
#include "script/ScriptServices.h"
#include "script/ScriptThreadScheduler.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "orders/OrderTypes.h"
#include "orders/UnitState.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

namespace {

// Tests the staging exports from two sides. Record replaces entries of g_ScriptServices with
// lambdas that write their arguments down, which shows what a call sends on; tests without it look
// at what the real cameras, objectives and minimap keep. The fixture copies the bound services
// once the game is up and puts them back before it stops, so a replacement lasts for one test.
// Table-driven tests clear the record, make one call and compare the whole record. Calls that wait
// go through RunBlocking, which steps the game until they return and reports the game time of that
// moment.
constexpr uint32_t SOLDIER = 5;
constexpr uint32_t NONE = 0xFFFFFFFFu;
// Scripts can pass numbers that are the result of a bad calculation; the tests use this to see
// that such a call sends nothing on.
constexpr float	   NaN = std::numeric_limits<float>::quiet_NaN();

Q_String Name( const char *text ) {
	Q_String s;
	s.AssignNarrow( text );
	return s;
}

// Makes a copy, so the text stays valid in the record after the Q_String it came from is gone.
std::string Narrow( const Q_String &s ) {
	return std::string( s.GetNarrow() );
}

// What the recording services saw.
std::vector<ScriptCameraCommand> s_Camera;
// One line of text per call, in the order they came. Comparing the whole vector therefore checks
// the number of calls, their order and their arguments in one go.
std::vector<std::string>		 s_Calls;
// Handle of the unit that the replaced view test reports as out of sight. It sits at file level so
// that the lambda needs no capture.
uint32_t						 s_Unseen = 0;

// The data set serves the whole suite. The service table is global, so each test must leave it as
// it found it, which the pair of SetUp and TearDown sees to.
class ScriptPresentationTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;

	static void SetUpTestSuite() {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary();
		}
		BuildSampleDataSet( data, "qz_script_presentation_" );
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

	void SetUp() override {
		HeadlessGameOptions o;
		o.dataDir = data.string();
		o.level = SAMPLE_LEVEL_NAME;
		o.players = 2;
		o.unitsPerPlayer = 0;
		o.seed = 11;
		std::string error;
		ASSERT_TRUE( game.Start( o, error ) ) << error;
		ASSERT_TRUE( game.Step() );
		// Copied after the game has started, so that the copy holds the services the running game
		// uses.
		bound = g_ScriptServices;
		s_Camera.clear();
		s_Calls.clear();
	}
	void TearDown() override {
		// The real services come back first, so that dropping the parked calls and stopping the
		// game work with them and not with the recorders. This runs after a failed ASSERT too.
		g_ScriptServices = bound;
		g_ScriptThreadScheduler.KillParkedCalls( &script );
		game.Stop();
	}

	// The camera, fade, overlay, dialogue, objective, log and end services record their calls.
	void Record() {
		// Just the entries assigned below are replaced; services not named here stay bound to the
		// real ones. Tests that need the real camera as well put that entry back afterwards.
		ScriptServices &s = g_ScriptServices;
		s.camera = []( const ScriptCameraCommand &c ) { s_Camera.push_back( c ); };
		s.deselectAll = [] { s_Calls.push_back( "deselect" ); };
		// Colour is left out and alpha is cut to a whole number: 1 is a fade to full cover and 0 a
		// fade to clear, while anything in between would be recorded as 0 as well.
		s.fadeScreen = []( float, float, float, float a, uint32_t ms ) {
			s_Calls.push_back( "fade " + std::to_string( static_cast<int>( a ) ) + " " + std::to_string( ms ) );
		};
		s.stopScreenFade = [] { s_Calls.push_back( "stop fade" ); };
		// Operations without a text pass null, which is recorded as an empty string.
		s.textOverlay = []( int32_t overlay, int32_t op, const Q_String *text, uint32_t a, uint32_t, const float * ) {
			s_Calls.push_back( "overlay " + std::to_string( overlay ) + " " + std::to_string( op ) + " " + ( text != nullptr ? Narrow( *text ) : "" ) + " " +
							   std::to_string( a ) );
		};
		s.dialogue = []( int32_t op, uint32_t actor ) { s_Calls.push_back( "dialogue " + std::to_string( op ) + " " + std::to_string( actor ) ); };
		// Reports a made-up length of 1500 ms. DialoguePlayLine hands that on, so a return of 1500
		// in a test shows that the line really went to this service.
		s.playDialogueLine = []( uint32_t actor, uint32_t line, uint32_t, bool showName, uint32_t &ms ) {
			s_Calls.push_back( "line " + std::to_string( actor ) + " " + std::to_string( line ) + ( showName ? " named" : "" ) );
			ms = 1500;
			return true;
		};
		// Builds a text from both numbers, so a log entry shows whether actor and line were passed
		// the right way round.
		s.getDialogueLineText = []( uint32_t actor, uint32_t line, Q_String &out ) {
			out.AssignNarrow( ( "Actor" + std::to_string( actor ) + ": line " + std::to_string( line ) ).c_str() );
			return true;
		};
		s.objective = []( int32_t op, int32_t id, int32_t value, const float *p ) {
			std::string call = "objective " + std::to_string( op ) + " " + std::to_string( id ) + " " + std::to_string( value );
			// A null position means that the call has no place. The coordinates are cut to whole
			// numbers, and the expected texts must be built in the same way.
			if ( p != nullptr ) {
				call += " at " + std::to_string( static_cast<int>( p[0] ) ) + "," + std::to_string( static_cast<int>( p[1] ) );
			}
			s_Calls.push_back( call );
		};
		s.appendMissionLog = []( int32_t list, const Q_String &text ) { s_Calls.push_back( "log " + std::to_string( list ) + " " + Narrow( text ) ); };
		s.showEndOfGame = []( bool won ) { s_Calls.push_back( won ? "victory" : "defeat" ); };
		// The colour is reduced to 1 for opaque red and 0 for anything else.
		s.textMessage = []( const Q_String &text, uint32_t colour ) {
			s_Calls.push_back( "message " + Narrow( text ) + " " + std::to_string( colour == Q_Color( 1.0f, 0.0f, 0.0f, 1.0f ).value ? 1 : 0 ) );
		};
		// "here" marks a response with a position; one without it is a sound that has no place in
		// the world.
		s.playUnitResponse = []( int32_t set, int32_t event, const float *p ) {
			s_Calls.push_back( "response " + std::to_string( set ) + " " + std::to_string( event ) + ( p != nullptr ? " here" : "" ) );
		};
	}

	uint32_t Create( uint32_t player, float x, float y ) {
		uint32_t id = 0;
		script.UnitCreateAtLocation( SOLDIER, player, id, x, y, false );
		return id;
	}

	// Runs f as an event call on a script thread; the game time when it returned, after at most 1200 steps.
	uint32_t RunBlocking( void ( *f )( BattleScriptInterface * ), bool skipAfterFirstStep = false ) {
		s_Body = f;
		// NONE serves as "not back yet". A call that returns at once replaces it inside CallEvent,
		// and the loop below then runs no step.
		s_Returned = NONE;
		script.SetEventFunction( []( BattleScriptInterface *iface, BSEvent, unsigned int, unsigned int ) {
			s_Body( iface );
			// Read inside the event call, at the moment the body ends, so the time does not depend
			// on when the loop notices it.
			s_Returned = g_GameClock.GetGameTime();
		} );
		script.CallEvent( BSE_COUNTDOWN_GAME_TIMER, 0, 0 );
		for ( int i = 0; i < 1200 && s_Returned == NONE; i++ ) {
			// Asked for just before the second step: by then one step has run with the call parked
			// in its wait, so the skip hits a wait in progress. Skipping is enabled first, ahead
			// of the request.
			if ( skipAfterFirstStep && i == 1 ) {
				g_ScriptManager.SetUserSkipEnabled( true );
				g_ScriptManager.RequestUserSkip();
			}
			// Not fatal, because ASSERT cannot be used in a function that returns a value.
			EXPECT_TRUE( game.Step() );
		}
		// Still NONE if the call did not come back within 1200 steps; callers have to check for
		// that before working with the time.
		return s_Returned;
	}

	// Static, since the event function is a lambda without captures and can reach the body and the
	// result in no other way.
	static inline void ( *s_Body )( BattleScriptInterface * ) = nullptr;
	static inline uint32_t s_Returned = NONE;

	HeadlessGame		  game;
	BattleScriptInterface script;
	ScriptServices		  bound;
};

TEST_F( ScriptPresentationTest, CameraCallsPassTheirNumbersOrNothing ) {
	Record();
	const uint32_t u = Create( 0, 70.0f, 80.0f );
	struct Case {
		const char										  *what;
		std::function<void()>							   call;
		int32_t											   op; // -1: nothing is sent
		std::function<bool( const ScriptCameraCommand & )> check;
	};
	// Stands in the rows where nothing is sent and so nothing is there to check.
	auto					any = []( const ScriptCameraCommand					   &) { return true; };
	// The rows cover three ways of treating input. Numbers that are not finite, unknown units and
	// unknown paths drop the call. Shake strength is clamped to 0 to 10, so 50 becomes 10 and -1
	// becomes 0. The rest passes unchanged, even a far clip of 1, which the service has to judge.
	// Path times are sent in milliseconds: 2.5 s gives 2500, and without a time the path's own
	// 6000 is used.
	const std::vector<Case> cases = {
		{ "lock on a unit", [&] { script.CameraLockUnit( u, 0.0001f ); }, SCRIPT_CAMERA_LOCK, [&]( const ScriptCameraCommand &c ) { return c.object == u; } },
		{ "lock on no unit", [&] { script.CameraLockUnit( 0x7FFFFFFFu, 1.0f ); }, -1, any },
		{ "lock with a NaN time", [&] { script.CameraLockUnit( u, NaN ); }, -1, any },
		{ "unlock at once", [&] { script.CameraUnlock( 0.0f ); }, SCRIPT_CAMERA_UNLOCK, [&]( const ScriptCameraCommand &c ) { return c.seconds == 0.0f; } },
		{ "move with an infinite point", [&] { script.CameraMoveTo( 1.0f, INFINITY, 0.0f, 1.0f ); }, -1, any },
		{ "follow a building's handle as a unit", [&] { script.CameraFollowUnit( 0x12345u, 1.0f ); }, -1, any },
		{ "shake above 10", [&] { script.CameraJitterFadeBoth( 2.0f, 50.0f ); }, SCRIPT_CAMERA_JITTER,
		  []( const ScriptCameraCommand &c ) { return c.mode == 3 && c.value == 10.0f; } },
		{ "shake below 0", [&] { script.GameCameraJitterFadeIn( 2.0f, -1.0f ); }, GAME_CAMERA_JITTER,
		  []( const ScriptCameraCommand &c ) { return c.mode == 1 && c.value == 0.0f; } },
		{ "path by name, its own time", [&] { script.CameraFollowPath( Name( "Flyover" ) ); }, SCRIPT_CAMERA_FOLLOW_PATH,
		  []( const ScriptCameraCommand &c ) { return c.ms == 6000u && c.path != nullptr; } },
		{ "path with a time of its own", [&] { script.CameraFollowPath( Name( "Flyover" ), 2.5f, true ); }, SCRIPT_CAMERA_FOLLOW_PATH,
		  []( const ScriptCameraCommand &c ) { return c.ms == 2500u && c.flag; } },
		{ "unknown path", [&] { script.CameraFollowPath( Name( "Nowhere" ) ); }, -1, any },
		{ "far clip", [&] { script.CameraSetFarClipPlane( 1.0f ); }, CAMERA_SET_FAR_CLIP, []( const ScriptCameraCommand &c ) { return c.value == 1.0f; } },
		{ "far clip NaN", [&] { script.CameraSetFarClipPlane( NaN ); }, -1, any },
	};
	for ( const Case &c : cases ) {
		s_Camera.clear();
		c.call();
		if ( c.op < 0 ) {
			EXPECT_TRUE( s_Camera.empty() ) << c.what;
			continue;
		}
		// Fatal, because the next lines read the first entry.
		ASSERT_EQ( s_Camera.size(), 1u ) << c.what;
		EXPECT_EQ( s_Camera[0].op, c.op ) << c.what;
		EXPECT_TRUE( c.check( s_Camera[0] ) ) << c.what;
	}

	// the camera waypoint: the eye moved, the target faced; an unknown name uses the origin
	s_Camera.clear();
	script.CameraMoveToCamWaypoint( Name( "Overlook" ), 0.0f, true, true );
	ASSERT_EQ( s_Camera.size(), 2u );
	EXPECT_EQ( s_Camera[0].op, SCRIPT_CAMERA_MOVE_TO );
	EXPECT_EQ( s_Camera[1].op, SCRIPT_CAMERA_FACE_POSITION );
	// The eye and the point it looks at are different places; equal values would mean that one had
	// been sent twice.
	EXPECT_NE( s_Camera[0].x, s_Camera[1].x );
	s_Camera.clear();
	// Even with an unknown name both commands go out: the running scroll is cancelled first, then
	// one to the origin begins. An unknown path name above, by contrast, sends nothing.
	script.GameCameraScrollToCamWayPoint( Name( "Nowhere" ), 0.0f );
	ASSERT_EQ( s_Camera.size(), 2u );
	EXPECT_EQ( s_Camera[0].op, GAME_CAMERA_CANCEL_SCROLL );
	EXPECT_EQ( s_Camera[1].op, GAME_CAMERA_SCROLL_TO );
	EXPECT_EQ( s_Camera[1].x + s_Camera[1].y, 0.0f );

	// boundaries by name
	const uint32_t gate = script.GetCameraBoundaryID( Name( "GateView" ) );
	EXPECT_NE( gate, NONE );
	EXPECT_EQ( script.GetCameraBoundaryID( Name( "Nowhere" ) ), NONE );
	script.SetActiveCameraBoundary( gate );
	EXPECT_EQ( g_ScriptManager.GetActiveCameraBoundary(), gate );
	script.ResetCameraBoundary();
	// The reset selects the boundary with this fixed name, so the level has to contain one; it
	// does not go back to whichever was active before.
	EXPECT_EQ( g_ScriptManager.GetActiveCameraBoundary(), script.GetCameraBoundaryID( Name( "DEFAULT_CAMERA_BOUNDARY" ) ) );
}

TEST_F( ScriptPresentationTest, TheScriptCameraSavesTheGameSpeedOnceAndCinematicModeIsTheInterfaces ) {
	Record();
	// A speed other than the 4 the script camera asks for. If the second enable saved again it
	// would store that 4, and the player's 6 would be lost.
	g_TurnController.RequestSpeed( 6 );
	script.CameraEnable();
	script.CameraEnable();
	EXPECT_TRUE( script.IsScriptCameraActive() );
	EXPECT_EQ( script.GetSavedGameSpeed(), 6u ) << "the second enable keeps the first saved speed";
	EXPECT_EQ( g_TurnController.GetRequestedSpeed(), 4 );
	script.CameraDisable();
	EXPECT_FALSE( script.IsScriptCameraActive() );
	EXPECT_EQ( g_TurnController.GetRequestedSpeed(), 6 );
	s_Camera.clear();
	// The saved speed was used up by the first disable. This one leaves the requested speed alone
	// but still sends its camera command.
	script.CameraDisable();
	EXPECT_EQ( g_TurnController.GetRequestedSpeed(), 6 ) << "a disable without an enable requests nothing";
	ASSERT_EQ( s_Camera.size(), 1u );
	EXPECT_EQ( s_Camera[0].op, SCRIPT_CAMERA_DISABLE ) << "but still switches the cameras";

	s_Camera.clear();
	// Entering and leaving both cancel a running scroll before they change the mode. Leaving sends
	// a restore at the very end, and the recorded order below holds all five commands to that.
	script.CameraEnterCinematicMode( 1.0f, false );
	EXPECT_TRUE( script.IsCinematicMode() );
	EXPECT_EQ( s_Calls, std::vector<std::string>{ "deselect" } );
	script.CameraExitCinematicMode( 1.0f, false );
	EXPECT_FALSE( script.IsCinematicMode() );
	std::vector<int32_t> ops;
	for ( const ScriptCameraCommand &c : s_Camera ) {
		ops.push_back( c.op );
	}
	EXPECT_EQ( ops, ( std::vector<int32_t>{ GAME_CAMERA_CANCEL_SCROLL, SCRIPT_CAMERA_ENTER_CINEMATIC, GAME_CAMERA_CANCEL_SCROLL, SCRIPT_CAMERA_EXIT_CINEMATIC,
											SCRIPT_CAMERA_RESTORE } ) );
	// The 1 s given to the exit is for its transition and is not passed on to the restore.
	EXPECT_EQ( s_Camera.back().seconds, 0.0f ) << "the exit restores at once";
	// The turn controller is a global, so the speed is put back for whatever runs next.
	g_TurnController.RequestSpeed( 4 );
}

TEST_F( ScriptPresentationTest, TheBoundCamerasKeepTheirRules ) {
	// far clip below the least distance; a shake while the script camera is off
	script.CameraSetFarClipPlane( 1.0f );
	float farPlane = 0.0f;
	script.CameraGetFarClipPlane( farPlane );
	// 1 is below the least distance the real camera accepts, so the old value stays. The export
	// itself did pass the number on, as the recording test shows.
	EXPECT_EQ( farPlane, GameCamera::DEFAULT_FAR );
	script.CameraSetFarClipPlane( 900.0f );
	script.CameraGetFarClipPlane( farPlane );
	EXPECT_EQ( farPlane, 900.0f );
	script.CameraSetFarClipPlane( GameCamera::DEFAULT_FAR );
	// The shake is refused as long as the script camera is off, not kept until it is switched on.
	script.CameraJitterFull( 2.0f, 5.0f );
	EXPECT_FALSE( g_ScriptCamera.IsShaking() ) << "the script camera is off";

	// the exit's wait ends at the next step that asks, the restore having opened the letterbox
	const uint32_t before = g_GameClock.GetGameTime();
	// The exit asks for a wait of 2 s, but its own restore has already opened the letterbox.
	// Nothing is left to wait for, so the call must be back within 200 ms of game time.
	const uint32_t returned = RunBlocking( []( BattleScriptInterface *s ) {
		s->CameraEnable();
		s->CameraEnterCinematicMode( 0.0f, false );
		s->CameraExitCinematicMode( 2.0f, true );
		s->CameraDisable();
	} );
	ASSERT_NE( returned, NONE );
	EXPECT_LE( returned - before, 200u ) << "no 2 s transition to wait for";
	EXPECT_FALSE( g_ScriptCamera.IsEnabled() );
}

// The letterbox's wait resumes in the step its time is up, however many frames are drawn between the steps (each
// frame moves the render time and the bars).
TEST_F( ScriptPresentationTest, TheLetterboxWaitResumesInTheSameStepAtAnyFrameRate ) {
	std::vector<uint32_t> waited;
	// The run without frames gives the reference time; the runs with 1 and 7 frames per step must
	// match it exactly. If drawing moved the wait along, the times would drift apart.
	for ( const int frames : { 0, 1, 7 } ) {
		// Set up by hand instead of through RunBlocking, because frames have to be drawn between
		// the steps.
		s_Body = []( BattleScriptInterface *s ) {
			s->CameraEnable();
			s->CameraEnterCinematicMode( 2.0f, true );
		};
		s_Returned = NONE;
		script.SetEventFunction( []( BattleScriptInterface *iface, BSEvent, unsigned int, unsigned int ) {
			s_Body( iface );
			s_Returned = g_GameClock.GetGameTime();
		} );
		// A whole step first, so that each of the three runs reads its starting time right after a
		// step and not after leftover frames.
		ASSERT_TRUE( game.Step() );
		const uint32_t start = g_GameClock.GetGameTime();
		script.CallEvent( BSE_COUNTDOWN_GAME_TIMER, 0, 0 );
		for ( int i = 0; i < 100 && s_Returned == NONE; i++ ) {
			for ( int f = 1; f <= frames; f++ ) {
				// a frame a share of the way into the step, the last one late
				g_GameClock.GetInterpolatedTime( f == frames ? 0xFFFFFFF0u : static_cast<uint32_t>( f ) );
				g_ScriptCamera.Update();
			}
			ASSERT_TRUE( game.Step() );
		}
		ASSERT_NE( s_Returned, NONE ) << frames << " frames a step";
		waited.push_back( s_Returned - start );
		// Takes the letterbox and the camera back at once, so that the next round starts from the
		// same state and has a full 2 s transition ahead.
		script.CameraExitCinematicMode( 0.0f, false );
		script.CameraDisable();
	}
	// The wait can end only in a step, so up to 100 ms beyond the 2 s are allowed.
	EXPECT_GE( waited[0], 2000u );
	EXPECT_LE( waited[0], 2100u );
	EXPECT_EQ( waited[1], waited[0] );
	EXPECT_EQ( waited[2], waited[0] );
}

TEST_F( ScriptPresentationTest, NeutralityIsSavedAndRestoredWithWhatTheScriptSetBetween ) {
	Player *p0 = g_PlayerManager.GetPlayer( 0 ), *p1 = g_PlayerManager.GetPlayer( 1 );
	ASSERT_NE( p0, nullptr );
	ASSERT_NE( p1, nullptr );
	ASSERT_TRUE( p0->active && p1->active );
	// Both players start allied to themselves alone and neutral to nobody, so the masks expected
	// below can be written out in full.
	p0->allianceMask = Player::Bit( 0 );
	p1->allianceMask = Player::Bit( 1 );
	p0->neutralMask = p1->neutralMask = 0;

	script.RestoreAlliances();
	EXPECT_EQ( p0->allianceMask, Player::Bit( 0 ) ) << "nothing saved: nothing restored";

	// Sets the alliance bit and the neutral bit together, in both directions, and keeps the old
	// masks aside for RestoreAlliances.
	script.MakeEveryoneNeutral();
	EXPECT_TRUE( script.AreAlliancesSaved() );
	EXPECT_TRUE( p0->IsAlliedTo( 1 ) && p0->IsNeutralTo( 1 ) );
	EXPECT_TRUE( p1->IsAlliedTo( 0 ) && p1->IsNeutralTo( 0 ) );
	// These bits are already set by the call above, so the masks do not change here. What counts
	// is that the script asked for them: player 1 keeps them after the restore, while player 0,
	// for whom it asked nothing, goes back to his own bit.
	script.SetPlayerNeutralOn( 1, 0 );
	script.SetAllianceOn( 1, 0 );
	script.RestoreAlliances();
	EXPECT_FALSE( script.AreAlliancesSaved() );
	EXPECT_EQ( p0->allianceMask, Player::Bit( 0 ) );
	EXPECT_EQ( p0->neutralMask, 0u );
	EXPECT_EQ( p1->allianceMask, Player::Bit( 1 ) | Player::Bit( 0 ) ) << "what the script set between survives";
	EXPECT_EQ( p1->neutralMask, Player::Bit( 0 ) );
	// The neutral bit was set by a separate call but goes as well when the alliance is switched
	// off.
	script.SetAllianceOff( 1, 0 );
	EXPECT_FALSE( p1->IsAlliedTo( 0 ) );
	EXPECT_FALSE( p1->IsNeutralTo( 0 ) ) << "an alliance switched off drops the neutral bit";

	// slots outside 0..8 change nothing
	const uint32_t mask = p0->allianceMask;
	// The bad slot is tried as the other player, as the player himself and in the neutral call. 40
	// would even lie outside the 32 bits of the mask.
	script.SetAllianceOn( 0, 9 );
	script.SetAllianceOn( 12, 0 );
	script.SetPlayerNeutralOn( 0, 40 );
	EXPECT_EQ( p0->allianceMask, mask );
	EXPECT_EQ( p0->neutralMask, 0u );
}

TEST_F( ScriptPresentationTest, KillPlayerLeavesNothingStandingAndEndGameDecidesOnce ) {
	Record();
	const uint32_t a = Create( 1, 70.0f, 80.0f ), b = Create( 1, 72.0f, 80.0f );
	ASSERT_NE( a, NONE );
	ASSERT_NE( b, NONE );
	script.KillPlayer( 1 );
	for ( uint32_t u : { a, b } ) {
		const Unit *unit = g_UnitManager.GetUnitByHandleWord( u );
		// Both outcomes are accepted: the unit may be gone altogether or still be there as a dead
		// one.
		EXPECT_TRUE( unit == nullptr || unit->IsDeadOrIncapacitated() );
	}
	EXPECT_TRUE( g_PlayerManager.GetPlayer( 1 )->eliminated );
	// Clears the mark on the player alone; the units killed above do not come back.
	script.SetPlayerDead( 1, false );
	EXPECT_FALSE( g_PlayerManager.GetPlayer( 1 )->eliminated );

	// Switches off the automatic checks. EndGame called by the script still decides the game, as
	// the next lines show.
	script.EnableCheckForEndGame( false );
	EXPECT_FALSE( g_TurnController.endChecksEnabled );
	// EndGame does nothing once the game is over, so the flag is cleared to make the next call the
	// first one.
	g_TurnController.gameOver = false;
	script.EndGame( true );
	EXPECT_TRUE( g_TurnController.gameOver );
	EXPECT_EQ( g_TurnController.localResult, 0 );
	script.EndGame( false );
	EXPECT_EQ( g_TurnController.localResult, 0 ) << "the first end stands";
	// A single pair of calls for two EndGame calls: the second neither stops a fade nor shows a
	// defeat. The local result of 0 stands for the win.
	EXPECT_EQ( s_Calls, ( std::vector<std::string>{ "stop fade", "victory" } ) );
	// Put back by hand, since both flags belong to the global controller.
	g_TurnController.gameOver = false;
	g_TurnController.endChecksEnabled = true;
}

TEST_F( ScriptPresentationTest, ObjectiveCallsAndTheirBadInput ) {
	Record();
	const uint32_t gate = script.GetMapWaypointID( Name( "BaseGate" ) );
	struct Case {
		const char				*what;
		std::function<void()>	 call;
		std::vector<std::string> calls;
	};
	// Built with the same cut to whole numbers as in the recorder, so the texts match whatever
	// fraction the waypoint has.
	const std::string		at = " at " + std::to_string( static_cast<int>( SAMPLE_BASE_GATE_X ) ) + "," + std::to_string( static_cast<int>( SAMPLE_BASE_GATE_Y ) );
	const std::vector<Case> cases = {
		{ "main", [&] { script.AddNewMainObjective( 7400 ); }, { "objective 0 7400 0" } },
		{ "child", [&] { script.AddNewChildObjective( 7400, 7401 ); }, { "objective 1 7401 7400" } },
		{ "at a waypoint", [&] { script.SetObjectiveWaypoint( 7401, gate ); }, { "objective 6 7401 0" + at } },
		{ "at a NaN point", [&] { script.SetObjectiveLocation( 7401, Q_Vector( NaN, 0.0f, 0.0f ) ); }, {} },
		{ "new unit -1", [&] { script.AddNewUnitHint( -1 ); }, {} },
		{ "new building", [&] { script.AddNewBuildingHint( 2 ); }, { "objective 11 2 3" } },
		{ "hint -1 still shows", [&] { script.AddHintText( -1 ); }, { "objective 10 -1 0" } },
		{ "marker type -1", [&] { script.AddMinimapMarker( gate, -1 ); }, {} },
		{ "marker", [&] { script.AddMinimapMarker( gate, 2 ); }, { "objective 12 -1 2" + at } },
		{ "log texts", [&] { script.AddObjectivesText( Name( "T" ), Name( "X" ) ); }, { "log 0 T", "log 1 X" } },
		{ "dialogue text", [&] { script.AddDialogueText( 3u, 2u ); }, { "log 2 Actor2: line 3" } },
	};
	for ( const Case &c : cases ) {
		s_Calls.clear();
		c.call();
		EXPECT_EQ( s_Calls, c.calls ) << c.what;
	}
}

TEST_F( ScriptPresentationTest, TheConsoleTreeCompletesAParentWithItsLastChildAndKeeps32Markers ) {
	// Works on the real objective list, with no recorders in place, and that list is global; hence
	// the clearing here and again at the end of this part.
	script.ClearEntireObjectiveList();
	script.AddNewMainObjective( 7400 );
	script.AddNewChildObjective( 7400, 7401 );
	script.AddNewChildObjective( 7400, 7402 );
	script.MarkObjectiveAsComplete( 7401 );
	// Checked before the pointer is used on the next line.
	ASSERT_NE( g_Objectives.FindObjective( 7400 ), nullptr );
	EXPECT_EQ( g_Objectives.FindObjective( 7400 )->complete, 0 ) << "one of two children";
	script.MarkObjectiveAsComplete( 7402 );
	EXPECT_EQ( g_Objectives.FindObjective( 7400 )->complete, 1 ) << "the last child completes the parent";
	script.ClearEntireObjectiveList();
	// 7401 was a child before and is now added as a main objective. One entry under the root shows
	// that neither the old tree nor the old place of 7401 has survived.
	script.AddNewMainObjective( 7401 );
	EXPECT_EQ( g_Objectives.GetObjectiveRoot()->childCount, 1u ) << "a fresh list";
	script.ClearEntireObjectiveList();

	g_MinimapView.Reset();
	// 33 markers for 32 places. The positions count up, so slot i must hold x = i; had the 33rd
	// pushed one out, a slot would show x = 32.
	for ( int i = 0; i < 33; i++ ) {
		script.AddMinimapMarker( Q_Vector( static_cast<float>( i ), 5.0f, 1.0f ), 3 );
	}
	for ( uint32_t i = 0; i < 32; i++ ) {
		EXPECT_EQ( g_MinimapView.GetScriptMarker( i ).position.x, static_cast<float>( i ) );
	}
	// Removing compares the whole position, height included: 2 against the stored 1 finds no
	// match. The next call repeats it with the right height and frees the slot, which then shows
	// kind -1.
	script.RemoveMinimapMarker( Q_Vector( 0.0f, 5.0f, 2.0f ), 3 );
	EXPECT_EQ( g_MinimapView.GetScriptMarker( 0 ).kind, 3 ) << "another z removes nothing";
	script.RemoveMinimapMarker( Q_Vector( 0.0f, 5.0f, 1.0f ), 3 );
	EXPECT_EQ( g_MinimapView.GetScriptMarker( 0 ).kind, -1 );
	g_MinimapView.Reset();
}

TEST_F( ScriptPresentationTest, TextsAndDialogueLines ) {
	Record();
	struct Case {
		const char				*what;
		std::function<void()>	 call;
		std::vector<std::string> calls;
	};
	// Text lines go to the overlay and the log, titles to the overlay alone. 37 is the last valid
	// actor, so 38 sends nothing. A spoken line is logged before it is played, which is why the
	// line of actor 40 still appears in the log although it returns 0 and is not played.
	const std::vector<Case> cases = {
		{ "a text line is logged", [&] { script.CinematicTextAddLine( Name( "Go" ), 3000 ); }, { "overlay 0 1 Go 3000", "log 2 Go" } },
		{ "a title is not", [&] { script.CinematicTitleAddLine( Name( "Act" ), 2000 ); }, { "overlay 1 1 Act 2000" } },
		{ "a NaN colour", [&] { script.CinematicTextSetColor( 1.0f, NaN, 0.0f, 1.0f ); }, {} },
		{ "actor 38", [&] { script.DialogueLoadActor( 38 ); }, {} },
		{ "actor 37", [&] { script.DialogueUnloadActor( 37 ); }, { "dialogue 5 37" } },
		{ "a line outside cinematic mode names its speaker", [&] { EXPECT_EQ( script.DialoguePlayLine( 2, 3, false, 0, NONE, -1, 0 ), 1500u ); }, { "log 2 Actor2: line 3", "line 2 3 named" } },
		{ "a line of actor 40", [&] { EXPECT_EQ( script.DialoguePlayLine( 40, 3, false, 0, NONE, -1, 0 ), 0u ); }, { "log 2 Actor40: line 3" } },
		{ "fade to black at once", [&] { script.FadeScreen( 0.0f, 0.0f, 0.0f, 1.0f, 0.0f ); }, { "fade 1 0" } },
		{ "fade over NaN", [&] { script.FadeScreen( 0.0f, 0.0f, 0.0f, 1.0f, NaN ); }, {} },
	};
	for ( const Case &c : cases ) {
		s_Calls.clear();
		c.call();
		EXPECT_EQ( s_Calls, c.calls ) << c.what;
	}
}

TEST_F( ScriptPresentationTest, CinematicBeginTakesFourAndAHalfSecondsAndASkipRunsItThrough ) {
	Record();
	// The real camera goes back in after Record, because the waits of the cinematic calls depend
	// on what the camera does; a mere recorder would not move the letterbox.
	g_ScriptServices.camera = bound.camera;
	const uint32_t before = g_GameClock.GetGameTime();
	const uint32_t returned = RunBlocking( []( BattleScriptInterface *s ) { s->CinematicBegin(); } );
	ASSERT_NE( returned, NONE );
	// Game time moves in steps, so the sum of the waits comes out the same on each run and can be
	// compared exactly.
	EXPECT_EQ( returned - before, 4500u );
	// The fade to black has to be the first thing that happens; the fade back to clear is merely
	// looked for somewhere after it.
	EXPECT_EQ( s_Calls.front(), "fade 1 2000" );
	EXPECT_NE( std::find( s_Calls.begin(), s_Calls.end(), "fade 0 2000" ), s_Calls.end() ) << "back to clear";
	EXPECT_TRUE( script.IsCinematicMode() );
	EXPECT_TRUE( script.IsScriptCameraActive() );
	// CinematicBegin has made the players neutral and saved their alliances; the end of the test
	// checks that CinematicEnd takes this back.
	EXPECT_TRUE( g_PlayerManager.GetPlayer( 0 )->IsAlliedTo( 1 ) && g_PlayerManager.GetPlayer( 0 )->IsNeutralTo( 1 ) );

	// a line during a skip is logged and plays nothing; the end, skipped, returns in the step it was skipped in
	const uint32_t start = g_GameClock.GetGameTime();
	s_Calls.clear();
	const uint32_t ended = RunBlocking(
		[]( BattleScriptInterface *s ) {
			// Long enough for the skip to arrive while the call is parked here. Without the skip
			// this wait alone would take 30000 ms, a hundred times the limit checked below.
			s->WaitGameTime( 30.0f );
			if ( s->DialoguePlayLine( 1, 2, true, 0, NONE, -1, 0 ) != 0 ) {
				s->SetScriptStatus( -1 );
			}
			s->CinematicEnd();
		},
		true );
	ASSERT_NE( ended, NONE );
	EXPECT_LE( ended - start, 300u ) << "the skip ran every wait at once";
	// The player misses the sound of a skipped line but can still read it in the log, exactly
	// once.
	EXPECT_EQ( std::count( s_Calls.begin(), s_Calls.end(), "log 2 Actor1: line 2" ), 1 );
	for ( const std::string &call : s_Calls ) {
		// Looks for "line " at the very start of the entry. A plain search would also hit the log
		// entry, which has the same word further on.
		EXPECT_NE( call.rfind( "line ", 0 ), 0u ) << "no line played during the skip: " << call;
	}
	// A skipped ending must leave the same state as a watched one: script camera off, saved
	// alliances used up and the masks restored.
	EXPECT_FALSE( script.IsScriptCameraActive() );
	EXPECT_FALSE( script.AreAlliancesSaved() );
	EXPECT_FALSE( g_PlayerManager.GetPlayer( 0 )->IsAlliedTo( 1 ) ) << "the alliances restored";
}

TEST_F( ScriptPresentationTest, AnimationsStopTheUnitAndOnlyTheVoicesFollowTheLocalView ) {
	Record();
	const uint32_t u = Create( 0, 70.0f, 80.0f );
	script.UnitPlayAnimation( u, 98, 0, true );
	// The unit is held although the animation itself cannot be played, so a bad number still
	// interrupts what the unit was doing.
	EXPECT_EQ( GetUnitState( g_UnitManager.GetUnitByHandleWord( u ) )->GetCurrentOrderType(), UNITORDER_SCRIPTED_HOLD ) << "stopped without the animation";

	// a slot of its own: five of one type then two of another: one crowd cheer, two positioned ones; units the local player does
	// not see still hold, but have no voice
	std::vector<uint32_t> units;
	for ( int i = 0; i < 5; i++ ) {
		// Player slot 3 keeps these units apart from u, which belongs to slot 0 and must not be
		// counted when that slot celebrates.
		units.push_back( Create( 3, 60.0f + 2.0f * static_cast<float>( i ), 90.0f ) );
	}
	for ( int i = 0; i < 2; i++ ) {
		uint32_t id = 0;
		script.UnitCreateAtLocation( 6, 3, id, 60.0f + 2.0f * static_cast<float>( i ), 95.0f, false );
		ASSERT_NE( id, NONE );
		units.push_back( id );
	}
	const uint32_t unseen = Create( 3, 80.0f, 100.0f );
	s_Unseen = unseen;
	// Replaced after Record, which does not touch this service. The one unseen unit is a sixth
	// soldier, so a voice test that ignored sight would work with six instead of five.
	g_ScriptServices.isUnitInLocalView = []( const Unit *unit ) { return unit->GetHandleWord() != s_Unseen; };
	s_Calls.clear();
	script.UnitCelebrateVictoryAll( 3 );
	// The five soldiers in view share a single cheer without a position, while the two units of
	// type 6 each answer from where they stand.
	EXPECT_EQ( s_Calls, ( std::vector<std::string>{ "response 5 12", "response 6 10 here", "response 6 10 here" } ) );
	// Added to the list after the celebration, so the loop also checks that the unit nobody sees
	// was given its hold order.
	units.push_back( unseen );
	for ( uint32_t id : units ) {
		EXPECT_EQ( GetUnitState( g_UnitManager.GetUnitByHandleWord( id ) )->GetCurrentOrderType(), UNITORDER_SCRIPTED_HOLD ) << id;
	}
	// Without this service no unit counts as seen, so the celebration stays silent instead of
	// letting all voices through.
	g_ScriptServices.isUnitInLocalView = nullptr;
	s_Calls.clear();
	script.UnitCelebrateVictoryAll( 3 );
	EXPECT_TRUE( s_Calls.empty() ) << "nothing seen, nothing heard";

	// a spider descends only from the tree
	UnitState *state = GetUnitState( g_UnitManager.GetUnitByHandleWord( u ) );
	// State 11 is the descent and can be entered from state 10, the wait in the tree, alone. The
	// first call is therefore ignored, and the same call works once the unit waits.
	script.UnitMakeSpiderDescendFromTree( u );
	EXPECT_NE( state->state, 11 );
	script.UnitSetSpiderInTreeWaiting( u );
	EXPECT_EQ( state->state, 10 );
	script.UnitMakeSpiderDescendFromTree( u );
	EXPECT_EQ( state->state, 11 );
}

TEST_F( ScriptPresentationTest, ScreenAndEveryUnitAtOnce ) {
	Record();
	// The variant that takes a Q_Color sends the same record as the one with four numbers: alpha 1
	// over 0 ms.
	script.FadeScreen( Q_Color( 0.0f, 0.0f, 0.0f, 1.0f ), 0.0f );
	script.TextMessage( Name( "Beware" ) );
	EXPECT_EQ( s_Calls, ( std::vector<std::string>{ "fade 1 0", "message Beware 1" } ) ) << "black at once; red text";

	const uint32_t a = Create( 0, 70.0f, 80.0f ), b = Create( 0, 72.0f, 80.0f );
	script.UnitMovePosition( a, 120.0f, 90.0f, false, false, false, false );
	// Queued behind the first move, so a has both a current order and a waiting one to lose, while
	// b has been given none.
	script.UnitMovePosition( a, 130.0f, 90.0f, false, false, true, false );
	script.ClearAllUnitOrders();
	for ( uint32_t id : { a, b } ) {
		UnitState *state = GetUnitState( g_UnitManager.GetUnitByHandleWord( id ) );
		EXPECT_EQ( state->GetCurrentOrderType(), UNITORDER_IDLE );
		// At most 1, because an idle unit may or may not keep an entry for being idle.
		EXPECT_LE( state->GetOrderCount(), 1u ) << "the queue dropped";
	}

	Player		  *p = g_PlayerManager.GetPlayer( 0 );
	const uint32_t used = p->populationUsed;
	// Makes sure that the two units do take up population; otherwise the 0 after the deletion
	// would prove nothing.
	ASSERT_GT( used, 0u );
	script.DeleteAllUnits();
	EXPECT_EQ( g_UnitManager.GetFirstActiveUnit(), nullptr );
	EXPECT_EQ( p->populationUsed, 0u ) << "the live units gave their shares back";
}

} // namespace
