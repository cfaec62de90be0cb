/*
 * Holds the script events that wait until units or buildings stand near a waypoint or near a unit.
 * A Register method packs its arguments into words through AppendWords; GetAreaEventCondition maps
 * the same event kind to the check that reads them back in the same order. Each check fills an
 * AreaQuery, and CountAround hands it to a proximity index whose callback adds up the matches in
 * it. A check returns true when its record is finished, fired or unreadable, and false to be asked
 * again.
 */
#include <cstring>

#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptEvent.h"
#include "script/ScriptExportSupport.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/ProximityIndex.h"
#include "world/SpatialIndexes.h"

/*
===============================================================================

	Area event conditions

	Each check asks a proximity index for the square around the centre and
	counts the candidates within the radius in x and y (one at exactly the
	radius counts), tested for distance first; no query stops early. The
	centre is a script waypoint (the origin past the list) or, for the
	unit-near-player row, the watched unit.

===============================================================================
*/

namespace {

// Which units CountUnit accepts once they are inside the radius; CountBuilding does not read the
// rule.
enum AreaRule : uint32_t {
	AREA_PLAYER_ACTING,	 // can act, of the player
	AREA_UNIT,			 // can act, the unit
	AREA_TYPE_ACTING,	 // can act, of the type (any player)
	AREA_PLAYER_ANY,	 // of the player, acting or not
	AREA_PLAYER_VISIBLE, // can act, of the player, not hidden or detected by the viewer
};

// Both the input and the running total of one query; the callbacks get it back as their void
// pointer. Make a fresh one per query, since count is only added to.
struct AreaQuery {
	float	 x = 0.0f, y = 0.0f;
	float	 radiusSquared = 0.0f;
	uint32_t rule = AREA_PLAYER_ACTING;
	uint32_t word = 0; // player, unit handle or unit type
	uint32_t viewer = 0;
	uint32_t count = 0;
};

// Compares squares, so no square root is needed: with radius 5 an offset of (3, 4) gives 25 <= 25
// and is within.
bool Within( const AreaQuery &q, const Q_Vector &p ) {
	const float dx = p.x - q.x;
	const float dy = p.y - q.y;
	return dx * dx + dy * dy <= q.radiusSquared;
}

// Index callback for units. Every path returns true, also for units that do not count, so that the
// query goes on to the next slot.
bool CountUnit( uint32_t slot, void *data ) {
	AreaQuery &q = *static_cast<AreaQuery *>( data );
	if ( slot >= UnitManagerClass::NUM_UNITS ) {
		return true;
	}
	const Unit *u = g_UnitManager.GetUnit( slot );
	if ( !Within( q, u->position ) ) {
		return true;
	}
	const bool acting = ScriptCanAct( u );
	bool	   counts = false;
	switch ( q.rule ) {
		case AREA_PLAYER_ACTING:
			counts = acting && static_cast<uint32_t>( u->GetPlayer() ) == q.word;
			break;
		case AREA_UNIT:
			counts = acting && u->GetHandleWord() == q.word;
			break;
		case AREA_TYPE_ACTING:
			counts = acting && static_cast<uint32_t>( u->GetUnitType() ) == q.word;
			break;
		case AREA_PLAYER_ANY:
			counts = static_cast<uint32_t>( u->GetPlayer() ) == q.word;
			break;
		// The viewer matters only for a hidden unit, which still counts when that player detects
		// it.
		case AREA_PLAYER_VISIBLE:
			counts = acting && static_cast<uint32_t>( u->GetPlayer() ) == q.word &&
					 ( !u->IsHidden() || u->IsDetectedByPlayer( static_cast<int32_t>( q.viewer ) ) );
			break;
		default:
			break;
	}
	q.count += counts ? 1u : 0u;
	return true;
}

// Uses word as the owner and ignores rule, so the caller may leave rule at its default. An empty
// slot is passed over.
bool CountBuilding( uint32_t slot, void *data ) {
	AreaQuery	   &q = *static_cast<AreaQuery *>( data );
	const Building *b = g_BuildingManager.GetBuildingAt( slot );
	if ( b == nullptr || !Within( q, b->position ) ) {
		return true;
	}
	q.count += !b->IsDead() && static_cast<uint32_t>( b->GetOwner() ) == q.word ? 1u : 0u;
	return true;
}

uint32_t CountAround( ProximityIndex &index, ProximityCallback callback, AreaQuery &q, float radius ) {
	// The negated >= refuses NaN along with negative values; infinity falls to ScriptFinite.
	// Radius 0 is accepted and takes only candidates exactly at the centre.
	if ( !index.IsInitialised() || !( radius >= 0.0f ) || !ScriptFinite( radius ) ) {
		return 0;
	}
	q.radiusSquared = radius * radius;
	// Min x, min y, max x, max y. The corners reach past the circle: with radius 10 an offset of
	// (8, 8) is inside the square, but 128 > 100 and Within drops it.
	const float rect[4] = { q.x - radius, q.y - radius, q.x + radius, q.y + radius };
	index.QueryRect( callback, &q, rect, false );
	return q.count;
}

// Reverses FloatWord by reinterpreting the bits, not by converting the number; it fits only radii
// stored that way.
float WordFloat( uint32_t w ) {
	float f;
	std::memcpy( &f, &w, sizeof( f ) );
	return f;
}

// Keeps the exact float in a parameter word: 2.5 is stored as 0x40200000, where a plain cast would
// leave 2.
uint32_t FloatWord( float value ) {
	uint32_t w;
	std::memcpy( &w, &value, sizeof( w ) );
	return w;
}

// Fills the array in stored order, so N has to match the number of words the Register method
// writes. False means the block ran short.
template <size_t N>
bool ReadWords( uint32_t ( &w )[N] ) {
	for ( uint32_t &word : w ) {
		word = g_ScriptEventParams.GetWord();
	}
	return !g_ScriptEventParams.ReadShort();
}

// The event's owner gives the waypoint.
AreaQuery AtWaypoint( const ScriptEvent &event, uint32_t waypoint ) {
	AreaQuery q;
	float	  z = 0.0f;
	if ( event.GetOwner() != nullptr ) {
		event.GetOwner()->GetWaypoint( waypoint, q.x, q.y, z );
	}
	return q;
}

// This radius is a whole number and is converted by value, as in the next two checks; the later
// ones read float bits.
bool CheckPlayerNear( ScriptEvent &event, bool ) {
	uint32_t w[3];
	if ( !ReadWords( w ) ) {
		return true;
	}
	AreaQuery q = AtWaypoint( event, w[1] );
	q.rule = AREA_PLAYER_ACTING;
	q.word = w[0];
	if ( CountAround( g_UnitProximityIndex, CountUnit, q, static_cast<float>( w[2] ) ) == 0 ) {
		return false;
	}
	event.Fire( BSE_PLAYER_NEAR_WAYPOINT, w[0], w[1] );
	return true;
}

// The handle is matched inside the query, not resolved first, so a unit that is gone gives a count
// of 0 and the record waits.
bool CheckUnitNear( ScriptEvent &event, bool ) {
	uint32_t w[3];
	if ( !ReadWords( w ) ) {
		return true;
	}
	AreaQuery q = AtWaypoint( event, w[1] );
	q.rule = AREA_UNIT;
	q.word = w[0];
	if ( CountAround( g_UnitProximityIndex, CountUnit, q, static_cast<float>( w[2] ) ) == 0 ) {
		return false;
	}
	event.Fire( BSE_UNIT_NEAR_WAYPOINT, w[0], w[1] );
	return true;
}

// Holds at the count or more: count 3 waits with 2 units near and fires with 3, and count 0 holds
// at once.
bool CheckUnitTypeNear( ScriptEvent &event, bool ) {
	uint32_t w[4];
	if ( !ReadWords( w ) ) {
		return true;
	}
	AreaQuery q = AtWaypoint( event, w[2] );
	q.rule = AREA_TYPE_ACTING;
	q.word = w[0];
	if ( CountAround( g_UnitProximityIndex, CountUnit, q, static_cast<float>( w[3] ) ) < w[1] ) {
		return false;
	}
	event.Fire( BSE_UNIT_TYPE_NEAR_WAYPOINT, w[0], w[2] );
	return true;
}

// The count is stored first, but the event carries the player and the waypoint.
bool CheckNumUnitsNear( ScriptEvent &event, bool ) {
	uint32_t w[4];
	if ( !ReadWords( w ) ) {
		return true;
	}
	AreaQuery q = AtWaypoint( event, w[2] );
	q.rule = AREA_PLAYER_ANY;
	q.word = w[1];
	if ( CountAround( g_UnitProximityIndex, CountUnit, q, WordFloat( w[3] ) ) < w[0] ) {
		return false;
	}
	event.Fire( BSE_NUM_UNITS_NEAR_WAYPOINT, w[1], w[2] );
	return true;
}

// The sixth word is stored and not read.
bool CheckNumBuildingsNear( ScriptEvent &event, bool ) {
	uint32_t w[6];
	if ( !ReadWords( w ) ) {
		return true;
	}
	AreaQuery q = AtWaypoint( event, w[2] );
	q.word = w[1];
	// The manager is tested first because CountBuilding reads it for every slot. Without it the
	// count is 0, which can still satisfy the operator.
	const uint32_t n = g_BuildingManager.IsInitialised() ? CountAround( g_BuildingProximityIndex, CountBuilding, q, WordFloat( w[3] ) ) : 0;
	if ( !ScriptEvent::Compare( n, w[0], w[4] ) ) {
		return false;
	}
	event.Fire( BSE_NUM_BUILDINGS_NEAR_WAYPOINT, w[1], w[2] );
	return true;
}

bool CheckUnitNearPlayerUnit( ScriptEvent &event, bool ) {
	uint32_t w[3];
	if ( !ReadWords( w ) ) {
		return true;
	}
	const Unit *watched = ScriptResolveUnit( w[0] );
	if ( watched == nullptr ) {
		return false;
	}
	// The centre is read at every check, so the area follows the watched unit.
	AreaQuery q;
	q.x = watched->position.x;
	q.y = watched->position.y;
	q.rule = AREA_PLAYER_ACTING;
	q.word = w[1];
	if ( CountAround( g_UnitProximityIndex, CountUnit, q, WordFloat( w[2] ) ) == 0 ) {
		return false;
	}
	event.Fire( BSE_UNIT_NEAR_PLAYER_UNIT, w[0], w[1] );
	return true;
}

// No fog is read: a unit that is not hidden counts for the viewer anywhere.
bool CheckPlayerVisibleNear( ScriptEvent &event, bool ) {
	uint32_t w[4];
	if ( !ReadWords( w ) ) {
		return true;
	}
	AreaQuery q = AtWaypoint( event, w[1] );
	q.rule = AREA_PLAYER_VISIBLE;
	q.word = w[0];
	q.viewer = w[3];
	if ( CountAround( g_UnitProximityIndex, CountUnit, q, WordFloat( w[2] ) ) == 0 ) {
		return false;
	}
	event.Fire( BSE_PLAYER_VISIBLE_NEAR_WAYPOINT, w[0], w[1] );
	return true;
}

} // namespace

