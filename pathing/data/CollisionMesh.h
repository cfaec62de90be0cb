#ifndef PATHING_DATA_COLLISIONMESH_H
#define PATHING_DATA_COLLISIONMESH_H

#include <cstdint>
#include <vector>

#include "base/Q_Plane.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Ray.h"
#include "base/Q_Vector.h"

class CollisionMesh;
class Q_Matrix;
class StaticObstacle;

// Face flag bits read by the collision meshes and obstacle tops.
static constexpr uint32_t FACE_FLAG_DECAL = 1u << 0;
static constexpr uint32_t FACE_FLAG_BLOCKING_LINE = 1u << 1;
static constexpr uint32_t FACE_FLAG_SURFACE_7 = 1u << 7;
static constexpr uint32_t FACE_FLAG_SURFACE_9 = 1u << 9;

// The surface filter: bit 0 accepts every triangle; 7 and 9 (mod 32) a triangle with that face flag bit; others none.
bool PassesSurfaceBit( uint32_t faceFlags, uint32_t surfaceBit );

// One face of a mesh as the collision code reads it: the face flag word and three vertex indices.
struct CollisionMeshFace {
	uint32_t flags = 0;
	int32_t	 vertices[3] = { 0, 0, 0 };
};

// The triangles of a model mesh as the collision code reads them: faces, the vertex-index remap table (face vertex
// index to position index), the positions and the box around every position of the mesh.
struct CollisionMeshSource {
	std::vector<CollisionMeshFace> faces;
	std::vector<int32_t>		   remap;
	std::vector<Q_Vector>		   positions;
	Q_Vector					   boundsMin;
	Q_Vector					   boundsMax;

	// Every face vertex index inside the remap table and every remap entry inside the positions.
	bool			IsConsistent() const;
	// The position of face vertex index v through the remap table.
	const Q_Vector &Corner( int32_t v ) const { return positions[static_cast<size_t>( remap[static_cast<size_t>( v )] )]; }
};

// One edge of a triangle: its ends and the flattened outward direction (dy, -dx, dz) of end - start normalised.
struct TriangleEdge {
	Q_Vector start;
	Q_Vector end;
	Q_Vector normal;
};

/*
===============================================================================

	CollisionTriangle

	A triangle of a collision mesh or an obstacle top: corners by vertex
	index, plane, edges with their midpoints, centroid and the neighbour
	across each edge (edge k runs from corner k to corner (k+1) mod 3).

===============================================================================
*/

struct CollisionTriangle {
	int32_t			   index = -1;
	StaticObstacle	  *owner = nullptr;
	Q_Vector		   centroid;
	int32_t			   corner[3] = { 0, 0, 0 };
	Q_Plane			   plane;
	CollisionTriangle *neighbour[3] = { nullptr, nullptr, nullptr };
	TriangleEdge	   edges[3];
	Q_Vector		   edgeMidpoint[3];
	uint32_t		   faceFlags = 0;

	void  SetNeighbour( int32_t k, CollisionTriangle *triangle ) { neighbour[k] = triangle; }
	bool  HasNeighbour( int32_t k ) const { return neighbour[k] != nullptr; }
	// Finds this triangle's edge joining other's corners k0 and k1 (either direction); links other across it.
	bool  MatchEdge( int32_t k0, int32_t k1, CollisionTriangle &other );
	// Plane, edges, midpoints and centroid (the average of the midpoints) from the vertex array.
	void  ComputeGeometry( const Q_Vector *vertices );
	// The plain average of the three corners.
	void  GetVertexCentroid( const Q_Vector *vertices, Q_Vector &out ) const;
	// The ray against the triangle with its stored plane (tolerance 0.002).
	bool  IntersectRay( const Q_Ray &ray, const Q_Vector *vertices, Q_Vector &out ) const;
	// The segment against the corners of the mesh moved into the world; the plane is recomputed from the moved
	// corners and kept, so a hit triangle's plane is the world surface (tolerance 0.002).
	bool  IntersectSegment( const Q_LineSegment &segment, Q_Vector &out, const CollisionMesh &mesh, const Q_Vector &position,
							const Q_Quaternion &orientation );
	// The sphere against the moved corners; out is the triangle's point nearest the centre. The plane is untouched.
	bool  IntersectSphere( const Q_Vector &centre, float radius, Q_Vector &out, const CollisionMesh &mesh,
						   const Q_Vector &position, const Q_Quaternion &orientation ) const;
	float GetHeightAt( const Q_Vector &point ) const { return plane.GetHeightAt( point.x, point.y ); }
	// The nearest point of the flattened edges (first on ties), z on the plane.
	void  GetNearestEdgePoint( const Q_Vector &point, Q_Vector &out ) const;
};

