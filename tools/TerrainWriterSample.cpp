/*
 * Turns three plain-text images (heights, ground layout and lake) into a version 104 terrain form,
 * which the caller can then change or serialize. BuildSampleTerrain reads and converts the images,
 * and BuildSampleTerrainForm does the rest from plain arrays for any suitable grid size. The
 * composition bytes it sets and the surface table's first entry share the constant
 * SAMPLE_TERRAIN_MEADOW, so the two must stay in step.
 */
#include "tools/TerrainWriterSample.h"

#include <fstream>
#include <sstream>

#include "tools/MaterialWriter.h"

const int32_t SAMPLE_TERRAIN_TEXTURES[3] = { 1000, 1001, 1002 };

namespace {

const uint32_t CELLS = 128;
const uint32_t VERTICES = CELLS + 1;

// A plain-text PGM ("P2"); comments run from '#' to the end of the line.
bool ReadPlainPgm( const std::string &path, uint32_t width, uint32_t height, std::vector<uint32_t> &values,
				   std::string &error ) {
	std::ifstream in( path );
	if ( !in ) {
		error = "cannot open " + path;
		return false;
	}
	std::stringstream text;
	std::string		  line;
	while ( std::getline( in, line ) ) {
		// With no '#', find gives npos and the whole line is kept. The newline put back keeps the
		// last number of one line from joining the first of the next.
		text << line.substr( 0, line.find( '#' ) ) << '\n';
	}
	std::string magic;
	uint32_t	w = 0, h = 0, maxValue = 0;
	text >> magic >> w >> h >> maxValue;
	// A header number that fails to parse leaves maxValue at 0, so this test catches short headers
	// too.
	if ( magic != "P2" || w != width || h != height || maxValue == 0 ) {
		error = path + ": not a " + std::to_string( width ) + " x " + std::to_string( height ) + " plain PGM";
		return false;
	}
	values.resize( static_cast<size_t>( w ) * h );
	for ( uint32_t &v : values ) {
		// Values above the declared maximum are refused; numbers after the last expected one are
		// not read.
		if ( !( text >> v ) || v > maxValue ) {
			error = path + ": bad or missing value";
			return false;
		}
	}
	return true;
}

} // namespace

