#include "base/Q_Ray.h"

#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_Intersection.h"

/*
===============================================================================

	Q_LineSegment

===============================================================================
*/

/*
================
Q_LineSegment::GetClosestPoint

k = ( p - s ) . u: the start when k <= 0, the end when |u|^2 <= k, else s + ( k / |u|^2 ) u with w 1.
================
*/
void Q_LineSegment::GetClosestPoint( const Q_Vector &p, Q_Vector &out ) const {
	const Q_Vector u = end - start;
	const float	   k = ( p - start ).Dot( u );
	if ( k <= 0.0f ) {
		out = start;
		return;
	}
	const float len2 = u.LengthSquared();
	if ( len2 <= k ) {
		out = end;
		return;
	}
	const float f = k / len2;
	out = Q_Vector( start.x + f * u.x, start.y + f * u.y, start.z + f * u.z );
}

/*
================
Q_LineSegment::GetClosestPointOnLine

s + ( ( ( p - s ) . u ) / |u|^2 ) u with w 1, not clamped.
================
*/
void Q_LineSegment::GetClosestPointOnLine( const Q_Vector &p, Q_Vector &out ) const {
	const Q_Vector u = end - start;
	const float	   f = ( p - start ).Dot( u ) / u.LengthSquared();
	out = Q_Vector( start.x + f * u.x, start.y + f * u.y, start.z + f * u.z );
}

namespace {

float Component( const Q_Vector &v, int axis ) {
	return axis == 0 ? v.x : ( axis == 1 ? v.y : v.z );
}

// Moves a along the segment to the crossing with coordinate value c on the axis.
void MoveTo( Q_Vector &a, const Q_Vector &b, int axis, float c ) {
	const float f = ( c - Component( a, axis ) ) / ( Component( b, axis ) - Component( a, axis ) );
	a.x = a.x + ( b.x - a.x ) * f;
	a.y = a.y + ( b.y - a.y ) * f;
	a.z = a.z + ( b.z - a.z ) * f;
}

// Clips the segment from lo to hi, lo's coordinate below hi's, to low..high on the axis.
bool ClipOrdered( Q_Vector &lo, Q_Vector &hi, int axis, float low, float high ) {
	const float a = Component( lo, axis );
	const float b = Component( hi, axis );
	if ( a >= low && b <= high ) {
		return true;
	}
	if ( b < low || a > high ) {
		return false;
	}
	if ( a < low ) {
		MoveTo( lo, hi, axis, low );
	}
	if ( high < Component( hi, axis ) ) {
		MoveTo( hi, lo, axis, high );
	}
	return true;
}

} // namespace

/*
================
Q_LineSegment::ClipX

Clips in place to low <= x <= high; false (unchanged) when the segment lies outside.
================
*/
bool Q_LineSegment::ClipX( float low, float high ) {
	if ( start.x < end.x ) {
		return ClipOrdered( start, end, 0, low, high );
	}
	return ClipOrdered( end, start, 0, low, high );
}

bool Q_LineSegment::ClipY( float low, float high ) {
	if ( start.y < end.y ) {
		return ClipOrdered( start, end, 1, low, high );
	}
	return ClipOrdered( end, start, 1, low, high );
}

/*
===============================================================================

	Q_AlignedBox

===============================================================================
*/

/*
================
Q_AlignedBox::ContainsPointXYZ

True when the point lies in the box, faces included.
================
*/
bool Q_AlignedBox::ContainsPointXYZ( float x, float y, float z ) const {
	if ( center.x - extents.x > x || center.x + extents.x < x ) {
		return false;
	}
	if ( center.y - extents.y > y || center.y + extents.y < y ) {
		return false;
	}
	if ( center.z - extents.z > z || center.z + extents.z < z ) {
		return false;
	}
	return true;
}

namespace {

float AxisExcessSquared( float delta, float extent ) {
	if ( delta < -extent ) {
		const float e = delta + extent;
		return e * e;
	}
	if ( delta > extent ) {
		const float e = delta - extent;
		return e * e;
	}
	return 0.0f;
}

} // namespace

/*
================
Q_AlignedBox::IntersectsSphere

True when the squared distance from c to the box is at most radius^2.
================
*/
bool Q_AlignedBox::IntersectsSphere( const Q_Vector &c, float radius ) const {
	const float d = ( AxisExcessSquared( c.x - center.x, extents.x ) + AxisExcessSquared( c.y - center.y, extents.y ) ) +
					AxisExcessSquared( c.z - center.z, extents.z );
	return d <= radius * radius;
}

bool Q_AlignedBox::IntersectsSegment( const Q_Vector &s, const Q_Vector &e ) const {
	Q_Vector scratch;
	return IntersectSegmentAlignedBox( s, e, *this, scratch );
}

bool Q_AlignedBox::Intersects( const Q_AlignedBox &other ) const {
	return AlignedBoxesOverlap( *this, other );
}

/*
===============================================================================

	File form: the first vector, then the second, 16 bytes each

===============================================================================
*/

namespace {

bool ReadVectorPair( Q_File &file, Q_Vector &first, Q_Vector &second ) {
	Q_ByteReader reader( file );
	float		 v[4];
	if ( !reader.ReadFloatArray( v, 4 ) ) {
		return false;
	}
	first = Q_Vector( v[0], v[1], v[2], v[3] );
	if ( !reader.ReadFloatArray( v, 4 ) ) {
		return false;
	}
	second = Q_Vector( v[0], v[1], v[2], v[3] );
	return true;
}

bool WriteVectorPair( Q_File &file, const Q_Vector &first, const Q_Vector &second ) {
	Q_ByteWriter writer( file );
	const float	 v[8] = { first.x, first.y, first.z, first.w, second.x, second.y, second.z, second.w };
	writer.WriteFloatArray( v, 8 );
	return writer.Flush();
}

} // namespace

bool Q_LineSegment::ReadFromFile( Q_File &file ) { return ReadVectorPair( file, start, end ); }
bool Q_LineSegment::WriteToFile( Q_File &file ) const { return WriteVectorPair( file, start, end ); }
bool Q_Ray::ReadFromFile( Q_File &file ) { return ReadVectorPair( file, origin, direction ); }
bool Q_Ray::WriteToFile( Q_File &file ) const { return WriteVectorPair( file, origin, direction ); }
bool Q_AlignedBox::ReadFromFile( Q_File &file ) { return ReadVectorPair( file, extents, center ); }
bool Q_AlignedBox::WriteToFile( Q_File &file ) const { return WriteVectorPair( file, extents, center ); }
