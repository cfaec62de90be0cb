#ifndef MAIN_SCRIPTBINDINGS_H
#define MAIN_SCRIPTBINDINGS_H

// The mission scripts in the game: their step, the level's script data and name tables at game start, the
// script library's load, the state hash and the saved-game section. Bind after the world's level objects.
void BindScripts();
void UnbindScripts();
// The game reset's part: the scripts unloaded, their tables and the level's script data emptied.
void ResetScriptsForNewGame();

#endif
