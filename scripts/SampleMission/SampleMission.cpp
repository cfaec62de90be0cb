// The sample data set's mission. It opens with a short cut-scene over the first base (the "Overlook" camera
// waypoint, then the "Flyover" path, with a line of text); a player's skip runs it through in one step. Then
// the objective "Hold the gate" stands with two children at "BaseGate": the wave of four soldiers of the
// computer player that comes from "WaveSpawn" 20 s after Setup and attacks the hall "HALL_1", and the war party
// of three that follows once the wave is gone. With both beaten the mission is won.
//
// A countdown of 10 s starts again each time it ends. The script's status is the number of countdowns ended
// plus 1000 for each soldier of the wave or the war party killed; the status, the registered events and the
// waypoint list are kept in saved games with the interface.
//
// The wave and the war party are script groups (their near-gate events registered for every member); a group
// beaten completes its objective. After the cut-scene player 0's reinforcements, two swordsmen and the
// champion (given the Stone Skin), march to the gate as one group and the script waits for the first of them.
// With the war party come rain, a visible countdown to its arrival, and a generator at "WaveSpawn" that keeps
// two to four brutes attacking player 0 until the war party is beaten. The mission's phase, its two groups
// and its generator are what the script's Save and Load keep.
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

constexpr unsigned int REINFORCEMENT_TYPE = 1; // the first side's swordsman
constexpr unsigned int HERO_TYPE = 3;
constexpr unsigned int HERO_GEAR = 13; // Stone Skin
constexpr float		   REINFORCEMENT_OFFSET = 10.0f;
constexpr unsigned int GATE_RADIUS = 12;
constexpr unsigned int RAIN_HUMIDITY = 90;
constexpr float		   RAIN_SECONDS = 20.0f;
constexpr float		   GENERATOR_INTERVAL = 8.0f;
constexpr unsigned int GENERATOR_REFILL = 2;
constexpr unsigned int GENERATOR_MAXIMUM = 4;
constexpr unsigned int NONE = 0xFFFFFFFFu;

// The mission's phase and what belongs to it: set by Setup, kept by Save and Load.
enum Phase : unsigned int {
	PHASE_OPENING,
	PHASE_WAVE,		 // the wave is out
	PHASE_WAITING,	 // the wave is beaten, the war party on its way
	PHASE_WAR_PARTY, // the war party is out
	PHASE_WON
};
struct MissionState {
	unsigned int phase = PHASE_OPENING;
	unsigned int waveGroup = NONE;
	unsigned int warPartyGroup = NONE;
	unsigned int generator = NONE;
};
MissionState s_Mission;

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

// Soldiers created near WaveSpawn; each runs to BaseGate and then attacks the hall (queued behind its move).
// The script does not wait for the arrival: a unit whose move ends in a crowd on the gate point can keep its
// path for long, and the script's next countdown would wait behind it. Returns the soldiers' script group.
unsigned int SendSoldiers( BattleScriptInterface *script, unsigned int count ) {
	const unsigned int spawn = script->GetMapWaypointID( Name( "WaveSpawn" ) );
	const unsigned int gate = script->GetMapWaypointID( Name( "BaseGate" ) );
	unsigned int	   hall = 0xFFFFFFFFu;
	script->GetObjectID( Name( "HALL_1" ), hall );
	unsigned int group = NONE;
	script->ScriptGroupCreateGroup( group );
	unsigned int units[WAVE_SIZE];
	for ( unsigned int i = 0; i < count && i < WAVE_SIZE; i++ ) {
		units[i] = 0xFFFFFFFFu;
		script->UnitCreate( WAVE_UNIT_TYPE, WAVE_PLAYER, units[i], spawn, true );
		script->RegisterUnitKilled( units[i] );
		script->ScriptGroupAddUnit( units[i], group );
	}
	script->ScriptGroupMoveToWaypoint( group, gate, true, false, false, true );
	for ( unsigned int i = 0; i < count && i < WAVE_SIZE; i++ ) {
		script->UnitAdvAttackBuilding( units[i], hall, true, true, true, false );
	}
	script->ScriptGroupRegisterGroupNearWaypoint( group, gate, GATE_RADIUS );
	return group;
}

