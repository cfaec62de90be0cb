// The map-objects section: visual objects and map objects back in the slots of their handles, linked to each
// other, with the manager's fields, the per-player type lists and the free lists of the continuation entry;
// older object and visual-object layouts and the refusals.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/ObjectHandlePools.h"
#include "app/StateHash.h"
#include "base/Q_SinTable.h"
#include "tests/persist/RecordFiles.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/SpatialIndexes.h"
#include "world/ObjectType.h"
#include "world/PlayerManager.h"
#include "world/VisualModel.h"
#include "world/VisualObject.h"
#include "world/VisualObjectManager.h"
#include "world/VisualObjectSetUp.h"
#include "world/WorldModel.h"
#include "world/WorldSaveSections.h"

namespace {

constexpr int32_t TREE = 3;
constexpr int32_t ROCK = 2;
constexpr int32_t BUSH = 0;
constexpr int32_t SWAYING = 5;
constexpr int32_t LIMITED = 10;

uint32_t U32At( const std::vector<uint8_t> &b, size_t at ) {
	uint32_t v = 0;
	std::memcpy( &v, b.data() + at, 4 );
	return v;
}

void PutU32( std::vector<uint8_t> &b, size_t at, uint32_t v ) {
	std::memcpy( b.data() + at, &v, 4 );
}

class ObjectSaveTest : public ::testing::Test {
protected:
	RecordFiles							files;
	std::unique_ptr<SavedClassVersions> table = TableWith( {} );

	void SetUp() override {
		BuildSinCosTables();
		g_SavedClassVersions = table.get();
		g_GameOptions.gameType = 2;
		g_GameSetup.ResetSlots();
		g_PlayerManager.Kill();
		ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
		g_ObjectHandlePools.Init();
		ASSERT_TRUE( g_ObjectManager.Init() );
		ASSERT_TRUE( g_VisualObjectManager.Init() );
		g_ObjectServices = {};
		g_VisualObjectServices = {};
		const ObjectModelSet set = { { 100, -1, -1, -1, -1, -1, -1, -1, -1, -1 }, { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 } };
		DefineObjectModelSet( 0, &set );
		g_WorldModelServices.createModel = []( int32_t ) -> WorldModel * { return new WorldModel(); };
		g_WorldModelServices.releaseModel = []( WorldModel *m ) { delete m; };
		g_VisualModelServices.createModel = []( int32_t, int32_t, bool ) -> VisualModel * { return new VisualModel(); };
		g_VisualModelServices.releaseModel = []( VisualModel *m ) { delete m; };
		SetUpVisualObjectHooks();
		for ( int32_t t : { TREE, ROCK, BUSH, SWAYING, LIMITED } ) {
			ObjectTypeValues v = MakeObjectTypeValues();
			v.modelSet = 0;
			v.maxHealth = 100;
			v.destroyable = true;
			v.removalTimeMs = 100000;
			v.radiusValue = t == TREE ? 3.0f : 1.0f;
			v.sway = t == SWAYING;
			v.limitPerPlayer = t == LIMITED ? 3 : 0;
			if ( t == BUSH ) {
				v.resourceKind = 0;
				v.initialResource = 50.0f;
				v.maximumResource = 500.0f;
				v.gatherSlotCount = 4;
			}
			DefineObjectType( t, &v );
		}
	}
	void TearDown() override {
		g_VisualObjectManager.Kill();
		g_ObjectManager.Kill();
		SetDownVisualObjectHooks();
		ClearObjectTypes();
		g_ObjectHandlePools.Kill();
		g_WorldModelServices = {};
		g_VisualModelServices = {};
		g_VisualObjectServices = {};
		g_ObjectServices = {};
		g_PlayerManager.Kill();
		g_GameSetup.ResetSlots();
		g_GameOptions.gameType = 0;
		g_SavedClassVersions = nullptr;
	}
	static Object *Make( int32_t type, float x, int32_t player = 9 ) {
		return g_ObjectManager.CreateObject( type, player, Q_Vector( x, 10.0f, 0.0f ), Q_Quaternion() );
	}
	std::vector<uint8_t> Save() { return files.Save( SaveObjectsSection ); }
	bool				 Load( const std::vector<uint8_t> &bytes, uint64_t *consumed = nullptr ) { return files.Load( bytes, LoadObjectsSection, consumed ); }
	std::vector<uint8_t> SaveRest() { return files.Save( SaveObjectsContinuation ); }
	bool				 LoadRest( const std::vector<uint8_t> &bytes ) { return files.Load( bytes, LoadObjectsContinuation ); }
	static uint64_t		 Hash() {
			 StateHash h;
			 g_ObjectManager.AddToStateHash( h );
			 return h.Get();
	}
	static std::vector<uint32_t> LiveSlots() {
		std::vector<uint32_t> out;
		for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
			out.push_back( o->GetHandle().GetSlot() );
		}
		return out;
	}
	// Five objects, the second deleted (the free list starts behind the others), a corrupted tree fading,
	// a half-gathered bush with a unit in a slot, two limited objects of player 0, a swaying bush.
	void Play() {
		g_GameClock.Clear();
		Object *tree = Make( TREE, 10.0f );
		Object *gone = Make( ROCK, 20.0f );
		Object *bush = Make( BUSH, 30.0f );
		Make( LIMITED, 40.0f, 0 );
		Make( LIMITED, 45.0f, 0 );
		Make( SWAYING, 50.0f );
		g_ObjectManager.DeleteObject( gone );
		g_ObjectManager.Update( 700 );
		tree->SetCorrupted( true );
		tree->TakeDamage( ObjectAttacker(), 30.0f, 700, -1 );
		g_ObjectManager.Update( 1500 );
		bush->RemoveResource( 20.0f );
		bush->SetSlotOccupant( 1, ObjectHandle( 0x00010007u ) );
		bush->SetHostBuilding( ObjectHandle( 0x00030004u ) );
	}
};

} // namespace

