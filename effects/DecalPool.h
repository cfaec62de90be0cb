#ifndef EFFECTS_DECALPOOL_H
#define EFFECTS_DECALPOOL_H

/*
===============================================================================

	DecalPool

	The set-up state of the world decals. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class DecalPool {
public:
	DecalPool() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern DecalPool g_DecalPool;

#endif
