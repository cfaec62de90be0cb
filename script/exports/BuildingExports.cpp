/*
 * Carries out the building commands of battle scripts: creating, deleting, changing, damaging,
 * querying and searching for buildings, plus their command slots, corruption and catapults. A
 * script holds a building as a handle word, which ResolveBuilding turns into a pointer for the
 * length of one call; new and found buildings go back to the script as handle words. The waypoint
 * searches share one path, in which SearchAround fills a BuildingSearch and the proximity index
 * feeds candidate slots to a static callback that writes its result there. Lasting state stays
 * with the managers and with the buildings themselves.
 */
#include "app/GameClock.h"
#include "base/Q_Color.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"
#include "buildings/Building.h"
#include "buildings/BuildingCommandSlots.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/CatapultManager.h"
#include "buildings/VisualBuilding.h"
#include "database/StartupLists.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptEvent.h"
#include "script/ScriptExportSupport.h"
#include "script/ScriptServices.h"
#include "terrain/CorruptionSystem.h"
#include "world/FogOfWar.h"
#include "world/Object.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"

/*
===============================================================================

	Building exports

	Each resolves its arguments and calls the building code in the calling
	step. Building types outside 0..41, players outside 0..8 and command
	slots above 11 do nothing (the tables behind them have no such rows);
	a getter leaves its output as it was. Deselection clears every player's
	synchronised building entry, not only the local one, so every machine
	clears the same.

===============================================================================
*/

namespace {

// Stands for no building in results, and also for no attached object in
// BuildingGetAttachedResourceID.
constexpr uint32_t NO_BUILDING = 0xFFFFFFFFu;
constexpr uint32_t SCRIPT_PLAYERS = 9;
// One past the last player that scripts may name, so the player checks here keep scripts from
// creating buildings for it. It is used for the resource objects that come with some buildings.
constexpr int32_t  NATURE_PLAYER = 9;
// Pi divided by 180; an angle of 90 becomes about 1.5708.
constexpr float	   DEGREES_TO_RADIANS = 0.017453292f;

// Gives null for an uninitialised manager, a handle that does not resolve, or a building that is
// already released. A dead building that is not yet released still comes back, so callers that
// care must test IsDead themselves.
Building *ResolveBuilding( uint32_t id ) {
	if ( !g_BuildingManager.IsInitialised() ) {
		return nullptr;
	}
	Building *b = g_BuildingManager.Resolve( ObjectHandle( id ) );
	return b != nullptr && !b->IsReleased() ? b : nullptr;
}

// The type is unsigned, so a negative number cast to it becomes huge and fails. This proves the
// range but not that the type has a row.
bool IsType( uint32_t type ) {
	return type < static_cast<uint32_t>( BuildingManager::NUM_TYPES );
}

// The stricter test, needed before a row is dereferenced. The range is checked first so that
// BuildingTypeRow is not asked about a number outside the table.
bool IsTypeWithRow( int32_t type ) {
	return type >= 0 && type < BuildingManager::NUM_TYPES && BuildingTypeRow( type ) != nullptr;
}

// A missing record or a negative value counts as 0, so the cast cannot turn -1 into four billion
// places.
uint32_t PopulationCapacity( const Building &b ) {
	const int32_t n = b.GetTypeRecord() != nullptr ? BuildingTypeValue::PopulationCapacity( *b.GetTypeRecord() ) : 0;
	return n > 0 ? static_cast<uint32_t>( n ) : 0u;
}

// Takes away exactly the hit points the building has before deleting it: one with 250 gets
// AddHitPoints( -250 ). Both delete exports come through here, so they end a building in the same
// way.
void Destroy( Building *b ) {
	b->AddHitPoints( -b->GetHitPoints(), false );
	g_BuildingManager.DeleteBuilding( b );
}

// The search of the two waypoint queries.
struct BuildingSearch {
	float	 x = 0.0f, y = 0.0f;
	float	 radius = 0.0f;
	uint32_t player = 0;
	// Read by the find callback only; the count callback takes buildings of any type.
	int32_t	 type = -1;
	uint32_t result = 0; // count, or the found handle
};

// The caller sets player, type and the starting result; the centre and radius are filled in here.
// If a manager is not initialised no callback runs, so the starting result is the answer: 0 for a
// count, NO_BUILDING for a find.
void SearchAround( BattleScriptInterface &script, uint32_t waypoint, float radius, ProximityCallback callback, BuildingSearch &s ) {
	float z = 0.0f;
	script.GetWaypoint( waypoint, s.x, s.y, z );
	s.radius = radius;
	if ( !g_BuildingManager.IsInitialised() || !g_BuildingProximityIndex.IsInitialised() ) {
		return;
	}
	// The index is asked for the square around the circle, so the callbacks must still test the
	// distance. With centre (100, 50) and radius 20 the square runs from (80, 30) to (120, 70); a
	// building at (118, 68) lies in it, but 18 * 18 + 18 * 18 = 648 exceeds 400, so it is refused.
	const float rect[4] = { s.x - radius, s.y - radius, s.x + radius, s.y + radius };
	g_BuildingProximityIndex.QueryRect( callback, &s, rect, true );
}

} // namespace

