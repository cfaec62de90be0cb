// Workers and healers on the walking fixture's map: construction, harvesting and mining orders against a
// fake set of work sites, and the healing and building suborders.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <utility>
#include <vector>

#include "database/MapTypeRecords.h"
#include "orders/OrderBuildingInterface.h"
#include "orders/WorkerServices.h"
#include "orders/WorkerSupport.h"
#include "orders/WorkerValues.h"
#include "tests/orders/WalkingFixture.h"
#include "world/BaseObject.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/WorldModel.h"

namespace {

// Doubles as "no object under the site" and as OrderBuilding's "no construction order". Add
// numbers its sites from 500 upwards, so a site's handle does not collide with it.
constexpr uint32_t NO_HANDLE = 0xFFFFFFFFu;
constexpr int32_t  WORKSHOP = 3; // built by workers, neither farm nor mine
constexpr int32_t  FARM = 4;
constexpr int32_t  MINE = 5;
constexpr int32_t  HALL = 6;	   // drop-off
constexpr int32_t  DEPOSIT = 233;  // an ore source
constexpr int32_t  FOOD_LOAD = 33; // dropped food of side 1

// A building of the fake set.
struct FakeSite {
	uint32_t			handle = 0;
	int32_t				type = WORKSHOP;
	int32_t				owner = 0;
	int32_t				state = 1; // 0 under construction, 1 complete, 2 destroyed
	float				hitPoints = 100.0f;
	float				maxHitPoints = 100.0f;
	float				fire = 0.0f;
	Q_Vector			position{ 20.0f, 20.0f, 0.0f };
	uint32_t			inside = 0;
	uint32_t			objectUnder = NO_HANDLE;
	// Links a mine to its deposit by address. GetBuildingOn looks a site up through it, while
	// objectUnder holds a handle for the opposite question, what lies under a given building.
	const Object	   *standsOn = nullptr;
	std::vector<Unit *> builders;
};

// The work sites: each works from one point 3 east of its centre.
class FakeWorksites : public OrderBuildingInterface {
public:
	// A deque, because push_back leaves references to existing elements valid. Tests keep the
	// FakeSite reference from Add, and the orders may hold Building pointers, while CreateBuilding
	// appends more sites. With a vector, growth would leave both dangling. Calling clear still
	// invalidates them, so the looping tests clear the list at the start of a case and add their
	// sites afresh.
	std::deque<FakeSite> sites;
	// CreateBuilding returns null once created has reached this number. A limit of 0 plays a full
	// building pool.
	int32_t				 createLimit = 100;
	int32_t				 created = 0;
	bool				 placementFits = true;
	int32_t				 fades = 0;
	int32_t				 gatherMoves = 0;

	// A Building pointer in these tests is really the address of a FakeSite. S and B convert
	// between the two, and the pointer must not be used as a real Building, so whatever a test
	// exercises has to reach building data through this interface.
	static FakeSite *S( const Building *b ) { return reinterpret_cast<FakeSite *>( const_cast<Building *>( b ) ); }
	static Building *B( FakeSite *s ) { return reinterpret_cast<Building *>( s ); }
	// A site at (20, 20) is worked from (23, 20). Tests that want to skip the walk create their
	// worker on exactly that point.
	static Q_Vector	 WorkPoint( const FakeSite &s ) { return Q_Vector( s.position.x + 3.0f, s.position.y, s.position.z ); }

	// The handle is 500 plus the current number of sites, so numbering restarts at 500 after the
	// list is cleared. A handle kept from before a clear would then resolve to a new site.
	FakeSite &Add( int32_t type, const Q_Vector &at, int32_t state = 1 ) {
		FakeSite s;
		s.handle = 500u + static_cast<uint32_t>( sites.size() );
		s.type = type;
		s.position = at;
		s.state = state;
		sites.push_back( s );
		return sites.back();
	}

