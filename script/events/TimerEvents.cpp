/*
 * Tests the conditions of clock, camera, player-input and computer war-party events, and builds
 * the script records that wait on them. A Register method writes the parameter words into the
 * shared g_ScriptEventParams, stamps the record with its kind through SetParams and appends it.
 * GetTimerEventCondition maps a kind to its check, which must read those words back in the order
 * they were put. A check returns false to keep the record waiting and true to finish it; Fire is a
 * separate step, so true without Fire ends the record silently. The conditions here leave their
 * second argument unnamed and behave the same whatever it holds.
 */
#include <cmath>

#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerPlayer.h"
#include "app/GameClock.h"
#include "app/TurnController.h"
#include "base/Q_Vector.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptEvent.h"
#include "script/ScriptManager.h"
#include "script/ScriptServices.h"
#include "terrain/TimeOfDay.h"
#include "world/PlayerManager.h"

/*
===============================================================================

	Timer, camera, input and war-party event conditions

	The input rows read the latches the script-input command sets for each
	player (the same on every machine), never this machine's view, keys or
	mouse; the camera rows ask the script camera about the step's game time.

===============================================================================
*/

/*
================
CheckCountdownGameTimer

Words: id, end time. Fires (id, end time) once the game time reaches the end.
================
*/
bool CheckCountdownGameTimer( ScriptEvent &event, bool ) {
	const uint32_t id = g_ScriptEventParams.GetWord();
	const uint32_t end = g_ScriptEventParams.GetWord();
	// Tested after the reads because it reports on them: a record with too few words is finished
	// without firing, rather than compared against values it never held.
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	// The end itself counts as reached: with an end of 5000, a game time of 4999 waits and 5000
	// fires.
	if ( g_GameClock.GetGameTime() < end ) {
		return false;
	}
	event.Fire( BSE_COUNTDOWN_GAME_TIMER, id, end );
	return true;
}

