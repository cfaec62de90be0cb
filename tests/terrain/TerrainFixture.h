#pragma once

#include <cstdint>
#include <vector>

#include "base/Q_File.h"
#include "terrain/Q_Terrain.h"
#include "tools/TerrainWriter.h"

// A version 104 record of a W x H grid (cell 2) with no channels, sets or materials.
inline TerrainForm SmallTerrainForm( uint32_t across, uint32_t down, const std::vector<float> &heights ) {
	TerrainForm form;
	form.version = 104;
	form.cellSize = 2.0f;
	form.worldWidth = 2.0f * static_cast<float>( across );
	form.worldHeight = 2.0f * static_cast<float>( down );
	form.name = "Fixture";
	FillTerrainVertices( form, heights );
	form.composition.data.assign( ( across + 1 ) * ( down + 1 ), 0 );
	form.extension.across = 64;
	form.extension.down = 64;
	form.extension.values.assign( ( ( across + 63 ) / 64 ) * ( ( down + 63 ) / 64 ), 7 );
	form.tileWidth = across;
	form.tileHeight = down;
	return form;
}

// A plain channel of granularity 1 that names no texture: the terrain's patches become one cell.
inline TerrainTextureChannelForm UnitPatchChannel( uint32_t across, uint32_t down ) {
	TerrainTextureChannelForm channel;
	channel.across = channel.down = 1;
	channel.indices.assign( across * down, -1 );
	return channel;
}

// SmallTerrainForm with one-cell patches in 2 x 2-cell sub-quadtrees: the smallest loadable tree.
inline TerrainForm PatchedTerrainForm( uint32_t across, uint32_t down, const std::vector<float> &heights ) {
	TerrainForm form = SmallTerrainForm( across, down, heights );
	form.channels.push_back( UnitPatchChannel( across, down ) );
	form.tileWidth = form.tileHeight = 2;
	return form;
}

inline bool LoadTerrainBytes( Q_Terrain &terrain, const std::vector<uint8_t> &bytes ) {
	Q_File file;
	if ( !file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) ) {
		return false;
	}
	return terrain.ReadFromFile( file );
}