	// A destroyed site still resolves, and IsDead is what reports its state. An unknown handle
	// gives null.
	Building *Resolve( uint32_t h ) override {
		for ( FakeSite &s : sites ) {
			if ( s.handle == h ) {
				return B( &s );
			}
		}
		return nullptr;
	}
	uint32_t  GetHandle( const Building *b ) override { return S( b )->handle; }
	bool	  IsDead( const Building *b ) override { return S( b )->state == 2; }
	bool	  IsAttackable( const Building		*) override { return true; }
	int32_t	  GetOwner( const Building *b ) override { return S( b )->owner; }
	void	  GetPosition( const Building *b, Q_Vector &out ) override { out = S( b )->position; }
	void	  RemoveMeleeAttacker( Building *, uint32_t ) override {}
	void	  RemoveRangedAttacker( Building *, uint32_t ) override {}
	bool	  HasBuilder( const Building *b, const Unit *u ) override { return std::find( S( b )->builders.begin(), S( b )->builders.end(), u ) != S( b )->builders.end(); }
	// Erases every entry of the unit and does nothing if it is not listed.
	void	  RemoveBuilder( Building *b, Unit *u ) override { std::erase( S( b )->builders, u ); }
	// Appends without looking for duplicates, so a unit added twice shows up twice. The builder
	// list test compares the whole list and would notice.
	void	  AddBuilder( Building *b, Unit *u ) override { S( b )->builders.push_back( u ); }
	void	  ReleaseWorkSlots( Building *, Unit	  *) override {}
	uint32_t  GetObjectUnder( const Building *b ) override { return S( b )->objectUnder; }
	// The hit area is a square of 2.5 to each side of the centre, edges excluded: a site at x 20
	// answers for x between 17.5 and 22.5. It is the same for every type and state, and the first
	// match in order of creation wins.
	Building *GetBuildingAt( float x, float y ) override {
		for ( FakeSite &s : sites ) {
			if ( std::fabs( s.position.x - x ) < 2.5f && std::fabs( s.position.y - y ) < 2.5f ) {
				return B( &s );
			}
		}
		return nullptr;
	}
	int32_t GetType( const Building *b ) override { return S( b )->type; }
	bool	IsComplete( const Building *b ) override { return S( b )->state == 1; }
	bool	IsUnderConstruction( const Building *b ) override { return S( b )->state == 0; }
	float	GetHealthFraction( const Building *b ) override { return S( b )->hitPoints / S( b )->maxHitPoints; }
	float	GetMaxHealth( const Building *b ) override { return S( b )->maxHitPoints; }
	// Capped at the maximum, so a repair step that overshoots still ends on exactly full health.
	void	AddHitPoints( Building *b, float a ) override { S( b )->hitPoints = std::min( S( b )->maxHitPoints, S( b )->hitPoints + a ); }
	float	GetFireValue( const Building *b ) override { return S( b )->fire; }
	// The rate is per second and negative when a fire is being put out. A rate of -20 over 100 ms
	// takes a fire of 5 down to 3, and the value stops at 0.
	void	AddFireValue( Building *b, float rate, uint32_t ms ) override {
		   S( b )->fire = std::max( 0.0f, S( b )->fire + rate * static_cast<float>( ms ) / 1000.0f );
	}
	// Ignores where the worker stands and offers slot 0 at the one work point, so several workers
	// on a site are sent to the same place.
	bool FindNearestWorkSlot( const Building *b, const Q_Vector &, bool, int32_t &index, Q_Vector &position ) override {
		index = 0;
		position = WorkPoint( *S( b ) );
		return true;
	}
	uint32_t GetWorkerInsideCount( const Building *b ) override { return S( b )->inside; }
	void	 TakeWorkerInside( Building *b, Unit	 *) override { S( b )->inside++; }
	bool	 FindPerimeterPoint( Building *b, Unit *, int32_t &index, Q_Vector &point, int32_t ) override {
		index = 0;
		point = WorkPoint( *S( b ) );
		return true;
	}
	bool GetTypeFootprint( int32_t, Q_Vector &half ) override {
		half = Q_Vector( 1.5f, 1.0f, 1.0f );
		return true;
	}
	// Tests the centre alone and leaves out the footprint, facing and type. Once a building exists
	// at a spot, a second placement on that spot no longer fits.
	bool CheckPlacement( int32_t, int32_t, const Q_Vector &p, float, float, float ) override {
		return placementFits && GetBuildingAt( p.x, p.y ) == nullptr;
	}
	// A refused creation leaves the counter and the site list untouched. A new site starts under
	// construction with 10 of its 100 hit points, which sets it apart from the complete, undamaged
	// sites that Add makes by default.
	Building *CreateBuilding( int32_t type, int32_t owner, const Q_Vector &p, const Q_Quaternion &, int32_t ) override {
		if ( created >= createLimit ) {
			return nullptr;
		}
		created++;
		FakeSite &s = Add( type, p, 0 );
		s.owner = owner;
		s.hitPoints = 10.0f;
		return B( &s );
	}
	void	  BeginFadeAt( int32_t, int32_t, const Q_Vector		 &) override { fades++; }
	// The null check on the object matters: standsOn is null for an ordinary site, so a null
	// object would otherwise match the first of them.
	Building *GetBuildingOn( const Object *o ) override {
		for ( FakeSite &s : sites ) {
			if ( s.standsOn == o && o != nullptr ) {
				return B( &s );
			}
		}
		return nullptr;
	}
	void MoveGatherPointsOutOfFootprint( Building * ) override { gatherMoves++; }
};

// The recording shell of the worker services.
struct WorkerShell {
	float				 hiddenFromX = 1000.0f; // the owner sees nothing east of this
	bool				 costRule = false;
	bool				 instantBuild = false;
	Object				*foodLoad = nullptr;
	FakeWorksites		*sites = nullptr;
	// An index into the site list, with -1 for no drop-off. It is resolved at each call, so it
	// must name an existing site whenever a worker asks.
	int32_t				 dropOff = -1; // index of the drop-off site
	// The point given for working any deposit by hand. The digging tests set it to the worker's
	// own position, so digging starts without a walk.
	Q_Vector			 depositPoint{ 0.0f, 0.0f, 0.0f };
	int32_t				 clearMoves = 0;
	std::vector<int32_t> effects;
	std::vector<int32_t> notices;
};

// The service lambdas capture nothing and reach the running test through this object. SetUp
// replaces it for every test, so recorded notices and effects do not carry over.
WorkerShell s_Shell;

void InstallShell() {
	WorkerServices &w = g_WorkerServices;
	// Emptied first, so that a service which is not set below does not linger from earlier use.
	w = {};
	w.isCostRuleOn = []() { return s_Shell.costRule; };
	w.isInstantBuildOn = []() { return s_Shell.instantBuild; };
	w.isPointVisible = []( int32_t, float x, float ) { return x < s_Shell.hiddenFromX; };
	// Returns the load whatever its distance, which leaves the limit of 15 to the order being
	// tested.
	w.findNearestFoodLoad = []( Unit * ) { return s_Shell.foodLoad; };
	w.findNearestDropOff = []( Unit * ) -> Building * {
		return s_Shell.dropOff >= 0 ? FakeWorksites::B( &s_Shell.sites->sites[s_Shell.dropOff] ) : nullptr;
	};
	w.findObjectPerimeterPoint = []( Unit *, Object *, int32_t &index, Q_Vector &point, int32_t ) {
		index = 0;
		point = s_Shell.depositPoint;
		return true;
	};
	w.ensureClearPosition = []( Unit * ) { s_Shell.clearMoves++; };
	// Adds 100 to the notice number, so a recorded value shows that the notice went through this
	// lookup on its way to playNotice.
	w.getSideNotice = []( const Unit *, int32_t notice ) { return 100 + notice; };
	// The same limit of 50 for either value of the flag. The deposit tests choose their amounts
	// around it.
	w.getResourceLowThreshold = []( bool ) { return 50.0f; };
	w.playNotice = []( int32_t id ) { s_Shell.notices.push_back( id ); };
	w.playEffectOnUnit = []( int32_t effect, Unit *, const Q_Vector & ) { s_Shell.effects.push_back( effect ); };
}

// Adds the building side to the walking fixture: the fake sites, the worker services, four
// building types and two object types. The tables and globals it redirects point into the fixture
// itself, so TearDown has to detach them before the object goes.
class WorkerFixture : public WalkingFixture {
protected:
	FakeWorksites	   sites;
	BuildingTypeRecord buildingTypes[WorkerValues::NUM_BUILDING_TYPES] = {};
	DatabaseRecord	  *savedTypes = nullptr;
	uint32_t		   savedTypesLength = 0;

