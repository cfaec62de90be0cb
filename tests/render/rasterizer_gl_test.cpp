/*
 * Draws through the OpenGL backend in an offscreen window and checks pixels read back from saved
 * screenshots. The fixture starts the rasterizer, or skips the test where that is not possible,
 * and fills one dynamic triangle buffer. Its helpers draw a frame, save and load the picture, and
 * pick a pixel from it. The buffer handle and the refill count are file-wide because the restore
 * callback, a plain function, uses them after a device reset.
 */
#include "tests/render/RasterizerFixture.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "base/Q_String.h"
#include "platform/win/WindowSdl.h"
#include "render/device/Q_RasterizerDraw.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_VertexBuffer.h"

using namespace gfx;

namespace {

// The layout has to match the code 0x044 given at creation: a position already in screen space
// with its rhw, then a colour, 20 bytes in all.
struct ScreenVertex {
	float	 x, y, z, rhw;
	uint32_t color;
};

HQVERTEXBUFFER s_triangle;
int			   s_refills;

// Fills the triangle over the left half of a 64 x 48 area.
void FillTriangle( int32_t ) {
	const ScreenVertex tri[3] = { { 0.0f, 0.0f, 0.5f, 1.0f, 0xFF00FF00 },
								  { 32.0f, 0.0f, 0.5f, 1.0f, 0xFF00FF00 },
								  { 0.0f, 48.0f, 0.5f, 1.0f, 0xFF00FF00 } };
	void			  *data = Q_VertexBufferManager::GetVertexBuffer( s_triangle )->LockAll( D3DLOCK_DISCARD );
	// A failed assert leaves just this function, so s_refills then stays as it was.
	ASSERT_NE( data, nullptr );
	std::memcpy( data, tri, sizeof( tri ) );
	Q_VertexBufferManager::GetVertexBuffer( s_triangle )->Unlock();
	s_refills++;
}

// The rasterizer on OpenGL in a 64 x 48 window of the offscreen driver.
class GlRasterizerTest : public ::testing::Test {
protected:
	void SetUp() override {
		const std::string skip = StartGlRasterizer( window );
		if ( !skip.empty() ) {
			// The skip returns from SetUp and the test body does not run, but TearDown does, so
			// Kill is also called where no rasterizer was started.
			GTEST_SKIP() << skip;
		}
		Q_Rasterizer::SetCullMode( D3DCULL_NONE );
		s_triangle = Q_VertexBufferManager::CreateDynamicVertexBuffer( 3, 0x044, sizeof( ScreenVertex ), true );
		ASSERT_NE( s_triangle, nullptr );
		s_refills = 0;
		FillTriangle( 0 );
	}
	void TearDown() override {
		// The device draws into the window, so it goes first.
		Q_Rasterizer::Kill();
		window.reset();
	}

	void DrawFrame( uint32_t clearColor ) {
		Q_Color previous;
		Q_Rasterizer::SetClearColor( Q_Color( clearColor ), previous );
		Q_Rasterizer::ClearBuffers( 7 );
		Q_Rasterizer::SetCullMode( D3DCULL_NONE ); // a reset brings back the clockwise default
		Q_Rasterizer::BeginScene();
		Q_Rasterizer::DrawTriangleList( s_triangle, 1, 0 );
		Q_Rasterizer::EndScene();
	}

	// The screenshot's pixel (x, y from the top) as 0xRRGGBB.
	static uint32_t TgaPixel( const std::vector<uint8_t> &file, int x, int y ) {
		// For (2, 2) the row is 45 and the offset 18 + (45 * 64 + 2) * 3 = 8664. The sizes are
		// fixed, so this fits 64 x 48 pictures alone.
		const size_t   row = 47 - y; // rows are stored bottom to top
		const uint8_t *p = &file[18 + ( row * 64 + x ) * 3];
		return (uint32_t)p[2] << 16 | (uint32_t)p[1] << 8 | p[0];
	}

	std::vector<uint8_t> Screenshot( const char *name ) {
		Q_String path;
		path.AssignNarrow( name );
		// An old file would hide a failed save, since the read below would still find data.
		std::remove( name );
		EXPECT_TRUE( Q_Rasterizer::SaveScreenshot( path ) );
		std::ifstream		 in( name, std::ios::binary );
		// The extra parentheses keep this line from being parsed as a function declaration.
		std::vector<uint8_t> file( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
		std::remove( name );
		return file;
	}

	std::unique_ptr<RasterizerTestWindow> window;
};

TEST_F( GlRasterizerTest, DrawsAFrameAndTheScreenshotHoldsIt ) {
	DrawFrame( 0xFF400000 );
	const std::vector<uint8_t> file = Screenshot( "GlScreenshot0000.tga" );
	Q_Rasterizer::PresentScene();
	ASSERT_EQ( file.size(), 18u + 64u * 48u * 3u );
	// The triangle has its corners at (0, 0), (32, 0) and (0, 48). (2, 2) is inside and shows its
	// green, (60, 40) is outside and shows the clear colour.
	EXPECT_EQ( TgaPixel( file, 2, 2 ), 0x00FF00u );
	EXPECT_EQ( TgaPixel( file, 60, 40 ), 0x400000u );
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), -1 );
}

