// The formation pacing of a member's steering: the group's speed cap and the slot on the formation's segment,
// which slows a member that has run ahead of it.

#include <gtest/gtest.h>

#include <cmath>

#include "MovementFixture.h"
#include "pathing/Formation.h"
#include "pathing/GroupMove.h"
#include "pathing/PathPool.h"

namespace {

Q_Quaternion TurnAboutZ( float degrees ) {
	Q_Quaternion q;
	q.SetAxisAngle( 0.0f, 0.0f, 1.0f, degrees * 0.017453292f );
	return q;
}

void SetAnchor( Waypoint &w, const Q_Vector &anchor, const Q_Quaternion &turn ) {
	w.extra[1] = anchor;
	w.extra[2] = Q_Vector( turn.w, turn.x, turn.y, turn.z );
}

// One member of a formation walking east; the formation started at planStart with the identity heading.
class FormationPacingFixture : public MovementFixture {
protected:
	Formation *group = nullptr;
	uint32_t   handle = 0;

	void SetUp() override {
		ASSERT_NO_FATAL_FAILURE( MovementFixture::SetUp() );
		ASSERT_TRUE( g_GroupMove.Init() );
		handle = g_GroupMove.GetFormationPool().Alloc();
		group = g_GroupMove.GetFormation( handle );
		ASSERT_NE( nullptr, group );
		group->planStart.Set( 10.0f, 10.0f, 0.0f );
		group->planHeading.SetIdentity();
		group->speed = 5.0f;
	}

	void TearDown() override {
		g_GroupMove.Kill();
		MovementFixture::TearDown();
	}

	struct Leg {
		bool		 advanced;
		Q_Vector	 previous;	 // the remembered previous waypoint's position; zero for none
		Q_Vector	 fromAnchor; // its anchor
		Q_Quaternion fromTurn;
		Q_Vector	 next;	   // the first waypoint's position
		Q_Vector	 toAnchor; // its anchor; zero for a leg after the formation's goal
		Q_Quaternion toTurn;
	};

	// A member at position with offset (0, -2) on the leg; speed 2 and velocity (2, 0) before pacing.
	Unit *Member( const Q_Vector &position, const Leg &leg ) {
		Unit *u = Soldier( position.x, position.y );
		if ( u == nullptr ) {
			return nullptr;
		}
		Path *p = g_PathPool.AllocatePath();
		if ( p == nullptr || !p->AppendWaypoint( leg.next ) ) {
			return nullptr;
		}
		SetAnchor( *p->GetFirstWaypoint(), leg.toAnchor, leg.toTurn );
		p->current.position = leg.previous;
		SetAnchor( p->current, leg.fromAnchor, leg.fromTurn );
		p->advanced = leg.advanced;
		u->SetPath( p );
		u->formationHandle = handle;
		u->formationOffset.Set( 0.0f, -2.0f, 0.0f );
		u->steering.speed = 2.0f;
		u->steering.velocity.Set( 2.0f, 0.0f, 0.0f );
		return u;
	}
};

// The slot lies as far along the segment as the centroid is from its start, the offset turned half-way between
// the two headings; a member past its slot slows to three quarters, one behind it keeps its pace.
TEST_F( FormationPacingFixture, AMemberAheadOfItsSlotSlowsToThreeQuarters ) {
	const Q_Quaternion none;
	struct Case {
		const char *name;
		Q_Vector	centroid;
		Q_Vector	unit;
		Leg			leg;
		bool		slowed;
	};
	const Case cases[] = {
		// From the plan start (10, 10) to (20, 10), centroid half-way: the slot is (15, 8).
		{ "ahead of the slot", { 15.0f, 10.0f, 0.0f }, { 16.0f, 8.0f, 0.0f }, { false, { 11.0f, 10.0f, 0.0f }, {}, none, { 20.0f, 8.0f, 0.0f }, { 20.0f, 10.0f, 0.0f }, none }, true },
		{ "behind the slot", { 15.0f, 10.0f, 0.0f }, { 14.0f, 8.0f, 0.0f }, { false, { 11.0f, 10.0f, 0.0f }, {}, none, { 20.0f, 8.0f, 0.0f }, { 20.0f, 10.0f, 0.0f }, none }, false },
		// Turning 120 degrees over the leg: at t = 0.5 the offset is turned by 60 to (1.73, -1), the slot (16.73, 9).
		{ "the offset turned half-way", { 15.0f, 10.0f, 0.0f }, { 16.0f, 9.0f, 0.0f }, { false, { 11.0f, 10.0f, 0.0f }, {}, none, { 20.0f, 9.0f, 0.0f }, { 20.0f, 10.0f, 0.0f }, TurnAboutZ( 120.0f ) }, false },
		// A path past its first waypoint measures from that waypoint's anchor (12, 10): t = 5 / 8, the slot (17, 8);
		// from the plan start it would be (16.71, 8), behind the member.
		{ "from the previous anchor", { 16.0f, 13.0f, 0.0f }, { 16.8f, 8.0f, 0.0f }, { true, { 12.0f, 8.0f, 0.0f }, { 12.0f, 10.0f, 0.0f }, none, { 20.0f, 8.0f, 0.0f }, { 20.0f, 10.0f, 0.0f }, none }, false },
		{ "no previous waypoint", { 15.0f, 10.0f, 0.0f }, { 16.0f, 8.0f, 0.0f }, { false, {}, {}, none, { 20.0f, 8.0f, 0.0f }, { 20.0f, 10.0f, 0.0f }, none }, false },
		{ "a leg after the goal", { 15.0f, 10.0f, 0.0f }, { 16.0f, 8.0f, 0.0f }, { true, { 11.0f, 8.0f, 0.0f }, { 11.0f, 10.0f, 0.0f }, none, { 20.0f, 8.0f, 0.0f }, {}, none }, false },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		group->centroid = c.centroid;
		Unit *u = Member( c.unit, c.leg );
		ASSERT_NE( nullptr, u );
		u->ApplyFormationPacing( 5.0f );
		const float f = c.slowed ? 0.75f : 1.0f;
		EXPECT_FLOAT_EQ( 2.0f * f, u->steering.speed );
		EXPECT_FLOAT_EQ( 2.0f * f, u->steering.velocity.x );
		g_UnitManager.DeleteUnit( u );
	}
}

// The group's speed caps the member's before the slot test, and the velocity is left for the slot test alone.
TEST_F( FormationPacingFixture, TheGroupSpeedCapsTheMemberFirst ) {
	const Q_Quaternion none;
	group->centroid.Set( 15.0f, 10.0f, 0.0f );
	const Leg leg = { false, { 11.0f, 10.0f, 0.0f }, {}, none, { 20.0f, 8.0f, 0.0f }, { 20.0f, 10.0f, 0.0f }, none };
	Unit	 *behind = Member( Q_Vector( 14.0f, 8.0f, 0.0f ), leg );
	ASSERT_NE( nullptr, behind );
	behind->ApplyFormationPacing( 1.5f );
	EXPECT_FLOAT_EQ( 1.5f, behind->steering.speed );
	EXPECT_FLOAT_EQ( 2.0f, behind->steering.velocity.x );
	Unit *ahead = Member( Q_Vector( 16.0f, 8.0f, 0.0f ), leg );
	ASSERT_NE( nullptr, ahead );
	ahead->ApplyFormationPacing( 1.5f );
	EXPECT_FLOAT_EQ( 1.125f, ahead->steering.speed );
	EXPECT_FLOAT_EQ( 1.5f, ahead->steering.velocity.x );
}

} // namespace
