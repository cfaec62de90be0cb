#include <gtest/gtest.h>
#include <SDL2/SDL.h>

#include <cstring>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/win/WindowSdl.h"
#include "tests/platform/gfx/GfxTestWindow.h"

using namespace gfx;

namespace {

struct ScreenVertex {
	float	 x, y, z, rhw;
	uint32_t color;
};

struct WorldVertex {
	float	 x, y, z;
	uint32_t color;
};

// An OpenGL device on the offscreen driver (Mesa's software rasterizer where no GPU exists).
class GlDeviceTest : public ::testing::Test {
protected:
	void SetUp() override {
		SetDefaultBackend( BACKEND_OPENGL );
		window = std::make_unique<GfxTestWindow>( "offscreen", 64, 48 );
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
		const HRESULT r = d3d->CreateDevice( 0, D3DDEVTYPE_HAL, window->window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
											 &device );
		if ( FAILED( r ) ) {
			GTEST_SKIP() << "no OpenGL 3.3 context on the offscreen driver (result " << std::hex << r << ")";
		}
	}
	void TearDown() override {
		if ( device ) {
			device->Release();
		}
		if ( d3d ) {
			d3d->Release();
		}
		window.reset();
		SetDefaultBackend( BACKEND_OPENGL );
	}

	// The back buffer as B, G, R, X bytes, rows top to bottom.
	std::vector<uint8_t> ReadBack() {
		IDirect3DSurface9 *rt = nullptr;
		IDirect3DSurface9 *copy = nullptr;
		EXPECT_EQ( device->GetRenderTarget( 0, &rt ), D3D_OK );
		EXPECT_EQ( device->CreateOffscreenPlainSurface( 64, 48, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr ),
				   D3D_OK );
		EXPECT_EQ( device->GetRenderTargetData( rt, copy ), D3D_OK );
		D3DLOCKED_RECT locked;
		EXPECT_EQ( copy->LockRect( &locked, nullptr, D3DLOCK_READONLY ), D3D_OK );
		std::vector<uint8_t> pixels( 64 * 48 * 4 );
		for ( int y = 0; y < 48; y++ ) {
			std::memcpy( &pixels[y * 64 * 4], (uint8_t *)locked.pBits + y * locked.Pitch, 64 * 4 );
		}
		copy->UnlockRect();
		copy->Release();
		rt->Release();
		return pixels;
	}

	static uint32_t Pixel( const std::vector<uint8_t> &p, int x, int y ) {
		const uint8_t *q = &p[( y * 64 + x ) * 4];
		return (uint32_t)q[2] << 16 | (uint32_t)q[1] << 8 | q[0];
	}

	template <typename V>
	IDirect3DVertexBuffer9 *MakeBuffer( const V *vertices, int count, uint32_t fvf ) {
		IDirect3DVertexBuffer9 *vb = nullptr;
		EXPECT_EQ( device->CreateVertexBuffer( sizeof( V ) * count, D3DUSAGE_WRITEONLY, fvf, D3DPOOL_MANAGED, &vb,
											   nullptr ),
				   D3D_OK );
		void *data = nullptr;
		EXPECT_EQ( vb->Lock( 0, 0, &data, 0 ), D3D_OK );
		std::memcpy( data, vertices, sizeof( V ) * count );
		vb->Unlock();
		return vb;
	}

