/*
 * Interpolates rotations by turning each key into a 4-vector, running a Hermite curve through
 * those vectors and turning the result back into a quaternion. Keys come from AddKey or from a
 * file. After AddKey, or after a change to a rotation, tension, continuity or bias,
 * PrepareTangents must run before evaluation, because evaluation reads just the stored mapped
 * vectors and tangents. Keys read from a file bring both with them. Lookups go by index, so key i
 * has to carry index i throughout.
 */
#include "base/Q_QuaternionSpline.h"

#include "base/Q_ByteReader.h"
#include "base/Q_SinTable.h"

Q_QuaternionSplineKey::Q_QuaternionSplineKey() : index( 0 ), tension( 0.0f ), continuity( 0.0f ), bias( 0.0f ) {
	for ( int i = 0; i < 4; i++ ) {
		mapped[i] = 0.0f;
		inTangent[i] = 0.0f;
		outTangent[i] = 0.0f;
		tangent[i] = 0.0f;
	}
}

// The owner value is only stored and handed back; the curve does not depend on it.
Q_QuaternionSpline::Q_QuaternionSpline() : kind( 0 ), ownerValue( 1000 ) {}

void Q_QuaternionSpline::Reset() {
	keys.Clear();
	kind = 0;
	ownerValue = 1000;
}

void	 Q_QuaternionSpline::SetKind( uint32_t k ) { kind = k; }
void	 Q_QuaternionSpline::SetOwnerValue( uint32_t v ) { ownerValue = v; }
uint32_t Q_QuaternionSpline::GetKind() const { return kind; }
uint32_t Q_QuaternionSpline::GetOwnerValue() const { return ownerValue; }
uint32_t Q_QuaternionSpline::GetKeyCount() const { return keys.Count(); }

uint32_t Q_QuaternionSpline::AddKey( const Q_Quaternion &q ) {
	Q_QuaternionSplineKey key;
	// The count before the append is the new key's position, which keeps index and position equal.
	key.index = keys.Count();
	key.rotation = q;
	keys.Append( key );
	return key.index;
}

Q_QuaternionSplineKey *Q_QuaternionSpline::FindKey( uint32_t index ) const {
	return keys.Find( index );
}

namespace {

float Dot4( const Q_Quaternion &a, const Q_Quaternion &b ) {
	return ( ( a.w * b.w + a.x * b.x ) + a.y * b.y ) + a.z * b.z;
}

Q_Quaternion Negated( const Q_Quaternion &q ) {
	return Q_Quaternion( -q.w, -q.x, -q.y, -q.z );
}

// ( x, y, z, 1 - w ) / sqrt( 2 ( 1 - w ) ); ( 0, 0, 1, 0 ) for a rotation without turn.
void MapRotation( const Q_Quaternion &q, float out[4] ) {
	const float d = ( 1.0f - q.w ) * 2.0f;
	// Also catches a w rounded slightly above 1, which would otherwise put a negative number under
	// the root.
	if ( !( d > 0.0f ) ) {
		out[0] = 0.0f;
		out[1] = 0.0f;
		out[2] = 1.0f;
		out[3] = 0.0f;
		return;
	}
	const float G = 1.0f / SquareRoot( d );
	out[0] = q.x * G;
	out[1] = q.y * G;
	out[2] = q.z * G;
	out[3] = ( 1.0f - q.w ) * G;
}

} // namespace

/*
================
Q_QuaternionSpline::Extrapolate
================
*/
Q_Quaternion Q_QuaternionSpline::Extrapolate( const Q_Quaternion &a, const Q_Quaternion &bIn, float t ) {
	Q_Quaternion b = bIn;
	float		 r = Dot4( a, b );
	if ( r < 0.0f ) {
		b = Negated( b );
		r = -r;
	}
	float ka;
	float kb;
	// When r reaches 1 the sine below would be 0, so the weights turn linear instead of dividing
	// by it.
	if ( 1.0f - r > 1e-8f ) {
		const float theta = ArcCos( r );
		const float s = TableSin( theta );
		// Outside 0..1 the arc is continued: with theta at 60 degrees, t = -1 gives ka = 1 and kb
		// = -1, a point 60 degrees before a.
		ka = TableSin( ( 1.0f - t ) * theta ) / s;
		kb = TableSin( t * theta ) / s;
	} else {
		ka = 1.0f - t;
		kb = t;
	}
	return Q_Quaternion( ka * a.w + kb * b.w, ka * a.x + kb * b.x, ka * a.y + kb * b.y, ka * a.z + kb * b.z );
}

