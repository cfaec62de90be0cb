/*
 * Checks which camera view the turn controller hands to the audio listener, and that a game start
 * sets the window of the frame statistics. The listener cases drive UpdateListener through a front
 * end that serves two distinguishable views and records what it receives. The start case works on
 * the global averages, clock and setup, so it releases its own local objects from those globals
 * before it returns.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/GameClock.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/StateHash.h"
#include "app/TurnController.h"
#include "tests/app/TurnControllerTestSupport.h"

namespace {

// Two cameras, each with its own view, and the listener positions handed to the audio side.
class CameraFrontEnd : public FakeFrontEnd {
public:
	// The member order matters: SetSoundListener builds a View from a braced list of eye, target
	// and orientation.
	struct View {
		Q_Vector eye;
		Q_Vector target;
		Q_Matrix orientation;
	};
	bool			  gameCameraActive = true;
	bool			  haveGameCamera = true;
	bool			  haveScriptCamera = true;
	View			  game{ Q_Vector( 1.0f, 2.0f, 3.0f ), Q_Vector( 4.0f, 5.0f, 6.0f ), Q_Matrix() };
	View			  script{ Q_Vector( -1.0f, -2.0f, -3.0f ), Q_Vector( -4.0f, -5.0f, -6.0f ), Q_Matrix() };
	std::vector<View> listener;

	CameraFrontEnd() {
		// One differing element per matrix is enough for the sixteen-element comparison to tell
		// the two cameras apart.
		game.orientation.m[1] = 0.5f;
		script.orientation.m[2] = -0.5f;
	}
	bool IsGameCameraActive() override { return gameCameraActive; }
	bool GetGameCameraView( Q_Vector &eye, Q_Vector &target, Q_Matrix &orientation ) override {
		return Give( haveGameCamera, game, eye, target, orientation );
	}
	bool GetScriptCameraView( Q_Vector &eye, Q_Vector &target, Q_Matrix &orientation ) override {
		return Give( haveScriptCamera, script, eye, target, orientation );
	}
	void SetSoundListener( const Q_Vector &eye, const Q_Vector &target, const Q_Matrix &orientation ) override {
		// Calls are appended, not overwritten, so a test can tell no call from one call and one
		// call from several.
		listener.push_back( { eye, target, orientation } );
	}

private:
	// With no camera the output arguments keep whatever the caller had in them, and false is the
	// sole signal that they hold no view.
	static bool Give( bool have, const View &v, Q_Vector &eye, Q_Vector &target, Q_Matrix &orientation ) {
		if ( have ) {
			eye = v.eye;
			target = v.target;
			orientation.CopyFrom( v.orientation );
		}
		return have;
	}
};

TEST( TurnControllerListenerTest, TheListenerFollowsTheActiveCamera ) {
	const struct {
		bool gameActive, haveGame, haveScript;
		int	 expected;
	} cases[] = {
		{ true, true, true, 0 },   // the game camera's view
		{ false, true, true, 1 },  // the script camera's view
		{ true, false, true, -1 }, // the active camera is missing: the listener stays
		{ false, true, false, -1 },
	};
	for ( const auto &c : cases ) {
		SCOPED_TRACE( c.expected );
		CameraFrontEnd frontEnd;
		frontEnd.gameCameraActive = c.gameActive;
		frontEnd.haveGameCamera = c.haveGame;
		frontEnd.haveScriptCamera = c.haveScript;
		TurnController turns;
		turns.SetFrontEnd( &frontEnd );
		turns.UpdateListener();
		// A negative expected value stands for a listener that must not be touched, so the
		// recorded list has to stay empty.
		if ( c.expected < 0 ) {
			EXPECT_TRUE( frontEnd.listener.empty() );
			continue;
		}
		ASSERT_EQ( frontEnd.listener.size(), 1u );
		const CameraFrontEnd::View &want = c.expected == 0 ? frontEnd.game : frontEnd.script;
		const CameraFrontEnd::View &got = frontEnd.listener[0];
		EXPECT_EQ( got.eye.x, want.eye.x );
		EXPECT_EQ( got.eye.z, want.eye.z );
		EXPECT_EQ( got.target.y, want.target.y );
		for ( int i = 0; i < 16; i++ ) {
			EXPECT_EQ( got.orientation.m[i], want.orientation.m[i] ) << i;
		}
	}
	TurnController alone;
	alone.UpdateListener(); // no front end: nothing to place
}

TEST( TurnControllerStartTest, AGameStartAveragesTheFrameStatisticsOverTenSamples ) {
	FakeRealTime	realTime;
	FakeTurnSession session;
	g_GameClock.SetTimeSource( &realTime );
	g_GameSetup.Reset();
	// A window of 3 is set beforehand so that the 10 read after StartGame must have been written
	// by it and cannot be left over from another test.
	for ( Q_RunningAverage *average : { &g_TurnTimeAverage, &g_StepTimeAverage, &g_RenderTimeAverage } ) {
		average->SetWindow( 3 );
	}
	TurnController turns;
	turns.SetSession( &session );
	turns.StartGame();
	for ( Q_RunningAverage *average : { &g_TurnTimeAverage, &g_StepTimeAverage, &g_RenderTimeAverage } ) {
		EXPECT_EQ( average->window, TurnController::FRAME_STATS_WINDOW );
	}
	EXPECT_EQ( TurnController::FRAME_STATS_WINDOW, 10u );
	// The registry and the clock outlive this test, while turns and realTime are locals; both are
	// detached before they go out of scope.
	g_StateHashRegistry.RemoveContributor( &turns );
	g_GameClock.SetTimeSource( nullptr );
	g_GameClock.Clear();
	g_GameSetup.Reset();
}

} // namespace
