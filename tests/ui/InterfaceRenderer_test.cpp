// The interface renderer on the recording device: fills, batches by key, the indices of each quad, the states
// around a flush, and the snapping and mapping of the visual parts.

#include <cstring>

#include "WindowFixtures.h"
#include "platform/gfx/Resources.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_Texture.h"
#include "render/device/Q_TextureManager.h"

namespace {

constexpr uint32_t RS_ZENABLE = 7;
constexpr uint32_t RS_ALPHATESTENABLE = 15;
constexpr uint32_t RS_ALPHABLENDENABLE = 27;
constexpr uint32_t SAMP_ADDRESSU = 1;

// Adds two small textures to the window fixture and reads results back from the recording device,
// both from its list of calls and from the contents of the renderer's buffers.
class InterfaceRendererTest : public WindowStackTest {
protected:
	void SetUp() override {
		WindowStackTest::SetUp();
		textures[0] = Q_TextureManager::CreateTexture( 4, 4, gfx::D3DFMT_A8R8G8B8, 1, false );
		textures[1] = Q_TextureManager::CreateTexture( 4, 4, gfx::D3DFMT_A8R8G8B8, 1, false );
	}
	void TearDown() override {
		// The draw list is global, so whatever a test left queued is dropped here instead of
		// reaching the next test.
		g_InterfaceDrawList.ClearNodes();
		WindowStackTest::TearDown();
	}
	// ( first index, triangles ) of each indexed draw since the record was cleared.
	std::vector<std::pair<uint32_t, uint32_t>> Draws() {
		std::vector<std::pair<uint32_t, uint32_t>> out;
		for ( const gfx::Call &c : Calls().Filter( gfx::OP_DRAWINDEXEDPRIMITIVE ) ) {
			out.push_back( { c.args[1], c.args[2] } );
		}
		return out;
	}
	// Shows the buffer as the last fill left it: a new fill starts at the beginning again and
	// overwrites the one before.
	const uint16_t *DeviceIndices() {
		Q_IndexBuffer *ib = Q_IndexBufferManager::GetIndexBuffer( InterfaceRenderer::GetIndexBuffer() );
		return reinterpret_cast<const uint16_t *>( ib->GetBuffer()->data.data() );
	}
	const InterfaceVertex *DeviceVertices() {
		Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( InterfaceRenderer::GetVertexBuffer() );
		return reinterpret_cast<const InterfaceVertex *>( vb->GetBuffer()->data.data() );
	}
	// n glyph quads, textured by texture (i % 2) when alternating, else all by the first.
	void Queue( std::vector<Q_GlyphQuad> &quads, uint32_t n, bool alternate ) {
		// The vector gets its full size before any address enters the list; growing it afterwards
		// would move the quads and leave the list pointing at freed memory. For the same reason
		// the caller must keep it alive until the list has been rendered or cleared.
		quads.resize( n );
		for ( uint32_t i = 0; i < n; i++ ) {
			quads[i].SetRect( static_cast<float>( i % 300 ), 10.0f, 1.0f, 1.0f );
			quads[i].SetTexture( textures[alternate ? i % 2 : 0] );
			g_InterfaceDrawList.Append( &quads[i] );
		}
	}

	HQTEXTURE textures[2] = {};
};

TEST_F( InterfaceRendererTest, FillsCutAtTheBufferSizeAndBatchesAtKeyChanges ) {
	Calls().Clear();
	InterfaceRenderer::Render( false );
	EXPECT_TRUE( Calls().Filter( gfx::OP_LOCK ).empty() ) << "an empty list locks nothing";
	EXPECT_TRUE( Calls().Filter( gfx::OP_SETRENDERSTATE ).empty() );

	struct Case {
		uint32_t								   quads;
		bool									   alternate;
		std::vector<std::pair<uint32_t, uint32_t>> draws; // the first and last ones
		uint32_t								   drawCount;
	};
	// A fill takes 511 quads of two triangles and six indices each. 511 quads make one draw of
	// 1022 triangles; the 512th goes into a second fill, which starts at index 0 again.
	// Alternating textures change the key at each quad, so 513 quads need 513 draws, and the last
	// is the second quad of the second fill, at index 6.
	const Case cases[] = {
		{ 511, false, { { 0, 1022 } }, 1 },
		{ 512, false, { { 0, 1022 }, { 0, 2 } }, 2 },
		{ 513, true, { { 0, 2 }, { 6, 2 } }, 513 },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.quads );
		std::vector<Q_GlyphQuad> quads;
		Queue( quads, c.quads, c.alternate );
		// Cleared after queueing, so that only the calls made by Render are counted.
		Calls().Clear();
		InterfaceRenderer::Render( false );
		const auto draws = Draws();
		ASSERT_EQ( draws.size(), c.drawCount );
		EXPECT_EQ( draws.front(), c.draws.front() );
		if ( c.draws.size() > 1 ) {
			EXPECT_EQ( draws.back(), c.draws.back() );
		}
		EXPECT_TRUE( g_InterfaceDrawList.IsEmpty() );
		// All batches must be back after a render, since the next case draws on the same supply
		// and the last one needs hundreds.
		EXPECT_EQ( InterfaceRenderer::GetFreeBatchCount(), INTERFACE_MAX_BATCHES );
	}
	// the last fill of 513 alternating quads: quads 511 and 512 at vertices 0 and 4
	const uint16_t expected[12] = { 0, 1, 2, 1, 3, 2, 4, 5, 6, 5, 7, 6 };
	// Each quad is the triangles 0 1 2 and 1 3 2 shifted by its first vertex, so the second quad,
	// based at 4, gives 4 5 6 and 5 7 6.
	EXPECT_EQ( std::memcmp( DeviceIndices(), expected, sizeof( expected ) ), 0 );
}

