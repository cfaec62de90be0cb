/*
 * Answers pathing queries by dividing a trip into ground legs, searched on a navigation graph, and
 * legs over obstacle tops, searched by the obstacle searcher, then joining the pieces at obstacle
 * exits. A search stores its request in a member that the helpers read, and the searchers keep
 * state as well, so queries have to run one after another. FindPath picks a branch by what start
 * and goal stand on; CanFindPath first tries to answer from the graph's connected parts and falls
 * back to FindPath. Paths and waypoints come from g_PathPool, and a returned path is the caller's
 * to free there. Until Init has run, FindPath finds nothing.
 */
#include "pathing/PathManager.h"

#include "base/Q_StepZones.h"
#include "pathing/DetourBuilder.h"

#include "pathing/GraphSearcher.h"
#include "pathing/GridSearcher.h"
#include "pathing/NavGraph.h"
#include "pathing/ObstacleArea.h"
#include "pathing/ObstacleAreaManager.h"
#include "pathing/ObstacleSearcher.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/Path.h"
#include "pathing/PathPool.h"
#include "pathing/PathingLevel.h"
#include "pathing/data/BitGrid.h"
#include "pathing/data/PathingTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

PathManager *g_PathManager = nullptr;

/*
================
PathManager::Init
================
*/
bool PathManager::Init( TileGrid *walkerGrid, TileGrid *buildingGrid, NavGraph *walkerGraph, NavGraph *buildingGraph ) {
	// A second Init would otherwise leak the searchers and the graph array of the first. On a
	// fresh manager Free returns at once because the flag is still clear.
	Free();
	gridSearcher = new GridSearcher;
	graphSearcher = new GraphSearcher;
	obstacleSearcher = new ObstacleSearcher;
	obstacleSearcher->Init();
	gridSearcher->Init( walkerGrid, buildingGrid );
	graphSearcher->Init( walkerGraph, buildingGraph );
	tileGrids[0] = walkerGrid;
	tileGrids[1] = buildingGrid;
	reach.Clear();
	// The two-slot array is owned here, the graphs in it are not: Free deletes the array and
	// leaves graphs and grids to whoever passed them in.
	navGraphs = new NavGraph *[2];
	navGraphs[0] = walkerGraph;
	navGraphs[1] = buildingGraph;
	initialised = true;
	return true;
}

/*
================
PathManager::Free
================
*/
bool PathManager::Free() {
	// The flag makes a repeated Free do nothing; false tells the caller there was nothing to
	// release.
	if ( !initialised ) {
		return false;
	}
	delete[] navGraphs;
	navGraphs = nullptr;
	if ( gridSearcher != nullptr ) {
		gridSearcher->Release();
		delete gridSearcher;
		gridSearcher = nullptr;
	}
	if ( graphSearcher != nullptr ) {
		graphSearcher->Release();
		delete graphSearcher;
		graphSearcher = nullptr;
	}
	if ( obstacleSearcher != nullptr ) {
		obstacleSearcher->Release();
		delete obstacleSearcher;
		obstacleSearcher = nullptr;
	}
	tileGrids[0] = tileGrids[1] = nullptr;
	reach.Clear();
	initialised = false;
	return true;
}

/*
================
PathManager::GetNavGraph
================
*/
NavGraph *PathManager::GetNavGraph( int32_t category ) const {
	// Slot 0 holds the walker graph and slot 1 the building graph. Another category, or a call
	// while the array is absent, gives null, which the path builders turn into "no path".
	return navGraphs != nullptr && category >= 0 && category < 2 ? navGraphs[category] : nullptr;
}

static ObstacleArea *AreaOf( const StaticObstacle &o ) {
	// A footprint id of zero or less means the obstacle has no area and therefore no exits.
	// Callers read null as "there is no way on or off this top".
	return o.footprintId > 0 ? g_ObstacleAreas.Find( static_cast<uint32_t>( o.footprintId ) ) : nullptr;
}

static StaticObstacle *OwnerOf( const CollisionTriangle *t ) {
	return t != nullptr ? t->owner : nullptr;
}

// The goal's surface triangle: a vertical probe from z = -100 under the goal, the goal's z as reference.
static CollisionTriangle *GoalTriangle( const Q_Vector &goal, uint32_t passMask ) {
	CollisionTriangle *t = nullptr;
	const Q_Ray		   probe( Q_Vector( goal.x, goal.y, -100.0f, 1.0f ), Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f ) );
	g_StaticObstacleManager.FindObstacleUnder( probe, goal.z, &t, passMask );
	return t;
}

/*
================
PathManager::SetSearcherRequests
================
*/
void PathManager::SetSearcherRequests() {
	// Calls such as Search and SnapToValidPosition take no request argument, so the searchers must
	// be handed the current one beforehand. It has to run after the member is assigned, or they
	// would work with the previous query's mask and category.
	if ( graphSearcher != nullptr ) {
		graphSearcher->SetRequest( request );
	}
	if ( gridSearcher != nullptr ) {
		gridSearcher->SetRequest( request );
	}
	if ( obstacleSearcher != nullptr ) {
		obstacleSearcher->SetRequest( request );
	}
}

/*
================
PathManager::UsableExits
================
*/
void PathManager::UsableExits( const ObstacleArea &area, const Q_Vector *sortBy, std::vector<int32_t> &out ) const {
	// The result holds indexes into area.exits, not exits, and replaces whatever the caller's
	// vector held. It is empty when no exit lets the current pass mask through.
	out.clear();
	std::vector<std::pair<float, int32_t>> candidates;
	for ( uint32_t i = 0; i < area.exitCount; i++ ) {
		if ( area.exits[i]->IsUsable( request.passMask ) ) {
			const float d = sortBy != nullptr ? area.exits[i]->GetMidpoint().Distance( *sortBy ) : 0.0f;
			candidates.emplace_back( d, static_cast<int32_t>( i ) );
		}
	}
	// Nearest exits come first, and the stable sort keeps ties in area order. Distances 7, 3, 3
	// for exits 0, 1, 2 give 1, 2, 0. With a null sortBy all distances are 0, so the area's own
	// order survives.
	std::stable_sort( candidates.begin(), candidates.end(),
					  []( const std::pair<float, int32_t> &x, const std::pair<float, int32_t> &y ) { return x.first < y.first; } );
	for ( const auto &c : candidates ) {
		out.push_back( c.second );
	}
}

