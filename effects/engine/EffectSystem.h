#ifndef EFFECTS_ENGINE_EFFECTSYSTEM_H
#define EFFECTS_ENGINE_EFFECTSYSTEM_H

#include <cstdint>

#include "base/Q_Vector.h"

class Q_Random;

/*
===============================================================================

	EffectSystem

	The effect system's set-up and its global state. Init builds every pool
	once, in a fixed order (the effect free list, the definition pool, the
	effect model pool, the UV-animation and texture-animation pools); Kill
	takes them down again and can run any number of times. The caches'
	archive tables are bound apart (SetSource) by the archive set-up.

	Randomness: the effect system has its own generator (seeded 12345 at
	start and again by Init, so that a new start plays as the first did),
	drawn by effects, decals and interface animations only, never by the
	simulation. While the randomisation switch is off every helper yields 0
	without drawing.

	Forces: gravity is fixed, the extra force is zero, the wind is the
	weather's current wind when a source is set (read, never written).
	The collision hooks are installed by the game's effect-instance
	manager; an absent hook switches its behaviour off.

===============================================================================
*/

struct EffectPoolSizes {
	uint32_t definitions = 0;
	uint32_t uvAnimations = 0;
	uint32_t textureAnimations = 0;
	uint32_t effects = 0;
	uint32_t pathEmitters = 0;
	uint32_t movingEmitters = 0;
	uint32_t particles = 0;
	uint32_t trailSegments = 0;
	uint32_t trails = 0;
	uint32_t lights = 0;
	uint32_t batches = 0;
	uint32_t vertices = 1024;
	uint32_t indices = 2048;
};

struct Q_EffectCollisionQuery {
	float	 radius;
	float	 hitFraction; // 0..1 along from .. to
	Q_Vector from;
	Q_Vector to;
	Q_Vector hitPoint;
	Q_Vector normal;
	int32_t	 surface;
};

typedef bool ( *Q_EffectCollisionTest )( Q_EffectCollisionQuery &query );
typedef float ( *Q_EffectSurfaceHeight )( const Q_Vector &point, float radius );
typedef void ( *Q_EffectSurfaceNormal )( const Q_Vector &point, Q_Vector &normal );

extern Q_EffectCollisionTest g_EffectCollisionTest;
extern Q_EffectSurfaceHeight g_EffectSurfaceHeight;
extern Q_EffectSurfaceNormal g_EffectSurfaceNormal;

class EffectSystem {
public:
	// Every pool of the sizes given, in set-up order; true.
	static bool Init( const EffectPoolSizes &sizes );
	// The UV-animation and texture-animation pools alone (no definitions).
	static bool Init( uint32_t uvAnimations, uint32_t textureAnimations );
	// Every pool killed, the effect model pool first; safe when not set up.
	static void Kill();

	static Q_Random &GetRandom();
	static bool		 IsRandomised();
	static void		 SetRandomised( bool on );
	// Uniform in [0, x], both ends possible.
	static float	 Random( float x );
	// Uniform in [-x / 2, x / 2]; 0 for x 0.
	static float	 Spread( float x );
	// Uniform in [0, n], both ends included.
	static uint32_t	 RandomInt( uint32_t n );

	static const Q_Vector &GetGravity();
	static const Q_Vector &GetExtraForce();
	// The wind of the source (zero without one).
	static Q_Vector		   GetWind();
	// The wind to read from then on (the weather's step state); null for none.
	static void			   SetWindSource( const Q_Vector *wind );
};

#endif
