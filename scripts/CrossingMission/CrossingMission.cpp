// The campaign's second mission, on "Crossing.stv". Raiders of the computer player, four soldiers, hold the open
// ground at "WaveSpawn" between the two bases. At once the objective "Clear the crossing" stands with the child
// "Drive off the raiders", marked at their camp; the raiders guard their ground and fight what comes near. With
// every raider dead the mission is won; losing the hall "HALL_1" loses it.
//
// The computer player builds and trains nothing (the raiders are its whole task) and the turn controller's own end
// check is off: the script decides the end. The script's status is the number of raiders killed; the raiders and
// what is done are kept in saved games through Save and Load.
#include "base/Q_File.h"
#include "base/Q_String.h"
#include "script/BattleScriptInterface.h"

namespace {

constexpr unsigned int START_TIMER_ID = 1;
constexpr unsigned int RAIDERS = 4;
constexpr unsigned int RAIDER_TYPE = 5; // the second side's soldier
constexpr unsigned int RAIDER_PLAYER = 1;
constexpr float		   RAIDER_SPACING = 3.0f;
constexpr unsigned int START_FOOD = 300;
constexpr unsigned int NO_ID = 0xFFFFFFFFu;

// Interface text ids of the objectives.
constexpr int OBJECTIVE_CROSSING = 7410;
constexpr int OBJECTIVE_RAIDERS = 7411;
constexpr int MARKER_OBJECTIVE = 0;

struct MissionState {
	unsigned int raiders[RAIDERS];
	unsigned int killed;
	unsigned int over;
};
MissionState g_State;

void ResetState() {
	for ( unsigned int &u : g_State.raiders ) {
		u = NO_ID;
	}
	g_State.killed = 0;
	g_State.over = 0;
}

Q_String Name( const char *text ) {
	Q_String s;
	s.AssignNarrow( text );
	return s;
}

unsigned int Hall( BattleScriptInterface *script ) {
	unsigned int hall = NO_ID;
	script->GetObjectID( Name( "HALL_1" ), hall );
	return hall;
}

// The raiders in a row at their camp, each guarding its own place; their deaths are counted.
void PlaceRaiders( BattleScriptInterface *script ) {
	const unsigned int camp = script->GetMapWaypointID( Name( "WaveSpawn" ) );
	float			   x = 0.0f, y = 0.0f, z = 0.0f;
	script->GetWaypoint( camp, x, y, z );
	for ( unsigned int i = 0; i < RAIDERS; i++ ) {
		const float	 rx = x + RAIDER_SPACING * ( static_cast<float>( i ) - 1.5f );
		unsigned int unit = NO_ID;
		script->UnitCreateAtLocation( RAIDER_TYPE, RAIDER_PLAYER, unit, rx, y, true );
		script->RegisterUnitKilled( unit );
		script->UnitGuardLocation( unit, rx, y, false, false );
		g_State.raiders[i] = unit;
	}
}

void AddObjectives( BattleScriptInterface *script ) {
	const unsigned int camp = script->GetMapWaypointID( Name( "WaveSpawn" ) );
	script->AddNewMainObjective( OBJECTIVE_CROSSING );
	script->AddNewChildObjective( OBJECTIVE_CROSSING, OBJECTIVE_RAIDERS );
	for ( int objective : { OBJECTIVE_CROSSING, OBJECTIVE_RAIDERS } ) {
		script->SetObjectiveType( objective, MARKER_OBJECTIVE );
		script->SetObjectiveWaypoint( objective, camp );
	}
	script->SetCurrentHighlightedObjective( OBJECTIVE_CROSSING );
	script->AddObjectivesText( OBJECTIVE_CROSSING, OBJECTIVE_RAIDERS );
	script->TextMessage( Name( "Raiders hold the crossing. Drive them off." ) );
}

void OnKill( BattleScriptInterface *script, unsigned int unit ) {
	for ( unsigned int r : g_State.raiders ) {
		if ( r == unit ) {
			g_State.killed++;
			script->SetScriptStatus( static_cast<int>( g_State.killed ) );
		}
	}
	if ( g_State.killed == RAIDERS && g_State.over == 0 ) {
		g_State.over = 1;
		// the only child completes the main objective with it
		script->MarkObjectiveAsComplete( OBJECTIVE_RAIDERS );
		script->EndGame( true );
	}
}

void OnHallLost( BattleScriptInterface *script ) {
	script->TextMessage( Name( "The hall has fallen." ) );
	if ( g_State.over == 0 ) {
		g_State.over = 1;
		script->EndGame( false );
	}
}

} // namespace

extern "C" void Setup( BattleScriptInterface *script ) {
	ResetState();
	script->SetCampaignTypeGood();
	script->SetScriptStatus( 0 );
	script->ResourceSetFood( 0, START_FOOD );
	script->EnableCheckForEndGame( false );
	script->SetGameConsoleGood();
	script->EnableAIBuilding( RAIDER_PLAYER, false );
	script->EnableAITraining( RAIDER_PLAYER, false );
	script->RegisterBuildingKilled( Hall( script ) );
	script->RegisterCountdownGameTimer( START_TIMER_ID, 0.0f );
}

extern "C" void Event( BattleScriptInterface *script, BSEvent kind, unsigned int id, unsigned int ) {
	switch ( kind ) {
		case BSE_UNIT_KILLED:
			OnKill( script, id );
			return;
		case BSE_BUILDING_KILLED:
			OnHallLost( script );
			return;
		case BSE_COUNTDOWN_GAME_TIMER:
			if ( id == START_TIMER_ID ) {
				PlaceRaiders( script );
				AddObjectives( script );
			}
			return;
		default:
			return;
	}
}

extern "C" bool Save( const BattleScriptInterface *, Q_File &file ) {
	return file.Write( &g_State, sizeof( unsigned int ), sizeof( g_State ) / sizeof( unsigned int ), false );
}

extern "C" bool Load( BattleScriptInterface *, Q_File &file ) {
	ResetState();
	MissionState read;
	if ( !file.Read( &read, sizeof( unsigned int ), sizeof( read ) / sizeof( unsigned int ) ) ) {
		return false;
	}
	g_State = read;
	return true;
}
