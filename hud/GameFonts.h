#ifndef HUD_GAMEFONTS_H
#define HUD_GAMEFONTS_H

#include <cstdint>

#include "ui/Q_InterfaceResources.h"

/*
===============================================================================

	GameFonts

	The four interface fonts, held from application start-up to shutdown:
	font n is loaded when row n of the interface-font table is present.

===============================================================================
*/

class GameFonts {
public:
	static constexpr uint32_t COUNT = 4;

	// False at the first present row whose font does not load (the fonts taken stay until Release); without a
	// display nothing is loaded.
	bool		 Load();
	void		 Release();
	Q_FontHandle GetFont( uint32_t index ) const { return index < COUNT ? fonts[index] : nullptr; }

private:
	Q_FontHandle fonts[COUNT] = {};
};

extern GameFonts g_GameFonts;

#endif