// Either both costs are written or neither is. It stands outside the unnamed namespace, so code
// elsewhere can link to it as well.
void ScriptBuildingCost( int32_t type, unsigned int &food, unsigned int &ore ) {
	if ( !IsTypeWithRow( type ) ) {
		return;
	}
	const BuildingTypeRecord &row = *BuildingTypeRow( type );
	food = static_cast<unsigned int>( BuildingTypeValue::FoodCost( row ) );
	ore = static_cast<unsigned int>( BuildingTypeValue::OreCost( row ) );
}

/*
================
BattleScriptInterface::BuildingCreateBuilding

On the ground at (x, y), turned by angle degrees about (0, 0, -1). The owner's population capacity grows with
the type's share; a complete building gains its full hit points; a type with a resource object gets one of
nature's, empty, linked both ways. 0xFFFFFFFF without a free slot.
================
*/
unsigned int BattleScriptInterface::BuildingCreateBuilding( unsigned int buildingType, unsigned int player, float x, float y, float angle, bool complete ) {
	// Everything is checked before the first change, so a refused call leaves no building and no
	// added capacity behind.
	if ( !IsType( buildingType ) || player >= SCRIPT_PLAYERS || !ScriptFinite( x, y ) || !ScriptFinite( angle ) || !g_BuildingManager.IsInitialised() ) {
		return NO_BUILDING;
	}
	const Q_Vector where( x, y, ScriptGroundHeight( x, y ), 1.0f );
	Q_Quaternion   rotation;
	rotation.SetAxisAngle( 0.0f, 0.0f, -1.0f, angle * DEGREES_TO_RADIANS );
	Building *b = g_BuildingManager.CreateBuilding( static_cast<int32_t>( buildingType ), static_cast<int32_t>( player ), where, rotation,
													complete ? Building::STATE_COMPLETE : Building::STATE_UNDER_CONSTRUCTION );
	if ( b == nullptr ) {
		return NO_BUILDING;
	}
	// The capacity is added for an unfinished building too; the complete flag plays no part in it.
	if ( Player *p = g_PlayerManager.GetPlayer( static_cast<int32_t>( player ) ) ) {
		p->AddPopulationCapacity( PopulationCapacity( *b ) );
	}
	if ( complete ) {
		b->AddHitPoints( b->GetMaxHealth(), false );
	}
	// -1 means that the type has no resource object; a missing type record is treated the same
	// way.
	const int32_t resourceType = b->GetTypeRecord() != nullptr ? BuildingTypeValue::ResourceObjectType( *b->GetTypeRecord() ) : -1;
	if ( resourceType != -1 && g_BuildingServices.createResourceObject != nullptr ) {
		Object *o = g_BuildingServices.createResourceObject( resourceType, NATURE_PLAYER, b->position, b->orientation );
		if ( o != nullptr ) {
			o->SetContainedResource( 0.0f );
			// The object learns of its building through an optional service, while the building's
			// side is a plain field. BuildingSetContainedResource and
			// BuildingGetAttachedResourceID reach the object through that field.
			if ( g_BuildingServices.setObjectBuilding != nullptr ) {
				g_BuildingServices.setObjectBuilding( o, b );
			}
			b->linkedObject = o;
		}
	}
	return b->GetHandleWord();
}

