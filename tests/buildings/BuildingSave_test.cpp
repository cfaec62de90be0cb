// The buildings section: weapons, catapults, previews, buildings and their images by id and handle in their saved
// slots, the older building layouts, the continuation entry with the amounts paid for queued items and the free
// lists, and the post-load pass.

#include <cstring>
#include <functional>

#include "BuildingFixture.h"
#include "app/StateHash.h"
#include "base/Q_ByteReader.h"
#include "buildings/BoneControllerPool.h"
#include "buildings/BuildingSave.h"
#include "buildings/CatapultManager.h"
#include "buildings/GhostBuilding.h"
#include "buildings/GhostBuildingManager.h"
#include "buildings/VisualBuilding.h"
#include "buildings/VisualBuildingManager.h"
#include "world/ObjectVisibilityCuller.h"
#include "tests/persist/RecordFiles.h"
#include "units/Unit.h"
#include "world/SpatialIndexes.h"
#include "world/VisualModel.h"

namespace {

constexpr int32_t FIXED = 1;
constexpr int32_t AIMING = 2;
constexpr int32_t TURRET = 10;
constexpr int32_t BOW = 1;

std::vector<uint32_t> s_Callbacks; // controller values put on image models
uint32_t			  s_NextDecal = 0;

// Sizes of the fixed records with models that have no instance record: handle word, then the record.
constexpr size_t PREVIEW_ENTRY = 4 + 137 + 17 + 4 + 16 + 32;
constexpr size_t IMAGE_ENTRY = 4 + 137 + 41 + 49;
constexpr size_t IMAGE_BUILDING_WORD = 4 + 137 + 36; // within an image entry

class BuildingSaveTest : public BuildingFixture {
protected:
	BoneControllerTypeRecord			controllerTypes[3] = {};
	ModelRecord							models[11] = {};
	RecordFiles							files;
	std::unique_ptr<SavedClassVersions> table = TableWith( {} );
	uint32_t							notices = 0;

	void SetUp() override {
		BuildingFixture::SetUp();
		g_SavedClassVersions = table.get();
		ASSERT_TRUE( SetUpSpatialIndexes( 100.0f, 100.0f ) );
		for ( int32_t a : { 0, 1 } ) {
			for ( int32_t b : { 0, 1 } ) {
				g_PlayerManager.GetPlayer( a )->SetNeutralOff( b );
			}
		}
		weaponTypes[BOW].field20 = 0.0f;
		weaponTypes[BOW].field21 = 30.0f;
		for ( int32_t t = 0; t < 3; t++ ) {
			BoneControllerTypeRecord &r = controllerTypes[t];
			r.id = static_cast<uint32_t>( t );
			r.present = t != 0 ? 1 : 0;
			r.field4 = BOW;
			r.field5 = 4;
			r.field6 = r.field7 = r.field8 = r.field9 = r.field10 = 2.0f;
			r.field12 = 3;
		}
		controllerTypes[AIMING].field11 = 1;
		controllerTypes[AIMING].field13 = 90.0f;
		Install( 120, controllerTypes, 3 );
		// the plain model scales its buildings: a model set up again must not lay out new emitters
		for ( int32_t m = 0; m < 11; m++ ) {
			models[m].id = static_cast<uint32_t>( m );
			models[m].value3 = models[m].value4 = models[m].value5 = 1.0f;
		}
		models[10].present = 1;
		models[10].value3 = models[10].value4 = models[10].value5 = 1.25f;
		Install( 2, models, 11 );
		BuildingTypeRecord &turret = MakeType( TURRET, 500 );
		turret.field31 = 1;
		turret.field35 = 6;
		turret.field27 = FIXED;
		turret.field29 = AIMING;
		buildingTypes[HALL].field34 = 1;	 // keeps rally points
		buildingTypes[BIG].field14 = 100.0f; // burns up to 100
		ASSERT_TRUE( g_BoneControllerPool.Init() );
		ASSERT_TRUE( g_CatapultManager.Init() );
		g_VisualModelServices.createModel = []( int32_t, int32_t, bool ) { return new VisualModel; };
		g_VisualModelServices.releaseModel = []( VisualModel *m ) { delete m; };
		ASSERT_TRUE( g_VisualBuildingManager.Init() );
		ASSERT_TRUE( g_GhostBuildingManager.Init() );
		// ground decals of kind 6 that stay live; the local player 0 sees x below 60 and its own
		s_NextDecal = 0;
		g_BuildingDrawServices.getGroundDecalType = []( int32_t ) { return 5; };
		g_BuildingDrawServices.createDecal = []( int32_t, uint32_t, int32_t, int32_t ) {
			return ObjectHandle::Make( s_NextDecal++, OBJECT_KIND_DECAL ).word;
		};
		g_BuildingDrawServices.isPointVisible = []( float x, float ) { return x < 60.0f; };
		g_BuildingServices.addEventPosition = []( const Q_Vector & ) { g_Log.alerts.push_back( -7 ); };
		g_BoneControllerServices.setModelBoneCallback = []( VisualModel *, BoneControllerCallback cb, uint32_t value ) {
			if ( cb != nullptr ) {
				s_Callbacks.push_back( value );
			}
			return cb != nullptr;
		};
		s_Callbacks.clear();
	}
	void TearDown() override {
		g_ObjectVisibilityCuller.GetVisibleList( GhostBuildingManager::CULLER_SLOT ).RemoveAll();
		g_BuildingManager.Kill();
		g_GhostBuildingManager.Kill();
		g_VisualBuildingManager.Kill();
		g_BuildingDrawServices = {};
		g_CatapultManager.Kill();
		g_BoneControllerPool.Kill();
		ReleaseSpatialIndexes();
		g_BoneControllerServices = {};
		g_VisualModelServices = {};
		g_SavedClassVersions = nullptr;
		BuildingFixture::TearDown();
	}

