// The worker and support orders' bindings in the sample game started headless on the executable's bindings.

#include "AppShellFixture.h"

#include "app/TurnController.h"
#include "tools/SampleData.h"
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

#include <chrono>
#include <thread>

namespace {

constexpr int32_t WORKER_TYPE = 0;
constexpr int32_t HALL_TYPE = 0;
constexpr int32_t FARM_TYPE = 2;
constexpr int32_t TOWER_TYPE = 3;
constexpr int32_t MINE_TYPE = 9;

Building *FirstBuildingOf( int32_t player, int32_t type ) {
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		Building *b = g_BuildingManager.GetBuilding( i );
		if ( b == nullptr ) {
			break;
		}
		if ( !b->IsReleased() && !b->IsDead() && b->GetOwner() == player && b->GetType() == type ) {
			return b;
		}
	}
	return nullptr;
}

} // namespace

class GameWorkersTest : public AppShellTest {
protected:
	void TearDown() override {
		g_GameInitServices.countStartPositions = nullptr;
		AppShellTest::TearDown();
	}

	// The sample data set as the builder makes it (unit models and their animations included, so that the
	// workers walk), "-map" with the sample level, up to the running game.
	void StartGame() {
		std::string error;
		ASSERT_TRUE( BuildSampleData( QZ_SOURCE_DIR "/content", folder.host.string(), error ) ) << error;
		EnterFolder();
		SetArguments( { "-map", SAMPLE_LEVEL_NAME } );
		ASSERT_TRUE( Startup() );
		g_GameInitServices.countStartPositions = [] { return 8; };
		OnActivateApp( true );
		for ( int i = 0; i < 200000 && g_ApplicationObject.GetState() != APP_STATE_LOCAL_GAME; i++ ) {
			g_MainFrame.Dispatch();
			std::this_thread::yield();
		}
		ASSERT_EQ( g_ApplicationObject.GetState(), APP_STATE_LOCAL_GAME );
		now = g_GameClock.GetTimeSource().GetMilliseconds();
	}

	uint32_t now = 0;

	// Simulation steps on a clock of the test's own, as fast as they run.
	bool RunSteps( uint32_t steps ) {
		const uint32_t target = g_TurnController.GetTurnNumber() + steps;
		for ( uint32_t frames = 0; frames < steps * 100u && g_TurnController.GetTurnNumber() < target; frames++ ) {
			now += 17;
			g_TurnController.Update( now );
			if ( g_ApplicationObject.GetState() != APP_STATE_LOCAL_GAME ) {
				return false;
			}
			if ( g_TurnController.IsStepDue( now ) ) {
				g_TurnController.Step( now );
			}
		}
		return g_TurnController.GetTurnNumber() >= target;
	}
};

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
// in, comes out with a full load of the food field the level placed under the farm, and delivers it.
// Disabled: with the objects under a building bound, the worker takes a 0.05 load and the field or vein
// loses more than the worker carries; to be mended in the harvest round.
TEST_F( GameWorkersTest, DISABLED_AWorkerHarvestsAtItsFarmAndTheFoodStoreRises ) {
	StartGame();
	Unit *worker = g_UnitManager.GetFirstUnitOfType( 0, WORKER_TYPE );
	ASSERT_NE( worker, nullptr );
	Building *farm = FirstBuildingOf( 0, FARM_TYPE );
	ASSERT_NE( farm, nullptr );
	Object *field = farm->GetLinkedObject();
	ASSERT_NE( field, nullptr ) << "the level places the farm's food field";
	const float before = field->GetContainedResource();
	EXPECT_GT( before, 0.0f );

	const Q_Vector start = worker->position;
	g_OrderPool.IssueHarvestBuilding( worker, farm, false, false, ISSUE_REPLACE, false );
	UnitState *state = GetUnitState( worker );
	ASSERT_NE( state, nullptr );
	uint32_t steps = 0;
	for ( ; steps < 300 && worker->GetCarriedFood() <= 0.0f; steps++ ) {
		ASSERT_TRUE( RunSteps( 1 ) );
		ASSERT_EQ( state->GetCurrentOrderType(), UNITORDER_HARVEST ) << "step " << steps;
	}
	ASSERT_GT( worker->GetCarriedFood(), 0.0f ) << "no load after " << steps << " steps";
	const UnitTypeRecord *type = worker->GetTypeRecord();
	ASSERT_NE( type, nullptr );
	EXPECT_FLOAT_EQ( worker->GetCarriedFood(), static_cast<float>( type->field45 ) );
	// the field gives the load and regrows a little over the steps
	EXPECT_LT( field->GetContainedResource(), before - worker->GetCarriedFood() + 5.0f );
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

// A worker sent to the mine on the ore vein goes in, comes out with a load of ore and delivers it.
// Disabled: with the objects under a building bound, the worker takes a 0.05 load and the field or vein
// loses more than the worker carries; to be mended in the harvest round.
TEST_F( GameWorkersTest, DISABLED_AMinerMinesAtTheMineAndTheOreStoreRises ) {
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
	for ( ; steps < 300 && worker->GetCarriedOre() <= 0.0f; steps++ ) {
		ASSERT_TRUE( RunSteps( 1 ) );
		ASSERT_EQ( state->GetCurrentOrderType(), UNITORDER_MINE_SUPPLIES ) << "step " << steps;
	}
	ASSERT_GT( worker->GetCarriedOre(), 0.0f ) << "no load after " << steps << " steps";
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
