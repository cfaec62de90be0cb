#ifndef MENUS_STAGINGROOM_H
#define MENUS_STAGINGROOM_H

#include <cstdint>

#include "menus/StagingRows.h"
#include "ui/UiWindow.h"

class Q_ComboControl;
class Q_ListControl;

/*
===============================================================================

	StagingRoom

	The room before a multiplayer game (state 36, layout 30): the player
	rows (StagingRows), chat, the settings summary and the start (host) or
	ready (client) button. The host may start once at least two players
	take part and every one is ready; a computer counts and is always
	ready. Leaving, or the host or the local player vanishing from the
	set-up, returns to the LAN browser (an internet game: to the lobby
	through the bar, the game's room left) with the session restarted as a
	client.

===============================================================================
*/

class StagingRoom : public UiWindow {
public:
	static constexpr int32_t  LAYOUT = 30;
	static constexpr int32_t  CHAT_LIST = 782, CHAT_EDIT = 760, SEND = 1025, SETTINGS = 1026, START = 1027, LEAVE = 1028;
	static constexpr int32_t  PREVIEW = 495, MAP_TITLE = 809;
	static constexpr int32_t  SUMMARY[7] = { 813, 810, 816, 815, 818, 817, 1242 };
	static constexpr int32_t  SELECTOR = 1098, SIDE = 1106, TEAM = 1124, HANDICAP = 1132;
	static constexpr int32_t  COLOUR[8] = { 1114, 1115, 1117, 1119, 1120, 1121, 1122, 1123 };
	static constexpr int32_t  BACKGROUND[8] = { 774, 775, 776, 777, 778, 779, 780, 1195 };
	static constexpr int32_t  NOT_READY = 1326, READY = 1334;
	static constexpr uint32_t TEXT_READY = 2805, TEXT_START = 2808, TEXT_NOT_READY = 4502;
	static constexpr int32_t  COMPUTER_NAMES = 7100;
	static constexpr uint32_t MAX_CHAT = 99;
	static constexpr int32_t  STATE_SETTINGS = 35, STATE_BROWSER = 31, STATE_BAR = 30;

	StagingRoom() : rows( SessionStagingSender() ) {}

	void OnInit() override;
	void OnExit() override;
	void Update( uint32_t time ) override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool OnReturnKey( uint32_t modifiers ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;

	// The host may start: two players or more in the set-up and every one ready.
	static bool CanStart();
	void		SendChatLine();
	static void OnChatLine( const Q_String &text, const Q_String &sender, int32_t zero, void *room );
	void		UpdateSummary();
	void		Leave();
	void		PressStart();

	StagingRows	   &GetRows() { return rows; }
	const Q_String &GetStartText() const { return startText; }
	bool			IsStartEnabled() const;

private:
	Q_ComboControl *Combo( int32_t id ) const;
	void			WriteRows();
	void			ReadRows();
	void			LayoutRows( int32_t count );
	void			UpdateIndicators();
	void			ResetIndicators();

	StagingRows rows;
	bool		host = false;
	bool		shownReady[8] = {};
	Q_String	startText;
};

extern StagingRoom g_StagingRoom;

#endif
