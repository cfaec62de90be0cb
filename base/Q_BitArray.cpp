/*
 * Keeps a bit set in 32-bit words together with a running count of its set bits, and moves both to
 * and from files and memory as little-endian bytes. SetBit adjusts the count one bit at a time,
 * and CopyBitsFrom and Resize rely on it for that, while the whole-array operations assign the
 * count outright. Create and both readers call Free first, so old contents never mix with new
 * ones. Unused bits of the last word may hold anything, so code that counts or adds bits must mask
 * or clear them.
 */
#include "base/Q_BitArray.h"

#include "base/Q_File.h"

#include <cstring>

static uint32_t GetU32( const uint8_t *p ) {
	return static_cast<uint32_t>( p[0] ) | ( static_cast<uint32_t>( p[1] ) << 8 ) | ( static_cast<uint32_t>( p[2] ) << 16 ) |
		   ( static_cast<uint32_t>( p[3] ) << 24 );
}

static void PutU32( uint8_t *p, uint32_t v ) {
	p[0] = static_cast<uint8_t>( v );
	p[1] = static_cast<uint8_t>( v >> 8 );
	p[2] = static_cast<uint8_t>( v >> 16 );
	p[3] = static_cast<uint8_t>( v >> 24 );
}

// Uses a GCC and Clang builtin, so another compiler needs its own version here.
static uint32_t CountBits( uint32_t v ) {
	return static_cast<uint32_t>( __builtin_popcount( v ) );
}

/*
Frees, then makes an array of `bits` cleared bits.
*/
void Q_BitArray::Create( uint32_t bits ) {
	Free();
	size = bits;
	uint32_t n = WordCount( bits );
	if ( n > 0 ) {
		words = new uint32_t[n];
		memset( words, 0, n * sizeof( uint32_t ) );
	}
}

// Leaves the state of a default-constructed array, so it may run again, and the destructor may
// follow it.
void Q_BitArray::Free() {
	delete[] words;
	words = nullptr;
	size = 0;
	setCount = 0;
}

// The count moves only when the bit really changes, so setting a set bit or clearing a clear one
// leaves it alone. Index 37 is bit 5 of word 1: 37 >> 5 is 1 and 37 & 31 is 5.
void Q_BitArray::SetBit( uint32_t index, bool value ) {
	uint32_t &word = words[index >> 5];
	uint32_t  mask = 1u << ( index & 31 );
	if ( value ) {
		if ( !( word & mask ) ) {
			word |= mask;
			setCount++;
		}
	} else if ( word & mask ) {
		word &= ~mask;
		setCount--;
	}
}

void Q_BitArray::ClearAll() {
	uint32_t n = WordCount( size );
	if ( n > 0 ) {
		memset( words, 0, n * sizeof( uint32_t ) );
	}
	setCount = 0;
}

void Q_BitArray::SetAll() {
	uint32_t n = WordCount( size );
	if ( n > 0 ) {
		memset( words, 0xFF, n * sizeof( uint32_t ) );
	}
	// The count is the size, not the number of 1 bits in storage: 10 bits give a count of 10
	// although the whole word is 0xFFFFFFFF.
	setCount = size;
}

/*
Copies the other array, reusing this array's storage when it is large enough.
*/
void Q_BitArray::Assign( const Q_BitArray &other ) {
	if ( this == &other ) {
		return;
	}
	// The test compares bits, not words, so going from 10 to 20 bits allocates again although one
	// word holds both. When storage is reused, it may be longer than the new size needs.
	if ( size < other.size ) {
		Create( other.size );
	} else {
		size = other.size;
	}
	uint32_t n = WordCount( size );
	if ( n > 0 ) {
		memcpy( words, other.words, n * sizeof( uint32_t ) );
	}
	setCount = other.setCount;
}

// Copies the bits both arrays have; this array keeps its size and any bits past the end of the
// other one.
void Q_BitArray::CopyBitsFrom( const Q_BitArray &other ) {
	uint32_t n = size < other.size ? size : other.size;
	for ( uint32_t i = 0; i < n; i++ ) {
		SetBit( i, other.GetBit( i ) );
	}
}

/*
Changes the size; added bits take the fill value, and the set count is recounted when bits are dropped.
*/
void Q_BitArray::Resize( uint32_t bits, bool fill ) {
	if ( bits == size ) {
		return;
	}
	uint32_t old = size;
	uint32_t w0 = WordCount( old );
	uint32_t w1 = WordCount( bits );
	size = bits;
	// Storage is replaced only when the word count differs: 10 to 30 bits stays in one word, 30 to
	// 40 moves to two. The old words are copied before they are deleted, and added words start at
	// zero.
	if ( w1 != w0 ) {
		uint32_t *grown = w1 > 0 ? new uint32_t[w1] : nullptr;
		uint32_t  keep = w0 < w1 ? w0 : w1;
		if ( keep > 0 ) {
			memcpy( grown, words, keep * sizeof( uint32_t ) );
		}
		if ( w1 > keep ) {
			memset( grown + keep, 0, ( w1 - keep ) * sizeof( uint32_t ) );
		}
		delete[] words;
		words = grown;
	}
	for ( uint32_t i = old; i < bits; i++ ) {
		// After SetAll or an earlier shrink an added bit may already be 1, and SetBit would then
		// not count it. Clearing it first keeps the count right: SetAll on 10 bits, then growing
		// to 12 with fill true, goes from 10 to 12.
		words[i >> 5] &= ~( 1u << ( i & 31 ) );
		SetBit( i, fill );
	}
	if ( bits < old ) {
		uint32_t count = 0;
		for ( uint32_t i = 0; i < ( bits >> 5 ); i++ ) {
			count += CountBits( words[i] );
		}
		// The partly used last word is masked to its live bits: for 40 bits, word 0 counts whole
		// and word 1 is masked with 0xFF. With a multiple of 32 there is no such word, and
		// words[bits >> 5] would lie past the end.
		if ( bits & 31 ) {
			count += CountBits( words[bits >> 5] & ( ( 1u << ( bits & 31 ) ) - 1 ) );
		}
		setCount = count;
	}
}

