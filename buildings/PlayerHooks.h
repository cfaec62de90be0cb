#ifndef BUILDINGS_PLAYERHOOKS_H
#define BUILDINGS_PLAYERHOOKS_H

#include <cstdint>

/*
===============================================================================

	The players' hooks into buildings, units and pathing

	Fills the g_PlayerServices entries whose owners exist: the base-gone and
	food drop-off tests over the building pool, elimination (every building
	of the player loses its hit points, every unit is killed) and start
	marker path lengths through the path manager.

	Left unbound: the base buildings (no type field is known as the base
	flag), marking a player's units seen by all (units rebuild their seen
	bits from detection every step), notices, messages, the power hooks and
	the profile's battle gear.

===============================================================================
*/

// Building type 1 and the types it upgrades into: the base is gone when every living building
// of the slot is of this chain (a player without buildings qualifies).
bool IsPlayerBaseGone( int32_t slot );
// A living or rising building of a drop-off type of the player's side, or of a type along such a
// type's upgrade chain.
bool PlayerHasFoodDropOff( int32_t slot );
void EliminatePlayerObjects( int32_t slot );

void BindPlayerHooks();
void UnbindPlayerHooks();

#endif
