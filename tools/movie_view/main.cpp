// movie_view [data folder] [entry] [frame ...]
// Plays one entry of the built movies archive ("Archives/Movies_Demo.ZAR", entry 0 by default) into its texture
// on the offscreen video driver, on a clock that moves 1 ms per update, and writes each chosen frame (from 1;
// the first by default) as "movie<entry>_frame<n>.tga" in the current folder. The data folder defaults to the
// one the release build writes (build/release/main).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "app/PoolLimits.h"
#include "audio/MoviePlayerPool.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_PathString.h"
#include "platform/gfx/Direct3D.h"
#include "platform/win/Clock.h"
#include "platform/win/Window.h"
#include "platform/win/WindowSdl.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_TextureManager.h"
#include "render/device/Q_TgaWriter.h"

namespace fs = std::filesystem;

namespace {

// Plays a movie without real time and saves chosen frames straight from its texture. main parses
// the frame numbers into a set, switches to the virtual clock and brings up the window and device
// that textures need. Play then opens the entry and alternates Update with a step of the clock,
// passing each newly shown frame that was asked for to WriteFrame. A frame that never appears, or
// cannot be written, makes the exit code 1, yet the remaining frames are still tried. EnginePath
// changes slashes to backslashes for the engine's file calls.
Q_PathString EnginePath( const fs::path &host ) {
	std::string text = host.string();
	for ( char &c : text ) {
		c = c == '/' ? '\\' : c;
	}
	Q_PathString out;
	out.AssignNarrow( text.c_str() );
	return out;
}

// Needs the whole text to be a number: "7" passes, "7a" and the empty text do not. The output
// changes even on failure.
bool ParseNumber( const char *text, long &out ) {
	char *end = nullptr;
	out = std::strtol( text, &end, 10 );
	return *text != '\0' && *end == '\0';
}

// Gives the exit code 2 for wrong arguments, apart from the 1 of a failed run.
int Usage( const char *why ) {
	std::fprintf( stderr, "movie_view: %s\nusage: movie_view [data folder] [entry] [frame ...]\n", why );
	return 2;
}

// Goes up two levels from the running program, so /b/release/tools/movie_view leads to
// /b/release/main. Without a readable link it assumes the current folder is the project's root.
fs::path DefaultDataFolder() {
	std::error_code failure;
	const fs::path	self = fs::read_symlink( "/proc/self/exe", failure );
	return failure ? fs::path( "build/release/main" ) : self.parent_path().parent_path() / "main";
}

// The movie's own rectangle of the texture as a TGA file.
bool WriteFrame( const Q_MoviePlayer &player, const fs::path &picture ) {
	Q_Texture *texture = Q_TextureManager::GetTextureObject( player.GetTexture() );
	int32_t	   pitch = 0;
	void	  *bits = nullptr;
	if ( texture == nullptr || !texture->Lock( 0, true, pitch, bits ) ) {
		return false;
	}
	// The size comes from the player, since the texture may be larger than the movie. The pitch
	// gives the distance between rows, which lets the writer skip the unused right part of each.
	const bool written = WriteTga( EnginePath( fs::absolute( picture ) ), static_cast<const uint8_t *>( bits ), static_cast<uint32_t>( pitch ),
								   player.GetWidth(), player.GetHeight(), texture->GetFormat() );
	// Unlocked whether or not the file was written, so the player can fill the texture again on
	// the next Update.
	texture->Unlock();
	return written;
}

int Play( const fs::path &data, uint32_t entry, const std::set<long> &frames ) {
	const fs::path	path = data / "Archives/Movies_Demo.ZAR";
	Q_ArchiveHandle archive = OpenArchive( EnginePath( path ), false );
	if ( archive == nullptr ) {
		std::fprintf( stderr, "movie_view: cannot open %s (build the sample data: ./play.sh or the sample_data target)\n", path.string().c_str() );
		return 1;
	}
	// Set before Init, which prepares the pool; a single player is enough for one entry.
	g_PoolLimits.moviePlayers = 1;
	int result = 0;
	if ( !Q_MoviePlayer::Init() ) {
		std::fprintf( stderr, "movie_view: the device supports no movie texture format\n" );
		result = 1;
	} else {
		Q_MoviePlayer::Handle handle = Q_MoviePlayer::Acquire();
		Q_MoviePlayer		 *player = Q_MoviePlayer::GetObject( handle );
		if ( !player->Open( entry, archive, false ) ) {
			std::fprintf( stderr, "movie_view: entry %u of %s is no movie that plays here\n", entry, path.string().c_str() );
			result = 1;
		} else {
			std::printf( "entry %u: %u x %u, %u frames at %.3f fps, %u ms\n", entry, player->GetWidth(), player->GetHeight(),
						 player->GetFrameCount(), static_cast<double>( player->GetFramesPerSecond() ), player->GetDuration() );
			// A copy to cross off: what remains after the loop was never shown.
			std::set<long> left = frames;
			uint32_t	   written = 0;
			// The clock moves after each pass, so the first Update runs at the start time. At 25
			// frames per second a frame stays for about 40 passes. The loop stops once the last
			// chosen frame is handled, without playing the rest.
			for ( bool going = true; going && !left.empty(); win::AdvanceVirtualClock( 1000000 ) ) {
				const uint32_t before = player->GetFramesShown();
				// The result is kept and not acted on until the pass is over, so a frame shown by
				// the final Update is still written.
				going = player->Update();
				const long shown = static_cast<long>( player->GetFramesShown() );
				// Most updates show nothing new, so the count is compared with the one from
				// before. The erase both tests whether this frame was asked for and crosses it
				// off.
				if ( player->GetFramesShown() != before && left.erase( shown ) > 0 ) {
					const fs::path picture = "movie" + std::to_string( entry ) + "_frame" + std::to_string( shown ) + ".tga";
					if ( WriteFrame( *player, picture ) ) {
						std::printf( "%s\n", picture.string().c_str() );
						written++;
					} else {
						std::fprintf( stderr, "movie_view: cannot write %s\n", picture.string().c_str() );
						result = 1;
					}
				}
			}
			for ( long missing : left ) {
				std::fprintf( stderr, "movie_view: the movie ended before frame %ld\n", missing );
				result = 1;
			}
		}
		// The player is closed before its handle goes back to the pool, and the pool ends before
		// the archives it reads from are closed. A failed Open takes this path too.
		player->Close();
		Q_MoviePlayer::Release( handle );
		Q_MoviePlayer::Shutdown();
	}
	CloseAllArchives();
	return result;
}

} // namespace

