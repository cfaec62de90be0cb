// The saved records of the object roots, and the slot lookup that saved references resolve through.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "app/ObjectHandlePools.h"
#include "app/SavedClassVersions.h"
#include "base/Q_File.h"
#include "tests/app/AppTestFiles.h"
#include "tests/persist/SaveFixture.h"
#include "world/BaseObject.h"
#include "world/FlammableObject.h"

namespace {

// The smallest concrete FlammableObject: fixed fire constants, no model, and empty culling,
// proximity and sound hooks, so that its record can be saved and loaded without a world around it.
class RecordBurner : public FlammableObject {
public:
	void		SetScale( const Q_Vector &v ) override { StoreScale( v ); }
	void		SetScaleModifier( const Q_Vector &v ) override { StoreScaleModifier( v ); }
	void		UpdateCullingCell() override {}
	void		UpdateProximityEntry() override {}
	int32_t		GetOwner() const override { return 1; }
	float		GetFireThreshold1() const override { return 0.2f; }
	float		GetFireThreshold2() const override { return 0.4f; }
	float		GetFireThreshold3() const override { return 0.6f; }
	float		GetFireResistance() const override { return 5.0f; }
	float		GetFireDecayRate() const override { return 2.0f; }
	float		GetMaxFireValue() const override { return 100.0f; }
	bool		CanBurn() const override { return true; }
	bool		IsDead() const override { return false; }
	WorldModel *GetModelInstance() const override { return nullptr; }
	void		AddHitPoints( float, bool ) override {}
	void		PlayAttachedSound( int32_t, float ) override {}
	void		StopAttachedSound( float ) override {}

	// Two emitters with live effects.
	void SetUpFire() {
		// Writes the fire state directly instead of lighting a fire. The emitter array is newly
		// allocated, so this is meant for an object that has none yet.
		fireValue = 42.5f;
		emitterCount = 2;
		emitters = new FireEmitter[2];
		for ( uint32_t i = 0; i < 2; i++ ) {
			// The two emitters differ in x (1 and 2), bone (7 and 8), kind and start fraction
			// (0.25 and 0.5), so a load that mixed them up would show.
			emitters[i].position = Q_Vector( 1.0f + i, 2.0f, 3.0f );
			emitters[i].rotation = Q_Quaternion( 0.5f, 0.5f, 0.5f, 0.5f );
			emitters[i].bone = 7 + static_cast<int32_t>( i );
			emitters[i].kind = i == 0 ? KIND_LOW : KIND_HIGH;
			emitters[i].startFraction = 0.25f * ( i + 1 );
			emitters[i].fullFraction = 0.9f;
			// Not zero, so that the load test can see the effect come back as 0.
			emitters[i].effect = 1234;
		}
		fireShown = true;
		emitterEffects = true;
		lastSpreadTime = 9000;
		spreadInterval = 2500;
		fireSourcePlayer = 3;
	}
	uint32_t GetSpreadInterval() const { return spreadInterval; }
	uint32_t GetLastSpreadTime() const { return lastSpreadTime; }
};

// Distinct values in every saved field; the handle released.
void FillRoot( BaseObject &o ) {
	o.orientation = Q_Quaternion( 0.1f, 0.2f, 0.3f, 0.4f );
	o.position = Q_Vector( 10.0f, 20.0f, 30.0f );
	o.velocity = Q_Vector( 1.5f, 2.5f, 3.5f, 0.5f );
	o.stateFlag = true;
	o.offset = Q_Vector( 0.5f, 0.25f, 0.125f );
	o.handle = ObjectHandle::Make( 77, OBJECT_KIND_BUILDING );
	// Bit 20 marks the handle as released; it has to survive the save along with the slot and
	// kind.
	o.handle.word |= 1u << 20;
	o.typeClass = 12;
	o.cullingExtents = Q_Vector( 4.0f, 5.0f, 6.0f );
	o.extents = Q_Vector( 7.0f, 8.0f, 9.0f );
	o.scale = Q_Vector( 2.0f, 2.0f, 2.0f );
	o.scaleModifier = Q_Vector( 0.5f, 0.75f, 1.25f, 3.0f );
	// These two describe where the object is registered and must not come back from a load.
	o.cullingCell = 5;
	o.proximityEntry = 3;
}

// Compares exactly, because saved floats are copied and not computed. The w component is included
// since the records carry it too.
void ExpectSameVector( const Q_Vector &a, const Q_Vector &b ) {
	EXPECT_EQ( a.x, b.x );
	EXPECT_EQ( a.y, b.y );
	EXPECT_EQ( a.z, b.z );
	EXPECT_EQ( a.w, b.w );
}

// A current table with the BaseObject entry set to version.
std::unique_ptr<SavedClassVersions> TableWithBaseObject( int32_t version ) {
	std::vector<std::vector<int32_t>> groups = ProgramClassGroups( 11 );
	// Group and entry numbers count from 1, the vectors from 0.
	groups[SAVED_BASE_OBJECT.group - 1][SAVED_BASE_OBJECT.entry - 1] = version;
	SaveFileWriter writer;
	writer.ClassTable( 11, groups );
	auto   table = std::make_unique<SavedClassVersions>();
	Q_File file;
	// The file reads straight from the writer's buffer, so the writer must outlive it; declared
	// earlier, it is destroyed later.
	EXPECT_TRUE( file.OpenMemory( writer.sink.bytes.data(), static_cast<unsigned int>( writer.sink.bytes.size() ), false ) );
	EXPECT_TRUE( table->Read( file ) );
	return table;
}

} // namespace

