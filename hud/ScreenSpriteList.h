#ifndef HUD_SCREENSPRITELIST_H
#define HUD_SCREENSPRITELIST_H

/*
===============================================================================

	ScreenSpriteList

	The set-up state of the screen-space sprites. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class ScreenSpriteList {
public:
	ScreenSpriteList() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern ScreenSpriteList g_ScreenSpriteList;

#endif
