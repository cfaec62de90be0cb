// screen_view <layout or card> <picture.tga> [width height]
// Builds one window from the built sample data, a screens-archive entry by number or a test card by name
// ("TestCard"), at the end of its timeline, draws one frame of it on the offscreen video driver (800 x 600
// by default) and writes it as a TGA file. Run it in the data folder (the one the build writes,
// build/<preset>/main); the default is that folder next to the program. The texts use the built fonts, and the
// pointer (cursor entry 0, the arrow) is drawn with its hotspot at pixel ( 600, 500 ) of an 800 x 600 frame,
// scaled with the frame. Progress bars show the fraction 0.3; models come from the model archives.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/Q_ArchiveList.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_PathString.h"
#include "base/Q_SinTable.h"
#include "effects/engine/Q_UVAnimation.h"
#include "effects/engine/Q_UVAnimator.h"
#include "platform/gfx/Direct3D.h"
#include "platform/win/Message.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSdl.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_TextureManager.h"
#include "ui/InterfaceRenderer.h"
#include "ui/Q_CursorSprite.h"
#include "ui/Q_InterfaceResources.h"
#include "ui/UiWindow.h"
#include "ui/WindowManager.h"

namespace fs = std::filesystem;

namespace {

// Draws a single interface screen with the same managers the game's interface uses and saves the
// frame. main settles the picture path and the current folder, then creates a window of the wanted
// size and the device. View opens archives by relative path, fills the tables, builds the window
// from its template and runs two update and draw passes before the pointer is added. Failures
// after the tables are set up are kept in a result that skips the remaining steps, so one teardown
// serves success and failure alike.
constexpr uint32_t TEXTURE_SLOTS = 3152;
constexpr uint32_t UV_ANIMATION_SLOTS = 1282;
constexpr uint32_t UV_ANIMATION_POOL = 256;
constexpr uint32_t SCREEN_SLOTS = 79;
constexpr uint32_t FONT_SLOTS = 4;
constexpr uint32_t CURSOR_SLOTS = 85;
constexpr uint32_t TEXT_TABLE_SLOTS = 57;
constexpr uint32_t MATERIAL_SLOTS = 22;

// The engine's file calls get backslashes, so Archives/Text_Demo.ZAR becomes
// Archives\Text_Demo.ZAR.
Q_PathString EnginePath( const fs::path &host ) {
	std::string text = host.string();
	for ( char &c : text ) {
		c = c == '/' ? '\\' : c;
	}
	Q_PathString out;
	out.AssignNarrow( text.c_str() );
	return out;
}

// Also decides whether a screen is meant by number or by name, so it must refuse partial numbers:
// "12" is a number, "12b" and the empty text are not.
bool ParseNumber( const char *text, long &out ) {
	char *end = nullptr;
	out = std::strtol( text, &end, 10 );
	return *text != '\0' && *end == '\0';
}

// Returns 2, which keeps wrong arguments apart from the 1 of a failed run.
int Usage( const char *why ) {
	std::fprintf( stderr, "screen_view: %s\nusage: screen_view <layout or card> <picture.tga> [width height]\n", why );
	return 2;
}

// Two levels above the program, then main: /b/release/tools/screen_view gives /b/release/main. The
// fallback is the current folder.
fs::path DefaultDataFolder() {
	std::error_code failure;
	const fs::path	self = fs::read_symlink( "/proc/self/exe", failure );
	return failure ? fs::path( "." ) : self.parent_path().parent_path() / "main";
}

// The path is relative, so the current folder must already be the data folder, which main sees to.
// A missing archive is reported here, and the caller decides whether to go on.
Q_ArchiveHandle Open( const char *name ) {
	Q_ArchiveHandle archive = OpenArchive( EnginePath( fs::path( std::string( "Archives/" ) + name + "_Demo.ZAR" ) ), false );
	if ( archive == nullptr ) {
		std::fprintf( stderr, "screen_view: cannot open Archives/%s_Demo.ZAR (build the sample data: ./play.sh)\n", name );
	}
	return archive;
}

int View( const std::string &screen, const fs::path &picture ) {
	Q_ArchiveHandle textures = Open( "Textures" );
	Q_ArchiveHandle uvas = Open( "UVAs" );
	Q_ArchiveHandle screens = Open( "Screens" );
	Q_ArchiveHandle fonts = Open( "Fonts" );
	Q_ArchiveHandle cursors = Open( "Cursors" );
	Q_ArchiveHandle texts = Open( "Text" );
	// The position is the archive's slot in the set. The null entry holds a place that the loop
	// skips, which keeps Effects at 5 and Materials at 6.
	const char	   *modelKinds[] = { "Models", "Skeletons", "Meshes", "Weights", nullptr, "Effects", "Materials" };
	// Tested after all six were tried, so one run names every missing archive among them. Those
	// that did open are closed again.
	if ( textures == nullptr || uvas == nullptr || screens == nullptr || fonts == nullptr || cursors == nullptr ||
		 texts == nullptr ) {
		CloseAllArchives();
		return 1;
	}
	Q_TextureManager::InitTable( TEXTURE_SLOTS, textures );
	Q_UVAnimation::SetSource( UV_ANIMATION_SLOTS, uvas );
	Q_UVAnimation::InitPool( UV_ANIMATION_POOL );
	// A fixed seed makes the random choices of texture animation repeat, so the same screen gives
	// the same picture on each run.
	Q_UVAnimator::SeedRandom( 12345 );
	Q_ScreenTemplateManager::SetArchive( SCREEN_SLOTS, screens );
	Q_FontManager::SetArchive( FONT_SLOTS, fonts );
	Q_CursorManager::SetArchive( CURSOR_SLOTS, cursors );
	InitTextTablePool();
	InitTextTables( TEXT_TABLE_SLOTS, texts );
	InterfaceArchiveSet set;
	set.archives[MODEL_ARCHIVE_TEXTURES] = textures;
	for ( uint32_t i = 0; i < sizeof( modelKinds ) / sizeof( modelKinds[0] ); i++ ) {
		if ( modelKinds[i] != nullptr ) {
			// A missing model archive is reported but does not end the run here; its slot is left
			// null.
			set.archives[i] = Open( modelKinds[i] );
		}
	}
	// model views draw with the shared materials, as in the game
	Q_MaterialManager::InitSharedTable( MATERIAL_SLOTS, set.archives[MODEL_ARCHIVE_MATERIALS] );
	int result = 0;
	if ( !WindowManager::InitInterface( set ) ) {
		std::fprintf( stderr, "screen_view: the interface does not start\n" );
		result = 1;
	}
	long				   layout = -1;
	Q_ScreenTemplateHandle handle = nullptr;
	// A negative number still counts as a number and gives a null handle, not a search for a card
	// of that name. "TestCard" fails the parse and is looked up as a card.
	if ( result == 0 && ParseNumber( screen.c_str(), layout ) ) {
		handle = layout >= 0 ? Q_ScreenTemplateManager::GetTemplate( static_cast<uint32_t>( layout ) ) : nullptr;
	} else if ( result == 0 ) {
		Q_String name;
		name.AssignNarrow( screen.c_str() );
		handle = Q_ScreenTemplateManager::GetCardTemplate( name );
	}
	UiWindow window;
	if ( result == 0 && !window.CreateFromTemplate( handle ) ) {
		std::fprintf( stderr, "screen_view: screen %s does not load\n", screen.c_str() );
		result = 1;
	}
	if ( result == 0 ) {
		WindowManager::PushWindow( &window );
		// Setting the position and applying it are separate steps; 1.0 is the end, where opening
		// movements are done.
		window.SetTimelinePosition( 1.0f );
		window.ApplyTimeline();
		for ( UiChildNode *n = window.GetChildren().GetHeadNode(); n != nullptr; n = n->next ) {
			// The children are of mixed kinds, and the cast gives null for those that are not
			// progress bars, which are left as they are.
			if ( Q_ProgressBarControl *bar = dynamic_cast<Q_ProgressBarControl *>( n->data ) ) {
				bar->SetFraction( 0.3f );
			}
		}
		// a first pass takes the interface camera from the view, so the models are placed by the second
		WindowManager::UpdateWindows( 1000 );
		WindowManager::DrawWindows( 0 );
		// Drops what the first pass queued, or the screen would be drawn twice, with the models of
		// the first pass still in their old places.
		g_InterfaceDrawList.ClearNodes();
		WindowManager::UpdateWindows( 1000 );
		Q_Color previous;
		Q_Rasterizer::SetClearColor( Q_Color( 0xFF000000u ), previous );
		Q_Rasterizer::ClearBuffers( 1 | 2 | 4 );
		Q_Rasterizer::BeginScene();
		Q_Rasterizer::EnableFog( false );
		WindowManager::DrawWindows( 0 );
		Q_CursorHandle		 cursor = Q_CursorManager::GetCursor( 0 );
		Q_CursorSpriteHandle sprite = Q_CursorSprite::Create( cursor );
		// If no sprite could be made, the frame is drawn without a pointer and still saved.
		if ( Q_CursorSprite *pointer = Q_CursorSprite::Get( sprite ) ) {
			pointer->Show();
			pointer->SetDepth( 0.0f );
			// Positions are fractions of the frame: 600 / 800 is 0.75 and 500 / 600 about 0.833,
			// so at 1600 x 1200 the hotspot falls on ( 1200, 1000 ).
			pointer->SetPosition( 600.0f / 800.0f, 500.0f / 600.0f );
			pointer->UpdateAnimation( 1000 );
			pointer->Draw();
		}
		// Comes after the windows and the pointer have added their parts, and before EndScene, so
		// both are in the picture.
		InterfaceRenderer::Render( false );
		Q_CursorSprite::Destroy( sprite );
		Q_CursorManager::ReleaseCursor( cursor );
		Q_Rasterizer::EndScene();
		// Saved before PresentScene, while the finished frame can still be read back.
		if ( !Q_Rasterizer::SaveScreenshot( EnginePath( fs::absolute( picture ) ) ) ) {
			std::fprintf( stderr, "screen_view: cannot write %s\n", picture.string().c_str() );
			result = 1;
		} else {
			std::printf( "%s\n", picture.string().c_str() );
		}
		Q_Rasterizer::PresentScene();
		// The manager holds the address of a local window, so it must let go of it before the
		// window is unloaded and leaves scope.
		WindowManager::RemoveAllWindows();
	}
	// Reached after failures as well. The window goes first, then the interface, then the tables
	// it drew from, and the archives behind those tables last.
	window.Unload();
	WindowManager::KillInterface();
	Q_ScreenTemplateManager::Kill();
	Q_ScreenTemplateManager::FreeTable();
	Q_FontManager::FreeTable();
	Q_CursorManager::FreeTable();
	Q_MaterialManager::FreeSharedTable();
	ShutdownTextTables();
	Q_UVAnimation::KillPool();
	Q_UVAnimation::FreeTable();
	Q_TextureManager::FreeTable();
	CloseAllArchives();
	return result;
}

} // namespace

