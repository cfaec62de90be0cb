// The unit order commands through the game's dispatch in a headless game on the sample level (slot 0 against a
// computer player in slot 1): which order each selected unit gets for a ground, unit, building or object click,
// the selected building's rally points, the order buttons, and the targets that are gone or refused.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "base/Q_Engine.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "database/UnitTypeRecord.h"
#include "hud/SelectionManager.h"
#include "net/CommandBytes.h"
#include "net/GameCommandDispatch.h"
#include "net/GameCommandQueue.h"
#include "orders/OrderTypes.h"
#include "orders/StateUnitInterface.h"
#include "orders/UnitOrder.h"
#include "orders/UnitState.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/SampleLevel.h"
#include "tools/headless/HeadlessGame.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t  WORKER_TYPE = 0;
constexpr int32_t  SWORDSMAN_TYPE = 1;
constexpr int32_t  WARPOST_BUILDER_TYPE = 50;
constexpr uint16_t QUEUE = MODS_QUEUE_PAIR;

class OrderCommandsTest : public ::testing::Test {
protected:
	static inline std::filesystem::path data;

	static void SetUpTestSuite() {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary();
		}
		BuildSampleDataSet( data, "qz_order_commands_data_" );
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
		g_SelectionManager.ClearPlayerSelections();
	}
	void TearDown() override { game.Stop(); }

	static Building *FirstBuilding( int32_t player ) {
		Q_List<Building>::Node *it = nullptr;
		return g_BuildingManager.GetFirstBuildingOfPlayer( player, &it );
	}
	static std::vector<Unit *> Units( int32_t player, int32_t type ) {
		std::vector<Unit *> out;
		Unit			   *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( player, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( player, &it ) ) {
			if ( type == -1 || u->GetUnitType() == type ) {
				out.push_back( u );
			}
		}
		return out;
	}
	static Unit *Spawn( int32_t type, int32_t player, float x, float y ) {
		Q_Matrix at;
		at.SetTranslationXYZ( x, y, 0.0f );
		return g_UnitManager.CreateUnit( type, player, at, 1.0f, -1, true );
	}
	static void Select( int32_t slot, const std::vector<Unit *> &units ) {
		g_SelectionManager.ClearPlayerUnits( slot );
		for ( Unit *u : units ) {
			g_SelectionManager.AddPlayerUnit( slot, u );
		}
	}
	static int32_t OrderOf( const Unit *u ) {
		UnitState *s = GetUnitState( u );
		return s != nullptr && s->GetCurrentOrder() != nullptr ? s->GetCurrentOrderType() : -1;
	}
	static uint32_t OrderCount( const Unit *u ) {
		const UnitState *s = GetUnitState( u );
		return s != nullptr ? s->GetOrderCount() : 0;
	}

	// One command as the stream carries it, at its table size: the word, then the payload at offset 2.
	struct Bytes {
		std::vector<uint8_t> b;
		explicit Bytes( uint16_t id ) : b( GetGameCommandSize( id ), 0 ) { PutLE16( b.data(), id ); }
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
	static Bytes Ground( uint16_t mods, const Q_Vector &p ) {
		return Bytes( CMD_ACT_ON_LOCATION ).U16( 2, mods ).F32( 4, p.x ).F32( 8, p.y ).F32( 12, p.z );
	}
};

