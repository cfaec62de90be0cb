// The units section: live then hidden units by handle in their saved slots, the type bits and records, and the
// continuation entry that restores the list orders; a loaded game hashes as the saved one.

#include <cstring>

#include "UnitTestFixture.h"
#include "app/StateHash.h"
#include "base/Q_ByteReader.h"
#include "tests/persist/RecordFiles.h"
#include "units/DamageOverTime.h"
#include "units/UnitHealth.h"
#include "units/UnitLinkServices.h"
#include "world/SpatialIndexes.h"

namespace {

class UnitSaveTest : public UnitFixture {
protected:
	RecordFiles							files;
	std::unique_ptr<SavedClassVersions> table = TableWith( {} );

	void SetUp() override {
		UnitFixture::SetUp();
		g_SavedClassVersions = table.get();
	}
	void TearDown() override {
		g_SavedClassVersions = nullptr;
		UnitFixture::TearDown();
	}
	std::vector<uint8_t> Save() {
		return files.Save( []( Q_File &f ) { return g_UnitManager.SaveState( f ); } );
	}
	std::vector<uint8_t> SaveRest() {
		return files.Save( []( Q_File &f ) { return g_UnitManager.SaveContinuation( f ); } );
	}
	bool Load( const std::vector<uint8_t> &bytes ) {
		return files.Load( bytes, []( Q_File &f ) { return g_UnitManager.LoadState( f ); } );
	}
	bool LoadRest( const std::vector<uint8_t> &bytes ) {
		return files.Load( bytes, []( Q_File &f ) { return g_UnitManager.LoadContinuation( f ); } );
	}
	static uint64_t Hash() {
		StateHash h;
		g_UnitManager.AddToStateHash( h );
		return h.Get();
	}
	static std::vector<uint32_t> PlayerSlots( int32_t player ) {
		std::vector<uint32_t> out;
		Unit				 *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( player, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( player, &it ) ) {
			out.push_back( u->GetSlot() );
		}
		return out;
	}
	// Four units of two players: one hidden, one hidden and shown again, one deleted (the free list starts
	// behind it), one carrying a damage-over-time entry, links and experience.
	void Play() {
		Unit *a = Create( SOLDIER, 0, 10.0f, 10.0f );
		Unit *b = Create( WORKER, 0, 12.0f, 10.0f );
		Unit *c = Create( BIG, 1, 14.0f, 10.0f );
		Unit *d = Create( SOLDIER, 0, 16.0f, 10.0f );
		Unit *e = Create( SOLDIER, 1, 18.0f, 10.0f );
		g_UnitManager.DeleteUnit( c );
		g_UnitManager.StoreUnit( a, 1 );
		g_UnitManager.RestoreUnit( a ); // now after d in the live list, first in its player's list
		g_UnitManager.StoreUnit( e, 3 );
		b->experience = 42.5f;
		b->kills = 3;
		b->health = 17.25f;
		b->partner = d;
		b->meleeAttackers.Append( d->GetHandleWord() );
		DamageOverTimeEntry dot;
		dot.kind = 2;
		dot.rate = 3.5f;
		dot.decay = 0.25f;
		dot.duration = 4000;
		dot.start = 100;
		dot.sourceHandle = d->GetHandleWord();
		b->damageOverTime.Append( dot );
		d->techniques[0] = 7;
		d->techniqueCount = 1;
		d->appliedTechniques[1] = 0x10u;
		StoredTypeRecord r;
		r.type = BIG;
		r.experience = 9.0f;
		r.kills = 2;
		ASSERT_TRUE( g_UnitManager.AddStoredTypeRecord( 1, r ) );
		g_UnitManager.SetTypeAvailable( 3, SOLDIER, true );
	}
};

} // namespace

// Saved, loaded with its continuation entry: the same hash, the same bytes saved again, units in the slots of
// their handles with their generations, the hidden one hidden and out of the unit index.
TEST_F( UnitSaveTest, ALoadedSectionIsTheSavedGame ) {
	Play();
	const std::vector<uint8_t> bytes = Save();
	const std::vector<uint8_t> rest = SaveRest();
	ASSERT_FALSE( bytes.empty() );
	const uint64_t				saved = Hash();
	const std::vector<uint32_t> player0 = PlayerSlots( 0 );
	const uint32_t				hiddenWord = g_UnitManager.GetFirstStoredUnit()->GetHandleWord();

	ASSERT_TRUE( Load( bytes ) );
	ASSERT_TRUE( LoadRest( rest ) );
	EXPECT_EQ( Hash(), saved );
	const std::vector<uint8_t> again = Save();
	ASSERT_EQ( again.size(), bytes.size() );
	for ( size_t i = 0; i < bytes.size(); i++ ) {
		ASSERT_EQ( again[i], bytes[i] ) << "first difference at " << i;
	}
	EXPECT_EQ( SaveRest(), rest );
	EXPECT_EQ( PlayerSlots( 0 ), player0 );

	Unit *hidden = g_UnitManager.GetUnitByHandleWord( hiddenWord );
	ASSERT_NE( hidden, nullptr );
	EXPECT_EQ( hidden->storedMode, 3 );
	EXPECT_EQ( hidden->listId, UnitManagerClass::LIST_STORED );
	EXPECT_FALSE( hidden->HasProximityEntry() );
	EXPECT_EQ( g_UnitManager.CountUnitsOfType( 1, SOLDIER ), 1u );
	Unit *b = g_UnitManager.GetUnit( 1 );
	EXPECT_EQ( b->partner, g_UnitManager.GetUnit( 3 ) );
	EXPECT_EQ( b->damageOverTime.GetHeadNode()->data.rate, 3.5f );
	EXPECT_EQ( g_UnitManager.FindStoredTypeRecord( 1, BIG )->kills, 2u );
	EXPECT_TRUE( g_UnitManager.IsTypeAvailable( 3, SOLDIER ) );
}

