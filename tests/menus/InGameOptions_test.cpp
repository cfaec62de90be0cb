// In a running game: the player slide-out from the HUD's button, and the display options of the game menu with
// the group-movement switch as command 70.

#include "MenuDriver.h"

#include "app/ApplicationObject.h"
#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "hud/GameConsole.h"
#include "hud/GameInterface.h"
#include "menus/InGameOptions.h"
#include "menus/InGameScreens.h"
#include "menus/ProfileSettings.h"
#include "net/GameCommandQueue.h"
#include "persist/ProfileManager.h"
#include "ui/Q_ButtonControl.h"
#include "ui/Q_CheckBoxControl.h"
#include "ui/Q_ImageControl.h"
#include "ui/Q_SliderControl.h"
#include "world/PlayerManager.h"

namespace {

// Drives a running game by keys, clicks and direct command calls, then checks the windows, the
// global options and the bytes in the command queue. Every test brings the game up with
// StartInGame and ends with OnClose. The panels, screens, profile and options are globals shared
// by all the steps, so what one step sets or applies is what the next one reads, and the steps
// cannot be reordered freely. The last test also shuts the program down and starts it again on the
// same fixture object.
constexpr uint8_t KEY_ESCAPE = 1;

class InGameOptionsTest : public MenuDriverTest {
protected:
	// An ASSERT macro returns only from the function it stands in, so a caller has to wrap this in
	// ASSERT_NO_FATAL_FAILURE or its test would go on without a running game.
	void StartInGame() {
		ASSERT_NO_FATAL_FAILURE( Start( { "-map", SAMPLE_LEVEL_NAME } ) );
		ASSERT_TRUE( RunUntil( [] { return g_ApplicationObject.GetState() == APP_STATE_LOCAL_GAME && g_GameInterface.hudActive != 0; },
							   200000, 1 ) );
		// The HUD being active is not enough: the game clock must then move on by more than 300,
		// so a test begins in a game whose time is known to run.
		const uint32_t start = g_GameClock.GetGameTime();
		ASSERT_TRUE( RunUntil( [start] { return g_GameClock.GetGameTime() > start + 300; }, 2000 ) );
	}
	// The type is compared before the static_cast, so an id that belongs to another kind of
	// control gives null instead of a bad pointer.
	static Q_CheckBoxControl *Box( UiWindow &w, int32_t id ) {
		Q_Control *c = w.FindControl( id );
		return c != nullptr && c->GetControlType() == 8 ? static_cast<Q_CheckBoxControl *>( c ) : nullptr;
	}
};

TEST_F( InGameOptionsTest, TheSlideOutShowsARowPerPlayerAndSlidesWhileTheGameIsPaused ) {
	ASSERT_NO_FATAL_FAILURE( StartInGame() );
	PlayerSlideOut &panel = g_PlayerSlideOut;
	EXPECT_FALSE( WindowManager::IsWindowOpen( &panel ) ) << "the game starts with the panel shut";
	ASSERT_EQ( g_GameSetup.CountPlayers(), 2u );
	// Paused before the panel opens, so the slide below has to finish without the game clock
	// moving.
	g_GameClock.Pause();
	ASSERT_NE( g_GameConsoleServices.togglePlayerPanel, nullptr );
	g_GameConsoleServices.togglePlayerPanel();
	ASSERT_TRUE( panel.IsCreated() );
	EXPECT_TRUE( WindowManager::IsWindowOpen( &panel ) );
	const Q_Control *anchor = panel.FindControl( PlayerSlideOut::ANCHOR );
	const Q_Control *mode0 = panel.FindControl( PlayerSlideOut::MODE_0 );
	ASSERT_NE( anchor, nullptr );
	ASSERT_NE( mode0, nullptr );
	// The template's gap is 0.355. Taking it from the measured gap leaves only the shift: with two
	// rows used and six missing, that is minus six row heights.
	const float templateGap = 0.755f - 0.4f; // the template's places of 1175 and 1598
	EXPECT_FALSE( panel.IsHidden() );
	EXPECT_TRUE( panel.IsSliding() );
	EXPECT_EQ( g_GameInterface.inputEnabled, 0 );
	ASSERT_TRUE( RunUntil( [&] { return !panel.IsSliding(); }, 200 ) ) << "700 ms of ticks while paused";
	EXPECT_TRUE( g_GameClock.IsPaused() );
	EXPECT_EQ( panel.GetRowCount(), 2 );
	EXPECT_EQ( panel.GetRowSlot( 0 ), 0 );
	EXPECT_EQ( panel.GetRowSlot( 1 ), 1 );
	EXPECT_NEAR( ( mode0->GetY() - anchor->GetY() ) - templateGap, -6 * PlayerSlideOut::ROW_HEIGHT, 1e-5f )
		<< "the boxes move up by the six missing rows";
	// A row's control id is the base id plus the row number, so SEND + 2 is the third row.
	EXPECT_TRUE( panel.FindControl( PlayerSlideOut::SEND + 2 )->IsHidden() ) << "a third row is not shown";
	// an image of a side pair shows the local side's member
	auto *frame = static_cast<Q_ImageControl *>( panel.FindControl( PlayerSlideOut::FRAME ) );
	ASSERT_NE( frame, nullptr );
	ASSERT_EQ( frame->GetControlType(), 0 );
	frame->SetImage( 416 );
	panel.ShowSideImages( 2 );
	EXPECT_EQ( frame->GetImage(), 451 );
	panel.ShowSideImages( 1 );
	EXPECT_EQ( frame->GetImage(), 416 );
	frame->SetImage( -1 );

	// mode 1 hides the send toggles; the checked box cannot be cleared; mode 0 brings them back with their flags
	g_GameOptions.sendChatTo[0] = false;
	// The two flags differ on purpose: once mode 0 is back, row 0 must show its toggle and row 1
	// must not, which equal flags could not tell from a mix-up of rows.
	g_GameOptions.sendChatTo[1] = true;
	Q_CheckBoxControl *mode1 = Box( panel, PlayerSlideOut::MODE_1 );
	ASSERT_NE( mode1, nullptr );
	// A click is played in two halves: the box changes its own state, then the panel gets the
	// command, 7 after checking and 8 after clearing.
	mode1->SetChecked( true );
	panel.OnCommand( 7, mode1, 0 );
	EXPECT_EQ( g_GameOptions.GetChatMode(), 1 );
	EXPECT_FALSE( Box( panel, PlayerSlideOut::MODE_0 )->IsChecked() );
	for ( int32_t r = 0; r < 2; r++ ) {
		EXPECT_TRUE( panel.FindControl( PlayerSlideOut::SEND + r )->IsHidden() ) << r;
	}
	mode1->SetChecked( false );
	panel.OnCommand( 8, mode1, 0 );
	EXPECT_TRUE( mode1->IsChecked() ) << "one of the two is always set";
	Q_CheckBoxControl *box0 = Box( panel, PlayerSlideOut::MODE_0 );
	box0->SetChecked( true );
	panel.OnCommand( 7, box0, 0 );
	EXPECT_FALSE( panel.FindControl( PlayerSlideOut::SEND )->IsHidden() ) << "slot 0's flag is clear";
	EXPECT_TRUE( panel.FindControl( PlayerSlideOut::SEND + 1 )->IsHidden() ) << "slot 1's flag is set";
	// a click on a toggle flips its slot's flag
	Q_Control *listen = panel.FindControl( PlayerSlideOut::LISTEN + 1 );
	// The flag's starting value is not set here, so the old visibility is kept and the check is
	// that it flips.
	const bool hidden = listen->IsHidden();
	panel.OnCommand( 0, listen, 0 );
	EXPECT_NE( listen->IsHidden(), hidden );
	EXPECT_EQ( g_GameOptions.showChatFrom[1], listen->IsHidden() ) << "the image is hidden while the flag is set";

	// The same callback closes the panel. It is called while the clock is still paused, so sliding
	// out must not depend on game time either, and input comes back by the time the panel is
	// hidden.
	g_GameConsoleServices.togglePlayerPanel();
	EXPECT_TRUE( panel.IsClosing() );
	ASSERT_TRUE( RunUntil( [&] { return panel.IsHidden(); }, 200 ) );
	EXPECT_FALSE( WindowManager::IsWindowOpen( &panel ) );
	EXPECT_EQ( g_GameInterface.inputEnabled, 1 );
	g_GameClock.Resume();
	OnClose();
}

TEST_F( InGameOptionsTest, TheDisplayOptionsApplyAtOnceAndWriteCommand70ForTheLocalSlot ) {
	ASSERT_NO_FATAL_FAILURE( StartInGame() );
	Key( KEY_ESCAPE );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_IN_GAME_MENU, 20 ) );
	ASSERT_TRUE( ClickControl( InGameMenu::DISPLAY ) );
	ASSERT_TRUE( RunUntilMenuState( 49, 200 ) ) << "state " << g_MenuManager.GetState();
	ASSERT_EQ( WindowManager::GetTopWindow(), &g_InGameVideoOptions );
	UiWindow &screen = g_InGameVideoOptions;
	EXPECT_NE( g_GameOptions.gameType, 0 ) << "the sample map runs without a mission script";
	EXPECT_TRUE( screen.FindControl( InGameVideoOptions::DIFFICULTY )->IsHidden() );
	EXPECT_TRUE( screen.FindControl( InGameVideoOptions::DIFFICULTY_LABEL )->IsHidden() );

	// A copy, not a reference: the later checks compare the live profile with this state from
	// before any change.
	const PlayerProfile before = ProfileManager::GetCurrentProfile();
	const int32_t		difficulty = g_GameOptions.difficulty;
	Q_CheckBoxControl  *group = Box( screen, InGameVideoOptions::GROUP_MOVEMENT );
	ASSERT_NE( group, nullptr );
	EXPECT_TRUE( group->IsChecked() ) << "group movement shown as on (the setting is its inverse)";
	group->SetChecked( false );
	// brightness 0 gives the truncated ramp (entry 100: 607) here as in the options and at start-up
	auto *brightness = static_cast<Q_SliderControl *>( screen.FindControl( InGameVideoOptions::BRIGHTNESS ) );
	ASSERT_NE( brightness, nullptr );
	brightness->SetValue( 0 );
	// Static because a lambda without captures can still use it. The start value -1 lies outside
	// uint16_t, so a ramp that was never set cannot pass for a real entry.
	static int32_t s_Entry100 = -1;
	g_ProfileSettingsTargets.setGammaRamp = []( const uint16_t( &ramp )[3][256] ) { s_Entry100 = ramp[0][100]; };
	// Read just before the click, so the growth of at least six bytes comes from Apply. Other
	// commands may come in between, but command 70 must be the last one written.
	const uint32_t used = g_GameCommandQueue.GetUsed();
	ASSERT_TRUE( ClickControl( InGameVideoOptions::APPLY ) );
	// The default targets go back at once, so later steps do not call the test's lambda.
	g_ProfileSettingsTargets = DefaultProfileSettingsTargets();
	EXPECT_EQ( s_Entry100, 607 );
	ASSERT_GE( g_GameCommandQueue.GetUsed(), used + 6 );
	const uint8_t *c = g_GameCommandQueue.GetBuffer() + g_GameCommandQueue.GetUsed() - 6;
	// Three 16-bit words, low byte first: the command number (bytes 70 and 0), the slot and the
	// switch. The switch word is 0 for the cleared box, while the profile field, being the
	// inverse, becomes 1.
	EXPECT_EQ( c[0] | c[1] << 8, 70 );
	EXPECT_EQ( c[2] | c[3] << 8, g_PlayerManager.GetLocalPlayerSlot() );
	EXPECT_EQ( c[4] | c[5] << 8, 0 );
	EXPECT_EQ( ProfileFields::GroupMovementOff( g_AppliedProfile ), 1 ) << "applied";

	// cancel keeps what was applied; the profile is untouched (1178 clear); the difficulty stays
	ASSERT_TRUE( ClickControl( InGameVideoOptions::CANCEL ) );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_IN_GAME_MENU, 200 ) );
	EXPECT_EQ( ProfileFields::GroupMovementOff( g_AppliedProfile ), 1 );
	PlayerProfile &after = ProfileManager::GetCurrentProfile();
	// Here the applied value is 1, and after OK below it is 0. The old profile value cannot equal
	// both, so a screen that copied the applied setting into the profile would fail one of the two
	// checks.
	EXPECT_EQ( ProfileFields::GroupMovementOff( after ), ProfileFields::GroupMovementOff( const_cast<PlayerProfile &>( before ) ) );
	EXPECT_EQ( g_GameOptions.difficulty, difficulty );

	// OK with 1178 cleared applies without touching the profile
	ASSERT_TRUE( ClickControl( InGameMenu::DISPLAY ) );
	ASSERT_TRUE( RunUntilMenuState( 49, 200 ) );
	EXPECT_FALSE( Box( screen, InGameVideoOptions::GROUP_MOVEMENT )->IsChecked() ) << "loaded from the applied settings";
	Box( screen, InGameVideoOptions::GROUP_MOVEMENT )->SetChecked( true );
	ASSERT_TRUE( ClickControl( InGameVideoOptions::OK ) );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_IN_GAME_MENU, 200 ) );
	EXPECT_EQ( ProfileFields::GroupMovementOff( g_AppliedProfile ), 0 );
	EXPECT_EQ( ProfileFields::GroupMovementOff( ProfileManager::GetCurrentProfile() ),
			   ProfileFields::GroupMovementOff( const_cast<PlayerProfile &>( before ) ) );
	OnClose();
}

