/*
 * Checks that several names lead to the same random generators, that a re-seed restarts them
 * together, and that the state hash reacts to simulation draws but not to presentation draws. The
 * second test takes the hash right after a re-seed as its baseline, compares later hashes with it,
 * and clears the shared hash registry at both ends.
 */
#include <gtest/gtest.h>

#include "app/GameInitialize.h"
#include "app/GameRandom.h"
#include "app/StateHash.h"

// Every name of a generator is the one object; all start from the default seed.
TEST( GameRandom, NamesShareTheirGenerators ) {
	EXPECT_EQ( &g_WeatherRandom, &g_GameRandomStreams[8] );
	EXPECT_EQ( &g_CorruptionRandom, &g_GameRandomStreams[10] );
	EXPECT_EQ( &g_GameRandom, &g_GameRandomStreams[7] );
	EXPECT_EQ( &g_EffectRandom, &g_GameRandomStreams[9] );
	EXPECT_EQ( &g_RandomStreams[0], &g_GameRandomStreams[0] );
	EXPECT_EQ( &g_WorldRandom, &g_ObjectRandom );
	EXPECT_EQ( &g_VisualRandom, &g_PresentationRandom );
	EXPECT_EQ( &g_SharedRandom, &g_PresentationRandom );
	EXPECT_EQ( g_GameInitServices.reseedRandom, &ReseedGameRandom );
}

// The re-seed restarts every generator; the hash follows the simulation draws and ignores presentation draws.
TEST( GameRandom, ReseedAndStateHash ) {
	g_StateHashRegistry.Clear();
	ReseedGameRandom( 4242 );
	Q_Random reference;
	reference.Seed( 4242 );
	const uint32_t first = reference.Next();
	EXPECT_EQ( g_GameRandomStreams[12].Next(), first );
	EXPECT_EQ( g_TeamRandom.Next(), first );
	EXPECT_EQ( g_PresentationRandom.Next(), first );
	ReseedGameRandom( 4242 );
	// Two re-seeds leave one entry, so repeating the call does not register the source twice.
	EXPECT_EQ( g_StateHashRegistry.Count(), 1 );
	const uint64_t fresh = g_StateHashRegistry.Compute();
	g_PresentationRandom.Next();
	EXPECT_EQ( g_StateHashRegistry.Compute(), fresh ) << "presentation never joins";
	const struct {
		const char *name;
		Q_Random   *generator;
	} simulation[] = {
		{ "stream 0", &g_GameRandomStreams[0] },
		{ "weather", &g_WeatherRandom },
		{ "objects", &g_ObjectRandom },
		{ "teams", &g_TeamRandom },
	};
	for ( const auto &s : simulation ) {
		// Without this re-seed the draw of the previous row would already change the hash and hide
		// a generator that is not hashed.
		ReseedGameRandom( 4242 );
		s.generator->Next();
		EXPECT_NE( g_StateHashRegistry.Compute(), fresh ) << s.name;
	}
	ReseedGameRandom( 9001 );
	EXPECT_NE( g_StateHashRegistry.Compute(), fresh );
	g_StateHashRegistry.Clear();
}
