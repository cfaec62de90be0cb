#ifndef QZ_BASE_Q_MATRIX_H
#define QZ_BASE_Q_MATRIX_H

#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"

/*
===============================================================================

	Q_Matrix

	A 4x4 transform of sixteen floats stored row by row: element ( r, c ) is
	m[ 4r + c ]. Points are row vectors, p' = p * M, so rows 0..2 hold the
	rotated x, y and z axes, m[ 12..14 ] the translation, and a * b applies a
	first. The default is the identity. "The 3x3 part" is m0-m2, m4-m6, m8-m10;
	operations that write only some elements leave the others unchanged.

	Product and inverse exist in a plain and a vector-unit form; callers on
	the busiest paths choose by g_UseSimdMatrices. Both forms perform the same
	operations in the same order on every element and divide exactly by the
	determinant, so they give the same bits; they differ only in the
	singularity test (|det| < 1e-8 plain, det * det < 1e-8 * 1e-8 vector).

===============================================================================
*/

class alignas( 16 ) Q_Matrix {
public:
	float m[16];

	Q_Matrix() { SetIdentity(); } // identity
	explicit Q_Matrix( const Q_Vector &translation );
	explicit Q_Matrix( const Q_Quaternion &rotation );
	Q_Matrix( const Q_Vector &translation, const Q_Quaternion &rotation );

	void SetIdentity() {
		for ( int i = 0; i < 16; i++ ) {
			m[i] = ( i % 5 == 0 ) ? 1.0f : 0.0f;
		}
	}
	void CopyFrom( const Q_Matrix &a );
	void CopyRotation( const Q_Matrix &a ); // the 3x3 part of a

	void SetRotation( const Q_Quaternion &q ); // 3x3 part of a unit quaternion
	void SetRotationTranslation( const Q_Quaternion &q, const Q_Vector &v );
	void SetRotationIdentity();
	void GetRotationMatrix( Q_Matrix &out ) const;				 // 3x3 part, the rest identity
	void GetRows( Q_Vector &a, Q_Vector &b, Q_Vector &c ) const; // x, y, z of rows 0..2
	void SetRows( const Q_Vector &a, const Q_Vector &b, const Q_Vector &c );
	void GetTranslation( Q_Vector &out ) const; // x, y, z = m12..m14
	void SetTranslation( const Q_Vector &v );
	void SetTranslationXYZ( float x, float y, float z );
	void AddTranslation( const Q_Vector &v );
	void AddTranslationXYZ( float x, float y, float z );
	void MultiplyTranslation( const Q_Vector &v ); // m12..m14 times x, y, z
	void ClearTranslation();
	void Transpose();

	void SetRotationAxisAngle( const Q_Vector &axis, float angle ); // 3x3 part
	void SetRotationAxisAngleDegrees( const Q_Vector &axis, float degrees );
	void SetRotationAxisAngleXYZ( float x, float y, float z, float angle );
	void SetRotationAxisAngleXYZDegrees( float x, float y, float z, float degrees );
	void SetRotationX( float angle );			   // m5, m6, m9, m10 only
	void SetRotationY( float angle );			   // m0, m2, m8, m10 only
	void GetQuaternion( Q_Quaternion &out ) const; // normalised rotation of the 3x3 part
	void GetAxisAngle( Q_Vector &axis, float &angle ) const;

	void Multiply( const Q_Matrix &a, const Q_Matrix &b );	   // this = a * b; this may be a or b
	void MultiplySimd( const Q_Matrix &a, const Q_Matrix &b ); // the same in the vector unit
	void MultiplyInPlace( const Q_Matrix &other );			   // this = this * other
	bool Invert();											   // false and unchanged when -1e-8 < det < 1e-8
	bool InvertSimd();										   // false and unchanged when det * det < 1e-8 * 1e-8
	bool InvertInPlace();									   // Invert

	void Rotate( const Q_Quaternion &q );					   // this = R( q ) * this
	void RotateAxisAngle( const Q_Vector &axis, float angle ); // this = R( axis, angle ) * this
	void RotateAxisAngleDegrees( const Q_Vector &axis, float degrees );
	void Translate( const Q_Vector &v ); // this = T( v ) * this
	void Scale( const Q_Vector &v );	 // this = diag( x, y, z, 1 ) * this
	void ScaleXYZ( float sx, float sy, float sz );
	// Slerp of the rotations and lerp of the translations, t clamped; m3, m7, m11, m15 kept.
	void Interpolate( const Q_Matrix &a, const Q_Matrix &b, float t );

private:
	void PreMultiply( const Q_Matrix &left ); // this = left * this
	void StoreInverse( const float adj[16], float det );
};

static_assert( sizeof( Q_Matrix ) == 64, "Q_Matrix is sixteen floats" );

#endif
