#ifndef BUILDINGS_BUILDINGCOMMANDSLOTS_H
#define BUILDINGS_BUILDINGCOMMANDSLOTS_H

#include <cstdint>

/*
===============================================================================

	BuildingCommandSlots

	What each of the 42 building types offers in the building command panel:
	12 slots, each a command kind and an id (the unit type to train, the
	technique to research, the building type to upgrade to, or a fixed
	command). One table for all players, built from the database at each
	game's initialisation (whether or not an interface shows it, since the
	end-of-game test reads it) and changed by mission scripts. A slot a
	script removed (kind 0) is refilled only by an add at its index.

	A building type outside 0..41 or an index outside 0..11 changes nothing
	and reads as an empty slot.

===============================================================================
*/

struct CommandSlot {
	int32_t kind = -1;
	int32_t id = -1;
};

class BuildingCommandSlots {
public:
	static constexpr int32_t NUM_TYPES = 42;
	static constexpr int32_t NUM_SLOTS = 12;

	static constexpr int32_t KIND_EMPTY = -1;
	static constexpr int32_t KIND_REMOVED = 0;
	static constexpr int32_t KIND_TRAIN = 1;
	static constexpr int32_t KIND_RESEARCH = 2;
	static constexpr int32_t KIND_UPGRADE = 4;
	static constexpr int32_t KIND_PANEL_A = 5;
	static constexpr int32_t KIND_PANEL_B = 6;
	static constexpr int32_t KIND_GARRISON = 7;
	static constexpr int32_t KIND_FIRE_CATAPULT = 8;
	static constexpr int32_t KIND_TURRET_TARGET = 9;

	static constexpr int32_t SLOT_TURRET = 8;
	static constexpr int32_t SLOT_GARRISON = 9;
	static constexpr int32_t SLOT_PANEL_A = 10;
	static constexpr int32_t SLOT_PANEL_B = 11;

	BuildingCommandSlots() { ClearAll(); }

	void ClearAll();
	// Rebuilds the table from the building type and technique rows.
	void Build();

	CommandSlot GetSlot( int32_t buildingType, int32_t index ) const;
	void		AddFirstFree( int32_t buildingType, int32_t kind, int32_t id );
	// Takes the slot when it is empty or removed.
	void		AddAtIndex( int32_t buildingType, int32_t kind, int32_t id, int32_t index );
	// Takes the slot only when it is empty.
	void		SetIfEmpty( int32_t buildingType, int32_t kind, int32_t id, int32_t index );
	// The first empty slot searching down from 11.
	void		AddLastFree( int32_t buildingType, int32_t kind, int32_t id );
	// The first slot holding exactly ( kind, id ) becomes removed ( 0, -1 ).
	void		Remove( int32_t buildingType, int32_t kind, int32_t id );
	// The first slot holding exactly ( kind, id ) becomes empty ( -1, -1 ).
	void		ClearPair( int32_t buildingType, int32_t kind, int32_t id );
	// The technique, or one further along its chain, stands in a slot of the type with that kind.
	bool		OffersTechnique( int32_t kind, int32_t technique, int32_t buildingType ) const;
	// OffersTechnique( 2, technique, the building type its row names ).
	bool		IsTechniqueOffered( int32_t technique ) const;

private:
	static bool ValidType( int32_t t ) { return t >= 0 && t < NUM_TYPES; }
	static bool ValidIndex( int32_t i ) { return i >= 0 && i < NUM_SLOTS; }
	int32_t		FindPair( int32_t buildingType, int32_t kind, int32_t id ) const;

	CommandSlot slots[NUM_TYPES][NUM_SLOTS];
};

extern BuildingCommandSlots g_BuildingCommandSlots;

#endif
