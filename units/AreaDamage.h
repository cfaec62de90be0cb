#ifndef UNITS_AREADAMAGE_H
#define UNITS_AREADAMAGE_H

#include <cstdint>

#include "base/Q_Vector.h"

class BaseObject;

/*
===============================================================================

	Area damage

	A weapon with an area radius hurts every unit, building and map object
	within it: units first, then the damaged units call for help (when there
	is an attacker), then buildings, then the three map-object indexes. The
	attacker's allies (its own player included) are spared; with the
	weapon's falloff flag a victim at squared distance d2 takes the damage
	times 1 - d2 / r2, clamped into 0..1, so a victim on the radius takes
	only the least damage of a hit. Distances are to the victim's position,
	in three dimensions.

===============================================================================
*/

// Nothing when damage is not above 0, the weapon has no row or its area radius is not above 0.
void ApplyAreaDamage( BaseObject *attacker, const Q_Vector &centre, float damage, int32_t weapon, uint32_t ms );

// The attacker's player: -1 without one or when released; a unit's player; a building's or object's owner.
int32_t GetAttackerPlayer( const BaseObject *attacker );

// Fills (or clears) the call for help of the projectile services with the units' own; the unit manager's
// Init and Kill call these.
void InstallUnitProjectileServices();
void RemoveUnitProjectileServices();

#endif
