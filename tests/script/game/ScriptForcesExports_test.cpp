// The unit group, script group, unit generator, battle gear, weather and timer exports in a headless game on the
// sample level.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <unistd.h>
#include <vector>

#include "app/GameClock.h"
#include "app/GameSetup.h"
#include "app/TurnController.h"
#include "base/Q_Engine.h"
#include "base/Q_File.h"
#include "base/Q_String.h"
#include "orders/OrderTypes.h"
#include "orders/UnitState.h"
#include "powers/BattleGearManager.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptGroupTable.h"
#include "script/ScriptManager.h"
#include "script/ScriptThreadScheduler.h"
#include "terrain/WeatherSystem.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/ScriptUnitGenerators.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"

namespace {

// Calls the script exports directly on a BattleScriptInterface and reads their effect back from
// the engine's own globals, such as g_UnitManager, g_ScriptGroups or g_WeatherSystem. The fixture
// builds the sample data set once per suite and starts a new two-player game without units for
// each test. Units travel as 32-bit handles, which small helpers turn into a Unit or its order
// state. Orders can be checked right after the call, while effects that need time are reached by
// stepping the game in loops with a step limit. Calls that may wait run as an event through
// RunsThrough, which tells a parked call from a finished one by the counter s_Returned.
Q_String Name( const char *text ) {
	Q_String s;
	s.AssignNarrow( text );
	return s;
}

constexpr uint32_t SOLDIER = 5;
// The all-ones word stands for "nothing" in several exports checked here: no unit, no free
// generator and a gear kind that has no purchase cost.
constexpr uint32_t NONE = 0xFFFFFFFFu;
// Sample gear: 1 passive and free, 3 to be bought (no power), 13 switched, 42 aimed at an ally.
constexpr uint32_t GEAR_FREE = 1;
constexpr uint32_t GEAR_BOUGHT = 3;
constexpr uint32_t GEAR_SWITCHED = 13;
constexpr uint32_t GEAR_AIMED = 42;

// A script call that parks or returns; s_Returned counts the calls that came back.
int s_Returned = 0;
// The event callback has a fixed signature with no room for a payload, so the body to run is
// handed over here. It is a plain function pointer, hence the lambdas passed in must not capture.
void ( *s_Body )( BattleScriptInterface * ) = nullptr;
// The increment comes after the body, so a call that parks inside it leaves the counter alone
// until it is resumed and runs to its end.
void RunBody( BattleScriptInterface *iface, BSEvent, unsigned int, unsigned int ) {
	s_Body( iface );
	s_Returned++;
}

// The data set is shared by the whole suite, while the game and the interface are members and so
// are new for each test. What lives in globals outlasts a test unless SetUp, TearDown or the
// game's own start and stop resets it.
class ScriptForcesTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;

	// The engine library belongs to the process, not to the suite: another suite in the same
	// binary may have started it already, hence the question first.
	static void SetUpTestSuite() {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary();
		}
		BuildSampleDataSet( data, "qz_script_forces_" );
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

	// With unitsPerPlayer at 0 the counts and groups in the tests concern just the units they
	// create. A failed ASSERT here makes the framework skip the test body, so tests can rely on a
	// game that has started and run one step.
	void SetUp() override {
		HeadlessGameOptions o;
		o.dataDir = data.string();
		o.level = SAMPLE_LEVEL_NAME;
		o.players = 2;
		o.unitsPerPlayer = 0;
		o.seed = 11;
		std::string error;
		ASSERT_TRUE( game.Start( o, error ) ) << error;
		ASSERT_TRUE( game.Step() );
		s_Returned = 0;
	}
	// Parked calls refer to the interface, a member of this fixture, so they are dropped while it
	// and the game still exist. This also runs after a failed ASSERT, which can leave a call
	// parked in the middle of a test.
	void TearDown() override {
		g_ScriptThreadScheduler.KillParkedCalls( &script );
		game.Stop();
	}

	// The export returns the new handle through the reference parameter. The check is not fatal,
	// so after a failure the caller still gets NONE and goes on with it.
	uint32_t Create( uint32_t player, float x, float y, uint32_t type = SOLDIER ) {
		uint32_t id = 0;
		script.UnitCreateAtLocation( type, player, id, x, y, false );
		EXPECT_NE( id, NONE );
		return id;
	}
	// The handle is looked up anew on each use, and the result is null once the unit has been
	// deleted. State and Orders use the result without a null check, so give them handles of units
	// that still exist.
	static Unit		 *U( uint32_t id ) { return g_UnitManager.GetUnitByHandleWord( id ); }
	static UnitState *State( uint32_t id ) { return GetUnitState( U( id ) ); }
	static uint32_t	  Orders( uint32_t id ) { return State( id )->GetOrderCount(); }

	// Runs body as an event call: true when it came back without parking.
	bool RunsThrough( void ( *body )( BattleScriptInterface * ) ) {
		s_Body = body;
		script.SetEventFunction( RunBody );
		// Compared with the count before the call, not with 1, since a test may run several bodies
		// and earlier ones have raised the counter.
		const int before = s_Returned;
		// RunBody ignores the event and its arguments, so which event is raised makes no
		// difference to the body.
		script.CallEvent( BSE_COUNTDOWN_GAME_TIMER, 0, 0 );
		return s_Returned == before + 1;
	}

