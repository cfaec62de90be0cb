/*
 * Decodes little-endian fields from a file or a memory block, with nearly all reads passing
 * through Take, which checks the size, copies the bytes and lowers the remaining count. A memory
 * source is copied from directly; a file source goes through a small buffer that Fill reloads, so
 * the file's own position runs ahead of the caller's until Release moves it back. The multi-byte
 * readers assemble values from single bytes, which makes them independent of the machine's byte
 * order. The file must outlive the reader unless Release has been called.
 */
#include "base/Q_ByteReader.h"

#include "base/Q_File.h"
#include "base/Q_String.h"

#include <cstring>

// Reading starts at the file's current position, and only the bytes from there to its end count as
// remaining. If the position or size cannot be had, the reader starts out failed.
Q_ByteReader::Q_ByteReader( Q_File &source )
	: file( &source ), block( nullptr ), remaining( 0 ), bufferFill( 0 ), bufferPos( 0 ), ok( true ) {
	uint64_t position, size;
	if ( !source.Tell( &position ) || !source.GetSize64( &size ) || position > size ) {
		ok = false;
		return;
	}
	remaining = size - position;
}

// The block is not copied, so it must stay valid while the reader is used. Null with size 0 is a
// valid empty source; null with any other size starts out failed.
Q_ByteReader::Q_ByteReader( const void *data, uint32_t size )
	: file( nullptr ), block( static_cast<const uint8_t *>( data ) ), remaining( data != nullptr ? size : 0 ), bufferFill( 0 ),
	  bufferPos( 0 ), ok( data != nullptr || size == 0 ) {}

Q_ByteReader::~Q_ByteReader() {
	Release();
}

// The file stands at the end of the buffered bytes, so it steps back by the unread part: with 1024
// buffered and 10 taken, by 1014. Dropping the file pointer makes a second call, such as the
// destructor's, do nothing to the file. A memory reader keeps its place and can go on reading.
void Q_ByteReader::Release() {
	if ( file != nullptr && bufferPos < bufferFill ) {
		file->Skip( -static_cast<int64_t>( bufferFill - bufferPos ) );
	}
	bufferFill = bufferPos = 0;
	file = nullptr;
	if ( block == nullptr ) {
		remaining = 0;
	}
}

bool Q_ByteReader::Fill() {
	// The remaining count includes bytes already buffered, so these are taken off to find what is
	// still in the file. The load never asks for more than that, since near the end a full 1024
	// bytes would not be there.
	uint64_t inFile = remaining - ( bufferFill - bufferPos );
	uint32_t n = inFile < sizeof( buffer ) ? static_cast<uint32_t>( inFile ) : static_cast<uint32_t>( sizeof( buffer ) );
	bufferFill = bufferPos = 0;
	if ( n == 0 || !file->Read( buffer, 1, n ) ) {
		return false;
	}
	bufferFill = n;
	return true;
}

// A request larger than what remains is refused before any byte is copied. If the file itself
// fails midway, part of the output may already be written.
bool Q_ByteReader::Take( void *out, uint32_t count ) {
	if ( !ok || count > remaining || ( file == nullptr && block == nullptr && count != 0 ) ) {
		ok = false;
		return false;
	}
	if ( block != nullptr ) {
		memcpy( out, block, count );
		block += count;
		remaining -= count;
		return true;
	}
	uint8_t *dest = static_cast<uint8_t *>( out );
	while ( count > 0 ) {
		if ( bufferPos == bufferFill ) {
			// Reached only with an empty buffer, so bytes stay in order. For 1500 bytes with 100
			// buffered, the first pass copies 100 and the second reads 1400 directly; for 1100,
			// the last 1000 go through Fill.
			if ( count >= sizeof( buffer ) ) {
				// Large reads go straight to the caller.
				if ( !file->Read( dest, 1, count ) ) {
					ok = false;
					return false;
				}
				remaining -= count;
				return true;
			}
			if ( !Fill() ) {
				ok = false;
				return false;
			}
		}
		uint32_t n = bufferFill - bufferPos < count ? bufferFill - bufferPos : count;
		memcpy( dest, buffer + bufferPos, n );
		bufferPos += n;
		dest += n;
		count -= n;
		remaining -= n;
	}
	return true;
}

