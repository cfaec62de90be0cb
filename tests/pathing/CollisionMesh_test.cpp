// Collision mesh placement, cell collection by segment, sphere and ground rectangle, and the nearest hits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Q_Matrix.h"
#include "pathing/data/CollisionMesh.h"
#include "tools/RouteTableWriter.h"

namespace {

const Q_Vector	   kOrigin( 0.0f, 0.0f, 0.0f, 1.0f );
const Q_Quaternion kIdentity;
const Q_Quaternion kQuarterTurn( 0.70710677f, 0.0f, 0.0f, 0.70710677f ); // 90 degrees about z

Q_Vector Point( float x, float y, float z ) {
	return Q_Vector( x, y, z, 1.0f );
}

Q_Vector ToWorld( const Q_Vector &p, const Q_Vector &position, const Q_Quaternion &orientation ) {
	Q_Vector out = p;
	out.TransformPoint( Q_Matrix( position, orientation ) );
	return out;
}

// Appends b's faces and positions to a (identity remap tables), the box grown over both.
CollisionMeshSource Merge( CollisionMeshSource a, const CollisionMeshSource &b ) {
	const int32_t base = static_cast<int32_t>( a.positions.size() );
	for ( const Q_Vector &p : b.positions ) {
		a.remap.push_back( static_cast<int32_t>( a.positions.size() ) );
		a.positions.push_back( p );
	}
	for ( CollisionMeshFace f : b.faces ) {
		for ( int32_t &v : f.vertices ) {
			v += base;
		}
		a.faces.push_back( f );
	}
	a.boundsMin = Point( std::min( a.boundsMin.x, b.boundsMin.x ), std::min( a.boundsMin.y, b.boundsMin.y ),
						 std::min( a.boundsMin.z, b.boundsMin.z ) );
	a.boundsMax = Point( std::max( a.boundsMax.x, b.boundsMax.x ), std::max( a.boundsMax.y, b.boundsMax.y ),
						 std::max( a.boundsMax.z, b.boundsMax.z ) );
	return a;
}

// A deck over x 0..8, y 0..2 at height 1, four quads (triangles 2q lower, 2q + 1 upper), two triangles a cell:
// an x-y grid of 4 × 1 cells 2.005 wide, centres at x 0.9925, 2.9975, 5.0025, 7.0075.
class FlatDeckTest : public ::testing::Test {
protected:
	CollisionMeshSource deck = MakeDeckMesh( 0.0f, 0.0f, 8.0f, 2.0f, 1.0f, 4, FACE_FLAG_SURFACE_9, 0 );
	CollisionMesh		mesh;

	void SetUp() override {
		ASSERT_TRUE( mesh.BuildFromMesh( deck, CollisionMesh::GRID_XY, 2 ) );
		ASSERT_EQ( 4u, mesh.GetCountX() );
		ASSERT_EQ( 1u, mesh.GetCountY() );
	}

