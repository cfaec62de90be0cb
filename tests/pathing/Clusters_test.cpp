// Dynamic obstacle clusters: joining and merging with their ids, the outcomes of re-forming a cluster after a
// member left, exposure of overlapping members, the clearance queries, the membership signature and the
// pools' limits.

#include <gtest/gtest.h>

#include <vector>

#include "ClusterFixture.h"
#include "app/StateHash.h"
#include "base/Q_Checksum.h"
#include "pathing/PathingSystem.h"

namespace {

std::vector<uint32_t> Members( const ObstacleCluster *c ) {
	std::vector<uint32_t> out;
	for ( const ClusterMember *m = c->GetFirstMember(); m != nullptr; m = m->next ) {
		out.push_back( m->handle );
	}
	return out;
}

} // namespace

// A lone fighter takes the head of the free list; one touching two clusters merges them into the cluster freed
// last (the last id gathered), members in handle order; a freed id is the next one handed out.
TEST_F( ClusterTest, JoinMergeAndFreeIds ) {
	const uint32_t a = Join( 0, 10.0f, 10.0f );
	const uint32_t b = Join( 1, 14.0f, 10.0f );
	ASSERT_NE( nullptr, ClusterOf( a ) );
	EXPECT_EQ( 1u, ClusterOf( a )->id );
	EXPECT_EQ( 2u, ClusterOf( b )->id );

	// The candidates go to the head of their list in index order, their ids again to the head of the id
	// list: the last id is that of the unit the index reports last.
	FileUnit( 2, 12.0f, 10.0f, 1.2f );
	const uint32_t		  c = s_FakeUnits[2].handle;
	std::vector<uint32_t> reported;
	const float			  rect[4] = { 10.8f, 8.8f, 13.2f, 11.2f };
	g_UnitObstacleProximityIndex.QueryRect(
		[]( uint32_t id, void *data ) {
			static_cast<std::vector<uint32_t> *>( data )->push_back( id );
			return true;
		},
		&reported, rect, false );
	uint32_t lastId = 0;
	for ( uint32_t slot : reported ) {
		if ( slot != 2 ) {
			lastId = s_FakeUnits[slot].cluster->id;
		}
	}
	ASSERT_NE( 0u, lastId );
	ASSERT_NE( nullptr, g_DynamicObstacleManager.JoinUnit( c ) );
	ObstacleCluster *merged = ClusterOf( c );
	ASSERT_NE( nullptr, merged );
	EXPECT_EQ( merged, ClusterOf( a ) );
	EXPECT_EQ( merged, ClusterOf( b ) );
	EXPECT_EQ( lastId, merged->id );
	EXPECT_EQ( ( std::vector<uint32_t>{ a, b, c } ), Members( merged ) );
	EXPECT_EQ( nullptr, g_DynamicObstacleManager.FindCluster( 3 - lastId ) );
	EXPECT_EQ( 1u, g_DynamicObstacleManager.GetUsedClusterCount() );

	// A building alone in its cluster frees it on removal; the id comes back first.
	const uint32_t house = Place( 0, 40.0f, 50.0f, 2.0f );
	const uint32_t houseId = ClusterOf( house )->id;
	EXPECT_EQ( 3u - lastId, houseId );
	g_DynamicObstacleManager.LeaveBuilding( house );
	EXPECT_EQ( nullptr, ClusterOf( house ) );
	ObstacleCluster *next = g_DynamicObstacleManager.AllocCluster();
	ASSERT_NE( nullptr, next );
	EXPECT_EQ( houseId, next->id );
}

// The signature is the pair checksum of the (kind, handle) words of the members in list order, from 0.
TEST_F( ClusterTest, SignatureIsTheChecksumOfTheMembership ) {
	const uint32_t		   house = Place( 3, 20.0f, 20.0f, 2.0f );
	const uint32_t		   u = Join( 5, 22.5f, 20.0f, 1.0f, 7 );
	const ObstacleCluster *c = ClusterOf( u );
	ASSERT_EQ( c, ClusterOf( house ) );
	ASSERT_EQ( ( std::vector<uint32_t>{ u, house } ), Members( c ) ) << "unit handles sort before building handles";
	const uint32_t words[4] = { 0u, u, 1u, house };
	uint8_t		   bytes[16];
	for ( int32_t i = 0; i < 16; i++ ) {
		bytes[i] = static_cast<uint8_t>( words[i / 4] >> ( 8 * ( i % 4 ) ) );
	}
	EXPECT_EQ( ComputeChecksum( bytes, 16, 0 ), c->signature );
	const uint32_t before = c->signature;
	g_DynamicObstacleManager.LeaveUnit( u );
	EXPECT_NE( before, ClusterOf( house )->signature );
}

