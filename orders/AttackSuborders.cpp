/*
 * Carries out the attack itself once the unit is in place: it turns, checks reach, and asks for
 * one swing or volley after another. Attacks on units and buildings run through phases, first
 * entering the attacker in the target's list and later taking it out, so each start needs its
 * matching clean-up. Ground and object attacks keep no such list and decide afresh in each step.
 * An attack that loses range, sight or target finishes its suborder, which leaves the order above
 * to choose what comes next. The animation lock and the chain in the unit's state are shared by
 * all of them.
 */
#include "orders/UnitSuborder.h"

#include "orders/AttackSupport.h"
#include "orders/OrderBuildingInterface.h"
#include "orders/OrderFatal.h"
#include "orders/OrderPool.h"
#include "orders/OrderServices.h"
#include "orders/OrderUnitInterface.h"
#include "orders/UnitState.h"
#include "orders/WalkSupport.h"
#include "units/Unit.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

using namespace WalkSupport;

namespace {

constexpr int32_t ANIMATION_ATTACK = 12;
constexpr int32_t ANIMATION_KIND2_UNIT = 2;
constexpr int32_t ANIMATION_KIND2_BUILDING = 3;
// The phase goes from 0 to 1, and for buildings on to 4. Values above 4 are a fatal error; those
// without a branch do nothing.
constexpr int32_t PHASE_START = 0;
constexpr int32_t PHASE_ATTACKING = 1;
constexpr int32_t PHASE_ENDED = 4;

// A step may finish or abort its own suborder, so the phase loops ask this before going round
// again.
bool IsQueued( const UnitSuborder &s ) {
	return s.unitState->suborders.FindNode( const_cast<UnitSuborder *>( &s ) ) != nullptr;
}

// The common end of an attack: the head finishes, the unit stands.
void EndAttack( UnitSuborder &s ) {
	UnitState *state = s.unitState;
	state->FinishSuborder( nullptr );
	Stand( state );
}

// The current animation is one of list and still runs.
bool IsSwinging( const Unit *unit, std::initializer_list<int32_t> list ) {
	// An animation outside the list counts as no swing. One that has finished, or finished its
	// loop, counts as over, which lets the next attack be requested.
	const int32_t animation = g_OrderUnits->GetCurrentAnimation( unit );
	for ( int32_t a : list ) {
		if ( a == animation ) {
			return !g_OrderUnits->IsAnimationFinished( unit ) && !g_OrderUnits->IsAnimationLoopFinished( unit );
		}
	}
	return false;
}

// Both points lie beyond the guard radius of a guarding unit's guard point.
bool BothOutsideGuardArea( const Unit *unit, const Q_Vector &a, const Q_Vector &b ) {
	Q_Vector point;
	// A unit that is not guarding, or has no guard point, is not held back by any area.
	if ( !unit->IsGuarding() || !unit->GetGuardPoint( point ) ) {
		return false;
	}
	const float radius = GuardRadius();
	// One point inside is enough to go on: with a radius of 20, distances of 25 and 18 give false.
	return a.Distance( point ) > radius && b.Distance( point ) > radius;
}

void NotifyAttackStarted( Unit *unit, bool melee ) {
	void ( *notify )( Unit * ) = melee ? g_OrderServices.notifyMeleeAttackStarted : g_OrderServices.notifyRangedAttackStarted;
	// Either callback may be unset.
	if ( notify != nullptr ) {
		notify( unit );
	}
}

// Every unit of the unit's own melee-attacker list that still resolves leaves its movement group; so does the unit.
void LeaveMoveGroups( Unit *unit ) {
	if ( g_OrderUnits->IsInMoveGroup( unit ) ) {
		g_OrderUnits->LeaveMoveGroup( unit );
	}
	Unit::AttackerIterator it;
	for ( uint32_t h = unit->GetFirstMeleeAttacker( it ); h != Unit::NO_HANDLE; h = unit->GetNextMeleeAttacker( it ) ) {
		Unit *attacker = ResolveUnit( h );
		if ( attacker != nullptr && g_OrderUnits->IsInMoveGroup( attacker ) ) {
			g_OrderUnits->LeaveMoveGroup( attacker );
		}
	}
}

bool AreAllies( const Unit *unit, int32_t owner ) {
	return g_PlayerManager.AreAllies( unit->GetPlayer(), owner );
}

// Null also when the building interface is absent, so callers that return on null can use the
// interface freely afterwards.
Building *ResolveBuilding( uint32_t handle ) {
	return g_OrderBuildings != nullptr ? g_OrderBuildings->Resolve( handle ) : nullptr;
}

// A swing at a building or map object once a swing is over: kind 2 plays its own animation; else, unless
// another suborder holds the animation lock, a volley from position (the chain starts at units only: no hops).
void SwingAtStructure( Unit *owner, UnitState *state, int32_t weapon, const Q_Vector &position, int32_t poolIndex ) {
	if ( IsSwinging( owner, { 2, 3, 4, 5, 12 } ) ) {
		return;
	}
	// Restarted even if the lock then refuses the volley.
	owner->RestartActionTimer();
	// Kind 2 returns before the lock test and leaves the chain alone; only volleys depend on both.
	if ( AttackSupport::WeaponKind( weapon ) == 2 ) {
		state->RequestAnimation( ANIMATION_KIND2_BUILDING, false );
		return;
	}
	if ( state->IsAnimationLockHeld( poolIndex ) ) {
		return;
	}
	// Emptied first, so that no targets from an earlier volley remain when the origin moves to the
	// structure.
	state->ClearChain();
	state->SetChainOrigin( position );
	state->RequestAnimation( ANIMATION_ATTACK, false );
}

} // namespace

