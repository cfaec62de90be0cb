#include "world/VisualObjectManager.h"

VisualObjectManager g_VisualObjectManager;

/*
================
VisualObjectManager::Init
================
*/
bool VisualObjectManager::Init() {
	initialised = true;
	return true;
}

/*
================
VisualObjectManager::Kill
================
*/
void VisualObjectManager::Kill() {
	initialised = false;
}
