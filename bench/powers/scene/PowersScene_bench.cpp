// The powers' steps among the stress level's 1000 units (eight players) started through the headless harness:
// 500 live gameplay effects at units, half of them scanning radius 10 for units entering; an area action of
// radius 15; 100 growing magic radii of radius 5 to 20 centred on units, each damaging the enemies it reaches once;
// 100 places of power captured by presence on the level's map objects; 32 casts of the orbiting spell (64 objects
// each), the step's and a frame's update; a new unit taking every technique granted
// (69 techniques for each of the ten slots). Reported per call: the median and the 99th percentile over 200
// calls, updates 100 ms apart (limits: the effects 1 ms, the area action 20 us, the radii 1 ms, the places
// 0.3 ms, the spells 0.5 ms each, the new unit 20 us), and the allocations the timed calls made (none are
// expected once the pools are set up).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/GameClock.h"
#include "base/Q_AllocationCount.h"
#include "base/Q_Engine.h"
#include "database/DatLoader.h"
#include "database/EffectRecords.h"
#include "database/RulesRecords.h"
#include "powers/EffectTriggerTables.h"
#include "powers/GameplayEffect.h"
#include "powers/GameplayEffectManager.h"
#include "powers/GlobalSpellManager.h"
#include "powers/GrowingMagicRadiusManager.h"
#include "powers/PlaceOfPowerManager.h"
#include "powers/TechniqueManager.h"
#include "qz/SourceDir.h"
#include "tools/EffectBuilder.h"
#include "tools/SampleData.h"
#include "tools/SkirmishLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

static Q_EngineLibraryStarter s_engineLibraryStarter;

namespace {

constexpr uint32_t UPDATES = 200;
constexpr uint32_t UPDATE_MS = 100;
constexpr int32_t  PRESENCE_PLACE = 0; // the sample's shrine: captured by presence within 8

// The sample data set with the stress level in its Levels folder, built once for the program.
const std::string &DataSet() {
	static std::string dir;
	if ( dir.empty() ) {
		dir = ( std::filesystem::temp_directory_path() / ( "qz_powers_scene_" + std::to_string( std::random_device{}() ) ) ).string();
		const std::string content = QZ_SOURCE_DIR "/content";
		std::string		  error;
		std::error_code	  ec;
		if ( !BuildSampleData( content, dir, error ) || ( std::filesystem::create_directories( dir + "/Levels", ec ), ec ) ||
			 !BuildStressLevel( dir + "/Levels", content, StressLevelCounts(), error ) ) {
			std::filesystem::remove_all( dir, ec );
			dir.clear();
		}
	}
	return dir;
}

bool StartScene( HeadlessGame &game, benchmark::State &state ) {
	if ( DataSet().empty() ) {
		state.SkipWithError( "cannot build the data set with the stress level" );
		return false;
	}
	HeadlessGameOptions o;
	o.dataDir = DataSet();
	o.level = STRESS_LEVEL_NAME;
	o.players = SKIRMISH_LEVEL_PLAYERS;
	o.unitsPerPlayer = 0;
	o.seed = 9;
	o.stateHashing = false;
	std::string error;
	if ( !game.Start( o, error ) || !game.Step() ) {
		state.SkipWithError( error.empty() ? "the game did not step" : error.c_str() );
		return false;
	}
	return true;
}

// Times UPDATES calls of update( now ) 100 ms apart from the game's time; the median and p99 in ms.
template <class F>
void TimeUpdates( benchmark::State &state, uint32_t start, F update ) {
	std::vector<double> times;
	times.reserve( UPDATES );
	uint32_t now = start;
	uint64_t allocations = 0;
	uint64_t later = 0; // after the first tenth of the calls, once pooled lists hold their first blocks
	for ( uint32_t i = 0; i < UPDATES; i++ ) {
		now += UPDATE_MS;
		const uint64_t before = Q_AllocationCount();
		const auto	   begin = std::chrono::steady_clock::now();
		update( now );
		const auto	   end = std::chrono::steady_clock::now();
		const uint64_t made = Q_AllocationCount() - before;
		allocations += made;
		later += i >= UPDATES / 10 ? made : 0;
		times.push_back( std::chrono::duration<double, std::milli>( end - begin ).count() );
	}
	state.counters["allocations"] = double( allocations );
	state.counters["later_allocations"] = double( later );
	std::sort( times.begin(), times.end() );
	state.counters["median_ms"] = times[times.size() / 2];
	state.counters["median_us"] = times[times.size() / 2] * 1000.0;
	state.counters["p99_ms"] = times[std::min( times.size() - 1, times.size() * 99 / 100 )];
}

std::vector<Unit *> ActiveUnits() {
	std::vector<Unit *> out;
	for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
		out.push_back( u );
	}
	return out;
}

