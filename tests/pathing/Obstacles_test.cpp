// Collision grids, walkable obstacle tops, their route tables and areas, and the path manager's searches across them.

#include <gtest/gtest.h>

#include <algorithm>

#include "PathingFixture.h"
#include "base/Q_ByteReader.h"
#include "pathing/GridSearcher.h"
#include "pathing/ObstacleAreaManager.h"
#include "pathing/ObstacleSearcher.h"
#include "pathing/Path.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/data/CollisionMesh.h"
#include "pathing/MeshSource.h"
#include "render/modeldata/Q_Mesh.h"
#include "tools/MeshWriters.h"
#include "tools/RouteTableWriter.h"
#include "tools/SampleBridge.h"

namespace {

ByteSink TablesOf( const CollisionMeshSource &mesh ) {
	ByteSink sink;
	WriteRouteTables( sink, BuildRouteTables( mesh ) );
	return sink;
}

bool LoadTables( StaticObstacle &o, const ByteSink &sink ) {
	Q_ByteReader reader( sink.bytes.data(), static_cast<uint32_t>( sink.bytes.size() ) );
	return o.LoadRouteTables( reader );
}

TEST( CollisionMeshTest, SizeGridAimsAtTheTriangleCountAndKeepsTheFirstTie ) {
	struct Case {
		uint32_t triangles, perCell;
		float	 extentX, extentY; // before the 0.02 margin
		uint32_t cells;
	};
	// 100 / 4 = 25; 101 / 4 = 25.25 → 25; 102 / 4 = 25.5 → 26 (on a 13 × 2 box, where 26 cells fit exactly).
	const Case cases[] = { { 100, 4, 9.98f, 9.98f, 25 }, { 101, 4, 9.98f, 9.98f, 25 }, { 102, 4, 12.98f, 1.98f, 26 } };
	for ( const Case &c : cases ) {
		CollisionMesh mesh;
		mesh.AttachTriangles( nullptr, c.triangles, nullptr, 0 );
		mesh.ComputeBounds( Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ), Q_Vector( c.extentX, c.extentY, 0.0f, 1.0f ) );
		mesh.SizeGrid( c.perCell, CollisionMesh::GRID_XY );
		EXPECT_EQ( c.cells, mesh.GetCountX() * mesh.GetCountY() ) << c.triangles;
		EXPECT_EQ( 1u, mesh.GetCountZ() );
	}
	// Target 6 on a square: k × extent = √6 ≈ 2.45 gives {2, 3} on both axes; (2, 3) comes before (3, 2).
	CollisionMesh mesh;
	mesh.AttachTriangles( nullptr, 24, nullptr, 0 );
	mesh.ComputeBounds( Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ), Q_Vector( 3.98f, 3.98f, 0.0f, 1.0f ) );
	mesh.SizeGrid( 4, CollisionMesh::GRID_XY );
	EXPECT_EQ( 2u, mesh.GetCountX() );
	EXPECT_EQ( 3u, mesh.GetCountY() );
}

// A deck of 8 triangles: line faces never become triangles, cells list descending indices, and a point just below
// the grid's low side still maps to cell 0.
TEST( CollisionMeshTest, BuildsCellsFromEdgesInDescendingOrder ) {
	const CollisionMeshSource deck = MakeDeckMesh( 0.0f, 0.0f, 8.0f, 2.0f, 1.0f, 4, FACE_FLAG_SURFACE_9, FACE_FLAG_SURFACE_9 );
	CollisionMesh			  mesh;
	ASSERT_TRUE( mesh.BuildFromMesh( deck, CollisionMesh::GRID_XY, 4 ) );
	EXPECT_EQ( 8u, mesh.GetTriangleCount() );
	for ( uint32_t i = 0; i < mesh.GetCountX(); i++ ) {
		for ( uint32_t j = 0; j < mesh.GetCountY(); j++ ) {
			const CollisionCell *cell = mesh.GetCell( i, j, 0 );
			ASSERT_GT( cell->triangleCount, 0 );
			for ( int32_t k = 1; k < cell->triangleCount; k++ ) {
				EXPECT_GT( cell->triangleIndices[k - 1], cell->triangleIndices[k] );
			}
		}
	}
	const Q_Vector	   at( 0.0f, 0.0f, 0.0f, 1.0f );
	const Q_Quaternion none;
	EXPECT_EQ( mesh.GetCell( 0, 0, 0 ), mesh.GetCellAt( Q_Vector( -0.011f, 0.5f, 1.0f, 1.0f ), at, none ) );
	EXPECT_EQ( nullptr, mesh.GetCellAt( Q_Vector( -0.011f - 8.02f / static_cast<float>( mesh.GetCountX() ), 0.5f, 1.0f, 1.0f ), at, none ) );
	// Neighbours across shared edges by vertex index: a chain T0 - T1 - T2 - ..., borders null.
	const CollisionTriangle *t = mesh.GetTriangles();
	EXPECT_EQ( nullptr, t[0].neighbour[0] );
	EXPECT_EQ( &t[1], t[0].neighbour[1] );
	EXPECT_EQ( &t[2], t[1].neighbour[0] );
	EXPECT_EQ( &t[0], t[1].neighbour[2] );
	EXPECT_EQ( nullptr, t[1].neighbour[1] );

	CollisionMeshSource broken = deck;
	broken.faces[3].vertices[1] = 99;
	EXPECT_FALSE( mesh.BuildFromMesh( broken, CollisionMesh::GRID_XY, 4 ) );
	broken = deck;
	broken.remap[2] = 40;
	EXPECT_FALSE( mesh.BuildFromMesh( broken, CollisionMesh::GRID_XY, 4 ) );
}

