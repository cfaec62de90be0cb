/*
 * Creates, fills, empties and deletes the global pathing objects, steps the group moves and adds
 * the pathing state to the state hash. CreatePathManagerAndGraphs comes first, GameInit_Pathing
 * then builds the graphs and links for a level, and GameReset_Pathing empties them while keeping
 * the graph and path manager objects for the next level. The functions share their data through
 * globals, so the null and IsInitialised tests decide what takes part. The hash walks the same
 * globals in list order, which makes the order of the pools part of the hashed state.
 */
#include "pathing/PathingSystem.h"

#include "pathing/DynamicNeighborManager.h"
#include "pathing/DynamicObstacleManager.h"
#include "pathing/GroupMove.h"
#include "pathing/GraphSearcher.h"
#include "pathing/GridSearcher.h"
#include "pathing/MetaRegionLinks.h"
#include "pathing/NavGraph.h"
#include "pathing/ObstacleAreaManager.h"
#include "pathing/ObstacleSearcher.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/PathingLevel.h"
#include "pathing/RoadblockManager.h"
#include "pathing/TileGrid.h"
#include "pathing/TileGridSet.h"
#include "pathing/data/PathingTerrain.h"

#include <cstdio>

// Registered by address on creation and removed by the same address on deletion, so it has to
// outlive its registration.
PathingStateHash g_PathingStateHash;
GroupMoveStep	 g_GroupMoveStep;

/*
================
GroupMoveStep::StepUpdate
================
*/
void GroupMoveStep::StepUpdate( uint32_t, uint32_t ) {
	if ( g_GroupMove.IsInitialised() ) {
		g_GroupMove.Update();
	}
}

/*
================
CreatePathManagerAndGraphs
================
*/
bool CreatePathManagerAndGraphs() {
	// Graphs that exist already are kept, so a repeated call does not leak them or pull them from
	// under the path manager.
	for ( NavGraph *&graph : g_NavGraphs ) {
		if ( graph == nullptr ) {
			graph = new NavGraph;
		}
	}
	if ( g_PathManager == nullptr ) {
		g_PathManager = new PathManager;
	}
	if ( !g_ObstacleAreaManager.IsInitialised() ) {
		g_ObstacleAreaManager.Init();
	}
	g_StateHashRegistry.Add( STATE_HASH_PATHING, &g_PathingStateHash );
	return true;
}

/*
================
DeletePathManagerAndGraphs
================
*/
void DeletePathManagerAndGraphs() {
	// Leaves the registry before anything is deleted, because AddToStateHash follows the graph and
	// path manager pointers.
	g_StateHashRegistry.RemoveContributor( &g_PathingStateHash );
	g_ObstacleAreaManager.Release();
	// The path manager goes before the graphs it was given in GameInit_Pathing. The pointers are
	// set to null because the other functions test them and creation makes new objects just for
	// null ones.
	delete g_PathManager;
	g_PathManager = nullptr;
	for ( NavGraph *&graph : g_NavGraphs ) {
		delete graph;
		graph = nullptr;
	}
}

/*
================
GameInit_Pathing
================
*/
void GameInit_Pathing() {
	const PathingTerrain *terrain = g_PathingTerrain;
	g_DynamicObstacleManager.Reset();
	if ( g_GroupMove.IsInitialised() ) {
		g_GroupMove.Reset();
	}
	for ( int32_t c = 0; c < NUM_PATHING_CATEGORIES; c++ ) {
		const PathingLevelCategory *category = GetPathingLevelCategory( c );
		// A category without a graph or not enabled is passed over whole: no graph is built and
		// its grid is not sized.
		if ( g_NavGraphs[c] == nullptr || !category->enabled ) {
			continue;
		}
		g_NavGraphs[c]->Build( category->regions, terrain );
		TileGrid *grid = g_TileGridSet.GetGrid( c );
		if ( grid != nullptr ) {
			// Without terrain the grid is set up with 0 columns and 0 rows.
			grid->Init( static_cast<uint16_t>( terrain != nullptr ? terrain->columns : 0 ),
						static_cast<uint16_t>( terrain != nullptr ? terrain->rows : 0 ) );
		}
	}
	const NavGraph *walker = g_NavGraphs[0];
	// Must follow the loop above, as the metaregion and node counts come from the built graph.
	// With no graph both pools are set up for 0.
	g_MetaRegionLinks.Setup( walker != nullptr ? walker->GetMetaRegionCount() : 0 );
	g_RoadblockManager.Init( walker != nullptr ? walker->GetNodeCount() : 0 );
	const Regions *walkerRegions = GetPathingRegions( PATHING_CATEGORY_WALKER );
	if ( walkerRegions != nullptr ) {
		g_RoadblockManager.BuildFromRegions( *walkerRegions );
	}
	if ( g_PathManager != nullptr ) {
		// Comes after the graphs and grids have been built, since the path manager is handed
		// pointers to them.
		g_PathManager->Init( g_TileGridSet.GetGrid( 0 ), g_TileGridSet.GetGrid( 1 ), g_NavGraphs[0], g_NavGraphs[1] );
	}
	// A shortfall does not stop the level. The records that did not fit are left out and the
	// counts are reported on stderr.
	if ( g_RoadblockManager.GetShortfall() > 0 || g_MetaRegionLinks.GetShortfall() > 0 ||
		 g_DynamicNeighborManager.GetShortfall() > 0 ) {
		fprintf( stderr, "Pathing: the level needs more records than the pools hold (%d roadblocks, %d metaregion links, "
						 "%d neighbour links left out)\n",
				 g_RoadblockManager.GetShortfall(), g_MetaRegionLinks.GetShortfall(), g_DynamicNeighborManager.GetShortfall() );
	}
}

