#include "base/Q_Matrix.h"

#include "base/Q_SinTable.h"

#include <emmintrin.h>

/*
================
Q_Matrix::Q_Matrix
================
*/
Q_Matrix::Q_Matrix( const Q_Vector &translation ) {
	SetIdentity();
	SetTranslation( translation );
}

Q_Matrix::Q_Matrix( const Q_Quaternion &rotation ) {
	SetIdentity();
	SetRotation( rotation );
}

Q_Matrix::Q_Matrix( const Q_Vector &translation, const Q_Quaternion &rotation ) {
	SetIdentity();
	SetTranslation( translation );
	SetRotation( rotation );
}

/*
================
Q_Matrix::CopyFrom

Copies the 16 floats.
================
*/
void Q_Matrix::CopyFrom( const Q_Matrix &a ) {
	*this = a;
}

/*
================
Q_Matrix::CopyRotation

Copies the 3x3 part of a; the other elements stay.
================
*/
void Q_Matrix::CopyRotation( const Q_Matrix &a ) {
	for ( int r = 0; r < 3; r++ ) {
		for ( int c = 0; c < 3; c++ ) {
			m[r * 4 + c] = a.m[r * 4 + c];
		}
	}
}

/*
================
Q_Matrix::SetRotation

Writes the 3x3 part from a unit quaternion (row-vector form); q is not normalised here.
================
*/
void Q_Matrix::SetRotation( const Q_Quaternion &q ) {
	const float w = q.w;
	const float x = q.x;
	const float y = q.y;
	const float z = q.z;
	m[0] = 1.0f - 2.0f * ( y * y + z * z );
	m[1] = 2.0f * ( x * y + w * z );
	m[2] = 2.0f * ( x * z - w * y );
	m[4] = 2.0f * ( x * y - w * z );
	m[5] = 1.0f - 2.0f * ( x * x + z * z );
	m[6] = 2.0f * ( y * z + w * x );
	m[8] = 2.0f * ( x * z + w * y );
	m[9] = 2.0f * ( y * z - w * x );
	m[10] = 1.0f - 2.0f * ( x * x + y * y );
}

void Q_Matrix::SetRotationTranslation( const Q_Quaternion &q, const Q_Vector &v ) {
	SetRotation( q );
	SetTranslation( v );
}

void Q_Matrix::SetRotationIdentity() {
	for ( int r = 0; r < 3; r++ ) {
		for ( int c = 0; c < 3; c++ ) {
			m[r * 4 + c] = ( r == c ) ? 1.0f : 0.0f;
		}
	}
}

/*
================
Q_Matrix::GetRotationMatrix

out = the 3x3 part, with column 3 and the translation row of the identity.
================
*/
void Q_Matrix::GetRotationMatrix( Q_Matrix &out ) const {
	Q_Matrix r;
	r.CopyRotation( *this );
	out = r;
}

void Q_Matrix::GetRows( Q_Vector &a, Q_Vector &b, Q_Vector &c ) const {
	a.Set( m[0], m[1], m[2] );
	b.Set( m[4], m[5], m[6] );
	c.Set( m[8], m[9], m[10] );
}

void Q_Matrix::SetRows( const Q_Vector &a, const Q_Vector &b, const Q_Vector &c ) {
	m[0] = a.x;
	m[1] = a.y;
	m[2] = a.z;
	m[4] = b.x;
	m[5] = b.y;
	m[6] = b.z;
	m[8] = c.x;
	m[9] = c.y;
	m[10] = c.z;
}

void Q_Matrix::GetTranslation( Q_Vector &out ) const {
	out.Set( m[12], m[13], m[14] );
}

void Q_Matrix::SetTranslation( const Q_Vector &v ) {
	SetTranslationXYZ( v.x, v.y, v.z );
}

void Q_Matrix::SetTranslationXYZ( float x, float y, float z ) {
	m[12] = x;
	m[13] = y;
	m[14] = z;
}

void Q_Matrix::AddTranslation( const Q_Vector &v ) {
	AddTranslationXYZ( v.x, v.y, v.z );
}

