#ifndef MAIN_TURNPLAYERSBINDINGS_H
#define MAIN_TURNPLAYERSBINDINGS_H

// The players, units and buildings that decide eliminations and the end of the game, over the running game,
// registered with g_TurnController.
void BindTurnPlayers();
void UnbindTurnPlayers();

#endif
