#include "base/Q_Quaternion.h"

#include "base/Q_Matrix.h"
#include "base/Q_SinTable.h"

/*
================
Q_Quaternion::Q_Quaternion

Builds the normalised rotation of the matrix's upper 3x3.
================
*/
Q_Quaternion::Q_Quaternion( const Q_Matrix &m ) {
	SetFromMatrix( m );
}

/*
================
Q_Quaternion::Multiply

this = this * q from the values before the call; w clamped, x, y, z not renormalised.
================
*/
void Q_Quaternion::Multiply( const Q_Quaternion &q ) {
	const float nw = w * q.w - ( ( x * q.x + y * q.y ) + z * q.z );
	const float nx = ( ( y * q.z - z * q.y ) + w * q.x ) + q.w * x;
	const float ny = ( ( z * q.x - x * q.z ) + w * q.y ) + q.w * y;
	const float nz = ( ( x * q.y - y * q.x ) + w * q.z ) + q.w * z;
	w = nw;
	x = nx;
	y = ny;
	z = nz;
	ClampW();
}

/*
================
Q_Quaternion::PreMultiply

this = p * this; w clamped.
================
*/
void Q_Quaternion::PreMultiply( const Q_Quaternion &p ) {
	Q_Quaternion r = p;
	r.Multiply( *this );
	*this = r;
}

/*
================
Q_Quaternion::MultiplyInto

this = this * q, then out receives a copy of this.
================
*/
Q_Quaternion &Q_Quaternion::MultiplyInto( Q_Quaternion &out, const Q_Quaternion &q ) {
	Multiply( q );
	out = *this;
	return out;
}

/*
================
Q_Quaternion::GetMatrix

Writes the whole 4x4 rotation matrix: translation 0, element ( 3, 3 ) = 1.
================
*/
void Q_Quaternion::GetMatrix( Q_Matrix &out ) const {
	out.SetIdentity();
	out.SetRotation( *this );
}

/*
================
Q_Quaternion::GetAxes

Writes the rotated unit axes (rows 0, 1 and 2 of the rotation matrix).
================
*/
void Q_Quaternion::GetAxes( Q_Vector &ax, Q_Vector &ay, Q_Vector &az ) const {
	Q_Matrix m;
	GetMatrix( m );
	m.GetRows( ax, ay, az );
}

/*
================
Q_Quaternion::RotateVector

Rotates x, y, z of v with the full squares on the diagonal; w untouched.
================
*/
void Q_Quaternion::RotateVector( Q_Vector &v ) const {
	const float ww = w * w;
	const float xx = x * x;
	const float yy = y * y;
	const float zz = z * z;
	const float nx = ( ( ( ( ww + xx ) - yy ) - zz ) * v.x + ( 2.0f * x * y - 2.0f * z * w ) * v.y ) +
					 ( 2.0f * y * w + 2.0f * x * z ) * v.z;
	const float ny = ( ( 2.0f * x * y + 2.0f * z * w ) * v.x + ( ( ( ww - xx ) + yy ) - zz ) * v.y ) +
					 ( 2.0f * y * z - 2.0f * x * w ) * v.z;
	const float nz = ( ( 2.0f * x * z - 2.0f * y * w ) * v.x + ( 2.0f * y * z + 2.0f * x * w ) * v.y ) +
					 ( ( ( ww - xx ) - yy ) + zz ) * v.z;
	v.x = nx;
	v.y = ny;
	v.z = nz;
}

/*
================
Q_Quaternion::SetAxisAngle

Rotation by angle about the axis; the identity for an axis with squared length below 1e-8.
================
*/
void Q_Quaternion::SetAxisAngle( float ax, float ay, float az, float angle ) {
	const float s2 = ( ax * ax + ay * ay ) + az * az;
	if ( s2 < 1e-8f ) {
		SetIdentity();
		return;
	}
	const float r = FastInvSqrt( s2 );
	const float h = angle * 0.5f;
	const float sine = TableSin( h );
	const float cosine = TableCos( h );
	w = cosine;
	x = ax * r * sine;
	y = ay * r * sine;
	z = az * r * sine;
	ClampW();
}

void Q_Quaternion::SetAxisAngleVector( const Q_Vector &axis, float angle ) {
	SetAxisAngle( axis.x, axis.y, axis.z, angle );
}

void Q_Quaternion::SetAxisAngleDegrees( const Q_Vector &axis, float degrees ) {
	SetAxisAngle( axis.x, axis.y, axis.z, degrees * Q_DEG_TO_RAD );
}

void Q_Quaternion::RotateAboutAxisDegrees( const Q_Vector &axis, float degrees ) {
	Q_Quaternion turn;
	turn.SetAxisAngleVector( axis, degrees * 0.017453292f );
	Multiply( turn );
}

/*
================
Q_Quaternion::GetAxisAngle

Unit axis (x, y, z of the output; its w kept) and angle 2 acos( w ).
================
*/
void Q_Quaternion::GetAxisAngle( Q_Vector &axis, float &angle ) const {
	if ( ( x * x + y * y ) + z * z > 1e-8f ) {
		axis.Set( x, y, z );
		axis.FastNormalize();
		angle = 2.0f * ArcCos( w );
	} else {
		axis.Set( 0.0f, 0.0f, 1.0f );
		angle = 0.0f;
	}
}

/*
================
Q_Quaternion::Normalize

Scales all four components to unit length (a zero quaternion becomes the identity); w clamped.
================
*/
void Q_Quaternion::Normalize() {
	const float n = ( ( w * w + x * x ) + y * y ) + z * z;
	if ( n == 0.0f ) {
		SetIdentity();
		return;
	}
	const float r = FastInvSqrt( n );
	w *= r;
	x *= r;
	y *= r;
	z *= r;
	ClampW();
}

