#include "buildings/CatapultManager.h"

CatapultManager g_CatapultManager;

/*
================
CatapultManager::Init
================
*/
bool CatapultManager::Init() {
	initialised = true;
	return true;
}

/*
================
CatapultManager::Kill
================
*/
void CatapultManager::Kill() {
	initialised = false;
}
