// The saved pathing section: paths by their slots with their waypoints, group moves, dynamic obstacles and
// roadblock states in the section's form; a round trip with the continuation entry gives the pathing hash of
// the saved game, and bad records are refused.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ClusterFixture.h"
#include "app/StateHash.h"
#include "pathing/GroupMove.h"
#include "pathing/PathPool.h"
#include "pathing/PathingSection.h"
#include "pathing/PathingSystem.h"
#include "tests/persist/RecordFiles.h"

namespace {

constexpr size_t WAYPOINT_BYTES = 122;
constexpr size_t GROUP_PATH_BYTES = 5 * 16 + 4 + 2 + 4 + 4 + 2 * 16 + 4 + 12; // without members
constexpr size_t OBSTACLE_BYTES = 136;

class PathingSectionTest : public ClusterTest {
protected:
	RecordFiles							files;
	std::unique_ptr<SavedClassVersions> table = TableWith( {} );

	void SetUp() override {
		ClusterTest::SetUp();
		ASSERT_TRUE( g_GroupMove.Init() );
		if ( !g_PathPool.IsInitialised() ) {
			ASSERT_TRUE( g_PathPool.Init() );
		}
		g_SavedClassVersions = table.get();
	}
	void TearDown() override {
		g_SavedClassVersions = nullptr;
		g_PathPool.Reset();
		g_GroupMove.Kill();
		ClusterTest::TearDown();
	}
	std::vector<uint8_t> Save() {
		return files.Save( []( Q_File &f ) { return WritePathingSection( f ); } );
	}
	bool Load( const std::vector<uint8_t> &bytes, uint64_t *read = nullptr ) {
		return files.Load(
			bytes, []( Q_File &f ) { return ReadPathingSection( f ); }, read );
	}
	static uint64_t Hash() {
		StateHash h;
		g_PathingStateHash.AddToStateHash( h );
		return h.Get();
	}
	// Two clusters, a formation in a group, two paths (the second of three waypoints) and a freed path.
	void Play() {
		Place( 0, 20.0f, 20.0f, 2.0f, 0 );
		Join( 1, 23.0f, 20.0f, 1.2f, 5 );
		Join( 2, 50.0f, 50.0f );
		FormationPool &pool = g_GroupMove.GetFormationPool();
		Formation	  *f = pool.GetByHandle( pool.TakeById( 7 ) );
		const uint32_t members[2] = { 11, 12 };
		Formation	   values;
		values.speed = 2.5f;
		values.centroid = Q_Vector( 3.0f, 4.0f, 0.0f );
		values.heading = Q_Quaternion( 0.5f, 0.5f, 0.5f, 0.5f );
		values.width = 6.0f;
		f->LoadState( values, members, 2 );
		f->moveFlags[1] = true;
		MoveGroup *g = g_GroupMove.TakeGroup( 9 );
		g->centre = Q_Vector( 1.0f, 2.0f, 0.0f );
		g->AddFormation( f->handle );
		g_GroupMove.FreeGroup( g_GroupMove.AllocGroup() );

		Path *freed = g_PathPool.AllocatePath();
		Path *a = g_PathPool.AllocatePath();
		ASSERT_TRUE( a->AppendNewWaypoint( Q_Vector( 5.0f, 5.0f, 0.0f ), WAYPOINT_GROUND ) );
		Path *b = g_PathPool.AllocatePath();
		for ( int32_t i = 0; i < 3; i++ ) {
			ASSERT_TRUE( b->AppendNewWaypoint( Q_Vector( 10.0f + i, 12.0f, 0.0f ), i == 1 ? WAYPOINT_DETOUR_A : WAYPOINT_GROUND ) );
		}
		b->UpdateLength( Q_Vector( 8.0f, 12.0f, 0.0f ) );
		b->current.SetPosition( Q_Vector( 8.0f, 12.0f, 0.0f ) );
		b->advanced = true;
		g_PathPool.FreePath( freed );
	}
	static size_t ObstaclePartBytes() {
		size_t n = 4 + g_DynamicObstacleManager.GetUsedMemberCount() * OBSTACLE_BYTES + 4;
		for ( const ObstacleCluster *c = g_DynamicObstacleManager.GetUsedHead(); c != nullptr; c = c->poolNext ) {
			n += 16 + 4 * c->GetMemberCount();
		}
		return n;
	}
};

} // namespace

