// Start-up and shutdown: the fixed order of their steps, the archives, and what a failing step does.

#include "AppShellFixture.h"

#include "app/DisplaySettings.h"
#include "base/Q_ArchiveList.h"
#include "database/DatLoader.h"
#include "net/NetworkSession.h"
#include "render/device/Q_Rasterizer.h"
#include "terrain/Q_TerrainList.h"
#include "units/UnitManagerClass.h"

// Runs the shell's start-up and shutdown against generated archives and a generated database, and
// compares the logged steps with two fixed lists. Observe is a plain function without an object,
// so it reaches the running test through this pointer; SetUp sets it before installing the
// observer and TearDown clears both. The tests empty the log between phases, so that each
// comparison sees one phase alone. They cover a full run, a repeated run, failures at several
// depths, an optional archive, loose-file overrides and a whole WinMain call.
AppShellTest *AppShellTest::current = nullptr;

namespace {

// The comparison is exact in order, case and count: SetPoolLimits and setPoolLimits are two
// separate steps, and initAreaAdjacency has to be logged twice in a row. A step added to start-up
// or moved within it needs the same change here.
const std::vector<std::string> kStartupSteps = {
	"ClearLoadingFlag",
	"SetPoolLimits",
	"setPoolLimits",
	"OpenRegistry",
	"InitTextTables",
	"ParseCommandLine",
	"OpenResourceArchives",
	"bindResourceCaches",
	"InitApplicationObject",
	"CreateRasterizer",
	"LoadDatabase",
	"BuildStartupLists",
	"GetGameConstants",
	"InitInput",
	"setUpKeyBindings",
	"registerHotkeyActions",
	"setUpClothManager",
	"setUpModelManagers",
	"registerToolScriptCallback",
	"initEffectInstances",
	"initAudio",
	"initEffectInstancesSecond",
	"InitEngineSystems",
	"initInterfaceToolkit",
	"initGameInterface",
	"initOverlayPrimitives",
	"initDialoguePortrait",
	"initMoviePlayers",
	"initShadowManager",
	"initScreenSprites",
	"initOverlayPool",
	"initProjectiles",
	"initDecalPool",
	"initTerrainManager",
	"initWaterManager",
	"initScriptManager",
	"initScriptScheduler",
	"InitGameManagers",
	"initSelection",
	"initOrderPool",
	"initSuborderPool",
	"initWarPartyOrderPools",
	"initUnitManager",
	"initBuildings",
	"initBoneControllers",
	"initVisualBuildings",
	"initPlacementPreviews",
	"initMapObjects",
	"initLevelScriptData",
	"initVisualObjects",
	"initPlayerProfiles",
	"initComputerProfiles",
	"initDataEffects",
	"initGameplayEffects",
	"initBattleGear",
	"initCatapults",
	"initPlacesOfPower",
	"initTechniques",
	"initMagicRadius",
	"initUnitTypeTable",
	"initGlobalSpells",
	"InitGameEventQueue",
	"initModelAttachments",
	"initPathingGlobals",
	"CreatePathingSystem",
	"initPathingPools",
	"initPathPool",
	"initTileGridSet",
	"initAreaAdjacency",
	"initAreaAdjacency",
	"initGroupMove",
	"initStaticObstacles",
	"initDynamicObstacles",
	"createPathManager",
	"FlushInput",
	"EnableGameInterface",
	"StartNetworkSession",
	"startNetworkSession",
	"startNetworkSessionSecond",
	"LoadGameOptions",
};

// This is not the start-up list reversed. Audio, for example, starts before the projectiles but
// stops after them, and the network session, started near the end, is closed first. The same full
// list is expected after a failed start-up, so every step here also has to cope with a subsystem
// that was never set up.
const std::vector<std::string> kShutdownSteps = {
	"closeNetworkSession",
	"killScriptManager",
	"stopScriptScheduler",
	"ShutdownInput",
	"FreeGameManagers",
	"killComputerOpponents",
	"killModelAttachments",
	"KillGameEventQueue",
	"killGlobalSpells",
	"killMagicRadius",
	"killPlacesOfPower",
	"killTechniques",
	"killCatapults",
	"killBattleGear",
	"killGameplayEffects",
	"killDataEffects",
	"killBuildings",
	"killUnitManager",
	"killOrderPool",
	"killSuborderPool",
	"killWarPartyOrderPools",
	"killBoneControllers",
	"killVisualBuildings",
	"killPlacementPreviews",
	"killMapObjects",
	"killLevelScriptData",
	"killVisualObjects",
	"killSelection",
	"killPlayerProfiles",
	"killComputerProfiles",
	"killCorruptionAndTimeOfDay",
	"killGrass",
	"unloadLevel",
	"FreePathingSystem",
	"killPathingPools",
	"killPathPool",
	"killTileGridSet",
	"killAreaAdjacency",
	"killAreaAdjacency",
	"killGroupMove",
	"killStaticObstacles",
	"killDynamicObstacles",
	"deletePathManager",
	"FreeEngineSystems",
	"killGameMouse",
	"killGameInterface",
	"killInterfaceToolkit",
	"freeStagingRoomLevels",
	"killOverlayPrimitives",
	"killDialoguePortrait",
	"killMoviePlayers",
	"killScreenSprites",
	"killModelManagers",
	"killOverlayPool",
	"killProjectiles",
	"killDecalPool",
	"killClothManager",
	"killWeather",
	"killTerrainManager",
	"killWaterManager",
	"killShadowManager",
	"killEffectInstances",
	"shutdownAudio",
	"clearPathingGlobals",
	"freeUnitTypeTable",
	"ShutdownFilePool",
	"UnloadDatabase",
	"DestroyRasterizer",
	"ResetApplicationObject",
	"killToolScriptHandlers",
	"CloseResourceArchives",
	"freeResourceCaches",
	"CloseRegistry",
};

} // namespace

