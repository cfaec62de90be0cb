#include "pathing/GraphSearcher.h"

#include "base/Q_Math.h"
#include "pathing/DynamicNeighborManager.h"
#include "pathing/GridLineWalk.h"
#include "pathing/MetaRegionLinks.h"
#include "pathing/NavGraph.h"
#include "pathing/ObstacleArea.h"
#include "pathing/PathPool.h"
#include "pathing/PathingLevel.h"
#include "pathing/PlacementQueries.h"
#include "pathing/data/BitGrid.h"
#include "pathing/data/PathingTerrain.h"

#include <cmath>
#include <cstring>
#if defined( __SSE2__ )
#include <emmintrin.h>
#endif

static constexpr uint32_t kExitCandidates = 100; // every exit of the exit pool

namespace {

float AbsF( float v ) {
	return v < 0.0f ? -v : v;
}

// The search's estimate of the distance from a to b.
inline float Estimate( const Q_Vector &a, const Q_Vector &b ) {
	const float dx = a.x - b.x;
	const float dy = a.y - b.y;
	return SquareRoot( dx * dx + dy * dy ) * 1.0f;
}

// Copies a candidate's search values into a record, keeping the record's open-list links.
void CopyValues( SearchRecord &q, const SearchRecord &c ) {
	q.h = c.h;
	q.nodeId = c.nodeId;
	q.position = c.position;
	q.kind = c.kind;
	q.areaId = c.areaId;
	q.edgeIndex = c.edgeIndex;
	q.exitIndex = c.exitIndex;
}

} // namespace

/*
================
SearchRecord::Zero
================
*/
void SearchRecord::Zero() {
	parent = nullptr;
	h = 0.0f;
	g = 0.0f;
	nodeId = 0;
	position = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
	kind = 0;
	areaId = 0;
	edgeIndex = 0;
	exitIndex = 0;
	stamp = 0;
	inOpen = false;
}

/*
================
SearchOpenList::Init
================
*/
void SearchOpenList::Init( uint32_t newCapacity ) {
	delete[] keys;
	delete[] entries;
	// the slots and, past them, the room the insertion's last block of keys may read (set, never taken)
	keys = newCapacity > 0 ? new float[2 * static_cast<size_t>( newCapacity ) + KEY_PADDING]() : nullptr;
	entries = newCapacity > 0 ? new int32_t[2 * static_cast<size_t>( newCapacity )] : nullptr;
	capacity = newCapacity;
	Clear();
}

namespace {

// The first slot of [from, to) whose key exceeds key, to when none does (a key that is not a number neither
// exceeds nor is exceeded). Reads whole blocks of 16 keys, the last one past to by less than 16.
uint32_t FirstGreater( const float *keys, uint32_t from, uint32_t to, float key ) {
	uint32_t i = from;
#if defined( __SSE2__ )
	const __m128 k = _mm_set1_ps( key );
	for ( ; i < to; i += 16 ) {
		const __m128i a = _mm_castps_si128( _mm_cmpgt_ps( _mm_loadu_ps( keys + i ), k ) );
		const __m128i b = _mm_castps_si128( _mm_cmpgt_ps( _mm_loadu_ps( keys + i + 4 ), k ) );
		const __m128i c = _mm_castps_si128( _mm_cmpgt_ps( _mm_loadu_ps( keys + i + 8 ), k ) );
		const __m128i d = _mm_castps_si128( _mm_cmpgt_ps( _mm_loadu_ps( keys + i + 12 ), k ) );
		// all-ones or zero lanes keep their order through the narrowing packs: bit j is key i + j
		uint32_t	  mask = static_cast<uint32_t>( _mm_movemask_epi8( _mm_packs_epi16( _mm_packs_epi32( a, b ), _mm_packs_epi32( c, d ) ) ) );
		if ( to - i < 16 ) {
			mask &= ( 1u << ( to - i ) ) - 1u;
		}
		if ( mask != 0 ) {
			return i + static_cast<uint32_t>( __builtin_ctz( mask ) );
		}
	}
	return to;
#else
	for ( ; i < to; i++ ) {
		if ( keys[i] > key ) {
			return i;
		}
	}
	return to;
#endif
}

// The slot of entry in [from, to), to when it is not there.
uint32_t FindEntry( const int32_t *entries, uint32_t from, uint32_t to, int32_t entry ) {
	uint32_t i = from;
#if defined( __SSE2__ )
	const __m128i e = _mm_set1_epi32( entry );
	for ( ; i + 8 <= to; i += 8 ) {
		const __m128i low = _mm_cmpeq_epi32( _mm_loadu_si128( reinterpret_cast<const __m128i *>( entries + i ) ), e );
		const __m128i high = _mm_cmpeq_epi32( _mm_loadu_si128( reinterpret_cast<const __m128i *>( entries + i + 4 ) ), e );
		const int32_t mask = _mm_movemask_ps( _mm_castsi128_ps( low ) ) | _mm_movemask_ps( _mm_castsi128_ps( high ) ) << 4;
		if ( mask != 0 ) {
			return i + static_cast<uint32_t>( __builtin_ctz( static_cast<uint32_t>( mask ) ) );
		}
	}
#endif
	for ( ; i < to; i++ ) {
		if ( entries[i] == entry ) {
			return i;
		}
	}
	return to;
}

} // namespace

