#ifndef PATHING_OBSTACLEAREA_H
#define PATHING_OBSTACLEAREA_H

#include <cstdint>

#include "base/Q_BitArray.h"
#include "base/Q_Vector.h"
#include "pathing/TileGrid.h"

class NavNode;
class StaticObstacle;

static constexpr int32_t MAX_OBSTACLE_AREAS = 100;
static constexpr float	 NO_EXIT_PATH = 3.4028235e38f;

/*
===============================================================================

	ObstacleExit

	A line along which the walkable top of a static obstacle meets the
	ground, with the cells and graph nodes under it.

===============================================================================
*/

struct ObstacleExit {
	// (1 << ( pass value mod 32 )) & kindBits & 0x280 is not zero.
	bool	 IsUsable( uint32_t passValue ) const;
	// |firstEnd + secondEnd| / 2 per coordinate.
	Q_Vector GetMidpoint() const;
	// The edge's midpoint computed from the first end; z the ends' average.
	Q_Vector GetInnerPoint() const;

	int32_t		 groundArea = 0;
	uint32_t	 nodeCount = 0;
	NavNode	   **nodes = nullptr;
	uint32_t	 cellCount = 0;
	PathingCell *cells = nullptr;
	Q_Vector	 firstEnd;
	Q_Vector	 secondEnd;
	uint32_t	 kindBits = 0;
	int32_t		 id = 0;
	int32_t		 category = 0;
};

/*
===============================================================================

	ObstacleArea

	An obstacle with a walkable top as pathing sees it: its exits and, per
	movement class 0 and 1, which exits join across the top and how far.

===============================================================================
*/

struct ObstacleArea {
	// Index of the exit whose midpoint is nearest by |dx| + |dy| (first on ties); -1 without exits.
	int32_t		  FindNearestExitAll( const Q_Vector &point ) const;
	bool		  AreExitsConnected( int32_t a, int32_t b, uint32_t movementClass ) const;
	float		  GetExitDistance( int32_t a, int32_t b, uint32_t movementClass ) const;
	ObstacleExit *GetExit( int32_t index ) const;
	// Where segment a → b meets the exit edge, clamped to it; the exit's centre when parallel.
	void		  GetExitCrossing( int32_t index, const Q_Vector &a, const Q_Vector &b, Q_Vector &out ) const;

	uint32_t		id = 0;
	int32_t			tag = 0;
	uint32_t		exitCount = 0;
	ObstacleExit  **exits = nullptr;
	float		   *pathLengths[2] = { nullptr, nullptr }; // exitCount × exitCount per movement class
	Q_BitArray		connected[2];
	int32_t			category = -1;
	StaticObstacle *obstacle = nullptr;
	bool			enabled = false;
};

/*
===============================================================================

	ObstacleAreaTable

	The registered obstacle areas by id 1 to 100, as the graph search and
	the link managers find them; the areas are owned by their manager.

===============================================================================
*/

class ObstacleAreaTable {
public:
	// Files the area under its id; false for an id outside 1 to 100.
	bool		  Set( ObstacleArea *area );
	void		  Remove( uint32_t id );
	void		  Clear();
	ObstacleArea *Find( uint32_t id ) const;

private:
	ObstacleArea *areas[MAX_OBSTACLE_AREAS + 1] = {};
};

extern ObstacleAreaTable g_ObstacleAreas;

#endif
