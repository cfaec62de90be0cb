/*
 * Creates, removes, moves and converts units for scripts. The create calls narrow down to two
 * workers, one for points on the ground and one for points on buildings; both build the unit with
 * NewUnit and report its handle through unitId, or SCRIPT_NO_UNIT when there is none. Deleting one
 * unit and clearing out a player's units share RemoveUnit, while UnitKill lets the unit die. A
 * completed move ends with a fresh idle order, so the unit does not carry on with what it was
 * doing at its old place.
 */
#include "base/Q_Matrix.h"
#include "base/Q_Vector.h"
#include "orders/OrderPool.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptExportSupport.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitPlacement.h"
#include "world/FogOfWar.h"

namespace {

// Identity turned half a circle about the vertical, translated only when x and y are both 0 or more.
Q_Matrix StartTransform( const Q_Vector &position ) {
	Q_Matrix m;
	m.SetRotationAxisAngleDegrees( Q_Vector( 0.0f, 0.0f, 1.0f ), 180.0f );
	// One negative coordinate drops the whole translation: (-1, 40) does not keep the 40 either. z
	// is not tested.
	if ( position.x >= 0.0f && position.y >= 0.0f ) {
		m.SetTranslationXYZ( position.x, position.y, position.z );
	}
	return m;
}

Unit *NewUnit( uint32_t type, uint32_t player, const Q_Vector &position, float scale ) {
	// Type and player are tested while still unsigned, before the casts to int32_t below. A null
	// result means no unit was made, and callers must check for it.
	if ( !ScriptIsUnitType( type ) || !ScriptIsUnitPlayer( player ) || !ScriptFinite( scale ) ||
		 !ScriptFinite( position.x, position.y ) || !ScriptFinite( position.z ) ) {
		return nullptr;
	}
	return g_UnitManager.CreateUnit( static_cast<int32_t>( type ), static_cast<int32_t>( player ), StartTransform( position ), scale, -1, true );
}

// Population back when the unit can still act (a dying unit gave it already), then out of the game.
void RemoveUnit( Unit *unit ) {
	// Population has to be returned while the unit still exists. After DeleteUnit the caller must
	// not use the pointer again.
	if ( ScriptCanAct( unit ) ) {
		unit->ReturnPopulation();
	}
	g_UnitManager.DeleteUnit( unit );
}

// Callers move the unit first; the old path starts from a place it has left.
void ResetToIdle( Unit *unit ) {
	unit->ClearPath();
	g_OrderPool.IssueIdle( unit );
}

} // namespace

void BattleScriptInterface::UnitCreate( unsigned int type, unsigned int player, unsigned int &unitId, unsigned int waypoint, bool placeNear ) {
	UnitCreateWithScale( type, player, unitId, waypoint, 1.0f, placeNear );
}

void BattleScriptInterface::UnitCreateWithScale( unsigned int type, unsigned int player, unsigned int &unitId, unsigned int waypoint, float scale, bool placeNear ) {
	float x, y, z;
	GetWaypoint( waypoint, x, y, z );
	// The waypoint's z goes into the start transform only; with placeNear the worker takes the
	// ground height instead.
	UnitCreateAtLocationWithScale( type, player, unitId, scale, x, y, z, placeNear );
}

void BattleScriptInterface::UnitCreateAtLocation( unsigned int type, unsigned int player, unsigned int &unitId, float x, float y, bool placeNear ) {
	UnitCreateAtLocationWithScale( type, player, unitId, 1.0f, x, y, 0.0f, placeNear );
}