// Save and Open share one file object. Save closes it again, but Open leaves it open for the load,
// so a test must close it before its next Open.
class BaseObjectRecordsTest : public ::testing::Test {
protected:
	AppTestFolder folder;
	Q_File		  file;

	void TearDown() override {
		file.Close();
		// The version tables are locals of the tests and already gone here, so the global pointer
		// must not be left for the next test.
		g_SavedClassVersions = nullptr;
	}

	template <class T>
	std::vector<uint8_t> Save( const T &object ) {
		EXPECT_TRUE( file.OpenWrite( folder.EnginePath( "record.bin" ) ) );
		EXPECT_TRUE( object.SaveState( file ) );
		// Closed before the bytes are read back, so that everything written has reached the disk.
		EXPECT_TRUE( file.Close() );
		return folder.ReadBytes( "record.bin" );
	}

	// Opens the bytes for a LoadState.
	Q_File &Open( const std::vector<uint8_t> &bytes ) {
		folder.WriteBytes( "load.bin", bytes );
		EXPECT_TRUE( file.OpenRead( folder.EnginePath( "load.bin" ) ) );
		return file;
	}
};

TEST_F( BaseObjectRecordsTest, TheRootRecordComesBackAsSavedAndUnregistered ) {
	PositionProxy saved;
	FillRoot( saved );
	const std::vector<uint8_t> bytes = Save( saved );
	ASSERT_EQ( bytes.size(), BaseObject::RECORD_BYTES );
	uint32_t word = 0;
	// Orientation, position, velocity and offset take 16 bytes each and stateFlag one, which puts
	// the handle word at byte 65.
	std::memcpy( &word, bytes.data() + 65, 4 );
	EXPECT_EQ( word, saved.handle.word );

	auto table = TableWithBaseObject( 2 );
	g_SavedClassVersions = table.get();
	PositionProxy loaded;
	// Stale registrations, so that the checks below prove the load resets them and does not merely
	// leave the defaults.
	loaded.cullingCell = 9;
	loaded.proximityEntry = 4;
	ASSERT_TRUE( loaded.LoadState( Open( bytes ) ) );
	EXPECT_EQ( loaded.cullingCell, -1 );
	EXPECT_EQ( loaded.nextInCullingCell, nullptr );
	EXPECT_EQ( loaded.proximityEntry, BaseObject::NO_PROXIMITY_ENTRY );
	EXPECT_EQ( loaded.handle.word, saved.handle.word );
	EXPECT_TRUE( loaded.IsReleased() );
	EXPECT_EQ( loaded.orientation.w, saved.orientation.w );
	EXPECT_EQ( loaded.orientation.z, saved.orientation.z );
	ExpectSameVector( loaded.position, saved.position );
	ExpectSameVector( loaded.velocity, saved.velocity );
	ExpectSameVector( loaded.offset, saved.offset );
	ExpectSameVector( loaded.cullingExtents, saved.cullingExtents );
	ExpectSameVector( loaded.extents, saved.extents );
	ExpectSameVector( loaded.scale, saved.scale );
	ExpectSameVector( loaded.scaleModifier, saved.scaleModifier );
	EXPECT_TRUE( loaded.stateFlag );
	EXPECT_EQ( loaded.typeClass, 12 );
}

