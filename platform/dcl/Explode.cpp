#include "platform/dcl/Explode.h"

#include <cstring>

namespace dcl {

namespace {

constexpr int kLiteralTableBits = kMaxCodeBits; // 13
constexpr int kLengthTableBits = 7;
constexpr int kDistanceTableBits = 8;

// Decoding tables: indexed by the next bits of the stream, each entry holds
// symbol << 4 | code length.
struct DecodeTables {
	uint16_t literal[1 << kLiteralTableBits];
	uint16_t length[1 << kLengthTableBits];
	uint16_t distance[1 << kDistanceTableBits];
};

void FillTable( uint16_t *table, int tableBits, const PrefixCode &code ) {
	for ( int s = 0; s < code.symbols; s++ ) {
		const int len = code.bits[s];
		for ( int i = code.pattern[s]; i < ( 1 << tableBits ); i += 1 << len ) {
			table[i] = static_cast<uint16_t>( ( s << 4 ) | len );
		}
	}
}

DecodeTables MakeTables() {
	const ImplodeCodes &codes = GetImplodeCodes();
	DecodeTables		t = {};
	FillTable( t.literal, kLiteralTableBits, codes.literal );
	FillTable( t.length, kLengthTableBits, codes.length );
	FillTable( t.distance, kDistanceTableBits, codes.distance );
	return t;
}

const DecodeTables &GetTables() {
	static const DecodeTables tables = MakeTables();
	return tables;
}

// Bit reader over the read callback, least significant bit first.
class BitReader {
public:
	BitReader( ReadBufFunc read, ExplodeWork *work, void *param ) : read( read ), work( work ), param( param ) {}

	// Ensures at least n (<= 56) bits are buffered; false when the input ends first.
	bool Fill( int n ) {
		while ( count < n ) {
			if ( pos == len ) {
				if ( ended ) {
					return false;
				}
				unsigned int	   size = kExplodeInputChunk;
				const unsigned int got = read( reinterpret_cast<char *>( work->input ), &size, param );
				if ( got == 0 || got > kExplodeInputChunk ) {
					ended = true;
					return false;
				}
				len = got;
				pos = 0;
			}
			bits |= static_cast<uint64_t>( work->input[pos++] ) << count;
			count += 8;
		}
		return true;
	}

	// Reads n raw bits into out; false when the input ends first.
	bool Get( int n, uint32_t &out ) {
		if ( !Fill( n ) ) {
			return false;
		}
		out = static_cast<uint32_t>( bits & ( ( uint64_t( 1 ) << n ) - 1 ) );
		bits >>= n;
		count -= n;
		return true;
	}

	// Decodes one prefix-coded symbol; false when the input ends inside the code.
	bool Decode( const uint16_t *table, int tableBits, uint32_t &symbol ) {
		Fill( tableBits ); // near the end fewer bits may remain; the unfilled ones read as 0
		const uint32_t entry = table[bits & ( ( 1u << tableBits ) - 1 )];
		const int	   codeLen = entry & 15;
		if ( codeLen > count ) {
			return false;
		}
		symbol = entry >> 4;
		bits >>= codeLen;
		count -= codeLen;
		return true;
	}

private:
	ReadBufFunc	 read;
	ExplodeWork *work;
	void		*param;
	uint64_t	 bits = 0;
	int			 count = 0;
	unsigned int pos = 0;
	unsigned int len = 0;
	bool		 ended = false;
};

// Sliding output window that flushes to the write callback.
class Window {
public:
	Window( WriteBufFunc write, ExplodeWork *work, void *param ) : write( write ), buf( work->window ), param( param ) {}

	// Makes room for one token of up to kMaxMatch bytes.
	void Reserve() {
		if ( pos + kMaxMatch > kExplodeWindowSize ) {
			Flush();
			std::memmove( buf, buf + pos - kMaxWindow, kMaxWindow );
			pos = kMaxWindow;
			flushed = kMaxWindow;
		}
	}
	void Put( uint8_t b ) {
		buf[pos++] = b;
		total++;
	}
	// Copies length bytes from distance back; the caller checked distance <= Total().
	void Copy( uint32_t distance, uint32_t length ) {
		const uint8_t *from = buf + pos - distance;
		uint8_t		  *to = buf + pos;
		for ( uint32_t i = 0; i < length; i++ ) {
			to[i] = from[i];
		}
		pos += length;
		total += length;
	}
	void Flush() {
		unsigned int size = pos - flushed;
		if ( size > 0 ) {
			write( reinterpret_cast<char *>( buf + flushed ), &size, param );
		}
		flushed = pos;
	}
	uint64_t Total() const { return total; }

private:
	WriteBufFunc write;
	uint8_t		*buf;
	void		*param;
	unsigned int pos = 0;
	unsigned int flushed = 0;
	uint64_t	 total = 0;
};

} // namespace

/*
============
explode
============
*/
unsigned int explode( ReadBufFunc read_buf, WriteBufFunc write_buf, ExplodeWork *work, void *param ) {
	if ( read_buf == nullptr || write_buf == nullptr || work == nullptr ) {
		return CMP_ABORT;
	}
	const DecodeTables &tables = GetTables();
	const ImplodeCodes &codes = GetImplodeCodes();
	BitReader			in( read_buf, work, param );
	Window				out( write_buf, work, param );

	uint32_t mode, dictBits;
	if ( !in.Get( 8, mode ) || !in.Get( 8, dictBits ) ) {
		return CMP_BAD_DATA;
	}
	if ( mode != kLiteralModeBinary && mode != kLiteralModeAscii ) {
		return CMP_INVALID_MODE;
	}
	if ( dictBits < kMinDictBits || dictBits > kMaxDictBits ) {
		return CMP_INVALID_DICTSIZE;
	}

	for ( ;; ) {
		uint32_t flag;
		if ( !in.Get( 1, flag ) ) {
			return CMP_BAD_DATA;
		}
		out.Reserve();
		if ( flag == 0 ) {
			uint32_t   literal;
			const bool ok = ( mode == kLiteralModeBinary ) ? in.Get( 8, literal ) : in.Decode( tables.literal, kLiteralTableBits, literal );
			if ( !ok ) {
				return CMP_BAD_DATA;
			}
			out.Put( static_cast<uint8_t>( literal ) );
			continue;
		}
		uint32_t symbol, extra, length;
		if ( !in.Decode( tables.length, kLengthTableBits, symbol ) || !in.Get( codes.lengthExtra[symbol], extra ) ) {
			return CMP_BAD_DATA;
		}
		length = codes.lengthBase[symbol] + extra;
		if ( length == kEndLength ) {
			break;
		}
		const int lowBits = ( length == 2 ) ? 2 : static_cast<int>( dictBits );
		uint32_t  high, low;
		if ( !in.Decode( tables.distance, kDistanceTableBits, high ) || !in.Get( lowBits, low ) ) {
			return CMP_BAD_DATA;
		}
		const uint32_t distance = ( high << lowBits ) + low + 1;
		if ( distance > out.Total() ) {
			return CMP_BAD_DATA;
		}
		out.Copy( distance, length );
	}
	out.Flush();
	return CMP_NO_ERROR;
}

} // namespace dcl
