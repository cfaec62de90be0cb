/*
 * Converts a top-down Direct3D pixel image into a bottom-up uncompressed TGA file. The format and
 * arguments are checked before the file is opened, so a refused call never touches it; the rows
 * are then packed without padding and written after the header.
 */
#include "render/device/Q_TgaWriter.h"

#include "base/Q_File.h"
#include "base/Q_String.h"
#include "platform/gfx/D3DTypes.h"

#include <cstring>
#include <vector>

/*
================
WriteTga
================
*/
bool WriteTga( const Q_String &path, const uint8_t *pixels, uint32_t pitch, uint32_t width, uint32_t height,
			   uint32_t format ) {
	uint8_t	 depth, descriptor;
	uint32_t sourceBytes;
	// clang-format off
	switch ( format ) {
		case gfx::D3DFMT_A8R8G8B8:	depth = 32; descriptor = 8; sourceBytes = 4; break;
		// Four bytes are read per pixel but three are written; this difference selects the
		// per-pixel loop below.
		case gfx::D3DFMT_X8R8G8B8:	depth = 24; descriptor = 0; sourceBytes = 4; break;
		case gfx::D3DFMT_X1R5G5B5:	depth = 16; descriptor = 0; sourceBytes = 2; break;
		default:					return false;
	}
	// clang-format on
	if ( pixels == nullptr || width == 0 || height == 0 || width > 0xFFFF || height > 0xFFFF ||
		 pitch < width * sourceBytes ) {
		return false;
	}
	Q_File file;
	if ( !file.OpenWrite( path ) ) {
		return false;
	}
	uint8_t header[18] = {};
	header[2] = 2;
	header[12] = (uint8_t)width;
	header[13] = (uint8_t)( width >> 8 );
	header[14] = (uint8_t)height;
	header[15] = (uint8_t)( height >> 8 );
	header[16] = depth;
	header[17] = descriptor;
	const uint32_t		 outBytes = depth / 8;
	std::vector<uint8_t> block( (size_t)width * height * outBytes );
	uint8_t				*out = block.data();
	for ( uint32_t row = 0; row < height; row++ ) {
		// The last source row goes out first: for a height of 3 the rows read are 2, 1, 0.
		const uint8_t *in = pixels + (size_t)( height - 1 - row ) * pitch;
		if ( outBytes == sourceBytes ) {
			std::memcpy( out, in, (size_t)width * outBytes );
			out += (size_t)width * outBytes;
		} else {
			for ( uint32_t x = 0; x < width; x++ ) {
				*out++ = in[x * 4];
				*out++ = in[x * 4 + 1];
				*out++ = in[x * 4 + 2];
			}
		}
	}
	// A failed header write skips the pixel write, but Close still runs because it stands left of
	// its &&.
	bool ok = file.Write( header, 1, sizeof( header ), false );
	ok = ok && file.Write( block.data(), 1, (unsigned int)block.size(), false );
	// Close commits the file only when every write succeeded
	ok = file.Close() && ok;
	return ok;
}
