// Text and pointers in the running sample game (recording device): start-up holds the four interface fonts
// and the game mouse a sprite of each of the 85 cursors; over the test card, mouse moves given to the window
// manager show a button's hover picture, then its tooltip after the delay (the card's own clock), and a
// press and release there send the button's down, up and click.

#include "SampleGameFixture.h"

#include <string>
#include <vector>

#include "hud/GameFonts.h"
#include "hud/GameMouse.h"
#include "ui/InterfaceRenderer.h"
#include "ui/Q_ButtonControl.h"
#include "ui/Q_InterfaceResources.h"
#include "ui/UiWindow.h"
#include "ui/WindowManager.h"

namespace {

class LoggingCard : public UiWindow {
public:
	void OnCommand( int32_t code, Q_Control *control, uint32_t ) override {
		if ( control != nullptr && control->GetId() == 10 && code <= 2 ) {
			codes.push_back( code );
		}
	}
	std::vector<int32_t> codes;
};

class GameTextTest : public SampleGameTest {
protected:
	void TearDown() override {
		WindowManager::RemoveAllWindows();
		card.Unload();
		card.CreateFromTemplate( nullptr );
		g_InterfaceDrawList.ClearNodes();
		SampleGameTest::TearDown();
	}
	static bool Queued( const void *item ) {
		for ( Q_List<Q_DrawItem>::Node *n = g_InterfaceDrawList.GetHeadNode(); n != nullptr; n = n->next ) {
			if ( n->data == item ) {
				return true;
			}
		}
		return false;
	}
	LoggingCard card;
};

TEST_F( GameTextTest, FontsCursorsHoverTooltipAndPressesOverTheTestCard ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	for ( uint32_t i = 0; i < GameFonts::COUNT; i++ ) {
		ASSERT_NE( g_GameFonts.GetFont( i ), nullptr ) << "font " << i;
		EXPECT_FALSE( Q_FontManager::Get( g_GameFonts.GetFont( i ) )->tables.empty() );
	}
	EXPECT_EQ( g_GameMouse.GetSpriteCount(), GameMouse::CURSOR_KINDS );
	ASSERT_NE( g_GameMouse.GetSprite( 54 ), nullptr );
	EXPECT_NE( g_GameMouse.GetSprite( 54 )->GetImageHandle(), nullptr ) << "the menus' pointer shows its animation";

	Q_String name;
	name.AssignNarrow( "TestCard" );
	ASSERT_TRUE( card.CreateFromTemplate( Q_ScreenTemplateManager::GetCardTemplate( name ) ) );
	ASSERT_NE( WindowManager::PushWindow( &card ), nullptr );
	Q_ButtonControl *button = static_cast<Q_ButtonControl *>( card.FindControl( 10 ) );
	ASSERT_NE( button, nullptr );
	ASSERT_FALSE( button->GetLines().empty() ) << "the caption is laid out with the built font";

	uint32_t width = 0, height = 0;
	Q_Rasterizer::GetRenderAreaSize( width, height );
	const int32_t x = static_cast<int32_t>( width * 0.15f ), y = static_cast<int32_t>( height * 0.14f );
	WindowManager::OnMouseMove( x, y, 0 );
	ASSERT_TRUE( button->IsHovered() );
	g_InterfaceDrawList.ClearNodes();
	card.Draw( false );
	EXPECT_TRUE( Queued( &button->GetHoverPart() ) ) << "the hover picture";
	Q_Tooltip *tip = card.GetCurrentTooltip();
	ASSERT_NE( tip, nullptr );
	EXPECT_FALSE( Queued( &tip->background ) ) << "nothing during the delay";
	g_InterfaceDrawList.ClearNodes();
	const uint32_t t0 = 10000;
	card.Update( t0 );
	card.Update( t0 + 400 );
	EXPECT_EQ( tip->state, TOOLTIP_WAITING );
	card.Update( t0 + 800 );
	EXPECT_EQ( tip->state, TOOLTIP_SHOWN );
	card.Draw( false );
	EXPECT_TRUE( Queued( &tip->background ) ) << "the tooltip after the delay";
	EXPECT_FALSE( tip->lines.empty() ) << "the button's string";
	g_InterfaceDrawList.ClearNodes();

	WindowManager::OnLeftButtonDown( x, y, 0 );
	WindowManager::OnLeftButtonUp( x, y, 0 );
	EXPECT_EQ( card.codes, ( std::vector<int32_t>{ 1, 2, 0 } ) );
}

} // namespace
