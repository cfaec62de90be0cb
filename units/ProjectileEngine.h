#ifndef UNITS_PROJECTILEENGINE_H
#define UNITS_PROJECTILEENGINE_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_Vector.h"

class Q_File;
class Q_Random;
class StateHash;
struct Projectile;

/*
===============================================================================

	ProjectileEngine

	The flying side of a shot lives in the effect projectile system, a folder
	above the units; the projectile manager reaches it through this interface,
	which that folder implements and installs at start-up (tests install
	engines of their own). An engine projectile is named by its id, -1 none;
	an id that has ended resolves to nothing, so a stale id is harmless.

	EngineProjectile holds the fields the game's behaviours read and write.
	The engine keeps two records per projectile: the simulation record, which
	alone moves on simulation steps, tests collisions and joins the hash, and
	a presentation record advanced every drawn frame. Behaviours get the
	record the engine is working on; `simulating` tells which one it is, and
	a presentation record has no game slot.

	The engine calls the behaviours at its hooks (ProjectileBehavior::Hook):
	0 after creation and after every move; 1 at creation before the launch
	velocity, before each ground test and in ground-following motion; 2
	before steering in ballistic and homing motion; 4 in the collision test
	when nothing else was hit; 5 first in every collision test; 6 before a
	bounce or a stop; 9 at creation after the launch velocity; 10 when the
	projectile is destroyed.

===============================================================================
*/

static constexpr int32_t NO_ENGINE_PROJECTILE = -1;

// A short list of object handles kept by a projectile (further chain targets, pierced units).
struct ProjectileHandleList {
	static constexpr uint32_t CAPACITY = 16;

	uint32_t count = 0;
	uint32_t handles[CAPACITY] = {};

	void Clear() { count = 0; }
	// False (nothing stored) when full.
	bool Append( uint32_t h );
	bool Contains( uint32_t h ) const;
	// Drops the first handle; nothing when empty.
	void RemoveHead();
};

// What a definition tells the hit tests.
struct ProjectileCollision {
	int32_t shape = 0;	  // 0 sphere, 1 box, 2 point
	float	size[3] = {}; // sphere radius in size[0]; box width, height, depth
	bool	atBone = false;
	int32_t bone = -1;
	bool	collidesWithGround = true;
	bool	hitsBuildings = true;
	bool	hitsObjects = true;
	bool	hitsUnits = true;
	bool	hitsTargetWhenPassing = false;
};

struct EngineProjectile {
	int32_t				 id = NO_ENGINE_PROJECTILE;
	Projectile			*gameSlot = nullptr; // null in presentation records
	ProjectileCollision	 collision;
	Q_Vector			 target;
	Q_Vector			 velocity;
	Q_Vector			 position;
	Q_Vector			 previousPosition;
	uint8_t				 visible = 1;
	float				 fadeAlpha = 1.0f; // presentation: the fog's fade of the model and its effects
	float				 groundHeight = 0.0f;
	float				 previousGroundHeight = 0.0f;
	uint8_t				 hit = 0;
	uint8_t				 simulating = 1;
	int32_t				 impactMaterial = -1;
	Q_Vector			 impactNormal;
	uint8_t				 groundHit = 0;
	uint32_t			 targetHandle = 0xFFFFFFFFu;
	float				 homingTurnRate = 0.0f;
	float				 homingRange = 4.0f;
	ProjectileHandleList furtherTargets;
	uint32_t			 chainCount = 0;
	ProjectileHandleList pierced;
	int32_t				 motionKind = 1; // 0 homing
	float				 horizontalSpeed = 0.0f;
	uint8_t				 tinted = 0;
	Q_Color				 tint;
	uint8_t				 alternative = 0; // flies the weapon's alternative definition
};

// An impact response's presentation: the effect and the sound it plays (-1 none).
struct ProjectileImpactView {
	int32_t effect = -1;
	int32_t sound = -1;
	float	volume = 1.0f;
};

class ProjectileBehavior;

class ProjectileEngine {
public:
	virtual ~ProjectileEngine() = default;

	// Sets the system up with the generator every random choice draws from.
	virtual bool			  Init( Q_Random *random ) = 0;
	virtual void			  Shutdown() = 0;
	// Installs a behaviour at a hook (0..13); the engine keeps the pointer.
	virtual void			  SetBehavior( int32_t hook, ProjectileBehavior *behavior ) = 0;
	// The new projectile's id, or NO_ENGINE_PROJECTILE when the definition cannot be had or the pool is full.
	virtual int32_t			  Create( int32_t definition, const Q_Vector &start, const Q_Vector &target, uint32_t time ) = 0;
	// The simulation record of a live projectile; null when it has ended.
	virtual EngineProjectile *Find( int32_t id ) = 0;
	// Ends the projectile (hook 10 first); nothing for an id that has ended.
	virtual void			  Destroy( int32_t id ) = 0;
	virtual void			  Update( uint32_t time ) = 0;
	virtual void			  Interpolate( uint32_t time ) = 0;
	virtual void			  Render() = 0;
	// Ends every projectile.
	virtual void			  Reset() = 0;
	// The launch velocity again, after the target moved.
	virtual void			  RecomputeTrajectory( EngineProjectile &p ) = 0;
	// The response of the projectile's definition to a material, or its default; false without a definition.
	virtual bool			  GetImpactResponse( const EngineProjectile &p, int32_t material, ProjectileImpactView &out ) = 0;
	// The simulation records in list order.
	virtual void			  AddToStateHash( StateHash &hash ) const = 0;
	// The saved block of the projectiles in flight, written before the manager's record. This default has
	// no saved form of its projectiles: it writes the empty block (version 1, count 0, next id, gravity)
	// and reads only an empty one.
	virtual bool			  SaveState( Q_File &file ) const;
	virtual bool			  LoadState( Q_File &file );
	// What the saved block leaves out of the projectiles in flight, in the projectile slots' continuation
	// entry; read after the block. This default has nothing: it writes version 1 and count 0, and reads only that.
	virtual bool			  SaveContinuation( Q_File &file ) const { return SaveEmptyContinuation( file ); }
	virtual bool			  LoadContinuation( Q_File &file ) { return LoadEmptyContinuation( file ); }
	static bool				  SaveEmptyContinuation( Q_File &file );
	static bool				  LoadEmptyContinuation( Q_File &file );
	static bool				  SaveEmptyBlock( Q_File &file );
	static bool				  LoadEmptyBlock( Q_File &file );
};

// Installed by the effects at start-up (or by a test); null: no shot flies.
extern ProjectileEngine *g_ProjectileEngine;

#endif
