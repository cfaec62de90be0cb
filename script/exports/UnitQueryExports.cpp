#include <vector>

#include "base/Q_Vector.h"
#include "orders/OrderPool.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptExportSupport.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"

/*
===============================================================================

	Unit area orders and unit queries

	A circle search asks the unit proximity index for the square around the
	waypoint and passes each candidate through one callback, which tests in
	order: a unit in the slot, it can act, its type, its owner, inside the
	circle. The orders visit every candidate; the first-unit queries stop at
	the first that passes (first in the index's walk, not nearest), and match
	the owner exactly, so player 0xFFFFFFFF finds nothing there.

===============================================================================
*/

namespace {

constexpr uint32_t ANY = 0xFFFFFFFFu;
constexpr uint32_t MOVE_ORDER_MODE = 1;

struct UnitSearch {
	uint32_t			type = ANY;
	float				x = 0.0f, y = 0.0f, z = 0.0f;
	Q_Vector			target;
	uint32_t			result = 0;
	uint32_t			player = ANY;
	float				radius = 0.0f;
	bool				run = false, noEngage = false;
	// The area orders pick their units during the query and order them after it: an order may ask the same
	// index again.
	std::vector<Unit *> picked;
};

// The common test; exactPlayer: 0xFFFFFFFF is no wildcard.
Unit *Passes( uint32_t slot, const UnitSearch &s, bool exactPlayer ) {
	if ( slot >= UnitManagerClass::NUM_UNITS ) {
		return nullptr;
	}
	Unit *u = g_UnitManager.GetUnit( slot );
	if ( !ScriptCanAct( u ) ) {
		return nullptr;
	}
	if ( s.type != ANY && static_cast<uint32_t>( u->GetUnitType() ) != s.type ) {
		return nullptr;
	}
	if ( ( exactPlayer || s.player != ANY ) && static_cast<uint32_t>( u->GetPlayer() ) != s.player ) {
		return nullptr;
	}
	const float dx = s.x - u->position.x, dy = s.y - u->position.y;
	return dx * dx + dy * dy <= s.radius * s.radius ? u : nullptr;
}

void Search( BattleScriptInterface &script, uint32_t waypoint, float radius, ProximityCallback callback, UnitSearch &s, bool stop ) {
	script.GetWaypoint( waypoint, s.x, s.y, s.z );
	s.radius = radius;
	if ( !ScriptFinite( radius ) || radius < 0.0f || !g_UnitProximityIndex.IsInitialised() ) {
		return;
	}
	const float rect[4] = { s.x - radius, s.y - radius, s.x + radius, s.y + radius };
	g_UnitProximityIndex.QueryRect( callback, &s, rect, stop );
}

} // namespace

bool BattleScriptInterface::MoveUnitsToPosition( uint32_t slot, void *data ) {
	UnitSearch &s = *static_cast<UnitSearch *>( data );
	Unit	   *u = Passes( slot, s, false );
	if ( u == nullptr ) {
		return false;
	}
	s.picked.push_back( u );
	return true;
}

bool BattleScriptInterface::StandGroundUnits( uint32_t slot, void *data ) {
	return MoveUnitsToPosition( slot, data );
}

bool BattleScriptInterface::FindUnitInRadiusFunc( uint32_t slot, void *data ) {
	UnitSearch &s = *static_cast<UnitSearch *>( data );
	const Unit *u = Passes( slot, s, true );
	if ( u == nullptr ) {
		return true;
	}
	s.result = u->GetHandleWord();
	return false;
}

bool BattleScriptInterface::FindUnitCountInRadiusFunc( uint32_t slot, void *data ) {
	UnitSearch &s = *static_cast<UnitSearch *>( data );
	s.result += Passes( slot, s, false ) != nullptr ? 1u : 0u;
	return true;
}

