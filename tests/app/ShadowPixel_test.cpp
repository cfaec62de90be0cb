// The sun's stencil shadow on OpenGL (offscreen driver, skipped without OpenGL 3.3) through the game's render
// path: a box above a ground plane, the executable's shadow bindings, the time of day's sun and its shade.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "app/AppServices.h"
#include "app/ApplicationObject.h"
#include "app/GameInitialize.h"
#include "app/MainFrame.h"
#include "app/WinMain.h"
#include "main/ShadowBindings.h"
#include "platform/gfx/D3DTypes.h"
#include "render/device/Q_RasterizerDraw.h"
#include "render/device/Q_RasterizerState.h"
#include "render/shadows/Q_ShadowManager.h"
#include "terrain/TimeOfDay.h"
#include "tests/render/RasterizerFixture.h"
#include "tests/render/shadows/ShadowFixture.h"
#include "world/TimeOfDaySetUp.h"
#include "world/VisualModel.h"

namespace {

using namespace gfx;

// Lighting is off when the scene is drawn, so this grey should reach the screenshot unchanged; the
// test compares unshadowed pixels with its lower 24 bits exactly.
constexpr uint32_t GROUND = 0xFF808080;
constexpr uint32_t BOX = 0xFF2020C0;
const char		  *SHOT = "ShadowPixel0000.tga";

// The layout must match the D3DFVF_XYZ | D3DFVF_DIFFUSE format given to the vertex buffer: three
// floats and then a packed colour, 16 bytes in all.
struct ColouredVertex {
	float	 x, y, z;
	uint32_t colour;
};

// The scene and the captured image are file statics because the render hooks are captureless
// functions that cannot reach the fixture.
HQVERTEXBUFFER		 s_Scene = nullptr;
uint32_t			 s_SceneTriangles = 0;
std::vector<uint8_t> s_Shot;

// Used twice: as the frame's camera hook and directly by the test before it projects ground
// points. Both must set the same view, or the points would be looked up at the wrong pixels. The
// camera looks straight down from z = 10, and the 64 by 48 viewport fixes the image size that the
// pixel arithmetic relies on.
void ApplyCamera( bool ) {
	Q_Rasterizer::SetViewport( Q_Viewport( 0, 0, 64, 48, 0.0f, 1.0f ) );
	Q_Rasterizer::SetProjectionMatrix( Q_ProjectionParams( 1.2f, 64.0f / 48.0f, 1.0f, 100.0f ) );
	Q_Rasterizer::SetViewMatrix( Q_Vector( 0.0f, 0.0f, 10.0f ), Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 1.0f, 0.0f, 0.0f ) );
}

// Sets each state it depends on, so that earlier passes cannot change the result. Depth writes
// matter most: a stencil shadow is found by testing the shadow volume against the depth of the
// ground and the box.
void DrawScene( bool ) {
	const Q_Matrix identity;
	Q_Rasterizer::SetWorldMatrix( identity );
	Q_Rasterizer::SetDefaultMaterial();
	Q_Rasterizer::EnableLighting( false );
	Q_Rasterizer::EnableZBuffer( true );
	Q_Rasterizer::EnableZWrites( true );
	Q_Rasterizer::EnableAlphaBlend( false );
	Q_Rasterizer::SetCullMode( D3DCULL_NONE );
	Q_Rasterizer::DrawTriangleList( s_Scene, s_SceneTriangles, 0 );
}

// Keeps the whole file in s_Shot. The file is removed first so that an image left by an earlier
// run cannot be read, and a failed save leaves s_Shot as it was, which the test's size check then
// catches. The stream closes at the end of the inner block, before the second removal.
void Capture() {
	Q_String path;
	path.AssignNarrow( SHOT );
	std::remove( SHOT );
	if ( Q_Rasterizer::SaveScreenshot( path ) ) {
		std::ifstream in( SHOT, std::ios::binary );
		s_Shot.assign( std::istreambuf_iterator<char>( in ), std::istreambuf_iterator<char>() );
	}
	std::remove( SHOT );
}

