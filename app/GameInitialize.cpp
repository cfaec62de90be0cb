/*
 * Builds a game, new or saved, in one fixed sequence of steps, and takes it down again in GameEnd.
 * Other systems are reached through g_GameInitServices, where an unset entry is passed over. For a
 * saved game the stored sections are read in between the set-up steps. SetProgress lets loading
 * frames run between steps, and clearing g_LoadingFlag ends the loading. A failure goes either
 * through InitFatal to the fatal-error path or, for some steps of a new game, through GiveUp,
 * which sets g_LoadFailed and is followed by a return.
 */
#include "app/GameInitialize.h"
#include "base/Q_InterfaceThread.h"

#include "app/ApplicationObject.h"
#include "app/GameBuildGate.h"
#include "app/CommandLine.h"
#include "app/GameClock.h"
#include "app/GameEventQueue.h"
#include "app/GameOptions.h"
#include "app/GameRandom.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/Q_Input.h"
#include "app/ReplayFile.h"
#include "app/TurnController.h"
#include "app/TurnServices.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_Fatal.h"
#include "base/Q_TextTable.h"
#include "platform/win/Thread.h"

// Nonzero while a load is wanted or running. GameInitialize returns early when it is 0 and clears
// it as its last act, after the results have been stored.
std::atomic<uint8_t> g_LoadingFlag( 0 );
std::atomic<float>	 g_LoadProgress( 0.0f );
std::atomic<uint8_t> g_LoadFailed( 0 );
uint8_t				 g_LoadingSavedGame = 0;
uint8_t				 g_FirstStepPending = 0;
// Set to 1 early in the build and back to 0 once the clock has resumed, or in GiveUp.
uint8_t				 g_CommandHold = 0;
uint32_t			 g_StartGameTime = 0;
// Defined above s_ReseedBound on purpose: that initializer writes into this table, and within one
// source file variables are initialized in order of definition.
GameInitServices	 g_GameInitServices = {};
GameInitStepObserver g_GameInitStepObserver = nullptr;

// The game's generators live in app, so their re-seed is bound here.
[[maybe_unused]] static const bool s_ReseedBound = ( g_GameInitServices.reseedRandom = ReseedGameRandom, true );

// Points at string literals, so there is nothing to free and the text stays valid.
static const char		*s_LoadFailure = "";
// Null while no table is held; at most one reference is kept at a time.
static Q_TextTableHandle s_GameText = nullptr;

static constexpr int32_t  GAME_TYPE_CAMPAIGN = 0;
static constexpr int32_t  GAME_TYPE_MISSION = 1;
static constexpr int32_t  GAME_TYPE_PLAYBACK = 2;
static constexpr int32_t  REPLAY_OBSERVER_SLOT = 8;
static constexpr int32_t  OBSERVER_TEAM = 10;
static constexpr int32_t  NUM_COMPUTER_SLOTS = 9; // slots 0..8; the world's slot 9 never thinks
static constexpr uint32_t AUDIO_WAIT_MS = 50;
static constexpr uint32_t GAME_TEXT_TABLE = 28;
static constexpr float	  PROFILE_VOLUME_SCALE = 255.0f;

// LoadSection uses the section number as the index, so the order here must follow GameSaveSection.
static const char16_t *SAVE_SECTION_MESSAGES[NUM_SAVE_SECTIONS] = {
	u"SAVE/LOAD: Could not load game time",
	u"SAVE/LOAD: Could not load level data",
	u"SAVE/LOAD: Could not load decals",
	u"SAVE/LOAD: Could not load projectiles",
	u"SAVE/LOAD: Could not load pathing systems",
	u"SAVE/LOAD: Could not load player data",
	u"SAVE/LOAD: Could not load unit generators",
	u"SAVE/LOAD: Could not load cameras",
	u"SAVE/LOAD: Could not load magic systems",
	u"SAVE/LOAD: Could not load fog of war",
	u"SAVE/LOAD: Could not load objects",
	u"SAVE/LOAD: Could not load units",
	u"SAVE/LOAD: Could not load buildings",
	u"SAVE/LOAD: Could not load AI data",
	u"SAVE/LOAD: Could not load selections",
	u"SAVE/LOAD: Could not load weather systems",
	u"SAVE/LOAD: Could not load battle script system",
	u"SAVE/LOAD: Could not load mouse data",
	u"SAVE/LOAD: Could not load the turn system",
	u"SAVE/LOAD: Could not load audio",
	u"SAVE/LOAD: Could not load mission flags",
	u"SAVE/LOAD: Could not load game console data"
};

