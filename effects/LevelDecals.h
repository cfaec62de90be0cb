#ifndef EFFECTS_LEVELDECALS_H
#define EFFECTS_LEVELDECALS_H

#include <cstdint>

struct LevelDecalRecord;

/*
===============================================================================

	Level decals

	The level's decal service: each level decal record becomes a decal of
	the game's decal pool that never fades, placed, turned and tinted as the
	record says, with the end sizes of its decal type.

===============================================================================
*/

// A pool decal of the record's type made at a time with the given end sizes; 0 when the pool refuses it.
uint32_t CreateLevelDecal( const LevelDecalRecord &record, uint32_t time, float endSizeX, float endSizeY );
// The bound service: the end sizes from the decal type's present row at the game time; 0 without one.
uint32_t CreateLevelDecalOfType( const LevelDecalRecord &record );
void	 ReleaseLevelDecal( uint32_t decal );

#endif