// Type 0 scans radius 10 (kind 13, every unit admitted), type 1 runs a timer; both chains are empty.
void BM_GameplayEffectsAmongUnits( benchmark::State &state ) {
	for ( auto _ : state ) {
		HeadlessGame game;
		if ( !StartScene( game, state ) ) {
			return;
		}
		EffectBuilder fx;
		const int32_t rules = fx.Rules();
		fx.RulesRow( rules ).field27 = 4; // within field29
		fx.RulesRow( rules ).field29 = 10.0f;
		fx.Type( 0, rules );
		fx.Trigger( 0, 13, -1, rules );
		fx.Type( 1 );
		fx.Trigger( 1, 9, -1 );
		g_GameplayEffectManager.ReleaseAll();
		fx.Install();
		g_EffectTriggerTables.Build();
		const std::vector<Unit *> units = ActiveUnits();
		for ( uint32_t i = 0; i < GameplayEffectManager::POOL_SIZE && !units.empty(); i++ ) {
			const Unit	   *u = units[i % units.size()];
			GameplayEffect *e = g_GameplayEffectManager.CreateEffect( static_cast<int32_t>( i % 2 ) );
			if ( e == nullptr ) {
				break;
			}
			e->AttachToPosition( u->position, u->GetPlayer() );
			e->Activate();
			if ( i % 2 == 1 ) {
				e->StartTimer( 0, UPDATE_MS );
			}
		}
		state.counters["effects"] = g_GameplayEffectManager.GetActiveCount();
		state.counters["units"] = game.CountUnits();
		TimeUpdates( state, g_GameClock.GetGameTime(), []( uint32_t now ) { g_GameplayEffectManager.Update( now ); } );
		g_GameplayEffectManager.ReleaseAll();
		fx.Uninstall();
		g_EffectTriggerTables.Build();
		game.Stop();
	}
}
BENCHMARK( BM_GameplayEffectsAmongUnits )->Iterations( 1 )->Unit( benchmark::kSecond );

// One area action of radius 15 (opcode 41 adding 0 health to every unit admitted) from an effect at a unit.
void BM_AreaActionAmongUnits( benchmark::State &state ) {
	for ( auto _ : state ) {
		HeadlessGame game;
		if ( !StartScene( game, state ) ) {
			return;
		}
		EffectBuilder fx;
		const int32_t area = fx.Rules();
		fx.Type( 0 );
		const int32_t action = fx.Action( 41 ).InArea( 15.0f, area ).Value( 0.0f ).Index();
		g_GameplayEffectManager.ReleaseAll();
		fx.Install();
		g_EffectTriggerTables.Build();
		const std::vector<Unit *> units = ActiveUnits();
		GameplayEffect			 *e = units.empty() ? nullptr : g_GameplayEffectManager.CreateEffect( 0 );
		if ( e == nullptr ) {
			state.SkipWithError( "no effect" );
			return;
		}
		e->AttachToPosition( units[units.size() / 2]->position, units[units.size() / 2]->GetPlayer() );
		e->Activate();
		const EffectActionRecord &row = fx.ActionRow( action );
		TimeUpdates( state, 0, [e, &row]( uint32_t ) { e->ApplyToArea( row ); } );
		g_GameplayEffectManager.ReleaseAll();
		fx.Uninstall();
		g_EffectTriggerTables.Build();
		game.Stop();
	}
}
BENCHMARK( BM_AreaActionAmongUnits )->Iterations( 1 )->Unit( benchmark::kSecond );

