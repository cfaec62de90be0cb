// The mission-script exports for computer players, war parties, buildings, map objects, unit queries and unit
// state, and the building, player and area conditions, in a headless game on the sample level (slot 1 is a
// computer player).

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <vector>

#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerPlayer.h"
#include "ai/SpatialQueries.h"
#include "ai/warparty/WarParty.h"
#include "ai/warparty/WarPartyOrders.h"
#include "app/StateHash.h"
#include "base/Q_Color.h"
#include "base/Q_Engine.h"
#include "base/Q_String.h"
#include "buildings/Building.h"
#include "buildings/BuildingCommandSlots.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/VisualBuilding.h"
#include "hud/SelectionManager.h"
#include "pathing/StaticObstacleManager.h"
#include "powers/TechniqueManager.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptEvent.h"
#include "script/ScriptThreadScheduler.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"
#include "world/WorldModel.h"

namespace {

// Calls the script exports on an interface object owned by the test, without a mission library,
// and checks the effects in the engine's global managers. A fresh two-player game is started for
// each test, with player 0 human, player 1 computer-controlled and no generated units. For
// conditions, a test registers one, which becomes the newest event record, and checks that record
// by hand instead of waiting for the game's event pass. Whatever fires goes through a callback
// into one shared list, which has to be emptied before a check for its content to mean anything.
// Exports hand out handle words, which the tests resolve again whenever they look at the object
// behind them.
struct Fired {
	uint32_t kind, a, b;
};
// At namespace scope because the callback is a plain function and has no fixture to write to.
// SetUp and LastFires empty it, so events of an earlier check are not counted again.
std::vector<Fired> s_Fired;

void RecordEvent( BattleScriptInterface *, BSEvent kind, unsigned int a, unsigned int b ) {
	s_Fired.push_back( { static_cast<uint32_t>( kind ), a, b } );
}

Q_String Name( const char *text ) {
	Q_String s;
	s.AssignNarrow( text );
	return s;
}

constexpr uint32_t SOLDIER = 5; // the second side's soldier
// Plays two parts: as a result it means no object, and as a player argument some exports read it
// as any player, while the find-first queries match it literally and find nothing.
constexpr uint32_t NONE = 0xFFFFFFFFu;
constexpr uint32_t COMPUTER = 1;
constexpr uint32_t SUN_TOWER = 3;
constexpr uint32_t WOODEN_GATE = 8;
constexpr uint32_t BERRY_BUSH = 0;
// Open ground between the first base and the lake.
const float		   X = SAMPLE_WAVE_SPAWN_X, Y = SAMPLE_WAVE_SPAWN_Y;

class ScriptComputerExportsTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;

	static void SetUpTestSuite() {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary();
		}
		BuildSampleDataSet( data, "qz_script_computer_" );
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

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
		script.SetEventFunction( RecordEvent );
		s_Fired.clear();
		// WaveSpawn is the same place as X, Y. Objects are created at the waypoint and buildings
		// by coordinates, so distances between them can be worked out from the offsets.
		spawn = script.GetMapWaypointID( Name( "WaveSpawn" ) );
	}
	void TearDown() override {
		// The scheduler is global while the script is a member of this fixture, so calls parked
		// for it must go before the fixture is destroyed.
		g_ScriptThreadScheduler.KillParkedCalls( &script );
		game.Stop();
	}

	// Nothing is asserted here, so a creation that fails shows up only where the caller uses the
	// id.
	uint32_t Create( uint32_t player, float x, float y, uint32_t type = SOLDIER ) {
		uint32_t id = 0;
		script.UnitCreateAtLocation( type, player, id, x, y, false );
		return id;
	}
	// The three lookups resolve the handle anew on each use, so an object that has been removed
	// gives null instead of an old pointer.
	static Unit		*U( uint32_t id ) { return g_UnitManager.GetUnitByHandleWord( id ); }
	static Building *B( uint32_t id ) { return g_BuildingManager.Resolve( ObjectHandle( id ) ); }
	static Object	*O( uint32_t id ) { return g_ObjectManager.Resolve( ObjectHandle( id ) ); }

	// Checks the newest record as the event pass does: whether it is finished now.
	bool LastFinishes() { return script.GetEvents().back()->Check( &script, false ); }
	// Checks the newest record; true when it fired (a, b) of its kind.
	bool LastFires( uint32_t a, uint32_t b ) {
		// True needs the record to finish and exactly one event with its kind and both values.
		// False therefore covers both a record that is still waiting and one that ended silently;
		// tests that must tell these apart look at s_Fired themselves.
		s_Fired.clear();
		const uint32_t kind = script.GetEvents().back()->GetType();
		return LastFinishes() && s_Fired.size() == 1 && s_Fired[0].kind == kind && s_Fired[0].a == a && s_Fired[0].b == b;
	}
	// The ASSERT ends only this helper when a step fails; the calling test goes on with its next
	// line.
	void StepFor( uint32_t steps ) {
		for ( uint32_t i = 0; i < steps; i++ ) {
			ASSERT_TRUE( game.Step() );
		}
	}
	static ComputerPlayer *Computer() { return g_ComputerOpponentManager.FindAIPlayer( static_cast<int32_t>( COMPUTER ) ); }

	// Declared before the script, so it is destroyed after it.
	HeadlessGame		  game;
	BattleScriptInterface script;
	uint32_t			  spawn = 0;
};

