#ifndef AUDIO_MOVIEPLAYERPOOL_H
#define AUDIO_MOVIEPLAYERPOOL_H

/*
===============================================================================

	MoviePlayerPool

	The set-up state of the movie players. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class MoviePlayerPool {
public:
	MoviePlayerPool() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern MoviePlayerPool g_MoviePlayerPool;

#endif
