// The host's game settings: the slider's mapping at both ends and with too few positions, and OK sending only
// what differs from the set-up record, in its order (the timed game's limit, the default rules' items).
#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "menus/GameSettingsScreen.h"

namespace {

TEST( GameSettingsTest, TheSliderRunsFromSpeedTenToZeroAndTooFewPositionsGiveTen ) {
	struct Case {
		int32_t position, positions, speed;
	};
	const Case cases[] = { { 0, 11, 10 }, { 10, 11, 0 }, { 5, 11, 5 }, { 0, 5, 10 }, { 4, 5, 0 }, { 2, 5, 5 }, { 0, 2, 10 }, { 1, 2, 0 }, { 0, 1, 10 }, { 0, 0, 10 } };
	for ( const Case &c : cases ) {
		EXPECT_EQ( GameSettings::PositionToSpeed( c.position, c.positions ), c.speed ) << c.position << " of " << c.positions;
	}
	EXPECT_EQ( GameSettings::SpeedToPosition( 10, 11 ), 0 );
	EXPECT_EQ( GameSettings::SpeedToPosition( 0, 11 ), 10 );
	EXPECT_EQ( GameSettings::SpeedToPosition( 4, 1 ), 0 );
}

class GameSettingsRecordTest : public ::testing::Test {
protected:
	void SetUp() override {
		g_GameSetup.Reset();
		g_GameSetup.levelName = Q_String( "Duel.stv" );
		g_GameSetup.matchType = 0;
		g_GameSetup.timeLimitOn = 0;
		g_GameSetup.timeLimit = 0xFFFF;
		g_GameSetup.gameSpeed = 4;
		g_GameSetup.startingResources = 0;
		g_GameSetup.powerRate = 0;
	}
	void									 TearDown() override { g_GameSetup.Reset(); }
	static std::vector<gameSettingMessage_t> Kinds( const GameSettingsChoice &c ) {
		std::vector<GameSettingMessage> m;
		GameSettings::Differences( c, m );
		std::vector<gameSettingMessage_t> kinds;
		for ( const GameSettingMessage &x : m ) {
			kinds.push_back( x.kind );
		}
		return kinds;
	}
};

TEST_F( GameSettingsRecordTest, UnchangedSendsNothingAlsoInTheTimedGame ) {
	GameSettingsChoice c;
	GameSettings::ChoiceOfRecord( c );
	EXPECT_TRUE( Kinds( c ).empty() );
	g_GameSetup.matchType = 3;
	g_GameSetup.timeLimitOn = 1;
	g_GameSetup.timeLimit = 15;
	GameSettings::ChoiceOfRecord( c );
	EXPECT_EQ( c.timeLimit, 15 );
	EXPECT_TRUE( Kinds( c ).empty() );
}

TEST_F( GameSettingsRecordTest, ChangesGoInTheirOrderAndLeavingTheTimedGameDropsTheLimit ) {
	GameSettingsChoice c;
	GameSettings::ChoiceOfRecord( c );
	c.mapFile = Q_String( "Quad.stv" );
	c.gameSpeed = GameSettings::PositionToSpeed( 11 / 2, 11 ); // default rules: the middle position
	c.startingResources = 1;
	c.powerRate = 1;
	c.defaultRules = 1;
	c.gameType = 3;
	c.timeLimit = 15;
	EXPECT_EQ( Kinds( c ), ( std::vector<gameSettingMessage_t>{ SETTING_TIME_LIMIT, SETTING_POWER_RATE, SETTING_DEFAULT_RULES,
																SETTING_GAME_TYPE, SETTING_STARTING_RESOURCES, SETTING_GAME_SPEED,
																SETTING_MAP } ) );
	std::vector<GameSettingMessage> m;
	GameSettings::Differences( c, m );
	EXPECT_EQ( m[0].value, 15 );
	EXPECT_EQ( m[5].value, 5 );
	EXPECT_TRUE( m.back().text.Equals( Q_String( "Quad.stv" ) ) );

	// from the timed game to another type: the limit becomes none
	g_GameSetup.matchType = 3;
	g_GameSetup.timeLimitOn = 1;
	g_GameSetup.timeLimit = 20;
	GameSettings::ChoiceOfRecord( c );
	c.gameType = 1;
	GameSettings::Differences( c, m );
	ASSERT_EQ( m.size(), 2u );
	EXPECT_EQ( m[0].kind, SETTING_TIME_LIMIT );
	EXPECT_EQ( m[0].value, -1 );
	EXPECT_EQ( m[1].kind, SETTING_GAME_TYPE );

	// without a selected map line the map stays
	GameSettings::ChoiceOfRecord( c );
	c.mapFile.Clear();
	EXPECT_TRUE( Kinds( c ).empty() );
}

} // namespace
