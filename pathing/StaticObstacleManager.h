#ifndef PATHING_STATICOBSTACLEMANAGER_H
#define PATHING_STATICOBSTACLEMANAGER_H

/*
===============================================================================

	StaticObstacleManager

	The set-up state of the static obstacles. Start-up sets it up and shutdown kills
	it; what it holds comes with the rest of its subsystem.

===============================================================================
*/

#include <cstdint>

#include "base/Q_Vector.h"

class StaticObstacle;
struct CollisionTriangle;

class StaticObstacleManager {
public:
	StaticObstacleManager() : initialised( false ) {}

	// Sets the manager up; true when it is set up.
	bool			   Init();
	// Frees what Init made; safe when not set up.
	void			   Kill();
	bool			   IsInitialised() const { return initialised; }
	// The surface triangle of the obstacle with the id under the position for the surface bit; null when none.
	CollisionTriangle *FindSurfaceTriangle( int32_t obstacleId, const Q_Vector &position, uint32_t surfaceBit ) const;
	// The obstacle whose top lies under the position for the surface bit; null when none.
	StaticObstacle	  *FindObstacleAt( const Q_Vector &position, uint32_t surfaceBit ) const;

private:
	bool initialised;
};

extern StaticObstacleManager g_StaticObstacleManager;

#endif
