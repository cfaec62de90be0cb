/*
 * Plays the sample data's swordsman without a display and checks it against known distances,
 * angles and counts. The sample data is copied to a temporary directory once for the suite; each
 * test then opens the skeleton, mesh and weight archives anew and starts the animator on skeleton
 * 0. Two tests add up root motion over fixed time steps. The other two load meshes through the
 * caches and compare their positions with the base mesh or with values between keys.
 */
#include <gtest/gtest.h>

#include "tests/tools/EnginePath.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_PathString.h"
#include "base/Q_SinTable.h"
#include "qz/SourceDir.h"
#include "render/animation/Q_MeshInstance.h"
#include "render/animation/Q_SkeletonAnimator.h"
#include "render/modeldata/Q_ModelCache.h"
#include "tools/SampleData.h"
#include "tests/tools/SampleDataSet.h"

#include <cmath>
#include <filesystem>
#include <random>

namespace {

namespace fs = std::filesystem;


// The swordsman of the sample data, headless: skeleton, body and banner meshes and their weights.
class SampleAnimationTest : public testing::Test {
protected:
	// Copying is done once because the tests only read the files. If it fails, the error text from
	// the copy is shown with the assertion.
	static void SetUpTestSuite() {
		dir = fs::temp_directory_path() / ( "qz_sample_animation_" + std::to_string( std::random_device{}() ) );
		std::string error;
		ASSERT_TRUE( CopySampleData( dir.string(), error ) ) << error;
	}
	static void TearDownTestSuite() {
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}
	void SetUp() override {
		SetFloatingPointMode();
		BuildSinCosTables();
		skeletons = OpenArchive( EnginePathOf( dir / "Archives/Skeletons_Demo.ZAR" ), false );
		meshes = OpenArchive( EnginePathOf( dir / "Archives/Meshes_Demo.ZAR" ), false );
		weightArchive = OpenArchive( EnginePathOf( dir / "Archives/Weights_Demo.ZAR" ), false );
		// The handles are checked before the caches use them, so a missing archive shows up here
		// and not as a failed load later.
		ASSERT_NE( skeletons, nullptr );
		ASSERT_NE( meshes, nullptr );
		ASSERT_NE( weightArchive, nullptr );
		Q_VertexFormat format;
		format.Init( 0x002 | 0x010 | 0x100 );
		meshCache.Setup( format, 6100 );
		skeletonCache.Setup();
		ASSERT_TRUE( animator.InitFromArchive( 0, skeletonCache, skeletons ) );
	}
	// The animator is cleared while the archives are still open. The caches are members and end
	// later, with the fixture object.
	void TearDown() override {
		animator.Clear();
		CloseAllArchives();
	}

