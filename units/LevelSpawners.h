#ifndef UNITS_LEVELSPAWNERS_H
#define UNITS_LEVELSPAWNERS_H

#include <cstdint>
#include <deque>

#include "base/Q_Vector.h"

class Q_ByteReader;
class Q_ByteWriter;
class StateHash;
class Unit;
struct LevelMarker;

// A spawner record of the level's script markers (kind 2).
struct UnitSpawnerRecord {
	Q_Vector position;
	int32_t	 nameIndex = -1;
	int32_t	 maximum = 0;	  // parameter 0
	int32_t	 ambientKind = 0; // parameter 1
	float	 radius = 0.0f;	  // parameter 2
};

// One level spawner: its record and what it has made.
struct UnitSpawner {
	UnitSpawnerRecord record;
	uint32_t		  totalCreated = 0;
	uint32_t		  living = 0;
	uint32_t		  nextSpawnTime = 0;
	bool			  respawns = false;
};

/*
===============================================================================

	UnitSpawnerManager

	The level's spawners of ambient creatures (the nature player, slot 9), in
	one list per ambient kind 0 to 19 in level order. BuildFromLevel fills the
	lists at game start; Update creates creatures in the step after the unit
	generators; the roaming order asks for a point near a spawner of a kind
	and reports the creatures it ends. A creature keeps its spawner in
	wanderArea; a saved game names it by kind and index (FindSpawner,
	GetSpawner). Simulation state: the counts and times join the units' hash.

===============================================================================
*/

class UnitSpawnerManager {
public:
	static constexpr int32_t  NUM_KINDS = 20;
	static constexpr int32_t  MARKER_KIND = 2;
	static constexpr int32_t  NATURE_SLOT = 9;
	static constexpr uint32_t SPAWN_DELAY = 5000;
	static constexpr uint32_t SPAWN_DELAY_SPREAD = 3000;

	UnitSpawnerManager() { Reset(); }

	// Every list emptied.
	void	 Reset();
	// The level's kind-2 markers in order (g_Level's without an argument); bad ones are logged and skipped.
	void	 BuildFromLevel();
	void	 BuildFromMarkers( const LevelMarker *markers, uint32_t count );
	// Appends one spawner; false (logged) for a kind outside 0..19, a negative maximum or radius.
	bool	 AddSpawner( const UnitSpawnerRecord &record );
	void	 Update( uint32_t t );
	// A point within the radius of a random spawner of the kind; the fallback (the creature's own position)
	// without a draw when the kind has none.
	Q_Vector GetRandomPointNearSpawner( int32_t kind, const Q_Vector &fallback );
	// The creature's spawner counts one living creature less.
	void	 OnCreatureDied( Unit *unit );

	uint32_t	 GetCount( int32_t kind ) const;
	UnitSpawner *GetSpawner( int32_t kind, uint32_t index );
	// The kind and index of a spawner of the lists; false for anything else.
	bool		 FindSpawner( const void *spawner, int32_t &kind, uint32_t &index ) const;
	void		 AddToStateHash( StateHash &hash ) const;

	// The saved game's entry: per kind the count of spawners (the level's, built again when it loads) and each
	// one's counts and next spawn time, then the creatures bound to a spawner (unit handle word, kind, index).
	// Read after the units: a count other than the level's, a spawner outside the lists or a cut entry is
	// refused, the spawners then left as they were; a handle that names no unit is skipped.
	void WriteContinuation( Q_ByteWriter &out ) const;
	bool ReadContinuation( Q_ByteReader &in );

private:
	std::deque<UnitSpawner> lists[NUM_KINDS]; // entries never move while the list grows
};

extern UnitSpawnerManager g_UnitSpawnerManager;

#endif
