#ifndef HUD_CONSOLELAYOUT_H
#define HUD_CONSOLELAYOUT_H

#include <cstdint>

#include "hud/GameConsole.h"

/*
===============================================================================

	The console's control ids and unit rules that its command card, gear
	slots, readout and button help share.

===============================================================================
*/

namespace ConsoleLayout {

constexpr int32_t FIRST_SLOT = 35, FIRST_OVERLAY = 1952, FIRST_CELL = 103, FIRST_EFFECT_ICON = 75;
constexpr int32_t UNIT_TYPE_BUILDS_HALL = 50, HALL_TYPE = 1;
constexpr int32_t ID_CONFIRM = 220, ID_CANCEL = 221;

// The local player's slot, -1 without the entry.
inline int32_t LocalSlot() { return g_GameConsoleServices.getLocalSlot != nullptr ? g_GameConsoleServices.getLocalSlot() : -1; }

} // namespace ConsoleLayout

#endif