/*
================
PathManager::IsReachable
================
*/
bool PathManager::IsReachable( const Q_Vector &start, const Q_Vector &goal, const PathRequest &newRequest ) {
	const Q_ScopedStepZone zone( STEP_ZONE_PATHING );
	// Copied into the member because the helpers below take their pass mask from it.
	request = newRequest;
	if ( graphSearcher == nullptr ) {
		return false;
	}
	const bool		   onObstacle = request.obstacle != nullptr;
	CollisionTriangle *goalTriangle = GoalTriangle( goal, request.passMask );
	// Ground to ground is the one case the graph can settle alone. Past this test, the start, the
	// goal or both involve an obstacle top.
	if ( !onObstacle && goalTriangle == nullptr ) {
		return graphSearcher->IsReachable( start, goal, request );
	}
	// No surface triangle means the start is treated as standing on the ground, so the trip has to
	// end on the goal's obstacle.
	if ( request.surfaceTriangle == nullptr ) {
		return goalTriangle != nullptr && IsReachableOntoObstacle( start, goal, *OwnerOf( goalTriangle ) );
	}
	StaticObstacle *startObstacle = OwnerOf( request.surfaceTriangle );
	if ( goalTriangle == nullptr ) {
		return IsReachableOffObstacle( start, goal, *startObstacle );
	}
	StaticObstacle *goalObstacle = OwnerOf( goalTriangle );
	// A shared obstacle does not prove that its top joins the two points. When the walk over the
	// top fails, control falls through to the exit search with the same obstacle on both sides,
	// which covers leaving it and climbing back on.
	if ( startObstacle == goalObstacle ) {
		obstacleSearcher->SetObstacle( startObstacle );
		if ( obstacleSearcher->IsReachable( start, goal, request ) ) {
			return true;
		}
	}
	return IsReachableBetweenObstacles( start, goal, *startObstacle, *goalObstacle );
}

/*
================
PathManager::IsReachableOntoObstacle
================
*/
bool PathManager::IsReachableOntoObstacle( const Q_Vector &start, const Q_Vector &goal, const StaticObstacle &goalObstacle ) {
	const ObstacleArea *area = AreaOf( goalObstacle );
	if ( area == nullptr ) {
		return false;
	}
	std::vector<int32_t> exits;
	UsableExits( *area, &start, exits );
	for ( const int32_t e : exits ) {
		// Both legs have to meet at the same exit: start to midpoint over the graph, then midpoint
		// to goal over the top. All usable exits may be tried, so the sorting affects how soon a
		// hit is found, not whether there is one.
		const Q_Vector m = area->exits[e]->GetMidpoint();
		if ( !graphSearcher->IsReachable( start, m, request ) ) {
			continue;
		}
		obstacleSearcher->SetObstacle( const_cast<StaticObstacle *>( &goalObstacle ) );
		if ( obstacleSearcher->IsReachable( m, goal, request ) ) {
			return true;
		}
	}
	return false;
}

/*
================
PathManager::IsReachableOffObstacle
================
*/
bool PathManager::IsReachableOffObstacle( const Q_Vector &start, const Q_Vector &goal, const StaticObstacle &startObstacle ) {
	const ObstacleArea *area = AreaOf( startObstacle );
	if ( area == nullptr ) {
		return false;
	}
	std::vector<int32_t> exits;
	UsableExits( *area, &goal, exits );
	for ( const int32_t e : exits ) {
		const Q_Vector m = area->exits[e]->GetMidpoint();
		// The mirror of the climb: here the ground leg runs from the exit to the goal, and the top
		// leg from the start to the exit.
		if ( !graphSearcher->IsReachable( m, goal, request ) ) {
			continue;
		}
		obstacleSearcher->SetObstacle( const_cast<StaticObstacle *>( &startObstacle ) );
		if ( obstacleSearcher->IsReachable( start, m, request ) ) {
			return true;
		}
	}
	return false;
}

/*
================
PathManager::IsReachableBetweenObstacles
================
*/
bool PathManager::IsReachableBetweenObstacles( const Q_Vector &start, const Q_Vector &goal, const StaticObstacle &startObstacle,
											   const StaticObstacle &goalObstacle ) {
	const ObstacleArea *area = AreaOf( startObstacle );
	if ( area == nullptr ) {
		return false;
	}
	std::vector<int32_t> exits;
	UsableExits( *area, nullptr, exits );
	for ( const int32_t e : exits ) {
		// The inner point ends the walk over the start obstacle and begins the trip to the goal
		// obstacle, so the two halves share a point.
		const Q_Vector centre = area->exits[e]->GetInnerPoint();
		if ( !IsReachableOntoObstacle( centre, goal, goalObstacle ) ) {
			continue;
		}
		// The searcher works on one obstacle at a time, and the call above may have left it on the
		// goal obstacle. Without this the start leg would be searched on the wrong top.
		obstacleSearcher->SetObstacle( const_cast<StaticObstacle *>( &startObstacle ) );
		if ( obstacleSearcher->IsReachable( start, centre, request ) ) {
			return true;
		}
	}
	return false;
}

