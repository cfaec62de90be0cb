#include "app/GameClock.h"
#include "app/StateHash.h"
#include "pathing/PlacementQueries.h"
#include "units/Unit.h"
#include "units/UnitLinkServices.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "units/UnitTypeFields.h"
#include "world/FogOfWar.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/WorldModel.h"

UnitLinkServices g_UnitLinkServices = {};

namespace {

// Pile object types of the two sides (1, 2).
constexpr int32_t FOOD_PILE_TYPES[2] = { 33, 34 };
constexpr int32_t ORE_PILE_TYPES[2] = { 286, 287 };

constexpr float	   PILE_RADIUS = 0.5f;
constexpr float	   PILE_SEARCH_RADIUS = 4.0f;
constexpr uint32_t PILE_FLAGS = PLACEMENT_BUILDINGS | PLACEMENT_OBJECTS;

constexpr int32_t SUBORDER_ENTER_BUILDING = 10;
constexpr int32_t SUBORDER_WAIT_AT_BUILDING = 15;
constexpr int32_t ORDER_ENTER_BUILDING = 13;
constexpr int32_t ORDER_WORK_AT_OBJECT = 14;

// The linked building or object when its handle still names it; null once it is gone, released or its
// manager was torn down (the pointer is never followed then).
BaseObject *LiveBuilding( const Unit *u ) {
	if ( u->linkedBuilding == nullptr || u->linkedBuildingHandle.IsNone() || g_UnitLinkServices.resolveBuilding == nullptr ) {
		return nullptr;
	}
	BaseObject *b = g_UnitLinkServices.resolveBuilding( u->linkedBuildingHandle.word );
	return b == u->linkedBuilding ? b : nullptr;
}

Object *LiveObject( const Unit *u ) {
	if ( u->linkedObject == nullptr || u->linkedObjectHandle.IsNone() || !g_ObjectManager.IsInitialised() ) {
		return nullptr;
	}
	Object *o = g_ObjectManager.Resolve( u->linkedObjectHandle );
	return o == u->linkedObject ? o : nullptr;
}

} // namespace

/*
================
Unit::LinkToBuilding
================
*/
bool Unit::LinkToBuilding( BaseObject *building, int32_t slot ) {
	if ( building == linkedBuilding ) {
		return true;
	}
	if ( linkedBuilding != nullptr ) {
		DetachFromBuilding();
	}
	buildingSlot = slot;
	linkedBuilding = building;
	linkedBuildingHandle = building != nullptr ? building->GetHandle() : ObjectHandle::None();
	if ( building != nullptr && g_UnitLinkServices.setBuildingSlot != nullptr ) {
		g_UnitLinkServices.setBuildingSlot( building, slot, this );
	}
	return true;
}

void Unit::SetLinkedBuilding( BaseObject *building ) {
	if ( linkedBuilding != nullptr ) {
		DetachFromBuilding();
	}
	linkedBuilding = building;
	linkedBuildingHandle = building != nullptr ? building->GetHandle() : ObjectHandle::None();
}

/*
================
Unit::DetachFromBuilding

A released building keeps its slots; the unit's side of the link is cleared either way.
================
*/
void Unit::DetachFromBuilding() {
	if ( linkedBuilding == nullptr ) {
		return;
	}
	BaseObject *building = LiveBuilding( this );
	if ( building != nullptr && !building->IsReleased() && g_UnitLinkServices.clearBuildingSlots != nullptr ) {
		g_UnitLinkServices.clearBuildingSlots( building, this );
	}
	buildingSlot = 0;
	linkedBuilding = nullptr;
	linkedBuildingHandle = ObjectHandle::None();
}

/*
================
Unit::LinkToObject
================
*/
bool Unit::LinkToObject( Object *object, int32_t slot ) {
	if ( object == linkedObject ) {
		return true;
	}
	if ( linkedObject != nullptr ) {
		DetachFromObject();
	}
	objectSlot = slot;
	linkedObject = object;
	linkedObjectHandle = object != nullptr ? object->GetHandle() : ObjectHandle::None();
	if ( object == nullptr ) {
		return true;
	}
	if ( slot == -1 ) {
		object->SetClaim( true, handle );
	} else if ( slot >= 0 ) {
		object->SetSlotOccupant( static_cast<uint32_t>( slot ), handle );
	}
	return true;
}

