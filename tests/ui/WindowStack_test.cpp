// The window stack through the window manager's pixel entry points on the recording device (320 x 240):
// which window an event reaches, capture and hover, the stack operations, and zero render areas.

#include <functional>

#include "WindowFixtures.h"

namespace {

// Expected lists are written Log( { ... } ) because the parentheses keep the commas from splitting
// the macro's arguments.
typedef std::vector<std::string> Log;

// Pixels of the render area: (40, 30) lies in the top-left quarter, (240, 180) in the bottom-right one.
constexpr int32_t INSIDE_X = 40, INSIDE_Y = 30, OUTSIDE_X = 240, OUTSIDE_Y = 180;

TEST_F( WindowStackTest, AClickReachesOneWindowByTheTargetRules ) {
	struct Case {
		const char						 *name;
		const char						 *topExtra; // more lines of the top window's source
		std::function<void( UiWindow & )> setUp;
		int32_t							  x, y;
		Log								  expected;
	};
	// Regions use fractions of the render area: (40, 30) is 0.125 on both axes, (240, 180) is
	// 0.75, and (160, 120) is exactly 0.5, so a region's edge counts as inside. In the last case
	// both regions share Id 1, so one call disables the two of them; a window whose regions are
	// all disabled lets the click through, unlike one that has no regions.
	const Case cases[] = {
		{ "plain top takes it", "", []( UiWindow & ) {}, INSIDE_X, INSIDE_Y, { "top down" } },
		{ "hidden top passes it down", "", []( UiWindow &w ) { w.Hide(); }, INSIDE_X, INSIDE_Y, { "low down" } },
		{ "top refusing input passes it down", "", []( UiWindow &w ) { w.SetAcceptsInput( false ); }, INSIDE_X, INSIDE_Y, { "low down" } },
		{ "disabled top swallows it", "", []( UiWindow &w ) { w.Disable(); }, INSIDE_X, INSIDE_Y, {} },
		{ "inside a region", "region Id=1 Rect=0,0,0.5,0.5\n", []( UiWindow & ) {}, INSIDE_X, INSIDE_Y, { "top down" } },
		{ "outside every region", "region Id=1 Rect=0,0,0.5,0.5\n", []( UiWindow & ) {}, OUTSIDE_X, OUTSIDE_Y, { "low down" } },
		{ "on a region's edge", "region Id=1 Rect=0,0,0.5,0.5\n", []( UiWindow & ) {}, 160, 120, { "top down" } },
		{ "every region disabled", "region Id=1 Rect=0,0,0.5,0.5\nregion Id=1 Rect=0.5,0.5,1,1\n", []( UiWindow &w ) { w.DisableInputRegion( 1 ); }, INSIDE_X, INSIDE_Y, { "low down" } },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		Push( "low", FullScreenImage() );
		ProbeWindow *top = Push( "top", std::string( FullScreenImage() ) + c.topExtra );
		c.setUp( *top );
		// Drops the init entries and whatever setUp logged, leaving only the click.
		TakeLog();
		WindowManager::OnLeftButtonDown( c.x, c.y, 0 );
		EXPECT_EQ( TakeLog(), c.expected );
		// Empties the stack for the next case; the windows themselves live until TearDown.
		WindowManager::RemoveAllWindows();
		TakeLog();
	}
}

TEST_F( WindowStackTest, AnInputBlockedTopSwallowsKeysAndClicks ) {
	Push( "low", FullScreenImage() );
	ProbeWindow *top = Push( "top", std::string( "template TimelineDuration=1000\n" ) + FullScreenImage() +
										"event Time=0.1 Label=1 BlockInput=1\n" );
	top->StartTimeline();
	top->Update( 100 );
	top->Update( 300 );
	// Checked first, so that the empty log below can only come from the block. Both windows share
	// the log, so it also shows that nothing fell through to the lower one.
	ASSERT_TRUE( top->IsInputBlocked() );
	TakeLog();
	WindowManager::OnLeftButtonDown( INSIDE_X, INSIDE_Y, 0 );
	WindowManager::OnTabKey( 0 );
	EXPECT_TRUE( TakeLog().empty() );
}

TEST_F( WindowStackTest, TheCaptureWindowTakesEveryEventHiddenOrNot ) {
	ProbeWindow *low = Push( "low", FullScreenImage() );
	Push( "top", FullScreenImage() );
	// The capturing window is both below the top one and hidden, so only capture can explain the
	// entries that follow.
	low->SetCapture( low->FindControl( 1 ) );
	low->Hide();
	TakeLog();
	WindowManager::OnMouseMove( OUTSIDE_X, OUTSIDE_Y, 0 );
	WindowManager::OnLeftButtonUp( INSIDE_X, INSIDE_Y, 0 );
	WindowManager::OnTabKey( 0 );
	EXPECT_EQ( TakeLog(), Log( { "low move", "low up", "low tab" } ) );

	low->ReleaseCapture();
	EXPECT_EQ( g_CaptureWindow, nullptr );
	// The captured move had made low the hover window, hidden as it was, so the first free move
	// sends it a leave before top gets the move.
	WindowManager::OnMouseMove( OUTSIDE_X, OUTSIDE_Y, 0 );
	EXPECT_EQ( TakeLog(), Log( { "low leave", "top move" } ) ) << "the old hover window is told it was left";
	// Top is the hover window by now, so no second leave is sent.
	WindowManager::OnMouseMove( OUTSIDE_X, OUTSIDE_Y, 0 );
	EXPECT_EQ( TakeLog(), Log( { "top move" } ) );
}

TEST_F( WindowStackTest, StackOperationsAndWhatTheyForget ) {
	EXPECT_EQ( WindowManager::PopWindow(), nullptr );
	EXPECT_TRUE( TakeLog().empty() );

	// Made without Push, because the test needs the node that PushWindow returns.
	ProbeWindow *a = Make( "a", FullScreenImage() );
	UiWindowNode node = WindowManager::PushWindow( a );
	EXPECT_EQ( WindowManager::PushWindow( a ), node ) << "a window on the stack keeps its one node";
	EXPECT_EQ( g_WindowStack.GetCount(), 1u );
	// One init for two pushes: the repeated push does not start the window again.
	EXPECT_EQ( TakeLog(), Log( { "a init" } ) );

	ProbeWindow *b = Push( "b", FullScreenImage() );
	EXPECT_EQ( WindowManager::GetTopWindow(), b );
	// The move makes b the hover window and SetCapture the capture window, so the pop has both to
	// clear.
	WindowManager::OnMouseMove( INSIDE_X, INSIDE_Y, 0 );
	b->SetCapture( b->FindControl( 1 ) );
	ASSERT_EQ( g_HoverWindow, b );
	ASSERT_EQ( g_CaptureWindow, b );
	TakeLog();
	EXPECT_EQ( WindowManager::PopWindow(), b );
	EXPECT_EQ( g_HoverWindow, nullptr );
	EXPECT_EQ( g_CaptureWindow, nullptr );
	// An exit and no leave: popping clears the hover window without telling it that the mouse
	// left.
	EXPECT_EQ( TakeLog(), Log( { "b exit" } ) );

	EXPECT_FALSE( WindowManager::RemoveWindowAt( nullptr ) );
	// The node from the first push still serves after another window was pushed and popped above
	// it.
	EXPECT_TRUE( WindowManager::RemoveWindowAt( node ) );
	EXPECT_FALSE( WindowManager::IsWindowOpen( a ) );
	WindowManager::RemoveWindow( b ); // not on the stack: only told
	// This is b's second exit, since the pop already logged one; OnExit can therefore run more
	// than once for a window.
	EXPECT_EQ( TakeLog(), Log( { "a exit", "b exit" } ) );
}

TEST_F( WindowStackTest, RemovingAControlForgetsItAsFocusCaptureAndHover ) {
	// Both images cover the pixel (40, 30), and the click and move there find the one with Id 2.
	ProbeWindow *w = Push( "w", "image Id=1 Tag=2 key=0,0,0,1,1,0xFFFFFFFF,0xFF000000\n"
								"image Id=2 Tag=1 key=0,0,0,0.5,0.5,0xFFFFFFFF,0xFF000000\n" );
	Q_Control	*front = w->FindControl( 2 );
	// The click sets the focus and the move the hovered control, so with SetCapture three
	// references to the control exist before it is removed.
	WindowManager::OnLeftButtonDown( INSIDE_X, INSIDE_Y, 0 );
	WindowManager::OnMouseMove( INSIDE_X, INSIDE_Y, 0 );
	w->SetCapture( front );
	ASSERT_EQ( w->GetFocus(), front );
	ASSERT_EQ( w->GetHoveredControl(), front );
	w->RemoveControl( front );
	EXPECT_EQ( w->FindControl( 2 ), nullptr );
	EXPECT_EQ( w->GetImageControls().GetCount(), 1u );
	EXPECT_EQ( w->GetFocus(), nullptr );
	EXPECT_EQ( w->GetCapture(), nullptr );
	EXPECT_EQ( w->GetHoveredControl(), nullptr );
	// Losing the captured control also ends the window's capture in the manager.
	EXPECT_EQ( g_CaptureWindow, nullptr );
	// The same pixel now reaches the image behind, so the removed control no longer takes part in
	// hit tests.
	WindowManager::OnLeftButtonDown( INSIDE_X, INSIDE_Y, 0 );
	EXPECT_EQ( w->GetFocus(), w->FindControl( 1 ) );
}

TEST_F( WindowStackTest, ARenderAreaWithoutWidthDropsEveryMouseEvent ) {
	Push( "w", FullScreenImage() );
	TakeLog();
	InterfaceRenderer::Kill();
	Q_Rasterizer::Kill(); // no device: no render area
	// Both start at 1, so a zero product must come from the call.
	uint32_t width = 1, height = 1;
	Q_Rasterizer::GetRenderAreaSize( width, height );
	ASSERT_EQ( width * height, 0u );
	WindowManager::OnLeftButtonDown( 0, 0, 0 );
	WindowManager::OnMouseMove( 0, 0, 0 );
	WindowManager::OnLeftButtonUp( 0, 0, 0 );
	EXPECT_TRUE( TakeLog().empty() );
	WindowManager::OnTabKey( 0 );
	EXPECT_EQ( TakeLog(), Log( { "w tab" } ) ) << "keys need no render area";
}

} // namespace
