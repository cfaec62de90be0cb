// The powers section: effects, gear, magic areas, places, techniques, casts and timed events written, read into a
// fresh game and written again; the older record layouts; refused blocks; the per-frame byte of loaded blasts; gear
// of map objects after the post-load pass.

#include <cstring>
#include <functional>
#include <vector>

#include "EffectFixture.h"
#include "app/GameEventQueue.h"
#include "app/StateHash.h"
#include "base/Q_ByteWriter.h"
#include "database/RulesRecords.h"
#include "powers/BattleGearManager.h"
#include "powers/GlobalSpellManager.h"
#include "powers/GrowingMagicRadiusManager.h"
#include "powers/PlaceOfPowerManager.h"
#include "powers/PowersSave.h"
#include "powers/TechniqueManager.h"
#include "tests/persist/RecordFiles.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"

namespace {

// Row numbers that SetUp fills in. Gear 1 carries effect 11, which has a recharge time; effect 12
// is plain. Place 0 and technique 3 are the only rows of their tables marked present, so a record
// that names another place or technique has no usable row.
constexpr int32_t GEAR = 1;
constexpr int32_t GEAR_EFFECT = 11;
constexpr int32_t PLAIN_EFFECT = 12;
constexpr int32_t PLACE = 0;
constexpr int32_t TECHNIQUE = 3;

// Counts what the queue runs, and when.
struct CountingEvents : GameEventHandler {
	int32_t blasts = 0, animations = 0, sounds = 0;
	void	PlaySound( int32_t, float ) override { sounds++; }
	void	PlayUnitResponse( int32_t, int32_t, float ) override { sounds++; }
	void	PlayUnitAnimation( ObjectHandle, int32_t ) override { animations++; }
	void	ImpactBlast( const Q_Vector &, int32_t ) override { blasts++; }
};

// Brings up the managers that the powers section saves, over two small database tables of its own,
// with helpers to fill them, wipe them and reduce their state to hashes or bytes. Tests swap
// g_SavedClassVersions and g_SaveFormatVersion to make the loaders read older layouts.
class PowersSaveTest : public EffectFixture {
protected:
	PlaceOfPowerTypeRecord				places[1] = {};
	TechniqueTypeRecord					techniques[TechniqueManager::NUM_TECHNIQUES] = {};
	DatabaseRecord					   *saved[2] = {};
	uint32_t							savedLengths[2] = {};
	RecordFiles							files;
	// Built from an empty list, this table makes the loaders read the current layouts. Tests that
	// need an older one install their own table for a while and then point the global back here.
	std::unique_ptr<SavedClassVersions> table = TableWith( {} );
	CountingEvents						events;

	void SetUp() override {
		EffectFixture::SetUp();
		g_SavedClassVersions = table.get();
		g_SaveFormatVersion = SAVE_FORMAT_VERSION;
		places[0].id = 0;
		places[0].present = 1;
		places[0].field7 = 1;
		// The record starts zeroed, and zero is a usable row number in these tables (PLACE is 0),
		// so these six fields are set to -1 by hand. The technique rows below get the same
		// treatment for three of their fields.
		for ( int32_t *u : { &places[0].field10, &places[0].field11, &places[0].field12, &places[0].field13, &places[0].field14,
							 &places[0].field15 } ) {
			*u = -1;
		}
		for ( int32_t t = 0; t < TechniqueManager::NUM_TECHNIQUES; t++ ) {
			techniques[t].id = static_cast<uint32_t>( t );
			techniques[t].field3 = techniques[t].field5 = -1;
			techniques[t].field38 = -1;
		}
		techniques[TECHNIQUE].present = 1;
		const int32_t	tables[2] = { 109, 28 };
		DatabaseRecord *rows[2] = { places, techniques };
		const uint32_t	lengths[2] = { 1, TechniqueManager::NUM_TECHNIQUES };
		// Keeps the old table pointers and lengths before putting the test rows in their place.
		// TearDown needs both, because the rows are members of this fixture and die with it.
		for ( int32_t i = 0; i < 2; i++ ) {
			saved[i] = g_DatabaseTables[tables[i]];
			savedLengths[i] = g_DatabaseTableLengths[tables[i]];
			g_DatabaseTables[tables[i]] = rows[i];
			g_DatabaseTableLengths[tables[i]] = lengths[i];
		}
		// Effect and gear rows are described first, then Build runs, and only then are the
		// managers initialised, so they start with all tables in place.
		fx.Type( GEAR_EFFECT );
		fx.Type( PLAIN_EFFECT );
		fx.SetRecharge( GEAR_EFFECT, 2.0f );
		fx.Gear( GEAR, GEAR_EFFECT );
		Build();
		ASSERT_TRUE( g_BattleGearManager.Init() );
		ASSERT_TRUE( g_GrowingMagicRadiusManager.Init() );
		ASSERT_TRUE( g_PlaceOfPowerManager.Init() );
		ASSERT_TRUE( g_TechniqueManager.Init() );
		ASSERT_TRUE( g_GlobalSpellManager.Init() );
		ASSERT_TRUE( g_GameEventQueue.Init() );
		// The queue keeps a pointer to the member, so the handler must outlive the queue's use of
		// it; TearDown kills the queue first.
		g_GameEventQueue.SetHandler( &events );
	}