	std::vector<uint8_t> Save() { return files.Save( SaveBuildingsSection ); }
	std::vector<uint8_t> SaveRest() { return files.Save( SaveBuildingsContinuation ); }
	bool				 Load( const std::vector<uint8_t> &bytes, uint64_t *consumed = nullptr ) {
						return files.Load( bytes, LoadBuildingsSection, consumed );
	}
	bool			LoadRest( const std::vector<uint8_t> &bytes ) { return files.Load( bytes, LoadBuildingsContinuation ); }
	static uint64_t Hash() {
		StateHash h;
		g_BuildingManager.AddToStateHash( h );
		return h.Get();
	}
	// Saved, loaded with the entry and finished; false when a step fails.
	bool RoundTrip() {
		const std::vector<uint8_t> bytes = Save();
		const std::vector<uint8_t> rest = SaveRest();
		if ( bytes.empty() || rest.empty() || !Load( bytes ) || !LoadRest( rest ) ) {
			return false;
		}
		FinishBuildingsLoad();
		return true;
	}

	// A deleted hall (the free list starts behind it), a complete hall with a three-item paid queue and a rally
	// point on a unit, a hall under construction, a turret with a garrison and a target, a burning big hall.
	struct Scene {
		Building *hall;
		Building *site;
		Building *turret;
		Building *burning;
		Unit	 *enemy;
	};
	Scene Play() {
		Scene	  s{};
		Building *gone = Create( HALL, 0, Building::STATE_COMPLETE, 20.0f, 20.0f );
		s.hall = Create( HALL, 0, Building::STATE_COMPLETE, 30.0f, 30.0f );
		s.site = Create( HALL, 0, Building::STATE_UNDER_CONSTRUCTION, 70.0f, 30.0f );
		s.turret = Create( TURRET, 0, Building::STATE_COMPLETE, 50.0f, 50.0f );
		s.burning = Create( BIG, 1, Building::STATE_COMPLETE, 70.0f, 70.0f );
		g_BuildingManager.DeleteBuilding( gone );
		EXPECT_TRUE( s.hall->Enqueue( 1, SOLDIER, 30, 5, 0 ) );
		EXPECT_TRUE( s.hall->Enqueue( 1, WORKER, 20, 0, 1 ) );
		EXPECT_TRUE( s.hall->Enqueue( 1, SOLDIER, 30, 5, 0 ) );
		s.enemy = CreateUnit( SOLDIER, 1 );
		s.enemy->position.Set( 55.0f, 50.0f, 0.0f );
		s.enemy->UpdateProximityEntry();
		s.hall->AddGatherPoint( Q_Vector( 40.0f, 30.0f, 0.0f, 1.0f ), s.enemy->GetHandleWord(), true, false, false );
		Unit *inside = CreateUnit( SOLDIER, 0 );
		EXPECT_TRUE( s.turret->GarrisonUnit( inside ) );
		s.turret->AddMeleeAttacker( s.enemy->GetHandleWord() );
		s.turret->boneControllers[0]->SetForcedTarget( s.enemy );
		s.burning->SetFireValue( 40.0f, 0 );
		s.burning->ApplyTechnique( 4 );
		return s;
	}

	static GhostBuilding *Plan( int32_t type, float x, float y, uint32_t hint ) {
		return g_GhostBuildingManager.Create( type, 0, Q_Vector( x, y, 0.0f ), Q_Quaternion(), hint );
	}
	// A planned building and a flashing site hint, both in view and listed for drawing; a third preview released
	// before them, so the free list starts behind it.
	struct Previews {
		GhostBuilding *planned;
		GhostBuilding *hint;
		uint32_t	   droppedWord;
	};
	static Previews PlanPreviews() {
		Previews	   p{};
		GhostBuilding *dropped = Plan( TURRET, 10.0f, 10.0f, 1 );
		p.planned = Plan( HALL, 40.0f, 60.0f, 0 );
		p.hint = Plan( TURRET, 20.0f, 80.0f, 1 );
		p.hint->SetFlash( 500, Q_Color( 1.0f, 0.0f, 0.0f, 1.0f ), 3 );
		p.droppedWord = dropped->GetHandleWord();
		g_GhostBuildingManager.Release( dropped );
		Q_List<void> &view = g_ObjectVisibilityCuller.GetVisibleList( GhostBuildingManager::CULLER_SLOT );
		for ( GhostBuilding *g : { p.planned, p.hint } ) {
			view.Append( static_cast<BaseObject *>( g ) );
		}
		g_GhostBuildingManager.BuildDrawLists();
		return p;
	}
	template <class Manager>
	size_t BlockSize( const Manager &m ) {
		return files.Save( [&m]( Q_File &f ) { return m.SaveState( f ); } ).size();
	}
};

} // namespace

