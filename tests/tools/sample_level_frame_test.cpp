#include <gtest/gtest.h>

#include "tests/render/RasterizerFixture.h"
#include "tests/tools/EnginePath.h"
#include "qz/SourceDir.h"

#include "app/AppServices.h"
#include "app/ResourceArchives.h"
#include "base/Q_ArchiveList.h"
#include "base/Q_File.h"
#include "base/Q_TextTable.h"
#include "database/DatLoader.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerDraw.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_TextureManager.h"
#include "terrain/Q_Terrain.h"
#include "terrain/Q_TerrainList.h"
#include "terrain/Q_WaterList.h"
#include "tools/SampleData.h"
#include "tools/SampleLevel.h"
#include "world/Level.h"
#include "world/LevelSetUp.h"
#include "tests/tools/SampleDataSet.h"

#include <cfenv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const uint32_t CLEAR_ALL = 1 | 2 | 4;
const uint32_t CLOUD_TEXTURE = 197; // the weather's cloud base stands in for its cloud layer
const int	   WIDTH = 64;

// A fixed overview of the whole level: the eye south of its south edge, a quarter of its depth out and three
// quarters of it up, looking at the ground in the middle, over the whole render area.
void ApplyOverview() {
	const Q_Terrain *terrain = g_LevelTerrain;
	uint32_t		 width = 0, height = 0;
	Q_Rasterizer::GetRenderAreaSize( width, height );
	if ( terrain == nullptr || width == 0 || height == 0 ) {
		return;
	}
	const Q_Vector &o = terrain->GetOrigin();
	const float		depth = terrain->GetWorldHeight();
	const float		cx = o.x + terrain->GetWorldWidth() * 0.5f;
	const float		cy = o.y + depth * 0.5f;
	const Q_Vector	target( cx, cy, o.z + terrain->GetHeightAt( cx, cy ), 0.0f );
	const Q_Vector	eye( cx, o.y - depth * 0.25f, target.z + depth * 0.75f, 0.0f );
	Q_Rasterizer::SetViewport( Q_Viewport( 0, 0, width, height, 0.0f, 1.0f ) );
	const float farPlane = ( terrain->GetWorldWidth() + depth ) * 2.0f;
	Q_Rasterizer::SetProjectionMatrix( Q_ProjectionParams( 1.2f, (float)width / (float)height, 1.0f, farPlane ) );
	Q_Rasterizer::SetViewMatrix( eye, target, Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f ) );
}
const int HEIGHT = 48;

// The built sample data set on OpenGL (offscreen driver): its level loaded into the game's level with the
// level bindings of the game (terrain sources, overview camera and light), the texture and material
// tables over the built archives.
class SampleLevelFrameTest : public testing::Test {
protected:
	void SetUp() override {
		fegetenv( &floatEnvironment ); // the rasterizer sets the engine's rounding
		const std::string skip = StartGlRasterizer( window );
		if ( !skip.empty() ) {
			GTEST_SKIP() << skip;
		}
		static int serial = 0;
		dir = fs::temp_directory_path() /
			  ( "qz_sample_frame_" + std::to_string( std::random_device{}() ) + "_" + std::to_string( serial++ ) );
		std::string error;
		ASSERT_TRUE( CopySampleData( dir.string(), error ) ) << error;
		ASSERT_TRUE( DatLoader::Load( EnginePathOf( dir / "Database" / "Korvo.tzp" ) ) );
		for ( int i = 0; i < SAMPLE_NUM_ARCHIVES; i++ ) {
			const std::string kind = SampleArchiveKind( i );
			if ( kind == "Levels" || kind == "Textures" || kind == "Materials" ) {
				Q_ArchiveHandle handle = OpenArchive( EnginePathOf( dir / SampleArchivePath( i ) ), false );
				ASSERT_NE( handle, nullptr ) << kind;
				( kind == "Levels" ? levels : kind == "Textures" ? textures :
																   g_ResourceArchives[ARCHIVE_MATERIALS] ) = handle;
			}
		}
		Q_TextureManager::InitTable( 3152, textures );
		Q_MaterialManager::InitSharedTable( 22, g_ResourceArchives[ARCHIVE_MATERIALS] );
		g_TerrainList.Init( nullptr );
		g_WaterList.Init( nullptr, nullptr );
		BindLevelSetUp();
		started = true;
	}
	void TearDown() override {
		if ( started ) {
			g_Level.Unload();
			g_WaterList.Clear();
			g_TerrainList.Clear();
			UnbindLevelSetUp();
			Q_TextureManager::FreeTable();
			Q_MaterialManager::FreeSharedTable();
			g_ResourceArchives[ARCHIVE_MATERIALS] = nullptr;
			ShutdownTextTables();
			InitTextTablePool();
			DatLoader::Unload();
			CloseAllArchives();
		}
		Q_Rasterizer::Kill();
		window.reset();
		std::error_code ignored;
		fs::remove_all( dir, ignored );
		fesetenv( &floatEnvironment );
	}