// Version 1 (and 0, or no table) has no scale modifier: x, y and z read 1, w is kept.
TEST_F( BaseObjectRecordsTest, OlderVersionsReadTheShortRecord ) {
	PositionProxy saved;
	FillRoot( saved );
	std::vector<uint8_t> bytes = Save( saved );
	bytes.resize( BaseObject::RECORD_BYTES_V1 );
	bytes.push_back( 0xEE ); // the byte after the record stays unread
	for ( int32_t version : { -1, 0, 1 } ) {
		auto table = TableWithBaseObject( version < 0 ? 0 : version );
		// Version -1 stands for having no table at all; the one built for it is simply not
		// installed.
		g_SavedClassVersions = version < 0 ? nullptr : table.get();
		PositionProxy loaded;
		// Values that differ from both the saved ones and 1 show which components the load writes:
		// x, y and z become 1, w stays 6.
		loaded.scaleModifier = Q_Vector( 9.0f, 9.0f, 9.0f, 6.0f );
		ASSERT_TRUE( loaded.LoadState( Open( bytes ) ) ) << version;
		ExpectSameVector( loaded.scaleModifier, Q_Vector( 1.0f, 1.0f, 1.0f, 6.0f ) );
		ExpectSameVector( loaded.scale, saved.scale );
		uint64_t position = 0;
		file.Tell( &position );
		// The position must be exact, since in a save the next record starts right here.
		EXPECT_EQ( position, BaseObject::RECORD_BYTES_V1 ) << version;
		file.Close();
	}
	// a version above the current one reads the current layout
	auto table = TableWithBaseObject( 3 );
	g_SavedClassVersions = table.get();
	PositionProxy loaded;
	// The bytes are still the short record plus one, so reading the longer layout runs out of data
	// and fails.
	EXPECT_FALSE( loaded.LoadState( Open( bytes ) ) );
}

TEST_F( BaseObjectRecordsTest, FootprintProxiesCarryTheirLinkWords ) {
	FootprintProxy saved;
	FillRoot( saved );
	saved.ownerHandle = 0x00200011u;
	saved.linkWord = 0;
	const std::vector<uint8_t> bytes = Save( saved );
	// The two link words follow the root record at four bytes each.
	ASSERT_EQ( bytes.size(), BaseObject::RECORD_BYTES + 8 );
	FootprintProxy loaded;
	auto		   table = TableWithBaseObject( 2 );
	g_SavedClassVersions = table.get();
	ASSERT_TRUE( loaded.LoadState( Open( bytes ) ) );
	EXPECT_EQ( loaded.ownerHandle, 0x00200011u );
	EXPECT_EQ( loaded.linkWord, 0u );
	file.Close();
	// One byte short cuts into the last link word, which must fail the whole load.
	std::vector<uint8_t> cut( bytes.begin(), bytes.end() - 1 );
	EXPECT_FALSE( loaded.LoadState( Open( cut ) ) );
}

