// The options in the running program: from the main menu's Options to the pages, a key captured on the key
// page saved with OK and in the next game's table, a display mode applied now, Escape keeping edits unapplied.

#include "MenuDriver.h"

#include "app/AppServices.h"
#include "app/ApplicationObject.h"
#include "hud/HotkeyBinder.h"
#include "hud/KeyBindingTable.h"
#include "hud/ScreenFader.h"
#include "main/KeyBindings.h"
#include "audio/AudioManager.h"
#include "menus/MainMenu.h"
#include "menus/MapCatalogue.h"
#include "menus/OptionsScreens.h"
#include "menus/ProfileSettings.h"
#include "persist/ProfileManager.h"
#include "ui/Q_CheckBoxControl.h"
#include "ui/Q_ComboControl.h"
#include "ui/Q_ListControl.h"
#include "ui/Q_SliderControl.h"
#include "ui/Q_TextControl.h"

namespace {

// Keyboard scan codes, the same numbers that the bindings store as keys.
constexpr uint8_t KEY_ESCAPE = 1;
constexpr uint8_t KEY_RETURN = 28;
constexpr uint8_t KEY_K = 37;
constexpr uint8_t KEY_RIGHT_SHIFT = 54;

// Gives a std::string, so that EXPECT_EQ compares the characters and not two pointers.
std::string Text( const Q_String &s ) { return s.GetNarrow(); }

// Entry 100 of the last gamma ramp handed on to the device, -1 for none.
int32_t s_RampEntry100 = -1;
// Puts a recording function in front of the default one, which still receives the ramp. The
// function captures nothing, so the value has to live in a static. The replacement stays in the
// global table until a test puts the defaults back.
void	WatchGammaRamp() {
	   s_RampEntry100 = -1;
	   g_ProfileSettingsTargets.setGammaRamp = []( const uint16_t( &ramp )[3][256] ) {
		   s_RampEntry100 = ramp[0][100];
		   DefaultProfileSettingsTargets().setGammaRamp( ramp );
	   };
}

class OptionsTest : public MenuDriverTest {
protected:
	// The flag is static and outlives a test. Cleared, it lets the main menu offer the profile
	// dialog again, which ToMainMenu waits for as state 27.
	void SetUp() override {
		MenuDriverTest::SetUp();
		MainMenu::s_ProfileDialogOffered = false;
	}
	// Waits for the end of both the fade and the queued menu actions, since a state change may
	// still be pending when the screen is already clear.
	void FinishFades() {
		RunUntil( [] { return !g_ScreenFader.IsActive() && !g_MenuManager.HasPendingActions(); }, 400 );
	}
	// Start-up without a profile, the title, a new profile "Anna", the main menu.
	void ToMainMenu() {
		// A fatal assertion leaves only the helper it stands in. The tests therefore wrap these
		// calls in ASSERT_NO_FATAL_FAILURE, so that they stop as well instead of going on in the
		// wrong menu.
		ASSERT_NO_FATAL_FAILURE( Start( {}, false ) );
		ASSERT_TRUE( RunUntilMenuState( 0, 10 ) );
		Key( KEY_ESCAPE );
		ASSERT_TRUE( RunUntilMenuState( 56, 20000 ) );
		// The condition is never true, so this simply lets the title run for the whole limit
		// before the click.
		RunUntil( [] { return false; }, 50 );
		ASSERT_TRUE( ClickControl( MenuManager::TITLE_CONTROL ) );
		ASSERT_TRUE( RunUntil( [] { return g_MenuManager.GetState() == 27; }, 200000, 1 ) ) << "state " << g_MenuManager.GetState();
		FinishFades();
		// State 27 is the profile dialog: the typed text becomes the name of the new profile, and
		// Return confirms it.
		Type( "Anna" );
		Key( KEY_RETURN );
		FinishFades();
		ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_MAIN_MENU, 200 ) );
		FinishFades();
	}
	void ToOptions() {
		ASSERT_TRUE( ClickControl( MainMenu::OPTIONS ) );
		ASSERT_TRUE( RunUntilMenuState( 16, 400 ) ) << "state " << g_MenuManager.GetState();
		FinishFades();
		// The options open on the player page. It is a window of its own over g_OptionsScreen, the
		// frame with the tabs and buttons, which is why the frame's controls are reached through
		// ClickOn.
		ASSERT_EQ( WindowManager::GetTopWindow(), &g_PlayerColorPage );
	}
	// A click on a control of a window under the top one (the frame's tabs and buttons).
	bool ClickOn( UiWindow &window, int32_t id ) {
		const Q_Control *c = window.FindControl( id );
		if ( c == nullptr ) {
			return false;
		}
		uint32_t w = 0, h = 0;
		Q_Rasterizer::GetRenderAreaSize( w, h );
		// Positions and sizes of controls are fractions of the render area, and the click goes to
		// the centre. A control at 0.62 with width 0.2 on 1024 pixels is hit at 0.72 x 1024 = 737.
		const int32_t x = static_cast<int32_t>( ( c->GetX() + c->GetWidth() * 0.5f ) * static_cast<float>( w ) );
		const int32_t y = static_cast<int32_t>( ( c->GetY() + c->GetHeight() * 0.5f ) * static_cast<float>( h ) );
		// The parameter hides the fixture's member of the same name; this->window is the program's
		// window that receives the messages.
		win::PostMessage( this->window, win::WM_MOUSEMOVE, 0, win::MAKELPARAM( x, y ) );
		win::PostMessage( this->window, win::WM_LBUTTONDOWN, 1, win::MAKELPARAM( x, y ) );
		// Press and release are handled in separate frames, so the control sees the button held
		// down before it goes up.
		Frame();
		win::PostMessage( this->window, win::WM_LBUTTONUP, 0, win::MAKELPARAM( x, y ) );
		Frame();
		return true;
	}
	// The tab is on the frame, while the state and the top window change with the page, so the
	// wait is for the page's state number.
	void ToPage( int32_t tab, int32_t state ) {
		ASSERT_TRUE( ClickOn( g_OptionsScreen, tab ) );
		ASSERT_TRUE( RunUntilMenuState( state, 100 ) ) << "state " << g_MenuManager.GetState();
		FinishFades();
	}
};

