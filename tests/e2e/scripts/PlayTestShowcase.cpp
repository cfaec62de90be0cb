// A mission script of the play tests: player 0 starts with 3 power levels (its spells may be cast at once), and
// 60 s into the game the cinematic bars come up with the right dialogue portrait framing the first unit of
// player 0 near its gate; 60 s later they go again.
#include "base/Q_Color.h"
#include "base/Q_File.h"
#include "base/Q_String.h"
#include "script/BattleScriptInterface.h"

namespace {

constexpr unsigned int PLAYER = 0;
constexpr unsigned int POWER_LEVELS = 3;
constexpr unsigned int SHOW_TIMER = 1;
constexpr float		   SHOW_SECONDS = 60.0f;
constexpr unsigned int HIDE_TIMER = 2;
constexpr float		   HIDE_SECONDS = 60.0f;
constexpr unsigned int ACTOR = 0;
constexpr float		   NEAR_GATE = 250.0f; // the whole base
constexpr unsigned int NO_ID = 0xFFFFFFFFu;

Q_String Name( const char *text ) {
	Q_String s;
	s.AssignNarrow( text );
	return s;
}

void ShowPortrait( BattleScriptInterface *script ) {
	unsigned int unit = NO_ID;
	script->UnitGetFirstUnitNearWaypoint( script->GetMapWaypointID( Name( "BaseGate" ) ), PLAYER, NEAR_GATE, unit );
	script->ShowCinematicBars();
	script->DialogueSetRightPortraitColor( Q_Color( 0xFF203040u ) );
	script->DialogueEnableRightPortrait( true );
	script->DialogueSetRightPortraitActor( ACTOR, unit );
	script->RegisterCountdownGameTimer( HIDE_TIMER, HIDE_SECONDS );
}

} // namespace

extern "C" void Setup( BattleScriptInterface *script ) {
	script->ResourceAddPower( PLAYER, POWER_LEVELS );
	script->RegisterCountdownGameTimer( SHOW_TIMER, SHOW_SECONDS );
}

extern "C" void Event( BattleScriptInterface *script, BSEvent kind, unsigned int id, unsigned int ) {
	if ( kind != BSE_COUNTDOWN_GAME_TIMER ) {
		return;
	}
	if ( id == SHOW_TIMER ) {
		ShowPortrait( script );
	} else if ( id == HIDE_TIMER ) {
		script->DialogueEnableRightPortrait( false );
		script->HideCinematicBars();
	}
}

extern "C" bool Save( const BattleScriptInterface *, Q_File & ) {
	return true;
}

extern "C" bool Load( BattleScriptInterface *, Q_File & ) {
	return true;
}
