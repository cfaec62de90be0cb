/*
 * Exercises the building callbacks of g_UnitServices against two real buildings, a mine of player
 * 0 and a hall of player 1. The fixture empties that table before it initialises the managers, so
 * the first check shows that initialisation filled it again. Most callbacks take a pool slot,
 * while views and attacker lists carry handle words.
 */
#include "tests/buildings/BuildingFixture.h"

#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "units/Unit.h"
#include "units/UnitServices.h"

using BuildingCombat = BuildingFixture;

// What the units' combat code reads of buildings through their service table.
TEST_F( BuildingCombat, ViewsPerimeterPointsAttackersAndWalks ) {
	ASSERT_NE( g_UnitServices.getBuilding, nullptr );
	Building *mine = Create( MINE, 0, 1, 40.0f, 40.0f );
	Building *hall = Create( HALL, 1, 1, 60.0f, 60.0f );
	ASSERT_NE( mine, nullptr );
	ASSERT_NE( hall, nullptr );
	const uint32_t mineSlot = mine->GetHandle().GetSlot();
	const uint32_t hallSlot = hall->GetHandle().GetSlot();

	UnitBuildingView v;
	ASSERT_TRUE( g_UnitServices.getBuilding( mineSlot, v ) );
	EXPECT_EQ( v.handle, mine->GetHandleWord() );
	EXPECT_EQ( v.owner, 0 );
	EXPECT_FALSE( v.destroyed );
	EXPECT_EQ( v.perimeterPointCount, 4u );
	EXPECT_EQ( g_UnitServices.getBuildingSlot( hall->GetHandleWord() ), static_cast<int32_t>( hallSlot ) );
	EXPECT_EQ( g_UnitServices.getBuildingSlot( 0xFFFFFFFFu ), -1 );

	// perimeter points are the work slots, in world space, with their occupants
	Unit *u = CreateUnit( SOLDIER, 0 );
	// Only index 2 is taken, so the same building shows both an empty point (0) and an occupied
	// one.
	mine->SetWorkSlotOccupant( 2, u );
	Q_Vector p;
	uint32_t occupant = 0;
	ASSERT_TRUE( g_UnitServices.getPerimeterPoint( mineSlot, 0, p, occupant ) );
	EXPECT_EQ( occupant, Unit::NO_HANDLE );
	const Q_Vector world = mine->GetWorkSlotPosition( 0 );
	EXPECT_EQ( p.x, world.x );
	EXPECT_EQ( p.y, world.y );
	ASSERT_TRUE( g_UnitServices.getPerimeterPoint( mineSlot, 2, p, occupant ) );
	EXPECT_EQ( occupant, u->GetObjectHandle().word );
	// The mine's row sets field41 to 4, so valid indices are 0 to 3 and 4 is the first past the
	// end.
	EXPECT_FALSE( g_UnitServices.getPerimeterPoint( mineSlot, 4, p, occupant ) );

	// attackers in list order
	hall->AddMeleeAttacker( 7u );
	// 7 goes in before 5, so a list sorted by handle would fail the checks below.
	hall->AddMeleeAttacker( 5u );
	hall->AddRangedAttacker( 9u );
	uint32_t handles[4] = {};
	ASSERT_EQ( g_UnitServices.getBuildingAttackers( hallSlot, false, handles, 4 ), 2u );
	EXPECT_EQ( handles[0], 7u );
	EXPECT_EQ( handles[1], 5u );
	ASSERT_EQ( g_UnitServices.getBuildingAttackers( hallSlot, true, handles, 4 ), 1u );
	EXPECT_EQ( handles[0], 9u );
	EXPECT_EQ( g_UnitServices.getBuildingAttackers( hallSlot, false, handles, 1 ), 1u ) << "the capacity holds";

	// walks in slot order, by owner
	const int32_t first = g_UnitServices.getNextBuilding( 1, -1 );
	// Passing -1 starts a walk, passing the last result continues it, and a result of -1 ends it.
	EXPECT_EQ( first, static_cast<int32_t>( hallSlot ) );
	EXPECT_EQ( g_UnitServices.getNextBuilding( 1, first ), -1 );
	EXPECT_EQ( g_UnitServices.getNextBuilding( 0, -1 ), static_cast<int32_t>( mineSlot ) );

	// no garrison of detectors: radius 0
	uint32_t mask = 5;
	// The mask starts at 5 so that a 0 afterwards proves the call wrote it.
	EXPECT_EQ( g_UnitServices.getDetection( hallSlot, mask ), 0.0f );
	EXPECT_EQ( mask, 0u );

	g_BuildingManager.DeleteBuilding( hall );
	EXPECT_FALSE( g_UnitServices.getBuilding( hallSlot, v ) );
}
