#ifndef EFFECTS_ENGINE_EFFECTSYSTEM_H
#define EFFECTS_ENGINE_EFFECTSYSTEM_H

#include <cstdint>

/*
===============================================================================

	EffectSystem

	The effect system's set-up: the pools it allocates once at application
	start and frees at shutdown. So far the UV-animation and
	texture-animation pools of their caches (whose archive tables the
	archive set-up binds apart, SetSource), and the animators' generator
	seeded again with 12345, so that a new start plays as the first did.

===============================================================================
*/

class EffectSystem {
public:
	// The pools of the sizes given; true.
	static bool Init( uint32_t uvAnimations, uint32_t textureAnimations );
	// Every pool killed; safe when not set up.
	static void Kill();
};

#endif
