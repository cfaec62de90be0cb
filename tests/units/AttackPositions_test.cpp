#include <cmath>
#include <random>

#include "CombatFixture.h"
#include "pathing/PlacementQueries.h"

// ---- attack positions around units ----

TEST_F( CombatFixture, AnArcherInsideItsBandAnswersItsOwnSpot ) {
	Unit	*archer = Spawn( ARCHER, 0, 20.0f, 20.0f );
	Unit	*enemy = Spawn( SOLDIER, 1, 28.0f, 20.0f );
	// band: radii 1 + bow 3 to 14
	Q_Vector spot;
	ASSERT_TRUE( archer->FindAttackPosition( *enemy, spot ) );
	EXPECT_EQ( spot.x, archer->position.x );
	EXPECT_EQ( spot.y, archer->position.y );
	EXPECT_EQ( archer->usingRanged, 1 );

	// too far: a spot inside the band
	archer->SetPositionOnGround( Q_Vector( 55.0f, 20.0f, 0.0f ) );
	ASSERT_TRUE( archer->FindAttackPosition( *enemy, spot ) );
	const float d = spot.Distance2D( enemy->position );
	EXPECT_GE( d, 4.0f - 1e-3f );
	EXPECT_LE( d, 15.0f + 1e-3f );

	// a dead target, or one whose melee slots are full, has none
	Behaviour( enemy ).dead = true;
	EXPECT_FALSE( archer->FindAttackPosition( *enemy, spot ) );
}

TEST_F( CombatFixture, AWallBetweenMovesTheArcherToAClearLineOfFire ) {
	Unit *archer = Spawn( ARCHER, 0, 20.0f, 20.0f );
	Unit *enemy = Spawn( SOLDIER, 1, 28.0f, 20.0f );
	AddCombatBuilding( 0, Q_Vector( 24.0f, 20.0f, 0.0f ), 0.5f, 3.0f );
	EXPECT_FALSE( archer->HasLineOfFireTo( *enemy ) );
	Q_Vector spot;
	ASSERT_TRUE( archer->FindAttackPosition( *enemy, spot ) );
	EXPECT_FALSE( spot.x == 20.0f && spot.y == 20.0f ) << "the own spot has no line of fire";
	Q_Vector from( spot );
	from.z += archer->GetFireHeight();
	Q_Vector aim( enemy->position );
	aim.z += enemy->GetAimHeight();
	EXPECT_TRUE( IsLineOfFireClear( from, aim, Unit::NO_HANDLE ) );
	EXPECT_LE( spot.Distance2D( enemy->position ), 15.0f + 1e-3f );
}

TEST_F( CombatFixture, ATargetInsideABoxIsSoughtWithoutTheFilter ) {
	Unit		 *archer = Spawn( ARCHER, 0, 50.0f, 20.0f );
	Unit		 *enemy = Spawn( SOLDIER, 1, 28.0f, 20.0f );
	FakeBuilding &b = AddCombatBuilding( 1, Q_Vector( 28.0f, 20.0f, 0.0f ), 1.0f, 1.0f );
	b.view.destroyed = false;
	EXPECT_FALSE( enemy->IsInTheOpen() );
	EXPECT_FALSE( archer->HasLineOfFireTo( *enemy ) );
	// with the filter every spot's shot would end inside the box
	Q_Vector spot;
	EXPECT_TRUE( archer->FindAttackPosition( *enemy, spot ) );
}

TEST_F( CombatFixture, TheNearFormKeepsToTheLeash ) {
	Unit	*archer = Spawn( ARCHER, 0, 20.0f, 20.0f );
	Unit	*enemy = Spawn( SOLDIER, 1, 28.0f, 20.0f );
	Q_Vector spot;
	ASSERT_TRUE( archer->FindAttackPositionNear( *enemy, spot, Q_Vector( 20.5f, 20.0f, 0.0f ), 1.0f ) );
	EXPECT_EQ( spot.x, 20.0f ) << "inside the leash: the own spot";
	// the own spot lies 18 from the centre: a spot within 16 of it
	const Q_Vector centre( 38.0f, 20.0f, 0.0f );
	ASSERT_TRUE( archer->FindAttackPositionNear( *enemy, spot, centre, 16.0f ) );
	EXPECT_NE( spot.x, 20.0f );
	EXPECT_LE( spot.Distance2D( centre ), 16.0f + 1e-3f );
	// no spot of the band lies within 5 of a centre 23 from the target
	EXPECT_FALSE( archer->FindAttackPositionNear( *enemy, spot, Q_Vector( 40.0f, 40.0f, 0.0f ), 5.0f ) );
}

