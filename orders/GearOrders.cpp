/*
 * Carries out orders that switch a unit's battle gear on or off or use it on a unit, building,
 * object or location. Switching is done in a single step, while UseGearOnTarget may walk the unit
 * first and tests everything again once no suborder is left. The gear itself is reached through
 * optional function pointers in g_SupportOrderServices, and an unset pointer counts as a failed
 * use. Failure also ends the order, so nothing is retried. RegisterGearHandlers connects the order
 * types to these methods.
 */
#include "orders/UnitOrder.h"

#include "orders/OrderBuildingInterface.h"
#include "orders/OrderPool.h"
#include "orders/OrderUnitInterface.h"
#include "orders/SupportServices.h"
#include "orders/UnitState.h"
#include "orders/UnitSuborder.h"
#include "orders/WalkSupport.h"
#include "units/Unit.h"
#include "units/UnitCombatInternal.h"
#include "world/Object.h"
#include "world/ObjectManager.h"

using namespace WalkSupport;

namespace {

// The range of a gear without limits: from 0 to the largest float.
constexpr float UNLIMITED_RANGE = 3.4028235e38f;

const SupportOrderServices &Gear() {
	return g_SupportOrderServices;
}

// Gear -1 stands for none and is refused before the service is asked. An unset service means that
// no gear is owned, which ends the order in the callers.
bool OwnsGear( const Unit *unit, int32_t gear ) {
	return gear != -1 && Gear().hasBattleGear != nullptr && Gear().hasBattleGear( unit, gear );
}

// The first step files a worker under the general activity.
void FileWorker( UnitOrder &order ) {
	// The unit leaves its type list before its activity changes and joins again afterwards, so it
	// is never relabelled while still listed under the old activity.
	if ( !order.hasRun && g_OrderUnits->IsWorkerType( order.unit ) ) {
		g_OrderUnits->RemoveFromTypeList( order.unit );
		g_OrderUnits->SetActivity( order.unit, 0 );
		g_OrderUnits->AddToTypeList( order.unit );
	}
}

// Finish the current suborder, then the order.
void Done( UnitState *state ) {
	if ( UnitSuborder *sub = state->GetCurrentSuborder() ) {
		state->FinishSuborder( sub );
	}
	state->FinishCurrentOrder( false );
}

// After a use: the order stays over when the gear's effect has changed the queue, else it is done.
void EndAfterUse( UnitOrder &order, bool used ) {
	UnitState *state = order.unitState;
	// Using gear can replace the current order from inside the call. Calling Done then would
	// finish the new order instead of this one, so the comparison looks only at the pointer and
	// reads nothing from the order.
	if ( used && state->GetCurrentOrder() != &order ) {
		return;
	}
	Done( state );
}

void SwitchGear( UnitOrder &order, bool on ) {
	UnitState *state = order.unitState;
	FileWorker( order );
	// Running suborders are dropped even if the unit turns out not to own the gear. No wait for a
	// suborder is needed here, unlike in the targeted orders.
	state->AbortAllSuborders( 1 );
	const int32_t gear = order.GetDataBattleGear();
	if ( OwnsGear( order.unit, gear ) ) {
		bool ( *change )( Unit *, int32_t ) = on ? Gear().activateBattleGear : Gear().deactivateBattleGear;
		EndAfterUse( order, change != nullptr && change( order.unit, gear ) );
		return;
	}
	Done( state );
}

// The target of a type-24, 25 or 27 order: where it is, and the use of the gear on it.
struct GearTarget {
	Q_Vector  position;
	Unit	 *unit = nullptr;
	Building *building = nullptr;
	uint32_t  handle = 0xFFFFFFFFu;
};

// Only the target field that matches the order type is read. Any type other than unit or building
// is treated as a location.
bool UseOn( UnitOrder &order, int32_t gear, const GearTarget &target ) {
	const SupportOrderServices &s = Gear();
	switch ( order.type ) {
		case UNITORDER_BATTLE_GEAR_TARGET_UNIT:
			return s.useBattleGearOnUnit != nullptr && s.useBattleGearOnUnit( order.unit, gear, target.unit );
		case UNITORDER_BATTLE_GEAR_TARGET_BUILDING:
			return s.useBattleGearOnBuilding != nullptr && s.useBattleGearOnBuilding( order.unit, gear, target.building );
		default:
			return s.useBattleGearOnLocation != nullptr && s.useBattleGearOnLocation( order.unit, gear, target.position );
	}
}

// The destination is marked before the walk is issued. The order's own index goes along with its
// flags, and the walk replaces the present suborder.
void WalkTo( UnitOrder &order, const Q_Vector &spot ) {
	SetDestinationMark( order.unit, spot );
	g_SuborderPool.IssueMoveSuborder( order.unit, spot, order.ignoreEnemies, order.run, ISSUE_REPLACE, order.scripted, order.poolIndex );
}

/*
================
UseGearOnTarget

Uses the gear from a clear spot in range (both bounds inclusive), else steps aside or approaches.
================
*/
void UseGearOnTarget( UnitOrder &order ) {
	Unit	  *owner = order.unit;
	UnitState *state = order.unitState;
	FileWorker( order );
	// A walk under way is left alone. Target, ownership and range are tested only between
	// suborders, so a target lost during the walk is noticed when the walk ends.
	if ( state->GetCurrentSuborder() != nullptr ) {
		return;
	}
	GearTarget target;
	bool	   valid = false;
	switch ( order.type ) {
		case UNITORDER_BATTLE_GEAR_TARGET_UNIT:
			target.handle = order.GetDataUnitID();
			target.unit = ResolveAbleUnit( target.handle );
			// The owner's sight only: every machine decides alike.
			valid = target.unit != nullptr && IsUnitVisibleTo( owner->GetPlayer(), *target.unit );
			if ( valid ) {
				target.position = target.unit->position;
			}
			break;
		case UNITORDER_BATTLE_GEAR_TARGET_BUILDING:
			target.handle = order.GetDataBuildingID();
			target.building = g_OrderBuildings != nullptr ? g_OrderBuildings->Resolve( target.handle ) : nullptr;
			// The null test also covers a missing building interface, since the line above then
			// yields null. It must come first, because IsDead is called through that interface.
			valid = target.building != nullptr && !g_OrderBuildings->IsDead( target.building );
			if ( valid ) {
				g_OrderBuildings->GetPosition( target.building, target.position );
			}
			break;
		default:
			target.position.Set( order.GetDataX(), order.GetDataY(), order.GetDataZ() );
			valid = true;
			break;
	}
	const int32_t gear = order.GetDataBattleGear();
	float		  minR = 0.0f;
	float		  maxR = 0.0f;
	// The order of these tests matters: position is filled only for a valid target, and the bounds
	// count only once the range service has returned true.
	if ( !valid || !OwnsGear( owner, gear ) || Gear().getBattleGearRange == nullptr || !Gear().getBattleGearRange( owner, gear, minR, maxR ) ) {
		Done( state );
		return;
	}
	const Q_Vector here = owner->position;
	const float	   d = here.Distance( target.position );
	// With bounds 2 and 10, distances 2 and 10 both pass, while 1.9 and 10.1 do not.
	const bool	   inRange = minR <= d && d <= maxR;
	if ( inRange && IsClear( owner, here, MASK_SOLID_DESTINATIONS ) ) {
		EndAfterUse( order, UseOn( order, gear, target ) );
		return;
	}
	Q_Vector spot;
	// For gear without limits any place is in range, so the search centres on the unit and keeps
	// the sidestep short. Gear with limits goes on to the search around the target, even when only
	// the footing was bad.
	if ( inRange && minR == 0.0f && maxR == UNLIMITED_RANGE ) {
		// In range but standing badly: the nearest clear spot around the unit.
		if ( FindClear( owner, here, minR, maxR, false, MASK_SOLID_DESTINATIONS, true, false, spot ) ) {
			WalkTo( order, spot );
			return;
		}
		Done( state );
		return;
	}
	// A unit target can move, so the suborder receives its handle and both bounds instead of a
	// fixed spot. Buildings and locations get a single walk to a chosen point.
	if ( order.type == UNITORDER_BATTLE_GEAR_TARGET_UNIT ) {
		g_SuborderPool.IssueKeepInRangeSuborder( owner, target.handle, minR, maxR, order.ignoreEnemies, order.run, ISSUE_REPLACE, order.scripted,
												 order.poolIndex );
		return;
	}
	// The farthest spot in range first.
	if ( FindClear( owner, target.position, minR, maxR, true, MASK_SOLID_DESTINATIONS, true, false, spot ) ) {
		WalkTo( order, spot );
		return;
	}
	Done( state );
}

} // namespace

