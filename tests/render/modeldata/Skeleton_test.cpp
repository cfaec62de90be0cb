#include <gtest/gtest.h>

#include "ModelFixture.h"
#include "base/Q_CpuInfo.h"

#include <cmath>

namespace {

Q_Quaternion TurnZ( float degrees ) {
	const double half = degrees * 3.14159265358979323846 / 360.0;
	return Q_Quaternion( static_cast<float>( std::cos( half ) ), 0.0f, 0.0f, static_cast<float>( std::sin( half ) ) );
}

// Bones with the given parents; one animation whose tracks the caller fills.
SkeletonForm Bones( std::vector<int32_t> parents, float version = 2.0f ) {
	SkeletonForm s;
	s.version = version;
	for ( size_t b = 0; b < parents.size(); b++ ) {
		BoneForm bone;
		bone.name = "bone" + std::to_string( b );
		bone.parent = parents[b];
		bone.flags = static_cast<int32_t>( 1u << b );
		s.bones.push_back( bone );
	}
	SkeletalAnimationForm a;
	a.name = "run";
	a.tracks.resize( parents.size() );
	s.animations.push_back( a );
	return s;
}

class SkeletonTest : public testing::Test {
protected:
	void SetUp() override { SetFloatingPointMode(); }
};

TEST_F( SkeletonTest, HierarchyDepthsAndBones ) {
	SkeletonForm form = Bones( { -1, 0, 1, 2, -1, 1 } );
	form.bones[4].values[1] = 42;
	form.bindPositions = { Q_Vector( 0.0f, 0.0f, 1.0f ) };
	Q_Skeleton skeleton;
	ASSERT_TRUE( ReadSkeleton( form, skeleton ) );
	EXPECT_EQ( skeleton.GetBoneCount(), 6u );
	EXPECT_EQ( skeleton.GetParentlessCount(), 2u );
	EXPECT_EQ( skeleton.GetMaximumDepth(), 3u );
	const uint32_t depths[] = { 0, 1, 2, 3, 0, 2 };
	for ( uint32_t b = 0; b < 6; b++ ) {
		EXPECT_EQ( skeleton.GetDepth( b ), depths[b] ) << b;
	}
	EXPECT_EQ( skeleton.GetBone( 4 )->values[1], 42 );
	EXPECT_EQ( skeleton.GetBone( 2 )->name, Q_String( "bone2" ) );
	EXPECT_EQ( skeleton.GetBone( 6 ), nullptr );
	EXPECT_EQ( skeleton.GetBindPosition( 0 ).z, 1.0f );
	EXPECT_EQ( skeleton.FindBoneWithFlags( 8 ), 3 );
	EXPECT_EQ( skeleton.FindBoneWithFlags( 64 ), -1 );
	EXPECT_EQ( skeleton.GetAnimationCount(), 1u );
	EXPECT_EQ( skeleton.GetAnimation( 0 )->name, Q_String( "run" ) );
	EXPECT_EQ( skeleton.GetAnimation( 1 ), nullptr );
}

TEST_F( SkeletonTest, BadParentsAreRefused ) {
	struct Case {
		const char			*name;
		std::vector<int32_t> parents;
		bool				 reads;
	} const cases[] = {
		{ "parent below -1", { -1, -2 }, false },
		{ "parent past the bones", { -1, 2 }, false },
		{ "own parent", { -1, 1 }, false },
		{ "later parent", { -1, 2, 0 }, false },
		{ "cycle", { -1, 2, 1 }, false },
		{ "bone 0 with a parent", { 2, 0, 0 }, true },
		{ "bone 0 with a parent past the bones", { 3, 0, 0 }, false },
	};
	for ( const Case &c : cases ) {
		Q_Skeleton skeleton;
		EXPECT_EQ( ReadSkeleton( Bones( c.parents ), skeleton ), c.reads ) << c.name;
		if ( !c.reads ) {
			EXPECT_EQ( skeleton.GetBoneCount(), 0u ) << c.name;
		}
	}
}

TEST_F( SkeletonTest, BoneZeroWithAParentIsARootAndCarriesThePass ) {
	// Bone 0 keeps its stored parent but counts as a root: depth 0, and the pass arrays hold it even
	// though no bone has parent -1.
	SkeletonForm form = Bones( { 1, 0 } );
	form.animations[0].tracks[0].times = { 0.0f, 1.0f };
	form.animations[0].tracks[0].positions = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 3.0f, 0.0f ) };
	Q_Skeleton skeleton;
	ASSERT_TRUE( ReadSkeleton( form, skeleton ) );
	EXPECT_EQ( skeleton.GetBone( 0 )->parent, 1 );
	EXPECT_EQ( skeleton.GetParentlessCount(), 0u );
	EXPECT_EQ( skeleton.GetDepth( 0 ), 0u );
	EXPECT_EQ( skeleton.GetDepth( 1 ), 1u );
	const Q_SkeletalAnimation *a = skeleton.GetAnimation( 0 );
	ASSERT_EQ( a->passDisplacement.size(), 1u );
	EXPECT_EQ( a->travels[0], 1 );
	EXPECT_EQ( a->passDisplacement[0].y, 3.0f );
}

