/*
 * Drives the movie player through its public calls on small generated movies whose size, rate,
 * colours, frame numbers and tone are known in advance. A test opens a file through OpenFile,
 * steps it with BinkWait, BinkDoFrame, BinkCopyToBuffer and BinkNextFrame, and compares pixels,
 * frame numbers or captured sound with what the movie was built from. Time is a virtual clock in
 * nanoseconds that moves when a test advances it, so due times are exact and no test sleeps. The
 * sound system and that clock are process-wide state, which the fixture sets before a test and
 * puts back after it.
 */
#include "tests/platform/movie/MovieFixture.h"

#include <algorithm>
#include <cstring>

#include "platform/sound/DirectSound.h"
#include "platform/sound/Vorbis.h"
#include "platform/win/Clock.h"
#include "platform/win/WinFiles.h"

namespace {

// The win calls are given backslash paths, while std::filesystem yields forward slashes here.
std::string EngineOf( const std::filesystem::path &host ) {
	std::string text = host.string();
	std::replace( text.begin(), text.end(), '/', '\\' );
	return text;
}

// A file handle on a host file, positioned at an offset.
class OpenFile {
public:
	explicit OpenFile( const std::filesystem::path &path, int64_t offset = 0 ) {
		handle = win::CreateFileA( EngineOf( path ).c_str(), win::GENERIC_READ, win::FILE_SHARE_READ, win::OPEN_EXISTING, 0 );
		EXPECT_NE( handle, win::INVALID_HANDLE_VALUE ) << path;
		// A failed open is reported but does not stop the test, so later steps and the destructor
		// check for the invalid handle themselves.
		if ( handle != win::INVALID_HANDLE_VALUE ) {
			EXPECT_TRUE( win::SetFilePointerEx( handle, offset, nullptr, win::FILE_BEGIN ) );
		}
	}
	~OpenFile() {
		if ( handle != win::INVALID_HANDLE_VALUE ) {
			win::CloseHandle( handle );
		}
	}
	// The handle stays owned by this object, whose destructor closes it; close the movie with
	// BinkClose before the object goes out of scope.
	bink::HBINK Open( uint32_t flags = bink::BINKFILEHANDLE ) { return bink::BinkOpen( handle, flags ); }
	win::HANDLE handle;
};

// A fresh file holding `prefix` bytes of noise, then the bytes given.
std::filesystem::path WithPrefix( const std::string &name, const std::vector<uint8_t> &bytes, size_t prefix ) {
	std::vector<uint8_t> all( prefix, 0x1A );
	for ( size_t i = 0; i < prefix; i++ ) {
		// The pattern is fixed, so a failure repeats: the first bytes are 11, 48, 85, and the cast
		// wraps the value at 256.
		all[i] = static_cast<uint8_t>( i * 37 + 11 );
	}
	all.insert( all.end(), bytes.begin(), bytes.end() );
	const std::filesystem::path path = TestMovies::Get().Folder() / name;
	// Writing truncates an older file of the same name. Loops reuse one name, which works because
	// the OpenFile of each round is destroyed before the next round writes.
	TestMovies::Write( path, all );
	return path;
}

// Starts a test with no sound device and the clock at 7 s. TearDown repeats the reset because a
// failed ASSERT leaves the test body early and skips the cleanup at its end.
class MovieTest : public testing::Test {
protected:
	void SetUp() override {
		bink::BinkSetSoundSystem( bink::BinkOpenDirectSound, nullptr );
		win::UseVirtualClock( 7000000000ll );
	}
	void TearDown() override {
		bink::BinkSetSoundSystem( bink::BinkOpenDirectSound, nullptr );
		win::UseRealClock();
	}
};

} // namespace