/*
================
Q_QuaternionSpline::PrepareTangents

Hemisphere pass, mapping, then the tangents of every key in the mapped space; a missing neighbour
is extrapolated along the arc through the key and its other neighbour.
================
*/
void Q_QuaternionSpline::PrepareTangents() {
	const uint32_t count = keys.Count();
	if ( count < 2 ) {
		return;
	}
	// Runs upwards because key i is compared with a predecessor whose sign is already final; key 0
	// keeps its sign. The stored rotations themselves change.
	for ( uint32_t i = 1; i < count; i++ ) {
		Q_QuaternionSplineKey *prev = FindKey( i - 1 );
		Q_QuaternionSplineKey *key = FindKey( i );
		if ( prev && key && Dot4( prev->rotation, key->rotation ) < 0.0f ) {
			key->rotation = Negated( key->rotation );
		}
	}
	// Needs the final signs, and must finish for all keys before the tangents, which read the next
	// key's mapped vector.
	for ( uint32_t i = 0; i < count; i++ ) {
		MapRotation( keys[i].rotation, keys[i].mapped );
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		Q_QuaternionSplineKey *key = FindKey( i );
		if ( key == nullptr ) {
			continue;
		}
		const Q_QuaternionSplineKey *prev = ( i > 0 ) ? FindKey( i - 1 ) : nullptr;
		const Q_QuaternionSplineKey *next = ( i + 1 < count ) ? FindKey( i + 1 ) : nullptr;
		// Past this point at least one neighbour exists, so each extrapolation below can use the
		// other one.
		if ( prev == nullptr && next == nullptr ) {
			continue;
		}
		float R[4];
		float N[4];
		if ( prev ) {
			for ( int c = 0; c < 4; c++ ) {
				R[c] = prev->mapped[c];
			}
		} else {
			Q_Quaternion e = Extrapolate( key->rotation, next->rotation, -1.0f );
			if ( Dot4( e, key->rotation ) < 0.0f ) {
				e = Negated( e );
			}
			MapRotation( e, R );
		}
		if ( next ) {
			for ( int c = 0; c < 4; c++ ) {
				N[c] = next->mapped[c];
			}
		} else {
			Q_Quaternion e = Extrapolate( prev->rotation, key->rotation, 2.0f );
			if ( Dot4( e, key->rotation ) < 0.0f ) {
				e = Negated( e );
			}
			MapRotation( e, N );
		}
		const float	 tau = key->tension;
		const float	 gamma = key->continuity;
		const float	 beta = key->bias;
		// With tension, continuity and bias 0 all four weights are 0.5 and the three tangents
		// agree. Tension 1 makes them all zero; bias 1 leaves only the chord from the previous
		// key. Continuity alone makes in and out differ: at 1, with the others 0, inA = 0 and inB
		// = 1 but outA = 1 and outB = 0, which puts a corner at the key.
		const float	 inA = ( 1.0f - tau ) * ( 1.0f + beta ) * ( 1.0f - gamma ) / 2.0f;
		const float	 inB = ( 1.0f - tau ) * ( 1.0f - beta ) * ( 1.0f + gamma ) / 2.0f;
		const float	 outA = ( 1.0f - tau ) * ( 1.0f + gamma ) * ( 1.0f + beta ) / 2.0f;
		const float	 outB = ( 1.0f - tau ) * ( 1.0f - beta ) * ( 1.0f - gamma ) / 2.0f;
		const float *M = key->mapped;
		for ( int c = 0; c < 4; c++ ) {
			key->tangent[c] = ( N[c] - R[c] ) * ( 1.0f - tau ) * 0.5f;
			key->inTangent[c] = ( M[c] - R[c] ) * inA + ( N[c] - M[c] ) * inB;
			key->outTangent[c] = ( M[c] - R[c] ) * outA + ( N[c] - M[c] ) * outB;
		}
	}
}