	void TearDown() override {
		g_GameEventQueue.Kill();
		g_GlobalSpellManager.Shutdown();
		g_TechniqueManager.Shutdown();
		g_PlaceOfPowerManager.Shutdown();
		g_GrowingMagicRadiusManager.Shutdown();
		g_BattleGearManager.Shutdown();
		const int32_t tables[2] = { 109, 28 };
		for ( int32_t i = 0; i < 2; i++ ) {
			g_DatabaseTables[tables[i]] = saved[i];
			g_DatabaseTableLengths[tables[i]] = savedLengths[i];
		}
		// The table belongs to this fixture, so the global must not keep pointing at it once the
		// test is over.
		g_SavedClassVersions = nullptr;
		EffectFixture::TearDown();
	}

	// What a new game's set-up leaves before section 12 is read, as in the game's reset of its systems.
	static void FreshGame() {
		// Units and map objects are deliberately left standing. Handle words in the saved records
		// therefore still name live things after the load, and a test may go on using the Unit
		// pointer it got from Populate.
		g_BattleGearManager.Init();
		g_GameplayEffectManager.ReleaseAll();
		g_EffectArmourBonus.Clear();
		g_GrowingMagicRadiusManager.Reset();
		g_GlobalSpellManager.ResetForGame();
		g_PlaceOfPowerManager.Reset();
		g_TechniqueManager.ReleaseAll();
		g_GameEventQueue.Reset();
	}

	// One hash per manager, in a fixed order. When a round trip fails, the position of the
	// differing entry tells which manager came back wrong, which the single value from Hash cannot
	// do.
	static std::vector<uint64_t> Parts() {
		std::vector<uint64_t> parts;
		for ( const StateHashContributor *c : std::initializer_list<const StateHashContributor *>{
				  &g_GameplayEffectManager, &g_BattleGearManager, &g_GrowingMagicRadiusManager, &g_PlaceOfPowerManager,
				  &g_TechniqueManager, &g_GlobalSpellManager } ) {
			StateHash h;
			c->AddToStateHash( h );
			parts.push_back( h.Get() );
		}
		return parts;
	}

	// Chains the six managers and the pending events into one value. Of an event only the index,
	// time, type, unit, blast parameter and x position go in; a change in a sound number or volume
	// does not show here and has to be caught by comparing saved bytes.
	static uint64_t Hash() {
		StateHash h;
		g_GameplayEffectManager.AddToStateHash( h );
		g_BattleGearManager.AddToStateHash( h );
		g_GrowingMagicRadiusManager.AddToStateHash( h );
		g_PlaceOfPowerManager.AddToStateHash( h );
		g_TechniqueManager.AddToStateHash( h );
		g_GlobalSpellManager.AddToStateHash( h );
		for ( const GameEvent *e = g_GameEventQueue.GetFirstPending(); e != nullptr; e = g_GameEventQueue.GetNextPending( e ) ) {
			h.AddI32( e->index );
			h.AddU32( e->time );
			h.AddI32( e->type );
			h.AddU32( e->unit.word );
			h.AddI32( e->blastParameter );
			h.AddFloat( e->position.x );
		}
		return h.Get();
	}

	// The section and its continuation are separate blobs. Load must come before LoadRest, since
	// the continuation adds to records that the section has already created.
	std::vector<uint8_t> Save() { return files.Save( SavePowersSection ); }
	std::vector<uint8_t> SaveRest() { return files.Save( SavePowersContinuation ); }
	bool				 Load( const std::vector<uint8_t> &bytes ) { return files.Load( bytes, LoadPowersSection ); }
	bool				 LoadRest( const std::vector<uint8_t> &bytes ) { return files.Load( bytes, LoadPowersContinuation ); }