bool Q_ByteReader::ReadU8( uint8_t &out ) {
	return Take( &out, 1 );
}

bool Q_ByteReader::ReadU16( uint16_t &out ) {
	uint8_t b[2];
	if ( !Take( b, 2 ) ) {
		return false;
	}
	out = static_cast<uint16_t>( b[0] | ( b[1] << 8 ) );
	return true;
}

bool Q_ByteReader::ReadU32( uint32_t &out ) {
	uint8_t b[4];
	if ( !Take( b, 4 ) ) {
		return false;
	}
	out = static_cast<uint32_t>( b[0] ) | ( static_cast<uint32_t>( b[1] ) << 8 ) | ( static_cast<uint32_t>( b[2] ) << 16 ) |
		  ( static_cast<uint32_t>( b[3] ) << 24 );
	return true;
}

// The low half comes first, and the output is untouched unless both halves were read.
bool Q_ByteReader::ReadU64( uint64_t &out ) {
	uint32_t lo, hi;
	if ( !ReadU32( lo ) || !ReadU32( hi ) ) {
		return false;
	}
	out = static_cast<uint64_t>( lo ) | ( static_cast<uint64_t>( hi ) << 32 );
	return true;
}

bool Q_ByteReader::ReadS8( int8_t &out ) {
	uint8_t v;
	if ( !ReadU8( v ) ) return false;
	out = static_cast<int8_t>( v );
	return true;
}

bool Q_ByteReader::ReadS16( int16_t &out ) {
	uint16_t v;
	if ( !ReadU16( v ) ) return false;
	out = static_cast<int16_t>( v );
	return true;
}

bool Q_ByteReader::ReadS32( int32_t &out ) {
	uint32_t v;
	if ( !ReadU32( v ) ) return false;
	out = static_cast<int32_t>( v );
	return true;
}

bool Q_ByteReader::ReadS64( int64_t &out ) {
	uint64_t v;
	if ( !ReadU64( v ) ) return false;
	out = static_cast<int64_t>( v );
	return true;
}

bool Q_ByteReader::ReadFloat( float &out ) {
	uint32_t bits;
	if ( !ReadU32( bits ) ) return false;
	// Copies the bit pattern, so every value, NaN included, arrives as it was stored.
	memcpy( &out, &bits, 4 );
	return true;
}

bool Q_ByteReader::ReadDouble( double &out ) {
	uint64_t bits;
	if ( !ReadU64( bits ) ) return false;
	memcpy( &out, &bits, 8 );
	return true;
}

bool Q_ByteReader::ReadBool( bool &out ) {
	uint8_t v;
	if ( !ReadU8( v ) ) return false;
	out = v != 0;
	return true;
}

// A count of 0 succeeds even with a null output, as long as no earlier read failed.
bool Q_ByteReader::ReadBytes( void *out, uint32_t count ) {
	if ( count == 0 ) {
		return ok;
	}
	if ( out == nullptr ) {
		ok = false;
		return false;
	}
	return Take( out, count );
}

bool Q_ByteReader::ReadU16Array( uint16_t *out, uint32_t count ) {
	// The byte count is checked in 64 bits: 0x80000001 elements ask for 4294967298 bytes here,
	// where a 32-bit product would give 2.
	if ( !CanRead( 2ull * count ) || !ReadBytes( out, count * 2 ) ) {
		ok = false;
		return false;
	}
	// Decodes in place: element i is made from bytes 2i and 2i + 1, the very ones it then
	// overwrites, so later elements are still intact.
	const uint8_t *b = reinterpret_cast<const uint8_t *>( out );
	for ( uint32_t i = 0; i < count; i++ ) {
		out[i] = static_cast<uint16_t>( b[2 * i] | ( b[2 * i + 1] << 8 ) );
	}
	return true;
}

