#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "app/StateHash.h"
#include "tests/world/WorldTestObjects.h"
#include "world/ProximityIndex.h"
#include "world/SpatialIndexes.h"

namespace {

bool Collect( uint32_t id, void *data ) {
	static_cast<std::vector<uint32_t> *>( data )->push_back( id );
	return true;
}

bool CollectAndStop( uint32_t id, void *data ) {
	static_cast<std::vector<uint32_t> *>( data )->push_back( id );
	return false;
}

bool RejectAll( uint32_t, void * ) {
	return false;
}

bool RejectOne( uint32_t id, void *data ) {
	return id != *static_cast<uint32_t *>( data );
}

// Coordinates along each list never decrease and every entry is reached once from the first marker.
void ExpectSorted( const ProximityIndex &index ) {
	for ( int axis = 0; axis < 2; axis++ ) {
		const ProximityEntry *list = axis == 0 ? index.GetXList() : index.GetYList();
		const uint32_t		  markers = axis == 0 ? index.GetXMarkers() : index.GetYMarkers();
		uint32_t			  count = 0;
		uint32_t			  last = 0;
		uint16_t			  previous = ProximityIndex::NONE;
		for ( uint16_t at = static_cast<uint16_t>( axis == 0 ? index.GetFirstXMarker() : index.GetFirstYMarker() );
			  at != ProximityIndex::NONE; at = list[at].next ) {
			ASSERT_GE( list[at].coordinate, last ) << "axis " << axis;
			ASSERT_EQ( list[at].previous, previous );
			last = list[at].coordinate;
			previous = at;
			count++;
		}
		EXPECT_EQ( count, 2 * index.GetUsedSlots() + markers ) << "axis " << axis;
	}
}

// The seven intervals of a 100 x 100 map with buckets of 5, inserted in the order 1 .. 7.
class SevenObjects : public ::testing::Test {
protected:
	ProximityIndex index;
	TestObject	   objects[8];

	void SetUp() override {
		ASSERT_TRUE( index.Init( 100.0f, 100.0f, 5.0f, 64, 16 ) );
		const float spans[8][4] = {
			{},
			{ 10, 20, 10, 12 },
			{ 15, 16, 25, 40 },
			{ 12, 14, 0, 50 },
			{ 11, 13, 2, 35 },
			{ 30, 40, 10, 20 },
			{ 5, 11, 28, 29 },
			{ 18, 25, 0, 8 },
		};
		for ( uint32_t i = 1; i <= 7; i++ ) {
			objects[i].Span( spans[i][0], spans[i][1], spans[i][2], spans[i][3] );
			ASSERT_TRUE( index.Insert( &objects[i], i ) );
		}
	}
	std::vector<uint32_t> Rect( float x0, float y0, float x1, float y1 ) {
		std::vector<uint32_t> ids;
		const float			  r[4] = { x0, y0, x1, y1 };
		index.QueryRect( Collect, &ids, r, false );
		return ids;
	}
	std::vector<uint32_t> Point( float x, float y ) {
		std::vector<uint32_t> ids;
		index.QueryPoint( Collect, &ids, x, y, false );
		return ids;
	}
};

} // namespace

TEST_F( SevenObjects, QueryRectReportsInItsOrder ) {
	EXPECT_EQ( Rect( 10, 5, 20, 30 ), ( std::vector<uint32_t>{ 7, 1, 2, 6, 4, 3 } ) );
	EXPECT_EQ( Rect( 20, 30, 10, 5 ), ( std::vector<uint32_t>{ 7, 1, 2, 6, 4, 3 } ) ) << "corners in any order";
	EXPECT_EQ( Rect( 41, 41, 99, 99 ), ( std::vector<uint32_t>{} ) );
	EXPECT_EQ( Rect( -50, -50, 500, 500 ).size(), 7u ) << "clamped into the map";
	ExpectSorted( index );
}

TEST_F( SevenObjects, QueryPointNeedsAnEndBeforeThePoint ) {
	const struct {
		float				  x, y;
		std::vector<uint32_t> ids;
	} cases[] = {
		{ 15, 11, { 1 } },
		{ 10, 11, {} },	   // on the lower x end of 1
		{ 20, 11, { 1 } }, // on its upper end
		{ 13, 20, { 3, 4 } },
		{ 12, 20, { 4 } }, // on the lower x end of 3
		{ -1, 11, {} },
		{ 15, 101, {} },
	};
	for ( const auto &c : cases ) {
		std::vector<uint32_t> got = Point( c.x, c.y );
		std::sort( got.begin(), got.end() );
		EXPECT_EQ( got, c.ids ) << c.x << ", " << c.y;
	}
}

