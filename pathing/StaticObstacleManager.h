#ifndef PATHING_STATICOBSTACLEMANAGER_H
#define PATHING_STATICOBSTACLEMANAGER_H

#include <cstdint>
#include <vector>

#include "base/Q_Quaternion.h"
#include "base/Q_Ray.h"
#include "base/Q_Vector.h"
#include "pathing/data/CollisionMesh.h"

class Q_ByteReader;

static constexpr uint32_t ROUTE_UNREACHABLE = 3;
static constexpr int32_t  NUM_MOVEMENT_CLASSES = 2;

/*
===============================================================================

	RouteTable

	For each pair of an obstacle's triangles, 2 bits: the edge of the first
	triangle to cross next on the way to the second, or 3 when the second
	cannot be reached. Entry (from, to) is n = from + to × width, bits 2n
	mod 32 (low first) of word n / 16. A refused table reaches nothing.

===============================================================================
*/

struct RouteTable {
	RouteTable() = default;
	~RouteTable() { delete[] bits; }
	RouteTable( const RouteTable & ) = delete;
	RouteTable &operator=( const RouteTable & ) = delete;

	uint32_t GetNextEdge( uint32_t from, uint32_t to ) const;
	bool	 IsReachable( uint32_t from, uint32_t to ) const { return GetNextEdge( from, to ) != ROUTE_UNREACHABLE; }
	void	 Clear();

	uint32_t  reserved0 = 0;
	uint32_t  width = 0;
	uint32_t *bits = nullptr;
	uint32_t  wordCount = 0;
	uint32_t  reserved1 = 0;
	uint32_t  reserved2 = 0;
	bool	  valid = false;
};

// A blocking line of an obstacle: where its top meets the ground or a wall.
struct ObstacleLine {
	Q_Vector start;
	Q_Vector end;
};

/*
===============================================================================

	StaticObstacle

	The walkable top of a map object: the source mesh's vertices moved into
	the world, its surface triangles with their neighbours, the blocking
	lines of its bit-1 faces, the route tables per movement class and the
	x-y collision grid (4 triangles a cell) over the triangles.

===============================================================================
*/

class StaticObstacle {
public:
	StaticObstacle() = default;
	~StaticObstacle() { Release(); }
	StaticObstacle( const StaticObstacle & ) = delete;
	StaticObstacle &operator=( const StaticObstacle & ) = delete;

	// Fills the obstacle from the mesh placed in the world; false (left cleared) when the mesh's face
	// indices or remap entries fall outside its arrays.
	bool Build( const CollisionMeshSource &mesh, const void *object, const Q_Vector &position, const Q_Quaternion &orientation );
	// Reads the route tables of one archive entry; false only when the table count cannot be read. Tables
	// that fail their checks are refused: their class reaches nothing on this obstacle.
	bool LoadRouteTables( Q_ByteReader &reader );
	void GetLines( ObstacleLine *out ) const;

	CollisionTriangle *FindTriangleUnder( const Q_Vector &point, uint32_t surfaceBit, bool limitToTwo ) const;
	bool			   IsOnSurface( const Q_Vector &point, uint32_t surfaceBit ) const {
					  return FindTriangleUnder( point, surfaceBit, true ) != nullptr;
	}
	// Adds, each at the front, every surface triangle through (x, y) less than 3.0 from point.z.
	void			   FindTrianglesNear( const Q_Vector &point, std::vector<CollisionTriangle *> &list, uint32_t surfaceBit ) const;
	float			   GetHeightAt( float x, float y, const CollisionTriangle *triangle, uint32_t surfaceBit ) const;
	CollisionTriangle *FindNearestRayHit( const Q_Ray &ray, Q_Vector &out, uint32_t surfaceBit ) const;
	bool			   IsHitByRay( const Q_Ray &ray, uint32_t surfaceBit ) const;
	// Frees what the obstacle owns; id kept, footprintId -1.
	void			   Clear();
	void			   Release();

	const RouteTable *GetRouteTable( uint32_t movementClass ) const {
		return movementClass < routeTableCount ? &routeTables[movementClass] : nullptr;
	}
	CollisionTriangle	*GetTriangle( uint32_t i ) const { return i < triangleCount ? &triangles[i] : nullptr; }
	const Q_Vector		*GetVertices() const { return vertices; }
	const CollisionMesh &GetMesh() const { return mesh; }

