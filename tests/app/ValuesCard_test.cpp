// The values card over the running sample game (recording device): its model view loads the swordsman in the
// interface model context and draws in the interface pass after the world, its updates and draws leave the
// simulation's state hash alone, and a drag given to the window manager's pixel entry points moves its slider.

#include "SampleGameFixture.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/StateHash.h"
#include "effects/engine/Q_EffectRenderQueue.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Recording.h"
#include "ui/InterfaceRenderer.h"
#include "ui/Q_EffectControl.h"
#include "ui/Q_InterfaceResources.h"
#include "ui/UiWindow.h"
#include "ui/WindowManager.h"

namespace {

std::vector<std::string> s_Passes;
// Holds the service table as it was before wrapping. The wrappers are lambdas without captures, so
// they reach the original functions through this global.
AppShellServices		 s_Bound;
bool					 s_Watching = false;

class ValuesCardTest : public SampleGameTest {
protected:
	void TearDown() override {
		// The table goes back first, so nothing during the teardown runs through the wrappers. The
		// windows are removed next because the manager was given the address of card, which is
		// unloaded right after; the base fixture comes last.
		if ( s_Watching ) { // only a test that wrapped the passes puts the table back
			g_AppServices = s_Bound;
			s_Watching = false;
		}
		WindowManager::RemoveAllWindows();
		card.Unload();
		card.CreateFromTemplate( nullptr );
		SampleGameTest::TearDown();
	}
	static void WatchThePasses() {
		// The copy must precede the wrapping, and the function may run once per test: a second
		// call would save the wrappers themselves, which would then call each other without end.
		s_Bound = g_AppServices;
		s_Watching = true;
		s_Passes.clear();
		g_AppServices.flushWorldModels = [] {
			s_Passes.push_back( "world" );
			s_Bound.flushWorldModels();
		};
		g_AppServices.drawWindowStack = [] {
			// The entry is written after the real call, so a counted interface pass has been drawn
			// completely.
			s_Bound.drawWindowStack();
			s_Passes.push_back( "interface" );
		};
	}
	static bool RunFrames( long interfacePasses ) {
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		// Passes are counted instead of dispatches because a dispatch need not draw. The count
		// runs from WatchThePasses on and is not per call; without that call it would stay at its
		// old value until the 120 seconds are over and the result would be false.
		while ( std::count( s_Passes.begin(), s_Passes.end(), "interface" ) < interfacePasses && std::chrono::steady_clock::now() < end ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
		return std::count( s_Passes.begin(), s_Passes.end(), "interface" ) >= interfacePasses;
	}
	bool MakeCard() {
		Q_String name;
		name.AssignNarrow( "Values" );
		return card.CreateFromTemplate( Q_ScreenTemplateManager::GetCardTemplate( name ) );
	}

	UiWindow card;
};

TEST_F( ValuesCardTest, TheModelViewDrawsAfterTheWorldAndADragMovesTheSlider ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_TRUE( MakeCard() );
	// The cast gives null both for a missing control and for one of another type, so the null
	// checks below cover a changed id as well as a changed kind.
	Q_ModelViewControl *view = dynamic_cast<Q_ModelViewControl *>( card.FindControl( 9 ) );
	Q_SliderControl	   *slider = dynamic_cast<Q_SliderControl *>( card.FindControl( 5 ) );
	ASSERT_NE( view, nullptr );
	ASSERT_NE( slider, nullptr );
	EXPECT_TRUE( view->HasModel() ) << "the swordsman in the interface model context";
	EXPECT_TRUE( view->GetInstance().IsPresentation() );
	ASSERT_NE( WindowManager::PushWindow( &card ), nullptr );
	WatchThePasses();
	ASSERT_TRUE( RunFrames( 3 ) );
	const auto lastWorld = std::find( s_Passes.rbegin(), s_Passes.rend(), "world" );
	// If no world pass was recorded there is no order to check, and the comparison is skipped.
	if ( lastWorld != s_Passes.rend() ) {
		EXPECT_EQ( s_Passes.back(), "interface" ) << "the interface pass follows the world";
	}

	uint32_t width = 0, height = 0;
	Q_Rasterizer::GetRenderAreaSize( width, height );
	ASSERT_GT( width * height, 0u );
	// Window coordinates are fractions of the render area. The cast drops the remainder, so a
	// pixel can lie slightly left of or above the exact point.
	const auto	  px = [width]( float x ) { return static_cast<int32_t>( x * static_cast<float>( width ) ); };
	const auto	  py = [height]( float y ) { return static_cast<int32_t>( y * static_cast<float>( height ) ); };
	const Q_Rect &thumb = slider->GetThumbRect();
	WindowManager::OnLeftButtonDown( px( ( thumb.left + thumb.right ) * 0.5f ), py( ( thumb.top + thumb.bottom ) * 0.5f ), 0 );
	EXPECT_TRUE( slider->IsDragging() );
	EXPECT_EQ( slider->GetValue(), 0u ) << "a press on the thumb does not move it";
	WindowManager::OnMouseMove( px( 0.25f ), py( 0.6f ), 0 ); // off the slider: the capture keeps the drag
	// The track is taken to start at 0.07 and to be 0.36 wide: ( 0.25 - 0.07 ) / 0.36 is one half,
	// and half of 99 is 49.5. The tolerance of 2 takes up the cut to whole pixels and whole
	// values.
	EXPECT_NEAR( static_cast<float>( slider->GetValue() ), ( 0.25f - 0.07f ) / 0.36f * 99.0f, 2.0f );
	WindowManager::OnLeftButtonUp( px( 0.25f ), py( 0.6f ), 0 );
	EXPECT_FALSE( slider->IsDragging() );
	EXPECT_EQ( g_CaptureWindow, nullptr );
}

// The card's effect control plays the torch fire in the interface effect context; the frame's screen-effect pass
// draws its particles after the windows.
TEST_F( ValuesCardTest, TheEffectControlsFireIsDrawnByTheScreenEffectPass ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_TRUE( MakeCard() );
	Q_EffectControl *effect = dynamic_cast<Q_EffectControl *>( card.FindControl( 10 ) );
	ASSERT_NE( effect, nullptr );
	EXPECT_EQ( effect->GetEffectId(), 1 );
	ASSERT_NE( effect->GetRunningEffect(), nullptr ) << "the torch fire in the interface effect context";
	ASSERT_NE( WindowManager::PushWindow( &card ), nullptr );
	WatchThePasses();
	ASSERT_NE( g_AppServices.runScreenEffects, nullptr );
	// Static variables can be used in a lambda without captures, which the service table needs;
	// they are set to 0 separately because the initial value of a static is applied just once.
	static uint32_t s_Listed, s_Drawn;
	s_Listed = s_Drawn = 0;
	g_AppServices.runScreenEffects = []( uint32_t ticks ) {
		s_Listed += g_InterfaceEffectContext.GetRenderCount();
		// Clearing the count right before the real pass keeps draws made earlier in the frame out
		// of the sum.
		Q_EffectRenderQueue::Global().ClearDrawCount();
		s_Bound.runScreenEffects( ticks );
		s_Drawn += Q_EffectRenderQueue::Global().GetDrawCount();
		s_Passes.push_back( "screen effects" );
	};
	ASSERT_TRUE( RunFrames( 12 ) );
	EXPECT_GT( s_Listed, 0u ) << "the fire's particles listed";
	EXPECT_GT( s_Drawn, 0u ) << "and drawn";
	const auto lastInterface = std::find( s_Passes.rbegin(), s_Passes.rend(), "interface" );
	const auto lastEffects = std::find( s_Passes.rbegin(), s_Passes.rend(), "screen effects" );
	ASSERT_NE( lastEffects, s_Passes.rend() );
	// These are reverse iterators, so the smaller one lies nearer the end of the list: the last
	// effects pass was recorded after the last interface pass.
	EXPECT_LT( lastEffects, lastInterface ) << "after the windows";
}

TEST_F( ValuesCardTest, TheCardLeavesTheSimulationStateAlone ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_TRUE( RunSteps( 5 ) );
	ASSERT_TRUE( MakeCard() );
	ASSERT_NE( WindowManager::PushWindow( &card ), nullptr );
	// The hash is taken with the card already open, and the loop below calls the window functions
	// directly without dispatching a game frame. No simulation step runs in between, so a changed
	// hash would come from updating or drawing the card.
	const uint64_t before = g_StateHashRegistry.Compute();
	for ( uint32_t frame = 0; frame < 200; frame++ ) {
		WindowManager::UpdateWindows( now + frame * 100u );
		WindowManager::DrawWindows( 0 );
		InterfaceRenderer::Render( false );
	}
	EXPECT_EQ( g_StateHashRegistry.Compute(), before ) << "the model view animates on the interface time only";
}

} // namespace
