/*
 * Drives models through the g_WorldModelServices function table and checks what the returned
 * WorldModel reports. A test creates model 1, queries or changes it, and hands it back through
 * releaseModel. Out-of-range bones, points and kinds are probed beside valid ones, so the failure
 * results are pinned down as well.
 */
#include <gtest/gtest.h>

#include "tests/world/SampleModelsFixture.h"
#include "world/WorldModelInstance.h"

namespace {

// Map objects' models through the world hook, over the sample swordsman (headless).
class WorldModelInstanceTest : public SampleModelsTest {};

TEST_F( WorldModelInstanceTest, MapObjectsGetTheModelsBonesPointsAndAnimations ) {
	ASSERT_NE( g_WorldModelServices.createModel, nullptr );
	EXPECT_EQ( g_WorldModelServices.createModel( 40 ), nullptr ); // past the model table
	WorldModel *model = g_WorldModelServices.createModel( 1 );
	ASSERT_NE( model, nullptr );
	EXPECT_EQ( model->GetBoneCount(), 7u );
	EXPECT_EQ( model->GetBoneFlags( 3 ), 2u );
	// The model has bones 0 to 6, so 7 is the first index past the end. Flags answer 0 there,
	// while the position query below reports the miss by returning false.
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
	// Times are absolute milliseconds: started at 0, the 800 ms attack is still running at 400 and
	// over by 900.
	model->Animate( 400 );
	EXPECT_FALSE( model->IsAnimationFinished( 400 ) );
	model->Animate( 900 );
	EXPECT_TRUE( model->IsAnimationFinished( 900 ) );
	ASSERT_TRUE( model->PlayAnimation( 0, 900, false ) ); // walk loops
	model->Animate( 5000 );
	// The walk started at 900, so 4100 ms have passed. Both animations were started with false, so
	// the looping comes from the animation itself.
	EXPECT_FALSE( model->IsAnimationFinished( 5000 ) );
	g_WorldModelServices.releaseModel( model );

	// Unbinding comes after the release, because releasing goes through the same table.
	UnbindWorldModels();
	EXPECT_EQ( g_WorldModelServices.createModel, nullptr );
}

TEST_F( WorldModelInstanceTest, TeamColourReachesOnlyTheFlaggedBanner ) {
	WorldModel *model = g_WorldModelServices.createModel( 1 );
	ASSERT_NE( model, nullptr );
	const Q_ModelInstance &instance = static_cast<WorldModelInstance *>( model )->GetInstance();
	// The banner is mesh 1, so a model with fewer than two meshes must stop the test here.
	ASSERT_GE( instance.GetMeshCount(), 2u );
	model->SetTintColor( Q_Color( 0xFF808080u ) );
	model->SetTeamColor( Q_Color( 0xFFFF0000u ) );
	EXPECT_EQ( instance.GetMeshColors( 1 )->tint.value, 0xFFFF0000u ) << "the banner";
	EXPECT_EQ( instance.GetMeshColors( 0 )->tint.value, 0xFF808080u ) << "the body";
	g_WorldModelServices.releaseModel( model );
}

TEST_F( WorldModelInstanceTest, BoneRotationsAndTheBonesOfPoints ) {
	WorldModel *model = g_WorldModelServices.createModel( 1 );
	ASSERT_NE( model, nullptr );
	EXPECT_EQ( model->GetAttachmentPointBone( 2, 0 ), 3 ); // on the head
	// Kind 1 does have a point 0, but it hangs on no bone. It gives the same -1 as a missing index
	// or a negative kind.
	EXPECT_EQ( model->GetAttachmentPointBone( 1, 0 ), -1 );
	EXPECT_EQ( model->GetAttachmentPointBone( 2, 1 ), -1 );
	EXPECT_EQ( model->GetAttachmentPointBone( -1, 0 ), -1 );
	Q_Quaternion q( 0.0f, 1.0f, 0.0f, 0.0f );
	EXPECT_TRUE( model->GetBoneRotation( 3, q ) );
	EXPECT_NEAR( q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-4f );
	const Q_Quaternion kept = q;
	EXPECT_FALSE( model->GetBoneRotation( 7, q ) );
	// A failed query must leave the caller's rotation as it was.
	EXPECT_TRUE( q == kept );
	g_WorldModelServices.releaseModel( model );
}

TEST_F( WorldModelInstanceTest, TheSquareBoxReplacesEveryBoxOfItsKindForEveryInstance ) {
	WorldModel *a = g_WorldModelServices.createModel( 1 );
	WorldModel *b = g_WorldModelServices.createModel( 1 );
	ASSERT_NE( a, nullptr );
	ASSERT_NE( b, nullptr );
	WorldModelPoint source;
	ASSERT_TRUE( a->GetAttachmentPoint( 1, 0, source ) ); // half extents 0.4, 0.3, 0.9
	ASSERT_TRUE( a->ReplaceWithSquareBox( 1, 2, 0.6f ) );
	ASSERT_TRUE( a->ReplaceWithSquareBox( 1, 2, 0.6f ) ); // again: still one box
	// The change was made through a and is read through b, so the points belong to data that
	// instances of the model share.
	EXPECT_EQ( b->CountAttachmentPoints( 2 ), 1u );
	WorldModelPoint square;
	ASSERT_TRUE( b->GetAttachmentPoint( 2, 0, square ) );
	// 1.0 equals the source's larger horizontal half extent, 0.4, plus the 0.6 passed in. The
	// height takes it too, instead of the source's 0.9.
	EXPECT_FLOAT_EQ( square.halfExtents.x, 1.0f );
	EXPECT_FLOAT_EQ( square.halfExtents.y, 1.0f );
	EXPECT_FLOAT_EQ( square.halfExtents.z, 1.0f );
	EXPECT_FLOAT_EQ( square.centre.z, source.centre.z );
	EXPECT_EQ( a->CountAttachmentPoints( 1 ), 1u ); // the source stays

	EXPECT_FALSE( a->ReplaceWithSquareBox( 5, 3, 0.6f ) ); // no box of kind 5: nothing changes
	EXPECT_EQ( a->CountAttachmentPoints( 3 ), 0u );
	EXPECT_FALSE( a->ReplaceWithSquareBox( -1, 3, 0.6f ) );
	g_WorldModelServices.releaseModel( a );
	g_WorldModelServices.releaseModel( b );
}

} // namespace
