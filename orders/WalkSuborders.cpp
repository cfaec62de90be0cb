/*
 * Advances a unit by one step of a walk, follow, garrison or guard suborder. A handler resolves
 * its target handle again at every step, since the target may be gone, then gives up, waits while
 * the unit cannot move, or goes on. The exact walks move the unit themselves and claim spot marks
 * and slots, while the garrison and guard handlers push a walk or follow in front and carry on
 * when they are processed again. Progress is kept in the unit's path, marks and slots, so the
 * handlers must tolerate being run repeatedly.
 */
#include "orders/UnitSuborder.h"

#include "orders/OrderBuildingInterface.h"
#include "orders/OrderPool.h"
#include "orders/OrderUnitInterface.h"
#include "orders/UnitState.h"
#include "orders/WalkSupport.h"
#include "units/Unit.h"
#include "world/Object.h"
#include "world/ObjectManager.h"

using namespace WalkSupport;

namespace {

// Squared distance below which an exact walk claims its goal.
constexpr float ARRIVAL_MARK_DISTANCE_SQUARED = 25.0f;
// Squared distance from the entrance below which the building takes the unit in.
constexpr float GARRISON_ENTRY_DISTANCE_SQUARED = 16.0f;
// Radius of the spot search around the entrance.
constexpr float GARRISON_SPOT_RADIUS = 4.0f;

// Gives null for a missing building interface, an unknown handle or a dead building. A non-null
// result therefore also proves that g_OrderBuildings is set, which is why callers use it
// afterwards without a test.
Building *ResolveLiveBuilding( uint32_t handle ) {
	if ( g_OrderBuildings == nullptr ) {
		return nullptr;
	}
	Building *building = g_OrderBuildings->Resolve( handle );
	return building != nullptr && !g_OrderBuildings->IsDead( building ) ? building : nullptr;
}

// A released or dead object counts as gone, so callers need only one null test.
Object *ResolveLiveObject( uint32_t handle ) {
	Object *object = g_ObjectManager.Resolve( ObjectHandle( handle ) );
	return object != nullptr && !object->IsReleased() && !object->IsDead() ? object : nullptr;
}

// Valid only for types that carry x, y and z, because the accessors are fatal for a missing
// member.
Q_Vector Goal( const UnitSuborder &s ) {
	return Q_Vector( s.GetDataX(), s.GetDataY(), s.GetDataZ() );
}

// Pushes a walk to point in front of the suborder, with its flags and order index.
void PushMove( UnitSuborder &s, const Q_Vector &point ) {
	g_SuborderPool.IssueMoveSuborder( s.unit, point, s.ignoreEnemies, s.run, ISSUE_FRONT, s.scripted, s.orderIndex );
}

// The step along the path of an exact walk; arrives when no path is left.
void ExactWalkStep( UnitSuborder &s ) {
	Unit *unit = s.unit;
	unit->MoveAlongPath( true, s.run, true );
	// The path is tested after the move, so using it up ends the suborder in the same step.
	// Callers must have had EnsurePathTo succeed first, or a missing path would pass for arrival.
	if ( unit->path == nullptr ) {
		GiveUp( s );
	}
}

} // namespace

/*
================
UnitSuborder::Process_WalkToBuildingPoint
================
*/
void UnitSuborder::Process_WalkToBuildingPoint() {
	Unit		  *owner = unit;
	Building	  *building = ResolveLiveBuilding( GetDataBuildingID() );
	const Q_Vector goal = Goal( *this );
	// These tests precede the movability test, so a blocked goal ends the walk even for a unit
	// that cannot move at present.
	if ( building == nullptr || !CanFindPath( owner, owner->position, goal ) ||
		 !IsClear( owner, goal, static_cast<uint32_t>( GetDataCollisionFlags() ) ) ) {
		GiveUp( *this );
		return;
	}
	if ( !owner->CanMove() ) {
		Wait( owner, unitState, goal );
		return;
	}
	// The unit lets go of its own slot before the occupancy test below; otherwise a slot it
	// claimed in an earlier step would look taken and end the walk. It is claimed again further
	// down while the unit is near the goal.
	g_OrderUnits->DetachFromBuilding( owner );
	g_OrderBuildings->ReleaseWorkSlots( building, owner );
	const int32_t slot = GetDataPerimeterPointIndex();
	if ( ( slot != -1 && g_OrderBuildings->IsWorkSlotOccupied( building, slot ) ) || !owner->EnsurePathTo( goal ) ) {
		GiveUp( *this );
		return;
	}
	// The limit is 5 units, squared. With offsets of 3 and 3 the sum is 18 and the goal is
	// claimed; with 3 and 4 it is 25, which is not below the limit, so the unit walks on unmarked.
	if ( owner->position.DistanceSquared( goal ) < ARRIVAL_MARK_DISTANCE_SQUARED ) {
		SetAttackSpotMark( owner, goal );
		if ( slot != -1 ) {
			g_OrderBuildings->AttachToWorkSlot( building, slot, owner );
		}
	}
	ExactWalkStep( *this );
}