// Only the waypoint's x and y are used; BuildingCreateBuilding finds the ground height itself.
unsigned int BattleScriptInterface::BuildingCreateBuildingAtWaypoint( unsigned int buildingType, unsigned int player, unsigned int waypoint, float angle, bool complete ) {
	float x = 0.0f, y = 0.0f, z = 0.0f;
	GetWaypoint( waypoint, x, y, z );
	return BuildingCreateBuilding( buildingType, player, x, y, angle, complete );
}

void BattleScriptInterface::BuildingDeleteBuilding( unsigned int buildingId ) {
	if ( Building *b = ResolveBuilding( buildingId ) ) {
		Destroy( b );
	}
}

void BattleScriptInterface::BuildingDeleteAll( unsigned int player ) {
	if ( player >= SCRIPT_PLAYERS || !g_BuildingManager.IsInitialised() ) {
		return;
	}
	const int32_t			slot = static_cast<int32_t>( player );
	Q_List<Building>::Node *it = nullptr;
	// The iterator is moved on before the current building is destroyed, because deletion may take
	// away the list node it rests on. Fetching the next building after Destroy would step from
	// that node.
	Building			   *b = g_BuildingManager.GetFirstBuildingOfPlayer( slot, &it );
	while ( b != nullptr ) {
		Building *next = g_BuildingManager.GetNextBuildingOfPlayer( slot, &it );
		Destroy( b );
		b = next;
	}
}

// Uses the same change as a morph but keeps the current type, so only the owner differs.
void BattleScriptInterface::BuildingChangePlayer( unsigned int buildingId, unsigned int player ) {
	Building *b = ResolveBuilding( buildingId );
	if ( b != nullptr && player < SCRIPT_PLAYERS ) {
		g_BuildingManager.ChangeBuilding( b, b->GetType(), static_cast<int32_t>( player ), false );
	}
}

// The id is both input and output. The change can yield a building with another handle, so the
// script's variable is updated to it; on refusal or failure it keeps the old id.
void BattleScriptInterface::BuildingMorphBuilding( unsigned int &buildingId, unsigned int buildingType, int player ) {
	Building *b = ResolveBuilding( buildingId );
	if ( b == nullptr || !IsType( buildingType ) || player < 0 || player >= static_cast<int>( SCRIPT_PLAYERS ) ) {
		return;
	}
	if ( Building *changed = g_BuildingManager.ChangeBuilding( b, static_cast<int32_t>( buildingType ), player, false ) ) {
		buildingId = changed->GetHandleWord();
	}
}

// Percentages above 100 are cut to 100, so 250 gives full health.
void BattleScriptInterface::BuildingSetHealthPct( unsigned int buildingId, unsigned int percent ) {
	if ( Building *b = ResolveBuilding( buildingId ) ) {
		b->SetHealthPercent( static_cast<float>( percent > 100u ? 100u : percent ) );
	}
}

void BattleScriptInterface::BuildingSetFireValue( unsigned int buildingId, float value, unsigned int player ) {
	Building *b = ResolveBuilding( buildingId );
	if ( b != nullptr && ScriptFinite( value ) ) {
		const float maximum = b->GetMaxFireValue();
		// The value is held between 0 and the building's own maximum: with a maximum of 50, -3
		// gives 0 and 80 gives 50. The finite test above is needed because NaN fails both
		// comparisons and would pass through unchanged.
		const float v = value < 0.0f ? 0.0f : ( value > maximum ? maximum : value );
		// 0xFFFFFFFF is the script's way of naming no player and is passed on as -1.
		b->SetFireValue( v, player == 0xFFFFFFFFu ? -1 : static_cast<int32_t>( player ) );
	}
}

void BattleScriptInterface::BuildingFlash( unsigned int buildingId, float seconds, const Q_Color &colour, unsigned int value, float strength ) {
	Building *b = ResolveBuilding( buildingId );
	// The upper limit keeps the conversion to milliseconds inside 32 bits: 4.0e6 seconds is
	// 4,000,000,000 ms, below 4,294,967,295. A float outside the range of uint32_t would make the
	// cast undefined.
	if ( b == nullptr || b->visualBuilding == nullptr || !ScriptFinite( seconds, strength ) || seconds < 0.0f || seconds > 4.0e6f ) {
		return;
	}
	b->visualBuilding->StartFlash( static_cast<uint32_t>( seconds * 1000.0f ), colour, value, strength, g_GameClock.GetGameTime() );
}

