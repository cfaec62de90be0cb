/*
 * Builds an obstacle area from each registered static obstacle and hands it to the systems that
 * route over it. Areas, exits and ids come from fixed pools made by Init; Reset returns them and
 * Release also deletes the pools. RegisterObstacle takes an area, makes one exit per obstacle
 * line, works out which exits join across the top, and only then publishes the area to the
 * registry, the neighbour links and the metaregion links. EnableWalkableMesh later switches those
 * links without giving the area back.
 */
#include "pathing/ObstacleAreaManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "pathing/DynamicNeighborManager.h"
#include "pathing/GridLineWalk.h"
#include "pathing/GridSearcher.h"
#include "pathing/MetaRegionLinks.h"
#include "pathing/NavGraph.h"
#include "pathing/ObstacleSearcher.h"
#include "pathing/Path.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/TileGridSet.h"
#include "pathing/data/PathingTerrain.h"

ObstacleAreaManager g_ObstacleAreaManager;

/*
================
ObstacleAreaManager::Init
================
*/
bool ObstacleAreaManager::Init() {
	// Makes a repeated Init start from empty pools instead of leaking the old ones.
	Release();
	areas = new ObstacleArea[MAX_OBSTACLE_AREAS];
	exitPool = new ObstacleExit[MAX_OBSTACLE_AREAS];
	for ( int32_t i = 0; i < MAX_OBSTACLE_AREAS; i++ ) {
		exitPool[i].id = i + 1;
		// Exits go in at the front, areas and ids at the back. The first registration therefore
		// takes id 1 and the first area, but the exit with id 100.
		freeExits.insert( freeExits.begin(), &exitPool[i] );
		freeIds.push_back( static_cast<uint32_t>( i + 1 ) );
		freeAreas.push_back( &areas[i] );
	}
	refused = 0;
	initialised = true;
	return true;
}

static void ClearExit( ObstacleExit &e ) {
	delete[] e.nodes;
	delete[] e.cells;
	// The id belongs to the pool slot and is assigned only in Init, so it must survive the reset.
	// The arrays are deleted first because the assignment drops their pointers.
	const int32_t id = e.id;
	e = ObstacleExit();
	e.id = id;
}

static void ClearArea( ObstacleArea &a ) {
	// Frees only the array of pointers; the exits themselves are pool elements, which Reset
	// returns separately.
	delete[] a.exits;
	for ( int32_t m = 0; m < 2; m++ ) {
		delete[] a.pathLengths[m];
		a.pathLengths[m] = nullptr;
		a.connected[m].Free();
	}
	a.exits = nullptr;
	a.id = 0;
	a.tag = 0;
	a.exitCount = 0;
	a.category = -1;
	a.obstacle = nullptr;
	a.enabled = false;
}

/*
================
ObstacleAreaManager::Release
================
*/
void ObstacleAreaManager::Release() {
	if ( !initialised ) {
		return;
	}
	// Must run before the pools are deleted: it reaches through the used lists into them and frees
	// the arrays that areas and exits own.
	Reset();
	delete[] areas;
	delete[] exitPool;
	areas = nullptr;
	exitPool = nullptr;
	freeAreas.clear();
	freeExits.clear();
	freeIds.clear();
	initialised = false;
}

/*
================
ObstacleAreaManager::Reset
================
*/
void ObstacleAreaManager::Reset() {
	for ( ObstacleArea *a : used ) {
		// Needs the id, which ClearArea sets to 0.
		g_ObstacleAreas.Remove( a->id );
		ClearArea( *a );
		freeAreas.insert( freeAreas.begin(), a );
	}
	used.clear();
	for ( const uint32_t id : usedIds ) {
		freeIds.push_back( id );
	}
	usedIds.clear();
	// TakeFreeId takes the front, so sorting makes the lowest id the next one handed out.
	std::sort( freeIds.begin(), freeIds.end() );
	for ( ObstacleExit *e : usedExits ) {
		ClearExit( *e );
		freeExits.insert( freeExits.begin(), e );
	}
	usedExits.clear();
	refused = 0;
}

