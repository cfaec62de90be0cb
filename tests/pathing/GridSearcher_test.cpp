// The grid searcher against a plain linked-list transcription of its search, and its behaviours on small maps.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "GridSearchReference.h"
#include "PathingFixture.h"
#include "pathing/GridSearcher.h"
#include "pathing/ObstacleArea.h"
#include "pathing/Path.h"
#include "pathing/TileGrid.h"
#include "tools/PathingBuilder.h"

namespace {

using gridref::HandMadeAreas;
using gridref::ReferenceGridSearch;
using gridref::SameCell;

void RecordExpansion( PathingCell cell, void *data ) {
	static_cast<std::vector<PathingCell> *>( data )->push_back( cell );
}

float ZeroHeuristic( PathingCell, PathingCell, GridSearcher & ) {
	return 0.0f;
}

float ManhattanHeuristic( PathingCell c, PathingCell g, GridSearcher &s ) {
	return GridSearcher::DefaultHeuristic( c, g, s ) / 16.0f;
}

class GridSearcherTest : public PathingTest {
protected:
	GridSearcher &Searcher() { return *g_PathManager->GetGridSearcher(); }

	Q_Vector Centre( uint16_t x, uint16_t y ) { return CellCentre( world.terrain, PathingCell{ x, y } ); }