/*
================
SearchOpenList::Insert

The new entry goes before the first entry whose key exceeds its own, at the end when none does. The side of the
list between that place and its end nearer to it moves out by one slot; both have room while the list holds fewer
entries than the capacity (at most the capacity's slots are taken of twice as many).
================
*/
void SearchOpenList::Insert( int32_t entry, float key ) {
	if ( entry < 0 || static_cast<uint32_t>( entry ) >= capacity || tail - head >= capacity ) {
		return;
	}
	uint32_t at = FirstGreater( keys, head, tail, key );
	if ( head > 0 && ( at - head <= tail - at || tail == 2 * capacity ) ) {
		std::memmove( keys + head - 1, keys + head, ( at - head ) * sizeof( float ) );
		std::memmove( entries + head - 1, entries + head, ( at - head ) * sizeof( int32_t ) );
		head--;
		at--;
	} else {
		std::memmove( keys + at + 1, keys + at, ( tail - at ) * sizeof( float ) );
		std::memmove( entries + at + 1, entries + at, ( tail - at ) * sizeof( int32_t ) );
		tail++;
	}
	keys[at] = key;
	entries[at] = entry;
}

/*
================
SearchOpenList::Changed
================
*/
void SearchOpenList::Changed( int32_t entry, float key ) {
	const uint32_t at = FindEntry( entries, head, tail, entry );
	if ( at < tail ) {
		keys[at] = key;
	}
}

/*
================
GraphSearcher::Init
================
*/
bool GraphSearcher::Init( NavGraph *walker, NavGraph *building ) {
	Release();
	graphs[0] = walker;
	graphs[1] = building;
	uint32_t i = 0;
	uint32_t maxEdges = 0;
	for ( NavGraph *g : graphs ) {
		if ( g == nullptr ) {
			continue;
		}
		if ( g->GetNodeCount() > i ) {
			i = g->GetNodeCount() + 1;
		}
		for ( uint32_t n = 0; n < g->GetNodeCount(); n++ ) {
			const uint32_t edges = g->GetNode( static_cast<int32_t>( n ) )->edgeCount;
			maxEdges = edges > maxEdges ? edges : maxEdges;
		}
	}
	recordCount = i + 1;
	nodeRecords = new SearchRecord[recordCount];
	spares = new SearchRecord[recordCount];
	spareStack = new SearchRecord *[recordCount];
	spareCount = recordCount;
	for ( uint32_t k = 0; k < recordCount; k++ ) {
		nodeRecords[k].Zero();
		spares[k].Zero();
		spareStack[k] = &spares[recordCount - 1 - k];
	}
	spareFreeCount = spareCount;
	// Sized from the data, so no expansion overflows: every edge of the busiest node and every exit.
	candidateCapacity = maxEdges + kExitCandidates;
	candidates = new SearchRecord[candidateCapacity];
	candidateCount = 0;
	routeCapacity = recordCount + spareCount + 1;
	route = new SearchRecord *[routeCapacity];
	expanded = new int32_t[recordCount];
	open.Init( recordCount );
	searchStamp = 0;
	untouchedRecord.Zero();
	initialised = true;
	return true;
}

/*
================
GraphSearcher::Release
================
*/
void GraphSearcher::Release() {
	if ( !initialised ) {
		return;
	}
	delete[] nodeRecords;
	delete[] spares;
	delete[] spareStack;
	delete[] candidates;
	delete[] route;
	delete[] expanded;
	expanded = nullptr;
	nodeRecords = spares = candidates = nullptr;
	spareStack = route = nullptr;
	recordCount = spareCount = spareFreeCount = candidateCapacity = candidateCount = routeCapacity = 0;
	open.Clear();
	graphs[0] = graphs[1] = nullptr;
	initialised = false;
}

/*
================
GraphSearcher::Graph
================
*/
NavGraph *GraphSearcher::Graph() const {
	const int32_t c = request.category;
	return c >= 0 && c < 2 ? graphs[c] : nullptr;
}

