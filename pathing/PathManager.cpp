#include "pathing/PathManager.h"

#include "pathing/GraphSearcher.h"
#include "pathing/GridSearcher.h"
#include "pathing/NavGraph.h"
#include "pathing/Path.h"
#include "pathing/PathPool.h"
#include "pathing/PathingLevel.h"
#include "pathing/data/BitGrid.h"
#include "pathing/data/PathingTerrain.h"

PathManager *g_PathManager = nullptr;

/*
================
PathManager::Init
================
*/
bool PathManager::Init( TileGrid *walkerGrid, TileGrid *buildingGrid, NavGraph *walkerGraph, NavGraph *buildingGraph ) {
	Free();
	gridSearcher = new GridSearcher;
	graphSearcher = new GraphSearcher;
	gridSearcher->Init( walkerGrid, buildingGrid );
	graphSearcher->Init( walkerGraph, buildingGraph );
	tileGrids[0] = walkerGrid;
	tileGrids[1] = buildingGrid;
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
	tileGrids[0] = tileGrids[1] = nullptr;
	initialised = false;
	return true;
}

/*
================
PathManager::GetNavGraph
================
*/
NavGraph *PathManager::GetNavGraph( int32_t category ) const {
	return navGraphs != nullptr && category >= 0 && category < 2 ? navGraphs[category] : nullptr;
}

/*
================
PathManager::IsReachable

Starts and goals on obstacle tops come with the obstacle searcher; until then
only ground questions get an answer.
================
*/
bool PathManager::IsReachable( const Q_Vector &start, const Q_Vector &goal, const PathRequest &newRequest ) {
	request = newRequest;
	if ( graphSearcher == nullptr || request.obstacle != nullptr ) {
		return false;
	}
	return graphSearcher->IsReachable( start, goal, request );
}

/*
================
PathManager::FindPath
================
*/
Path *PathManager::FindPath( const Q_Vector &start, const Q_Vector &goal, const PathRequest &newRequest, bool ) {
	request = newRequest;
	if ( graphSearcher == nullptr || request.obstacle != nullptr ) {
		return nullptr;
	}
	return graphSearcher->FindPath( start, goal, request );
}

/*
================
PathManager::FindPathWithoutGoal
================
*/
Path *PathManager::FindPathWithoutGoal( const Q_Vector &start, const Q_Vector &goal, const PathRequest &newRequest ) {
	Path *path = FindPath( start, goal, newRequest, true );
	if ( path != nullptr ) {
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
	if ( b.x < 0.0f || b.x >= W || b.y < 0.0f || b.y >= H ) {
		return false;
	}
	switch ( mode ) {
		case 1:
		case 2:
		case 4:
			return graphSearcher != nullptr && graphSearcher->HasDirectPath( a, b );
		default:
			// Mode 3 walks an obstacle top, which the obstacle searcher answers once it exists.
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
	if ( ( kind >= 1 && kind <= 3 ) || kind == 8 ) {
		return graphSearcher != nullptr && graphSearcher->RejoinPath( position, path );
	}
	return false;
}

/*
================
PathManager::SnapToValidPosition
================
*/
bool PathManager::SnapToValidPosition( const Q_Vector &position, Q_Vector &out, float margin ) {
	return graphSearcher != nullptr && graphSearcher->SnapToValidPosition( position, out, margin );
}

/*
================
PathManager::IsGroundPositionWalkable
================
*/
bool PathManager::IsGroundPositionWalkable( const Q_Vector &position ) const {
	const PathingTerrain *terrain = g_PathingTerrain;
	if ( terrain == nullptr || position.x < 0.0f || position.y < 0.0f || !( position.x < terrain->worldWidth ) ||
		 !( position.y < terrain->worldHeight ) ) {
		return false;
	}
	const BitGrid *grid = GetPathingGrid( PATHING_CATEGORY_WALKER );
	uint32_t	   column, row;
	terrain->GetCellAt( position.x, position.y, column, row );
	if ( grid == nullptr || !grid->TestBit( column, row ) ) {
		return false;
	}
	const NavGraph *walker = GetNavGraph( PATHING_CATEGORY_WALKER );
	const NavNode  *node = walker != nullptr ? walker->GetNodeAt( position ) : nullptr;
	return node != nullptr && node->Accepts( request.passMask );
}