TEST_F( OptionsTest, AKeyCapturedOnTheKeyPageIsSavedByOkAndBindsInTheNextGame ) {
	ASSERT_NO_FATAL_FAILURE( ToMainMenu() );
	ASSERT_NO_FATAL_FAILURE( ToOptions() );
	// one profile: nothing to delete; the music and replay tabs and 1989 stay disabled
	EXPECT_TRUE( g_OptionsScreen.GetDeleteButton()->IsDisabled() );
	for ( int32_t id : { OptionsScreen::TAB_MUSIC, OptionsScreen::TAB_REPLAYS, OptionsScreen::TAB_NONE, OptionsScreen::TAB_PLAYER } ) {
		EXPECT_TRUE( g_OptionsScreen.FindControl( id )->IsDisabled() ) << id;
	}
	EXPECT_FALSE( g_OptionsScreen.FindControl( OptionsScreen::TAB_KEYS )->IsDisabled() );

	ASSERT_NO_FATAL_FAILURE( ToPage( OptionsScreen::TAB_KEYS, 14 ) );
	ASSERT_EQ( WindowManager::GetTopWindow(), &g_KeyBindingsPage );
	EXPECT_EQ( g_HotkeyBinder.GetCurrentContext(), HotkeyBinder::CONTEXT_KEY_CAPTURE );
	// the selection category: its five actions in display order
	KeyBindingsPage &page = g_KeyBindingsPage;
	ASSERT_EQ( page.GetRowCount(), 5 );
	// The order comes from the table's display order, not from the action numbers. Row 3 is action
	// 91, the number used for the profile and the key table further down.
	const int32_t actions[] = { 166, 104, 78, 91, 92 };
	for ( int32_t i = 0; i < 5; i++ ) {
		EXPECT_EQ( page.GetRow( i ).action, actions[i] ) << i;
	}
	Q_String name, key;
	page.GetRowText( 3, name, key );
	EXPECT_EQ( Text( name ), "Select army" );
	EXPECT_EQ( Text( key ), "" ) << "no key: the text of id 0";
	page.GetRowText( 4, name, key );
	EXPECT_EQ( Text( key ), "Q" ) << "the extra key only with modifiers";

	// right Shift + K on "Select army": Shift either side
	page.SelectRow( 3 );
	// Shift goes down in a frame of its own and is released only after K, so it is held when K is
	// captured.
	input::InjectKey( KEY_RIGHT_SHIFT, true );
	Frame();
	Key( KEY_K );
	input::InjectKey( KEY_RIGHT_SHIFT, false );
	Frame();
	EXPECT_EQ( page.GetRow( 3 ).key, KEY_K );
	// Only the right Shift (8) was pressed, but the row stores both sides, 4 + 8 = 12.
	EXPECT_EQ( page.GetRow( 3 ).modifiers, 12u );
	page.GetRowText( 3, name, key );
	EXPECT_EQ( Text( key ), "Shift+K" );

	// a key that an action of the same group holds asks; No leaves both
	page.SelectRow( 1 );
	// Row 1 asks for key 23, which row 0 holds without modifiers. Until the question is answered
	// neither row changes, and after No row 1 still has its own key 48.
	page.KeyCaptureCallback( 23, true, 0 );
	EXPECT_FALSE( page.IsCapturing() ) << "no capture while the question is shown";
	EXPECT_NE( WindowManager::GetTopWindow(), &page );
	// Stands for the answer No. It closes the question and starts the capture again, so the player
	// can press another key at once.
	KeyBindingsPage::RefuseClash();
	EXPECT_EQ( WindowManager::GetTopWindow(), &page );
	EXPECT_TRUE( page.IsCapturing() );
	EXPECT_EQ( page.GetRow( 0 ).key, 23 );
	EXPECT_EQ( page.GetRow( 1 ).key, 48 );
	// "Select army" shares with nobody, but the idle-worker key's holder shares with its group: taken silently
	page.SelectRow( 3 );
	// The page stays on top right after the call, which shows that no question was opened although
	// row 0 has the same key.
	page.KeyCaptureCallback( 23, true, 0 );
	EXPECT_EQ( WindowManager::GetTopWindow(), &page );
	EXPECT_EQ( page.GetRow( 3 ).key, 23 );
	// back to Shift + K
	page.KeyCaptureCallback( KEY_K, true, 8 );

	// The page edits its own rows. The profile gets them only with a click on the frame, here the
	// one on OK.
	EXPECT_NE( ProfileManager::GetCurrentProfile().keyBindings[91].key, KEY_K ) << "nothing stored before a click";
	ASSERT_TRUE( ClickOn( g_OptionsScreen, OptionsScreen::OK ) );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_MAIN_MENU, 400 ) ) << "state " << g_MenuManager.GetState();
	FinishFades();
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_OptionsScreen ) );
	// The page switched the hotkeys to the capture context when it opened. If that context stayed,
	// key presses after the options would still go to capture.
	EXPECT_EQ( g_HotkeyBinder.GetCurrentContext() == HotkeyBinder::CONTEXT_KEY_CAPTURE, false ) << "capture ends with the page";

	// saved in the profile file, and the next game's table takes it
	ProfileManager::LoadAllProfiles();
	// Taken after the reload, so the checks read what the file gave back and not what the page
	// left in memory.
	const PlayerProfile &saved = ProfileManager::GetCurrentProfile();
	EXPECT_EQ( Text( saved.names.name ), "Anna" );
	EXPECT_EQ( saved.keyBindings[91].key, KEY_K );
	EXPECT_EQ( saved.keyBindings[91].modifiers, 12u );
	// The game looks keys up in its own table, which is built from the current profile; the saved
	// binding has no effect on it before this call.
	CopyProfileKeysAndBuild();
	EXPECT_EQ( g_KeyBindingTable.GetKey( 91 ), KEY_K );
	EXPECT_EQ( g_KeyBindingTable.GetModifiers( 91 ), 12u );
	OnClose();
}

