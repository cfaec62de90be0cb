#ifndef HUD_GAMEMOUSE_H
#define HUD_GAMEMOUSE_H

#include <cstdint>

#include "ui/Q_CursorSprite.h"

/*
===============================================================================

	GameMouse

	The game's pointer: one cursor sprite per cursor kind whose row of the
	cursor table is present with its second value set, each shown at depth
	0. Game initialisation sets it up and shutdown kills it; the rest of
	its subsystem drives the sprites.

===============================================================================
*/

class GameMouse {
public:
	static constexpr uint32_t CURSOR_KINDS = 85;

	GameMouse() : initialised( false ) {}

	// Kill, then a sprite of every kind the table names; false (everything taken given back) when one
	// cannot be had.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

	Q_CursorSprite *GetSprite( uint32_t kind ) const { return kind < CURSOR_KINDS ? Q_CursorSprite::Get( sprites[kind] ) : nullptr; }
	uint32_t		GetSpriteCount() const;

private:
	bool				 initialised;
	Q_CursorHandle		 cursors[CURSOR_KINDS] = {};
	Q_CursorSpriteHandle sprites[CURSOR_KINDS] = {};
};

extern GameMouse g_GameMouse;

#endif
