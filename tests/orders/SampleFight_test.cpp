// Two groups fight to the end on the sample level with the sample rules: the hits land through
// Unit::ApplyDamage with each unit's own weapon, dying runs through the behaviour states.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/tools/SampleDataSet.h"
#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/GameRandom.h"
#include "app/GameSetup.h"
#include "app/StateHash.h"
#include "orders/OrderPool.h"
#include "orders/UnitOrder.h"
#include "orders/UnitOrderAdapter.h"
#include "orders/UnitSuborder.h"
#include "orders/UnitState.h"
#include "pathing/PlacementQueries.h"
#include "qz/SourceDir.h"
#include "tests/tools/SampleLevelWorld.h"
#include "tools/SampleData.h"
#include "units/Unit.h"
#include "units/UnitHealth.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

namespace {

namespace fs = std::filesystem;

// Unit type ids passed to CreateUnit. Player 0 fields four units of type 1 and player 1 four of
// type 5.
constexpr int32_t SWORDSMAN = 1;
constexpr int32_t BRUTE = 5;
constexpr int32_t GROUP = 4;

// One fight's record, with index 0 and 1 standing for the player. hashes gets one entry per step.
// deaths is the test's own tally from watching the units, while lost and killed are copied from
// the player statistics, so the two can be checked against each other.
struct FightResult {
	std::vector<uint64_t> hashes;
	uint32_t			  deaths[2] = {};
	uint32_t			  lost[2] = {};
	uint32_t			  killed[2] = {};
	bool				  ended = false;
};

class SampleFightTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		BuildSampleDataSet( dir, "qz_sample_fight_" );
	}
	static void TearDownTestSuite() {
		RemoveSampleDataSet( dir );
	}

	void TearDown() override {
		Stop();
		world.Stop();
	}

	void Stop() {
		// Fight ends with Stop and TearDown calls it again, so the flag turns the second call into
		// a no-op.
		if ( running ) {
			g_UnitManager.Kill();
			UninstallUnitOrderAdapter();
			ResetAllUnitStates();
			ResetUnitOrderHandlers();
			g_OrderPool.Destroy();
			g_SuborderPool.DestroySuborders();
			g_PlayerManager.Kill();
			g_GameSetup.ResetSlots();
			g_GameOptions.gameType = 0;
			ShutdownPlacementQueries();
			g_GameClock.Clear();
			running = false;
		}
	}

	void Start() {
		g_GameClock.Start( 0, 100, false );
		InitPlacementQueries();
		// The fixed seed makes both fights draw the same random sequence; without it the second
		// would carry on where the first left off.
		ReseedGameRandom( 5 );
		g_GameOptions.gameType = 3;
		g_GameOptions.experienceAccumulation = true;
		for ( int32_t s : { 0, 1 } ) {
			g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_HUMAN;
			g_GameSetup.slots[s].takingPart = 1;
			g_GameSetup.slots[s].team = s;
		}
		ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
		// The players are added only when Init has listed none, so neither is entered twice.
		if ( g_PlayerManager.GetListedCount() == 0 ) {
			g_PlayerManager.AddToPlayerList( 0 );
			g_PlayerManager.AddToPlayerList( 1 );
		}
		// Neutrality is held per direction, so it is switched off from both sides before
		// AreEnemies is asked.
		for ( int32_t a : { 0, 1 } ) {
			for ( int32_t b : { 0, 1 } ) {
				g_PlayerManager.GetPlayer( a )->SetNeutralOff( b );
			}
		}
		ASSERT_TRUE( g_PlayerManager.AreEnemies( 0, 1 ) );
		ASSERT_TRUE( g_UnitManager.Init() );
		ASSERT_TRUE( g_UnitManager.InitTypeTable() );
		ASSERT_TRUE( g_OrderPool.Create() );
		ASSERT_TRUE( g_SuborderPool.CreateSuborders() );
		ResetUnitOrderHandlers();
		ResetUnitSuborderHandlers();
		InstallUnitOrderAdapter();
		running = true;
	}

	// The first living enemy in the manager's list order.
	static Unit *FirstEnemy( const Unit *u ) {
		for ( Unit *e = g_UnitManager.GetFirstActiveUnit(); e != nullptr; e = UnitManagerClass::GetNextInList( e ) ) {
			if ( e->GetPlayer() != u->GetPlayer() && !e->IsDeadOrIncapacitated() ) {
				return e;
			}
		}
		// The other side is all down; the caller then skips its blow.
		return nullptr;
	}

	// Each fight on a freshly loaded world: the path pool hands out its records in a fixed order only from new.
	void Fight( FightResult &out ) {
		// Stop() leaves the level loaded, so the second fight has to drop the first one's world
		// here.
		world.Stop();
		ASSERT_NO_FATAL_FAILURE( world.LoadLevel( dir ) );
		ASSERT_NO_FATAL_FAILURE( world.Start() );
		ASSERT_NO_FATAL_FAILURE( Start() );
		const float			cx = g_LevelTerrain->GetWorldWidth() * 0.5f;
		const float			cy = g_LevelTerrain->GetWorldHeight() * 0.5f;
		std::vector<Unit *> units;
		for ( int32_t i = 0; i < GROUP; i++ ) {
			for ( int32_t p : { 0, 1 } ) {
				Q_Matrix m;
				// Four columns 1.5 apart and two rows 1.2 apart, so each unit has an opponent
				// right across from it. The inner loop alternates the players, which makes a
				// unit's index parity its player; the count below relies on that.
				m.SetTranslationXYZ( cx + static_cast<float>( i ) * 1.5f, cy + static_cast<float>( p ) * 1.2f, 0.0f );
				Unit *u = g_UnitManager.CreateUnit( p == 0 ? SWORDSMAN : BRUTE, p, m, 1.0f, -1, true );
				ASSERT_NE( u, nullptr );
				units.push_back( u );
			}
		}
		std::vector<bool> down( units.size(), false );
		uint32_t		  realTime = 0;
		for ( int step = 0; step < 3000 && !out.ended; step++ ) {
			// A fight that never ends gives up after 3000 steps, at time 300000, with ended still
			// false, and the test reports it.
			realTime += 100;
			g_GameClock.Step( realTime );
			g_UnitManager.UpdateUnits( g_GameClock.GetGameTime() );
			// The state is checked just before each unit's turn, so one brought down earlier in
			// this pass does not strike back.
			for ( Unit *u : units ) {
				if ( u->IsReleased() || u->IsDeadOrIncapacitated() ) {
					continue;
				}
				Unit *target = FirstEnemy( u );
				if ( target != nullptr ) {
					const int32_t weapon = u->GetMeleeWeapon();
					target->ApplyDamage( u, u->GetWeaponDamage( true, false ), 100, weapon, true, false );
				}
			}
			uint32_t standing[2] = {};
			for ( size_t i = 0; i < units.size(); i++ ) {
				// A released unit still counts as down, because its corpse may already have left
				// the game while its pointer stays in the list.
				const bool	  isDown = units[i]->IsReleased() || units[i]->IsDeadOrIncapacitated();
				const int32_t p = static_cast<int32_t>( i % 2 );
				// Only the change from standing to down counts, so a corpse lying for many steps
				// is one death.
				if ( isDown && !down[i] ) {
					out.deaths[p]++;
				}
				down[i] = isDown;
				standing[p] += isDown ? 0u : 1u;
			}
			// The hash covers the units and both players, so a difference shows up at the first
			// step where the two fights part.
			StateHash hash;
			g_UnitManager.AddToStateHash( hash );
			for ( int32_t p : { 0, 1 } ) {
				g_PlayerManager.GetPlayer( p )->AddToStateHash( hash );
			}
			out.hashes.push_back( hash.Get() );
			out.ended = standing[0] == 0 || standing[1] == 0;
		}
		// Read before Stop, which kills the player manager that holds these statistics.
		for ( int32_t p : { 0, 1 } ) {
			out.lost[p] = g_PlayerManager.GetPlayer( p )->statistics.unitsLost;
			out.killed[p] = g_PlayerManager.GetPlayer( p )->statistics.unitsKilled;
		}
		Stop();
	}

	static fs::path	 dir;
	SampleLevelWorld world;
	bool			 running = false;
};

