#ifndef QZ_TOOLS_MATERIALWRITER_H
#define QZ_TOOLS_MATERIALWRITER_H

#include <cstdint>

#include "tools/ByteSink.h"

/*
===============================================================================

	The material file writer: the "MATL" chunk header with any float version,
	then, for versions 1 and 2, a record of four stages written field by field
	(a version 1 record packs its colours as B, G, R, A bytes). Version 3 has a
	record of its own: sixteen stages, sixteen samplers and eight coordinate
	sets, with the defaults of a fresh material. Fixtures cut the bytes to make
	short files.

===============================================================================
*/

struct MaterialStageRecord {
	uint32_t texture = 0xFFFFFFFFu;
	uint32_t colorOp = 1, alphaOp = 2, colorArg1 = 0, colorArg2 = 0, colorArg0 = 0;
	uint32_t alphaArg1 = 0, alphaArg2 = 0, alphaArg0 = 0, resultArg = 1;
	uint32_t addressU = 1, addressV = 1, addressW = 1, transformFlags = 0, texCoordIndex = 0;
	uint32_t borderColor = 0xFF000000u, magFilter = 2, minFilter = 2, mipFilter = 2;
	float	 lodBias = 0.0f;
	uint32_t maxMipLevel = 0;
	float	 maxAnisotropy = 1.0f;
	float	 luminanceScale = 0.0f, luminanceOffset = 0.0f;
	float	 matrix[4] = { 1.0f, 0.0f, 0.0f, 1.0f };
	uint32_t generation = 0;
	float	 panU = 0.0f, panV = 0.0f;
};

struct MaterialRecord {
	float				colors[4][4] = { { 1, 1, 1, 1 }, { 0, 0, 0, 0 }, { 1, 1, 1, 1 }, { 0, 0, 0, 0 } };
	uint32_t			packedColors[4] = { 0xFFFFFFFFu, 0, 0xFFFFFFFFu, 0 }; // version 1 (A R G B word)
	float				power = 0.0f;
	uint32_t			sources[4] = { 1, 2, 0, 0 };
	uint32_t			pixelShader = 0;
	MaterialStageRecord stages[4];
	uint32_t			wraps[7] = {};
};

// The header, then the version 1 or 2 record (no record for other versions).
void WriteMaterial( ByteSink &sink, float version, const MaterialRecord &record );

struct MaterialStage3 {
	uint32_t colorOp = 1, alphaOp = 2, colorArg1 = 0, colorArg2 = 0, colorArg0 = 0;
	uint32_t alphaArg1 = 0, alphaArg2 = 0, alphaArg0 = 0, resultArg = 1;
	uint32_t spare1 = 0;
	uint32_t texCoordIndex = 0; // a fresh material's stage s uses set s (MaterialRecord3 sets it)
	float	 luminanceScale = 0.0f, luminanceOffset = 0.0f;
	float	 matrix[4] = { 1.0f, 0.0f, 0.0f, 1.0f };
	uint32_t spare2 = 0;
	uint32_t constant = 0;
};

struct MaterialSampler3 {
	uint32_t texture = 0xFFFFFFFFu; // a texture-table index; past the table: none
	uint32_t addressU = 1, addressV = 1, addressW = 1;
	uint32_t borderColor = 0xFF000000u, magFilter = 2, minFilter = 2, mipFilter = 2;
	float	 lodBias = 0.0f;
	uint32_t maxMipLevel = 0, maxAnisotropy = 1;
	uint8_t	 srgb = 0;
	uint32_t elementIndex = 0, displacementOffset = 0;
};

struct MaterialTexCoord3 {
	uint32_t wrap = 0, generation = 0, transformFlags = 0;
	float	 panU = 0.0f, panV = 0.0f;
};

struct MaterialRecord3 {
	float			  colors[4][4] = { { 1, 1, 1, 1 }, { 0, 0, 0, 0 }, { 1, 1, 1, 1 }, { 0, 0, 0, 0 } };
	float			  power = 0.0f;
	uint32_t		  sources[4] = { 1, 2, 0, 0 }; // diffuse, specular, ambient, emissive
	uint32_t		  pixelShader = 0;
	MaterialStage3	  stages[16];
	MaterialSampler3  samplers[16];
	MaterialTexCoord3 texCoords[8];

	MaterialRecord3();
};

// The version 3 header and record.
void WriteMaterial3( ByteSink &sink, const MaterialRecord3 &record );

#endif
