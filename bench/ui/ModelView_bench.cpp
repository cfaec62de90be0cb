// Update and draw of a window of 10 model views of the sample swordsman on the recording device.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "base/Q_ArchiveList.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_SinTable.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Recording.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "qz/SourceDir.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "tools/SampleData.h"
#include "tools/ScreenTemplateSource.h"
#include "ui/InterfaceRenderer.h"
#include "ui/UiWindow.h"
#include "ui/WindowManager.h"

namespace {

namespace fs = std::filesystem;

// Turns forward slashes into backslashes, so "Archives/Models_Demo.ZAR" becomes
// "Archives\Models_Demo.ZAR"; other characters are kept.
std::string EnginePath( const fs::path &p ) {
	std::string s = p.string();
	for ( char &c : s ) {
		c = c == '/' ? '\\' : c;
	}
	return s;
}

void BM_WindowUpdateAndDraw10ModelViews( benchmark::State &state ) {
	// The random suffix keeps runs at the same time from building into, or removing, each other's
	// folder.
	const fs::path dir = fs::temp_directory_path() / ( "qz_model_view_bench_" + std::to_string( std::random_device{}() ) );
	std::string	   error;
	if ( !BuildSampleData( ( fs::path( QZ_SOURCE_DIR ) / "content" ).string(), dir.string(), error ) ) {
		state.SkipWithError( error.c_str() );
		return;
	}
	// The backend is chosen before the rasterizer starts, so that its device is the recording one
	// whose recorder the loop clears.
	gfx::SetDefaultBackend( gfx::BACKEND_RECORDING );
	win::WNDCLASS wc = {};
	wc.lpfnWndProc = win::DefWindowProc;
	wc.lpszClassName = "ModelViewBench";
	win::RegisterClass( &wc );
	win::HWND			 window = win::CreateWindowEx( 0, "ModelViewBench", "ModelViewBench", win::WS_POPUP, 0, 0, 800, 600, nullptr,
													   nullptr, nullptr, nullptr );
	Q_RasterizerSettings settings;
	settings.modeIndex = 0;
	settings.displayFormat = 22;
	settings.depthFormat = 75;
	settings.windowed = true;
	// Without a window the rasterizer's Init is not called, and ready stays false through the
	// later steps.
	bool ready = window != nullptr && Q_Rasterizer::Init( settings, window );
	SetFloatingPointMode();
	BuildSinCosTables();
	InterfaceArchiveSet set;
	const char		   *kinds[] = { "Models", "Skeletons", "Meshes", "Weights" };
	// The position of a name in kinds is also its slot in the archive set, so the two orders must
	// agree.
	for ( uint32_t i = 0; i < 4; i++ ) {
		Q_PathString path;
		path.AssignNarrow( EnginePath( dir / ( std::string( "Archives/" ) + kinds[i] + "_Demo.ZAR" ) ).c_str() );
		set.archives[i] = OpenArchive( path, false );
	}
	ready = ready && WindowManager::InitInterface( set );
	std::string source = "template TimelineDuration=4000\n";
	for ( int i = 0; i < 10; i++ ) {
		// The views stand in a row from x = -2.0 to 2.05, 0.45 apart, all showing the same model.
		const std::string x = std::to_string( -2.0f + 0.45f * static_cast<float>( i ) );
		source += "modelview Id=" + std::to_string( i ) + " ModelId=1 ScaleX=0.5 ScaleY=0.5 ScaleZ=0.5 Orientation=1,0,0,0 key=0," + x +
				  ",6,0.1,0.1,0xFFFFFFFF,0xFF7F7F7F\n";
	}
	Q_ScreenTemplate t;
	UiWindow		 w;
	// The conditions run left to right, so the source is parsed only when the interface is ready
	// and the window is built only from a parsed template. A failure here skips the loop but still
	// reaches the teardown below.
	if ( !ready || !ParseScreenSource( source, t, error ) || !w.CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) ) ) {
		// Checks that a model really loaded, since views without one would give a time for much
		// less work.
		state.SkipWithError( "the window does not build" );
	} else if ( Q_ModelViewControl *first = dynamic_cast<Q_ModelViewControl *>( w.FindControl( 0 ) ); first == nullptr || !first->HasModel() ) {
		state.SkipWithError( "the swordsman does not load" );
	} else {
		WindowManager::PushWindow( &w );
		uint32_t now = 0;
		for ( auto _ : state ) {
			now += 16;
			WindowManager::UpdateWindows( now );
			WindowManager::DrawWindows( 0 );
			// Both the draw list and the recorder are emptied between frames so that one frame's
			// output does not pile onto the next; the timer is paused to leave that out of the
			// result.
			state.PauseTiming();
			g_InterfaceDrawList.ClearNodes();
			Q_Rasterizer::GetDevice()->GetRecorder()->Clear();
			state.ResumeTiming();
		}
		// The manager was given the address of a local window, so it must let go of it before the
		// window is unloaded and leaves scope.
		WindowManager::RemoveAllWindows();
	}
	// Teardown goes from the user of a resource to its provider: the window's content, the
	// interface, the rasterizer, the archives, and last the platform window and its class.
	w.Unload();
	w.CreateFromTemplate( nullptr );
	WindowManager::KillInterface();
	Q_ScreenTemplateManager::Kill();
	Q_Rasterizer::Kill();
	CloseAllArchives();
	if ( window != nullptr ) {
		win::DestroyWindow( window );
	}
	win::UnregisterClass( "ModelViewBench", nullptr );
	win::ResetMessageQueue();
	// With an error code passed in, a failed removal is ignored instead of throwing.
	std::error_code ignored;
	fs::remove_all( dir, ignored );
}
BENCHMARK( BM_WindowUpdateAndDraw10ModelViews )->Unit( benchmark::kMillisecond );

} // namespace
