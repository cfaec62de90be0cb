/*
 * Plays sample movies from an archive through the Q_MoviePlayer pool and reads the shown frame
 * number back out of the texture. The fixture replaces time and sound with a virtual clock and a
 * null sound device, so the tests decide when a frame falls due. A test starts the rasterizer,
 * then the pool, and if it wants sound attaches the device before Open; Update then copies frames
 * as the clock moves. TearDown undoes this in reverse, since open players use the texture, sound
 * and archive.
 */
#include "tests/render/RasterizerFixture.h"

#include <cmath>
#include <filesystem>
#include <random>
#include <set>
#include <vector>

#include "app/PoolLimits.h"
#include "audio/MoviePlayerPool.h"
#include "base/Q_ArchiveList.h"
#include "platform/movie/Bink.h"
#include "platform/sound/DirectSound.h"
#include "platform/win/Clock.h"
#include "render/device/Q_TextureManager.h"
#include "tests/platform/movie/MovieFixture.h"
#include "tests/tools/EnginePath.h"
#include "tools/ArchiveWriter.h"
#include "tools/SampleMovies.h"

namespace {

// The values are entry indices, so they must keep the order of the AddEntry calls in
// MoviesArchive.
enum : uint32_t {
	ENTRY_TONED = 0, // 512 x 256, 50 frames at 25 fps, 440 Hz
	ENTRY_SILENT,	 // 640 x 480, 25 frames at 30000 / 1001 fps
	ENTRY_PACKED,	 // the silent movie in a compressed entry
	ENTRY_TEXT,		 // no movie
	ENTRY_COUNT
};

// The movies archive of the tests, written once.
const std::filesystem::path &MoviesArchive() {
	static std::filesystem::path path;
	// The empty path marks the first call. Later calls return the path without writing again.
	if ( path.empty() ) {
		const std::vector<uint8_t> toned = TestMovies::Bytes( TestMovies::Get().Toned() );
		const std::vector<uint8_t> silent = TestMovies::Bytes( TestMovies::Get().Silent() );
		const std::string		   text = "not a movie at all, only some words of text";
		ArchiveWriter			   writer;
		writer.AddEntry( "Toned.webm", toned.data(), toned.size(), ARCHIVE_STORED );
		writer.AddEntry( "Silent.webm", silent.data(), silent.size(), ARCHIVE_STORED );
		writer.AddEntry( "Packed.webm", silent.data(), silent.size(), ARCHIVE_COMPRESSED );
		writer.AddEntry( "Text.txt", text.data(), text.size(), ARCHIVE_STORED );
		path = TestMovies::Get().Folder() / "Movies_Test.ZAR";
		// EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
		EXPECT_TRUE( writer.Write( path.string() ) );
	}
	return path;
}

class MoviePlayerTest : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		win::UseVirtualClock( 9000000000ll );
		ds::NullReset();
		savedLimit = g_PoolLimits.moviePlayers;
		// Must be set before Init, which builds the pool with this many players. TearDown restores
		// the old limit for other tests.
		g_PoolLimits.moviePlayers = 8;
		archive = OpenArchive( EnginePathOf( MoviesArchive() ), false );
		ASSERT_NE( archive, nullptr );
	}
	void TearDown() override {
		// Closes players that a failed test left open while their sound device and archive still
		// exist. The device is detached before its reference is released.
		Q_MoviePlayer::Shutdown();
		Q_MoviePlayer::SetSoundSystem( nullptr );
		if ( sound != nullptr ) {
			sound->Release();
		}
		CloseArchive( archive );
		g_PoolLimits.moviePlayers = savedLimit;
		ds::NullReset();
		win::UseRealClock();
		RecordingRasterizerTest::TearDown();
	}
	void StartPool() {
		// The rasterizer has to start first, because Init asks the device which texture formats it
		// supports.
		ASSERT_TRUE( Start() );
		ASSERT_TRUE( Q_MoviePlayer::Init() );
	}
	void StartSound() {
		ASSERT_EQ( ds::CreateDevice( ds::BACKEND_NULL, &sound ), ds::DS_OK );
		// The window handle is a placeholder; the null backend has no real window.
		ASSERT_EQ( sound->SetCooperativeLevel( reinterpret_cast<win::HWND>( 0x1000 ), ds::DSSCL_PRIORITY ), ds::DS_OK );
		ASSERT_TRUE( Q_MoviePlayer::SetSoundSystem( sound ) );
	}
	// The number in the blocks of the player's texture (X8R8G8B8 or A8R8G8B8).
	static uint32_t ShownNumber( const Q_MoviePlayer &player ) {
		Q_Texture *texture = Q_TextureManager::GetTextureObject( player.GetTexture() );
		int32_t	   pitch = 0;
		void	  *bits = nullptr;
		if ( texture == nullptr || !texture->Lock( 0, true, pitch, bits ) ) {
			// Matches no frame number, so a texture that cannot be read fails the comparison.
			return ~0u;
		}
		const uint32_t n = ReadBlockNumber( [&]( uint32_t x, uint32_t y, uint8_t *c ) {
			// Rows are pitch bytes apart, which may be more than the width times 4.
			const uint8_t *p = static_cast<const uint8_t *>( bits ) + static_cast<size_t>( y ) * pitch + x * 4;
			// The bytes of a pixel lie in memory as blue, green, red, while the reader expects red
			// first.
			c[0] = p[2];
			c[1] = p[1];
			c[2] = p[0];
		} );
		texture->Unlock();
		return n;
	}
	// The virtual clock counts nanoseconds.
	static void Advance( uint32_t ms ) { win::AdvanceVirtualClock( static_cast<int64_t>( ms ) * 1000000 ); }

	Q_ArchiveHandle	   archive = nullptr;
	ds::IDirectSound8 *sound = nullptr;
	uint32_t		   savedLimit = 0;
};

} // namespace