TEST_F( InterfaceRendererTest, AFlushClampsFirstAndRestoresTheStatesItChanged ) {
	Q_Rasterizer::EnableZBuffer( true );
	Q_Rasterizer::EnableAlphaBlend( true );
	Q_Rasterizer::EnableAlphaTest( false );
	Q_Rasterizer::SetAlphaTestCompareValue( 0.5f );
	std::vector<Q_GlyphQuad> quads;
	Queue( quads, 2, true );
	Calls().Clear();
	InterfaceRenderer::Render( false );
	// stage 0 is clamped before the first draw
	bool clamped = false, drawn = false;
	for ( const gfx::Call &c : Calls().GetCalls() ) {
		if ( c.op == gfx::OP_SETSAMPLERSTATE && c.args[0] == 0 && c.args[1] == SAMP_ADDRESSU ) {
			// 3 is the clamp address mode of Direct3D. A later call with another mode resets the
			// flag, so it tells the mode in force at the draw.
			clamped = c.args[2] == 3;
		}
		if ( c.op == gfx::OP_DRAWINDEXEDPRIMITIVE && !drawn ) {
			drawn = true;
			EXPECT_TRUE( clamped ) << "the first draw wraps";
		}
	}
	EXPECT_TRUE( drawn );
	// Each of these setters returns the previous value, so setting the value chosen at the start
	// again reads the state without disturbing it.
	EXPECT_TRUE( Q_Rasterizer::EnableZBuffer( true ) );
	EXPECT_TRUE( Q_Rasterizer::EnableAlphaBlend( true ) );
	EXPECT_FALSE( Q_Rasterizer::EnableAlphaTest( false ) );
	// Direct3D takes the reference as a whole number from 0 to 255, so 0.5 may come back as 127 /
	// 255, about 0.498.
	EXPECT_NEAR( Q_Rasterizer::SetAlphaTestCompareValue( 0.5f ), 0.5f, 0.01f );
}

TEST_F( InterfaceRendererTest, WithoutBuffersTheListIsOnlyEmptied ) {
	// With the buffers gone nothing can be drawn, but the list must still be emptied, or it would
	// keep pointers to quads that die with this test.
	InterfaceRenderer::Kill();
	std::vector<Q_GlyphQuad> quads;
	Queue( quads, 3, false );
	Calls().Clear();
	InterfaceRenderer::Render( false );
	EXPECT_TRUE( g_InterfaceDrawList.IsEmpty() );
	EXPECT_TRUE( Calls().Filter( gfx::OP_LOCK ).empty() );
	EXPECT_TRUE( Draws().empty() );
}

TEST_F( InterfaceRendererTest, PartsSnapToPixelsAndMapIntoATarget ) {
	InterfaceVertex v[4];
	// The position loses its fraction and moves back half a pixel, which lines texels up with
	// pixel centres: 10.7 becomes 9.5 and 20.2 becomes 19.5. Vertices 0 and 1 are the bottom
	// corners, 2 and 3 the top ones.
	Q_SnapQuad( v, 10.7f, 20.2f, 100.0f, 50.0f );
	EXPECT_EQ( v[0].x, 9.5f );
	EXPECT_EQ( v[1].x, 109.5f );
	EXPECT_EQ( v[2].y, 19.5f );
	EXPECT_EQ( v[0].y, 69.5f );
	uint32_t rhw;
	std::memcpy( &rhw, &v[0].rhw, 4 );

	Q_ControlPart part; // 320 x 240: (200, 120) of 80 x 60 pixels
	part.SetPosition( 0.625f, 0.5f );
	part.SetSize( 0.25f, 0.25f );
	std::memcpy( &rhw, &part.GetVertices()[0].rhw, 4 );
	EXPECT_EQ( rhw, INTERFACE_RHW_BITS );
	EXPECT_EQ( part.GetVertices()[2].x, 199.5f );
	InterfaceVertex	   out[4];
	uint16_t		   indices[6];
	// The target is 400 x 300, half the source, and starts at (100, 100). The left edge 200 maps
	// to 200 / 2 + 100 = 200 and the bottom edge 180 to 190, without the half pixel of the snapped
	// vertices.
	InterfacePixelRect source = { 0, 0, 800, 600 }, target = { 100, 100, 500, 400 };
	part.WriteVerticesMapped( out, indices, 8, source, target );
	EXPECT_EQ( out[2].x, 200.0f );
	EXPECT_EQ( out[2].y, 160.0f );
	EXPECT_EQ( out[1].x, 240.0f );
	EXPECT_EQ( out[1].y, 190.0f );
	// The third argument is the first vertex, added to the usual pattern: the last index is 8 + 2
	// = 10.
	EXPECT_EQ( indices[0], 8 );
	EXPECT_EQ( indices[5], 10 );

	Q_ControlPart faded;
	faded.SetColor( Q_Color( 0x00FFFFFFu ) );
	faded.Queue();
	EXPECT_TRUE( g_InterfaceDrawList.IsEmpty() ) << "a part of alpha 0 is not queued";
	faded.SetColor( Q_Color( 0x80FFFFFFu ) );
	EXPECT_EQ( faded.GetBlend(), 1 );
}

} // namespace
