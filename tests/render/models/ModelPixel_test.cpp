#include <gtest/gtest.h>

#include "../RasterizerFixture.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "qz/SourceDir.h"
#include "platform/gfx/D3DTypes.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_RasterizerState.h"
#include "render/models/Q_ModelInstance.h"
#include "render/models/Q_ModelManager.h"
#include "tests/tools/EnginePath.h"
#include "tools/SampleData.h"
#include "tests/tools/SampleDataSet.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int	   WIDTH = 256;
constexpr int	   HEIGHT = 192;
constexpr int	   NEAR_PIXELS = 4;
constexpr uint32_t CLEAR_ALL = 1 | 2 | 4;
constexpr int32_t  SWORDSMAN = 1;

struct Rgb {
	int r, g, b;
};

// A 24- or 32-bit screenshot read back into rows from the top.
struct Frame {
	int				 width = 0, height = 0;
	std::vector<Rgb> pixels;

	bool Read( const std::vector<uint8_t> &file ) {
		if ( file.size() < 18 ) {
			return false;
		}
		width = file[12] | ( file[13] << 8 );
		height = file[14] | ( file[15] << 8 );
		const int  bytes = file[16] / 8;
		const bool fromTop = ( file[17] & 0x20 ) != 0;
		if ( bytes < 3 || file.size() < 18u + static_cast<size_t>( width * height * bytes ) ) {
			return false;
		}
		pixels.resize( static_cast<size_t>( width * height ) );
		for ( int y = 0; y < height; y++ ) {
			const int row = fromTop ? y : height - 1 - y;
			for ( int x = 0; x < width; x++ ) {
				const uint8_t *p = &file[18 + static_cast<size_t>( ( row * width + x ) * bytes )];
				pixels[static_cast<size_t>( y * width + x )] = { p[2], p[1], p[0] };
			}
		}
		return true;
	}
	Rgb At( int x, int y ) const { return pixels[static_cast<size_t>( y * width + x )]; }
};

