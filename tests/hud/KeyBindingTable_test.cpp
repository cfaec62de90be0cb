// The key-binding table: the built-in defaults, the database rows over them, the profile record with its count
// rules, and the flags that copies keep.

#include "base/Q_File.h"
#include "database/DatLoader.h"
#include "hud/KeyBindingTable.h"
#include "../base/file_test_util.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Empty entries are expected to hold this value with onPress 0. A database row without a usable
// key gives a literal key 0 with onPress 1 instead.
constexpr uint32_t NO_KEY = KeyBindingTable::NO_KEY;

// Tables 21, 141 and 142 of a test database, put in place for the test and taken away after it.
class KeyBindingDatabase : public ::testing::Test {
protected:
	// The global table pointers are aimed at arrays inside the fixture, so the old pointers and
	// lengths are saved first and must be restored before the fixture is destroyed.
	void SetUp() override {
		for ( int t : { 21, 141, 142 } ) {
			// Slots 0, 1 and 2 stand for tables 21, 141 and 142, the order in which TearDown walks
			// them.
			savedTables[t == 21 ? 0 : t == 141 ? 1 :
												 2] = g_DatabaseTables[t];
			savedLengths[t == 21 ? 0 : t == 141 ? 1 :
												  2] = g_DatabaseTableLengths[t];
		}
		for ( KeyBindingRecord &r : actions ) {
			r.present = 0;
			// Row indices start at -1 because 0 is a valid row in both code tables.
			r.value4 = r.value5 = -1;
		}
		keys[0] = Code( 30 ); // A
		keys[1] = Code( 28 ); // Return
		modifiers[0] = Code( 48 );
		g_DatabaseTables[21] = actions;
		// The length is set apart from the pointer and must not exceed the array behind it; a test
		// may lower it to hide rows.
		g_DatabaseTableLengths[21] = 242;
		g_DatabaseTables[141] = keys;
		g_DatabaseTableLengths[141] = 4;
		g_DatabaseTables[142] = modifiers;
		g_DatabaseTableLengths[142] = 2;
	}
	void TearDown() override {
		int i = 0;
		for ( int t : { 21, 141, 142 } ) {
			g_DatabaseTables[t] = savedTables[i];
			g_DatabaseTableLengths[t] = savedLengths[i++];
		}
	}
	static OneValueRecord Code( int32_t value ) {
		OneValueRecord r;
		r.id = 0;
		r.present = 1;
		r.value1 = value;
		return r;
	}
	// Columns 4 and 5 hold row numbers in tables 141 and 142, not the codes themselves. This just
	// fills the test's array, so call it before LoadDefaults reads the tables.
	void Row( uint32_t action, int32_t keyRow, int32_t modifierRow ) {
		actions[action].present = 1;
		actions[action].value4 = keyRow;
		actions[action].value5 = modifierRow;
	}

	KeyBindingRecord actions[242] = {};
	OneValueRecord	 keys[4] = {};		// rows 2 and 3 absent
	OneValueRecord	 modifiers[2] = {}; // row 1 absent
	DatabaseRecord	*savedTables[3];
	uint32_t		 savedLengths[3];
};

void ExpectEntry( const KeyBindingTable &t, uint32_t action, uint32_t key, uint32_t modifiers, uint32_t onPress ) {
	const KeyBinding *e = t.GetEntry( action );
	// A fatal failure returns from this helper before the null entry is read; the calling test
	// carries on.
	ASSERT_NE( e, nullptr );
	EXPECT_EQ( e->key, key ) << "action " << action;
	EXPECT_EQ( e->modifiers, modifiers ) << "action " << action;
	EXPECT_EQ( e->onPress, onPress ) << "action " << action;
}

TEST( KeyBindingTableTest, BuiltInDefaults ) {
	KeyBindingTable t;
	// A new table is empty before anything is loaded.
	ExpectEntry( t, 0, NO_KEY, 0, 0 );
	t.LoadBuiltInDefaults();
	const struct {
		uint32_t action, key, modifiers;
	} cases[] = { { 0, 197, 0 }, { 1, 1, 0 }, { 6, 28, 0 }, { 25, 183, 0 }, { 32, 33, 3 }, { 33, 2, 12 }, { 41, 10, 12 }, { 42, 2, 3 }, { 50, 10, 3 }, { 51, 72, 0 }, { 54, 71, 0 }, { 57, 76, 0 }, { 60, 2, 0 }, { 68, 10, 0 }, { 69, 11, 12 }, { 70, 11, 3 }, { 72, 11, 0 }, { 75, 75, 0 }, { 76, 77, 0 }, { 83, 13, 0 }, { 84, 12, 0 }, { 96, 46, 3 }, { 126, 15, 12 }, { 127, 15, 0 }, { 152, 200, 0 }, { 155, 205, 0 }, { 176, 57, 0 } };
	for ( const auto &c : cases ) {
		ExpectEntry( t, c.action, c.key, c.modifiers, 1 );
	}
	// Loading the built-in bindings leaves actions without one empty, up to the last action, 241.
	ExpectEntry( t, 2, NO_KEY, 0, 0 );
	ExpectEntry( t, 241, NO_KEY, 0, 0 );
}