// A ground click with the sender's own building selected sets its rally point and orders no unit; queued points
// stop at four, and a point following a unit that is gone gives its place to the next one.
TEST_F( OrderCommandsTest, AGroundClickWithTheOwnBuildingSelectedSetsOnlyItsRallyPoints ) {
	Building *keep = FirstBuilding( 0 );
	ASSERT_NE( keep, nullptr );
	const std::vector<Unit *> workers = Units( 0, WORKER_TYPE );
	ASSERT_FALSE( workers.empty() );
	Select( 0, workers );
	g_SelectionManager.SetPlayerBuilding( 0, keep->GetHandle() );
	const int32_t  before = OrderOf( workers[0] );
	const Q_Vector p = keep->position + Q_Vector( 20.0f, 0.0f, 0.0f );
	EXPECT_TRUE( Run( 0, Ground( 0, p ) ) );
	EXPECT_EQ( keep->GetGatherPointCount(), 1 );
	EXPECT_EQ( OrderOf( workers[0] ), before ) << "the units stay as they were";
	for ( int32_t i = 0; i < 5; i++ ) {
		EXPECT_TRUE( Run( 0, Ground( QUEUE, p + Q_Vector( 0.0f, static_cast<float>( i ), 0.0f ) ) ) );
	}
	EXPECT_EQ( keep->GetGatherPointCount(), 4 ) << "a fifth queued point is ignored";
	// the first point follows a unit that then leaves the game: a queued point takes its place
	Unit *follower = Spawn( SWORDSMAN_TYPE, 0, p.x, p.y );
	ASSERT_NE( follower, nullptr );
	EXPECT_TRUE( Run( 0, Bytes( CMD_ACT_ON_UNIT ).F32( 4, p.x ).F32( 8, p.y ).U32( 16, follower->GetHandleWord() ) ) );
	EXPECT_EQ( keep->GetGatherPointCount(), 1 ) << "an unqueued point replaces the list";
	EXPECT_TRUE( Run( 0, Ground( QUEUE, p ) ) );
	EXPECT_EQ( keep->GetGatherPointCount(), 2 );
	g_UnitManager.DeleteUnit( follower );
	ASSERT_TRUE( game.Step() );
	EXPECT_TRUE( Run( 0, Ground( QUEUE, p ) ) );
	EXPECT_EQ( keep->GetGatherPointCount(), 2 ) << "the gone unit's point went first";
	// another player's click about the same selection changes nothing
	g_SelectionManager.SetPlayerBuilding( 1, keep->GetHandle() );
	EXPECT_TRUE( Run( 1, Ground( 0, p ) ) );
	EXPECT_EQ( keep->GetGatherPointCount(), 2 );
}

// One selected unit walks to a free spot near the click; a selection leading with another player's unit does nothing.
TEST_F( OrderCommandsTest, AGroundClickMovesTheSendersUnitsOnly ) {
	const std::vector<Unit *> workers = Units( 0, WORKER_TYPE );
	ASSERT_GE( workers.size(), 2u );
	Unit		  *w = workers[0];
	const Q_Vector p = w->position + Q_Vector( 15.0f, 5.0f, 0.0f );
	Select( 0, { w } );
	EXPECT_TRUE( Run( 0, Ground( 0, p ) ) );
	EXPECT_EQ( OrderOf( w ), UNITORDER_MOVE );
	// several: each moves (as a group, or alone to a spot of its own)
	Select( 0, workers );
	EXPECT_TRUE( Run( 0, Ground( 0, p + Q_Vector( 5.0f, 0.0f, 0.0f ) ) ) );
	for ( const Unit *u : workers ) {
		EXPECT_TRUE( OrderOf( u ) == UNITORDER_MOVE || OrderOf( u ) == UNITORDER_GROUP_MOVE ) << OrderOf( u );
	}
	// slot 1's selection of slot 0's units: nothing for anyone
	const std::vector<Unit *> enemies = Units( 1, -1 );
	ASSERT_FALSE( enemies.empty() );
	Select( 1, { workers[1] } );
	uint64_t hash = game.ComputeStateHash();
	EXPECT_TRUE( Run( 1, Ground( 0, p ) ) );
	EXPECT_EQ( game.ComputeStateHash(), hash );
	Select( 0, { enemies[0], w } );
	hash = game.ComputeStateHash();
	EXPECT_TRUE( Run( 0, Ground( 0, p ) ) );
	EXPECT_EQ( game.ComputeStateHash(), hash );
}

