#include "base/Q_VectorSpline.h"

#include "base/Q_ByteReader.h"
#include "base/Q_Fatal.h"

Q_VectorSplineKey::Q_VectorSplineKey()
	: index( 0 ), cumulativeLength( 0.0f ), tension( 0.0f ), continuity( 0.0f ), bias( 0.0f ) {}

/*
===============================================================================

	Set-up

===============================================================================
*/

Q_VectorSpline::Q_VectorSpline()
	: arcLengthFlag( 0 ), kind( 0 ), ownerValue( 1000 ), table( nullptr ), tableRows( 0 ), totalLength( 0.0f ) {}

Q_VectorSpline::Q_VectorSpline( const Q_VectorSpline &other )
	: arcLengthFlag( 0 ), kind( 0 ), ownerValue( 1000 ), table( nullptr ), tableRows( 0 ), totalLength( 0.0f ) {
	*this = other;
}

Q_VectorSpline::~Q_VectorSpline() {
	FreeArcLengthTable();
}

/*
================
Q_VectorSpline::operator=

Copies flag, kind, owner value, total length and keys, and the other's table when the flag is set.
================
*/
Q_VectorSpline &Q_VectorSpline::operator=( const Q_VectorSpline &other ) {
	if ( this == &other ) {
		return *this;
	}
	arcLengthFlag = other.arcLengthFlag;
	kind = other.kind;
	ownerValue = other.ownerValue;
	totalLength = other.totalLength;
	FreeArcLengthTable();
	keys = other.keys;
	if ( arcLengthFlag && keys.Count() >= 2 && other.table != nullptr && other.tableRows == keys.Count() - 1 ) {
		CopyTable( other );
	}
	return *this;
}

void Q_VectorSpline::CopyTable( const Q_VectorSpline &other ) {
	const uint32_t n = other.tableRows * TABLE_COLUMNS;
	table = new float[n];
	for ( uint32_t i = 0; i < n; i++ ) {
		table[i] = other.table[i];
	}
	tableRows = other.tableRows;
}

/*
================
Q_VectorSpline::Reset

Frees the table and the keys; flag 0, kind 0, owner value 1000; the total length stays.
================
*/
void Q_VectorSpline::Reset() {
	FreeArcLengthTable();
	keys.Clear();
	arcLengthFlag = 0;
	kind = 0;
	ownerValue = 1000;
}

void	 Q_VectorSpline::SetArcLengthMode( bool flag ) { arcLengthFlag = flag ? 1 : 0; }
void	 Q_VectorSpline::SetKind( uint32_t k ) { kind = k; }
void	 Q_VectorSpline::SetOwnerValue( uint32_t v ) { ownerValue = v; }
bool	 Q_VectorSpline::GetArcLengthMode() const { return arcLengthFlag != 0; }
uint32_t Q_VectorSpline::GetKind() const { return kind; }
uint32_t Q_VectorSpline::GetOwnerValue() const { return ownerValue; }
float	 Q_VectorSpline::GetTotalLength() const { return totalLength; }
uint32_t Q_VectorSpline::GetKeyCount() const { return keys.Count(); }
bool	 Q_VectorSpline::HasArcLengthTable() const { return table != nullptr; }

const float *Q_VectorSpline::GetArcLengthRow( uint32_t segment ) const {
	if ( table == nullptr || segment >= tableRows ) {
		return nullptr;
	}
	return &table[segment * TABLE_COLUMNS];
}

/*
================
Q_VectorSpline::AddKey

Drops the table and appends a key with the next index, the position and zero shape values.
================
*/
uint32_t Q_VectorSpline::AddKey( const Q_Vector &position ) {
	FreeArcLengthTable();
	Q_VectorSplineKey key;
	key.index = keys.Count();
	key.position = position;
	keys.Append( key );
	return key.index;
}

Q_VectorSplineKey *Q_VectorSpline::FindKey( uint32_t index ) const {
	return keys.Find( index );
}

void Q_VectorSpline::FreeArcLengthTable() {
	delete[] table;
	table = nullptr;
	tableRows = 0;
}

/*
===============================================================================

	Tangents and evaluation

===============================================================================
*/

namespace {

Q_Vector Scaled( const Q_Vector &v, float s ) {
	return Q_Vector( v.x * s, v.y * s, v.z * s );
}

} // namespace

