#ifndef UNITS_PROJECTILESERVICES_H
#define UNITS_PROJECTILESERVICES_H

#include <cstdint>

#include "base/Q_OrientedBox.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"

class BaseObject;
class Unit;

/*
===============================================================================

	Services of the folders above the projectiles

	Buildings, gameplay effects, visual effects, audio, the level's water and
	the camera come after the units; projectiles and area damage reach them
	through this table, which those folders fill at start-up. A null entry
	answers none: nothing happens, a query answers false.

	The camera and the local player's fog are read only for presentation
	records; nothing the simulation keeps depends on them.

===============================================================================
*/

// clang-format off
struct ProjectileServices {
	// buildings by pool slot: the coarse box (attachment kind 0, world space), orientation and invulnerability
	bool	( *getBuildingHitData )( uint32_t slot, Q_OrientedBox &coarse, Q_Quaternion &orientation, bool &invulnerable );
	void	( *damageBuilding )( uint32_t slot, BaseObject *attacker, float damage, uint32_t ms, const Q_Vector &point,
								 const Q_Quaternion &orientation, int32_t weapon );
	// the gameplay effects' projectile trigger: engine id, hit object (may be null), point (may be null)
	void	( *onProjectileEvent )( int32_t engineProjectile, BaseObject *hit, const Q_Vector *point );
	// the units a blast damaged call for help against the attacker (the unit manager fills it)
	void	( *callForHelpFromDamagedUnits )( BaseObject *attacker, Unit *const *units, uint32_t count );
	// the level's water at a point (the splash is visual)
	void	( *splashWater )( float x, float y, float size, float strength, bool forced );
	// presentation: effects, sounds, the camera view and the local player's fog level (0..1)
	void	( *playEffectAt )( int32_t effect, const Q_Vector &point );
	void	( *playSound3D )( int32_t sound, const Q_Vector &point, float volume, float minDistance, float maxDistance );
	bool	( *isInCameraView )( const Q_Vector &point );
	float	( *getLocalFogLevel )( float x, float y );
};
// clang-format on

extern ProjectileServices g_ProjectileServices;

#endif
