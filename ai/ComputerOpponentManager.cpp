#include "ai/ComputerOpponentManager.h"

ComputerOpponentManager g_ComputerOpponentManager;

/*
================
ComputerOpponentManager::Init
================
*/
bool ComputerOpponentManager::Init() {
	initialised = true;
	return true;
}

/*
================
ComputerOpponentManager::Kill
================
*/
void ComputerOpponentManager::Kill() {
	initialised = false;
}
