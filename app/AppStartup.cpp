/*
 * Brings the game up from a window handle and takes it down again. AppStartup prepares registry,
 * archives, rasterizer, database and input in a fixed order, then works through InitEngineSystems,
 * InitGameManagers, CreatePathingSystem and StartNetworkSession; AppShutdown releases those groups
 * through the Free functions. Calls into the higher subsystems go through g_AppServices, which has
 * to be filled beforehand, because a null entry is passed over without an error. When AppStartup
 * returns false, the steps already done stay in place; nothing is rolled back here.
 */
#include "app/AppStartup.h"

#include "app/AppServices.h"
#include "app/ApplicationObject.h"
#include "app/CommandLine.h"
#include "app/DisplaySettings.h"
#include "app/GameEventQueue.h"
#include "app/GameInitialize.h"
#include "app/GameOptions.h"
#include "app/PoolLimits.h"
#include "app/Q_Input.h"
#include "app/ResourceArchives.h"
#include "base/Q_File.h"
#include "base/Q_PathString.h"
#include "base/Q_Registry.h"
#include "base/Q_TextTable.h"
#include "database/DatLoader.h"
#include "database/RulesRecords.h"
#include "database/StartupLists.h"

Q_ShortString			   g_AppName( "Stormvale" );
// Borrowed from DatLoader, not owned: null until the database step of AppStartup succeeds, and
// null again once AppShutdown has unloaded the database.
const GameConstantsRecord *g_GameConstants = nullptr;

static const uint32_t KEYBOARD_BUFFER_SIZE = 50;
static const float	  REGISTRY_VERSION = 1.0f;

/*
================
RestoreBaseDirectory
================
*/
static void RestoreBaseDirectory() {
	Q_PathString base;
	GetBaseDirectory( base );
	SetWorkingDirectory( base );
}

/*
================
AppStartup
================
*/
bool AppStartup( win::HINSTANCE instance, win::HWND window ) {
	AppReportStep( "ClearLoadingFlag" );
	g_LoadingFlag = 0;

	AppReportStep( "SetPoolLimits" );
	// The limits must be in g_PoolLimits before the table entry below passes them on, and both
	// come ahead of the steps that create pools.
	SetPoolLimits();
	APP_STEP( setPoolLimits );

	AppReportStep( "OpenRegistry" );
	Q_Registry::Open( g_AppName, REGISTRY_VERSION );

	AppReportStep( "InitTextTables" );
	InitTextTablePool();

	AppReportStep( "ParseCommandLine" );
	ParseCommandLine();

	AppReportStep( "OpenResourceArchives" );
	if ( !OpenResourceArchives() ) {
		return false;
	}

	AppReportStep( "InitApplicationObject" );
	g_ApplicationObject.Init( instance, window );

	AppReportStep( "CreateRasterizer" );
	if ( !g_DisplaySettings.CreateRasterizer() ) {
		return false;
	}

	RestoreBaseDirectory();

	AppReportStep( "LoadDatabase" );
	Q_String databasePath;
	databasePath.AssignNarrow( "Database\\Korvo.tzp" );
	if ( !DatLoader::Load( databasePath ) ) {
		return false;
	}

	AppReportStep( "BuildStartupLists" );
	if ( !BuildStartupLists() ) {
		return false;
	}

	// short tables are padded with absent rows: an absent row 0 is no game constants
	AppReportStep( "GetGameConstants" );
	g_GameConstants = DatLoader::GetGameConstants( 0 );
	if ( g_GameConstants == nullptr || !g_GameConstants->IsPresent() ) {
		// An absent row still gives a non-null pointer, so the global is cleared by hand: other
		// code then sees either null or a present record.
		g_GameConstants = nullptr;
		return false;
	}

	AppReportStep( "InitInput" );
	if ( !Q_Input::Init( instance, window, KEYBOARD_BUFFER_SIZE ) ) {
		return false;
	}

	APP_STEP( setUpKeyBindings );
	APP_STEP( registerHotkeyActions );
	RestoreBaseDirectory();
	APP_STEP( setUpClothManager );
	APP_STEP( setUpModelManagers );
	APP_STEP( registerToolScriptCallback );
	if ( !APP_STEP( initEffectInstances ) ) {
		return false;
	}
	if ( !APP_STEP( initAudio ) ) {
		return false;
	}
	// The effect instances come up in two halves with audio between them; this second half is
	// reached only when both the first half and audio succeeded.
	APP_STEP( initEffectInstancesSecond );

	AppReportStep( "InitEngineSystems" );
	if ( !InitEngineSystems() ) {
		return false;
	}

	APP_STEP( initScriptManager );
	APP_STEP( initScriptScheduler );

	AppReportStep( "InitGameManagers" );
	if ( !InitGameManagers() ) {
		return false;
	}

	APP_STEP( initPathingGlobals );
	AppReportStep( "CreatePathingSystem" );
	CreatePathingSystem();
	AppReportStep( "FlushInput" );
	Q_Input::Flush();
	AppReportStep( "EnableGameInterface" );
	// APP_STEP cannot pass an argument, so this entry is reported, tested for null and called by
	// hand.
	if ( g_AppServices.setGameInterfaceEnabled ) {
		g_AppServices.setGameInterfaceEnabled( true );
	}

	AppReportStep( "StartNetworkSession" );
	if ( !StartNetworkSession() ) {
		return false;
	}

	AppReportStep( "LoadGameOptions" );
	// Options load last, so a start-up that stopped at an earlier step leaves them unread.
	g_GameOptions.Load();
	return true;
}