// A strip of four triangles T0 … T3 (two quads), built standalone so nothing smooths its path away.
class StripTest : public PathingTest {
protected:
	CollisionMeshSource strip = MakeDeckMesh( 10.0f, 10.0f, 14.0f, 12.0f, 1.0f, 2, FACE_FLAG_SURFACE_9, 0 );
	StaticObstacle		obstacle;
	ObstacleSearcher	searcher;

	void SetUp() override {
		PathingTest::SetUp();
		ASSERT_TRUE( StartGame( PathingWorld::Flat( 32, 32, 1.0f ), PathingSettings() ) );
		obstacle.id = 7;
		ASSERT_TRUE( obstacle.Build( strip, nullptr, Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ), Q_Quaternion() ) );
		ASSERT_TRUE( LoadTables( obstacle, TablesOf( strip ) ) );
		searcher.Init();
		searcher.SetObstacle( &obstacle );
	}
};

TEST_F( StripTest, SurfaceQueriesHonourTheTwoAndThreeUnitLimits ) {
	const Q_Vector over( 10.5f, 10.2f, 3.0f, 1.0f );
	EXPECT_TRUE( obstacle.IsOnSurface( over, 9 ) );
	EXPECT_FALSE( obstacle.IsOnSurface( Q_Vector( 10.5f, 10.2f, 3.01f, 1.0f ), 9 ) );
	EXPECT_NE( nullptr, obstacle.FindTriangleUnder( Q_Vector( 10.5f, 10.2f, 3.01f, 1.0f ), 9, false ) );
	// Surface bits: 0 takes every triangle, 7 none of these 0x200 faces, 8 is no surface kind.
	EXPECT_NE( nullptr, obstacle.FindTriangleUnder( over, 0, true ) );
	EXPECT_EQ( nullptr, obstacle.FindTriangleUnder( over, 7, true ) );
	EXPECT_EQ( nullptr, obstacle.FindTriangleUnder( over, 8, true ) );
	EXPECT_NE( nullptr, obstacle.FindTriangleUnder( over, 41, true ) ); // 41 mod 32 = 9
	std::vector<CollisionTriangle *> near;
	// 3.0 away is out (the probe's hit carries the plane's rounding, so the test stands just past it).
	obstacle.FindTrianglesNear( Q_Vector( 10.5f, 10.2f, 4.001f, 1.0f ), near, 0 );
	EXPECT_TRUE( near.empty() );
	obstacle.FindTrianglesNear( Q_Vector( 10.5f, 10.2f, 3.99f, 1.0f ), near, 0 );
	EXPECT_EQ( 1u, near.size() );
	EXPECT_EQ( 1.0f, obstacle.GetHeightAt( 12.0f, 11.0f, nullptr, 9 ) );
}

TEST_F( StripTest, RouteWalkPutsKindNineWaypointsOnTheCentroidsBetween ) {
	const Q_Vector start( 10.9f, 10.1f, 1.0f, 1.0f ); // T0 (lower of the first quad)
	const Q_Vector goal( 12.1f, 11.9f, 1.0f, 1.0f );  // T3 (upper of the second quad)
	ASSERT_EQ( 0, obstacle.FindTriangleUnder( start, 9, false )->index );
	ASSERT_EQ( 3, obstacle.FindTriangleUnder( goal, 9, false )->index );
	EXPECT_EQ( 3, searcher.CountHops( start, goal, GetDefaultPathRequest() ) );
	EXPECT_EQ( 0, searcher.CountHops( start, start, GetDefaultPathRequest() ) );
	Path *path = searcher.FindPath( start, goal, GetDefaultPathRequest() );
	ASSERT_NE( nullptr, path );
	ASSERT_EQ( 3u, path->GetWaypointCount() );
	const CollisionTriangle *t = obstacle.triangles;
	const Waypoint			*w = path->GetFirstWaypoint();
	for ( int32_t i = 1; i <= 2; i++, w = w->next ) {
		EXPECT_EQ( WAYPOINT_ON_TOP, w->kind );
		EXPECT_EQ( 7, w->obstacleId );
		EXPECT_EQ( t[i].centroid.x, w->position.x );
		EXPECT_EQ( t[i].centroid.y, w->position.y );
		EXPECT_EQ( 1.0f, w->position.z );
	}
	EXPECT_EQ( goal.x, w->position.x );
	g_PathPool.FreePath( path );
	// Same triangle: only the goal; the goal at the start: nothing.
	path = searcher.FindPath( start, Q_Vector( 10.95f, 10.05f, 1.0f, 1.0f ), GetDefaultPathRequest() );
	ASSERT_NE( nullptr, path );
	EXPECT_EQ( 1u, path->GetWaypointCount() );
	g_PathPool.FreePath( path );
	path = searcher.FindPath( start, start, GetDefaultPathRequest() );
	ASSERT_NE( nullptr, path );
	EXPECT_TRUE( path->IsEmpty() );
	g_PathPool.FreePath( path );
	// Movement class 1 walks pass value 7: these faces carry only 0x200, so its table reaches nothing.
	PathRequest seven = GetDefaultPathRequest();
	seven.movementClass = 1;
	EXPECT_EQ( nullptr, searcher.FindPath( start, goal, seven ) );
	EXPECT_EQ( -1, searcher.CountHops( start, goal, seven ) );
	EXPECT_EQ( 0, g_PathPool.GetUsedCount() );
}

