#ifndef TESTS_APP_SCREENSHOTFRAME_H
#define TESTS_APP_SCREENSHOTFRAME_H

// The frame on screen through a screenshot file, and its pixels, for the pixel tests of the running game.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "base/Q_String.h"
#include "render/device/Q_Rasterizer.h"

// All three channels of a 0xRRGGBB pixel above 200.
inline bool IsWhite( uint32_t c ) {
	return ( c >> 16 & 0xFFu ) > 200u && ( c >> 8 & 0xFFu ) > 200u && ( c & 0xFFu ) > 200u;
}

// Each channel of two 0xRRGGBB pixels within the tolerance of the other's.
inline bool Near( uint32_t a, uint32_t b, uint32_t tolerance ) {
	for ( uint32_t shift : { 16u, 8u, 0u } ) {
		const int32_t d = static_cast<int32_t>( ( a >> shift ) & 0xFFu ) - static_cast<int32_t>( ( b >> shift ) & 0xFFu );
		if ( d > static_cast<int32_t>( tolerance ) || d < -static_cast<int32_t>( tolerance ) ) {
			return false;
		}
	}
	return true;
}

// Width, height and RGB bytes, top row first.
struct ScreenshotFrame {
	uint32_t			 width = 0, height = 0;
	std::vector<uint8_t> rgb;

	// A pixel as 0xRRGGBB; 0 outside the frame.
	uint32_t At( int32_t x, int32_t y ) const {
		if ( x < 0 || y < 0 || x >= static_cast<int32_t>( width ) || y >= static_cast<int32_t>( height ) ) {
			return 0;
		}
		const uint8_t *p = &rgb[( static_cast<size_t>( y ) * width + static_cast<size_t>( x ) ) * 3];
		return static_cast<uint32_t>( p[0] ) << 16 | static_cast<uint32_t>( p[1] ) << 8 | p[2];
	}
	// The largest of a channel (shift 16 red, 8 green, 0 blue) over a rectangle of fractions of the frame.
	uint32_t MaxChannel( float l, float t, float r, float b, uint32_t shift ) const {
		uint32_t best = 0;
		for ( uint32_t y = static_cast<uint32_t>( t * height ); y < static_cast<uint32_t>( b * height ); y++ ) {
			for ( uint32_t x = static_cast<uint32_t>( l * width ); x < static_cast<uint32_t>( r * width ); x++ ) {
				best = std::max( best, At( static_cast<int32_t>( x ), static_cast<int32_t>( y ) ) >> shift & 0xFFu );
			}
		}
		return best;
	}
	// The white pixels over a rectangle of fractions of the frame.
	uint32_t WhiteCount( float l, float t, float r, float b ) const {
		uint32_t n = 0;
		for ( uint32_t y = static_cast<uint32_t>( t * height ); y < static_cast<uint32_t>( b * height ); y++ ) {
			for ( uint32_t x = static_cast<uint32_t>( l * width ); x < static_cast<uint32_t>( r * width ); x++ ) {
				n += IsWhite( At( static_cast<int32_t>( x ), static_cast<int32_t>( y ) ) ) ? 1u : 0u;
			}
		}
		return n;
	}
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
	// read whole: a frame is megabytes, too many to take a character at a time
	std::ifstream		 in( name, std::ios::binary | std::ios::ate );
	std::vector<uint8_t> file( in ? static_cast<size_t>( std::max<std::streamoff>( in.tellg(), 0 ) ) : 0u );
	in.seekg( 0 );
	if ( !in.read( reinterpret_cast<char *>( file.data() ), static_cast<std::streamsize>( file.size() ) ) ) {
		file.clear();
	}
	in.close();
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
