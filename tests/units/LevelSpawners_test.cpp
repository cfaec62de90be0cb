/*
 * Drives the spawner manager by hand on the movement fixture's world and checks when, where and
 * how many creatures it makes. The fixture swaps in its own ambient table, and each test builds
 * spawners from level markers. SpawnStep then moves the clock and the manager on together, and the
 * tests read the result from the spawners' counts and the active unit list. Creatures end through
 * a report to the manager followed by deletion. The last test writes the manager's state to a file
 * and reads it back over rebuilt spawners.
 */
#include <cstring>
#include <vector>

#include "MovementFixture.h"
#include "base/Q_ByteReader.h"
#include "base/Q_ByteWriter.h"
#include "base/Q_File.h"
#include "tests/app/AppTestFiles.h"
#include "database/RulesRecords.h"
#include "units/LevelSpawners.h"
#include "world/Level.h"

namespace {

constexpr int32_t CREATURE = 9;

} // namespace

// Spawners on the movement fixture's flat world: ambient kind 0 respawns, kind 1 does not; both make the
// creature type.
class LevelSpawnersFixture : public MovementFixture {
protected:
	UnitGeneratorTypeRecord ambient[3] = {};
	DatabaseRecord		   *savedTable = nullptr;
	uint32_t				savedLength = 0;

	void SetUp() override {
		MovementFixture::SetUp();
		MakeType( CREATURE, 50, 10.0f );
		// Row 2 is left not present. Row 0 alone has field21 set, which the first test sees as
		// respawns on the spawners of kind 0.
		for ( uint32_t k = 0; k < 3; k++ ) {
			ambient[k].id = k;
			ambient[k].present = k < 2 ? 1 : 0;
			ambient[k].field4 = CREATURE;
			ambient[k].field21 = k == 0 ? 1 : 0;
		}
		savedTable = g_DatabaseTables[27];
		savedLength = g_DatabaseTableLengths[27];
		g_DatabaseTables[27] = ambient;
		g_DatabaseTableLengths[27] = 3;
		g_UnitSpawnerManager.Reset();
	}

	void TearDown() override {
		// The spawners go while the table they were built from is still installed.
		g_UnitSpawnerManager.Reset();
		g_DatabaseTables[27] = savedTable;
		g_DatabaseTableLengths[27] = savedLength;
		MovementFixture::TearDown();
	}

	// The parameters go by position: maximum, ambient kind, radius.
	static LevelMarker Marker( int32_t kind, float x, float y, int32_t maximum, int32_t ambientKind, float radius ) {
		LevelMarker m = {};
		m.kind = kind;
		m.position = Q_Vector( x, y, 0.0f, 1.0f );
		m.parameterCount = 3;
		m.parameters[0].value1 = maximum;
		m.parameters[1].value1 = ambientKind;
		// The radius travels as the raw bits of the float in value2, while the two integers use
		// value1. Assigning it would convert the number instead of keeping its bits.
		std::memcpy( &m.parameters[2].value2, &radius, sizeof( radius ) );
		return m;
	}

	// One step: the clock, then the spawners at the step's time.
	uint32_t SpawnStep() {
		Step();
		const uint32_t t = g_GameClock.GetGameTime();
		g_UnitSpawnerManager.Update( t );
		return t;
	}

	// Removes a creature as its roaming order does.
	static void EndCreature( Unit *u ) {
		// The report comes first because it needs a live unit: it takes the creature off its
		// spawner's living count.
		g_UnitSpawnerManager.OnCreatureDied( u );
		g_UnitManager.DeleteUnit( u );
	}
};