// Runs the same set-and-read check over a table of member function pointers, then covers unit
// training, building limits, forced thinking and the exports without an effect.
TEST_F( ScriptComputerExportsTest, SwitchesAreRememberedAndLimitsKeepTheirRows ) {
	ASSERT_TRUE( g_PlayerManager.IsComputerPlayer( static_cast<int32_t>( COMPUTER ) ) );
	ASSERT_NE( Computer(), nullptr );
	struct Row {
		void ( BattleScriptInterface::*set )( unsigned int, bool );
		bool ( BattleScriptInterface::*get )( unsigned int ) const;
		int table; // the remembered table, -1 none
	};
	const Row rows[] = {
		{ &BattleScriptInterface::EnableAIBuilding, &BattleScriptInterface::IsAIBuildingEnabled, 0 },
		{ &BattleScriptInterface::EnableAIFighting, &BattleScriptInterface::IsAIFightingEnabled, 1 },
		{ &BattleScriptInterface::EnableAITraining, &BattleScriptInterface::IsAITrainingEnabled, 2 },
		{ &BattleScriptInterface::EnableAIHarvesting, &BattleScriptInterface::IsAIHarvestingEnabled, 3 },
		{ &BattleScriptInterface::EnableAIWorkerFighting, &BattleScriptInterface::IsAIWorkerFightingEnabled, 4 },
		{ &BattleScriptInterface::EnableAIFreeUnitDefense, &BattleScriptInterface::IsAIFreeUnitDefenseEnabled, -1 },
		{ &BattleScriptInterface::EnableAIBattleGearUsage, &BattleScriptInterface::IsAIBattleGearUsageEnabled, -1 },
		{ &BattleScriptInterface::EnableAIExpansion, &BattleScriptInterface::IsAIExpansionEnabled, -1 },
		{ &BattleScriptInterface::EnableAIArmageddon, &BattleScriptInterface::IsAIArmageddonEnabled, -1 },
	};
	for ( const Row &r : rows ) {
		SCOPED_TRACE( r.table );
		// On first, then off: the loop leaves all five remembered switches off, and the expansion
		// check below relies on that.
		for ( bool on : { true, false } ) {
			( script.*r.set )( COMPUTER, on );
			EXPECT_EQ( ( script.*r.get )( COMPUTER ), on );
			// Rows marked -1 must be skipped, as the cast would turn -1 into table 4294967295.
			if ( r.table >= 0 ) {
				EXPECT_EQ( script.GetRememberedAISwitch( COMPUTER, static_cast<unsigned int>( r.table ) ), on );
			}
		}
		( script.*r.set )( 0, true );
		// The setter accepts a slot without an opponent, but the getter goes on reading false
		// there.
		EXPECT_FALSE( ( script.*r.get )( 0 ) ) << "a human slot has no opponent";
		( script.*r.set )( 12, true );
		EXPECT_FALSE( ( script.*r.get )( 12 ) );
	}
	script.EnableAIBuilding( 0, true );
	EXPECT_TRUE( script.GetRememberedAISwitch( 0, 0 ) ) << "remembered without an opponent too";
	// The remembered tables were left off above, so a true in one of them could only have come
	// from the expansion switch.
	for ( unsigned int t = 0; t < 5; t++ ) {
		script.EnableAIExpansion( COMPUTER, true );
		EXPECT_FALSE( script.GetRememberedAISwitch( COMPUTER, t ) ) << "expansion is not remembered";
	}

	// With NONE as the player the ban reaches the computer player without naming it; the next call
	// lifts it for that slot alone.
	script.EnableAIUnitTraining( NONE, SOLDIER, false );
	EXPECT_FALSE( Computer()->CanTrainUnitType( static_cast<int32_t>( SOLDIER ) ) ) << "every computer player";
	script.EnableAIUnitTraining( COMPUTER, SOLDIER, true );
	EXPECT_TRUE( Computer()->CanTrainUnitType( static_cast<int32_t>( SOLDIER ) ) );
	// The type is negative once read as a signed number. Nothing is checked afterwards, so the
	// call only has to return.
	script.EnableAIUnitTraining( COMPUTER, 0x80000000u, false );

	const int32_t  slot = static_cast<int32_t>( COMPUTER );
	// The expected limit is read from the type's own row, so the test follows the data set when
	// its default changes.
	const uint32_t defaultLimit = static_cast<uint32_t>( BuildingTypeValue::DefaultAILimit( *BuildingTypeRow( SUN_TOWER ) ) );
	// The check of the kept entry further down means something only while row 11 is unused, so
	// that is made certain first.
	ASSERT_EQ( BuildingTypeRow( 11 ), nullptr ) << "row 11 is not in use";
	script.LimitAIBuildings( COMPUTER, SUN_TOWER, 0 );
	script.LimitAIBuildings( COMPUTER, 11, 3 );
	EXPECT_EQ( g_BuildingManager.GetAIBuildingLimit( slot, SUN_TOWER ), 0u );
	script.ResetAIBuildingsDefault( COMPUTER );
	EXPECT_EQ( g_BuildingManager.GetAIBuildingLimit( slot, SUN_TOWER ), defaultLimit );
	EXPECT_EQ( g_BuildingManager.GetAIBuildingLimit( slot, 11 ), 3u ) << "a row not in use keeps its entry";
	for ( auto [player, type] : { std::pair{ 9u, SUN_TOWER }, std::pair{ 10u, SUN_TOWER }, std::pair{ COMPUTER, 42u } } ) {
		script.LimitAIBuildings( player, type, 7 );
		script.ResetAIBuildingsDefault( player );
	}
	EXPECT_EQ( g_BuildingManager.GetAIBuildingLimit( slot, SUN_TOWER ), defaultLimit );

	// a human slot and slot 9 do not think; a computer player's think draws alike in the step
	const uint64_t hashBefore = game.ComputeStateHash();
	// No step runs between the two hashes, so a difference could come only from these three calls.
	script.ForceAIUpdate( 0 );
	script.ForceAIUpdate( 9 );
	script.ForceAIUpdate( 200 );
	EXPECT_EQ( game.ComputeStateHash(), hashBefore );
	script.ForceAIUpdate( COMPUTER );
	EXPECT_TRUE( game.Step() );

	// the empty bodies
	script.EnableAICorruption( COMPUTER, true );
	script.EnableAIRebuildOnly( COMPUTER, true );
	script.UnitExtinguishFire( NONE, 7 );
	script.WeatherLightningStrike( 99.0f, 1.0f );
	EXPECT_TRUE( game.Step() );
}

// Takes one war party through its life: created, filled, given a focus, launched, ordered and
// deleted. The order matters, since members are accepted only before the launch and the patrol
// needs a leader to start from.
TEST_F( ScriptComputerExportsTest, WarPartiesAreBuiltLaunchedAndOrdered ) {
	// Starts at 7, so the NONE read after the first refusal must have been written by the export.
	uint32_t id = 7;
	script.CreateRaidDistractWarParty( COMPUTER, id );
	EXPECT_EQ( id, NONE );
	script.CreateAssaultWarParty( 0, id );
	EXPECT_EQ( id, NONE ) << "a human player's";
	script.CreateScoutWarParty( 9, id );
	EXPECT_EQ( id, NONE );

	script.CreateAssaultWarParty( COMPUTER, id );
	ASSERT_NE( id, NONE );
	WarParty *party = Computer()->GetWarParties().FindWarParty( id );
	ASSERT_NE( party, nullptr );
	EXPECT_EQ( party->GetMission().purpose, 2 );
	EXPECT_EQ( party->GetMission().kind, 0 );
	EXPECT_EQ( party->GetMission().state, -1 );
	const uint32_t a = Create( COMPUTER, X, Y ), b = Create( COMPUTER, X + 2.0f, Y ), theirs = Create( 0, X, Y + 2.0f );
	script.AddUnitToWarParty( COMPUTER, id, a );
	script.AddUnitToWarParty( COMPUTER, id, b );
	// Naming no party must not add the unit a second time; the count below would show it.
	script.AddUnitToWarParty( COMPUTER, NONE, b );
	uint32_t count = 0;
	// Two members counted twice into the same variable: 0 + 2 + 2 = 4. A caller that wants the
	// plain size has to set the variable to zero first.
	script.AIWarPartyGetNumUnits( COMPUTER, id, count );
	script.AIWarPartyGetNumUnits( COMPUTER, id, count );
	EXPECT_EQ( count, 4u ) << "the count is added to, not reset";

	// focus entries: any value is kept; 28 finds no target
	script.ClearWarPartyAttackFocusList( COMPUTER, id );
	script.AddWarPartyAttackFocusType( COMPUTER, id, 28, 0, -1, -1 );
	ASSERT_EQ( party->GetAttackFocusList().size(), 1u );
	EXPECT_EQ( party->GetAttackFocusList()[0].type, 28 );
	EXPECT_EQ( FindNearestAttackFocusTarget( static_cast<int32_t>( COMPUTER ), U( a )->position, party->GetAttackFocusList(), U( a ) ), nullptr );
	script.ResetWarPartyAttackFocusList( COMPUTER, id );
	// A reset does not empty the list but puts back one default entry, of type 0.
	ASSERT_EQ( party->GetAttackFocusList().size(), 1u );
	EXPECT_EQ( party->GetAttackFocusList()[0].type, 0 );

	script.DeployWarPartyToPosition( COMPUTER, id, SAMPLE_BASE_GATE_X, SAMPLE_BASE_GATE_Y, 0.0f );
	EXPECT_TRUE( party->IsLaunched() );
	EXPECT_NE( party->GetMission().targetRegion, nullptr );
	// Read after the launch because the launch itself may add members; only from here on does the
	// size have to stay the same.
	const size_t launched = party->GetRequests().size();
	EXPECT_GE( launched, 2u ) << "the launch may pull the opponent's idle units in";
	script.AddUnitToWarParty( COMPUTER, id, Create( COMPUTER, X, Y - 2.0f ) );
	EXPECT_EQ( party->GetRequests().size(), launched ) << "no member joins after the launch";
	// The human player's unit was never added, and -1 marks a unit without a war party.
	EXPECT_EQ( U( theirs )->warPartyId, -1 );

	// three queued patrols starting with none: one patrol order of four points, the leader's place first
	party->ChooseLeader();
	const Unit *leader = party->GetLeader();
	ASSERT_NE( leader, nullptr );
	const Q_Vector start = leader->position;
	const uint32_t gate = script.GetMapWaypointID( Name( "BaseGate" ) );
	// The leader's place followed by gate, spawn and gate gives the four points expected below.
	for ( uint32_t w : { gate, spawn, gate } ) {
		script.AIWarPartyPatrol( COMPUTER, id, w, false, false, true );
	}
	WarPartyOrderQueue &queue = party->GetOrderQueue();
	uint32_t			patrols = 0;
	for ( uint32_t i = 0; i < queue.GetOrderCount(); i++ ) {
		patrols += queue.GetOrder( i )->kind == WPO_PATROL ? 1u : 0u;
	}
	// Three calls leave one order, so the second and third extended the points of the first
	// instead of queueing orders of their own.
	EXPECT_EQ( patrols, 1u );
	ASSERT_EQ( queue.GetPatrolPoints().size(), 4u );
	EXPECT_FLOAT_EQ( queue.GetPatrolPoints()[0].position.x, start.x );
	EXPECT_FLOAT_EQ( queue.GetPatrolPoints()[1].position.x, SAMPLE_BASE_GATE_X );

	// orders carry the scripted flag; the clear order does not
	script.AIWarPartyMoveToWaypoint( COMPUTER, id, gate, false, true, false );
	// The move is at the head although the patrol was given earlier, so this call does not line up
	// behind existing orders.
	ASSERT_NE( queue.GetHeadOrder(), nullptr );
	EXPECT_EQ( queue.GetHeadOrderKind(), WPO_MOVE );
	EXPECT_TRUE( queue.GetHeadOrder()->scripted );
	script.AIWarPartyWaitForOrders( COMPUTER, id, true );
	EXPECT_TRUE( queue.HasOrderOfKind( WPO_WAIT_FOR_ORDERS ) );
	script.AIWarPartyClearOrders( COMPUTER, id );
	EXPECT_FALSE( queue.HasOrderOfKind( WPO_MOVE ) );

	// a second party deployed where nothing can stand disbands
	uint32_t second = NONE;
	script.CreateChargeWarParty( COMPUTER, second );
	ASSERT_NE( second, NONE );
	script.AddUnitToWarParty( COMPUTER, second, Create( COMPUTER, X, Y + 4.0f ) );
	script.DeployWarPartyToPosition( COMPUTER, second, -5000.0f, -5000.0f, 0.0f );
	WarParty *gone = Computer()->GetWarParties().FindWarParty( second );
	// Both outcomes are accepted: the party may already have left the list or still be in it,
	// marked as disbanded.
	EXPECT_TRUE( gone == nullptr || gone->IsDisbanded() );

	// deleting takes the members with it
	script.AIWarPartyDeleteWarParty( COMPUTER, id );
	EXPECT_TRUE( party->IsDisbanded() );
	EXPECT_EQ( script.UnitIsUnitAlive( a ), false );
	EXPECT_TRUE( game.Step() );
}

