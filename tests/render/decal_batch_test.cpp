// The decal batch on the recording device: the draws of a flush in key order, shared material slots, the
// flushes that a full buffer or a full record array bring, and the blending of additive draws.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "RasterizerFixture.h"
#include "render/device/Q_DecalBatch.h"
#include "render/device/Q_Material.h"

namespace {

constexpr uint32_t DECAL_FVF = 0x2D2;
constexpr uint32_t PRIMITIVE_LIST = 4;
constexpr uint32_t PRIMITIVE_STRIP = 5;
constexpr uint32_t RS_DESTBLEND = 20;

class DecalBatchTest : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		ASSERT_TRUE( Start() );
		plain.SetDefaults();
		other.SetDefaults();
		other.power = 7.0f;
	}
	void TearDown() override {
		batch.Release();
		RecordingRasterizerTest::TearDown();
	}
	// The (type, first vertex, primitives) of each draw since the record was cleared.
	std::vector<std::vector<uint32_t>> Draws() {
		std::vector<std::vector<uint32_t>> out;
		for ( const gfx::Call &c : Calls().Filter( gfx::OP_DRAWPRIMITIVE ) ) {
			out.push_back( { c.args[0], c.args[1], c.args[2] } );
		}
		return out;
	}

	Q_DecalBatch batch;
	Q_Material	 plain;
	Q_Material	 other;
};

TEST_F( DecalBatchTest, AFlushDrawsTheRecordsByKeyThenMaterialWithMinusOneLast ) {
	batch.Init( DECAL_FVF, 100, false, 8 );
	ASSERT_TRUE( batch.HasBuffer() );
	Calls().Clear();
	batch.Flush();
	EXPECT_TRUE( Draws().empty() ) << "nothing waiting, nothing drawn";

	ASSERT_NE( batch.Allocate( 4, &plain, 3, false, true ), nullptr );	// vertices 0..3
	ASSERT_NE( batch.Allocate( 6, &plain, -1, false, true ), nullptr ); // 4..9
	ASSERT_NE( batch.Allocate( 6, &other, 0, false, false ), nullptr ); // 10..15, a list
	ASSERT_NE( batch.Allocate( 4, nullptr, 0, false, true ), nullptr ); // 16..19, no material: slot -1
	EXPECT_EQ( batch.GetMaterialCount(), 2u ) << "equal materials share a slot";
	EXPECT_EQ( batch.GetUsed(), 20u );
	Calls().Clear();
	batch.Flush();
	const std::vector<std::vector<uint32_t>> expected = {
		{ PRIMITIVE_LIST, 10, 2 },	// key 0, slot 1
		{ PRIMITIVE_STRIP, 16, 2 }, // key 0, slot -1 after every slot
		{ PRIMITIVE_STRIP, 0, 2 },	// key 3
		{ PRIMITIVE_STRIP, 4, 4 },	// key -1 is the largest unsigned key
	};
	EXPECT_EQ( Draws(), expected );
	EXPECT_EQ( batch.GetRecordCount(), 0u );
	EXPECT_EQ( batch.GetMaterialCount(), 0u );
	EXPECT_EQ( batch.GetUsed(), 0u ) << "the next frame starts at the buffer's head";
}

TEST_F( DecalBatchTest, AFullBufferOrRecordArrayIsDrawnBeforeTheNextDraw ) {
	batch.Init( DECAL_FVF, 10, false, 3 );
	EXPECT_EQ( batch.Allocate( 11, &plain, 0, false, true ), nullptr ) << "more than the buffer holds";
	EXPECT_EQ( batch.Allocate( 0, &plain, 0, false, true ), nullptr );
	Calls().Clear();
	ASSERT_NE( batch.Allocate( 6, &plain, 0, false, true ), nullptr );
	ASSERT_NE( batch.Allocate( 6, &plain, 0, false, true ), nullptr );
	EXPECT_EQ( Draws().size(), 1u ) << "the first draw went out to make room";
	EXPECT_EQ( batch.GetRecordCount(), 1u );
	batch.Flush();
	Calls().Clear();
	for ( int i = 0; i < 3; i++ ) {
		ASSERT_NE( batch.Allocate( 3, &plain, 0, false, false ), nullptr );
	}
	EXPECT_TRUE( Draws().empty() ) << "a full record array waits for the next draw";
	ASSERT_NE( batch.Allocate( 1, &plain, 0, false, false ), nullptr );
	EXPECT_EQ( Draws().size(), 3u );
	EXPECT_EQ( batch.GetRecordCount(), 1u ) << "the fourth draw starts the next flush";
}

TEST_F( DecalBatchTest, AdditiveDrawsBlendOntoTheFrameAndTheOldBlendComesBack ) {
	batch.Init( DECAL_FVF, 100, false, 8 );
	ASSERT_NE( batch.Allocate( 4, &plain, 0, true, true ), nullptr );
	Calls().Clear();
	batch.Flush();
	const std::vector<uint32_t> written = Written( RS_DESTBLEND );
	ASSERT_FALSE( written.empty() );
	EXPECT_NE( std::find( written.begin(), written.end(), 2u ), written.end() ) << "one for an additive draw";
	EXPECT_NE( written.back(), 2u ) << "the blend from before the flush is restored";
}

// Each draw locks only its own vertices: the first of a flush discarding the buffer, the later ones keeping it.
TEST_F( DecalBatchTest, ADrawLocksOnlyTheVerticesItWrites ) {
	batch.Init( DECAL_FVF, 20000, false, 8 );
	const uint32_t stride = batch.GetFormat().stride;
	Calls().Clear();
	ASSERT_NE( batch.Allocate( 4, &plain, 0, false, true ), nullptr );
	ASSERT_NE( batch.Allocate( 6, &plain, 0, false, true ), nullptr );
	batch.Flush();
	ASSERT_NE( batch.Allocate( 4, &plain, 0, false, true ), nullptr );
	batch.Flush();
	std::vector<std::vector<uint32_t>> locks;
	for ( const gfx::Call &c : Calls().Filter( gfx::OP_LOCK ) ) {
		locks.push_back( { c.args[0], c.args[1], c.args[2] & 0x3000u } );
	}
	const std::vector<std::vector<uint32_t>> expected = {
		{ 0, 4 * stride, 0x2000u },			 // discard
		{ 4 * stride, 6 * stride, 0x1000u }, // no overwrite
		{ 0, 4 * stride, 0x2000u },			 // the next flush starts at the head again
	};
	EXPECT_EQ( locks, expected );
	EXPECT_EQ( Calls().Filter( gfx::OP_UNLOCK ).size(), 3u );
}

TEST_F( DecalBatchTest, WithoutADeviceNothingIsRecorded ) {
	batch.Init( DECAL_FVF, 100, true, 8 );
	EXPECT_FALSE( batch.HasBuffer() );
	EXPECT_EQ( batch.Allocate( 4, &plain, 0, false, true ), nullptr );
	EXPECT_EQ( batch.GetRecordCount(), 0u );
}

} // namespace
