/*
 * Fills the service tables of the world, units, powers, weather and display settings with
 * functions that run effect instances and dynamic lights. A table call reaches a small helper
 * here, which goes to g_EffectInstanceManager by handle; no instance pointer is kept, so a handle
 * is looked up again on each use. BindEffects also puts two wrappers in front of the
 * game-initialisation hooks and keeps the earlier hooks to call through. At a new game the reset
 * wrapper clears lights and effects before the units go, and the set-up wrapper brings them back
 * once the level's objects exist.
 */
#include "main/EffectBindings.h"

#include <cmath>

#include "app/AppServices.h"
#include "app/DisplaySettings.h"
#include "app/GameInitialize.h"
#include "effects/DynamicLight.h"
#include "effects/EffectInstanceManager.h"
#include "effects/GameSwitches.h"
#include "buildings/BuildingServices.h"
#include "orders/StateUnitInterface.h"
#include "orders/WorkerServices.h"
#include "powers/PowersServices.h"
#include "terrain/CorruptionSystem.h"
#include "terrain/TimeOfDay.h"
#include "terrain/WeatherSystem.h"
#include "units/ProjectileServices.h"
#include "units/Unit.h"
#include "units/UnitPresentation.h"
#include "units/UnitServices.h"
#include "world/FlammableObject.h"
#include "world/Level.h"
#include "world/Object.h"

