/*
 * Suite set-up copies the sample data into a temporary folder; each test then opens four archives
 * from it, initialises its own manager with them and binds that manager globally, and tear-down
 * undoes this in reverse.
 */
#ifndef TESTS_WORLD_SAMPLEMODELSFIXTURE_H
#define TESTS_WORLD_SAMPLEMODELSFIXTURE_H

#include <gtest/gtest.h>

#include "base/Q_ArchiveList.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "qz/SourceDir.h"
#include "tests/tools/EnginePath.h"
#include "tools/SampleData.h"
#include "world/WorldModelInstance.h"
#include "tests/tools/SampleDataSet.h"

#include <filesystem>
#include <random>
#include <string>

// The built sample data set's model archives behind the first world model manager (headless): each suite
// builds the data set once into a folder of its own.
class SampleModelsTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		// The random suffix keeps test processes running at the same time out of each other's
		// folders.
		dir = std::filesystem::temp_directory_path() / ( "qz_world_model_" + std::to_string( std::random_device{}() ) );
		std::string error;
		ASSERT_TRUE( CopySampleData( dir.string(), error ) )
			<< error;
	}
	static void TearDownTestSuite() {
		std::error_code ignored;
		// The error_code overload reports a failed removal without throwing, so leftover files do
		// not fail the suite.
		std::filesystem::remove_all( dir, ignored );
	}
	void SetUp() override {
		SetFloatingPointMode();
		BuildSinCosTables();
		const char	   *kinds[] = { "Models", "Skeletons", "Meshes", "Weights" };
		Q_ArchiveHandle archives[NUM_MODEL_ARCHIVES] = {};
		for ( uint32_t i = 0; i < 4; i++ ) {
			// The position in kinds decides the archive's slot: i = 1 opens
			// Archives/Skeletons_Demo.ZAR into archives[1].
			archives[i] = OpenArchive( EnginePathOf( dir / ( std::string( "Archives/" ) + kinds[i] + "_Demo.ZAR" ) ), false );
			// A failure here leaves SetUp at once and skips the test body, but TearDown still
			// runs, with the manager not yet initialised or bound.
			ASSERT_NE( archives[i], nullptr ) << kinds[i];
		}
		ASSERT_TRUE( manager.Init( archives, { 530, 6100, 1 }, &random, &random, &random, false ) );
		BindWorldModels( &manager, 0 );
	}
	void TearDown() override {
		// Unbinding comes first so that the global binding never refers to a killed manager.
		UnbindWorldModels();
		manager.Kill();
		CloseAllArchives();
	}

	inline static std::filesystem::path dir;
	// Declared before the manager, which is given its address three times, so it is destroyed
	// after it.
	Q_Random							random;
	Q_ModelManager						manager;
};

#endif
