#include "pathing/PathPool.h"

PathPool g_PathPool;

/*
================
PathPool::Init
================
*/
bool PathPool::Init() {
	initialised = true;
	return true;
}

/*
================
PathPool::Kill
================
*/
void PathPool::Kill() {
	initialised = false;
}
