// 1000 projectiles in flight over 500 units on the 256 x 256 sample map: one ProjectileManager::Update (the
// effect projectile system's step with the game's hit tests against the unit index) per iteration. Shots that
// end are replaced between iterations, outside the timing.

#include <benchmark/benchmark.h>

#include "app/GameClock.h"
#include "app/GameRandom.h"
#include "bench/units/MovementWorld.h"
#include "database/RulesRecords.h"
#include "effects/ProjectileEngineAdapter.h"
#include "units/ProjectileManager.h"

namespace {

void BM_ProjectileUpdate( benchmark::State &state ) {
	MovementWorld world;
	const float	  size = world.terrain.worldWidth;
	for ( uint32_t placed = 0, i = 0; placed < 500 && i < 100000; i++ ) {
		const float x = g_GameRandom.GetFloatInRange( 8.0f, size - 8.0f );
		const float y = g_GameRandom.GetFloatInRange( 8.0f, size - 8.0f );
		if ( MovementWorld::Walkable( x, y ) && world.Soldier( x, y ) != nullptr ) {
			placed++;
		}
	}
	WeaponTypeRecord weapon;
	weapon.id = 0;
	weapon.present = 1;
	weapon.field18 = 0;
	weapon.field19 = 0;
	weapon.field21 = 40.0f;
	DatabaseRecord *savedWeapons = g_DatabaseTables[29];
	const uint32_t	savedWeaponCount = g_DatabaseTableLengths[29];
	g_DatabaseTables[29] = &weapon;
	g_DatabaseTableLengths[29] = 1;

	Q_ProjectileDefinition arrow;
	arrow.lifetimeMs = 60000;
	Q_ProjectileMotionKey key;
	key.speed = 4.0f;
	arrow.motionKeys.push_back( key );
	arrow.size[0] = 0.1f;
	arrow.defaultImpact.SetResponse( Q_ProjectileImpact::STOP );
	g_ProjectileSystem.SetDefinition( 0, &arrow );
	InstallProjectileEngine();
	g_ProjectileManager.Init();

	// level flights 8 above the ground: every step queries the unit index along the segment
	auto refill = [&]() {
		while ( g_ProjectileManager.GetUsedCount() < 1000 ) {
			const float x = g_GameRandom.GetFloatInRange( 20.0f, size - 20.0f );
			const float y = g_GameRandom.GetFloatInRange( 20.0f, size - 20.0f );
			const float z = world.terrain.GetHeightAt( x, y ) + 8.0f;
			const float a = g_GameRandom.GetFloatInRange( -10.0f, 10.0f );
			const float b = g_GameRandom.GetFloatInRange( -10.0f, 10.0f );
			if ( g_ProjectileManager.LaunchProjectile( 0, Q_Vector( x + a, y + b, z ), Q_Vector( x, y, z ), -1, nullptr, 1.0f, 1000, false ) ==
				 nullptr ) {
				break;
			}
		}
	};
	refill();
	for ( auto _ : state ) {
		world.Step();
		g_ProjectileManager.Update( g_GameClock.GetGameTime() );
		state.PauseTiming();
		refill();
		state.ResumeTiming();
	}
	state.counters["projectiles"] = static_cast<double>( g_ProjectileManager.GetUsedCount() );
	g_ProjectileManager.Kill();
	g_ProjectileEngine = nullptr;
	g_ProjectileSystem.ClearDefinitions();
	g_DatabaseTables[29] = savedWeapons;
	g_DatabaseTableLengths[29] = savedWeaponCount;
}

} // namespace

BENCHMARK( BM_ProjectileUpdate )->Unit( benchmark::kMicrosecond )->Repetitions( 5 )->ReportAggregatesOnly( true );
