/*
 * Connects the players, fog of war and time of day to the game's start, its simulation steps and
 * its end. BindWorldGameSetUp stores the functions here in hook tables, and the game
 * initialisation runs them through those pointers. InitPlayers and SetUpFogOfWar hand static step
 * clients to g_SimulationStep, which from then on drives the global managers. TearDownWorldGame
 * takes the clients out again and frees what they update. SetPlayerStart and SetUpAlliances work
 * on players that g_PlayerManager already holds, so they belong after its Init.
 */
#include "world/PlayerSetUp.h"
#include "world/VisualObjectSetUp.h"

#include "app/GameClock.h"
#include "app/GameInitialize.h"
#include "app/GameSetup.h"
#include "app/SimulationStep.h"
#include "app/TurnController.h"
#include "database/DatLoader.h"
#include "terrain/CorruptionSystem.h"
#include "terrain/TimeOfDay.h"
#include "terrain/WeatherSystem.h"
#include "world/CorruptionSetUp.h"
#include "world/FogOfWar.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"
#include "world/SightOffsetTable.h"
#include "world/TerrainState.h"
#include "world/TimeOfDaySetUp.h"
#include "world/TimeOfDayState.h"

namespace {

class PlayersStep : public SimulationStepClient {
public:
	// The players' sync block goes into the turn's record of a networked game (the hook appends only while
	// checking is on).
	void StepUpdate( uint32_t t, uint32_t ) override {
		// The update runs before the sync block is logged, so the log describes the players as
		// this step left them.
		g_PlayerManager.Update( t );
		g_PlayerManager.LogSyncState( g_TurnController.GetTurnNumber(), g_GameSetup.sessionMode != 0 );
	}
};

class FogStep : public SimulationStepClient {
public:
	void StepUpdate( uint32_t, uint32_t players ) override { g_FogOfWar.UpdateSight( players ); }
};

class TimeOfDayStep : public SimulationStepClient {
public:
	void StepUpdate( uint32_t t, uint32_t ) override { g_TimeOfDay.Update( t ); }
};

// The simulation step is given the addresses of these objects. Static storage keeps them valid for
// as long as they are registered, and they hold no state of their own between games.
PlayersStep	  s_PlayersStep;
FogStep		  s_FogStep;
TimeOfDayStep s_TimeOfDayStep;

} // namespace

/*
================
InitPlayers
================
*/
bool InitPlayers() {
	// Table 31 is read only if the database is loaded and the table exists with a length above 0;
	// otherwise LoadPlayerConstants gets a null pointer. This comes first because SetPlayerStart
	// later takes the starting food and ore from g_PlayerConstants.
	const bool constants = g_DatabaseLoaded && g_DatabaseTables[31] != nullptr && g_DatabaseTableLengths[31] > 0;
	LoadPlayerConstants( constants ? DatLoader::GetGameConstants( 0 ) : nullptr );
	// A failure returns before any step client is registered.
	if ( !g_PlayerManager.Init( g_GameClock.GetGameTime() ) ) {
		return false;
	}
	// the local player: the session's local peer, 0 for a client without one
	const int32_t peer = g_GameInitServices.getLocalPeer != nullptr ? g_GameInitServices.getLocalPeer() : -1;
	// A peer outside the slot range also falls back to 0: a missing hook gives -1, which becomes
	// slot 0, and so does a peer equal to NUM_SLOTS.
	g_PlayerManager.SetLocalPlayerSlot( peer >= 0 && peer < PlayerManager::NUM_SLOTS ? peer : 0 );
	// Each place is vacated before it is filled, so running InitPlayers again without a teardown
	// does not register on top of the earlier client.
	g_SimulationStep.Unregister( SIM_PLAYERS );
	g_SimulationStep.Register( SIM_PLAYERS, &s_PlayersStep );
	g_SimulationStep.Unregister( SIM_TIME_OF_DAY );
	g_SimulationStep.Register( SIM_TIME_OF_DAY, &s_TimeOfDayStep );
	RegisterTimeOfDayState();
	RegisterTerrainState();
	g_PlayerManager.AssignStartPositions( false );
	if ( !g_PlayerManager.UsesLevelRecords() ) {
		SetUpAlliances(); // players from the set-up's slots take their relations from the teams
	}
	return true;
}

int32_t CountStartPositions() {
	return g_PlayerManager.GetStartPositionCount();
}

/*
================
SetPlayerStart

Active, the set-up side, and the starting food and ore.
================
*/
void SetPlayerStart( int32_t slot, bool ) {
	Player *p = g_PlayerManager.GetPlayer( slot );
	// The test also stands ahead of the use of slot as an index into g_GameSetup.slots.
	if ( p == nullptr ) {
		return;
	}
	p->active = true;
	p->SetSide( g_GameSetup.slots[slot].side );
	p->SetFood( g_PlayerConstants.startingFood );
	p->SetOre( g_PlayerConstants.startingOre );
}

