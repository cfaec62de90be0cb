#include <gtest/gtest.h>

#include <vector>

#include "app/ObjectHandlePools.h"

// Pooled objects as the object root classes keep them: each slot holds its own handle word.
class BaseObject {
public:
	ObjectHandle GetHandle() const { return handle; }
	ObjectHandle handle;
};
class Unit : public BaseObject {};
class Building : public BaseObject {};
class GhostBuilding : public BaseObject {};

namespace {

template <class T>
struct TestPool {
	std::vector<T>		  objects;
	ObjectHandlePoolOf<T> view;

	TestPool( ObjectKind kind, uint32_t count ) : objects( count ), view( objects.data(), count ) {
		for ( uint32_t i = 0; i < count; i++ ) {
			objects[i].handle = ObjectHandle::Make( i, kind ).SetReleased( true );
		}
	}
	ObjectHandle Activate( uint32_t slot ) {
		objects[slot].handle = objects[slot].handle.NextGeneration().SetReleased( false );
		return objects[slot].handle;
	}
	void Release( uint32_t slot ) { objects[slot].handle = objects[slot].handle.SetReleased( true ); }
};

class ObjectHandleTest : public ::testing::Test {
protected:
	TestPool<Unit>			units{ OBJECT_KIND_UNIT, 1000 };
	TestPool<Building>		buildings{ OBJECT_KIND_BUILDING, 500 };
	TestPool<GhostBuilding> ghosts{ OBJECT_KIND_GHOST_BUILDING, 500 };

	void SetUp() override {
		g_ObjectHandlePools.Init();
		ASSERT_TRUE( g_ObjectHandlePools.RegisterPool( OBJECT_KIND_UNIT, &units.view ) );
		ASSERT_TRUE( g_ObjectHandlePools.RegisterPool( OBJECT_KIND_BUILDING, &buildings.view ) );
		ASSERT_TRUE( g_ObjectHandlePools.RegisterPool( OBJECT_KIND_GHOST_BUILDING, &ghosts.view ) );
	}
	void TearDown() override { g_ObjectHandlePools.Kill(); }
};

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
	EXPECT_EQ( GetUnitByHandle( first ), &units.objects[17] );
	EXPECT_EQ( GetBaseObjectByHandle( first ), &units.objects[17] );

	units.Release( 17 );
	EXPECT_EQ( GetUnitByHandle( first ), nullptr ) << "released object";
	EXPECT_EQ( GetBaseObjectByHandle( first ), nullptr );
	EXPECT_EQ( GetUnitSlotByHandle( first ), &units.objects[17] ) << "slot lookup ignores liveness";

	const ObjectHandle second = units.Activate( 17 );
	EXPECT_NE( second, first );
	EXPECT_EQ( GetUnitByHandle( first ), nullptr ) << "older generation is stale after reuse";
	EXPECT_EQ( GetUnitByHandle( second ), &units.objects[17] );
	EXPECT_EQ( GetUnitByHandle( second.SetReleased( true ) ), nullptr ) << "handle carrying the released bit";
}

TEST_F( ObjectHandleTest, FifteenActivationsOldHandleMatchesAgain ) {
	const ObjectHandle old = units.Activate( 3 );
	for ( int i = 0; i < 15; i++ ) {
		units.Release( 3 );
		units.Activate( 3 );
	}
	EXPECT_EQ( units.objects[3].handle, old );
	EXPECT_EQ( GetUnitByHandle( old ), &units.objects[3] );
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
	const ObjectHandle building = buildings.Activate( 2 );
	const ObjectHandle ghost = ghosts.Activate( 2 );
	EXPECT_EQ( GetBaseObjectByHandle( building ), &buildings.objects[2] );
	EXPECT_EQ( GetBaseObjectByHandle( ghost ), &ghosts.objects[2] );
	EXPECT_EQ( GetGhostBuildingByHandle( ghost ), &ghosts.objects[2] );

	EXPECT_EQ( GetBaseObjectByHandle( ObjectHandle::Make( 2, OBJECT_KIND_DECAL ) ), nullptr );
	EXPECT_EQ( GetBaseObjectByHandle( ObjectHandle::Make( 2, OBJECT_KIND_LIGHT ) ), nullptr );
	EXPECT_EQ( GetBaseObjectByHandle( ObjectHandle::Make( 2, OBJECT_KIND_MAP_OBJECT ) ), nullptr ) << "no pool registered";
}

TEST_F( ObjectHandleTest, RegistrationRefusesUnfitPoolsAndKillForgets ) {
	TestPool<Unit> small( OBJECT_KIND_UNIT, 999 );
	EXPECT_FALSE( g_ObjectHandlePools.RegisterPool( OBJECT_KIND_UNIT, &small.view ) ) << "smaller than the slot bound";
	EXPECT_FALSE( g_ObjectHandlePools.RegisterPool( OBJECT_KIND_DECAL, &units.view ) );
	EXPECT_FALSE( g_ObjectHandlePools.RegisterPool( OBJECT_KIND_UNIT, nullptr ) );

	const ObjectHandle h = units.Activate( 1 );
	g_ObjectHandlePools.Kill();
	EXPECT_EQ( GetUnitByHandle( h ), nullptr );
	g_ObjectHandlePools.Init();
	EXPECT_EQ( GetUnitByHandle( h ), nullptr );
}

} // namespace