TEST_F( MovieTest, OpensFromTheHandlesPositionWithTheRecordValues ) {
	struct Case {
		const std::filesystem::path *path;
		uint32_t					 width, height, frames, rate, divisor;
	} cases[] = {
		{ &TestMovies::Get().Toned(), 512, 256, 50, 25, 1 },
		{ &TestMovies::Get().Silent(), 640, 480, 25, 30000, 1001 },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.path->string() );
		// The movie starts 1000 bytes into the file, behind noise, so a player that rewound to the
		// start of the file would fail to open it.
		const std::filesystem::path shifted = WithPrefix( "shifted.bin", TestMovies::Bytes( *c.path ), 1000 );
		OpenFile					file( shifted, 1000 );
		bink::HBINK					movie = file.Open( bink::BINKFILEHANDLE | bink::BINKALPHA );
		ASSERT_NE( movie, nullptr );
		EXPECT_EQ( movie->Width, c.width );
		EXPECT_EQ( movie->Height, c.height );
		EXPECT_EQ( movie->Frames, c.frames );
		EXPECT_EQ( movie->FrameRate, c.rate );
		EXPECT_EQ( movie->FrameRateDiv, c.divisor );
		EXPECT_EQ( movie->FrameNum, 1u );
		EXPECT_EQ( movie->OpenFlags, bink::BINKFILEHANDLE | bink::BINKALPHA );
		bink::BinkClose( movie );
	}
}

TEST_F( MovieTest, EveryCopyTypeGivesTheColourBars ) {
	// per channel (red, green, blue, alpha): its lowest bit in the pixel and its bit count (0: none)
	struct Case {
		int32_t	 type;
		uint32_t bytes;
		uint32_t shift[4];
		uint32_t bits[4];
	} cases[] = {
		{ bink::BINKSURFACE32, 4, { 16, 8, 0, 24 }, { 8, 8, 8, 8 } },
		{ bink::BINKSURFACE24, 3, { 16, 8, 0, 0 }, { 8, 8, 8, 0 } },
		{ bink::BINKSURFACE565, 2, { 11, 5, 0, 0 }, { 5, 6, 5, 0 } },
		{ bink::BINKSURFACE555, 2, { 10, 5, 0, 0 }, { 5, 5, 5, 0 } },
		{ bink::BINKSURFACE32A, 4, { 16, 8, 0, 24 }, { 8, 8, 8, 8 } },
		{ bink::BINKSURFACE4444, 2, { 8, 4, 0, 12 }, { 4, 4, 4, 4 } },
		{ bink::BINKSURFACE5551, 2, { 10, 5, 0, 15 }, { 5, 5, 5, 1 } },
	};
	OpenFile	file( TestMovies::Get().Silent() );
	bink::HBINK movie = file.Open();
	ASSERT_NE( movie, nullptr );
	ASSERT_EQ( bink::BinkDoFrame( movie ), 0 );
	const uint32_t w = movie->Width, h = movie->Height;
	for ( const Case &c : cases ) {
		SCOPED_TRACE( "copy type " + std::to_string( c.type ) );
		// The 12 spare bytes make the pitch differ from the row length: a 565 row of 640 pixels
		// takes 1280 bytes, its pitch is 1292. Code that steps by width instead of pitch then
		// lands on the wrong pixels.
		const int32_t		 pitch = static_cast<int32_t>( w * c.bytes + 12 );
		std::vector<uint8_t> pixels( static_cast<size_t>( pitch ) * h + 64, 0xCD );
		ASSERT_EQ( bink::BinkCopyToBuffer( movie, pixels.data(), pitch, h, 0, 0, c.type ), 0 );
		EXPECT_EQ( pixels[static_cast<size_t>( pitch ) * h], 0xCD ) << "written past the last row";
		EXPECT_EQ( pixels[w * c.bytes], 0xCD ) << "written past the row into the pitch's padding";
		for ( uint32_t bar = 0; bar < 8; bar++ ) {
			// The middle of a bar: at width 640 a bar is 80 pixels wide, so bar 3 is sampled at
			// 240 + 40 = 280.
			const uint32_t x = bar * w / 8 + w / 16;
			uint32_t	   value = 0;
			// Copies just the pixel's own bytes, since a 3-byte pixel is not aligned; the bytes
			// not copied stay zero from the initialisation.
			std::memcpy( &value, &pixels[static_cast<size_t>( h * 3 / 4 ) * pitch + x * c.bytes], c.bytes );
			uint32_t got[4];
			for ( int i = 0; i < 4; i++ ) {
				const uint32_t mask = ( 1u << c.bits[i] ) - 1u;
				// Stretches a channel to 0..255, so 16 of 31 becomes 131. A channel with no bits
				// has a mask of 0; it is taken as 255 before the division, which also lets the
				// opacity check below hold for types without alpha.
				got[i] = c.bits[i] == 0 ? 255u : ( ( value >> c.shift[i] ) & mask ) * 255u / mask;
			}
			for ( int i = 0; i < 3; i++ ) {
				// One quantisation step of the channel plus 8 for other losses: 9 at 8 bits, 12 at
				// 6, 16 at 5 and 24 at 4.
				const int tolerance = 8 + 256 / ( 1 << c.bits[i] );
				EXPECT_NEAR( static_cast<int>( got[i] ), bink::TEST_BAR_COLOURS[bar][i], tolerance ) << "bar " << bar << " channel " << i;
			}
			EXPECT_EQ( got[3], 255u ) << "a movie without an alpha plane is opaque";
		}
	}
	bink::BinkClose( movie );
}