// Null means the kind is not an area event, and GetScriptEventCondition then asks the next table.
ScriptEventCondition GetAreaEventCondition( uint32_t kind ) {
	switch ( kind ) {
		case BSE_PLAYER_NEAR_WAYPOINT:
			return CheckPlayerNear;
		case BSE_UNIT_NEAR_WAYPOINT:
			return CheckUnitNear;
		case BSE_UNIT_TYPE_NEAR_WAYPOINT:
			return CheckUnitTypeNear;
		case BSE_NUM_UNITS_NEAR_WAYPOINT:
			return CheckNumUnitsNear;
		case BSE_NUM_BUILDINGS_NEAR_WAYPOINT:
			return CheckNumBuildingsNear;
		case BSE_UNIT_NEAR_PLAYER_UNIT:
			return CheckUnitNearPlayerUnit;
		case BSE_PLAYER_VISIBLE_NEAR_WAYPOINT:
			return CheckPlayerVisibleNear;
		default:
			return nullptr;
	}
}

void BattleScriptInterface::RegisterPlayerNearWaypoint( unsigned int player, unsigned int waypoint, unsigned int radius ) {
	AppendWords( BSE_PLAYER_NEAR_WAYPOINT, { player, waypoint, radius } );
}

void BattleScriptInterface::RegisterUnitNearWaypoint( unsigned int unitId, unsigned int waypoint, unsigned int radius ) {
	AppendWords( BSE_UNIT_NEAR_WAYPOINT, { unitId, waypoint, radius } );
}

