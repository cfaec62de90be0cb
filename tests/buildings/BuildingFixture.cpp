/*
 * Builds a small game world in memory for the building tests. SetUp fills hand-made rows, installs
 * them in the global database tables, replaces the building and model services with fakes, and
 * then starts the player, unit and building managers, in that order. The fakes take their answers
 * from g_Log or record calls in it, so a test steers and observes the buildings through that one
 * object. TearDown stops the managers in reverse order while the fakes still work, and puts the
 * original tables back last.
 */
#include "tests/buildings/BuildingFixture.h"

#include "base/Q_Matrix.h"
#include "base/Q_SinTable.h"

ServiceLog g_Log;

namespace {

// Resource numbers that exist only here: MakeType writes the first into field74, and
// CreateFakeModel leaves out one attachment point for each of the other two.
constexpr int32_t MODEL_PLAIN = 10;
constexpr int32_t MODEL_NO_COLLISION = 11;
constexpr int32_t MODEL_NO_GROUND = 12;

WorldModel *CreateFakeModel( int32_t resource ) {
	// Lets a test see what creating a building does when no model can be made.
	if ( g_Log.failModel ) {
		return nullptr;
	}
	FakeModel *m = new FakeModel;
	// The vectors are a centre and half extents, so these bounds run from z = 2 - 4 = -2 up to 2 +
	// 4 = 6.
	m->Add( Building::POINT_BOUNDS, Q_Vector( 0.0f, 0.0f, 2.0f ), Q_Vector( 2.0f, 3.0f, 4.0f ) );
	m->Add( Building::POINT_SELECTION, Q_Vector( 0.0f, 0.0f, 2.0f ), Q_Vector( 2.0f, 3.0f, 2.0f ) );
	m->Add( Building::POINT_CULLING, Q_Vector( 0.0f, 0.0f, 2.0f ), Q_Vector( 2.5f, 3.5f, 2.0f ) );
	if ( resource != MODEL_NO_GROUND ) {
		m->Add( Building::POINT_GROUND, Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 1.0f, 1.0f, 1.0f ) );
	}
	if ( resource != MODEL_NO_COLLISION ) {
		m->Add( Building::POINT_COLLISION, Q_Vector( 0.0f, 0.0f, 1.0f ), Q_Vector( 1.0f, 1.0f, 1.0f ) );
	}
	// Unscaled and unrotated, a building at (50, 50) covers x 48 to 52 and y 47 to 53.
	m->Add( Building::POINT_FOOTPRINT, Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 2.0f, 3.0f, 1.0f ) );
	m->bones.push_back( { 0x40u, Q_Vector( 1.0f, 1.0f, 3.0f ) } );
	m->bones.push_back( { Building::DOOR_BONE_FLAG, Q_Vector( 0.0f, -1.0f, 0.0f ) } );
	return m;
}

void ReleaseFakeModel( WorldModel *m ) {
	delete m;
}

void InstallServices() {
	BuildingServices &s = g_BuildingServices;
	// Starting from an empty table means that a service not assigned below keeps its default
	// instead of one left from an earlier test.
	s = {};
	s.getWorldWidth = [] { return 100.0f; };
	s.getWorldHeight = [] { return 100.0f; };
	s.enterLimbo = []( Unit *u, int32_t mode ) {
		g_Log.limboMode[u] = mode;
		g_Log.limboTime[u] = g_GameClock.GetGameTime();
	};
	s.leaveLimbo = []( Unit *u ) { g_Log.limboMode[u] = 0; };
	// The count check keeps a mere query from inserting an entry through operator[]; a unit never
	// recorded reads as mode 0.
	s.getLimboMode = []( const Unit *u ) { return g_Log.limboMode.count( u ) != 0 ? g_Log.limboMode[u] : 0; };
	s.getLimboTime = []( const Unit *u ) { return g_Log.limboTime.count( u ) != 0 ? g_Log.limboTime[u] : 0u; };
	s.unitTypeMayGarrison = []( const Unit * ) { return g_Log.unitTypeGarrisons; };
	s.hasForcedEntry = []( const Unit *u ) {
		for ( const Unit *f : g_Log.forced ) {
			if ( f == u ) {
				return true;
			}
		}
		return false;
	};
	s.issueExitMove = []( Unit *u, const Q_Vector &to ) {
		g_Log.exitMoves.push_back( u );
		g_Log.exitPoints.push_back( to );
	};
	s.getCurrentOrderType = []( const Unit *u ) { return g_Log.orderType.count( u ) != 0 ? g_Log.orderType[u] : -1; };
	s.isDeadOrIncapacitated = []( const Unit * ) { return false; };
	s.getAttackedBuilding = []( const Unit *u ) { return g_Log.attacking.count( u ) != 0 ? g_Log.attacking[u] : 0xFFFFFFFFu; };
	s.getHarvestLoad = []( const Object * ) { return g_Log.harvestLoad; };
	s.getHarvestRate = []( const Object * ) { return g_Log.harvestRate; };
	s.getQueueLength = []( const Building * ) { return static_cast<uint32_t>( g_Log.queueLength ); };
	// Records the index only; queueLength stays as the test set it.
	s.refundQueueItem = []( Building *, uint32_t i ) { g_Log.refunds.push_back( i ); };
	s.clearQueue = []( Building * ) {
		// Counts only clears that found something: with a length of 3, the first call makes
		// queueClears 1 and a second call leaves it at 1.
		if ( g_Log.queueLength != 0 ) {
			g_Log.queueClears++;
		}
		g_Log.queueLength = 0;
	};
	s.playEffectAt = []( int32_t e, const Q_Vector & ) { g_Log.effects.push_back( e ); };
	s.playEffect = []( int32_t e, const Q_Vector &, const Q_Vector & ) { g_Log.effects.push_back( e ); };
	s.playSound3D = []( int32_t sound, const Q_Vector &, float ) {
		g_Log.sounds.push_back( sound );
		// Taken after the push, so the first sound returns 1, the second 2, and 0 is not handed
		// out.
		return static_cast<uint32_t>( g_Log.sounds.size() );
	};
	s.raiseAlert = []( int32_t kind, const Q_Vector &, const Building * ) { g_Log.alerts.push_back( kind ); };
	s.playResourceNotice = []( int32_t, bool, bool depleted ) { g_Log.notices.push_back( depleted ); };
}

} // namespace

