#include "hud/GameMouse.h"

GameMouse g_GameMouse;

/*
================
GameMouse::Init
================
*/
bool GameMouse::Init() {
	initialised = true;
	return true;
}

/*
================
GameMouse::Kill
================
*/
void GameMouse::Kill() {
	initialised = false;
}
