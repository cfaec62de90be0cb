/*
 * Lets battle scripts give, remove, query, activate and price the gear of a unit. The queries,
 * orders and removal pass through ActingGear, which turns a raw unit id and gear number into a
 * checked gear record or null, so the exported methods only have to test one pointer. Queries then
 * ask the gear itself, while activation is handed to g_OrderPool as an order, so it takes its
 * place among the unit's other orders instead of acting here. Positions given as x and y get their
 * height from the ground, and waypoint positions come from GetWaypoint. No state is kept here;
 * what changes lives in the unit, the gear manager and the order pool.
 */
#include "app/ObjectHandlePools.h"
#include "base/Q_Vector.h"
#include "buildings/BuildingManager.h"
#include "orders/OrderPool.h"
#include "powers/BattleGearManager.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptExportSupport.h"
#include "units/Unit.h"
#include "units/UnitServices.h"
#include "world/ObjectManager.h"

// A gear kind is a row of the gear table; kinds outside it do nothing and answer false or 0xFFFFFFFF.

namespace {

// Answer for a kind that has no purchase price. It differs from 0, which a purchasable kind could
// carry as its real cost.
constexpr unsigned int NO_COST = 0xFFFFFFFFu;

// The comparison is unsigned, so a script value of -1 arrives as 4294967295 and fails the range
// test before the cast. The row test comes second because the table may have no row for a number
// that is in range.
bool IsGearKind( unsigned int gear ) {
	return gear < static_cast<unsigned int>( NUM_BATTLE_GEAR_TYPES ) && GetBattleGearRow( static_cast<int32_t>( gear ) ) != nullptr;
}

// The acting unit's gear of the kind; null without one.
BattleGear *ActingGear( unsigned int unitId, unsigned int gear, Unit **unit = nullptr ) {
	// The kind is checked before the unit, so the later cast to int32_t and the manager lookup see
	// only numbers that have a row.
	if ( !IsGearKind( gear ) ) {
		return nullptr;
	}
	Unit *u = ScriptActingUnit( unitId );
	if ( u == nullptr ) {
		return nullptr;
	}
	// The unit is written before the gear is looked up, so it can be set even when the result is
	// null. Callers must test the returned gear, not the unit; a non-null gear guarantees that the
	// unit was set.
	if ( unit != nullptr ) {
		*unit = u;
	}
	return g_BattleGearManager.FindUnitGear( u, static_cast<int32_t>( gear ) );
}

// Gives a script's flat position the height of the ground below it. Callers check x and y with
// ScriptFinite first, so the height lookup is not asked about NaN or infinity.
Q_Vector GroundPoint( float x, float y ) {
	return Q_Vector( x, y, ScriptGroundHeight( x, y ) );
}

} // namespace

// A passive gear the owner has bought starts at once.
void BattleScriptInterface::UnitBattleGearGiveBattleGear( unsigned int unitId, unsigned int gear ) {
	Unit *u = ScriptActingUnit( unitId );
	// Giving cannot use ActingGear, since the unit need not have the gear yet. The unit, the kind
	// and the service hook are therefore tested one by one, and a null hook makes the call do
	// nothing.
	if ( u == nullptr || !IsGearKind( gear ) || g_UnitServices.giveBattleGear == nullptr ) {
		return;
	}
	g_UnitServices.giveBattleGear( u, static_cast<int32_t>( gear ), false );
}

// Removal needs the unit rather than the gear, so ActingGear serves as the test and hands the unit
// back through its last argument. Removing gear that the unit lacks does nothing.
void BattleScriptInterface::UnitBattleGearRemoveBattleGear( unsigned int unitId, unsigned int gear ) {
	Unit *u = nullptr;
	if ( ActingGear( unitId, gear, &u ) != nullptr ) {
		g_BattleGearManager.RemoveFromUnit( u, static_cast<int32_t>( gear ) );
	}
}

bool BattleScriptInterface::UnitBattleGearHasBattleGear( unsigned int unitId, unsigned int gear ) {
	return ActingGear( unitId, gear ) != nullptr;
}