void Q_Matrix::AddTranslationXYZ( float x, float y, float z ) {
	m[12] += x;
	m[13] += y;
	m[14] += z;
}

void Q_Matrix::MultiplyTranslation( const Q_Vector &v ) {
	m[12] *= v.x;
	m[13] *= v.y;
	m[14] *= v.z;
}

void Q_Matrix::ClearTranslation() {
	SetTranslationXYZ( 0.0f, 0.0f, 0.0f );
}

void Q_Matrix::Transpose() {
	for ( int r = 0; r < 4; r++ ) {
		for ( int c = r + 1; c < 4; c++ ) {
			const float t = m[r * 4 + c];
			m[r * 4 + c] = m[c * 4 + r];
			m[c * 4 + r] = t;
		}
	}
}

/*
================
Q_Matrix::SetRotationAxisAngle

3x3 part = rotation by angle about the axis (normalised with FastNormalize), table sine and cosine.
================
*/
void Q_Matrix::SetRotationAxisAngle( const Q_Vector &axis, float angle ) {
	Q_Vector a = axis;
	a.FastNormalize();
	const float c = TableCos( angle );
	const float s = TableSin( angle );
	const float t = 1.0f - c;
	const float x = a.x;
	const float y = a.y;
	const float z = a.z;
	m[0] = x * x * t + c;
	m[1] = x * y * t + z * s;
	m[2] = x * z * t - y * s;
	m[4] = x * y * t - z * s;
	m[5] = y * y * t + c;
	m[6] = y * z * t + x * s;
	m[8] = x * z * t + y * s;
	m[9] = y * z * t - x * s;
	m[10] = z * z * t + c;
}

void Q_Matrix::SetRotationAxisAngleDegrees( const Q_Vector &axis, float degrees ) {
	SetRotationAxisAngle( axis, degrees * Q_DEG_TO_RAD );
}

void Q_Matrix::SetRotationAxisAngleXYZ( float x, float y, float z, float angle ) {
	SetRotationAxisAngle( Q_Vector( x, y, z ), angle );
}

void Q_Matrix::SetRotationAxisAngleXYZDegrees( float x, float y, float z, float degrees ) {
	SetRotationAxisAngle( Q_Vector( x, y, z ), degrees * Q_DEG_TO_RAD );
}

void Q_Matrix::SetRotationX( float angle ) {
	const float c = TableCos( angle );
	const float s = TableSin( angle );
	m[5] = c;
	m[6] = s;
	m[9] = -s;
	m[10] = c;
}

void Q_Matrix::SetRotationY( float angle ) {
	const float c = TableCos( angle );
	const float s = TableSin( angle );
	m[0] = c;
	m[2] = -s;
	m[8] = s;
	m[10] = c;
}

/*
================
Q_Matrix::GetQuaternion

The rotation of the 3x3 part, normalised (the largest-diagonal branch gives the negated quaternion).
================
*/
void Q_Matrix::GetQuaternion( Q_Quaternion &out ) const {
	out.SetFromMatrix( *this );
}

void Q_Matrix::GetAxisAngle( Q_Vector &axis, float &angle ) const {
	Q_Quaternion q;
	q.SetFromMatrix( *this );
	q.GetAxisAngle( axis, angle );
}

/*
================
Q_Matrix::Multiply

this = a * b with element ( i, j ) = ( a(i,0) b(0,j) + a(i,1) b(1,j) ) + ( a(i,2) b(2,j) + a(i,3) b(3,j) ).
================
*/
void Q_Matrix::Multiply( const Q_Matrix &a, const Q_Matrix &b ) {
	float t[16];
	for ( int i = 0; i < 4; i++ ) {
		const float *ar = &a.m[i * 4];
		for ( int j = 0; j < 4; j++ ) {
			t[i * 4 + j] = ( ar[0] * b.m[j] + ar[1] * b.m[4 + j] ) +
						   ( ar[2] * b.m[8 + j] + ar[3] * b.m[12 + j] );
		}
	}
	for ( int i = 0; i < 16; i++ ) {
		m[i] = t[i];
	}
}

