#include "hud/GameInterface.h"

GameInterface g_GameInterface;

/*
================
GameInterface::Init
================
*/
bool GameInterface::Init() {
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
