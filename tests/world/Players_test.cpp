#include <gtest/gtest.h>

#include <cstring>

#include "app/GameOptions.h"
#include "app/GameRandom.h"
#include "app/GameSetup.h"
#include "app/TurnController.h"
#include "database/DatLoader.h"
#include "tests/database/DbFixture.h"
#include "world/PlayerManager.h"
#include "world/PlayerSetUp.h"
#include "tests/persist/RecordFiles.h"

namespace {

// A clean game: constants as in the tables' usual values, services empty, setup reset.
class Players : public ::testing::Test {
protected:
	void SetUp() override {
		ResetPlayerConstants();
		g_PlayerConstants.maxPowerLevels = 5;
		g_PlayerConstants.powerPointsPerLevel = 100;
		g_PlayerServices = {};
		g_GameSetup.ResetSlots();
		g_GameSetup.sessionMode = 0;
		g_GameSetup.matchType = 0;
		g_GameOptions.gameType = 3;
		g_PlayerManager.Kill();
	}
	void TearDown() override {
		g_PlayerManager.Kill();
		g_PlayerServices = {};
		g_GameOptions.gameType = 0;
		g_GameSetup.ResetSlots();
	}
	static void Human( int32_t slot, int32_t team ) {
		g_GameSetup.slots[slot].playerType = GameSetup::PLAYER_TYPE_HUMAN;
		g_GameSetup.slots[slot].takingPart = 1;
		g_GameSetup.slots[slot].team = team;
	}
};

LevelPlayerRecord Record( int32_t slot, int32_t side, int32_t colour, int32_t relation ) {
	LevelPlayerRecord r = {};
	r.slot = slot;
	r.playerValue = side;
	r.colourIndex = colour;
	for ( int32_t &v : r.relations ) {
		v = relation;
	}
	return r;
}

bool TableColour( int32_t index, Q_Color &out ) {
	if ( index < 0 || index > 3 ) {
		return false;
	}
	out = Q_Color( 0.0f, 0.0f, static_cast<float>( index ) / 3.0f, 1.0f );
	return true;
}

} // namespace

// Relations: nobody is the enemy of nature or of itself; one-way alliance bits leave two players enemies.
TEST_F( Players, RelationsTable ) {
	for ( int32_t s : { 0, 1, 2 } ) {
		Human( s, s );
	}
	ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
	Player *p0 = g_PlayerManager.GetPlayer( 0 );
	Player *p1 = g_PlayerManager.GetPlayer( 1 );
	Player *p2 = g_PlayerManager.GetPlayer( 2 );
	ASSERT_TRUE( p0 && p1 && p2 );
	for ( int32_t s = 0; s < 3; s++ ) {
		g_PlayerManager.GetPlayer( s )->neutralMask = Player::Bit( s );
	}
	p0->SetAllianceOn( 1 ); // one way only
	p1->SetAllianceOn( 2 );
	p2->SetAllianceOn( 1 );
	struct {
		int32_t a, b;
		bool	allies, enemies;
	} cases[] = {
		{ 0, 0, true, false },
		{ 0, 9, false, false },
		{ 9, 2, false, false },
		{ 0, 1, false, true },
		{ 1, 2, true, false },
		{ 0, 5, false, false },
	};
	for ( const auto &c : cases ) {
		EXPECT_EQ( g_PlayerManager.AreAllies( c.a, c.b ), c.allies ) << c.a << "," << c.b;
		EXPECT_EQ( g_PlayerManager.AreEnemies( c.a, c.b ), c.enemies ) << c.a << "," << c.b;
	}
	p2->eliminated = true;
	EXPECT_FALSE( g_PlayerManager.AreAllied( 2, 1 ) );
	EXPECT_TRUE( g_PlayerManager.AreAllies( 2, 1 ) );
	p0->SetNeutralOn( 1 );
	p1->SetNeutralOn( 0 );
	EXPECT_TRUE( g_PlayerManager.AreNeutral( 0, 1 ) );
}

// Power levels follow the points; food and population are held within their capacities.
TEST_F( Players, PowerFoodAndPopulation ) {
	Human( 0, 0 );
	ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
	Player &p = *g_PlayerManager.GetPlayer( 0 );
	p.AddPower( 7, false );
	EXPECT_EQ( p.powerPoints, 500.0f );
	EXPECT_EQ( p.powerLevels, 5u );
	EXPECT_EQ( p.statistics.powerLevelsGained, 5u );
	p.SpendPower( 2, false );
	EXPECT_EQ( p.powerPoints, 300.0f );
	EXPECT_EQ( p.powerLevels, 3u );
	p.RemovePowerPoints( 1000.0f, false );
	EXPECT_EQ( p.powerPoints, 0.0f );

	p.SetFoodCapacity( 100 );
	p.AddFood( 150, true, 10 );
	EXPECT_EQ( p.food, 100u );
	EXPECT_EQ( p.statistics.foodGathered, 100u );
	p.AddFood( 5, true, 20 );
	EXPECT_EQ( p.GetFoodIncomeCount(), 1u ) << "a full store records no income";
	EXPECT_EQ( p.statistics.foodGathered, 100u );
	p.SpendFood( 500, true );
	EXPECT_EQ( p.food, 0u );

	// Ore counts as ore gathered, never as food; uncounted income stays out of the statistics.
	p.SetOreCapacity( 100 );
	p.AddOre( 30, true, 30 );
	p.AddOre( 90, true, 40 );
	EXPECT_EQ( p.ore, 100u );
	EXPECT_EQ( p.statistics.oreGathered, 100u );
	EXPECT_EQ( p.statistics.foodGathered, 100u ) << "the food gathered before";
	EXPECT_EQ( p.GetOreIncomeSum(), 100u );
	p.SpendOre( 50, false );
	p.AddOre( 20, false, 50 );
	EXPECT_EQ( p.statistics.oreGathered, 100u );

	g_PlayerConstants.populationLimit = 50;
	p.SetPopulationCapacity( 80 );
	EXPECT_EQ( p.populationCapacity, 50u );
	p.AddPopulation( 60 );
	EXPECT_EQ( p.GetFreePopulation(), 0u );
	EXPECT_TRUE( p.IsPopulationFull() );
	p.RemovePopulation( 100 );
	EXPECT_EQ( p.populationUsed, 0u );
}

