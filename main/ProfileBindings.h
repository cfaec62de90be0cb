#ifndef MAIN_PROFILEBINDINGS_H
#define MAIN_PROFILEBINDINGS_H

// The player profiles' entries in the shell's, the game initialisation's and the players' services.
void BindProfileServices();
void UnbindProfileServices();

#endif
