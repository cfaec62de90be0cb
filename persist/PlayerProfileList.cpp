/*
 * Keeps a single flag that Init sets and Kill clears; neither call has any other effect.
 */
#include "persist/PlayerProfileList.h"

PlayerProfileList g_PlayerProfileList;

/*
================
PlayerProfileList::Init
================
*/
bool PlayerProfileList::Init() {
	initialised = true;
	return true;
}

/*
================
PlayerProfileList::Kill
================
*/
void PlayerProfileList::Kill() {
	initialised = false;
}
