/*
 * Hands out pooled lights by handle and gives up to eight of them a device slot at a time. All
 * state sits in one static block: the pool, the slot table, and a free and an active list of slot
 * numbers. Activation takes the head of the free list, sends the light's description and enables
 * its index; deactivation disables it and returns the slot to the tail. Init must run first,
 * because slots exist only after it. Device loss touches the device alone, so the lists can be
 * replayed afterwards.
 */
#include "render/device/Q_LightManager.h"

#include <algorithm>
#include <vector>

#include "render/device/Q_RasterizerLocal.h"

using namespace gfx;

namespace {

const uint32_t SLOT_COUNT = 8;

// After ResetSlots the device index equals the slot's own number; a null light marks the slot
// free.
struct LightSlot {
	uint32_t deviceIndex;
	HQLIGHT	 light;
};

// Between Init and Kill each slot number is on exactly one of the two lists, so freeCount +
// activeCount stays 8. Outside that span both are 0 and no light can be activated.
struct LightManagerState {
	Q_ResourcePool<Q_Light> pool;
	bool					owning = true;
	LightSlot				slots[SLOT_COUNT];
	uint32_t				freeSlots[SLOT_COUNT]; // slot numbers, head first
	uint32_t				freeCount = 0;
	uint32_t				activeSlots[SLOT_COUNT];
	uint32_t				activeCount = 0;
};

LightManagerState s_lights;

void ResetSlots() {
	for ( uint32_t i = 0; i < SLOT_COUNT; i++ ) {
		s_lights.slots[i] = { i, nullptr };
		s_lights.freeSlots[i] = i;
	}
	s_lights.freeCount = SLOT_COUNT;
	s_lights.activeCount = 0;
}

// Moves active slot number k (position in the active list) back to the end of the free list.
void FreeActiveAt( uint32_t position ) {
	// Closing the gap keeps activation order: with active slots 0, 1, 2, freeing position 1 leaves
	// 0, 2 and queues slot 1 behind the slots already free.
	const uint32_t slot = s_lights.activeSlots[position];
	for ( uint32_t i = position + 1; i < s_lights.activeCount; i++ ) {
		s_lights.activeSlots[i - 1] = s_lights.activeSlots[i];
	}
	s_lights.activeCount--;
	s_lights.slots[slot].light = nullptr;
	s_lights.freeSlots[s_lights.freeCount++] = slot;
}

int32_t FindActive( HQLIGHT handle ) {
	for ( uint32_t i = 0; i < s_lights.activeCount; i++ ) {
		if ( s_lights.slots[s_lights.activeSlots[i]].light == handle ) {
			return (int32_t)i;
		}
	}
	return -1;
}

bool HasDevice() {
	return g_Rasterizer->device != nullptr;
}

} // namespace

/*
================
Q_LightManager::Init
================
*/
void Q_LightManager::Init( uint32_t size, bool owning ) {
	Kill();
	s_lights.owning = owning;
	if ( owning ) {
		s_lights.pool.Init( size );
	} else {
		s_lights.pool.InitEmpty( size );
	}
	ResetSlots();
}

void Q_LightManager::Kill() {
	DeactivateAllLights();
	// Cleared even if a failed device call ended the deactivation early, so no slot keeps a handle
	// into the pool about to go.
	s_lights.freeCount = 0;
	s_lights.activeCount = 0;
	for ( HQLIGHT h = s_lights.pool.FirstUsed(); h != nullptr; h = h->next ) {
		// Must precede the pool's own Kill, which ends the walk over used nodes. The active flag
		// is cleared separately since it belongs to the manager, not to Reset.
		h->data->Reset();
		h->data->active = false;
	}
	s_lights.pool.Kill();
	s_lights.owning = true;
}

HQLIGHT Q_LightManager::CreateLight( uint32_t type ) {
	// The light is initialised while still on the free list, so a type that Init refuses costs no
	// pool entry.
	Q_Light *light = s_lights.pool.PeekFree();
	if ( light == nullptr || !light->Init( type ) ) {
		return nullptr;
	}
	return s_lights.pool.TakeFree();
}

void Q_LightManager::DestroyLight( HQLIGHT handle ) {
	Q_Light *light = s_lights.pool.Get( handle );
	if ( light == nullptr ) {
		return;
	}
	// Comes before the reset and the free, while the handle still resolves to a light and its slot
	// can be found.
	DeactivateLight( handle );
	light->Reset();
	s_lights.pool.Free( handle );
	// The free lights stay in pool order: a light is handed out by its place in the pool alone, whatever order
	// earlier ones went back in, so a game loaded after another takes the slots the saved game's lights had.
	std::vector<HQLIGHT> free;
	for ( HQLIGHT h = s_lights.pool.TakeFree(); h != nullptr; h = s_lights.pool.TakeFree() ) {
		free.push_back( h );
	}
	// Orders by node address, which is the order of the pool's nodes in memory.
	std::sort( free.begin(), free.end() );
	for ( HQLIGHT h : free ) {
		s_lights.pool.Free( h );
	}
}

bool Q_LightManager::AddLight( Q_Light *light ) {
	if ( s_lights.owning ) {
		return false;
	}
	return s_lights.pool.AddFree( light );
}

Q_Light *Q_LightManager::GetLight( HQLIGHT handle ) {
	return s_lights.pool.Get( handle );
}

HQLIGHT Q_LightManager::FindLight( const Q_Light *light ) {
	for ( HQLIGHT h = s_lights.pool.FirstUsed(); h != nullptr && light != nullptr; h = h->next ) {
		if ( h->data == light ) {
			return h;
		}
	}
	return nullptr;
}