/*
================
UnitSuborder::Process_AttackUnit
================
*/
void UnitSuborder::Process_AttackUnit() {
	Unit *target = ResolveUnit( GetDataUnitID() );
	if ( target == nullptr || AreAllies( unit, target->GetPlayer() ) ) {
		// The target's lists and the marks are cleared before the suborder is finished.
		EndAttackUnit();
		EndAttack( *this );
		return;
	}
	// Runs phases until one leaves the phase unchanged or the suborder has left the queue. In the
	// first step phase 0 becomes 1, so the loop goes round and the attack step follows at once; it
	// leaves 1 as it is and the loop ends.
	for ( ;; ) {
		const int32_t before = phase;
		if ( phase > PHASE_ENDED ) {
			FatalOrders( u"INVALID ATTACK STATE!!!", u"UnitSuborder::Process_AttackUnit", u"UnitSuborder_AttackUnit", __LINE__ );
		}
		if ( phase == PHASE_START ) {
			StartAttackUnit( target );
		} else if ( phase == PHASE_ATTACKING ) {
			AttackUnitStep( target );
		}
		if ( !IsQueued( *this ) || phase == before ) {
			return;
		}
	}
}

void UnitSuborder::StartAttackUnit( Unit *target ) {
	Unit *owner = unit;
	owner->RestartActionTimer();
	phase = PHASE_ATTACKING;
	// The claim on a spot to walk to is exchanged for a mark on the place where the unit now
	// stands and fights.
	ReleaseAttackSpotMark( owner );
	SetBuildingSpotMark( owner, owner->position );
	owner->ClearPath();
	// The weapon is chosen before usingMelee and usingRanged are read, as they decide which
	// attacker list is joined.
	owner->SelectWeaponAgainst( *target );
	const uint32_t self = owner->GetObjectHandle().word;
	if ( owner->usingMelee != 0 ) {
		target->AddMeleeAttacker( self );
		NotifyAttackStarted( owner, true );
	} else if ( owner->usingRanged != 0 ) {
		target->AddRangedAttacker( self );
		unitState->ClearChain();
		// Only ranged attacks have a chain, built from the target with the ranged weapon.
		unitState->BuildChain( target, owner->GetRangedWeapon() );
		NotifyAttackStarted( owner, false );
	}
}

void UnitSuborder::AttackUnitStep( Unit *target ) {
	Unit *owner = unit;
	// Repeated in every step, because the target may die, change sides or run out of melee room
	// during the fight.
	if ( IsDeadOrIncapacitated( target ) || !owner->CanAttackUnit( *target ) || !owner->HasFreeMeleeSlotOn( *target ) ||
		 AreAllies( owner, target->GetPlayer() ) ) {
		EndAttack( *this );
		return;
	}
	// Chosen anew each step, so a change of distance can change the weapon in the middle of an
	// attack.
	const int32_t weapon = owner->SelectWeaponAgainst( *target );
	const int32_t ranged = owner->GetRangedWeapon();
	if ( owner->usingRanged != 0 && ranged == -1 ) {
		EndAttack( *this );
		return;
	}
	Q_Vector aim;
	Q_Vector own;
	GetStandPosition( target, aim );
	GetStandPosition( owner, own );
	if ( BothOutsideGuardArea( owner, aim, own ) ) {
		EndAttack( *this );
		return;
	}
	// Between two loops the unit is put at its stand position and the chain is rebuilt, so the
	// next volley starts from current positions.
	if ( g_OrderUnits->IsAnimationLoopFinished( owner ) ) {
		owner->SetPosition( own );
		if ( owner->usingRanged != 0 ) {
			unitState->ClearChain();
			unitState->BuildChain( target, ranged );
		}
	}
	const bool locked = unitState->IsAnimationLockHeld( poolIndex );
	// The unit does not turn while the lock is reported held.
	if ( !locked ) {
		TurnToward( owner, aim );
	}
	// A running swing is allowed to end: line of fire and range below are tested only between
	// swings.
	if ( IsSwinging( owner, { 0, 1, 2, 3, 4, 5, 40, 88, 89 } ) ) {
		return;
	}
	if ( owner->usingRanged != 0 && !owner->HasLineOfFireTo( *target ) ) {
		EndAttack( *this );
		return;
	}
	// Both radii count toward the reach. With radii of 1 and 1 and a range of 10, a distance of 12
	// is still good and 12.5 ends the attack.
	if ( aim.Distance( own ) > owner->GetRadius() + target->GetRadius() + owner->GetWeaponMaxRange( weapon ) ) {
		EndAttack( *this );
		return;
	}
	// The lock only delays the next swing; the attack itself goes on.
	if ( locked ) {
		return;
	}
	unitState->RequestAnimation( AttackSupport::WeaponKind( weapon ) == 2 ? ANIMATION_KIND2_UNIT : ANIMATION_ATTACK, false );
}

