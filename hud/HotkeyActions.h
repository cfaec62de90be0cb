#ifndef HUD_HOTKEYACTIONS_H
#define HUD_HOTKEYACTIONS_H

#include <cstdint>

class Q_String;

/*
===============================================================================

	Hotkey actions

	The handlers of the player's in-game actions (the key-binding table's
	242 actions), run by the hotkey binder's key entries on the main thread.
	Every handler tests its preconditions and does nothing when one fails.
	What changes the game goes out as a game command; selection, camera,
	mouse modes and interface state change here at once.

	HotkeyServices: what the handlers reach beyond the interface (the shell,
	the menus, the saved games, the global spells, the database); bound by
	main/KeyBindings. A null entry reads as false, 0 or nothing.

===============================================================================
*/

struct HotkeyServices {
	bool ( *isPaused )() = nullptr;
	// A game runs that has made its first simulation step since it was loaded (not the menus, not loading).
	bool ( *isGameRunning )() = nullptr;
	bool ( *isNetworkGame )() = nullptr;
	// The network game's pause allowance less the local player's pauses used.
	int32_t ( *getPausesLeft )() = nullptr;
	int32_t ( *getLocalSlot )() = nullptr;
	uint32_t ( *getTickCount )() = nullptr;
	// The game menu (Escape): true when it opened; false leaves the key to the window manager.
	bool ( *openGameMenu )() = nullptr;
	void ( *openMissionEndScreen )() = nullptr;
	void ( *requestScreenshot )() = nullptr;
	// Quick save and load: the application's base directory and the current profile's name.
	bool ( *getBaseDirectory )( Q_String &out ) = nullptr;
	bool ( *getProfileName )( Q_String &out ) = nullptr;
	bool ( *saveGame )( const Q_String &path, float version ) = nullptr;
	bool ( *loadGame )( const Q_String &path ) = nullptr;
	// The global spell manager: the player can cast the spell of this slot.
	bool ( *canCastGlobalSpell )( int32_t slot, int32_t player ) = nullptr;
	// The building type the type upgrades into; -1 none.
	int32_t ( *getUpgradeTarget )( int32_t buildingType ) = nullptr;
	// The building type that researches the technique when the technique is enabled for it; -1 otherwise.
	int32_t ( *getResearchBuilding )( int32_t technique ) = nullptr;
	// The unit type's record allows order mode 1.
	bool ( *allowsOrderMode1 )( int32_t unitType ) = nullptr;
	// The game mouse: the local player's units inside the whole screen's frustum replace the selection.
	void ( *selectUnitsOnScreen )() = nullptr;
	// The key options screen's capture (context 27).
	void ( *captureKey )( uint32_t key, uint32_t modifiers ) = nullptr;
};

extern HotkeyServices g_HotkeyServices;

namespace hotkeys {

// Mission-script input kinds written by the keys (command 71).
constexpr uint8_t  SCRIPT_SKIP = 0, SCRIPT_NEXT_KEY = 62, SCRIPT_PREVIOUS_KEY = 63, SCRIPT_KEYBOARD_SCROLL = 85;
constexpr uint32_t GROUP_DOUBLE_PRESS_MS = 1000;
constexpr uint32_t PORTRAITS_PER_PAGE = 16;
constexpr float	   QUICK_SAVE_VERSION = 0.09f;

// The handler of one action; pressed is the key's edge, modifiers the held state.
void Run( uint32_t action, bool pressed, uint32_t modifiers );
// The cinematic skip (Space and Escape of the skip group) and the two script keys.
void Skip( uint32_t key );
void ScriptKey( bool next );

// The portrait page for n selected units ahead of the active type's first unit.
inline int32_t PortraitPageFor( uint32_t ahead ) { return static_cast<int32_t>( ahead / PORTRAITS_PER_PAGE ); }
// The quick-save path, "<base>\Saves\<profile>\QuickSave.sav"; false (and out untouched) for a profile name that
// would leave the folder: empty, a path separator, a drive colon, or a "." or ".." name.
bool		   QuickSavePath( const Q_String &base, const Q_String &profile, Q_String &out );

// The five hero-portrait slots (unit types, -1 empty): a type already held is not added again, the first empty
// slot takes it, and with all five used it is not added.
constexpr int32_t HERO_PORTRAITS = 5;
bool			  AddHeroPortrait( int32_t unitType );
int32_t			  GetHeroPortrait( int32_t slot );
void			  ClearHeroPortraits();

// When a control group was last selected by key (tick count); tests set it.
extern uint32_t lastGroupSelectTime;
// The production table: the unit type (kind 1) or technique (kind 2) of an action in a building context; false
// for an action that is not in that context's group.
struct ProductionEntry {
	uint16_t action;
	int16_t	 id;   // -1: action 210's side rule
	uint8_t	 kind; // 1 train, 2 research
};
// The entries of a context 4 to 21 (count 0 for the others).
const ProductionEntry *ProductionOf( int32_t context, uint32_t &count );

} // namespace hotkeys

#endif
