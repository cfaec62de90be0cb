// The projectiles' saved section: the engine's block, the slots by their ids, the launch fields and the
// deferred launches; a loaded game continues as the saved one.

#include <cstring>

#include "ProjectileFixture.h"
#include "app/StateHash.h"
#include "tests/persist/RecordFiles.h"

namespace {

constexpr size_t RECORD_BYTES = 31;
constexpr size_t LAUNCH_FIELDS_BYTES = 20;
constexpr size_t EMPTY_ENGINE_BLOCK = 16;

class ProjectileSaveTest : public ProjectileFixture {
protected:
	RecordFiles							files;
	std::unique_ptr<SavedClassVersions> table = TableWith( {} );

	void SetUp() override {
		ProjectileFixture::SetUp();
		g_SavedClassVersions = table.get();
	}
	void TearDown() override {
		g_SavedClassVersions = nullptr;
		ProjectileFixture::TearDown();
	}
	std::vector<uint8_t> Save() {
		return files.Save( []( Q_File &f ) { return g_ProjectileManager.SaveState( f ); } );
	}
	bool Load( const std::vector<uint8_t> &bytes, uint64_t *read = nullptr ) {
		return files.Load(
			bytes, []( Q_File &f ) { return g_ProjectileManager.LoadState( f ); }, read );
	}
	static uint64_t Hash() {
		StateHash h;
		g_ProjectileManager.AddToStateHash( h );
		return h.Get();
	}
	// The manager's record after the test engine's block.
	size_t RecordStart( const std::vector<uint8_t> &bytes ) const {
		return 12 + LoadU32( bytes, 4 ) * sizeof( TestProjectileEngine::Record ) - 4 + 8;
	}
	static Projectile *LaunchAt( const Q_Vector &target ) {
		return g_ProjectileManager.LaunchProjectile( ARROW, target, Q_Vector( 10.0f, 10.0f, 1.0f ), 0, nullptr, 5.0f, 1000, false );
	}
	// Three arrows in flight, the middle one ended: the free list starts with its slot.
	void Fly() {
		LaunchAt( Q_Vector( 60.0f, 10.0f, 1.0f ) );
		Projectile *b = LaunchAt( Q_Vector( 60.0f, 12.0f, 1.0f ) );
		LaunchAt( Q_Vector( 60.0f, 14.0f, 1.0f ) );
		StepProjectiles();
		b->finished = 1;
		StepProjectiles();
		g_ProjectileManager.GetFirstUsed()->ignoredObject = 0x00400003u;
	}
};

} // namespace

// Saved in flight, loaded with the continuation entry: the hash of the saved game, the same bytes when saved
// again, and the same game after more steps and a new launch.
TEST_F( ProjectileSaveTest, ALoadedGameContinuesInFlight ) {
	Fly();
	const std::vector<uint8_t> bytes = Save();
	const std::vector<uint8_t> rest = files.Save( []( Q_File &f ) { return g_ProjectileManager.SaveContinuation( f ); } );
	const uint64_t			   saved = Hash();
	const GameClock			   clock = g_GameClock; // the game clock's own section
	const uint32_t			   real = realTime;
	StepProjectiles();
	LaunchAt( Q_Vector( 60.0f, 20.0f, 1.0f ) );
	StepProjectiles();
	const uint64_t later = Hash();

	g_GameClock = clock;
	realTime = real;
	ASSERT_TRUE( Load( bytes ) );
	ASSERT_TRUE( files.Load( rest, []( Q_File &f ) { return g_ProjectileManager.LoadContinuation( f ); } ) );
	EXPECT_EQ( Hash(), saved );
	EXPECT_EQ( Save(), bytes );
	for ( Projectile *s = g_ProjectileManager.GetFirstUsed(); s != nullptr; s = g_ProjectileManager.GetNext( s ) ) {
		ASSERT_NE( engine.Find( s->engine ), nullptr );
		EXPECT_EQ( engine.Find( s->engine )->gameSlot, s ) << "the engine projectile points at its slot again";
	}
	StepProjectiles();
	LaunchAt( Q_Vector( 60.0f, 20.0f, 1.0f ) );
	StepProjectiles();
	EXPECT_EQ( Hash(), later );
}

// Nothing in flight writes a count of 0, the launch fields -1, -1, -1, 0, 0 and no deferred launches; one
// projectile takes its slot id and 31 bytes.
TEST_F( ProjectileSaveTest, RecordSizes ) {
	std::vector<uint8_t> bytes = Save();
	size_t				 at = RecordStart( bytes );
	ASSERT_EQ( bytes.size(), at + 4 + LAUNCH_FIELDS_BYTES + 4 );
	const uint32_t expected[] = { 0, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0, 0 };
	for ( size_t i = 0; i < 7; i++ ) {
		EXPECT_EQ( LoadU32( bytes, at + 4 * i ), expected[i] ) << i;
	}
	ASSERT_NE( LaunchAt( Q_Vector( 60.0f, 10.0f, 1.0f ) ), nullptr );
	bytes = Save();
	at = RecordStart( bytes );
	EXPECT_EQ( bytes.size(), at + 4 + 4 + RECORD_BYTES + LAUNCH_FIELDS_BYTES + 4 );

	// without an engine the block is the empty one
	g_ProjectileEngine = nullptr;
	g_ProjectileManager.Reset();
	bytes = Save();
	EXPECT_EQ( bytes.size(), EMPTY_ENGINE_BLOCK + 4 + LAUNCH_FIELDS_BYTES + 4 );
	EXPECT_TRUE( Load( bytes ) );
	g_ProjectileEngine = &engine;
}

