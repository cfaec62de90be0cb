#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Runs dcl::explode over a whole buffer, handing the input out in pieces of at
// most chunk bytes. Returns the CMP_ code; out receives every byte written.
unsigned int ExplodeBuffer( const std::vector<uint8_t> &in, std::vector<uint8_t> &out, unsigned int chunk = 0x800 );

// Deterministic sample data: text with repeats, binary noise, runs, mixed.
std::vector<uint8_t> MakeText( size_t size, uint32_t seed );
std::vector<uint8_t> MakeNoise( size_t size, uint32_t seed );
std::vector<uint8_t> MakeMixed( size_t size, uint32_t seed );
