#include "ai/ComputerProfileList.h"

ComputerProfileList g_ComputerProfileList;

/*
================
ComputerProfileList::Init
================
*/
bool ComputerProfileList::Init() {
	initialised = true;
	return true;
}

/*
================
ComputerProfileList::Kill
================
*/
void ComputerProfileList::Kill() {
	initialised = false;
}