class ShadowPixelTest : public ::testing::Test {
protected:
	void SetUp() override {
		const std::string skip = StartGlRasterizer( window );
		if ( !skip.empty() ) {
			GTEST_SKIP() << skip;
		}
		saved = g_AppServices;
		// Starts from an empty service table, so the frame runs with just the bindings and hooks
		// set below.
		g_AppServices = AppShellServices();
		BindTimeOfDayServices();
		BindShadows();
		g_AppServices.applyCamera = ApplyCamera;
		g_AppServices.drawMatteBoxes = [] { DrawScene( true ); }; // the first pass of the scene that draws
		g_AppServices.drawWeatherOverlay = Capture;				  // the pass right after the shade
		g_ApplicationObject.Reset();
		g_ApplicationObject.mayRender = 1;
		g_ApplicationObject.SetState( APP_STATE_LOCAL_GAME );
		g_MainFrame.Reset();
		g_FirstStepPending = 0;
		// TearDown also runs after a skipped SetUp. This flag tells it whether the globals were
		// replaced; without it a skip would copy the never-filled saved table over the real one.
		bound = true;
	}
	void TearDown() override {
		if ( bound ) {
			// The shadow manager goes first, while its function is still in the table and the
			// device still exists. The vertex buffer likewise goes before the rasterizer, and the
			// window last.
			if ( g_AppServices.killShadowManager != nullptr ) {
				g_AppServices.killShadowManager();
			}
			UnbindShadows();
			UnbindTimeOfDayServices();
			g_AppServices = saved;
			g_MainFrame.Reset();
			g_ApplicationObject.Reset();
			g_FirstStepPending = 1;
			Q_VertexBufferManager::DestroyVertexBuffer( s_Scene );
			s_Scene = nullptr;
		}
		Q_Rasterizer::Kill();
		window.reset();
	}

	// The ground quad at z = 0 and the box's triangles in the scene buffer.
	static void FillScene( const ShadowMesh &box ) {
		std::vector<ColouredVertex> v;
		const float					g = 20.0f;
		const float					ground[6][2] = { { -g, -g }, { g, -g }, { g, g }, { -g, -g }, { g, g }, { -g, g } };
		for ( const auto &c : ground ) {
			v.push_back( { c[0], c[1], 0.0f, GROUND } );
		}
		// Corners index into positions; they are expanded here because the scene is drawn as a
		// plain triangle list without an index buffer.
		for ( uint16_t i : box.corners ) {
			v.push_back( { box.positions[i].x, box.positions[i].y, box.positions[i].z, BOX } );
		}
		// Six ground vertices make two triangles; a box of 36 corners would bring the total to 42
		// / 3 = 14.
		s_SceneTriangles = static_cast<uint32_t>( v.size() / 3 );
		s_Scene = Q_VertexBufferManager::CreateStaticVertexBuffer( static_cast<uint32_t>( v.size() ), D3DFVF_XYZ | D3DFVF_DIFFUSE,
																   sizeof( ColouredVertex ), true );
		// A fatal assertion returns from this function alone, so the caller wraps the call in
		// ASSERT_NO_FATAL_FAILURE to stop the test too.
		ASSERT_NE( s_Scene, nullptr );
		void *data = Q_VertexBufferManager::GetVertexBuffer( s_Scene )->LockAll( 0 );
		ASSERT_NE( data, nullptr );
		std::memcpy( data, v.data(), v.size() * sizeof( ColouredVertex ) );
		Q_VertexBufferManager::GetVertexBuffer( s_Scene )->Unlock();
	}

	// The screenshot's pixel of a ground point as 0xRRGGBB.
	static uint32_t GroundPixel( float x, float y ) {
		// Needs the camera to be set and s_Shot to hold a complete image, since the index below is
		// not checked against its size.
		int32_t px = 0, py = 0;
		Q_Rasterizer::ProjectToScreen( Q_Vector( x, y, 0.0f ), px, py );
		px = std::clamp( px, 0, 63 );
		py = std::clamp( py, 0, 47 );
		// The image is stored bottom row first, after an 18-byte header, with three bytes per
		// pixel in blue, green, red order. Pixel (32, 24) is in row 47 - 24 = 23 and starts at
		// byte 18 + (23 * 64 + 32) * 3 = 4530.
		const size_t   row = 47 - static_cast<size_t>( py );
		const uint8_t *p = &s_Shot[18 + ( row * 64 + static_cast<size_t>( px ) ) * 3];
		return static_cast<uint32_t>( p[2] ) << 16 | static_cast<uint32_t>( p[1] ) << 8 | p[0];
	}

