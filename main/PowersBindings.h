#ifndef MAIN_POWERSBINDINGS_H
#define MAIN_POWERSBINDINGS_H

// The gameplay effects' entries in the services of units, orders, buildings, map objects and projectiles, their
// step and state hash, and the release of every effect when a game is initialised.
void BindPowersGame();
void UnbindPowersGame();

#endif