TEST_F( OptionsTest, ADisplayModeAppliedNowResetsTheDeviceAndEscapeKeepsEditsUnapplied ) {
	ASSERT_NO_FATAL_FAILURE( ToMainMenu() );
	ASSERT_NO_FATAL_FAILURE( ToOptions() );
	ASSERT_NO_FATAL_FAILURE( ToPage( OptionsScreen::TAB_DISPLAY, 12 ) );
	ASSERT_EQ( WindowManager::GetTopWindow(), &g_VideoOptionsPage );
	auto *modes = static_cast<Q_ComboControl *>( g_VideoOptionsPage.FindControl( VideoOptionsPage::MODES ) );
	ASSERT_NE( modes, nullptr );
	uint32_t w0 = 0, h0 = 0;
	Q_Rasterizer::GetRenderAreaSize( w0, h0 );
	// Chooses a mode whose width differs from the present one. Asking for the mode already set
	// would let the width check pass without a device reset.
	const char	  *wanted = w0 == 1024 ? "800 x 600, 32bpp" : "1024 x 768, 32bpp";
	const uint32_t wantedWidth = w0 == 1024 ? 800 : 1024;
	int32_t		   row = -1;
	// The row is found by its text, since which modes are listed and in what order depends on the
	// display adapter.
	for ( uint32_t i = 0; i < modes->GetItemCount(); i++ ) {
		Q_String text;
		modes->GetItemText( static_cast<int32_t>( i ), text );
		if ( Text( text ) == wanted ) {
			row = static_cast<int32_t>( i );
		}
	}
	ASSERT_GE( row, 0 ) << wanted;
	modes->SetSelection( row );
	// brightness 0: entry 100 of the ramp is 65535 x (100 / 255)^5 = 607.4, truncated
	auto *brightness = static_cast<Q_SliderControl *>( g_VideoOptionsPage.FindControl( VideoOptionsPage::BRIGHTNESS ) );
	ASSERT_NE( brightness, nullptr );
	brightness->SetValue( 0 );
	// Set up only now, directly before the click, so the 607 can come only from the ramp that
	// Apply hands on.
	WatchGammaRamp();
	ASSERT_TRUE( ClickControl( VideoOptionsPage::APPLY ) );
	EXPECT_EQ( s_RampEntry100, 607 );
	FinishFades();
	uint32_t w1 = 0, h1 = 0;
	Q_Rasterizer::GetRenderAreaSize( w1, h1 );
	EXPECT_EQ( w1, wantedWidth ) << "the device reset to the mode";
	// the screens are laid out again for the new render area
	const auto *apply = static_cast<const Q_TextControl *>( g_VideoOptionsPage.FindControl( VideoOptionsPage::APPLY ) );
	ASSERT_NE( apply, nullptr );
	// The layout is kept in fractions, and its pixels must follow the new area: at 800 wide the
	// button starts at 496 and is 160 wide. One pixel is allowed for rounding.
	EXPECT_NEAR( apply->GetBackgroundPart().GetPixelX(), 0.62f * static_cast<float>( w1 ), 1.0f );
	EXPECT_NEAR( apply->GetBackgroundPart().GetPixelWidth(), 0.2f * static_cast<float>( w1 ), 1.0f );
	// Two copies are told apart here: g_AppliedProfile is what the device runs with, and the
	// current profile is what OK would save. Apply changes only the first.
	EXPECT_EQ( g_AppliedProfile.display.width, static_cast<int16_t>( wantedWidth ) );
	EXPECT_NE( ProfileManager::GetCurrentProfile().display.width, static_cast<int16_t>( wantedWidth ) )
		<< "apply now leaves the profile until OK";

	// a brightness stored by a click on the frame, then Escape: in memory, not applied, not written
	brightness->SetValue( 90 );
	// The click on the tab stores the page's edits in the current profile before the page changes.
	// From here brightness has three values: 90 in memory, 0 applied and 50 in the file.
	ASSERT_NO_FATAL_FAILURE( ToPage( OptionsScreen::TAB_PLAYER, 16 ) );
	Key( KEY_ESCAPE );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_MAIN_MENU, 400 ) ) << "state " << g_MenuManager.GetState();
	FinishFades();
	// Escape does not take the stored edit back; it only leaves out applying and writing it.
	EXPECT_EQ( ProfileManager::GetCurrentProfile().display.brightness, 90 );
	const auto *options = static_cast<const Q_TextControl *>( g_MainMenu.FindControl( MainMenu::OPTIONS ) );
	ASSERT_NE( options, nullptr );
	EXPECT_NEAR( options->GetBackgroundPart().GetPixelWidth(), 0.24f * static_cast<float>( w1 ), 1.0f ) << "the main menu at the new size";
	EXPECT_EQ( g_AppliedProfile.display.brightness, 0 ) << "what apply now applied: neither the page's entry nor the options' entry count 90 as applied";
	// Reading the file again replaces the 90 in memory, so the next line sees what was last
	// written.
	ProfileManager::LoadAllProfiles();
	EXPECT_EQ( ProfileManager::GetCurrentProfile().display.brightness, 50 ) << "the file keeps the old value";

	// start-up applies the current profile forced: the same truncated ramp
	ProfileManager::GetCurrentProfile().display.brightness = 0;
	// The applied brightness is already 0, the same as the profile now has. A ramp that arrives
	// here therefore shows that start-up hands it on without waiting for a difference.
	ASSERT_NE( g_AppServices.applyProfileSettings, nullptr );
	// Set back to -1, or the 607 left by Apply would satisfy the check without a new ramp.
	s_RampEntry100 = -1;
	g_AppServices.applyProfileSettings();
	EXPECT_EQ( s_RampEntry100, 607 );
	// The table is global, so the recording function would otherwise stay in place for the tests
	// that follow.
	g_ProfileSettingsTargets = DefaultProfileSettingsTargets();
	OnClose();
}

