/*
 * Fills the global setup record from a menu or command-line choice and hands control to the
 * application by setting its state. The menu scene and the campaign share one routine for the
 * human and computer slots, while the multiplayer start either picks a map to host or opens the
 * LAN browser to join. Calls into network services go through optional hooks, so a missing hook is
 * skipped.
 */
#include "menus/MenuGameSetup.h"

#include "app/AppServices.h"
#include "app/ApplicationObject.h"
#include "app/GameClock.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/TurnController.h"
#include "audio/AudioManager.h"
#include "hud/GameInterface.h"
#include "menus/MapCatalogue.h"
#include "menus/MenuManager.h"
#include "net/NetworkSession.h"
#include "persist/ProfileManager.h"

namespace {

constexpr int32_t GAME_KIND_SCRIPTED = 0;
constexpr int32_t GAME_KIND_PLAIN = 2;
constexpr int32_t GAME_KIND_JOIN = 5;
constexpr int32_t STATE_LAN_BROWSER = 31;
constexpr int32_t STATE_STAGING_ROOM = 36;
constexpr int32_t HOST_SLOTS = 8;

// The mode goes into the setup record even when no hook is installed, so readers of the record see
// it either way.
void SetNetworkMode( int32_t mode ) {
	g_GameSetup.sessionMode = mode;
	if ( g_AppServices.setNetworkMode != nullptr ) {
		g_AppServices.setNetworkMode( mode, false );
	}
}

void SetTurnsActive( bool on ) {
	if ( g_AppServices.setTurnsActive != nullptr ) {
		g_AppServices.setTurnsActive( on, 0 );
	}
}

// Slot 0 the human of the current profile, slot 1 the computer.
void FillPlayers( int32_t humanSide, int32_t computerSide ) {
	// Only slots 0 and 1 are written. The other slots keep what they held, so a caller has to
	// clear them beforehand.
	GameSetupSlot &human = g_GameSetup.slots[0];
	human.takingPart = 1;
	human.playerType = GameSetup::PLAYER_TYPE_HUMAN;
	human.playerName.Assign( ProfileManager::GetCurrentProfileName() ); // cut to 31 characters
	human.team = 0;
	human.ready = 1;
	human.side = humanSide;
	human.slotFlag = 0;

	GameSetupSlot &computer = g_GameSetup.slots[1];
	computer.takingPart = 1;
	computer.playerType = GameSetup::PLAYER_TYPE_COMPUTER;
	computer.playerName.AssignNarrow( MenuGameSetup::COMPUTER_NAME );
	computer.team = 0;
	computer.ready = 1;
	computer.side = computerSide;
	computer.slotFlag = 0;
	computer.slotByte = 0;
	computer.computerProfile = 0;
}

} // namespace