// The 31st income entry replaces the oldest; the sum drops by its amount.
TEST_F( Players, IncomeHistoryWraps ) {
	Human( 0, 0 );
	ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
	Player &p = *g_PlayerManager.GetPlayer( 0 );
	p.SetOreCapacity( 1000000 );
	p.SetFoodCapacity( 1000000 );
	uint32_t sum = 0;
	for ( uint32_t i = 1; i <= 30; i++ ) {
		p.AddFood( i, false, i * 10 );
		sum += i;
	}
	EXPECT_EQ( p.GetFoodIncomeSum(), sum );
	EXPECT_EQ( p.GetFoodIncomeCount(), 30u );
	EXPECT_EQ( p.GetFoodOldest(), 0u );
	p.AddFood( 100, false, 310 );
	EXPECT_EQ( p.GetFoodIncomeSum(), sum - 1 + 100 );
	EXPECT_EQ( p.GetFoodHead(), 0u );
	EXPECT_EQ( p.GetFoodOldest(), 1u );
	EXPECT_EQ( p.GetFoodIncome( 0 ).amount, 100u );
	EXPECT_EQ( p.GetFoodIncome( 0 ).time, 310u );
}

// The defeat countdown with fake building counts: start, notices, reveal, and a drop-off ending it.
TEST_F( Players, DefeatCountdown ) {
	Human( 0, 0 );
	ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
	g_PlayerManager.SetLocalPlayerSlot( 0 );
	g_PlayerConstants.countdownSeconds = 10;
	static bool	   baseGone;
	static bool	   dropOff;
	static int32_t messages[4];
	static int32_t seen;
	baseGone = true;
	dropOff = false;
	seen = 0;
	for ( int32_t &m : messages ) {
		m = -1;
	}
	g_PlayerServices.isBaseGone = []( int32_t ) { return baseGone; };
	g_PlayerServices.hasFoodDropOff = []( int32_t ) { return dropOff; };
	g_PlayerServices.markUnitsSeenByAll = []( int32_t ) { seen++; };
	g_PlayerServices.showMessage = []( int32_t text, int32_t arg, uint32_t ) {
		messages[0] = text;
		messages[1] = arg;
	};
	Player &p = *g_PlayerManager.GetPlayer( 0 );
	g_PlayerManager.Update( 100 );
	EXPECT_EQ( p.defeatState, 0 ) << "no base established yet";
	p.baseEstablished = true;
	g_PlayerManager.Update( 200 );
	EXPECT_EQ( p.defeatState, 1 );
	EXPECT_EQ( p.countdownLeft, 10000u );
	EXPECT_EQ( messages[0], 18 );
	g_PlayerManager.Update( 5300 );
	EXPECT_EQ( p.countdownLeft, 4900u );
	EXPECT_EQ( messages[0], 22 );
	EXPECT_EQ( messages[1], 4 );
	g_PlayerManager.Update( 10200 );
	EXPECT_EQ( p.defeatState, 2 );
	EXPECT_EQ( p.countdownLeft, Player::NO_COUNTDOWN );
	g_PlayerManager.Update( 10300 );
	EXPECT_EQ( seen, 1 );
	dropOff = true;
	g_PlayerManager.Update( 10400 );
	EXPECT_EQ( p.defeatState, 0 );

	// A scripted game never starts the countdown, whatever the local slot.
	g_GameOptions.gameType = 1;
	g_PlayerManager.Update( 10500 );
	dropOff = false;
	g_PlayerManager.Update( 10600 );
	EXPECT_EQ( p.defeatState, 0 );
}

// The level form: records of a scripted game, bad slots skipped, repeats ignored, nature added; colours checked.
TEST_F( Players, LevelFormFromRecords ) {
	g_GameOptions.gameType = 0;
	g_PlayerManager.SetLocalPlayerSlot( 2 ); // the local slot never chooses the form
	g_PlayerServices.getColourTableColour = TableColour;
	const LevelPlayerRecord records[] = { Record( 0, 1, 3, 1 ), Record( 12, 1, 0, 0 ), Record( 1, 2, 9, 0 ), Record( 0, 5, 1, 2 ), Record( -1, 0, 0, 0 ) };
	g_PlayerManager.SetLevelPlayers( records, 5 );
	ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
	EXPECT_EQ( g_PlayerManager.GetListedCount(), 3 ) << "slots 0, 1 and nature";
	const Player *p0 = g_PlayerManager.GetPlayer( 0 );
	const Player *p1 = g_PlayerManager.GetPlayer( 1 );
	ASSERT_TRUE( p0 && p1 && g_PlayerManager.GetPlayer( 9 ) );
	EXPECT_EQ( p0->side, 1 ) << "the first record of slot 0 holds";
	EXPECT_EQ( p0->color.value, Q_Color( 0.0f, 0.0f, 1.0f, 1.0f ).value );
	EXPECT_EQ( p1->color.value, Q_Color( 0.0f, 0.0f, 0.0f, 1.0f ).value ) << "a colour outside the table is opaque black";
	EXPECT_TRUE( g_PlayerManager.AreEnemies( 0, 1 ) );
	EXPECT_TRUE( g_PlayerManager.IsPlayerActive( 9 ) );
	EXPECT_EQ( g_PlayerManager.GetPlayer( 12 ), nullptr );
}

