#ifndef MENUS_INGAMESCREENS_H
#define MENUS_INGAMESCREENS_H

#include <cstdint>
#include <vector>

#include "base/Q_Color.h"
#include "base/Q_PathString.h"
#include "base/Q_String.h"
#include "menus/SaveFolderList.h"
#include "ui/UiWindow.h"

class Q_ComboControl;
class Q_ListControl;
struct Objective;

/*
===============================================================================

	In-game screen services

	What the in-game screens reach beyond the menus: saving and opening a
	game, the profiles, the game mouse and the game's restart. Null entries
	do nothing (queries answer false or none).

===============================================================================
*/

struct InGameMenuServices {
	bool ( *saveGame )( const Q_String &path ) = nullptr;
	// Starts loading the saved game; false when it does not start.
	bool ( *openSavedGame )( const Q_String &path ) = nullptr;
	// The name of the n-th profile in the profile manager's order; false past the end.
	bool ( *getProfileName )( uint32_t index, Q_String &out ) = nullptr;
	bool ( *getLastProfileName )( Q_String &out ) = nullptr;
	void ( *setGameMouseEnabled )( bool enabled ) = nullptr;
	// The restart: the start-up replay path emptied, the recorder finished, the game shut down, a new seed
	// from the tick count, application state 6.
	void ( *restartGame )() = nullptr;
};
extern InGameMenuServices g_InGameMenuServices;

// The path of the saved game being loaded from the in-game load screen.
extern Q_PathString g_LoadGamePath;

// Fills a profile drop-down with every profile and lists the line of the last used one (exact match); -1 none.
int32_t FillProfileDropDown( Q_ComboControl *dropDown );

/*
===============================================================================

	InGameMenu

	The menu over a running game (state 44). Outside network games it
	pauses the game clock, the streamed sounds and the game mouse; Resume
	and Escape lift that. Save, load and mission end are disabled; a network
	game also greys the restart and the objectives.

===============================================================================
*/

class InGameMenu : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 63;
	static constexpr int32_t DISPLAY = 1074, LOAD = 1075, SAVE = 1076, MISSION_END = 1077, RESTART = 1078, GAME_OVER = 1079,
							 OBJECTIVES = 1080, RESUME = 1404, EMBLEM = 1707, SIDE_IMAGE = 1580;
	static constexpr int32_t BUTTONS[8] = { DISPLAY, LOAD, SAVE, MISSION_END, RESTART, GAME_OVER, OBJECTIVES, RESUME };
	static constexpr int32_t RESTART_QUESTION = 5200;

	void OnInit() override;
	void Update( uint32_t ) override {}
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;
	void Resume();

	bool		   HasPaused() const { return paused; }
	const Q_Color &GetSideColor() const { return sideColor; }

private:
	void SetButtonColor( Q_Control *control, const Q_Color &color );

	Q_Color sideColor;
	bool	paused = false;
};

/*
===============================================================================

	InGameSaveScreen and InGameLoadScreen

	The saves of a profile's folder (base directory + "\Saves\" + profile),
	one row each, newest first. The save screen writes the running game
	under a typed name; the load screen opens or deletes the chosen row's
	own file.

===============================================================================
*/

class InGameSaveScreen : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 66;
	static constexpr int32_t TABLE = 834, SAVE = 1399, BACK = 1400, NAME = 768, PROFILES = 1485;
	static constexpr int32_t MESSAGE_SAVED = 250, MESSAGE_BAD_NAME = 251, MESSAGE_FAILED = 252, QUESTION_OVERWRITE = 4900;

	void OnInit() override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	bool OnReturnKey( uint32_t modifiers ) override;
	void ListSaves( int32_t line );
	bool TrySave();
	bool WriteSave();
	bool BuildPath( Q_String &path ) const;

	const SaveFolderList &GetListing() const { return listing; }
	void				  SetName( const Q_String &name );
	// The message or question the screen showed last (-1 none): the tests' view.
	int32_t				  GetLastMessage() const { return lastMessage; }

