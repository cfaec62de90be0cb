// effect_view [data folder] [effect entry] [picture.tga] [milliseconds]
// Plays one effect of the built sample data's effects archive (the torch fire, entry 1, by default) at the
// origin for the given time in 16 ms frames on the offscreen video driver and writes the last frame as a TGA
// file. The effect's target point (where homing trails such as the magic bolt, entry 7, go) is (1.8, 0, 1.2),
// to the right of the origin. The data folder defaults to the one the release build writes (build/release/main).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/Q_ArchiveList.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_PathString.h"
#include "base/Q_SinTable.h"
#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_Effect.h"
#include "effects/engine/Q_EffectDefinition.h"
#include "effects/engine/Q_EffectModelPool.h"
#include "effects/engine/Q_UVAnimation.h"
#include "platform/gfx/Direct3D.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSdl.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_TextureManager.h"

namespace fs = std::filesystem;

namespace {

constexpr int	   SIZE = 256;
constexpr uint32_t FRAME = 16;

// Converts a host path to the engine's form by turning each slash into a backslash.
Q_PathString EnginePath( const fs::path &host ) {
	std::string text = host.string();
	for ( char &c : text ) {
		c = c == '/' ? '\\' : c;
	}
	Q_PathString out;
	out.AssignNarrow( text.c_str() );
	return out;
}

bool ParseNumber( const char *text, long &out ) {
	char *end = nullptr;
	out = std::strtol( text, &end, 10 );
	// Passes only if the text is not empty and strtol consumed all of it, so "12x" fails. Signs
	// are accepted, which is why the callers check the range themselves. out is written even when
	// the result is false.
	return *text != '\0' && *end == '\0';
}

// Returns the exit code 2, so main can report a bad argument and leave in one statement.
int Usage( const char *why ) {
	std::fprintf( stderr, "effect_view: %s\nusage: effect_view [data folder] [effect entry] [picture.tga] [milliseconds]\n", why );
	return 2;
}

fs::path DefaultDataFolder() {
	std::error_code failure;
	// Finds the data from the program's own location, not the working directory: a program at
	// release/tools/effect_view leads to release/main. If the link cannot be read, the fallback is
	// relative to the working directory.
	const fs::path	self = fs::read_symlink( "/proc/self/exe", failure );
	return failure ? fs::path( "build/release/main" ) : self.parent_path().parent_path() / "main";
}

// Reports a failure but still returns the null handle; the caller decides whether the archive is
// essential.
Q_ArchiveHandle Open( const fs::path &data, const char *name ) {
	const fs::path	path = data / ( std::string( "Archives/" ) + name + "_Demo.ZAR" );
	Q_ArchiveHandle archive = OpenArchive( EnginePath( path ), false );
	if ( archive == nullptr ) {
		std::fprintf( stderr, "effect_view: cannot open %s (build the sample data: ./play.sh or the sample_data target)\n",
					  path.string().c_str() );
	}
	return archive;
}

// Sets up the engine tables, plays the effect, saves the last frame and tears everything down
// again. It draws through Q_Rasterizer, so main must have initialized that first.
int View( const fs::path &data, uint32_t entry, const fs::path &picture, uint32_t milliseconds ) {
	Q_ArchiveHandle textures = Open( data, "Textures" );
	Q_ArchiveHandle effects = Open( data, "Effects" );
	Q_ArchiveHandle uvas = Open( data, "UVAs" );
	const char	   *kinds[] = { "Models", "Skeletons", "Meshes", "Weights" };
	Q_ArchiveHandle archives[NUM_MODEL_ARCHIVES] = {};
	for ( uint32_t i = 0; i < 4; i++ ) {
		archives[i] = Open( data, kinds[i] );
	}
	// Only the textures, effects, UV animations and models are essential. If skeletons, meshes or
	// weights are missing, Open prints its message and the run goes on.
	if ( textures == nullptr || effects == nullptr || uvas == nullptr || archives[0] == nullptr ) {
		return 1;
	}
	// The model pool uses the texture archive already opened above rather than opening it again.
	archives[MODEL_ARCHIVE_TEXTURES] = textures;
	Q_TextureManager::InitTable( 3152, textures );
	Q_MaterialManager::InitSharedTable( 22, OpenArchive( EnginePath( data / "Archives/Materials_Demo.ZAR" ), false ) );
	const Q_ModelManagerSettings modelSizes = { 274, 2000, 1 };
	Q_EffectModelPool::SetUp( archives, &modelSizes, false );
	EffectPoolSizes sizes;
	sizes.definitions = 329;
	sizes.uvAnimations = 1024;
	sizes.textureAnimations = 16;
	sizes.effects = 16;
	sizes.pathEmitters = 256;
	sizes.movingEmitters = 64;
	sizes.particles = 4096;
	sizes.trailSegments = 2048;
	sizes.trails = 128;
	sizes.lights = 8;
	sizes.batches = 512;
	EffectSystem::Init( sizes );
	// The table size matches sizes.definitions above and the range main accepts for the entry, 0
	// to 328. Change all three together.
	Q_EffectDefinition::SetSource( 329, effects );
	Q_UVAnimation::SetSource( 1282, uvas );
	int				   result = 0;
	HQEFFECTDEFINITION definition = Q_EffectDefinition::Acquire( entry );
	Q_EffectGroup	  *group = new Q_EffectGroup();
	// A definition that did not load skips the creation, so the single null test below covers both
	// failures.
	HQEFFECT		   handle = definition != nullptr ? group->CreateEffect( definition, false ) : nullptr;
	if ( handle == nullptr ) {
		std::fprintf( stderr, "effect_view: effect entry %u does not load\n", entry );
		result = 1;
	} else {
		Q_Rasterizer::SetViewMatrix( Q_Vector( 0.0f, -5.0f, 1.5f ), Q_Vector( 0.0f, 0.0f, 0.7f ), Q_Vector( 0.0f, 0.0f, 1.0f ) );
		Q_Rasterizer::SetProjectionMatrix( Q_ProjectionParams( 0.9f, 1.0f, 0.5f, 50.0f ) );
		Q_Effect *effect = Q_EffectGroup::Get( handle );
		effect->SetTargetPoint( Q_Vector( 1.8f, 0.0f, 1.2f ) );
		// The effect's clock starts at 1000, and the loop below counts from the same value. Both
		// must change together.
		effect->Start( 1000 );
		Q_Color previous;
		Q_Rasterizer::SetClearColor( Q_Color( 0xFF303848u ), previous );
		// The loop has no condition because the last frame must still be drawn before leaving. For
		// 500 ms, t runs 1000, 1016 and so on to 1496; at 1512 last is set and the effect is
		// updated to exactly 1500. A time of 0 draws one frame at 1000.
		for ( uint32_t t = 1000;; t += FRAME ) {
			const bool last = t >= 1000 + milliseconds;
			group->Update( last ? 1000 + milliseconds : t );
			Q_Rasterizer::ClearBuffers( 1 | 2 | 4 );
			Q_Rasterizer::BeginScene();
			Q_Rasterizer::EnableZBuffer( true );
			Q_Rasterizer::EnableFog( false );
			group->Render( last ? 1000 + milliseconds : t );
			Q_Rasterizer::EndScene();
			// Leaves before PresentScene, so the screenshot below is taken while the last frame
			// has been drawn but not yet presented.
			if ( last ) {
				break;
			}
			Q_Rasterizer::PresentScene();
		}
		// The path is made absolute first, so a relative name refers to the working directory of
		// the caller.
		if ( !Q_Rasterizer::SaveScreenshot( EnginePath( fs::absolute( picture ) ) ) ) {
			std::fprintf( stderr, "effect_view: cannot write %s\n", picture.string().c_str() );
			result = 1;
		} else {
			std::printf( "%s\n", picture.string().c_str() );
		}
		Q_Rasterizer::PresentScene();
	}
	// Taken down from the users to what they use: the effect and its group, the definition, the
	// effect system, the tables, and last the archives the tables were given. This also runs when
	// the effect did not load, so that path frees the tables as well.
	group->ReleaseAll();
	delete group;
	Q_EffectDefinition::Release( definition );
	EffectSystem::Kill();
	Q_EffectDefinition::FreeTable();
	Q_UVAnimation::FreeTable();
	Q_MaterialManager::FreeSharedTable();
	Q_TextureManager::FreeTable();
	CloseAllArchives();
	return result;
}

} // namespace

