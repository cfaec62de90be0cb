#ifndef QZ_TOOLS_UVANIMATIONWRITER_H
#define QZ_TOOLS_UVANIMATIONWRITER_H

#include <cstdint>
#include <vector>

#include "tools/ByteSink.h"

/*
===============================================================================

	The UV-animation ("UVAD") and texture-animation ("TANM") writers.

	A UV animation is the chunk header with any float version, then for 1.0
	an 80-byte record, for 2.0 and 3.0 an 84-byte one (alpha blended, texel
	gap, two bytes of padding); other versions carry no record. A texture
	animation is the header, the frame count, frame time and playback mode,
	then one texture-archive index per frame.

===============================================================================
*/

struct UVAnimationRecord {
	uint32_t texture = 0xFFFFFFFFu; // texture-archive index
	uint32_t frameCount = 1;
	uint32_t columns = 1;
	uint32_t frameTime = 0;
	uint32_t frameTimeRange = 0;
	float	 originU = 0.0f, originV = 0.0f;
	float	 cellWidth = 1.0f, cellHeight = 1.0f;
	float	 scrollU = 0.0f, scrollV = 0.0f;
	float	 scrollRangeU = 0.0f, scrollRangeV = 0.0f;
	uint32_t startFrameMode = 0;
	uint32_t cornerRotation = 0;
	uint32_t playbackMode = 0;
	uint32_t mirror = 0;
	uint32_t addressMode = 0;
	uint32_t cornerRandomisation = 0;
	uint32_t shape = 0;
	uint8_t	 alphaBlended = 1;
	uint8_t	 texelGap = 0;
};

// The header, then the record of the version (none for versions other than 1.0, 2.0 and 3.0).
void				 WriteUVAnimation( ByteSink &sink, float version, const UVAnimationRecord &record );
std::vector<uint8_t> UVAnimationBytes( float version, const UVAnimationRecord &record );

struct TextureAnimationRecord {
	uint32_t			  frameTime = 20;
	uint32_t			  playbackMode = 1;
	std::vector<uint32_t> textures; // texture-archive index per frame
};

void				 WriteTextureAnimation( ByteSink &sink, float version, const TextureAnimationRecord &record );
std::vector<uint8_t> TextureAnimationBytes( float version, const TextureAnimationRecord &record );

#endif