namespace {

// Runs the predicate over the latches of slots 0 to 9 and stops at the first that satisfies it.
// The caller learns that some player did the thing, not which one, so the events built on it carry
// no player number.
template <class F>
bool AnyLatch( F f ) {
	for ( int32_t slot = 0; slot < 10; slot++ ) {
		if ( f( g_ScriptManager.GetInputLatch( slot ) ) ) {
			return true;
		}
	}
	return false;
}

// A wait only: the letterbox has settled by this step's time.
bool CheckTransitionDone( ScriptEvent &, bool ) {
	// With no letterbox service installed the wait is over at once, so a script cannot hang on it.
	// Nothing is fired in either case.
	return g_ScriptServices.isLetterboxSettledAt == nullptr || g_ScriptServices.isLetterboxSettledAt( g_GameClock.GetGameTime() );
}

bool CheckLocationOnScreen( ScriptEvent &event, bool ) {
	// These three floats are the x, y and radius put by RegisterLocationOnScreen. The check does
	// not use them, but they must be read to bring the cursor to the id behind them.
	g_ScriptEventParams.GetFloat();
	g_ScriptEventParams.GetFloat();
	g_ScriptEventParams.GetFloat();
	const uint32_t id = g_ScriptEventParams.GetWord();
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	// The place is matched by id alone: the latch already names the location on screen, so no
	// distance is worked out here.
	if ( !AnyLatch( [id]( const ScriptInputLatch &l ) { return l.locationOnScreen == static_cast<int32_t>( id ); } ) ) {
		return false;
	}
	event.Fire( BSE_LOCATION_ON_SCREEN, id, 0 );
	return true;
}

bool CheckCameraPathCompleted( ScriptEvent &event, bool ) {
	// A missing camera service counts as a path that is done, so the event then fires on the first
	// check. With the service present, its answer for the current game time decides.
	if ( g_ScriptServices.isCameraPathDoneAt != nullptr && !g_ScriptServices.isCameraPathDoneAt( g_GameClock.GetGameTime() ) ) {
		return false;
	}
	event.Fire( BSE_CAMERA_PATH_COMPLETED, 0, 0 );
	return true;
}

// Single precision: the time of day must take the registered value in some step.
bool CheckTimeOfDay( ScriptEvent &event, bool ) {
	const float time = g_ScriptEventParams.GetFloat();
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	// From 0.125 upwards neighbouring floats lie at least about 1.5e-8 apart, more than this
	// tolerance, so there the test amounts to exact equality. The negated form also keeps the
	// record waiting if the difference is NaN.
	if ( !( fabsf( g_TimeOfDay.GetTimeOfDay() - time ) < 9.99999994e-09f ) ) {
		return false;
	}
	event.Fire( BSE_WEATHER_IS_TIME_OF_DAY, 0, 0 );
	return true;
}

// Both key latches of every player are consumed by whichever key event fires first.
bool CheckKey( ScriptEvent &event, uint32_t kind ) {
	// The kind both picks the latch to look at and names the event fired, so the two wrappers
	// below differ only in the constant they pass.
	const bool next = kind == BSE_NEXT_KEY;
	if ( !AnyLatch( [next]( const ScriptInputLatch &l ) { return next ? l.nextKey : l.prevKey; } ) ) {
		return false;
	}
	// If a next-key and a previous-key record both wait while both latches are set, the one
	// checked first fires and clears them; the other then needs a fresh key press. The clearing is
	// skipped when the wanted latch is not set, so a failed check consumes nothing.
	g_ScriptManager.ClearKeyLatches();
	event.Fire( kind, 0, 0 );
	return true;
}

bool CheckNextKey( ScriptEvent &event, bool ) {
	return CheckKey( event, BSE_NEXT_KEY );
}

bool CheckPrevKey( ScriptEvent &event, bool ) {
	return CheckKey( event, BSE_PREV_KEY );
}

// The game's time limit or script timer has run out; a game with neither never fires.
bool CheckScriptTimer( ScriptEvent &event, bool ) {
	// The limit is tested first because a time left of 0 means something only while a limit is on.
	if ( !g_TurnController.IsTimeLimitOn() || g_TurnController.GetTimeLeft() != 0 ) {
		return false;
	}
	event.Fire( BSE_SCRIPT_TIMER_COMPLETED, 0, 0 );
	return true;
}

// A computer player taking part; false finishes a war-party record silently.
bool IsComputerOpponent( uint32_t player ) {
	// The word comes straight from the script, so it is bounded before it is used as a slot. Being
	// unsigned, a script's -1 arrives as 4294967295 and is turned away here too.
	if ( player > 9 ) {
		return false;
	}
	const int32_t slot = static_cast<int32_t>( player );
	return g_PlayerManager.IsPlayerActive( slot ) && g_PlayerManager.IsComputerPlayer( slot ) &&
		   g_ComputerOpponentManager.FindAIPlayer( slot ) != nullptr;
}

// The computer player's war party of the id; null when none has it.
WarParty *FindComputerWarParty( uint32_t player, uint32_t party ) {
	// Callers pass the player through IsComputerOpponent first, which bounds the number before
	// this cast.
	ComputerPlayer *computer = g_ComputerOpponentManager.FindAIPlayer( static_cast<int32_t>( player ) );
	return computer != nullptr ? computer->GetWarParties().FindWarParty( party ) : nullptr;
}

// Fires once the war party is gone or disbanded.
bool CheckWarPartyDisbanded( ScriptEvent &event, bool ) {
	const uint32_t player = g_ScriptEventParams.GetWord();
	const uint32_t party = g_ScriptEventParams.GetWord();
	// A player who is not, or is no longer, a computer opponent ends the record without an event,
	// so the script is not told of a disbanding in that case.
	if ( g_ScriptEventParams.ReadShort() || !IsComputerOpponent( player ) ) {
		return true;
	}
	const WarParty *found = FindComputerWarParty( player, party );
	// A party that cannot be found counts as disbanded. An id that never belonged to a party
	// therefore fires on the first check.
	if ( found != nullptr && !found->IsDisbanded() ) {
		return false;
	}
	// This event reports player and party, while the other two war-party events report the party
	// first and leave the player out.
	event.Fire( BSE_AI_WAR_PARTY_DISBANDED, player, party );
	return true;
}

// Fires once the party's queue holds no order of the kind.
bool CheckWarPartyCompletedOrder( ScriptEvent &event, bool ) {
	const uint32_t player = g_ScriptEventParams.GetWord();
	const uint32_t party = g_ScriptEventParams.GetWord();
	const uint32_t order = g_ScriptEventParams.GetWord();
	if ( g_ScriptEventParams.ReadShort() || !IsComputerOpponent( player ) ) {
		return true;
	}
	WarParty *found = FindComputerWarParty( player, party );
	// Unlike the disbanding check, a missing or disbanded party keeps waiting here, since it did
	// not complete anything. The test looks at the present queue only, so an order of the kind
	// that was never queued also counts as completed.
	if ( found == nullptr || found->IsDisbanded() || found->GetOrderQueue().HasOrderOfKind( static_cast<int32_t>( order ) ) ) {
		return false;
	}
	event.Fire( BSE_AI_WAR_PARTY_HAS_COMPLETED_ORDER, party, order );
	return true;
}

// Fires when the members' health summed over the divisor compares with the value.
bool CheckWarPartyAverageHealth( ScriptEvent &event, bool ) {
	const uint32_t player = g_ScriptEventParams.GetWord();
	const uint32_t party = g_ScriptEventParams.GetWord();
	// The words must be taken in this order, with the float fourth, to match
	// RegisterAIWarPartyAverageHealthReached.
	const uint32_t divisor = g_ScriptEventParams.GetWord();
	const float	   health = g_ScriptEventParams.GetFloat();
	const uint32_t op = g_ScriptEventParams.GetWord();
	if ( g_ScriptEventParams.ReadShort() || !IsComputerOpponent( player ) ) {
		return true;
	}
	const WarParty *found = FindComputerWarParty( player, party );
	if ( found == nullptr || found->IsDisbanded() ) {
		return false;
	}
	// Starts at 0 so that the comparison has a defined value even if the call leaves it untouched.
	float average = 0.0f;
	found->GetAverageHealth( divisor, average );
	// The script's op word selects the comparison, with the measured average on the left and the
	// registered value on the right.
	if ( !ScriptEvent::CompareFloat( average, health, op ) ) {
		return false;
	}
	// Event words are integers, so the registered threshold, not the measured average, is reported
	// in hundredths: 0.5 goes out as 50. The cast drops what is left of the fraction.
	event.Fire( BSE_AI_WAR_PARTY_AVERAGE_HEALTH_REACHED, party, static_cast<uint32_t>( static_cast<int32_t>( health * 100.0f ) ) );
	return true;
}

bool CheckScrolledWithKeyboard( ScriptEvent &event, bool ) {
	if ( !AnyLatch( []( const ScriptInputLatch &l ) { return l.keyboardScroll; } ) ) {
		return false;
	}
	event.Fire( BSE_PLAYER_SCROLLED_WITH_KEYBOARD, 0, 0 );
	return true;
}

bool CheckScrolledMinimap( ScriptEvent &event, bool ) {
	const uint32_t waypoint = g_ScriptEventParams.GetWord();
	const float	   radius = g_ScriptEventParams.GetFloat();
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	// Without an owner to look the waypoint up in, the centre stays at the origin and distances
	// are measured from there.
	float x = 0.0f, y = 0.0f, z = 0.0f;
	if ( event.GetOwner() != nullptr ) {
		event.GetOwner()->GetWaypoint( waypoint, x, y, z );
	}
	const bool near = AnyLatch( [x, y, radius]( const ScriptInputLatch &l ) {
		// An all-zero point marks a latch with no minimap scroll in it. Without this test an idle
		// player would count as having scrolled to the origin and could match a waypoint near it.
		if ( l.minimap[0] == 0.0f && l.minimap[1] == 0.0f && l.minimap[2] == 0.0f ) {
			return false;
		}
		const float dx = l.minimap[0] - x, dy = l.minimap[1] - y;
		// Flat distance, edge included: a scroll 3 by 4 units from the waypoint is 5 away and
		// matches a radius of 5.
		return sqrtf( dx * dx + dy * dy ) <= radius;
	} );
	if ( !near ) {
		return false;
	}
	event.Fire( BSE_PLAYER_SCROLLED_MINIMAP_WAYPOINT, waypoint, 0 );
	return true;
}

bool CheckPlacementStarted( ScriptEvent &event, bool ) {
	const uint32_t type = g_ScriptEventParams.GetWord();
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	// A negative latch means no building is being placed. It has to be ruled out before the cast,
	// which would turn -1 into 4294967295 and let it match a type of that value.
	if ( !AnyLatch( [type]( const ScriptInputLatch &l ) { return l.placingBuilding >= 0 && static_cast<uint32_t>( l.placingBuilding ) == type; } ) ) {
		return false;
	}
	event.Fire( BSE_BUILDING_PLACEMENT_STARTED_FOR_TYPE, type, 0 );
	return true;
}

bool CheckWarpostPlacement( ScriptEvent &event, bool ) {
	// The same latch as the typed placement check, with the type fixed at 1. Placing that type can
	// therefore satisfy both a warpost record and a typed record registered for 1, as neither
	// clears the latch.
	if ( !AnyLatch( []( const ScriptInputLatch &l ) { return l.placingBuilding == 1; } ) ) {
		return false;
	}
	event.Fire( BSE_WARPOST_PLACEMENT_STARTED, 0, 0 );
	return true;
}

bool CheckTargetingStarted( ScriptEvent &event, bool ) {
	const uint32_t spell = g_ScriptEventParams.GetWord();
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	// Guarded like the building type: negative means no targeting, and only values from 0 up are
	// compared with the script's word.
	if ( !AnyLatch( [spell]( const ScriptInputLatch &l ) { return l.targetingSpell >= 0 && static_cast<uint32_t>( l.targetingSpell ) == spell; } ) ) {
		return false;
	}
	event.Fire( BSE_FATE_POWER_TARGETTING_STARTED_FOR_TYPE, spell, 0 );
	return true;
}

bool CheckFatePowers( ScriptEvent &event, bool ) {
	if ( !AnyLatch( []( const ScriptInputLatch &l ) { return l.fatePowers; } ) ) {
		return false;
	}
	event.Fire( BSE_FATE_POWERS_ACTIVATED, 0, 0 );
	return true;
}

} // namespace

