// The options in the running program: from the main menu's Options to the pages, a key captured on the key
// page saved with OK and in the next game's table, a display mode applied now, Escape keeping edits unapplied.

#include "MenuDriver.h"

#include "app/ApplicationObject.h"
#include "hud/HotkeyBinder.h"
#include "hud/KeyBindingTable.h"
#include "hud/ScreenFader.h"
#include "main/KeyBindings.h"
#include "menus/MainMenu.h"
#include "menus/OptionsScreens.h"
#include "menus/ProfileSettings.h"
#include "persist/ProfileManager.h"
#include "ui/Q_ComboControl.h"
#include "ui/Q_ListControl.h"
#include "ui/Q_SliderControl.h"

namespace {

constexpr uint8_t KEY_ESCAPE = 1;
constexpr uint8_t KEY_RETURN = 28;
constexpr uint8_t KEY_K = 37;
constexpr uint8_t KEY_RIGHT_SHIFT = 54;

std::string Text( const Q_String &s ) { return s.GetNarrow(); }

class OptionsTest : public MenuDriverTest {
protected:
	void SetUp() override {
		MenuDriverTest::SetUp();
		MainMenu::s_ProfileDialogOffered = false;
	}
	void FinishFades() {
		RunUntil( [] { return !g_ScreenFader.IsActive() && !g_MenuManager.HasPendingActions(); }, 400 );
	}
	// Start-up without a profile, the title, a new profile "Anna", the main menu.
	void ToMainMenu() {
		ASSERT_NO_FATAL_FAILURE( Start( {}, false ) );
		ASSERT_TRUE( RunUntilMenuState( 0, 10 ) );
		Key( KEY_ESCAPE );
		ASSERT_TRUE( RunUntilMenuState( 56, 20000 ) );
		RunUntil( [] { return false; }, 50 );
		ASSERT_TRUE( ClickControl( MenuManager::TITLE_CONTROL ) );
		ASSERT_TRUE( RunUntil( [] { return g_MenuManager.GetState() == 27; }, 200000, 1 ) ) << "state " << g_MenuManager.GetState();
		FinishFades();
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
		const int32_t x = static_cast<int32_t>( ( c->GetX() + c->GetWidth() * 0.5f ) * static_cast<float>( w ) );
		const int32_t y = static_cast<int32_t>( ( c->GetY() + c->GetHeight() * 0.5f ) * static_cast<float>( h ) );
		win::PostMessage( this->window, win::WM_MOUSEMOVE, 0, win::MAKELPARAM( x, y ) );
		win::PostMessage( this->window, win::WM_LBUTTONDOWN, 1, win::MAKELPARAM( x, y ) );
		Frame();
		win::PostMessage( this->window, win::WM_LBUTTONUP, 0, win::MAKELPARAM( x, y ) );
		Frame();
		return true;
	}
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
	input::InjectKey( KEY_RIGHT_SHIFT, true );
	Frame();
	Key( KEY_K );
	input::InjectKey( KEY_RIGHT_SHIFT, false );
	Frame();
	EXPECT_EQ( page.GetRow( 3 ).key, KEY_K );
	EXPECT_EQ( page.GetRow( 3 ).modifiers, 12u );
	page.GetRowText( 3, name, key );
	EXPECT_EQ( Text( key ), "Shift+K" );

	// a key that an action of the same group holds asks; No leaves both
	page.SelectRow( 1 );
	page.KeyCaptureCallback( 23, true, 0 );
	EXPECT_FALSE( page.IsCapturing() ) << "no capture while the question is shown";
	EXPECT_NE( WindowManager::GetTopWindow(), &page );
	KeyBindingsPage::RefuseClash();
	EXPECT_EQ( WindowManager::GetTopWindow(), &page );
	EXPECT_TRUE( page.IsCapturing() );
	EXPECT_EQ( page.GetRow( 0 ).key, 23 );
	EXPECT_EQ( page.GetRow( 1 ).key, 48 );
	// "Select army" shares with nobody, but the idle-worker key's holder shares with its group: taken silently
	page.SelectRow( 3 );
	page.KeyCaptureCallback( 23, true, 0 );
	EXPECT_EQ( WindowManager::GetTopWindow(), &page );
	EXPECT_EQ( page.GetRow( 3 ).key, 23 );
	// back to Shift + K
	page.KeyCaptureCallback( KEY_K, true, 8 );

	EXPECT_NE( ProfileManager::GetCurrentProfile().keyBindings[91].key, KEY_K ) << "nothing stored before a click";
	ASSERT_TRUE( ClickOn( g_OptionsScreen, OptionsScreen::OK ) );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_MAIN_MENU, 400 ) ) << "state " << g_MenuManager.GetState();
	FinishFades();
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_OptionsScreen ) );
	EXPECT_EQ( g_HotkeyBinder.GetCurrentContext() == HotkeyBinder::CONTEXT_KEY_CAPTURE, false ) << "capture ends with the page";

	// saved in the profile file, and the next game's table takes it
	ProfileManager::LoadAllProfiles();
	const PlayerProfile &saved = ProfileManager::GetCurrentProfile();
	EXPECT_EQ( Text( saved.names.name ), "Anna" );
	EXPECT_EQ( saved.keyBindings[91].key, KEY_K );
	EXPECT_EQ( saved.keyBindings[91].modifiers, 12u );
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
	const char	  *wanted = w0 == 1024 ? "800 x 600, 32bpp" : "1024 x 768, 32bpp";
	const uint32_t wantedWidth = w0 == 1024 ? 800 : 1024;
	int32_t		   row = -1;
	for ( uint32_t i = 0; i < modes->GetItemCount(); i++ ) {
		Q_String text;
		modes->GetItemText( static_cast<int32_t>( i ), text );
		if ( Text( text ) == wanted ) {
			row = static_cast<int32_t>( i );
		}
	}
	ASSERT_GE( row, 0 ) << wanted;
	modes->SetSelection( row );
	ASSERT_TRUE( ClickControl( VideoOptionsPage::APPLY ) );
	FinishFades();
	uint32_t w1 = 0, h1 = 0;
	Q_Rasterizer::GetRenderAreaSize( w1, h1 );
	EXPECT_EQ( w1, wantedWidth ) << "the device reset to the mode";
	EXPECT_EQ( g_AppliedProfile.display.width, static_cast<int16_t>( wantedWidth ) );
	EXPECT_NE( ProfileManager::GetCurrentProfile().display.width, static_cast<int16_t>( wantedWidth ) )
		<< "apply now leaves the profile until OK";

	// a brightness stored by a click on the frame, then Escape: in memory, not applied, not written
	auto *brightness = static_cast<Q_SliderControl *>( g_VideoOptionsPage.FindControl( VideoOptionsPage::BRIGHTNESS ) );
	ASSERT_NE( brightness, nullptr );
	brightness->SetValue( 90 );
	ASSERT_NO_FATAL_FAILURE( ToPage( OptionsScreen::TAB_PLAYER, 16 ) );
	Key( KEY_ESCAPE );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_MAIN_MENU, 400 ) ) << "state " << g_MenuManager.GetState();
	FinishFades();
	EXPECT_EQ( ProfileManager::GetCurrentProfile().display.brightness, 90 );
	EXPECT_EQ( g_AppliedProfile.display.brightness, 50 ) << "neither the page's entry nor the options' entry count it as applied";
	ProfileManager::LoadAllProfiles();
	EXPECT_EQ( ProfileManager::GetCurrentProfile().display.brightness, 50 ) << "the file keeps the old value";
	OnClose();
}

} // namespace
