/*
 * Decides, step by step, how an attack order goes on: whether its target still counts, whether it
 * can be reached, and which suborder to push. Most of the work is done by those suborders, so a
 * handler usually returns while one is current and judges the target afresh when none is left.
 * Orders that lose their point either end with the unit standing or turn into a plain move. The
 * file also supplies the weapon and line-of-fire lookups shared with the suborders, and enters the
 * order and suborder handlers in the dispatch tables by type.
 */
#include "orders/UnitOrder.h"

#include <algorithm>

#include "database/NamedRecords.h"
#include "database/RulesRecords.h"
#include "orders/AttackSupport.h"
#include "orders/OrderBuildingInterface.h"
#include "orders/OrderPool.h"
#include "orders/OrderUnitInterface.h"
#include "orders/UnitState.h"
#include "orders/UnitSuborder.h"
#include "orders/WalkSupport.h"
#include "units/Unit.h"
#include "units/UnitServices.h"
#include "units/UnitTypeFields.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

using namespace WalkSupport;

namespace {

// The shooting-spot searches and the range test of the attack-ground order: buildings, units, objects and
// the attack-spot and building-spot marks.
constexpr uint32_t MASK_SHOOTING_SPOT = 55;
constexpr int32_t  WORKER_ATTACK_ACTIVITY = 5;
constexpr int32_t  TABLE_WEAPON_TYPES = 29;

// For a target that is refused or out of reach; the order is aborted rather than finished.
void AbortAndStand( UnitState *state ) {
	state->AbortCurrentOrder( 2 );
	Stand( state );
}

// For an attack with nothing left to do; the order counts as finished, not aborted.
void FinishAndStand( UnitState *state ) {
	state->FinishCurrentOrder( false );
	Stand( state );
}

// Changes the activity while the worker is off its type list, so it is listed anew under the new
// one. It acts only in the order's first step, so callers run it before their early returns.
void FileWorkerUnderAttack( UnitOrder &order ) {
	if ( !order.hasRun && g_OrderUnits->IsWorkerType( order.unit ) ) {
		g_OrderUnits->RemoveFromTypeList( order.unit );
		g_OrderUnits->SetActivity( order.unit, WORKER_ATTACK_ACTIVITY );
		g_OrderUnits->AddToTypeList( order.unit );
	}
}

// The order ends and the unit walks to point instead, in front of what is queued.
void FinishIntoMove( UnitOrder &order, const Q_Vector &point ) {
	Unit	  *owner = order.unit;
	const bool ignore = order.ignoreEnemies;
	const bool running = order.run;
	// The flags and the state are copied first because finishing the order ends the record that
	// the reference points to.
	const bool isScripted = order.scripted;
	UnitState *state = order.unitState;
	state->FinishCurrentOrder( false );
	g_OrderPool.IssueMove( owner, point, ignore, running, ISSUE_FRONT, isScripted );
}

// Null for a stale handle or a released object; a destroyed one is still returned, as
// Process_AttackObject needs its position.
Object *ResolveObject( uint32_t handle ) {
	Object *object = g_ObjectManager.Resolve( ObjectHandle( handle ) );
	return object != nullptr && !object->IsReleased() ? object : nullptr;
}

} // namespace

namespace AttackSupport {

// Gives -1 for no weapon or a missing row. The attack code compares the result with 2 only, so an
// unknown weapon is treated like any other kind.
int32_t WeaponKind( int32_t weapon ) {
	const WeaponTypeRecord *row = weapon >= 0 ? DbRowChecked<WeaponTypeRecord>( TABLE_WEAPON_TYPES, weapon ) : nullptr;
	return row != nullptr ? row->field5 : -1;
}

// A missing weapon has range 0, which leaves the unit's own radius as its whole reach in the
// object attack.
float WeaponRange( int32_t weapon ) {
	const WeaponTypeRecord *row = weapon >= 0 ? DbRowChecked<WeaponTypeRecord>( TABLE_WEAPON_TYPES, weapon ) : nullptr;
	return row != nullptr ? row->field21 : 0.0f;
}

// A building that cannot be looked up counts as blocked: the approach keeps walking and a running
// ranged attack ends.
bool HasLineOfFireToBuilding( const Unit *unit, uint32_t building ) {
	if ( g_UnitServices.getBuildingSlot == nullptr ) {
		return false;
	}
	const int32_t slot = g_UnitServices.getBuildingSlot( building );
	return slot >= 0 && unit->HasLineOfFireToBuilding( static_cast<uint32_t>( slot ) );
}

} // namespace AttackSupport