/*
================
Q_QuaternionSpline::EvaluateAtParameter

The mapped vectors combined with the Hermite basis, mapped back and normalised.
================
*/
bool Q_QuaternionSpline::EvaluateAtParameter( float s, Q_Quaternion &out ) const {
	const uint32_t n = keys.Count();
	if ( n < 2 ) {
		return false;
	}
	uint32_t d;
	float	 t;
	SplineSegment( s, n, d, t );
	const Q_QuaternionSplineKey *p = FindKey( d );
	const Q_QuaternionSplineKey *q = FindKey( d + 1 );
	if ( p == nullptr || q == nullptr ) {
		return false;
	}
	// A segment leaves p and arrives at q, hence p's out tangent and q's in tangent.
	const float			*t0 = ( kind == 2 ) ? p->outTangent : p->tangent;
	const float			*t1 = ( kind == 2 ) ? q->inTangent : q->tangent;
	const Q_HermiteBasis h = SplineBasis( t );
	float				 m[4];
	for ( int c = 0; c < 4; c++ ) {
		m[c] = ( ( h.h00 * p->mapped[c] + h.h10 * t0[c] ) + h.h01 * q->mapped[c] ) + h.h11 * t1[c];
	}
	const float A = ( m[0] * m[0] + m[1] * m[1] ) + m[2] * m[2];
	const float m44 = m[3] * m[3];
	const float sum = m44 + A;
	// Keys added but never prepared hold only zeros and end here, as identity with a true result.
	if ( sum == 0.0f ) {
		out.SetIdentity();
		return true;
	}
	const float k = 1.0f / sum;
	// Inverse of MapRotation. Dividing by the squared length makes the scale of m irrelevant: ( 1,
	// 0, 0, 1 ) gives A = 1, m44 = 1 and so w = 0, x = 1.
	out.w = ( A - m44 ) * k;
	out.x = 2.0f * m[0] * m[3] * k;
	out.y = 2.0f * m[1] * m[3] * k;
	out.z = 2.0f * m[2] * m[3] * k;
	out.Normalize();
	return true;
}

bool Q_QuaternionSpline::Evaluate( float u, Q_Quaternion &out ) const {
	const uint32_t n = keys.Count();
	if ( n < 2 ) {
		return false;
	}
	return EvaluateAtParameter( SplineEqualShareParameter( u, n ), out );
}

/*
===============================================================================

	File form

===============================================================================
*/

bool Q_QuaternionSpline::ReadFromFile( Q_File &file ) {
	Reset();
	Q_ByteReader reader( file );
	uint32_t	 version;
	if ( !reader.ReadU32( version ) || version != FILE_VERSION ) {
		return false;
	}
	return ReadBody( reader );
}

// Expects the file to stand just past the version, and the spline to be empty, since nothing is
// reset here.
bool Q_QuaternionSpline::ReadBody( Q_File &file ) {
	Q_ByteReader reader( file );
	return ReadBody( reader );
}

bool Q_QuaternionSpline::ReadBody( Q_ByteReader &r ) {
	uint32_t count;
	if ( !r.ReadU32( kind ) || !r.ReadU32( ownerValue ) || !r.ReadCount( count, 96 ) ) {
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		Q_QuaternionSplineKey key;
		Q_Quaternion		 &q = key.rotation;
		// Read field by field because the file order differs from the struct's: tangent comes
		// first and mapped last.
		if ( !r.ReadU32( key.index ) || !r.ReadFloat( q.w ) || !r.ReadFloat( q.x ) || !r.ReadFloat( q.y ) ||
			 !r.ReadFloat( q.z ) || !r.ReadFloatArray( key.tangent, 4 ) || !r.ReadFloatArray( key.inTangent, 4 ) ||
			 !r.ReadFloatArray( key.outTangent, 4 ) || !r.ReadFloatArray( key.mapped, 4 ) || !r.ReadFloat( key.tension ) ||
			 !r.ReadFloat( key.continuity ) || !r.ReadFloat( key.bias ) ) {
			return false;
		}
		if ( key.index != keys.Count() ) {
			keys.Clear();
			return false; // lookups by index rely on key i carrying index i
		}
		keys.Append( key );
	}
	return true;
}
