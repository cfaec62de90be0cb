/*
 * Measures unpacking a buffer that is generated and packed before the timing starts. The
 * decompressor pulls packed bytes through one callback and pushes its output through another, and
 * both find their place in a Stream passed as the opaque parameter. Each iteration starts a new
 * Stream at offset zero and must end with both a good return code and the full size.
 */
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/dcl/Explode.h"
#include "tools/Implode.h"

namespace {

uint32_t NextRandom( uint32_t &state ) {
	// With an odd factor and an odd increment the lowest bit of the state merely alternates, so
	// the low eight bits are dropped before callers test bit 0.
	state = state * 1664525u + 1013904223u;
	return state >> 8;
}

// 4 MB alternating between text with repeated words and binary records with noise.
std::vector<uint8_t> MakeMixedData( size_t size ) {
	static const char *const words[] = { "unit ", "archive ", "texture ", "the ", "of ", "model\r\n",
										 "sound ", "level ", "Tesmar ", "Korvo ", "42 ", "entry " };
	std::vector<uint8_t>	 v;
	uint32_t				 r = 1;
	while ( v.size() < size ) {
		const size_t piece = 256 + NextRandom( r ) % 8192;
		if ( NextRandom( r ) & 1 ) {
			for ( size_t n = 0; n < piece; ) {
				const char *w = words[NextRandom( r ) % 12];
				v.insert( v.end(), w, w + std::strlen( w ) );
				n += std::strlen( w );
			}
		} else {
			for ( size_t i = 0; i < piece; i++ ) {
				const uint32_t x = NextRandom( r );
				// Records are 12 bytes long: four of noise, then a fixed value per position plus
				// one random bit, so position 7 holds 35 or 36.
				v.push_back( static_cast<uint8_t>( ( i % 12 ) < 4 ? x : ( i % 12 ) * 5 + ( x & 1 ) ) );
			}
		}
	}
	v.resize( size );
	return v;
}

struct Stream {
	const std::vector<uint8_t> *in;
	size_t						pos;
	uint8_t					   *out;
	size_t						outPos;
	size_t						capacity;
};

unsigned int ReadIn( char *buf, unsigned int *size, void *param ) {
	Stream &s = *static_cast<Stream *>( param );
	// The last read is short, and once the input is used up n is 0.
	size_t	n = s.in->size() - s.pos;
	if ( n > *size ) {
		n = *size;
	}
	std::memcpy( buf, s.in->data() + s.pos, n );
	s.pos += n;
	return static_cast<unsigned int>( n );
}

void WriteOut( char *buf, unsigned int *size, void *param ) {
	Stream &s = *static_cast<Stream *>( param );
	// A block that would pass the capacity is dropped whole, not cut.
	if ( s.outPos + *size <= s.capacity ) {
		std::memcpy( s.out + s.outPos, buf, *size );
		s.outPos += *size;
	}
}

void BM_Explode( benchmark::State &state ) {
	const std::vector<uint8_t> data = MakeMixedData( 4 << 20 );
	std::vector<uint8_t>	   packed;
	Implode( data.data(), data.size(), static_cast<implodeMode_t>( state.range( 0 ) ), 6, packed );
	std::vector<uint8_t>	out( data.size() );
	static dcl::ExplodeWork work;
	for ( auto _ : state ) {
		Stream			   s = { &packed, 0, out.data(), 0, out.size() };
		const unsigned int result = dcl::explode( ReadIn, WriteOut, &work, &s );
		benchmark::DoNotOptimize( result );
		if ( result != dcl::CMP_NO_ERROR || s.outPos != data.size() ) {
			state.SkipWithError( "explode failed" );
			break;
		}
	}
	// The rate counts unpacked bytes; a smaller ratio means better packing.
	state.SetBytesProcessed( static_cast<int64_t>( state.iterations() ) * static_cast<int64_t>( data.size() ) );
	state.counters["ratio"] = static_cast<double>( packed.size() ) / static_cast<double>( data.size() );
}

} // namespace

BENCHMARK( BM_Explode )->Arg( IMPLODE_BINARY )->Arg( IMPLODE_ASCII )->Unit( benchmark::kMillisecond );