// A unit click: an enemy is attacked; an allied unit with full health is walked to; a dying target of 65 is skipped.
TEST_F( OrderCommandsTest, AUnitClickAttacksAnEnemyAndForceAttackSkipsTheDying ) {
	const std::vector<Unit *> workers = Units( 0, WORKER_TYPE );
	ASSERT_FALSE( workers.empty() );
	Unit *w = workers[0];
	Unit *enemy = Spawn( SWORDSMAN_TYPE, 1, w->position.x + 4.0f, w->position.y );
	Unit *friendUnit = Spawn( SWORDSMAN_TYPE, 0, w->position.x - 4.0f, w->position.y );
	ASSERT_NE( enemy, nullptr );
	ASSERT_NE( friendUnit, nullptr );
	ASSERT_TRUE( game.Step() );
	Select( 0, { w } );
	EXPECT_TRUE( Run( 0, Bytes( CMD_ACT_ON_UNIT ).F32( 4, enemy->position.x ).F32( 8, enemy->position.y ).U32( 16, enemy->GetHandleWord() ) ) );
	EXPECT_EQ( OrderOf( w ), UNITORDER_ATTACK_UNIT );
	EXPECT_TRUE( Run( 0, Bytes( CMD_ACT_ON_UNIT ).F32( 4, friendUnit->position.x ).F32( 8, friendUnit->position.y ).U32( 16, friendUnit->GetHandleWord() ) ) );
	EXPECT_EQ( OrderOf( w ), UNITORDER_MOVE ) << "a worker cannot heal: it walks there";
	enemy->SetHealth( 0.0f );
	ASSERT_TRUE( game.Step() );
	const uint32_t orders = OrderCount( w );
	EXPECT_TRUE( Run( 0, Bytes( CMD_FORCE_ATTACK_UNIT ).U32( 4, enemy->GetHandleWord() ) ) );
	EXPECT_EQ( OrderOf( w ), UNITORDER_MOVE );
	EXPECT_EQ( OrderCount( w ), orders );
}

// A building click: every unit attacks an enemy building; a gatherer repairs a damaged allied one; a soldier walks.
TEST_F( OrderCommandsTest, ABuildingClickAttacksAnEnemyAndAGathererRepairsItsOwn ) {
	Building *own = FirstBuilding( 0 );
	Building *theirs = FirstBuilding( 1 );
	ASSERT_NE( own, nullptr );
	ASSERT_NE( theirs, nullptr );
	const std::vector<Unit *> workers = Units( 0, WORKER_TYPE );
	ASSERT_FALSE( workers.empty() );
	Unit *soldier = Spawn( SWORDSMAN_TYPE, 0, workers[0]->position.x + 3.0f, workers[0]->position.y );
	ASSERT_NE( soldier, nullptr );
	ASSERT_TRUE( game.Step() );
	auto click = []( const Building *b ) {
		return Bytes( CMD_ACT_ON_BUILDING ).F32( 6, b->position.x ).F32( 10, b->position.y ).F32( 14, b->position.z ).U32( 18, b->GetHandle().word );
	};
	Select( 0, { workers[0], soldier } );
	EXPECT_TRUE( Run( 0, click( theirs ) ) );
	EXPECT_EQ( OrderOf( workers[0] ), UNITORDER_ATTACK_BUILDING );
	EXPECT_EQ( OrderOf( soldier ), UNITORDER_ATTACK_BUILDING );
	own->SetHitPoints( own->GetMaxHealth() * 0.5f );
	ASSERT_TRUE( own->IsDamaged() );
	EXPECT_TRUE( Run( 0, click( own ) ) );
	EXPECT_EQ( OrderOf( workers[0] ), UNITORDER_CONSTRUCT_BUILDING );
	EXPECT_EQ( OrderOf( soldier ), UNITORDER_MOVE );
}

