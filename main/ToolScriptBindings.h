#ifndef MAIN_TOOLSCRIPTBINDINGS_H
#define MAIN_TOOLSCRIPTBINDINGS_H

// Installs the game behind the tool-script handlers (units, objects, buildings, decals, terrain, fog).
void BindToolScriptGame();
void UnbindToolScriptGame();

#endif