TEST_F( SkeletonTest, PassValues ) {
	SkeletonForm   form = Bones( { -1, -1, -1, 0 } );
	BoneTrackForm &root = form.animations[0].tracks[0];
	root.times = { 0.0f, 0.5f, 1.0f };
	root.positions = { Q_Vector( 1.0f, 1.0f, 1.0f ), Q_Vector( 9.0f, 9.0f, 9.0f ), Q_Vector( 1.005f, 1.02f, 0.98f ) };
	root.rotations = { TurnZ( 0.0f ), TurnZ( 5.0f ), TurnZ( 15.0f ) };
	BoneTrackForm &small = form.animations[0].tracks[1]; // moves less than 0.01 on every axis
	small.times = { 0.0f, 1.0f };
	small.positions = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 0.005f, -0.005f, 0.0f ) };
	small.rotations = { TurnZ( 10.0f ), TurnZ( 10.0f ) };
	BoneTrackForm &one = form.animations[0].tracks[2]; // one key: no travel, no turn
	one.times = { 0.0f };
	one.positions = { Q_Vector( 5.0f, 5.0f, 5.0f ) };
	one.rotations = { TurnZ( 30.0f ) };
	Q_Skeleton skeleton;
	ASSERT_TRUE( ReadSkeleton( form, skeleton ) );
	const Q_SkeletalAnimation *a = skeleton.GetAnimation( 0 );
	ASSERT_EQ( a->travels.size(), 3u );
	// 0.005 on x is dropped, 0.02 on y and -0.02 on z are kept.
	EXPECT_EQ( a->travels[0], 1 );
	EXPECT_EQ( a->passDisplacement[0].x, 0.0f );
	EXPECT_NEAR( a->passDisplacement[0].y, 0.02f, 1e-6f );
	EXPECT_NEAR( a->passDisplacement[0].z, -0.02f, 1e-6f );
	EXPECT_EQ( a->turns[0], 1 );
	Q_Matrix turn;
	a->passRotation[0].GetMatrix( turn );
	Q_Matrix expected;
	TurnZ( 15.0f ).GetMatrix( expected );
	for ( int i = 0; i < 16; i++ ) {
		EXPECT_NEAR( turn.m[i], expected.m[i], 1e-5f ) << i;
	}
	EXPECT_EQ( a->travels[1], 0 );
	EXPECT_EQ( a->turns[1], 0 ); // equal rotations: no turn
	EXPECT_EQ( a->passRotation[1], Q_Quaternion() );
	EXPECT_EQ( a->travels[2], 0 );
	EXPECT_EQ( a->turns[2], 0 );

	// Pass matrix: bone 0's turn and displacement; its inverse undoes it.
	Q_Vector t;
	a->passMatrix.GetTranslation( t );
	EXPECT_NEAR( t.y, 0.02f, 1e-6f );
	Q_Matrix product;
	product.Multiply( a->passMatrix, a->inversePassMatrix );
	const Q_Matrix identity;
	for ( int i = 0; i < 16; i++ ) {
		EXPECT_NEAR( product.m[i], identity.m[i], 1e-5f ) << i;
	}
}