// The comma makes the result true whatever the service returns, void included. The arguments are
// evaluated only when the service is set.
#define INIT_CALL( name, ... ) ( g_GameInitServices.name != nullptr ? ( g_GameInitServices.name( __VA_ARGS__ ), true ) : true )
// An unset service counts as success, so a build without it goes on. Where the service also fills
// an output, the caller has to check that output itself.
#define INIT_TEST( name, ... ) ( g_GameInitServices.name == nullptr || g_GameInitServices.name( __VA_ARGS__ ) )

/*
================
Observe
================
*/
static void Observe( const char *step ) {
	if ( g_GameInitStepObserver != nullptr ) {
		g_GameInitStepObserver( step );
	}
}

/*
================
InitFatal

Reports a failure of the game's set-up through the fatal-error path.
================
*/
static void InitFatal( const char16_t *message, const char16_t *function, int line ) {
	FatalAssert( message, function, u"GameInit", line );
}

/*
================
LoadSection
================
*/
static void LoadSection( GameSaveSection section, const char16_t *function, int line ) {
	Observe( "LoadSection" );
	// The caller's function name and line are passed on, so the report names the step that asked
	// for the section and not this helper.
	if ( !INIT_TEST( loadSection, section ) ) {
		InitFatal( SAVE_SECTION_MESSAGES[section], function, line );
	}
}

/*
================
SetProgress
================
*/
static void SetProgress( float progress ) {
	// Stored before the pause, so a loading frame that runs there already finds the new value.
	g_LoadProgress = progress;
	// between two steps: a loading frame the main thread asked for may run now
	g_GameBuildGate.Pause();
}

/*
================
GiveUp

A new game that cannot be completed is not started: the reason is kept and the frame sees loading end failed.
================
*/
static void GiveUp( const char *reason ) {
	// The order matters: the reason and g_LoadFailed are stored before g_LoadingFlag drops to 0,
	// so whoever sees loading end can read both. The caller must return straight afterwards.
	s_LoadFailure = reason;
	ReleaseGameText();
	g_CommandHold = 0;
	g_LoadFailed = 1;
	g_LoadingFlag = 0;
}

/*
================
GameInit_SpeedTable

Steps 12 and 45: the rules' default speed for campaign and mission games, then the requested speed.
================
*/
static void GameInit_SpeedTable() {
	g_TurnController.SetSpeedTable();
	// Without the service, or in a playback game, the speed already in the set-up is the one
	// requested below.
	if ( ( g_GameOptions.gameType == GAME_TYPE_CAMPAIGN || g_GameOptions.gameType == GAME_TYPE_MISSION ) && g_GameInitServices.getDefaultGameSpeed != nullptr ) {
		g_GameSetup.SetGameSpeed( g_GameInitServices.getDefaultGameSpeed() );
	}
	g_TurnController.RequestSpeed( g_GameSetup.gameSpeed );
}

/*
================
GameInit_ReseedRandom
================
*/
static void GameInit_ReseedRandom() {
	Observe( "GameInit_ReseedRandom" );
	INIT_CALL( reseedRandom, g_GameSetup.randomSeed );
}

