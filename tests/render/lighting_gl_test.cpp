#include "tests/render/RasterizerFixture.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/win/WindowSdl.h"
#include "render/device/Q_Light.h"
#include "render/device/Q_VertexFormat.h"

using namespace gfx;

namespace {

struct LitVertex {
	float	 x, y, z;
	float	 nx, ny, nz;
	uint32_t diffuse;
};

struct ColorVertex {
	float	 x, y, z;
	uint32_t diffuse, specular;
};

const uint32_t LIT_FVF = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE; // 0x052
const uint32_t COLOR_FVF = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR;

uint32_t FloatBits( float f ) {
	uint32_t u;
	std::memcpy( &u, &f, 4 );
	return u;
}

// A channel value as the frame stores it.
int Byte( float v ) {
	return (int)std::lround( std::fmin( std::fmax( v, 0.0f ), 1.0f ) * 255.0f );
}

// The fixed-function pipeline on an OpenGL device of 64 x 48 on the offscreen driver. All transforms are
// the identity, so view space is clip space: a quad over the whole frame at depth z, its corners at
// x, y = +-1, facing the viewer (normal (0, 0, -1)); every corner lies at the same distance from the eye,
// so vertex lighting and fog give one colour over the quad.
class GlLightingTest : public ::testing::Test {
protected:
	void SetUp() override {
		SetDefaultBackend( BACKEND_OPENGL );
		window = std::make_unique<RasterizerTestWindow>( "offscreen", 64, 48 );
		if ( window->window == nullptr || !win::IsOpenGLWindow( window->window ) ) {
			GTEST_SKIP() << "the offscreen video driver offers no OpenGL window here";
		}
		d3d = Direct3DCreate9( D3D_SDK_VERSION );
		ASSERT_NE( d3d, nullptr );
		D3DPRESENT_PARAMETERS pp = {};
		pp.BackBufferWidth = 64;
		pp.BackBufferHeight = 48;
		pp.BackBufferFormat = D3DFMT_X8R8G8B8;
		pp.BackBufferCount = 1;
		pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
		pp.hDeviceWindow = window->window;
		pp.Windowed = 1;
		pp.EnableAutoDepthStencil = 1;
		pp.AutoDepthStencilFormat = D3DFMT_D24S8;
		pp.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
		if ( FAILED( d3d->CreateDevice( 0, D3DDEVTYPE_HAL, window->window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
										&device ) ) ) {
			GTEST_SKIP() << "no OpenGL 3.3 context on the offscreen driver";
		}
		device->SetRenderState( D3DRS_CULLMODE, D3DCULL_NONE );
	}
	void TearDown() override {
		for ( IDirect3DVertexBuffer9 *vb : buffers ) {
			vb->Release();
		}
		if ( device ) {
			device->Release();
		}
		if ( d3d ) {
			d3d->Release();
		}
		window.reset();
	}

	IDirect3DVertexBuffer9 *MakeBuffer( const void *data, uint32_t bytes ) {
		IDirect3DVertexBuffer9 *vb = nullptr;
		EXPECT_EQ( device->CreateVertexBuffer( bytes, D3DUSAGE_WRITEONLY, 0, D3DPOOL_MANAGED, &vb, nullptr ), D3D_OK );
		void *p = nullptr;
		EXPECT_EQ( vb->Lock( 0, 0, &p, 0 ), D3D_OK );
		std::memcpy( p, data, bytes );
		vb->Unlock();
		buffers.push_back( vb );
		return vb;
	}

	// Draws the quad of four vertices (strip order) from stream 0 with the code and returns the centre pixel.
	template <typename V>
	uint32_t DrawQuad( const V ( &quad )[4], uint32_t fvf ) {
		IDirect3DVertexBuffer9 *vb = MakeBuffer( quad, sizeof( quad ) );
		device->SetStreamSource( 0, vb, 0, sizeof( V ) );
		device->SetFVF( fvf );
		return DrawBound();
	}