// Saved, loaded with its entry: the same hash, the same bytes again, buildings in their handles' slots, the paid
// amounts back, the site outside its type chain and no finished notice for the complete ones.
TEST_F( BuildingSaveTest, ALoadedSectionIsTheSavedGame ) {
	const Scene				   s = Play();
	const uint32_t			   hallWord = s.hall->GetHandleWord();
	const uint32_t			   turretWord = s.turret->GetHandleWord();
	const uint32_t			   controller = s.turret->boneControllers[0]->GetIndex();
	const std::vector<uint8_t> bytes = Save();
	const std::vector<uint8_t> rest = SaveRest();
	ASSERT_FALSE( bytes.empty() );
	const uint64_t saved = Hash();
	const size_t   alerts = g_Log.alerts.size();

	uint64_t consumed = 0;
	ASSERT_TRUE( Load( bytes, &consumed ) );
	EXPECT_EQ( consumed, bytes.size() );
	ASSERT_TRUE( LoadRest( rest ) );
	FinishBuildingsLoad();
	EXPECT_EQ( Hash(), saved );
	EXPECT_EQ( Save(), bytes );
	EXPECT_EQ( SaveRest(), rest );
	EXPECT_EQ( g_Log.alerts.size(), alerts );

	Building *hall = g_BuildingManager.Resolve( ObjectHandle( hallWord ) );
	ASSERT_NE( hall, nullptr );
	EXPECT_EQ( hall->GetQueueLength(), 3u );
	uint32_t food = 0, ore = 0, power = 0;
	hall->GetQueue().GetItemCosts( 1, food, ore, power );
	EXPECT_EQ( food, 20u );
	EXPECT_EQ( power, 1u );
	EXPECT_EQ( g_BuildingManager.GetCompleteBuildingCount( 0, HALL ), 1u );
	EXPECT_EQ( g_BuildingManager.GetFirstBuildingOfType( 0, HALL ), hall );
	Building *turret = g_BuildingManager.Resolve( ObjectHandle( turretWord ) );
	ASSERT_NE( turret, nullptr );
	EXPECT_EQ( turret->GetGarrisonCount(), 1u );
	ASSERT_NE( turret->boneControllers[0], nullptr );
	EXPECT_EQ( turret->boneControllers[0]->GetIndex(), controller );
	EXPECT_EQ( turret->boneControllers[0]->GetForcedTarget(), s.enemy );
	EXPECT_TRUE( turret->HasProximityEntry() );
	EXPECT_TRUE( turret->GetFootprintProxy().HasProximityEntry() );
}

// Continued steps match the uninterrupted run: the turret fires at the enemy, at the same hash.
TEST_F( BuildingSaveTest, StepsAfterALoadMatchTheUninterruptedRun ) {
	const Scene	   s = Play();
	const uint32_t weapon = s.turret->boneControllers[0]->GetIndex();
	auto		   run = []( uint32_t from ) {
		  for ( uint32_t t = from; t < from + 100 * 100; t += 100 ) {
			  g_GameClock.Clear();
			  g_GameClock.Start( 0, static_cast<int32_t>( t ), false );
			  g_GameClock.Step( 0 );
			  g_BuildingManager.Update( t );
			  g_BoneControllerPool.Update( t );
		  }
		  return Hash();
	};
	const std::vector<uint8_t> bytes = Save();
	const std::vector<uint8_t> rest = SaveRest();
	const uint64_t			   straight = run( 1000 );
	EXPECT_GT( g_BoneControllerPool.GetController( weapon )->lastFireTime, 0u );
	ASSERT_TRUE( Load( bytes ) );
	ASSERT_TRUE( LoadRest( rest ) );
	FinishBuildingsLoad();
	EXPECT_EQ( run( 1000 ), straight );
}