// The set-up form: slots from the setup, nature and (in playback) the observer; all neutral first.
TEST_F( Players, SetupFormFromSlots ) {
	g_GameOptions.gameType = 2;
	Human( 0, 0 );
	g_GameSetup.slots[3].playerType = GameSetup::PLAYER_TYPE_COMPUTER;
	g_GameSetup.slots[4].playerType = GameSetup::PLAYER_TYPE_COMPUTER;
	g_GameSetup.slotWords[4] = 3;
	Human( 5, 9 ); // an observer
	g_PlayerManager.SetLocalPlayerSlot( 8 );
	ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
	EXPECT_EQ( g_PlayerManager.GetPlayer( 4 )->techLevel, 3 ) << "the tech level is the slot's set-up word";
	EXPECT_EQ( g_PlayerManager.GetPlayer( 3 )->techLevel, 10 );
	EXPECT_EQ( g_PlayerManager.GetListedCount(), 6 );
	EXPECT_TRUE( g_PlayerManager.IsComputerPlayer( 3 ) );
	EXPECT_FALSE( g_PlayerManager.IsComputerPlayer( 9 ) );
	EXPECT_TRUE( g_PlayerManager.AreNeutral( 0, 3 ) );
	Q_ShortString replay( "Replay" );
	EXPECT_TRUE( g_PlayerManager.GetPlayer( 8 )->name == replay );
	Q_ShortString unnamed( "Player_%d", 3 );
	EXPECT_TRUE( g_PlayerManager.GetPlayer( 3 )->name == unnamed );
	// Full strength: taking-part humans and their allies, whatever the local slot.
	EXPECT_TRUE( g_PlayerManager.PlaysAtFullStrength( 0 ) );
	EXPECT_FALSE( g_PlayerManager.PlaysAtFullStrength( 3 ) );
	EXPECT_FALSE( g_PlayerManager.PlaysAtFullStrength( 8 ) );
	EXPECT_FALSE( g_PlayerManager.PlaysAtFullStrength( 5 ) ) << "observers are not taking part";
	g_PlayerManager.GetPlayer( 4 )->SetAllianceOn( 0 );
	EXPECT_FALSE( g_PlayerManager.PlaysAtFullStrength( 4 ) ) << "a one-way alliance is no alliance";
	g_PlayerManager.GetPlayer( 0 )->SetAllianceOn( 4 );
	EXPECT_TRUE( g_PlayerManager.PlaysAtFullStrength( 4 ) );
	g_GameSetup.slots[0].takingPart = 0;
	EXPECT_FALSE( g_PlayerManager.PlaysAtFullStrength( 4 ) );
}

// Players from the set-up's slots take their relations from the teams at set-up: one team's members are
// allies, team 0 is no team, nature fights nobody.
TEST_F( Players, SetUpSlotsTakeRelationsFromTheirTeams ) {
	g_GameOptions.gameType = 2;
	Human( 0, 0 );
	for ( int32_t slot : { 1, 2, 3 } ) {
		g_GameSetup.slots[slot].playerType = GameSetup::PLAYER_TYPE_COMPUTER;
		g_GameSetup.slots[slot].takingPart = 1;
		g_GameSetup.slots[slot].team = slot == 1 ? 0 : 4;
	}
	ASSERT_TRUE( InitPlayers() );
	EXPECT_TRUE( g_PlayerManager.AreEnemies( 0, 1 ) ) << "both on team 0: no team";
	EXPECT_TRUE( g_PlayerManager.AreEnemies( 1, 0 ) );
	EXPECT_TRUE( g_PlayerManager.AreAllies( 2, 3 ) );
	EXPECT_TRUE( g_PlayerManager.AreAllies( 3, 2 ) );
	EXPECT_TRUE( g_PlayerManager.AreEnemies( 0, 2 ) );
	EXPECT_FALSE( g_PlayerManager.AreEnemies( 0, 9 ) );
	EXPECT_FALSE( g_PlayerManager.AreEnemies( 9, 2 ) );
}

// Elimination: the player's objects go through the hook, the flag is set, the score lost and the slot moves to
// the observers; only the local player's defeat marks the local result.
TEST_F( Players, EliminationDefeatsThePlayerAndMarksTheLocalDefeat ) {
	static int32_t s_Eliminated;
	s_Eliminated = -1;
	g_PlayerServices.eliminate = []( int32_t slot ) { s_Eliminated = slot; };
	Human( 0, 1 );
	Human( 1, 2 );
	g_PlayerManager.SetLocalPlayerSlot( 0 );
	ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
	g_PlayerManager.GetPlayer( 1 )->SetScore( 40 );
	const int32_t result = g_TurnController.localResult;
	g_TurnController.localResult = 0;

	g_PlayerManager.EliminatePlayer( 1 );
	EXPECT_EQ( s_Eliminated, 1 );
	EXPECT_TRUE( g_PlayerManager.GetPlayer( 1 )->eliminated );
	EXPECT_EQ( g_PlayerManager.GetPlayer( 1 )->score, 0u );
	EXPECT_EQ( g_GameSetup.slots[1].team, 10 );
	EXPECT_EQ( g_TurnController.localResult, 0 ) << "another player's defeat";

	g_PlayerManager.EliminatePlayer( 0 );
	EXPECT_EQ( g_TurnController.localResult, TurnController::RESULT_ELIMINATED );
	g_PlayerManager.EliminatePlayer( 5 );
	EXPECT_EQ( s_Eliminated, 0 ) << "an empty slot is left alone";
	g_TurnController.localResult = result;
}