/*
================
SetUpAlliances

Players of one team are allies; players of different teams, and players of team 0 (no team), are
enemies; nature stays neutral to all.
================
*/
void SetUpAlliances() {
	for ( int32_t a = 0; a < Player::NATURE_SLOT; a++ ) {
		Player *pa = g_PlayerManager.GetPlayer( a );
		if ( pa == nullptr ) {
			continue;
		}
		// Each pass writes only player a's relations; b's side is written when the outer loop
		// reaches b. With teams 1, 1 and 2, slot 0 allies with slot 1 and opposes slot 2, and slot
		// 1 does the same towards slot 0 in its own pass.
		for ( int32_t b = 0; b < Player::NATURE_SLOT; b++ ) {
			if ( a == b || g_PlayerManager.GetPlayer( b ) == nullptr ) {
				continue;
			}
			const int32_t team = g_GameSetup.slots[a].team;
			// Two players of team 0 have equal teams, so the test against 0 is what keeps them
			// enemies. Both relations are written in either branch, which replaces whatever was
			// set before.
			if ( team != 0 && team == g_GameSetup.slots[b].team ) {
				pa->SetAllianceOn( b );
				pa->SetNeutralOn( b );
			} else {
				pa->SetAllianceOff( b );
				pa->SetNeutralOff( b );
			}
		}
	}
}

void SetUpFogOfWar() {
	g_SightOffsetTable.Free();
	g_FogOfWar.Init( g_SightOffsetTable );
	g_SimulationStep.Unregister( SIM_FOG_OF_WAR );
	g_SimulationStep.Register( SIM_FOG_OF_WAR, &s_FogStep );
}

/*
================
FinishWorldSetUp

All sight dirty, a full sight update and a display update.
================
*/
void FinishWorldSetUp( bool ) {
	// Marking has to precede UpdateSight, and the display comes last so that it shows the sight
	// just computed.
	g_FogOfWar.MarkAllBuildingSightDirty();
	g_FogOfWar.MarkAllUnitSightDirty();
	g_FogOfWar.UpdateSight( 10 );
	g_FogOfWar.UpdateDisplay();
	g_TimeOfDay.UpdateSun();
	g_TimeOfDay.UpdateAmbientSounds();
	g_TimeOfDay.UpdateLevelEffects();
}

void TearDownWorldGame() {
	g_ObjectManager.Reset();
	TearDownVisualObjects();
	// The clients leave the simulation step before the fog and the players are freed, so no step
	// can reach freed data.
	g_SimulationStep.Unregister( SIM_MAP_OBJECTS );
	g_SimulationStep.Unregister( SIM_PLAYERS );
	g_SimulationStep.Unregister( SIM_FOG_OF_WAR );
	g_SimulationStep.Unregister( SIM_TIME_OF_DAY );
	g_FogOfWar.Free();
	g_SightOffsetTable.Free();
	g_PlayerManager.FreePlayers();
	// Undoes the setSlotOrder hook, which would otherwise carry over into the next game.
	g_PlayerManager.SetSlotOrder( false );
	UnregisterTimeOfDayState();
	UnregisterTerrainState();
	g_TimeOfDay.Stop();
	TearDownLevelCorruption();
}

// Before the level loads: the weather, the time of day and land corruption of the last game are gone.
static void ResetEnvironment() {
	g_WeatherSystem.Reset();
	g_TimeOfDay.Stop();
	g_CorruptionSystem.ResetForGame();
}

void BindWorldGameSetUp() {
	g_GameInitServices.initPlayers = InitPlayers;
	g_GameInitServices.setPlayerStart = SetPlayerStart;
	g_GameInitServices.setUpAlliances = SetUpAlliances;
	g_GameInitServices.setUpFogOfWar = SetUpFogOfWar;
	g_GameInitServices.finishSetUp = FinishWorldSetUp;
	// Lambdas without captures convert to plain function pointers, which lets a hook reach a
	// member function of a global manager.
	g_GameInitServices.setLocalPlayerSlot = []( int32_t slot ) { g_PlayerManager.SetLocalPlayerSlot( slot ); };
	g_GameInitServices.setSlotOrder = [] { g_PlayerManager.SetSlotOrder( true ); };
	g_GameInitServices.resetTerrain = ResetEnvironment;
	g_GameInitServices.clearPlayerValues = [] { g_PlayerManager.ClearDefeatStates(); };
	g_GameSetupServices.playsAtFullStrength = []( int32_t slot ) { return g_PlayerManager.PlaysAtFullStrength( slot ); };
	g_PlayerServices.getColourTableColour = GetColourTableColour;
	g_PlayerServices.getPaletteColour = GetSetupPaletteColour;
	BindWorldCorruption();
	BindTimeOfDayServices();
	BindWorldObjects();
	BindVisualObjects();
}

// Mirrors BindWorldGameSetUp: a hook added there needs its null here, or it stays callable after
// unbinding.
void UnbindWorldGameSetUp() {
	g_GameInitServices.initPlayers = nullptr;
	g_GameInitServices.setPlayerStart = nullptr;
	g_GameInitServices.setUpAlliances = nullptr;
	g_GameInitServices.setUpFogOfWar = nullptr;
	g_GameInitServices.finishSetUp = nullptr;
	g_GameInitServices.setLocalPlayerSlot = nullptr;
	g_GameInitServices.setSlotOrder = nullptr;
	g_GameInitServices.resetTerrain = nullptr;
	g_GameInitServices.clearPlayerValues = nullptr;
	g_GameSetupServices.playsAtFullStrength = nullptr;
	g_PlayerServices.getColourTableColour = nullptr;
	g_PlayerServices.getPaletteColour = nullptr;
	UnbindWorldCorruption();
	UnbindTimeOfDayServices();
	UnbindWorldObjects();
	UnbindVisualObjects();
}