/*
================
PathManager::FindPath
================
*/
Path *PathManager::FindPath( const Q_Vector &start, const Q_Vector &goal, const PathRequest &newRequest, bool useRequestSurface ) {
	const Q_ScopedStepZone zone( STEP_ZONE_PATHING );
	// Height is ignored: (5, 5, 0) to (5, 5, 3) counts as no movement and gives null. A null
	// result therefore means either "already there" or "no route".
	if ( fabsf( goal.x - start.x ) <= 1e-8f && fabsf( goal.y - start.y ) <= 1e-8f ) {
		return nullptr;
	}
	request = newRequest;
	SetSearcherRequests();
	if ( graphSearcher == nullptr ) {
		return nullptr;
	}
	CollisionTriangle *startTriangle = nullptr;
	// A caller that knows its surface passes it in the request, and it counts only with onObstacle
	// set. Otherwise the triangle is looked up from the start position, which may find a top the
	// request does not mention.
	if ( useRequestSurface ) {
		startTriangle = request.onObstacle ? request.surfaceTriangle : nullptr;
	} else {
		g_StaticObstacleManager.FindObstacleAt( start, &startTriangle, request.passMask );
	}
	CollisionTriangle *goalTriangle = GoalTriangle( goal, request.passMask );
	StaticObstacle	  *a = OwnerOf( startTriangle );
	StaticObstacle	  *b = OwnerOf( goalTriangle );
	// The walk over the shared top is preferred. If it fails, the route goes off by one exit and
	// back on by another.
	if ( a != nullptr && b != nullptr && a == b ) {
		obstacleSearcher->SetObstacle( a );
		Path *path = obstacleSearcher->FindPath( start, goal, request );
		return path != nullptr ? path : FindPathAcrossOwnObstacle( start, goal, *a );
	}
	if ( a != nullptr && b != nullptr ) {
		return FindPathBetweenObstacles( start, goal, *a, *b );
	}
	if ( a != nullptr ) {
		return FindPathOffObstacle( start, goal, *a );
	}
	if ( b != nullptr ) {
		// -1 stands for "no further area to keep out of"; the climb already rejects routes through
		// the goal obstacle's own area.
		return FindPathOntoObstacle( start, goal, *b, -1, -1 );
	}
	return FindGroundPath( start, goal );
}

// A path of one ground waypoint at the point, its leg from the start.
static Path *SingleWaypointPath( const Q_Vector &from, const Q_Vector &point ) {
	Path *path = g_PathPool.AllocatePath();
	if ( path == nullptr ) {
		return nullptr;
	}
	path->ResetState();
	Waypoint *w = g_PathPool.GetWaypointPool().Allocate();
	if ( w == nullptr ) {
		// The path was taken from the pool first, so it must go back when no waypoint is left for
		// it.
		g_PathPool.FreePath( path );
		return nullptr;
	}
	w->SetPosition( point );
	w->SetLegDirection( from );
	path->LinkWaypointAtEnd( w );
	path->UpdateLength( from );
	return path;
}

// The node under an end of a ground search, the point snapped to a valid position when it lies on none.
static const NavNode *EndNode( const NavGraph &graph, GraphSearcher &searcher, const Q_Vector &point, Q_Vector &snapped ) {
	// A point that already lies on a node leaves snapped unwritten, so callers have to preset it
	// with the point itself. Null means that neither the point nor its snapped position has a
	// node.
	const NavNode *node = graph.GetNodeAt( point );
	if ( node == nullptr && searcher.SnapToValidPosition( point, snapped, 0.01f ) ) {
		node = graph.GetNodeAt( snapped );
	}
	return node;
}

/*
================
PathManager::FindGroundPath
================
*/
Path *PathManager::FindGroundPath( const Q_Vector &start, const Q_Vector &goal ) {
	const NavGraph *graph = GetNavGraph( request.category );
	if ( graph == nullptr ) {
		return nullptr;
	}
	// Preset for EndNode, which overwrites them when it snaps. The search and the waypoints then
	// use the snapped positions.
	Q_Vector	   s = start, g = goal;
	const NavNode *sn = EndNode( *graph, *graphSearcher, start, s );
	const NavNode *gn = EndNode( *graph, *graphSearcher, goal, g );
	if ( sn == nullptr || gn == nullptr ) {
		return nullptr;
	}
	// Within one node there is no edge to cross, so a single straight leg is enough and the search
	// is skipped.
	if ( sn == gn ) {
		return SingleWaypointPath( s, g );
	}
	Path		 *path = nullptr;
	SearchRecord *route = graphSearcher->Search( sn->id, gn->id, s, g );
	// Refining has to succeed before the route is shortened and built; on failure path stays null
	// and the spares are still returned below.
	if ( route != nullptr && graphSearcher->RefineCrossings( route ) ) {
		graphSearcher->Shortcut( route );
		path = BuildPathFromRoute( route, g );
	}
	// The route's records belong to the searcher. They go back after the path is built, since
	// building reads them, and they go back when the search failed too.
	graphSearcher->ReturnSpares();
	return path;
}

/*
================
PathManager::FindPathOffObstacle

Leaves obstacle A by the usable exit nearest the goal whose ground route does not cross A itself.
================
*/
Path *PathManager::FindPathOffObstacle( const Q_Vector &start, const Q_Vector &goal, StaticObstacle &a ) {
	const ObstacleArea *area = AreaOf( a );
	const NavGraph	   *graph = GetNavGraph( request.category );
	if ( area == nullptr || graph == nullptr ) {
		return nullptr;
	}
	std::vector<int32_t> exits;
	UsableExits( *area, &goal, exits );
	Path	*top = nullptr;
	Path	*ground = nullptr;
	int32_t	 chosen = -1;
	Q_Vector m;
	for ( const int32_t e : exits ) {
		m = area->exits[e]->GetMidpoint();
		// The exit midpoint is lifted to the obstacle's surface, because it serves as the end of
		// the walk over the top.
		m.z = a.GetHeightAt( m.x, m.y, nullptr, request.passMask );
		const NavNode *mn = graph->GetNodeAt( m );
		const NavNode *gn = graph->GetNodeAt( goal );
		if ( mn == nullptr || gn == nullptr ) {
			continue;
		}
		// Null has two meanings until the next test: both ends share a node, or the search found
		// nothing. After that test a null route can mean just the shared node.
		SearchRecord *route = mn == gn ? nullptr : graphSearcher->Search( mn->id, gn->id, m, goal );
		// A route back through this obstacle's own area would leave the top merely to cross it
		// again, so the next exit is tried.
		if ( mn != gn && ( route == nullptr || PassesObstacleArea( route, static_cast<int32_t>( area->id ) ) ) ) {
			graphSearcher->ReturnSpares();
			continue;
		}
		// Set anew for each exit, because building a ground route over another obstacle's area
		// also switches the searcher to that obstacle.
		obstacleSearcher->SetObstacle( &a );
		top = obstacleSearcher->FindPath( start, m, request );
		if ( top == nullptr ) {
			graphSearcher->ReturnSpares();
			continue;
		}
		if ( route != nullptr && graphSearcher->RefineCrossings( route ) ) {
			graphSearcher->Shortcut( route );
			ground = BuildPathFromRoute( route, goal );
		} else if ( route == nullptr ) {
			ground = SingleWaypointPath( m, goal );
		}
		graphSearcher->ReturnSpares();
		chosen = e;
		break;
	}
	if ( chosen < 0 ) {
		return nullptr;
	}
	// The top path can come back without waypoints, so the exit point itself is then added to
	// carry the leaving mark.
	Waypoint *last = top->GetLastWaypoint();
	if ( last == nullptr ) {
		top->AppendNewWaypoint( m, WAYPOINT_LEAVE_TOP );
		last = top->GetLastWaypoint();
	}
	if ( last != nullptr ) {
		last->SetKind( WAYPOINT_LEAVE_TOP );
		last->position.z = a.GetHeightAt( last->position.x, last->position.y, nullptr, request.passMask );
		last->obstacleId = a.id;
		const Waypoint *f = ground != nullptr ? ground->GetFirstWaypoint() : nullptr;
		if ( f != nullptr ) {
			// Starts as the current position, and just x and y are copied back, so the height
			// taken from the obstacle above is kept.
			Q_Vector c = last->position;
			area->GetExitCrossing( chosen, start, f->position, c );
			last->position.x = c.x;
			last->position.y = c.y;
			// When the crossing already lies on the goal, the ground part would add a leg of no
			// length and is left out. With the goal at (1, 4), a crossing at (1.000005, 4) is
			// within 1e-5 on both axes and counts as arrived.
			if ( !( fabsf( goal.x - c.x ) <= 1e-5f && fabsf( goal.y - c.y ) <= 1e-5f ) ) {
				top->AppendPath( *ground );
			}
		}
	}
	// The last waypoint has moved and the list may have grown, so legs and length are worked out
	// again from the start.
	top->UpdateLegDirections( start );
	top->UpdateLength( start );
	g_PathPool.FreePath( ground );
	return top;
}

