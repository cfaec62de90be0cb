#ifndef MENUS_INGAMEOPTIONS_H
#define MENUS_INGAMEOPTIONS_H

#include <cstdint>
#include <vector>

#include "persist/PlayerProfile.h"
#include "ui/UiWindow.h"

/*
===============================================================================

	InGameVideoOptions

	State 49 over the paused game: the settings in force (g_AppliedProfile)
	with their in-game controls; apply and OK apply a copy of the current
	profile with the controls in it, and OK stores them in the profile only
	while 1178 is checked. The difficulty is shown, loaded and stored in
	games with a mission script only. The group-movement switch reaches the
	game as command 70 for the local slot, so every machine sets it at the
	same turn.

===============================================================================
*/

class InGameVideoOptions : public UiWindow {
public:
	static constexpr int32_t DIFFICULTY = 1481, CHOICE_1 = 1482, MODES = 1483, CHAT_MODE = 1484, MATURITY = 753, CHAT_PANEL = 754,
							 SCROLL = 1085, SECOND_SPEED = 1086, BRIGHTNESS = 1087, MASTER = 1088, MUSIC = 1089, DIALOGUE = 1090,
							 EFFECTS = 1851, MASTER_OFF = 756, MUSIC_OFF = 755, DIALOGUE_OFF = 757, EFFECTS_OFF = 1170,
							 CLOUDS = 1171, REFLECTIONS = 1172, RIPPLES = 1182, SHADOWS = 1173, COMMAND_1 = 1431, COMMAND_2 = 1185,
							 GROUP_MOVEMENT = 1432, GRASS = 1183, CLOTH = 1184, STORE = 1178, DIFFICULTY_LABEL = 1731, SIDE_IMAGE = 1605,
							 OK = 1408, CANCEL = 1409, APPLY = 1410;

	void OnInit() override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;

	void		LoadControls( PlayerProfile &profile );
	// The controls into the profile; queues command 70 with the group-movement switch for the local slot.
	void		StoreControls( PlayerProfile &profile );
	void		ApplyNow();
	// A game with a mission script: the difficulty is the profile's.
	static bool IsCampaignGame();
};

/*
===============================================================================

	PlayerSlideOut

	Layout 71, pushed by the HUD's player button: one row per player of the game setup, with the send and
	listen toggles over the game options' chat flags, the two chat-mode
	boxes (one always checked) and the chat-panel switch. It slides in and
	out over 700 ms of the tick clock, so it moves while the game is paused.

===============================================================================
*/

class PlayerSlideOut : public UiWindow {
public:
	static constexpr int32_t ROWS = 8, NAME = 1708, SEND = 1582, LISTEN = 1590, DEFEATED = 2017, CHAT_PANEL = 1174, MODE_0 = 1175,
							 MODE_1 = 1176, FRAME = 1716, ANCHOR = 1598;
	static constexpr int32_t  LAYOUT = 71;
	static constexpr uint32_t SLIDE_MS = 700;
	static constexpr float	  ROW_HEIGHT = 0.03341579f;

	bool Create( int32_t layout ) override;
	void OnInit() override;
	// Slides in.
	void Show() override;
	void Close( bool immediately );
	void Update( uint32_t time ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;

	bool	IsSliding() const { return sliding; }
	bool	IsClosing() const { return closing; }
	int32_t GetRowCount() const { return rowCount; }
	int32_t GetRowSlot( int32_t row ) const { return row >= 0 && row < ROWS ? rowSlots[row] : -1; }
	// The HUD's button: opens when hidden, starts closing when open, nothing while sliding.
	void	Toggle();
	// The children at their places for a progress 0 (closed) to 1 (open).
	void	SetSlidePosition( float progress );
	// Every image showing a member of the four side pairs shows the side's member (side 1 the first).
	void	ShowSideImages( int32_t side );

private:
	struct Place {
		Q_Control *control;
		float	   x, y;
	};
	uint32_t Now() const;
	void	 ShowSendToggles( bool shown );

	std::vector<Place> places;
	int32_t			   rowCount = 0;
	int32_t			   rowSlots[ROWS] = {};
	bool			   sliding = false;
	bool			   closing = false;
	uint32_t		   slideStart = 0, slideEnd = 0;
};

extern InGameVideoOptions g_InGameVideoOptions;
extern PlayerSlideOut	  g_PlayerSlideOut;

#endif

/*
===============================================================================

	SidePageViewer

	State 48 over the running game: two full-screen pages of the local
	side (good: states 51 and 53, evil: 52 and 54) one at a time, with
	Previous, Next and Close. Closing, or Escape on the viewer or a page,
	leaves both and returns to the in-game menu with the HUD shown again.

===============================================================================
*/

class SidePageViewer : public UiWindow {
public:
	static constexpr int32_t CAPTION = 1706, PICTURE = 1599, CLOSE = 1408, PREVIOUS = 1410, NEXT = 1411, PAGES = 2;

	void	OnInit() override;
	void	OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool	OnEscapeKey( uint32_t modifiers ) override;
	void	ShowNextPage();
	void	ShowPreviousPage();
	// Leaves the page and the viewer; stopCursor: the viewer's own close also stops the menu cursor.
	void	Close( bool stopCursor );
	int32_t GetPageState() const { return pages[position]; }
	int32_t GetCaptionId() const { return captions[position]; }

private:
	void ShowPage();

	int32_t pages[PAGES] = { 51, 53 };
	int32_t captions[PAGES] = { 51, 53 };
	int32_t position = 0;
};

// One page of the viewer: its template is the page; Escape closes the viewer.
class SidePageScreen : public UiWindow {
public:
	void OnInit() override {}
	void Update( uint32_t ) override {}
	void OnCommand( int32_t, Q_Control *, uint32_t ) override {}
	bool OnEscapeKey( uint32_t modifiers ) override;
};

extern SidePageViewer g_SidePageViewer;
extern SidePageScreen g_SidePageScreens[4]; // states 51 to 54