// The leashed walks skip a search whose whole ring lies beyond the leash: the search itself must find nothing there,
// in both directions, with and without the band test, right at the bound and anywhere else.
TEST_F( CombatFixture, ASearchFindsNothingInARingBeyondTheLeash ) {
	const uint32_t						  passMask = Spawn( SOLDIER, 0, 2.0f, 2.0f )->pathRequest.passMask;
	std::mt19937						  rng( 7 );
	std::uniform_real_distribution<float> unit( 0.0f, 1.0f );
	int32_t								  beyond = 0, found = 0;
	for ( int32_t i = 0; i < 600; i++ ) {
		const Q_Vector centre( 8.0f + 48.0f * unit( rng ), 8.0f + 48.0f * unit( rng ), 0.0f );
		const Q_Vector leashCentre( 4.0f + 56.0f * unit( rng ), 4.0f + 56.0f * unit( rng ), 0.0f );
		const float	   inner = 3.0f * unit( rng );
		const float	   outer = inner + 4.0f * unit( rng );
		// half the leashes end between 1.5 outer short of the ring's centre and a little past its nearest candidates
		const float	   d = centre.Distance2D( leashCentre );
		const float	   leash = i % 2 == 0 ? d - outer * 1.5f + ( outer * 0.5f + 1.0f ) * unit( rng ) : 30.0f * unit( rng );
		const bool	   skipped = IsRingBeyondLeash( centre, inner, outer, leashCentre, leash );
		Q_Vector	   out;
		const bool	   f = FindClearPositionNear( centre, leashCentre, leash, 0.5f, out, inner, outer, i % 3 == 0, passMask, -1, -1, 63,
												  i % 4 == 0, true, nullptr, false );
		if ( skipped ) {
			beyond++;
			EXPECT_FALSE( f ) << i;
		}
		found += f ? 1 : 0;
	}
	EXPECT_GT( beyond, 150 );
	EXPECT_GT( found, 40 ) << "the searches find positions where the leash reaches";

	// values that are not numbers never skip; a negative leash counts by its size, as in the search
	const Q_Vector centre( 10.0f, 10.0f, 0.0f ), far( 20.0f, 10.0f, 0.0f );
	const float	   nan = std::nanf( "" );
	EXPECT_TRUE( IsRingBeyondLeash( centre, 1.0f, 2.0f, far, 5.0f ) );
	EXPECT_TRUE( IsRingBeyondLeash( centre, 1.0f, 2.0f, far, -5.0f ) );
	EXPECT_FALSE( IsRingBeyondLeash( centre, 1.0f, 2.0f, far, -8.0f ) );
	EXPECT_TRUE( IsRingBeyondLeash( centre, 1.0f, 2.0f, far, 6.6f ) );
	EXPECT_FALSE( IsRingBeyondLeash( centre, -2.5f, 2.0f, far, 6.6f ) ) << "the larger size of the two radii";
	EXPECT_FALSE( IsRingBeyondLeash( centre, 1.0f, 2.0f, far, nan ) );
	EXPECT_FALSE( IsRingBeyondLeash( Q_Vector( nan, 10.0f, 0.0f ), 1.0f, 2.0f, far, 5.0f ) );
	EXPECT_FALSE( IsRingBeyondLeash( centre, 1.0f, nan, far, 5.0f ) );
}

// ---- perimeter walks ----

class PerimeterFixture : public CombatFixture {
protected:
	FakeBuilding *building = nullptr;
	Unit		 *soldier = nullptr;

	void SetUp() override {
		CombatFixture::SetUp();
		FakeBuilding &b = AddCombatBuilding( 1, Q_Vector( 30.0f, 30.0f, 0.0f ), 2.0f, 2.0f );
		AddPerimeterPoint( b, Q_Vector( 27.5f, 30.0f, 0.0f ) );
		AddPerimeterPoint( b, Q_Vector( 32.5f, 30.0f, 0.0f ) );
		AddPerimeterPoint( b, Q_Vector( 30.0f, 27.5f, 0.0f ) );
		AddPerimeterPoint( b, Q_Vector( 30.0f, 32.5f, 0.0f ) );
		building = &b;
		soldier = Spawn( SOLDIER, 0, 20.0f, 30.0f );
	}

	void TakeAll( uint32_t by ) {
		for ( uint32_t &o : building->occupants ) {
			o = by;
		}
	}
};

TEST_F( PerimeterFixture, AMeleeUnitWalksFromTheNearestFreePoint ) {
	int32_t	 index = -1;
	bool	 melee = false;
	Q_Vector spot;
	ASSERT_TRUE( soldier->FindBuildingAttackPosition( 0, index, spot, melee, 63 ) );
	EXPECT_EQ( index, 0 );
	EXPECT_TRUE( melee );
	EXPECT_LE( spot.Distance2D( building->points[0] ), 2.0f + 1e-3f );
	// the nearest taken: of the two equally near free points the first
	building->occupants[0] = 0x99u;
	ASSERT_TRUE( soldier->FindBuildingAttackPosition( 0, index, spot, melee, 63 ) );
	EXPECT_EQ( index, 2 );
}