TEST_F( BaseObjectRecordsTest, AFlammableObjectComesBackWithItsFireButNoFlames ) {
	RecordBurner saved;
	FillRoot( saved );
	saved.SetRadius( 3.0f );
	saved.cellExtent = 17; // taken as saved, not from the radius
	saved.previousPosition = Q_Vector( 5.0f, 6.0f, 7.0f );
	// Set here and expected false after the load.
	saved.sightResting = true;
	saved.SetUpFire();
	const std::vector<uint8_t> bytes = Save( saved );
	// After the root come 24 bytes for radius, cell extent and previous position, 16 for fire
	// value, emitter count and the two spread times, then the emitters and 4 bytes for the source
	// player.
	ASSERT_EQ( bytes.size(), BaseObject::RECORD_BYTES + 24 + 16 + 2 * FireEmitter::RECORD_BYTES + 4 );

	auto table = TableWithBaseObject( 2 );
	g_SavedClassVersions = table.get();
	RecordBurner loaded;
	loaded.SetUpFire(); // whatever it held goes first
	ASSERT_TRUE( loaded.LoadState( Open( bytes ) ) );
	EXPECT_EQ( loaded.radius, saved.radius );
	EXPECT_EQ( loaded.cellExtent, 17 );
	EXPECT_FALSE( loaded.sightResting );
	ExpectSameVector( loaded.previousPosition, saved.previousPosition );
	EXPECT_EQ( loaded.GetFireValue(), 42.5f );
	EXPECT_EQ( loaded.GetFireSourcePlayer(), 3 );
	EXPECT_EQ( loaded.GetLastSpreadTime(), 9000u );
	EXPECT_EQ( loaded.GetSpreadInterval(), 2500u );
	// The fire value and emitters return, but nothing is burning visibly yet: the shown flag is
	// off and each effect is 0, although 1234 was saved.
	EXPECT_FALSE( loaded.IsFireShown() );
	ASSERT_EQ( loaded.GetEmitterCount(), 2u );
	for ( uint32_t i = 0; i < 2; i++ ) {
		const FireEmitter &a = loaded.GetEmitters()[i];
		const FireEmitter &b = saved.GetEmitters()[i];
		ExpectSameVector( a.position, b.position );
		EXPECT_EQ( a.rotation.x, b.rotation.x );
		EXPECT_EQ( a.bone, b.bone );
		EXPECT_EQ( a.kind, b.kind );
		EXPECT_EQ( a.startFraction, b.startFraction );
		EXPECT_EQ( a.fullFraction, b.fullFraction );
		EXPECT_EQ( a.effect, 0u );
	}
}

TEST_F( BaseObjectRecordsTest, BadFireRecordsAreRefused ) {
	RecordBurner saved;
	FillRoot( saved );
	saved.SetUpFire();
	const std::vector<uint8_t> good = Save( saved );
	// The emitter count follows the fire value, which is the 4 after the 24.
	const size_t			   countAt = BaseObject::RECORD_BYTES + 24 + 4;
	// The 12 skips the count and the two spread times; the 36 skips the first emitter's position
	// (16), rotation (16) and bone (4).
	const size_t			   kindAt = countAt + 12 + 36;
	struct Case {
		const char *what;
		size_t		at;
		uint32_t	value;
		size_t		cut;
	};
	// A row either overwrites four bytes or shortens the record. A count of 3 asks for one emitter
	// more than was written; a cut of 30 takes the source player's 4 bytes and 26 of the last
	// emitter.
	const Case cases[] = {
		{ "65 emitters", countAt, 65, 0 },
		{ "more emitters than bytes", countAt, 3, 0 },
		{ "an unknown emitter kind", kindAt, 9, 0 },
		{ "no source player", 0, 0, 4 },
		{ "cut in an emitter", 0, 0, 30 },
	};
	auto table = TableWithBaseObject( 2 );
	g_SavedClassVersions = table.get();
	for ( const Case &c : cases ) {
		std::vector<uint8_t> bytes = good;
		// Offset 0 means no overwrite, so a row cannot change the first bytes of the record.
		if ( c.at != 0 ) {
			std::memcpy( bytes.data() + c.at, &c.value, 4 );
		}
		bytes.resize( bytes.size() - c.cut );
		RecordBurner loaded;
		EXPECT_FALSE( loaded.LoadState( Open( bytes ) ) ) << c.what;
		// A refused count must not stay in the object: 65 or 3 would name emitters that were never
		// read.
		EXPECT_LE( loaded.GetEmitterCount(), 2u ) << c.what;
		file.Close();
	}
}