// Cancelling a queued item after a load refunds what the running game refunds; a file without the entry refunds 0.
TEST_F( BuildingSaveTest, CancelAfterALoadRefundsThePaidAmounts ) {
	const Scene	   s = Play();
	const uint32_t word = s.hall->GetHandleWord();
	Player		  *p = g_PlayerManager.GetPlayer( 0 );
	const uint32_t before = p->food;
	s.hall->RefundQueueItem( 2 );
	const uint32_t refunded = p->food - before;
	ASSERT_EQ( refunded, 30u );
	p->food = before;

	const std::vector<uint8_t> bytes = Save();
	ASSERT_TRUE( RoundTrip() );
	Building *hall = g_BuildingManager.Resolve( ObjectHandle( word ) );
	ASSERT_NE( hall, nullptr );
	hall->RefundQueueItem( 2 );
	EXPECT_EQ( p->food - before, refunded );

	p->food = before;
	ASSERT_TRUE( Load( bytes ) ); // no entry: the items paid nothing
	FinishBuildingsLoad();
	g_BuildingManager.Resolve( ObjectHandle( word ) )->RefundQueueItem( 2 );
	EXPECT_EQ( p->food, before );
}

// A loaded aiming weapon puts its bone callback on the image again, as the running game's did at creation.
TEST_F( BuildingSaveTest, ALoadedTowerAimsThroughItsImageAgain ) {
	const Scene s = Play();
	ASSERT_NE( s.turret->visualBuilding, nullptr );
	ASSERT_EQ( s_Callbacks.size(), 1u );
	const uint32_t aiming = s_Callbacks[0];
	s_Callbacks.clear();
	ASSERT_TRUE( RoundTrip() );
	ASSERT_EQ( s_Callbacks.size(), 1u );
	EXPECT_EQ( s_Callbacks[0], aiming );
	EXPECT_TRUE( g_BoneControllerPool.GetController( aiming )->hasCallback );
}

// A burning building gets its flames back; its fire, techniques and factors are the saved ones.
TEST_F( BuildingSaveTest, ABurningBuildingBurnsAgain ) {
	const Scene	   s = Play();
	const uint32_t word = s.burning->GetHandleWord();
	const float	   fire = s.burning->GetFireValue();
	ASSERT_GT( fire, 0.0f );
	const float sight = s.burning->GetBuildingSightFactor();
	ASSERT_TRUE( RoundTrip() );
	Building *b = g_BuildingManager.Resolve( ObjectHandle( word ) );
	ASSERT_NE( b, nullptr );
	EXPECT_EQ( b->GetFireValue(), fire );
	EXPECT_GT( b->GetEmitterCount(), 0u );
	EXPECT_TRUE( b->IsFireShown() );
	EXPECT_TRUE( b->HasTechnique( 4 ) );
	EXPECT_EQ( b->GetBuildingSightFactor(), sight );
}

// Older building layouts: version 1 keeps its one rally point at the terrain height (no terrain: 0) with no target,
// or none; versions 1 to 3 carry 4 spare bytes; versions 1 and 2 no computer area.
TEST_F( BuildingSaveTest, OlderBuildingLayoutsLoad ) {
	struct Case {
		int32_t version;
		bool	rally;
	};
	for ( const Case c : { Case{ 1, false }, Case{ 1, true }, Case{ 2, true }, Case{ 3, true }, Case{ 4, true } } ) {
		SCOPED_TRACE( c.version * 10 + ( c.rally ? 1 : 0 ) );
		g_BuildingManager.Reset();
		Building *b = Create( HALL, 0, Building::STATE_COMPLETE, 30.0f, 30.0f );
		b->plannerTag = 7;
		if ( c.rally ) {
			b->AddGatherPoint( Q_Vector( 40.0f, 35.0f, 3.0f, 1.0f ), ObjectHandle::NONE, true, false, false );
		}
		const uint32_t			   word = b->GetHandleWord();
		const std::vector<uint8_t> record = files.Save( [b, &c]( Q_File &f ) { return b->SaveState( f, c.version ); } );
		const std::vector<uint8_t> current = files.Save( [b]( Q_File &f ) { return b->SaveState( f ); } );
		const int64_t			   rallyBytes = c.version < 2 ? 4 + 22 * ( c.rally ? 1 : 0 ) - 11 : 0;
		EXPECT_EQ( static_cast<int64_t>( current.size() ) - static_cast<int64_t>( record.size() ),
				   rallyBytes - ( c.version <= 3 ? 4 : 0 ) + ( c.version < 3 ? 4 : 0 ) );
		auto versions = TableWith( { { SAVED_BUILDING, c.version } } );
		g_SavedClassVersions = versions.get();
		g_BuildingManager.PrepareForLoad();
		uint64_t consumed = 0;
		ASSERT_TRUE( files.Load(
			record,
			[word]( Q_File &f ) {
				Building *slot = g_BuildingManager.TakeSlot( ObjectHandle( word ) );
				if ( slot == nullptr ) {
					return false;
				}
				slot->handle = ObjectHandle( word );
				return slot->LoadState( f );
			},
			&consumed ) );
		g_SavedClassVersions = table.get();
		EXPECT_EQ( consumed, record.size() );
		Building *loaded = g_BuildingManager.GetBuilding( ObjectHandle( word ).GetSlot() );
		ASSERT_EQ( loaded->GetGatherPointCount(), c.rally ? 1 : 0 );
		if ( c.rally ) {
			Q_Vector p;
			ASSERT_TRUE( loaded->GetGatherPointPosition( 0, p ) );
			EXPECT_EQ( p.x, 40.0f );
			EXPECT_EQ( p.z, c.version == 1 ? 0.0f : 3.0f );
			EXPECT_EQ( loaded->gatherPoints[0].target, ObjectHandle::NONE );
			EXPECT_TRUE( loaded->gatherPoints[0].ignoreEnemies );
		}
		EXPECT_EQ( loaded->plannerTag, c.version >= 3 ? 7 : -1 );
	}
}