// The shuffle (a networked game without the slot-order flag) matches a copy of the generator; by team, the second
// members land next to the first.
TEST_F( Players, StartPositions ) {
	g_GameSetup.sessionMode = 1;
	for ( int32_t s : { 0, 1, 2, 3 } ) {
		Human( s, s < 2 ? 1 : 2 );
	}
	ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
	const Q_Vector markers[4] = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 10.0f, 0.0f, 0.0f ), Q_Vector( 500.0f, 0.0f, 0.0f ), Q_Vector( 510.0f, 0.0f, 0.0f ) };
	g_PlayerManager.SetStartMarkers( markers, 4 );

	g_GameSetup.teamsStartTogether = 0;
	ReseedGameRandom( 99 );
	Q_Random copy;
	copy.Seed( 99 );
	int32_t order[4];
	bool	used[4] = {};
	for ( int32_t &o : order ) {
		int32_t r = static_cast<int32_t>( copy.GetInt( 4 ) );
		while ( used[r] ) {
			r = ( r + 1 ) % 4;
		}
		used[r] = true;
		o = r;
	}
	g_PlayerManager.AssignStartPositions( false );
	for ( int32_t s = 0; s < 4; s++ ) {
		EXPECT_EQ( g_PlayerManager.GetPlayer( s )->startPosition.x, markers[order[s]].x ) << s;
	}

	g_GameSetup.teamsStartTogether = 1;
	g_PlayerServices.getPathLength = []( const Q_Vector &a, const Q_Vector &b, float &length ) {
		length = a.x > b.x ? a.x - b.x : b.x - a.x;
		return true;
	};
	for ( uint32_t seed : { 1u, 2u, 3u, 4u } ) {
		ReseedGameRandom( seed );
		g_PlayerManager.AssignStartPositions( false );
		const float d01 = g_PlayerManager.GetPlayer( 0 )->startPosition.x - g_PlayerManager.GetPlayer( 1 )->startPosition.x;
		const float d23 = g_PlayerManager.GetPlayer( 2 )->startPosition.x - g_PlayerManager.GetPlayer( 3 )->startPosition.x;
		EXPECT_EQ( d01 * d01, 100.0f ) << seed;
		EXPECT_EQ( d23 * d23, 100.0f ) << seed;
	}

	// Without a path hook every length is 0: ties go to the higher marker index.
	g_PlayerServices.getPathLength = nullptr;
	int32_t list[4];
	ASSERT_EQ( g_PlayerManager.BuildStartDistanceList( 0, list ), 4 );
	EXPECT_EQ( list[0], 3 );
	EXPECT_EQ( list[3], 0 );
	g_GameSetup.sessionMode = 0;
}

// Set-up slots in slot order: a game on one machine, and a networked game once its flag is raised, whatever the seed
// or the team option; the taking-part slots take the markers in turn and those past the last marker get none. The
// flag goes with the game's tear-down.
TEST_F( Players, SetUpSlotsTakeTheMarkersInSlotOrder ) {
	for ( int32_t s : { 0, 2, 3 } ) {
		Human( s, s );
	}
	const Q_Vector markers[2] = { Q_Vector( 40.0f, 0.0f, 0.0f ), Q_Vector( 216.0f, 0.0f, 0.0f ) };
	struct Case {
		int32_t sessionMode;
		bool	slotOrder;
		uint8_t teams;
	};
	const Case cases[] = { { 0, false, 0 }, { 0, false, 1 }, { 1, true, 0 }, { 2, true, 1 } };
	for ( const Case &c : cases ) {
		for ( uint32_t seed = 1; seed <= 6; seed++ ) {
			g_GameSetup.sessionMode = c.sessionMode;
			g_GameSetup.teamsStartTogether = c.teams;
			g_PlayerManager.SetSlotOrder( c.slotOrder );
			ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
			g_PlayerManager.SetStartMarkers( markers, 2 );
			ReseedGameRandom( seed );
			g_PlayerManager.AssignStartPositions( false );
			const std::string what = "mode " + std::to_string( c.sessionMode ) + " seed " + std::to_string( seed );
			EXPECT_EQ( g_PlayerManager.GetPlayer( 0 )->startPosition.x, 40.0f ) << what;
			EXPECT_EQ( g_PlayerManager.GetPlayer( 1 ), nullptr ) << what;
			EXPECT_EQ( g_PlayerManager.GetPlayer( 2 )->startPosition.x, 216.0f ) << what;
			EXPECT_FALSE( g_PlayerManager.GetPlayer( 3 )->hasStartPosition ) << what;
		}
	}
	// without the flag a networked game shuffles: some seed swaps the first two
	g_GameSetup.sessionMode = 1;
	g_GameSetup.teamsStartTogether = 0;
	g_PlayerManager.SetSlotOrder( false );
	bool swapped = false;
	for ( uint32_t seed = 1; seed <= 8; seed++ ) {
		ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
		g_PlayerManager.SetStartMarkers( markers, 2 );
		ReseedGameRandom( seed );
		g_PlayerManager.AssignStartPositions( false );
		swapped = swapped || g_PlayerManager.GetPlayer( 0 )->startPosition.x == 216.0f;
	}
	EXPECT_TRUE( swapped );
	g_PlayerManager.SetSlotOrder( true );
	TearDownWorldGame();
	EXPECT_FALSE( g_PlayerManager.UsesSlotOrder() );
	g_GameSetup.sessionMode = 0;
}

// A scripted game takes markers in order for all records but the last; missing markers are skipped.
TEST_F( Players, StartPositionsInOrder ) {
	g_GameOptions.gameType = 0;
	const LevelPlayerRecord records[] = { Record( 0, 1, 0, 1 ), Record( 1, 1, 0, 1 ), Record( 2, 1, 0, 1 ), Record( 9, 0, 0, 2 ) };
	g_PlayerManager.SetLevelPlayers( records, 4 );
	ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
	const Q_Vector markers[2] = { Q_Vector( 1.0f, 2.0f, 0.0f ), Q_Vector( 3.0f, 4.0f, 0.0f ) };
	g_PlayerManager.SetStartMarkers( markers, 2 );
	g_PlayerManager.AssignStartPositions( false );
	EXPECT_EQ( g_PlayerManager.GetPlayer( 1 )->startPosition.y, 4.0f );
	EXPECT_FALSE( g_PlayerManager.GetPlayer( 2 )->hasStartPosition );
	EXPECT_FALSE( g_PlayerManager.GetPlayer( 9 )->hasStartPosition );
}

