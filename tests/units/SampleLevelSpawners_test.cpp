// The sample level's spawners, a script generator at one of its waypoints and a worker's dropped load, on the
// level and the database as the game builds them.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/tools/SampleDataSet.h"
#include "qz/SourceDir.h"
#include "tests/tools/SampleLevelWorld.h"

#include "app/GameClock.h"
#include "app/GameRandom.h"
#include "pathing/PlacementQueries.h"
#include "tools/SampleData.h"
#include "units/LevelSpawners.h"
#include "units/ScriptUnitGenerators.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "world/Object.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t SUNFOLK_WORKER = 0;
constexpr int32_t FOREST_SPIDER = 10;

// Starts the unit manager itself rather than through the unit fixture, so the units are made from
// the sample database's own types.
class SampleLevelSpawnersTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		BuildSampleDataSet( dir, "qz_sample_spawners_" );
	}
	static void TearDownTestSuite() {
		RemoveSampleDataSet( dir );
	}

	void SetUp() override {
		ASSERT_NO_FATAL_FAILURE( world.LoadLevel( dir ) );
		// the spawners come from the level's script data before the level frees its records
		g_UnitSpawnerManager.BuildFromLevel();
		// Copies the marker's position out, because the markers are among the records that are
		// gone once the world has started.
		for ( const LevelMarker &m : g_Level.GetMarkers() ) {
			if ( m.kind == 4 && std::string( g_Level.GetName( m.nameIndex ).GetNarrow() ) == "RouteA" ) {
				routeA = m.position;
			}
		}
		ASSERT_NO_FATAL_FAILURE( world.Start() );
		g_GameClock.Start( 0, 100, false );
		InitPlacementQueries();
		g_UnitServices = {};
		// A fixed seed makes the random choices repeat from run to run.
		ReseedGameRandom( 5 );
		ASSERT_TRUE( g_UnitManager.Init() );
		SetUpUnitGenerators();
		// Set last, so that after a failed assertion above TearDown leaves the generators and the
		// unit manager alone.
		started = true;
	}

	void TearDown() override {
		if ( started ) {
			ResetUnitGenerators();
			g_UnitManager.Kill();
		}
		g_UnitSpawnerManager.Reset();
		ShutdownPlacementQueries();
		g_GameClock.Clear();
		world.Stop();
	}

	// One step of 100 ms, with generators and spawners given the same game time. No unit update
	// runs, so units stay where they were created and the distance checks below measure the
	// creation spot.
	uint32_t Step() {
		realTime += 100;
		g_GameClock.Step( realTime );
		const uint32_t t = g_GameClock.GetGameTime();
		UpdateUnitGenerators( t );
		g_UnitSpawnerManager.Update( t );
		return t;
	}

	// Counts from the units' side, through the wanderArea pointer to their spawner, as a check
	// independent of the spawner's own living count.
	static uint32_t CountOf( const UnitSpawner *s ) {
		uint32_t n = 0;
		for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
			n += u->wanderArea == s ? 1u : 0u;
		}
		return n;
	}

	// Null when no active unit belongs to the spawner.
	static Unit *FirstOf( const UnitSpawner *s ) {
		for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
			if ( u->wanderArea == s ) {
				return u;
			}
		}
		return nullptr;
	}

	static fs::path	 dir;
	SampleLevelWorld world;
	Q_Vector		 routeA;
	uint32_t		 realTime = 0;
	bool			 started = false;
};

fs::path SampleLevelSpawnersTest::dir;

} // namespace

