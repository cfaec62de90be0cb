#ifndef MAIN_GAMEMOUSEBINDINGS_H
#define MAIN_GAMEMOUSEBINDINGS_H

#include <cstdint>

// The game mouse's services and the game interface's hooks to it, the selection tests it gives the managers, and the camera's mouse entries.
void BindGameMouse();
void UnbindGameMouse();

// The right-click orders' and the building placement's services (called by the two above).
void BindGameMouseOrders();
void UnbindGameMouseOrders();
// The information and score panels' services (called by the two above).
void BindHudPanels();
void UnbindHudPanels();

// The play trace's fields of the local player and the mouse: own units and buildings, the placement state, the
// local selection's size, its first unit's order and position (whole world units), and the window places the play
// tests click (a standing own worker, open ground near the selection with the distance to it, the worker card's
// build button, a free site for the building being placed) with the mouse's placement test.
void FormatGameMouseTrace( char *out, uint32_t size );
// The selection's fields: the local unit count, the selection kind, the selected units' mean world position
// (whole units, -1 none) and the id of the command written last (-1 none).
void FormatSelectionTrace( char *out, uint32_t size );

// The game cursor while a game runs with its interface up.
void DrawGameMouseCursor();

#endif
