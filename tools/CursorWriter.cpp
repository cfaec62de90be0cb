/*
 * Serializes a cursor description into the bytes of a chunk; the order of calls is the file
 * layout.
 */
#include "tools/CursorWriter.h"

#include "tools/ByteSink.h"

std::vector<uint8_t> WriteCursorFile( const CursorSource &c, float version ) {
	ByteSink out;
	out.ChunkHeader( "CRSR", version );
	out.U32( static_cast<uint32_t>( c.image ) );
	out.F32( c.width );
	out.F32( c.height );
	out.F32( c.hotspotX );
	out.F32( c.hotspotY );
	return out.bytes;
}
