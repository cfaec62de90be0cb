// The navigation graph, the graph search and the managers that annotate the graph, on maps built by the tools.

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <vector>

#include "PathingFixture.h"
#include "app/StateHash.h"
#include "pathing/GraphSearcher.h"
#include "pathing/ObstacleArea.h"
#include "pathing/Path.h"

namespace {

// 48 × 64 cells of size 1: a dozen 16 × 16 regions.
HeightGridForm DozenRegions() {
	return PathingWorld::Flat( 48, 64, 1.0f );
}

// The dozen-region map with a wall along column 20 from row 0 to row 47: routes from the left half of the
// bottom to the right go round its top end.
HeightGridForm WalledMap() {
	HeightGridForm grid = DozenRegions();
	for ( uint32_t y = 0; y < 48; y++ ) {
		PathingWorld::Block( grid, 20, y );
	}
	return grid;
}

// Every leg of a path is a straight free line, and it ends at the goal.
void ExpectWalkable( const Path &path, const Q_Vector &start, const Q_Vector &goal ) {
	Q_Vector from = start;
	for ( const Waypoint *w = path.GetFirstWaypoint(); w != nullptr; w = w->next ) {
		EXPECT_EQ( WAYPOINT_GROUND, w->kind );
		EXPECT_TRUE( g_PathManager->HasDirectPath( from, w->position, 4 ) ) << from.x << "," << from.y << " -> "
																			<< w->position.x << "," << w->position.y;
		from = w->position;
	}
	ASSERT_NE( nullptr, path.GetLastWaypoint() );
	EXPECT_EQ( goal.x, path.GetLastWaypoint()->position.x );
	EXPECT_EQ( goal.y, path.GetLastWaypoint()->position.y );
}

TEST_F( PathingTest, GameSetUpBuildsGraphsGridsAndManager ) {
	ASSERT_TRUE( StartGame( DozenRegions(), PathingSettings() ) );
	EXPECT_EQ( 12u, g_NavGraphs[0]->GetNodeCount() );
	EXPECT_EQ( 1u, g_NavGraphs[0]->GetMetaRegionCount() );
	EXPECT_EQ( 48, g_TileGridSet.GetGrid( 0 )->GetWidth() );
	EXPECT_TRUE( g_PathManager->IsInitialised() );
	// record count: the larger node count + 2; candidates: the most edges of a node + the 100 exits
	EXPECT_EQ( 14u, g_PathManager->GetGraphSearcher()->GetRecordCount() );
	EXPECT_EQ( 104u, g_PathManager->GetGraphSearcher()->GetCandidateCapacity() );
	const NavNode *node = g_NavGraphs[0]->GetNodeAt( 20.0f, 20.0f );
	ASSERT_NE( nullptr, node );
	EXPECT_EQ( 4, node->id ); // row-major rectangles: the second column of the second row
	EXPECT_EQ( 16.0f, node->bounds.left );
	EXPECT_EQ( 32.0f, node->bounds.top );
	GameReset_Pathing();
	EXPECT_FALSE( g_NavGraphs[0]->IsBuilt() );
	EXPECT_FALSE( g_PathManager->IsInitialised() );
	EXPECT_FALSE( g_TileGridSet.GetGrid( 0 )->IsInitialised() );
}

TEST_F( PathingTest, OpenGroundGivesTheGoalAlone ) {
	ASSERT_TRUE( StartGame( DozenRegions(), PathingSettings() ) );
	const Q_Vector start( 2.5f, 3.5f, 0.0f ), goal( 45.5f, 60.25f, 0.0f );
	Path		  *path = g_PathManager->FindPath( start, goal, GetDefaultPathRequest(), true );
	ASSERT_NE( nullptr, path );
	EXPECT_EQ( 1u, path->GetWaypointCount() );
	ExpectWalkable( *path, start, goal );
	g_PathPool.FreePath( path );

	// Same region: one spare goal record, given back after the search.
	GraphSearcher *searcher = g_PathManager->GetGraphSearcher();
	const uint32_t spares = searcher->GetFreeSpareCount();
	path = g_PathManager->FindPath( Q_Vector( 1.0f, 1.0f, 0.0f ), Q_Vector( 5.0f, 1.0f, 0.0f ), GetDefaultPathRequest(), true );
	ASSERT_NE( nullptr, path );
	EXPECT_EQ( 1u, path->GetWaypointCount() );
	EXPECT_EQ( spares, searcher->GetFreeSpareCount() );
	g_PathPool.FreePath( path );
	// The same point: the start record is the goal, no path.
	EXPECT_EQ( nullptr, g_PathManager->FindPath( start, start, GetDefaultPathRequest(), true ) );
	EXPECT_EQ( spares, searcher->GetFreeSpareCount() );
	// Without the goal: that one waypoint comes off, the path stays.
	path = g_PathManager->FindPathWithoutGoal( Q_Vector( 1.0f, 1.0f, 0.0f ), Q_Vector( 5.0f, 1.0f, 0.0f ), GetDefaultPathRequest() );
	ASSERT_NE( nullptr, path );
	EXPECT_TRUE( path->IsEmpty() );
	g_PathPool.FreePath( path );
}

TEST_F( PathingTest, RoutesBendRoundWallsAndRepeatExactly ) {
	ASSERT_TRUE( StartGame( WalledMap(), PathingSettings() ) );
	const Q_Vector start( 5.5f, 5.5f, 0.0f ), goal( 40.5f, 5.5f, 0.0f );
	Path		  *path = g_PathManager->FindPath( start, goal, GetDefaultPathRequest(), true );
	ASSERT_NE( nullptr, path );
	ASSERT_GE( path->GetWaypointCount(), 2u );
	ExpectWalkable( *path, start, goal );
	// The route climbs past the wall's end.
	bool above = false;
	for ( const Waypoint *w = path->GetFirstWaypoint(); w != nullptr; w = w->next ) {
		above = above || w->position.y >= 48.0f;
	}
	EXPECT_TRUE( above );
	Path *again = g_PathManager->FindPath( start, goal, GetDefaultPathRequest(), true );
	ASSERT_NE( nullptr, again );
	ASSERT_EQ( path->GetWaypointCount(), again->GetWaypointCount() );
	for ( uint32_t i = 0; i < path->GetWaypointCount(); i++ ) {
		EXPECT_EQ( path->GetWaypointAt( i )->position.x, again->GetWaypointAt( i )->position.x );
		EXPECT_EQ( path->GetWaypointAt( i )->position.y, again->GetWaypointAt( i )->position.y );
	}
	g_PathPool.FreePath( again );

	// Rejoining from beside the path puts a connecting leg in front.
	Path *copy = path->Clone();
	ASSERT_NE( nullptr, copy );
	EXPECT_TRUE( g_PathManager->RejoinPath( Q_Vector( 10.5f, 30.5f, 0.0f ), copy ) );
	ExpectWalkable( *copy, Q_Vector( 10.5f, 30.5f, 0.0f ), goal );
	g_PathPool.FreePath( copy );
	g_PathPool.FreePath( path );
}

TEST_F( PathingTest, DirectPathsAndWalkability ) {
	ASSERT_TRUE( StartGame( WalledMap(), PathingSettings() ) );
	struct Case {
		Q_Vector a, b;
		int32_t	 mode;
		bool	 direct;
	};
	const Case cases[] = {
		{ Q_Vector( 1.5f, 1.5f, 0.0f ), Q_Vector( 10.5f, 10.5f, 0.0f ), 4, true },	 // one region, no walk
		{ Q_Vector( 1.5f, 1.5f, 0.0f ), Q_Vector( 40.5f, 1.5f, 0.0f ), 4, false },	 // through the wall
		{ Q_Vector( 1.5f, 50.5f, 0.0f ), Q_Vector( 40.5f, 50.5f, 0.0f ), 1, true },	 // above the wall's end
		{ Q_Vector( 1.5f, 50.5f, 0.0f ), Q_Vector( 40.5f, 50.5f, 0.0f ), 3, false }, // obstacle tops: none yet
		{ Q_Vector( 1.5f, 50.5f, 0.0f ), Q_Vector( 40.5f, 50.5f, 0.0f ), 0, false },
		{ Q_Vector( 1.5f, 50.5f, 0.0f ), Q_Vector( 40.5f, 50.5f, 0.0f ), 5, false },
		{ Q_Vector( 1.5f, 50.5f, 0.0f ), Q_Vector( 48.0f, 50.5f, 0.0f ), 4, false }, // b off the map
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( c.direct, g_PathManager->HasDirectPath( c.a, c.b, c.mode ) ) << c.b.x << " mode " << c.mode;
	}
	EXPECT_TRUE( g_PathManager->IsGroundPositionWalkable( Q_Vector( 47.9f, 63.9f, 0.0f ) ) );
	EXPECT_FALSE( g_PathManager->IsGroundPositionWalkable( Q_Vector( 48.0f, 10.0f, 0.0f ) ) );
	EXPECT_FALSE( g_PathManager->IsGroundPositionWalkable( Q_Vector( 20.5f, 10.0f, 0.0f ) ) );
	EXPECT_FALSE( g_PathManager->IsGroundPositionWalkable( Q_Vector( -0.1f, 10.0f, 0.0f ) ) );
}

// A searcher keeps its node records between searches and tells this search's records from older ones by their
// stamp: a search after many others, over records they left behind, answers bit for bit as a fresh searcher does
// (expansion order, route records and the path's waypoints).
TEST_F( PathingTest, ARecordLeftByAnEarlierSearchDoesNotReachTheNext ) {
	ASSERT_TRUE( StartGame( WalledMap(), PathingSettings() ) );
	GraphSearcher	 *used = g_PathManager->GetGraphSearcher();
	const PathRequest request = GetDefaultPathRequest();
	uint32_t		  state = 12345u;
	const auto		  coordinate = [&state]( float size ) {
		   state = state * 1664525u + 1013904223u;
		   return static_cast<float>( ( state >> 8 ) % 1000u ) / 1000.0f * size;
	};
	for ( int round = 0; round < 40; round++ ) {
		const Q_Vector s( coordinate( 48.0f ), coordinate( 64.0f ), 0.0f );
		const Q_Vector t( coordinate( 48.0f ), coordinate( 64.0f ), 0.0f );
		const NavNode *sn = g_NavGraphs[0]->GetNodeAt( s );
		const NavNode *tn = g_NavGraphs[0]->GetNodeAt( t );
		if ( sn == nullptr || tn == nullptr ) {
			continue;
		}
		SCOPED_TRACE( testing::Message() << "round " << round );
		GraphSearcher fresh;
		fresh.Init( g_NavGraphs[0], g_NavGraphs[1] );
		fresh.SetRequest( request );
		used->SetRequest( request );
		SearchRecord *a = used->Search( sn->id, tn->id, s, t );
		SearchRecord *b = fresh.Search( sn->id, tn->id, s, t );
		ASSERT_EQ( a == nullptr, b == nullptr );
		ASSERT_EQ( fresh.GetExpandedCount(), used->GetExpandedCount() );
		for ( uint32_t i = 0; i < fresh.GetExpandedCount(); i++ ) {
			ASSERT_EQ( fresh.GetExpandedNode( i ), used->GetExpandedNode( i ) );
		}
		for ( ; a != nullptr && b != nullptr; a = a->parent, b = b->parent ) {
			ASSERT_EQ( b->nodeId, a->nodeId );
			ASSERT_EQ( b->position.x, a->position.x );
			ASSERT_EQ( b->position.y, a->position.y );
			ASSERT_EQ( b->g, a->g );
			ASSERT_EQ( b->edgeIndex, a->edgeIndex );
			ASSERT_EQ( b->parent == nullptr, a->parent == nullptr );
		}
		used->ReturnSpares();
		fresh.ReturnSpares();
		// the whole request through the used searcher against one through the fresh searcher
		Path *p = used->FindPath( s, t, request );
		Path *q = fresh.FindPath( s, t, request );
		ASSERT_EQ( p == nullptr, q == nullptr );
		if ( p != nullptr ) {
			ASSERT_EQ( q->GetWaypointCount(), p->GetWaypointCount() );
			for ( uint32_t i = 0; i < p->GetWaypointCount(); i++ ) {
				EXPECT_EQ( q->GetWaypointAt( i )->position.x, p->GetWaypointAt( i )->position.x );
				EXPECT_EQ( q->GetWaypointAt( i )->position.y, p->GetWaypointAt( i )->position.y );
			}
			g_PathPool.FreePath( p );
			g_PathPool.FreePath( q );
		}
	}
}

// The corner nudge of the route's points: a point where exactly one of the four cells meeting at it is blocked
// moves 0.01 away from that cell on both axes; on a cell's side, inside a cell, or with two or four blocked
// cells round it, it stays.
TEST_F( PathingTest, CrossingsNextToOneBlockedCornerMoveAwayFromIt ) {
	HeightGridForm grid = DozenRegions();
	PathingWorld::Block( grid, 10, 10 );
	PathingWorld::Block( grid, 30, 30 );
	PathingWorld::Block( grid, 31, 30 );
	ASSERT_TRUE( StartGame( grid, PathingSettings() ) );
	GraphSearcher *searcher = g_PathManager->GetGraphSearcher();
	searcher->SetRequest( GetDefaultPathRequest() );
	const float d = 0.01f;
	struct Case {
		float x, y, expectX, expectY;
	};
	const Case cases[] = {
		{ 10.0f, 10.0f, 10.0f - d, 10.0f - d }, // the blocked cell up and right
		{ 11.0f, 11.0f, 11.0f + d, 11.0f + d }, // down and left
		{ 11.0f, 10.0f, 11.0f + d, 10.0f - d }, // up and left
		{ 10.0f, 11.0f, 10.0f - d, 11.0f + d }, // down and right
		{ 10.5f, 10.0f, 10.5f, 10.0f },			// on its lower side: two of the four are blocked
		{ 10.0f, 10.5f, 10.0f, 10.5f },			// on its left side
		{ 10.5f, 10.5f, 10.5f, 10.5f },			// inside it
		{ 31.0f, 30.0f, 31.0f, 30.0f },			// between two blocked cells
		{ 5.0f, 5.0f, 5.0f, 5.0f },				// a corner in open ground
		{ 5.5f, 5.5f, 5.5f, 5.5f },
	};
	for ( const Case &c : cases ) {
		SearchRecord start, goal;
		start.Zero();
		goal.Zero();
		start.position = Q_Vector( 2.5f, 2.5f, 0.0f );
		goal.position = Q_Vector( c.x, c.y, 0.0f );
		goal.parent = &start;
		ASSERT_TRUE( searcher->RefineCrossings( &goal ) );
		EXPECT_EQ( c.expectX, goal.position.x ) << c.x << "," << c.y;
		EXPECT_EQ( c.expectY, goal.position.y ) << c.x << "," << c.y;
		EXPECT_EQ( 2.5f, start.position.x );
	}
	searcher->ReturnSpares();
}

TEST_F( PathingTest, SnappingTriesTheNeighboursInOctantOrder ) {
	// A blocked cell (10, 10) inside open ground; only the neighbours named per case stay open.
	struct Case {
		const char *name;
		float		fx, fy;		  // the point inside cell (10, 10)
		int32_t		openX, openY; // the neighbour cells left open (the others blocked), first wins
		int32_t		secondX, secondY;
		float		outX, outY;
	};
	const Case cases[] = {
		// octant 0 (upper-left, nearer the left border): left, then up, then up-left
		{ "octant 0 left first", 0.2f, 0.6f, 9, 10, 10, 11, 9.99f, 10.6f },
		{ "octant 0 up next", 0.2f, 0.6f, 10, 11, 9, 11, 10.2f, 11.01f },
		// octant 2 (upper-right, nearer the top): up, then right
		{ "octant 2 up first", 0.7f, 0.9f, 10, 11, 11, 10, 10.7f, 11.01f },
		// octant 6 (lower-left, nearer the bottom): down first
		{ "octant 6 down first", 0.4f, 0.1f, 10, 9, 9, 10, 10.4f, 9.99f },
		// octant 4 (lower-right, nearer the right border): right first
		{ "octant 4 right first", 0.9f, 0.3f, 11, 10, 10, 9, 11.01f, 10.3f },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		HeightGridForm grid = DozenRegions();
		for ( int32_t dy = -1; dy <= 1; dy++ ) {
			for ( int32_t dx = -1; dx <= 1; dx++ ) {
				const int32_t x = 10 + dx, y = 10 + dy;
				const bool	  open = ( x == c.openX && y == c.openY ) || ( x == c.secondX && y == c.secondY );
				if ( !open ) {
					PathingWorld::Block( grid, static_cast<uint32_t>( x ), static_cast<uint32_t>( y ) );
				}
			}
		}
		GameReset_Pathing();
		ASSERT_TRUE( StartGame( grid, PathingSettings() ) );
		Q_Vector	   out( -1.0f, -1.0f, -1.0f );
		const Q_Vector point( 10.0f + c.fx, 10.0f + c.fy, 3.0f );
		ASSERT_TRUE( g_PathManager->SnapToValidPosition( point, out, 0.01f ) );
		EXPECT_NEAR( c.outX, out.x, 1e-4f );
		EXPECT_NEAR( c.outY, out.y, 1e-4f );
		EXPECT_EQ( 3.0f, out.z );
	}
	// Nothing open around the cell: false, out untouched.
	HeightGridForm grid = DozenRegions();
	for ( uint32_t y = 9; y <= 11; y++ ) {
		for ( uint32_t x = 9; x <= 11; x++ ) {
			PathingWorld::Block( grid, x, y );
		}
	}
	GameReset_Pathing();
	ASSERT_TRUE( StartGame( grid, PathingSettings() ) );
	Q_Vector out( -1.0f, -1.0f, -1.0f );
	EXPECT_FALSE( g_PathManager->SnapToValidPosition( Q_Vector( 10.5f, 10.5f, 0.0f ), out, 0.01f ) );
	EXPECT_EQ( -1.0f, out.x );
}

// The sample map: a river, a ridge with one pass, and the valley behind roadblock 1.
class SampleMapTest : public PathingTest {
protected:
	void SetUp() override {
		PathingTest::SetUp();
		ASSERT_TRUE( StartGame( MakeSampleHeightGrid( 256, 2.0f ), MakeSamplePathingSettings() ) );
	}
};

TEST_F( SampleMapTest, RoadblocksCloseTheirNodesAndTheValley ) {
	const Q_Vector valley( 20.0f, 20.0f, 0.0f ), gate( 81.0f, 40.0f, 0.0f ), plain( 150.0f, 150.0f, 0.0f );
	const Q_Vector beyondRidge( 100.0f, 450.0f, 0.0f ), beyondRiver( 400.0f, 100.0f, 0.0f );
	ASSERT_EQ( 1, g_RoadblockManager.GetUsedCount() );
	const Roadblock *rb = g_RoadblockManager.FindRoadblock( 1 );
	ASSERT_NE( nullptr, rb );
	const NavNode *gateNode = g_NavGraphs[0]->GetNodeAt( gate );
	ASSERT_NE( nullptr, gateNode );
	EXPECT_EQ( rb->metaRegionId, gateNode->metaRegionId );
	const PathRequest &request = GetDefaultPathRequest();
	EXPECT_TRUE( g_PathManager->IsReachable( valley, plain, request ) );
	EXPECT_TRUE( g_PathManager->IsReachable( valley, beyondRidge, request ) );
	EXPECT_FALSE( g_PathManager->IsReachable( valley, beyondRiver, request ) );
	// Links both ways for both movement classes between the gate and each side.
	EXPECT_EQ( 8, g_MetaRegionLinks.GetUsedCount() );

	g_RoadblockManager.SetClosed( 1, 1 );
	EXPECT_FALSE( gateNode->Accepts( 0xffff ) );
	EXPECT_FALSE( gateNode->Accepts( 9 ) );
	EXPECT_EQ( 0, g_MetaRegionLinks.GetUsedCount() );
	EXPECT_FALSE( g_PathManager->IsReachable( valley, plain, request ) );
	EXPECT_EQ( nullptr, g_PathManager->FindPath( valley, plain, request, true ) );
	// Within one metaregion reachability holds whatever is closed.
	EXPECT_TRUE( g_PathManager->IsReachable( gate, Q_Vector( 81.0f, 37.0f, 0.0f ), request ) );
	EXPECT_TRUE( g_PathManager->IsReachable( valley, Q_Vector( 70.0f, 70.0f, 0.0f ), request ) );

	g_RoadblockManager.SetClosed( 1, 0 );
	EXPECT_TRUE( gateNode->Accepts( 9 ) );
	EXPECT_EQ( 8, g_MetaRegionLinks.GetUsedCount() );
	Path *path = g_PathManager->FindPath( valley, beyondRidge, request, true );
	ASSERT_NE( nullptr, path );
	ExpectWalkable( *path, valley, beyondRidge );
	g_PathPool.FreePath( path );
	g_RoadblockManager.SetClosed( 7, 1 ); // no such roadblock: nothing happens
	EXPECT_EQ( 8, g_MetaRegionLinks.GetUsedCount() );
}

TEST_F( SampleMapTest, TheStateHashFollowsRoadblocksAndPaths ) {
	StateHash open;
	g_PathingStateHash.AddToStateHash( open );
	g_RoadblockManager.SetClosed( 1, 1 );
	StateHash closed;
	g_PathingStateHash.AddToStateHash( closed );
	EXPECT_NE( open.Get(), closed.Get() );
	g_RoadblockManager.SetClosed( 1, 0 );
	StateHash reopened;
	g_PathingStateHash.AddToStateHash( reopened );
	EXPECT_EQ( open.Get(), reopened.Get() );
	Path *path = g_PathManager->FindPath( Q_Vector( 20.0f, 20.0f, 0.0f ), Q_Vector( 150.0f, 150.0f, 0.0f ),
										  GetDefaultPathRequest(), true );
	ASSERT_NE( nullptr, path );
	StateHash withPath;
	g_PathingStateHash.AddToStateHash( withPath );
	EXPECT_NE( open.Get(), withPath.Get() );
	g_PathPool.FreePath( path );
}

TEST( MetaRegionLinksTest, LinksKeepTheirOrderAndSharedBits ) {
	MetaRegionLinks links;
	ASSERT_TRUE( links.Init() );
	links.Setup( 4 );
	links.AddLink( 0, 1, 3, 5, 0, 0 );
	links.AddLink( 1, 2, 2, 9, 0, 0 );
	links.AddLink( 0, 1, 3, 5, 0, 0 ); // the same six values: one record
	links.AddLink( 0, 1, 2, 9, 0, 0 ); // the same pair joined by an area too
	links.AddLink( 2, 3, 3, 5, 0, 1 );
	ASSERT_EQ( 4, links.GetUsedCount() );
	links.RemoveLinks( 3, 5 );
	ASSERT_EQ( 2, links.GetUsedCount() );
	EXPECT_EQ( 1, links.GetUsed( 0 )->from );
	EXPECT_EQ( 2, links.GetUsed( 0 )->to );
	EXPECT_EQ( 0, links.GetUsed( 1 )->from );
	EXPECT_TRUE( links.HasDirectLink( 0, 0, 0, 1 ) ); // the area still joins 0 and 1
	EXPECT_FALSE( links.HasDirectLink( 0, 1, 2, 3 ) );
	// Reach rows: 0 reaches 1 and 2 through the remaining links, and itself.
	for ( int32_t to : { 0, 1, 2 } ) {
		EXPECT_TRUE( links.Reaches( 0, 0, 0, to ) ) << to;
	}
	EXPECT_FALSE( links.Reaches( 0, 0, 0, 3 ) );
	EXPECT_TRUE( links.Reaches( 0, 0, 3, 3 ) );
	EXPECT_FALSE( links.Reaches( 0, 0, 2, 0 ) );
	// An exhausted pool adds nothing and counts it.
	for ( int32_t i = 0; i < MetaRegionLinks::POOL_SIZE; i++ ) {
		links.AddLink( i % 4, ( i / 4 ) % 4, 2, 100 + i, 0, 1 );
	}
	EXPECT_EQ( MetaRegionLinks::POOL_SIZE, links.GetUsedCount() );
	EXPECT_GT( links.GetShortfall(), 0 );
	links.Free();
}

TEST_F( PathingTest, NeighbourLinksOfTwoAreasOnOneNode ) {
	ASSERT_TRUE( StartGame( DozenRegions(), PathingSettings() ) );
	NavNode		 *node = g_NavGraphs[0]->GetNode( 0 );
	NavNode		 *other = g_NavGraphs[0]->GetNode( 1 );
	NavNode		 *exitNodes[2][2] = { { node, other }, { node, nullptr } };
	ObstacleExit  exits[2][2];
	ObstacleExit *exitLists[2][2];
	ObstacleArea  areas[2];
	for ( int32_t a = 0; a < 2; a++ ) {
		areas[a].id = static_cast<uint32_t>( a + 1 );
		areas[a].category = 0;
		areas[a].enabled = true;
		areas[a].exitCount = 2;
		areas[a].exits = exitLists[a];
		for ( int32_t e = 0; e < 2; e++ ) {
			exits[a][e].nodes = &exitNodes[a][e];
			exits[a][e].nodeCount = exitNodes[a][e] != nullptr ? 1 : 0;
			exits[a][e].kindBits = 0x200u << e;
			exitLists[a][e] = &exits[a][e];
		}
		ASSERT_TRUE( g_ObstacleAreas.Set( &areas[a] ) );
	}
	g_DynamicNeighborManager.AddNeighbors( 1, 1 );
	g_DynamicNeighborManager.AddNeighbors( 1, 2 );
	g_DynamicNeighborManager.AddNeighbors( 7, 2 ); // other kinds add nothing
	ASSERT_EQ( 2, node->dynamicLinkCount );
	EXPECT_EQ( 1, node->dynamicLinks->areaId );
	EXPECT_EQ( 2, node->dynamicLinks->next->areaId );
	EXPECT_EQ( 1, other->dynamicLinkCount );
	EXPECT_EQ( 1, other->dynamicLinks->exitIndex );
	EXPECT_EQ( 0x400u, other->dynamicLinks->exitFlags );
	g_DynamicNeighborManager.RemoveNeighbors( 1, 1 );
	ASSERT_EQ( 1, node->dynamicLinkCount );
	EXPECT_EQ( 2, node->dynamicLinks->areaId );
	EXPECT_EQ( nullptr, node->dynamicLinks->next );
	EXPECT_EQ( 0, other->dynamicLinkCount );
	EXPECT_EQ( nullptr, other->dynamicLinks );
	EXPECT_EQ( 1, g_DynamicNeighborManager.GetUsedCount() );
	g_DynamicNeighborManager.RemoveNeighbors( 1, 2 );
	g_ObstacleAreas.Clear();
}

TEST( NavNodeTest, CrossingsClampPerAxisAndParallelLinesTakeTheMidpoint ) {
	NavEdge edge;
	edge.p1 = Q_Vector( 4.0f, 0.0f, 0.0f, 1.0f );
	edge.p2 = Q_Vector( 4.0f, 2.0f, 0.0f, 1.0f );
	NavNode node;
	node.edgeCount = 1;
	node.edges = &edge;
	Q_Vector out( 0.0f, 0.0f, 7.0f, 1.0f );
	node.GetEdgeCrossing( 0, Q_Vector( 0.0f, 1.0f, 0.0f ), Q_Vector( 8.0f, 1.5f, 0.0f ), out );
	EXPECT_EQ( 4.0f, out.x );
	EXPECT_FLOAT_EQ( 1.25f, out.y );
	EXPECT_EQ( 7.0f, out.z );
	node.GetEdgeCrossing( 0, Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 8.0f, 8.0f, 0.0f ), out );
	EXPECT_EQ( 2.0f, out.y ); // beyond the end: clamped
	node.GetEdgeCrossing( 0, Q_Vector( 1.0f, 0.0f, 0.0f ), Q_Vector( 1.0f, 5.0f, 0.0f ), out );
	EXPECT_EQ( 4.0f, out.x );
	EXPECT_EQ( 1.0f, out.y ); // parallel: the midpoint
	node.closed = 1;
	EXPECT_FALSE( node.Accepts( 0xffff ) );
	node.closed = 0;
	node.acceptMask = 4;
	EXPECT_FALSE( node.Accepts( 9 ) );
	EXPECT_TRUE( node.Accepts( 4 ) );
	node.edges = nullptr;
}

} // namespace