// Without the continuation entry the lists come back in live-then-hidden order; with it, the running order.
TEST_F( UnitSaveTest, TheContinuationRestoresThePlayerListOrder ) {
	Play();
	const std::vector<uint32_t> player0 = PlayerSlots( 0 );
	ASSERT_EQ( player0, ( std::vector<uint32_t>{ 0, 1, 3 } ) );
	const std::vector<uint8_t> bytes = Save();
	const std::vector<uint8_t> rest = SaveRest();
	ASSERT_TRUE( Load( bytes ) );
	EXPECT_EQ( PlayerSlots( 0 ), ( std::vector<uint32_t>{ 1, 3, 0 } ) );
	ASSERT_TRUE( LoadRest( rest ) );
	EXPECT_EQ( PlayerSlots( 0 ), player0 );
}

// A slot named twice in the free list or a player's list would be linked twice, breaking the list (its count
// then names units it no longer reaches): the entry is refused, and the lists take the sound entry after it.
TEST_F( UnitSaveTest, AContinuationNamingASlotTwiceIsRefused ) {
	Play();
	const std::vector<uint32_t> player0 = PlayerSlots( 0 );
	const std::vector<uint8_t>	bytes = Save();
	const std::vector<uint8_t>	rest = SaveRest();
	ASSERT_TRUE( Load( bytes ) );
	uint32_t freeCount = 0;
	std::memcpy( &freeCount, rest.data() + 5, 4 );
	ASSERT_GE( freeCount, 2u );
	const size_t player0At = 9 + 4 * static_cast<size_t>( freeCount ); // its count, then its slots
	for ( const size_t twice : { size_t( 13 ), player0At + 8 } ) {
		std::vector<uint8_t> bad = rest;
		std::memcpy( bad.data() + twice, bad.data() + twice - 4, 4 );
		EXPECT_FALSE( LoadRest( bad ) ) << "the slot at byte " << twice;
	}
	ASSERT_TRUE( LoadRest( rest ) );
	EXPECT_EQ( PlayerSlots( 0 ), player0 );
	EXPECT_EQ( SaveRest(), rest );
}

// Buildings are read after the units: a unit's building link is a handle until the post-load pass, which
// resolves it to the live building and drops one that names none.
BaseObject *g_LiveBuilding = nullptr;
uint32_t	g_LiveBuildingWord = 0;

BaseObject *ResolveTestBuilding( uint32_t word ) {
	return word == g_LiveBuildingWord ? g_LiveBuilding : nullptr;
}

TEST_F( UnitSaveTest, BuildingLinksResolveAfterTheLastSection ) {
	Unit *worker = Create( WORKER, 0 );
	Unit *other = Create( SOLDIER, 0 );
	Unit *standIn = Create( BIG, 1 ); // any live object serves as the building
	g_LiveBuilding = standIn;
	g_LiveBuildingWord = 0x00200005u;
	worker->linkedBuildingHandle = ObjectHandle( g_LiveBuildingWord );
	worker->buildingSlot = 2;
	other->linkedBuildingHandle = ObjectHandle( 0x00200009u ); // a building gone by the load
	other->buildingSlot = 0;
	const UnitLinkServices links = g_UnitLinkServices;
	g_UnitLinkServices.resolveBuilding = ResolveTestBuilding;
	ASSERT_TRUE( Load( Save() ) );
	EXPECT_EQ( worker->linkedBuilding, nullptr ) << "not before the buildings are read";
	g_UnitManager.FinishLoad();
	EXPECT_EQ( worker->linkedBuilding, g_UnitManager.GetUnit( 2 ) );
	EXPECT_EQ( worker->buildingSlot, 2 );
	EXPECT_EQ( other->linkedBuilding, nullptr );
	EXPECT_TRUE( other->linkedBuildingHandle.IsNone() );
	EXPECT_EQ( other->buildingSlot, -1 );
	g_UnitLinkServices = links;
}

