/*
 * Holds only a flag: Init sets it and returns true, Kill clears it.
 */
#include "powers/MagicRadiusManager.h"

MagicRadiusManager g_MagicRadiusManager;

/*
================
MagicRadiusManager::Init
================
*/
bool MagicRadiusManager::Init() {
	initialised = true;
	return true;
}

/*
================
MagicRadiusManager::Kill
================
*/
void MagicRadiusManager::Kill() {
	initialised = false;
}
