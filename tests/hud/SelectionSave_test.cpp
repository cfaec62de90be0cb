// Section 18: the selections saved and read back by handle after the units came back.

#include <cstdint>
#include <vector>

#include "../units/UnitTestFixture.h"
#include "hud/SelectionManager.h"
#include "tests/persist/RecordFiles.h"
#include "units/Unit.h"

namespace {

// Saves the global SelectionManager to bytes, changes the units or the bytes, and loads them again
// to see what survives. Units are stored as handle words and looked up on loading, so they must
// exist before the load. The tests edit the bytes by offsets worked out from the layout, so a
// change to that layout means reworking those sums as well. Slot and Load serve them all: one
// lists a slot's handles in order, the other passes on how many slots the bytes contain.
class SelectionSaveTest : public UnitFixture {
protected:
	SelectionManager &sm = g_SelectionManager;
	RecordFiles		  files;

	void SetUp() override {
		UnitFixture::SetUp();
		ASSERT_TRUE( sm.Init() );
		// Slot 0 is the local player in all these tests.
		sm.SetLocalSlotSource( [] { return 0; } );
	}
	void TearDown() override {
		// The manager is a global that outlives the fixture, so the source is taken out again.
		sm.SetLocalSlotSource( nullptr );
		sm.Kill();
		UnitFixture::TearDown();
	}
	std::vector<uint32_t> Slot( int32_t slot ) const {
		std::vector<uint32_t> out;
		for ( uint32_t i = 0; i < sm.GetPlayerUnitCount( slot ); i++ ) {
			out.push_back( sm.GetPlayerUnitHandle( slot, i ) );
		}
		return out;
	}
	// The slot count describes the bytes, not the manager: it tells LoadState how many slot
	// records to read, which may be more or fewer than ten.
	bool Load( const std::vector<uint8_t> &bytes, int32_t slots ) {
		return files.Load( bytes, [this, slots]( Q_File &f ) { return sm.LoadState( f, slots ); } );
	}
};

uint32_t H( const Unit *u ) { return u->GetObjectHandle().word; }

TEST_F( SelectionSaveTest, SelectionsComeBackByHandleLeavingOutWhatIsGone ) {
	Unit *a = Create( SOLDIER, 0 ), *b = Create( SOLDIER, 0, 20.0f ), *c = Create( SOLDIER, 1, 30.0f );
	sm.AddHighlight( a );
	sm.AddUnit( b, false );
	sm.AddUnit( a, false );
	sm.SetCurrentType( SOLDIER );
	sm.AddPlayerUnit( 0, b );
	sm.AddPlayerUnit( 0, a );
	sm.AddPlayerUnit( 4, c );
	// No building with this handle is created, yet the word is expected back unchanged: unlike a
	// unit's handle, it is not dropped for naming nothing.
	sm.SetPlayerBuilding( 4, ObjectHandle( 0x1234u ) );
	const std::vector<uint8_t> bytes = files.Save( [this]( Q_File &f ) { return sm.SaveState( f ); } );
	// In order: a count and one highlight; a count and two units; ten slots of 12 bytes each, with
	// two handles in slot 0 and one in slot 4; then 8 bytes, the active type in 4, and 32 more.
	// That makes 196.
	ASSERT_EQ( bytes.size(), ( 4u + 4 ) + ( 4 + 8 ) + ( 12 * 10 + 8 + 4 ) + 8 + 4 + 8 * 4 );

	// The handle is read before the unit is deleted, since the pointer must not be followed
	// afterwards.
	const uint32_t gone = H( a );
	sm.ClearHighlights();
	g_UnitManager.DeleteUnit( a );
	ASSERT_TRUE( Load( bytes, 10 ) );
	EXPECT_EQ( sm.GetHighlightCount(), 0u ) << "a handle naming nothing is left out, not kept as a null";
	ASSERT_EQ( sm.GetUnitCount(), 1u );
	EXPECT_EQ( sm.GetUnit( 0 ), b );
	EXPECT_EQ( b->isSelected, 1 );
	// Slot 0 was saved as b, a; the lost unit leaves no gap.
	EXPECT_EQ( Slot( 0 ), std::vector<uint32_t>{ H( b ) } );
	EXPECT_EQ( Slot( 4 ), std::vector<uint32_t>{ H( c ) } );
	EXPECT_EQ( sm.GetPlayerBuilding( 4 ).word, 0x1234u );
	EXPECT_EQ( sm.GetCurrentType(), SOLDIER );
	// Were the two handles equal, the checks above could not tell the deleted unit from the one
	// that stayed.
	EXPECT_NE( gone, H( b ) );
}

TEST_F( SelectionSaveTest, SlotsPastTheGamesAreDroppedAndMissingOnesEmpty ) {
	Unit *a = Create( SOLDIER, 0 ), *b = Create( SOLDIER, 1, 20.0f );
	sm.AddPlayerUnit( 2, a );
	// Slot 9 is the last one the manager has, so it shows whether the reading goes wrong next to
	// the extra slots.
	sm.AddPlayerUnit( 9, b );
	const std::vector<uint8_t> ten = files.Save( [this]( Q_File &f ) { return sm.SaveState( f ); } );
	// slots 10 and 11 of a file with twelve, each one unit and two references
	const size_t			   slotsEnd = 8 + 12 * 10 + 4 + 4; // past the record's ten slots (two of them with a unit)
	std::vector<uint8_t>	   twelve = ten;
	const uint32_t			   extra[] = { 1, H( a ), 0xFFFFFFFFu, 0xFFFFFFFFu };
	for ( int32_t s = 0; s < 2; s++ ) {
		// Both extra slots are the same 16 bytes, so inserting them at one place twice needs no
		// care for order. Everything after them moves by 32 bytes, and the loader has to read past
		// them to find the rest.
		twelve.insert( twelve.begin() + static_cast<std::ptrdiff_t>( slotsEnd ), reinterpret_cast<const uint8_t *>( extra ),
					   reinterpret_cast<const uint8_t *>( extra ) + sizeof( extra ) );
	}
	struct Case {
		const char				   *what;
		const std::vector<uint8_t> &bytes;
		int32_t						slots;
		bool						loads;
		size_t						slot9; // units of slot 9 after the load
	};
	std::vector<uint8_t> cut = ten;
	// Only the very last byte is missing, so every slot record is still whole; even so, the failed
	// load must leave slot 9 empty.
	cut.pop_back();
	const Case cases[] = {
		{ "ten slots", ten, 10, true, 1 },
		{ "twelve slots", twelve, 12, true, 1 },
		{ "cut short", cut, 10, false, 0 },
	};
	for ( const Case &c : cases ) {
		// Cleared for each case, so the counts below come from this load and not from the one
		// before.
		sm.ClearPlayerSelections();
		const bool loaded = Load( c.bytes, c.slots );
		EXPECT_EQ( loaded, c.loads ) << c.what;
		EXPECT_EQ( sm.GetPlayerUnitCount( 9 ), c.slot9 ) << c.what;
		if ( c.loads ) {
			EXPECT_EQ( Slot( 2 ), std::vector<uint32_t>{ H( a ) } ) << c.what;
		}
	}

	// a file of five slots: slots 5 to 9 stay empty
	std::vector<uint8_t> five = ten;
	// Keeps the two empty counts, five slots and the handle in slot 2, 72 bytes in all, and cuts
	// up to byte 136. The 64 bytes removed are slots 5 to 9 with the one handle in slot 9.
	five.erase( five.begin() + 8 + 12 * 5 + 4, five.begin() + static_cast<std::ptrdiff_t>( slotsEnd ) );
	ASSERT_TRUE( Load( five, 5 ) );
	EXPECT_EQ( Slot( 2 ), std::vector<uint32_t>{ H( a ) } );
	EXPECT_EQ( sm.GetPlayerUnitCount( 9 ), 0u );
}

// The active type word is none or a unit type: any other refuses the section and leaves the selection as it was.
TEST_F( SelectionSaveTest, AnActiveTypeOutsideTheUnitTypesIsRefused ) {
	Unit *a = Create( SOLDIER, 0 );
	sm.AddUnit( a, false );
	sm.SetCurrentType( SOLDIER );
	const std::vector<uint8_t> bytes = files.Save( [this]( Q_File &f ) { return sm.SaveState( f ); } );
	// The type word is followed by 32 bytes and takes 4 itself, so it starts 36 bytes before the
	// end.
	const size_t			   typeAt = bytes.size() - 8 * 4 - 4;
	// Takes both ends of the accepted range, their nearest neighbours outside it, and the extremes
	// of the integer.
	const struct {
		int32_t type;
		bool	loads;
	} cases[] = { { -1, true }, { 0, true }, { Unit::NUM_UNIT_TYPES - 1, true }, { Unit::NUM_UNIT_TYPES, false }, { -2, false }, { INT32_MIN, false }, { INT32_MAX, false } };
	for ( const auto &c : cases ) {
		std::vector<uint8_t> changed = bytes;
		for ( size_t i = 0; i < 4; i++ ) {
			// Writes the low byte first. The cast to unsigned comes before the shift, so -2
			// becomes FE FF FF FF.
			changed[typeAt + i] = static_cast<uint8_t>( static_cast<uint32_t>( c.type ) >> ( 8 * i ) );
		}
		// Set anew before each load: a refused section must leave this 5 standing, while an
		// accepted one replaces it.
		sm.SetCurrentType( 5 );
		EXPECT_EQ( Load( changed, 10 ), c.loads ) << c.type;
		EXPECT_EQ( sm.GetCurrentType(), c.loads ? c.type : 5 ) << c.type;
		// One unit either way: an accepted load replaces the list instead of adding to it, and a
		// refused one leaves it alone.
		EXPECT_EQ( sm.GetUnitCount(), 1u ) << c.type;
	}
}

} // namespace
