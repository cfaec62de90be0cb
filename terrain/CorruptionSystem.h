#ifndef TERRAIN_CORRUPTIONSYSTEM_H
#define TERRAIN_CORRUPTIONSYSTEM_H

/*
===============================================================================

	CorruptionSystem

	The set-up state of land corruption. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class CorruptionSystem {
public:
	CorruptionSystem() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern CorruptionSystem g_CorruptionSystem;

#endif