// Of the seven markers three survive, the first, third and fourth. The others fall out for marker
// kind 4, ambient kind 20, maximum -1 and radius -1.
TEST_F( LevelSpawnersFixture, MarkersBuildOneListPerKindAndBadOnesAreSkipped ) {
	const LevelMarker markers[] = {
		Marker( 2, 10.0f, 10.0f, 3, 0, 5.0f ),
		Marker( 4, 12.0f, 12.0f, 3, 0, 5.0f ), // a waypoint: not a spawner
		Marker( 2, 20.0f, 20.0f, 1, 1, 4.0f ),
		Marker( 2, 30.0f, 30.0f, 2, 0, 2.0f ),
		Marker( 2, 5.0f, 5.0f, 1, 20, 1.0f ),
		Marker( 2, 5.0f, 5.0f, -1, 0, 1.0f ),
		Marker( 2, 5.0f, 5.0f, 1, 0, -1.0f ),
	};
	g_UnitSpawnerManager.BuildFromMarkers( markers, sizeof( markers ) / sizeof( markers[0] ) );
	EXPECT_EQ( g_UnitSpawnerManager.GetCount( 0 ), 2u );
	EXPECT_EQ( g_UnitSpawnerManager.GetCount( 1 ), 1u );
	EXPECT_EQ( g_UnitSpawnerManager.GetCount( 2 ), 0u );
	// Indexes count within one ambient kind in marker order, so index 1 of kind 0 is the fourth
	// marker, at x = 30.
	const UnitSpawner *second = g_UnitSpawnerManager.GetSpawner( 0, 1 );
	ASSERT_NE( second, nullptr );
	EXPECT_EQ( second->record.position.x, 30.0f );
	EXPECT_EQ( second->record.maximum, 2 );
	EXPECT_EQ( second->record.radius, 2.0f );
	EXPECT_TRUE( second->respawns );
	EXPECT_FALSE( g_UnitSpawnerManager.GetSpawner( 1, 0 )->respawns );
	int32_t	 kind = -1;
	uint32_t index = 0;
	EXPECT_TRUE( g_UnitSpawnerManager.FindSpawner( second, kind, index ) );
	EXPECT_EQ( kind, 0 );
	EXPECT_EQ( index, 1u );
	// The address of a local variable stands for a pointer that is no spawner; the search must
	// answer false.
	EXPECT_FALSE( g_UnitSpawnerManager.FindSpawner( &kind, kind, index ) );
}

TEST_F( LevelSpawnersFixture, WithoutRespawnAMaximumOfThreeMakesExactlyThreeAtLeastFiveSecondsApart ) {
	const LevelMarker m = Marker( 2, 32.0f, 32.0f, 3, 1, 6.0f );
	g_UnitSpawnerManager.BuildFromMarkers( &m, 1 );
	std::vector<uint32_t> times;
	// 600 steps of 100 ms are 60 s, far more than three creatures 5 s apart need, so a fourth
	// would have time to show up.
	for ( int i = 0; i < 600; i++ ) {
		const uint32_t t = SpawnStep();
		for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; ) {
			// Taken before EndCreature deletes u, which also takes it out of the list being
			// walked.
			Unit *next = UnitManagerClass::GetNextInList( u );
			times.push_back( t );
			EXPECT_EQ( u->GetPlayer(), 9 );
			EXPECT_EQ( u->GetUnitType(), CREATURE );
			EndCreature( u ); // ended at once: never replaced all the same
			u = next;
		}
	}
	ASSERT_EQ( times.size(), 3u );
	EXPECT_GE( times[1] - times[0], 5000u );
	EXPECT_GE( times[2] - times[1], 5000u );
	// Without respawn the maximum limits the total made, not the number alive: three were made
	// although none is living.
	EXPECT_EQ( g_UnitSpawnerManager.GetSpawner( 1, 0 )->totalCreated, 3u );
	EXPECT_EQ( g_UnitSpawnerManager.GetSpawner( 1, 0 )->living, 0u );
}

TEST_F( LevelSpawnersFixture, ARespawningSpawnerRefillsNoSoonerThanItsNextTime ) {
	const LevelMarker m = Marker( 2, 32.0f, 32.0f, 3, 0, 10.0f );
	g_UnitSpawnerManager.BuildFromMarkers( &m, 1 );
	UnitSpawner *s = g_UnitSpawnerManager.GetSpawner( 0, 0 );
	uint32_t	 thirdAt = 0;
	// Stops at the step in which the third creature appears, or gives up after 30 s with thirdAt
	// still 0.
	for ( int i = 0; i < 300 && thirdAt == 0; i++ ) {
		const uint32_t t = SpawnStep();
		if ( s->totalCreated == 3 ) {
			thirdAt = t;
		}
	}
	ASSERT_NE( thirdAt, 0u );
	EXPECT_EQ( s->living, 3u );
	for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
		const float dx = u->position.x - 32.0f;
		const float dy = u->position.y - 32.0f;
		EXPECT_LE( dx * dx + dy * dy, 45.0f * 45.0f );
		EXPECT_EQ( u->wanderArea, s );
	}
	// one ends right after the third came: its replacement waits for the spawner's next time
	EndCreature( g_UnitManager.GetFirstActiveUnit() );
	// A death lowers living at once but leaves totalCreated alone.
	EXPECT_EQ( s->living, 2u );
	uint32_t refilledAt = 0;
	for ( int i = 0; i < 100 && refilledAt == 0; i++ ) {
		const uint32_t t = SpawnStep();
		if ( g_UnitManager.GetActiveUnits().count == 3 ) {
			refilledAt = t;
		}
	}
	ASSERT_NE( refilledAt, 0u );
	// The gap is measured from the third creation, not from the death. The 100 steps above cover
	// 10 s, so they outlast the upper bound of 8.1 s.
	EXPECT_GE( refilledAt - thirdAt, 5000u );
	EXPECT_LT( refilledAt - thirdAt, 8100u );
	EXPECT_EQ( s->totalCreated, 4u );
	// and the count holds at three
	for ( int i = 0; i < 200; i++ ) {
		// 20 s more pass, longer than any refill wait allowed above, yet a spawner at its maximum
		// makes nothing.
		SpawnStep();
	}
	EXPECT_EQ( g_UnitManager.GetActiveUnits().count, 3u );
	EXPECT_EQ( s->totalCreated, 4u );
}

