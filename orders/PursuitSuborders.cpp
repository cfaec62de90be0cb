#include "orders/UnitSuborder.h"

#include "orders/OrderPool.h"
#include "orders/OrderUnitInterface.h"
#include "orders/UnitState.h"
#include "orders/WalkSupport.h"
#include "pathing/PlacementQueries.h"
#include "units/Unit.h"
#include "units/UnitCombatInternal.h"
#include "world/PlayerManager.h"

using namespace WalkSupport;

namespace {

// The outer radius of the searches for a closer clear point.
constexpr float CLOSER_POINT_RADIUS = 35.0f;
// A kept goal whose mark lies farther than this (planar, squared) is gone to again.
constexpr float MARK_DRIFT_SQUARED = 4.0f;

Q_Vector Aim( const Unit *target ) {
	Q_Vector aim;
	GetStandPosition( target, aim );
	return aim;
}

// The target may be fought: it stands, the unit may attack it and the owners are not allies.
bool IsFightable( const Unit *unit, const Unit *target ) {
	return target != nullptr && !IsDeadOrIncapacitated( target ) && unit->CanAttackUnit( *target ) &&
		   !g_PlayerManager.AreAllies( unit->GetPlayer(), target->GetPlayer() );
}

// A guarding unit whose aim and own position both lie beyond the guard radius of its guard point.
bool IsOutsideGuardArea( const Unit *unit, const Q_Vector &aim ) {
	Q_Vector point;
	if ( !unit->IsGuarding() || !unit->GetGuardPoint( point ) ) {
		return false;
	}
	const float radius = GuardRadius();
	return aim.Distance( point ) > radius && unit->position.Distance( point ) > radius;
}

// A ranged unit needs a line of fire from goal to a target in the open, both raised by their aim heights.
bool HasLineOfFireFrom( const Unit *unit, const Unit *target, const Q_Vector &goal, const Q_Vector &aim ) {
	if ( unit->usingRanged == 0 || !target->IsInTheOpen() ) {
		return true;
	}
	Q_Vector from = goal;
	Q_Vector to = aim;
	from.z += unit->GetAimHeight();
	to.z += target->GetAimHeight();
	return IsLineOfFireClear( from, to, Unit::NO_HANDLE );
}

// The unit's own spot lets an attack start: clear at half its radius, with a line of fire when ranged.
bool IsAttackSpotClear( const Unit *unit, const Unit *target ) {
	if ( !IsClear( unit, unit->position, MASK_SOLID, SlotOf( target ), 0.5f ) ) {
		return false;
	}
	return unit->usingRanged == 0 || unit->HasLineOfFireTo( *target );
}

// The unit's approach goal: its attack-spot mark, else the aim.
Q_Vector ApproachGoal( const Unit *unit, const Q_Vector &aim ) {
	Q_Vector goal;
	return GetAttackSpotMark( unit, goal ) ? goal : aim;
}

// The reach band of a weapon against target.
void WeaponBand( const Unit *unit, const Unit *target, int32_t weapon, float &minimum, float &maximum, float &inner, float &outer ) {
	minimum = unit->GetWeaponMinRange( weapon );
	maximum = unit->GetWeaponMaxRange( weapon );
	const float radii = unit->GetRadius() + target->GetRadius();
	inner = radii + minimum;
	outer = radii + maximum;
}

// Takes goal as the new approach goal: the mark there, a fresh path; false when no path is had.
bool GoTo( Unit *unit, const Q_Vector &goal ) {
	SetAttackSpotMark( unit, goal );
	unit->ClearPath();
	return unit->EnsurePathTo( goal );
}

void AbortOrderUnlessIdle( UnitState *state ) {
	UnitOrder *order = state->GetCurrentOrder();
	if ( order != nullptr && !order->IsIdleType() ) {
		state->AbortCurrentOrder( 2 );
	}
}

// One exact step of a move into range; finishes once no path is left.
void RangeWalkStep( UnitSuborder &s ) {
	Unit	  *unit = s.unit;
	UnitState *state = s.unitState;
	unit->MoveAlongPath( true, s.run, true );
	if ( unit->path != nullptr ) {
		return;
	}
	if ( state->GetSuborderCount() == 1 ) {
		Stand( state );
	}
	state->FinishSuborder( &s );
}

} // namespace

