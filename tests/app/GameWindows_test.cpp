// The window stack in the running sample game (recording device): a test card pushed on the stack is drawn
// by the frame's interface pass after the world, presses given to the window manager's pixel entry points
// reach its controls, and start-up and shutdown with a window built leave every template free.

#include "SampleGameFixture.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/Recording.h"
#include "ui/InterfaceRenderer.h"
#include "ui/Q_InterfaceResources.h"
#include "ui/UiWindow.h"
#include "ui/WindowManager.h"
#include "tests/tools/SampleDataSet.h"

namespace {

// Wraps two of the frame's bound services, the world flush and the window stack draw, in functions
// that log their order in s_Passes and then lets the main loop run until enough interface passes
// are logged. The log, the saved bindings and the draw total are at file scope because lambdas
// without captures replace the services and can reach no fixture members. The second test runs no
// frames: it drives the window manager and renderer by hand between start-up and shutdown and
// counts the free templates.
std::vector<std::string> s_Passes;
AppShellServices		 s_Bound;
size_t					 s_InterfaceDraws = 0;

size_t IndexedDraws() {
	return Q_Rasterizer::GetDevice()->GetRecorder()->Count( gfx::OP_DRAWINDEXEDPRIMITIVE );
}

Q_ScreenTemplateHandle TestCard() {
	Q_String name;
	name.AssignNarrow( "TestCard" );
	return Q_ScreenTemplateManager::GetCardTemplate( name );
}

class GameWindowsTest : public SampleGameTest {
protected:
	// The card is a fixture member and outlives this call, so it leaves the stack and drops its
	// template here, while the game is still up; the base shutdown has to come last.
	void TearDown() override {
		WindowManager::RemoveAllWindows();
		card.Unload();
		card.CreateFromTemplate( nullptr ); // gives its text table back before the shutdown
		SampleGameTest::TearDown();
	}
	// Logs the world flush and the interface pass around the bound ones.
	static void WatchThePasses() {
		// The wrappers call through this copy. Calling this again without restoring g_AppServices
		// would save the wrappers themselves, and they would then call themselves without end.
		s_Bound = g_AppServices;
		s_Passes.clear();
		s_InterfaceDraws = 0;
		g_AppServices.flushWorldModels = [] {
			s_Passes.push_back( "world" );
			s_Bound.flushWorldModels();
		};
		g_AppServices.drawWindowStack = [] {
			// The recorder's count is cumulative, so only the difference belongs to this pass: 120
			// before and 126 after add 6.
			const size_t before = IndexedDraws();
			s_Bound.drawWindowStack();
			s_InterfaceDraws += IndexedDraws() - before;
			s_Passes.push_back( "interface" );
		};
	}
	// Counts passes since the log was cleared, not since this call: after RunFrames( 3 ) a second
	// RunFrames( 3 ) returns true without a frame. False means the 120 seconds ran out first.
	static bool RunFrames( size_t interfacePasses ) {
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( std::count( s_Passes.begin(), s_Passes.end(), "interface" ) < static_cast<long>( interfacePasses ) &&
				std::chrono::steady_clock::now() < end ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
		return std::count( s_Passes.begin(), s_Passes.end(), "interface" ) >= static_cast<long>( interfacePasses );
	}

	UiWindow card;
};

TEST_F( GameWindowsTest, TheTestCardIsDrawnOverTheWorldAndTakesPresses ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_TRUE( card.CreateFromTemplate( TestCard() ) );
	ASSERT_NE( card.FindControl( 1 ), nullptr );
	ASSERT_NE( WindowManager::PushWindow( &card ), nullptr );
	WatchThePasses();
	ASSERT_TRUE( RunFrames( 3 ) );
	EXPECT_GT( s_InterfaceDraws, 0u ) << "the card's quads are drawn";
	const auto lastWorld = std::find( s_Passes.rbegin(), s_Passes.rend(), "world" );
	if ( lastWorld != s_Passes.rend() ) {
		EXPECT_EQ( s_Passes.back(), "interface" ) << "the interface pass follows the world";
	}
	EXPECT_TRUE( g_InterfaceDrawList.IsEmpty() );

	uint32_t width = 0, height = 0;
	Q_Rasterizer::GetRenderAreaSize( width, height );
	ASSERT_GT( width * height, 0u );
	// Fractions of the render area keep the spot the same at any resolution; 800 x 600 gives pixel
	// 760, 570.
	WindowManager::OnLeftButtonDown( static_cast<int32_t>( width * 0.95f ), static_cast<int32_t>( height * 0.95f ), 0 );
	EXPECT_EQ( card.GetFocus(), card.FindControl( 1 ) ) << "the press reached the card's background";
	WindowManager::OnLeftButtonDown( static_cast<int32_t>( width * 0.58f ), static_cast<int32_t>( height * 0.58f ), 0 );
	EXPECT_EQ( card.GetFocus(), card.FindControl( 7 ) ) << "of two overlapping quads the smaller tag takes it";
	g_AppServices = s_Bound;
}

TEST_F( AppShellTest, StartingAndStoppingWithAWindowBuiltLeavesEveryTemplateFree ) {
	std::string error;
	ASSERT_TRUE( CopySampleData( folder.host.string(), error ) ) << error;
	EnterFolder();
	// The second run shows that start-up works again after a full shutdown.
	for ( int run = 0; run < 2; run++ ) {
		ASSERT_TRUE( AppStartup( win::GetModuleHandle( nullptr ), window ) ) << "run " << run;
		ASSERT_TRUE( WindowManager::IsWindowStackStarted() );
		{
			UiWindow w;
			ASSERT_TRUE( w.CreateFromTemplate( TestCard() ) );
			WindowManager::PushWindow( &w );
			WindowManager::UpdateWindows( 100 );
			WindowManager::DrawWindows( 0 );
			InterfaceRenderer::Render( false );
			WindowManager::RemoveAllWindows();
			w.Unload();
			w.CreateFromTemplate( nullptr );
		}
		// Counted after the window's scope has closed but before the shutdown, so the window
		// itself must have given its template back.
		EXPECT_EQ( Q_ScreenTemplateManager::GetFreeCount(), Q_ScreenTemplateManager::POOL_SIZE );
		AppShutdown();
		EXPECT_FALSE( WindowManager::IsWindowStackStarted() );
		EXPECT_TRUE( g_WindowStack.IsEmpty() );
	}
}

} // namespace
