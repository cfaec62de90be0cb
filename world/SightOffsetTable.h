#ifndef WORLD_SIGHTOFFSETTABLE_H
#define WORLD_SIGHTOFFSETTABLE_H

#include <cstdint>

class Q_Terrain;

/*
===============================================================================

	SightOffsetTable

	The cells of a 61 x 61 window around a centre cell, nearest first, with
	their offsets in world units and in the terrain's vertex grid. A sight
	stamp walks the entries up to the end of the band that holds its radius,
	so it visits only the cells of its disc and takes no square root. The
	grid offsets depend on the vertices across, the world offsets on the cell
	size: the table is built for every game's terrain.

===============================================================================
*/

struct SightOffsetEntry {
	float	dx; // column offset times the cell size
	float	dy; // row offset times the cell size
	int32_t windowIndex;
	int32_t innerA; // window index of a neighbour one step nearer the centre
	int32_t innerB; // a second such neighbour, equal to innerA when there is one
	int32_t gridOffset;
};

class SightOffsetTable {
public:
	static constexpr int32_t kWindowSize = 61;
	static constexpr int32_t kWindowCells = kWindowSize * kWindowSize;
	static constexpr int32_t kCentre = kWindowCells / 2;
	static constexpr int32_t kLargestBand = kWindowSize / 2;
	static constexpr int32_t kUsedEntries = kWindowCells - 1;

	SightOffsetTable();
	~SightOffsetTable();
	SightOffsetTable( const SightOffsetTable & ) = delete;
	SightOffsetTable &operator=( const SightOffsetTable & ) = delete;

	// Frees, then builds the entries for the terrain's cell size (1 without one) and the grid size.
	void Build( const Q_Terrain *terrain, int32_t verticesAcross, int32_t verticesDown );
	// Frees the arrays; grid size 0; not built.
	void Free();

	bool					IsBuilt() const { return built; }
	uint32_t				GetLargestBand() const { return largestBand; }
	const SightOffsetEntry *GetEntries() const { return entries; }
	// Number of entries whose distance from the centre is at most band cells (band 1..30).
	int32_t					GetBandEnd( int32_t band ) const { return bandEnds[band - 1]; }
	float				   *GetWorkingValues() { return workingValues; }
	// ( index mod 61 - 30 ) + ( index / 61 - 30 ) x vertices across.
	int32_t					GetGridOffset( int32_t windowIndex ) const;
	int32_t					GetVerticesAcross() const { return verticesAcross; }
	int32_t					GetVerticesDown() const { return verticesDown; }

	// The inner neighbours of window cell ( row, column ), each -30..30.
	static void	   ComputeInnerNeighbours( int32_t row, int32_t column, int32_t &a, int32_t &b );
	static int32_t WindowIndex( int32_t row, int32_t column ) { return ( kLargestBand + row ) * kWindowSize + ( kLargestBand + column ); }

private:
	uint32_t		  largestBand;
	SightOffsetEntry *entries;
	int32_t			 *bandEnds; // entry index one past the last entry of each band
	float			 *workingValues;
	bool			  built;
	int32_t			  verticesAcross;
	int32_t			  verticesDown;
};

extern SightOffsetTable g_SightOffsetTable;

#endif
