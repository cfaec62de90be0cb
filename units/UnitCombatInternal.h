#ifndef UNITS_UNITCOMBATINTERNAL_H
#define UNITS_UNITCOMBATINTERNAL_H

#include <cstdint>

#include "units/UnitServices.h"

class Unit;

// Helpers the combat files share: visibility, building views and the candidate lists of the target searches.

// The player sees the unit: its own unit when not hidden, else the fog at the unit's position (no fog: seen).
bool IsUnitVisibleTo( int32_t player, const Unit &unit );
// The fog at a point for the player (no fog: seen).
bool IsPointVisibleTo( int32_t player, float x, float y );

// The building of a handle, read through the unit services; false for a stale handle or without buildings.
bool ResolveCombatBuilding( uint32_t handle, UnitBuildingView &out );
bool GetCombatBuilding( uint32_t slot, UnitBuildingView &out );

// Blocked when the segment meets the terrain, a building's kind-4 box or a shot-blocking map object.
bool IsLineOfFireClear( const Q_Vector &start, const Q_Vector &end, uint32_t ignoredBuilding );

// A leashed clear-position search round centre, its circles between inner and outer, can take no candidate: each
// candidate lies within sqrt(2) x max(|inner|, |outer|) of centre on the ground (each table sine and cosine is at most
// 1 in size), so the whole ring is farther than leash from the leash centre. False for values that are not numbers.
bool IsRingBeyondLeash( const Q_Vector &centre, float inner, float outer, const Q_Vector &leashCentre, float leash );

/*
===============================================================================

	TargetCandidateList

	A bounded list of (key, slot) pairs kept in ascending key order: a new
	pair goes before the first entry whose key is strictly greater, so equal
	keys stay in insertion order. A full list takes nothing more.

===============================================================================
*/
class TargetCandidateList {
public:
	static constexpr uint32_t MAX_CAPACITY = 24;

	struct Entry {
		float	 key;
		uint32_t slot;
	};

	explicit TargetCandidateList( uint32_t capacity ) : capacity( capacity < MAX_CAPACITY ? capacity : MAX_CAPACITY ), count( 0 ) {}

	void Clear() { count = 0; }
	bool IsFull() const { return count >= capacity; }
	// False (nothing stored) when the list is full.
	bool InsertSorted( float key, uint32_t slot );

	uint32_t	 GetCount() const { return count; }
	uint32_t	 GetCapacity() const { return capacity; }
	const Entry &operator[]( uint32_t i ) const { return entries[i]; }

private:
	uint32_t capacity;
	uint32_t count;
	Entry	 entries[MAX_CAPACITY];
};

// The two global candidate lists: 24 units and 8 buildings.
extern TargetCandidateList g_UnitCandidates;
extern TargetCandidateList g_BuildingCandidates;

#endif