/*
================
UnitOrder::Process_AttackUnit
================
*/
void UnitOrder::Process_AttackUnit() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	FileWorkerUnderAttack( *this );
	// A current suborder is left to run; the target is judged again only when there is none.
	if ( state->GetCurrentSuborder() != nullptr ) {
		return;
	}
	const uint32_t handle = GetDataUnitID();
	Unit		  *target = ResolveUnit( handle );
	if ( target == nullptr || IsDeadOrIncapacitated( target ) || !owner->CanAttackUnit( *target ) ||
		 g_PlayerManager.AreAllies( owner->GetPlayer(), target->GetPlayer() ) ) {
		FinishAndStand( state );
		return;
	}
	// A target standing where no path leads may still be attackable from beside it, so an attack
	// position is tried before giving up. The spot found only proves reachability and is not
	// passed on.
	if ( !CanFindPath( owner, owner->position, target->position ) ) {
		Q_Vector spot;
		if ( !owner->FindAttackPosition( *target, spot ) || !CanFindPath( owner, owner->position, spot ) ) {
			AbortAndStand( state );
			return;
		}
	}
	// The order's poolIndex goes with the suborder and ties it to this order.
	g_SuborderPool.IssuePursueUnitSuborder( owner, handle, ignoreEnemies, run, ISSUE_REPLACE, scripted, poolIndex );
}

/*
================
UnitOrder::Process_AttackBuilding

A ruin found in the first step is walked to; later it only ends the order.
================
*/
void UnitOrder::Process_AttackBuilding() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	const bool first = !hasRun;
	FileWorkerUnderAttack( *this );
	if ( state->GetCurrentSuborder() != nullptr ) {
		return;
	}
	const uint32_t handle = GetDataBuildingID();
	Building	  *building = g_OrderBuildings != nullptr ? g_OrderBuildings->Resolve( handle ) : nullptr;
	if ( building == nullptr ) {
		AbortAndStand( state );
		return;
	}
	Q_Vector position;
	g_OrderBuildings->GetPosition( building, position );
	if ( g_OrderBuildings->IsDead( building ) ) {
		// After the first step the ruin is normally the result of the attack itself, so there is
		// nothing to walk to.
		if ( !first ) {
			state->AbortCurrentOrder( 2 );
			return;
		}
		// Saved before the abort, which ends this record; the move issued afterwards needs them.
		const bool ignore = ignoreEnemies;
		const bool running = run;
		const bool isScripted = scripted;
		state->AbortCurrentOrder( 2 );
		g_OrderPool.IssueMove( owner, position, ignore, running, ISSUE_FRONT, isScripted );
		return;
	}
	if ( g_PlayerManager.AreAllies( owner->GetPlayer(), g_OrderBuildings->GetOwner( building ) ) ||
		 !g_OrderBuildings->IsAttackable( building ) ) {
		AbortAndStand( state );
		return;
	}
	// The building's centre may be unreachable while a point at its edge is not. The point is only
	// a proof here, as the approach suborder runs its own search.
	if ( !CanFindPath( owner, owner->position, position ) ) {
		const int32_t slot = g_UnitServices.getBuildingSlot != nullptr ? g_UnitServices.getBuildingSlot( handle ) : -1;
		int32_t		  index = -1;
		bool		  melee = false;
		Q_Vector	  point;
		if ( slot < 0 || !owner->FindBuildingAttackPosition( static_cast<uint32_t>( slot ), index, point, melee, 0xFFFFFFFFu ) ||
			 !CanFindPath( owner, owner->position, point ) ) {
			AbortAndStand( state );
			return;
		}
	}
	g_SuborderPool.IssueApproachBuildingSuborder( owner, handle, ignoreEnemies, run, ISSUE_REPLACE, scripted, poolIndex );
}

