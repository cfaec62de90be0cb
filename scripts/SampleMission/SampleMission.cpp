// The sample data set's mission. It opens with a short cut-scene over the first base (the "Overlook" camera
// waypoint, then the "Flyover" path, with a line of text); a player's skip runs it through in one step. Then
// the objective "Hold the gate" stands with two children at "BaseGate": the wave of four soldiers of the
// computer player that comes from "WaveSpawn" 20 s after Setup and attacks the hall "HALL_1", and the war party
// of three that follows once the wave is gone. With both beaten the mission is won.
//
// A countdown of 10 s starts again each time it ends. The script's status is the number of countdowns ended
// plus 1000 for each soldier of the wave or the war party killed; the status, the registered events and the
// waypoint list are kept in saved games with the interface, so the script keeps nothing of its own.
#include "base/Q_File.h"
#include "base/Q_String.h"
#include "script/BattleScriptInterface.h"

namespace {

constexpr unsigned int TIMER_ID = 1;
constexpr float		   TIMER_SECONDS = 10.0f;
constexpr unsigned int WAVE_TIMER_ID = 2;
constexpr float		   WAVE_SECONDS = 20.0f;
constexpr unsigned int INTRO_TIMER_ID = 3;
constexpr unsigned int WAR_PARTY_TIMER_ID = 4;
constexpr float		   WAR_PARTY_SECONDS = 10.0f;
constexpr unsigned int WAVE_SIZE = 4;
constexpr unsigned int WAR_PARTY_SIZE = 3;
constexpr unsigned int WAVE_UNIT_TYPE = 5; // the second side's soldier
constexpr unsigned int WAVE_PLAYER = 1;
constexpr unsigned int START_FOOD = 400;
constexpr int		   KILL_STATUS = 1000;
constexpr float		   FLYOVER_SECONDS = 6.0f;
constexpr unsigned int INTRO_TEXT_MS = 6000;

// Interface text ids of the objectives.
constexpr int OBJECTIVE_HOLD_GATE = 7400;
constexpr int OBJECTIVE_WAVE = 7401;
constexpr int OBJECTIVE_WAR_PARTY = 7402;
constexpr int MARKER_OBJECTIVE = 0;

Q_String Name( const char *text ) {
	Q_String s;
	s.AssignNarrow( text );
	return s;
}

int Kills( const BattleScriptInterface *script ) {
	return script->GetScriptStatus() / KILL_STATUS;
}

// Soldiers created near WaveSpawn; each runs to BaseGate and then attacks the hall (queued behind its move).
// The script does not wait for the arrival: a unit whose move ends in a crowd on the gate point can keep its
// path for long, and the script's next countdown would wait behind it.
void SendSoldiers( BattleScriptInterface *script, unsigned int count ) {
	const unsigned int spawn = script->GetMapWaypointID( Name( "WaveSpawn" ) );
	const unsigned int gate = script->GetMapWaypointID( Name( "BaseGate" ) );
	unsigned int	   hall = 0xFFFFFFFFu;
	script->GetObjectID( Name( "HALL_1" ), hall );
	for ( unsigned int i = 0; i < count; i++ ) {
		unsigned int unit = 0xFFFFFFFFu;
		script->UnitCreate( WAVE_UNIT_TYPE, WAVE_PLAYER, unit, spawn, true );
		script->RegisterUnitKilled( unit );
		script->UnitMoveWaypoint( unit, gate, true, false, false, true );
		script->UnitAdvAttackBuilding( unit, hall, true, true, true, false );
	}
}

void AddObjectives( BattleScriptInterface *script ) {
	const unsigned int gate = script->GetMapWaypointID( Name( "BaseGate" ) );
	script->AddNewMainObjective( OBJECTIVE_HOLD_GATE );
	script->AddNewChildObjective( OBJECTIVE_HOLD_GATE, OBJECTIVE_WAVE );
	script->AddNewChildObjective( OBJECTIVE_HOLD_GATE, OBJECTIVE_WAR_PARTY );
	for ( int objective : { OBJECTIVE_HOLD_GATE, OBJECTIVE_WAVE, OBJECTIVE_WAR_PARTY } ) {
		script->SetObjectiveType( objective, MARKER_OBJECTIVE );
		script->SetObjectiveWaypoint( objective, gate );
	}
	script->SetCurrentHighlightedObjective( OBJECTIVE_HOLD_GATE );
	script->AddObjectivesText( OBJECTIVE_HOLD_GATE, OBJECTIVE_WAVE );
}

// The cut-scene, then the objectives; a skip runs every wait of it at once.
void PlayIntro( BattleScriptInterface *script ) {
	script->CinematicBegin();
	script->CameraMoveToCamWaypoint( Name( "Overlook" ), 0.0f, true, true );
	script->CinematicTextAddLine( Name( "The wave comes for the gate. Hold it." ), INTRO_TEXT_MS );
	script->CameraFollowPath( Name( "Flyover" ) );
	script->WaitGameTime( FLYOVER_SECONDS );
	script->CinematicTextClear();
	script->CinematicEnd();
	script->DisableUserSkip();
	AddObjectives( script );
}

void OnKill( BattleScriptInterface *script ) {
	script->SetScriptStatus( script->GetScriptStatus() + KILL_STATUS );
	const int kills = Kills( script );
	if ( kills == static_cast<int>( WAVE_SIZE ) ) {
		script->MarkObjectiveAsComplete( OBJECTIVE_WAVE );
		script->RegisterCountdownGameTimer( WAR_PARTY_TIMER_ID, WAR_PARTY_SECONDS );
	} else if ( kills == static_cast<int>( WAVE_SIZE + WAR_PARTY_SIZE ) ) {
		// the last child completes the main objective with it
		script->MarkObjectiveAsComplete( OBJECTIVE_WAR_PARTY );
		script->EndGame( true );
	}
}

} // namespace

extern "C" void Setup( BattleScriptInterface *script ) {
	script->SetScriptStatus( 0 );
	script->ResourceSetFood( 0, START_FOOD );
	// the cut-scene makes everyone allied; the mission decides its own end
	script->EnableCheckForEndGame( false );
	script->SetGameConsoleGood();
	script->EnableUserSkip();
	script->RegisterCountdownGameTimer( INTRO_TIMER_ID, 0.0f );
	script->RegisterCountdownGameTimer( TIMER_ID, TIMER_SECONDS );
	script->RegisterCountdownGameTimer( WAVE_TIMER_ID, WAVE_SECONDS );
}

extern "C" void Event( BattleScriptInterface *script, BSEvent kind, unsigned int id, unsigned int ) {
	if ( kind == BSE_UNIT_KILLED ) {
		OnKill( script );
		return;
	}
	if ( kind != BSE_COUNTDOWN_GAME_TIMER ) {
		return;
	}
	switch ( id ) {
		case INTRO_TIMER_ID:
			PlayIntro( script );
			break;
		case WAVE_TIMER_ID:
			SendSoldiers( script, WAVE_SIZE );
			break;
		case WAR_PARTY_TIMER_ID:
			SendSoldiers( script, WAR_PARTY_SIZE );
			break;
		case TIMER_ID:
			script->SetScriptStatus( script->GetScriptStatus() + 1 );
			script->RegisterCountdownGameTimer( TIMER_ID, TIMER_SECONDS );
			break;
		default:
			break;
	}
}

extern "C" bool Save( const BattleScriptInterface *, Q_File & ) {
	return true;
}

extern "C" bool Load( BattleScriptInterface *, Q_File & ) {
	return true;
}