/*
================
ObstacleAreaManager::TakeFreeId
================
*/
uint32_t ObstacleAreaManager::TakeFreeId() {
	// The list must not be empty; RegisterObstacle checks that before calling. The lowest free id
	// is taken as long as the list is sorted.
	const uint32_t id = freeIds.front();
	freeIds.erase( freeIds.begin() );
	usedIds.insert( std::upper_bound( usedIds.begin(), usedIds.end(), id ), id );
	return id;
}

// Carries CreateExit's local state through the walk's untyped context pointer. It owns nothing and
// is valid only during that call.
struct ExitWalk {
	TileGrid				 *tiles;
	const NavGraph			 *graph;
	std::vector<PathingCell> *cells;
	std::vector<NavNode *>	 *nodes;
};

static bool MarkExitCell( int32_t x, int32_t y, int32_t, void *context ) {
	ExitWalk *walk = static_cast<ExitWalk *>( context );
	// The walk's cells count from 0 and the stored ones from 1 in 16 bits, so 0xfffe is the last
	// index that still fits after adding 1.
	if ( x < 0 || y < 0 || x >= 0xffff || y >= 0xffff ) {
		return true;
	}
	const PathingCell cell{ static_cast<uint16_t>( x + 1 ), static_cast<uint16_t>( y + 1 ) };
	TileCell		 *tile = walk->tiles != nullptr ? walk->tiles->GetCell( cell.x, cell.y ) : nullptr;
	if ( tile != nullptr ) {
		tile->flags |= TILE_EXIT_CELL;
	}
	// The cell is kept even when there is no tile to mark or no node under it.
	walk->cells->push_back( cell );
	NavNode *node = walk->graph != nullptr ? walk->graph->GetNodeAtCell( cell.x, cell.y ) : nullptr;
	// Drops only repeats in a row, including the start node that CreateExit put in. A line over
	// nodes A, A, B, A gives A, B, A, so a node can appear twice.
	if ( node != nullptr && ( walk->nodes->empty() || walk->nodes->back() != node ) ) {
		walk->nodes->push_back( node );
	}
	return true;
}

/*
================
ObstacleAreaManager::CreateExit
================
*/
ObstacleExit *ObstacleAreaManager::CreateExit( const Q_Vector &a, const Q_Vector &b, uint32_t kindBits, int32_t category ) {
	// Takes an exit without checking; RegisterObstacle has made sure there are enough for all
	// lines.
	ObstacleExit *e = freeExits.front();
	freeExits.erase( freeExits.begin() );
	usedExits.insert( usedExits.begin(), e );
	e->category = category;
	e->firstEnd = a;
	e->secondEnd = b;
	e->kindBits = kindBits;
	const NavGraph			*graph = category >= 0 && category < 2 ? g_NavGraphs[category] : nullptr;
	std::vector<PathingCell> cells;
	std::vector<NavNode *>	 nodes;
	// The node under the first end goes in before the walk, so when there is one it is also the
	// node that sets groundArea.
	NavNode					*first = graph != nullptr ? graph->GetNodeAt( a ) : nullptr;
	if ( first != nullptr ) {
		nodes.push_back( first );
	}
	const PathingTerrain *terrain = g_PathingTerrain;
	ExitWalk			  walk = { g_TileGridSet.GetGrid( category ), graph, &cells, &nodes };
	if ( terrain != nullptr ) {
		GridLineWalk::Walk( a.x, a.y, b.x, b.y, terrain->cellSize, terrain->cellSize, MarkExitCell, &walk );
	}
	e->cellCount = static_cast<uint32_t>( cells.size() );
	// The spare element keeps the array non-empty when the walk found no cells; cellCount does not
	// include it.
	e->cells = new PathingCell[cells.size() + 1];
	std::copy( cells.begin(), cells.end(), e->cells );
	e->groundArea = nodes.empty() ? -1 : nodes.front()->id;
	e->nodeCount = static_cast<uint32_t>( nodes.size() );
	e->nodes = new NavNode *[nodes.size() + 1];
	std::copy( nodes.begin(), nodes.end(), e->nodes );
	return e;
}

