#ifndef MENUS_MULTIPLAYERTEXT_H
#define MENUS_MULTIPLAYERTEXT_H

#include <cstdint>

#include "base/Q_String.h"

/*
===============================================================================

	MultiplayerText

	The texts of the game settings a multiplayer screen shows: player
	counts, the three-way settings (starting resources, power rate), the
	on/off switches and the game types. The texts come from the LAN
	browser's text table. The indexes may come from a stranger's
	announcement: one outside its table gives text id 0, an empty text.

===============================================================================
*/

namespace MultiplayerText {

constexpr int32_t PLAYER_COUNTS = 10;
constexpr int32_t THREE_WAY = 3;
constexpr int32_t ON_OFF = 2;
constexpr int32_t GAME_TYPES = 5;

// The text ids of the four tables; 0 for an index outside the table.
uint32_t PlayerCountTextId( int32_t index );
uint32_t ThreeWayTextId( int32_t index );
uint32_t OnOffTextId( int32_t index );
uint32_t GameTypeTextId( int32_t index );

// Fetches the browser's text table once.
void Init();
// Forgets the table (shutdown, tests).
void Reset();
void GetPlayerCountText( Q_String &out, int32_t index );
void GetThreeWayText( Q_String &out, int32_t index );
void GetOnOffText( Q_String &out, int32_t index );
void GetGameTypeText( Q_String &out, int32_t index );

} // namespace MultiplayerText

#endif
