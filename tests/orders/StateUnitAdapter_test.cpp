/*
 * Drives real units through the special behaviour states and checks what the state adapter does to
 * them: a scripted animation, death and removal, a knockback flight and collision with map
 * objects. The fixture creates the order pools before it installs the adapter, and each step
 * advances the clock before the unit manager runs movement and behaviour. Units are followed by
 * handle where they may vanish during a step. The last test needs no units: it loads the sample
 * database and reads the rules values the states use.
 */
#include <filesystem>
#include <random>

#include "base/Q_TextTable.h"
#include "database/DatLoader.h"
#include "orders/OrderPool.h"
#include "orders/StateUnitAdapter.h"
#include "orders/UnitOrderAdapter.h"
#include "orders/UnitState.h"
#include "qz/SourceDir.h"
#include "tests/tools/EnginePath.h"
#include "tests/units/MovementFixture.h"
#include "tools/SampleData.h"
#include "world/SpatialIndexes.h"
#include "tests/tools/SampleDataSet.h"

namespace {

// Real units on a flat pathing world with the orders and the special states installed behind them.
class StateUnitAdapterTest : public MovementFixture {
protected:
	void SetUp() override {
		MovementFixture::SetUp();
		ASSERT_TRUE( g_OrderPool.Create() );
		ASSERT_TRUE( g_SuborderPool.CreateSuborders() );
		ResetUnitOrderHandlers();
		ResetUnitSuborderHandlers();
		InstallUnitOrderAdapter();
	}
	void TearDown() override {
		// The base fixture ends the units first, so by the next line their order records must all
		// be back in the pool. The count has to be taken before the pool is destroyed.
		MovementFixture::TearDown();
		EXPECT_EQ( g_OrderPool.GetFreeCount(), static_cast<uint32_t>( ORDER_POOL_SIZE ) );
		UninstallUnitOrderAdapter();
		ResetAllUnitStates();
		g_OrderPool.Destroy();
		g_SuborderPool.DestroySuborders();
	}
	// One step of the clock and of the unit manager (movement, then behaviour).
	void StepUnits() {
		// The clock moves first because UpdateUnits is handed the time it then shows.
		Step();
		g_UnitManager.UpdateUnits( g_GameClock.GetGameTime() );
	}
};

TEST_F( StateUnitAdapterTest, InstallRegistersTheStatesAndTheScriptedAnimationEntry ) {
	EXPECT_EQ( g_StateUnits, &g_StateUnitAdapter );
	EXPECT_NE( g_UnitServices.playAnimationOnce, nullptr );
	Unit *u = Soldier( 20.0f, 20.0f );
	ASSERT_NE( u, nullptr );
	// The entry puts the unit into state 14 at once; the following step finds the animation over
	// and returns it to state 0.
	g_UnitServices.playAnimationOnce( u, 40, -1 );
	EXPECT_EQ( GetUnitState( u )->state, 14 );
	StepUnits();
	EXPECT_EQ( GetUnitState( u )->state, 0 ) << "a unit without a model has finished its animation";
}

// Without a rules row the corpse time is 0: the corpse goes at once to its removal and the unit leaves the
// game from inside the unit manager's step.
TEST_F( StateUnitAdapterTest, DyingUnitIsDeletedFromWithinTheStep ) {
	Unit *u = Soldier( 20.0f, 20.0f );
	// A second unit that has to come through the deletion unharmed while the manager is updating
	// its units.
	Unit *other = Soldier( 30.0f, 30.0f );
	ASSERT_NE( u, nullptr );
	// The handle is kept because the pointer must not be used once the unit is deleted; the lookup
	// below answers null from then on.
	const ObjectHandle handle = u->GetObjectHandle();
	GetUnitState( u )->Die();
	EXPECT_EQ( u->health, 0.0f );
	StepUnits();
	// Compared through the unit's own mapping, since the id that plays may differ from the
	// requested 26.
	EXPECT_EQ( u->currentAnimation, u->MapAnimationId( 26 ) );
	StepUnits();
	EXPECT_TRUE( GetUnitState( u )->IsDead() );
	for ( int i = 0; i < 17 && g_UnitManager.GetUnitByHandleWord( handle.word ) != nullptr; i++ ) {
		StepUnits();
	}
	EXPECT_EQ( g_UnitManager.GetUnitByHandleWord( handle.word ), nullptr );
	EXPECT_EQ( GetUnitState( other )->unit, other ) << "the next unit's state is untouched";
	// Two units held one order record each. The dead one's came back and the other's is still in
	// use, hence the size less one.
	EXPECT_EQ( g_OrderPool.GetFreeCount(), static_cast<uint32_t>( ORDER_POOL_SIZE - 1 ) ) << "the dead unit's records are back";
}

// Thrown east over flat walkable ground: the unit rises on the arc, lands at the landing point, lies and
// stands again.
TEST_F( StateUnitAdapterTest, KnockedBackUnitFliesLandsAndStandsAgain ) {
	Unit *u = Soldier( 20.0f, 20.0f );
	ASSERT_NE( u, nullptr );
	UnitState *s = GetUnitState( u );
	// The point given is the source of the push. It lies 5 west of the unit, so the unit flies
	// east and must land beyond x 20.
	ASSERT_TRUE( s->KnockBack( Q_Vector( 15.0f, 20.0f, 0.0f ), 6.0f, 45.0f ) );
	EXPECT_EQ( s->state, 4 );
	EXPECT_GT( s->throwVector.x, 20.0f );
	// Copied so that the check after the flight does not depend on throwVector staying unchanged.
	const Q_Vector landing = s->throwVector;
	const uint32_t flight = u->GetFlightTimeLeft();
	ASSERT_GT( flight, 0u );
	EXPECT_EQ( u->followsGround, 0 );
	StepUnits();
	EXPECT_GT( u->position.z, 0.0f ) << "in the air";
	// One step is already done. With a flight of 850 the loop adds nine more, ten in all, which at
	// 100 a step carries the unit past its landing.
	for ( uint32_t t = 100; t < flight + 100; t += 100 ) {
		StepUnits();
	}
	EXPECT_NEAR( u->position.x, landing.x, 0.05f );
	EXPECT_NEAR( u->position.z, 0.0f, 1e-3f );
	for ( int i = 0; i < 30 && s->state != 0; i++ ) {
		StepUnits();
	}
	EXPECT_EQ( s->state, 0 );
	EXPECT_EQ( u->followsGround, 1 );
}

// Collision service that knows a single object, id 7 in category 0. The extents are half sizes, so
// the box spans x 24.5 to 25.5, y 17 to 23 and z 0 to 2.
bool WallCollision( int32_t category, uint32_t id, Q_OrientedBox &box, float &z ) {
	if ( category != 0 || id != 7 ) {
		return false;
	}
	box = Q_OrientedBox( Q_Vector( 25.0f, 20.0f, 1.0f ), Q_Vector( 0.5f, 3.0f, 1.0f ) );
	z = 1.0f;
	return true;
}

// A wall 2 high filed in the first object index blocks a body at its height and lets it pass above.
TEST_F( StateUnitAdapterTest, MapObjectCollisionBoxesBlockTheArc ) {
	Unit *u = Soldier( 20.0f, 20.0f );
	ASSERT_NE( u, nullptr );
	// The index is given the address of this local, so it has to be taken out again before the
	// test returns.
	PositionProxy wall;
	wall.position.Set( 25.0f, 20.0f, 1.0f );
	wall.extents.Set( 0.5f, 3.0f, 1.0f );
	ASSERT_TRUE( g_ObjectProximityIndexes[0].Insert( &wall, 7 ) );
	EXPECT_FALSE( g_StateUnitAdapter.IsBlockedByObject( u, Q_Vector( 25.0f, 20.0f, 1.0f ) ) ) << "no collision service";
	g_PlacementServices.getObjectCollision = WallCollision;
	EXPECT_TRUE( g_StateUnitAdapter.IsBlockedByObject( u, Q_Vector( 25.0f, 20.0f, 1.0f ) ) );
	// This point is 0.4 above the wall's top and is still blocked, so the unit's body counts and
	// not just the point. At height 6 the body clears the wall.
	EXPECT_TRUE( g_StateUnitAdapter.IsBlockedByObject( u, Q_Vector( 25.2f, 21.0f, 2.4f ) ) );
	EXPECT_FALSE( g_StateUnitAdapter.IsBlockedByObject( u, Q_Vector( 25.0f, 20.0f, 6.0f ) ) ) << "above the wall";
	EXPECT_FALSE( g_StateUnitAdapter.IsBlockedByObject( u, Q_Vector( 30.0f, 20.0f, 1.0f ) ) ) << "beside it";
	g_ObjectProximityIndexes[0].Remove( &wall );
}

} // namespace

