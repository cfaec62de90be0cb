#include <vector>

#include "base/Q_Math.h"
#include "units/Unit.h"
#include "units/UnitLinkServices.h"
#include "units/UnitTypeFields.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"

namespace {

/*
===============================================================================

	The shared search filter: filled by each search right before it walks an
	index, read by the index's callbacks. Simulation thread only.

===============================================================================
*/

struct NearestSearchFilter {
	uint8_t		allowAllies = 0;
	uint8_t		allowEnemies = 0;
	uint8_t		allowOwn = 0;
	uint8_t		skipOccupied = 0;
	int32_t		objectType = -1;
	int32_t		buildingState = -1;
	const Unit *searcher = nullptr;
};

NearestSearchFilter s_Filter;

// Service-flag variant of the running building search (0, 1 or 2).
int32_t s_ServiceFlag = 0;

bool AcceptOwner( int32_t owner ) {
	const int32_t self = s_Filter.searcher->GetPlayer();
	if ( s_Filter.allowEnemies == 0 && g_PlayerManager.AreEnemies( owner, self ) ) {
		return false;
	}
	if ( s_Filter.allowAllies == 0 && g_PlayerManager.AreAllies( owner, self ) ) {
		return s_Filter.allowOwn != 0 && owner == self;
	}
	return true;
}

// The kind first: a search for one kind meets mostly others (trees), and the owner's relations cost the most.
bool ObjectFilter( uint32_t id, void * ) {
	const Object *o = g_ObjectManager.GetObjectAt( id );
	if ( o == nullptr || ( s_Filter.objectType != -1 && s_Filter.objectType != o->GetType() ) ) {
		return false;
	}
	if ( o->IsReleased() || o->IsDead() ) {
		return false;
	}
	if ( s_Filter.skipOccupied != 0 && o->IsClaimed() ) {
		return false;
	}
	return AcceptOwner( o->GetOwner() );
}

bool BuildingFilter( uint32_t id, void * ) {
	UnitSearchBuilding b;
	if ( g_UnitLinkServices.getSearchBuilding == nullptr || !g_UnitLinkServices.getSearchBuilding( id, b ) || b.destroyed ) {
		return false;
	}
	const int32_t self = s_Filter.searcher->GetPlayer();
	if ( s_Filter.allowEnemies == 0 && g_PlayerManager.AreEnemies( b.owner, self ) ) {
		return false;
	}
	if ( s_Filter.allowAllies == 0 && g_PlayerManager.AreAllies( b.owner, self ) ) {
		return false;
	}
	return ( s_Filter.objectType == -1 || s_Filter.objectType == b.type ) &&
		   ( s_Filter.buildingState == -1 || s_Filter.buildingState == b.state );
}

bool ServiceFlagFilter( uint32_t id, void * ) {
	UnitSearchBuilding b;
	if ( g_UnitLinkServices.getSearchBuilding == nullptr || !g_UnitLinkServices.getSearchBuilding( id, b ) || b.destroyed ) {
		return false;
	}
	if ( !g_PlayerManager.AreAllies( b.owner, s_Filter.searcher->GetPlayer() ) || b.serviceFlags[s_ServiceFlag] == 0 ) {
		return false;
	}
	return s_ServiceFlag != 0 || !b.underConstruction;
}

void SetObjectFilter( const Unit *searcher, int32_t type ) {
	s_Filter = NearestSearchFilter();
	s_Filter.allowOwn = 1;
	s_Filter.skipOccupied = 1;
	s_Filter.objectType = type;
	s_Filter.searcher = searcher;
}

/*
===============================================================================

	The map objects of a searched kind: the pool's slots holding one, kept
	per kind until the live list changes. A search by kind reads only these
	(FindNearestAmong), not the trees and rocks between.

===============================================================================
*/

struct KindSlots {
	int32_t				  type = -1;
	uint32_t			  generation = 0;
	bool				  filled = false;
	std::vector<uint16_t> slots;
};

KindSlots			  s_KindSlots[8];
uint32_t			  s_NextKindSlots = 0;
std::vector<uint16_t> s_CandidatePairs;

const std::vector<uint16_t> &SlotsOfKind( int32_t type ) {
	const uint32_t generation = g_ObjectManager.GetListGeneration();
	KindSlots	  *kind = nullptr;
	for ( KindSlots &k : s_KindSlots ) {
		if ( k.filled && k.type == type ) {
			kind = &k;
			break;
		}
	}
	if ( kind == nullptr ) {
		kind = &s_KindSlots[s_NextKindSlots];
		s_NextKindSlots = ( s_NextKindSlots + 1 ) % ( sizeof( s_KindSlots ) / sizeof( s_KindSlots[0] ) );
		kind->filled = false;
	}
	if ( !kind->filled || kind->generation != generation ) {
		kind->type = type;
		kind->generation = generation;
		kind->filled = true;
		kind->slots.clear();
		for ( uint32_t slot = 0; slot < ObjectManager::POOL_SIZE; slot++ ) {
			const Object *o = g_ObjectManager.GetObjectAt( slot );
			if ( o != nullptr && o->GetType() == type ) {
				kind->slots.push_back( static_cast<uint16_t>( slot ) );
			}
		}
	}
	return kind->slots;
}

// The index's nearest object the filter accepts; by the candidates of the filter's kind when it names one.
uint32_t FindNearestInIndex( ProximityIndex &index, const Unit *searcher, float maximum ) {
	const float x = searcher->position.x;
	const float y = searcher->position.y;
	if ( s_Filter.objectType == -1 ) {
		return index.FindNearest( ObjectFilter, nullptr, x, y, maximum );
	}
	// an object's entry names its pair in the index it is filed in: the pair of this index holding its id
	s_CandidatePairs.clear();
	const ProximityEntry *entries = index.GetXList();
	for ( uint16_t slot : SlotsOfKind( s_Filter.objectType ) ) {
		const Object  *o = g_ObjectManager.GetObjectAt( slot );
		const uint32_t pair = o != nullptr ? o->proximityEntry : BaseObject::NO_PROXIMITY_ENTRY;
		if ( pair < index.GetFirstXMarker() && entries[pair].id == slot && o->GetType() == s_Filter.objectType ) {
			s_CandidatePairs.push_back( static_cast<uint16_t>( pair ) );
		}
	}
	return index.FindNearestAmong( s_CandidatePairs.data(), static_cast<uint32_t>( s_CandidatePairs.size() ), ObjectFilter, nullptr, x,
								   y, maximum );
}

/*
================
FindNearestMapObject

The three object indexes in order; after a hit the 2D distance to it is the maximum of the indexes after it,
and the last hit is the answer. A hit at distance 0 ends the walk: an index reads a maximum of 0 as none.
================
*/
Object *FindNearestMapObject( const Unit *searcher, float maximumDistance ) {
	Object *found = nullptr;
	float	maximum = maximumDistance;
	for ( ProximityIndex &index : g_ObjectProximityIndexes ) {
		if ( !index.IsInitialised() ) {
			continue;
		}
		const uint32_t id = FindNearestInIndex( index, searcher, maximum );
		if ( id == ProximityIndex::NONE ) {
			continue;
		}
		Object *o = g_ObjectManager.GetObjectAt( id );
		if ( o == nullptr ) {
			continue;
		}
		found = o;
		const float dx = o->position.x - searcher->position.x;
		const float dy = o->position.y - searcher->position.y;
		maximum = SquareRoot( dx * dx + dy * dy );
		if ( !( maximum > 0.0f ) ) {
			break;
		}
	}
	return found;
}

BaseObject *FindNearestBuilding( const Unit *searcher, ProximityCallback filter, float maximumDistance ) {
	if ( !g_BuildingProximityIndex.IsInitialised() || g_UnitLinkServices.getSearchBuilding == nullptr ) {
		return nullptr;
	}
	const uint32_t	   id = g_BuildingProximityIndex.FindNearest( filter, nullptr, searcher->position.x, searcher->position.y, maximumDistance );
	UnitSearchBuilding b;
	if ( id == ProximityIndex::NONE || !g_UnitLinkServices.getSearchBuilding( id, b ) ) {
		return nullptr;
	}
	return b.object;
}

BaseObject *FindNearestFlagged( const Unit *searcher, int32_t flag, float maximumDistance ) {
	s_Filter = NearestSearchFilter();
	s_Filter.allowAllies = 1;
	s_Filter.allowOwn = 1;
	s_Filter.searcher = searcher;
	s_ServiceFlag = flag;
	return FindNearestBuilding( searcher, ServiceFlagFilter, maximumDistance );
}

int32_t SideOf( const Unit *unit ) {
	const UnitTypeRecord *type = unit->GetTypeRecord();
	return type != nullptr ? type->field8 : 0;
}

} // namespace

