/*
 * Renders full-frame quads on an OpenGL device and compares the centre pixel with colours worked
 * out by hand. Pixel shaders are fed pre-transformed vertices whose sets supply the interpolants
 * directly; vertex shaders are fed clip-space corners, and where needed a small pixel program
 * turns an interpolant into a visible colour. The draw helpers upload the vertices, draw and leave
 * the pixel in center, so constants, textures and pixel shaders must be set before them. The last
 * test runs a batch through the rasterizer instead.
 */
#include "tests/render/RasterizerFixture.h"

#include <cstring>
#include <vector>

#include "platform/win/WindowSdl.h"
#include "render/device/Q_RenderBatch.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_ShaderManager.h"

using namespace gfx;

namespace {

// A vertex as any of the shader layouts reads it, written field by field at the layout's offsets.
struct ShaderVertex {
	float	 position[3];
	float	 normal[3];
	uint32_t color0;
	uint32_t color1;
	float	 sets[4][2];
};

// A pre-transformed vertex with seven four-value sets, so a test hands a pixel shader any interpolant.
struct ScreenVertex {
	// The fields follow the order Direct3D fixes for these format bits, so the struct can be
	// uploaded as it is: 16 + 8 + 7 x 16 = 136 bytes per vertex.
	float	 x, y, z, rhw;
	uint32_t diffuse;
	uint32_t specular;
	float	 sets[7][4];
};

uint32_t ScreenFvf() {
	uint32_t fvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | ( 7u << D3DFVF_TEXCOUNT_SHIFT );
	for ( uint32_t s = 0; s < 7; s++ ) {
		// Two bits per set from bit 16 up hold the size code, and code 2 means four values; set 6
		// uses bits 28 and 29.
		fvf |= 2u << ( 16 + 2 * s ); // four values
	}
	return fvf;
}

// Test pixel programs that show one interpolant as the colour.
const char *SHOW_SET2 = "vec4 ShaderMain() { return vec4( vCoord[2].xy, 0.0, 1.0 ); }\n";
const char *SHOW_SPECULAR = "vec4 ShaderMain() { return vec4( vSpecular.rgb, 1.0 ); }\n";

// The rasterizer with its shaders on an OpenGL device of 64 x 48 on the offscreen driver; blending and the
// alpha test off so a pixel is the program's colour.
class GlShaderTest : public ::testing::Test {
protected:
	void SetUp() override {
		const std::string skip = StartGlRasterizer( window );
		if ( !skip.empty() ) {
			// Skipping returns from SetUp with device still null. TearDown runs all the same, so
			// it has to cope with nothing having been created.
			GTEST_SKIP() << skip;
		}
		ASSERT_EQ( Q_Rasterizer::GetLastReportedError(), -1 ); // every program compiled
		device = Q_Rasterizer::GetDevice();
		Q_Rasterizer::SetCullMode( D3DCULL_NONE );
		Q_Rasterizer::EnableAlphaBlend( false );
		Q_Rasterizer::EnableAlphaTest( false );
		for ( uint32_t s = 0; s < 4; s++ ) {
			device->SetSamplerState( s, D3DSAMP_MINFILTER, D3DTEXF_POINT );
			device->SetSamplerState( s, D3DSAMP_MAGFILTER, D3DTEXF_POINT );
			device->SetSamplerState( s, D3DSAMP_MIPFILTER, D3DTEXF_NONE );
		}
	}
	void TearDown() override {
		// What the test created goes before Kill takes the device down, and the window goes last
		// because the device draws into it.
		for ( IDirect3DTexture9 *t : textures ) {
			t->Release();
		}
		for ( IDirect3DPixelShader9 *p : ownShaders ) {
			p->Release();
		}
		if ( vb ) {
			vb->Release();
		}
		Q_Rasterizer::Kill();
		window.reset();
	}

	// A managed 1 x 1 texture of one A8R8G8B8 texel.
	IDirect3DTexture9 *Texel( uint32_t argb ) {
		IDirect3DTexture9 *t = nullptr;
		EXPECT_EQ( device->CreateTexture( 1, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &t, nullptr ), D3D_OK );
		D3DLOCKED_RECT locked;
		EXPECT_EQ( t->LockRect( 0, &locked, nullptr, 0 ), D3D_OK );
		// On a little-endian machine the bytes of the integer lie as B, G, R, A, the memory order
		// of A8R8G8B8.
		std::memcpy( locked.pBits, &argb, 4 );
		t->UnlockRect( 0 );
		// The fixture keeps the reference and releases it in TearDown; callers must not release
		// it.
		textures.push_back( t );
		return t;
	}

