// The weather's drawing side on the recording device with a small textures archive: the cloud layer through
// texture locks, the matte boxes' order and refusals, and the sky dome set-up.

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/Q_ArchiveList.h"
#include "base/Q_PathString.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_TextureManager.h"
#include "terrain/MatteBoxList.h"
#include "terrain/Q_Terrain.h"
#include "terrain/Sky.h"
#include "terrain/WeatherSystem.h"
#include "tests/render/RasterizerFixture.h"
#include "tools/ArchiveWriter.h"
#include "tools/ByteSink.h"
#include "tools/SampleWeather.h"
#include "tests/persist/RecordFiles.h"

namespace {

// A bottom-to-top 32-bit TGA with 8 alpha bits; texels given as A8R8G8B8 words, top row first.
std::vector<uint8_t> Tga( uint32_t w, uint32_t h, const std::vector<uint32_t> &texels ) {
	std::vector<uint8_t> file( 18, 0 );
	file[2] = 2;
	file[12] = static_cast<uint8_t>( w );
	file[14] = static_cast<uint8_t>( h );
	file[16] = 32;
	file[17] = 8;
	for ( uint32_t y = h; y-- > 0; ) {
		for ( uint32_t x = 0; x < w; x++ ) {
			const uint32_t t = texels[y * w + x];
			file.push_back( static_cast<uint8_t>( t ) );
			file.push_back( static_cast<uint8_t>( t >> 8 ) );
			file.push_back( static_cast<uint8_t>( t >> 16 ) );
			file.push_back( static_cast<uint8_t>( t >> 24 ) );
		}
	}
	return file;
}

// The recording rasterizer with a textures table of 200 entries: 197 the cloud base (red 200, 0, 255, 90),
// 3 to 12 small matte textures, the rest unused.
class WeatherRender : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		ASSERT_TRUE( Start() );
		dir = std::filesystem::temp_directory_path() / ( "qz_weather_" + std::to_string( std::random_device{}() ) );
		std::filesystem::create_directories( dir );
		ArchiveWriter writer;
		for ( uint32_t i = 0; i < 200; i++ ) {
			if ( i == 197 ) {
				const std::vector<uint8_t> tga = Tga( 2, 2, { 0xFFC80000u, 0xFF000000u, 0xFFFF0000u, 0xFF5A0000u } );
				writer.AddEntry( "clouds.tga", tga.data(), tga.size() );
			} else if ( i >= 3 && i <= 12 ) {
				const std::vector<uint8_t> tga = Tga( 1, 1, { 0xFF808080u } );
				writer.AddEntry( "matte" + std::to_string( i ) + ".tga", tga.data(), tga.size() );
			} else {
				writer.AddUnusedEntry();
			}
		}
		const std::string host = ( dir / "Textures.ZAR" ).string();
		ASSERT_TRUE( writer.Write( host ) );
		std::string engine = host;
		for ( char &c : engine ) {
			c = c == '/' ? '\\' : c;
		}
		Q_PathString path;
		path.AssignNarrow( engine.c_str() );
		archive = OpenArchive( path, false );
		ASSERT_NE( archive, nullptr );
		Q_TextureManager::InitTable( 200, archive );
		ASSERT_TRUE( terrain.CreateVertices( 1.0f, 100.0f, 50.0f ) );
	}
	void TearDown() override {
		boxes.Kill();
		Q_TextureManager::FreeTable();
		RecordingRasterizerTest::TearDown();
		CloseAllArchives();
		std::error_code ec;
		std::filesystem::remove_all( dir, ec );
	}

	std::filesystem::path dir;
	Q_ArchiveHandle		  archive = nullptr;
	Q_Terrain			  terrain;
	MatteBoxList		  boxes;
};

} // namespace

// The output has the base's size and format; a rebuild through the locks writes the grey texels.
TEST_F( WeatherRender, CloudLayerRebuildsThroughTheTextures ) {
	CloudLayer layer;
	ASSERT_TRUE( layer.Init( 0.99f ) );
	Q_Texture *out = Q_TextureManager::GetTextureObject( layer.GetTexture() );
	ASSERT_NE( out, nullptr );
	EXPECT_EQ( out->GetWidth(), 2u );
	EXPECT_EQ( out->GetHeight(), 2u );
	EXPECT_EQ( out->GetFormat(), CloudLayer::FORMAT_A8R8G8B8 );
	layer.Update( 0.5f, false );
	int32_t pitch = 0;
	void   *bits = nullptr;
	ASSERT_TRUE( out->Lock( 0, true, pitch, bits ) );
	const uint32_t *row0 = static_cast<const uint32_t *>( bits );
	const uint32_t *row1 = reinterpret_cast<const uint32_t *>( static_cast<const uint8_t *>( bits ) + pitch );
	EXPECT_EQ( row0[0], 0xFF000000u + 177u * 0x010101u );
	EXPECT_EQ( row0[1], 0xFF606060u );
	EXPECT_EQ( row1[1], 0xFF606060u ) << "red 90 lies below the threshold";
	out->Unlock();
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( 197 ), 1u );
	layer.Destroy();
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( 197 ), 0u ) << "the base is released";
	EXPECT_EQ( layer.GetTexture(), nullptr );
}

