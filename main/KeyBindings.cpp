/*
 * Connects the key-binding table and the hotkey binder to the rest of the game by filling shared
 * service tables with functions. Bindings travel from the current profile through a temporary
 * table into g_KeyBindingTable, and the binder then rebuilds its records for the console's side
 * and the session type. The hotkey services read the global managers at the time of each call, so
 * they follow the current game without being bound again. BindKeyBindings installs the hooks and
 * UnbindKeyBindings takes them out.
 */
#include "main/KeyBindings.h"

#include "app/AppServices.h"
#include "app/GameClock.h"
#include "app/GameInitialize.h"
#include "app/ApplicationObject.h"
#include "app/MainFrame.h"
#include "base/Q_PathString.h"
#include "buildings/Building.h"
#include "buildings/BuildingCommandSlots.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingTypeFields.h"
#include "hud/GameCamera.h"
#include "hud/SelectionManager.h"
#include "hud/GameConsole.h"
#include "hud/GameInterface.h"
#include "hud/HotkeyActions.h"
#include "hud/HotkeyBinder.h"
#include "hud/KeyBindingTable.h"
#include "menus/InGameScreens.h"
#include "menus/MenuManager.h"
#include "net/CommandServices.h"
#include "net/NetworkSession.h"
#include "persist/PlayerProfile.h"
#include "persist/ProfileManager.h"
#include "persist/SaveFile.h"
#include "powers/GlobalSpellManager.h"
#include "render/device/Q_Rasterizer.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"
#include "database/DatLoader.h"
#include "platform/win/Clock.h"

namespace {

constexpr int32_t MENU_STATE_MISSION_END = 48;

bool IsNetworkGame() { return g_NetworkSession.GetMode() != 0; }

// The profile's form of the table and back: key, modifiers, the edge.
void ToProfile( const KeyBindingTable &table, ProfileKeyBinding ( &out )[PROFILE_KEY_BINDING_COUNT] ) {
	// The table must have an entry for every index below PROFILE_KEY_BINDING_COUNT, because the
	// returned pointer is read without a check.
	for ( uint32_t i = 0; i < PROFILE_KEY_BINDING_COUNT; i++ ) {
		const KeyBinding *b = table.GetEntry( i );
		out[i] = { static_cast<int32_t>( b->key ), b->modifiers, b->onPress };
	}
}

void FromProfile( const ProfileKeyBinding ( &in )[PROFILE_KEY_BINDING_COUNT], KeyBindingTable &table ) {
	for ( uint32_t i = 0; i < PROFILE_KEY_BINDING_COUNT; i++ ) {
		// Set takes the enabled value ahead of the modifiers, while ToProfile's initialiser puts
		// the modifiers second; keep the two orders apart when editing either.
		table.Set( i, static_cast<uint32_t>( in[i].key ), in[i].enabled, in[i].modifiers );
	}
}

// The defaults are loaded into a temporary table, so asking for them leaves the live bindings in
// g_KeyBindingTable unchanged.
void ProfileDefaults( ProfileKeyBinding ( &table )[PROFILE_KEY_BINDING_COUNT] ) {
	KeyBindingTable defaults;
	defaults.LoadDefaults();
	ToProfile( defaults, table );
}

// Falls back to side 0 while the interface has no console.
int32_t ConsoleSide() {
	const GameConsole *c = static_cast<const GameConsole *>( g_GameInterface.console );
	return c != nullptr ? c->GetSide() : 0;
}

// A game state alone is not enough: while g_LoadingFlag is non-zero the game does not count as
// running.
bool GameRunning() {
	const int32_t state = g_ApplicationObject.GetState();
	return ( state == APP_STATE_LOCAL_GAME || state == APP_STATE_NETWORK_GAME ) && g_LoadingFlag == 0;
}

void BindHotkeyServices() {
	HotkeyServices &s = g_HotkeyServices;
	s.isPaused = [] { return g_GameClock.IsPaused(); };
	s.isGameRunning = GameRunning;
	s.isNetworkGame = IsNetworkGame;
	s.getPausesLeft = [] {
		const Player *p = g_PlayerManager.GetPlayer( g_PlayerManager.GetLocalPlayerSlot() );
		return p != nullptr ? static_cast<int32_t>( p->GetPausesLeft() ) : 0;
	};
	s.getLocalSlot = [] { return g_PlayerManager.GetLocalPlayerSlot(); };
	s.getTickCount = [] { return static_cast<uint32_t>( win::GetTickCount() ); };
	s.openGameMenu = OpenInGameMenuFromKey;
	s.openMissionEndScreen = [] { g_MenuManager.EnterState( MENU_STATE_MISSION_END ); };
	s.requestScreenshot = [] { g_ScreenshotRequested = 1; };
	s.getBaseDirectory = []( Q_String &out ) {
		GetBaseDirectory( out );
		return !out.IsEmpty();
	};
	s.getProfileName = []( Q_String &out ) {
		out.Assign( ProfileManager::GetCurrentProfileName() );
		return !out.IsEmpty();
	};
	// The check comes first in both save and load, so a refusal returns false before the path is
	// used.
	s.saveGame = []( const Q_String &path, float version ) { return CanSaveOrLoadGame() && SaveGameToFile( path, version ); };
	s.loadGame = []( const Q_String &path ) { return CanSaveOrLoadGame() && OpenSavedGame( path ); };
	s.canCastGlobalSpell = []( int32_t spell, int32_t player ) { return g_GlobalSpellManager.CanCast( spell, player ); };
	s.getUpgradeTarget = []( int32_t type ) {
		// Negative types are rejected before the cast, since -1 would turn into 4294967295 as
		// unsigned. With a table length of 40, type 39 passes and type 40 gives -1.
		if ( type < 0 || g_DatabaseTables[25] == nullptr || static_cast<uint32_t>( type ) >= g_DatabaseTableLengths[25] ) {
			return -1;
		}
		const BuildingTypeRecord *row = DatLoader::GetBuildingType( type );
		return row->IsPresent() ? row->field32 : -1;
	};
	s.getResearchBuilding = []( int32_t technique ) {
		// The range tests precede IsTechniqueOffered, so it is asked only about valid row indices;
		// a technique that is not offered also answers -1.
		if ( technique < 0 || g_DatabaseTables[28] == nullptr || static_cast<uint32_t>( technique ) >= g_DatabaseTableLengths[28] ||
			 !g_BuildingCommandSlots.IsTechniqueOffered( technique ) ) {
			return -1;
		}
		const TechniqueTypeRecord *row = DatLoader::GetTechniqueType( technique );
		return row->IsPresent() ? TechniqueValue::ResearchBuilding( *row ) : -1;
	};
	s.allowsOrderMode1 = []( int32_t ) { return true; };
	s.selectUnitsOnScreen = [] {
		uint32_t width = 0, height = 0;
		Q_Rasterizer::GetRenderAreaSize( width, height );
		// The drag rectangle runs from the origin to the full render area, so a 1024 by 768 area
		// selects over (0, 0) to (1024, 768).
		g_UnitManager.DragSelect( 0.0f, 0.0f, float( width ), float( height ), true );
	};
	s.captureKey = nullptr;
}

// The control group's position for the camera: its building's, else its first unit's (given back); false when the
// local player has nothing in the group.
bool FindControlGroup( int32_t group, float &x, float &y, Unit **first ) {
	const int32_t slot = g_PlayerManager.GetLocalPlayerSlot();
	// Buildings are searched before units, so a group holding both yields the building's position.
	// The scan ends at the first index without a building instead of skipping it.
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		Building *b = g_BuildingManager.GetBuilding( i );
		if ( b == nullptr ) {
			break;
		}
		// On a building match, first is left unwritten, so a caller that passes it should set it
		// to null beforehand to tell the two cases apart.
		if ( !b->IsReleased() && !b->IsDead() && b->GetOwner() == slot &&
			 g_SelectionManager.GetBuildingGroup( slot, b->GetHandle() ) == group ) {
			Q_Vector p;
			b->GetPosition( p );
			x = p.x;
			y = p.y;
			return true;
		}
	}
	Unit *it = nullptr;
	// Both calls share the same cursor, which carries the position in the player's unit list from
	// one step to the next.
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( slot, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( slot, &it ) ) {
		if ( u->controlGroup == group && !u->IsDeadOrIncapacitated() ) {
			x = u->position.x;
			y = u->position.y;
			if ( first != nullptr ) {
				*first = u;
			}
			return true;
		}
	}
	// Here x, y and first still hold whatever the caller put in them.
	return false;
}

} // namespace

