/*
 * Hands the time of day a table of callbacks into the level terrain, fog of war, cameras,
 * rasterizer and light manager. The ray, fog colour and camera queries return false and leave
 * their output alone when their source is absent. The sun callbacks share one light handle: create
 * makes or reuses it, update writes through it and release destroys it. Unbinding releases the
 * light before it clears the table.
 */
#include "world/TimeOfDaySetUp.h"

#include "app/AppServices.h"
#include "base/Q_Frustum.h"
#include "terrain/Q_Terrain.h"
#include "terrain/TimeOfDay.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "render/device/Q_Light.h"
#include "render/device/Q_LightManager.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"

namespace {

const uint32_t SUN_PRIORITY = 100;

HQLIGHT g_SunLight = nullptr;

bool CastLevelTerrainRay( const Q_Vector &from, const Q_Vector &direction, Q_Vector &hit ) {
	return g_LevelTerrain != nullptr && g_LevelTerrain->CastRay( from, direction, hit, nullptr );
}

bool GetFogColour( Q_Color &out ) {
	if ( !g_FogOfWar.IsFogEnabled() ) {
		return false;
	}
	g_FogOfWar.GetFogColor( out );
	return true;
}

// The script camera's eye while it runs, else the game camera's.
bool GetCameraEye( Q_Vector &eye ) {
	if ( g_AppServices.getCameraEye == nullptr ) {
		return false;
	}
	const bool script = g_AppServices.isScriptCameraActive != nullptr && g_AppServices.isScriptCameraActive();
	// The first argument is true for the game camera and false for the script camera; with no
	// script check bound, the game camera is used.
	g_AppServices.getCameraEye( !script, eye );
	return true;
}

bool GetPixelRay( float width, float height, uint32_t x, uint32_t y, Q_Vector &direction ) {
	// The negated comparisons also turn away a NaN size, which would get past a test for <= 0.
	if ( !Q_Rasterizer::IsInitialised() || !( width > 0.0f ) || !( height > 0.0f ) ) {
		return false;
	}
	const Q_ScreenRect rect = { 0, 0, static_cast<int32_t>( width ), static_cast<int32_t>( height ) };
	Q_Rasterizer::GetPixelRayDirection( rect, direction, x, y );
	return true;
}

bool CreateSunLight() {
	if ( g_SunLight == nullptr ) {
		g_SunLight = Q_LightManager::CreateLight( Q_Light::DIRECTIONAL );
	}
	Q_Light *light = Q_LightManager::GetLight( g_SunLight );
	// A handle that no longer resolves is dropped, so the next call creates a new light instead of
	// trying it again.
	if ( light == nullptr ) {
		g_SunLight = nullptr;
		return false;
	}
	light->priority = SUN_PRIORITY;
	light->SetEnabled( true );
	Q_LightManager::ActivateLight( g_SunLight );
	return true;
}

void ReleaseSunLight() {
	if ( g_SunLight != nullptr ) {
		Q_LightManager::DestroyLight( g_SunLight );
		g_SunLight = nullptr;
	}
}

void UpdateSunLight( const Q_Vector &position, const Q_Vector &direction, const Q_ColorFloat &ambient,
					 const Q_ColorFloat &diffuse ) {
	Q_Light *light = Q_LightManager::GetLight( g_SunLight );
	if ( light == nullptr ) {
		return;
	}
	light->SetPosition( position );
	light->SetDirection( direction );
	light->ambient = ambient;
	light->diffuse = diffuse;
	// Comes after the field writes, so the light manager is told once the new values are in place.
	Q_LightManager::UpdateLight( g_SunLight );
}

} // namespace

void BindTimeOfDayServices() {
	TimeOfDayServices &s = g_TimeOfDayServices;
	s.castTerrainRay = CastLevelTerrainRay;
	s.getFogColour = GetFogColour;
	s.getTerrainFogFactor = []( float x, float y ) { return g_FogOfWar.GetTerrainFogFactor( x, y ); };
	s.getCameraEye = GetCameraEye;
	s.getPixelRay = GetPixelRay;
	s.createSunLight = CreateSunLight;
	s.releaseSunLight = ReleaseSunLight;
	s.updateSunLight = UpdateSunLight;
}

HQLIGHT GetSunLightHandle() {
	return g_SunLight;
}

void UnbindTimeOfDayServices() {
	ReleaseSunLight();
	// Resets every entry, including those that the bind does not set.
	g_TimeOfDayServices = {};
}
