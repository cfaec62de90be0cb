/*
 * Lets a script gather units into one list and send them to a point with a single group move. The
 * list, unitGroup, stays in the interface between calls: a script clears it, adds units and then
 * issues moves, and a move leaves it filled for further orders. The moves differ in how they find
 * the point and share IssueGroupMove for the rest.
 */
#include <algorithm>

#include "base/Q_Vector.h"
#include "pathing/GroupMove.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptExportSupport.h"
#include "units/Unit.h"

namespace {

// The members that resolve and can act handed to the group mover in group order, the formation prepared and
// the move issued; the first of them, or SCRIPT_NO_UNIT when none can act.
uint32_t IssueGroupMove( const std::vector<uint32_t> &group, const Q_Vector &point, bool run, bool queue, bool noEngage ) {
	// The mover is a shared global, so units from an earlier order must be dropped or they would
	// join this one.
	g_GroupMove.ClearUnits();
	uint32_t first = SCRIPT_NO_UNIT;
	for ( uint32_t h : group ) {
		// Members were tested when they were added but may have become unable to act since. They
		// are skipped, not removed from the group.
		if ( ScriptActingUnit( h ) == nullptr ) {
			continue;
		}
		if ( first == SCRIPT_NO_UNIT ) {
			first = h;
		}
		g_GroupMove.AddUnit( h );
	}
	if ( first == SCRIPT_NO_UNIT ) {
		return first;
	}
	g_GroupMove.PrepareScriptGroup();
	g_GroupMove.IssueMove( point, noEngage, run, queue, true );
	return first;
}

} // namespace

void BattleScriptInterface::UnitGroupClear() {
	unitGroup.clear();
}

void BattleScriptInterface::UnitGroupAddUnit( unsigned int unitId ) {
	// The search keeps a unit from being listed twice; units stay in the order in which they were
	// added.
	if ( ScriptActingUnit( unitId ) == nullptr || std::find( unitGroup.begin(), unitGroup.end(), unitId ) != unitGroup.end() ) {
		return;
	}
	unitGroup.push_back( unitId );
}

void BattleScriptInterface::UnitGroupMovePosition( float x, float y, bool run, bool wait, bool queue, bool noEngage ) {
	if ( unitGroup.empty() || !ScriptFinite( x, y ) ) {
		return;
	}
	const uint32_t first = IssueGroupMove( unitGroup, Q_Vector( x, y, ScriptGroundHeight( x, y ) ), run, queue, noEngage );
	// One unit stands for the whole group: the script waits for the first member that could act,
	// not for the last to arrive.
	if ( wait && first != SCRIPT_NO_UNIT ) {
		WaitForArrival( first, x, y );
	}
}

void BattleScriptInterface::UnitGroupMoveWaypoint( unsigned int waypoint, bool run, bool wait, bool queue, bool noEngage ) {
	if ( unitGroup.empty() ) {
		return;
	}
	float x, y, z;
	GetWaypoint( waypoint, x, y, z );
	const uint32_t first = IssueGroupMove( unitGroup, Q_Vector( x, y, z ), run, queue, noEngage );
	if ( wait && first != SCRIPT_NO_UNIT ) {
		WaitForArrival( first, x, y );
	}
}

void BattleScriptInterface::UnitGroupMoveWaypointOnBuilding( unsigned int waypoint, bool run, bool wait, bool queue, bool noEngage ) {
	if ( unitGroup.empty() ) {
		return;
	}
	float x, y, z;
	GetWaypoint( waypoint, x, y, z );
	Q_Vector hit;
	// Without a surface at the waypoint's x and y no order is given and nothing is waited for.
	if ( !ScriptProbeSurface( x, y, hit ) ) {
		return;
	}
	const uint32_t first = IssueGroupMove( unitGroup, hit, run, queue, noEngage );
	if ( wait && first != SCRIPT_NO_UNIT ) {
		WaitForArrival( first, hit.x, hit.y );
	}
}
