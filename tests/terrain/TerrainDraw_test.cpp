#include <gtest/gtest.h>

#include "base/Q_Frustum.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_TextureManager.h"
#include "tests/render/RasterizerFixture.h"
#include "tests/terrain/TerrainFixture.h"
#include "tools/MaterialWriter.h"

namespace {

// Two real textures stand for every archive index: odd indices take the second.
struct DeviceTextures {
	HQTEXTURE textures[2] = {};

	static Q_TerrainTexture Acquire( int32_t index, void *user ) {
		return static_cast<DeviceTextures *>( user )->textures[index & 1];
	}
	static void Release( Q_TerrainTexture, void * ) {}
};

// An 8 x 8-cell terrain in 4-cell patches on the recording device, one sub-quadtree of four patches.
// Channel 0 names textures 0, 1, 0, 1 by patch; channel 1 names none. Cells of patch 3 are all holes.
class TerrainDrawTest : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		ASSERT_TRUE( Start() );
		source.textures[0] = Q_TextureManager::CreateDynamicTexture( 4, 4, gfx::D3DFMT_X8R8G8B8, false );
		source.textures[1] = Q_TextureManager::CreateDynamicTexture( 4, 4, gfx::D3DFMT_X8R8G8B8, false );
		ASSERT_NE( source.textures[1], nullptr );
	}
	void TearDown() override {
		terrain.Free();
		RecordingRasterizerTest::TearDown();
	}

	// stageChannels per slot: each slot draws through coordinate set 0.
	bool Load( const std::vector<std::vector<uint32_t>> &slots ) {
		TerrainForm form = SmallTerrainForm( 8, 8, {} );
		form.tileWidth = form.tileHeight = 8;
		for ( uint32_t y = 4; y < 8; y++ ) {
			for ( uint32_t x = 4; x < 8; x++ ) {
				form.vertices[x + y * 9].wordA = 1;
			}
		}
		for ( int c = 0; c < 2; c++ ) {
			TerrainTextureChannelForm channel;
			channel.indices = c == 0 ? std::vector<int32_t>{ 0, 1, 0, 1 } : std::vector<int32_t>( 4, -1 );
			form.channels.push_back( channel );
		}
		TerrainCoordinateSetForm set;
		set.coordinates.assign( 50, 0.0f );
		form.sets.push_back( set );
		ByteSink material;
		WriteMaterial( material, 2.0f, MaterialRecord() );
		for ( const std::vector<uint32_t> &stages : slots ) {
			TerrainMaterialSlotForm slot;
			slot.stageChannels = stages;
			slot.stageSets.assign( stages.size(), 0 );
			slot.material = material.bytes;
			form.materials.push_back( slot );
		}
		Q_TerrainUseDeviceResources( terrain );
		terrain.SetTextureSource( { &DeviceTextures::Acquire, &DeviceTextures::Release, &source } );
		return LoadTerrainBytes( terrain, TerrainBytes( form ) );
	}

	void LookAt( float x, float y, float z ) {
		Q_Rasterizer::SetProjectionMatrix( Q_ProjectionParams( 1.0f, 1.0f, 1.0f, 1000.0f ) );
		Q_Rasterizer::SetViewMatrix( Q_Vector( 8.0f, 8.0f, 100.0f ), Q_Vector( x, y, z ), Q_Vector( 0.0f, 1.0f, 0.0f ) );
		terrain.UpdateVisibility();
	}

	std::vector<gfx::Call> Draws() { return Calls().Filter( gfx::OP_DRAWINDEXEDPRIMITIVE ); }

	DeviceTextures source;
	Q_Terrain	   terrain;
};

TEST_F( TerrainDrawTest, NothingInViewBindsNothing ) {
	ASSERT_TRUE( Load( { { 0 } } ) );
	LookAt( 8.0f, 8.0f, 200.0f ); // looking up, away from the ground
	Calls().Clear();
	terrain.DrawStaticMeshes();
	EXPECT_TRUE( Calls().GetCalls().empty() );
}

TEST_F( TerrainDrawTest, OneSlotDrawsEachPatchWithTrianglesOnce ) {
	ASSERT_TRUE( Load( { { 0 } } ) );
	LookAt( 8.0f, 8.0f, 0.0f );
	ASSERT_EQ( terrain.GetVisiblePatches().GetCount(), 4u );
	Calls().Clear();
	const uint32_t triangles = Q_Rasterizer::GetTriangleCount();
	terrain.DrawStaticMeshes();
	// The all-hole patch draws nothing; the others 32 triangles each, from their own index ranges.
	const std::vector<gfx::Call> draws = Draws();
	ASSERT_EQ( draws.size(), 3u );
	EXPECT_EQ( Q_Rasterizer::GetTriangleCount() - triangles, 96u );
	EXPECT_EQ( Calls().Count( gfx::OP_SETVERTEXDECLARATION ), 1u ); // set once, then current
	// Making the material current binds stage 0 once; the patches come sorted by texture, so each of
	// the two textures is bound once more (not once per patch).
	EXPECT_EQ( Calls().Count( gfx::OP_SETTEXTURE, 0 ), 1u + 2u );
}

