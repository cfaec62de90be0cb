#ifndef PATHING_ROADBLOCKMANAGER_H
#define PATHING_ROADBLOCKMANAGER_H

#include <cstdint>

#include "base/Q_BitArray.h"
#include "pathing/RecordPool.h"

class Regions;

// A group of walker regions that mission scripts close and open.
struct Roadblock {
	int32_t	   metaRegionId = -1;
	int32_t	   id = -1;
	Q_BitArray regions; // one bit per walker-graph node
	int32_t	   category = -1;
	int32_t	   closed = 0;
};

/*
===============================================================================

	RoadblockManager

	The level's roadblocks, built from the walker regions when pathing
	starts; a closed roadblock closes its graph nodes. 200 records; an
	exhausted pool adds nothing and counts the shortfall.

===============================================================================
*/

class RoadblockManager {
public:
	static constexpr int32_t POOL_SIZE = 200;

	// Frees what there is, then makes the records with nodeCount-bit region sets.
	bool	   Init( uint32_t nodeCount );
	void	   Free();
	// Every used record back to the free list with its defaults.
	void	   Reset();
	// One roadblock per distinct roadblock id of the regions; each starts open with its links added.
	void	   BuildFromRegions( const Regions &regions );
	Roadblock *FindRoadblock( int32_t id ) const;
	// Closes (1) or opens (0) the roadblock's nodes and updates the metaregion links; unknown ids do nothing.
	void	   SetClosed( int32_t id, int32_t closed );

	bool			 IsInitialised() const { return initialised; }
	int32_t			 GetUsedCount() const { return pool.GetUsedCount(); }
	const Roadblock *GetUsed( int32_t i ) const { return pool.GetUsed( i ); }
	int32_t			 GetShortfall() const { return shortfall; }

private:
	RecordPool<Roadblock> pool;
	uint32_t			  nodeCount = 0;
	int32_t				  shortfall = 0;
	bool				  initialised = false;
};

extern RoadblockManager g_RoadblockManager;

#endif
