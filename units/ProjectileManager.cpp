#include "units/ProjectileManager.h"

ProjectileManager g_ProjectileManager;

/*
================
ProjectileManager::Init
================
*/
bool ProjectileManager::Init() {
	initialised = true;
	return true;
}

/*
================
ProjectileManager::Kill
================
*/
void ProjectileManager::Kill() {
	initialised = false;
}