void Q_Matrix::MultiplyInPlace( const Q_Matrix &other ) {
	Multiply( *this, other );
}

/*
================
Q_Matrix::MultiplySimd

this = a * b, four columns at a time with the grouping of Multiply; b is read whole first.
================
*/
void Q_Matrix::MultiplySimd( const Q_Matrix &a, const Q_Matrix &b ) {
	const __m128 b0 = _mm_loadu_ps( &b.m[0] );
	const __m128 b1 = _mm_loadu_ps( &b.m[4] );
	const __m128 b2 = _mm_loadu_ps( &b.m[8] );
	const __m128 b3 = _mm_loadu_ps( &b.m[12] );
	for ( int i = 0; i < 4; i++ ) {
		const __m128 ar = _mm_loadu_ps( &a.m[i * 4] );
		const __m128 a0 = _mm_shuffle_ps( ar, ar, _MM_SHUFFLE( 0, 0, 0, 0 ) );
		const __m128 a1 = _mm_shuffle_ps( ar, ar, _MM_SHUFFLE( 1, 1, 1, 1 ) );
		const __m128 a2 = _mm_shuffle_ps( ar, ar, _MM_SHUFFLE( 2, 2, 2, 2 ) );
		const __m128 a3 = _mm_shuffle_ps( ar, ar, _MM_SHUFFLE( 3, 3, 3, 3 ) );
		const __m128 r = _mm_add_ps( _mm_add_ps( _mm_mul_ps( a0, b0 ), _mm_mul_ps( a1, b1 ) ),
									 _mm_add_ps( _mm_mul_ps( a2, b2 ), _mm_mul_ps( a3, b3 ) ) );
		_mm_storeu_ps( &m[i * 4], r );
	}
}

/*
===============================================================================

	Inverse by cofactors

	Each row of the adjugate is formed lane by lane: lane j of row 0 is the
	cofactor of element ( j, 0 ), expanded along column 1 of the three rows
	other than j with the 2x2 determinants of columns 2 and 3; row 1 expands
	along column 0 with the same determinants; rows 2 and 3 expand along
	columns 3 and 2 with the determinants of columns 0 and 1. The plain form
	runs the lanes one at a time, the vector form all four at once, with the
	same operations in the same order.

===============================================================================
*/