void BattleScriptInterface::RegisterUnitTypeNearWaypoint( unsigned int unitType, unsigned int count, unsigned int waypoint, unsigned int radius ) {
	AppendWords( BSE_UNIT_TYPE_NEAR_WAYPOINT, { unitType, count, waypoint, radius } );
}

void BattleScriptInterface::RegisterNumUnitsNearWaypoint( unsigned int count, unsigned int player, unsigned int waypoint, float radius ) {
	AppendWords( BSE_NUM_UNITS_NEAR_WAYPOINT, { count, player, waypoint, FloatWord( radius ) } );
}

// The operator is the fifth word, where CheckNumBuildingsNear picks it up as w[4].
void BattleScriptInterface::RegisterNumBuildingsNearWaypoint( unsigned int count, unsigned int player, unsigned int waypoint, float radius, BSE_OPERATORS op,
															  unsigned int extra ) {
	AppendWords( BSE_NUM_BUILDINGS_NEAR_WAYPOINT, { count, player, waypoint, FloatWord( radius ), static_cast<uint32_t>( op ), extra } );
}

void BattleScriptInterface::RegisterUnitNearPlayerUnit( unsigned int unitId, unsigned int player, float radius ) {
	AppendWords( BSE_UNIT_NEAR_PLAYER_UNIT, { unitId, player, FloatWord( radius ) } );
}

void BattleScriptInterface::RegisterPlayerVisibleNearWaypoint( unsigned int player, unsigned int waypoint, float radius, unsigned int viewer ) {
	AppendWords( BSE_PLAYER_VISIBLE_NEAR_WAYPOINT, { player, waypoint, FloatWord( radius ), viewer } );
}
