// The 2D overlay primitives on the recording device: what a flush draws (batches by texture and blending, in
// queue order, lines after triangles), the restarts a full buffer or a full set of batches bring, a lost device
// and a renderer set up without one.

#include <gtest/gtest.h>

#include <cfenv>
#include <cstring>
#include <vector>

#include "RasterizerFixture.h"
#include "hud/OverlayPrimitives.h"
#include "platform/gfx/Resources.h"
#include "render/device/Q_Texture.h"
#include "render/device/Q_TextureManager.h"
#include "render/device/Q_RasterizerState.h"

namespace {

constexpr uint32_t LINE_LIST = 2;
constexpr uint32_t TRIANGLE_LIST = 4;
constexpr uint32_t RS_ALPHABLENDENABLE = 27;


class OverlayPrimitivesTest : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		ASSERT_TRUE( Start() );
		ASSERT_TRUE( renderer.Init() );
		ASSERT_TRUE( renderer.HasBuffers() );
		textures[0] = Q_TextureManager::CreateTexture( 4, 4, gfx::D3DFMT_A8R8G8B8, 1, false );
		textures[1] = Q_TextureManager::CreateTexture( 4, 4, gfx::D3DFMT_A8R8G8B8, 1, false );
		ASSERT_NE( textures[0], nullptr );
		ASSERT_NE( textures[1], nullptr );
	}
	void TearDown() override {
		renderer.Kill();
		RecordingRasterizerTest::TearDown();
	}
	// ( type, first index, primitives ) of each indexed draw since the record was cleared.
	std::vector<std::vector<uint32_t>> Draws() {
		std::vector<std::vector<uint32_t>> out;
		for ( const gfx::Call &c : Calls().Filter( gfx::OP_DRAWINDEXEDPRIMITIVE ) ) {
			out.push_back( { c.args[0], c.args[1], c.args[2] } );
		}
		return out;
	}
	// The vertices the device buffer holds now.
	const OverlayVertex *DeviceVertices() {
		Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( renderer.GetVertexBuffer() );
		return reinterpret_cast<const OverlayVertex *>( vb->GetBuffer()->data.data() );
	}
	const uint16_t *DeviceIndices() {
		Q_IndexBuffer *ib = Q_IndexBufferManager::GetIndexBuffer( renderer.GetIndexBuffer() );
		return reinterpret_cast<const uint16_t *>( ib->GetBuffer()->data.data() );
	}

	OverlayPrimitives renderer;
	HQTEXTURE		  textures[2] = {};
};

TEST_F( OverlayPrimitivesTest, AFlushDrawsConsecutiveEqualKeysTogetherInQueueOrderLinesLast ) {
	Calls().Clear();
	renderer.Flush();
	EXPECT_TRUE( Calls().Filter( gfx::OP_LOCK ).empty() ) << "empty queues touch no buffer";
	EXPECT_TRUE( Draws().empty() );

	OverlayQuad a, b, c;
	a.SetRect( 10.0f, 20.0f, 30.0f, 4.0f, nullptr );
	a.SetColor( 0xFF00FF00u );
	b.SetRect( 10.0f, 30.0f, 30.0f, 4.0f, nullptr );
	b.SetColor( 0xFF00FF00u );
	c.SetTexture( textures[0] );
	OverlayLine line;
	line.SetEndpoints( 0.0f, 0.0f, 5.0f, 5.0f );
	renderer.Queue( &line );
	renderer.Queue( &a );
	renderer.Queue( &b );
	renderer.Flush();
	std::vector<std::vector<uint32_t>> expected = { { TRIANGLE_LIST, 0, 4 }, { LINE_LIST, 0, 1 } };
	EXPECT_EQ( Draws(), expected ) << "two quads of one key in one draw; the line after the triangles";
	EXPECT_EQ( renderer.GetQueuedTriangles(), 0u );
	EXPECT_EQ( renderer.GetQueuedLines(), 0u );

	Calls().Clear();
	renderer.Queue( &a );
	renderer.Queue( &c );
	renderer.Queue( &b );
	renderer.Queue( &a ); // queued twice, drawn twice
	renderer.Flush();
	expected = { { TRIANGLE_LIST, 0, 2 }, { TRIANGLE_LIST, 6, 2 }, { TRIANGLE_LIST, 12, 4 } };
	EXPECT_EQ( Draws(), expected ) << "a quad of another texture between them splits the run";
	// the last quad's indices follow the quad order (0, 1, 2) and (1, 3, 2) from its first vertex
	const uint16_t *indices = DeviceIndices();
	const uint16_t	last[6] = { 12, 13, 14, 13, 15, 14 };
	EXPECT_EQ( std::memcmp( indices + 18, last, sizeof( last ) ), 0 );
	const OverlayVertex *v = DeviceVertices();
	EXPECT_FLOAT_EQ( v[8].y, 33.5f ) << "the third quad is b, bottom left at whole pixels less a half";
	EXPECT_EQ( v[8].color, 0xFF00FF00u );
}

