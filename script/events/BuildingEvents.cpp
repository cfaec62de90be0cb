/*
 * Holds the script events about single buildings, map objects, places of power and the giant
 * catapult, and the AppendWords method through which the Register methods build their records. A
 * check reads its words from the shared g_ScriptEventParams, resolves the handle anew and tests
 * the present state. It returns true when the record is finished, with or without firing, and
 * false to be asked again. Paired events share one worker that gets the event kind, such as
 * CheckHealth behind CheckHealthAbove and CheckHealthBelow. The catapult check is the exception:
 * its event comes back through ScriptRaiseCatapultEvent, which finds the record in
 * g_CatapultCheck.
 */
#include <cstring>

#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/CatapultManager.h"
#include "powers/PlaceOfPowerManager.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptEvent.h"
#include "script/ScriptServices.h"
#include "world/FogOfWar.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

/*
===============================================================================

	Building and map-object event conditions

	A building or object "resolves" while its handle is not stale or
	released; dead is the flammable object's dead state (dying or
	destroyed). Selection reads the synchronised selection of every player
	slot, never the local one; visibility reads the named player's fog.

===============================================================================
*/

namespace {

// Valid slots are 0..9. Words are unsigned, so one >= test also refuses a negative player, which
// arrives as a huge number.
constexpr uint32_t NUM_SCRIPT_PLAYERS = 10;

// The record whose catapult check runs: the catapult manager raises its event through it.
ScriptEvent *g_CatapultCheck = nullptr;

// Null covers three cases: no manager yet, a stale handle and a released building. A dead building
// still resolves, so callers that care must ask IsDead themselves. Callers read null differently:
// the killed and destroyed checks take it as met, the health and sight checks as not yet.
Building *ResolveBuilding( uint32_t handle ) {
	if ( !g_BuildingManager.IsInitialised() ) {
		return nullptr;
	}
	Building *b = g_BuildingManager.Resolve( ObjectHandle( handle ) );
	return b != nullptr && !b->IsReleased() ? b : nullptr;
}

// Same contract as ResolveBuilding, but with no test that the manager is initialised.
Object *ResolveObject( uint32_t handle ) {
	Object *o = g_ObjectManager.Resolve( ObjectHandle( handle ) );
	return o != nullptr && !o->IsReleased() ? o : nullptr;
}

// The building is some player's synchronised selected building.
bool IsSelectedBySomePlayer( uint32_t handle ) {
	// Without the selection service nothing counts as selected, so a deselected record on a
	// building that resolves is met.
	if ( g_ScriptServices.getPlayerBuilding == nullptr ) {
		return false;
	}
	for ( uint32_t p = 0; p < NUM_SCRIPT_PLAYERS; p++ ) {
		if ( g_ScriptServices.getPlayerBuilding( static_cast<int32_t>( p ) ) == handle ) {
			return true;
		}
	}
	return false;
}

// Makes a float percentage fit an event word: 33.9 gives 33 and -1.7 gives 0xFFFFFFFF, the bits of
// -1. Values outside the int32 range, and NaN, which fails both comparisons, give 0x80000000
// because casting them would be undefined behaviour.
uint32_t TowardZero( float value ) {
	if ( !( value > -2147483648.0f && value < 2147483648.0f ) ) {
		return 0x80000000u;
	}
	return static_cast<uint32_t>( static_cast<int32_t>( value ) );
}

// Whether the player owns one of the places of power hosted by the building (or object) of the handle.
bool OwnsPlaceAt( uint32_t handle, bool building, uint32_t player ) {
	if ( !g_PlaceOfPowerManager.IsInitialised() ) {
		return false;
	}
	// A host can appear in several entries, so the walk goes on past a place owned by someone else
	// and ends at the first match. An owner of -1 casts to 0xFFFFFFFF and equals no slot in 0..9.
	for ( const PlaceOfPower *p = g_PlaceOfPowerManager.GetFirst(); p != nullptr; p = g_PlaceOfPowerManager.GetNext( p ) ) {
		const uint32_t host = building ? p->hostBuilding : p->hostObject;
		if ( host == handle && static_cast<uint32_t>( p->owner ) == player ) {
			return true;
		}
	}
	return false;
}

// These readers take the words in stored order and test for a short block once, after the last
// read. On false the outputs are not to be used, and the checks end the record without firing.
bool ReadOne( uint32_t &a ) {
	a = g_ScriptEventParams.GetWord();
	return !g_ScriptEventParams.ReadShort();
}

bool ReadTwo( uint32_t &a, uint32_t &b ) {
	a = g_ScriptEventParams.GetWord();
	b = g_ScriptEventParams.GetWord();
	return !g_ScriptEventParams.ReadShort();
}

// Pairs with registrations that store a handle and then FloatWord of the value.
bool ReadWordFloat( uint32_t &a, float &b ) {
	a = g_ScriptEventParams.GetWord();
	b = g_ScriptEventParams.GetFloat();
	return !g_ScriptEventParams.ReadShort();
}

// Serves both selection events by comparing the state with the wanted one. For the deselected kind
// and an unselected building the test is false != false, so it fires. This is a state and not a
// change: a building that nobody has ever selected meets the deselected event at the first check.
bool CheckSelection( ScriptEvent &event, uint32_t kind ) {
	uint32_t handle;
	if ( !ReadOne( handle ) ) {
		return true;
	}
	if ( ResolveBuilding( handle ) == nullptr || IsSelectedBySomePlayer( handle ) != ( kind == BSE_BUILDING_SELECTED ) ) {
		return false;
	}
	event.Fire( kind, handle, 0 );
	return true;
}

bool CheckSelected( ScriptEvent &event, bool ) {
	return CheckSelection( event, BSE_BUILDING_SELECTED );
}

bool CheckDeselected( ScriptEvent &event, bool ) {
	return CheckSelection( event, BSE_BUILDING_DESELECTED );
}

// A dead building that still resolves is enough, and so is a handle that no longer resolves;
// otherwise a building removed between two checks would leave the record waiting for good.
bool CheckKilled( ScriptEvent &event, bool ) {
	uint32_t handle;
	if ( !ReadOne( handle ) ) {
		return true;
	}
	const Building *b = ResolveBuilding( handle );
	if ( b != nullptr && !b->IsDead() ) {
		return false;
	}
	event.Fire( BSE_BUILDING_KILLED, handle, 0 );
	return true;
}

// Stricter than CheckKilled: a building that is dead but still resolves keeps this record waiting
// until its handle is gone.
bool CheckDestroyed( ScriptEvent &event, bool ) {
	uint32_t handle;
	if ( !ReadOne( handle ) ) {
		return true;
	}
	if ( ResolveBuilding( handle ) != nullptr ) {
		return false;
	}
	event.Fire( BSE_BUILDING_DESTROYED, handle, 0 );
	return true;
}

// Both comparisons are strict, so a building at exactly the registered hit points meets neither
// event. A building that does not resolve leaves the record waiting.
bool CheckHealth( ScriptEvent &event, uint32_t kind ) {
	uint32_t handle, hitPoints;
	if ( !ReadTwo( handle, hitPoints ) ) {
		return true;
	}
	const Building *b = ResolveBuilding( handle );
	if ( b == nullptr ) {
		return false;
	}
	// The limit is stored as a whole number and converted by value here, whereas the percentage
	// events carry float bits.
	const float value = static_cast<float>( hitPoints );
	if ( !( kind == BSE_BUILDING_HEALTH_ABOVE ? b->GetHitPoints() > value : b->GetHitPoints() < value ) ) {
		return false;
	}
	event.Fire( kind, handle, hitPoints );
	return true;
}

bool CheckHealthAbove( ScriptEvent &event, bool ) {
	return CheckHealth( event, BSE_BUILDING_HEALTH_ABOVE );
}

bool CheckHealthBelow( ScriptEvent &event, bool ) {
	return CheckHealth( event, BSE_BUILDING_HEALTH_BELOW );
}

// Like CheckHealth, but on a 0..100 scale: a fraction of 0.5 becomes 50, which is neither above
// nor below a limit of 50.
bool CheckHealthPercent( ScriptEvent &event, uint32_t kind ) {
	uint32_t handle;
	float	 percent;
	if ( !ReadWordFloat( handle, percent ) ) {
		return true;
	}
	const Building *b = ResolveBuilding( handle );
	if ( b == nullptr ) {
		return false;
	}
	const float now = b->GetHealthFraction() * 100.0f;
	// The negated form sends a NaN limit to the waiting side, since every comparison with NaN is
	// false.
	if ( !( kind == BSE_BUILDING_HEALTH_ABOVE_PERCENTAGE ? now > percent : now < percent ) ) {
		return false;
	}
	// The event carries the registered limit without its fraction, not the health that was
	// measured.
	event.Fire( kind, handle, TowardZero( percent ) );
	return true;
}

bool CheckHealthAbovePercent( ScriptEvent &event, bool ) {
	return CheckHealthPercent( event, BSE_BUILDING_HEALTH_ABOVE_PERCENTAGE );
}

bool CheckHealthBelowPercent( ScriptEvent &event, bool ) {
	return CheckHealthPercent( event, BSE_BUILDING_HEALTH_BELOW_PERCENTAGE );
}

// Fires at the first check at which the building exists; its production is not looked at.
bool CheckDoneTraining( ScriptEvent &event, bool ) {
	uint32_t handle;
	if ( !ReadOne( handle ) ) {
		return true;
	}
	if ( ResolveBuilding( handle ) == nullptr ) {
		return false;
	}
	event.Fire( BSE_BUILDING_DONE_TRAINING, handle, 0 );
	return true;
}

// Only the point at the building's position is looked up in the fog, not its whole footprint. The
// player is range-checked before the cast and the fog lookup.
bool CheckInLOS( ScriptEvent &event, bool ) {
	uint32_t handle, player;
	if ( !ReadTwo( handle, player ) ) {
		return true;
	}
	const Building *b = ResolveBuilding( handle );
	if ( b == nullptr || player >= NUM_SCRIPT_PLAYERS || !g_FogOfWar.IsPointVisible( static_cast<int32_t>( player ), b->position.x, b->position.y ) ) {
		return false;
	}
	event.Fire( BSE_BUILDING_IN_LOS, handle, player );
	return true;
}

// Keeps the record without ever firing it and does not read its words. CheckForestAlert, by
// contrast, ends its record at once.
bool CheckNever( ScriptEvent &, bool ) {
	return false;
}

// No emptiness test is defined: the record goes silently with its building.
bool CheckIsEmpty( ScriptEvent &, bool ) {
	uint32_t handle;
	return !ReadOne( handle ) || ResolveBuilding( handle ) == nullptr;
}

// Follows the rule of CheckKilled for objects: dead or no longer resolving both count.
bool CheckObjectDestroyed( ScriptEvent &event, bool ) {
	uint32_t handle;
	if ( !ReadOne( handle ) ) {
		return true;
	}
	const Object *o = ResolveObject( handle );
	if ( o != nullptr && !o->IsDead() ) {
		return false;
	}
	event.Fire( BSE_OBJECT_DESTROYED, handle, 0 );
	return true;
}

// Unlike the health checks, these comparisons include equality, so a fire value exactly at the
// limit meets both events. The event's second word is 0, not the limit.
bool CheckFire( ScriptEvent &event, uint32_t kind ) {
	uint32_t handle;
	float	 value;
	if ( !ReadWordFloat( handle, value ) ) {
		return true;
	}
	const Building *b = ResolveBuilding( handle );
	if ( b == nullptr ) {
		return false;
	}
	const float fire = b->GetFireValue();
	if ( !( kind == BSE_BUILDING_FIRE_ABOVE_VALUE ? fire >= value : fire <= value ) ) {
		return false;
	}
	event.Fire( kind, handle, 0 );
	return true;
}

bool CheckFireAbove( ScriptEvent &event, bool ) {
	return CheckFire( event, BSE_BUILDING_FIRE_ABOVE_VALUE );
}

bool CheckFireBelow( ScriptEvent &event, bool ) {
	return CheckFire( event, BSE_BUILDING_FIRE_BELOW_VALUE );
}

// Guards the checks that ask the building manager about a player and type. The order matters: the
// slot is bounded before IsPlayerActive gets it.
bool IsCountedPlayerAndType( uint32_t player, uint32_t type ) {
	return player < NUM_SCRIPT_PLAYERS && type < static_cast<uint32_t>( BuildingManager::NUM_TYPES ) &&
		   g_PlayerManager.IsPlayerActive( static_cast<int32_t>( player ) );
}

// The third word is the player's count of the type at registration.
bool CheckPlacement( ScriptEvent &event, bool ) {
	uint32_t player, type;
	if ( !ReadTwo( player, type ) ) {
		return true;
	}
	// This third read follows ReadTwo, so the block has to be tested for shortness again.
	const uint32_t baseline = g_ScriptEventParams.GetWord();
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	// The count has to rise above the baseline, not merely gain a building: with a baseline of 2,
	// losing one and completing one gives 2 and waits, and a third fires. ScriptBuildingCount
	// reads complete buildings, so a site still in progress does not raise it.
	if ( !IsCountedPlayerAndType( player, type ) ||
		 ScriptBuildingCount( player, type ) <= baseline ) {
		return false;
	}
	event.Fire( BSE_BUILDING_PLACEMENT, player, type );
	return true;
}

// Looks at the present state, so a building already in progress at registration fires at the first
// check, and one begun and finished between two checks is not seen.
bool CheckConstructing( ScriptEvent &event, bool ) {
	uint32_t player, type;
	if ( !ReadTwo( player, type ) ) {
		return true;
	}
	if ( !IsCountedPlayerAndType( player, type ) ||
		 !g_BuildingManager.HasBuildingInProgress( static_cast<int32_t>( player ), static_cast<int32_t>( type ) ) ) {
		return false;
	}
	event.Fire( BSE_BUILDING_TYPE_IS_CONSTRUCTING, player, type );
	return true;
}

// Nothing raises a forest alert: the record goes at its first check.
bool CheckForestAlert( ScriptEvent &, bool ) {
	return true;
}

// Serves the four gained and lost events. The kind is split into two flags, where the place is
// hosted and which outcome is wanted, and everything after works from these.
bool CheckPlace( ScriptEvent &event, uint32_t kind ) {
	uint32_t player, handle;
	if ( !ReadTwo( player, handle ) ) {
		return true;
	}
	const bool building = kind == BSE_PLAYER_GAINED_PLACE_OF_POWER_AT_BUILDING || kind == BSE_PLAYER_LOST_PLACE_OF_POWER_AT_BUILDING;
	const bool gained = kind == BSE_PLAYER_GAINED_PLACE_OF_POWER_AT_OBJECT || kind == BSE_PLAYER_GAINED_PLACE_OF_POWER_AT_BUILDING;
	bool	   gone;
	if ( building ) {
		const Building *b = ResolveBuilding( handle );
		gone = b == nullptr || b->IsDead();
	} else {
		const Object *o = ResolveObject( handle );
		gone = o == nullptr || o->IsDead();
	}
	// With the host dead or gone the outcome is settled: the place counts as lost, so a lost
	// record fires, while a gained record could no longer be met and ends silently.
	if ( gone ) {
		if ( !gained ) {
			event.Fire( kind, player, handle );
		}
		return true;
	}
	// A gained record needs ownership and a lost record needs its absence. Nothing remembers an
	// earlier owner, so a lost record for a player who never held the place fires at its first
	// check.
	if ( OwnsPlaceAt( handle, building, player ) != gained ) {
		return false;
	}
	event.Fire( kind, player, handle );
	return true;
}

bool CheckGainedAtObject( ScriptEvent &event, bool ) {
	return CheckPlace( event, BSE_PLAYER_GAINED_PLACE_OF_POWER_AT_OBJECT );
}

bool CheckGainedAtBuilding( ScriptEvent &event, bool ) {
	return CheckPlace( event, BSE_PLAYER_GAINED_PLACE_OF_POWER_AT_BUILDING );
}

bool CheckLostAtObject( ScriptEvent &event, bool ) {
	return CheckPlace( event, BSE_PLAYER_LOST_PLACE_OF_POWER_AT_OBJECT );
}

bool CheckLostAtBuilding( ScriptEvent &event, bool ) {
	return CheckPlace( event, BSE_PLAYER_LOST_PLACE_OF_POWER_AT_BUILDING );
}

// The catapult manager's check raises event 70 through g_CatapultServices, which fires this record.
bool CheckCatapultReady( ScriptEvent &event, bool ) {
	uint32_t handle;
	if ( !ReadOne( handle ) ) {
		return true;
	}
	// Set just before the call and cleared just after, because ScriptRaiseCatapultEvent has no
	// other way to know which record to fire. While it is null, a raised event reaches no record.
	g_CatapultCheck = &event;
	const CatapultReadyCheck r = g_CatapultManager.CheckReadyToFire( handle );
	g_CatapultCheck = nullptr;
	// Every answer except CATAPULT_NOT_READY ends the record; firing it is left to the raised
	// event.
	return r != CATAPULT_NOT_READY;
}

// A building that is already complete at registration fires at the first check. One that does not
// resolve keeps the record waiting.
bool CheckFullyConstructed( ScriptEvent &event, bool ) {
	uint32_t handle;
	if ( !ReadOne( handle ) ) {
		return true;
	}
	const Building *b = ResolveBuilding( handle );
	if ( b == nullptr || !b->IsComplete() ) {
		return false;
	}
	event.Fire( BSE_BUILDING_HAS_BEEN_FULLY_CONSTRUCTED, handle, 0 );
	return true;
}

bool CheckObjectInLOS( ScriptEvent &event, bool ) {
	uint32_t handle, player;
	if ( !ReadTwo( handle, player ) ) {
		return true;
	}
	const Object *o = ResolveObject( handle );
	// An object that is gone ends the record silently, where CheckInLOS keeps waiting for a
	// building.
	if ( o == nullptr ) {
		return true;
	}
	if ( player >= NUM_SCRIPT_PLAYERS ) {
		return false;
	}
	const int32_t viewer = static_cast<int32_t>( player );
	// An object that hides until seen is held back from a viewer who is neither allied with its
	// owner nor has seen it. Allies pass this test, but the fog test below still applies to them.
	if ( !g_PlayerManager.AreAllies( o->GetOwner(), viewer ) && o->IsHiddenUntilSeen() && !o->IsSeenByPlayer( viewer ) ) {
		return false;
	}
	if ( !g_FogOfWar.IsPointVisible( viewer, o->position.x, o->position.y ) ) {
		return false;
	}
	event.Fire( BSE_OBJECT_IN_LOS, handle, player );
	return true;
}

// Strict at the limit like CheckHealthPercent, but an object that no longer resolves ends the
// record instead of leaving it to wait.
bool CheckObjectHealth( ScriptEvent &event, uint32_t kind ) {
	uint32_t handle;
	float	 percent;
	if ( !ReadWordFloat( handle, percent ) ) {
		return true;
	}
	const Object *o = ResolveObject( handle );
	if ( o == nullptr ) {
		return true;
	}
	const float now = o->GetHealthFraction() * 100.0f;
	if ( !( kind == BSE_OBJECT_HEALTH_BELOW_PERCENTAGE ? now < percent : now > percent ) ) {
		return false;
	}
	event.Fire( kind, handle, TowardZero( percent ) );
	return true;
}

bool CheckObjectHealthBelow( ScriptEvent &event, bool ) {
	return CheckObjectHealth( event, BSE_OBJECT_HEALTH_BELOW_PERCENTAGE );
}

bool CheckObjectHealthAbove( ScriptEvent &event, bool ) {
	return CheckObjectHealth( event, BSE_OBJECT_HEALTH_ABOVE_PERCENTAGE );
}

// IsFalling is the one movement tested. A missing object leaves the record waiting.
bool CheckObjectMoving( ScriptEvent &event, bool ) {
	uint32_t handle;
	if ( !ReadOne( handle ) ) {
		return true;
	}
	const Object *o = ResolveObject( handle );
	if ( o == nullptr || !o->IsFalling() ) {
		return false;
	}
	event.Fire( BSE_OBJECT_MOVING, handle, 0 );
	return true;
}

// Stores the float's bits unchanged so that fractions survive; memcpy does this without breaking
// the aliasing rules.
uint32_t FloatWord( float value ) {
	uint32_t w;
	std::memcpy( &w, &value, sizeof( w ) );
	return w;
}

} // namespace