/*
================
UnitOrder::Process_AttackGround

Fires from where the unit stands when the point lies strictly inside its band, else walks to a shooting spot.
================
*/
void UnitOrder::Process_AttackGround() {
	Unit		  *owner = unit;
	UnitState	  *state = unitState;
	const Q_Vector target( GetDataX(), GetDataY(), GetDataZ() );
	// Without a ranged weapon the ground cannot be fired at, so the order becomes a move to the
	// point.
	if ( !hasRun && owner->GetRangedWeapon() == -1 ) {
		FinishIntoMove( *this, target );
		return;
	}
	if ( state->IsAnimationLockHeld( -1 ) || state->GetCurrentSuborder() != nullptr ) {
		return;
	}
	const float d = owner->position.Distance( target );
	const float minR = owner->GetRangedMinRange();
	const float maxR = owner->GetRangedMaxRange();
	// Both limits are exclusive: in a band from 5 to 20, a unit at exactly 5 or 20 looks for
	// another spot. The unit's present place must also be clear.
	if ( minR < d && d < maxR && IsClear( owner, owner->position, MASK_SHOOTING_SPOT ) ) {
		g_SuborderPool.IssueAttackGroundSuborder( owner, target, ignoreEnemies, run, ISSUE_FRONT, scripted, poolIndex );
		return;
	}
	const float radius = owner->GetRadius();
	// Keeps the outer search limit one body radius inside the maximum range, but not below the
	// minimum plus that radius. With a band of 5 to 20 and radius 1 it is 19; with 5 to 6 it is
	// max(5, 6) = 6.
	const float h = std::max( maxR - radius, minR + radius );
	struct Search {
		bool  tried;
		float inner;
		float outer;
		bool  inward;
	};
	// Ordered by preference, and the first hit wins. With the limits 5 and 19, a unit 30 away
	// first tries 5 to 19 inward, and one 3 away tries 5 to 19 outward. One at 10 whose place is
	// taken skips both and tries 5 to 10, then 10 to 19.
	const Search searches[] = {
		{ d > h, minR, h, true },
		{ d < minR, minR, h, false },
		{ true, minR, d, true },
		{ true, d, h, false },
	};
	Q_Vector spot;
	bool	 found = false;
	for ( const Search &s : searches ) {
		if ( s.tried && FindClear( owner, target, s.inner, s.outer, s.inward, MASK_SHOOTING_SPOT, false, false, spot ) ) {
			found = true;
			break;
		}
	}
	if ( found && CanFindPath( owner, owner->position, spot ) ) {
		// The order stays behind the walk, so the range is measured again after it.
		g_SuborderPool.IssueWalkToClearPointSuborder( owner, spot, ignoreEnemies, run, ISSUE_FRONT, scripted, poolIndex );
		return;
	}
	// No usable spot: the order ends and the unit walks to the target point.
	FinishIntoMove( *this, target );
}

/*
================
UnitOrder::Process_Bombard

No end test of its own: a volley suborder whenever none is current.
================
*/
void UnitOrder::Process_Bombard() {
	FileWorkerUnderAttack( *this );
	// Replacing the queue below cuts off no volley, because this test lets only one suborder exist
	// at a time.
	if ( unitState->GetCurrentSuborder() != nullptr ) {
		return;
	}
	g_SuborderPool.IssueBombardSuborder( unit, GetDataX(), GetDataY(), GetDataRadius(), ignoreEnemies, run, ISSUE_REPLACE, scripted, poolIndex );
}

/*
================
UnitOrder::Process_AttackObject

A destroyed object sends the unit to it in any step; the owner's alliance is tested only in the first.
================
*/
void UnitOrder::Process_AttackObject() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	const bool first = !hasRun;
	FileWorkerUnderAttack( *this );
	if ( state->GetCurrentSuborder() != nullptr ) {
		return;
	}
	const uint32_t handle = GetDataObjectID();
	Object		  *object = ResolveObject( handle );
	if ( object == nullptr ) {
		FinishAndStand( state );
		return;
	}
	// Taken before the order can end, since both the move to a destroyed object and the path test
	// use it.
	const Q_Vector position = object->position;
	if ( object->IsDestroyed() ) {
		FinishIntoMove( *this, position );
		return;
	}
	if ( first && object->GetOwner() != -1 && g_PlayerManager.AreAllies( owner->GetPlayer(), object->GetOwner() ) ) {
		AbortAndStand( state );
		return;
	}
	// As with buildings, an attack point beside the object is accepted when its own position has
	// no path.
	if ( !CanFindPath( owner, owner->position, position ) ) {
		int32_t	 index = -1;
		bool	 melee = false;
		Q_Vector point;
		if ( !owner->FindObjectAttackPosition( *object, index, point, melee, 0xFFFFFFFFu ) || !CanFindPath( owner, owner->position, point ) ) {
			AbortAndStand( state );
			return;
		}
	}
	g_SuborderPool.IssueApproachObjectSuborder( owner, handle, ignoreEnemies, run, ISSUE_REPLACE, scripted, poolIndex );
}

