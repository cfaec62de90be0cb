// The flights and the cheer the unit's behaviour states start.

#include "app/GameClock.h"
#include "base/Q_Timer.h"
#include "pathing/data/CollisionMesh.h"
#include "units/Unit.h"
#include "units/UnitGround.h"

/*
================
Unit::StartThrow

The arc carries the height; the slide moves (v.x T, v.y T) over the same span, T the flight in seconds.
================
*/
void Unit::StartThrow( const Q_Vector &velocity, uint32_t durationMs, uint32_t startTime ) {
	ballisticArc.Start( startTime, position, velocity, durationMs );
	const float t = static_cast<float>( durationMs ) * 0.001f;
	slideDisplacement.Start( Q_Vector( velocity.x * t, velocity.y * t, 0.0f, 1.0f ), startTime, durationMs );
}

/*
================
Unit::StartFall
================
*/
void Unit::StartFall( const Q_Vector &velocity, uint32_t startTime ) {
	ballisticArc.SolveLanding( startTime, position, velocity );
	const float t = ballisticArc.GetDuration();
	if ( t > 0.0f ) {
		slideDisplacement.Start( Q_Vector( velocity.x * t, velocity.y * t, 0.0f, 1.0f ), startTime, static_cast<uint32_t>( t * 1000.0f ) );
	}
}

uint32_t Unit::GetFlightTimeLeft() const {
	const uint32_t e = Q_Timer::DifferenceMilliseconds( ballisticArc.startTime, g_GameClock.GetGameTime() );
	return e < ballisticArc.duration ? ballisticArc.duration - e : 0u;
}

/*
================
Unit::UpdateHeightFromArc

The arc's height while it lasts; then the surface the unit stands on, or the terrain.
================
*/
void Unit::UpdateHeightFromArc() {
	float h = 0.0f;
	if ( ballisticArc.GetHeightAt( g_GameClock.GetGameTime(), h ) ) {
		position.z = h;
	} else if ( pathRequest.onObstacle && pathRequest.surfaceTriangle != nullptr ) {
		position.z = pathRequest.surfaceTriangle->GetHeightAt( position );
	} else {
		position.z = UnitGroundHeight( position.x, position.y );
	}
}

/*
================
Unit::TryCheer
================
*/
bool Unit::TryCheer() {
	if ( !IsIdle() || canCry == 0 ) {
		return false;
	}
	cryCount++;
	lastCryTime = g_GameClock.GetGameTime();
	criedThisRound = 1;
	return true;
}