	AppShellServices					  saved;
	bool								  bound = false;
	std::unique_ptr<RasterizerTestWindow> window;
};

// The sun shines down and along +x: the box's shadow falls on the ground beside it and the shade darkens it there;
// the ground away from it keeps its colour.
TEST_F( ShadowPixelTest, TheSunsShadowDarkensTheGroundBesideTheBox ) {
	ASSERT_TRUE( Q_Rasterizer::HasStencilBuffer() );
	ASSERT_TRUE( g_AppServices.initShadowManager() );
	ASSERT_TRUE( g_TimeOfDayServices.createSunLight() );
	// The light moves one unit along x for each unit it falls. The box's corner at x -0.5, z 0.5
	// therefore lands at x 0, and the one at x 0.5, z 1.5 lands at x 2.
	g_TimeOfDayServices.updateSunLight( Q_Vector( -50.0f, 0.0f, 50.0f ), Q_Vector( 1.0f, 0.0f, -1.0f, 0.0f ), Q_ColorFloat(),
										Q_ColorFloat() );
	Q_ShadowLight *sun = g_VisualModelWorld.getSunShadowLight();
	ASSERT_NE( sun, nullptr );

	const ShadowMesh box = Cube( 0.5f, Q_Vector( 0.0f, 0.0f, 1.0f ) ); // z 0.5 .. 1.5
	ASSERT_NO_FATAL_FAILURE( FillScene( box ) );
	Q_ShadowEdgeList *edges = Q_ShadowManager::AcquireEdgeList();
	ASSERT_TRUE( box.Build( edges ) );
	Q_ShadowCaster *caster = Q_ShadowManager::AddCaster( sun, edges, nullptr, nullptr );
	ASSERT_NE( caster, nullptr );
	// The edge list describes how the box's corners connect; the caster holds where they are. The
	// copy does not resize, so the caster must already have room for each position.
	std::copy( box.positions.begin(), box.positions.end(), caster->positions.begin() );

	s_Shot.clear();
	g_MainFrame.RenderGame( 100 );
	ASSERT_EQ( s_Shot.size(), 18u + 64u * 48u * 3u ) << "the frame reached the pass after the shade";
	// Projection uses the current matrices, so the camera is applied again in case the rest of the
	// frame changed them.
	ApplyCamera( true );
	// the shadow on the ground spans x 0 .. 2 beside the box's x -0.5 .. 0.5
	const uint32_t inside = GroundPixel( 1.4f, 0.0f );
	// One point lies on the side facing the sun, the next at the shadow's x but well past its y
	// range of -0.5 to 0.5, so a shade spread over the whole screen would fail here.
	const uint32_t outside = GroundPixel( -3.0f, 0.0f );
	const uint32_t across = GroundPixel( 1.4f, 3.0f );
	EXPECT_EQ( outside, GROUND & 0xFFFFFFu );
	EXPECT_EQ( across, GROUND & 0xFFFFFFu );
	// Compares the red byte alone: the ground's 0x80 (128) must fall to between 33 and 79.
	EXPECT_LT( inside >> 16, 0x50u ) << std::hex << inside << ": darkened by the shade";
	EXPECT_GT( inside >> 16, 0x20u ) << std::hex << inside << ": a blend, not black";
	EXPECT_EQ( caster->active, 0 ) << "the sun's casters are deactivated after rendering";
	// The caster was made from the edge list, so it is removed before the list is released.
	Q_ShadowManager::RemoveCaster( caster, sun );
	Q_ShadowManager::ReleaseEdgeList( edges );
}

} // namespace