// The sample swordsman drawn on OpenGL (offscreen driver) through its manager's batch, unlit, culling off,
// with a material that shows the tint, over a blue clear; bones are found on screen through the view and projection the frame sets.
class ModelPixelTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		dir = fs::temp_directory_path() / ( "qz_model_pixel_" + std::to_string( std::random_device{}() ) );
		std::string error;
		ASSERT_TRUE( CopySampleData( dir.string(), error ) ) << error;
	}
	static void TearDownTestSuite() {
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}
	void SetUp() override {
		fegetenv( &floatEnvironment ); // the rasterizer sets the engine's rounding
		gfx::SetDefaultBackend( gfx::BACKEND_OPENGL );
		window = std::make_unique<RasterizerTestWindow>( "offscreen", WIDTH, HEIGHT );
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
		SetFloatingPointMode();
		BuildSinCosTables();
		const char	   *kinds[] = { "Models", "Skeletons", "Meshes", "Weights" };
		Q_ArchiveHandle archives[NUM_MODEL_ARCHIVES] = {};
		for ( uint32_t i = 0; i < 4; i++ ) {
			archives[i] = OpenArchive( EnginePathOf( dir / ( std::string( "Archives/" ) + kinds[i] + "_Demo.ZAR" ) ), false );
			ASSERT_NE( archives[i], nullptr ) << kinds[i];
		}
		ASSERT_TRUE( manager.Init( archives, { 530, 6100, 1 }, &random, &random, &random, false ) );
		ASSERT_TRUE( instance.Init( SWORDSMAN, &manager, 0, nullptr, nullptr ) );
		started = true;
	}
	void TearDown() override {
		if ( started ) {
			instance.Release();
			manager.Kill();
			CloseAllArchives();
		}
		Q_Rasterizer::Kill();
		window.reset();
		fesetenv( &floatEnvironment );
	}

	// Poses the swordsman at a position of an animation (variant 0), at the world origin, and draws it seen
	// from `eye`.
	Frame DrawPose( int32_t animation, uint32_t time, const Q_Vector &eye, const Q_Vector &target ) {
		instance.SetAnimation( animation, 0, 0, false, 0, false, true );
		instance.SetTransform( time, Q_Matrix() );
		return DrawFrame( eye, target );
	}

	// Draws the swordsman as he stands.
	Frame DrawFrame( const Q_Vector &eye, const Q_Vector &target ) {
		Q_Rasterizer::SetViewMatrix( eye, target, Q_Vector( 0.0f, 0.0f, 1.0f ) );
		Q_Rasterizer::SetProjectionMatrix(
			Q_ProjectionParams( 0.6f, static_cast<float>( WIDTH ) / static_cast<float>( HEIGHT ), 0.5f, 50.0f ) );
		Q_Color previous;
		Q_Rasterizer::SetClearColor( Q_Color( 0.0f, 0.0f, 1.0f, 1.0f ), previous );
		Q_Rasterizer::ClearBuffers( CLEAR_ALL );
		Q_Rasterizer::BeginScene();
		Q_Rasterizer::EnableZBuffer( true );
		Q_Rasterizer::EnableZWrites( true );
		Q_Rasterizer::EnableFog( false );
		Q_Rasterizer::EnableLighting( false );
		Q_Rasterizer::EnableAlphaTest( false );
		Q_Rasterizer::EnableAlphaBlend( false );
		Q_Rasterizer::SetCullMode( 1 );
		// a unit material's tint stage: the vertex colour times the texture factor the instance's tint sets
		Q_Material tinted;
		tinted.SetDefaults();
		tinted.SetColorOperation( 0, gfx::D3DTOP_MODULATE );
		tinted.SetColorArgument1( 0, gfx::D3DTA_DIFFUSE );
		tinted.SetColorArgument2( 0, gfx::D3DTA_TFACTOR );
		instance.Draw( &tinted );
		manager.Flush();
		Q_Rasterizer::EndScene();
		// one file per test: ctest runs the tests of this file side by side in one folder
		const std::string name = std::string( "ModelPixel" ) + testing::UnitTest::GetInstance()->current_test_info()->name() + "0000.tga";
		const char		 *shot = name.c_str();
		Q_String		  path;
		path.AssignNarrow( shot );
		std::remove( shot );
		EXPECT_TRUE( Q_Rasterizer::SaveScreenshot( path ) );
		std::ifstream		 in( shot, std::ios::binary );
		std::vector<uint8_t> file( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
		std::remove( shot );
		Q_Rasterizer::PresentScene();
		Frame frame;
		EXPECT_TRUE( frame.Read( file ) );
		return frame;
	}

	// A model-space point on screen through the frame's view and projection (the world is the identity);
	// false off the screen or behind the eye.
	static bool Project( const Q_Vector &point, int &x, int &y ) {
		Q_Matrix viewProjection;
		viewProjection.Multiply( Q_Rasterizer::GetViewMatrix(), Q_Rasterizer::GetProjectionMatrix() );
		const Q_Matrix &m = viewProjection;
		const float		cx = point.x * m.m[0] + point.y * m.m[4] + point.z * m.m[8] + m.m[12];
		const float		cy = point.x * m.m[1] + point.y * m.m[5] + point.z * m.m[9] + m.m[13];
		const float		cw = point.x * m.m[3] + point.y * m.m[7] + point.z * m.m[11] + m.m[15];
		if ( !( cw > 0.0f ) ) {
			return false;
		}
		const float sx = ( cx / cw * 0.5f + 0.5f ) * static_cast<float>( WIDTH );
		const float sy = ( 0.5f - cy / cw * 0.5f ) * static_cast<float>( HEIGHT );
		if ( !( sx >= 0.0f && sx < static_cast<float>( WIDTH ) && sy >= 0.0f && sy < static_cast<float>( HEIGHT ) ) ) {
			return false;
		}
		x = static_cast<int>( sx );
		y = static_cast<int>( sy );
		return true;
	}

	static bool Near( const Rgb &a, const Rgb &b, int tolerance ) {
		return std::abs( a.r - b.r ) <= tolerance && std::abs( a.g - b.g ) <= tolerance && std::abs( a.b - b.b ) <= tolerance;
	}

	// Whether a pixel of the colour lies within NEAR_PIXELS of the point's projection.
	static bool ColourNear( const Frame &frame, const Q_Vector &point, const Rgb &colour, int tolerance ) {
		int px = 0, py = 0;
		if ( !Project( point, px, py ) ) {
			return false;
		}
		for ( int y = std::max( 0, py - NEAR_PIXELS ); y <= std::min( frame.height - 1, py + NEAR_PIXELS ); y++ ) {
			for ( int x = std::max( 0, px - NEAR_PIXELS ); x <= std::min( frame.width - 1, px + NEAR_PIXELS ); x++ ) {
				if ( Near( frame.At( x, y ), colour, tolerance ) ) {
					return true;
				}
			}
		}
		return false;
	}

	static fs::path						  dir;
	std::unique_ptr<RasterizerTestWindow> window;
	Q_Random							  random;
	Q_ModelManager						  manager;
	Q_ModelInstance						  instance;
	bool								  started = false;
	fenv_t								  floatEnvironment;
};

