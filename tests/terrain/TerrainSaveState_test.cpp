// The saved time of day and land corruption: records written, read back and written again give the same
// bytes, older layouts read as the class-version table has them, and a loaded corruption continues as the
// saved one would have.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/Q_Random.h"
#include "base/Q_SinTable.h"
#include "terrain/CorruptionSystem.h"
#include "terrain/Q_Terrain.h"
#include "terrain/TimeOfDay.h"
#include "tests/persist/RecordFiles.h"

namespace {

constexpr uint32_t TIME_OF_DAY_BYTES = 207;
constexpr uint32_t FADE_BLOCK_BYTES = 84;

std::vector<uint32_t> StateWords( const TimeOfDay &t ) {
	std::vector<uint32_t> words( 128 );
	words.resize( t.GetStateWords( words.data(), 128 ) );
	return words;
}

class TimeOfDaySave : public ::testing::Test {
protected:
	RecordFiles files;
	void		TearDown() override { g_SavedClassVersions = nullptr; }

	// Dusk with a light change half done.
	static void Fill( TimeOfDay &t ) {
		t.Start( 1000, nullptr );
		t.SetDayLength( 1800.0f );
		t.SetTimeOfDay( 0.75f );
		t.ChangeSunLightOverTime( 0.7f, Q_Color( 0.2f, 0.3f, 0.4f ), 0.9f, Q_Color( 1.0f, 0.5f, 0.25f ), 4000, 1000 );
		t.Update( 3000 );
	}
};

} // namespace

// Saved at dusk in a light change, loaded, saved again: the same bytes and every simulation field back.
TEST_F( TimeOfDaySave, RoundTripKeepsEveryFieldAndTheRunningChange ) {
	auto table = TableWith( {} );
	g_SavedClassVersions = table.get();
	TimeOfDay saved;
	Fill( saved );
	const std::vector<uint8_t> bytes = files.Save( [&]( Q_File &f ) { return saved.SaveState( f ); } );
	ASSERT_EQ( bytes.size(), TIME_OF_DAY_BYTES );

	TimeOfDay loaded;
	uint64_t  read = 0;
	ASSERT_TRUE( files.Load(
		bytes, [&]( Q_File &f ) { return loaded.LoadState( f ); }, &read ) );
	EXPECT_EQ( read, TIME_OF_DAY_BYTES );
	EXPECT_EQ( StateWords( loaded ), StateWords( saved ) );
	EXPECT_EQ( files.Save( [&]( Q_File &f ) { return loaded.SaveState( f ); } ), bytes );
	EXPECT_EQ( loaded.GetSunPosition().x, saved.GetSunPosition().x );
	EXPECT_EQ( loaded.GetLightDirection().z, saved.GetLightDirection().z );

	// both go on to the end of the change alike
	saved.Update( 6000 );
	loaded.Update( 6000 );
	EXPECT_EQ( StateWords( loaded ), StateWords( saved ) );
}

// Version 1 ends 84 bytes earlier and leaves the fade block as it was; version 0 reads the same way; a short
// record fails.
TEST_F( TimeOfDaySave, VersionOneLacksTheFadeBlock ) {
	TimeOfDay saved;
	Fill( saved );
	std::vector<uint8_t> bytes = files.Save( [&]( Q_File &f ) { return saved.SaveState( f ); } );
	bytes.resize( TIME_OF_DAY_BYTES - FADE_BLOCK_BYTES );
	for ( int32_t version : { 1, 0 } ) {
		auto table = TableWith( { { SAVED_TIME_OF_DAY, version } } );
		g_SavedClassVersions = table.get();
		TimeOfDay loaded;
		loaded.Start( 0, nullptr );
		loaded.ChangeSunLightOverTime( 0.1f, Q_Color( 0.0f, 1.0f, 0.0f ), 0.2f, Q_Color( 0.0f, 0.0f, 1.0f ), 9000, 0 );
		const std::vector<uint32_t> before = StateWords( loaded );
		uint64_t					read = 0;
		ASSERT_TRUE( files.Load(
			bytes, [&]( Q_File &f ) { return loaded.LoadState( f ); }, &read ) )
			<< version;
		EXPECT_EQ( read, bytes.size() );
		const std::vector<uint32_t> after = StateWords( loaded );
		// the fade block (start and target intensities and colours) is the tail of the state words but the shadow colour
		const size_t				fadeWords = 2 + 8 + 2 + 8;
		for ( size_t i = after.size() - 1 - fadeWords; i + 1 < after.size(); i++ ) {
			EXPECT_EQ( after[i], before[i] ) << "fade word " << i;
		}
		EXPECT_EQ( loaded.GetTimeOfDay(), saved.GetTimeOfDay() );
		g_SavedClassVersions = nullptr;
	}
	bytes.resize( bytes.size() - 1 );
	TimeOfDay loaded;
	EXPECT_FALSE( files.Load( bytes, [&]( Q_File &f ) { return loaded.LoadState( f ); } ) );
}