/*
================
UnitSuborder::ChooseApproachSpot
================
*/
bool UnitSuborder::ChooseApproachSpot( Unit *unit, Unit *target, Q_Vector &goal ) {
	ReleaseAttackSpotMark( unit );
	ReleaseBuildingSpotMark( unit );
	Q_Vector spot;
	Q_Vector guardPoint;
	bool	 found;
	if ( unit->IsGuarding() && unit->GetGuardPoint( guardPoint ) ) {
		found = unit->FindAttackPositionNear( *target, spot, guardPoint, GuardRadius() );
	} else {
		found = unit->FindAttackPosition( *target, spot );
	}
	if ( !found ) {
		unit->engagedUnit = nullptr;
		return false;
	}
	SetAttackSpotMark( unit, spot );
	unit->engagedUnit = target;
	goal = spot;
	unit->ClearPath();
	return unit->EnsurePathTo( goal );
}

/*
================
UnitSuborder::CheckApproachPoint

A goal outside the open band, or a forced check, is chosen anew; one in the band is tested and, when it
fails, replaced by a search in the band; a kept goal is walked to again when the mark drifted from it.
================
*/
bool UnitSuborder::CheckApproachPoint( Unit *unit, Unit *target, const Q_Vector &aim, Q_Vector &goal, bool force, float inner, float outer,
									   bool halfRadius ) {
	const float c = goal.Distance( aim );
	if ( c >= outer || c <= inner || force ) {
		if ( !ChooseApproachSpot( unit, target, goal ) ) {
			Stand( GetUnitState( unit ) );
			return false;
		}
		return true;
	}
	const float radius = halfRadius ? unit->GetRadius() * 0.5f : unit->GetRadius();
	bool		passes = IsPositionClear( goal, radius, unit->pathRequest.passMask, MASK_SOLID, halfRadius ? SlotOf( unit ) : -1, SlotOf( target ),
										  true ) &&
				  HasLineOfFireFrom( unit, target, goal, aim );
	if ( !passes ) {
		Q_Vector   found;
		Q_Vector   guardPoint;
		const bool guarding = unit->IsGuarding() && unit->GetGuardPoint( guardPoint );
		bool	   have;
		if ( guarding ) {
			have = FindClearPositionNear( aim, guardPoint, GuardRadius(), unit->GetRadius(), found, inner, outer, false,
										  unit->pathRequest.passMask, SlotOf( unit ), -1, MASK_SOLID, true, true, nullptr, false );
		} else {
			have = FindClearPosition( aim, unit->GetRadius(), found, inner, outer, false, unit->pathRequest.passMask, SlotOf( unit ), -1,
									  MASK_SOLID, true, true, nullptr, false );
		}
		have = have && HasLineOfFireFrom( unit, target, found, aim );
		if ( have ) {
			goal = found;
			if ( !GoTo( unit, goal ) ) {
				return false;
			}
		}
		return have;
	}
	Q_Vector mark;
	if ( !GetAttackSpotMark( unit, mark ) ) {
		return GoTo( unit, goal );
	}
	const float r = unit->GetRadius();
	if ( mark.DistanceSquared2D( goal ) > MARK_DRIFT_SQUARED ) {
		return GoTo( unit, goal );
	}
	if ( unit->position.Distance2D( mark ) > r ) {
		return true;
	}
	if ( unit->position.Distance2D( goal ) > r ) {
		return GoTo( unit, goal );
	}
	return true;
}