namespace MenuGameSetup {

void SetUpMenuScene() {
	g_GameClock.Clear();
	// The reset comes before the names and slots are filled in, since it would otherwise undo
	// them.
	g_GameSetup.Reset();
	g_GameSetup.levelName.AssignNarrow( MENU_SCENE_LEVEL );
	g_GameSetup.scriptName.AssignNarrow( MENU_SCENE_SCRIPT );
	g_GameSetup.matchType = 0;
	FillPlayers( 1, 1 );
	if ( !g_GameSetup.scriptName.IsEmpty() ) {
		g_GameSetup.useLevelUnits = 1;
	}
	g_GameOptions.gameType = GAME_KIND_PLAIN;
	g_LoadingSavedGame = 0;
	// state 4 waits for the loader from this frame on, before the application has started it
	g_LoadingFlag = 1;
	g_ApplicationObject.SetState( APP_STATE_LOAD_SAVED );
}

void StartCampaignGame( const Q_String &level, const Q_String &script, int32_t side ) {
	g_GameSetup.levelName.Assign( level );
	g_GameSetup.scriptName.Assign( script );
	g_GameSetup.matchType = 0;
	g_GameSetup.optionByte1 = 0;
	g_GameSetup.timeLimitOn = 0;
	g_GameSetup.timeLimit = 0xFFFF; // none
	g_GameSetup.experienceAllowed = 1;
	g_GameSetup.teamsStartTogether = 1;
	// Every slot is closed before FillPlayers opens the first two again; in the reverse order the
	// human and the computer would be closed as well.
	for ( GameSetupSlot &slot : g_GameSetup.slots ) {
		slot.takingPart = 0;
		slot.playerType = GameSetup::PLAYER_TYPE_CLOSED;
		slot.handicap = 0;
		slot.slotOption = 0;
	}
	SetNetworkMode( 0 );
	// The computer gets the opposing side: side 2 gives it 1, and any other value gives it 2, so
	// side 1 becomes the pair 1 and 2.
	FillPlayers( side, side == 2 ? 1 : 2 );
	// Both branches write both fields, because the record is not reset here and values of an
	// earlier game would otherwise carry over.
	if ( !g_GameSetup.scriptName.IsEmpty() ) {
		g_GameSetup.useLevelUnits = 1;
		g_GameOptions.gameType = GAME_KIND_SCRIPTED;
	} else {
		g_GameSetup.useLevelUnits = 0;
		g_GameOptions.gameType = GAME_KIND_PLAIN;
	}
	g_MenuManager.LeaveMenus( true );
	g_GameInterface.inputEnabled = 0;
	g_AudioManager.MuteSoundEffects( false, 0.0f );
	g_ApplicationObject.SetState( APP_STATE_NEW_GAME );
}

void StartCommandLineMultiplayer() {
	g_MenuManager.GetCursor().Start();
	g_MenuManager.GetCursor().Show();
	g_MenuManager.DisableInputAll();
	g_GameSetup.ResetSlots();
	SetTurnsActive( false );
	g_ApplicationObject.SetState( APP_STATE_NETWORK_GAME );
	// One non-zero byte is enough to count as a connect address; with none the program hosts.
	bool hasAddress = false;
	for ( uint8_t b : g_GameSetup.networkAddress ) {
		hasAddress = hasAddress || b != 0;
	}
	if ( !hasAddress ) {
		// A count of 0 becomes 8 before the pick, because PickRandom chooses by this number.
		if ( g_GameSetup.playerCount == 0 ) {
			g_GameSetup.playerCount = HOST_SLOTS;
		}
		int32_t pick = MapCatalogue::PickRandom( g_GameSetup.playerCount );
		// A negative pick falls back to entry 0. If that has no file either, the empty name below
		// catches it.
		pick = pick < 0 ? 0 : pick;
		Q_String title, file;
		MapCatalogue::TitleAt( pick, title );
		MapCatalogue::FileOfTitle( title, file );
		if ( file.IsEmpty() ) {
			// no map to host: the menus instead of a session without a level
			g_MenuManager.commandLineMultiplayer = false;
			// Takes back what was done above: turns run again, the application state is local and
			// input is enabled, so the main menu is usable.
			SetTurnsActive( true );
			g_ApplicationObject.SetState( APP_STATE_LOCAL_GAME );
			g_MenuManager.EnableInputAll();
			g_MenuManager.ChangeState( MenuManager::STATE_MAIN_MENU );
			return;
		}
		SetNetworkMode( 1 );
		g_GameSetup.levelName.Assign( file );
		// The session's limit comes from the chosen map, not from the player count that was asked
		// for.
		if ( const MapEntry *e = MapCatalogue::EntryAt( pick ) ) {
			g_NetworkSession.SetMaxPlayers( e->maxPlayers, true );
		}
		g_MenuManager.ChangeState( STATE_STAGING_ROOM );
		// Cleared after the state change, so the flag is still set while ChangeState runs.
		g_MenuManager.commandLineMultiplayer = false;
		return;
	}
	g_GameOptions.gameType = GAME_KIND_JOIN;
	SetNetworkMode( 2 );
	SetTurnsActive( false );
	g_ApplicationObject.SetState( APP_STATE_NETWORK_GAME );
	g_MenuManager.ChangeState( STATE_LAN_BROWSER );
}

/*
================
MenuGameSetup::ReturnToLocalPlay

The multiplayer screens' settings stay in the set-up record for the next game; only the time limit, which the
restarted controller would give the menu scene, is dropped.
================
*/
void ReturnToLocalPlay() {
	g_NetworkSession.SetTurnsActive( true );
	g_NetworkSession.SetMode( 0, false );
	// Has to precede StartGame, as do the turns and mode above, so that the controller restarts
	// with local settings.
	g_GameSetup.timeLimitOn = 0;
	g_TurnController.StartGame();
	g_ApplicationObject.SetState( APP_STATE_LOCAL_GAME );
	if ( g_MenuServices.restartSceneAnimations != nullptr ) {
		// The game time is read after StartGame, so the animations begin from the clock as the
		// restart left it.
		g_MenuServices.restartSceneAnimations( g_GameClock.GetGameTime() );
	}
}

} // namespace MenuGameSetup