TEST_F( StripTest, StraightLinesAndTheEdgeWhereTheyLeaveTheTop ) {
	const Q_Vector a( 10.5f, 11.0f, 1.0f, 1.0f );
	EXPECT_TRUE( searcher.HasDirectPath( a, Q_Vector( 13.5f, 11.0f, 1.0f, 1.0f ) ) );
	EXPECT_FALSE( searcher.HasDirectPath( a, Q_Vector( 16.0f, 11.0f, 1.0f, 1.0f ) ) );
	ObstacleLine edge;
	edge.start = Q_Vector( -1.0f, -1.0f, -1.0f, 1.0f );
	EXPECT_FALSE( searcher.FindBlockingEdge( edge, a, Q_Vector( 13.5f, 11.0f, 1.0f, 1.0f ), 9 ) );
	EXPECT_EQ( -1.0f, edge.start.x );
	ASSERT_TRUE( searcher.FindBlockingEdge( edge, a, Q_Vector( 16.0f, 11.0f, 1.0f, 1.0f ), 9 ) );
	EXPECT_EQ( 14.0f, edge.start.x );
	EXPECT_EQ( 14.0f, edge.end.x );
	// A surface bit of 0 refuses every neighbour: the first crossed edge blocks.
	ASSERT_TRUE( searcher.FindBlockingEdge( edge, a, Q_Vector( 13.5f, 11.0f, 1.0f, 1.0f ), 0 ) );
}

// Every refused table leaves its class reaching nothing; the other class keeps its table.
TEST_F( StripTest, RouteTablesAreCheckedAtLoad ) {
	const std::vector<RouteTableForm> good = BuildRouteTables( strip );
	typedef void ( *spoilTables_t )( std::vector<RouteTableForm> & );
	typedef void ( *spoilBytes_t )( ByteSink & );
	struct Case {
		const char	 *name;
		spoilTables_t tables;
		spoilBytes_t  bytes;
		bool		  read, class0;
	};
	const Case cases[] = {
		{ "as written", nullptr, nullptr, true, true },
		{ "width not the triangle count", []( std::vector<RouteTableForm> &t ) { t[0].width = 5; }, nullptr, true, false },
		{ "too few words", []( std::vector<RouteTableForm> &t ) { t[0].words.pop_back(); }, nullptr, true, false },
		{ "an edge without neighbour", []( std::vector<RouteTableForm> &t ) { t[0].Set( 0, 3, 0 ); }, nullptr, true, false },
		{ "one table only", []( std::vector<RouteTableForm> &t ) { t.pop_back(); }, nullptr, true, true },
		{ "count past the bytes", nullptr, []( ByteSink &b ) { b.PatchU32( 0, 1000000 ); }, true, true },
		{ "second table cut off", nullptr, []( ByteSink &b ) { b.bytes.resize( b.bytes.size() - 2 ); }, true, true },
		{ "first table cut off", nullptr, []( ByteSink &b ) { b.bytes.resize( 26 ); }, true, false },
		{ "no count", nullptr, []( ByteSink &b ) { b.bytes.resize( 2 ); }, false, false },
	};
	const Q_Vector start( 10.9f, 10.1f, 1.0f, 1.0f ), goal( 12.1f, 11.9f, 1.0f, 1.0f );
	for ( const Case &c : cases ) {
		std::vector<RouteTableForm> tables = good;
		if ( c.tables != nullptr ) {
			c.tables( tables );
		}
		ByteSink sink;
		WriteRouteTables( sink, tables );
		if ( c.bytes != nullptr ) {
			c.bytes( sink );
		}
		EXPECT_EQ( c.read, LoadTables( obstacle, sink ) ) << c.name;
		EXPECT_EQ( c.class0, searcher.IsReachable( start, goal, GetDefaultPathRequest() ) ) << c.name;
		PathRequest seven = GetDefaultPathRequest();
		seven.movementClass = 1;
		// Class 1 reaches nothing on these faces whatever the file says, and a missing class reaches nothing.
		EXPECT_FALSE( searcher.IsReachable( start, goal, seven ) ) << c.name;
	}
}

// A table that reaches the goal from T0 but not from T1 on the way: the walk stops, nothing indexes past an edge.
TEST_F( StripTest, WalksStopWhereAnInconsistentTableLeadsNowhere ) {
	std::vector<RouteTableForm> tables = BuildRouteTables( strip );
	tables[0].Set( 1, 3, ROUTE_UNREACHABLE );
	ByteSink sink;
	WriteRouteTables( sink, tables );
	ASSERT_TRUE( LoadTables( obstacle, sink ) );
	const Q_Vector start( 10.9f, 10.1f, 1.0f, 1.0f ), goal( 12.1f, 11.9f, 1.0f, 1.0f );
	EXPECT_TRUE( searcher.IsReachable( start, goal, GetDefaultPathRequest() ) );
	EXPECT_EQ( -1, searcher.CountHops( start, goal, GetDefaultPathRequest() ) );
	EXPECT_EQ( nullptr, searcher.FindPath( start, goal, GetDefaultPathRequest() ) );
	EXPECT_EQ( 0, g_PathPool.GetUsedCount() );
}

// The test map: a river over columns 14 to 17 that only a deck at height 1 crosses, its exits at x = 12 and x = 20.
class BridgeTest : public PathingTest {
protected:
	CollisionMeshSource deck = MakeDeckMesh( 12.0f, 6.0f, 20.0f, 10.0f, 1.0f, 4, FACE_FLAG_SURFACE_9, FACE_FLAG_SURFACE_9 );
	StaticObstacle	   *bridge = nullptr;
	ObstacleArea	   *area = nullptr;
	int					objectTag = 0;

