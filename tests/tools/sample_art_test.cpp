#include <gtest/gtest.h>

#include "base/Q_ByteReader.h"
#include "qz/SourceDir.h"
#include "render/modeldata/Q_Mesh.h"
#include "tools/SampleMeshes.h"
#include "tools/SampleModels.h"
#include "tools/SampleTextures.h"
#include "tools/DbCsv.h"
#include "tools/DbWriter.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <tuple>

namespace {

namespace fs = std::filesystem;

class SampleModelsTest : public testing::Test {
protected:
	void SetUp() override {
		dir = fs::temp_directory_path() / ( "qz_sample_models_" + std::to_string( std::random_device{}() ) );
		fs::create_directories( dir );
	}
	void TearDown() override {
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}
	std::string Write( const std::string &name, const std::string &text ) {
		const fs::path path = dir / name;
		std::ofstream( path, std::ios::binary ) << text;
		return path.string();
	}
	fs::path dir;
};

const char SKELETON[] = "skeleton test entry 3\n"
						"bone root   -     0 0 0    0\n"
						"bone pelvis root  0 0 1    1\n"
						"bone hand   pelvis 0.3 0 0.2 4\n"
						"animation walk 1.0\n"
						"key root 0 0 0 0 0\n"
						"key root 1 0 2 0 0\n"
						"model test entry 7 skeleton 3\n"
						"meshslot 3 3\n"
						"meshshape body\n"
						"animation 96 walk loop\n";

struct Extent {
	Q_Vector low, high;
	size_t	 corners = 0;
};

Extent MeshExtent( const std::vector<uint8_t> &bytes ) {
	Q_Mesh		 mesh;
	Q_ByteReader in( bytes.data(), static_cast<uint32_t>( bytes.size() ) );
	Extent		 e;
	if ( !mesh.ReadChunk( in ) ) {
		ADD_FAILURE() << "the mesh does not read";
		return e;
	}
	const std::vector<Q_Vector> &p = mesh.GetComponent( MESH_POSITIONS ).values.vectors;
	e.corners = p.size();
	e.low = Q_Vector( 1e9f, 1e9f, 1e9f );
	e.high = Q_Vector( -1e9f, -1e9f, -1e9f );
	for ( const Q_Vector &v : p ) {
		e.low = Q_Vector( std::min( e.low.x, v.x ), std::min( e.low.y, v.y ), std::min( e.low.z, v.z ) );
		e.high = Q_Vector( std::max( e.high.x, v.x ), std::max( e.high.y, v.y ), std::max( e.high.z, v.z ) );
	}
	return e;
}

} // namespace

// A body of parts: the boxes the file gives on their bones (scaled about the origin), closed for shadows, while the
// skeleton, its animations and the model are those of the same file without parts (the game's bones, points and
// animations stay as they were).
TEST_F( SampleModelsTest, PartsShapeTheBodyAndLeaveTheSkeletonAlone ) {
	SampleModelFiles plain, shaped;
	std::string		 error;
	ASSERT_TRUE( BuildSampleModel( Write( "plain.txt", SKELETON ), plain, error ) ) << error;
	ASSERT_TRUE( BuildSampleModel( Write( "shaped.txt", std::string( SKELETON ) + "part pelvis 5 0.2 0.1 0.3 0 0 0\n"
																				  "part hand 0 0.02 0.02 0.5 0 0 0.4\n"
																				  "bodyscale 2\n" ),
								   shaped, error ) )
		<< error;
	EXPECT_EQ( shaped.skeleton, plain.skeleton );
	ASSERT_EQ( shaped.meshes.size(), 1u );
	ASSERT_EQ( shaped.weights.size(), 1u );
	EXPECT_TRUE( IsSampleShadowMeshClosed( shaped.meshes[0].bytes ) );
	const Extent e = MeshExtent( shaped.meshes[0].bytes );
	EXPECT_EQ( e.corners, 16u ) << "eight corners a part, no box on the bare root";
	// the pelvis box 0.4 x 0.2 x 0.6 about z 1, the hand's blade from z 1.1 to 2.1 at x 0.3; both doubled
	EXPECT_NEAR( e.low.x, -0.4f, 1e-5f );
	EXPECT_NEAR( e.high.x, 0.64f, 1e-5f );
	EXPECT_NEAR( e.low.z, 1.4f, 1e-5f );
	EXPECT_NEAR( e.high.z, 4.2f, 1e-5f );
	// without parts: the small box on every bone, unscaled
	const Extent p = MeshExtent( plain.meshes[0].bytes );
	EXPECT_EQ( p.corners, 24u );
	EXPECT_NEAR( p.high.z, 1.3f, 1e-5f );
}