// A present row replaces the whole binding, even when it names nothing usable: action 6 loses its
// built-in key 28 and gets key 0. Key and modifier are looked up separately, so action 7 has key 0
// but still takes modifier 48 from row 0.
TEST_F( KeyBindingDatabase, RowsOverrideTheBuiltInOnesAndARowWithoutKeyGivesKeyZero ) {
	Row( 0, 0, 0 );	  // pause on Alt+A
	Row( 2, 1, -1 );  // quick message 2 on Return, no modifier
	Row( 6, -1, -1 ); // chat: a row that names no key
	Row( 7, 3, 0 );	  // a key row that is not present: key 0
	Row( 8, 9, 5 );	  // rows outside tables 141 and 142
	KeyBindingTable t;
	t.LoadDefaults();
	ExpectEntry( t, 0, 30, 48, 1 );
	ExpectEntry( t, 2, 28, 0, 1 );
	ExpectEntry( t, 6, 0, 0, 1 );
	ExpectEntry( t, 7, 0, 48, 1 );
	ExpectEntry( t, 8, 0, 0, 1 );
	ExpectEntry( t, 1, 1, 0, 1 );	   // no row keeps the built-in binding
	ExpectEntry( t, 3, NO_KEY, 0, 0 ); // no row and no built-in stays empty
}

TEST_F( KeyBindingDatabase, AShortTableLeavesTheRestAlone ) {
	// Three rows means 0 to 2. Row 6 is filled in the array behind the table, so the length alone
	// keeps it from giving key 30 with modifier 48.
	g_DatabaseTableLengths[21] = 3;
	Row( 6, 0, 0 );
	KeyBindingTable t;
	t.LoadDefaults();
	ExpectEntry( t, 6, 28, 0, 1 ); // row 6 is past the table's rows
}

TEST( KeyBindingTableTest, SetGetAndCopyKeepTheFlags ) {
	KeyBindingTable t;
	// Set takes onPress before the modifiers, while ExpectEntry takes the modifiers first: 0 is
	// onPress here and 12 the modifiers.
	EXPECT_TRUE( t.Set( 241, 30, 0, 12 ) );
	ExpectEntry( t, 241, 30, 12, 0 );
	// Valid actions end at 241; the first one past the end is refused by Set and gives null from
	// GetEntry.
	EXPECT_FALSE( t.Set( 242, 31, 1, 0 ) );
	EXPECT_EQ( t.GetEntry( 242 ), nullptr );
	EXPECT_EQ( t.GetEntry( 0xFFFFFFFFu ), nullptr );

	KeyBindingTable other;
	other.LoadBuiltInDefaults();
	// The source flags are 0 and the target's are 1, so a copy that took the flags along would
	// show below.
	other.ctrlLatch = other.altLatch = other.keyboardScrolled = 0;
	t.ctrlLatch = 1;
	t.altLatch = 1;
	t.keyboardScrolled = 1;
	t.CopyFrom( other );
	// Empty entries are copied too, so the binding set above for action 241 is gone.
	ExpectEntry( t, 241, NO_KEY, 0, 0 );
	ExpectEntry( t, 0, 197, 0, 1 );
	EXPECT_EQ( t.ctrlLatch, 1 );
	EXPECT_EQ( t.altLatch, 1 );
	EXPECT_EQ( t.keyboardScrolled, 1 );

	bool ctrl = false, alt = false;
	// Taking the latches hands both out and clears them, so a second call would report neither.
	t.TakeLatches( ctrl, alt );
	EXPECT_TRUE( ctrl && alt );
	EXPECT_EQ( t.ctrlLatch + t.altLatch, 0 ) << "read once";
	t.Reset();
	EXPECT_EQ( t.keyboardScrolled, 0 );
	// Set again because Reset has just cleared it; otherwise the check after Clear would prove
	// nothing.
	t.keyboardScrolled = 1;
	t.Clear();
	EXPECT_EQ( t.keyboardScrolled, 0 );
	ExpectEntry( t, 0, NO_KEY, 0, 0 );
}

// Builds a record of a 4-byte count and 12-byte entries holding key, modifiers and onPress. Count
// and entries are separate so that the count can claim more than is there. The sum is done in 64
// bits, and the tail keeps the filler 0xAB.
std::vector<uint8_t> Record( uint32_t count, uint32_t entries, uint32_t tail = 0 ) {
	std::vector<uint8_t> out( 4 + 12 * uint64_t( entries ) + tail, 0xAB );
	memcpy( out.data(), &count, 4 );
	for ( uint32_t i = 0; i < entries; i++ ) {
		const uint32_t e[3] = { 100 + i, 3, i & 1 };
		memcpy( out.data() + 4 + 12 * i, e, 12 );
	}
	return out;
}