/*
================
GameInit_PlayerManager

A local game whose players come from the level (not a skirmish) has no start positions to check; without a
level service there are none to count.
================
*/
static bool GameInit_PlayerManager( bool saved ) {
	Observe( "GameInit_PlayerManager" );
	const bool networked = g_GameSetup.sessionMode != 0;
	// The slot order is set before initPlayers runs. A playback game keeps the order it has.
	if ( networked && g_GameOptions.gameType != GAME_TYPE_PLAYBACK ) {
		INIT_CALL( setSlotOrder );
	}
	if ( !INIT_TEST( initPlayers ) ) {
		return false;
	}
	// Saved games and local campaign or mission games end here, so the start positions are neither
	// counted nor given out for them.
	if ( saved || ( !networked && g_GameOptions.gameType != GAME_TYPE_PLAYBACK ) ) {
		if ( saved ) {
			LoadSection( SAVE_PLAYER_DATA, u"GameInit_PlayerManager", __LINE__ );
		}
		return true;
	}
	int32_t players = 0;
	for ( int32_t slot = 0; slot < GameSetup::NUM_SLOTS; slot++ ) {
		const int32_t type = g_GameSetup.slots[slot].playerType;
		// Observers need no start position. Two computers and three humans, one of them an
		// observer, make 4 players, and a level with 3 positions then fails the check below.
		if ( type == GameSetup::PLAYER_TYPE_COMPUTER || ( type == GameSetup::PLAYER_TYPE_HUMAN && !g_GameSetup.IsObserver( slot ) ) ) {
			players++;
		}
	}
	if ( g_GameInitServices.countStartPositions != nullptr && g_GameInitServices.countStartPositions() < players ) {
		return false;
	}
	for ( int32_t slot = 0; slot < GameSetup::NUM_SLOTS; slot++ ) {
		GameSetupSlot &s = g_GameSetup.slots[slot];
		const bool	   computer = s.playerType == GameSetup::PLAYER_TYPE_COMPUTER;
		if ( computer ) {
			// Marked here because both the start position below and the later addComputerPlayer
			// loop in GameInitialize ask for takingPart.
			s.takingPart = 1;
		}
		if ( s.takingPart ) {
			INIT_CALL( setPlayerStart, slot, computer );
		}
	}
	return true;
}

/*
================
ReplayViewSlot

The slot a replay is watched from: the observer's, whose player the set-up adds to every game of the set-up's
players. A game of the level's players (a mission) has no such player, and from its slot nothing would be seen:
it is watched from the recorded local player's slot, the one the script and the fog served in the recording.
================
*/
static int32_t ReplayViewSlot() {
	const bool	  levelPlayers = g_GameOptions.gameType == GAME_TYPE_CAMPAIGN || g_GameOptions.gameType == GAME_TYPE_MISSION;
	const int32_t recorded = g_ReplayFile.GetRecordedLocalSlot();
	// A mission recorded from slot 2 is watched from slot 2. A recorded slot that is negative or 8
	// and above falls back to the observer's slot, and so does any playback game.
	if ( levelPlayers && recorded >= 0 && recorded < REPLAY_OBSERVER_SLOT ) {
		return recorded;
	}
	return REPLAY_OBSERVER_SLOT;
}