TEST_F( AppShellTest, StartupAndShutdownRunEveryStepInOrder ) {
	WriteData();
	EnterFolder();
	ASSERT_TRUE( Startup() );
	EXPECT_EQ( steps, kStartupSteps );

	// what start-up leaves behind
	EXPECT_TRUE( Q_Rasterizer::IsInitialized() );
	EXPECT_NE( g_GameConstants, nullptr );
	EXPECT_NE( g_TerrainList.GetTerrainSets(), nullptr );
	// The terrain list refers to the opened archive itself, so both must hold the same pointer;
	// the shutdown checks below expect both to be null again.
	EXPECT_EQ( g_TerrainList.GetTerrainSets(), g_ResourceArchives[ARCHIVE_TERRAIN_SETS] );
	EXPECT_TRUE( g_UnitManager.HasTypeTable() );
	EXPECT_TRUE( g_NetworkSession.IsStarted() );
	for ( int i = 0; i < NUM_RESOURCE_ARCHIVES; i++ ) {
		EXPECT_NE( g_ResourceArchives[i], nullptr ) << g_ResourceArchiveInfo[i].kind;
	}
	ASSERT_EQ( g_ModelArchiveList.GetCount(), 1u );
	// The list holds the address of the slot in g_ResourceArchives, not the archive pointer stored
	// in it.
	EXPECT_EQ( g_ModelArchiveList.GetFirst(), &g_ResourceArchives[ARCHIVE_MODELS] );
	EXPECT_EQ( g_ApplicationObject.window, window );

	// Observe only appends, so without this the shutdown log would still begin with the start-up
	// steps.
	steps.clear();
	// Going through the fixture's wrapper sets shutDown, which keeps TearDown from shutting down a
	// second time.
	Shutdown();
	EXPECT_EQ( steps, kShutdownSteps );
	EXPECT_FALSE( Q_Rasterizer::IsInitialized() );
	EXPECT_FALSE( g_DatabaseLoaded );
	EXPECT_EQ( g_GameConstants, nullptr );
	EXPECT_EQ( g_TerrainList.GetTerrainSets(), nullptr );
	EXPECT_FALSE( g_UnitManager.HasTypeTable() );
	EXPECT_EQ( g_ResourceArchives[ARCHIVE_TEXT], nullptr );
	EXPECT_EQ( g_ApplicationObject.GetState(), APP_STATE_STARTUP );
}

// Both rounds share one process and one window, so state left over from the first shutdown would
// show up in the second round's steps. AppStartup and AppShutdown are called directly, which
// leaves started false and TearDown with nothing to shut down.
TEST_F( AppShellTest, StartupAndShutdownRepeat ) {
	WriteData();
	EnterFolder();
	for ( int run = 0; run < 2; run++ ) {
		steps.clear();
		ASSERT_TRUE( AppStartup( win::GetModuleHandle( nullptr ), window ) ) << "run " << run;
		EXPECT_EQ( steps, kStartupSteps );
		steps.clear();
		AppShutdown();
		EXPECT_EQ( steps, kShutdownSteps );
	}
}

