#include "main/WorkerBindings.h"

#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "orders/OrderPool.h"
#include "orders/SupportServices.h"
#include "orders/WorkerServices.h"
#include "orders/WorkerValues.h"
#include "pathing/PlacementQueries.h"
#include "units/Unit.h"
#include "world/Object.h"
#include "world/ObjectManager.h"

/*
===============================================================================

	The worker and support orders over the game: loads, drop-offs, ore
	sources and work come from the building and object pools, walked in
	index order with ties to the first; the cost rule is always on and
	instant build follows the buildings' switch. A unit on an occupied
	spot walks off it, for the worker orders and the buildings alike. Notices, effects, model
	parts and selection keep their null entries until an owner lands.

===============================================================================
*/

namespace {

// Units, buildings and map objects block a spot; the search reaches as far as the push off a building site.
constexpr uint32_t CLEAR_SPOT_MASK = 39;
constexpr float	   CLEAR_SPOT_RADIUS = 35.0f;

float DistanceSquaredXY( const Q_Vector &a, const Q_Vector &b ) {
	const float dx = a.x - b.x;
	const float dy = a.y - b.y;
	return dx * dx + dy * dy;
}

bool IsLiving( const Building &b ) {
	return !b.IsReleased() && !b.IsDead();
}

// No game option or cheat turns the cost rule off.
bool IsCostRuleOn() {
	return true;
}

bool IsInstantBuildOn() {
	return g_BuildingServices.isInstantBuild != nullptr && g_BuildingServices.isInstantBuild();
}

// A maximum of 0 searches the whole map.
Object *FindNearestFoodLoad( Unit *unit ) {
	return unit != nullptr ? unit->FindNearestSideObjectA( 0.0f ) : nullptr;
}

Object *FindNearestOreLoad( Unit *unit ) {
	return unit != nullptr ? unit->FindNearestSideObjectB( 0.0f ) : nullptr;
}

/*
================
FindNearestDropOff

A complete, living building of the unit's player whose type takes loads; it serves food and ore alike.
================
*/
Building *FindNearestDropOff( Unit *unit ) {
	if ( unit == nullptr ) {
		return nullptr;
	}
	Building *best = nullptr;
	float	  bestSquared = 0.0f;
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		Building *b = g_BuildingManager.GetBuilding( i );
		if ( b == nullptr ) {
			break;
		}
		if ( !IsLiving( *b ) || !b->IsComplete() || b->GetOwner() != unit->GetPlayer() ) {
			continue;
		}
		const BuildingTypeRecord *row = WorkerValues::BuildingRow( b->GetType() );
		if ( row == nullptr || !WorkerValues::IsDropOff( *row ) ) {
			continue;
		}
		const float d = DistanceSquaredXY( b->position, unit->position );
		if ( best == nullptr || d < bestSquared ) {
			best = b;
			bestSquared = d;
		}
	}
	return best;
}

/*
================
FindNearestBuildingToWork

A living building of the unit's player under construction or damaged, within the unit's sight radius.
================
*/
Building *FindNearestBuildingToWork( Unit *unit ) {
	if ( unit == nullptr ) {
		return nullptr;
	}
	const float sight = unit->GetSightRadius();
	const float sightSquared = sight * sight;
	Building   *best = nullptr;
	float		bestSquared = 0.0f;
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		Building *b = g_BuildingManager.GetBuilding( i );
		if ( b == nullptr ) {
			break;
		}
		if ( !IsLiving( *b ) || b->GetOwner() != unit->GetPlayer() || !( b->IsUnderConstruction() || b->IsDamaged() ) ) {
			continue;
		}
		const float d = DistanceSquaredXY( b->position, unit->position );
		if ( d <= sightSquared && ( best == nullptr || d < bestSquared ) ) {
			best = b;
			bestSquared = d;
		}
	}
	return best;
}

// The nearest map object that still holds ore.
Object *FindOreSource( Unit *unit ) {
	if ( unit == nullptr ) {
		return nullptr;
	}
	Object *best = nullptr;
	float	bestSquared = 0.0f;
	for ( uint32_t i = 0; i < ObjectManager::POOL_SIZE; i++ ) {
		Object *o = g_ObjectManager.GetObjectAt( i );
		if ( o == nullptr ) {
			break;
		}
		if ( o->IsReleased() || o->IsDead() || !o->IsOreSource() || !( o->GetContainedResource() > 0.0f ) ) {
			continue;
		}
		const float d = DistanceSquaredXY( o->position, unit->position );
		if ( best == nullptr || d < bestSquared ) {
			best = o;
			bestSquared = d;
		}
	}
	return best;
}

