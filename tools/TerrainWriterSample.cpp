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
		text << line.substr( 0, line.find( '#' ) ) << '\n';
	}
	std::string magic;
	uint32_t	w = 0, h = 0, maxValue = 0;
	text >> magic >> w >> h >> maxValue;
	if ( magic != "P2" || w != width || h != height || maxValue == 0 ) {
		error = path + ": not a " + std::to_string( width ) + " x " + std::to_string( height ) + " plain PGM";
		return false;
	}
	values.resize( static_cast<size_t>( w ) * h );
	for ( uint32_t &v : values ) {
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
BuildSampleTerrain
================
*/
bool BuildSampleTerrain( const std::string &folder, TerrainForm &form, std::string &error ) {
	std::vector<uint32_t> heights, layout, lake;
	if ( !ReadPlainPgm( folder + "/heights.pgm", VERTICES, VERTICES, heights, error ) ||
		 !ReadPlainPgm( folder + "/layout.pgm", CELLS / 4, CELLS / 4, layout, error ) ||
		 !ReadPlainPgm( folder + "/lake.pgm", VERTICES, VERTICES, lake, error ) ) {
		return false;
	}
	form = TerrainForm();
	form.version = 104;
	form.cellSize = 2.0f;
	form.worldWidth = form.worldHeight = 2.0f * static_cast<float>( CELLS );
	form.name = "Sample";
	form.surfaceTypeEntry = 0;
	form.implode = true;
	form.vertices.resize( heights.size() );
	form.composition.data.assign( heights.size(), 0 );
	for ( size_t i = 0; i < heights.size(); i++ ) {
		TerrainVertexForm &v = form.vertices[i];
		v.height = static_cast<float>( heights[i] ) * 0.05f;
		if ( lake[i] != 0 ) {
			v.wordB = ( 1u << 16 ) | 2u;
		}
		const uint32_t column = static_cast<uint32_t>( i % VERTICES ), row = static_cast<uint32_t>( i / VERTICES );
		const uint32_t texel = ( row / 4 < CELLS / 4 ? row / 4 : CELLS / 4 - 1 ) * ( CELLS / 4 ) +
							   ( column / 4 < CELLS / 4 ? column / 4 : CELLS / 4 - 1 );
		if ( lake[i] == 0 && layout[texel] == 0 ) {
			form.composition.data[i] = SAMPLE_TERRAIN_MEADOW;
		}
	}
	// Channel 0 from the layout, 1 (coarse cloud layer) and 2 filled by the level.
	TerrainTextureChannelForm ground;
	for ( uint32_t value : layout ) {
		ground.indices.push_back( SAMPLE_TERRAIN_TEXTURES[value < 3 ? value : 0] );
	}
	form.channels.push_back( ground );
	TerrainTextureChannelForm coarse;
	coarse.across = coarse.down = 64;
	coarse.coarse = 1;
	coarse.indices.assign( 4, -1 );
	form.channels.push_back( coarse );
	TerrainTextureChannelForm detail;
	detail.indices.assign( ( CELLS / 4 ) * ( CELLS / 4 ), -1 );
	form.channels.push_back( detail );
	for ( uint32_t tile : { 4u, 64u } ) {
		TerrainCoordinateSetForm set;
		set.tileWidth = set.tileHeight = tile;
		for ( uint32_t r = 0; r <= tile; r++ ) {
			for ( uint32_t c = 0; c <= tile; c++ ) {
				set.coordinates.push_back( static_cast<float>( c ) / static_cast<float>( tile ) );
				set.coordinates.push_back( 1.0f - static_cast<float>( r ) / static_cast<float>( tile ) );
			}
		}
		form.sets.push_back( set );
	}
	form.extension.across = form.extension.down = 64;
	form.extension.values.assign( 4, -1 );
	form.tileWidth = form.tileHeight = 32;
	form.patchWidth = form.patchHeight = 4;
	TerrainMaterialSlotForm slot;
	slot.stageChannels = { 0, 1 };
	slot.stageSets = { 0, 1 };
	ByteSink material;
	WriteMaterial( material, 2.0f, MaterialRecord() );
	slot.material = material.bytes;
	form.materials.push_back( slot );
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