TEST_F( MovieTest, CopiesClipToTheDestinationAndRefuseUnknownTypes ) {
	OpenFile	file( TestMovies::Get().Tiny() );
	bink::HBINK movie = file.Open();
	ASSERT_NE( movie, nullptr );
	std::vector<uint32_t> small( 20 * 10, 0x12345678u );
	ASSERT_EQ( bink::BinkDoFrame( movie ), 0 );
	EXPECT_NE( bink::BinkCopyToBuffer( movie, small.data(), 80, 10, 0, 0, 2 ), 0 );
	EXPECT_NE( bink::BinkCopyToBuffer( movie, small.data(), 0, 10, 0, 0, bink::BINKSURFACE32 ), 0 );
	// Twenty pixels by ten rows, plus an eleventh row as a guard. Placed at 4, 2, the 160 x 64
	// picture has to be cut to 16 x 8.
	std::vector<uint32_t> guarded( 20 * 11, 0x12345678u );
	ASSERT_EQ( bink::BinkCopyToBuffer( movie, guarded.data(), 80, 10, 4, 2, bink::BINKSURFACE32 ), 0 );
	EXPECT_EQ( guarded[0], 0x12345678u ) << "left of x";
	EXPECT_EQ( guarded[20 * 2 + 3], 0x12345678u );
	// Holds whatever the picture's colour: a written pixel is opaque, so its top byte is 255, not
	// 0x12.
	EXPECT_NE( guarded[20 * 2 + 4], 0x12345678u );
	// Catches rows that are not clipped in width too: the last one starts at index 184, and 160
	// pixels from there would run over index 200.
	EXPECT_EQ( guarded[20 * 10], 0x12345678u ) << "below the destination's height";
	bink::BinkClose( movie );
}

TEST_F( MovieTest, FramesAreDueOnTheTickClockAndDecodeInOrder ) {
	OpenFile	file( TestMovies::Get().Tiny() ); // 6 frames at 10 fps
	bink::HBINK movie = file.Open();
	ASSERT_NE( movie, nullptr );
	std::vector<uint32_t> pixels( 160 * 64 );
	for ( uint32_t n = 1; n <= movie->Frames; n++ ) {
		SCOPED_TRACE( "frame " + std::to_string( n ) );
		EXPECT_EQ( movie->FrameNum, n );
		// The first frame is due at once. Later ones come 100 ms apart, so the wait must still
		// hold at 99 ms and end with the last millisecond.
		if ( n > 1 ) {
			EXPECT_NE( bink::BinkWait( movie ), 0 );
			win::AdvanceVirtualClock( 99000000 );
			EXPECT_NE( bink::BinkWait( movie ), 0 );
			win::AdvanceVirtualClock( 1000000 );
		}
		EXPECT_EQ( bink::BinkWait( movie ), 0 );
		ASSERT_EQ( bink::BinkDoFrame( movie ), 0 );
		ASSERT_EQ( bink::BinkCopyToBuffer( movie, pixels.data(), 160 * 4, 64, 0, 0, bink::BINKSURFACE32 ), 0 );
		const uint32_t shown = ReadBlockNumber( [&]( uint32_t x, uint32_t y, uint8_t *c ) {
			const uint32_t v = pixels[y * 160 + x];
			c[0] = static_cast<uint8_t>( v >> 16 );
			c[1] = static_cast<uint8_t>( v >> 8 );
			c[2] = static_cast<uint8_t>( v );
		} );
		EXPECT_EQ( shown, n );
		bink::BinkNextFrame( movie );
	}
	EXPECT_EQ( movie->FrameNum, movie->Frames ) << "past the last frame it stays";
	bink::BinkClose( movie );
}