namespace {

// For lane j: the three rows other than j, in ascending order.
const int	kRow1[4] = { 1, 0, 0, 0 };
const int	kRow2[4] = { 2, 2, 1, 1 };
const int	kRow3[4] = { 3, 3, 3, 2 };
const float kSignEven[4] = { 1.0f, -1.0f, 1.0f, -1.0f };
const float kSignOdd[4] = { -1.0f, 1.0f, -1.0f, 1.0f };

// 2x2 determinant of rows a, b and columns p, q.
inline float Det2( const float *m, int a, int b, int p, int q ) {
	return m[a * 4 + p] * m[b * 4 + q] - m[b * 4 + p] * m[a * 4 + q];
}

// Lane j of a cofactor row expanded along column e with the determinants of columns p, q.
inline float CofactorLane( const float *m, int j, int e, int p, int q, const float *sign ) {
	const int	r1 = kRow1[j];
	const int	r2 = kRow2[j];
	const int	r3 = kRow3[j];
	const float dx = Det2( m, r2, r3, p, q );
	const float dy = Det2( m, r1, r3, p, q );
	const float dz = Det2( m, r1, r2, p, q );
	return ( ( m[r1 * 4 + e] * dx - m[r2 * 4 + e] * dy ) + m[r3 * 4 + e] * dz ) * sign[j];
}

// Lanes ( l0, l1, l2, l3 ) of v.
#define QZ_SWIZZLE( v, l0, l1, l2, l3 ) _mm_shuffle_ps( ( v ), ( v ), _MM_SHUFFLE( l3, l2, l1, l0 ) )

// The three determinant vectors of the lanes, from columns cp and cq.
inline void Det2Lanes( __m128 cp, __m128 cq, __m128 &dx, __m128 &dy, __m128 &dz ) {
	// dx: rows ( r2, r3 ) = ( 2,3 ) ( 2,3 ) ( 1,3 ) ( 1,2 )
	dx = _mm_sub_ps( _mm_mul_ps( QZ_SWIZZLE( cp, 2, 2, 1, 1 ), QZ_SWIZZLE( cq, 3, 3, 3, 2 ) ),
					 _mm_mul_ps( QZ_SWIZZLE( cp, 3, 3, 3, 2 ), QZ_SWIZZLE( cq, 2, 2, 1, 1 ) ) );
	// dy: rows ( r1, r3 ) = ( 1,3 ) ( 0,3 ) ( 0,3 ) ( 0,2 )
	dy = _mm_sub_ps( _mm_mul_ps( QZ_SWIZZLE( cp, 1, 0, 0, 0 ), QZ_SWIZZLE( cq, 3, 3, 3, 2 ) ),
					 _mm_mul_ps( QZ_SWIZZLE( cp, 3, 3, 3, 2 ), QZ_SWIZZLE( cq, 1, 0, 0, 0 ) ) );
	// dz: rows ( r1, r2 ) = ( 1,2 ) ( 0,2 ) ( 0,1 ) ( 0,1 )
	dz = _mm_sub_ps( _mm_mul_ps( QZ_SWIZZLE( cp, 1, 0, 0, 0 ), QZ_SWIZZLE( cq, 2, 2, 1, 1 ) ),
					 _mm_mul_ps( QZ_SWIZZLE( cp, 2, 2, 1, 1 ), QZ_SWIZZLE( cq, 1, 0, 0, 0 ) ) );
}

inline __m128 CofactorLanes( __m128 ce, __m128 dx, __m128 dy, __m128 dz, const float *sign ) {
	const __m128 t = _mm_sub_ps( _mm_mul_ps( QZ_SWIZZLE( ce, 1, 0, 0, 0 ), dx ),
								 _mm_mul_ps( QZ_SWIZZLE( ce, 2, 2, 1, 1 ), dy ) );
	return _mm_mul_ps( _mm_add_ps( t, _mm_mul_ps( QZ_SWIZZLE( ce, 3, 3, 3, 2 ), dz ) ), _mm_loadu_ps( sign ) );
}

} // namespace

/*
================
Q_Matrix::StoreInverse

this = adjugate times the exact reciprocal of the determinant.
================
*/
void Q_Matrix::StoreInverse( const float adj[16], float det ) {
	const float r = 1.0f / det;
	for ( int i = 0; i < 16; i++ ) {
		m[i] = adj[i] * r;
	}
}

/*
================
Q_Matrix::Invert

this = inverse by cofactors; false and unchanged when -1e-8 < det < 1e-8.
================
*/
bool Q_Matrix::Invert() {
	float adj[16];
	for ( int j = 0; j < 4; j++ ) {
		adj[0 + j] = CofactorLane( m, j, 1, 2, 3, kSignEven );
		adj[4 + j] = CofactorLane( m, j, 0, 2, 3, kSignOdd );
		adj[8 + j] = CofactorLane( m, j, 3, 0, 1, kSignEven );
		adj[12 + j] = CofactorLane( m, j, 2, 0, 1, kSignOdd );
	}
	// det = m0 C00 + m4 C10 + m8 C20 + m12 C30
	const float det = ( m[0] * adj[0] + m[4] * adj[1] ) + ( m[8] * adj[2] + m[12] * adj[3] );
	if ( det > -1e-8f && det < 1e-8f ) {
		return false;
	}
	StoreInverse( adj, det );
	return true;
}