// The live table is replaced before Build runs, so the records are made with the profile's keys
// already in place.
void CopyProfileKeysAndBuild() {
	KeyBindingTable profile;
	FromProfile( ProfileManager::GetCurrentProfile().keyBindings, profile );
	g_KeyBindingTable.CopyFrom( profile );
	hotkeys::ClearHeroPortraits();
	// only the records: the base context is activated on the main thread once the loader is done
	g_HotkeyBinder.Build( ConsoleSide(), IsNetworkGame() );
}

void BindKeyBindings() {
	BindHotkeyServices();
	g_ProfileKeyDefaults = ProfileDefaults;
	g_AppServices.setUpKeyBindings = [] { g_KeyBindingTable.Reset(); };
	// This build uses side 0 and a non-network game as fixed values; CopyProfileKeysAndBuild later
	// repeats it with the real ones.
	g_AppServices.registerHotkeyActions = [] { g_HotkeyBinder.Build( 0, false ); };
	g_GameInitServices.bindKeys = CopyProfileKeysAndBuild;
	g_CommandServices.takeOneShotModifiers = []( bool &ctrl, bool &alt ) { g_KeyBindingTable.TakeLatches( ctrl, alt ); };
	// A finder that is already installed is kept, unlike the hooks above, which are overwritten.
	if ( g_GameCameraServices.findControlGroup == nullptr ) {
		g_GameCameraServices.findControlGroup = FindControlGroup;
	}
}

void UnbindKeyBindings() {
	// Assigning a fresh HotkeyServices resets every member at once, so a service added to
	// BindHotkeyServices needs no line of its own here.
	g_HotkeyServices = HotkeyServices();
	g_ProfileKeyDefaults = nullptr;
	g_AppServices.setUpKeyBindings = nullptr;
	g_AppServices.registerHotkeyActions = nullptr;
	g_GameInitServices.bindKeys = nullptr;
	g_CommandServices.takeOneShotModifiers = nullptr;
	// The hook is cleared only if it still points to this file's function, so a finder installed
	// elsewhere survives the unbinding.
	if ( g_GameCameraServices.findControlGroup == FindControlGroup ) {
		g_GameCameraServices.findControlGroup = nullptr;
	}
}