TEST_F( MovieTest, BadDataIsRefused ) {
	const std::vector<uint8_t> movie = TestMovies::Bytes( TestMovies::Get().Silent() );
	ASSERT_GT( movie.size(), 4000u );
	std::vector<uint8_t> second = movie;
	std::memcpy( second.data(), "KB2j", 4 );
	std::vector<uint8_t> noise( 4096 );
	for ( size_t i = 0; i < noise.size(); i++ ) {
		// A computed sequence rather than random numbers, so the same bytes are tried on each run.
		noise[i] = static_cast<uint8_t>( ( i * 2654435761u ) >> 13 );
	}
	std::vector<int16_t> tone( 44100 );
	for ( size_t i = 0; i < tone.size(); i++ ) {
		// 0.0627 radians a sample is about 440 Hz at 44100 samples a second. The sound encodes
		// properly, so its refusal below is due to the absent pictures and not to damaged data.
		tone[i] = static_cast<int16_t>( 8000.0 * std::sin( static_cast<double>( i ) * 0.0627 ) );
	}
	std::vector<uint8_t> ogg;
	ASSERT_TRUE( ov::EncodeVorbis( tone.data(), 44100, 1, 44100, 0.3f, 7, ogg ) );
	struct Case {
		const char			*name;
		std::vector<uint8_t> bytes;
	} cases[] = {
		{ "empty", {} },
		{ "one byte", { 0x1A } },
		{ "cut in its header", std::vector<uint8_t>( movie.begin(), movie.begin() + 200 ) },
		{ "second generation", second },
		{ "noise", noise },
		{ "sound without pictures", ogg },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		// With 16 bytes in front, the empty case is a file whose handle stands exactly at its end.
		const std::filesystem::path path = WithPrefix( "bad.bin", c.bytes, 16 );
		OpenFile					file( path, 16 );
		EXPECT_EQ( file.Open(), nullptr );
	}
	// A good movie, so that the flags alone can be the cause of the refusal.
	OpenFile file( TestMovies::Get().Silent() );
	EXPECT_EQ( file.Open( 0 ), nullptr ) << "only file handles are served";
	EXPECT_EQ( bink::BinkOpen( nullptr, bink::BINKFILEHANDLE ), nullptr );
}

TEST_F( MovieTest, ACutMovieEndsWithADecodingError ) {
	const std::vector<uint8_t>	movie = TestMovies::Bytes( TestMovies::Get().Silent() );
	const std::filesystem::path path = WithPrefix( "cut.webm", std::vector<uint8_t>( movie.begin(), movie.begin() + static_cast<std::ptrdiff_t>( movie.size() / 2 ) ), 0 );
	OpenFile					file( path );
	bink::HBINK					cut = file.Open();
	ASSERT_NE( cut, nullptr );
	uint32_t failedAt = 0;
	// Frames count from 1, which leaves 0 to mean that none has failed. The clock stands still
	// here, as decoding is called without asking BinkWait.
	for ( uint32_t n = 1; n <= cut->Frames && failedAt == 0; n++ ) {
		if ( bink::BinkDoFrame( cut ) != 0 ) {
			failedAt = n;
		}
		bink::BinkNextFrame( cut );
	}
	// The first frame must still decode, and the failure must come before the last one.
	EXPECT_GT( failedAt, 1u );
	EXPECT_LT( failedAt, cut->Frames );
	EXPECT_NE( bink::BinkDoFrame( cut ), 0 ) << "the movie stays failed";
	bink::BinkClose( cut );
}

