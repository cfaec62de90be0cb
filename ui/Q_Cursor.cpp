/*
 * Reads one cursor from an archive entry: a versioned chunk header, then a fixed body of five
 * little-endian words.
 */
#include "ui/Q_Cursor.h"

#include <cstring>

#include "base/Q_ChunkHeader.h"

bool Q_Cursor::Load( uint32_t entry, Q_ArchiveHandle archive ) {
	Q_File file;
	if ( !file.OpenArchiveEntry( entry, archive ) ) {
		return false;
	}
	const bool ok = ReadChunk( file );
	file.Close();
	if ( ok ) {
		// The index is set only after a full read, so a failed load leaves it as it was.
		EntryIndex = static_cast<int32_t>( entry );
	}
	return ok;
}

bool Q_Cursor::ReadChunk( Q_File &file ) {
	Q_ChunkHeader chunk;
	if ( !chunk.Read( file ) || !chunk.IsValid( Q_TAG_CURSOR ) || chunk.GetVersion() != 1.0f ) {
		return false;
	}
	uint8_t body[CURSOR_BODY_SIZE];
	if ( !file.Read( body, CURSOR_BODY_SIZE, 1 ) ) {
		return false;
	}
	uint32_t words[5];
	for ( uint32_t i = 0; i < 5; i++ ) {
		const uint8_t *p = body + i * 4;
		// Built from bytes so host byte order does not matter: 00 00 80 3F gives 0x3F800000, which
		// memcpy below turns into 1.0f.
		words[i] = static_cast<uint32_t>( p[0] ) | static_cast<uint32_t>( p[1] ) << 8 | static_cast<uint32_t>( p[2] ) << 16 |
				   static_cast<uint32_t>( p[3] ) << 24;
	}
	Image = static_cast<int32_t>( words[0] );
	std::memcpy( &Width, &words[1], 4 );
	std::memcpy( &Height, &words[2], 4 );
	std::memcpy( &HotspotX, &words[3], 4 );
	std::memcpy( &HotspotY, &words[4], 4 );
	return true;
}

void Q_Cursor::Reset() {
	EntryIndex = -1;
	Image = -1;
	Width = 0.1f;
	Height = 0.1f;
	HotspotX = 0.0f;
	HotspotY = 0.0f;
}