/*
================
GraphSearcher::TakeSpare
================
*/
SearchRecord *GraphSearcher::TakeSpare() {
	if ( spareFreeCount == 0 ) {
		return nullptr;
	}
	SearchRecord *r = spareStack[--spareFreeCount];
	r->Zero();
	return r;
}

/*
================
GraphSearcher::InsertOpen
================
*/
void GraphSearcher::InsertOpen( SearchRecord *record ) {
	record->inOpen = true;
	open.Insert( static_cast<int32_t>( record - nodeRecords ), record->g + record->h );
}

/*
================
GraphSearcher::PopOpen
================
*/
inline SearchRecord *GraphSearcher::PopOpen() {
	const int32_t i = open.PopFront();
	if ( i < 0 ) {
		return nullptr;
	}
	nodeRecords[i].inOpen = false;
	return &nodeRecords[i];
}

/*
================
GraphSearcher::NodeRecord
================
*/
inline SearchRecord &GraphSearcher::NodeRecord( int32_t id ) {
	SearchRecord &r = nodeRecords[id];
	if ( r.stamp != searchStamp ) {
		r.Zero();
		r.stamp = searchStamp;
	}
	return r;
}

/*
================
GraphSearcher::AddCandidate
================
*/
void GraphSearcher::AddCandidate( const SearchRecord &c ) {
	if ( candidateCount < candidateCapacity ) {
		candidates[candidateCount++] = c;
	}
}

/*
================
GraphSearcher::Expand

Relaxes the crossings into the node's accepted neighbours in edge order (skipping skipA and skipB), then collects
the exits of the obstacle areas linked to the node as candidates after those neighbours' slots.
================
*/
void GraphSearcher::Expand( SearchRecord &d, const Q_Vector &t, int32_t skipA, int32_t skipB ) {
	const NavGraph *graph = Graph();
	const NavNode  *n = graph != nullptr ? graph->GetNode( d.nodeId ) : nullptr;
	candidateCount = 0;
	areaCandidateStart = 0;
	if ( n == nullptr ) {
		return;
	}
	const NavSearchEdge *edges = graph->GetSearchEdges( d.nodeId );
	const NavNode		*nodes = graph->GetNodes();
	// nothing the relaxing changes is read again from the members or from d: the loop keeps them at hand
	const uint32_t		 edgeCount = n->edgeCount;
	const uint32_t		 passMask = request.passMask;
	const uint32_t		 capacity = candidateCapacity;
	const uint32_t		 records = recordCount;
	const float			 dx = d.position.x;
	const float			 dy = d.position.y;
	const float			 dg = d.g;
	// the neighbours' nodes and records are fetched together rather than one after the other
	for ( uint32_t i = 0; i < edgeCount; i++ ) {
		const NavSearchEdge &e = edges[i];
		if ( e.neighbourIndex >= 0 && static_cast<uint32_t>( e.neighbourNodeId ) < records ) {
			__builtin_prefetch( nodes + e.neighbourIndex );
			__builtin_prefetch( &nodeRecords[e.neighbourNodeId] );
		}
	}
	uint32_t count = 0;
	for ( uint32_t i = 0; i < edgeCount && count < capacity; i++ ) {
		const NavSearchEdge &e = edges[i];
		if ( e.neighbourIndex < 0 || !nodes[e.neighbourIndex].Accepts( passMask ) ) {
			continue;
		}
		count++;
		const int32_t id = e.neighbourNodeId;
		if ( id != skipA && id != skipB ) {
			RelaxCrossing( d, dx, dy, dg, id, static_cast<int32_t>( i ), e.midX, e.midY, t );
		}
	}
	candidateCount = count;
	areaCandidateStart = count;
	const uint32_t bit = 1u << ( request.passMask & 31u );
	for ( const DynamicNeighbourLink *link = n->dynamicLinks; link != nullptr; link = link->next ) {
		if ( link->kind != 1 ) {
			continue;
		}
		const ObstacleArea *area = g_ObstacleAreas.Find( static_cast<uint32_t>( link->areaId ) );
		if ( area == nullptr || area->category != request.category ) {
			continue;
		}
		if ( ( bit & link->exitFlags & 0x280u ) == 0 ) {
			continue;
		}
		if ( areaFilter != nullptr && !areaFilter( *this, area->obstacle, areaFilterData ) ) {
			continue;
		}
		if ( area->exitCount <= 1 ) {
			continue;
		}
		for ( uint32_t e = 0; e < area->exitCount; e++ ) {
			const ObstacleExit *exit = area->exits[e];
			if ( !exit->IsUsable( request.passMask ) ) {
				continue;
			}
			const Q_Vector p = exit->GetInnerPoint();
			const NavNode *m = graph->GetNodeAt( p );
			if ( m == nullptr || !m->Accepts( request.passMask ) ) {
				continue;
			}
			SearchRecord c;
			c.Zero();
			c.nodeId = m->id;
			c.position = p;
			c.h = Estimate( p, t );
			c.kind = 1;
			c.areaId = link->areaId;
			c.exitIndex = static_cast<int32_t>( e );
			if ( goalNodeId == static_cast<uint16_t>( m->id ) ) {
				c.h += Estimate( p, t );
			}
			AddCandidate( c );
		}
	}
}