	// One record of each kind, pools left out of index order.
	Unit *Populate() {
		Unit *u = Spawn( SOLDIER, 0, 10.0f, 10.0f );
		Unit *v = Spawn( SOLDIER, 1, 14.0f, 10.0f );
		// Without this release the pool would hand out slots in plain index order, and a loader
		// that rebuilt the free list by simply counting up would pass unnoticed.
		g_GameplayEffectManager.ReleaseEffect( g_GameplayEffectManager.CreateEffect( PLAIN_EFFECT ) ); // slot 0 to the tail
		BattleGear *gear = g_BattleGearManager.CreateForUnit( GEAR, u );
		EXPECT_NE( gear, nullptr );
		GameplayEffect *parent = Start( PLAIN_EFFECT, v, 1 );
		GameplayEffect *child = g_GameplayEffectManager.CreateEffect( PLAIN_EFFECT );
		child->AttachToPosition( Q_Vector( 3.0f, 4.0f, 0.0f ), 2 );
		// The parent and child link is made by hand in both directions: a pointer upwards, a pool
		// index downwards. The loader has to restore both from what is in the file.
		child->parent = parent;
		parent->children.Append( child->poolIndex );
		parent->trackedUnits.Append( u->GetHandleWord() );
		parent->StartTimer( 1, 700 );
		parent->sourceUnit = v->GetHandleWord();
		// From here on the fields get values that a fresh effect is unlikely to hold, so a field
		// that is dropped on the way shows up in the hash or the bytes.
		parent->lastUpdateTime = 1234;
		parent->SetEnabled( 5, false );
		g_EffectArmourBonus.Add( v, 2.5f );
		g_GrowingMagicRadiusManager.CreateKillUnits( 0, Q_Vector( 1.0f, 2.0f, 0.0f ), 8.0f, 3.0f );
		GrowingMagicRadius *area = g_GrowingMagicRadiusManager.CreateDamageUnits( 1, Q_Vector( 5.0f, 5.0f, 0.0f ), 4.0f, 2.0f, 7.0f, true );
		area->unitsHit.Append( u->GetHandleWord() );
		area->SetObjectType( 100, false );
		PlaceOfPower *place = g_PlaceOfPowerManager.CreateAtObject( PLACE, PlaceOfPower::NO_HOST );
		EXPECT_NE( place, nullptr );
		place->owner = 1;
		place->scoreTimer = 5000;
		place->affectedUnits.Append( v->GetHandleWord() );
		EXPECT_NE( g_TechniqueManager.GiveTechnique( TECHNIQUE, 2 ), nullptr );
		// Takes two casts and gives the first back, so the one that is saved does not sit in the
		// first slot handed out.
		GlobalSpellCast *first = g_GlobalSpellManager.TakeFreeCast();
		GlobalSpellCast *cast = g_GlobalSpellManager.TakeFreeCast();
		g_GlobalSpellManager.FreeCast( first );
		cast->spellType = 8;
		cast->player = 1;
		cast->alive = 1;
		cast->position.Set( 9.0f, 8.0f, 0.0f );
		// The cast refers to its effect by pool index together with generation. The index alone
		// could name a later effect that reuses the slot.
		cast->effect = static_cast<int32_t>( parent->poolIndex );
		cast->effectGeneration = parent->poolGeneration;
		cast->startTime = cast->lastUpdate = 100;
		cast->lowestHeight = 1.5f;
		cast->highestHeight = 4.0f;
		// The object word is made up and names nothing spawned here; it only has to survive the
		// trip. The drawn height is left alone, because the loaded entry is expected to derive it
		// from the saved height of 2.25.
		OrbitEntry orbit;
		orbit.object = 0x02000007u;
		orbit.height = 2.25f;
		orbit.rising = 0;
		orbit.speed = 1.75f;
		cast->objects.Append( orbit );
		g_GlobalSpellManager.SetTypeAvailable( 3, 4, false );
		g_GlobalSpellManager.SetMayCast( 5, false );
		EXPECT_TRUE( g_GameEventQueue.AddUnitAnimation( 900, ObjectHandle( u->GetHandleWord() ), 5, 1 ) );
		EXPECT_TRUE( g_GameEventQueue.AddImpactBlast( 800, Q_Vector( 1.0f, 1.0f, 0.0f ), 3 ) );
		EXPECT_TRUE( g_GameEventQueue.AddSound( 700, 12, 0.5f ) );
		// Releases one pending event and adds another afterwards, so the queue too is saved after
		// a slot has been given back. The cast is needed because GetFirstPending returns a const
		// pointer.
		g_GameEventQueue.Release( const_cast<GameEvent *>( g_GameEventQueue.GetFirstPending() ) );
		EXPECT_TRUE( g_GameEventQueue.AddUnitAnimation( 950, ObjectHandle( v->GetHandleWord() ), 6, 0 ) );
		return u;
	}
};

TEST_F( PowersSaveTest, ARoundTripIntoAFreshGameKeepsRecordsOrdersAndLinks ) {
	Unit					   *u = Populate();
	const uint64_t				before = Hash();
	const std::vector<uint64_t> parts = Parts();
	const std::vector<uint8_t>	section = Save();
	const std::vector<uint8_t>	rest = SaveRest();
	ASSERT_FALSE( section.empty() );
	ASSERT_FALSE( rest.empty() );
	// Must be read before FreshGame, which rebuilds the free list. The order of free slots is part
	// of the state: if it differed, the next effect created after a load would get another index
	// than in the game that kept running.
	const uint32_t nextEffect = g_GameplayEffectManager.GetFirstFree()->poolIndex;

	FreshGame();
	// Proves that the reset really changed the state. Otherwise the equal hashes further down
	// could come from records that were never wiped.
	ASSERT_NE( Hash(), before );
	ASSERT_TRUE( Load( section ) );
	ASSERT_TRUE( LoadRest( rest ) );
	// Compared ahead of the combined hash so that a failure names the manager.
	EXPECT_EQ( Parts(), parts );
	EXPECT_EQ( Hash(), before );
	EXPECT_EQ( Save(), section ) << "written again, the same bytes";
	EXPECT_EQ( SaveRest(), rest );
	EXPECT_EQ( g_GameplayEffectManager.GetFirstFree()->poolIndex, nextEffect ) << "the next effect takes the running game's slot";

	BattleGear *gear = g_BattleGearManager.FindUnitGear( u, GEAR );
	ASSERT_NE( gear, nullptr );
	GameplayEffect *e = gear->GetEffect();
	ASSERT_NE( e, nullptr ) << "the gear finds its effect by index and generation";
	// Pointers cannot travel in a file, so the callback, its user and the row pointers must be set
	// up again by the load. Without the first two, the gear would not hear of its effect's
	// recharge.
	EXPECT_EQ( e->rechargeCallback, &BattleGear::OnRechargeStarted );
	EXPECT_EQ( e->rechargeUser, gear );
	EXPECT_NE( e->typeRow, nullptr );
	EXPECT_NE( e->triggerTable, nullptr );
	// The first active effect belongs to the gear, the second is the parent and the third the
	// child, as Populate created them. The test on listNext guards against a list that ends after
	// one effect.
	const GameplayEffect *parent = g_GameplayEffectManager.GetFirstActive()->listNext >= 0 ? g_GameplayEffectManager.GetNextActive( g_GameplayEffectManager.GetFirstActive() ) : nullptr;
	ASSERT_NE( parent, nullptr );
	const GameplayEffect *child = g_GameplayEffectManager.GetNextActive( parent );
	ASSERT_NE( child, nullptr );
	EXPECT_EQ( child->parent, parent );
	EXPECT_EQ( child->ownerPlayer, 2 ) << "the position owner's player travels in the continuation";
	EXPECT_EQ( parent->lastUpdateTime, 1234u );
	EXPECT_FALSE( parent->IsEnabled( 5 ) );
	EXPECT_TRUE( parent->IsEnabled( 6 ) );
	EXPECT_EQ( g_PlaceOfPowerManager.GetFirst()->radius, 0.0f );
	EXPECT_NE( g_PlaceOfPowerManager.GetFirst()->row, nullptr );
	// Populate set only height, so 2.25 here shows that loading starts the drawn height at the
	// saved height.
	EXPECT_FLOAT_EQ( g_GlobalSpellManager.GetFirstActive()->objects.GetHeadNode()->data.drawnHeight, 2.25f );

	// Without the continuation entry the records alone still give every record and link back.
	FreshGame();
	ASSERT_TRUE( Load( section ) );
	EXPECT_EQ( Save(), section );
	ASSERT_NE( g_BattleGearManager.FindUnitGear( u, GEAR ), nullptr );
	EXPECT_NE( g_BattleGearManager.FindUnitGear( u, GEAR )->GetEffect(), nullptr );
}

// Old layouts are made from the current bytes: the block of one record, then the fields the version lacks cut.
TEST_F( PowersSaveTest, OlderRecordLayouts ) {
	Unit *u = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	{ // a version 1 effect ends after the held flag: it is not recharging
		GameplayEffect *e = Start( GEAR_EFFECT, u );
		e->StartRecharge();
		ASSERT_TRUE( e->IsBlocked() );
		std::vector<uint8_t> bytes = files.Save( []( Q_File &f ) { return g_GameplayEffectManager.SaveState( f ); } );
		// Cutting from the end works because the block holds a single record whose newer fields
		// come last. With two records the cut would hit only the second one.
		bytes.resize( bytes.size() - 13 );
		auto v1 = TableWith( { { SAVED_GAMEPLAY_EFFECT, 1 } } );
		g_SavedClassVersions = v1.get();
		ASSERT_TRUE( files.Load( bytes, []( Q_File &f ) { return g_GameplayEffectManager.LoadState( f ); } ) );
		// Nothing was reset before this load, and the original effect was still active. A count of
		// one shows that loading replaces the live records and does not add to them.
		ASSERT_EQ( g_GameplayEffectManager.GetActiveCount(), 1u );
		EXPECT_FALSE( g_GameplayEffectManager.GetFirstActive()->IsBlocked() );
		// The owner lies before the cut, so a right value here shows that the shorter record was
		// still read at the right offsets.
		EXPECT_EQ( g_GameplayEffectManager.GetFirstActive()->ownerUnit, u->GetHandleWord() );
		// The version 1 table is owned by this block and is destroyed at its end, so the global is
		// put back before that. Each block below does the same.
		g_SavedClassVersions = table.get();
	}
	{ // a version 1 area ends after the six words
		// Sets keepWhole to 1 so that the 0 expected after the load can only come from the
		// default, not from the saved area.
		g_GrowingMagicRadiusManager.CreateDamageUnits( 1, Q_Vector( 5.0f, 5.0f, 0.0f ), 4.0f, 2.0f, 7.0f, true )->keepWhole = 1;
		std::vector<uint8_t> bytes = files.Save( []( Q_File &f ) { return g_GrowingMagicRadiusManager.SaveState( f ); } );
		bytes.pop_back();
		auto v1 = TableWith( { { SAVED_GROWING_MAGIC_RADIUS, 1 } } );
		g_SavedClassVersions = v1.get();
		ASSERT_TRUE( files.Load( bytes, []( Q_File &f ) { return g_GrowingMagicRadiusManager.LoadState( f ); } ) );
		ASSERT_EQ( g_GrowingMagicRadiusManager.GetActiveCount(), 1u );
		EXPECT_EQ( g_GrowingMagicRadiusManager.GetFirstActive()->keepWhole, 0 );
		EXPECT_FLOAT_EQ( g_GrowingMagicRadiusManager.GetFirstActive()->damage, 7.0f );
		g_SavedClassVersions = table.get();
	}
	{ // a version 1 place has no payout time: none yet
		// The payout time is the last 4 bytes of the block. It is given the value 400 so that
		// NO_TIMER after the load is clearly the default for a field the record lacks.
		g_PlaceOfPowerManager.CreateAtObject( PLACE, PlaceOfPower::NO_HOST )->scoreTimer = 400;
		std::vector<uint8_t> bytes = files.Save( []( Q_File &f ) { return g_PlaceOfPowerManager.SaveState( f ); } );
		bytes.resize( bytes.size() - 4 );
		auto v1 = TableWith( { { SAVED_PLACE_OF_POWER, 1 } } );
		g_SavedClassVersions = v1.get();
		ASSERT_TRUE( files.Load( bytes, []( Q_File &f ) { return g_PlaceOfPowerManager.LoadState( f ); } ) );
		ASSERT_EQ( g_PlaceOfPowerManager.GetActiveCount(), 1u );
		EXPECT_EQ( g_PlaceOfPowerManager.GetFirst()->scoreTimer, PlaceOfPower::NO_TIMER );
		g_SavedClassVersions = table.get();
	}
	{ // version 1 techniques carry a list that is read past
		SaveFileWriter w;
		// Written by hand: a count of 2, then for each technique its key, type, id and player,
		// followed by a list with a count of 3 and three numbers. Technique 7 goes to player 4 and
		// technique 9 to player 6.
		w.sink.U32( 2 );
		for ( int32_t id : { 7, 9 } ) {
			w.S32( id );
			w.S32( TECHNIQUE );
			w.S32( id );
			w.S32( id == 7 ? 4 : 6 );
			w.sink.U32( 3 );
			w.S32( 1 );
			w.S32( 2 );
			w.S32( 3 );
		}
		auto v1 = TableWith( { { SAVED_TECHNIQUE, 1 } } );
		g_SavedClassVersions = v1.get();
		ASSERT_TRUE( files.Load( w.sink.bytes, []( Q_File &f ) { return g_TechniqueManager.LoadState( f ); } ) );
		EXPECT_EQ( g_TechniqueManager.GetActiveCount(), 2u );
		EXPECT_TRUE( g_TechniqueManager.HasTechnique( TECHNIQUE, 4 ) );
		// The second record is the real check. If the 16 bytes of the first record's list were not
		// skipped, it would be read from the wrong place and player 6 would not have the
		// technique.
		EXPECT_TRUE( g_TechniqueManager.HasTechnique( TECHNIQUE, 6 ) );
		g_SavedClassVersions = table.get();
	}
	{ // version 1 events: a 40-byte block each, made full events with blast -1 and the per-frame byte set
		SaveFileWriter w;
		// After the count and the key of 150 come ten 4-byte units, 40 bytes in all: index, time,
		// type, unit, one word, four single bytes, sound, one word, volume, one word. Key and
		// index must agree, and 150 lies in the index range for sounds.
		w.sink.U32( 1 );
		w.S32( 150 );
		w.S32( 150 );
		w.sink.U32( 300 );
		w.S32( GAME_EVENT_SOUND );
		w.sink.U32( 0xFFFFFFFFu );
		w.S32( -1 );
		w.sink.U8( 0 );
		w.sink.U8( 0 );
		w.sink.U8( 0 );
		w.sink.U8( 0 );
		w.S32( 44 );
		w.S32( -1 );
		w.sink.F32( 0.75f );
		w.S32( -1 );
		auto v1 = TableWith( { { SAVED_GAME_EVENT_QUEUE, 1 } } );
		g_SavedClassVersions = v1.get();
		ASSERT_TRUE( files.Load( w.sink.bytes, []( Q_File &f ) { return g_GameEventQueue.LoadState( f ); } ) );
		const GameEvent *e = g_GameEventQueue.GetFirstPending();
		ASSERT_NE( e, nullptr );
		EXPECT_EQ( e->index, 150 );
		EXPECT_EQ( e->sound, 44 );
		EXPECT_FLOAT_EQ( e->volume, 0.75f );
		EXPECT_EQ( e->blastParameter, -1 );
		EXPECT_EQ( e->perFrameFlag, 1 );
		EXPECT_TRUE( e->runsWhileDrawing );
		g_SavedClassVersions = table.get();
	}
}

TEST_F( PowersSaveTest, CastRecordsOfEachVersion ) {
	// Each field set here differs from its default for older records: acting is 0 against 1, the
	// start time 50 against NONE, speed 2 against 1 and bobbing 1 against 0. That tells a value
	// that was read from one that was filled in.
	GlobalSpellCast *c = g_GlobalSpellManager.TakeFreeCast();
	c->spellType = 8;
	c->player = 2;
	c->acting = 0;
	c->startTime = 50;
	c->bobbing = 1;
	OrbitEntry o;
	o.object = 0x02000003u;
	o.height = 3.0f;
	o.speed = 2.0f;
	c->objects.Append( o );
	const std::vector<uint8_t> v3 = files.Save( []( Q_File &f ) { return g_GlobalSpellManager.SaveState( f ); } );
	// offsets in the block: count 4, key 4, then the record; field 13 starts after 12 fields of 58 bytes
	const size_t			   fixed = 8 + 4 + 4 + 4 + 2 + 16 + 4 + 1 + 4 + 4 + 4 + 4 + 4;
	// An orbit entry takes 50 bytes in the current layout, against the 4 bytes of a bare object
	// word in version 2.
	const size_t			   entry = 4 + 4 + 4 + 16 + 16 + 1 + 1 + 4;
	// The length of what follows the cast record, which all versions share. The record ends at
	// byte 135: 63 up to the end of the fixed part, 5 for the acting byte and start time, 4 for
	// the list count, 50 for the one entry and 13 for the fields after it.
	const size_t			   rights = v3.size() - ( fixed + 1 + 4 + 4 + entry + 4 + 8 + 1 );
	std::vector<uint8_t>	   v1( v3.begin(), v3.begin() + static_cast<std::ptrdiff_t>( fixed ) );
	// Version 1 is the fixed part followed directly by the shared tail, so acting, start time and
	// targets are all absent.
	v1.insert( v1.end(), v3.end() - static_cast<std::ptrdiff_t>( rights ), v3.end() );
	std::vector<uint8_t> v2( v3.begin(), v3.begin() + static_cast<std::ptrdiff_t>( fixed ) );
	// A little-endian count of 1, then the object word 0x02000003 as the bytes 3, 0, 0, 2. In
	// version 2 this list stands before the acting byte and start time, while version 3 has its
	// list after them.
	const uint8_t		 shortList[8] = { 1, 0, 0, 0, 3, 0, 0, 2 };
	v2.insert( v2.end(), shortList, shortList + 8 );
	v2.insert( v2.end(), v3.begin() + static_cast<std::ptrdiff_t>( fixed ), v3.begin() + static_cast<std::ptrdiff_t>( fixed + 5 ) );
	v2.insert( v2.end(), v3.end() - static_cast<std::ptrdiff_t>( rights ), v3.end() );
	struct Case {
		int32_t						version;
		const std::vector<uint8_t> *bytes;
		uint8_t						acting;
		uint32_t					start;
		uint32_t					targets;
		float						speed;
		uint8_t						bobbing;
	};
	// Version 1 falls back to acting 1, no start time and no targets. Version 2 reads 0, 50 and
	// one target, but its entry has no speed and gets 1. Version 3 reads everything, with speed 2
	// and bobbing 1.
	for ( const Case &k : { Case{ 1, &v1, 1, GlobalSpellCast::NONE, 0, 0.0f, 0 }, Case{ 2, &v2, 0, 50, 1, 1.0f, 0 },
							Case{ 3, &v3, 0, 50, 1, 2.0f, 1 } } ) {
		auto versions = TableWith( { { SAVED_GLOBAL_SPELL_CAST, k.version } } );
		g_SavedClassVersions = versions.get();
		ASSERT_TRUE( files.Load( *k.bytes, []( Q_File &f ) { return g_GlobalSpellManager.LoadState( f ); } ) ) << k.version;
		const GlobalSpellCast *r = g_GlobalSpellManager.GetFirstActive();
		ASSERT_NE( r, nullptr );
		EXPECT_EQ( r->player, 2 );
		EXPECT_EQ( r->acting, k.acting ) << k.version;
		EXPECT_EQ( r->startTime, k.start ) << k.version;
		EXPECT_EQ( r->objects.GetCount(), k.targets ) << k.version;
		EXPECT_EQ( r->bobbing, k.bobbing ) << k.version;
		if ( k.targets != 0 ) {
			EXPECT_EQ( r->objects.GetHeadNode()->data.object, 0x02000003u );
			EXPECT_FLOAT_EQ( r->objects.GetHeadNode()->data.speed, k.speed ) << "a short entry gets the defaults";
		}
	}
	g_SavedClassVersions = table.get();
}

TEST_F( PowersSaveTest, FormatTwoHasNoIconBlock ) {
	Populate();
	std::vector<uint8_t> bytes = Save();
	// The icon block comes last in the section, so dropping 8 bytes leaves just what format 2
	// wrote.
	bytes.resize( bytes.size() - 8 ); // the empty icon block
	g_SaveFormatVersion = 2;
	FreshGame();
	EXPECT_TRUE( Load( bytes ) );
	g_SaveFormatVersion = SAVE_FORMAT_VERSION;
	// The same bytes are read once more under the current format, which shows that the format
	// number, and not the content, decides whether the icon block is expected.
	EXPECT_FALSE( Load( bytes ) ) << "format 5 wants the block";
}

TEST_F( PowersSaveTest, RefusedBlocks ) {
	Unit *u = Spawn( SOLDIER, 0, 10.0f, 10.0f );
	Start( PLAIN_EFFECT, u );
	g_BattleGearManager.CreateForUnit( GEAR, u );
	g_GameEventQueue.AddImpactBlast( 500, Q_Vector(), 2 );
	const std::vector<uint8_t> effects = files.Save( []( Q_File &f ) { return g_GameplayEffectManager.SaveState( f ); } );
	const std::vector<uint8_t> gear = files.Save( []( Q_File &f ) { return g_BattleGearManager.SaveState( f ); } );
	const std::vector<uint8_t> queue = files.Save( []( Q_File &f ) { return g_GameEventQueue.SaveState( f ); } );
	using Reader = std::function<bool( Q_File & )>;
	const Reader readEffects = []( Q_File &f ) { return g_GameplayEffectManager.LoadState( f ); };
	const Reader readGear = []( Q_File &f ) { return g_BattleGearManager.LoadState( f ); };
	const Reader readQueue = []( Q_File &f ) { return g_GameEventQueue.LoadState( f ); };
	// Returns a changed copy with 4 bytes replaced at the given offset. In these blocks the count
	// is at 0, the first key at 4 and the first record at 8; in an event record the index is at 8,
	// the time at 12 and the kind at 16.
	const auto	 with = []( std::vector<uint8_t> b, size_t at, int32_t value ) {
		  std::memcpy( b.data() + at, &value, 4 );
		  return b;
	};
	// Raises the low byte of the count to 2 and appends the key and record again. Both copies are
	// well formed, so only the repeated id is left to refuse. The case with 150 likewise changes
	// key and index together, so that just the pool check can fail.
	std::vector<uint8_t> twice = queue;
	twice[0] = 2;
	twice.insert( twice.end(), queue.begin() + 4, queue.end() );
	struct Case {
		const char			*what;
		Reader				 read;
		std::vector<uint8_t> bytes;
	};
	const Case cases[] = {
		{ "an effect of a type without a row", readEffects, with( effects, 8, 77 ) },
		{ "an effect count above the pool", readEffects, with( effects, 0, 501 ) },
		{ "more effects than the bytes hold", readEffects, with( effects, 0, 3 ) },
		{ "an effect cut short", readEffects, std::vector<uint8_t>( effects.begin(), effects.end() - 1 ) },
		{ "gear of a type without a row", readGear, with( gear, 8, 59 ) },
		{ "an event kind outside 1 to 4", readQueue, with( queue, 16, 5 ) },
		{ "a blast in the sound pool", readQueue, with( with( queue, 4, 150 ), 8, 150 ) },
		{ "a key that is not the record's id", readQueue, with( queue, 8, 3 ) },
		{ "an event id read twice", readQueue, twice },
	};
	for ( const Case &c : cases ) {
		EXPECT_FALSE( files.Load( c.bytes, c.read ) ) << c.what;
	}
	EXPECT_EQ( g_GameEventQueue.CountPending(), 0 ) << "a refused queue is left empty";
	// The unedited blocks still load after all the refusals, so each refusal above came from the
	// edit, and a failed load does not spoil the next one.
	EXPECT_TRUE( files.Load( effects, readEffects ) );
	EXPECT_TRUE( files.Load( queue, readQueue ) );
}

// A loaded blast whose per-frame byte is set still goes off in the step it is due, however many frames are drawn.
TEST_F( PowersSaveTest, LoadedBlastsGoOffInTheirStepAtAnyFrameRate ) {
	g_GameEventQueue.AddImpactBlast( 120, Q_Vector(), 1 );
	std::vector<uint8_t> bytes = files.Save( []( Q_File &f ) { return g_GameEventQueue.SaveState( f ); } );
	ASSERT_EQ( bytes.back(), 1 ) << "the per-frame byte is written";
	for ( int32_t frames : { 0, 7, 60 } ) {
		ASSERT_TRUE( files.Load( bytes, []( Q_File &f ) { return g_GameEventQueue.LoadState( f ); } ) );
		EXPECT_EQ( files.Save( []( Q_File &f ) { return g_GameEventQueue.SaveState( f ); } ), bytes ) << "kept and written back";
		// Clears the counters in place. The object keeps its address, so the pointer held by the
		// queue stays good.
		events = CountingEvents();
		int32_t step = -1;
		// Steps are 50 long and the blast is due at 120, so it belongs to step 3, which ends at
		// 150.
		for ( int32_t s = 1; s <= 5 && step < 0; s++ ) {
			// With 0 frames the body never runs, so the division by frames is not reached. With 7
			// frames, the second frame of step 3 draws at 100 + 14 + 10 = 124, past the due time
			// but before the step's own update, so a blast run by drawing would be caught here.
			for ( int32_t f = 1; f <= frames; f++ ) {
				g_GameEventQueue.RunDrawTimeEvents( static_cast<uint32_t>( ( s - 1 ) * 50 + 50 * f / frames + 10 ) );
			}
			if ( events.blasts != 0 ) {
				// Adds 100 so that a blast set off by drawing in step 3 gives 103 and still fails
				// the check for 3.
				step = 100 + s; // a drawn frame set it off
				break;
			}
			g_GameEventQueue.Update( static_cast<uint32_t>( s * 50 ) );
			step = events.blasts != 0 ? s : -1;
		}
		EXPECT_EQ( step, 3 ) << frames << " frames a step";
	}
}

TEST_F( PowersSaveTest, GearOfAMapObjectTakesItsOwnerAfterTheLoad ) {
	ASSERT_TRUE( g_ObjectManager.Init() );
	ObjectTypeValues rock = MakeObjectTypeValues();
	DefineObjectType( 2, &rock );
	g_ObjectServices.createBattleGear = []( ObjectHandle object, int32_t type, int32_t ) {
		// Returns the id plus one, so that 0 can mean no gear even though 0 may be a valid id. The
		// test takes the one off again before looking the gear up.
		BattleGear *g = g_BattleGearManager.CreateForObject( type, g_ObjectManager.Resolve( object ) );
		return g != nullptr ? static_cast<uint32_t>( g->id ) + 1u : 0u;
	};
	Object *o = g_ObjectManager.CreateObject( 2, 0, Q_Vector( 5.0f, 5.0f, 0.0f ), Q_Quaternion() );
	ASSERT_NE( o, nullptr );
	ASSERT_TRUE( o->GiveBattleGear( GEAR ) );
	// The id is noted before the reset because the gear object itself is recreated by the load,
	// while the map object stays.
	const int32_t			   id = static_cast<int32_t>( o->FindBattleGear( GEAR ) ) - 1;
	const std::vector<uint8_t> section = Save();
	FreshGame();
	ASSERT_TRUE( Load( section ) );
	BattleGear *g = g_BattleGearManager.FindBattleGear( id );
	ASSERT_NE( g, nullptr );
	EXPECT_EQ( g->GetOwnerObject(), nullptr ) << "the record has no room for the object";
	// The owner is linked in a pass after the load: it starts from the map object, which still
	// knows its gear, and sets the pointer that the gear record could not carry.
	FinishPowersLoad();
	EXPECT_EQ( g->GetOwnerObject(), o );
	// The callback and the object manager were set up by this test alone, so the shared TearDown
	// does not undo them. Objects go before the types they were made from.
	g_ObjectServices.createBattleGear = nullptr;
	g_ObjectManager.Kill();
	ClearObjectTypes();
}

} // namespace
