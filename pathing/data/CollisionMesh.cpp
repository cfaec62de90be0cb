/*
 * Builds a grid of cells over a triangle mesh and uses it to narrow down segment and sphere tests.
 * A build attaches the triangles and vertices, then computes bounds, cell counts and cell contents
 * in that order, since each step reads the one before. A hit query tests the placed bounds,
 * collects the cells it may touch, and tests their triangles for the nearest hit. Vertices stay in
 * the space they were given in; queries place them by a position and orientation, or bring a point
 * back into mesh space.
 */
#include "pathing/data/CollisionMesh.h"

#include "base/Q_Intersection.h"
#include "base/Q_Math.h"
#include "base/Q_Matrix.h"
#include "base/Q_OrientedBox.h"
#include "pathing/data/PathingTerrain.h"

// Moves a mesh-space point into the world; ToMeshSpace goes the other way.
static Q_Vector Place( const Q_Vector &p, const Q_Vector &position, const Q_Quaternion &orientation ) {
	Q_Vector out = p;
	out.TransformPoint( Q_Matrix( position, orientation ) );
	return out;
}

/*
================
PassesSurfaceBit
================
*/
bool PassesSurfaceBit( uint32_t faceFlags, uint32_t surfaceBit ) {
	// Bit 0 means no filter. Other values wrap at 32, so 39 tests bit 7, while 32 wraps to 0 and
	// is refused because only 7 and 9 can pass.
	if ( surfaceBit == 0 ) {
		return true;
	}
	const uint32_t b = surfaceBit % 32u;
	return ( b == 7 || b == 9 ) && ( faceFlags & ( 1u << b ) ) != 0;
}

/*
================
CollisionMeshSource::IsConsistent
================
*/
bool CollisionMeshSource::IsConsistent() const {
	// Indices go through two steps: a face names a remap entry, and that entry names a position.
	// BuildFromMesh follows both without range checks, so it depends on this test. Empty arrays
	// pass when there are no faces.
	for ( const int32_t r : remap ) {
		if ( r < 0 || static_cast<size_t>( r ) >= positions.size() ) {
			return false;
		}
	}
	for ( const CollisionMeshFace &face : faces ) {
		for ( const int32_t v : face.vertices ) {
			if ( v < 0 || static_cast<size_t>( v ) >= remap.size() ) {
				return false;
			}
		}
	}
	return true;
}

/*
================
CollisionTriangle::MatchEdge
================
*/
bool CollisionTriangle::MatchEdge( int32_t k0, int32_t k1, CollisionTriangle &other ) {
	// k0 and k1 pick two corners of the other triangle, and the edge is found in either direction.
	// Edge 0 joins corners 0 and 1, edge 1 corners 1 and 2, edge 2 corners 2 and 0. If the other
	// edge is 5 to 9 and the corners here are 9, 2, 5, corner 2 matches 5 and corner 0 matches 9,
	// giving edge 2.
	const int32_t a = other.corner[k0];
	const int32_t b = other.corner[k1];
	int32_t		  edge = -1;
	if ( corner[0] == a ) {
		edge = corner[1] == b ? 0 : ( corner[2] == b ? 2 : -1 );
	} else if ( corner[1] == a ) {
		edge = corner[0] == b ? 0 : ( corner[2] == b ? 1 : -1 );
	} else if ( corner[2] == a ) {
		edge = corner[0] == b ? 2 : ( corner[1] == b ? 1 : -1 );
	}
	if ( edge < 0 ) {
		return false;
	}
	// Links this side only; the caller must set the link on the other triangle.
	neighbour[edge] = &other;
	return true;
}