	void SetUp() override {
		// A fatal failure in the base SetUp returns from that function alone. Without this wrapper
		// the code below would carry on with a half-built fixture.
		ASSERT_NO_FATAL_FAILURE( WalkingFixture::SetUp() );
		s_Shell = WorkerShell();
		// Has to follow the reset above, which sets this pointer back to null.
		s_Shell.sites = &sites;
		InstallShell();
		g_OrderBuildings = &sites;
		// These four records are the ones marked present; the rest of the table stays zeroed.
		// field20 is the food price that the cost test relies on: 80 food becomes 30.
		for ( int32_t t : { WORKSHOP, FARM, MINE, HALL } ) {
			BuildingTypeRecord &r = buildingTypes[t];
			r.present = 1;
			r.field16 = 1;
			r.field19 = 2;
			r.field20 = 50;
			r.field21 = 20;
		}
		// One flag for each of three types. The workshop gets none, so a worker that finishes one
		// has no harvest or mine to go on to.
		buildingTypes[FARM].field38 = 1;
		buildingTypes[MINE].field66 = 1;
		buildingTypes[HALL].field37 = 1;
		// The table and its length are saved as a pair before being replaced, and TearDown puts
		// both back.
		savedTypes = g_DatabaseTables[WorkerValues::TABLE_BUILDING_TYPES];
		savedTypesLength = g_DatabaseTableLengths[WorkerValues::TABLE_BUILDING_TYPES];
		g_DatabaseTables[WorkerValues::TABLE_BUILDING_TYPES] = buildingTypes;
		g_DatabaseTableLengths[WorkerValues::TABLE_BUILDING_TYPES] = WorkerValues::NUM_BUILDING_TYPES;
		// The build rate of 10 is per second, so a step of 100 ms mends 1 hit point. The
		// extinguish rate of 20 likewise takes 2 off a fire.
		UnitTypeRecord &worker = types[WORKER];
		worker.field95 = 1;	 // builds
		worker.field96 = 1;	 // load multiplier
		worker.field97 = 20; // extinguish rate
		worker.field42 = 10; // build rate
		// The handle pools come up before the object manager and go down after it, so they are
		// there for as long as objects exist.
		g_ObjectHandlePools.Init();
		ASSERT_TRUE( g_ObjectManager.Init() );
		// A load of 10 dug at 5 per second comes to 0.5 per step of 100 ms, and so to twenty steps
		// for a full load.
		ObjectTypeValues ore = MakeObjectTypeValues();
		ore.resourceKind = 1;
		ore.harvestLoad[0] = 10.0f;
		ore.harvestRate[0] = 5.0f;
		ore.maximumResource = 1000.0f;
		DefineObjectType( DEPOSIT, &ore );
		ObjectTypeValues food = MakeObjectTypeValues();
		food.resourceKind = 0;
		food.maximumResource = 1000.0f;
		DefineObjectType( FOOD_LOAD, &food );
	}
	void TearDown() override {
		// The base fixture is torn down first, while the building interface, the services and the
		// type table are still in place for anything that its cleanup calls.
		WalkingFixture::TearDown();
		g_ObjectManager.Kill();
		ClearObjectTypes();
		g_ObjectHandlePools.Kill();
		g_DatabaseTables[WorkerValues::TABLE_BUILDING_TYPES] = savedTypes;
		g_DatabaseTableLengths[WorkerValues::TABLE_BUILDING_TYPES] = savedTypesLength;
		g_WorkerServices = {};
		g_OrderBuildings = nullptr;
	}

