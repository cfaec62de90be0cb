#ifndef PATHING_METAREGIONLINKS_H
#define PATHING_METAREGIONLINKS_H

#include <cstdint>

#include "base/Q_BitArray.h"
#include "pathing/RecordPool.h"

// A link between two metaregions made by an obstacle area (kind 2) or an open roadblock (kind 3).
struct MetaRegionLink {
	int32_t from = 0;
	int32_t to = 0;
	int32_t kind = -1;
	int32_t id = 0;
	int32_t category = 0;
	int32_t movementClass = 0;
};

/*
===============================================================================

	MetaRegionLinks

	Per path category and movement class, which metaregions enabled
	obstacle areas and open roadblocks join, and the reach sets that follow;
	the graph search answers reachability from them. 250 links; an
	exhausted pool adds nothing and counts the shortfall.

===============================================================================
*/

class MetaRegionLinks {
public:
	static constexpr int32_t POOL_SIZE = 250;

	bool Init();
	void Free();
	// Frees previous tables; makes empty direct and reach tables for metaRegionCount metaregions.
	void Setup( uint32_t metaRegionCount );
	// Every used link back to the free list; every table cleared.
	void Reset();
	void AddLinks( int32_t kind, int32_t id );
	void UpdateLinks( int32_t kind, int32_t id );
	void AddLink( int32_t from, int32_t to, int32_t kind, int32_t id, int32_t category, int32_t movementClass );
	void AddAreaLinks( int32_t id );
	void AddRoadblockLinks( int32_t id );
	void RemoveLinks( int32_t kind, int32_t id );
	void RecomputeReach( int32_t category, int32_t movementClass );

	// Bit (from, to) of the direct matrix of (category, movementClass); false out of range.
	bool HasDirectLink( int32_t category, uint32_t movementClass, int32_t from, int32_t to ) const;
	// Metaregion to is in from's reach set.
	bool Reaches( int32_t category, uint32_t movementClass, int32_t from, int32_t to ) const;

	bool				  IsInitialised() const { return initialised; }
	uint32_t			  GetMetaRegionCount() const { return metaRegionCount; }
	int32_t				  GetUsedCount() const { return pool.GetUsedCount(); }
	const MetaRegionLink *GetUsed( int32_t i ) const { return pool.GetUsed( i ); }
	const Q_BitArray	 *GetReachRow( int32_t category, int32_t movementClass, uint32_t row ) const;
	int32_t				  GetShortfall() const { return shortfall; }

private:
	void FreeTables();

	RecordPool<MetaRegionLink> pool;
	Q_BitArray				   direct[2][2];
	Q_BitArray				  *reach[2][2] = {};
	uint32_t				   metaRegionCount = 0;
	int32_t					   shortfall = 0;
	bool					   initialised = false;
};

extern MetaRegionLinks g_MetaRegionLinks;

#endif
