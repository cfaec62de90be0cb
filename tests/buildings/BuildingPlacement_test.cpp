// Building footprints as blockers of the placement queries.

#include <cmath>

#include "pathing/PlacementQueries.h"
#include "pathing/StaticObstacleManager.h"
#include "tests/buildings/BuildingFixture.h"
#include "tests/pathing/PathingFixture.h"
#include "world/SpatialIndexes.h"

namespace {

constexpr uint32_t GROUND = 9;

// Buildings on an open pathing world of 64 x 64 with the spatial indexes and the placement queries set up.
class BuildingPlacement : public BuildingFixture {
protected:
	PathingWorld world;

	void SetUp() override {
		g_PathPool.Init();
		g_TileGridSet.Init();
		g_DynamicNeighborManager.Init();
		g_RoadblockManager.Init( 0 );
		g_MetaRegionLinks.Init();
		CreatePathManagerAndGraphs();
		g_StaticObstacleManager.Init();
		ASSERT_TRUE( world.Build( PathingWorld::Flat( 64, 64, 1.0f ), PathingSettings() ) );
		GameInit_Pathing();
		ASSERT_TRUE( SetUpSpatialIndexes( 64.0f, 64.0f ) );
		InitPlacementQueries();
		BuildingFixture::SetUp();
	}
	void TearDown() override {
		BuildingFixture::TearDown();
		ShutdownPlacementQueries();
		ReleaseSpatialIndexes();
		GameReset_Pathing();
		DeletePathManagerAndGraphs();
		g_StaticObstacleManager.Kill();
		g_MetaRegionLinks.Free();
		g_RoadblockManager.Free();
		g_DynamicNeighborManager.Free();
		g_TileGridSet.Kill();
		g_PathPool.Release();
		ClearPathingLevel();
		g_PathingTerrain = nullptr;
	}

	static bool Search( const Q_Vector &centre, Q_Vector &out ) {
		return FindClearPosition( centre, 0.5f, out, 0.0f, 20.0f, false, GROUND, -1, -1, PLACEMENT_BUILDINGS, false, false,
								  nullptr, false );
	}
};

// The footprint (half extents 2 x 3 around the building) pushes the search out of it; removed, it no longer does.
TEST_F( BuildingPlacement, ABuildingBlocksTheClearPositionSearchUntilRemoved ) {
	const Q_Vector centre( 30.0f, 30.0f, 0.0f );
	Q_Vector	   out;
	ASSERT_TRUE( Search( centre, out ) );
	EXPECT_LT( out.Distance2D( centre ), 0.01f ) << "open ground is clear at the centre";

	Building *hall = Create( HALL, 0, 1, 30.0f, 30.0f );
	ASSERT_NE( hall, nullptr );
	EXPECT_EQ( FindBuildingAt( centre ), static_cast<int32_t>( hall->GetHandle().word ) );
	EXPECT_FALSE( IsPositionClear( centre, 0.5f, GROUND, PLACEMENT_BUILDINGS, -1, -1, false ) );
	ASSERT_TRUE( Search( centre, out ) );
	EXPECT_TRUE( fabsf( out.x - 30.0f ) >= 2.5f - 1e-3f || fabsf( out.y - 30.0f ) >= 3.5f - 1e-3f )
		<< "the spot (" << out.x << ", " << out.y << ") keeps the radius off the footprint";
	EXPECT_EQ( FindBuildingAt( Q_Vector( 40.0f, 30.0f, 0.0f ) ), -1 );

	g_BuildingManager.DeleteBuilding( hall );
	EXPECT_EQ( FindBuildingAt( centre ), -1 );
	ASSERT_TRUE( Search( centre, out ) );
	EXPECT_LT( out.Distance2D( centre ), 0.01f );
}

// Killing the manager takes its entry out; a footprint service someone else installed is left alone.
TEST_F( BuildingPlacement, KillRemovesOnlyItsOwnEntry ) {
	EXPECT_NE( g_PlacementServices.getBuildingFootprint, nullptr );
	g_BuildingManager.Kill();
	EXPECT_EQ( g_PlacementServices.getBuildingFootprint, nullptr );
	auto other = []( uint32_t, Q_OrientedBox &, float &, uint32_t & ) { return false; };
	ASSERT_TRUE( g_BuildingManager.Init() );
	g_PlacementServices.getBuildingFootprint = other;
	g_BuildingManager.Kill();
	EXPECT_NE( g_PlacementServices.getBuildingFootprint, nullptr );
	g_PlacementServices.getBuildingFootprint = nullptr;
}

} // namespace
