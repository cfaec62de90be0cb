#ifndef POWERS_POWERSSERVICES_H
#define POWERS_POWERSSERVICES_H

#include <cstdint>

#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"

class Unit;
struct TargetCircleLook;

/*
===============================================================================

	Presentation services of the powers

	What the gameplay effects show and play: visual effects (one-shot or
	kept by handle), 3D sounds, decals, model attachments and the rate of
	recharge icons. The presentation folders fill the table at start-up; a
	null entry shows nothing. Nothing here feeds the simulation: a kept
	handle is only ever handed back to the same table.

===============================================================================
*/

// clang-format off
struct PowersServices {
	// a self-releasing visual effect at a position and orientation, or attached to a unit (follow: moves with it)
	void		( *playVisualEffect )( int32_t type, const Q_Vector &position, const Q_Quaternion &orientation );
	void		( *playAttachedVisualEffect )( int32_t type, Unit *unit, const Q_Vector &offset, const Q_Quaternion &rotation, bool follow );
	// a kept visual effect: its handle (0 none); placed once, or following a unit
	uint32_t	( *startVisualEffect )( int32_t type, const Q_Vector &position, const Q_Quaternion &orientation );
	uint32_t	( *startAttachedVisualEffect )( int32_t type, Unit *unit, const Q_Vector &offset, const Q_Quaternion &rotation, bool follow );
	// stops a kept effect and lets it release itself when finished
	void		( *killVisualEffect )( uint32_t handle );
	void		( *playSound3D )( int32_t sound, const Q_Vector &position, float minimumDistance, float maximumDistance );
	void		( *placeDecal )( int32_t decalType, const Q_Vector &position );
	// a model attachment on a unit (null none) and its removal
	void	   *( *attachModel )( Unit *unit, int32_t model, int32_t attachmentPoint, float opacity );
	void		( *removeModel )( Unit *unit, void *attachment );
	// the rate of a unit's battle-gear recharge icons
	void		( *setIconRate )( Unit *unit, float rate );
	// the rate of one recharge icon sprite (0 none)
	void		( *setRechargeIconRate )( uint32_t sprite, float rate );
	// the battle gear's target circle: drawn this frame in its one-decal pool, or released
	void		( *drawTargetCircle )( const TargetCircleLook &look );
	void		( *releaseTargetCircle )();
	// the ground point under the game mouse; false when there is none
	bool		( *getCursorGroundPoint )( Q_Vector &out );
	// a global spell's decal (0 none) and its fade-out from now
	uint32_t	( *createSpellDecal )( int32_t decalType, const Q_Vector &position );
	void		( *fadeSpellDecal )( uint32_t decal );
	// a drawn model of a map object placed for this frame, hidden where the local player does not see
	void		( *placeDrawnObject )( uint32_t objectHandle, const Q_Vector &position, const Q_Quaternion &heading, bool visible );
	// a place of power's host (building or map object handle) shows its owner's colour (-1: none)
	void		( *showPlaceOfPowerOwner )( uint32_t hostHandle, int32_t owner );
};
// clang-format on

extern PowersServices g_PowersServices;

#endif