namespace {

int32_t s_EffectsLeft;

uint32_t CountedEffect( int32_t, float, float, float ) {
	return s_EffectsLeft-- > 0 ? static_cast<uint32_t>( s_EffectsLeft ) : 0xFFFFFFFFu;
}

// Record offsets: the cell count and cells, the source count, then per source 64 bytes of fields, the effects
// and the phase.
constexpr size_t SOURCE_FIELDS = 64;
constexpr size_t EFFECT_BYTES = 29;
constexpr size_t SOURCE_BYTES = SOURCE_FIELDS + 64 * EFFECT_BYTES + 4;
constexpr size_t PATCH_BYTES = 26;

// A 64 x 64-cell terrain of cell 1 (65 x 65 vertex words).
class CorruptionSave : public ::testing::Test {
protected:
	RecordFiles files;
	Q_Terrain	terrain;
	Q_Random	random;

	void SetUp() override {
		BuildSinCosTables();
		ASSERT_TRUE( terrain.CreateVertices( 1.0f, 64.0f, 64.0f ) );
		for ( uint32_t v = 0; v < 65 * 65; v++ ) {
			terrain.SetVertexAlpha( v, 1.0f );
		}
		random.Seed( 9 );
		g_CorruptionServices = {};
		g_CorruptionServices.simulationRandom = &random;
		g_SavedArrayCounts = SavedArrayCounts();
		ASSERT_TRUE( g_CorruptionSystem.Init( &terrain ) );
	}
	void TearDown() override {
		g_CorruptionSystem.Clear();
		g_CorruptionServices = {};
		g_SavedArrayCounts = SavedArrayCounts();
	}
	static size_t		 CellsEnd() { return 4 + 4 * 65 * 65; }
	std::vector<uint8_t> Save() {
		return files.Save( []( Q_File &f ) { return g_CorruptionSystem.SaveState( f ); } );
	}
	bool Load( const std::vector<uint8_t> &bytes ) {
		return files.Load( bytes, []( Q_File &f ) { return g_CorruptionSystem.LoadState( f ); } );
	}
	std::vector<uint8_t> SaveOrders() {
		return files.Save( []( Q_File &f ) { return g_CorruptionSystem.SaveFreeOrders( f ); } );
	}
	static void Run( uint32_t from, uint32_t to ) {
		for ( uint32_t t = from; t <= to; t += 100 ) {
			g_CorruptionSystem.Update( t );
			g_CorruptionSystem.UpdateFrame( t );
		}
	}
	// Epicentres 1 to 3 (2 fading), a patch; run for a while.
	void Play() {
		g_CorruptionSystem.AddEpicenter( 10.0f, 10.0f, false, 0 );
		const uint32_t second = g_CorruptionSystem.AddEpicenter( 40.0f, 40.0f, true, 0 );
		g_CorruptionSystem.AddEpicenter( 30.0f, 12.0f, false, 500 );
		g_CorruptionSystem.AddCleansePatch( 50.0f, 20.0f );
		Run( 0, 2000 );
		g_CorruptionSystem.AddBuildingCorruption( 0x00200005u, false, 2000 ); // no source service: none made
		(void)second;
	}
};

} // namespace

