// model_view [data folder] [model row] [picture.tga] [animation id] [milliseconds]
// Draws one model of the built sample data (its row of Models.csv, the swordsman by default) in its
// created pose, or at a time of one of its animations, on the offscreen video driver and writes the
// picture as a TGA file. The data folder defaults to the one the release build writes (build/release/main).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/Q_ArchiveList.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_PathString.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "platform/gfx/Direct3D.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSdl.h"
#include "render/cloth/Q_ClothManager.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_TextureManager.h"
#include "render/models/Q_ModelInstance.h"
#include "render/models/Q_ModelManager.h"

namespace fs = std::filesystem;

namespace {

// Renders a single still picture of a model through the engine's own managers. main checks the
// arguments, then brings up the offscreen window and the rasterizer, which View needs before it
// can create tables, load the model and draw. View owns what it loads and frees it before
// returning, so main can then shut down the device and the window. Wrong arguments end with exit
// code 2, later failures with 1. SIZE is the side of the square window, in pixels.
constexpr int SIZE = 256;

// Turns a host path into the engine's form with backslashes, so /data/Archives becomes
// \data\Archives.
Q_PathString EnginePath( const fs::path &host ) {
	std::string text = host.string();
	for ( char &c : text ) {
		c = c == '/' ? '\\' : c;
	}
	Q_PathString out;
	out.AssignNarrow( text.c_str() );
	return out;
}

// Accepts a text only if strtol used it to the end: "12" passes, "12x" fails at the x, and the
// empty text fails on the first test. The output is written even on failure, so callers must look
// at the result first.
bool ParseNumber( const char *text, long &out ) {
	char *end = nullptr;
	out = std::strtol( text, &end, 10 );
	return *text != '\0' && *end == '\0';
}

// Returns the exit code, so that main can report and leave in one statement.
int Usage( const char *why ) {
	std::fprintf( stderr, "model_view: %s\nusage: model_view [data folder] [model row] [picture.tga] [animation id] [milliseconds]\n", why );
	return 2;
}

// The default data folder: the release build's, beside this program's folder.
fs::path DefaultDataFolder() {
	// The link names the running program on Linux: /b/release/tools/model_view gives
	// /b/release/main. If it cannot be read, the fallback is relative to the current folder.
	std::error_code failure;
	const fs::path	self = fs::read_symlink( "/proc/self/exe", failure );
	return failure ? fs::path( "build/release/main" ) : self.parent_path().parent_path() / "main";
}

// Sets up tables, draws one frame and tears down again. A model that does not load still passes
// through the teardown at the end, with the result set to 1.
int View( const fs::path &data, int32_t row, const fs::path &picture, long animation, long milliseconds ) {
	Q_TextureManager::InitTable( 3152, OpenArchive( EnginePath( data / "Archives/Textures_Demo.ZAR" ), false ) );
	Q_MaterialManager::InitSharedTable( 22, OpenArchive( EnginePath( data / "Archives/Materials_Demo.ZAR" ), false ) );
	const char	   *kinds[] = { "Models", "Skeletons", "Meshes", "Weights" };
	Q_ArchiveHandle archives[NUM_MODEL_ARCHIVES] = {};
	// The position in kinds is also the archive's slot, so the order of the names matters. Slots
	// past the fourth stay null.
	for ( uint32_t i = 0; i < 4; i++ ) {
		const fs::path path = data / ( std::string( "Archives/" ) + kinds[i] + "_Demo.ZAR" );
		archives[i] = OpenArchive( EnginePath( path ), false );
		if ( archives[i] == nullptr ) {
			std::fprintf( stderr, "model_view: cannot open %s (build the sample data: ./play.sh or the sample_data target)\n",
						  path.string().c_str() );
			return 1;
		}
	}
	Q_Random	   random;
	Q_ModelManager manager;
	// Installed before the manager starts and the model loads, so the readers are in place when a
	// model brings such records.
	Q_ClothManager::InstallServices(); // the readers of cloth and collider records
	if ( !manager.Init( archives, { 530, 6100, 1 }, &random, &random, &random, false ) ) {
		std::fprintf( stderr, "model_view: the model manager does not start\n" );
		return 1;
	}
	int				result = 0;
	Q_ModelInstance instance;
	if ( !instance.Init( row, &manager, 0, nullptr, nullptr ) ) {
		std::fprintf( stderr, "model_view: model row %d does not load (step %d)\n", row, instance.GetInitError() );
		result = 1;
	} else {
		// The default of -1, like any other negative id, leaves the model in its created pose.
		if ( animation >= 0 ) {
			instance.SetAnimation( static_cast<int32_t>( animation ), 0, 0, false, 0, false, true );
		}
		// The time goes in after the animation is chosen, so the pose is taken from that
		// animation.
		instance.SetTransform( static_cast<uint32_t>( milliseconds ), Q_Matrix() );
		// seen from the front (the model faces +y), z up
		Q_Rasterizer::SetViewMatrix( Q_Vector( 0.0f, 5.0f, 0.85f ), Q_Vector( 0.0f, 0.0f, 0.85f ), Q_Vector( 0.0f, 0.0f, 1.0f ) );
		Q_Rasterizer::SetProjectionMatrix( Q_ProjectionParams( 0.6f, 1.0f, 0.5f, 50.0f ) );
		Q_Color previous;
		Q_Rasterizer::SetClearColor( Q_Color( 0xFF4080C0u ), previous );
		Q_Rasterizer::ClearBuffers( 1 | 2 | 4 );
		Q_Rasterizer::BeginScene();
		Q_Rasterizer::EnableZBuffer( true );
		Q_Rasterizer::EnableZWrites( true );
		Q_Rasterizer::EnableFog( false );
		Q_Rasterizer::EnableLighting( false );
		Q_Rasterizer::SetCullMode( 1 );
		instance.Draw( nullptr );
		// Flushed inside the scene, so that anything the manager has gathered from Draw is in the
		// picture.
		manager.Flush();
		Q_Rasterizer::EndScene();
		// The picture is saved after EndScene but before PresentScene, while the finished frame is
		// still in the back buffer.
		if ( !Q_Rasterizer::SaveScreenshot( EnginePath( fs::absolute( picture ) ) ) ) {
			std::fprintf( stderr, "model_view: cannot write %s\n", picture.string().c_str() );
			result = 1;
		} else {
			// Only the path of a written picture goes to standard output; errors go to standard
			// error, so a script can read the result directly.
			std::printf( "%s\n", picture.string().c_str() );
		}
		Q_Rasterizer::PresentScene();
	}
	// Users go before what they use: the instance before its manager, the manager before the
	// shared tables, and the archives last.
	instance.Release();
	manager.Kill();
	Q_MaterialManager::FreeSharedTable();
	Q_TextureManager::FreeTable();
	CloseAllArchives();
	return result;
}

} // namespace