namespace {

TEST_F( PathingTest, SearchOrderTiesAndTheStartSkip ) {
	ASSERT_TRUE( StartGame( DozenRegions(), PathingSettings() ) );
	GraphSearcher *searcher = g_PathManager->GetGraphSearcher();
	searcher->SetRequest( GetDefaultPathRequest() );
	// From the centre of region 0 to a point of region 4 on the diagonal: the crossings into regions 1 and 3 tie
	// on G + H, and the one inserted first (edge order: region 1) is expanded first.
	const Q_Vector s( 8.0f, 8.0f, 0.0f ), t( 30.0f, 30.0f, 0.0f );
	SearchRecord  *goal = searcher->Search( 0, 4, s, t );
	ASSERT_NE( nullptr, goal );
	ASSERT_GE( searcher->GetExpandedCount(), 3u );
	EXPECT_EQ( 0, searcher->GetExpandedNode( 0 ) );
	EXPECT_EQ( 1, searcher->GetExpandedNode( 1 ) );
	EXPECT_EQ( 3, searcher->GetExpandedNode( 2 ) );
	const SearchRecord *r1 = searcher->GetNodeRecord( 1 );
	const SearchRecord *r3 = searcher->GetNodeRecord( 3 );
	EXPECT_EQ( r1->g + r1->h, r3->g + r3->h );
	// Region 1 and 3 both offer region 0 as a successor; the start is never relaxed, so it keeps no parent.
	EXPECT_EQ( nullptr, searcher->GetNodeRecord( 0 )->parent );
	// Region 4 was reached from region 1 first; the equal cost through region 3 does not replace it.
	EXPECT_EQ( r1, searcher->GetNodeRecord( 4 )->parent );
	// The goal point lies in region 4 away from its crossing: a spare goal record with the exact point.
	EXPECT_EQ( searcher->GetNodeRecord( 4 ), goal->parent );
	EXPECT_EQ( 30.0f, goal->position.x );
	searcher->ReturnSpares();
}

} // namespace

