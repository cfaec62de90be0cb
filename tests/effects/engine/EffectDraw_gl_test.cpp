/*
 * Plays sample effects frame by frame into a small render target and judges them by single pixels
 * read back from it. Each effect's definition is serialised to bytes, read into a blank pool
 * record and played by a group that is updated and drawn at fixed time steps. A world point is
 * then projected with the current view to find the pixel to check. The view and the depth switch
 * therefore have to be set before playing, and the view kept until the last pixel is read.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

#include "base/Q_ArchiveList.h"
#include "base/Q_File.h"
#include "base/Q_String.h"
#include "effects/engine/EffectSystem.h"
#include "effects/engine/Q_Effect.h"
#include "effects/engine/Q_EffectDefinition.h"
#include "platform/gfx/Device.h"
#include "qz/SourceDir.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_TextureManager.h"
#include "tests/render/RasterizerFixture.h"
#include "tools/EffectWriter.h"
#include "tools/SampleData.h"
#include "tools/SampleEffects.h"
#include "tests/tools/SampleDataSet.h"

using namespace gfx;
namespace fs = std::filesystem;

// The sample effects drawn on OpenGL (the offscreen driver, 64 x 48) with the sample textures, seen from
// (0, -5, 1) towards (0, 0, 0.5) against a dark grey background.
class EffectDrawGl : public ::testing::Test {
protected:
	void SetUp() override {
		// A non-empty string is the reason why the rasterizer can't run here. GoogleTest still
		// calls TearDown after a skip, hence the checks there.
		const std::string skip = StartGlRasterizer( window );
		if ( !skip.empty() ) {
			GTEST_SKIP() << skip;
		}
		dir = fs::temp_directory_path() / ( "qz_effect_gl_" + std::to_string( std::random_device{}() ) );
		std::string error;
		ASSERT_TRUE( CopySampleData( dir.string(), error ) ) << error;
		std::string path = ( dir / "Archives/Textures_Demo.ZAR" ).string();
		// The engine path is written with backslashes throughout: /tmp/x/Archives becomes
		// \tmp\x\Archives.
		std::replace( path.begin(), path.end(), '/', '\\' );
		Q_String engine;
		engine.AssignNarrow( path.c_str() );
		textures = OpenArchive( engine, false );
		ASSERT_NE( textures, nullptr );
		Q_TextureManager::InitTable( 3152, textures );
		EffectPoolSizes sizes;
		sizes.definitions = 4;
		sizes.effects = 16;
		sizes.pathEmitters = 64;
		sizes.movingEmitters = 16;
		sizes.particles = 512;
		sizes.trailSegments = 512;
		sizes.trails = 16;
		sizes.lights = 4;
		sizes.batches = 64;
		EffectSystem::Init( sizes );
		// The ratio 64 / 48 is that of the render target, so shapes aren't stretched.
		Q_Rasterizer::SetProjectionMatrix( Q_ProjectionParams( 0.9f, 64.0f / 48.0f, 0.5f, 50.0f ) );
		Q_Rasterizer::SetViewMatrix( Q_Vector( 0.0f, -5.0f, 1.0f ), Q_Vector( 0.0f, 0.0f, 0.5f ), Q_Vector( 0.0f, 0.0f, 1.0f ) );
	}
	void TearDown() override {
		if ( Q_Rasterizer::IsInitialized() ) {
			// Release runs from user to used: effects, their definitions, the pools, the textures,
			// then the device they were drawn with.
			group.ReleaseAll();
			for ( HQEFFECTDEFINITION d : definitions ) {
				Q_EffectDefinition::Release( d );
			}
			EffectSystem::Kill();
			Q_TextureManager::FreeTable();
			Q_Rasterizer::Kill();
		}
		if ( textures != nullptr ) {
			CloseArchive( textures );
		}
		std::error_code ignored;
		// After a skip dir is still an empty path, for which remove_all does nothing.
		fs::remove_all( dir, ignored );
		window.reset();
	}

	// Plays sample effect index at the origin to the given time and returns the frame's pixel at the
	// projection of a point (0xRRGGBB).
	uint32_t PlayAndRead( int index, uint32_t milliseconds, const Q_Vector &at ) {
		Play( index, milliseconds, Q_Vector() );
		return PixelAt( at );
	}
	// Plays sample effect index at the origin, homing on the target point, to the given time.
	void Play( int index, uint32_t milliseconds, const Q_Vector &target ) {
		// The record is held until TearDown, even when the group is emptied in between, so with a
		// pool of 4 a test can call this at most four times.
		HQEFFECTDEFINITION d = Q_EffectDefinition::AcquireBlank();
		definitions.push_back( d );
		const std::vector<uint8_t> bytes = EffectDefinitionBytes( SampleEffectForm( index ) );
		Q_File					   file;
		file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false );
		EXPECT_TRUE( Q_EffectDefinition::Read( *Q_EffectDefinition::Get( d ), file ) );
		Q_Effect *e = Q_EffectGroup::Get( group.CreateEffect( d, false ) );
		e->SetTargetPoint( target );
		e->Start( 1000 );
		// Both ends are included: 300 ms gives 16 frames, the last at 1300. A length that isn't a
		// multiple of 20 stops short, so 310 also ends at 1300. Draw clears first, so only the
		// last frame is left to read.
		for ( uint32_t t = 1000; t <= 1000 + milliseconds; t += 20 ) {
			group.Update( t );
			Draw( t );
		}
	}
	uint32_t PixelAt( const Q_Vector &at ) {
		int32_t x = 0, y = 0;
		Q_Rasterizer::ProjectToScreen( at, x, y );
		return Pixel( x, y );
	}
	void Draw( uint32_t t ) {
		Q_Color previous;
		Q_Rasterizer::SetClearColor( Q_Color( 0xFF202020u ), previous );
		Q_Rasterizer::ClearBuffers( 1 | 2 );
		Q_Rasterizer::BeginScene();
		Q_Rasterizer::EnableFog( false );
		if ( !depthTest ) {
			Q_Rasterizer::EnableZBuffer( false );
		}
		group.Render( t );
		Q_Rasterizer::EndScene();
	}
	uint32_t Pixel( int32_t px, int32_t py ) {
		IDirect3DDevice9  *device = Q_Rasterizer::GetDevice();
		IDirect3DSurface9 *rt = nullptr, *copy = nullptr;
		EXPECT_EQ( device->GetRenderTarget( 0, &rt ), D3D_OK );
		// A render target in video memory can't simply be locked, so it is copied to system
		// memory. GetRenderTargetData needs the copy to match the target in size and format.
		EXPECT_EQ( device->CreateOffscreenPlainSurface( 64, 48, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy, nullptr ), D3D_OK );
		EXPECT_EQ( device->GetRenderTargetData( rt, copy ), D3D_OK );
		D3DLOCKED_RECT locked;
		EXPECT_EQ( copy->LockRect( &locked, nullptr, D3DLOCK_READONLY ), D3D_OK );
		// A point projected outside the picture reads the nearest edge pixel: (70, -3) reads (63,
		// 0).
		const int32_t  cx = std::clamp( px, 0, 63 ), cy = std::clamp( py, 0, 47 );
		// Rows lie Pitch bytes apart, which may be more than 64 * 4. A pixel is stored as blue,
		// green, red, unused, so the bytes 20 40 80 (hex) give 0x804020.
		const uint8_t *q = static_cast<const uint8_t *>( locked.pBits ) + cy * locked.Pitch + cx * 4;
		const uint32_t value = static_cast<uint32_t>( q[2] ) << 16 | static_cast<uint32_t>( q[1] ) << 8 | q[0];
		copy->UnlockRect();
		copy->Release();
		rt->Release();
		return value;
	}
	// The sum of the three channels, 0 to 765. The background 0x202020 gives 96, so a margin of 30
	// asks for more than 126.
	static uint32_t Brightness( uint32_t rgb ) { return ( ( rgb >> 16 ) & 0xFF ) + ( ( rgb >> 8 ) & 0xFF ) + ( rgb & 0xFF ); }

	std::unique_ptr<RasterizerTestWindow> window;
	fs::path							  dir;
	Q_ArchiveHandle						  textures = nullptr;
	// Destroyed only after TearDown has killed the pools, which is why TearDown empties it first.
	Q_EffectGroup						  group;
	std::vector<HQEFFECTDEFINITION>		  definitions;
	// Read by Draw at every frame. When false, surfaces behind others are drawn too.
	bool								  depthTest = true;
};

TEST_F( EffectDrawGl, TheDustPuffCoversItsCentreAndTheTorchBrightensTheBackground ) {
	const uint32_t background = 0x202020u;
	const uint32_t dust = PlayAndRead( 0, 300, Q_Vector( 0.0f, 0.0f, 0.0f ) );
	// Only a difference is asked for, so the dust may be lighter or darker than the background.
	EXPECT_NE( dust, background );
	// The next effect starts at 1000 again; without this the dust would still be in the group and
	// could colour the torch's pixel.
	group.ReleaseAll();
	const uint32_t torch = PlayAndRead( 1, 500, Q_Vector( 0.0f, 0.0f, 0.15f ) );
	EXPECT_GT( Brightness( torch ), Brightness( background ) + 30 );
}

// Seen from above, the arrow trail's ribbon covers its flight along x (3 a second) behind the trail and
// nothing beside it.
TEST_F( EffectDrawGl, TheArrowTrailsRibbonCoversItsFlight ) {
	Q_Rasterizer::SetViewMatrix( Q_Vector( 0.6f, 0.0f, 1.5f ), Q_Vector( 0.6f, 0.0f, 0.0f ), Q_Vector( 0.0f, 1.0f, 0.0f ) );
	// In 0.3 s at 3 a second the trail gets to about x = 0.9, so the points at 0.45 to 0.75 lie
	// behind it and 1.3 lies ahead.
	Play( 2, 300, Q_Vector() );
	const uint32_t background = Brightness( 0x202020u );
	for ( float x : { 0.45f, 0.6f, 0.75f } ) {
		SCOPED_TRACE( x );
		EXPECT_GT( Brightness( PixelAt( Q_Vector( x, 0.0f, 0.0f ) ) ), background + 60 );
		EXPECT_EQ( PixelAt( Q_Vector( x, 0.3f, 0.0f ) ), 0x202020u );
	}
	EXPECT_EQ( PixelAt( Q_Vector( 1.3f, 0.0f, 0.0f ) ), 0x202020u ); // not yet flown
}

// The magic bolt's tube, seen from its side without depth test, shows two faces above and below its axis:
// the quad closing the loop (the lower front one from here) is there.
TEST_F( EffectDrawGl, TheMagicBoltsTubeCloses ) {
	Q_Rasterizer::SetViewMatrix( Q_Vector( 1.0f, -1.5f, 0.0f ), Q_Vector( 1.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ) );
	depthTest = false;
	// The target at x = 2 makes the bolt fly across the view, which is centred on x = 1, where the
	// pixels are read.
	Play( 7, 300, Q_Vector( 2.0f, 0.0f, 0.0f ) );
	const uint32_t background = Brightness( 0x202020u );
	const uint32_t above = Brightness( PixelAt( Q_Vector( 1.0f, 0.0f, 0.04f ) ) );
	const uint32_t below = Brightness( PixelAt( Q_Vector( 1.0f, 0.0f, -0.04f ) ) );
	EXPECT_GT( above, background + 100 );
	EXPECT_GT( below, background + 100 );
	// With the closing quad gone only one face would show below the axis and two above, so the two
	// sums must also be close to each other, not just bright.
	EXPECT_LE( above > below ? above - below : below - above, 40u ) << above << " " << below;
	EXPECT_EQ( PixelAt( Q_Vector( 1.0f, 0.0f, 0.3f ) ), 0x202020u );
}
