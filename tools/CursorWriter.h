#ifndef QZ_TOOLS_CURSORWRITER_H
#define QZ_TOOLS_CURSORWRITER_H

#include <cstdint>
#include <vector>

// A CRSR file: the chunk header, the image index, the size and the hotspot.
struct CursorSource {
	int32_t image = -1;
	float	width = 0.1f, height = 0.1f;
	float	hotspotX = 0.0f, hotspotY = 0.0f;
};

std::vector<uint8_t> WriteCursorFile( const CursorSource &cursor, float version = 1.0f );

#endif
