/*
 * Holds a single set-up flag on one global object: Init raises it, Kill lowers it.
 */
#include "hud/ScreenSpriteList.h"

ScreenSpriteList g_ScreenSpriteList;

/*
================
ScreenSpriteList::Init
================
*/
bool ScreenSpriteList::Init() {
	initialised = true;
	return true;
}

/*
================
ScreenSpriteList::Kill
================
*/
void ScreenSpriteList::Kill() {
	initialised = false;
}