/*
================
InitEngineSystems
================
*/
bool InitEngineSystems() {
	// The first failure returns at once, and the steps after it are neither run nor reported. For
	// example, when initMoviePlayers fails, the last name reported is initMoviePlayers and the
	// shadow manager is not touched.
	if ( !APP_STEP( initInterfaceToolkit ) ) {
		return false;
	}
	if ( !APP_STEP( initGameInterface ) ) {
		return false;
	}
	if ( !APP_STEP( initOverlayPrimitives ) ) {
		return false;
	}
	if ( !APP_STEP( initDialoguePortrait ) ) {
		return false;
	}
	if ( !APP_STEP( initMoviePlayers ) ) {
		return false;
	}
	if ( !APP_STEP( initShadowManager ) ) {
		return false;
	}
	if ( !APP_STEP( initScreenSprites ) ) {
		return false;
	}
	if ( !APP_STEP( initOverlayPool ) ) {
		return false;
	}
	if ( !APP_STEP( initProjectiles ) ) {
		return false;
	}
	// This entry returns nothing, so APP_STEP picks the void overload and there is no result to
	// test.
	APP_STEP( initDecalPool );
	if ( !APP_STEP( initTerrainManager ) ) {
		return false;
	}
	return APP_STEP( initWaterManager );
}

