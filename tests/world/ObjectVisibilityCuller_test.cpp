/*
 * Checks the visibility culler against a small level whose cells, quadtree nodes and spheres can
 * be worked out by hand. Objects are filed into cells by AddObject and MoveObject, which only
 * queue the affected leaf; UpdateBounds then recomputes the queued spheres from the leaves upward.
 * BuildVisibleSet walks those spheres against g_ViewFrustum and fills one list per kind of object,
 * so a test must update the bounds before it builds the set. The view frustum and the per-kind
 * hooks are globals, and the fixture clears them after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Q_Frustum.h"
#include "tests/world/WorldTestObjects.h"
#include "world/ObjectVisibilityCuller.h"

namespace {

// A frustum that is the box [x0, x1] x [y0, y1] x [-1000, 1000].
void BoxFrustum( Q_Frustum &f, float x0, float y0, float x1, float y1 ) {
	// A point p is inside a plane when normal · p + distance is at most 0. With x0 = -10 the first
	// plane gives -x - 10, which is -15 at x = 5 (inside) and 5 at x = -15 (outside).
	const float n[6][3] = { { -1, 0, 0 }, { 1, 0, 0 }, { 0, 0, -1 }, { 0, 0, 1 }, { 0, 1, 0 }, { 0, -1, 0 } };
	const float d[6] = { x0, -x1, -1000.0f, -1000.0f, -y1, y0 };
	for ( int i = 0; i < 6; i++ ) {
		f.planes[i].normal.Set( n[i][0], n[i][1], n[i][2] );
		f.planes[i].distance = d[i];
	}
}

std::vector<void *> Listed( ObjectVisibilityCuller &culler, uint32_t slot ) {
	std::vector<void *> out;
	// The walk's position lives in the list, since GetNext takes no argument, so two walks over
	// one list cannot be nested.
	Q_List<void>	   &list = culler.GetVisibleList( slot );
	for ( void *item = list.GetFirst(); item != nullptr; item = list.GetNext() ) {
		out.push_back( item );
	}
	return out;
}

// A 320 x 320 level with five levels: cells of 10 x 10.
class CullerTest : public ::testing::Test {
protected:
	ObjectVisibilityCuller culler;

	void SetUp() override { ASSERT_TRUE( culler.Init( 320.0f, 320.0f, 5 ) ); }
	void TearDown() override {
		// The tests point this at a frustum on their own stack, so it would dangle once the test
		// body returns.
		g_ViewFrustum = nullptr;
		for ( CullerVisibleHook &hook : g_CullerVisibleHooks ) {
			hook = nullptr;
		}
	}
	// The children of node p are 4p + 4 to 4p + 7, so the parent is node / 4 - 1. Leaf 340 climbs
	// through 84, 20 and 4 to 0. Nodes 0 to 3 have no parent, and going on from them would wrap
	// the unsigned value.
	uint32_t TopNodeOf( uint32_t node ) const {
		while ( node > 3 ) {
			node = node / 4 - 1;
		}
		return node;
	}
};

} // namespace

TEST_F( CullerTest, GridAndTreeShape ) {
	// Five levels give 32 x 32 cells. The nodes are 4 + 16 + 64 + 256 + 1024 = 1364, of which the
	// first 340 lie above the leaves, and one dirty bit for each node needs 43 words of 32 bits.
	EXPECT_EQ( culler.GetCellCount(), 1024u );
	EXPECT_EQ( culler.GetNodeCount(), 1364u );
	EXPECT_EQ( culler.GetFirstLeaf(), 340u );
	EXPECT_EQ( culler.GetDirtyWordCount(), 43u );
	// With as many leaves as cells, no leaf seen twice means that the mapping is one to one.
	std::vector<bool> seen( 1024, false );
	for ( uint32_t cell = 0; cell < 1024; cell++ ) {
		const uint32_t leaf = culler.GetLeafOfCell( cell );
		ASSERT_GE( leaf, 340u );
		ASSERT_LT( leaf, 1364u );
		EXPECT_EQ( culler.GetCellOfLeaf( leaf ), cell );
		EXPECT_FALSE( seen[leaf - 340] );
		seen[leaf - 340] = true;
		EXPECT_EQ( culler.GetNode( leaf ).index, static_cast<int32_t>( leaf ) );
	}
	// quarters: low-low, high-low, low-high, high-high
	EXPECT_EQ( TopNodeOf( culler.GetLeafOfCell( 0 ) ), 0u );
	EXPECT_EQ( TopNodeOf( culler.GetLeafOfCell( 31 ) ), 1u );
	EXPECT_EQ( TopNodeOf( culler.GetLeafOfCell( 31 * 32 ) ), 2u );
	EXPECT_EQ( TopNodeOf( culler.GetLeafOfCell( 1023 ) ), 3u );
	EXPECT_EQ( culler.GetLeafOfCell( 0 ), 340u );
	EXPECT_EQ( culler.GetLeafOfCell( 1 ), 341u );
	EXPECT_EQ( culler.GetLeafOfCell( 32 ), 342u );

	ObjectVisibilityCuller bad;
	EXPECT_FALSE( bad.Init( 10.0f, 10.0f, 0 ) );
	EXPECT_FALSE( bad.Init( 10.0f, 10.0f, 8 ) );
	EXPECT_FALSE( bad.IsInitialised() );
}

// Truncation puts boundary points in the cell to the right and up; outside points clamp to the edge.
TEST_F( CullerTest, CellOfAPoint ) {
	// A cell number is row * 32 + column, each axis clamped on its own: (-5, 400) gives column 0
	// and row 31, cell 992. NaN must also end in a valid cell, here 0.
	const struct {
		float	 x, y;
		uint32_t cell;
	} cases[] = {
		{ 0.0f, 0.0f, 0 },
		{ 9.99f, 9.99f, 0 },
		{ 10.0f, 0.0f, 1 },
		{ 0.0f, 10.0f, 32 },
		{ 319.9f, 319.9f, 1023 },
		{ 320.0f, 0.0f, 31 },
		{ -5.0f, 400.0f, 31 * 32 },
		{ 1.0e9f, -1.0e9f, 31 },
		{ NAN, NAN, 0 },
		{ -0.5f, -0.5f, 0 },
	};
	for ( const auto &c : cases ) {
		EXPECT_EQ( culler.GetCellOfPoint( c.x, c.y ), c.cell ) << c.x << ", " << c.y;
	}
	ObjectVisibilityCuller empty;
	ASSERT_TRUE( empty.Init( 0.0f, 0.0f, 5 ) );
	EXPECT_EQ( empty.GetCellOfPoint( 50.0f, 70.0f ), 0u ) << "a zero world size files everything in cell 0";
}

TEST_F( CullerTest, OutOfMapObjectIsFiledAtTheEdgeAndRemovable ) {
	TestObject far;
	far.Place( 0, OBJECT_KIND_UNIT, -100.0f, 5000.0f, 1.0f, 1.0f );
	culler.AddObject( &far );
	EXPECT_EQ( far.cullingCell, 31 * 32 );
	// Changing the position does not refile the object; MoveObject does, taking the new cell from
	// the new position.
	far.position.Set( 9000.0f, -3.0f, 0.0f );
	culler.MoveObject( &far );
	EXPECT_EQ( far.cullingCell, 31 );
	culler.UpdateBounds();
	EXPECT_GT( culler.GetNode( culler.GetLeafOfCell( 31 ) ).radius, 0.0f );
	culler.RemoveObject( &far );
	EXPECT_EQ( far.cullingCell, -1 );
	EXPECT_EQ( culler.GetCellHead( 31 ), nullptr );
}

// A new object queues its leaf; each changed sphere queues its parent, up to the four top nodes.
TEST_F( CullerTest, DirtyPropagationStopsAtUnchangedSpheresAndTheTop ) {
	TestObject a, b;
	// Column 1, row 2: cell 65. The sphere encloses the box, so its radius is the half diagonal,
	// sqrt( 1 + 4 + 9 ).
	a.Place( 0, OBJECT_KIND_UNIT, 15.0f, 25.0f, 1.0f, 2.0f );
	a.cullingExtents.Set( 1.0f, 2.0f, 3.0f );
	culler.AddObject( &a );
	EXPECT_EQ( culler.GetQueuedCount(), 1u );
	EXPECT_TRUE( culler.IsDirty( culler.GetLeafOfCell( 2 * 32 + 1 ) ) );
	culler.UpdateBounds();
	EXPECT_EQ( culler.GetRecomputedCount(), 5u ) << "leaf and four ancestors, no root";
	EXPECT_EQ( culler.GetQueuedCount(), 0u );
	EXPECT_FALSE( culler.IsDirty( culler.GetLeafOfCell( 2 * 32 + 1 ) ) );
	const ObjectVisibilityCuller::Node &leaf = culler.GetNode( culler.GetLeafOfCell( 2 * 32 + 1 ) );
	EXPECT_EQ( leaf.center.x, 15.0f );
	EXPECT_EQ( leaf.center.y, 25.0f );
	EXPECT_FLOAT_EQ( leaf.radius, std::sqrt( 14.0f ) );
	EXPECT_EQ( culler.GetNode( 0 ).radius, leaf.radius ) << "a single child is copied";

	culler.MoveObject( &a ); // same box: only the leaf, unchanged
	EXPECT_EQ( culler.GetQueuedCount(), 1u );
	culler.UpdateBounds();
	EXPECT_EQ( culler.GetRecomputedCount(), 1u );

	// The radius stays the same but the centre moves, which is enough to pass the change on to all
	// four ancestors.
	a.position.x = 16.0f; // within the cell, a new box
	culler.MoveObject( &a );
	EXPECT_EQ( a.cullingCell, 2 * 32 + 1 );
	culler.UpdateBounds();
	EXPECT_EQ( culler.GetRecomputedCount(), 5u );

	TestObject c;
	b.Place( 1, OBJECT_KIND_UNIT, 5.0f, 25.0f, 1.0f, 1.0f ); // the cells left of and above a: same parent
	c.Place( 2, OBJECT_KIND_UNIT, 15.0f, 35.0f, 1.0f, 1.0f );
	culler.AddObject( &b );
	culler.AddObject( &c );
	culler.UpdateBounds();
	// The leaves of b and c plus four common ancestors make 6; updating each path separately would
	// make 10.
	EXPECT_EQ( culler.GetRecomputedCount(), 6u ) << "two leaves, their shared ancestors once per pass";
	culler.RemoveObject( &c );
	const ObjectVisibilityCuller::Node &parent = culler.GetNode( culler.GetLeafOfCell( 2 * 32 + 1 ) / 4 - 1 );
	for ( const TestObject *o : { &a, &b } ) {
		const ObjectVisibilityCuller::Node &own = culler.GetNode( culler.GetLeafOfCell( static_cast<uint32_t>( o->cullingCell ) ) );
		// The parent's sphere must contain each child's sphere: centre distance plus child radius
		// within the parent radius. The factor allows for float rounding.
		EXPECT_LE( std::sqrt( parent.center.DistanceSquared( own.center ) ) + own.radius, parent.radius * 1.0001f );
	}

	culler.RemoveObject( &a );
	culler.RemoveObject( &b );
	culler.UpdateBounds();
	for ( uint32_t node = 0; node < 4; node++ ) {
		EXPECT_EQ( culler.GetNode( node ).radius, 0.0f ) << "empty cells give radius 0 up the tree";
	}
}

TEST_F( CullerTest, VisibleSetFillsTheSlotsOfEachKind ) {
	const ObjectKind		kinds[] = { OBJECT_KIND_UNIT, OBJECT_KIND_BUILDING, OBJECT_KIND_MAP_OBJECT,
										OBJECT_KIND_EFFECT_INSTANCE, OBJECT_KIND_VISUAL_BUILDING, OBJECT_KIND_VISUAL_OBJECT,
										OBJECT_KIND_DECAL, OBJECT_KIND_GHOST_BUILDING, OBJECT_KIND_LIGHT };
	const uint32_t			slots[] = { 0, 1, 2, 4, 5, 6, 7, 8, 9 };
	std::vector<TestObject> objects( 9 );
	for ( uint32_t i = 0; i < 9; i++ ) {
		objects[i].Place( i, kinds[i], 5.0f + 30.0f * static_cast<float>( i ), 50.0f, 1.0f, 1.0f );
		culler.AddObject( &objects[i] );
	}
	// These are static because the hooks are lambdas without captures. The counter is reset by
	// hand, since a static keeps its value if the test is run again in one process.
	static int marked = 0;
	static int decalPart = 0;
	marked = 0;
	g_CullerVisibleHooks[OBJECT_KIND_BUILDING] = []( BaseObject *o ) -> void * { marked++; return o; };
	g_CullerVisibleHooks[OBJECT_KIND_DECAL] = []( BaseObject * ) -> void * { return &decalPart; };
	culler.UpdateBounds();
	Q_Frustum all;
	BoxFrustum( all, -10.0f, -10.0f, 330.0f, 330.0f );
	g_ViewFrustum = &all;
	culler.BuildVisibleSet();
	for ( uint32_t i = 0; i < 9; i++ ) {
		const std::vector<void *> listed = Listed( culler, slots[i] );
		ASSERT_EQ( listed.size(), 1u ) << "kind " << i;
		// What the hook returns is what gets listed, so the decal appears as its part and not as
		// the object itself.
		EXPECT_EQ( listed[0], i == 6 ? static_cast<void *>( &decalPart ) : static_cast<void *>( &objects[i] ) );
	}
	EXPECT_TRUE( Listed( culler, 3 ).empty() );
	EXPECT_EQ( marked, 1 );
	EXPECT_EQ( culler.GetObjectTests(), 0u ) << "entirely inside: no per-object test";

	culler.BuildVisibleSet();
	EXPECT_EQ( Listed( culler, 0 ).size(), 1u ) << "the lists are emptied each frame";
	g_ViewFrustum = nullptr;
	culler.BuildVisibleSet();
	EXPECT_TRUE( Listed( culler, 0 ).empty() );
}

// Cells inside the view add their objects untested; a cell the view cuts tests each object.
TEST_F( CullerTest, PartlyVisibleCellsTestTheirObjects ) {
	std::vector<TestObject> objects( 64 );
	for ( uint32_t i = 0; i < 64; i++ ) {
		// Objects stand 5 apart, four to a cell. Column 3 is at x = 17.5 and column 4 at 22.5,
		// past the view's edge at 21, which leaves 4 x 8 = 32 visible.
		objects[i].Place( i, OBJECT_KIND_UNIT, 2.5f + 5.0f * static_cast<float>( i % 8 ), 2.5f + 5.0f * static_cast<float>( i / 8 ),
						  0.5f, 0.5f );
		objects[i].cullingExtents.z = 0.5f;
		culler.AddObject( &objects[i] );
	}
	culler.UpdateBounds();
	Q_Frustum view;
	BoxFrustum( view, 0.0f, 0.0f, 21.0f, 40.0f );
	g_ViewFrustum = &view;
	culler.BuildVisibleSet();
	const std::vector<void *> listed = Listed( culler, 0 );
	uint32_t				  expected = 0;
	for ( const TestObject &o : objects ) {
		// Asking each object directly gives an answer that does not depend on the tree.
		expected += o.IsInView() ? 1 : 0;
	}
	EXPECT_EQ( listed.size(), expected );
	EXPECT_EQ( expected, 32u ); // columns 0 .. 3 of 8
	// Cells from x = 20 to 30 straddle the edge, so their objects need tests; a count of 64 would
	// mean that no cell was accepted whole.
	EXPECT_GT( culler.GetObjectTests(), 0u );
	EXPECT_LT( culler.GetObjectTests(), 64u );
	for ( void *item : listed ) {
		EXPECT_TRUE( static_cast<TestObject *>( item )->IsInView() );
	}
}

TEST_F( CullerTest, ReleaseForgetsEverythingAndRemoveWithoutASetUpDoesNothing ) {
	TestObject a;
	a.Place( 0, OBJECT_KIND_UNIT, 5.0f, 5.0f, 1.0f, 1.0f );
	culler.AddObject( &a );
	culler.Release();
	EXPECT_FALSE( culler.IsInitialised() );
	EXPECT_EQ( culler.GetQueuedCount(), 0u );
	// After the release these calls must return quietly, although the object still carries the
	// cell it was filed in.
	culler.RemoveObject( &a );
	culler.AddObject( &a );
	culler.UpdateBounds();
	culler.BuildVisibleSet();
	ASSERT_TRUE( culler.Init( 320.0f, 320.0f, 5 ) );
	EXPECT_EQ( culler.GetCellHead( 0 ), nullptr );
}

TEST_F( CullerTest, RemovingAnObjectMissingFromItsCellIsFatal ) {
	TestObject a, stranger;
	a.Place( 0, OBJECT_KIND_UNIT, 5.0f, 5.0f, 1.0f, 1.0f );
	culler.AddObject( &a );
	// The stranger claims cell 0, whose chain holds only a, so the search fails. EXPECT_EXIT runs
	// the call in a child process, which leaves this culler usable for the second case, an object
	// filed nowhere.
	stranger.cullingCell = 0;
	EXPECT_EXIT( culler.RemoveObject( &stranger ), ::testing::ExitedWithCode( 1 ),
				 "ObjectVisibilityCuller::RemoveObject\\(\\) failed\\." );
	stranger.cullingCell = -1;
	EXPECT_EXIT( culler.RemoveObject( &stranger ), ::testing::ExitedWithCode( 1 ), "RemoveObject\\(\\) failed" );
}
