#include "terrain/CorruptionSystem.h"

CorruptionSystem g_CorruptionSystem;

/*
================
CorruptionSystem::Init
================
*/
bool CorruptionSystem::Init() {
	initialised = true;
	return true;
}

/*
================
CorruptionSystem::Kill
================
*/
void CorruptionSystem::Kill() {
	initialised = false;
}