// An empty game: two zero counts, eleven 80-bit arrays, 14 bytes of flags and times, ten zero counts.
TEST_F( UnitSaveTest, AnEmptyGameWritesTheBareRecord ) {
	const std::vector<uint8_t> bytes = Save();
	ASSERT_EQ( bytes.size(), 8u + 11u * 20u + 14u + 40u );
	uint32_t bits;
	std::memcpy( &bits, bytes.data() + 12, 4 );
	EXPECT_EQ( bits, 80u );
	ASSERT_TRUE( Load( bytes ) );
	EXPECT_EQ( Save(), bytes );
}

// A version-1 manager record ends after the reserved bytes; the type records stay empty.
TEST_F( UnitSaveTest, AVersionOneManagerRecordHasNoTypeRecords ) {
	Play();
	const std::vector<uint8_t> full = Save();
	const size_t			   records = 40u + 32u; // ten counts, one record
	ASSERT_GT( full.size(), records );
	const std::vector<uint8_t> bytes( full.begin(), full.end() - static_cast<std::ptrdiff_t>( records ) );
	auto					   old = TableWith( { { SAVED_UNIT_MANAGER, 1 } } );
	g_SavedClassVersions = old.get();
	ASSERT_TRUE( Load( bytes ) );
	EXPECT_EQ( g_UnitManager.GetStoredTypeRecordCount( 1 ), 0u );
	EXPECT_EQ( g_UnitManager.GetActiveUnits().count, 3u );
}

// Bad input fails the section: a slot taken twice, a released handle, counts past the pool, any truncation.
TEST_F( UnitSaveTest, BadInputFailsTheSection ) {
	Play();
	const std::vector<uint8_t> good = Save();
	struct Case {
		const char *name;
		size_t		offset;
		uint32_t	value;
	};
	// the first unit's handle word sits at offset 4
	const Unit	  *firstLive = g_UnitManager.GetFirstActiveUnit();
	const uint32_t firstWord = firstLive->GetHandleWord();
	const Case	   cases[] = {
			{ "live count past the pool", 0, 1001u },
			{ "released handle", 4, firstWord | ObjectHandle::RELEASED_BIT },
			{ "handle of another kind", 4, ( firstWord & 0xFFFFu ) | 0x00400000u },
	};
	for ( const Case &c : cases ) {
		std::vector<uint8_t> bytes = good;
		std::memcpy( bytes.data() + c.offset, &c.value, 4 );
		EXPECT_FALSE( Load( bytes ) ) << c.name;
	}
	for ( size_t cut : { size_t( 2 ), size_t( 6 ), size_t( 100 ), good.size() / 2, good.size() - 1 } ) {
		std::vector<uint8_t> bytes( good.begin(), good.begin() + static_cast<std::ptrdiff_t>( cut ) );
		EXPECT_FALSE( Load( bytes ) ) << "cut at " << cut;
	}
	// the same slot twice: one unit's entry repeated under a count of 2
	g_UnitManager.ResetForLevel();
	Create( SOLDIER, 0 );
	const std::vector<uint8_t> one = Save();
	const size_t			   entry = one.size() - ( 8u + 11u * 20u + 14u + 40u );
	std::vector<uint8_t>	   doubled = { 2, 0, 0, 0 };
	doubled.insert( doubled.end(), one.begin() + 4, one.begin() + 4 + static_cast<std::ptrdiff_t>( entry ) );
	doubled.insert( doubled.end(), one.begin() + 4, one.end() );
	EXPECT_FALSE( Load( doubled ) );
	ASSERT_TRUE( Load( one ) );
	EXPECT_EQ( g_UnitManager.GetActiveUnits().count, 1u );
}

// The record's rate table: a 0 ms row decays by nothing (no division by zero), as a weapon hit fills it.
TEST( UnitDamageOverTimeRows, RatesComeFromTheRowAsAHitFillsThem ) {
	struct Row {
		float	 rate;
		uint32_t duration;
		float	 decay;
	};
	const Row rows[] = { { 4.0f, 0, 0.0f }, { 4.0f, DamageOverTimeEntry::ENDLESS, 0.0f }, { 4.0f, 2000, 2.0f } };
	for ( const Row &r : rows ) {
		DamageOverTimeType	row;
		DamageOverTimeEntry e;
		row.rate = r.rate;
		row.duration = r.duration;
		row.decays = true;
		FillDamageOverTimeFromRow( e, row );
		EXPECT_EQ( e.rate, r.rate );
		EXPECT_EQ( e.decay, r.decay ) << r.duration;
		EXPECT_EQ( e.duration, r.duration );
		EXPECT_EQ( e.decays, 1 );
	}
}