// A failing step ends start-up there; shutdown then frees everything in its full order.
TEST_F( AppShellTest, FailingStepSkipsTheRestButShutdownRunsInFull ) {
	struct Case {
		const char		*name;
		std::vector<int> missingArchives;
		bool			 database;
		const char		*lastStep;
		// Address of the service entry to replace with one that returns false; null when a missing
		// file causes the failure instead.
		bool ( **failingEntry )();
	};
	const Case cases[] = {
		{ "textures archive missing", { ARCHIVE_TEXTURES }, true, "OpenResourceArchives", nullptr },
		{ "database missing", {}, false, "LoadDatabase", nullptr },
		{ "audio fails", {}, true, "initAudio", &g_AppServices.initAudio },
		{ "terrain fails", {}, true, "initTerrainManager", &g_AppServices.initTerrainManager },
		{ "unit manager fails", {}, true, "initUnitManager", &g_AppServices.initUnitManager },
		{ "network session fails", {}, true, "startNetworkSession", &g_AppServices.startNetworkSession },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		// Copies the full set again in each round, bringing back the archive or database that an
		// earlier case removed.
		WriteData();
		for ( int missing : c.missingArchives ) {
			std::filesystem::remove( folder.host / ( std::string( "Archives/" ) + g_ResourceArchiveInfo[missing].kind +
													 "_Demo.ZAR" ) );
		}
		// The file is deleted after the copy because WriteData only adds files: passing false for
		// its database argument would leave an earlier round's copy in place.
		if ( !c.database ) {
			std::filesystem::remove( folder.host / "Database/Korvo.tzp" );
		}
		if ( window == nullptr ) {
			EnterFolder();
		}
		// Undoes the previous case's replaced entry. If initAudio still failed in the terrain
		// case, the last step would be initAudio instead of initTerrainManager.
		BindAppServices();
		if ( c.failingEntry != nullptr ) {
			*c.failingEntry = [] { return false; };
		}
		steps.clear();
		EXPECT_FALSE( AppStartup( win::GetModuleHandle( nullptr ), window ) );
		ASSERT_FALSE( steps.empty() );
		// A step is logged even when it fails, so the failing one is the last entry.
		EXPECT_EQ( steps.back(), c.lastStep );

		steps.clear();
		AppShutdown();
		EXPECT_EQ( steps, kShutdownSteps );
		EXPECT_FALSE( Q_Rasterizer::IsInitialized() );
		EXPECT_FALSE( g_DatabaseLoaded );
		for ( int i = 0; i < NUM_RESOURCE_ARCHIVES; i++ ) {
			EXPECT_EQ( g_ResourceArchives[i], nullptr );
		}
	}
}

// Unlike the textures archive, this one is optional: its slot stays null while the other archives
// open and start-up succeeds.
TEST_F( AppShellTest, MissingClothsArchiveDoesNotStopStartup ) {
	WriteData( { ARCHIVE_CLOTHS } );
	EnterFolder();
	EXPECT_TRUE( Startup() );
	EXPECT_EQ( g_ResourceArchives[ARCHIVE_CLOTHS], nullptr );
	EXPECT_NE( g_ResourceArchives[ARCHIVE_MATERIALS], nullptr );
}

// "Levels" overrides the levels archive, "Archives\Textures" the textures archive; without the option nothing
// is overridden.
TEST_F( AppShellTest, OverrideDirectoriesNeedTheOptionAndTheFolder ) {
	WriteData();
	std::filesystem::create_directories( folder.host / "Levels" );
	std::filesystem::create_directories( folder.host / "Archives/Textures" );
	folder.WriteBytes( "Archives/Textures/readme.txt", { 'l', 'o', 'o', 's', 'e' } );
	EnterFolder();

	for ( bool option : { false, true } ) {
		SCOPED_TRACE( option ? "with useOverrideDirs" : "without" );
		// Has to precede AppStartup, whose ParseCommandLine step comes before
		// OpenResourceArchives.
		SetArguments( option ? std::vector<const char *>{ "-useOverrideDirs" } : std::vector<const char *>{} );
		ASSERT_TRUE( AppStartup( win::GetModuleHandle( nullptr ), window ) );
		Q_File	 file;
		Q_String name;
		name.AssignNarrow( "readme.txt" );
		ASSERT_TRUE( file.OpenReadFrom( name, g_ResourceArchives[ARCHIVE_TEXTURES] ) );
		uint8_t first = 0;
		ASSERT_TRUE( file.Read( &first, 1, 1 ) );
		// The same name exists in both places with different content: the archive's entry holds
		// "entry" and the loose file "loose", so the first byte tells which one was opened.
		EXPECT_EQ( first, option ? 'l' : 'e' );
		file.Close();
		AppShutdown();
	}
	shutDown = true;
}

// WinMain works from the executable's folder, which holds no archives here: start-up fails, the loop is
// skipped, shutdown still runs in full and no window is left.
TEST_F( AppShellTest, WinMainShutsDownAfterAFailedStartup ) {
	// EnterFolder is not used here because WinMain creates its own window; the fixture's window
	// stays null.
	ASSERT_TRUE( SetWorkingDirectory( folder.EnginePath( "" ) ) );
	SetArguments( { "-replay", "C:\\Elsewhere\\game.rpl" } );
	EXPECT_EQ( WinMain( win::GetModuleHandle( nullptr ), nullptr, win::GetCommandLineA(), 1 ), 0 );
	ASSERT_FALSE( steps.empty() );
	// The failing step is the last one of start-up, so everything logged after it must be the
	// shutdown list. Had it never been logged, StepsAfter would return the whole log and the
	// comparison would fail.
	EXPECT_EQ( StepsAfter( "OpenResourceArchives" ), kShutdownSteps );
	EXPECT_EQ( win::FindWindow( "Stormvale", "Stormvale" ), nullptr );
	EXPECT_FALSE( Q_Rasterizer::IsInitialized() );
}