// Written, read and written again: the same bytes, the same hash (free order from the continuation entry),
// the same live order and slots, each object linked to the visual object of its saved slot and back.
TEST_F( ObjectSaveTest, RoundTripKeepsBytesSlotsLinksAndHash ) {
	Play();
	const std::vector<uint8_t> first = Save();
	const std::vector<uint8_t> rest = SaveRest();
	ASSERT_FALSE( first.empty() );
	const uint64_t				hash = Hash();
	const std::vector<uint32_t> order = LiveSlots();
	std::vector<uint32_t>		companions;
	for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
		companions.push_back( static_cast<VisualObject *>( o->GetCompanion() )->GetHandle().word );
	}
	// the uninterrupted game steps on; the loaded one must step the same
	std::vector<uint64_t> steps;
	for ( int step = 0; step < 20; step++ ) {
		g_ObjectManager.Update( 2000 + 100 * step );
		steps.push_back( Hash() );
	}
	Make( ROCK, 60.0f ); // changes after the save are gone after the load
	uint64_t consumed = 0;
	ASSERT_TRUE( Load( first, &consumed ) );
	EXPECT_EQ( consumed, first.size() );
	ASSERT_TRUE( LoadRest( rest ) );
	EXPECT_EQ( Save(), first );
	EXPECT_EQ( SaveRest(), rest );
	EXPECT_EQ( Hash(), hash );
	EXPECT_EQ( LiveSlots(), order );
	size_t i = 0;
	for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ), i++ ) {
		VisualObject *v = static_cast<VisualObject *>( o->GetCompanion() );
		ASSERT_NE( v, nullptr );
		EXPECT_EQ( v->GetHandle().word, companions[i] );
		EXPECT_EQ( v->GetObject(), o );
		EXPECT_EQ( v->GetType(), o->GetType() );
	}
	const Object *bush = g_ObjectManager.GetObjectAt( order[1] );
	EXPECT_FLOAT_EQ( bush->GetContainedResource(), 30.0f );
	EXPECT_EQ( bush->GetSlotOccupant( 1 ).word, 0x00010007u );
	EXPECT_EQ( bush->GetHostBuilding().word, 0x00030004u );
	EXPECT_EQ( g_ObjectManager.CountOfType( 0, LIMITED ), 2u );
	EXPECT_FLOAT_EQ( g_ObjectManager.GetLargestRadius(), 3.0f );
	for ( int step = 0; step < 20; step++ ) {
		g_ObjectManager.Update( 2000 + 100 * step );
		EXPECT_EQ( Hash(), steps[static_cast<size_t>( step )] ) << "step " << step;
	}
	// the next object takes the slot the uninterrupted game would take
	const Object *next = Make( ROCK, 70.0f );
	ASSERT_NE( next, nullptr );
	EXPECT_EQ( next->GetHandle().GetSlot(), 6u ); // the free list kept its order: slot 1 went back last
}

