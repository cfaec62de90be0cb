#ifndef APP_APPSERVICES_H
#define APP_APPSERVICES_H

#include "platform/win/WindowTypes.h"

#include <cstdint>

class Q_String;

/*
===============================================================================

	Services of the subsystems above the shell

	Start-up, shutdown, the window procedure and the frame call the managers
	of terrain, world, pathing, units, orders, buildings, powers, network,
	computer opponent, scripts, saved games, rendering, effects, audio, the
	interface toolkit, the in-game interface and the menus. Those folders come
	after the shell in the order of building, so the shell reaches them
	through this table, which the executable fills at start. A null entry is
	skipped: an init counts as succeeded, a query answers false (or 0).

	Every call of a start-up or shutdown step goes through AppCallStep, which
	reports the step's name to g_AppStepObserver when one is set, so the order
	of the steps can be watched.

===============================================================================
*/

struct AppShellServices {
	// start-up (in the order AppStartup calls them)
	void		( *setPoolLimits )();						// hands g_PoolLimits to the pools' owners
	void		( *bindResourceCaches )();					// the archive caches except the text tables
	void		( *freeResourceCaches )();
	void		( *setUpKeyBindings )();
	void		( *registerHotkeyActions )();
	void		( *setUpClothManager )();
	void		( *setUpModelManagers )();					// both world model managers and the effect model context
	void		( *registerToolScriptCallback )();
	bool		( *initEffectInstances )();
	bool		( *initAudio )();
	void		( *initEffectInstancesSecond )();
	bool		( *initInterfaceToolkit )();
	bool		( *initGameInterface )();
	bool		( *initOverlayPrimitives )();
	bool		( *initDialoguePortrait )();
	bool		( *initMoviePlayers )();					// also hands the sound device to the movie library
	bool		( *initShadowManager )();
	bool		( *initScreenSprites )();
	bool		( *initOverlayPool )();
	bool		( *initProjectiles )();
	void		( *initDecalPool )();
	bool		( *initTerrainManager )();
	bool		( *initWaterManager )();
	void		( *initScriptManager )();
	void		( *initScriptScheduler )();
	bool		( *initSelection )();
	bool		( *initOrderPool )();
	bool		( *initSuborderPool )();
	bool		( *initWarPartyOrderPools )();
	bool		( *initUnitManager )();
	bool		( *initBuildings )();
	bool		( *initBoneControllers )();
	bool		( *initVisualBuildings )();
	bool		( *initPlacementPreviews )();
	bool		( *initMapObjects )();
	bool		( *initLevelScriptData )();
	bool		( *initVisualObjects )();
	bool		( *initPlayerProfiles )();
	bool		( *initComputerProfiles )();
	bool		( *initDataEffects )();
	bool		( *initGameplayEffects )();
	bool		( *initBattleGear )();
	bool		( *initCatapults )();
	bool		( *initPlacesOfPower )();
	bool		( *initTechniques )();
	bool		( *initMagicRadius )();
	bool		( *initUnitTypeTable )();
	bool		( *initGlobalSpells )();
	bool		( *initModelAttachments )();
	void		( *initPathingGlobals )();
	bool		( *initPathingPools )();
	bool		( *initPathPool )();
	bool		( *initTileGridSet )();
	bool		( *initAreaAdjacency )();					// one of the two managers; called twice
	bool		( *initGroupMove )();
	bool		( *initStaticObstacles )();
	bool		( *initDynamicObstacles )();
	bool		( *createPathManager )();					// the navigation graphs, tile grids and path manager
	bool		( *startNetworkSession )();
	bool		( *startNetworkSessionSecond )();

	// shutdown (in the order AppShutdown calls them)
	void		( *closeNetworkSession )();					// mode 0, then the session's shutdown
	void		( *killScriptManager )();
	void		( *stopScriptScheduler )();
	void		( *killComputerOpponents )();
	void		( *killModelAttachments )();
	void		( *killGlobalSpells )();
	void		( *killMagicRadius )();
	void		( *killPlacesOfPower )();
	void		( *killTechniques )();
	void		( *killCatapults )();
	void		( *killBattleGear )();
	void		( *killGameplayEffects )();
	void		( *killDataEffects )();
	void		( *killBuildings )();
	void		( *killUnitManager )();
	void		( *killOrderPool )();
	void		( *killSuborderPool )();
	void		( *killWarPartyOrderPools )();
	void		( *killBoneControllers )();
	void		( *killVisualBuildings )();
	void		( *killPlacementPreviews )();
	void		( *killMapObjects )();
	void		( *killLevelScriptData )();
	void		( *killVisualObjects )();
	void		( *killSelection )();
	void		( *killPlayerProfiles )();
	void		( *killComputerProfiles )();
	void		( *killCorruptionAndTimeOfDay )();
	void		( *killGrass )();
	void		( *unloadLevel )();
	void		( *killPathingPools )();
	void		( *killPathPool )();
	void		( *killTileGridSet )();
	void		( *killAreaAdjacency )();					// called twice
	void		( *killGroupMove )();
	void		( *killStaticObstacles )();
	void		( *killDynamicObstacles )();
	void		( *deletePathManager )();
	void		( *killGameMouse )();
	void		( *killGameInterface )();
	void		( *killInterfaceToolkit )();
	void		( *freeStagingRoomLevels )();
	void		( *killOverlayPrimitives )();
	void		( *killDialoguePortrait )();
	void		( *killMoviePlayers )();
	void		( *killScreenSprites )();
	void		( *killModelManagers )();
	void		( *killOverlayPool )();
	void		( *killProjectiles )();
	void		( *killDecalPool )();
	void		( *killClothManager )();
	void		( *killWeather )();
	void		( *killTerrainManager )();
	void		( *killWaterManager )();
	void		( *killShadowManager )();
	void		( *killEffectInstances )();
	void		( *shutdownAudio )();
	void		( *clearPathingGlobals )();
	void		( *freeUnitTypeTable )();
	void		( *killToolScriptHandlers )();

