/*
 * Builds a list of the cells in a square window, sorted by distance from the centre, with the
 * index at which each whole-cell radius ends. Build frees the old arrays, measures and sorts the
 * cells in a scratch array, then copies them out and cuts the bands in one pass. The three arrays
 * share one lifetime: null until Build and again after Free.
 */
#include "world/SightOffsetTable.h"

#include <algorithm>

#include "base/Q_Math.h"
#include "terrain/Q_Terrain.h"

SightOffsetTable g_SightOffsetTable;

static int32_t Sign( int32_t v ) {
	return ( v > 0 ) - ( v < 0 );
}

SightOffsetTable::SightOffsetTable()
	: largestBand( kLargestBand ), entries( nullptr ), bandEnds( nullptr ), workingValues( nullptr ), built( false ), verticesAcross( 0 ), verticesDown( 0 ) {
}

SightOffsetTable::~SightOffsetTable() {
	Free();
}

/*
================
SightOffsetTable::Free
================
*/
void SightOffsetTable::Free() {
	delete[] entries;
	delete[] bandEnds;
	delete[] workingValues;
	entries = nullptr;
	bandEnds = nullptr;
	workingValues = nullptr;
	verticesAcross = 0;
	verticesDown = 0;
	built = false;
}

/*
================
SightOffsetTable::ComputeInnerNeighbours

Each neighbour is strictly nearer the centre, so it comes earlier in the sorted entries.
================
*/
void SightOffsetTable::ComputeInnerNeighbours( int32_t row, int32_t column, int32_t &a, int32_t &b ) {
	const int32_t si = Sign( row );
	const int32_t sj = Sign( column );
	const int32_t ai = row < 0 ? -row : row;
	const int32_t aj = column < 0 ? -column : column;
	if ( row == 0 && column == 0 ) {
		a = b = WindowIndex( 0, 0 );
	} else if ( ai == aj ) {
		a = b = WindowIndex( row - si, column - sj );
	} else if ( column == 0 ) {
		a = b = WindowIndex( row - si, 0 );
	} else if ( row == 0 ) {
		a = b = WindowIndex( 0, column - sj );
	} else {
		// The diagonal step gives a, the straight step along the longer axis gives b. For ( 2, 5 )
		// a is ( 1, 4 ), index 1925, and b is ( 2, 4 ), index 1986.
		a = WindowIndex( row - si, column - sj );
		b = aj > ai ? WindowIndex( row, column - sj ) : WindowIndex( row - si, column );
	}
}

/*
================
SightOffsetTable::GetGridOffset
================
*/
int32_t SightOffsetTable::GetGridOffset( int32_t windowIndex ) const {
	return ( windowIndex % kWindowSize - kLargestBand ) + ( windowIndex / kWindowSize - kLargestBand ) * verticesAcross;
}

/*
================
SightOffsetTable::Build

Band end [b] is the first entry farther than b + 1 cells from the centre.
================
*/
void SightOffsetTable::Build( const Q_Terrain *terrain, int32_t across, int32_t down ) {
	Free();
	verticesAcross = across;
	verticesDown = down;
	const float cell = terrain != nullptr ? terrain->GetCellSize() : 1.0f;

	struct Record {
		float			 distance;
		SightOffsetEntry entry;
	};
	Record *records = new Record[kWindowCells];
	int32_t count = 0;
	for ( int32_t i = -kLargestBand; i <= kLargestBand; i++ ) {
		for ( int32_t j = -kLargestBand; j <= kLargestBand; j++ ) {
			Record &r = records[count++];
			r.distance = SquareRoot( static_cast<float>( i * i + j * j ) );
			r.entry.dx = static_cast<float>( j ) * cell;
			r.entry.dy = static_cast<float>( i ) * cell;
			r.entry.windowIndex = WindowIndex( i, j );
			ComputeInnerNeighbours( i, j, r.entry.innerA, r.entry.innerB );
			r.entry.gridOffset = i * across + j;
		}
	}
	// The stable sort keeps cells of equal distance in row, then column order, so ties do not
	// depend on the sort's internals.
	std::stable_sort( records, records + count, []( const Record &p, const Record &q ) { return p.distance < q.distance; } );

	largestBand = kLargestBand;
	entries = new SightOffsetEntry[kWindowCells];
	bandEnds = new int32_t[kLargestBand];
	workingValues = new float[kWindowCells];
	// The centre gets no entry, yet it is an inner neighbour of the cells around it, so its value
	// is preset here; the other values stay uninitialised.
	workingValues[kCentre] = -Q_FLOAT_MAX;
	float	limit = 1.0f;
	int32_t band = 0;
	int32_t used = 0;
	for ( int32_t n = 0; n < count; n++ ) {
		if ( records[n].distance == 0.0f ) {
			continue;
		}
		entries[used++] = records[n].entry;
		// Sorted distances rise by less than one cell at a time, so an entry closes at most one
		// band. The four cells at distance 1 fill slots 0 to 3; the next, at 1.41, sets
		// bandEnds[0] to 4 and the limit to 2.
		if ( records[n].distance > limit && limit <= static_cast<float>( largestBand ) ) {
			bandEnds[band++] = used - 1;
			limit += 1.0f;
		}
	}
	delete[] records;
	built = true;
}