void BM_GrowingMagicRadiiAmongUnits( benchmark::State &state ) {
	for ( auto _ : state ) {
		HeadlessGame game;
		if ( !StartScene( game, state ) ) {
			return;
		}
		g_GrowingMagicRadiusManager.Reset();
		uint32_t i = 0;
		for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr && i < GrowingMagicRadiusManager::POOL_SIZE;
			  u = UnitManagerClass::GetNextInList( u ), i += 1 ) {
			// long enough to grow through every timed update; damage 0 makes no damage call
			g_GrowingMagicRadiusManager.CreateDamageUnits( u->GetPlayer(), u->position, 5.0f + static_cast<float>( i % 16 ), 60.0f, 0.0f, false );
		}
		state.counters["areas"] = g_GrowingMagicRadiusManager.GetActiveCount();
		state.counters["units"] = game.CountUnits();
		TimeUpdates( state, g_GameClock.GetGameTime(), []( uint32_t now ) { g_GrowingMagicRadiusManager.Update( now ); } );
		game.Stop();
	}
}
BENCHMARK( BM_GrowingMagicRadiiAmongUnits )->Iterations( 1 )->Unit( benchmark::kSecond );

void BM_PlacesOfPowerCapturingAmongUnits( benchmark::State &state ) {
	for ( auto _ : state ) {
		HeadlessGame game;
		if ( !StartScene( game, state ) ) {
			return;
		}
		g_PlaceOfPowerManager.Reset();
		uint32_t places = 0;
		for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr && places < PlaceOfPowerManager::POOL_SIZE; o = g_ObjectManager.GetNext( o ) ) {
			places += g_PlaceOfPowerManager.CreateAtObject( PRESENCE_PLACE, o->GetHandle().word ) != nullptr ? 1u : 0u;
		}
		state.counters["places"] = places;
		state.counters["units"] = game.CountUnits();
		TimeUpdates( state, g_GameClock.GetGameTime(), []( uint32_t now ) { g_PlaceOfPowerManager.Update( now ); } );
		game.Stop();
	}
}
BENCHMARK( BM_PlacesOfPowerCapturingAmongUnits )->Iterations( 1 )->Unit( benchmark::kSecond );

