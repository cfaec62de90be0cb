/*
 * Turns setting indexes into text ids through fixed tables, then into strings from the LAN browser
 * screen's text table. The Get functions refetch that table on each call, so its pointer is not
 * kept across an unload of the menus. An index outside its table becomes id 0 and yields an empty
 * string.
 */
#include "menus/MultiplayerText.h"

#include "base/Q_TextTable.h"
#include "menus/MenuManager.h"
#include "ui/UiWindow.h"

namespace {

constexpr uint32_t PLAYER_COUNT_IDS[MultiplayerText::PLAYER_COUNTS] = { 9189, 9180, 9181, 9182, 9183,
																		9184, 9185, 9186, 9187, 9180 };
constexpr uint32_t THREE_WAY_IDS[MultiplayerText::THREE_WAY] = { 9115, 9112, 9116 };
constexpr uint32_t ON_OFF_IDS[MultiplayerText::ON_OFF] = { 9020, 9019 };
constexpr uint32_t GAME_TYPE_IDS[MultiplayerText::GAME_TYPES] = { 4400, 4401, 4402, 4403, 4404 };
constexpr int32_t  BROWSER_STATE = 31;

bool			  s_Initialised = false;
Q_TextTableHandle s_Table = nullptr;

// N is deduced from the array, so the bound follows the table's size: for the three-way table,
// index 2 gives 9116 while 3 and -1 give 0.
template <int32_t N>
uint32_t Pick( const uint32_t ( &table )[N], int32_t index ) {
	return index >= 0 && index < N ? table[index] : 0;
}

void TextOf( Q_String &out, uint32_t id ) {
	// the browser's table is fetched each time: leaving the menus unloads the screens and their tables
	MultiplayerText::Reset();
	MultiplayerText::Init();
	out.Clear();
	if ( id != 0 && s_Table != nullptr && s_Table->data != nullptr ) {
		s_Table->data->GetText( id, out );
	}
}

} // namespace

namespace MultiplayerText {

uint32_t PlayerCountTextId( int32_t index ) { return Pick( PLAYER_COUNT_IDS, index ); }
uint32_t ThreeWayTextId( int32_t index ) { return Pick( THREE_WAY_IDS, index ); }
uint32_t OnOffTextId( int32_t index ) { return Pick( ON_OFF_IDS, index ); }
uint32_t GameTypeTextId( int32_t index ) { return Pick( GAME_TYPE_IDS, index ); }

void Init() {
	// A fetch that found no table is tried again on the next call, because the flag alone does not
	// count as done.
	if ( s_Initialised && s_Table != nullptr ) {
		return;
	}
	s_Initialised = true;
	UiWindow *browser = g_MenuManager.GetScreen( BROWSER_STATE );
	// Without a browser screen the table stays null, and TextOf then leaves its output empty.
	s_Table = browser != nullptr ? browser->GetTextTable() : nullptr;
}

void Reset() {
	s_Initialised = false;
	s_Table = nullptr;
}

void GetPlayerCountText( Q_String &out, int32_t index ) { TextOf( out, PlayerCountTextId( index ) ); }
void GetThreeWayText( Q_String &out, int32_t index ) { TextOf( out, ThreeWayTextId( index ) ); }
void GetOnOffText( Q_String &out, int32_t index ) { TextOf( out, OnOffTextId( index ) ); }
void GetGameTypeText( Q_String &out, int32_t index ) { TextOf( out, GameTypeTextId( index ) ); }

} // namespace MultiplayerText