	HeadlessGame		  game;
	BattleScriptInterface script;
};

/* ==== the unit group ==== */

TEST_F( ScriptForcesTest, TheUnitGroupHoldsEachActingUnitOnce ) {
	const uint32_t a = Create( 0, 60.0f, 60.0f ), b = Create( 0, 62.0f, 60.0f ), dead = Create( 0, 64.0f, 60.0f );
	script.UnitKill( dead );
	// Of the six adds two take effect: the first a and the first b. The repeats of a, the killed
	// unit and NONE are refused, so a keeps index 0 and b gets index 1.
	for ( uint32_t u : { a, a, b, dead, NONE, a } ) {
		script.UnitGroupAddUnit( u );
	}
	ASSERT_EQ( script.GetUnitGroupCount(), 2u );
	EXPECT_EQ( script.GetUnitGroupMember( 0 ), a );
	EXPECT_EQ( script.GetUnitGroupMember( 1 ), b );
	script.UnitGroupClear();
	EXPECT_EQ( script.GetUnitGroupCount(), 0u );
}

TEST_F( ScriptForcesTest, GroupMovesOrderTheActingMembersAndQueueWhenAsked ) {
	// one member: a plain move
	const uint32_t lone = Create( 0, 60.0f, 60.0f );
	script.UnitGroupAddUnit( lone );
	script.UnitGroupMovePosition( 70.0f, 60.0f, false, false, false, false );
	ASSERT_EQ( State( lone )->GetCurrentOrderType(), UNITORDER_MOVE );
	// The count after a single move is read, not assumed to be 1, so the checks below measure the
	// change made by queueing and not how many entries one move takes.
	const uint32_t one = Orders( lone );
	script.UnitGroupMovePosition( 75.0f, 60.0f, false, false, true, false );
	EXPECT_EQ( Orders( lone ), one + 1 ) << "queued behind the first move";
	// The count falls back from one + 1 to one: a move without the queue flag throws away both
	// earlier moves before it is added.
	script.UnitGroupMovePosition( 72.0f, 60.0f, false, false, false, false );
	EXPECT_EQ( Orders( lone ), one ) << "without queue the move replaces the orders";

	// three members: each ordered, and with queue each keeps its orders
	script.UnitGroupClear();
	std::vector<uint32_t> members = { Create( 0, 50.0f, 50.0f ), Create( 0, 52.0f, 50.0f ), Create( 0, 54.0f, 50.0f ) };
	for ( uint32_t u : members ) {
		script.UnitGroupAddUnit( u );
	}
	const uint32_t gate = script.GetMapWaypointID( Name( "BaseGate" ) );
	script.UnitGroupMoveWaypoint( gate, true, false, false, true );
	// Kept per member, since the test does not presume that a group move leaves the same number of
	// orders on each of the three.
	std::vector<uint32_t> counts;
	for ( uint32_t u : members ) {
		EXPECT_NE( State( u )->GetCurrentOrderType(), UNITORDER_IDLE ) << u;
		counts.push_back( Orders( u ) );
	}
	script.UnitGroupMovePosition( 40.0f, 40.0f, false, false, true, false );
	for ( size_t i = 0; i < members.size(); i++ ) {
		EXPECT_EQ( Orders( members[i] ), counts[i] + 1 ) << i;
	}
	// on a building: no static obstacle under the gate, nobody moves
	for ( size_t i = 0; i < members.size(); i++ ) {
		// The queued move has just raised the counts by one, so they are read again; the old
		// figures would make the next check fail although nobody was ordered.
		counts[i] = Orders( members[i] );
	}
	// The queue flag is set on purpose: an order that got through would add to the count and be
	// seen, whereas a replacing one could leave the count as it was.
	script.UnitGroupMoveWaypointOnBuilding( gate, false, false, true, false );
	for ( size_t i = 0; i < members.size(); i++ ) {
		EXPECT_EQ( Orders( members[i] ), counts[i] ) << i;
	}
}

// Handle of the first member that is alive when the waiting move starts. SetUp does not reset it;
// the test below fills it before reading it.
uint32_t s_First = 0;

