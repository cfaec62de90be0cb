#ifndef WORLD_TIMEOFDAYSTATE_H
#define WORLD_TIMEOFDAYSTATE_H

/*
===============================================================================

	Time of day in the state hash

	The time of day lives below the application layer, so its simulation
	fields join the hash through this contributor: time, windows, the change
	state, colours and intensities.

===============================================================================
*/

// Registers g_TimeOfDay's state under its key; false when the key is taken.
bool RegisterTimeOfDayState();
void UnregisterTimeOfDayState();

#endif
