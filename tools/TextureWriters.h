#ifndef QZ_TOOLS_TEXTUREWRITERS_H
#define QZ_TOOLS_TEXTUREWRITERS_H

#include <cstddef>
#include <cstdint>
#include <vector>

/*
===============================================================================

	The texture file writers. Images are given as 0xAARRGGBB words, rows top to
	bottom.

	TgaFile: the 18-byte header with every field settable, the ID bytes and the
	pixel block as given. SetImage fills the pixels at 16, 24 or 32 bits in the
	row order the descriptor names (bit 5: top to bottom).

	DdsFile: the magic, the 124-byte header (a four-character code or RGB
	masks) and the level data as given. SetDxtImage encodes a DXT1, DXT3 or
	DXT5 chain from an image (each level boxed down from the one before, block
	counts rounded up); raw blocks can be set directly.

	Both cut their output to `cut` bytes when it is shorter, for fixtures of
	cut files.

===============================================================================
*/

const uint32_t DDS_CODE_DXT1 = 0x31545844u; // "DXT1"
const uint32_t DDS_CODE_DXT3 = 0x33545844u;
const uint32_t DDS_CODE_DXT5 = 0x35545844u;

struct TgaFile {
	std::vector<uint8_t> id;
	uint8_t				 colorMapType = 0;
	uint8_t				 imageType = 2;
	uint8_t				 colorMap[5] = {};
	uint16_t			 xOrigin = 0;
	uint16_t			 yOrigin = 0;
	uint16_t			 width = 0;
	uint16_t			 height = 0;
	uint8_t				 depth = 32;
	uint8_t				 descriptor = 8; // alpha bits in 0-3, right to left in bit 4, top to bottom in bit 5
	std::vector<uint8_t> pixels;
	size_t				 cut = SIZE_MAX;

	// Sets the sides, depth (16: X1R5G5B5, 24, 32) and pixels; the descriptor's bit 5 picks the row order.
	void				 SetImage( uint32_t width, uint32_t height, uint8_t depth, const std::vector<uint32_t> &argb );
	std::vector<uint8_t> Build() const;
};

struct DdsFile {
	uint32_t			 magic = 0x20534444u; // "DDS "
	uint32_t			 headerSize = 124;
	uint32_t			 flags = 0x000A1007u; // caps, height, width, pixel format, level count, linear size
	uint32_t			 height = 0;
	uint32_t			 width = 0;
	uint32_t			 linearSize = 0;
	uint32_t			 depth = 0;
	uint32_t			 levels = 1;
	uint32_t			 formatSize = 32;
	uint32_t			 formatFlags = 4; // 4: four-character code; 0x40 (+1 alpha): RGB masks
	uint32_t			 code = DDS_CODE_DXT1;
	uint32_t			 rgbBits = 0;
	uint32_t			 masks[4] = {}; // red, green, blue, alpha
	uint32_t			 caps = 0x1000u;
	std::vector<uint8_t> data;
	size_t				 cut = SIZE_MAX;

	// Encodes the image as a chain of `levels` levels (0: the full chain) of the code.
	void				 SetDxtImage( uint32_t code, uint32_t width, uint32_t height, uint32_t levels,
									  const std::vector<uint32_t> &argb );
	// An uncompressed 32-bit image with RGB masks (which readers of block files refuse).
	void				 SetArgbImage( uint32_t width, uint32_t height, const std::vector<uint32_t> &argb );
	std::vector<uint8_t> Build() const;
};

// Bytes of a 4 x 4 block of the code (8 for DXT1, 16 for DXT3 and DXT5), 0 for another code.
uint32_t			  DxtBlockBytes( uint32_t code );
// Bytes of one level: max(1, (w + 3) / 4) x max(1, (h + 3) / 4) blocks.
uint32_t			  DxtLevelBytes( uint32_t code, uint32_t width, uint32_t height );
// One level's blocks, rows of blocks top to bottom; edge blocks repeat the last row and column.
std::vector<uint8_t>  EncodeDxtLevel( uint32_t code, uint32_t width, uint32_t height, const std::vector<uint32_t> &argb );
// The next level: each side halved (at least 1), each pixel the mean of its 2 x 2 (or fewer) sources.
std::vector<uint32_t> HalveImage( uint32_t width, uint32_t height, const std::vector<uint32_t> &argb );
// The number of levels of a full chain down to 1 x 1.
uint32_t			  DdsFullChainLevels( uint32_t width, uint32_t height );

#endif