// Stores the pointer without copying, so the rows must stay alive until TearDown restores the
// table. A null pointer with count 0 makes the table empty.
void BuildingFixture::Install( int table, DatabaseRecord *rows, uint32_t count ) {
	g_DatabaseTables[table] = rows;
	g_DatabaseTableLengths[table] = count;
}

// Marks a row present with common defaults and returns it for further changes. Call it after
// SetUp's loop over the 42 types, which would reset the effect fields to -1, and set special
// fields after it: the mine's field41 becomes 4 only because the assignment follows the 0 written
// here.
BuildingTypeRecord &BuildingFixture::MakeType( int32_t t, int32_t hitPoints ) {
	BuildingTypeRecord &r = buildingTypes[t];
	r.present = 1;
	r.field5 = 1;
	r.field7 = hitPoints;
	r.field8 = 2;	// target class
	r.field15 = 20; // sight radius
	r.field17 = 1;
	r.field26 = 10.0f; // armour
	r.field41 = 0;
	r.field43 = 100; // destruction effect and sound
	r.field44 = 101;
	r.field45 = 110; // medium damage
	r.field46 = 111;
	r.field47 = 10;	 // population capacity
	r.field48 = 120; // heavy damage
	r.field49 = 121;
	r.field74 = MODEL_PLAIN;
	return r;
}

