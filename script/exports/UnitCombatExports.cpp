/*
 * Turns script calls into orders for single units. A call resolves its handles, checks the target
 * or coordinates where it needs them, and passes the result to g_OrderPool; when a check fails, it
 * returns without issuing an order. Waypoint variants fetch coordinates with GetWaypoint and then
 * use the same helpers or orders as the location variants. Where a script can choose to queue,
 * ScriptIssueMode translates the flag into the order pool's issue mode. Attacks on a given unit or
 * building can also make the script wait until the attacker is idle.
 */
#include "app/ObjectHandlePools.h"
#include "base/Q_Matrix.h"
#include "base/Q_Vector.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingTypeFields.h"
#include "orders/OrderPool.h"
#include "orders/OrderTypes.h"
#include "pathing/PathRequest.h"
#include "pathing/data/Regions.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptExportSupport.h"
#include "units/Unit.h"
#include "units/UnitGround.h"
#include "units/UnitManagerClass.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/SpatialIndexes.h"

namespace {

// Besides finding the unit, this resets its idle animation override to -1. That happens even if no
// order follows, so callers check their other arguments first.
Unit *OrderedUnit( uint32_t unitId ) {
	Unit *u = ScriptActingUnit( unitId );
	if ( u != nullptr ) {
		u->SetIdleAnimationOverride( -1 );
	}
	return u;
}

// Stricter than Resolve, which can still return a dead building. Guard and construct orders use
// this; attack and garrison orders only need the handle to resolve.
Building *LiveBuilding( uint32_t id ) {
	Building *b = g_BuildingManager.Resolve( ObjectHandle( id ) );
	return b != nullptr && !b->IsDead() ? b : nullptr;
}

// Refuses an object that is dead or already released, even though its handle still resolves.
Object *LiveObject( uint32_t id ) {
	Object *o = g_ObjectManager.Resolve( ObjectHandle( id ) );
	return o != nullptr && !o->IsDead() && !o->IsReleased() ? o : nullptr;
}

// The unit must not be null; both callers have tested it.
void Bombard( Unit *u, float x, float y, float radius ) {
	if ( !ScriptFinite( x, y ) || !ScriptFinite( radius ) ) {
		return;
	}
	const float width = UnitMapWidth(), height = UnitMapHeight();
	// On a map 512 wide, an x of -30 becomes 0 and 600 becomes 512. The finite test above has to
	// come first, because NaN fails both comparisons and would pass through unclamped.
	x = x < 0.0f ? 0.0f : ( x > width ? width : x );
	y = y < 0.0f ? 0.0f : ( y > height ? height : y );
	g_OrderPool.IssueBombard( u, x, y, radius, false, false, 1, true );
}

void PlaceWarpost( Unit *u, float x, float y, float angle, bool run, bool queue, bool noEngage ) {
	// The type test sits in the helper so that both UnitPlaceWarpost overloads obey it.
	if ( !ScriptFinite( x, y ) || !ScriptFinite( angle ) || u->GetUnitType() != 50 ) {
		return;
	}
	Q_Matrix m;
	// The angle comes in degrees and is turned into radians: 90 * 0.017453292 is about 1.5708. The
	// axis is the vertical, so only the heading changes.
	m.SetRotationAxisAngle( Q_Vector( 0.0f, 0.0f, 1.0f ), angle * 0.017453292f );
	// The height is taken from the ground at x, y, so a waypoint's own z plays no part.
	m.SetTranslationXYZ( x, y, ScriptGroundHeight( x, y ) );
	g_OrderPool.IssuePlaceWarpost( u, m, noEngage, run, ScriptIssueMode( queue ), true );
}

// Search criteria handed to ClosestPlayerUnitFunc through the index's untyped data pointer. It
// lives on the stack of UnitAttackPlayerUnit, so it is valid only during the search.
struct NearestPlayerUnit {
	int32_t		   player;
	const Regions *regions;
};

} // namespace

// The proximity index's filter: a unit of the player standing in a walker region.
bool BattleScriptInterface::ClosestPlayerUnitFunc( uint32_t slot, void *data ) {
	const NearestPlayerUnit *want = static_cast<const NearestPlayerUnit *>( data );
	// The range test must come before GetUnit, which takes the slot as an index.
	if ( slot >= UnitManagerClass::NUM_UNITS ) {
		return false;
	}
	const Unit *u = g_UnitManager.GetUnit( slot );
	if ( u->IsReleased() || u->GetPlayer() != want->player ) {
		return false;
	}
	// Without walker regions every unit is refused and the search finds nothing.
	return want->regions != nullptr && want->regions->GetRegionAt( u->position.x, u->position.y ) != NO_REGION;
}

void BattleScriptInterface::UnitAttackUnit( unsigned int unitId, unsigned int targetUnitId, bool wait ) {
	// The short form fixes run to true, queue to false and noEngage to true.
	UnitAdvAttackUnit( unitId, targetUnitId, true, false, true, wait );
}