// The record holds every vertex word, each source with 64 effects and each patch in 26 bytes; it reads back
// to the same bytes and, with the free lists and the generator, continues exactly.
TEST_F( CorruptionSave, RoundTripContinuesAsTheSavedGame ) {
	Play();
	uint32_t patches = 0;
	for ( uint32_t n = g_CorruptionSystem.FirstActivePatch(); n != 0; n = g_CorruptionSystem.NextActivePatch( n ) ) {
		patches++;
	}
	const std::vector<uint8_t> bytes = Save();
	ASSERT_EQ( bytes.size(), CellsEnd() + 4 + 3 * SOURCE_BYTES + 4 + patches * PATCH_BYTES );
	EXPECT_EQ( LoadU32( bytes, 0 ), 65u * 65u );
	const std::vector<uint8_t> orders = SaveOrders();
	const Q_Random			   generator = random;

	Run( 2100, 9000 );
	g_CorruptionSystem.AddEpicenter( 20.0f, 50.0f, false, 9000 );
	Run( 9100, 12000 );
	const std::vector<uint8_t> uninterrupted = Save();

	ASSERT_TRUE( Load( bytes ) );
	EXPECT_EQ( Save(), bytes );
	ASSERT_TRUE( files.Load( orders, []( Q_File &f ) { return g_CorruptionSystem.LoadFreeOrders( f ); } ) );
	random = generator;
	Run( 2100, 9000 );
	g_CorruptionSystem.AddEpicenter( 20.0f, 50.0f, false, 9000 );
	Run( 9100, 12000 );
	EXPECT_EQ( Save(), uninterrupted );
}

// Each source goes back to its saved number: with sources 5 and 7 loaded, a new one gets a number no live
// one has, and the cells that name 5 and 7 name them still.
TEST_F( CorruptionSave, SourcesKeepTheirNumbers ) {
	g_CorruptionSystem.AddEpicenter( 10.0f, 10.0f, true, 0 );
	g_CorruptionSystem.AddEpicenter( 40.0f, 40.0f, true, 0 );
	std::vector<uint8_t> bytes = Save();
	const size_t		 first = CellsEnd() + 4;
	bytes[first] = 5;
	bytes[first + SOURCE_BYTES] = 7;
	ASSERT_TRUE( Load( bytes ) );
	EXPECT_EQ( g_CorruptionSystem.FirstActiveEpicenter(), 5u );
	EXPECT_EQ( g_CorruptionSystem.NextActiveEpicenter( 5 ), 7u );
	EXPECT_EQ( g_CorruptionSystem.GetEpicenter( 7 ).x, 40.0f );
	const uint32_t added = g_CorruptionSystem.AddEpicenter( 30.0f, 30.0f, false, 0 );
	EXPECT_NE( added, 0u );
	EXPECT_NE( added, 5u );
	EXPECT_NE( added, 7u );
}