	// Returns null if the unit could not be created. The radius is set by hand so that distances
	// do not depend on the type record.
	Unit *Worker( float x, float y, int32_t player = 0 ) {
		Unit *u = Create( WORKER, player, x, y );
		if ( u != nullptr ) {
			u->collisionRadius = 0.5f;
		}
		return u;
	}
	// The amount is set after creation and so replaces whatever the type gave the object. Null if
	// creation failed.
	static Object *Place( int32_t type, float x, float y, float amount ) {
		Object *o = g_ObjectManager.CreateObject( type, 9, Q_Vector( x, y, 0.0f ), Q_Quaternion() );
		if ( o != nullptr ) {
			o->SetContainedResource( amount );
		}
		return o;
	}
	static Q_Matrix PlacementAt( float x, float y ) {
		Q_Matrix m;
		m.SetRotationTranslation( Q_Quaternion(), Q_Vector( x, y, 0.0f ) );
		return m;
	}
	// Checks the order type before reading its data, so an idle or harvesting unit yields
	// NO_HANDLE instead of another order's contents.
	static uint32_t OrderBuilding( const Unit *u ) {
		UnitOrder *o = State( u )->GetCurrentOrder();
		return o != nullptr && o->type == UNITORDER_CONSTRUCT_BUILDING ? o->GetDataBuildingID() : NO_HANDLE;
	}
};

// Both orders carry a placement and no building handle. Within one step the first worker creates
// the site, and the second finds the spot taken and must adopt that site's handle instead of
// failing or creating another.
TEST_F( WorkerFixture, TwoWorkersGivenTheSamePlacementRaiseOneBuildingAndTheSecondJoinsIt ) {
	Unit *first = Worker( 18.0f, 18.0f );
	Unit *second = Worker( 22.0f, 18.0f );
	ASSERT_NE( nullptr, second );
	g_OrderPool.IssueConstructBuildingAt( first, WORKSHOP, PlacementAt( 20.0f, 20.0f ), false, false, ISSUE_REPLACE, false );
	g_OrderPool.IssueConstructBuildingAt( second, WORKSHOP, PlacementAt( 20.0f, 20.0f ), false, false, ISSUE_REPLACE, false );
	Run();
	ASSERT_EQ( 1, sites.created );
	EXPECT_EQ( 1, sites.fades );
	EXPECT_EQ( 1, sites.gatherMoves );
	EXPECT_EQ( sites.sites[0].handle, OrderBuilding( first ) );
	EXPECT_EQ( sites.sites[0].handle, OrderBuilding( second ) );
	// Both then walk to the site's work point and build it up.
	Run( 2 );
	EXPECT_EQ( UNITSUBORDER_WALK_TO_BUILDING_POINT, SuborderType( second ) );
}

TEST_F( WorkerFixture, ASitePartlyInTheFogIsWalkedToBeforeAnythingIsCreated ) {
	Unit *u = Worker( 14.0f, 20.0f );
	s_Shell.hiddenFromX = 21.0f; // the east corners at x 22 are not seen
	g_OrderPool.IssueConstructBuildingAt( u, WORKSHOP, PlacementAt( 20.0f, 20.0f ), false, false, ISSUE_REPLACE, false );
	Run();
	EXPECT_EQ( 0, sites.created );
	ASSERT_EQ( UNITSUBORDER_REVEAL_BUILDING_SITE, SuborderType( u ) );
	EXPECT_EQ( WORKSHOP, State( u )->GetCurrentSuborder()->GetDataBuildingType() );
	Run( 3 );
	EXPECT_EQ( 0, sites.created ) << "nothing is placed while the suborder walks";
	s_Shell.hiddenFromX = 1000.0f;
	// Ends the walk by hand in place of an arrival. With the fog lifted, the order's next step
	// looks at the site again and creates the building.
	State( u )->FinishSuborder( nullptr );
	Run();
	EXPECT_EQ( 1, sites.created );
}

// The costs under the cost rule: spent only when the building exists.
TEST_F( WorkerFixture, TheCostRuleChargesOnlyForABuildingThatWasCreated ) {
	struct Case {
		const char *name;
		uint32_t	food;
		int32_t		createLimit;
		int32_t		created;
		uint32_t	foodAfter;
		int32_t		orderAfter;
	};
	const Case cases[] = {
		{ "paid", 80, 100, 1, 30, UNITORDER_CONSTRUCT_BUILDING },
		{ "short of food", 40, 100, 0, 40, UNITORDER_IDLE },
		{ "building pool full", 80, 0, 0, 80, UNITORDER_IDLE },
	};
	// The price is 50 food. With 80 the worker pays and 30 remain; with 40 nothing is created or
	// charged; with 80 and a limit of 0 the creation itself fails, and the full 80 must still be
	// there.
	s_Shell.costRule = true;
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		// The site from the previous case would block the same placement, and the counter is what
		// CreateBuilding compares with the limit, so both start over.
		sites.sites.clear();
		sites.created = 0;
		sites.createLimit = c.createLimit;
		Player *p = g_PlayerManager.GetPlayer( 0 );
		p->food = c.food;
		// Plenty of ore, so food alone decides the outcome.
		p->ore = 100;
		p->foodCapacity = 1000;
		Unit *u = Worker( 14.0f, 20.0f );
		g_OrderPool.IssueConstructBuildingAt( u, WORKSHOP, PlacementAt( 20.0f, 20.0f ), false, false, ISSUE_REPLACE, false );
		Run();
		EXPECT_EQ( c.created, sites.created );
		EXPECT_EQ( c.foodAfter, p->food );
		EXPECT_EQ( c.orderAfter, OrderType( u ) );
		g_UnitManager.DeleteUnit( u );
	}
}