// A limited object that is dead when saved leaves its player's type list; the live one stays counted.
TEST_F( ObjectSaveTest, DeadObjectsLeaveThePerPlayerLists ) {
	Object *a = Make( LIMITED, 40.0f, 0 );
	Make( LIMITED, 45.0f, 0 );
	Make( LIMITED, 50.0f, 1 );
	a->Kill();
	ASSERT_EQ( g_ObjectManager.CountOfType( 0, LIMITED ), 2u );
	ASSERT_TRUE( Load( Save() ) );
	EXPECT_EQ( g_ObjectManager.CountOfType( 0, LIMITED ), 1u );
	EXPECT_EQ( g_ObjectManager.CountOfType( 1, LIMITED ), 1u );
	EXPECT_TRUE( g_ObjectManager.GetObjectAt( a->GetHandle().GetSlot() )->IsDead() );
}

// Older object records: version 3 lacks the effect target, version 2 also the battle gear, version 1 also
// the fade words and the hidden flag (the object keeps its reset values). The bytes are cut from a version-4
// record of one object without a visual object.
TEST_F( ObjectSaveTest, OlderObjectRecords ) {
	SetDownVisualObjectHooks(); // no visual object: the visual block is empty
	Object *tree = Make( TREE, 10.0f );
	g_ObjectManager.Update( 900 );
	tree->SetCorrupted( true );
	const std::vector<uint8_t> v4 = Save();
	const std::vector<uint8_t> fire = files.Save( [tree]( Q_File &f ) { return static_cast<const FlammableObject *>( tree )->SaveState( f ); } );
	const size_t			   visualBlock = 4 + 2 * ( 8 + 4 * 79 ) + 1 + 4;
	const size_t			   record = visualBlock + 8 + fire.size(); // past the count, the handle and the fire record
	ASSERT_EQ( U32At( v4, record + 38 ), ObjectHandle::None().word ) << "the visual-object word";
	ASSERT_EQ( U32At( v4, record + 42 ), 900u ) << "the fade start";
	ASSERT_EQ( U32At( v4, record + 188 ), 0u ) << "the battle-gear count";
	const auto cut = []( std::vector<uint8_t> b, std::initializer_list<std::pair<size_t, size_t>> spans ) {
		for ( auto it = std::rbegin( spans ); it != std::rend( spans ); ++it ) {
			b.erase( b.begin() + static_cast<std::ptrdiff_t>( it->first ), b.begin() + static_cast<std::ptrdiff_t>( it->first + it->second ) );
		}
		return b;
	};
	struct {
		int32_t				 version;
		std::vector<uint8_t> bytes;
		bool				 fades;
	} cases[] = {
		{ 4, v4, true },
		{ 3, cut( v4, { { record + 63, 4 } } ), true },
		{ 2, cut( v4, { { record + 63, 4 }, { record + 188, 8 } } ), true },
		{ 1, cut( v4, { { record + 42, 21 }, { record + 63, 4 }, { record + 188, 8 } } ), false },
	};
	for ( const auto &c : cases ) {
		SCOPED_TRACE( c.version );
		auto old = TableWith( { { SAVED_OBJECT, c.version } } );
		g_SavedClassVersions = old.get();
		uint64_t consumed = 0;
		ASSERT_TRUE( Load( c.bytes, &consumed ) );
		EXPECT_EQ( consumed, c.bytes.size() );
		const Object *o = g_ObjectManager.GetFirst();
		ASSERT_NE( o, nullptr );
		EXPECT_EQ( o->GetType(), TREE );
		EXPECT_EQ( o->IsCorrupted(), c.fades );
		g_SavedClassVersions = table.get();
		if ( c.fades ) {
			EXPECT_EQ( Save(), v4 );
		}
	}
}

