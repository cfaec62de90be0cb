#include "terrain/WeatherSystem.h"

WeatherSystem g_WeatherSystem;

/*
================
WeatherSystem::Init
================
*/
bool WeatherSystem::Init() {
	initialised = true;
	return true;
}

/*
================
WeatherSystem::Kill
================
*/
void WeatherSystem::Kill() {
	initialised = false;
}