// Each kind that resolves here answers its pool slot whatever the object's state; decals, kinds above
// 7, none and slots out of bounds answer null.
TEST( GameObjectSlotLookup, EveryKindResolvesThroughItsOwnPool ) {
	g_ObjectHandlePools.Init();
	const ObjectKind												kinds[] = { OBJECT_KIND_UNIT, OBJECT_KIND_BUILDING, OBJECT_KIND_MAP_OBJECT,
																				OBJECT_KIND_EFFECT_INSTANCE, OBJECT_KIND_VISUAL_BUILDING, OBJECT_KIND_VISUAL_OBJECT,
																				OBJECT_KIND_GHOST_BUILDING };
	// The pools point into these vectors, which get their full size at once and never grow.
	// Declared first, they are destroyed after the pools.
	std::vector<std::unique_ptr<std::vector<PositionProxy>>>		objects;
	std::vector<std::unique_ptr<ObjectHandlePoolOf<PositionProxy>>> pools;
	for ( ObjectKind kind : kinds ) {
		const uint32_t size = ObjectHandlePools::GetPoolSize( kind );
		objects.push_back( std::make_unique<std::vector<PositionProxy>>( size ) );
		pools.push_back( std::make_unique<ObjectHandlePoolOf<PositionProxy>>( objects.back()->data(), size ) );
		ASSERT_TRUE( g_ObjectHandlePools.RegisterPool( kind, pools.back().get() ) );
	}
	for ( size_t k = 0; k < std::size( kinds ); k++ ) {
		const uint32_t size = ObjectHandlePools::GetPoolSize( kinds[k] );
		// Each pool is asked for its last slot, its first and the one just past its end, so that
		// an error of one at either bound shows.
		ObjectHandle   last = ObjectHandle::Make( size - 1, kinds[k] );
		last.word |= 1u << 20; // released: still its slot
		EXPECT_EQ( GetGameObjectSlotByHandle( last ), &( *objects[k] )[size - 1] ) << kinds[k];
		EXPECT_EQ( GetGameObjectSlotByHandle( ObjectHandle::Make( 0, kinds[k] ) ), &( *objects[k] )[0] );
		// Past the mask, size would not fit the slot bits of a handle, so for so large a pool no
		// handle can name the slot after the last.
		if ( size < ObjectHandle::SLOT_MASK ) {
			EXPECT_EQ( GetGameObjectSlotByHandle( ObjectHandle::Make( size, kinds[k] ) ), nullptr ) << kinds[k];
		}
	}
	EXPECT_EQ( GetGameObjectSlotByHandle( ObjectHandle::Make( 0, OBJECT_KIND_DECAL ) ), nullptr );
	EXPECT_EQ( GetGameObjectSlotByHandle( ObjectHandle::Make( 0, OBJECT_KIND_LIGHT ) ), nullptr );
	EXPECT_EQ( GetGameObjectSlotByHandle( ObjectHandle( 0xFFFFFFFFu ) ), nullptr );
	// The kind begins at bit 21, just above the released bit, so this is slot 0 of kind 127.
	EXPECT_EQ( GetGameObjectSlotByHandle( ObjectHandle( 0x7Fu << 21 ) ), nullptr );
	// The global table holds pointers to the local pools and must let go of them before they are
	// destroyed.
	g_ObjectHandlePools.Kill();
}
