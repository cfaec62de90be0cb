// The building, power and player commands in a headless game on the sample level: each acts only for its sender.
// Sent by the other player (slot 1) about the first player's buildings, objects, units and slot, a command is
// consumed and the game's state hash, computed afresh, stays as it was; sent by the owner it acts.

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/ObjectHandlePools.h"
#include "base/Q_Engine.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/ProductionRequirements.h"
#include "hud/SelectionManager.h"
#include "app/GameSetup.h"
#include "net/CommandBytes.h"
#include "net/GameCommandDecoder.h"
#include "net/GameCommandDispatch.h"
#include "powers/BattleGearManager.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

namespace {

class PowerCommandsTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;

	static void SetUpTestSuite() {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary();
		}
		BuildSampleDataSet( data, "qz_power_commands_data_" );
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( data ); }

	HeadlessGame game;

	void SetUp() override {
		HeadlessGameOptions o;
		o.dataDir = data.string();
		o.level = SAMPLE_LEVEL_NAME;
		o.players = 2;
		o.unitsPerPlayer = 3;
		o.seed = 11;
		std::string error;
		ASSERT_TRUE( game.Start( o, error ) ) << error;
		ASSERT_TRUE( game.Step() );
	}
	void TearDown() override { game.Stop(); }

	static Building *FirstBuilding( int32_t player ) {
		Q_List<Building>::Node *it = nullptr;
		return g_BuildingManager.GetFirstBuildingOfPlayer( player, &it );
	}
	static Unit *FirstUnit( int32_t player ) {
		Unit *it = nullptr;
		return g_UnitManager.GetFirstPlayerUnit( player, &it );
	}

	// One command as the stream carries it: the word, then the payload at offset 2.
	struct Bytes {
		std::vector<uint8_t> b;
		explicit Bytes( uint16_t id, uint32_t size ) : b( size, 0 ) { PutLE16( b.data(), id ); }
		Bytes &U8( uint32_t at, uint8_t v ) {
			b[at] = v;
			return *this;
		}
		Bytes &U16( uint32_t at, uint16_t v ) {
			PutLE16( b.data() + at, v );
			return *this;
		}
		Bytes &U32( uint32_t at, uint32_t v ) {
			PutLE32( b.data() + at, v );
			return *this;
		}
		Bytes &F32( uint32_t at, float v ) {
			PutLEFloat( b.data() + at, v );
			return *this;
		}
	};

	static bool Run( int32_t sender, const Bytes &c ) {
		return g_GameCommandDispatch.Execute( sender, GetLE16( c.b.data() ), c.b.data(), static_cast<uint32_t>( c.b.size() ) );
	}
};

