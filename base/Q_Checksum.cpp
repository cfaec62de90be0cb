/*
 * Sums the bytes into two running totals and folds them into one 32-bit checksum, keeping no state
 * between calls.
 */
#include "base/Q_Checksum.h"

/*
============
PairChecksum
============
*/
uint32_t PairChecksum( const void *data, uint32_t length, uint32_t seed ) {
	const uint8_t *bytes = static_cast<const uint8_t *>( data );
	uint32_t	   a = seed >> 16;
	uint32_t	   b = seed & 0xFFFF;
	// Null data counts as empty input, and the seed then comes back unchanged.
	if ( bytes == nullptr ) {
		length = 0;
	}
	const uint32_t whole = length & ~3u;
	for ( uint32_t i = 0; i < whole; i += 2 ) {
		a += bytes[i];
		b += bytes[i + 1];
	}
	const uint32_t rest = length - whole;
	if ( rest >= 1 ) {
		a += static_cast<uint32_t>( static_cast<int32_t>( static_cast<int8_t>( bytes[whole] ) ) * 256 );
	}
	if ( rest >= 2 ) {
		a += static_cast<uint32_t>( static_cast<int32_t>( static_cast<int8_t>( bytes[whole + 1] ) ) );
	}
	if ( rest >= 3 ) {
		b += static_cast<uint32_t>( static_cast<int32_t>( static_cast<int8_t>( bytes[whole + 2] ) ) * 256 );
	}
	// A lone byte 0xFF with seed 0 adds -256 and wraps a to 0xFFFFFF00; one pass leaves a = 0xFF00
	// and b = 0xFFFF.
	while ( a >= 0x10000 || b >= 0x10000 ) {
		const uint32_t na = ( a & 0xFFFF ) + ( b >> 16 );
		const uint32_t nb = ( b & 0xFFFF ) + ( a >> 16 );
		a = na;
		b = nb;
	}
	return ( a << 16 ) + b;
}