// Distances 10, 30, 20 are kept and drawn as 30, 20, 10; a repeated distance, a ninth box, a repeat length
// of 0 and a missing texture are refused; Clear leaves no buffer.
TEST_F( WeatherRender, MatteBoxOrderAndRefusals ) {
	ASSERT_TRUE( boxes.Init( &terrain ) );
	EXPECT_FALSE( boxes.HasBuffer() );
	EXPECT_TRUE( boxes.Add( 3, 50.0f, 10.0f, 40.0f, 0.0f, true ) );
	EXPECT_TRUE( boxes.Add( 4, 50.0f, 30.0f, 40.0f, 0.0f, true ) );
	EXPECT_TRUE( boxes.Add( 5, 50.0f, 20.0f, 40.0f, 0.0f, true ) );
	ASSERT_EQ( boxes.GetCount(), 3u );
	EXPECT_EQ( boxes.GetBox( 0 ).distance, 30.0f );
	EXPECT_EQ( boxes.GetBox( 1 ).distance, 20.0f );
	EXPECT_EQ( boxes.GetBox( 2 ).distance, 10.0f );
	EXPECT_EQ( boxes.GetBox( 0 ).textureIndex, 4 );
	EXPECT_FALSE( boxes.Add( 6, 50.0f, 20.0f, 40.0f, 0.0f, true ) ) << "equal distance";
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( 6 ), 0u ) << "its texture released";
	EXPECT_FALSE( boxes.Add( 6, 0.0f, 25.0f, 40.0f, 0.0f, true ) ) << "repeat length 0";
	EXPECT_FALSE( boxes.Add( 6, -1.0f, 25.0f, 40.0f, 0.0f, true ) ) << "negative repeat length";
	EXPECT_FALSE( boxes.Add( 150, 50.0f, 25.0f, 40.0f, 0.0f, true ) ) << "no texture at the index";
	EXPECT_FALSE( boxes.Add( -1, 50.0f, 25.0f, 40.0f, 0.0f, true ) );
	EXPECT_EQ( boxes.GetCount(), 3u );

	Calls().Clear();
	boxes.Draw();
	std::vector<uint32_t> starts;
	for ( const gfx::Call &c : Calls().Filter( gfx::OP_DRAWPRIMITIVE ) ) {
		starts.push_back( c.args[1] );
		EXPECT_EQ( c.args[2], 8u );
	}
	EXPECT_EQ( starts, ( std::vector<uint32_t>{ 0, 10, 20 } ) ) << "slot order: the farthest first";

	for ( int32_t i = 0; i < 5; i++ ) {
		EXPECT_TRUE( boxes.Add( 7 + i, 50.0f, 100.0f + static_cast<float>( i ), 40.0f, 0.0f, true ) );
	}
	EXPECT_FALSE( boxes.Add( 12, 50.0f, 1.0f, 40.0f, 0.0f, true ) ) << "the ninth";
	EXPECT_EQ( boxes.GetCount(), 8u );
	EXPECT_EQ( boxes.GetBox( 0 ).distance, 104.0f );
	boxes.Clear();
	EXPECT_EQ( boxes.GetCount(), 0u );
	EXPECT_FALSE( boxes.HasBuffer() );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( 4 ), 0u );
	Calls().Clear();
	boxes.Draw();
	EXPECT_TRUE( Calls().Filter( gfx::OP_DRAWPRIMITIVE ).empty() );
}

// The dome builds its 401 vertices and 2280 indices at set-up; without material 18 it stays unbuilt and
// draws nothing.
TEST_F( WeatherRender, SkyDomeWithoutItsMaterialStaysUnbuilt ) {
	SkyDome dome;
	EXPECT_FALSE( dome.Init( 0 ) ) << "no material archive";
	EXPECT_FALSE( dome.IsBuilt() );
	EXPECT_EQ( dome.GetVertexCount(), 401u );
	EXPECT_EQ( dome.GetIndexCount(), 2280u );
	WeatherSystem weather;
	Calls().Clear();
	dome.Draw( weather );
	EXPECT_TRUE( Calls().Filter( gfx::OP_DRAWINDEXEDPRIMITIVE ).empty() );
	dome.Reset();
	EXPECT_EQ( dome.GetVertexCount(), 0u );
}