/*
================
CollisionTriangle::ComputeGeometry
================
*/
void CollisionTriangle::ComputeGeometry( const Q_Vector *vertices ) {
	const Q_Vector &c0 = vertices[corner[0]];
	const Q_Vector &c1 = vertices[corner[1]];
	const Q_Vector &c2 = vertices[corner[2]];
	// Plane, edges, midpoints and centroid all come from the vertices passed in, so they share
	// that space and go stale when the vertices move.
	plane.SetFromTriangle( c0, c1, c2 );
	Q_Vector sum( 0.0f, 0.0f, 0.0f, 1.0f );
	for ( int32_t k = 0; k < 3; k++ ) {
		TriangleEdge &e = edges[k];
		e.start = vertices[corner[k]];
		// The wrap makes edge 2 run from corner 2 back to corner 0, the same numbering as
		// MatchEdge.
		e.end = vertices[corner[( k + 1 ) % 3]];
		Q_Vector d = e.end - e.start;
		d.FastNormalize();
		// A quarter turn clockwise in x-y: direction (1, 0) gives (0, -1). For corners running
		// counter-clockwise seen from above this points out of the triangle. The z part is carried
		// over unturned.
		e.normal = Q_Vector( d.y, -d.x, d.z, 1.0f );
		edgeMidpoint[k] = Q_Vector( e.start.x + ( e.end.x - e.start.x ) / 2.0f, e.start.y + ( e.end.y - e.start.y ) / 2.0f,
									e.start.z + ( e.end.z - e.start.z ) / 2.0f, 1.0f );
		sum.x += edgeMidpoint[k].x;
		sum.y += edgeMidpoint[k].y;
		sum.z += edgeMidpoint[k].z;
	}
	// The mean of the three midpoints equals the mean of the corners, because each corner counts
	// half in two edges.
	centroid = Q_Vector( sum.x / 3.0f, sum.y / 3.0f, sum.z / 3.0f, 1.0f );
}

/*
================
CollisionTriangle::GetVertexCentroid
================
*/
void CollisionTriangle::GetVertexCentroid( const Q_Vector *vertices, Q_Vector &out ) const {
	const Q_Vector &a = vertices[corner[0]];
	const Q_Vector &b = vertices[corner[1]];
	const Q_Vector &c = vertices[corner[2]];
	out = Q_Vector( ( a.x + b.x + c.x ) / 3.0f, ( a.y + b.y + c.y ) / 3.0f, ( a.z + b.z + c.z ) / 3.0f, 1.0f );
}

/*
================
CollisionTriangle::IntersectRay
================
*/
bool CollisionTriangle::IntersectRay( const Q_Ray &ray, const Q_Vector *vertices, Q_Vector &out ) const {
	// Uses the stored plane, so it must have been set from these same vertices before the call.
	return IntersectRayTriangle( ray, vertices[corner[0]], vertices[corner[1]], vertices[corner[2]], plane, out );
}

/*
================
CollisionTriangle::IntersectSegment
================
*/
bool CollisionTriangle::IntersectSegment( const Q_LineSegment &segment, Q_Vector &out, const CollisionMesh &mesh,
										  const Q_Vector &position, const Q_Quaternion &orientation ) {
	const Q_Vector *v = mesh.GetVertices();
	if ( v == nullptr ) {
		return false;
	}
	const Q_Vector c0 = Place( v[corner[0]], position, orientation );
	const Q_Vector c1 = Place( v[corner[1]], position, orientation );
	const Q_Vector c2 = Place( v[corner[2]], position, orientation );
	// Replaces the stored plane with that of the placed corners. The test therefore needs no
	// earlier ComputeGeometry, but it changes the triangle, and a later IntersectRay sees the
	// placed plane.
	plane.SetFromTriangle( c0, c1, c2 );
	return IntersectSegmentTriangle( segment.start, segment.end, c0, c1, c2, plane, out );
}

/*
================
CollisionTriangle::IntersectSphere
================
*/
bool CollisionTriangle::IntersectSphere( const Q_Vector &centreOfSphere, float radius, Q_Vector &out, const CollisionMesh &mesh,
										 const Q_Vector &position, const Q_Quaternion &orientation ) const {
	const Q_Vector *v = mesh.GetVertices();
	if ( v == nullptr ) {
		return false;
	}
	// The corners are placed afresh for each call and the stored plane is left alone, which lets
	// this test be const.
	const Q_Vector c0 = Place( v[corner[0]], position, orientation );
	const Q_Vector c1 = Place( v[corner[1]], position, orientation );
	const Q_Vector c2 = Place( v[corner[2]], position, orientation );
	return SphereTouchesTriangle( c0, c1, c2, centreOfSphere, radius, out );
}

