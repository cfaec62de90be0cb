// The sample data set's mission. It opens with a short cut-scene over the first base (the "Overlook" camera
// waypoint, then the "Flyover" path, with a line of text); a player's skip runs it through in one step. Then
// the objective "Hold the gate" stands with two children at "BaseGate": the wave of four soldiers of the
// computer player that comes from "WaveSpawn" 20 s after Setup and attacks the hall "HALL_1", and the war party
// the computer player sends at 90 s: the wave's survivors and four new soldiers, deployed to "BaseGate". With
// the wave beaten and the war party disbanded the mission is won; losing the hall loses it. Player 0 starts with
// 400 food and 300 ore, so that its barracks trains swordsmen from the start, as the objectives' hint says.
//
// The computer player builds and trains nothing of its own (its towers capped at one besides); the free ore
// vein "VEIN_1" by the first start is refilled at every countdown. Enemies at the gate and the hall's loss show a status line.
//
// The wave and the war party are also script groups (their near-gate events registered for every member); a
// group beaten completes its objective too. After the cut-scene player 0's reinforcements, two swordsmen and
// the champion (given the Stone Skin), march to the gate as one group and the script waits for the first of
// them. A visible countdown runs from the wave to the war party's arrival; with the war party come rain and a
// generator at "WaveSpawn" that keeps a brute attacking player 0 until the war party is gone.
//
// A countdown of 10 s starts again each time it ends. The script's status is the number of countdowns ended
// plus 1000 for each soldier of the wave or the war party killed; the status, the registered events and the
// waypoint list are kept in saved games with the interface; the wave's units, the war party, the two groups,
// the generator and what is done with the script's own Save and Load.
#include "base/Q_Color.h"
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
constexpr float		   WAR_PARTY_SECONDS = 90.0f;
constexpr unsigned int WAVE_SIZE = 4;
constexpr unsigned int WAR_PARTY_NEW_SOLDIERS = 4;
constexpr unsigned int NIGHT_TOTEM = 7; // the second side's tower
constexpr unsigned int TOWER_LIMIT = 1;
constexpr float		   VEIN_ORE = 2000.0f; // full
constexpr float		   GATE_ATTACK_RADIUS = 40.0f;
constexpr float		   GATE_WATCH_RADIUS = 15.0f;
constexpr unsigned int NO_ID = 0xFFFFFFFFu;
constexpr unsigned int REINFORCEMENT_TYPE = 1; // the first side's swordsman
constexpr unsigned int HERO_TYPE = 3;
constexpr unsigned int HERO_GEAR = 13; // Stone Skin
constexpr float		   REINFORCEMENT_OFFSET = 10.0f;
constexpr unsigned int GATE_RADIUS = 12;
constexpr unsigned int RAIN_HUMIDITY = 90;
constexpr float		   RAIN_SECONDS = 20.0f;
constexpr float		   GENERATOR_INTERVAL = 8.0f;
constexpr unsigned int GENERATOR_REFILL = 1;
constexpr unsigned int GENERATOR_MAXIMUM = 1;
constexpr unsigned int WAVE_UNIT_TYPE = 5; // the second side's soldier
constexpr unsigned int WAVE_PLAYER = 1;
constexpr unsigned int START_FOOD = 400;
constexpr unsigned int START_ORE = 300; // the barracks trains from the start: the ore of six swordsmen and more
constexpr int		   KILL_STATUS = 1000;
constexpr unsigned int WARDEN = 0;			   // the dialogue actor who gives the order
constexpr unsigned int WARDEN_HOLD_LINE = 100; // "The river ford is ours. ..."
constexpr unsigned int WARDEN_EXTRA_MS = 6000; // the subtitle stays this long past the voice
constexpr float		   FLYOVER_SECONDS = 6.0f;
constexpr unsigned int INTRO_TEXT_MS = 6000;

// Interface text ids of the objectives.
constexpr int OBJECTIVE_HOLD_GATE = 7400;
constexpr int OBJECTIVE_WAVE = 7401;
constexpr int OBJECTIVE_WAR_PARTY = 7402;
constexpr int HINT_TRAIN = 7403;
constexpr int MARKER_OBJECTIVE = 0;

// What the script keeps of its own (Save and Load): the wave's units and the war party, the two script groups
// and the generator, with what is done.
struct MissionState {
	unsigned int wave[WAVE_SIZE];
	unsigned int warParty;
	unsigned int waveKilled;
	unsigned int warPartyGone;
	unsigned int over;
	unsigned int waveGroup;
	unsigned int warPartyGroup;
	unsigned int generator;
};
MissionState g_State;

