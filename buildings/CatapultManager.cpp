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

/*
================
CatapultManager::Register
================
*/
CatapultController *CatapultManager::Register( Building * ) {
	return nullptr;
}

/*
================
CatapultManager::Unregister
================
*/
void CatapultManager::Unregister( CatapultController * ) {}
