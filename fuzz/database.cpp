// The rules database: one table file (or the main file) from the input, the rest of the sample
// database valid, then the start-up lists built from what loaded; then the gameplay effects' trigger tables
// from tables 86, 98, 99 and 104, and every effect type activated on a fixture unit for 100 steps; every gear type
// of table 26 (and ids outside it) created on the unit and switched on, and every spell type of table 128 cast
// and stepped; a place of power of every type of table 109 owned and updated, and every technique of table 28
// given and applied to a new unit; then a computer player's building planner walks every building type's
// prerequisites and upgrade chains (costs, requests, the build schedule), and its hero planner decides for every
// tactic row of table 125 over the class ranks of table 145.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ai/ComputerPlayer.h"
#include "ai/warparty/WarPartyManager.h"
#include "base/Q_SinTable.h"
#include "database/DatLoader.h"
#include "database/StartupLists.h"
#include "fuzz/FuzzSupport.h"
#include "powers/BattleGearManager.h"
#include "powers/EffectTriggerTables.h"
#include "powers/GameplayEffectManager.h"
#include "powers/GlobalSpellManager.h"
#include "powers/PlaceOfPowerManager.h"
#include "powers/TechniqueManager.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "qz/SourceDir.h"
#include "tools/DbWriter.h"

namespace {

struct SampleDatabase {
	std::string						  folder;
	std::string						  mainPath;
	std::vector<std::vector<uint8_t>> original; // per table file, then the main file