namespace {

constexpr uint32_t NONE = EffectInstanceManager::NONE;
constexpr int32_t  CRY_EFFECT = 4;

EffectInstanceManager &M() {
	return g_EffectInstanceManager;
}

// Tables whose "none" is 0: the manager's handles are never 0 (their kind bits are set).
uint32_t ZeroForNone( uint32_t handle ) {
	// Callers of the converted entries can test a handle against 0; the entries that skip this
	// helper hand out NONE itself, so the two kinds of table must not be mixed.
	return handle == NONE ? 0u : handle;
}

void PlayAt( int32_t type, const Q_Vector &position ) {
	M().PlayEffectAt( type, position );
}

// A kept instance at a place and turn.
uint32_t StartAt( int32_t type, const Q_Vector &position, const Q_Quaternion &orientation ) {
	// The handle is returned as CreateEffect gave it, even when no instance is found for it and
	// the placing is skipped.
	const uint32_t handle = M().CreateEffect( type );
	if ( EffectInstance *instance = M().GetEffect( handle ) ) {
		instance->SetPosition( position );
		instance->SetRotation( orientation );
	}
	return handle;
}

// The turn about z that faces direction in the ground plane; identity for a vertical or zero direction.
Q_Quaternion Facing( const Q_Vector &direction ) {
	Q_Quaternion q;
	if ( direction.x != 0.0f || direction.y != 0.0f ) {
		// The z part of the direction is ignored. For example (0, 1, 5) gives atan2(1, 0), a
		// quarter turn about z, and (1, 0, 0) gives no turn.
		q.SetAxisAngle( 0.0f, 0.0f, 1.0f, std::atan2( direction.y, direction.x ) );
	}
	return q;
}

// On the unit: following it, or placed once at its position plus the offset.
uint32_t StartOnUnit( int32_t type, Unit *unit, const Q_Vector &offset, const Q_Quaternion &rotation, bool follow, bool selfReleasing ) {
	// The two flags decide who owns the instance. With selfReleasing false the caller gets a
	// handle and must end the effect itself; with it true the caller may drop the result.
	if ( unit == nullptr ) {
		return NONE;
	}
	if ( follow ) {
		const uint32_t handle = M().PlayAttachedEffect( type, unit, offset, rotation, false );
		if ( EffectInstance *instance = M().GetEffect( handle ) ) {
			instance->SetSelfReleasing( selfReleasing );
		}
		return handle;
	}
	// The offset is added along the world axes, not turned with the unit: a unit drawn at (10, 20,
	// 0) with offset (0, 0, 5) gives (10, 20, 5) whichever way it faces. The orientation, by
	// contrast, combines the unit's turn with the given rotation.
	const Q_Vector at( unit->renderPosition.x + offset.x, unit->renderPosition.y + offset.y, unit->renderPosition.z + offset.z );
	Q_Quaternion   turn = unit->renderOrientation;
	turn.Multiply( rotation );
	if ( selfReleasing ) {
		// PlayEffect leaves no handle to pass on, so NONE here does not mean that the effect
		// failed.
		M().PlayEffect( type, at, turn );
		return NONE;
	}
	return StartAt( type, at, turn );
}

void SetScale( uint32_t handle, float scale ) {
	// A handle that finds no instance is ignored, here as in SetAlpha and MoveTo, so a caller may
	// still hold one whose effect has gone.
	if ( EffectInstance *instance = M().GetEffect( handle ) ) {
		instance->SetEffectScale( scale );
	}
}

void SetAlpha( uint32_t handle, float alpha ) {
	if ( EffectInstance *instance = M().GetEffect( handle ) ) {
		instance->SetAlpha( alpha );
	}
}

void Kill( uint32_t handle ) {
	M().KillEffect( handle );
}

void Release( uint32_t handle ) {
	M().ReleaseEffect( handle );
}

bool IsRunning( uint32_t handle ) {
	const EffectInstance *instance = M().GetEffect( handle );
	// A missing instance and a finished one both count as not running. The weather's
	// isEffectFinished is the negation, so it reports true for a handle that finds nothing.
	return instance != nullptr && !instance->IsFinished();
}

void MoveTo( uint32_t handle, const Q_Vector &position ) {
	if ( EffectInstance *instance = M().GetEffect( handle ) ) {
		instance->SetPosition( position );
	}
}

// The game start: the old game's instances go before the level is set up, the level's placed effects
// come after its objects.
void ( *s_ResetUnitsAndCamera )() = nullptr;
// Like the pointer above, this holds the hook BindEffects found in the table; null means there is
// nothing to call through to.
void ( *s_SetUpLevelObjects )( bool ) = nullptr;

void ResetUnitsAndEffects() {
	// the lights leave the culler while the objects filed beside them live; the new level's culler gets them back
	g_DynamicLightPool.StopAll();
	// Attached instances follow units, so they are reset before the earlier hook deals with the
	// units.
	M().Reset();
	GameSwitches::ClearAll();
	if ( s_ResetUnitsAndCamera != nullptr ) {
		s_ResetUnitsAndCamera();
	}
}

void SetUpLevelObjectsAndEffects( bool newGame ) {
	if ( s_SetUpLevelObjects != nullptr ) {
		s_SetUpLevelObjects( newGame );
	}
	g_DynamicLightPool.StartAll();
	M().CreateLevelEffects();
}

void BindWorldEffects() {
	g_ObjectServices.startEffect = PlayAt;
	g_FireServices.createEffect = []( int32_t type, const Q_Vector &position, const Q_Quaternion &rotation ) {
		return ZeroForNone( StartAt( type, position, rotation ) );
	};
	g_FireServices.setEffectScale = SetScale;
	g_FireServices.killEffect = Kill;
	// Unlike the fire and weather entries, this one passes NONE through unconverted.
	g_CorruptionServices.createEffect = []( int32_t type, float x, float y, float z ) {
		return StartAt( type, Q_Vector( x, y, z ), Q_Quaternion() );
	};
	g_CorruptionServices.isEffectRunning = IsRunning;
	g_CorruptionServices.moveEffect = []( uint32_t handle, float x, float y, float z ) { MoveTo( handle, Q_Vector( x, y, z ) ); };
	g_CorruptionServices.stopEffect = Kill;
	g_CorruptionServices.releaseEffect = Release;
	g_WeatherServices.createEffect = []( int32_t type ) { return ZeroForNone( M().CreateEffect( type ) ); };
	g_WeatherServices.isEffectFinished = []( uint32_t handle ) { return !IsRunning( handle ); };
	g_WeatherServices.releaseEffect = Release;
	g_WeatherServices.killEffect = Kill;
	g_WeatherServices.setEffectPosition = MoveTo;
	// The phase flag is the opposite of day: day true passes false, night passes true.
	g_TimeOfDayServices.switchLevelEffects = []( bool day ) { M().SetLevelEffectPhase( !day ); };
}

void BindUnitEffects() {
	g_UnitServices.playEffectAt = PlayAt;
	g_UnitServices.createCryEffect = []( Unit *unit ) {
		// Follows the unit and is not self-releasing, so the handle must be kept to end it; none
		// is NONE here, not 0.
		return StartOnUnit( CRY_EFFECT, unit, Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Quaternion(), true, false );
	};
	g_UnitServices.destroyEffect = Release;
	g_UnitServices.setEffectScale = SetScale;
	g_UnitServices.setEffectAlpha = SetAlpha;
	// the unit's reset: its terrain effect stops (the cry effect goes with the unit's own release)
	g_UnitServices.killUnitEffects = []( Unit *unit ) {
		if ( unit != nullptr ) {
			unit->KillTerrainEffect();
		}
	};
	g_UnitPresentation.createEffect = []( int32_t type, Unit *unit, uint32_t ) {
		return ZeroForNone( StartOnUnit( type, unit, Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Quaternion(), true, false ) );
	};
	g_UnitPresentation.getEffectType = []( uint32_t handle ) {
		const EffectInstance *instance = M().GetEffect( handle );
		// -1 stands for no instance, so a caller can compare the result with a wanted type without
		// a separate check.
		return instance != nullptr ? instance->GetType() : -1;
	};
	g_UnitPresentation.killEffect = Kill;
	// the drawn unit's cry effect moves with it in the same frame
	g_UnitPresentation.updateRallyCryEffect = []( Unit *unit ) {
		// A null unit and a cry effect without an instance both end up as null, and nothing is
		// moved.
		if ( EffectInstance *instance = unit != nullptr ? M().GetEffect( unit->cryEffect ) : nullptr ) {
			instance->UpdateFollow();
		}
	};
	g_ProjectileServices.playEffectAt = PlayAt;
	g_StateServices.playEffectAt = PlayAt;
	g_WorkerServices.playEffectOnUnit = []( int32_t type, Unit *unit, const Q_Vector &offset ) {
		// The handle is dropped here, so the instance has to be self-releasing or nothing would
		// end it.
		StartOnUnit( type, unit, offset, Q_Quaternion(), true, true );
	};
	g_BuildingServices.playEffectAt = PlayAt;
	g_BuildingServices.playEffect = []( int32_t type, const Q_Vector &position, const Q_Vector &direction ) {
		M().PlayEffect( type, position, Facing( direction ) );
	};
}

void BindPowersEffects() {
	PowersServices &p = g_PowersServices;
	// The play entries return nothing and leave the effect to end by itself; the start entries
	// return a handle, 0 for none, which the caller ends through killVisualEffect.
	p.playVisualEffect = []( int32_t type, const Q_Vector &position, const Q_Quaternion &orientation ) {
		M().PlayEffect( type, position, orientation );
	};
	p.playAttachedVisualEffect = []( int32_t type, Unit *unit, const Q_Vector &offset, const Q_Quaternion &rotation, bool follow ) {
		StartOnUnit( type, unit, offset, rotation, follow, true );
	};
	p.startVisualEffect = []( int32_t type, const Q_Vector &position, const Q_Quaternion &orientation ) {
		return ZeroForNone( StartAt( type, position, orientation ) );
	};
	p.startAttachedVisualEffect = []( int32_t type, Unit *unit, const Q_Vector &offset, const Q_Quaternion &rotation, bool follow ) {
		return ZeroForNone( StartOnUnit( type, unit, offset, rotation, follow, false ) );
	};
	p.killVisualEffect = Kill;
}

// The level's lights are the pool's: their records carry the object part, and a saved light the level
// did not make again is read and dropped whole.
bool SaveLevelLight( void *light, Q_File &file ) {
	const DynamicLight *l = DynamicLight::FromHandle( static_cast<HQLIGHT>( light ) );
	// A handle that yields no light returns false with nothing written.
	return l != nullptr && l->Save( file );
}

bool LoadLevelLight( void *light, Q_File &file ) {
	DynamicLight *l = DynamicLight::FromHandle( static_cast<HQLIGHT>( light ) );
	if ( l == nullptr ) {
		// The record must still be consumed, or the next read from the file would begin in the
		// middle of it.
		return DynamicLight::SkipRecord( file );
	}
	return l->Load( file );
}

void BindLights() {
	g_DisplaySettingsServices.initDynamicLights = [] {
		g_DynamicLightPool.Init();
		// Init's outcome is read back from the pool's state, and that is what the display settings
		// get as success.
		return g_DynamicLightPool.IsInitialised();
	};
	g_DisplaySettingsServices.killDynamicLights = [] { g_DynamicLightPool.Shutdown(); };
	g_AppServices.updateDynamicLights = []( uint32_t ) { g_DynamicLightPool.ActivateVisibleLights(); };
	g_LevelServices.saveLight = SaveLevelLight;
	g_LevelServices.loadLight = LoadLevelLight;
}

void UnbindLights() {
	g_DisplaySettingsServices.initDynamicLights = nullptr;
	g_DisplaySettingsServices.killDynamicLights = nullptr;
	g_AppServices.updateDynamicLights = nullptr;
	// The save and load entries are cleared only while they still point here, so a function bound
	// by someone else since then stays in place.
	if ( g_LevelServices.saveLight == SaveLevelLight ) {
		g_LevelServices.saveLight = nullptr;
	}
	if ( g_LevelServices.loadLight == LoadLevelLight ) {
		g_LevelServices.loadLight = nullptr;
	}
}

} // namespace

