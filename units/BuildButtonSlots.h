#ifndef UNITS_BUILDBUTTONSLOTS_H
#define UNITS_BUILDBUTTONSLOTS_H

#include <cstdint>

/*
===============================================================================

	BuildButtonSlots

	The build buttons of the two sides (good, then evil): 16 slots each of a
	kind and an id, -1, -1 for an empty slot. Kind 3 holds a building type,
	kinds 0 and 1 other buttons of the interface. Constructed empty; the game
	interface puts the defaults back each time it is set up, the scripts add
	and remove building types. Interface state: nothing in the simulation
	reads it.

===============================================================================
*/

class BuildButtonSlots {
public:
	static constexpr int32_t NUM_SLOTS = 16;

	struct Slot {
		int32_t kind = -1;
		int32_t id = -1;
	};

	BuildButtonSlots() { Clear(); }

	void Clear();
	void SetDefaults();
	// The first empty slot takes the pair; nothing when all 16 are used.
	void AddGood( int32_t kind, int32_t id ) { Add( good, kind, id ); }
	void AddEvil( int32_t kind, int32_t id ) { Add( evil, kind, id ); }
	// The first slot holding exactly the pair is emptied.
	void RemoveGood( int32_t kind, int32_t id ) { Remove( good, kind, id ); }
	void RemoveEvil( int32_t kind, int32_t id ) { Remove( evil, kind, id ); }
	// The pair of a slot; -1, -1 when it is empty or outside 0..15.
	Slot GetGood( int32_t slot ) const { return Get( good, slot ); }
	Slot GetEvil( int32_t slot ) const { return Get( evil, slot ); }

private:
	static void Add( Slot *side, int32_t kind, int32_t id );
	static void Remove( Slot *side, int32_t kind, int32_t id );
	static Slot Get( const Slot *side, int32_t slot );

	Slot good[NUM_SLOTS];
	Slot evil[NUM_SLOTS];
};

extern BuildButtonSlots g_BuildButtonSlots;

#endif