/*
================
UnitSuborder::Process_WalkToObjectPoint

The movability test comes before the clear test here.
================
*/
void UnitSuborder::Process_WalkToObjectPoint() {
	Unit		  *owner = unit;
	Object		  *object = ResolveLiveObject( GetDataObjectID() );
	const Q_Vector goal = Goal( *this );
	if ( object == nullptr || !CanFindPath( owner, owner->position, goal ) ) {
		GiveUp( *this );
		return;
	}
	if ( !owner->CanMove() ) {
		Wait( owner, unitState, goal );
		return;
	}
	// A unit that cannot move has already returned to wait, so a blocked goal ends this walk only
	// once the unit can move.
	if ( !IsClear( owner, goal, static_cast<uint32_t>( GetDataCollisionFlags() ) ) ) {
		GiveUp( *this );
		return;
	}
	g_OrderUnits->DetachFromObject( owner );
	// The unit's own occupancy is cleared first, so that the slot test below reports other
	// occupants only.
	object->ClearOccupant( owner->GetObjectHandle() );
	const int32_t slot = GetDataPerimeterPointIndex();
	if ( ( slot >= 0 && object->IsSlotOccupied( static_cast<uint32_t>( slot ) ) ) || !owner->EnsurePathTo( goal ) ) {
		GiveUp( *this );
		return;
	}
	if ( owner->position.DistanceSquared( goal ) < ARRIVAL_MARK_DISTANCE_SQUARED ) {
		SetAttackSpotMark( owner, goal );
		// The index is checked against the object's slot count before it is written; a negative
		// slot still gets the spot mark but occupies nothing.
		if ( slot >= 0 && static_cast<uint32_t>( slot ) < object->GetSlotCount() ) {
			object->SetSlotOccupant( static_cast<uint32_t>( slot ), owner->GetObjectHandle() );
		}
	}
	ExactWalkStep( *this );
}

/*
================
UnitSuborder::Process_WalkToClearPoint
================
*/
void UnitSuborder::Process_WalkToClearPoint() {
	Unit		  *owner = unit;
	const Q_Vector goal = Goal( *this );
	if ( !CanFindPath( owner, owner->position, goal ) ) {
		GiveUp( *this );
		return;
	}
	if ( !owner->CanMove() ) {
		Wait( owner, unitState, goal );
		return;
	}
	if ( !IsClear( owner, goal, MASK_SOLID_DESTINATIONS ) || !owner->EnsurePathTo( goal ) ) {
		GiveUp( *this );
		return;
	}
	// The goal is marked from the first walking step, with no distance limit, unlike the building
	// and object walks.
	SetAttackSpotMark( owner, goal );
	ExactWalkStep( *this );
}

/*
================
UnitSuborder::Process_FollowUnit

A new goal is planned when the path's goal left the radius around the followed unit or is no longer clear.
================
*/
void UnitSuborder::Process_FollowUnit() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	Unit	  *followed = ResolveAbleUnit( GetDataUnitID() );
	if ( state->IsDead() || state->IsIncapacitated() || followed == nullptr ) {
		GiveUp( *this );
		return;
	}
	if ( !owner->CanMove() ) {
		Wait( owner, state, followed->position );
		return;
	}
	const float radius = GetDataRadius();
	Q_Vector	goal;
	const bool	hasPath = GetPathGoal( owner, goal );
	// Being inside the radius is not enough to finish: a unit standing on a spot that is not clear
	// goes on to look for a better one.
	if ( !hasPath && owner->position.Distance( followed->position ) <= radius && IsClear( owner, owner->position, MASK_SOLID_DESTINATIONS ) ) {
		GiveUp( *this );
		return;
	}
	// The first test also keeps goal from being read when there is no path. With a radius of 10, a
	// path goal 8 from the followed unit is kept; once that unit has moved so that the distance is
	// 12, a new spot is sought.
	if ( !hasPath || goal.Distance( followed->position ) > radius || !IsClear( owner, goal, MASK_SOLID_DESTINATIONS ) ) {
		Q_Vector spot;
		if ( !FindClearWithin( owner, followed->position, radius, MASK_SOLID_DESTINATIONS, false, spot ) ) {
			GiveUp( *this );
			return;
		}
		// The old path leads to the rejected goal, so it is dropped before a path to the new spot
		// is requested.
		owner->ClearPath();
		if ( !owner->EnsurePathTo( spot ) ) {
			GiveUp( *this );
			return;
		}
	}
	// Using up the path does not end the suborder here; the next step finds no path and decides by
	// the radius test above.
	owner->MoveAlongPath( false, run, true );
}

