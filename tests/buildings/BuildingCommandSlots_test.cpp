#include "buildings/BuildingCommandSlots.h"
#include "tests/buildings/BuildingFixture.h"

namespace {

constexpr int32_t BARRACKS = 12; // trains units 20, 21 and 22; upgrades into 13
constexpr int32_t TURRET = 14;	 // a bone controller and a garrison
constexpr int32_t LIBRARY = 15;	 // second panel flag, techniques at slots 2 and 3

} // namespace

class CommandSlots : public BuildingFixture {
protected:
	BuildingCommandSlots slots;

	void SetUp() override {
		BuildingFixture::SetUp();
		BuildingTypeRecord &barracks = MakeType( BARRACKS, 500 );
		barracks.field40 = 1;
		barracks.field56 = 20;
		barracks.field57 = -1;
		barracks.field58 = 21;
		barracks.field59 = 22;
		barracks.field60 = barracks.field61 = -1;
		barracks.field80 = 1;
		barracks.field32 = 13;
		BuildingTypeRecord &turret = MakeType( TURRET, 500 );
		turret.field28 = 4;
		turret.field31 = 1;
		MakeType( LIBRARY, 500 ).field79 = 1;
		for ( int32_t t : { 39, 40, 41 } ) {
			MakeType( t, 500 ).field40 = 1;
		}
		// technique 10 at the library's slot 2; 11 at the barracks' slot 0, taken by a unit; 12 follows 10
		TechniqueTypeRecord &a = techniqueTypes[10];
		a.present = 1;
		a.field7 = 1;
		a.field8 = LIBRARY;
		a.field9 = 2;
		a.field5 = 12;
		TechniqueTypeRecord &taken = techniqueTypes[11];
		taken.present = 1;
		taken.field7 = 1;
		taken.field8 = BARRACKS;
		taken.field9 = 0;
		TechniqueTypeRecord &notOffered = techniqueTypes[13];
		notOffered.present = 1;
		notOffered.field8 = LIBRARY;
		notOffered.field9 = 3;
		techniqueTypes[12].present = 1;
		techniqueTypes[12].field8 = LIBRARY;
		slots.Build();
	}

	void ExpectSlot( int32_t type, int32_t index, int32_t kind, int32_t id ) const {
		const CommandSlot s = slots.GetSlot( type, index );
		EXPECT_EQ( s.kind, kind ) << type << " slot " << index;
		EXPECT_EQ( s.id, id ) << type << " slot " << index;
	}
};

TEST_F( CommandSlots, TheTableIsBuiltFromTheRows ) {
	// units in row order into the first empty slots, the upgrade from the top down
	ExpectSlot( BARRACKS, 0, 1, 20 );
	ExpectSlot( BARRACKS, 1, 1, 21 );
	ExpectSlot( BARRACKS, 2, 1, 22 );
	ExpectSlot( BARRACKS, 3, -1, -1 );
	ExpectSlot( BARRACKS, 9, 4, 13 );
	ExpectSlot( BARRACKS, 10, 5, 0 );
	ExpectSlot( BARRACKS, 11, 6, 0 );
	// garrison, turret target, no panel A without training or the panel flag
	ExpectSlot( TURRET, 8, 9, -1 );
	ExpectSlot( TURRET, 9, 7, 0 );
	ExpectSlot( TURRET, 10, -1, -1 );
	// techniques: at their slot when it is empty and they are offered
	ExpectSlot( LIBRARY, 2, 2, 10 );
	ExpectSlot( LIBRARY, 3, -1, -1 );
	ExpectSlot( LIBRARY, 10, 5, 0 );
	// the catapults: fire at slot 0, no panel slots; type 40 loses slot 11
	ExpectSlot( 39, 0, 8, -1 );
	ExpectSlot( 39, 10, -1, -1 );
	ExpectSlot( 41, 11, -1, -1 );
	ExpectSlot( 40, 11, -1, -1 );
	ExpectSlot( 40, 10, 5, 0 );
	// absent types have nothing
	ExpectSlot( 30, 11, -1, -1 );
	// a rebuild starts over
	slots.Remove( BARRACKS, 1, 20 );
	slots.Build();
	ExpectSlot( BARRACKS, 0, 1, 20 );
}