void UnitOrder::Process_BattleGearActivate() {
	SwitchGear( *this, true );
}

void UnitOrder::Process_BattleGearDeactivate() {
	SwitchGear( *this, false );
}

void UnitOrder::Process_BattleGearTargetUnit() {
	UseGearOnTarget( *this );
}

void UnitOrder::Process_BattleGearTargetBuilding() {
	UseGearOnTarget( *this );
}

void UnitOrder::Process_BattleGearTargetLocation() {
	UseGearOnTarget( *this );
}

/*
================
UnitOrder::Process_BattleGearTargetObject

No range test for map objects.
================
*/
void UnitOrder::Process_BattleGearTargetObject() {
	UnitState *state = unitState;
	FileWorker( *this );
	if ( state->GetCurrentSuborder() != nullptr ) {
		return;
	}
	Object		 *object = g_ObjectManager.Resolve( ObjectHandle( GetDataObjectID() ) );
	const int32_t gear = GetDataBattleGear();
	// The unit acts from where it stands, so no walk is ever issued here. A released object is
	// refused even if its handle still resolves.
	if ( object != nullptr && !object->IsReleased() && OwnsGear( unit, gear ) ) {
		const bool used = Gear().useBattleGearOnObject != nullptr && Gear().useBattleGearOnObject( unit, gear, object );
		EndAfterUse( *this, used );
		return;
	}
	Done( state );
}

/*
================
RegisterGearHandlers
================
*/
void RegisterGearHandlers() {
	// The unit, building and location entries all end in UseGearOnTarget, which tells them apart
	// by order.type. A new target type therefore needs both an entry here and a case in its
	// switches.
	UnitOrderHandlers &o = g_UnitOrderHandlers;
	o.process[UNITORDER_BATTLE_GEAR_ACTIVATE] = []( UnitOrder &r ) { r.Process_BattleGearActivate(); };
	o.process[UNITORDER_BATTLE_GEAR_DEACTIVATE] = []( UnitOrder &r ) { r.Process_BattleGearDeactivate(); };
	o.process[UNITORDER_BATTLE_GEAR_TARGET_UNIT] = []( UnitOrder &r ) { r.Process_BattleGearTargetUnit(); };
	o.process[UNITORDER_BATTLE_GEAR_TARGET_BUILDING] = []( UnitOrder &r ) { r.Process_BattleGearTargetBuilding(); };
	o.process[UNITORDER_BATTLE_GEAR_TARGET_OBJECT] = []( UnitOrder &r ) { r.Process_BattleGearTargetObject(); };
	o.process[UNITORDER_BATTLE_GEAR_TARGET_LOCATION] = []( UnitOrder &r ) { r.Process_BattleGearTargetLocation(); };
}
