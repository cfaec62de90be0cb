#include "effects/DecalPool.h"

DecalPool g_DecalPool;

/*
================
Q_Decal::Reset
================
*/
void Q_Decal::Reset( int32_t newType, uint32_t time ) {
	type = newType;
	creationTime = time;
	alpha = 1.0f;
	alphaVariance = 0.0f;
	startSizeX = startSizeY = endSizeX = endSizeY = 1.0f;
	fadeInDelay = fadeInTime = fadeOutTime = scaleTime = scaleDelay = 0;
	lifetime = -1;
	visible = true;
	rotation = 0.0f;
	colour = 0xFFFFFFFFu;
	position = Q_Vector( 0.0f, 0.0f, 0.0f );
	scale = Q_Vector( 1.0f, 1.0f, 1.0f );
	flagA = flagB = 0;
	currentAlpha = currentSizeX = currentSizeY = 0.0f;
}

/*
================
DecalPool::Init
================
*/
bool DecalPool::Init() {
	Kill();
	slots.assign( MAX_DECALS, Q_Decal() );
	handles.assign( MAX_DECALS, 0 );
	freeSlots.resize( MAX_DECALS );
	// popped from the back: slot 0 first
	for ( uint32_t i = 0; i < MAX_DECALS; i++ ) {
		freeSlots[i] = MAX_DECALS - 1 - i;
	}
	serial = 0;
	initialised = true;
	return true;
}

/*
================
DecalPool::Kill
================
*/
void DecalPool::Kill() {
	ReleaseLooks();
	batch.Release();
	slots.clear();
	slots.shrink_to_fit();
	handles.clear();
	handles.shrink_to_fit();
	freeSlots.clear();
	freeSlots.shrink_to_fit();
	serial = 0;
	initialised = false;
}

/*
================
DecalPool::CreateDecal
================
*/
uint32_t DecalPool::CreateDecal( uint32_t time, int32_t type ) {
	if ( !initialised || type < 0 || freeSlots.empty() ) {
		return 0;
	}
	const uint32_t slot = freeSlots.back();
	freeSlots.pop_back();
	// serials 1..0xFFFFF in the high bits, the slot in the low 11: never 0
	serial = serial % 0xFFFFFu + 1u;
	const uint32_t handle = ( serial << 11 ) | slot;
	handles[slot] = handle;
	slots[slot].Reset( type, time );
	return handle;
}

/*
================
DecalPool::GetDecal
================
*/
Q_Decal *DecalPool::GetDecal( uint32_t handle ) {
	const uint32_t slot = handle & ( MAX_DECALS - 1 );
	if ( handle == 0 || slot >= handles.size() || handles[slot] != handle ) {
		return nullptr;
	}
	return &slots[slot];
}

/*
================
DecalPool::ReleaseDecal
================
*/
void DecalPool::ReleaseDecal( uint32_t handle ) {
	if ( GetDecal( handle ) == nullptr ) {
		return;
	}
	const uint32_t slot = handle & ( MAX_DECALS - 1 );
	handles[slot] = 0;
	freeSlots.push_back( slot );
}
