// The keys in the running sample game, injected into the input layer as the keyboard gives them: Ctrl+1 over a
// selection makes group 0, 1 gives it back and 1 twice centres the camera on it; the arrow keys scroll; Pause
// stops the game clock and again resumes it; Return opens the chat entry in a network game; Escape opens the in-game
// menu.

#include "SampleGameFixture.h"

#include "app/GameClock.h"
#include "hud/GameCamera.h"
#include "hud/GameInterface.h"
#include "hud/HotkeyActions.h"
#include "hud/HotkeyBinder.h"
#include "hud/InGameDialogs.h"
#include "hud/SelectionManager.h"
#include "menus/MenuManager.h"
#include "platform/input/DikCodes.h"
#include "platform/input/DirectInput.h"
#include "ui/WindowManager.h"
#include "world/PlayerManager.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>

namespace {

class GameKeysTest : public SampleGameTest {
protected:
	static void Frames( uint32_t count ) {
		for ( uint32_t i = 0; i < count; i++ ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 2 ) );
		}
	}
	// Frames until the condition holds, for at most 120 s.
	static bool WaitFor( const std::function<bool()> &condition ) {
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( !condition() && std::chrono::steady_clock::now() < end ) {
			Frames( 1 );
		}
		return condition();
	}
	static void Tap( uint8_t key, std::initializer_list<uint8_t> held = {} ) {
		for ( uint8_t k : held ) {
			input::InjectKey( k, true );
		}
		input::InjectKey( key, true );
		Frames( 3 );
		input::InjectKey( key, false );
		for ( uint8_t k : held ) {
			input::InjectKey( k, false );
		}
		Frames( 3 );
	}
};

TEST_F( GameKeysTest, GroupsScrollingPauseAndTheGameMenu ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	const int32_t		local = g_PlayerManager.GetLocalPlayerSlot();
	std::vector<Unit *> mine;
	Unit			   *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( local, &it ); u != nullptr && mine.size() < 3;
		  u = g_UnitManager.GetNextPlayerUnit( local, &it ) ) {
		if ( !u->IsDeadOrIncapacitated() && u->GetLimboMode() == 0 ) {
			mine.push_back( u );
		}
	}
	ASSERT_FALSE( mine.empty() );

	// the group keys, on a tick count of the test's own (the double press must not depend on the machine's speed)
	static uint32_t s_ticks = 100000;
	g_HotkeyServices.getTickCount = [] { return s_ticks; };
	g_SelectionManager.ClearSelection();
	for ( Unit *u : mine ) {
		g_SelectionManager.AddUnit( u, true );
	}
	Tap( input::DIK_1, { input::DIK_LCONTROL } );
	ASSERT_TRUE( WaitFor( [&] {
		for ( Unit *u : mine ) {
			if ( u->controlGroup != 0 ) {
				return false;
			}
		}
		return true;
	} ) )
		<< "Ctrl+1 makes the selection group 0";
	g_SelectionManager.ClearSelection();
	Frames( 3 );
	Tap( input::DIK_1 );
	ASSERT_TRUE( WaitFor( [&] { return g_SelectionManager.GetUnitCount() == mine.size(); } ) ) << "1 gives the group back";

	const float farX = mine[0]->position.x + 60.0f, farY = mine[0]->position.y + 60.0f;
	g_GameCamera.CentreOn( farX, farY );
	Frames( 3 );
	const auto distance = [&] {
		return std::hypot( g_GameCamera.GetTargetX() - mine[0]->position.x, g_GameCamera.GetTargetY() - mine[0]->position.y );
	};
	const float before = distance();
	s_ticks += 1000;
	Tap( input::DIK_1 );
	EXPECT_TRUE( WaitFor( [&] { return distance() < before * 0.5f; } ) ) << "1 twice within a second centres the camera";
	g_HotkeyServices.getTickCount = nullptr;

	// the arrow keys: a held Right arrow keeps moving the target right until it is let go
	const float x0 = g_GameCamera.GetTargetX();
	input::InjectKey( input::DIK_RIGHT, true );
	EXPECT_TRUE( WaitFor( [&] { return g_GameCamera.GetTargetX() > x0 + 0.5f; } ) )
		<< "Right arrow held scrolls right (flag " << g_GameCamera.Keys().right << ")";
	input::InjectKey( input::DIK_RIGHT, false );
	Frames( 3 );
	EXPECT_FALSE( g_GameCamera.Keys().right );

	// pause and resume
	ASSERT_FALSE( g_GameClock.IsPaused() );
	Tap( input::DIK_PAUSE );
	EXPECT_TRUE( WaitFor( [] { return g_GameClock.IsPaused(); } ) ) << "Pause stops the game clock";
	const uint32_t pausedAt = g_GameClock.GetGameTime();
	Frames( 10 );
	EXPECT_EQ( g_GameClock.GetGameTime(), pausedAt ) << "the game time stands while paused";
	Tap( input::DIK_PAUSE );
	EXPECT_TRUE( WaitFor( [] { return !g_GameClock.IsPaused(); } ) ) << "and again resumes it (context "
																	 << g_HotkeyBinder.GetCurrentContext() << ")";

	// Return: the chat entry, only in a network game (the session's mode is faked; the keys stay as built)
	Tap( input::DIK_RETURN );
	Frames( 3 );
	EXPECT_FALSE( WindowManager::IsWindowOpen( g_GameInterface.chatEntry ) ) << "no chat in a single-player game";
	bool ( *const isNetwork )() = g_HotkeyServices.isNetworkGame;
	g_HotkeyServices.isNetworkGame = [] { return true; };
	Tap( input::DIK_RETURN );
	EXPECT_TRUE( WaitFor( [] { return WindowManager::IsWindowOpen( g_GameInterface.chatEntry ); } ) ) << "Return opens the chat entry";
	EXPECT_EQ( g_HotkeyBinder.GetCurrentContext(), ChatEntryPanel::INPUT_CONTEXT );
	Tap( input::DIK_ESCAPE );
	EXPECT_TRUE( WaitFor( [] { return !WindowManager::IsWindowOpen( g_GameInterface.chatEntry ); } ) ) << "Escape closes it";
	g_HotkeyServices.isNetworkGame = isNetwork;
	Frames( 3 );

	// Escape: the in-game menu
	Tap( input::DIK_ESCAPE );
	EXPECT_TRUE( WaitFor( [] { return g_MenuManager.GetState() == MenuManager::STATE_IN_GAME_MENU; } ) );
	EXPECT_EQ( g_HotkeyBinder.GetCurrentContext(), HotkeyBinder::CONTEXT_MENUS );
}

