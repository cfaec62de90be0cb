// The powers' pools at their limits: finding a gear by id among 500 in use, one step of the effect manager
// with 500 live effects whose type has a timer trigger running an empty chain, one broadcast reaching 500 live
// effects, and a bonus query over 100 places of power.

#include <benchmark/benchmark.h>

#include <cstring>

#include "app/GameClock.h"
#include "database/DatLoader.h"
#include "database/EffectRecords.h"
#include "powers/BattleGearManager.h"
#include "powers/EffectTriggerTables.h"
#include "powers/GameplayEffectManager.h"
#include "powers/PlaceOfPowerManager.h"
#include "tools/EffectBuilder.h"

namespace {

// Every record in use, as a load leaves them: the last id sits at the tail of the active list.
void BM_FindBattleGear( benchmark::State &state ) {
	g_BattleGearManager.Init();
	for ( int32_t id = 0; id < BattleGearManager::POOL_SIZE; id++ ) {
		g_BattleGearManager.TakeFromFreeList( id )->type = 1;
	}
	int32_t id = 0;
	for ( auto _ : state ) {
		benchmark::DoNotOptimize( g_BattleGearManager.FindBattleGear( BattleGearManager::POOL_SIZE - 1 - ( id++ & 7 ) ) );
	}
	g_BattleGearManager.Shutdown();
}
BENCHMARK( BM_FindBattleGear );

void BM_EffectManagerStep( benchmark::State &state ) {
	EffectBuilder fx;
	fx.Type( 0 );
	fx.Trigger( 0, 9, -1 ); // timer 0, no action
	fx.Install();
	g_EffectTriggerTables.Build();
	g_GameplayEffectManager.Init();
	for ( uint32_t i = 0; i < GameplayEffectManager::POOL_SIZE; i++ ) {
		GameplayEffect *e = g_GameplayEffectManager.CreateEffect( 0 );
		e->AttachToPosition( Q_Vector( static_cast<float>( i % 50 ), static_cast<float>( i / 50 ), 0.0f ), 0 );
		e->Activate();
		e->StartTimer( 0, 100 );
	}
	uint32_t now = 0;
	for ( auto _ : state ) {
		now += 100;
		g_GameplayEffectManager.Update( now );
	}
	state.counters["effects"] = static_cast<double>( g_GameplayEffectManager.GetActiveCount() );
	g_GameplayEffectManager.Free();
	g_EffectTriggerTables.Clear();
	fx.Uninstall();
}
BENCHMARK( BM_EffectManagerStep );

// The animation-finished broadcast to 500 live effects, each of whose type's kind-8 trigger takes the animation
// and runs an empty chain.
void BM_EffectBroadcast( benchmark::State &state ) {
	EffectBuilder	  fx;
	constexpr int32_t ANIMATION = 3;
	fx.Type( 0 );
	fx.TriggerRow( fx.Trigger( 0, 8, -1 ) ).value6 = ANIMATION;
	fx.Install();
	g_EffectTriggerTables.Build();
	g_GameplayEffectManager.Init();
	for ( uint32_t i = 0; i < GameplayEffectManager::POOL_SIZE; i++ ) {
		GameplayEffect *e = g_GameplayEffectManager.CreateEffect( 0 );
		e->AttachToPosition( Q_Vector( static_cast<float>( i % 50 ), static_cast<float>( i / 50 ), 0.0f ), 0 );
		e->Activate();
	}
	for ( auto _ : state ) {
		g_GameplayEffectManager.OnAnimationFinished( ANIMATION );
	}
	state.counters["effects"] = static_cast<double>( g_GameplayEffectManager.GetActiveCount() );
	g_GameplayEffectManager.Free();
	g_EffectTriggerTables.Clear();
	fx.Uninstall();
}
BENCHMARK( BM_EffectBroadcast );

// One player-wide bonus query with all 100 places of power in use, each of the asked kind and owned by the player.
void BM_PlaceOfPowerBonusQuery( benchmark::State &state ) {
	PlaceOfPowerTypeRecord row = {};
	row.present = 1;
	row.field7 = 1; // all units
	row.field16 = POP_BONUS_DAMAGE;
	const float multiplier = 1.01f;
	std::memcpy( &row.field17, &multiplier, sizeof( multiplier ) );
	DatabaseRecord *saved = g_DatabaseTables[109];
	const uint32_t	savedLength = g_DatabaseTableLengths[109];
	g_DatabaseTables[109] = &row;
	g_DatabaseTableLengths[109] = 1;
	g_PlaceOfPowerManager.Init();
	for ( int32_t i = 0; i < PlaceOfPowerManager::POOL_SIZE; i++ ) {
		g_PlaceOfPowerManager.CreateAtObject( 0, PlaceOfPower::NO_HOST )->owner = 0;
	}
	for ( auto _ : state ) {
		benchmark::DoNotOptimize( g_PlaceOfPowerManager.GetDamageFactor( 0, nullptr ) );
	}
	g_PlaceOfPowerManager.Shutdown();
	g_DatabaseTables[109] = saved;
	g_DatabaseTableLengths[109] = savedLength;
}
BENCHMARK( BM_PlaceOfPowerBonusQuery );

} // namespace