TEST_F( SevenObjects, StopFlagEndsAtTheFirstFalse ) {
	std::vector<uint32_t> ids;
	const float			  r[4] = { 10, 5, 20, 30 };
	index.QueryRect( CollectAndStop, &ids, r, true );
	EXPECT_EQ( ids, ( std::vector<uint32_t>{ 7 } ) );
	ids.clear();
	index.QueryRect( CollectAndStop, &ids, r, false );
	EXPECT_EQ( ids.size(), 6u ) << "without the flag the result is ignored";
	ids.clear();
	index.QueryPoint( CollectAndStop, &ids, 13, 20, true );
	EXPECT_EQ( ids.size(), 1u );
}

TEST_F( SevenObjects, RemovedObjectsLeaveAndTheirPairIsReusedFirst ) {
	const uint32_t pair = objects[4].proximityEntry;
	index.Remove( &objects[4] );
	EXPECT_FALSE( objects[4].HasProximityEntry() );
	EXPECT_EQ( Rect( 10, 5, 20, 30 ), ( std::vector<uint32_t>{ 7, 1, 2, 6, 3 } ) );
	index.Remove( &objects[4] ); // not indexed: nothing
	index.Update( &objects[4] );
	EXPECT_EQ( index.GetUsedSlots(), 6u );
	TestObject other;
	other.Span( 1, 2, 1, 2 );
	ASSERT_TRUE( index.Insert( &other, 9 ) );
	EXPECT_EQ( other.proximityEntry, pair );
	ExpectSorted( index );
}

// An object that grew wider than a rectangle inside it is still reported.
TEST( ProximityIndex, GrowthThroughUpdateKeepsCoveringObjectsReported ) {
	ProximityIndex index;
	ASSERT_TRUE( index.Init( 100.0f, 100.0f, 5.0f, 16, 16 ) );
	TestObject small, big;
	small.Span( 70, 71, 70, 71 );
	big.Span( 49.5f, 50.5f, 49.5f, 50.5f );
	ASSERT_TRUE( index.Insert( &small, 1 ) );
	ASSERT_TRUE( index.Insert( &big, 2 ) );
	big.Span( 20, 80, 30, 90 );
	index.Update( &big );
	EXPECT_EQ( index.GetLargestWidth(), 60.0f );
	EXPECT_EQ( index.GetLargestHeight(), 60.0f );
	std::vector<uint32_t> ids;
	const float			  r[4] = { 45, 45, 55, 55 };
	index.QueryRect( Collect, &ids, r, false );
	EXPECT_EQ( ids, ( std::vector<uint32_t>{ 2 } ) );
	ids.clear();
	index.QueryPoint( Collect, &ids, 50, 50, false );
	EXPECT_EQ( ids, ( std::vector<uint32_t>{ 2 } ) );
	big.Span( 1, 2, 1, 2 );
	index.Update( &big );
	EXPECT_EQ( index.GetLargestWidth(), 60.0f ) << "never shrinks";
	ExpectSorted( index );
}

TEST( ProximityIndex, ZeroSizedObjectAtTheOriginFollowsTheFirstMarker ) {
	ProximityIndex index;
	ASSERT_TRUE( index.Init( 100.0f, 50.0f, 5.0f, 16, 16 ) );
	EXPECT_EQ( index.GetXMarkers(), 21u );
	EXPECT_EQ( index.GetYMarkers(), 11u );
	TestObject a, b;
	a.Span( 0, 0, 3, 3 );
	b.Span( 0, 0, 3, 3 );
	ASSERT_TRUE( index.Insert( &a, 1 ) );
	ASSERT_TRUE( index.Insert( &b, 2 ) );
	const ProximityEntry *x = index.GetXList();
	const uint16_t		  first = x[index.GetFirstXMarker()].next;
	EXPECT_EQ( x[first].id, 2u ) << "the last linked end goes first";
	EXPECT_EQ( x[first].coordinate, 0u );
	EXPECT_EQ( x[x[x[first].next].next].id, 1u );
	ExpectSorted( index );
}

