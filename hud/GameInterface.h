#ifndef HUD_GAMEINTERFACE_H
#define HUD_GAMEINTERFACE_H

#include <cstdint>

/*
===============================================================================

	GameInterface

	The in-game interface. Its enabled flag lets the interface take input
	and draw its overlays; the in-game flag is set while the in-game screens
	are up.

===============================================================================
*/

class GameInterface {
public:
	GameInterface() : enabled( 0 ), inGame( 0 ), initialised( false ) {}

	// Sets the interface up; true when it is set up.
	bool Init();
	void Kill();
	bool IsInitialised() const { return initialised; }

public:
	uint8_t enabled;
	uint8_t inGame;

private:
	bool initialised;
};

extern GameInterface g_GameInterface;

#endif