/*
================
Unit::DetachFromObject

An object that is gone (released, its slot reused, or the object manager torn down) is not touched.
================
*/
void Unit::DetachFromObject() {
	if ( linkedObject == nullptr ) {
		return;
	}
	if ( Object *object = LiveObject( this ) ) {
		if ( objectSlot == -1 ) {
			object->SetClaim( false, handle );
		}
		object->ClearOccupant( handle );
	}
	objectSlot = 0;
	linkedObject = nullptr;
	linkedObjectHandle = ObjectHandle::None();
}

/*
================
Unit::ReservePartner
================
*/
bool Unit::ReservePartner( Unit *other ) {
	if ( other == nullptr || other == this ) {
		return false;
	}
	if ( other == partner ) {
		return true;
	}
	if ( !other->SetReservedBy( true, this ) ) {
		return false;
	}
	ReleasePartner();
	partner = other;
	return true;
}

void Unit::ReleasePartner() {
	if ( partner == nullptr ) {
		return;
	}
	partner->SetReservedBy( false, nullptr );
	partner = nullptr;
}

bool Unit::SetReservedBy( bool reserve, Unit *unit ) {
	if ( !reserve ) {
		reservedBy = nullptr;
		return true;
	}
	if ( reservedBy != nullptr ) {
		return false;
	}
	reservedBy = unit;
	return true;
}

/*
================
Unit::SetStoredMode
================
*/
void Unit::SetStoredMode( int32_t mode ) {
	storedMode = mode;
	storedTime = g_GameClock.GetGameTime();
}

// Without the fade the change lies a second back, so the presentation draws the unit at once.
void Unit::ClearStoredMode( bool fadeIn ) {
	storedMode = 0;
	storedTime = fadeIn ? g_GameClock.GetGameTime() : g_GameClock.GetGameTime() - 1000u;
}

uint32_t Unit::GetTimeSinceStoredChange() const {
	return GameClock::TimeDifference( storedTime, g_GameClock.GetGameTime() );
}

/*
================
Unit::DropCarriedResources

A unit of no side (neither 1 nor 2) has no pile type and keeps its load, as does one whose pile cannot be
made (a full object pool).
================
*/
void Unit::DropCarriedResources() {
	const bool food = carriedFood > 0.0f;
	if ( !food && !( carriedOre > 0.0f ) ) {
		return;
	}
	const int32_t side = typeRecord != nullptr ? typeRecord->field8 : 0;
	if ( side != 1 && side != 2 ) {
		return;
	}
	// 1: bone 0 of the model (the unit's position without one), turned with the unit
	Q_Vector p( position );
	Q_Vector bone;
	if ( GetBonePosition( 0, bone ) ) {
		orientation.RotateVector( bone );
		p = Q_Vector( position.x + bone.x, position.y + bone.y, position.z + bone.z );
	}
	p.w = 1.0f;
	if ( !IsPositionClear( p, PILE_RADIUS, 0, PILE_FLAGS, -1, -1, false ) ) {
		Q_Vector spot;
		if ( FindClearPositionWithFilter( position, PILE_RADIUS, spot, PILE_SEARCH_RADIUS, 0, -1, PILE_FLAGS, false, false,
										  nullptr ) ) {
			p = spot;
			p.w = 1.0f;
		}
	}
	// 2
	const int32_t type = food ? FOOD_PILE_TYPES[side - 1] : ORE_PILE_TYPES[side - 1];
	Object		 *pile = g_ObjectManager.IsInitialised() ? g_ObjectManager.CreateObject( type, player, p, orientation ) : nullptr;
	if ( pile == nullptr ) {
		return;
	}
	pile->SetHarvested( false );
	// 3
	if ( food ) {
		pile->SetContainedResource( carriedFood );
		carriedFood = 0.0f;
	} else {
		pile->SetContainedResource( carriedOre );
		carriedOre = 0.0f;
	}
}

