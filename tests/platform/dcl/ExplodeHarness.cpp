/*
 * Drives dcl::explode from memory and makes sample data for the compression tests. ExplodeBuffer
 * passes a Stream through the param pointer to both callbacks: ReadIn advances its position in the
 * input and WriteOut appends to its output. The Make functions draw on one small generator, so the
 * same size and seed give the same bytes.
 */
#include "tests/platform/dcl/ExplodeHarness.h"

#include <algorithm>
#include <cstring>

#include "platform/dcl/Explode.h"

namespace {

struct Stream {
	const std::vector<uint8_t> *in;
	size_t						pos;
	unsigned int				chunk;
	std::vector<uint8_t>	   *out;
};

unsigned int ReadIn( char *buf, unsigned int *size, void *param ) {
	Stream		&s = *static_cast<Stream *>( param );
	// Takes the least of the room offered, the chunk limit and the bytes left. At the end of the
	// input this is 0, which tells the decoder there is no more.
	const size_t n = std::min<size_t>( { *size, s.chunk, s.in->size() - s.pos } );
	if ( n > 0 ) {
		std::memcpy( buf, s.in->data() + s.pos, n );
	}
	s.pos += n;
	return static_cast<unsigned int>( n );
}

void WriteOut( char *buf, unsigned int *size, void *param ) {
	Stream &s = *static_cast<Stream *>( param );
	s.out->insert( s.out->end(), buf, buf + *size );
}

uint32_t NextRandom( uint32_t &state ) {
	// Unsigned arithmetic wraps at 32 bits. The weak low 8 bits are dropped, leaving a value below
	// 2^24.
	state = state * 1664525u + 1013904223u;
	return state >> 8;
}

} // namespace

unsigned int ExplodeBuffer( const std::vector<uint8_t> &in, std::vector<uint8_t> &out, unsigned int chunk ) {
	// One work area is shared by all calls, so two calls must not run at once.
	static dcl::ExplodeWork work;
	Stream					s = { &in, 0, chunk, &out };
	out.clear();
	return dcl::explode( ReadIn, WriteOut, &work, &s );
}

std::vector<uint8_t> MakeText( size_t size, uint32_t seed ) {
	static const char *const words[] = { "the ", "archive ", "entry ", "stores ", "packed ", "bytes ",
										 "of ", "a ", "model, ", "texture ", "and ", "sound. ", "Tesmar ", "Korvo\r\n", "unit ", "42 " };
	std::vector<uint8_t>	 v;
	uint32_t				 r = seed;
	while ( v.size() < size ) {
		// The 16 must match the number of words in the table.
		const char *w = words[NextRandom( r ) % 16];
		v.insert( v.end(), w, w + std::strlen( w ) );
	}
	// The loop may overshoot, so the last word is cut to reach the exact size.
	v.resize( size );
	return v;
}

std::vector<uint8_t> MakeNoise( size_t size, uint32_t seed ) {
	std::vector<uint8_t> v( size );
	uint32_t			 r = seed;
	for ( uint8_t &b : v ) {
		b = static_cast<uint8_t>( NextRandom( r ) );
	}
	return v;
}

std::vector<uint8_t> MakeMixed( size_t size, uint32_t seed ) {
	std::vector<uint8_t> v;
	uint32_t			 r = seed;
	while ( v.size() < size ) {
		// Pieces run from 64 to 4063 bytes.
		const size_t		 piece = 64 + NextRandom( r ) % 4000;
		std::vector<uint8_t> part;
		switch ( NextRandom( r ) % 4 ) {
			case 0: part = MakeText( piece, NextRandom( r ) ); break;
			case 1: part = MakeNoise( piece, NextRandom( r ) ); break;
			case 2: part.assign( piece, static_cast<uint8_t>( NextRandom( r ) ) ); break;
			default:
				// little-endian records with small varying fields, like vertex data
				for ( size_t i = 0; i < piece; i++ ) {
					// In each 16-byte record, bytes 0 and 1 vary from 0 to 7 and the rest are
					// fixed: byte 2 is 6, byte 15 is 45.
					part.push_back( static_cast<uint8_t>( ( i % 16 ) < 2 ? NextRandom( r ) % 8 : ( i % 16 ) * 3 ) );
				}
				break;
		}
		v.insert( v.end(), part.begin(), part.end() );
	}
	v.resize( size );
	return v;
}