TEST_F( WorkerFixture, BadPlacementsIssueNothing ) {
	Unit	*u = Worker( 14.0f, 20.0f );
	Q_Matrix nan = PlacementAt( 20.0f, 20.0f );
	// NaN makes every ordered comparison false, so a check that merely looks for values below 0 or
	// above 64 would let it through.
	nan.m[12] = std::numeric_limits<float>::quiet_NaN();
	g_OrderPool.IssueConstructBuildingAt( u, -1, PlacementAt( 20.0f, 20.0f ), false, false, ISSUE_REPLACE, false );
	g_OrderPool.IssueConstructBuildingAt( u, 42, PlacementAt( 20.0f, 20.0f ), false, false, ISSUE_REPLACE, false );
	g_OrderPool.IssueConstructBuildingAt( u, WORKSHOP, nan, false, false, ISSUE_REPLACE, false );
	// off the 64 x 64 ground, however far
	for ( const auto &[x, y] : { std::pair{ 1e30f, 1e30f }, std::pair{ -1e30f, 20.0f }, std::pair{ 64.5f, 20.0f }, std::pair{ 20.0f, -0.5f } } ) {
		g_OrderPool.IssueConstructBuildingAt( u, WORKSHOP, PlacementAt( x, y ), false, false, ISSUE_REPLACE, false );
	}
	// The whole order list is compared, so a rejected order that was merely queued behind the idle
	// one would also fail here.
	EXPECT_EQ( std::vector<int32_t>{ UNITORDER_IDLE }, Orders( u ) );
	g_OrderPool.IssueConstructBuildingAt( u, WORKSHOP, PlacementAt( 64.0f, 20.0f ), false, false, ISSUE_REPLACE, false );
	EXPECT_EQ( UNITORDER_CONSTRUCT_BUILDING, OrderType( u ) ) << "the edge is on the ground";
}

// A damaged building is repaired to full health; then a player's worker with nothing queued moves on.
TEST_F( WorkerFixture, RepairFinishesAtFullHealthAndHandsAPlayersWorkerOn ) {
	struct Case {
		bool	computer;
		int32_t next;
	};
	for ( const Case &c : { Case{ false, UNITORDER_HARVEST }, Case{ true, UNITORDER_IDLE } } ) {
		SCOPED_TRACE( c.computer ? "computer" : "player" );
		sites.sites.clear();
		FakeSite &farm = sites.Add( FARM, Q_Vector( 20.0f, 20.0f, 0.0f ) );
		farm.hitPoints = 99.0f;
		g_PlayerManager.GetPlayer( 0 )->computer = c.computer;
		Unit *u = Worker( 23.0f, 20.0f );
		g_OrderPool.IssueConstructBuilding( u, farm.handle, false, false, ISSUE_REPLACE, false );
		Run();
		EXPECT_EQ( UNITSUBORDER_CONSTRUCT_BUILDING, SuborderType( u ) );
		ASSERT_TRUE( RunUntil( [&] { return OrderType( u ) != UNITORDER_CONSTRUCT_BUILDING; }, 10 ) );
		EXPECT_FLOAT_EQ( 100.0f, farm.hitPoints );
		EXPECT_EQ( c.next, OrderType( u ) );
		g_UnitManager.DeleteUnit( u );
	}
	// The player record is shared state, so the flag is put back after the computer case.
	g_PlayerManager.GetPlayer( 0 )->computer = false;
}

// One building step on a damaged complete building: the instant switch and a fire fought first.
TEST_F( WorkerFixture, ARepairStepMendsByRateOrAtOnceAndFightsAFireFirst ) {
	struct Case {
		const char *name;
		bool		instant;
		float		fire;
		float		hitPoints;
		float		fireAfter;
	};
	const Case cases[] = {
		{ "rate", false, 0.0f, 51.0f, 0.0f },
		{ "instant", true, 0.0f, 100.0f, 0.0f },
		{ "burning", true, 5.0f, 50.0f, 3.0f },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		sites.sites.clear();
		FakeSite &b = sites.Add( WORKSHOP, Q_Vector( 20.0f, 20.0f, 0.0f ) );
		b.hitPoints = 50.0f;
		b.fire = c.fire;
		s_Shell.instantBuild = c.instant;
		Unit *u = Worker( 23.0f, 20.0f );
		// The last argument is -1 because no order was issued here. The heal order test passes its
		// order's pool index in the same place.
		g_SuborderPool.IssueConstructBuildingSuborder( u, b.handle, false, false, ISSUE_REPLACE, false, -1 );
		State( u )->GetCurrentSuborder()->ProcessSuborder();
		EXPECT_FLOAT_EQ( c.hitPoints, b.hitPoints );
		EXPECT_FLOAT_EQ( c.fireAfter, b.fire );
		g_UnitManager.DeleteUnit( u );
	}
}