/*
================
BattleScriptInterface::UnitCreateAtLocationWithScale

With placeNear the unit moves to a clear spot within 20 of the point on the
ground; without one it is put at the point.
================
*/
void BattleScriptInterface::UnitCreateAtLocationWithScale( unsigned int type, unsigned int player, unsigned int &unitId, float scale, float x,
														   float y, float z, bool placeNear ) {
	// Set before anything can fail, so the script never reads a stale handle after an early
	// return.
	unitId = SCRIPT_NO_UNIT;
	Unit *u = NewUnit( type, player, Q_Vector( x, y, z ), scale );
	if ( u == nullptr ) {
		return;
	}
	g_FogOfWar.MarkAllUnitSightDirty();
	// The handle is stored before placement because this unit is kept even if no clear spot is
	// found.
	unitId = static_cast<unsigned int>( u->GetHandle() );
	if ( placeNear ) {
		// The height comes from the ground at x, y and replaces the z passed in, which is 0 for
		// UnitCreateAtLocation.
		const Q_Vector point( x, y, ScriptGroundHeight( x, y ) );
		if ( !PlaceUnitNearPosition( *u, point, SCRIPT_PLACEMENT_RADIUS ) ) {
			u->SetPositionOnGround( point );
		}
	}
}

void BattleScriptInterface::UnitCreateOnBuilding( unsigned int type, unsigned int player, unsigned int &unitId, unsigned int waypoint ) {
	UnitCreateOnBuildingWithScale( type, player, unitId, waypoint, 1.0f );
}

void BattleScriptInterface::UnitCreateOnBuildingWithScale( unsigned int type, unsigned int player, unsigned int &unitId, unsigned int waypoint, float scale ) {
	// The worker sets this too, but a failed probe returns before reaching it.
	unitId = SCRIPT_NO_UNIT;
	float x, y, z;
	GetWaypoint( waypoint, x, y, z );
	Q_Vector hit;
	// The probe supplies the point on the surface at x, y; the waypoint's z is not used. If it
	// finds no surface, no unit is created.
	if ( !ScriptProbeSurface( x, y, hit ) ) {
		return;
	}
	UnitCreateAtLocationOnBuildingWithScale( type, player, unitId, hit, scale );
}

void BattleScriptInterface::UnitCreateAtLocationOnBuilding( unsigned int type, unsigned int player, unsigned int &unitId, const Q_Vector &position ) {
	UnitCreateAtLocationOnBuildingWithScale( type, player, unitId, position, 1.0f );
}

/*
================
BattleScriptInterface::UnitCreateAtLocationOnBuildingWithScale

A unit without a clear spot within 20 of the point does not survive.
================
*/
void BattleScriptInterface::UnitCreateAtLocationOnBuildingWithScale( unsigned int type, unsigned int player, unsigned int &unitId,
																	 const Q_Vector &position, float scale ) {
	unitId = SCRIPT_NO_UNIT;
	Unit *u = NewUnit( type, player, position, scale );
	if ( u == nullptr ) {
		return;
	}
	// There is no fallback to the point itself as there is on the ground. The new unit is undone
	// by giving its population back and deleting it, and unitId keeps SCRIPT_NO_UNIT because the
	// handle is written only after a successful placement.
	if ( !PlaceUnitNearPosition( *u, position, SCRIPT_PLACEMENT_RADIUS ) ) {
		u->ReturnPopulation();
		g_UnitManager.DeleteUnit( u );
		return;
	}
	// Reached only by a unit that stays, so a failed placement does not mark sight dirty.
	g_FogOfWar.MarkAllUnitSightDirty();
	unitId = static_cast<unsigned int>( u->GetHandle() );
}

// Through the damage path with the overkill removal suppressed: the unit plays its death.
void BattleScriptInterface::UnitKill( unsigned int unitId ) {
	if ( Unit *u = ScriptResolveUnit( unitId ) ) {
		u->Kill( true );
	}
}

