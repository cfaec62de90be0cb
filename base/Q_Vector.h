#ifndef QZ_BASE_Q_VECTOR_H
#define QZ_BASE_Q_VECTOR_H

#include "base/Q_Math.h"

/*
===============================================================================

	Q_Vector

	Four floats x, y, z, w; the default is ( 0, 0, 0, 1 ). Nearly every
	operation reads and writes x, y, z only and carries w along; results built
	from three values have w = 1. A point is a row vector: TransformPoint
	computes p' = p * M with the translation row of the matrix.

	Normalize and TransformPointFast follow the switch g_UseSimdVectors and call
	the vector-unit forms when it is set. The vector-unit forms compute x, y
	and z with the same operations in the same order as the plain forms, so
	both give the same bits; they differ only in w (NormalizeSimd sets w = 1,
	TransformPointSimd writes x*m3 + y*m7 + z*m11 + m15 into w).

===============================================================================
*/

class Q_Matrix;

class alignas( 16 ) Q_Vector {
public:
	float x;
	float y;
	float z;
	float w;

	Q_Vector();							   // ( 0, 0, 0, 1 )
	Q_Vector( float x, float y, float z ); // ( x, y, z, 1 )
	Q_Vector( float x, float y, float z, float w );

	void	  Set( float x, float y, float z ); // w kept
	Q_Vector &CopyXYZ( const Q_Vector &v );		// w kept
	void	  CopyFrom( const Q_Vector &v );	// all four words

	Q_Vector	   &operator+=( const Q_Vector &v );
	Q_Vector	   &operator-=( const Q_Vector &v );
	Q_Vector	   &operator*=( float s );
	Q_Vector	   &operator/=( float s );							   // multiplies by 1 / s
	Q_Vector		operator-( const Q_Vector &v ) const;			   // this - v, w = 1
	Q_Vector		operator/( float s ) const;						   // this * ( 1 / s ), w = 1
	friend Q_Vector operator+( const Q_Vector &a, const Q_Vector &b ); // a + b, w = 1

	// True when x, y or z differ (unordered counts as different); w is not compared.
	bool operator!=( const Q_Vector &v ) const;

	void	  Scale( float s );								 // x, y, z times s
	float	  GetLength() const;							 // sqrt( ( x*x + y*y ) + z*z )
	float	  LengthSquared() const;						 // ( x*x + y*y ) + z*z
	float	  Dot( const Q_Vector &v ) const;				 // ( x*v.x + y*v.y ) + z*v.z
	Q_Vector  Cross( const Q_Vector &v ) const;				 // this x v, w = 1
	Q_Vector &Cross( const Q_Vector &a, const Q_Vector &b ); // this = a x b, w = 1
	float	  DistanceSquared( const Q_Vector &p ) const;	 // differences rounded to float first
	float	  DistanceSquared2D( const Q_Vector &p ) const;	 // x and y only

	float	  Distance( const Q_Vector &p ) const;
	float	  Distance2D( const Q_Vector &p ) const;				// x and y only
	float	  Length2D() const;										// sqrt( x*x + y*y )
	bool	  IsZero() const;										// x, y and z exactly 0
	bool	  IsNear( const Q_Vector &p, float tolerance ) const;	// |dx|, |dy|, |dz| each <= |tolerance|
	bool	  IsNear2D( const Q_Vector &p, float tolerance ) const; // |dx|, |dy| <= |tolerance|
	void	  SetZero();											// x, y, z = 0; w kept
	Q_Vector &Negate();												// x, y, z negated; w kept
	Q_Vector  Negated() const;										// ( -x, -y, -z, 1 )
	Q_Vector &Negated( Q_Vector &out ) const;
	Q_Vector  Scaled( float s ) const; // ( x*s, y*s, z*s, 1 )
	Q_Vector &Scaled( float s, Q_Vector &out ) const;
	Q_Vector &MultiplyComponents( const Q_Vector &v );						// x*v.x, y*v.y, z*v.z in place
	Q_Vector &MultiplyComponents( const Q_Vector &v, Q_Vector &out ) const; // into out, w = 1
	void	  SetLength( float length );									// x, y, z times length / current length; zero stays

	Q_Vector &Lerp( const Q_Vector &a, const Q_Vector &b, float t ); // t clamped to 0..1; w kept

	void FastNormalize(); // refined bit-pattern estimate; unchanged when x*x+y*y+z*z is 0; w kept
	void NormalizeSimd(); // the same in the vector unit; w = 1 when it normalises
	void Normalize();	  // NormalizeSimd when g_UseSimdVectors is set, else FastNormalize

	void	  TransformPoint( const Q_Matrix &m );	   // this = this * m; w kept
	Q_Vector &TransformPointSimd( const Q_Matrix &m ); // all four lanes of this * m, w included
	void	  TransformPointFast( const Q_Matrix &m ); // TransformPointSimd when g_UseSimdVectors is set
};

static_assert( sizeof( Q_Vector ) == 16, "Q_Vector is four floats" );

void SetSimdVectors();	 // g_UseSimdVectors = g_UseSimdMatrices = 1
void ClearSimdVectors(); // g_UseSimdVectors = g_UseSimdMatrices = 0

/*
===============================================================================
	inline definitions
===============================================================================
*/

inline Q_Vector::Q_Vector() : x( 0.0f ), y( 0.0f ), z( 0.0f ), w( 1.0f ) {}
inline Q_Vector::Q_Vector( float x_, float y_, float z_ ) : x( x_ ), y( y_ ), z( z_ ), w( 1.0f ) {}
inline Q_Vector::Q_Vector( float x_, float y_, float z_, float w_ ) : x( x_ ), y( y_ ), z( z_ ), w( w_ ) {}