	// Runs both searches from start to goal and compares the expansion order and the path cell by cell.
	void ExpectSameAsReference( PathingCell start, PathingCell goal ) {
		GridSearcher			&s = Searcher();
		std::vector<PathingCell> fast;
		s.SetExpandHook( RecordExpansion, &fast );
		const Q_Vector goalPosition = CellCentre( world.terrain, goal );
		Path		  *path = s.SearchCells( start, goal, goalPosition );
		s.SetExpandHook( nullptr, nullptr );
		const bool direct = s.HasDirectPath( CellCentre( world.terrain, start ), goalPosition );
		if ( direct ) {
			ASSERT_NE( nullptr, path );
			EXPECT_TRUE( fast.empty() );
			EXPECT_EQ( 1u, path->GetWaypointCount() );
			g_PathPool.FreePath( path );
			return;
		}
		ReferenceGridSearch			   reference;
		const std::vector<PathingCell> chain = reference.Run( s, start, goal );
		ASSERT_EQ( reference.expanded.size(), fast.size() ) << start.x << "," << start.y << " -> " << goal.x << "," << goal.y;
		for ( size_t i = 0; i < fast.size(); i++ ) {
			ASSERT_TRUE( SameCell( reference.expanded[i], fast[i] ) ) << "expansion " << i;
		}
		if ( chain.size() < 2 ) {
			EXPECT_EQ( nullptr, path );
			return;
		}
		ASSERT_NE( nullptr, path );
		ASSERT_EQ( chain.size() - 1, path->GetWaypointCount() );
		const Waypoint *w = path->GetFirstWaypoint();
		for ( size_t i = 1; i < chain.size(); i++, w = w->next ) {
			const Q_Vector c = CellCentre( world.terrain, chain[i] );
			EXPECT_EQ( c.x, w->position.x );
			EXPECT_EQ( c.y, w->position.y );
		}
		g_PathPool.FreePath( path );
	}
};

// Fast against reference on seeded random maps with walls and exit jumps, under three cost models; the zero
// heuristic keeps hundreds of nodes of equal f open, so blocks split, get skipped and lose their head.
TEST_F( GridSearcherTest, MatchesTheLinkedListSearchOnRandomMapsWithExitJumps ) {
	for ( uint32_t seed = 1; seed <= 12; seed++ ) {
		std::mt19937   random( seed );
		HeightGridForm grid = PathingWorld::Flat( 64, 48, 1.0f );
		for ( uint32_t i = 0; i < 64 * 48 / 4; i++ ) {
			PathingWorld::Block( grid, random() % 64, random() % 48 );
		}
		for ( uint32_t y = 0; y < 48; y++ ) {
			PathingWorld::Block( grid, 31, y ); // a wall only the exits cross
		}
		PathingSettings settings;
		ASSERT_TRUE( StartGame( grid, settings ) );
		HandMadeAreas areas;
		areas.Add( 1, { { 26, 29, 10 }, { 34, 37, 12 }, { 33, 35, 40 } } );
		areas.Add( 2, { { 10, 12, 30 }, { 50, 55, 5 } } );
		Searcher().SizeCandidates();
		EXPECT_EQ( 8u + 4 + 4 + 3 + 3 + 6, Searcher().GetCandidateCapacity() );
		for ( int32_t model = 0; model < 3; model++ ) {
			Searcher().RestoreDefaultCallbacks();
			if ( model == 1 ) {
				Searcher().SetHeuristic( ZeroHeuristic );
			} else if ( model == 2 ) {
				Searcher().SetHeuristic( ManhattanHeuristic );
			}
			for ( int32_t pair = 0; pair < 6; pair++ ) {
				const PathingCell a{ static_cast<uint16_t>( 1 + random() % 30 ), static_cast<uint16_t>( 1 + random() % 48 ) };
				const PathingCell b{ static_cast<uint16_t>( 33 + random() % 32 ), static_cast<uint16_t>( 1 + random() % 48 ) };
				ExpectSameAsReference( a, b );
				if ( HasFatalFailure() ) {
					return;
				}
			}
		}
		areas.Clear();
		GameReset_Pathing();
	}
}

// The sample map: both banks of the river and the ridge, with the Dijkstra-like model that opens thousands of cells.
TEST_F( GridSearcherTest, MatchesTheLinkedListSearchOnTheSampleMap ) {
	ASSERT_TRUE( StartGame( MakeSampleHeightGrid( 256, 2.0f ), MakeSamplePathingSettings() ) );
	const PathingCell pairs[][2] = { { { 2, 2 }, { 250, 250 } }, { { 60, 200 }, { 2, 250 } }, { { 100, 10 }, { 110, 250 } } };
	for ( int32_t model = 0; model < 2; model++ ) {
		Searcher().RestoreDefaultCallbacks();
		if ( model == 1 ) {
			Searcher().SetHeuristic( ManhattanHeuristic );
		}
		for ( const auto &pair : pairs ) {
			ExpectSameAsReference( pair[0], pair[1] );
		}
	}
}

class GridSearcherMapTest : public GridSearcherTest {
protected:
	// 16 × 16, cell size 1: a wall along column 8 from row 0 to row 11.
	void SetUp() override {
		GridSearcherTest::SetUp();
		HeightGridForm grid = PathingWorld::Flat( 16, 16, 1.0f );
		for ( uint32_t y = 0; y < 12; y++ ) {
			PathingWorld::Block( grid, 8, y );
		}
		ASSERT_TRUE( StartGame( grid, PathingSettings() ) );
	}
};

TEST_F( GridSearcherMapTest, FreeLineGivesOneWaypointAtTheExactGoalAndNoneWithoutGoal ) {
	const Q_Vector start( 1.2f, 1.3f, 0.0f ), goal( 5.7f, 14.1f, 3.0f );
	Path		  *path = Searcher().FindPath( start, goal, GetDefaultPathRequest() );
	ASSERT_NE( nullptr, path );
	ASSERT_EQ( 1u, path->GetWaypointCount() );
	EXPECT_EQ( goal.x, path->GetFirstWaypoint()->position.x );
	EXPECT_EQ( goal.y, path->GetFirstWaypoint()->position.y );
	EXPECT_EQ( WAYPOINT_GROUND, path->GetFirstWaypoint()->kind );
	g_PathPool.FreePath( path );

	path = Searcher().FindPathWithoutGoal( start, goal, GetDefaultPathRequest() );
	ASSERT_NE( nullptr, path );
	EXPECT_TRUE( path->IsEmpty() );
	g_PathPool.FreePath( path );
	// withoutGoal holds for one search only.
	path = Searcher().FindPath( start, goal, GetDefaultPathRequest() );
	ASSERT_NE( nullptr, path );
	EXPECT_EQ( 1u, path->GetWaypointCount() );
	g_PathPool.FreePath( path );
}

TEST_F( GridSearcherMapTest, AroundTheWallEndsAtTheGoalCellCentreOnFreeLegs ) {
	const Q_Vector start( 2.5f, 2.5f, 0.0f ), goal( 14.2f, 2.9f, 0.0f );
	Path		  *path = Searcher().FindPath( start, goal, GetDefaultPathRequest() );
	ASSERT_NE( nullptr, path );
	ASSERT_GE( path->GetWaypointCount(), 2u );
	EXPECT_EQ( 14.5f, path->GetLastWaypoint()->position.x );
	EXPECT_EQ( 2.5f, path->GetLastWaypoint()->position.y );
	Q_Vector from = Centre( 3, 3 );
	for ( const Waypoint *w = path->GetFirstWaypoint(); w != nullptr; w = w->next ) {
		EXPECT_TRUE( Searcher().HasDirectPath( from, w->position ) );
		from = w->position;
	}
	// Straightened: it rounds the wall's end, it does not walk every cell.
	EXPECT_LE( path->GetWaypointCount(), 4u );
	g_PathPool.FreePath( path );
	EXPECT_TRUE( Searcher().IsReachable( start, goal, GetDefaultPathRequest() ) );
	EXPECT_EQ( 0, g_PathPool.GetUsedCount() );
}

// A goal walled in on all sides: the path ends at the reached cell with the smallest heuristic, not null.
TEST_F( GridSearcherTest, UnreachableGoalGivesAPartialPathToTheMostPromisingCell ) {
	HeightGridForm grid = PathingWorld::Flat( 16, 16, 1.0f );
	for ( uint32_t x = 10; x <= 14; x++ ) {
		for ( uint32_t y = 4; y <= 8; y++ ) {
			if ( x == 10 || x == 14 || y == 4 || y == 8 ) {
				PathingWorld::Block( grid, x, y );
			}
		}
	}
	ASSERT_TRUE( StartGame( grid, PathingSettings() ) );
	Path *path = Searcher().SearchCells( PathingCell{ 2, 7 }, PathingCell{ 13, 7 }, Centre( 13, 7 ) );
	ASSERT_NE( nullptr, path );
	// Cell (10, 7) (0-based column 9) touches the box's west wall; no reached cell is nearer by the heuristic.
	EXPECT_EQ( Centre( 10, 7 ).x, path->GetLastWaypoint()->position.x );
	EXPECT_EQ( Centre( 10, 7 ).y, path->GetLastWaypoint()->position.y );
	g_PathPool.FreePath( path );
	EXPECT_TRUE( Searcher().IsReachable( Centre( 2, 7 ), Centre( 13, 7 ), GetDefaultPathRequest() ) );
}

// Two walls meeting at a corner: the diagonal between the open cells beside it is refused.
TEST_F( GridSearcherTest, NoCornerCuttingAndClampedCellsAtTheMapEdge ) {
	HeightGridForm grid = PathingWorld::Flat( 8, 8, 1.0f );
	PathingWorld::Block( grid, 3, 4 ); // 1-based (4, 5)
	PathingWorld::Block( grid, 4, 3 ); // 1-based (5, 4)
	ASSERT_TRUE( StartGame( grid, PathingSettings() ) );
	std::vector<PathingCell> expanded;
	Searcher().SetExpandHook( RecordExpansion, &expanded );
	Searcher().SetCellTest( []( int32_t, int32_t, int32_t, GridSearcher & ) { return false; } );
	Path *path = Searcher().SearchCells( PathingCell{ 4, 4 }, PathingCell{ 5, 5 }, Centre( 5, 5 ) );
	ASSERT_NE( nullptr, path );
	// (4, 4) → (5, 5) cuts the corner between two walls; the search goes round.
	ASSERT_GE( expanded.size(), 2u );
	PathingCell parent;
	ASSERT_TRUE( Searcher().GetParent( PathingCell{ 5, 5 }, parent ) );
	EXPECT_FALSE( SameCell( parent, PathingCell{ 4, 4 } ) );
	EXPECT_GE( path->GetWaypointCount(), 2u );
	g_PathPool.FreePath( path );

	// x = map width is cell width + 1: clamped into the grid instead of reading past it.
	Searcher().RestoreDefaultCallbacks();
	expanded.clear();
	path = Searcher().FindPath( Q_Vector( 8.0f, 8.0f, 0.0f ), Q_Vector( 0.5f, 0.5f, 0.0f ), GetDefaultPathRequest() );
	ASSERT_NE( nullptr, path );
	g_PathPool.FreePath( path );
	Searcher().SetExpandHook( nullptr, nullptr );
}

// A search after the stamp wrapped reads no node of an older search.
TEST_F( GridSearcherMapTest, StampWrapClearsOnceAndSearchesAlike ) {
	std::vector<PathingCell> before, after;
	Searcher().SetExpandHook( RecordExpansion, &before );
	Path *path = Searcher().SearchCells( PathingCell{ 3, 3 }, PathingCell{ 15, 3 }, Centre( 15, 3 ) );
	g_PathPool.FreePath( path );
	Searcher().SetStampForTest( 0xffffffffu );
	Searcher().SetExpandHook( RecordExpansion, &after );
	path = Searcher().SearchCells( PathingCell{ 3, 3 }, PathingCell{ 15, 3 }, Centre( 15, 3 ) );
	g_PathPool.FreePath( path );
	Searcher().SetExpandHook( nullptr, nullptr );
	ASSERT_EQ( before.size(), after.size() );
	for ( size_t i = 0; i < before.size(); i++ ) {
		EXPECT_TRUE( SameCell( before[i], after[i] ) );
	}
}

} // namespace
