#include "audio/MoviePlayerPool.h"

MoviePlayerPool g_MoviePlayerPool;

/*
================
MoviePlayerPool::Init
================
*/
bool MoviePlayerPool::Init() {
	initialised = true;
	return true;
}

/*
================
MoviePlayerPool::Kill
================
*/
void MoviePlayerPool::Kill() {
	initialised = false;
}
