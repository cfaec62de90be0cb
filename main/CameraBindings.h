#ifndef MAIN_CAMERABINDINGS_H
#define MAIN_CAMERABINDINGS_H

/*
===============================================================================

	The cameras in the game: the game camera's services (clock, options,
	boundary margins, following rules, bookmarks) and every service entry
	that asks for a camera (the frame's camera passes and eye, game
	initialisation's camera steps, the display size, weather, projectiles,
	catapults, the units' release), and the turn controller's front end that
	places the sound listener at the camera in control.

===============================================================================
*/

void BindCameras();
void UnbindCameras();
// The game's end: the camera loses its level and the whole render area is the viewport again.
void TearDownCameras();

#endif