/*
================
GameInitialize
================
*/
void GameInitialize( uintptr_t, uintptr_t ) {
	// the panels are built here while the main thread only shows the loading screen
	Q_TakeInterfaceThread();
	if ( g_LoadingFlag == 0 ) {
		return;
	}
	// the main thread's loading frames run only between the steps
	const GameBuildGate::Holder building( g_GameBuildGate );
	// Taken once, so that the whole build follows one choice. The two are opposites, and steps
	// that take newGame get false for a saved game.
	const bool					saved = g_LoadingSavedGame != 0;
	const bool					newGame = !saved;
	s_LoadFailure = "";
	g_LoadFailed = 0;

	SetFloatingPointMode();
	Observe( "SetFloatingPointMode" );
	INIT_CALL( setInterfaceInGame, false );
	INIT_CALL( setMusicVolume, 0.5f, 5.0f );
	INIT_CALL( takeCurrentProfile );

	// (the game type does not tell a replay: a skirmish from the command line has the playback's type 2 as well)
	TakeComputerOpponentChoice( newGame, !g_GameSetup.replayToPlay.IsEmpty() );

	Observe( "Replay" );
	// Other application states give 0, so a game entered through them starts no recording below.
	g_GameSetup.recordReplay = g_ApplicationObject.GetState() == APP_STATE_LOADING_NEW ? 1 : 0;
	if ( !g_GameSetup.replayToPlay.IsEmpty() ) {
		const bool opened = g_ReplayFile.OpenForPlayback( g_GameSetup.replayToPlay );
		// Cleared only now, because TakeComputerOpponentChoice above had to see it. Left in place,
		// it would make the next game from this set-up open the replay again.
		g_GameSetup.replayToPlay.Clear();
		// a refused replay leaves the set-up as it was: with no level in it, say why rather than "BAD LEVEL!"
		if ( !opened && g_GameSetup.levelName.IsEmpty() ) {
			InitFatal( u"The replay could not be read.", u"GameInitialize", __LINE__ );
		}
	} else if ( g_GameSetup.recordReplay && !g_ReplayFile.IsPlaying() ) {
		Q_PathString path;
		// An unset service passes the test but leaves path empty, hence the second condition.
		if ( INIT_TEST( getReplayFilePath, path ) && !path.IsEmpty() ) {
			g_ReplayFile.StartRecording( path );
		}
	}
	INIT_CALL( setTurnsActive, true );

	if ( newGame ) {
		g_GameClock.Clear();
	} else {
		LoadSection( SAVE_GAME_TIME, u"GameInitialize", __LINE__ );
	}
	INIT_CALL( resetClothManager );
	INIT_CALL( resetModels );
	INIT_CALL( resetUnitsAndCamera );
	g_TurnController.endChecksEnabled = g_NoEndOfGame == 0;
	if ( !g_GameSetup.scriptName.IsEmpty() ) {
		// Has to come before GameInit_SpeedTable and the later tests of the type: a set-up with a
		// script gets the default speed of a campaign even if it came in with the playback type.
		g_GameOptions.gameType = GAME_TYPE_CAMPAIGN;
	}
	GameInit_SpeedTable();
	g_GameOptions.SetMaturity( g_GameOptions.GetMaturity() );

	INIT_CALL( enableAccumulation );
	g_CommandHold = 1;
	// The result is not needed here, because GetGameText returns false by itself while there is no
	// table.
	AcquireGameText();
	g_FirstStepPending = 1;
	INIT_CALL( resetSyncRecords );
	INIT_CALL( setCameraViewport );

	SetProgress( 0.03f );
	GameInit_ReseedRandom();

	SetProgress( 0.05f );
	Observe( "InitToolScriptHandlers" );
	if ( !INIT_TEST( initToolScriptHandlers ) ) {
		InitFatal( u"ToolScript Executor could not be initialized.", u"GameInitialize", __LINE__ );
	}
	INIT_CALL( resetTerrain );

	SetProgress( 0.1f );
	Observe( "InitGameMouse" );
	if ( !INIT_TEST( initGameMouse ) ) {
		InitFatal( u"Game Mouse could not be initialized.", u"GameInitialize", __LINE__ );
	}

	SetProgress( 0.15f );
	Observe( "GameInit_Level" );
	if ( !INIT_TEST( loadLevel ) ) {
		// the message, then which file and why
		Q_String	message( u"BAD LEVEL!" );
		// Asked only after loadLevel has failed. With a reason the message becomes "BAD LEVEL!", a
		// line break and the reason; with null or empty text it stays as it is.
		const char *why = g_GameInitServices.getLevelFailure != nullptr ? g_GameInitServices.getLevelFailure() : nullptr;
		if ( why != nullptr && why[0] != 0 ) {
			Q_String detail;
			detail.AssignNarrow( why );
			message.AppendWide( u"\n" );
			message.Append( detail );
		}
		InitFatal( message.GetBuffer(), u"GameInitialize", __LINE__ );
	}
	if ( saved ) {
		LoadSection( SAVE_LEVEL_DATA, u"GameInit_Level", __LINE__ );
	}
	Observe( "GameInit_LevelScriptData" );
	if ( !INIT_TEST( loadLevelScriptData ) ) {
		InitFatal( u"BAD LEVEL!", u"GameInitialize", __LINE__ );
	}
	if ( saved ) {
		LoadSection( SAVE_DECALS, u"GameInitialize", __LINE__ );
	}

	SetProgress( 0.18f );
	if ( saved ) {
		LoadSection( SAVE_PROJECTILES, u"GameInitialize", __LINE__ );
	}

	SetProgress( 0.2f );
	Observe( "GameInit_Pathing" );
	INIT_CALL( setUpPathing );
	if ( saved ) {
		LoadSection( SAVE_PATHING, u"GameInit_Pathing", __LINE__ );
	}

	SetProgress( 0.25f );
	if ( !GameInit_PlayerManager( saved ) ) {
		InitFatal( u"PlayerManager: Could not initialize player manager", u"GameInitialize", __LINE__ );
	}
	INIT_CALL( resetGameSystems );
	// Drops events still pending from an earlier game, which would otherwise go off in this one
	// when its clock reached their times. The handler stays set.
	g_GameEventQueue.Reset();
	if ( saved ) {
		LoadSection( SAVE_UNIT_GENERATORS, u"GameInitialize", __LINE__ );
	}

	SetProgress( 0.35f );
	Observe( "Cameras" );
	INIT_CALL( placeCamera, newGame );
	if ( saved ) {
		LoadSection( SAVE_CAMERAS, u"GameInitialize", __LINE__ );
	}

	SetProgress( 0.45f );
	if ( newGame ) {
		Observe( "BattleGear" );
		// From here on some failures of a new game go through GiveUp. A saved game skips both
		// tests and reads its magic section instead.
		if ( !INIT_TEST( initBattleGear ) ) {
			GiveUp( "Battle gear could not be initialized." );
			return;
		}
		if ( !INIT_TEST( initIconSprites ) ) {
			GiveUp( "Icon sprites could not be initialized." );
			return;
		}
	} else {
		LoadSection( SAVE_MAGIC_SYSTEMS, u"GameInitialize", __LINE__ );
	}

	SetProgress( 0.52f );
	Observe( "GameInit_FogOfWar" );
	INIT_CALL( setUpFogOfWar );
	if ( saved ) {
		LoadSection( SAVE_FOG_OF_WAR, u"GameInit_FogOfWar", __LINE__ );
	}

	SetProgress( 0.56f );
	Observe( "GameInit_LevelObjects" );
	if ( saved ) {
		// Here the sections come before the set-up step: setUpLevelObjects runs with newGame false
		// after the saved objects, units and buildings have been read.
		LoadSection( SAVE_OBJECTS, u"GameInit_LevelObjects", __LINE__ );
		LoadSection( SAVE_UNITS, u"GameInit_LevelObjects", __LINE__ );
		LoadSection( SAVE_BUILDINGS, u"GameInit_LevelObjects", __LINE__ );
	}
	INIT_CALL( setUpLevelObjects, newGame );
	INIT_CALL( initMoveQueueModels );

	SetProgress( 0.6f );
	if ( newGame ) {
		Observe( "ComputerOpponents" );
		INIT_CALL( resetTechniques );
		if ( !INIT_TEST( initComputerOpponents ) ) {
			GiveUp( "The computer-opponent manager could not be initialized." );
			return;
		}
		for ( int32_t slot = 0; slot < NUM_COMPUTER_SLOTS; slot++ ) {
			const GameSetupSlot &s = g_GameSetup.slots[slot];
			// For a networked or playback-type game, takingPart was set for computer slots in
			// GameInit_PlayerManager; otherwise it is what the set-up brought along. The first
			// player that cannot be added ends the whole load.
			if ( s.takingPart && s.playerType == GameSetup::PLAYER_TYPE_COMPUTER && !INIT_TEST( addComputerPlayer, slot ) ) {
				GiveUp( "A computer player could not be added." );
				return;
			}
		}
	} else {
		LoadSection( SAVE_AI_DATA, u"GameInitialize", __LINE__ );
	}

	// A networked game gets its alliances whether new or saved, a local one only when it is new
	// and of the playback type. A local campaign goes past this step.
	if ( g_GameSetup.sessionMode != 0 || ( newGame && g_GameOptions.gameType == GAME_TYPE_PLAYBACK ) ) {
		Observe( "GameInit_Alliances" );
		INIT_CALL( setUpAlliances );
	}
	if ( newGame && g_GameSetup.useLevelUnits == 0 ) {
		SetProgress( 0.62f );
		Observe( "GameInit_StartingUnits" );
		INIT_CALL( startingUnits );
	}
	INIT_CALL( freeLevelData, newGame );

	SetProgress( 0.65f );
	Observe( "GameInit_Interface" );
	INIT_CALL( setUpInterface );
	if ( saved ) {
		LoadSection( SAVE_SELECTIONS, u"GameInitialize", __LINE__ );
	}

	SetProgress( 0.7f );
	Observe( "GameInit_Weather" );
	INIT_CALL( setUpWeather, newGame );
	if ( saved ) {
		LoadSection( SAVE_WEATHER, u"GameInit_Weather", __LINE__ );
	}

	SetProgress( 0.72f );
	Observe( "GameInit_TextPanes" );
	INIT_CALL( setUpTextPanes );
	INIT_CALL( enableGameCommands );
	if ( g_GameOptions.gameType == GAME_TYPE_CAMPAIGN || g_GameOptions.gameType == GAME_TYPE_MISSION ) {
		INIT_CALL( clearPlayerValues );
	}

	SetProgress( 0.75f );
	INIT_CALL( stopMusic, 1.5f );
	if ( newGame ) {
		INIT_CALL( resetCameras );
	}
	INIT_CALL( bindKeys );
	// Asks again every 50 ms for as long as the audio reports busy, without a time limit. An unset
	// service means no wait.
	while ( g_GameInitServices.isAudioBusy != nullptr && g_GameInitServices.isAudioBusy() ) {
		win::Sleep( AUDIO_WAIT_MS );
	}
	// Cleared before the script is loaded, so a value other than -1 afterwards means that the
	// script chose a mission type.
	g_GameOptions.missionType = -1;

	if ( !g_GameSetup.scriptName.IsEmpty() ) {
		SetProgress( 0.8f );
		Observe( "LoadScript" );
		if ( !INIT_TEST( loadScript, newGame ) ) {
			InitFatal( u"Bad Script File!", u"GameInitialize", __LINE__ );
		}
		// A saved game does not run the mission set-up again, even if its script names a type.
		if ( newGame && g_GameOptions.missionType != -1 ) {
			INIT_CALL( setUpMission, g_GameOptions.missionType );
		}
	}
	INIT_CALL( registerInterfaceCallbacks );

	SetProgress( 0.85f );
	if ( saved ) {
		// Read after loadScript, so the script is already there when its saved state arrives.
		LoadSection( SAVE_BATTLE_SCRIPT, u"GameInitialize", __LINE__ );
		LoadSection( SAVE_MOUSE_DATA, u"GameInitialize", __LINE__ );
	}
	// The match's own switch, never the local profile: a peer or a replay with another profile computes the same game.
	g_GameOptions.experienceAccumulation = g_GameSetup.experienceAllowed != 0;
	// The clock resumes before the command hold is lifted, so commands are not let through while
	// it still stands.
	g_GameClock.Resume();
	g_CommandHold = 0;

	SetProgress( 0.9f );
	Observe( "GameInit_Finish" );
	INIT_CALL( finishSetUp, newGame );

	SetProgress( 0.95f );
	// Second run, after finishSetUp. The saved turn system is read after it, so the speed
	// requested here does not come on top of what that section restores.
	GameInit_SpeedTable();
	if ( saved ) {
		LoadSection( SAVE_TURN_SYSTEM, u"GameInitialize", __LINE__ );
		LoadSection( SAVE_AUDIO, u"GameInitialize", __LINE__ );
		LoadSection( SAVE_MISSION_FLAGS, u"GameInitialize", __LINE__ );
		LoadSection( SAVE_CONSOLE_DATA, u"GameInitialize", __LINE__ );
	}
	Q_Input::Flush();
	// For a replay or a saved game the flag is the one the set-up already held, since
	// TakeComputerOpponentChoice leaves it alone there.
	if ( !g_GameSetup.computerOpponentsOff ) {
		INIT_CALL( startComputerPlayers );
	} else {
		INIT_CALL( disableComputerOpponents );
	}
	g_CheatsEnabled = 1;
	if ( !g_GameSetup.scriptName.IsEmpty() ) {
		INIT_CALL( stopMusic, 1.0f );
		INIT_CALL( clearMusicPlaylist );
		// The macro checks only the service it calls, while its argument calls
		// getProfileMusicVolume, so that one needs its own test. A profile value of 255 gives 1.0
		// and 51 gives 0.2.
		if ( g_GameInitServices.getProfileMusicVolume != nullptr ) {
			INIT_CALL( setMusicSystemVolume, static_cast<float>( g_GameInitServices.getProfileMusicVolume() ) / PROFILE_VOLUME_SCALE );
		}
	}
	if ( saved ) {
		INIT_CALL( finishSavedGame );
	}
	// Taken after the saved sections are in, so for a loaded game it is the time at which play
	// goes on and not the start of the match.
	g_StartGameTime = g_GameClock.GetGameTime();
	INIT_CALL( setInterfaceInGame, true );
	// The observer slot that the player set-up adds to every game of this type is on the observer team in the
	// recorded game as in its playback, so that both simulate the same players; only playback views from it.
	const GameSetupSlot &observer = g_GameSetup.slots[REPLAY_OBSERVER_SLOT];
	if ( g_ReplayFile.IsPlaying() || ( g_GameOptions.gameType == GAME_TYPE_PLAYBACK && observer.playerType != GameSetup::PLAYER_TYPE_HUMAN &&
									   observer.playerType != GameSetup::PLAYER_TYPE_COMPUTER ) ) {
		// In a replay slot 8 joins the observer team whatever it holds. In a live game of the
		// playback type it does so only when neither a human nor a computer sits there; a computer
		// in slot 8 keeps its team.
		g_GameSetup.slots[REPLAY_OBSERVER_SLOT].team = OBSERVER_TEAM;
	}
	if ( g_ReplayFile.IsPlaying() ) {
		// Only a running replay changes the local slot here.
		INIT_CALL( setLocalPlayerSlot, ReplayViewSlot() );
	}
	INIT_CALL( postMenuRequests );
	Observe( "Done" );
	SetProgress( 1.0f );
	// Comes last: whoever sees 0 takes the load as ended, and g_LoadFailed still being 0 tells
	// success from GiveUp.
	g_LoadingFlag = 0;
}

