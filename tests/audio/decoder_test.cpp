/*
 * Feeds sound files built in memory to Q_WaveDecoder and Q_OggSource and checks the bytes, lengths
 * and end flags that come back. The wave tests share one path: a builder makes the file, Open
 * parses it, and ReadAll drains it until Read reports the end. SeekTime and Rewind move the same
 * read position, so a drained decoder needs one of them before it delivers again. Further tests
 * alter or cut the files, call the Ogg memory callbacks directly and read waves out of an archive.
 */
#include <cstring>
#include <filesystem>
#include <random>

#include "SoundFixture.h"
#include "audio/engine/Q_OggSource.h"
#include "audio/engine/Q_WaveDecoder.h"
#include "base/Q_ArchiveList.h"
#include "platform/sound/Vorbis.h"
#include "tools/ArchiveWriter.h"

namespace {

// 88200 bytes per second is 44100 samples of 2 bytes, so half a second of this format is 44100
// bytes.
const ds::WAVEFORMATEX MONO16 = { 1, 1, 44100, 88200, 2, 16, 0 };

// Reads the whole sound in reads of `step` bytes; returns the bytes delivered.
std::vector<uint8_t> ReadAll( Q_WaveDecoder &d, uint32_t step, int *reads = nullptr ) {
	std::vector<uint8_t> out;
	std::vector<uint8_t> buffer( step );
	// The pass limit keeps a decoder that never reports its end from hanging the test.
	for ( int i = 0; i < 100000; i++ ) {
		// Read takes the room in the buffer through n and returns the bytes written in it, so n
		// must be set again before each call.
		uint32_t   n = step;
		const bool end = d.Read( buffer.data(), n );
		EXPECT_LE( n, step );
		// The bytes are appended before the end flag is looked at, because the read that reports
		// the end may still deliver data.
		out.insert( out.end(), buffer.begin(), buffer.begin() + n );
		if ( reads != nullptr ) {
			( *reads )++;
		}
		if ( end ) {
			break;
		}
		// Zero bytes without the end would repeat for ever. With ADPCM this happens when step is
		// smaller than one decoded block.
		if ( n == 0 ) {
			ADD_FAILURE() << "no progress";
			break;
		}
	}
	return out;
}

std::vector<uint8_t> WithList( const std::vector<uint8_t> &pcm ) {
	WaveDescription d;
	d.before.push_back( { "LIST", std::vector<uint8_t>( 26, 'x' ) } );
	return BuildWave( d, pcm );
}

TEST( WaveDecoderTest, PcmYieldsItsDataAndSkipsOtherChunks ) {
	const std::vector<int16_t> samples = GenerateNoise( 0.5, 44100, 1, 0.5, 0.0, 3 );
	std::vector<uint8_t>	   pcm = SampleBytes( samples );
	// Fixes the data at exactly one second, 88200 bytes, whatever length the generator returned.
	// Added bytes are zero.
	pcm.resize( 88200 );
	const std::vector<uint8_t> files[] = { BuildWave( WaveDescription(), pcm ), WithList( pcm ) };
	for ( const std::vector<uint8_t> &file : files ) {
		Q_WaveDecoder d;
		ASSERT_TRUE( d.Open( file.data(), (uint32_t)file.size(), &MONO16, false ) );
		EXPECT_FLOAT_EQ( d.GetDuration(), 1.0f );
		EXPECT_EQ( d.GetDataSize(), 88200u );
		EXPECT_FLOAT_EQ( d.GetExpansionRatio(), 1.0f );
		EXPECT_EQ( ReadAll( d, 32768 ), pcm );
		d.Rewind();
		EXPECT_EQ( ReadAll( d, 1000 ), pcm );
		// SeekTime returns a byte offset into the decoded data: 0.25 s * 88200 = 22050.
		EXPECT_EQ( d.SeekTime( 0.25f ), 22050u );
		EXPECT_EQ( ReadAll( d, 4096 ).size(), 88200u - 22050u );
		EXPECT_EQ( d.SeekTime( 5.0f ), 88200u ) << "a seek lands at most at the data end";
		uint8_t	 byte;
		uint32_t n = 1;
		EXPECT_TRUE( d.Read( &byte, n ) );
		EXPECT_EQ( n, 0u );
		// With true the position wraps at the data size: 132300 - 88200 = 44100 bytes, which is
		// 0.5 s. The next line gives 44100 directly and needs no wrap.
		EXPECT_FLOAT_EQ( d.GetTime( 88200 + 44100, true ), 0.5f );
		EXPECT_FLOAT_EQ( d.GetTime( 44100, false ), 0.5f );
	}
}

// ADPCM: the fact count sets the length exactly, the last block's padding is dropped.
TEST( WaveDecoderTest, AdpcmYieldsTheFactCountAndSmallReadsWait ) {
	const std::vector<int16_t> samples = GenerateTone( 330.0, 1.0, 44100, 1, 0.5 );
	ASSERT_EQ( samples.size(), 44100u );
	const std::vector<uint8_t> file = BuildAdpcmWave( samples, 1, 44100 );
	Q_WaveDecoder			   d;
	ASSERT_TRUE( d.Open( file.data(), (uint32_t)file.size(), &MONO16, false ) );
	EXPECT_TRUE( d.IsCompressed() );
	// A block decodes to 2036 samples, so 44100 samples need 22 blocks. Those hold 44792 samples,
	// and the 692 beyond the fact count must not be delivered.
	EXPECT_EQ( d.GetFact(), 44100u );
	EXPECT_EQ( d.GetExpectedDecodedSize(), 88200u );
	EXPECT_FLOAT_EQ( d.GetDuration(), 1.0f );
	EXPECT_FLOAT_EQ( d.GetExpansionRatio(), 4.0f );
	// One decoded mono block is 2036 * 2 = 4072 bytes, so 1000 bytes cannot take one. The read
	// must leave the position alone, since the full read below still expects all 88200 bytes.
	uint8_t	 small[1000];
	uint32_t n = sizeof( small );
	EXPECT_FALSE( d.Read( small, n ) ) << "less than a block: nothing, and not the end";
	EXPECT_EQ( n, 0u );
	std::vector<uint8_t> all = ReadAll( d, 32768 );
	ASSERT_EQ( all.size(), 88200u );
	double error = 0.0;
	for ( size_t i = 0; i < samples.size(); i++ ) {
		int16_t s;
		memcpy( &s, &all[2 * i], 2 );
		error += std::abs( s - samples[i] );
	}
	// ADPCM is lossy, so the mean error per sample is bounded instead of comparing the bytes.
	EXPECT_LT( error / samples.size(), 400.0 );
	// After a seek the rest still ends at the fact count.
	const uint32_t offset = d.SeekTime( 0.5f );
	// Seeks land on block starts. The offset counts 4096 for each block, yet a block yields only
	// 4072 bytes, so the remainder is worked out from the block number: at offset 40960, 10 blocks
	// are skipped and 88200 - 40720 = 47480 bytes remain.
	EXPECT_EQ( offset % 4096, 0u );
	const uint32_t blocks = offset / 4096;
	EXPECT_EQ( ReadAll( d, 8000 ).size(), 88200u - blocks * 2036u * 2u );
	d.Rewind();
	EXPECT_EQ( ReadAll( d, 5000 ).size(), 88200u );
}

// Files the decoder refuses, and a file without data whose first read ends.
TEST( WaveDecoderTest, BadFilesAreRefused ) {
	const std::vector<uint8_t> pcm( 400, 0 );
	// Each case starts from a valid description and alters it through a captureless lambda, so a
	// refusal points to that change.
	auto					   withFormat = []( void ( *change )( WaveDescription						&) ) {
		  WaveDescription d;
		  change( d );
		  return BuildWave( d, std::vector<uint8_t>( 400, 0 ) );
	};
	auto adpcm = []( void ( *change )( WaveDescription & ) ) {
		WaveDescription d = AdpcmWaveDescription( 1, 44100, 1024, 100 );
		change( d );
		return BuildWave( d, std::vector<uint8_t>( 1024, 0 ) );
	};
	struct Case {
		const char			*what;
		std::vector<uint8_t> file;
	};
	// Where channels or rate is 0, the block size or byte rate is set to a nonzero value, so that
	// a zero there cannot be the cause of the refusal. The extension of 28 bytes is 4 bytes plus
	// six coefficient pairs of 4, one pair short of the standard seven.
	std::vector<Case> cases = {
		{ "channels 0", withFormat( []( WaveDescription &d ) { d.channels = 0; d.blockAlign = 2; } ) },
		{ "rate 0", withFormat( []( WaveDescription &d ) { d.rate = 0; d.bytesPerSecond = 1; } ) },
		{ "tag 3", withFormat( []( WaveDescription &d ) { d.formatTag = 3; } ) },
		{ "adpcm bits 3", adpcm( []( WaveDescription &d ) { d.bits = 3; } ) },
		{ "adpcm block 8193", adpcm( []( WaveDescription &d ) { d.blockAlign = 8193; } ) },
		{ "adpcm six pairs", adpcm( []( WaveDescription &d ) { d.extension.resize( 28 ); } ) },
		{ "adpcm no extension", adpcm( []( WaveDescription &d ) { d.extended = false; } ) },
	};
	std::vector<uint8_t> good = BuildWave( WaveDescription(), pcm );
	std::vector<uint8_t> notRiff = good, notWave = good, shortFormat = good, longFormat = good;
	memcpy( notRiff.data(), "RIFX", 4 );
	memcpy( notWave.data() + 8, "WAVF", 4 );
	// The fmt size is the little-endian value at offset 16 and its body starts at 20. 15 is one
	// less than the 16 bytes of the basic fields, and 0x01F0 claims 496 bytes.
	shortFormat[16] = 15;
	longFormat[16] = 0xF0;
	longFormat[17] = 0x01;
	std::vector<uint8_t> noRate = good, noBlock = good;
	// Offset 28 is the byte rate and offset 32 the block size, both inside the fmt body.
	memset( noRate.data() + 28, 0, 4 );
	memset( noBlock.data() + 32, 0, 2 );
	cases.push_back( { "bytes per second 0", noRate } );
	cases.push_back( { "block 0", noBlock } );
	cases.push_back( { "not RIFF", notRiff } );
	cases.push_back( { "not WAVE", notWave } );
	cases.push_back( { "fmt of 15", shortFormat } );
	cases.push_back( { "fmt past the end", longFormat } );
	for ( const Case &c : cases ) {
		Q_WaveDecoder d;
		EXPECT_FALSE( d.Open( c.file.data(), (uint32_t)c.file.size(), &MONO16, false ) ) << c.what;
		EXPECT_FALSE( d.IsOpen() ) << c.what;
		Q_SoundParams p;
		// The probe must refuse the same files as Open.
		EXPECT_FALSE( Q_Sound::ProbeWave( p, c.file.data(), (uint32_t)c.file.size() ) ) << c.what;
	}

	WaveDescription none;
	none.hasData = false;
	const std::vector<uint8_t> noData = BuildWave( none, {} );
	Q_WaveDecoder			   d;
	ASSERT_TRUE( d.Open( noData.data(), (uint32_t)noData.size(), &MONO16, false ) );
	uint8_t	 buffer[64];
	uint32_t n = sizeof( buffer );
	EXPECT_TRUE( d.Read( buffer, n ) );
	EXPECT_EQ( n, 0u );

	// A RIFF size and a data size beyond the bytes present stop at the bytes present.
	std::vector<uint8_t> cut = good;
	cut.resize( cut.size() - 100 );
	// The decoder still holds the file without data here, so this also checks that Open replaces
	// an open file. Of the 400 data bytes, 300 are left.
	ASSERT_TRUE( d.Open( cut.data(), (uint32_t)cut.size(), &MONO16, false ) );
	EXPECT_EQ( d.GetDataSize(), 300u );
	EXPECT_EQ( ReadAll( d, 256 ).size(), 300u );
}

// A wave and an Ogg Vorbis file cut at every byte open or fail cleanly and read what they hold.
TEST( WaveDecoderTest, FilesCutAtEveryByteFailCleanly ) {
	const std::vector<uint8_t> files[] = {
		WithList( SampleBytes( GenerateTone( 500, 0.01, 44100, 1, 0.4 ) ) ),
		BuildAdpcmWave( GenerateTone( 500, 0.03, 44100, 2, 0.4 ), 2, 44100, 512 ),
	};
	const ds::WAVEFORMATEX stereo = { 1, 2, 44100, 176400, 4, 16, 0 };
	for ( const std::vector<uint8_t> &file : files ) {
		for ( uint32_t size = 0; size <= file.size(); size++ ) {
			// The prefix gets its own allocation of exactly size bytes, so a read beyond it leaves
			// the buffer instead of landing in the rest of the file.
			std::vector<uint8_t> prefix( file.begin(), file.begin() + size );
			Q_WaveDecoder		 d;
			// Either answer from Open is accepted. What counts is that ReadAll sees progress and
			// never more bytes than it asked for.
			if ( d.Open( prefix.data(), size, &stereo, false ) ) {
				ReadAll( d, 4096 );
			}
			Q_SoundParams p;
			Q_Sound::ProbeWave( p, prefix.data(), size );
		}
	}
	std::vector<uint8_t>	   ogg;
	const std::vector<int16_t> tone = GenerateTone( 500, 0.1, 11025, 1, 0.4 );
	ASSERT_TRUE( ov::EncodeVorbis( tone.data(), (uint32_t)tone.size(), 1, 11025, 0.0f, 3, ogg ) );
	std::vector<uint8_t> buffer( 8192 );
	// Steps one byte at a time through the first and last 200 bytes and seven in between, which
	// saves time and still ends on the complete file.
	for ( uint32_t size = 0; size <= ogg.size(); size += ( size < 200 || size + 200 > ogg.size() ) ? 1 : 7 ) {
		std::vector<uint8_t> prefix( ogg.begin(), ogg.begin() + size );
		Q_OggSource			 s;
		if ( s.Open( prefix.data(), size ) ) {
			for ( int i = 0; i < 100; i++ ) {
				uint32_t n = (uint32_t)buffer.size();
				if ( s.Read( buffer.data(), n ) ) {
					break;
				}
			}
		}
	}
}

// Ogg Vorbis: memory seeks stay inside the data, a read at the end gives 0, damage ends the stream.
TEST( OggSourceTest, MemorySeeksAndDamage ) {
	std::vector<uint8_t>	   ogg;
	const std::vector<int16_t> tone = GenerateTone( 440, 1.0, 22050, 2, 0.4 );
	ASSERT_TRUE( ov::EncodeVorbis( tone.data(), 22050, 2, 22050, 0.2f, 11, ogg ) );
	Q_SoundParams p;
	ASSERT_TRUE( Q_Sound::ProbeOgg( p, ogg.data(), (uint32_t)ogg.size() ) );
	EXPECT_EQ( p.flags, 0x222u ) << "a 22.05 kHz stream fits none of the game's voices";
	EXPECT_EQ( p.decoderKind, 1 );

	Q_OggSource s;
	ASSERT_TRUE( s.Open( ogg.data(), (uint32_t)ogg.size() ) );
	EXPECT_EQ( Q_OggSource::SeekCallback( &s, 10, ov::SEEK_ORIGIN_SET ), 0 );
	// From 10, a step of -11 would reach -1. A refused seek must leave the position as it was,
	// which the tell after it confirms.
	EXPECT_EQ( Q_OggSource::SeekCallback( &s, -11, ov::SEEK_ORIGIN_CUR ), -1 );
	EXPECT_EQ( Q_OggSource::TellCallback( &s ), 10 );
	EXPECT_EQ( Q_OggSource::SeekCallback( &s, 1, ov::SEEK_ORIGIN_END ), -1 );
	EXPECT_EQ( Q_OggSource::TellCallback( &s ), 10 );
	// The end itself is a valid position, one byte further is not.
	EXPECT_EQ( Q_OggSource::SeekCallback( &s, 0, ov::SEEK_ORIGIN_END ), 0 );
	uint8_t byte = 0;
	EXPECT_EQ( Q_OggSource::ReadCallback( &byte, 1, 1, &s ), 0u );
	EXPECT_EQ( Q_OggSource::SeekCallback( &s, 0, 7 ), -1 );
	s.Close();

	std::vector<uint8_t> damaged = ogg;
	std::mt19937		 random( 5 );
	// Damage the audio pages only: they follow the third page start.
	size_t				 audio = 0;
	// The loop stops one byte past the start of the third page, because audio is advanced before
	// the page count is tested.
	for ( int pages = 0; pages < 3 && audio < damaged.size(); audio++ ) {
		pages += memcmp( damaged.data() + audio, "OggS", 4 ) == 0 ? 1 : 0;
	}
	ASSERT_LT( audio + 200, damaged.size() );
	for ( size_t i = audio + 100; i < damaged.size(); i += 97 ) {
		// The OR with 1 makes the mask nonzero, so every chosen byte really changes. The fixed
		// seed repeats the same damage on each run.
		damaged[i] ^= (uint8_t)( random() | 1 );
	}
	ASSERT_TRUE( s.Open( damaged.data(), (uint32_t)damaged.size() ) );
	std::vector<uint8_t> buffer( 4096 );
	uint64_t			 total = 0;
	int					 reads = 0;
	for ( ; reads < 1000; reads++ ) {
		uint32_t   n = (uint32_t)buffer.size();
		const bool end = s.Read( buffer.data(), n );
		ASSERT_LE( n, buffer.size() );
		total += n;
		if ( end ) {
			break;
		}
	}
	EXPECT_LT( reads, 1000 );
	// A stereo frame is 4 bytes. Damage may lose sound but must not produce more than was encoded.
	EXPECT_LE( total, 22050u * 4u );
}

// The archive forms read through the entry.
TEST( WaveDecoderTest, ArchiveFormsReadTheEntry ) {
	// The random suffix keeps simultaneous runs out of each other's folder.
	const std::filesystem::path dir =
		std::filesystem::temp_directory_path() / ( "qz_sound_" + std::to_string( std::random_device{}() ) );
	std::filesystem::create_directories( dir );
	ArchiveWriter			   writer;
	std::vector<uint8_t>	   pcm = SampleBytes( GenerateTone( 220, 1.0, 44100, 1, 0.5 ) );
	const std::vector<uint8_t> wave = WithList( pcm );
	const std::vector<uint8_t> adpcm = BuildAdpcmWave( GenerateTone( 220, 1.0, 44100, 1, 0.5 ), 1, 44100 );
	// Entries are opened by index in the order they are added: 0 is stored, 1 is compressed, and 2
	// does not exist.
	writer.AddEntry( "a.wav", wave.data(), wave.size(), ARCHIVE_STORED );
	writer.AddEntry( "b.wav", adpcm.data(), adpcm.size(), ARCHIVE_COMPRESSED );
	ASSERT_TRUE( writer.Write( ( dir / "s.zar" ).string() ) );
	Q_PathString path;
	path.AssignNarrow( ( dir / "s.zar" ).string().c_str() );
	Q_ArchiveHandle archive = OpenArchive( path, false );
	ASSERT_NE( archive, nullptr );
	Q_WaveDecoder d;
	ASSERT_TRUE( d.OpenFromArchive( 0, archive, &MONO16, false ) );
	EXPECT_EQ( ReadAll( d, 30000 ), pcm );
	ASSERT_TRUE( d.OpenFromArchive( 1, archive, &MONO16, false ) );
	EXPECT_EQ( ReadAll( d, 30000 ).size(), 88200u );
	EXPECT_FALSE( d.OpenFromArchive( 2, archive, &MONO16, false ) );
	// The decoder reads through the archive, so it is closed first, then the archives, and the
	// folder is deleted last.
	d.Close();
	CloseAllArchives();
	std::filesystem::remove_all( dir );
}

} // namespace
