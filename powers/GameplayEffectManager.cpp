#include "powers/GameplayEffectManager.h"

GameplayEffectManager g_GameplayEffectManager;

/*
================
GameplayEffectManager::Init
================
*/
bool GameplayEffectManager::Init() {
	initialised = true;
	return true;
}

/*
================
GameplayEffectManager::Kill
================
*/
void GameplayEffectManager::Kill() {
	initialised = false;
}
