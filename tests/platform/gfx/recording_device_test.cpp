/*
 * Drives the device through the recording backend and checks its result codes, the state it keeps
 * and the pixels it holds. A test first calls Open, which builds window, Direct3D object and
 * device, and TearDown then releases them in reverse. Outcomes are read through the device's
 * getters, through the Recorder that logs calls and can make the next one fail, or by copying the
 * render target into a system-memory surface and locking it. Reference counts are checked through
 * what Release returns, so the order of unbinding and releasing is part of several tests.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gfx/Device.h"
#include "platform/gfx/Direct3D.h"
#include "platform/gfx/Recording.h"
#include "tests/platform/gfx/GfxTestWindow.h"

using namespace gfx;

namespace {

// A recording device of 32 x 16 with a depth format of the test's choice.
class RecordingDeviceTest : public ::testing::Test {
protected:
	// Returns void because the fatal ASSERT macros need that. The backend is set first since
	// neither Direct3DCreate9 nor CreateDevice takes one as an argument.
	void Open( D3DFORMAT depth ) {
		SetDefaultBackend( BACKEND_RECORDING );
		window = std::make_unique<GfxTestWindow>( nullptr, 32, 16 );
		ASSERT_NE( window->window, nullptr );
		d3d = Direct3DCreate9( D3D_SDK_VERSION );
		ASSERT_NE( d3d, nullptr );
		// Zeroing the whole structure leaves the back buffer's width and height at 0, so the
		// device takes its size from the 32 x 16 window. The pixel coordinates in the tests below
		// depend on that size.
		params = {};
		params.BackBufferFormat = D3DFMT_X8R8G8B8;
		params.hDeviceWindow = window->window;
		params.Windowed = 1;
		params.EnableAutoDepthStencil = 1;
		params.AutoDepthStencilFormat = depth;
		ASSERT_EQ( d3d->CreateDevice( 0, D3DDEVTYPE_HAL, window->window, 0, &params, &device ), D3D_OK );
	}
	// Runs after a failed assertion too, so the device or the Direct3D object may still be null
	// here. A test that releases the device itself must set the pointer to null, or it would be
	// released twice.
	void TearDown() override {
		if ( device ) {
			device->Release();
		}
		if ( d3d ) {
			d3d->Release();
		}
		window.reset();
		// The default backend outlives the fixture, so it is put back for tests that run later in
		// the same process.
		SetDefaultBackend( BACKEND_OPENGL );
	}

	std::unique_ptr<GfxTestWindow> window;
	IDirect3D9					  *d3d = nullptr;
	IDirect3DDevice9			  *device = nullptr;
	D3DPRESENT_PARAMETERS		   params;
};

TEST_F( RecordingDeviceTest, ZeroBackBufferSizeTakesTheClientArea ) {
	Open( D3DFMT_D16 );
	EXPECT_EQ( device->GetPresentParameters().BackBufferWidth, 32u );
	EXPECT_EQ( device->GetPresentParameters().BackBufferHeight, 16u );
	D3DVIEWPORT9 vp;
	device->GetViewport( &vp );
	EXPECT_EQ( vp.Width, 32u );
}

TEST_F( RecordingDeviceTest, ResetNeedsEveryDefaultPoolResourceReleased ) {
	Open( D3DFMT_D24S8 );
	IDirect3DVertexBuffer9 *dynamicVb = nullptr;
	IDirect3DVertexBuffer9 *managedVb = nullptr;
	ASSERT_EQ( device->CreateVertexBuffer( 64, D3DUSAGE_DYNAMIC, 0x44, D3DPOOL_DEFAULT, &dynamicVb, nullptr ), D3D_OK );
	ASSERT_EQ( device->CreateVertexBuffer( 64, 0, 0x44, D3DPOOL_MANAGED, &managedVb, nullptr ), D3D_OK );
	IDirect3DSurface9 *frame = nullptr;
	ASSERT_EQ( device->GetRenderTarget( 0, &frame ), D3D_OK );
	// A managed buffer may stay alive and even bound across a reset: the last Reset below succeeds
	// while this one is still held.
	device->SetStreamSource( 0, managedVb, 0, 16 );
	device->SetRenderState( D3DRS_LIGHTING, 0 );

	D3DPRESENT_PARAMETERS pp = device->GetPresentParameters();
	EXPECT_EQ( device->Reset( &pp ), D3DERR_INVALIDCALL ); // the buffer and the frame surface are held
	dynamicVb->Release();
	EXPECT_EQ( device->Reset( &pp ), D3DERR_INVALIDCALL ); // the frame surface still is
	frame->Release();
	EXPECT_EQ( device->Reset( &pp ), D3D_OK );
	uint32_t lighting = 0;
	device->GetRenderState( D3DRS_LIGHTING, &lighting );
	EXPECT_EQ( lighting, 1u ); // states back to their defaults
	// The reset also drops the stream binding, which leaves the test's own reference to the
	// managed buffer to be released.
	EXPECT_EQ( device->GetState().streams[0].buffer, nullptr );
	managedVb->Release();
}

TEST_F( RecordingDeviceTest, LostDeviceAnswersUntilItCanBeReset ) {
	Open( D3DFMT_D16 );
	// The argument is the number of TestCooperativeLevel calls that answer "lost" before one
	// answers "not reset". With 2, the first and second calls below say lost and the third says
	// not reset; the Present and the early Reset in between use up none of them.
	device->DebugLoseDevice( 2 );
	EXPECT_EQ( device->Present( nullptr, nullptr, nullptr, nullptr ), D3DERR_DEVICELOST );
	EXPECT_EQ( device->Clear( 0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0 ), D3D_OK ); // drawing goes on silently
	D3DPRESENT_PARAMETERS pp = device->GetPresentParameters();
	EXPECT_EQ( device->TestCooperativeLevel(), D3DERR_DEVICELOST );
	EXPECT_EQ( device->Reset( &pp ), D3DERR_DEVICELOST );
	EXPECT_EQ( device->TestCooperativeLevel(), D3DERR_DEVICELOST );
	EXPECT_EQ( device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET );
	// The same parameters that were refused while the device was lost are accepted once it has
	// reported "not reset".
	EXPECT_EQ( device->Reset( &pp ), D3D_OK );
	EXPECT_EQ( device->TestCooperativeLevel(), D3D_OK );
	EXPECT_EQ( device->Present( nullptr, nullptr, nullptr, nullptr ), D3D_OK );
}

TEST_F( RecordingDeviceTest, ClearChecksTheDepthSurface ) {
	Open( D3DFMT_D16 );
	// D3DFMT_D16 has no stencil bits, so asking for a stencil clear is an error even though the
	// colour target could be cleared.
	EXPECT_EQ( device->Clear( 0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0, 1.0f, 0 ), D3DERR_INVALIDCALL );
	EXPECT_EQ( device->Clear( 0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF112233, 1.0f, 0 ), D3D_OK );
	// a rectangle clears only its part, clipped to the viewport
	const D3DRECT rect = { 30, 10, 64, 64 };
	// The viewport is the whole 32 x 16 target, so the rectangle shrinks to columns 30 and 31 of
	// rows 10 to 15.
	EXPECT_EQ( device->Clear( 1, &rect, D3DCLEAR_TARGET, 0xFFAABBCC, 1.0f, 0 ), D3D_OK );
	IDirect3DSurface9 *copy = nullptr;
	IDirect3DSurface9 *frame = nullptr;
	device->GetRenderTarget( 0, &frame );
	// The copy has another format than the 32-bit frame, so this read back also checks the
	// conversion to 5, 6 and 5 bits.
	ASSERT_EQ( device->CreateOffscreenPlainSurface( 32, 16, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &copy, nullptr ), D3D_OK );
	ASSERT_EQ( device->GetRenderTargetData( frame, copy ), D3D_OK );
	D3DLOCKED_RECT locked;
	ASSERT_EQ( copy->LockRect( &locked, nullptr, 0 ), D3D_OK );
	// 32 pixels of 2 bytes make a row of 64 bytes; the offsets below are built on that pitch.
	EXPECT_EQ( locked.Pitch, 64 );
	const uint8_t *p = static_cast<const uint8_t *>( locked.pBits );
	// The last pixel, (31, 15), lies at byte 15 * 64 + 62 = 1022, low byte first.
	const uint16_t inside = (uint16_t)( p[15 * 64 + 31 * 2] | p[15 * 64 + 31 * 2 + 1] << 8 );
	const uint16_t outside = (uint16_t)( p[0] | p[1] << 8 );
	// The conversion cuts off low bits and does not round: 0xAA, 0xBB, 0xCC become 21, 46, 25,
	// which pack to 0xADD9.
	EXPECT_EQ( inside, ( 0xAA >> 3 ) << 11 | ( 0xBB >> 2 ) << 5 | ( 0xCC >> 3 ) );
	EXPECT_EQ( outside, ( 0x11 >> 3 ) << 11 | ( 0x22 >> 2 ) << 5 | ( 0x33 >> 3 ) );
	copy->UnlockRect();
	copy->Release();
	frame->Release();
}

// Whole and partial clears in turn, read back after each: the target holds what filling every clear at once would
// have left, whether a whole clear's fill still waits or a part was cleared over it (a viewport smaller than the
// target makes a "whole" clear partial).
TEST_F( RecordingDeviceTest, ReadBackShowsEveryClearInOrder ) {
	Open( D3DFMT_D16 );
	IDirect3DSurface9 *frame = nullptr;
	IDirect3DSurface9 *copy = nullptr;
	device->GetRenderTarget( 0, &frame );
	// The copy has an alpha channel, so the comparison covers the top byte of each clear colour as
	// well.
	ASSERT_EQ( device->CreateOffscreenPlainSurface( 32, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr ), D3D_OK );
	// What the target should hold, one colour per pixel, updated by plain loops beside the device.
	// It starts at zero because a target never cleared is expected to read as zero.
	std::vector<uint32_t> model( 32 * 16, 0 );
	struct Step {
		D3DRECT		 rect;	   // x2 0: the whole viewport (no rectangles)
		D3DVIEWPORT9 viewport; // Width 0: the whole target
		D3DCOLOR	 color;
	};
	// The steps build on each other, since the model is never reset. The rectangle 31 wide, for
	// example, must leave column 31 in the colour of the step before, and the 8 x 8 viewport at
	// (8, 4) must change only columns 8 to 15 of rows 4 to 11.
	const Step steps[] = {
		{ { 0, 0, 0, 0 }, {}, 0xFF112233 },
		{ { 4, 2, 10, 8 }, {}, 0x80AABBCC },
		{ { 0, 0, 0, 0 }, {}, 0x01020304 },
		{ { 0, 0, 0, 0 }, {}, 0x05060708 },
		{ { 28, 12, 40, 40 }, {}, 0xFFFFFFFF }, // clipped to the target
		{ { 0, 0, 32, 16 }, {}, 0x0A0B0C0D },	// a rectangle of the whole target
		{ { 0, 0, 31, 16 }, {}, 0x10203040 },
		{ { 0, 0, 0, 0 }, { 8, 4, 8, 8, 0.0f, 1.0f }, 0x55667788 },
		{ { 0, 0, 0, 0 }, {}, 0x99AABBCC },
	};
	const auto expectModel = [&]( const char *when ) {
		ASSERT_EQ( device->GetRenderTargetData( frame, copy ), D3D_OK );
		D3DLOCKED_RECT locked;
		ASSERT_EQ( copy->LockRect( &locked, nullptr, 0 ), D3D_OK );
		std::vector<uint32_t> read( model.size() );
		// Copies all rows in one go, which relies on rows of 32 * 4 = 128 bytes with no gap
		// between them.
		std::memcpy( read.data(), locked.pBits, read.size() * 4 );
		copy->UnlockRect();
		EXPECT_EQ( model, read ) << when;
	};
	expectModel( "never cleared" );
	for ( size_t i = 0; i < sizeof( steps ) / sizeof( steps[0] ); i++ ) {
		const Step	&s = steps[i];
		D3DVIEWPORT9 viewport = s.viewport.Width > 0 ? s.viewport : D3DVIEWPORT9{ 0, 0, 32, 16, 0.0f, 1.0f };
		// Set anew at each step, so the small viewport of one step does not limit the clear of the
		// next.
		ASSERT_EQ( device->SetViewport( &viewport ), D3D_OK );
		D3DRECT area = s.rect;
		if ( s.rect.x2 == 0 ) {
			ASSERT_EQ( device->Clear( 0, nullptr, D3DCLEAR_TARGET, s.color, 1.0f, 0 ), D3D_OK );
			area = { (int32_t)viewport.X, (int32_t)viewport.Y, (int32_t)( viewport.X + viewport.Width ), (int32_t)( viewport.Y + viewport.Height ) };
		} else {
			ASSERT_EQ( device->Clear( 1, &s.rect, D3DCLEAR_TARGET, s.color, 1.0f, 0 ), D3D_OK );
		}
		// Clipping to the target is enough here, because the steps that pass a rectangle use the
		// full viewport. The rectangle from (28, 12) to (40, 40) comes down to columns 28 to 31 of
		// rows 12 to 15.
		for ( int32_t y = std::max( area.y1, 0 ); y < std::min( area.y2, 16 ); y++ ) {
			for ( int32_t x = std::max( area.x1, 0 ); x < std::min( area.x2, 32 ); x++ ) {
				model[(size_t)y * 32 + x] = s.color; // B, G, R, A bytes: the colour's own order on this machine
			}
		}
		expectModel( ( "after step " + std::to_string( i ) ).c_str() );
		// A second read with no clear between them must give the same pixels: reading back may not
		// alter the target.
		expectModel( ( "read again after step " + std::to_string( i ) ).c_str() );
	}
	copy->Release();
	frame->Release();
}

TEST_F( RecordingDeviceTest, DrawsThatWouldReadPastTheirBuffersAreRefused ) {
	Open( D3DFMT_D16 );
	IDirect3DVertexBuffer9 *vb = nullptr;
	IDirect3DIndexBuffer9  *ib = nullptr;
	// Room for exactly three vertices of 20 bytes, so vertex 2 is the last one a draw may read.
	ASSERT_EQ( device->CreateVertexBuffer( 3 * 20, 0, 0x44, D3DPOOL_MANAGED, &vb, nullptr ), D3D_OK );
	ASSERT_EQ( device->CreateIndexBuffer( 6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr ), D3D_OK );
	void *data = nullptr;
	EXPECT_EQ( vb->Lock( 40, 40, &data, 0 ), D3DERR_INVALIDCALL ); // past the end
	ASSERT_EQ( ib->Lock( 0, 0, &data, 0 ), D3D_OK );
	const uint16_t indices[3] = { 0, 1, 3 }; // index 3 lies outside
	std::memcpy( data, indices, sizeof( indices ) );
	ib->Unlock();
	device->SetStreamSource( 0, vb, 0, 20 );
	device->SetIndices( ib );
	device->SetFVF( 0x44 );
	EXPECT_EQ( device->DrawPrimitive( D3DPT_TRIANGLELIST, 0, 1 ), D3D_OK );
	// Starting at vertex 1, the triangle needs vertices 1 to 3, and vertex 3 would end at byte 80
	// of 60.
	EXPECT_EQ( device->DrawPrimitive( D3DPT_TRIANGLELIST, 1, 1 ), D3DERR_INVALIDCALL );
	// The call states a range of 3 vertices, yet the buffer holds index 3, so the refusal has to
	// come from the index values themselves.
	EXPECT_EQ( device->DrawIndexedPrimitive( D3DPT_TRIANGLELIST, 0, 0, 3, 0, 1 ), D3DERR_INVALIDCALL );
	// Here the index buffer is too short: three indices from position 1 would need a fourth.
	EXPECT_EQ( device->DrawIndexedPrimitive( D3DPT_TRIANGLELIST, 0, 0, 3, 1, 1 ), D3DERR_INVALIDCALL );
	device->SetStreamSource( 0, nullptr, 0, 0 );
	device->SetIndices( nullptr );
	vb->Release();
	ib->Release();
}

// One index past the 40 vertices is refused wherever it lies: the first or last of a block of eight, the block
// after, the tail, from an odd start, and at the top of the 16-bit range; 32-bit indices too.
TEST_F( RecordingDeviceTest, IndexedDrawsFindTheirHighestIndexAnywhere ) {
	Open( D3DFMT_D16 );
	IDirect3DVertexBuffer9 *vb = nullptr;
	IDirect3DIndexBuffer9  *ib16 = nullptr;
	IDirect3DIndexBuffer9  *ib32 = nullptr;
	ASSERT_EQ( device->CreateVertexBuffer( 40 * 20, 0, 0x44, D3DPOOL_MANAGED, &vb, nullptr ), D3D_OK );
	ASSERT_EQ( device->CreateIndexBuffer( 30 * 2, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib16, nullptr ), D3D_OK );
	ASSERT_EQ( device->CreateIndexBuffer( 30 * 4, 0, D3DFMT_INDEX32, D3DPOOL_MANAGED, &ib32, nullptr ), D3D_OK );
	device->SetStreamSource( 0, vb, 0, 20 );
	device->SetFVF( 0x44 );
	// Each case puts one value at position "at" and draws 27 indices from "start": positions 0 to
	// 26, or 3 to 29. Positions 26 and 29 are therefore the last ones read. The values 0x8000 and
	// 0xFFFF would count as negative in a signed 16-bit comparison and so slip under the limit.
	const struct {
		uint32_t at, start;
		uint32_t value;
		HRESULT	 result;
	} cases[] = {
		{ 0, 0, 39, D3D_OK },
		{ 0, 0, 40, D3DERR_INVALIDCALL },
		{ 7, 0, 40, D3DERR_INVALIDCALL },
		{ 8, 0, 40, D3DERR_INVALIDCALL },
		{ 15, 0, 40, D3DERR_INVALIDCALL },
		{ 26, 0, 40, D3DERR_INVALIDCALL },
		{ 26, 0, 39, D3D_OK },
		{ 29, 3, 40, D3DERR_INVALIDCALL },
		{ 2, 3, 40, D3D_OK }, // before the start
		{ 11, 3, 40, D3DERR_INVALIDCALL },
		{ 17, 0, 0xFFFF, D3DERR_INVALIDCALL },
		{ 20, 0, 0x8000, D3DERR_INVALIDCALL },
	};
	for ( const auto &c : cases ) {
		for ( int wide = 0; wide < 2; wide++ ) {
			IDirect3DIndexBuffer9 *ib = wide != 0 ? ib32 : ib16;
			void				  *data = nullptr;
			ASSERT_EQ( ib->Lock( 0, 0, &data, 0 ), D3D_OK );
			for ( uint32_t i = 0; i < 30; i++ ) {
				// The other positions hold 0, 1 or 2, so the value under test alone decides the
				// result.
				const uint32_t v = i == c.at ? c.value : i % 3;
				if ( wide != 0 ) {
					std::memcpy( static_cast<uint8_t *>( data ) + i * 4, &v, 4 );
				} else {
					const uint16_t h = static_cast<uint16_t>( v );
					std::memcpy( static_cast<uint8_t *>( data ) + i * 2, &h, 2 );
				}
			}
			ib->Unlock();
			device->SetIndices( ib );
			// 9 triangles: indices start to start + 26
			EXPECT_EQ( device->DrawIndexedPrimitive( D3DPT_TRIANGLELIST, 0, 0, 40, c.start, 9 ), c.result )
				<< "index " << c.value << " at " << c.at << " from " << c.start << ( wide != 0 ? ", 32-bit" : ", 16-bit" );
		}
	}
	device->SetStreamSource( 0, nullptr, 0, 0 );
	device->SetIndices( nullptr );
	// A count of 0 shows that neither the draws, accepted or refused, nor the switching between
	// the two index buffers left a reference behind.
	EXPECT_EQ( vb->Release(), 0u );
	EXPECT_EQ( ib16->Release(), 0u );
	EXPECT_EQ( ib32->Release(), 0u );
}

// Binding what is bound already holds it once: after unbinding, the creator's release frees it.
TEST_F( RecordingDeviceTest, RebindingABoundResourceHoldsItOnce ) {
	Open( D3DFMT_D16 );
	IDirect3DVertexBuffer9 *vb = nullptr;
	IDirect3DIndexBuffer9  *ib = nullptr;
	ASSERT_EQ( device->CreateVertexBuffer( 64, 0, 0x42, D3DPOOL_MANAGED, &vb, nullptr ), D3D_OK );
	ASSERT_EQ( device->CreateIndexBuffer( 6, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED, &ib, nullptr ), D3D_OK );
	const D3DVERTEXELEMENT9		 elements[] = { { 0, 0, D3DDECLTYPE_FLOAT3, 0, D3DDECLUSAGE_POSITION, 0 }, D3DDECL_END() };
	IDirect3DVertexDeclaration9 *declaration = nullptr;
	ASSERT_EQ( device->CreateVertexDeclaration( elements, &declaration ), D3D_OK );
	for ( int i = 0; i < 2; i++ ) {
		device->SetStreamSource( 0, vb, 0, 12 );
		device->SetIndices( ib );
		device->SetVertexDeclaration( declaration );
	}
	// Three holders: the creator, the stream binding and this AddRef. Had the second pass of the
	// loop counted again, the answer would be 4.
	EXPECT_EQ( vb->AddRef(), 3u );
	EXPECT_EQ( vb->Release(), 2u );
	device->SetStreamSource( 0, nullptr, 0, 0 );
	device->SetIndices( nullptr );
	device->SetVertexDeclaration( nullptr );
	EXPECT_EQ( vb->Release(), 0u );
	EXPECT_EQ( ib->Release(), 0u );
	EXPECT_EQ( declaration->Release(), 0u );
}

TEST_F( RecordingDeviceTest, ResourcesOutliveTheirDevice ) {
	Open( D3DFMT_D16 );
	IDirect3DVertexBuffer9 *vb = nullptr;
	ASSERT_EQ( device->CreateVertexBuffer( 64, 0, 0x42, D3DPOOL_MANAGED, &vb, nullptr ), D3D_OK );
	IDirect3DSurface9 *frame = nullptr;
	device->GetBackBuffer( 0, 0, D3DBACKBUFFER_TYPE_MONO, &frame );
	device->Release();
	// Keeps TearDown from releasing the device a second time.
	device = nullptr;
	EXPECT_EQ( vb->Release(), 0u );
	EXPECT_EQ( frame->Release(), 0u );
}

TEST_F( RecordingDeviceTest, InjectedFailuresChangeNothing ) {
	Open( D3DFMT_D16 );
	Recorder *rec = device->GetRecorder();
	ASSERT_NE( rec, nullptr );
	// Arms a single failure: the next call of this kind returns the given code, and the same call
	// repeated below succeeds.
	rec->FailNext( OP_SETRENDERSTATE, E_FAIL );
	EXPECT_EQ( device->SetRenderState( D3DRS_ZFUNC, D3DCMP_ALWAYS ), E_FAIL );
	uint32_t value = 0;
	device->GetRenderState( D3DRS_ZFUNC, &value );
	// Still the default depth comparison, so the failed call did not reach the state.
	EXPECT_EQ( value, (uint32_t)D3DCMP_LESSEQUAL );
	EXPECT_EQ( device->SetRenderState( D3DRS_ZFUNC, D3DCMP_ALWAYS ), D3D_OK );
	// The failed call is recorded as well as the successful one.
	EXPECT_EQ( rec->Count( OP_SETRENDERSTATE, D3DRS_ZFUNC ), 2u );
}

TEST_F( RecordingDeviceTest, LightsAndMaterialAreKeptAndAtMostEightEnabled ) {
	Open( D3DFMT_D16 );
	D3DLIGHT9 spot = {};
	spot.Type = D3DLIGHT_SPOT;
	spot.Diffuse = { 0.5f, 0.25f, 1.0f, 0.0f };
	spot.Position = { 1.0f, 2.0f, 3.0f };
	spot.Direction = { 0.0f, -1.0f, 0.0f };
	spot.Range = 7.0f;
	spot.Attenuation1 = 1.0f;
	spot.Theta = 0.5f;
	spot.Phi = 1.0f;
	ASSERT_EQ( device->SetLight( 3, &spot ), D3D_OK );
	D3DLIGHT9 back = {};
	ASSERT_EQ( device->GetLight( 3, &back ), D3D_OK );
	EXPECT_EQ( std::memcmp( &back, &spot, sizeof( back ) ), 0 );
	EXPECT_EQ( device->GetLight( 4, &back ), D3DERR_INVALIDCALL ); // never set

	D3DMATERIAL9 material = {};
	material.Diffuse = { 1.0f, 0.5f, 0.25f, 0.75f };
	material.Emissive = { 0.1f, 0.2f, 0.3f, 0.0f };
	material.Power = 12.0f;
	ASSERT_EQ( device->SetMaterial( &material ), D3D_OK );
	D3DMATERIAL9 materialBack = {};
	ASSERT_EQ( device->GetMaterial( &materialBack ), D3D_OK );
	EXPECT_EQ( std::memcmp( &materialBack, &material, sizeof( material ) ), 0 );

	// refused arguments: a point light with a negative range, an index out of the table
	D3DLIGHT9 bad = spot;
	bad.Type = D3DLIGHT_POINT;
	bad.Range = -1.0f;
	EXPECT_EQ( device->SetLight( 5, &bad ), D3DERR_INVALIDCALL );
	EXPECT_EQ( device->SetLight( MAX_LIGHT_INDICES, &spot ), D3DERR_INVALIDCALL );
	EXPECT_EQ( device->LightEnable( MAX_LIGHT_INDICES, 1 ), D3DERR_INVALIDCALL );

	// eight enabled; the ninth fails, enabling one already on again does not count twice
	for ( uint32_t i = 0; i < 8; i++ ) {
		// Takes the even indices 0 to 14, so indices 1 and 3 stay off although light 3 has been
		// set.
		ASSERT_EQ( device->LightEnable( i * 2, 1 ), D3D_OK ) << i;
	}
	EXPECT_EQ( device->LightEnable( 0, 1 ), D3D_OK );
	EXPECT_EQ( device->LightEnable( 1, 1 ), D3DERR_INVALIDCALL );
	// Starts at a value the device should not give, so a getter that wrote nothing would be
	// noticed.
	int32_t on = -1;
	device->GetLightEnable( 1, &on );
	EXPECT_EQ( on, 0 );
	// Switching one light off frees a place, and index 1, refused just before, can now be enabled.
	EXPECT_EQ( device->LightEnable( 2, 0 ), D3D_OK );
	EXPECT_EQ( device->LightEnable( 1, 1 ), D3D_OK );
	// an index enabled without a light gets the default white directional light along +z
	ASSERT_EQ( device->GetLight( 0, &back ), D3D_OK );
	EXPECT_EQ( back.Type, D3DLIGHT_DIRECTIONAL );
	EXPECT_EQ( back.Diffuse.r, 1.0f );
	EXPECT_EQ( back.Diffuse.a, 0.0f );
	EXPECT_EQ( back.Direction.z, 1.0f );
	EXPECT_EQ( back.Range, 0.0f );

	// the calls are recorded with their index and type or switch
	Recorder *rec = device->GetRecorder();
	EXPECT_EQ( rec->Count( OP_SETLIGHT, 3 ), 1u );
	EXPECT_EQ( rec->Filter( OP_SETLIGHT )[0].args[1], (uint32_t)D3DLIGHT_SPOT );
	EXPECT_EQ( rec->Count( OP_SETMATERIAL ), 1u );
	// One refused and one accepted call: refusals by the device itself are recorded too.
	EXPECT_EQ( rec->Count( OP_LIGHTENABLE, 1 ), 2u );

	// a reset disables every light and forgets lights and material
	D3DPRESENT_PARAMETERS pp = device->GetPresentParameters();
	ASSERT_EQ( device->Reset( &pp ), D3D_OK );
	for ( uint32_t i = 0; i < MAX_LIGHT_INDICES; i++ ) {
		device->GetLightEnable( i, &on );
		EXPECT_EQ( on, 0 ) << i;
	}
	EXPECT_EQ( device->GetLight( 3, &back ), D3DERR_INVALIDCALL );
	device->GetMaterial( &materialBack );
	EXPECT_EQ( materialBack.Power, 0.0f );
}

TEST_F( RecordingDeviceTest, InjectedLightFailuresChangeNothing ) {
	Open( D3DFMT_D16 );
	Recorder *rec = device->GetRecorder();
	D3DLIGHT9 light = {};
	light.Type = D3DLIGHT_DIRECTIONAL;
	light.Direction = { 0.0f, 0.0f, 1.0f };
	D3DMATERIAL9 material = {};
	material.Power = 3.0f;
	// Failures for different operations can wait side by side, and each call returns the code
	// armed for its own operation.
	rec->FailNext( OP_SETLIGHT, E_FAIL );
	rec->FailNext( OP_SETMATERIAL, E_FAIL );
	rec->FailNext( OP_LIGHTENABLE, D3DERR_INVALIDCALL );
	EXPECT_EQ( device->SetLight( 0, &light ), E_FAIL );
	EXPECT_EQ( device->SetMaterial( &material ), E_FAIL );
	EXPECT_EQ( device->LightEnable( 0, 1 ), D3DERR_INVALIDCALL );
	D3DLIGHT9 back;
	// Enabling an index without a light would normally create the default one, so this also shows
	// that the failed LightEnable created nothing.
	EXPECT_EQ( device->GetLight( 0, &back ), D3DERR_INVALIDCALL );
	int32_t on = -1;
	device->GetLightEnable( 0, &on );
	EXPECT_EQ( on, 0 );
	D3DMATERIAL9 materialBack;
	device->GetMaterial( &materialBack );
	EXPECT_EQ( materialBack.Power, 0.0f );
	EXPECT_EQ( device->SetLight( 0, &light ), D3D_OK );
	EXPECT_EQ( device->LightEnable( 0, 1 ), D3D_OK );
}

} // namespace
