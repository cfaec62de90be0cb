/*
 * Checks the world objects' packed handle word, resets, bounds, footprint cells, sync bytes, state
 * hash and surface lookup against values worked out by hand. The tests drive a TestObject directly
 * and read its public fields back. Some of them go through process-wide state: g_LevelTerrain,
 * g_SyncDataSink and the database behind DatLoader. A test that sets one of these points it at its
 * own data and clears it before it ends, so that later tests start without a terrain, a sink or a
 * database.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/StateHash.h"
#include "terrain/Q_Terrain.h"
#include "tests/database/DbFixture.h"
#include "tests/world/WorldTestObjects.h"
#include "world/Level.h"

namespace {

// Builds the expected word independently of the object: slot in bits 0 to 15, generation in 16 to
// 19, the released flag in bit 20, kind from bit 21 up. Slot 17 at generation 2 gives 0x20011
// below the kind, or 0x120011 once released.
uint32_t Word( uint32_t slot, uint32_t kind, uint32_t generation, bool released ) {
	return ( kind << 21 ) | ( generation << 16 ) | ( released ? 0x100000u : 0u ) | slot;
}

} // namespace

// A fresh slot is released at generation 0; activations run 1 .. 14, 0; release keeps slot, kind and generation.
TEST( BaseObjectHandle, LifeCycleOfAPoolSlot ) {
	const struct {
		uint32_t   slot;
		ObjectKind kind;
	} cases[] = {
		{ 0, OBJECT_KIND_UNIT },
		{ 999, OBJECT_KIND_UNIT },
		{ 17, OBJECT_KIND_MAP_OBJECT },
		{ 2499, OBJECT_KIND_VISUAL_OBJECT },
		{ 3, OBJECT_KIND_LIGHT },
	};
	for ( const auto &c : cases ) {
		TestObject object;
		object.InitHandle( c.slot, c.kind );
		EXPECT_EQ( object.GetHandleWord(), ( uint32_t( c.kind ) << 21 ) | 0x100000u | c.slot );
		EXPECT_TRUE( object.IsReleased() );
		EXPECT_EQ( object.GetHandleKind(), uint32_t( c.kind ) );
		// Fifteen activations make one full cycle: i % 15 runs 1 to 14 and then 0. Generation 15
		// never appears, although four bits could hold it.
		for ( uint32_t i = 1; i <= 15; i++ ) {
			object.ActivateHandle();
			EXPECT_EQ( object.GetHandleWord(), Word( c.slot, c.kind, i % 15, false ) ) << "activation " << i;
		}
		// The sixteenth activation starts the cycle again at generation 1. Releasing only adds the
		// flag, so the next activation gives 2, and a handle kept from before the release no
		// longer equals the slot's word.
		object.ActivateHandle();
		const uint32_t live = object.GetHandleWord();
		object.ReleaseHandle();
		EXPECT_EQ( object.GetHandleWord(), live | 0x100000u );
		object.ActivateHandle();
		EXPECT_EQ( object.GetHandleWord(), Word( c.slot, c.kind, 2, false ) );
		EXPECT_NE( object.GetHandleWord(), live );
	}
}

TEST( BaseObjectHandle, KindTests ) {
	TestObject object;
	object.InitHandle( 5, OBJECT_KIND_BUILDING );
	EXPECT_TRUE( object.IsBuilding() );
	EXPECT_FALSE( object.IsUnit() );
	// Initialising the same object again replaces its kind. The kind tests compare exactly: a
	// visual building is not also a visual object.
	object.InitHandle( 5, OBJECT_KIND_VISUAL_BUILDING );
	EXPECT_TRUE( object.IsVisualBuilding() );
	EXPECT_FALSE( object.IsVisualObject() );
}

// The resets keep exactly their fields.
TEST( BaseObject, ResetStateAndResetForReuseKeepTheirFields ) {
	TestObject object;
	// Gives the fields values that differ from their defaults, so that a field the reset leaves
	// alone can be told from one it restores.
	object.Place( 4, OBJECT_KIND_MAP_OBJECT, 3.0f, 4.0f, 1.0f, 2.0f );
	object.velocity.Set( 7.0f, 8.0f, 9.0f );
	object.offset.Set( 1.0f, 1.0f, 1.0f );
	object.scale.Set( 2.0f, 2.0f, 2.0f );
	object.stateFlag = true;
	object.typeClass = 6;
	object.cullingCell = 12;
	object.proximityEntry = 8;
	const uint32_t word = object.GetHandleWord();

	// ResetState restores the placement and the cell and proximity indices, with -1 as "none", but
	// leaves the handle and the velocity. The object therefore stays live under the same word.
	object.ResetState();
	EXPECT_EQ( object.GetHandleWord(), word );
	EXPECT_EQ( object.velocity.x, 7.0f );
	EXPECT_TRUE( object.position.IsZero() );
	EXPECT_TRUE( object.offset.IsZero() );
	EXPECT_EQ( object.scale.x, 1.0f );
	EXPECT_FALSE( object.stateFlag );
	EXPECT_EQ( object.typeClass, -1 );
	EXPECT_EQ( object.cullingCell, -1 );
	EXPECT_FALSE( object.HasProximityEntry() );
	EXPECT_TRUE( object.extents.IsZero() );

	// ResetState has just cleared the flag and the proximity entry, so both are set again.
	// Otherwise the checks below could not show that ResetForReuse keeps the first and drops the
	// second.
	object.stateFlag = true;
	object.velocity.Set( 7.0f, 8.0f, 9.0f );
	object.proximityEntry = 8;
	object.ResetForReuse();
	EXPECT_TRUE( object.IsReleased() );
	EXPECT_EQ( object.GetHandleWord(), word | 0x100000u );
	EXPECT_TRUE( object.stateFlag );
	EXPECT_TRUE( object.velocity.IsZero() );
	EXPECT_FALSE( object.HasProximityEntry() );
	// A cleared velocity still has w = 1, the value a fresh object contributes to the sync bytes.
	EXPECT_EQ( object.velocity.w, 1.0f );
}

// The culling box includes the offset, the proximity box does not; both are scaled by scale x modifier.
TEST( BaseObject, BoundsOffsetAndScale ) {
	TestObject object;
	object.position.Set( 10.0f, 20.0f, 30.0f );
	object.offset.Set( 1.0f, 2.0f, 3.0f );
	object.extents.Set( 1.0f, 2.0f, 3.0f );
	object.cullingExtents.Set( 4.0f, 5.0f, 6.0f );
	object.scale.Set( 2.0f, 2.0f, 2.0f );
	object.scaleModifier.Set( 0.5f, 1.0f, 3.0f );
	Q_OrientedBox culling, proximity;
	object.GetCullingBounds( culling );
	object.GetProximityBounds( proximity );
	// The offset is added unscaled: 10 + 1 = 11 and 30 + 3 = 33. Only the extents are multiplied:
	// x is 4 * 2 * 0.5 = 4, z is 6 * 2 * 3 = 36.
	EXPECT_EQ( culling.center.x, 11.0f );
	EXPECT_EQ( culling.center.z, 33.0f );
	EXPECT_EQ( culling.extents.x, 4.0f );
	EXPECT_EQ( culling.extents.z, 36.0f );
	EXPECT_EQ( proximity.center.x, 10.0f );
	EXPECT_EQ( proximity.center.z, 30.0f );
	// The same factors on the smaller extents: y is 2 * 2 * 1 = 4, z is 3 * 2 * 3 = 18.
	EXPECT_EQ( proximity.extents.y, 4.0f );
	EXPECT_EQ( proximity.extents.z, 18.0f );
	EXPECT_EQ( object.GetScale().z, 6.0f );
}

TEST( FootprintObject, SetRadiusRoundsToCellsAtLeastOne ) {
	Q_Terrain terrain;
	ASSERT_TRUE( terrain.SetGrid( 2.0f, 256.0f, 128.0f ) );
	EXPECT_EQ( terrain.GetCellsAcross(), 128u );
	EXPECT_EQ( terrain.GetCellsDown(), 64u );
	g_LevelTerrain = &terrain;
	// With cells of 2, 3.0 is 1.5 cells and rounds to 2, 2.9 is 1.45 and gives 1, and 5.0 is 2.5
	// and rounds up to 3, not to the even 2. Zero and negative radii are raised to 1. The huge
	// radius stops at 2147483520, the largest float below 2^31, which still converts to int32_t.
	const struct {
		float	radius;
		int32_t cells;
	} cases[] = {
		{ 0.9f, 1 },
		{ 3.0f, 2 },
		{ 2.9f, 1 },
		{ 0.0f, 1 },
		{ 5.0f, 3 },
		{ -4.0f, 1 },
		{ 1.0e30f, 2147483520 },
	};
	TestObject object;
	for ( const auto &c : cases ) {
		object.SetRadius( c.radius );
		EXPECT_EQ( object.cellExtent, c.cells ) << c.radius;
		// The radius itself is stored as given, even when the cell count was raised or capped.
		EXPECT_EQ( object.radius, c.radius );
	}
	// Clearing is not the same as SetRadius( 0 ), which would leave one cell.
	object.ClearRadius();
	EXPECT_EQ( object.cellExtent, 0 );
	EXPECT_EQ( object.radius, 0.0f );
	// The terrain is a local, so the global must let go of it before the test returns. The radius
	// 2.4 then tells the two cell sizes apart: 2 cells of 1, but only 1 cell of 2.
	g_LevelTerrain = nullptr;
	object.SetRadius( 2.4f ); // cell 1 without a terrain
	EXPECT_EQ( object.cellExtent, 2 );
}

TEST( Q_Terrain, SetGridRefusesBadSizes ) {
	Q_Terrain terrain;
	EXPECT_FALSE( terrain.SetGrid( 0.0f, 10.0f, 10.0f ) );
	EXPECT_FALSE( terrain.SetGrid( 1.0f, -1.0f, 10.0f ) );
	// Both sizes are positive here, but 1e30 / 1e-30 is far beyond what a float or a cell count
	// can hold.
	EXPECT_FALSE( terrain.SetGrid( 1.0e-30f, 1.0e30f, 10.0f ) );
	// The refused calls leave the grid of a new terrain: cells of 1 and none across.
	EXPECT_EQ( terrain.GetCellSize(), 1.0f );
	EXPECT_EQ( terrain.GetCellsAcross(), 0u );
}

namespace {

std::vector<uint8_t> s_Sunk;

// Appends, so that a contribution written in several pieces ends up as one run of bytes. Callers
// clear s_Sunk before a new measurement.
void Sink( const void *bytes, uint32_t length ) {
	const uint8_t *b = static_cast<const uint8_t *>( bytes );
	s_Sunk.insert( s_Sunk.end(), b, b + length );
}

} // namespace

// 48 bytes: position, velocity (x y z w) and orientation (w x y z), little-endian; no label.
TEST( BaseObject, SyncContributionOfAFreshObject ) {
	// 1.0f is 0x3F800000, stored low byte first. Orientation puts w first, so its 1 is at byte 32,
	// while the two vectors have theirs last, at 12 and 28.
	const uint8_t		 one[4] = { 0x00, 0x00, 0x80, 0x3F };
	std::vector<uint8_t> expected( 48, 0 );
	std::memcpy( &expected[12], one, 4 ); // position.w
	std::memcpy( &expected[28], one, 4 ); // velocity.w
	std::memcpy( &expected[32], one, 4 ); // orientation.w

	struct TestUnit : public FOWObject {
		void SetScale( const Q_Vector & ) override {}
		void SetScaleModifier( const Q_Vector & ) override {}
		void UpdateCullingCell() override {}
		void UpdateProximityEntry() override {}
	};
	TestUnit unit;
	s_Sunk.clear();
	g_SyncDataSink = Sink;
	unit.WriteSync();
	EXPECT_EQ( s_Sunk, expected );

	TestObject fresh;

	fresh.position.Set( -2.0f, 0.5f, 1.0f );
	s_Sunk.clear();
	fresh.AppendSyncData();
	ASSERT_EQ( s_Sunk.size(), 48u );
	const uint8_t minusTwo[4] = { 0x00, 0x00, 0x00, 0xC0 };
	EXPECT_EQ( 0, std::memcmp( &s_Sunk[0], minusTwo, 4 ) );

	// Without a sink, AppendSyncData writes nothing.
	g_SyncDataSink = nullptr;
	s_Sunk.clear();
	fresh.AppendSyncData();
	EXPECT_TRUE( s_Sunk.empty() );
}

// The root hash helper covers the simulation fields and none of the presentation ones.
TEST( BaseObject, StateHashCoversSimulationFieldsOnly ) {
	TestObject base;
	StateHash  reference;
	base.AddStateToHash( reference );
	const auto hashOf = []( const TestObject &o ) {
		StateHash h;
		o.AddStateToHash( h );
		return h.Get();
	};
	const struct {
		const char *field;
		void ( *change )( TestObject & );
		// True when changing the field must change the hash. Each change moves the field off its
		// default, because an unchanged value would hash like the reference.
		bool simulation;
	} cases[] = {
		{ "position", []( TestObject &o ) { o.position.x = 1.0f; }, true },
		{ "orientation", []( TestObject &o ) { o.orientation.z = 0.5f; }, true },
		{ "velocity", []( TestObject &o ) { o.velocity.y = 1.0f; }, true },
		{ "scale", []( TestObject &o ) { o.scale.z = 2.0f; }, true },
		{ "scale modifier", []( TestObject &o ) { o.scaleModifier.x = 2.0f; }, true },
		{ "extents", []( TestObject &o ) { o.extents.x = 2.0f; }, true },
		{ "radius", []( TestObject &o ) { o.radius = 2.0f; }, true },
		{ "cell extent", []( TestObject &o ) { o.cellExtent = 2; }, true },
		{ "previous position", []( TestObject &o ) { o.previousPosition.y = 2.0f; }, true },
		{ "sight resting", []( TestObject &o ) { o.sightResting = true; }, true },
		{ "culling cell", []( TestObject &o ) { o.cullingCell = 3; }, false },
		{ "offset", []( TestObject &o ) { o.offset.x = 3.0f; }, false },
		{ "culling extents", []( TestObject &o ) { o.cullingExtents.x = 3.0f; }, false },
	};
	for ( const auto &c : cases ) {
		TestObject o;
		c.change( o );
		EXPECT_EQ( hashOf( o ) != reference.Get(), c.simulation ) << c.field;
	}
}

// The lowest set bit whose row names a surface type wins; absent rows hold 0, a row of -1 names none.
TEST( BaseObject, SurfaceTypeFromFlags ) {
	// Has to come before the load below: 0x28 sets bits 3 and 5, which would give 12 with the
	// database present.
	EXPECT_EQ( BaseObject::GetSurfaceTypeFromFlags( 0x28u ), -1 ) << "no database";
	DbFixture	db;
	std::string csv = "id,present,value2\n";
	for ( int i = 0; i < 32; i++ ) {
		// Bit 3 names no type, bit 5 names 12 and bit 31 names 40. A mask with bits 3 and 5 thus
		// passes over 3 and gives 12, and the full mask also stops at 5 before it reaches 31.
		const int value = i == 3 ? -1 : ( i == 5 ? 12 : ( i == 31 ? 40 : -1 ) );
		csv += std::to_string( i ) + ",1," + std::to_string( value ) + "\n";
	}
	db.Build( { { 43, DbTestCsv( csv ) } } );
	Q_String	   path;
	std::u16string wide;
	DbUtf8ToUtf16( db.MainPath(), wide );
	path.AssignWide( wide.c_str() );
	ASSERT_TRUE( DatLoader::Load( path ) );
	const struct {
		uint32_t mask;
		int32_t	 type;
	} cases[] = {
		{ 0u, -1 },
		{ 1u << 3, -1 },
		{ ( 1u << 3 ) | ( 1u << 5 ), 12 },
		{ 1u << 5, 12 },
		{ 0x80000000u, 40 },
		{ 0xFFFFFFFFu, 12 },
		{ 1u << 4, -1 },
	};
	for ( const auto &c : cases ) {
		EXPECT_EQ( BaseObject::GetSurfaceTypeFromFlags( c.mask ), c.type ) << std::hex << c.mask;
	}
	DatLoader::Unload();
}