// Gives the check for a kind handled here, or null for any other kind, so the caller must test the
// result before calling it. A new kind needs its case here as well as a registration that puts the
// words its check reads.
ScriptEventCondition GetTimerEventCondition( uint32_t kind ) {
	switch ( kind ) {
		case BSE_COUNTDOWN_GAME_TIMER:
			return CheckCountdownGameTimer;
		case BSE_CINEMATIC_TRANSITION_DONE:
			return CheckTransitionDone;
		case BSE_LOCATION_ON_SCREEN:
			return CheckLocationOnScreen;
		case BSE_CAMERA_PATH_COMPLETED:
			return CheckCameraPathCompleted;
		case BSE_WEATHER_IS_TIME_OF_DAY:
			return CheckTimeOfDay;
		case BSE_NEXT_KEY:
			return CheckNextKey;
		case BSE_PREV_KEY:
			return CheckPrevKey;
		case BSE_AI_WAR_PARTY_DISBANDED:
			return CheckWarPartyDisbanded;
		case BSE_SCRIPT_TIMER_COMPLETED:
			return CheckScriptTimer;
		case BSE_AI_WAR_PARTY_HAS_COMPLETED_ORDER:
			return CheckWarPartyCompletedOrder;
		case BSE_AI_WAR_PARTY_AVERAGE_HEALTH_REACHED:
			return CheckWarPartyAverageHealth;
		case BSE_PLAYER_SCROLLED_WITH_KEYBOARD:
			return CheckScrolledWithKeyboard;
		case BSE_PLAYER_SCROLLED_MINIMAP_WAYPOINT:
			return CheckScrolledMinimap;
		case BSE_BUILDING_PLACEMENT_STARTED_FOR_TYPE:
			return CheckPlacementStarted;
		case BSE_WARPOST_PLACEMENT_STARTED:
			return CheckWarpostPlacement;
		case BSE_FATE_POWER_TARGETTING_STARTED_FOR_TYPE:
			return CheckTargetingStarted;
		case BSE_FATE_POWERS_ACTIVATED:
			return CheckFatePowers;
		default:
			return nullptr;
	}
}

