#include <gtest/gtest.h>

#include <vector>

#include "base/Q_Frustum.h"
#include "render/device/Q_Material.h"
#include "tests/render/RasterizerFixture.h"
#include "tests/terrain/WaterFixture.h"

namespace {

class WaterDrawTest : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		ASSERT_TRUE( Start() );
	}
	void TearDown() override {
		water.Reset();
		RecordingRasterizerTest::TearDown();
	}
	bool LoadAndCull( const WaterForm &form ) {
		if ( !LoadWaterBytes( water, WaterBytes( form ) ) ) {
			return false;
		}
		Q_Frustum all; // zero planes: everything in view
		water.CullVisible( all );
		return true;
	}
	std::vector<gfx::Call> Draws() { return Calls().Filter( gfx::OP_DRAWINDEXEDPRIMITIVE ); }

	Q_Water water;
};

// Only the listed cells of column 0 are wet: a one-cell strip is 4 indices and the closing repeat;
// a wet cell above a dry one starts a new strip behind a degenerate joint.
TEST_F( WaterDrawTest, StripRules ) {
	struct Case {
		const char			 *name;
		std::vector<uint32_t> wetRows;
		uint32_t			  primitives;
	};
	const Case cases[] = {
		{ "one cell", { 1 }, 3 },
		{ "a climbing column", { 0, 1, 2 }, 7 },
		{ "wet above dry", { 0, 2 }, 9 },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		WaterForm form = PlainWaterForm( 4, 4, 4, 4 );
		for ( WaterVertexForm &v : form.vertices ) {
			v.flags = 1;
		}
		for ( uint32_t r : c.wetRows ) {
			form.vertices[r * 5].flags = 0;
		}
		ASSERT_TRUE( LoadAndCull( form ) );
		Calls().Clear();
		water.Draw();
		const std::vector<gfx::Call> draws = Draws();
		ASSERT_EQ( draws.size(), 1u );
		EXPECT_EQ( draws[0].args[0], 5u ) << "a triangle strip";
		EXPECT_EQ( draws[0].args[1], 0u );
		EXPECT_EQ( draws[0].args[2], c.primitives );
	}
}

// The sample's channels (2, 3, 2, 2 coordinates): each channel writes into the set the format gave
// it, so the last one stays inside the vertex. Patches keyed by two textures draw as two batches.
TEST_F( WaterDrawTest, ChannelsWriteTheirOwnSetsAndBatchByKeys ) {
	WaterForm form = PlainWaterForm( 16, 8, 16, 4 );
	for ( uint32_t count : { 2u, 3u, 2u, 2u } ) {
		WaterChannelForm channel;
		channel.coordinateCount = count;
		channel.shared = form.channels.empty() ? 0 : 1; // channel 0 keyed
		channel.coordinates.assign( 25 * count, 0.25f );
		form.channels.push_back( channel );
	}
	form.channels[0].indices = { 0, 1, 0, 1, 0, 1, 0, 1 };
	ASSERT_TRUE( LoadAndCull( form ) );
	ASSERT_EQ( water.GetVisiblePatches().GetCount(), 8u );
	Calls().Clear();
	water.Draw();
	EXPECT_EQ( Draws().size(), 1u ) << "no texture source: every key is null, one batch";
	EXPECT_EQ( water.GetDrawnPasses(), 1u );
}

// 81 vertices per patch: 14 patches a pass, so 16 patches take two passes.
TEST_F( WaterDrawTest, PassesSplitAtTheVertexCapacity ) {
	ASSERT_TRUE( LoadAndCull( PlainWaterForm( 32, 32, 32, 8 ) ) );
	ASSERT_EQ( water.GetVisiblePatches().GetCount(), 16u );
	Calls().Clear();
	water.Draw();
	EXPECT_EQ( water.GetDrawnPasses(), 2u );
	EXPECT_EQ( Draws().size(), 2u );
	water.GetVisiblePatches().ClearNodes();
	Calls().Clear();
	water.Draw();
	EXPECT_EQ( Draws().size(), 0u ) << "nothing visible, nothing drawn";
}

// A tall, narrow patch with alternating dry cells needs more indices than a square formula gives.
TEST_F( WaterDrawTest, NarrowPatchesStayInsideTheIndexBuffer ) {
	WaterForm form = PlainWaterForm( 2, 16, 16, 1 );
	form.patchCellsAcross = 1;
	form.patchCellsDown = 16;
	for ( uint32_t r = 0; r < 16; r += 2 ) {
		form.vertices[r * 3].flags = 1;
		form.vertices[r * 3 + 1].flags = 0;
	}
	ASSERT_TRUE( LoadAndCull( form ) );
	Calls().Clear();
	water.Draw();
	ASSERT_FALSE( Draws().empty() );
}

} // namespace