fs::path ModelPixelTest::dir;

const Rgb BODY = { 255, 255, 255 };
const Rgb RED = { 255, 0, 0 };
const Rgb GREEN = { 0, 255, 0 };
const Rgb CLEAR = { 0, 0, 255 };
const int TOLERANCE = 40;

// Seen from the side with a fixed camera: the root motion moves the swordsman across the frame, the
// attack swings the hand forward. Every bone's box shows at its projected centre, and at 0.75 of the
// walk nothing is left where the bones stood at 0.25.
TEST_F( ModelPixelTest, BoxesShowAtTheProjectedBonesOfEachPose ) {
	const Q_Vector eye( 6.0f, 1.0f, 1.0f ), target( 0.0f, 1.0f, 1.0f );
	struct Case {
		int32_t		animation;
		uint32_t	time; // ms from the start: walk 1.0 s, attack 0.8 s
		const char *name;
	} cases[] = {
		{ 0, 250, "walk 0.25" },
		{ 0, 750, "walk 0.75" },
		{ 3, 400, "attack 0.5" },
	};
	std::vector<Q_Vector> walkStart;
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		const Frame frame = DrawPose( c.animation, c.time, eye, target );
		ASSERT_EQ( frame.width, WIDTH );
		ASSERT_EQ( frame.height, HEIGHT );
		std::vector<Q_Vector> bones( instance.GetBoneCount() );
		for ( int32_t b = 0; b < static_cast<int32_t>( bones.size() ); b++ ) {
			instance.GetBonePosition( bones[b], b, true, Q_ModelInstance::POSE_DRAWN );
			EXPECT_TRUE( ColourNear( frame, bones[b], BODY, TOLERANCE ) ) << "bone " << b;
		}
		if ( c.time == 250 ) {
			walkStart = bones;
		} else if ( c.time == 750 ) {
			for ( size_t b = 0; b < walkStart.size(); b++ ) {
				EXPECT_FALSE( ColourNear( frame, walkStart[b], BODY, TOLERANCE ) ) << "bone " << b << " left behind";
			}
		} else {
			// the hand swings half a unit forward of where the walk carries it
			Q_Vector hand;
			instance.GetBonePosition( hand, 4, true, Q_ModelInstance::POSE_DRAWN );
			Q_Vector torso;
			instance.GetBonePosition( torso, 2, true, Q_ModelInstance::POSE_DRAWN );
			EXPECT_GT( hand.y - torso.y, 0.3f );
		}
	}
}

