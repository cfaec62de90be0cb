#include <gtest/gtest.h>

#include "../RasterizerFixture.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_CpuInfo.h"
#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "qz/SourceDir.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_TextureManager.h"
#include "render/models/Q_ModelInstance.h"
#include "render/models/Q_ModelManager.h"
#include "tests/tools/EnginePath.h"
#include "tools/SampleData.h"
#include "tools/SampleTextures.h"
#include "tests/tools/SampleDataSet.h"

#include <algorithm>
#include <cfenv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int	   SIZE = 256;
constexpr uint32_t CLEAR_ALL = 1 | 2 | 4;
constexpr int32_t  SWORDSMAN = 1;

struct Rgb {
	int r, g, b;
};

Rgb RgbOf( uint32_t argb ) {
	return { static_cast<int>( ( argb >> 16 ) & 0xFF ), static_cast<int>( ( argb >> 8 ) & 0xFF ), static_cast<int>( argb & 0xFF ) };
}

bool Near( const Rgb &a, const Rgb &b, int tolerance ) {
	return std::abs( a.r - b.r ) <= tolerance && std::abs( a.g - b.g ) <= tolerance && std::abs( a.b - b.b ) <= tolerance;
}

std::ostream &operator<<( std::ostream &out, const Rgb &c ) {
	return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// A 24- or 32-bit TGA read back into rows from the top; empty when the file is not one.
std::vector<Rgb> ReadTga( const fs::path &path, int &width, int &height ) {
	std::ifstream		 in( path, std::ios::binary );
	std::vector<uint8_t> file( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
	std::vector<Rgb>	 pixels;
	if ( file.size() < 18 ) {
		return pixels;
	}
	width = file[12] | ( file[13] << 8 );
	height = file[14] | ( file[15] << 8 );
	const int  bytes = file[16] / 8;
	const bool fromTop = ( file[17] & 0x20 ) != 0;
	if ( bytes < 3 || file.size() < 18u + static_cast<size_t>( width * height * bytes ) ) {
		return pixels;
	}
	pixels.resize( static_cast<size_t>( width * height ) );
	for ( int y = 0; y < height; y++ ) {
		const int row = fromTop ? y : height - 1 - y;
		for ( int x = 0; x < width; x++ ) {
			const uint8_t *p = &file[18 + static_cast<size_t>( ( row * width + x ) * bytes )];
			pixels[static_cast<size_t>( y * width + x )] = { p[2], p[1], p[0] };
		}
	}
	return pixels;
}

// The sample swordsman in his created pose with his own material (unlit cells, the tint as the texture
// factor) and textures on OpenGL (offscreen driver), seen from the front with a fixed camera. Lighting
// stays on: the material must not read it.
class ModelCellPixelTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		dir = fs::temp_directory_path() / ( "qz_model_cells_" + std::to_string( std::random_device{}() ) );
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
		window = std::make_unique<RasterizerTestWindow>( "offscreen", SIZE, SIZE );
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
		started = true;
		SetFloatingPointMode();
		BuildSinCosTables();
		Q_TextureManager::InitTable( 3152, Open( "Textures" ) );
		Q_MaterialManager::InitSharedTable( 22, Open( "Materials" ) );
		const char	   *kinds[] = { "Models", "Skeletons", "Meshes", "Weights" };
		Q_ArchiveHandle archives[NUM_MODEL_ARCHIVES] = {};
		for ( uint32_t i = 0; i < 4; i++ ) {
			archives[i] = Open( kinds[i] );
			ASSERT_NE( archives[i], nullptr ) << kinds[i];
		}
		ASSERT_TRUE( manager.Init( archives, { 530, 6100, 1 }, &random, &random, &random, false ) );
		ASSERT_TRUE( instance.Init( SWORDSMAN, &manager, 0, nullptr, nullptr ) );
		instance.SetTransform( 0, Q_Matrix() );
	}
	void TearDown() override {
		if ( started ) {
			instance.Release();
			manager.Kill();
			Q_MaterialManager::FreeSharedTable();
			Q_TextureManager::FreeTable();
			CloseAllArchives();
		}
		Q_Rasterizer::Kill();
		window.reset();
		fesetenv( &floatEnvironment );
	}
	static Q_ArchiveHandle Open( const char *kind ) {
		return OpenArchive( EnginePathOf( dir / ( std::string( "Archives/" ) + kind + "_Demo.ZAR" ) ), false );
	}

	// Draws the instance from the fixed camera and reads the frame back through a screenshot named after
	// the test (and `name`) in the suite's folder.
	void Draw( const char *name ) {
		Q_Rasterizer::SetViewMatrix( Q_Vector( 0.0f, 5.0f, 0.85f ), Q_Vector( 0.0f, 0.0f, 0.85f ), Q_Vector( 0.0f, 0.0f, 1.0f ) );
		Q_Rasterizer::SetProjectionMatrix( Q_ProjectionParams( 0.6f, 1.0f, 0.5f, 50.0f ) );
		Q_Color previous;
		Q_Rasterizer::SetClearColor( Q_Color( CLEAR_COLOR ), previous );
		Q_Rasterizer::ClearBuffers( CLEAR_ALL );
		Q_Rasterizer::BeginScene();
		Q_Rasterizer::EnableZBuffer( true );
		Q_Rasterizer::EnableZWrites( true );
		Q_Rasterizer::EnableFog( false );
		Q_Rasterizer::EnableLighting( true );
		Q_Rasterizer::EnableAlphaTest( false );
		Q_Rasterizer::EnableAlphaBlend( false );
		Q_Rasterizer::SetCullMode( 1 );
		instance.Draw( nullptr );
		manager.Flush();
		Q_Rasterizer::EndScene();
		const fs::path shot =
			dir / ( std::string( "ModelCellPixel" ) + testing::UnitTest::GetInstance()->current_test_info()->name() + name + ".tga" );
		EXPECT_TRUE( Q_Rasterizer::SaveScreenshot( EnginePathOf( shot ) ) );
		Q_Rasterizer::PresentScene();
		pixels = ReadTga( shot, width, height );
		ASSERT_EQ( width, SIZE );
		ASSERT_EQ( height, SIZE );
	}

	// The drawn pixel of bone b's box centre (the box sits on its bone in the created pose).
	Rgb AtBone( int32_t b ) const {
		Q_Vector centre;
		instance.GetBonePosition( centre, b, true, Q_ModelInstance::POSE_DRAWN );
		Q_Matrix viewProjection;
		viewProjection.Multiply( Q_Rasterizer::GetViewMatrix(), Q_Rasterizer::GetProjectionMatrix() );
		const Q_Matrix &m = viewProjection;
		const float		cx = centre.x * m.m[0] + centre.y * m.m[4] + centre.z * m.m[8] + m.m[12];
		const float		cy = centre.x * m.m[1] + centre.y * m.m[5] + centre.z * m.m[9] + m.m[13];
		const float		cw = centre.x * m.m[3] + centre.y * m.m[7] + centre.z * m.m[11] + m.m[15];
		const int		x = static_cast<int>( ( cx / cw * 0.5f + 0.5f ) * SIZE );
		const int		y = static_cast<int>( ( 0.5f - cy / cw * 0.5f ) * SIZE );
		EXPECT_TRUE( x >= 0 && x < width && y >= 0 && y < height ) << "bone " << b << " off the frame";
		return pixels[static_cast<size_t>( std::clamp( y, 0, height - 1 ) * width + std::clamp( x, 0, width - 1 ) )];
	}
	// Every corner pixel has the clear colour.
	void ExpectClearCorners() const {
		for ( const int corner : { 0, width - 1, ( height - 1 ) * width, height * width - 1 } ) {
			EXPECT_TRUE( Near( pixels[static_cast<size_t>( corner )], RgbOf( CLEAR_COLOR ), 2 ) ) << "corner " << corner;
		}
	}

	static constexpr uint32_t			  CLEAR_COLOR = 0xFF4080C0;
	static constexpr int32_t			  TORSO = 2; // in front of the banner, which shows without the body
	static fs::path						  dir;
	std::unique_ptr<RasterizerTestWindow> window;
	Q_Random							  random;
	Q_ModelManager						  manager;
	Q_ModelInstance						  instance;
	bool								  started = false;
	fenv_t								  floatEnvironment;
	std::vector<Rgb>					  pixels;
	int									  width = 0, height = 0;
};