// The statistics reset clears the arrays too; the hash ignores the name and bookmarks but sees food.
TEST_F( Players, StatisticsAndHash ) {
	Human( 0, 0 );
	ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
	Player &p = *g_PlayerManager.GetPlayer( 0 );
	p.statistics.CountUnitLostTo( 3 );
	p.statistics.CountBuildingLostTo( 9 );
	p.statistics.CountBuildingLostTo( 10 );
	EXPECT_EQ( p.statistics.GetUnitsLostTo( 3 ), 1u );
	EXPECT_EQ( p.statistics.GetBuildingsLostTo( 10 ), 0u );
	p.statistics.Reset();
	EXPECT_EQ( p.statistics.GetBuildingsLostTo( 9 ), 0u );

	StateHash a;
	g_PlayerManager.AddToStateHash( a );
	p.SetCameraBookmark( 2, Q_Vector( 5.0f, 5.0f, 5.0f ) );
	p.name.AssignNarrow( "Other" );
	StateHash b;
	g_PlayerManager.AddToStateHash( b );
	EXPECT_EQ( a.Get(), b.Get() );
	p.SetFood( 3 );
	StateHash c;
	g_PlayerManager.AddToStateHash( c );
	EXPECT_NE( a.Get(), c.Get() );
}

// A game of four, then a game of two in one process: the slots the second game leaves out keep nothing of the
// first (starts, statistics, techniques, flags), so its hash is that of a first game of two; Kill clears them too.
TEST_F( Players, ALaterGameKeepsNothingOfTheSlotsItLeavesOut ) {
	const auto hashOfTwo = [] {
		StateHash h;
		g_PlayerManager.AddToStateHash( h );
		return h.Get();
	};
	Human( 0, 0 );
	Human( 1, 1 );
	ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
	const uint64_t fresh = hashOfTwo();
	for ( int32_t slot : { 2, 3 } ) {
		Human( slot, slot );
	}
	ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
	for ( int32_t slot : { 2, 3 } ) {
		Player &p = *g_PlayerManager.GetPlayer( slot );
		p.startPosition.Set( 40.0f, 50.0f, 0.0f );
		p.hasStartPosition = true;
		p.statistics.CountUnitLostTo( 1 );
		p.SetTechnique( 4, true );
		p.hasUnit = p.hadBuilding = true;
		p.score = 17;
		p.eliminated = true;
	}
	g_GameSetup.ResetSlots();
	Human( 0, 0 );
	Human( 1, 1 );
	ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
	EXPECT_EQ( hashOfTwo(), fresh ) << "a later game's players";
	Player &left = *g_PlayerManager.GetPlayer( 1 ); // the record stays where it is, out of the game after Kill
	left.hasStartPosition = true;
	left.statistics.CountUnitLostTo( 1 );
	g_PlayerManager.Kill();
	EXPECT_FALSE( left.hasStartPosition ) << "after Kill";
	EXPECT_EQ( 0u, left.statistics.GetUnitsLostTo( 1 ) );
}