TEST_F( CommandSlots, RemovedSlotsAreRefilledOnlyAtTheirIndex ) {
	slots.Remove( BARRACKS, 1, 21 );
	ExpectSlot( BARRACKS, 1, 0, -1 );
	slots.AddFirstFree( BARRACKS, 1, 30 );
	ExpectSlot( BARRACKS, 3, 1, 30 ); // the first empty, not the removed slot
	ExpectSlot( BARRACKS, 1, 0, -1 );
	slots.SetIfEmpty( BARRACKS, 1, 31, 1 );
	ExpectSlot( BARRACKS, 1, 0, -1 );
	slots.AddAtIndex( BARRACKS, 1, 31, 1 );
	ExpectSlot( BARRACKS, 1, 1, 31 );
	slots.AddAtIndex( BARRACKS, 1, 32, 1 ); // taken: nothing
	ExpectSlot( BARRACKS, 1, 1, 31 );

	// the other removal leaves an empty slot any add may take
	slots.ClearPair( BARRACKS, 1, 22 );
	slots.AddFirstFree( BARRACKS, 1, 33 );
	ExpectSlot( BARRACKS, 2, 1, 33 );
}

TEST_F( CommandSlots, FullRowsMissingPairsAndBadArgumentsChangeNothing ) {
	for ( int32_t i = 0; i < 12; i++ ) {
		slots.AddFirstFree( BARRACKS, 1, 40 + i );
	}
	BuildingCommandSlots before = slots;
	slots.AddFirstFree( BARRACKS, 1, 99 );
	slots.AddLastFree( BARRACKS, 1, 99 );
	slots.Remove( BARRACKS, 1, 98 );
	slots.ClearPair( BARRACKS, 2, 20 ); // kind must match too
	for ( int32_t type : { -1, 42, 1000 } ) {
		slots.AddFirstFree( type, 1, 1 );
		slots.AddLastFree( type, 1, 1 );
		slots.AddAtIndex( type, 1, 1, 0 );
		slots.Remove( type, 1, 20 );
		EXPECT_EQ( slots.GetSlot( type, 0 ).kind, -1 );
	}
	for ( int32_t index : { -1, 12 } ) {
		slots.AddAtIndex( BARRACKS, 1, 1, index );
		slots.SetIfEmpty( LIBRARY, 1, 1, index );
		EXPECT_EQ( slots.GetSlot( BARRACKS, index ).kind, -1 );
	}
	for ( int32_t t = 0; t < BuildingCommandSlots::NUM_TYPES; t++ ) {
		for ( int32_t i = 0; i < BuildingCommandSlots::NUM_SLOTS; i++ ) {
			EXPECT_EQ( slots.GetSlot( t, i ).kind, before.GetSlot( t, i ).kind );
			EXPECT_EQ( slots.GetSlot( t, i ).id, before.GetSlot( t, i ).id );
		}
	}
	// the last free slot is searched from the top
	slots.ClearPair( LIBRARY, 5, 0 );
	slots.AddLastFree( LIBRARY, 4, 7 );
	ExpectSlot( LIBRARY, 10, 4, 7 );
}

TEST_F( CommandSlots, ATechniqueIsOfferedThroughItsChain ) {
	EXPECT_TRUE( slots.IsTechniqueOffered( 10 ) );
	EXPECT_FALSE( slots.IsTechniqueOffered( 11 ) ); // its slot was taken by a unit
	EXPECT_FALSE( slots.IsTechniqueOffered( 12 ) ); // follows 10 but 12 itself stands nowhere
	EXPECT_FALSE( slots.IsTechniqueOffered( 13 ) );
	slots.ClearPair( LIBRARY, 2, 10 );
	EXPECT_FALSE( slots.OffersTechnique( 2, 10, LIBRARY ) );
	slots.AddFirstFree( LIBRARY, 2, 12 );
	EXPECT_TRUE( slots.OffersTechnique( 2, 10, LIBRARY ) ); // 12 is further along 10's chain
	EXPECT_FALSE( slots.OffersTechnique( 1, 10, LIBRARY ) );

	// a chain that loops in the data ends
	techniqueTypes[12].field5 = 10;
	slots.ClearPair( LIBRARY, 2, 12 );
	EXPECT_FALSE( slots.OffersTechnique( 2, 10, LIBRARY ) );
}
