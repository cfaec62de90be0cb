#ifndef SCRIPT_SCRIPTTHREADSCHEDULER_H
#define SCRIPT_SCRIPTTHREADSCHEDULER_H

/*
===============================================================================

	ScriptThreadScheduler

	The set-up state of the script threads. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class ScriptThreadScheduler {
public:
	ScriptThreadScheduler() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern ScriptThreadScheduler g_ScriptThreadScheduler;

#endif