TEST_F( LevelSpawnersFixture, MaximumZeroNeverSpawnsAndTwoSpawnersShareAStep ) {
	const LevelMarker markers[] = { Marker( 2, 15.0f, 15.0f, 0, 0, 2.0f ), Marker( 2, 20.0f, 40.0f, 1, 0, 2.0f ),
									Marker( 2, 45.0f, 20.0f, 1, 0, 2.0f ) };
	// A maximum of 0 is accepted and keeps its place as index 0, unlike -1, which drops the
	// marker.
	g_UnitSpawnerManager.BuildFromMarkers( markers, 3 );
	// One step is enough for both: a spawner's first creature needs no 5 s wait, and one spawner's
	// creation does not hold up the next.
	SpawnStep();
	EXPECT_EQ( g_UnitSpawnerManager.GetSpawner( 0, 0 )->totalCreated, 0u );
	EXPECT_EQ( g_UnitSpawnerManager.GetSpawner( 0, 1 )->totalCreated, 1u );
	EXPECT_EQ( g_UnitSpawnerManager.GetSpawner( 0, 2 )->totalCreated, 1u );
	// in level order: the second marker's creature was made first
	Unit *first = g_UnitManager.GetFirstActiveUnit();
	ASSERT_NE( first, nullptr );
	// 30 lies between the two markers at x = 20 and x = 45, so it tells whose creature heads the
	// list.
	EXPECT_LT( first->position.x, 30.0f );
	for ( int i = 0; i < 100; i++ ) {
		SpawnStep();
	}
	EXPECT_EQ( g_UnitSpawnerManager.GetSpawner( 0, 0 )->totalCreated, 0u );
	EXPECT_EQ( g_UnitManager.GetActiveUnits().count, 2u );
}

TEST_F( LevelSpawnersFixture, RoamingPointsStayNearTheKindsSpawnerOrAtTheCreatureWithoutOne ) {
	const LevelMarker m = Marker( 2, 32.0f, 30.0f, 3, 0, 6.0f );
	g_UnitSpawnerManager.BuildFromMarkers( &m, 1 );
	const Q_Vector own( 5.0f, 6.0f, 0.0f, 1.0f );
	for ( int i = 0; i < 50; i++ ) {
		const Q_Vector p = g_UnitSpawnerManager.GetRandomPointNearSpawner( 0, own );
		const float	   dx = p.x - 32.0f;
		const float	   dy = p.y - 30.0f;
		// Compares squared distances, 36 for the radius of 6; the 0.01 leaves room for float
		// rounding.
		EXPECT_LE( dx * dx + dy * dy, 6.0f * 6.0f + 0.01f );
	}
	// a kind without spawners: the creature's own position, and no draw
	const uint32_t expected = Q_Random( g_GameRandom ).Next();
	// Kind 1 has a table row but no spawner here; 19, 20 and -1 have no row in the three-row
	// table.
	for ( int32_t kind : { 1, 19, 20, -1 } ) {
		const Q_Vector p = g_UnitSpawnerManager.GetRandomPointNearSpawner( kind, own );
		EXPECT_EQ( p.x, 5.0f );
		EXPECT_EQ( p.y, 6.0f );
	}
	// The expected value was drawn from a copy of the generator before the loop. If any of the
	// four calls had drawn a number, the real generator would now be ahead of it.
	EXPECT_EQ( g_GameRandom.Next(), expected );
}

TEST_F( LevelSpawnersFixture, ACreatureOfNoSpawnerOrReportedTwiceChangesNoCount ) {
	const LevelMarker m = Marker( 2, 32.0f, 32.0f, 1, 0, 2.0f );
	g_UnitSpawnerManager.BuildFromMarkers( &m, 1 );
	SpawnStep();
	Unit *creature = g_UnitManager.GetFirstActiveUnit();
	ASSERT_NE( creature, nullptr );
	Unit *placed = Create( CREATURE, 9, 10.0f, 10.0f ); // placed by the level itself
	// This unit was made without a spawner, so reporting it must leave the living count at 1.
	g_UnitSpawnerManager.OnCreatureDied( placed );
	EXPECT_EQ( g_UnitSpawnerManager.GetSpawner( 0, 0 )->living, 1u );
	g_UnitSpawnerManager.OnCreatureDied( creature );
	// The second report must not be counted again: living goes from 1 to 0 and stays there.
	g_UnitSpawnerManager.OnCreatureDied( creature );
	EXPECT_EQ( g_UnitSpawnerManager.GetSpawner( 0, 0 )->living, 0u );
}

