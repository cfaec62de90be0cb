/*
 * Draws the sample swordsman through a model manager on a recording device and checks the calls
 * that arrive there. An instance's Draw hands its meshes to the manager and the manager's Flush
 * sends them on, so DrawAndFlush clears the call log, runs both and counts the indexed draws.
 * ModelDrawTest builds device, archives, manager and instance in that order; ModelLookDrawTest
 * adds the texture and material tables and makes the instance again. Tests then read the log or
 * the state left on the device, hiding the banner where a single draw has to remain.
 */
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
#include "render/device/Q_VertexBuffer.h"
#include "render/models/Q_ModelInstance.h"
#include "render/models/Q_ModelManager.h"
#include "tests/tools/EnginePath.h"
#include "tools/SampleData.h"
#include "tests/tools/SampleDataSet.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The swordsman drawn through a world manager's batch on the recording device.
class ModelDrawTest : public RecordingRasterizerTest {
protected:
	static void SetUpTestSuite() {
		// The random suffix keeps two runs on one machine out of each other's directory. The
		// derived suite runs this too and gets a directory of its own.
		dir = fs::temp_directory_path() / ( "qz_model_draw_" + std::to_string( std::random_device{}() ) );
		std::string error;
		ASSERT_TRUE( CopySampleData( dir.string(), error ) ) << error;
	}
	static void TearDownTestSuite() {
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		ASSERT_TRUE( Start() );
		SetFloatingPointMode();
		BuildSinCosTables();
		const char	   *kinds[] = { "Models", "Skeletons", "Meshes", "Weights" };
		Q_ArchiveHandle archives[NUM_MODEL_ARCHIVES] = {};
		for ( uint32_t i = 0; i < 4; i++ ) {
			archives[i] = OpenArchive( EnginePathOf( dir / ( std::string( "Archives/" ) + kinds[i] + "_Demo.ZAR" ) ), false );
			ASSERT_NE( archives[i], nullptr ) << kinds[i];
		}
		// One generator serves in all three roles because Init refuses a null one; no test here
		// tells them apart.
		ASSERT_TRUE( manager.Init( archives, { 530, 6100, 1 }, &random, &random, &random, false ) );
		ASSERT_TRUE( instance.Init( 1, &manager, 0, nullptr, nullptr ) );
	}
	void TearDown() override {
		// The instance holds counted entries of the manager's caches, so it lets go before the
		// manager is killed, and the device goes last.
		instance.Release();
		manager.Kill();
		CloseAllArchives();
		RecordingRasterizerTest::TearDown();
	}
	// Draws the instance and flushes; the indexed draws the flush made.
	size_t DrawAndFlush( const Q_Material *overrideMaterial = nullptr ) {
		Calls().Clear();
		instance.Draw( overrideMaterial );
		manager.Flush();
		return Calls().Count( gfx::OP_DRAWINDEXEDPRIMITIVE );
	}

	static fs::path dir;
	// Members are destroyed in reverse order, so the instance goes before the manager, and the
	// manager before the generator it points to.
	Q_Random		random;
	Q_ModelManager	manager;
	Q_ModelInstance instance;
};

fs::path ModelDrawTest::dir;

TEST_F( ModelDrawTest, AnEmptyFlushDrawsNothing ) {
	Calls().Clear();
	manager.Flush();
	EXPECT_EQ( Calls().Count( gfx::OP_DRAWINDEXEDPRIMITIVE ), 0u );
	EXPECT_EQ( Calls().Count( gfx::OP_DRAWPRIMITIVE ), 0u );
}

