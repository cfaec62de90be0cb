// The region map over given regions: buckets, threat, threat clusters and fronts, cell neighbours, resource
// clusters and place values.

#include <gtest/gtest.h>

#include <vector>

#include "ai/ComputerPlayer.h"
#include "ai/RegionMap.h"
#include "world/PlayerManager.h"

namespace {

// Regions in a row along x whose ids equal their index. They begin at 1000, far from the start
// position at the origin that Make passes in, so the bonus near the start does not apply and a
// region's threat equals the attack a test gives it.
std::vector<RegionSeed> Line( uint32_t count, float spacing ) {
	std::vector<RegionSeed> seeds( count );
	for ( uint32_t i = 0; i < count; i++ ) {
		seeds[i].id = static_cast<int32_t>( i );
		seeds[i].position = Q_Vector( 1000.0f + spacing * static_cast<float>( i ), 1000.0f, 0.0f );
		seeds[i].area = 16.0f;
	}
	return seeds;
}

// Builds a computer player's region map from seeds. Tests write enemy strength straight into the
// regions, run Update and read the clusters from the map and the fronts from the player. Make may
// be called again on the same player and then replaces the map.
class RegionMapFixture : public ::testing::Test {
protected:
	ComputerPlayer player;

	void Make( const std::vector<RegionSeed> &seeds, const std::vector<ResourceSeed> &resources = {} ) {
		ASSERT_TRUE( player.InitWithSeeds( 1, Q_Vector( 0.0f, 0.0f, 0.0f ), seeds, resources ) );
	}
	RegionMap &Map() { return player.GetRegionMap(); }
	// Changes the input only: the region's stored threat stays as it was until an Update reaches
	// its bucket.
	void	   Threaten( uint32_t region, float attack ) { Map().GetRegion( region )->enemy.attack = attack; }
	// A full pass: as many thinks as buckets.
	void	   Pass() {
			  // The first Update after Make rates every bucket at once; later ones take one each.
			  // Maps of up to 64 regions have one bucket, so there a pass is a single Update.
			  for ( uint32_t b = 0; b < Map().GetBucketCount(); b++ ) {
				  Map().Update( 0 );
		  }
	}
};

TEST_F( RegionMapFixture, RegionsAreDealtIntoAtMostTenBuckets ) {
	const struct {
		// A bucket holds 64 regions, or a tenth of them rounded up if that is more. 1001 regions
		// give 101 per bucket, so nine full ones hold 909 and the last 92; 130 give 64, 64 and 2.
		uint32_t regions, buckets, size, last;
	} cases[] = { { 130, 3, 64, 2 }, { 64, 1, 64, 64 }, { 1000, 10, 100, 100 }, { 1001, 10, 101, 92 }, { 0, 0, 64, 0 } };
	for ( const auto &c : cases ) {
		Make( Line( c.regions, 1.0f ) );
		EXPECT_EQ( Map().GetBucketCount(), c.buckets ) << c.regions;
		EXPECT_EQ( Map().GetBucketSize(), c.size ) << c.regions;
		// Without regions there is no bucket to read, and the unsigned buckets - 1 would wrap.
		if ( c.buckets > 0 ) {
			EXPECT_EQ( Map().GetBucket( 0 ).size(), c.size ) << c.regions;
			EXPECT_EQ( Map().GetBucket( c.buckets - 1 ).size(), c.last ) << c.regions;
		}
		Map().Update( 0 ); // a map without regions thinks without a threat pass
		EXPECT_TRUE( Map().IsStarted() );
	}
}

TEST_F( RegionMapFixture, TheFirstUpdateRatesEveryBucketAndTheNextOnlyBucketZero ) {
	Make( Line( 130, 1.0f ) );
	Threaten( 0, 1.0f );
	Threaten( 129, 1.0f );
	Map().Update( 0 );
	EXPECT_EQ( Map().GetCurrentBucket(), 2u );
	EXPECT_GT( Map().GetRegion( 129 )->threat, 0.0f );
	// Both regions change, but the turn goes from bucket 2 back to bucket 0, so only region 0 can
	// show its new value.
	Threaten( 0, 3.0f );
	Threaten( 129, 3.0f );
	Map().Update( 0 );
	EXPECT_EQ( Map().GetCurrentBucket(), 0u );
	EXPECT_EQ( Map().GetRegion( 0 )->threat, 3.0f );
	EXPECT_EQ( Map().GetRegion( 129 )->threat, 1.0f ) << "bucket 2 waits for its turn";
}

TEST_F( RegionMapFixture, ThreatDoublesAtTheStartAndHealersAddAFifth ) {
	// Attack 3 with a healer is 3 x 1.2 = 3.6. The expected values are that times 2 at the start,
	// 1.75 at 50 and 1 from 100 on.
	const struct {
		float x;
		float expected;
	} cases[] = { { 0.0f, 7.2f }, { 50.0f, 6.3f }, { 100.0f, 3.6f }, { 150.0f, 3.6f } };
	for ( const auto &c : cases ) {
		std::vector<RegionSeed> seeds = Line( 1, 0.0f );
		seeds[0].position = Q_Vector( c.x, 0.0f, 0.0f );
		Make( seeds );
		RegionNode &n = *Map().GetRegion( 0 );
		n.enemy.attack = 3.0f;
		n.enemy.healers = 1;
		EXPECT_NEAR( Map().ComputeThreat( n ), c.expected, 1e-5f ) << "at " << c.x;
		// Friendly attack and defence, 1 + 0.5, come off after the scaling, so the drop is 1.5 at
		// each distance.
		n.friendly.attack = 1.0f;
		n.friendly.defence = 0.5f;
		EXPECT_NEAR( Map().ComputeThreat( n ), c.expected - 1.5f, 1e-5f ) << "friends at " << c.x;
	}
}

TEST_F( RegionMapFixture, ThreatenedRegionsWithinThirtyUnitsFormOneCluster ) {
	std::vector<RegionSeed> seeds = Line( 4, 20.0f );
	seeds[3].position = Q_Vector( 1055.0f, 1000.0f, 0.0f ); // 35 from the first cluster's centre after the second joined
	seeds[2].position = Q_Vector( 1500.0f, 1000.0f, 0.0f );
	Make( seeds );
	Threaten( 0, 5.0f );
	Threaten( 1, 4.0f );
	Threaten( 2, 2.0f ); // not above the floor
	Threaten( 3, 3.0f );
	Map().Update( 0 );
	const std::vector<ThreatCluster> &clusters = Map().GetThreatClusters();
	ASSERT_EQ( clusters.size(), 2u );
	ASSERT_EQ( clusters[0].nodes.size(), 2u );
	EXPECT_EQ( clusters[0].nodes[0]->index, 0 );
	EXPECT_EQ( clusters[0].nodes[1]->index, 1 );
	// The plain mean of 1000 and 1020; weighted by threat it would be about 1008.9. Region 3 at
	// 1055 is 45 away from it, past the limit of 30, and starts its own cluster.
	EXPECT_FLOAT_EQ( clusters[0].centre.x, 1010.0f );
	EXPECT_FLOAT_EQ( clusters[0].total, 9.0f );
	ASSERT_EQ( clusters[1].nodes.size(), 1u );
	EXPECT_EQ( clusters[1].nodes[0]->index, 3 );
	// Two clusters exist, yet one new threat is recorded: the front follows the first cluster.
	EXPECT_EQ( player.GetRecord().newThreats, 1u );
	EXPECT_EQ( player.GetFrontNode(), Map().GetRegion( 0 ) );
}

TEST_F( RegionMapFixture, TheFrontMovesWhenTheFirstRegionChangesAndIsNewWhenItIsElsewhere ) {
	std::vector<RegionSeed> seeds = Line( 3, 20.0f );
	seeds[2].position = Q_Vector( 3000.0f, 1000.0f, 0.0f );
	Make( seeds );
	Threaten( 0, 5.0f );
	Threaten( 1, 4.0f );
	Pass();
	ASSERT_EQ( player.GetRecord().newThreats, 1u );
	Pass(); // the same first region: nothing
	EXPECT_EQ( player.GetRecord().newThreats, 1u );
	EXPECT_EQ( player.GetRecord().threatMoves, 0u );
	// 6 beats region 0's 5, so region 1 now leads the same cluster. That counts as a move, not as
	// a new threat.
	Threaten( 1, 6.0f ); // the cluster shares its regions, its first one changed
	Pass();
	EXPECT_EQ( player.GetRecord().threatMoves, 1u );
	EXPECT_EQ( player.GetCurrentThreatNode(), Map().GetRegion( 1 ) );
	// With both old regions quiet, the first cluster shares no region with the one before it.
	Threaten( 0, 0.0f );
	Threaten( 1, 0.0f );
	Threaten( 2, 9.0f ); // far away: a new front
	Pass();
	EXPECT_EQ( player.GetRecord().newThreats, 2u );
	EXPECT_EQ( player.GetCurrentThreatNode(), Map().GetRegion( 2 ) );
	EXPECT_EQ( player.GetFrontNode(), Map().GetRegion( 1 ) ) << "a new threat leaves the front where it moved last";
	Threaten( 2, 0.0f ); // every threat gone: nothing is said
	Pass();
	EXPECT_TRUE( Map().GetThreatClusters().empty() );
	EXPECT_EQ( player.GetRecord().newThreats, 2u );
}

TEST( CellNeighbours, FollowTheGridsEdgesInTheirFixedOrder ) {
	const struct {
		int32_t				 c, r, w, h;
		// The two lists are parallel: entries at the same index form one neighbour, the cell
		// itself left out. They are compared in order, so the sequence is part of the contract,
		// and it differs between inner and edge cells.
		std::vector<int32_t> columns, rows;
	} cases[] = {
		{ 0, 0, 3, 3, { 0, 1, 1 }, { 1, 0, 1 } },
		{ 1, 1, 3, 3, { 0, 0, 0, 1, 1, 2, 2, 2 }, { 0, 1, 2, 0, 2, 0, 1, 2 } },
		{ 2, 1, 3, 3, { 2, 1, 1, 1, 2 }, { 2, 2, 1, 0, 0 } },
		{ 2, 2, 3, 3, { 1, 1, 2 }, { 2, 1, 1 } },
		{ 1, 0, 3, 3, { 0, 0, 1, 2, 2 }, { 0, 1, 1, 1, 0 } },
		{ 0, 0, 1, 1, {}, {} },
		{ 1, 0, 3, 1, { 0, 2 }, { 0, 0 } },
		{ 0, 2, 1, 3, { 0 }, { 1 } },
	};
	for ( const auto &c : cases ) {
		std::vector<int32_t> columns, rows;
		GetCellNeighbours( c.c, c.r, c.w, c.h, columns, rows );
		EXPECT_EQ( columns, c.columns ) << c.c << "," << c.r << " of " << c.w << "x" << c.h;
		EXPECT_EQ( rows, c.rows ) << c.c << "," << c.r << " of " << c.w << "x" << c.h;
	}
}

TEST_F( RegionMapFixture, ResourceObjectsWithinFortyUnitsOfTheMovingCentreShareACluster ) {
	std::vector<ResourceSeed> ore( 3 );
	// The objects lie at 0, 30 and 60. The second joins the first and moves the centre to 15; the
	// third is 30 from the second but 45 from that centre, so it starts a new cluster.
	for ( uint32_t i = 0; i < 3; i++ ) {
		ore[i].handle = 100 + i;
		ore[i].position = Q_Vector( 30.0f * static_cast<float>( i ), 0.0f, 0.0f );
		ore[i].startAmount = 500.0f;
	}
	Make( Line( 1, 1.0f ), ore );
	std::vector<ResourceCluster> &clusters = Map().GetResourceClusters();
	ASSERT_EQ( clusters.size(), 2u );
	EXPECT_EQ( clusters[0].oreCount, 2 );
	EXPECT_FLOAT_EQ( clusters[0].centre.x, 15.0f );
	// The total is the sum of the seeds' start amounts, 2 x 500, which needs no live object behind
	// the handles.
	EXPECT_FLOAT_EQ( clusters[0].oreTotal, 1000.0f );
	EXPECT_EQ( clusters[1].id, 1 );
	EXPECT_EQ( clusters[1].oreObjects, std::vector<uint32_t>{ 102 } );
	// 50 is 10 from the second centre at 60 and 35 from the first at 15.
	EXPECT_EQ( Map().FindNearestResourceCluster( Q_Vector( 50.0f, 0.0f, 0.0f ) ), &clusters[1] );
	EXPECT_EQ( Map().FindResourceClusterById( 0 ), &clusters[0] );
	EXPECT_EQ( Map().FindNearestClusterWithOre( Q_Vector( 0.0f, 0.0f, 0.0f ) ), nullptr ) << "handles that resolve nothing hold nothing";
	Make( Line( 1, 1.0f ) );
	EXPECT_EQ( Map().FindNearestResourceCluster( Q_Vector() ), nullptr );
	EXPECT_EQ( Map().FindResourceClusterById( 0 ), nullptr );
}

TEST_F( RegionMapFixture, PlaceValuesFollowTheProfileAtFifty ) {
	Make( Line( 1, 1.0f ) );
	EXPECT_EQ( Map().GetPlaceValue( 0 ), 1.0f ) << "no profile: every kind weighs 1";
	float values[NUM_PROFILE_VALUES];
	for ( float &v : values ) {
		v = 50.0f;
	}
	values[PROFILE_AGGRESSIVENESS] = 49.0f;
	// The profile list is global, so it is emptied first to make the two added profiles indices 0
	// and 1, and emptied again at the end.
	g_ComputerProfileList.Clear();
	g_ComputerProfileList.AddProfile( "default", values );
	player.SetProfileIndex( 0 );
	const float low[] = { 1.0f, 1.0f, 1.5f, 1.8f, 1.0f, 2.5f, 1.0f };
	for ( int32_t k = 0; k < 7; k++ ) {
		EXPECT_EQ( Map().GetPlaceValue( k ), low[k] ) << "kind " << k;
	}
	values[PROFILE_AGGRESSIVENESS] = 50.0f;
	g_ComputerProfileList.AddProfile( "bold", values );
	player.SetProfileIndex( 1 );
	// Exactly 50 already counts as aggressive: kind 0 goes from 1 at 49 to 5.
	EXPECT_EQ( Map().GetPlaceValue( 0 ), 5.0f );
	EXPECT_EQ( Map().GetPlaceValue( 1 ), 2.0f );
	player.SetProfileIndex( 2 ); // past the list: kept
	EXPECT_EQ( player.GetProfileIndex(), 1 );
	g_ComputerProfileList.Clear();
}

} // namespace