	IDirect3DPixelShader9 *OwnPixelShader( const char *text ) {
		const ShaderSource	   source = { D3DPS_VERSION( 2, 0 ), text };
		IDirect3DPixelShader9 *ps = nullptr;
		EXPECT_EQ( device->CreatePixelShader( &source, &ps ), D3D_OK );
		ownShaders.push_back( ps );
		return ps;
	}

	void Upload( const void *data, uint32_t bytes ) {
		// A draw replaces the buffer of the one before, so a test can draw repeatedly and TearDown
		// has one buffer to release.
		if ( vb ) {
			vb->Release();
		}
		ASSERT_EQ( device->CreateVertexBuffer( bytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr ), D3D_OK );
		void *p = nullptr;
		ASSERT_EQ( vb->Lock( 0, 0, &p, 0 ), D3D_OK );
		std::memcpy( p, data, bytes );
		vb->Unlock();
	}

	// A full-frame quad through a vertex shader slot in the slot's layout; the transform and rotation rows
	// (c0-c6, c16-c22 for slot 2) hold the identity, so positions are clip coordinates.
	void DrawWithVertexShader( uint32_t slot, const ShaderVertex &corner ) {
		// Slot 2 has 32 bytes ahead of four sets, slots from 7 up have 32 bytes ahead of three
		// sets, and the others have 28 bytes ahead of one set.
		const uint32_t stride = slot == 2 ? 64 : slot >= 7 ? 56 :
															 36;
		uint8_t		   bytes[4 * 64] = {};
		const float	   xy[4][2] = { { -1, -1 }, { 1, -1 }, { -1, 1 }, { 1, 1 } };
		for ( int i = 0; i < 4; i++ ) {
			ShaderVertex v = corner;
			v.position[0] = xy[i][0];
			v.position[1] = xy[i][1];
			uint8_t *out = bytes + i * stride;
			std::memcpy( out, v.position, 12 );
			std::memcpy( out + 12, v.normal, 12 );
			std::memcpy( out + 24, &v.color0, 4 );
			if ( stride == 36 ) {
				// This layout has no second colour, so the set moves up to offset 28.
				std::memcpy( out + 28, v.sets[0], 8 );
			} else {
				std::memcpy( out + 28, &v.color1, 4 );
				// Copies 32 bytes for stride 64 and 24 for stride 56, which is four or three sets.
				std::memcpy( out + 32, v.sets, stride - 32 );
			}
		}
		Upload( bytes, 4 * stride );
		const float identity[16] = { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 };
		device->SetVertexShaderConstantF( 0, identity, 4 );
		device->SetVertexShaderConstantF( 4, identity, 3 );
		// Written for slot 2 alone: the light tests keep light vectors, positions and colours in
		// registers 15 to 24 and set them before the draw, so writing these rows for other slots
		// would overwrite them.
		if ( slot == 2 ) {
			device->SetVertexShaderConstantF( 16, identity, 4 );
			device->SetVertexShaderConstantF( 20, identity, 3 );
		}
		Q_VertexShaderManager::SetD3DVertexShader( slot );
		ASSERT_TRUE( Q_VertexShaderManager::HasShader( slot ) );
		device->SetStreamSource( 0, vb, 0, stride );
		Frame( D3DPT_TRIANGLESTRIP );
		// Unbound again so that a later fixed-function draw is not run through it.
		Q_VertexShaderManager::ClearVertexShader();
	}