/*
================
UnitSuborder::EndAttackUnit

The end clean-up of an attack on a unit; the path and the chain go in the built-in finish.
================
*/
void UnitSuborder::EndAttackUnit() {
	Unit *owner = unit;
	// A record without a unit has nothing to release.
	if ( owner == nullptr ) {
		return;
	}
	ReleaseBuildingSpotMark( owner );
	LeaveMoveGroups( owner );
	Unit *target = ResolveUnit( GetDataUnitID() );
	if ( target != nullptr ) {
		const uint32_t self = owner->GetObjectHandle().word;
		// Taken off both lists, because the weapon may have changed since the start and the
		// current flags need not tell which list was joined.
		target->RemoveMeleeAttacker( self );
		target->RemoveRangedAttacker( self );
	}
	owner->ClearForceRanged();
}

/*
================
UnitSuborder::Process_AttackBuilding
================
*/
void UnitSuborder::Process_AttackBuilding() {
	Building *building = ResolveBuilding( GetDataBuildingID() );
	// Nothing may be asked of the building before this test, and it also covers a missing
	// interface.
	if ( building == nullptr || !g_OrderBuildings->IsAttackable( building ) || AreAllies( unit, g_OrderBuildings->GetOwner( building ) ) ) {
		EndAttackBuilding();
		EndAttack( *this );
		return;
	}
	// Same loop as for units, but phase 4 has a branch of its own here, which runs the clean-up.
	for ( ;; ) {
		const int32_t before = phase;
		if ( phase > PHASE_ENDED ) {
			FatalOrders( u"INVALID ATTACK STATE!!!", u"UnitSuborder::Process_AttackBuilding", u"UnitSuborder_AttackBuilding", __LINE__ );
		}
		if ( phase == PHASE_START ) {
			StartAttackBuilding( building );
		} else if ( phase == PHASE_ATTACKING ) {
			AttackBuildingStep( building );
		} else if ( phase == PHASE_ENDED ) {
			// Reached when the attack step has set phase 4 and the suborder is still queued. The
			// phase then stays at 4, so the loop ends.
			EndAttackBuilding();
		}
		if ( !IsQueued( *this ) || phase == before ) {
			return;
		}
	}
}

void UnitSuborder::StartAttackBuilding( Building *building ) {
	Unit *owner = unit;
	phase = PHASE_ATTACKING;
	ReleaseAttackSpotMark( owner );
	SetBuildingSpotMark( owner, owner->position );
	owner->ClearPath();
	const uint32_t self = owner->GetObjectHandle().word;
	// The weapon flags are taken as they stand, and no chain is built, since SwingAtStructure sets
	// the origin for each volley.
	if ( owner->usingMelee != 0 ) {
		g_OrderBuildings->AddMeleeAttacker( building, self );
		NotifyAttackStarted( owner, true );
	} else if ( owner->usingRanged != 0 ) {
		g_OrderBuildings->AddRangedAttacker( building, self );
		NotifyAttackStarted( owner, false );
	}
}