// 32 casts of the sample's type 8 (64 orbiting objects each) at units of the eight players, costs off: the
// step's update, then the drawn update of a frame.
void BM_OrbitingSpellsAmongUnits( benchmark::State &state ) {
	for ( auto _ : state ) {
		HeadlessGame game;
		if ( !StartScene( game, state ) ) {
			return;
		}
		constexpr int32_t  ORBIT_SPELL = 8;
		constexpr uint32_t ORBIT_UPDATES = 50;
		g_PlayerManager.SetCostsEnabled( false );
		const std::vector<Unit *> units = ActiveUnits();
		uint32_t				  casts = 0;
		for ( size_t i = 0; i < units.size() && casts < 32; i += 31 ) {
			const int32_t player = units[i]->GetPlayer();
			g_GlobalSpellManager.SetMayCast( player, true );
			g_GlobalSpellManager.SetTypeAvailable( player, ORBIT_SPELL, true );
			casts += g_GlobalSpellManager.CastSpell( ORBIT_SPELL, player, units[i]->position, GlobalSpellCast::NO_HANDLE ) != nullptr ? 1u : 0u;
		}
		state.counters["casts"] = casts;
		// within the casts' time: each step's update, then a frame's drawn update 50 ms on
		std::vector<double> update, drawn;
		uint32_t			now = g_GameClock.GetGameTime();
		for ( uint32_t i = 0; i < ORBIT_UPDATES && g_GlobalSpellManager.GetActiveCount() == casts; i++ ) {
			now += UPDATE_MS;
			auto begin = std::chrono::steady_clock::now();
			g_GlobalSpellManager.Update( now );
			update.push_back( std::chrono::duration<double, std::milli>( std::chrono::steady_clock::now() - begin ).count() );
			begin = std::chrono::steady_clock::now();
			g_GlobalSpellManager.UpdateDrawn( now + UPDATE_MS / 2 );
			drawn.push_back( std::chrono::duration<double, std::milli>( std::chrono::steady_clock::now() - begin ).count() );
		}
		if ( update.empty() ) {
			state.SkipWithError( "the casts ended at once" );
			return;
		}
		std::sort( update.begin(), update.end() );
		std::sort( drawn.begin(), drawn.end() );
		state.counters["updates"] = static_cast<double>( update.size() );
		state.counters["update_median_ms"] = update[update.size() / 2];
		state.counters["drawn_median_ms"] = drawn[drawn.size() / 2];
		g_PlayerManager.SetCostsEnabled( true );
		game.Stop();
	}
}
BENCHMARK( BM_OrbitingSpellsAmongUnits )->Iterations( 1 )->Unit( benchmark::kSecond );

// Every technique applies to the unit's type and stands alone; table 28 is replaced for the bench.
void BM_NewUnitTakesEveryGrant( benchmark::State &state ) {
	for ( auto _ : state ) {
		HeadlessGame game;
		if ( !StartScene( game, state ) ) {
			return;
		}
		const std::vector<Unit *> units = ActiveUnits();
		if ( units.empty() ) {
			state.SkipWithError( "no unit" );
			return;
		}
		Unit							*unit = units.front();
		constexpr int32_t				 TECHNIQUE_TABLE = 28;
		std::vector<TechniqueTypeRecord> rows( TechniqueManager::NUM_TECHNIQUES );
		for ( int32_t t = 0; t < TechniqueManager::NUM_TECHNIQUES; t++ ) {
			TechniqueTypeRecord &r = rows[static_cast<size_t>( t )];
			r.id = static_cast<uint32_t>( t );
			r.present = 1;
			r.field3 = r.field5 = -1; // no predecessor, no successor
			r.field24 = unit->GetUnitType();
			for ( int32_t *u : { &r.field25, &r.field26, &r.field27, &r.field28, &r.field29, &r.field30 } ) {
				*u = -1;
			}
			r.field38 = -1;
		}
		DatabaseRecord *saved = g_DatabaseTables[TECHNIQUE_TABLE];
		const uint32_t	savedLength = g_DatabaseTableLengths[TECHNIQUE_TABLE];
		g_DatabaseTables[TECHNIQUE_TABLE] = rows.data();
		g_DatabaseTableLengths[TECHNIQUE_TABLE] = TechniqueManager::NUM_TECHNIQUES;
		g_TechniqueManager.ReleaseAll();
		for ( int32_t p = 0; p < TechniqueManager::NUM_PLAYERS; p++ ) {
			for ( int32_t t = 0; t < TechniqueManager::NUM_TECHNIQUES; t++ ) {
				g_TechniqueManager.GiveTechnique( t, p );
			}
		}
		state.counters["grants"] = g_TechniqueManager.GetActiveCount();
		TimeUpdates( state, 0, [unit]( uint32_t ) { g_TechniqueManager.ApplyToNewUnit( unit, false ); } );
		g_TechniqueManager.ReleaseAll();
		g_DatabaseTables[TECHNIQUE_TABLE] = saved;
		g_DatabaseTableLengths[TECHNIQUE_TABLE] = savedLength;
		game.Stop();
	}
}
BENCHMARK( BM_NewUnitTakesEveryGrant )->Iterations( 1 )->Unit( benchmark::kSecond );

} // namespace