	// A full-frame screen quad of fixed-function vertices; the sets are those of the corner.
	void DrawScreen( const ScreenVertex &corner ) {
		ScreenVertex quad[4];
		// Direct3D 9 puts pixel centres on whole coordinates, so -0.5 to 63.5 covers 64 columns
		// exactly and -0.5 to 47.5 covers 48 rows.
		const float	 xy[4][2] = { { -0.5f, -0.5f }, { 63.5f, -0.5f }, { -0.5f, 47.5f }, { 63.5f, 47.5f } };
		for ( int i = 0; i < 4; i++ ) {
			quad[i] = corner;
			quad[i].x = xy[i][0];
			quad[i].y = xy[i][1];
			quad[i].z = 0.5f;
			quad[i].rhw = 1.0f;
		}
		Upload( quad, sizeof( quad ) );
		device->SetStreamSource( 0, vb, 0, sizeof( ScreenVertex ) );
		device->SetFVF( ScreenFvf() );
		Frame( D3DPT_TRIANGLESTRIP );
	}

	void Frame( D3DPRIMITIVETYPE type ) {
		device->Clear( 0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0 );
		device->BeginScene();
		EXPECT_EQ( device->DrawPrimitive( type, 0, 2 ), D3D_OK );
		device->EndScene();
		center = ReadCenter();
	}

	uint32_t ReadCenter() {
		IDirect3DSurface9 *rt = nullptr;
		IDirect3DSurface9 *copy = nullptr;
		EXPECT_EQ( device->GetRenderTarget( 0, &rt ), D3D_OK );
		// The target is read through a copy in system memory that can be locked; the copy has to
		// match it in size and format.
		EXPECT_EQ( device->CreateOffscreenPlainSurface( 64, 48, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr ),
				   D3D_OK );
		EXPECT_EQ( device->GetRenderTargetData( rt, copy ), D3D_OK );
		D3DLOCKED_RECT locked;
		EXPECT_EQ( copy->LockRect( &locked, nullptr, D3DLOCK_READONLY ), D3D_OK );
		// Row 24, column 32 of the 64 x 48 frame. Rows are Pitch bytes apart, which may be more
		// than 64 x 4.
		const uint8_t *q = (const uint8_t *)locked.pBits + 24 * locked.Pitch + 32 * 4;
		// The bytes lie as B, G, R and one unused, so the result is 0x00RRGGBB.
		const uint32_t c = (uint32_t)q[2] << 16 | (uint32_t)q[1] << 8 | q[0];
		copy->UnlockRect();
		copy->Release();
		rt->Release();
		return c;
	}

	static void ExpectNear( uint32_t got, uint32_t r, uint32_t g, uint32_t b, const char *what, int tolerance = 2 ) {
		const int c[3] = { (int)( got >> 16 & 0xFF ), (int)( got >> 8 & 0xFF ), (int)( got & 0xFF ) };
		const int e[3] = { (int)r, (int)g, (int)b };
		for ( int i = 0; i < 3; i++ ) {
			EXPECT_NEAR( c[i], e[i], tolerance ) << what << ": channel " << i << " of " << std::hex << got;
		}
	}

	void PixelConstant( uint32_t reg, float r, float g, float b, float a = 1.0f ) {
		const float v[4] = { r, g, b, a };
		device->SetPixelShaderConstantF( reg, v, 1 );
	}
	void VertexConstant( uint32_t reg, float x, float y, float z, float w ) {
		const float v[4] = { x, y, z, w };
		device->SetVertexShaderConstantF( reg, v, 1 );
	}

