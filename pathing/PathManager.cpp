#include "pathing/PathManager.h"

PathManager *g_PathManager = nullptr;

/*
================
PathManager::Init
================
*/
bool PathManager::Init() {
	initialised = true;
	return true;
}

/*
================
PathManager::Kill
================
*/
void PathManager::Kill() {
	initialised = false;
}