bool Q_ByteReader::ReadU32Array( uint32_t *out, uint32_t count ) {
	if ( !CanRead( 4ull * count ) || !ReadBytes( out, count * 4 ) ) {
		ok = false;
		return false;
	}
	const uint8_t *b = reinterpret_cast<const uint8_t *>( out );
	for ( uint32_t i = 0; i < count; i++ ) {
		out[i] = static_cast<uint32_t>( b[4 * i] ) | ( static_cast<uint32_t>( b[4 * i + 1] ) << 8 ) |
				 ( static_cast<uint32_t>( b[4 * i + 2] ) << 16 ) | ( static_cast<uint32_t>( b[4 * i + 3] ) << 24 );
	}
	return true;
}

bool Q_ByteReader::ReadFloatArray( float *out, uint32_t count ) {
	static_assert( sizeof( float ) == sizeof( uint32_t ), "float is 32 bits" );
	return ReadU32Array( reinterpret_cast<uint32_t *>( out ), count );
}

/*
Reads the file form: u8 encoding, u32 count (length + 1, 0 for empty), the characters.
*/
bool Q_ByteReader::ReadString( Q_String &out ) {
	uint8_t	 encoding;
	uint32_t count;
	if ( !ReadU8( encoding ) || !ReadU32( count ) ) {
		return false;
	}
	if ( count == 0 ) {
		out.Clear();
		return true;
	}
	uint32_t unit = encoding == 0 ? 2 : 1;
	// Count 0 has returned already, so count - 1 cannot wrap. The capacity limit also keeps the
	// text within the fixed arrays below.
	if ( !CanRead( static_cast<uint64_t>( count ) * unit ) || count - 1 > Q_String::MAX_CAPACITY ) {
		ok = false;
		return false;
	}
	if ( out.GetCapacity() < count - 1 && !out.Reserve( count - 1 ) ) {
		ok = false;
		return false;
	}
	if ( encoding == 0 ) {
		char16_t units[Q_String::MAX_CAPACITY + 1];
		if ( !ReadU16Array( reinterpret_cast<uint16_t *>( units ), count ) ) {
			return false;
		}
		// The last stored unit is replaced by the terminator, so the text ends even if the data
		// lacks one.
		units[count - 1] = 0;
		out.AssignWide( units );
	} else {
		char bytes[Q_String::MAX_CAPACITY + 2];
		if ( !ReadBytes( bytes, count ) ) {
			return false;
		}
		// Here the terminator goes after the stored bytes, which is why this array has one element
		// more than the wide one.
		bytes[count] = 0;
		out.AssignNarrow( bytes );
	}
	return true;
}

bool Q_ByteReader::ReadCount( uint32_t &count, uint32_t elementSize ) {
	// The largest u32 as maximum leaves the remaining bytes as the only limit.
	return ReadCountMax( count, 0xFFFFFFFFu, elementSize );
}

bool Q_ByteReader::ReadCountMax( uint32_t &count, uint32_t maximum, uint32_t elementSize ) {
	uint32_t value;
	if ( !ReadU32( value ) ) {
		return false;
	}
	// Remaining no longer includes the count's own four bytes. With 4000 bytes left, 1000 elements
	// of 8 bytes are refused and 500 pass; an element size of 0 leaves only the maximum as a
	// limit. The caller's count is set only on success.
	if ( value > maximum || static_cast<uint64_t>( value ) * elementSize > remaining ) {
		ok = false;
		return false;
	}
	count = value;
	return true;
}

bool Q_ByteReader::Skip( uint64_t count ) {
	if ( !ok || count > remaining ) {
		ok = false;
		return false;
	}
	if ( block != nullptr ) {
		block += count;
		remaining -= count;
		return true;
	}
	uint32_t buffered = bufferFill - bufferPos;
	if ( count <= buffered ) {
		bufferPos += static_cast<uint32_t>( count );
		remaining -= count;
		return true;
	}
	// The file is already past the buffered bytes, so it moves only by the rest: skipping 100 with
	// 24 buffered moves it by 76.
	uint64_t beyond = count - buffered;
	bufferPos = bufferFill = 0;
	if ( !file->Skip( static_cast<int64_t>( beyond ) ) ) {
		ok = false;
		return false;
	}
	remaining -= count;
	return true;
}
