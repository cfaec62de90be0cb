#include "hud/GameInterface.h"

#include "units/BuildButtonSlots.h"

GameInterface g_GameInterface;

/*
================
GameInterface::Init
================
*/
bool GameInterface::Init() {
	g_BuildButtonSlots.SetDefaults();
	initialised = true;
	return true;
}

/*
================
GameInterface::Kill
================
*/
void GameInterface::Kill() {
	initialised = false;
	enabled = 0;
	inGame = 0;
}
