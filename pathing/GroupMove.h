#ifndef PATHING_GROUPMOVE_H
#define PATHING_GROUPMOVE_H

/*
===============================================================================

	GroupMove

	The set-up state of the group-movement pools. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class GroupMove {
public:
	GroupMove() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern GroupMove g_GroupMove;

#endif
