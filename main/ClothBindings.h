#ifndef MAIN_CLOTHBINDINGS_H
#define MAIN_CLOTHBINDINGS_H

/*
===============================================================================

	Cloth in the game: the models' cloth services and rigid-shape readers on
	the cloth pool, the pool made at start-up and again at each game's
	initialisation (with the "Cloth" option), the cloths' wind and their
	draw of each frame. Presentation only.

===============================================================================
*/

void BindCloth();
void UnbindCloth();
// After the device was restored (before the model managers refill theirs).
void RestoreClothBuffers();

#endif
