/*
 * Brings a unit within reach of what its order is about, then hands over to the suborder that does
 * the work. Both attack approaches check the target, search for an attack point and push a walk or
 * an attack in front of themselves, so they can decide again once that suborder is gone. The
 * attack-spot mark and the work slot carry the unit's claim on a place between steps. Revealing a
 * site moves the unit along its path directly, while activation pushes a walk and acts once the
 * unit is near and turned.
 */
#include "orders/UnitSuborder.h"

#include <algorithm>

#include "orders/AttackSupport.h"
#include "orders/WorkerSupport.h"
#include "orders/OrderBuildingInterface.h"
#include "orders/OrderPool.h"
#include "orders/OrderServices.h"
#include "orders/OrderUnitInterface.h"
#include "orders/UnitOrder.h"
#include "orders/UnitState.h"
#include "orders/WalkSupport.h"
#include "units/Unit.h"
#include "units/UnitServices.h"
#include "world/FogOfWar.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

using namespace WalkSupport;

namespace {

// Work slots are walked to with buildings, units, objects and destination marks in the way.
constexpr int32_t COLLISION_POINT_WALK = 47;
// Squared planar reach of a use point, and the facing tolerance of an activation (5 degrees).
constexpr float	  ACTIVATION_REACH_SQUARED = 1.0f;
// The factor is one degree in radians, so the tolerance is about 0.0873 radians.
constexpr float	  ACTIVATION_FACING = 5.0f * 0.017453292f;
// A spot at this full distance from the use point still passes the reach test, since 1 squared is
// 1.
constexpr float	  ACTIVATION_SPOT_RADIUS = 1.0f;

// A stale handle and a released object both come back as null, so one null test covers them. A
// destroyed object still gets through, and the callers test for it themselves.
Object *ResolveObject( uint32_t handle ) {
	Object *object = g_ObjectManager.Resolve( ObjectHandle( handle ) );
	return object != nullptr && !object->IsReleased() ? object : nullptr;
}

bool AreAllies( const Unit *unit, int32_t owner ) {
	return g_PlayerManager.AreAllies( unit->GetPlayer(), owner );
}

// The unit's pool slot of a building handle for the unit's searches; -1 when it does not resolve.
int32_t BuildingSlot( uint32_t building ) {
	// An unset binding also gives -1, so the building search fails instead of calling through
	// null.
	return g_UnitServices.getBuildingSlot != nullptr ? g_UnitServices.getBuildingSlot( building ) : -1;
}

// Within its own radius of its attack-spot mark.
bool StandsOnAttackSpot( const Unit *unit ) {
	// Without a mark the answer is false and the distance is not looked at.
	Q_Vector mark;
	return GetAttackSpotMark( unit, mark ) && unit->position.Distance( mark ) <= unit->GetRadius();
}

// Pushes a walk to point in mode 1, which replaces the suborder queue.
void ReplaceWithMove( Unit *unit, const Q_Vector &point, bool ignore, bool running, bool isScripted, int32_t order ) {
	g_SuborderPool.IssueMoveSuborder( unit, point, ignore, running, ISSUE_REPLACE, isScripted, order );
}

// The unit has a current order and it is of type.
bool CurrentOrderIs( UnitState *state, int32_t type ) {
	return state->GetCurrentOrder() != nullptr && state->GetCurrentOrderType() == type;
}

} // namespace

/*
================
UnitSuborder::FindBuildingAttackPoint
================
*/
bool UnitSuborder::FindBuildingAttackPoint( Unit *unit, uint32_t building, Q_Vector &point, int32_t &slot, bool &workSlot ) {
	// The unit's search takes a pool slot, not a handle, so the handle is converted first. A false
	// result leaves slot at -1, workSlot false and point at its default, which callers may rely
	// on.
	const int32_t buildingSlot = BuildingSlot( building );
	slot = -1;
	workSlot = false;
	point = Q_Vector();
	if ( buildingSlot >= 0 &&
		 unit->FindBuildingAttackPosition( static_cast<uint32_t>( buildingSlot ), slot, point, workSlot, 0xFFFFFFFFu ) ) {
		return true;
	}
	// The failed search was given these outputs by reference, so they are reset again in case it
	// wrote to them.
	slot = -1;
	workSlot = false;
	point = Q_Vector();
	return false;
}