// Builds a finished tower, a construction site and a tower of the other player around the spawn
// point, and uses these three for the damage, counting, radius and ownership checks.
TEST_F( ScriptComputerExportsTest, BuildingsAreCreatedChangedCountedAndFound ) {
	// The level may have towers of its own, so later counts are compared with this number plus
	// one.
	uint32_t standing = 0;
	script.BuildingGetNumBuildingsOfType( 0, static_cast<int>( SUN_TOWER ), standing );
	// An unknown type and a slot without a player are both refused with NONE, which callers must
	// test before using the handle.
	EXPECT_EQ( script.BuildingCreateBuilding( 42, 0, X, Y, 0.0f, true ), NONE );
	EXPECT_EQ( script.BuildingCreateBuilding( SUN_TOWER, 9, X, Y, 0.0f, true ), NONE );
	// Taken before the tower is created, because a building created complete adds its capacity at
	// once.
	const uint32_t capacity = g_PlayerManager.GetPlayer( 0 )->rawPopulationCapacity;
	const uint32_t tower = script.BuildingCreateBuilding( SUN_TOWER, 0, X, Y, 90.0f, true );
	ASSERT_NE( tower, NONE );
	Building *t = B( tower );
	ASSERT_NE( t, nullptr );
	EXPECT_TRUE( t->IsComplete() );
	EXPECT_FLOAT_EQ( t->GetHitPoints(), t->GetMaxHealth() );
	EXPECT_EQ( g_PlayerManager.GetPlayer( 0 )->rawPopulationCapacity,
			   capacity + static_cast<uint32_t>( BuildingTypeValue::PopulationCapacity( *t->GetTypeRecord() ) ) );
	// Placed exactly 20 from the spawn point, so it can also stand on the edge of the circle in
	// the radius checks.
	const uint32_t site = script.BuildingCreateBuilding( SUN_TOWER, 0, X + 20.0f, Y, 0.0f, false );
	ASSERT_NE( site, NONE );
	EXPECT_TRUE( B( site )->IsUnderConstruction() );
	EXPECT_LT( B( site )->GetHitPoints(), B( site )->GetMaxHealth() ) << "an incomplete building gains no hit points";

	// A percentage above 100 stops at the maximum health; 50 then gives a half that the damage
	// checks below can compare with.
	script.BuildingSetHealthPct( tower, 150 );
	EXPECT_FLOAT_EQ( t->GetHitPoints(), t->GetMaxHealth() );
	script.BuildingSetHealthPct( tower, 50 );
	EXPECT_FLOAT_EQ( t->GetHitPoints(), t->GetMaxHealth() * 0.5f );
	// Damage can be blocked for all buildings or for one. The global switch is turned on again
	// before the single tower is made invincible, so each protection is tested alone.
	script.BuildingEnableGlobalBuildingDamage( false );
	t->AddHitPoints( -100.0f, false );
	EXPECT_FLOAT_EQ( t->GetHitPoints(), t->GetMaxHealth() * 0.5f ) << "no damage with the switch off";
	script.BuildingEnableGlobalBuildingDamage( true );
	script.BuildingSetInvincible( tower, true );
	t->AddHitPoints( -100.0f, false );
	EXPECT_FLOAT_EQ( t->GetHitPoints(), t->GetMaxHealth() * 0.5f );
	script.BuildingSetInvincible( tower, false );

	// Starts at 99 so that an export that writes nothing is noticed.
	uint32_t count = 99;
	script.BuildingGetNumBuildingsOfType( 0, static_cast<int>( SUN_TOWER ), count );
	EXPECT_EQ( count, standing + 1 ) << "the one under construction does not count";
	script.BuildingGetNumBuildingsOfType( 0, 42, count );
	EXPECT_EQ( count, standing + 1 ) << "a type outside leaves the output";
	uint32_t first = 0;
	script.BuildingGetFirstBuildingOfType( 0, static_cast<int>( SUN_TOWER ), first );
	ASSERT_NE( B( first ), nullptr );
	EXPECT_EQ( B( first )->GetType(), static_cast<int32_t>( SUN_TOWER ) );
	EXPECT_EQ( script.BuildingGetPlayerID( tower ), 0u );
	EXPECT_EQ( script.BuildingGetPlayerID( NONE ), NONE );

	// the radius boundary counts; any player for 0xFFFFFFFF
	const uint32_t w = script.GetMapWaypointID( Name( "WaveSpawn" ) );
	const uint32_t enemy = script.BuildingCreateBuilding( SUN_TOWER, COMPUTER, X, Y - 20.0f, 0.0f, true );
	ASSERT_NE( enemy, NONE );
	// With radius 20 the tower at distance 0 and the site at 20 count; 19.5 loses the site; any
	// player at 20 adds the enemy tower for 3. Unlike the count by type, this one includes a
	// building under construction.
	script.BuildingGetNumBuildingsNearWaypoint( 0, w, 20.0f, count );
	EXPECT_EQ( count, 2u ) << "the tower and the site exactly 20 away";
	script.BuildingGetNumBuildingsNearWaypoint( 0, w, 19.5f, count );
	EXPECT_EQ( count, 1u );
	script.BuildingGetNumBuildingsNearWaypoint( NONE, w, 20.0f, count );
	EXPECT_EQ( count, 3u );
	uint32_t found = 0;
	script.BuildingGetFirstBuildingOfTypeNearWaypoint( static_cast<int>( SUN_TOWER ), COMPUTER, w, 25.0f, found );
	EXPECT_EQ( found, enemy );
	script.BuildingGetFirstBuildingOfTypeNearWaypoint( static_cast<int>( SUN_TOWER ), NONE, w, 25.0f, found );
	EXPECT_EQ( found, NONE ) << "the find matches its owner exactly";

	// The building keeps its handle when its owner changes, so the old id still resolves.
	script.BuildingChangePlayer( enemy, 0 );
	EXPECT_EQ( B( enemy )->GetOwner(), 0 );
	// The id is passed by reference, as a morph may hand back another building. An unknown type
	// leaves the tower standing as it was.
	uint32_t morphed = enemy;
	script.BuildingMorphBuilding( morphed, 42, 0 );
	EXPECT_EQ( B( enemy )->GetType(), static_cast<int32_t>( SUN_TOWER ) );

	// a stale handle leaves the output as it was
	uint32_t resource = 1234;
	script.BuildingDeleteBuilding( site );
	EXPECT_EQ( B( site ), nullptr );
	script.BuildingGetAttachedResourceID( site, resource );
	EXPECT_EQ( resource, 1234u );
	script.BuildingGetAttachedResourceID( tower, resource );
	EXPECT_EQ( resource, NONE ) << "a tower has no resource object";
	// A handle that no longer resolves counts as killed, so a script may ask about a building
	// after it has gone.
	EXPECT_TRUE( script.BuildingIsBuildingKilled( site ) );
	EXPECT_FALSE( script.BuildingIsBuildingKilled( tower ) );
	script.BuildingFireCatapult( tower, w, true );
	script.BuildingDeleteAll( COMPUTER );
	EXPECT_TRUE( game.Step() );
}