// ---- registration ----

void BattleScriptInterface::RegisterPlainEvent( uint32_t kind ) {
	// For kinds without parameters. The shared buffer is still reset first, so that words put for
	// an earlier record are not taken into this one.
	ScriptEvent *e = new ScriptEvent;
	g_ScriptEventParams.ResetWrite();
	e->SetParams( kind );
	AppendEvent( e );
}

void BattleScriptInterface::RegisterLocationOnScreen( float x, float y, float radius, unsigned int id ) {
	ScriptEvent *e = new ScriptEvent;
	g_ScriptEventParams.ResetWrite();
	// The id goes last, and CheckLocationOnScreen steps over the three floats to reach it;
	// changing this order means changing the reads there.
	g_ScriptEventParams.PutFloat( x );
	g_ScriptEventParams.PutFloat( y );
	g_ScriptEventParams.PutFloat( radius );
	g_ScriptEventParams.PutWord( id );
	e->SetParams( BSE_LOCATION_ON_SCREEN );
	AppendEvent( e );
}

void BattleScriptInterface::RegisterCameraPathCompleted() {
	RegisterPlainEvent( BSE_CAMERA_PATH_COMPLETED );
}

void BattleScriptInterface::RegisterWeatherIsTimeOfDay( float time ) {
	ScriptEvent *e = new ScriptEvent;
	g_ScriptEventParams.ResetWrite();
	// Stored as a float and compared as one, so no rounding comes between the registered time and
	// the check.
	g_ScriptEventParams.PutFloat( time );
	e->SetParams( BSE_WEATHER_IS_TIME_OF_DAY );
	AppendEvent( e );
}

