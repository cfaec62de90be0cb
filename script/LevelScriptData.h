#ifndef SCRIPT_LEVELSCRIPTDATA_H
#define SCRIPT_LEVELSCRIPTDATA_H

/*
===============================================================================

	LevelScriptData

	The set-up state of the level script-data tables. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class LevelScriptData {
public:
	LevelScriptData() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern LevelScriptData g_LevelScriptData;

#endif