// A version-1 visual-object record has no model alpha: the model alpha becomes 0.
TEST_F( ObjectSaveTest, VersionOneVisualObjectHasNoModelAlpha ) {
	Object		 *o = Make( SWAYING, 10.0f );
	VisualObject *v = static_cast<VisualObject *>( o->GetCompanion() );
	ASSERT_NE( v, nullptr );
	v->SetTintStrength( 0.5f );
	const std::vector<uint8_t> v2 = Save();
	const std::vector<uint8_t> base = files.Save( [v]( Q_File &f ) { return static_cast<const BaseObject *>( v )->SaveState( f ); } );
	const size_t			   alpha = 8 + base.size() + 45;
	float					   stored = 0.0f;
	std::memcpy( &stored, v2.data() + alpha, 4 );
	ASSERT_FLOAT_EQ( stored, 0.5f );
	std::vector<uint8_t> v1 = v2;
	v1.erase( v1.begin() + static_cast<std::ptrdiff_t>( alpha ), v1.begin() + static_cast<std::ptrdiff_t>( alpha + 4 ) );
	auto old = TableWith( { { SAVED_VISUAL_OBJECT, 1 } } );
	g_SavedClassVersions = old.get();
	ASSERT_TRUE( Load( v1 ) );
	const Object *loaded = g_ObjectManager.GetFirst();
	ASSERT_NE( loaded, nullptr );
	const VisualObject *lv = static_cast<const VisualObject *>( loaded->GetCompanion() );
	ASSERT_NE( lv, nullptr );
	EXPECT_FLOAT_EQ( lv->GetTintStrength(), 0.0f );
	EXPECT_EQ( lv->GetType(), SWAYING );
}

// Refused: an object or visual object whose slot is taken twice, a handle of another kind or released, an
// object naming a visual object not in use, counts the bytes cannot hold, a cut section.
TEST_F( ObjectSaveTest, BadSectionsAreRefused ) {
	Make( TREE, 10.0f );
	Make( ROCK, 20.0f );
	const std::vector<uint8_t> good = Save();
	const std::vector<uint8_t> fire =
		files.Save( []( Q_File &f ) { return static_cast<const FlammableObject *>( g_ObjectManager.GetFirst() )->SaveState( f ); } );
	const VisualObject		  *first = static_cast<VisualObject *>( g_ObjectManager.GetFirst()->GetCompanion() );
	const std::vector<uint8_t> visual = files.Save( [first]( Q_File &f ) { return first->SaveState( f ); } );
	const size_t			   firstVisual = 4;
	const size_t			   secondVisual = firstVisual + 4 + visual.size();
	const size_t			   recordBytes = secondVisual - firstVisual;
	const uint32_t			   visualWord = U32At( good, firstVisual );
	ASSERT_EQ( U32At( good, secondVisual ) & 0xFFFFu, 1u ) << "the second visual object's slot";
	const size_t objects = firstVisual + 2 * recordBytes + 2 * ( 8 + 4 * 79 ) + 5;
	ASSERT_EQ( U32At( good, objects ), 2u );
	const size_t			   firstObject = objects + 4;
	const uint32_t			   objectWord = U32At( good, firstObject );
	const std::vector<uint8_t> record = files.Save( []( Q_File &f ) { return g_ObjectManager.GetFirst()->SaveState( f ); } );
	const size_t			   secondObjectVisual = firstObject + 4 + record.size() + 4 + fire.size() + 38;
	ASSERT_EQ( U32At( good, secondObjectVisual ), U32At( good, secondVisual ) );

	struct {
		const char *what;
		size_t		at;
		uint32_t	value;
	} cases[] = {
		{ "visual count beyond the bytes", 0, 2400 },
		{ "visual slot twice", secondVisual, visualWord },
		{ "visual handle released", firstVisual, visualWord | ObjectHandle::RELEASED_BIT },
		{ "visual handle of another kind", firstVisual, objectWord },
		{ "object count beyond the bytes", objects, 2500 },
		{ "object handle of another kind", firstObject, visualWord },
		{ "object handle released", firstObject, objectWord | ObjectHandle::RELEASED_BIT },
		{ "object names a visual object not in use", firstObject + 4 + fire.size() + 38, visualWord + 7 },
		{ "two objects name one visual object", secondObjectVisual, visualWord },
	};
	for ( const auto &c : cases ) {
		SCOPED_TRACE( c.what );
		std::vector<uint8_t> bad = good;
		PutU32( bad, c.at, c.value );
		EXPECT_FALSE( Load( bad ) );
		ASSERT_TRUE( Load( good ) ); // a good section loads after any refusal
		EXPECT_EQ( Save(), good );
	}
	for ( size_t cutAt : { size_t( 3 ), secondVisual + 10, firstObject + 50, good.size() - 1 } ) {
		SCOPED_TRACE( cutAt );
		EXPECT_FALSE( Load( std::vector<uint8_t>( good.begin(), good.begin() + static_cast<std::ptrdiff_t>( cutAt ) ) ) );
	}
	// the continuation entry refuses a free list that is not the free slots
	ASSERT_TRUE( Load( good ) );
	std::vector<uint8_t> rest = SaveRest();
	ASSERT_TRUE( LoadRest( rest ) );
	PutU32( rest, 8, U32At( rest, 12 ) ); // a slot twice
	EXPECT_FALSE( LoadRest( rest ) );
}

