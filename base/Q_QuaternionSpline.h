#ifndef QZ_BASE_Q_QUATERNIONSPLINE_H
#define QZ_BASE_Q_QUATERNIONSPLINE_H

#include "base/Q_Quaternion.h"
#include "base/Q_Spline.h"

/*
===============================================================================

	Q_QuaternionSpline

	A spline through rotations. PrepareTangents first brings neighbouring
	keys into one hemisphere, then maps each rotation ( w, v ) to the 4-vector
	( v, 1 - w ) / sqrt( 2 ( 1 - w ) ), where the curve is interpolated with
	the Hermite basis and mapped back; a key's own mapped vector maps back to
	its rotation. A rotation without turn (w = 1) maps to ( 0, 0, 1, 0 ).
	Kind 2 uses the in and out tangents, every other kind the cardinal one.

	File form (little-endian, version 101; another version is refused):
	version, kind, owner value, key count (u32), then 96-byte keys: index,
	rotation w, x, y, z, tangent, in tangent, out tangent, mapped (4 f32
	each), tension, continuity, bias. Key i must carry index i.

===============================================================================
*/

class Q_File;
class Q_ByteReader;

struct Q_QuaternionSplineKey {
	uint32_t	 index;
	Q_Quaternion rotation;
	float		 mapped[4];
	float		 inTangent[4];
	float		 outTangent[4];
	float		 tangent[4];
	float		 tension;
	float		 continuity;
	float		 bias;

	Q_QuaternionSplineKey(); // rotation identity, everything else 0
};

class Q_QuaternionSpline {
public:
	static const uint32_t FILE_VERSION = 101;

	Q_QuaternionSpline();
	Q_QuaternionSpline &operator=( const Q_QuaternionSpline &other ) = default;
	Q_QuaternionSpline( const Q_QuaternionSpline &other ) = default;

	void	 Reset(); // no keys, kind 0, owner value 1000
	void	 SetKind( uint32_t kind );
	void	 SetOwnerValue( uint32_t value );
	uint32_t GetKind() const;
	uint32_t GetOwnerValue() const;
	uint32_t GetKeyCount() const;

	uint32_t			   AddKey( const Q_Quaternion &q ); // returns the new index
	Q_QuaternionSplineKey *FindKey( uint32_t index ) const;

	void PrepareTangents();
	// Rotation at key parameter s (clamped), normalised; false with fewer than two keys.
	bool EvaluateAtParameter( float s, Q_Quaternion &out ) const;
	bool Evaluate( float u, Q_Quaternion &out ) const; // equal shares per segment

	// ka a + kb b along the arc from a to b (b negated for the shorter arc), t not clamped.
	static Q_Quaternion Extrapolate( const Q_Quaternion &a, const Q_Quaternion &b, float t );

	bool ReadFromFile( Q_File &file );
	bool ReadBody( Q_File &file );

private:
	bool ReadBody( Q_ByteReader &reader );

	uint32_t							kind;
	uint32_t							ownerValue;
	Q_SplineKeys<Q_QuaternionSplineKey> keys;
};

#endif
