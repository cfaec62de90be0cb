/*
 * Fills, searches and empties two fixed arrays of button slots, one per side, where the pair -1,
 * -1 marks a free slot. Adding and removing scan from slot 0 and stop at the first match, so a
 * removal leaves a gap that the next addition fills.
 */
#include "units/BuildButtonSlots.h"

BuildButtonSlots g_BuildButtonSlots;

namespace {

struct DefaultSlot {
	int32_t kind, id;
};

// Slot 0 upward of each side; the rest stay empty.
constexpr DefaultSlot GOOD_DEFAULTS[] = { { 1, 39 }, { 3, 13 }, { 3, 15 }, { 3, 18 }, { 3, 23 }, { 3, 14 }, { 3, 16 }, { 3, 22 }, { 0, 0 }, { 3, 24 }, { 3, 34 }, { 3, 21 }, { 3, 17 }, { 3, 19 }, { 3, 20 } };
constexpr DefaultSlot EVIL_DEFAULTS[] = { { 1, 40 }, { 3, 12 }, { 3, 3 }, { 3, 2 }, { 3, 7 }, { 3, 9 }, { 3, 4 }, { 3, 5 }, { 0, 0 }, { 3, 6 }, { 3, 10 }, { 3, 33 }, { 3, 8 }, { 3, 11 } };

} // namespace

void BuildButtonSlots::Clear() {
	for ( int32_t i = 0; i < NUM_SLOTS; i++ ) {
		good[i] = Slot();
		evil[i] = Slot();
	}
}

void BuildButtonSlots::SetDefaults() {
	// Emptied first because the default tables hold 15 and 14 pairs, fewer than the 16 slots; the
	// slots past them would otherwise keep old pairs.
	Clear();
	int32_t i = 0;
	for ( const DefaultSlot &d : GOOD_DEFAULTS ) {
		good[i++] = Slot{ d.kind, d.id };
	}
	i = 0;
	for ( const DefaultSlot &d : EVIL_DEFAULTS ) {
		evil[i++] = Slot{ d.kind, d.id };
	}
}

void BuildButtonSlots::Add( Slot *side, int32_t kind, int32_t id ) {
	for ( int32_t i = 0; i < NUM_SLOTS; i++ ) {
		if ( side[i].kind == -1 && side[i].id == -1 ) {
			side[i] = Slot{ kind, id };
			return;
		}
	}
}

void BuildButtonSlots::Remove( Slot *side, int32_t kind, int32_t id ) {
	for ( int32_t i = 0; i < NUM_SLOTS; i++ ) {
		if ( side[i].kind == kind && side[i].id == id ) {
			side[i] = Slot();
			return;
		}
	}
}

BuildButtonSlots::Slot BuildButtonSlots::Get( const Slot *side, int32_t slot ) {
	return slot >= 0 && slot < NUM_SLOTS ? side[slot] : Slot();
}