TEST_F( TerrainDrawTest, SeveralSlotsDrawOncePerCompleteMaterial ) {
	// Slot 1 reads channel 1, which names no texture: never complete.
	ASSERT_TRUE( Load( { { 0 }, { 1 }, { 0 } } ) );
	LookAt( 8.0f, 8.0f, 0.0f );
	const Q_TerrainPatch &patch = terrain.GetQuadTree().GetSubQuadTree( 0 ).GetPatch( 0 );
	EXPECT_TRUE( patch.IsMaterialComplete( 0 ) );
	EXPECT_FALSE( patch.IsMaterialComplete( 1 ) );
	EXPECT_TRUE( patch.IsMaterialComplete( 2 ) );
	Calls().Clear();
	terrain.DrawStaticMeshes();
	EXPECT_EQ( Draws().size(), 3u * 2u );
}

TEST_F( TerrainDrawTest, WithoutMaterialsTheDefaultMaterialDraws ) {
	ASSERT_TRUE( Load( {} ) );
	LookAt( 8.0f, 8.0f, 0.0f );
	Calls().Clear();
	terrain.DrawStaticMeshes();
	EXPECT_EQ( Draws().size(), 3u );
}

// Every draw runs under vertex fog toward opaque black, so the secondary alpha scales the drawn colour; the
// caller's fog state comes back afterwards.
TEST_F( TerrainDrawTest, DrawsUnderBrightnessFogAndRestoresTheCallersFog ) {
	ASSERT_TRUE( Load( { { 0 }, { 0 } } ) );
	LookAt( 8.0f, 8.0f, 0.0f );
	Q_Color previous;
	Q_Rasterizer::SetFogColor( Q_Color( 0.8f, 0.8f, 0.9f, 1.0f ), previous );
	Q_Rasterizer::EnableFog( false );
	Q_Rasterizer::SetFogMode( gfx::D3DFOG_LINEAR );
	Calls().Clear();
	terrain.DrawStaticMeshes();
	uint32_t color = 0, on = 0, mode = gfx::D3DFOG_LINEAR;
	size_t	 draws = 0;
	for ( const gfx::Call &c : Calls().GetCalls() ) {
		if ( c.op == gfx::OP_SETRENDERSTATE ) {
			color = c.args[0] == gfx::D3DRS_FOGCOLOR ? c.args[1] : color;
			on = c.args[0] == gfx::D3DRS_FOGENABLE ? c.args[1] : on;
			mode = c.args[0] == gfx::D3DRS_FOGVERTEXMODE ? c.args[1] : mode;
		} else if ( c.op == gfx::OP_DRAWINDEXEDPRIMITIVE ) {
			draws++;
			EXPECT_EQ( color, 0xFF000000u );
			EXPECT_EQ( on, 1u );
			EXPECT_EQ( mode, static_cast<uint32_t>( gfx::D3DFOG_NONE ) );
		}
	}
	EXPECT_EQ( draws, 3u * 2u );
	Q_Rasterizer::SetFogColor( Q_Color(), previous );
	EXPECT_EQ( previous.value, Q_Color( 0.8f, 0.8f, 0.9f, 1.0f ).value );
	EXPECT_FALSE( Q_Rasterizer::EnableFog( false ) );
	EXPECT_EQ( Q_Rasterizer::SetFogMode( gfx::D3DFOG_NONE ), static_cast<uint32_t>( gfx::D3DFOG_LINEAR ) );
}

// The specular stream carries the secondary colours the fog display writes; a frame rewrites it only
// when one of them changed since it was written.
TEST_F( TerrainDrawTest, SpecularStreamIsRewrittenOnlyAfterASecondaryColourChanges ) {
	ASSERT_TRUE( Load( { { 0 } } ) );
	LookAt( 8.0f, 8.0f, 0.0f );
	const auto locks = [this] { return Calls().Count( gfx::OP_LOCK ); };
	terrain.DrawStaticMeshes();
	Calls().Clear();
	terrain.DrawStaticMeshes();
	EXPECT_EQ( locks(), 0u ) << "nothing changed";

	Q_Color same;
	terrain.GetVertexSecondaryColor( 2, 2, same );
	terrain.SetVertexSecondaryColor( 2, 2, same );
	Calls().Clear();
	terrain.DrawStaticMeshes();
	EXPECT_EQ( locks(), 0u ) << "the same colour again is no change";

	terrain.SetVertexSecondaryColor( 2, 2, Q_Color( 0x80123456u ) );
	Calls().Clear();
	terrain.DrawStaticMeshes();
	EXPECT_EQ( locks(), 1u ) << "one stream of the one sub-quadtree";
	Calls().Clear();
	terrain.DrawStaticMeshes();
	EXPECT_EQ( locks(), 0u );
}

} // namespace
