/*
 * Expands run-length lists into the three prefix codes of the implode format and joins them with
 * the length bases and extra-bit counts. BuildCode needs all symbol lengths before it can assign
 * patterns, and the finished tables are shared by every caller.
 */
#include "platform/dcl/ImplodeCodes.h"

namespace dcl {

// Code lengths, run-length packed: low nibble = bit length, high nibble + 1 = symbols.
static const uint8_t kLiteralLengthRuns[] = {
	11, 124, 8, 7, 28, 7, 188, 13, 76, 4, 10, 8, 12, 10, 12, 10, 8, 23, 8, 9, 7, 6, 7, 8, 7, 6,
	55, 8, 23, 24, 12, 11, 7, 9, 11, 12, 6, 7, 22, 5, 7, 24, 6, 11, 9, 6, 7, 22, 7, 11, 38, 7,
	9, 8, 25, 11, 8, 11, 9, 12, 8, 12, 5, 38, 5, 38, 5, 11, 7, 5, 6, 21, 6, 10, 53, 8, 7, 24,
	10, 27, 44, 253, 253, 253, 252, 252, 252, 13, 12, 45, 12, 45, 12, 61, 12, 45, 44, 173
};
static const uint8_t kLengthLengthRuns[] = { 2, 35, 36, 53, 38, 23 };
static const uint8_t kDistanceLengthRuns[] = { 2, 20, 53, 230, 247, 151, 248 };

// A symbol covers 2^extra lengths from its base: base 10 with 1 extra bit gives 10 and 11, base
// 264 with 8 gives 264 to 519.
static const uint16_t kLengthBase[kLengthSymbols] = {
	3, 2, 4, 5, 6, 7, 8, 9, 10, 12, 16, 24, 40, 72, 136, 264
};
static const uint8_t kLengthExtra[kLengthSymbols] = {
	0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8
};

/*
============
BuildCode

Unpacks the run-length list and assigns canonical codes, stored bit-reversed
and inverted as they travel in the stream.
============
*/
static void BuildCode( PrefixCode &code, const uint8_t *runs, int runCount ) {
	int n = 0;
	for ( int i = 0; i < runCount; i++ ) {
		const int len = runs[i] & 15;
		for ( int r = ( runs[i] >> 4 ) + 1; r > 0; r-- ) {
			code.bits[n++] = static_cast<uint8_t>( len );
		}
	}
	code.symbols = n;

	uint32_t next = 0;
	for ( int len = 1; len <= kMaxCodeBits; len++ ) {
		for ( int s = 0; s < n; s++ ) {
			if ( code.bits[s] != len ) {
				continue;
			}
			uint16_t pattern = 0;
			for ( int b = 0; b < len; b++ ) {
				// The code's top bit lands in bit 0, flipped: the 3-bit code 100 is stored as
				// binary 110.
				const uint32_t bit = ( ( next >> ( len - 1 - b ) ) & 1 ) ^ 1;
				pattern |= static_cast<uint16_t>( bit << b );
			}
			code.pattern[s] = pattern;
			next++;
		}
		// Appending a 0 before the next length keeps longer codes from starting with a shorter
		// one.
		next <<= 1;
	}
}

static ImplodeCodes MakeCodes() {
	ImplodeCodes c = {};
	BuildCode( c.literal, kLiteralLengthRuns, sizeof( kLiteralLengthRuns ) );
	BuildCode( c.length, kLengthLengthRuns, sizeof( kLengthLengthRuns ) );
	BuildCode( c.distance, kDistanceLengthRuns, sizeof( kDistanceLengthRuns ) );
	for ( int i = 0; i < kLengthSymbols; i++ ) {
		c.lengthBase[i] = kLengthBase[i];
		c.lengthExtra[i] = kLengthExtra[i];
	}
	return c;
}

/*
============
GetImplodeCodes
============
*/
const ImplodeCodes &GetImplodeCodes() {
	// The local static is initialised once, on the first call, even with several threads.
	static const ImplodeCodes codes = MakeCodes();
	return codes;
}

} // namespace dcl
