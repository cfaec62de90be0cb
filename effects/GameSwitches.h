#ifndef EFFECTS_GAMESWITCHES_H
#define EFFECTS_GAMESWITCHES_H

class StateHash;

/*
===============================================================================

	GameSwitches

	Game-wide rule switches that change the game for everyone at once:
	instant buildings (a building under construction or under attack goes
	straight to full health or to none) and fast production (every queue
	item takes 1000 ms). They are simulation state, flipped only by the
	switch command of the command stream and cleared at each new game, and
	hashed under STATE_HASH_GAME_SWITCHES.

===============================================================================
*/

namespace GameSwitches {

bool ToggleInstantBuildings();
bool IsInstantBuildings();
bool ToggleFastProduction();
bool IsFastProduction();
// Both off; the switches join the state hash (again) if they had left it.
void ClearAll();
// The switches' bytes: instant buildings, then fast production.
void AddToStateHash( StateHash &hash );
// Takes the switches out of the state hash (shutdown).
void Unregister();

} // namespace GameSwitches

#endif