// Bad input fails the section: a handle whose slot is not free, a released handle, a weapon id past 999 or in use,
// a catapult id past 9, a cut file. A type count of 43 keeps the file position and the first 42 limits.
TEST_F( BuildingSaveTest, BadSectionsFailAndSurplusTypesAreDropped ) {
	Play();
	const std::vector<uint8_t> good = Save();
	ASSERT_TRUE( Load( good ) );
	// the weapons block: count, then per weapon its id and 46 bytes
	struct Patch {
		size_t	 offset;
		uint32_t value;
	};
	uint32_t firstId = 0;
	std::memcpy( &firstId, &good[4], 4 );
	for ( const Patch p : { Patch{ 4, 1000u }, Patch{ 4 + 50, firstId } } ) {
		std::vector<uint8_t> bad = good;
		std::memcpy( &bad[p.offset], &p.value, 4 );
		EXPECT_FALSE( Load( bad ) ) << p.offset;
	}
	for ( size_t cut : { size_t( 3 ), good.size() / 2, good.size() - 1 } ) {
		EXPECT_FALSE( Load( std::vector<uint8_t>( good.begin(), good.begin() + static_cast<long>( cut ) ) ) ) << cut;
	}

	// the manager's trailer: cursor, T, T bytes, 10 rows of T limits, damage byte, three words
	const size_t		 trailer = 4 + 4 + 42 + 10 * 42 * 4 + 1 + 12;
	const size_t		 images = files.Save( []( Q_File &f ) { return g_VisualBuildingManager.SaveState( f ); } ).size();
	const size_t		 start = good.size() - images - trailer;
	std::vector<uint8_t> wide( good.begin(), good.begin() + static_cast<long>( start ) + 4 );
	const uint32_t		 t43 = 43;
	wide.insert( wide.end(), reinterpret_cast<const uint8_t *>( &t43 ), reinterpret_cast<const uint8_t *>( &t43 ) + 4 );
	wide.insert( wide.end(), 43, 0 );
	for ( int32_t p = 0; p < 10; p++ ) {
		for ( uint32_t t = 0; t < 43; t++ ) {
			const uint32_t v = t == 42 ? 999u : 100u + t;
			wide.insert( wide.end(), reinterpret_cast<const uint8_t *>( &v ), reinterpret_cast<const uint8_t *>( &v ) + 4 );
		}
	}
	wide.insert( wide.end(), good.end() - static_cast<long>( images ) - 13, good.end() );
	uint64_t consumed = 0;
	ASSERT_TRUE( Load( wide, &consumed ) );
	EXPECT_EQ( consumed, wide.size() );
	std::vector<uint8_t> narrowed = good;
	for ( uint32_t i = 0; i < 10 * 42; i++ ) {
		const uint32_t v = 100u + i % 42;
		std::memcpy( &narrowed[start + 4 + 4 + 42 + 4 * i], &v, 4 );
	}
	EXPECT_EQ( Save(), narrowed );

	// the building block again over the live buildings: no slot is free; a released or unit handle fails the section
	const size_t		 blocks = 4 + 2 * 50 + 3 + 4 + 12;
	std::vector<uint8_t> block( good.begin() + static_cast<long>( blocks ), good.end() - static_cast<long>( images ) );
	EXPECT_FALSE( files.Load( block, []( Q_File &f ) { return g_BuildingManager.LoadState( f ); } ) );
	uint32_t handle = 0;
	std::memcpy( &handle, &good[blocks + 4], 4 );
	for ( uint32_t word : { handle | ObjectHandle::RELEASED_BIT, handle & ~( ObjectHandle::KIND_BITS << ObjectHandle::KIND_SHIFT ) } ) {
		std::vector<uint8_t> bad = good;
		std::memcpy( &bad[blocks + 4], &word, 4 );
		EXPECT_FALSE( Load( bad ) ) << std::hex << word;
	}
	EXPECT_TRUE( Load( good ) );
}

