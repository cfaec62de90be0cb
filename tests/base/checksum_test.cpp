#include <gtest/gtest.h>

#include <cstring>

#include "base/Q_Checksum.h"

TEST( PairChecksum, KnownValues ) {
	struct Case {
		const char *bytes;
		uint32_t	length;
		uint32_t	seed;
		uint32_t	result;
	};
	const Case cases[] = {
		{ "", 0, 0, 0 },
		{ "", 0, 0x12345678, 0x12345678 },
		{ "abc", 3, 0, 0x61626300 }, // tail only: 'a' x 256 + 'b', 'c' x 256
		{ "\x01\x02\x03\x04", 4, 0, ( 4u << 16 ) + 6 },
		{ "\x01\x02\x03\x04"
		  "\x80",
		  5, 0, 0x80050005 },							   // 4 - 128 x 256 wraps, folds twice
		{ "\xFF\xFF\xFF\xFF", 4, 0xFFFFFFFF, 0x01FE01FE }, // each sum 0xFFFF + 0x1FE carries once
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( PairChecksum( c.bytes, c.length, c.seed ), c.result ) << c.length << " bytes";
	}
	EXPECT_EQ( ComputeChecksum( "abc", 3, 0 ), 0x61626300u );
}

// Continuing with the result as the seed equals one pass when the first block is
// a whole number of 4-byte groups and no sum carried in between.
TEST( PairChecksum, ContinuesFromSeed ) {
	uint8_t pairs[64];
	for ( int i = 0; i < 64; i++ ) {
		pairs[i] = static_cast<uint8_t>( i * 7 );
	}
	const uint32_t first = PairChecksum( pairs, 24, 0 );
	EXPECT_EQ( PairChecksum( pairs + 24, 40, first ), PairChecksum( pairs, 64, 0 ) );
}