TEST_F( PowerCommandsTest, CommandsAboutAnotherPlayersThingsDoNothing ) {
	Building *keep = FirstBuilding( 0 );
	Unit	 *unit = FirstUnit( 0 );
	ASSERT_NE( keep, nullptr );
	ASSERT_NE( unit, nullptr );
	const uint32_t b = keep->GetHandle().word;
	const uint32_t u = unit->GetHandleWord();
	// the other player selects the first player's building: 61-63 act on the sender's own selection only
	g_SelectionManager.SetPlayerBuilding( 1, keep->GetHandle() );
	struct Case {
		const char *name;
		Bytes		bytes;
	};
	const Case cases[] = {
		{ "8 dismantle", Bytes( 8, 7 ).U32( 2, b ).U8( 6, keep->IsUnderConstruction() ? 1 : 0 ) },
		{ "11 unload", Bytes( 11, 12 ).U16( 2, 1 ).U32( 4, b ).U32( 8, 0xFFFFFFFFu ) },
		{ "12 queue a unit", Bytes( 12, 10 ).U16( 2, 0 ).U16( 4, 1 ).U32( 6, b ) },
		{ "13 cancel", Bytes( 13, 8 ).U16( 2, 0 ).U32( 4, b ) },
		{ "33 rally point", Bytes( 33, 20 ).F32( 4, 80.0f ).F32( 8, 80.0f ).U32( 16, b ) },
		{ "34 rally target", Bytes( 34, 12 ).U32( 4, u ).U32( 8, b ) },
		{ "61 fire", Bytes( 61, 16 ).U16( 2, 1 ).F32( 4, 50.0f ).F32( 8, 50.0f ) },
		{ "62 aim", Bytes( 62, 6 ).U32( 2, u ) },
		{ "66 kill", Bytes( 66, 6 ).U32( 2, u ) },
		{ "31 purchase for slot 0", Bytes( 31, 10 ).U16( 2, 3 ).U16( 4, 0x7FFF ).U32( 6, 0 ) },
		{ "32 pay a use for slot 0", Bytes( 32, 8 ).U16( 2, 42 ).U32( 4, 0 ) },
		{ "41 cast for slot 0", Bytes( 41, 32 ).U16( 2, 0 ).U16( 4, 3 ).U32( 6, 0xFFFFFFFFu ).F32( 16, 40.0f ).F32( 20, 40.0f ) },
		{ "68 pause slot 0", Bytes( 68, 5 ).U16( 2, 0 ).U8( 4, 1 ) },
		{ "70 formation of slot 0", Bytes( 70, 6 ).U16( 2, 0 ).U16( 4, 1 ) },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		const uint64_t before = game.ComputeStateHash();
		EXPECT_TRUE( Run( 1, c.bytes ) );
		EXPECT_EQ( game.ComputeStateHash(), before );
	}
	// gear used for the sender's own slot with the first player's unit as its source: no order, nothing paid
	const uint8_t			 noWords[4] = {};
	const GameCommandUnitSet none{ 0, 0, noWords };
	uint32_t				 gears = 0;
	for ( int32_t gear = 0; gear < 60; gear++ ) {
		if ( GetBattleGearRow( gear ) == nullptr ) {
			continue;
		}
		gears++;
		const uint16_t g = static_cast<uint16_t>( gear );
		const Bytes	   uses[] = { Bytes( 49, 16 ).U16( 2, 1 ).U32( 10, u ).U16( 14, g ),
								  Bytes( 50, 20 ).U16( 2, 1 ).U32( 10, u ).U16( 14, g ).U32( 16, u ),
								  Bytes( 53, 28 ).U16( 2, 1 ).U32( 8, u ).U16( 14, g ).F32( 16, 50.0f ).F32( 20, 50.0f ) };
		for ( const Bytes &c : uses ) {
			SCOPED_TRACE( "gear " + std::to_string( gear ) + ", command " + std::to_string( GetLE16( c.b.data() ) ) );
			const uint64_t before = game.ComputeStateHash();
			EXPECT_TRUE( g_GameCommandDispatch.ExecuteUnitSet( 1, GetLE16( c.b.data() ), c.b.data(), static_cast<uint32_t>( c.b.size() ), none ) );
			EXPECT_EQ( game.ComputeStateHash(), before );
		}
	}
	EXPECT_GT( gears, 0u );
}