int main( int argc, char **argv ) {
	const fs::path data = argc > 1 ? fs::path( argv[1] ) : DefaultDataFolder();
	long		   entry = 0;
	if ( argc > 2 && ( !ParseNumber( argv[2], entry ) || entry < 0 ) ) {
		return Usage( "the entry must be a number from 0" );
	}
	// The set sorts the numbers and drops repeats, so "3 1 3" writes frames 1 and 3 once each.
	std::set<long> frames;
	for ( int i = 3; i < argc; i++ ) {
		long frame = 0;
		if ( !ParseNumber( argv[i], frame ) || frame < 1 ) {
			return Usage( "a frame must be a number from 1" );
		}
		frames.insert( frame );
	}
	if ( frames.empty() ) {
		frames.insert( 1 );
	}
	if ( !fs::is_directory( data / "Archives" ) ) {
		std::fprintf( stderr, "movie_view: no Archives folder in %s (build the sample data: ./play.sh)\n", data.string().c_str() );
		return 1;
	}
	setenv( "SDL_VIDEODRIVER", "offscreen", 1 );
	SetFloatingPointMode();
	// Switched on before the movie is opened, so playback sees only the time that Play hands out
	// and the chosen frames do not depend on the machine's speed.
	win::UseVirtualClock( 1000000000ll );
	gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
	win::WNDCLASS wc = {};
	wc.lpfnWndProc = win::DefWindowProc;
	wc.lpszClassName = "MovieView";
	win::RegisterClass( &wc );
	// The window's size does not affect the result, because frames are read from the movie's
	// texture and not from the screen.
	win::HWND window = win::CreateWindowEx( 0, "MovieView", "MovieView", win::WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr );
	if ( window == nullptr || !win::IsOpenGLWindow( window ) ) {
		std::fprintf( stderr, "movie_view: the offscreen video driver offers no OpenGL window\n" );
		return 1;
	}
	Q_RasterizerSettings settings;
	settings.modeIndex = 0;
	settings.displayFormat = 22;
	settings.depthFormat = 75;
	settings.windowed = true;
	settings.waitForVSync = false;
	if ( !Q_Rasterizer::Init( settings, window ) ) {
		std::fprintf( stderr, "movie_view: no OpenGL 3.3 device on the offscreen driver\n" );
		win::DestroyWindow( window );
		return 1;
	}
	// Play closes the player and its pool before returning, so the device can be shut down after
	// it.
	const int result = Play( data, static_cast<uint32_t>( entry ), frames );
	Q_Rasterizer::Kill();
	win::DestroyWindow( window );
	win::UnregisterClass( "MovieView", nullptr );
	return result;
}
