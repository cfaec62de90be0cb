#ifndef APP_APPSERVICES_H
#define APP_APPSERVICES_H

#include "platform/win/WindowTypes.h"

#include <cstdint>

class Q_Color;
class Q_String;
class Q_Vector;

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

// clang-format off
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
	void		( *applyCamera )( bool fullScreenViewport );			// false: the camera's own viewport
	void		( *updateFogDisplay )();
	void		( *updateGameInterface )( uint32_t now );
	void		( *updateAudio )();

	// the world render paths, in the order they run (renderTime is the interpolated game time)
	bool		( *updateCameras )();						// game and script camera; true when either jumped
	void		( *updateListener )();						// the 3D sound listener
	void		( *resetViewStates )();						// of the terrain and of every water surface
	void		( *updateDecals )( uint32_t renderTime );
	void		( *updateBuildings )( uint32_t renderTime );
	void		( *updateEffectInstances )( uint32_t renderTime );
	void		( *updateVisualBuildings )( uint32_t renderTime );	// and the placement previews
	void		( *updateMapObjects )( uint32_t renderTime );		// and the visual objects
	void		( *rebuildVisibility )();					// both object visibility cullers
	void		( *updateUnits )( uint32_t renderTime );
	void		( *updateMagicRadius )( uint32_t renderTime );		// and the places of power
	void		( *updateWeather )( uint32_t renderTime );
	void		( *updateLevelScriptData )( uint32_t renderTime );
	void		( *updateLevelAndSky )( uint32_t renderTime );		// clouds, wind, level, sky dome, corruption
	void		( *updateIconSprites )( uint32_t renderTime );
	void		( *updateGlobalSpells )( uint32_t renderTime );
	void		( *updateMissionScripts )( uint32_t renderTime );
	void		( *updateDynamicLights )( uint32_t renderTime );
	void		( *updateLevelVisuals )( uint32_t renderTime );
	bool		( *getWeatherWind )( Q_Vector & wind, float & humidity );	// false: no weather
	void		( *setClothWind )( const Q_Vector & wind );
	bool		( *getFogOfWarColor )( Q_Color & color );		// false: no fog of war
	bool		( *isGameCameraActive )();
	void		( *getCameraEye )( bool gameCamera, Q_Vector & eye );
	void		( *drawSkyBox )();
	void		( *setSkyDomeEye )( const Q_Vector & eye );
	void		( *drawSkyDome )();
	void		( *drawMatteBoxes )();
	void		( *setUpTimeOfDayLight )();
	void		( *fillGrassInfluence )();					// the unit influence grid of the grass
	void		( *drawGrass )();
	void		( *drawVisualBuildings )( int32_t pass );		// passes 1 to 6
	void		( *drawBoneControllers )();
	void		( *drawPlacementPreviews )( int32_t pass );		// passes 1 to 4
	void		( *sortVisualObjects )();					// per-frame update and sorting into render lists
	void		( *drawVisualObjects )( int32_t list );			// lists 1 to 5
	void		( *flushWorldModels )();
	void		( *flushSecondWorldModels )();
	void		( *drawQueuedCloths )();
	void		( *refreshTerrainColors )();				// the level terrain's channel vertex colours
	int32_t		( *getTerrainDisplayMode )();
	void		( *drawTerrains )();						// every terrain of the active list
	void		( *renderDecals )();
	void		( *drawEffects )( int32_t pass );				// passes 1 to 5
	bool		( *hasSecondEffectList )();
	void		( *drawUnits )( int32_t pass );					// passes 1 to 7
	void		( *drawScreenSprites )( int32_t layer );		// layers 1 and 2
	bool		( *isGameInterfaceShowing )();				// enabled, and the game mouse allows it
	void		( *drawMouseMarkers )( int32_t pass );			// the game mouse's 3D markers, passes 1 and 2
	void		( *drawBattleGear )();
	void		( *drawWaterSurfaces )();
	void		( *drawProjectiles )( int32_t pass );			// passes 1 and 2
	bool		( *areShadowsOn )();						// the time of day's shadows
	bool		( *resolveShadowLight )();
	void		( *renderShadowVolumes )();					// update and render for the resolved light
	void		( *drawShadowPass )();						// the time of day's shadow pass
	void		( *drawWeatherOverlay )();
	void		( *drawOverlayPool )();
	void		( *drawHealthBars )();						// units, visual buildings, visual objects
	void		( *drawUnitOverlays )();					// the units' second overlay pass
	void		( *drawPortraits )();						// the dialogue portrait's two models
	void		( *resetCloudLayer )();
	void		( *refreshMinimap )();
	void		( *drawConsoleMarkers )();					// the minimap's picture and marks, after the window stack
	void		( *drawConsoleOverlay )();					// the drag-selection box over the world

	// the interface passes
	bool		( *isInterface3DLayout )();
	void		( *drawGameInterface )( bool menuScene );
	void		( *drawCinematicText )( int32_t overlay );		// overlays 1 and 2
	bool		( *isCinematicTextShowing )();				// the second overlay shows something
	void		( *drawTextMessages )();					// the script's text messages and game messages
	void		( *drawCinematicTitle )();
	void		( *drawChatOverlay )();
	void		( *drawCursorLayers )();					// game mouse cursor layer, interface top layer
	void		( *drawWindowStack )();
	void		( *runScreenEffects )( uint32_t ticks );		// the effect system's screen effects
	void		( *drawInterfaceLastLayer )();
	void		( *drawScreenFader )( uint32_t renderTime );
	void		( *flushOverlayPrimitives )();
	bool		( *isScriptCameraActive )();

	// the device (null: the rasterizer's own)
	bool		( *saveScreenshot )( const Q_String & fileName );
};
// clang-format on

extern AppShellServices g_AppServices;

// Reports the name of each start-up and shutdown step as it runs; null when nobody watches.
extern void ( *g_AppStepObserver )( const char *step );

// Reports the step, then calls the entry; a null entry counts as succeeded.
bool AppCallStep( const char *step, bool ( *entry )() );
void AppCallStep( const char *step, void ( *entry )() );
// Reports a step that the shell runs itself.
void AppReportStep( const char *step );

#define APP_STEP( entry ) AppCallStep( #entry, g_AppServices.entry )

#endif