TEST_F( OverlayPrimitivesTest, AFullBufferOrAFullSetOfBatchesDrawsWhatIsPendingAndGoesOn ) {
	// 1200 indices: the 200th quad would fill them exactly, so the 199 before it are drawn first
	std::vector<OverlayQuad> quads( 250 );
	for ( OverlayQuad &q : quads ) {
		q.SetRect( 0.0f, 0.0f, 2.0f, 2.0f, nullptr );
		renderer.Queue( &q );
	}
	Calls().Clear();
	renderer.Flush();
	std::vector<std::vector<uint32_t>> expected = { { TRIANGLE_LIST, 0, 398 }, { TRIANGLE_LIST, 0, 102 } };
	EXPECT_EQ( Draws(), expected );
	EXPECT_EQ( Calls().Count( gfx::OP_LOCK ), 4u ) << "both buffers locked again with discard";

	// a new key each line (blended, then not): past the 256 batches the pending ones are drawn and every line
	// still shows (quads fill the indices first)
	std::vector<OverlayLine> lines( 300 );
	for ( uint32_t i = 0; i < lines.size(); i++ ) {
		lines[i].SetColor( i % 2 == 0 ? 0x80FFFFFFu : 0xFFFFFFFFu );
		renderer.Queue( &lines[i] );
	}
	Calls().Clear();
	renderer.Flush();
	const std::vector<std::vector<uint32_t>> draws = Draws();
	ASSERT_EQ( draws.size(), 300u );
	for ( const std::vector<uint32_t> &d : draws ) {
		EXPECT_EQ( d[0], LINE_LIST );
		EXPECT_EQ( d[2], 1u );
	}
	EXPECT_EQ( draws[255][1], 510u );
	EXPECT_EQ( draws[256][1], 0u ) << "the 257th batch starts the buffers again";
}

TEST_F( OverlayPrimitivesTest, BlendingAndTexturesFollowEachBatch ) {
	struct Case {
		uint32_t color;
		bool	 blended;
	};
	const Case cases[] = { { 0xFFFFFFFFu, false }, { 0xFEFFFFFFu, true }, { 0x00000000u, true } };
	for ( const Case &c : cases ) {
		OverlayQuad q;
		q.SetColor( c.color );
		OverlayLine l;
		l.SetColor( c.color );
		OverlayBatchKey quadKey, lineKey;
		q.GetBatchKey( quadKey );
		l.GetBatchKey( lineKey );
		EXPECT_EQ( quadKey.blended != 0, c.blended ) << std::hex << c.color;
		EXPECT_EQ( lineKey.blended != 0, c.blended ) << std::hex << c.color;
	}

	// the blend switch at each draw: off for the opaque batch, on for the faded one, then the old state again
	OverlayQuad opaque, faded;
	opaque.SetColor( 0xFF202020u );
	faded.SetColor( 0x80202020u );
	faded.SetTexture( textures[0] );
	renderer.Queue( &opaque );
	renderer.Queue( &faded );
	Q_Rasterizer::EnableAlphaBlend( true );
	Calls().Clear();
	renderer.Flush();
	std::vector<uint32_t> atDraws;
	uint32_t			  blend = 1;
	for ( const gfx::Call &c : Calls().GetCalls() ) {
		if ( c.op == gfx::OP_SETRENDERSTATE && c.args[0] == RS_ALPHABLENDENABLE ) {
			blend = c.args[1];
		} else if ( c.op == gfx::OP_DRAWINDEXEDPRIMITIVE ) {
			atDraws.push_back( blend );
		}
	}
	EXPECT_EQ( atDraws, ( std::vector<uint32_t>{ 0, 1 } ) );
	EXPECT_TRUE( Q_Rasterizer::EnableAlphaBlend( true ) ) << "blending as before the flush";
	size_t bound = 0;
	for ( const gfx::Call &c : Calls().Filter( gfx::OP_SETTEXTURE ) ) {
		bound += c.args[0] == 0 && c.args[1] == 4 ? 1 : 0; // the 4 x 4 texture in stage 0
	}
	EXPECT_EQ( bound, 1u ) << "the texture bound once, for the faded batch";
}