// The unit's own gather slot, else the free one nearest it.
bool FindObjectPerimeterPoint( Unit *unit, Object *object, int32_t &index, Q_Vector &point, int32_t ) {
	if ( unit == nullptr || object == nullptr || object->IsReleased() || object->IsDead() ) {
		return false;
	}
	const int32_t own = object->FindSlotOfUnit( unit->GetObjectHandle() );
	if ( own >= 0 ) {
		index = own;
		object->GetSlotPosition( static_cast<uint32_t>( own ), point );
		return true;
	}
	uint32_t slot = 0;
	float	 squared = 0.0f;
	if ( !object->FindNearestSlot( unit->position, slot, squared, true ) ) {
		return false;
	}
	index = static_cast<int32_t>( slot );
	object->GetSlotPosition( slot, point );
	return true;
}

float GetResourceLowThreshold( bool ore ) {
	return static_cast<float>( ore ? g_BuildingRules.oreLowThreshold : g_BuildingRules.foodLowThreshold );
}

/*
================
EnsureClearPosition

A unit standing where another unit, a building or a map object blocks it walks to the nearest clear spot
within 35, after the orders it already has; a clear spot, or none found, leaves it be.
================
*/
void EnsureClearPosition( Unit *unit ) {
	if ( unit == nullptr || unit->IsReleased() || unit->IsDeadOrIncapacitated() ) {
		return;
	}
	const int32_t slot = static_cast<int32_t>( unit->GetSlot() & 0xFFFFu );
	const float	  radius = unit->GetRadius();
	if ( IsPositionClear( unit->position, radius, unit->pathRequest.passMask, CLEAR_SPOT_MASK, slot, -1, true ) ) {
		return;
	}
	Q_Vector spot;
	if ( !FindClearPositionWithFilter( unit->position, radius, spot, CLEAR_SPOT_RADIUS, unit->pathRequest.passMask, slot, CLEAR_SPOT_MASK, false,
									   true, nullptr ) ) {
		return;
	}
	g_OrderPool.IssueMove( unit, spot, true, false, ISSUE_QUEUE, false );
}

bool AreAllUserSlotsTaken( const Object *object ) {
	return object != nullptr && object->AreAllSlotsOccupied();
}

} // namespace

void BindWorkerGame() {
	WorkerServices &w = g_WorkerServices;
	w.isCostRuleOn = IsCostRuleOn;
	w.isInstantBuildOn = IsInstantBuildOn;
	w.findNearestFoodLoad = FindNearestFoodLoad;
	w.findNearestOreLoad = FindNearestOreLoad;
	w.findNearestDropOff = FindNearestDropOff;
	w.findNearestBuildingToWork = FindNearestBuildingToWork;
	w.findObjectPerimeterPoint = FindObjectPerimeterPoint;
	w.getResourceLowThreshold = GetResourceLowThreshold;
	w.ensureClearPosition = EnsureClearPosition;
	g_BuildingServices.ensureClearPosition = EnsureClearPosition;

	SupportOrderServices &s = g_SupportOrderServices;
	s.findFoodDropOff = FindNearestDropOff;
	s.findOreDropOff = FindNearestDropOff;
	s.findOreSource = FindOreSource;
	s.areAllUserSlotsTaken = AreAllUserSlotsTaken;
	// the half width of the object's first box of kind 0, kept from its set-up
	s.getUseDistance = []( const Object *o ) { return o != nullptr ? o->GetEdgeDistance() : 0.0f; };
}

void UnbindWorkerGame() {
	WorkerServices &w = g_WorkerServices;
	w.isCostRuleOn = nullptr;
	w.isInstantBuildOn = nullptr;
	w.findNearestFoodLoad = nullptr;
	w.findNearestOreLoad = nullptr;
	w.findNearestDropOff = nullptr;
	w.findNearestBuildingToWork = nullptr;
	w.findObjectPerimeterPoint = nullptr;
	w.getResourceLowThreshold = nullptr;
	w.ensureClearPosition = nullptr;
	g_BuildingServices.ensureClearPosition = nullptr;

	SupportOrderServices &s = g_SupportOrderServices;
	s.findFoodDropOff = nullptr;
	s.findOreDropOff = nullptr;
	s.findOreSource = nullptr;
	s.areAllUserSlotsTaken = nullptr;
	s.getUseDistance = nullptr;
}