	std::unique_ptr<RasterizerTestWindow> window;
	// Borrowed from the rasterizer and not released here; null until SetUp has got past the skip.
	IDirect3DDevice9					 *device = nullptr;
	IDirect3DVertexBuffer9				 *vb = nullptr;
	std::vector<IDirect3DTexture9 *>	  textures;
	std::vector<IDirect3DPixelShader9 *>  ownShaders;
	uint32_t							  center = 0;
};

TEST_F( GlShaderTest, GrayScaleSumsTheWeightedChannelsAndAlpha ) {
	ScreenVertex v = {};
	v.diffuse = 0xFFFFFFFFu;
	// Alpha is added to the grey, so 0 shows the channel sum by itself. A plain mean would be 117;
	// 124 to 125 comes from the weights.
	device->SetTexture( 0, Texel( 0x00C86432u ) ); // ( 200, 100, 50 ), alpha 0
	Q_PixelShaderManager::SetD3DPixelShader( 1 );
	DrawScreen( v );
	const uint32_t g = center & 0xFF;
	EXPECT_GE( g, 124u );
	EXPECT_LE( g, 125u );
	EXPECT_EQ( center, g * 0x010101u );
	device->SetTexture( 0, Texel( 0xFFC86432u ) ); // alpha 255 saturates
	DrawScreen( v );
	EXPECT_EQ( center, 0xFFFFFFu );
}

TEST_F( GlShaderTest, PerPixelLightingShadersOverFlatNormalMaps ) {
	const uint32_t FLAT = 0xFF8080FFu, WHITE = 0xFFFFFFFFu, CLOUD = 0xFFFF8000u;
	const float	   UP[4] = { 0.5f, 0.5f, 1.0f, 0.0f }; // packed ( 0, 0, 1 )
	// For slot 2 and for sets 4 to 6, w scales the light: ( 0, 0.5, 0.5 ) at w = 0.5 adds 64 to
	// green and blue. The light of set 3 comes through at full strength with w = 0.
	struct Light {
		uint32_t set;
		float	 w;
	};
	struct Case {
		uint32_t		   slot;
		// 0 means no texture. Slot 2 has the normal map in stage 1, slots 3 to 10 have it in stage
		// 0.
		uint32_t		   samplers[4];
		std::vector<Light> lights; // the sets holding light vectors and their falloff
		uint32_t		   r, g, b;
	};
	const Case cases[] = {
		{ 2, { WHITE, FLAT, 0, 0 }, { { 2, 0.5f } }, 128, 64, 32 },
		{ 3, { FLAT, WHITE, 0, 0 }, { { 3, 0.0f } }, 128, 64, 0 },
		{ 4, { FLAT, WHITE, 0, 0 }, { { 3, 0.0f }, { 4, 0.5f } }, 128, 128, 64 },
		{ 5, { FLAT, WHITE, 0, 0 }, { { 3, 0.0f }, { 4, 0.5f }, { 5, 1.0f } }, 191, 128, 64 },
		{ 6, { FLAT, WHITE, 0, 0 }, { { 3, 0.0f }, { 4, 0.5f }, { 5, 1.0f }, { 6, 1.0f } }, 191, 128, 191 },
		{ 7, { FLAT, WHITE, CLOUD, WHITE }, { { 3, 0.0f } }, 128, 64, 0 },
		{ 8, { FLAT, WHITE, CLOUD, WHITE }, { { 3, 0.0f }, { 4, 0.5f } }, 128, 64, 64 },
		{ 9, { FLAT, WHITE, CLOUD, WHITE }, { { 3, 0.0f }, { 4, 0.5f }, { 5, 1.0f } }, 255, 64, 64 },
		{ 10, { FLAT, WHITE, CLOUD, WHITE }, { { 3, 0.0f }, { 4, 0.5f }, { 5, 1.0f }, { 6, 1.0f } }, 255, 191, 64 },
		{ 11, { WHITE, CLOUD, 0, 0 }, {}, 128, 64, 0 },
	};
	// light colours: slot 2 ( 1, 0.5, 0.25 ); slots 3 to 6 ( 0.5, 0.25, 0 ), ( 0, 0.5, 0.5 ), ( 0.25, 0, 0 ),
	// ( 0, 0, 0.5 ); slots 7 to 11 ( 0.5, 0.5, 0.5 ) and for 8 to 10 ( 0, 0, 0.5 ), ( 0.5, 0, 0 ), ( 0, 0.5, 0 )
	for ( const Case &c : cases ) {
		SCOPED_TRACE( testing::Message() << "pixel shader " << c.slot );
		ASSERT_TRUE( Q_PixelShaderManager::HasShader( c.slot ) );
		for ( uint32_t s = 0; s < 4; s++ ) {
			device->SetTexture( s, c.samplers[s] ? Texel( c.samplers[s] ) : nullptr );
		}
		if ( c.slot == 2 ) {
			PixelConstant( 11, 1.0f, 0.5f, 0.25f );
		} else if ( c.slot == 11 ) {
			PixelConstant( 11, 0.5f, 0.5f, 0.5f );
		} else {
			PixelConstant( 11, 0.5f, 0.25f, 0.0f, 0.0f );
		}
		if ( c.slot >= 7 && c.slot <= 10 ) {
			// Replaces the value set just above. For slot 10, ( 0.5, 0.25, 0 ) after the cloud,
			// plus half of ( 0, 0, 0.5 ), plus ( 0.5, 0, 0 ) and ( 0, 0.5, 0 ), gives ( 255, 191,
			// 64 ).
			PixelConstant( 11, 0.5f, 0.5f, 0.5f, 0.0f ); // times the cloud ( 1, 0.5, 0 )
			PixelConstant( 12, 0.0f, 0.0f, 0.5f );
			PixelConstant( 13, 0.5f, 0.0f, 0.0f );
			PixelConstant( 14, 0.0f, 0.5f, 0.0f );
		} else {
			PixelConstant( 12, 0.0f, 0.5f, 0.5f );
			PixelConstant( 13, 0.25f, 0.0f, 0.0f );
			PixelConstant( 14, 0.0f, 0.0f, 0.5f );
		}
		ScreenVertex v = {};
		v.diffuse = WHITE;
		v.specular = 0;
		for ( const Light &l : c.lights ) {
			std::memcpy( v.sets[l.set], UP, sizeof( UP ) );
			v.sets[l.set][3] = l.w;
		}
		Q_PixelShaderManager::SetD3DPixelShader( c.slot );
		DrawScreen( v );
		ExpectNear( center, c.r, c.g, c.b, "lit" );
	}
}

TEST_F( GlShaderTest, DirectionalVertexShaderScalesColourByTheLightAngle ) {
	ShaderVertex v = {};
	v.normal[2] = 1.0f;
	v.color0 = 0xFFFF8000u; // ( 255, 128, 0 )
	// The cosine between light and normal is 0.8: 255 x 0.8 = 204 and 128 x 0.8 = 102.4.
	VertexConstant( 15, 0.0f, 0.6f, 0.8f, 0.0f );
	// Shows the interpolated vertex colour alone, since the test sets no pixel shader or texture.
	device->SetTextureStageState( 0, D3DTSS_COLOROP, D3DTOP_SELECTARG1 );
	device->SetTextureStageState( 0, D3DTSS_COLORARG1, D3DTA_DIFFUSE );
	DrawWithVertexShader( 11, v );
	ExpectNear( center, 204, 102, 0, "slot 11", 1 );
	// a light from behind the surface gives black
	VertexConstant( 15, 0.0f, 0.0f, -1.0f, 0.0f );
	DrawWithVertexShader( 11, v );
	ExpectNear( center, 0, 0, 0, "slot 11 from behind", 0 );
}

TEST_F( GlShaderTest, SphereMapShaderReflectsTheViewAboutTheNormal ) {
	ShaderVertex v = {};
	v.normal[1] = 0.70710678f;
	v.normal[2] = 0.70710678f;
	// The reflection is worked out at the corners and interpolated. With the camera 10 above a
	// quad of half width 1, the corner directions are close enough to ( 0, 0, -1 ) for the centre
	// to stay within the tolerance.
	VertexConstant( 24, 0.0f, 0.0f, 10.0f, 1.0f ); // the camera above the quad
	VertexConstant( 52, 0.5f, 0.5f, 0.5f, 1.0f );
	device->SetPixelShader( OwnPixelShader( SHOW_SET2 ) );
	DrawWithVertexShader( 2, v );
	// view ( 0, 0, -1 ) reflected: ( 0, 1, 0 ); y negated, z - 1: ( 0, -1, -1 ) normalised, + 1, times 0.5
	ExpectNear( center, 128, 37, 0, "slot 2" );
}

TEST_F( GlShaderTest, PerVertexLightsSumIntoTheSpecularColour ) {
	// four per-vertex lights 2 above the quad with range 4; lit at the corners ( +-1, +-1, 0 ), each gives
	// its colour times ( 4 - sqrt( 6 ) ) / 4 x 2 / sqrt( 6 ) = 0.3165, and so does the centre between them
	const float colors[4][3] = { { 0.2f, 0, 0 }, { 0, 0.2f, 0 }, { 0, 0, 0.2f }, { 0.2f, 0.2f, 0.2f } };
	for ( uint32_t k = 0; k < 4; k++ ) {
		// Registers 15 to 18 hold position and range, 21 to 24 the colours. One light gives 0.2 x
		// 0.3165 x 255 = 16, so two lights in the same channel give 32.
		VertexConstant( 15 + k, 0.0f, 0.0f, 2.0f, 4.0f );
		VertexConstant( 21 + k, colors[k][0], colors[k][1], colors[k][2], 1.0f );
	}
	VertexConstant( 10, 0.0f, 4.0f, 0.0f, 0.0f ); // no per-pixel lights, every per-vertex light
	struct Case {
		uint32_t slot;
		uint32_t r, g, b;
	};
	// the sums of the first 4, 3, 2 and 1 lights
	const Case cases[] = {
		{ 3, 32, 32, 32 },
		{ 4, 16, 16, 16 },
		{ 5, 16, 16, 0 },
		{ 6, 16, 0, 0 },
		{ 8, 16, 16, 16 },
		{ 9, 16, 16, 0 },
		{ 10, 16, 0, 0 },
	};
	device->SetPixelShader( OwnPixelShader( SHOW_SPECULAR ) );
	ShaderVertex v = {};
	v.normal[2] = 1.0f;
	v.color0 = 0xFFFFFFFFu;
	for ( const Case &c : cases ) {
		SCOPED_TRACE( testing::Message() << "vertex shader " << c.slot );
		DrawWithVertexShader( c.slot, v );
		ExpectNear( center, c.r, c.g, c.b, "per-vertex sum" );
	}
	// only as many lights as the count allows
	VertexConstant( 10, 0.0f, 1.0f, 0.0f, 0.0f );
	DrawWithVertexShader( 3, v );
	ExpectNear( center, 16, 0, 0, "one light in use" );
}

TEST_F( GlShaderTest, BatchItemHalfFadedBlendsHalfTowardTheFog ) {
	// a white quad in the plane y = 0 seen from the default camera 5 away; fade 0.5 puts the fog from -2500
	// to 2500, so the quad's view depth of 5 lies halfway
	const float	   positions[4][3] = { { -3, 0, -3 }, { 3, 0, -3 }, { -3, 0, 3 }, { 3, 0, 3 } };
	// At distance 5 the default camera sees 5 x tan( pi/8 ) = 2.07 to each side, so a quad
	// reaching 3 covers the centre pixel with room to spare.
	HQVERTEXBUFFER quad = Q_VertexBufferManager::CreateStaticVertexBuffer( 4, D3DFVF_XYZ, 12, false );
	HQINDEXBUFFER  indices = Q_IndexBufferManager::CreateStaticIndexBuffer( 6, false );
	ASSERT_NE( quad, nullptr );
	ASSERT_NE( indices, nullptr );
	std::memcpy( Q_VertexBufferManager::GetVertexBuffer( quad )->LockAll( 0 ), positions, sizeof( positions ) );
	Q_VertexBufferManager::GetVertexBuffer( quad )->Unlock();
	const uint16_t ix[6] = { 0, 1, 2, 2, 1, 3 };
	std::memcpy( Q_IndexBufferManager::GetIndexBuffer( indices )->LockAll( 0 ), ix, sizeof( ix ) );
	Q_IndexBufferManager::GetIndexBuffer( indices )->Unlock();

	Q_RenderBatch batch;
	batch.Init( D3DFVF_XYZ, 4, false );
	Q_Rasterizer::EnableFog( true );
	Q_Rasterizer::SetViewport( Q_Viewport( 0, 0, 64, 48, 0.0f, 1.0f ) );
	Q_Color previous;
	Q_Rasterizer::SetClearColor( Q_Color( 0xFF000000u ), previous );
	Q_Rasterizer::ClearBuffers( 3 );
	Q_Rasterizer::BeginScene();
	Q_StreamList *streams = nullptr;
	batch.AddItem( 2, 0.5f, Q_Color( 0xFFFFFFFFu ), nullptr, Q_Matrix(), indices, streams, 4 );
	ASSERT_NE( streams, nullptr );
	// The stream has to be in place before Flush, since an item with an empty stream 0 draws
	// nothing.
	streams->streams[0] = quad;
	batch.Flush();
	Q_Rasterizer::EndScene();
	center = ReadCenter();
	// The fog factor is ( 2500 - 5 ) / 5000 = 0.499, so red and green fall from 255 to 127, while
	// blue is 255 in both the quad and the fog and stays there.
	ExpectNear( center, 127, 127, 255, "half fogged toward blue" );
	// Released here, before TearDown kills the rasterizer.
	batch.Release();
}

} // namespace