/*
================
GraphSearcher::RelaxCrossing

Relax for the crossing of d's edge edgeIndex at its midpoint into node id, with d's x, y and g as given; the
estimate is only taken for a record that changes.
================
*/
inline void GraphSearcher::RelaxCrossing( SearchRecord &d, float dx, float dy, float dg, int32_t id, int32_t edgeIndex, float x,
										  float y, const Q_Vector &t ) {
	const Q_Vector position( x, y, 0.0f, 1.0f );
	// d.position.Distance2D( position ) + d.g
	const float	   ex = dx - x;
	const float	   ey = dy - y;
	const float	   newG = SquareRoot( ex * ex + ey * ey ) + dg;
	if ( id < 0 || static_cast<uint32_t>( id ) >= recordCount ) {
		return;
	}
	// A record this search has not touched yet counts as zeroed (no parent): every field is written below, so
	// it is not cleared first.
	SearchRecord &q = nodeRecords[id];
	bool		  reached = false;
	if ( q.stamp == searchStamp ) {
		if ( &q == &d ) {
			return;
		}
		reached = q.parent != nullptr;
		if ( reached && q.g <= newG ) {
			return;
		}
	} else {
		q.stamp = searchStamp;
	}
	q.h = Estimate( position, t );
	q.nodeId = id;
	q.position = position;
	q.kind = 0;
	q.areaId = 0;
	q.edgeIndex = edgeIndex;
	q.exitIndex = 0;
	q.parent = &d;
	q.g = newG;
	if ( !reached ) {
		InsertOpen( &q );
	} else if ( q.inOpen ) {
		open.Changed( id, q.g + q.h );
	}
}

/*
================
GraphSearcher::Relax
================
*/
void GraphSearcher::Relax( SearchRecord &d, const SearchRecord &c ) {
	float cost;
	if ( c.kind == 1 ) {
		const ObstacleArea *area = g_ObstacleAreas.Find( static_cast<uint32_t>( c.areaId ) );
		if ( area == nullptr ) {
			return;
		}
		const int32_t from = area->FindNearestExitAll( d.position );
		if ( !area->AreExitsConnected( from, c.exitIndex, request.movementClass ) ) {
			return;
		}
		cost = area->GetExitDistance( from, c.exitIndex, request.movementClass );
	} else {
		cost = d.position.Distance2D( c.position );
	}
	const float newG = cost + d.g;
	if ( c.nodeId < 0 || static_cast<uint32_t>( c.nodeId ) >= recordCount ) {
		return;
	}
	SearchRecord &q = NodeRecord( c.nodeId );
	if ( &q == &d ) {
		return;
	}
	if ( q.parent != nullptr ) {
		if ( q.g <= newG ) {
			return;
		}
		CopyValues( q, c );
		q.parent = &d;
		q.g = newG;
		if ( q.inOpen ) {
			open.Changed( c.nodeId, q.g + q.h );
		}
		return;
	}
	CopyValues( q, c );
	q.parent = &d;
	q.g = newG;
	InsertOpen( &q );
}