TEST_F( ScriptForcesTest, AGroupMoveWaitsForTheFirstActingMemberOnly ) {
	const uint32_t dead = Create( 0, 60.0f, 60.0f );
	// Added alive and killed afterwards, so the group does hold it. That differs from the test
	// above, where a dead unit was refused on being added, and it leaves the move to cope with
	// dead members itself.
	script.UnitGroupAddUnit( dead );
	script.UnitKill( dead );
	EXPECT_TRUE( RunsThrough( []( BattleScriptInterface *s ) { s->UnitGroupMovePosition( 70.0f, 70.0f, false, true, false, false ); } ) )
		<< "all members dead: no wait";
	// A second witness beside the counter: the scheduler itself holds no parked call, so nothing
	// is left to come back later and disturb the counts below.
	EXPECT_EQ( g_ScriptThreadScheduler.GetParkedCount(), 0u );
	// A living member joins the dead one, so the next call returning without a wait can be put
	// down to the missing surface and not to a group with nobody to move.
	script.UnitGroupAddUnit( Create( 0, 40.0f, 40.0f ) );
	script.GetMapWaypointID( Name( "BaseGate" ) );
	EXPECT_TRUE( RunsThrough( []( BattleScriptInterface *s ) { s->UnitGroupMoveWaypointOnBuilding( 0, false, true, false, false ); } ) )
		<< "no surface: no wait";
	script.UnitGroupClear();

	// a member that died since it was added is passed over
	const uint32_t fallen = Create( 0, 20.0f, 20.0f );
	script.UnitGroupAddUnit( fallen );
	script.UnitKill( fallen );
	// This unit has 10 to go to (80, 80), the one added after it about 70.7 (50 along each axis).
	// A wait for the whole group would therefore last far longer than a wait for the first living
	// member.
	s_First = Create( 0, 70.0f, 80.0f );
	script.UnitGroupAddUnit( s_First );
	script.UnitGroupAddUnit( Create( 0, 30.0f, 30.0f ) );
	// Taken before the call starts, because the increment happens later, inside one of the steps
	// below, when the parked call is resumed.
	const int returned = s_Returned;
	EXPECT_FALSE( RunsThrough( []( BattleScriptInterface *s ) { s->UnitGroupMovePosition( 80.0f, 80.0f, false, true, false, false ); } ) );
	ASSERT_EQ( g_ScriptThreadScheduler.GetParkedCount(), 1u );
	// The loop ends in the step in which the call comes back. The limit of 400 steps turns a wait
	// that does not end into a failed check instead of a hanging test.
	for ( int i = 0; i < 400 && s_Returned == returned; i++ ) {
		ASSERT_TRUE( game.Step() );
	}
	ASSERT_EQ( s_Returned, returned + 1 ) << "the first member arrived";
	// A unit may stop short of the exact point, so arriving is taken as being less than 6 away in
	// the ground plane.
	EXPECT_LT( U( s_First )->position.Distance2D( Q_Vector( 80.0f, 80.0f, 0.0f ) ), 6.0f );
}