// Shared with the production check of the player events and with RegisterBuildingPlacement.
// Arguments out of range and an uninitialised manager all give 0, so callers cannot tell them from
// a player without such a building.
uint32_t ScriptBuildingCount( uint32_t player, uint32_t type ) {
	if ( player >= NUM_SCRIPT_PLAYERS || type >= static_cast<uint32_t>( BuildingManager::NUM_TYPES ) || !g_BuildingManager.IsInitialised() ) {
		return 0;
	}
	return g_BuildingManager.GetCompleteBuildingCount( static_cast<int32_t>( player ), static_cast<int32_t>( type ) );
}

// Does nothing outside a running CheckCatapultReady or for another event number. Inside one it
// fires that check's record with the building and word it was given.
void ScriptRaiseCatapultEvent( int32_t event, uint32_t building, uint32_t word ) {
	if ( g_CatapultCheck != nullptr && event == BSE_GIANT_CATAPULT_READY_TO_FIRE ) {
		g_CatapultCheck->Fire( BSE_GIANT_CATAPULT_READY_TO_FIRE, building, word );
	}
}

// Null tells GetScriptEventCondition to go on to the next table. A new kind needs a case here as
// well as a Register method, or its check is not found.
ScriptEventCondition GetBuildingEventCondition( uint32_t kind ) {
	switch ( kind ) {
		case BSE_BUILDING_SELECTED:
			return CheckSelected;
		case BSE_BUILDING_DESELECTED:
			return CheckDeselected;
		case BSE_BUILDING_KILLED:
			return CheckKilled;
		case BSE_BUILDING_HEALTH_ABOVE:
			return CheckHealthAbove;
		case BSE_BUILDING_HEALTH_BELOW:
			return CheckHealthBelow;
		case BSE_BUILDING_HEALTH_ABOVE_PERCENTAGE:
			return CheckHealthAbovePercent;
		case BSE_BUILDING_HEALTH_BELOW_PERCENTAGE:
			return CheckHealthBelowPercent;
		case BSE_BUILDING_DONE_TRAINING:
			return CheckDoneTraining;
		case BSE_BUILDING_IN_LOS:
			return CheckInLOS;
		case BSE_UNIT_ENTERED_BUILDING:
			return CheckNever;
		case BSE_BUILDING_IS_EMPTY:
			return CheckIsEmpty;
		case BSE_OBJECT_DESTROYED:
			return CheckObjectDestroyed;
		case BSE_BUILDING_FIRE_ABOVE_VALUE:
			return CheckFireAbove;
		case BSE_BUILDING_FIRE_BELOW_VALUE:
			return CheckFireBelow;
		case BSE_BUILDING_PLACEMENT:
			return CheckPlacement;
		case BSE_BUILDING_TYPE_IS_CONSTRUCTING:
			return CheckConstructing;
		case BSE_FOREST_ALERT_TRIGGERED:
			return CheckForestAlert;
		case BSE_PLAYER_GAINED_PLACE_OF_POWER_AT_OBJECT:
			return CheckGainedAtObject;
		case BSE_PLAYER_GAINED_PLACE_OF_POWER_AT_BUILDING:
			return CheckGainedAtBuilding;
		case BSE_PLAYER_LOST_PLACE_OF_POWER_AT_OBJECT:
			return CheckLostAtObject;
		case BSE_PLAYER_LOST_PLACE_OF_POWER_AT_BUILDING:
			return CheckLostAtBuilding;
		case BSE_GIANT_CATAPULT_READY_TO_FIRE:
			return CheckCatapultReady;
		case BSE_BUILDING_HAS_BEEN_FULLY_CONSTRUCTED:
			return CheckFullyConstructed;
		case BSE_OBJECT_IN_LOS:
			return CheckObjectInLOS;
		case BSE_OBJECT_HEALTH_BELOW_PERCENTAGE:
			return CheckObjectHealthBelow;
		case BSE_OBJECT_HEALTH_ABOVE_PERCENTAGE:
			return CheckObjectHealthAbove;
		case BSE_OBJECT_MOVING:
			return CheckObjectMoving;
		case BSE_BUILDING_DESTROYED:
			return CheckDestroyed;
		default:
			return nullptr;
	}
}