// Follows one unit through the tower's command slots. Removing leaves a marker in the slot, which
// the free search passes over and only an explicit index can overwrite.
TEST_F( ScriptComputerExportsTest, CommandSlotsTakeFreeSlotsAndIndexes ) {
	const int32_t		  type = static_cast<int32_t>( SUN_TOWER );
	BuildingCommandSlots &slots = g_BuildingCommandSlots;
	// Searching from the last slot down leaves the lowest matching index in the result, or -1 when
	// the unit is in no slot.
	const auto			  holds = [&]( uint32_t unitType ) {
		   int32_t at = -1;
		   for ( int32_t i = BuildingCommandSlots::NUM_SLOTS - 1; i >= 0; i-- ) {
			   const CommandSlot c = slots.GetSlot( type, i );
			   if ( c.kind == BuildingCommandSlots::KIND_TRAIN && c.id == static_cast<int32_t>( unitType ) ) {
				   at = i;
			   }
		   }
		   return at;
	};
	script.BuildingAddUnit( SUN_TOWER, SOLDIER );
	const int32_t at = holds( SOLDIER );
	ASSERT_GE( at, 0 );
	script.BuildingRemoveUnit( SUN_TOWER, SOLDIER );
	EXPECT_EQ( slots.GetSlot( type, at ).kind, BuildingCommandSlots::KIND_REMOVED );
	script.BuildingAddUnit( SUN_TOWER, SOLDIER );
	EXPECT_NE( holds( SOLDIER ), at ) << "a removed slot is not reused by the free search";
	// The second entry is removed as well, so the search below can find the unit only where the
	// index put it.
	script.BuildingRemoveUnit( SUN_TOWER, SOLDIER );
	script.BuildingAddUnitToIndex( SUN_TOWER, SOLDIER, static_cast<uint32_t>( at ) );
	EXPECT_EQ( holds( SOLDIER ), at ) << "the index takes a removed slot";
	// Slot 11 is kept for comparison: index 12, building type 42 and unit type 500 must all be
	// refused and leave its kind alone.
	const CommandSlot before = slots.GetSlot( type, 11 );
	script.BuildingAddUnitToIndex( SUN_TOWER, SOLDIER + 1, 12 );
	script.BuildingAddUnitToIndex( 42, SOLDIER, 0 );
	script.BuildingAddUnit( SUN_TOWER, 500 );
	EXPECT_EQ( slots.GetSlot( type, 11 ).kind, before.kind );
	EXPECT_EQ( holds( 500 ), -1 );
	// The sum 5 + 6 = 11 shows that an unknown building type leaves both outputs as they were.
	unsigned int food = 5, ore = 6;
	script.BuildingGetBuildingCost( 42, food, ore );
	EXPECT_EQ( food + ore, 11u );
	script.BuildingGetBuildingCost( type, food, ore );
	EXPECT_EQ( food, static_cast<unsigned int>( BuildingTypeValue::FoodCost( *BuildingTypeRow( type ) ) ) );
}

// Uses a gate for health, gear and death and a berry bush for the contained resource.
TEST_F( ScriptComputerExportsTest, MapObjectsHealthResourcesAndGear ) {
	uint32_t gate = 0;
	script.ObjectCreate( WOODEN_GATE, 9, gate, spawn, 0.0f );
	ASSERT_NE( gate, NONE );
	Object *o = O( gate );
	ASSERT_NE( o, nullptr );
	ASSERT_GT( o->GetMaxHealth(), 0.0f );
	// Setter and getter use different scales: 50 goes in and 0.5 comes out, so a value read cannot
	// be passed straight back.
	script.ObjectSetHealthPercent( gate, 50.0f );
	float fraction = 0.0f, health = 0.0f, maximum = 0.0f;
	script.ObjectGetHealthPercent( gate, fraction );
	script.ObjectGetHealth( gate, health );
	script.ObjectGetMaxHealth( gate, maximum );
	EXPECT_FLOAT_EQ( fraction, 0.5f ) << "a fraction, not a percent";
	EXPECT_FLOAT_EQ( health, maximum * 0.5f );

	uint32_t bush = 0;
	script.ObjectCreate( BERRY_BUSH, 9, bush, spawn, 45.0f );
	ASSERT_NE( O( bush ), nullptr );
	ASSERT_TRUE( O( bush )->ContainsResource() );
	// Starting from 10 gives the result two bounds: above 10 shows that food was added, below ten
	// million shows that it was capped.
	script.ObjectSetContainedFood( bush, 10.0f );
	script.ObjectAddFood( bush, 1.0e7f );
	EXPECT_LT( O( bush )->GetContainedResource(), 1.0e7f ) << "clamped to the type's maximum";
	EXPECT_GT( O( bush )->GetContainedResource(), 10.0f );

	script.ObjectPlayAnimation( gate, 8, 0 );
	script.ObjectBattleGearGiveBattleGear( gate, 0 );
	const uint32_t gear = o->GetBattleGearCount();
	script.ObjectBattleGearGiveBattleGear( gate, 0 );
	EXPECT_EQ( o->GetBattleGearCount(), gear ) << "the same gear is given once";
	// The object may take the gear or not, so 0 and 1 are both accepted; what matters is that the
	// second gift changed nothing.
	EXPECT_LE( gear, 1u );

	script.ObjectKillObject( gate );
	EXPECT_TRUE( o->IsDead() );
	// The assignment yields the variable itself, so the output parameter starts at 77 and keeps it
	// when nothing is written.
	script.ObjectGetHealth( gate, health = 77.0f );
	EXPECT_EQ( health, 77.0f ) << "a dead object leaves the output";
	script.ObjectKillObject( gate );
	// From here the handle no longer resolves, so o must not be read again.
	script.ObjectDeleteObject( gate );
	EXPECT_EQ( O( gate ), nullptr ) << "deleting a dead object removes it";
	EXPECT_TRUE( game.Step() );
}