/*
================
GraphSearcher::Search
================
*/
SearchRecord *GraphSearcher::Search( int32_t startId, int32_t goalId, const Q_Vector &s, const Q_Vector &t ) {
	const NavGraph *graph = Graph();
	if ( !initialised || graph == nullptr || startId < 0 || static_cast<uint32_t>( startId ) >= graph->GetNodeCount() ) {
		return nullptr;
	}
	open.Clear();
	// A new stamp leaves every node record unused; on the stamp's wrap the old ones are cleared for good.
	if ( ++searchStamp == 0 ) {
		for ( uint32_t i = 0; i < recordCount; i++ ) {
			nodeRecords[i].Zero();
		}
		searchStamp = 1;
	}
	goalNodeId = graph->LookupNodeIdAt( t );
	candidateCount = 0;
	expandedCount = 0;

	SearchRecord *start = &NodeRecord( startId );
	start->nodeId = startId;
	start->g = 0.0f;
	start->h = Estimate( s, t );
	start->parent = nullptr;
	start->position = s;
	start->kind = 0;
	InsertOpen( start );
	int32_t prev = startId;

	while ( SearchRecord *d = PopOpen() ) {
		if ( expandedCount < recordCount ) {
			expanded[expandedCount] = d->nodeId;
		}
		expandedCount++;
		const float dx = d->position.x - t.x;
		const float dy = d->position.y - t.y;
		if ( d->nodeId == goalId || dx * dx + dy * dy < 0.001f ) {
			if ( AbsF( dx ) <= 0.001f && AbsF( dy ) <= 0.001f ) {
				return d;
			}
			SearchRecord *e = TakeSpare();
			if ( e == nullptr ) {
				return nullptr;
			}
			e->nodeId = goalId;
			e->g = 0.0f;
			e->h = 0.0f;
			e->kind = 0;
			e->parent = d;
			e->position = t;
			return e;
		}
		// the neighbours' slots come first: the area exits follow them
		Expand( *d, t, prev, startId );
		for ( uint32_t i = areaCandidateStart; i < candidateCount; i++ ) {
			if ( candidates[i].nodeId != prev && candidates[i].nodeId != startId ) {
				Relax( *d, candidates[i] );
			}
		}
		candidateCount = 0;
		prev = d->nodeId;
	}
	return nullptr;
}

/*
================
GraphSearcher::NudgeCorner
================
*/
void GraphSearcher::NudgeCorner( SearchRecord &record ) const {
	const PathingTerrain *terrain = g_PathingTerrain;
	if ( terrain == nullptr ) {
		return;
	}
	const float d = 0.01f;
	const float x = record.position.x;
	const float y = record.position.y;
	// The four points (upper-left, lower-left, upper-right, lower-right) take two columns and two rows: while
	// either pair is one cell, the cells come in equal pairs and no single corner can be the missing one.
	uint32_t	left, right, upper, lower;
	terrain->GetCellAt( x - d, y + d, left, upper );
	terrain->GetCellAt( x + d, y - d, right, lower );
	if ( left == right || upper == lower ) {
		return;
	}
	const BitGrid *grid = GetPathingGrid( request.category );
	if ( grid == nullptr ) {
		return;
	}
	const uint32_t column[4] = { left, left, right, right };
	const uint32_t row[4] = { upper, lower, upper, lower };
	int32_t		   missing = -1;
	int32_t		   missingCount = 0;
	for ( int32_t i = 0; i < 4; i++ ) {
		if ( !grid->TestBit( column[i], row[i] ) ) {
			missing = i;
			missingCount++;
		}
	}
	if ( missingCount != 1 ) {
		return;
	}
	// Away from the missing corner.
	const float mx[4] = { x + d, x + d, x - d, x - d };
	const float my[4] = { y - d, y + d, y - d, y + d };
	Q_Vector	moved = record.position;
	moved.x = mx[missing];
	moved.y = my[missing];
	if ( IsGroundFree( moved ) ) {
		record.position.x = moved.x;
		record.position.y = moved.y;
	}
}

/*
================
GraphSearcher::RefineCrossings
================
*/
bool GraphSearcher::RefineCrossings( SearchRecord *goal ) {
	const NavGraph *graph = Graph();
	if ( goal == nullptr || graph == nullptr ) {
		return false;
	}
	// Area entries: the exit where the route steps onto the area, between the exit record and its parent.
	for ( SearchRecord *x = goal; x != nullptr; ) {
		SearchRecord *y = x->parent;
		if ( x->kind == 1 && y != nullptr ) {
			const ObstacleArea *area = g_ObstacleAreas.Find( static_cast<uint32_t>( x->areaId ) );
			const ObstacleExit *exit = area != nullptr ? area->GetExit( area->FindNearestExitAll( y->position ) ) : nullptr;
			if ( exit != nullptr ) {
				SearchRecord *z = TakeSpare();
				if ( z == nullptr ) {
					return false;
				}
				z->kind = 1;
				z->areaId = x->areaId;
				z->nodeId = y->nodeId;
				z->position = exit->GetInnerPoint();
				z->parent = y;
				x->parent = z;
			}
		}
		x = y;
	}
	// Straightening, from the goal toward the start.
	Q_Vector n = goal->position;
	for ( SearchRecord *a = goal; a->parent != nullptr && a->parent->parent != nullptr; ) {
		SearchRecord  *e = a->parent;
		SearchRecord  *f = e->parent;
		const Q_Vector c = f->position;
		Q_Vector	   p = e->position;
		bool		   found = false;
		if ( e->kind == 1 ) {
			const bool			entry = e->nodeId == f->nodeId;
			const ObstacleArea *area = g_ObstacleAreas.Find( static_cast<uint32_t>( entry ? e->areaId : f->areaId ) );
			if ( area != nullptr ) {
				const int32_t exit = area->FindNearestExitAll( entry ? f->position : a->position );
				if ( exit >= 0 ) {
					area->GetExitCrossing( exit, n, c, p );
					found = true;
				}
			}
		} else {
			const NavNode *node = graph->GetNode( f->nodeId );
			if ( node != nullptr && e->edgeIndex >= 0 && static_cast<uint32_t>( e->edgeIndex ) < node->edgeCount ) {
				node->GetEdgeCrossing( static_cast<uint32_t>( e->edgeIndex ), n, c, p );
				found = true;
			}
		}
		if ( found && !p.IsNear2D( a->position, 0.001f ) && !p.IsNear2D( f->position, 0.001f ) ) {
			e->position = p;
		}
		n = e->position;
		a = e;
	}
	// Corner nudge.
	for ( SearchRecord *a = goal; a != nullptr; a = a->parent ) {
		NudgeCorner( *a );
	}
	return true;
}

