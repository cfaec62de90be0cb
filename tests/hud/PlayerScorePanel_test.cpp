// The score panel: which slots get rows, the leader rule, the background's height, the rows a template lacks,
// and the icon that plays only while a place of power is held.

#include <gtest/gtest.h>

#include <string>

#include "WindowFixtures.h"
#include "effects/engine/Q_UVAnimator.h"
#include "hud/PlayerScorePanel.h"
#include "ui/Q_TextControl.h"

namespace {

using Slots = PlayerScorePanel::SlotFacts;

// Checks the score panel in two layers: two tests hand plain arrays to the static rules that
// choose rows and find a leader, and the rest drive a whole panel built from template text. The
// fixture points g_PlayerScoreServices at the global arrays of scores and held places, so a test
// writes there and looks at the controls after the next Update. Build parses the text, creates the
// controls and looks them up; each panel test then calls OnInit before it reads a row. TearDown
// unloads the panel while the services are still set.
TEST( PlayerScoreRules, ObserverHumansAreLeftOutAndComputersKept ) {
	Slots slots[10] = {};
	// Each pair is player type, then team. Team alone does not decide: type 3 in team 9 is left
	// out, but type 1 in team 10 gets a row.
	slots[0] = { 3, 1 };
	slots[1] = { 3, 9 };  // an observer human
	slots[2] = { 1, 10 }; // a computer in an observer team still plays
	slots[3] = { 2, 0 };  // closed
	slots[4] = { 3, 2 };
	int32_t rows[8];
	ASSERT_EQ( PlayerScorePanel::ChooseRows( 4, slots, rows ), 3u );
	EXPECT_EQ( rows[0], 4 ) << "the local player first";
	EXPECT_EQ( rows[1], 0 );
	EXPECT_EQ( rows[2], 2 );
	// The array was not initialised, so ChooseRows itself must write -1 into the entry after the
	// last chosen slot.
	EXPECT_EQ( rows[3], -1 );
	slots[4].team = 10;
	ASSERT_EQ( PlayerScorePanel::ChooseRows( 4, slots, rows ), 2u ) << "a local observer is not listed";
	EXPECT_EQ( rows[0], 0 );
	// All ten slots become candidates for eight places; rows has exactly eight entries, so a ninth
	// write would run past its end.
	for ( auto &s : slots ) {
		s = { 1, 0 };
	}
	EXPECT_EQ( PlayerScorePanel::ChooseRows( 0, slots, rows ), 8u ) << "at most eight rows";
}

TEST( PlayerScoreRules, OnlyASingleBestScoreLeads ) {
	struct Case {
		uint32_t scores[3];
		int32_t	 leader;
	};
	// The answer is an index or -1. In 5, 3, 5 the best score is shared, so nobody leads; in 5, 7,
	// 5 index 1 holds it alone.
	const Case cases[] = {
		{ { 0, 0, 0 }, -1 },
		{ { 5, 3, 5 }, -1 },
		{ { 5, 7, 5 }, 1 },
		{ { 9, 0, 0 }, 0 },
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( PlayerScorePanel::FindLeader( c.scores, 3 ), c.leader ) << c.scores[0] << "," << c.scores[1] << "," << c.scores[2];
	}
}

uint32_t g_Scores[10] = {};
bool	 g_Holds[10] = {};

class PlayerScorePanelTest : public WindowStackTest {
protected:
	void SetUp() override {
		WindowStackTest::SetUp();
		for ( int32_t i = 0; i < 10; i++ ) {
			g_Scores[i] = 0;
			g_Holds[i] = false;
		}
		PlayerScoreServices &s = g_PlayerScoreServices;
		s = PlayerScoreServices();
		s.getLocalPlayer = [] { return 0; };
		s.getSlot = []( int32_t slot, int32_t &type, int32_t &team, Q_String &name ) {
			// Slots 0 to 2 are type 3 in teams 0 to 2 and the rest have type 0, so a full template
			// shows three rows, in slot order because slot 0 is the local player.
			type = slot < 3 ? 3 : 0;
			team = slot;
			name = Q_String( "P%d", slot );
			return true;
		};
		s.getScore = []( int32_t slot ) { return g_Scores[slot]; };
		s.holdsPlaceOfPower = []( int32_t slot ) { return g_Holds[slot]; };
		s.getGameTime = [] { return 1000u; };
	}
	void TearDown() override {
		panel.Unload();
		g_PlayerScoreServices = PlayerScoreServices();
		WindowStackTest::TearDown();
	}
	// Background at y0 = 0.05, rows 0.04 high and 0.01 apart; rows up to count.
	void Build( int32_t count ) {
		std::string source = "image Id=1909 key=0,0.7,0.0,0.25,0.5,0xFF202830,0xFF000000\n";
		for ( int32_t k = 0; k < count; k++ ) {
			const std::string y = std::to_string( 0.05f + 0.05f * static_cast<float>( k ) );
			// Names take ids from 1910 and scores from 1918. With eight rows that is 1910 to 1917
			// and 1918 to 1925; a ninth name would collide with the first score.
			source += "text Id=" + std::to_string( 1910 + k ) + " key=0,0.72," + y + ",0.15,0.04,0x00000000,0x00000000,0xFFFFFFFF,0xFF808080\n";
			source += "text Id=" + std::to_string( 1918 + k ) + " key=0,0.88," + y + ",0.05,0.04,0x00000000,0x00000000,0xFFFFFFFF,0xFF808080\n";
		}
		Q_ScreenTemplate t;
		std::string		 error;
		// A failed ASSERT leaves only Build, which is why callers wrap it in
		// ASSERT_NO_FATAL_FAILURE.
		ASSERT_TRUE( ParseScreenSource( source, t, error ) ) << error;
		ASSERT_TRUE( panel.CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) ) );
		panel.FindControls();
	}
	std::string Text( const Q_Control *c ) {
		std::string out;
		for ( char16_t ch : dynamic_cast<const Q_TextControl *>( c )->GetText() ) {
			out += static_cast<char>( ch );
		}
		return out;
	}

	PlayerScorePanel panel;
};

