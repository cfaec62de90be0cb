#include "hud/OverlayPrimitives.h"

OverlayPrimitives g_OverlayPrimitives;

/*
================
OverlayPrimitives::Init
================
*/
bool OverlayPrimitives::Init() {
	initialised = true;
	return true;
}

/*
================
OverlayPrimitives::Kill
================
*/
void OverlayPrimitives::Kill() {
	initialised = false;
}
