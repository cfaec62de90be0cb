/*
 * Carries script calls about unit generators to the global functions of the same names, which work
 * with signed ids. Creation resolves a waypoint and returns the id that the script hands to the
 * other calls. Calls that name a generator test that id through InUse and silently do nothing when
 * it is refused. Waypoint modes resolve their point only after that test, and the on-building
 * variants forward to the plain ones and share their check.
 */
#include "base/Q_Vector.h"
#include "script/BattleScriptInterface.h"
#include "units/ScriptUnitGenerators.h"

// The generators take points: the exports resolve the interface's waypoints (past the list: the origin). The
// on-building modes keep the waypoint's own point.

namespace {

// A generator in use; ids outside 0..31 and free ones are refused.
bool InUse( unsigned int id ) {
	// The range test comes first and on the unsigned value, so 0xFFFFFFFF, the failure result of
	// UnitGeneratorCreate, is refused here and never reaches the lookup as -1.
	return id < static_cast<unsigned int>( NUM_UNIT_GENERATORS ) && IsUnitGeneratorActive( static_cast<int32_t>( id ) );
}

} // namespace

unsigned int BattleScriptInterface::UnitGeneratorCreate( unsigned int waypoint, unsigned int player, unsigned int type, unsigned int spare,
														 float intervalSeconds, unsigned int refillBelow, unsigned int maximum ) {
	float x, y, z;
	GetWaypoint( waypoint, x, y, z );
	// The leading :: is needed: inside the class the plain name would find this member instead of
	// the global function.
	const int32_t id = ::UnitGeneratorCreate( Q_Vector( x, y, z ), static_cast<int32_t>( player ), static_cast<int32_t>( type ), spare,
											  intervalSeconds, refillBelow, maximum );
	// Any negative id becomes the one value 0xFFFFFFFF, which the other calls refuse; an id such
	// as 3 passes unchanged.
	return id < 0 ? 0xFFFFFFFFu : static_cast<unsigned int>( id );
}

void BattleScriptInterface::UnitGeneratorStart( unsigned int generatorId ) {
	if ( InUse( generatorId ) ) {
		::UnitGeneratorStart( static_cast<int32_t>( generatorId ) );
	}
}

void BattleScriptInterface::UnitGeneratorStop( unsigned int generatorId ) {
	if ( InUse( generatorId ) ) {
		::UnitGeneratorStop( static_cast<int32_t>( generatorId ) );
	}
}

void BattleScriptInterface::UnitGeneratorDelete( unsigned int generatorId ) {
	if ( InUse( generatorId ) ) {
		::UnitGeneratorDelete( static_cast<int32_t>( generatorId ) );
	}
}

void BattleScriptInterface::UnitGeneratorDeleteAll() {
	::UnitGeneratorDeleteAll();
}

void BattleScriptInterface::UnitGeneratorSetModeMoveWaypoint( unsigned int generatorId, unsigned int waypoint, bool run, bool noEngage, bool append ) {
	if ( !InUse( generatorId ) ) {
		return;
	}
	float x, y, z;
	// The generator is given coordinates, not the waypoint index, so it keeps the point as it was
	// at the time of this call.
	GetWaypoint( waypoint, x, y, z );
	::UnitGeneratorSetModeMoveWaypoint( static_cast<int32_t>( generatorId ), Q_Vector( x, y, z ), run, noEngage, append );
}

void BattleScriptInterface::UnitGeneratorSetModeMoveWaypointOnBuilding( unsigned int generatorId, unsigned int waypoint, bool run, bool noEngage,
																		bool append ) {
	// No surface is probed here, unlike in the on-building moves of units and unit groups: the
	// height is the waypoint's z.
	UnitGeneratorSetModeMoveWaypoint( generatorId, waypoint, run, noEngage, append );
}

void BattleScriptInterface::UnitGeneratorSetModeAttackPlayerUnit( unsigned int generatorId, unsigned int player, bool run, bool noEngage ) {
	if ( InUse( generatorId ) ) {
		::UnitGeneratorSetModeAttackPlayerUnit( static_cast<int32_t>( generatorId ), static_cast<int32_t>( player ), run, noEngage );
	}
}

void BattleScriptInterface::UnitGeneratorSetModeAttackPlayerBuilding( unsigned int generatorId, unsigned int player, bool run, bool noEngage ) {
	if ( InUse( generatorId ) ) {
		::UnitGeneratorSetModeAttackPlayerBuilding( static_cast<int32_t>( generatorId ), static_cast<int32_t>( player ), run, noEngage );
	}
}

void BattleScriptInterface::UnitGeneratorSetModeAttackPlayer( unsigned int generatorId, unsigned int player, bool run, bool noEngage ) {
	if ( InUse( generatorId ) ) {
		::UnitGeneratorSetModeAttackPlayer( static_cast<int32_t>( generatorId ), static_cast<int32_t>( player ), run, noEngage );
	}
}

void BattleScriptInterface::UnitGeneratorSetModeDefendWaypoint( unsigned int generatorId, unsigned int waypoint, float radius, bool run, bool noEngage ) {
	if ( !InUse( generatorId ) ) {
		return;
	}
	float x, y, z;
	GetWaypoint( waypoint, x, y, z );
	::UnitGeneratorSetModeDefendWaypoint( static_cast<int32_t>( generatorId ), Q_Vector( x, y, z ), radius, run, noEngage );
}

void BattleScriptInterface::UnitGeneratorSetModeDefendWaypointOnBuilding( unsigned int generatorId, unsigned int waypoint, float radius, bool run,
																		  bool noEngage ) {
	// The id check and the waypoint lookup both happen in the forwarded call, so neither is
	// repeated here.
	UnitGeneratorSetModeDefendWaypoint( generatorId, waypoint, radius, run, noEngage );
}

void BattleScriptInterface::UnitGeneratorClearMode( unsigned int generatorId ) {
	if ( InUse( generatorId ) ) {
		::UnitGeneratorClearMode( static_cast<int32_t>( generatorId ) );
	}
}
