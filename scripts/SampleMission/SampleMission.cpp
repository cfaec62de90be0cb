// The sample data set's mission. A countdown of 10 s starts again each time it ends; 20 s after Setup a wave
// of four soldiers of the computer player comes from "WaveSpawn" to "BaseGate" and attacks the hall "HALL_1".
// The script's status is the number of countdowns ended plus 1000 for each wave soldier killed; it is kept in
// saved games with the interface, as are the registered events and the waypoint list.
#include "base/Q_File.h"
#include "base/Q_String.h"
#include "script/BattleScriptInterface.h"

namespace {

constexpr unsigned int TIMER_ID = 1;
constexpr float		   TIMER_SECONDS = 10.0f;
constexpr unsigned int WAVE_TIMER_ID = 2;
constexpr float		   WAVE_SECONDS = 20.0f;
constexpr unsigned int WAVE_SIZE = 4;
constexpr unsigned int WAVE_UNIT_TYPE = 5; // the second side's soldier
constexpr unsigned int WAVE_PLAYER = 1;
constexpr unsigned int START_FOOD = 400;
constexpr int		   KILL_STATUS = 1000;

Q_String Name( const char *text ) {
	Q_String s;
	s.AssignNarrow( text );
	return s;
}

// The wave: created near WaveSpawn, each runs to BaseGate and then attacks the hall (queued behind its move).
// The script does not wait for the arrival: a unit whose move ends in a crowd on the gate point can keep its
// path for long, and the script's next countdown would wait behind it.
void SendWave( BattleScriptInterface *script ) {
	const unsigned int spawn = script->GetMapWaypointID( Name( "WaveSpawn" ) );
	const unsigned int gate = script->GetMapWaypointID( Name( "BaseGate" ) );
	unsigned int	   hall = 0xFFFFFFFFu;
	script->GetObjectID( Name( "HALL_1" ), hall );
	for ( unsigned int i = 0; i < WAVE_SIZE; i++ ) {
		unsigned int unit = 0xFFFFFFFFu;
		script->UnitCreate( WAVE_UNIT_TYPE, WAVE_PLAYER, unit, spawn, true );
		script->RegisterUnitKilled( unit );
		script->UnitMoveWaypoint( unit, gate, true, false, false, true );
		script->UnitAdvAttackBuilding( unit, hall, true, true, true, false );
	}
}

} // namespace

extern "C" void Setup( BattleScriptInterface *script ) {
	script->SetScriptStatus( 0 );
	script->ResourceSetFood( 0, START_FOOD );
	script->RegisterCountdownGameTimer( TIMER_ID, TIMER_SECONDS );
	script->RegisterCountdownGameTimer( WAVE_TIMER_ID, WAVE_SECONDS );
}

extern "C" void Event( BattleScriptInterface *script, BSEvent kind, unsigned int id, unsigned int ) {
	if ( kind == BSE_UNIT_KILLED ) {
		script->SetScriptStatus( script->GetScriptStatus() + KILL_STATUS );
		return;
	}
	if ( kind != BSE_COUNTDOWN_GAME_TIMER ) {
		return;
	}
	if ( id == WAVE_TIMER_ID ) {
		SendWave( script );
		return;
	}
	if ( id == TIMER_ID ) {
		script->SetScriptStatus( script->GetScriptStatus() + 1 );
		script->RegisterCountdownGameTimer( TIMER_ID, TIMER_SECONDS );
	}
}

// Everything the script needs is the interface's, saved with it; the script keeps nothing of its own.
extern "C" bool Save( const BattleScriptInterface *, Q_File & ) {
	return true;
}

extern "C" bool Load( BattleScriptInterface *, Q_File & ) {
	return true;
}