fs::path ModelCellPixelTest::dir;

// Each bone's box shows a cell's colour at its centre, the tint 0xFF808080 halves every channel, and the
// corners keep the clear colour.
TEST_F( ModelCellPixelTest, EachBoxShowsItsCellColourAndTheTintScalesIt ) {
	ASSERT_EQ( instance.GetMaterialIndex(), 0 );
	ASSERT_NE( instance.GetSharedMaterial(), nullptr );
	ASSERT_NE( instance.GetTexture( 0 ), nullptr );
	struct Case {
		const char *name;
		uint32_t	tint;
		int			tolerance;
	} cases[] = { { "White", 0xFFFFFFFF, 4 }, { "Half", 0xFF808080, 2 } };
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		instance.SetTintColor( Q_Color( c.tint ), false );
		Draw( c.name );
		ExpectClearCorners();
		// the model's part boxes take cells of their own: a bone's centre shows one of the sheet's cells (the root,
		// on the ground between the feet, has no box)
		const int scale = static_cast<int>( ( c.tint >> 16 ) & 0xFF );
		for ( int32_t b = 1; b < static_cast<int32_t>( instance.GetBoneCount() ); b++ ) {
			bool seen = false;
			for ( uint32_t k = 0; k < SAMPLE_CELL_COLUMNS * SAMPLE_CELL_ROWS && !seen; k++ ) {
				const Rgb cell = RgbOf( SampleCellColor( k ) );
				seen = Near( AtBone( b ), { cell.r * scale / 255, cell.g * scale / 255, cell.b * scale / 255 }, c.tolerance );
			}
			EXPECT_TRUE( seen ) << "bone " << b << " " << AtBone( b ) << " shows no cell's colour";
		}
	}
}

// Without the body (hidden, or at a detail level that has no mesh) the box centres keep the clear colour.
TEST_F( ModelCellPixelTest, NoBodyLeavesTheClearColour ) {
	struct Case {
		const char *name;
		bool		hideBody;
		int32_t		detailLevel;
	} cases[] = { { "Hidden", true, 0 }, { "Level3", false, 3 } };
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		instance.SetMeshVisible( 0, !c.hideBody );
		instance.SetDetailLevel( c.detailLevel, 0, false, false );
		Draw( c.name );
		ExpectClearCorners();
		for ( int32_t b = 0; b < static_cast<int32_t>( instance.GetBoneCount() ); b++ ) {
			if ( b == TORSO && c.hideBody ) {
				EXPECT_FALSE( Near( AtBone( b ), RgbOf( CLEAR_COLOR ), 4 ) ) << "the banner behind the torso";
			} else {
				EXPECT_TRUE( Near( AtBone( b ), RgbOf( CLEAR_COLOR ), 2 ) ) << "bone " << b << " " << AtBone( b );
			}
		}
	}
}

} // namespace