bool Q_BitArray::WriteToFile( Q_File &file ) const {
	uint8_t header[8];
	PutU32( header, setCount );
	PutU32( header + 4, size );
	if ( !file.Write( header, 4, 1, false ) || !file.Write( header + 4, 4, 1, false ) ) {
		return false;
	}
	uint32_t n = WordCount( size );
	if ( n == 0 ) {
		return true;
	}
	// The words are encoded into a temporary buffer so that the file gets the same byte order on
	// any machine.
	uint8_t *bytes = new uint8_t[n * 4];
	for ( uint32_t i = 0; i < n; i++ ) {
		PutU32( bytes + 4 * i, words[i] );
	}
	bool ok = file.Write( bytes, 4, n, false );
	delete[] bytes;
	return ok;
}

/*
Reads the stored form; the word count is checked against the bytes left in the file before any
allocation, and a set count above the size is refused.
*/
bool Q_BitArray::ReadFromFile( Q_File &file ) {
	Free();
	uint8_t header[8];
	if ( !file.Read( header, 4, 1 ) || !file.Read( header + 4, 4, 1 ) ) {
		return false;
	}
	uint32_t storedCount = GetU32( header );
	uint32_t storedSize = GetU32( header + 4 );
	if ( storedCount > storedSize ) {
		return false;
	}
	uint32_t n = WordCount( storedSize );
	uint64_t position, total;
	// Position is compared with the total first so that the subtraction cannot wrap. A stored size
	// of 100 bits needs 4 words, so 16 bytes must be left.
	if ( n > 0 && ( !file.Tell( &position ) || !file.GetSize64( &total ) || position > total ||
					total - position < static_cast<uint64_t>( n ) * 4 ) ) {
		return false;
	}
	setCount = storedCount;
	size = storedSize;
	if ( n == 0 ) {
		return true;
	}
	words = new uint32_t[n];
	if ( !file.Read( words, 4, n ) ) {
		return false;
	}
	// Decodes in place: each word is built from its own four bytes before it is overwritten, so no
	// second buffer is needed.
	const uint8_t *bytes = reinterpret_cast<const uint8_t *>( words );
	for ( uint32_t i = 0; i < n; i++ ) {
		uint32_t v = GetU32( bytes + 4 * i );
		words[i] = v;
	}
	return true;
}

// Needs 8 bytes plus 4 for each word, so 40 bits take 16. When the capacity is too small nothing
// is put into the block and the written count stays 0.
bool Q_BitArray::WriteToMemory( void *out, uint32_t capacity, uint32_t *written ) const {
	if ( out == nullptr ) {
		return false;
	}
	if ( written != nullptr ) {
		*written = 0;
	}
	uint64_t need = 8 + 4ull * WordCount( size );
	if ( capacity < need ) {
		return false;
	}
	uint8_t *p = static_cast<uint8_t *>( out );
	PutU32( p, setCount );
	PutU32( p + 4, size );
	for ( uint32_t i = 0; i < WordCount( size ); i++ ) {
		PutU32( p + 8 + 4 * i, words[i] );
	}
	if ( written != nullptr ) {
		*written = static_cast<uint32_t>( need );
	}
	return true;
}

// A null block is refused before Free, so the array keeps its contents; any later refusal leaves
// it empty with a used count of 0.
bool Q_BitArray::ReadFromMemory( const void *in, uint32_t available, uint32_t *used ) {
	if ( in == nullptr ) {
		return false;
	}
	Free();
	if ( used != nullptr ) {
		*used = 0;
	}
	if ( available < 12 ) {
		return false;
	}
	const uint8_t *p = static_cast<const uint8_t *>( in );
	uint32_t	   storedCount = GetU32( p );
	uint32_t	   storedSize = GetU32( p + 4 );
	uint32_t	   n = WordCount( storedSize );
	uint64_t	   need = 8 + 4ull * n;
	if ( available < need || storedCount > storedSize ) {
		return false;
	}
	setCount = storedCount;
	size = storedSize;
	if ( n > 0 ) {
		words = new uint32_t[n];
		for ( uint32_t i = 0; i < n; i++ ) {
			words[i] = GetU32( p + 8 + 4 * i );
		}
	}
	if ( used != nullptr ) {
		*used = static_cast<uint32_t>( need );
	}
	return true;
}
