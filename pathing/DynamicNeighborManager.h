#ifndef PATHING_DYNAMICNEIGHBORMANAGER_H
#define PATHING_DYNAMICNEIGHBORMANAGER_H

#include <cstdint>

#include "pathing/RecordPool.h"

class StateHash;

// A neighbour link hung on a graph node: kind 1 joins the node to an obstacle area through one of its exits.
struct DynamicNeighbourLink {
	int32_t				  kind = 0;
	int32_t				  areaId = 0;
	DynamicNeighbourLink *next = nullptr;
	uint16_t			  exitIndex = 0;
	uint32_t			  exitFlags = 0;
};

/*
===============================================================================

	DynamicNeighborManager

	Hangs links to the enabled obstacle areas on the graph nodes under their
	exits, so the graph search can enter an area from those regions. 200
	links in a pool; an exhausted pool adds nothing and counts the shortfall.

===============================================================================
*/

class DynamicNeighborManager {
public:
	static constexpr int32_t POOL_SIZE = 200;

	bool Init();
	void Free();
	// Every used link back to the free list.
	void Reset();
	// Kind 1: links to area id on every node each exit touches, appended to the node's chain.
	void AddNeighbors( int32_t kind, int32_t id );
	// Kind 1: removes area id's links from those nodes, keeping the others' order.
	void RemoveNeighbors( int32_t kind, int32_t id );

	bool	IsInitialised() const { return initialised; }
	int32_t GetUsedCount() const { return pool.GetUsedCount(); }
	// Links that could not be added since the last Reset.
	int32_t GetShortfall() const { return shortfall; }

private:
	RecordPool<DynamicNeighbourLink> pool;
	int32_t							 shortfall = 0;
	bool							 initialised = false;
};

extern DynamicNeighborManager g_DynamicNeighborManager;

#endif