/*
================
CollisionTriangle::GetNearestEdgePoint
================
*/
void CollisionTriangle::GetNearestEdgePoint( const Q_Vector &point, Q_Vector &out ) const {
	float	 best = Q_FLOAT_MAX;
	Q_Vector found = point;
	for ( int32_t k = 0; k < 3; k++ ) {
		// The edges are flattened to height 0 so that nearness is judged in x-y only; a steep edge
		// is not favoured or penalised for its height. The edges must have been filled by
		// ComputeGeometry.
		const Q_LineSegment flat( edges[k].start.x, edges[k].start.y, 0.0f, edges[k].end.x, edges[k].end.y, 0.0f );
		Q_Vector			p;
		flat.GetClosestPoint( point, p );
		const float dx = p.x - point.x;
		const float dy = p.y - point.y;
		const float d = dx * dx + dy * dy;
		// On a tie the lower edge number stays, as happens when the nearest point is a shared
		// corner.
		if ( d < best ) {
			best = d;
			found = p;
		}
	}
	out = found;
	// The flattened point has lost its height, so z is taken from the triangle at the x and y
	// found.
	out.z = GetHeightAt( found );
}

/*
================
LinkTriangleNeighbours
================
*/
void LinkTriangleNeighbours( CollisionTriangle *t, uint32_t count ) {
	// Visits each pair once, about count² / 2 tests, and links both sides: MatchEdge sets the link
	// in t[j], SetNeighbour the one in t[i]. The else chain gives a pair at most one shared edge.
	for ( uint32_t i = 0; i < count; i++ ) {
		for ( uint32_t j = i + 1; j < count; j++ ) {
			// The order of the two conditions matters: MatchEdge writes to t[j] when it succeeds,
			// so it must not run for an edge of t[i] that is already taken.
			if ( !t[i].HasNeighbour( 0 ) && t[j].MatchEdge( 0, 1, t[i] ) ) {
				t[i].SetNeighbour( 0, &t[j] );
			} else if ( !t[i].HasNeighbour( 1 ) && t[j].MatchEdge( 1, 2, t[i] ) ) {
				t[i].SetNeighbour( 1, &t[j] );
			} else if ( !t[i].HasNeighbour( 2 ) && t[j].MatchEdge( 2, 0, t[i] ) ) {
				t[i].SetNeighbour( 2, &t[j] );
			}
		}
	}
}

/*
================
CollisionCell::SetTriangles
================
*/
void CollisionCell::SetTriangles( const std::vector<int32_t> &list ) {
	// The old array goes first, so a cell can be refilled. The list is copied, and an empty one
	// leaves a null pointer with count 0.
	delete[] triangleIndices;
	triangleIndices = nullptr;
	triangleCount = static_cast<int32_t>( list.size() );
	if ( !list.empty() ) {
		triangleIndices = new int32_t[list.size()];
		for ( size_t i = 0; i < list.size(); i++ ) {
			triangleIndices[i] = list[i];
		}
	}
}

/*
================
CollisionMesh::BuildFromMesh
================
*/
bool CollisionMesh::BuildFromMesh( const CollisionMeshSource &mesh, int32_t gridKind, uint32_t trianglesPerCell ) {
	// Freed before the check, so a refused source leaves the mesh empty rather than holding its
	// old contents.
	Free();
	if ( !mesh.IsConsistent() ) {
		return false;
	}
	// Blocking-line faces are counted first to size the array exactly. The filling loop must skip
	// by the same test, or n would run past the end.
	uint32_t lines = 0;
	for ( const CollisionMeshFace &face : mesh.faces ) {
		lines += ( face.flags & FACE_FLAG_BLOCKING_LINE ) != 0 ? 1u : 0u;
	}
	triangleCount = static_cast<uint32_t>( mesh.faces.size() ) - lines;
	triangles = triangleCount > 0 ? new CollisionTriangle[triangleCount] : nullptr;
	uint32_t n = 0;
	for ( const CollisionMeshFace &face : mesh.faces ) {
		if ( ( face.flags & FACE_FLAG_BLOCKING_LINE ) != 0 ) {
			continue;
		}
		CollisionTriangle &t = triangles[n];
		for ( int32_t k = 0; k < 3; k++ ) {
			// Stores position indices, not face indices. With remap 0, 1, 0 the face vertices 0
			// and 2 both become corner 0, which lets LinkTriangleNeighbours match edges by
			// comparing numbers.
			t.corner[k] = mesh.remap[static_cast<size_t>( face.vertices[k] )];
		}
		t.faceFlags = face.flags;
		// Numbers the kept faces only: with faces 0 to 3 and face 1 a blocking line, faces 0, 2
		// and 3 get 0, 1 and 2.
		t.index = static_cast<int32_t>( n );
		n++;
	}
	LinkTriangleNeighbours( triangles, triangleCount );
	// Points into the source's array without copying, so the source's positions must outlive this
	// mesh and must not be resized. It has to be set before CreateCells, which reads the vertices.
	vertices = mesh.positions.data();
	vertexCount = static_cast<uint32_t>( mesh.positions.size() );
	ComputeBounds( mesh.boundsMin, mesh.boundsMax );
	SizeGrid( trianglesPerCell, gridKind );
	CreateCells();
	return true;
}

