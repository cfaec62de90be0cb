#ifndef HUD_INFOPANEL_H
#define HUD_INFOPANEL_H

#include <cstdint>

#include "base/Q_String.h"
#include "ui/UiWindow.h"

class Q_Control;

// What a description box shows for one thing, answered by the game (texts, costs, the local player's stock).
struct InfoDescription {
	Q_String title;
	Q_String description;
	Q_String extra;		  // the hero's remembered-level line
	Q_String requirement; // missing prerequisite names, or a battle gear's duration line
	bool	 hasCosts = false;
	int32_t	 costs[3] = { 0, 0, 0 };
	int32_t	 stock[3] = { 0, 0, 0 }; // food, ore, power held
	// Unit fills: cost 3 is population against the usable capacity and the population in use.
	bool	 population = false;
	int32_t	 populationUsed = 0, populationCapacity = 0;
	int32_t	 costIcons[3] = { -1, -1, -1 };
};

// clang-format off
struct InfoPanelServices {
	uint32_t ( *getTickCount )();
	int32_t	 ( *getLocalPlayer )();	// -1: no local player
	// Content 1..8 (see InfoSubPanel) and its id; false: nothing known, the box stays hidden.
	bool	 ( *describe )( int32_t content, int32_t id, int32_t flags, InfoDescription &out );
	// Interface text by id (table 73); false: no such row.
	bool	 ( *getText )( int32_t id, Q_String &out );
	// An interface UV animation for an image control's skin.
	void	 ( *setImage )( Q_Control *control, int32_t animation );
};
// clang-format on

extern InfoPanelServices g_InfoPanelServices;

/*
===============================================================================

	InfoSubPanel

	One description box of the information panel: 23 controls of the
	panel's template (kind 0 for the console's own buttons, kind 1 for the
	command card), stacked in rows under the header and moved so that the
	box's bottom stays at 0.7239583 of the screen height.

===============================================================================
*/

class InfoSubPanel {
public:
	static constexpr int32_t CONTROLS = 23;
	static constexpr float	 BOTTOM = 0.7239583f;
	static constexpr float	 MIN_HEIGHT = 0.2f;

	enum : int32_t {
		CONTENT_NONE = -1,
		CONTENT_COMMAND = 0,
		CONTENT_GEAR = 1,
		CONTENT_BUILDING = 2,
		CONTENT_UNIT = 3,
		CONTENT_HERO = 4,
		CONTENT_TECHNIQUE = 5,
		CONTENT_OBJECT = 6,
		CONTENT_PLACE_OF_POWER = 7,
		CONTENT_SPELL = 8,
	};

	// The template ids of the 23 controls by kind.
	static const int32_t CONTROL_IDS[2][CONTROLS];

	bool	   Init( UiWindow *window, int32_t kind );
	bool	   IsCreated() const { return created; }
	void	   SetSide( int32_t side );
	int32_t	   GetSide() const { return side; }
	void	   HideAll();
	void	   MoveTop( float top );
	int32_t	   GetContent() const { return content; }
	Q_Control *GetControl( int32_t index ) const { return index >= 0 && index < CONTROLS ? controls[index] : nullptr; }

	// Command type 0..24 with its title and description texts.
	void ShowCommand( int32_t type );
	// Any other content through the game's description; flags: the technique's show-costs (1), the battle
	// gear's purchased (1), purchase (2) and use (4) costs.
	void Show( int32_t content, int32_t id, int32_t flags );

	// The title and description text ids of a command type; false outside 0..24.
	static bool CommandTexts( int32_t type, int32_t &title, int32_t &description );
	// The cost colour rule: red when the stock is below the amount; population: red when the cost is not 0 and
	// the capacity is below the population in use plus the cost.
	static bool IsCostShort( int32_t amount, int32_t stock );
	static bool IsPopulationShort( int32_t cost, int32_t used, int32_t capacity );

	// Control index by role (c15 .. c37 are 0 .. 22).
	enum : int32_t {
		C_BACK = 0,
		C_DECOR,
		C_TITLE,
		C_EXTRA_ICON,
		C_EXTRA,
		C_COST1_FRAME,
		C_COST1_ICON,
		C_COST1_SEP,
		C_COST1,
		C_COST2_FRAME,
		C_COST2_ICON,
		C_COST2_SEP,
		C_COST2,
		C_COST3_FRAME,
		C_COST3_ICON,
		C_COST3_SEP,
		C_COST3,
		C_REQ_DIVIDER,
		C_REQ_LABEL,
		C_REQ,
		C_DESC_DIVIDER,
		C_DESC_LABEL,
		C_DESC,
	};

	// Layout of the box: the rows shown in order after the header, then the description.
	void  Layout( bool extraRow, int32_t costRow, bool requirementRow );
	float GetTop() const;
	float GetHeight() const { return height; }

private:
	bool	   created = false;
	int32_t	   kind = -1;
	int32_t	   side = 0;
	int32_t	   content = CONTENT_NONE;
	int32_t	   shownId[9] = { -1, -1, -1, -1, -1, 0, 0, 0, 0 };
	Q_Control *controls[CONTROLS] = {};
	float	   rowOffsets[3] = { 0.0f, 0.0f, 0.0f };
	float	   height = 0.0f;

	void SetText( int32_t index, const Q_String &text );
	void SetTextById( int32_t index, int32_t textId );
	void SetCost( int32_t index, int32_t amount, bool red );
	void MoveRow( int32_t first, int32_t last, float top );
	void ShowRow( int32_t first, int32_t last );
};

/*
===============================================================================

	InfoPanel

	The HUD window of layout 10: the console's show calls of a frame ask
	for a box, Update decides whether boxes may show (after 750 ms of
	hovering; at once when a new button is hovered within 250 ms of
	leaving the last) and hides both, so each frame's show call draws the
	box again. Takes no input.

===============================================================================
*/

class InfoPanel : public UiWindow {
public:
	static constexpr uint32_t HOVER_MS = 750;
	static constexpr uint32_t LEAVE_MS = 250;
	static constexpr int32_t  LAYOUT = 10;

	using UiWindow::Update;
	bool Create( int32_t layout ) override;
	// Looks up both boxes' controls and takes the window out of the input routing (Create does it).
	void InitSubPanels();
	void SetSide( int32_t side );
	// Once per frame before the show calls.
	void Update();
	// The timing step with a given tick count (Update reads the service's).
	void UpdateAt( uint32_t now );
	bool IsDescriptionVisible() const { return visible; }

	void ShowCommand( int32_t type );
	void ShowBuilding( int32_t type, bool consoleBox );
	void ShowUnit( int32_t type );
	void ShowHeroUnit( int32_t type );
	void ShowTechnique( int32_t type, bool showCosts );
	void ShowBattleGear( int32_t gear, bool purchased, bool purchase, bool use );
	void ShowGlobalSpell( int32_t type );
	void ShowGameplayEffect( int32_t type );
	void ShowPlaceOfPower( int32_t place );
	void ShowMapObject( int32_t type );

	InfoSubPanel &GetSubPanel( int32_t kind ) { return sub[kind == 0 ? 0 : 1]; }

private:
	InfoSubPanel sub[2];
	bool		 requested = false;
	bool		 visible = false;
	uint32_t	 hoverStart = 0;
	uint32_t	 leaveStart = 0;

	bool Request();
};

#endif