TEST( ProximityIndex, FullIndexAndBadIdsRefuseTheObject ) {
	ProximityIndex index;
	ASSERT_TRUE( index.Init( 64.0f, 64.0f, 5.0f, 8, 3 ) );
	TestObject objects[5];
	for ( uint32_t i = 0; i < 3; i++ ) {
		objects[i].Span( 1, 2, 1, 2 );
		EXPECT_TRUE( index.Insert( &objects[i], 0x10000u * 7 + i ) ) << "the low 16 bits are the id";
	}
	EXPECT_FALSE( index.Insert( &objects[3], 3 ) );
	EXPECT_FALSE( objects[3].HasProximityEntry() );
	index.Remove( &objects[0] );
	EXPECT_FALSE( index.Insert( &objects[4], 8 ) ) << "id beyond the capacity";
	EXPECT_FALSE( objects[4].HasProximityEntry() );
	EXPECT_EQ( index.GetUsedSlots(), 2u );

	ProximityIndex bad;
	EXPECT_FALSE( bad.Init( 100.0f, 100.0f, 0.0f, 8, 8 ) );
	EXPECT_FALSE( bad.Init( 100.0f, 100.0f, 5.0f, 8, 40000 ) );
	EXPECT_FALSE( bad.IsInitialised() );
	std::vector<uint32_t> ids;
	const float			  r[4] = { 0, 0, 10, 10 };
	bad.QueryRect( Collect, &ids, r, false );
	EXPECT_EQ( bad.FindNearest( nullptr, nullptr, 1, 1 ), ProximityIndex::NONE );
	EXPECT_TRUE( ids.empty() );
}

TEST( ProximityIndex, FindNearest ) {
	ProximityIndex index;
	ASSERT_TRUE( index.Init( 100.0f, 100.0f, 5.0f, 16, 16 ) );
	TestObject below, above, far;
	below.Span( 50, 50, 40, 40 );
	above.Span( 50, 50, 60, 60 );
	far.Span( 90, 90, 90, 90 );
	ASSERT_TRUE( index.Insert( &below, 1 ) );
	ASSERT_TRUE( index.Insert( &above, 2 ) );
	ASSERT_TRUE( index.Insert( &far, 3 ) );
	// the cursors step backward before forward, so the object below is found first and keeps the tie
	EXPECT_EQ( index.FindNearest( nullptr, nullptr, 50, 50 ), 1u );
	EXPECT_EQ( index.FindNearest( nullptr, nullptr, 50, 51 ), 2u );
	EXPECT_EQ( index.FindNearest( nullptr, nullptr, 50, 49 ), 1u );
	EXPECT_EQ( index.FindNearest( nullptr, nullptr, 85, 85 ), 3u );
	EXPECT_EQ( index.FindNearest( RejectAll, nullptr, 50, 50 ), ProximityIndex::NONE );
	uint32_t rejected = 2;
	EXPECT_EQ( index.FindNearest( RejectOne, &rejected, 50, 50 ), 1u );
	rejected = 1;
	EXPECT_EQ( index.FindNearest( RejectOne, &rejected, 50, 45 ), 2u );

	ProximityIndex lone;
	ASSERT_TRUE( lone.Init( 100.0f, 100.0f, 5.0f, 16, 16 ) );
	ASSERT_TRUE( lone.Insert( &far, 3 ) );
	EXPECT_EQ( lone.FindNearest( nullptr, nullptr, 5, 5, 0.0f ), 3u ) << "radius 0: no limit";
	EXPECT_EQ( lone.FindNearest( nullptr, nullptr, 5, 5, 20.0f ), ProximityIndex::NONE );
	EXPECT_EQ( lone.FindNearest( nullptr, nullptr, -40, 300, 0.0f ), 3u ) << "the point is clamped";
	TestObject inside;
	inside.Span( 0, 100, 4, 6 );
	ASSERT_TRUE( lone.Insert( &inside, 4 ) );
	EXPECT_EQ( lone.FindNearest( nullptr, nullptr, 80, 20 ), 4u ) << "distance 0 along an axis its interval covers";
}

// Squared distances of two axes near 46341 each sum past 32 bits; the far object must not win.
TEST( ProximityIndex, FindNearestTotalsDoNotWrap ) {
	ProximityIndex index;
	ASSERT_TRUE( index.Init( 65535.0f, 65535.0f, 2000.0f, 16, 16 ) );
	TestObject wide, nearOne, farOne;
	wide.Span( 0, 65535, 0, 65535 ); // raises the search limit to the whole map
	nearOne.Span( 1000, 1000, 0, 0 );
	farOne.Span( 46341, 46341, 46341, 46341 );
	ASSERT_TRUE( index.Insert( &wide, 1 ) );
	ASSERT_TRUE( index.Insert( &farOne, 2 ) );
	ASSERT_TRUE( index.Insert( &nearOne, 3 ) );
	uint32_t skip = 1;
	EXPECT_EQ( index.FindNearest( RejectOne, &skip, 0, 0 ), 3u );
}