/*
================
Q_VectorSpline::PrepareTangents

Cardinal tangents (N - R)(1 - tension) / 2 for every key, and Kochanek-Bartels in and out
tangents for kind 2; a missing neighbour is the reflection of the other one through the key.
================
*/
void Q_VectorSpline::PrepareTangents( bool rebuild ) {
	const uint32_t count = keys.Count();
	if ( count < 2 ) {
		return;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		Q_VectorSplineKey *key = FindKey( i );
		if ( key == nullptr ) {
			continue;
		}
		const Q_Vector			 P = key->position;
		const Q_VectorSplineKey *prev = ( i > 0 ) ? FindKey( i - 1 ) : nullptr;
		const Q_VectorSplineKey *next = ( i + 1 < count ) ? FindKey( i + 1 ) : nullptr;
		if ( prev == nullptr && next == nullptr ) {
			continue;
		}
		const Q_Vector R = prev ? prev->position : P - ( next->position - P );
		const Q_Vector N = next ? next->position : P + ( P - R );
		const float	   tau = key->tension;
		const float	   gamma = key->continuity;
		const float	   beta = key->bias;
		key->tangent = Scaled( Scaled( N - R, 1.0f - tau ), 0.5f );
		if ( kind == 2 ) {
			const Q_Vector back = P - R;
			const Q_Vector ahead = N - P;
			const float	   inA = ( 1.0f - tau ) * ( 1.0f + beta ) * ( 1.0f - gamma ) / 2.0f;
			const float	   inB = ( 1.0f - tau ) * ( 1.0f - beta ) * ( 1.0f + gamma ) / 2.0f;
			const float	   outA = ( 1.0f - tau ) * ( 1.0f + beta ) * ( 1.0f + gamma ) / 2.0f;
			const float	   outB = ( 1.0f - tau ) * ( 1.0f - beta ) * ( 1.0f - gamma ) / 2.0f;
			key->inTangent = Scaled( back, inA ) + Scaled( ahead, inB );
			key->outTangent = Scaled( back, outA ) + Scaled( ahead, outB );
		}
	}
	if ( rebuild && arcLengthFlag ) {
		BuildArcLengthTable();
	}
}

/*
================
Q_VectorSpline::EvaluateAtParameter

out.x, y, z = h00 P + h10 T0 + h01 Q + h11 T1 on the segment of s; out.w is not written.
================
*/
bool Q_VectorSpline::EvaluateAtParameter( float s, Q_Vector &out ) const {
	const uint32_t n = keys.Count();
	if ( n < 2 ) {
		return false;
	}
	uint32_t d;
	float	 t;
	SplineSegment( s, n, d, t );
	const Q_VectorSplineKey *p = FindKey( d );
	const Q_VectorSplineKey *q = FindKey( d + 1 );
	if ( p == nullptr || q == nullptr ) {
		return false;
	}
	const Q_Vector		&t0 = ( kind == 2 ) ? p->outTangent : p->tangent;
	const Q_Vector		&t1 = ( kind == 2 ) ? q->inTangent : q->tangent;
	const Q_HermiteBasis h = SplineBasis( t );
	out.x = ( ( h.h00 * p->position.x + h.h10 * t0.x ) + h.h01 * q->position.x ) + h.h11 * t1.x;
	out.y = ( ( h.h00 * p->position.y + h.h10 * t0.y ) + h.h01 * q->position.y ) + h.h11 * t1.y;
	out.z = ( ( h.h00 * p->position.z + h.h10 * t0.z ) + h.h01 * q->position.z ) + h.h11 * t1.z;
	return true;
}

bool Q_VectorSpline::Evaluate( float u, Q_Vector &out ) const {
	const uint32_t n = keys.Count();
	if ( n < 2 ) {
		return false;
	}
	u = ClampFloat( u, 0.0f, 1.0f );
	float s;
	if ( arcLengthFlag ) {
		s = GetParameterAtLength( u * totalLength );
	} else {
		s = SplineEqualShareParameter( u, n );
	}
	return EvaluateAtParameter( s, out );
}

/*
================
Q_VectorSpline::BuildArcLengthTable

Measures each segment with 10 000 samples from s = i to i + 0.9999; row i entry j is the length
after the samples of j. Nothing is built when the flag is clear or there are fewer than two keys.
================
*/
void Q_VectorSpline::BuildArcLengthTable() {
	FreeArcLengthTable();
	const uint32_t count = keys.Count();
	if ( !arcLengthFlag || count < 2 ) {
		return;
	}
	tableRows = count - 1;
	table = new float[tableRows * TABLE_COLUMNS];
	float L = 0.0f;
	for ( uint32_t i = 0; i < tableRows; i++ ) {
		keys[i].cumulativeLength = L;
		Q_Vector prev = keys[i].position;
		float	*row = &table[i * TABLE_COLUMNS];
		for ( uint32_t j = 0; j < TABLE_COLUMNS; j++ ) {
			for ( uint32_t k = 0; k < 100; k++ ) {
				const float s = ( (float)k * 0.0001f + (float)j * 0.01f ) + (float)i;
				Q_Vector	p = prev;
				EvaluateAtParameter( s, p );
				L += SquareRoot( p.DistanceSquared( prev ) );
				prev = p;
			}
			row[j] = L;
		}
	}
	keys[count - 1].cumulativeLength = L;
	totalLength = L;
}