/*
================
CollisionMesh::BuildFromTriangles
================
*/
bool CollisionMesh::BuildFromTriangles( uint32_t count, CollisionTriangle *borrowed, const Q_Vector *meshVertices,
										uint32_t meshVertexCount, const Q_Vector &boundsMin, const Q_Vector &boundsMax,
										int32_t gridKind, uint32_t trianglesPerCell ) {
	// Must run before the attach, since it would otherwise clear the pointers just taken over.
	Free();
	AttachTriangles( borrowed, count, meshVertices, meshVertexCount );
	ComputeBounds( boundsMin, boundsMax );
	SizeGrid( trianglesPerCell, gridKind );
	CreateCells();
	return true;
}

/*
================
CollisionMesh::AttachTriangles
================
*/
void CollisionMesh::AttachTriangles( CollisionTriangle *borrowed, uint32_t count, const Q_Vector *meshVertices,
									 uint32_t meshVertexCount ) {
	triangles = borrowed;
	triangleCount = count;
	vertices = meshVertices;
	vertexCount = meshVertexCount;
	// Tells Free to leave the array alone; the caller keeps ownership and must keep the triangles
	// alive while the mesh uses them.
	trianglesBorrowed = true;
}

/*
================
CollisionMesh::ComputeBounds
================
*/
void CollisionMesh::ComputeBounds( const Q_Vector &min, const Q_Vector &max ) {
	// The grid is 0.01 wider than the bounds on each side, so a flat mesh still has a non-zero
	// extent to divide by and a point on the far border falls inside the last cell. Bounds 0 to 10
	// give an extent of 10.02 from -0.01, and 10.01 / 10.02 stays below 1.
	extentX = ( max.x - min.x ) + 0.02f;
	extentY = ( max.y - min.y ) + 0.02f;
	extentZ = ( max.z - min.z ) + 0.02f;
	centre = Q_Vector( min.x + ( max.x - min.x ) / 2.0f, min.y + ( max.y - min.y ) / 2.0f, min.z + ( max.z - min.z ) / 2.0f, 1.0f );
	// The origin is at the lowest x and y but the highest z, because layers are counted downwards
	// from the top.
	gridOrigin = Q_Vector( min.x - 0.01f, min.y - 0.01f, max.z + 0.01f, 1.0f );
	boundsCentre = centre;
	// The box used for the rough tests keeps the exact size, without the margin.
	boundsHalf = Q_Vector( fabsf( max.x - min.x ) / 2.0f, fabsf( max.y - min.y ) / 2.0f, fabsf( max.z - min.z ) / 2.0f, 1.0f );
}