	uint32_t DrawBound() {
		device->Clear( 0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0 );
		device->BeginScene();
		EXPECT_EQ( device->DrawPrimitive( D3DPT_TRIANGLESTRIP, 0, 2 ), D3D_OK );
		device->EndScene();
		return CentrePixel();
	}

	// The centre of the frame as 0xRRGGBB.
	uint32_t CentrePixel() {
		IDirect3DSurface9 *rt = nullptr;
		IDirect3DSurface9 *copy = nullptr;
		EXPECT_EQ( device->GetRenderTarget( 0, &rt ), D3D_OK );
		EXPECT_EQ( device->CreateOffscreenPlainSurface( 64, 48, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr ),
				   D3D_OK );
		EXPECT_EQ( device->GetRenderTargetData( rt, copy ), D3D_OK );
		D3DLOCKED_RECT locked;
		EXPECT_EQ( copy->LockRect( &locked, nullptr, D3DLOCK_READONLY ), D3D_OK );
		const uint8_t *q = (const uint8_t *)locked.pBits + 24 * locked.Pitch + 32 * 4;
		const uint32_t pixel = (uint32_t)q[2] << 16 | (uint32_t)q[1] << 8 | q[0];
		copy->UnlockRect();
		copy->Release();
		rt->Release();
		return pixel;
	}

	static void LitQuad( float z, uint32_t diffuse, LitVertex ( &out )[4] ) {
		const float corners[4][2] = { { -1.0f, -1.0f }, { -1.0f, 1.0f }, { 1.0f, -1.0f }, { 1.0f, 1.0f } };
		for ( int i = 0; i < 4; i++ ) {
			out[i] = { corners[i][0], corners[i][1], z, 0.0f, 0.0f, -1.0f, diffuse };
		}
	}

	void SetMaterial( float r, float g, float b ) {
		D3DMATERIAL9 m = {};
		m.Diffuse = { r, g, b, 1.0f };
		m.Ambient = { 1.0f, 1.0f, 1.0f, 1.0f };
		ASSERT_EQ( device->SetMaterial( &m ), D3D_OK );
	}

	void SendLight( const Q_Light &light ) {
		D3DLIGHT9 d = {};
		light.FillD3DLight( d );
		ASSERT_EQ( device->SetLight( 0, &d ), D3D_OK );
		ASSERT_EQ( device->LightEnable( 0, 1 ), D3D_OK );
	}

	static void ExpectColor( uint32_t pixel, float r, float g, float b, const char *what ) {
		EXPECT_NEAR( (int)( pixel >> 16 & 0xFF ), Byte( r ), 1 ) << what << " red, pixel " << std::hex << pixel;
		EXPECT_NEAR( (int)( pixel >> 8 & 0xFF ), Byte( g ), 1 ) << what << " green, pixel " << std::hex << pixel;
		EXPECT_NEAR( (int)( pixel & 0xFF ), Byte( b ), 1 ) << what << " blue, pixel " << std::hex << pixel;
	}