// Against a plain overlap test on quantised intervals, through inserts, moves, growth and removals.
TEST( ProximityIndex, QueriesAgreeWithABruteForceOverlapTest ) {
	ProximityIndex index;
	ASSERT_TRUE( index.Init( 256.0f, 200.0f, 5.0f, 400, 400 ) );
	std::mt19937						  random( 7 );
	std::uniform_real_distribution<float> coordinate( -10.0f, 266.0f );
	std::uniform_real_distribution<float> size( 0.0f, 12.0f );
	std::uniform_real_distribution<float> nudge( -4.0f, 4.0f );
	std::vector<TestObject>				  objects( 400 );
	for ( uint32_t i = 0; i < objects.size(); i++ ) {
		objects[i].position.Set( coordinate( random ), coordinate( random ), 0.0f );
		objects[i].extents.Set( size( random ), size( random ), 0.0f );
		ASSERT_TRUE( index.Insert( &objects[i], i ) );
	}
	const auto q = [&]( float v, float limit ) { return index.Quantise( std::clamp( v, 0.0f, limit ) ); };
	for ( int round = 0; round < 40; round++ ) {
		for ( uint32_t i = 0; i < objects.size(); i++ ) {
			TestObject &o = objects[i];
			if ( i % 7 == static_cast<uint32_t>( round % 7 ) ) {
				o.position.Set( coordinate( random ), coordinate( random ), 0.0f ); // a long move
			} else {
				o.position.x += nudge( random );
				o.position.y += nudge( random );
			}
			if ( i % 50 == 0 ) {
				o.extents.x = size( random ) * 3.0f;
			}
			if ( round % 10 == 9 && i % 9 == 0 ) {
				if ( o.HasProximityEntry() ) {
					index.Remove( &o );
				} else {
					ASSERT_TRUE( index.Insert( &o, i ) );
				}
			}
			index.Update( &o );
		}
		ExpectSorted( index );
		const float			  r[4] = { coordinate( random ), coordinate( random ), coordinate( random ), coordinate( random ) };
		std::vector<uint32_t> got;
		index.QueryRect( Collect, &got, r, false );
		const std::set<uint32_t> unique( got.begin(), got.end() );
		ASSERT_EQ( unique.size(), got.size() ) << "each object once";
		std::set<uint32_t> expected;
		const uint16_t	   rx0 = q( std::min( r[0], r[2] ), 256.0f ), rx1 = q( std::max( r[0], r[2] ), 256.0f );
		const uint16_t	   ry0 = q( std::min( r[1], r[3] ), 200.0f ), ry1 = q( std::max( r[1], r[3] ), 200.0f );
		for ( uint32_t i = 0; i < objects.size(); i++ ) {
			const TestObject &o = objects[i];
			if ( !o.HasProximityEntry() ) {
				continue;
			}
			const uint16_t x0 = q( o.position.x - o.extents.x, 256.0f ), x1 = q( o.position.x + o.extents.x, 256.0f );
			const uint16_t y0 = q( o.position.y - o.extents.y, 200.0f ), y1 = q( o.position.y + o.extents.y, 200.0f );
			if ( x0 <= rx1 && x1 >= rx0 && y0 <= ry1 && y1 >= ry0 ) {
				expected.insert( i );
			}
		}
		ASSERT_EQ( unique, expected ) << "round " << round;
	}
}