void BattleScriptInterface::UnitAdvAttackUnit( unsigned int unitId, unsigned int targetUnitId, bool run, bool queue, bool noEngage, bool wait ) {
	// Both handles are checked before OrderedUnit, so a bad target does not disturb the attacker's
	// idle animation. The null test after it is still needed, because OrderedUnit wants a unit
	// that can act and not merely one that resolves.
	if ( ScriptResolveUnit( unitId ) == nullptr || ScriptResolveUnit( targetUnitId ) == nullptr ) {
		return;
	}
	Unit *u = OrderedUnit( unitId );
	if ( u == nullptr ) {
		return;
	}
	g_OrderPool.IssueAttackUnit( u, targetUnitId, noEngage, run, ScriptIssueMode( queue ), true );
	// The wait follows the order, so it covers the attack just issued. The early returns above
	// skip it: a script does not wait for an attack that was never ordered.
	if ( wait ) {
		WaitForIdle( unitId );
	}
}

void BattleScriptInterface::UnitAttackBuilding( unsigned int unitId, unsigned int buildingId, bool wait ) {
	UnitAdvAttackBuilding( unitId, buildingId, true, false, true, wait );
}

void BattleScriptInterface::UnitAdvAttackBuilding( unsigned int unitId, unsigned int buildingId, bool run, bool queue, bool noEngage, bool wait ) {
	// As with units, the target is checked before OrderedUnit touches the attacker.
	if ( g_BuildingManager.Resolve( ObjectHandle( buildingId ) ) == nullptr ) {
		return;
	}
	Unit *u = OrderedUnit( unitId );
	if ( u == nullptr ) {
		return;
	}
	g_OrderPool.IssueAttackBuilding( u, buildingId, noEngage, run, ScriptIssueMode( queue ), true );
	if ( wait ) {
		WaitForIdle( unitId );
	}
}

// Never waits.
void BattleScriptInterface::UnitAttackObject( unsigned int unitId, unsigned int objectId, bool ) {
	if ( g_ObjectManager.Resolve( ObjectHandle( objectId ) ) == nullptr ) {
		return;
	}
	if ( Unit *u = OrderedUnit( unitId ) ) {
		g_OrderPool.IssueAttackObject( u, objectId, true, true, 1, true );
	}
}

void BattleScriptInterface::UnitAttackPlayerUnit( unsigned int unitId, unsigned int player, bool queue ) {
	Unit *u = ScriptResolveUnit( unitId );
	if ( u == nullptr || !ScriptIsUnitPlayer( player ) ) {
		return;
	}
	// Nearest is measured from the ordered unit's present position, and the filter accepts only
	// units standing in a walker region.
	NearestPlayerUnit want = { static_cast<int32_t>( player ), g_Level.GetPathingRegions( PATHING_CATEGORY_WALKER ) };
	const uint32_t	  slot = g_UnitProximityIndex.FindNearest( ClosestPlayerUnitFunc, &want, u->position.x, u->position.y );
	// A slot of 0xFFFF or above means no unit matched; it must not reach GetUnit.
	if ( slot >= 0xFFFFu ) {
		return;
	}
	Unit *target = g_UnitManager.GetUnit( slot );
	g_OrderPool.IssueAttackUnit( u, target, true, true, ScriptIssueMode( queue ), true );
}

void BattleScriptInterface::UnitGuardUnit( unsigned int unitId, unsigned int targetUnitId, bool run, bool queue ) {
	Unit *u = ScriptActingUnit( unitId );
	// The guarded unit must be able to act as well, not just the guard.
	Unit *t = ScriptActingUnit( targetUnitId );
	if ( u != nullptr && t != nullptr ) {
		// The second argument tells what kind of thing the id names: 0 for a unit here, 1 for a
		// building in UnitGuardBuilding.
		g_OrderPool.IssueGuardTarget( u, 0, targetUnitId, false, run, ScriptIssueMode( queue ), true );
	}
}

void BattleScriptInterface::UnitGuardBuilding( unsigned int unitId, unsigned int buildingId, bool run, bool queue ) {
	Unit *u = ScriptActingUnit( unitId );
	if ( u != nullptr && LiveBuilding( buildingId ) != nullptr ) {
		g_OrderPool.IssueGuardTarget( u, 1, buildingId, false, run, ScriptIssueMode( queue ), true );
	}
}

void BattleScriptInterface::UnitGuardLocation( unsigned int unitId, float x, float y, bool run, bool queue ) {
	Unit *u = ScriptActingUnit( unitId );
	if ( u != nullptr && ScriptFinite( x, y ) ) {
		g_OrderPool.IssueGuardLocation( u, x, y, ScriptGroundHeight( x, y ), false, run, ScriptIssueMode( queue ), true );
	}
}

void BattleScriptInterface::UnitGuardObject( unsigned int unitId, unsigned int objectId, bool run, bool queue ) {
	Unit   *u = ScriptActingUnit( unitId );
	Object *o = LiveObject( objectId );
	if ( u != nullptr && o != nullptr ) {
		Q_Vector at;
		// The order receives the position read now and not the object's id, so it names a place
		// and does not follow the object.
		o->GetPosition( at );
		g_OrderPool.IssueGuardLocation( u, at, false, run, ScriptIssueMode( queue ), true );
	}
}