TEST_F( OptionsTest, ThePlayerPageShowsAListedMapLocksTheOptionsAndStoresTheInvertedSwitch ) {
	ASSERT_NO_FATAL_FAILURE( ToMainMenu() );
	ASSERT_NO_FATAL_FAILURE( ToOptions() );
	PlayerColorPage &page = g_PlayerColorPage;
	ASSERT_GE( MapCatalogue::GetCount(), 2u );
	// the stored map (3 players) is listed for no game type; game type 1 lists the other, of 4 players
	auto		  *stored = const_cast<MapEntry *>( MapCatalogue::EntryAt( 0 ) );
	// The catalogue gives out its entries as const. They are edited in place, since the page reads
	// the catalogue itself, and the copies taken next put them back.
	auto		  *listed = const_cast<MapEntry *>( MapCatalogue::EntryAt( 1 ) );
	const MapEntry storedWas = *stored, listedWas = *listed;
	for ( int32_t t = 0; t < MapEntry::GAME_TYPES; t++ ) {
		stored->gameTypes[t] = false;
		listed->gameTypes[t] = t == 1;
	}
	stored->maxPlayers = 3;
	listed->maxPlayers = 4;
	// A local copy: the page loads from it and saves to it, and the current profile keeps its
	// values.
	PlayerProfile profile = ProfileManager::GetCurrentProfile();
	profile.options.optionWord4 = 1;
	profile.options.multiplayerMap = stored->title;
	page.LoadFromProfile( profile );
	// The stored map is not in the list for game type 1, so the page falls back by player count: 4
	// is at least the stored 3.
	EXPECT_EQ( page.GetSelectedMap(), listed ) << "the first listed map with at least the stored map's players";
	auto *title = static_cast<Q_TextControl *>( page.FindControl( PlayerColorPage::TITLE ) );
	auto *players = static_cast<Q_TextControl *>( page.FindControl( PlayerColorPage::PLAYERS_TEXT ) );
	ASSERT_NE( title, nullptr );
	ASSERT_NE( players, nullptr );
	EXPECT_EQ( Text( Q_String( title->GetText().c_str() ) ), Text( listed->title ) );
	const std::string count = Text( Q_String( players->GetText().c_str() ) );
	// Only the end of the text is compared, because the number follows a label that comes from the
	// text table.
	EXPECT_EQ( count.substr( count.size() - 2 ), " 4" ) << count;
	// saving without a selected map keeps the stored title
	static_cast<Q_ListControl *>( page.FindControl( PlayerColorPage::MAP ) )->DeselectAll();
	// With nothing selected the page has no title to write. The stored one stays, although the
	// page had been showing the other map.
	page.SaveToProfile( profile );
	EXPECT_EQ( Text( profile.options.multiplayerMap ), Text( stored->title ) );
	*stored = storedWas;
	*listed = listedWas;

	// 1479 puts 661 and 662 on item 1 and disables them; cleared, both are enabled with their items
	auto *lock = static_cast<Q_CheckBoxControl *>( page.FindControl( PlayerColorPage::LOCK ) );
	auto *option1 = static_cast<Q_ListControl *>( page.FindControl( PlayerColorPage::OPTION_1 ) );
	auto *option2 = static_cast<Q_ListControl *>( page.FindControl( PlayerColorPage::OPTION_2 ) );
	ASSERT_NE( lock, nullptr );
	ASSERT_NE( option1, nullptr );
	ASSERT_NE( option2, nullptr );
	// The two lists start on items 2 and 0, neither of them 1, so the check after locking proves
	// that both were moved.
	option1->SetSelection( 2 );
	option2->SetSelection( 0 );
	lock->SetChecked( true );
	// Command 7 goes with the box being set and 8, further down, with it being cleared. The test
	// sends them to the page itself, without a click.
	page.OnCommand( 7, lock, 0 );
	for ( Q_ListControl *o : { option1, option2 } ) {
		EXPECT_EQ( o->GetSelection(), 1 );
		EXPECT_TRUE( o->IsDisabled() );
	}
	lock->SetChecked( false );
	page.OnCommand( 8, lock, 0 );
	// Clearing the lock only enables the lists. They stay on item 1 and do not return to the
	// earlier items 2 and 0.
	for ( Q_ListControl *o : { option1, option2 } ) {
		EXPECT_EQ( o->GetSelection(), 1 );
		EXPECT_FALSE( o->IsDisabled() );
	}

	// 1179 is stored inverted and loads back as it was shown
	auto *inverted = static_cast<Q_CheckBoxControl *>( page.FindControl( PlayerColorPage::INVERTED ) );
	ASSERT_NE( inverted, nullptr );
	for ( const bool shown : { true, false } ) {
		inverted->SetChecked( shown );
		page.SaveToProfile( profile );
		EXPECT_EQ( ProfileFields::GroupMovementOff( profile ), shown ? 0 : 1 );
		// Turned to the opposite before loading, so the final check passes only if the load itself
		// sets the box.
		inverted->SetChecked( !shown );
		page.LoadFromProfile( profile );
		EXPECT_EQ( inverted->IsChecked(), shown );
	}

	// a slider of one position stores 0, not a division by zero
	Q_SliderControl single;
	single.SetValueCount( 1 );
	EXPECT_EQ( SliderFraction( &single ), 0.0f );
	OnClose();
}