// Deferred launches with their hit lists; version 2 has no flag byte, version 1 ends after the launch fields.
TEST_F( ProjectileSaveTest, DeferredLaunchesByVersion ) {
	PendingChainShot *shot = g_ProjectileManager.AddPendingChainShot();
	ASSERT_NE( shot, nullptr );
	shot->weapon = CHAIN;
	shot->target = 0x00000005u;
	shot->start = Q_Vector( 1.0f, 2.0f, 3.0f );
	shot->player = 2;
	shot->owner = 0x00000007u;
	shot->damage = 4.5f;
	shot->elapsed = 250;
	shot->chainCount = 2;
	shot->previousTarget = 0x00000009u;
	shot->furtherTargets.Append( 11 );
	shot->furtherTargets.Append( 12 );
	shot->alternative = 1;
	const std::vector<uint8_t> bytes = Save();
	const uint64_t			   saved = Hash();
	ASSERT_TRUE( Load( bytes ) );
	EXPECT_EQ( Hash(), saved );
	EXPECT_EQ( Save(), bytes );

	std::vector<uint8_t> two( bytes.begin(), bytes.end() - 1 );
	auto				 v2 = TableWith( { { SAVED_PROJECTILE_MANAGER, 2 } } );
	g_SavedClassVersions = v2.get();
	uint64_t read = 0;
	ASSERT_TRUE( Load( two, &read ) );
	EXPECT_EQ( read, two.size() );
	ASSERT_EQ( g_ProjectileManager.GetPendingCount(), 1u );

	std::vector<uint8_t> one( bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>( RecordStart( bytes ) + 4 + LAUNCH_FIELDS_BYTES ) );
	auto				 v1 = TableWith( { { SAVED_PROJECTILE_MANAGER, 1 } } );
	g_SavedClassVersions = v1.get();
	ASSERT_TRUE( Load( one, &read ) );
	EXPECT_EQ( read, one.size() );
	EXPECT_EQ( g_ProjectileManager.GetPendingCount(), 0u );
	g_SavedClassVersions = table.get();
}

// A slot id outside the pool, one taken twice, a record of another slot, counts beyond the bytes or the hit
// list, and a wrong engine block fail, leaving the pool reset. A slot whose engine projectile is gone is
// freed by the next step.
TEST_F( ProjectileSaveTest, BadRecordsFailAndLostEngineProjectilesEnd ) {
	LaunchAt( Q_Vector( 60.0f, 10.0f, 1.0f ) );
	LaunchAt( Q_Vector( 60.0f, 12.0f, 1.0f ) );
	g_ProjectileManager.AddPendingChainShot()->weapon = CHAIN;
	const std::vector<uint8_t> good = Save();
	const size_t			   at = RecordStart( good );
	const size_t			   second = at + 4 + 4 + RECORD_BYTES;
	const size_t			   deferred = second + 4 + RECORD_BYTES + LAUNCH_FIELDS_BYTES;
	struct Case {
		const char *what;
		size_t		offset;
		uint32_t	value;
	};
	const Case cases[] = {
		{ "slot 1000", at + 4, 1000 },
		{ "slot taken twice", second, 0 },
		{ "record of another slot", at + 12, 3 },
		{ "count beyond the bytes", at, 40 },
		{ "deferred count beyond the bytes", deferred, 9 },
		{ "hit list over 16", deferred + 4 + 48, 17 },
		{ "engine block version 2", 0, 2 },
	};
	for ( const Case &c : cases ) {
		std::vector<uint8_t> bytes = good;
		std::memcpy( bytes.data() + c.offset, &c.value, 4 );
		EXPECT_FALSE( Load( bytes ) ) << c.what;
		EXPECT_EQ( g_ProjectileManager.GetUsedCount(), 0u ) << c.what;
		EXPECT_EQ( g_ProjectileManager.GetPendingCount(), 0u ) << c.what;
	}
	std::vector<uint8_t> twice = good; // the second record names slot 0 throughout
	std::memset( twice.data() + second, 0, 4 );
	std::memset( twice.data() + second + 8, 0, 4 );
	EXPECT_FALSE( Load( twice ) );
	std::vector<uint8_t> cut = good;
	cut.pop_back();
	EXPECT_FALSE( Load( cut ) );

	std::vector<uint8_t> lost = good;
	const uint32_t		 none = 77;
	std::memcpy( lost.data() + at + 8, &none, 4 ); // an engine id that names nothing
	ASSERT_TRUE( Load( lost ) );
	EXPECT_EQ( g_ProjectileManager.GetUsedCount(), 2u );
	EXPECT_EQ( g_ProjectileManager.FindSlotByIndex( 0 )->engine, NO_ENGINE_PROJECTILE );
	StepProjectiles();
	EXPECT_EQ( g_ProjectileManager.FindSlotByIndex( 0 ), nullptr );
	EXPECT_NE( g_ProjectileManager.FindSlotByIndex( 1 ), nullptr );
}