// Builds a record for all the Register methods here and in the area and player events. The
// position of a word in the list is its only label, so a list and the reads in its check have to
// change together.
void BattleScriptInterface::AppendWords( uint32_t kind, std::initializer_list<uint32_t> words ) {
	ScriptEvent *e = new ScriptEvent;
	// The parameter block is shared, so it is reset before the words go in, and SetParams comes
	// after them because it is handed only the kind.
	g_ScriptEventParams.ResetWrite();
	for ( uint32_t w : words ) {
		g_ScriptEventParams.PutWord( w );
	}
	e->SetParams( kind );
	// The new event is passed on here and not touched again in this method.
	AppendEvent( e );
}

void BattleScriptInterface::RegisterBuildingSelected( unsigned int buildingId ) {
	AppendWords( BSE_BUILDING_SELECTED, { buildingId } );
}

void BattleScriptInterface::RegisterBuildingDeselected( unsigned int buildingId ) {
	AppendWords( BSE_BUILDING_DESELECTED, { buildingId } );
}

void BattleScriptInterface::RegisterBuildingKilled( unsigned int buildingId ) {
	AppendWords( BSE_BUILDING_KILLED, { buildingId } );
}

void BattleScriptInterface::RegisterBuildingHealthAbove( unsigned int buildingId, unsigned int hitPoints ) {
	AppendWords( BSE_BUILDING_HEALTH_ABOVE, { buildingId, hitPoints } );
}

