#ifndef MAIN_SHADOWBINDINGS_H
#define MAIN_SHADOWBINDINGS_H

/*
===============================================================================

	The stencil shadows in the game: the models' shadow services on the
	shadow manager, the sun's shadow light made and destroyed beside the sun
	light of the time of day, the visual models' sun shadow light, and the
	frame's shadow steps (the time of day's switch, the volumes of the sun's
	light, the shade drawn where the stencil test passes).

===============================================================================
*/

void BindShadows();
void UnbindShadows();

#endif
