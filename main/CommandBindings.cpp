/*
 * Fills the service tables of the networking, pathing, order and unit code with small adapters
 * over g_SelectionManager, so those modules reach the synchronised selection without depending on
 * it. Units, buildings and objects mostly cross these tables as 32-bit handle words, which the
 * adapters turn back into pointers or handles at the moment of the call. Binding fills the tables
 * and stores EnableGameCommands; the dispatch table, the session's executor and the state hashes
 * are set up only when game initialisation calls that function. Unbinding takes back both halves.
 */
#include "main/CommandBindings.h"

#include <vector>

#include "app/GameInitialize.h"
#include "app/ObjectHandlePools.h"
#include "app/StateHash.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "hud/SelectionManager.h"
#include "net/CommandServices.h"
#include "net/GameCommandDispatch.h"
#include "net/SetupStateHash.h"
#include "net/NetworkSession.h"
#include "orders/StateUnitInterface.h"
#include "pathing/Formation.h"
#include "units/Unit.h"
#include "units/UnitLinkServices.h"
#include "units/UnitManagerClass.h"
#include "units/UnitPresentation.h"
#include "world/Object.h"
#include "world/PlayerManager.h"

namespace {

// The session's view of the player manager; a player taken out of play leaves its synchronised selection.
class GameSessionPlayers : public SessionPlayers {
public:
	bool IsPlayerActive( int32_t slot ) override { return g_PlayerManager.IsPlayerActive( slot ); }
	bool IsComputerPlayer( int32_t slot ) override { return g_PlayerManager.IsComputerPlayer( slot ); }
	// The player is switched to inactive first and then loses its selection, so later commands
	// find no units left under that slot.
	void RemovePlayer( int32_t slot ) override {
		g_PlayerManager.SetPlayerActive( slot, false );
		g_SelectionManager.DropPlayer( slot );
	}
	int32_t GetLocalPlayerSlot() override { return g_PlayerManager.GetLocalPlayerSlot(); }
	bool	HasPlayer( int32_t slot ) override { return g_PlayerManager.GetPlayer( slot ) != nullptr; }
	bool	AreAllies( int32_t a, int32_t b ) override { return g_PlayerManager.AreAllies( a, b ); }
};

GameSessionPlayers s_SessionPlayers;

Unit *LiveUnit( uint32_t word ) {
	return g_UnitManager.GetUnitByHandleWord( word );
}

// Through the building manager's own pool: the buildings take no part in the shared handle pools.
int32_t BuildingOwner( ObjectHandle handle ) {
	const Building *b = g_BuildingManager.Resolve( handle );
	return b != nullptr && !b->IsDestroyed() ? b->GetOwner() : -1;
}

// One step of the iterator answers the question, and it is asked afresh for each control group
// command, so the answer follows units made or lost during the game.
bool OwnsUnits( int32_t slot ) {
	Unit *it = nullptr;
	return g_UnitManager.GetFirstPlayerUnit( slot, &it ) != nullptr;
}

// Turns a selection packed as bits into unit handle words. The bit count is rounded up to whole
// 32-bit words: 40 bits give ( 40 + 31 ) / 32 = 2 words, so 8 bytes are read from the input.
uint32_t CollectSnapshotUnits( int32_t slot, int32_t key, uint32_t bitCount, const uint8_t *words, uint32_t *out, uint32_t capacity ) {
	// the set's words arrive little-endian at any offset
	const uint32_t		  count = ( bitCount + 31u ) / 32u;
	std::vector<uint32_t> aligned( count );
	for ( uint32_t i = 0; i < count; i++ ) {
		// Putting each word together byte by byte avoids an unaligned read and gives the same
		// value on every host: the bytes 1, 2, 0, 0 become 1 + 2 * 256 = 513.
		aligned[i] = static_cast<uint32_t>( words[4 * i] ) | ( static_cast<uint32_t>( words[4 * i + 1] ) << 8 ) |
					 ( static_cast<uint32_t>( words[4 * i + 2] ) << 16 ) | ( static_cast<uint32_t>( words[4 * i + 3] ) << 24 );
	}
	Q_List<Unit> units;
	g_UnitManager.DecodeSelection( slot, static_cast<uint32_t>( key ), aligned.data(), bitCount, units );
	uint32_t			n = 0;
	Q_List<Unit>::Node *node = nullptr;
	// Stops at the capacity of the caller's buffer; units beyond it are left out, and the return
	// value counts only the words written.
	for ( Unit *u = units.GetFirst( &node ); u != nullptr && n < capacity; u = units.GetNextFromIterator( &node, node ) ) {
		out[n++] = u->GetObjectHandle().word;
	}
	units.RemoveAll();
	return n;
}

// Runs at game initialisation. The dispatch table is reset before the two install calls fill it,
// and old selections are cleared before the session gets its executor, so no command of the new
// game acts on them.
void EnableGameCommands() {
	g_GameCommandDispatch.Reset();
	InstallOrderCommandHandlers();
	InstallPowerCommandHandlers();
	g_SelectionManager.ClearPlayerSelections();
	g_NetworkSession.SetExecutor( &g_GameCommandDispatch );
	g_NetworkSession.SetPlayers( &s_SessionPlayers );
	// Removing the id before adding it lets this function run again for another game without an
	// earlier entry staying under the same id.
	g_StateHashRegistry.Remove( STATE_HASH_SELECTION );
	g_StateHashRegistry.Add( STATE_HASH_SELECTION, &g_SelectionManager );
	g_StateHashRegistry.Remove( STATE_HASH_GAME_SETUP );
	g_StateHashRegistry.Add( STATE_HASH_GAME_SETUP, &g_SetupStateHash );
}

} // namespace

