#include "effects/EffectInstanceManager.h"

EffectInstanceManager g_EffectInstanceManager;

/*
================
EffectInstanceManager::Init
================
*/
bool EffectInstanceManager::Init() {
	initialised = true;
	return true;
}

/*
================
EffectInstanceManager::Kill
================
*/
void EffectInstanceManager::Kill() {
	initialised = false;
}