// Range counts only when checkRange is set; the flag goes straight to the gear's own test. A
// missing unit, gear or target answers false, so a script cannot tell these from a target that the
// gear refuses.
bool BattleScriptInterface::UnitBattleGearIsUnitValidTarget( unsigned int unitId, unsigned int gear, unsigned int targetUnitId, bool checkRange ) {
	const BattleGear *g = ActingGear( unitId, gear );
	const Unit		 *target = ScriptResolveUnit( targetUnitId );
	return g != nullptr && target != nullptr && g->IsUnitValidTarget( target, checkRange );
}

bool BattleScriptInterface::UnitBattleGearIsBuildingValidTarget( unsigned int unitId, unsigned int gear, unsigned int buildingId, bool checkRange ) {
	const BattleGear *g = ActingGear( unitId, gear );
	const Building	 *b = g_BuildingManager.Resolve( ObjectHandle( buildingId ) );
	return g != nullptr && b != nullptr && g->IsBuildingValidTarget( b, checkRange );
}

bool BattleScriptInterface::UnitBattleGearIsObjectValidTarget( unsigned int unitId, unsigned int gear, unsigned int objectId, bool checkRange ) {
	const BattleGear *g = ActingGear( unitId, gear );
	const Object	 *o = g_ObjectManager.Resolve( ObjectHandle( objectId ) );
	return g != nullptr && o != nullptr && g->IsObjectValidTarget( o, checkRange );
}

bool BattleScriptInterface::UnitBattleGearIsLocationValidTarget( unsigned int unitId, unsigned int gear, float x, float y, bool checkRange ) {
	const BattleGear *g = ActingGear( unitId, gear );
	// The order of the tests matters: GroundPoint is built last, after the gear is known to exist
	// and the coordinates are known to be finite.
	return g != nullptr && ScriptFinite( x, y ) && g->IsLocationValidTarget( GroundPoint( x, y ), checkRange );
}

// The waypoint form takes the height from the waypoint itself, where the x and y form samples the
// ground.
bool BattleScriptInterface::UnitBattleGearIsLocationValidTarget( unsigned int unitId, unsigned int gear, unsigned int waypoint, bool checkRange ) {
	const BattleGear *g = ActingGear( unitId, gear );
	if ( g == nullptr ) {
		return false;
	}
	float x, y, z;
	GetWaypoint( waypoint, x, y, z );
	return g->IsLocationValidTarget( Q_Vector( x, y, z ), checkRange );
}

// The queue flag becomes an issue mode through ScriptIssueMode, as in the other order calls here.
// The gear is looked up when the order is issued, so a unit without it gets no order.
void BattleScriptInterface::UnitBattleGearActivate( unsigned int unitId, unsigned int gear, bool queue ) {
	Unit *u = nullptr;
	if ( ActingGear( unitId, gear, &u ) != nullptr ) {
		g_OrderPool.IssueBattleGearActivate( u, static_cast<int32_t>( gear ), ScriptIssueMode( queue ), true );
	}
}

void BattleScriptInterface::UnitBattleGearDeactivate( unsigned int unitId, unsigned int gear, bool queue ) {
	Unit *u = nullptr;
	if ( ActingGear( unitId, gear, &u ) != nullptr ) {
		g_OrderPool.IssueBattleGearDeactivate( u, static_cast<int32_t>( gear ), ScriptIssueMode( queue ), true );
	}
}

// In the targeted forms the order pool takes noEngage before run, the reverse of the order in
// which the script passes them. Both are bool, so swapping them would compile without complaint.
void BattleScriptInterface::UnitBattleGearActivateTargetUnit( unsigned int unitId, unsigned int gear, unsigned int targetUnitId, bool run, bool queue,
															  bool noEngage ) {
	Unit *u = nullptr;
	Unit *target = ScriptResolveUnit( targetUnitId );
	// The target is tested first; ActingGear then fills u, so u is valid whenever the order is
	// issued.
	if ( target != nullptr && ActingGear( unitId, gear, &u ) != nullptr ) {
		g_OrderPool.IssueBattleGearTargetUnit( u, target, static_cast<int32_t>( gear ), noEngage, run, ScriptIssueMode( queue ), true );
	}
}

