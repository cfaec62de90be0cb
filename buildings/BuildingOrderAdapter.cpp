#include "buildings/BuildingOrderAdapter.h"

#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "world/Object.h"

BuildingOrderAdapter g_BuildingOrderAdapter;

Building *BuildingOrderAdapter::Resolve( uint32_t handle ) {
	return g_BuildingManager.Resolve( ObjectHandle( handle ) );
}

uint32_t BuildingOrderAdapter::GetHandle( const Building *building ) {
	return building != nullptr ? building->GetHandleWord() : 0xFFFFFFFFu;
}

bool BuildingOrderAdapter::IsDead( const Building *building ) {
	return building == nullptr || building->IsDead();
}

bool BuildingOrderAdapter::IsAttackable( const Building *building ) {
	return building != nullptr && building->IsAttackable();
}

int32_t BuildingOrderAdapter::GetOwner( const Building *building ) {
	return building != nullptr ? building->GetOwner() : -1;
}

void BuildingOrderAdapter::GetPosition( const Building *building, Q_Vector &out ) {
	if ( building != nullptr ) {
		out = building->position;
	}
}

void BuildingOrderAdapter::AddMeleeAttacker( Building *building, uint32_t attacker ) {
	if ( building != nullptr ) {
		building->AddMeleeAttacker( attacker );
	}
}

void BuildingOrderAdapter::AddRangedAttacker( Building *building, uint32_t attacker ) {
	if ( building != nullptr ) {
		building->AddRangedAttacker( attacker );
	}
}

void BuildingOrderAdapter::RemoveMeleeAttacker( Building *building, uint32_t attacker ) {
	if ( building != nullptr ) {
		building->RemoveMeleeAttacker( attacker );
	}
}

void BuildingOrderAdapter::RemoveRangedAttacker( Building *building, uint32_t attacker ) {
	if ( building != nullptr ) {
		building->RemoveRangedAttacker( attacker );
	}
}

bool BuildingOrderAdapter::HasBuilder( const Building *building, const Unit *unit ) {
	return building != nullptr && building->HasBuilder( unit );
}

void BuildingOrderAdapter::RemoveBuilder( Building *building, Unit *unit ) {
	if ( building != nullptr ) {
		building->RemoveBuilder( unit );
	}
}

void BuildingOrderAdapter::ReleaseWorkSlots( Building *building, Unit *unit ) {
	if ( building != nullptr ) {
		building->ClearWorkSlotOccupant( unit );
	}
}

uint32_t BuildingOrderAdapter::GetObjectUnder( const Building *building ) {
	const Object *object = building != nullptr ? building->GetLinkedObject() : nullptr;
	return object != nullptr ? object->GetHandleWord() : 0xFFFFFFFFu;
}

/*
================
BuildingOrderAdapter::GetBuildingAt

The first live building in slot order whose footprint box covers the point.
================
*/
Building *BuildingOrderAdapter::GetBuildingAt( float x, float y ) {
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		Building *b = g_BuildingManager.GetBuilding( i );
		if ( b == nullptr ) {
			return nullptr;
		}
		Q_OrientedBox box;
		if ( !b->IsReleased() && b->GetAttachmentPointWorldTransform( Building::POINT_FOOTPRINT, 0, box ) &&
			 box.ContainsPoint2D( x, y, 0.0f, false ) ) {
			return b;
		}
	}
	return nullptr;
}

bool BuildingOrderAdapter::CanGarrison( const Building *building, const Unit *unit ) {
	return building != nullptr && unit != nullptr && building->CanGarrison( unit );
}

bool BuildingOrderAdapter::GarrisonUnit( Building *building, Unit *unit ) {
	return building != nullptr && unit != nullptr && building->GarrisonUnit( unit );
}

void BuildingOrderAdapter::GetExitPosition( const Building *building, float radius, Q_Vector &out ) {
	building->GetExitPosition( out, radius );
}

bool BuildingOrderAdapter::IsWorkSlotOccupied( const Building *building, int32_t slot ) {
	return building->IsWorkSlotOccupied( slot );
}

void BuildingOrderAdapter::AttachToWorkSlot( Building *building, int32_t slot, Unit *unit ) {
	if ( slot >= 0 && slot < building->GetWorkSlotCount() ) {
		building->SetWorkSlotOccupant( slot, unit );
	}
}