// Faulty part lines fail with the line's number, and nothing is half made.
TEST_F( SampleModelsTest, RejectsBadParts ) {
	const struct {
		const char *line;
		const char *message;
	} cases[] = {
		{ "part elbow 0 0.1 0.1 0.1 0 0 0", "bad part" },		  // no such bone
		{ "part 9 0 0.1 0.1 0.1 0 0 0", "bad part" },			  // past the skeleton
		{ "part hand -1 0.1 0.1 0.1 0 0 0", "bad part" },		  // no cell
		{ "part hand 0 0.1 x 0.1 0 0 0", "bad part" },			  // a word for a number
		{ "part hand 0 0.1 0 0.1 0 0 0", "a part needs a size" }, // a flat box
		{ "part hand 0 0.1 0.1 0.1 0 0", "unknown line" },		  // a centre short
		{ "bodyscale 0", "bad body scale" },
		{ "bodyscale nan", "bad body scale" },
		{ "bodyscale 50", "bad body scale" },
	};
	for ( const auto &c : cases ) {
		SampleModelFiles files;
		std::string		 error;
		EXPECT_FALSE( BuildSampleModel( Write( "bad.txt", std::string( SKELETON ) + c.line + "\n" ), files, error ) ) << c.line;
		EXPECT_NE( error.find( ":12: " ), std::string::npos ) << c.line << ": " << error;
		EXPECT_NE( error.find( c.message ), std::string::npos ) << c.line << ": " << error;
	}
}

// Every unit type's sample model (and the catapult) is a body of its own shape, as tall as a figure at the game
// camera: no two share their outline's size, none is the banner quad or the cluster of small bone boxes.
TEST_F( SampleModelsTest, EveryUnitModelHasASilhouetteOfItsOwn ) {
	std::vector<SampleModelFiles> models;
	std::string					  error;
	ASSERT_TRUE( BuildSampleModels( ( fs::path( QZ_SOURCE_DIR ) / "content" / "models" ).string(), models, error ) ) << error;
	const std::set<std::string>			   units = { "sun_worker", "sun_swordsman", "sun_archer", "sun_champion", "night_drudge", "night_brute",
													 "night_thrower", "night_warlord", "wolf", "forest_spider", "night_ram", "sun_scout",
													 "catapult" };
	std::set<std::tuple<long, long, long>> outlines;
	size_t								   found = 0;
	for ( const SampleModelFiles &m : models ) {
		if ( units.count( m.name ) == 0 ) {
			continue;
		}
		found++;
		ASSERT_FALSE( m.meshes.empty() ) << m.name;
		const SampleResourceFile &body = m.meshes[0];
		EXPECT_EQ( body.name, m.name + "_body" ) << "a body, not the banner";
		const Extent e = MeshExtent( body.bytes );
		EXPECT_GE( e.high.z - e.low.z, 0.6f ) << m.name;
		EXPECT_GE( std::max( e.high.x - e.low.x, e.high.y - e.low.y ), 0.4f ) << m.name;
		const auto cm = []( float v ) { return std::lround( v * 100.0f ); };
		outlines.insert( { cm( e.high.x - e.low.x ), cm( e.high.y - e.low.y ), cm( e.high.z - e.low.z ) } );
	}
	EXPECT_EQ( found, units.size() );
	EXPECT_EQ( outlines.size(), found ) << "two unit models of one outline";
}

