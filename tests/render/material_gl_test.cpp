/*
 * Draws sample materials with the rasterizer on OpenGL and checks the pixels that come back. The
 * fixture copies the sample data to a temporary folder, opens its texture and material archives
 * and builds the tables on them. One test rewrites a single screen quad per draw, while the other
 * queues world-space tiles in a render batch and flushes them together. Both paths end in
 * ReadFrame, which fills the shared frame that the checks index. Material handles gather in held,
 * and each test has to release them before TearDown frees the tables.
 */
#include "tests/render/RasterizerFixture.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "base/Q_ArchiveList.h"
#include "base/Q_String.h"
#include "platform/win/WindowSdl.h"
#include "qz/SourceDir.h"
#include "render/device/Q_RenderBatch.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_RasterizerDraw.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_TextureManager.h"
#include "render/device/Q_VertexBuffer.h"
#include "tools/SampleData.h"
#include "tests/tools/SampleDataSet.h"

using namespace gfx;

namespace {

// Positions are already in pixels, so no transform applies. The field order has to match format
// 0x144, under which SetUp creates the buffer with this struct's size, 28 bytes, as the stride.
struct ScreenVertex {
	float	 x, y, z, rhw;
	uint32_t color;
	float	 u, v;
};

namespace fs = std::filesystem;

// The rasterizer on OpenGL in a 64 x 48 window of the offscreen driver, with the built sample set's
// texture and shared-material tables.
class GlMaterialTest : public ::testing::Test {
protected:
	void SetUp() override {
		// An empty string means the rasterizer started; anything else is the reason to skip.
		const std::string skip = StartGlRasterizer( window );
		if ( !skip.empty() ) {
			GTEST_SKIP() << skip;
		}
		// The random suffix keeps test processes running at the same time out of each other's
		// folders.
		dir = fs::temp_directory_path() / ( "qz_material_gl_" + std::to_string( std::random_device{}() ) );
		std::string error;
		ASSERT_TRUE( CopySampleData( dir.string(), error ) )
			<< error;
		textures = Open( "Textures" );
		materials = Open( "Materials" );
		// Both archives are opened before either is checked, so TearDown can close the one that
		// opened if the other failed.
		ASSERT_NE( textures, nullptr );
		ASSERT_NE( materials, nullptr );
		Q_TextureManager::InitTable( 3152, textures );
		Q_MaterialManager::InitSharedTable( 22, materials );
		quad = Q_VertexBufferManager::CreateDynamicVertexBuffer( 6, 0x144, sizeof( ScreenVertex ), true );
		ASSERT_NE( quad, nullptr );
	}
	void TearDown() override {
		// TearDown also runs after a skip or a failed assertion in SetUp, so the rasterizer may
		// never have started.
		if ( Q_Rasterizer::IsInitialized() ) {
			Q_MaterialManager::FreeSharedTable();
			Q_TextureManager::FreeTable();
			Q_Rasterizer::Kill();
		}
		// The tables were built on these archives, so the archives are closed only after the
		// tables are freed.
		for ( Q_ArchiveHandle a : { materials, textures } ) {
			if ( a != nullptr ) {
				CloseArchive( a );
			}
		}
		// The error_code overload reports a failed removal here instead of throwing out of
		// TearDown.
		std::error_code ignored;
		fs::remove_all( dir, ignored );
		window.reset();
	}

	Q_ArchiveHandle Open( const char *kind ) {
		std::string path = ( dir / ( std::string( "Archives/" ) + kind + "_Demo.ZAR" ) ).string();
		std::replace( path.begin(), path.end(), '/', '\\' );
		Q_String engine;
		engine.AssignNarrow( path.c_str() );
		return OpenArchive( engine, false );
	}

	// Reads the frame into frame (0xRRGGBB per pixel, rows top to bottom).
	void ReadFrame() {
		IDirect3DDevice9  *device = Q_Rasterizer::GetDevice();
		IDirect3DSurface9 *rt = nullptr, *copy = nullptr;
		ASSERT_EQ( device->GetRenderTarget( 0, &rt ), D3D_OK );
		// GetRenderTargetData needs a system-memory surface of the target's size and format. A
		// failed ASSERT here leaves only ReadFrame, not the calling test, so frame would still
		// hold the previous picture.
		ASSERT_EQ( device->CreateOffscreenPlainSurface( 64, 48, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr ),
				   D3D_OK );
		EXPECT_EQ( device->GetRenderTargetData( rt, copy ), D3D_OK );
		D3DLOCKED_RECT locked;
		ASSERT_EQ( copy->LockRect( &locked, nullptr, D3DLOCK_READONLY ), D3D_OK );
		frame.assign( 64 * 48, 0 );
		for ( int y = 0; y < 48; y++ ) {
			for ( int x = 0; x < 64; x++ ) {
				// Rows are stepped by Pitch, which may be wider than 64 * 4 bytes. X8R8G8B8 lies
				// in memory as blue, green, red, unused, so q[2] is red and the top byte of each
				// frame entry stays 0.
				const uint8_t *q = (const uint8_t *)locked.pBits + y * locked.Pitch + x * 4;
				frame[y * 64 + x] = (uint32_t)q[2] << 16 | (uint32_t)q[1] << 8 | q[0];
			}
		}
		copy->UnlockRect();
		copy->Release();
		rt->Release();
	}

