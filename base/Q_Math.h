#ifndef QZ_BASE_Q_MATH_H
#define QZ_BASE_Q_MATH_H

/*
===============================================================================

	Shared float helpers of the math library.

	Everything here is single precision and runs in the thread's current SSE
	mode (round toward zero in the simulation, see SetFloatingPointMode). The
	reciprocal square root is the bit-pattern estimate with two refinement
	steps, never the processor's estimate instruction, so that every machine
	and both the plain and the vector forms of a routine give the same bits.
	Library transcendentals used by the math code go through this file only.

===============================================================================
*/

#include <cmath>
#include <cstdint>
#include <cstring>
#include <xmmintrin.h>

const float Q_FLOAT_MAX = 3.4028235e38f;
const float Q_PI = 3.14159265f;
const float Q_TWO_PI = 6.2831855f;
const float Q_DEG_TO_RAD = 0.017453292f;
const float Q_BYTE_TO_FLOAT = 0.003921569f; // nearest float to 1/255
const int	Q_RSQRT_MAGIC = 0x5F3759DF;

float	 FloorFloat( float x );						// standard floor of a float
float	 CeilFloat( float x );						// standard ceiling of a float
float	 SquareRoot( float x );						// standard (correctly rounded) square root
float	 ArcCos( float x );							// standard arc cosine of x clamped to -1..1, radians
float	 PowerFloat( float x, float y );			// standard single-precision x to the power y
float	 ClampFloat( float x, float lo, float hi ); // below lo gives lo, above hi gives hi, NaN passes
float	 FastInvSqrt( float s );					// bit-pattern estimate refined twice: y = y * ( 1.5 - h * y * y )
int		 FloatToIntCurrentMode( float x );			// integer conversion in the current SSE rounding mode
uint32_t FloatBits( float f );						// bit pattern of a float
float	 BitsToFloat( uint32_t bits );				// float of a bit pattern

/*
===============================================================================
	inline definitions
===============================================================================
*/

inline float FloorFloat( float x ) { return std::floor( x ); }
inline float CeilFloat( float x ) { return std::ceil( x ); }
inline float SquareRoot( float x ) { return std::sqrt( x ); }

inline float ClampFloat( float x, float lo, float hi ) {
	if ( x < lo ) {
		return lo;
	}
	if ( x > hi ) {
		return hi;
	}
	return x;
}

inline float PowerFloat( float x, float y ) {
	return powf( x, y );
}

inline float ArcCos( float x ) {
	return std::acos( ClampFloat( x, -1.0f, 1.0f ) );
}

inline uint32_t FloatBits( float f ) {
	uint32_t bits;
	std::memcpy( &bits, &f, sizeof( bits ) );
	return bits;
}

inline float BitsToFloat( uint32_t bits ) {
	float f;
	std::memcpy( &f, &bits, sizeof( f ) );
	return f;
}

inline float FastInvSqrt( float s ) {
	const float h = 0.5f * s;
	float		y = BitsToFloat( (uint32_t)Q_RSQRT_MAGIC - ( FloatBits( s ) >> 1 ) );
	y = y * ( 1.5f - h * y * y );
	y = y * ( 1.5f - h * y * y );
	return y;
}

inline int FloatToIntCurrentMode( float x ) {
	return _mm_cvtss_si32( _mm_set_ss( x ) );
}

#endif
