// Cursors: a "CRSR" chunk read from memory. What reads is exactly version 1.0 with its 20-byte body, and
// writing it back gives the input's first 32 bytes; what fails leaves the reset state.

#include <cstdlib>
#include <cstring>

#include "base/Q_File.h"
#include "tools/CursorWriter.h"
#include "ui/Q_Cursor.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return 0;
	}
	Q_Cursor   c;
	const bool read = c.ReadChunk( file );
	file.Close();
	if ( !read ) {
		if ( c.Image != -1 || c.Width != 0.1f || c.HotspotX != 0.0f ) {
			abort();
		}
		return 0;
	}
	CursorSource source;
	source.image = c.Image;
	source.width = c.Width;
	source.height = c.Height;
	source.hotspotX = c.HotspotX;
	source.hotspotY = c.HotspotY;
	const std::vector<uint8_t> back = WriteCursorFile( source );
	if ( size < back.size() || std::memcmp( back.data(), data, back.size() ) != 0 ) {
		abort();
	}
	return 0;
}
