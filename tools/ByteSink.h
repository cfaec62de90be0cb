#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/*
===============================================================================

    ByteSink: little-endian appends to a byte vector, for the format writers.

===============================================================================
*/

class ByteSink {
public:
	std::vector<uint8_t> bytes;

	void   U8( uint32_t v );
	void   U32( uint32_t v );
	void   U64( uint64_t v );
	void   F32( float f );
	void   Bytes( const void *data, size_t size );
	// Overwrites four bytes at offset, which the sink already holds.
	void   PatchU32( size_t offset, uint32_t v );
	// The engine's chunk header: "TSMR", the four tag characters, the version.
	void   ChunkHeader( const char tag[4], float version );
	size_t Size() const { return bytes.size(); }
	// Writes the bytes to a host file; false when they cannot be written whole.
	bool   Save( const std::string &hostPath ) const;

	// Widens narrow text unit by unit (ASCII; higher bytes taken as Latin-1).
	static std::u16string Widen( const std::string &s );
};