/*
================
UnitSuborder::Process_PursueUnit

In reach (inclusive band) the attack is pushed; otherwise the unit walks into range or toward a closer
clear point. The attack suborder itself belongs to the attack handlers.
================
*/
void UnitSuborder::Process_PursueUnit() {
	Unit		  *owner = unit;
	UnitState	  *state = unitState;
	const uint32_t targetHandle = GetDataUnitID();
	Unit		  *target = ResolveUnit( targetHandle );
	const Q_Vector aim = target != nullptr ? Aim( target ) : owner->position;
	if ( !owner->CanMove() ) {
		Stand( state );
		if ( target != nullptr ) {
			TurnToward( owner, aim );
		}
		return;
	}
	const bool	  ignore = ignoreEnemies;
	const bool	  running = run;
	const bool	  isScripted = scripted;
	const int32_t order = orderIndex;
	if ( IsFightable( owner, target ) ) {
		if ( IsOutsideGuardArea( owner, aim ) ) {
			Stand( state );
			state->AbortCurrentSuborder( 2 );
			return;
		}
		const int32_t player = owner->GetPlayer();
		if ( !isScripted && !g_PlayerManager.IsComputerPlayer( player ) && !IsPointVisibleTo( player, aim.x, aim.y ) ) {
			state->AbortCurrentSuborder( 2 );
			Stand( state );
			return;
		}
		const int32_t weapon = owner->SelectWeaponAgainst( *target );
		float		  minimum, maximum, inner, outer;
		WeaponBand( owner, target, weapon, minimum, maximum, inner, outer );
		const float d = owner->position.Distance( aim );
		if ( inner <= d && d <= outer && IsAttackSpotClear( owner, target ) && owner->HasFreeMeleeSlotOn( *target ) ) {
			g_SuborderPool.IssueAttackUnitSuborder( owner, targetHandle, ignore, running, ISSUE_FRONT, isScripted, order );
			owner->ClearPath();
			return;
		}
		Q_Vector goal = ApproachGoal( owner, aim );
		bool	 approach = !hasRun ? ChooseApproachSpot( owner, target, goal ) : CheckApproachPoint( owner, target, aim, goal, false, inner, outer, true );
		approach = approach && owner->HasFreeMeleeSlotOn( *target );
		if ( approach ) {
			if ( CanFindPath( owner, owner->position, goal ) ) {
				g_SuborderPool.IssueMoveIntoRangeSuborder( owner, targetHandle, goal.x, goal.y, minimum, maximum, ignore, running, ISSUE_FRONT,
														   isScripted, order );
				return;
			}
			state->AbortCurrentSuborder( 2 );
			Stand( state );
			return;
		}
		Q_Vector closer;
		if ( FindClearPosition( aim, owner->GetRadius(), closer, 0.0f, CLOSER_POINT_RADIUS, false, owner->pathRequest.passMask, SlotOf( owner ),
								-1, MASK_ALL, false, true, nullptr, false ) &&
			 closer.DistanceSquared2D( aim ) + 4.0f < owner->position.DistanceSquared2D( aim ) ) {
			g_SuborderPool.IssueWalkTowardUnitSuborder( owner, targetHandle, closer, ignore, running, ISSUE_FRONT, isScripted, order );
			return;
		}
		Stand( state );
		UnitOrder *current = state->GetCurrentOrder();
		if ( current != nullptr && current->type == UNITORDER_ATTACK_UNIT && current->GetDataUnitID() == targetHandle ) {
			current->SetIgnoreEnemies( false );
		}
		return;
	}
	UnitOrder *current = state->GetCurrentOrder();
	if ( current != nullptr && current->type == UNITORDER_ATTACK_UNIT && current->GetDataUnitID() == targetHandle ) {
		Q_Vector   destination;
		const bool have = GetAttackSpotMark( owner, destination ) || GetPathGoal( owner, destination );
		state->FinishSuborder( nullptr );
		if ( have ) {
			g_SuborderPool.IssueMoveSuborder( owner, destination, ignore, running, ISSUE_FRONT, isScripted, order );
		}
		return;
	}
	Stand( state );
	state->FinishSuborder( nullptr );
}

/*
================
UnitSuborder::Process_MoveIntoRangeOfUnit

In range is the open band here; when no way leads to the goal the order goes too (unless it rests).
================
*/
void UnitSuborder::Process_MoveIntoRangeOfUnit() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	Unit	  *target = ResolveUnit( GetDataUnitID() );
	if ( !IsFightable( owner, target ) ) {
		GiveUp( *this );
		return;
	}
	const Q_Vector aim = Aim( target );
	if ( !owner->CanMove() ) {
		Wait( owner, state, aim );
		return;
	}
	if ( IsOutsideGuardArea( owner, aim ) ) {
		GiveUp( *this );
		return;
	}
	const float radii = owner->GetRadius() + target->GetRadius();
	const float inner = radii + GetDataMinRadius();
	const float outer = radii + GetDataMaxRadius();
	const float d = owner->position.Distance( aim );
	if ( inner < d && d < outer && IsAttackSpotClear( owner, target ) ) {
		GiveUp( *this );
		return;
	}
	Q_Vector goal = ApproachGoal( owner, aim );
	if ( !CheckApproachPoint( owner, target, aim, goal, false, inner, outer + 1.0f, true ) ||
		 !CanFindPath( owner, owner->position, goal ) ) {
		state->FinishSuborder( this );
		return;
	}
	if ( owner->EnsurePathTo( goal ) ) {
		RangeWalkStep( *this );
		return;
	}
	if ( owner->position.Distance( goal ) <= owner->GetRadius() ) {
		if ( CheckApproachPoint( owner, target, aim, goal, false, inner, outer, false ) && owner->EnsurePathTo( goal ) ) {
			RangeWalkStep( *this );
			return;
		}
	}
	AbortOrderUnlessIdle( state );
	state->FinishSuborder( this );
	Stand( state );
}