// The order buttons: stand ground (queued on a unit already standing: nothing added), attack ground, patrol; 69
// marks the current order running; 9 of a warpost without its builder type and 10 of a gone building order nobody.
TEST_F( OrderCommandsTest, OrderButtonsAndTheirRefusals ) {
	const std::vector<Unit *> workers = Units( 0, WORKER_TYPE );
	ASSERT_FALSE( workers.empty() );
	Unit *w = workers[0];
	Select( 0, { w } );
	EXPECT_TRUE( Run( 0, Bytes( CMD_ISSUE_ORDER_TYPE_1 ) ) );
	EXPECT_EQ( OrderOf( w ), UNITORDER_STAND_GROUND );
	const uint32_t orders = OrderCount( w );
	EXPECT_TRUE( Run( 0, Bytes( CMD_ISSUE_ORDER_TYPE_1 ).U16( 2, QUEUE ) ) );
	EXPECT_EQ( OrderCount( w ), orders ) << "queued stand ground on a unit standing its ground";

	const Q_Vector p = w->position + Q_Vector( 10.0f, 0.0f, 0.0f );
	EXPECT_TRUE( Run( 0, Bytes( CMD_ISSUE_ORDER_TYPE_10_AT_LOCATION ).F32( 4, p.x ).F32( 8, p.y ).F32( 12, p.z ) ) );
	EXPECT_EQ( OrderOf( w ), UNITORDER_ATTACK_GROUND );
	EXPECT_TRUE( Run( 0, Bytes( CMD_ISSUE_ORDER_TYPE_21_AT_LOCATION ).F32( 4, p.x ).F32( 8, p.y ) ) );
	EXPECT_EQ( OrderOf( w ), UNITORDER_PATROL );

	UnitState *state = GetUnitState( w );
	ASSERT_NE( state, nullptr );
	state->GetCurrentOrder()->SetRun( false );
	EXPECT_TRUE( Run( 0, Bytes( CMD_SET_ORDER_SECOND_FLAG ).U32( 4, 0xFFFFFFFFu ) ) );
	EXPECT_TRUE( state->GetCurrentOrder()->run );

	// a rally point's flag: the first point, or the last with the queue pair
	Building *keep = FirstBuilding( 0 );
	ASSERT_NE( keep, nullptr );
	g_SelectionManager.SetPlayerBuilding( 0, keep->GetHandle() );
	EXPECT_TRUE( Run( 0, Ground( 0, keep->position + Q_Vector( 20.0f, 0.0f, 0.0f ) ) ) );
	EXPECT_TRUE( Run( 0, Ground( QUEUE, keep->position + Q_Vector( 24.0f, 0.0f, 0.0f ) ) ) );
	g_SelectionManager.ClearPlayerBuilding( 0 );
	ASSERT_EQ( keep->GetGatherPointCount(), 2 );
	EXPECT_TRUE( Run( 1, Bytes( CMD_SET_ORDER_SECOND_FLAG ).U16( 2, QUEUE ).U32( 4, keep->GetHandle().word ) ) );
	EXPECT_TRUE( Run( 0, Bytes( CMD_SET_ORDER_SECOND_FLAG ).U16( 2, QUEUE ).U32( 4, keep->GetHandle().word ) ) );
	EXPECT_FALSE( keep->gatherPoints[0].isRunning );
	EXPECT_TRUE( keep->gatherPoints[1].isRunning );

	const uint64_t hash = game.ComputeStateHash();
	// a warpost (building type 1) by workers only: none of them is of the warpost builder type
	EXPECT_TRUE( Run( 0, Bytes( CMD_PLACE_BUILDING ).U16( 4, 1 ).F32( 6, p.x ).F32( 10, p.y ).F32( 14, 1.0f ) ) );
	// a building that no longer exists
	EXPECT_TRUE( Run( 0, Bytes( CMD_ENTER_BUILDING ).U32( 4, 0xFFFFFFFEu ) ) );
	EXPECT_EQ( game.ComputeStateHash(), hash );
	EXPECT_EQ( OrderOf( w ), UNITORDER_PATROL );

	// the warpost's builder places it on the ground under the click, whatever height the command carries
	Unit *placer = Spawn( WARPOST_BUILDER_TYPE, 0, w->position.x, w->position.y );
	ASSERT_NE( placer, nullptr );
	ASSERT_NE( placer->GetTypeRecord(), nullptr );
	// the sample herald is no builder: made one for the command
	UnitTypeRecord &herald = const_cast<UnitTypeRecord &>( *placer->GetTypeRecord() );
	const int32_t	builder = herald.field95;
	herald.field95 = 1;
	Select( 0, { placer } );
	EXPECT_TRUE( Run( 0, Bytes( CMD_PLACE_BUILDING ).U16( 4, 1 ).F32( 6, p.x ).F32( 10, p.y ).F32( 14, 1.0f ) ) );
	herald.field95 = builder;
	ASSERT_EQ( OrderOf( placer ), UNITORDER_PLACE_WARPOST );
	Q_Vector site;
	GetUnitState( placer )->GetCurrentOrder()->GetDataMatrix().GetTranslation( site );
	EXPECT_FLOAT_EQ( site.z, g_StateUnits->GetSurfaceHeight( placer, Q_Vector( p.x, p.y, 0.0f ) ) );
	EXPECT_NE( site.z, 0.0f ) << "the sample level's ground there is above 0";
}

} // namespace