/*
================
Q_LightManager::ActivateLight
================
*/
bool Q_LightManager::ActivateLight( HQLIGHT handle ) {
	Q_Light *light = s_lights.pool.Get( handle );
	if ( !HasDevice() || light == nullptr ) {
		return false;
	}
	// An active light keeps its slot and only has its description sent again; the result is true
	// even if that send fails.
	if ( light->active ) {
		UpdateLight( handle );
		return true;
	}
	if ( s_lights.freeCount == 0 ) {
		return false;
	}
	// The slot is only read here. It leaves the free list after both device calls succeed, so a
	// failure leaves lists and flag as they were.
	const uint32_t slot = s_lights.freeSlots[0];
	const uint32_t index = s_lights.slots[slot].deviceIndex;
	D3DLIGHT9	   description;
	light->FillD3DLight( description );
	HRESULT hr = g_Rasterizer->device->SetLight( index, &description );
	if ( FAILED( hr ) ) {
		RasterizerError( 89, hr );
		return false;
	}
	hr = g_Rasterizer->device->LightEnable( index, 1 );
	if ( FAILED( hr ) ) {
		RasterizerError( 90, hr );
		return false;
	}
	light->active = true;
	for ( uint32_t i = 1; i < s_lights.freeCount; i++ ) {
		s_lights.freeSlots[i - 1] = s_lights.freeSlots[i];
	}
	s_lights.freeCount--;
	s_lights.slots[slot].light = handle;
	s_lights.activeSlots[s_lights.activeCount++] = slot;
	return true;
}

void Q_LightManager::DeactivateLight( HQLIGHT handle ) {
	Q_Light *light = s_lights.pool.Get( handle );
	if ( !HasDevice() || light == nullptr || !light->active ) {
		return;
	}
	const int32_t position = FindActive( handle );
	if ( position < 0 ) {
		return;
	}
	const uint32_t slot = s_lights.activeSlots[position];
	const HRESULT  hr = g_Rasterizer->device->LightEnable( s_lights.slots[slot].deviceIndex, 0 );
	// When the disable fails, the light stays active and keeps its slot, in step with the device.
	if ( FAILED( hr ) ) {
		RasterizerError( 91, hr );
		return;
	}
	light->active = false;
	FreeActiveAt( (uint32_t)position );
}

void Q_LightManager::DeactivateAllLights() {
	// Position 0 is taken each time because FreeActiveAt shifts the rest down. Without a device
	// the slots are still freed; a failed disable stops the loop with the remaining lights active.
	while ( s_lights.activeCount > 0 ) {
		const uint32_t slot = s_lights.activeSlots[0];
		HQLIGHT		   handle = s_lights.slots[slot].light;
		if ( handle != nullptr && HasDevice() ) {
			const HRESULT hr = g_Rasterizer->device->LightEnable( s_lights.slots[slot].deviceIndex, 0 );
			if ( FAILED( hr ) ) {
				RasterizerError( 92, hr );
				return;
			}
		}
		if ( handle != nullptr ) {
			handle->data->active = false;
		}
		FreeActiveAt( 0 );
	}
}

void Q_LightManager::UpdateLight( HQLIGHT handle ) {
	Q_Light *light = s_lights.pool.Get( handle );
	if ( !HasDevice() || light == nullptr || !light->active ) {
		return;
	}
	const int32_t position = FindActive( handle );
	if ( position < 0 ) {
		return;
	}
	D3DLIGHT9 description;
	light->FillD3DLight( description );
	const HRESULT hr = g_Rasterizer->device->SetLight(
		s_lights.slots[s_lights.activeSlots[position]].deviceIndex, &description );
	if ( FAILED( hr ) ) {
		RasterizerError( 93, hr );
	}
}

void Q_LightManager::ReleaseDeviceLights() {
	if ( !HasDevice() ) {
		return;
	}
	// Lists and active flags are left alone, since RestoreDeviceLights walks the same active list.
	for ( uint32_t i = 0; i < s_lights.activeCount; i++ ) {
		const HRESULT hr = g_Rasterizer->device->LightEnable( s_lights.slots[s_lights.activeSlots[i]].deviceIndex, 0 );
		if ( FAILED( hr ) ) {
			RasterizerError( 91, hr );
			return;
		}
	}
}

void Q_LightManager::RestoreDeviceLights() {
	if ( !HasDevice() ) {
		return;
	}
	for ( uint32_t i = 0; i < s_lights.activeCount; i++ ) {
		const LightSlot &slot = s_lights.slots[s_lights.activeSlots[i]];
		if ( slot.light == nullptr ) {
			continue;
		}
		D3DLIGHT9 description;
		// Built from the light's present fields, so changes made since the release are included.
		slot.light->data->FillD3DLight( description );
		HRESULT hr = g_Rasterizer->device->SetLight( slot.deviceIndex, &description );
		if ( FAILED( hr ) ) {
			RasterizerError( 89, hr );
			return;
		}
		hr = g_Rasterizer->device->LightEnable( slot.deviceIndex, 1 );
		if ( FAILED( hr ) ) {
			RasterizerError( 90, hr );
			return;
		}
	}
}

uint32_t Q_LightManager::GetActiveCount() {
	return s_lights.activeCount;
}

int32_t Q_LightManager::GetDeviceIndex( HQLIGHT handle ) {
	const int32_t position = FindActive( handle );
	return position < 0 ? -1 : (int32_t)s_lights.slots[s_lights.activeSlots[position]].deviceIndex;
}
