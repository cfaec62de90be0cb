#ifndef ORDERS_GROUPCHEER_H
#define ORDERS_GROUPCHEER_H

#include <cstdint>

/*
===============================================================================

	GroupCheer

	Close groups of a player's selected units cheer: each with enough
	selected companions nearby plays its cheer animation after a random
	delay (stream 9), and the group answers with the side's cheer sound, a
	response voice and a group sound per unit type. No state of its own. The
	animations are simulation events; the voices and sounds play locally.

===============================================================================
*/

namespace GroupCheer {

// The most selected units walked in one run (the selection's size).
constexpr int32_t MAX_SELECTED = 100;

void Run( int32_t player );
// A unit-animation event at game time t (at once, on an idle unit only, when t is 0).
void ScheduleCheerAnimation( uint32_t handle, uint32_t t );
void PlayResponseVoice( int32_t unitType, int32_t count, float volume, uint32_t delayMs );
void PlayGroupSound( int32_t unitType, int32_t count, float volume, uint32_t delayMs );
// Both 0 when no selected unit has a pending cheer.
void ComputeVolumes( float &voiceVolume, float &soundVolume, int32_t player );

} // namespace GroupCheer

#endif