void BattleScriptInterface::BuildingSetInvincible( unsigned int buildingId, bool on ) {
	if ( Building *b = ResolveBuilding( buildingId ) ) {
		b->SetInvulnerable( on );
	}
}

// The image's seen flag (the minimap shows seen buildings of other players); presentation.
void BattleScriptInterface::BuildingSetRevealed( unsigned int buildingId, bool on ) {
	Building *b = ResolveBuilding( buildingId );
	if ( b != nullptr && b->visualBuilding != nullptr ) {
		b->visualBuilding->SetSeen( on );
	}
}

// One switch on the manager for all buildings; no handle is resolved.
void BattleScriptInterface::BuildingEnableGlobalBuildingDamage( bool on ) {
	g_BuildingManager.SetGlobalBuildingDamage( on );
}

// The fog of war keys sight by handle. Resolving first filters out stale ids, and the handle
// passed on is read back from the live building.
void BattleScriptInterface::BuildingEnableLOS( unsigned int buildingId ) {
	if ( Building *b = ResolveBuilding( buildingId ) ) {
		g_FogOfWar.EnableBuildingLOS( ObjectHandle( b->GetHandleWord() ) );
	}
}

void BattleScriptInterface::BuildingDisableLOS( unsigned int buildingId ) {
	if ( Building *b = ResolveBuilding( buildingId ) ) {
		g_FogOfWar.DisableBuildingLOS( ObjectHandle( b->GetHandleWord() ) );
	}
}

// Acts on the linked object, not on the building, so a building without one ignores the call.
void BattleScriptInterface::BuildingSetContainedResource( unsigned int buildingId, float amount ) {
	Building *b = ResolveBuilding( buildingId );
	if ( b != nullptr && b->linkedObject != nullptr && ScriptFinite( amount ) ) {
		b->linkedObject->SetContainedResource( amount );
	}
}

void BattleScriptInterface::BuildingGetAttachedResourceID( unsigned int buildingId, unsigned int &objectId ) {
	if ( const Building *b = ResolveBuilding( buildingId ) ) {
		// A valid building without an object writes NO_BUILDING, while an id that does not resolve
		// leaves the script's variable alone.
		objectId = b->linkedObject != nullptr ? b->linkedObject->GetHandleWord() : NO_BUILDING;
	}
}

void BattleScriptInterface::BuildingSetCorruptionEpicenter( unsigned int waypoint, bool ) {
	float x = 0.0f, y = 0.0f, z = 0.0f;
	GetWaypoint( waypoint, x, y, z );
	// The waypoint may be read at any time, but the epicenter is added only once the corruption
	// system is initialised. The game clock supplies its time.
	if ( g_CorruptionSystem.IsInitialised() ) {
		g_CorruptionSystem.AddEpicenter( x, y, false, g_GameClock.GetGameTime() );
	}
}

// Adding and removing are both stamped with the current game time, and the system is given the
// handle word instead of the pointer.
void BattleScriptInterface::BuildingSetBuildingCorruption( unsigned int buildingId, bool on ) {
	const Building *b = ResolveBuilding( buildingId );
	if ( b == nullptr || !g_CorruptionSystem.IsInitialised() ) {
		return;
	}
	if ( on ) {
		g_CorruptionSystem.AddBuildingCorruption( b->GetHandleWord(), false, g_GameClock.GetGameTime() );
	} else {
		g_CorruptionSystem.RemoveBuildingCorruption( b->GetHandleWord(), g_GameClock.GetGameTime() );
	}
}

// Slots belong to the building type, not to one building, so a single call affects what the whole
// type offers.
void BattleScriptInterface::BuildingAddUnit( unsigned int buildingType, unsigned int unitType ) {
	if ( IsType( buildingType ) && ScriptIsUnitType( unitType ) ) {
		g_BuildingCommandSlots.AddFirstFree( static_cast<int32_t>( buildingType ), BuildingCommandSlots::KIND_TRAIN, static_cast<int32_t>( unitType ) );
	}
}

