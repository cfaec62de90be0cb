// The grid line walk, the tile grid's cell rules, and paths with their pools.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "pathing/Formation.h"
#include "pathing/GridLineWalk.h"
#include "pathing/GroupMove.h"
#include "pathing/Path.h"
#include "pathing/PathPool.h"
#include "pathing/TileGrid.h"
#include "pathing/data/PathingTerrain.h"

namespace {

// Tests the grid line walk, the one-based cell rules of the tile grid, and paths together with the
// pools that feed them. The walk tests hand a Recorder to the walk as its context pointer, and the
// Record callback fills it with the visited cells for comparison. The path tests share the global
// g_PathPool, which their fixture initialises before each test and releases after it, so indexes
// and used counts start afresh. Paths draw their waypoints from the waypoint pool inside
// g_PathPool, so several tests end by checking its used count to show that everything taken went
// back.
typedef std::vector<std::pair<int32_t, int32_t>> Cells;

struct Recorder {
	Cells	cells;
	// Call indexes start at 0, so the default of -1 matches no call and the walk runs to its end.
	int32_t refuseAt = -1; // index of the call that refuses
};

// The cell is stored before the answer is worked out, so a refused cell is recorded too. With
// refuseAt = 2 the third call makes size 3, 3 - 1 equals 2, and the callback returns false with
// three cells stored.
bool Record( int32_t x, int32_t y, int32_t weight, void *context ) {
	Recorder *r = static_cast<Recorder *>( context );
	EXPECT_EQ( 1, weight );
	r->cells.push_back( { x, y } );
	return static_cast<int32_t>( r->cells.size() ) - 1 != r->refuseAt;
}

TEST( GridLineWalkTest, VisitsTheCellsOfTheSegmentInOrder ) {
	struct Case {
		const char *name;
		float		x0, y0, x1, y1;
		Cells		cells;
	};
	// In the shallow case y rises by 1 over 3 columns and reaches 1.0 at x = 2.75, still inside
	// column 2, so (2, 1) comes before (3, 1). The steep case is the same line with x and y
	// swapped. The order of the cells is compared as well as the set.
	const Case cases[] = {
		{ "inside one cell", 0.2f, 0.3f, 0.7f, 0.9f, { { 0, 0 } } },
		{ "along a row", 0.5f, 2.5f, 3.5f, 2.5f, { { 0, 2 }, { 1, 2 }, { 2, 2 }, { 3, 2 } } },
		{ "along a row backward", 3.5f, 0.5f, 0.5f, 0.5f, { { 3, 0 }, { 2, 0 }, { 1, 0 }, { 0, 0 } } },
		{ "along a column", 1.5f, 0.5f, 1.5f, 2.5f, { { 1, 0 }, { 1, 1 }, { 1, 2 } } },
		{ "shallow, x-major", 0.5f, 0.25f, 3.5f, 1.25f, { { 0, 0 }, { 1, 0 }, { 2, 0 }, { 2, 1 }, { 3, 1 } } },
		{ "steep, y-major", 0.25f, 0.5f, 1.25f, 3.5f, { { 0, 0 }, { 0, 1 }, { 0, 2 }, { 1, 2 }, { 1, 3 } } },
		{ "through exact corners: diagonal steps, no side cells", 0.5f, 0.5f, 2.5f, 2.5f, { { 0, 0 }, { 1, 1 }, { 2, 2 } } },
		{ "|dx| = |dy| downward", 2.5f, 2.5f, 0.5f, 0.5f, { { 2, 2 }, { 1, 1 }, { 0, 0 } } },
	};
	for ( const Case &c : cases ) {
		// Puts the case name into a failure message, since all cases fail on the same source
		// lines.
		SCOPED_TRACE( c.name );
		Recorder r;
		EXPECT_TRUE( GridLineWalk::Walk( c.x0, c.y0, c.x1, c.y1, 1.0f, 1.0f, Record, &r ) );
		EXPECT_EQ( c.cells, r.cells );
	}
}

TEST( GridLineWalkTest, StopsAtTheFirstRefusedCell ) {
	// Index 0 is the start cell, so the walk must ask about that one too and not just about the
	// cells it steps into. Index 2 refuses in the middle of the five-cell shallow line.
	for ( int32_t refuse : { 0, 2 } ) {
		Recorder r;
		r.refuseAt = refuse;
		EXPECT_FALSE( GridLineWalk::Walk( 0.5f, 0.25f, 3.5f, 1.25f, 1.0f, 1.0f, Record, &r ) );
		EXPECT_EQ( static_cast<size_t>( refuse + 1 ), r.cells.size() );
	}
	Recorder row;
	row.refuseAt = 0;
	EXPECT_FALSE( GridLineWalk::WalkRow( 5, 9, 1, Record, &row ) );
	EXPECT_EQ( 1u, row.cells.size() );
}

TEST( GridLineWalkTest, CellSizeScalesTheWalk ) {
	Recorder r;
	// With cells of size 2 the start 1.0 / 2 = 0.5 falls in cell 0, and the end (7 / 2, 3 / 2) =
	// (3.5, 1.5) falls in cell (3, 1). The walk's cells are zero-based, unlike those of the tile
	// grid below.
	EXPECT_TRUE( GridLineWalk::Walk( 1.0f, 1.0f, 7.0f, 3.0f, 2.0f, 2.0f, Record, &r ) );
	ASSERT_FALSE( r.cells.empty() );
	EXPECT_EQ( std::make_pair( 0, 0 ), r.cells.front() );
	EXPECT_EQ( std::make_pair( 3, 1 ), r.cells.back() );
}

TEST( TileGridTest, CellsAreOneBasedAndCentred ) {
	const PathingTerrain terrain = PathingTerrain::Make( 8, 8, 2.0f );
	const PathingCell	 first = CellFromPosition( terrain, Q_Vector( 1.9f, 0.0f, 0.0f ) );
	EXPECT_EQ( 1, first.x );
	EXPECT_EQ( 1, first.y );
	// A position on a border belongs to the higher cell: 2.0 / 2 = 1 gives cell 2, while 1.9 above
	// stays in cell 1. 15.99 / 2 rounds down to 7, which is cell 8, the last one.
	const PathingCell border = CellFromPosition( terrain, Q_Vector( 2.0f, 15.99f, 0.0f ) );
	EXPECT_EQ( 2, border.x );
	EXPECT_EQ( 8, border.y );
	const Q_Vector centre = CellCentre( terrain, first );
	EXPECT_EQ( 1.0f, centre.x );
	EXPECT_EQ( 1.0f, centre.y );
	EXPECT_EQ( 0.0f, centre.z );

	TileGrid empty;
	// A grid of no cells initialises successfully, but its Free returns false; the 3 by 2 grid
	// below returns true.
	EXPECT_TRUE( empty.Init( 0, 0 ) );
	EXPECT_FALSE( empty.Free() );
	TileGrid grid;
	ASSERT_TRUE( grid.Init( 3, 2 ) );
	// The last valid cell is (3, 2) itself because indexes start at 1. Column 0 and column 4 both
	// give null instead of a neighbouring cell.
	EXPECT_EQ( 0, grid.GetCell( 3, 2 )->flags );
	EXPECT_EQ( nullptr, grid.GetCell( 4, 1 ) );
	EXPECT_EQ( nullptr, grid.GetCell( 0, 1 ) );
	EXPECT_TRUE( grid.Free() );
}

class PathPoolTest : public ::testing::Test {
protected:
	// A fatal failure here makes gtest skip the test body, so no test runs on a pool that did not
	// initialise.
	void SetUp() override { ASSERT_TRUE( g_PathPool.Init() ); }
	void TearDown() override { g_PathPool.Release(); }
};

TEST_F( PathPoolTest, AllocationOrderAndIndexes ) {
	Path *a = g_PathPool.AllocatePath();
	Path *b = g_PathPool.AllocatePath();
	ASSERT_NE( nullptr, a );
	EXPECT_EQ( 0, a->index );
	EXPECT_EQ( 1, b->index );
	EXPECT_EQ( b, g_PathPool.GetUsedHead() ); // prepended to the used list
	g_PathPool.FreePath( a );
	g_PathPool.FreePath( nullptr );
	EXPECT_EQ( a, g_PathPool.AllocatePath() ); // freed paths go to the front of the free list
	// Index 1 is still held by b, so asking for it by number gives null instead of sharing the
	// path.
	EXPECT_EQ( nullptr, g_PathPool.AllocatePathWithIndex( 1 ) );
	Path *c = g_PathPool.AllocatePathWithIndex( 500 );
	ASSERT_NE( nullptr, c );
	EXPECT_EQ( c, g_PathPool.FindUsedPath( 500 ) );
	EXPECT_EQ( nullptr, g_PathPool.FindUsedPath( 501 ) );
	EXPECT_EQ( nullptr, g_PathPool.AllocatePathWithIndex( 1000 ) );
	// Three paths are still out at this point; Reset takes them back without a FreePath for each.
	EXPECT_TRUE( g_PathPool.Reset() );
	EXPECT_EQ( 0, g_PathPool.GetUsedCount() );
}

// A program plays the menu scene, then the game, without making its pools again: a reset pool must hand out what
// a fresh one does, or two machines whose menus ran for different times part when the first paths are made.
TEST_F( PathPoolTest, AResetPoolHandsOutWhatAFreshPoolDoes ) {
	GroupMove groups;
	ASSERT_TRUE( groups.Init() );
	FormationPool &formations = groups.GetFormationPool();
	ASSERT_TRUE( formations.Init() );
	// Each pool hands out a different kind of value, so take turns an index, pointer or handle
	// into a uint64_t and give turns it back. The lambdas capture nothing, which lets them convert
	// to plain function pointers; the GroupMove is passed in for that reason.
	struct Pool {
		const char *name;
		uint64_t ( *take )( GroupMove & );
		void ( *give )( GroupMove &, uint64_t );
	};
	// Waypoints and groups are compared by address, so for them the test also needs Reset to leave
	// the pool's memory in place.
	const Pool pools[] = {
		{ "paths", []( GroupMove & ) { return static_cast<uint64_t>( g_PathPool.AllocatePath()->index ); },
		  []( GroupMove &, uint64_t v ) { g_PathPool.FreePath( g_PathPool.FindUsedPath( static_cast<int32_t>( v ) ) ); } },
		{ "waypoints", []( GroupMove & ) { return reinterpret_cast<uint64_t>( g_PathPool.GetWaypointPool().Allocate() ); },
		  []( GroupMove &, uint64_t v ) { g_PathPool.FreeWaypoint( reinterpret_cast<Waypoint *>( v ) ); } },
		{ "groups", []( GroupMove &g ) { return reinterpret_cast<uint64_t>( g.AllocGroup() ); },
		  []( GroupMove &g, uint64_t v ) { g.FreeGroup( reinterpret_cast<MoveGroup *>( v ) ); } },
		{ "formation handles", []( GroupMove &g ) { return static_cast<uint64_t>( g.GetFormationPool().Alloc() ); },
		  []( GroupMove &g, uint64_t v ) { g.GetFormationPool().Free( static_cast<uint32_t>( v ) ); } },
	};
	for ( const Pool &pool : pools ) {
		std::vector<uint64_t> fresh;
		for ( int i = 0; i < 3; i++ ) {
			fresh.push_back( pool.take( groups ) );
		}
		// a history: more taken, some given back out of order, more taken
		std::vector<uint64_t> taken;
		for ( int i = 0; i < 5; i++ ) {
			taken.push_back( pool.take( groups ) );
		}
		// Giving back in this order leaves the free list in a different order from a fresh pool. A
		// Reset that only returned the used entries would keep that disorder and fail the
		// comparison below.
		pool.give( groups, taken[3] );
		pool.give( groups, fresh[1] );
		pool.give( groups, taken[0] );
		pool.take( groups );
		// Paths and waypoints belong to g_PathPool, groups and formation handles to groups, so
		// both are reset whichever pool is under test.
		g_PathPool.Reset();
		groups.Reset();
		std::vector<uint64_t> again;
		for ( int i = 0; i < 3; i++ ) {
			again.push_back( pool.take( groups ) );
		}
		EXPECT_EQ( fresh, again ) << pool.name;
		// The three values in again are still taken; this second reset gives the next pool in the
		// table a clean start.
		g_PathPool.Reset();
		groups.Reset();
	}
	groups.Kill();
}

TEST_F( PathPoolTest, ExhaustedPoolsAnswerNullAndCallersGiveBack ) {
	std::vector<Path *> paths;
	for ( int32_t i = 0; i < PathPool::PATH_COUNT; i++ ) {
		paths.push_back( g_PathPool.AllocatePath() );
		ASSERT_NE( nullptr, paths.back() );
	}
	EXPECT_EQ( nullptr, g_PathPool.AllocatePath() );
	// The path pool is empty here, so without this loop the two allocations below would return
	// null.
	for ( Path *p : paths ) {
		g_PathPool.FreePath( p );
	}

	Path *path = g_PathPool.AllocatePath();
	Path *other = g_PathPool.AllocatePath();
	// Leaves exactly two plain waypoints for other, whose third append must then fail and leave
	// its count at 2.
	for ( uint32_t i = 0; i < WaypointPool::PLAIN_COUNT - 2; i++ ) {
		ASSERT_TRUE( path->AppendWaypoint( Q_Vector( static_cast<float>( i ), 0.0f, 0.0f ) ) );
	}
	ASSERT_TRUE( other->AppendWaypoint( Q_Vector( 1.0f, 1.0f, 0.0f ) ) );
	ASSERT_TRUE( other->AppendWaypoint( Q_Vector( 2.0f, 1.0f, 0.0f ) ) );
	EXPECT_FALSE( other->AppendWaypoint( Q_Vector( 3.0f, 1.0f, 0.0f ) ) );
	EXPECT_EQ( 2u, other->GetWaypointCount() );
	EXPECT_EQ( nullptr, g_PathPool.GetWaypointPool().Allocate() );
	// The clone runs out after taking some waypoints and gives them and itself back.
	const int32_t usedPaths = g_PathPool.GetUsedCount();
	// Freeing other returns its two waypoints. The clone needs PLAIN_COUNT - 2 of them, so it gets
	// two and fails on the third. Of the two paths counted in usedPaths only path remains, hence
	// the - 1.
	g_PathPool.FreePath( other );
	EXPECT_EQ( nullptr, path->Clone() );
	EXPECT_EQ( usedPaths - 1, g_PathPool.GetUsedCount() );
	EXPECT_EQ( WaypointPool::PLAIN_COUNT - 2, g_PathPool.GetWaypointPool().GetUsedCount() );
}

TEST_F( PathPoolTest, LengthLegsAndAdvance ) {
	Path *path = g_PathPool.AllocatePath();
	// An empty path is valid input: Smooth returns false and UpdateLength gives 0.
	EXPECT_FALSE( path->Smooth( Q_Vector() ) );
	path->UpdateLength( Q_Vector() );
	EXPECT_EQ( 0.0f, path->length );
	ASSERT_TRUE( path->AppendNewWaypoint( Q_Vector( 3.0f, 0.0f, 0.0f ), WAYPOINT_GROUND ) );
	ASSERT_TRUE( path->AppendWaypoint( Q_Vector( 3.0f, 4.0f, 0.0f ) ) );
	// The legs run from the origin to (3, 0) and on to (3, 4), so the length is 3 + 4 = 7 and the
	// second leg points along +y.
	path->UpdateLegDirections( Q_Vector( 0.0f, 0.0f, 0.0f ) );
	path->UpdateLength( Q_Vector( 0.0f, 0.0f, 0.0f ) );
	EXPECT_FLOAT_EQ( 7.0f, path->length );
	EXPECT_NEAR( 1.0f, path->GetWaypointAt( 1 )->legDirection.y, 1e-4f );
	EXPECT_EQ( nullptr, path->GetWaypointAt( 2 ) );

	// The reach test: past the line across the leg and within 2.0 in height.
	struct Case {
		Q_Vector position;
		bool	 reached;
	};
	// The first leg runs along +x to x = 3, so 3.5 is past the line and 2.5 is not. The height
	// limit is exclusive: a difference of 1.9 passes and 2.0 fails.
	const Case cases[] = { { Q_Vector( 3.5f, 0.0f, 0.0f ), true },
						   { Q_Vector( 2.5f, 0.0f, 0.0f ), false },
						   { Q_Vector( 3.5f, 0.0f, 1.9f ), true },
						   { Q_Vector( 3.5f, 0.0f, 2.0f ), false } };
	for ( const Case &c : cases ) {
		EXPECT_EQ( c.reached, path->HasReachedFirstWaypoint( c.position ) );
	}

	// Fetched before advancing, because afterwards the same waypoint is at index 0.
	Waypoint *second = path->GetWaypointAt( 1 );
	EXPECT_EQ( second, path->AdvanceWaypoint() );
	EXPECT_TRUE( path->advanced );
	// The reached waypoint becomes current, and the length drops by its leg: 7 - 3 = 4.
	EXPECT_EQ( 3.0f, path->current.position.x );
	EXPECT_FLOAT_EQ( 4.0f, path->length );
	// Advancing past the last waypoint returns null, empties the path and leaves no waypoint in
	// use.
	EXPECT_EQ( nullptr, path->AdvanceWaypoint() );
	EXPECT_TRUE( path->IsEmpty() );
	EXPECT_EQ( 0u, g_PathPool.GetWaypointPool().GetUsedCount() );
}

TEST_F( PathPoolTest, SmoothCountsSpecialWaypointsAndSplices ) {
	Path *path = g_PathPool.AllocatePath();
	ASSERT_TRUE( path->AppendNewWaypoint( Q_Vector( 1.0f, 0.0f, 0.0f ), WAYPOINT_GROUND ) );
	ASSERT_TRUE( path->AppendNewWaypoint( Q_Vector( 2.0f, 0.0f, 0.0f ), WAYPOINT_DETOUR_A ) );
	ASSERT_TRUE( path->AppendNewWaypoint( Q_Vector( 3.0f, 0.0f, 0.0f ), WAYPOINT_GROUND ) );
	const uint32_t used = g_PathPool.GetWaypointPool().GetUsedCount();
	// No path manager answers the straight-line test, so nothing is removed; the special waypoint still counts.
	EXPECT_TRUE( path->Smooth( Q_Vector() ) );
	EXPECT_EQ( 3u, path->GetWaypointCount() );
	EXPECT_EQ( used, g_PathPool.GetWaypointPool().GetUsedCount() ); // the temporary waypoint went back
	path->UpdateFlags();
	EXPECT_TRUE( path->hasDetourWaypoints );

	Path *front = g_PathPool.AllocatePath();
	ASSERT_TRUE( front->AppendNewWaypoint( Q_Vector( 0.5f, 0.0f, 0.0f ), WAYPOINT_GROUND ) );
	// Prepending moves the waypoints, so front ends up empty. Measured from the origin, the points
	// 0.5, 1, 2 and 3 give a length of 0.5 + 0.5 + 1 + 1 = 3.
	path->PrependPath( *front, Q_Vector() );
	EXPECT_TRUE( front->IsEmpty() );
	EXPECT_EQ( 4u, path->GetWaypointCount() );
	EXPECT_EQ( 0.5f, path->GetFirstWaypoint()->position.x );
	EXPECT_FLOAT_EQ( 3.0f, path->length );
	ASSERT_TRUE( path->InsertWaypointInFront( Q_Vector(), Q_Vector( 0.25f, 0.0f, 0.0f ), WAYPOINT_UNIT_MOVE ) );
	EXPECT_EQ( WAYPOINT_UNIT_MOVE, path->GetFirstWaypoint()->kind );
	// Here the receiving path is the empty one; it takes over all five waypoints.
	front->AppendPath( *path );
	EXPECT_EQ( 5u, front->GetWaypointCount() );
	EXPECT_TRUE( path->IsEmpty() );
}

TEST_F( PathPoolTest, CloneKeepsTheSortOfEveryWaypoint ) {
	Path	 *path = g_PathPool.AllocatePath();
	Waypoint *formation = g_PathPool.GetWaypointPool().AllocateFormation();
	ASSERT_NE( nullptr, formation );
	formation->SetPosition( Q_Vector( 4.0f, 5.0f, 6.0f ) );
	formation->formationValue = 77;
	formation->formationLine[1] = Q_Vector( 9.0f, 9.0f, 0.0f );
	// From here the waypoint belongs to the path, and FreePath returns it to the pool.
	path->LinkWaypointAtEnd( formation );
	ASSERT_TRUE( path->AppendWaypoint( Q_Vector( 1.0f, 1.0f, 0.0f ) ) );
	// Set by hand, so the clone's value shows that the length is copied and not measured again.
	path->length = 12.5f;
	Path *clone = path->Clone();
	ASSERT_NE( nullptr, clone );
	EXPECT_EQ( 12.5f, clone->length );
	EXPECT_EQ( nullptr, clone->GetOwner() );
	EXPECT_TRUE( clone->GetFirstWaypoint()->formationSlot );
	EXPECT_EQ( 77u, clone->GetFirstWaypoint()->formationValue );
	EXPECT_EQ( 9.0f, clone->GetFirstWaypoint()->formationLine[1].x );
	EXPECT_FALSE( clone->GetLastWaypoint()->formationSlot );
	// One formation waypoint in the original and one in the clone; the plain waypoints are counted
	// apart.
	EXPECT_EQ( 2u, g_PathPool.GetWaypointPool().GetFormationUsedCount() );
	g_PathPool.FreePath( clone );
	g_PathPool.FreePath( path );
	EXPECT_EQ( 0u, g_PathPool.GetWaypointPool().GetFormationUsedCount() );
	EXPECT_EQ( 0u, g_PathPool.GetWaypointPool().GetUsedCount() );
}

} // namespace