	void SetUp() override {
		PathingTest::SetUp();
		g_StaticObstacleManager.Init();
		HeightGridForm grid = PathingWorld::Flat( 32, 16, 1.0f );
		for ( uint32_t y = 0; y < 16; y++ ) {
			for ( uint32_t x = 14; x <= 17; x++ ) {
				PathingWorld::Block( grid, x, y );
			}
		}
		ASSERT_TRUE( StartGame( grid, PathingSettings() ) );
		bridge = g_StaticObstacleManager.AddObstacle( deck, &objectTag, Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ), Q_Quaternion() );
		ASSERT_NE( nullptr, bridge );
		ASSERT_TRUE( LoadTables( *bridge, TablesOf( deck ) ) );
		area = g_ObstacleAreaManager.RegisterObstacle( bridge, 0, 0 );
		ASSERT_NE( nullptr, area );
	}
	void TearDown() override {
		PathingTest::TearDown();
		g_StaticObstacleManager.Kill();
	}

	static std::vector<int32_t> Kinds( const Path *path ) {
		std::vector<int32_t> kinds;
		for ( const Waypoint *w = path != nullptr ? path->GetFirstWaypoint() : nullptr; w != nullptr; w = w->next ) {
			kinds.push_back( w->kind );
		}
		return kinds;
	}
	// Runs of equal kinds collapsed: { 1, 1, 8, 9, 10, 1 } becomes { 1, 8, 9, 10, 1 }.
	static std::vector<int32_t> Runs( const std::vector<int32_t> &kinds ) {
		std::vector<int32_t> runs;
		for ( const int32_t k : kinds ) {
			if ( runs.empty() || runs.back() != k ) {
				runs.push_back( k );
			}
		}
		return runs;
	}
};

TEST_F( BridgeTest, ExitsCellsAndConnectivityPerMovementClass ) {
	EXPECT_EQ( 1u, area->id );
	EXPECT_EQ( 1, bridge->footprintId );
	ASSERT_EQ( 2u, area->exitCount );
	EXPECT_EQ( 12.0f, area->exits[0]->firstEnd.x );
	EXPECT_EQ( 20.0f, area->exits[1]->firstEnd.x );
	// The exit edge x = 12, y 6 … 10 passes through cells (13, 7) … (13, 11), 1-based.
	EXPECT_EQ( 5u, area->exits[0]->cellCount );
	EXPECT_TRUE( g_TileGridSet.GetGrid( 0 )->GetCell( 13, 9 )->IsExitCell() );
	EXPECT_FALSE( g_TileGridSet.GetGrid( 0 )->GetCell( 12, 9 )->IsExitCell() );
	EXPECT_TRUE( area->AreExitsConnected( 0, 1, 0 ) );
	EXPECT_TRUE( area->AreExitsConnected( 1, 1, 1 ) );
	EXPECT_FALSE( area->AreExitsConnected( 0, 1, 1 ) ); // pass value 7: not usable
	EXPECT_NEAR( 8.0f, area->GetExitDistance( 0, 1, 0 ), 0.01f );
	EXPECT_EQ( NO_EXIT_PATH, area->GetExitDistance( 0, 1, 1 ) );
	EXPECT_EQ( 0, g_ObstacleAreaManager.FindNearestExit( *area, Q_Vector( 2.0f, 8.0f, 0.0f, 1.0f ), 9 ) );
	EXPECT_EQ( 1, g_ObstacleAreaManager.FindNearestExit( *area, Q_Vector( 30.0f, 8.0f, 0.0f, 1.0f ), 0 ) );
	EXPECT_EQ( -1, g_ObstacleAreaManager.FindNearestExit( *area, Q_Vector( 30.0f, 8.0f, 0.0f, 1.0f ), 7 ) );
	// The crossing of a segment with exit 0; a segment along the edge answers the exit's centre.
	Q_Vector c( 0.0f, 0.0f, 5.0f, 1.0f );
	area->GetExitCrossing( 0, Q_Vector( 8.0f, 7.0f, 0.0f, 1.0f ), Q_Vector( 16.0f, 9.0f, 0.0f, 1.0f ), c );
	EXPECT_FLOAT_EQ( 12.0f, c.x );
	EXPECT_FLOAT_EQ( 8.0f, c.y );
	EXPECT_EQ( 5.0f, c.z );
	area->GetExitCrossing( 0, Q_Vector( 12.0f, 1.0f, 0.0f, 1.0f ), Q_Vector( 12.0f, 3.0f, 0.0f, 1.0f ), c );
	EXPECT_FLOAT_EQ( 8.0f, c.y );
	// The grid searcher's candidates hold every exit cell plus the eight neighbours.
	EXPECT_EQ( 8u + 10u, g_PathManager->GetGridSearcher()->GetCandidateCapacity() );
}

