#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/PathingWriter.h"

/*
===============================================================================

    PathingBuilder: the pathing data of a level from its height grid.

    Per path category a cell is walkable when it is dry (or the category
    may wade) and the height difference over its corners, per cell size,
    stays within the category's slope limit. The walkable cells give the
    bit grid; they are cut into rectangles of at most 16 × 16 cells that
    never mix roadblocks; regions sharing a border become neighbours with
    that border segment; metaregions are the components joined without
    crossing a roadblock's edge; the cell map is the run-length form.

===============================================================================
*/

// The terrain as the builder reads it: (columns + 1) × (rows + 1) point heights, a water flag per cell.
struct HeightGridForm {
	uint32_t			 columns = 0;
	uint32_t			 rows = 0;
	float				 cellSize = 1.0f;
	std::vector<float>	 heights; // point (x, y) at x + y × (columns + 1)
	std::vector<uint8_t> water;	  // cell (x, y) at x + y × columns
	std::vector<uint8_t> blocked; // cells a fixed object stands on, never walkable (empty: none)

	float PointHeight( uint32_t x, uint32_t y ) const { return heights[x + y * ( columns + 1 )]; }
};

struct PathingCategoryLimits {
	bool  enabled = true;
	float maxSlope = 1.0f; // height difference per cell size
	bool  allowWater = false;
};

// A roadblock over the inclusive cell rectangle.
struct RoadblockRect {
	int32_t id = 0;
	int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
};

struct PathingSettings {
	PathingCategoryLimits	   categories[2];
	std::vector<RoadblockRect> roadblocks;
};

struct PathingCategoryData {
	std::vector<uint8_t> bits; // the bit grid, bit x + y × columns
	RegionsForm			 regions;
};

static constexpr int32_t PATHING_REGION_SIDE = 16;

// Reads pathing.csv: "category,<index>,<max slope>,<allow water 0/1>" and
// "roadblock,<id>,<min x>,<min y>,<max x>,<max y>" lines; a header line, blank lines and # comments are skipped.
bool			ParsePathingCsv( const std::string &text, PathingSettings &out, std::string &error );
// Builds one category; false (out empty) when the grid's sizes and arrays do not agree or it holds 65535 regions or more.
bool			BuildPathingCategory( const HeightGridForm &grid, const PathingCategoryLimits &limits,
									  const std::vector<RoadblockRect> &roadblocks, PathingCategoryData &out );
// The sample map: a river that only a bridge crosses, a ridge with one pass and a valley behind the gate of roadblock 1.
HeightGridForm	MakeSampleHeightGrid( uint32_t size, float cellSize );
// The settings of the sample map: walkers 1.0 slope, buildings 0.5, neither wades; roadblock 1 at the valley gate.
PathingSettings MakeSamplePathingSettings();
