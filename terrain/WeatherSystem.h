#ifndef TERRAIN_WEATHERSYSTEM_H
#define TERRAIN_WEATHERSYSTEM_H

/*
===============================================================================

	WeatherSystem

	The set-up state of the weather, clouds and sky. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

class WeatherSystem {
public:
	WeatherSystem() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool Init();
	// Frees what Init made; safe when not set up.
	void Kill();
	bool IsInitialised() const { return initialised; }

private:
	bool initialised;
};

extern WeatherSystem g_WeatherSystem;

#endif
