// The test card drawn by screen_view at 800 x 600 on the offscreen OpenGL driver (llvmpipe): chosen pixels of
// each picture and of the overlapping controls, front by tag. Skipped without an OpenGL 3.3 device.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "qz/SourceDir.h"
#include "tools/SampleData.h"
#include "tests/tools/SampleDataSet.h"

namespace {

namespace fs = std::filesystem;

struct Picture {
	uint32_t			 width = 0, height = 0, bytes = 0;
	std::vector<uint8_t> data;

	// ( red, green, blue ) of the pixel counted from the top left.
	uint32_t At( uint32_t x, uint32_t y ) const {
		const uint8_t *p = data.data() + ( (size_t)( height - 1 - y ) * width + x ) * bytes;
		return ( uint32_t( p[2] ) << 16 ) | ( uint32_t( p[1] ) << 8 ) | p[0];
	}
};

bool ReadTga( const fs::path &path, Picture &out ) {
	std::ifstream in( path, std::ios::binary );
	uint8_t		  header[18] = {};
	if ( !in.read( reinterpret_cast<char *>( header ), 18 ) || header[2] != 2 ) {
		return false;
	}
	out.width = header[12] | ( header[13] << 8 );
	out.height = header[14] | ( header[15] << 8 );
	out.bytes = header[16] / 8u;
	in.ignore( header[0] );
	out.data.resize( (size_t)out.width * out.height * out.bytes );
	return out.bytes >= 3 && bool( in.read( reinterpret_cast<char *>( out.data.data() ), (std::streamsize)out.data.size() ) );
}

bool Near( uint32_t a, uint32_t b, int tolerance = 2 ) {
	for ( int shift = 0; shift < 24; shift += 8 ) {
		const int d = int( ( a >> shift ) & 0xFF ) - int( ( b >> shift ) & 0xFF );
		if ( d < -tolerance || d > tolerance ) {
			return false;
		}
	}
	return true;
}

TEST( ScreenViewGl, TheTestCardShowsItsPicturesWithSmallerTagsInFront ) {
	const fs::path folder = fs::temp_directory_path() / ( "screen_view_" + std::to_string( getpid() ) );
	fs::remove_all( folder );
	fs::create_directories( folder );
	std::string error;
	ASSERT_TRUE( CopySampleData( folder.string(), error ) ) << error;
	const fs::path	  picture = folder / "card.tga";
	const fs::path	  log = folder / "screen_view.log";
	const std::string command = "cd '" + folder.string() + "' && '" QZ_SCREEN_VIEW "' TestCard '" + picture.string() +
								"' 800 600 > '" + log.string() + "' 2>&1";
	const int		  status = std::system( command.c_str() );
	std::ifstream	  text( log );
	const std::string said( ( std::istreambuf_iterator<char>( text ) ), std::istreambuf_iterator<char>() );
	if ( status != 0 && said.find( "OpenGL" ) != std::string::npos ) {
		fs::remove_all( folder );
		GTEST_SKIP() << said;
	}
	ASSERT_EQ( status, 0 ) << said;
	Picture p;
	ASSERT_TRUE( ReadTga( picture, p ) );
	ASSERT_EQ( p.width, 800u );
	ASSERT_EQ( p.height, 600u );
	struct Probe {
		const char *what;
		uint32_t	x, y, rgb;
	};
	const Probe probes[] = {
		{ "background", 790, 590, 0x505050 },
		{ "panel, slid in, tinted", 250, 150, 0xE0C080 },
		{ "panel's rounded corner shows the background", 41, 31, 0x505050 },
		{ "button face", 400, 60, 0xC8C8C8 },
		{ "frame side, tinted", 324, 165, 0x40C0FF },
		{ "inside the frame", 360, 165, 0x505050 },
		{ "red quad alone", 350, 260, 0xFF0000 },
		{ "overlap: the smaller tag in front", 440, 330, 0x0000FF },
		{ "blue quad alone", 540, 400, 0x0000FF },
	};
	for ( const Probe &probe : probes ) {
		char got[16];
		std::snprintf( got, sizeof( got ), "%06X", p.At( probe.x, probe.y ) );
		EXPECT_TRUE( Near( p.At( probe.x, probe.y ), probe.rgb ) ) << probe.what << ": " << got;
	}
	// "Stormvale" in white, font 0 at 0.05 of the height, centred on ( 160, 498 ): glyph stems in the text
	// colour, the background between the letters
	uint32_t ink = 0, gaps = 0;
	for ( uint32_t y = 486; y < 510; y++ ) {
		int32_t first = -1, last = -1;
		for ( uint32_t x = 80; x < 240; x++ ) {
			if ( Near( p.At( x, y ), 0xFFFFFF, 8 ) ) {
				first = first < 0 ? int32_t( x ) : first;
				last = int32_t( x );
				ink++;
			}
		}
		for ( int32_t x = first + 1; first >= 0 && x < last; x++ ) {
			gaps += Near( p.At( uint32_t( x ), y ), 0x505050, 8 ) ? 1 : 0;
		}
	}
	EXPECT_GT( ink, 100u ) << "the text's glyphs";
	EXPECT_GT( gaps, 100u ) << "the background between the letters";
	EXPECT_FALSE( Near( p.At( 80, 498 ), 0xFFFFFF, 8 ) ) << "nothing left of the centred line";
	// the arrow pointer's hotspot, its top-left corner, at ( 600, 500 )
	EXPECT_TRUE( Near( p.At( 610, 510 ), 0xFFFFFF, 8 ) ) << "the pointer below and right of its hotspot";
	EXPECT_TRUE( Near( p.At( 597, 497 ), 0x505050 ) ) << "nothing above and left of it";
	fs::remove_all( folder );
}

// The values card: each progress bar at 0.3 shows its filled picture only over the fraction (the depth
// mask keeps it off the rest, which shows the bar colour), and the model view's embedded text is drawn by no
// 2D pass.
TEST( ScreenViewGl, TheProgressBarsShowTheirFillOnlyOverTheFraction ) {
	const fs::path folder = fs::temp_directory_path() / ( "screen_view_values_" + std::to_string( getpid() ) );
	fs::remove_all( folder );
	fs::create_directories( folder );
	std::string error;
	ASSERT_TRUE( CopySampleData( folder.string(), error ) ) << error;
	const fs::path	  picture = folder / "values.tga";
	const fs::path	  log = folder / "screen_view.log";
	const std::string command = "cd '" + folder.string() + "' && '" QZ_SCREEN_VIEW "' Values '" + picture.string() +
								"' 800 600 > '" + log.string() + "' 2>&1";
	const int		  status = std::system( command.c_str() );
	std::ifstream	  text( log );
	const std::string said( ( std::istreambuf_iterator<char>( text ) ), std::istreambuf_iterator<char>() );
	if ( status != 0 && said.find( "OpenGL" ) != std::string::npos ) {
		fs::remove_all( folder );
		GTEST_SKIP() << said;
	}
	ASSERT_EQ( status, 0 ) << said;
	Picture p;
	ASSERT_TRUE( ReadTga( picture, p ) );
	struct Probe {
		const char *what;
		uint32_t	x, y;
		bool		filled;
	};
	const Probe probes[] = {
		{ "plain bar, inside the fraction", 100, 290, true },
		{ "plain bar, beyond it", 300, 290, false },
		{ "reversed bar, before it", 100, 320, false },
		{ "reversed bar, inside it", 330, 320, true },
		{ "vertical bar, from the top", 387, 250, true },
		{ "vertical bar, below it", 387, 330, false },
	};
	for ( const Probe &probe : probes ) {
		const uint32_t rgb = p.At( probe.x, probe.y );
		char		   got[16];
		std::snprintf( got, sizeof( got ), "%06X", rgb );
		if ( probe.filled ) {
			EXPECT_GT( ( rgb >> 8 ) & 0xFF, 0xA0u ) << probe.what << ": " << got; // the green fill
		} else {
			EXPECT_TRUE( Near( rgb, 0x404040 ) ) << probe.what << ": " << got; // the bar colour
		}
	}
	EXPECT_TRUE( Near( p.At( 600, 60 ), 0x000000 ) ) << "the embedded text stays off the screen";
	fs::remove_all( folder );
}

// The values card's model view: the sample swordsman is drawn in his view (right of the screen's middle, feet
// at the eye's height), and the embedded group (the text "On the model" in black with an image) is drawn onto
// his slot-0 texture, so the text's dark pixels lie inside the red surface on his body.
TEST( ScreenViewGl, TheSwordsmanShowsTheEmbeddedTextOnHisSlotZeroSurface ) {
	const fs::path folder = fs::temp_directory_path() / ( "screen_view_model_" + std::to_string( getpid() ) );
	fs::remove_all( folder );
	fs::create_directories( folder );
	std::string error;
	ASSERT_TRUE( CopySampleData( folder.string(), error ) ) << error;
	const fs::path	  picture = folder / "values.tga";
	const fs::path	  log = folder / "screen_view.log";
	const std::string command = "cd '" + folder.string() + "' && '" QZ_SCREEN_VIEW "' Values '" + picture.string() +
								"' 800 600 > '" + log.string() + "' 2>&1";
	const int		  status = std::system( command.c_str() );
	std::ifstream	  text( log );
	const std::string said( ( std::istreambuf_iterator<char>( text ) ), std::istreambuf_iterator<char>() );
	if ( status != 0 && said.find( "OpenGL" ) != std::string::npos ) {
		fs::remove_all( folder );
		GTEST_SKIP() << said;
	}
	ASSERT_EQ( status, 0 ) << said;
	Picture p;
	ASSERT_TRUE( ReadTga( picture, p ) );
	const auto channel = []( uint32_t rgb, int shift ) { return ( rgb >> shift ) & 0xFFu; };
	// the view's place: 1.2 right of and 6 ahead of the default eye, the model 1.8 high from the eye's height
	uint32_t   lit = 0, red = 0;
	uint32_t   left = 800, right = 0, top = 600, bottom = 0;
	for ( uint32_t y = 0; y < 330; y++ ) {
		for ( uint32_t x = 500; x < 780; x++ ) {
			const uint32_t c = p.At( x, y );
			lit += std::max( { channel( c, 16 ), channel( c, 8 ), channel( c, 0 ) } ) > 60 ? 1 : 0;
			if ( channel( c, 16 ) > 200 && channel( c, 8 ) < 60 && channel( c, 0 ) < 60 ) {
				red++;
				left = std::min( left, x );
				right = std::max( right, x );
				top = std::min( top, y );
				bottom = std::max( bottom, y );
			}
		}
	}
	EXPECT_GT( lit, 3000u ) << "the swordsman on the black background";
	ASSERT_GT( red, 1000u ) << "the embedded image on his slot-0 surface";
	uint32_t ink = 0;
	for ( uint32_t y = top; y <= bottom; y++ ) {
		for ( uint32_t x = left; x <= right; x++ ) {
			const uint32_t c = p.At( x, y );
			ink += std::max( { channel( c, 16 ), channel( c, 8 ), channel( c, 0 ) } ) < 80 ? 1 : 0;
		}
	}
	EXPECT_GT( ink, 30u ) << "the embedded text's dark pixels inside the surface " << left << ".." << right << " x " << top
						  << ".." << bottom;
	EXPECT_LT( ink, red / 4 ) << "text, not a dark surface";
	fs::remove_all( folder );
}

} // namespace
