#include "tests/buildings/BuildingFixture.h"

#include "buildings/Building.h"
#include "buildings/BuildingOrderAdapter.h"
#include "buildings/BuildingManager.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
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

// An attacker's work slots (the approach's claims, not links) go with the unit: its death frees those of every
// building, and so does its deletion; a later unit of the same pool slot is never an occupant.
TEST_F( BuildingLinks, AWorkSlotDoesNotOutliveItsUnit ) {
	Building *mine = Create( MINE, 1, 1, 40.0f, 40.0f );
	Building *other = Create( MINE, 1, 1, 70.0f, 70.0f );
	ASSERT_NE( mine, nullptr );
	ASSERT_NE( other, nullptr );
	BuildingOrderAdapter adapter;

	Unit *u = CreateUnit( SOLDIER, 0 );
	ASSERT_NE( u, nullptr );
	adapter.AttachToWorkSlot( mine, 1, u );
	adapter.AttachToWorkSlot( other, 0, u );
	ASSERT_EQ( mine->GetWorkSlotOccupant( 1 ), u );
	ASSERT_EQ( other->GetWorkSlotOccupant( 0 ), u );
	ASSERT_TRUE( u->LinkToBuilding( other, 3 ) );
	u->OnDeath();
	EXPECT_EQ( mine->FindWorkSlotOfUnit( u ), -1 ) << "a dead unit holds no slot";
	EXPECT_EQ( other->FindWorkSlotOfUnit( u ), -1 );
	EXPECT_EQ( u->linkedBuilding, nullptr );

	Unit *v = CreateUnit( SOLDIER, 0 );
	ASSERT_NE( v, nullptr );
	adapter.AttachToWorkSlot( mine, 2, v );
	adapter.AttachToWorkSlot( other, 1, v );
	const uint32_t slot = v->GetSlot();
	g_UnitManager.DeleteUnit( v );
	EXPECT_EQ( mine->GetWorkSlotOccupant( 2 ), nullptr );
	EXPECT_EQ( other->GetWorkSlotOccupant( 1 ), nullptr );
	bool reused = false;
	for ( int32_t i = 0; i < 8 && !reused; i++ ) {
		const Unit *next = CreateUnit( SOLDIER, 0 );
		ASSERT_NE( next, nullptr );
		reused = next->GetSlot() == slot;
	}
	EXPECT_EQ( mine->FindWorkSlotOfUnit( &*v ), -1 ) << ( reused ? "the pool slot's new unit" : "the pool slot" );
	EXPECT_EQ( other->FindWorkSlotOfUnit( &*v ), -1 );
}
