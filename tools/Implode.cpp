/*
 * Compresses a buffer in one greedy pass. At each position Implode follows a hash chain of earlier
 * positions that start with the same two bytes, prices each candidate copy in bits against the
 * literals it replaces, and sends the best copy or one literal through BitWriter. Positions join
 * the chains only once they are coded, so a search never meets its own position.
 */
#include "tools/Implode.h"

#include <algorithm>

#include "platform/dcl/ImplodeCodes.h"

namespace {

// Caps the candidates tried per position; chains run from newest to oldest, so the ones left out
// are the farthest.
constexpr int kMaxChainDepth = 48;

// Least-significant-bit-first bit writer.
class BitWriter {
public:
	explicit BitWriter( std::vector<uint8_t> &out ) : out( out ) {}

	void Put( uint32_t value, int n ) {
		// Fewer than 8 bits wait here between calls. value must have no bits set above n, as
		// nothing masks them: Put( 1, 1 ) then Put( 5, 3 ) leaves 1 | 5 << 1 = 11 in 4 bits.
		bits |= static_cast<uint64_t>( value ) << count;
		count += n;
		while ( count >= 8 ) {
			out.push_back( static_cast<uint8_t>( bits ) );
			bits >>= 8;
			count -= 8;
		}
	}
	void PutCode( const dcl::PrefixCode &code, uint32_t symbol ) { Put( code.pattern[symbol], code.bits[symbol] ); }
	void Finish() {
		if ( count > 0 ) {
			out.push_back( static_cast<uint8_t>( bits ) );
		}
		bits = 0;
		count = 0;
	}

private:
	std::vector<uint8_t> &out;
	uint64_t			  bits = 0;
	int					  count = 0;
};

// Symbol 1 codes length 2, symbol 0 length 3, symbols 2 to 15 ascending bases from 4 on.
int LengthSymbol( const dcl::ImplodeCodes &codes, int length ) {
	if ( length <= 3 ) {
		return length == 2 ? 1 : 0;
	}
	int s = dcl::kLengthSymbols - 1;
	while ( codes.lengthBase[s] > length ) {
		s--;
	}
	return s;
}

} // namespace

/*
============
Implode
============
*/
bool Implode( const uint8_t *data, size_t size, implodeMode_t mode, int dictBits, std::vector<uint8_t> &out ) {
	// Refused before anything is appended, so out is unchanged on failure. A null data with size 0
	// is accepted and gives the two header bytes and the end marker.
	if ( ( mode != IMPLODE_BINARY && mode != IMPLODE_ASCII ) || dictBits < dcl::kMinDictBits ||
		 dictBits > dcl::kMaxDictBits || ( data == nullptr && size > 0 ) ) {
		return false;
	}
	const dcl::ImplodeCodes &codes = dcl::GetImplodeCodes();
	const size_t			 window = size_t( 64 ) << dictBits;

	// literalCost[i] = bits of the literals data[0 .. i)
	std::vector<uint64_t> literalCost( size + 1, 0 );
	// Prefix sums price a run by one subtraction; in binary mode a literal is a flag bit plus 8,
	// so three bytes cost 27.
	for ( size_t i = 0; i < size; i++ ) {
		const uint32_t bits = ( mode == IMPLODE_BINARY ) ? 8 : codes.literal.bits[data[i]];
		literalCost[i + 1] = literalCost[i] + 1 + bits;
	}
	auto matchCost = [&]( size_t length, size_t distance ) -> uint64_t {
		const int sym = LengthSymbol( codes, static_cast<int>( length ) );
		const int low = ( length == 2 ) ? 2 : dictBits;
		return 1 + codes.length.bits[sym] + codes.lengthExtra[sym] +
			   codes.distance.bits[( distance - 1 ) >> low] + low;
	};

	// hash chains keyed by the next two bytes
	std::vector<int32_t> head( 1 << 16, -1 );
	std::vector<int32_t> prev( size, -1 );
	auto				 insert = [&]( size_t p ) {
		if ( p + 1 < size ) {
			const uint32_t key = data[p] | ( data[p + 1] << 8 );
			prev[p] = head[key];
			head[key] = static_cast<int32_t>( p );
		}
	};

	out.push_back( static_cast<uint8_t>( mode ) );
	out.push_back( static_cast<uint8_t>( dictBits ) );
	BitWriter bw( out );

	size_t pos = 0;
	while ( pos < size ) {
		size_t	bestLen = 0, bestDist = 0;
		int64_t bestSaving = 0;
		if ( pos + 1 < size ) {
			const size_t   maxLen = std::min<size_t>( dcl::kMaxMatch, size - pos );
			const uint32_t key = data[pos] | ( data[pos + 1] << 8 );
			int			   depth = 0;
			for ( int32_t cand = head[key]; cand >= 0 && depth < kMaxChainDepth; cand = prev[cand], depth++ ) {
				const size_t dist = pos - static_cast<size_t>( cand );
				// Distances only grow along the chain, so the first one past the window ends the
				// search.
				if ( dist > window ) {
					break;
				}
				size_t len = 0;
				while ( len < maxLen && data[cand + len] == data[pos + len] ) {
					len++;
				}
				if ( len < 2 || ( len == 2 && dist > dcl::kMaxDistanceLen2 ) ) {
					continue;
				}
				const int64_t saving = static_cast<int64_t>( literalCost[pos + len] - literalCost[pos] ) -
									   static_cast<int64_t>( matchCost( len, dist ) );
				// A tie keeps the nearer copy, and a copy that saves nothing leaves bestLen at 0.
				if ( saving > bestSaving ) {
					bestSaving = saving;
					bestLen = len;
					bestDist = dist;
				}
				if ( len == maxLen ) {
					break;
				}
			}
		}
		if ( bestLen == 0 ) {
			bw.Put( 0, 1 );
			if ( mode == IMPLODE_BINARY ) {
				bw.Put( data[pos], 8 );
			} else {
				bw.PutCode( codes.literal, data[pos] );
			}
			insert( pos );
			pos++;
			continue;
		}
		const int	 sym = LengthSymbol( codes, static_cast<int>( bestLen ) );
		const int	 low = ( bestLen == 2 ) ? 2 : dictBits;
		const size_t d = bestDist - 1;
		bw.Put( 1, 1 );
		bw.PutCode( codes.length, sym );
		bw.Put( static_cast<uint32_t>( bestLen - codes.lengthBase[sym] ), codes.lengthExtra[sym] );
		bw.PutCode( codes.distance, static_cast<uint32_t>( d >> low ) );
		// With 4 low bits, distance 100 is stored as 99: symbol 6, then 3 in the raw bits.
		bw.Put( static_cast<uint32_t>( d & ( ( size_t( 1 ) << low ) - 1 ) ), low );
		for ( size_t i = 0; i < bestLen; i++ ) {
			insert( pos + i );
		}
		pos += bestLen;
	}

	// end marker: the longest length code with all extra bits set
	const int endSym = dcl::kLengthSymbols - 1;
	// No distance follows this length.
	bw.Put( 1, 1 );
	bw.PutCode( codes.length, endSym );
	bw.Put( dcl::kEndLength - codes.lengthBase[endSym], codes.lengthExtra[endSym] );
	bw.Finish();
	return true;
}
