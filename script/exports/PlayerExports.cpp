/*
 * Lets scripts read and change player state by slot, and keeps the waypoints and vectors that
 * scripts create. Player calls first resolve the slot; when that fails, setters do nothing and
 * getters leave the caller's variable as it was. Colour, population capacity and techniques also
 * need the player to be active, while names, battle gear, resources and score settings do not.
 * Waypoints and vectors live in two arrays of the interface object, and a script's id is the index
 * into one of them.
 */
#include <vector>

#include "app/GameClock.h"
#include "base/Q_Color.h"
#include "base/Q_String.h"
#include "database/DatLoader.h"
#include "powers/TechniqueManager.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptExportSupport.h"
#include "script/ScriptManager.h"
#include "script/ScriptServices.h"
#include "world/PlayerManager.h"

namespace {

// ScriptPlayer is asked first, so IsPlayerActive sees only slots it has accepted.
Player *ActivePlayer( uint32_t slot ) {
	Player *p = ScriptPlayer( slot );
	return p != nullptr && g_PlayerManager.IsPlayerActive( static_cast<int32_t>( slot ) ) ? p : nullptr;
}

bool IsLocal( uint32_t slot ) {
	return static_cast<int32_t>( slot ) == g_PlayerManager.GetLocalPlayerSlot();
}

} // namespace

void BattleScriptInterface::PlayerSetTeamColor( unsigned int player, const Q_Color &colour ) {
	if ( Player *p = ActivePlayer( player ) ) {
		p->color = colour;
	}
}

// The colour keeps its old value when the player is missing or inactive, so a script should set it
// before the call.
void BattleScriptInterface::PlayerGetTeamColor( unsigned int player, Q_Color &colour ) {
	if ( const Player *p = ActivePlayer( player ) ) {
		colour = p->color;
	}
}

/*
================
BattleScriptInterface::PlayerSetPopulationCapacity

The usable capacity stops at the game's population limit.
================
*/
void BattleScriptInterface::PlayerSetPopulationCapacity( unsigned int player, unsigned int capacity ) {
	if ( Player *p = ActivePlayer( player ) ) {
		p->SetPopulationCapacity( capacity );
	}
}

void BattleScriptInterface::PlayerAddTechnique( unsigned int player, unsigned int technique ) {
	// The range test is made on the unsigned value, so a negative number from a script, which
	// arrives as a huge one, is refused before the cast.
	if ( ActivePlayer( player ) == nullptr || technique >= Player::NUM_TECHNIQUES || !g_TechniqueManager.IsInitialised() ) {
		return;
	}
	// The technique comes first here and the player second, the reverse of the export; both are
	// plain integers, so the compiler would not notice a swap.
	g_TechniqueManager.GiveTechnique( static_cast<int32_t>( technique ), static_cast<int32_t>( player ) );
}

void BattleScriptInterface::PlayerPurchaseBattleGear( unsigned int player, unsigned int gear, bool purchased ) {
	Player *p = ScriptPlayer( player );
	if ( p != nullptr && gear < Player::NUM_BATTLE_GEAR ) {
		p->PurchaseBattleGear( gear, purchased );
	}
}

// False covers a missing player, a gear number out of range and gear not purchased alike.
bool BattleScriptInterface::PlayerHasPlayerPurchasedBattleGear( unsigned int player, unsigned int gear ) {
	const Player *p = ScriptPlayer( player );
	return p != nullptr && gear < Player::NUM_BATTLE_GEAR && p->HasPurchasedBattleGear( gear );
}

/*
================
BattleScriptInterface::PlayerSetName

The interface text row's text; empty when the text id has no text. Names
are presentation: no simulation state reads them.
================
*/
void BattleScriptInterface::PlayerSetName( unsigned int player, int text ) {
	Player	 *p = ScriptPlayer( player );
	const int table = 73;
	// The argument is a row of table 73, not a text id. All bounds are tested before the row is
	// fetched, because the returned pointer is used without a null test.
	if ( p == nullptr || text < 0 || g_DatabaseTables[table] == nullptr || static_cast<uint32_t>( text ) >= g_DatabaseTableLengths[table] ) {
		return;
	}
	const OneValueRecord *row = DatLoader::GetInterfaceText( text );
	// An absent row keeps the player's present name, whereas a present row without a usable text,
	// handled below, empties it.
	if ( !row->IsPresent() ) {
		return;
	}
	Q_String name;
	// The second step of the lookup: the row's value1 is the text id. Row 5 holding 1200, for
	// example, asks for text 1200.
	if ( row->value1 < 0 || g_ScriptServices.getText == nullptr || !g_ScriptServices.getText( static_cast<uint32_t>( row->value1 ), name ) ) {
		name.Clear();
	}
	p->name = name;
}

void BattleScriptInterface::PlayerSetNameAsProfileName( unsigned int player ) {
	Player *p = ScriptPlayer( player );
	if ( p == nullptr || g_ScriptServices.getLastProfileName == nullptr ) {
		return;
	}
	Q_String name;
	g_ScriptServices.getLastProfileName( name );
	p->name = name;
}

