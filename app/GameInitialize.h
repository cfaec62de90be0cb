#ifndef APP_GAMEINITIALIZE_H
#define APP_GAMEINITIALIZE_H

#include <atomic>
#include <cstdint>

#include "base/Q_PathString.h"
#include "base/Q_String.h"

/*
===============================================================================

	Game initialisation and game end

	GameInitialize builds a playable game, a new one from the game setup or
	one restored from a saved game, on the loader thread while the main thread
	shows the loading screen and polls the load progress. It runs the set-up
	steps of every system in a fixed order; a saved game loads each system's
	section right after the system is set up. A bad level, a bad mission
	script, a missing animation-event executor or game mouse, a failed player
	set-up and every saved-game section that cannot be loaded end the program
	through the fatal-error path with their own message.

	The four other failures of a new game (battle gear, icon sprites, the
	computer-opponent manager, adding a computer player) do not start a half
	built game: GameInitialize stops, raises g_LoadFailed with the reason and
	clears the loading flag, and the frame returns to the menus.

	The systems belong to subsystems built on top of this one; each step
	reaches them through g_GameInitServices, which they fill at start-up. A
	null entry is skipped: a set-up counts as succeeded, a query answers
	false (or 0).

	GameEnd tears the game down again on the main thread.

===============================================================================
*/

extern std::atomic<uint8_t> g_LoadingFlag;		// set when the loader job is queued, cleared when it ends
extern std::atomic<float>	g_LoadProgress;		// 0 to 1.0 while loading
extern std::atomic<uint8_t> g_LoadFailed;		// the last GameInitialize stopped without a game
extern uint8_t				g_LoadingSavedGame; // the saved-game loader queued GameInitialize
extern uint8_t				g_FirstStepPending; // a game is ready and its first step has not run
extern uint8_t				g_CommandHold;		// commands and chat wait while a game loads
extern uint32_t				g_StartGameTime;	// game time at the end of initialisation

// Saved-game sections, loaded in this order where GameInitialize names them.
enum GameSaveSection : int32_t {
	SAVE_GAME_TIME,
	SAVE_LEVEL_DATA,
	SAVE_DECALS,
	SAVE_PROJECTILES,
	SAVE_PATHING,
	SAVE_PLAYER_DATA,
	SAVE_UNIT_GENERATORS,
	SAVE_CAMERAS,
	SAVE_MAGIC_SYSTEMS,
	SAVE_FOG_OF_WAR,
	SAVE_OBJECTS,
	SAVE_UNITS,
	SAVE_BUILDINGS,
	SAVE_AI_DATA,
	SAVE_SELECTIONS,
	SAVE_WEATHER,
	SAVE_BATTLE_SCRIPT,
	SAVE_MOUSE_DATA,
	SAVE_TURN_SYSTEM,
	SAVE_AUDIO,
	SAVE_MISSION_FLAGS,
	SAVE_CONSOLE_DATA,
	NUM_SAVE_SECTIONS
};

