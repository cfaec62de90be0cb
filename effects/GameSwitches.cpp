/*
 * Keeps two process-wide on/off switches, both off at start, and feeds them to the state hash
 * through one static contributor, which ClearAll registers and Unregister takes out.
 */
#include "effects/GameSwitches.h"

#include "app/StateHash.h"

namespace {

bool s_InstantBuildings = false;
bool s_FastProduction = false;

class SwitchesHash : public StateHashContributor {
public:
	void AddToStateHash( StateHash &hash ) const override { GameSwitches::AddToStateHash( hash ); }
};

SwitchesHash s_Hash;

} // namespace

bool GameSwitches::ToggleInstantBuildings() {
	s_InstantBuildings = !s_InstantBuildings;
	return s_InstantBuildings;
}

bool GameSwitches::IsInstantBuildings() {
	return s_InstantBuildings;
}

bool GameSwitches::ToggleFastProduction() {
	s_FastProduction = !s_FastProduction;
	return s_FastProduction;
}

bool GameSwitches::IsFastProduction() {
	return s_FastProduction;
}

void GameSwitches::ClearAll() {
	s_InstantBuildings = false;
	s_FastProduction = false;
	// Clears the id before adding, so ClearAll can run again without an Unregister in between.
	g_StateHashRegistry.Remove( STATE_HASH_GAME_SWITCHES );
	g_StateHashRegistry.Add( STATE_HASH_GAME_SWITCHES, &s_Hash );
}

void GameSwitches::AddToStateHash( StateHash &hash ) {
	// One byte per switch, in fixed order: only fast production on gives 0, then 1.
	hash.AddU8( s_InstantBuildings ? 1 : 0 );
	hash.AddU8( s_FastProduction ? 1 : 0 );
}

void GameSwitches::Unregister() {
	// Goes by contributor pointer, not id; the switches keep their values.
	g_StateHashRegistry.RemoveContributor( &s_Hash );
}