// The constants, colours and free battle gear come from the tables; without them the built-in values hold.
TEST_F( Players, TablesGiveConstantsColoursAndGear ) {
	DbFixture db;
	db.Build( { { 31, DbTestCsv( "id,present,field3,field4,field5,field6,field7,field15,field18,field22,field27,field34,field67,field68,field69,field70,field71,"
								 "field73,field74,field75\n"
								 "0,1,4000,3000,12,45,2,700,900,5,20,150,4,50,0.5f,3.0f,2.0f,0.25f,1.0f,4.0f\n" ) },
				{ 20, DbTestCsv( "id,present,value1,value2,value3\n0,1,255,0,51\n1,0\n2,0\n3,0\n4,0\n5,0\n6,0\n7,0\n8,1,10,20,30\n" ) },
				{ 26, DbTestCsv( "id,present,field20\n0,1,0\n1,1,1\n2,0\n3,1,0\n" ) } } );
	Q_String	   path;
	std::u16string wide;
	DbUtf8ToUtf16( db.MainPath(), wide );
	path.AssignWide( wide.c_str() );
	ASSERT_TRUE( DatLoader::Load( path ) );

	LoadPlayerConstants( DatLoader::GetGameConstants( 0 ) );
	const PlayerConstants &c = g_PlayerConstants;
	EXPECT_EQ( c.foodCapacity, 4000u );
	EXPECT_EQ( c.oreCapacity, 3000u );
	EXPECT_EQ( c.populationCapacity, 12u );
	EXPECT_EQ( c.countdownSeconds, 45u );
	EXPECT_EQ( c.pausesPerPlayer, 2u );
	EXPECT_EQ( c.startingOre, 700u );
	EXPECT_EQ( c.startingFood, 900u );
	EXPECT_EQ( c.scorePoints, 5u );
	EXPECT_EQ( c.scoreInterval, 20u );
	EXPECT_EQ( c.populationLimit, 150u );
	EXPECT_EQ( c.maxPowerLevels, 4u );
	EXPECT_EQ( c.powerPointsPerLevel, 50u );
	EXPECT_EQ( c.corruptionPowerRate, 0.5f );
	EXPECT_EQ( c.farFromBaseFactor, 3.0f );
	EXPECT_EQ( c.powerGrowthDivisor, 2.0f );
	EXPECT_EQ( c.powerRateFactors[0], 0.25f );
	EXPECT_EQ( c.powerRateFactors[2], 4.0f );

	Q_Color colour;
	ASSERT_TRUE( GetColourTableColour( 0, colour ) );
	EXPECT_EQ( colour.GetRed(), 255u );
	EXPECT_EQ( colour.GetGreen(), 0u );
	EXPECT_EQ( colour.GetBlue(), 51u );
	EXPECT_EQ( colour.GetAlphaByte(), 255u );
	EXPECT_FALSE( GetColourTableColour( 1, colour ) ) << "absent row";
	EXPECT_FALSE( GetColourTableColour( 57, colour ) ) << "past the table";
	EXPECT_FALSE( GetColourTableColour( -1, colour ) );
	// The set-up palette is the table's first eight rows; a set-up player takes its slot's entry.
	EXPECT_TRUE( GetColourTableColour( 8, colour ) );
	EXPECT_FALSE( GetSetupPaletteColour( 8, colour ) ) << "above 7";
	EXPECT_FALSE( GetSetupPaletteColour( 1, colour ) ) << "absent row";
	g_PlayerServices.getPaletteColour = GetSetupPaletteColour;
	g_GameOptions.gameType = 2;
	Human( 0, 1 );
	g_GameSetup.slots[0].colour = 0;
	ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
	EXPECT_EQ( g_PlayerManager.GetPlayer( 0 )->color.GetRed(), 255u );
	EXPECT_EQ( g_PlayerManager.GetPlayer( 0 )->color.GetBlue(), 51u );
	g_PlayerServices.getPaletteColour = nullptr;
	g_GameOptions.gameType = 3;
	g_PlayerManager.Kill();

	// Free gear is marked at every Init, and purchases of the last game are gone.
	Human( 0, 0 );
	ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
	Player *p = g_PlayerManager.GetPlayer( 0 );
	ASSERT_NE( p, nullptr );
	EXPECT_TRUE( p->HasPurchasedBattleGear( 0 ) );
	EXPECT_FALSE( p->HasPurchasedBattleGear( 1 ) ) << "needs a purchase";
	EXPECT_FALSE( p->HasPurchasedBattleGear( 2 ) ) << "absent row";
	EXPECT_TRUE( p->HasPurchasedBattleGear( 3 ) );
	p->PurchaseBattleGear( 1, true );
	ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
	EXPECT_FALSE( g_PlayerManager.GetPlayer( 0 )->HasPurchasedBattleGear( 1 ) );

	DatLoader::Unload();
	LoadPlayerConstants( nullptr );
	EXPECT_EQ( g_PlayerConstants.foodCapacity, 1000u ) << "built-in values without the table";
	EXPECT_FALSE( GetColourTableColour( 0, colour ) );
}

// The profile's bits replace the player's (only 60 of them) and its records go on for the player's slot.
TEST_F( Players, ProfileBattleGear ) {
	Human( 0, 0 );
	ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
	Player *p = g_PlayerManager.GetPlayer( 0 );
	p->PurchaseBattleGear( 5, true );
	p->ApplyPurchasedBattleGear();
	EXPECT_TRUE( p->HasPurchasedBattleGear( 5 ) ) << "no profile: nothing changes";

	static int32_t handedOn = -1;
	handedOn = -1;
	g_PlayerServices.getProfileBattleGear = []( uint32_t bits[2] ) {
		bits[0] = 1u << 7;
		bits[1] = 0xFFFFFFFFu;
		return true;
	};
	g_PlayerServices.handOnProfileBattleGear = []( int32_t slot ) { handedOn = slot; };
	p->ApplyPurchasedBattleGear();
	EXPECT_FALSE( p->HasPurchasedBattleGear( 5 ) );
	EXPECT_TRUE( p->HasPurchasedBattleGear( 7 ) );
	EXPECT_TRUE( p->HasPurchasedBattleGear( 59 ) );
	EXPECT_FALSE( p->HasPurchasedBattleGear( 60 ) );
	EXPECT_EQ( handedOn, 0 );
}

namespace {

uint64_t PlayersHash() {
	StateHash hash;
	g_PlayerManager.AddToStateHash( hash );
	return hash.Get();
}

// From the end of a lone player's record in the manager's: local slot and score target (8), the version 2 to 7
// fields (11), the camera points (148) and the battle-gear bits (72).
constexpr size_t MANAGER_TAIL = 8;
constexpr size_t LATER_FIELDS = 11;
constexpr size_t GEAR_AND_CAMERA = 72 + 148;

} // namespace

