#pragma once

#include <cstdint>

/*
===============================================================================

    The fixed code tables of the implode format.

    An imploded stream starts with two bytes: the literal mode (0 binary, 1 ASCII)
    and the dictionary size as a count of low distance bits (4, 5 or 6 for 1, 2
    and 4 KiB). Then follows a bit stream, least significant bit first: each
    token is a flag bit (0 literal, 1 copy). A literal is 8 raw bits in binary
    mode or a literal code in ASCII mode. A copy is a length code with its extra
    bits, then (unless it is the end marker, length 519) a distance code giving
    the high 6 bits of distance - 1 and the low bits raw: 2 of them for a copy of
    length 2, else as many as the dictionary size says.

    The codes are canonical prefix codes (shorter codes first, then by symbol)
    sent most significant bit first with every bit inverted.

===============================================================================
*/

namespace dcl {

constexpr int kLiteralModeBinary = 0;
constexpr int kLiteralModeAscii = 1;
constexpr int kMinDictBits = 4;
constexpr int kMaxDictBits = 6;
constexpr int kMaxWindow = 1 << ( kMaxDictBits + 6 ); // 4096
constexpr int kMinMatch = 2;
constexpr int kMaxMatch = 518;
constexpr int kEndLength = 519;
constexpr int kMaxDistanceLen2 = 256;

constexpr int kLiteralSymbols = 256;
constexpr int kLengthSymbols = 16;
constexpr int kDistanceSymbols = 64;
constexpr int kMaxCodeBits = 13;

// One prefix code: per symbol its length in bits and the bit pattern as it
// appears in the stream (first bit sent in bit 0).
struct PrefixCode {
	uint8_t	 bits[kLiteralSymbols];
	uint16_t pattern[kLiteralSymbols];
	int		 symbols;
};

struct ImplodeCodes {
	PrefixCode literal;
	PrefixCode length;
	PrefixCode distance;
	uint16_t   lengthBase[kLengthSymbols];
	uint8_t	   lengthExtra[kLengthSymbols];
};

// Returns the format's code tables (built once, immutable).
const ImplodeCodes &GetImplodeCodes();

} // namespace dcl