// Saved, scrambled, loaded with the continuation entry: the pathing hash of the saved game, the same bytes
// when saved again, and the next allocations take the slots they would have.
TEST_F( PathingSectionTest, ALoadedSectionContinuesTheSavedGame ) {
	Play();
	// the obstacle clusters' free list out of id order
	DynamicObstacleManager &obstacles = g_DynamicObstacleManager;
	ObstacleCluster		   *a = obstacles.AllocCluster(), *b = obstacles.AllocCluster(), *c = obstacles.AllocCluster();
	obstacles.FreeCluster( a );
	obstacles.FreeCluster( c );
	obstacles.FreeCluster( b );
	const auto freeClusters = [&obstacles] {
		std::vector<uint32_t> ids;
		for ( const ObstacleCluster *f = obstacles.GetFreeHead(); f != nullptr; f = f->poolNext ) {
			ids.push_back( f->id );
		}
		return ids;
	};
	const std::vector<uint32_t> clusterOrder = freeClusters();
	const std::vector<uint8_t>	bytes = Save();
	const std::vector<uint8_t>	rest = files.Save( []( Q_File &f ) { return WritePathingContinuation( f ); } );
	const uint64_t				saved = Hash();
	const int32_t				nextPath = g_PathPool.AllocatePath()->index;
	const uint32_t				nextGroup = g_GroupMove.AllocGroup()->id;

	g_PathPool.Reset();
	g_GroupMove.Reset();
	obstacles.Reset();
	g_PathPool.FreePath( g_PathPool.AllocatePathWithIndex( 500 ) );
	ObstacleCluster *x = obstacles.AllocCluster(), *y = obstacles.AllocCluster();
	obstacles.FreeCluster( x );
	obstacles.FreeCluster( y );
	ASSERT_NE( freeClusters(), clusterOrder );
	ASSERT_TRUE( Load( bytes ) );
	ASSERT_TRUE( files.Load( rest, []( Q_File &f ) { return ReadPathingContinuation( f ); } ) );
	EXPECT_EQ( Hash(), saved );
	EXPECT_EQ( Save(), bytes );
	EXPECT_TRUE( g_GroupMove.GetFormationPool().GetByHandle( g_GroupMove.GetFormationPool().FindHandleById( 7 ) )->moveFlags[1] );
	EXPECT_EQ( g_PathPool.AllocatePath()->index, nextPath );
	EXPECT_EQ( g_GroupMove.AllocGroup()->id, nextGroup );
	EXPECT_EQ( freeClusters(), clusterOrder ) << "the next cluster made takes the uninterrupted game's id";
}

// Obstacle records whose slots a load would not give them (a unit left, others joined after): the loaded
// records keep their slots, so the free list, the next record taken and the pathing hash are the saved game's.
TEST_F( PathingSectionTest, LoadedObstacleRecordsKeepTheirSlots ) {
	Play();
	DynamicObstacleManager &obstacles = g_DynamicObstacleManager;
	Join( 3, 80.0f, 80.0f );
	obstacles.LeaveUnit( s_FakeUnits[2].handle );
	Join( 4, 70.0f, 20.0f );
	Join( 5, 72.5f, 20.0f );
	const auto slots = [&obstacles] {
		std::vector<std::pair<uint32_t, int32_t>> out;
		for ( const ClusterMember *m = obstacles.GetUsedMemberHead(); m != nullptr; m = m->poolNext ) {
			out.emplace_back( m->handle, obstacles.GetMemberIndex( m ) );
		}
		return out;
	};
	const auto				   before = slots();
	const std::vector<uint8_t> bytes = Save();
	const std::vector<uint8_t> rest = files.Save( []( Q_File &f ) { return WritePathingContinuation( f ); } );
	const uint64_t			   saved = Hash();
	const int32_t			   next = obstacles.GetMemberIndex( obstacles.GetFreeMemberHead() );

	g_PathPool.Reset();
	g_GroupMove.Reset();
	obstacles.Reset();
	ASSERT_TRUE( Load( bytes ) );
	ASSERT_TRUE( files.Load( rest, []( Q_File &f ) { return ReadPathingContinuation( f ); } ) );
	EXPECT_EQ( slots(), before );
	EXPECT_EQ( Hash(), saved );
	EXPECT_EQ( obstacles.GetMemberIndex( obstacles.GetFreeMemberHead() ), next );
	EXPECT_EQ( Save(), bytes );
	// slots that are not one per used record change nothing
	std::vector<int32_t> twice;
	for ( const auto &[handle, slot] : before ) {
		twice.push_back( twice.empty() ? slot : twice.front() );
	}
	EXPECT_FALSE( obstacles.PlaceUsedMembers( twice.data(), static_cast<uint32_t>( twice.size() ) ) );
	EXPECT_EQ( slots(), before );
}

