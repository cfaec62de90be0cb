#ifndef MENUS_HOSTGAMEDIALOG_H
#define MENUS_HOSTGAMEDIALOG_H

#include <cstdint>

#include "base/Q_String.h"
#include "ui/UiWindow.h"

class Q_ListControl;
struct MapEntry;

/*
===============================================================================

	HostGameDialog

	Opens a LAN game (state 32, layout 33): the game's name and password, a
	game type and a map from the list, or a random map for a number of
	players. It starts from the settings the profile used last; Host makes
	this machine the host, writes the choices into the set-up record and
	fades to the staging room. Without a map (list mode with no line, or an
	empty catalogue) Host does nothing.

===============================================================================
*/

class HostGameDialog : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 33;
	static constexpr int32_t NAME = 762, PASSWORD_BOX = 507, PASSWORD = 763, CANCEL = 1039, HOST = 1040;
	static constexpr int32_t RANDOM_BOX = 752, PLAYER_COUNT = 1480, GAME_TYPE = 2015, MAP_LIST = 790, PREVIEW = 1579;
	static constexpr int32_t PLAYERS_TEXT = 1248, LIST_ONLY = 1246;
	static constexpr int32_t RANDOM_ONLY[3] = { 1245, 1247, 1249 };
	static constexpr int32_t NAME_FORMAT = 5472;
	static constexpr int32_t MAX_TEXT = 31;
	static constexpr int32_t TIMED_GAME = 3, TIMED_MINUTES = 15;

	void OnInit() override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;

	// The map a stored title gives in a list: itself when listed, else one of its player count or the next
	// larger, else the largest; null for an empty list.
	static const MapEntry *ChooseMap( Q_ListControl *list, const MapEntry *stored );
	// The map a random host of that many players gets: a map made for them or the next larger count, else the
	// catalogue's first; null with an empty catalogue.
	static const MapEntry *ChooseRandomMap( int32_t players );
	// Writes the choices and hosts; false (nothing changed beyond the host mode) without a map.
	bool				   Host();
	void				   SetRandomMode( bool on );
	bool				   IsRandomMode() const { return randomMode; }

private:
	void DescribeMap( const MapEntry *entry );
	void OnGameTypePicked();

	bool randomMode = false;
};

extern HostGameDialog g_HostGameDialog;

#endif