/*
================
GraphSearcher::Shortcut
================
*/
void GraphSearcher::Shortcut( SearchRecord *goal ) {
	if ( goal == nullptr ) {
		return;
	}
	// the walker node under the anchor is looked up once per anchor (positions stay put while shortcutting)
	const NavGraph *walker = graphs[0];
	const auto		nodeUnder = [walker]( const SearchRecord *r ) {
		 return walker != nullptr ? walker->LookupNodeIdAt( r->position ) : NO_REGION;
	};
	SearchRecord *anchor = goal;
	uint16_t	  anchorNode = nodeUnder( anchor );
	SearchRecord *a = goal->parent;
	SearchRecord *q = a;
	while ( q != nullptr ) {
		if ( a->kind == 1 ) {
			anchor = a;
			anchorNode = nodeUnder( anchor );
			if ( a == q ) {
				q = q->parent;
			}
			a = q;
		} else if ( HasDirectPathFrom( anchorNode, anchor->position, q->position ) ) {
			anchor->parent = q;
			a = q;
			q = q->parent;
		} else {
			anchor = a;
			anchorNode = nodeUnder( anchor );
			if ( a == q ) {
				q = q->parent;
			}
			a = q;
		}
	}
}

/*
================
GraphSearcher::BuildPath
================
*/
Path *GraphSearcher::BuildPath( SearchRecord *goal, const Q_Vector &, const Q_Vector & ) {
	uint32_t count = 0;
	for ( SearchRecord *r = goal; r != nullptr && count < routeCapacity; r = r->parent ) {
		route[count++] = r;
	}
	if ( count < 2 ) {
		return nullptr;
	}
	Path *path = g_PathPool.AllocatePath();
	if ( path == nullptr ) {
		return nullptr;
	}
	path->ResetState();
	const PathingTerrain *terrain = g_PathingTerrain;
	// route runs goal first: walk it backward, skipping the start.
	for ( uint32_t i = count - 1; i-- > 0; ) {
		const SearchRecord *r = route[i];
		Waypoint		   *w = g_PathPool.GetWaypointPool().Allocate();
		if ( w == nullptr ) {
			g_PathPool.FreePath( path );
			return nullptr;
		}
		w->SetKind( WAYPOINT_GROUND );
		const float z = terrain != nullptr ? terrain->GetHeightAt( r->position.x, r->position.y ) : 0.0f;
		w->SetPosition( Q_Vector( r->position.x, r->position.y, z, r->position.w ) );
		w->SetLegDirection( route[i + 1]->position );
		path->LinkWaypointAtEnd( w );
	}
	return path;
}