TEST_F( PerimeterFixture, AllPointsTakenRefusesUnlessTheUnitHoldsOne ) {
	int32_t	 index = -1;
	bool	 melee = false;
	Q_Vector spot;
	TakeAll( 0x99u );
	EXPECT_FALSE( soldier->FindBuildingAttackPosition( 0, index, spot, melee, 63 ) );
	building->occupants[1] = soldier->GetObjectHandle().word;
	ASSERT_TRUE( soldier->FindBuildingAttackPosition( 0, index, spot, melee, 63 ) );
	EXPECT_EQ( index, 1 ) << "the reserved point is kept";
	EXPECT_LE( spot.Distance2D( building->points[1] ), 2.0f + 1e-3f );
}

TEST_F( PerimeterFixture, NoPointsOrADestroyedBuildingGiveNoPosition ) {
	int32_t	 index = -1;
	bool	 melee = false;
	Q_Vector spot;
	building->view.destroyed = true;
	EXPECT_FALSE( soldier->FindBuildingAttackPosition( 0, index, spot, melee, 63 ) );
	building->view.destroyed = false;
	building->points.clear();
	building->occupants.clear();
	EXPECT_FALSE( soldier->FindBuildingAttackPosition( 0, index, spot, melee, 63 ) );
	EXPECT_FALSE( soldier->FindBuildingAttackPosition( 7, index, spot, melee, 63 ) ) << "no building in the slot";
}

TEST_F( PerimeterFixture, AUnitAtItsPointAnswersItsSpotAndTheNearFormHoldsTheLeash ) {
	soldier->SetPositionOnGround( Q_Vector( 26.5f, 30.0f, 0.0f ) );
	int32_t	 index = -1;
	bool	 melee = false;
	Q_Vector spot;
	ASSERT_TRUE( soldier->FindBuildingAttackPosition( 0, index, spot, melee, 63 ) );
	EXPECT_EQ( spot.x, 26.5f );
	EXPECT_EQ( index, 0 );
	ASSERT_TRUE( soldier->FindBuildingAttackPositionNear( 0, index, spot, melee, Q_Vector( 26.0f, 30.0f, 0.0f ), 1.0f ) );
	EXPECT_EQ( spot.x, 26.5f );
	// a leash round the far side: the walk goes on to point 1
	ASSERT_TRUE( soldier->FindBuildingAttackPositionNear( 0, index, spot, melee, Q_Vector( 34.0f, 30.0f, 0.0f ), 3.0f ) );
	EXPECT_EQ( index, 1 );
	EXPECT_LE( spot.Distance( Q_Vector( 34.0f, 30.0f, 0.0f ) ), 3.0f + 1e-3f );
}

// ---- heal position ----

TEST_F( CombatFixture, AHealPositionTestsHalfTheRadiusAndIgnoresMarkers ) {
	Unit *healer = Spawn( HEALER, 0, 20.0f, 20.0f );
	healer->collisionRadius = 1.0f;
	Unit *patient = Spawn( SOLDIER, 0, 22.5f, 20.0f );
	// band: radii 1.5 to 1.5 + heal range 3
	Unit *bystander = Spawn( SOLDIER, 2, 20.0f, 21.2f );
	bystander->ReserveApproach( Q_Vector( 20.0f, 20.0f, 0.0f ) );
	bystander->ReserveDestination( Q_Vector( 20.0f, 20.0f, 0.0f ) );
	Q_Vector spot;
	ASSERT_TRUE( healer->FindHealPosition( *patient, spot ) );
	EXPECT_EQ( spot.x, 20.0f ) << "clear at half the radius; approach and destination markers are not flags 39";
	EXPECT_EQ( spot.y, 20.0f );
	// within half the radius: a spot of the band
	bystander->SetPositionOnGround( Q_Vector( 20.0f, 20.8f, 0.0f ) );
	ASSERT_TRUE( healer->FindHealPosition( *patient, spot ) );
	EXPECT_FALSE( spot.x == 20.0f && spot.y == 20.0f );
	const float d = spot.Distance2D( patient->position );
	EXPECT_GE( d, 1.5f - 1e-3f );
	EXPECT_LE( d, 4.5f + 1e-3f );
	Behaviour( patient ).dead = true;
	EXPECT_FALSE( healer->FindHealPosition( *patient, spot ) );
}
