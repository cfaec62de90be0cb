/*
 * Holds a row-by-row bit map whose size and bits are set together, by Create or by Read. Read
 * frees the old grid, checks the four header numbers, then rebuilds the bit array's memory form
 * and stores the sizes last, so a failed read leaves width and height 0 and TestBit answers false.
 */
#include "pathing/data/BitGrid.h"

#include "base/Q_ByteReader.h"

#include <cstddef>
#include <vector>

/*
================
BitGrid::Clear
================
*/
void BitGrid::Clear() {
	width = 0;
	height = 0;
	bits.Free();
}

/*
================
BitGrid::Free
================
*/
void BitGrid::Free() {
	Clear();
}

/*
================
BitGrid::Create
================
*/
void BitGrid::Create( uint32_t newWidth, uint32_t newHeight ) {
	Free();
	width = newWidth;
	height = newHeight;
	bits.Create( newWidth * newHeight );
}

/*
================
BitGrid::Read
================
*/
bool BitGrid::Read( Q_ByteReader &reader, uint32_t expectedWidth, uint32_t expectedHeight ) {
	Free();
	uint32_t w, h, setCount, bitCount;
	if ( !reader.ReadU32( w ) || !reader.ReadU32( h ) || !reader.ReadU32( setCount ) || !reader.ReadU32( bitCount ) ) {
		return false;
	}
	// The product is taken in 64 bits: 65536 × 65536 would wrap to 0 in 32 bits and match a bit
	// count of 0.
	if ( w != expectedWidth || h != expectedHeight || static_cast<uint64_t>( w ) * h != bitCount || setCount > bitCount ) {
		return false;
	}
	const uint32_t wordCount = Q_BitArray::WordCount( bitCount );
	if ( !reader.CanRead( static_cast<uint64_t>( wordCount ) * 4 ) ) {
		return false;
	}
	std::vector<uint8_t> block( 12 + static_cast<size_t>( wordCount ) * 4 ); // the memory form wants 12 bytes at least
	// Set count, then bit count, low byte first, ahead of the words.
	for ( uint32_t i = 0; i < 4; i++ ) {
		block[i] = static_cast<uint8_t>( setCount >> ( 8 * i ) );
		block[4 + i] = static_cast<uint8_t>( bitCount >> ( 8 * i ) );
	}
	if ( wordCount > 0 && !reader.ReadBytes( block.data() + 8, wordCount * 4 ) ) {
		return false;
	}
	uint32_t used = 0;
	if ( !bits.ReadFromMemory( block.data(), static_cast<uint32_t>( block.size() ), &used ) ) {
		bits.Free();
		return false;
	}
	width = w;
	height = h;
	return true;
}

/*
================
BitGrid::SetBit
================
*/
void BitGrid::SetBit( uint32_t x, uint32_t y, bool value ) {
	if ( x < width && y < height ) {
		bits.SetBit( x + y * width, value );
	}
}
