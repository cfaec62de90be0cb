#include "base/Q_Random.h"

#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"

namespace {

constexpr int	   MT_N = Q_Random::STATE_WORDS;
constexpr int	   MT_M = 397;
constexpr uint32_t MT_MATRIX = 0x9908B0DFu;
constexpr uint32_t MT_UPPER = 0x80000000u;
constexpr uint32_t MT_LOWER = 0x7FFFFFFFu;
constexpr uint32_t SEED_MULTIPLIER = 69069u;
constexpr double   FLOAT_SCALE = 2.3283064370807974e-10; // 2^-32 + 2^-64

} // namespace

Q_Random::Q_Random() : next( 0 ), left( 0 ) {
	Seed( DEFAULT_SEED );
}

void Q_Random::Seed( uint32_t seed ) {
	uint32_t x = seed | 1u;
	state[0] = x;
	for ( int i = 1; i < MT_N; i++ ) {
		x *= SEED_MULTIPLIER;
		state[i] = x;
	}
	left = 0;
}

uint32_t Q_Random::Temper( uint32_t y ) {
	y ^= y >> 11;
	y ^= ( y << 7 ) & 0x9D2C5680u;
	y ^= ( y << 15 ) & 0xEFC60000u;
	return y ^ ( y >> 18 );
}

/*
========================
Q_Random::Reload

The standard block step, in place and in index order, so that words past
index 226 and the wrap to word 0 already see the new values.
========================
*/
uint32_t Q_Random::Reload() {
	for ( int i = 0; i < MT_N; i++ ) {
		const uint32_t following = state[( i + 1 ) % MT_N];
		const uint32_t y = ( state[i] & MT_UPPER ) | ( following & MT_LOWER );
		state[i] = state[( i + MT_M ) % MT_N] ^ ( y >> 1 ) ^ ( ( following & 1u ) ? MT_MATRIX : 0u );
	}
	next = 1;
	left = MT_N - 1;
	return Temper( state[0] );
}

uint32_t Q_Random::Next() {
	if ( --left < 0 ) {
		return Reload();
	}
	return Temper( state[next++] );
}

uint32_t Q_Random::GetInt( uint32_t n ) {
	if ( n == 0 ) {
		return 0;
	}
	return Next() % n;
}

int32_t Q_Random::GetIntInRange( int32_t a, int32_t b ) {
	if ( a == b ) {
		return a;
	}
	const uint32_t span = static_cast<uint32_t>( b ) - static_cast<uint32_t>( a ) + 1u;
	return static_cast<int32_t>( static_cast<uint32_t>( a ) + GetInt( span ) );
}

/*
========================
Q_Random::GetFloatInRange

Each step is rounded to single precision, as a unit working at 24-bit
precision does; under round toward zero the double intermediate truncates
exactly as that unit would.
========================
*/
float Q_Random::GetFloatInRange( float a, float b ) {
	const double u = static_cast<double>( Next() );
	const float	 span = b - a;
	const float	 product = static_cast<float>( u * static_cast<double>( span ) );
	const float	 scaled = static_cast<float>( static_cast<double>( product ) * FLOAT_SCALE );
	return a + scaled;
}

bool Q_Random::WriteState( Q_ByteWriter &out ) const {
	out.WriteU32Array( state, STATE_WORDS );
	out.WriteS32( next );
	out.WriteS32( left );
	return out.IsOk();
}

/*
========================
Q_Random::ReadState

A state that Next can reach has 0 to 623 draws left and, with draws left, its
next index where those draws end the block; with none left the index is unused.
========================
*/
bool Q_Random::ReadState( Q_ByteReader &in ) {
	uint32_t words[STATE_WORDS];
	int32_t	 readNext = 0;
	int32_t	 readLeft = 0;
	if ( !in.ReadU32Array( words, STATE_WORDS ) || !in.ReadS32( readNext ) || !in.ReadS32( readLeft ) ) {
		return false;
	}
	if ( readLeft < 0 || readLeft >= MT_N || readNext < 0 || readNext > MT_N ) {
		return false;
	}
	if ( readLeft > 0 && readNext + readLeft != MT_N ) {
		return false;
	}
	for ( int i = 0; i < MT_N; i++ ) {
		state[i] = words[i];
	}
	next = readNext;
	left = readLeft;
	return true;
}