// Two swordsmen and the champion before the base march to the gate as one group; the script waits for the first.
void SendReinforcements( BattleScriptInterface *script ) {
	const unsigned int gate = script->GetMapWaypointID( Name( "BaseGate" ) );
	float			   x, y, z;
	script->GetWaypoint( gate, x, y, z );
	script->UnitGroupClear();
	for ( unsigned int type : { REINFORCEMENT_TYPE, REINFORCEMENT_TYPE, HERO_TYPE } ) {
		unsigned int unit = NONE;
		script->UnitCreateAtLocation( type, 0, unit, x - REINFORCEMENT_OFFSET, y - REINFORCEMENT_OFFSET, true );
		if ( type == HERO_TYPE ) {
			script->UnitBattleGearGiveBattleGear( unit, HERO_GEAR );
		}
		script->UnitGroupAddUnit( unit );
	}
	script->UnitGroupMoveWaypoint( gate, true, true, false, false );
}

// The war party with rain, and the generator's brutes after player 0 until it is beaten.
void SendWarParty( BattleScriptInterface *script ) {
	script->TimerKillVisualCountdown();
	s_Mission.warPartyGroup = SendSoldiers( script, WAR_PARTY_SIZE );
	s_Mission.phase = PHASE_WAR_PARTY;
	script->WeatherSetDesiredHumidity( RAIN_HUMIDITY, RAIN_SECONDS );
	const unsigned int spawn = script->GetMapWaypointID( Name( "WaveSpawn" ) );
	s_Mission.generator = script->UnitGeneratorCreate( spawn, WAVE_PLAYER, WAVE_UNIT_TYPE, 0, GENERATOR_INTERVAL, GENERATOR_REFILL, GENERATOR_MAXIMUM );
	script->UnitGeneratorSetModeAttackPlayer( s_Mission.generator, 0, true, false );
	script->UnitGeneratorStart( s_Mission.generator );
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
	SendReinforcements( script );
}

void OnKill( BattleScriptInterface *script, unsigned int unit ) {
	script->SetScriptStatus( script->GetScriptStatus() + KILL_STATUS );
	script->ScriptGroupUnitKilled( unit );
	if ( s_Mission.phase == PHASE_WAVE && script->ScriptGroupIsGroupKilled( s_Mission.waveGroup ) ) {
		script->MarkObjectiveAsComplete( OBJECTIVE_WAVE );
		script->RegisterCountdownGameTimer( WAR_PARTY_TIMER_ID, WAR_PARTY_SECONDS );
		Q_String text = Name( "War party" );
		script->TimerStartVisualCountdown( WAR_PARTY_SECONDS, text );
		s_Mission.phase = PHASE_WAITING;
	} else if ( s_Mission.phase == PHASE_WAR_PARTY && script->ScriptGroupIsGroupKilled( s_Mission.warPartyGroup ) ) {
		script->UnitGeneratorDelete( s_Mission.generator );
		s_Mission.generator = NONE;
		s_Mission.phase = PHASE_WON;
		// the last child completes the main objective with it
		script->MarkObjectiveAsComplete( OBJECTIVE_WAR_PARTY );
		script->EndGame( true );
	}
}

} // namespace

extern "C" void Setup( BattleScriptInterface *script ) {
	s_Mission = MissionState();
	script->ScriptGroupInitialize();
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
		OnKill( script, id );
		return;
	}
	if ( kind == BSE_UNIT_NEAR_WAYPOINT ) {
		script->TextMessage( Name( "They are at the gate!" ) );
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
			s_Mission.waveGroup = SendSoldiers( script, WAVE_SIZE );
			s_Mission.phase = PHASE_WAVE;
			break;
		case WAR_PARTY_TIMER_ID:
			SendWarParty( script );
			break;
		case TIMER_ID:
			script->SetScriptStatus( script->GetScriptStatus() + 1 );
			script->RegisterCountdownGameTimer( TIMER_ID, TIMER_SECONDS );
			break;
		default:
			break;
	}
}

// The phase, the two groups and the generator, four words.
extern "C" bool Save( const BattleScriptInterface *, Q_File &file ) {
	const unsigned int words[4] = { s_Mission.phase, s_Mission.waveGroup, s_Mission.warPartyGroup, s_Mission.generator };
	return file.Write( words, sizeof( words ), 1, false );
}

extern "C" bool Load( BattleScriptInterface *, Q_File &file ) {
	unsigned int words[4] = {};
	if ( !file.Read( words, sizeof( words ), 1 ) || words[0] > PHASE_WON ) {
		return false;
	}
	s_Mission.phase = words[0];
	s_Mission.waveGroup = words[1];
	s_Mission.warPartyGroup = words[2];
	s_Mission.generator = words[3];
	return true;
}
