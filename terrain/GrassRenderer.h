#ifndef TERRAIN_GRASSRENDERER_H
#define TERRAIN_GRASSRENDERER_H

/*
===============================================================================

	GrassRenderer

	The set-up state of the grass. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class GrassRenderer {
public:
	GrassRenderer() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern GrassRenderer g_GrassRenderer;

#endif