// Where start and goal lie decides the search; the waypoint kinds tell which ran.
TEST_F( BridgeTest, FindPathAndIsReachableDispatch ) {
	CollisionTriangle *onDeck = bridge->FindTriangleUnder( Q_Vector( 13.0f, 8.0f, 1.0f, 1.0f ), 9, false );
	ASSERT_NE( nullptr, onDeck );
	PathRequest standing = GetDefaultPathRequest();
	standing.onObstacle = true;
	standing.obstacle = bridge;
	standing.surfaceTriangle = onDeck;
	PathRequest noTriangle = standing;
	noTriangle.surfaceTriangle = nullptr;
	struct Case {
		const char			*name;
		Q_Vector			 start, goal;
		const PathRequest	*request;
		std::vector<int32_t> runs;
		bool				 reachable;
	};
	const PathRequest &ground = GetDefaultPathRequest();
	const Case		   cases[] = {
				{ "ground", { 2.0f, 2.0f, 0.0f, 1.0f }, { 6.0f, 13.0f, 0.0f, 1.0f }, &ground, { 1 }, true },
				// The deck is straight: the start's region touches the exit, and the top needs no centroid waypoint.
				{ "bank to bank", { 3.0f, 8.0f, 0.0f, 1.0f }, { 28.0f, 8.0f, 0.0f, 1.0f }, &ground, { 8, 10, 1 }, true },
				{ "onto the top", { 3.0f, 8.0f, 0.0f, 1.0f }, { 16.0f, 8.0f, 1.0f, 1.0f }, &ground, { 8, 9 }, true },
				{ "off the top", { 13.0f, 8.0f, 1.0f, 1.0f }, { 28.0f, 8.0f, 0.0f, 1.0f }, &standing, { 10, 1 }, true },
				{ "same top", { 13.0f, 8.0f, 1.0f, 1.0f }, { 19.0f, 8.0f, 1.0f, 1.0f }, &standing, { 9 }, true },
				{ "on a top, no triangle", { 13.0f, 8.0f, 1.0f, 1.0f }, { 28.0f, 8.0f, 0.0f, 1.0f }, &noTriangle, {}, false },
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( c.reachable, g_PathManager->IsReachable( c.start, c.goal, *c.request ) ) << c.name;
		if ( c.runs.empty() ) {
			continue;
		}
		Path *path = g_PathManager->FindPath( c.start, c.goal, *c.request, true );
		ASSERT_NE( nullptr, path ) << c.name;
		const std::vector<int32_t> runs = Runs( Kinds( path ) );
		EXPECT_EQ( c.runs, runs ) << c.name;
		EXPECT_EQ( c.goal.x, path->GetLastWaypoint()->position.x ) << c.name;
		for ( const Waypoint *w = path->GetFirstWaypoint(); w != nullptr; w = w->next ) {
			if ( w->kind >= WAYPOINT_ENTER_TOP ) {
				EXPECT_EQ( bridge->id, w->obstacleId ) << c.name;
				EXPECT_EQ( 1.0f, w->position.z ) << c.name;
			}
		}
		g_PathPool.FreePath( path );
	}
	EXPECT_EQ( 0, g_PathPool.GetUsedCount() );
	EXPECT_EQ( 0.0f, g_PathManager->GetPathDistance( Q_Vector( 3.0f, 8.0f, 0.0f, 1.0f ), Q_Vector( 3.0f, 8.0f, 5.0f, 1.0f ), ground ) );
	EXPECT_NEAR( 11.0f, g_PathManager->GetPathDistance( Q_Vector( 2.0f, 2.0f, 0.0f, 1.0f ), Q_Vector( 2.0f, 13.0f, 0.0f, 1.0f ), ground ), 0.01f );
	// A path whose first waypoint enters a top answers 0.
	EXPECT_EQ( 0.0f, g_PathManager->GetPathDistance( Q_Vector( 3.0f, 8.0f, 0.0f, 1.0f ), Q_Vector( 28.0f, 8.0f, 0.0f, 1.0f ), ground ) );
}

// Switched off, the top is neither found nor crossed; switched on again it answers first.
TEST_F( BridgeTest, SwitchingTheWalkableMeshOffRefusesTheCrossing ) {
	StaticObstacle		   *dropped = nullptr;
	static StaticObstacle **seen;
	seen = &dropped;
	g_StaticObstacleManager.SetDropUnitsHook( []( StaticObstacle *o ) { *seen = o; } );
	const Q_Vector a( 3.0f, 8.0f, 0.0f, 1.0f ), b( 28.0f, 8.0f, 0.0f, 1.0f );
	ASSERT_TRUE( g_PathManager->IsReachable( a, b, GetDefaultPathRequest() ) );
	ASSERT_TRUE( ObjectEnableWalkableMesh( &objectTag, false ) );
	EXPECT_EQ( bridge, dropped );
	EXPECT_FALSE( bridge->active );
	EXPECT_EQ( nullptr, g_StaticObstacleManager.FindObstacleAt( Q_Vector( 16.0f, 8.0f, 1.0f, 1.0f ), 9 ) );
	EXPECT_EQ( bridge, g_StaticObstacleManager.FindObstacle( bridge->id ) );
	EXPECT_FALSE( g_PathManager->IsReachable( a, b, GetDefaultPathRequest() ) );
	EXPECT_EQ( nullptr, g_PathManager->FindPath( a, b, GetDefaultPathRequest(), true ) );
	ASSERT_TRUE( ObjectEnableWalkableMesh( &objectTag, true ) );
	EXPECT_EQ( bridge, g_StaticObstacleManager.GetActiveList().front() );
	Path *path = g_PathManager->FindPath( a, b, GetDefaultPathRequest(), true );
	EXPECT_NE( nullptr, path );
	g_PathPool.FreePath( path );
	EXPECT_FALSE( ObjectEnableWalkableMesh( nullptr, true ) );
}

TEST_F( BridgeTest, DirectLinesBetweenWaypointKindsAndWalkablePositions ) {
	// Both points over the river: the deck joins them (mode 3), the ground does not (mode 4).
	struct Case {
		int32_t kindA, kindB;
		bool	result;
		uint8_t groundStep;
	};
	const Case cases[] = { { 9, 9, true, 0 }, { 9, 10, true, 0 }, { 8, 9, true, 0 }, { 8, 10, true, 0 }, { 10, 1, false, 0 }, { 1, 8, false, 0 }, { 8, 1, false, 1 }, { 9, 1, false, 0 }, { 4, 9, false, 0 }, { 1, 9, false, 0 } };
	Waypoint   a, b;
	a.position = Q_Vector( 14.5f, 8.0f, 1.0f, 1.0f );
	b.position = Q_Vector( 17.5f, 8.5f, 1.0f, 1.0f );
	for ( const Case &c : cases ) {
		a.kind = c.kindA;
		b.kind = c.kindB;
		uint8_t step = 7;
		EXPECT_EQ( c.result, g_PathManager->HasDirectPathBetweenWaypoints( a, b, step ) ) << c.kindA << "," << c.kindB;
		EXPECT_EQ( c.groundStep, step ) << c.kindA << "," << c.kindB;
	}
	EXPECT_FALSE( g_PathManager->HasDirectPath( a.position, b.position, 0 ) );
	EXPECT_FALSE( g_PathManager->HasDirectPath( a.position, b.position, 5 ) );
	// Exactly 1.0 above the deck over the river: walkable though the ground test refuses the cell.
	EXPECT_TRUE( g_PathManager->IsPositionWalkable( Q_Vector( 15.5f, 8.0f, 2.0f, 1.0f ), 9 ) );
	EXPECT_FALSE( g_PathManager->IsPositionWalkable( Q_Vector( 15.5f, 8.0f, 2.01f, 1.0f ), 9 ) );
	EXPECT_FALSE( g_PathManager->IsPositionWalkable( Q_Vector( 15.5f, 3.0f, 0.0f, 1.0f ), 9 ) );
}