// A path of three waypoints takes 4 + 3 x 122 + 122 + 10 bytes after its slot; nothing in use writes four
// zero counts, and loading it frees what the level had in use. A group-movement part of version 1 has no
// manager flag.
TEST_F( PathingSectionTest, SizesAndTheOlderGroupPart ) {
	std::vector<uint8_t> empty = Save();
	EXPECT_EQ( empty.size(), 4u + 4u + 4u + 1u + 4u + 4u + 4u + 8u * static_cast<size_t>( g_RoadblockManager.GetUsedCount() ) );
	Play();
	std::vector<uint8_t> bytes = Save();
	ASSERT_EQ( LoadU32( bytes, 0 ), 2u );
	const size_t first = 4 + 4 + 3 * WAYPOINT_BYTES + WAYPOINT_BYTES + 10; // the newest path first
	const size_t second = 4 + 4 + WAYPOINT_BYTES + WAYPOINT_BYTES + 10;
	EXPECT_EQ( LoadU32( bytes, 8 ), 3u ) << "the used list starts with the newest path";
	const size_t groupsAt = 4 + first + second;
	EXPECT_EQ( LoadU32( bytes, groupsAt ), 1u );
	// each group path and group after its slot number
	const size_t flagAt = groupsAt + 4 + 4 + GROUP_PATH_BYTES + 2 * 4 + 4 + 4 + 16 + 4 + 4 + 4;
	EXPECT_EQ( bytes.size(), flagAt + 1 + ObstaclePartBytes() + 4 + 8 * static_cast<size_t>( g_RoadblockManager.GetUsedCount() ) );

	ASSERT_TRUE( Load( empty ) );
	EXPECT_EQ( g_PathPool.GetUsedCount(), 0 );
	EXPECT_EQ( g_GroupMove.GetUsedCount(), 0u );

	std::vector<uint8_t> one = bytes;
	one.erase( one.begin() + static_cast<std::ptrdiff_t>( flagAt ) );
	auto v1 = TableWith( { { SAVED_GROUP_MOVEMENT, 1 } } );
	g_SavedClassVersions = v1.get();
	uint64_t read = 0;
	ASSERT_TRUE( Load( one, &read ) );
	EXPECT_EQ( read, one.size() );
	EXPECT_EQ( g_GroupMove.GetUsedCount(), 1u );
	g_SavedClassVersions = table.get();
}

// A path slot outside 0 to 999 or taken twice, a group or formation id outside its pool or other than its slot, a cluster member
// naming no obstacle record, a cluster whose repeated id differs, and cut sections are refused.
TEST_F( PathingSectionTest, BadRecordsFail ) {
	Play();
	const std::vector<uint8_t> good = Save();
	const size_t			   firstPath = 4;
	const size_t			   secondPath = firstPath + 4 + 4 + 3 * WAYPOINT_BYTES + WAYPOINT_BYTES + 10;
	const size_t			   groupsAt = secondPath + 4 + 4 + WAYPOINT_BYTES + WAYPOINT_BYTES + 10;
	const size_t			   formationSlot = groupsAt + 4;
	const size_t			   formationId = formationSlot + 4 + 5 * 16 + 4 + 2;
	const size_t			   groupSlot = formationSlot + 4 + GROUP_PATH_BYTES + 2 * 4 + 4;
	const size_t			   groupId = groupSlot + 4 + 16;
	const size_t			   obstaclesAt = groupId + 4 + 4 + 4 + 1;
	const size_t			   clusterAt = obstaclesAt + 4 + g_DynamicObstacleManager.GetUsedMemberCount() * OBSTACLE_BYTES + 4;
	struct Case {
		const char *what;
		size_t		at;
		uint32_t	value;
	};
	const Case cases[] = {
		{ "path slot 1000", firstPath, 1000 },
		{ "path slot taken twice", secondPath, LoadU32( good, firstPath ) },
		{ "path count beyond the bytes", 0, 3 },
		{ "formation id 501", formationId, 501 },
		{ "group id 501", groupId, 501 },
		{ "group path slot other than its id", formationSlot, LoadU32( good, formationId ) + 1 },
		{ "group slot other than its id", groupSlot, LoadU32( good, groupId ) + 1 },
		{ "cluster member naming no obstacle", clusterAt + 12, 0x12345678u },
		{ "cluster id repeated otherwise", clusterAt + 4, 1499 },
	};
	for ( const Case &c : cases ) {
		std::vector<uint8_t> bytes = good;
		std::memcpy( bytes.data() + c.at, &c.value, 4 );
		EXPECT_FALSE( Load( bytes ) ) << c.what;
	}
	for ( size_t cut = 1; cut < good.size(); cut += 97 ) {
		const std::vector<uint8_t> part( good.begin(), good.end() - static_cast<std::ptrdiff_t>( cut ) );
		EXPECT_FALSE( Load( part ) ) << cut;
	}
	EXPECT_TRUE( Load( good ) );
}