// Saved, loaded, saved again: the same bytes, and with the continuation entry the players' hash of the saved
// game; the game goes on alike.
TEST_F( Players, SavedPlayersContinueTheGame ) {
	RecordFiles files;
	auto		table = TableWith( {} );
	g_SavedClassVersions = table.get();
	g_GameOptions.gameType = 2;
	Human( 0, 1 );
	Human( 2, 1 );
	g_GameSetup.slots[4].playerType = GameSetup::PLAYER_TYPE_COMPUTER;
	g_PlayerManager.SetLocalPlayerSlot( 2 );
	ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
	Player &p = *g_PlayerManager.GetPlayer( 4 );
	p.AddFood( 120, true, 500 );
	p.AddOre( 40, true, 900 );
	p.SetTechnique( 66, true );
	p.statistics.CountUnitLostTo( 9 );
	p.statistics.CountBuildingLostTo( 2 );
	p.AddScore( 17 );
	p.SetSpecialUnitReadyTime( 12, 4000 );
	p.SetCameraBookmark( 8, Q_Vector( 5.0f, 6.0f, 7.0f ) );
	p.techLevel = 4;
	g_PlayerManager.Update( 1000 );
	const std::vector<uint8_t> bytes = files.Save( []( Q_File &f ) { return g_PlayerManager.SaveState( f ); } );
	const std::vector<uint8_t> rest = files.Save( []( Q_File &f ) { return g_PlayerManager.SaveContinuation( f ); } );
	const uint64_t			   saved = PlayersHash();
	g_PlayerManager.Update( 9000 );
	const uint64_t later = PlayersHash();

	g_PlayerManager.Kill();
	ASSERT_TRUE( files.Load( bytes, []( Q_File &f ) { return g_PlayerManager.LoadState( f ); } ) );
	EXPECT_EQ( g_PlayerManager.GetLocalPlayerSlot(), 2 );
	EXPECT_EQ( g_PlayerManager.GetListedCount(), static_cast<int32_t>( LoadU32( bytes, 0 ) ) );
	EXPECT_EQ( g_PlayerManager.GetPlayer( 4 )->statistics.GetUnitsLostTo( 9 ), 1u );
	EXPECT_TRUE( g_PlayerManager.GetPlayer( 4 )->HasTechnique( 66 ) );
	EXPECT_EQ( g_PlayerManager.GetPlayer( 4 )->techLevel, 4 );
	EXPECT_EQ( files.Save( []( Q_File &f ) { return g_PlayerManager.SaveState( f ); } ), bytes );
	ASSERT_TRUE( files.Load( rest, []( Q_File &f ) { return g_PlayerManager.LoadContinuation( f ); } ) );
	EXPECT_EQ( PlayersHash(), saved );
	g_PlayerManager.Update( 9000 );
	EXPECT_EQ( PlayersHash(), later );
	g_SavedClassVersions = nullptr;
}

// The capacity in use is the raw sum under the limit. A record where they disagree loads the sum's capacity, so
// a later change of the sum (a building of capacity 0 lost) cannot change what the next save writes.
TEST_F( Players, ARecordsCapacityFollowsItsRawSum ) {
	RecordFiles files;
	auto		table = TableWith( {} );
	g_SavedClassVersions = table.get();
	Human( 0, 1 );
	ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
	Player &p = *g_PlayerManager.GetPlayer( 0 );
	p.SetPopulationCapacity( 655360 );
	p.populationCapacity = 10; // as a damaged record holds it
	const std::vector<uint8_t> bytes = files.Save( []( Q_File &f ) { return g_PlayerManager.SaveState( f ); } );
	ASSERT_TRUE( files.Load( bytes, []( Q_File &f ) { return g_PlayerManager.LoadState( f ); } ) );
	EXPECT_EQ( g_PlayerManager.GetPlayer( 0 )->populationCapacity, g_PlayerConstants.populationLimit );
	const std::vector<uint8_t> again = files.Save( []( Q_File &f ) { return g_PlayerManager.SaveState( f ); } );
	g_PlayerManager.GetPlayer( 0 )->RemovePopulationCapacity( 0 );
	EXPECT_EQ( files.Save( []( Q_File &f ) { return g_PlayerManager.SaveState( f ); } ), again );
	g_SavedClassVersions = nullptr;
}

