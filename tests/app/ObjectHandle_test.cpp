/*
 * Tests the lookup of pooled objects by handle, a word that packs a slot, a kind, a generation and
 * a released bit. Each fixture pool pairs an array of slots with a view registered under one kind
 * in the global g_ObjectHandlePools. Activate and Release change the word kept in a slot, and the
 * resolvers are then asked whether a copy taken earlier still matches. Init must come before
 * registration, and Kill before the pools are destroyed, since the registry is given pointers to
 * their views.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/ObjectHandlePools.h"

namespace {

// A pooled object as the object root classes keep it: each slot holds its own handle word. The pools here hold
// these in place of the game's classes, which the program links as well (a stand-in of the same name would be a
// second definition of it): the resolvers only hand their addresses on.
struct Slot {
	// The pool's own copy of the word; a caller's handle is live while it equals this one and the
	// released bit is clear.
	ObjectHandle handle;
	ObjectHandle GetHandle() const { return handle; }
};

class SlotPoolView : public ObjectHandlePool {
public:
	SlotPoolView( Slot *slots, uint32_t count ) : slots( slots ), count( count ) {}
	uint32_t	 GetSlotCount() const override { return count; }
	ObjectHandle GetSlotHandle( uint32_t slot ) const override { return slots[slot].GetHandle(); }
	void		*GetSlotObject( uint32_t slot ) const override { return &slots[slot]; }
	// A Slot is no BaseObject, so this pointer may be compared by address but must not be
	// dereferenced.
	BaseObject	*GetSlotBaseObject( uint32_t slot ) const override { return reinterpret_cast<BaseObject *>( &slots[slot] ); }

private:
	Slot	*slots;
	uint32_t count;
};

struct TestPool {
	// Declared before view, whose initialiser takes objects.data(). The vector must not grow and
	// the pool must not be copied, or view would point at the wrong slots.
	std::vector<Slot> objects;
	SlotPoolView	  view;

	TestPool( ObjectKind kind, uint32_t count ) : objects( count ), view( objects.data(), count ) {
		// Slots start released at generation 0, so the first Activate gives generation 1.
		for ( uint32_t i = 0; i < count; i++ ) {
			objects[i].handle = ObjectHandle::Make( i, kind ).SetReleased( true );
		}
	}
	// Moves on to the next generation as it clears the released bit, so a handle from the slot's
	// previous use no longer matches.
	ObjectHandle Activate( uint32_t slot ) {
		objects[slot].handle = objects[slot].handle.NextGeneration().SetReleased( false );
		return objects[slot].handle;
	}
	void  Release( uint32_t slot ) { objects[slot].handle = objects[slot].handle.SetReleased( true ); }
	void *At( uint32_t slot ) { return &objects[slot]; }
};

class ObjectHandleTest : public ::testing::Test {
protected:
	TestPool units{ OBJECT_KIND_UNIT, 1000 };
	TestPool buildings{ OBJECT_KIND_BUILDING, 500 };
	TestPool ghosts{ OBJECT_KIND_GHOST_BUILDING, 500 };

	void SetUp() override {
		g_ObjectHandlePools.Init();
		ASSERT_TRUE( g_ObjectHandlePools.RegisterPool( OBJECT_KIND_UNIT, &units.view ) );
		ASSERT_TRUE( g_ObjectHandlePools.RegisterPool( OBJECT_KIND_BUILDING, &buildings.view ) );
		ASSERT_TRUE( g_ObjectHandlePools.RegisterPool( OBJECT_KIND_GHOST_BUILDING, &ghosts.view ) );
	}
	void TearDown() override { g_ObjectHandlePools.Kill(); }
};

// The kind starts at bit 21 and the released flag is bit 20: slot 0x1234 with kind 7 gives
// 0xE01234, and 0xF01234 once released.
TEST( ObjectHandleWord, LayoutAndGenerationWrap ) {
	const ObjectHandle h = ObjectHandle::Make( 0x1234, OBJECT_KIND_GHOST_BUILDING );
	EXPECT_EQ( h.word, 0x1234u | ( 7u << 21 ) );
	EXPECT_EQ( h.GetSlot(), 0x1234u );
	EXPECT_EQ( h.GetKind(), 7u );
	EXPECT_EQ( h.SetReleased( true ).word, h.word | 0x00100000u );
	EXPECT_FALSE( h.SetReleased( true ).SetReleased( false ).IsReleased() );

	ObjectHandle g = h;
	for ( uint32_t i = 1; i <= 14; i++ ) {
		g = g.NextGeneration();
		EXPECT_EQ( g.GetGeneration(), i );
	}
	EXPECT_EQ( g.NextGeneration().GetGeneration(), 0u ) << "generation 14 advances to 0; 15 is never used";
	EXPECT_EQ( g.NextGeneration().GetSlot(), 0x1234u );
	EXPECT_EQ( g.NextGeneration().GetKind(), 7u );
}

TEST_F( ObjectHandleTest, NoneResolvesToNullForEveryKind ) {
	const ObjectHandle none = ObjectHandle::None();
	EXPECT_EQ( GetUnitByHandle( none ), nullptr );
	EXPECT_EQ( GetUnitSlotByHandle( none ), nullptr );
	EXPECT_EQ( GetBuildingByHandle( none ), nullptr );
	EXPECT_EQ( GetObjectByHandle( none ), nullptr );
	EXPECT_EQ( GetEffectInstanceByHandle( none ), nullptr );
	EXPECT_EQ( GetVisualBuildingByHandle( none ), nullptr );
	EXPECT_EQ( GetVisualObjectByHandle( none ), nullptr );
	EXPECT_EQ( GetGhostBuildingByHandle( none ), nullptr );
	EXPECT_EQ( GetBaseObjectByHandle( none ), nullptr );
}

TEST_F( ObjectHandleTest, LiveHandleResolvesAndGoesStaleAfterReleaseAndReuse ) {
	const ObjectHandle first = units.Activate( 17 );
	EXPECT_EQ( GetUnitByHandle( first ), units.At( 17 ) );
	EXPECT_EQ( GetBaseObjectByHandle( first ), units.At( 17 ) );

	units.Release( 17 );
	EXPECT_EQ( GetUnitByHandle( first ), nullptr ) << "released object";
	EXPECT_EQ( GetBaseObjectByHandle( first ), nullptr );
	EXPECT_EQ( GetUnitSlotByHandle( first ), units.At( 17 ) ) << "slot lookup ignores liveness";

	// Generation 1 becomes 2, which is all that separates second from first; both name slot 17 and
	// the unit kind.
	const ObjectHandle second = units.Activate( 17 );
	EXPECT_NE( second, first );
	EXPECT_EQ( GetUnitByHandle( first ), nullptr ) << "older generation is stale after reuse";
	EXPECT_EQ( GetUnitByHandle( second ), units.At( 17 ) );
	EXPECT_EQ( GetUnitByHandle( second.SetReleased( true ) ), nullptr ) << "handle carrying the released bit";
}

// Generations repeat with a period of 15. The first activation gives 1; the next fifteen give 2 to
// 14, then 0, then 1 again, so a handle kept that long matches a different use of the slot.
TEST_F( ObjectHandleTest, FifteenActivationsOldHandleMatchesAgain ) {
	const ObjectHandle old = units.Activate( 3 );
	for ( int i = 0; i < 15; i++ ) {
		units.Release( 3 );
		units.Activate( 3 );
	}
	EXPECT_EQ( units.objects[3].handle, old );
	EXPECT_EQ( GetUnitByHandle( old ), units.At( 3 ) );
}

TEST_F( ObjectHandleTest, KindAndSlotBoundsAreChecked ) {
	units.Activate( 999 );
	buildings.Activate( 499 );
	buildings.Activate( 5 );
	units.Activate( 5 );

	struct Case {
		const char	*what;
		ObjectHandle handle;
		bool		 asUnit;
		bool		 asBuilding;
	};
	// Slots end at 999 for units and 499 for buildings, so 1000 and 500 are the first refused.
	// Those two handles are unreleased and at generation 1, which leaves the slot bound as the
	// reason for null. Bit 27 lies above the kind's start at bit 21, so that word no longer names
	// a unit.
	const Case cases[] = {
		{ "last unit slot", units.objects[999].handle, true, false },
		{ "last building slot", buildings.objects[499].handle, false, true },
		{ "unit slot 1000", ObjectHandle::Make( 1000, OBJECT_KIND_UNIT ).NextGeneration(), false, false },
		{ "building slot 500", ObjectHandle::Make( 500, OBJECT_KIND_BUILDING ).NextGeneration(), false, false },
		{ "building handle, same slot as a unit", buildings.objects[5].handle, false, true },
		{ "unit handle with a kind bit set", ObjectHandle( units.objects[5].handle.word | ( 1u << 27 ) ), false, false },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.what );
		EXPECT_EQ( GetUnitByHandle( c.handle ) != nullptr, c.asUnit );
		EXPECT_EQ( GetBuildingByHandle( c.handle ) != nullptr, c.asBuilding );
	}
	EXPECT_EQ( GetUnitSlotByHandle( ObjectHandle::Make( 1000, OBJECT_KIND_UNIT ) ), nullptr );
}

TEST_F( ObjectHandleTest, BaseObjectResolverDispatchesOnKind ) {
	// Both pools use slot 2, so only the kind in the word can tell the two objects apart.
	const ObjectHandle building = buildings.Activate( 2 );
	const ObjectHandle ghost = ghosts.Activate( 2 );
	EXPECT_EQ( GetBaseObjectByHandle( building ), buildings.At( 2 ) );
	EXPECT_EQ( GetBaseObjectByHandle( ghost ), ghosts.At( 2 ) );
	EXPECT_EQ( GetGhostBuildingByHandle( ghost ), ghosts.At( 2 ) );

	EXPECT_EQ( GetBaseObjectByHandle( ObjectHandle::Make( 2, OBJECT_KIND_DECAL ) ), nullptr );
	EXPECT_EQ( GetBaseObjectByHandle( ObjectHandle::Make( 2, OBJECT_KIND_LIGHT ) ), nullptr );
	EXPECT_EQ( GetBaseObjectByHandle( ObjectHandle::Make( 2, OBJECT_KIND_MAP_OBJECT ) ), nullptr ) << "no pool registered";
}

TEST_F( ObjectHandleTest, RegistrationRefusesUnfitPoolsAndKillForgets ) {
	// One slot short of the 1000 that the fixture's unit pool has.
	TestPool small( OBJECT_KIND_UNIT, 999 );
	EXPECT_FALSE( g_ObjectHandlePools.RegisterPool( OBJECT_KIND_UNIT, &small.view ) ) << "smaller than the slot bound";
	EXPECT_FALSE( g_ObjectHandlePools.RegisterPool( OBJECT_KIND_DECAL, &units.view ) );
	EXPECT_FALSE( g_ObjectHandlePools.RegisterPool( OBJECT_KIND_UNIT, nullptr ) );

	const ObjectHandle h = units.Activate( 1 );
	g_ObjectHandlePools.Kill();
	EXPECT_EQ( GetUnitByHandle( h ), nullptr );
	// Init does not bring the old registrations back, so h finds nothing although it still equals
	// the word in its slot.
	g_ObjectHandlePools.Init();
	EXPECT_EQ( GetUnitByHandle( h ), nullptr );
}

} // namespace