// Works through the switches on one instance, turning each back on before the next so that a count
// has one cause. No animation is set here and two meshes draw;
// TheTextureFactorIsTheTintTimesTheModulation sets one and counts the sword as a third.
TEST_F( ModelDrawTest, OnlyVisibleUsedAndDrawableMeshesQueueItems ) {
	EXPECT_EQ( DrawAndFlush(), 2u ); // body and banner
	instance.SetMeshVisible( 1, false );
	EXPECT_EQ( DrawAndFlush(), 1u );
	instance.SetMeshVisible( 1, true );
	instance.SetMeshVisible( 5, false ); // beyond the meshes: ignored
	EXPECT_EQ( DrawAndFlush(), 2u );
	instance.SetDrawMeshes( false );
	EXPECT_EQ( DrawAndFlush(), 0u );
	instance.SetDrawMeshes( true );
	Q_Material override;
	override.SetDefaults();
	EXPECT_EQ( DrawAndFlush( &override ), 2u );
	// Drawing a released instance queues nothing. TearDown releases it once more, so Release has
	// to bear a second call.
	instance.Release();
	EXPECT_EQ( DrawAndFlush(), 0u );
}

TEST_F( ModelDrawTest, TheDrawMatrixIsTheScaleInModelSpaceThenTheWorld ) {
	Q_Matrix world;
	world.SetRotationAxisAngleXYZDegrees( 0.0f, 0.0f, 1.0f, 90.0f );
	world.SetTranslationXYZ( 10.0f, 20.0f, 30.0f );
	instance.SetTransform( 0, world );
	instance.SetScale( Q_Vector( 2.0f, 3.0f, 4.0f ), false );
	// With the banner hidden the body is the last thing drawn, so the world matrix left in the
	// rasterizer is the body's.
	instance.SetMeshVisible( 1, false );
	ASSERT_EQ( DrawAndFlush(), 1u );
	const Q_Matrix &drawn = Q_Rasterizer::GetWorldMatrix();
	// model x (1, 0, 0) scaled to 2, turned onto y, then moved
	const float		x = drawn.m[0] + drawn.m[12];
	// Scaling first gives 1 x 2 = 2 along y, and 20 more is 22. Scaling after the turn would use
	// the y factor 3 and give 23.
	const float		y = drawn.m[1] + drawn.m[13];
	EXPECT_NEAR( x, 10.0f, 1e-4f );
	EXPECT_NEAR( y, 22.0f, 1e-4f );
	EXPECT_NEAR( drawn.m[10], 4.0f, 1e-4f ); // the rotation comes from the sine table
	// Floats near 30 are about 1.9e-6 apart, so this tolerance asks for the exact translation.
	EXPECT_NEAR( drawn.m[14], 30.0f, 1e-6f );
}

// The swordsman with his own material and textures (the sample texture and material tables open).
class ModelLookDrawTest : public ModelDrawTest {
protected:
	void SetUp() override {
		ModelDrawTest::SetUp();
		Q_TextureManager::InitTable( 3152, Open( "Textures" ) );
		Q_MaterialManager::InitSharedTable( 22, Open( "Materials" ) );
		// The base SetUp made the instance before the tables were open; it is made again so that
		// its material and textures are found.
		instance.Release();
		ASSERT_TRUE( instance.Init( 1, &manager, 0, nullptr, nullptr ) );
		ASSERT_NE( instance.GetSharedMaterial(), nullptr );
		ASSERT_NE( instance.GetTexture( 0 ), nullptr );
	}
	void TearDown() override {
		instance.Release();
		Q_MaterialManager::FreeSharedTable();
		Q_TextureManager::FreeTable();
		ModelDrawTest::TearDown();
	}
	static Q_ArchiveHandle Open( const char *kind ) {
		return OpenArchive( EnginePathOf( dir / ( std::string( "Archives/" ) + kind + "_Demo.ZAR" ) ), false );
	}

public:
	// The values a stage state of stage 0 was sent with during the last flush.
	std::vector<uint32_t> StageValues( uint32_t type ) {
		// Values come in the order sent; an empty result means the state was not sent for stage 0.
		std::vector<uint32_t> out;
		for ( const gfx::Call &c : Calls().Filter( gfx::OP_SETTEXTURESTAGESTATE ) ) {
			if ( c.args[0] == 0 && c.args[1] == type ) {
				out.push_back( c.args[2] );
			}
		}
		return out;
	}
	std::vector<uint32_t> TextureFactors() {
		std::vector<uint32_t> out;
		for ( const gfx::Call &c : Calls().Filter( gfx::OP_SETRENDERSTATE ) ) {
			if ( c.args[0] == gfx::D3DRS_TEXTUREFACTOR ) {
				out.push_back( c.args[1] );
			}
		}
		return out;
	}
	static bool Has( const std::vector<uint32_t> &values, uint32_t v ) {
		return std::find( values.begin(), values.end(), v ) != values.end();
	}
	// Reads the material left on the device by the last draw. Public because the case checks reach
	// it through a ModelLookDrawTest reference, which C++ does not allow a derived test to do with
	// a protected member.
	gfx::D3DMATERIAL9 DeviceMaterial() const {
		gfx::D3DMATERIAL9 m = {};
		EXPECT_EQ( Q_Rasterizer::GetDevice()->GetMaterial( &m ), gfx::D3D_OK );
		return m;
	}
};