// The grid searcher jumps between the exits at 1.5 times the step cost.
TEST_F( BridgeTest, GridSearchCrossesByTheExitJump ) {
	GridSearcher &grid = *g_PathManager->GetGridSearcher();
	Path		 *path = grid.SearchCells( PathingCell{ 3, 9 }, PathingCell{ 29, 9 }, Q_Vector( 28.5f, 8.5f, 0.0f, 1.0f ) );
	ASSERT_NE( nullptr, path );
	EXPECT_EQ( 28.5f, path->GetLastWaypoint()->position.x );
	g_PathPool.FreePath( path );
}

// Two meshes as one: the second's faces and remap entries moved past the first's.
CollisionMeshSource Join( const CollisionMeshSource &a, const CollisionMeshSource &b ) {
	CollisionMeshSource out = a;
	const int32_t		remapBase = static_cast<int32_t>( a.remap.size() );
	const int32_t		positionBase = static_cast<int32_t>( a.positions.size() );
	for ( const Q_Vector &p : b.positions ) {
		out.positions.push_back( p );
	}
	for ( const int32_t r : b.remap ) {
		out.remap.push_back( r + positionBase );
	}
	// Surface faces first (triangle order), then every line face.
	std::vector<CollisionMeshFace> lines;
	out.faces.clear();
	for ( const CollisionMeshSource *m : { &a, &b } ) {
		for ( CollisionMeshFace f : m->faces ) {
			if ( m == &b ) {
				for ( int32_t &v : f.vertices ) {
					v += remapBase;
				}
			}
			( ( f.flags & FACE_FLAG_BLOCKING_LINE ) != 0 ? lines : out.faces ).push_back( f );
		}
	}
	out.faces.insert( out.faces.end(), lines.begin(), lines.end() );
	out.boundsMin = Q_Vector( std::min( a.boundsMin.x, b.boundsMin.x ), std::min( a.boundsMin.y, b.boundsMin.y ), a.boundsMin.z, 1.0f );
	out.boundsMax = Q_Vector( std::max( a.boundsMax.x, b.boundsMax.x ), std::max( a.boundsMax.y, b.boundsMax.y ), a.boundsMax.z, 1.0f );
	return out;
}

// Two rivers, a deck over each; and one obstacle of two separate decks on dry land.
class TwoTopsTest : public PathingTest {
protected:
	StaticObstacle *Add( const CollisionMeshSource &mesh ) {
		StaticObstacle *o = g_StaticObstacleManager.AddObstacle( mesh, nullptr, Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ), Q_Quaternion() );
		EXPECT_NE( nullptr, o );
		ByteSink sink;
		WriteRouteTables( sink, BuildRouteTables( mesh ) );
		Q_ByteReader reader( sink.bytes.data(), static_cast<uint32_t>( sink.bytes.size() ) );
		o->LoadRouteTables( reader );
		EXPECT_NE( nullptr, g_ObstacleAreaManager.RegisterObstacle( o, 0, 0 ) );
		return o;
	}
	void SetUp() override {
		PathingTest::SetUp();
		g_StaticObstacleManager.Init();
		HeightGridForm grid = PathingWorld::Flat( 48, 32, 1.0f );
		for ( uint32_t y = 0; y < 16; y++ ) {
			for ( uint32_t x : { 14u, 15u, 16u, 17u, 30u, 31u, 32u, 33u } ) {
				PathingWorld::Block( grid, x, y );
			}
		}
		ASSERT_TRUE( StartGame( grid, PathingSettings() ) );
	}
	void TearDown() override {
		PathingTest::TearDown();
		g_StaticObstacleManager.Kill();
	}
	static PathRequest StandingOn( StaticObstacle *o, const Q_Vector &at ) {
		PathRequest r = GetDefaultPathRequest();
		r.onObstacle = true;
		r.obstacle = o;
		r.surfaceTriangle = o->FindTriangleUnder( at, 9, false );
		return r;
	}
};

TEST_F( TwoTopsTest, FromOneTopToAnotherLeavesByTheExitThatAvoidsItsOwnArea ) {
	StaticObstacle	 *a = Add( MakeDeckMesh( 12.0f, 6.0f, 20.0f, 10.0f, 1.0f, 4, FACE_FLAG_SURFACE_9, FACE_FLAG_SURFACE_9 ) );
	StaticObstacle	 *b = Add( MakeDeckMesh( 28.0f, 6.0f, 36.0f, 10.0f, 1.0f, 4, FACE_FLAG_SURFACE_9, FACE_FLAG_SURFACE_9 ) );
	const Q_Vector	  start( 15.0f, 8.0f, 1.0f, 1.0f ), goal( 32.0f, 8.0f, 1.0f, 1.0f );
	const PathRequest request = StandingOn( a, start );
	ASSERT_NE( nullptr, request.surfaceTriangle );
	EXPECT_TRUE( g_PathManager->IsReachable( start, goal, request ) );
	Path *path = g_PathManager->FindPath( start, goal, request, true );
	ASSERT_NE( nullptr, path );
	// Off A at its east exit (x = 20; the west one would cross A's own area), onto B at its west exit.
	const Waypoint *leave = nullptr, *enter = nullptr;
	for ( const Waypoint *w = path->GetFirstWaypoint(); w != nullptr; w = w->next ) {
		leave = w->kind == WAYPOINT_LEAVE_TOP && leave == nullptr ? w : leave;
		enter = w->kind == WAYPOINT_ENTER_TOP && leave != nullptr ? w : enter;
	}
	ASSERT_NE( nullptr, leave );
	ASSERT_NE( nullptr, enter );
	EXPECT_EQ( a->id, leave->obstacleId );
	EXPECT_EQ( 20.0f, leave->position.x );
	EXPECT_EQ( b->id, enter->obstacleId );
	EXPECT_EQ( 28.0f, enter->position.x );
	EXPECT_EQ( goal.x, path->GetLastWaypoint()->position.x );
	g_PathPool.FreePath( path );
}