	bool LoadSampleLevel() {
		Q_String name;
		name.AssignNarrow( SAMPLE_LEVEL_NAME );
		Q_File file;
		return file.OpenReadFrom( name, levels ) && g_Level.LoadFromFile( file );
	}

	// The terrain part of the game's world frame: camera pass, clear, the time-of-day light, the
	// terrain's visibility and its draw with the render states the frame sets for it.
	std::vector<uint8_t> DrawTerrainFrame() {
		ApplyOverview();
		Q_Color previous;
		Q_Rasterizer::SetClearColor( Q_Color( 0.0f, 0.0f, 0.0f, 1.0f ), previous );
		Q_Rasterizer::ClearBuffers( CLEAR_ALL );
		Q_Rasterizer::BeginScene();
		Q_Rasterizer::EnableZBuffer( true );
		Q_Rasterizer::EnableZWrites( true );
		Q_Rasterizer::EnableFog( false );
		Q_Rasterizer::EnableLighting( true );
		Q_Rasterizer::EnableAlphaTest( false );
		Q_Rasterizer::EnableAlphaBlend( true );
		Q_Rasterizer::SetCullMode( 2 );
		g_AppServices.setUpTimeOfDayLight();
		g_LevelTerrain->UpdateVisibility();
		g_TerrainList.DrawAll();
		Q_Rasterizer::EndScene();
		const char *shot = "SampleLevelFrame0000.tga";
		Q_String	path;
		path.AssignNarrow( shot );
		std::remove( shot );
		EXPECT_TRUE( Q_Rasterizer::SaveScreenshot( path ) );
		std::ifstream		 in( shot, std::ios::binary );
		std::vector<uint8_t> file( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
		std::remove( shot );
		return file;
	}

	// Pixels of the 24-bit screenshot that are not black, and of those the ones green leads.
	static void CountPixels( const std::vector<uint8_t> &file, int &lit, int &green ) {
		lit = green = 0;
		for ( size_t p = 18; p + 2 < file.size(); p += 3 ) {
			const int b = file[p], g = file[p + 1], r = file[p + 2];
			if ( r + g + b > 24 ) {
				lit++;
				green += g > r && g > b ? 1 : 0;
			}
		}
	}

	std::unique_ptr<RasterizerTestWindow> window;
	fs::path							  dir;
	Q_ArchiveHandle						  levels = nullptr;
	Q_ArchiveHandle						  textures = nullptr;
	bool								  started = false;
	fenv_t								  floatEnvironment;
};

} // namespace

// The overview of the sample valley fills the frame with its lit, textured meadow: a black frame (no
// camera, no terrain materials or textures, an unlit terrain) fails.
TEST_F( SampleLevelFrameTest, OverviewShowsTheLitTerrain ) {
	ASSERT_TRUE( LoadSampleLevel() );
	ASSERT_NE( g_LevelTerrain, nullptr );
	g_Level.SetCloudTexture( Q_TextureManager::GetTexture( CLOUD_TEXTURE ) );

	const std::vector<uint8_t> file = DrawTerrainFrame();
	ASSERT_EQ( file.size(), 18u + WIDTH * HEIGHT * 3u );
	int lit = 0, green = 0;
	CountPixels( file, lit, green );
	EXPECT_GT( lit, WIDTH * HEIGHT / 2 ) << "most of the frame shows the terrain";
	EXPECT_GT( green, lit / 2 ) << "the meadow's grass leads";
	Q_Rasterizer::PresentScene();
}
