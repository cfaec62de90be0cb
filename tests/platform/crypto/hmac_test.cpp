/*
 * Checks HmacSha256 against published vectors, compared as lowercase hex text, and
 * EqualConstantTime against buffers that differ in a single bit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/crypto/Hmac.h"

namespace {

std::string Hex( const uint8_t *bytes, size_t n ) {
	static const char digits[] = "0123456789abcdef";
	std::string		  out;
	for ( size_t i = 0; i < n; i++ ) {
		// The high half of the byte comes first, so 0x5b becomes "5b".
		out += digits[bytes[i] >> 4];
		out += digits[bytes[i] & 15];
	}
	return out;
}

// The published HMAC-SHA-256 test vectors: a short key, and a key longer than the hash's block.
TEST( Hmac, KnownVectors ) {
	struct Case {
		std::string key, message, expected;
	};
	const Case cases[] = {
		{ "Jefe", "what do ya want for nothing?", "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843" },
		{ std::string( 131, '\xaa' ), "Test Using Larger Than Block-Size Key - Hash Key First",
		  "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54" },
	};
	for ( const Case &c : cases ) {
		uint8_t out[crypto::HMAC_SHA256_BYTES];
		// The 131-byte key exceeds SHA-256's 64-byte block, so HMAC has to hash it first.
		crypto::HmacSha256( c.key.data(), c.key.size(), c.message.data(), c.message.size(), out );
		EXPECT_EQ( Hex( out, sizeof( out ) ), c.expected );
	}
}

TEST( Hmac, EqualConstantTimeComparesEveryByte ) {
	uint8_t a[32], b[32];
	std::memset( a, 7, sizeof( a ) );
	std::memcpy( b, a, sizeof( a ) );
	EXPECT_TRUE( crypto::EqualConstantTime( a, b, sizeof( a ) ) );
	for ( const size_t at : { size_t( 0 ), size_t( 17 ), size_t( 31 ) } ) {
		// Flips only the top bit, 0x07 to 0x87, at the first, a middle and the last byte. The
		// second flip restores b, so each pass tests one difference.
		b[at] ^= 0x80;
		EXPECT_FALSE( crypto::EqualConstantTime( a, b, sizeof( a ) ) ) << at;
		b[at] ^= 0x80;
	}
	// With a length of zero there is nothing to differ, so the result is equal.
	EXPECT_TRUE( crypto::EqualConstantTime( a, b, 0 ) );
}

} // namespace