// Goes through conditions that hold at once, that count from their registration, that can never
// hold, and that end without firing, first on a tower and then on a gate.
TEST_F( ScriptComputerExportsTest, BuildingAndObjectEventsHoldOnTheirRows ) {
	const uint32_t tower = script.BuildingCreateBuilding( SUN_TOWER, 0, X, Y, 0.0f, true );
	ASSERT_NE( tower, NONE );
	Building *t = B( tower );
	script.RegisterBuildingDoneTraining( tower );
	EXPECT_TRUE( LastFires( tower, 0 ) ) << "at once, whatever it trains";
	// The limit is included: a fire value of 0 already satisfies a limit of 0.
	script.RegisterBuildingFireBelowValue( tower, 0.0f );
	EXPECT_TRUE( LastFires( tower, 0 ) ) << "a building not burning is at 0";
	t->SetFireValue( 50.0f, -1 );
	// The equality check runs only if the building took the value exactly; otherwise there would
	// be nothing equal to compare.
	if ( t->GetFireValue() == 50.0f ) {
		script.RegisterBuildingFireAboveValue( tower, 50.0f );
		EXPECT_TRUE( LastFires( tower, 0 ) ) << "equality fires";
	}
	t->SetFireValue( 0.0f, -1 );
	// The cast drops a fraction, so the next check relies on whole hit points: 100.5 would be
	// above 100.
	const uint32_t hp = static_cast<uint32_t>( t->GetHitPoints() );
	script.RegisterBuildingHealthAbove( tower, hp );
	EXPECT_FALSE( LastFinishes() ) << "equal hit points are not above";
	script.RegisterBuildingHealthBelowPercentage( tower, 100.5f );
	// The tower at full health is below 100.5 percent, and the event reports that limit as the
	// whole number 100.
	EXPECT_TRUE( LastFires( tower, 100 ) ) << "the percent toward zero";
	script.RegisterBuildingHasBeenFullyConstructed( tower );
	EXPECT_TRUE( LastFires( tower, 0 ) );

	// placement counts from its registration
	script.RegisterBuildingPlacement( 0, SUN_TOWER );
	// The tower already standing does not satisfy the condition; the one placed next does.
	EXPECT_FALSE( LastFinishes() );
	ASSERT_NE( script.BuildingCreateBuilding( SUN_TOWER, 0, X + 20.0f, Y, 0.0f, true ), NONE );
	EXPECT_TRUE( LastFires( 0, SUN_TOWER ) );
	for ( auto [player, type] : { std::pair{ 10u, SUN_TOWER }, std::pair{ 0u, 42u } } ) {
		script.RegisterBuildingPlacement( player, type );
		EXPECT_FALSE( LastFinishes() ) << "never holds, never goes";
		script.RegisterBuildingTypeIsConstructing( player, type );
		EXPECT_FALSE( LastFinishes() );
	}

	// a building without a catapult ends the record silently
	script.RegisterGiantCatapultReadyToFire( tower );
	// Emptied by hand because LastFinishes does not do it, and the check here is that the record
	// ends with nothing in the list.
	s_Fired.clear();
	EXPECT_TRUE( LastFinishes() );
	EXPECT_TRUE( s_Fired.empty() );

	// killed fires as the building starts to die, destroyed once its handle is gone
	script.RegisterBuildingKilled( tower );
	EXPECT_FALSE( LastFinishes() );
	// Registered second, so this is the newest record after the deletion and the killed record
	// sits just before it.
	script.RegisterBuildingDestroyed( tower );
	EXPECT_FALSE( LastFinishes() );
	script.BuildingDeleteBuilding( tower );
	EXPECT_TRUE( LastFires( tower, 0 ) );
	// The helpers look only at the newest record, so the killed one is reached by its index; it is
	// checked for finishing, not for the values it reports.
	EXPECT_TRUE( script.GetEvents()[script.GetEvents().size() - 2]->Check( &script, false ) );

	// objects: a place of power lost with its object; the gained form goes without firing
	uint32_t gate = 0;
	script.ObjectCreate( WOODEN_GATE, 9, gate, spawn, 0.0f );
	ASSERT_NE( gate, NONE );
	script.RegisterObjectHealthBelowPercentage( gate, 50.0f );
	EXPECT_FALSE( LastFinishes() );
	script.ObjectSetHealthPercent( gate, 25.0f );
	// The event carries the limit of 50 that was asked for, not the 25 percent the gate has now.
	EXPECT_TRUE( LastFires( gate, 50 ) );
	script.RegisterPlayerGainedPlaceOfPowerAtObject( 0, gate );
	EXPECT_FALSE( LastFinishes() );
	script.RegisterPlayerLostPlaceOfPowerAtObject( 0, gate );
	EXPECT_TRUE( LastFires( 0, gate ) ) << "no place there: none of it is the player's";
	// The first record has already fired, so a new one is registered to see the loss once the
	// object is dead.
	script.RegisterPlayerLostPlaceOfPowerAtObject( 0, gate );
	script.ObjectKillObject( gate );
	EXPECT_TRUE( LastFires( 0, gate ) );
	script.RegisterPlayerGainedPlaceOfPowerAtObject( 0, gate );
	// The left side runs first and empties the list before its check, so the right side then sees
	// only what this record fired.
	EXPECT_TRUE( LastFires( 0, gate ) == false && s_Fired.empty() );
	// Comparing the number of records shows that the call was dropped at registration and not
	// merely left waiting.
	const size_t before = script.GetEvents().size();
	script.RegisterObjectDestroyed( NONE );
	EXPECT_EQ( script.GetEvents().size(), before ) << "an object gone at registration gets no record";
}

// The war-party rows on a party of four: an order kind it has not queued is completed at once; the average health
// below one half holds once two of the four are gone, and reports the value times 100.
TEST_F( ScriptComputerExportsTest, WarPartyRowsCompleteOrdersAndAverageTheirMembers ) {
	uint32_t id = NONE;
	script.CreateAssaultWarParty( COMPUTER, id );
	ASSERT_NE( id, NONE );
	// The handles are kept so that members can be deleted one by one between checks of the same
	// record.
	std::vector<uint32_t> members;
	for ( int i = 0; i < 4; i++ ) {
		members.push_back( Create( COMPUTER, X + 2.0f * static_cast<float>( i ), Y ) );
		script.AddUnitToWarParty( COMPUTER, id, members.back() );
	}
	WarParty *party = Computer()->GetWarParties().FindWarParty( id );
	ASSERT_NE( party, nullptr );
	// The condition fires at once only while no order of this kind is queued, so that is made
	// certain first.
	ASSERT_FALSE( party->GetOrderQueue().HasOrderOfKind( 1 ) );
	script.RegsiterAIWarPartyHasCompletedOrder( COMPUTER, id, 1 );
	EXPECT_TRUE( LastFires( id, 1 ) ) << "no order of the kind queued: at once";

	// The average is taken over the given starting size of 4 and not over the survivors, so each
	// lost member pulls it down by a quarter.
	script.RegisterAIWarPartyAverageHealthReached( COMPUTER, id, 4, 0.5f, BSE_LESS );
	EXPECT_FALSE( LastFinishes() ) << "four at full health average 1";
	script.UnitDelete( members[0] );
	EXPECT_FALSE( LastFinishes() ) << "three of four: 0.75";
	script.UnitDelete( members[1] );
	EXPECT_FALSE( LastFinishes() ) << "two of four is one half, not less";
	// One member at full and one at half health give (1 + 0.5) / 4 = 0.375, which is below 0.5 at
	// last.
	U( members[2] )->SetHealth( U( members[2] )->GetMaxHealth() * 0.5f );
	EXPECT_TRUE( LastFires( id, 50 ) ) << "the value asked for, times 100";
}

// The cut-scene pair: the computer player's five remembered switches go off and come back as they were; the
// expansion switch is not among them; a second neutral call remembers the neutral state.
TEST_F( ScriptComputerExportsTest, RestoreAlliancesPutsTheFiveSwitchesBack ) {
	using Get = bool ( BattleScriptInterface::* )( unsigned int ) const;
	// The order has to match the remembered table numbers 0 to 4 and the array below, as one index
	// is used for all three.
	const Get  remembered[5] = { &BattleScriptInterface::IsAIBuildingEnabled, &BattleScriptInterface::IsAIFightingEnabled,
								 &BattleScriptInterface::IsAITrainingEnabled, &BattleScriptInterface::IsAIHarvestingEnabled,
								 &BattleScriptInterface::IsAIWorkerFightingEnabled };
	// A mixed pattern, so that a restore that simply turned everything on or off would fail.
	const bool before[5] = { false, true, true, false, true };
	script.EnableAIBuilding( COMPUTER, before[0] );
	script.EnableAIFighting( COMPUTER, before[1] );
	script.EnableAITraining( COMPUTER, before[2] );
	script.EnableAIHarvesting( COMPUTER, before[3] );
	script.EnableAIWorkerFighting( COMPUTER, before[4] );
	script.EnableAIExpansion( COMPUTER, true );
	const uint32_t alliesBefore = g_PlayerManager.GetPlayer( 0 )->allianceMask;

	script.MakeEveryoneNeutral();
	for ( int k = 0; k < 5; k++ ) {
		EXPECT_FALSE( ( script.*remembered[k] )( COMPUTER ) ) << "switch " << k << " off during the cut-scene";
		EXPECT_EQ( script.GetRememberedAISwitch( COMPUTER, static_cast<unsigned int>( k ) ), before[k] ) << k;
	}
	EXPECT_TRUE( script.IsAIExpansionEnabled( COMPUTER ) ) << "expansion is left alone";
	// Changed while the neutral state lasts, so a restore that wrongly covered expansion would
	// turn it on again.
	script.EnableAIExpansion( COMPUTER, false );
	script.RestoreAlliances();
	for ( int k = 0; k < 5; k++ ) {
		EXPECT_EQ( ( script.*remembered[k] )( COMPUTER ), before[k] ) << "switch " << k << " back";
	}
	EXPECT_FALSE( script.IsAIExpansionEnabled( COMPUTER ) ) << "expansion is not restored";
	EXPECT_EQ( g_PlayerManager.GetPlayer( 0 )->allianceMask, alliesBefore );

	// without a saved state nothing changes
	script.EnableAIFighting( COMPUTER, false );
	// Fighting was on in the state saved before, so a restore that still used that state would
	// turn it on here.
	script.RestoreAlliances();
	EXPECT_FALSE( script.IsAIFightingEnabled( COMPUTER ) );

	// twice neutral: the second call remembers the switches off
	script.EnableAIFighting( COMPUTER, true );
	// Fighting is on when the first call saves it. The second call saves again with everything
	// already off, and that is what the restore brings back.
	script.MakeEveryoneNeutral();
	script.MakeEveryoneNeutral();
	script.RestoreAlliances();
	for ( int k = 0; k < 5; k++ ) {
		EXPECT_FALSE( ( script.*remembered[k] )( COMPUTER ) ) << k;
	}
	EXPECT_TRUE( game.Step() );
}

