#pragma once

#include <string>

#include "tools/TerrainWriter.h"

/*
===============================================================================

    The sample level's terrain from its sources in content/levels/Sample:
    heights.pgm (129 x 129 vertices, value x 0.05), layout.pgm (channel 0's
    texture per 4 x 4 cells: grass, rock, dirt) and lake.pgm (vertices under
    the lake). 128 x 128 cells of 2.0, version 104, three plain channels,
    two coordinate sets, one two-stage material slot.

===============================================================================
*/

// Channel 0's textures for the layout values 0 (grass), 1 (rock) and 2 (dirt).
extern const int32_t SAMPLE_TERRAIN_TEXTURES[3];
// The composition byte of the meadows.
const uint8_t		 SAMPLE_TERRAIN_MEADOW = 71;

// The record's form of a square grid of cells of 2.0 (a multiple of 64): heights and water-body numbers (0 dry) per
// vertex, row by row, and channel 0's layout value per 4 x 4 cells.
void				 BuildSampleTerrainForm( uint32_t cells, const std::string &name, const std::vector<float> &heights,
											 const std::vector<uint8_t> &layout, const std::vector<uint8_t> &water, TerrainForm &form );
// Builds the record's form from the sources folder; false with a message when a source is bad.
bool				 BuildSampleTerrain( const std::string &folder, TerrainForm &form, std::string &error );
// The surface-type table of the terrain-sets archive: grass, rock, dirt, sand.
std::vector<uint8_t> SampleSurfaceTypeTable();