void BattleScriptInterface::BuildingAddUnitToIndex( unsigned int buildingType, unsigned int unitType, unsigned int index ) {
	// The index must name an existing slot: 11 is accepted and 12 is ignored.
	if ( IsType( buildingType ) && ScriptIsUnitType( unitType ) && index < static_cast<uint32_t>( BuildingCommandSlots::NUM_SLOTS ) ) {
		g_BuildingCommandSlots.AddAtIndex( static_cast<int32_t>( buildingType ), BuildingCommandSlots::KIND_TRAIN, static_cast<int32_t>( unitType ),
										   static_cast<int32_t>( index ) );
	}
}

void BattleScriptInterface::BuildingRemoveUnit( unsigned int buildingType, unsigned int unitType ) {
	// Removal does not require a known unit type, only a number that stays non-negative as
	// int32_t. A number that no slot holds simply has nothing to match.
	if ( IsType( buildingType ) && unitType <= 0x7FFFFFFFu ) {
		g_BuildingCommandSlots.Remove( static_cast<int32_t>( buildingType ), BuildingCommandSlots::KIND_TRAIN, static_cast<int32_t>( unitType ) );
	}
}

// Techniques share the slots with units and are told apart by the kind, so unit 5 and technique 5
// are separate entries.
void BattleScriptInterface::BuildingEnableTechnique( int buildingType, int technique, bool on ) {
	if ( buildingType < 0 || !IsType( static_cast<uint32_t>( buildingType ) ) || TechniqueRow( technique ) == nullptr ) {
		return;
	}
	if ( on ) {
		g_BuildingCommandSlots.AddFirstFree( buildingType, BuildingCommandSlots::KIND_RESEARCH, technique );
	} else {
		g_BuildingCommandSlots.Remove( buildingType, BuildingCommandSlots::KIND_RESEARCH, technique );
	}
}

void BattleScriptInterface::BuildingGetBuildingCost( int buildingType, unsigned int &food, unsigned int &ore ) {
	ScriptBuildingCost( buildingType, food, ore );
}

// The count is written only when both player and type pass; otherwise the script's variable keeps
// its value.
void BattleScriptInterface::BuildingGetNumBuildingsOfType( unsigned int player, int buildingType, unsigned int &count ) {
	if ( player < SCRIPT_PLAYERS && buildingType >= 0 && IsType( static_cast<uint32_t>( buildingType ) ) ) {
		count = ScriptBuildingCount( player, static_cast<uint32_t>( buildingType ) );
	}
}

void BattleScriptInterface::BuildingGetFirstBuildingOfType( unsigned int player, int buildingType, unsigned int &buildingId ) {
	if ( player >= SCRIPT_PLAYERS || buildingType < 0 || !IsType( static_cast<uint32_t>( buildingType ) ) || !g_BuildingManager.IsInitialised() ) {
		return;
	}
	const Building *b = g_BuildingManager.GetFirstBuildingOfType( static_cast<int32_t>( player ), buildingType );
	// A valid question with no match writes NO_BUILDING, so a script can tell it from a refused
	// call, which writes nothing.
	buildingId = b != nullptr ? b->GetHandleWord() : NO_BUILDING;
}

// The drop-off types of the player's side (1 or 2); another side counts nothing.
void BattleScriptInterface::BuildingGetNumFoodDropOffBuildings( unsigned int player, unsigned int &count ) {
	// Cleared before the checks, so an unknown player or another side gives 0 and not a leftover
	// value.
	count = 0;
	const Player *p = ScriptPlayer( player );
	if ( p == nullptr || ( p->side != 1 && p->side != 2 ) ) {
		return;
	}
	// Adds up the player's buildings over the side's list of types: with two listed types of which
	// the player has 2 and 3, the count is 5.
	for ( const auto *n = g_SideFoodDropOffTypes[p->side].GetHeadNode(); n != nullptr; n = n->next ) {
		count += ScriptBuildingCount( player, static_cast<uint32_t>( n->data ) );
	}
}

// Called with a slot of the proximity index; data is the BuildingSearch that SearchAround passed
// on. It returns true on every path because a count has to see all candidates.
bool BattleScriptInterface::FindBuildingCountInRadiusFunc( uint32_t slot, void *data ) {
	BuildingSearch &s = *static_cast<BuildingSearch *>( data );
	const Building *b = g_BuildingManager.GetBuildingAt( slot );
	if ( b == nullptr || b->IsDead() ) {
		return true;
	}
	// 0xFFFFFFFF as player counts the buildings of every owner.
	if ( s.player != 0xFFFFFFFFu && static_cast<uint32_t>( b->GetOwner() ) != s.player ) {
		return true;
	}
	const float dx = b->position.x - s.x, dy = b->position.y - s.y;
	// Squares are compared, which spares the square root. The edge belongs to the circle: an
	// offset of (3, 4) with radius 5 gives 25 <= 25 and counts.
	s.result += dx * dx + dy * dy <= s.radius * s.radius ? 1u : 0u;
	return true;
}

