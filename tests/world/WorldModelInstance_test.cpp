#include <gtest/gtest.h>

#include "base/Q_ArchiveList.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "qz/SourceDir.h"
#include "tests/tools/EnginePath.h"
#include "tools/SampleData.h"
#include "world/WorldModelInstance.h"

#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;

// Map objects' models through the world hook, over the sample swordsman (headless).
class WorldModelInstanceTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		dir = fs::temp_directory_path() / ( "qz_world_model_" + std::to_string( std::random_device{}() ) );
		std::string error;
		ASSERT_TRUE( BuildSampleData( ( fs::path( QZ_SOURCE_DIR ) / "content" ).string(), dir.string(), error ) ) << error;
	}
	static void TearDownTestSuite() {
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}
	void SetUp() override {
		SetFloatingPointMode();
		BuildSinCosTables();
		const char	   *kinds[] = { "Models", "Skeletons", "Meshes", "Weights" };
		Q_ArchiveHandle archives[NUM_MODEL_ARCHIVES] = {};
		for ( uint32_t i = 0; i < 4; i++ ) {
			archives[i] = OpenArchive( EnginePathOf( dir / ( std::string( "Archives/" ) + kinds[i] + "_Demo.ZAR" ) ), false );
			ASSERT_NE( archives[i], nullptr ) << kinds[i];
		}
		ASSERT_TRUE( manager.Init( archives, { 530, 6100, 1 }, &random, &random, &random, false ) );
		BindWorldModels( &manager, 0 );
	}
	void TearDown() override {
		UnbindWorldModels();
		manager.Kill();
		CloseAllArchives();
	}

	static fs::path dir;
	Q_Random		random;
	Q_ModelManager	manager;
};

fs::path WorldModelInstanceTest::dir;

TEST_F( WorldModelInstanceTest, MapObjectsGetTheModelsBonesPointsAndAnimations ) {
	ASSERT_NE( g_WorldModelServices.createModel, nullptr );
	EXPECT_EQ( g_WorldModelServices.createModel( 0 ), nullptr ); // an unused entry
	WorldModel *model = g_WorldModelServices.createModel( 1 );
	ASSERT_NE( model, nullptr );
	EXPECT_EQ( model->GetBoneCount(), 7u );
	EXPECT_EQ( model->GetBoneFlags( 3 ), 2u );
	EXPECT_EQ( model->GetBoneFlags( 7 ), 0u );
	Q_Vector head;
	EXPECT_TRUE( model->GetBonePosition( 3, head ) );
	EXPECT_GT( head.z, 1.0f );
	EXPECT_FALSE( model->GetBonePosition( 7, head ) );

	EXPECT_EQ( model->CountAttachmentPoints( 1 ), 1u );
	EXPECT_EQ( model->CountAttachmentPoints( 9 ), 0u );
	WorldModelPoint point;
	ASSERT_TRUE( model->GetAttachmentPoint( 1, 0, point ) );
	EXPECT_FLOAT_EQ( point.centre.z, 0.9f );
	EXPECT_FLOAT_EQ( point.halfExtents.y, 0.3f );
	EXPECT_FALSE( model->GetAttachmentPoint( 1, 1, point ) );

	EXPECT_FALSE( model->HasAnimation( 1 ) );
	EXPECT_FALSE( model->PlayAnimation( 1, 0, false ) );
	ASSERT_TRUE( model->PlayAnimation( 3, 0, false ) ); // attack, 0.8 s, once
	model->Animate( 400 );
	EXPECT_FALSE( model->IsAnimationFinished( 400 ) );
	model->Animate( 900 );
	EXPECT_TRUE( model->IsAnimationFinished( 900 ) );
	ASSERT_TRUE( model->PlayAnimation( 0, 900, false ) ); // walk loops
	model->Animate( 5000 );
	EXPECT_FALSE( model->IsAnimationFinished( 5000 ) );
	g_WorldModelServices.releaseModel( model );

	UnbindWorldModels();
	EXPECT_EQ( g_WorldModelServices.createModel, nullptr );
}

} // namespace
