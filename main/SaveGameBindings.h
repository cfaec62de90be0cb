#ifndef MAIN_SAVEGAMEBINDINGS_H
#define MAIN_SAVEGAMEBINDINGS_H

/*
===============================================================================

	Saved games: the game initialisation reads the sections of an open
	saved game and ends its load through persist, and the continuation
	block's entries are registered here at start-up. The sections of the
	folders above persist install their writers and readers here too.

===============================================================================
*/

void BindSaveGame();
void UnbindSaveGame();

#endif