// An epicentre that made 10 effects writes 64 records, the others with type -1; the effects are made again
// on load. A file counting 70 effects keeps the first 64; one counting 20 clears the rest.
TEST_F( CorruptionSave, EffectRecordsFollowTheArrayCount ) {
	s_EffectsLeft = 10;
	g_CorruptionServices.createEffect = CountedEffect;
	const uint32_t n = g_CorruptionSystem.AddEpicenter( 32.0f, 32.0f, false, 0 );
	ASSERT_EQ( n, 1u );
	const std::vector<uint8_t> bytes = Save();
	const size_t			   effects = CellsEnd() + 4 + SOURCE_FIELDS;
	for ( size_t i = 0; i < 64; i++ ) {
		const int32_t type = static_cast<int32_t>( LoadU32( bytes, effects + i * EFFECT_BYTES ) );
		EXPECT_EQ( type, i < 10 ? CorruptionSystem::FRONT_EFFECT_TYPE : -1 ) << i;
	}
	s_EffectsLeft = 100;
	ASSERT_TRUE( Load( bytes ) );
	EXPECT_EQ( s_EffectsLeft, 90 ) << "ten effects made again";

	std::vector<uint8_t> seventy = bytes;
	std::vector<uint8_t> extra( 6 * EFFECT_BYTES, 0 );
	seventy.insert( seventy.begin() + static_cast<std::ptrdiff_t>( effects + 64 * EFFECT_BYTES ), extra.begin(), extra.end() );
	g_SavedArrayCounts.corruptionEffects = 70;
	ASSERT_TRUE( Load( seventy ) );
	g_SavedArrayCounts.corruptionEffects = 64;
	EXPECT_EQ( Save(), bytes );

	std::vector<uint8_t> twenty = bytes;
	twenty.erase( twenty.begin() + static_cast<std::ptrdiff_t>( effects + 5 * EFFECT_BYTES ),
				  twenty.begin() + static_cast<std::ptrdiff_t>( effects + 64 * EFFECT_BYTES ) );
	g_SavedArrayCounts.corruptionEffects = 5;
	ASSERT_TRUE( Load( twenty ) );
	g_SavedArrayCounts.corruptionEffects = 64;
	EXPECT_EQ( g_CorruptionSystem.GetEpicenter( 1 ).slots[4].type, CorruptionSystem::FRONT_EFFECT_TYPE );
	EXPECT_EQ( g_CorruptionSystem.GetEpicenter( 1 ).slots[5].type, -1 );
}

// Bad records fail the section and leave nothing half loaded.
TEST_F( CorruptionSave, BadRecordsFail ) {
	g_CorruptionSystem.AddEpicenter( 10.0f, 10.0f, true, 0 );
	g_CorruptionSystem.AddEpicenter( 40.0f, 40.0f, true, 0 );
	g_CorruptionSystem.AddCleansePatch( 5.0f, 5.0f );
	const std::vector<uint8_t> good = Save();
	const size_t			   source = CellsEnd() + 4;
	const size_t			   patch = source + 2 * SOURCE_BYTES + 4;
	struct Case {
		const char *what;
		size_t		at;
		uint32_t	value;
	};
	const Case cases[] = {
		{ "cell count of another level", 0, 64 * 64 },
		{ "source number 0", source, 0 },
		{ "source number 1001", source, 1001 },
		{ "source number twice", source + SOURCE_BYTES, 1 },
		{ "source count beyond the bytes", CellsEnd(), 3 },
		{ "phase outside 0 to 3", source + SOURCE_BYTES - 4, 4 },
		{ "patch number 1001", patch, 1001 },
		{ "patch count beyond the bytes", patch - 4, 2 },
	};
	for ( const Case &c : cases ) {
		std::vector<uint8_t> bytes = good;
		std::memcpy( bytes.data() + c.at, &c.value, 4 );
		EXPECT_FALSE( Load( bytes ) ) << c.what;
		EXPECT_EQ( g_CorruptionSystem.FirstActiveEpicenter(), 0u ) << c.what;
		EXPECT_TRUE( g_CorruptionSystem.IsInitialised() ) << c.what;
	}
	std::vector<uint8_t> shortened = good;
	shortened.pop_back();
	EXPECT_FALSE( Load( shortened ) );
	ASSERT_TRUE( Load( good ) );

	// free orders that do not name exactly the free numbers
	std::vector<uint8_t> orders = SaveOrders();
	std::vector<uint8_t> duplicated = orders;
	std::memcpy( duplicated.data() + 8, duplicated.data() + 4, 4 );
	EXPECT_FALSE( files.Load( duplicated, []( Q_File &f ) { return g_CorruptionSystem.LoadFreeOrders( f ); } ) );
	EXPECT_TRUE( files.Load( orders, []( Q_File &f ) { return g_CorruptionSystem.LoadFreeOrders( f ); } ) );
}