void BuildingFixture::SetUp() {
	// Saves all the tables, not just those replaced below, so a derived fixture can Install others
	// and still have them restored.
	for ( int t = 0; t < 147; t++ ) {
		saved[t] = g_DatabaseTables[t];
		savedLengths[t] = g_DatabaseTableLengths[t];
	}
	for ( int32_t t = 0; t < 42; t++ ) {
		BuildingTypeRecord &r = buildingTypes[t];
		r.id = static_cast<uint32_t>( t );
		// The rows start zeroed and 0 is a real row number, so these fields need -1 to refer to
		// nothing.
		r.field27 = r.field28 = r.field29 = -1;
		r.field36 = -1;
		r.field50 = -1;
		r.field94 = -1;
		r.field43 = r.field44 = r.field45 = r.field46 = r.field48 = r.field49 = -1;
	}
	MakeType( HALL, 1000 );
	MakeType( BIG, 2000 );
	BuildingTypeRecord &tower = MakeType( TOWER, 400 );
	tower.field31 = 1;
	tower.field35 = 5;
	BuildingTypeRecord &mine = MakeType( MINE, 800 );
	mine.field41 = 4;
	mine.field94 = 22;
	MakeType( MANY, 500 ).field41 = 20;
	BuildingTypeRecord &none = MakeType( NONE_SLOTS, 500 );
	// A negative slot count together with a garrison flag and a capacity of 0 gives the tests a
	// type at the limits.
	none.field41 = -3;
	none.field31 = 1;
	none.field35 = 0;
	MakeType( 7, 500 ).field74 = MODEL_NO_COLLISION;
	MakeType( 8, 500 ).field74 = MODEL_NO_GROUND;
	MakeType( 9, 3 );

	for ( int32_t t = 0; t < 69; t++ ) {
		TechniqueTypeRecord &r = techniqueTypes[t];
		r.id = static_cast<uint32_t>( t );
		r.field3 = r.field5 = -1;
		r.field41 = -1;
		// 1.0 is neutral for a multiplier; the zero the rows start with would wipe out the value
		// it scales.
		r.field39 = 1.0f;
		r.field40 = 1.0f;
	}
	// 1: health x1.5; 2 replaces 1 (health x2); 3 follows 1; 4: sight x2 with weapon 3.
	techniqueTypes[1].present = 1;
	techniqueTypes[1].field40 = 1.5f;
	techniqueTypes[1].field5 = 3;
	techniqueTypes[2].present = 1;
	techniqueTypes[2].field3 = 1;
	techniqueTypes[2].field40 = 2.0f;
	techniqueTypes[3].present = 1;
	techniqueTypes[4].present = 1;
	techniqueTypes[4].field39 = 2.0f;
	techniqueTypes[4].field41 = 3;

	for ( int32_t w = 0; w < 4; w++ ) {
		weaponTypes[w].id = static_cast<uint32_t>( w );
		weaponTypes[w].present = 1;
		weaponTypes[w].field10 = w; // strike class
		weaponTypes[w].field15 = 1.0f;
	}
	for ( int32_t i = 0; i < 59; i++ ) {
		impacts[i].id = static_cast<uint32_t>( i );
	}
	// The only impact row present. MakeType gives target class 2 and weapon w has strike class w,
	// so among the four weapons only weapon 1 fits this row.
	impacts[0].present = 1;
	impacts[0].value1 = 1; // strike class 1 against target class 2
	impacts[0].value2 = 2;
	impacts[0].value3 = 300;
	impacts[0].value4 = 301;

	for ( int32_t t = 0; t < 80; t++ ) {
		UnitTypeRecord &r = unitTypes[t];
		r.id = static_cast<uint32_t>( t );
		r.field6 = r.field7 = r.field17 = -1;
		r.field27 = r.field28 = r.field29 = r.field30 = -1;
		r.field50 = r.field51 = r.field71 = -1;
	}
	for ( int32_t t : { SOLDIER, WORKER } ) {
		unitTypes[t].present = 1;
		unitTypes[t].field40 = 100;
		unitTypes[t].field13 = 10.0f;
		unitTypes[t].field14 = t;
		unitTypes[t].field45 = 12; // food and ore capacity
		unitTypes[t].field46 = 12;
	}

	Install( 24, unitTypes, 80 );
	Install( 25, buildingTypes, 42 );
	Install( 28, techniqueTypes, 69 );
	Install( 29, weaponTypes, 4 );
	Install( 84, impacts, 59 );
	// Emptied on purpose, so that no rows from elsewhere influence a test.
	Install( 83, nullptr, 0 );
	Install( 2, nullptr, 0 );

	g_Log = ServiceLog();
	g_BuildingRules = BuildingRules();
	g_UnitServices = {};
	InstallServices();
	g_WorldModelServices.createModel = CreateFakeModel;
	g_WorldModelServices.releaseModel = ReleaseFakeModel;
	g_GameClock.Clear();
	BuildSinCosTables();
	// A fixed seed makes random draws repeat from run to run.
	ReseedGameRandom( 5 );

	g_GameSetup.ResetSlots();
	g_GameOptions.gameType = 3;
	// Each player's team equals its slot, which puts players 0 and 1 on different teams.
	for ( int32_t s : { 0, 1 } ) {
		g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_HUMAN;
		g_GameSetup.slots[s].takingPart = 1;
		g_GameSetup.slots[s].team = s;
	}
	ResetPlayerConstants();
	g_PlayerServices = {};
	g_PlayerManager.Kill();
	// A failed ASSERT leaves SetUp at once; gtest then skips the test body but still runs
	// TearDown.
	ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
	g_PlayerManager.SetLocalPlayerSlot( 0 );
	ASSERT_TRUE( g_UnitManager.Init() );
	ASSERT_TRUE( g_BuildingManager.Init() );
}

void BuildingFixture::TearDown() {
	// Must come before the service tables are cleared, since buildings still alive hand their fake
	// models back through releaseModel.
	g_BuildingManager.Kill();
	g_UnitManager.Kill();
	g_PlayerManager.Kill();
	g_GameSetup.ResetSlots();
	g_GameOptions.gameType = 0;
	g_WorldModelServices = {};
	g_BuildingServices = {};
	g_UnitServices = {};
	g_BuildingRules = BuildingRules();
	// The installed rows are members of the fixture object, so the global pointers must stop
	// referring to them before it is destroyed.
	for ( int t = 0; t < 147; t++ ) {
		g_DatabaseTables[t] = saved[t];
		g_DatabaseTableLengths[t] = savedLengths[t];
	}
}

// Places the building at height 0 with the default orientation; state 0 gives one under
// construction. Tests check the result for null before using it.
Building *BuildingFixture::Create( int32_t type, int32_t owner, int32_t state, float x, float y ) {
	return g_BuildingManager.CreateBuilding( type, owner, Q_Vector( x, y, 0.0f ), Q_Quaternion(), state );
}

Unit *BuildingFixture::CreateUnit( int32_t type, int32_t player ) {
	Q_Matrix m;
	// Each unit starts at this same point, clear of a building at the default (50, 50); a test
	// that needs distance moves the unit itself.
	m.SetTranslationXYZ( 10.0f, 10.0f, 0.0f );
	return g_UnitManager.CreateUnit( type, player, m, 1.0f, -1, true );
}
