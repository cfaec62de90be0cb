#ifndef SCRIPT_SCRIPTMANAGER_H
#define SCRIPT_SCRIPTMANAGER_H

/*
===============================================================================

	ScriptManager

	The set-up state of the mission scripts. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class ScriptManager {
public:
	ScriptManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern ScriptManager g_ScriptManager;

#endif
