// Units stepped along paths on the sample level: over the bridge's walkable deck from one bank to the other,
// and a crowd squeezed through one point of the passage north of the lake.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "UnitTestFixture.h"
#include "qz/SourceDir.h"
#include "tests/tools/EnginePath.h"
#include "tests/units/SampleLevelUnitFixture.h"

#include "app/GameClock.h"
#include "app/GameInitialize.h"
#include "app/ObjectHandlePools.h"
#include "app/ResourceArchives.h"
#include "app/SimulationStep.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_ByteReader.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_File.h"
#include "base/Q_Random.h"
#include "base/Q_TextTable.h"
#include "pathing/DynamicNeighborManager.h"
#include "pathing/LevelObstacles.h"
#include "pathing/MetaRegionLinks.h"
#include "pathing/Path.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/PathingSystem.h"
#include "pathing/PlacementQueries.h"
#include "pathing/RoadblockManager.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/TileGridSet.h"
#include "pathing/data/Regions.h"
#include "render/models/Q_ModelManager.h"
#include "terrain/Q_TerrainList.h"
#include "terrain/Q_WaterList.h"
#include "tools/SampleBridge.h"
#include "tools/SampleData.h"
#include "tools/SampleLevel.h"
#include "units/Unit.h"
#include "world/Level.h"
#include "world/LevelSetUp.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/SpatialIndexes.h"
#include "world/WorldModelInstance.h"

namespace {

namespace fs = std::filesystem;

void FollowPath( Unit *u, uint32_t ) {
	if ( u->path != nullptr ) {
		u->MoveAlongPath( false, false, true );
	}
}

// The sample level loaded as the game does (database, archives, models, level, pathing, map objects with
// their walkable tops), with the fixture's unit types walking 2 units a second.
class SampleLevelMovementTest : public SampleLevelUnitFixture {
protected:
	static constexpr float WALK = 2.0f;

	static void SetUpTestSuite() { BuildSampleDataSet( dir, "qz_sample_movement_" ); }
	static void TearDownTestSuite() { RemoveSampleDataSet( dir ); }

	void SetUp() override {
		ASSERT_NO_FATAL_FAILURE( StartLevel( WALK ) );
		ASSERT_EQ( 1u, g_StaticObstacleManager.GetActiveList().size() ) << "the bridge deck";
		g_UnitServices.processState = FollowPath;
	}

	void TearDown() override {
		StopUnits();
		StopLevel();
	}
};


// From the west bank to the east one: onto the deck by the kind-8 waypoint, along it at its height, off by
// kind 10, and to the goal within 1.5 times the straight walking time.
TEST_F( SampleLevelMovementTest, AUnitCrossesTheBridgeFromRouteAToRouteB ) {
	const Q_Vector from = Marker( "RouteA" ), to = Marker( "RouteB" );
	Unit		  *u = Soldier( from );
	ASSERT_NE( nullptr, u );
	ASSERT_NE( nullptr, u->RequestPath( u->position, to ) );
	std::vector<int32_t> kinds;
	for ( const Waypoint *w = u->path->GetFirstWaypoint(); w != nullptr; w = w->next ) {
		kinds.push_back( w->kind );
	}
	ASSERT_EQ( ( std::vector<int32_t>{ WAYPOINT_ENTER_TOP, WAYPOINT_LEAVE_TOP, WAYPOINT_GROUND } ), kinds );

	const float	  distance = from.Distance2D( to );
	const int32_t limit = static_cast<int32_t>( 1.5f * distance / ( WALK * 0.1f ) );
	int32_t		  steps = 0, stepsOnDeck = 0;
	bool		  leftTheDeck = false;
	while ( u->path != nullptr && steps < limit ) {
		Step();
		steps++;
		if ( u->IsOnObstacle() ) {
			stepsOnDeck++;
			EXPECT_NEAR( SAMPLE_BRIDGE_Z, u->position.z, stepsOnDeck == 1 ? 2.0f : 0.01f ) << steps;
			EXPECT_NEAR( SAMPLE_BRIDGE_Y, u->position.y, SAMPLE_BRIDGE_WIDTH * 0.5f ) << steps;
		} else if ( stepsOnDeck > 0 ) {
			leftTheDeck = true;
		}
	}
	EXPECT_EQ( nullptr, u->path ) << "still walking after " << steps << " steps";
	EXPECT_LE( steps, limit );
	// The deck is 68 long: at 0.2 a step that is at least 300 steps on it.
	EXPECT_GE( stepsOnDeck, 300 );
	EXPECT_TRUE( leftTheDeck );
	EXPECT_FALSE( u->IsOnObstacle() );
	EXPECT_LT( u->position.Distance2D( to ), 2.0f );
}

// Fifty units from a block west of "Pass" to a block east of it, every path through that one point: at the
// end every unit is east of the point and no two overlap by more than half a radius.
TEST_F( SampleLevelMovementTest, ACrowdSqueezedThroughThePassEndsWithoutDeepOverlaps ) {
	const Q_Vector		pass = Marker( "Pass" );
	std::vector<Unit *> crowd;
	for ( int32_t i = 0; i < 50; i++ ) {
		const float dx = static_cast<float>( i % 10 ) * 1.5f, dy = static_cast<float>( i / 10 ) * 1.5f - 3.0f;
		Unit	   *u = Soldier( OnGround( pass.x - 30.0f + dx, pass.y + dy ) );
		ASSERT_NE( nullptr, u );
		Path *p = g_PathPool.AllocatePath();
		ASSERT_NE( nullptr, p );
		p->AppendWaypoint( pass );
		p->AppendWaypoint( OnGround( pass.x + 16.0f + dx, pass.y + dy ) );
		p->UpdateLegDirections( u->position );
		u->SetPath( p );
		crowd.push_back( u );
	}
	for ( int32_t s = 0; s < 900; s++ ) {
		Step();
	}
	for ( size_t i = 0; i < crowd.size(); i++ ) {
		EXPECT_GT( crowd[i]->position.x, pass.x + 4.0f ) << i;
		for ( size_t j = i + 1; j < crowd.size(); j++ ) {
			EXPECT_GT( crowd[i]->position.Distance2D( crowd[j]->position ), 1.0f - 0.25f ) << i << " " << j;
		}
	}
}

} // namespace