/*
================
Q_VectorSpline::GetParameterAtLength

Key parameter at path length d (clamped to the total): the segment by the keys' cumulative
lengths, then a binary search in its row. A piece of zero length gives its start.
================
*/
float Q_VectorSpline::GetParameterAtLength( float d ) const {
	d = ClampFloat( d, 0.0f, totalLength );
	const uint32_t count = keys.Count();
	uint32_t	   g = 0;
	bool		   found = false;
	for ( uint32_t i = 0; i + 1 < count; i++ ) {
		if ( keys[i].cumulativeLength <= d && d <= keys[i + 1].cumulativeLength ) {
			g = i;
			found = true;
			break;
		}
	}
	const float *row = GetArcLengthRow( g );
	if ( !found || row == nullptr ) {
		return 0.0f;
	}
	int lo = 0;
	int hi = 99;
	int mid = 50;
	while ( mid != hi ) {
		if ( d >= row[mid] ) {
			lo = mid;
		} else {
			hi = mid;
		}
		const int v = FloatToIntCurrentMode( (float)( hi - lo ) * -0.5f );
		mid = lo - v;
		if ( v == 0 ) {
			break;
		}
	}
	const float base = keys[g].cumulativeLength;
	if ( lo == 0 && d < row[0] ) {
		const float span = row[0] - base;
		const float f = ( span != 0.0f ) ? ( d - base ) / span : 0.0f;
		return (float)g + 0.01f * f;
	}
	if ( hi == 99 && d > row[99] ) {
		return (float)g + 1.0f;
	}
	const float span = row[hi] - row[lo];
	const float f = ( span != 0.0f ) ? ( d - row[lo] ) / span : 0.0f;
	return ( (float)g + (float)( lo + 1 ) * 0.01f ) + f * ( (float)( hi - lo ) * 0.01f );
}

float Q_VectorSpline::GetParameterAtFraction( float u ) const {
	return GetParameterAtLength( u * totalLength );
}

/*
===============================================================================

	File form

===============================================================================
*/

/*
================
Q_VectorSpline::ReadFromFile

Reset, then the version (101, else fatal) and the body.
================
*/
bool Q_VectorSpline::ReadFromFile( Q_File &file ) {
	Reset();
	Q_ByteReader reader( file );
	uint32_t	 version;
	if ( !reader.ReadU32( version ) ) {
		return false;
	}
	if ( version != FILE_VERSION ) {
		FatalAssert( u"Tried to load invalid Version.", u"Q_VectorSpline::ReadFromFile", u"Q_VectorSpline", __LINE__ );
		return false;
	}
	return ReadBody( reader );
}

bool Q_VectorSpline::ReadBody( Q_File &file ) {
	Q_ByteReader reader( file );
	return ReadBody( reader );
}

namespace {

bool ReadVector( Q_ByteReader &r, Q_Vector &v ) {
	return r.ReadFloat( v.x ) && r.ReadFloat( v.y ) && r.ReadFloat( v.z ) && r.ReadFloat( v.w );
}

} // namespace

/*
================
Q_VectorSpline::ReadBody

Everything after the version. The table must have 100 columns and fit the bytes that remain, and
after the keys its row count must be one per segment; a table that does not match is refused, and
so is a key whose index is not its position (lookups by index rely on it).
A file that sets the flag without a table gets its table built.
================
*/
bool Q_VectorSpline::ReadBody( Q_ByteReader &r ) {
	uint8_t flag;
	uint8_t tablePresent;
	if ( !r.ReadU32( kind ) || !r.ReadU32( ownerValue ) || !r.ReadFloat( totalLength ) || !r.ReadU8( flag ) ||
		 !r.ReadU8( tablePresent ) ) {
		return false;
	}
	arcLengthFlag = flag;
	FreeArcLengthTable();
	uint32_t rows = 0;
	if ( tablePresent ) {
		uint32_t columns;
		if ( !r.ReadU32( rows ) || !r.ReadU32( columns ) ) {
			return false;
		}
		if ( rows != 0 && columns != TABLE_COLUMNS ) {
			return false;
		}
		if ( !r.CanRead( (uint64_t)rows * TABLE_COLUMNS * 4u ) ) {
			return false;
		}
		if ( rows != 0 ) {
			table = new float[rows * TABLE_COLUMNS];
			tableRows = rows;
			if ( !r.ReadFloatArray( table, rows * TABLE_COLUMNS ) ) {
				FreeArcLengthTable();
				return false;
			}
		}
	}
	uint32_t count;
	if ( !r.ReadCount( count, 84 ) ) {
		FreeArcLengthTable();
		return false;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		Q_VectorSplineKey key;
		if ( !r.ReadU32( key.index ) || !r.ReadFloat( key.cumulativeLength ) || !ReadVector( r, key.position ) ||
			 !ReadVector( r, key.tangent ) || !ReadVector( r, key.inTangent ) || !ReadVector( r, key.outTangent ) ||
			 !r.ReadFloat( key.tension ) || !r.ReadFloat( key.continuity ) || !r.ReadFloat( key.bias ) ) {
			FreeArcLengthTable();
			return false;
		}
		if ( key.index != keys.Count() ) {
			FreeArcLengthTable();
			keys.Clear();
			return false;
		}
		keys.Append( key );
	}
	const uint32_t expectedRows = ( count >= 2 ) ? count - 1 : 0;
	if ( tablePresent && rows != expectedRows ) {
		FreeArcLengthTable();
		return false;
	}
	if ( arcLengthFlag && count >= 2 && table == nullptr ) {
		BuildArcLengthTable();
	}
	return true;
}
