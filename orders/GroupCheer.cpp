/*
 * Turns a player's selection into cheers in three passes that share the list from
 * CollectSelection. Run first lets each unit with enough neighbours try to cheer and schedules its
 * animation, then derives the volumes, then groups the pending cheers by unit type for voices and
 * sounds. The volumes must come before the last pass, because that pass clears the pending marks
 * they are computed from. The schedule and play functions queue an event for a nonzero time or
 * delay and act directly for zero.
 */
#include "orders/GroupCheer.h"

#include "app/GameClock.h"
#include "app/GameEventQueue.h"
#include "app/GameRandom.h"
#include "orders/OrderUnitInterface.h"
#include "orders/StateUnitInterface.h"
#include "orders/UnitState.h"

namespace {

constexpr int32_t CHEER_RANDOM_STREAM = 9;
constexpr int32_t ANIMATION_CHEER = 99;
constexpr int32_t RESPONSE_CHEER = 16;
constexpr int32_t RESPONSE_GROUP_CHEER = 17;

Q_Random &CheerRandom() {
	return g_GameRandomStreams[CHEER_RANDOM_STREAM];
}

// The counted units of a player's selection in selection order: living, capable and the player's own.
int32_t CollectSelection( int32_t player, Unit *out[GroupCheer::MAX_SELECTED] ) {
	const StateServices &services = g_StateServices;
	if ( services.getFirstSelectedUnit == nullptr || services.getSelectedUnitAfter == nullptr ) {
		return 0;
	}
	int32_t count = 0;
	int32_t walked = 0;
	// The limit counts units walked, not units kept, so skipped ones use it up too. That also
	// bounds the writes to out, since count cannot exceed walked.
	for ( Unit *u = services.getFirstSelectedUnit( player ); u != nullptr && walked < GroupCheer::MAX_SELECTED;
		  u = services.getSelectedUnitAfter( player, u ), walked++ ) {
		const UnitState *state = GetUnitState( u );
		// A state record that names another unit is rejected along with dead, incapacitated and
		// foreign units, so callers can use each entry without further tests.
		if ( state == nullptr || state->unit != u || state->IsDead() || state->IsIncapacitated() || g_OrderUnits->GetPlayer( u ) != player ) {
			continue;
		}
		out[count++] = u;
	}
	return count;
}

uint32_t DrawDelay( const SideCheer &side ) {
	const int32_t draw = CheerRandom().GetIntInRange( 0, side.delaySpread );
	return static_cast<uint32_t>( side.delayBase + draw );
}

} // namespace

/*
================
GroupCheer::Run

Draws from stream 9: one per cheering unit in selection order, then two per unit type with pending cheers.
================
*/
void GroupCheer::Run( int32_t player ) {
	StateUnitInterface *su = g_StateUnits;
	OrderUnitInterface *units = g_OrderUnits;
	SideCheer			side;
	su->GetSideCheer( player, side );
	CheerRules rules;
	su->GetCheerRules( rules );
	Unit		 *selected[MAX_SELECTED];
	const int32_t count = CollectSelection( player, selected );

	bool cheered = false;
	for ( int32_t i = 0; i < count; i++ ) {
		Q_Vector p;
		units->GetPosition( selected[i], p );
		// The inner loop includes the unit itself at distance 0. A minimum group size of 5
		// therefore means four companions within the radius.
		int32_t near = 0;
		for ( int32_t j = 0; j < count; j++ ) {
			Q_Vector q;
			units->GetPosition( selected[j], q );
			near += p.Distance( q ) <= rules.groupRadius ? 1 : 0;
		}
		// TryCheer is asked only when the group is large enough, and a delay is drawn only when it
		// agrees. Moving the draw out of this branch would shift every later value of the stream.
		if ( near >= rules.minimumGroupSize && su->TryCheer( selected[i] ) ) {
			const uint32_t t = g_GameClock.GetGameTime() + DrawDelay( side );
			ScheduleCheerAnimation( units->GetHandle( selected[i] ), t );
			cheered = true;
		}
	}

	float voiceVolume = 0.0f;
	float soundVolume = 0.0f;
	ComputeVolumes( voiceVolume, soundVolume, player );
	// The side's sound plays at most once a run and without a drawn delay, however many units
	// cheer.
	if ( cheered && side.sound != -1 && g_StateServices.playSound != nullptr ) {
		g_StateServices.playSound( side.sound, soundVolume );
	}

	for ( int32_t i = 0; i < count; i++ ) {
		if ( !su->IsCheerPending( selected[i] ) ) {
			continue;
		}
		const int32_t type = su->GetUnitType( selected[i] );
		int32_t		  k = 0;
		// Starting at i is enough, because earlier units of this type have already been cleared.
		// For types A, B, A the first round counts two and clears both, so the third unit is
		// skipped by the pending test above.
		for ( int32_t j = i; j < count; j++ ) {
			if ( su->IsCheerPending( selected[j] ) && su->GetUnitType( selected[j] ) == type ) {
				k++;
				su->ClearCheerPending( selected[j] );
			}
		}
		const uint32_t d1 = DrawDelay( side );
		PlayResponseVoice( type, k, voiceVolume, d1 );
		const uint32_t d2 = DrawDelay( side );
		PlayGroupSound( type, k, soundVolume, d2 );
	}
}