void BattleScriptInterface::RegisterNextKeyEvent() {
	RegisterPlainEvent( BSE_NEXT_KEY );
}

void BattleScriptInterface::RegisterPrevKeyEvent() {
	RegisterPlainEvent( BSE_PREV_KEY );
}

void BattleScriptInterface::RegisterAIWarPartyDisbanded( unsigned int player, unsigned int warParty ) {
	ScriptEvent *e = new ScriptEvent;
	g_ScriptEventParams.ResetWrite();
	// The player goes before the party in all three war-party registrations, because each check
	// validates the player before it looks for the party.
	g_ScriptEventParams.PutWord( player );
	g_ScriptEventParams.PutWord( warParty );
	e->SetParams( BSE_AI_WAR_PARTY_DISBANDED );
	AppendEvent( e );
}

void BattleScriptInterface::RegisterScriptTimerCompleted() {
	RegisterPlainEvent( BSE_SCRIPT_TIMER_COMPLETED );
}

void BattleScriptInterface::RegsiterAIWarPartyHasCompletedOrder( unsigned int player, unsigned int warParty, unsigned int order ) {
	ScriptEvent *e = new ScriptEvent;
	g_ScriptEventParams.ResetWrite();
	g_ScriptEventParams.PutWord( player );
	g_ScriptEventParams.PutWord( warParty );
	g_ScriptEventParams.PutWord( order );
	e->SetParams( BSE_AI_WAR_PARTY_HAS_COMPLETED_ORDER );
	AppendEvent( e );
}

void BattleScriptInterface::RegisterAIWarPartyAverageHealthReached( unsigned int player, unsigned int warParty, unsigned int divisor, float health,
																	unsigned int op ) {
	ScriptEvent *e = new ScriptEvent;
	g_ScriptEventParams.ResetWrite();
	g_ScriptEventParams.PutWord( player );
	g_ScriptEventParams.PutWord( warParty );
	g_ScriptEventParams.PutWord( divisor );
	// The only float among these words; it sits between the divisor and the op, where the check
	// calls GetFloat.
	g_ScriptEventParams.PutFloat( health );
	g_ScriptEventParams.PutWord( op );
	e->SetParams( BSE_AI_WAR_PARTY_AVERAGE_HEALTH_REACHED );
	AppendEvent( e );
}

void BattleScriptInterface::RegisterPlayerScrolledWithKeyboard() {
	RegisterPlainEvent( BSE_PLAYER_SCROLLED_WITH_KEYBOARD );
}

void BattleScriptInterface::RegisterPlayerScrolledMinimapWaypoint( unsigned int waypoint, float radius ) {
	ScriptEvent *e = new ScriptEvent;
	g_ScriptEventParams.ResetWrite();
	// Only the waypoint number is stored. Its position is looked up at each check, through the
	// record's owner.
	g_ScriptEventParams.PutWord( waypoint );
	g_ScriptEventParams.PutFloat( radius );
	e->SetParams( BSE_PLAYER_SCROLLED_MINIMAP_WAYPOINT );
	AppendEvent( e );
}

void BattleScriptInterface::RegisterBuildingPlacementStartedForType( unsigned int type ) {
	ScriptEvent *e = new ScriptEvent;
	g_ScriptEventParams.ResetWrite();
	g_ScriptEventParams.PutWord( type );
	e->SetParams( BSE_BUILDING_PLACEMENT_STARTED_FOR_TYPE );
	AppendEvent( e );
}

void BattleScriptInterface::RegisterWarpostPlacementStarted() {
	RegisterPlainEvent( BSE_WARPOST_PLACEMENT_STARTED );
}

void BattleScriptInterface::RegisterFatePowerTargettingStartedForType( unsigned int spell ) {
	ScriptEvent *e = new ScriptEvent;
	g_ScriptEventParams.ResetWrite();
	g_ScriptEventParams.PutWord( spell );
	e->SetParams( BSE_FATE_POWER_TARGETTING_STARTED_FOR_TYPE );
	AppendEvent( e );
}

void BattleScriptInterface::RegisterFatePowersActivated() {
	RegisterPlainEvent( BSE_FATE_POWERS_ACTIVATED );
}