// While the loader thread builds the game (and the key contexts with it), keys injected on the main thread reach
// at most one handler each, and in the game exactly one: the music key's taps against the volume setter's calls,
// under the sanitizers.
TEST_F( GameKeysTest, KeysWhileTheLoaderBuildsTheContextsReachOneHandlerEach ) {
	static std::atomic<int> s_calls{ 0 };
	static void ( *s_set )( float ) = nullptr;
	s_calls = 0;
	s_set = nullptr;
	void ( *const counted )( float ) = []( float v ) {
		s_calls++;
		s_set( v );
	};
	int	 taps = 0;
	bool down = false;
	ASSERT_NO_FATAL_FAILURE( StartGame( SAMPLE_LEVEL_NAME, [&] {
		// the shell's setter, counted; bound again when the game's interface is bound
		void ( *&set )( float ) = g_GameInterfaceServices.setMusicVolume;
		if ( set != nullptr && set != counted ) {
			s_set = set;
			set = counted;
		}
		if ( s_set == nullptr ) {
			return;
		}
		input::InjectKey( input::DIK_EQUALS, !down );
		taps += down ? 0 : 1;
		down = !down;
	} ) );
	if ( down ) {
		input::InjectKey( input::DIK_EQUALS, false );
	}
	Frames( 5 );
	ASSERT_GT( taps, 0 );
	// the shell takes no game keys while it loads: a tap then reaches no handler, never two
	EXPECT_LE( s_calls.load(), taps );
	// and in the game each tap reaches the handler once
	s_calls = 0;
	for ( int i = 0; i < 5; i++ ) {
		Tap( input::DIK_EQUALS );
	}
	EXPECT_EQ( s_calls.load(), 5 ) << "every tap reached the music handler once";
	g_GameInterfaceServices.setMusicVolume = s_set;
}

} // namespace
