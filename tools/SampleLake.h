#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/TerrainWriter.h"
#include "tools/WaterWriter.h"

/*
===============================================================================

    The sample lake: a version 101 water record of 32 x 32 cells of 2.0
    centred on the terrain's water-1 vertices, flat at the given level.
    Cells whose first vertex stands on ground above the level are dry, wet
    vertices next to a dry one are still. Four channels: 0 the water
    texture (2 coordinates, 4 x 4 tiles, keyed), 1 (3 coordinates), 2 the
    bump (2 coordinates) and 3 (2 coordinates), the last three shared; one
    wind-scaled wave, ripples with random drops, blocks of 16 x 16 cells,
    patches of 4 x 4 and the plain water material.

===============================================================================
*/

const uint32_t SAMPLE_LAKE_CELLS = 32;
// The water texture of channel 0 and the materials of the water modes (0, 1, 2).
const int32_t  SAMPLE_LAKE_TEXTURE = 8;
const int32_t  SAMPLE_LAKE_PLAIN_MATERIAL = 9;
const int32_t  SAMPLE_LAKE_REFLECT_MATERIAL = 8;
const int32_t  SAMPLE_LAKE_BUMP_MATERIAL = 10;

// The lake's form over the terrain, with the given MATL chunk; false with a message when the terrain
// has no vertex of the water body or is too small for the grid. Other levels' lakes give their body and
// grid size (a multiple of 16 cells).
bool BuildSampleLakeForm( const TerrainForm &terrain, float level, const std::vector<uint8_t> &material,
						  WaterForm &form, std::string &error, int32_t waterId = 1, uint32_t cells = SAMPLE_LAKE_CELLS );
// The record's bytes, with the plain water material from the content's materials folder.
bool BuildSampleLake( const std::string &contentFolder, const TerrainForm &terrain, float level,
					  std::vector<uint8_t> &bytes, std::string &error, int32_t waterId = 1,
					  uint32_t cells = SAMPLE_LAKE_CELLS );