TEST_F( MovieTest, TheToneReachesTheSoundDeviceUntilClose ) {
	ds::NullReset();
	ds::IDirectSound8 *sound = nullptr;
	ASSERT_EQ( ds::CreateDevice( ds::BACKEND_NULL, &sound ), ds::DS_OK );
	ASSERT_EQ( sound->SetCooperativeLevel( reinterpret_cast<win::HWND>( 0x1000 ), ds::DSSCL_PRIORITY ), ds::DS_OK );
	{
		// The fixture set the sound system without a device, so even a movie with a tone must
		// open, and create no buffer.
		OpenFile	silentFile( TestMovies::Get().Toned() );
		bink::HBINK quiet = silentFile.Open();
		ASSERT_NE( quiet, nullptr );
		EXPECT_EQ( ds::NullCallCount( ds::NULL_CALL_CREATE_BUFFER ), 0u ) << "no sound system: silent";
		bink::BinkClose( quiet );
	}
	EXPECT_NE( bink::BinkSetSoundSystem( bink::BinkOpenDirectSound, sound ), 0 );
	ds::NullCapture( true );
	OpenFile	file( TestMovies::Get().Toned() );
	bink::HBINK movie = file.Open();
	ASSERT_NE( movie, nullptr );
	EXPECT_EQ( ds::NullCallCount( ds::NULL_CALL_CREATE_BUFFER ), 1u );
	uint32_t shownFrames = 0;
	for ( int step = 0; step < 100; step++ ) { // 1 s in steps of 10 ms
		win::AdvanceVirtualClock( 10000000 );
		if ( bink::BinkWait( movie ) == 0 ) {
			ASSERT_EQ( bink::BinkDoFrame( movie ), 0 );
			shownFrames++;
			bink::BinkNextFrame( movie );
		}
	}
	// At 25 fps frames fall due at 0, 40, up to 1000 ms, which makes 26; the tolerance covers a
	// frame at either end.
	EXPECT_NEAR( shownFrames, 26u, 1u ) << "frames follow the sound's play cursor";
	std::vector<int16_t> mix;
	ds::NullTakeCapture( mix );
	ASSERT_GT( mix.size(), 2u * 44100u * 9u / 10u );
	// Drops the first 0.1 s, 4410 stereo pairs, so that the start of playback does not weigh on
	// the measurement.
	const std::vector<int16_t> tail( mix.begin() + 4410 * 2, mix.end() );
	EXPECT_GT( ToneEnergy( tail, 440.0 ), 100.0 * ToneEnergy( tail, 1000.0 ) );
	// A sine of amplitude A measures A * A / 4, so this asks for at least about 0.14 of full
	// scale; the ratio above would also pass for a very faint tone.
	EXPECT_GT( ToneEnergy( tail, 440.0 ), 0.005 );
	bink::BinkClose( movie );

	// a silent probe keeps the mixer going: nothing of the movie is heard after its close
	ds::WAVEFORMATEX		format = { ds::WAVE_FORMAT_PCM, 2, 44100, 44100 * 4, 4, 16, 0 };
	ds::DSBUFFERDESC		desc = { 36, ds::DSBCAPS_GETCURRENTPOSITION2, 44100 * 4, 0, &format, ds::DS3DALG_DEFAULT };
	ds::IDirectSoundBuffer *probe = nullptr;
	ASSERT_EQ( sound->CreateSoundBuffer( &desc, &probe, nullptr ), ds::DS_OK );
	ASSERT_EQ( probe->Play( 0, 0, ds::DSBPLAY_LOOPING ), ds::DS_OK );
	// Throws away what was captured up to here; the next take must hold only sound mixed after the
	// close.
	ds::NullTakeCapture( mix );
	win::AdvanceVirtualClock( 300000000 );
	probe->GetCurrentPosition( nullptr, nullptr );
	ds::NullTakeCapture( mix );
	ASSERT_GT( mix.size(), 2u * 44100u / 5u );
	// By the same measure this allows an amplitude of about 2 in 16-bit steps, practically
	// silence.
	EXPECT_LT( ToneEnergy( mix, 440.0 ), 1e-9 );
	probe->Release();
	// The device pointer is taken back from the movie player before the device is released, so it
	// is not left holding a dead one.
	bink::BinkSetSoundSystem( bink::BinkOpenDirectSound, nullptr );
	ds::NullCapture( false );
	sound->Release();
	ds::NullReset();
}
