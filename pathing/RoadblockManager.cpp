/*
 * Gathers the regions that share a roadblock id into one pooled record, so that the whole group
 * can be closed or opened by that id. Init makes the pool, BuildFromRegions fills it, and
 * SetClosed finds a record by id and writes its state to the graph nodes named in the record's bit
 * set. A region's index doubles as its node's index, which ties the two together. BuildFromRegions
 * adds to the records already in use, so a rebuild needs Reset or Init first.
 */
#include "pathing/RoadblockManager.h"

#include "pathing/MetaRegionLinks.h"
#include "pathing/NavGraph.h"
#include "pathing/data/Regions.h"

#include <vector>

RoadblockManager g_RoadblockManager;

static void ResetRoadblock( Roadblock &r ) {
	r.metaRegionId = -1;
	r.id = -1;
	r.regions.ClearAll();
	r.category = -1;
	r.closed = 0;
}

/*
================
RoadblockManager::Init
================
*/
bool RoadblockManager::Init( uint32_t newNodeCount ) {
	if ( initialised ) {
		Free();
	}
	nodeCount = newNodeCount;
	pool.Create( POOL_SIZE );
	for ( int32_t i = 0; i < POOL_SIZE; i++ ) {
		Roadblock &r = *pool.GetRecord( i );
		r.regions.Create( newNodeCount );
		ResetRoadblock( r );
	}
	shortfall = 0;
	initialised = true;
	return true;
}

/*
================
RoadblockManager::Free
================
*/
void RoadblockManager::Free() {
	pool.Destroy();
	nodeCount = 0;
	shortfall = 0;
	initialised = false;
}

/*
================
RoadblockManager::Reset
================
*/
void RoadblockManager::Reset() {
	// The defaults go back first: ReleaseAll empties the used list but leaves the records'
	// contents, so afterwards nothing would tell which ones to clear. Graph nodes keep their
	// closed state.
	for ( int32_t i = 0; i < pool.GetUsedCount(); i++ ) {
		ResetRoadblock( *pool.GetUsed( i ) );
	}
	if ( pool.IsCreated() ) {
		pool.ReleaseAll();
	}
	shortfall = 0;
}

/*
================
RoadblockManager::BuildFromRegions
================
*/
void RoadblockManager::BuildFromRegions( const Regions &regions ) {
	const uint32_t		 count = regions.GetRegionCount();
	std::vector<int32_t> values; // front first: reverse order of first appearance
	// Region ids 5, -1, 7, 5 give the values 7, 5, so 7 takes the first free record; -1 means no
	// roadblock.
	for ( uint32_t i = 0; i < count; i++ ) {
		const int32_t r = regions.GetRegion( i )->roadblockId;
		if ( r == -1 ) {
			continue;
		}
		bool known = false;
		for ( int32_t v : values ) {
			known = known || v == r;
		}
		if ( !known ) {
			values.insert( values.begin(), r );
		}
	}
	NavGraph *graph = g_NavGraphs[0];
	for ( int32_t value : values ) {
		Roadblock *rb = pool.IsCreated() ? pool.Take() : nullptr;
		// An id without a record is only counted: it gets no links, and SetClosed will not find
		// it.
		if ( rb == nullptr ) {
			shortfall++;
			continue;
		}
		int32_t metaRegion = -1;
		// When the regions of one id lie in several metaregions, the last one decides.
		for ( uint32_t i = 0; i < count; i++ ) {
			if ( regions.GetRegion( i )->roadblockId == value ) {
				metaRegion = regions.GetRegion( i )->metaRegionId;
			}
		}
		rb->metaRegionId = metaRegion;
		rb->id = value;
		rb->category = 0;
		rb->closed = 0;
		for ( uint32_t i = 0; i < count; i++ ) {
			if ( regions.GetRegion( i )->roadblockId != value ) {
				continue;
			}
			if ( i < rb->regions.GetSize() ) {
				rb->regions.SetBit( i, true );
			}
			NavNode *node = graph != nullptr ? graph->GetNode( static_cast<int32_t>( i ) ) : nullptr;
			if ( node != nullptr ) {
				node->closed = 0;
				NavGraph::NoteChange();
			}
		}
		g_MetaRegionLinks.AddLinks( 3, value );
	}
}

/*
================
RoadblockManager::FindRoadblock
================
*/
Roadblock *RoadblockManager::FindRoadblock( int32_t id ) const {
	for ( int32_t i = 0; i < pool.GetUsedCount(); i++ ) {
		if ( pool.GetUsed( i )->id == id ) {
			return pool.GetUsed( i );
		}
	}
	return nullptr;
}

/*
================
RoadblockManager::SetClosed
================
*/
void RoadblockManager::SetClosed( int32_t id, int32_t closed ) {
	Roadblock *rb = FindRoadblock( id );
	if ( rb == nullptr ) {
		return;
	}
	// A category other than 0 or 1 touches no node, yet the record still takes the new state.
	NavGraph *graph = rb->category >= 0 && rb->category < 2 ? g_NavGraphs[rb->category] : nullptr;
	for ( uint32_t i = 0; i < rb->regions.GetSize(); i++ ) {
		if ( !rb->regions.GetBit( i ) ) {
			continue;
		}
		NavNode *node = graph != nullptr ? graph->GetNode( static_cast<int32_t>( i ) ) : nullptr;
		if ( node != nullptr ) {
			node->closed = closed;
		}
	}
	NavGraph::NoteChange();
	rb->closed = closed;
	g_MetaRegionLinks.UpdateLinks( 3, id );
}