TEST_F( InGameOptionsTest, TheSidePagesFollowTheLocalSideAndCloseIntoTheGameMenu ) {
	ASSERT_NO_FATAL_FAILURE( StartInGame() );
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	ASSERT_GE( local, 0 );
	for ( const int32_t side : { 1, 2 } ) {
		// Set before the viewer opens, since the pages and images checked below depend on the side
		// of the local slot.
		g_GameSetup.slots[local].side = side;
		Key( KEY_ESCAPE );
		ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_IN_GAME_MENU, 20 ) ) << side;
		g_MenuManager.ChangeStateAnimated( 48 );
		ASSERT_TRUE( RunUntil( [] { return WindowManager::IsWindowOpen( &g_SidePageViewer ); }, 200 ) ) << side;
		// Side 1 has pages 51 and 53, side 2 has 52 and 54. Less 51, these index the screens: 0
		// and 2, or 1 and 3.
		const int32_t first = side == 1 ? 51 : 52, second = side == 1 ? 53 : 54;
		EXPECT_EQ( WindowManager::GetTopWindow(), &g_SidePageScreens[first - 51] ) << side;
		EXPECT_EQ( g_SidePageViewer.GetCaptionId(), first );
		// the side's picture and button images
		const auto *picture = static_cast<Q_ImageControl *>( g_SidePageViewer.FindControl( SidePageViewer::PICTURE ) );
		const auto *previous = static_cast<Q_ButtonControl *>( g_SidePageViewer.FindControl( SidePageViewer::PREVIOUS ) );
		const auto *next = static_cast<Q_ButtonControl *>( g_SidePageViewer.FindControl( SidePageViewer::NEXT ) );
		ASSERT_NE( picture, nullptr );
		ASSERT_NE( previous, nullptr );
		ASSERT_NE( next, nullptr );
		EXPECT_EQ( picture->GetImage(), side == 1 ? 900 : 899 );
		EXPECT_EQ( previous->GetBackgroundImage(), side == 1 ? 924 : 920 );
		EXPECT_EQ( previous->GetPressedImage(), side == 1 ? 925 : 921 );
		EXPECT_EQ( next->GetBackgroundImage(), side == 1 ? 926 : 922 );
		EXPECT_EQ( next->GetPressedImage(), side == 1 ? 919 : 923 );
		EXPECT_EQ( g_GameInterface.hudActive == 0 || !WindowManager::IsWindowOpen( g_GameInterface.console ), true ) << "the HUD is hidden";
		// Each side has two pages in a ring, so both Next and Previous wrap around.
		g_SidePageViewer.ShowNextPage();
		EXPECT_EQ( WindowManager::GetTopWindow(), &g_SidePageScreens[second - 51] );
		EXPECT_EQ( g_SidePageViewer.GetPageState(), second );
		g_SidePageViewer.ShowNextPage();
		EXPECT_EQ( WindowManager::GetTopWindow(), &g_SidePageScreens[first - 51] ) << "Next twice: the first page again";
		g_SidePageViewer.ShowPreviousPage();
		EXPECT_EQ( g_SidePageViewer.GetPageState(), second ) << "Previous from the first: the second";
		EXPECT_FALSE( WindowManager::IsWindowOpen( &g_SidePageScreens[first - 51] ) ) << "one page at a time";
		// Escape on the page: both left, back in the game menu with the HUD
		Key( KEY_ESCAPE );
		// Nothing is awaited after the key: the state must have changed by the time Key returns.
		EXPECT_EQ( g_MenuManager.GetState(), MenuManager::STATE_IN_GAME_MENU ) << side;
		EXPECT_FALSE( WindowManager::IsWindowOpen( &g_SidePageViewer ) );
		EXPECT_TRUE( g_GameInterface.console == nullptr || WindowManager::IsWindowOpen( g_GameInterface.console ) ) << "the HUD is back";
		// Resuming leaves the game menu, so the next side's Escape starts from the running game
		// again.
		ASSERT_TRUE( ClickControl( InGameMenu::RESUME ) );
	}
	OnClose();
}