TEST_F( ScriptForcesTest, TheInterfaceBlockKeepsTheUnitGroupAndTheScriptGroups ) {
	const uint32_t a = Create( 0, 60.0f, 60.0f ), b = Create( 0, 62.0f, 60.0f );
	// b goes in before a, against the order of creation, so the check after loading shows that the
	// order of adding is stored and not rebuilt from the handles.
	script.UnitGroupAddUnit( b );
	script.UnitGroupAddUnit( a );
	script.ScriptGroupInitialize();
	unsigned int group = 0;
	ASSERT_TRUE( script.ScriptGroupCreateGroup( group ) );
	script.ScriptGroupAddUnit( a, group );
	// The script's own state goes through this callback. It writes nothing here, and the load
	// function below reads nothing: the two must agree, or the data that follows would be read
	// from the wrong place.
	script.SetSaveFunction( []( const BattleScriptInterface *, Q_File & ) { return true; } );

	char path[64];
	// The process id keeps test processes that run side by side in one directory from writing to
	// the same file.
	std::snprintf( path, sizeof( path ), "script_forces_%d.bin", static_cast<int>( getpid() ) );
	Q_File out;
	ASSERT_TRUE( out.OpenWrite( Name( path ) ) );
	ASSERT_TRUE( script.Save( out ) );
	// Closed before it is read back through a second stream, so that no written bytes are still
	// waiting in a buffer.
	ASSERT_TRUE( out.Close() );
	std::ifstream			   in( path, std::ios::binary );
	const std::vector<uint8_t> bytes( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
	// The bytes are in memory by now, so the file goes before the checks that could leave the test
	// early.
	std::remove( path );

	// The script groups live in the global table, not in the interface. Without this reset the old
	// table would still be there and the checks would pass even if Load restored nothing.
	ResetScriptGroups();
	// A second interface starts with an empty unit group, so the two members found in it below can
	// have come from the block alone. The game goes on running, so the stored handles still name
	// the same units.
	BattleScriptInterface loaded;
	loaded.SetLoadFunction( []( BattleScriptInterface *, Q_File & ) { return true; } );
	Q_File file;
	ASSERT_TRUE( file.OpenMemory( bytes.data(), static_cast<unsigned int>( bytes.size() ), false ) );
	ASSERT_TRUE( loaded.Load( file ) );
	ASSERT_EQ( loaded.GetUnitGroupCount(), 2u );
	EXPECT_EQ( loaded.GetUnitGroupMember( 0 ), b );
	EXPECT_EQ( loaded.GetUnitGroupMember( 1 ), a );
	EXPECT_EQ( loaded.ScriptGroupGetTotalUnits( group ), 1u );
	// The counter is part of the block as well: if it fell back to its starting value, a group
	// made after loading could be given an id that is already taken.
	EXPECT_EQ( g_ScriptGroups.idCounter, 1001u );
}

/* ==== script groups over units ==== */

TEST_F( ScriptForcesTest, GroupCommandsReachEveryMember ) {
	script.ScriptGroupInitialize();
	unsigned int group = 0;
	ASSERT_TRUE( script.ScriptGroupCreateGroup( group ) );
	std::vector<uint32_t> members;
	for ( int i = 0; i < 5; i++ ) {
		members.push_back( Create( 0, 50.0f + 2.0f * static_cast<float>( i ), 50.0f ) );
		script.ScriptGroupAddUnit( members.back(), group );
	}
	const uint32_t gate = script.GetMapWaypointID( Name( "BaseGate" ) );
	script.ScriptGroupMoveToWaypoint( group, gate, true, false, false, false );
	for ( uint32_t u : members ) {
		EXPECT_EQ( State( u )->GetCurrentOrderType(), UNITORDER_MOVE ) << u;
	}
	// Hidden and shown again with a check after both, so a call that does nothing fails the first
	// loop and one that ignores its flag fails the second.
	script.ScriptGroupHideUnits( group, true );
	for ( uint32_t u : members ) {
		EXPECT_TRUE( UnitManagerClass::IsScriptHidden( U( u ) ) ) << u;
	}
	script.ScriptGroupHideUnits( group, false );
	for ( uint32_t u : members ) {
		EXPECT_FALSE( UnitManagerClass::IsScriptHidden( U( u ) ) ) << u;
	}
	// The units themselves are deleted, not just taken out of the group, which is why their
	// handles now give null.
	script.ScriptGroupDeleteAllUnitsInGroup( group );
	for ( uint32_t u : members ) {
		EXPECT_EQ( U( u ), nullptr ) << "deleted " << u;
	}
	// A group whose units have all been deleted counts as killed, although no unit in it died in
	// battle.
	EXPECT_TRUE( script.ScriptGroupIsGroupKilled( group ) );
}

TEST_F( ScriptForcesTest, AGameResetClearsTheScriptGroups ) {
	script.ScriptGroupInitialize();
	unsigned int group = 0;
	ASSERT_TRUE( script.ScriptGroupCreateGroup( group ) );
	// Stopped in the middle of the test, because the reset under test is part of stopping. The
	// game is started again below, which gives the last check and TearDown a running one.
	game.Stop();
	EXPECT_EQ( g_ScriptGroups.groupCount, 0u );
	// Zero differs from the state after ScriptGroupInitialize, where the first group leaves the
	// counter at 1001. A script therefore has to call ScriptGroupInitialize again in the new game.
	EXPECT_EQ( g_ScriptGroups.idCounter, 0u ) << "as at program start";
	HeadlessGameOptions o;
	o.dataDir = data.string();
	o.level = SAMPLE_LEVEL_NAME;
	o.players = 2;
	o.unitsPerPlayer = 0;
	std::string error;
	ASSERT_TRUE( game.Start( o, error ) ) << error;
	// The id from the earlier game finds no group any more, and an unknown group is answered as
	// killed.
	EXPECT_TRUE( script.ScriptGroupIsGroupKilled( group ) );
}

/* ==== unit generators ==== */

TEST_F( ScriptForcesTest, AGeneratorRefillsBelowItsThresholdUpToItsMaximum ) {
	const uint32_t spawn = script.GetMapWaypointID( Name( "WaveSpawn" ) );
	// Player 1, one unit every 0.1 s, threshold 2 and maximum 5. The time is given in seconds and
	// stored in milliseconds, hence the interval of 100 below.
	const uint32_t id = script.UnitGeneratorCreate( spawn, 1, SOLDIER, 0, 0.1f, 2, 5 );
	// Valid ids are 0 to 31. The check also rules out NONE, which must not reach the lookup on the
	// next line.
	ASSERT_LT( id, 32u );
	const UnitGenerator *g = GetUnitGenerator( static_cast<int32_t>( id ) );
	EXPECT_EQ( g->interval, 100u );
	// Element 12 holds the x of the translation, so this shows that the waypoint's position was
	// taken over.
	EXPECT_FLOAT_EQ( g->transform.m[12], SAMPLE_WAVE_SPAWN_X );
	for ( int i = 0; i < 5; i++ ) {
		ASSERT_TRUE( game.Step() );
	}
	EXPECT_EQ( g->GetUnitCount(), 0u ) << "stopped until started";
	script.UnitGeneratorStart( id );
	// Left as soon as the fifth unit is there; the five further steps after it then show that the
	// generator does not run past its maximum.
	for ( int i = 0; i < 40 && g->GetUnitCount() < 5; i++ ) {
		ASSERT_TRUE( game.Step() );
	}
	ASSERT_EQ( g->GetUnitCount(), 5u );
	for ( int i = 0; i < 5; i++ ) {
		ASSERT_TRUE( game.Step() );
	}
	EXPECT_EQ( g->GetUnitCount(), 5u ) << "no more than the maximum";
	// down to 2: not below the threshold, nothing made
	std::vector<uint32_t> made;
	// The handles are copied out first, since killing units shortens the very list that is walked
	// here.
	for ( const Q_ValueList<uint32_t>::Node *n = g->units.GetHeadNode(); n != nullptr; n = n->next ) {
		made.push_back( n->data );
	}
	// Three of five go and 2 remain. The generator compares with "below", and 2 is not below 2, so
	// ten steps bring nothing.
	for ( int i = 0; i < 3; i++ ) {
		script.UnitKill( made[i] );
	}
	for ( int i = 0; i < 10; i++ ) {
		ASSERT_TRUE( game.Step() );
	}
	EXPECT_EQ( g->GetUnitCount(), 2u );
	// The fourth kill leaves 1, which is below 2. The refill then goes on past the threshold to 5
	// and does not stop at 2.
	script.UnitKill( made[3] );
	for ( int i = 0; i < 40 && g->GetUnitCount() < 5; i++ ) {
		ASSERT_TRUE( game.Step() );
	}
	EXPECT_EQ( g->GetUnitCount(), 5u ) << "below 2: refilled to the maximum";

	// stopped and started again, it counts from zero: five more
	script.UnitGeneratorStop( id );
	// Stopping makes the generator forget its units, so the count is 0 while they live on.
	// made[4], the one unit of the first five that was not killed, shows that.
	EXPECT_EQ( g->GetUnitCount(), 0u );
	EXPECT_EQ( U( made[4] ) != nullptr, true ) << "its units stay";
	script.UnitGeneratorStart( id );
	for ( int i = 0; i < 40 && g->GetUnitCount() < 5; i++ ) {
		ASSERT_TRUE( game.Step() );
	}
	EXPECT_EQ( g->GetUnitCount(), 5u );
}

TEST_F( ScriptForcesTest, AZeroIntervalFillsInOneStepAndThePoolHoldsThirtyTwo ) {
	const uint32_t spawn = script.GetMapWaypointID( Name( "WaveSpawn" ) );
	// 0.0005 s is half a millisecond, which becomes 0 in whole milliseconds. With no time to wait
	// between units, all four appear in a single step.
	const uint32_t id = script.UnitGeneratorCreate( spawn, 1, SOLDIER, 0, 0.0005f, 1, 4 );
	ASSERT_LT( id, 32u );
	const UnitGenerator *g = GetUnitGenerator( static_cast<int32_t>( id ) );
	EXPECT_EQ( g->interval, 0u );
	script.UnitGeneratorStart( id );
	ASSERT_TRUE( game.Step() );
	EXPECT_EQ( g->GetUnitCount(), 4u );

	// Starts at 1 because the generator above already holds a slot: 31 more fill the pool of 32.
	// They are not started, so their threshold and maximum of 0 do not matter.
	for ( int i = 1; i < 32; i++ ) {
		EXPECT_LT( script.UnitGeneratorCreate( spawn, 1, SOLDIER, 0, 1.0f, 0, 0 ), 32u ) << i;
	}
	EXPECT_EQ( script.UnitGeneratorCreate( spawn, 1, SOLDIER, 0, 1.0f, 0, 0 ), NONE ) << "the 33rd";
	script.UnitGeneratorDelete( id );
	EXPECT_FALSE( IsUnitGeneratorActive( static_cast<int32_t>( id ) ) );
	// The slot has been freed, but its record can still be looked up. Starting it must not switch
	// it on, or a script holding an old id would bring a deleted generator back.
	script.UnitGeneratorStart( id );
	EXPECT_FALSE( GetUnitGenerator( static_cast<int32_t>( id ) )->enabled ) << "a free generator ignores the calls";
	// One past the last index, 31. What is tested is that the call comes back.
	script.UnitGeneratorStart( 32 );
	script.UnitGeneratorDeleteAll();
	EXPECT_LT( script.UnitGeneratorCreate( spawn, 1, SOLDIER, 0, 1.0f, 0, 0 ), 32u );
}

TEST_F( ScriptForcesTest, GeneratorRoutesAppendOrStartAgain ) {
	const uint32_t		 spawn = script.GetMapWaypointID( Name( "WaveSpawn" ) );
	const uint32_t		 gate = script.GetMapWaypointID( Name( "BaseGate" ) );
	const uint32_t		 id = script.UnitGeneratorCreate( spawn, 1, SOLDIER, 0, 1.0f, 1, 2 );
	const UnitGenerator *g = GetUnitGenerator( static_cast<int32_t>( id ) );
	// The last flag means append. Three calls with it set build a route of three points in the
	// order of the calls.
	script.UnitGeneratorSetModeMoveWaypoint( id, spawn, true, false, true );
	script.UnitGeneratorSetModeMoveWaypoint( id, gate, true, false, true );
	// 99 is beyond the waypoint list. The entry is still added, at the origin, and its second
	// option flag arrives as optionB.
	script.UnitGeneratorSetModeMoveWaypointOnBuilding( id, 99, false, true, true );
	ASSERT_EQ( g->waypoints.GetCount(), 3u );
	EXPECT_EQ( g->mode, UnitGenerator::MODE_WALK );
	const GeneratorWaypoint last = g->waypoints.GetTailNode()->data;
	EXPECT_EQ( last.x + last.y + last.z, 0.0f ) << "a waypoint past the list is the origin";
	EXPECT_EQ( last.optionB, 1 );
	// Without append the route is begun anew: the three points go and the gate is the single one
	// left.
	script.UnitGeneratorSetModeMoveWaypoint( id, gate, false, false, false );
	ASSERT_EQ( g->waypoints.GetCount(), 1u );
	EXPECT_FLOAT_EQ( g->waypoints.GetHeadNode()->data.x, SAMPLE_BASE_GATE_X );

	script.UnitGeneratorSetModeDefendWaypoint( id, gate, 15.0f, true, true );
	EXPECT_EQ( g->mode, UnitGenerator::MODE_DEFEND );
	EXPECT_EQ( g->defendRadius, 15.0f );
	EXPECT_EQ( g->waypoints.GetCount(), 1u );
	// A mode call takes over directly from the mode before it, with no clear in between.
	// UnitGeneratorClearMode below also empties the route.
	script.UnitGeneratorSetModeAttackPlayer( id, 0, true, false );
	EXPECT_EQ( g->mode, UnitGenerator::MODE_ATTACK_PLAYER );
	EXPECT_EQ( g->targetPlayer, 0 );
	script.UnitGeneratorClearMode( id );
	EXPECT_EQ( g->mode, UnitGenerator::MODE_NONE );
	EXPECT_EQ( g->waypoints.GetCount(), 0u );
}

/* ==== battle gear ==== */

TEST_F( ScriptForcesTest, BattleGearGivenOnceUsedOnlyWhenCarriedAndStrippedGameWide ) {
	const uint32_t u = Create( 0, 60.0f, 60.0f ), v = Create( 0, 62.0f, 60.0f );
	script.UnitBattleGearGiveBattleGear( u, GEAR_SWITCHED );
	script.UnitBattleGearGiveBattleGear( u, GEAR_SWITCHED );
	EXPECT_EQ( g_BattleGearManager.CountUnitGear( U( u ) ), 1u ) << "given twice, one record";
	EXPECT_TRUE( script.UnitBattleGearHasBattleGear( u, GEAR_SWITCHED ) );
	EXPECT_FALSE( script.UnitBattleGearHasBattleGear( u, GEAR_AIMED ) );

	const uint32_t before = Orders( u );
	script.UnitBattleGearActivate( u, GEAR_AIMED, true );
	EXPECT_EQ( Orders( u ), before ) << "without the kind nothing is ordered";
	// No step is run, so the order is still in the unit's queue and can be looked for there; the
	// gear's effect is not what is tested.
	script.UnitBattleGearActivate( u, GEAR_SWITCHED, false );
	EXPECT_TRUE( State( u )->HasOrderOfType( UNITORDER_BATTLE_GEAR_ACTIVATE ) );

	// kinds outside the table do nothing
	for ( uint32_t bad : { 60u, 1000u, NONE } ) {
		// v has been given nothing so far, so its gear count of 0 after the loop shows that none
		// of these kinds left a record.
		script.UnitBattleGearGiveBattleGear( v, bad );
		script.UnitEnableBattleGearType( bad, false );
		EXPECT_FALSE( script.UnitBattleGearHasBattleGear( v, bad ) );
		EXPECT_EQ( script.UnitBattleGearGetPowerPurchaseCost( bad ), NONE );
	}
	EXPECT_EQ( g_BattleGearManager.CountUnitGear( U( v ) ), 0u );

	script.UnitBattleGearGiveBattleGear( v, GEAR_SWITCHED );
	// Switching a kind off takes it away from its present carriers, u and v, and blocks later
	// gifts. Switching it on again lifts the block alone, so the gear has to be given anew.
	script.UnitEnableBattleGearType( GEAR_SWITCHED, false );
	EXPECT_FALSE( script.UnitBattleGearHasBattleGear( u, GEAR_SWITCHED ) );
	EXPECT_FALSE( script.UnitBattleGearHasBattleGear( v, GEAR_SWITCHED ) );
	script.UnitBattleGearGiveBattleGear( u, GEAR_SWITCHED );
	EXPECT_FALSE( script.UnitBattleGearHasBattleGear( u, GEAR_SWITCHED ) ) << "a disabled kind cannot be given";
	script.UnitEnableBattleGearType( GEAR_SWITCHED, true );
	EXPECT_FALSE( script.UnitBattleGearHasBattleGear( u, GEAR_SWITCHED ) ) << "enabling gives nothing back";
	script.UnitBattleGearGiveBattleGear( u, GEAR_SWITCHED );
	EXPECT_TRUE( script.UnitBattleGearHasBattleGear( u, GEAR_SWITCHED ) );
	script.UnitBattleGearRemoveBattleGear( u, GEAR_SWITCHED );
	EXPECT_FALSE( script.UnitBattleGearHasBattleGear( u, GEAR_SWITCHED ) );

	// A script must tell the two answers apart: NONE means the kind is not for sale, while 0 is a
	// real price that asks for no power.
	EXPECT_EQ( script.UnitBattleGearGetPowerPurchaseCost( GEAR_FREE ), NONE ) << "cannot be bought";
	EXPECT_EQ( script.UnitBattleGearGetPowerPurchaseCost( GEAR_BOUGHT ), 0u ) << "bought with ore and food only";

	script.UnitBattleGearSetOverrideMeleeWeapon( u, 2 );
	EXPECT_EQ( U( u )->GetMeleeWeapon(), 2 );
}

TEST_F( ScriptForcesTest, ADyingSourceHasNoValidTarget ) {
	const uint32_t healer = Create( 0, 60.0f, 60.0f ), friendUnit = Create( 0, 62.0f, 60.0f );
	script.UnitBattleGearGiveBattleGear( healer, GEAR_AIMED );
	ASSERT_TRUE( script.UnitBattleGearHasBattleGear( healer, GEAR_AIMED ) );
	EXPECT_FALSE( script.UnitBattleGearIsUnitValidTarget( healer, GEAR_AIMED, NONE, false ) ) << "no target";
	// Ordered while the healer is alive, so the refusals after its death come from its state and
	// not from missing gear.
	script.UnitBattleGearActivateTargetUnit( healer, GEAR_AIMED, friendUnit, false, false, false );
	EXPECT_TRUE( State( healer )->HasOrderOfType( UNITORDER_BATTLE_GEAR_TARGET_UNIT ) );
	script.UnitKill( healer );
	EXPECT_FALSE( script.UnitBattleGearIsUnitValidTarget( healer, GEAR_AIMED, friendUnit, false ) );
	EXPECT_FALSE( script.UnitBattleGearIsLocationValidTarget( healer, GEAR_AIMED, 62.0f, 60.0f, false ) );
}

/* ==== weather ==== */

TEST_F( ScriptForcesTest, WeatherRangesAndHumidity ) {
	WeatherSystem &w = g_WeatherSystem;
	ASSERT_TRUE( w.IsActive() );
	// The range keeps at least 1 between its ends, and the end being set pushes the other. Minimum
	// 100 is cut to 99 and lifts the maximum from 50 to 100; later maximum 0 becomes 1 and pulls
	// the minimum from 30 down to 0.
	script.WeatherSetMinHumidity( 0 );
	script.WeatherSetMaxHumidity( 50 );
	script.WeatherSetMinHumidity( 100 );
	EXPECT_EQ( w.GetMinHumidity(), 99.0f );
	EXPECT_EQ( w.GetMaxHumidity(), 100.0f );
	script.WeatherSetMinHumidity( 30 );
	script.WeatherSetMaxHumidity( 0 );
	EXPECT_EQ( w.GetMaxHumidity(), 1.0f );
	EXPECT_EQ( w.GetMinHumidity(), 0.0f );

	script.WeatherSetMinHumidity( 20 );
	script.WeatherSetMaxHumidity( 60 );
	// The present humidity is taken as given, even outside the range of 20 to 60; just the target
	// it drifts towards is clamped, to 60.
	script.WeatherSetHumidity( 80 );
	EXPECT_EQ( w.GetHumidity(), 80.0f );
	EXPECT_EQ( w.GetTargetHumidity(), 60.0f ) << "drifts down into the range";
	unsigned int h = 0;
	script.WeatherGetHumidity( h );
	EXPECT_EQ( h, 80u );

	// The time is cut to whole seconds before it is turned into milliseconds, so 2.9 gives 2000
	// and not 2900.
	script.WeatherSetDesiredHumidity( 50, 2.9f );
	EXPECT_EQ( w.GetTargetHumidity(), 50.0f );
	EXPECT_EQ( w.GetHumidityCountdown(), 2000 ) << "whole seconds";
	// Neither value can be turned into a whole number of seconds. The call is dropped as a whole:
	// the target stays at 50 and does not become 20.
	for ( float bad : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() } ) {
		script.WeatherSetDesiredHumidity( 20, bad );
		EXPECT_EQ( w.GetTargetHumidity(), 50.0f );
	}
	script.WeatherSetDesiredHumidity( 40, -3.0f );
	EXPECT_EQ( w.GetHumidityCountdown(), 0 ) << "a negative time reaches the target at once";
}

