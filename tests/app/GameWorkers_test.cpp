// The worker and support orders' bindings in the sample game started headless on the executable's bindings.

#include "SampleGameFixture.h"

#include "app/GameClock.h"
#include "orders/OrderPool.h"
#include "orders/UnitOrder.h"
#include "orders/UnitState.h"
#include "world/PlayerManager.h"

#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "orders/SupportServices.h"
#include "orders/WorkerServices.h"
#include "database/UnitTypeRecord.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/Object.h"
#include "world/ObjectManager.h"


namespace {

constexpr int32_t WORKER_TYPE = 0;
constexpr int32_t ARCHER_TYPE = 2;
constexpr int32_t BRUTE_TYPE = 5;
constexpr int32_t HALL_TYPE = 0;
constexpr int32_t FARM_TYPE = 2;
constexpr int32_t TOWER_TYPE = 3;
constexpr int32_t MINE_TYPE = 9;

// Out of the world: off the live list, the proximity index and the culler, but still its player's.
bool IsOutOfTheWorld( const Unit *u ) {
	return u->listId == UnitManagerClass::LIST_STORED && !u->HasProximityEntry() && !u->IsInCullingGrid() &&
		   g_UnitManager.GetUnitByHandle( u->GetObjectHandle() ) == u;
}

bool IsInTheWorld( const Unit *u ) {
	return u->GetLimboMode() == 0 && u->listId == UnitManagerClass::LIST_ACTIVE && u->HasProximityEntry();
}

} // namespace

using GameWorkersTest = SampleGameTest;

// The bound searches on the sample level: the worker's own hall is its drop-off for both tables, a load of its
// side is found, the ore vein is an ore source, and the cost rule is on.
TEST_F( GameWorkersTest, TheWorkerSearchesAnswerOnTheSampleLevel ) {
	StartGame();
	Unit *worker = g_UnitManager.GetFirstUnitOfType( 0, WORKER_TYPE );
	ASSERT_NE( worker, nullptr );
	Building *hall = FirstBuildingOf( 0, HALL_TYPE );
	ASSERT_NE( hall, nullptr );

	const WorkerServices	   &w = g_WorkerServices;
	const SupportOrderServices &s = g_SupportOrderServices;
	ASSERT_NE( w.findNearestDropOff, nullptr );
	EXPECT_EQ( hall, w.findNearestDropOff( worker ) );
	EXPECT_EQ( hall, s.findFoodDropOff( worker ) );
	EXPECT_EQ( hall, s.findOreDropOff( worker ) );
	ASSERT_NE( w.isCostRuleOn, nullptr );
	EXPECT_TRUE( w.isCostRuleOn() );

	Object *ore = s.findOreSource( worker );
	ASSERT_NE( ore, nullptr );
	EXPECT_TRUE( ore->IsOreSource() );
	EXPECT_GT( ore->GetContainedResource(), 0.0f );

	EXPECT_EQ( nullptr, w.findNearestFoodLoad( worker ) );
	const UnitTypeRecord *type = worker->GetTypeRecord();
	ASSERT_NE( type, nullptr );
	const Q_Vector at( worker->position.x - 4.0f, worker->position.y + 2.0f, worker->position.z );
	Object		  *load = g_ObjectManager.CreateObject( type->field8 == 1 ? 33 : 34, worker->GetPlayer(), at, Q_Quaternion() );
	ASSERT_NE( load, nullptr );
	EXPECT_EQ( load, w.findNearestFoodLoad( worker ) );
	EXPECT_EQ( nullptr, w.findNearestOreLoad( worker ) );

	// the other player's worker finds its own hall, not this one
	Unit *other = g_UnitManager.GetFirstUnitOfType( 1, WORKER_TYPE );
	ASSERT_NE( other, nullptr );
	EXPECT_EQ( FirstBuildingOf( 1, HALL_TYPE ), w.findNearestDropOff( other ) );
}

