#ifndef QZ_RENDER_DEVICE_Q_TGAWRITER_H
#define QZ_RENDER_DEVICE_Q_TGAWRITER_H

#include <cstdint>

class Q_String;

/*
===============================================================================

	The TGA writer: an uncompressed true-colour image (type 2) with rows bottom
	to top. A8R8G8B8 is written as 32 bits with 8 alpha bits, X8R8G8B8 as 24
	bits (B, G, R of each pixel), X1R5G5B5 as 16 bits; any other format fails.
	The header is written field by field little-endian, then the pixel block in
	one piece.

===============================================================================
*/

// Writes the image (rows top to bottom, pitch bytes apart) to the file; false when the format is
// refused or a write fails.
bool WriteTga( const Q_String &path, const uint8_t *pixels, uint32_t pitch, uint32_t width,
			   uint32_t height, uint32_t format );

#endif
