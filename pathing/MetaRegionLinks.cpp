/*
 * Records which metaregions lead into which through obstacle areas and open roadblocks, per
 * category and movement class. Each link is a pool record; AddLink mirrors it as a bit in the
 * direct table, and RecomputeReach follows the records to fill the reach rows that Reaches and
 * GetReachRow answer from. Init makes the pool and Setup sizes the tables, so both come before
 * links are added. AddLinks and UpdateLinks choose the handler by kind, and the handlers refresh
 * the reach rows once the links have changed.
 */
#include "pathing/MetaRegionLinks.h"

#include "pathing/NavGraph.h"
#include "pathing/ObstacleArea.h"
#include "pathing/RoadblockManager.h"

#include <algorithm>
#include <vector>

MetaRegionLinks g_MetaRegionLinks;

// The metaregion of the ground under an exit, -1 when unknown.
static int32_t ExitMetaRegion( const ObstacleExit &exit ) {
	// The exit's first node decides; the ground area's node in graph 0 is the fallback. AddLink
	// refuses negative ends, so an exit that gives -1 yields no link.
	if ( exit.nodeCount > 0 && exit.nodes[0] != nullptr ) {
		return exit.nodes[0]->metaRegionId;
	}
	const NavNode *node = g_NavGraphs[0] != nullptr ? g_NavGraphs[0]->GetNode( exit.groundArea ) : nullptr;
	return node != nullptr ? node->metaRegionId : -1;
}

/*
================
MetaRegionLinks::Init
================
*/
bool MetaRegionLinks::Init() {
	// A second Init starts over: Free also drops the tables, so Setup has to follow before links
	// can be stored again.
	if ( initialised ) {
		Free();
	}
	pool.Create( POOL_SIZE );
	for ( int32_t i = 0; i < POOL_SIZE; i++ ) {
		*pool.GetRecord( i ) = MetaRegionLink();
	}
	shortfall = 0;
	initialised = true;
	return true;
}

/*
================
MetaRegionLinks::FreeTables
================
*/
void MetaRegionLinks::FreeTables() {
	for ( int32_t c = 0; c < 2; c++ ) {
		for ( int32_t m = 0; m < 2; m++ ) {
			direct[c][m].Free();
			delete[] reach[c][m];
			reach[c][m] = nullptr;
		}
	}
	// A count of zero makes AddLink and the queries refuse every index until Setup runs again.
	metaRegionCount = 0;
}

/*
================
MetaRegionLinks::Free
================
*/
void MetaRegionLinks::Free() {
	pool.Destroy();
	FreeTables();
	shortfall = 0;
	initialised = false;
}

/*
================
MetaRegionLinks::Setup
================
*/
void MetaRegionLinks::Setup( uint32_t count ) {
	FreeTables();
	metaRegionCount = count;
	for ( int32_t c = 0; c < 2; c++ ) {
		for ( int32_t m = 0; m < 2; m++ ) {
			// One bit per ordered pair, at from * count + to: with 10 metaregions, the link from 3
			// to 7 is bit 37.
			direct[c][m].Create( count * count );
			reach[c][m] = new Q_BitArray[count > 0 ? count : 1];
			for ( uint32_t i = 0; i < count; i++ ) {
				reach[c][m][i].Create( count );
			}
		}
	}
}

/*
================
MetaRegionLinks::Reset
================
*/
void MetaRegionLinks::Reset() {
	// Links and bits go but the tables keep their size, so no new Setup is needed. Even the bit by
	// which a metaregion reaches itself is gone until RecomputeReach runs.
	if ( pool.IsCreated() ) {
		pool.ReleaseAll();
	}
	for ( int32_t c = 0; c < 2; c++ ) {
		for ( int32_t m = 0; m < 2; m++ ) {
			if ( reach[c][m] == nullptr ) {
				continue;
			}
			direct[c][m].ClearAll();
			for ( uint32_t i = 0; i < metaRegionCount; i++ ) {
				reach[c][m][i].ClearAll();
			}
		}
	}
	shortfall = 0;
}

/*
================
MetaRegionLinks::AddLinks
================
*/
void MetaRegionLinks::AddLinks( int32_t kind, int32_t id ) {
	// Kind 2 is an obstacle area and kind 3 a roadblock; other values are ignored.
	if ( kind == 2 ) {
		AddAreaLinks( id );
	} else if ( kind == 3 ) {
		AddRoadblockLinks( id );
	}
}

/*
================
MetaRegionLinks::UpdateLinks
================
*/
void MetaRegionLinks::UpdateLinks( int32_t kind, int32_t id ) {
	if ( kind == 2 ) {
		const ObstacleArea *area = g_ObstacleAreas.Find( static_cast<uint32_t>( id ) );
		if ( area != nullptr && area->enabled ) {
			AddAreaLinks( id );
		} else {
			RemoveLinks( 2, id );
		}
	} else if ( kind == 3 ) {
		const Roadblock *rb = g_RoadblockManager.FindRoadblock( id );
		if ( rb != nullptr && rb->closed != 0 ) {
			RemoveLinks( 3, id );
		} else {
			AddRoadblockLinks( id );
		}
	}
}