	// Static because the suite's set-up runs before a fixture object exists, and all tests share
	// the one copy.
	static fs::path		 dir;
	Q_ArchiveHandle		 skeletons = nullptr;
	Q_ArchiveHandle		 meshes = nullptr;
	Q_ArchiveHandle		 weightArchive = nullptr;
	// The caches are declared before the animator, so the animator is destroyed before the cache
	// its skeleton came from.
	Q_SkeletonCache		 skeletonCache;
	Q_MeshCache			 meshCache;
	Q_VertexWeightsCache weightsCache;
	Q_SkeletonAnimator	 animator;
};

fs::path SampleAnimationTest::dir;

TEST_F( SampleAnimationTest, WalkMovesTwentyUnitsInTenSeconds ) {
	animator.Start( true, 0 );
	float x = 0.0f;
	float y = 0.0f;
	// Update takes absolute time in milliseconds: 100 steps of 100 ms are ten seconds. Root motion
	// covers only the latest update, about 0.2 along y here, and must be added up step by step.
	for ( uint32_t step = 1; step <= 100; step++ ) {
		animator.Update( step * 100 );
		x += animator.GetPrimary().rootMotionTranslation.x;
		y += animator.GetPrimary().rootMotionTranslation.y;
	}
	EXPECT_NEAR( y, 20.0f, 1e-3f );
	EXPECT_NEAR( x, 0.0f, 1e-5f );
}

TEST_F( SampleAnimationTest, AttackEndsForwardAndTurned ) {
	animator.SetAnimation( 1, 0, true, false );
	// The clock is started without looping, so it can finish. A looping clock would wrap and go on
	// adding motion.
	animator.Start( false, 0 );
	Q_Vector	 moved( 0.0f, 0.0f, 0.0f );
	Q_Quaternion turned;
	for ( uint32_t t = 100; t <= 1000; t += 100 ) {
		animator.Update( t );
		moved = moved + animator.GetPrimary().rootMotionTranslation;
		// Turns cannot be added like distances; each step's rotation is multiplied onto the total.
		turned.PreMultiply( animator.GetPrimary().rootMotionRotation );
	}
	EXPECT_TRUE( animator.GetPrimary().clock.IsFinished() );
	EXPECT_NEAR( moved.y, 0.3f, 1e-5f );
	turned.Normalize(); // table sines leave the step rotations slightly off unit length
	Q_Vector axis;
	float	 angle = 0.0f;
	turned.GetAxisAngle( axis, angle );
	// 57.29578 is 180 / pi and converts radians to degrees.
	EXPECT_NEAR( angle * 57.29578f, 15.0f, 0.05f );
	// The absolute value accepts an axis along either direction of z.
	EXPECT_NEAR( std::fabs( axis.z ), 1.0f, 1e-4f );
	// The root's own rotation at the end must agree with the sum of the steps, or root motion and
	// pose would drift apart.
	animator.GetPrimary().rootRotation.GetAxisAngle( axis, angle );
	EXPECT_NEAR( angle * 57.29578f, 15.0f, 0.05f ) << "root";
}

TEST_F( SampleAnimationTest, BodyIsSkinnedBoxesThatFollowTheBones ) {
	Q_MeshInstance body;
	ASSERT_TRUE( body.InitFromArchive( 0, meshCache, meshes ) );
	const Q_Mesh *mesh = body.GetMesh();
	// Eight boxes explain the counts: 8 corners each give 64 positions, 6 faces give 48 normals, 4
	// vertices per face give 192 vertices and 2 triangles per face give 96.
	EXPECT_EQ( mesh->GetVertexCount(), 192 );
	EXPECT_EQ( mesh->GetComponent( MESH_POSITIONS ).uniqueCount, 64u );
	EXPECT_EQ( mesh->GetComponent( MESH_NORMALS ).uniqueCount, 48u );
	EXPECT_EQ( mesh->GetTriangleCount(), 96u );
	EXPECT_EQ( mesh->GetTextureSetCount(), 1u );
	EXPECT_EQ( mesh->GetTextureSetDimension( 0 ), 2u );
	EXPECT_EQ( mesh->GetFlags(), uint32_t( MESH_FLAG_SKINNED | MESH_FLAG_SHADOW ) );
	// A single animation with a single key means the mesh has no movement of its own; what moves
	// it below are the bones.
	EXPECT_EQ( mesh->GetAnimationCount(), 1u );
	EXPECT_EQ( mesh->GetAnimation( 0 )->keyCount, 1u );

	Q_VertexWeightsHolder holder;
	ASSERT_TRUE( holder.BindFromArchive( 0, weightsCache, weightArchive ) );
	EXPECT_EQ( holder.GetWeights()->GetEntryCount(), 64u ); // eight part boxes, each corner fixed to its box's bone
	body.SetSkeletonAnimator( &animator );
	body.SetVertexWeights( holder.GetWeights() );
	ASSERT_TRUE( body.IsSkinnable() );

	// At the walk's start the skinned body is the mesh itself; at 0.5 every box moved 1 along y.
	std::vector<Q_Vector> positions( 64 );
	ASSERT_TRUE( body.GetPositions( positions.data(), 64 ) );
	const std::vector<Q_Vector> &base = mesh->GetComponent( MESH_POSITIONS ).values.vectors;
	for ( uint32_t u = 0; u < 64; u++ ) {
		ASSERT_NEAR( positions[u].x, base[u].x, 1e-5f ) << u;
		ASSERT_NEAR( positions[u].y, base[u].y, 1e-5f ) << u;
		ASSERT_NEAR( positions[u].z, base[u].z, 1e-5f ) << u;
	}
	animator.Start( true, 0 );
	animator.Update( 500 );
	ASSERT_TRUE( body.GetPositions( positions.data(), 64 ) );
	for ( uint32_t u = 0; u < 64; u++ ) {
		ASSERT_NEAR( positions[u].y, base[u].y + 1.0f, 1e-5f ) << u;
	}
	std::vector<float> vertices( 192 * 3 );
	// The fill comes before the skinning, which completes the same array. Index 1 is y of vertex
	// 0, whose base position is found through the vertex map.
	body.FillPositions( vertices.data() );
	body.SkinPositions( vertices.data() );
	EXPECT_NEAR( vertices[1], base[mesh->GetComponent( MESH_POSITIONS ).vertexMap[0]].y + 1.0f, 1e-5f );
}

TEST_F( SampleAnimationTest, BannerWavesThroughThreeKeys ) {
	Q_MeshInstance banner;
	ASSERT_TRUE( banner.InitFromArchive( 1, meshCache, meshes ) );
	EXPECT_EQ( banner.GetMesh()->GetVertexCount(), 4 );
	EXPECT_EQ( banner.GetMesh()->GetTriangleCount(), 2u );
	EXPECT_FALSE( banner.GetMesh()->IsSkinned() );
	EXPECT_EQ( banner.GetClockB().keyCount, 3u );
	Q_Vector	positions[4];
	// Values at 0, 0.25, 0.5, 0.75 and 1. The corner goes from -0.2 to -0.3 at the middle and
	// back, so the quarter points are halfway: -0.25.
	const float expected[] = { -0.2f, -0.25f, -0.3f, -0.25f, -0.2f };
	for ( int i = 0; i <= 4; i++ ) {
		banner.GetClockB().SetPosition( 0.25f * i );
		ASSERT_TRUE( banner.GetPositions( positions, 4 ) );
		EXPECT_NEAR( positions[2].y, expected[i], 1e-5f ) << i;
		// Position 0 stays where it is, so the comparison is exact.
		EXPECT_EQ( positions[0].y, -0.2f ) << i;
	}
	Q_VertexWeightsHolder holder;
	EXPECT_TRUE( holder.BindFromArchive( 1, weightsCache, weightArchive ) );
}

} // namespace