// Under the flush's alpha test an untextured primitive of alpha 0 colours no pixel (a faded-out screen fader):
// it is left out of the buffers; a textured one, or one with any vertex above 0, is drawn.
TEST_F( OverlayPrimitivesTest, UntexturedPrimitivesOfAlphaZeroAreLeftOut ) {
	OverlayQuad clear, clearTextured, partly;
	clear.SetRect( 0.0f, 0.0f, 800.0f, 600.0f, nullptr );
	clear.SetColor( 0x00000000u );
	clearTextured.SetColor( 0x00FFFFFFu );
	clearTextured.SetTexture( textures[0] );
	partly.SetColor( 0x00FF0000u );
	partly.vertices[3].color = 0x01FF0000u;
	OverlayLine clearLine;
	clearLine.SetColor( 0x00FFFFFFu );
	const struct {
		std::vector<OverlayPrimitive *>	   queued;
		std::vector<std::vector<uint32_t>> draws;
	} cases[] = {
		{ { &clear }, {} },
		{ { &clear, &clearLine }, {} },
		{ { &clear, &clearTextured }, { { TRIANGLE_LIST, 0, 2 } } },
		{ { &clear, &partly, &clear }, { { TRIANGLE_LIST, 0, 2 } } },
	};
	for ( const auto &c : cases ) {
		for ( OverlayPrimitive *p : c.queued ) {
			renderer.Queue( p );
		}
		Calls().Clear();
		renderer.Flush();
		EXPECT_EQ( Draws(), c.draws ) << c.queued.size() << " queued";
		EXPECT_EQ( renderer.GetQueuedTriangles(), 0u );
	}
	// what is drawn sits at the start of the buffers, as if the transparent quad had never been queued
	const OverlayVertex *v = DeviceVertices();
	EXPECT_EQ( v[3].color, 0x01FF0000u );
}

TEST_F( OverlayPrimitivesTest, CornersSnapToWholePixelsInTheFramesRounding ) {
	const int previous = std::fegetround();
	std::fesetround( FE_TOWARDZERO );
	OverlayQuad q;
	q.SetRect( 10.7f, 20.2f, 5.0f, 5.0f, nullptr );
	std::fesetround( previous );
	EXPECT_FLOAT_EQ( q.vertices[2].x, 9.5f );
	EXPECT_FLOAT_EQ( q.vertices[2].y, 19.5f );
	EXPECT_FLOAT_EQ( q.vertices[1].x, 14.5f );
	EXPECT_FLOAT_EQ( q.vertices[1].y, 24.5f );
	EXPECT_FLOAT_EQ( q.vertices[0].u, 0.0f );
	EXPECT_FLOAT_EQ( q.vertices[0].v, 1.0f ) << "the bottom left takes the texture's bottom left";
	EXPECT_FLOAT_EQ( q.vertices[3].u, 1.0f );
	EXPECT_FLOAT_EQ( q.vertices[3].v, 0.0f );
}

TEST_F( OverlayPrimitivesTest, ALostDeviceDrawsNothingAndTheRestoredBuffersDrawAgain ) {
	OverlayQuad q;
	renderer.Queue( &q );
	Q_VertexBufferManager::ReleaseAll();
	Q_IndexBufferManager::ReleaseAll();
	Calls().Clear();
	renderer.Flush();
	EXPECT_TRUE( Draws().empty() );
	EXPECT_EQ( renderer.GetQueuedTriangles(), 0u ) << "the frame's queue goes with the flush";
	Q_VertexBufferManager::RestoreAll();
	Q_IndexBufferManager::RestoreAll();
	renderer.Queue( &q );
	renderer.Flush();
	EXPECT_EQ( Draws().size(), 1u );
}

// Without a rasterizer the set-up holds no buffers; queued primitives are dropped by the flush.
TEST( OverlayPrimitivesNoDevice, SetUpSucceedsAndFlushesOnlyEmptyTheQueues ) {
	OverlayPrimitives renderer;
	ASSERT_TRUE( renderer.Init() );
	EXPECT_FALSE( renderer.HasBuffers() );
	OverlayQuad q;
	OverlayLine l;
	renderer.Queue( &q );
	renderer.Queue( &l );
	renderer.Queue( nullptr );
	EXPECT_EQ( renderer.GetQueuedTriangles(), 1u );
	EXPECT_EQ( renderer.GetQueuedLines(), 1u );
	renderer.Flush();
	EXPECT_EQ( renderer.GetQueuedTriangles(), 0u );
	EXPECT_EQ( renderer.GetQueuedLines(), 0u );
	renderer.Kill();
}

} // namespace
