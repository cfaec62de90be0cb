#include "script/LevelScriptData.h"

LevelScriptData g_LevelScriptData;

/*
================
LevelScriptData::Init
================
*/
bool LevelScriptData::Init() {
	initialised = true;
	return true;
}

/*
================
LevelScriptData::Kill
================
*/
void LevelScriptData::Kill() {
	initialised = false;
}
