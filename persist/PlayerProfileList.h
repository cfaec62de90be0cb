#ifndef PERSIST_PLAYERPROFILELIST_H
#define PERSIST_PLAYERPROFILELIST_H

/*
===============================================================================

	PlayerProfileList

	The set-up state of the player profiles. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class PlayerProfileList {
public:
	PlayerProfileList() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern PlayerProfileList g_PlayerProfileList;

#endif