/*
================
InitGameManagers
================
*/
bool InitGameManagers() {
	// clang-format off
	bool ( *const steps[] )() = {
		g_AppServices.initSelection,		g_AppServices.initOrderPool,		g_AppServices.initSuborderPool,
		g_AppServices.initWarPartyOrderPools, g_AppServices.initUnitManager,	g_AppServices.initBuildings,
		g_AppServices.initBoneControllers,	g_AppServices.initVisualBuildings,	g_AppServices.initPlacementPreviews,
		g_AppServices.initMapObjects,		g_AppServices.initLevelScriptData,	g_AppServices.initVisualObjects,
		g_AppServices.initPlayerProfiles,	g_AppServices.initComputerProfiles,	g_AppServices.initDataEffects,
		g_AppServices.initGameplayEffects,	g_AppServices.initBattleGear,		g_AppServices.initCatapults,
		g_AppServices.initPlacesOfPower,	g_AppServices.initTechniques,		g_AppServices.initMagicRadius,
		g_AppServices.initUnitTypeTable,	g_AppServices.initGlobalSpells,
	};
	// clang-format on
	// clang-format off
	static const char * const names[] = {
		"initSelection",		"initOrderPool",		"initSuborderPool",
		"initWarPartyOrderPools", "initUnitManager",	"initBuildings",
		"initBoneControllers",	"initVisualBuildings",	"initPlacementPreviews",
		"initMapObjects",		"initLevelScriptData",	"initVisualObjects",
		"initPlayerProfiles",	"initComputerProfiles",	"initDataEffects",
		"initGameplayEffects",	"initBattleGear",		"initCatapults",
		"initPlacesOfPower",	"initTechniques",		"initMagicRadius",
		"initUnitTypeTable",	"initGlobalSpells",
	};
	// clang-format on
	static_assert( sizeof( names ) / sizeof( names[0] ) == sizeof( steps ) / sizeof( steps[0] ) );
	// Pairs names[i] with steps[i]. The static_assert compares only the lengths, 23 each, so a new
	// step has to go into both arrays at the same position or the observer gets the wrong name.
	// The steps array is not static because it copies the table's entries on each call; a static
	// one would keep those of the first call.
	for ( size_t i = 0; i < sizeof( steps ) / sizeof( steps[0] ); i++ ) {
		if ( !AppCallStep( names[i], steps[i] ) ) {
			return false;
		}
	}
	AppReportStep( "InitGameEventQueue" );
	// The event queue sits between the 23 table steps and the model attachments; FreeGameManagers
	// releases these two in the opposite order.
	if ( !g_GameEventQueue.Init() ) {
		return false;
	}
	return APP_STEP( initModelAttachments );
}

/*
================
CreatePathingSystem
================
*/
bool CreatePathingSystem() {
	// The && chain stops at the first false. initAreaAdjacency appears twice on purpose, one call
	// for each of its two managers, and FreePathingSystem matches it with two kill calls.
	return APP_STEP( initPathingPools ) && APP_STEP( initPathPool ) && APP_STEP( initTileGridSet ) &&
		   APP_STEP( initAreaAdjacency ) && APP_STEP( initAreaAdjacency ) && APP_STEP( initGroupMove ) &&
		   APP_STEP( initStaticObstacles ) && APP_STEP( initDynamicObstacles ) && APP_STEP( createPathManager );
}

/*
================
StartNetworkSession
================
*/
bool StartNetworkSession() {
	if ( !APP_STEP( startNetworkSession ) ) {
		return false;
	}
	// The mode is read after the first step, so a mode set during that step counts. A client (2)
	// is done here; a host (1) or no network game (0) goes on to the second step, as does a table
	// without getNetworkMode, which reads as 0.
	const int32_t mode = g_AppServices.getNetworkMode ? g_AppServices.getNetworkMode() : 0;
	if ( mode == 2 ) {
		return true;
	}
	return APP_STEP( startNetworkSessionSecond );
}

/*
================
AppShutdown
================
*/
void AppShutdown() {
	// Nothing here tests a result, so shutdown runs to its end. Network, scripts and input stop
	// before the managers go; the database, rasterizer and archives outlast the managers.
	APP_STEP( closeNetworkSession );
	APP_STEP( killScriptManager );
	APP_STEP( stopScriptScheduler );
	AppReportStep( "ShutdownInput" );
	Q_Input::Shutdown();

	AppReportStep( "FreeGameManagers" );
	FreeGameManagers();
	AppReportStep( "FreePathingSystem" );
	FreePathingSystem();
	AppReportStep( "FreeEngineSystems" );
	FreeEngineSystems();

	APP_STEP( shutdownAudio );
	APP_STEP( clearPathingGlobals );
	APP_STEP( freeUnitTypeTable );
	AppReportStep( "ShutdownFilePool" );
	ShutdownFilePool();

	AppReportStep( "UnloadDatabase" );
	// The start-up lists were built after the database was loaded, so they are reset before it is
	// unloaded. g_GameConstants points at a DatLoader record and is cleared with it.
	ResetStartupLists();
	DatLoader::Unload();
	g_GameConstants = nullptr;

	AppReportStep( "DestroyRasterizer" );
	g_DisplaySettings.DestroyRasterizer();
	AppReportStep( "ResetApplicationObject" );
	g_ApplicationObject.Reset();
	APP_STEP( killToolScriptHandlers );
	AppReportStep( "CloseResourceArchives" );
	CloseResourceArchives();

	AppReportStep( "CloseRegistry" );
	if ( Q_Registry::IsOpen() ) {
		Q_Registry::Close();
	}
}