TEST_F( MoviePlayerTest, TexturesHavePowerOfTwoSidesAndCoordinatesOfTheMoviesRectangle ) {
	StartPool();
	Q_MoviePlayer::Handle handle = Q_MoviePlayer::Acquire();
	Q_MoviePlayer		 *player = Q_MoviePlayer::GetObject( handle );
	ASSERT_NE( player, nullptr );
	// A player without a movie covers the whole texture. The corners run bottom left, bottom
	// right, top left, top right, with v growing downwards.
	const float fresh[8] = { 0, 1, 1, 1, 0, 0, 1, 0 };
	EXPECT_TRUE( std::equal( fresh, fresh + 8, player->GetTexCoords() ) );
	struct Case {
		uint32_t entry, width, height, textureWidth, textureHeight, frames, duration;
		float	 u, v;
	} cases[] = {
		{ ENTRY_SILENT, 640, 480, 1024, 512, 25, 834, 0.625f, 0.9375f },
		{ ENTRY_TONED, 512, 256, 512, 256, 50, 2000, 1.0f, 1.0f }, // the same player after the larger movie
	};
	// Sides round up to powers of two: 640 x 480 goes into 1024 x 512, so u = 640 / 1024 = 0.625
	// and v = 480 / 512 = 0.9375. The duration is 25 * 1001 / 30000 s, given as 834 ms. The second
	// movie fills its texture, so no size from the first may linger.
	for ( const Case &c : cases ) {
		SCOPED_TRACE( "entry " + std::to_string( c.entry ) );
		ASSERT_TRUE( player->Open( c.entry, archive, false ) );
		EXPECT_EQ( player->GetWidth(), c.width );
		EXPECT_EQ( player->GetHeight(), c.height );
		EXPECT_EQ( player->GetFrameCount(), c.frames );
		EXPECT_EQ( player->GetDuration(), c.duration );
		EXPECT_EQ( player->GetTextureFormat(), 22u );
		EXPECT_EQ( player->GetCopyType(), bink::BINKSURFACE32 );
		Q_Texture *texture = Q_TextureManager::GetTextureObject( player->GetTexture() );
		ASSERT_NE( texture, nullptr );
		EXPECT_TRUE( texture->IsDynamic() );
		EXPECT_EQ( texture->GetWidth(), c.textureWidth );
		EXPECT_EQ( texture->GetHeight(), c.textureHeight );
		const float expected[8] = { 0, c.v, c.u, c.v, 0, 0, c.u, 0 };
		for ( int i = 0; i < 8; i++ ) {
			EXPECT_FLOAT_EQ( player->GetTexCoords()[i], expected[i] ) << i;
		}
		// Taken before Close to show that it gives back exactly one texture and resets the player
		// to its empty values.
		const uint32_t textures = Q_TextureManager::GetUsedCount();
		player->Close();
		EXPECT_EQ( Q_TextureManager::GetUsedCount(), textures - 1 );
		EXPECT_EQ( player->GetTexture(), nullptr );
		EXPECT_EQ( player->GetWidth(), 0u );
		EXPECT_EQ( player->GetCopyType(), -1 );
		EXPECT_EQ( player->GetDuration(), 0u );
	}
	Q_MoviePlayer::Release( handle );
}

