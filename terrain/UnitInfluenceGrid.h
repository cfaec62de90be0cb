#ifndef TERRAIN_UNITINFLUENCEGRID_H
#define TERRAIN_UNITINFLUENCEGRID_H

#include <cstdint>

#include "base/Q_Vector.h"

class UnitInfluenceGrid;

/*
===============================================================================

	UnitInfluenceGrid

	Where units and buildings press on the grass this frame: 40 x 40 cells of
	2 world units around the camera target (cell 0 starts at the target
	minus 20), each with up to 10 entries filled from the first; a reader
	stops at the first invalid entry. Rebuilt every rendered game frame
	before the grass; pure presentation, read by grass and swaying objects.

===============================================================================
*/

struct UnitInfluenceEntry {
	float	x, y, z;
	float	size;
	int32_t kind; // 0 push, 1 flatten
	bool	valid;
};

// Where the grid's records come from: the units queue themselves as they are drawn (QueueUnit); the buildings
// that the local player sees and that are in view are handed in by their subsystem; a null entry adds none.
struct UnitInfluenceSource {
	bool ( *getCameraTarget )( Q_Vector &target ); // false: origin kept
	void ( *addBuildings )( UnitInfluenceGrid &grid, uint32_t gameTime );
};

extern UnitInfluenceSource g_UnitInfluenceSource;

class UnitInfluenceGrid {
public:
	static constexpr int32_t CELLS = 40;
	static constexpr int32_t ENTRIES = 10;
	static constexpr int32_t KIND_PUSH = 0;
	static constexpr int32_t KIND_FLATTEN = 1;
	static constexpr int32_t QUEUED_UNITS = 1024;

	UnitInfluenceGrid();

	// Clears the first entry of every cell and the queued units, and sets the origin (the camera target).
	void	Clear( float targetX, float targetY );
	// The cells cleared at the source's camera target, then the units queued since the last fill, then the
	// source's units and buildings.
	void	Fill( uint32_t gameTime );
	// A unit the local player sees this frame (in view, alive), recorded at the next fill; past 1024 queued
	// units the rest are dropped.
	void	QueueUnit( const Q_Vector &p, const Q_Vector &velocity, float footprintRadius );
	int32_t GetQueuedUnitCount() const { return queued; }

	// A unit drawn at p moving with the world velocity v and a footprint radius: a push record into every
	// cell within reach of the cell a tenth of a second ahead.
	void		 AddUnit( const Q_Vector &p, const Q_Vector &velocity, float footprintRadius );
	// A building at position whose attachment point 2 has the axes (rows of its transform) and offset
	// relative to the building; growth from GetBuildingGrowth. Flatten records in the covered cells.
	void		 AddBuilding( const Q_Vector &position, const Q_Vector axes[3], const Q_Vector &offset, float growth );
	// 1, except in state 0 (ms × 0.0001) or state 2 (1 − that); within [0, 1].
	static float GetBuildingGrowth( int32_t state, uint32_t msInState );

	// Appends to a cell unless it holds 10 already; false when full or outside the grid.
	bool					  AddEntry( int32_t column, int32_t row, float x, float y, float z, float size, int32_t kind );
	// The entries of a cell and their count (stops at the first invalid one); null outside the grid.
	const UnitInfluenceEntry *GetEntries( int32_t column, int32_t row, int32_t &count ) const;

	float GetOriginX() const { return originX; }
	float GetOriginY() const { return originY; }

private:
	struct queuedUnit_t {
		Q_Vector p, velocity;
		float	 radius;
	};
	void ClearCells( float targetX, float targetY );

	queuedUnit_t	   queue[QUEUED_UNITS];
	int32_t			   queued;
	UnitInfluenceEntry cells[CELLS][CELLS][ENTRIES];
	uint8_t			   counts[CELLS][CELLS];
	float			   originX, originY;
};

extern UnitInfluenceGrid g_UnitInfluenceGrid;

#endif