	// Cell columns i of a collected list, in list order.
	std::vector<uint32_t> Columns( const std::vector<CollisionCell *> &list ) const {
		std::vector<uint32_t> out;
		for ( const CollisionCell *c : list ) {
			for ( uint32_t i = 0; i < mesh.GetCountX(); i++ ) {
				if ( mesh.GetCell( i, 0, 0 ) == c ) {
					out.push_back( i );
				}
			}
		}
		return out;
	}
};

// Each cell is tested as a box twice its size (cell 1 reaches x 0.9925 .. 5.0025), and the list runs from the last
// cell visited to the first.
TEST_F( FlatDeckTest, SegmentSphereAndRectCollectDoubledCellsLastVisitedFirst ) {
	struct Case {
		const char			 *what;
		Q_Vector			  position;
		std::vector<uint32_t> segment, sphere, rect;
	};
	const Case cases[] = {
		{ "in place", kOrigin, { 1, 0 }, { 3, 2 }, { 0 } },
		// High above height 0: the rectangle is a ground rectangle, so the columns under it are still collected.
		{ "raised by 30", Point( 0.0f, 0.0f, 30.0f ), { 1, 0 }, { 3, 2 }, { 0 } },
	};
	for ( const Case &c : cases ) {
		const float					 z = c.position.z;
		std::vector<CollisionCell *> list( 3, nullptr ); // emptied first
		mesh.CollectCellsOnSegment( Q_LineSegment( Point( 2.5f, 1.0f, z ), Point( 2.5f, 1.0f, z + 2.0f ) ), c.position, kIdentity, list );
		EXPECT_EQ( c.segment, Columns( list ) ) << c.what;
		mesh.CollectCellsInSphere( Point( 6.5f, 1.0f, z + 1.0f ), 0.1f, c.position, kIdentity, list );
		EXPECT_EQ( c.sphere, Columns( list ) ) << c.what;
		const float rect[4] = { 0.2f, 0.2f, 0.4f, 0.4f };
		mesh.CollectCellsInRect( rect, c.position, kIdentity, list );
		EXPECT_EQ( c.rect, Columns( list ) ) << c.what;
	}
	// Nothing reached: empty lists; corners in either order give the same rectangle.
	std::vector<CollisionCell *> list;
	mesh.CollectCellsOnSegment( Q_LineSegment( Point( 20.0f, 1.0f, 0.0f ), Point( 20.0f, 1.0f, 2.0f ) ), kOrigin, kIdentity, list );
	EXPECT_TRUE( list.empty() );
	mesh.CollectCellsInSphere( Point( 6.5f, 1.0f, 3.0f ), 0.5f, kOrigin, kIdentity, list );
	EXPECT_TRUE( list.empty() );
	const float away[4] = { 20.0f, 0.0f, 21.0f, 1.0f };
	mesh.CollectCellsInRect( away, kOrigin, kIdentity, list );
	EXPECT_TRUE( list.empty() );
	const float reversed[4] = { 0.4f, 0.4f, 0.2f, 0.2f };
	mesh.CollectCellsInRect( reversed, kOrigin, kIdentity, list );
	EXPECT_EQ( std::vector<uint32_t>{ 0 }, Columns( list ) );
}

TEST_F( FlatDeckTest, NearestSegmentHitKeepsTheFirstOnTiesAndNothingFromOneHundredAway ) {
	const Q_Vector raised = Point( 0.0f, 0.0f, 5.0f ); // the deck at world height 6
	struct Case {
		const char *what;
		Q_Vector	start, end;
		int32_t		triangle; // -1: no hit
		float		hitZ;
	};
	const Case cases[] = {
		{ "down through quad 2", Point( 4.5f, 0.5f, 10.0f ), Point( 4.5f, 0.5f, -10.0f ), 4, 6.0f },
		// (1, 1) lies on the diagonal shared by triangles 0 and 1: the cell lists 1 first, and an equal distance
		// does not replace it.
		{ "on a shared edge", Point( 1.0f, 1.0f, 10.0f ), Point( 1.0f, 1.0f, 0.0f ), 1, 6.0f },
		{ "hit 99.9 away", Point( 4.5f, 0.5f, 105.9f ), Point( 4.5f, 0.5f, 0.0f ), 4, 6.0f },
		{ "hit exactly 100 away", Point( 4.5f, 0.5f, 106.0f ), Point( 4.5f, 0.5f, 0.0f ), -1, 0.0f },
		{ "stops above the deck", Point( 4.5f, 0.5f, 10.0f ), Point( 4.5f, 0.5f, 6.5f ), -1, 0.0f },
		{ "beside the deck", Point( 4.5f, 2.5f, 10.0f ), Point( 4.5f, 2.5f, 0.0f ), -1, 0.0f },
	};
	for ( const Case &c : cases ) {
		Q_Vector				 out = Point( -7.0f, -7.0f, -7.0f );
		const CollisionTriangle *t = mesh.FindNearestSegmentHit( Q_LineSegment( c.start, c.end ), raised, kIdentity, out );
		if ( c.triangle < 0 ) {
			EXPECT_EQ( nullptr, t ) << c.what;
			EXPECT_EQ( -7.0f, out.z ) << c.what << ": out is written only on a hit";
			continue;
		}
		ASSERT_NE( nullptr, t ) << c.what;
		EXPECT_EQ( c.triangle, t->index ) << c.what;
		EXPECT_NEAR( c.start.x, out.x, 1e-5f ) << c.what;
		EXPECT_NEAR( c.start.y, out.y, 1e-5f ) << c.what;
		EXPECT_NEAR( c.hitZ, out.z, 1e-5f ) << c.what;
		// The hit triangle keeps the world plane of the test: height 6 at any (x, y), normal vertical.
		EXPECT_NEAR( 6.0f, t->GetHeightAt( Point( 100.0f, -50.0f, 0.0f ) ), 1e-4f ) << c.what;
		EXPECT_NEAR( 1.0f, fabsf( t->plane.normal.z ), 1e-4f ) << c.what;
	}
}

// Two decks over the same ground, at heights 1 and 3: the hit nearest the segment's start wins, from either side.
TEST( CollisionMeshTest, NearestSegmentHitOnStackedDecksIsTheOneNearestTheStart ) {
	const CollisionMeshSource lower = MakeDeckMesh( 0.0f, 0.0f, 4.0f, 4.0f, 1.0f, 2, FACE_FLAG_SURFACE_9, 0 );
	const CollisionMeshSource upper = MakeDeckMesh( 0.0f, 0.0f, 4.0f, 4.0f, 3.0f, 2, FACE_FLAG_SURFACE_7, 0 );
	const CollisionMeshSource both = Merge( lower, upper ); // the mesh reads its positions
	CollisionMesh			  mesh;
	ASSERT_TRUE( mesh.BuildFromMesh( both, CollisionMesh::GRID_3D, 2 ) );
	struct Case {
		float	 fromZ, toZ;
		uint32_t flag;
		float	 hitZ;
	};
	const Case cases[] = { { 10.0f, -10.0f, FACE_FLAG_SURFACE_7, 3.0f },
						   { -10.0f, 10.0f, FACE_FLAG_SURFACE_9, 1.0f },
						   { 2.0f, -10.0f, FACE_FLAG_SURFACE_9, 1.0f } };
	for ( const Case &c : cases ) {
		Q_Vector				 out;
		const CollisionTriangle *t =
			mesh.FindNearestSegmentHit( Q_LineSegment( Point( 1.3f, 2.6f, c.fromZ ), Point( 1.3f, 2.6f, c.toZ ) ), kOrigin, kIdentity, out );
		ASSERT_NE( nullptr, t ) << c.fromZ;
		EXPECT_EQ( c.flag, t->faceFlags ) << c.fromZ;
		EXPECT_NEAR( c.hitZ, out.z, 1e-5f ) << c.fromZ;
	}
}

// A sphere touching the deck reports the deck point nearest its centre; the mesh may be turned and moved.
TEST_F( FlatDeckTest, NearestSphereHitIsTheNearestPointOfTheTouchedTriangle ) {
	const Q_Vector position = Point( 10.0f, 10.0f, 2.0f );
	struct Case {
		const char	*what;
		Q_Vector	 position;
		Q_Quaternion orientation;
		Q_Vector	 meshCentre; // the sphere's centre in mesh space
		float		 radius;
		bool		 hit;
	};
	const Case cases[] = {
		{ "above quad 3", kOrigin, kIdentity, Point( 6.7f, 1.4f, 1.5f ), 1.0f, true },
		{ "too small", kOrigin, kIdentity, Point( 6.7f, 1.4f, 1.5f ), 0.4f, false },
		{ "beyond the end", kOrigin, kIdentity, Point( 8.5f, 1.0f, 1.0f ), 0.4f, false },
		{ "turned and moved", position, kQuarterTurn, Point( 6.7f, 1.4f, 1.5f ), 1.0f, true },
	};
	for ( const Case &c : cases ) {
		const Q_Vector centre = ToWorld( c.meshCentre, c.position, c.orientation );
		Q_Vector	   out;
		if ( c.hit ) {
			EXPECT_TRUE( mesh.TestSphereBounds( centre, c.radius, c.position, c.orientation ) ) << c.what;
		}
		const CollisionTriangle *t = mesh.FindNearestSphereHit( centre, c.radius, c.position, c.orientation, out );
		EXPECT_EQ( c.hit, t != nullptr ) << c.what;
		if ( t == nullptr ) {
			continue;
		}
		const Q_Vector expected = ToWorld( Point( 6.7f, 1.4f, 1.0f ), c.position, c.orientation );
		EXPECT_NEAR( expected.x, out.x, 1e-4f ) << c.what;
		EXPECT_NEAR( expected.y, out.y, 1e-4f ) << c.what;
		EXPECT_NEAR( expected.z, out.z, 1e-4f ) << c.what;
		EXPECT_EQ( 7, t->index ) << c.what; // the upper triangle of quad 3
	}
}

// Cells by a world point: through the stored transform once set (the arguments are then ignored), otherwise through
// the placement given; on a mesh of several layers the layer index too, and nothing outside the box.
TEST( CollisionMeshTest, StoredTransformPlacesTheCellQueries ) {
	const CollisionMeshSource lower = MakeDeckMesh( 0.0f, 0.0f, 4.0f, 4.0f, 0.0f, 2, FACE_FLAG_SURFACE_9, 0 );
	const CollisionMeshSource upper = MakeDeckMesh( 0.0f, 0.0f, 4.0f, 4.0f, 6.0f, 2, FACE_FLAG_SURFACE_9, 0 );
	const CollisionMeshSource both = Merge( lower, upper );
	CollisionMesh			  mesh;
	ASSERT_TRUE( mesh.BuildFromMesh( both, CollisionMesh::GRID_3D, 1 ) );
	ASSERT_GE( mesh.GetCountZ(), 2u );
	const uint32_t	   bottom = mesh.GetCountZ() - 1;
	const Q_Vector	   position = Point( 50.0f, 20.0f, 3.0f );
	const Q_Quaternion orientation = kQuarterTurn;
	struct Case {
		Q_Vector meshPoint;
		bool	 found;
		uint32_t k;
	};
	const Case cases[] = {
		{ Point( 0.5f, 0.5f, 5.9f ), true, 0 },
		{ Point( 3.5f, 3.5f, 0.1f ), true, bottom },
		{ Point( 3.5f, 0.5f, 6.0f ), true, 0 },	  // on the box's top face: inside
		{ Point( 0.5f, 0.5f, 6.5f ), false, 0 },  // above the box
		{ Point( -0.5f, 0.5f, 3.0f ), false, 0 }, // beside it
	};
	for ( const Case &c : cases ) {
		uint32_t ei = 9, ej = 9, ek = 9;
		ASSERT_EQ( c.found, mesh.GetCellIndices( c.meshPoint, kOrigin, kIdentity, ei, ej, ek ) );
		if ( c.found ) {
			EXPECT_EQ( c.k, ek ) << c.meshPoint.z;
		}
		const CollisionCell *expected = c.found ? mesh.GetCell( ei, ej, ek ) : nullptr;
		const Q_Vector		 world = ToWorld( c.meshPoint, position, orientation );
		EXPECT_EQ( expected, mesh.GetCellAt( world, position, orientation ) );
		mesh.SetTransform( Point( -5.0f, 0.0f, 0.0f ), kIdentity ); // replaced below
		mesh.SetTransform( position, orientation );
		EXPECT_EQ( expected, mesh.GetCellAt( world, kOrigin, kIdentity ) );
		uint32_t i = 9, j = 9, k = 9;
		EXPECT_EQ( c.found, mesh.GetCellIndices( world, Point( 1.0f, 2.0f, 3.0f ), kIdentity, i, j, k ) );
		if ( c.found ) {
			EXPECT_EQ( ei, i );
			EXPECT_EQ( ej, j );
			EXPECT_EQ( ek, k );
		}
		// The stored transform does not place the other queries: they take the arguments.
		std::vector<CollisionCell *> list;
		mesh.CollectCellsInSphere( world, 0.01f, kOrigin, kIdentity, list );
		EXPECT_TRUE( list.empty() );
		mesh.BuildFromMesh( both, CollisionMesh::GRID_3D, 1 ); // a rebuild drops the transform
		EXPECT_EQ( nullptr, mesh.GetWorldToMesh() );
	}
	// A rectangle over one column collects that column's layers, top first at the back.
	const float					 rect[4] = { 0.05f, 0.05f, 0.1f, 0.1f };
	std::vector<CollisionCell *> list;
	mesh.CollectCellsInRect( rect, kOrigin, kIdentity, list );
	ASSERT_EQ( list.size(), mesh.GetCountZ() );
	EXPECT_EQ( mesh.GetCell( 0, 0, 0 ), list[mesh.GetCountZ() - 1] );
	EXPECT_EQ( mesh.GetCell( 0, 0, bottom ), list[0] );
}

// An empty mesh has one cell and no triangles; every query finds nothing.
TEST( CollisionMeshTest, EmptyMeshAnswersNothing ) {
	CollisionMeshSource empty;
	empty.boundsMin = empty.boundsMax = Point( 1.0f, 1.0f, 1.0f );
	CollisionMesh mesh;
	ASSERT_TRUE( mesh.BuildFromMesh( empty, CollisionMesh::GRID_3D, 8 ) );
	EXPECT_EQ( 1u, mesh.GetCountX() * mesh.GetCountY() * mesh.GetCountZ() );
	Q_Vector out;
	EXPECT_EQ( nullptr, mesh.FindNearestSegmentHit( Q_LineSegment( Point( 1.0f, 1.0f, 5.0f ), Point( 1.0f, 1.0f, -5.0f ) ), kOrigin,
													kIdentity, out ) );
	EXPECT_EQ( nullptr, mesh.FindNearestSphereHit( Point( 1.0f, 1.0f, 1.0f ), 2.0f, kOrigin, kIdentity, out ) );
	std::vector<CollisionCell *> list;
	const float					 rect[4] = { 0.0f, 0.0f, 2.0f, 2.0f };
	mesh.CollectCellsInRect( rect, kOrigin, kIdentity, list );
	ASSERT_EQ( 1u, list.size() );
	EXPECT_EQ( -1, list[0]->GetFirstTriangle() );
}

} // namespace
