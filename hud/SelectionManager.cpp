#include "hud/SelectionManager.h"

SelectionManager g_SelectionManager;

/*
================
SelectionManager::Init
================
*/
bool SelectionManager::Init() {
	initialised = true;
	return true;
}

/*
================
SelectionManager::Kill
================
*/
void SelectionManager::Kill() {
	initialised = false;
}
