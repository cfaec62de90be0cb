#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

extern "C" {
#include <libdynamite.h>
}

#include "tests/platform/dcl/ExplodeHarness.h"
#include "platform/dcl/ImplodeCodes.h"
#include "tools/Implode.h"

namespace {

struct Cookie {
	const std::vector<uint8_t> *in;
	size_t						pos;
	std::vector<uint8_t>		out;
};

size_t DynRead( void *buffer, size_t size, void *cookie ) {
	Cookie		&c = *static_cast<Cookie *>( cookie );
	const size_t n = std::min( size, c.in->size() - c.pos );
	std::memcpy( buffer, c.in->data() + c.pos, n );
	c.pos += n;
	return n;
}

size_t DynWrite( void *buffer, size_t size, void *cookie ) {
	Cookie		  &c = *static_cast<Cookie *>( cookie );
	const uint8_t *b = static_cast<const uint8_t *>( buffer );
	c.out.insert( c.out.end(), b, b + size );
	return size;
}

} // namespace

// An independent decoder reads what our encoder writes, so encoder and decoder
// cannot share one misreading of the format. The library knows binary literals only
// (it answers DYNAMITE_NOT_IMPLEMENTED for ASCII mode).
TEST( ImplodeCrossCheck, IndependentDecoderReadsOurStreams ) {
	const std::vector<uint8_t> sets[] = { MakeText( 30000, 4 ), MakeMixed( 40000, 5 ), MakeNoise( 5000, 6 ) };
	for ( const std::vector<uint8_t> &data : sets ) {
		for ( int dictBits = 4; dictBits <= 6; dictBits++ ) {
			SCOPED_TRACE( testing::Message() << "dict " << dictBits << " size " << data.size() );
			std::vector<uint8_t> packed;
			ASSERT_TRUE( Implode( data.data(), data.size(), IMPLODE_BINARY, dictBits, packed ) );
			Cookie c = { &packed, 0, {} };
			ASSERT_EQ( dynamite_explode( DynRead, DynWrite, &c ), DYNAMITE_SUCCESS );
			EXPECT_EQ( c.out, data );
		}
	}
}

// The ASCII literal code, which the independent decoder cannot check, is a complete
// prefix code over all 256 byte values.
TEST( ImplodeCrossCheck, AsciiLiteralCodeIsComplete ) {
	const dcl::PrefixCode &code = dcl::GetImplodeCodes().literal;
	ASSERT_EQ( code.symbols, 256 );
	uint64_t kraft = 0; // in units of 2^-13
	for ( int s = 0; s < 256; s++ ) {
		kraft += uint64_t( 1 ) << ( 13 - code.bits[s] );
		for ( int t = 0; t < s; t++ ) {
			const int	   common = std::min( code.bits[s], code.bits[t] );
			const uint32_t mask = ( 1u << common ) - 1;
			ASSERT_NE( code.pattern[s] & mask, code.pattern[t] & mask ) << s << " and " << t;
		}
	}
	EXPECT_EQ( kraft, uint64_t( 1 ) << 13 );
}
