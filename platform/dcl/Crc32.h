#pragma once

#include <cstdint>

namespace dcl {

// Continues the standard CRC-32 (reflected, as in ZIP and PNG) of earlier bytes
// over size more bytes; start with crc 0.
uint32_t crc32( const void *buffer, uint32_t size, uint32_t crc );

} // namespace dcl