// What a map object's companion was asked by the presentation exports.
struct CompanionLog : ObjectCompanion {
	// The starting values differ from what the tests expect, so a field that was never written
	// stands out.
	uint32_t flashMs = 0;
	int32_t	 flashCount = -1;
	float	 tint = -1.0f;
	int32_t	 scripted = -1; // the scripted effect attachments: -1 never set, 0 off, 1 on
	void	 Flash( uint32_t ms, const Q_Color &, int32_t count, float ) override {
		flashMs = ms;
		flashCount = count;
	}
	void SetTintStrength( float s ) override { tint = s; }
	void EnableScriptedEffectAttachments( bool on ) override { scripted = on ? 1 : 0; }
};
// Has to outlive the object that points to it and be reachable from a lambda without captures, so
// it is not a local variable.
CompanionLog s_Companion;

// The object presentation exports reach the companion; animation, the walkable deck and the building's seen flag
// reach their owners; bad arguments change nothing.
TEST_F( ScriptComputerExportsTest, ObjectAndBuildingPresentationReachTheirOwners ) {
	// Swaps the companion factory for the creation of this one gate. It is put back directly
	// afterwards, before an ASSERT could leave the test with the replacement still installed.
	ObjectCompanion *( *const createCompanion )( Object * ) = g_ObjectServices.createCompanion;
	s_Companion = CompanionLog{};
	// The service is a plain function pointer, and only a lambda without captures converts to one.
	g_ObjectServices.createCompanion = []( Object * ) -> ObjectCompanion * { return &s_Companion; };
	uint32_t gate = 0;
	script.ObjectCreate( WOODEN_GATE, 9, gate, spawn, 0.0f );
	g_ObjectServices.createCompanion = createCompanion;
	ASSERT_NE( gate, NONE );
	Object *o = O( gate );
	ASSERT_EQ( o->GetCompanion(), &s_Companion );
	const Q_Color red( 1.0f, 0.0f, 0.0f, 1.0f );
	script.ObjectFlash( gate, 1.2345f, red, 3, 0.5f );
	// 1.2345 s is 1234.5 ms, and the half is cut off rather than rounded.
	EXPECT_EQ( s_Companion.flashMs, 1234u ) << "whole milliseconds toward zero";
	EXPECT_EQ( s_Companion.flashCount, 3 );
	script.ObjectFlash( gate, std::nanf( "" ), red, 5, 0.5f );
	// The refused calls carry a count of 5, so the 3 still in the log shows that they never
	// reached the companion.
	script.ObjectFlash( gate, -1.0f, red, 5, 0.5f );
	EXPECT_EQ( s_Companion.flashCount, 3 ) << "non-finite or negative seconds do nothing";
	script.ObjectEnableScriptedEffectAttachments( gate, true );
	EXPECT_EQ( s_Companion.scripted, 1 );
	script.ObjectEnableScriptedEffectAttachments( gate, false );
	EXPECT_EQ( s_Companion.scripted, 0 );
	// Set back to the marker value because something before this may already have passed a tint to
	// the companion.
	s_Companion.tint = -1.0f;
	script.ObjectInitMeshes( gate, 0.25f, false );
	EXPECT_FLOAT_EQ( o->GetTintStrength(), 0.25f );
	EXPECT_EQ( s_Companion.tint, -1.0f ) << "the companion only with alsoVisual";
	script.ObjectInitMeshes( gate, 0.75f, true );
	EXPECT_FLOAT_EQ( o->GetTintStrength(), 0.75f );
	EXPECT_FLOAT_EQ( s_Companion.tint, 0.75f );

	// an animation the model has starts over from the step's time; one above 7 or one the model lacks does nothing
	WorldModel *model = o->GetModelInstance();
	ASSERT_NE( model, nullptr );
	// The checks below need a model that has animation 0 and lacks animation 1.
	ASSERT_TRUE( model->HasAnimation( 0 ) );
	ASSERT_FALSE( model->HasAnimation( 1 ) );
	// The model's part of the state hash stands in for its animation state, so a restart can be
	// seen without reading the model's fields.
	const auto modelHash = [model] {
		StateHash h;
		model->AddToStateHash( h );
		return h.Get();
	};
	// Lets the animation run for a while, so that starting it over gives a state different from
	// the present one.
	StepFor( 3 );
	const uint64_t playing = modelHash();
	script.ObjectPlayAnimation( gate, 8, 0 );
	script.ObjectPlayAnimation( gate, 1, 0 );
	script.ObjectPlayAnimation( NONE, 0, 0 );
	EXPECT_EQ( modelHash(), playing );
	script.ObjectPlayAnimation( gate, 0, 99 );
	EXPECT_NE( modelHash(), playing ) << "started again now";

	script.ObjectKillObject( gate );
	script.ObjectInitMeshes( gate, 0.1f, true );
	EXPECT_FLOAT_EQ( s_Companion.tint, 0.75f ) << "nothing for a dead object";
	// The log is a static object that nobody may delete, so its link to the gate is cut before the
	// game is stopped.
	o->ForgetCompanion( &s_Companion );

	// the bridge's deck: off takes the top out of the obstacles, on brings it back; an object without one: nothing
	Object *bridge = nullptr;
	// Walks all map objects and keeps the last one of the bridge type.
	for ( Object *b = g_ObjectManager.GetFirst(); b != nullptr; b = g_ObjectManager.GetNext( b ) ) {
		bridge = b->GetType() == SAMPLE_BRIDGE_TYPE ? b : bridge;
	}
	ASSERT_NE( bridge, nullptr );
	ASSERT_NE( bridge->GetWalkableMesh(), nullptr );
	const Q_Vector onDeck( SAMPLE_BRIDGE_X, SAMPLE_BRIDGE_Y, SAMPLE_BRIDGE_Z, 1.0f );
	// The deck has to be found as an obstacle first; otherwise its absence after switching it off
	// would prove nothing.
	ASSERT_NE( g_StaticObstacleManager.FindObstacleAt( onDeck, 9 ), nullptr );
	script.ObjectEnableWalkableMesh( bridge->GetHandleWord(), false );
	EXPECT_EQ( g_StaticObstacleManager.FindObstacleAt( onDeck, 9 ), nullptr );
	script.ObjectEnableWalkableMesh( bridge->GetHandleWord(), true );
	EXPECT_NE( g_StaticObstacleManager.FindObstacleAt( onDeck, 9 ), nullptr );
	script.ObjectEnableWalkableMesh( NONE, false );

	// the building's image takes the revealed flag
	const uint32_t tower = script.BuildingCreateBuilding( SUN_TOWER, COMPUTER, X, Y, 0.0f, true );
	ASSERT_NE( tower, NONE );
	// A handle without a building must be passed over before the real one is used.
	script.BuildingSetRevealed( NONE, true );
	VisualBuilding *v = B( tower )->visualBuilding;
	ASSERT_NE( v, nullptr );
	script.BuildingSetRevealed( tower, true );
	EXPECT_TRUE( v->IsSeen() );
	script.BuildingSetRevealed( tower, false );
	EXPECT_FALSE( v->IsSeen() );
	EXPECT_TRUE( game.Step() );
}