// The queue record: items past 7 are read and dropped with the position kept; a kind past 3 fails.
TEST_F( BuildingSaveTest, QueueRecordsDropSurplusItems ) {
	std::vector<uint8_t> bytes;
	auto				 word = [&bytes]( uint32_t v ) {
		for ( int i = 0; i < 4; i++ ) {
			bytes.push_back( static_cast<uint8_t>( v >> ( 8 * i ) ) );
		}
	};
	bytes.push_back( 1 );
	word( 100 );
	word( 5000 );
	word( 200 );
	word( 8 );
	for ( uint32_t i = 0; i < 8; i++ ) {
		word( 1 );
		word( i );
	}
	word( 2 );
	word( 4 );
	ProductionQueue q;
	{
		Q_ByteReader in( bytes.data(), static_cast<uint32_t>( bytes.size() ) );
		ASSERT_TRUE( q.ReadRecord( in ) );
		EXPECT_EQ( in.GetRemaining(), 0u );
	}
	EXPECT_EQ( q.GetCount(), 7u );
	EXPECT_EQ( q.GetItemId( 6 ), 6 );
	EXPECT_TRUE( q.IsBusy() );
	EXPECT_EQ( q.GetFinishedItem().id, 4 );
	bytes[1 + 16 + 8 * 3] = 4; // the fourth item's kind
	Q_ByteReader in( bytes.data(), static_cast<uint32_t>( bytes.size() ) );
	EXPECT_FALSE( q.ReadRecord( in ) );
}

// Catapults: a controller mid-barrage comes back in its id with its stage, counters and shooter; one without a
// projectile writes no id; a version 1 block has no no-wait byte and version 1 records no shooter.
TEST_F( BuildingSaveTest, CatapultsKeepTheirBarrage ) {
	MakeType( CatapultManager::TYPE_GIANT, 800 );
	Building *catapult = Create( CatapultManager::TYPE_GIANT, 0, Building::STATE_COMPLETE, 40.0f, 60.0f );
	ASSERT_NE( catapult, nullptr );
	CatapultController *c = catapult->GetCatapultController();
	ASSERT_NE( c, nullptr );
	c->state = CatapultController::STATE_SHOOTING;
	c->stage = CatapultController::STAGE_BARRAGE;
	c->shooter = 1;
	c->heavyShotsFired = 2;
	c->lightShotsFired = 7;
	c->target = Q_Vector( 30.0f, 70.0f, 0.0f, 1.0f );
	g_CatapultManager.SetNoWaitMode( true );
	const int32_t			   index = c->index;
	const std::vector<uint8_t> bytes = Save();
	const uint64_t			   saved = Hash();
	ASSERT_TRUE( RoundTrip() );
	EXPECT_EQ( Hash(), saved );
	CatapultController *loaded = g_CatapultManager.FindHandleByIndex( index );
	ASSERT_NE( loaded, nullptr );
	EXPECT_EQ( loaded->building, catapult );
	EXPECT_EQ( catapult->GetCatapultController(), loaded );
	EXPECT_EQ( loaded->lightShotsFired, 7u );
	EXPECT_TRUE( g_CatapultManager.IsNoWaitMode() );

	// weapons block (none), then the catapult block: three bytes, count, id, the 97-byte record without ball id
	ASSERT_EQ( bytes[4 + 3 + 4 + 4 + 92], 0 ); // no projectile
	std::vector<uint8_t> v1 = bytes;
	v1.erase( v1.begin() + 4 + 3 + 4 + 4 + 93, v1.begin() + 4 + 3 + 4 + 4 + 97 );
	v1.erase( v1.begin() + 4 + 2 );
	auto versions = TableWith( { { SAVED_CATAPULT_MANAGER, 1 }, { SAVED_CATAPULT_CONTROLLER, 1 } } );
	g_SavedClassVersions = versions.get();
	uint64_t consumed = 0;
	EXPECT_TRUE( Load( v1, &consumed ) );
	g_SavedClassVersions = table.get();
	EXPECT_EQ( consumed, v1.size() );
	loaded = g_CatapultManager.FindHandleByIndex( index );
	ASSERT_NE( loaded, nullptr );
	EXPECT_EQ( loaded->shooter, -1 );
	EXPECT_EQ( loaded->stage, CatapultController::STAGE_BARRAGE );
	EXPECT_FALSE( g_CatapultManager.IsNoWaitMode() );

	std::vector<uint8_t> bad = bytes;
	bad[4 + 3 + 4] = 10; // a catapult id past 9
	EXPECT_FALSE( Load( bad ) );
}