/*
================
CollisionMesh::SizeGrid

Cell counts whose product is nearest the triangle count over the triangles per cell; floor and
ceiling per axis of the cube (or square) root scale, the first combination kept on ties.
================
*/
void CollisionMesh::SizeGrid( uint32_t trianglesPerCell, int32_t gridKind ) {
	const float	  per = static_cast<float>( trianglesPerCell > 0 ? trianglesPerCell : 1 );
	// Adding 0.5 rounds to the nearest whole number: 10 triangles at 4 per cell give 2.5 + 0.5, so
	// a target of 3 cells. On a flat 10.02 by 10.02 grid each axis scales to about 1.73, so 1 or 2
	// cells. 1 × 1 misses the target by 2, 1 × 2 by 1, and the later pairs do no better, so 1 × 2
	// is kept.
	const int64_t target = TruncateToInt( static_cast<float>( triangleCount ) / per + 0.5f );
	const bool	  flat = gridKind != GRID_3D;
	const float	  k = flat ? PowerFloat( static_cast<float>( target ) / ( extentX * extentY ), 0.5f ) : PowerFloat( static_cast<float>( target ) / ( extentX * extentY * extentZ ), 0.33333334f );
	auto		  low = [&]( float e ) {
		 // At least one cell per axis, since the counts are divisors below and size the cell
		 // array.
		 const int32_t v = TruncateToInt( FloorFloat( k * e ) );
		 return static_cast<uint32_t>( v < 1 ? 1 : v );
	};
	auto high = [&]( float e ) {
		const int32_t v = TruncateToInt( CeilFloat( k * e ) );
		return static_cast<uint32_t>( v < 1 ? 1 : v );
	};
	const uint32_t xs[2] = { low( extentX ), high( extentX ) };
	const uint32_t ys[2] = { low( extentY ), high( extentY ) };
	const uint32_t zs[2] = { flat ? 1u : low( extentZ ), flat ? 1u : high( extentZ ) };
	int64_t		   bestDiff = -1;
	for ( int32_t a = 0; a < 2; a++ ) {
		for ( int32_t b = 0; b < 2; b++ ) {
			for ( int32_t c = 0; c < ( flat ? 1 : 2 ); c++ ) {
				const int64_t product = static_cast<int64_t>( xs[a] ) * ys[b] * zs[c];
				const int64_t diff = product > target ? product - target : target - product;
				if ( bestDiff < 0 || diff < bestDiff ) {
					bestDiff = diff;
					countX = xs[a];
					countY = ys[b];
					countZ = zs[c];
				}
			}
		}
	}
	// The sizes come from the padded extents, so the cells together cover the grid exactly.
	cellSizeX = extentX / static_cast<float>( countX );
	cellSizeY = extentY / static_cast<float>( countY );
	cellSizeZ = extentZ / static_cast<float>( countZ );
}

/*
================
CollisionMesh::CreateCells
================
*/
void CollisionMesh::CreateCells() {
	delete[] cells;
	cells = new CollisionCell[static_cast<size_t>( countX ) * countY * countZ];
	// The box grows by 0.01 on each side, so an edge lying on a border between two cells is listed
	// in both.
	const Q_Vector half( cellSizeX / 2.0f + 0.01f, cellSizeY / 2.0f + 0.01f, cellSizeZ / 2.0f + 0.01f, 1.0f );
	for ( uint32_t i = 0; i < countX; i++ ) {
		for ( uint32_t j = 0; j < countY; j++ ) {
			for ( uint32_t k = 0; k < countZ; k++ ) {
				CollisionCell &cell = *GetCell( i, j, k );
				cell.centre = Q_Vector( gridOrigin.x + static_cast<float>( i ) * cellSizeX + cellSizeX / 2.0f,
										gridOrigin.y + static_cast<float>( j ) * cellSizeY + cellSizeY / 2.0f,
										gridOrigin.z - ( static_cast<float>( k ) * cellSizeZ + cellSizeZ / 2.0f ), 1.0f );
				FillCell( cell, cell.centre, half );
			}
		}
	}
}

/*
================
CollisionMesh::FillCell

A triangle belongs to the cell when one of its edges meets the cell's box; only edges are tested.
================
*/
void CollisionMesh::FillCell( CollisionCell &cell, const Q_Vector &boxCentre, const Q_Vector &halfExtents ) const {
	const Q_OrientedBox	 box( boxCentre, halfExtents );
	std::vector<int32_t> list;
	for ( uint32_t t = 0; t < triangleCount && vertices != nullptr; t++ ) {
		const CollisionTriangle &tri = triangles[t];
		for ( int32_t k = 0; k < 3; k++ ) {
			if ( box.TestSegment( vertices[tri.corner[k]], vertices[tri.corner[( k + 1 ) % 3]], false ) ) {
				// Putting each index at the front leaves the list in descending order: triangles
				// 2, 5 and 7 are stored as 7, 5, 2. The break keeps a triangle from being listed
				// once per edge.
				list.insert( list.begin(), static_cast<int32_t>( t ) );
				break;
			}
		}
	}
	cell.SetTriangles( list );
}

/*
================
CollisionMesh::SetTransform
================
*/
void CollisionMesh::SetTransform( const Q_Vector &position, const Q_Quaternion &orientation ) {
	// Caches the inverse placement. From then on ToMeshSpace ignores the position and orientation
	// it is given, so this must be called again whenever the mesh moves.
	delete worldToMesh;
	worldToMesh = new Q_Matrix( position, orientation );
	worldToMesh->Invert();
}