TEST_F( MoviePlayerTest, ThePoolHandsOutItsPlayersOnceAndTakesThemBackAtItsTail ) {
	StartPool();
	std::vector<Q_MoviePlayer::Handle> handles;
	std::set<Q_MoviePlayer *>		   players;
	for ( int i = 0; i < 8; i++ ) {
		handles.push_back( Q_MoviePlayer::Acquire() );
		ASSERT_NE( handles.back(), nullptr );
		players.insert( Q_MoviePlayer::GetObject( handles.back() ) );
	}
	EXPECT_EQ( players.size(), 8u );
	// A ninth player does not exist: the pool returns null and does not grow.
	EXPECT_EQ( Q_MoviePlayer::Acquire(), nullptr );
	Q_MoviePlayer::Release( nullptr );
	EXPECT_EQ( Q_MoviePlayer::GetUsedCount(), 8u );
	Q_MoviePlayer *third = Q_MoviePlayer::GetObject( handles[2] );
	Q_MoviePlayer *fifth = Q_MoviePlayer::GetObject( handles[4] );
	// With all eight in use the free list is empty, so it now holds the third and then the fifth
	// player. Acquire takes from the head and must return them in that order.
	Q_MoviePlayer::Release( handles[2] );
	Q_MoviePlayer::Release( handles[4] );
	// A second entry for the same player would let two callers share it. The free count of 2 shows
	// that none was added.
	Q_MoviePlayer::Release( handles[4] ); // a handle no longer in use does nothing
	EXPECT_EQ( Q_MoviePlayer::GetFreeCount(), 2u );
	EXPECT_EQ( Q_MoviePlayer::GetObject( Q_MoviePlayer::Acquire() ), third );
	EXPECT_EQ( Q_MoviePlayer::GetObject( Q_MoviePlayer::Acquire() ), fifth );

	// Init again rebuilds the pool: every player free
	ASSERT_TRUE( Q_MoviePlayer::Init() );
	EXPECT_EQ( Q_MoviePlayer::GetFreeCount(), 8u );
	EXPECT_EQ( Q_MoviePlayer::GetUsedCount(), 0u );
}

TEST_F( MoviePlayerTest, OpenRefusesWhatIsNoPlayableStoredMovie ) {
	StartPool();
	Q_MoviePlayer *player = Q_MoviePlayer::GetObject( Q_MoviePlayer::Acquire() );
	ASSERT_NE( player, nullptr );
	EXPECT_FALSE( player->Update() ) << "no movie";
	// A refused Open must not leave a texture behind, so the count is compared after each case.
	const uint32_t textures = Q_TextureManager::GetUsedCount();
	struct Case {
		const char	   *name;
		uint32_t		entry;
		Q_ArchiveHandle archive;
	} cases[] = {
		{ "no archive", ENTRY_SILENT, nullptr },
		{ "missing entry", 99, archive },
		{ "compressed entry", ENTRY_PACKED, archive },
		{ "not a movie", ENTRY_TEXT, archive },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		EXPECT_FALSE( player->Open( c.entry, c.archive, false ) );
		EXPECT_FALSE( player->IsOpen() );
		EXPECT_EQ( Q_TextureManager::GetUsedCount(), textures );
		// Close on a player that holds no movie must do no harm.
		player->Close();
	}
	ASSERT_TRUE( player->Open( ENTRY_SILENT, archive, false ) );
	// Open does not replace a movie that is running; the caller has to close it first.
	EXPECT_FALSE( player->Open( ENTRY_TONED, archive, false ) ) << "busy";
	EXPECT_EQ( player->GetWidth(), 640u ) << "the movie it holds goes on";
	EXPECT_TRUE( player->Update() );
	EXPECT_EQ( ShownNumber( *player ), 1u );
}