/*
================
MetaRegionLinks::AddLink
================
*/
void MetaRegionLinks::AddLink( int32_t from, int32_t to, int32_t kind, int32_t id, int32_t category, int32_t movementClass ) {
	if ( from < 0 || to < 0 || static_cast<uint32_t>( from ) >= metaRegionCount ||
		 static_cast<uint32_t>( to ) >= metaRegionCount || category < 0 || category > 1 || movementClass < 0 ||
		 movementClass > 1 ) {
		return;
	}
	// The same link is offered again when several exits or edges join the same two metaregions, or
	// when an update repeats. Without this test the copies would use up the pool.
	for ( int32_t i = 0; i < pool.GetUsedCount(); i++ ) {
		const MetaRegionLink *l = pool.GetUsed( i );
		if ( l->from == from && l->to == to && l->kind == kind && l->id == id && l->category == category &&
			 l->movementClass == movementClass ) {
			return;
		}
	}
	// With no record to be had, the link is dropped and counted in shortfall, and its direct bit
	// is not set.
	MetaRegionLink *link = pool.IsCreated() ? pool.Take() : nullptr;
	if ( link == nullptr ) {
		shortfall++;
		return;
	}
	link->from = from;
	link->to = to;
	link->kind = kind;
	link->id = id;
	link->category = category;
	link->movementClass = movementClass;
	direct[category][movementClass].SetBit( static_cast<uint32_t>( from ) * metaRegionCount + static_cast<uint32_t>( to ), true );
}

/*
================
MetaRegionLinks::AddAreaLinks
================
*/
void MetaRegionLinks::AddAreaLinks( int32_t id ) {
	const ObstacleArea *area = g_ObstacleAreas.Find( static_cast<uint32_t>( id ) );
	if ( area == nullptr ) {
		return;
	}
	for ( int32_t m = 0; m < 2; m++ ) {
		for ( uint32_t i = 0; i < area->exitCount; i++ ) {
			// Both orders of a pair are tried, because links are one-way and the connection is
			// asked for separately in each direction.
			for ( uint32_t j = 0; j < area->exitCount; j++ ) {
				if ( i == j || !area->AreExitsConnected( static_cast<int32_t>( i ), static_cast<int32_t>( j ), m ) ) {
					continue;
				}
				const int32_t a = ExitMetaRegion( *area->exits[i] );
				const int32_t b = ExitMetaRegion( *area->exits[j] );
				if ( a != b ) {
					AddLink( a, b, 2, id, 0, m );
				}
			}
		}
		RecomputeReach( 0, m );
	}
}

/*
================
MetaRegionLinks::AddRoadblockLinks
================
*/
void MetaRegionLinks::AddRoadblockLinks( int32_t id ) {
	const Roadblock *rb = g_RoadblockManager.FindRoadblock( id );
	const NavGraph	*graph = g_NavGraphs[0];
	if ( rb == nullptr || rb->closed != 0 || graph == nullptr ) {
		return;
	}
	// The index of a set bit in regions is a node id in graph 0. Edges that leave the roadblock's
	// metaregion count: one from metaregion 4 into 7 gives 4 to 7 and 7 to 4 for both movement
	// classes, four links in all.
	for ( uint32_t i = 0; i < rb->regions.GetSize(); i++ ) {
		const NavNode *node = rb->regions.GetBit( i ) ? graph->GetNode( static_cast<int32_t>( i ) ) : nullptr;
		if ( node == nullptr ) {
			continue;
		}
		for ( uint32_t e = 0; e < node->edgeCount; e++ ) {
			const NavNode *other = graph->GetNode( node->edges[e].neighbourId );
			if ( other == nullptr || other->metaRegionId == rb->metaRegionId ) {
				continue;
			}
			for ( int32_t m = 0; m < 2; m++ ) {
				AddLink( rb->metaRegionId, other->metaRegionId, 3, id, 0, m );
				AddLink( other->metaRegionId, rb->metaRegionId, 3, id, 0, m );
			}
		}
	}
	for ( int32_t c = 0; c < 2; c++ ) {
		for ( int32_t m = 0; m < 2; m++ ) {
			RecomputeReach( c, m );
		}
	}
}

