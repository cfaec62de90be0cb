#ifndef PATHING_PLACEMENTQUERIES_H
#define PATHING_PLACEMENTQUERIES_H

#include <cstdint>

#include "base/Q_OrientedBox.h"
#include "base/Q_Vector.h"
#include "pathing/PathRequest.h"

class StaticObstacle;
struct CollisionTriangle;

/*
===============================================================================

	Placement and surface queries

	How high the walkable surface is at a point (terrain or an obstacle top),
	whether a mover of a radius can stand there, the nearest free spot around
	a point on growing (or shrinking) circles, and where a straight move stops
	at unwalkable cells. Units, buildings and map objects are reached through
	the service tables below, which the folders above fill; a null entry
	answers none. Module state (the result record and the blocker query) is
	overwritten by every query: simulation thread only, not re-entrant.

===============================================================================
*/

// The last clear-position search's spot; the ids stand beside the pointers for the state hash.
struct ClearPositionResult {
	Q_Vector		   point;
	StaticObstacle	  *obstacle = nullptr;
	CollisionTriangle *surfaceTriangle = nullptr;
	int32_t			   obstacleId = -1;
	int32_t			   triangleIndex = -1;

	void Clear();
};

extern ClearPositionResult g_ClearPositionResult;

// The state the blocker checks share.
struct BlockerQueryState {
	static constexpr uint32_t NONE = 0xFFFF;

	Q_Vector point;
	float	 radius = 0.0f;
	bool	 blocked = false;
	uint32_t ignored[2] = { NONE, NONE };
	uint32_t building = NONE;
	bool	 useDestinations = false;
	bool	 initialised = false;
};

extern BlockerQueryState g_BlockerQuery;

enum placementFlag_t : uint32_t {
	PLACEMENT_BUILDINGS = 1,
	PLACEMENT_UNITS = 2,
	PLACEMENT_OBJECTS = 4,
	PLACEMENT_DESTINATIONS = 8,
	PLACEMENT_APPROACHES = 16,
	PLACEMENT_ENGAGEMENTS = 32
};

enum unitMarker_t : int32_t {
	UNIT_MARKER_DESTINATION = 0,
	UNIT_MARKER_APPROACH = 1,
	UNIT_MARKER_ENGAGEMENT = 2,
	NUM_UNIT_MARKERS = 3
};

// What the queries read of a unit in a pool slot.
struct PlacementUnit {
	Q_Vector		   position;
	float			   radius = 0.0f;
	bool			   moving = false;
	bool			   deadOrIncapacitated = false;
	bool			   markerFiled[NUM_UNIT_MARKERS] = { false, false, false };
	Q_Vector		   markerPosition[NUM_UNIT_MARKERS];
	const PathRequest *request = nullptr;
};

// clang-format off
struct PlacementServices {
	// units (by pool slot); false: no live unit there
	bool	( *getUnit )( uint32_t slot, PlacementUnit &out );
	// buildings and previews (by building index id): footprint box (world), its height and handle
	bool	( *getBuildingFootprint )( uint32_t id, Q_OrientedBox &box, float &z, uint32_t &handle );
	// map objects of one of the three categories: false when the object has no collision
	bool	( *getObjectCollision )( int32_t category, uint32_t id, Q_OrientedBox &box, float &z );
};
// clang-format on

extern PlacementServices g_PlacementServices;

typedef bool ( *placementFilter_t )( const Q_Vector &candidate );

// Both ignored slots none; the module marked initialised.
void InitPlacementQueries();
void ShutdownPlacementQueries();

// 0 <= x < width and 0 <= y < height of the terrain; false without one.
bool	IsInsideMap( const Q_Vector &point );
// The terrain or the obstacle top the point belongs to (ties go to the terrain).
float	GetSurfaceHeight( const Q_Vector &point, uint32_t surfaceBit );
// The terrain normal, or the plane normal of the active obstacle triangle over (x, y).
void	GetSurfaceNormal( const Q_Vector &point, Q_Vector &out, uint32_t surfaceBit );
// 3 on an obstacle top (ties go to the top), 4 on the ground.
int32_t GetDirectPathMode( const Q_Vector &point, uint32_t surfaceBit );
// Walkable ground (the graph searcher's form) that no building covers.
bool	IsGroundFree( const Q_Vector &position );
// Walkable (ground or top) for the surface bit, and no building covers the point itself.
bool	IsGroundFree( const Q_Vector &position, uint32_t surfaceBit );
// The handle of the building whose footprint holds the point, -1 when none.
int32_t FindBuildingAt( const Q_Vector &point );

// The point stands on its surface, inside the map, and no blocker of the flags is within radius.
bool IsPositionClear( const Q_Vector &point, float radius, uint32_t surfaceBit, uint32_t flags, int32_t ignoredSlot1,
					  int32_t ignoredSlot2, bool useDestinations );

// Circle search around centre (unit: the slot of the mover, -1 none). False for a radius of 0 or less.
bool FindClearPosition( const Q_Vector &centre, float radius, Q_Vector &out, float innerRadius, float outerRadius,
						bool inward, uint32_t surfaceBit, int32_t unit, int32_t ignoredSlot2, uint32_t flags, bool bandCheck,
						bool useDestinations, placementFilter_t filter, bool pathCheck );
bool FindClearPositionInBand( const Q_Vector &centre, float radius, Q_Vector &out, float innerRadius, float outerRadius,
							  uint32_t surfaceBit, int32_t unit, uint32_t flags, bool bandCheck, bool useDestinations );
bool FindClearPositionWithFilter( const Q_Vector &centre, float radius, Q_Vector &out, float outerRadius, uint32_t surfaceBit,
								  int32_t unit, uint32_t flags, bool bandCheck, bool useDestinations, placementFilter_t filter );
bool FindClearPositionNear( const Q_Vector &centre, const Q_Vector &second, float maximumDistance, float radius, Q_Vector &out,
							float innerRadius, float outerRadius, bool inward, uint32_t surfaceBit, int32_t unit,
							int32_t ignoredSlot2, uint32_t flags, bool bandCheck, bool useDestinations,
							placementFilter_t filter, bool pathCheck );
bool FindClearPositionNearPoint( const Q_Vector &centre, const Q_Vector &second, float maximumDistance, float radius,
								 Q_Vector &out, float innerRadius, float outerRadius, uint32_t surfaceBit, int32_t unit,
								 uint32_t flags, bool bandCheck, bool useDestinations );

// A move entering unwalkable walker cells slid along (or clipped at) the crossed cell edge; out.z kept.
// False, out unchanged, when the move stays walkable, no edge is crossed or eight corrections did not end on
// walkable ground.
bool SlideToWalkable( const Q_Vector &from, const Q_Vector &to, Q_Vector &out );
bool ClipToWalkable( const Q_Vector &from, const Q_Vector &to, Q_Vector &out );

// The nearest movement row both classes descend from; -1 when none or a class lies outside the table.
int32_t FindCommonMovementClass( int32_t a, int32_t b );

/*
===============================================================================

	PlacementStateScope

	Saves the module state the queries write (result, blocker query, the path
	manager's request and the obstacle searcher's obstacle) and puts it back
	when it ends, so that a presentation-only correction leaves the
	simulation as it found it.

===============================================================================
*/

class PlacementStateScope {
public:
	PlacementStateScope();
	~PlacementStateScope();
	PlacementStateScope( const PlacementStateScope & ) = delete;
	PlacementStateScope &operator=( const PlacementStateScope & ) = delete;

private:
	ClearPositionResult result;
	BlockerQueryState	blocker;
	PathRequest			request;
	StaticObstacle	   *searcherObstacle;
};

#endif