// clang-format off
struct GameInitServices {
	void		( *setInterfaceInGame )( bool inGame );
	void		( *setMusicVolume )( float volume, float fade );
	void		( *takeCurrentProfile )();
	bool		( *getReplayFilePath )( Q_PathString &path );					// the profile's replay file
	void		( *setTurnsActive )( bool on );								// the network session's turn sending
	bool		( *loadSection )( GameSaveSection section );				// one saved-game section
	void		( *resetClothManager )();									// also copies the options' "Cloth"
	void		( *resetModels )();											// archive search list and model caches
	void		( *resetUnitsAndCamera )();
	int32_t		( *getDefaultGameSpeed )();									// the rules' default game speed
	void		( *enableAccumulation )();									// fate and experience
	void		( *resetSyncRecords )();
	void		( *setCameraViewport )();
	void		( *reseedRandom )( uint32_t seed );							// every simulation generator
	bool		( *initToolScriptHandlers )();
	void		( *resetTerrain )();
	bool		( *initGameMouse )();
	bool		( *loadLevel )();											// the level and its world set-up
	const char *( *getLevelFailure )();								// why loadLevel failed, with the file (null or "": none known)
	bool		( *loadLevelScriptData )();
	void		( *setUpPathing )();
	bool		( *initPlayers )();											// the player manager from the setup
	int32_t		( *getLocalPeer )();										// the session's local peer identifier; -1 without one
	int32_t		( *countStartPositions )();
	void		( *setPlayerStart )( int32_t slot, bool computer );			// active, side, default food and ore
	void		( *resetGameSystems )();									// global spells, unit generators
	void		( *placeCamera )( bool newGame );
	bool		( *initBattleGear )();
	bool		( *initIconSprites )();
	void		( *setUpFogOfWar )();
	void		( *setUpLevelObjects )( bool newGame );
	void		( *setUpLevelObstacles )();									// walkable meshes of the placed map objects
	uint32_t	( *placeLevelUnits )();										// the level's placed units; the number created
	void		( *placeLevelBuildings )();									// the level's placed buildings
	void		( *initMoveQueueModels )();									// the units' move-queue marker models
	void		( *resetTechniques )();
	bool		( *initComputerOpponents )();
	bool		( *addComputerPlayer )( int32_t slot );						// with the slot's profile
	void		( *setUpAlliances )();
	void		( *freeLevelData )( bool newGame );
	void		( *setUpInterface )();
	void		( *setUpWeather )( bool newGame );
	void		( *setUpTextPanes )();
	void		( *stopMusic )( float fade );
	void		( *clearMusicPlaylist )();
	void		( *setMusicSystemVolume )( float volume );					// 0 to 1
	int32_t		( *getProfileMusicVolume )();								// the profile's music volume, 0 to 255
	void		( *resetCameras )();										// new game: to the local start
	void		( *bindKeys )();
	bool		( *isAudioBusy )();
	bool		( *loadScript )( bool newGame );
	void		( *registerInterfaceCallbacks )();
	void		( *finishSetUp )( bool newGame );							// minimap, sight, start passes
	void		( *startComputerPlayers )();
	void		( *disableComputerOpponents )();								// "aioff": the players start with their planning off
	void		( *finishSavedGame )();
	void		( *postMenuRequests )();									// the menus' music action and screens built ahead
	void		( *setLocalPlayerSlot )( int32_t slot );
	void		( *startingUnits )();										// GameInit_StartingUnits
	void		( *setSlotOrder )();										// start positions handed out in slot order
	void		( *enableGameCommands )();									// command executors and the game view port
	void		( *clearPlayerValues )();									// campaign and mission games: per-player value
	void		( *setUpMission )( int32_t missionType );					// player 0's mission set-up from the profile

	// game end
	void		( *tearDownGame )();										// every system's reset, in order
};
// clang-format on

extern GameInitServices g_GameInitServices;

// Called with each step's name as it starts, on the loader thread: the seam by which tests watch the order of the
// steps. No service of the game; the game sets none.
typedef void ( *GameInitStepObserver )( const char *step );
extern GameInitStepObserver g_GameInitStepObserver;

// The loader job: returns at once unless the loading flag is set; clears it when done.
void		GameInitialize( uintptr_t savedGame, uintptr_t unused );
// Ends the running game and frees what it built (main thread).
void		GameEnd();
// Why the last GameInitialize stopped without a game; empty after a success.
const char *GetGameInitializeFailure();

// "aioff" on the command line (g_AIEnabled cleared): a new game without remote machines that plays no replay
// takes it into its set-up, which the replay records; every other game keeps the set-up's own choice, so every
// machine and the replay apply the same one at the game's start.
void TakeComputerOpponentChoice( bool newGame, bool playingReplay );

// The game's text table (table 28), held from game initialisation to the end of the game.
// Acquire holds it (once); false when the text tables have no table 28. Release lets it go.
bool AcquireGameText();
void ReleaseGameText();
// Copies the game text with the identifier; false, out unchanged, when the table is not held or lacks it.
bool GetGameText( uint32_t id, Q_String &out );

#endif
