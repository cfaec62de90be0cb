// Movies: the first byte picks the copy type and whether a sound device takes the movie's sound; the rest is
// the movie, opened from a file handle, every frame decoded and copied (at most 300). Movies over a million pixels
// are opened and closed only: their frame buffers alone, held by the sanitizer's quarantine, would pass the
// target's memory limit.

#include <cstdlib>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/movie/Bink.h"
#include "platform/sound/DirectSound.h"
#include "platform/win/Clock.h"
#include "platform/win/WinFiles.h"

namespace {

constexpr uint64_t MAX_DECODED_PIXELS = 1u << 20;

const int32_t COPY_TYPES[7] = { bink::BINKSURFACE32, bink::BINKSURFACE24, bink::BINKSURFACE565, bink::BINKSURFACE555,
								bink::BINKSURFACE32A, bink::BINKSURFACE4444, bink::BINKSURFACE5551 };

ds::IDirectSound8 *NullSound() {
	static ds::IDirectSound8 *sound = [] {
		ds::IDirectSound8 *made = nullptr;
		if ( ds::CreateDevice( ds::BACKEND_NULL, &made ) != ds::DS_OK ||
			 made->SetCooperativeLevel( reinterpret_cast<win::HWND>( 0x1000 ), ds::DSSCL_PRIORITY ) != ds::DS_OK ) {
			abort();
		}
		return made;
	}();
	return sound;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	if ( size < 1 ) {
		return 0;
	}
	static const std::string path = FuzzHostPath( "movie.bin" );
	if ( !FuzzWriteFile( path, data + 1, size - 1 ) ) {
		abort();
	}
	win::UseVirtualClock( 1000000000ll );
	const bool	  withSound = ( data[0] & 0x80 ) != 0;
	const int32_t copyType = COPY_TYPES[( data[0] & 0x7F ) % 7];
	bink::BinkSetSoundSystem( bink::BinkOpenDirectSound, withSound ? NullSound() : nullptr );
	win::HANDLE file = win::CreateFileA( FuzzEnginePath( path ).GetNarrow(), win::GENERIC_READ, win::FILE_SHARE_READ,
										 win::OPEN_EXISTING, 0 );
	if ( file == win::INVALID_HANDLE_VALUE ) {
		abort();
	}
	bink::HBINK movie = bink::BinkOpen( file, bink::BINKFILEHANDLE | ( ( data[0] & 1 ) ? bink::BINKALPHA : 0u ) );
	if ( movie != nullptr ) {
		if ( movie->Width == 0 || movie->Height == 0 || movie->Width > bink::MAX_MOVIE_SIDE ||
			 movie->Height > bink::MAX_MOVIE_SIDE || movie->FrameRate == 0 || movie->FrameRateDiv == 0 || movie->Frames == 0 ) {
			abort(); // an open movie has a size, a rate and frames
		}
		const uint32_t		 bytes = ( copyType == bink::BINKSURFACE32 || copyType == bink::BINKSURFACE32A ) ? 4 : ( copyType == bink::BINKSURFACE24 ? 3 : 2 );
		const int32_t		 pitch = static_cast<int32_t>( movie->Width * bytes );
		const bool			 decoded = static_cast<uint64_t>( movie->Width ) * movie->Height <= MAX_DECODED_PIXELS;
		std::vector<uint8_t> pixels( decoded ? static_cast<size_t>( pitch ) * movie->Height : 0 );
		const uint32_t		 frames = decoded ? 300 : 0;
		for ( uint32_t n = 0; n < frames && n < movie->Frames; n++ ) {
			win::AdvanceVirtualClock( 50000000 );
			bink::BinkWait( movie );
			if ( bink::BinkDoFrame( movie ) != 0 ) {
				break;
			}
			if ( bink::BinkCopyToBuffer( movie, pixels.data(), pitch, movie->Height, 0, 0, copyType ) != 0 ) {
				abort(); // a decoded frame copies
			}
			FuzzTouch( pixels.data(), pixels.size() );
			bink::BinkNextFrame( movie );
		}
		bink::BinkClose( movie );
	}
	win::CloseHandle( file );
	bink::BinkSetSoundSystem( bink::BinkOpenDirectSound, nullptr );
	win::UseRealClock();
	return 0;
}
