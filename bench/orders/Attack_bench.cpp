#include <benchmark/benchmark.h>

#include <vector>

#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "bench/units/MovementWorld.h"
#include "database/RulesRecords.h"
#include "orders/OrderPool.h"
#include "orders/UnitOrderAdapter.h"
#include "orders/UnitState.h"
#include "orders/UnitSuborder.h"
#include "units/UnitPlacement.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t ARCHER = 2;

// The soldiers armed (a melee weapon of reach 0 to 1.5), an archer type with a bow of 3 to 14 as well, and two
// human players at war.
struct ArmedWorld : MovementWorld {
	WeaponTypeRecord weapons[2] = {};
	DatabaseRecord	*savedWeapons = nullptr;
	uint32_t		 savedWeaponCount = 0;

	ArmedWorld() {
		for ( int32_t t : { SOLDIER, ARCHER } ) {
			types[t].present = 1;
			types[t].field6 = 0;
			types[t].field44 = -1;
			types[t].field50 = 0;
			types[t].field51 = t == ARCHER ? 1 : -1;
		}
		weapons[0].present = 1;
		weapons[0].field20 = 0.0f;
		weapons[0].field21 = 1.5f;
		weapons[1].id = 1;
		weapons[1].present = 1;
		weapons[1].field20 = 3.0f;
		weapons[1].field21 = 14.0f;
		savedWeapons = g_DatabaseTables[29];
		savedWeaponCount = g_DatabaseTableLengths[29];
		g_DatabaseTables[29] = weapons;
		g_DatabaseTableLengths[29] = 2;
		InstallUnitPlacementServices();
		g_GameOptions.gameType = 3;
		for ( int32_t s : { 0, 1 } ) {
			g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_HUMAN;
			g_GameSetup.slots[s].takingPart = 1;
		}
		g_PlayerManager.Init( 0 );
		g_PlayerManager.SetLocalPlayerSlot( 0 );
		for ( int32_t a : { 0, 1 } ) {
			for ( int32_t b : { 0, 1 } ) {
				g_PlayerManager.GetPlayer( a )->SetNeutralOff( b );
			}
		}
		if ( g_PlayerManager.GetListedCount() == 0 ) {
			g_PlayerManager.AddToPlayerList( 0 );
			g_PlayerManager.AddToPlayerList( 1 );
		}
	}
	~ArmedWorld() {
		g_PlayerManager.Kill();
		g_GameSetup.ResetSlots();
		g_GameOptions.gameType = 0;
		RemoveUnitPlacementServices();
		g_DatabaseTables[29] = savedWeapons;
		g_DatabaseTableLengths[29] = savedWeaponCount;
	}
	Unit *Spawn( int32_t type, int32_t player, float x, float y ) {
		Q_Matrix m;
		m.SetTranslationXYZ( x, y, 0.0f );
		Unit *u = g_UnitManager.CreateUnit( type, player, m, 1.0f, -1, false );
		if ( u != nullptr ) {
			u->collisionRadius = 0.5f;
			u->scaledTopHeight = 1.5f;
		}
		return u;
	}
};

} // namespace

// The attack suborders of one step of 500 against 500 armed units standing in facing pairs, each striking its
// opposite with an attack-unit suborder: three pairs in four are soldiers 1.2 apart fighting hand to hand, the
// fourth archers 8 apart shooting. The units' motion runs outside the timing. Counters: the suborders still in
// their attacking phase after the run, and the attacks that ended and were issued again during it.
static void BM_AttackSubordersFiveHundredAgainstFiveHundred( benchmark::State &state ) {
	ArmedWorld world;
	g_OrderPool.Create();
	g_SuborderPool.CreateSuborders();
	InstallUnitOrderAdapter();
	std::vector<Unit *> units;
	for ( uint32_t i = 0; units.size() < 1000u && i < 4000u; i++ ) {
		const bool	archers = units.size() % 8 == 6;
		const float gap = archers ? 8.0f : 1.2f;
		const float x = 60.0f + static_cast<float>( i % 30 ) * 10.0f;
		const float y = 40.0f + static_cast<float>( i / 30 ) * 4.0f;
		if ( !MovementWorld::Walkable( x, y ) || !MovementWorld::Walkable( x + gap, y ) ) {
			continue;
		}
		Unit *a = world.Spawn( archers ? ARCHER : SOLDIER, 0, x, y );
		Unit *b = world.Spawn( archers ? ARCHER : SOLDIER, 1, x + gap, y );
		if ( a == nullptr || b == nullptr ) {
			continue;
		}
		units.push_back( a );
		units.push_back( b );
	}
	auto issue = []( Unit *u, Unit *target ) {
		g_SuborderPool.IssueAttackUnitSuborder( u, target->GetObjectHandle().word, true, false, ISSUE_REPLACE, false, -1 );
	};
	for ( size_t i = 0; i + 1 < units.size(); i += 2 ) {
		issue( units[i], units[i + 1] );
		issue( units[i + 1], units[i] );
	}
	uint64_t reissued = 0;
	for ( auto _ : state ) {
		state.PauseTiming();
		world.realTime += 100;
		g_GameClock.Step( world.realTime );
		const uint32_t now = g_GameClock.GetGameTime();
		for ( size_t i = 0; i < units.size(); i++ ) {
			UnitState *s = GetUnitState( units[i] );
			if ( s->GetCurrentSuborder() == nullptr ) {
				issue( units[i], units[i ^ 1u] );
				reissued++;
			}
			units[i]->UpdateMovement( now );
		}
		state.ResumeTiming();
		for ( Unit *u : units ) {
			UnitSuborder *sub = GetUnitState( u )->GetCurrentSuborder();
			if ( sub != nullptr ) {
				sub->ProcessSuborder();
			}
		}
	}
	size_t attacking = 0;
	for ( Unit *u : units ) {
		const UnitSuborder *sub = GetUnitState( u )->GetCurrentSuborder();
		attacking += sub != nullptr && sub->type == UNITSUBORDER_ATTACK_UNIT && sub->phase == 1 ? 1u : 0u;
	}
	state.counters["units"] = static_cast<double>( units.size() );
	state.counters["attacking"] = static_cast<double>( attacking );
	state.counters["reissued"] = static_cast<double>( reissued );
	for ( Unit *u : units ) {
		g_UnitManager.DeleteUnit( u );
	}
	UninstallUnitOrderAdapter();
	ResetAllUnitStates();
	g_OrderPool.Destroy();
	g_SuborderPool.DestroySuborders();
}
BENCHMARK( BM_AttackSubordersFiveHundredAgainstFiveHundred )
	->Unit( benchmark::kMicrosecond )
	->Iterations( 200 )
	->Repetitions( 5 )
	->ReportAggregatesOnly( true );