/*
================
Q_Matrix::InvertSimd

The same cofactors four lanes at a time; false and unchanged when det * det < 1e-8 * 1e-8.
================
*/
bool Q_Matrix::InvertSimd() {
	__m128 c0 = _mm_loadu_ps( &m[0] );
	__m128 c1 = _mm_loadu_ps( &m[4] );
	__m128 c2 = _mm_loadu_ps( &m[8] );
	__m128 c3 = _mm_loadu_ps( &m[12] );
	_MM_TRANSPOSE4_PS( c0, c1, c2, c3 ); // rows into columns

	__m128 dx, dy, dz;
	Det2Lanes( c2, c3, dx, dy, dz );
	const __m128 adj0 = CofactorLanes( c1, dx, dy, dz, kSignEven );
	const __m128 adj1 = CofactorLanes( c0, dx, dy, dz, kSignOdd );
	Det2Lanes( c0, c1, dx, dy, dz );
	const __m128 adj2 = CofactorLanes( c3, dx, dy, dz, kSignEven );
	const __m128 adj3 = CofactorLanes( c2, dx, dy, dz, kSignOdd );

	const __m128 p = _mm_mul_ps( c0, adj0 );
	const __m128 s = _mm_add_ps( p, QZ_SWIZZLE( p, 1, 0, 3, 2 ) );	 // ( l0 + l1 ), ( l2 + l3 )
	const __m128 det = _mm_add_ps( s, QZ_SWIZZLE( s, 2, 3, 0, 1 ) ); // ( l0 + l1 ) + ( l2 + l3 ) in every lane
	const __m128 det2 = _mm_mul_ss( det, det );
	const __m128 limit = _mm_mul_ss( _mm_set_ss( 1e-8f ), _mm_set_ss( 1e-8f ) );
	if ( _mm_comilt_ss( det2, limit ) ) {
		return false;
	}
	const __m128 r = _mm_div_ps( _mm_set1_ps( 1.0f ), det );
	_mm_storeu_ps( &m[0], _mm_mul_ps( adj0, r ) );
	_mm_storeu_ps( &m[4], _mm_mul_ps( adj1, r ) );
	_mm_storeu_ps( &m[8], _mm_mul_ps( adj2, r ) );
	_mm_storeu_ps( &m[12], _mm_mul_ps( adj3, r ) );
	return true;
}

#undef QZ_SWIZZLE

bool Q_Matrix::InvertInPlace() {
	return Invert();
}

/*
================
Q_Matrix::PreMultiply

this = left * this, with a copy of the old matrix as the second operand.
================
*/
void Q_Matrix::PreMultiply( const Q_Matrix &left ) {
	const Q_Matrix old = *this;
	Multiply( left, old );
}

void Q_Matrix::Rotate( const Q_Quaternion &q ) {
	PreMultiply( Q_Matrix( q ) );
}

void Q_Matrix::RotateAxisAngle( const Q_Vector &axis, float angle ) {
	Q_Matrix r;
	r.SetRotationAxisAngle( axis, angle );
	PreMultiply( r );
}

void Q_Matrix::RotateAxisAngleDegrees( const Q_Vector &axis, float degrees ) {
	RotateAxisAngle( axis, degrees * Q_DEG_TO_RAD );
}

void Q_Matrix::Translate( const Q_Vector &v ) {
	PreMultiply( Q_Matrix( v ) );
}

void Q_Matrix::Scale( const Q_Vector &v ) {
	ScaleXYZ( v.x, v.y, v.z );
}

void Q_Matrix::ScaleXYZ( float sx, float sy, float sz ) {
	Q_Matrix s;
	s.m[0] = sx;
	s.m[5] = sy;
	s.m[10] = sz;
	PreMultiply( s );
}

/*
================
Q_Matrix::Interpolate

Rotation = slerp of the rotations of a and b, translation = lerp of theirs, t clamped to 0..1;
m3, m7, m11 and m15 stay.
================
*/
void Q_Matrix::Interpolate( const Q_Matrix &a, const Q_Matrix &b, float t ) {
	Q_Quaternion qa;
	Q_Quaternion qb;
	a.GetQuaternion( qa );
	b.GetQuaternion( qb );
	Q_Quaternion q;
	q.Slerp( qa, qb, t );
	Q_Vector ta;
	Q_Vector tb;
	a.GetTranslation( ta );
	b.GetTranslation( tb );
	Q_Vector tr;
	tr.Lerp( ta, tb, t );
	SetRotation( q );
	SetTranslation( tr );
}
