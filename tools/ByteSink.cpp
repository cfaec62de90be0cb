/*
 * Builds multi-byte integers by shifting, so they come out little-endian on a host of either byte
 * order; Bytes, in contrast, copies memory exactly as it lies.
 */
#include "tools/ByteSink.h"

#include <cstdio>
#include <cstring>

void ByteSink::U8( uint32_t v ) {
	bytes.push_back( static_cast<uint8_t>( v ) );
}

void ByteSink::U32( uint32_t v ) {
	for ( int i = 0; i < 4; i++ ) {
		bytes.push_back( static_cast<uint8_t>( v >> ( 8 * i ) ) );
	}
}

void ByteSink::U64( uint64_t v ) {
	U32( static_cast<uint32_t>( v ) );
	U32( static_cast<uint32_t>( v >> 32 ) );
}

void ByteSink::F32( float f ) {
	uint32_t v;
	std::memcpy( &v, &f, 4 );
	U32( v );
}

void ByteSink::Bytes( const void *data, size_t size ) {
	const uint8_t *b = static_cast<const uint8_t *>( data );
	bytes.insert( bytes.end(), b, b + size );
}

void ByteSink::PatchU32( size_t offset, uint32_t v ) {
	for ( int i = 0; i < 4; i++ ) {
		bytes[offset + i] = static_cast<uint8_t>( v >> ( 8 * i ) );
	}
}

void ByteSink::ChunkHeader( const char tag[4], float version ) {
	Bytes( "TSMR", 4 );
	Bytes( tag, 4 );
	F32( version );
}

bool ByteSink::Save( const std::string &hostPath ) const {
	FILE *f = std::fopen( hostPath.c_str(), "wb" );
	if ( f == nullptr ) {
		return false;
	}
	// The file is closed even after a short write, and the close result counts too, since buffered
	// bytes may fail only when flushed.
	const bool ok = bytes.empty() || std::fwrite( bytes.data(), 1, bytes.size(), f ) == bytes.size();
	return std::fclose( f ) == 0 && ok;
}

std::u16string ByteSink::Widen( const std::string &s ) {
	std::u16string w;
	// Reading as unsigned char stops sign extension: byte 0xE9 becomes 0x00E9, not 0xFFE9.
	for ( unsigned char c : s ) {
		w.push_back( static_cast<char16_t>( c ) );
	}
	return w;
}