TEST_F( GlRasterizerTest, LostDeviceResetsRefillsAndDrawsAgain ) {
	Q_Rasterizer::SetRestoreCallback( FillTriangle, 0 );
	DrawFrame( 0xFF000040 );
	Q_Rasterizer::GetDevice()->DebugLoseDevice( 1 );
	Q_Rasterizer::PresentScene(); // lost
	Q_Rasterizer::PresentScene(); // still lost
	// This one refill is the direct call in SetUp; the callback adds the second after the reset,
	// when the vertices have to be written again.
	EXPECT_EQ( s_refills, 1 );
	Q_Rasterizer::PresentScene(); // reset, refill, present
	EXPECT_EQ( s_refills, 2 );
	EXPECT_FALSE( Q_Rasterizer::IsDeviceLost() );
	DrawFrame( 0xFF000040 );
	const std::vector<uint8_t> file = Screenshot( "GlScreenshot0001.tga" );
	ASSERT_EQ( file.size(), 18u + 64u * 48u * 3u );
	EXPECT_EQ( TgaPixel( file, 2, 2 ), 0x00FF00u );
	EXPECT_EQ( TgaPixel( file, 60, 40 ), 0x000040u );
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), -1 );
}

// Closing the window destroys it before the shell kills the rasterizer: the kill is safe, and nothing of the
// old device stays in the way of the next one.
TEST_F( GlRasterizerTest, WindowClosedBeforeKill ) {
	DrawFrame( 0xFF400000 );
	Q_Rasterizer::PresentScene();
	win::SendMessage( window->window, win::WM_CLOSE, 0, 0 );
	ASSERT_FALSE( win::IsWindow( window->window ) );
	// The handle no longer names a window, so it is dropped before the holder is destroyed.
	window->window = nullptr;
	Q_Rasterizer::Kill();

	window.reset();
	window = std::make_unique<RasterizerTestWindow>( "offscreen", 64, 48 );
	ASSERT_NE( window->window, nullptr );
	Q_RasterizerSettings settings;
	settings.modeIndex = 0;
	settings.displayFormat = 22;
	settings.depthFormat = 75;
	settings.windowed = true;
	settings.waitForVSync = false;
	ASSERT_TRUE( Q_Rasterizer::Init( settings, window->window ) );
	// Kill emptied the pools, so the old s_triangle is stale. FillTriangle looks the buffer up
	// through this global and needs the new handle first.
	s_triangle = Q_VertexBufferManager::CreateDynamicVertexBuffer( 3, 0x044, sizeof( ScreenVertex ), true );
	ASSERT_NE( s_triangle, nullptr );
	FillTriangle( 0 );
	DrawFrame( 0xFF000040 );
	const std::vector<uint8_t> file = Screenshot( "GlScreenshot0003.tga" );
	ASSERT_EQ( file.size(), 18u + 64u * 48u * 3u );
	EXPECT_EQ( TgaPixel( file, 2, 2 ), 0x00FF00u );
	EXPECT_EQ( TgaPixel( file, 60, 40 ), 0x000040u );
}

} // namespace

namespace {

// Runs without the fixture because it starts in full screen, so it has to call Kill itself on the
// paths that reach Init.
TEST( GlRasterizerFullScreenTest, FullScreenDrawsAtTheModeSize ) {
	SetDefaultBackend( BACKEND_OPENGL );
	RasterizerTestWindow window( "offscreen", 64, 48 );
	if ( window.window == nullptr || !win::IsOpenGLWindow( window.window ) ) {
		GTEST_SKIP() << "the offscreen video driver offers no OpenGL window here";
	}
	Q_RasterizerSettings settings;
	settings.modeIndex = 2;
	settings.displayFormat = 22;
	settings.depthFormat = 75;
	settings.windowed = false;
	settings.waitForVSync = false;
	if ( !Q_Rasterizer::Init( settings, window.window ) ) {
		Q_Rasterizer::Kill();
		GTEST_SKIP() << "no OpenGL 3.3 device on the offscreen driver";
	}
	uint32_t w = 0, h = 0;
	Q_Rasterizer::GetRenderAreaSize( w, h );
	// The size comes from mode 2, not from the 64 x 48 window.
	EXPECT_EQ( w, 640u );
	EXPECT_EQ( h, 480u );
	Q_Color previous;
	Q_Rasterizer::SetClearColor( Q_Color( 0xFF336699u ), previous );
	Q_Rasterizer::ClearBuffers( 7 );
	Q_Rasterizer::PresentScene();
	// a full-screen screenshot needs the 32-bit format, which the adapter offers here
	Q_String path;
	path.AssignNarrow( "GlScreenshot0002.tga" );
	EXPECT_TRUE( Q_Rasterizer::SaveScreenshot( path ) );
	std::ifstream		 in( "GlScreenshot0002.tga", std::ios::binary );
	std::vector<uint8_t> file( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
	std::remove( "GlScreenshot0002.tga" );
	ASSERT_EQ( file.size(), 18u + 640u * 480u * 3u );
	// The first stored pixel is the bottom left one, written blue, green, red: 0x336699 becomes 99
	// 66 33.
	EXPECT_EQ( file[18], 0x99 );
	EXPECT_EQ( file[19], 0x66 );
	EXPECT_EQ( file[20], 0x33 );
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), -1 );
	Q_Rasterizer::Kill();
}

} // namespace
