// The information panel: the hover timing, the command texts and their boxes, the cost colours, the box's height
// and its anchored bottom, and the bad ids that leave it hidden.

#include <gtest/gtest.h>

#include <string>

#include "WindowFixtures.h"
#include "hud/InfoPanel.h"
#include "ui/Q_TextControl.h"

namespace {

// The 23 controls of one kind: the text roles as text controls, the rest as images, the rows 0.05 apart.
std::string PanelSource( int32_t kind ) {
	// Indexed by role. If CONTROLS grows past these 23 values, the new roles get row 0 without a
	// compile error; if it shrinks, the initialiser no longer compiles.
	const float rows[InfoSubPanel::CONTROLS] = { 0.3f, 0.3f, 0.31f, 0.35f, 0.35f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.4f,
												 0.4f, 0.4f, 0.4f, 0.4f, 0.4f, 0.45f, 0.45f, 0.46f, 0.5f, 0.5f, 0.51f };
	std::string out;
	for ( int32_t i = 0; i < InfoSubPanel::CONTROLS; i++ ) {
		const bool isText = i == InfoSubPanel::C_TITLE || i == InfoSubPanel::C_EXTRA || i == InfoSubPanel::C_COST1 ||
							i == InfoSubPanel::C_COST2 || i == InfoSubPanel::C_COST3 || i == InfoSubPanel::C_REQ_LABEL ||
							i == InfoSubPanel::C_REQ || i == InfoSubPanel::C_DESC_LABEL || i == InfoSubPanel::C_DESC;
		// to_string writes six decimals, so a row of 0.3 goes into the source as 0.300000.
		const std::string key = "key=0,0.7," + std::to_string( rows[i] ) + ",0.2,0.03,";
		// Ids come from CONTROL_IDS by kind and role, so the sources of both kinds can be joined
		// into one template. A text line ends in four colours, an image line in two.
		out += isText ? "text Id=" + std::to_string( InfoSubPanel::CONTROL_IDS[kind][i] ) + " " + key +
							"0x00000000,0x00000000,0xFFFFFFFF,0xFF808080\n" :
						"image Id=" + std::to_string( InfoSubPanel::CONTROL_IDS[kind][i] ) + " " + key + "0xFF202830,0xFF000000\n";
	}
	return out;
}

// Kept outside the fixture so that the capture-free getLocalPlayer stub can read it at the time of
// the call; a test can change the player halfway through.
int32_t g_Local = 0;

class InfoPanelTest : public WindowStackTest {
protected:
	void SetUp() override {
		WindowStackTest::SetUp();
		g_Local = 0;
		// Starting from default services means that a hook set by an earlier test, such as
		// setImage, does not carry over.
		g_InfoPanelServices = InfoPanelServices();
		g_InfoPanelServices.getLocalPlayer = [] { return g_Local; };
		// The id is written into the text, so a test can tell which string was asked for: "text
		// 174" means id 174.
		g_InfoPanelServices.getText = []( int32_t id, Q_String &out ) {
			out = Q_String( ( "text " + std::to_string( id ) ).c_str() );
			return true;
		};
		// One description serves every building and unit. Its population cost is short, since 9
		// used plus 2 exceeds 10, while the first cost of 60 depends on the id passed.
		g_InfoPanelServices.describe = []( int32_t, int32_t id, int32_t, InfoDescription &d ) {
			d.title = "Farm";
			d.description = "Grows food.";
			d.hasCosts = true;
			d.costs[0] = 60;
			d.stock[0] = id; // the test passes the food held as the id
			d.costs[1] = 0;
			d.population = true;
			d.costs[2] = 2;
			d.populationUsed = 9;
			d.populationCapacity = 10;
			return true;
		};
		Q_ScreenTemplate t;
		std::string		 error;
		// Both kinds go into one template, and the controls are created before InitSubPanels is
		// called on them.
		ASSERT_TRUE( ParseScreenSource( PanelSource( 0 ) + PanelSource( 1 ), t, error ) ) << error;
		ASSERT_TRUE( panel.CreateFromTemplate( Q_ScreenTemplateManager::GetTemplateCopy( t ) ) );
		panel.InitSubPanels();
	}
	void TearDown() override {
		panel.Unload();
		// The services are global and outlive the fixture, so they go back to defaults once the
		// panel is unloaded.
		g_InfoPanelServices = InfoPanelServices();
		WindowStackTest::TearDown();
	}
	// One frame: the update, then the console's show call when hovering.
	void Frame( uint32_t now, bool hover, int32_t command = 3 ) {
		panel.UpdateAt( now );
		if ( hover ) {
			panel.ShowCommand( command );
		}
	}
	// The background control stands for the whole box; a missing control counts as not drawn.
	bool Drawn( int32_t kind ) {
		const Q_Control *c = panel.GetSubPanel( kind ).GetControl( InfoSubPanel::C_BACK );
		return c != nullptr && !c->IsHidden();
	}
	std::string TextOf( int32_t kind, int32_t role ) {
		const Q_TextControl *t = dynamic_cast<const Q_TextControl *>( panel.GetSubPanel( kind ).GetControl( role ) );
		if ( t == nullptr ) {
			return "<none>";
		}
		std::string out;
		for ( char16_t c : t->GetText() ) {
			// Narrowing to char is enough here because the stub texts are plain ASCII.
			out += static_cast<char>( c );
		}
		return out;
	}