// (a x b + 255) / 256 per channel of two packed colours.
uint32_t Modulated( uint32_t a, uint32_t b ) {
	uint32_t out = 0;
	for ( int shift = 0; shift < 32; shift += 8 ) {
		// Adding 255 before the division makes 0xFF neutral: ( 1 x 255 + 255 ) / 256 = 1, where
		// 255 / 256 alone would give 0. A zero channel still gives 255 / 256 = 0.
		out |= ( ( ( ( a >> shift ) & 0xFF ) * ( ( b >> shift ) & 0xFF ) + 255 ) / 256 ) << shift;
	}
	return out;
}

// What the instance's records and setters send through its own material, and what an override hides.
TEST_F( ModelLookDrawTest, RecordsReachTheDeviceOnlyThroughTheOwnMaterial ) {
	const uint32_t CONSTANT = 0x11223344u;
	const uint32_t DIFFUSE = 0xFF336699u;
	struct Case {
		const char								  *name;
		std::function<void( Q_ModelInstance & )>   set;
		bool									   override;
		std::function<void( ModelLookDrawTest & )> check;
	} cases[] = {
		{ "stage value is the stage constant", []( Q_ModelInstance &m ) { m.SetStageValue( 0, 0x11223344 ); }, false,
		  [&]( ModelLookDrawTest &t ) { EXPECT_TRUE( Has( t.StageValues( gfx::D3DTSS_CONSTANT ), CONSTANT ) ); } },
		{ "a UV offset turns the stage's transform on", []( Q_ModelInstance &m ) { m.SetUVOffset( 0, 0.25f, 0.0f ); }, false,
		  []( ModelLookDrawTest &t ) { EXPECT_TRUE( Has( t.StageValues( gfx::D3DTSS_TEXTURETRANSFORMFLAGS ), gfx::D3DTTFF_COUNT2 ) ); } },
		{ "diffuse colour of mode 0 is the material's", []( Q_ModelInstance &m ) { m.SetDiffuseColor( 0, Q_Color( 0xFF336699u ), false ); },
		  false,
		  []( ModelLookDrawTest &t ) {
			  const gfx::D3DMATERIAL9 m = t.DeviceMaterial();
			  EXPECT_NEAR( m.Diffuse.r, 0x33 / 255.0f, 1e-3f );
			  EXPECT_NEAR( m.Diffuse.b, 0x99 / 255.0f, 1e-3f );
		  } },
		{ "opacity of mode 0 is the material's alpha", []( Q_ModelInstance &m ) { m.SetOpacity( 0, 0.25f, false ); }, false,
		  []( ModelLookDrawTest &t ) {
			  const gfx::D3DMATERIAL9 m = t.DeviceMaterial();
			  EXPECT_FLOAT_EQ( m.Diffuse.a, 0.25f );
			  EXPECT_FLOAT_EQ( m.Diffuse.r, 1.0f );
		  } },
		{ "an override ignores stage values, offsets and colours",
		  [&]( Q_ModelInstance &m ) {
			  m.SetStageValue( 0, static_cast<int32_t>( CONSTANT ) );
			  m.SetUVOffset( 0, 0.25f, 0.0f );
			  m.SetDiffuseColor( 0, Q_Color( DIFFUSE ), false );
		  },
		  true,
		  [&]( ModelLookDrawTest &t ) {
			  EXPECT_FALSE( Has( t.StageValues( gfx::D3DTSS_CONSTANT ), CONSTANT ) );
			  EXPECT_FALSE( Has( t.StageValues( gfx::D3DTSS_TEXTURETRANSFORMFLAGS ), gfx::D3DTTFF_COUNT2 ) );
			  // The override's own blue is 1.0; the instance's colour would have left 0x99 / 255 =
			  // 0.6.
			  EXPECT_FLOAT_EQ( t.DeviceMaterial().Diffuse.b, 1.0f );
		  } },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		instance.Release();
		ASSERT_TRUE( instance.Init( 1, &manager, 0, nullptr, nullptr ) );
		c.set( instance );
		instance.SetMeshVisible( 1, false );
		Q_Material override;
		override.SetDefaults();
		ASSERT_EQ( DrawAndFlush( c.override ? &override : nullptr ), 1u );
		c.check( *this );
	}
}

