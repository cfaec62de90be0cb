/*
 * Reads and writes integers and floats one byte at a time, so neither alignment nor the machine's
 * byte order matters. Floats travel as their 32-bit pattern through the integer helpers.
 */
#ifndef NET_COMMANDBYTES_H
#define NET_COMMANDBYTES_H

#include <cstdint>
#include <cstring>

// Little-endian fields of the command stream and the turn messages, at any byte offset.

inline uint16_t GetLE16( const uint8_t *p ) {
	return static_cast<uint16_t>( p[0] | ( p[1] << 8 ) );
}

inline uint32_t GetLE32( const uint8_t *p ) {
	// The casts come before the shifts: a promoted int would overflow its sign bit when a top byte
	// of 0x80 or more moves up by 24.
	return static_cast<uint32_t>( p[0] ) | ( static_cast<uint32_t>( p[1] ) << 8 ) |
		   ( static_cast<uint32_t>( p[2] ) << 16 ) | ( static_cast<uint32_t>( p[3] ) << 24 );
}

inline float GetLEFloat( const uint8_t *p ) {
	const uint32_t bits = GetLE32( p );
	float		   f;
	std::memcpy( &f, &bits, sizeof( f ) );
	return f;
}

inline void PutLE16( uint8_t *p, uint16_t v ) {
	p[0] = static_cast<uint8_t>( v );
	p[1] = static_cast<uint8_t>( v >> 8 );
}

inline void PutLE32( uint8_t *p, uint32_t v ) {
	p[0] = static_cast<uint8_t>( v );
	p[1] = static_cast<uint8_t>( v >> 8 );
	p[2] = static_cast<uint8_t>( v >> 16 );
	p[3] = static_cast<uint8_t>( v >> 24 );
}

inline void PutLEFloat( uint8_t *p, float f ) {
	uint32_t bits;
	// Copies the bits without breaking aliasing rules; 1.0f is 0x3F800000 and is stored as 00 00
	// 80 3F.
	std::memcpy( &bits, &f, sizeof( bits ) );
	PutLE32( p, bits );
}

#endif