void BattleScriptInterface::UnitKillAll( unsigned int player, unsigned int type ) {
	if ( !ScriptIsUnitPlayer( player ) ) {
		return;
	}
	const int32_t slot = static_cast<int32_t>( player );
	Unit		 *it = nullptr;
	Unit		 *u = g_UnitManager.GetFirstPlayerUnit( slot, &it );
	while ( u != nullptr ) {
		// The next unit is fetched before the current one may be deleted; stepping on from a
		// deleted unit would break the walk. Both calls share the cursor in it.
		Unit *next = g_UnitManager.GetNextPlayerUnit( slot, &it );
		// 0xFFFFFFFF stands for every type, so all of the player's units go.
		if ( type == 0xFFFFFFFFu || static_cast<uint32_t>( u->GetUnitType() ) == type ) {
			RemoveUnit( u );
		}
		u = next;
	}
}

// Takes the unit out at once, without the death that UnitKill plays.
void BattleScriptInterface::UnitDelete( unsigned int unitId ) {
	if ( Unit *u = ScriptResolveUnit( unitId ) ) {
		RemoveUnit( u );
	}
}

void BattleScriptInterface::UnitSetCollision( unsigned int unitId, bool ) {
	ScriptResolveUnit( unitId );
}

void BattleScriptInterface::UnitSetPosition( unsigned int unitId, float x, float y ) {
	Unit *u = ScriptResolveUnit( unitId );
	if ( u == nullptr || !ScriptFinite( x, y ) ) {
		return;
	}
	// The z of 0 is only a filler, as the unit is set on the ground.
	u->SetPositionOnGround( Q_Vector( x, y, 0.0f ) );
	ResetToIdle( u );
}

void BattleScriptInterface::UnitSetWaypoint( unsigned int unitId, unsigned int waypoint, bool placeNear ) {
	Unit *u = ScriptResolveUnit( unitId );
	if ( u == nullptr ) {
		return;
	}
	float x, y, z;
	GetWaypoint( waypoint, x, y, z );
	u->ClearPath();
	// The unit may have been standing on a building; the mark has to go before it is set on the
	// ground.
	u->SetOnObstacle( false );
	u->SetPositionOnGround( Q_Vector( x, y, z ) );
	if ( placeNear ) {
		// The result can be ignored: if no clear spot is found, the unit stays at the waypoint
		// where it was just set.
		PlaceUnitNearPosition( *u, Q_Vector( x, y, z ), SCRIPT_PLACEMENT_RADIUS );
	}
	g_OrderPool.IssueIdle( u );
}

void BattleScriptInterface::UnitSetWaypointOnBuilding( unsigned int unitId, unsigned int waypoint ) {
	Unit *u = ScriptResolveUnit( unitId );
	if ( u == nullptr ) {
		return;
	}
	float x, y, z;
	GetWaypoint( waypoint, x, y, z );
	u->ClearPath();
	u->SetOnObstacle( false );
	Q_Vector hit;
	if ( !ScriptProbeSurface( x, y, hit ) ) {
		return;
	}
	// SetPosition keeps the height the probe found; SetPositionOnGround would put the unit on the
	// terrain instead of the building.
	u->SetPosition( hit );
	// Without a clear spot the unit simply stays at the probed point, whereas a newly created one
	// would be deleted.
	PlaceUnitNearPosition( *u, hit, SCRIPT_PLACEMENT_RADIUS );
	g_OrderPool.IssueIdle( u );
}

void BattleScriptInterface::UnitChangePlayer( unsigned int unitId, unsigned int player ) {
	Unit *u = ScriptActingUnit( unitId );
	if ( u != nullptr && ScriptIsUnitPlayer( player ) ) {
		g_UnitManager.ChangeUnitPlayer( u, static_cast<int32_t>( player ) );
	}
}

void BattleScriptInterface::UnitMorphUnit( unsigned int unitId, unsigned int type, int player ) {
	Unit *u = ScriptActingUnit( unitId );
	// The sign is tested before the cast, since -1 would turn into 4294967295.
	if ( u != nullptr && ScriptIsUnitType( type ) && player >= 0 && ScriptIsUnitPlayer( static_cast<uint32_t>( player ) ) ) {
		g_UnitManager.ConvertUnit( u, static_cast<int32_t>( type ), player, -1, false );
	}
}