/*
================
MetaRegionLinks::RemoveLinks
================
*/
void MetaRegionLinks::RemoveLinks( int32_t kind, int32_t id ) {
	// The index stays put after a release, so the record then standing at that place in the used
	// list is examined too.
	for ( int32_t i = 0; i < pool.GetUsedCount(); ) {
		MetaRegionLink *link = pool.GetUsed( i );
		if ( link->kind != kind || link->id != id ) {
			i++;
			continue;
		}
		// The ends are copied out first, since the record goes back to the pool before they are
		// used.
		const int32_t from = link->from;
		const int32_t to = link->to;
		pool.Release( link );
		bool joined = false;
		for ( int32_t j = 0; j < pool.GetUsedCount() && !joined; j++ ) {
			joined = pool.GetUsed( j )->from == from && pool.GetUsed( j )->to == to;
		}
		if ( !joined ) {
			const uint32_t bit = static_cast<uint32_t>( from ) * metaRegionCount + static_cast<uint32_t>( to );
			for ( int32_t c = 0; c < 2; c++ ) {
				for ( int32_t m = 0; m < 2; m++ ) {
					if ( bit < direct[c][m].GetSize() ) {
						direct[c][m].SetBit( bit, false );
					}
				}
			}
		}
	}
	// RecomputeReach sets bits but clears none, so the rows have to be emptied first; otherwise
	// paths through the removed links would remain.
	for ( int32_t c = 0; c < 2; c++ ) {
		for ( int32_t m = 0; m < 2; m++ ) {
			if ( reach[c][m] != nullptr ) {
				for ( uint32_t r = 0; r < metaRegionCount; r++ ) {
					reach[c][m][r].ClearAll();
				}
			}
			RecomputeReach( c, m );
		}
	}
}

/*
================
MetaRegionLinks::RecomputeReach
================
*/
void MetaRegionLinks::RecomputeReach( int32_t category, int32_t movementClass ) {
	if ( category < 0 || category > 1 || movementClass < 0 || movementClass > 1 || reach[category][movementClass] == nullptr ) {
		return;
	}
	// One search runs per starting metaregion, which counts as reached from itself. With links 0
	// to 2 and 2 to 1, start 0 visits 0, then 2, then 1, and row 0 gets bits 0, 1 and 2.
	const uint32_t		 count = metaRegionCount;
	std::vector<uint8_t> queued( count ), visited( count );
	for ( uint32_t i = 0; i < count; i++ ) {
		std::fill( queued.begin(), queued.end(), 0 );
		std::fill( visited.begin(), visited.end(), 0 );
		queued[i] = 1;
		// The queue is kept in ascending order: its first value is the lowest queued one not yet visited.
		for ( ;; ) {
			uint32_t v = count;
			for ( uint32_t k = 0; k < count; k++ ) {
				if ( queued[k] && !visited[k] ) {
					v = k;
					break;
				}
			}
			if ( v == count ) {
				break;
			}
			for ( int32_t l = 0; l < pool.GetUsedCount(); l++ ) {
				const MetaRegionLink *link = pool.GetUsed( l );
				if ( link->category == category && link->movementClass == movementClass &&
					 link->from == static_cast<int32_t>( v ) ) {
					queued[link->to] = 1;
				}
			}
			// Visited entries are passed over when the next one is picked, so links that form a
			// circle still let the search end.
			visited[v] = 1;
		}
		for ( uint32_t k = 0; k < count; k++ ) {
			if ( visited[k] ) {
				reach[category][movementClass][i].SetBit( k, true );
			}
		}
	}
}

/*
================
MetaRegionLinks::HasDirectLink
================
*/
bool MetaRegionLinks::HasDirectLink( int32_t category, uint32_t movementClass, int32_t from, int32_t to ) const {
	if ( category < 0 || category > 1 || movementClass > 1 || from < 0 || to < 0 ||
		 static_cast<uint32_t>( from ) >= metaRegionCount || static_cast<uint32_t>( to ) >= metaRegionCount ) {
		return false;
	}
	const uint32_t bit = static_cast<uint32_t>( from ) * metaRegionCount + static_cast<uint32_t>( to );
	return bit < direct[category][movementClass].GetSize() && direct[category][movementClass].GetBit( bit );
}

/*
================
MetaRegionLinks::Reaches
================
*/
bool MetaRegionLinks::Reaches( int32_t category, uint32_t movementClass, int32_t from, int32_t to ) const {
	// A negative from becomes a huge unsigned row, which GetReachRow turns down, so the answer is
	// false.
	const Q_BitArray *row = GetReachRow( category, static_cast<int32_t>( movementClass ), static_cast<uint32_t>( from ) );
	return row != nullptr && to >= 0 && static_cast<uint32_t>( to ) < row->GetSize() && row->GetBit( static_cast<uint32_t>( to ) );
}

/*
================
MetaRegionLinks::GetReachRow
================
*/
const Q_BitArray *MetaRegionLinks::GetReachRow( int32_t category, int32_t movementClass, uint32_t row ) const {
	if ( category < 0 || category > 1 || movementClass < 0 || movementClass > 1 || reach[category][movementClass] == nullptr ||
		 row >= metaRegionCount ) {
		return nullptr;
	}
	// The row still belongs to this object: Setup and Free delete it, so the pointer must not be
	// kept across them.
	return &reach[category][movementClass][row];
}