// A count above 242 is accepted if all its entries are there: 300 entries take 4 + 3600 = 3604
// bytes, of which the last 58 entries are passed over. The count 0x80000000 times 12 is a multiple
// of 2^32, so a size worked out in 32 bits would wrap to 0 and seem to fit.
TEST( KeyBindingTableTest, ProfileRecordCounts ) {
	KeyBindingTable defaults;
	defaults.LoadDefaults();
	const struct {
		uint32_t count, entries;
		bool	 ok;
		uint32_t replaced; // actions taken from the record
		uint64_t consumed;
	} cases[] = {
		{ 0, 0, true, 0, 4 },
		{ 10, 10, true, 10, 124 },
		{ 242, 242, true, 242, 2908 },
		{ 300, 300, true, 242, 3604 }, // the first 242, the rest skipped
		{ 300, 299, false, 0, 0 },	   // one entry short: nothing taken
		{ 0x80000000u, 5, false, 0, 0 },
	};
	for ( const auto &c : cases ) {
		std::vector<uint8_t> bytes = Record( c.count, c.entries, 16 );
		if ( !c.ok ) {
			// With the 16 tail bytes left on, 299 entries would make 3608 bytes, enough for the
			// 3604 that a count of 300 needs, and the record would not be short.
			bytes.resize( 4 + 12 * uint64_t( c.entries ) ); // no tail: the count cannot be held
		}
		KeyBindingTable t;
		// Starts at a value no case expects, so a refused record has to write 0 itself.
		uint64_t		consumed = 99;
		EXPECT_EQ( t.Decode( bytes.data(), bytes.size(), &consumed ), c.ok ) << c.count;
		EXPECT_EQ( consumed, c.consumed ) << c.count;

		// the same through a file: what follows the record is found after it
		Q_File file;
		ASSERT_TRUE( file.OpenMemory( bytes.data(), static_cast<unsigned>( bytes.size() ), false ) );
		KeyBindingTable f;
		EXPECT_EQ( f.Read( file ), c.ok ) << c.count;
		if ( c.ok ) {
			uint64_t at = 0;
			ASSERT_TRUE( file.Tell( &at ) );
			EXPECT_EQ( at, c.consumed ) << c.count;
		}
		// Neither table was loaded before decoding, yet the actions not taken from the record must
		// match the defaults. Decode and Read therefore fill in the defaults themselves, also when
		// they refuse the record.
		for ( uint32_t a = 0; a < KeyBindingTable::ACTION_COUNT; a++ ) {
			for ( const KeyBindingTable *r : { &t, &f } ) {
				if ( a < c.replaced ) {
					ExpectEntry( *r, a, 100 + a, 3, a & 1 );
				} else {
					ExpectEntry( *r, a, defaults.GetKey( a ), defaults.GetModifiers( a ), defaults.GetOnPress( a ) );
				}
			}
		}
	}
	KeyBindingTable t;
	// Anything shorter than the 4-byte count is refused, including no data at all.
	EXPECT_FALSE( t.Decode( nullptr, 0 ) );
	const uint8_t three[3] = {};
	EXPECT_FALSE( t.Decode( three, 3 ) );
}

class KeyBindingFileTest : public TempDirTest {};

TEST_F( KeyBindingFileTest, WriteStoresTheWholeTableAndReadsBack ) {
	KeyBindingTable t;
	t.LoadDefaults();
	t.Set( 200, 44, 0, 48 );
	uint8_t bytes[KeyBindingTable::RECORD_BYTES];
	t.Encode( bytes );
	// The 4-byte count plus 242 entries of 12 bytes, whether or not an action is bound.
	EXPECT_EQ( sizeof( bytes ), 2908u );
	uint32_t count = 0;
	memcpy( &count, bytes, 4 );
	EXPECT_EQ( count, 242u );

	const Q_PathString path = Engine( "keys_record.bin" );
	{
		// The inner scope ends the writing file before the same path is opened for reading.
		Q_File file;
		ASSERT_TRUE( file.OpenWrite( path ) );
		ASSERT_TRUE( t.Write( file ) );
		ASSERT_TRUE( file.Close() );
	}
	Q_File file;
	ASSERT_TRUE( file.OpenRead( path ) );
	uint32_t size = 0;
	ASSERT_TRUE( file.GetSize( &size ) );
	EXPECT_EQ( size, 2908u );
	KeyBindingTable back;
	ASSERT_TRUE( back.Read( file ) );
	// Action 200 shows that a changed binding survives the round trip, and action 0 that an
	// untouched default does.
	ExpectEntry( back, 200, 44, 48, 0 );
	ExpectEntry( back, 0, 197, 0, 1 );
	file.Close();
}

} // namespace
