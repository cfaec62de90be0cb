#include "base/Q_Vector.h"

#include "base/Q_CpuInfo.h"
#include "base/Q_Matrix.h"

#include <emmintrin.h>

/*
================
Q_Vector::NormalizeSimd

Normalises in the vector unit with the same refined estimate as FastNormalize (never the
processor's reciprocal estimate), so x, y, z agree with it bit for bit; then w = 1. A vector
whose squared length is 0 (all zero, or so small that the squares vanish) is left unchanged.
================
*/
void Q_Vector::NormalizeSimd() {
	const __m128 v = _mm_loadu_ps( &x );
	const __m128 sq = _mm_mul_ps( v, v );
	__m128		 s = _mm_add_ss( sq, _mm_shuffle_ps( sq, sq, _MM_SHUFFLE( 1, 1, 1, 1 ) ) );
	s = _mm_add_ss( s, _mm_movehl_ps( sq, sq ) );
	if ( _mm_cvtss_f32( s ) == 0.0f ) {
		return;
	}
	s = _mm_shuffle_ps( s, s, _MM_SHUFFLE( 0, 0, 0, 0 ) );
	const __m128  h = _mm_mul_ps( _mm_set1_ps( 0.5f ), s );
	const __m128i bits = _mm_sub_epi32( _mm_set1_epi32( Q_RSQRT_MAGIC ), _mm_srli_epi32( _mm_castps_si128( s ), 1 ) );
	const __m128  threeHalves = _mm_set1_ps( 1.5f );
	__m128		  y0 = _mm_castsi128_ps( bits );
	y0 = _mm_mul_ps( y0, _mm_sub_ps( threeHalves, _mm_mul_ps( _mm_mul_ps( h, y0 ), y0 ) ) );
	y0 = _mm_mul_ps( y0, _mm_sub_ps( threeHalves, _mm_mul_ps( _mm_mul_ps( h, y0 ), y0 ) ) );
	_mm_storeu_ps( &x, _mm_mul_ps( v, y0 ) );
	w = 1.0f;
}

/*
================
SetSimdVectors, ClearSimdVectors

Both selectors together: the vector-unit forms of the vector and matrix routines, or the plain ones.
================
*/
void SetSimdVectors() {
	g_UseSimdVectors = 1;
	g_UseSimdMatrices = 1;
}

void ClearSimdVectors() {
	g_UseSimdVectors = 0;
	g_UseSimdMatrices = 0;
}

/*
================
Q_Vector::Normalize
================
*/
void Q_Vector::Normalize() {
	if ( g_UseSimdVectors ) {
		NormalizeSimd();
	} else {
		FastNormalize();
	}
}

/*
================
Q_Vector::TransformPoint

this = this * m as a row vector with the translation row: x' = ( ( z m8 + y m4 ) + x m0 ) + m12
and so on; w kept.
================
*/
void Q_Vector::TransformPoint( const Q_Matrix &mat ) {
	const float *m = mat.m;
	const float	 nx = ( ( z * m[8] + y * m[4] ) + x * m[0] ) + m[12];
	const float	 ny = ( ( z * m[9] + y * m[5] ) + x * m[1] ) + m[13];
	const float	 nz = ( ( z * m[10] + y * m[6] ) + x * m[2] ) + m[14];
	x = nx;
	y = ny;
	z = nz;
}

/*
================
Q_Vector::TransformPointSimd

All four lanes of this * m in the summation order of TransformPoint, so x, y, z agree with it
bit for bit; w becomes x m3 + y m7 + z m11 + m15 (1 for an affine matrix).
================
*/
Q_Vector &Q_Vector::TransformPointSimd( const Q_Matrix &mat ) {
	const __m128 r0 = _mm_loadu_ps( &mat.m[0] );
	const __m128 r1 = _mm_loadu_ps( &mat.m[4] );
	const __m128 r2 = _mm_loadu_ps( &mat.m[8] );
	const __m128 r3 = _mm_loadu_ps( &mat.m[12] );
	const __m128 vx = _mm_set1_ps( x );
	const __m128 vy = _mm_set1_ps( y );
	const __m128 vz = _mm_set1_ps( z );
	const __m128 r = _mm_add_ps( _mm_add_ps( _mm_add_ps( _mm_mul_ps( vz, r2 ), _mm_mul_ps( vy, r1 ) ), _mm_mul_ps( vx, r0 ) ), r3 );
	_mm_storeu_ps( &x, r );
	return *this;
}

/*
================
Q_Vector::TransformPointFast
================
*/
void Q_Vector::TransformPointFast( const Q_Matrix &m ) {
	if ( g_UseSimdVectors ) {
		TransformPointSimd( m );
	} else {
		TransformPoint( m );
	}
}
