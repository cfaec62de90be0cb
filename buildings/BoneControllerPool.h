#ifndef BUILDINGS_BONECONTROLLERPOOL_H
#define BUILDINGS_BONECONTROLLERPOOL_H

/*
===============================================================================

	BoneControllerPool

	The set-up state of the bone controllers. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class BoneControllerPool {
public:
	BoneControllerPool() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern BoneControllerPool g_BoneControllerPool;

#endif