/*
================
Unit::FindNearestSideObjectA

Food piles of the unit's side (33 for side 1, else 34): the own player's and neutral ones, never an ally's
or an enemy's, nor an occupied one.
================
*/
Object *Unit::FindNearestSideObjectA( float maximumDistance ) {
	SetObjectFilter( this, SideOf( this ) == 1 ? 33 : 34 );
	return FindNearestMapObject( this, maximumDistance );
}

Object *Unit::FindNearestSideObjectB( float maximumDistance ) {
	SetObjectFilter( this, SideOf( this ) == 1 ? 286 : 287 );
	return FindNearestMapObject( this, maximumDistance );
}

Object *Unit::FindNearestObject233( float maximumDistance ) {
	SetObjectFilter( this, 233 );
	return FindNearestMapObject( this, maximumDistance );
}

BaseObject *Unit::FindNearestBuildingUnderConstruction( float maximumDistance ) {
	s_Filter = NearestSearchFilter();
	s_Filter.allowAllies = 1;
	s_Filter.allowOwn = 1;
	s_Filter.buildingState = 0;
	s_Filter.searcher = this;
	return FindNearestBuilding( this, BuildingFilter, maximumDistance );
}

BaseObject *Unit::FindNearestFlaggedBuildingA( float maximumDistance ) {
	return FindNearestFlagged( this, 0, maximumDistance );
}

BaseObject *Unit::FindNearestFlaggedBuildingB( float maximumDistance ) {
	return FindNearestFlagged( this, 1, maximumDistance );
}

BaseObject *Unit::FindNearestFlaggedBuildingC( float maximumDistance ) {
	return FindNearestFlagged( this, 2, maximumDistance );
}