// The texture factor of a mesh is its tint times its key-track modulation, (a x b + 255) / 256: white
// modulation keeps the tint exactly, the banner's red at the middle of the walk keeps only red and alpha.
TEST_F( ModelLookDrawTest, TheTextureFactorIsTheTintTimesTheModulation ) {
	const uint32_t tint = 0x80FF4001u;
	instance.SetTintColor( Q_Color( tint ), false );
	instance.SetAnimation( 0, 0, 0, false, 0, false, false );
	instance.SetTransform( 510, Q_Matrix() );
	// The factor checks below rest on the banner being pure red at this time, so a change in the
	// sample animation stops the test here.
	ASSERT_EQ( instance.GetMeshColors( 1 )->tintModulation.value, 0xFFFF0000u );
	ASSERT_EQ( DrawAndFlush(), 3u ); // body, banner and the sword in the hand (untinted)
	const std::vector<uint32_t> factors = TextureFactors();
	EXPECT_TRUE( Has( factors, tint ) ) << "the body";
	EXPECT_TRUE( Has( factors, Modulated( tint, 0xFFFF0000u ) ) ) << "the banner";
	// Alpha 0x80: ( 128 x 255 + 255 ) / 256 = 128. Green 0x40: ( 64 x 0 + 255 ) / 256 = 0.
	EXPECT_EQ( Modulated( tint, 0xFFFF0000u ), 0x80FF0000u );
}

} // namespace

// An unskinned mesh whose positions do not change between frames keeps its filled buffer; after the device
// buffers were lost, or for an instance made again, the first frame fills them.
TEST_F( ModelDrawTest, UnchangedPositionsAreNotWrittenAgain ) {
	Q_Matrix world;
	world.SetTranslationXYZ( 1.0f, 2.0f, 0.0f );
	// Runs one frame at time t and returns its buffer locks. Two draws are expected each time, so
	// fewer locks cannot come from a mesh left out.
	auto frameLocks = [&]( uint32_t t ) {
		instance.SetTransform( t, world );
		Calls().Clear();
		instance.Draw( nullptr );
		manager.Flush();
		EXPECT_EQ( Calls().Count( gfx::OP_DRAWINDEXEDPRIMITIVE ), 2u );
		return Calls().Count( gfx::OP_LOCK );
	};
	const size_t first = frameLocks( 0 );
	ASSERT_GT( first, 0u ) << "the first frame fills the instance buffers";
	EXPECT_LT( frameLocks( 0 ), first ) << "the same frame again leaves the positions as they are";
	EXPECT_LT( frameLocks( 16 ), first );
	// Stands for a lost and restored device: the contents are gone though the positions are
	// unchanged, so comparing positions alone must not skip the fill.
	Q_VertexBufferManager::ReleaseAll();
	Q_VertexBufferManager::RestoreAll();
	EXPECT_EQ( frameLocks( 16 ), first ) << "a restored buffer is filled again";
	instance.Release();
	ASSERT_TRUE( instance.Init( 1, &manager, 0, nullptr, nullptr ) );
	EXPECT_EQ( frameLocks( 32 ), first ) << "new buffers are filled";
}
