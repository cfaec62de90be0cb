#ifndef APP_GAMERANDOM_H
#define APP_GAMERANDOM_H

#include <cstdint>

#include "base/Q_Random.h"

class StateHash;

/*
===============================================================================

	The game's random generators

	Every generator is constructed with the default seed (12345) and re-seeded
	with the game seed at every game start, before any object or player
	exists. The simulation generators are part of the lockstep state: each
	draw happens on every machine in the same order, and their states join
	the state hash. The presentation generator serves draws that change only
	what is seen or heard; the simulation never draws from it and it never
	joins the hash.

	Several subsystems know a generator by another name; each name below is a
	reference to the one object (docs/determinism.md lists them).

===============================================================================
*/

static constexpr int32_t NUM_GAME_RANDOM_STREAMS = 13;

// The simulation's streams, one per purpose.
extern Q_Random g_GameRandomStreams[NUM_GAME_RANDOM_STREAMS];
extern Q_Random ( &g_RandomStreams )[NUM_GAME_RANDOM_STREAMS];
extern Q_Random &g_GameRandom;		 // stream 7: units and their behaviour
extern Q_Random &g_WeatherRandom;	 // stream 8: weather and catapults
extern Q_Random &g_EffectRandom;	 // stream 9: powers and gameplay effects
extern Q_Random &g_CorruptionRandom; // stream 10: land corruption

// Map-object variants and random types, fire spreading, place-of-power capture.
extern Q_Random	 g_ObjectRandom;
extern Q_Random &g_WorldRandom;
// Start positions.
extern Q_Random	 g_TeamRandom;
// Animation variants of simulated models (the world model managers' first and second generators).
extern Q_Random	 g_ModelRandom;
extern Q_Random	 g_ModelSecondRandom;

// Presentation only: visuals, sound, menus and the interface.
extern Q_Random	 g_PresentationRandom;
extern Q_Random &g_VisualRandom;
extern Q_Random &g_SharedRandom;

// Re-seeds every generator with seed and registers the simulation generators with the state hash.
void ReseedGameRandom( uint32_t seed );
// Adds the states of the simulation generators, in declaration order, to hash.
void AddGameRandomToStateHash( StateHash &hash );

#endif