TEST_F( PowerCommandsTest, TheOwnersCommandsAct ) {
	Building *keep = FirstBuilding( 0 );
	ASSERT_NE( keep, nullptr );
	const uint32_t b = keep->GetHandle().word;
	Player		  *p = g_PlayerManager.GetPlayer( 0 );

	const bool option = p->groupMoveOption;
	EXPECT_TRUE( Run( 0, Bytes( 70, 6 ).U16( 2, 0 ).U16( 4, option ? 0 : 1 ) ) );
	EXPECT_NE( p->groupMoveOption, option );

	EXPECT_TRUE( Run( 0, Bytes( 33, 20 ).F32( 4, 80.0f ).F32( 8, 80.0f ).U32( 16, b ) ) );
	EXPECT_EQ( keep->GetGatherPointCount(), 1 );
	// a click inside the building clears them
	EXPECT_TRUE( Run( 0, Bytes( 33, 20 ).F32( 4, keep->position.x ).F32( 8, keep->position.y ).F32( 12, keep->position.z ).U32( 16, b ) ) );
	EXPECT_EQ( keep->GetGatherPointCount(), 0 );

	// a queued unit is paid; cancelling gives the costs back
	const uint32_t food = p->food, ore = p->ore;
	EXPECT_TRUE( Run( 0, Bytes( 12, 10 ).U16( 2, 0 ).U16( 4, 1 ).U32( 6, b ) ) );
	ASSERT_EQ( keep->GetQueueLength(), 1u );
	EXPECT_LT( p->food + p->ore, food + ore );
	EXPECT_TRUE( Run( 0, Bytes( 13, 8 ).U16( 2, 5 ).U32( 4, b ) ) ); // not below the count: nothing
	EXPECT_EQ( keep->GetQueueLength(), 1u );
	EXPECT_TRUE( Run( 0, Bytes( 13, 8 ).U16( 2, 0 ).U32( 4, b ) ) );
	EXPECT_EQ( keep->GetQueueLength(), 0u );
	EXPECT_EQ( p->food, food );
	EXPECT_EQ( p->ore, ore );

	// dismantling names whether the building was under construction: a stale byte does nothing
	EXPECT_TRUE( Run( 0, Bytes( 8, 7 ).U32( 2, b ).U8( 6, keep->IsUnderConstruction() ? 0 : 1 ) ) );
	EXPECT_FALSE( keep->IsDestroyed() );
	EXPECT_TRUE( Run( 0, Bytes( 8, 7 ).U32( 2, b ).U8( 6, keep->IsUnderConstruction() ? 1 : 0 ) ) );
	EXPECT_TRUE( keep->IsDead() );

	// the owner's kill: the hash computed now differs from the one before
	Unit *unit = FirstUnit( 0 );
	ASSERT_NE( unit, nullptr );
	const uint64_t before = game.ComputeStateHash();
	EXPECT_TRUE( Run( 0, Bytes( 66, 6 ).U32( 2, unit->GetHandleWord() ) ) );
	EXPECT_NE( game.ComputeStateHash(), before );
}

TEST_F( PowerCommandsTest, BadInputIsConsumedAndOnlyTheNamedFailuresRejectTheStream ) {
	Building	  *keep = FirstBuilding( 0 );
	const uint32_t b = keep->GetHandle().word;
	const float	   nan = std::numeric_limits<float>::quiet_NaN();
	const uint64_t before = game.ComputeStateHash();
	EXPECT_TRUE( Run( 0, Bytes( 12, 10 ).U16( 2, 80 ).U16( 4, 1 ).U32( 6, b ) ) );			 // unit type 80
	EXPECT_TRUE( Run( 0, Bytes( 12, 10 ).U16( 2, 69 ).U16( 4, 2 ).U32( 6, b ) ) );			 // technique 69
	EXPECT_TRUE( Run( 0, Bytes( 12, 10 ).U16( 2, 42 ).U16( 4, 3 ).U32( 6, b ) ) );			 // building type 42
	EXPECT_TRUE( Run( 0, Bytes( 12, 10 ).U16( 2, 0 ).U16( 4, 9 ).U32( 6, b ) ) );			 // kind 9
	EXPECT_TRUE( Run( 0, Bytes( 31, 10 ).U16( 2, 60 ).U16( 4, 0x7FFF ).U32( 6, 0 ) ) );		 // gear type 60
	EXPECT_TRUE( Run( 0, Bytes( 41, 32 ).U16( 2, 0 ).U16( 4, 10 ).U32( 6, 0xFFFFFFFFu ) ) ); // spell type 10
	EXPECT_TRUE( Run( 0, Bytes( 41, 32 ).U16( 2, 0 ).U16( 4, 3 ).F32( 16, nan ) ) );
	EXPECT_TRUE( Run( 0, Bytes( 33, 20 ).F32( 4, nan ).U32( 16, b ) ) );
	EXPECT_TRUE( Run( 0, Bytes( 46, 4 ).U16( 2, 6 ) ) ); // alert kind 6
	EXPECT_TRUE( Run( 0, Bytes( 66, 6 ).U32( 2, 0xFFFFFFFFu ) ) );
	EXPECT_EQ( game.ComputeStateHash(), before );
	EXPECT_TRUE( Run( 0, Bytes( 22, 8 ) ) );
	EXPECT_FALSE( Run( 0, Bytes( 23, 8 ).U32( 4, 0xFFFFFFFFu ) ) );
	EXPECT_TRUE( Run( 0, Bytes( 23, 8 ).U32( 4, b ) ) );
}

