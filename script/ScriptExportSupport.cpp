/*
 * Holds the helpers that script exports share: they turn seconds into an end time, ids into live
 * units and slots into players, and look up unit types and surface heights. The lookups answer
 * null or false for input they refuse, so a caller tests the result before using it.
 */
#include "script/ScriptExportSupport.h"

#include "app/GameClock.h"
#include "base/Q_Ray.h"
#include "database/DatLoader.h"
#include "pathing/StaticObstacleManager.h"
#include "script/ScriptServices.h"
#include "units/Unit.h"
#include "units/UnitGround.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

// Value-initialised, so the hooks start out null; SetSkipState in the script manager tests for
// that before it calls one.
ScriptServices g_ScriptServices = {};

/*
================
ScriptTimerEnd

A value outside the 32-bit range converts as the processor's conversion
does: to the integer indefinite.
================
*/
uint32_t ScriptTimerEnd( float seconds ) {
	const float ms = seconds * 1000.0f;
	// Stays in place for a NaN too, which fails both comparisons. In range, 2.5 seconds add 2500;
	// -1.5 seconds add 4294965796, which wraps to 1500 ms before now.
	int32_t		whole = INT32_MIN;
	if ( ms > -2147483648.0f && ms < 2147483648.0f ) {
		whole = static_cast<int32_t>( ms );
	}
	return g_GameClock.GetGameTime() + static_cast<uint32_t>( whole );
}

Unit *ScriptResolveUnit( uint32_t unitId ) {
	const ObjectHandle h( unitId );
	// Handles of another kind are refused before the unit manager is asked.
	if ( unitId == SCRIPT_NO_UNIT || h.GetKind() != 0 ) {
		return nullptr;
	}
	return g_UnitManager.GetUnitByHandle( h );
}

bool ScriptCanAct( const Unit *unit ) {
	return unit != nullptr && !unit->IsDeadOrIncapacitated();
}

Unit *ScriptActingUnit( uint32_t unitId ) {
	Unit *u = ScriptResolveUnit( unitId );
	return ScriptCanAct( u ) ? u : nullptr;
}

bool ScriptIsUnitType( uint32_t type ) {
	const int table = 24;
	// The type is held against the enum, the loaded table and its length before the row is
	// fetched.
	if ( type >= static_cast<uint32_t>( Unit::NUM_UNIT_TYPES ) || g_DatabaseTables[table] == nullptr ||
		 type >= g_DatabaseTableLengths[table] ) {
		return false;
	}
	const UnitTypeRecord *row = DatLoader::GetUnitType( static_cast<int>( type ) );
	return row != nullptr && row->IsPresent();
}

float ScriptGroundHeight( float x, float y ) {
	return UnitGroundHeight( x, y );
}

/*
================
ScriptProbeSurface

A ray from (x, y, 100) straight down onto the walkable tops.
================
*/
bool ScriptProbeSurface( float x, float y, Q_Vector &hit ) {
	// On this early return hit is left as it was.
	if ( !g_StaticObstacleManager.IsInitialised() || !ScriptFinite( x, y ) ) {
		return false;
	}
	const Q_Ray ray( Q_Vector( x, y, SCRIPT_SURFACE_PROBE_Z ), Q_Vector( 0.0f, 0.0f, -1.0f ) );
	return g_StaticObstacleManager.PickSurface( ray, hit, 0 ) != nullptr;
}

Player *ScriptPlayer( uint32_t player ) {
	if ( player > 8 ) {
		return nullptr;
	}
	Player *p = g_PlayerManager.GetPlayer( static_cast<int32_t>( player ) );
	// An id of -1 marks an empty slot.
	return p != nullptr && p->id != -1 ? p : nullptr;
}