// Older player versions: 3 carries the two obsolete lists, 4 and 5 do not, 1 leaves elimination armed, score, raw
// capacity and the place-of-power flag at 0 and the group switch at 1. Statistics of 8 slots zero slots 8
// and 9; of 12 keep the first 10. A 60-bit technique array comes back as 69 bits with bits 60 to 68 set.
TEST_F( Players, OlderRecordsAndSlotCounts ) {
	RecordFiles files;
	Player		p;
	p.Setup( 0, Q_ShortString( "Ann" ), 1, 0 );
	p.hasKeyBuilding = true;
	p.score = 5;
	p.rawPopulationCapacity = 30;
	p.holdsPlaceOfPower = true;
	p.groupMoveOption = false;
	p.statistics.unitsLostTo[9] = 4;
	p.statistics.unitsLostTo[1] = 6;
	p.statistics.buildingsLostTo[7] = 3;
	p.SetTechnique( 3, true );
	const std::vector<uint8_t> record = files.Save( [&]( Q_File &f ) { return p.SaveState( f ); } );
	const size_t			   laterAt = record.size() - LATER_FIELDS;
	const size_t			   gearAt = laterAt - GEAR_AND_CAMERA;
	const size_t			   techniquesAt = gearAt - 2 * 20;
	// a manager record of slot 0 alone around a player record
	auto					   manager = []( const std::vector<uint8_t> &player ) {
		  std::vector<uint8_t> m;
		  AppendU32( m, 1 );
		  AppendU32( m, 0 );
		  m.insert( m.end(), player.begin(), player.end() );
		  AppendU32( m, 0 );
		  AppendU32( m, 0xFFFFFFFFu );
		  return m;
	};
	auto load = [&]( const std::vector<uint8_t> &player, int32_t version ) {
		auto table = TableWith( { { SAVED_PLAYER, version } } );
		g_SavedClassVersions = table.get();
		uint64_t				   read = 0;
		const std::vector<uint8_t> bytes = manager( player );
		const bool				   ok = files.Load(
							bytes, []( Q_File &f ) { return g_PlayerManager.LoadState( f ); }, &read );
		g_SavedClassVersions = nullptr;
		EXPECT_EQ( read, bytes.size() ) << version;
		return ok;
	};

	std::vector<uint8_t> three( record.begin(), record.begin() + static_cast<std::ptrdiff_t>( laterAt + 5 ) ); // armed and score
	std::vector<uint8_t> lists;
	AppendU32( lists, 2 );
	AppendU32( lists, 11 );
	AppendU32( lists, 12 );
	AppendU32( lists, 0 );
	three.insert( three.begin() + static_cast<std::ptrdiff_t>( gearAt ), lists.begin(), lists.end() );
	ASSERT_TRUE( load( three, 3 ) );
	const Player *loaded = g_PlayerManager.GetPlayer( 0 );
	EXPECT_TRUE( loaded->hasKeyBuilding );
	EXPECT_EQ( loaded->score, 5u );
	EXPECT_EQ( loaded->rawPopulationCapacity, 0u );
	EXPECT_TRUE( loaded->groupMoveOption );

	std::vector<uint8_t> four( record.begin(), record.begin() + static_cast<std::ptrdiff_t>( laterAt + 5 ) );
	ASSERT_TRUE( load( four, 4 ) );
	EXPECT_EQ( g_PlayerManager.GetPlayer( 0 )->score, 5u );
	std::vector<uint8_t> five( record.begin(), record.begin() + static_cast<std::ptrdiff_t>( laterAt + 9 ) );
	ASSERT_TRUE( load( five, 5 ) );
	EXPECT_EQ( g_PlayerManager.GetPlayer( 0 )->rawPopulationCapacity, 30u );
	EXPECT_FALSE( g_PlayerManager.GetPlayer( 0 )->holdsPlaceOfPower );

	std::vector<uint8_t> one( three.begin(), three.end() - 5 ); // the lists, no later fields
	ASSERT_TRUE( load( one, 1 ) );
	loaded = g_PlayerManager.GetPlayer( 0 );
	EXPECT_FALSE( loaded->hasKeyBuilding );
	EXPECT_EQ( loaded->score, 0u );
	EXPECT_EQ( loaded->rawPopulationCapacity, 0u );
	EXPECT_FALSE( loaded->holdsPlaceOfPower );
	EXPECT_TRUE( loaded->groupMoveOption );

	ASSERT_TRUE( load( record, 7 ) );
	EXPECT_FALSE( g_PlayerManager.GetPlayer( 0 )->groupMoveOption );

	// statistics of 8 and 12 slots: each per-slot block starts after 16 counters and has the file's slot count
	struct SlotCase {
		int32_t	 slots;
		uint32_t lostTo1, lostTo9, buildingsLostTo7;
	};
	for ( const SlotCase &c : { SlotCase{ 8, 6, 0, 3 }, SlotCase{ 12, 6, 4, 3 } } ) {
		std::vector<uint8_t> shaped( record.begin(), record.begin() + 64 );
		for ( size_t block : { size_t( 64 ), size_t( 104 ) } ) {
			for ( int32_t i = 0; i < c.slots; i++ ) {
				AppendU32( shaped, i < 10 ? LoadU32( record, block + 4 * static_cast<size_t>( i ) ) : 77u );
			}
		}
		shaped.insert( shaped.end(), record.begin() + 144, record.end() );
		g_SavedArrayCounts.playerSlots = c.slots;
		ASSERT_TRUE( load( shaped, 7 ) ) << c.slots;
		g_SavedArrayCounts = SavedArrayCounts();
		const PlayerStatistics &s = g_PlayerManager.GetPlayer( 0 )->statistics;
		EXPECT_EQ( s.GetUnitsLostTo( 1 ), c.lostTo1 ) << c.slots;
		EXPECT_EQ( s.GetUnitsLostTo( 9 ), c.lostTo9 ) << c.slots;
		EXPECT_EQ( s.GetBuildingsLostTo( 7 ), c.buildingsLostTo7 ) << c.slots;
	}

	// 60 saved technique bits
	std::vector<uint8_t> sixty( record.begin(), record.begin() + static_cast<std::ptrdiff_t>( techniquesAt ) );
	AppendU32( sixty, 1 );
	AppendU32( sixty, 60 );
	AppendU32( sixty, 1u << 3 );
	AppendU32( sixty, 0 );
	sixty.insert( sixty.end(), record.begin() + static_cast<std::ptrdiff_t>( techniquesAt + 20 ), record.end() );
	ASSERT_TRUE( load( sixty, 7 ) );
	loaded = g_PlayerManager.GetPlayer( 0 );
	for ( uint32_t t = 0; t < Player::NUM_TECHNIQUES; t++ ) {
		EXPECT_EQ( loaded->HasTechnique( t ), t == 3 || t >= 60 ) << t;
	}
}

// A slot of 10 or more, one listed twice, a record naming another slot, a count beyond ten or the bytes and a
// cut record fail the section.
TEST_F( Players, BadRecordsFail ) {
	RecordFiles files;
	auto		table = TableWith( {} );
	g_SavedClassVersions = table.get();
	Human( 0, 0 );
	Human( 1, 0 );
	ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
	const std::vector<uint8_t> good = files.Save( []( Q_File &f ) { return g_PlayerManager.SaveState( f ); } );
	ASSERT_EQ( LoadU32( good, 0 ), 3u );
	const size_t recordBytes = ( good.size() - 4 - 8 ) / 3 - 4;
	struct Case {
		const char *what;
		size_t		at;
		uint32_t	value;
	};
	const Case cases[] = {
		{ "slot 10", 4, 10 },
		{ "slot listed twice", 4 + 4 + recordBytes, 0 },
		{ "count of 11", 0, 11 },
		{ "count beyond the records", 0, 4 },
		{ "record of another slot", 4, 1 },
		{ "local slot 10", good.size() - 8, 10 },
	};
	for ( const Case &c : cases ) {
		std::vector<uint8_t> bytes = good;
		std::memcpy( bytes.data() + c.at, &c.value, 4 );
		EXPECT_FALSE( files.Load( bytes, []( Q_File &f ) { return g_PlayerManager.LoadState( f ); } ) ) << c.what;
	}
	std::vector<uint8_t> cut = good;
	cut.pop_back();
	EXPECT_FALSE( files.Load( cut, []( Q_File &f ) { return g_PlayerManager.LoadState( f ); } ) );
	EXPECT_TRUE( files.Load( good, []( Q_File &f ) { return g_PlayerManager.LoadState( f ); } ) );
	g_SavedClassVersions = nullptr;
}