// Re-forming after a unit left a chain building - U1 - U2 - U3 - U4: what stays connected to the building
// keeps a cluster with it (an enemy pair); the cut-off pair keeps its own only when its units are enemies.
TEST_F( ClusterTest, SplitKeepsConnectedEnemiesAndDropsFriendlyRemnants ) {
	struct Case {
		int32_t u4Player;
		bool	remnantKept;
	};
	for ( const Case &k : { Case{ 0, true }, Case{ 5, false } } ) {
		g_DynamicObstacleManager.Reset();
		ReleaseSpatialIndexes();
		ASSERT_TRUE( SetUpSpatialIndexes( 64.0f, 64.0f ) );
		for ( FakeObstacle &o : s_FakeUnits ) {
			o = FakeObstacle();
		}
		for ( FakeObstacle &o : s_FakeBuildings ) {
			o = FakeObstacle();
		}
		const uint32_t house = Place( 0, 20.0f, 20.0f, 2.0f, 0 );
		const uint32_t u1 = Join( 1, 23.0f, 20.0f, 1.2f, 5 );
		const uint32_t u2 = Join( 2, 25.2f, 20.0f, 1.2f, 0 );
		const uint32_t u3 = Join( 3, 27.4f, 20.0f, 1.2f, 5 );
		const uint32_t u4 = Join( 4, 29.6f, 20.0f, 1.2f, k.u4Player );
		ASSERT_EQ( 5u, ClusterOf( house )->GetMemberCount() );

		g_DynamicObstacleManager.LeaveUnit( u2 );
		EXPECT_EQ( nullptr, ClusterOf( u2 ) );
		ObstacleCluster *kept = ClusterOf( house );
		ASSERT_NE( nullptr, kept );
		EXPECT_EQ( kept, ClusterOf( u1 ) );
		EXPECT_EQ( ( std::vector<uint32_t>{ u1, house } ), Members( kept ) );
		if ( k.remnantKept ) {
			ASSERT_NE( nullptr, ClusterOf( u3 ) );
			EXPECT_EQ( ClusterOf( u3 ), ClusterOf( u4 ) );
			EXPECT_NE( kept, ClusterOf( u3 ) );
			EXPECT_TRUE( Filed( u3 ) );
		} else {
			EXPECT_EQ( nullptr, ClusterOf( u3 ) );
			EXPECT_EQ( nullptr, ClusterOf( u4 ) );
			EXPECT_FALSE( Filed( u3 ) ) << "dissolved units leave the obstacle index";
			EXPECT_FALSE( Filed( u4 ) );
		}
	}
}

// A building left with its owner's allies only is stripped of them (their proxies unfiled).
TEST_F( ClusterTest, SweepStripsAlliesFromABuilding ) {
	const uint32_t house = Place( 0, 20.0f, 20.0f, 2.0f, 0 );
	const uint32_t ally1 = Join( 1, 23.0f, 20.0f, 1.2f, 1 );
	const uint32_t ally2 = Join( 2, 17.0f, 20.0f, 1.2f, 2 );
	const uint32_t enemy = Join( 3, 20.0f, 23.0f, 1.2f, 7 );
	ASSERT_EQ( 4u, ClusterOf( house )->GetMemberCount() );
	g_DynamicObstacleManager.LeaveUnit( enemy );
	ASSERT_NE( nullptr, ClusterOf( house ) );
	EXPECT_EQ( ( std::vector<uint32_t>{ house } ), Members( ClusterOf( house ) ) );
	for ( uint32_t u : { ally1, ally2 } ) {
		EXPECT_EQ( nullptr, ClusterOf( u ) );
		EXPECT_FALSE( Filed( u ) );
	}
}

