/*
 * Runs the Vorbis encoder and decoder against each other in memory. The decoder reaches the
 * encoded bytes only through four callbacks, which share a cursor and a count of closes, so the
 * tests can also see who closes the source and when. The bytes must outlive the decoder, as only a
 * pointer to them is kept.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/sound/Vorbis.h"
#include "tools/WaveGenerators.h"

namespace {

struct Memory {
	const std::vector<uint8_t> *bytes;
	size_t						cursor;
	int							closes;
};

// Reads at most what is left, so a read at the end returns 0, which the decoder takes as the end
// of the stream.
size_t ReadMemory( void *out, size_t size, size_t count, void *source ) {
	Memory		&m = *static_cast<Memory *>( source );
	const size_t n = std::min( size * count, m.bytes->size() - m.cursor );
	memcpy( out, m.bytes->data() + m.cursor, n );
	m.cursor += n;
	return n;
}

int SeekMemory( void *source, int64_t offset, int origin ) {
	Memory		 &m = *static_cast<Memory *>( source );
	const int64_t base = origin == 0 ? 0 : origin == 1 ? (int64_t)m.cursor :
														 (int64_t)m.bytes->size();
	// A target equal to the size is allowed, as seeking to the end is how a length is found. A
	// refused seek leaves the cursor where it was.
	if ( base + offset < 0 || base + offset > (int64_t)m.bytes->size() ) {
		return -1;
	}
	m.cursor = (size_t)( base + offset );
	return 0;
}

int CloseMemory( void *source ) {
	static_cast<Memory *>( source )->closes++;
	return 0;
}

long TellMemory( void *source ) {
	return (long)static_cast<Memory *>( source )->cursor;
}

const ov::ov_callbacks CALLBACKS = { ReadMemory, SeekMemory, CloseMemory, TellMemory };

// An encoded stream decodes back to its channels, rate, length and (roughly) its samples.
TEST( VorbisTest, EncodedStreamDecodesBack ) {
	const std::vector<int16_t> samples = GenerateTone( 440.0, 1.0, 22050, 2, 0.5 );
	std::vector<uint8_t>	   bytes;
	ASSERT_TRUE( ov::EncodeVorbis( samples.data(), 22050, 2, 22050, 0.4f, 7, bytes ) );
	Memory			   m = { &bytes, 0, 0 };
	ov::OggVorbis_File vf;
	ASSERT_EQ( ov::ov_open_callbacks( &m, &vf, nullptr, 0, CALLBACKS ), 0 );
	const ov::vorbis_info *info = ov::ov_info( &vf, -1 );
	ASSERT_NE( info, nullptr );
	EXPECT_EQ( info->channels, 2 );
	EXPECT_EQ( info->rate, 22050 );
	EXPECT_NEAR( ov::ov_time_total( &vf, -1 ), 1.0, 1e-6 );
	// The spare room lets a read of up to 4096 bytes start anywhere in the expected data.
	std::vector<int16_t> decoded( samples.size() + 4096 );
	size_t				 got = 0;
	for ( ;; ) {
		const long n = ov::ov_read( &vf, reinterpret_cast<char *>( decoded.data() ) + got, 4096, 0, 2, 1, nullptr );
		ASSERT_GE( n, 0 );
		if ( n == 0 ) {
			break;
		}
		got += (size_t)n;
	}
	// 22050 frames of two channels and two bytes: 88200 bytes, with no padding from the last
	// packet.
	EXPECT_EQ( got, samples.size() * 2 );
	double error = 0.0;
	for ( size_t i = 0; i < samples.size(); i++ ) {
		error += std::abs( (double)decoded[i] - samples[i] );
	}
	EXPECT_LT( error / samples.size(), 500.0 );
	EXPECT_EQ( ov::ov_time_seek( &vf, 0.5 ), 0 );
	EXPECT_NEAR( ov::ov_time_tell( &vf ), 0.5, 0.01 );
	EXPECT_EQ( ov::ov_raw_seek( &vf, 0 ), 0 );
	EXPECT_EQ( ov::ov_clear( &vf ), 0 );
	EXPECT_EQ( m.closes, 1 );
}

// A failed open does not take over the source: clearing afterwards succeeds but closes nothing, so
// that stays with the caller.
TEST( VorbisTest, NotAVorbisStreamFailsAndLeavesNothingOpen ) {
	const std::vector<uint8_t> junk( 5000, 0x4F );
	Memory					   m = { &junk, 0, 0 };
	ov::OggVorbis_File		   vf;
	EXPECT_LT( ov::ov_open_callbacks( &m, &vf, nullptr, 0, CALLBACKS ), 0 );
	EXPECT_EQ( vf.state, nullptr );
	EXPECT_EQ( ov::ov_info( &vf, -1 ), nullptr );
	EXPECT_EQ( ov::ov_clear( &vf ), 0 );
	EXPECT_EQ( m.closes, 0 );
}

} // namespace