TEST_F( TwoTopsTest, ATopThatDoesNotJoinItsPartsGoesRoundByTheGround ) {
	const CollisionMeshSource parts = Join( MakeDeckMesh( 2.0f, 20.0f, 6.0f, 24.0f, 1.0f, 2, FACE_FLAG_SURFACE_9, FACE_FLAG_SURFACE_9 ),
											MakeDeckMesh( 10.0f, 20.0f, 14.0f, 24.0f, 1.0f, 2, FACE_FLAG_SURFACE_9, FACE_FLAG_SURFACE_9 ) );
	StaticObstacle			 *o = Add( parts );
	ASSERT_EQ( 8u, o->triangleCount );
	ASSERT_EQ( 4u, o->lineCount );
	const Q_Vector	  start( 3.0f, 22.0f, 1.0f, 1.0f ), goal( 13.0f, 22.0f, 1.0f, 1.0f );
	const PathRequest request = StandingOn( o, start );
	EXPECT_TRUE( g_PathManager->IsReachable( start, goal, request ) );
	g_PathManager->GetObstacleSearcher()->SetObstacle( o );
	EXPECT_EQ( -1, g_PathManager->GetObstacleSearcher()->CountHops( start, goal, request ) );
	Path *path = g_PathManager->FindPath( start, goal, request, true );
	ASSERT_NE( nullptr, path );
	std::vector<int32_t> kinds;
	for ( const Waypoint *w = path->GetFirstWaypoint(); w != nullptr; w = w->next ) {
		if ( kinds.empty() || kinds.back() != w->kind ) {
			kinds.push_back( w->kind );
		}
	}
	// Off the first part, over the ground, onto the second.
	ASSERT_GE( kinds.size(), 2u );
	EXPECT_EQ( WAYPOINT_LEAVE_TOP, kinds.front() );
	EXPECT_NE( kinds.end(), std::find( kinds.begin(), kinds.end(), WAYPOINT_ENTER_TOP ) );
	EXPECT_EQ( goal.x, path->GetLastWaypoint()->position.x );
	g_PathPool.FreePath( path );
}

class PoolLimitTest : public PathingTest {};

// A model mesh written by the tools: two surface triangles and a line face, read back and turned into a top.
TEST_F( PoolLimitTest, ModelMeshFacesBecomeTheTopAndItsLines ) {
	MeshForm form;
	form.flags = MESH_FLAG_COLLISION_A;
	MeshComponentForm &p = form.components[MESH_POSITIONS];
	p.values.vectors = { Q_Vector( 0.0f, 0.0f, 2.0f ), Q_Vector( 4.0f, 0.0f, 2.0f ), Q_Vector( 4.0f, 4.0f, 2.0f ), Q_Vector( 0.0f, 4.0f, 2.0f ) };
	p.vertexMap = { 0, 1, 2, 3, 0 };
	form.triangles = { 0, 1, 3, 1, 2, 3, 4, 0, 3 };
	form.hasTriangleValues = true;
	form.triangleValues = { 0x200, 0x200, 0x202 };
	MeshAnimationForm still;
	still.name = "still";
	form.animations.push_back( still );
	ByteSink sink;
	WriteMesh( sink, form );
	Q_ByteReader reader( sink.bytes.data(), static_cast<uint32_t>( sink.bytes.size() ) );
	Q_Mesh		 mesh;
	ASSERT_TRUE( mesh.ReadChunk( reader ) );
	CollisionMeshSource source;
	ASSERT_TRUE( CollisionMeshSourceFromMesh( mesh, source ) );
	ASSERT_EQ( 3u, source.faces.size() );
	StaticObstacle o;
	ASSERT_TRUE( o.Build( source, nullptr, Q_Vector( 10.0f, 20.0f, 0.0f, 1.0f ), Q_Quaternion() ) );
	EXPECT_EQ( 2u, o.triangleCount );
	ASSERT_EQ( 1u, o.lineCount );
	// Corners 0 and 1 of the line face coincide (vertices 4 and 0 share position 0): the line runs to corner 2.
	EXPECT_EQ( 10.0f, o.lines[0].start.x );
	EXPECT_EQ( 24.0f, o.lines[0].end.y );
	EXPECT_EQ( 0x202u, o.lineFlags[0] );
	EXPECT_EQ( 2.0f, o.GetHeightAt( 12.0f, 21.0f, nullptr, 9 ) );
	EXPECT_NE( nullptr, o.FindTriangleUnder( Q_Vector( 13.0f, 23.0f, 2.0f, 1.0f ), 9, true ) );
}