void BattleScriptInterface::UnitGuardWaypoint( unsigned int unitId, unsigned int waypoint, bool run, bool queue ) {
	if ( Unit *u = ScriptActingUnit( unitId ) ) {
		float x, y, z;
		// The waypoint supplies z here, while UnitGuardLocation has to ask for the ground height.
		GetWaypoint( waypoint, x, y, z );
		g_OrderPool.IssueGuardLocation( u, x, y, z, false, run, ScriptIssueMode( queue ), true );
	}
}

void BattleScriptInterface::UnitStandGuard( unsigned int unitId, bool run, bool queue ) {
	if ( Unit *u = ScriptActingUnit( unitId ) ) {
		// The guarded point is where the unit stands when the script calls, even if the order is
		// queued behind others.
		g_OrderPool.IssueGuardLocation( u, u->position, false, run, ScriptIssueMode( queue ), true );
	}
}

// In queue mode nothing is issued behind a stand-ground order.
void BattleScriptInterface::UnitStandGround( unsigned int unitId, bool run, bool queue ) {
	if ( Unit *u = ScriptActingUnit( unitId ) ) {
		g_OrderPool.IssueStandGround( u, false, run, ScriptIssueMode( queue ), true );
	}
}

void BattleScriptInterface::UnitGarrisonBuilding( unsigned int unitId, unsigned int buildingId ) {
	Unit	 *u = ScriptResolveUnit( unitId );
	Building *b = g_BuildingManager.Resolve( ObjectHandle( buildingId ) );
	// The type record is tested before it is dereferenced. A building type with a garrison
	// capacity of 0 gets no order.
	if ( u == nullptr || b == nullptr || b->GetTypeRecord() == nullptr || BuildingTypeValue::GarrisonCapacity( *b->GetTypeRecord() ) == 0 ) {
		return;
	}
	g_OrderPool.IssueGarrisonBuilding( u, buildingId, true, false, 1, true );
}

void BattleScriptInterface::UnitMineSuppliesObject( unsigned int unitId, unsigned int objectId, bool noEngage, bool run ) {
	if ( Unit *u = OrderedUnit( unitId ) ) {
		g_OrderPool.IssueMineSupplies( u, objectId, noEngage, run, 1, true );
	}
}

void BattleScriptInterface::UnitConstructBuilding( unsigned int unitId, unsigned int buildingId, bool run, bool queue, bool noEngage ) {
	// Both checks come before OrderedUnit so that a dead building leaves the idle animation alone.
	// They also make a null test on its result unnecessary, as it looks up the same unit again.
	if ( ScriptActingUnit( unitId ) == nullptr || LiveBuilding( buildingId ) == nullptr ) {
		return;
	}
	Unit *u = OrderedUnit( unitId );
	g_OrderPool.IssueConstructBuilding( u, buildingId, noEngage, run, ScriptIssueMode( queue ), true );
}

// Only units of type 50 place warposts.
void BattleScriptInterface::UnitPlaceWarpost( unsigned int unitId, float x, float y, float angle, bool run, bool queue, bool noEngage ) {
	if ( Unit *u = ScriptActingUnit( unitId ) ) {
		PlaceWarpost( u, x, y, angle, run, queue, noEngage );
	}
}

void BattleScriptInterface::UnitPlaceWarpost( unsigned int unitId, unsigned int waypoint, float angle, bool run, bool queue, bool noEngage ) {
	if ( Unit *u = ScriptActingUnit( unitId ) ) {
		float x, y, z;
		GetWaypoint( waypoint, x, y, z );
		// z is dropped; PlaceWarpost works out the height itself.
		PlaceWarpost( u, x, y, angle, run, queue, noEngage );
	}
}

// The point is clamped to the map; the radius is passed as it is.
void BattleScriptInterface::UnitBombardLocation( unsigned int unitId, float x, float y, float radius ) {
	if ( Unit *u = ScriptActingUnit( unitId ) ) {
		Bombard( u, x, y, radius );
	}
}

void BattleScriptInterface::UnitBombardWaypoint( unsigned int unitId, unsigned int waypoint, float radius ) {
	if ( Unit *u = ScriptActingUnit( unitId ) ) {
		float x, y, z;
		GetWaypoint( waypoint, x, y, z );
		// Sharing Bombard means a waypoint outside the map is clamped just like a plain location.
		Bombard( u, x, y, radius );
	}
}

void BattleScriptInterface::BatteringRamAttackObject( unsigned int ramUnitId, unsigned int objectId ) {
	Unit *u = ScriptResolveUnit( ramUnitId );
	// The object has to be alive, whereas UnitAttackObject is content with a handle that resolves.
	if ( u != nullptr && LiveObject( objectId ) != nullptr ) {
		g_OrderPool.IssueRamAttack( u, objectId, true, false, 1, true );
	}
}

void BattleScriptInterface::UnitClearTarget( unsigned int unitId ) {
	ScriptResolveUnit( unitId );
}