TEST_F( OptionsTest, TheMusicPageRefusesA33rdTrackAndItsStopEndsTheMenuMusic ) {
	ASSERT_NO_FATAL_FAILURE( ToMainMenu() );
	ASSERT_NO_FATAL_FAILURE( ToOptions() );
	// Read before the page opens, because the Stop button's state on entry depends on whether
	// music was playing then.
	const bool musicAtEntry = g_AudioManager.IsMusicPlaying();
	// the tab stays disabled; the page itself works by its state
	g_MenuManager.ChangeState( 15 );
	// ChangeState goes past the frame's tab handling, so the number of the current page is set
	// here to match the state.
	g_OptionsCurrentPage = 15;
	FinishFades();
	ASSERT_EQ( WindowManager::GetTopWindow(), &g_SoundOptionsPage );
	SoundOptionsPage &page = g_SoundOptionsPage;
	Q_Control		 *stop = page.FindControl( SoundOptionsPage::STOP );
	ASSERT_NE( stop, nullptr );
	EXPECT_TRUE( page.IsPreviewPlaying() ) << "preview playing starts set";
	// The preview flag and the button have different sources: the flag starts set in either case,
	// while the button is enabled only if music is really playing.
	EXPECT_EQ( stop->IsDisabled(), !musicAtEntry );
	page.OnCommand( 0, stop, 0 );
	EXPECT_FALSE( page.IsPreviewPlaying() ) << "stop ends the music that was playing at entry";
	EXPECT_TRUE( stop->IsDisabled() );

	auto	  *tracks = static_cast<Q_ListControl *>( page.FindControl( SoundOptionsPage::TRACKS ) );
	auto	  *playlist = static_cast<Q_ListControl *>( page.FindControl( SoundOptionsPage::PLAYLIST ) );
	Q_Control *add = page.FindControl( SoundOptionsPage::ADD ), *remove = page.FindControl( SoundOptionsPage::REMOVE );
	ASSERT_NE( tracks, nullptr );
	ASSERT_NE( playlist, nullptr );
	ASSERT_EQ( tracks->GetItemCount(), 2u ) << "the two side-1 tracks of table 81";
	EXPECT_EQ( page.GetSide(), 1 );
	// Remembered before any edit. Index 0 is the side-2 part, which work on side 1 must leave
	// alone.
	const int32_t otherCount = page.GetWorkingCopy().lengths[0];
	// Always removes the first line until none is left, so the adds below start from an empty list
	// whatever the profile held.
	while ( playlist->GetItemCount() > 0 ) {
		playlist->SetSelection( 0 );
		page.OnCommand( 0, remove, 0 );
	}
	EXPECT_EQ( page.GetWorkingCopy().lengths[1], 0 ) << "removing the last line leaves count 0";
	// The selection stays on the second track, so the same track is added each time; repeated
	// tracks are allowed, and only the length is limited.
	tracks->SetSelection( 1 );
	for ( int32_t i = 0; i < 33; i++ ) {
		page.OnCommand( 0, add, 0 );
	}
	EXPECT_EQ( playlist->GetItemCount(), 32u ) << "a 33rd entry is refused";
	EXPECT_EQ( page.GetWorkingCopy().lengths[1], 32 );
	EXPECT_EQ( page.GetWorkingCopy().lengths[0], otherCount ) << "the side-2 part keeps its count";
	// Index 31 is the last of the 32 places. It holds the track's row in table 81, not its line in
	// the list, which is 1.
	EXPECT_EQ( page.GetWorkingCopy().playlists[1][31], 6 ) << "the second side-1 track is row 6";
	OnClose();
}

} // namespace
