#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/ByteSink.h"

/*
===============================================================================

    The water record writer: records 100 and 101 with their channel, wave,
    ripple-settings and emitter sub-records, field by field from plain form
    structs. Counts and derived sizes are the form's own unless an override
    is given, so fixtures can write records that disagree on purpose. The
    vertex block is stored or imploded.

===============================================================================
*/

struct WaterVertexForm {
	float	 height = 0.0f;
	uint32_t diffuse = 0xFFFFFFFFu;
	uint32_t specular = 0xFF000000u;
	uint32_t flags = 0; // bit 0 dry, bit 1 still
	uint32_t spare = 0;
};

// Texel indices are columns x rows (-1 filled when empty); coordinates tile vertex by tile vertex
// (zeros when empty).
struct WaterChannelForm {
	int32_t				 version = 101;
	uint32_t			 coordinateCount = 2;
	uint32_t			 tileCellsAcross = 4;
	uint32_t			 tileCellsDown = 4;
	uint8_t				 shared = 0;
	uint8_t				 version102Byte = 0;
	uint8_t				 enabled = 1;
	std::vector<int32_t> indices;
	std::vector<float>	 coordinates;
};

struct WaterWaveForm {
	int32_t version = 101;
	float	amplitude = 0.15f;
	uint8_t windScaled = 1;
	uint8_t depthLimited = 0;
	float	wavelength = 6.0f;
	float	direction[4] = { 1.0f, 0.0f, 0.0f, 0.0f };
	float	speed = 1.5f; // version 101
};

struct WaterRippleForm {
	int32_t	 version = 101;
	uint8_t	 enabled = 1;
	float	 damping = 0.05f;
	uint32_t stepInterval = 66; // version 101 from here on
	uint8_t	 randomDrops = 0;
	float	 dropMinimum = 0.006f;
	float	 dropMaximum = 0.05f;
	uint32_t dropInterval = 500;
	float	 dropDensity = 0.95f;
};

struct WaterEmitterForm {
	int32_t	 version = 100;
	uint32_t identifier = 0;
	float	 values[6] = { 0.5f, 0.5f, 0.0f, 1.0f, 0.0f, 180.0f };
	uint8_t	 bytes[3] = { 0, 0, 0 };
	int32_t	 word = -1;
	uint8_t	 flag = 0;
	float	 last = 30.0f;
};

struct WaterForm {
	int32_t						  version = 101;
	float						  cellSize = 2.0f;
	uint32_t					  cellsAcross = 4;
	uint32_t					  cellsDown = 4;
	float						  origin[4] = { 0.0f, 0.0f, 1.0f, 1.0f };
	std::vector<WaterVertexForm>  vertices; // (cells across + 1) x (cells down + 1), defaults when empty
	bool						  implode = false;
	std::optional<uint32_t>		  verticesAcrossOverride;
	std::optional<uint32_t>		  verticesDownOverride;
	std::optional<float>		  inverseCellSizeOverride;
	std::optional<uint32_t>		  packedSizeOverride;
	std::optional<uint32_t>		  unpackedSizeOverride;
	bool						  corruptCrc = false;
	std::vector<WaterChannelForm> channels;
	std::optional<uint32_t>		  channelCountOverride;
	std::optional<uint32_t>		  keyedCountOverride; // else the unshared channels
	float						  calmness = 0.0f;
	std::vector<WaterWaveForm>	  waves;
	std::optional<uint32_t>		  waveCountOverride;
	WaterRippleForm				  ripples; // written by version 101 only
	bool						  writeRipples = true;
	std::vector<WaterEmitterForm> emitters;
	uint32_t					  blockCellsAcross = 16;
	uint32_t					  blockCellsDown = 16;
	uint32_t					  patchCellsAcross = 4;
	uint32_t					  patchCellsDown = 4;
	std::optional<uint32_t>		  patchVerticesAcrossOverride;
	std::optional<uint32_t>		  patchVerticesDownOverride;
	std::optional<uint32_t>		  verticesPerPatchOverride;
	uint32_t					  storedFormat = 0;
	uint32_t					  storedVertexCapacity = 0;
	int32_t						  storedIndexCapacity = 0;
	std::vector<uint8_t>		  material; // the MATL chunk, written as given
};

// The texel columns (or rows) of a channel over the given cells: rounded up.
uint32_t			 WaterChannelTexels( uint32_t cells, uint32_t tileCells );
void				 WriteWaterChannel( ByteSink &out, const WaterChannelForm &channel, uint32_t cellsAcross,
										uint32_t cellsDown );
void				 WriteWaterWave( ByteSink &out, const WaterWaveForm &wave );
void				 WriteWaterRipples( ByteSink &out, const WaterRippleForm &ripples );
void				 WriteWaterEmitter( ByteSink &out, const WaterEmitterForm &emitter );
void				 WriteWater( ByteSink &out, const WaterForm &form );
std::vector<uint8_t> WaterBytes( const WaterForm &form );
