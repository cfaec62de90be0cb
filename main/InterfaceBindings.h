#ifndef MAIN_INTERFACEBINDINGS_H
#define MAIN_INTERFACEBINDINGS_H

// The game interface in the running game: the shell's interface entries, game initialisation's interface
// steps, the five text overlays, the dialogs' services, the hotkey binder's interface groups and the game-end
// teardown.
void BindGameInterface();

#endif
