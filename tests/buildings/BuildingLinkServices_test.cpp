#include "tests/buildings/BuildingFixture.h"

#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "units/Unit.h"
#include "units/UnitLinkServices.h"

using BuildingLinks = BuildingFixture;

// What the units' links, searches, generators and conversions read and change of buildings.
TEST_F( BuildingLinks, WorkSlotsSearchViewsPlayerSearchAndConversion ) {
	ASSERT_NE( g_UnitLinkServices.setBuildingSlot, nullptr );
	buildingTypes[MINE].field37 = 1;
	buildingTypes[HALL].field39 = 1;
	Building *mine = Create( MINE, 0, 1, 40.0f, 40.0f );
	Building *hall = Create( HALL, 1, 0, 60.0f, 60.0f );
	ASSERT_NE( mine, nullptr );
	ASSERT_NE( hall, nullptr );

	Unit *u = CreateUnit( WORKER, 0 );
	ASSERT_TRUE( u->LinkToBuilding( mine, 2 ) );
	EXPECT_EQ( mine->GetWorkSlotOccupant( 2 ), u );
	u->DetachFromBuilding();
	EXPECT_EQ( mine->GetWorkSlotOccupant( 2 ), nullptr );

	UnitSearchBuilding v;
	ASSERT_TRUE( g_UnitLinkServices.getSearchBuilding( mine->GetHandle().GetSlot(), v ) );
	EXPECT_EQ( v.object, mine );
	EXPECT_EQ( v.serviceFlags[0], 1u );
	EXPECT_EQ( v.serviceFlags[2], 0u );
	ASSERT_TRUE( g_UnitLinkServices.getSearchBuilding( hall->GetHandle().GetSlot(), v ) );
	EXPECT_TRUE( v.underConstruction );
	EXPECT_EQ( v.owner, 1 );
	EXPECT_EQ( v.serviceFlags[2], 1u );
	EXPECT_FALSE( g_UnitLinkServices.getSearchBuilding( 499, v ) ); // a free slot

	// the generators' square of half-size 0: only a building covering the point
	uint32_t handle = 0;
	Q_Vector at;
	ASSERT_TRUE( g_UnitLinkServices.findPlayerBuilding( 1, Q_Vector( 60.5f, 60.5f, 0.0f ), 0.0f, handle, at ) );
	EXPECT_EQ( handle, hall->GetHandleWord() );
	EXPECT_EQ( at.x, 60.0f );
	EXPECT_FALSE( g_UnitLinkServices.findPlayerBuilding( 1, Q_Vector( 80.0f, 80.0f, 0.0f ), 0.0f, handle, at ) );
	EXPECT_FALSE( g_UnitLinkServices.findPlayerBuilding( 0, Q_Vector( 60.5f, 60.5f, 0.0f ), 0.0f, handle, at ) );

	g_UnitLinkServices.convertPlayerBuildings( 1, 0 );
	EXPECT_EQ( hall->GetOwner(), 0 );
	EXPECT_EQ( mine->GetOwner(), 0 );

	// a building that is gone is not touched when its worker detaches
	ASSERT_TRUE( u->LinkToBuilding( mine, 1 ) );
	g_BuildingManager.DeleteBuilding( mine );
	EXPECT_EQ( g_UnitLinkServices.resolveBuilding( u->linkedBuildingHandle.word ), nullptr );
	u->DetachFromBuilding();
	EXPECT_EQ( u->linkedBuilding, nullptr );
}
