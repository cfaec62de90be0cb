#include "buildings/BuildingManager.h"

#include "buildings/Building.h"
#include "buildings/BuildingCombatServices.h"
#include "buildings/BuildingProjectileServices.h"
#include "buildings/BuildingOrderAdapter.h"
#include "buildings/BuildingPlacement.h"
#include "buildings/BuildingTypeFields.h"
#include "orders/OrderBuildingInterface.h"

BuildingManager g_BuildingManager;

/*
================
BuildingManager::Init
================
*/
bool BuildingManager::Init() {
	Kill();
	pool = new Building[POOL_SIZE];
	for ( uint32_t i = 0; i < POOL_SIZE; i++ ) {
		pool[i].InitHandle( i, OBJECT_KIND_BUILDING );
	}
	g_OrderBuildings = &g_BuildingOrderAdapter;
	InstallBuildingPlacementServices();
	InstallBuildingCombatServices();
	InstallBuildingProjectileServices();
	g_StateHashRegistry.Add( STATE_HASH_BUILDINGS, this );
	initialised = true;
	return true;
}

/*
================
BuildingManager::Kill
================
*/
void BuildingManager::Kill() {
	if ( !initialised ) {
		return;
	}
	g_StateHashRegistry.RemoveContributor( this );
	if ( g_OrderBuildings == &g_BuildingOrderAdapter ) {
		g_OrderBuildings = nullptr;
	}
	RemoveBuildingPlacementServices();
	RemoveBuildingCombatServices();
	RemoveBuildingProjectileServices();
	for ( uint32_t i = 0; i < POOL_SIZE; i++ ) {
		pool[i].Remove();
	}
	delete[] pool;
	pool = nullptr;
	initialised = false;
}

/*
================
BuildingManager::CreateBuilding
================
*/
Building *BuildingManager::CreateBuilding( int32_t type, int32_t owner, const Q_Vector &where, const Q_Quaternion &rotation,
										   int32_t startState ) {
	if ( pool == nullptr || type < 0 || type >= NUM_BUILDING_TYPES || BuildingTypeRow( type ) == nullptr || owner < 0 ||
		 owner > 9 ) {
		return nullptr;
	}
	for ( uint32_t i = 0; i < POOL_SIZE; i++ ) {
		if ( pool[i].IsReleased() ) {
			pool[i].Init( type, owner, where, rotation, startState );
			return &pool[i];
		}
	}
	return nullptr;
}

/*
================
BuildingManager::DeleteBuilding
================
*/
void BuildingManager::DeleteBuilding( Building *building ) {
	if ( building != nullptr ) {
		building->Remove();
	}
}

/*
================
BuildingManager::GetBuilding
================
*/
Building *BuildingManager::GetBuilding( uint32_t slot ) const {
	return pool != nullptr && slot < POOL_SIZE ? &pool[slot] : nullptr;
}

/*
================
BuildingManager::Resolve
================
*/
Building *BuildingManager::Resolve( ObjectHandle handle ) const {
	if ( pool == nullptr || handle.IsNone() || handle.IsReleased() || handle.GetKind() != OBJECT_KIND_BUILDING ||
		 handle.GetSlot() >= POOL_SIZE ) {
		return nullptr;
	}
	Building *b = &pool[handle.GetSlot()];
	return b->GetHandleWord() == handle.word ? b : nullptr;
}

/*
================
BuildingManager::CountLive
================
*/
uint32_t BuildingManager::CountLive() const {
	uint32_t n = 0;
	for ( uint32_t i = 0; pool != nullptr && i < POOL_SIZE; i++ ) {
		n += pool[i].IsReleased() ? 0u : 1u;
	}
	return n;
}

/*
================
BuildingManager::AddToStateHash
================
*/
void BuildingManager::AddToStateHash( StateHash &hash ) const {
	for ( uint32_t i = 0; pool != nullptr && i < POOL_SIZE; i++ ) {
		pool[i].AddStateToHash( hash );
	}
}
