/*
 * Links graph nodes to obstacle areas by hanging pooled records on each node's chain, and unlinks
 * them again. AddNeighbors and RemoveNeighbors both walk the area's exits and their nodes, so an
 * area must still be registered with the same exits when its links are removed. Changes to the
 * chains are reported to NavGraph.
 */
#include "pathing/DynamicNeighborManager.h"

#include "base/Q_Fatal.h"
#include "pathing/NavGraph.h"
#include "pathing/ObstacleArea.h"

DynamicNeighborManager g_DynamicNeighborManager;

/*
================
DynamicNeighborManager::Init
================
*/
bool DynamicNeighborManager::Init() {
	pool.Create( POOL_SIZE );
	for ( int32_t i = 0; i < POOL_SIZE; i++ ) {
		*pool.GetRecord( i ) = DynamicNeighbourLink();
	}
	// The shortfall starts afresh with the pool, as it counts failed additions.
	shortfall = 0;
	initialised = true;
	return true;
}

/*
================
DynamicNeighborManager::Free
================
*/
void DynamicNeighborManager::Free() {
	pool.Destroy();
	shortfall = 0;
	initialised = false;
}

/*
================
DynamicNeighborManager::Reset
================
*/
void DynamicNeighborManager::Reset() {
	if ( pool.IsCreated() ) {
		pool.ReleaseAll();
	}
	shortfall = 0;
	NavGraph::NoteChange();
}

/*
================
DynamicNeighborManager::AddNeighbors
================
*/
void DynamicNeighborManager::AddNeighbors( int32_t kind, int32_t id ) {
	// Other kinds add nothing, and neither does an area that is not registered.
	if ( kind != 1 ) {
		return;
	}
	const ObstacleArea *area = g_ObstacleAreas.Find( static_cast<uint32_t>( id ) );
	if ( area == nullptr ) {
		return;
	}
	for ( uint32_t i = 0; i < area->exitCount; i++ ) {
		const ObstacleExit *exit = area->exits[i];
		for ( uint32_t n = 0; n < exit->nodeCount; n++ ) {
			NavNode *node = exit->nodes[n];
			if ( node == nullptr ) {
				continue;
			}
			DynamicNeighbourLink *link = pool.IsCreated() ? pool.Take() : nullptr;
			// An exhausted pool does not end the loop, so the shortfall counts each missing link.
			if ( link == nullptr ) {
				shortfall++;
				continue;
			}
			// All fields are written, so nothing remains from the record's earlier use. A node
			// under two exits gets two links, told apart by exitIndex.
			link->kind = 1;
			link->areaId = id;
			link->next = nullptr;
			link->exitIndex = static_cast<uint16_t>( i );
			link->exitFlags = exit->kindBits;
			DynamicNeighbourLink **tail = &node->dynamicLinks;
			while ( *tail != nullptr ) {
				tail = &( *tail )->next;
			}
			*tail = link;
			node->dynamicLinkCount++;
			NavGraph::NoteChange();
		}
	}
}

/*
================
DynamicNeighborManager::RemoveNeighbors
================
*/
void DynamicNeighborManager::RemoveNeighbors( int32_t kind, int32_t id ) {
	if ( kind == 2 ) {
		FatalAssert( u"Not implemented yet", u"DynamicNeighborManager::RemoveNeighbors", u"DynamicNeighborManager", 188 );
		return;
	}
	if ( kind != 1 ) {
		return;
	}
	const ObstacleArea *area = g_ObstacleAreas.Find( static_cast<uint32_t>( id ) );
	if ( area == nullptr ) {
		return;
	}
	for ( uint32_t i = 0; i < area->exitCount; i++ ) {
		const ObstacleExit *exit = area->exits[i];
		for ( uint32_t n = 0; n < exit->nodeCount; n++ ) {
			NavNode *node = exit->nodes[n];
			if ( node == nullptr ) {
				continue;
			}
			// Holding the address of the pointer lets the first link be removed like the others.
			// All the area's links on the node go at once, so a later exit sharing it finds none.
			DynamicNeighbourLink **at = &node->dynamicLinks;
			while ( *at != nullptr ) {
				DynamicNeighbourLink *link = *at;
				if ( link->kind == 1 && link->areaId == id ) {
					*at = link->next;
					// The chain has already been closed over the link, so clearing next loses
					// nothing.
					link->next = nullptr;
					pool.Release( link );
					node->dynamicLinkCount--;
					NavGraph::NoteChange();
				} else {
					at = &link->next;
				}
			}
		}
	}
}