TEST_F( WorkerFixture, ABuildingUnderConstructionKeepsItsWorkerOnTheBuilderList ) {
	FakeSite &b = sites.Add( WORKSHOP, Q_Vector( 20.0f, 20.0f, 0.0f ), 0 );
	Unit	 *u = Worker( 23.0f, 20.0f );
	g_OrderPool.IssueConstructBuilding( u, b.handle, false, false, ISSUE_REPLACE, false );
	Run( 3 );
	// Three steps, yet one entry: the worker must not be added again on each step.
	EXPECT_EQ( std::vector<Unit *>{ u }, b.builders );
	EXPECT_FLOAT_EQ( 100.0f, b.hitPoints ) << "progress is the building's own";
	// Destroys the site under the worker. The order has to end and take the worker off the builder
	// list, or the list would keep a pointer to a unit that has left.
	b.state = 2;
	Run( 2 );
	EXPECT_EQ( UNITORDER_IDLE, OrderType( u ) );
	EXPECT_TRUE( b.builders.empty() );
}

TEST_F( WorkerFixture, AHarvestOnAnEmptyFarmAbortsAndMovesALoneWorkerClear ) {
	Object	 *site = Place( DEPOSIT, 20.0f, 20.0f, 0.0f );
	FakeSite &farm = sites.Add( FARM, Q_Vector( 20.0f, 20.0f, 0.0f ) );
	// Ties the farm to the emptied deposit beneath it, which is where the harvest finds that
	// nothing is left.
	farm.objectUnder = site->GetHandleWord();
	Unit *u = Worker( 14.0f, 20.0f );
	g_OrderPool.IssueHarvestBuilding( u, farm.handle, false, false, ISSUE_REPLACE, false );
	Run();
	EXPECT_EQ( UNITORDER_IDLE, OrderType( u ) );
	EXPECT_EQ( 1, s_Shell.clearMoves );
}

// A dropped food load within 15 is fetched before the first trip to the farm; one farther is not.
TEST_F( WorkerFixture, ADroppedFoodLoadWithinFifteenIsFetchedFirst ) {
	struct Case {
		float	distance;
		int32_t suborder;
	};
	for ( const Case &c : { Case{ 14.0f, UNITSUBORDER_WALK_TO_CLEAR_POINT }, Case{ 16.0f, UNITSUBORDER_WALK_TO_BUILDING_POINT } } ) {
		SCOPED_TRACE( c.distance );
		sites.sites.clear();
		FakeSite &farm = sites.Add( FARM, Q_Vector( 50.0f, 10.0f, 0.0f ) );
		Unit	 *u = Worker( 10.0f, 10.0f );
		// Placed straight north of the worker, so the offset in y is the distance. The farm is 40
		// away, well beyond either load.
		s_Shell.foodLoad = Place( FOOD_LOAD, 10.0f, 10.0f + c.distance, 7.0f );
		g_OrderPool.IssueHarvestBuilding( u, farm.handle, false, false, ISSUE_REPLACE, false );
		Run();
		EXPECT_EQ( c.suborder, SuborderType( u ) );
		g_UnitManager.DeleteUnit( u );
		g_ObjectManager.DeleteObject( s_Shell.foodLoad );
		// Cleared along with the object, because the service would otherwise hand a deleted load
		// to the next worker.
		s_Shell.foodLoad = nullptr;
	}
}

// The carried amount plus 0.5, truncated, reaches the stock; the next trip starts at once.
TEST_F( WorkerFixture, ADeliveryRoundsTheCarriedLoadHalfUp ) {
	struct Case {
		float	 carried;
		uint32_t added;
	};
	for ( const Case &c : { Case{ 9.5f, 10u }, Case{ 9.4f, 9u } } ) {
		SCOPED_TRACE( c.carried );
		sites.sites.clear();
		FakeSite &farm = sites.Add( FARM, Q_Vector( 45.0f, 10.0f, 0.0f ) );
		sites.Add( HALL, Q_Vector( 20.0f, 20.0f, 0.0f ) );
		// The farm was added first and has index 0, so the hall is 1. The worker starts on the
		// hall's work point and can deliver without walking.
		s_Shell.dropOff = 1;
		Player *p = g_PlayerManager.GetPlayer( 0 );
		p->food = 0;
		p->foodCapacity = 1000;
		Unit *u = Worker( 23.0f, 20.0f );
		u->SetCarriedFood( c.carried );
		g_OrderPool.IssueHarvestBuilding( u, farm.handle, false, false, ISSUE_REPLACE, false );
		// Stops on the step in which the stock changes, so the checks below see the worker just
		// after delivery. 9.5 plus 0.5 gives 10, while 9.4 plus 0.5 gives 9.9 and is cut to 9.
		ASSERT_TRUE( RunUntil( [&] { return p->food != 0; }, 10 ) );
		EXPECT_EQ( c.added, p->food );
		EXPECT_EQ( 0.0f, u->GetCarriedFood() );
		EXPECT_EQ( UNITORDER_HARVEST, OrderType( u ) );
		EXPECT_EQ( UNITSUBORDER_WALK_TO_BUILDING_POINT, SuborderType( u ) ) << "back to the farm";
		g_UnitManager.DeleteUnit( u );
	}
}