	// Draws a screen quad of one vertex colour with coordinates 0..1 under the material and reads the frame.
	void Draw( const Q_Material &material, uint32_t color ) {
		// Direct3D 9 puts pixel centres on whole coordinates, so the quad is moved by half a pixel
		// to cover exactly 64 x 48. Pixel 0 then samples u = 0.5 / 64 and pixel 63 samples u =
		// 63.5 / 64.
		const ScreenVertex v[6] = {
			{ -0.5f, -0.5f, 0.5f, 1.0f, color, 0.0f, 0.0f },
			{ 63.5f, -0.5f, 0.5f, 1.0f, color, 1.0f, 0.0f },
			{ -0.5f, 47.5f, 0.5f, 1.0f, color, 0.0f, 1.0f },
			{ 63.5f, -0.5f, 0.5f, 1.0f, color, 1.0f, 0.0f },
			{ 63.5f, 47.5f, 0.5f, 1.0f, color, 1.0f, 1.0f },
			{ -0.5f, 47.5f, 0.5f, 1.0f, color, 0.0f, 1.0f },
		};
		// All six vertices are rewritten, so the old contents can be discarded without waiting for
		// an earlier draw that still reads them.
		void *data = Q_VertexBufferManager::GetVertexBuffer( quad )->LockAll( D3DLOCK_DISCARD );
		ASSERT_NE( data, nullptr );
		std::memcpy( data, v, sizeof( v ) );
		Q_VertexBufferManager::GetVertexBuffer( quad )->Unlock();
		Q_Rasterizer::ClearBuffers( 7 );
		Q_Rasterizer::SetCullMode( D3DCULL_NONE );
		material.SetAsCurrentMaterial();
		Q_Rasterizer::BeginScene();
		Q_Rasterizer::DrawTriangleList( quad, 2, 0 );
		Q_Rasterizer::EndScene();
		ReadFrame();
	}

	// Each call adds a handle to held, even for an index already asked for, so two calls with
	// index 0 lead to two releases. The returned reference is meant for use only while that handle
	// is held.
	const Q_Material &Shared( uint32_t index ) {
		HQSHAREDMATERIAL h = Q_MaterialManager::GetSharedMaterial( index );
		EXPECT_NE( h, nullptr ) << index;
		held.push_back( h );
		return Q_MaterialManager::GetSharedMaterialRecord( h )->material;
	}

	std::unique_ptr<RasterizerTestWindow> window;
	fs::path							  dir;
	Q_ArchiveHandle						  textures = nullptr;
	Q_ArchiveHandle						  materials = nullptr;
	HQVERTEXBUFFER						  quad = nullptr;
	std::vector<HQSHAREDMATERIAL>		  held;
	// Row by row, pixel ( x, y ) at y * 64 + x. The next ReadFrame overwrites it, so a test that
	// compares two pictures has to copy the first.
	std::vector<uint32_t>				  frame;
};

int r( uint32_t c ) {
	return (int)( c >> 16 & 0xFF );
}
int g( uint32_t c ) {
	return (int)( c >> 8 & 0xFF );
}
int b( uint32_t c ) {
	return (int)( c & 0xFF );
}

} // namespace