	std::unique_ptr<RasterizerTestWindow> window;
	IDirect3D9							 *d3d = nullptr;
	IDirect3DDevice9					 *device = nullptr;
	std::vector<IDirect3DVertexBuffer9 *> buffers;
};

TEST_F( GlLightingTest, DirectionalLightAddsDiffuseToGlobalAmbient ) {
	LitVertex quad[4];
	LitQuad( 0.5f, 0xFFFFFFFF, quad );
	SetMaterial( 0.8f, 0.6f, 0.4f );
	device->SetRenderState( D3DRS_AMBIENT, 0x00202020 );
	Q_Light light;
	light.Init( Q_Light::DIRECTIONAL );
	light.SetDirection( Q_Vector( 1.0f, 0.0f, 2.0f ) );
	light.diffuse = Q_ColorFloat( 1.0f, 0.5f, 1.0f, 0.0f );
	SendLight( light );
	const float nl = 2.0f / std::sqrt( 5.0f );
	const float ambient = 32.0f / 255.0f;
	// the position and normal alone (no vertex colour): the material's colours
	ExpectColor( DrawQuad( quad, D3DFVF_XYZ | D3DFVF_NORMAL ), ambient + 0.8f * nl, ambient + 0.6f * 0.5f * nl,
				 ambient + 0.4f * nl, "directional" );
	// a light that shines away from the quad leaves the ambient part
	light.SetDirection( Q_Vector( 0.0f, 0.0f, -1.0f ) );
	SendLight( light );
	ExpectColor( DrawQuad( quad, D3DFVF_XYZ | D3DFVF_NORMAL ), ambient, ambient, ambient, "from behind" );
	// a world scale of 2 shortens the transformed normal to 1/2 unless NORMALIZENORMALS is on
	device->SetRenderState( D3DRS_AMBIENT, 0 );
	SetMaterial( 1.0f, 1.0f, 1.0f );
	light.SetDirection( Q_Vector( 0.0f, 0.0f, 1.0f ) );
	light.diffuse = Q_ColorFloat( 1.0f, 1.0f, 1.0f, 0.0f );
	SendLight( light );
	D3DMATRIX scale = {};
	scale.m[0][0] = scale.m[1][1] = scale.m[2][2] = 2.0f;
	scale.m[3][3] = 1.0f;
	device->SetTransform( D3DTS_WORLD, &scale );
	LitQuad( 0.25f, 0xFFFFFFFF, quad );
	ExpectColor( DrawQuad( quad, D3DFVF_XYZ | D3DFVF_NORMAL ), 0.5f, 0.5f, 0.5f, "scaled normal" );
	device->SetRenderState( D3DRS_NORMALIZENORMALS, 1 );
	ExpectColor( DrawQuad( quad, D3DFVF_XYZ | D3DFVF_NORMAL ), 1.0f, 1.0f, 1.0f, "normalised normal" );
	// lighting off: the vertex colour as it stands
	scale.m[0][0] = scale.m[1][1] = scale.m[2][2] = 1.0f;
	device->SetTransform( D3DTS_WORLD, &scale );
	device->SetRenderState( D3DRS_LIGHTING, 0 );
	LitQuad( 0.5f, 0xFF336699, quad );
	EXPECT_EQ( DrawQuad( quad, LIT_FVF ), 0x336699u );
}

TEST_F( GlLightingTest, PointAndSpotLightsFollowRangeAndCone ) {
	LitVertex quad[4];
	LitQuad( 0.5f, 0xFFFFFFFF, quad );
	SetMaterial( 1.0f, 1.0f, 1.0f );
	// every corner is 1.5 from the light at the eye, the quad's normal at cos = 0.5 / 1.5 to the light
	const float nl = 0.5f / 1.5f;
	const struct {
		const char *name;
		uint32_t	type;
		float		range;
		float		theta, phi; // full cone angles
		float		expected;
	} cases[] = {
		{ "point inside its range", Q_Light::POINT, 10.0f, 0.0f, 0.0f, nl },
		{ "point beyond its range", Q_Light::POINT, 1.4f, 0.0f, 0.0f, 0.0f },
		{ "spot inside theta", Q_Light::SPOT, 10.0f, 2.0f * 1.4f, 2.0f * 1.45f, nl },
		// between theta and phi: ( rho - cos( phi / 2 ) ) / ( cos( theta / 2 ) - cos( phi / 2 ) ), falloff 1
		{ "spot between theta and phi", Q_Light::SPOT, 10.0f, 2.0f * 1.0f, 2.0f * 1.4f,
		  nl * ( nl - std::cos( 1.4f ) ) / ( std::cos( 1.0f ) - std::cos( 1.4f ) ) },
		{ "spot outside phi", Q_Light::SPOT, 10.0f, 2.0f * 0.8f, 2.0f * 1.0f, 0.0f },
	};
	for ( const auto &c : cases ) {
		Q_Light light;
		light.Init( c.type );
		light.SetPosition( Q_Vector( 0.0f, 0.0f, 0.0f ) );
		light.SetDirection( Q_Vector( 0.0f, 0.0f, 1.0f ) );
		light.SetRange( c.range );
		light.SetAttenuation0( 1.0f );
		light.SetAttenuation1( 0.0f );
		light.SetOuterConeAngle( c.phi );
		light.SetInnerConeAngle( c.theta );
		light.SetFalloff( 1.0f );
		SendLight( light );
		ExpectColor( DrawQuad( quad, D3DFVF_XYZ | D3DFVF_NORMAL ), c.expected, c.expected, c.expected, c.name );
	}
	// attenuation 1 / ( a0 + a1 d + a2 d^2 ) at d = 1.5
	Q_Light light;
	light.Init( Q_Light::POINT );
	light.SetAttenuation0( 0.5f );
	light.SetAttenuation1( 0.5f );
	light.SetAttenuation2( 0.2f );
	SendLight( light );
	const float att = 1.0f / ( 0.5f + 0.5f * 1.5f + 0.2f * 2.25f );
	ExpectColor( DrawQuad( quad, D3DFVF_XYZ | D3DFVF_NORMAL ), nl * att, nl * att, nl * att, "attenuated" );
}

TEST_F( GlLightingTest, VertexColoursAreSourcesOnlyWithColorVertex ) {
	LitVertex quad[4];
	LitQuad( 0.5f, 0xFFFF0000, quad ); // red vertices
	SetMaterial( 0.0f, 0.0f, 1.0f );   // a blue material
	Q_Light light;
	light.Init( Q_Light::DIRECTIONAL );
	light.SetDirection( Q_Vector( 0.0f, 0.0f, 1.0f ) );
	SendLight( light );
	device->SetRenderState( D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR1 );
	EXPECT_EQ( DrawQuad( quad, LIT_FVF ), 0xFF0000u );
	device->SetRenderState( D3DRS_COLORVERTEX, 0 );
	EXPECT_EQ( DrawQuad( quad, LIT_FVF ), 0x0000FFu );
	// a source the vertex does not have falls back to the material
	device->SetRenderState( D3DRS_COLORVERTEX, 1 );
	device->SetRenderState( D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_COLOR2 );
	EXPECT_EQ( DrawQuad( quad, LIT_FVF ), 0x0000FFu );
	// the emissive source from the vertex colour adds it without any light
	device->LightEnable( 0, 0 );
	device->SetRenderState( D3DRS_EMISSIVEMATERIALSOURCE, D3DMCS_COLOR1 );
	EXPECT_EQ( DrawQuad( quad, LIT_FVF ), 0xFF0000u );
}

TEST_F( GlLightingTest, SpecularEnableAddsTheSpecularColour ) {
	device->SetRenderState( D3DRS_LIGHTING, 0 );
	ColorVertex quad[4];
	const float corners[4][2] = { { -1.0f, -1.0f }, { -1.0f, 1.0f }, { 1.0f, -1.0f }, { 1.0f, 1.0f } };
	for ( int i = 0; i < 4; i++ ) {
		quad[i] = { corners[i][0], corners[i][1], 0.5f, 0xFF400000, 0xFF004020 };
	}
	EXPECT_EQ( DrawQuad( quad, COLOR_FVF ), 0x400000u );
	device->SetRenderState( D3DRS_SPECULARENABLE, 1 );
	EXPECT_EQ( DrawQuad( quad, COLOR_FVF ), 0x404020u );
	// a lit specular highlight: light and viewer both straight on, (N.H)^power = 1
	device->SetRenderState( D3DRS_LIGHTING, 1 );
	device->SetRenderState( D3DRS_LOCALVIEWER, 0 );
	D3DMATERIAL9 m = {};
	m.Specular = { 0.5f, 0.25f, 1.0f, 1.0f };
	m.Power = 8.0f;
	device->SetMaterial( &m );
	device->SetRenderState( D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL );
	device->SetRenderState( D3DRS_DIFFUSEMATERIALSOURCE, D3DMCS_MATERIAL );
	Q_Light light;
	light.Init( Q_Light::DIRECTIONAL );
	light.SetDirection( Q_Vector( 0.0f, 0.0f, 1.0f ) );
	light.specular = Q_ColorFloat( 1.0f, 1.0f, 0.5f, 0.0f );
	SendLight( light );
	LitVertex lit[4];
	LitQuad( 0.5f, 0xFFFFFFFF, lit );
	ExpectColor( DrawQuad( lit, LIT_FVF ), 0.5f, 0.25f, 0.5f, "highlight" );
}

TEST_F( GlLightingTest, VertexFogOnDepthOrDistance ) {
	device->SetRenderState( D3DRS_LIGHTING, 0 );
	device->SetRenderState( D3DRS_FOGENABLE, 1 );
	device->SetRenderState( D3DRS_FOGCOLOR, 0xFF0000FF );
	device->SetRenderState( D3DRS_FOGSTART, FloatBits( 0.0f ) );
	device->SetRenderState( D3DRS_FOGEND, FloatBits( 2.0f ) );
	device->SetRenderState( D3DRS_FOGVERTEXMODE, D3DFOG_LINEAR );
	LitVertex quad[4];
	LitQuad( 0.5f, 0xFFFFFFFF, quad );
	// depth 0.5 of 0..2: three quarters of the colour; the corners at distance 1.5: one quarter
	const struct {
		uint32_t	tableMode;
		uint32_t	rangeFog;
		float		f;
		const char *name;
	} cases[] = {
		{ D3DFOG_NONE, 0, 0.75f, "linear depth fog" },
		{ D3DFOG_NONE, 1, 0.25f, "range fog at the view's edge" },
		{ D3DFOG_LINEAR, 1, 0.75f, "table fog per pixel on depth" },
	};
	for ( const auto &c : cases ) {
		device->SetRenderState( D3DRS_FOGTABLEMODE, c.tableMode );
		device->SetRenderState( D3DRS_RANGEFOGENABLE, c.rangeFog );
		ExpectColor( DrawQuad( quad, LIT_FVF ), c.f, c.f, 1.0f, c.name );
	}
	// exponential table fog: e^-( d * density ) at depth 0.5
	device->SetRenderState( D3DRS_FOGTABLEMODE, D3DFOG_EXP );
	device->SetRenderState( D3DRS_FOGDENSITY, FloatBits( 2.0f ) );
	const float e = std::exp( -1.0f );
	ExpectColor( DrawQuad( quad, LIT_FVF ), e, e, 1.0f, "exp table fog" );
	// pre-transformed vertices take the fog factor from the specular alpha
	device->SetRenderState( D3DRS_FOGTABLEMODE, D3DFOG_NONE );
	struct ScreenVertex {
		float	 x, y, z, rhw;
		uint32_t diffuse, specular;
	};
	const ScreenVertex screen[4] = { { 0.0f, 0.0f, 0.5f, 1.0f, 0xFFFFFFFF, 0x40000000 },
									 { 0.0f, 48.0f, 0.5f, 1.0f, 0xFFFFFFFF, 0x40000000 },
									 { 64.0f, 0.0f, 0.5f, 1.0f, 0xFFFFFFFF, 0x40000000 },
									 { 64.0f, 48.0f, 0.5f, 1.0f, 0xFFFFFFFF, 0x40000000 } };
	const float		   f = 0x40 / 255.0f;
	ExpectColor( DrawQuad( screen, D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR ), f, f, 1.0f,
				 "pre-transformed" );
}

// The grass layout read interleaved from one stream, and split into one stream per element.
TEST_F( GlLightingTest, GrassVertexFromOneStreamAndFromAStreamPerElement ) {
	struct GrassVertex {
		float	 x, y, z;
		float	 nx, ny, nz;
		uint32_t diffuse, specular;
		float	 u0, v0, u1, v1;
	};
	static_assert( sizeof( GrassVertex ) == 48, "the 0x2D2 layout" );
	GrassVertex quad[4];
	const float corners[4][2] = { { -1.0f, -1.0f }, { -1.0f, 1.0f }, { 1.0f, -1.0f }, { 1.0f, 1.0f } };
	for ( int i = 0; i < 4; i++ ) {
		quad[i] = { corners[i][0], corners[i][1], 0.5f, 0.0f, 0.0f, -1.0f, 0xFF806040, 0xFF102030,
					0.0f, 0.0f, 1.0f, 1.0f };
	}
	Q_VertexFormat format;
	format.Init( 0x2D2 );
	ASSERT_EQ( format.stride, sizeof( GrassVertex ) );

	// the split: element e of every vertex into stream e, declared with one element per stream
	std::vector<D3DVERTEXELEMENT9> elements;
	const uint32_t				   offsets[6] = { 0, format.normalOffset[0], format.diffuseOffset, format.specularOffset,
												  format.texCoordOffset[0], format.texCoordOffset[1] };
	const uint32_t				   sizes[6] = { 12, 12, 4, 4, 8, 8 };
	const D3DVERTEXELEMENT9		   kinds[6] = { { 0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0 },
												{ 0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_NORMAL, 0 },
												{ 0, 0, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 0 },
												{ 0, 0, D3DDECLTYPE_D3DCOLOR, 0, D3DDECLUSAGE_COLOR, 1 },
												{ 0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 0 },
												{ 0, 0, D3DDECLTYPE_FLOAT2, 0, D3DDECLUSAGE_TEXCOORD, 1 } };
	ASSERT_EQ( format.elementCount, 6u );
	for ( uint16_t e = 0; e < 6; e++ ) {
		D3DVERTEXELEMENT9 k = kinds[e];
		k.Stream = e;
		elements.push_back( k );
	}
	elements.push_back( D3DDECL_END() );
	// an element of an unknown usage and one of an unknown type are ignored
	elements.insert( elements.end() - 1, { 0, 0, D3DDECLTYPE_FLOAT4, 0, 13, 0 } );
	IDirect3DVertexDeclaration9 *decl = nullptr;
	ASSERT_EQ( device->CreateVertexDeclaration( elements.data(), &decl ), D3D_OK );

	Q_Light light;
	light.Init( Q_Light::DIRECTIONAL );
	light.SetDirection( Q_Vector( 0.0f, 0.0f, 1.0f ) );
	SendLight( light );
	device->SetRenderState( D3DRS_SPECULARENABLE, 1 );
	device->SetRenderState( D3DRS_SPECULARMATERIALSOURCE, D3DMCS_MATERIAL ); // a black specular material
	// lit: the vertex diffuse (source 1) times N.L = 1 (the normal read right), plus nothing specular;
	// unlit: the vertex diffuse plus the vertex specular
	for ( uint32_t lighting : { 1u, 0u } ) {
		device->SetRenderState( D3DRS_LIGHTING, lighting );
		const uint32_t expected = lighting ? 0x806040u : 0x908070u;
		EXPECT_EQ( DrawQuad( quad, 0x2D2 ), expected ) << "one stream, lighting " << lighting;

		for ( uint32_t e = 0; e < 6; e++ ) {
			std::vector<uint8_t> stream;
			for ( const GrassVertex &v : quad ) {
				const uint8_t *p = reinterpret_cast<const uint8_t *>( &v ) + offsets[e];
				stream.insert( stream.end(), p, p + sizes[e] );
			}
			device->SetStreamSource( e, MakeBuffer( stream.data(), (uint32_t)stream.size() ), 0, sizes[e] );
		}
		device->SetVertexDeclaration( decl );
		EXPECT_EQ( DrawBound(), expected ) << "a stream per element, lighting " << lighting;
		for ( uint32_t e = 0; e < 6; e++ ) {
			device->SetStreamSource( e, nullptr, 0, 0 );
		}
	}
	decl->Release();
}

} // namespace