TEST_F( ScriptForcesTest, WindAndPausedWeather ) {
	WeatherSystem &w = g_WeatherSystem;
	script.WeatherSetWindSpeed( 250 );
	EXPECT_EQ( w.GetWindSpeed(), 100.0f ) << "250 is 100 before the range";
	// The countdown is checked against a band of 5 s on both sides of 120000 ms, not against an
	// exact figure.
	EXPECT_GE( w.GetWindSpeedCountdown(), 115000 );
	EXPECT_LT( w.GetWindSpeedCountdown(), 125000 );

	// The vector has length 5 and is stored at unit length: 3 / 5 = 0.6 and 4 / 5 = 0.8.
	script.WeatherSetWindDirection( 3.0f, 4.0f );
	EXPECT_NEAR( w.GetWindDirection().x, 0.6f, 1.0e-3f );
	EXPECT_NEAR( w.GetWindDirection().y, 0.8f, 1.0e-3f );
	// The sign tells which way the wind turns, so the limits are put on the size alone.
	const float turn = std::fabs( w.GetTurnRate() );
	EXPECT_GE( turn, 0.005f );
	EXPECT_LE( turn, 0.011f );
	// The square of 1e30 does not fit a float; a length worked out that way would be infinite, and
	// dividing by it would give a zero vector.
	script.WeatherSetWindDirection( 1.0e30f, 0.0f );
	EXPECT_NEAR( w.GetWindDirection().x, 1.0f, 1.0e-3f ) << "a huge direction is still a direction";
	// The call is ignored, so x is still the 1 from the call before.
	script.WeatherSetWindDirection( std::numeric_limits<float>::quiet_NaN(), 1.0f );
	EXPECT_NEAR( w.GetWindDirection().x, 1.0f, 1.0e-3f );

	// Gives the pause something to wipe out; otherwise the zero humidity below could simply be the
	// starting value.
	script.WeatherSetHumidity( 40 );
	script.WeatherPauseWeather();
	EXPECT_FALSE( w.IsActive() );
	EXPECT_EQ( w.GetHumidity(), 0.0f );
	EXPECT_EQ( w.GetWindSpeed(), 0.0f );
	// While paused the weather takes none of these calls, neither present values nor targets nor
	// the flash. The range is the exception, as the maximum of 90 below shows.
	script.WeatherSetHumidity( 70 );
	script.WeatherSetDesiredHumidity( 70, 1.0f );
	script.WeatherSetWindSpeed( 50 );
	script.WeatherFlashLightning();
	EXPECT_EQ( w.GetHumidity(), 0.0f );
	EXPECT_EQ( w.GetTargetHumidity(), 0.0f );
	EXPECT_EQ( w.GetWindSpeed(), 0.0f );
	EXPECT_FALSE( w.IsFlashRequested() );
	script.WeatherSetMaxHumidity( 90 );
	EXPECT_EQ( w.GetMaxHumidity(), 90.0f ) << "the range is set while paused";
	script.WeatherUnPauseWeather();
	EXPECT_TRUE( w.IsActive() );
	EXPECT_EQ( w.GetHumidity(), 0.0f ) << "unpausing does not bring the humidity back";
	// The same call that was dropped during the pause now gets through, so it was the pause that
	// held it back.
	script.WeatherFlashLightning();
	EXPECT_TRUE( w.IsFlashRequested() );
}

