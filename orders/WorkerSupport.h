#ifndef ORDERS_WORKERSUPPORT_H
#define ORDERS_WORKERSUPPORT_H

#include <cstdint>

#include "base/Q_Quaternion.h"
#include "base/Q_Vector.h"

class Object;
class Unit;

/*
===============================================================================

	Worker support

	What the construction, harvesting, mining and healing handlers share:
	the owner's sight, the two switches of the services, the placement's
	footprint square and angle, and the deposit values. Site and target
	visibility is always the owner's, never the local player's.

===============================================================================
*/

namespace WorkerSupport {

inline float DistanceSquaredXY( const Q_Vector &a, const Q_Vector &b ) {
	return a.DistanceSquared2D( b );
}

// The unit plays the game animation as its type maps it.
bool  IsPlaying( const Unit *unit, int32_t animation );
bool  IsPointVisibleTo( int32_t player, float x, float y );
bool  IsCostRuleOn();
bool  IsInstantBuildOn();
// Half side of the type's footprint made square: max(ex, ey) + 0.5.
float FootprintHalfSide( int32_t buildingType );
// The rotation's angle about z, negated for a downward axis.
float PlacementAngle( const Q_Quaternion &rotation );
// The four corners of the square of half side s around position are visible to player.
bool  IsSiteVisible( int32_t player, const Q_Vector &position, float s );

} // namespace WorkerSupport

// Registers the construction, harvesting and mining orders and the healing and building suborders.
void RegisterWorkerHandlers();
void RegisterWorkerSuborderHandlers();

#endif
