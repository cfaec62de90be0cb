#ifndef PATHING_OBSTACLEAREAMANAGER_H
#define PATHING_OBSTACLEAREAMANAGER_H

#include <cstdint>
#include <vector>

#include "base/Q_Vector.h"
#include "pathing/ObstacleArea.h"

class StaticObstacle;

// Pass value of each movement class (rows 0 and 1 of the movement table).
static constexpr uint32_t MOVEMENT_CLASS_PASS_VALUES[2] = { 9, 7 };

/*
===============================================================================

	ObstacleAreaManager

	Turns every static obstacle with a walkable top into an obstacle area:
	its exits (one per blocking line) with the cells and graph nodes under
	them, ExitCell marks in the tile grid, and per movement class which exits
	join across the top and how far. 100 areas, 100 ids, 100 exits; an
	obstacle that does not fit is refused (logged) and gets no area.

===============================================================================
*/

class ObstacleAreaManager {
public:
	ObstacleAreaManager() = default;
	~ObstacleAreaManager() { Release(); }
	ObstacleAreaManager( const ObstacleAreaManager & ) = delete;
	ObstacleAreaManager &operator=( const ObstacleAreaManager & ) = delete;

	bool Init();
	void Release();
	// Every used area, id and exit back to its pool; the next registration takes id 1 again.
	void Reset();
	bool IsInitialised() const { return initialised; }

	// The obstacle's area (category and tag as given); null when the pools cannot hold it.
	ObstacleArea *RegisterObstacle( StaticObstacle *obstacle, int32_t category, int32_t tag );
	ObstacleArea *FindArea( uint32_t id ) const;
	// Switches the area's walkable top: neighbour links, the obstacle's active state, metaregion links.
	void		  EnableWalkableMesh( ObstacleArea &area, bool on );
	// Index of the usable exit whose midpoint is nearest by |dx| + |dy|; 0 with fewer than two exits; -1 when none.
	int32_t		  FindNearestExit( const ObstacleArea &area, const Q_Vector &point, uint32_t passValue ) const;

	// Areas in ascending id order.
	const std::vector<ObstacleArea *> &GetUsed() const { return used; }
	int32_t							   GetRefusedCount() const { return refused; }
	int32_t							   GetFreeExitCount() const { return static_cast<int32_t>( freeExits.size() ); }

private:
	uint32_t	  TakeFreeId();
	ObstacleExit *CreateExit( const Q_Vector &a, const Q_Vector &b, uint32_t kindBits, int32_t category );
	void		  ComputeConnectivity( ObstacleArea &area );

	ObstacleArea			   *areas = nullptr;
	ObstacleExit			   *exitPool = nullptr;
	std::vector<ObstacleArea *> freeAreas;
	std::vector<ObstacleArea *> used;
	std::vector<ObstacleExit *> freeExits;
	std::vector<ObstacleExit *> usedExits;
	std::vector<uint32_t>		freeIds;
	std::vector<uint32_t>		usedIds;
	int32_t						refused = 0;
	bool						initialised = false;
};

extern ObstacleAreaManager g_ObstacleAreaManager;

// The script method: switches the walkable top of the map object's obstacle; false when it has none.
bool ObjectEnableWalkableMesh( const void *object, bool enable );

#endif