/*
================
UnitSuborder::FindObjectAttackPoint
================
*/
bool UnitSuborder::FindObjectAttackPoint( Unit *unit, const Object *object, Q_Vector &point, int32_t &slot, bool &workSlot ) {
	slot = -1;
	workSlot = false;
	point = Q_Vector();
	if ( object != nullptr && unit->FindObjectAttackPosition( *object, slot, point, workSlot, 0xFFFFFFFFu ) ) {
		return true;
	}
	slot = -1;
	workSlot = false;
	point = Q_Vector();
	return false;
}

/*
================
UnitSuborder::Process_ApproachBuilding
================
*/
void UnitSuborder::Process_ApproachBuilding() {
	Unit		  *owner = unit;
	UnitState	  *state = unitState;
	const uint32_t handle = GetDataBuildingID();
	Building	  *building = g_OrderBuildings != nullptr ? g_OrderBuildings->Resolve( handle ) : nullptr;
	// Tested on every step, so a building that dies, stops being attackable or changes to an
	// allied owner on the way ends the approach. The unit also leaves its movement group here,
	// which the object form does not do.
	if ( building == nullptr || g_OrderBuildings->IsDead( building ) || !g_OrderBuildings->IsAttackable( building ) ||
		 AreAllies( owner, g_OrderBuildings->GetOwner( building ) ) ) {
		if ( g_OrderUnits->IsInMoveGroup( owner ) ) {
			g_OrderUnits->LeaveMoveGroup( owner );
		}
		state->AbortCurrentSuborder( 2 );
		Stand( state );
		return;
	}
	// The old attachment goes before the search; a work slot is attached again below only if this
	// step's search returns one.
	g_OrderUnits->DetachFromBuilding( owner );
	Q_Vector position;
	g_OrderBuildings->GetPosition( building, position );
	// A unit that cannot move keeps the suborder and waits, so the approach can go on once it is
	// able to move.
	if ( !owner->CanMove() ) {
		Wait( owner, state, position );
		return;
	}
	const float d = owner->position.Distance( position );
	g_OrderUnits->ReleaseDestinationMark( owner );
	Q_Vector point;
	int32_t	 slot;
	bool	 workSlot;
	if ( FindBuildingAttackPoint( owner, handle, point, slot, workSlot ) ) {
		// Already on its marked spot, the unit attacks at once, without the guard-area and
		// line-of-fire tests that follow.
		if ( StandsOnAttackSpot( owner ) ) {
			if ( workSlot ) {
				g_OrderBuildings->AttachToWorkSlot( building, slot, owner );
			}
			g_SuborderPool.IssueAttackBuildingSuborder( owner, handle, point, ignoreEnemies, run, ISSUE_FRONT, scripted, orderIndex );
			return;
		}
		Q_Vector guardPoint;
		if ( owner->IsGuarding() && owner->GetGuardPoint( guardPoint ) ) {
			// The existing mark, if there is one, is preferred to the newly found point. The
			// approach is given up only when both the aim and the unit are outside the guard area:
			// with a radius of 20, a unit 25 out may still go to a point 15 out.
			Q_Vector aim = point;
			GetAttackSpotMark( owner, aim );
			const float radius = GuardRadius();
			if ( aim.Distance( guardPoint ) > radius && owner->position.Distance( guardPoint ) > radius ) {
				state->FinishSuborder( this );
				Stand( state );
				return;
			}
		}
		if ( workSlot ) {
			g_OrderBuildings->AttachToWorkSlot( building, slot, owner );
		}
		// Being near the point is enough for melee; a unit using its ranged weapon must also have
		// a line of fire, or it keeps walking.
		const bool inReach = owner->position.Distance( point ) < owner->GetRadius() &&
							 ( owner->usingRanged == 0 || AttackSupport::HasLineOfFireToBuilding( owner, handle ) );
		if ( !inReach ) {
			// The slot number is passed on only for a work slot; any other point goes with -1.
			g_SuborderPool.IssueWalkToBuildingPointSuborder( owner, handle, point, workSlot ? slot : -1, COLLISION_POINT_WALK, ignoreEnemies, run,
															 ISSUE_FRONT, scripted, orderIndex );
			return;
		}
		SetAttackSpotMark( owner, point );
		g_SuborderPool.IssueAttackBuildingSuborder( owner, handle, point, ignoreEnemies, run, ISSUE_FRONT, scripted, orderIndex );
		return;
	}
	ReleaseAttackSpotMark( owner );
	ReleaseBuildingSpotMark( owner );
	// Only the order's own flag is cleared, and only if that order is for this same building. The
	// move below still takes the suborder's flag.
	if ( CurrentOrderIs( state, UNITORDER_ATTACK_BUILDING ) && state->GetCurrentOrder()->GetDataBuildingID() == handle ) {
		state->GetCurrentOrder()->ignoreEnemies = false;
	}
	// Copied now because the calls below abort or replace this suborder, after which its fields
	// must not be relied on.
	const bool	  ignore = ignoreEnemies;
	const bool	  running = run;
	const bool	  isScripted = scripted;
	const int32_t order = orderIndex;
	Q_Vector	  spot = position;
	// The search reaches no farther from the building than the unit already stands: from 12 away,
	// it looks within 12.
	if ( FindClearWithin( owner, position, d, MASK_SOLID, false, spot ) ) {
		if ( CanFindPath( owner, owner->position, spot ) ) {
			ReplaceWithMove( owner, spot, ignore, running, isScripted, order );
			return;
		}
		state->AbortCurrentSuborder( 2 );
		Stand( state );
		return;
	}
	// With no clear spot the attack order is dropped as well, and the unit walks toward the
	// building's own position, which spot was set to beforehand.
	state->AbortCurrentSuborder( 2 );
	if ( CurrentOrderIs( state, UNITORDER_ATTACK_BUILDING ) ) {
		state->AbortCurrentOrder( 2 );
	}
	ReplaceWithMove( owner, spot, ignore, running, isScripted, order );
}

