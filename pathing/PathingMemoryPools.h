#ifndef PATHING_PATHINGMEMORYPOOLS_H
#define PATHING_PATHINGMEMORYPOOLS_H

/*
===============================================================================

	PathingMemoryPools

	The set-up state of the pathing memory pools. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class PathingMemoryPools {
public:
	PathingMemoryPools() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern PathingMemoryPools g_PathingMemoryPools;

#endif