// The unit is looked up again from its handle, and one that is gone, dead or incapacitated is
// dropped silently.
void GroupCheer::ScheduleCheerAnimation( uint32_t handle, uint32_t t ) {
	Unit *unit = g_OrderUnits->GetUnitByHandle( handle );
	if ( unit == nullptr ) {
		return;
	}
	UnitState *state = GetUnitState( unit );
	if ( state == nullptr || state->IsDead() || state->IsIncapacitated() ) {
		return;
	}
	if ( t != 0 ) {
		g_GameEventQueue.AddUnitAnimation( t, ObjectHandle( handle ), ANIMATION_CHEER, 1 );
	} else if ( state->GetCurrentSuborderType() == UNITSUBORDER_IDLE ) {
		g_OrderUnits->PlayAnimation( unit, ANIMATION_CHEER, -1, false );
	}
}

void GroupCheer::PlayResponseVoice( int32_t unitType, int32_t count, float volume, uint32_t delayMs ) {
	CheerRules rules;
	g_StateUnits->GetCheerRules( rules );
	const int32_t response = count >= rules.bigGroupThreshold ? RESPONSE_GROUP_CHEER : RESPONSE_CHEER;
	// Voices and sounds are timed from render time, whereas the cheer animation in Run is timed
	// from game time.
	if ( delayMs != 0 ) {
		g_GameEventQueue.AddVoiceResponse( g_GameClock.GetRenderTime() + delayMs, unitType, volume, response );
		return;
	}
	if ( g_StateServices.playUnitResponse != nullptr ) {
		const uint32_t voice = g_StateServices.playUnitResponse( response, unitType );
		if ( voice != 0 && g_StateServices.setVoiceVolume != nullptr ) {
			g_StateServices.setVoiceVolume( voice, volume );
		}
	}
}

void GroupCheer::PlayGroupSound( int32_t unitType, int32_t count, float volume, uint32_t delayMs ) {
	CheerRules rules;
	g_StateUnits->GetCheerRules( rules );
	int32_t sounds[4] = { -1, -1, -1, -1 };
	g_StateUnits->GetGroupSounds( unitType, sounds );
	int32_t index = 3;
	// The first threshold above the count decides, and index 3 takes the rest. With thresholds 5,
	// 10 and 20, a count of 4 gives 0, 5 gives 1, 19 gives 2 and 20 gives 3.
	for ( int32_t i = 0; i < 3; i++ ) {
		if ( count < rules.groupSizeThresholds[i] ) {
			index = i;
			break;
		}
	}
	if ( delayMs != 0 ) {
		g_GameEventQueue.AddSound( g_GameClock.GetRenderTime() + delayMs, sounds[index], volume );
	} else if ( g_StateServices.playSound != nullptr ) {
		g_StateServices.playSound( sounds[index], volume );
	}
}

/*
================
GroupCheer::ComputeVolumes

The average cheer count of the pending cheers over the rules' maximum, lifted onto each floor.
================
*/
void GroupCheer::ComputeVolumes( float &voiceVolume, float &soundVolume, int32_t player ) {
	voiceVolume = 0.0f;
	soundVolume = 0.0f;
	Unit		 *selected[MAX_SELECTED];
	const int32_t count = CollectSelection( player, selected );
	uint32_t	  c = 0;
	uint32_t	  sum = 0;
	for ( int32_t i = 0; i < count; i++ ) {
		if ( g_StateUnits->IsCheerPending( selected[i] ) ) {
			c++;
			sum += g_StateUnits->GetCheerCount( selected[i] );
		}
	}
	// This also prevents a division by zero. A zero sum leaves both volumes at 0 instead of
	// raising them to their floors.
	if ( c == 0 || sum == 0 ) {
		return;
	}
	CheerRules rules;
	g_StateUnits->GetCheerRules( rules );
	const float maximum = rules.maximumCheerCount > 0 ? static_cast<float>( rules.maximumCheerCount ) : 1.0f;
	// Cheer counts 2 and 4 with a maximum of 6 average 3, so f is 0.5. A floor of 0.4 then gives
	// 0.5 * 0.6 + 0.4 = 0.7.
	const float f = ( static_cast<float>( sum ) / static_cast<float>( c ) ) / maximum;
	voiceVolume = f * ( 1.0f - rules.voiceVolumeFloor ) + rules.voiceVolumeFloor;
	soundVolume = f * ( 1.0f - rules.soundVolumeFloor ) + rules.soundVolumeFloor;
}
