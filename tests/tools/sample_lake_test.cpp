#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tools/SampleLake.h"

namespace {

// A 40 x 40-cell terrain (cells of 2) whose ground is the distance from vertex (20, 20) in cells,
// times 0.5; vertices within 10 cells carry water 1 when the flag is set.
TerrainForm Bowl( bool water ) {
	TerrainForm form;
	form.cellSize = 2.0f;
	form.worldWidth = form.worldHeight = 80.0f;
	std::vector<float> heights( 41 * 41 );
	for ( uint32_t y = 0; y <= 40; y++ ) {
		for ( uint32_t x = 0; x <= 40; x++ ) {
			const float dx = static_cast<float>( x ) - 20.0f, dy = static_cast<float>( y ) - 20.0f;
			heights[x + y * 41] = 0.5f * std::sqrt( dx * dx + dy * dy );
		}
	}
	FillTerrainVertices( form, heights );
	for ( uint32_t i = 0; i < heights.size(); i++ ) {
		if ( water && heights[i] <= 5.0f ) {
			form.vertices[i].wordB = ( 1u << 16 ) | 2u;
		}
	}
	return form;
}

TEST( SampleLake, GridCentresOnTheWaterAndFlagsDryAndShore ) {
	WaterForm	form;
	std::string error;
	ASSERT_TRUE( BuildSampleLakeForm( Bowl( true ), 3.0f, { 1, 2, 3 }, form, error ) ) << error;
	// Centre vertex 20 less 16 cells: the grid starts at vertex 4.
	EXPECT_EQ( form.origin[0], 8.0f );
	EXPECT_EQ( form.origin[1], 8.0f );
	EXPECT_EQ( form.origin[2], 3.0f );
	ASSERT_EQ( form.vertices.size(), 33u * 33u );
	const auto flags = [&]( uint32_t c, uint32_t r ) { return form.vertices[c + r * 33].flags; };
	// Ground 0 at the centre (grid vertex 16), 3 at six cells out, above the level beyond.
	EXPECT_EQ( flags( 16, 16 ), 0u );	  // deep: moves
	EXPECT_EQ( flags( 16 + 6, 16 ), 2u ); // at the level, next to dry ground: still
	EXPECT_EQ( flags( 16 + 7, 16 ), 1u ); // dry
	EXPECT_EQ( flags( 0, 0 ), 1u );
	EXPECT_EQ( flags( 16 + 5, 16 ), 2u ); // a diagonal neighbour (6, 1) is dry
	EXPECT_EQ( flags( 16 + 4, 16 ), 0u ); // every neighbour wet
	ASSERT_EQ( form.channels.size(), 4u );
	EXPECT_EQ( form.channels[0].indices, std::vector<int32_t>( 64, SAMPLE_LAKE_TEXTURE ) );
	EXPECT_EQ( form.material, ( std::vector<uint8_t>{ 1, 2, 3 } ) );
}

TEST( SampleLake, RefusesATerrainWithoutWaterOrTooSmall ) {
	WaterForm	form;
	std::string error;
	EXPECT_FALSE( BuildSampleLakeForm( Bowl( false ), 3.0f, {}, form, error ) );
	EXPECT_EQ( error, "the terrain has no vertex under water 1" );
	TerrainForm small = Bowl( true );
	small.worldWidth = 40.0f; // 20 cells across: narrower than the lake
	EXPECT_FALSE( BuildSampleLakeForm( small, 3.0f, {}, form, error ) );
	EXPECT_EQ( error, "the terrain is smaller than the lake" );
}

} // namespace
