#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "qz/SourceDir.h"
#include "tools/LevelPreview.h"
#include "tools/LevelWriter.h"
#include "tools/SampleLevel.h"
#include "tools/TerrainWriter.h"
#include "tools/TerrainWriterSample.h"

namespace {

namespace fs = std::filesystem;

struct Colour {
	uint32_t r, g, b;
};

Colour At( const std::vector<uint16_t> &picture, uint32_t x, uint32_t y ) {
	const uint16_t p = picture[x + y * LEVEL_PREVIEW_SIDE];
	const uint32_t v = p;
	return { ( v >> 11 ) << 3u, ( ( v >> 5 ) & 0x3Fu ) << 2u, ( v & 0x1Fu ) << 3u };
}

// A 64-cell square world of 128 units (one picture pixel a unit): flat ground at 2 whose east half wears the cliff
// texture, a round hill of 6 centred at (32, 64), and a pond in the south-east corner (vertices x, y < 8 from it)
// under water 1 at level 2.5. A start marker in the north-west, one off the map, and an ore vein in the middle.
struct Fixture {
	TerrainForm terrain;
	LevelForm	level;

	Fixture() {
		const uint32_t		 cells = 64, vertices = cells + 1;
		std::vector<float>	 heights( vertices * vertices, 2.0f );
		std::vector<uint8_t> water( vertices * vertices, 0 ), layout( 16 * 16, 0 );
		for ( uint32_t y = 0; y < vertices; y++ ) {
			for ( uint32_t x = 0; x < vertices; x++ ) {
				const float d = std::hypot( static_cast<float>( x ) * 2.0f - 32.0f, static_cast<float>( y ) * 2.0f - 64.0f );
				heights[x + y * vertices] += std::max( 0.0f, 6.0f - d * 0.4f );
				if ( x > cells - 8 && y < 8 ) {
					water[x + y * vertices] = 1;
					heights[x + y * vertices] = 0.0f;
				}
			}
		}
		for ( uint32_t t = 0; t < layout.size(); t++ ) {
			layout[t] = t % 16 >= 8 ? 2 : 0;
		}
		BuildSampleTerrainForm( cells, "Preview", heights, layout, water, terrain );
		LevelWaterForm pond;
		pond.level = 2.5f;
		level.water.push_back( pond );
		LevelMarkerForm start;
		start.kind = 1;
		start.position = LevelVec{ 10.0f, 118.0f, 0.0f, 1.0f };
		level.markers.push_back( start );
		start.position = LevelVec{ -40.0f, 60.0f, 0.0f, 1.0f };
		level.markers.push_back( start );
		LevelMarkerForm waypoint = start;
		waypoint.kind = 4;
		waypoint.position = LevelVec{ 100.0f, 100.0f, 0.0f, 1.0f };
		level.markers.push_back( waypoint );
		LevelPlacedForm ore;
		ore.kind = 2;
		ore.type = 1;
		ore.position = LevelVec{ 64.0f, 64.0f, 2.0f, 1.0f };
		level.placed.push_back( ore );
		LevelPlacedForm unit = ore; // a unit of the same type number is not an object
		unit.kind = 0;
		unit.position = LevelVec{ 110.0f, 40.0f, 2.0f, 1.0f };
		level.placed.push_back( unit );
	}
};

// The picture is the level seen from above, north up: ground by texture, water, the light on the hill, the start
// positions and the marked objects where they stand; other markers, units and what lies off the map leave no mark.
TEST( LevelPreview, DrawsTheLevelFromAboveNorthUp ) {
	Fixture						f;
	const std::vector<uint16_t> p = LevelPreviewPicture( f.terrain, f.level );
	ASSERT_EQ( p.size(), LEVEL_PREVIEW_SIDE * LEVEL_PREVIEW_SIDE );

	const Colour meadow = At( p, 20, 110 ), cliff = At( p, 100, 20 ), pond = At( p, 124, 124 );
	EXPECT_GT( meadow.g, meadow.r + 30 ) << "the west half is meadow";
	EXPECT_GT( meadow.g, meadow.b + 30 );
	EXPECT_LT( std::abs( static_cast<int>( cliff.r ) - static_cast<int>( cliff.b ) ), 24 ) << "the east half is grey rock";
	EXPECT_GT( pond.b, pond.r + 80 ) << "the pond lies in the south-east: the last rows are the south";
	EXPECT_GT( pond.b, pond.g + 40 );
	const Colour dry = At( p, 124, 4 );
	EXPECT_LT( dry.b, dry.r + 30 ) << "the north-east corner is dry";

	// the hill at (32, 64): its north-west face catches the light, its south-east face lies in shade
	const Colour lit = At( p, 27, 58 ), shaded = At( p, 37, 69 );
	EXPECT_GT( lit.g, shaded.g + 40 );

	// the start at (10, 118): a white disc ringed in black, 10 pixels from the left and the top
	EXPECT_EQ( p[10 + 10 * LEVEL_PREVIEW_SIDE], 0xFFFFu );
	EXPECT_EQ( p[14 + 10 * LEVEL_PREVIEW_SIDE], 0x0000u );
	const Colour ore = At( p, 64, 64 );
	EXPECT_GT( ore.r, 200u ) << "the ore vein is gold";
	EXPECT_LT( ore.b, 80u );
	EXPECT_GT( ore.r, At( p, 64, 58 ).r + 60 ) << "a small mark";

	uint32_t white = 0, black = 0;
	for ( uint16_t v : p ) {
		white += v == 0xFFFFu ? 1 : 0;
		black += v == 0x0000u ? 1 : 0;
	}
	// one disc of radius 3.5 and its ring out to 5: the off-map start and the waypoint draw nothing
	EXPECT_GE( white, 28u );
	EXPECT_LE( white, 45u );
	EXPECT_GE( black, 30u );
	EXPECT_LE( black, 50u );
	const Colour underUnit = At( p, 110, 88 );
	EXPECT_LT( std::abs( static_cast<int>( underUnit.r ) - static_cast<int>( At( p, 104, 88 ).r ) ), 12 ) << "no mark under the unit";
}

// A terrain whose vertices do not fill its world draws nothing: the picture stays black.
TEST( LevelPreview, AnIncompleteTerrainGivesABlackPicture ) {
	Fixture f;
	f.terrain.vertices.pop_back();
	for ( uint16_t v : LevelPreviewPicture( f.terrain, f.level ) ) {
		ASSERT_EQ( v, 0u );
	}
}

// Applying the picture replaces the level's and the camera boundaries' copies of the old one; a boundary with a
// picture of its own keeps it.
TEST( LevelPreview, ApplyingItReplacesTheBoundariesCopies ) {
	Fixture f;
	f.level.picture.assign( LEVEL_PREVIEW_SIDE * LEVEL_PREVIEW_SIDE, 0x1234u );
	LevelBoundaryForm copy, own;
	copy.picture = f.level.picture;
	own.picture.assign( LEVEL_PREVIEW_SIDE * LEVEL_PREVIEW_SIDE, 0x0F0Fu );
	f.level.boundaries = { copy, own };
	ApplyLevelPreview( f.level, f.terrain );
	EXPECT_EQ( f.level.picture, LevelPreviewPicture( f.terrain, f.level ) );
	EXPECT_EQ( f.level.boundaries[0].picture, f.level.picture );
	EXPECT_EQ( f.level.boundaries[1].picture, own.picture );
}

// The sample level's picture: its first start (40, 40) in the south-west is a white disc near the bottom left, the
// lake round (80, 184) blue in the upper left, as the minimap shows them.
TEST( LevelPreview, TheSampleLevelShowsItsStartAndLake ) {
	LevelForm	f;
	std::string error;
	ASSERT_TRUE( BuildSampleLevelForm( ( fs::path( QZ_SOURCE_DIR ) / "content" ).string(), f, error ) ) << error;
	ASSERT_EQ( f.picture.size(), LEVEL_PREVIEW_SIDE * LEVEL_PREVIEW_SIDE );
	EXPECT_EQ( f.picture[20 + 108 * LEVEL_PREVIEW_SIDE], 0xFFFFu );
	const Colour lake = At( f.picture, 40, 36 );
	EXPECT_GT( lake.b, lake.r + 80 );
	for ( const LevelBoundaryForm &b : f.boundaries ) {
		EXPECT_EQ( b.picture, f.picture );
	}
}

} // namespace
