/*
 * Builds and edits one shared table of what each building type's command panel offers. Build wipes
 * it, writes the commands that have fixed places, then lets trained units fill from the low end,
 * techniques take the index their row names, and the upgrade fill from the high end. That order is
 * the priority rule, because those three fills take empty slots only. The add and remove methods
 * edit the finished table, the technique queries search it, and another Build discards such edits.
 */
#include "buildings/BuildingCommandSlots.h"

#include <initializer_list>

#include "buildings/BuildingTypeFields.h"

BuildingCommandSlots g_BuildingCommandSlots;

static constexpr int32_t CATAPULT_A = 39;
static constexpr int32_t CATAPULT_B = 41;
static constexpr int32_t CATAPULT_TOWER = 40;

/*
================
BuildingCommandSlots::ClearAll
================
*/
void BuildingCommandSlots::ClearAll() {
	for ( auto &type : slots ) {
		for ( CommandSlot &s : type ) {
			s = CommandSlot();
		}
	}
}

/*
================
BuildingCommandSlots::Build

Fixed slots first, then units, techniques and the upgrade fill what is still empty; the catapults last.
================
*/
void BuildingCommandSlots::Build() {
	ClearAll();
	for ( int32_t t = 0; t < NUM_TYPES; t++ ) {
		const BuildingTypeRecord *row = BuildingTypeRow( t );
		if ( row == nullptr ) {
			continue;
		}
		if ( BuildingTypeValue::TakesGarrison( *row ) ) {
			slots[t][SLOT_GARRISON] = { KIND_GARRISON, 0 };
		}
		if ( BuildingTypeValue::TrainsUnits( *row ) || BuildingTypeValue::HasSecondPanel( *row ) ) {
			slots[t][SLOT_PANEL_A] = { KIND_PANEL_A, 0 };
		}
		// Given to each type that has a row; the closing pass takes it away again from both
		// catapult types and the tower.
		slots[t][SLOT_PANEL_B] = { KIND_PANEL_B, 0 };
	}
	for ( int32_t t = 0; t < NUM_TYPES; t++ ) {
		const BuildingTypeRecord *row = BuildingTypeRow( t );
		if ( row == nullptr ) {
			continue;
		}
		for ( int32_t i = 0; i < 3; i++ ) {
			// One controller among the three is enough. Reserving the slot now keeps the technique
			// and upgrade passes below from taking it.
			if ( BuildingTypeValue::BoneController( *row, i ) != -1 ) {
				slots[t][SLOT_TURRET] = { KIND_TURRET_TARGET, -1 };
				break;
			}
		}
	}
	for ( int32_t t = 0; t < NUM_TYPES; t++ ) {
		const BuildingTypeRecord *row = BuildingTypeRow( t );
		if ( row == nullptr || !BuildingTypeValue::TrainsUnits( *row ) ) {
			continue;
		}
		for ( int32_t i = 0; i < 6; i++ ) {
			const int32_t unit = BuildingTypeValue::TrainedUnit( *row, i );
			if ( unit != -1 ) {
				// Units pack without gaps: trained units 5, -1, 7 land in slots 0 and 1, not 0 and
				// 2.
				AddFirstFree( t, KIND_TRAIN, unit );
			}
		}
	}
	for ( int32_t q = 0; q < NUM_BUILDING_TECHNIQUES; q++ ) {
		const TechniqueTypeRecord *row = TechniqueRow( q );
		if ( row == nullptr || !TechniqueValue::OfferedByBuilding( *row ) ) {
			continue;
		}
		const int32_t building = TechniqueValue::ResearchBuilding( *row );
		if ( building != -1 && static_cast<int32_t>( row->id ) != -1 ) {
			// Techniques run in ascending number, so when two name the same index the lower number
			// keeps it and the other is dropped silently.
			SetIfEmpty( building, KIND_RESEARCH, q, TechniqueValue::CommandSlot( *row ) );
		}
	}
	for ( int32_t t = 0; t < NUM_TYPES; t++ ) {
		const BuildingTypeRecord *row = BuildingTypeRow( t );
		if ( row != nullptr && BuildingTypeValue::CanBeUpgraded( *row ) && BuildingTypeValue::UpgradeTarget( *row ) != -1 ) {
			// Searching down puts the upgrade beside the fixed commands: with 9, 10 and 11 taken
			// it lands in 8, and with the turret slot taken too it lands in 7.
			AddLastFree( t, KIND_UPGRADE, BuildingTypeValue::UpgradeTarget( *row ) );
		}
	}
	for ( int32_t t : { CATAPULT_A, CATAPULT_B } ) {
		// Written directly, replacing whatever the passes above put in slot 0, so this loop has to
		// stay last.
		slots[t][0] = { KIND_FIRE_CATAPULT, -1 };
		slots[t][SLOT_PANEL_A] = CommandSlot();
		slots[t][SLOT_PANEL_B] = CommandSlot();
	}
	slots[CATAPULT_TOWER][SLOT_PANEL_B] = CommandSlot();
}

