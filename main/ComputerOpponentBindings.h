#ifndef MAIN_COMPUTEROPPONENTBINDINGS_H
#define MAIN_COMPUTEROPPONENTBINDINGS_H

// The computer opponent in the game: its set-up and players at game initialisation, its step and state hash, the
// tally and the notices through the unit, building, map-object and order services, the profiles' difficulty and
// the session's received profiles, and its end with the game.
void BindComputerOpponents();
void UnbindComputerOpponents();

#endif