	// the window
	void		( *pauseStreams )( float fade );
	void		( *resumeStreams )( float fade );
	void		( *stopAllAudio )();						// stop everything, then finish what is pending
	void		( *muteAll )( bool mute, float fade );
	void		( *setGameInterfaceEnabled )( bool enabled );
	int32_t		( *getNetworkMode )();						// 0 no network game, 1 host, 2 client
	void		( *setNetworkMode )( int32_t mode, bool force );
	bool		( *isFullScreen )();						// the rasterizer runs full screen
	void		( *getDisplayModeSize )( int32_t mode, uint32_t & width, uint32_t & height );

	// the frame
	void		( *runMenuActions )();						// the menu manager's queued actions of kind 2
	void		( *applyProfileSettings )();
	void		( *getProfileName )( Q_String & name );		// the current player profile's name
	bool		( *isSceneMenuState )();
	bool		( *isPlainMenuState )();
	void		( *enterMenuState )( int32_t menuState );	// enters the state and shows its screen
	void		( *freezeMenuCursor )();
	void		( *unfreezeMenuCursor )();
	void		( *createMenuCursor )();
	int32_t		( *pushLoadingScreen )();					// resets and pushes it; returns its window handle
	void		( *popWindow )( int32_t handle );
	void		( *popAllWindows )();
	void		( *pumpNetwork )();							// one pump and the pending turn traffic
	void		( *setTurnsActive )( bool active, int32_t unused );
	void		( *setSyncChecks )( bool on );
	bool		( *isMultiplayerLoad )();					// the multiplayer screens' session flag
	void		( *closeSetupScreens )();
	void		( *showMainMenuScreens )();
	void		( *showInGameScreens )();					// the game interface's in-game screens and flag
	void		( *showEndOfGameScreens )();				// the game-over set-up of state 14
	void		( *pushHotkeyContext )( int32_t context );
	void		( *clearScrollKeys )();
	void		( *resetGameMouseInput )();
	void		( *updateScreenFader )( uint32_t renderTime );
	bool		( *isScreenFaderRunning )();
	void		( *restoreDeviceObjects )();
	void		( *updateWorld )( uint32_t renderTime, bool game );		// per-frame and visual updates
	void		( *drawWorld )( bool game );							// sky to weather overlay
	void		( *drawGameOverlays )();								// health bars and overlay pool
	void		( *drawPortraits )();
	void		( *afterWorldPresent )( bool activationChanged );		// viewport, clouds, minimap
	void		( *applyCamera )( bool fullScreenViewport );
	void		( *updateFogDisplay )();
	void		( *updateGameInterface )( uint32_t now );
	void		( *updateAudio )();
	void		( *drawGameInterface )( bool menuScene );
	void		( *drawTextOverlays )();
	void		( *drawChatOverlay )();
	void		( *drawCursorLayers )();					// game mouse cursor layer, interface top layer
	void		( *drawWindowStack )();
	void		( *drawCursorEffect )();					// screen effects and the interface's last layer
	void		( *drawScreenFader )( uint32_t renderTime );
	void		( *flushOverlayPrimitives )();
	bool		( *isScriptCameraActive )();

	// the device
	void		( *clearBuffers )( uint32_t flags );		// 1 target, 2 depth, 4 stencil
	void		( *beginScene )();
	void		( *endScene )();
	void		( *presentScene )();
	bool		( *saveScreenshot )( const Q_String & fileName );
};

extern AppShellServices		g_AppServices;

// Reports the name of each start-up and shutdown step as it runs; null when nobody watches.
extern void					( *g_AppStepObserver )( const char * step );

// Reports the step, then calls the entry; a null entry counts as succeeded.
bool						AppCallStep( const char * step, bool ( *entry )() );
void						AppCallStep( const char * step, void ( *entry )() );
// Reports a step that the shell runs itself.
void						AppReportStep( const char * step );

#define APP_STEP( entry )	AppCallStep( #entry, g_AppServices.entry )

#endif
