#include "units/BallisticArc.h"

#include "app/GameClock.h"
#include "base/Q_Timer.h"
#include "units/UnitGround.h"

void BallisticArc::ClearFlight() {
	startSpeed = 0.0f;
	startTime = 0;
	duration = 0;
}

void BallisticArc::Reset() {
	startSpeed = 0.0f;
	startHeight = 0.0f;
	startTime = 0;
	duration = 0;
}

void BallisticArc::Start( uint32_t start, const Q_Vector &position, const Q_Vector &velocity, uint32_t durationMs ) {
	startSpeed = velocity.z;
	startHeight = position.z;
	startTime = start;
	duration = durationMs;
}

/*
================
BallisticArc::SolveLanding

Steps of 100 ms until the terrain under the probe point meets the arc. Terrain that never rises to the arc
(a launch far above the ground, or off a cliff into nothing) would step forever: after 60 s of flight the
unit lands where the search stands.
================
*/
void BallisticArc::SolveLanding( uint32_t start, const Q_Vector &position, const Q_Vector &velocity ) {
	startSpeed = velocity.z;
	startHeight = position.z;
	startTime = start;
	duration = 0;
	for ( uint32_t pass = 0; pass < MAX_LANDING_STEPS; pass++ ) {
		duration += LANDING_STEP_MS;
		const float t = static_cast<float>( duration ) * 0.001f;
		const float z = t * velocity.z + position.z + ( 0.5f * -GRAVITY ) * t * t;
		const float px = position.x + velocity.x * t;
		const float py = position.y + velocity.y * t;
		const float h = UnitGroundHeight( px, py );
		if ( !( h < z ) ) {
			return;
		}
	}
}

float BallisticArc::HeightAtSeconds( float t ) const {
	return t * startSpeed + startHeight + ( 0.5f * -GRAVITY ) * t * t;
}

bool BallisticArc::GetHeightAt( uint32_t time, float &height ) const {
	const uint32_t e = Q_Timer::DifferenceMilliseconds( startTime, time );
	if ( e >= duration ) {
		return false;
	}
	height = HeightAtSeconds( static_cast<float>( e ) * 0.001f );
	return true;
}

float BallisticArc::GetRemainingTime() const {
	return GetRemainingTimeAt( g_GameClock.GetGameTime() );
}

float BallisticArc::GetRemainingTimeAt( uint32_t now ) const {
	const uint32_t e = Q_Timer::DifferenceMilliseconds( startTime, now );
	return e < duration ? static_cast<float>( duration - e ) * 0.001f : 0.0f;
}