/*
================
UnitSuborder::Process_WalkTowardUnit
================
*/
void UnitSuborder::Process_WalkTowardUnit() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	if ( ResolveAbleUnit( GetDataUnitID() ) == nullptr ) {
		GiveUp( *this );
		return;
	}
	const Q_Vector goal( GetDataX(), GetDataY(), GetDataZ() );
	if ( !owner->CanMove() ) {
		Wait( owner, state, goal );
		return;
	}
	if ( !IsWalkableForWalkers( goal ) || !owner->EnsurePathTo( goal ) ) {
		GiveUp( *this );
		return;
	}
	owner->MoveAlongPath( false, run, true );
	if ( owner->path != nullptr ) {
		return;
	}
	if ( IsClear( owner, owner->position, MASK_SOLID ) ) {
		owner->ClearPath();
		owner->ReleaseDestination();
		state->FinishSuborder( this );
		return;
	}
	Q_Vector point;
	if ( FindClear( owner, goal, 0.0f, CLOSER_POINT_RADIUS, false, MASK_SOLID, false, false, point ) ) {
		SetDataX( point.x );
		SetDataY( point.y );
		SetDataZ( point.z );
		owner->ClearPath();
		return;
	}
	GiveUp( *this );
}

/*
================
UnitSuborder::Process_KeepInRangeOfUnit
================
*/
void UnitSuborder::Process_KeepInRangeOfUnit() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	Unit	  *target = ResolveAbleUnit( GetDataUnitID() );
	if ( state->IsDead() || state->IsIncapacitated() || target == nullptr || !IsUnitVisibleTo( owner->GetPlayer(), *target ) ) {
		GiveUp( *this );
		return;
	}
	if ( !owner->CanMove() ) {
		Wait( owner, state, target->position );
		return;
	}
	const float minimum = GetDataMinRadius();
	const float maximum = GetDataMaxRadius();
	const float d = owner->position.Distance( target->position );
	if ( minimum <= d && d <= maximum && IsClear( owner, owner->position, MASK_SOLID_DESTINATIONS ) ) {
		GiveUp( *this );
		return;
	}
	Q_Vector mark;
	bool	 walk = false;
	if ( GetDestinationMark( owner, mark ) ) {
		const float m = mark.Distance( target->position );
		walk = minimum <= m && m <= maximum;
	}
	if ( !walk ) {
		Q_Vector point;
		if ( FindClear( owner, target->position, minimum, maximum, true, MASK_SOLID_DESTINATIONS, false, false, point ) ) {
			owner->ClearPath();
			if ( owner->EnsurePathTo( point ) ) {
				SetDestinationMark( owner, point );
				walk = true;
			}
		}
	}
	if ( walk ) {
		owner->MoveAlongPath( true, run, true );
		if ( owner->path != nullptr ) {
			return;
		}
	}
	GiveUp( *this );
}

/*
================
UnitSuborder::Process_WalkToUnitPoint

Within squared 25 of the point the walker claims the target as its attendant; a target attended by
another unit ends the walk.
================
*/
void UnitSuborder::Process_WalkToUnitPoint() {
	Unit		  *owner = unit;
	UnitState	  *state = unitState;
	Unit		  *target = ResolveAbleUnit( GetDataUnitID() );
	const Q_Vector point( GetDataX(), GetDataY(), GetDataZ() );
	if ( target == nullptr || !CanFindPath( owner, owner->position, point ) ) {
		GiveUp( *this );
		return;
	}
	if ( !owner->CanMove() ) {
		Wait( owner, state, point );
		return;
	}
	const int32_t self = owner->GetHandle();
	if ( IsClear( owner, point, MASK_SOLID_DESTINATIONS, SlotOf( target ) ) && ( IsAttendedBy( target, self ) || !IsAttendedBy( target, -1 ) ) &&
		 owner->EnsurePathTo( point ) ) {
		if ( owner->position.DistanceSquared( point ) < 25.0f ) {
			SetAttackSpotMark( owner, point );
			SetAttendant( target, true, self );
		}
		owner->MoveAlongPath( true, run, true );
		if ( owner->path != nullptr ) {
			return;
		}
	}
	GiveUp( *this );
}

/*
================
UnitSuborder::OnFinish_WalkToUnitPoint

The claim is dropped only by its holder: a walker that gave up on a target another unit attends leaves
that unit's claim alone. The path and the attack-spot mark go with the built-in clean-ups.
================
*/
void UnitSuborder::OnFinish_WalkToUnitPoint() {
	Unit *target = ResolveAbleUnit( GetDataUnitID() );
	if ( target != nullptr && unit != nullptr && IsAttendedBy( target, unit->GetHandle() ) ) {
		SetAttendant( target, false, -1 );
	}
}