/*
================
PathManager::FindPathOntoObstacle

Climbs onto obstacle B by the usable exit nearest the start whose ground route crosses neither B nor
the excluded areas.
================
*/
Path *PathManager::FindPathOntoObstacle( const Q_Vector &start, const Q_Vector &goal, StaticObstacle &b, int32_t excludeA,
										 int32_t excludeB ) {
	const ObstacleArea *area = AreaOf( b );
	const NavGraph	   *graph = GetNavGraph( request.category );
	if ( area == nullptr || graph == nullptr ) {
		return nullptr;
	}
	std::vector<int32_t> exits;
	UsableExits( *area, &start, exits );
	Path   *top = nullptr;
	Path   *ground = nullptr;
	int32_t chosen = -1;
	for ( const int32_t e : exits ) {
		Q_Vector m = area->exits[e]->GetMidpoint();
		m.z = b.GetHeightAt( m.x, m.y, nullptr, request.passMask );
		const NavNode *sn = graph->GetNodeAt( start );
		const NavNode *mn = graph->GetNodeAt( m );
		if ( sn == nullptr || mn == nullptr ) {
			continue;
		}
		SearchRecord *route = sn == mn ? nullptr : graphSearcher->Search( sn->id, mn->id, start, m );
		// The graph search may route over obstacle areas, so its result is filtered afterwards.
		// Crossing the target's own area would climb it twice, and the excluded areas keep a trip
		// from another obstacle off the one it has just left.
		if ( sn != mn && ( route == nullptr || PassesObstacleArea( route, excludeA ) || PassesObstacleArea( route, excludeB ) ||
						   PassesObstacleArea( route, static_cast<int32_t>( area->id ) ) ) ) {
			graphSearcher->ReturnSpares();
			continue;
		}
		obstacleSearcher->SetObstacle( &b );
		top = obstacleSearcher->FindPath( m, goal, request );
		if ( top == nullptr ) {
			graphSearcher->ReturnSpares();
			continue;
		}
		if ( route != nullptr && graphSearcher->RefineCrossings( route ) ) {
			graphSearcher->Shortcut( route );
			ground = BuildPathFromRoute( route, m );
		} else if ( route == nullptr ) {
			ground = SingleWaypointPath( start, m );
		}
		graphSearcher->ReturnSpares();
		// Without a ground part the climb cannot be reached. The finished top path goes back to
		// the pool, and the next exit gets its turn.
		if ( ground == nullptr ) {
			g_PathPool.FreePath( top );
			top = nullptr;
			continue;
		}
		chosen = e;
		break;
	}
	if ( chosen < 0 ) {
		return nullptr;
	}
	// The final ground waypoint is reused as the place of climbing on: it takes the top's height,
	// the entering kind and the obstacle's id, so no extra waypoint is needed at the seam.
	Waypoint *last = ground->GetLastWaypoint();
	last->position.z = b.GetHeightAt( last->position.x, last->position.y, nullptr, request.passMask );
	last->SetKind( WAYPOINT_ENTER_TOP );
	last->obstacleId = b.id;
	const Waypoint *f = top->GetFirstWaypoint();
	if ( f != nullptr ) {
		Q_Vector c = last->position;
		area->GetExitCrossing( chosen, start, f->position, c );
		last->position.x = c.x;
		last->position.y = c.y;
		// If the crossing already coincides with the goal in x and y, the walk over the top has
		// nothing to add.
		if ( !( fabsf( goal.x - c.x ) <= 1e-5f && fabsf( goal.y - c.y ) <= 1e-5f ) ) {
			ground->AppendPath( *top );
		}
	}
	ground->UpdateLegDirections( start );
	ground->UpdateLength( start );
	g_PathPool.FreePath( top );
	return ground;
}

