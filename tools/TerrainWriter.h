#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/ByteSink.h"

/*
===============================================================================

    The terrain record writer: every record version (100 to 104) with its
    channel, coordinate-set, index-manager and material forms, written field
    by field from plain form structs. Nothing is made consistent behind the
    caller's back: counts are the vectors' sizes unless an override is given,
    so fixtures can write records that disagree with their grid on purpose.
    The vertex block is stored or imploded.

===============================================================================
*/

struct TerrainVertexForm {
	float	 height = 0.0f;
	uint32_t primary = 0xFFFFFFFFu;
	uint32_t secondary = 0xFF000000u;
	uint32_t wordA = 0;
	uint32_t wordB = 0;
};

// A stored texture channel (versions 100 to 102); the coordinate block of 100 and 101 is zeros.
struct TerrainTextureChannelForm {
	uint32_t			 version = 102;
	uint32_t			 components = 2;
	uint32_t			 across = 4;
	uint32_t			 down = 4;
	uint8_t				 coarse = 0;
	uint8_t				 flag = 1;
	std::vector<int32_t> indices;
};

struct TerrainIndexedChannelForm {
	uint32_t			 version = 100;
	uint32_t			 across = 4;
	uint32_t			 down = 4;
	uint8_t				 coarse = 0;
	uint8_t				 flag = 1;
	std::vector<uint8_t> slots;
};

// A texture-index record of versions 100 to 102 (record version 100 has no channel flag).
struct TerrainIndexRecordForm {
	uint32_t				version = 101;
	uint32_t				components = 2;
	uint32_t				across = 4;
	uint32_t				down = 4;
	uint8_t					coarse = 0;
	uint8_t					flag = 1;
	std::vector<int32_t>	indices;
	// The dropped coordinate block: (across + 1) x (down + 1) x components zeros unless given.
	std::optional<uint64_t> blockFloats;
};

struct TerrainCoordinateSetForm {
	uint32_t		   version = 101;
	uint32_t		   tileWidth = 4;
	uint32_t		   tileHeight = 4;
	uint32_t		   components = 2;
	uint32_t		   vertexSlot = 0;
	std::vector<float> coordinates; // written as given
	uint8_t			   hasOffsets = 0;
	std::vector<float> offsetsU;
	std::vector<float> offsetsV;
};

struct TerrainCompositionForm {
	uint32_t			 version = 101;
	uint32_t			 across = 1;
	uint32_t			 down = 1;
	std::vector<uint8_t> data;
};

struct TerrainExtensionForm {
	uint32_t			 version = 100;
	uint32_t			 across = 64;
	uint32_t			 down = 64;
	std::vector<int32_t> values;
};

struct TerrainMaterialSlotForm {
	std::vector<uint32_t> stageChannels;
	std::vector<uint32_t> stageSets;
	std::vector<uint8_t>  material; // the MATL chunk, written as given
};

struct TerrainForm {
	int32_t								   version = 104;
	float								   cellSize = 2.0f;
	float								   worldWidth = 2.0f;
	float								   worldHeight = 2.0f;
	float								   origin[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
	std::string							   name;
	int32_t								   surfaceTypeEntry = -1;
	uint32_t							   shadeColor = 0xFF404040u; // versions 102 to 104
	std::vector<TerrainVertexForm>		   vertices;
	bool								   implode = false;
	std::optional<uint32_t>				   unpackedSizeOverride;
	std::optional<uint32_t>				   packedSizeOverride;
	bool								   corruptCrc = false;
	std::vector<uint32_t>				   ignoredBitCounts;	 // versions 101, 102: one ignored record per entry
	std::optional<uint32_t>				   ignoredWordsOverride; // words written per bit array instead of the bits' own
	uint8_t								   indexed = 0;			 // version 104
	std::vector<int32_t>				   indexManager;		 // 256 entries, -1 filled
	std::vector<TerrainIndexRecordForm>	   indexRecords;		 // versions 100 to 102
	std::vector<TerrainTextureChannelForm> channels;			 // versions 103, 104
	std::vector<TerrainIndexedChannelForm> indexedChannels;
	std::optional<uint32_t>				   channelCountOverride;
	std::vector<TerrainCoordinateSetForm>  sets; // versions 103, 104
	std::optional<uint32_t>				   setCountOverride;
	TerrainCompositionForm				   composition;
	TerrainExtensionForm				   extension;
	uint32_t							   tileWidth = 1;
	uint32_t							   tileHeight = 1;
	uint32_t							   patchWidth = 0;
	uint32_t							   patchHeight = 0;
	std::vector<uint8_t>				   fixedMaterial; // versions 100 to 102
	std::vector<TerrainMaterialSlotForm>   materials;	  // versions 103, 104
	std::optional<uint32_t>				   materialCountOverride;
};

// The vertex grid's size of a form: (W + 1) x (H + 1) from the cell size and world sizes.
uint32_t			 TerrainFormVertexCount( const TerrainForm &form );
// Fills the vertices with the grid's defaults and the heights given row by row (missing ones 0).
void				 FillTerrainVertices( TerrainForm &form, const std::vector<float> &heights );
// The engine's string file form, narrow.
void				 WriteTerrainString( ByteSink &out, const std::string &text );
void				 WriteTerrain( ByteSink &out, const TerrainForm &form );
std::vector<uint8_t> TerrainBytes( const TerrainForm &form );
// A whole MATL chunk of a default material record in the given chunk version.
std::vector<uint8_t> TerrainMaterialHeader( float version );

struct TerrainSurfaceTypeForm {
	std::string name;
	uint8_t		typeByte = 0;
	int32_t		typeValue = 0;
	uint32_t	color = 0xFFFFFFFFu;
};

// The surface-type table: two ignored words, an ignored string, the count and the entries.
std::vector<uint8_t> SurfaceTypeTableBytes( const std::vector<TerrainSurfaceTypeForm> &types );
