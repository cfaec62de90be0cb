#include "script/ScriptManager.h"

ScriptManager g_ScriptManager;

/*
================
ScriptManager::Init
================
*/
bool ScriptManager::Init() {
	initialised = true;
	return true;
}

/*
================
ScriptManager::Kill
================
*/
void ScriptManager::Kill() {
	initialised = false;
}
