#ifndef AI_COMPUTEROPPONENTMANAGER_H
#define AI_COMPUTEROPPONENTMANAGER_H

/*
===============================================================================

	ComputerOpponentManager

	The set-up state of the computer opponents of a game. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class ComputerOpponentManager {
public:
	ComputerOpponentManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern ComputerOpponentManager g_ComputerOpponentManager;

#endif
