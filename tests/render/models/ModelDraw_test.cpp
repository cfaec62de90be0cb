#include <gtest/gtest.h>

#include "../RasterizerFixture.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "qz/SourceDir.h"
#include "render/device/Q_RasterizerState.h"
#include "render/models/Q_ModelInstance.h"
#include "render/models/Q_ModelManager.h"
#include "tests/tools/EnginePath.h"
#include "tools/SampleData.h"

#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;

// The swordsman drawn through a world manager's batch on the recording device.
class ModelDrawTest : public RecordingRasterizerTest {
protected:
	static void SetUpTestSuite() {
		dir = fs::temp_directory_path() / ( "qz_model_draw_" + std::to_string( std::random_device{}() ) );
		std::string error;
		ASSERT_TRUE( BuildSampleData( ( fs::path( QZ_SOURCE_DIR ) / "content" ).string(), dir.string(), error ) ) << error;
	}
	static void TearDownTestSuite() {
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		ASSERT_TRUE( Start() );
		SetFloatingPointMode();
		BuildSinCosTables();
		const char	   *kinds[] = { "Models", "Skeletons", "Meshes", "Weights" };
		Q_ArchiveHandle archives[NUM_MODEL_ARCHIVES] = {};
		for ( uint32_t i = 0; i < 4; i++ ) {
			archives[i] = OpenArchive( EnginePathOf( dir / ( std::string( "Archives/" ) + kinds[i] + "_Demo.ZAR" ) ), false );
			ASSERT_NE( archives[i], nullptr ) << kinds[i];
		}
		ASSERT_TRUE( manager.Init( archives, { 530, 6100, 1 }, &random, &random, &random, false ) );
		ASSERT_TRUE( instance.Init( 1, &manager, 0, nullptr, nullptr ) );
	}
	void TearDown() override {
		instance.Release();
		manager.Kill();
		CloseAllArchives();
		RecordingRasterizerTest::TearDown();
	}
	// Draws the instance and flushes; the indexed draws the flush made.
	size_t DrawAndFlush( const Q_Material *overrideMaterial = nullptr ) {
		Calls().Clear();
		instance.Draw( overrideMaterial );
		manager.Flush();
		return Calls().Count( gfx::OP_DRAWINDEXEDPRIMITIVE );
	}

	static fs::path dir;
	Q_Random		random;
	Q_ModelManager	manager;
	Q_ModelInstance instance;
};

fs::path ModelDrawTest::dir;

TEST_F( ModelDrawTest, AnEmptyFlushDrawsNothing ) {
	Calls().Clear();
	manager.Flush();
	EXPECT_EQ( Calls().Count( gfx::OP_DRAWINDEXEDPRIMITIVE ), 0u );
	EXPECT_EQ( Calls().Count( gfx::OP_DRAWPRIMITIVE ), 0u );
}

TEST_F( ModelDrawTest, OnlyVisibleUsedAndDrawableMeshesQueueItems ) {
	EXPECT_EQ( DrawAndFlush(), 2u ); // body and banner
	instance.SetMeshVisible( 1, false );
	EXPECT_EQ( DrawAndFlush(), 1u );
	instance.SetMeshVisible( 1, true );
	instance.SetMeshVisible( 5, false ); // beyond the meshes: ignored
	EXPECT_EQ( DrawAndFlush(), 2u );
	instance.SetDrawMeshes( false );
	EXPECT_EQ( DrawAndFlush(), 0u );
	instance.SetDrawMeshes( true );
	Q_Material override;
	override.SetDefaults();
	EXPECT_EQ( DrawAndFlush( &override ), 2u );
	instance.Release();
	EXPECT_EQ( DrawAndFlush(), 0u );
}

TEST_F( ModelDrawTest, TheDrawMatrixIsTheScaleInModelSpaceThenTheWorld ) {
	Q_Matrix world;
	world.SetRotationAxisAngleXYZDegrees( 0.0f, 0.0f, 1.0f, 90.0f );
	world.SetTranslationXYZ( 10.0f, 20.0f, 30.0f );
	instance.SetTransform( 0, world );
	instance.SetScale( Q_Vector( 2.0f, 3.0f, 4.0f ), false );
	instance.SetMeshVisible( 1, false );
	ASSERT_EQ( DrawAndFlush(), 1u );
	const Q_Matrix &drawn = Q_Rasterizer::GetWorldMatrix();
	// model x (1, 0, 0) scaled to 2, turned onto y, then moved
	const float		x = drawn.m[0] + drawn.m[12];
	const float		y = drawn.m[1] + drawn.m[13];
	EXPECT_NEAR( x, 10.0f, 1e-4f );
	EXPECT_NEAR( y, 22.0f, 1e-4f );
	EXPECT_NEAR( drawn.m[10], 4.0f, 1e-4f ); // the rotation comes from the sine table
	EXPECT_NEAR( drawn.m[14], 30.0f, 1e-6f );
}

} // namespace