TEST_F( SkeletonTest, OldTracksAreRewrittenIntoModelSpace ) {
	// Before version 2 the parentless bone 1 is stored relative to bone 0: key d becomes key d x bone 0's
	// key d. Bone 0 turns 90 degrees about z and stands at (1, 0, 0); bone 1's key 0 at (1, 0, 0) lands
	// at (1, 0, 0) turned onto +y plus (1, 0, 0) = (1, 1, 0), turned 90 degrees.
	SkeletonForm   form = Bones( { -1, -1, 0 }, 1.5f );
	BoneTrackForm &root = form.animations[0].tracks[0];
	root.times = { 0.0f, 1.0f };
	root.positions = { Q_Vector( 1.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 2.0f ) };
	root.rotations = { TurnZ( 90.0f ), Q_Quaternion() };
	BoneTrackForm &loose = form.animations[0].tracks[1];
	loose.times = { 0.0f, 1.0f };
	loose.positions = { Q_Vector( 1.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 3.0f, 0.0f ) };
	BoneTrackForm &child = form.animations[0].tracks[2]; // has a parent: left alone
	child.times = { 0.0f };
	child.positions = { Q_Vector( 7.0f, 0.0f, 0.0f ) };
	Q_Skeleton skeleton;
	ASSERT_TRUE( ReadSkeleton( form, skeleton ) );
	const Q_BoneTrack &track = skeleton.GetAnimation( 0 )->tracks[1];
	ASSERT_TRUE( track.HasPositions() );
	ASSERT_TRUE( track.HasRotations() ); // the rewrite adds rotation keys
	EXPECT_NEAR( track.positions[0].x, 1.0f, 1e-5f );
	EXPECT_NEAR( track.positions[0].y, 1.0f, 1e-5f );
	EXPECT_NEAR( track.positions[0].z, 0.0f, 1e-5f );
	EXPECT_NEAR( std::fabs( track.rotations[0].w ), std::sqrt( 0.5f ), 1e-4f );
	EXPECT_NEAR( std::fabs( track.rotations[0].z ), std::sqrt( 0.5f ), 1e-4f );
	EXPECT_NEAR( track.positions[1].x, 0.0f, 1e-5f );
	EXPECT_NEAR( track.positions[1].y, 3.0f, 1e-5f );
	EXPECT_NEAR( track.positions[1].z, 2.0f, 1e-5f );
	EXPECT_NEAR( std::fabs( track.rotations[1].w ), 1.0f, 1e-5f );
	EXPECT_EQ( skeleton.GetAnimation( 0 )->tracks[2].positions[0].x, 7.0f );
	EXPECT_FALSE( skeleton.GetAnimation( 0 )->tracks[2].HasRotations() );
	// Pass values come from the rewritten keys: bone 1 ends up travelling (-1, 2, 2).
	EXPECT_NEAR( skeleton.GetAnimation( 0 )->passDisplacement[1].x, -1.0f, 1e-5f );

	// The same file at version 2 keeps bone 1 as stored.
	form.version = 2.0f;
	ASSERT_TRUE( ReadSkeleton( form, skeleton ) );
	EXPECT_EQ( skeleton.GetAnimation( 0 )->tracks[1].positions[0].y, 0.0f );
	EXPECT_FALSE( skeleton.GetAnimation( 0 )->tracks[1].HasRotations() );
}