/*
================
Unit::DetachAll

In order: the hero's record, effects, selection, markers and cluster, attackers, the building lists of the
current suborder and order, the own links, the unit that reserved this one, gear and effects, the fog.
The own links include every building's work slots that hold the unit, linked or not (an attacker's slot is
not a link): a dead or released unit holds none.
A unit that reserved this one and is itself dead keeps no pointer to it either: its partner is cleared
without the call, since nothing else would clear it before the slot is reused.
================
*/
void Unit::DetachAll() {
	// 1
	if ( IsHeroType() ) {
		g_UnitManager.StoreTypeRecord( this );
	}
	// 2
	if ( g_UnitLinkServices.removeFromGameplayEffects != nullptr ) {
		g_UnitLinkServices.removeFromGameplayEffects( this );
	}
	// 3
	RemoveFromSelection( true );
	RemoveHighlight();
	controlGroup = -1;
	selectionGroup = -1;
	if ( g_UnitLinkServices.removeFromAllSelections != nullptr ) {
		g_UnitLinkServices.removeFromAllSelections( this );
	}
	// 4
	ReleaseDestination();
	ReleaseApproach();
	ReleaseEngagement();
	LeaveObstacleCluster();
	// 5
	ClearMeleeAttackers();
	ClearRangedAttackers();
	// 6
	const uint32_t self = handle.word;
	const int32_t  suborder = g_UnitServices.getSuborderType != nullptr ? g_UnitServices.getSuborderType( this ) : -1;
	if ( ( suborder == SUBORDER_ENTER_BUILDING || suborder == SUBORDER_WAIT_AT_BUILDING ) &&
		 g_UnitServices.getSuborderTargets != nullptr ) {
		uint32_t targetUnit = NO_HANDLE;
		uint32_t building = NO_HANDLE;
		if ( g_UnitServices.getSuborderTargets( this, targetUnit, building ) && building != NO_HANDLE ) {
			if ( suborder == SUBORDER_ENTER_BUILDING ) {
				if ( g_UnitLinkServices.removeFromIncoming != nullptr ) {
					g_UnitLinkServices.removeFromIncoming( building, self );
				}
			} else if ( g_UnitLinkServices.removeFromWaiting != nullptr ) {
				g_UnitLinkServices.removeFromWaiting( building, this );
			}
		}
	}
	const int32_t order = g_UnitServices.getOrderType != nullptr ? g_UnitServices.getOrderType( this ) : -1;
	if ( ( order == ORDER_ENTER_BUILDING || order == ORDER_WORK_AT_OBJECT ) && g_UnitLinkServices.getOrderBuilding != nullptr ) {
		const uint32_t building = g_UnitLinkServices.getOrderBuilding( this );
		if ( building != NO_HANDLE && g_UnitLinkServices.removeFromStored != nullptr &&
			 g_UnitLinkServices.removeFromStored( building, this ) ) {
			g_UnitManager.RestoreUnit( this );
		}
	}
	// 7: the work slots an attacker took hold it without the link: every building lets go of the unit
	DetachFromBuilding();
	if ( g_UnitLinkServices.clearAllBuildingSlots != nullptr ) {
		g_UnitLinkServices.clearAllBuildingSlots( this );
	}
	DetachFromObject();
	ReleasePartner();
	// 8
	if ( reservedBy != nullptr ) {
		Unit *by = reservedBy;
		if ( !by->IsDeadOrIncapacitated() ) {
			by->ReleasePartner();
		} else if ( by->partner == this ) {
			by->partner = nullptr;
		}
		reservedBy = nullptr;
	}
	// 9
	if ( g_UnitServices.removeAllBattleGear != nullptr ) {
		g_UnitServices.removeAllBattleGear( this );
	}
	if ( g_UnitLinkServices.releaseGameplayEffects != nullptr ) {
		g_UnitLinkServices.releaseGameplayEffects( this );
	}
	// 10
	g_FogOfWar.DisableUnitLOS( handle );
	for ( int32_t p = 0; p < NUM_PLAYERS; p++ ) {
		g_FogOfWar.RemovePlayerUnitLOS( p, handle );
	}
}

/*
================
Unit::AddLinkStateToHash

Handles, never pointers: building and object with their slots, partner, reserved-by.
================
*/
void Unit::AddLinkStateToHash( StateHash &hash ) const {
	hash.AddU32( linkedBuildingHandle.word );
	hash.AddI32( buildingSlot );
	hash.AddU32( linkedObjectHandle.word );
	hash.AddI32( objectSlot );
	hash.AddU32( partner != nullptr ? partner->handle.word : NO_HANDLE );
	hash.AddU32( reservedBy != nullptr ? reservedBy->handle.word : NO_HANDLE );
}
