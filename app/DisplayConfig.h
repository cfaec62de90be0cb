#ifndef APP_DISPLAYCONFIG_H
#define APP_DISPLAYCONFIG_H

#include <cstdint>

class Q_String;

/*
===============================================================================

	Display configuration without the device

	The settings file "Korvo.ini" in the base directory keeps the display mode
	in its section "VideoState": "Width" (default 1024), "Height" (768) and
	"Depth" (16), written as unsigned decimal text. A file or key that is
	missing gives the defaults; a failed write changes nothing.

	Q_ColorFrom565 is the engine's 5-6-5 pixel expansion: (red << 27) |
	(green << 18) | (blue << 11) | 1. Dividing the word by 256 and subtracting
	0x1000000 gives the opaque 32-bit pixel (alpha 255, each channel's low bits 0).

===============================================================================
*/

struct VideoState {
	uint32_t width;
	uint32_t height;
	uint32_t depth;
};

// The settings file's path: the base directory, a backslash, "Korvo.ini".
void	   GetVideoStatePath( Q_String &out );
// Reads the section, with the defaults for what is missing.
VideoState ReadVideoStateFile();
// Writes "Width", "Height" and "Depth" in this order; false when a write failed.
bool	   WriteVideoStateFile( const VideoState &state );

uint32_t Q_ColorFrom565( uint16_t pixel );

#endif
