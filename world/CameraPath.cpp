/*
 * Builds a position and a rotation spline from the same keys and evaluates both at one shared
 * parameter, whose whole numbers are the keys: 1.5 is halfway between keys 1 and 2. Evaluate reads
 * only the splines and the timing table, so Build has to run again after a change to the keys, the
 * tangent mode or the distance flag, and BuildTimingTable after a change to the timing spline.
 */
#include "world/CameraPath.h"

#include "base/Q_Math.h"

/*
================
CameraPath::Clear
================
*/
void CameraPath::Clear() {
	positions.Reset();
	rotations.Reset();
	timing.Reset();
	keys.clear();
	name.Clear();
	byDistance = false;
	orientation = true;
	tangentMode = 1;
	duration = DEFAULT_DURATION;
	timingTable.clear();
}

/*
================
CameraPath::Assign
================
*/
void CameraPath::Assign( const CameraPath &other ) {
	// This would also empty the source if it were the same path; operator= rules that out, a
	// direct caller must do so itself.
	Clear();
	name = other.name;
	positions = other.positions;
	rotations = other.rotations;
	timing = other.timing;
	keys = other.keys;
	byDistance = other.byDistance;
	orientation = other.orientation;
	tangentMode = other.tangentMode;
	duration = other.duration;
	if ( !other.timingTable.empty() && timing.GetKeyCount() >= 2 ) {
		timingTable = other.timingTable;
	}
}

/*
================
CameraPath::Build
================
*/
void CameraPath::Build() {
	// The timing spline is not reset: it is input of its own and does not come from the keys.
	positions.Reset();
	rotations.Reset();
	const uint32_t kind = static_cast<uint32_t>( tangentMode );
	const uint32_t owner = static_cast<uint32_t>( duration );
	positions.SetArcLengthMode( byDistance );
	positions.SetKind( kind );
	positions.SetOwnerValue( owner );
	rotations.SetKind( kind );
	rotations.SetOwnerValue( owner );
	for ( const CameraPathKey &k : keys ) {
		const uint32_t i = positions.AddKey( k.position );
		if ( Q_VectorSplineKey *p = positions.FindKey( i ) ) {
			p->tension = k.tension;
			p->continuity = k.continuity;
			p->bias = k.bias;
		}
		const uint32_t j = rotations.AddKey( k.rotation );
		if ( Q_QuaternionSplineKey *r = rotations.FindKey( j ) ) {
			r->tension = k.tension;
			r->continuity = k.continuity;
			r->bias = k.bias;
		}
	}
	// Tangents depend on neighbouring keys and their tension, continuity and bias, so they wait
	// until the loop has set them all.
	positions.PrepareTangents( true );
	rotations.PrepareTangents();
	BuildTimingTable();
}

/*
================
CameraPath::BuildTimingTable

Every segment of the timing spline sampled 100 times from its start; its last key is not sampled.
================
*/
void CameraPath::BuildTimingTable() {
	timingTable.clear();
	const uint32_t n = timing.GetKeyCount();
	if ( n < 2 ) {
		return;
	}
	// Three timing keys give 2 * 100 = 200 samples, the last at parameter 1.99.
	const uint32_t count = ( n - 1 ) * TIMING_SAMPLES;
	timingTable.resize( count );
	for ( uint32_t i = 0; i < count; i++ ) {
		Q_Vector v( 0.0f, 0.0f, 0.0f );
		timing.EvaluateAtParameter( static_cast<float>( i ) * 0.01f, v );
		timingTable[i] = v;
	}
}

/*
================
CameraPath::LookupTiming
================
*/
float CameraPath::LookupTiming( float t ) const {
	if ( timing.GetKeyCount() < 2 || timingTable.size() < 2 ) {
		return 0.0f;
	}
	t = ClampFloat( t, 0.0f, 1.0f );
	const Q_Vector *table = timingTable.data();
	// Binary search for the two neighbouring samples around t; x must not decrease along the
	// table. It ends when lo and hi are adjacent, since mid then equals lo.
	uint32_t		lo = 0, hi = static_cast<uint32_t>( timingTable.size() ) - 1, mid = hi / 2;
	while ( mid != lo && mid != hi ) {
		if ( t <= table[mid].x ) {
			hi = mid;
		} else {
			lo = mid;
		}
		mid = lo + ( hi - lo ) / 2;
	}
	const float x0 = table[lo].x;
	float		x1 = table[hi].x;
	if ( x1 - x0 < 1e-12f ) {
		x1 = x0 + 1e-12f;
	}
	// Beyond the last sample the line is extended: with samples (0.98, 0.98) and (0.99, 0.99), t =
	// 1 gives 0.98 + 0.01 * 0.02 / 0.01 = 1.
	const float r = table[lo].y + ( table[hi].y - table[lo].y ) * ( t - x0 ) / ( x1 - x0 );
	return ClampFloat( r, 0.0f, 1.0f );
}

/*
================
CameraPath::Evaluate

Without the distance flag each of the n - 1 segments takes an equal share of the time.
================
*/
bool CameraPath::Evaluate( float t, Q_Vector &position, Q_Quaternion &rotation ) const {
	const uint32_t n = positions.GetKeyCount();
	if ( n == 0 ) {
		return false;
	}
	// Handled apart because the code below needs a segment: n - 2 would wrap for one key.
	if ( n == 1 ) {
		const Q_VectorSplineKey		*p = positions.FindKey( 0 );
		const Q_QuaternionSplineKey *r = rotations.FindKey( 0 );
		if ( p == nullptr ) {
			return false;
		}
		position = Q_Vector( p->position.x, p->position.y, p->position.z, position.w );
		rotation = r != nullptr ? r->rotation : Q_Quaternion();
		return true;
	}
	t = ClampFloat( t, 0.0f, 1.0f );
	// Only NaN differs from itself; it is taken as the start of the path.
	if ( !( t == t ) ) {
		t = 0.0f;
	}
	float u;
	if ( byDistance ) {
		const float d = ClampFloat( LookupTiming( t ), 0.0f, 1.0f );
		u = positions.GetParameterAtLength( d * positions.GetTotalLength() );
	} else {
		const float segments = static_cast<float>( n - 1 );
		uint32_t	i = 0;
		// With n = 4 and t = 0.5, i stops at 1 and u = 1 + (0.5 - 1/3) * 3 = 1.5. The bound n - 2
		// keeps t = 1 in the last segment.
		while ( i < n - 2 && t > static_cast<float>( i + 1 ) / segments ) {
			i++;
		}
		u = static_cast<float>( i ) + ( t - static_cast<float>( i ) / segments ) * segments;
	}
	// Evaluated into a copy, so a failure leaves the caller's position as it was.
	Q_Vector p = position;
	if ( !positions.EvaluateAtParameter( u, p ) ) {
		return false;
	}
	position = p;
	if ( !rotations.EvaluateAtParameter( u, rotation ) ) {
		rotation = Q_Quaternion();
	}
	return true;
}
