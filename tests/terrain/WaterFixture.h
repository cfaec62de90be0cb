#pragma once

#include <cstdint>
#include <vector>

#include "base/Q_File.h"
#include "terrain/Q_Water.h"
#include "tools/MaterialWriter.h"
#include "tools/WaterWriter.h"

// A version 101 record of W x H cells of 2.0 at level 0, no channels or waves, ripples on without
// drops, in the given block and patch sizes.
inline WaterForm PlainWaterForm( uint32_t across, uint32_t down, uint32_t block, uint32_t patch ) {
	WaterForm form;
	form.cellsAcross = across;
	form.cellsDown = down;
	form.origin[2] = 0.0f;
	form.vertices.assign( ( across + 1 ) * ( down + 1 ), WaterVertexForm() );
	form.blockCellsAcross = form.blockCellsDown = block;
	form.patchCellsAcross = form.patchCellsDown = patch;
	ByteSink material;
	WriteMaterial( material, 2.0f, MaterialRecord() );
	form.material = material.bytes;
	return form;
}

inline bool LoadWaterBytes( Q_Water &water, const std::vector<uint8_t> &bytes ) {
	Q_File file;
	if ( !file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) ) {
		return false;
	}
	return water.ReadFromFile( file );
}