/*
================
BuildingCommandSlots::GetSlot
================
*/
CommandSlot BuildingCommandSlots::GetSlot( int32_t buildingType, int32_t index ) const {
	if ( !ValidType( buildingType ) || !ValidIndex( index ) ) {
		return CommandSlot();
	}
	return slots[buildingType][index];
}

void BuildingCommandSlots::AddFirstFree( int32_t buildingType, int32_t kind, int32_t id ) {
	if ( !ValidType( buildingType ) ) {
		return;
	}
	for ( CommandSlot &s : slots[buildingType] ) {
		// A removed slot has kind 0 and is passed over here. When no slot is empty the command is
		// dropped without a sign to the caller.
		if ( s.kind == KIND_EMPTY ) {
			s = { kind, id };
			return;
		}
	}
}

void BuildingCommandSlots::AddAtIndex( int32_t buildingType, int32_t kind, int32_t id, int32_t index ) {
	if ( !ValidType( buildingType ) || !ValidIndex( index ) ) {
		return;
	}
	CommandSlot &s = slots[buildingType][index];
	if ( s.kind == KIND_EMPTY || s.kind == KIND_REMOVED ) {
		s = { kind, id };
	}
}

void BuildingCommandSlots::SetIfEmpty( int32_t buildingType, int32_t kind, int32_t id, int32_t index ) {
	if ( !ValidType( buildingType ) || !ValidIndex( index ) ) {
		return;
	}
	CommandSlot &s = slots[buildingType][index];
	if ( s.kind == KIND_EMPTY ) {
		s = { kind, id };
	}
}

void BuildingCommandSlots::AddLastFree( int32_t buildingType, int32_t kind, int32_t id ) {
	if ( !ValidType( buildingType ) ) {
		return;
	}
	for ( int32_t i = NUM_SLOTS - 1; i >= 0; i-- ) {
		CommandSlot &s = slots[buildingType][i];
		if ( s.kind == KIND_EMPTY ) {
			s = { kind, id };
			return;
		}
	}
}

int32_t BuildingCommandSlots::FindPair( int32_t buildingType, int32_t kind, int32_t id ) const {
	if ( !ValidType( buildingType ) ) {
		return -1;
	}
	for ( int32_t i = 0; i < NUM_SLOTS; i++ ) {
		if ( slots[buildingType][i].kind == kind && slots[buildingType][i].id == id ) {
			return i;
		}
	}
	return -1;
}

void BuildingCommandSlots::Remove( int32_t buildingType, int32_t kind, int32_t id ) {
	const int32_t i = FindPair( buildingType, kind, id );
	if ( i != -1 ) {
		// The removed mark, unlike the empty slot ClearPair leaves, keeps the fill methods from
		// reusing the place.
		slots[buildingType][i] = { KIND_REMOVED, -1 };
	}
}

void BuildingCommandSlots::ClearPair( int32_t buildingType, int32_t kind, int32_t id ) {
	const int32_t i = FindPair( buildingType, kind, id );
	if ( i != -1 ) {
		slots[buildingType][i] = CommandSlot();
	}
}

/*
================
BuildingCommandSlots::OffersTechnique

The chain is walked at most once per technique, so a looping chain in the data ends.
================
*/
bool BuildingCommandSlots::OffersTechnique( int32_t kind, int32_t technique, int32_t buildingType ) const {
	int32_t t = technique;
	for ( int32_t steps = 0; t != -1 && steps < NUM_BUILDING_TECHNIQUES; steps++ ) {
		// A technique counts as offered while a later one of its chain holds the slot: with
		// followers 3, 8, 12 and a slot holding 12, asking for 3 fails on 3 and 8, then succeeds
		// on 12.
		if ( FindPair( buildingType, kind, t ) != -1 ) {
			return true;
		}
		const TechniqueTypeRecord *row = TechniqueRow( t );
		t = row != nullptr ? TechniqueValue::Follower( *row ) : -1;
	}
	return false;
}

bool BuildingCommandSlots::IsTechniqueOffered( int32_t technique ) const {
	const TechniqueTypeRecord *row = TechniqueRow( technique );
	// A research building of -1 fails the type check in FindPair, so the answer is false without a
	// test here.
	return row != nullptr && OffersTechnique( KIND_RESEARCH, technique, TechniqueValue::ResearchBuilding( *row ) );
}
