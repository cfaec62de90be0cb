/*
 * Times movie playback through the Bink interface, on files that the process writes itself at
 * first use and deletes at exit. One benchmark measures single frames of a longer movie and
 * reopens it at its end; the other measures a whole short movie from open to close, with sound.
 * Both first check the shared movies' ok flag and skip with an error if writing failed.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "platform/movie/Bink.h"
#include "platform/sound/DirectSound.h"
#include "platform/win/Clock.h"
#include "platform/win/WinFiles.h"
#include "tools/SampleMovies.h"

namespace {

// Movies written once into a temporary folder: the sample's entry 0 and a longer 640 x 480 movie.
class BenchMovies {
public:
	BenchMovies() {
		folder = std::filesystem::temp_directory_path() / ( "qz_movie_bench_" + std::to_string( std::random_device{}() ) );
		std::filesystem::create_directories( folder );
		const SampleMovie &intro = SAMPLE_MOVIES[0];
		// The folder must exist before this line. If the first movie fails, the second is not
		// tried and ok stays false. The large one has 120 frames at 30000/1001 per second, about 4
		// s, with a tone of 0 Hz.
		ok = bink::WriteTestMovie( Intro().c_str(), intro.width, intro.height, intro.rate, intro.divisor, intro.frames, intro.toneHz ) &&
			 bink::WriteTestMovie( Large().c_str(), 640, 480, 30000, 1001, 120, 0 );
	}
	~BenchMovies() {
		// The error_code overload does not throw on a failed removal, which matters in a
		// destructor that runs at exit.
		std::error_code ignored;
		std::filesystem::remove_all( folder, ignored );
	}
	std::string Intro() const { return ( folder / "intro.webm" ).string(); }
	std::string Large() const { return ( folder / "large.webm" ).string(); }
	bool		ok = false;

private:
	std::filesystem::path folder;
};

BenchMovies &Movies() {
	// Built on the first call, so a run that filters out both benchmarks writes no movies.
	static BenchMovies movies;
	return movies;
}

win::HANDLE OpenHandle( const std::string &host ) {
	std::string engine = host;
	// The file layer is given the path in its Windows form, with backslashes.
	std::replace( engine.begin(), engine.end(), '/', '\\' );
	return win::CreateFileA( engine.c_str(), win::GENERIC_READ, win::FILE_SHARE_READ, win::OPEN_EXISTING, 0 );
}

// One 640 x 480 frame decoded and copied into the system-memory rows of a 1024 x 512 X8R8G8B8 texture.
void BM_MovieFrame640x480( benchmark::State &state ) {
	if ( !Movies().ok ) {
		state.SkipWithError( "cannot write the movies" );
		return;
	}
	std::vector<uint8_t> texture( 1024u * 4u * 512u );
	win::HANDLE			 file = OpenHandle( Movies().Large() );
	bink::HBINK			 movie = bink::BinkOpen( file, bink::BINKFILEHANDLE );
	for ( auto _ : state ) {
		// Frames count from 1, so FrameNum equal to Frames means the last one has been shown. The
		// reopened movie already stands on its first frame, which is why this branch does not call
		// BinkNextFrame. A failed first open also comes here and is tried once more.
		if ( movie == nullptr || movie->FrameNum == movie->Frames ) {
			state.PauseTiming();
			bink::BinkClose( movie );
			// The movie reads through this same handle, so it must be rewound before it is opened
			// again.
			win::SetFilePointerEx( file, 0, nullptr, win::FILE_BEGIN );
			movie = bink::BinkOpen( file, bink::BINKFILEHANDLE );
			state.ResumeTiming();
			if ( movie == nullptr ) {
				state.SkipWithError( "cannot open the movie" );
				break;
			}
		} else {
			bink::BinkNextFrame( movie );
		}
		bink::BinkDoFrame( movie );
		bink::BinkCopyToBuffer( movie, texture.data(), 1024 * 4, 512, 0, 0, bink::BINKSURFACE32 );
		benchmark::DoNotOptimize( texture.data() );
	}
	bink::BinkClose( movie );
	win::CloseHandle( file );
}
BENCHMARK( BM_MovieFrame640x480 )->Unit( benchmark::kMillisecond )->Repetitions( 3 )->ReportAggregatesOnly( true );

// The whole of the sample's entry 0 (2 s), its sound fed to a null sound device: the real-time share is the
// time taken over the movie's length.
void BM_MovieWholeIntro( benchmark::State &state ) {
	if ( !Movies().ok ) {
		state.SkipWithError( "cannot write the movies" );
		return;
	}
	ds::IDirectSound8 *sound = nullptr;
	if ( ds::CreateDevice( ds::BACKEND_NULL, &sound ) != ds::DS_OK ||
		 sound->SetCooperativeLevel( reinterpret_cast<win::HWND>( 0x1000 ), ds::DSSCL_PRIORITY ) != ds::DS_OK ) {
		state.SkipWithError( "no null sound device" );
		return;
	}
	// Bink takes up the sound system when a movie is opened, so this has to precede BinkOpen.
	bink::BinkSetSoundSystem( bink::BinkOpenDirectSound, sound );
	std::vector<uint8_t> texture( 512u * 4u * 256u );
	uint32_t			 frames = 0;
	for ( auto _ : state ) {
		win::HANDLE file = OpenHandle( Movies().Intro() );
		bink::HBINK movie = bink::BinkOpen( file, bink::BINKFILEHANDLE );
		if ( movie == nullptr ) {
			state.SkipWithError( "cannot open the movie" );
			win::CloseHandle( file );
			break;
		}
		for ( ;; ) {
			// The answer, whether the frame is due yet, is dropped: frames follow each other at
			// decoding speed, not at the movie's own pace.
			bink::BinkWait( movie );
			bink::BinkDoFrame( movie );
			bink::BinkCopyToBuffer( movie, texture.data(), 512 * 4, 256, 0, 0, bink::BINKSURFACE32 );
			frames++;
			// Tested before advancing, so the last frame is decoded and copied but the movie never
			// steps past it.
			if ( movie->FrameNum == movie->Frames ) {
				break;
			}
			bink::BinkNextFrame( movie );
		}
		// The movie was opened on the handle, so it closes before the handle does.
		bink::BinkClose( movie );
		win::CloseHandle( file );
	}
	// The sum over all rounds is divided by the iterations, giving frames per movie.
	state.counters["frames"] = benchmark::Counter( frames, benchmark::Counter::kAvgIterations );
	state.counters["movie_ms"] = 2000;
	// Detached first, so Bink does not keep a device that is about to be released.
	bink::BinkSetSoundSystem( bink::BinkOpenDirectSound, nullptr );
	sound->Release();
}
BENCHMARK( BM_MovieWholeIntro )->Unit( benchmark::kMillisecond )->Repetitions( 3 )->ReportAggregatesOnly( true );

} // namespace