// Each step digs the deposit's rate over 100 ms times the worker's load multiplier, up to the load times the
// multiplier: twenty steps whatever the multiplier.
TEST_F( WorkerFixture, DiggingByHandFillsTheLoadInTwentySteps ) {
	for ( int32_t multiplier : { 1, 2 } ) {
		SCOPED_TRACE( multiplier );
		types[WORKER].field96 = multiplier;
		const float m = static_cast<float>( multiplier );
		Object	   *deposit = Place( DEPOSIT, 20.0f, 20.0f, 100.0f );
		Unit	   *u = Worker( 21.0f, 20.0f );
		s_Shell.depositPoint = u->position;
		// The worker's player is made the local one, so that the empty notice list below says
		// something about the deposit. It ends at 90 or 80, above the low limit of 50.
		g_PlayerManager.SetLocalPlayerSlot( 0 );
		g_OrderPool.IssueMineSupplies( u, deposit->GetHandleWord(), false, false, ISSUE_REPLACE, false );
		Run(); // starts the digging animation
		std::vector<float> loads;
		for ( int32_t i = 0; i < 20; i++ ) {
			Run();
			loads.push_back( u->GetCarriedOre() );
		}
		EXPECT_FLOAT_EQ( 0.5f * m, loads[0] );
		// After nineteen steps the load is 9.5 times the multiplier, so it is the twentieth step
		// that fills it.
		EXPECT_LT( loads[18], 10.0f * m );
		EXPECT_FLOAT_EQ( 10.0f * m, loads[19] );
		EXPECT_FLOAT_EQ( 100.0f - 10.0f * m, deposit->GetContainedResource() );
		Run();
		EXPECT_FLOAT_EQ( 10.0f * m, u->GetCarriedOre() ) << "a full load is not dug further";
		EXPECT_TRUE( s_Shell.notices.empty() );
		g_UnitManager.DeleteUnit( u );
		g_ObjectManager.DeleteObject( deposit );
	}
}

TEST_F( WorkerFixture, ADepositDugBelowOneRunsOutWithItsNotices ) {
	Object *deposit = Place( DEPOSIT, 20.0f, 20.0f, 50.7f );
	Unit   *u = Worker( 21.0f, 20.0f );
	s_Shell.depositPoint = u->position;
	g_PlayerManager.SetLocalPlayerSlot( 0 );
	g_OrderPool.IssueMineSupplies( u, deposit->GetHandleWord(), false, false, ISSUE_REPLACE, false );
	// The first step starts the animation and the second digs 0.5, leaving 50.2, still above the
	// limit of 50. The next step leaves 49.7 and brings the low notice.
	Run( 2 );
	EXPECT_NEAR( 50.2f, deposit->GetContainedResource(), 1e-4f );
	EXPECT_TRUE( s_Shell.notices.empty() );
	Run();
	EXPECT_EQ( std::vector<int32_t>{ 100 + WORKER_NOTICE_ORE_LOW }, s_Shell.notices );
	// One more step of 0.5 leaves 0.9, which is below 1 and has to be written off to exactly 0.
	deposit->SetContainedResource( 1.4f );
	Run();
	EXPECT_EQ( 0.0f, deposit->GetContainedResource() ) << "below 1 the deposit is empty";
	EXPECT_EQ( 100 + WORKER_NOTICE_ORE_EXHAUSTED, s_Shell.notices.back() );
}

TEST_F( WorkerFixture, AMinersUnfinishedMineIsBuiltFirst ) {
	Object	 *deposit = Place( DEPOSIT, 20.0f, 20.0f, 100.0f );
	FakeSite &mine = sites.Add( MINE, Q_Vector( 20.0f, 20.0f, 0.0f ), 0 );
	// This link is how the mining order discovers the unfinished mine on its deposit. Construction
	// then goes in front, and the mining order stays queued behind it.
	mine.standsOn = deposit;
	Unit *u = Worker( 14.0f, 20.0f );
	g_OrderPool.IssueMineSupplies( u, deposit->GetHandleWord(), false, false, ISSUE_REPLACE, false );
	Run();
	const std::vector<int32_t> expected = { UNITORDER_CONSTRUCT_BUILDING, UNITORDER_MINE_SUPPLIES, UNITORDER_IDLE };
	EXPECT_EQ( expected, Orders( u ) );
	EXPECT_EQ( mine.handle, OrderBuilding( u ) );
}

/*
===============================================================================

	Healing

===============================================================================
*/

class HealFixture : public WorkerFixture {
protected:
	// Must match the interval given to the healer's type in SetUp, because PassInterval works out
	// its number of steps from it.
	static constexpr float INTERVAL_SECONDS = 2.0f;