// Previews and images: a planned building, a flashing site hint, the image of a building under the fog never seen and
// the remembered image of a building removed under the fog come back in their handles' slots with their links and
// render lists, and write the same bytes; the next preview and image made take the handles the uninterrupted game
// gives them.
TEST_F( BuildingSaveTest, PreviewsAndVisualBuildingsComeBack ) {
	const Scene s = Play();
	Building   *seen = Create( HALL, 1, Building::STATE_COMPLETE, 80.0f, 20.0f );
	ASSERT_NE( seen->visualBuilding, nullptr );
	seen->visualBuilding->SetSeen( true );
	const uint32_t rememberedWord = seen->visualBuilding->GetHandleWord();
	g_BuildingManager.DeleteBuilding( seen );
	const Previews p = PlanPreviews();
	ASSERT_EQ( g_GhostBuildingManager.GetDrawList().GetCount(), 2u );
	ASSERT_EQ( g_GhostBuildingManager.GetFlashList().GetCount(), 1u );
	const uint32_t plannedWord = p.planned->GetHandleWord(), hintWord = p.hint->GetHandleWord();
	const uint32_t plannedDecal = p.planned->GetDecal();
	const Q_Vector plannedAt = p.planned->position;
	ASSERT_NE( plannedDecal, 0u );
	const VisualBuilding *fogged = s.burning->visualBuilding;
	ASSERT_NE( fogged, nullptr );
	ASSERT_FALSE( fogged->IsVisibleToLocalPlayer() );
	ASSERT_FALSE( fogged->IsSeen() );
	const bool	   fadesIn = fogged->FadesInOnReveal();
	const uint32_t foggedWord = fogged->GetHandleWord(), foggedDecal = fogged->GetGroundDecal();
	const uint32_t burningWord = s.burning->GetHandleWord();
	const uint32_t images = g_VisualBuildingManager.GetUsedCount();

	const std::vector<uint8_t> bytes = Save();
	const std::vector<uint8_t> rest = SaveRest();
	const uint32_t			   nextPreview = Plan( HALL, 50.0f, 50.0f, 0 )->GetHandleWord();
	const uint32_t			   nextImage = Create( HALL, 0, Building::STATE_COMPLETE, 30.0f, 80.0f )->visualBuilding->GetHandleWord();

	ASSERT_TRUE( Load( bytes ) );
	ASSERT_TRUE( LoadRest( rest ) );
	FinishBuildingsLoad();
	EXPECT_EQ( Save(), bytes );
	EXPECT_EQ( SaveRest(), rest );

	const GhostBuilding *planned = g_GhostBuildingManager.GetGhostAt( ObjectHandle( plannedWord ).GetSlot() );
	const GhostBuilding *hint = g_GhostBuildingManager.GetGhostAt( ObjectHandle( hintWord ).GetSlot() );
	EXPECT_EQ( g_GhostBuildingManager.GetUsedCount(), 2u );
	EXPECT_EQ( planned->GetHandleWord(), plannedWord );
	EXPECT_EQ( planned->GetType(), HALL );
	EXPECT_EQ( planned->GetHint(), 0u );
	EXPECT_TRUE( planned->position.IsNear( plannedAt, 0.0f ) );
	EXPECT_EQ( planned->GetDecal(), plannedDecal );
	EXPECT_TRUE( planned->IsInCullingGrid() );
	EXPECT_EQ( hint->GetHandleWord(), hintWord );
	EXPECT_EQ( hint->GetType(), TURRET );
	EXPECT_EQ( hint->GetFlashCount(), 3u );
	EXPECT_EQ( g_GhostBuildingManager.GetDrawList().GetCount(), 2u );
	ASSERT_EQ( g_GhostBuildingManager.GetFlashList().GetCount(), 1u );
	EXPECT_EQ( g_GhostBuildingManager.GetFlashList().GetHeadNode()->data, hint );

	EXPECT_EQ( g_VisualBuildingManager.GetUsedCount(), images ) << "every building had its image in the file";
	Building *burning = g_BuildingManager.Resolve( ObjectHandle( burningWord ) );
	ASSERT_NE( burning, nullptr );
	ASSERT_NE( burning->visualBuilding, nullptr );
	EXPECT_EQ( burning->visualBuilding->GetHandleWord(), foggedWord );
	EXPECT_EQ( burning->visualBuilding->GetBuilding(), burning );
	EXPECT_EQ( burning->visualBuilding->FadesInOnReveal(), fadesIn );
	EXPECT_FALSE( burning->visualBuilding->IsSeen() );
	EXPECT_EQ( burning->visualBuilding->GetGroundDecal(), foggedDecal );
	EXPECT_EQ( burning->visualBuilding->GetBuildingType(), BIG );
	const VisualBuilding *remembered = g_VisualBuildingManager.GetBySlot( ObjectHandle( rememberedWord ).GetSlot() );
	EXPECT_EQ( remembered->GetHandleWord(), rememberedWord );
	EXPECT_EQ( remembered->GetBuilding(), nullptr );
	EXPECT_TRUE( remembered->IsSeen() );
	EXPECT_EQ( remembered->GetOwner(), 1 );
	EXPECT_TRUE( remembered->HasProximityEntry() );
	Q_OrientedBox box;
	ASSERT_TRUE( remembered->GetFootprintWorldBox( box ) ) << "the footprint of its type's model";
	EXPECT_FLOAT_EQ( box.center.x, 80.0f );
	EXPECT_FLOAT_EQ( box.extents.y, 3.0f );

	EXPECT_EQ( Plan( HALL, 50.0f, 50.0f, 0 )->GetHandleWord(), nextPreview );
	EXPECT_EQ( Create( HALL, 0, Building::STATE_COMPLETE, 30.0f, 80.0f )->visualBuilding->GetHandleWord(), nextImage );
}