/*
================
GameReset_Pathing
================
*/
void GameReset_Pathing() {
	// Neighbour links are removed by area id, so this has to run while the area list is still
	// filled and the graph nodes that hold the links still exist.
	for ( ObstacleArea *area : g_ObstacleAreaManager.GetUsed() ) {
		g_DynamicNeighborManager.RemoveNeighbors( 1, static_cast<int32_t>( area->id ) );
	}
	g_ObstacleAreaManager.Reset();
	if ( g_StaticObstacleManager.IsInitialised() ) {
		g_StaticObstacleManager.Reset();
	}
	if ( g_PathManager != nullptr ) {
		// Freed before the graphs and grids it works on.
		g_PathManager->Free();
	}
	for ( int32_t c = 0; c < NUM_PATHING_CATEGORIES; c++ ) {
		if ( g_NavGraphs[c] != nullptr ) {
			g_NavGraphs[c]->Free();
		}
		TileGrid *grid = g_TileGridSet.GetGrid( c );
		if ( grid != nullptr ) {
			grid->Free();
		}
	}
	if ( g_GroupMove.IsInitialised() ) {
		g_GroupMove.Reset();
	}
	g_DynamicObstacleManager.Reset();
	g_PathPool.Reset();
	// Reset after the graphs are freed, since their nodes hold pointers into the dynamic links.
	g_DynamicNeighborManager.Reset();
	g_RoadblockManager.Reset();
	g_MetaRegionLinks.Reset();
}

static void AddRequest( StateHash &hash, const PathRequest &request ) {
	hash.AddI32( request.category );
	hash.AddU32( request.movementClass );
	hash.AddU32( request.passMask );
	hash.AddBool( request.onObstacle );
	// Pointers enter as present or absent. Their addresses differ from run to run and would make
	// equal states hash differently.
	hash.AddBool( request.obstacle != nullptr );
	hash.AddBool( request.surfaceTriangle != nullptr );
}

// w is left out, so a difference in it alone does not change the hash.
static void AddVector( StateHash &hash, const Q_Vector &v ) {
	hash.AddFloat( v.x );
	hash.AddFloat( v.y );
	hash.AddFloat( v.z );
}

