#pragma once

#include <cstdint>

/*
===============================================================================

    Pair checksum: a small 32-bit checksum without table or key.

    Two 16-bit sums add up the bytes at even and at odd positions of the
    whole 4-byte groups; the last 1 to 3 bytes are added as signed values
    (first x 256 and second to the even sum, third x 256 to the odd sum); the
    carries out of each sum are then folded into the other. The result, even
    sum in the high half, can seed the next call to continue over more blocks.

===============================================================================
*/

// Returns the pair checksum of length bytes, continuing from seed (0 for a fresh one).
uint32_t PairChecksum( const void *data, uint32_t length, uint32_t seed );

// The same checksum under the name the pathfinding code uses.
inline uint32_t ComputeChecksum( const void *data, uint32_t length, uint32_t seed ) {
	return PairChecksum( data, length, seed );
}
