#include "hud/OverlayPool.h"

OverlayPool g_OverlayPool;

/*
================
OverlayPool::Init
================
*/
bool OverlayPool::Init() {
	initialised = true;
	return true;
}

/*
================
OverlayPool::Kill
================
*/
void OverlayPool::Kill() {
	initialised = false;
}