/*
================
PathingStateHash::AddToStateHash
================
*/
void PathingStateHash::AddToStateHash( StateHash &hash ) const {
	for ( const NavGraph *graph : g_NavGraphs ) {
		// A missing graph is hashed as 0 nodes, which keeps the sequence of values well defined.
		const uint32_t count = graph != nullptr ? graph->GetNodeCount() : 0;
		hash.AddU32( count );
		for ( uint32_t i = 0; i < count; i++ ) {
			const NavNode *node = graph->GetNode( static_cast<int32_t>( i ) );
			hash.AddI32( node->closed );
			hash.AddI32( node->dynamicLinkCount );
			for ( const DynamicNeighbourLink *link = node->dynamicLinks; link != nullptr; link = link->next ) {
				hash.AddI32( link->kind );
				hash.AddI32( link->areaId );
				hash.AddU32( link->exitIndex );
				hash.AddU32( link->exitFlags );
			}
		}
	}
	// Counts go in ahead of their lists so that the borders between lists matter. Without them {1,
	// 2} followed by {3} would feed the same values as {1} followed by {2, 3}.
	hash.AddI32( g_RoadblockManager.GetUsedCount() );
	for ( int32_t i = 0; i < g_RoadblockManager.GetUsedCount(); i++ ) {
		const Roadblock *rb = g_RoadblockManager.GetUsed( i );
		hash.AddI32( rb->id );
		hash.AddI32( rb->metaRegionId );
		hash.AddI32( rb->category );
		hash.AddI32( rb->closed );
	}
	hash.AddI32( g_MetaRegionLinks.GetUsedCount() );
	for ( int32_t i = 0; i < g_MetaRegionLinks.GetUsedCount(); i++ ) {
		const MetaRegionLink *link = g_MetaRegionLinks.GetUsed( i );
		hash.AddI32( link->from );
		hash.AddI32( link->to );
		hash.AddI32( link->kind );
		hash.AddI32( link->id );
		hash.AddI32( link->category );
		hash.AddI32( link->movementClass );
	}
	for ( int32_t c = 0; c < 2; c++ ) {
		for ( int32_t m = 0; m < 2; m++ ) {
			for ( uint32_t r = 0; r < g_MetaRegionLinks.GetMetaRegionCount(); r++ ) {
				const Q_BitArray *row = g_MetaRegionLinks.GetReachRow( c, m, r );
				// Whole 32-bit words are hashed, 12 bytes for a row of three, so spare bits in the
				// last word count as well.
				hash.AddBytes( row->GetWords(), row->GetWordCount() * 4 );
			}
		}
	}
	hash.AddI32( g_PathPool.GetUsedCount() );
	// Goes by the used list and not by slot, so two games with equal paths in a different list
	// order hash differently. This is why a saved game restores that order.
	for ( const Path *path = g_PathPool.GetUsedHead(); path != nullptr; path = path->poolNext ) {
		hash.AddI32( path->index );
		// -1 stands for a path without an owner.
		hash.AddI32( path->GetOwner() != nullptr ? path->GetOwner()->GetHandle() : -1 );
		hash.AddFloat( path->length );
		hash.AddU32( path->GetWaypointCount() );
		for ( const Waypoint *w = path->GetFirstWaypoint(); w != nullptr; w = w->next ) {
			hash.AddI32( w->kind );
			AddVector( hash, w->position );
			hash.AddI32( w->obstacleId );
			hash.AddI32( w->ownerKind );
			hash.AddI32( w->ownerHandle );
			hash.AddU32( w->clusterSignature );
		}
	}
	if ( g_PathManager != nullptr ) {
		AddRequest( hash, g_PathManager->GetRequest() );
		const GraphSearcher *searcher = g_PathManager->GetGraphSearcher();
		if ( searcher != nullptr ) {
			AddRequest( hash, searcher->GetRequest() );
		}
		const GridSearcher *grid = g_PathManager->GetGridSearcher();
		if ( grid != nullptr ) {
			AddRequest( hash, grid->GetRequest() );
		}
		const ObstacleSearcher *top = g_PathManager->GetObstacleSearcher();
		// Adds a value in either case, with -1 when there is no searcher or no obstacle, whereas a
		// missing graph or grid searcher adds nothing.
		hash.AddI32( top != nullptr && top->GetObstacle() != nullptr ? top->GetObstacle()->id : -1 );
	}
	// The active list goes before the inactive one, each with its size, so an obstacle that
	// changes lists changes the hash.
	for ( const std::vector<StaticObstacle *> *list :
		  { &g_StaticObstacleManager.GetActiveList(), &g_StaticObstacleManager.GetInactiveList() } ) {
		hash.AddU32( static_cast<uint32_t>( list->size() ) );
		for ( const StaticObstacle *o : *list ) {
			hash.AddI32( o->id );
			hash.AddBool( o->active );
		}
	}
	hash.AddU32( static_cast<uint32_t>( g_ObstacleAreaManager.GetUsed().size() ) );
	for ( const ObstacleArea *area : g_ObstacleAreaManager.GetUsed() ) {
		hash.AddU32( area->id );
		hash.AddBool( area->enabled );
	}
	// The obstacle and group managers add their own state, and add nothing at all while not
	// initialised.
	if ( g_DynamicObstacleManager.IsInitialised() ) {
		g_DynamicObstacleManager.AddToStateHash( hash );
	}
	if ( g_GroupMove.IsInitialised() ) {
		g_GroupMove.AddToStateHash( hash );
	}
}