/*
================
Q_Quaternion::Slerp

Spherical interpolation from p to q along the shorter arc, t clamped to 0..1, then normalised.
================
*/
void Q_Quaternion::Slerp( const Q_Quaternion &p, const Q_Quaternion &q, float t ) {
	t = ClampFloat( t, 0.0f, 1.0f );
	float d = ( ( p.z * q.z + p.y * q.y ) + p.x * q.x ) + p.w * q.w;
	float sign = 1.0f;
	if ( d < 0.0f ) {
		sign = -1.0f;
		d = -d;
	}
	float a;
	float b;
	if ( 1.0f - d > 1e-8f ) {
		const float omega = ArcCos( d );
		const float k = 1.0f / TableSin( omega );
		a = TableSin( ( 1.0f - t ) * omega ) * k;
		b = TableSin( t * omega ) * k * sign;
	} else {
		a = 1.0f - t;
		b = t * sign;
	}
	w = a * p.w + b * q.w;
	x = a * p.x + b * q.x;
	y = a * p.y + b * q.y;
	z = a * p.z + b * q.z;
	Normalize();
}

/*
================
Q_Quaternion::FromRotationElements

Trace method; the largest-diagonal branch comes out negated (the same rotation).
================
*/
Q_Quaternion Q_Quaternion::FromRotationElements( const float *m, int stride ) {
	auto		 e = [m, stride]( int r, int c ) { return m[r * stride + c]; };
	Q_Quaternion out;
	const float	 trace = ( e( 0, 0 ) + e( 1, 1 ) ) + e( 2, 2 );
	if ( trace > 0.0f ) {
		float s = SquareRoot( trace + 1.0f );
		out.w = 0.5f * s;
		s = 0.5f / s;
		out.x = ( e( 1, 2 ) - e( 2, 1 ) ) * s;
		out.y = ( e( 2, 0 ) - e( 0, 2 ) ) * s;
		out.z = ( e( 0, 1 ) - e( 1, 0 ) ) * s;
		return out;
	}
	static const int next[3] = { 1, 2, 0 };
	int				 i = 0;
	if ( e( 1, 1 ) > e( 0, 0 ) ) {
		i = 1;
	}
	if ( e( 2, 2 ) > e( i, i ) ) {
		i = 2;
	}
	const int j = next[i];
	const int k = next[j];
	float	  q[4];
	float	  s = SquareRoot( e( i, i ) - ( e( j, j ) + e( k, k ) ) + 1.0f );
	q[i] = 0.5f * s;
	if ( s != 0.0f ) {
		s = 0.5f / s;
	}
	q[3] = ( e( k, j ) - e( j, k ) ) * s;
	q[j] = ( e( j, i ) + e( i, j ) ) * s;
	q[k] = ( e( k, i ) + e( i, k ) ) * s;
	out.w = q[3];
	out.x = -q[0];
	out.y = -q[1];
	out.z = -q[2];
	return out;
}

/*
================
Q_Quaternion::SetFromAxes

Rotation whose rotated X, Y and Z axes are r0, r1 and r2; w clamped, not normalised.
================
*/
void Q_Quaternion::SetFromAxes( const Q_Vector &r0, const Q_Vector &r1, const Q_Vector &r2 ) {
	const float m[9] = { r0.x, r0.y, r0.z, r1.x, r1.y, r1.z, r2.x, r2.y, r2.z };
	*this = FromRotationElements( m, 3 );
	ClampW();
}

/*
================
Q_Quaternion::SetFromMatrix

Rotation of the matrix's upper 3x3, normalised.
================
*/
void Q_Quaternion::SetFromMatrix( const Q_Matrix &m ) {
	*this = FromRotationElements( m.m, 4 );
	Normalize();
}

/*
================
Q_Quaternion::RotateByMatrix

this = quaternion of m * this: the matrix's rotation applied after this one.
================
*/
void Q_Quaternion::RotateByMatrix( const Q_Matrix &m ) {
	Q_Quaternion r;
	r.SetFromMatrix( m );
	PreMultiply( r );
}

/*
================
Q_Quaternion::SetYawPitch

this = R( Z, yaw ) * R( X, pitch ).
================
*/
void Q_Quaternion::SetYawPitch( float yaw, float pitch ) {
	Q_Quaternion p;
	SetAxisAngle( 0.0f, 0.0f, 1.0f, yaw );
	p.SetAxisAngle( 1.0f, 0.0f, 0.0f, pitch );
	Multiply( p );
}

/*
================
Q_Quaternion::RotateAboutWorldAxis

Turns about a world axis after the present rotation: the axis is brought into the object's
frame with the inverse rotation and applied on the right.
================
*/
void Q_Quaternion::RotateAboutWorldAxis( float ax, float ay, float az, float angle ) {
	Q_Vector axis0;
	float	 angle0;
	GetAxisAngle( axis0, angle0 );
	Q_Quaternion inv;
	inv.SetAxisAngle( axis0.x, axis0.y, axis0.z, Q_TWO_PI - angle0 );
	Q_Vector v( ax, ay, az );
	inv.RotateVector( v );
	Q_Quaternion r;
	r.SetAxisAngle( v.x, v.y, v.z, angle );
	Multiply( r );
}

void Q_Quaternion::RotateAboutWorldAxisVector( const Q_Vector &axis, float angle ) {
	RotateAboutWorldAxis( axis.x, axis.y, axis.z, angle );
}