/*
================
PathManager::FindPathBetweenObstacles
================
*/
Path *PathManager::FindPathBetweenObstacles( const Q_Vector &start, const Q_Vector &goal, StaticObstacle &a, StaticObstacle &b ) {
	const ObstacleArea *areaA = AreaOf( a );
	const ObstacleArea *areaB = AreaOf( b );
	if ( areaA == nullptr ) {
		return nullptr;
	}
	std::vector<int32_t> exits;
	UsableExits( *areaA, nullptr, exits );
	Path	*r = nullptr;
	Q_Vector p;
	for ( const int32_t e : exits ) {
		// p outlives the loop on purpose: the walk over A below must end at the very exit from
		// which the remaining path was found.
		p = areaA->exits[e]->GetInnerPoint();
		p.z = a.GetHeightAt( p.x, p.y, nullptr, request.passMask );
		r = FindPathOntoObstacle( p, goal, b, static_cast<int32_t>( areaA->id ),
								  areaB != nullptr ? static_cast<int32_t>( areaB->id ) : -1 );
		const Waypoint *first = r != nullptr ? r->GetFirstWaypoint() : nullptr;
		// A remainder that begins by climbing back onto A gains nothing, so it is freed and the
		// next exit is tried.
		if ( first != nullptr && first->kind == WAYPOINT_ENTER_TOP && first->obstacleId == a.id ) {
			g_PathPool.FreePath( r );
			r = nullptr;
		}
		if ( r != nullptr ) {
			break;
		}
	}
	if ( r == nullptr ) {
		return nullptr;
	}
	// Finding the climb onto B switched the searcher to B, so A has to be selected again before
	// its own top is searched.
	obstacleSearcher->SetObstacle( &a );
	Path *top = obstacleSearcher->FindPath( start, p, request );
	if ( top == nullptr ) {
		g_PathPool.FreePath( r );
		return nullptr;
	}
	if ( top->GetLastWaypoint() == nullptr ) {
		top->AppendNewWaypoint( p, WAYPOINT_LEAVE_TOP );
	}
	top->GetLastWaypoint()->SetKind( WAYPOINT_LEAVE_TOP );
	top->GetLastWaypoint()->obstacleId = a.id;
	// The remainder is joined before its shell is freed at the end, and legs and length are
	// computed once the joined list is complete.
	top->AppendPath( *r );
	top->UpdateLegDirections( start );
	top->UpdateLength( start );
	g_PathPool.FreePath( r );
	return top;
}

/*
================
PathManager::FindPathAcrossOwnObstacle

Start and goal on one top that does not join them: off by another exit, over the ground and back on.
================
*/
Path *PathManager::FindPathAcrossOwnObstacle( const Q_Vector &start, const Q_Vector &goal, StaticObstacle &a ) {
	const ObstacleArea *area = AreaOf( a );
	if ( area == nullptr ) {
		return nullptr;
	}
	std::vector<int32_t> exits;
	UsableExits( *area, nullptr, exits );
	for ( const int32_t e : exits ) {
		// The exit's inner point is where the route comes back on. It must reach the goal over the
		// top, and it also serves as the ground goal of the way off.
		const Q_Vector p = area->exits[e]->GetInnerPoint();
		// Repeated in each round, since a failed FindPathOffObstacle in the round before may have
		// left the searcher on an obstacle its ground route crossed.
		obstacleSearcher->SetObstacle( &a );
		Path *t = obstacleSearcher->FindPath( p, goal, request );
		if ( t == nullptr ) {
			continue;
		}
		Path *q = FindPathOffObstacle( start, p, a );
		if ( q == nullptr ) {
			g_PathPool.FreePath( t );
			continue;
		}
		Waypoint *last = q->GetLastWaypoint();
		if ( last != nullptr ) {
			// The way off ends at the inner point, which is the climb back on here, so its final
			// waypoint changes from a ground stop to an entering one.
			last->SetKind( WAYPOINT_ENTER_TOP );
			const StaticObstacle *at = g_StaticObstacleManager.FindObstacleAt( last->position, request.passMask );
			last->obstacleId = at != nullptr ? at->id : -1;
		}
		q->AppendPath( *t );
		q->UpdateLegDirections( start );
		q->UpdateLength( start );
		g_PathPool.FreePath( t );
		return q;
	}
	return nullptr;
}

/*
================
PathManager::PassesObstacleArea
================
*/
bool PathManager::PassesObstacleArea( const SearchRecord *route, int32_t areaId ) {
	// Parent links lead from the goal back to the start. Kind 1 marks a record that crosses an
	// obstacle area; a null route crosses none and gives false.
	for ( const SearchRecord *r = route; r != nullptr; r = r->parent ) {
		if ( r->kind == 1 && r->areaId == areaId ) {
			return true;
		}
	}
	return false;
}

/*
================
PathManager::BuildPathFromRoute
================
*/
Path *PathManager::BuildPathFromRoute( SearchRecord *route, const Q_Vector & ) {
	// start first: collected from the goal, then turned around (kept between calls, so no allocation once grown)
	std::vector<const SearchRecord *> &records = routeRecords;
	records.clear();
	for ( const SearchRecord *r = route; r != nullptr; r = r->parent ) {
		records.push_back( r );
	}
	std::reverse( records.begin(), records.end() );
	// The first record is the start itself and yields no waypoint, so a route of one record has no
	// leg to build.
	if ( records.size() < 2 ) {
		return nullptr;
	}
	Path *path = g_PathPool.AllocatePath();
	if ( path == nullptr ) {
		return nullptr;
	}
	path->ResetState();
	const PathingTerrain *terrain = g_PathingTerrain;
	for ( size_t i = 1; i < records.size(); i++ ) {
		const SearchRecord *r = records[i];
		const SearchRecord *p = records[i - 1];
		const Waypoint	   *w = path->GetLastWaypoint();
		Waypoint		   *n = g_PathPool.GetWaypointPool().Allocate();
		if ( n == nullptr ) {
			// Running out of waypoints gives up the whole path, because a partial one would stop
			// short of the goal without telling the caller.
			g_PathPool.FreePath( path );
			return nullptr;
		}
		// Ground height, or 0 without terrain. A record on an obstacle area replaces it below with
		// the height of the top.
		const float z = terrain != nullptr ? terrain->GetHeightAt( r->position.x, r->position.y ) : 0.0f;
		n->SetPosition( Q_Vector( r->position.x, r->position.y, z, 1.0f ) );
		n->SetLegDirection( p->position );
		if ( r->kind == 1 ) {
			const ObstacleArea *area = g_ObstacleAreas.Find( static_cast<uint32_t>( r->areaId ) );
			StaticObstacle	   *o = area != nullptr ? area->obstacle : nullptr;
			const bool			entering = w == nullptr || w->kind != WAYPOINT_ENTER_TOP;
			n->SetKind( entering ? WAYPOINT_ENTER_TOP : WAYPOINT_LEAVE_TOP );
			n->obstacleId = o != nullptr ? o->id : -1;
			if ( o != nullptr ) {
				n->position.z = o->GetHeightAt( r->position.x, r->position.y, nullptr, request.passMask );
			}
			path->LinkWaypointAtEnd( n );
			// The way over the top needs a next record to aim for. The searcher is asked for a
			// path without its goal, because that next record adds its own waypoint at the same
			// spot. If no such path comes back, the two points are joined directly.
			if ( entering && o != nullptr && i + 1 < records.size() ) {
				const SearchRecord *next = records[i + 1];
				Q_Vector			to( next->position.x, next->position.y, 0.0f, 1.0f );
				to.z = o->GetHeightAt( to.x, to.y, nullptr, request.passMask );
				obstacleSearcher->SetObstacle( o );
				Path *across = obstacleSearcher->FindPathWithoutGoal( n->position, to, request );
				if ( across != nullptr ) {
					path->AppendPath( *across );
					g_PathPool.FreePath( across );
				}
			}
		} else if ( r->kind == 2 ) {
			// Crossing waypoints come in pairs, told apart by the one before: two kind 2 records
			// in a row become a start and then an end.
			n->SetKind( w != nullptr && w->kind == WAYPOINT_CROSSING_START ? WAYPOINT_CROSSING_END : WAYPOINT_CROSSING_START );
			path->AppendLegWaypoint( n );
		} else {
			n->SetKind( WAYPOINT_GROUND );
			path->LinkWaypointAtEnd( n );
		}
	}
	path->UpdateLength( records.front()->position );
	return path;
}