namespace {

struct Rgb {
	float r, g, b;
};

Rgb FromArgb( uint32_t c ) {
	return { static_cast<float>( ( c >> 16 ) & 0xFF ), static_cast<float>( ( c >> 8 ) & 0xFF ), static_cast<float>( c & 0xFF ) };
}

float Luma( const Rgb &c ) {
	return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

// The hue in degrees, or -1 for a grey (too little saturation to have one).
float Hue( const Rgb &c ) {
	const float high = std::max( { c.r, c.g, c.b } ), low = std::min( { c.r, c.g, c.b } );
	if ( high - low < 0.25f * high || high - low < 40.0f ) {
		return -1.0f;
	}
	const float d = high - low;
	float		h = high == c.r ? std::fmod( ( c.g - c.b ) / d, 6.0f ) : high == c.g ? ( c.b - c.r ) / d + 2.0f :
																					   ( c.r - c.g ) / d + 4.0f;
	h *= 60.0f;
	return h < 0.0f ? h + 360.0f : h;
}

float Saturation( const Rgb &c ) {
	const float high = std::max( { c.r, c.g, c.b } ), low = std::min( { c.r, c.g, c.b } );
	return high > 0.0f ? ( high - low ) / high : 0.0f;
}

// Apart to the eye: hues at least the angle apart (both coloured), a grey beside a strong colour, or brightness at
// least 50 of 255 apart.
bool Apart( const Rgb &a, const Rgb &b, float angle ) {
	const float ha = Hue( a ), hb = Hue( b );
	if ( ( ha < 0.0f && Saturation( b ) >= 0.75f ) || ( hb < 0.0f && Saturation( a ) >= 0.75f ) ) {
		return true;
	}
	if ( ha >= 0.0f && hb >= 0.0f ) {
		const float d = std::fabs( ha - hb );
		if ( std::min( d, 360.0f - d ) >= angle ) {
			return true;
		}
	}
	return std::fabs( Luma( a ) - Luma( b ) ) >= 50.0f;
}

} // namespace

// The eight colours the set-up offers (rows 0 to 7) are apart from one another in hue or brightness, none is dark
// on the night valley, and each stands apart from the levels' grass (its dark and its light end) as well: a
// player's green on green ground, or two dark colours of near hues, cannot be told apart at the game camera.
TEST( SamplePlayerColours, ThePaletteIsApartFromItselfAndFromTheGround ) {
	std::string text, error;
	DbCsvTable	table;
	ASSERT_TRUE( DbReadText( ( fs::path( QZ_SOURCE_DIR ) / "content" / "database" / "PlayerColors.csv" ).string(), text ) );
	ASSERT_TRUE( DbParseCsv( text, table, error ) ) << error;
	std::vector<Rgb> palette;
	for ( const std::vector<std::string> &row : table.rows ) {
		if ( row.size() >= 5 && row[1] == "1" && palette.size() < 8 ) {
			palette.push_back( { std::stof( row[2] ), std::stof( row[3] ), std::stof( row[4] ) } );
		}
	}
	ASSERT_EQ( palette.size(), 8u );
	const Rgb ground[] = { FromArgb( 0xFF2F6B22u ), FromArgb( 0xFF6FA845u ), FromArgb( 0xFF3A6A2Au ), FromArgb( 0xFF6E9A4Au ) };
	for ( size_t i = 0; i < palette.size(); i++ ) {
		EXPECT_GE( Luma( palette[i] ), 60.0f ) << "colour " << i << " is dark";
		for ( size_t j = i + 1; j < palette.size(); j++ ) {
			EXPECT_TRUE( Apart( palette[i], palette[j], 25.0f ) ) << "colours " << i << " and " << j;
		}
		for ( const Rgb &g : ground ) {
			EXPECT_TRUE( Apart( palette[i], g, 40.0f ) ) << "colour " << i << " on the grass";
		}
	}
	// the old pair of the night valley would not pass: dark blue beside green on green
	EXPECT_FALSE( Apart( Rgb{ 40, 170, 60 }, ground[0], 40.0f ) && Apart( Rgb{ 40, 170, 60 }, ground[1], 40.0f ) );
}

// The campaign map picture: sea, beach, land, hills and the roads that join the missions' markers (marker 1 sits on
// a road), inside a dark frame, not one flat colour.
TEST( SampleCampaignMap, ThePictureHoldsSeaLandAndRoads ) {
	const fs::path folder = fs::temp_directory_path() / ( "qz_campaign_map_" + std::to_string( std::random_device{}() ) );
	fs::create_directories( folder );
	std::ofstream( folder / "Textures.csv" ) << "index,path,format,size,mips,generator,colours\n"
												"63,Menus\\CampaignMap.tga,tga32,512,0,campaignmap,0xFF1E4A78 0xFF5E8A3E\n";
	std::vector<SampleFile> entries;
	std::string				error;
	const bool				built = BuildSampleTextures( folder.string(), entries, error );
	std::error_code			ignored;
	fs::remove_all( folder, ignored );
	ASSERT_TRUE( built ) << error;
	ASSERT_EQ( entries.size(), 64u );
	const std::vector<uint8_t> &tga = entries[63].bytes;
	ASSERT_EQ( tga.size(), 18u + 512 * 512 * 4 );
	const auto at = [&tga]( float u, float v ) {
		const uint32_t x = static_cast<uint32_t>( u * 512.0f ), y = static_cast<uint32_t>( v * 512.0f );
		const size_t   o = 18 + ( static_cast<size_t>( 511 - y ) * 512 + x ) * 4;
		return Rgb{ static_cast<float>( tga[o + 2] ), static_cast<float>( tga[o + 1] ), static_cast<float>( tga[o] ) };
	};
	size_t sea = 0, land = 0, road = 0;
	for ( float v = 0.03f; v < 0.97f; v += 0.01f ) {
		for ( float u = 0.03f; u < 0.97f; u += 0.01f ) {
			const Rgb c = at( u, v );
			sea += c.b > c.g && c.b > c.r + 40.0f;
			land += c.g > c.b && c.g > c.r;
		}
	}
	for ( float t = 0.0f; t <= 1.0f; t += 0.05f ) {
		// the road from marker 1's place (0.24, 0.35) toward the middle
		const Rgb c = at( 0.24f + 0.2f * t, 0.35f + 0.13f * t );
		road += c.r > 150.0f && c.r > c.b + 50.0f;
	}
	EXPECT_GE( sea, 500u ) << "a sea";
	EXPECT_GE( land, 3000u ) << "a land";
	EXPECT_GE( road, 18u ) << "a road along the line";
	const Rgb frame = at( 0.002f, 0.5f );
	EXPECT_LT( Luma( frame ), 50.0f ) << "a dark frame";
}