// The 51st walkable mesh and an obstacle with more exits than the pool holds are refused, never a null record.
TEST_F( PoolLimitTest, FullPoolsRefuseAndLog ) {
	g_StaticObstacleManager.Init();
	ASSERT_TRUE( StartGame( PathingWorld::Flat( 32, 32, 1.0f ), PathingSettings() ) );
	const CollisionMeshSource small = MakeDeckMesh( 1.0f, 1.0f, 3.0f, 3.0f, 1.0f, 1, FACE_FLAG_SURFACE_9, 0 );
	for ( int32_t i = 0; i < StaticObstacleManager::POOL_SIZE; i++ ) {
		ASSERT_NE( nullptr, g_StaticObstacleManager.AddObstacle( small, nullptr, Q_Vector(), Q_Quaternion() ) );
	}
	EXPECT_EQ( nullptr, g_StaticObstacleManager.AddObstacle( small, nullptr, Q_Vector(), Q_Quaternion() ) );
	EXPECT_EQ( 1, g_StaticObstacleManager.GetRefusedCount() );
	// Front insertion: the last added answers first.
	EXPECT_EQ( 49, g_StaticObstacleManager.GetActiveList().front()->id );
	g_StaticObstacleManager.Reset();

	CollisionMeshSource many = small;
	for ( int32_t i = 0; i < 101; i++ ) {
		CollisionMeshFace line;
		line.flags = FACE_FLAG_BLOCKING_LINE | FACE_FLAG_SURFACE_9;
		line.vertices[0] = line.vertices[1] = 0;
		line.vertices[2] = 1;
		many.faces.push_back( line );
	}
	StaticObstacle *o = g_StaticObstacleManager.AddObstacle( many, nullptr, Q_Vector(), Q_Quaternion() );
	ASSERT_NE( nullptr, o );
	EXPECT_EQ( 101u, o->lineCount );
	EXPECT_EQ( nullptr, g_ObstacleAreaManager.RegisterObstacle( o, 0, 0 ) );
	EXPECT_EQ( 100, g_ObstacleAreaManager.GetFreeExitCount() );
	// A mesh whose faces name vertices past its arrays gets no walkable top.
	CollisionMeshSource broken = small;
	broken.faces[0].vertices[2] = 50;
	EXPECT_EQ( nullptr, g_StaticObstacleManager.AddObstacle( broken, nullptr, Q_Vector(), Q_Quaternion() ) );
	GameReset_Pathing();
	g_StaticObstacleManager.Kill();
}

} // namespace

// The sample bridge as the data set ships it: its model's deck mesh read back through the mesh reader and its route
// tables from the lookup entry, laid across the sample map's river.
class SampleBridgeTest : public PathingTest {
protected:
	StaticObstacle *bridge = nullptr;
	int				objectTag = 0;

	void SetUp() override {
		PathingTest::SetUp();
		g_StaticObstacleManager.Init();
		ASSERT_TRUE( StartGame( MakeSampleHeightGrid( 256, 2.0f ), MakeSamplePathingSettings() ) );
		ByteSink model;
		WriteMesh( model, SampleBridgeMeshForm() );
		Q_ByteReader meshReader( model.bytes.data(), static_cast<uint32_t>( model.bytes.size() ) );
		ASSERT_TRUE( mesh.ReadChunk( meshReader ) );
		CollisionMeshSource deck;
		ASSERT_TRUE( CollisionMeshSourceFromMesh( mesh, deck ) );
		bridge = g_StaticObstacleManager.AddObstacle( deck, &objectTag, Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ), Q_Quaternion() );
		ASSERT_NE( nullptr, bridge );
		const std::vector<uint8_t> tables = SampleBridgeRouteTables();
		Q_ByteReader			   tableReader( tables.data(), static_cast<uint32_t>( tables.size() ) );
		ASSERT_TRUE( bridge->LoadRouteTables( tableReader ) );
		ASSERT_NE( nullptr, g_ObstacleAreaManager.RegisterObstacle( bridge, 0, 0 ) );
	}
	void TearDown() override {
		PathingTest::TearDown();
		g_StaticObstacleManager.Kill();
	}

	Q_Mesh mesh;
};

TEST_F( SampleBridgeTest, BankToBankOverTheDeckUntilTheWalkableMeshIsSwitchedOff ) {
	const Q_Vector west( 200.0f, 240.0f, 0.0f, 1.0f ), east( 300.0f, 270.0f, 0.0f, 1.0f );
	EXPECT_EQ( 10u, bridge->triangleCount );
	EXPECT_EQ( 2u, bridge->lineCount );
	ASSERT_TRUE( g_PathManager->IsReachable( west, east, GetDefaultPathRequest() ) );
	Path *path = g_PathManager->FindPath( west, east, GetDefaultPathRequest(), true );
	ASSERT_NE( nullptr, path );
	// Ground to the west exit, onto the deck, off at the east exit, ground to the goal.
	bool entered = false, left = false;
	for ( const Waypoint *w = path->GetFirstWaypoint(); w != nullptr; w = w->next ) {
		if ( w->kind == WAYPOINT_ENTER_TOP ) {
			EXPECT_FALSE( left );
			EXPECT_EQ( bridge->id, w->obstacleId );
			entered = true;
		} else if ( w->kind == WAYPOINT_LEAVE_TOP ) {
			EXPECT_TRUE( entered );
			left = true;
		}
	}
	EXPECT_TRUE( entered && left );
	EXPECT_EQ( east.x, path->GetLastWaypoint()->position.x );
	g_PathPool.FreePath( path );

	ASSERT_TRUE( ObjectEnableWalkableMesh( &objectTag, false ) );
	EXPECT_FALSE( g_PathManager->IsReachable( west, east, GetDefaultPathRequest() ) );
	EXPECT_EQ( nullptr, g_PathManager->FindPath( west, east, GetDefaultPathRequest(), true ) );
	EXPECT_EQ( 0, g_PathPool.GetUsedCount() );
}