/* ==== timers ==== */

TEST_F( ScriptForcesTest, TheVisualCountdown ) {
	ScriptManager &m = g_ScriptManager;
	Q_String	   text = Name( "Wave" );
	script.TimerStartVisualCountdown( 0.0f, text );
	EXPECT_EQ( m.GetCountdownState(), ScriptManager::COUNTDOWN_NONE );
	script.TimerAddVisualCountdownLength( 5.0f );
	EXPECT_EQ( m.GetCountdownState(), ScriptManager::COUNTDOWN_NONE ) << "nothing to add to";

	script.TimerStartVisualCountdown( 10.0f, text );
	EXPECT_EQ( m.GetCountdownRemaining(), 10000u );
	script.TimerAddVisualCountdownLength( 2.5f );
	EXPECT_EQ( script.TimerGetVisualCountdownLength(), 12.5f );
	// The limit lies just past the remainder: taking 12.5 from 12.5 leaves a countdown that runs
	// with 0 on it, whereas 10.5 from 10 below removes it, even while paused.
	script.TimerSubtractVisualCountdownLength( 12.5f );
	EXPECT_EQ( m.GetCountdownState(), ScriptManager::COUNTDOWN_RUNNING ) << "exactly what remains: 0 left";
	EXPECT_EQ( m.GetCountdownRemaining(), 0u );
	script.TimerStartVisualCountdown( 10.0f, text );
	script.TimerPauseVisualCountdown();
	EXPECT_EQ( m.GetCountdownState(), ScriptManager::COUNTDOWN_PAUSED );
	script.TimerSubtractVisualCountdownLength( 10.5f );
	EXPECT_EQ( m.GetCountdownState(), ScriptManager::COUNTDOWN_NONE ) << "more than remains kills it";

	script.TimerStartVisualCountdown( 10.0f, text );
	script.TimerSetVisualCountdownLength( 3.0f );
	EXPECT_EQ( m.GetCountdownRemaining(), 3000u );
	// Not a number is ignored and leaves 3000 ms, while a negative length is taken as an order to
	// end the countdown.
	script.TimerSetVisualCountdownLength( std::numeric_limits<float>::quiet_NaN() );
	EXPECT_EQ( m.GetCountdownRemaining(), 3000u );
	script.TimerSetVisualCountdownLength( -1.0f );
	EXPECT_EQ( m.GetCountdownState(), ScriptManager::COUNTDOWN_NONE );
}