fs::path SampleFightTest::dir;

// Twice the same fight, step for step; every death counted once as a loss and as the other side's kill.
TEST_F( SampleFightTest, GroupsFightToTheEndTheSameWayTwice ) {
	FightResult first;
	FightResult second;
	// A fatal assertion inside Fight returns only from Fight; the wrapper ends the test as well.
	ASSERT_NO_FATAL_FAILURE( Fight( first ) );
	ASSERT_NO_FATAL_FAILURE( Fight( second ) );
	EXPECT_TRUE( first.ended );
	// Equal lengths are required first, since the loop indexes both vectors by the first one's
	// size.
	ASSERT_EQ( first.hashes.size(), second.hashes.size() );
	for ( size_t i = 0; i < first.hashes.size(); i++ ) {
		ASSERT_EQ( first.hashes[i], second.hashes[i] ) << "step " << i;
	}
	// Without a death the comparisons below would hold trivially as 0 against 0.
	EXPECT_GT( first.deaths[0] + first.deaths[1], 0u );
	for ( int32_t p : { 0, 1 } ) {
		EXPECT_EQ( first.lost[p], first.deaths[p] ) << p;
		// If three of player 1's units die, player 1 must show 3 lost and player 0 must show 3
		// killed.
		EXPECT_EQ( first.killed[1 - p], first.deaths[p] ) << p;
	}
}

} // namespace