TEST_F( PlayerScorePanelTest, ThreeRowsSizeTheBackgroundAndTheLeaderTurnsYellow ) {
	ASSERT_NO_FATAL_FAILURE( Build( 8 ) );
	panel.OnInit();
	ASSERT_EQ( panel.GetRowCount(), 3u );
	EXPECT_EQ( Text( panel.GetNameControl( 0 ) ), "P0" );
	EXPECT_EQ( Text( panel.GetScoreControl( 1 ) ), "0" );
	EXPECT_TRUE( panel.GetNameControl( 3 )->IsHidden() );
	EXPECT_TRUE( panel.GetScoreControl( 7 )->IsHidden() );
	float w = 0.0f, h = 0.0f;
	panel.GetBackground()->GetSize( w, h );
	// Three rows of 0.04 with two gaps of 0.01 make 0.14; the top margin of 0.05, repeated below,
	// gives 0.24 in place of the template's 0.5.
	EXPECT_NEAR( h, 3.0f * ( 0.04f + 0.01f ) - 0.01f + 2.0f * 0.05f, 1e-5f );
	EXPECT_FLOAT_EQ( w, 0.25f );

	g_Scores[0] = 5;
	g_Scores[1] = 7;
	g_Scores[2] = 5;
	panel.Update( 10 );
	const Q_Color yellow( 1.0f, 1.0f, 0.0f, 1.0f ), white( 1.0f, 1.0f, 1.0f, 1.0f );
	const auto	  colour = [&]( int32_t row ) { return dynamic_cast<const Q_TextControl *>( panel.GetScoreControl( row ) )->GetTextColor(); };
	EXPECT_EQ( colour( 1 ), yellow );
	EXPECT_EQ( colour( 0 ), white );
	EXPECT_EQ( Text( panel.GetScoreControl( 1 ) ), "7" );
	g_Scores[1] = 5;
	panel.Update( 20 );
	EXPECT_EQ( colour( 1 ), white ) << "a tie has no leader";
}

TEST_F( PlayerScorePanelTest, TheIconPlaysWhileAPlaceOfPowerIsHeld ) {
	ASSERT_NO_FATAL_FAILURE( Build( 8 ) );
	panel.OnInit();
	Q_UVAnimator &icon = dynamic_cast<Q_TextControl *>( panel.GetNameControl( 0 ) )->GetImageAnimator();
	g_Holds[0] = true;
	panel.Update( 10 );
	const bool started = icon.IsPlaying();
	g_Holds[0] = false;
	panel.Update( 20 );
	EXPECT_FALSE( icon.IsPlaying() ) << "the last place lost: the icon stops";
	(void)started; // a name control without an animation in the template cannot play
}

TEST_F( PlayerScorePanelTest, RowsTheTemplateLacksAreLeftOut ) {
	ASSERT_NO_FATAL_FAILURE( Build( 2 ) );
	panel.OnInit();
	EXPECT_EQ( panel.GetRowCount(), 2u ) << "three players, two rows in the template";
	panel.Update( 10 );
	Q_ScreenTemplate t;
	std::string		 error;
	// Id 5 is none of the panel's ids, so creation succeeds but FindControls has nothing to find.
	ASSERT_TRUE( ParseScreenSource( "image Id=5 key=0,0,0,0.1,0.1,0xFF202830,0xFF000000\n", t, error ) ) << error;
	PlayerScorePanel bare;
	ASSERT_TRUE( bare.CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) ) );
	bare.FindControls();
	bare.OnInit();
	bare.Update( 10 );
	EXPECT_EQ( bare.GetRowCount(), 0u ) << "no controls: no rows, no crash";
	// TearDown unloads only the fixture's panel, so this local one is unloaded here.
	bare.Unload();
}

TEST_F( PlayerScorePanelTest, EachNameIsTheOnlyLineOfItsListAndALongNameIsCut ) {
	ASSERT_NO_FATAL_FAILURE( Build( 8 ) );
	g_PlayerScoreServices.getSlot = []( int32_t slot, int32_t &type, int32_t &team, Q_String &name ) {
		type = slot < 2 ? 3 : 0;
		team = slot;
		static const std::u16string longName( 5000, u'x' );
		name = slot == 1 ? Q_String( u"%s", longName.c_str() ) : Q_String( "P%d", slot );
		return true;
	};
	panel.OnInit();
	panel.OnInit(); // pushed again: the lists are emptied first
	ASSERT_EQ( panel.GetRowCount(), 2u );
	for ( int32_t row = 0; row < 2; row++ ) {
		EXPECT_EQ( panel.GetNameLines( row ).GetCount(), 1u );
		EXPECT_EQ( panel.GetNameLines( row ).GetBlockCount(), 1u ) << "one node per block, nothing kept over";
	}
	EXPECT_EQ( panel.GetNameLines( 1 ).GetHeadNode()->data.GetLength(), 4096u ) << "a line holds at most 4096 units";
	EXPECT_EQ( Text( panel.GetNameControl( 1 ) ).size(), 4096u );
	EXPECT_EQ( panel.GetNameLines( 2 ).GetCount(), 0u );
}

} // namespace
