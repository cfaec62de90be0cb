#ifndef POWERS_DATAEFFECTPOOL_H
#define POWERS_DATAEFFECTPOOL_H

/*
===============================================================================

	DataEffectPool

	The set-up state of the 125 data-driven effect instances. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class DataEffectPool {
public:
	DataEffectPool() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern DataEffectPool g_DataEffectPool;

#endif
