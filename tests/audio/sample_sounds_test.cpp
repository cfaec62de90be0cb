/*
 * Builds an archive of sample sounds for each kind, opens it and checks what the engine reports
 * about its entries: format flags, length and whether a stream plays them to the end. The archives
 * live in a temporary directory made in SetUp, and each is built on first use and shared by the
 * later cases of its kind.
 */
#include <filesystem>
#include <map>
#include <random>

#include "SoundFixture.h"
#include "base/Q_ArchiveList.h"
#include "qz/SourceDir.h"
#include "tools/ArchiveWriter.h"
#include "tools/WaveSamples.h"

namespace {

// The sample sounds from the content table, played from their archives as the game does.
class SampleSoundsTest : public StreamFixture {
protected:
	void SetUp() override {
		StreamFixture::SetUp();
		// The random number keeps test runs at the same time out of each other's directory.
		dir = std::filesystem::temp_directory_path() / ( "qz_samples_" + std::to_string( std::random_device{}() ) );
		std::filesystem::create_directories( dir );
	}
	void TearDown() override {
		// The base fixture goes down first, then the archives close, and their files are deleted
		// last.
		StreamFixture::TearDown();
		CloseAllArchives();
		std::filesystem::remove_all( dir );
	}
	Q_ArchiveHandle Build( const char *kind ) {
		ArchiveWriter writer;
		std::string	  error;
		// EXPECT and not ASSERT, because a fatal assertion returns without a value, which this
		// function cannot do.
		EXPECT_TRUE( AddSampleSounds( kind, std::string( QZ_SOURCE_DIR ) + "/content", writer, error ) ) << error;
		const std::string file = ( dir / ( std::string( kind ) + ".zar" ) ).string();
		EXPECT_TRUE( writer.Write( file ) );
		Q_PathString path;
		path.AssignNarrow( file.c_str() );
		return OpenArchive( path, false );
	}
	std::filesystem::path dir;
};

TEST_F( SampleSoundsTest, EntriesProbeAndLastAsDescribed ) {
	struct Case {
		const char *kind;
		uint32_t	entry;
		uint32_t	flags;
		float		seconds;
		// False for the 0x221 entry, 16 bit mono at 22050 Hz: it is probed and measured like the
		// others but gets no voice.
		bool		plays;
	};
	const Case cases[] = {
		{ "SoundEffects", 0, 0x241, 0.15f, true },
		{ "SoundEffects", 1, 0x241, 0.4f, true },
		{ "SoundEffects", 2, 0x242, 2.0f, true },
		{ "SoundEffects", 3, 0x221, 0.5f, false },
		{ "SpeechFX", 0, 0x241, 1.0f, true },
		{ "SpeechFX", 1, 0x241, 0.6f, true },
		{ "SpeechFX", 2, 0x241, 0.5f, true },
		{ "Dialogue", 0, 0x241, 2.3456f, true }, // 103441 samples: a line of 2345 ms
		{ "Dialogue", 1, 0x241, 1.8f, true },
		{ "Music", 0, 0x242, 8.0f, true },
		{ "Music", 1, 0x242, 8.0f, true },
	};
	std::map<std::string, Q_ArchiveHandle> archives;
	for ( const Case &c : cases ) {
		if ( archives.count( c.kind ) == 0 ) {
			archives[c.kind] = Build( c.kind );
			ASSERT_NE( archives[c.kind], nullptr ) << c.kind;
		}
		Q_ArchiveHandle a = archives[c.kind];
		Q_SoundParams	p;
		// ProbeOgg runs only if ProbeWave refuses the entry, so p holds the flags from whichever
		// format fits.
		ASSERT_TRUE( Q_Sound::ProbeWave( p, c.entry, a ) || Q_Sound::ProbeOgg( p, c.entry, a ) ) << c.kind << c.entry;
		EXPECT_EQ( p.flags, c.flags ) << c.kind << c.entry;
		EXPECT_NEAR( Q_Sound::GetArchiveSoundLength( c.entry, a ), c.seconds, 0.001f ) << c.kind << c.entry;
		Q_SoundParams  request = Request( 100, false );
		const uint32_t h = Q_Sound::PlayStreamFromArchive( request, c.entry, a, OnEnd, reinterpret_cast<uintptr_t>( this ), 0.0f, 0.0f );
		EXPECT_EQ( h != 0, c.plays ) << c.kind << c.entry;
		if ( h != 0 ) {
			// 300 ticks of 40 ms are 12 s, enough for the longest sample of 8 s, and the bound
			// ends the loop if a stream does not finish.
			for ( int i = 0; i < 300 && Q_Sound::IsStreamActive( h ); i++ ) {
				Tick( 40 );
			}
			EXPECT_FALSE( Q_Sound::IsStreamActive( h ) ) << "plays out: " << c.kind << c.entry;
		}
	}
}

} // namespace
