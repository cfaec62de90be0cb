#ifndef PATHING_DATA_BITGRID_H
#define PATHING_DATA_BITGRID_H

#include <cstdint>

#include "base/Q_BitArray.h"

class Q_ByteReader;

/*
===============================================================================

	BitGrid

	One bit per terrain cell of a path category, set where the category may
	stand; bit x + y × width of the 0-based cell (x, y). Read from the level
	file and kept with the level.

===============================================================================
*/

class BitGrid {
public:
	BitGrid() : width( 0 ), height( 0 ) {}

	// Width, height 0, empty bit array.
	void Clear();
	// Width, height 0, bit storage freed.
	void Free();
	// Width × height bits, all clear.
	void Create( uint32_t width, uint32_t height );
	// Reads the record (width, height, set count, bit count, words); false, grid freed, when a read
	// fails, the bit count is not width × height or the sizes differ from the expected ones.
	bool Read( Q_ByteReader &reader, uint32_t expectedWidth, uint32_t expectedHeight );
	// Bit of the 0-based cell; false outside the grid.
	bool TestBit( uint32_t x, uint32_t y ) const { return x < width && y < height && bits.GetBit( x + y * width ); }
	void SetBit( uint32_t x, uint32_t y, bool value );

	uint32_t		  GetWidth() const { return width; }
	uint32_t		  GetHeight() const { return height; }
	const Q_BitArray &GetBits() const { return bits; }

private:
	uint32_t   width;
	uint32_t   height;
	Q_BitArray bits;
};

#endif