/*
================
CollisionMesh::Free
================
*/
void CollisionMesh::Free() {
	// Borrowed triangles belong to the caller. The flag is read before it is reset, and the
	// vertices are merely let go because both kinds of build borrow them.
	if ( !trianglesBorrowed ) {
		delete[] triangles;
	}
	triangles = nullptr;
	triangleCount = 0;
	trianglesBorrowed = false;
	delete[] cells;
	cells = nullptr;
	delete worldToMesh;
	worldToMesh = nullptr;
	vertices = nullptr;
	vertexCount = 0;
	// Zero counts make the cell loops run no times once the cells are gone.
	countX = countY = countZ = 0;
}

/*
================
CollisionMesh::ToMeshSpace
================
*/
Q_Vector CollisionMesh::ToMeshSpace( const Q_Vector &point, const Q_Vector &position, const Q_Quaternion &orientation ) const {
	if ( worldToMesh != nullptr ) {
		Q_Vector p = point;
		p.TransformPoint( *worldToMesh );
		return p;
	}
	// An orientation equal to the default one needs just a subtraction, which avoids building and
	// inverting a matrix.
	if ( orientation == Q_Quaternion() ) {
		return Q_Vector( point.x - position.x, point.y - position.y, point.z - position.z, 1.0f );
	}
	Q_Matrix inverse( position, orientation );
	inverse.Invert();
	Q_Vector p = point;
	p.TransformPoint( inverse );
	return p;
}

/*
================
CollisionMesh::Index
================
*/
bool CollisionMesh::Index( const Q_Vector &p, uint32_t &i, uint32_t &j, uint32_t &k ) const {
	if ( cells == nullptr ) {
		return false;
	}
	// A grid with several layers first requires the point to lie within the bounds. A single layer
	// ignores height, so a point far above or below still finds its cell.
	if ( countZ >= 2 ) {
		const Q_AlignedBox box( boundsCentre, boundsHalf );
		if ( !box.Contains( p ) ) {
			return false;
		}
	}
	// With an origin of -0.01 and cells 5.01 wide, x = 7 gives 7.01 / 5.01, about 1.4, so column
	// 1. The outputs are written only on success.
	const int32_t ii = TruncateToInt( ( p.x - gridOrigin.x ) / cellSizeX );
	const int32_t jj = TruncateToInt( ( p.y - gridOrigin.y ) / cellSizeY );
	const int32_t kk = countZ < 2 ? 0 : TruncateToInt( ( gridOrigin.z - p.z ) / cellSizeZ );
	if ( ii < 0 || jj < 0 || kk < 0 || static_cast<uint32_t>( ii ) >= countX || static_cast<uint32_t>( jj ) >= countY ||
		 static_cast<uint32_t>( kk ) >= countZ ) {
		return false;
	}
	i = static_cast<uint32_t>( ii );
	j = static_cast<uint32_t>( jj );
	k = static_cast<uint32_t>( kk );
	return true;
}

/*
================
CollisionMesh::GetCellAt
================
*/
CollisionCell *CollisionMesh::GetCellAt( const Q_Vector &point, const Q_Vector &position, const Q_Quaternion &orientation ) const {
	uint32_t i, j, k;
	return Index( ToMeshSpace( point, position, orientation ), i, j, k ) ? GetCell( i, j, k ) : nullptr;
}

/*
================
CollisionMesh::GetCellIndices
================
*/
bool CollisionMesh::GetCellIndices( const Q_Vector &point, const Q_Vector &position, const Q_Quaternion &orientation,
									uint32_t &i, uint32_t &j, uint32_t &k ) const {
	return Index( ToMeshSpace( point, position, orientation ), i, j, k );
}

/*
================
CollisionMesh::GetCell
================
*/
CollisionCell *CollisionMesh::GetCell( uint32_t i, uint32_t j, uint32_t k ) const {
	if ( cells == nullptr || i >= countX || j >= countY || k >= countZ ) {
		return nullptr;
	}
	// k runs fastest, then j, then i. With 3 rows and 2 layers, cell (1, 2, 1) is at (1 × 3 + 2) ×
	// 2 + 1 = 11.
	return &cells[( static_cast<size_t>( i ) * countY + j ) * countZ + k];
}