/*
================
GraphSearcher::FindPath
================
*/
Path *GraphSearcher::FindPath( const Q_Vector &start, const Q_Vector &goal, const PathRequest &newRequest ) {
	request = newRequest;
	const NavGraph *graph = Graph();
	if ( !initialised || graph == nullptr ) {
		return nullptr;
	}
	Q_Vector	   s = start;
	Q_Vector	   t = goal;
	const NavNode *startNode = graph->GetNodeAt( start );
	if ( startNode == nullptr ) {
		if ( !SnapToValidPosition( start, s, 0.01f ) ) {
			return nullptr;
		}
		startNode = graph->GetNodeAt( s );
		if ( startNode == nullptr ) {
			return nullptr;
		}
	}
	int32_t		   goalId;
	const NavNode *goalNode = graph->GetNodeAt( goal );
	if ( goalNode == nullptr ) {
		if ( !SnapToValidPosition( goal, t, 0.01f ) ) {
			return nullptr;
		}
		goalNode = graph->GetNodeAt( t );
		goalId = goalNode != nullptr ? goalNode->id : -1;
	} else {
		goalId = goalNode->id;
	}
	Path		 *path = nullptr;
	SearchRecord *r = Search( startNode->id, goalId, s, t );
	if ( r != nullptr && RefineCrossings( r ) ) {
		Shortcut( r );
		path = BuildPath( r, s, t );
	}
	// Spares go back after every search, found or not.
	ReturnSpares();
	return path;
}

/*
================
GraphSearcher::FindPathWithoutGoal
================
*/
Path *GraphSearcher::FindPathWithoutGoal( const Q_Vector &start, const Q_Vector &goal, const PathRequest &newRequest ) {
	Path *path = FindPath( start, goal, newRequest );
	if ( path != nullptr ) {
		g_PathPool.FreeWaypoint( path->PopLastWaypoint() );
	}
	return path;
}

/*
================
GraphSearcher::IsReachable
================
*/
bool GraphSearcher::IsReachable( const Q_Vector &start, const Q_Vector &goal, const PathRequest &query ) {
	const int32_t	c = query.category;
	const NavGraph *graph = c >= 0 && c < 2 ? graphs[c] : nullptr;
	if ( graph == nullptr ) {
		return false;
	}
	const NavNode *a = graph->GetNodeAt( start );
	const NavNode *b = graph->GetNodeAt( goal );
	if ( a == nullptr || b == nullptr ) {
		return false;
	}
	if ( a == b || a->metaRegionId == b->metaRegionId ) {
		return true;
	}
	if ( g_MetaRegionLinks.HasDirectLink( c, query.movementClass, a->metaRegionId, b->metaRegionId ) ) {
		return true;
	}
	return g_MetaRegionLinks.Reaches( c, query.movementClass, a->metaRegionId, b->metaRegionId );
}

/*
================
GraphSearcher::EstimateDistance
================
*/
float GraphSearcher::EstimateDistance( const Q_Vector &a, const Q_Vector &b ) {
	return Estimate( a, b );
}

/*
================
GraphSearcher::HasDirectPath
================
*/
bool GraphSearcher::HasDirectPath( const Q_Vector &a, const Q_Vector &b ) {
	const NavGraph *walker = graphs[0];
	if ( walker == nullptr || g_PathingTerrain == nullptr ) {
		return false;
	}
	return HasDirectPathFrom( walker->LookupNodeIdAt( a ), a, b );
}

/*
================
GraphSearcher::HasDirectPathFrom

HasDirectPath with the walker node under a looked up by the caller.
================
*/
bool GraphSearcher::HasDirectPathFrom( uint16_t ia, const Q_Vector &a, const Q_Vector &b ) {
	const NavGraph		 *walker = graphs[0];
	const PathingTerrain *terrain = g_PathingTerrain;
	if ( walker == nullptr || terrain == nullptr ) {
		return false;
	}
	const uint16_t ib = walker->LookupNodeIdAt( b );
	if ( ia == NO_REGION || ib == NO_REGION ) {
		return false;
	}
	if ( ia == ib ) {
		return true;
	}
	// the grid's bits read in place; no grid refuses every cell
	const BitGrid  *grid = GetPathingGrid( request.category );
	const uint32_t	width = grid != nullptr ? grid->GetWidth() : 0, height = grid != nullptr ? grid->GetHeight() : 0;
	const uint32_t *words = grid != nullptr ? grid->GetBits().GetWords() : nullptr;
	// a negative cell turns into a column or row past the grid's
	return GridLineWalk::WalkCells( a.x, a.y, b.x, b.y, terrain->cellSize, terrain->cellSize, [&]( int32_t x, int32_t y ) {
		const uint32_t column = static_cast<uint32_t>( x ), row = static_cast<uint32_t>( y );
		if ( column >= width || row >= height ) {
			return false;
		}
		const uint32_t i = column + row * width;
		return ( ( words[i >> 5] >> ( i & 31u ) ) & 1u ) != 0;
	} );
}

