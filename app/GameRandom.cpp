#include "app/GameRandom.h"

#include <type_traits>

#include "app/StateHash.h"

Q_Random g_GameRandomStreams[NUM_GAME_RANDOM_STREAMS];
Q_Random ( &g_RandomStreams )[NUM_GAME_RANDOM_STREAMS] = g_GameRandomStreams;
Q_Random &g_GameRandom = g_GameRandomStreams[7];
Q_Random &g_WeatherRandom = g_GameRandomStreams[8];
Q_Random &g_EffectRandom = g_GameRandomStreams[9];
Q_Random &g_CorruptionRandom = g_GameRandomStreams[10];
Q_Random  g_ObjectRandom;
Q_Random &g_WorldRandom = g_ObjectRandom;
Q_Random  g_TeamRandom;
Q_Random  g_ModelRandom;
Q_Random  g_ModelSecondRandom;
Q_Random  g_PresentationRandom;
Q_Random &g_VisualRandom = g_PresentationRandom;
Q_Random &g_SharedRandom = g_PresentationRandom;

// A generator's state is its whole value: the words, the position and the draws left.
static_assert( std::is_trivially_copyable_v<Q_Random> && std::has_unique_object_representations_v<Q_Random> );

/*
================
AddGenerator

A re-seed leaves the position word stale until the next draw regenerates the state, so the bytes are
taken from a copy after one draw, when every word is in use.
================
*/
static void AddGenerator( StateHash &hash, const Q_Random &generator ) {
	Q_Random copy = generator;
	copy.Next();
	hash.AddBytes( &copy, sizeof( copy ) );
}

namespace {

class GameRandomContributor : public StateHashContributor {
public:
	void AddToStateHash( StateHash &hash ) const override { AddGameRandomToStateHash( hash ); }
};

GameRandomContributor s_Contributor;

} // namespace

/*
================
ReseedGameRandom
================
*/
void ReseedGameRandom( uint32_t seed ) {
	for ( Q_Random &stream : g_GameRandomStreams ) {
		stream.Seed( seed );
	}
	g_ObjectRandom.Seed( seed );
	g_TeamRandom.Seed( seed );
	g_ModelRandom.Seed( seed );
	g_ModelSecondRandom.Seed( seed );
	g_PresentationRandom.Seed( seed );
	g_StateHashRegistry.Remove( STATE_HASH_RANDOM );
	g_StateHashRegistry.Add( STATE_HASH_RANDOM, &s_Contributor );
}

/*
================
AddGameRandomToStateHash
================
*/
void AddGameRandomToStateHash( StateHash &hash ) {
	for ( const Q_Random &stream : g_GameRandomStreams ) {
		AddGenerator( hash, stream );
	}
	AddGenerator( hash, g_ObjectRandom );
	AddGenerator( hash, g_TeamRandom );
	AddGenerator( hash, g_ModelRandom );
	AddGenerator( hash, g_ModelSecondRandom );
}
