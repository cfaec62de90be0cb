#include "pathing/GroupMove.h"

GroupMove g_GroupMove;

/*
================
GroupMove::Init
================
*/
bool GroupMove::Init() {
	initialised = true;
	return true;
}

/*
================
GroupMove::Kill
================
*/
void GroupMove::Kill() {
	initialised = false;
}