/*
================
FreeGameManagers
================
*/
void FreeGameManagers() {
	// Computer opponents go first, while the war-party pools their order records come from still
	// exist. The sequence is not a plain reversal of InitGameManagers: selection, set up first
	// there, is released late here. The unit type table is also missing from this list, as
	// AppShutdown frees it later.
	APP_STEP( killComputerOpponents );
	APP_STEP( killModelAttachments );
	AppReportStep( "KillGameEventQueue" );
	g_GameEventQueue.Kill();
	APP_STEP( killGlobalSpells );
	APP_STEP( killMagicRadius );
	APP_STEP( killPlacesOfPower );
	APP_STEP( killTechniques );
	APP_STEP( killCatapults );
	APP_STEP( killBattleGear );
	APP_STEP( killGameplayEffects );
	APP_STEP( killDataEffects );
	APP_STEP( killBuildings );
	APP_STEP( killUnitManager );
	APP_STEP( killOrderPool );
	APP_STEP( killSuborderPool );
	APP_STEP( killWarPartyOrderPools );
	APP_STEP( killBoneControllers );
	APP_STEP( killVisualBuildings );
	APP_STEP( killPlacementPreviews );
	APP_STEP( killMapObjects );
	APP_STEP( killLevelScriptData );
	APP_STEP( killVisualObjects );
	APP_STEP( killSelection );
	APP_STEP( killPlayerProfiles );
	APP_STEP( killComputerProfiles );
	// These last three have no matching step in InitGameManagers.
	APP_STEP( killCorruptionAndTimeOfDay );
	APP_STEP( killGrass );
	APP_STEP( unloadLevel );
}

/*
================
FreePathingSystem
================
*/
void FreePathingSystem() {
	APP_STEP( killPathingPools );
	APP_STEP( killPathPool );
	APP_STEP( killTileGridSet );
	APP_STEP( killAreaAdjacency );
	APP_STEP( killAreaAdjacency );
	APP_STEP( killGroupMove );
	APP_STEP( killStaticObstacles );
	APP_STEP( killDynamicObstacles );
	APP_STEP( deletePathManager );
}

/*
================
FreeEngineSystems
================
*/
void FreeEngineSystems() {
	// The game interface goes before the toolkit, the reverse of their set-up. This list also
	// covers cloth, model managers and effect instances, which AppStartup sets up itself before
	// InitEngineSystems, so a step added there may need its release here.
	APP_STEP( killGameMouse );
	APP_STEP( killGameInterface );
	APP_STEP( killInterfaceToolkit );
	APP_STEP( freeStagingRoomLevels );
	APP_STEP( killOverlayPrimitives );
	APP_STEP( killDialoguePortrait );
	APP_STEP( killMoviePlayers );
	APP_STEP( killScreenSprites );
	APP_STEP( killModelManagers );
	APP_STEP( killOverlayPool );
	APP_STEP( killProjectiles );
	APP_STEP( killDecalPool );
	APP_STEP( killClothManager );
	APP_STEP( killWeather );
	APP_STEP( killTerrainManager );
	APP_STEP( killWaterManager );
	APP_STEP( killShadowManager );
	APP_STEP( killEffectInstances );
}