	void SetUp() override {
		ASSERT_NO_FATAL_FAILURE( WorkerFixture::SetUp() );
		UnitTypeRecord &healer = types[BIG];
		healer.field65 = 1;	 // heals
		healer.field53 = 2;	 // every 2 s
		healer.field54 = 10; // by 10
		healer.field73 = 3.0f;
		healer.field93 = WALK;
		healer.field111 = 30.0f;
		// Runs over every type, the healer included, so that no unit picks up new work by itself
		// and disturbs the orders under test.
		for ( UnitTypeRecord &t : types ) {
			t.field70 = 0; // no worker follow-ups
		}
		// Computed again now that the type records hold their new values.
		g_UnitManager.ComputeMoveSpeedStatistics();
	}
	Unit *Healer( float x, float y ) {
		Unit *u = Create( BIG, 0, x, y );
		if ( u != nullptr ) {
			u->collisionRadius = 0.5f;
			// Needed for the test in which the healer is its own patient.
			u->SetCanBeHealed( true );
		}
		return u;
	}
	// A soldier that may be healed (and does not heal itself).
	Unit *Patient( float x, float y ) {
		Unit *u = At( x, y );
		if ( u != nullptr ) {
			u->SetCanBeHealed( true );
		}
		return u;
	}
	// Past the first interval, so a heal is due at once.
	void PassInterval() { Run( static_cast<int32_t>( INTERVAL_SECONDS * 10.0f ) + 1 ); }
};

TEST_F( HealFixture, AHealerHealingItselfHealsAtOnceWithoutWalkingOncePerInterval ) {
	Unit *h = Healer( 20.0f, 20.0f );
	// Runs 21 steps of 100 ms, or 2.1 s, just over the interval of 2 s. The health is lowered
	// afterwards, so the wait itself cannot change it.
	PassInterval();
	h->SetHealth( 50.0f );
	const Q_Vector start = h->position;
	g_SuborderPool.IssueHealUnitSuborder( h, h, false, false, ISSUE_REPLACE, false, -1 );
	Run();
	EXPECT_FLOAT_EQ( 60.0f, h->GetHealth() );
	EXPECT_EQ( std::vector<int32_t>{ 155 }, s_Shell.effects );
	// Ten steps make 1 s, half the interval, so a second heal is not yet due.
	Run( 10 );
	EXPECT_FLOAT_EQ( 60.0f, h->GetHealth() ) << "not again within the interval";
	EXPECT_LT( start.DistanceSquared2D( h->position ), 1e-6f );
}

TEST_F( HealFixture, APatientAtFullHealthEndsTheHealAtOnce ) {
	Unit *h = Healer( 20.0f, 20.0f );
	Unit *p = Patient( 21.5f, 20.0f );
	PassInterval();
	g_SuborderPool.IssueHealUnitSuborder( h, p, false, false, ISSUE_REPLACE, false, -1 );
	// A single direct step. The patient is in reach and a heal is due, so full health is the one
	// reason left for the suborder to end without an effect.
	State( h )->GetCurrentSuborder()->ProcessSuborder();
	EXPECT_EQ( 0u, State( h )->GetSuborderCount() );
	EXPECT_TRUE( s_Shell.effects.empty() );
}

TEST_F( HealFixture, AHealOrderOnAPatientInReachHealsOnceAndEnds ) {
	Unit *h = Healer( 20.0f, 20.0f );
	Unit *p = Patient( 21.5f, 20.0f );
	PassInterval();
	p->SetHealth( 40.0f );
	g_OrderPool.IssueHealUnit( h, p, false, false, ISSUE_REPLACE, false );
	// Issued by hand with the order's pool index, which ties it to the heal order, so that the end
	// of the suborder can also end the order.
	g_SuborderPool.IssueHealUnitSuborder( h, p, false, false, ISSUE_REPLACE, false, State( h )->GetCurrentOrder()->poolIndex );
	// Up to 60 steps is 6 s, long enough for further heals. A patient at 50 with one effect
	// recorded therefore shows that the order ended after its first heal.
	ASSERT_TRUE( RunUntil( [&] { return OrderType( h ) == UNITORDER_IDLE; }, 60 ) );
	EXPECT_FLOAT_EQ( 50.0f, p->GetHealth() );
	EXPECT_EQ( 1u, s_Shell.effects.size() );
}

TEST_F( HealFixture, AHealerFarFromItsPatientMovesIntoRangeFirst ) {
	Unit *h = Healer( 10.0f, 10.0f );
	Unit *p = Patient( 20.0f, 10.0f );
	PassInterval();
	p->SetHealth( 40.0f );
	g_SuborderPool.IssueHealUnitSuborder( h, p, false, false, ISSUE_REPLACE, false, -1 );
	Run();
	EXPECT_EQ( UNITSUBORDER_MOVE_INTO_HEAL_RANGE, SuborderType( h ) );
	ASSERT_TRUE( RunUntil( [&] { return p->GetHealth() > 40.0f; }, 100 ) );
	// The run stops on the step of the heal, so this is the distance it was given from: two radii
	// of 0.5, the healer's range of 3 and a small tolerance. The walk began at a distance of 10.
	EXPECT_LE( h->position.Distance2D( p->position ), 1.0f + 3.0f + 1e-3f );
}

} // namespace