/*
================
ObstacleAreaManager::ComputeConnectivity

Per movement class: two usable exits are joined when the obstacle searcher finds a path between
their centres across the top; its length is kept.
================
*/
void ObstacleAreaManager::ComputeConnectivity( ObstacleArea &area ) {
	const uint32_t	  n = area.exitCount;
	ObstacleSearcher *searcher = g_PathManager != nullptr ? g_PathManager->GetObstacleSearcher() : nullptr;
	for ( uint32_t m = 0; m < 2; m++ ) {
		const uint32_t p = MOVEMENT_CLASS_PASS_VALUES[m];
		// An area without exits still gets one element, so neither table has size zero.
		area.connected[m].Create( n * n > 0 ? n * n : 1 );
		area.pathLengths[m] = new float[n * n > 0 ? n * n : 1];
		for ( uint32_t a = 0; a < n; a++ ) {
			// Each pair is searched once and written in both directions, so 4 exits need at most 6
			// searches per movement class.
			for ( uint32_t b = a; b < n; b++ ) {
				float length = NO_EXIT_PATH;
				// Stays in place for unjoined pairs and also for an exit paired with itself: that
				// bit is set as connected, yet its stored length is NO_EXIT_PATH.
				if ( a == b ) {
					area.connected[m].SetBit( a * n + a, true );
				} else if ( searcher != nullptr && area.exits[a]->IsUsable( p ) && area.exits[b]->IsUsable( p ) ) {
					// The searcher is shared through the path manager, so it is pointed at this
					// obstacle before each search.
					searcher->SetObstacle( area.obstacle );
					PathRequest request;
					request.category = area.category;
					request.movementClass = m;
					request.passMask = p;
					Path *path = searcher->FindPath( area.exits[a]->GetInnerPoint(), area.exits[b]->GetInnerPoint(), request );
					if ( path != nullptr ) {
						area.connected[m].SetBit( a * n + b, true );
						area.connected[m].SetBit( b * n + a, true );
						// The length is read before the path goes back to its pool.
						length = path->length;
						g_PathPool.FreePath( path );
					}
				}
				area.pathLengths[m][a * n + b] = length;
				area.pathLengths[m][b * n + a] = length;
			}
		}
	}
}

/*
================
ObstacleAreaManager::RegisterObstacle
================
*/
ObstacleArea *ObstacleAreaManager::RegisterObstacle( StaticObstacle *obstacle, int32_t category, int32_t tag ) {
	if ( !initialised || obstacle == nullptr ) {
		return nullptr;
	}
	// All three pools are checked before anything is taken, so a refusal leaves them unchanged. An
	// obstacle with 6 lines is refused whole when 5 exits are free.
	if ( freeAreas.empty() || freeIds.empty() || freeExits.size() < obstacle->lineCount ) {
		refused++;
		fprintf( stderr, "Pathing: no room for the obstacle area of walkable mesh %d (%u exits); it is not joined to the ground\n",
				 obstacle->id, obstacle->lineCount );
		return nullptr;
	}
	ObstacleArea *area = freeAreas.front();
	freeAreas.erase( freeAreas.begin() );
	area->obstacle = obstacle;
	area->id = TakeFreeId();
	area->enabled = true;
	area->category = category;
	area->tag = tag;
	area->exitCount = obstacle->lineCount;
	area->exits = new ObstacleExit *[area->exitCount + 1];
	std::vector<ObstacleLine> lines( obstacle->lineCount );
	obstacle->GetLines( lines.data() );
	for ( uint32_t i = 0; i < area->exitCount; i++ ) {
		area->exits[i] = CreateExit( lines[i].start, lines[i].end, obstacle->lineFlags[i], category );
	}
	// Reads the area's obstacle, category and exits, so it has to follow the loop that creates
	// them.
	ComputeConnectivity( *area );
	// Keeps the list in ascending id order, which the binary search in FindArea depends on.
	used.insert( std::upper_bound( used.begin(), used.end(), area,
								   []( const ObstacleArea *x, const ObstacleArea *y ) { return x->id < y->id; } ),
				 area );
	// The link managers receive only the id and find the area through this table, so it must be
	// filed before they are called.
	g_ObstacleAreas.Set( area );
	g_DynamicNeighborManager.AddNeighbors( 1, static_cast<int32_t>( area->id ) );
	g_MetaRegionLinks.AddLinks( 2, static_cast<int32_t>( area->id ) );
	// Leads from the obstacle back to its area; ObjectEnableWalkableMesh relies on it.
	obstacle->footprintId = static_cast<int32_t>( area->id );
	if ( g_PathManager != nullptr && g_PathManager->GetGridSearcher() != nullptr ) {
		g_PathManager->GetGridSearcher()->SizeCandidates();
	}
	return area;
}

