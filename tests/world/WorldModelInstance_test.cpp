#include <gtest/gtest.h>

#include "tests/world/SampleModelsFixture.h"
#include "world/WorldModelInstance.h"

namespace {

// Map objects' models through the world hook, over the sample swordsman (headless).
class WorldModelInstanceTest : public SampleModelsTest {};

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
