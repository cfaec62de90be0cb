#ifndef QZ_BASE_Q_QUATERNION_H
#define QZ_BASE_Q_QUATERNION_H

#include "base/Q_Vector.h"

/*
===============================================================================

	Q_Quaternion

	A rotation as four floats stored w, x, y, z (w the scalar part); identity
	( 1, 0, 0, 0 ). Products are Hamilton products, p * q = ( pw qw - pv.qv,
	pw qv + qw pv + pv x qv ), and a unit quaternion rotates v as q v q*, so
	p * q rotates by q first and then by p. Operations that compute a new w
	clamp it to -1..1. Angles are radians unless a name says Degrees; sines and
	cosines come from the engine's tables and square roots from FastInvSqrt,
	so the order of operations below is part of the result.

===============================================================================
*/

class Q_Matrix;

class alignas( 16 ) Q_Quaternion {
public:
	float w;
	float x;
	float y;
	float z;

	Q_Quaternion(); // identity
	Q_Quaternion( float w, float x, float y, float z );
	explicit Q_Quaternion( const Q_Matrix &m ); // SetFromMatrix

	void SetIdentity();
	bool operator==( const Q_Quaternion &q ) const; // all four exactly equal
	bool operator!=( const Q_Quaternion &q ) const;

	void		  Multiply( const Q_Quaternion &q );	// this = this * q, w clamped
	Q_Quaternion &operator*=( const Q_Quaternion &q );	// Multiply
	void		  PreMultiply( const Q_Quaternion &p ); // this = p * this, w clamped

	// this = this * q (w clamped), then out = this; returns out.
	Q_Quaternion &MultiplyInto( Q_Quaternion &out, const Q_Quaternion &q );

	void GetMatrix( Q_Matrix &out ) const;							// rotation matrix, zero translation
	void GetAxes( Q_Vector &ax, Q_Vector &ay, Q_Vector &az ) const; // rows 0..2, their w untouched
	void RotateVector( Q_Vector &v ) const;							// x, y, z rotated; w untouched

	void SetAxisAngle( float ax, float ay, float az, float angle ); // identity for an axis shorter than 1e-4
	void SetAxisAngleVector( const Q_Vector &axis, float angle );
	void SetAxisAngleDegrees( const Q_Vector &axis, float degrees );
	// this = this * the rotation of degrees x 0.017453292 radians about the axis.
	void RotateAboutAxisDegrees( const Q_Vector &axis, float degrees );
	// Unit axis and angle 0..2pi; axis ( 0, 0, 1 ) and 0 for a rotation near identity.
	void GetAxisAngle( Q_Vector &axis, float &angle ) const;

	void Normalize();													 // unit length; a zero quaternion becomes identity
	void Slerp( const Q_Quaternion &p, const Q_Quaternion &q, float t ); // shorter arc, t clamped

	void SetFromAxes( const Q_Vector &r0, const Q_Vector &r1, const Q_Vector &r2 ); // w clamped
	void SetFromMatrix( const Q_Matrix &m );										// upper 3x3, normalised
	void RotateByMatrix( const Q_Matrix &m );										// this = quaternion( m ) * this
	void SetYawPitch( float yaw, float pitch );										// R( Z, yaw ) * R( X, pitch )

	// this = R( world axis, angle ) * this, by way of the object's own frame.
	void RotateAboutWorldAxis( float ax, float ay, float az, float angle );
	void RotateAboutWorldAxisVector( const Q_Vector &axis, float angle );

	// Quaternion of a 3x3 rotation given as m[ row * stride + column ], before clamping or
	// normalising; the largest-diagonal branch gives the negated quaternion.
	static Q_Quaternion FromRotationElements( const float *m, int stride );

private:
	void ClampW();
};

static_assert( sizeof( Q_Quaternion ) == 16, "Q_Quaternion is four floats" );

/*
===============================================================================
	inline definitions
===============================================================================
*/

inline Q_Quaternion::Q_Quaternion() : w( 1.0f ), x( 0.0f ), y( 0.0f ), z( 0.0f ) {}
inline Q_Quaternion::Q_Quaternion( float w_, float x_, float y_, float z_ ) : w( w_ ), x( x_ ), y( y_ ), z( z_ ) {}

inline void Q_Quaternion::SetIdentity() {
	w = 1.0f;
	x = 0.0f;
	y = 0.0f;
	z = 0.0f;
}

inline bool Q_Quaternion::operator==( const Q_Quaternion &q ) const {
	return w == q.w && x == q.x && y == q.y && z == q.z;
}

inline bool Q_Quaternion::operator!=( const Q_Quaternion &q ) const {
	return !( *this == q );
}

inline void Q_Quaternion::ClampW() {
	w = ClampFloat( w, -1.0f, 1.0f );
}

inline Q_Quaternion &Q_Quaternion::operator*=( const Q_Quaternion &q ) {
	Multiply( q );
	return *this;
}

#endif