// The saved game's entry: the counts, times and creatures come back onto the spawners the level builds again;
// a creature that ended after the save comes back to none, and damaged entries change nothing.
TEST_F( LevelSpawnersFixture, TheSavedEntryRestoresCountsTimesAndCreaturesAndRefusesDamage ) {
	const LevelMarker markers[] = { Marker( 2, 20.0f, 20.0f, 2, 0, 4.0f ), Marker( 2, 40.0f, 40.0f, 1, 1, 4.0f ) };
	g_UnitSpawnerManager.BuildFromMarkers( markers, 2 );
	for ( int i = 0; i < 40; i++ ) {
		SpawnStep();
	}
	// A copy, because reload resets the manager and the spawner itself would be lost.
	const UnitSpawner before = *g_UnitSpawnerManager.GetSpawner( 0, 0 );
	ASSERT_GE( before.living, 1u );
	std::vector<Unit *> creatures;
	for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
		creatures.push_back( u );
	}
	ASSERT_GE( creatures.size(), 2u );
	AppTestFolder folder;
	{
		Q_File file;
		ASSERT_TRUE( file.OpenWrite( folder.EnginePath( "spawners.bin" ) ) );
		Q_ByteWriter out( file );
		g_UnitSpawnerManager.WriteContinuation( out );
		// The writer is flushed before the file is closed, and both are done before the bytes are
		// read back.
		ASSERT_TRUE( out.Flush() );
		ASSERT_TRUE( file.Close() );
	}
	const std::vector<uint8_t> entry = folder.ReadBytes( "spawners.bin" );
	// the load: the level's spawners again, the units without their spawner, one creature gone
	const auto				   reload = [&] {
		// Captures by reference, so after the pop_back below the later calls no longer touch the
		// deleted unit.
		g_UnitSpawnerManager.Reset();
		g_UnitSpawnerManager.BuildFromMarkers( markers, 2 );
		for ( Unit *u : creatures ) {
			u->wanderArea = nullptr;
		}
	};
	reload();
	Unit *gone = creatures.back();
	creatures.pop_back();
	g_UnitManager.DeleteUnit( gone );
	Q_ByteReader in( entry.data(), static_cast<uint32_t>( entry.size() ) );
	ASSERT_TRUE( g_UnitSpawnerManager.ReadContinuation( in ) );
	EXPECT_EQ( in.GetRemaining(), 0u );
	const UnitSpawner *s = g_UnitSpawnerManager.GetSpawner( 0, 0 );
	EXPECT_EQ( s->totalCreated, before.totalCreated );
	// living comes back as it was saved, even though one creature has since been deleted without a
	// report.
	EXPECT_EQ( s->living, before.living );
	EXPECT_EQ( s->nextSpawnTime, before.nextSpawnTime );
	for ( Unit *u : creatures ) {
		int32_t	 kind = -1;
		uint32_t index = 0;
		EXPECT_TRUE( g_UnitSpawnerManager.FindSpawner( u->wanderArea, kind, index ) );
	}
	// damaged: another level's spawner count, a spawner past the list, a cut entry; nothing changes
	std::vector<uint8_t> otherCount = entry, pastList = entry, cut( entry.begin(), entry.end() - 1 );
	otherCount[4] = 3;				   // kind 0 has two spawners, not three
	// The entry ends with a four-byte index, lowest byte first. Index 7 is past both lists, which
	// hold one spawner each.
	pastList[pastList.size() - 4] = 7; // the last creature's spawner index
	for ( const std::vector<uint8_t> *bad : { &otherCount, &pastList, &cut } ) {
		reload();
		Q_ByteReader damaged( bad->data(), static_cast<uint32_t>( bad->size() ) );
		EXPECT_FALSE( g_UnitSpawnerManager.ReadContinuation( damaged ) );
		// The bad index and the cut are at the very end, after counts that read well. A total
		// still at 0 shows that nothing is applied until the whole entry has passed.
		EXPECT_EQ( g_UnitSpawnerManager.GetSpawner( 0, 0 )->totalCreated, 0u );
		for ( Unit *u : creatures ) {
			EXPECT_EQ( u->wanderArea, nullptr );
		}
	}
}