void BattleScriptInterface::RegisterBuildingHealthBelow( unsigned int buildingId, unsigned int hitPoints ) {
	AppendWords( BSE_BUILDING_HEALTH_BELOW, { buildingId, hitPoints } );
}

void BattleScriptInterface::RegisterBuildingHealthAbovePercentage( unsigned int buildingId, float percent ) {
	AppendWords( BSE_BUILDING_HEALTH_ABOVE_PERCENTAGE, { buildingId, FloatWord( percent ) } );
}

// The percentage is on a 0..100 scale, as CheckHealthPercent multiplies the fraction by 100.
void BattleScriptInterface::RegisterBuildingHealthBelowPercentage( unsigned int buildingId, float percent ) {
	AppendWords( BSE_BUILDING_HEALTH_BELOW_PERCENTAGE, { buildingId, FloatWord( percent ) } );
}

void BattleScriptInterface::RegisterBuildingDoneTraining( unsigned int buildingId ) {
	AppendWords( BSE_BUILDING_DONE_TRAINING, { buildingId } );
}

void BattleScriptInterface::RegisterBuildingInLOS( unsigned int buildingId, unsigned int player ) {
	AppendWords( BSE_BUILDING_IN_LOS, { buildingId, player } );
}

// Takes a record that CheckNever keeps without firing.
void BattleScriptInterface::RegisterUnitEnteredBuilding( unsigned int a, unsigned int b ) {
	AppendWords( BSE_UNIT_ENTERED_BUILDING, { a, b } );
}

