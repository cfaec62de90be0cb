#pragma once

#include <cstdint>
#include <vector>

#include "tools/ByteSink.h"

/*
===============================================================================

    Writers of the pathing records of the level file: the per-category bit
    grid (width, height, set count, bit count, words) and the region section
    (version 100 or 101). The forms describe the file as it is, so a
    fixture may state versions or ids a reader must refuse; counts follow
    the vectors.

===============================================================================
*/

struct RegionNeighbourForm {
	int32_t				  neighbourId = 0;
	int32_t				  neighbourValue = 0;
	std::vector<uint16_t> extra;
	int32_t				  crossingValue = 0;
	float				  x1 = 0.0f, y1 = 0.0f, x2 = 0.0f, y2 = 0.0f;
};

struct RegionForm {
	int32_t							 version = 100;
	int32_t							 id = 0;
	int32_t							 metaRegionId = 0;
	float							 position[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
	uint32_t						 colour = 0;
	uint32_t						 regionValue = 0;
	int32_t							 minX = 0, maxX = 0, minY = 0, maxY = 0;
	int32_t							 roadblockId = -1;
	std::vector<RegionNeighbourForm> neighbours;
};

struct MetaRegionForm {
	int32_t				 version = 100;
	int32_t				 id = 0;
	int32_t				 value = -1;
	std::vector<int32_t> members;
};

// One run of a cell-map row: the region id (0xffff none) and the number of cells, 1 to 65536.
struct CellRunForm {
	uint16_t id = 0xffff;
	uint32_t length = 1;
};

struct RegionsForm {
	int32_t								  version = 101;
	int32_t								  headerValue1 = 1;
	int32_t								  headerValue2 = 1;
	std::vector<RegionForm>				  regions;
	std::vector<MetaRegionForm>			  metaRegions;
	bool								  matrices = false;
	std::vector<uint8_t>				  matrixA; // metaregions² values 0/1 each, when matrices
	std::vector<uint8_t>				  matrixB;
	int32_t								  cellMapHeader = 0;
	std::vector<std::vector<CellRunForm>> rows;
};

// The bit-array file form of bits (0/1 values): set count, bit count, words.
void					 WriteBitArrayForm( ByteSink &out, const std::vector<uint8_t> &bits );
// The bit-grid record of a width × height grid, bit x + y × width.
void					 WriteBitGrid( ByteSink &out, uint32_t width, uint32_t height, const std::vector<uint8_t> &bits );
void					 WriteRegions( ByteSink &out, const RegionsForm &form );
// The runs of one row of region ids, longest runs first split at 65536 cells.
std::vector<CellRunForm> RunsOfRow( const uint16_t *ids, uint32_t count );
