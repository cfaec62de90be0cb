// The game interface in the running game: a click posted as window messages reaches the message dialog through
// the input layer, the input context, the game interface and the window manager; a defeat shows its text; a side
// change restyles the console, both help boxes and the dialogue portraits.

#include "SampleGameFixture.h"

#include "app/TurnController.h"
#include "app/TurnServices.h"
#include "app/WinMain.h"
#include "hud/CinematicTextOverlay.h"
#include "hud/DialoguePortraitPanel.h"
#include "hud/GameConsole.h"
#include "hud/GameInterface.h"
#include "hud/GameMouse.h"
#include "hud/HotkeyBinder.h"
#include "hud/InGameDialogs.h"
#include "hud/InfoPanel.h"
#include "ui/Q_ImageControl.h"
#include "ui/Q_TextControl.h"
#include "platform/win/Message.h"
#include "ui/WindowManager.h"
#include "world/PlayerManager.h"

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

// The interface's side change reaches every panel it styles in the running game: the console takes the side, both
// help boxes the side (the command card's box, the one the sample lays out, its label colours), and the portraits'
// bars and frames their side's images; a side that is neither changes no image and no colour.
TEST_F( GameInterfaceGameTest, ASideChangeRestylesTheConsoleTheHelpBoxesAndThePortraits ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	const GameConsole	  *console = dynamic_cast<const GameConsole *>( g_GameInterface.console );
	InfoPanel			  *info = g_GameInterface.GetInfoPanel();
	DialoguePortraitPanel *portraits = GetDialoguePortraitPanel();
	ASSERT_NE( console, nullptr );
	ASSERT_NE( info, nullptr );
	ASSERT_NE( portraits, nullptr );
	const auto image = [&]( int32_t id ) {
		const Q_Control *c = portraits->FindControl( id );
		return c != nullptr && c->GetControlType() == 0 ? static_cast<const Q_ImageControl *>( c )->GetImage() : -2;
	};
	const auto label = [&]( int32_t box ) {
		const Q_TextControl *t = dynamic_cast<const Q_TextControl *>( info->GetSubPanel( box ).GetControl( InfoSubPanel::C_REQ_LABEL ) );
		return t != nullptr ? t->GetTextColor().value : 0u;
	};
	const struct {
		int32_t	 side;
		int32_t	 top, bottom, frame;
		uint32_t labelColour;
	} cases[] = {
		{ 2, 891, 890, 964, 0xFFFFFFFFu },
		{ 1, 893, 892, 962, 0xFF000000u },
	};
	for ( const auto &c : cases ) {
		g_GameInterface.SetSide( c.side );
		EXPECT_EQ( console->GetSide(), c.side );
		EXPECT_EQ( image( DialoguePortraitPanel::ID_BAR_TOP ), c.top ) << "side " << c.side;
		EXPECT_EQ( image( DialoguePortraitPanel::ID_BAR_BOTTOM ), c.bottom ) << "side " << c.side;
		EXPECT_EQ( image( DialoguePortraitPanel::ID_RIGHT_FRAME ), c.frame ) << "side " << c.side;
		EXPECT_EQ( image( DialoguePortraitPanel::ID_LEFT_FRAME ), c.frame ) << "side " << c.side;
		EXPECT_EQ( info->GetSubPanel( 0 ).GetSide(), c.side ) << "the console buttons' box";
		EXPECT_EQ( info->GetSubPanel( 1 ).GetSide(), c.side ) << "the command card's box";
		EXPECT_EQ( label( 1 ), c.labelColour ) << "side " << c.side;
	}
	g_GameInterface.SetSide( 3 );
	EXPECT_EQ( image( DialoguePortraitPanel::ID_BAR_TOP ), 893 );
	EXPECT_EQ( image( DialoguePortraitPanel::ID_RIGHT_FRAME ), 962 );
	EXPECT_EQ( label( 1 ), 0xFF000000u ) << "side 1's colours stay";
	g_GameInterface.SetSide( g_PlayerManager.GetPlayer( g_PlayerManager.GetLocalPlayerSlot() )->side );
}