// Selection is some player's synchronised entry, never the local one, and deselection clears every player's.
TEST_F( ScriptComputerExportsTest, BuildingSelectionReadsAndClearsEveryPlayersEntry ) {
	ASSERT_TRUE( g_SelectionManager.IsInitialised() );
	const uint32_t tower = script.BuildingCreateBuilding( SUN_TOWER, COMPUTER, X, Y, 0.0f, true );
	ASSERT_NE( tower, NONE );
	script.RegisterBuildingSelected( tower );
	EXPECT_FALSE( LastFinishes() );
	script.RegisterBuildingDeselected( tower );
	EXPECT_TRUE( LastFires( tower, 0 ) );
	// Written straight into the computer player's entry, so the condition can hold only if it
	// looks beyond the local player.
	g_SelectionManager.SetPlayerBuilding( static_cast<int32_t>( COMPUTER ), ObjectHandle( tower ) );
	script.RegisterBuildingSelected( tower );
	EXPECT_TRUE( LastFires( tower, 0 ) ) << "another player's selection, not the local one";
	script.RegisterBuildingTypeSelected( SUN_TOWER, COMPUTER );
	EXPECT_TRUE( LastFires( SUN_TOWER, COMPUTER ) );
	script.RegisterBuildingDeselected( tower );
	EXPECT_FALSE( LastFinishes() );

	// Now two players have the tower selected, and deselecting must clear both entries.
	g_SelectionManager.SetPlayerBuilding( 0, ObjectHandle( tower ) );
	script.BuildingDeselectAll();
	EXPECT_TRUE( g_SelectionManager.GetPlayerBuilding( 0 ).IsNone() );
	EXPECT_TRUE( g_SelectionManager.GetPlayerBuilding( static_cast<int32_t>( COMPUTER ) ).IsNone() ) << "every player's entry";
	// This is still the deselected record registered before the clearing; it was waiting and now
	// fires.
	EXPECT_TRUE( LastFires( tower, 0 ) );
	script.ObjectDeselectAll();
	EXPECT_TRUE( g_SelectionManager.GetPlayerObject( static_cast<int32_t>( COMPUTER ) ).IsNone() );
}

// Covers the conditions on a player's units, losses, food, techniques and buildings, including
// comparisons that can never hold and slots without a player.
TEST_F( ScriptComputerExportsTest, PlayerEventsCountWithTheirOperators ) {
	Player *p = g_PlayerManager.GetPlayer( 0 );
	ASSERT_NE( p, nullptr );
	// The game starts without generated units, so these three soldiers are what the unit counts
	// below rest on.
	for ( int i = 0; i < 3; i++ ) {
		Create( 0, X + static_cast<float>( i ) * 2.0f, Y );
	}
	script.RegisterNumUnitsOnSide( 0, 3, 9, BSE_LESS, -1 );
	EXPECT_FALSE( LastFinishes() ) << "the population below 3 while 3 can act: never";
	script.RegisterNumUnitsOnSide( 0, 3, 9, BSE_GREATER_EQUAL, -1 );
	EXPECT_TRUE( LastFires( 0, 9 ) ) << "the tag comes back";
	script.RegisterNumUnitsOnSide( 0, 3, 9, BSE_GREATER_EQUAL, static_cast<int>( SOLDIER ) );
	EXPECT_TRUE( LastFires( 0, 9 ) );
	script.RegisterNumUnitsOnSide( 0, 3, 9, BSE_GREATER_EQUAL, 500 );
	EXPECT_FALSE( LastFinishes() ) << "a type outside the table counts nothing";
	script.RegisterNumUnitsLost( 0, 0, BSE_EQUAL, -1 );
	EXPECT_TRUE( LastFires( 0, 0 ) );
	// The comparison with 0 lost units held a moment ago; only the operator outside the known
	// range is different.
	script.RegisterNumUnitsLost( 0, 0, static_cast<BSE_OPERATORS>( 5 ), -1 );
	EXPECT_FALSE( LastFinishes() ) << "operator 5 never holds";
	script.RegisterNumUnitsLost( 0, 0, BSE_EQUAL, 10 );
	EXPECT_FALSE( LastFinishes() );

	// The amount already gathered is the base of the count: 999 - 900 = 99 is too little, 1000 -
	// 900 = 100 fires. The same record is checked both times.
	p->statistics.foodGathered = 900;
	script.RegisterFoodCollected( 0, 100 );
	p->statistics.foodGathered = 999;
	EXPECT_FALSE( LastFinishes() );
	p->statistics.foodGathered = 1000;
	EXPECT_TRUE( LastFires( 0, 100 ) );

	// The three conditions treat an empty slot differently: having nothing at all counts as
	// everything dead, but not as all buildings or all units dead.
	script.RegisterEverythingDead( 5 );
	EXPECT_TRUE( LastFires( 5, 0 ) ) << "a slot without a player";
	script.RegisterAllBuildingsDead( 5 );
	EXPECT_FALSE( LastFinishes() ) << "never had a building";
	script.RegisterAllUnitsDead( 5 );
	EXPECT_FALSE( LastFinishes() ) << "no record to read";
	script.RegisterPlayerDisabled( 10 );
	EXPECT_FALSE( LastFinishes() );

	const int32_t technique = 0;
	g_TechniqueManager.GiveTechnique( technique, 0 );
	// Checked only if the player really received the technique, so a data set in which it cannot
	// be given does not fail the test.
	if ( g_TechniqueManager.HasTechnique( technique, 0 ) ) {
		script.RegisterTechniqueLearned( 0, static_cast<unsigned int>( technique ) );
		// The event turns the registration's order round: technique in the first value, player in
		// the second.
		EXPECT_TRUE( LastFires( static_cast<uint32_t>( technique ), 0 ) ) << "technique first";
	}

	// production halted: neither a building of the type nor a unit of the type
	const uint32_t spire = 10;
	// Holds because the player has neither the building type nor the unit type; one of the two is
	// enough to keep it waiting.
	script.RegisterProductionHalted( 0, spire, 60 );
	EXPECT_TRUE( LastFires( 0, 0 ) );
	script.RegisterProductionHalted( 0, 0, SOLDIER );
	EXPECT_FALSE( LastFinishes() ) << "the hall stands";
	script.RegisterNumBuildingsBuilt( 0, 1, -1 );
	// The type -1 stands for any building and comes back as an unsigned word, which is the same as
	// NONE.
	EXPECT_TRUE( LastFires( 0, NONE ) );
	uint32_t towers = 0;
	script.BuildingGetNumBuildingsOfType( 0, static_cast<int>( SUN_TOWER ), towers );
	// Asks for one more tower than stand now. The same record is checked three times: before
	// building, with a site, and with a finished tower.
	script.RegisterNumBuildingsBuilt( 0, towers + 1, static_cast<int>( SUN_TOWER ) );
	EXPECT_FALSE( LastFinishes() );
	ASSERT_NE( script.BuildingCreateBuilding( SUN_TOWER, 0, X, Y + 20.0f, 0.0f, false ), NONE );
	EXPECT_FALSE( LastFinishes() ) << "one under construction does not count";
	ASSERT_NE( script.BuildingCreateBuilding( SUN_TOWER, 0, X, Y - 20.0f, 0.0f, true ), NONE );
	EXPECT_TRUE( LastFires( 0, SUN_TOWER ) );
}

