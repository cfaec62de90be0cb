/*
 * Hands out a displacement in portions proportional to the time passed, for simulation and drawing
 * separately. Start loads both cursors, AdvanceFrame runs the frame cursor ahead between steps,
 * and AdvanceStep then sets it back to the simulation's state.
 */
#include "units/TimedDisplacement.h"

#include "base/Q_Timer.h"

TimedDisplacement::TimedDisplacement()
	: remaining( 0.0f, 0.0f, 0.0f, 1.0f ), renderRemaining( 0.0f, 0.0f, 0.0f, 1.0f ), duration( 0 ), renderDuration( 0 ), lastUpdate( 0 ),
	  renderLastUpdate( 0 ) {}

void TimedDisplacement::Clear() {
	remaining.SetZero();
	renderRemaining.SetZero();
	duration = 0;
	renderDuration = 0;
	lastUpdate = 0;
	renderLastUpdate = 0;
}

void TimedDisplacement::Start( const Q_Vector &displacement, uint32_t start, uint32_t durationMs ) {
	remaining = displacement;
	renderRemaining = displacement;
	duration = durationMs;
	renderDuration = durationMs;
	lastUpdate = start;
	renderLastUpdate = start;
}

/*
================
TimedDisplacement::AdvanceStep

An advance past the end hands over the exact remainder and leaves both cursors idle.
================
*/
void TimedDisplacement::AdvanceStep( Q_Vector &out, uint32_t now ) {
	out.SetZero();
	if ( duration == 0 ) {
		return;
	}
	const uint32_t e = Q_Timer::DifferenceMilliseconds( lastUpdate, now );
	lastUpdate = now;
	renderLastUpdate = now;
	// The strict test sends an advance of exactly the duration through the code below, where f is
	// 1: the whole remainder goes out and duration becomes 0.
	if ( e > duration ) {
		out = remaining;
		Clear();
		return;
	}
	// The share is taken of what is left. With 10 over 100 ms, 25 ms gives 2.5 and leaves 7.5 over
	// 75; the next 25 ms gives a third of that, again 2.5.
	const float f = static_cast<float>( e ) / static_cast<float>( duration );
	out = remaining;
	out.x *= f;
	out.y *= f;
	out.z *= f;
	remaining.x -= out.x;
	remaining.y -= out.y;
	remaining.z -= out.z;
	duration -= e;
	renderRemaining = remaining;
	renderDuration = duration;
	renderLastUpdate = lastUpdate;
}

void TimedDisplacement::AdvanceFrame( Q_Vector &out, uint32_t now ) {
	out.SetZero();
	if ( renderDuration == 0 ) {
		return;
	}
	// Touches no step field, so drawing cannot alter the simulation.
	const uint32_t e = Q_Timer::DifferenceMilliseconds( renderLastUpdate, now );
	renderLastUpdate = now;
	if ( e > renderDuration ) {
		out = renderRemaining;
		renderRemaining.SetZero();
		renderDuration = 0;
		renderLastUpdate = 0;
		return;
	}
	const float f = static_cast<float>( e ) / static_cast<float>( renderDuration );
	out = renderRemaining;
	out.x *= f;
	out.y *= f;
	out.z *= f;
	renderRemaining.x -= out.x;
	renderRemaining.y -= out.y;
	renderRemaining.z -= out.z;
	renderDuration -= e;
}
