/*
 * Plays three animations in turn on one sample model and checks the length, keyed value and root
 * displacement it reports for each, then searches its bone flags for the anchor bone.
 */
#include <gtest/gtest.h>

#include "tests/world/SampleModelsFixture.h"
#include "world/WorldModelInstance.h"

namespace {

// What the behaviour states read of a model, over the sample forest spider (headless).
class StateModelTest : public SampleModelsTest {};

TEST_F( StateModelTest, AnimationLengthSettleFractionRootDisplacementAndAnchorBone ) {
	WorldModel *model = g_WorldModelServices.createModel( 9 );
	ASSERT_NE( model, nullptr );
	EXPECT_EQ( model->GetAnimationLength(), 0.0f ) << "nothing plays yet";
	for ( int32_t id : { 25, 26, 27, 28, 34, 35, 37, 90, 91, 93, 94, 99 } ) {
		EXPECT_TRUE( model->HasAnimation( id ) ) << id;
	}
	struct Row {
		int32_t animation;
		float	length;
		bool	hasSettle;
		float	settle;
		float	rootY;
	};
	const Row rows[] = { { 26, 1.2f, true, 0.4f, -0.5f }, { 37, 1.0f, true, 0.6f, -1.0f }, { 35, 1.0f, false, 0.0f, 0.0f } };
	for ( const Row &r : rows ) {
		// The reads below describe whichever animation is playing, so a failed start ends the test
		// instead of checking the previous row's state.
		ASSERT_TRUE( model->PlayAnimation( r.animation, 0, true ) ) << r.animation;
		EXPECT_FLOAT_EQ( model->GetAnimationLength(), r.length ) << r.animation;
		// Animation 35 has no value under key 1, so only the false return is checked and settle is
		// not compared.
		float settle = -1.0f;
		EXPECT_EQ( model->GetAnimationValue( 1, settle ), r.hasSettle ) << r.animation;
		if ( r.hasSettle ) {
			EXPECT_FLOAT_EQ( settle, r.settle ) << r.animation;
		}
		EXPECT_FALSE( model->GetAnimationValue( 2, settle ) );
		Q_Vector root;
		model->GetAnimationRootDisplacement( root );
		EXPECT_NEAR( root.y, r.rootY, 1e-4f ) << r.animation;
		EXPECT_NEAR( root.x, 0.0f, 1e-4f );
	}
	// Stays -1 when no bone carries the bit, which fails the check below; the break keeps the
	// lowest matching index.
	int32_t anchor = -1;
	for ( uint32_t b = 0; b < model->GetBoneCount(); b++ ) {
		if ( ( model->GetBoneFlags( b ) & 0x20000000u ) != 0 ) {
			anchor = static_cast<int32_t>( b );
			break;
		}
	}
	EXPECT_EQ( anchor, 2 ) << "the torso";
	g_WorldModelServices.releaseModel( model );
}

} // namespace