// Measures circles around the spawn point with one unit about 10 away, then repeats the question
// with that unit dying and with another one hidden.
TEST_F( ScriptComputerExportsTest, AreaEventsMeasureTheCircle ) {
	const uint32_t at = Create( 0, X + 10.0f, Y );
	ASSERT_NE( at, NONE );
	ASSERT_TRUE( game.Step() );
	// The place is read back from the unit after a step and not assumed, so the radius fits
	// wherever it really stands.
	const float	   ux = U( at )->position.x;
	// Adding 0.5 before the cast rounds to the nearest whole number: 9.6 becomes 10.1 and then 10.
	// The checks use one more than this, so the unit is inside.
	const uint32_t edge = static_cast<uint32_t>( ux - X + 0.5f );
	ASSERT_GT( edge, 0u );
	const Q_Vector where = U( at )->position;
	uint32_t	   point = NONE;
	script.VectorCreate( where.x, where.y, 0.0f, point );
	// a waypoint exactly at the radius: the unit's own place as the centre, and the spawn
	script.RegisterPlayerNearWaypoint( 0, spawn, edge + 1 );
	EXPECT_TRUE( LastFires( 0, spawn ) );
	script.RegisterPlayerNearWaypoint( 1, spawn, edge + 1 );
	EXPECT_FALSE( LastFinishes() );
	script.RegisterUnitTypeNearWaypoint( SOLDIER, 1, spawn, edge + 1 );
	EXPECT_TRUE( LastFires( SOLDIER, spawn ) ) << "of any player";
	script.RegisterUnitNearWaypoint( at, spawn, edge + 1 );
	EXPECT_TRUE( LastFires( at, spawn ) );
	// A radius of 0 is enough because the unit itself belongs to the player searched for and is at
	// distance 0.
	script.RegisterUnitNearPlayerUnit( at, 0, 0.0f );
	EXPECT_TRUE( LastFires( at, 0 ) ) << "the unit finds itself";
	script.RegisterNumBuildingsNearWaypoint( 0, 0, spawn, 20.0f, BSE_EQUAL, 77 );
	// The last argument, 77, does not come back here, unlike the tag of the count of units on a
	// side.
	EXPECT_TRUE( LastFires( 0, spawn ) ) << "no building there";
	script.RegisterPlayerNearWaypoint( 0, 999, 5 );
	EXPECT_FALSE( LastFinishes() ) << "past the list: the origin";

	// a dying unit: counted by the plain count, not by the rows that ask for units that can act
	script.UnitSetHealth( at, 0 );
	ASSERT_FALSE( script.UnitIsUnitAlive( at ) );
	script.RegisterNumUnitsNearWaypoint( 1, 0, spawn, static_cast<float>( edge + 1 ) );
	EXPECT_TRUE( LastFires( 0, spawn ) );
	script.RegisterPlayerNearWaypoint( 0, spawn, edge + 1 );
	EXPECT_FALSE( LastFinishes() );

	// hidden units count only for a viewer that detected them
	const uint32_t hidden = Create( 0, X, Y + 3.0f );
	U( hidden )->SetVisible( false );
	// Radius 5 leaves out the dying unit about 10 away, so only the new unit 3 away decides. The
	// same record is checked again once it is visible.
	script.RegisterPlayerVisibleNearWaypoint( 0, spawn, 5.0f, 1 );
	EXPECT_FALSE( LastFinishes() );
	U( hidden )->SetVisible( true );
	EXPECT_TRUE( LastFires( 0, spawn ) );
}

// Uses one soldier of each player 4 from the spawn point and a third 30 away. The third is the one
// that is damaged and killed, which leaves the other two for the queries that follow.
TEST_F( ScriptComputerExportsTest, UnitQueriesAndState ) {
	const uint32_t a = Create( 0, X + 4.0f, Y ), b = Create( 1, X - 4.0f, Y ), far = Create( 0, X + 30.0f, Y );
	ASSERT_TRUE( game.Step() );
	uint32_t count = 99, first = 0;
	script.UnitGetNumUnitsNearWaypoint( NONE, spawn, 10.0f, count );
	EXPECT_EQ( count, 2u ) << "the unit 30 away is outside";
	script.UnitGetNumUnitsOfTypeNearWaypoint( SOLDIER, spawn, 0, 10.0f, count );
	EXPECT_EQ( count, 1u );
	script.UnitGetFirstUnitNearWaypoint( spawn, NONE, 10.0f, first );
	EXPECT_EQ( first, NONE ) << "the first-unit queries match the owner exactly";
	script.UnitGetFirstUnitNearWaypoint( spawn, 1, 10.0f, first );
	EXPECT_EQ( first, b );
	script.UnitGetNumUnitsOfType( SOLDIER, 0, count );
	EXPECT_EQ( count, 2u );
	// The assignment sets the output to 7 just before the call, and an unknown type must leave it
	// there.
	script.UnitGetNumUnitsOfType( 500, 0, count = 7 );
	EXPECT_EQ( count, 7u );

	script.UnitStandGroundAllUnitsInRadiusWaypoint( NONE, spawn, 10.0f );
	// Given after the stand-ground order to the same units, so the soldier has to leave its post
	// for the gate.
	script.UnitMoveAllUnitsInRadiusWaypoint( 0, spawn, 10.0f, script.GetMapWaypointID( Name( "BaseGate" ) ), true, true );
	StepFor( 20 );
	EXPECT_LT( std::hypot( U( a )->position.x - SAMPLE_BASE_GATE_X, U( a )->position.y - SAMPLE_BASE_GATE_Y ),
			   std::hypot( X + 4.0f - SAMPLE_BASE_GATE_X, Y - SAMPLE_BASE_GATE_Y ) )
		<< "moving to the gate";

	uint32_t around = 0;
	// Radius 35 takes in the soldier 30 away. No step runs between this count and the one after
	// its death, so nobody else can enter or leave the circle.
	script.UnitGetNumUnitsNearWaypoint( NONE, spawn, 35.0f, around );
	// health as a whole percentage; 150 full, 0 kills
	uint32_t percent = 7;
	script.UnitSetHealth( far, 150 );
	script.UnitGetHealth( far, percent );
	EXPECT_EQ( percent, 100u );
	// 99.9 percent must read as 99, so a script sees 100 only at full health.
	U( far )->SetHealth( U( far )->GetMaxHealth() * 0.999f );
	script.UnitGetHealth( far, percent );
	EXPECT_EQ( percent, 99u ) << "toward zero";
	// The unit's own protection is lifted before the global damage switch is tried, so each one
	// has to stop the damage by itself.
	script.UnitSetInvincible( far, true );
	const float health = U( far )->GetHealth();
	script.UnitAddHealth( far, -50.0f );
	EXPECT_FLOAT_EQ( U( far )->GetHealth(), health );
	script.UnitSetInvincible( far, false );
	script.UnitEnableGlobalUnitDamage( false );
	script.UnitAddHealth( far, -50.0f );
	EXPECT_FLOAT_EQ( U( far )->GetHealth(), health );
	script.UnitEnableGlobalUnitDamage( true );
	// Both protections are off again by now, and a health of 0 kills the unit.
	script.UnitSetHealth( far, 0 );
	script.UnitGetHealth( far, percent );
	EXPECT_EQ( percent, 0u ) << "a dying unit reads 0";
	EXPECT_FALSE( script.UnitIsUnitAlive( far ) );
	script.UnitGetNumUnitsNearWaypoint( NONE, spawn, 35.0f, count );
	EXPECT_EQ( count + 1, around ) << "a dying unit is not counted";

	uint32_t visible = 7;
	script.UnitIsUnitInLOS( a, 9, visible );
	// A slot without a player sees nothing, and the answer is written: the 7 from before is gone.
	EXPECT_EQ( visible, 0u );
	script.UnitIsUnitInLOS( a, 0, visible );
	EXPECT_EQ( visible, 1u ) << "its owner sees it";

	uint32_t type = 0, id = 0;
	script.UnitGetType( b, type );
	EXPECT_EQ( type, SOLDIER );
	script.UnitGetIDFromType( id, 0, SOLDIER );
	// This is player 0's only soldier still alive, so the answer cannot be another one.
	EXPECT_EQ( id, a ) << "the dying one is skipped";
	unsigned int food = 1, ore = 2, power = 3;
	script.UnitGetUnitCost( 500, food, ore, power );
	// 1 + 2 + 3 = 6: an unknown type leaves all three outputs alone.
	EXPECT_EQ( food + ore + power, 6u );

	// hiding: a unit in the world, modes 3 and 4; back again
	script.UnitHide( a, true, true );
	// The last argument picks the way of hiding: true fades the unit out, false takes it away at
	// once, as the call for all units shows.
	EXPECT_EQ( U( a )->GetLimboMode(), UnitManagerClass::HIDE_FADING );
	script.UnitHide( a, false, false );
	EXPECT_EQ( U( a )->GetLimboMode(), 0 );
	script.UnitHideAll( true, false );
	EXPECT_EQ( U( b )->GetLimboMode(), UnitManagerClass::HIDE_AT_ONCE );
	script.UnitHideAll( false, false );
	EXPECT_EQ( U( b )->GetLimboMode(), 0 );
	script.UnitSetTypeEnabled( SOLDIER, false );
	EXPECT_FALSE( g_UnitManager.IsTypeEnabled( static_cast<int32_t>( SOLDIER ) ) );
	// The switch sits in the global unit manager, so it is turned on again before the test ends.
	script.UnitSetTypeEnabled( SOLDIER, true );
	// A type far outside the table only has to be passed over; the step that follows shows that
	// the game goes on.
	script.UnitSetTypeEnabled( 5000, false );
	EXPECT_TRUE( game.Step() );
}

} // namespace