	SampleDatabase() : folder( FuzzHostPath( "Database" ) ), mainPath( folder + "/Korvo.tzp" ) {
		std::string error;
		if ( !DbWriteDatabase( std::string( QZ_SOURCE_DIR ) + "/content/database", mainPath, error ) ) {
			std::fprintf( stderr, "fuzz: cannot write the sample database: %s\n", error.c_str() );
			std::abort();
		}
		for ( int t = 0; t <= DB_NUM_TABLES; t++ ) {
			original.push_back( FuzzReadFile( PathOf( t ) ) );
		}
	}
	// Table t's file; t == DB_NUM_TABLES is the main file.
	std::string PathOf( int t ) const {
		return t < DB_NUM_TABLES ? folder + "/" + DbGetTableName( t ) + ".tzr" : mainPath;
	}
};

SampleDatabase *s_sample = nullptr;

// Places of every type (and ids outside the table) owned by two players in turn and updated; every technique (and
// ids outside 0-68) given to player 0, then applied to the unit again.
void RunPlacesAndTechniques( Unit *unit, uint32_t &now ) {
	const int32_t places = g_DatabaseTables[109] != nullptr ? static_cast<int32_t>( g_DatabaseTableLengths[109] ) : 0;
	for ( int32_t type = -1; type <= places; type++ ) {
		PlaceOfPower *p = g_PlaceOfPowerManager.CreateAtObject( type, PlaceOfPower::NO_HOST );
		if ( p == nullptr ) {
			continue;
		}
		for ( int32_t owner : { 0, 1, -1 } ) {
			p->SetOwner( owner, now );
			now += 100;
			g_PlaceOfPowerManager.Update( now );
			float bonuses = g_PlaceOfPowerManager.GetDamageAgainstTypeFactor( 0, unit );
			for ( int32_t kind = 0; kind <= 17; kind++ ) {
				bonuses += g_PlaceOfPowerManager.GetBonus( kind, 0, unit );
			}
			FuzzTouch( &bonuses, sizeof( bonuses ) );
		}
	}
	g_PlaceOfPowerManager.Reset();
	for ( int32_t t = -1; t <= TechniqueManager::NUM_TECHNIQUES; t++ ) {
		g_TechniqueManager.GiveTechnique( t, 0 );
		const uint32_t cost = g_TechniqueManager.GetFoodCost( t, 0 );
		FuzzTouch( &cost, sizeof( cost ) );
	}
	if ( unit != nullptr && !unit->IsReleased() ) {
		g_TechniqueManager.ApplyToNewUnit( unit, false );
	}
	g_TechniqueManager.ReleaseAll();
}

// Every type on a unit of the first present unit type (at a position when there is none), each for 100 steps.
void RunEffects() {
	g_EffectTriggerTables.Build();
	Unit *unit = nullptr;
	for ( int32_t t = 0; t < Unit::NUM_UNIT_TYPES && unit == nullptr; t++ ) {
		const UnitTypeRecord *row = DatLoader::GetUnitType( t );
		if ( g_DatabaseTables[24] != nullptr && static_cast<uint32_t>( t ) < g_DatabaseTableLengths[24] && row->IsPresent() ) {
			Q_Matrix m;
			m.SetTranslationXYZ( 10.0f, 10.0f, 0.0f );
			unit = g_UnitManager.CreateUnit( t, 0, m, 1.0f, -1, true );
		}
	}
	uint32_t now = 100;
	for ( int32_t type = 0; type < EFFECT_NUM_TYPES; type++ ) {
		GameplayEffect *e = g_GameplayEffectManager.CreateEffect( type );
		if ( e == nullptr ) {
			continue;
		}
		if ( unit != nullptr && !unit->IsReleased() ) {
			e->AttachToUnit( unit );
		} else {
			e->AttachToPosition( Q_Vector( 10.0f, 10.0f, 0.0f ), 0 );
		}
		e->Activate();
		for ( int32_t step = 0; step < 100; step++ ) {
			now += 100;
			g_GameplayEffectManager.Update( now );
		}
		g_GameplayEffectManager.ReleaseAll();
	}
	g_BattleGearManager.Init();
	for ( int32_t gear = -1; gear <= NUM_BATTLE_GEAR_TYPES; gear++ ) {
		if ( BattleGear *g = g_BattleGearManager.CreateForUnit( gear, unit ) ) {
			g->Activate();
			g->Suppress( true );
			g->Restore();
			g->Deactivate();
		}
	}
	for ( int32_t step = 0; step < 10; step++ ) {
		now += 100;
		g_GameplayEffectManager.Update( now );
	}
	g_BattleGearManager.Shutdown();
	g_GlobalSpellManager.ResetForGame();
	for ( int32_t spell = -1; spell <= NUM_GLOBAL_SPELL_TYPES; spell++ ) {
		g_GlobalSpellManager.CastSpell( spell, 0, Q_Vector( 10.0f, 10.0f, 0.0f ), unit != nullptr ? unit->GetHandleWord() : 0xFFFFFFFFu );
		for ( int32_t step = 0; step < 20; step++ ) {
			now += 100;
			g_GameplayEffectManager.Update( now );
			g_GlobalSpellManager.Update( now );
		}
	}
	g_GlobalSpellManager.ResetForGame();
	RunPlacesAndTechniques( unit, now );
	if ( unit != nullptr && !unit->IsReleased() ) {
		g_UnitManager.DeleteUnit( unit );
	}
	g_GameplayEffectManager.ReleaseAll();
	g_EffectTriggerTables.Clear();
}

// The units the effects made (summons among them) go with the tables their types point at.
void DeleteEveryUnit() {
	std::vector<Unit *> all;
	for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
		all.push_back( u );
	}
	for ( Unit *u : all ) {
		g_UnitManager.DeleteUnit( u );
	}
}

// The walks stop at a cycle or after 42 types whatever the links say.
void RunBuildPlanner() {
	ComputerPlayer player;
	if ( !player.InitWithSeeds( 0, Q_Vector(), {}, {} ) ) {
		return;
	}
	AIBuildPlanner &planner = player.GetBuildPlanner();
	BuildSchedule	schedule;
	for ( int32_t type = -1; type <= ComputerWorld::NUM_BUILDING_TYPES; type++ ) {
		BuildCost cost;
		planner.GetBuildCost( type, cost, true );
		planner.CanBuildNow( type, -1, false );
		planner.RequestBuilding( type, -1, Q_Vector(), 50.0f, 0, -1, 0 );
		planner.ScheduleBuilding( type, schedule );
		planner.EstimateBuild( type, schedule, cost, true );
		planner.IsScheduledWithUpgrades( type, schedule );
		planner.GetEarliestFreeTimeWithUpgrades( type, schedule );
	}
	player.Reset();
}