// The open list against a plain linked list walked from its head (insert before the first entry whose key exceeds
// the new one, pop the head, changed entries keep their place): random inserts on few distinct keys so ties abound,
// in-place changes up and down (the list then is no longer sorted), and keys that are not numbers. Popped entries
// come back, so the list runs full and empty again and again and its slots wander to both ends of their room;
// small capacities reach those ends often, the largest holds a whole search's worth.
TEST( SearchOpenListTest, PopsInTheOrderOfAListWalkedFromItsHead ) {
	for ( const uint32_t entries : { 1u, 2u, 5u, 16u, 64u, 300u } ) {
		SearchOpenList open;
		open.Init( entries );
		for ( uint32_t seed = 1; seed <= 100; seed++ ) {
			SCOPED_TRACE( testing::Message() << "capacity " << entries << " seed " << seed );
			open.Clear();
			std::vector<float>	 keys( entries, 0.0f );
			std::vector<bool>	 listed( entries, false );
			std::vector<int32_t> model; // the list, head first
			uint32_t			 state = seed * 2654435761u;
			const auto			 next = [&state]( uint32_t n ) {
				  state = state * 1664525u + 1013904223u;
				  return ( state >> 8 ) % n;
			};
			// runs of inserts and of pops, so the list both fills up and drains
			const uint32_t insertShare = 3 + seed % 5;
			for ( int op = 0; op < 3000; op++ ) {
				const uint32_t what = next( 10 );
				if ( what < insertShare && model.size() < entries ) {
					int32_t e = static_cast<int32_t>( next( entries ) );
					while ( listed[e] ) {
						e = ( e + 1 ) % static_cast<int32_t>( entries );
					}
					keys[e] = next( 40 ) == 0 ? NAN : static_cast<float>( next( 8 ) ) + static_cast<float>( next( 3 ) ) * 0.5f;
					size_t at = 0;
					while ( at < model.size() && !( keys[model[at]] > keys[e] ) ) {
						at++;
					}
					model.insert( model.begin() + static_cast<std::ptrdiff_t>( at ), e );
					listed[e] = true;
					open.Insert( e, keys[e] );
				} else if ( what < insertShare + 2 && !model.empty() ) {
					const int32_t e = model[next( static_cast<uint32_t>( model.size() ) )];
					keys[e] = next( 30 ) == 0 ? NAN : static_cast<float>( next( 12 ) );
					open.Changed( e, keys[e] );
				} else {
					const int32_t expected = model.empty() ? -1 : model.front();
					if ( !model.empty() ) {
						model.erase( model.begin() );
						listed[expected] = false;
					}
					ASSERT_EQ( expected, open.PopFront() ) << "op " << op;
				}
				ASSERT_EQ( model.size(), open.GetCount() );
			}
			for ( const int32_t expected : model ) {
				ASSERT_EQ( expected, open.PopFront() );
			}
			EXPECT_TRUE( open.IsEmpty() );
			EXPECT_EQ( -1, open.PopFront() );
		}
	}
}

// Entries out of range, and one more than the capacity, are refused without touching the list.
TEST( SearchOpenListTest, RefusesEntriesOutOfRangeAndPastTheCapacity ) {
	SearchOpenList open;
	open.Init( 3 );
	open.Insert( -1, 1.0f );
	open.Insert( 3, 1.0f );
	EXPECT_TRUE( open.IsEmpty() );
	open.Insert( 0, 2.0f );
	open.Insert( 1, 1.0f );
	open.Insert( 2, 3.0f );
	open.Insert( 1, 0.0f ); // a fourth entry in a list of three
	EXPECT_EQ( 3u, open.GetCount() );
	open.Changed( 7, 0.0f ); // not in the list
	EXPECT_EQ( 1, open.PopFront() );
	EXPECT_EQ( 0, open.PopFront() );
	EXPECT_EQ( 2, open.PopFront() );
	EXPECT_EQ( -1, open.PopFront() );
	SearchOpenList none;
	none.Init( 0 );
	none.Insert( 0, 1.0f );
	EXPECT_TRUE( none.IsEmpty() );
	EXPECT_EQ( -1, none.PopFront() );
}