// Two buildings joined through a friendly unit are split one cluster per building by any later sweep, which
// also dissolves a lone fighter's cluster elsewhere on the map.
TEST_F( ClusterTest, SweepSplitsBuildingsAndDissolvesLoneUnits ) {
	const uint32_t b0 = Place( 0, 20.0f, 20.0f, 2.0f, 0 );
	const uint32_t b1 = Place( 1, 26.0f, 20.0f, 2.0f, 0 );
	ASSERT_NE( ClusterOf( b0 ), ClusterOf( b1 ) );
	const uint32_t bridge = Join( 1, 23.0f, 20.0f, 1.3f, 0 );
	ASSERT_EQ( ClusterOf( b0 ), ClusterOf( b1 ) );
	ASSERT_EQ( ClusterOf( b0 ), ClusterOf( bridge ) );
	const uint32_t lone = Join( 2, 50.0f, 50.0f );
	ASSERT_NE( nullptr, ClusterOf( lone ) );
	const uint32_t passer = Join( 3, 10.0f, 50.0f );

	g_DynamicObstacleManager.LeaveUnit( passer );
	ASSERT_NE( nullptr, ClusterOf( b0 ) );
	ASSERT_NE( nullptr, ClusterOf( b1 ) );
	EXPECT_NE( ClusterOf( b0 ), ClusterOf( b1 ) );
	EXPECT_EQ( 1u, ClusterOf( b0 )->GetMemberCount() );
	EXPECT_EQ( 1u, ClusterOf( b1 )->GetMemberCount() );
	EXPECT_EQ( nullptr, ClusterOf( bridge ) );
	EXPECT_EQ( nullptr, ClusterOf( lone ) );
	EXPECT_FALSE( Filed( lone ) );
}

// A's right side lies inside B from end to end: both its corners are covered, the side itself is not (it
// crosses no side of B); the top and bottom sides run into B and are covered.
TEST_F( ClusterTest, ExposureOfOverlappingUnits ) {
	const uint32_t a = Join( 0, 11.0f, 11.0f, 1.0f, 0 );
	FileUnit( 1, 12.0f, 11.0f, 1.0f, 5, 2.0f );
	ASSERT_NE( nullptr, g_DynamicObstacleManager.JoinUnit( s_FakeUnits[1].handle ) );
	ObstacleCluster *c = ClusterOf( a );
	ASSERT_EQ( c, ClusterOf( s_FakeUnits[1].handle ) );
	c->UpdateExposure();
	const ClusterMember *m = c->FindMember( a );
	ASSERT_NE( nullptr, m );
	EXPECT_FALSE( m->edgeExposed[0] );
	EXPECT_TRUE( m->edgeExposed[1] );
	EXPECT_FALSE( m->edgeExposed[2] );
	EXPECT_TRUE( m->edgeExposed[3] );
	EXPECT_TRUE( m->cornerExposed[0] );
	EXPECT_FALSE( m->cornerExposed[1] );
	EXPECT_FALSE( m->cornerExposed[2] );
	EXPECT_TRUE( m->cornerExposed[3] );
}

// Clearance: a segment the navigation graph refuses is not clear even far from every member; a member's
// rectangle or box blocks points and segments of its own cluster only.
TEST_F( ClusterTest, ClearanceQueries ) {
	const uint32_t	 u = Join( 0, 20.0f, 20.0f, 1.0f, 0 );
	const uint32_t	 house = Place( 0, 30.0f, 20.0f, 2.0f, 5 );
	ObstacleCluster *c = ClusterOf( u );
	EXPECT_FALSE( c->IsSegmentClear( Q_Point( 35.0f, 10.0f ), Q_Point( 45.0f, 10.0f ) ) ) << "through the wall";
	EXPECT_TRUE( c->IsSegmentClear( Q_Point( 35.0f, 50.0f ), Q_Point( 45.0f, 50.0f ) ) );
	EXPECT_FALSE( c->IsSegmentClear( Q_Point( 15.0f, 20.5f ), Q_Point( 25.0f, 20.5f ) ) );
	EXPECT_TRUE( c->IsSegmentClear( Q_Point( 15.0f, 21.5f ), Q_Point( 25.0f, 21.5f ) ) );
	EXPECT_FALSE( c->IsPointClear( 20.9f, 19.1f ) );
	EXPECT_TRUE( c->IsPointClear( 30.0f, 20.0f ) ) << "the building has a cluster of its own";
	EXPECT_FALSE( ClusterOf( house )->IsPointClear( 31.0f, 21.0f ) );
	EXPECT_FALSE( ClusterOf( house )->IsSegmentClear( Q_Point( 25.0f, 20.0f ), Q_Point( 35.0f, 20.5f ) ) );
}