/*
================
UnitOrder::Process_RamAttack

The ram drives its own path to its attack point, then batters the object from wherever it stopped.
================
*/
void UnitOrder::Process_RamAttack() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	if ( state->GetCurrentSuborder() != nullptr ) {
		return;
	}
	const uint32_t handle = GetDataObjectID();
	Object		  *object = ResolveObject( handle );
	if ( object == nullptr || object->IsDestroyed() ) {
		AbortAndStand( state );
		return;
	}
	int32_t	 index = -1;
	bool	 melee = false;
	Q_Vector point;
	// Only the first step plans the drive. All three parts must succeed, a point, a route to it
	// and the path itself, or the order is aborted before any mark is set.
	if ( !hasRun ) {
		if ( !owner->FindObjectAttackPosition( *object, index, point, melee, 0 ) || !CanFindPath( owner, owner->position, point ) ||
			 owner->RequestPath( owner->position, point ) == nullptr ) {
			AbortAndStand( state );
			return;
		}
		SetAttackSpotMark( owner, point );
	}
	// While a path exists the ram only drives; the attack is issued in a step that starts without
	// one.
	if ( owner->path != nullptr ) {
		owner->MoveAlongPath( true, false, false );
		return;
	}
	// The first step's point was a local and is gone, so the search is repeated from where the ram
	// now stands.
	if ( !owner->FindObjectAttackPosition( *object, index, point, melee, 0 ) ) {
		state->AbortCurrentOrder( 2 );
		return;
	}
	// Enemies are ignored and running is off whatever the order's own flags say.
	g_SuborderPool.IssueAttackObjectSuborder( owner, handle, point, true, false, ISSUE_REPLACE, scripted, poolIndex );
}

/*
================
RegisterAttackHandlers
================
*/
void RegisterAttackHandlers() {
	// The order and suborder types index these tables, so this must run before an order of these
	// types is processed. Each lambda captures nothing and only forwards to a member function.
	UnitOrderHandlers &o = g_UnitOrderHandlers;
	o.process[UNITORDER_ATTACK_BUILDING] = []( UnitOrder &r ) { r.Process_AttackBuilding(); };
	o.process[UNITORDER_ATTACK_UNIT] = []( UnitOrder &r ) { r.Process_AttackUnit(); };
	o.process[UNITORDER_ATTACK_GROUND] = []( UnitOrder &r ) { r.Process_AttackGround(); };
	o.process[UNITORDER_BOMBARD] = []( UnitOrder &r ) { r.Process_Bombard(); };
	o.process[UNITORDER_ATTACK_OBJECT] = []( UnitOrder &r ) { r.Process_AttackObject(); };
	o.process[UNITORDER_RAM_ATTACK] = []( UnitOrder &r ) { r.Process_RamAttack(); };

	UnitSuborderHandlers &s = g_UnitSuborderHandlers;
	s.process[UNITSUBORDER_ATTACK_BUILDING] = []( UnitSuborder &r ) { r.Process_AttackBuilding(); };
	s.process[UNITSUBORDER_ATTACK_UNIT] = []( UnitSuborder &r ) { r.Process_AttackUnit(); };
	s.process[UNITSUBORDER_ATTACK_GROUND] = []( UnitSuborder &r ) { r.Process_AttackGround(); };
	s.process[UNITSUBORDER_BOMBARD] = []( UnitSuborder &r ) { r.Process_Bombard(); };
	s.process[UNITSUBORDER_ATTACK_OBJECT] = []( UnitSuborder &r ) { r.Process_AttackObject(); };
	s.process[UNITSUBORDER_APPROACH_BUILDING] = []( UnitSuborder &r ) { r.Process_ApproachBuilding(); };
	s.process[UNITSUBORDER_APPROACH_OBJECT] = []( UnitSuborder &r ) { r.Process_ApproachObject(); };
	s.process[UNITSUBORDER_REVEAL_BUILDING_SITE] = []( UnitSuborder &r ) { r.Process_RevealBuildingSite(); };
	s.process[UNITSUBORDER_ACTIVATE_OBJECT] = []( UnitSuborder &r ) { r.Process_ActivateObject(); };
	// These clean-ups can be reached through this table as well as by direct calls in the attack
	// steps, so they must tolerate being run twice.
	s.finish[UNITSUBORDER_ATTACK_BUILDING] = []( UnitSuborder &r ) { r.EndAttackBuilding(); };
	s.finish[UNITSUBORDER_ATTACK_UNIT] = []( UnitSuborder &r ) { r.EndAttackUnit(); };
}
