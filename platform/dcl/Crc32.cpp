/*
 * Continues a running CRC-32 through zlib.
 */
#include "platform/dcl/Crc32.h"

#include <zlib.h>

namespace dcl {

/*
============
crc32
============
*/
uint32_t crc32( const void *buffer, uint32_t size, uint32_t crc ) {
	// For a null buffer zlib returns its initial value, which would lose the running crc.
	if ( buffer == nullptr || size == 0 ) {
		return crc;
	}
	return static_cast<uint32_t>( ::crc32( crc, static_cast<const Bytef *>( buffer ), size ) );
}

} // namespace dcl