int main( int argc, char **argv ) {
	// Counting the program name, 3 is the short form and 5 the one with a size; a width alone
	// makes 4 and is refused.
	if ( argc != 3 && argc != 5 ) {
		return Usage( argc < 3 ? "a screen and a picture are needed" : "give both a width and a height" );
	}
	long width = 800, height = 600;
	// The upper and lower limits also keep the casts to int below in range.
	if ( argc == 5 && ( !ParseNumber( argv[3], width ) || !ParseNumber( argv[4], height ) || width < 16 || height < 16 ||
						width > 4096 || height > 4096 ) ) {
		return Usage( "the width and height must be numbers from 16 to 4096" );
	}
	// Made absolute before the current folder may change, so a relative name stays relative to
	// where the program was started.
	const fs::path picture = fs::absolute( argv[2] );
	if ( !fs::is_directory( "Archives" ) ) {
		const fs::path	data = DefaultDataFolder();
		std::error_code failure;
		fs::current_path( data, failure );
		// The error code form does not throw, and the folder is tested again because the change
		// may succeed in a place without archives.
		if ( failure || !fs::is_directory( "Archives" ) ) {
			std::fprintf( stderr, "screen_view: no Archives folder here or in %s (build the sample data: ./play.sh)\n",
						  data.string().c_str() );
			return 1;
		}
	}
	// SDL reads this when its video part starts, so it has to come before the window; an existing
	// value is replaced.
	setenv( "SDL_VIDEODRIVER", "offscreen", 1 );
	SetFloatingPointMode();
	BuildSinCosTables();
	gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
	win::WNDCLASS wc = {};
	wc.lpfnWndProc = win::DefWindowProc;
	wc.lpszClassName = "ScreenView";
	win::RegisterClass( &wc );
	// The window has the size of the picture, since the screenshot takes the frame as drawn.
	win::HWND window = win::CreateWindowEx( 0, "ScreenView", "ScreenView", win::WS_POPUP, 0, 0, static_cast<int>( width ),
											static_cast<int>( height ), nullptr, nullptr, nullptr, nullptr );
	if ( window == nullptr || !win::IsOpenGLWindow( window ) ) {
		std::fprintf( stderr, "screen_view: the offscreen video driver offers no OpenGL window\n" );
		return 1;
	}
	Q_RasterizerSettings settings;
	settings.modeIndex = 0;
	settings.displayFormat = 22;
	settings.depthFormat = 75;
	settings.windowed = true;
	settings.waitForVSync = false;
	if ( !Q_Rasterizer::Init( settings, window ) ) {
		std::fprintf( stderr, "screen_view: no OpenGL 3.3 device on the offscreen driver\n" );
		win::DestroyWindow( window );
		return 1;
	}
	// View frees its textures, fonts and materials before it returns, so the device is shut down
	// only after their last use.
	const int result = View( argv[1], picture );
	Q_Rasterizer::Kill();
	win::DestroyWindow( window );
	win::UnregisterClass( "ScreenView", nullptr );
	return result;
}
