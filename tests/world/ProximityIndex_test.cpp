#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <limits>
#include <random>
#include <set>
#include <vector>

#include "app/StateHash.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "tests/tools/EnginePath.h"
#include "base/Q_OrientedBox.h"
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

// Coordinates along each list never decrease, every entry is reached once from the first marker, and the index
// keeps the first entry of each coordinate present and of no other.
void ExpectSorted( const ProximityIndex &index ) {
	for ( int axis = 0; axis < 2; axis++ ) {
		const ProximityEntry *list = axis == 0 ? index.GetXList() : index.GetYList();
		const uint32_t		  markers = axis == 0 ? index.GetXMarkers() : index.GetYMarkers();
		uint32_t			  count = 0;
		uint32_t			  last = 0;
		uint16_t			  previous = ProximityIndex::NONE;
		uint32_t			  runs = 0;
		for ( uint16_t at = static_cast<uint16_t>( axis == 0 ? index.GetFirstXMarker() : index.GetFirstYMarker() );
			  at != ProximityIndex::NONE; at = list[at].next ) {
			ASSERT_GE( list[at].coordinate, last ) << "axis " << axis;
			ASSERT_EQ( list[at].previous, previous );
			if ( previous == ProximityIndex::NONE || list[previous].coordinate != list[at].coordinate ) {
				ASSERT_EQ( index.GetFirstEntryAt( axis == 1, list[at].coordinate ), at ) << "axis " << axis << " at " << list[at].coordinate;
				runs++;
			}
			last = list[at].coordinate;
			previous = at;
			count++;
		}
		EXPECT_EQ( count, 2 * index.GetUsedSlots() + markers ) << "axis " << axis;
		uint32_t heads = 0;
		for ( uint32_t c = 0; c <= 0xFFFF; c++ ) {
			const uint16_t first = index.GetFirstEntryAt( axis == 1, static_cast<uint16_t>( c ) );
			heads += first != ProximityIndex::NONE ? 1u : 0u;
		}
		EXPECT_EQ( heads, runs ) << "axis " << axis << ": a coordinate without entries keeps a first entry";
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

bool AcceptMarked( uint32_t id, void *data ) {
	return ( *static_cast<const std::vector<bool> *>( data ) )[id];
}

// The search over candidates answers as the walk over the whole index: the candidates among many rejected objects on
// a coarse grid (equal distances, shared coordinates, intervals holding the point), with and without a radius,
// through moves and removals; equal nearest candidates keep the walk's order.
TEST( ProximityIndex, FindNearestAmongAgreesWithTheWalk ) {
	ProximityIndex index;
	ASSERT_TRUE( index.Init( 200.0f, 200.0f, 5.0f, 512, 512 ) );
	std::vector<TestObject> objects( 400 );
	std::vector<bool>		marked( 512, false );
	std::mt19937			random( 7 );
	const auto				coarse = [&]( int n ) { return static_cast<float>( random() % n ) * 5.0f; };
	const auto				place = [&]( TestObject &o ) {
		 const float x = coarse( 40 ), y = coarse( 40 );
		 const float w = random() % 4 == 0 ? coarse( 4 ) : 0.0f, h = random() % 4 == 0 ? coarse( 4 ) : 0.0f;
		 o.Span( x, x + w, y, y + h );
	};
	for ( uint32_t i = 0; i < objects.size(); i++ ) {
		place( objects[i] );
		ASSERT_TRUE( index.Insert( &objects[i], i ) );
		marked[i] = random() % 10 == 0;
	}
	const auto candidates = [&]() {
		std::vector<uint16_t> pairs;
		for ( uint32_t i = 0; i < objects.size(); i++ ) {
			if ( objects[i].HasProximityEntry() && ( marked[i] || random() % 8 == 0 ) ) { // some rejected ones as well
				pairs.push_back( static_cast<uint16_t>( objects[i].proximityEntry ) );
			}
		}
		return pairs;
	};
	uint32_t found = 0;
	for ( int round = 0; round < 6; round++ ) {
		const std::vector<uint16_t> pairs = candidates();
		for ( int q = 0; q < 300; q++ ) {
			const float	   x = q % 3 == 0 ? coarse( 40 ) : static_cast<float>( random() % 2000 ) * 0.1f;
			const float	   y = q % 3 == 0 ? coarse( 40 ) : static_cast<float>( random() % 2000 ) * 0.1f;
			const float	   radius = q % 2 == 0 ? 0.0f : static_cast<float>( random() % 400 ) * 0.1f;
			const uint32_t walk = index.FindNearest( AcceptMarked, &marked, x, y, radius );
			ASSERT_EQ( index.FindNearestAmong( pairs.data(), static_cast<uint32_t>( pairs.size() ), AcceptMarked, &marked, x, y, radius ),
					   walk )
				<< "round " << round << " at " << x << ", " << y << " radius " << radius;
			found += walk != ProximityIndex::NONE ? 1u : 0u;
		}
		for ( int m = 0; m < 60; m++ ) {
			TestObject &o = objects[random() % objects.size()];
			if ( !o.HasProximityEntry() ) {
				continue;
			}
			if ( m % 5 == 0 ) {
				index.Remove( &o );
			} else {
				place( o );
				index.Update( &o );
			}
		}
	}
	EXPECT_GT( found, 1000u );

	// two candidates equally near: the walk's first (its backward cursor), not the earlier candidate
	ProximityIndex pair;
	ASSERT_TRUE( pair.Init( 100.0f, 100.0f, 5.0f, 16, 16 ) );
	TestObject below, above;
	below.Span( 50, 50, 40, 40 );
	above.Span( 50, 50, 60, 60 );
	ASSERT_TRUE( pair.Insert( &above, 2 ) );
	ASSERT_TRUE( pair.Insert( &below, 1 ) );
	const uint16_t both[2] = { static_cast<uint16_t>( above.proximityEntry ), static_cast<uint16_t>( below.proximityEntry ) };
	EXPECT_EQ( pair.FindNearestAmong( both, 2, nullptr, nullptr, 50, 50 ), 1u );
	EXPECT_EQ( pair.FindNearestAmong( both, 2, nullptr, nullptr, 50, 51 ), 2u );
	EXPECT_EQ( pair.FindNearestAmong( both, 0, nullptr, nullptr, 50, 51 ), ProximityIndex::NONE ) << "no candidates";
	EXPECT_EQ( pair.FindNearestAmong( both, 2, nullptr, nullptr, 50, 50, 5.0f ), ProximityIndex::NONE ) << "none within the radius";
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

namespace {

uint16_t FirstAtOrAbove( const ProximityEntry *list, uint32_t head, uint16_t q ) {
	uint16_t at = static_cast<uint16_t>( head );
	while ( at != ProximityIndex::NONE && list[at].coordinate < q ) {
		at = list[at].next;
	}
	return at;
}

// The rectangle query as a walk of both lists over the public entries: the x list gathers the objects with an end
// inside the x range or one on each side of it (within the largest width), the y list reports them in its order.
std::vector<uint32_t> WalkBothLists( const ProximityIndex &index, float width, float height, const float r[4] ) {
	const uint16_t		  NONE = ProximityIndex::NONE;
	const ProximityEntry *xs = index.GetXList();
	const ProximityEntry *ys = index.GetYList();
	const auto			  q = [&]( float v, float limit ) { return index.Quantise( std::clamp( v, 0.0f, limit ) ); };
	const float			  lw = index.GetLargestWidth(), lh = index.GetLargestHeight();
	const float			  ax = std::min( r[2] - lw, r[0] + lw ), bx = std::max( r[2] - lw, r[0] + lw );
	const float			  ay = std::min( r[3] - lh, r[1] + lh ), by = std::max( r[3] - lh, r[1] + lh );
	std::set<uint32_t>	  a, b;
	const uint16_t		  lowX = FirstAtOrAbove( xs, index.GetFirstXMarker(), q( std::min( r[0], r[2] ), width ) );
	uint16_t			  at = lowX;
	for ( ; at != NONE && xs[at].coordinate <= q( std::max( r[0], r[2] ), width ); at = xs[at].next ) {
		if ( xs[at].id != NONE ) {
			a.insert( xs[at].id );
		}
	}
	for ( ; at != NONE && xs[at].coordinate <= q( bx, width ); at = xs[at].next ) {
		if ( xs[at].id != NONE ) {
			b.insert( xs[at].id );
		}
	}
	for ( at = lowX == NONE ? NONE : xs[lowX].previous; at != NONE && xs[at].coordinate >= q( ax, width ); at = xs[at].previous ) {
		if ( xs[at].id != NONE && b.count( xs[at].id ) != 0 ) {
			a.insert( xs[at].id );
		}
	}
	std::vector<uint32_t> out;
	b.clear();
	const uint16_t lowY = FirstAtOrAbove( ys, index.GetFirstYMarker(), q( std::min( r[1], r[3] ), height ) );
	for ( at = lowY; at != NONE && ys[at].coordinate <= q( std::max( r[1], r[3] ), height ); at = ys[at].next ) {
		if ( a.erase( ys[at].id ) != 0 ) {
			out.push_back( ys[at].id );
		}
	}
	for ( ; at != NONE && ys[at].coordinate <= q( by, height ); at = ys[at].next ) {
		b.insert( ys[at].id );
	}
	for ( at = lowY == NONE ? NONE : ys[lowY].previous; at != NONE && ys[at].coordinate >= q( ay, height ); at = ys[at].previous ) {
		if ( b.count( ys[at].id ) != 0 && a.erase( ys[at].id ) != 0 ) {
			out.push_back( ys[at].id );
		}
	}
	return out;
}

struct StopAfter {
	std::vector<uint32_t> ids;
	size_t				  limit;
};

bool CollectUntil( uint32_t id, void *data ) {
	StopAfter *s = static_cast<StopAfter *>( data );
	s->ids.push_back( id );
	return s->ids.size() < s->limit;
}

// An end linked last stands before every other end of its coordinate (after the first marker at 0); the pair's
// lower end may follow its upper end of the same coordinate.
void ExpectFirstOfItsCoordinate( const ProximityIndex &index, uint32_t pair ) {
	for ( int axis = 0; axis < 2; axis++ ) {
		const ProximityEntry *list = axis == 0 ? index.GetXList() : index.GetYList();
		const uint32_t		  firstMarker = axis == 0 ? index.GetFirstXMarker() : index.GetFirstYMarker();
		for ( uint32_t end = pair; end < pair + 2; end++ ) {
			const uint16_t c = list[end].coordinate;
			const uint16_t previous = list[end].previous;
			ASSERT_NE( previous, ProximityIndex::NONE );
			const bool first = list[previous].coordinate < c || ( c == 0 && previous == firstMarker ) ||
							   ( end == pair && previous == pair + 1 );
			EXPECT_TRUE( first ) << "axis " << axis << ", end " << end << " at " << c;
		}
	}
}

} // namespace

// Objects on a half-unit grid share coordinates; the reports must come in the order of the walk over both lists,
// and a stopped query gives its first reports. The objects stand in wide rows, then (transposed) in tall columns,
// so that either list is the shorter one to walk.
TEST( ProximityIndex, RectReportsFollowTheWalkOverBothListsAmongEqualCoordinates ) {
	for ( int transposed = 0; transposed < 2; transposed++ ) {
		const float	   width = transposed != 0 ? 96.0f : 128.0f;
		const float	   height = transposed != 0 ? 128.0f : 96.0f;
		ProximityIndex index;
		ASSERT_TRUE( index.Init( width, height, 4.0f, 300, 300 ) );
		std::mt19937					random( 11 );
		std::uniform_int_distribution<> cell( -4, 260 );
		std::uniform_int_distribution<> row( 0, 5 );
		std::uniform_int_distribution<> half( 0, 4 );
		std::uniform_int_distribution<> step( -3, 3 );
		const auto						grid = [&]( int v ) { return static_cast<float>( v ) * 0.5f; };
		const auto						place = [&]( TestObject &o, float along, float across ) {
			 o.position.Set( transposed != 0 ? across : along, transposed != 0 ? along : across, 0.0f );
		};
		std::vector<TestObject> objects( 300 );
		for ( uint32_t i = 0; i < objects.size(); i++ ) {
			place( objects[i], grid( cell( random ) / 2 ), 16.0f * static_cast<float>( row( random ) ) + grid( half( random ) ) );
			objects[i].extents.Set( grid( half( random ) ), grid( half( random ) ), 0.0f );
			ASSERT_TRUE( index.Insert( &objects[i], i ) );
		}
		const float sizes[] = { 0.0f, 0.5f, 1.0f, 3.0f, 8.0f, 40.0f };
		for ( int round = 0; round < 60; round++ ) {
			for ( uint32_t i = 0; i < objects.size(); i++ ) {
				TestObject &o = objects[i];
				if ( i % 11 == static_cast<uint32_t>( round % 11 ) ) {
					place( o, grid( cell( random ) / 2 ), 16.0f * static_cast<float>( row( random ) ) );
				} else {
					o.position.x += grid( step( random ) );
					o.position.y += grid( step( random ) );
				}
				if ( round % 6 == 5 && i % 13 == 0 ) {
					if ( o.HasProximityEntry() ) {
						index.Remove( &o );
					} else {
						ASSERT_TRUE( index.Insert( &o, i ) );
					}
				}
				index.Update( &o );
			}
			for ( int k = 0; k < 20; k++ ) {
				const float			  x = grid( cell( random ) / 2 ), y = grid( cell( random ) / 2 );
				const float			  w = sizes[( round + k ) % 6], h = sizes[( round + 2 * k ) % 6];
				const float			  r[4] = { k % 2 == 0 ? x : x + w, y, k % 2 == 0 ? x + w : x, y + h }; // some corners reversed
				std::vector<uint32_t> got;
				index.QueryRect( Collect, &got, r, false );
				const std::vector<uint32_t> expected = WalkBothLists( index, width, height, r );
				ASSERT_EQ( got, expected ) << "transposed " << transposed << ", round " << round << ", rect " << x << ", " << y
										   << " size " << w << " x " << h;
				if ( expected.size() > 1 ) {
					StopAfter stopped{ {}, expected.size() / 2 };
					index.QueryRect( CollectUntil, &stopped, r, true );
					EXPECT_EQ( stopped.ids, std::vector<uint32_t>( expected.begin(), expected.begin() + static_cast<long>( stopped.limit ) ) );
				}
			}
		}
	}
}

// A unit-sized crowd in rows on a 512 x 512 map, point markers filed again and again on the rows' shared
// coordinates, and a few large objects that arrive late and grow the reach of small queries: small rectangles
// (the ones read from the grid) give the reports of the walk over both lists, in its order, near the map's
// edges and far from a large object's lower corner too.
TEST( ProximityIndex, SmallRectsAmongACrowdFollowTheWalkOverBothLists ) {
	ProximityIndex index;
	ASSERT_TRUE( index.Init( 512.0f, 512.0f, 5.0f, 1000, 1000 ) );
	std::mt19937						  random( 23 );
	std::uniform_real_distribution<float> nudge( -0.7f, 0.7f );
	std::uniform_int_distribution<>		  pick( 0, 899 );
	std::uniform_real_distribution<float> anywhere( -3.0f, 515.0f );
	std::uniform_real_distribution<float> size( 0.0f, 6.0f );
	std::vector<TestObject>				  objects( 1000 );
	for ( uint32_t i = 0; i < 900; i++ ) {
		TestObject &o = objects[i];
		const float x = i < 600 ? 4.0f * static_cast<float>( i % 120 ) : 60.0f + 6.0f * static_cast<float>( i % 50 );
		const float y = i < 600 ? 3.0f * static_cast<float>( i / 120 ) : 40.0f + 6.0f * static_cast<float>( ( i - 600 ) / 50 );
		o.position.Set( x, y, 0.0f );
		o.extents.Set( i < 600 ? 0.5f : 0.0f, i < 600 ? 0.5f : 0.0f, 0.0f ); // the rows' markers are points
		ASSERT_TRUE( index.Insert( &o, i ) );
	}
	for ( int round = 0; round < 30; round++ ) {
		if ( round % 5 == 2 ) {
			TestObject	  &big = objects[900 + static_cast<uint32_t>( round / 5 )];
			const uint32_t id = static_cast<uint32_t>( &big - objects.data() );
			big.position.Set( anywhere( random ), anywhere( random ), 0.0f );
			big.extents.Set( 4.0f * static_cast<float>( round ), 2.0f * static_cast<float>( round ), 0.0f );
			ASSERT_TRUE( index.Insert( &big, id ) );
		}
		for ( uint32_t i = 0; i < 600; i++ ) {
			objects[i].position.x += nudge( random );
			objects[i].position.y += nudge( random );
			index.Update( &objects[i] );
		}
		for ( int k = 0; k < 200; k++ ) {
			TestObject	  &o = objects[static_cast<uint32_t>( pick( random ) )];
			const uint32_t id = static_cast<uint32_t>( &o - objects.data() );
			index.Remove( &o );
			if ( k % 3 == 0 && id >= 600 ) {
				o.position.x = 60.0f + 6.0f * static_cast<float>( pick( random ) % 50 ); // onto another column's x
			}
			ASSERT_TRUE( index.Insert( &o, id ) );
		}
		ExpectSorted( index );
		for ( int k = 0; k < 200; k++ ) {
			const float			  x = anywhere( random ), y = anywhere( random ), w = size( random ), h = size( random );
			const float			  r[4] = { x, y, x + w, y + h };
			std::vector<uint32_t> got;
			index.QueryRect( Collect, &got, r, false );
			const std::vector<uint32_t> expected = WalkBothLists( index, 512.0f, 512.0f, r );
			ASSERT_EQ( got, expected ) << "round " << round << ", rect " << x << ", " << y << " size " << w << " x " << h;
			if ( expected.size() > 1 ) {
				StopAfter stopped{ {}, 1 };
				index.QueryRect( CollectUntil, &stopped, r, true );
				EXPECT_EQ( stopped.ids, std::vector<uint32_t>( 1, expected[0] ) );
			}
		}
	}
}

// Markers filed again and again at a few shared spots (at 0 too), between other removals, inserts and moves.
TEST( ProximityIndex, AFiledAgainPairGoesFirstAmongItsCoordinate ) {
	ProximityIndex index;
	ASSERT_TRUE( index.Init( 64.0f, 64.0f, 5.0f, 64, 64 ) );
	std::mt19937					random( 5 );
	std::uniform_int_distribution<> spot( 0, 3 );
	std::uniform_int_distribution<> pick( 0, 47 );
	const float						spots[4][2] = { { 0.0f, 0.0f }, { 10.0f, 10.0f }, { 10.0f, 30.0f }, { 31.5f, 10.0f } };
	std::vector<TestObject>			objects( 48 );
	for ( uint32_t i = 0; i < objects.size(); i++ ) {
		const float *s = spots[i % 4];
		objects[i].Span( s[0], s[0] + ( i % 3 == 0 ? 0.0f : 1.0f ), s[1], s[1] );
		ASSERT_TRUE( index.Insert( &objects[i], i ) );
		ExpectFirstOfItsCoordinate( index, objects[i].proximityEntry );
	}
	for ( int round = 0; round < 400; round++ ) {
		TestObject	  &o = objects[static_cast<uint32_t>( pick( random ) )];
		const uint32_t id = static_cast<uint32_t>( &o - objects.data() );
		if ( !o.HasProximityEntry() ) {
			ASSERT_TRUE( index.Insert( &o, id ) );
			ExpectFirstOfItsCoordinate( index, o.proximityEntry );
			continue;
		}
		index.Remove( &o );
		if ( round % 5 == 1 ) {
			continue; // left out: the next insert of another object takes its pair
		}
		if ( round % 5 == 2 ) {
			TestObject	&other = objects[( id + 7 ) % objects.size()];
			const float *s = spots[spot( random )];
			other.Span( s[0], s[0], s[1] + 0.5f, s[1] + 0.5f );
			index.Update( &other ); // moves a neighbour of the freed ends
		}
		if ( round % 5 == 3 ) {
			const float *s = spots[spot( random )];
			o.Span( s[0], s[0] + 1.0f, s[1], s[1] + 1.0f );
		}
		ASSERT_TRUE( index.Insert( &o, id ) );
		ExpectFirstOfItsCoordinate( index, o.proximityEntry );
		ExpectSorted( index );
	}
}

// Two points filed again and again at one spot beside two that stay, a row of others along its y so that the x
// list is walked: the order among the ends of that coordinate holds through a quarter million refilings.
TEST( ProximityIndex, RectOrderAmongEqualCoordinatesHoldsThroughEndlessRefiling ) {
	ProximityIndex index;
	ASSERT_TRUE( index.Init( 256.0f, 256.0f, 5.0f, 64, 64 ) );
	std::vector<TestObject> objects( 40 );
	for ( uint32_t i = 0; i < objects.size(); i++ ) {
		const float x = i < 4 ? 50.0f : 100.0f + static_cast<float>( i ) * 3.0f;
		objects[i].Span( x, x + ( i == 2 ? 1.0f : ( i == 3 ? 0.5f : 0.0f ) ), 20.0f, 20.0f );
		ASSERT_TRUE( index.Insert( &objects[i], i ) );
	}
	const float rect[4] = { 49.0f, 19.0f, 52.0f, 21.0f };
	for ( uint32_t round = 0; round <= 300000; round++ ) {
		TestObject &o = objects[round % 2];
		index.Remove( &o );
		ASSERT_TRUE( index.Insert( &o, round % 2 ) );
		if ( round % 50000 == 0 ) {
			std::vector<uint32_t> got;
			index.QueryRect( Collect, &got, rect, false );
			ASSERT_EQ( got, WalkBothLists( index, 256.0f, 256.0f, rect ) ) << "round " << round;
			ASSERT_EQ( got.size(), 4u );
		}
	}
	ExpectSorted( index );
}

// Two indexes fed the same markers at a few shared spots (0 among them), moves and removals: one files a marker
// again through Refile (removing and inserting it when that refuses), the other always removes and inserts it.
// Their lists, hashes and rect and point query reports stay alike throughout (a refiled pair keeps its place
// among its cell's pairs, which the grid reads must not show), and both answers occur. Once with points and
// flat spans (ends of one pair at one coordinate), once with every pair of some size along both axes.
// Refiled pairs whose ends have other coordinates move to the heads of their runs again and again: the ties given
// there run out of room below the head's (after about 2^19 moves from the middle, each run's in every other round) and the run is numbered again; reports
// keep the lists' order all along, at coordinate 0 as above it, and the lists stay those of removal and insertion.
TEST( ProximityIndex, RefiledRunHeadsKeepTheListOrderPastTheTiesRoom ) {
	ProximityIndex kept;
	ProximityIndex filed;
	ASSERT_TRUE( kept.Init( 256.0f, 256.0f, 5.0f, 16, 16 ) );
	ASSERT_TRUE( filed.Init( 256.0f, 256.0f, 5.0f, 16, 16 ) );
	std::vector<TestObject> a( 6 );
	std::vector<TestObject> b( 6 );
	for ( uint32_t i = 0; i < a.size(); i++ ) {
		const float y = i < 3 ? 20.0f : 0.0f; // three pairs share y ends above 0, three have one at 0
		a[i].Span( 50.0f, 51.0f + ( i == 1 ? 0.5f : 0.0f ), y, y + 2.0f );
		b[i].Span( 50.0f, 51.0f + ( i == 1 ? 0.5f : 0.0f ), y, y + 2.0f );
		ASSERT_TRUE( kept.Insert( &a[i], i ) );
		ASSERT_TRUE( filed.Insert( &b[i], i ) );
	}
	const float rects[2][4] = { { 49.0f, 19.0f, 52.0f, 23.0f }, { 49.0f, 0.0f, 52.0f, 1.0f } };
	for ( uint32_t round = 0; round <= 1100000; round++ ) {
		const uint32_t i = round % 6;
		ASSERT_TRUE( kept.Refile( &a[i], i ) );
		filed.Remove( &b[i] );
		ASSERT_TRUE( filed.Insert( &b[i], i ) );
		if ( round % 50021 == 0 || ( round > 1046000 && round < 1052000 ) ) {
			for ( const auto &rect : rects ) {
				std::vector<uint32_t> got;
				std::vector<uint32_t> expected;
				kept.QueryRect( Collect, &got, rect, false );
				filed.QueryRect( Collect, &expected, rect, false );
				ASSERT_EQ( got, WalkBothLists( kept, 256.0f, 256.0f, rect ) ) << "round " << round;
				ASSERT_EQ( got, expected ) << "round " << round;
				ASSERT_EQ( got.size(), 3u );
			}
			StateHash ha;
			StateHash hb;
			kept.AddToStateHash( ha );
			filed.AddToStateHash( hb );
			ASSERT_EQ( ha.Get(), hb.Get() ) << "round " << round;
		}
	}
	ExpectSorted( kept );
}

static void ExpectRefileIsARemovalAndAnInsertion( float size ) {
	SCOPED_TRACE( size );
	ProximityIndex kept;
	ProximityIndex filed;
	ASSERT_TRUE( kept.Init( 64.0f, 64.0f, 5.0f, 64, 64 ) );
	ASSERT_TRUE( filed.Init( 64.0f, 64.0f, 5.0f, 64, 64 ) );
	std::mt19937					random( 9 );
	std::uniform_int_distribution<> spot( 0, 4 );
	std::uniform_int_distribution<> pick( 0, 47 );
	std::uniform_int_distribution<> what( 0, 9 );
	const float						spots[5][2] = { { 0.0f, 0.0f }, { 10.0f, 10.0f }, { 10.0f, 30.0f }, { 31.5f, 10.0f }, { 0.0f, 20.0f } };
	std::vector<TestObject>			a( 48 );
	std::vector<TestObject>			b( 48 );
	const auto						span = [&]( uint32_t i, float x0, float x1, float y0, float y1 ) {
		 a[i].Span( x0, x1, y0, y1 );
		 b[i].Span( x0, x1, y0, y1 );
	};
	for ( uint32_t i = 0; i < a.size(); i++ ) {
		const float *s = spots[i % 5];
		span( i, s[0], s[0] + ( i % 3 == 0 ? size : 1.0f ), s[1], s[1] + ( i % 4 == 0 ? 0.5f : size ) );
		ASSERT_TRUE( kept.Insert( &a[i], i ) );
		ASSERT_TRUE( filed.Insert( &b[i], i ) );
	}
	uint32_t refiled = 0;
	uint32_t refused = 0;
	uint32_t pointReports = 0;
	for ( int round = 0; round < 3000; round++ ) {
		const uint32_t i = static_cast<uint32_t>( pick( random ) );
		const int	   action = what( random );
		if ( !a[i].HasProximityEntry() ) {
			ASSERT_TRUE( kept.Insert( &a[i], i ) );
			ASSERT_TRUE( filed.Insert( &b[i], i ) );
		} else if ( action == 0 ) {
			kept.Remove( &a[i] );
			filed.Remove( &b[i] );
		} else if ( action == 1 ) {
			const float *s = spots[spot( random )];
			span( i, s[0], s[0] + 1.0f, s[1], s[1] + size );
			kept.Update( &a[i] );
			filed.Update( &b[i] );
		} else {
			if ( action == 2 ) {
				const float *s = spots[spot( random )];
				span( i, s[0], s[0] + ( i % 3 == 0 ? size : 1.0f ), s[1], s[1] + size ); // moved since it was filed
			}
			if ( kept.Refile( &a[i], i ) ) {
				refiled++;
			} else {
				refused++;
				kept.Remove( &a[i] );
				ASSERT_TRUE( kept.Insert( &a[i], i ) );
			}
			filed.Remove( &b[i] );
			ASSERT_TRUE( filed.Insert( &b[i], i ) );
		}
		for ( int axis = 0; axis < 2; axis++ ) {
			const ProximityEntry *x = axis == 0 ? kept.GetXList() : kept.GetYList();
			const ProximityEntry *y = axis == 0 ? filed.GetXList() : filed.GetYList();
			for ( uint32_t e = 0; e < 2 * 64 + ( axis == 0 ? kept.GetXMarkers() : kept.GetYMarkers() ); e++ ) {
				ASSERT_TRUE( x[e].id == y[e].id && x[e].coordinate == y[e].coordinate && x[e].previous == y[e].previous &&
							 x[e].next == y[e].next )
					<< "round " << round << ", axis " << axis << ", entry " << e;
			}
		}
		StateHash ha;
		StateHash hb;
		kept.AddToStateHash( ha );
		filed.AddToStateHash( hb );
		ASSERT_EQ( ha.Get(), hb.Get() ) << "round " << round;
		if ( round % 10 == 0 ) {
			for ( const float *s : spots ) {
				const float			  r[4] = { s[0] - 0.5f, s[1] - 0.5f, s[0] + 2.0f, s[1] + 1.0f };
				std::vector<uint32_t> got;
				std::vector<uint32_t> expected;
				kept.QueryRect( Collect, &got, r, false );
				filed.QueryRect( Collect, &expected, r, false );
				ASSERT_EQ( got, expected ) << "round " << round;
				got.clear();
				expected.clear();
				kept.QueryPoint( Collect, &got, s[0] + 0.5f, s[1] + 0.25f, false );
				filed.QueryPoint( Collect, &expected, s[0] + 0.5f, s[1] + 0.25f, false );
				ASSERT_EQ( got, expected ) << "round " << round;
				pointReports += static_cast<uint32_t>( got.size() );
			}
		}
	}
	EXPECT_GT( refiled, 1000u );
	EXPECT_GT( refused, 50u );
	EXPECT_GT( pointReports, 100u ) << pointReports;
	ExpectSorted( kept );
}

TEST( ProximityIndex, RefileIsARemovalAndAnInsertion ) {
	ExpectRefileIsARemovalAndAnInsertion( 0.0f );
	ExpectRefileIsARemovalAndAnInsertion( 0.75f );
}

// QueryPoint as the walks of both lists answer it: each object with an x end below the point and one from it
// (within the largest width), the same in y, in reverse y-list order of its lower y end.
std::vector<uint32_t> WalkedPoint( const ProximityIndex &index, float side, float x, float y ) {
	const auto			  clamp = [&]( float v ) { return index.Quantise( !( v >= 0.0f ) ? 0.0f : std::min( v, side ) ); };
	const uint16_t		  qx = index.Quantise( x ), qy = index.Quantise( y );
	const uint16_t		  qxLow = clamp( x - index.GetLargestWidth() ), qxHigh = clamp( x + index.GetLargestWidth() );
	const uint16_t		  qyLow = clamp( y - index.GetLargestHeight() ), qyHigh = clamp( y + index.GetLargestHeight() );
	const ProximityEntry *xs = index.GetXList();
	const ProximityEntry *ys = index.GetYList();
	std::vector<uint16_t> order;
	for ( uint16_t at = static_cast<uint16_t>( index.GetFirstYMarker() ); at != ProximityIndex::NONE; at = ys[at].next ) {
		order.push_back( at );
	}
	const auto split = []( uint16_t a, uint16_t b, uint16_t low, uint16_t q, uint16_t high ) {
		return ( a >= low && a < q && b >= q && b <= high ) || ( b >= low && b < q && a >= q && a <= high );
	};
	std::vector<uint32_t> ids;
	for ( auto it = order.rbegin(); it != order.rend(); ++it ) {
		const uint16_t e = *it;
		const uint16_t pair = static_cast<uint16_t>( e & ~1u );
		if ( ys[e].id != ProximityIndex::NONE && ys[e].coordinate < qy &&
			 split( ys[pair].coordinate, ys[pair + 1].coordinate, qyLow, qy, qyHigh ) &&
			 split( xs[pair].coordinate, xs[pair + 1].coordinate, qxLow, qx, qxHigh ) ) {
			ids.push_back( ys[e].id );
		}
	}
	return ids;
}

// Each filed end is the quantised end of the object's proximity bounds clamped into the map, whatever its scale and
// scale modifier, inside or off the map, after Insert, Update and Refile alike.
TEST( ProximityIndex, FiledEndsAreTheQuantisedProximityBounds ) {
	ProximityIndex index;
	ASSERT_TRUE( index.Init( 120.0f, 80.0f, 5.0f, 64, 64 ) );
	std::mt19937						  random( 21 );
	std::uniform_real_distribution<float> coordinate( -30.0f, 150.0f );
	std::uniform_real_distribution<float> size( 0.0f, 9.0f );
	std::uniform_real_distribution<float> factor( 0.1f, 3.0f );
	const float							  odd[] = { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
													-std::numeric_limits<float>::infinity(), -0.0f, 1e30f, -1e30f };
	std::vector<TestObject>				  objects( 64 );
	const auto							  expectFiled = [&]( uint32_t i, const char *after ) {
		   const TestObject &o = objects[i];
		   Q_OrientedBox	 box;
		   o.GetProximityBounds( box );
		   const auto	  q = [&]( float v, float limit ) { return index.Quantise( !( v >= 0.0f ) ? 0.0f : ( v > limit ? limit : v ) ); };
		   const uint16_t expected[4] = { q( box.center.x - box.extents.x, 120.0f ), q( box.center.x + box.extents.x, 120.0f ),
										  q( box.center.y - box.extents.y, 80.0f ), q( box.center.y + box.extents.y, 80.0f ) };
		   const uint32_t p = o.proximityEntry;
		   const uint16_t got[4] = { index.GetXList()[p].coordinate, index.GetXList()[p + 1].coordinate, index.GetYList()[p].coordinate,
									 index.GetYList()[p + 1].coordinate };
		   for ( int k = 0; k < 4; k++ ) {
			   EXPECT_EQ( got[k], expected[k] ) << after << ": object " << i << ", end " << k;
		   }
	};
	const auto shape = [&]( TestObject &o, uint32_t round ) {
		o.position.Set( coordinate( random ), coordinate( random ), 0.0f );
		o.extents.Set( size( random ), size( random ), 1.0f );
		o.StoreScale( Q_Vector( factor( random ), factor( random ), 1.0f ) );
		o.StoreScaleModifier( Q_Vector( factor( random ), factor( random ), 1.0f ) );
		if ( round % 5 == 0 ) {
			o.position.x = odd[round / 5 % 6];
		} else if ( round % 7 == 0 ) {
			o.extents.y = odd[round / 7 % 6];
		}
	};
	for ( uint32_t i = 0; i < objects.size(); i++ ) {
		shape( objects[i], i );
		ASSERT_TRUE( index.Insert( &objects[i], i ) );
		expectFiled( i, "insert" );
	}
	for ( uint32_t round = 0; round < 400; round++ ) {
		const uint32_t i = round % 64;
		if ( round % 3 == 0 ) {
			ASSERT_TRUE( index.Refile( &objects[i], i ) );
			expectFiled( i, "refile" );
		}
		shape( objects[i], round );
		index.Update( &objects[i] );
		expectFiled( i, "update" );
	}
	ExpectSorted( index );
}

// Point queries over crowds on a half-unit lattice (ends of equal coordinates everywhere) answer as the walks, in
// their order and with the stop flag: with small objects only (the grid read) and once an object as large as a
// third of the map is filed (the walks).
TEST( ProximityIndex, PointQueriesAnswerAsTheWalksInTheirOrder ) {
	for ( const bool large : { false, true } ) {
		ProximityIndex index;
		ASSERT_TRUE( index.Init( 128.0f, 128.0f, 5.0f, 400, 400 ) );
		std::mt19937					random( large ? 5 : 3 );
		std::uniform_int_distribution<> lattice( 0, 256 );
		std::uniform_int_distribution<> size( 0, 12 );
		std::vector<TestObject>			objects( 400 );
		const auto						place = [&]( TestObject &o ) {
			 const float x = 0.5f * static_cast<float>( lattice( random ) );
			 const float y = 0.5f * static_cast<float>( lattice( random ) );
			 o.Span( x, x + 0.5f * static_cast<float>( size( random ) ), y, y + 0.5f * static_cast<float>( size( random ) ) );
		};
		for ( uint32_t i = 0; i < objects.size(); i++ ) {
			place( objects[i] );
			if ( large && i == 7 ) {
				objects[i].Span( 40.0f, 80.0f, 40.0f, 76.0f );
			}
			ASSERT_TRUE( index.Insert( &objects[i], i ) );
		}
		uint32_t reported = 0;
		for ( int round = 0; round < 300; round++ ) {
			for ( uint32_t i = round % 5; i < objects.size(); i += 5 ) {
				if ( i == 7 && large ) {
					continue;
				}
				if ( round % 7 == 0 && i % 3 == 0 ) {
					index.Remove( &objects[i] );
					place( objects[i] );
					ASSERT_TRUE( index.Insert( &objects[i], i ) );
				} else {
					place( objects[i] );
					index.Update( &objects[i] );
				}
			}
			for ( int q = 0; q < 20; q++ ) {
				const float					x = q % 2 == 0 ? 0.5f * static_cast<float>( lattice( random ) ) : 0.37f * static_cast<float>( lattice( random ) );
				const float					y = q % 2 == 0 ? 0.5f * static_cast<float>( lattice( random ) ) : 0.41f * static_cast<float>( lattice( random ) );
				const std::vector<uint32_t> expected = WalkedPoint( index, 128.0f, x, y );
				std::vector<uint32_t>		got;
				index.QueryPoint( Collect, &got, x, y, false );
				ASSERT_EQ( got, expected ) << "round " << round << " at " << x << ", " << y;
				std::vector<uint32_t> first;
				index.QueryPoint( CollectAndStop, &first, x, y, true );
				ASSERT_EQ( first, std::vector<uint32_t>( expected.begin(), expected.begin() + std::min<size_t>( expected.size(), 1 ) ) );
				reported += static_cast<uint32_t>( got.size() );
			}
		}
		EXPECT_GT( reported, 800u );
		EXPECT_EQ( index.GetLargestWidth() > 20.0f, large );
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

namespace {

// The order a saved game carries, as WriteOrder writes it.
std::vector<uint8_t> WrittenOrder( const ProximityIndex &index ) {
	const std::filesystem::path path = std::filesystem::temp_directory_path() / ( "qz_proximity_order_" + std::to_string( ::getpid() ) );
	{
		Q_File file;
		EXPECT_TRUE( file.OpenWrite( EnginePathOf( path ) ) );
		Q_ByteWriter out( file );
		index.WriteOrder( out );
		EXPECT_TRUE( out.Flush() );
		EXPECT_TRUE( file.Close() );
	}
	std::ifstream		 in( path, std::ios::binary );
	std::vector<uint8_t> bytes( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
	std::filesystem::remove( path );
	return bytes;
}

std::vector<uint32_t> XIds( const ProximityIndex &index ) {
	std::vector<uint32_t> ids;
	const ProximityEntry *x = index.GetXList();
	for ( uint16_t at = static_cast<uint16_t>( index.GetFirstXMarker() ); at != ProximityIndex::NONE; at = x[at].next ) {
		if ( x[at].id != ProximityIndex::NONE ) {
			ids.push_back( x[at].id );
		}
	}
	return ids;
}

} // namespace

// Ends of equal coordinates stand in the order their history gave them; filing the objects again gives another
// order, which the saved order puts right (queries then report as in the first index). An order that does not
// fit the objects filed changes nothing, and a cut one is refused.
TEST( ProximityIndex, ASavedOrderPutsEndsOfEqualCoordinatesBackInTheirOrder ) {
	TestObject objects[4];
	for ( uint32_t i = 0; i < 3; i++ ) {
		objects[i].Span( 10, 10, 14, 14 );
	}
	objects[3].Span( 40, 44, 20, 30 );
	ProximityIndex first;
	ASSERT_TRUE( first.Init( 100.0f, 50.0f, 5.0f, 16, 16 ) );
	for ( uint32_t i = 0; i < 4; i++ ) {
		ASSERT_TRUE( first.Insert( &objects[i], i + 1 ) );
	}
	objects[1].Span( 11, 11, 14, 14 ); // out of the run and back: it comes back at the run's end
	first.Update( &objects[1] );
	objects[1].Span( 10, 10, 14, 14 );
	first.Update( &objects[1] );
	const std::vector<uint8_t> saved = WrittenOrder( first );

	TestObject again[4];
	for ( uint32_t i = 0; i < 4; i++ ) {
		again[i].Span( i < 3 ? 10 : 40, i < 3 ? 10 : 44, i < 3 ? 14 : 20, i < 3 ? 14 : 30 );
	}
	ProximityIndex loaded;
	ASSERT_TRUE( loaded.Init( 100.0f, 50.0f, 5.0f, 16, 16 ) );
	for ( uint32_t i = 4; i-- > 0; ) {
		ASSERT_TRUE( loaded.Insert( &again[i], i + 1 ) ); // filed again in another order
	}
	ASSERT_NE( XIds( loaded ), XIds( first ) );
	bool		 applied = false;
	Q_ByteReader in( saved.data(), static_cast<uint32_t>( saved.size() ) );
	ASSERT_TRUE( loaded.ReadOrder( in, applied ) );
	EXPECT_TRUE( applied );
	EXPECT_EQ( in.GetRemaining(), 0u );
	EXPECT_EQ( XIds( loaded ), XIds( first ) );
	ExpectSorted( loaded );
	StateHash a, b;
	first.AddToStateHash( a );
	loaded.AddToStateHash( b );
	EXPECT_EQ( a.Get(), b.Get() );
	const float			  rect[4] = { 0.0f, 0.0f, 50.0f, 40.0f };
	std::vector<uint32_t> fromFirst, fromLoaded;
	first.QueryRect( Collect, &fromFirst, rect, false );
	loaded.QueryRect( Collect, &fromLoaded, rect, false );
	EXPECT_EQ( fromLoaded, fromFirst );
	EXPECT_EQ( WrittenOrder( loaded ), saved );

	// without object 4 the saved order fits no longer: the index keeps its own
	ProximityIndex fewer;
	ASSERT_TRUE( fewer.Init( 100.0f, 50.0f, 5.0f, 16, 16 ) );
	for ( uint32_t i = 3; i-- > 0; ) {
		ASSERT_TRUE( fewer.Insert( &again[i], i + 1 ) );
	}
	const std::vector<uint32_t> own = XIds( fewer );
	Q_ByteReader				other( saved.data(), static_cast<uint32_t>( saved.size() ) );
	ASSERT_TRUE( fewer.ReadOrder( other, applied ) );
	EXPECT_FALSE( applied );
	EXPECT_EQ( XIds( fewer ), own );
	Q_ByteReader cut( saved.data(), static_cast<uint32_t>( saved.size() - 3 ) );
	EXPECT_FALSE( fewer.ReadOrder( cut, applied ) );
	EXPECT_EQ( XIds( fewer ), own );
}