// Bad previews and images fail the section: a handle whose slot is taken already, released or of another kind, a
// count past the pool, a render list or a record cut by the end. A render-list entry of a released preview is
// skipped; an image whose building is gone keeps no link, and the building gets an image of its own.
TEST_F( BuildingSaveTest, BadPreviewsAndImages ) {
	Play();
	const Previews			   p = PlanPreviews();
	const std::vector<uint8_t> good = Save();
	const size_t			   previewStart = BlockSize( g_BoneControllerPool ) + BlockSize( g_CatapultManager );
	const size_t			   previewBlock = BlockSize( g_GhostBuildingManager );
	const size_t			   imageBlock = BlockSize( g_VisualBuildingManager );
	const size_t			   imageStart = good.size() - imageBlock;
	const uint32_t			   images = g_VisualBuildingManager.GetUsedCount();
	ASSERT_EQ( previewBlock, 4 + 2 * PREVIEW_ENTRY + 4 + 2 * 4 + 4 + 4 );
	ASSERT_EQ( imageBlock, 4 + images * IMAGE_ENTRY + 4 + 4 + 1 );
	auto word = [&good]( size_t at ) {
		uint32_t v = 0;
		std::memcpy( &v, &good[at], 4 );
		return v;
	};
	const size_t   drawList = previewStart + 4 + 2 * PREVIEW_ENTRY;
	const uint32_t firstPreview = word( previewStart + 4 );
	const uint32_t firstImage = word( imageStart + 4 );
	size_t		   linked = 0; // the first image with a building
	while ( linked < images && word( imageStart + 4 + linked * IMAGE_ENTRY + IMAGE_BUILDING_WORD ) == ObjectHandle::NONE ) {
		linked++;
	}
	ASSERT_LT( linked, images );
	const size_t   linkAt = imageStart + 4 + linked * IMAGE_ENTRY + IMAGE_BUILDING_WORD;
	const uint32_t buildingWord = word( linkAt );
	const uint32_t kindBits = ObjectHandle::KIND_BITS << ObjectHandle::KIND_SHIFT;

	struct Case {
		const char *what;
		size_t		offset;
		uint32_t	value;
		bool		loads;
	};
	const Case cases[] = {
		{ "preview in a taken slot", previewStart + 4 + PREVIEW_ENTRY, firstPreview, false },
		{ "released preview", previewStart + 4, firstPreview | ObjectHandle::RELEASED_BIT, false },
		{ "preview of the image kind", previewStart + 4, ( firstPreview & ~kindBits ) | ( OBJECT_KIND_VISUAL_BUILDING << ObjectHandle::KIND_SHIFT ), false },
		{ "preview count past the pool", previewStart, GhostBuildingManager::POOL_SIZE + 1, false },
		{ "image in a taken slot", imageStart + 4 + IMAGE_ENTRY, firstImage, false },
		{ "image count past the pool", imageStart, VisualBuildingManager::POOL_SIZE + 1, false },
		{ "render list past the bytes left", imageStart + 4 + images * IMAGE_ENTRY, 400, false },
		{ "released preview in the draw list", drawList + 4, p.droppedWord, true },
		{ "image of a gone building", linkAt, ObjectHandle( buildingWord ).NextGeneration().word, true },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.what );
		std::vector<uint8_t> bad = good;
		std::memcpy( &bad[c.offset], &c.value, 4 );
		uint64_t consumed = 0;
		ASSERT_EQ( Load( bad, &consumed ), c.loads );
		if ( c.loads ) {
			EXPECT_EQ( consumed, bad.size() );
			FinishBuildingsLoad();
		}
	}
	// the last case: the image stays without a building, which has an image of its own again
	const VisualBuilding *unlinked = g_VisualBuildingManager.GetBySlot( ObjectHandle( word( imageStart + 4 + linked * IMAGE_ENTRY ) ).GetSlot() );
	EXPECT_EQ( unlinked->GetBuilding(), nullptr );
	Building *b = g_BuildingManager.Resolve( ObjectHandle( buildingWord ) );
	ASSERT_NE( b, nullptr );
	ASSERT_NE( b->visualBuilding, nullptr );
	EXPECT_NE( b->visualBuilding, unlinked );
	EXPECT_EQ( g_VisualBuildingManager.GetUsedCount(), images + 1 );
	// the case before: the draw list names the live previews only
	std::vector<uint8_t> skipped = good;
	std::memcpy( &skipped[drawList + 4], &p.droppedWord, 4 );
	ASSERT_TRUE( Load( skipped ) );
	EXPECT_EQ( g_GhostBuildingManager.GetDrawList().GetCount(), 1u );

	for ( size_t cut : { previewStart + 4 + PREVIEW_ENTRY / 2, drawList + 6, imageStart + 4 + IMAGE_ENTRY / 2, good.size() - 1 } ) {
		EXPECT_FALSE( Load( std::vector<uint8_t>( good.begin(), good.begin() + static_cast<long>( cut ) ) ) ) << cut;
	}
	EXPECT_TRUE( Load( good ) );
}