void BattleScriptInterface::RegisterBuildingIsEmpty( unsigned int buildingId ) {
	AppendWords( BSE_BUILDING_IS_EMPTY, { buildingId } );
}

// Only an object that resolves now gets a record.
void BattleScriptInterface::RegisterObjectDestroyed( unsigned int objectId ) {
	// CheckObjectDestroyed treats an unresolved handle as destroyed, so without this test an
	// unknown object would fire at the first check.
	if ( ResolveObject( objectId ) != nullptr ) {
		AppendWords( BSE_OBJECT_DESTROYED, { objectId } );
	}
}

void BattleScriptInterface::RegisterBuildingFireAboveValue( unsigned int buildingId, float value ) {
	AppendWords( BSE_BUILDING_FIRE_ABOVE_VALUE, { buildingId, FloatWord( value ) } );
}

void BattleScriptInterface::RegisterBuildingFireBelowValue( unsigned int buildingId, float value ) {
	AppendWords( BSE_BUILDING_FIRE_BELOW_VALUE, { buildingId, FloatWord( value ) } );
}

// Takes the baseline now, so that CheckPlacement ignores buildings completed before registration.
// For arguments out of range it is 0.
void BattleScriptInterface::RegisterBuildingPlacement( unsigned int player, unsigned int buildingType ) {
	AppendWords( BSE_BUILDING_PLACEMENT, { player, buildingType, ScriptBuildingCount( player, buildingType ) } );
}

