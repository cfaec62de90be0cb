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
#include "render/device/Q_Material.h"
#include "render/device/Q_RasterizerDraw.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_TextureManager.h"
#include "render/device/Q_VertexBuffer.h"
#include "tools/SampleData.h"

using namespace gfx;

namespace {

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
		SetDefaultBackend( BACKEND_OPENGL );
		window = std::make_unique<RasterizerTestWindow>( "offscreen", 64, 48 );
		if ( window->window == nullptr || !win::IsOpenGLWindow( window->window ) ) {
			GTEST_SKIP() << "the offscreen video driver offers no OpenGL window here";
		}
		Q_RasterizerSettings settings;
		settings.modeIndex = 0;
		settings.displayFormat = 22;
		settings.depthFormat = 75;
		settings.windowed = true;
		settings.waitForVSync = false;
		if ( !Q_Rasterizer::Init( settings, window->window ) ) {
			GTEST_SKIP() << "no OpenGL 3.3 device on the offscreen driver";
		}
		dir = fs::temp_directory_path() / ( "qz_material_gl_" + std::to_string( std::random_device{}() ) );
		std::string error;
		ASSERT_TRUE( BuildSampleData( ( fs::path( QZ_SOURCE_DIR ) / "content" ).string(), dir.string(), error ) )
			<< error;
		textures = Open( "Textures" );
		materials = Open( "Materials" );
		ASSERT_NE( textures, nullptr );
		ASSERT_NE( materials, nullptr );
		Q_TextureManager::InitTable( 3152, textures );
		Q_MaterialManager::InitSharedTable( 22, materials );
		quad = Q_VertexBufferManager::CreateDynamicVertexBuffer( 6, 0x144, sizeof( ScreenVertex ), true );
		ASSERT_NE( quad, nullptr );
	}
	void TearDown() override {
		if ( Q_Rasterizer::IsInitialized() ) {
			Q_MaterialManager::FreeSharedTable();
			Q_TextureManager::FreeTable();
			Q_Rasterizer::Kill();
		}
		for ( Q_ArchiveHandle a : { materials, textures } ) {
			if ( a != nullptr ) {
				CloseArchive( a );
			}
		}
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

	// Draws a screen quad of one vertex colour with coordinates 0..1 under the material and reads the frame.
	void Draw( const Q_Material &material, uint32_t color ) {
		const ScreenVertex v[6] = {
			{ -0.5f, -0.5f, 0.5f, 1.0f, color, 0.0f, 0.0f },
			{ 63.5f, -0.5f, 0.5f, 1.0f, color, 1.0f, 0.0f },
			{ -0.5f, 47.5f, 0.5f, 1.0f, color, 0.0f, 1.0f },
			{ 63.5f, -0.5f, 0.5f, 1.0f, color, 1.0f, 0.0f },
			{ 63.5f, 47.5f, 0.5f, 1.0f, color, 1.0f, 1.0f },
			{ -0.5f, 47.5f, 0.5f, 1.0f, color, 0.0f, 1.0f },
		};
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

		IDirect3DDevice9  *device = Q_Rasterizer::GetDevice();
		IDirect3DSurface9 *rt = nullptr, *copy = nullptr;
		ASSERT_EQ( device->GetRenderTarget( 0, &rt ), D3D_OK );
		ASSERT_EQ( device->CreateOffscreenPlainSurface( 64, 48, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr ),
				   D3D_OK );
		EXPECT_EQ( device->GetRenderTargetData( rt, copy ), D3D_OK );
		D3DLOCKED_RECT locked;
		ASSERT_EQ( copy->LockRect( &locked, nullptr, D3DLOCK_READONLY ), D3D_OK );
		frame.assign( 64 * 48, 0 );
		for ( int y = 0; y < 48; y++ ) {
			for ( int x = 0; x < 64; x++ ) {
				const uint8_t *q = (const uint8_t *)locked.pBits + y * locked.Pitch + x * 4;
				frame[y * 64 + x] = (uint32_t)q[2] << 16 | (uint32_t)q[1] << 8 | q[0];
			}
		}
		copy->UnlockRect();
		copy->Release();
		rt->Release();
	}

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
	std::vector<uint32_t>				  frame;
};

} // namespace

// The default material shows the vertex colour; the sample terrain material shows its grass, darker
// where the vertex colour is; the detail material doubles the grey detail over it.
TEST_F( GlMaterialTest, SampleMaterialsDrawTheirTextures ) {
	Q_Material plain;
	plain.SetDefaults();
	Q_Material::ResetDeviceState();
	Draw( plain, 0xFF3366CC );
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
		const uint32_t g = ( grass[i] >> 8 ) & 0xFF, half = ( frame[i] >> 8 ) & 0xFF;
		EXPECT_NEAR( (int)half, (int)( g * 128 / 255 ), 2 ) << i;
	}

	// detail: grass x detail x 2, the detail grey between 0x60 and 0xA0 (read at one texel: the quad has
	// no second coordinate set, which the stage asks for)
	Draw( Shared( 1 ), 0xFFFFFFFF );
	int brighter = 0, darker = 0;
	for ( size_t i = 0; i < grass.size(); i++ ) {
		const int g = ( grass[i] >> 8 ) & 0xFF, d = ( frame[i] >> 8 ) & 0xFF;
		EXPECT_GE( d, g * 0xC0 / 0xFF - 2 ) << i;
		EXPECT_LE( d, std::min( 255, g * 0x140 / 0xFF + 2 ) ) << i;
		brighter += d > g;
		darker += d < g;
	}
	EXPECT_GT( brighter + darker, 0 );

	for ( HQSHAREDMATERIAL h : held ) {
		Q_MaterialManager::ReleaseSharedMaterial( h );
	}
	held.clear();
}
