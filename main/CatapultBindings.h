#ifndef MAIN_CATAPULTBINDINGS_H
#define MAIN_CATAPULTBINDINGS_H

// The catapults' services over the game (decals, the local player's sight) and the timed impact blast.
void BindCatapultGame();
void UnbindCatapultGame();

#endif