// A worker sent to its farm walks to a clear spot beside a work slot (the slots lie on the footprint's edge), goes
// in for the whole seconds of the field's load over its rate under a building (15 / 1.5: 10 s, out of the world
// meanwhile), comes out with a full load of the food field the level placed under the farm, and delivers it.
TEST_F( GameWorkersTest, AWorkerHarvestsAtItsFarmAndTheFoodStoreRises ) {
	StartGame();
	Unit *worker = g_UnitManager.GetFirstUnitOfType( 0, WORKER_TYPE );
	ASSERT_NE( worker, nullptr );
	Building *farm = FirstBuildingOf( 0, FARM_TYPE );
	ASSERT_NE( farm, nullptr );
	Object *field = farm->GetLinkedObject();
	ASSERT_NE( field, nullptr ) << "the level places the farm's food field";
	const float before = field->GetContainedResource();
	EXPECT_GT( before, 0.0f );
	const uint32_t startTime = g_GameClock.GetGameTime();

	const Q_Vector start = worker->position;
	g_OrderPool.IssueHarvestBuilding( worker, farm, false, false, ISSUE_REPLACE, false );
	UnitState *state = GetUnitState( worker );
	ASSERT_NE( state, nullptr );
	ASSERT_FLOAT_EQ( field->GetHarvestLoad(), 15.0f ) << "the second of the pair under a building";
	ASSERT_FLOAT_EQ( field->GetHarvestRate(), 1.5f );
	uint32_t steps = 0;
	uint32_t inside = 0;
	for ( ; steps < 300 && worker->GetCarriedFood() <= 0.0f; steps++ ) {
		ASSERT_TRUE( RunSteps( 1 ) );
		ASSERT_EQ( state->GetCurrentOrderType(), UNITORDER_HARVEST ) << "step " << steps;
		if ( worker->GetLimboMode() != 0 ) {
			ASSERT_EQ( worker->GetLimboMode(), Building::LIMBO_WORKING );
			ASSERT_TRUE( IsOutOfTheWorld( worker ) ) << "step " << steps;
			ASSERT_TRUE( farm->IsWorkerInside( worker ) );
			ASSERT_EQ( farm->GetWorkerInsideCount(), 1u ) << "taken in once";
			inside++;
		}
	}
	ASSERT_GT( worker->GetCarriedFood(), 0.0f ) << "no load after " << steps << " steps";
	EXPECT_GE( inside, 99u ) << "ten seconds inside";
	EXPECT_LE( inside, 102u );
	EXPECT_TRUE( IsInTheWorld( worker ) ) << "back with its load";
	EXPECT_FALSE( farm->IsWorkerInside( worker ) );
	const UnitTypeRecord *type = worker->GetTypeRecord();
	ASSERT_NE( type, nullptr );
	EXPECT_FLOAT_EQ( worker->GetCarriedFood(), static_cast<float>( type->field45 ) );
	// the field gives the load and regrows at its rate under a building over the time taken
	const float grown = field->GetRegrowthRate() * static_cast<float>( g_GameClock.GetGameTime() - startTime ) / 1000.0f;
	EXPECT_GT( field->GetRegrowthRate(), 0.0f ) << "a field under a farm regrows";
	EXPECT_LT( field->GetContainedResource(), before - worker->GetCarriedFood() + grown + 1.0f );
	EXPECT_GE( field->GetContainedResource(), before - worker->GetCarriedFood() );
	EXPECT_GT( worker->position.DistanceSquared2D( start ), 1.0f ) << "the worker walked to the farm";
	// delivered: the food store rises by the load and the next trip starts in the same order
	Player *player = g_PlayerManager.GetPlayer( 0 );
	ASSERT_NE( player, nullptr );
	const uint32_t food = player->food;
	const float	   load = worker->GetCarriedFood();
	for ( steps = 0; steps < 300 && player->food == food; steps++ ) {
		ASSERT_TRUE( RunSteps( 1 ) );
	}
	EXPECT_EQ( player->food, food + static_cast<uint32_t>( load + 0.5f ) ) << "no delivery after " << steps << " steps";
	EXPECT_EQ( state->GetCurrentOrderType(), UNITORDER_HARVEST ) << "the next trip";
}

