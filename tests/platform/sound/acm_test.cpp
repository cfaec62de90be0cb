/*
 * Checks the ADPCM to 16-bit PCM converter against a second decoder, against hand-worked byte
 * counts and against formats it has to refuse. Samples made by the generators are encoded by the
 * project's own encoder, then pass through a stream that is opened, given a prepared header,
 * converted, unprepared and closed, in that order. The header carries both the buffers and the
 * results: the used lengths tell how much source was eaten and how much output is valid. The
 * comparison with libsndfile goes through a temporary file, while the other tests work on memory
 * alone.
 */
#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "platform/sound/Acm.h"
#include "tools/AdpcmEncoder.h"
#include "tools/WaveGenerators.h"

namespace {

// Converts a whole tool-made ADPCM file's data with our converter (whole blocks, then the rest).
std::vector<int16_t> DecodeOurs( const std::vector<uint8_t> &file, uint16_t channels, uint32_t rate, uint16_t blockAlign ) {
	// The block align handed in here has to be the one the file was built with, because it decides
	// where each block header is looked for.
	const WaveDescription d = AdpcmWaveDescription( channels, rate, blockAlign, 0 );
	// The format is a 18-byte header (2+2+4+4+2+2+2) with the coefficient table directly behind
	// it, so both live in one byte buffer and the copy below starts at offset 18.
	std::vector<uint8_t>  format( 18 + d.extension.size() );
	ds::WAVEFORMATEX	 *src = reinterpret_cast<ds::WAVEFORMATEX *>( format.data() );
	*src = { 2, channels, rate, d.bytesPerSecond, blockAlign, 4, (uint16_t)d.extension.size() };
	memcpy( format.data() + 18, d.extension.data(), d.extension.size() );
	// The target keeps channels and rate and changes only the coding; for 44100 Hz stereo this
	// gives 4 bytes a frame and 176400 bytes a second.
	const ds::WAVEFORMATEX dst = { 1, channels, rate, rate * 2u * channels, (uint16_t)( 2 * channels ), 16, 0 };
	acm::HACMSTREAM		   stream = nullptr;
	EXPECT_EQ( acm::acmStreamOpen( &stream, nullptr, src, &dst, nullptr, 0, 0, 0 ), acm::MMSYSERR_NOERROR );
	// The data chunk follows the fact chunk: find "data".
	size_t	 at = 12;
	uint32_t size = 0;
	// Chunks start after the 12-byte RIFF header. Each has a 4-byte name and a 4-byte size, so the
	// next one lies 8 + size bytes further on; after the break, size holds the length of the data
	// chunk.
	while ( at + 8 <= file.size() ) {
		memcpy( &size, &file[at + 4], 4 );
		if ( memcmp( &file[at], "data", 4 ) == 0 ) {
			break;
		}
		at += 8 + size;
	}
	std::vector<uint8_t> data( file.begin() + (ptrdiff_t)at + 8, file.begin() + (ptrdiff_t)( at + 8 + size ) );
	// One source byte holds two 4-bit codes and becomes two 16-bit samples, so four times the
	// input is enough. A block header expands less than that: 7 bytes a channel give two samples,
	// 4 bytes.
	std::vector<uint8_t> out( data.size() * 4 + 64 );
	acm::ACMSTREAMHEADER h = {};
	h.cbStruct = acm::ACMSTREAMHEADER_SIZE;
	h.pbSrc = data.data();
	h.cbSrcLength = (uint32_t)data.size();
	h.pbDst = out.data();
	h.cbDstLength = (uint32_t)out.size();
	EXPECT_EQ( acm::acmStreamPrepareHeader( stream, &h, 0 ), acm::MMSYSERR_NOERROR );
	EXPECT_EQ( acm::acmStreamConvert( stream, &h, 0 ), acm::MMSYSERR_NOERROR );
	// Without the block align flag the tail is converted too, so no source byte may be left over.
	EXPECT_EQ( h.cbSrcLengthUsed, data.size() );
	acm::acmStreamUnprepareHeader( stream, &h, 0 );
	acm::acmStreamClose( stream, 0 );
	// The used length is in bytes; halving it gives samples over all channels, and the unused end
	// of the output buffer is dropped.
	std::vector<int16_t> pcm( h.cbDstLengthUsed / 2 );
	memcpy( pcm.data(), out.data(), pcm.size() * 2 );
	return pcm;
}

// Decodes the file with libsndfile, which reads it from disk here. If it cannot be opened the
// result is empty, and the caller's size check then fails.
std::vector<int16_t> DecodeIndependently( const std::vector<uint8_t> &file ) {
	// The random number keeps test runs that go on at the same time from sharing a file.
	const std::filesystem::path path =
		std::filesystem::temp_directory_path() / ( "qz_adpcm_" + std::to_string( std::random_device{}() ) + ".wav" );
	{
		// The inner scope closes the stream, which flushes it, before libsndfile opens the same
		// path.
		std::ofstream out( path, std::ios::binary );
		out.write( reinterpret_cast<const char *>( file.data() ), (std::streamsize)file.size() );
	}
	SF_INFO				 info = {};
	SNDFILE				*sf = sf_open( path.string().c_str(), SFM_READ, &info );
	std::vector<int16_t> pcm;
	if ( sf != nullptr ) {
		pcm.resize( (size_t)info.frames * (size_t)info.channels );
		// The count is in frames, not samples, so the vector above was sized as frames times
		// channels.
		sf_readf_short( sf, pcm.data(), info.frames );
		sf_close( sf );
	}
	std::filesystem::remove( path );
	return pcm;
}

// Our decoder of tool-made files equals an independent one, sample for sample, up to the fact count.
TEST( AcmTest, DecoderEqualsAnIndependentOne ) {
	struct Case {
		uint16_t channels;
		uint32_t rate;
		uint16_t blockAlign;
		double	 seconds;
	};
	const Case cases[] = { { 1, 44100, 1024, 0.7 }, { 2, 44100, 2048, 0.5 }, { 1, 22050, 512, 0.3 }, { 2, 11025, 512, 0.25 } };
	for ( const Case &c : cases ) {
		std::vector<int16_t>	   samples = GenerateTone( 523.0, c.seconds, c.rate, c.channels, 0.6 );
		const std::vector<int16_t> noise = GenerateNoise( c.seconds, c.rate, c.channels, 0.3, 3.0, 99 );
		for ( size_t i = 0; i < samples.size(); i++ ) {
			// The noise changes sign from one sample to the next. In interleaved stereo that makes
			// it opposite on the two sides, so swapped or mixed channels would show. The sum is an
			// int and is clamped before it is narrowed.
			samples[i] = (int16_t)std::clamp( samples[i] + noise[i] * ( i % 2 ? 1 : -1 ), -32768, 32767 );
		}
		const std::vector<uint8_t> file = BuildAdpcmWave( samples, c.channels, c.rate, c.blockAlign );
		const std::vector<int16_t> theirs = DecodeIndependently( file );
		const std::vector<int16_t> ours = DecodeOurs( file, c.channels, c.rate, c.blockAlign );
		// Both decode whole blocks; the fact count says where the sound ends.
		ASSERT_GE( theirs.size(), samples.size() ) << c.channels << " " << c.rate;
		ASSERT_GE( ours.size(), samples.size() );
		for ( size_t i = 0; i < samples.size(); i++ ) {
			ASSERT_EQ( ours[i], theirs[i] ) << "sample " << i << " channels " << c.channels;
		}
		// And the encoding is close to the source.
		double error = 0.0;
		for ( size_t i = 0; i < samples.size(); i++ ) {
			error += std::abs( (double)ours[i] - samples[i] );
		}
		// The bound is the mean absolute difference, 1500 out of a full scale of 32768. It catches
		// an encoder and two decoders that agree on the wrong sound.
		EXPECT_LT( error / samples.size(), 1500.0 );
	}
}

// With BLOCKALIGN only whole blocks convert, and only while the destination holds a whole block;
// without it the rest converts as a short block; a bad predictor index gives a silent block.
TEST( AcmTest, BlockAlignmentShortBlocksAndBadPredictors ) {
	const std::vector<int16_t> samples = GenerateTone( 440.0, 0.2, 44100, 1, 0.5 );
	const uint16_t			   blockAlign = 256;
	// A mono block has a 7-byte header holding two samples, then two codes a byte: ( 256 - 7 ) * 2
	// + 2 = 500 samples, or 1000 bytes of output.
	const uint32_t			   perBlock = acm::AdpcmSamplesPerBlock( blockAlign, 1 );
	EXPECT_EQ( perBlock, 500u );
	std::vector<uint8_t>  blocks = EncodeAdpcm( samples, 1, blockAlign );
	const WaveDescription d = AdpcmWaveDescription( 1, 44100, blockAlign, 0 );
	std::vector<uint8_t>  format( 18 + d.extension.size() );
	*reinterpret_cast<ds::WAVEFORMATEX *>( format.data() ) = { 2, 1, 44100, d.bytesPerSecond, blockAlign, 4, 32 };
	memcpy( format.data() + 18, d.extension.data(), d.extension.size() );
	const ds::WAVEFORMATEX dst = { 1, 1, 44100, 88200, 2, 16, 0 };
	acm::HACMSTREAM		   stream = nullptr;
	ASSERT_EQ( acm::acmStreamOpen( &stream, nullptr, reinterpret_cast<ds::WAVEFORMATEX *>( format.data() ), &dst, nullptr,
								   0, 0, 0 ),
			   acm::MMSYSERR_NOERROR );
	std::vector<uint8_t> out( 8 * perBlock * 2 );
	struct Case {
		uint32_t source;
		uint32_t destination;
		uint32_t flags;
		uint32_t sourceUsed;
		uint32_t destinationUsed;
	};
	// The source is three blocks and 100 bytes. With the flag 768 bytes are used; without it the
	// rest adds 93 * 2 + 2 = 188 samples, 376 bytes. In the third case 2999 bytes of room hold
	// only two whole blocks. In the last, 5 bytes are less than a header: they count as used but
	// give no output.
	const Case cases[] = {
		{ 3 * 256 + 100, (uint32_t)out.size(), acm::ACM_STREAMCONVERTF_BLOCKALIGN, 768, 3 * 1000 },
		{ 3 * 256 + 100, (uint32_t)out.size(), 0, 868, 3 * 1000 + ( ( 100 - 7 ) * 2 + 2 ) * 2 },
		{ 3 * 256, 2 * 1000 + 999, acm::ACM_STREAMCONVERTF_BLOCKALIGN, 512, 2000 },
		{ 5, (uint32_t)out.size(), 0, 5, 0 },
	};
	for ( const Case &c : cases ) {
		acm::ACMSTREAMHEADER h = {};
		h.cbStruct = acm::ACMSTREAMHEADER_SIZE;
		h.pbSrc = blocks.data();
		h.cbSrcLength = c.source;
		h.pbDst = out.data();
		h.cbDstLength = c.destination;
		// Conversion is refused until the header has been prepared, and the same header then
		// works.
		ASSERT_EQ( acm::acmStreamConvert( stream, &h, c.flags ), acm::ACMERR_UNPREPARED );
		acm::acmStreamPrepareHeader( stream, &h, 0 );
		ASSERT_EQ( acm::acmStreamConvert( stream, &h, c.flags ), acm::MMSYSERR_NOERROR );
		EXPECT_EQ( h.cbSrcLengthUsed, c.sourceUsed ) << c.source;
		EXPECT_EQ( h.cbDstLengthUsed, c.destinationUsed ) << c.source;
		acm::acmStreamUnprepareHeader( stream, &h, 0 );
	}
	// A mono block starts with its predictor index, so byte 256 is the index of the second block;
	// the valid ones are 0 to 6.
	blocks[256] = 7; // second block: no eighth pair
	acm::ACMSTREAMHEADER h = {};
	h.cbStruct = acm::ACMSTREAMHEADER_SIZE;
	h.pbSrc = blocks.data();
	h.cbSrcLength = 512;
	h.pbDst = out.data();
	h.cbDstLength = (uint32_t)out.size();
	acm::acmStreamPrepareHeader( stream, &h, 0 );
	acm::acmStreamConvert( stream, &h, acm::ACM_STREAMCONVERTF_BLOCKALIGN );
	ASSERT_EQ( h.cbDstLengthUsed, 2000u );
	// The silent block still takes its full 1000 bytes. Earlier cases left decoded tone in this
	// range, so zeros here mean that the converter wrote them.
	for ( uint32_t i = 1000; i < 2000; i++ ) {
		ASSERT_EQ( out[i], 0 ) << i;
	}
	acm::acmStreamUnprepareHeader( stream, &h, 0 );

	// Every code 7 (the largest adaptation) from the largest step: the step keeps growing and the output
	// saturates instead of the arithmetic overflowing.
	std::vector<uint8_t> hostile( blockAlign, 0x77 );
	// Header by hand: predictor 0, step 0x7FFF with the low byte first, then two 16-bit start
	// samples of zero.
	hostile[0] = 0;
	hostile[1] = 0xFF;
	hostile[2] = 0x7F;
	std::fill( hostile.begin() + 3, hostile.begin() + 7, 0 );
	acm::ACMSTREAMHEADER g = {};
	g.cbStruct = acm::ACMSTREAMHEADER_SIZE;
	g.pbSrc = hostile.data();
	g.cbSrcLength = blockAlign;
	g.pbDst = out.data();
	g.cbDstLength = (uint32_t)out.size();
	acm::acmStreamPrepareHeader( stream, &g, 0 );
	ASSERT_EQ( acm::acmStreamConvert( stream, &g, acm::ACM_STREAMCONVERTF_BLOCKALIGN ), acm::MMSYSERR_NOERROR );
	ASSERT_EQ( g.cbDstLengthUsed, 2 * perBlock );
	int16_t last;
	memcpy( &last, out.data() + g.cbDstLengthUsed - 2, 2 );
	// From two zero samples the first code already gives 7 * 32767 = 229369, which has to clip to
	// 32767 and not wrap to a negative value.
	EXPECT_EQ( last, 32767 );
	acm::acmStreamUnprepareHeader( stream, &g, 0 );
	acm::acmStreamClose( stream, 0 );
}

// Each case takes a valid pair of formats and spoils one field, so a refusal can only come from
// that field.
TEST( AcmTest, OpenRefusesFormatsItCannotConvert ) {
	const WaveDescription d = AdpcmWaveDescription( 1, 44100, 1024, 0 );
	std::vector<uint8_t>  format( 18 + d.extension.size() );
	// The coefficients are copied once; the loop below replaces only the header in front of them.
	memcpy( format.data() + 18, d.extension.data(), d.extension.size() );
	ds::WAVEFORMATEX	  *src = reinterpret_cast<ds::WAVEFORMATEX *>( format.data() );
	const ds::WAVEFORMATEX good = { 2, 1, 44100, d.bytesPerSecond, 1024, 4, 32 };
	const ds::WAVEFORMATEX pcm16 = { 1, 1, 44100, 88200, 2, 16, 0 };
	struct Case {
		const char		*what;
		ds::WAVEFORMATEX source;
		ds::WAVEFORMATEX target;
	};
	ds::WAVEFORMATEX bits3 = good, block6 = good, shortExt = good, stereoTarget = pcm16, rate22 = pcm16, pcmSource = good;
	bits3.wBitsPerSample = 3;
	// One byte less than the 7-byte mono block header.
	block6.nBlockAlign = 6;
	// The full extension is 32 bytes: two 16-bit counts and seven coefficient pairs of 4 bytes.
	// With 20 there is room for four pairs.
	shortExt.cbSize = 20;
	stereoTarget.nChannels = 2;
	rate22.nSamplesPerSec = 22050;
	pcmSource.wFormatTag = 1;
	const Case cases[] = {
		{ "bits", bits3, pcm16 },
		{ "block below the header", block6, pcm16 },
		{ "coefficients cut", shortExt, pcm16 },
		{ "other channels", good, stereoTarget },
		{ "other rate", good, rate22 },
		{ "not ADPCM", pcmSource, pcm16 },
	};
	for ( const Case &c : cases ) {
		*src = c.source;
		// Starts as a non-null value so that the null check below proves the failed open cleared
		// it.
		acm::HACMSTREAM stream = reinterpret_cast<acm::HACMSTREAM>( 1 );
		EXPECT_EQ( acm::acmStreamOpen( &stream, nullptr, src, &c.target, nullptr, 0, 0, 0 ), acm::ACMERR_NOTPOSSIBLE ) << c.what;
		EXPECT_EQ( stream, nullptr );
	}
}

} // namespace
