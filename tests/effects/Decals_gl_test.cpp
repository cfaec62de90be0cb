/*
 * Draws one decal through the real OpenGL path and reads pixels back from the render target. The
 * fixture starts the rasterizer, loads a flat terrain, looks straight down at its centre and
 * prepares a decal manager. The test then sets up a decal, updates it, renders it and compares two
 * pixels. Where the rasterizer cannot start, the test is skipped with the reason.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "effects/decals/Q_DecalManager.h"
#include "platform/gfx/Device.h"
#include "render/device/Q_RasterizerState.h"
#include "tests/render/RasterizerFixture.h"
#include "tests/terrain/TerrainFixture.h"

using namespace gfx;

// A decal drawn on OpenGL (the offscreen driver, 64 x 48) over a flat 16 x 16-cell terrain seen from above:
// its colour where its centre projects, the clear colour beside it.
class DecalDrawGl : public ::testing::Test {
protected:
	void SetUp() override {
		const std::string skip = StartGlRasterizer( window );
		if ( !skip.empty() ) {
			GTEST_SKIP() << skip;
		}
		// 16 cells need 17 vertices a side.
		std::vector<float> heights( 17 * 17, 1.0f );
		ASSERT_TRUE( LoadTerrainBytes( terrain, TerrainBytes( PatchedTerrainForm( 16, 16, heights ) ) ) );
		Q_Rasterizer::SetProjectionMatrix( Q_ProjectionParams( 0.9f, 64.0f / 48.0f, 1.0f, 100.0f ) );
		Q_Rasterizer::SetViewMatrix( Q_Vector( 16.0f, 16.0f, 40.0f ), Q_Vector( 16.0f, 16.0f, 0.0f ), Q_Vector( 0.0f, 1.0f, 0.0f ) );
		// Works from the view and projection, so both must be set before it.
		terrain.UpdateVisibility();
		manager.Init( 4, 0x2D2, 20000, nullptr, nullptr, false, true );
	}
	// This also runs after a skipped SetUp, hence the test for a running rasterizer. The shared
	// material is static and would carry this test's settings into later ones. The window goes
	// last, after the rasterizer started on it.
	void TearDown() override {
		Q_Decal::GetSharedDecalMaterial().SetDefaults();
		manager.Kill();
		terrain.Free();
		if ( Q_Rasterizer::IsInitialized() ) {
			Q_Rasterizer::Kill();
		}
		window.reset();
	}
	// Gives the colour at a world position as 0xRRGGBB. The render target is first copied to a
	// system memory surface, which can be locked for reading.
	uint32_t Pixel( const Q_Vector &at ) {
		int32_t x = 0, y = 0;
		Q_Rasterizer::ProjectToScreen( at, x, y );
		IDirect3DDevice9  *device = Q_Rasterizer::GetDevice();
		IDirect3DSurface9 *rt = nullptr, *copy = nullptr;
		EXPECT_EQ( device->GetRenderTarget( 0, &rt ), D3D_OK );
		EXPECT_EQ( device->CreateOffscreenPlainSurface( 64, 48, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr ), D3D_OK );
		EXPECT_EQ( device->GetRenderTargetData( rt, copy ), D3D_OK );
		D3DLOCKED_RECT locked;
		EXPECT_EQ( copy->LockRect( &locked, nullptr, D3DLOCK_READONLY ), D3D_OK );
		// Keeps the read inside the 64 x 48 surface if the point projects outside it.
		const int32_t  cx = std::clamp( x, 0, 63 ), cy = std::clamp( y, 0, 47 );
		const uint8_t *q = static_cast<const uint8_t *>( locked.pBits ) + cy * locked.Pitch + cx * 4;
		// X8R8G8B8 lies in memory as blue, green, red, unused. The unused byte is dropped, so
		// 0xFFD02010 reads as 0xD02010.
		const uint32_t value = static_cast<uint32_t>( q[2] ) << 16 | static_cast<uint32_t>( q[1] ) << 8 | q[0];
		copy->UnlockRect();
		copy->Release();
		rt->Release();
		return value;
	}

	std::unique_ptr<RasterizerTestWindow> window;
	Q_Terrain							  terrain;
	Q_DecalManager						  manager;
};

TEST_F( DecalDrawGl, TheDecalsColourAtItsCentreAndTheClearColourBesideIt ) {
	Q_Decal *d = manager.GetDecal( manager.CreateDecal( 0 ) );
	ASSERT_NE( d, nullptr );
	d->terrain = &terrain;
	d->terrainColors = 0;
	d->diffuseColor = Q_Color( 0xFFD02010u );
	d->SetPosition( Q_Vector( 16.0f, 16.0f, 1.0f ) );
	// The second argument is the random spread; 0 makes the size exact.
	d->SetStartSizeX( 8.0f, 0.0f );
	d->SetEndSizeX( 8.0f, 0.0f );
	d->SetStartSizeY( 8.0f, 0.0f );
	d->SetEndSizeY( 8.0f, 0.0f );
	d->SetAlpha( 1.0f, 0.0f );
	d->drawThisFrame = 1;
	// Works out the current size, alpha and covered cells that rendering uses.
	manager.Update( 0 );
	// without a material of its own the decal draws with the shared one: its vertex colour alone
	Q_Material &shared = Q_Decal::GetSharedDecalMaterial();
	shared.SetColorOperation( 0, 2 ); // select argument 1
	shared.SetColorArgument1( 0, 0 ); // the diffuse colour
	shared.SetAlphaOperation( 0, 2 );
	shared.SetAlphaArgument1( 0, 0 );

	Q_Color previous;
	Q_Rasterizer::SetClearColor( Q_Color( 0xFF202020u ), previous );
	Q_Rasterizer::ClearBuffers( 1 | 2 );
	Q_Rasterizer::BeginScene();
	Q_Rasterizer::EnableFog( false );
	Q_Rasterizer::EnableLighting( false );
	Q_Rasterizer::EnableAlphaBlend( true );
	Q_Rasterizer::EnableZWrites( false );
	manager.Render();
	Q_Rasterizer::EndScene();

	// At alpha 1 the blend leaves nothing of the clear colour, so the match can be exact.
	EXPECT_EQ( Pixel( Q_Vector( 16.0f, 16.0f, 1.0f ) ), 0xD02010u );
	// The decal spans 12 to 20 on both axes and the terrain itself is not drawn, so this point
	// keeps the clear colour.
	EXPECT_EQ( Pixel( Q_Vector( 3.0f, 3.0f, 1.0f ) ), 0x202020u );
}