/*
================
UnitSuborder::Process_EnterGarrison

Near the entrance the building takes the unit and the idle order replaces everything it had.
================
*/
void UnitSuborder::Process_EnterGarrison() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	Building  *building = ResolveLiveBuilding( GetDataBuildingID() );
	// Asked again at every step, so a building that stops accepting the unit during the walk ends
	// the suborder.
	if ( building == nullptr || !g_OrderBuildings->CanGarrison( building, owner ) ) {
		GiveUp( *this );
		return;
	}
	Q_Vector entrance;
	g_OrderBuildings->GetExitPosition( building, 0.0f, entrance );
	if ( !owner->CanMove() ) {
		Wait( owner, state, entrance );
		return;
	}
	// Entry needs less than 4 units, squared to 16: at 3 units the value is 9 and the unit goes
	// in.
	if ( owner->position.DistanceSquared( entrance ) < GARRISON_ENTRY_DISTANCE_SQUARED ) {
		g_OrderBuildings->GarrisonUnit( building, owner );
		g_OrderPool.IssueIdle( owner );
		// Only the local state is used after the idle order is issued, so nothing here depends on
		// this record still being queued.
		Stand( state );
		return;
	}
	Q_Vector spot;
	// The walk goes in front of this suborder, which tests the entrance distance again when it is
	// next processed.
	if ( FindClearWithin( owner, entrance, GARRISON_SPOT_RADIUS, MASK_SOLID, false, spot ) ) {
		PushMove( *this, spot );
		return;
	}
	// With no clear spot by the entrance the whole order is aborted, not just this step.
	state->AbortCurrentSuborder( 2 );
	state->AbortCurrentOrder( 2 );
}

/*
================
UnitSuborder::Process_GuardTarget

A guarded unit is followed, a guarded building walked back to. A guarded unit that is gone or down ends
the guard without an animation request.
================
*/
void UnitSuborder::Process_GuardTarget() {
	Unit		  *owner = unit;
	UnitState	  *state = unitState;
	const int32_t  kind = GetDataBaseObjectType();
	const uint32_t target = GetDataBaseObjectID();
	Q_Vector	   guarded;
	// Kind 1 is a building; any other value is resolved as a unit.
	if ( kind == 1 ) {
		Building *building = ResolveLiveBuilding( target );
		if ( building == nullptr ) {
			GiveUp( *this );
			return;
		}
		g_OrderBuildings->GetPosition( building, guarded );
	} else {
		Unit *unitGuarded = ResolveAbleUnit( target );
		if ( unitGuarded == nullptr ) {
			state->FinishSuborder( nullptr );
			return;
		}
		guarded = unitGuarded->position;
	}
	if ( state->IsDead() || state->IsIncapacitated() ) {
		GiveUp( *this );
		return;
	}
	if ( !owner->CanMove() ) {
		Wait( owner, state, guarded );
		return;
	}
	WalkSupport::PlayAnimation( owner, ANIMATION_STAND );
	const float radius = GuardRadius();
	if ( owner->position.Distance( guarded ) <= radius ) {
		// Returns without finishing, so the guard stays in force and the distance is checked again
		// next step.
		return;
	}
	Q_Vector spot;
	// Finding no clear spot does not end the guard either; the search is repeated next step.
	if ( !FindClearWithin( owner, guarded, radius, MASK_SOLID_DESTINATIONS, false, spot ) ) {
		return;
	}
	if ( !CanFindPath( owner, owner->position, spot ) ) {
		GiveUp( *this );
		return;
	}
	// A unit may keep moving, so it is followed by handle and the spot found above serves only to
	// test that it can be reached. Otherwise the spot itself becomes the goal of a plain walk.
	if ( kind == 0 ) {
		g_SuborderPool.IssueFollowUnitSuborder( owner, target, radius, ignoreEnemies, run, ISSUE_FRONT, scripted, orderIndex );
	} else {
		PushMove( *this, spot );
	}
}

/*
================
UnitSuborder::Process_GuardLocation

An attackable enemy near the guard point holds the unit still for the automatic targeting.
================
*/
void UnitSuborder::Process_GuardLocation() {
	Unit		  *owner = unit;
	UnitState	  *state = unitState;
	const Q_Vector point = Goal( *this );
	if ( state->IsDead() || state->IsIncapacitated() ) {
		GiveUp( *this );
		return;
	}
	if ( !owner->CanMove() ) {
		Wait( owner, state, point );
		return;
	}
	const float radius = GuardRadius();
	uint32_t	enemy = Unit::NO_HANDLE;
	bool		isBuilding = false;
	// Only the result matters; the enemy found is not used here. The search is centred on the
	// guard point, not on the unit, so an enemy near the point also stops a unit that is still
	// away from it from walking back.
	if ( owner->FindTargetNear( enemy, isBuilding, point, radius ) ) {
		return;
	}
	if ( owner->position.Distance( point ) <= radius ) {
		// The stand animation is mapped to the unit's own id before comparing, and is requested
		// only if another one is playing.
		if ( g_OrderUnits->GetCurrentAnimation( owner ) != owner->MapAnimationId( ANIMATION_STAND ) ) {
			WalkSupport::PlayAnimation( owner, ANIMATION_STAND );
		}
		return;
	}
	Q_Vector spot;
	if ( FindClear( owner, point, 0.0f, radius, false, MASK_SOLID_DESTINATIONS, false, false, spot ) ) {
		PushMove( *this, spot );
	}
	// Reached whether or not a spot was found; without one the guard remains and tries again next
	// step.
	Stand( state );
}
