#ifndef UNITS_DAMAGEOVERTIME_H
#define UNITS_DAMAGEOVERTIME_H

#include <cstdint>

#include "base/Q_Vector.h"

// One lasting effect of a weapon on a unit (burning, poison): kept in the unit's list in insertion order.
struct DamageOverTimeEntry {
	static constexpr uint32_t ENDLESS = 0xFFFFFFFFu;

	float	 rate = 0.0f;  // damage per second now
	float	 decay = 0.0f; // fall of the rate per second while it decays
	uint32_t start = 0;	   // step time from which it acts; ENDLESS: never (queued behind an endless entry)
	uint32_t duration = 0; // ms; ENDLESS until removed otherwise
	uint32_t lastTick = 0;
	uint8_t	 decays = 0;
	int32_t	 kind = -1;					 // the damage-over-time type
	uint32_t sourceHandle = 0xFFFFFFFFu; // the unit or building that caused it
	int32_t	 sourcePlayer = -1;
	Q_Vector position; // where the unit stood when it was made; power is credited from here
};

#endif