TEST_F( ScriptForcesTest, TheScriptTimerIsTheTimeLimit ) {
	// Minutes are kept as milliseconds in 32 bits. 71582 * 60000 = 4294920000 still fits below
	// 4294967296, but 71583 * 60000 = 4294980000 does not, so larger figures are held at 71582
	// minutes.
	const struct {
		unsigned int minutes;
		bool		 on;
		uint32_t	 ms;
	} cases[] = {
		{ 5, true, 300000u },
		{ 71582, true, 71582u * 60000u },
		{ 71583, true, 71582u * 60000u }, // would wrap
		{ 0xFFFFFFFEu, true, 71582u * 60000u },
	};
	for ( const auto &c : cases ) {
		// Stopped before each case, so that the limit found afterwards is the work of this start
		// and not left from the case before.
		script.TimerStopScriptTimer();
		script.TimerStartScriptTimer( c.minutes );
		EXPECT_EQ( g_TurnController.IsTimeLimitOn(), c.on ) << c.minutes;
		EXPECT_EQ( g_TurnController.GetTimeLeft(), c.ms ) << c.minutes;
		EXPECT_EQ( g_GameSetup.timeLimitOn, 1 ) << c.minutes;
	}
	script.TimerStopScriptTimer();
	EXPECT_FALSE( g_TurnController.IsTimeLimitOn() );
	EXPECT_EQ( g_GameSetup.timeLimitOn, 0 );
	// Both leave the limit off. The all-ones value is thus set apart from 0xFFFFFFFE in the table
	// above, which counts as a very long time and is cut.
	for ( unsigned int ignored : { 0u, 0xFFFFFFFFu } ) {
		script.TimerStartScriptTimer( ignored );
		EXPECT_FALSE( g_TurnController.IsTimeLimitOn() ) << ignored;
	}
}

} // namespace
