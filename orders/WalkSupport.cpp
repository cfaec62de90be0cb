/*
 * Lets order handlers ask about clearance, paths and position marks by passing just a unit and a
 * point. The queries take the radius, obstacle mask and slot from the unit and hand them to the
 * placement queries or the path manager, so each caller tests with the same data. Marks live on
 * the unit: a setter releases the old mark before it reserves the new one, and a getter trusts a
 * marker's position while it has a proximity entry. The stand and finish helpers work through the
 * unit state.
 */
#include "orders/WalkSupport.h"

#include "orders/OrderUnitInterface.h"
#include "orders/UnitState.h"
#include "orders/UnitSuborder.h"
#include "pathing/Path.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/PlacementQueries.h"
#include "units/Unit.h"

namespace WalkSupport {

int32_t SlotOf( const Unit *unit ) {
	// Keeps the low 16 bits, so 0x30007 becomes 7. The result lies in 0 to 65535 and cannot be
	// mistaken for the -1 that means no unit.
	return static_cast<int32_t>( unit->GetSlot() & 0xFFFFu );
}

Unit *ResolveUnit( uint32_t handle ) {
	return g_OrderUnits != nullptr ? g_OrderUnits->GetUnitByHandle( handle ) : nullptr;
}

bool IsDeadOrIncapacitated( const Unit *unit ) {
	const UnitState *state = GetUnitState( unit );
	// A missing state, or one whose back pointer names another unit, counts as dead, so callers do
	// not act on a state that is not this unit's.
	return state == nullptr || state->unit != unit || state->IsDead() || state->IsIncapacitated();
}

Unit *ResolveAbleUnit( uint32_t handle ) {
	Unit *unit = ResolveUnit( handle );
	return unit != nullptr && !IsDeadOrIncapacitated( unit ) ? unit : nullptr;
}

/*
================
IsClear
================
*/
bool IsClear( const Unit *unit, const Q_Vector &point, uint32_t mask, int32_t otherSlot, float scale ) {
	return IsPositionClear( point, unit->GetRadius() * scale, unit->pathRequest.passMask, mask, SlotOf( unit ), otherSlot, true );
}

bool IsWalkableForWalkers( const Q_Vector &point ) {
	return IsGroundFree( point );
}

bool IsWalkableForUnit( const Unit *unit, const Q_Vector &point ) {
	return IsGroundFree( point, unit->pathRequest.passMask );
}

/*
================
CanFindPath

As a search whose path goes straight back to the pool: the path manager's request is filled as a real one would
fill it, and the answer comes from the graph's parts where they decide it.
================
*/
bool CanFindPath( const Unit *unit, const Q_Vector &from, const Q_Vector &to ) {
	return g_PathManager != nullptr && g_PathManager->CanFindPath( from, to, unit->pathRequest );
}

float SearchRadius( const Unit *unit ) {
	// The sight radius acts as a multiple of the body radius: radius 8 and sight 10 give 80.
	return unit->GetRadius() * unit->GetSightRadius();
}

float GuardRadius() {
	return g_OrderUnits != nullptr ? g_OrderUnits->GetGuardRadius() : 0.0f;
}

/*
================
FindClear
================
*/
bool FindClear( const Unit *unit, const Q_Vector &centre, float inner, float outer, bool inward, uint32_t mask, bool bandCheck,
				bool pathCheck, Q_Vector &out ) {
	// The -1 means that no second unit is left out of the test.
	return FindClearPosition( centre, unit->GetRadius(), out, inner, outer, inward, unit->pathRequest.passMask, SlotOf( unit ), -1,
							  mask, bandCheck, true, nullptr, pathCheck );
}

bool FindClearWithin( const Unit *unit, const Q_Vector &centre, float outer, uint32_t mask, bool bandCheck, Q_Vector &out ) {
	return FindClearPositionWithFilter( centre, unit->GetRadius(), out, outer, unit->pathRequest.passMask, SlotOf( unit ), mask,
										bandCheck, true, nullptr );
}

// ---- marks ----

void SetAttackSpotMark( Unit *unit, const Q_Vector &point ) {
	// Releasing first keeps the unit from holding two attack-spot marks when it changes its target
	// point.
	unit->ReleaseApproach();
	unit->ReserveApproach( point );
}

void ReleaseAttackSpotMark( Unit *unit ) {
	unit->ReleaseApproach();
}

bool GetAttackSpotMark( const Unit *unit, Q_Vector &out ) {
	// The stored position counts only while the marker is entered. On false, out keeps its old
	// value.
	if ( !unit->approachMarker.HasProximityEntry() ) {
		return false;
	}
	out = unit->approachMarker.position;
	return true;
}

void SetBuildingSpotMark( Unit *unit, const Q_Vector &point ) {
	unit->ReleaseEngagement();
	unit->ReserveEngagement( point );
}

void ReleaseBuildingSpotMark( Unit *unit ) {
	unit->ReleaseEngagement();
}

void SetDestinationMark( Unit *unit, const Q_Vector &point ) {
	unit->ReleaseDestination();
	unit->ReserveDestination( point );
}

bool GetDestinationMark( const Unit *unit, Q_Vector &out ) {
	if ( !unit->destinationMarker.HasProximityEntry() ) {
		return false;
	}
	out = unit->destinationMarker.position;
	return true;
}

void GetStandPosition( const Unit *unit, Q_Vector &out ) {
	// A unit with a building spot reserved is taken to stand there, even while it is still on its
	// way.
	out = unit->engagementMarker.HasProximityEntry() ? unit->engagementMarker.position : unit->position;
}

bool GetPathGoal( const Unit *unit, Q_Vector &out ) {
	// An empty path has no last waypoint to read, so this test has to come before the read below.
	if ( unit->path == nullptr || unit->path->IsEmpty() ) {
		return false;
	}
	out = unit->path->GetLastWaypoint()->position;
	return true;
}

bool IsAttendedBy( const Unit *unit, int32_t handle ) {
	return unit->IsClaimedBy( handle );
}

void SetAttendant( Unit *unit, bool set, int32_t handle ) {
	unit->SetClaim( set, handle );
}

// ---- animation and ends ----

void Stand( UnitState *state ) {
	// Accepting null here lets Wait run without a state; the unit then just turns.
	if ( state != nullptr ) {
		state->RequestAnimation( ANIMATION_STAND, false );
	}
}

void TurnToward( Unit *unit, const Q_Vector &point ) {
	unit->TurnTowardPoint( point.x, point.y, point.z, true );
}

void Wait( Unit *unit, UnitState *state, const Q_Vector &point ) {
	Stand( state );
	TurnToward( unit, point );
}

void PlayAnimation( Unit *unit, int32_t animation ) {
	g_OrderUnits->PlayAnimation( unit, animation, -1, false );
}

void FinishHead( UnitSuborder &suborder ) {
	suborder.unitState->FinishSuborder( nullptr );
}

void GiveUp( UnitSuborder &suborder ) {
	// The state is copied out first, so nothing is read from the suborder after it has been
	// finished.
	UnitState *state = suborder.unitState;
	state->FinishSuborder( nullptr );
	Stand( state );
}

} // namespace WalkSupport