// Exit codes are 2 for bad arguments, 1 for a failure while setting up or drawing, and 0 once the
// picture is written. Arguments are positional, so giving a later one requires all those before
// it.
int main( int argc, char **argv ) {
	if ( argc > 5 ) {
		return Usage( "too many arguments" );
	}
	const fs::path data = argc > 1 ? fs::path( argv[1] ) : DefaultDataFolder();
	long		   entry = 1, milliseconds = 500;
	// The range test runs on the signed value, so a negative number is refused before the cast to
	// unsigned further down.
	if ( argc > 2 && ( !ParseNumber( argv[2], entry ) || entry < 0 || entry >= 329 ) ) {
		return Usage( "the effect entry must be a number from 0 to 328" );
	}
	const fs::path picture = argc > 3 ? fs::path( argv[3] ) : fs::path( "effect_" + std::to_string( entry ) + ".tga" );
	// The limit of ten minutes bounds the loop to about 37500 frames and keeps 1000 + milliseconds
	// far from overflowing 32 bits.
	if ( argc > 4 && ( !ParseNumber( argv[4], milliseconds ) || milliseconds < 0 || milliseconds > 600000 ) ) {
		return Usage( "the time must be a number of milliseconds from 0 to 600000" );
	}
	// Checked before any window exists, so a wrong folder ends with a clear message and nothing to
	// undo.
	if ( !fs::is_directory( data / "Archives" ) ) {
		std::fprintf( stderr, "effect_view: no Archives folder in %s (build the sample data: ./play.sh)\n", data.string().c_str() );
		return 1;
	}
	// SDL reads this variable when its video part starts, so it must be set before the window is
	// created. The final 1 replaces a value already in the environment.
	setenv( "SDL_VIDEODRIVER", "offscreen", 1 );
	SetFloatingPointMode();
	BuildSinCosTables();
	gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
	win::WNDCLASS wc = {};
	wc.lpfnWndProc = win::DefWindowProc;
	wc.lpszClassName = "EffectView";
	win::RegisterClass( &wc );
	win::HWND window = win::CreateWindowEx( 0, "EffectView", "EffectView", win::WS_POPUP, 0, 0, SIZE, SIZE, nullptr, nullptr, nullptr, nullptr );
	// The null test must come first, as the second test needs a window.
	if ( window == nullptr || !win::IsOpenGLWindow( window ) ) {
		std::fprintf( stderr, "effect_view: the offscreen video driver offers no OpenGL window\n" );
		return 1;
	}
	Q_RasterizerSettings settings;
	settings.modeIndex = 0;
	settings.displayFormat = 22;
	settings.depthFormat = 75;
	settings.windowed = true;
	settings.waitForVSync = false;
	if ( !Q_Rasterizer::Init( settings, window ) ) {
		std::fprintf( stderr, "effect_view: no OpenGL 3.3 device on the offscreen driver\n" );
		win::DestroyWindow( window );
		return 1;
	}
	// View has released its tables and archives by the time it returns, so the rasterizer can be
	// shut down next, then the window it draws to, then the window class. The result is kept until
	// this is done, so a failed run is cleaned up the same way.
	const int result = View( data, static_cast<uint32_t>( entry ), picture, static_cast<uint32_t>( milliseconds ) );
	Q_Rasterizer::Kill();
	win::DestroyWindow( window );
	win::UnregisterClass( "EffectView", nullptr );
	return result;
}
