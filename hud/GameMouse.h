#ifndef HUD_GAMEMOUSE_H
#define HUD_GAMEMOUSE_H

/*
===============================================================================

	GameMouse

	The set-up state of the game mouse. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class GameMouse {
public:
	GameMouse() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern GameMouse g_GameMouse;

#endif
