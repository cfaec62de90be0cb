// Bit grids: the first two bytes give the expected width and height, the rest is the record; what
// reads is tested at every cell and just outside.

#include <cstdlib>

#include "base/Q_ByteReader.h"
#include "fuzz/FuzzSupport.h"
#include "pathing/data/BitGrid.h"

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	if ( size < 2 ) {
		return 0;
	}
	const uint32_t expectedWidth = data[0];
	const uint32_t expectedHeight = data[1];
	Q_ByteReader   in( data + 2, static_cast<uint32_t>( size - 2 ) );
	BitGrid		   grid;
	if ( !grid.Read( in, expectedWidth, expectedHeight ) ) {
		if ( grid.GetWidth() != 0 || grid.GetHeight() != 0 ) {
			abort(); // a refused record frees the grid
		}
		return 0;
	}
	if ( grid.GetWidth() != expectedWidth || grid.GetHeight() != expectedHeight ) {
		abort();
	}
	uint32_t set = 0;
	for ( uint32_t y = 0; y <= expectedHeight; y++ ) {
		for ( uint32_t x = 0; x <= expectedWidth; x++ ) {
			set += grid.TestBit( x, y ) ? 1u : 0u;
		}
	}
	FuzzTouch( &set, sizeof( set ) );
	return 0;
}