// Links every pair of triangles sharing an edge by vertex index, i ascending then j > i.
void LinkTriangleNeighbours( CollisionTriangle *triangles, uint32_t count );

/*
===============================================================================

	CollisionCell

	The triangles whose edges meet one grid cell, in descending index order.

===============================================================================
*/

class CollisionCell {
public:
	CollisionCell() = default;
	~CollisionCell() { delete[] triangleIndices; }
	CollisionCell( const CollisionCell & ) = delete;
	CollisionCell &operator=( const CollisionCell & ) = delete;

	void	SetTriangles( const std::vector<int32_t> &list );
	int32_t GetFirstTriangle() const { return triangleCount > 0 ? triangleIndices[0] : -1; }

	int32_t *triangleIndices = nullptr;
	int32_t	 triangleCount = 0;
	Q_Vector centre;
};

/*
===============================================================================

	CollisionMesh

	The triangles of one mesh sorted into a uniform grid over the mesh's box
	(three-dimensional or one x-y layer), so a query tests only the cells it
	touches. Queries place the mesh in the world with a position and an
	orientation: world = position + R(orientation) × mesh point.

===============================================================================
*/

class CollisionMesh {
public:
	static constexpr int32_t GRID_3D = 0;
	static constexpr int32_t GRID_XY = 1;

	CollisionMesh() = default;
	~CollisionMesh() { Free(); }
	CollisionMesh( const CollisionMesh & ) = delete;
	CollisionMesh &operator=( const CollisionMesh & ) = delete;

	// Triangles from the non-line faces; false (empty) when the source's indices are inconsistent.
	bool BuildFromMesh( const CollisionMeshSource &mesh, int32_t gridKind, uint32_t trianglesPerCell );
	// Borrows an obstacle's triangles over the source's positions.
	bool BuildFromTriangles( uint32_t count, CollisionTriangle *triangles, const Q_Vector *vertices, uint32_t vertexCount,
							 const Q_Vector &boundsMin, const Q_Vector &boundsMax, int32_t gridKind, uint32_t trianglesPerCell );
	void AttachTriangles( CollisionTriangle *triangles, uint32_t count, const Q_Vector *vertices, uint32_t vertexCount );
	void ComputeBounds( const Q_Vector &min, const Q_Vector &max );
	void SizeGrid( uint32_t trianglesPerCell, int32_t gridKind );
	void CreateCells();
	// Stores the inverse of the placement; GetCellAt and GetCellIndices then use it instead of their arguments.
	void SetTransform( const Q_Vector &position, const Q_Quaternion &orientation );
	void Free();

