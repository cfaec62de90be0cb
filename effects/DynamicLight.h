#ifndef EFFECTS_DYNAMICLIGHT_H
#define EFFECTS_DYNAMICLIGHT_H

#include <cstdint>

#include "render/device/Q_Light.h"
#include "render/device/Q_LightManager.h"
#include "world/BaseObject.h"

class Q_File;

/*
===============================================================================

	DynamicLight

	A light of the fixed-function pipeline that is also a world object of
	kind 8, so that the render culler decides whether it matters this frame:
	its culling box covers what the light reaches (a cube of half size range
	around a point light, a cube of half size range / 2 halfway along a spot
	light's cone, the whole map for a directional light). Moving, turning or
	changing the range re-files it at once.

	Its record is the light's own (version 1), then the object record; the
	light keeps the handle of its pool slot whatever handle was saved (lights
	resolve only through their pool).

	Presentation only: the simulation never reads a light.

===============================================================================
*/

class DynamicLight : public Q_Light, public BaseObject {
public:
	// The reach of a light that lights everything: far beyond any level, yet finite for the culler's spheres.
	static constexpr float MAX_REACH = 1.0e6f;

	DynamicLight();
	~DynamicLight() override;

	// Q_Light slots 0 to 6
	bool Init( uint32_t lightType ) override;
	void Reset() override;
	bool Save( Q_File &file ) const override;
	// False for a short record, another version, a type other than point, spot or directional, or a
	// position, direction or range that is not finite.
	bool Load( Q_File &file ) override;
	void SetPosition( const Q_Vector &v ) override;
	void SetDirection( const Q_Vector &v ) override;
	void SetRange( float r ) override;

	// BaseObject slots 0 to 3
	void SetScale( const Q_Vector & ) override {}
	void SetScaleModifier( const Q_Vector & ) override {}
	void UpdateCullingCell() override;
	void UpdateProximityEntry() override {}

	using BaseObject::GetPosition;
	void GetLightPosition( Q_Vector &out ) const { out = Q_Light::position; }
	void GetLightDirection( Q_Vector &out ) const { out = Q_Light::direction; }

	// Files the object part in the render culler unless it is filed; Stop takes it out.
	void Start();
	void Stop();
	// Onto the culler's list of visible lights when the object part is filed.
	void AddToVisibleList();

	// The light behind a light-manager handle; null for none or a light of another class.
	static DynamicLight *FromHandle( HQLIGHT handle );

	// Reads one saved light record and drops it; false as Load.
	static bool SkipRecord( Q_File &file );
};

/*
===============================================================================

	DynamicLightPool

	The game's 32 lights, given to the engine light manager as its storage.
	Once per frame, after the culler has built the visible lists, the visible
	lights are switched on by priority, highest first, until the device's
	light slots are full; a light that is off takes no slot.

===============================================================================
*/

class DynamicLightPool {
public:
	static constexpr uint32_t LIGHTS = 32;

	~DynamicLightPool();

	// Shutdown, then the lights made, each with its kind-8 handle, as the light manager's pool; the culler's
	// kind-8 hook set.
	void Init( uint32_t count = LIGHTS );
	// The light manager killed, the lights destroyed, the flag cleared.
	void Shutdown();
	bool IsInitialised() const { return lights != nullptr; }

	void ActivateVisibleLights();
	// Every light out of the culler (before the objects filed beside them go, or the culler is built anew);
	// StartAll files the lights in use again.
	void StopAll();
	void StartAll();

	// The frame's flag: the culler has built this frame's visible lists (set after culling, cleared at the
	// frame's end).
	static bool AreVisibleSetsBuilt();

	uint32_t	  GetCount() const { return count; }
	DynamicLight *GetLight( uint32_t slot ) const { return slot < count ? &lights[slot] : nullptr; }

private:
	DynamicLight *lights = nullptr;
	uint32_t	  count = 0;
};

extern DynamicLightPool g_DynamicLightPool;

#endif