// ---- the sample database's values ----

namespace {

TEST( StateRulesValues, SampleDatabaseHoldsTheStatesRulesSideAndUnitTypeValues ) {
	namespace fs = std::filesystem;
	// The random suffix keeps test processes running at the same time out of each other's
	// directory.
	const fs::path dir = fs::temp_directory_path() / ( "qz_state_rules_" + std::to_string( std::random_device{}() ) );
	std::string	   error;
	ASSERT_TRUE( CopySampleData( dir.string(), error ) ) << error;
	ASSERT_TRUE( DatLoader::Load( EnginePathOf( dir / "Database" / "Korvo.tzp" ) ) );
	EXPECT_EQ( StateRulesValues::GetCorpseTimeSeconds(), 30 );
	EXPECT_FLOAT_EQ( StateRulesValues::GetAmbushRadius(), 6.0f );
	EXPECT_FLOAT_EQ( StateRulesValues::GetFallFactor(), 0.01f );
	CheerRules rules;
	StateRulesValues::GetCheerRules( rules );
	EXPECT_EQ( rules.minimumGroupSize, 3 );
	EXPECT_FLOAT_EQ( rules.groupRadius, 8.0f );
	EXPECT_EQ( rules.maximumCheerCount, 10 );
	EXPECT_EQ( rules.bigGroupThreshold, 5 );
	EXPECT_EQ( rules.groupSizeThresholds[2], 10 );
	EXPECT_FLOAT_EQ( rules.voiceVolumeFloor, 0.3f );
	EXPECT_FLOAT_EQ( rules.soundVolumeFloor, 0.4f );
	SideCheer side;
	ASSERT_TRUE( StateRulesValues::GetSideCheer( 2, side ) );
	EXPECT_EQ( side.delayBase, 200 );
	EXPECT_EQ( side.delaySpread, 400 );
	EXPECT_EQ( side.sound, 3 );
	EXPECT_FALSE( StateRulesValues::GetSideCheer( 0, side ) ) << "side 0 has no row";
	int32_t sounds[4];
	StateRulesValues::GetGroupSounds( 1, sounds );
	EXPECT_EQ( sounds[0], 0 );
	EXPECT_EQ( sounds[3], 3 );
	EXPECT_EQ( StateRulesValues::GetDeathEffect( 1 ), -1 );
	StateRulesValues::GetGroupSounds( 500, sounds );
	EXPECT_EQ( sounds[0], -1 ) << "a type outside the table has none";
	DatLoader::Unload();
	// The text tables are shut down and their pool set up again, so the tests that follow in this
	// process start from a fresh one.
	ShutdownTextTables();
	InitTextTablePool();
	// With an error code, a failed removal neither throws nor fails the test.
	std::error_code ignored;
	fs::remove_all( dir, ignored );
}

} // namespace