inline void Q_Vector::Set( float x_, float y_, float z_ ) {
	x = x_;
	y = y_;
	z = z_;
}

inline Q_Vector &Q_Vector::CopyXYZ( const Q_Vector &v ) {
	x = v.x;
	y = v.y;
	z = v.z;
	return *this;
}

inline void Q_Vector::CopyFrom( const Q_Vector &v ) {
	*this = v;
}

inline Q_Vector &Q_Vector::operator+=( const Q_Vector &v ) {
	x += v.x;
	y += v.y;
	z += v.z;
	return *this;
}

inline Q_Vector &Q_Vector::operator-=( const Q_Vector &v ) {
	x -= v.x;
	y -= v.y;
	z -= v.z;
	return *this;
}

inline Q_Vector &Q_Vector::operator*=( float s ) {
	Scale( s );
	return *this;
}

inline Q_Vector &Q_Vector::operator/=( float s ) {
	Scale( 1.0f / s );
	return *this;
}

inline Q_Vector Q_Vector::operator-( const Q_Vector &v ) const {
	return Q_Vector( x - v.x, y - v.y, z - v.z );
}

inline Q_Vector Q_Vector::operator/( float s ) const {
	const float r = 1.0f / s;
	return Q_Vector( x * r, y * r, z * r );
}

inline Q_Vector operator+( const Q_Vector &a, const Q_Vector &b ) {
	return Q_Vector( a.x + b.x, a.y + b.y, a.z + b.z );
}

inline bool Q_Vector::operator!=( const Q_Vector &v ) const {
	return !( x == v.x && y == v.y && z == v.z );
}

inline void Q_Vector::Scale( float s ) {
	x *= s;
	y *= s;
	z *= s;
}

inline float Q_Vector::LengthSquared() const {
	return ( x * x + y * y ) + z * z;
}

inline float Q_Vector::GetLength() const {
	return SquareRoot( LengthSquared() );
}

inline float Q_Vector::Dot( const Q_Vector &v ) const {
	return ( x * v.x + y * v.y ) + z * v.z;
}

inline Q_Vector Q_Vector::Cross( const Q_Vector &v ) const {
	return Q_Vector( y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x );
}

inline Q_Vector &Q_Vector::Cross( const Q_Vector &a, const Q_Vector &b ) {
	*this = a.Cross( b );
	return *this;
}

inline float Q_Vector::Distance( const Q_Vector &p ) const {
	return SquareRoot( DistanceSquared( p ) );
}

inline float Q_Vector::Distance2D( const Q_Vector &p ) const {
	return SquareRoot( DistanceSquared2D( p ) );
}

inline float Q_Vector::Length2D() const {
	return SquareRoot( x * x + y * y );
}

inline bool Q_Vector::IsZero() const {
	return x == 0.0f && y == 0.0f && z == 0.0f;
}

inline bool Q_Vector::IsNear( const Q_Vector &p, float tolerance ) const {
	const float t = std::fabs( tolerance );
	return std::fabs( x - p.x ) <= t && std::fabs( y - p.y ) <= t && std::fabs( z - p.z ) <= t;
}

inline bool Q_Vector::IsNear2D( const Q_Vector &p, float tolerance ) const {
	const float t = std::fabs( tolerance );
	return std::fabs( x - p.x ) <= t && std::fabs( y - p.y ) <= t;
}

inline void Q_Vector::SetZero() {
	Set( 0.0f, 0.0f, 0.0f );
}

inline Q_Vector &Q_Vector::Negate() {
	Set( -x, -y, -z );
	return *this;
}

inline Q_Vector Q_Vector::Negated() const {
	return Q_Vector( -x, -y, -z );
}

inline Q_Vector &Q_Vector::Negated( Q_Vector &out ) const {
	out = Negated();
	return out;
}

inline Q_Vector Q_Vector::Scaled( float s ) const {
	return Q_Vector( x * s, y * s, z * s );
}

inline Q_Vector &Q_Vector::Scaled( float s, Q_Vector &out ) const {
	out = Scaled( s );
	return out;
}

inline Q_Vector &Q_Vector::MultiplyComponents( const Q_Vector &v ) {
	Set( x * v.x, y * v.y, z * v.z );
	return *this;
}

inline Q_Vector &Q_Vector::MultiplyComponents( const Q_Vector &v, Q_Vector &out ) const {
	out = Q_Vector( x * v.x, y * v.y, z * v.z );
	return out;
}

inline void Q_Vector::SetLength( float length ) {
	const float current = GetLength();
	if ( current == 0.0f ) {
		return;
	}
	Scale( length / current );
}

inline float Q_Vector::DistanceSquared( const Q_Vector &p ) const {
	const float dx = x - p.x;
	const float dy = y - p.y;
	const float dz = z - p.z;
	return ( dx * dx + dy * dy ) + dz * dz;
}

inline float Q_Vector::DistanceSquared2D( const Q_Vector &p ) const {
	const float dx = x - p.x;
	const float dy = y - p.y;
	return dx * dx + dy * dy;
}

inline Q_Vector &Q_Vector::Lerp( const Q_Vector &a, const Q_Vector &b, float t ) {
	t = ClampFloat( t, 0.0f, 1.0f );
	x = a.x + ( b.x - a.x ) * t;
	y = a.y + ( b.y - a.y ) * t;
	z = a.z + ( b.z - a.z ) * t;
	return *this;
}

inline void Q_Vector::FastNormalize() {
	const float s = ( x * x + y * y ) + z * z;
	if ( s == 0.0f ) {
		return;
	}
	Scale( FastInvSqrt( s ) );
}

#endif
