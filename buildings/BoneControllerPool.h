#ifndef BUILDINGS_BONECONTROLLERPOOL_H
#define BUILDINGS_BONECONTROLLERPOOL_H

#include <cstdint>

/*
===============================================================================

	BoneControllerPool

	The set-up state of the bone controllers. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class Building;
class BoneController;

class BoneControllerPool {
public:
	BoneControllerPool() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

	// A controller of a bone-controller type row for a building; null (none) until the controllers land.
	BoneController *Allocate( int32_t controllerType, Building *building );
	// Returns a controller; nothing for null.
	void			Release( BoneController *controller );

private:
	bool initialised;
};

extern BoneControllerPool g_BoneControllerPool;

#endif
