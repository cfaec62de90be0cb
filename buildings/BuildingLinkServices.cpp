/*
 * Connects the units' side to the buildings through function pointers in g_UnitLinkServices:
 * resolving a handle, setting and clearing work slots, searching for buildings and changing their
 * owner. The functions reach buildings through g_BuildingManager, by slot or handle, or cast a
 * BaseObject back to Building. Installing sets the whole group of pointers and removing sets the
 * same group to null, so a caller finds either all of these entries or none.
 */
#include "buildings/BuildingLinkServices.h"

#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingTypeFields.h"
#include "units/UnitLinkServices.h"

namespace {

// A unit's linked building is the building's base object.
Building *AsBuilding( BaseObject *o ) {
	// The casts step down one base at a time and check nothing at run time, so o must really be
	// the base part of a Building.
	return static_cast<Building *>( static_cast<FlammableObject *>( static_cast<FootprintObject *>( o ) ) );
}

// Null for a slot outside the pool, a released building or one not yet placed. Dead buildings
// still pass, so a caller that minds tests IsDead itself.
Building *LiveBuilding( uint32_t slot ) {
	Building *b = g_BuildingManager.GetBuilding( slot );
	return b != nullptr && !b->IsReleased() && b->GetState() != Building::STATE_NOT_PLACED ? b : nullptr;
}

// A handle that no longer matches its slot's current handle word comes back as null.
BaseObject *ResolveBuilding( uint32_t handle ) {
	return g_BuildingManager.Resolve( ObjectHandle( handle ) );
}

void SetBuildingSlot( BaseObject *building, int32_t slot, Unit *unit ) {
	AsBuilding( building )->SetWorkSlotOccupant( slot, unit );
}

void ClearBuildingSlots( BaseObject *building, const Unit *unit ) {
	AsBuilding( building )->ClearWorkSlotOccupant( unit );
}

// Released buildings too: a stale slot must not outlive the unit either.
void ClearAllBuildingSlots( const Unit *unit ) {
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		if ( Building *b = g_BuildingManager.GetBuilding( i ) ) {
			b->ClearWorkSlotOccupant( unit );
		}
	}
}

// The service flags are the type row's three words 37 to 39 (the first: food drop-off).
bool GetSearchBuilding( uint32_t slot, UnitSearchBuilding &out ) {
	Building *b = LiveBuilding( slot );
	if ( b == nullptr ) {
		// out is left untouched here, so the caller must not read it after false.
		return false;
	}
	out.object = b;
	out.type = b->GetType();
	out.state = b->GetState();
	out.owner = b->GetOwner();
	out.destroyed = b->IsDestroyed();
	out.underConstruction = b->IsUnderConstruction();
	const BuildingTypeRecord *row = b->GetTypeRecord();
	out.serviceFlags[0] = row != nullptr ? static_cast<uint32_t>( row->field37 ) : 0u;
	out.serviceFlags[1] = row != nullptr ? static_cast<uint32_t>( row->field38 ) : 0u;
	out.serviceFlags[2] = row != nullptr ? static_cast<uint32_t>( row->field39 ) : 0u;
	return true;
}

/*
================
FindPlayerBuilding

The nearest live building of the player whose footprint overlaps the square; strictly nearer replaces.
================
*/
bool FindPlayerBuilding( int32_t player, const Q_Vector &position, float halfSize, uint32_t &building, Q_Vector &at ) {
	float best = 0.0f;
	bool  found = false;
	for ( uint32_t slot = 0; slot < BuildingManager::POOL_SIZE; slot++ ) {
		Building *b = LiveBuilding( slot );
		if ( b == nullptr || b->GetOwner() != player || b->IsDead() ) {
			continue;
		}
		const PositionProxy &f = b->GetFootprintProxy();
		const float			 dx = f.position.x - position.x;
		const float			 dy = f.position.y - position.y;
		// Touching edges still count as overlap: with an extent of 3 and a halfSize of 5, a dx of
		// 8 passes and 8.5 is skipped.
		if ( ( dx < 0.0f ? -dx : dx ) > f.extents.x + halfSize || ( dy < 0.0f ? -dy : dy ) > f.extents.y + halfSize ) {
			continue;
		}
		// Overlap uses the footprint's centre, but nearness uses the building's own position.
		const float bx = b->position.x - position.x;
		const float by = b->position.y - position.y;
		const float d = bx * bx + by * by;
		if ( !found || d < best ) {
			best = d;
			found = true;
			building = b->GetHandleWord();
			at = b->position;
		}
	}
	return found;
}

void ConvertPlayerBuildings( int32_t from, int32_t to ) {
	// Going by slot keeps the walk independent of any list that a change of owner may touch.
	for ( uint32_t slot = 0; slot < BuildingManager::POOL_SIZE; slot++ ) {
		Building *b = LiveBuilding( slot );
		if ( b != nullptr && b->GetOwner() == from ) {
			b->ChangeTypeAndPlayer( b->GetType(), to, false );
		}
	}
}

} // namespace

void InstallBuildingLinkServices() {
	UnitLinkServices &s = g_UnitLinkServices;
	s.resolveBuilding = ResolveBuilding;
	s.setBuildingSlot = SetBuildingSlot;
	s.clearBuildingSlots = ClearBuildingSlots;
	s.clearAllBuildingSlots = ClearAllBuildingSlots;
	s.getSearchBuilding = GetSearchBuilding;
	s.findPlayerBuilding = FindPlayerBuilding;
	s.convertPlayerBuildings = ConvertPlayerBuildings;
}

void RemoveBuildingLinkServices() {
	UnitLinkServices &s = g_UnitLinkServices;
	// One pointer stands for the group: if another set has been installed since, it is left in
	// place.
	if ( s.setBuildingSlot != SetBuildingSlot ) {
		return;
	}
	s.resolveBuilding = nullptr;
	s.setBuildingSlot = nullptr;
	s.clearBuildingSlots = nullptr;
	s.clearAllBuildingSlots = nullptr;
	s.getSearchBuilding = nullptr;
	s.findPlayerBuilding = nullptr;
	s.convertPlayerBuildings = nullptr;
}