/*
================
UnitSuborder::Process_ApproachObject

The object form of the building approach: the alliance is refused on the first step only, there is no
guard-area test, and a clear point found near the object is only waited at.
================
*/
void UnitSuborder::Process_ApproachObject() {
	Unit		  *owner = unit;
	UnitState	  *state = unitState;
	const uint32_t handle = GetDataObjectID();
	Object		  *object = ResolveObject( handle );
	// An owner of -1 belongs to no player, so the alliance test is skipped for it.
	if ( object == nullptr || object->IsDestroyed() || ( !hasRun && object->GetOwner() != -1 && AreAllies( owner, object->GetOwner() ) ) ) {
		state->AbortCurrentSuborder( 2 );
		Stand( state );
		return;
	}
	g_OrderUnits->DetachFromObject( owner );
	const Q_Vector position = object->position;
	if ( !owner->CanMove() ) {
		Wait( owner, state, position );
		return;
	}
	const float d = owner->position.Distance( position );
	g_OrderUnits->ReleaseDestinationMark( owner );
	Q_Vector point;
	int32_t	 slot;
	bool	 workSlot;
	if ( FindObjectAttackPoint( owner, object, point, slot, workSlot ) ) {
		if ( StandsOnAttackSpot( owner ) ) {
			// The link is made only on arrival; until then the slot number travels with the walk
			// suborder. The building form attaches before it walks.
			if ( workSlot ) {
				owner->LinkToObject( object, slot );
			}
			g_SuborderPool.IssueAttackObjectSuborder( owner, handle, point, ignoreEnemies, run, ISSUE_FRONT, scripted, orderIndex );
			return;
		}
		if ( owner->position.Distance( point ) >= owner->GetRadius() ) {
			g_SuborderPool.IssueWalkToObjectPointSuborder( owner, handle, point, workSlot ? slot : -1, COLLISION_POINT_WALK, ignoreEnemies, run,
														   ISSUE_FRONT, scripted, orderIndex );
			return;
		}
		SetAttackSpotMark( owner, point );
		g_SuborderPool.IssueAttackObjectSuborder( owner, handle, point, ignoreEnemies, run, ISSUE_FRONT, scripted, orderIndex );
		return;
	}
	const bool	  ignore = ignoreEnemies;
	const bool	  running = run;
	const bool	  isScripted = scripted;
	const int32_t order = orderIndex;
	Q_Vector	  spot = position;
	if ( FindClearWithin( owner, position, d, MASK_SOLID, false, spot ) ) {
		if ( CanFindPath( owner, owner->position, spot ) ) {
			// The suborder is not ended here: the unit gives up its marks and stands, and a later
			// step searches for an attack point again.
			ReleaseAttackSpotMark( owner );
			ReleaseBuildingSpotMark( owner );
			Stand( state );
			return;
		}
		state->AbortCurrentSuborder( 2 );
		Stand( state );
		return;
	}
	state->AbortCurrentSuborder( 2 );
	if ( CurrentOrderIs( state, UNITORDER_ATTACK_OBJECT ) ) {
		state->AbortCurrentOrder( 2 );
	}
	ReplaceWithMove( owner, spot, ignore, running, isScripted, order );
}

