#ifndef WORLD_PLAYERSETUP_H
#define WORLD_PLAYERSETUP_H

#include <cstdint>

/*
===============================================================================

	Player and fog set-up at game start

	The game initialisation's steps for players, start positions,
	alliances, the fog of war and the time of day, and their places in the
	simulation step. BindWorldGameSetUp fills the game initialisation's
	hooks; UnbindWorldGameSetUp clears them. The start-position count joins
	once the level hands its markers to the player manager.

===============================================================================
*/

bool	InitPlayers();
int32_t CountStartPositions();
void	SetPlayerStart( int32_t slot, bool computer );
void	SetUpAlliances();
void	SetUpFogOfWar();
void	FinishWorldSetUp( bool newGame );
// Frees the players, fog and sight table and leaves the simulation step.
void	TearDownWorldGame();

void BindWorldGameSetUp();
void UnbindWorldGameSetUp();

#endif