// An object whose record names another slot than its saved word is refused after it was filed in its culler and
// proximity index: it leaves both again, and the next load finds every chain whole.
TEST_F( ObjectSaveTest, ARecordOfAnotherSlotLeavesNoFilingBehind ) {
	ASSERT_TRUE( SetUpSpatialIndexes( 128.0f, 128.0f ) );
	const auto filed = [] {
		uint32_t used = g_SecondaryObjectProximityIndex.GetUsedSlots();
		for ( const ProximityIndex &index : g_ObjectProximityIndexes ) {
			used += index.GetUsedSlots();
		}
		return used;
	};
	Make( TREE, 10.0f );
	Make( ROCK, 20.0f );
	const std::vector<uint8_t> good = Save();
	ASSERT_EQ( filed(), 2u );
	const std::vector<uint8_t> visual =
		files.Save( []( Q_File &f ) { return static_cast<VisualObject *>( g_ObjectManager.GetFirst()->GetCompanion() )->SaveState( f ); } );
	const size_t		 firstObject = 4 + 2 * ( 4 + visual.size() ) + 2 * ( 8 + 4 * 79 ) + 5 + 4;
	std::vector<uint8_t> bad = good;
	PutU32( bad, firstObject, ( U32At( good, firstObject ) & 0xFFFF0000u ) | 7u );
	EXPECT_FALSE( Load( bad ) );
	EXPECT_EQ( filed(), 0u );
	ASSERT_TRUE( Load( good ) );
	EXPECT_EQ( filed(), 2u );
	EXPECT_EQ( Save(), good );
	g_VisualObjectManager.Reset();
	g_ObjectManager.Reset();
	ReleaseSpatialIndexes();
}

// Places of power and battle gear come back by id when their records are live, unknown ones are skipped; the
// selected gear stays selected.
TEST_F( ObjectSaveTest, PlacesOfPowerAndBattleGearByLiveId ) {
	g_ObjectServices.createBattleGear = []( ObjectHandle, int32_t gearType, int32_t ) { return 100u + static_cast<uint32_t>( gearType ); };
	g_ObjectServices.getBattleGearType = []( uint32_t item ) { return item == 103u ? 3 : -1; }; // gear 4 is gone
	g_ObjectServices.isPlaceOfPowerLive = []( uint32_t place ) { return place == 5u; };
	Object *o = Make( TREE, 10.0f );
	ASSERT_TRUE( o->AddPlaceOfPower( 5 ) );
	ASSERT_TRUE( o->AddPlaceOfPower( 6 ) );
	ASSERT_TRUE( o->GiveBattleGear( 3 ) );
	ASSERT_TRUE( o->GiveBattleGear( 4 ) );
	o->SetActiveBattleGear( 3 );
	ASSERT_TRUE( Load( Save() ) );
	const Object *l = g_ObjectManager.GetFirst();
	ASSERT_NE( l, nullptr );
	EXPECT_EQ( l->GetPlaceOfPowerCount(), 1u );
	EXPECT_EQ( l->GetPlaceOfPower( 0 ), 5u );
	EXPECT_TRUE( l->HasBattleGear( 3 ) );
	EXPECT_FALSE( l->HasBattleGear( 4 ) );
	EXPECT_EQ( l->GetActiveBattleGear(), 103u );
	g_ObjectServices = {};
}
