#include "powers/TechniqueManager.h"

TechniqueManager g_TechniqueManager;

/*
================
TechniqueManager::Init
================
*/
bool TechniqueManager::Init() {
	initialised = true;
	return true;
}

/*
================
TechniqueManager::Kill
================
*/
void TechniqueManager::Kill() {
	initialised = false;
}
