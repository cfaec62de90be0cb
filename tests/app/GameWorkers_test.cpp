// The worker and support orders' bindings in the sample game started headless on the executable's bindings.

#include "AppShellFixture.h"

#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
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

	// "-map Glade" up to the running game.
	void StartGame() {
		WriteData();
		EnterFolder();
		SetArguments( { "-map", "Glade" } );
		ASSERT_TRUE( Startup() );
		g_GameInitServices.countStartPositions = [] { return 8; };
		OnActivateApp( true );
		for ( int i = 0; i < 200000 && g_ApplicationObject.GetState() != APP_STATE_LOCAL_GAME; i++ ) {
			g_MainFrame.Dispatch();
			std::this_thread::yield();
		}
		ASSERT_EQ( g_ApplicationObject.GetState(), APP_STATE_LOCAL_GAME );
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