	CollisionCell	  *GetCellAt( const Q_Vector &point, const Q_Vector &position, const Q_Quaternion &orientation ) const;
	bool			   GetCellIndices( const Q_Vector &point, const Q_Vector &position, const Q_Quaternion &orientation,
									   uint32_t &i, uint32_t &j, uint32_t &k ) const;
	CollisionCell	  *GetCell( uint32_t i, uint32_t j, uint32_t k ) const;
	bool			   TestRayBounds( const Q_Ray &ray, const Q_Vector &position, const Q_Quaternion &orientation ) const;
	bool			   TestSegmentBounds( const Q_LineSegment &segment, const Q_Vector &position, const Q_Quaternion &orientation ) const;
	bool			   TestSphereBounds( const Q_Vector &centre, float radius, const Q_Vector &position, const Q_Quaternion &orientation ) const;
	// Cells whose doubled box the ray (segment, sphere) meets, the last visited first.
	void			   CollectCellsOnRay( const Q_Ray &ray, const Q_Vector &position, const Q_Quaternion &orientation,
										  std::vector<CollisionCell *> &list ) const;
	void			   CollectCellsOnSegment( const Q_LineSegment &segment, const Q_Vector &position, const Q_Quaternion &orientation,
											  std::vector<CollisionCell *> &list ) const;
	void			   CollectCellsInSphere( const Q_Vector &centre, float radius, const Q_Vector &position,
											 const Q_Quaternion &orientation, std::vector<CollisionCell *> &list ) const;
	// Every column whose doubled top cell overlaps the ground rectangle ( x0, y0, x1, y1 ) on the ground plane, its
	// cells top to bottom each put at the front.
	void			   CollectCellsInRect( const float rect[4], const Q_Vector &position, const Q_Quaternion &orientation,
										   std::vector<CollisionCell *> &list ) const;
	// The triangle hit nearest the segment's start (squared distance below 10000, the first kept on ties) and its hit
	// point; null when none.
	CollisionTriangle *FindNearestSegmentHit( const Q_LineSegment &segment, const Q_Vector &position,
											  const Q_Quaternion &orientation, Q_Vector &out ) const;
	// The same for the sphere, distances from its centre.
	CollisionTriangle *FindNearestSphereHit( const Q_Vector &centre, float radius, const Q_Vector &position,
											 const Q_Quaternion &orientation, Q_Vector &out ) const;

	uint32_t		   GetCountX() const { return countX; }
	uint32_t		   GetCountY() const { return countY; }
	uint32_t		   GetCountZ() const { return countZ; }
	float			   GetCellSizeX() const { return cellSizeX; }
	float			   GetCellSizeY() const { return cellSizeY; }
	uint32_t		   GetTriangleCount() const { return triangleCount; }
	CollisionTriangle *GetTriangles() const { return triangles; }
	const Q_Vector	  *GetVertices() const { return vertices; }
	const Q_Vector	  &GetGridOrigin() const { return gridOrigin; }
	const Q_Matrix	  *GetWorldToMesh() const { return worldToMesh; }

private:
	void	 FillCell( CollisionCell &cell, const Q_Vector &centre, const Q_Vector &halfExtents ) const;
	Q_Vector ToMeshSpace( const Q_Vector &point, const Q_Vector &position, const Q_Quaternion &orientation ) const;
	bool	 Index( const Q_Vector &p, uint32_t &i, uint32_t &j, uint32_t &k ) const;
	template <typename Test>
	void CollectCells( const Q_Vector &position, const Q_Quaternion &orientation, std::vector<CollisionCell *> &list,
					   Test test ) const;

	const Q_Vector	  *vertices = nullptr;
	CollisionCell	  *cells = nullptr; // countX × countY × countZ, cell (i, j, k) at ( i × countY + j ) × countZ + k
	Q_Vector		   boundsCentre;
	Q_Vector		   boundsHalf;
	bool			   trianglesBorrowed = false;
	Q_Vector		   centre;
	Q_Vector		   gridOrigin;
	Q_Matrix		  *worldToMesh = nullptr; // owned; null when no placement is stored
	float			   extentX = 0.0f, extentY = 0.0f, extentZ = 0.0f;
	uint32_t		   countX = 0, countY = 0, countZ = 0;
	float			   cellSizeX = 0.0f, cellSizeY = 0.0f, cellSizeZ = 0.0f;
	uint32_t		   triangleCount = 0;
	CollisionTriangle *triangles = nullptr;
	uint32_t		   vertexCount = 0;
};

#endif