void BattleScriptInterface::ResourceSetFoodCapacity( unsigned int player, unsigned int capacity ) {
	if ( Player *p = ScriptPlayer( player ) ) {
		p->SetFoodCapacity( capacity );
	}
}

void BattleScriptInterface::ResourceSetFood( unsigned int player, unsigned int amount ) {
	if ( Player *p = ScriptPlayer( player ) ) {
		p->SetFood( amount );
	}
}

void BattleScriptInterface::ResourceGetFood( unsigned int player, unsigned int &food ) {
	if ( const Player *p = ScriptPlayer( player ) ) {
		food = p->food;
	}
}

void BattleScriptInterface::ResourceAddFood( unsigned int player, unsigned int amount ) {
	if ( Player *p = ScriptPlayer( player ) ) {
		// Adding goes through the player with the current game time, whereas ResourceSetFood
		// passes only the new amount. Ore follows the same pattern.
		p->AddFood( amount, true, g_GameClock.GetGameTime() );
	}
}

void BattleScriptInterface::ResourceSetOreCapacity( unsigned int player, unsigned int capacity ) {
	if ( Player *p = ScriptPlayer( player ) ) {
		p->SetOreCapacity( capacity );
	}
}

void BattleScriptInterface::ResourceSetOre( unsigned int player, unsigned int amount ) {
	if ( Player *p = ScriptPlayer( player ) ) {
		p->SetOre( amount );
	}
}

void BattleScriptInterface::ResourceGetOre( unsigned int player, unsigned int &ore ) {
	if ( const Player *p = ScriptPlayer( player ) ) {
		ore = p->ore;
	}
}

void BattleScriptInterface::ResourceAddOre( unsigned int player, unsigned int amount ) {
	if ( Player *p = ScriptPlayer( player ) ) {
		p->AddOre( amount, true, g_GameClock.GetGameTime() );
	}
}

// The local flag only chooses whether the level-up sound plays.
void BattleScriptInterface::ResourceAddPower( unsigned int player, unsigned int levels ) {
	if ( Player *p = ScriptPlayer( player ) ) {
		p->AddPower( levels, IsLocal( player ) );
	}
}

void BattleScriptInterface::ResourceGetPower( unsigned int player, unsigned int &levels ) {
	if ( const Player *p = ScriptPlayer( player ) ) {
		levels = p->powerLevels;
	}
}

void BattleScriptInterface::GetObjectID( const Q_String &name, unsigned int &id ) {
	// The local starts from the caller's id, so a lookup that writes nothing leaves that id
	// unchanged. It also gives the manager a uint32_t to refer to, whatever type the export uses.
	uint32_t handle = id;
	g_ScriptManager.GetScriptObjectID( name, handle );
	id = handle;
}

unsigned int BattleScriptInterface::GetMapWaypointID( const Q_String &name ) {
	// The origin is what gets stored if the lookup writes no coordinates, so the caller receives a
	// usable id either way.
	Position p = { 0.0f, 0.0f, 0.0f };
	g_ScriptManager.GetMapWaypoint( name, p.x, p.y, p.z );
	// Each call appends an entry, even for a name asked for before: two calls with one name on an
	// empty array return 0 and 1.
	waypoints.push_back( p );
	return static_cast<unsigned int>( waypoints.size() - 1 );
}

void BattleScriptInterface::GetMapWaypointID( const Q_String &name, unsigned int &id ) {
	id = GetMapWaypointID( name );
}

void BattleScriptInterface::WaypointDestroy( unsigned int id ) {
	if ( id < waypoints.size() ) {
		// Erasing closes the gap, so ids above the erased one move down. With ids 0 to 3,
		// destroying 1 makes the former 2 answer to 1 and the former 3 to 2.
		waypoints.erase( waypoints.begin() + id );
	}
}

void BattleScriptInterface::VectorCreate( float x, float y, float z, unsigned int &id ) {
	// Vectors are numbered apart from waypoints; id 0 can exist in both arrays and mean different
	// points.
	vectors.push_back( Position{ x, y, z } );
	id = static_cast<unsigned int>( vectors.size() - 1 );
}

void BattleScriptInterface::VectorModify( unsigned int id, float x, float y, float z ) {
	if ( id < vectors.size() ) {
		// Replaced in place, so this id and all others keep their meaning.
		vectors[id] = Position{ x, y, z };
	}
}

void BattleScriptInterface::VectorDestroy( unsigned int id ) {
	if ( id < vectors.size() ) {
		vectors.erase( vectors.begin() + id );
	}
}

void BattleScriptInterface::PlayerContributeScoreToAnotherPlayer( unsigned int player, unsigned int otherPlayer ) {
	if ( Player *p = ScriptPlayer( player ) ) {
		// Both score methods write this one field, so the later call wins: contributing to slot 2
		// and then omitting the player leaves -1.
		p->homeSlot = static_cast<int32_t>( otherPlayer );
	}
}

void BattleScriptInterface::PlayerOmitPlayerFromScoreReport( unsigned int player ) {
	if ( Player *p = ScriptPlayer( player ) ) {
		p->homeSlot = -1;
	}
}