// Tactic rows in and out of table 125, gear types and classes in and out of tables 26 and 145.
void RunHeroPlanner() {
	for ( int32_t c = -2; c <= 20; c++ ) {
		(void)GetBattleGearClassRank( c );
	}
	for ( int32_t g = -1; g <= 60; g++ ) {
		(void)CompareBattleGearRank( g, 0 );
		(void)FindHeroTypeForBattleGear( g );
	}
	ComputerPlayer player;
	if ( !player.InitWithSeeds( 0, Q_Vector(), {}, {} ) ) {
		return;
	}
	player.SetSwitch( SWITCH_TRAINING, true );
	for ( int32_t tactic = -2; tactic <= 20; tactic++ ) {
		player.PlanHeroes( tactic );
		player.UpdateHeroTraining( tactic );
	}
	player.Reset();
}

// Every kind row, in and out of the table, and the hero list; the role and criteria rows, every unit type's role
// percentages and metrics, and the composition's scoring of each role for both sides.
void WalkWarPartyKinds() {
	for ( int32_t kind = -2; kind <= 20; kind++ ) {
		(void)GetWarPartyKindRecord( kind );
	}
	WarPartyRoleRecord role;
	UnitCriterion	   criteria[10];
	for ( int32_t row = -2; row <= 40; row++ ) {
		(void)GetWarPartyRoleRecord( row, role );
		(void)GetUnitCriteria( row, criteria );
	}
	for ( int32_t type = -1; type <= Unit::NUM_UNIT_TYPES; type++ ) {
		for ( int32_t r = -1; r <= 19; r++ ) {
			(void)GetRoleSuitability( type, r );
		}
		for ( int32_t metric = -1; metric <= NUM_UNIT_METRICS; metric++ ) {
			(void)GetUnitMetricValue( type, 0, metric );
		}
	}
	ComputerPlayer player;
	if ( player.InitWithSeeds( 0, Q_Vector(), {}, {} ) ) {
		std::vector<UnitCandidateSet> sets;
		for ( int32_t r = -1; r <= 19; r++ ) {
			for ( int32_t side : { 1, 2 } ) {
				player.GetWarParties().BuildRoleCandidates( r, side, sets );
			}
		}
		player.Reset();
	}
	std::vector<int32_t> heroes;
	GetHeroUnitTypes( heroes );
}

} // namespace

// The sample database is written before fuzzing starts, so its cost never counts against an input's time.
extern "C" int LLVMFuzzerInitialize( int *, char *** ) {
	s_sample = new SampleDatabase;
	BuildSinCosTables();
	if ( !g_UnitManager.Init() || !g_GameplayEffectManager.Init() || !g_GlobalSpellManager.Init() || !g_PlaceOfPowerManager.Init() ||
		 !g_TechniqueManager.Init() ) {
		std::abort();
	}
	return 0;
}

// The first byte picks the file (modulo 148, 147 being the main file); the rest replaces it.
extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	SampleDatabase *const sample = s_sample;
	if ( size < 1 ) {
		return 0;
	}
	const int		  t = data[0] % ( DB_NUM_TABLES + 1 );
	const std::string path = sample->PathOf( t );
	if ( !FuzzWriteFile( path, data + 1, size - 1 ) ) {
		return 0;
	}
	if ( DatLoader::Load( FuzzEnginePath( sample->mainPath ) ) ) {
		BuildStartupLists();
		RunEffects();
		DeleteEveryUnit();
		RunBuildPlanner();
		WalkWarPartyKinds();
		RunHeroPlanner();
	}
	ResetStartupLists();
	DatLoader::Unload();
	const std::vector<uint8_t> &kept = sample->original[t];
	FuzzWriteFile( path, kept.data(), kept.size() );
	return 0;
}
