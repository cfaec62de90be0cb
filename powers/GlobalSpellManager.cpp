#include "powers/GlobalSpellManager.h"

GlobalSpellManager g_GlobalSpellManager;

/*
================
GlobalSpellManager::Init
================
*/
bool GlobalSpellManager::Init() {
	initialised = true;
	return true;
}

/*
================
GlobalSpellManager::Kill
================
*/
void GlobalSpellManager::Kill() {
	initialised = false;
}