// The cheat switches flip only in a game with exactly one human slot; twice puts them back.
TEST_F( PowerCommandsTest, CheatsToggleOnlyWithOneHumanSlotAndTwiceRestores ) {
	int32_t humans = 0;
	for ( int32_t s = 0; s < GameSetup::NUM_SLOTS; s++ ) {
		humans += g_GameSetup.slots[s].playerType == GameSetup::PLAYER_TYPE_HUMAN ? 1 : 0;
	}
	const bool costs = g_PlayerManager.AreCostsEnabled();
	EXPECT_TRUE( Run( 1, Bytes( 67, 4 ) ) );
	EXPECT_EQ( g_PlayerManager.AreCostsEnabled(), humans == 1 ? !costs : costs );
	EXPECT_TRUE( Run( 1, Bytes( 67, 4 ) ) );
	EXPECT_EQ( g_PlayerManager.AreCostsEnabled(), costs );
}

// Command 40 has no writer: another peer's cue for the first player's selection does nothing; the owner's cue lets
// each selected unit with two selected companions within 8 (the sample rules) cheer, and the state says so.
TEST_F( PowerCommandsTest, AGroupCueActsOnlyForItsSendersSelection ) {
	std::vector<Unit *> own;
	Unit			   *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( 0, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( 0, &it ) ) {
		g_SelectionManager.AddPlayerUnit( 0, u );
		own.push_back( u );
	}
	ASSERT_GE( own.size(), 3u );
	auto cheers = [&own] {
		uint32_t n = 0;
		for ( const Unit *u : own ) {
			n += u->cryCount;
		}
		return n;
	};
	const std::string before = game.DescribeStateHash();
	EXPECT_TRUE( Run( 1, Bytes( 40, 4 ).U16( 2, 0 ) ) );
	EXPECT_EQ( game.DescribeStateHash(), before ) << "a cue for another slot";
	EXPECT_EQ( cheers(), 0u );
	EXPECT_TRUE( Run( 0, Bytes( 40, 4 ).U16( 2, 0 ) ) );
	EXPECT_GT( cheers(), 0u ) << "the owner's close group cheers";
	EXPECT_NE( game.DescribeStateHash(), before );
}

// The build test stops a computer player at its count limit of the type (complete and begun buildings); a human
// slot has no limit.
TEST_F( PowerCommandsTest, TheBuildTestHonoursAComputerPlayersCountLimit ) {
	ASSERT_TRUE( g_PlayerManager.IsComputerPlayer( 1 ) );
	ASSERT_FALSE( g_PlayerManager.IsComputerPlayer( 0 ) );
	const Building *hall = FirstBuilding( 1 );
	ASSERT_NE( hall, nullptr );
	const int32_t type = hall->GetType();
	g_PlayerManager.SetCostsEnabled( false );
	g_BuildingManager.SetAIBuildingLimit( 1, type, BuildingManager::NO_LIMIT );
	const bool open = CanBuildBuilding( type, 1 );
	EXPECT_TRUE( open ) << "no limit, no costs: only the required buildings count";
	const uint32_t count = g_BuildingManager.GetCompleteBuildingCount( 1, type );
	g_BuildingManager.SetAIBuildingLimit( 1, type, count );
	EXPECT_FALSE( CanBuildBuilding( type, 1 ) ) << "at the limit";
	g_BuildingManager.SetAIBuildingLimit( 1, type, count + 1 );
	EXPECT_EQ( CanBuildBuilding( type, 1 ), open ) << "below the limit";
	const bool human = CanBuildBuilding( type, 0 );
	g_BuildingManager.SetAIBuildingLimit( 0, type, 0 );
	EXPECT_EQ( CanBuildBuilding( type, 0 ), human ) << "a human slot has no limit";
	g_PlayerManager.SetCostsEnabled( true );
}

} // namespace
