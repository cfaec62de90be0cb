// The game interface in the running game: a click posted as window messages reaches the message dialog through
// the input layer, the input context, the game interface and the window manager; a defeat shows its text.

#include "SampleGameFixture.h"

#include "app/TurnController.h"
#include "app/TurnServices.h"
#include "app/WinMain.h"
#include "hud/CinematicTextOverlay.h"
#include "hud/GameInterface.h"
#include "hud/GameMouse.h"
#include "hud/HotkeyBinder.h"
#include "hud/InGameDialogs.h"
#include "platform/win/Message.h"
#include "ui/WindowManager.h"

namespace {

using GameInterfaceGameTest = SampleGameTest;

// The centre of a control in client pixels.
void ControlCentre( const Q_Control *c, int32_t &x, int32_t &y ) {
	uint32_t w = 0, h = 0;
	Q_Rasterizer::GetRenderAreaSize( w, h );
	x = static_cast<int32_t>( ( c->GetX() + c->GetWidth() * 0.5f ) * static_cast<float>( w ) );
	y = static_cast<int32_t>( ( c->GetY() + c->GetHeight() * 0.5f ) * static_cast<float>( h ) );
}

TEST_F( GameInterfaceGameTest, APostedClickReachesTheReportsOkAndADefeatShowsItsText ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	GameInterface &gi = g_GameInterface;
	ASSERT_NE( gi.messageDialog, nullptr ) << "the HUD panels were built";
	EXPECT_EQ( gi.inputEnabled, 1 );
	EXPECT_NE( gi.infoPanel, nullptr );
	EXPECT_TRUE( WindowManager::IsWindowOpen( gi.infoPanel ) ) << "the in-game screens are up";
	EXPECT_TRUE( g_TitleOverlay.IsCreated() );
	TurnFrontEnd *front = g_TurnController.GetFrontEnd();
	ASSERT_NE( front, nullptr );
	ASSERT_TRUE( front->IsGameInterfaceUp() );

	const int32_t contextBefore = g_HotkeyBinder.GetCurrentContext();
	Q_String	  report;
	report.AssignNarrow( "The game fell out of step." );
	front->ShowMessageReport( report );
	ASSERT_EQ( WindowManager::GetTopWindow(), gi.messageDialog );
	EXPECT_EQ( g_HotkeyBinder.GetCurrentContext(), HotkeyBinder::CONTEXT_MENUS );
	const Q_TextControl *text = static_cast<Q_TextControl *>( gi.messageDialog->FindControl( MessageDialog::CONTROL_TEXT ) );
	ASSERT_NE( text, nullptr );
	EXPECT_EQ( std::u16string( text->GetText() ), std::u16string( u"The game fell out of step." ) );

	const Q_Control *ok = gi.messageDialog->FindControl( MessageDialog::CONTROL_OK );
	ASSERT_NE( ok, nullptr );
	int32_t x, y;
	ControlCentre( ok, x, y );
	win::PostMessage( window, win::WM_MOUSEMOVE, 0, win::MAKELPARAM( x, y ) );
	win::PostMessage( window, win::WM_LBUTTONDOWN, 1, win::MAKELPARAM( x, y ) );
	win::PostMessage( window, win::WM_LBUTTONUP, 0, win::MAKELPARAM( x, y ) );
	for ( int i = 0; i < 2000 && WindowManager::IsWindowOpen( gi.messageDialog ); i++ ) {
		MessagePump();
	}
	EXPECT_FALSE( WindowManager::IsWindowOpen( gi.messageDialog ) ) << "the OK ran the report's continuation";
	EXPECT_EQ( g_HotkeyBinder.GetCurrentContext(), contextBefore ) << "the report's context given back";
	EXPECT_EQ( gi.GetLastPressLayout(), GameInterface::LAYOUT_MESSAGE );
	EXPECT_EQ( gi.GetLastPressControl(), MessageDialog::CONTROL_OK );

	front->ShowEndScreen( false );
	ASSERT_EQ( WindowManager::GetTopWindow(), gi.messageDialog );
	const int32_t id = gi.GetLastEndTextId();
	EXPECT_GE( id, 4700 );
	EXPECT_LE( id, 4702 );
	Q_String expected;
	ASSERT_TRUE( g_GameInterfaceServices.getMessageText( id, expected ) );
	EXPECT_EQ( std::u16string( text->GetText() ), std::u16string( expected.GetBuffer(), expected.GetLength() ) );
	EXPECT_FALSE( gi.messageDialog->FindControl( MessageDialog::CONTROL_EXTRA )->IsHidden() );
}

} // namespace

// The interface's hook for the default cursor turns the game cursor back to the arrow and leaves it shown; hiding
// the HUD (a menu over the game) uses it before it hides the cursor.
TEST_F( GameInterfaceGameTest, TheDefaultCursorHookShowsTheArrow ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_TRUE( g_GameMouse.IsInitialised() );
	ASSERT_NE( g_GameMouseHooks.setDefaultCursor, nullptr );
	g_GameMouse.SetCursor( CursorSet::KIND_TARGETING );
	ASSERT_EQ( g_GameMouse.GetCursorSet().GetKind(), CursorSet::KIND_TARGETING );
	g_GameMouseHooks.setDefaultCursor();
	EXPECT_EQ( g_GameMouse.GetCursorSet().GetKind(), 0 );
	EXPECT_FALSE( g_GameMouse.GetCursorSet().IsHidden() );
	g_GameInterface.HideHud();
	EXPECT_EQ( g_GameMouse.GetCursorSet().GetKind(), 0 );
	EXPECT_TRUE( g_GameMouse.GetCursorSet().IsHidden() );
	g_GameInterface.ShowHud();
	EXPECT_FALSE( g_GameMouse.GetCursorSet().IsHidden() );
}
