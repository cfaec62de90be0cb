#ifndef HUD_OVERLAYPRIMITIVES_H
#define HUD_OVERLAYPRIMITIVES_H

/*
===============================================================================

	OverlayPrimitives

	The set-up state of the 2D screen-space primitives. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class OverlayPrimitives {
public:
	OverlayPrimitives() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern OverlayPrimitives g_OverlayPrimitives;

#endif