void ResetState() {
	for ( unsigned int &u : g_State.wave ) {
		u = NO_ID;
	}
	g_State.warParty = NO_ID;
	g_State.waveKilled = 0;
	g_State.warPartyGone = 0;
	g_State.over = 0;
	g_State.waveGroup = NO_ID;
	g_State.warPartyGroup = NO_ID;
	g_State.generator = NO_ID;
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

// The free ore vein by the first start is full again at every countdown.
void RefillVein( BattleScriptInterface *script ) {
	unsigned int vein = NO_ID;
	script->GetObjectID( Name( "VEIN_1" ), vein );
	script->ObjectSetContainedOre( vein, VEIN_ORE );
}

// A soldier created near WaveSpawn whose death the script counts.
unsigned int CreateSoldier( BattleScriptInterface *script ) {
	const unsigned int spawn = script->GetMapWaypointID( Name( "WaveSpawn" ) );
	unsigned int	   unit = NO_ID;
	script->UnitCreate( WAVE_UNIT_TYPE, WAVE_PLAYER, unit, spawn, true );
	script->RegisterUnitKilled( unit );
	return unit;
}

// The wave: each soldier runs to BaseGate and then attacks the hall (queued behind its move). The script does
// not wait for the arrival: a unit whose move ends in a crowd on the gate point can keep its path for long,
// and the script's next countdown would wait behind it.
void SendWave( BattleScriptInterface *script ) {
	const unsigned int gate = script->GetMapWaypointID( Name( "BaseGate" ) );
	const unsigned int hall = Hall( script );
	script->ScriptGroupCreateGroup( g_State.waveGroup );
	for ( unsigned int &slot : g_State.wave ) {
		slot = CreateSoldier( script );
		script->ScriptGroupAddUnit( slot, g_State.waveGroup );
	}
	script->ScriptGroupMoveToWaypoint( g_State.waveGroup, gate, true, false, false, true );
	for ( unsigned int slot : g_State.wave ) {
		script->UnitAdvAttackBuilding( slot, hall, true, true, true, false );
	}
	script->ScriptGroupRegisterGroupNearWaypoint( g_State.waveGroup, gate, GATE_RADIUS );
	Q_String text = Name( "War party" );
	script->TimerStartVisualCountdown( WAR_PARTY_SECONDS - WAVE_SECONDS, text );
}

// Two swordsmen and the champion before the base march to the gate as one group; the script waits for the first.
void SendReinforcements( BattleScriptInterface *script ) {
	const unsigned int gate = script->GetMapWaypointID( Name( "BaseGate" ) );
	float			   x, y, z;
	script->GetWaypoint( gate, x, y, z );
	script->UnitGroupClear();
	for ( unsigned int type : { REINFORCEMENT_TYPE, REINFORCEMENT_TYPE, HERO_TYPE } ) {
		unsigned int unit = NO_ID;
		script->UnitCreateAtLocation( type, 0, unit, x - REINFORCEMENT_OFFSET, y - REINFORCEMENT_OFFSET, true );
		if ( type == HERO_TYPE ) {
			script->UnitBattleGearGiveBattleGear( unit, HERO_GEAR );
		}
		script->UnitGroupAddUnit( unit );
	}
	script->UnitGroupMoveWaypoint( gate, true, true, false, false );
}

// Rain, and the generator's brutes after player 0 while the war party is out.
void StartWarPartyWeather( BattleScriptInterface *script ) {
	script->TimerKillVisualCountdown();
	script->WeatherSetDesiredHumidity( RAIN_HUMIDITY, RAIN_SECONDS );
	const unsigned int spawn = script->GetMapWaypointID( Name( "WaveSpawn" ) );
	g_State.generator = script->UnitGeneratorCreate( spawn, WAVE_PLAYER, WAVE_UNIT_TYPE, 0, GENERATOR_INTERVAL, GENERATOR_REFILL, GENERATOR_MAXIMUM );
	script->UnitGeneratorSetModeAttackPlayer( g_State.generator, 0, true, false );
	script->UnitGeneratorStart( g_State.generator );
}

// The computer player's war party: the wave's survivors and four new soldiers, deployed to BaseGate.
void SendWarParty( BattleScriptInterface *script ) {
	unsigned int party = NO_ID;
	script->CreateAssaultWarParty( WAVE_PLAYER, party );
	g_State.warParty = party;
	if ( party == NO_ID ) {
		g_State.warPartyGone = 1;
		return;
	}
	StartWarPartyWeather( script );
	script->ScriptGroupCreateGroup( g_State.warPartyGroup );
	for ( unsigned int unit : g_State.wave ) {
		if ( unit != NO_ID && script->UnitIsUnitAlive( unit ) ) {
			script->AddUnitToWarParty( WAVE_PLAYER, party, unit );
			script->ScriptGroupAddUnit( unit, g_State.warPartyGroup );
		}
	}
	for ( unsigned int i = 0; i < WAR_PARTY_NEW_SOLDIERS; i++ ) {
		const unsigned int unit = CreateSoldier( script );
		script->AddUnitToWarParty( WAVE_PLAYER, party, unit );
		script->ScriptGroupAddUnit( unit, g_State.warPartyGroup );
	}
	const unsigned int gate = script->GetMapWaypointID( Name( "BaseGate" ) );
	script->ScriptGroupRegisterGroupNearWaypoint( g_State.warPartyGroup, gate, GATE_RADIUS );
	script->DeployWarPartyToWayPoint( WAVE_PLAYER, party, gate );
	// its own march would gather it at its leader first: the script sends it straight on and lets it attack there
	script->AIWarPartyMoveToWaypoint( WAVE_PLAYER, party, gate, false, true, false );
	script->AIWarPartyAttackWithFocus( WAVE_PLAYER, party, gate, GATE_ATTACK_RADIUS, false, true, true );
	script->RegisterAIWarPartyDisbanded( WAVE_PLAYER, party );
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
	script->AddHintText( HINT_TRAIN );
	script->AddNewUnitHint( REINFORCEMENT_TYPE );
	script->TextMessage( Name( "Train swordsmen at the barracks before the war party comes." ), Q_Color( 1.0f, 1.0f, 0.6f, 1.0f ) );
	// the warden speaks the order; its subtitle shows in the subtitle box
	script->DialogueEnableSpeech();
	script->DialogueEnableSubtitles();
	script->DialogueLoadActor( WARDEN );
	script->DialoguePlayLine( WARDEN, WARDEN_HOLD_LINE, false, WARDEN_EXTRA_MS, NO_ID, -1, 0 );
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

void CheckVictory( BattleScriptInterface *script ) {
	if ( g_State.over == 0 && g_State.waveKilled >= WAVE_SIZE && g_State.warPartyGone != 0 ) {
		g_State.over = 1;
		// the last child completes the main objective with it
		script->EndGame( true );
	}
}

// The war party disbanded or its group beaten: its objective, and the generator goes with it.
void OnWarPartyDisbanded( BattleScriptInterface *script ) {
	if ( g_State.warPartyGone == 0 ) {
		g_State.warPartyGone = 1;
		script->MarkObjectiveAsComplete( OBJECTIVE_WAR_PARTY );
	}
	if ( g_State.generator != NO_ID ) {
		script->UnitGeneratorDelete( g_State.generator );
		g_State.generator = NO_ID;
	}
	CheckVictory( script );
}

void OnKill( BattleScriptInterface *script, unsigned int unit ) {
	script->SetScriptStatus( script->GetScriptStatus() + KILL_STATUS );
	script->ScriptGroupUnitKilled( unit );
	for ( unsigned int w : g_State.wave ) {
		if ( w == unit && ++g_State.waveKilled == WAVE_SIZE ) {
			script->MarkObjectiveAsComplete( OBJECTIVE_WAVE );
		}
	}
	if ( g_State.warPartyGroup != NO_ID && script->ScriptGroupIsGroupKilled( g_State.warPartyGroup ) ) {
		OnWarPartyDisbanded( script );
		return;
	}
	CheckVictory( script );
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
	script->ScriptGroupInitialize();
	script->SetScriptStatus( 0 );
	script->ResourceSetFood( 0, START_FOOD );
	script->ResourceSetOre( 0, START_ORE );
	// the cut-scene makes everyone allied; the mission decides its own end
	script->EnableCheckForEndGame( false );
	script->SetGameConsoleGood();
	script->EnableUserSkip();
	// the computer player fights with what the script gives it
	script->EnableAIBuilding( WAVE_PLAYER, false );
	script->EnableAITraining( WAVE_PLAYER, false );
	script->LimitAIBuildings( WAVE_PLAYER, NIGHT_TOTEM, TOWER_LIMIT );
	RefillVein( script );
	script->RegisterBuildingKilled( Hall( script ) );
	script->RegisterNumUnitsNearWaypoint( 1, WAVE_PLAYER, script->GetMapWaypointID( Name( "BaseGate" ) ), GATE_WATCH_RADIUS );
	script->RegisterCountdownGameTimer( INTRO_TIMER_ID, 0.0f );
	script->RegisterCountdownGameTimer( TIMER_ID, TIMER_SECONDS );
	script->RegisterCountdownGameTimer( WAVE_TIMER_ID, WAVE_SECONDS );
	script->RegisterCountdownGameTimer( WAR_PARTY_TIMER_ID, WAR_PARTY_SECONDS );
}

extern "C" void Event( BattleScriptInterface *script, BSEvent kind, unsigned int id, unsigned int ) {
	switch ( kind ) {
		case BSE_UNIT_KILLED:
			OnKill( script, id );
			return;
		case BSE_AI_WAR_PARTY_DISBANDED:
			OnWarPartyDisbanded( script );
			return;
		case BSE_BUILDING_KILLED:
			OnHallLost( script );
			return;
		case BSE_NUM_UNITS_NEAR_WAYPOINT:
			script->TextMessage( Name( "The enemy is at the gate!" ) );
			return;
		case BSE_UNIT_NEAR_WAYPOINT:
			script->TextMessage( Name( "They are at the gate!" ) );
			return;
		case BSE_COUNTDOWN_GAME_TIMER:
			break;
		default:
			return;
	}
	switch ( id ) {
		case INTRO_TIMER_ID:
			PlayIntro( script );
			break;
		case WAVE_TIMER_ID:
			SendWave( script );
			break;
		case WAR_PARTY_TIMER_ID:
			SendWarParty( script );
			break;
		case TIMER_ID:
			RefillVein( script );
			script->SetScriptStatus( script->GetScriptStatus() + 1 );
			script->RegisterCountdownGameTimer( TIMER_ID, TIMER_SECONDS );
			break;
		default:
			break;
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
