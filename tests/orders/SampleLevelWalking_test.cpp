// Units under orders on the sample level: a patrol between the two patrol waypoints either side of the stone
// wall, a move around the wall, and a guard that walks back to its guard point.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/GameClock.h"
#include "orders/OrderPool.h"
#include "orders/UnitOrderAdapter.h"
#include "orders/UnitState.h"
#include "orders/WalkSupport.h"
#include "pathing/PlacementQueries.h"
#include "qz/SourceDir.h"
#include "tests/units/SampleLevelUnitFixture.h"
#include "tools/SampleData.h"
#include "units/Unit.h"

namespace {

namespace fs = std::filesystem;

class SampleLevelWalkingTest : public SampleLevelUnitFixture {
protected:
	static void SetUpTestSuite() { BuildSampleDataSet( dir, "qz_sample_walking_" ); }
	static void TearDownTestSuite() { RemoveSampleDataSet( dir ); }

	void SetUp() override {
		ASSERT_NO_FATAL_FAILURE( StartLevel( 2.0f ) );
		ASSERT_TRUE( g_OrderPool.Create() );
		ASSERT_TRUE( g_SuborderPool.CreateSuborders() );
		ResetUnitOrderHandlers();
		ResetUnitSuborderHandlers();
		InstallUnitOrderAdapter();
	}

	void TearDown() override {
		StopUnits();
		UninstallUnitOrderAdapter();
		ResetAllUnitStates();
		ResetUnitOrderHandlers();
		ResetUnitSuborderHandlers();
		g_OrderPool.Destroy();
		g_SuborderPool.DestroySuborders();
		StopLevel();
	}

	static int32_t OrderType( const Unit *u ) { return GetUnitState( u )->GetCurrentOrderType(); }
};


// The patrol walks "PatrolA" to "PatrolB" and back; a second soldier moves around the wall to the far side;
// a guard placed away from its point walks back within the guard radius.
TEST_F( SampleLevelWalkingTest, UnitsPatrolMoveAndGuardOnTheSampleLevel ) {
	const Q_Vector a = Marker( "PatrolA" ), b = Marker( "PatrolB" );
	Unit		  *patrol = Soldier( a );
	Unit		  *mover = Soldier( OnGround( a.x, a.y - 8.0f ) );
	Unit		  *guard = Soldier( OnGround( 40.0f, 60.0f ) );
	ASSERT_NE( nullptr, patrol );
	ASSERT_NE( nullptr, mover );
	ASSERT_NE( nullptr, guard );
	const float guardRadius = WalkSupport::GuardRadius();
	ASSERT_GT( guardRadius, 0.0f ) << "the sample rules carry the guard radius";
	const Q_Vector guardPoint = OnGround( 40.0f, 60.0f + guardRadius + 10.0f );
	const Q_Vector moverGoal = OnGround( b.x, b.y - 8.0f );

	g_OrderPool.IssuePatrol( patrol, b, false, false, ISSUE_REPLACE, false );
	g_OrderPool.IssueMove( mover, moverGoal, true, false, ISSUE_REPLACE, false );
	g_OrderPool.IssueGuardLocation( guard, guardPoint, true, false, ISSUE_REPLACE, false );

	std::vector<const char *> visits;
	bool					  moverArrived = false;
	for ( int32_t s = 0; s < 1500 && visits.size() < 3; s++ ) {
		Step();
		const char *at = patrol->position.Distance2D( b ) < 1.5f ? "B" : patrol->position.Distance2D( a ) < 1.5f ? "A" :
																												   nullptr;
		if ( at != nullptr && ( visits.empty() || visits.back() != at ) ) {
			visits.push_back( at );
		}
		if ( OrderType( mover ) == UNITORDER_IDLE ) {
			moverArrived = true;
		}
	}
	ASSERT_GE( visits.size(), 3u );
	EXPECT_STREQ( "A", visits[0] );
	EXPECT_STREQ( "B", visits[1] );
	EXPECT_STREQ( "A", visits[2] );
	EXPECT_EQ( UNITORDER_PATROL, OrderType( patrol ) );
	EXPECT_TRUE( moverArrived );
	EXPECT_LT( mover->position.Distance2D( moverGoal ), 2.0f );
	EXPECT_EQ( UNITORDER_GUARD_LOCATION, OrderType( guard ) );
	EXPECT_LE( guard->position.Distance2D( guardPoint ), guardRadius + 0.5f );
}

} // namespace