void BattleScriptInterface::UnitMoveAllUnitsInRadiusWaypoint( unsigned int player, unsigned int waypoint, float radius, unsigned int targetWaypoint, bool run,
															  bool noEngage ) {
	UnitSearch s;
	s.player = player;
	s.run = run;
	s.noEngage = noEngage;
	float tx = 0.0f, ty = 0.0f, tz = 0.0f;
	GetWaypoint( targetWaypoint, tx, ty, tz );
	s.target = Q_Vector( tx, ty, tz );
	Search( *this, waypoint, radius, MoveUnitsToPosition, s, false );
	for ( Unit *u : s.picked ) {
		g_OrderPool.IssueMove( u, s.target, s.noEngage, s.run, MOVE_ORDER_MODE, true );
	}
}

void BattleScriptInterface::UnitStandGroundAllUnitsInRadiusWaypoint( unsigned int player, unsigned int waypoint, float radius ) {
	UnitSearch s;
	s.player = player;
	Search( *this, waypoint, radius, StandGroundUnits, s, false );
	for ( Unit *u : s.picked ) {
		g_OrderPool.IssueStandGround( u, true, true, MOVE_ORDER_MODE, true );
	}
}

void BattleScriptInterface::UnitGetFirstUnitOfTypeNearWaypoint( unsigned int type, unsigned int waypoint, unsigned int player, float radius, unsigned int &unitId ) {
	UnitSearch s;
	s.type = type;
	s.player = player;
	s.result = SCRIPT_NO_UNIT;
	Search( *this, waypoint, radius, FindUnitInRadiusFunc, s, true );
	unitId = s.result;
}

void BattleScriptInterface::UnitGetFirstUnitNearWaypoint( unsigned int waypoint, unsigned int player, float radius, unsigned int &unitId ) {
	UnitGetFirstUnitOfTypeNearWaypoint( ANY, waypoint, player, radius, unitId );
}

void BattleScriptInterface::UnitGetNumUnitsOfTypeNearWaypoint( unsigned int type, unsigned int waypoint, unsigned int player, float radius, unsigned int &count ) {
	UnitSearch s;
	s.type = type;
	s.player = player;
	Search( *this, waypoint, radius, FindUnitCountInRadiusFunc, s, true );
	count = s.result;
}

void BattleScriptInterface::UnitGetNumUnitsNearWaypoint( unsigned int player, unsigned int waypoint, float radius, unsigned int &count ) {
	UnitGetNumUnitsOfTypeNearWaypoint( ANY, waypoint, player, radius, count );
}

// Types outside the unit table and players outside 0..9 leave count as it was.
void BattleScriptInterface::UnitGetNumUnitsOfType( unsigned int type, unsigned int player, unsigned int &count ) {
	if ( ScriptIsUnitType( type ) && ScriptIsUnitPlayer( player ) ) {
		count = g_UnitManager.CountUnitsOfType( static_cast<int32_t>( player ), static_cast<int32_t>( type ) );
	}
}

void BattleScriptInterface::UnitGetTotalUnitsOnSide( unsigned int player, unsigned int &count ) {
	if ( ScriptIsUnitPlayer( player ) ) {
		const Player *p = g_PlayerManager.GetPlayer( static_cast<int32_t>( player ) );
		count = p != nullptr ? p->populationUsed : 0u;
	}
}

void BattleScriptInterface::UnitGetIDFromType( unsigned int &unitId, unsigned int player, unsigned int type ) {
	unitId = SCRIPT_NO_UNIT;
	if ( !ScriptIsUnitType( type ) || !ScriptIsUnitPlayer( player ) ) {
		return;
	}
	for ( const Unit *u = g_UnitManager.GetFirstUnitOfType( static_cast<int32_t>( player ), static_cast<int32_t>( type ) ); u != nullptr;
		  u = u->GetNextOfType() ) {
		if ( ScriptCanAct( u ) ) {
			unitId = u->GetHandleWord();
			return;
		}
	}
}