private:
	bool FolderOfLine( Q_String &folder ) const;
	void Show( int32_t message, void ( *onOk )() );

	SaveFolderList listing;
	int32_t		   lastMessage = -1;
};

class InGameLoadScreen : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 62;
	static constexpr int32_t TABLE = 835, LOAD = 1401, DELETE = 1402, BACK = 1403, PROFILES = 1486;
	static constexpr int32_t QUESTION_DELETE = 293;

	void OnInit() override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	void ListSaves( int32_t line );
	void LoadSelected();
	void DeleteSelected();
	void ApplySide( int32_t side );

	const SaveFolderList &GetListing() const { return listing; }

private:
	bool FolderOfLine( Q_String &folder ) const;

	SaveFolderList listing;
	Q_String	   folder;
};

/*
===============================================================================

	ObjectivesLog

	Three views: the objective tree (with a description pane), the hints
	given so far and the dialogue lines spoken so far. Opened from the
	in-game menu it leaves the pause to the menu; opened otherwise it pauses
	by itself, outside network games only.

===============================================================================
*/

// One line of the objective list.
struct ObjectiveLine {
	std::u16string	 text;
	bool			 coloured = false; // else the list's default colour
	Q_Color			 color;
	const Objective *node = nullptr; // null: the gap after a top-level objective
};

// The tree under the root (not shown itself) as the list shows it; getText gives a title (false: empty).
void FillObjectiveLines( const Objective			*root, bool ( *getText )( int32_t id, Q_String &out ),
						 std::vector<ObjectiveLine> &out );

class ObjectivesLog : public UiWindow {
public:
	static constexpr int32_t LAYOUT = 64;
	static constexpr int32_t SIDE_IMAGE = 1883, TAB_OBJECTIVES = 1884, TAB_HINTS = 1885, TAB_DIALOGUE = 1886, CLOSE = 1887,
							 TITLE = 1890, DESCRIPTION = 1891, DIALOGUE = 1892, HINTS = 1893, OBJECTIVES = 1894;
	enum View : int32_t {
		VIEW_OBJECTIVES,
		VIEW_HINTS,
		VIEW_DIALOGUE
	};

	bool Create( int32_t layout ) override;
	void OnInit() override;
	void OnExit() override;
	void OnCommand( int32_t code, Q_Control *control, uint32_t value ) override;
	void Update( uint32_t time ) override;
	bool OnEscapeKey( uint32_t modifiers ) override;
	void Close();

	void AddObjectiveCaption( const Q_String &text ) { captions.push_back( text ); }
	void AddObjectiveText( const Q_String &text ) { objectiveTexts.push_back( text ); }
	void AddDialogueLine( const Q_String &text ) { dialogue.push_back( text ); }
	void AddHint( const Q_String &text ) { hints.push_back( text ); }
	void ClearLists();

	bool							  openedFromMenu = false;
	View							  GetView() const { return view; }
	int32_t							  GetSelectedLine() const { return selectedLine; }
	bool							  HasPaused() const { return paused; }
	const std::vector<ObjectiveLine> &GetLines() const { return lines; }

private:
	void SelectLine( int32_t line );

	std::vector<Q_String>	   captions, objectiveTexts, dialogue, hints;
	std::vector<ObjectiveLine> lines;
	View					   view = VIEW_OBJECTIVES;
	int32_t					   selectedLine = 0;
	bool					   paused = false;
};

extern InGameMenu		g_InGameMenu;
extern InGameSaveScreen g_InGameSaveScreen;
extern InGameLoadScreen g_InGameLoadScreen;
extern ObjectivesLog	g_ObjectivesLog;

// The game-menu key's entry (Escape in the game): opens the in-game menu as the console's button does, only
// while a game runs with no menu state and no other window over the HUD; true when it opened.
bool OpenInGameMenuFromKey();
// Whether the key would open it now (the key's handler asks before the windows see the key).
bool CanOpenInGameMenuFromKey();

#endif
