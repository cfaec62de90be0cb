#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

/*
===============================================================================

    Implode encoder: writes the format that dcl::explode reads.

    Repeated strings within the dictionary become copies whenever a copy costs
    fewer bits than its literals (copies of length 2 reach back at most 256
    bytes); the rest are literals, raw bytes in binary mode or coded in ASCII
    mode. The stream ends with the end marker and is padded to a whole byte.

===============================================================================
*/

// Literal modes and dictionary sizes (low distance bits 4, 5, 6 = 1, 2, 4 KiB).
enum implodeMode_t : int {
	IMPLODE_BINARY = 0,
	IMPLODE_ASCII = 1
};

// Appends the imploded form of data to out; false for a bad mode or dictionary size.
bool Implode( const uint8_t *data, size_t size, implodeMode_t mode, int dictBits, std::vector<uint8_t> &out );
