#include <cstdint>

#include "app/GameSetup.h"
#include "app/TurnController.h"
#include "base/Q_String.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptExportSupport.h"
#include "script/ScriptManager.h"

// The visual countdown is the manager's (only scripts read it); the script timer is the game's time limit.

namespace {

// The largest countdown: start + length stays within the game clock's range.
constexpr int64_t	   MAX_COUNTDOWN_MS = INT32_MAX;
// The largest whole minutes whose milliseconds fit 32 bits.
constexpr unsigned int MAX_TIMER_MINUTES = 71582;

// Seconds to milliseconds toward zero, kept within -MAX..MAX; false for a non-finite value.
bool ToMs( float seconds, int64_t &ms ) {
	if ( !ScriptFinite( seconds ) ) {
		return false;
	}
	const float v = seconds * 1000.0f;
	if ( v >= static_cast<float>( MAX_COUNTDOWN_MS ) ) {
		ms = MAX_COUNTDOWN_MS;
	} else if ( v <= -static_cast<float>( MAX_COUNTDOWN_MS ) ) {
		ms = -MAX_COUNTDOWN_MS;
	} else {
		ms = static_cast<int64_t>( v );
	}
	return true;
}

bool HasCountdown() {
	return g_ScriptManager.GetCountdownState() != ScriptManager::COUNTDOWN_NONE;
}

void SetRemaining( int64_t ms ) {
	if ( ms < 0 ) {
		ms = 0;
	}
	g_ScriptManager.SetCountdownRemaining( static_cast<uint32_t>( ms > MAX_COUNTDOWN_MS ? MAX_COUNTDOWN_MS : ms ) );
}

} // namespace

void BattleScriptInterface::TimerStartVisualCountdown( float seconds, Q_String &text ) {
	int64_t ms = 0;
	if ( ToMs( seconds, ms ) && seconds > 0.0f ) {
		g_ScriptManager.StartCountdown( static_cast<uint32_t>( ms ), text );
	}
}

void BattleScriptInterface::TimerKillVisualCountdown() {
	g_ScriptManager.KillCountdown();
}

void BattleScriptInterface::TimerPauseVisualCountdown() {
	g_ScriptManager.PauseCountdown();
}

void BattleScriptInterface::TimerUnpauseVisualCountdown() {
	g_ScriptManager.UnpauseCountdown();
}

void BattleScriptInterface::TimerSetVisualCountdownLength( float seconds ) {
	int64_t ms = 0;
	if ( !ToMs( seconds, ms ) ) {
		return;
	}
	if ( !( seconds > 0.0f ) ) {
		g_ScriptManager.KillCountdown();
		return;
	}
	SetRemaining( ms );
}

float BattleScriptInterface::TimerGetVisualCountdownLength() {
	return static_cast<float>( g_ScriptManager.GetCountdownRemaining() ) / 1000.0f;
}

void BattleScriptInterface::TimerAddVisualCountdownLength( float seconds ) {
	int64_t ms = 0;
	if ( ToMs( seconds, ms ) && HasCountdown() ) {
		SetRemaining( static_cast<int64_t>( g_ScriptManager.GetCountdownRemaining() ) + ms );
	}
}

// More than remains kills the countdown; exactly what remains leaves it at 0.
void BattleScriptInterface::TimerSubtractVisualCountdownLength( float seconds ) {
	int64_t ms = 0;
	if ( !ToMs( seconds, ms ) || !HasCountdown() ) {
		return;
	}
	const int64_t remaining = g_ScriptManager.GetCountdownRemaining();
	if ( remaining == 0 ) {
		return;
	}
	if ( remaining < ms ) {
		g_ScriptManager.KillCountdown();
		return;
	}
	SetRemaining( remaining - ms );
}

void BattleScriptInterface::TimerStartScriptTimer( unsigned int minutes ) {
	if ( minutes == 0 || minutes == 0xFFFFFFFFu ) {
		return;
	}
	if ( minutes > MAX_TIMER_MINUTES ) {
		minutes = MAX_TIMER_MINUTES;
	}
	g_GameSetup.timeLimitOn = 1;
	g_TurnController.SetTimeLeft( minutes * 60u * 1000u );
}

void BattleScriptInterface::TimerStopScriptTimer() {
	g_GameSetup.timeLimitOn = 0;
	g_TurnController.StopTimeLimit();
}