/*
================
BindCommandGame
================
*/
void BindCommandGame() {
	g_SelectionManager.SetLocalSlotSource( [] { return g_PlayerManager.GetLocalPlayerSlot(); } );
	g_SelectionManager.SetBuildingOwnerSource( BuildingOwner );

	CommandServices &c = g_CommandServices;
	c.addPlayerUnit = []( int32_t slot, uint32_t unit ) { return g_SelectionManager.AddPlayerUnit( slot, LiveUnit( unit ) ); };
	c.removePlayerUnit = []( int32_t slot, uint32_t unit ) { g_SelectionManager.RemovePlayerUnit( slot, LiveUnit( unit ) ); };
	c.clearPlayerUnits = []( int32_t slot ) { g_SelectionManager.ClearPlayerUnits( slot ); };
	c.getPlayerUnitCount = []( int32_t slot ) { return g_SelectionManager.GetPlayerUnitCount( slot ); };
	c.getPlayerUnit = []( int32_t slot, uint32_t index ) { return g_SelectionManager.GetPlayerUnitHandle( slot, index ); };
	// A building that is gone or destroyed has the owner -1 and is refused, which leaves the
	// slot's previous building as it was. Whose building it is makes no difference here; the
	// command executors test that before they act on it.
	c.setPlayerBuilding = []( int32_t slot, uint32_t building ) {
		if ( BuildingOwner( ObjectHandle( building ) ) < 0 ) {
			return false;
		}
		g_SelectionManager.SetPlayerBuilding( slot, ObjectHandle( building ) );
		return true;
	};
	c.clearPlayerBuilding = []( int32_t slot ) { g_SelectionManager.ClearPlayerBuilding( slot ); };
	c.getPlayerBuilding = []( int32_t slot ) { return g_SelectionManager.GetPlayerBuilding( slot ).word; };
	c.setPlayerObject = []( int32_t slot, uint32_t object ) {
		if ( GetObjectByHandle( ObjectHandle( object ) ) == nullptr ) {
			return false;
		}
		g_SelectionManager.SetPlayerObject( slot, ObjectHandle( object ) );
		return true;
	};
	c.clearPlayerObject = []( int32_t slot ) { g_SelectionManager.ClearPlayerObject( slot ); };
	c.getPlayerObject = []( int32_t slot ) { return g_SelectionManager.GetPlayerObject( slot ).word; };
	c.assignControlGroup = []( int32_t slot, int32_t group ) { g_SelectionManager.AssignControlGroup( slot, group, OwnsUnits( slot ) ); };
	c.addToControlGroup = []( int32_t slot, int32_t group ) { g_SelectionManager.AddToControlGroup( slot, group, OwnsUnits( slot ) ); };
	// The sort follows the recall, so that it covers the units the group has just brought back.
	c.selectControlGroup = []( int32_t slot, int32_t group ) {
		g_SelectionManager.SelectControlGroup( slot, group );
		g_SelectionManager.SortUnits();
	};
	c.collectSnapshotUnits = CollectSnapshotUnits;

	// the consumers of the synchronised selection
	g_GroupMoveServices.getSelectionCount = []( int32_t slot ) { return g_SelectionManager.GetPlayerUnitCount( slot ); };
	g_GroupMoveServices.getSelectedUnit = []( int32_t slot, uint32_t index ) { return g_SelectionManager.GetPlayerUnitHandle( slot, index ); };
	g_StateServices.getFirstSelectedUnit = []( int32_t slot ) { return g_SelectionManager.GetFirstPlayerUnit( slot ); };
	g_StateServices.getSelectedUnitAfter = []( int32_t slot, Unit *u ) { return g_SelectionManager.GetPlayerUnitAfter( slot, u ); };
	// This consumer wants a pointer, so the stored handle is resolved at each call instead of a
	// pointer being kept.
	g_UnitPresentation.getPlayerSelection = []( int32_t slot, uint32_t index ) {
		return LiveUnit( g_SelectionManager.GetPlayerUnitHandle( slot, index ) );
	};
	g_UnitLinkServices.removeFromAllSelections = []( Unit *u ) { g_SelectionManager.RemoveFromAllSelections( u ); };

	g_GameInitServices.enableGameCommands = EnableGameCommands;
}

/*
================
UnbindCommandGame
================
*/
void UnbindCommandGame() {
	g_GameInitServices.enableGameCommands = nullptr;
	// The executor and the player view are withdrawn only while they are still the ones set here;
	// a replacement installed by other code stays in place.
	if ( g_NetworkSession.GetExecutor() == &g_GameCommandDispatch ) {
		g_NetworkSession.SetExecutor( nullptr );
	}
	if ( g_NetworkSession.GetPlayers() == &s_SessionPlayers ) {
		g_NetworkSession.SetPlayers( nullptr );
	}
	g_StateHashRegistry.RemoveContributor( &g_SelectionManager );
	g_StateHashRegistry.RemoveContributor( &g_SetupStateHash );
	g_UnitLinkServices.removeFromAllSelections = nullptr;
	g_UnitPresentation.getPlayerSelection = nullptr;
	g_StateServices.getFirstSelectedUnit = nullptr;
	g_StateServices.getSelectedUnitAfter = nullptr;
	g_GroupMoveServices.getSelectionCount = nullptr;
	g_GroupMoveServices.getSelectedUnit = nullptr;
	g_CommandServices = CommandServices{};
	g_SelectionManager.SetLocalSlotSource( nullptr );
	g_SelectionManager.SetBuildingOwnerSource( nullptr );
}