	Q_Vector		  *vertices = nullptr;
	uint32_t		   triangleCount = 0;
	CollisionTriangle *triangles = nullptr;
	uint32_t		   lineCount = 0;
	ObstacleLine	  *lines = nullptr;
	uint32_t		  *lineFlags = nullptr;
	uint32_t		   vertexCount = 0;
	int32_t			   footprintId = 0;
	Q_Vector		   position;
	Q_Quaternion	   orientation;
	int32_t			   id = -1;
	bool			   active = true;
	const void		  *object = nullptr;
	RouteTable		  *routeTables = nullptr;
	uint32_t		   routeTableCount = 0;

private:
	Q_Ray Probe( float x, float y ) const;

	std::vector<Q_Vector> meshVertices; // mesh-space positions the collision grid was built over
	CollisionMesh		  mesh;
};

// Takes every unit standing on the obstacle off it (the unit manager fills it in).
typedef void ( *dropUnitsFromObstacle_t )( StaticObstacle *obstacle );

/*
===============================================================================

	StaticObstacleManager

	A fixed pool of 50 obstacles in three lists (free, active, inactive),
	each taken and put back at its front. Only active obstacles answer the
	surface queries; inactive ones are still found by id.

===============================================================================
*/

class StaticObstacleManager {
public:
	static constexpr int32_t POOL_SIZE = 50;

	StaticObstacleManager() = default;
	~StaticObstacleManager() { Kill(); }
	StaticObstacleManager( const StaticObstacleManager & ) = delete;
	StaticObstacleManager &operator=( const StaticObstacleManager & ) = delete;

	// Creates the 50 obstacles (ids 0 to 49) into the free list; true.
	bool			Init();
	// Deletes every obstacle; safe when not set up.
	void			Kill();
	// Clears every active, then inactive obstacle back to the front of the free list; true.
	bool			Reset();
	bool			IsInitialised() const { return initialised; }
	// The first free obstacle built from the mesh at the front of the active list; null (logged) when the pool is
	// used up or the mesh is refused.
	StaticObstacle *AddObstacle( const CollisionMeshSource &mesh, const void *object, const Q_Vector &position,
								 const Q_Quaternion &orientation );
	StaticObstacle *FindObstacle( int32_t id ) const;
	void			SetObstacleActive( int32_t id, bool active );
	StaticObstacle *PickSurface( const Q_Ray &ray, Q_Vector &out, uint32_t surfaceBit ) const;
	// The active obstacle whose surface through (x, y) is nearest in height to point.z, and that triangle.
	StaticObstacle *FindObstacleAt( const Q_Vector &point, CollisionTriangle **triangle, uint32_t surfaceBit ) const;
	StaticObstacle *FindObstacleAt( const Q_Vector &point, uint32_t surfaceBit ) const {
		return FindObstacleAt( point, nullptr, surfaceBit );
	}
	// As above; over is false when no active obstacle's bounds meet the vertical line through (x, y), so that no
	// height of the point finds one there.
	StaticObstacle	  *FindObstacleAt( const Q_Vector &point, CollisionTriangle **triangle, uint32_t surfaceBit, bool &over ) const;
	StaticObstacle	  *FindObstacleUnder( const Q_Ray &ray, float height, CollisionTriangle **triangle, uint32_t surfaceBit ) const;
	// The surface triangle of the obstacle with the id under the position; null when none.
	CollisionTriangle *FindSurfaceTriangle( int32_t obstacleId, const Q_Vector &position, uint32_t surfaceBit ) const;

	void								 SetDropUnitsHook( dropUnitsFromObstacle_t hook ) { dropUnits = hook; }
	// Active list, then inactive list, front first.
	const std::vector<StaticObstacle *> &GetActiveList() const { return activeList; }
	const std::vector<StaticObstacle *> &GetInactiveList() const { return inactiveList; }
	int32_t								 GetRefusedCount() const { return refused; }

private:
	StaticObstacle *Query( const Q_Ray &ray, const Q_Vector &point, CollisionTriangle **triangle, uint32_t surfaceBit,
						   bool *over = nullptr ) const;

	StaticObstacle				 *pool = nullptr;
	std::vector<StaticObstacle *> freeList;
	std::vector<StaticObstacle *> activeList;
	std::vector<StaticObstacle *> inactiveList;
	dropUnitsFromObstacle_t		  dropUnits = nullptr;
	int32_t						  refused = 0;
	bool						  initialised = false;
};

extern StaticObstacleManager g_StaticObstacleManager;

#endif
