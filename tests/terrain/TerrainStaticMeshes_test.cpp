/*
 * Builds small terrains in memory, loads them and checks the static meshes that come out: patch
 * sizes, vertex stream formats, buffer contents and the patches in view. The helper functions make
 * the channel, coordinate set and material parts of a form, which is turned into bytes and read by
 * the terrain. Plain tests run with no device and look only at counts and formats. The fixture
 * starts a recording device before loading, so its tests can lock the finished buffers, compare
 * their contents and count the lock calls a refresh makes.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_VertexBuffer.h"
#include "tests/render/RasterizerFixture.h"
#include "tests/terrain/TerrainFixture.h"

namespace {

// Square blocks of granularity cells, with -1 in each index; 8 cells at granularity 4 give 2 x 2
// entries.
TerrainTextureChannelForm Channel( uint32_t cells, uint32_t granularity, uint8_t coarse ) {
	TerrainTextureChannelForm channel;
	channel.across = channel.down = granularity;
	channel.coarse = coarse;
	const uint32_t side = TerrainCountUp( cells, granularity );
	channel.indices.assign( side * side, -1 );
	return channel;
}

// Room for 25 points, the vertex count of a 4-cell patch (5 x 5), so it fits forms whose patches
// come out at 4 cells.
TerrainCoordinateSetForm CoordinateSet( uint32_t components ) {
	TerrainCoordinateSetForm set;
	set.components = components;
	set.coordinates.assign( 25 * components, 0.0f );
	return set;
}

// Each entry of sets becomes one stage naming that coordinate set. The stages all use channel 0,
// so the form needs at least one channel.
TerrainMaterialSlotForm Material( const std::vector<uint32_t> &sets ) {
	TerrainMaterialSlotForm slot;
	slot.stageSets = sets;
	slot.stageChannels.assign( sets.size(), 0 );
	slot.material = TerrainMaterialHeader( 2.0f );
	return slot;
}

// A patch of n cells a side has (n + 1)² vertices and 6n² indices. In the first case the 4- and
// 6-cell channels share the divisor 2, giving 9 vertices and 24 indices.
TEST( TerrainStaticMeshes, PatchSizeIsTheDivisorOfTheFineChannels ) {
	struct Case {
		uint32_t								  cells, tile;
		std::vector<std::pair<uint32_t, uint8_t>> channels; // granularity, coarse
		uint32_t								  patch, patchVertices, patchIndices;
	};
	const Case cases[] = {
		{ 24, 8, { { 4, 0 }, { 6, 0 } }, 2, 9, 24 },
		{ 16, 8, { { 4, 0 }, { 64, 1 }, { 4, 0 } }, 4, 25, 96 },
		{ 32, 16, { { 8, 0 } }, 8, 81, 384 },
	};
	for ( const Case &c : cases ) {
		TerrainForm form = SmallTerrainForm( c.cells, c.cells, {} );
		form.tileWidth = form.tileHeight = c.tile;
		for ( const auto &ch : c.channels ) {
			form.channels.push_back( Channel( c.cells, ch.first, ch.second ) );
		}
		Q_Terrain terrain;
		ASSERT_TRUE( LoadTerrainBytes( terrain, TerrainBytes( form ) ) ) << c.patch;
		EXPECT_EQ( terrain.GetPatchWidth(), c.patch );
		EXPECT_EQ( terrain.GetPatchVertexCount(), c.patchVertices );
		EXPECT_EQ( terrain.GetPatchIndexCount(), c.patchIndices );
		// The sub quad-tree covers one tile, and patches do not share vertices: an 8-cell tile
		// with 2-cell patches holds 16 of them, hence 144 vertices and not the 81 of a joined
		// grid.
		const uint32_t patches = ( c.tile / c.patch ) * ( c.tile / c.patch );
		EXPECT_EQ( terrain.GetSubQuadTreeVertexCount(), c.patchVertices * patches );
		EXPECT_EQ( terrain.GetSubQuadTreeIndexCount(), c.patchIndices * patches );
	}
}

// Slots are numbered in order of first use over the materials' stages: set 2 comes first and gets
// slot 0, set 0 gets slot 1, the second material's set 2 adds nothing, and the unused set 1 gets
// no slot.
TEST( TerrainStaticMeshes, VertexFormatTakesEachUsedSetOnce ) {
	TerrainForm form = SmallTerrainForm( 8, 8, {} );
	form.tileWidth = form.tileHeight = 8;
	form.channels.push_back( Channel( 8, 4, 0 ) );
	form.sets = { CoordinateSet( 1 ), CoordinateSet( 2 ), CoordinateSet( 2 ) };
	form.materials = { Material( { 2, 0 } ), Material( { 2 } ) };
	Q_Terrain terrain;
	ASSERT_TRUE( LoadTerrainBytes( terrain, TerrainBytes( form ) ) );
	terrain.SetMaterialStageCount( 1, 2 ); // its second stage names no set (-1)
	terrain.CreateStaticMeshes();
	ASSERT_EQ( terrain.GetSlotCount(), 2u );
	EXPECT_EQ( terrain.GetSlotSet( 0 ), 2 );
	EXPECT_EQ( terrain.GetSlotSet( 1 ), 0 );
	EXPECT_EQ( terrain.GetCoordinateSet( 2 ).GetVertexSlot(), 0u );
	EXPECT_EQ( terrain.GetCoordinateSet( 0 ).GetVertexSlot(), 1u );
	EXPECT_EQ( terrain.GetStreamFVF( 0 ), 0x12u );
	EXPECT_EQ( terrain.GetStreamFVF( 1 ), 0x40u );
	EXPECT_EQ( terrain.GetStreamFVF( 2 ), 0x80u );
	EXPECT_EQ( terrain.GetStreamFVF( 3 ), ( 2u << 8 ) | ( 3u << 18 ) ); // slot 1 holds one float
	// Two floats for set 2 and one for set 0: 3 x 4 bytes.
	EXPECT_EQ( terrain.GetTextureLayout().stride, 12u );
	// Two two-float sets and a tangent.
	terrain.SetMaterialStageCoordinateSet( 0, 1, 1 );
	terrain.SetTangents( true );
	// The formats are worked out here, so the changed stage and the tangent show only after this
	// call. The tangent follows as a third, three-float coordinate: 8 + 8 + 12 = 28 bytes.
	terrain.CreateStaticMeshes();
	EXPECT_EQ( terrain.GetStreamFVF( 3 ), 0x300u | ( 1u << 20 ) );
	EXPECT_EQ( terrain.GetTextureLayout().stride, 28u );
	EXPECT_EQ( terrain.GetVertexDeclaration(), nullptr ); // headless: no declaration, no buffers
	EXPECT_EQ( terrain.GetQuadTree().GetSubQuadTree( 0 ).GetVertexBuffer( 0 ), nullptr );
}

// An 8 x 8-cell terrain of four 4-cell patches on the recording device: cell (1, 1) is a hole,
// vertex (2, 0) takes the last shade-ramp entry.
class TerrainMeshDeviceTest : public RecordingRasterizerTest {
protected:
	// The device must be up before the load, since the tests use the buffers without calling
	// CreateStaticMeshes themselves. Each height is a quarter of its vertex index in the 9 x 9
	// grid, so a height read back tells which vertex it came from.
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		ASSERT_TRUE( Start() );
		std::vector<float> heights( 81 );
		for ( uint32_t i = 0; i < 81; i++ ) {
			heights[i] = static_cast<float>( i ) * 0.25f;
		}
		TerrainForm form = SmallTerrainForm( 8, 8, heights );
		form.tileWidth = form.tileHeight = 8;
		form.shadeColor = 0xFF000000u;
		// Bit 0 of a vertex's word marks the cell starting at that vertex as a hole; the
		// shade-ramp index sits from bit 16 up.
		form.vertices[1 + 1 * 9].wordA = 1;
		form.vertices[2].wordA = 63u << 16;
		form.vertices[2].primary = 0xFFFFFFFFu;
		form.channels.push_back( Channel( 8, 4, 0 ) );
		form.sets = { CoordinateSet( 2 ) };
		form.materials = { Material( { 0 } ) };
		ASSERT_TRUE( LoadTerrainBytes( terrain, TerrainBytes( form ) ) );
	}
	// The terrain gives up its buffers while the device still exists. A test may already have
	// freed it, so Free has to stand a second call.
	void TearDown() override {
		terrain.Free();
		RecordingRasterizerTest::TearDown();
	}

	// A copy of a whole buffer's bytes.
	std::vector<uint8_t> Contents( HQVERTEXBUFFER handle ) {
		Q_VertexBuffer		*vb = Q_VertexBufferManager::GetVertexBuffer( handle );
		const uint32_t		 size = vb->GetCount() * vb->GetStride();
		// The pointer holds only until Unlock, so the bytes are copied out first. This lock is
		// recorded too, so tests must count locks before calling here.
		const uint8_t		*p = static_cast<const uint8_t *>( vb->Lock( 0, vb->GetCount(), 0 ) );
		std::vector<uint8_t> out( p, p + size );
		vb->Unlock();
		return out;
	}
	std::vector<uint16_t> Indices( HQINDEXBUFFER handle ) {
		Q_IndexBuffer		 *ib = Q_IndexBufferManager::GetIndexBuffer( handle );
		const uint16_t		 *p = ib->Lock( 0, ib->GetCount(), 0 );
		std::vector<uint16_t> out( p, p + ib->GetCount() );
		ib->Unlock();
		return out;
	}
	static float FloatAt( const std::vector<uint8_t> &bytes, size_t offset ) {
		float f;
		memcpy( &f, bytes.data() + offset, 4 );
		return f;
	}

	Q_Terrain terrain;
};

TEST_F( TerrainMeshDeviceTest, BuffersHoldEveryPatchAndSkipHoles ) {
	Q_TerrainSubQuadTree &sub = terrain.GetQuadTree().GetSubQuadTree( 0 );
	ASSERT_NE( terrain.GetVertexDeclaration(), nullptr );
	for ( int s = 0; s < 4; s++ ) {
		ASSERT_NE( sub.GetVertexBuffer( s ), nullptr ) << s;
	}
	ASSERT_NE( sub.GetIndexBuffer(), nullptr );
	EXPECT_EQ( Q_VertexBufferManager::GetVertexBuffer( sub.GetVertexBuffer( 0 ) )->GetCount(), 100u );
	// Patch 0 lost the hole's two triangles; patch 1's range follows directly.
	EXPECT_EQ( sub.GetPatch( 0 ).GetTriangleCount(), 30u );
	// 30 triangles x 3 indices. Patch 1's vertices begin at 25, after the 5 x 5 of patch 0, with
	// the border vertices stored again.
	EXPECT_EQ( sub.GetPatch( 1 ).GetFirstIndex(), 90u );
	EXPECT_EQ( sub.GetPatch( 1 ).GetTriangleCount(), 32u );
	const std::vector<uint16_t> indices = Indices( sub.GetIndexBuffer() );
	const uint16_t				firstCell[6] = { 0, 1, 5, 1, 6, 5 };
	const uint16_t				patch1[6] = { 25, 26, 30, 26, 31, 30 };
	for ( int i = 0; i < 6; i++ ) {
		EXPECT_EQ( indices[i], firstCell[i] ) << i;
		EXPECT_EQ( indices[90 + i], patch1[i] ) << i;
	}
	// Cell (1, 1) of patch 0 is skipped: its row's second cell follows the first.
	EXPECT_EQ( indices[6 * 4], 5u );
	// Would be 6 if the hole were drawn; 7 starts cell (2, 1).
	EXPECT_EQ( indices[6 * 5], 7u );
	// Positions and normals: vertex 25 is grid vertex (4, 0) at x = 8.
	const std::vector<uint8_t> positions = Contents( sub.GetVertexBuffer( 0 ) );
	const uint32_t			   stride = terrain.GetPositionLayout().stride;
	EXPECT_EQ( FloatAt( positions, 25 * stride ), 8.0f );
	EXPECT_EQ( FloatAt( positions, 25 * stride + 8 ), 1.0f );
	EXPECT_EQ( FloatAt( positions, 7 * stride + 4 ), 2.0f ); // patch row 1
	// Buffer vertex 7 is row 1, column 2 of a patch 5 vertices wide; in the grid, 9 wide, the same
	// point is 2 + 9 = 11.
	EXPECT_EQ( FloatAt( positions, 7 * stride + 8 ), terrain.GetVertexHeight( 2 + 9 ) );
	Q_Vector normal;
	terrain.GetVertexNormal( 2 + 9, normal );
	EXPECT_EQ( FloatAt( positions, 7 * stride + terrain.GetPositionLayout().normalOffset[2] ), normal.z );
	// Diffuse is shaded while shading is pending: entry 63 is the shade colour.
	const std::vector<uint8_t> diffuse = Contents( sub.GetVertexBuffer( 1 ) );
	uint32_t				   shaded;
	memcpy( &shaded, diffuse.data() + 2 * 4, 4 );
	Q_Color expected( 0xFFFFFFFFu );
	expected.Modulate( terrain.GetShadeRampEntry( 63 ) );
	EXPECT_EQ( shaded, expected.value );
}

// Vertex (4, 0) lies on the border of patches 0 and 1, so one colour change has to reach two
// places in the buffer.
TEST_F( TerrainMeshDeviceTest, ColourRefreshesRewriteOneStream ) {
	Q_TerrainSubQuadTree &sub = terrain.GetQuadTree().GetSubQuadTree( 0 );
	terrain.SetVertexSecondaryColor( 4, 0, Q_Color( 0xFF123456u ) );
	Calls().Clear();
	sub.RefreshSpecular();
	// Taken before Contents, whose own lock would raise the count.
	EXPECT_EQ( Calls().Count( gfx::OP_LOCK ), 1u );
	const std::vector<uint8_t> specular = Contents( sub.GetVertexBuffer( 2 ) );
	uint32_t				   at4, at25;
	memcpy( &at4, specular.data() + 4 * 4, 4 );	  // patch 0's copy of vertex (4, 0)
	memcpy( &at25, specular.data() + 25 * 4, 4 ); // patch 1's copy
	EXPECT_EQ( at4, 0xFF123456u );
	EXPECT_EQ( at25, 0xFF123456u );
	// After a device reset the buffers are filled again from the grid.
	terrain.UpdateAllStaticMeshes();
	EXPECT_EQ( Indices( sub.GetIndexBuffer() )[90], 25u );
	terrain.Free();
	EXPECT_EQ( Q_VertexBufferManager::GetUsedCount(), 0u );
	EXPECT_EQ( Q_IndexBufferManager::GetUsedCount(), 0u );
}

TEST_F( TerrainMeshDeviceTest, VisibilityFollowsTheRasterizersView ) {
	Q_Rasterizer::SetProjectionMatrix( Q_ProjectionParams( 1.0f, 1.0f, 1.0f, 1000.0f ) );
	// Looks straight down on the middle of the 16 x 16-unit terrain; the up vector is y because
	// the view runs along z.
	Q_Rasterizer::SetViewMatrix( Q_Vector( 8.0f, 8.0f, 100.0f ), Q_Vector( 8.0f, 8.0f, 0.0f ), Q_Vector( 0.0f, 1.0f, 0.0f ) );
	terrain.UpdateVisibility();
	EXPECT_EQ( terrain.GetVisiblePatches().GetCount(), 4u );
	EXPECT_EQ( terrain.GetDrawNodes().GetCount(), 1u );
	Calls().Clear();
	terrain.RefreshVisibleDiffuse();
	// The four patches lie in one sub quad-tree and share its diffuse buffer, so a single lock
	// serves them.
	EXPECT_EQ( Calls().Count( gfx::OP_LOCK ), 1u );
	// Same eye, now facing up with the terrain behind it. The second update must empty the earlier
	// list, not add to it.
	Q_Rasterizer::SetViewMatrix( Q_Vector( 8.0f, 8.0f, 100.0f ), Q_Vector( 8.0f, 8.0f, 200.0f ), Q_Vector( 0.0f, 1.0f, 0.0f ) );
	terrain.UpdateVisibility();
	EXPECT_TRUE( terrain.GetVisiblePatches().IsEmpty() );
}

} // namespace