/*
================
CollisionMesh::TestRayBounds
================
*/
bool CollisionMesh::TestRayBounds( const Q_Ray &ray, const Q_Vector &position, const Q_Quaternion &orientation ) const {
	// The centre is moved into the world and the box turned with the mesh, so the ray can stay in
	// world space. The segment and sphere versions work the same way.
	Q_OrientedBox box( Place( centre, position, orientation ), boundsHalf );
	box.SetOrientation( orientation );
	return box.TestRay( ray.origin, ray.direction, false );
}

/*
================
CollisionMesh::TestSegmentBounds
================
*/
bool CollisionMesh::TestSegmentBounds( const Q_LineSegment &segment, const Q_Vector &position, const Q_Quaternion &orientation ) const {
	Q_OrientedBox box( Place( centre, position, orientation ), boundsHalf );
	box.SetOrientation( orientation );
	return box.TestSegment( segment.start, segment.end, false );
}

/*
================
CollisionMesh::TestSphereBounds
================
*/
bool CollisionMesh::TestSphereBounds( const Q_Vector &sphereCentre, float radius, const Q_Vector &position,
									  const Q_Quaternion &orientation ) const {
	Q_OrientedBox box( Place( centre, position, orientation ), boundsHalf );
	box.SetOrientation( orientation );
	return box.IntersectsSphere( sphereCentre, radius, false );
}

/*
================
CollisionMesh::CollectCells

Cells with i, then j, then k ascending, each tested as a placed box of twice the cell's size; a
passing cell goes to the front, so the list runs from the last visited to the first.
================
*/
template <typename Test>
void CollisionMesh::CollectCells( const Q_Vector &position, const Q_Quaternion &orientation, std::vector<CollisionCell *> &list,
								  Test test ) const {
	list.clear();
	// Full cell sizes are passed where the box expects half extents: a cell 5 wide centred at 10
	// is tested from 5 to 15. Neighbouring cells may therefore be collected too, which costs extra
	// triangle tests but loses no cell.
	const Q_Vector whole( cellSizeX, cellSizeY, cellSizeZ, 1.0f );
	for ( uint32_t i = 0; i < countX; i++ ) {
		for ( uint32_t j = 0; j < countY; j++ ) {
			for ( uint32_t k = 0; k < countZ; k++ ) {
				CollisionCell *cell = GetCell( i, j, k );
				Q_OrientedBox  box( Place( cell->centre, position, orientation ), whole );
				box.SetOrientation( orientation );
				if ( test( box ) ) {
					list.insert( list.begin(), cell );
				}
			}
		}
	}
}

/*
================
CollisionMesh::CollectCellsOnRay
================
*/
void CollisionMesh::CollectCellsOnRay( const Q_Ray &ray, const Q_Vector &position, const Q_Quaternion &orientation,
									   std::vector<CollisionCell *> &list ) const {
	CollectCells( position, orientation, list,
				  [&]( const Q_OrientedBox &box ) { return box.TestRay( ray.origin, ray.direction, false ); } );
}

/*
================
CollisionMesh::CollectCellsOnSegment
================
*/
void CollisionMesh::CollectCellsOnSegment( const Q_LineSegment &segment, const Q_Vector &position, const Q_Quaternion &orientation,
										   std::vector<CollisionCell *> &list ) const {
	CollectCells( position, orientation, list,
				  [&]( const Q_OrientedBox &box ) { return box.TestSegment( segment.start, segment.end, false ); } );
}

/*
================
CollisionMesh::CollectCellsInSphere
================
*/
void CollisionMesh::CollectCellsInSphere( const Q_Vector &sphereCentre, float radius, const Q_Vector &position,
										  const Q_Quaternion &orientation, std::vector<CollisionCell *> &list ) const {
	CollectCells( position, orientation, list,
				  [&]( const Q_OrientedBox &box ) { return box.IntersectsSphere( sphereCentre, radius, false ); } );
}