/*
================
GraphSearcher::RejoinPath
================
*/
bool GraphSearcher::RejoinPath( const Q_Vector &position, Path *path ) {
	if ( path == nullptr || path->GetFirstWaypoint() == nullptr ) {
		return false;
	}
	const Q_Vector	  target = path->GetFirstWaypoint()->position;
	const PathRequest query = path->GetOwner() != nullptr ? path->GetOwner()->GetPathRequest() : request;
	Path			 *joining = FindPathWithoutGoal( position, target, query );
	if ( joining == nullptr ) {
		return false;
	}
	path->PrependPath( *joining, position );
	g_PathPool.FreePath( joining );
	path->Smooth( position );
	return true;
}

/*
================
GraphSearcher::IsPositionValid

A point on a node is valid while the node accepts the request: closed nodes are
unusable here as everywhere else in the graph.
================
*/
bool GraphSearcher::IsPositionValid( const Q_Vector &position ) {
	const PathingTerrain *terrain = g_PathingTerrain;
	const float			  W = terrain != nullptr ? terrain->worldWidth : 0.0f;
	const float			  H = terrain != nullptr ? terrain->worldHeight : 0.0f;
	if ( position.x < 0.0f || position.x >= W || position.y < 0.0f || position.y >= H ) {
		return false;
	}
	const NavGraph *walker = graphs[0];
	if ( walker == nullptr ) {
		return true;
	}
	const NavNode *node = walker->GetNode( walker->LookupNodeIdAt( position ) );
	return node != nullptr && node->Accepts( request.passMask );
}

/*
================
GraphSearcher::SnapToValidPosition
================
*/
bool GraphSearcher::SnapToValidPosition( const Q_Vector &point, Q_Vector &out, float margin ) {
	const PathingTerrain *terrain = g_PathingTerrain;
	const NavGraph		 *walker = graphs[0];
	const BitGrid		 *grid = GetPathingGrid( PATHING_CATEGORY_WALKER );
	if ( terrain == nullptr || walker == nullptr || grid == nullptr ) {
		return false;
	}
	static const int32_t kDx[8] = { -1, 0, 1, -1, 1, -1, 0, 1 };
	static const int32_t kDy[8] = { 1, 1, 1, 0, 0, -1, -1, -1 };
	static const int32_t kOrder[8][8] = {
		{ 3, 1, 0, 6, 5, 4, 2, 7 }, { 1, 3, 0, 4, 2, 6, 5, 7 }, { 1, 4, 2, 3, 0, 6, 7, 5 }, { 4, 1, 2, 6, 7, 3, 0, 5 }, { 4, 6, 7, 1, 2, 3, 5, 0 }, { 6, 4, 7, 3, 5, 1, 2, 0 }, { 6, 3, 5, 4, 7, 1, 0, 2 }, { 3, 6, 5, 1, 0, 4, 7, 2 }
	};
	const float s = terrain->cellSize;
	const float v = terrain->inverseCellSize;
	const float cx = FloorFloat( v * point.x );
	const float cy = FloorFloat( v * point.y );
	const float fx = v * point.x - cx;
	const float fy = v * point.y - cy;
	int32_t		octant;
	if ( fy > 0.5f && fx > 0.5f ) {
		octant = fy > fx ? 2 : 3;
	} else if ( fy > 0.5f ) {
		octant = fy > 1.0f - fx ? 1 : 0;
	} else if ( fx > 0.5f ) {
		octant = fy > 1.0f - fx ? 4 : 5;
	} else {
		octant = fy > fx ? 7 : 6;
	}
	const int64_t column = static_cast<int64_t>( TruncateToInt( cx ) );
	const int64_t row = static_cast<int64_t>( TruncateToInt( cy ) );
	for ( int32_t k = 0; k < 8; k++ ) {
		const int32_t dir = kOrder[octant][k];
		const int64_t nx = column + kDx[dir];
		const int64_t ny = row + kDy[dir];
		if ( nx < 0 || ny < 0 || nx >= terrain->columns || ny >= terrain->rows ) {
			continue;
		}
		if ( !grid->TestBit( static_cast<uint32_t>( nx ), static_cast<uint32_t>( ny ) ) ) {
			continue;
		}
		const NavNode *node = walker->GetNode( walker->LookupNodeId( static_cast<float>( nx ) * s, static_cast<float>( ny ) * s ) );
		if ( node == nullptr || !node->Accepts( request.passMask ) ) {
			continue;
		}
		const float gx = kDx[dir] <= 0 ? fx : 1.0f - fx;
		const float gy = kDy[dir] <= 0 ? fy : 1.0f - fy;
		out.x = point.x + static_cast<float>( kDx[dir] ) * ( margin + gx * s );
		out.y = point.y + static_cast<float>( kDy[dir] ) * ( margin + gy * s );
		out.z = point.z;
		return true;
	}
	return false;
}
