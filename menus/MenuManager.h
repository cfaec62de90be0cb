#ifndef MENUS_MENUMANAGER_H
#define MENUS_MENUMANAGER_H

#include <cstdint>

/*
===============================================================================

	MenuManager

	The front-end menus. The frame asks whether a menu screen of either
	class shows (over the 3D menu scene, or full screen) to choose its render
	path; none shows until the menu screens exist. The menus' mouse cursor
	is frozen while a game loads and after it ends.

===============================================================================
*/

class MenuManager {
public:
	MenuManager() : menuState( -1 ), cursorFrozen( false ) {}

	bool	IsSceneMenuState() const { return false; }
	bool	IsPlainMenuState() const { return false; }
	// Enters the menu state.
	void	EnterState( int32_t state ) { menuState = state; }
	int32_t GetState() const { return menuState; }
	// Runs the queued actions of the kind; none are queued yet.
	void	RunQueuedActions( int32_t kind ) { (void)kind; }
	void	FreezeCursor() { cursorFrozen = true; }
	void	UnfreezeCursor() { cursorFrozen = false; }
	bool	IsCursorFrozen() const { return cursorFrozen; }
	// Back to the state at program start.
	void	Reset() {
		   menuState = -1;
		   cursorFrozen = false;
	}

private:
	int32_t menuState;
	bool	cursorFrozen;
};

extern MenuManager g_MenuManager;

// Sets (clears) the frozen flag of the menus' mouse cursor.
void FreezeMenuCursor();
void UnfreezeMenuCursor();

#endif
