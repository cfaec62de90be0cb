#ifndef QZ_BASE_Q_ORIENTEDBOX_H
#define QZ_BASE_Q_ORIENTEDBOX_H

#include "base/Q_Matrix.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Ray.h"
#include "base/Q_Rect.h"
#include "base/Q_Vector.h"

/*
===============================================================================

	Q_OrientedBox

	Half extents along the box's own axes, a centre in world space and an
	orientation from box space to world space. The box matrix M is built from
	the centre and the orientation (a box-space point p is the world point
	p * M); world points go into box space by the inverse of M. A point is
	inside when -extent <= coordinate <= extent on every axis considered
	(both bounds included). The ground-plane ("2D") tests use x and y only.

	Tests taking fast use the vector-unit forms where the processor has them
	(InvertSimd, TransformPointFast, Normalize); without it they use Invert,
	TransformPoint and FastNormalize. Q_AlignedBox arguments stand for boxes
	with the identity orientation.

	File form, 48 bytes little-endian: extents x, y, z, w, centre x, y, z, w,
	orientation w, x, y, z, as three 16-byte transfers.

===============================================================================
*/

class Q_File;

class Q_OrientedBox {
public:
	Q_Vector	 extents;
	Q_Vector	 center;
	Q_Quaternion orientation;

	Q_OrientedBox();
	Q_OrientedBox( const Q_Vector &center, const Q_Vector &extents ); // identity orientation

	void SetFromAlignedBox( const Q_AlignedBox &box );
	void Clear(); // extents and centre x, y, z 0, identity orientation
	void SetCenter( const Q_Vector &c );
	void SetOrientation( const Q_Quaternion &q );
	void SetCenterExtents( const Q_Vector &c, const Q_Vector &e );
	void SetExtentsFromCorners( const Q_Vector &a, const Q_Vector &b ); // |b - a| / 2 per axis
	void SetExtentsFromBounds( float x0, float x1, float y0, float y1, float z0, float z1 );
	void Scale( const Q_Vector &s ); // extents and centre times s per axis
	void ScaleExtents( const Q_Vector &s );
	void Transform( const Q_Matrix &m ); // centre by m, m's rotation after the box's own
	void TransformFast( const Q_Matrix &m );
	void GetMatrix( Q_Matrix &out ) const;						 // M
	void GetAlignedMinMax( Q_Vector &min, Q_Vector &max ) const; // centre -/+ extents, orientation ignored

	// Ground corners grown by d * sqrt( 2 ); c0 and c3 are opposite corners.
	void GetExpandedCorners( Q_Vector &c0, Q_Vector &c1, Q_Vector &c2, Q_Vector &c3, float d ) const;

	bool		TestPoint( const Q_Vector &p, bool fast ) const;
	// Inside test; when inside, out = the nearest surface point along one axis (x before y before z).
	bool		ContainsPoint( const Q_Vector &p, Q_Vector &out, bool fast ) const;
	// Ground footprint contains ( x, y ) with the edge cross products at least -tolerance.
	bool		ContainsPoint2D( float x, float y, float tolerance, bool fast ) const;
	// The ground corners ContainsPoint2D tests against, for many points against one box; false when the box has no
	// ground extent (ContainsPoint2D then finds no point inside).
	bool		GetGroundCorners2D( Q_Vector c[4], bool fast ) const;
	static bool CornersContainPoint2D( const Q_Vector c[4], float x, float y, float tolerance );
	bool		IntersectsSphere( const Q_Vector &c, float radius, bool fast ) const; // touching counts

	// Entry point of the ray (exit point when it starts inside); dir need not be unit length.
	bool IntersectRay( const Q_Vector &origin, const Q_Vector &dir, Q_Vector &out, bool fast ) const;
	bool TestRay( const Q_Vector &origin, const Q_Vector &dir, bool fast ) const;
	bool IntersectRayTowardCenter( const Q_Vector &p, Q_Vector &out ) const;
	bool IntersectSegment( const Q_Vector &a, const Q_Vector &b, Q_Vector &out, bool fast ) const;
	bool TestSegment( const Q_Vector &a, const Q_Vector &b, bool fast ) const;
	bool TestSegment( const Q_LineSegment &s, bool fast ) const;
	bool IntersectRay2D( const Q_Point &origin, const Q_Point &dir, Q_Point &out ) const;
	bool IntersectSegment2D( const Q_Point &a, const Q_Point &b, Q_Point &out ) const;

	bool OverlapsUnrotated( const Q_OrientedBox &other ) const; // orientations ignored

	// Slab test over the first axes (2 or 3) of a ray already in the box's frame: origin a turned about the
	// centre and moved back, direction v turned. t is the entry parameter, or the exit parameter when the ray
	// starts inside.
	bool SlabsInBoxFrame( const Q_Vector &a, const Q_Vector &v, int axes, float &t ) const;

	// Separating axes X and Y of both boxes: ground overlap of boxes turned about z.
	bool Overlaps2D( const Q_OrientedBox &other, bool fast ) const;
	bool Overlaps2D( const Q_AlignedBox &other, bool fast ) const;
	bool Overlaps( const Q_OrientedBox &other ) const; // all 15 separating axes
	bool Overlaps( const Q_AlignedBox &other ) const;

	bool ReadFromFile( Q_File &file );
	bool WriteToFile( Q_File &file ) const;

private:
	Q_Vector ToBoxSpace( const Q_Vector &p, bool fast ) const;
	bool	 RaySlabs( const Q_Vector &origin, const Q_Vector &dir, int axes, bool fast, float &t ) const;
};

#endif