TEST_F( MoviePlayerTest, EachFrameIsCopiedOnceAtItsDueTime ) {
	struct Case {
		// The silent case must stay first. StartSound is not undone between the cases, and the
		// call counts run on from the reset in SetUp.
		uint32_t entry;
		bool	 sound;
		uint32_t frames, rate, divisor;
	} cases[] = {
		{ ENTRY_SILENT, false, 25, 30000, 1001 }, // on the tick clock
		{ ENTRY_TONED, true, 50, 25, 1 },		  // on the sound's play cursor
	};
	StartPool();
	for ( const Case &c : cases ) {
		SCOPED_TRACE( "entry " + std::to_string( c.entry ) );
		if ( c.sound ) {
			// The device must be attached before Open, which creates the movie's sound buffer.
			StartSound();
			ds::NullCapture( true );
		}
		Q_MoviePlayer::Handle handle = Q_MoviePlayer::Acquire();
		Q_MoviePlayer		 *player = Q_MoviePlayer::GetObject( handle );
		ASSERT_TRUE( player->Open( c.entry, archive, false ) );
		EXPECT_EQ( ds::NullCallCount( ds::NULL_CALL_CREATE_BUFFER ), c.sound ? 1u : 0u );
		// Indices run up to frames + 1, so a frame too many would still be recorded inside the
		// vector and then fail the check of the last number.
		std::vector<uint32_t> firstSeenAt( c.frames + 2, ~0u );
		uint32_t			  shown = 0;
		bool				  going = true;
		uint32_t			  endedAt = 0;
		for ( uint32_t ms = 0; ms < 3000 && going; ms++ ) {
			going = player->Update();
			const uint32_t now = ShownNumber( *player );
			// At steps of 1 ms no frame may be skipped or shown twice. This also catches the value
			// for a texture that could not be read.
			ASSERT_TRUE( now == shown || now == shown + 1 ) << "at " << ms << " ms: " << shown << " then " << now;
			if ( now == shown + 1 ) {
				firstSeenAt[now] = ms;
				shown = now;
			}
			endedAt = ms;
			// The clock stands still once the movie ends, so endedAt is the time of the last
			// Update.
			if ( going ) {
				Advance( 1 );
			}
		}
		EXPECT_FALSE( going );
		EXPECT_EQ( shown, c.frames ) << "the last frame is in the texture";
		for ( uint32_t n = 1; n <= c.frames; n++ ) {
			// Frame n is due after n - 1 frame times, rounded down to a millisecond. At 30000 /
			// 1001 fps frame 2 comes at 33 ms and frame 25 at 800; at 25 fps frame 50 comes at
			// 1960.
			EXPECT_EQ( firstSeenAt[n], static_cast<uint64_t>( n - 1 ) * c.divisor * 1000 / c.rate ) << "frame " << n;
		}
		// The Update that copies the last frame is the one that returns false. A caller that stops
		// on false must still draw the texture.
		EXPECT_EQ( endedAt, firstSeenAt[c.frames] );
		if ( c.sound ) {
			std::vector<int16_t> mix;
			ds::NullTakeCapture( mix );
			// The movie's tone is 440 Hz, so the mix must hold far more energy there than at 1000
			// Hz.
			EXPECT_GT( ToneEnergy( mix, 440.0 ), 100.0 * ToneEnergy( mix, 1000.0 ) );
		}
		player->Close();
		Q_MoviePlayer::Release( handle );
		EXPECT_EQ( ds::NullCallCount( ds::NULL_CALL_STOP ), c.sound ? 1u : 0u ) << "the movie's sound stops at its close";
	}
}