int main( int argc, char **argv ) {
	// The program name and five arguments make 6.
	if ( argc > 6 ) {
		return Usage( "too many arguments" );
	}
	const fs::path data = argc > 1 ? fs::path( argv[1] ) : DefaultDataFolder();
	long		   row = 1, animation = -1, milliseconds = 0;
	if ( argc > 2 && ( !ParseNumber( argv[2], row ) || row < 0 ) ) {
		return Usage( "the model row must be a number from 0" );
	}
	// Built after the row is parsed, since the default name contains it: row 3 gives model_3.tga.
	const fs::path picture = argc > 3 ? fs::path( argv[3] ) : fs::path( "model_" + std::to_string( row ) + ".tga" );
	if ( argc > 4 && !ParseNumber( argv[4], animation ) ) {
		return Usage( "the animation id must be a number" );
	}
	if ( argc > 5 && ( !ParseNumber( argv[5], milliseconds ) || milliseconds < 0 ) ) {
		return Usage( "the time must be a number of milliseconds from 0" );
	}
	if ( !fs::is_directory( data / "Archives" ) ) {
		std::fprintf( stderr, "model_view: no Archives folder in %s (build the sample data: ./play.sh)\n", data.string().c_str() );
		return 1;
	}
	// Set before the window is created, because SDL reads the variable when its video part starts.
	// The last argument replaces a value already in the environment.
	setenv( "SDL_VIDEODRIVER", "offscreen", 1 );
	SetFloatingPointMode();
	// Built after the floating-point mode is set, so the tables are computed in the mode the
	// drawing code runs in.
	BuildSinCosTables();
	gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
	win::WNDCLASS wc = {};
	wc.lpfnWndProc = win::DefWindowProc;
	// This name links the class to the window, so it must match the one given to CreateWindowEx
	// and UnregisterClass.
	wc.lpszClassName = "ModelView";
	win::RegisterClass( &wc );
	win::HWND window = win::CreateWindowEx( 0, "ModelView", "ModelView", win::WS_POPUP, 0, 0, SIZE, SIZE, nullptr, nullptr, nullptr, nullptr );
	if ( window == nullptr || !win::IsOpenGLWindow( window ) ) {
		std::fprintf( stderr, "model_view: the offscreen video driver offers no OpenGL window\n" );
		return 1;
	}
	Q_RasterizerSettings settings;
	settings.modeIndex = 0;
	settings.displayFormat = 22;
	settings.depthFormat = 75;
	settings.windowed = true;
	settings.waitForVSync = false;
	if ( !Q_Rasterizer::Init( settings, window ) ) {
		std::fprintf( stderr, "model_view: no OpenGL 3.3 device on the offscreen driver\n" );
		win::DestroyWindow( window );
		return 1;
	}
	// View has released its textures and materials by the time it returns, so the device may go
	// next.
	const int result = View( data, static_cast<int32_t>( row ), picture, animation, milliseconds );
	Q_Rasterizer::Kill();
	win::DestroyWindow( window );
	win::UnregisterClass( "ModelView", nullptr );
	return result;
}
