#include <gtest/gtest.h>

#include "platform/dcl/Crc32.h"
#include "platform/dcl/Explode.h"
#include "tests/platform/dcl/ExplodeHarness.h"
#include "tools/Implode.h"

namespace {

struct RoundTripCase {
	const char			*name;
	std::vector<uint8_t> data;
};

std::vector<RoundTripCase> RoundTripCases() {
	std::vector<uint8_t> runs( 3000, 'x' );
	runs.insert( runs.end(), 1000, 0 );
	std::vector<uint8_t> pairs; // short repeats close by: copies of length 2
	for ( int i = 0; i < 600; i++ ) {
		pairs.push_back( static_cast<uint8_t>( 'a' + i % 7 ) );
		pairs.push_back( static_cast<uint8_t>( i * 37 ) );
		pairs.push_back( static_cast<uint8_t>( 'a' + i % 7 ) );
		pairs.push_back( static_cast<uint8_t>( i * 37 + 1 ) );
	}
	std::vector<uint8_t> allBytes;
	for ( int r = 0; r < 3; r++ ) {
		for ( int b = 0; b < 256; b++ ) {
			allBytes.push_back( static_cast<uint8_t>( ( b * 97 + r ) & 255 ) );
		}
	}
	return {
		{ "empty", {} },
		{ "one byte", { 0xAB } },
		{ "runs", runs },
		{ "short repeats", pairs },
		{ "every byte value", allBytes },
		{ "text", MakeText( 20000, 1 ) },
		{ "noise", MakeNoise( 9000, 2 ) },
		{ "mixed", MakeMixed( 70000, 3 ) },
	};
}

} // namespace

// Every data set survives implode then explode in both modes and all dictionary sizes,
// whatever the input chunking.
TEST( Explode, RoundTripsEveryModeAndDictionary ) {
	for ( const RoundTripCase &c : RoundTripCases() ) {
		for ( implodeMode_t mode : { IMPLODE_BINARY, IMPLODE_ASCII } ) {
			for ( int dictBits = 4; dictBits <= 6; dictBits++ ) {
				SCOPED_TRACE( testing::Message() << c.name << " mode " << mode << " dict " << dictBits );
				std::vector<uint8_t> packed, unpacked;
				ASSERT_TRUE( Implode( c.data.data(), c.data.size(), mode, dictBits, packed ) );
				for ( unsigned int chunk : { 1u, 7u, 0x800u } ) {
					ASSERT_EQ( ExplodeBuffer( packed, unpacked, chunk ), dcl::CMP_NO_ERROR );
					ASSERT_EQ( unpacked, c.data );
				}
			}
		}
	}
}

// Repeated strings turn into copies: repetitive input shrinks far below its size,
// and a larger dictionary reaches repeats a smaller one cannot.
TEST( Explode, EncoderUsesCopies ) {
	const std::vector<uint8_t> text = MakeText( 50000, 9 );
	std::vector<uint8_t>	   packed;
	ASSERT_TRUE( Implode( text.data(), text.size(), IMPLODE_ASCII, 6, packed ) );
	EXPECT_LT( packed.size(), text.size() / 3 );

	std::vector<uint8_t> block = MakeNoise( 1500, 5 );
	std::vector<uint8_t> twice = block;
	twice.insert( twice.end(), block.begin(), block.end() );
	std::vector<uint8_t> small, large;
	ASSERT_TRUE( Implode( twice.data(), twice.size(), IMPLODE_BINARY, 4, small ) );
	ASSERT_TRUE( Implode( twice.data(), twice.size(), IMPLODE_BINARY, 6, large ) );
	EXPECT_GT( small.size(), twice.size() );			   // 1 KiB cannot reach back 1500 bytes
	EXPECT_LT( large.size(), block.size() * 9 / 8 + 100 ); // literals once, then copies
}

TEST( Explode, RejectsBadParameters ) {
	std::vector<uint8_t> packed;
	EXPECT_FALSE( Implode( nullptr, 0, IMPLODE_BINARY, 3, packed ) );
	EXPECT_FALSE( Implode( nullptr, 0, IMPLODE_BINARY, 7, packed ) );
	EXPECT_FALSE( Implode( nullptr, 0, static_cast<implodeMode_t>( 2 ), 4, packed ) );
}

// A known stream of the format, built by hand rather than by our encoder.
TEST( Explode, DecodesKnownStream ) {
	const std::vector<uint8_t> packed = { 0x00, 0x04, 0x82, 0x24, 0x25, 0x8f, 0x80, 0x7f };
	std::vector<uint8_t>	   out;
	ASSERT_EQ( ExplodeBuffer( packed, out ), dcl::CMP_NO_ERROR );
	EXPECT_EQ( std::string( out.begin(), out.end() ), "AIAIAIAIAIAIA" );
}

TEST( Explode, RefusesBadHeaders ) {
	struct Case {
		std::vector<uint8_t> in;
		unsigned int		 result;
	};
	const Case cases[] = {
		{ {}, dcl::CMP_BAD_DATA },
		{ { 0x00 }, dcl::CMP_BAD_DATA },
		{ { 0x02, 0x04, 0x00 }, dcl::CMP_INVALID_MODE },
		{ { 0x00, 0x03, 0x00 }, dcl::CMP_INVALID_DICTSIZE },
		{ { 0x01, 0x07, 0x00 }, dcl::CMP_INVALID_DICTSIZE },
		{ { 0x00, 0x04 }, dcl::CMP_BAD_DATA },
	};
	for ( const Case &c : cases ) {
		std::vector<uint8_t> out;
		EXPECT_EQ( ExplodeBuffer( c.in, out ), c.result );
	}
}

