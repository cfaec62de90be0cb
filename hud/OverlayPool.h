#ifndef HUD_OVERLAYPOOL_H
#define HUD_OVERLAYPOOL_H

/*
===============================================================================

	OverlayPool

	The set-up state of the in-game overlays. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class OverlayPool {
public:
	OverlayPool() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern OverlayPool g_OverlayPool;

#endif
