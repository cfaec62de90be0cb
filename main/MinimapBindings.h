#ifndef MAIN_MINIMAPBINDINGS_H
#define MAIN_MINIMAPBINDINGS_H

/*
===============================================================================

	Where things happen, in the game: the minimap over the level, the fog
	and the units and buildings; its own panel (until a console holds a
	minimap control) and its draw passes; the alert entries of the damage,
	fire, building and command code; the objectives' and hints' texts and
	sounds; the dialogue portraits' views.

===============================================================================
*/

void BindMinimap();
void UnbindMinimap();
// The minimap built again from the level (a new camera boundary); false when the level gives none.
bool RefreshMinimapFromLevel();

#endif
