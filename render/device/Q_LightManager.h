#ifndef QZ_RENDER_DEVICE_Q_LIGHTMANAGER_H
#define QZ_RENDER_DEVICE_Q_LIGHTMANAGER_H

#include <cstdint>

#include "render/device/Q_Light.h"
#include "render/device/Q_ResourcePool.h"

/*
===============================================================================

	Q_LightManager: the light pool and the eight device light slots.

	The pool either owns its lights or takes the caller's (AddLight). A light
	active on the device holds exactly one slot; slots are taken from a free list
	(0 to 7 in order) and kept on an active list. A device reset disables and
	re-enables the active slots; slots and active flags survive it.

===============================================================================
*/

typedef Q_PoolNode<Q_Light> *HQLIGHT;

class Q_LightManager {
public:
	static void		Init( uint32_t size, bool owning );
	static void		Kill();
	static HQLIGHT	CreateLight( uint32_t type );
	static void		DestroyLight( HQLIGHT handle );
	static bool		ActivateLight( HQLIGHT handle );
	static void		DeactivateLight( HQLIGHT handle );
	static void		DeactivateAllLights();
	static void		UpdateLight( HQLIGHT handle );
	// Only for a pool that does not own its lights.
	static bool		AddLight( Q_Light *light );
	static Q_Light *GetLight( HQLIGHT handle );
	// The handle of a light in use; null when the light is free or not the pool's.
	static HQLIGHT	FindLight( const Q_Light *light );
	static void		ReleaseDeviceLights();
	static void		RestoreDeviceLights();
	static uint32_t GetActiveCount();
	// The device light index of an active light, -1 when it holds no slot.
	static int32_t	GetDeviceIndex( HQLIGHT handle );
};

#endif