/*
================
ObstacleAreaManager::FindArea
================
*/
ObstacleArea *ObstacleAreaManager::FindArea( uint32_t id ) const {
	auto it = std::lower_bound( used.begin(), used.end(), id, []( const ObstacleArea *a, uint32_t v ) { return a->id < v; } );
	// lower_bound stops at the first id not below the one asked for, so the match still has to be
	// checked: with areas 1 and 4, asking for 3 lands on 4 and gives null.
	return it != used.end() && ( *it )->id == id ? *it : nullptr;
}

/*
================
ObstacleAreaManager::EnableWalkableMesh
================
*/
void ObstacleAreaManager::EnableWalkableMesh( ObstacleArea &area, bool on ) {
	// Set before the links are updated, because metaregion links count enabled areas only.
	area.enabled = on;
	if ( on ) {
		g_DynamicNeighborManager.AddNeighbors( 1, static_cast<int32_t>( area.id ) );
	} else {
		g_DynamicNeighborManager.RemoveNeighbors( 1, static_cast<int32_t>( area.id ) );
	}
	if ( area.obstacle != nullptr ) {
		g_StaticObstacleManager.SetObstacleActive( area.obstacle->id, on );
	}
	g_MetaRegionLinks.UpdateLinks( 2, static_cast<int32_t>( area.id ) );
}

/*
================
ObstacleAreaManager::FindNearestExit
================
*/
int32_t ObstacleAreaManager::FindNearestExit( const ObstacleArea &area, const Q_Vector &point, uint32_t passValue ) const {
	// Returns 0 without testing usability, and also for an area with no exits at all, so the index
	// alone does not prove that an exit exists.
	if ( area.exitCount < 2 ) {
		return 0;
	}
	int32_t best = -1;
	float	bestDistance = 0.0f;
	for ( uint32_t i = 0; i < area.exitCount; i++ ) {
		// A pass value of 0 turns the filter off. Otherwise an unusable exit at distance 3 loses
		// to a usable one at distance 8.
		if ( passValue != 0 && !area.exits[i]->IsUsable( passValue ) ) {
			continue;
		}
		const Q_Vector m = area.exits[i]->GetMidpoint();
		const float	   d = fabsf( m.x - point.x ) + fabsf( m.y - point.y );
		if ( best < 0 || d < bestDistance ) {
			best = static_cast<int32_t>( i );
			bestDistance = d;
		}
	}
	return best;
}

/*
================
ObjectEnableWalkableMesh
================
*/
bool ObjectEnableWalkableMesh( const void *object, bool enable ) {
	// Looks through both lists so that an obstacle switched off earlier can be found and switched
	// on again.
	for ( const std::vector<StaticObstacle *> *list :
		  { &g_StaticObstacleManager.GetActiveList(), &g_StaticObstacleManager.GetInactiveList() } ) {
		for ( StaticObstacle *o : *list ) {
			if ( o->object != object ) {
				continue;
			}
			ObstacleArea *area = o->footprintId > 0 ? g_ObstacleAreaManager.FindArea( static_cast<uint32_t>( o->footprintId ) ) : nullptr;
			// The first obstacle of the object decides the result; later ones are not tried when
			// it has no area.
			if ( area == nullptr ) {
				return false;
			}
			g_ObstacleAreaManager.EnableWalkableMesh( *area, enable );
			// Leaves the loop right after the switch, as changing the active state may alter the
			// lists being iterated.
			return true;
		}
	}
	return false;
}
