#ifndef MAIN_GAMEMOUSEBINDINGS_H
#define MAIN_GAMEMOUSEBINDINGS_H

#include <cstdint>

// The game mouse's services, the selection tests it gives the managers, and the camera's mouse entries.
void BindGameMouse();
void UnbindGameMouse();

// Puts the window's mouse events through to the game mouse (once the input module is up).
void InstallGameMouseInput();
// The game mouse's frame in a running game (the window's events reach it through the input module).
void UpdateGameMouseFrame( uint32_t now );
// The game cursor while a game runs with its interface up.
void DrawGameMouseCursor();

#endif