/*
================
PathManager::GetPathDistance

A plain first waypoint asks for the way around the first dynamic obstacle cluster on the first leg; that
way replaces the leg, and the rest of the path is measured from the first waypoint.
================
*/
float PathManager::GetPathDistance( const Q_Vector &start, const Q_Vector &goal, const PathRequest &newRequest ) {
	// No path and no movement both give 0, so a caller cannot read 0 as "very near".
	Path *path = FindPath( start, goal, newRequest, true );
	if ( path == nullptr ) {
		return 0.0f;
	}
	path->UpdateLength( start );
	const Waypoint *first = path->GetFirstWaypoint();
	float			distance = 0.0f;
	if ( first != nullptr && ( first->kind == WAYPOINT_GROUND || first->kind == WAYPOINT_ON_TOP ) ) {
		const float detour = g_DetourBuilder.GetDetourLength( start, first->position );
		// Written as a negation so that a NaN detour also falls back to the plain path length.
		if ( !( detour > 0.0f ) ) {
			distance = path->length;
		} else if ( path->GetWaypointCount() > 1 ) {
			// Dropping the first waypoint takes its leg out of the length. With a path of 50, a
			// first leg of 20 and a detour of 26, the result is 26 + 30 = 56.
			path->AdvanceWaypoint();
			distance = detour + path->length;
		} else {
			distance = detour;
		}
	}
	g_PathPool.FreePath( path );
	return distance;
}

// The search's goal test also takes a state within sqrt( 0.001 ) of the goal; points nearer than this may pass it.
static constexpr float kNearGoalRadius = 0.05f;

static bool IsFinite2D( const Q_Vector &v ) {
	return std::isfinite( v.x ) && std::isfinite( v.y );
}

