#ifndef AI_COMPUTERPROFILELIST_H
#define AI_COMPUTERPROFILELIST_H

/*
===============================================================================

	ComputerProfileList

	The set-up state of the computer-opponent profiles. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class ComputerProfileList {
public:
	ComputerProfileList() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern ComputerProfileList g_ComputerProfileList;

#endif