void UnitSuborder::AttackBuildingStep( Building *building ) {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	if ( g_OrderBuildings->IsDead( building ) || AreAllies( owner, g_OrderBuildings->GetOwner( building ) ) ) {
		// Set before the abort, so that the loop sees a changed phase and can go on to the
		// clean-up.
		phase = PHASE_ENDED;
		state->AbortCurrentSuborder( 2 );
		Stand( state );
		return;
	}
	// The attack point handed over when the suborder was issued, not the building's position.
	const Q_Vector stand( GetDataX(), GetDataY(), GetDataZ() );
	if ( BothOutsideGuardArea( owner, stand, owner->position ) ) {
		Stand( state );
		state->FinishSuborder( this );
		return;
	}
	Q_Vector position;
	g_OrderBuildings->GetPosition( building, position );
	const bool locked = state->IsAnimationLockHeld( poolIndex );
	if ( !locked ) {
		TurnToward( owner, position );
	}
	// Tested in every step, even during a swing, unlike the attack on a unit.
	if ( owner->usingRanged != 0 && !AttackSupport::HasLineOfFireToBuilding( owner, GetDataBuildingID() ) ) {
		EndAttack( *this );
		return;
	}
	// The distance to the building's position picks the weapon, but the reach is measured to the
	// stand point. With range 10 and radius 1, a unit 11 from that point carries on and one 11.5
	// away stops.
	const int32_t weapon = owner->SelectWeaponByDistance( owner->position.Distance( position ) );
	if ( owner->GetWeaponMaxRange( weapon ) + owner->GetRadius() < owner->position.Distance( stand ) ) {
		EndAttack( *this );
		return;
	}
	SwingAtStructure( owner, state, weapon, position, poolIndex );
}

/*
================
UnitSuborder::EndAttackBuilding
================
*/
void UnitSuborder::EndAttackBuilding() {
	Unit *owner = unit;
	if ( owner == nullptr ) {
		return;
	}
	// Both marks are released, as the attack may end before or after the start phase exchanged
	// them.
	ReleaseAttackSpotMark( owner );
	ReleaseBuildingSpotMark( owner );
	owner->DetachFromBuilding();
	LeaveMoveGroups( owner );
	Building *building = ResolveBuilding( GetDataBuildingID() );
	// A building that no longer resolves has no list to leave; the rest of the clean-up is still
	// done.
	if ( building != nullptr ) {
		const uint32_t self = owner->GetObjectHandle().word;
		if ( owner->usingMelee != 0 ) {
			g_OrderBuildings->RemoveMeleeAttacker( building, self );
		} else if ( owner->usingRanged != 0 ) {
			g_OrderBuildings->RemoveRangedAttacker( building, self );
		}
	}
	owner->ClearForceRanged();
}

/*
================
UnitSuborder::Process_AttackGround
================
*/
void UnitSuborder::Process_AttackGround() {
	Unit		  *owner = unit;
	UnitState	  *state = unitState;
	const Q_Vector point( GetDataX(), GetDataY(), GetDataZ() );
	SetBuildingSpotMark( owner, owner->position );
	TurnToward( owner, point );
	// Without a ranged weapon the range is 0, so the attack ends unless the unit stands exactly on
	// the point.
	const float range = owner->GetRangedWeapon() != -1 ? owner->GetRangedMaxRange() : 0.0f;
	if ( range < owner->position.Distance( point ) ) {
		EndAttack( *this );
		return;
	}
	// Only the volley animation holds the next one back here; any other is replaced.
	if ( IsSwinging( owner, { ANIMATION_ATTACK } ) ) {
		return;
	}
	owner->RestartActionTimer();
	if ( state->IsAnimationLockHeld( -1 ) ) {
		return;
	}
	// The aimed point is the origin, as there is no target unit to build a chain from.
	state->SetChainOrigin( point );
	state->RequestAnimation( ANIMATION_ATTACK, false );
	// Comes after the request, so a step refused above changes neither the origin nor the lock.
	state->SetAnimationLock( true, -1 );
}

/*
================
UnitSuborder::Process_AttackObject

Decides afresh every step; the owner's alliance is tested only at the first processing.
================
*/
void UnitSuborder::Process_AttackObject() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	Object	  *object = g_ObjectManager.Resolve( ObjectHandle( GetDataObjectID() ) );
	if ( object == nullptr || object->IsReleased() || object->IsDestroyed() ) {
		EndAttack( *this );
		return;
	}
	// There are no phases here; hasRun separates the one-time set-up from the repeated steps.
	const bool first = !hasRun;
	if ( first && object->GetOwner() != -1 && AreAllies( owner, object->GetOwner() ) ) {
		EndAttack( *this );
		return;
	}
	const Q_Vector position = object->position;
	const Q_Vector stand( GetDataX(), GetDataY(), GetDataZ() );
	if ( !state->IsAnimationLockHeld( poolIndex ) ) {
		TurnToward( owner, position );
	}
	if ( first ) {
		ReleaseAttackSpotMark( owner );
		// The mark goes on the handed-over stand point, not on the unit's present position as in
		// the other attacks.
		SetBuildingSpotMark( owner, stand );
		owner->ClearPath();
	}
	const int32_t weapon = owner->SelectWeaponByDistance( owner->position.Distance( position ) );
	// The range comes from the weapon table. With radius 1 and no valid weapon the reach is 1, so
	// a unit farther than that from its stand point stops.
	if ( owner->GetRadius() + AttackSupport::WeaponRange( weapon ) < owner->position.Distance( stand ) ) {
		EndAttack( *this );
		return;
	}
	SwingAtStructure( owner, state, weapon, position, poolIndex );
}