// The default material shows the vertex colour; the sample terrain material shows its grass, darker
// where the vertex colour is; the detail material doubles the grey detail over it.
TEST_F( GlMaterialTest, SampleMaterialsDrawTheirTextures ) {
	Q_Material plain;
	plain.SetDefaults();
	Q_Material::ResetDeviceState();
	Draw( plain, 0xFF3366CC );
	// The first pixel, one at column 60 of row 10, and the last: the quad has to reach both
	// corners of the frame.
	for ( int i : { 0, 700, 64 * 48 - 1 } ) {
		EXPECT_EQ( frame[i], 0x3366CCu ) << i;
	}

	Draw( Shared( 0 ), 0xFFFFFFFF );
	const std::vector<uint32_t> grass = frame;
	uint64_t					sum[3] = {};
	for ( uint32_t c : grass ) {
		sum[0] += c >> 16;
		sum[1] += ( c >> 8 ) & 0xFF;
		sum[2] += c & 0xFF;
	}
	EXPECT_GT( sum[1], sum[0] ) << "grass is green";
	EXPECT_GT( sum[1], sum[2] );
	Draw( Shared( 0 ), 0xFF808080 );
	for ( size_t i = 0; i < grass.size(); i += 97 ) {
		// The local g hides the helper function g() in this loop. A vertex colour of 0x80 scales
		// the texture by 128 / 255, so a green of 200 should come out near 100; the tolerance
		// absorbs rounding.
		const uint32_t g = ( grass[i] >> 8 ) & 0xFF, half = ( frame[i] >> 8 ) & 0xFF;
		EXPECT_NEAR( (int)half, (int)( g * 128 / 255 ), 2 ) << i;
	}

	// detail: grass x detail x 2, the detail grey between 0x60 and 0xA0 (read at one texel: the quad has
	// no second coordinate set, which the stage asks for)
	Draw( Shared( 1 ), 0xFFFFFFFF );
	int brighter = 0, darker = 0;
	for ( size_t i = 0; i < grass.size(); i++ ) {
		const int g = ( grass[i] >> 8 ) & 0xFF, d = ( frame[i] >> 8 ) & 0xFF;
		// Doubling the grey gives factors from 0xC0 / 0xFF to 0x140 / 0xFF. A grass green of 100
		// may therefore land between 73 and 127, tolerance included, and the upper bound stops at
		// 255 where the channel saturates.
		EXPECT_GE( d, g * 0xC0 / 0xFF - 2 ) << i;
		EXPECT_LE( d, std::min( 255, g * 0x140 / 0xFF + 2 ) ) << i;
		brighter += d > g;
		darker += d < g;
	}
	// An unchanged picture would also pass both bounds above, so at least one pixel must differ to
	// show that the detail stage took part.
	EXPECT_GT( brighter + darker, 0 );

	for ( HQSHAREDMATERIAL h : held ) {
		Q_MaterialManager::ReleaseSharedMaterial( h );
	}
	held.clear();
}