TEST_F( SampleLevelSpawnersTest, TheSpiderNestKeepsThreeAndTheWolfDenNeverReplacesItsOwn ) {
	ASSERT_EQ( g_UnitSpawnerManager.GetCount( 0 ), 1u );
	ASSERT_EQ( g_UnitSpawnerManager.GetCount( 1 ), 1u );
	const UnitSpawner *nest = g_UnitSpawnerManager.GetSpawner( 0, 0 );
	const UnitSpawner *den = g_UnitSpawnerManager.GetSpawner( 1, 0 );
	EXPECT_TRUE( nest->respawns );
	EXPECT_FALSE( den->respawns );
	// In these three times 0 means not happened yet.
	uint32_t thirdAt = 0;
	uint32_t removedAt = 0;
	uint32_t replacedAt = 0;
	bool	 wolfEnded = false;
	// 600 steps are 60 seconds of game time.
	for ( int i = 0; i < 600; i++ ) {
		const uint32_t t = Step();
		if ( thirdAt == 0 && nest->totalCreated == 3 ) {
			thirdAt = t;
			EXPECT_EQ( FirstOf( nest )->GetUnitType(), FOREST_SPIDER );
			EXPECT_EQ( FirstOf( nest )->GetPlayer(), 9 );
			// one ends at once: its replacement waits for the nest's next time
			Unit *ended = FirstOf( nest );
			// The spawner is told first, while the unit still exists; after DeleteUnit the pointer
			// must not be used.
			g_UnitSpawnerManager.OnCreatureDied( ended );
			g_UnitManager.DeleteUnit( ended );
			removedAt = t;
		}
		// Cannot match in the pass that removed the spider, since the total is still 3 there; the
		// fourth creation is the replacement.
		if ( removedAt != 0 && replacedAt == 0 && nest->totalCreated == 4 ) {
			replacedAt = t;
		}
		// Once the den has made its two wolves one is ended, and the remaining steps give it time
		// to show that no third one comes.
		if ( !wolfEnded && den->totalCreated == 2 ) {
			Unit *wolf = FirstOf( den );
			g_UnitSpawnerManager.OnCreatureDied( wolf );
			g_UnitManager.DeleteUnit( wolf );
			wolfEnded = true;
		}
	}
	ASSERT_NE( thirdAt, 0u );
	ASSERT_NE( replacedAt, 0u );
	EXPECT_GE( replacedAt - removedAt, 5000u );
	// Three made, one ended and one replaced leaves 3 living out of 4 created.
	EXPECT_EQ( CountOf( nest ), 3u );
	EXPECT_EQ( nest->living, 3u );
	EXPECT_EQ( nest->totalCreated, 4u );
	EXPECT_EQ( den->totalCreated, 2u );
	EXPECT_EQ( CountOf( den ), 1u );
	// The cast needs no null check because in this test the spawners are the one source of units.
	// Squared distances are compared, which saves a square root.
	for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
		const UnitSpawner *s = static_cast<const UnitSpawner *>( u->wanderArea );
		const float		   dx = u->position.x - s->record.position.x;
		const float		   dy = u->position.y - s->record.position.y;
		EXPECT_LE( dx * dx + dy * dy, ( s->record.radius + 35.0f ) * ( s->record.radius + 35.0f ) );
	}
}

TEST_F( SampleLevelSpawnersTest, AGeneratorAtRouteAMakesOneUnitASecondUpToFive ) {
	// The last three arguments are the interval in seconds, the low count that starts generation
	// and the high count that ends it.
	const int32_t id = UnitGeneratorCreate( routeA, 0, SUNFOLK_WORKER, 0, 1.0f, 2, 5 );
	ASSERT_NE( id, -1 );
	UnitGeneratorStart( id );
	std::vector<uint32_t> perSecond;
	for ( int i = 0; i < 80; i++ ) {
		Step();
		// Samples after steps 10, 20 and so on. Generation starts at step 1, so units come at
		// steps 11, 21, 31, 41 and 51: the sample at step 10 sees 0, the one at step 20 sees 1,
		// and from step 60 on it stays 5.
		if ( i % 10 == 9 ) {
			perSecond.push_back( GetUnitGenerator( id )->GetUnitCount() );
		}
	}
	// generation starts at the first step; the first unit comes one second later
	EXPECT_EQ( perSecond, ( std::vector<uint32_t>{ 0, 1, 2, 3, 4, 5, 5, 5 } ) );
	// The list holds handle words rather than pointers, so each is looked up again. The limit of
	// 400 is a distance of 20, squared.
	for ( auto *n = GetUnitGenerator( id )->units.GetHeadNode(); n != nullptr; n = n->next ) {
		const Unit *u = g_UnitManager.GetUnitByHandleWord( n->data );
		ASSERT_NE( u, nullptr );
		EXPECT_EQ( u->GetPlayer(), 0 );
		const float dx = u->position.x - routeA.x;
		const float dy = u->position.y - routeA.y;
		EXPECT_LE( dx * dx + dy * dy, 400.0f );
	}
}

TEST_F( SampleLevelSpawnersTest, AWorkerCarryingFoodAndOreDropsTwoPilesInTwoCalls ) {
	Q_Matrix m;
	m.SetTranslationXYZ( 48.0f, 60.0f, g_LevelTerrain->GetHeightAt( 48.0f, 60.0f ) );
	Unit *worker = g_UnitManager.CreateUnit( SUNFOLK_WORKER, 0, m, 1.0f, -1, false );
	ASSERT_NE( worker, nullptr );
	worker->SetCarriedFood( 10.0f );
	worker->SetCarriedOre( 5.0f );
	// The level has objects of its own, so the piles are counted as a difference.
	const uint32_t before = g_ObjectManager.GetLiveCount();
	worker->DropCarriedResources();
	worker->DropCarriedResources();
	ASSERT_EQ( g_ObjectManager.GetLiveCount(), before + 2 );
	std::vector<std::pair<int32_t, float>> piles;
	// Walks the level's objects too, so the comparison also shows that no other object has either
	// type. The order matters: the food pile must precede the ore pile.
	for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
		if ( o->GetType() == 33 || o->GetType() == 286 ) {
			piles.emplace_back( o->GetType(), o->GetContainedResource() );
		}
	}
	EXPECT_EQ( piles, ( std::vector<std::pair<int32_t, float>>{ { 33, 10.0f }, { 286, 5.0f } } ) );
	// The load has moved into the piles, leaving nothing to drop a second time.
	EXPECT_EQ( worker->GetCarriedFood(), 0.0f );
	EXPECT_EQ( worker->GetCarriedOre(), 0.0f );
}