// A unit on a spot another unit holds walks to a clear one after its orders; a unit on a clear spot stays.
TEST_F( GameWorkersTest, AUnitOnAnOccupiedSpotWalksOffIt ) {
	StartGame();
	ASSERT_NE( g_WorkerServices.ensureClearPosition, nullptr );
	Unit *worker = g_UnitManager.GetFirstUnitOfType( 0, WORKER_TYPE );
	ASSERT_NE( worker, nullptr );
	UnitState *state = GetUnitState( worker );
	ASSERT_NE( state, nullptr );
	ASSERT_EQ( state->GetOrderCount(), 1u );
	g_WorkerServices.ensureClearPosition( worker );
	EXPECT_EQ( state->GetOrderCount(), 1u ) << "a clear spot issues nothing";

	Q_Matrix m;
	m.SetTranslationXYZ( worker->position.x, worker->position.y, worker->position.z );
	Unit *crowded = g_UnitManager.CreateUnit( WORKER_TYPE, 0, m, 1.0f, -1, false );
	ASSERT_NE( crowded, nullptr );
	ASSERT_TRUE( RunSteps( 1 ) );
	UnitState *crowdedState = GetUnitState( crowded );
	ASSERT_NE( crowdedState, nullptr );
	const uint32_t orders = crowdedState->GetOrderCount();
	g_BuildingServices.ensureClearPosition( crowded );
	ASSERT_EQ( crowdedState->GetOrderCount(), orders + 1u );
	EXPECT_EQ( crowdedState->GetCurrentOrderType(), UNITORDER_MOVE );
	for ( int i = 0; i < 100 && crowdedState->GetCurrentOrderType() == UNITORDER_MOVE; i++ ) {
		ASSERT_TRUE( RunSteps( 1 ) );
	}
	EXPECT_GT( crowded->position.DistanceSquared2D( worker->position ), crowded->GetRadius() * crowded->GetRadius() );
}

// A worker sent to the mine on the ore vein goes in for ten seconds, comes out with a load of ore and delivers it.
TEST_F( GameWorkersTest, AMinerMinesAtTheMineAndTheOreStoreRises ) {
	StartGame();
	Unit *worker = g_UnitManager.GetFirstUnitOfType( 0, WORKER_TYPE );
	ASSERT_NE( worker, nullptr );
	Building *mine = FirstBuildingOf( 0, MINE_TYPE );
	ASSERT_NE( mine, nullptr );
	Object *vein = mine->GetLinkedObject();
	ASSERT_NE( vein, nullptr ) << "the mine stands on the ore vein";
	const float	   before = vein->GetContainedResource();
	Player		  *player = g_PlayerManager.GetPlayer( 0 );
	const uint32_t ore = player->ore;

	g_OrderPool.IssueMineSuppliesAtBuilding( worker, mine, false, false, ISSUE_REPLACE, false );
	UnitState *state = GetUnitState( worker );
	ASSERT_NE( state, nullptr );
	uint32_t steps = 0;
	uint32_t inside = 0;
	for ( ; steps < 300 && worker->GetCarriedOre() <= 0.0f; steps++ ) {
		ASSERT_TRUE( RunSteps( 1 ) );
		ASSERT_EQ( state->GetCurrentOrderType(), UNITORDER_MINE_SUPPLIES ) << "step " << steps;
		if ( worker->GetLimboMode() != 0 ) {
			ASSERT_TRUE( IsOutOfTheWorld( worker ) && mine->IsWorkerInside( worker ) ) << "step " << steps;
			inside++;
		}
	}
	ASSERT_GT( worker->GetCarriedOre(), 0.0f ) << "no load after " << steps << " steps";
	EXPECT_GE( inside, 99u ) << "it worked inside the mine, not by hand";
	EXPECT_TRUE( IsInTheWorld( worker ) );
	const float load = worker->GetCarriedOre();
	EXPECT_FLOAT_EQ( load, static_cast<float>( worker->GetTypeRecord()->field46 ) );
	EXPECT_FLOAT_EQ( vein->GetContainedResource(), before - load );
	for ( steps = 0; steps < 300 && player->ore == ore; steps++ ) {
		ASSERT_TRUE( RunSteps( 1 ) );
	}
	EXPECT_EQ( player->ore, ore + static_cast<uint32_t>( load + 0.5f ) ) << "no delivery after " << steps << " steps";
	EXPECT_EQ( state->GetCurrentOrderType(), UNITORDER_MINE_SUPPLIES ) << "the next trip";
}

