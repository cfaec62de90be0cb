#ifndef TESTS_TOOLS_SAMPLELEVELWORLD_H
#define TESTS_TOOLS_SAMPLELEVELWORLD_H

#include <gtest/gtest.h>

#include <cfenv>
#include <filesystem>
#include <string>

#include "app/GameInitialize.h"
#include "app/ObjectHandlePools.h"
#include "app/ResourceArchives.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_ByteReader.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_File.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "base/Q_TextTable.h"
#include "database/DatLoader.h"
#include "pathing/DynamicNeighborManager.h"
#include "pathing/LevelObstacles.h"
#include "pathing/MetaRegionLinks.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/PathingSystem.h"
#include "pathing/RoadblockManager.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/TileGridSet.h"
#include "pathing/data/Regions.h"
#include "render/models/Q_ModelManager.h"
#include "terrain/Q_TerrainList.h"
#include "terrain/Q_WaterList.h"
#include "tests/tools/EnginePath.h"
#include "tools/SampleLevel.h"
#include "world/Level.h"
#include "world/LevelSetUp.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/SpatialIndexes.h"
#include "world/WorldModelInstance.h"

/*
===============================================================================

	SampleLevelWorld: the built sample level set up as the game does it, in
	two halves so that a test can read the level's records in between:
	LoadLevel (database and object types, archives, models, the level file)
	and Start (indexes, pathing's game set-up, the level-object step with its
	walkable tops). Stop undoes whatever was done, the game's floating-point
	mode included: the caller's environment comes back, so later tests of the
	same process round as they would alone. The helpers assert; the caller
	wraps them in ASSERT_NO_FATAL_FAILURE.

===============================================================================
*/

class SampleLevelWorld {
public:
	// The level of the archive by name, or the loose file when one is given.
	void LoadLevel( const std::filesystem::path &dir, const char *levelName = SAMPLE_LEVEL_NAME,
					const std::filesystem::path &looseFile = {} ) {
		if ( !floatSaved ) {
			std::fegetenv( &floatEnvironment );
			floatSaved = true;
		}
		SetFloatingPointMode();
		BuildSinCosTables();
		ASSERT_TRUE( DatLoader::Load( EnginePathOf( dir / "Database" / "Korvo.tzp" ) ) );
		LoadObjectTypes();
		const resourceArchive_t kinds[] = { ARCHIVE_LEVELS, ARCHIVE_MODELS, ARCHIVE_SKELETONS,
											ARCHIVE_MESHES, ARCHIVE_WEIGHTS, ARCHIVE_MESH_PATH_LOOKUPS };
		for ( const resourceArchive_t kind : kinds ) {
			const std::string name = std::string( "Archives/" ) + g_ResourceArchiveInfo[kind].kind + "_Demo.ZAR";
			g_ResourceArchives[kind] = OpenArchive( EnginePathOf( dir / name ), false );
			ASSERT_NE( g_ResourceArchives[kind], nullptr ) << name;
		}
		const Q_ArchiveHandle models[NUM_MODEL_ARCHIVES] = { g_ResourceArchives[ARCHIVE_MODELS], g_ResourceArchives[ARCHIVE_SKELETONS],
															 g_ResourceArchives[ARCHIVE_MESHES], g_ResourceArchives[ARCHIVE_WEIGHTS] };
		ASSERT_TRUE( manager.Init( models, { 530, 6100, 1 }, &random, &random, &random, false ) );
		BindWorldModels( &manager, 0 );
		// Map objects without model files stand without a model.
		s_CreateModel = g_WorldModelServices.createModel;
		g_WorldModelServices.createModel = []( int32_t resource ) {
			WorldModel *m = s_CreateModel( resource );
			return m != nullptr ? m : new WorldModel();
		};

		g_TerrainList.Init( nullptr );
		g_WaterList.Init( nullptr, nullptr );
		// The terrain of the list keeps the sources an earlier game of the process gave it; the game's
		// preparer sets them for this read (without a device: materials into scratch, no textures).
		g_LevelServices.prepareTerrain = PrepareLevelTerrain;
		g_LevelServices.readWaterSurface = ReadLevelWaterSurface;
		g_LevelServices.releaseWaterSurface = ReleaseLevelWaterSurface;
		g_LevelServices.loadRegions = []( Regions &regions, Q_ByteReader &reader ) { return regions.Load( reader ); };
		Q_String name;
		name.AssignNarrow( levelName );
		Q_File file;
		if ( looseFile.empty() ) {
			ASSERT_TRUE( file.OpenReadFrom( name, g_ResourceArchives[ARCHIVE_LEVELS] ) );
		} else {
			ASSERT_TRUE( file.OpenRead( EnginePathOf( looseFile ) ) ) << looseFile;
		}
		ASSERT_TRUE( g_Level.LoadFromFile( file ) );
		file.Close();
	}

	void Start() {
		ASSERT_TRUE( SetUpSpatialIndexes( g_LevelTerrain->GetWorldWidth(), g_LevelTerrain->GetWorldHeight() ) );
		HandLevelPathingOn( g_Level );

		g_PathPool.Init();
		g_TileGridSet.Init();
		g_DynamicNeighborManager.Init();
		g_RoadblockManager.Init( 0 );
		g_MetaRegionLinks.Init();
		CreatePathManagerAndGraphs();
		g_StaticObstacleManager.Init();
		GameInit_Pathing();

		g_ObjectHandlePools.Init();
		ASSERT_TRUE( g_ObjectManager.Init() );
		BindWorldObjects();
		g_GameInitServices.setUpLevelObstacles = GameInit_LevelObstacles;
		g_GameInitServices.setUpLevelObjects( true );
		objectsStarted = true;
	}

	void Stop() {
		if ( objectsStarted ) {
			g_ObjectManager.Reset();
			UnbindWorldObjects();
			g_GameInitServices.setUpLevelObstacles = nullptr;
			g_ObjectManager.Kill();
			g_ObjectHandlePools.Kill();
			objectsStarted = false;
		}
		GameReset_Pathing();
		g_StaticObstacleManager.Kill();
		DeletePathManagerAndGraphs();
		g_MetaRegionLinks.Free();
		g_RoadblockManager.Free();
		g_DynamicNeighborManager.Free();
		g_TileGridSet.Kill();
		g_PathPool.Release();
		UnloadGameLevel();
		ReleaseSpatialIndexes();
		g_WaterList.Clear();
		g_TerrainList.Clear();
		g_LevelServices.prepareTerrain = nullptr;
		g_LevelServices.readWaterSurface = nullptr;
		g_LevelServices.releaseWaterSurface = nullptr;
		g_LevelServices.loadRegions = nullptr;
		UnbindWorldModels();
		manager.Kill();
		ClearObjectTypes();
		ShutdownTextTables();
		InitTextTablePool();
		DatLoader::Unload();
		CloseAllArchives();
		for ( Q_ArchiveHandle &handle : g_ResourceArchives ) {
			handle = nullptr;
		}
		if ( floatSaved ) {
			std::fesetenv( &floatEnvironment );
			floatSaved = false;
		}
	}

	Q_Random	   random;
	Q_ModelManager manager;
	bool		   objectsStarted = false;

private:
	std::fenv_t floatEnvironment{};
	bool		floatSaved = false;

	inline static WorldModel *( *s_CreateModel )( int32_t ) = nullptr;
};

#endif