void BattleScriptInterface::UnitBattleGearActivateTargetBuilding( unsigned int unitId, unsigned int gear, unsigned int buildingId, bool run, bool queue,
																  bool noEngage ) {
	Unit	 *u = nullptr;
	Building *b = g_BuildingManager.Resolve( ObjectHandle( buildingId ) );
	if ( b != nullptr && ActingGear( unitId, gear, &u ) != nullptr ) {
		g_OrderPool.IssueBattleGearTargetBuilding( u, b, static_cast<int32_t>( gear ), noEngage, run, ScriptIssueMode( queue ), true );
	}
}

void BattleScriptInterface::UnitBattleGearActivateTargetObject( unsigned int unitId, unsigned int gear, unsigned int objectId, bool run, bool queue,
																bool noEngage ) {
	Unit   *u = nullptr;
	Object *o = g_ObjectManager.Resolve( ObjectHandle( objectId ) );
	if ( o != nullptr && ActingGear( unitId, gear, &u ) != nullptr ) {
		g_OrderPool.IssueBattleGearTargetObject( u, o, static_cast<int32_t>( gear ), noEngage, run, ScriptIssueMode( queue ), true );
	}
}

void BattleScriptInterface::UnitBattleGearActivateTargetLocation( unsigned int unitId, unsigned int gear, float x, float y, bool run, bool queue,
																  bool noEngage ) {
	Unit *u = nullptr;
	// Bad coordinates end the call before the unit is looked up, and before GroundPoint asks for a
	// height.
	if ( ScriptFinite( x, y ) && ActingGear( unitId, gear, &u ) != nullptr ) {
		g_OrderPool.IssueBattleGearTargetLocation( u, GroundPoint( x, y ), static_cast<int32_t>( gear ), noEngage, run, ScriptIssueMode( queue ), true );
	}
}

void BattleScriptInterface::UnitBattleGearActivateTargetLocation( unsigned int unitId, unsigned int gear, unsigned int waypoint, bool run, bool queue,
																  bool noEngage ) {
	Unit *u = nullptr;
	if ( ActingGear( unitId, gear, &u ) == nullptr ) {
		return;
	}
	float x, y, z;
	GetWaypoint( waypoint, x, y, z );
	g_OrderPool.IssueBattleGearTargetLocation( u, Q_Vector( x, y, z ), static_cast<int32_t>( gear ), noEngage, run, ScriptIssueMode( queue ), true );
}

// The price belongs to the kind, so no unit is needed. A kind that does not have to be bought
// answers NO_COST, the same as an unknown kind; one priced at 300 answers 300.
unsigned int BattleScriptInterface::UnitBattleGearGetPowerPurchaseCost( unsigned int gear ) {
	if ( !IsGearKind( gear ) ) {
		return NO_COST;
	}
	const BattleGearTypeRecord *row = GetBattleGearRow( static_cast<int32_t>( gear ) );
	// The row can be dereferenced here without a test because IsGearKind has already found it to
	// be non-null.
	return BattleGearFields::MustBePurchased( *row ) ? static_cast<unsigned int>( BattleGearFields::PurchasePower( *row ) ) : NO_COST;
}

// This concerns the unit and not its gear, so ActingGear is not involved and the unit need not own
// any. A weapon of 0xFFFFFFFF reaches the unit as -1 after the cast.
void BattleScriptInterface::UnitBattleGearSetOverrideMeleeWeapon( unsigned int unitId, unsigned int weapon ) {
	if ( Unit *u = ScriptResolveUnit( unitId ) ) {
		u->SetGearMeleeWeapon( static_cast<int32_t>( weapon ) );
	}
}

// Switches a kind for the gear manager as a whole; no unit or player takes part.
void BattleScriptInterface::UnitEnableBattleGearType( unsigned int gear, bool enable ) {
	if ( !IsGearKind( gear ) ) {
		return;
	}
	if ( enable ) {
		g_BattleGearManager.EnableType( static_cast<int32_t>( gear ) );
	} else {
		g_BattleGearManager.DisableType( static_cast<int32_t>( gear ) );
	}
}