/*
================
PathManager::AnswerWithoutSearch

Follows FindPath's ground branch up to the graph search: the same node lookups and snaps, the same single-node
path. Past it the search, which nothing limits, finds the goal node exactly when it lies in a part the search
enters; the route then crosses only ground edges when no entered node carries an open area link, so refining,
shortcutting and building it cannot fail while the pools hold a path and a waypoint for every entered node, and
the path freed at once leaves the path lists as they were. Outside the entered parts the search still succeeds
on a state near the goal: an edge midpoint out of an entered node, which leaves the answer to the search.
================
*/
int32_t PathManager::AnswerWithoutSearch( const Q_Vector &start, const Q_Vector &goal, const PathRequest &newRequest ) {
	// The answer is 1 for a path, 0 for none and -1 when only the search can tell. This test
	// repeats the one in FindPath so that both agree on a trip without movement.
	if ( fabsf( goal.x - start.x ) <= 1e-8f && fabsf( goal.y - start.y ) <= 1e-8f ) {
		return 0;
	}
	// Node lookups below may snap, and the snap depends on the searcher's request, so the same
	// state has to be set up as for a real search.
	request = newRequest;
	SetSearcherRequests();
	if ( graphSearcher == nullptr ) {
		return 0;
	}
	CollisionTriangle *startTriangle = request.onObstacle ? request.surfaceTriangle : nullptr;
	if ( OwnerOf( startTriangle ) != nullptr || OwnerOf( GoalTriangle( goal, request.passMask ) ) != nullptr ) {
		return -1; // an obstacle top: the obstacle searchers
	}
	const NavGraph *graph = GetNavGraph( request.category );
	if ( graph == nullptr ) {
		return 0;
	}
	Q_Vector	   s = start, g = goal;
	const NavNode *sn = EndNode( *graph, *graphSearcher, start, s );
	const NavNode *gn = EndNode( *graph, *graphSearcher, goal, g );
	if ( sn == nullptr || gn == nullptr ) {
		return 0;
	}
	WaypointPool &waypoints = g_PathPool.GetWaypointPool();
	// A pool that is not initialised counts as having nothing free, which turns a would-be yes
	// into "ask the search". The waypoint count is widened before the subtraction so it cannot
	// wrap.
	const int64_t freePaths = g_PathPool.IsInitialised() ? PathPool::PATH_COUNT - g_PathPool.GetUsedCount() : 0;
	const int64_t freeWaypoints = waypoints.IsInitialised() ? int64_t{ WaypointPool::PLAIN_COUNT } - waypoints.GetUsedCount() : 0;
	if ( sn == gn ) {
		// The real query would take one path and one waypoint here. If either is short it could
		// fail despite the shared node, so no answer is given.
		return freePaths > 0 && freeWaypoints > 0 ? 1 : -1;
	}
	if ( !graphSearcher->IsInitialised() || graphSearcher->GetFreeSpareCount() == 0 || !IsFinite2D( s ) || !IsFinite2D( g ) ) {
		return -1;
	}
	// 0.05 squared is 0.0025, against 0.001 in the search's goal test. The wider circle hands
	// borderline distances to the search instead of risking a different verdict through rounding.
	const float near2 = kNearGoalRadius * kNearGoalRadius;
	const float sx = s.x - g.x;
	const float sy = s.y - g.y;
	if ( sx * sx + sy * sy < near2 ) {
		return -1; // the start's own state may pass the goal test: a route of one record
	}
	const GraphReach::Parts *parts = reach.GetParts( *graph, request.passMask );
	if ( parts == nullptr ) {
		return -1;
	}
	// The parts the search enters: the start node's, or those of its accepting neighbours when it refuses the mask.
	const uint32_t startId = static_cast<uint32_t>( sn->id );
	// A negative part means the start node does not accept the pass mask. The search can still
	// step out of it, so the parts of its neighbours are gathered instead.
	const int32_t  startPart = parts->part[startId];
	int32_t		   entered[64];
	uint32_t	   enteredCount = 0;
	uint64_t	   reached = 0;
	if ( startPart >= 0 ) {
		entered[enteredCount++] = startPart;
	} else {
		if ( GraphReach::HasOpenLink( *sn, parts->linkBits ) ) {
			return -1;
		}
		// The start node belongs to no part in this case, so it is counted by hand before the part
		// sizes are added.
		reached = 1;
		for ( uint32_t e = 0; e < sn->edgeCount; e++ ) {
			const NavNode *m = graph->GetNode( sn->edges[e].neighbourId );
			const int32_t  p = m != nullptr ? parts->part[static_cast<uint32_t>( m->id )] : -1;
			// Refusing neighbours cannot be entered, and a part met twice must not be listed
			// twice, or its size would be counted again.
			if ( p < 0 || std::find( entered, entered + enteredCount, p ) != entered + enteredCount ) {
				continue;
			}
			// The fixed array is full; leaving a part out could turn a yes into a no, so the
			// search decides.
			if ( enteredCount == 64 ) {
				return -1;
			}
			entered[enteredCount++] = p;
		}
	}
	for ( uint32_t i = 0; i < enteredCount; i++ ) {
		if ( parts->linked[static_cast<uint32_t>( entered[i] )] != 0 ) {
			return -1; // the route may cross an obstacle area
		}
		reached += parts->size[static_cast<uint32_t>( entered[i] )];
	}
	const auto isEntered = [&]( int32_t p ) { return p >= 0 && std::find( entered, entered + enteredCount, p ) != entered + enteredCount; };
	// With a refusing start and parts of 10 and 4 nodes, reached is 15, and a yes needs at least
	// 16 free waypoints. A shortage gives -1, since the search might then run out while building.
	if ( isEntered( parts->part[static_cast<uint32_t>( gn->id )] ) ) {
		// a route of at most one record per entered node and the goal's
		return freePaths > 0 && freeWaypoints > static_cast<int64_t>( reached ) ? 1 : -1;
	}
	if ( !reach.FindMidpointsNear( *graph, g.x, g.y, kNearGoalRadius, nearGoal ) ) {
		return -1;
	}
	for ( const GraphReach::Midpoint &m : nearGoal ) {
		const float dx = m.x - g.x;
		const float dy = m.y - g.y;
		if ( !( dx * dx + dy * dy < near2 ) ) {
			continue;
		}
		// The start node is compared by id because it may refuse the mask and so have no part. The
		// edge matters only if its far node accepts the mask, as otherwise the search would not
		// take it.
		const bool	   fromEntered = m.from == sn->id || isEntered( parts->part[static_cast<uint32_t>( m.from )] );
		const NavNode *to = graph->GetNode( m.to );
		if ( fromEntered && to != nullptr && to->Accepts( request.passMask ) ) {
			return -1;
		}
	}
	return 0;
}

// QZ_CHECK_PATH_ANSWERS set: every answer of the parts is checked against the search, which decides.
static bool CheckingPathAnswers() {
	// Read once, on the first call; changing the variable later in the run has no effect.
	static const bool checking = std::getenv( "QZ_CHECK_PATH_ANSWERS" ) != nullptr;
	return checking;
}

/*
================
PathManager::CanFindPath
================
*/
bool PathManager::CanFindPath( const Q_Vector &start, const Q_Vector &goal, const PathRequest &newRequest ) {
	const Q_ScopedStepZone zone( STEP_ZONE_PATHING );
	const int32_t		   answer = AnswerWithoutSearch( start, goal, newRequest );
	// A settled answer skips the search altogether unless checking is on; -1 goes on to the search
	// in either case.
	if ( answer >= 0 && !CheckingPathAnswers() ) {
		return answer == 1;
	}
	// The surface flag is true because AnswerWithoutSearch also takes the start surface from the
	// request; a lookup by position could compare two different questions.
	Path	  *path = FindPath( start, goal, newRequest, true );
	const bool found = path != nullptr;
	g_PathPool.FreePath( path );
	if ( answer >= 0 && found != ( answer == 1 ) ) {
		std::fprintf( stderr, "Pathing: the graph's parts answered %d, the search %d, from (%.9g, %.9g) to (%.9g, %.9g), mask %u\n",
					  answer, found ? 1 : 0, static_cast<double>( start.x ), static_cast<double>( start.y ),
					  static_cast<double>( goal.x ), static_cast<double>( goal.y ), newRequest.passMask );
		// A disagreement means the quick answer no longer mirrors the search, so the program stops
		// here with both ends and the mask printed.
		std::abort();
	}
	return found;
}

/*
================
PathManager::FindPathWithoutGoal
================
*/
Path *PathManager::FindPathWithoutGoal( const Q_Vector &start, const Q_Vector &goal, const PathRequest &newRequest ) {
	Path *path = FindPath( start, goal, newRequest, true );
	if ( path != nullptr ) {
		// The popped waypoint is no longer part of the path, so it has to be returned to the pool
		// separately. A path of one waypoint comes back empty but not null, and callers must allow
		// for that.
		g_PathPool.FreeWaypoint( path->PopLastWaypoint() );
	}
	return path;
}