// The pools hold a cluster for each of 500 buildings and 1000 units; past that a join is refused cleanly.
TEST_F( ClusterTest, ExhaustedPoolsRefuseJoins ) {
	EXPECT_EQ( 1500u, DynamicObstacleManager::CLUSTER_COUNT );
	for ( uint32_t i = 0; i < DynamicObstacleManager::CLUSTER_COUNT; i++ ) {
		ObstacleCluster *c = g_DynamicObstacleManager.AllocCluster();
		ASSERT_NE( nullptr, c );
		EXPECT_EQ( i + 1, c->id );
	}
	EXPECT_EQ( nullptr, g_DynamicObstacleManager.AllocCluster() );
	const uint32_t u = FileUnit( 0, 10.0f, 10.0f, 1.0f );
	EXPECT_EQ( nullptr, g_DynamicObstacleManager.JoinUnit( u ) );
	EXPECT_EQ( nullptr, ClusterOf( u ) );
	EXPECT_EQ( 0u, g_DynamicObstacleManager.GetUsedMemberCount() );
	// Saved ids come back by id; an id not on the free list is refused.
	g_DynamicObstacleManager.Reset();
	EXPECT_NE( nullptr, g_DynamicObstacleManager.TakeCluster( 1234 ) );
	EXPECT_EQ( nullptr, g_DynamicObstacleManager.TakeCluster( 1234 ) );
	EXPECT_EQ( nullptr, g_DynamicObstacleManager.TakeCluster( 1501 ) );
}

// The clusters join the pathing contributor: the same joins from fresh pools give the same hash, a different
// membership a different one.
TEST_F( ClusterTest, ClustersJoinTheStateHash ) {
	auto hash = [] {
		StateHash h;
		g_PathingStateHash.AddToStateHash( h );
		return h.Get();
	};
	const uint64_t empty = hash();
	Join( 0, 10.0f, 10.0f );
	Join( 1, 11.5f, 10.0f, 1.0f, 5 );
	const uint64_t two = hash();
	EXPECT_NE( empty, two );
	g_DynamicObstacleManager.LeaveUnit( s_FakeUnits[1].handle );
	EXPECT_NE( two, hash() );
	for ( FakeObstacle &o : s_FakeUnits ) {
		g_UnitObstacleProximityIndex.Remove( &o.proxy );
		o = FakeObstacle();
	}
	ASSERT_TRUE( g_DynamicObstacleManager.Init() );
	EXPECT_EQ( empty, hash() );
	Join( 0, 10.0f, 10.0f );
	Join( 1, 11.5f, 10.0f, 1.0f, 5 );
	EXPECT_EQ( two, hash() );
	// A reset does as Init: whatever order the last game left its free lists in, the next game's joins hash as
	// from fresh pools (a machine that played before and one that did not start alike).
	g_DynamicObstacleManager.LeaveUnit( s_FakeUnits[0].handle );
	for ( FakeObstacle &o : s_FakeUnits ) {
		g_UnitObstacleProximityIndex.Remove( &o.proxy );
		o = FakeObstacle();
	}
	g_DynamicObstacleManager.Reset();
	EXPECT_EQ( empty, hash() );
	Join( 0, 10.0f, 10.0f );
	Join( 1, 11.5f, 10.0f, 1.0f, 5 );
	EXPECT_EQ( two, hash() );
}

// The lookup by id answers as a walk of the used list through random takes, frees, loads and resets.
TEST_F( ClusterTest, LookupByIdAgreesWithTheUsedListWalk ) {
	auto walk = []( uint32_t id ) -> ObstacleCluster * {
		for ( ObstacleCluster *c = g_DynamicObstacleManager.GetUsedHead(); c != nullptr; c = c->poolNext ) {
			if ( c->id == id ) {
				return c;
			}
		}
		return nullptr;
	};
	uint32_t seed = 7;
	auto	 next = [&seed]( uint32_t n ) {
		seed = seed * 1103515245u + 12345u;
		return ( seed >> 8 ) % n;
	};
	std::vector<ObstacleCluster *> held;
	size_t						   most = 0;
	for ( int32_t round = 0; round < 4000; round++ ) {
		const uint32_t op = next( 100 );
		if ( op < 55 ) {
			if ( ObstacleCluster *c = g_DynamicObstacleManager.AllocCluster() ) {
				held.push_back( c );
			}
		} else if ( op < 90 && !held.empty() ) {
			const uint32_t at = next( static_cast<uint32_t>( held.size() ) );
			g_DynamicObstacleManager.FreeCluster( held[at] );
			held.erase( held.begin() + at );
		} else if ( op < 99 ) {
			if ( ObstacleCluster *c = g_DynamicObstacleManager.TakeCluster( 1 + next( 1502 ) ) ) {
				held.push_back( c );
			}
		} else {
			g_DynamicObstacleManager.Reset();
			held.clear();
		}
		for ( const uint32_t id : { 0u, 1u, 1 + next( 1500 ), 1500u, 1501u, held.empty() ? 0u : held.back()->id } ) {
			ASSERT_EQ( walk( id ), g_DynamicObstacleManager.FindCluster( id ) ) << "id " << id << ", round " << round;
		}
		most = held.size() > most ? held.size() : most;
	}
	EXPECT_GT( most, 100u );
}
