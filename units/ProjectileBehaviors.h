#ifndef UNITS_PROJECTILEBEHAVIORS_H
#define UNITS_PROJECTILEBEHAVIORS_H

#include <cstdint>

#include "base/Q_OrientedBox.h"
#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"

class BaseObject;
class Object;
class ProjectileEngine;
class Unit;
struct EngineProjectile;
struct Projectile;

/*
===============================================================================

	Projectile behaviours

	What the world does to a flying engine projectile, one behaviour per
	engine hook: link it to its game slot and lead a moving target (9), keep
	homing shots on their target (2), the ground height (1) and normal (6)
	under it, hits on units, buildings and map objects with direct, area,
	piercing and chain damage (5), ground impacts (4), the fog's fade (0) and
	the end of the flight (10). The map margin is 0.1 on every side.

	Only simulation records are tested for hits and deal damage. The fog's
	fade touches only presentation records: the camera and the local fog
	never reach the simulation.

===============================================================================
*/

class ProjectileBehavior {
public:
	enum Hook : int32_t {
		HOOK_AFTER_STEP = 0,
		HOOK_GROUND_HEIGHT = 1,
		HOOK_RETARGET = 2,
		HOOK_GROUND_IMPACT = 4,
		HOOK_HIT_TEST = 5,
		HOOK_GROUND_NORMAL = 6,
		HOOK_LAUNCH = 9,
		HOOK_RELEASE = 10,
	};

	virtual ~ProjectileBehavior() = default;
	virtual void UpdateProjectile( EngineProjectile &p ) = 0;
};

// Registers the eight behaviours in the order 0, 1, 6, 4, 5, 9, 10, 2.
void RegisterProjectileBehaviors( ProjectileEngine &engine );

// The record handed to the hit callbacks.
struct ProjectileHitTest {
	Projectile	 *slot = nullptr;
	Unit		 *unit = nullptr;
	int32_t		  building = -1; // pool slot
	uint32_t	  buildingHandle = 0xFFFFFFFFu;
	Object		 *object = nullptr;
	Object		 *secondaryObject = nullptr;
	Q_Vector	  start;
	Q_Vector	  end;
	Q_Vector	  hitPoint;
	Q_OrientedBox coarseBox;
	Q_Quaternion  orientation;
	Q_Vector	  preciseNormal;

	bool HasHit() const { return unit != nullptr || building != -1 || object != nullptr || secondaryObject != nullptr; }
};

static constexpr float PROJECTILE_MAP_MARGIN = 0.1f;

// Inside the map less its margin.
bool	IsInsideProjectileMargin( float x, float y );
// The face of the coarse box nearest the hit point (+z, -z, +y, -y, +x, -x; a later face wins ties), turned.
void	ComputeHitNormal( const ProjectileHitTest &test, Q_Vector &out );
// True without a target; false for a step of no length; else whether the step crossed the target's plane.
bool	HasProjectilePassedTarget( const BaseObject *target, const EngineProjectile &p );
// Ground kind to impact material: 0 -> 3, 1 -> 5, 2 -> 2, 3 -> 8, 4 -> 3, 5 -> 12, others unchanged.
int32_t TerrainKindToImpactMaterial( int32_t kind );

// Weapon row values the projectiles read (unlabelled columns, to be confirmed against the sample data).
namespace ProjectileWeapon {
int32_t Definition( int32_t weapon );			 // -1 for no row
int32_t AlternativeDefinition( int32_t weapon ); // -1 for no row
float	MinimumRange( int32_t weapon );
float	MaximumRange( int32_t weapon );
int32_t PierceCount( int32_t weapon );
bool	ImpactEffectEnabled( int32_t weapon );
int32_t ImpactEffect( int32_t weapon );
float	ChainFalloff( int32_t weapon );
float	AreaRadius( int32_t weapon );
bool	AreaFalloff( int32_t weapon );
float	AreaDamage( int32_t weapon );
bool	Exists( int32_t weapon );
// Table 11 of the definition: homing turn rate and range; false without a row.
bool	Homing( int32_t definition, float &turnRate, float &range );
} // namespace ProjectileWeapon

#endif