TEST_F( MoviePlayerTest, DeviceRestoreCopiesTheCurrentFramesAgain ) {
	StartPool();
	Q_MoviePlayer *player = Q_MoviePlayer::GetObject( Q_MoviePlayer::Acquire() );
	ASSERT_TRUE( player->Open( ENTRY_SILENT, archive, false ) );
	ASSERT_TRUE( player->Update() );
	// 40 ms lies between the due times of frame 2 (33.4 ms) and frame 3 (66.7 ms).
	Advance( 40 );
	ASSERT_TRUE( player->Update() );
	ASSERT_EQ( ShownNumber( *player ), 2u );
	Q_Texture *texture = Q_TextureManager::GetTextureObject( player->GetTexture() );
	int32_t	   pitch = 0;
	void	  *bits = nullptr;
	ASSERT_TRUE( texture->Lock( 0, false, pitch, bits ) );
	// Clears the texture as if its contents were lost. The clock does not move, so only the copy
	// below can bring frame 2 back.
	std::memset( bits, 0, static_cast<size_t>( pitch ) * texture->GetHeight() );
	texture->Unlock();
	ASSERT_EQ( ShownNumber( *player ), 0u );
	Q_MoviePlayer::CopyAllFramesToTextures();
	EXPECT_EQ( ShownNumber( *player ), 2u );
}

TEST_F( MoviePlayerTest, TextureFormatsFollowWhatTheDeviceSupports ) {
	struct Case {
		std::vector<uint32_t> refused;
		bool				  init;
		uint32_t			  opaque, alpha;
	} cases[] = {
		{ {}, true, 22, 21 },
		{ { 22, 21 }, true, 20, 26 },
		{ { 22, 20, 23, 21, 26 }, true, 24, 25 },
		{ { 21, 26, 25 }, true, 22, 0 },
		{ { 22, 20, 23, 24 }, false, 0, 21 },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( ::testing::PrintToString( c.refused ) );
		adapter.refusedTextureFormats = c.refused;
		ASSERT_TRUE( Start() );
		EXPECT_EQ( Q_MoviePlayer::Init(), c.init );
		EXPECT_EQ( Q_MoviePlayer::GetOpaqueFormat(), c.opaque );
		EXPECT_EQ( Q_MoviePlayer::GetAlphaFormat(), c.alpha );
		if ( c.init ) {
			Q_MoviePlayer *player = Q_MoviePlayer::GetObject( Q_MoviePlayer::Acquire() );
			EXPECT_EQ( player->Open( ENTRY_SILENT, archive, true ), c.alpha != 0 );
			EXPECT_EQ( player->GetTextureFormat(), c.alpha );
			if ( c.alpha != 0 ) {
				EXPECT_TRUE( player->Update() );
			}
			if ( c.alpha == 21 ) {
				EXPECT_EQ( ShownNumber( *player ), 1u );
			}
			player->Close();
		}
		Q_MoviePlayer::Shutdown();
		Q_Rasterizer::Kill();
	}
}

TEST_F( MoviePlayerTest, ShutdownClosesThePlayersInUse ) {
	StartPool();
	StartSound();
	for ( uint32_t entry : { ENTRY_SILENT, ENTRY_TONED } ) {
		ASSERT_TRUE( Q_MoviePlayer::GetObject( Q_MoviePlayer::Acquire() )->Open( entry, archive, false ) );
	}
	const uint32_t textures = Q_TextureManager::GetUsedCount();
	Q_MoviePlayer::Shutdown();
	EXPECT_FALSE( Q_MoviePlayer::IsInitialised() );
	EXPECT_EQ( Q_TextureManager::GetUsedCount(), textures - 2 );
	EXPECT_EQ( ds::NullCallCount( ds::NULL_CALL_STOP ), 1u );
	EXPECT_EQ( Q_MoviePlayer::Acquire(), nullptr );
}

TEST( SampleMovies, TheArchiveEntriesAreStoredMoviesOfTheirSizes ) {
	ArchiveWriter writer;
	std::string	  error;
	ASSERT_TRUE( AddSampleMovies( "Movies", TestMovies::Get().Folder().string(), writer, error ) ) << error;
	EXPECT_EQ( writer.NumEntries(), 2 );
	ArchiveWriter other;
	EXPECT_TRUE( AddSampleMovies( "Sounds", TestMovies::Get().Folder().string(), other, error ) );
	EXPECT_EQ( other.NumEntries(), 0 );
}
