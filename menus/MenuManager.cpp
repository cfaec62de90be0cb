#include "menus/MenuManager.h"

MenuManager g_MenuManager;

/*
================
FreezeMenuCursor
================
*/
void FreezeMenuCursor() {
	g_MenuManager.FreezeCursor();
}

/*
================
UnfreezeMenuCursor
================
*/
void UnfreezeMenuCursor() {
	g_MenuManager.UnfreezeCursor();
}