	// Hovering long enough for the boxes to show.
	void Reveal() {
		// The show call after update 1 lets the count start at update 2, so update 800 sees 798
		// ms, past the 750 needed. A failed assertion here leaves just this helper, which is why
		// callers wrap it in ASSERT_NO_FATAL_FAILURE.
		panel.UpdateAt( 1 );
		panel.ShowCommand( 3 );
		panel.UpdateAt( 2 );
		panel.ShowCommand( 3 );
		panel.UpdateAt( 800 );
		ASSERT_TRUE( panel.IsDescriptionVisible() );
	}

	InfoPanel panel;
};

// The count starts at the first update after a show call; every frame updates before the console's show call.
TEST_F( InfoPanelTest, TheBoxShowsAfterSevenHundredFiftyMillisecondsOfHovering ) {
	// The base is 512 below the wrap, so the counter passes zero between t = 500 and t = 550, in
	// the middle of the first count.
	const uint32_t base = 0xFFFFFE00u; // the tick counter wraps during the test
	for ( uint32_t t = 0; t <= 750; t += 50 ) {
		Frame( base + t, true );
	}
	EXPECT_FALSE( panel.IsDescriptionVisible() ) << "700 ms counted";
	Frame( base + 800, false );
	Frame( base + 850, false );
	// The show call at 900 makes 950 the start of the new count. At 1700 exactly 750 ms have
	// passed, which is not yet enough; the box needs more than that.
	for ( uint32_t t = 900; t <= 1700; t += 50 ) {
		Frame( base + t, true );
	}
	EXPECT_FALSE( panel.IsDescriptionVisible() ) << "back within 200 ms: the count started again";
	Frame( base + 1701, true );
	EXPECT_TRUE( panel.IsDescriptionVisible() ) << "751 ms";
	EXPECT_TRUE( Drawn( 1 ) ) << "command 3 is the command card's";
	EXPECT_FALSE( Drawn( 0 ) );
	// another button within 250 ms of leaving: at once
	Frame( base + 2000, false );
	// The update at 2000 still follows the show call of 1701, so the time away runs from 2050. At
	// 2290 that is 240 ms, and the new button needs no fresh wait.
	Frame( base + 2050, false );
	Frame( base + 2250, false );
	Frame( base + 2290, true, 12 );
	EXPECT_TRUE( panel.IsDescriptionVisible() );
	EXPECT_TRUE( Drawn( 0 ) ) << "command 12 is the console's own";
	EXPECT_FALSE( Drawn( 1 ) );
	Frame( base + 2300, false );
	// By the same rule the time away now starts at 2350, the first update with no show call before
	// it, and 2601 is 251 ms later.
	Frame( base + 2350, false );
	Frame( base + 2601, false );
	EXPECT_FALSE( panel.IsDescriptionVisible() ) << "251 ms away";
	EXPECT_FALSE( Drawn( 0 ) );
}

TEST_F( InfoPanelTest, CommandTextsBadIdsAndTheAnchoredBox ) {
	ASSERT_NO_FATAL_FAILURE( Reveal() );
	panel.ShowCommand( 11 );
	EXPECT_EQ( TextOf( 0, InfoSubPanel::C_TITLE ), "text 174" );
	const std::string description = TextOf( 0, InfoSubPanel::C_DESC );
	panel.UpdateAt( 801 );
	panel.ShowCommand( 14 );
	EXPECT_EQ( TextOf( 0, InfoSubPanel::C_DESC ), description ) << "types 11 and 14 share their texts";
	InfoSubPanel &box = panel.GetSubPanel( 0 );
	EXPECT_NEAR( box.GetHeight(), 0.2f, 1e-6f ) << "a one-line box is 0.2 high";
	// The bottom edge is fixed and the top follows from the height, so a taller box grows upwards.
	EXPECT_NEAR( box.GetTop() + box.GetHeight(), InfoSubPanel::BOTTOM, 1e-6f );

	// A value below the range, 25 and one far above it. The earlier calls drew box 0, so this also
	// checks that it does not stay on screen after a refused id.
	for ( int32_t bad : { -1, 25, 1000 } ) {
		panel.UpdateAt( 802 );
		panel.ShowCommand( bad );
		EXPECT_FALSE( Drawn( 0 ) || Drawn( 1 ) ) << bad;
	}
	panel.UpdateAt( 803 );
	panel.ShowBuilding( -1, false );
	EXPECT_FALSE( Drawn( 1 ) ) << "id -1";
	g_Local = -1;
	panel.UpdateAt( 804 );
	// The id is no longer -1, so the missing player is what is being tested.
	panel.ShowBuilding( 2, false );
	EXPECT_FALSE( Drawn( 1 ) ) << "no local player";
}

TEST_F( InfoPanelTest, CostsTurnRedWhenTheStockIsShort ) {
	EXPECT_TRUE( InfoSubPanel::IsCostShort( 60, 50 ) );
	EXPECT_FALSE( InfoSubPanel::IsCostShort( 60, 60 ) );
	// Population is short when used plus cost exceeds the capacity: 9 + 2 = 11 is over 10, while 9
	// + 1 = 10 still fits.
	EXPECT_TRUE( InfoSubPanel::IsPopulationShort( 2, 9, 10 ) );
	EXPECT_FALSE( InfoSubPanel::IsPopulationShort( 1, 9, 10 ) );
	EXPECT_FALSE( InfoSubPanel::IsPopulationShort( 0, 90, 10 ) ) << "cost 0 is never short";

	ASSERT_NO_FATAL_FAILURE( Reveal() );
	// The stub returns the id as the stock, so 50 is set against a cost of 60 and the text turns
	// red.
	panel.ShowUnit( 50 ); // 50 food held
	ASSERT_TRUE( Drawn( 1 ) );
	const auto	  colour = []( const Q_Control *c ) { return dynamic_cast<const Q_TextControl *>( c )->GetTextColor(); };
	const Q_Color red( 1.0f, 0.0f, 0.0f, 1.0f ), white( 1.0f, 1.0f, 1.0f, 1.0f );
	InfoSubPanel &box = panel.GetSubPanel( 1 );
	EXPECT_EQ( TextOf( 1, InfoSubPanel::C_COST1 ), "60" );
	EXPECT_EQ( colour( box.GetControl( InfoSubPanel::C_COST1 ) ), red );
	EXPECT_EQ( colour( box.GetControl( InfoSubPanel::C_COST2 ) ), white );
	EXPECT_EQ( colour( box.GetControl( InfoSubPanel::C_COST3 ) ), red ) << "population 2 at 9 of 10";
	panel.UpdateAt( 801 );
	// A stock equal to the cost is enough, and the same control has to turn from red back to
	// white.
	panel.ShowUnit( 60 );
	EXPECT_EQ( colour( box.GetControl( InfoSubPanel::C_COST1 ) ), white );
	EXPECT_NEAR( box.GetTop() + box.GetHeight(), InfoSubPanel::BOTTOM, 1e-6f );
}

TEST_F( InfoPanelTest, OnlySidesOneAndTwoSkin ) {
	std::vector<int32_t>		 animations;
	// The stub lambda captures nothing, so it reaches the local vector through a static pointer,
	// which needs no capture.
	static std::vector<int32_t> *s_Animations = nullptr;
	s_Animations = &animations;
	g_InfoPanelServices.setImage = []( Q_Control *, int32_t a ) { s_Animations->push_back( a ); };
	// No image request may come from a side that has no skin.
	panel.SetSide( 3 );
	EXPECT_TRUE( animations.empty() );
	panel.SetSide( 2 );
	ASSERT_FALSE( animations.empty() );
	EXPECT_EQ( animations.front(), 444 ) << "side 2, kind 0: the background";
	const size_t count = animations.size();
	panel.SetSide( 2 );
	EXPECT_EQ( animations.size(), count ) << "an unchanged side does nothing";
	// The vector ends with this test but the static pointer does not, so it must not keep the old
	// address.
	s_Animations = nullptr;
}

} // namespace
