#ifndef MAIN_AUDIOBINDINGS_H
#define MAIN_AUDIOBINDINGS_H

/*
===============================================================================

	The game's sound entries: every service table's sounds, voices, notices,
	music and ambience go to the audio manager. Bound last, so that a table
	that another binding empties keeps its sound entries; the level's set-up,
	the end of the game and the world set-up keep the entries they had and
	add the audio manager's part after them.

===============================================================================
*/

void BindAudioGame();
void UnbindAudioGame();

#endif
