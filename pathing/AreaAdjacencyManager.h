#ifndef PATHING_AREAADJACENCYMANAGER_H
#define PATHING_AREAADJACENCYMANAGER_H

/*
===============================================================================

	AreaAdjacencyManager

	The set-up state of the area adjacency of one path category. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class AreaAdjacencyManager {
public:
	AreaAdjacencyManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern AreaAdjacencyManager g_AreaAdjacencyManagers[2];

#endif
