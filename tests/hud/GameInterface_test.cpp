/*
 * Drives the global g_GameInterface over a recording window stack and checks which window, dialog
 * or game-mouse hook receives a press, key or screen change. The fixture plugs lambdas into the
 * global hook and service structures; they answer from the g_ variables below or append a line to
 * g_Calls, while the windows write to a log of their own. A typical test pushes panels, empties
 * the records, sends input in pixels and compares what was recorded. Interface, hooks and services
 * are shared between tests, so SetUp resets them and TearDown detaches the windows before deleting
 * the dialog.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WindowFixtures.h"
#include "app/ApplicationObject.h"
#include "app/MainFrame.h"
#include "hud/GameInterface.h"
#include "hud/InGameDialogs.h"

namespace {

// Calls that left the interface, in order. Windows never write here, so an empty list proves that
// a press stayed with a window.
std::vector<std::string> g_Calls;
// What the fake services report. Changing the cursor has no effect on the interface until it asks
// for the position, which the tests force with Update.
int32_t					 g_CursorX = 0, g_CursorY = 0;
uint32_t				 g_Ticks = 1000;
bool					 g_OverMenu = false, g_Network = false;

// Entries read "name number", such as "mouse down 0" for the left button. Hooks without an
// argument pass 0, which is why a pause is matched as "pause 0".
void Hook( const char *what, int32_t button ) { g_Calls.push_back( std::string( what ) + " " + std::to_string( button ) ); }

// A window that also logs its double clicks.
class ClickWindow : public ProbeWindow {
public:
	using ProbeWindow::ProbeWindow;
	// Logs first and then forwards, so the return value and the handling stay those of UiWindow.
	bool OnLeftDoubleClick( float x, float y, uint32_t m ) override {
		Log( "double" );
		return UiWindow::OnLeftDoubleClick( x, y, m );
	}
};

// Keys give a time, then left, top, width and height as fractions of the screen. Button 1063
// starts at 0.42 and is 0.16 wide, so its centre is x = 0.5; the mouse test further down aims at
// that spot, so moving the button breaks it.
const char *MESSAGE_SOURCE = "image Id=1 key=0,0.25,0.3,0.5,0.3,0xFF202830,0xFF000000\n"
							 "image Id=1600 key=0,0.25,0.3,0.5,0.02,0xFF202830,0xFF000000\n"
							 "text Id=1237 key=0,0.27,0.33,0.46,0.1,0x00000000,0x00000000,0xFFFFFFFF,0xFF808080\n"
							 "button Id=1063 key=0,0.42,0.5,0.16,0.06,0xFF405060,0xFF000000,0xFFFFFFFF,0xFF808080\n"
							 "button Id=1405 key=0,0.3,0.5,0.16,0.06,0xFF405060,0xFF000000,0xFFFFFFFF,0xFF808080\n"
							 "button Id=1406 key=0,0.54,0.5,0.16,0.06,0xFF405060,0xFF000000,0xFFFFFFFF,0xFF808080\n";

// The interface on the recording device (320 x 240) with fake game-mouse hooks and services.
class GameInterfaceTest : public WindowStackTest {
protected:
	// The base fixture is set up first; the hooks and services are then filled in before the
	// interface is reset and used.
	void SetUp() override {
		WindowStackTest::SetUp();
		g_Calls.clear();
		g_CursorX = g_CursorY = 0;
		g_Ticks = 1000;
		g_OverMenu = g_Network = false;
		// Assigning a fresh structure drops hooks left by an earlier test, so a hook not set below
		// is in its default state.
		g_GameMouseHooks = GameMouseHooks();
		g_GameMouseHooks.onButtonDown = []( int32_t b, int32_t, int32_t, uint32_t ) { Hook( "mouse down", b ); };
		g_GameMouseHooks.onButtonUp = []( int32_t b, int32_t, int32_t, uint32_t ) { Hook( "mouse up", b ); };
		g_GameMouseHooks.onWheel = []( int32_t d ) { Hook( "mouse wheel", d ); };
		g_GameMouseHooks.update = []( uint32_t ) { Hook( "mouse update", 0 ); };
		g_GameMouseHooks.suppressCursor = []( bool on ) { Hook( "suppress", on ? 1 : 0 ); };
		GameInterfaceServices &s = g_GameInterfaceServices;
		// The same clean start for the services; tests that need more, such as sounds or chat, add
		// them after SetUp.
		s = GameInterfaceServices();
		s.introSkip = [] { Hook( "intro skip", 0 ); };
		s.isOverMenuScreen = []( float, float ) { return g_OverMenu; };
		// Returning true tells the caller that x and y were filled in.
		s.getCursorPosition = []( int32_t &x, int32_t &y ) {
			x = g_CursorX;
			y = g_CursorY;
			return true;
		};
		s.getTickCount = [] { return g_Ticks; };
		s.isNetworkGame = [] { return g_Network; };
		s.pauseGame = [] { Hook( "pause", 0 ); };
		s.resumeGame = [] { Hook( "resume", 0 ); };
		s.popInputContext = [] { Hook( "pop context", 0 ); };
		s.pushInputContext = []( int32_t c ) { Hook( "push context", c ); };
		gi.Reset();
		// Set after Reset so that nothing Reset writes can undo it. With input off, a press is
		// dropped and most tests here would record nothing.
		gi.inputEnabled = 1;
	}
	// The order matters: first the interface forgets its windows, then the stack is emptied, then
	// the dialog is deleted, and the globals go back to their defaults last.
	void TearDown() override {
		// the panels are the fixture's windows
		gi.console = gi.infoPanel = gi.playerPanel = gi.portraitPanel = gi.minimapPanel = nullptr;
		gi.chatEntry = nullptr;
		gi.gameOverPanel = nullptr;
		gi.messageDialog = nullptr;
		gi.hiddenPanels.RemoveAll();
		// The dialog may still be open when a test ends, so it has to leave the stack before it is
		// deleted below; otherwise the stack would hold a dangling pointer.
		WindowManager::RemoveAllWindows();
		// MakeDialog allocates the dialog with new and this fixture owns it. Tests that never made
		// one leave the pointer null.
		if ( dialog != nullptr ) {
			dialog->Unload();
			delete dialog;
		}
		WindowStackTest::TearDown();
		g_GameMouseHooks = GameMouseHooks();
		g_GameInterfaceServices = GameInterfaceServices();
	}
	// A panel covering the rectangle (relative units).
	std::string Region( float l, float t, float r, float b ) {
		// The image fills the window, while the region limits where it takes the pointer. Region(
		// 0, 0.8f, 1, 1 ) thus gives a strip along the bottom fifth of the screen.
		return "image Id=1 key=0,0,0,1,1,0xFFFFFFFF,0xFF000000\nregion Id=1 Rect=" + std::to_string( l ) + "," +
			   std::to_string( t ) + "," + std::to_string( r ) + "," + std::to_string( b ) + " Disabled=0\n";
	}
	// Uses EXPECT because gtest's ASSERT macros can only be used in functions that return void.
	// The dialog is handed to the interface too, but is deleted by TearDown.
	MessageDialog *MakeDialog() {
		dialog = new MessageDialog();
		Q_ScreenTemplate t;
		std::string		 error;
		EXPECT_TRUE( ParseScreenSource( MESSAGE_SOURCE, t, error ) ) << error;
		EXPECT_TRUE( dialog->CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) ) );
		gi.messageDialog = dialog;
		return dialog;
	}

	// A reference to the global object, not a copy, so what one test changes would reach the next
	// without the reset in SetUp.
	GameInterface &gi = g_GameInterface;
	MessageDialog *dialog = nullptr;
};

TEST_F( GameInterfaceTest, PushScreenTwiceLeavesTheStackAlone ) {
	ProbeWindow *w = Make( "a", FullScreenImage() );
	EXPECT_NE( gi.PushScreen( w, true ), nullptr );
	// A null result means the window was already open. The log below confirms it by holding a
	// single "a init".
	EXPECT_EQ( gi.PushScreen( w, true ), nullptr );
	EXPECT_EQ( g_WindowStack.GetCount(), 1u );
	EXPECT_EQ( TakeLog(), std::vector<std::string>{ "a init" } );
}

TEST_F( GameInterfaceTest, HideHudTwiceThenShowHudRestoresEachPanelOnce ) {
	gi.console = Make( "console", Region( 0, 0.8f, 1, 1 ) );
	gi.infoPanel = Make( "info", Region( 0.8f, 0, 1, 0.2f ) );
	gi.minimapPanel = Make( "minimap", Region( 0, 0.8f, 0.2f, 1 ) );
	gi.PushScreen( gi.infoPanel, false );
	gi.PushScreen( gi.console, false );
	gi.PushScreen( gi.minimapPanel, false );
	// Drops the init entries of the three pushes so that the final comparison covers just the hide
	// and show.
	TakeLog();
	gi.HideHud();
	// The second call finds nothing left to hide. If it recorded the panels again, the count would
	// be 6 instead of 3 and ShowHud would try to push them twice.
	gi.HideHud();
	EXPECT_EQ( g_WindowStack.GetCount(), 0u );
	EXPECT_EQ( gi.hiddenPanels.GetCount(), 3u );
	EXPECT_TRUE( gi.console->IsHidden() );
	gi.ShowHud();
	EXPECT_EQ( g_WindowStack.GetCount(), 3u );
	// the minimap's panel lies over the console's strip: it must come back above it to keep its clicks
	EXPECT_EQ( WindowManager::GetTopWindow(), gi.minimapPanel ) << "the minimap ends on top";
	// x = 0.1, y = 0.9 lies in both the minimap's square and the console's strip, so the stack
	// order decides. At x = 0.5 only the console is there.
	EXPECT_EQ( WindowManager::GetWindowAtPoint( 0.1f, 0.9f ), gi.minimapPanel );
	EXPECT_EQ( WindowManager::GetWindowAtPoint( 0.5f, 0.9f ), gi.console );
	EXPECT_FALSE( gi.console->IsHidden() );
	EXPECT_EQ( gi.hiddenPanels.GetCount(), 0u );
	// Panels leave from the top down and return from the bottom up, which restores the order they
	// were pushed in.
	EXPECT_EQ( TakeLog(), ( std::vector<std::string>{ "minimap exit", "console exit", "info exit", "info init", "console init", "minimap init" } ) );
}

TEST_F( GameInterfaceTest, DoubleClickBoundsAreInclusive ) {
	const float origin[2] = { 0.5f, 0.5f };
	struct Case {
		uint32_t elapsed;
		float	 dx;
		bool	 expected;
	} cases[] = { { 350, 0.0f, true }, { 351, 0.0f, false }, { 0, 0.015f, true }, { 0, 0.0151f, false }, { 350, 0.015f, true } };
	for ( const Case &c : cases ) {
		const float at[2] = { 0.5f + c.dx, 0.5f };
		const float moved[2] = { c.dx, 0.0f }, zero[2] = { 0.0f, 0.0f };
		EXPECT_EQ( GameInterface::IsDoubleClick( c.elapsed, zero, moved ), c.expected ) << c.elapsed << " " << c.dx;
		(void)at;
		(void)origin;
	}
	// A repeated command has wider limits than a double click: 2000 ticks and a distance of 1.0,
	// again inclusive, so 2001 ticks or a distance of 1.01 fails.
	const float a[2] = { 0, 0 }, b[2] = { 1.0f, 0 }, far[2] = { 1.01f, 0 };
	EXPECT_TRUE( GameInterface::IsRepeatedCommand( 2000, a, b ) );
	EXPECT_FALSE( GameInterface::IsRepeatedCommand( 2001, a, b ) );
	EXPECT_FALSE( GameInterface::IsRepeatedCommand( 0, a, far ) );
}

TEST_F( GameInterfaceTest, ReleasesThroughTheStackMakeDoubleClicks ) {
	// Built by hand because the test needs the ClickWindow override, which a plain ProbeWindow
	// lacks.
	gi.playerPanel = new ClickWindow( log, "panel" );
	{
		Q_ScreenTemplate t;
		std::string		 error;
		ASSERT_TRUE( ParseScreenSource( FullScreenImage(), t, error ) );
		gi.playerPanel->CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) );
		// Listing it among the fixture's windows is what lets TearDown simply null the panel
		// pointer. The downcast is valid because the object is a ClickWindow, which derives from
		// ProbeWindow.
		windows.push_back( static_cast<ProbeWindow *>( gi.playerPanel ) );
	}
	gi.PushScreen( gi.playerPanel, false );
	struct Step {
		uint32_t ticks;
		int32_t	 x;
		bool	 doubleClick;
	} steps[] = { { 1000, 160, false }, { 1350, 160, true }, { 1701, 160, false }, { 1800, 200, false } };
	for ( const Step &s : steps ) {
		// Empties the log so that the count covers this step alone.
		TakeLog();
		g_Ticks = s.ticks;
		gi.OnLeftButtonDown( s.x, 120, 0 );
		gi.OnLeftButtonUp( s.x, 120, 0 );
		const std::vector<std::string> l = TakeLog();
		EXPECT_EQ( std::count( l.begin(), l.end(), "panel double" ), s.doubleClick ? 1 : 0 ) << s.ticks;
	}
	EXPECT_TRUE( g_Calls.empty() ) << "the panel took every press";
}

TEST_F( GameInterfaceTest, APressOverTheGameDeliversItsReleaseToTheGameMouse ) {
	// The panel covers the right half, so pixel 40 of 320 (0.125) is over the game and pixel 280
	// (0.875) is over the panel.
	gi.playerPanel = Make( "panel", Region( 0.5f, 0, 1, 1 ) );
	gi.PushScreen( gi.playerPanel, false );
	TakeLog();
	gi.OnLeftButtonDown( 40, 120, 0 ); // left half: no panel
	gi.OnLeftButtonUp( 280, 120, 0 );  // over the panel
	// The release follows the press, not the pointer. If the panel received it instead, the game
	// mouse would be left with a button it believes is still held.
	EXPECT_EQ( g_Calls, ( std::vector<std::string>{ "mouse down 0", "mouse up 0" } ) );
	const std::vector<std::string> l = TakeLog();
	EXPECT_EQ( std::count( l.begin(), l.end(), "panel up" ), 0 );
	EXPECT_EQ( gi.GetLastPressLayout(), -1 ) << "traced as the game";
	g_Calls.clear();
	gi.OnRightButtonDown( 280, 120, 0 );
	gi.OnRightButtonUp( 280, 120, 0 );
	EXPECT_TRUE( g_Calls.empty() ) << "a press over the panel stays in the interface";
	gi.inputEnabled = 0;
	gi.OnLeftButtonDown( 40, 120, 0 );
	EXPECT_TRUE( g_Calls.empty() ) << "nothing while input is off";
}

TEST_F( GameInterfaceTest, APressOverTheConsoleStaysThereThoughNoFrameSawThePointerMove ) {
	gi.console = Make( "console", Region( 0, 0.8f, 1, 1 ) );
	gi.PushScreen( gi.console, false );
	// Pixel (40, 40) is at y = 0.17, well above the console, which starts at 0.8. The press at y =
	// 220 is at 0.92, inside it.
	g_CursorX = 40; // the last frame saw the pointer over the world
	g_CursorY = 40;
	gi.Update( 0 );
	// Drops whatever the frame update itself logged, such as the game mouse's own update.
	g_Calls.clear();
	// No Update runs between the jump and the press, so the target has to be worked out from the
	// coordinates of the press; a position remembered from the last frame would send it to the
	// world.
	gi.OnLeftButtonDown( 40, 220, 0 ); // then it jumped onto the console and pressed
	gi.OnLeftButtonUp( 40, 220, 0 );
	EXPECT_TRUE( g_Calls.empty() ) << "the console's press and release never reach the game mouse";
	gi.OnLeftButtonDown( 40, 40, 0 );
	gi.OnLeftButtonUp( 40, 40, 0 );
	EXPECT_EQ( g_Calls, ( std::vector<std::string>{ "mouse down 0", "mouse up 0" } ) );
}

TEST_F( GameInterfaceTest, InTheFrontEndOnlyTheMiddleButtonReachesTheGameMouse ) {
	gi.frontEndActive = 1;
	for ( int32_t button = 0; button < 3; button++ ) {
		gi.OnButtonDown( button, 40, 40, 0 );
		gi.OnButtonUp( button, 40, 40, 0 );
	}
	gi.OnMouseWheel( 1, 40, 40 );
	// The left and right buttons each lead to one intro skip, the middle button reaches the game
	// mouse with both press and release, and the wheel leaves no entry.
	EXPECT_EQ( g_Calls, ( std::vector<std::string>{ "intro skip 0", "mouse down 1", "mouse up 1", "intro skip 0" } ) );
}

TEST_F( GameInterfaceTest, ThePointerIsClampedInsideTheRenderArea ) {
	struct Case {
		int32_t x, y, ex, ey;
	} cases[] = { { 5000, -3, 319, 0 }, { 320, 240, 319, 239 }, { 319, 239, 319, 239 }, { -1, 100, 0, 100 } };
	for ( const Case &c : cases ) {
		g_CursorX = c.x;
		g_CursorY = c.y;
		gi.Update( 0 );
		int32_t x, y;
		gi.GetMousePixel( x, y );
		EXPECT_EQ( x, c.ex ) << c.x;
		EXPECT_EQ( y, c.ey ) << c.y;
	}
}

TEST_F( GameInterfaceTest, IsOverHudTestsInItsOrder ) {
	ProbeWindow		*console = Make( "console", Region( 0, 0.8f, 1, 1 ) );
	ProbeWindow		*panel = Make( "panel", Region( 0.9f, 0, 1, 0.5f ) );
	ProbeWindow		*info = Make( "info", FullScreenImage() );
	// Lives on the stack of this function, so it must leave the window stack and be unloaded
	// before the function returns, as the last lines do.
	GameOverPanel	 over;
	Q_ScreenTemplate t;
	std::string		 error;
	ASSERT_TRUE( ParseScreenSource( Region( 0, 0, 0.1f, 0.1f ), t, error ) );
	ASSERT_TRUE( over.CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) ) );
	gi.console = console;
	gi.playerPanel = panel;
	gi.infoPanel = info;
	gi.PushScreen( console, false );
	gi.PushScreen( panel, false );
	gi.PushScreen( info, false );
	// the console is tested at the pointer, not at the point
	g_CursorX = 160;
	// Puts the pointer at y = 230 / 240 = 0.96, inside the console. The point asked about, y =
	// 0.1, is outside it, so a true answer can only come from the pointer.
	g_CursorY = 230;
	gi.Update( 0 );
	EXPECT_TRUE( gi.IsOverHud( 0.5f, 0.1f ) );
	g_CursorY = 10;
	gi.Update( 0 );
	// Now the reverse: the point is inside the console's strip but the pointer is not. The info
	// panel fills the screen, so testing it would turn this answer to true.
	EXPECT_FALSE( gi.IsOverHud( 0.5f, 0.9f ) ) << "the info panel is not tested";
	EXPECT_TRUE( gi.IsOverHud( 0.95f, 0.2f ) ) << "the player panel at the point";
	g_OverMenu = true;
	EXPECT_TRUE( gi.IsOverHud( 0.5f, 0.5f ) ) << "the menus last";
	g_OverMenu = false;
	gi.gameOverPanel = &over;
	// Assigning the panel is not enough; it has to be open on the stack before it takes clicks, as
	// the next push shows. Its region covers just the top left tenth, yet it then claims the
	// centre.
	EXPECT_FALSE( gi.IsOverHud( 0.5f, 0.5f ) );
	gi.PushScreen( &over, false );
	EXPECT_TRUE( gi.IsOverHud( 0.5f, 0.5f ) ) << "the game-over panel takes every click";
	WindowManager::RemoveWindow( &over );
	over.Unload();
	gi.gameOverPanel = nullptr;
}

TEST_F( GameInterfaceTest, EscapeRunsAQuestionsSecondContinuationAndAMessagesFirst ) {
	// Static so that the lambdas below can use it without capturing, and cleared because a static
	// keeps its contents if the test runs again in the same process.
	static std::vector<std::string> runs;
	runs.clear();
	MakeDialog();
	gi.ShowQuestionText(
		Q_String( "Sure?" ), [] { runs.push_back( "yes" ); }, [] { runs.push_back( "no" ); }, false,
		false );
	// Mode 1 is the question: the OK button gives way to the pair, and Escape counts as choosing
	// the second of them.
	EXPECT_EQ( dialog->GetMode(), 1 );
	EXPECT_TRUE( dialog->FindControl( MessageDialog::CONTROL_OK )->IsHidden() );
	EXPECT_FALSE( dialog->FindControl( MessageDialog::CONTROL_SECOND )->IsHidden() );
	EXPECT_TRUE( dialog->FindControl( MessageDialog::CONTROL_EXTRA )->IsHidden() );
	WindowManager::OnEscapeKey( 0 );
	EXPECT_EQ( runs, std::vector<std::string>{ "no" } );
	// Escape ran the continuation but left the dialog open, so the test closes it before showing
	// the next text.
	gi.PopScreen();
	gi.ShowMessageText(
		Q_String( "Done" ), [] { runs.push_back( "ok" ); }, false, true );
	// The last argument of ShowMessageText, true here, brings up the extra control. The first
	// button is disabled because a plain message has no choice to offer.
	EXPECT_FALSE( dialog->FindControl( MessageDialog::CONTROL_EXTRA )->IsHidden() );
	EXPECT_TRUE( dialog->FindControl( MessageDialog::CONTROL_FIRST )->IsDisabled() );
	WindowManager::OnEscapeKey( 0 );
	EXPECT_EQ( runs, ( std::vector<std::string>{ "no", "ok" } ) );
	EXPECT_TRUE( gi.IsOverHud( 0.0f, 0.0f ) ) << "the dialog takes every click";
	gi.PopScreen();
	// A non-null result shows that the dialog had left the stack. The message is then shown while
	// the dialog is already open, and a null continuation must be tolerated on Escape.
	EXPECT_EQ( gi.PushScreen( dialog, false ) != nullptr, true );
	gi.ShowMessageText( Q_String( "Again" ), nullptr, false, false );
	WindowManager::OnEscapeKey( 0 ); // no continuation: nothing runs
	EXPECT_EQ( runs.size(), 2u );
}

TEST_F( GameInterfaceTest, TheOkButtonRunsTheContinuationThroughTheMouse ) {
	static int ran = 0;
	ran = 0;
	MakeDialog();
	gi.ShowMessageText(
		Q_String( "Hello" ), [] { ran++; }, false, false );
	// the OK button's centre: ( 0.5, 0.53 ) of 320 x 240
	gi.OnMouseMove( 160, 127, 0 );
	gi.OnLeftButtonDown( 160, 127, 0 );
	gi.OnLeftButtonUp( 160, 127, 0 );
	EXPECT_EQ( ran, 1 );
	EXPECT_EQ( gi.GetLastPressLayout(), dialog->GetLayoutId() );
	EXPECT_EQ( gi.GetLastPressControl(), MessageDialog::CONTROL_OK );
	EXPECT_TRUE( g_Calls.empty() ) << "the game mouse got nothing";
}

TEST_F( GameInterfaceTest, SideStylingSwapsTheImagePairs ) {
	dialog = new MessageDialog();
	Q_ScreenTemplate t;
	std::string		 error;
	ASSERT_TRUE( ParseScreenSource( "image Id=1 ImageId=440 key=0,0,0,1,1,0xFFFFFFFF,0xFF000000\n"
									"image Id=2 ImageId=927 key=0,0,0,1,1,0xFFFFFFFF,0xFF000000\n"
									"image Id=3 ImageId=7 key=0,0,0,1,1,0xFFFFFFFF,0xFF000000\n",
									t, error ) )
		<< error;
	ASSERT_TRUE( dialog->CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) ) );
	// Reads the current image of the three controls, so one comparison covers both pairs and the
	// image that belongs to neither.
	auto images = [&] {
		std::vector<int32_t> out;
		for ( int32_t id = 1; id <= 3; id++ ) {
			out.push_back( static_cast<Q_ImageControl *>( dialog->FindControl( id ) )->GetImage() );
		}
		return out;
	};
	dialog->ApplySideStyle( 2 );
	// The pairs are 440 with 928 and 442 with 927, the first of each for side 1. Control 1 changes
	// to 928, control 2 already has side 2's image, and image 7 is in no pair.
	EXPECT_EQ( images(), ( std::vector<int32_t>{ 928, 927, 7 } ) );
	dialog->ApplySideStyle( 2 );
	EXPECT_EQ( images(), ( std::vector<int32_t>{ 928, 927, 7 } ) ) << "styled twice for side 2 changes nothing";
	dialog->ApplySideStyle( 1 );
	// Going back gives 442 for control 2, although it began as 927: styling depends on the image
	// now shown, not on the one in the template.
	EXPECT_EQ( images(), ( std::vector<int32_t>{ 440, 442, 7 } ) );
}

TEST_F( GameInterfaceTest, TheGameOverPanelNeverPausesANetworkGame ) {
	for ( bool network : { false, true } ) {
		g_Network = network;
		g_Calls.clear();
		GameOverPanel	*panel = new GameOverPanel();
		Q_ScreenTemplate t;
		std::string		 error;
		ASSERT_TRUE( ParseScreenSource( "button Id=1423 key=0,0.4,0.4,0.2,0.1,0xFFFFFFFF,0xFF000000,0xFF000000,0xFF808080\n", t,
										error ) );
		ASSERT_TRUE( panel->CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) ) );
		gi.PushScreen( panel, false );
		EXPECT_EQ( panel->HasPaused(), !network );
		// A value other than the expected one, so that the check after the click proves the button
		// set the state.
		g_ApplicationObject.SetState( -1 );
		panel->FindControl( GameOverPanel::CONTROL_END )->Notify( NOTIFY_BUTTON_CLICKED, 0 );
		EXPECT_EQ( g_ApplicationObject.GetState(), GameOverPanel::STATE_GAME_ENDING );
		EXPECT_FALSE( WindowManager::IsWindowOpen( panel ) );
		EXPECT_EQ( gi.inputEnabled, 0 );
		EXPECT_EQ( std::count( g_Calls.begin(), g_Calls.end(), "pause 0" ), network ? 0 : 1 ) << network;
		// Ending the game switched input off; it is turned on again for the second pass of the
		// loop.
		gi.inputEnabled = 1;
		// The click has already taken the panel off the stack, so it can be unloaded and deleted
		// here.
		panel->Unload();
		delete panel;
	}
	g_ApplicationObject.SetState( -1 );
}

TEST_F( GameInterfaceTest, ChatHistoryKeepsSixteenDistinctLines ) {
	ChatEntryPanel chat;
	// Creation fails without an edit control, yet Send and the history work on the object all the
	// same.
	ASSERT_TRUE( chat.CreateFromEmptyTemplate() == false ) << "no edit control: no chat entry";
	chat.Send( Q_String( "hello" ) );
	chat.Send( Q_String( "hello" ) );
	EXPECT_EQ( chat.GetHistoryCount(), 1u ) << "a repeat is stored once";
	for ( int i = 2; i <= 17; i++ ) {
		chat.Send( Q_String( "line %d", i ) );
	}
	ASSERT_EQ( chat.GetHistoryCount(), 16u );
	EXPECT_TRUE( chat.GetHistoryLine( 0 )->Equals( Q_String( "line 2" ) ) ) << "the 17th dropped the oldest";
	EXPECT_TRUE( chat.GetHistoryLine( 15 )->Equals( Q_String( "line 17" ) ) );
	EXPECT_EQ( chat.GetHistoryLine( -1 ), nullptr );
	// After sending, the index stands on the newest line, 15 of 0 to 15.
	EXPECT_EQ( chat.GetHistoryIndex(), 15 );
	chat.Send( Q_String() ); // an empty line changes nothing
	EXPECT_EQ( chat.GetHistoryCount(), 16u );
}

TEST_F( GameInterfaceTest, ChatEntryRecallsAndSends ) {
	static std::vector<std::string> sent;
	sent.clear();
	g_GameInterfaceServices.parseChatLine = []( const Q_String &l ) { sent.push_back( l.GetNarrow() ); };
	ChatEntryPanel	*chat = new ChatEntryPanel();
	Q_ScreenTemplate t;
	std::string		 error;
	ASSERT_TRUE( ParseScreenSource( "edit Id=191 MaxLength=40 key=0,0.2,0.7,0.6,0.05,0xFFFFFFFF,0xFF7F7F7F,0xFF000000,0xFF808080\n"
									"region Id=1 Rect=0.2,0.7,0.8,0.75 Disabled=0\n",
									t, error ) );
	ASSERT_TRUE( chat->CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) ) );
	gi.chatEntry = chat;
	// Each opening pushes the input context once, and the focus has to be on the edit control for
	// the keys below to reach it.
	auto open = [&] {
		gi.PushScreen( chat, true );
		EXPECT_EQ( chat->GetFocus(), chat->GetEdit() );
	};
	auto typed = [&] {
		Q_String s;
		chat->GetEdit()->GetText( s );
		return std::string( s.GetNarrow() );
	};
	open();
	chat->GetEdit()->SetText( Q_String( "first" ) );
	WindowManager::OnReturnKey( 0 );
	EXPECT_FALSE( WindowManager::IsWindowOpen( chat ) ) << "Return sends and closes";
	EXPECT_EQ( gi.hudActive, 1 );
	open();
	chat->GetEdit()->SetText( Q_String( "second" ) );
	WindowManager::OnReturnKey( 0 );
	open();
	EXPECT_EQ( typed(), "" );
	WindowManager::OnUpArrowKey( 0 );
	EXPECT_EQ( typed(), "second" );
	WindowManager::OnUpArrowKey( 0 );
	EXPECT_EQ( typed(), "first" );
	WindowManager::OnUpArrowKey( 0 );
	EXPECT_EQ( typed(), "first" ) << "the oldest stays";
	WindowManager::OnDownArrowKey( 0 );
	EXPECT_EQ( typed(), "second" );
	// Moves from "second" back to "first", so that the next Return sends a recalled line without
	// editing it.
	WindowManager::OnUpArrowKey( 0 );
	WindowManager::OnReturnKey( 0 ); // "first" sent again, unchanged
	open();
	WindowManager::OnUpArrowKey( 0 );
	EXPECT_EQ( typed(), "first" ) << "the recalled line comes back first";
	WindowManager::OnEscapeKey( 0 );
	EXPECT_FALSE( WindowManager::IsWindowOpen( chat ) );
	EXPECT_EQ( sent, ( std::vector<std::string>{ "first", "second", "first" } ) );
	// Four openings, closed three times by Return and once by Escape. A mismatch would leave the
	// chat's input context active after it closed.
	EXPECT_EQ( std::count( g_Calls.begin(), g_Calls.end(), "push context 24" ), 4 );
	EXPECT_EQ( std::count( g_Calls.begin(), g_Calls.end(), "pop context 0" ), 4 );
	gi.chatEntry = nullptr;
	chat->Unload();
	delete chat;
}

TEST_F( GameInterfaceTest, ChatCloseActsOnlyOnTop ) {
	ChatEntryPanel	*chat = new ChatEntryPanel();
	Q_ScreenTemplate t;
	std::string		 error;
	ASSERT_TRUE( ParseScreenSource( "edit Id=191 key=0,0.2,0.7,0.6,0.05,0xFFFFFFFF,0xFF7F7F7F,0xFF000000,0xFF808080\n", t, error ) );
	ASSERT_TRUE( chat->CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) ) );
	gi.PushScreen( chat, false );
	ProbeWindow *above = Push( "above", FullScreenImage() );
	// With another window above it, closing must do nothing; popping the top blindly would remove
	// the wrong window.
	chat->Close();
	EXPECT_TRUE( WindowManager::IsWindowOpen( chat ) );
	EXPECT_EQ( WindowManager::GetTopWindow(), above );
	WindowManager::RemoveAllWindows();
	chat->Unload();
	delete chat;
}

TEST_F( GameInterfaceTest, EndOfMissionClosesTheDialogAndRaisesTheGameOver ) {
	MakeDialog();
	g_GameOverPending = 0;
	gi.ShowMessageText( Q_String( "Won" ), MessageDialog::EndOfMissionContinuation, false, true );
	// Unlike the recording continuations above, this one closes the dialog itself, so no PopScreen
	// follows.
	WindowManager::OnEscapeKey( 0 );
	EXPECT_FALSE( WindowManager::IsWindowOpen( dialog ) );
	EXPECT_EQ( gi.inputEnabled, 0 );
	EXPECT_EQ( g_ApplicationObject.GetState(), 14 );
	EXPECT_EQ( g_GameOverPending, 1 );
	// The fixture does not restore this flag or the application state, so the test puts both back
	// itself.
	g_GameOverPending = 0;
	g_ApplicationObject.SetState( -1 );
}

TEST_F( GameInterfaceTest, VictoryAndDefeatPickTheirTextsAndSounds ) {
	// Static because the service lambdas below capture nothing.
	static std::vector<int32_t> sounds;
	static float				volume = 0.8f;
	static uint32_t				pick = 0;
	sounds.clear();
	GameInterfaceServices &s = g_GameInterfaceServices;
	// Makes the random choice predictable; the modulo keeps the index below n, as a caller needs.
	s.randomIndex = []( uint32_t n ) { return pick % n; };
	s.playSound = []( int32_t id ) { sounds.push_back( id ); };
	s.getMusicVolume = [] { return volume; };
	s.setMusicVolume = []( float v ) { volume = v; };
	static int32_t side = 1;
	s.getLocalSide = [] { return side; };
	MakeDialog();
	pick = 2;
	gi.ShowVictory();
	EXPECT_EQ( gi.GetLastEndTextId(), 4602 );
	// Showing the victory halves the music volume, from 0.8 to 0.4.
	EXPECT_FLOAT_EQ( volume, 0.4f );
	EXPECT_TRUE( WindowManager::IsWindowOpen( dialog ) );
	gi.PopScreen();
	side = 2;
	pick = 0;
	gi.ShowDefeat();
	EXPECT_EQ( gi.GetLastEndTextId(), 4700 );
	// One sound for side 1's victory and another for side 2's defeat, in the order they were
	// shown.
	EXPECT_EQ( sounds, ( std::vector<int32_t>{ 369, 372 } ) );
	gi.PopScreen();
}

} // namespace