/*
================
UnitSuborder::Process_RevealBuildingSite

Walks toward the placement until its footprint square, grown by half a unit, is in the owner's sight.
================
*/
void UnitSuborder::Process_RevealBuildingSite() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	Q_Vector   site;
	GetDataMatrix().GetTranslation( site );
	// The height stored in the placement matrix is replaced by that of the ground, so the path and
	// the sight test use a point on the terrain.
	site.z = g_OrderUnits->GetGroundHeight( site.x, site.y );
	if ( !owner->CanMove() ) {
		Wait( owner, state, site );
		return;
	}
	if ( !WorkerSupport::IsSiteVisible( owner->GetPlayer(), site, WorkerSupport::FootprintHalfSide( GetDataBuildingType() ) ) ) {
		// A missing path falls through to the finish below, so an unreachable site does not hold
		// up the queue.
		if ( CanFindPath( owner, owner->position, site ) && owner->EnsurePathTo( site ) ) {
			owner->MoveAlongPath( true, run, true );
			// Only a path that is still there keeps the suborder going. Once it is used up the
			// suborder finishes, whether or not the site came into sight.
			if ( owner->path != nullptr ) {
				return;
			}
		}
	}
	state->FinishSuborder( this );
	Stand( state );
}

/*
================
UnitSuborder::Process_ActivateObject

Walks to the use point, faces the object and activates it; an object that another unit uses aborts the
suborder and its order.
================
*/
void UnitSuborder::Process_ActivateObject() {
	Unit		  *owner = unit;
	UnitState	  *state = unitState;
	const uint32_t handle = GetDataObjectID();
	Object		  *object = ResolveObject( handle );
	const Q_Vector point( GetDataX(), GetDataY(), GetDataZ() );
	// A full object is still accepted when the unit itself holds slot 0.
	if ( object == nullptr || object->IsDestroyed() ||
		 ( object->AreAllSlotsOccupied() && object->GetSlotOccupant( 0 ) != owner->GetObjectHandle() ) ) {
		state->AbortCurrentSuborder( 2 );
		state->AbortCurrentOrder( 2 );
		Stand( state );
		return;
	}
	if ( !owner->CanMove() ) {
		Wait( owner, state, point );
		return;
	}
	// Height is ignored: offsets of 0.6 and 0.6 give 0.72 and are in reach, while 1 and 1 give 2
	// and are not.
	if ( owner->position.DistanceSquared2D( point ) <= ACTIVATION_REACH_SQUARED ) {
		if ( owner->IsFacingWithin( object->position, ACTIVATION_FACING, true ) ) {
			object->Activate();
			state->FinishSuborder( this );
			state->FinishCurrentOrder( false );
			Stand( state );
		} else {
			// The suborder stays, so after the turn the facing is tested again and the activation
			// follows.
			g_OrderPool.IssueFacePosition( owner, object->position, ISSUE_FRONT, false );
		}
		return;
	}
	g_OrderUnits->DetachFromObject( owner );
	g_OrderUnits->ReleaseDestinationMark( owner );
	Q_Vector spot;
	// If no clear and reachable spot is found nothing is pushed, and the suborder remains to
	// search again.
	if ( FindClearWithin( owner, point, ACTIVATION_SPOT_RADIUS, MASK_ALL, false, spot ) && CanFindPath( owner, owner->position, spot ) ) {
		g_SuborderPool.IssueWalkToObjectPointSuborder( owner, handle, spot, 0, COLLISION_POINT_WALK, ignoreEnemies, run, ISSUE_FRONT, scripted,
													   orderIndex );
	}
}
