#ifndef BASE_Q_SINTABLE_H
#define BASE_Q_SINTABLE_H

#include <cstdint>
#include <xmmintrin.h>

/*
===============================================================================

	Sine and cosine tables

	One table of 4501 single-precision sines covers 0 to 450 degrees in tenths
	of a degree; the cosine table is the same storage read from entry 900 on,
	so it holds 3601 entries for 0 to 360 degrees. Every lookup converts its
	angle to an index with the current SSE rounding mode (round toward zero
	while the game runs), so all machines of a lockstep game read the same
	entries and get the same bits. The table is filled once at engine start-up
	and is read-only afterwards, from any thread.

===============================================================================
*/

constexpr int	SINTABLE_ENTRIES = 4501;			// 0 to 450 degrees in tenths
constexpr int	COSTABLE_OFFSET = 900;				// cos x = sin( x + 90 degrees )
constexpr float SINTABLE_RADIANS_SCALE = 572.9578f; // tenths of a degree per radian
constexpr float SINTABLE_DEGREES_SCALE = 57.29578f; // degrees per radian
constexpr float SINTABLE_TENTHS_SCALE = 10.0f;

// Fills the table once; later calls do nothing.
void BuildSinCosTables();
// Returns true once the table has been built.
bool SinCosTablesBuilt();

// Interpolated sine of an angle in radians.
float TableSin( float radians );
// Interpolated cosine of an angle in radians.
float TableCos( float radians );
// Sine table entry for an angle in tenths of a degree, any value, no interpolation.
float TableSinTenths( int32_t tenths );
// Cosine table entry for an angle in tenths of a degree, any value, no interpolation.
float TableCosTenths( int32_t tenths );
// TableSinTenths of the angle in radians converted to tenths of a degree.
float TableSinCoarse( float radians );
// TableCosTenths of the angle in radians converted to tenths of a degree.
float TableCosCoarse( float radians );

/*
===============================================================================

	Inline lookups

===============================================================================
*/

extern const float *g_SinTable; // entry 0 of the table; null before BuildSinCosTables
extern const float *g_CosTable; // entry 900 of the table

// Float to integer with the current SSE rounding mode.
inline int32_t SinTable_ToInt( float x ) {
	return _mm_cvtss_si32( _mm_set_ss( x ) );
}

// Index modulo 3600 in 0 to 3599, for every 32-bit value.
inline int32_t SinTable_WrapTenths( int32_t i ) {
	if ( i < 0 ) {
		i = i % 3600;
		if ( i < 0 ) {
			i += 3600;
		}
	} else if ( i >= 3600 ) {
		i = i % 3600;
	}
	return i;
}

inline float TableSinTenths( int32_t tenths ) {
	return g_SinTable[SinTable_WrapTenths( tenths )];
}

inline float TableCosTenths( int32_t tenths ) {
	return g_CosTable[SinTable_WrapTenths( tenths )];
}

inline float TableSinCoarse( float radians ) {
	return TableSinTenths( SinTable_ToInt( ( radians * SINTABLE_DEGREES_SCALE ) * SINTABLE_TENTHS_SCALE ) );
}

inline float TableCosCoarse( float radians ) {
	return TableCosTenths( SinTable_ToInt( ( radians * SINTABLE_DEGREES_SCALE ) * SINTABLE_TENTHS_SCALE ) );
}

// Products beyond this cannot be converted to a 32-bit index.
constexpr float SINTABLE_PRODUCT_LIMIT = 2147483520.0f;

inline float TableSin( float radians ) {
	const float a = radians * SINTABLE_RADIANS_SCALE;
	if ( !( a > -SINTABLE_PRODUCT_LIMIT && a < SINTABLE_PRODUCT_LIMIT ) ) {
		return g_SinTable[0]; // infinite, NaN or beyond any index
	}
	int32_t i = SinTable_ToInt( a );
	float	f = a - static_cast<float>( i );
	if ( a < 0.0f ) {
		f = f + 1.0f;
		i = i - 1;
		if ( i <= -3600 ) {
			i = i % 3600;
		}
		i = i + 3600;
	} else if ( i >= 4499 ) {
		i = i % 3600;
	}
	const float *t = g_SinTable;
	return t[i] + f * ( t[i + 1] - t[i] );
}

inline float TableCos( float radians ) {
	const float a = radians * SINTABLE_RADIANS_SCALE;
	if ( !( a > -SINTABLE_PRODUCT_LIMIT && a < SINTABLE_PRODUCT_LIMIT ) ) {
		return g_CosTable[0];
	}
	int32_t i = SinTable_ToInt( a );
	float	f = a - static_cast<float>( i );
	if ( a < 0.0f ) {
		f = f + 1.0f;
		i = i - 1;
		if ( i <= -3600 ) {
			i = i % 3600;
		}
		i = i + 3600;
		if ( i == 3600 ) {
			i = 0;
		}
	} else if ( i >= 3600 ) {
		i = i % 3600;
	}
	const float *t = g_CosTable;
	return t[i] + f * ( t[i + 1] - t[i] );
}

#endif
