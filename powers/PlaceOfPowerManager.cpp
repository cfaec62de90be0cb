#include "powers/PlaceOfPowerManager.h"

PlaceOfPowerManager g_PlaceOfPowerManager;

/*
================
PlaceOfPowerManager::Init
================
*/
bool PlaceOfPowerManager::Init() {
	initialised = true;
	return true;
}

/*
================
PlaceOfPowerManager::Kill
================
*/
void PlaceOfPowerManager::Kill() {
	initialised = false;
}