/*
================
BuildSampleTerrainForm
================
*/
void BuildSampleTerrainForm( uint32_t cells, const std::string &name, const std::vector<float> &heights,
							 const std::vector<uint8_t> &layout, const std::vector<uint8_t> &water, TerrainForm &form ) {
	// The heights and water arrays need (cells + 1) squared entries and the layout (cells / 4)
	// squared, as they are indexed without a check. Cells should be a multiple of 64 so that both
	// texel sizes divide the grid evenly.
	const uint32_t vertices = cells + 1;
	const uint32_t texels = cells / 4;
	form = TerrainForm();
	form.version = 104;
	form.cellSize = 2.0f;
	form.worldWidth = form.worldHeight = 2.0f * static_cast<float>( cells );
	form.name = name;
	form.surfaceTypeEntry = 0;
	form.implode = true;
	form.vertices.resize( static_cast<size_t>( vertices ) * vertices );
	form.composition.data.assign( form.vertices.size(), 0 );
	for ( size_t i = 0; i < form.vertices.size(); i++ ) {
		TerrainVertexForm &v = form.vertices[i];
		v.height = heights[i];
		if ( water[i] != 0 ) {
			// The water value goes in the upper half and 2 in the lower: water 1 gives 0x00010002.
			v.wordB = ( static_cast<uint32_t>( water[i] ) << 16 ) | 2u;
		}
		const uint32_t column = static_cast<uint32_t>( i % vertices ), row = static_cast<uint32_t>( i / vertices );
		// The last vertex row and column lie past the last texel and are clamped to it. With 128
		// cells there are 32 texels across, so row 5, column 128 uses texel row 1, column 31: 1 *
		// 32 + 31 = 63.
		const uint32_t texel = ( row / 4 < texels ? row / 4 : texels - 1 ) * texels + ( column / 4 < texels ? column / 4 : texels - 1 );
		if ( water[i] == 0 && layout[texel] == 0 ) {
			form.composition.data[i] = SAMPLE_TERRAIN_MEADOW;
		}
	}
	// Channel 0 from the layout, 1 (coarse cloud layer) and 2 filled by the level.
	TerrainTextureChannelForm ground;
	for ( uint8_t value : layout ) {
		// Layout values of 3 and up take the first texture, but their vertices get no meadow byte,
		// since that test needs a layout value of exactly 0.
		ground.indices.push_back( SAMPLE_TERRAIN_TEXTURES[value < 3 ? value : 0] );
	}
	form.channels.push_back( ground );
	// One entry per 64 x 64 cells: 128 cells give 2 * 2 = 4.
	const uint32_t			  coarseTexels = ( cells / 64 ) * ( cells / 64 );
	TerrainTextureChannelForm coarse;
	coarse.across = coarse.down = 64;
	coarse.coarse = 1;
	coarse.indices.assign( coarseTexels, -1 );
	form.channels.push_back( coarse );
	TerrainTextureChannelForm detail;
	detail.indices.assign( static_cast<size_t>( texels ) * texels, -1 );
	form.channels.push_back( detail );
	// The order matters: the material's stages pair channel 0 with set 0 (tile 4) and channel 1
	// with set 1 (tile 64), matching each channel's texel size.
	for ( uint32_t tile : { 4u, 64u } ) {
		TerrainCoordinateSetForm set;
		set.tileWidth = set.tileHeight = tile;
		for ( uint32_t r = 0; r <= tile; r++ ) {
			for ( uint32_t c = 0; c <= tile; c++ ) {
				set.coordinates.push_back( static_cast<float>( c ) / static_cast<float>( tile ) );
				// V runs opposite to the rows: for tile 4, row 1 and column 1 give (0.25, 0.75).
				set.coordinates.push_back( 1.0f - static_cast<float>( r ) / static_cast<float>( tile ) );
			}
		}
		form.sets.push_back( set );
	}
	form.extension.across = form.extension.down = 64;
	form.extension.values.assign( coarseTexels, -1 );
	form.tileWidth = form.tileHeight = 32;
	form.patchWidth = form.patchHeight = 4;
	TerrainMaterialSlotForm slot;
	slot.stageChannels = { 0, 1 };
	slot.stageSets = { 0, 1 };
	ByteSink material;
	WriteMaterial( material, 2.0f, MaterialRecord() );
	slot.material = material.bytes;
	form.materials.push_back( slot );
}

/*
================
BuildSampleTerrain
================
*/
bool BuildSampleTerrain( const std::string &folder, TerrainForm &form, std::string &error ) {
	std::vector<uint32_t> heights, layout, lake;
	// Reading stops at the first bad image, so its message is kept and the form stays untouched.
	if ( !ReadPlainPgm( folder + "/heights.pgm", VERTICES, VERTICES, heights, error ) ||
		 !ReadPlainPgm( folder + "/layout.pgm", CELLS / 4, CELLS / 4, layout, error ) ||
		 !ReadPlainPgm( folder + "/lake.pgm", VERTICES, VERTICES, lake, error ) ) {
		return false;
	}
	std::vector<float>	 vertexHeights( heights.size() );
	std::vector<uint8_t> water( lake.size() );
	for ( size_t i = 0; i < heights.size(); i++ ) {
		// One grey step is 0.05 of height, so 200 becomes 10.0.
		vertexHeights[i] = static_cast<float>( heights[i] ) * 0.05f;
		water[i] = lake[i] != 0 ? 1 : 0;
	}
	std::vector<uint8_t> ground( layout.size() );
	for ( size_t i = 0; i < layout.size(); i++ ) {
		// Limited before the cast, because a value such as 256 would otherwise wrap to 0 and count
		// as meadow.
		ground[i] = static_cast<uint8_t>( layout[i] < 3 ? layout[i] : 3 );
	}
	BuildSampleTerrainForm( CELLS, "Sample", vertexHeights, ground, water, form );
	return true;
}

std::vector<uint8_t> SampleSurfaceTypeTable() {
	// clang-format off
	return SurfaceTypeTableBytes( {
		{ "Grass", SAMPLE_TERRAIN_MEADOW, 1, 0xFF3C8C2Cu },
		{ "Rock", 0, 2, 0xFF808080u },
		{ "Dirt", 68, 3, 0xFF8C6A3Cu },
		{ "Sand", 83, 4, 0xFFD8C890u },
	} );
	// clang-format on
}