// The sample's cloud base is a 128 x 128 texture and its dome material 18 loads: the dome builds.
TEST_F( WeatherRender, SampleCloudBaseAndDomeMaterial ) {
	ArchiveWriter textures;
	ArchiveWriter materials;
	AddSampleWeatherEntries( "Textures", textures );
	AddSampleWeatherEntries( "Materials", materials );
	ASSERT_TRUE( textures.Write( ( dir / "T.ZAR" ).string() ) );
	ASSERT_TRUE( materials.Write( ( dir / "M.ZAR" ).string() ) );
	auto open = [this]( const char *name ) {
		std::string engine = ( dir / name ).string();
		for ( char &c : engine ) {
			c = c == '/' ? '\\' : c;
		}
		Q_PathString path;
		path.AssignNarrow( engine.c_str() );
		return OpenArchive( path, false );
	};
	Q_TextureManager::InitTable( 3152, open( "T.ZAR" ) );
	Q_MaterialManager::InitSharedTable( 22, open( "M.ZAR" ) );
	CloudLayer layer;
	ASSERT_TRUE( layer.Init( 0.99f ) );
	EXPECT_EQ( Q_TextureManager::GetTextureObject( layer.GetTexture() )->GetWidth(), 128u );
	SkyDome dome;
	EXPECT_TRUE( dome.Init( 0 ) );
	EXPECT_TRUE( dome.IsBuilt() );
	EXPECT_EQ( dome.GetTextureIndex(), 881 );
	WeatherSystem weather;
	Calls().Clear();
	dome.Draw( weather );
	EXPECT_EQ( Calls().Filter( gfx::OP_DRAWINDEXEDPRIMITIVE ).size(), 1u );
	dome.Reset();
	layer.Destroy();
	Q_MaterialManager::FreeSharedTable();
}

// Section 19's matte boxes: ten saved boxes read back as the eight farthest in drawing order with their textures
// taken, the other two read past; the record written again holds the eight.
TEST_F( WeatherRender, TenSavedMatteBoxesComeBackAsEight ) {
	ASSERT_TRUE( boxes.Init( &terrain ) );
	ByteSink record;
	record.U32( 10 );
	for ( uint32_t i = 0; i < 10; i++ ) {
		record.U8( 1 );
		record.F32( 10.0f * static_cast<float>( i + 1 ) ); // nearest first: the reader sorts them
		record.F32( 0.0f );
		record.F32( 40.0f );
		record.F32( 50.0f );
		record.U32( 3 + i );
	}
	RecordFiles files;
	ASSERT_TRUE( files.Load( record.bytes, [this]( Q_File &f ) { return boxes.LoadState( f ); } ) );
	ASSERT_EQ( boxes.GetCount(), 8u );
	EXPECT_EQ( boxes.GetBox( 0 ).distance, 80.0f ) << "the first eight of the file, farthest first";
	EXPECT_EQ( boxes.GetBox( 7 ).distance, 10.0f );
	EXPECT_EQ( boxes.GetBox( 0 ).textureIndex, 10 );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( 3 ), 1u );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( 11 ), 0u ) << "a dropped box takes no texture";
	EXPECT_TRUE( boxes.HasBuffer() );
	const std::vector<uint8_t> again = files.Save( [this]( Q_File &f ) { return boxes.SaveState( f ); } );
	EXPECT_EQ( again.size(), 4u + 8u * 21u );

	// a shorter record empties the slots past it; a cut one changes nothing
	std::vector<uint8_t> two = again;
	two[0] = 2;
	two.resize( 4 + 2 * 21 );
	ASSERT_TRUE( files.Load( two, [this]( Q_File &f ) { return boxes.LoadState( f ); } ) );
	EXPECT_EQ( boxes.GetCount(), 2u );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( 3 ), 0u ) << "the emptied slots gave their textures back";
	two.pop_back();
	EXPECT_FALSE( files.Load( two, [this]( Q_File &f ) { return boxes.LoadState( f ); } ) );
	EXPECT_EQ( boxes.GetCount(), 2u );
}

// Section 19's sky dome: the texture ids, colour and geometry values of the record survive a load into a dome
// set up with the defaults, and the record writes back the same; a circle count of 0 fails.
TEST_F( WeatherRender, TheSkyDomeKeepsItsSavedTextures ) {
	SkyDome dome;
	dome.Init( 100 ); // without the sample material the dome stays unbuilt; its values are still saved
	dome.SetTexture( 5 );
	dome.SetCloudyTexture( 7 );
	dome.SetColor( Q_Color( 0xFF102030u ) );
	RecordFiles				   files;
	const std::vector<uint8_t> bytes = files.Save( [&dome]( Q_File &f ) { return dome.SaveState( f ); } );
	ASSERT_EQ( bytes.size(), 1u + 6 * 4 + 16 + 4 + 4 + 8 + 8 );

	SkyDome loaded;
	loaded.Init( 900 );
	ASSERT_TRUE( files.Load( bytes, [&loaded]( Q_File &f ) { return loaded.LoadState( f ); } ) );
	EXPECT_EQ( loaded.GetTextureIndex(), 5 );
	EXPECT_EQ( loaded.GetCloudyTextureIndex(), 7 );
	EXPECT_EQ( loaded.GetColor().value, 0xFF102030u );
	EXPECT_EQ( Q_TextureManager::GetReferenceCount( 5 ), 2u );
	EXPECT_EQ( files.Save( [&loaded]( Q_File &f ) { return loaded.SaveState( f ); } ), bytes );

	std::vector<uint8_t> bad = bytes;
	bad[9] = bad[10] = bad[11] = bad[12] = 0; // circles
	EXPECT_FALSE( files.Load( bad, [&loaded]( Q_File &f ) { return loaded.LoadState( f ); } ) );
	EXPECT_EQ( loaded.GetTextureIndex(), 5 );
	loaded.Reset();
	dome.Reset();
}