	std::unique_ptr<GfxTestWindow> window;
	IDirect3D9					  *d3d = nullptr;
	IDirect3DDevice9			  *device = nullptr;
};

TEST_F( GlDeviceTest, ClearsAndDrawsPretransformedTriangle ) {
	ASSERT_EQ( device->Clear( 0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204080, 1.0f, 0 ), D3D_OK );
	// a triangle over the left half, red
	const ScreenVertex		tri[3] = { { 0.0f, 0.0f, 0.5f, 1.0f, 0xFFFF0000 },
									   { 32.0f, 0.0f, 0.5f, 1.0f, 0xFFFF0000 },
									   { 0.0f, 48.0f, 0.5f, 1.0f, 0xFFFF0000 } };
	IDirect3DVertexBuffer9 *vb = MakeBuffer( tri, 3, D3DFVF_XYZRHW | D3DFVF_DIFFUSE );
	device->SetRenderState( D3DRS_CULLMODE, D3DCULL_NONE );
	ASSERT_EQ( device->BeginScene(), D3D_OK );
	device->SetStreamSource( 0, vb, 0, sizeof( ScreenVertex ) );
	device->SetFVF( D3DFVF_XYZRHW | D3DFVF_DIFFUSE );
	ASSERT_EQ( device->DrawPrimitive( D3DPT_TRIANGLELIST, 0, 1 ), D3D_OK );
	ASSERT_EQ( device->EndScene(), D3D_OK );
	const std::vector<uint8_t> pixels = ReadBack();
	ASSERT_EQ( device->Present( nullptr, nullptr, nullptr, nullptr ), D3D_OK );
	EXPECT_EQ( Pixel( pixels, 2, 2 ), 0xFF0000u );	 // inside, near the top-left corner
	EXPECT_EQ( Pixel( pixels, 60, 44 ), 0x204080u ); // the cleared colour, bottom right
	EXPECT_EQ( Pixel( pixels, 20, 40 ), 0x204080u ); // below the hypotenuse

	// a later lock of part of the buffer reaches the drawing: the first corner turns blue
	void *data = nullptr;
	ASSERT_EQ( vb->Lock( 16, 4, &data, 0 ), D3D_OK );
	const uint32_t blue = 0xFF0000FF;
	std::memcpy( data, &blue, 4 );
	vb->Unlock();
	device->Clear( 0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204080, 1.0f, 0 );
	device->BeginScene();
	device->DrawPrimitive( D3DPT_TRIANGLELIST, 0, 1 );
	device->EndScene();
	const uint32_t corner = Pixel( ReadBack(), 1, 1 );
	EXPECT_GT( corner & 0xFF, 0xC0u ); // mostly blue near the blue corner
	EXPECT_LT( corner >> 16, 0x40u );
	vb->Release();
}

TEST_F( GlDeviceTest, DrawsTransformedTriangleThroughTheViewport ) {
	device->Clear( 0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0 );
	// identity transforms: clip space; a triangle over the whole viewport, green
	const WorldVertex		tri[3] = { { -1.0f, -1.0f, 0.5f, 0xFF00FF00 },
									   { 3.0f, -1.0f, 0.5f, 0xFF00FF00 },
									   { -1.0f, 3.0f, 0.5f, 0xFF00FF00 } };
	IDirect3DVertexBuffer9 *vb = MakeBuffer( tri, 3, D3DFVF_XYZ | D3DFVF_DIFFUSE );
	const D3DVIEWPORT9		vp = { 0, 0, 32, 24, 0.0f, 1.0f }; // the top-left quarter
	device->SetViewport( &vp );
	device->SetRenderState( D3DRS_CULLMODE, D3DCULL_NONE );
	device->SetRenderState( D3DRS_LIGHTING, 0 );
	device->BeginScene();
	device->SetStreamSource( 0, vb, 0, sizeof( WorldVertex ) );
	device->SetFVF( D3DFVF_XYZ | D3DFVF_DIFFUSE );
	ASSERT_EQ( device->DrawPrimitive( D3DPT_TRIANGLELIST, 0, 1 ), D3D_OK );
	device->EndScene();
	const std::vector<uint8_t> pixels = ReadBack();
	EXPECT_EQ( Pixel( pixels, 5, 5 ), 0x00FF00u );
	EXPECT_EQ( Pixel( pixels, 40, 5 ), 0x000000u ); // right of the viewport
	EXPECT_EQ( Pixel( pixels, 5, 30 ), 0x000000u ); // below the viewport
	vb->Release();
}

// Indexed draws of one program over one pair of buffers: each reads only its own index range, with its own
// base vertex and world matrix, and a matrix sent before is sent again when it comes back.
TEST_F( GlDeviceTest, IndexedDrawsReadTheirOwnRangeWithTheirOwnMatrices ) {
	// quad A over the top-left quarter (red), quad B over the top-right quarter (blue), in clip space
	const WorldVertex		quads[8] = { { -1.0f, 0.0f, 0.5f, 0xFFFF0000 }, { 0.0f, 0.0f, 0.5f, 0xFFFF0000 }, { 0.0f, 1.0f, 0.5f, 0xFFFF0000 }, { -1.0f, 1.0f, 0.5f, 0xFFFF0000 }, { 0.0f, 0.0f, 0.5f, 0xFF0000FF }, { 1.0f, 0.0f, 0.5f, 0xFF0000FF }, { 1.0f, 1.0f, 0.5f, 0xFF0000FF }, { 0.0f, 1.0f, 0.5f, 0xFF0000FF } };
	IDirect3DVertexBuffer9 *vb = MakeBuffer( quads, 8, D3DFVF_XYZ | D3DFVF_DIFFUSE );
	const uint16_t			indices[12] = { 0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7 };
	IDirect3DIndexBuffer9  *ib = nullptr;
	ASSERT_EQ( device->CreateIndexBuffer( sizeof( indices ), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib,
										  nullptr ),
			   D3D_OK );
	void *data = nullptr;
	ASSERT_EQ( ib->Lock( 0, 0, &data, 0 ), D3D_OK );
	std::memcpy( data, indices, sizeof( indices ) );
	ib->Unlock();
	D3DMATRIX identity = {}, down = {};
	for ( int k = 0; k < 4; k++ ) {
		identity.m[k][k] = down.m[k][k] = 1.0f;
	}
	down.m[3][1] = -1.0f; // into the lower half
	device->SetRenderState( D3DRS_CULLMODE, D3DCULL_NONE );
	device->SetRenderState( D3DRS_LIGHTING, 0 );
	device->SetStreamSource( 0, vb, 0, sizeof( WorldVertex ) );
	device->SetFVF( D3DFVF_XYZ | D3DFVF_DIFFUSE );
	device->SetIndices( ib );
	struct Draw {
		int32_t	  baseVertex;
		uint32_t  startIndex;
		D3DMATRIX world;
	};
	const struct {
		std::vector<Draw> draws;
		uint32_t		  topLeft, topRight, bottomLeft, bottomRight;
	} frames[] = {
		// quad B by the base vertex; quad A moved down; quad B moved down by the upper index range
		{ { { 4, 0, identity }, { 0, 0, down }, { 0, 6, down } }, 0x000000u, 0x0000FFu, 0xFF0000u, 0x0000FFu },
		// the identity again after the moved matrix
		{ { { 0, 0, down }, { 0, 0, identity } }, 0xFF0000u, 0x000000u, 0xFF0000u, 0x000000u },
	};
	for ( const auto &frame : frames ) {
		device->Clear( 0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0 );
		device->BeginScene();
		for ( const Draw &d : frame.draws ) {
			device->SetTransform( D3DTS_WORLD, &d.world );
			ASSERT_EQ( device->DrawIndexedPrimitive( D3DPT_TRIANGLELIST, d.baseVertex, 0, 4, d.startIndex, 2 ), D3D_OK );
		}
		device->EndScene();
		const std::vector<uint8_t> pixels = ReadBack();
		EXPECT_EQ( Pixel( pixels, 16, 12 ), frame.topLeft );
		EXPECT_EQ( Pixel( pixels, 48, 12 ), frame.topRight );
		EXPECT_EQ( Pixel( pixels, 16, 36 ), frame.bottomLeft );
		EXPECT_EQ( Pixel( pixels, 48, 36 ), frame.bottomRight );
	}
	ib->Release();
	vb->Release();
}

// Buffers changed whole and then drawn a part at a time: every later draw reads the new contents, whichever
// part of the changed bytes an earlier draw read (the middle, the start or the end).
TEST_F( GlDeviceTest, ChangedBuffersReachEveryLaterDrawOfTheirParts ) {
	// quads A, B and C over the left, middle and right thirds of the top half, in clip space
	WorldVertex quads[12];
	for ( int q = 0; q < 3; q++ ) {
		const float x0 = -1.0f + (float)q * 2.0f / 3.0f, x1 = x0 + 2.0f / 3.0f;
		const float corners[4][2] = { { x0, 0.0f }, { x1, 0.0f }, { x1, 1.0f }, { x0, 1.0f } };
		for ( int k = 0; k < 4; k++ ) {
			quads[q * 4 + k] = { corners[k][0], corners[k][1], 0.5f, 0xFFFF0000 };
		}
	}
	IDirect3DVertexBuffer9 *vb = MakeBuffer( quads, 12, D3DFVF_XYZ | D3DFVF_DIFFUSE );
	// index group g (indices 6g to 6g + 5) draws the quad named in order[g]
	auto					indicesOf = []( const int order[3], uint16_t out[18] ) {
		   for ( int g = 0; g < 3; g++ ) {
			   const uint16_t first = (uint16_t)( order[g] * 4 );
			   const uint16_t quad[6] = { 0, 1, 2, 0, 2, 3 };
			   for ( int k = 0; k < 6; k++ ) {
				   out[g * 6 + k] = (uint16_t)( first + quad[k] );
			   }
		   }
	};
	IDirect3DIndexBuffer9 *ib = nullptr;
	ASSERT_EQ( device->CreateIndexBuffer( 36, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr ), D3D_OK );
	auto writeIndices = [&]( const int order[3] ) {
		void *data = nullptr;
		ASSERT_EQ( ib->Lock( 0, 0, &data, 0 ), D3D_OK );
		indicesOf( order, static_cast<uint16_t *>( data ) );
		ib->Unlock();
	};
	auto writeColor = [&]( uint32_t color ) {
		void *data = nullptr;
		ASSERT_EQ( vb->Lock( 0, 0, &data, 0 ), D3D_OK );
		for ( WorldVertex &v : quads ) {
			v.color = color;
		}
		std::memcpy( data, quads, sizeof( quads ) );
		vb->Unlock();
	};
	const int straight[3] = { 0, 1, 2 }, swapped[3] = { 2, 1, 0 };
	writeIndices( straight );
	device->SetRenderState( D3DRS_CULLMODE, D3DCULL_NONE );
	device->SetRenderState( D3DRS_LIGHTING, 0 );
	device->SetStreamSource( 0, vb, 0, sizeof( WorldVertex ) );
	device->SetFVF( D3DFVF_XYZ | D3DFVF_DIFFUSE );
	device->SetIndices( ib );
	const struct {
		uint32_t		 color;	  // written to every vertex before the frame, 0: none
		const int		*indices; // written before the frame, null: none
		std::vector<int> groups;  // index groups drawn
		uint32_t		 left, middle, right;
	} frames[] = {
		{ 0, nullptr, { 0, 1, 2 }, 0xFF0000u, 0xFF0000u, 0xFF0000u },
		// the middle quad reads the middle of the changed bytes, the outer quads come later
		{ 0xFF0000FF, nullptr, { 1 }, 0x000000u, 0x0000FFu, 0x000000u },
		{ 0, nullptr, { 0, 2 }, 0x0000FFu, 0x000000u, 0x0000FFu },
		// the start first, then the end and the middle
		{ 0xFF00FF00, nullptr, { 0 }, 0x00FF00u, 0x000000u, 0x000000u },
		{ 0, nullptr, { 2, 1 }, 0x000000u, 0x00FF00u, 0x00FF00u },
		// new indices: group 2 now draws the left quad, group 0 the right one
		{ 0, swapped, { 2 }, 0x00FF00u, 0x000000u, 0x000000u },
		{ 0, nullptr, { 0 }, 0x000000u, 0x000000u, 0x00FF00u },
	};
	for ( const auto &frame : frames ) {
		if ( frame.color != 0 ) {
			writeColor( frame.color );
		}
		if ( frame.indices != nullptr ) {
			writeIndices( frame.indices );
		}
		device->Clear( 0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0 );
		device->BeginScene();
		for ( int g : frame.groups ) {
			ASSERT_EQ( device->DrawIndexedPrimitive( D3DPT_TRIANGLELIST, 0, 0, 12, (uint32_t)g * 6, 2 ), D3D_OK );
		}
		device->EndScene();
		const std::vector<uint8_t> pixels = ReadBack();
		EXPECT_EQ( Pixel( pixels, 10, 12 ), frame.left );
		EXPECT_EQ( Pixel( pixels, 32, 12 ), frame.middle );
		EXPECT_EQ( Pixel( pixels, 53, 12 ), frame.right );
	}
	ib->Release();
	vb->Release();
}

TEST_F( GlDeviceTest, CullModeFollowsScreenWinding ) {
	// clockwise on screen (y down): culled by D3DCULL_CW, drawn with D3DCULL_CCW
	const ScreenVertex		cw[3] = { { 0.0f, 0.0f, 0.5f, 1.0f, 0xFFFFFFFF },
									  { 64.0f, 0.0f, 0.5f, 1.0f, 0xFFFFFFFF },
									  { 0.0f, 48.0f, 0.5f, 1.0f, 0xFFFFFFFF } };
	IDirect3DVertexBuffer9 *vb = MakeBuffer( cw, 3, D3DFVF_XYZRHW | D3DFVF_DIFFUSE );
	device->SetStreamSource( 0, vb, 0, sizeof( ScreenVertex ) );
	device->SetFVF( D3DFVF_XYZRHW | D3DFVF_DIFFUSE );
	for ( uint32_t cull : { (uint32_t)D3DCULL_CW, (uint32_t)D3DCULL_CCW } ) {
		device->Clear( 0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0 );
		device->SetRenderState( D3DRS_CULLMODE, cull );
		device->BeginScene();
		device->DrawPrimitive( D3DPT_TRIANGLELIST, 0, 1 );
		device->EndScene();
		const std::vector<uint8_t> pixels = ReadBack();
		EXPECT_EQ( Pixel( pixels, 4, 4 ), cull == D3DCULL_CW ? 0x000000u : 0xFFFFFFu ) << "cull mode " << cull;
	}
	vb->Release();
}

TEST_F( GlDeviceTest, ResetAfterLossKeepsDrawing ) {
	device->DebugLoseDevice( 1 );
	EXPECT_EQ( device->Present( nullptr, nullptr, nullptr, nullptr ), D3DERR_DEVICELOST );
	EXPECT_EQ( device->TestCooperativeLevel(), D3DERR_DEVICELOST );
	EXPECT_EQ( device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET );
	D3DPRESENT_PARAMETERS pp = device->GetPresentParameters();
	ASSERT_EQ( device->Reset( &pp ), D3D_OK );
	EXPECT_EQ( device->Clear( 0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0 ), D3D_OK );
	EXPECT_EQ( Pixel( ReadBack(), 10, 10 ), 0x0000FFu );
	EXPECT_EQ( device->Present( nullptr, nullptr, nullptr, nullptr ), D3D_OK );
}

TEST_F( GlDeviceTest, RenderTargetsAndSwapChainsDrawApart ) {
	device->Clear( 0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0 );
	IDirect3DSurface9 *frame = nullptr;
	IDirect3DSurface9 *target = nullptr;
	ASSERT_EQ( device->GetRenderTarget( 0, &frame ), D3D_OK );
	ASSERT_EQ( device->CreateRenderTarget( 16, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, 0, &target, nullptr ),
			   D3D_OK );
	ASSERT_EQ( device->SetRenderTarget( 0, target ), D3D_OK );
	D3DVIEWPORT9 vp;
	device->GetViewport( &vp );
	EXPECT_EQ( vp.Width, 16u );
	device->Clear( 0, nullptr, D3DCLEAR_TARGET, 0x80FF0000, 1.0f, 0 );
	IDirect3DSurface9 *copy = nullptr;
	ASSERT_EQ( device->CreateOffscreenPlainSurface( 16, 8, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr ), D3D_OK );
	ASSERT_EQ( device->GetRenderTargetData( target, copy ), D3D_OK );
	D3DLOCKED_RECT locked;
	ASSERT_EQ( copy->LockRect( &locked, nullptr, 0 ), D3D_OK );
	uint32_t texel;
	std::memcpy( &texel, locked.pBits, 4 );
	EXPECT_EQ( texel, 0x80FF0000u );
	copy->UnlockRect();
	copy->Release();
	ASSERT_EQ( device->SetRenderTarget( 0, frame ), D3D_OK );
	EXPECT_EQ( Pixel( ReadBack(), 10, 10 ), 0x0000FFu );
	target->Release();
	frame->Release();

	// a second window presents its own chain
	GfxTestWindow other( "offscreen", 32, 32 );
	ASSERT_NE( other.window, nullptr );
	D3DPRESENT_PARAMETERS pp = {};
	pp.BackBufferWidth = 32;
	pp.BackBufferHeight = 32;
	pp.BackBufferFormat = D3DFMT_X8R8G8B8;
	pp.hDeviceWindow = other.window;
	pp.Windowed = 1;
	IDirect3DSwapChain9 *chain = nullptr;
	ASSERT_EQ( device->CreateAdditionalSwapChain( &pp, &chain ), D3D_OK );
	IDirect3DSurface9 *chainBuffer = nullptr;
	ASSERT_EQ( chain->GetBackBuffer( 0, D3DBACKBUFFER_TYPE_MONO, &chainBuffer ), D3D_OK );
	ASSERT_EQ( device->SetRenderTarget( 0, chainBuffer ), D3D_OK );
	device->Clear( 0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0 );
	EXPECT_EQ( chain->Present( nullptr, nullptr, nullptr, nullptr, 0 ), D3D_OK );
	IDirect3DSurface9 *back = nullptr;
	device->GetBackBuffer( 0, 0, D3DBACKBUFFER_TYPE_MONO, &back );
	device->SetRenderTarget( 0, back );
	back->Release();
	EXPECT_EQ( Pixel( ReadBack(), 10, 10 ), 0x0000FFu );
	EXPECT_EQ( device->Present( nullptr, nullptr, nullptr, nullptr ), D3D_OK );
	chainBuffer->Release();
	chain->Release();
}

// Closing the window destroys it before the game releases its device: the context keeps its host window
// until it is deleted, draws on meanwhile, and the video system stops only once the device is gone.
TEST_F( GlDeviceTest, WindowClosedBeforeDeviceRelease ) {
	ASSERT_EQ( device->Clear( 0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0 ), D3D_OK );
	ASSERT_EQ( device->Present( nullptr, nullptr, nullptr, nullptr ), D3D_OK );
	win::SendMessage( window->window, win::WM_CLOSE, 0, 0 );
	ASSERT_FALSE( win::IsWindow( window->window ) );
	window->window = nullptr;
	EXPECT_NE( SDL_WasInit( SDL_INIT_VIDEO ), 0u );

	EXPECT_EQ( device->Clear( 0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0 ), D3D_OK );
	EXPECT_EQ( Pixel( ReadBack(), 10, 10 ), 0x00FF00u );
	EXPECT_EQ( device->Present( nullptr, nullptr, nullptr, nullptr ), D3DERR_INVALIDCALL );
	device->Release();
	device = nullptr;
	EXPECT_EQ( SDL_WasInit( SDL_INIT_VIDEO ), 0u );
}

} // namespace
