#ifndef WORLD_TIMEOFDAYSETUP_H
#define WORLD_TIMEOFDAYSETUP_H

#include "render/device/Q_LightManager.h"

/*
===============================================================================

	The time of day in the game

	Fills g_TimeOfDayServices from what the world has: terrain rays on the
	level terrain, the fog of war's colour and factor, the camera eye of the
	app services, view rays of the rasterizer and a directional sun light of
	the light manager. The ambient-sound and placed-effect switches stay
	unbound: nothing keeps the level's sounds or placed effects yet.

===============================================================================
*/

void	BindTimeOfDayServices();
void	UnbindTimeOfDayServices();
// The sun light the services created; null without one.
HQLIGHT GetSunLightHandle();

#endif
