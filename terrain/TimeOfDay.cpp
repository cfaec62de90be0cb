#include "terrain/TimeOfDay.h"

TimeOfDay g_TimeOfDay;

/*
================
TimeOfDay::Init
================
*/
bool TimeOfDay::Init() {
	initialised = true;
	return true;
}

/*
================
TimeOfDay::Kill
================
*/
void TimeOfDay::Kill() {
	initialised = false;
}