/*
================
GameEnd
================
*/
void GameEnd() {
	INIT_CALL( setInterfaceInGame, false );
	TurnPlayers *players = g_TurnController.GetPlayers();
	if ( players != nullptr ) {
		// Must come before Finish, which writes the header, and before tearDownGame, while the
		// players are still there to ask.
		g_ReplayFile.SetLocalPlayerSlot( players->GetLocalPlayerSlot() ); // goes into the finished header
	}
	g_ReplayFile.Finish();
	INIT_CALL( setTurnsActive, false );
	INIT_CALL( tearDownGame );
	// Comes after tearDownGame, so events queued during the teardown are dropped as well.
	g_GameEventQueue.Reset();
	g_TurnController.ForgetLoaded();
	ReleaseGameText();
	g_GameClock.Start( g_GameClock.GetRealTime(), 0, false );
}

/*
================
GetGameInitializeFailure
================
*/
const char *GetGameInitializeFailure() {
	// Empty unless the last load ended in GiveUp; failures that went through InitFatal leave no
	// text here.
	return s_LoadFailure;
}

/*
================
TakeComputerOpponentChoice
================
*/
void TakeComputerOpponentChoice( bool newGame, bool playingReplay ) {
	// A new local game with g_AIEnabled off gives 1, and a new networked game gives 0 whatever
	// g_AIEnabled says. Replays and saved games keep the value they have.
	if ( newGame && !playingReplay ) {
		g_GameSetup.computerOpponentsOff = g_GameSetup.sessionMode == 0 && !g_AIEnabled ? 1 : 0;
	}
}

/*
================
AcquireGameText
================
*/
bool AcquireGameText() {
	// A second call while a table is held takes no further reference, so one ReleaseGameText is
	// enough.
	if ( s_GameText == nullptr ) {
		s_GameText = Q_TextTable::Acquire( GAME_TEXT_TABLE );
	}
	return s_GameText != nullptr;
}

/*
================
ReleaseGameText
================
*/
void ReleaseGameText() {
	if ( s_GameText != nullptr ) {
		Q_TextTable::Release( s_GameText );
		// Nulled so that another call does nothing, as when GiveUp has released the table and
		// GameEnd follows.
		s_GameText = nullptr;
	}
}

/*
================
GetGameText
================
*/
bool GetGameText( uint32_t id, Q_String &out ) {
	// Without a table, out is left untouched.
	if ( s_GameText == nullptr ) {
		return false;
	}
	// The handle is a list node and the table is its data, which is checked for null before use.
	Q_TextTable *table = Q_List<Q_TextTable>::GetNodeData( s_GameText );
	return table != nullptr && table->GetText( id, out );
}