// The side pages are the viewer's screens only while it is open; the program's shutdown gives their controls
// back all the same, and a program started again in the same process (a restarted mission) opens them afresh.
TEST_F( InGameOptionsTest, TheSidePagesOpenAgainAfterTheProgramShutsDownAndStartsAgain ) {
	// Returns nothing, as the ASSERT macros inside require; the calls are wrapped like those of
	// StartInGame.
	const auto openAndClose = [this] {
		Key( KEY_ESCAPE );
		ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_IN_GAME_MENU, 20 ) );
		g_MenuManager.ChangeStateAnimated( 48 );
		ASSERT_TRUE( RunUntil( [] { return WindowManager::IsWindowOpen( &g_SidePageViewer ); }, 200 ) );
		UiWindow *page = WindowManager::GetTopWindow();
		// Which of the two it is depends on the local slot's side, which this test leaves as the
		// game set it.
		ASSERT_TRUE( page == &g_SidePageScreens[0] || page == &g_SidePageScreens[1] );
		// The page's animation is played out before Escape, so the restart is tried with pages
		// that have run to their end.
		ASSERT_TRUE( RunUntil( [page] { return !page->IsTimelinePlaying(); }, 200 ) ) << "the page animates to its end";
		Key( KEY_ESCAPE );
		EXPECT_FALSE( WindowManager::IsWindowOpen( &g_SidePageViewer ) );
		ASSERT_TRUE( ClickControl( InGameMenu::RESUME ) );
	};
	ASSERT_NO_FATAL_FAILURE( StartInGame() );
	ASSERT_NO_FATAL_FAILURE( openAndClose() );
	OnClose();
	Shutdown();
	for ( const SidePageScreen &page : g_SidePageScreens ) {
		EXPECT_FALSE( page.IsCreated() ) << "a page left built keeps controls on its freed template";
		EXPECT_EQ( page.GetChildren().GetCount(), 0u );
	}
	// the next test's start, in the same process
	TearDown();
	SetUp();
	// GoogleTest makes a new fixture object for each test, but this one lives on through the
	// second start, so its flag has to be reset by hand.
	shutDown = false;
	ASSERT_NO_FATAL_FAILURE( StartInGame() );
	ASSERT_NO_FATAL_FAILURE( openAndClose() );
	OnClose();
}

} // namespace