void BattleScriptInterface::RegisterBuildingTypeIsConstructing( unsigned int player, unsigned int buildingType ) {
	AppendWords( BSE_BUILDING_TYPE_IS_CONSTRUCTING, { player, buildingType } );
}

// The object is stored, but CheckForestAlert ends the record without reading it.
void BattleScriptInterface::RegisterForestAlertTriggered( unsigned int objectId ) {
	AppendWords( BSE_FOREST_ALERT_TRIGGERED, { objectId } );
}

void BattleScriptInterface::RegisterPlayerGainedPlaceOfPowerAtObject( unsigned int player, unsigned int objectId ) {
	AppendWords( BSE_PLAYER_GAINED_PLACE_OF_POWER_AT_OBJECT, { player, objectId } );
}

void BattleScriptInterface::RegisterPlayerGainedPlaceOfPowerAtBuilding( unsigned int player, unsigned int buildingId ) {
	AppendWords( BSE_PLAYER_GAINED_PLACE_OF_POWER_AT_BUILDING, { player, buildingId } );
}

// If the player does not own the place now, this fires at the first check.
void BattleScriptInterface::RegisterPlayerLostPlaceOfPowerAtObject( unsigned int player, unsigned int objectId ) {
	AppendWords( BSE_PLAYER_LOST_PLACE_OF_POWER_AT_OBJECT, { player, objectId } );
}

