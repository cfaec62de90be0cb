/*
 * Turns the three header fields into 12 bytes and back by shifts, so the file layout does not
 * depend on the machine's byte order.
 */
#include "base/Q_ChunkHeader.h"

#include "base/Q_File.h"

#include <cstring>

Q_ChunkHeader::Q_ChunkHeader() : magic( 0xFFFFFFFFu ), tag( 0xFFFFFFFFu ), version( -1.0f ) {}

void Q_ChunkHeader::Set( uint32_t newTag, float newVersion ) {
	magic = Q_CHUNK_MAGIC;
	tag = newTag;
	version = newVersion;
}

static uint32_t GetU32( const uint8_t *p ) {
	return static_cast<uint32_t>( p[0] ) | ( static_cast<uint32_t>( p[1] ) << 8 ) | ( static_cast<uint32_t>( p[2] ) << 16 ) |
		   ( static_cast<uint32_t>( p[3] ) << 24 );
}

static void PutU32( uint8_t *p, uint32_t v ) {
	p[0] = static_cast<uint8_t>( v );
	p[1] = static_cast<uint8_t>( v >> 8 );
	p[2] = static_cast<uint8_t>( v >> 16 );
	p[3] = static_cast<uint8_t>( v >> 24 );
}

bool Q_ChunkHeader::Read( Q_File &file ) {
	uint8_t bytes[12];
	if ( !file.Read( bytes, 1, 12 ) ) {
		return false;
	}
	// The fields change only from here on, so a failed read leaves the header as it was.
	magic = GetU32( bytes );
	tag = GetU32( bytes + 4 );
	uint32_t bits = GetU32( bytes + 8 );
	memcpy( &version, &bits, 4 );
	return true;
}

bool Q_ChunkHeader::Write( Q_File &file ) const {
	uint8_t	 bytes[12];
	uint32_t bits;
	// memcpy carries over the bit pattern without converting the number: 1.0 is written as
	// 0x3F800000.
	memcpy( &bits, &version, 4 );
	PutU32( bytes, magic );
	PutU32( bytes + 4, tag );
	PutU32( bytes + 8, bits );
	return file.Write( bytes, 1, 12, false );
}