// A copy that reaches before the first output byte is an error, not a read out of bounds.
TEST( Explode, RefusesCopyBeforeStart ) {
	// One literal, one copy of length 3 from `distance` back, then the end marker: a stream that is
	// well formed but for the distance, so only the check of the copy can refuse it.
	const dcl::ImplodeCodes &codes = dcl::GetImplodeCodes();
	auto					 stream = [&]( uint32_t distance ) {
		uint64_t bits = 0;
		int		 n = 0;
		auto	 put = [&]( uint32_t v, int count ) { bits |= uint64_t( v ) << n; n += count; };
		put( 0, 1 );
		put( 'A', 8 );
		put( 1, 1 );
		put( codes.length.pattern[0], codes.length.bits[0] ); // length 3
		put( codes.distance.pattern[0], codes.distance.bits[0] );
		put( distance - 1, 4 ); // dictionary bits 4: low bits
		int end = 0;
		while ( codes.lengthBase[end] + ( 1 << codes.lengthExtra[end] ) - 1 < dcl::kEndLength ) {
			end++;
		}
		put( 1, 1 );
		put( codes.length.pattern[end], codes.length.bits[end] );
		put( dcl::kEndLength - codes.lengthBase[end], codes.lengthExtra[end] );
		std::vector<uint8_t> packed = { 0x00, 0x04 };
		for ( int i = 0; i < n; i += 8 ) {
			packed.push_back( static_cast<uint8_t>( bits >> i ) );
		}
		return packed;
	};
	std::vector<uint8_t> out;
	ASSERT_EQ( ExplodeBuffer( stream( 1 ), out ), dcl::CMP_NO_ERROR ) << "a copy from the first byte";
	EXPECT_EQ( out, std::vector<uint8_t>( 4, 'A' ) );
	for ( unsigned int chunk : { 1u, 0x800u } ) {
		out.clear();
		EXPECT_EQ( ExplodeBuffer( stream( 2 ), out, chunk ), dcl::CMP_BAD_DATA ) << "one byte before the start";
		EXPECT_EQ( ExplodeBuffer( stream( 16 ), out, chunk ), dcl::CMP_BAD_DATA );
	}
}

// Every strict prefix of a stream lacks its end marker and fails.
TEST( Explode, RefusesTruncatedStreams ) {
	const std::vector<uint8_t> data = MakeMixed( 3000, 11 );
	for ( implodeMode_t mode : { IMPLODE_BINARY, IMPLODE_ASCII } ) {
		std::vector<uint8_t> packed, out;
		ASSERT_TRUE( Implode( data.data(), data.size(), mode, 5, packed ) );
		for ( size_t len = 0; len < packed.size(); len++ ) {
			const std::vector<uint8_t> prefix( packed.begin(), packed.begin() + len );
			ASSERT_NE( ExplodeBuffer( prefix, out ), dcl::CMP_NO_ERROR ) << "prefix " << len;
		}
	}
}

// Damaged and random streams never touch memory out of bounds (the sanitizers watch);
// a damaged stream either fails or yields bytes whose CRC shows the damage.
TEST( Explode, SurvivesDamagedStreams ) {
	const std::vector<uint8_t> data = MakeMixed( 6000, 12 );
	const uint32_t			   crc = dcl::crc32( data.data(), static_cast<uint32_t>( data.size() ), 0 );
	std::vector<uint8_t>	   packed, out;
	ASSERT_TRUE( Implode( data.data(), data.size(), IMPLODE_ASCII, 6, packed ) );
	uint32_t r = 77;
	for ( int trial = 0; trial < 300; trial++ ) {
		std::vector<uint8_t> bad = packed;
		r = r * 1664525u + 1013904223u;
		const size_t at = 2 + ( r >> 8 ) % ( bad.size() - 2 );
		bad[at] ^= static_cast<uint8_t>( 1 + ( r & 0x7F ) );
		if ( ExplodeBuffer( bad, out ) == dcl::CMP_NO_ERROR ) {
			EXPECT_TRUE( out.size() != data.size() ||
						 dcl::crc32( out.data(), static_cast<uint32_t>( out.size() ), 0 ) != crc || out == data );
		}
	}
	for ( int trial = 0; trial < 100; trial++ ) {
		std::vector<uint8_t> noise = MakeNoise( 500, trial );
		noise[0] = static_cast<uint8_t>( trial & 1 );
		noise[1] = static_cast<uint8_t>( 4 + trial % 3 );
		ExplodeBuffer( noise, out );
	}
}

TEST( Crc32, StandardValues ) {
	EXPECT_EQ( dcl::crc32( "123456789", 9, 0 ), 0xCBF43926u );
	EXPECT_EQ( dcl::crc32( "", 0, 0 ), 0u );
	const uint32_t part = dcl::crc32( "12345", 5, 0 );
	EXPECT_EQ( dcl::crc32( "6789", 4, part ), 0xCBF43926u );
}
