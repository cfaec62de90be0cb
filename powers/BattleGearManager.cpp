#include "powers/BattleGearManager.h"

BattleGearManager g_BattleGearManager;

/*
================
BattleGearManager::Init
================
*/
bool BattleGearManager::Init() {
	initialised = true;
	return true;
}

/*
================
BattleGearManager::Kill
================
*/
void BattleGearManager::Kill() {
	initialised = false;
}
