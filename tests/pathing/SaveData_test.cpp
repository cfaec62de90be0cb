// The saved clusters and group moves: a round trip keeps ids, order, signatures and members; bad sections are
// refused before any record is taken.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClusterFixture.h"
#include "base/Q_ByteReader.h"
#include "pathing/GroupMove.h"
#include "pathing/PathingSaveData.h"
#include "tools/PathingSaveWriter.h"

// Saves obstacle clusters and group moves into one byte vector and loads them back through the
// live managers. Save writes the cluster section before the group section, and Load reads both
// from one reader in the same order, so the two must change together. One test builds live state
// and compares two saves of it; the other writes hand-made records through the save writer and
// checks that the managers stay empty.
class SaveDataTest : public ClusterTest {
protected:
	void SetUp() override {
		ClusterTest::SetUp();
		ASSERT_TRUE( g_GroupMove.Init() );
	}
	void TearDown() override {
		g_GroupMove.Kill();
		ClusterTest::TearDown();
	}
	static bool Load( const std::vector<uint8_t> &bytes ) {
		Q_ByteReader reader( bytes.data(), static_cast<uint32_t>( bytes.size() ) );
		// The group section starts where the cluster reader stopped, so it is read only when the
		// first section was accepted.
		return ReadObstacleClusters( reader ) && ReadGroupMoves( reader );
	}
	static std::vector<uint8_t> Save() {
		std::vector<uint8_t> out;
		WriteObstacleClusters( out );
		WriteGroupMoves( out );
		return out;
	}
};

TEST_F( SaveDataTest, RoundTripKeepsClustersAndGroups ) {
	Place( 0, 20.0f, 20.0f, 2.0f, 0 );
	const uint32_t u = Join( 1, 23.0f, 20.0f, 1.2f, 5 );
	Join( 2, 50.0f, 50.0f );
	const uint32_t id = ClusterOf( u )->id;
	const uint32_t signature = ClusterOf( u )->signature;
	FormationPool &pool = g_GroupMove.GetFormationPool();
	Formation	  *f = pool.GetByHandle( pool.TakeById( 7 ) );
	const uint32_t members[2] = { 11, 12 };
	Formation	   values;
	values.speed = 2.5f;
	values.centroid = Q_Vector( 3.0f, 4.0f, 0.0f );
	f->LoadState( values, members, 2 );
	MoveGroup *g = g_GroupMove.TakeGroup( 9 );
	g->centre = Q_Vector( 1.0f, 2.0f, 0.0f );
	g->AddFormation( f->handle );

	const std::vector<uint8_t> first = Save();
	// Nothing is cleared before loading. The counts of two clusters and one group further down
	// show that a load replaces the live state instead of adding to it.
	ASSERT_TRUE( Load( first ) );
	// Comparing a second save with the first also covers stored values that have no check of their
	// own below.
	EXPECT_EQ( first, Save() );
	const ObstacleCluster *c = g_DynamicObstacleManager.FindCluster( id );
	ASSERT_NE( nullptr, c );
	EXPECT_EQ( signature, c->signature );
	EXPECT_EQ( 2u, c->GetMemberCount() );
	EXPECT_EQ( u, c->GetFirstMember()->handle );
	EXPECT_EQ( 2u, g_DynamicObstacleManager.GetUsedClusterCount() );
	ASSERT_EQ( 1u, g_GroupMove.GetUsedCount() );
	EXPECT_EQ( 9u, g_GroupMove.GetUsedHead()->id );
	// Looked up again by id, because the load may have given the formation another handle.
	const Formation *loaded = pool.GetByHandle( pool.FindHandleById( 7 ) );
	ASSERT_NE( nullptr, loaded );
	EXPECT_EQ( 2u, loaded->GetMemberCount() );
	EXPECT_FLOAT_EQ( 2.5f, loaded->speed );
	EXPECT_EQ( g_GroupMove.GetUsedHead(), loaded->group );
}

TEST_F( SaveDataTest, BadSectionsAreRefusedBeforeTakingRecords ) {
	SavedClusterMemberForm a;
	a.handle = 3;
	SavedClusterMemberForm b = a;
	b.handle = 4;
	SavedFormationForm f;
	f.id = 5;
	f.members = { 3 };
	struct Case {
		const char						   *name;
		std::vector<SavedClusterMemberForm> members;
		std::vector<SavedClusterForm>		clusters;
		std::vector<SavedFormationForm>		formations;
		std::vector<SavedGroupForm>			groups;
	};
	// The formation and group rows write a cluster section without records, so what they test lies
	// in the group section.
	const Case cases[] = {
		{ "cluster id past the pool", { a }, { { 1501, { 3 }, 0 } }, {}, {} },
		{ "cluster id 0", { a }, { { 0, { 3 }, 0 } }, {}, {} },
		{ "cluster id twice", { a, b }, { { 7, { 3 }, 0 }, { 7, { 4 }, 0 } }, {}, {} },
		{ "member without a record", { a }, { { 7, { 3, 8 }, 0 } }, {}, {} },
		{ "record in two clusters", { a }, { { 7, { 3 }, 0 }, { 8, { 3 }, 0 } }, {}, {} },
		{ "record in no cluster", { a, b }, { { 7, { 3 }, 0 } }, {}, {} },
		{ "empty cluster", {}, { { 7, {}, 0 } }, {}, {} },
		{ "formation id past the pool", {}, {}, { [] { SavedFormationForm x; x.id = 501; return x; }() }, {} },
		{ "formation id twice", {}, {}, { f, f }, {} },
		{ "group id 0", {}, {}, { f }, { { 0, {}, { 5 } } } },
		{ "group of a formation not saved", {}, {}, { f }, { { 1, {}, { 6 } } } },
		{ "formation in two groups", {}, {}, { f }, { { 1, {}, { 5 } }, { 2, {}, { 5 } } } },
	};
	for ( const Case &k : cases ) {
		ByteSink sink;
		WriteSavedClusters( sink, k.members, k.clusters );
		WriteSavedGroupMoves( sink, k.formations, k.groups );
		EXPECT_FALSE( Load( sink.bytes ) ) << k.name;
		// The cases share one fixture, so records left behind by one of them would also show up in
		// the next.
		EXPECT_EQ( 0u, g_DynamicObstacleManager.GetUsedMemberCount() ) << k.name;
		EXPECT_EQ( 0u, g_DynamicObstacleManager.GetUsedClusterCount() ) << k.name;
		EXPECT_EQ( 0u, g_GroupMove.GetFormationPool().GetUsedCount() ) << k.name;
		EXPECT_EQ( 0u, g_GroupMove.GetUsedCount() ) << k.name;
	}
	// Truncated anywhere, or a count past what remains: refused.
	ByteSink good;
	WriteSavedClusters( good, { a }, { { 7, { 3 }, 0 } } );
	WriteSavedGroupMoves( good, { f }, { { 1, {}, { 5 } } } );
	// This load must succeed first, or the failures below would prove nothing about the cut or the
	// raised count.
	ASSERT_TRUE( Load( good.bytes ) );
	// Cuts fall after 0, 7, 14 and so on bytes and stay below the full size, which would load.
	for ( size_t cut = 0; cut < good.bytes.size(); cut += 7 ) {
		const std::vector<uint8_t> part( good.bytes.begin(), good.bytes.begin() + static_cast<std::ptrdiff_t>( cut ) );
		EXPECT_FALSE( Load( part ) ) << cut;
	}
	std::vector<uint8_t> huge = good.bytes;
	huge[0] = 0xFF;
	huge[1] = 0xFF;
	EXPECT_FALSE( Load( huge ) );
}