// Every sample material drawn through one render batch, each on its own tile of the plane y = 0 in front of
// the default camera (the tiles placed by their world matrices): each tile shows its material's texture and
// operations at chosen texels, and the material changes between items leave nothing behind.
TEST_F( GlMaterialTest, EverySampleMaterialDrawsThroughABatch ) {
	const float	   half = 0.45f;
	// Texture v runs against z: corner 0 at ( -half, +half ) has coordinates ( 0, 0 ). pixelAt
	// repeats this mapping, so the two must change together.
	const float	   positions[4][3] = { { -half, 0, half }, { half, 0, half }, { -half, 0, -half }, { half, 0, -half } };
	const uint32_t colors[4] = { 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu };
	const float	   coords[4][2] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
	const uint32_t fvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | 1u << D3DFVF_TEXCOUNT_SHIFT;
	// One stream each for position, colour and coordinates, with strides 12, 4 and 8. Together
	// they make up the fvf given to the batch, and queue hands them over in this same order.
	HQVERTEXBUFFER streams[3] = {
		Q_VertexBufferManager::CreateStaticVertexBuffer( 4, D3DFVF_XYZ, 12, false ),
		Q_VertexBufferManager::CreateStaticVertexBuffer( 4, D3DFVF_DIFFUSE, 4, false ),
		Q_VertexBufferManager::CreateStaticVertexBuffer( 4, 1u << D3DFVF_TEXCOUNT_SHIFT, 8, false ),
	};
	const void	  *sources[3] = { positions, colors, coords };
	const uint32_t sizes[3] = { sizeof( positions ), sizeof( colors ), sizeof( coords ) };
	for ( int s = 0; s < 3; s++ ) {
		ASSERT_NE( streams[s], nullptr );
		std::memcpy( Q_VertexBufferManager::GetVertexBuffer( streams[s] )->LockAll( 0 ), sources[s], sizes[s] );
		Q_VertexBufferManager::GetVertexBuffer( streams[s] )->Unlock();
	}
	HQINDEXBUFFER indices = Q_IndexBufferManager::CreateStaticIndexBuffer( 6, false );
	ASSERT_NE( indices, nullptr );
	const uint16_t ix[6] = { 0, 1, 2, 2, 1, 3 };
	std::memcpy( Q_IndexBufferManager::GetIndexBuffer( indices )->LockAll( 0 ), ix, sizeof( ix ) );
	Q_IndexBufferManager::GetIndexBuffer( indices )->Unlock();

	using Check = bool ( * )( uint32_t rgb );
	// The checks mostly compare channels rather than exact values, which filtering would shift.
	// The grey check rebuilds the colour from its blue byte: 0x80 * 0x010101 is 0x808080, so it
	// holds only when all three channels are equal.
	struct Texel {
		float		u, v;
		Check		check;
		const char *what;
	};
	struct Tile {
		uint32_t material;
		uint32_t factor;
		Texel	 texels[2];
	};
	// clang-format off
	const Tile tiles[] = {
		{ 0, 0xFFFFFFFFu, { { 0.5f, 0.5f, []( uint32_t c ) { return g( c ) > r( c ) && g( c ) > b( c ); }, "grass is green" },
							{ 0.2f, 0.8f, []( uint32_t c ) { return g( c ) > r( c ) && g( c ) > b( c ); }, "grass is green" } } },
		{ 1, 0xFFFFFFFFu, { { 0.5f, 0.5f, []( uint32_t c ) { return g( c ) > r( c ) && g( c ) > b( c ); }, "detailed grass is green" },
							{ 0.8f, 0.2f, []( uint32_t c ) { return g( c ) > r( c ) && g( c ) > b( c ); }, "detailed grass is green" } } },
		{ 2, 0xFFFFFFFFu, { { 0.5f, 0.5f, []( uint32_t c ) { return b( c ) > g( c ) && g( c ) > r( c ) ; }, "blue water" },
							{ 0.2f, 0.2f, []( uint32_t c ) { return b( c ) > g( c ) && g( c ) > r( c ) ; }, "blue water" } } },
		{ 3, 0xFFFFFFFFu, { { 0.5f, 0.2f, []( uint32_t c ) { return r( c ) > g( c ) && g( c ) > b( c ); }, "the skin's warm colour" },
							{ 0.5f, 0.8f, []( uint32_t c ) { return r( c ) > g( c ) && g( c ) > b( c ); }, "the skin's warm colour" } } },
		{ 4, 0xFFFFFFFFu, { { 0.375f, 0.375f, []( uint32_t c ) { return g( c ) > r( c ) && g( c ) > b( c ); }, "a leaf's centre" },
							{ 0.625f, 0.625f, []( uint32_t c ) { return g( c ) > r( c ) && g( c ) > b( c ); }, "a leaf's centre" } } },
		{ 5, 0xFFFFFFFFu, { { 0.5f, 0.5f, []( uint32_t c ) { return r( c ) >= 0xF0 && g( c ) >= 0xF0 && b( c ) >= 0xF0; }, "white clouds over white" },
							{ 0.2f, 0.7f, []( uint32_t c ) { return r( c ) >= 0xF0 && g( c ) >= 0xF0 && b( c ) >= 0xF0; }, "white clouds over white" } } },
		{ 6, 0xFFFFFFFFu, { { 0.5f, 0.5f, []( uint32_t c ) { return c == ( c & 0xFF ) * 0x010101u && b( c ) > 0x50 && b( c ) < 0xC0; }, "grey team-colour band" },
							{ 0.5f, 0.15f, []( uint32_t c ) { return c == 0xFFFFFFu; }, "opaque skin saturates to white" } } },
		// the dome's textures are bound by the weather at run time: the record's stages show the vertex colour
		{ 18, 0x00FFFFFFu, { { 0.5f, 0.3f, []( uint32_t c ) { return c == 0xFFFFFFu; }, "the untextured dome" },
							 { 0.5f, 0.7f, []( uint32_t c ) { return c == 0xFFFFFFu; }, "the untextured dome" } } },
	};
	// clang-format on
	const uint32_t numTiles = sizeof( tiles ) / sizeof( tiles[0] );
	// four tiles to a row, two rows, a gap of 0.1 between them
	const auto	   centre = []( uint32_t t ) { return Q_Vector( -1.5f + (float)( t % 4 ), 0.0f, t < 4 ? 0.55f : -0.55f ); };

	Q_RenderBatch batch;
	batch.Init( fvf, 16, false );
	Q_Rasterizer::SetViewport( Q_Viewport( 0, 0, 64, 48, 0.0f, 1.0f ) );
	Q_Color previous;
	// ReadFrame drops the top byte, so pixels that no tile touches read as 0.
	Q_Rasterizer::SetClearColor( Q_Color( 0xFF000000u ), previous );
	Q_Rasterizer::SetCullMode( D3DCULL_NONE );
	Q_Rasterizer::ClearBuffers( 3 );
	// Scale 1 puts the tile in its grid place; any other scale centres it on the origin. pixelAt
	// makes the same choice, so both need the same scale for a tile.
	const auto queue = [&]( uint32_t t, float scale ) {
		Q_Matrix world;
		world.m[0] = world.m[5] = world.m[10] = scale;
		world.SetTranslation( scale == 1.0f ? centre( t ) : Q_Vector( 0.0f, 0.0f, 0.0f ) );
		Q_StreamList *list = nullptr;
		// AddItem hands back the stream list through list, and the streams must be filled in
		// before Flush draws the item. The material is passed by address, which held keeps valid.
		batch.AddItem( 2, 1.0f, Q_Color( tiles[t].factor ), &Shared( tiles[t].material ), world, indices, list, 4 );
		ASSERT_NE( list, nullptr );
		for ( int s = 0; s < 3; s++ ) {
			list->streams[s] = streams[s];
		}
	};
	const auto pixelAt = [&]( uint32_t t, float u, float v, float scale ) {
		const Q_Vector c = scale == 1.0f ? centre( t ) : Q_Vector( 0.0f, 0.0f, 0.0f );
		const float	   h = half * scale;
		int32_t		   x = 0, y = 0;
		// Turns a texture coordinate into a world point, then into a pixel. For tile 0 at ( 0.2,
		// 0.8 ), x = -1.5 - 0.6 * 0.45 = -1.77 and z = 0.55 - 0.6 * 0.45 = 0.28.
		Q_Rasterizer::ProjectToScreen( Q_Vector( c.x + ( u * 2.0f - 1.0f ) * h, 0.0f, c.z + ( 1.0f - v * 2.0f ) * h ), x,
									   y );
		EXPECT_TRUE( x >= 0 && x < 64 && y >= 0 && y < 48 ) << x << ", " << y;
		// EXPECT_TRUE does not stop the test, so the clamp keeps the index inside frame when the
		// point falls outside.
		return frame[std::clamp( y, 0, 47 ) * 64 + std::clamp( x, 0, 63 )];
	};
	Q_Rasterizer::BeginScene();
	for ( uint32_t t = 0; t < numTiles; t++ ) {
		queue( t, 1.0f );
	}
	// Every tile names a different material, so none may be merged: eight tiles, eight materials.
	EXPECT_EQ( batch.GetMaterialCount(), numTiles );
	batch.Flush();
	Q_Rasterizer::EndScene();
	ReadFrame();

	for ( uint32_t t = 0; t < numTiles; t++ ) {
		for ( const Texel &texel : tiles[t].texels ) {
			const uint32_t pixel = pixelAt( t, texel.u, texel.v, 1.0f );
			EXPECT_TRUE( texel.check( pixel ) ) << "material " << tiles[t].material << " at ( " << texel.u << ", "
												<< texel.v << " ): " << texel.what << ", got " << std::hex << pixel;
		}
	}
	// the gaps between the tiles keep the clear colour
	int32_t x = 0, y = 0;
	// This point lies in both gaps: the neighbouring tiles end at x = -1.05 and -0.95, and the
	// rows at z = 0.1 and -0.1.
	Q_Rasterizer::ProjectToScreen( Q_Vector( -1.0f, 0.0f, 0.0f ), x, y );
	EXPECT_EQ( frame[y * 64 + x], 0u );

	// the foliage's texture alpha reaches the alpha test: the leaves stay, the ground between them is cut
	// (drawn three times larger, so the sharper mip levels keep the gaps)
	Q_Rasterizer::EnableAlphaTest( true );
	Q_Rasterizer::SetAlphaTestCompareValue( 0.5f );
	Q_Rasterizer::ClearBuffers( 3 );
	Q_Rasterizer::BeginScene();
	queue( 4, 3.0f );
	batch.Flush();
	Q_Rasterizer::EndScene();
	ReadFrame();
	// Both points lie on the enlarged tile, whose half width is 1.35. A texel cut by the alpha
	// test leaves the black clear colour, hence the exact 0 for the second.
	const uint32_t leaf = pixelAt( 4, 0.375f, 0.375f, 3.0f ), between = pixelAt( 4, 0.25f, 0.5f, 3.0f );
	EXPECT_TRUE( g( leaf ) > r( leaf ) && g( leaf ) > b( leaf ) ) << std::hex << leaf;
	EXPECT_EQ( between, 0u ) << std::hex << between;
	Q_Rasterizer::EnableAlphaTest( false );

	// The batch was given the materials' addresses, so it goes before their handles are released.
	batch.Release();
	for ( HQSHAREDMATERIAL h : held ) {
		Q_MaterialManager::ReleaseSharedMaterial( h );
	}
	held.clear();
}