void BattleScriptInterface::RegisterPlayerLostPlaceOfPowerAtBuilding( unsigned int player, unsigned int buildingId ) {
	AppendWords( BSE_PLAYER_LOST_PLACE_OF_POWER_AT_BUILDING, { player, buildingId } );
}

void BattleScriptInterface::RegisterGiantCatapultReadyToFire( unsigned int buildingId ) {
	AppendWords( BSE_GIANT_CATAPULT_READY_TO_FIRE, { buildingId } );
}

void BattleScriptInterface::RegisterBuildingHasBeenFullyConstructed( unsigned int buildingId ) {
	AppendWords( BSE_BUILDING_HAS_BEEN_FULLY_CONSTRUCTED, { buildingId } );
}

void BattleScriptInterface::RegisterObjectInLOS( unsigned int objectId, unsigned int player ) {
	AppendWords( BSE_OBJECT_IN_LOS, { objectId, player } );
}

void BattleScriptInterface::RegisterObjectHealthBelowPercentage( unsigned int objectId, float percent ) {
	AppendWords( BSE_OBJECT_HEALTH_BELOW_PERCENTAGE, { objectId, FloatWord( percent ) } );
}

void BattleScriptInterface::RegisterObjectHealthAbovePercentage( unsigned int objectId, float percent ) {
	AppendWords( BSE_OBJECT_HEALTH_ABOVE_PERCENTAGE, { objectId, FloatWord( percent ) } );
}

void BattleScriptInterface::RegisterObjectMoving( unsigned int objectId ) {
	AppendWords( BSE_OBJECT_MOVING, { objectId } );
}

// Fires later than RegisterBuildingKilled when a dead building still resolves for a while.
void BattleScriptInterface::RegisterBuildingDestroyed( unsigned int buildingId ) {
	AppendWords( BSE_BUILDING_DESTROYED, { buildingId } );
}
