#include "script/ScriptThreadScheduler.h"

ScriptThreadScheduler g_ScriptThreadScheduler;

/*
================
ScriptThreadScheduler::Init
================
*/
bool ScriptThreadScheduler::Init() {
	initialised = true;
	return true;
}

/*
================
ScriptThreadScheduler::Kill
================
*/
void ScriptThreadScheduler::Kill() {
	initialised = false;
}