// The category indexes hold the whole map-object pool; the indexes join the hash while set up.
TEST( SpatialIndexes, ObjectCategoryIndexHoldsTheWholePool ) {
	g_StateHashRegistry.Clear();
	ASSERT_TRUE( SetUpSpatialIndexes( 256.0f, 256.0f ) );
	const uint64_t			empty = g_StateHashRegistry.Compute();
	std::vector<TestObject> objects( 2501 );
	for ( uint32_t i = 0; i < 2500; i++ ) {
		objects[i].Span( static_cast<float>( i % 50 ) * 5.0f, static_cast<float>( i % 50 ) * 5.0f + 1.0f,
						 static_cast<float>( i / 50 ) * 5.0f, static_cast<float>( i / 50 ) * 5.0f + 1.0f );
		ASSERT_TRUE( g_ObjectProximityIndexes[1].Insert( &objects[i], i ) ) << i;
	}
	EXPECT_FALSE( g_ObjectProximityIndexes[1].Insert( &objects[2500], 2499 ) );
	std::vector<uint32_t> ids;
	const float			  r[4] = { 0, 0, 256, 256 };
	g_ObjectProximityIndexes[1].QueryRect( Collect, &ids, r, false );
	EXPECT_EQ( ids.size(), 2500u );
	EXPECT_NE( g_StateHashRegistry.Compute(), empty );

	const struct {
		ProximityIndex *index;
		uint32_t		capacity;
	} sizes[] = {
		{ &g_UnitProximityIndex, 1000 },
		{ &g_BuildingProximityIndex, 500 },
		{ &g_VisualBuildingProximityIndex, 500 },
		{ &g_SecondaryObjectProximityIndex, 2500 },
		{ &g_UnitProxyProximityIndexes[2], 1000 },
		{ &g_UnitObstacleProximityIndex, 1000 },
		{ &g_BuildingObstacleProximityIndex, 500 },
		{ &g_ObjectProximityIndexes[0], 2500 },
	};
	for ( const auto &s : sizes ) {
		EXPECT_EQ( s.index->GetMaximumObjects(), s.capacity );
	}
	EXPECT_EQ( g_BuildingProximityIndex.GetXMarkers(), 26u ) << "buckets of 10";

	ReleaseSpatialIndexes();
	EXPECT_FALSE( g_ObjectProximityIndexes[1].IsInitialised() );
	EXPECT_EQ( g_StateHashRegistry.Count(), 0 );
}

TEST( SpatialIndexes, HashFollowsTheXListOrder ) {
	g_StateHashRegistry.Clear();
	uint64_t hashes[2];
	for ( int order = 0; order < 2; order++ ) {
		ASSERT_TRUE( SetUpSpatialIndexes( 100.0f, 100.0f ) );
		TestObject a, b;
		a.Span( 10, 11, 10, 11 );
		b.Span( order == 0 ? 20.0f : 5.0f, order == 0 ? 21.0f : 6.0f, 10, 11 );
		ASSERT_TRUE( g_UnitProximityIndex.Insert( &a, 1 ) );
		ASSERT_TRUE( g_UnitProximityIndex.Insert( &b, 2 ) );
		hashes[order] = g_StateHashRegistry.Compute();
		ReleaseSpatialIndexes();
	}
	EXPECT_NE( hashes[0], hashes[1] );
}

// The remembered buildings are local: filing one leaves the state hash as it was.
TEST( SpatialIndexes, RememberedBuildingsStayOutOfTheHash ) {
	g_StateHashRegistry.Clear();
	ASSERT_TRUE( SetUpSpatialIndexes( 100.0f, 100.0f ) );
	const uint64_t before = g_StateHashRegistry.Compute();
	TestObject	   a;
	a.Span( 10, 11, 10, 11 );
	ASSERT_TRUE( g_VisualBuildingProximityIndex.Insert( &a, 3 ) );
	EXPECT_EQ( g_StateHashRegistry.Compute(), before );
	g_VisualBuildingProximityIndex.Remove( &a );
	ReleaseSpatialIndexes();
}

namespace {

struct Reentry {
	ProximityIndex *index;
};

bool QueryAgain( uint32_t, void *data ) {
	std::vector<uint32_t> ids;
	const float			  r[4] = { 0, 0, 10, 10 };
	static_cast<Reentry *>( data )->index->QueryRect( Collect, &ids, r, false );
	return true;
}

} // namespace

TEST( ProximityIndexDeathTest, QueryFromInsideACallbackIsFatal ) {
	ProximityIndex index;
	ASSERT_TRUE( index.Init( 100.0f, 100.0f, 5.0f, 16, 16 ) );
	TestObject a;
	a.Span( 1, 2, 1, 2 );
	ASSERT_TRUE( index.Insert( &a, 1 ) );
	Reentry		reentry{ &index };
	const float r[4] = { 0, 0, 10, 10 };
	EXPECT_EXIT( index.QueryRect( QueryAgain, &reentry, r, false ), ::testing::ExitedWithCode( 1 ),
				 "query started inside a query callback" );
	EXPECT_EXIT( index.FindNearest( QueryAgain, &reentry, 1, 1 ), ::testing::ExitedWithCode( 1 ),
				 "query started inside a query callback" );
}
