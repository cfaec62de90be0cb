// The test card drawn by screen_view at 800 x 600 on the offscreen OpenGL driver (llvmpipe): chosen pixels of
// each picture and of the overlapping controls, front by tag. Skipped without an OpenGL 3.3 device.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "qz/SourceDir.h"
#include "tools/SampleData.h"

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

bool Near( uint32_t a, uint32_t b ) {
	for ( int shift = 0; shift < 24; shift += 8 ) {
		const int d = int( ( a >> shift ) & 0xFF ) - int( ( b >> shift ) & 0xFF );
		if ( d < -2 || d > 2 ) {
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
	ASSERT_TRUE( BuildSampleData( QZ_SOURCE_DIR "/content", folder.string(), error ) ) << error;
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
		{ "panel, slid in, tinted", 160, 150, 0xE0C080 },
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
	fs::remove_all( folder );
}

} // namespace
