#ifndef TESTS_APP_SCREENSHOTFRAME_H
#define TESTS_APP_SCREENSHOTFRAME_H

// The frame on screen through a screenshot file, for the pixel tests of the running game.

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/Q_String.h"
#include "render/device/Q_Rasterizer.h"

// Width, height and RGB bytes, top row first.
struct ScreenshotFrame {
	uint32_t			 width = 0, height = 0;
	std::vector<uint8_t> rgb;
};

// The frame saved as a screenshot of that name (a TGA, removed again) and read back; false when none could be
// saved or read.
inline bool ReadScreenshotFrame( const char *name, ScreenshotFrame &out ) {
	Q_String path;
	path.AssignNarrow( name );
	std::remove( name );
	if ( !Q_Rasterizer::SaveScreenshot( path ) ) {
		return false;
	}
	std::ifstream		 in( name, std::ios::binary );
	std::vector<uint8_t> file( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
	std::remove( name );
	if ( file.size() < 18 ) {
		return false;
	}
	ScreenshotFrame f;
	f.width = file[12] | file[13] << 8;
	f.height = file[14] | file[15] << 8;
	const uint32_t bytes = file[16] / 8u;
	const bool	   topFirst = ( file[17] & 0x20u ) != 0;
	if ( bytes < 3 || file.size() < 18u + static_cast<size_t>( f.width ) * f.height * bytes ) {
		return false;
	}
	f.rgb.resize( static_cast<size_t>( f.width ) * f.height * 3 );
	for ( uint32_t y = 0; y < f.height; y++ ) {
		const uint32_t row = topFirst ? y : f.height - 1 - y;
		for ( uint32_t x = 0; x < f.width; x++ ) {
			const uint8_t *p = &file[18 + ( static_cast<size_t>( row ) * f.width + x ) * bytes];
			uint8_t		  *o = &f.rgb[( static_cast<size_t>( y ) * f.width + x ) * 3];
			o[0] = p[2];
			o[1] = p[1];
			o[2] = p[0];
		}
	}
	out = std::move( f );
	return true;
}

#endif