TEST_F( SkeletonTest, OldTracksNeedBoneZeroKeys ) {
	// Bone 0 with fewer keys than a track it rewrites is refused; a track of 0 keys needs none.
	SkeletonForm form = Bones( { -1, -1 }, 1.5f );
	form.animations[0].tracks[0].times = { 0.0f };
	form.animations[0].tracks[0].positions = { Q_Vector( 1.0f, 0.0f, 0.0f ) };
	form.animations[0].tracks[1].times = { 0.0f, 1.0f };
	form.animations[0].tracks[1].positions = { Q_Vector(), Q_Vector() };
	Q_Skeleton skeleton;
	EXPECT_FALSE( ReadSkeleton( form, skeleton ) );
	EXPECT_EQ( skeleton.GetBoneCount(), 0u );
	form.animations[0].tracks[1] = BoneTrackForm();
	form.animations[0].tracks[0] = BoneTrackForm();
	EXPECT_TRUE( ReadSkeleton( form, skeleton ) );
}

TEST_F( SkeletonTest, ZeroKeyTrackWithFlagsHasNoKeys ) {
	SkeletonForm		 form = Bones( { -1 } );
	std::vector<uint8_t> bytes = SkeletonBytes( form );
	// The track's has-positions and has-rotations bytes are the last two: set them with a key count of 0.
	bytes[bytes.size() - 1] = 1;
	bytes[bytes.size() - 2] = 1;
	Q_ByteReader in( bytes.data(), static_cast<uint32_t>( bytes.size() ) );
	Q_Skeleton	 skeleton;
	ASSERT_TRUE( skeleton.ReadChunk( in ) );
	EXPECT_FALSE( skeleton.GetAnimation( 0 )->tracks[0].HasPositions() );
	EXPECT_FALSE( skeleton.GetAnimation( 0 )->tracks[0].HasRotations() );
}

TEST_F( SkeletonTest, OldHeaderValues ) {
	SkeletonForm form = Bones( { -1, 0 }, 1.0f );
	form.oldValues = { 5, 6, 7 };
	form.bindPositions = { Q_Vector( 0.0f, 0.0f, 4.0f ) };
	Q_Skeleton skeleton;
	ASSERT_TRUE( ReadSkeleton( form, skeleton ) );
	EXPECT_EQ( skeleton.GetBindPosition( 0 ).z, 4.0f );
	EXPECT_EQ( skeleton.GetBone( 1 )->parent, 0 );
	form.oldZero = 1;
	EXPECT_FALSE( ReadSkeleton( form, skeleton ) );
	form.oldZero = 0;
	form.oldValues.assign( 1, 0 );
	ASSERT_TRUE( ReadSkeleton( form, skeleton ) );
	// From 1.1 on the header has no old values.
	form.version = 1.1f;
	ASSERT_TRUE( ReadSkeleton( form, skeleton ) );
	EXPECT_EQ( skeleton.GetBoneCount(), 2u );
}

TEST_F( SkeletonTest, BadHeadersFail ) {
	Q_Skeleton skeleton;
	EXPECT_FALSE( ReadSkeleton( Bones( {} ), skeleton ) ); // bone count 0
	std::vector<uint8_t> bytes = SkeletonBytes( Bones( { -1 } ) );
	bytes[4] = 'X';
	Q_ByteReader in( bytes.data(), static_cast<uint32_t>( bytes.size() ) );
	EXPECT_FALSE( skeleton.ReadChunk( in ) );
	// A huge bone or animation count is refused against the bytes left.
	for ( size_t at : { size_t( 12 ), size_t( 16 ) } ) {
		std::vector<uint8_t> big = SkeletonBytes( Bones( { -1 } ) );
		big[at + 3] = 0x7F;
		Q_ByteReader reader( big.data(), static_cast<uint32_t>( big.size() ) );
		EXPECT_FALSE( skeleton.ReadChunk( reader ) ) << at;
	}
}

} // namespace