/*
================
CollisionMesh::CollectCellsInRect

The rectangle is a flat box at height 0; the overlap is taken on the ground plane, so a mesh above or
below height 0 still collects the cells under the rectangle.
================
*/
void CollisionMesh::CollectCellsInRect( const float rect[4], const Q_Vector &position, const Q_Quaternion &orientation,
										std::vector<CollisionCell *> &list ) const {
	list.clear();
	// The rectangle is x, y of one corner, then x, y of the opposite one. Swapped corners also
	// work: x from 6 to 2 gives a half of -2, a centre of 4 and, after fabsf, a half extent of 2.
	const float			halfX = ( rect[2] - rect[0] ) / 2.0f;
	const float			halfY = ( rect[3] - rect[1] ) / 2.0f;
	const Q_OrientedBox ground( Q_Vector( rect[0] + halfX, rect[1] + halfY, 0.0f, 1.0f ),
								Q_Vector( fabsf( halfX ), fabsf( halfY ), 0.0f, 1.0f ) );
	const Q_Vector		whole( cellSizeX, cellSizeY, cellSizeZ, 1.0f );
	for ( uint32_t i = 0; i < countX; i++ ) {
		for ( uint32_t j = 0; j < countY; j++ ) {
			// The top cell stands for its whole column: when it overlaps, every layer below is
			// added without a test of its own.
			CollisionCell *top = GetCell( i, j, 0 );
			Q_OrientedBox  box( Place( top->centre, position, orientation ), whole );
			box.SetOrientation( orientation );
			if ( !box.Overlaps2D( ground, false ) ) {
				continue;
			}
			for ( uint32_t k = 0; k < countZ; k++ ) {
				list.insert( list.begin(), GetCell( i, j, k ) );
			}
		}
	}
}

/*
================
CollisionMesh::FindNearestSegmentHit

Cells in collected order, their triangles in stored order; a strictly nearer hit replaces, so hits
100 or more from the start are never kept. A triangle in several cells is tested in each.
================
*/
CollisionTriangle *CollisionMesh::FindNearestSegmentHit( const Q_LineSegment &segment, const Q_Vector &position,
														 const Q_Quaternion &orientation, Q_Vector &out ) const {
	// The bounds test spares the walk over all cells when the segment misses the mesh.
	if ( triangles == nullptr || !TestSegmentBounds( segment, position, orientation ) ) {
		return nullptr;
	}
	std::vector<CollisionCell *> list;
	CollectCellsOnSegment( segment, position, orientation, list );
	float			   best = 10000.0f;
	CollisionTriangle *result = nullptr;
	Q_Vector		   bestHit;
	for ( const CollisionCell *cell : list ) {
		for ( int32_t n = 0; n < cell->triangleCount; n++ ) {
			CollisionTriangle &t = triangles[cell->triangleIndices[n]];
			Q_Vector		   hit;
			// Each test also overwrites the triangle's stored plane, even when it misses.
			if ( !t.IntersectSegment( segment, hit, *this, position, orientation ) ) {
				continue;
			}
			const float d = hit.DistanceSquared( segment.start );
			if ( d < best ) {
				best = d;
				result = &t;
				bestHit = hit;
			}
		}
	}
	// The caller's point is left untouched when nothing is hit.
	if ( result != nullptr ) {
		out = bestHit;
	}
	return result;
}

/*
================
CollisionMesh::FindNearestSphereHit
================
*/
CollisionTriangle *CollisionMesh::FindNearestSphereHit( const Q_Vector &sphereCentre, float radius, const Q_Vector &position,
														const Q_Quaternion &orientation, Q_Vector &out ) const {
	if ( triangles == nullptr || !TestSphereBounds( sphereCentre, radius, position, orientation ) ) {
		return nullptr;
	}
	std::vector<CollisionCell *> list;
	CollectCellsInSphere( sphereCentre, radius, position, orientation, list );
	// Squared distances are compared, so this is a limit of 100 from the sphere's centre, whatever
	// the radius: a contact 120 away gives 14400 and is passed over.
	float			   best = 10000.0f;
	CollisionTriangle *result = nullptr;
	Q_Vector		   bestHit;
	for ( const CollisionCell *cell : list ) {
		for ( int32_t n = 0; n < cell->triangleCount; n++ ) {
			CollisionTriangle &t = triangles[cell->triangleIndices[n]];
			Q_Vector		   hit;
			if ( !t.IntersectSphere( sphereCentre, radius, hit, *this, position, orientation ) ) {
				continue;
			}
			const float d = hit.DistanceSquared( sphereCentre );
			// On equal distances the triangle met first stays, so the result depends on the order
			// of the cells and of the indices in them.
			if ( d < best ) {
				best = d;
				result = &t;
				bestHit = hit;
			}
		}
	}
	if ( result != nullptr ) {
		out = bestHit;
	}
	return result;
}