// Wants the exact type and owner; the any-player value of the count has no special meaning here.
bool BattleScriptInterface::FindBuildingInRadiusFunc( uint32_t slot, void *data ) {
	BuildingSearch &s = *static_cast<BuildingSearch *>( data );
	const Building *b = g_BuildingManager.GetBuildingAt( slot );
	if ( b == nullptr || b->IsDead() || b->GetType() != s.type || static_cast<uint32_t>( b->GetOwner() ) != s.player ) {
		return true;
	}
	const float dx = b->position.x - s.x, dy = b->position.y - s.y;
	if ( dx * dx + dy * dy > s.radius * s.radius ) {
		return true;
	}
	// Returning false ends the search with the first match. That is the first in the index's
	// order, which need not be the nearest.
	s.result = b->GetHandleWord();
	return false;
}

void BattleScriptInterface::BuildingGetNumBuildingsNearWaypoint( unsigned int player, unsigned int waypoint, float radius, unsigned int &count ) {
	// A negative radius has to be refused here, since squaring would hide the sign: -5 would test
	// distances against 25.
	if ( !ScriptFinite( radius ) || radius < 0.0f ) {
		return;
	}
	BuildingSearch s;
	s.player = player;
	SearchAround( *this, waypoint, radius, FindBuildingCountInRadiusFunc, s );
	count = s.result;
}

void BattleScriptInterface::BuildingGetFirstBuildingOfTypeNearWaypoint( int buildingType, unsigned int player, unsigned int waypoint, float radius,
																		unsigned int &buildingId ) {
	if ( !ScriptFinite( radius ) || radius < 0.0f ) {
		return;
	}
	BuildingSearch s;
	s.player = player;
	s.type = buildingType;
	// Set before the search because the callback writes only on a match; the default of 0 would
	// otherwise be handed out as a handle.
	s.result = NO_BUILDING;
	SearchAround( *this, waypoint, radius, FindBuildingInRadiusFunc, s );
	buildingId = s.result;
}

unsigned int BattleScriptInterface::BuildingGetPlayerID( unsigned int buildingId ) {
	const Building *b = ResolveBuilding( buildingId );
	return b != nullptr ? static_cast<unsigned int>( b->GetOwner() ) : NO_BUILDING;
}

// An id that no longer resolves counts as killed, so the answer stays true after the dead building
// has been released. An id that never named a building is also reported as killed.
bool BattleScriptInterface::BuildingIsBuildingKilled( unsigned int buildingId ) {
	const Building *b = ResolveBuilding( buildingId );
	return b == nullptr || b->IsDead();
}

// The building is resolved before the waypoint is read. Whether a shot follows is left to the
// catapult manager, which receives the force flag unchanged.
void BattleScriptInterface::BuildingFireCatapult( unsigned int buildingId, unsigned int waypoint, bool force ) {
	Building *b = ResolveBuilding( buildingId );
	if ( b == nullptr ) {
		return;
	}
	float x = 0.0f, y = 0.0f, z = 0.0f;
	GetWaypoint( waypoint, x, y, z );
	g_CatapultManager.ScriptFire( b, Q_Vector( x, y, z, 1.0f ), force );
}

// This mode and the no-wait mode are held by the catapult manager for all catapults, so a script
// that turns one on must also turn it off.
void BattleScriptInterface::BuildingSetCatapultInCinematicMode( bool on ) {
	g_CatapultManager.SetCinematicMode( on );
}

void BattleScriptInterface::BuildingSetCatapultInNoWaitMode( bool on ) {
	g_CatapultManager.SetNoWaitMode( on );
}

void BattleScriptInterface::BuildingDeselectAll() {
	// Without the hook there is no selection to reach, and the call does nothing.
	if ( g_ScriptServices.deselectAllBuildings != nullptr ) {
		g_ScriptServices.deselectAllBuildings();
	}
}