/*
================
BindEffects
================
*/
void BindEffects() {
	g_AppServices.updateEffectInstances = []( uint32_t ) { M().ClearVisible(); };
	BindLights();
	BindWorldEffects();
	BindUnitEffects();
	BindPowersEffects();
	// Without this test a second BindEffects would save the wrapper as its own earlier hook, and
	// the next reset would call itself without end. The set-up hook below is guarded for the same
	// reason.
	if ( g_GameInitServices.resetUnitsAndCamera != ResetUnitsAndEffects ) {
		s_ResetUnitsAndCamera = g_GameInitServices.resetUnitsAndCamera;
		g_GameInitServices.resetUnitsAndCamera = ResetUnitsAndEffects;
	}
	if ( g_GameInitServices.setUpLevelObjects != SetUpLevelObjectsAndEffects ) {
		s_SetUpLevelObjects = g_GameInitServices.setUpLevelObjects;
		g_GameInitServices.setUpLevelObjects = SetUpLevelObjectsAndEffects;
	}
}

void UnbindEffects() {
	// The earlier hooks go back only where the wrapper is still installed, and this must come
	// before the saved pointers are cleared below.
	if ( g_GameInitServices.resetUnitsAndCamera == ResetUnitsAndEffects ) {
		g_GameInitServices.resetUnitsAndCamera = s_ResetUnitsAndCamera;
	}
	if ( g_GameInitServices.setUpLevelObjects == SetUpLevelObjectsAndEffects ) {
		g_GameInitServices.setUpLevelObjects = s_SetUpLevelObjects;
	}
	s_ResetUnitsAndCamera = nullptr;
	s_SetUpLevelObjects = nullptr;
	g_AppServices.updateEffectInstances = nullptr;
	UnbindLights();
	GameSwitches::Unregister();
}