// Seen from behind: the banner's key track turns it from white at the start of the walk to red at its
// middle, where the body does not cover it.
TEST_F( ModelPixelTest, TheBannerIsRedAtTheMiddleOfTheWalk ) {
	struct Case {
		uint32_t time;
		Rgb		 colour;
	} cases[] = { { 0, BODY }, { 500, RED } };
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.time );
		const Frame frame = DrawPose( 0, c.time, Q_Vector( 0.0f, -6.0f, 1.3f ), Q_Vector( 0.0f, 1.0f, 1.3f ) );
		ASSERT_EQ( frame.width, WIDTH );
		Q_Vector root;
		instance.GetBonePosition( root, 0, true, Q_ModelInstance::POSE_DRAWN );
		// beside the torso's box, in the banner's upper half (its lower edge waves)
		const Q_Vector onBanner( root.x - 0.15f, root.y - 0.2f, root.z + 1.45f );
		int			   x = 0, y = 0;
		ASSERT_TRUE( Project( onBanner, x, y ) );
		EXPECT_TRUE( Near( frame.At( x, y ), c.colour, TOLERANCE ) )
			<< frame.At( x, y ).r << " " << frame.At( x, y ).g << " " << frame.At( x, y ).b;
		const Q_Vector beside( root.x - 0.5f, root.y - 0.2f, root.z + 1.45f );
		ASSERT_TRUE( Project( beside, x, y ) );
		EXPECT_TRUE( Near( frame.At( x, y ), CLEAR, TOLERANCE ) ) << "the banner ends at its edge";
	}
}

// The sword (the swordsman's child model, tinted green) shows at the projected hand; the attack lets go of
// it at 0.6, and it stays at its pixel while the swordsman is moved away.
TEST_F( ModelPixelTest, TheSwordFollowsTheHandUntilTheAttackLetsGo ) {
	ASSERT_EQ( instance.GetChildCount(), 1u );
	instance.GetChild( 0 )->SetTintColor( Q_Color( 0.0f, 1.0f, 0.0f, 1.0f ), false );
	const Q_Vector eye( 6.0f, 0.0f, 1.0f ), target( 0.0f, 0.0f, 1.0f );
	const Q_Vector blade( 0.0f, 0.0f, 0.3f ); // the sword's upper box, clear of the hand's
	auto		   bladeInWorld = [&]() {
		  Q_Vector p = blade;
		  p.TransformPoint( instance.GetChild( 0 )->GetWorldMatrix() );
		  return p;
	};
	Frame	 frame = DrawPose( 3, 400, eye, target ); // attack at 0.5
	Q_Vector hand;
	instance.GetBonePosition( hand, 4, true, Q_ModelInstance::POSE_DRAWN );
	const Q_Vector atHand = bladeInWorld();
	EXPECT_NEAR( atHand.x, hand.x, 1e-4f );
	EXPECT_NEAR( atHand.z, hand.z + 0.3f, 1e-4f );
	EXPECT_TRUE( ColourNear( frame, atHand, GREEN, TOLERANCE ) );

	instance.SetTransform( 560, Q_Matrix() ); // past the release at 0.6
	const Q_Vector released = bladeInWorld();
	frame = DrawFrame( eye, target );
	EXPECT_TRUE( ColourNear( frame, released, GREEN, TOLERANCE ) );

	Q_Matrix moved( Q_Vector( 0.0f, -1.5f, 0.0f ) );
	instance.SetTransform( 600, moved );
	frame = DrawFrame( eye, target );
	EXPECT_TRUE( ColourNear( frame, released, GREEN, TOLERANCE ) ) << "the released sword stays";
	Q_Vector movedHand = hand;
	movedHand.TransformPoint( moved );
	EXPECT_FALSE( ColourNear( frame, Q_Vector( movedHand.x, movedHand.y, movedHand.z + 0.3f ), GREEN, TOLERANCE ) );
}

} // namespace