// A worker sent to a tower just placed near its base walks to it and builds it until it is complete.
TEST_F( GameWorkersTest, ABuilderCompletesABuildingUnderConstruction ) {
	StartGame();
	Unit *worker = g_UnitManager.GetFirstUnitOfType( 0, WORKER_TYPE );
	ASSERT_NE( worker, nullptr );
	Building *hall = FirstBuildingOf( 0, HALL_TYPE );
	ASSERT_NE( hall, nullptr );
	const Q_Vector at( hall->position.x + 12.0f, hall->position.y + 10.0f, hall->position.z );
	Building	  *tower = g_BuildingManager.CreateBuilding( TOWER_TYPE, 0, at, Q_Quaternion(), Building::STATE_UNDER_CONSTRUCTION );
	ASSERT_NE( tower, nullptr );
	ASSERT_TRUE( tower->IsUnderConstruction() );

	g_OrderPool.IssueConstructBuilding( worker, tower, false, false, ISSUE_REPLACE, false );
	UnitState *state = GetUnitState( worker );
	ASSERT_NE( state, nullptr );
	bool	 built = false;
	uint32_t steps = 0;
	for ( ; steps < 900 && !built; steps++ ) {
		ASSERT_TRUE( RunSteps( 1 ) );
		built = tower->IsComplete() && tower->GetHealthFraction() >= 1.0f;
	}
	ASSERT_TRUE( built ) << "after " << steps << " steps the tower is at " << tower->GetHealthFraction();
	ASSERT_TRUE( RunSteps( 2 ) );
	EXPECT_NE( state->GetCurrentOrderType(), UNITORDER_CONSTRUCT_BUILDING ) << "the order finishes";
}

// The towers take a garrison of five of their owner's soldiers: an archer walks in and leaves the world; a
// worker, whose type may not garrison, and the other player's brute are refused and stay out; released, the
// archer is back in the world and runs out of the door.
TEST_F( GameWorkersTest, AnArcherGarrisonsItsOwnersTowerAndIsReleased ) {
	StartGame();
	Unit *archer = g_UnitManager.GetFirstUnitOfType( 0, ARCHER_TYPE );
	Unit *worker = g_UnitManager.GetFirstUnitOfType( 0, WORKER_TYPE );
	Unit *brute = g_UnitManager.GetFirstUnitOfType( 1, BRUTE_TYPE );
	ASSERT_TRUE( archer != nullptr && worker != nullptr && brute != nullptr );
	Building *hall = FirstBuildingOf( 0, HALL_TYPE );
	ASSERT_NE( hall, nullptr );
	RemoveSkirmishStart();
	const Q_Vector at( hall->position.x + 12.0f, hall->position.y + 10.0f, hall->position.z );
	Building	  *tower = g_BuildingManager.CreateBuilding( TOWER_TYPE, 0, at, Q_Quaternion(), Building::STATE_COMPLETE );
	ASSERT_NE( tower, nullptr );
	EXPECT_TRUE( tower->CanGarrison( archer ) );
	EXPECT_FALSE( tower->CanGarrison( worker ) ) << "the worker's type may not garrison";
	EXPECT_FALSE( tower->CanGarrison( brute ) ) << "another player's tower";

	RemoveUnitsNear( 1, hall->position, 40.0f );
	g_OrderPool.IssueGarrisonBuilding( archer, tower, false, false, ISSUE_REPLACE, false );
	g_OrderPool.IssueGarrisonBuilding( worker, tower, false, false, ISSUE_REPLACE, false );
	for ( uint32_t steps = 0; steps < 300 && tower->GetGarrisonCount() == 0; steps++ ) {
		ASSERT_TRUE( RunSteps( 1 ) );
	}
	ASSERT_EQ( tower->GetGarrisonCount(), 1u );
	EXPECT_EQ( tower->GetGarrisonedUnit( 0 ), archer );
	EXPECT_EQ( archer->GetLimboMode(), Building::LIMBO_GARRISON );
	EXPECT_TRUE( IsOutOfTheWorld( archer ) );
	ASSERT_TRUE( RunSteps( 20 ) );
	EXPECT_EQ( tower->GetGarrisonCount(), 1u );
	EXPECT_TRUE( IsInTheWorld( worker ) );
	EXPECT_NE( GetUnitState( worker )->GetCurrentOrderType(), UNITORDER_GARRISON_BUILDING ) << "the worker gave up";

	tower->ReleaseGarrisonedUnit( 0 );
	EXPECT_EQ( tower->GetGarrisonCount(), 0u );
	EXPECT_TRUE( IsInTheWorld( archer ) );
	EXPECT_EQ( GetUnitState( archer )->GetCurrentOrderType(), UNITORDER_MOVE ) << "out of the door";
	const Q_Vector inside = archer->position;
	ASSERT_TRUE( RunSteps( 20 ) );
	EXPECT_GT( archer->position.DistanceSquared2D( inside ), 0.0f ) << "it walks again";
}
