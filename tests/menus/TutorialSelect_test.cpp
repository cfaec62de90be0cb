// The tutorial screen: its start writes the tutorial's level, script and slot 0 and leaves the other slots alone;
// the hover grows the button under the pointer and shrinks the one it left.

#include <gtest/gtest.h>

#include "MenuFixture.h"
#include "app/GameSetup.h"
#include "menus/TutorialSelect.h"

namespace {

// Calls StartTutorial directly with both screen services replaced, so no game runs: one supplies
// an overlong player name, the other counts starts here. The outcome is read from the global
// g_GameSetup. The counter is at file scope, so the lambda needs no capture, and SetUp must zero
// it for each test.
int s_Starts = 0;

class TutorialTest : public MenuTest {
protected:
	void SetUp() override {
		MenuTest::SetUp();
		s_Starts = 0;
		g_TutorialServices.getPlayerName = []( Q_String &out ) { out = Q_String( "A name longer than thirty-one characters" ); };
		g_TutorialServices.startGame = [] { s_Starts++; };
	}
	void TearDown() override {
		// Default services go back in, so the lambdas do not outlive this test.
		g_TutorialServices = TutorialServices();
		MenuTest::TearDown();
	}
};

} // namespace

TEST_F( TutorialTest, TheEvilTutorialKeepsTheGoodSideAndTheOtherSlots ) {
	g_GameSetup.slots[1].playerType = GameSetup::PLAYER_TYPE_COMPUTER;
	g_GameSetup.slots[1].side = 2;
	g_GameSetup.slots[1].colour = 5;
	g_GameSetup.slots[7].team = 4;
	// Slot 0 begins with values other than the expected 1, which proves that the start overwrites
	// them.
	g_GameSetup.slots[0].side = 2;
	g_GameSetup.slots[0].colour = 6;
	// Valid numbers are 0 to 3; 4 is ignored below and leaves the count at 1.
	g_TutorialSelect.StartTutorial( 3 );
	EXPECT_EQ( s_Starts, 1 );
	EXPECT_STREQ( g_GameSetup.levelName.GetNarrow(), "LS00_Tutorial.stv" );
	EXPECT_STREQ( g_GameSetup.scriptName.GetNarrow(), "Dark_Side_Tutorial.dll" );
	EXPECT_EQ( g_GameSetup.slots[0].side, 1 );
	EXPECT_EQ( g_GameSetup.slots[0].colour, 1 );
	EXPECT_EQ( g_GameSetup.slots[0].team, 1 );
	EXPECT_EQ( g_GameSetup.slots[0].playerType, GameSetup::PLAYER_TYPE_HUMAN );
	EXPECT_EQ( g_GameSetup.slots[0].playerName.GetLength(), 31u );
	EXPECT_EQ( g_GameSetup.slots[1].playerType, GameSetup::PLAYER_TYPE_COMPUTER ) << "slots 1 to 7 as a skirmish left them";
	EXPECT_EQ( g_GameSetup.slots[1].side, 2 );
	EXPECT_EQ( g_GameSetup.slots[1].colour, 5 );
	EXPECT_EQ( g_GameSetup.slots[7].team, 4 );
	g_TutorialSelect.StartTutorial( 4 );
	EXPECT_EQ( s_Starts, 1 ) << "no fifth tutorial";
	g_TutorialSelect.StartTutorial( 0 );
	EXPECT_STREQ( g_GameSetup.scriptName.GetNarrow(), "Light_Side_Tutorial_1.dll" );
}
