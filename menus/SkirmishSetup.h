#ifndef MENUS_SKIRMISHSETUP_H
#define MENUS_SKIRMISHSETUP_H

#include <cstdint>

#include "ui/UiWindow.h"

class Q_ComboControl;
class Q_CheckBoxControl;
class Q_ListControl;
struct MapEntry;

/*
===============================================================================

	SkirmishSetup

	State 39 (layout 36): a local game against computer players on one of
	the multiplayer maps. Slot 0 is the player (the current profile); slots
	1 to 7 are closed or computer players with side, colour, team and
	handicap. The map list follows the game type; the player count follows
	the map. Everything starts from the profile's default game settings and
	nothing is written back to the profile.

	Profile fields: side names.optionWord1 (1 good, 2 evil), colour
	names.playerColour, handicap names.optionWord2, game type
	options.optionWord4, the option drop-downs options.optionWord5 and 6,
	the check boxes options.optionBytes[0..2], the slider the second float
	(sliderValue), the map options.multiplayerMap (its title).

===============================================================================
*/

class SkirmishSetup : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 36;
	static constexpr int32_t SLOTS = 8;
	static constexpr int32_t SLOT_TYPE = 1140, SIDE = 1148, TEAM = 1463, HANDICAP = 1471, ROW_BACKGROUND = 1560,
							 SEPARATOR = 1568;
	static constexpr int32_t COLOUR[SLOTS] = { 1156, 1157, 1158, 1159, 1160, 1460, 1461, 1462 };
	static constexpr int32_t MAP_LIST = 791, PREVIEW = 773, GAME_TYPE = 1093, TIME_CAPTION = 1726, TIME_LIMIT = 1489,
							 OPTION_1 = 1095, OPTION_2 = 1096, SLIDER = 1084, OPTION_CHECK = 748, HANDICAPS = 749,
							 LOCK = 750, PLAYERS_TEXT = 1233, TYPES_TEXT = 1235, BAR_1 = 1577, BAR_2 = 1578, START = 1056,
							 BACK = 1057;
	static constexpr int32_t BACKGROUND = 1;
	// draw tags, smaller in front (LayerControls)
	static constexpr int32_t TAG_GAME_TYPE = 1, TAG_TIME_LIMIT = 2, TAG_OPTIONS = 3, TAG_FIRST_ROW = 10, TAG_OTHERS = 30,
							 TAG_ROW_BACKGROUNDS = 40, TAG_BACKGROUND = 50;
	static constexpr int32_t TIMED_GAME = 3;
	static constexpr int32_t TYPE_CLOSED = 0, TYPE_COMPUTER = 1;

	void OnInit() override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	void UpdateLayout() override;
	bool OnEscapeKey( uint32_t modifiers ) override;

	// Writes the game setup and starts the game; false (the screen stays) without a selected map.
	bool StartGame();

	void			SetPlayerCount( int32_t n );
	void			OpenComputerSlot( int32_t slot );
	void			ApplyHandicapRule();
	void			ApplyLockRule();
	// The drop-down-closed handling of the screen (tests call it after setting a selection).
	void			OnDropDownClosed( Q_ComboControl *dropDown );
	void			SelectMap( const MapEntry *entry );
	const MapEntry *GetSelectedMap() const;

	int32_t			GetPlayerCount() const { return playerCount; }
	int32_t			GetCurrentColour( int32_t slot ) const { return currentColour[slot]; }
	bool			IsSlotActive( int32_t slot ) const;
	Q_ComboControl *Row( int32_t first, int32_t slot ) const;
	Q_ComboControl *ColourRow( int32_t slot ) const;

private:
	Q_ComboControl	  *Combo( int32_t id ) const;
	Q_CheckBoxControl *Check( int32_t id ) const;
	Q_ListControl	  *MapList() const;
	bool			   Checked( int32_t id ) const;
	int32_t			   Index( int32_t id ) const;
	void			   ShowMapInformation( const MapEntry *entry );
	void			   UpdateRowBackgrounds( bool forced );
	void			   UpdateRowEnabling( bool forced );
	void			   ResetClosedSlots( bool forced );
	void			   ShowTimeLimit();
	void			   LayerControls();
	void			   SetColour( int32_t slot, int32_t colour );
	void			   RefillMaps( const MapEntry *keep, bool hadSelection );
	bool			   ColourTaken( int32_t slot, int32_t colour ) const;

	int32_t playerCount = 2;
	int32_t lastSlotType[SLOTS] = {};
	int32_t currentColour[SLOTS] = {};
};

extern SkirmishSetup g_SkirmishSetup;

#endif