/*
================
PathManager::HasDirectPath
================
*/
bool PathManager::HasDirectPath( const Q_Vector &a, const Q_Vector &b, int32_t mode ) {
	const PathingTerrain *terrain = g_PathingTerrain;
	const float			  W = terrain != nullptr ? terrain->worldWidth : 0.0f;
	const float			  H = terrain != nullptr ? terrain->worldHeight : 0.0f;
	// Valid positions run from 0 up to, but not including, the world size. Without terrain both
	// sizes are 0, so even (0, 0) is refused.
	if ( b.x < 0.0f || b.x >= W || b.y < 0.0f || b.y >= H ) {
		return false;
	}
	// Modes 1, 2 and 4 test the line over the ground graph; mode 3 tests it over the top of the
	// obstacle found under a. An unknown mode counts as blocked.
	switch ( mode ) {
		case 1:
		case 2:
		case 4:
			return graphSearcher != nullptr && graphSearcher->HasDirectPath( a, b );
		case 3: {
			StaticObstacle *o = g_StaticObstacleManager.FindObstacleAt( a, 0 );
			if ( o == nullptr || obstacleSearcher == nullptr ) {
				return false;
			}
			obstacleSearcher->SetObstacle( o );
			return obstacleSearcher->HasDirectPath( a, b );
		}
		default:
			return false;
	}
}

/*
================
PathManager::HasDirectPathBetweenWaypoints
================
*/
bool PathManager::HasDirectPathBetweenWaypoints( const Waypoint &a, const Waypoint &b, uint8_t &groundStep ) {
	groundStep = 0;
	const int32_t ka = a.kind;
	const int32_t kb = b.kind;
	// Kinds 1 to 3 and 8 are reached over the ground, 9 and 10 over a top. Going from 8 to 9 is
	// thus tested in mode 3, and from 10 to 2 in mode 4. A pair that matches no case has no direct
	// line.
	const bool	  groundOrEnter = ( kb >= 1 && kb <= 3 ) || kb == 8;
	if ( ka == 9 && ( kb == 9 || kb == 10 ) ) {
		return HasDirectPath( a.position, b.position, 3 );
	}
	if ( ( ka == 10 || ( ka >= 1 && ka <= 3 ) ) && groundOrEnter ) {
		return HasDirectPath( a.position, b.position, 4 );
	}
	if ( ka == 8 && ( kb == 9 || kb == 10 ) ) {
		return HasDirectPath( a.position, b.position, 3 );
	}
	if ( ka == 8 && kb == 1 ) {
		// Set before the line is tested, so it reports the kind of step even when the result is
		// false. No other pair raises it.
		groundStep = 1;
		return HasDirectPath( a.position, b.position, 4 );
	}
	return false;
}

/*
================
PathManager::RejoinPath
================
*/
bool PathManager::RejoinPath( const Q_Vector &position, Path *path ) {
	const Waypoint *first = path != nullptr ? path->GetFirstWaypoint() : nullptr;
	if ( first == nullptr ) {
		return false;
	}
	const int32_t kind = first->kind;
	// The next waypoint decides which searcher rejoins: kinds reached over the ground go to the
	// graph, those reached over a top to the obstacle searcher.
	if ( ( kind >= 1 && kind <= 3 ) || kind == 8 ) {
		return graphSearcher != nullptr && graphSearcher->RejoinPath( position, path );
	}
	if ( kind == 9 || kind == 10 ) {
		return obstacleSearcher != nullptr && obstacleSearcher->RejoinPath( position, path );
	}
	return false;
}

/*
================
PathManager::IsPositionWalkable
================
*/
bool PathManager::IsPositionWalkable( const Q_Vector &position, uint32_t probePassValue ) const {
	const PathingTerrain *terrain = g_PathingTerrain;
	const float			  h = terrain != nullptr ? terrain->GetHeightAt( position.x, position.y ) : 0.0f;
	CollisionTriangle	 *triangle = nullptr;
	StaticObstacle		 *o = g_StaticObstacleManager.FindObstacleAt( position, &triangle, probePassValue );
	if ( o != nullptr && triangle != nullptr ) {
		const float t = triangle->GetHeightAt( position );
		// The position counts as on the top when it is nearer to it than to the ground and at most
		// 1 away. With ground at 0 and top at 5, a z of 4.2 passes; a z of 3 is nearer the top but
		// 2 away, so the ground test decides.
		if ( fabsf( h - position.z ) > fabsf( t - position.z ) && fabsf( position.z - t ) <= 1.0f ) {
			return true;
		}
	}
	return IsGroundPositionWalkable( position );
}

/*
================
PathManager::SnapToValidPosition
================
*/
bool PathManager::SnapToValidPosition( const Q_Vector &position, Q_Vector &out, float margin ) {
	// Without a graph searcher the result is false and out keeps its old value.
	return graphSearcher != nullptr && graphSearcher->SnapToValidPosition( position, out, margin );
}

/*
================
PathManager::IsGroundPositionWalkable
================
*/
bool PathManager::IsGroundPositionWalkable( const Q_Vector &position ) const {
	const PathingTerrain *terrain = g_PathingTerrain;
	// The upper bounds are negated comparisons so that a NaN coordinate is refused too. The cell
	// lookup below relies on a position inside the world.
	if ( terrain == nullptr || position.x < 0.0f || position.y < 0.0f || !( position.x < terrain->worldWidth ) ||
		 !( position.y < terrain->worldHeight ) ) {
		return false;
	}
	const BitGrid *grid = GetPathingGrid( PATHING_CATEGORY_WALKER );
	uint32_t	   column, row;
	terrain->GetCellAt( position.x, position.y, column, row );
	// Both sources have to agree: the walker grid's bit for the cell must be set, and the walker
	// graph must have an accepting node there. The walker category is used whatever category the
	// last request named.
	if ( grid == nullptr || !grid->TestBit( column, row ) ) {
		return false;
	}
	const NavGraph *walker = GetNavGraph( PATHING_CATEGORY_WALKER );
	const NavNode  *node = walker != nullptr ? walker->GetNodeAt( position ) : nullptr;
	return node != nullptr && node->Accepts( request.passMask );
}
