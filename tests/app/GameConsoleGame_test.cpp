// The game console in the running game: built from the sample's layout 5 and on the window stack; a posted
// click on the local keep selects it and the card offers its worker; a posted click on the worker button goes through
// the window manager to the card, whose press queues the worker through command 12 and the real executors, and it comes out after its build time; the food and ore digits follow the
// player's stock; seventeen selected units show the first portrait page with the next-page button; the drag box
// takes the side's colours.

#include <chrono>
#include <vector>

#include "SampleGameFixture.h"

#include "app/Q_Input.h"
#include "hud/GameCamera.h"
#include "hud/GameConsole.h"
#include "hud/GameInterface.h"
#include "hud/GameMouse.h"
#include "hud/MinimapView.h"
#include "hud/SelectionManager.h"
#include "platform/win/Message.h"
#include "ui/Q_TextControl.h"
#include "ui/WindowManager.h"
#include "world/PlayerManager.h"

namespace {

class GameConsoleGameTest : public SampleGameTest {
protected:
	static void Frames( uint32_t count ) {
		for ( uint32_t i = 0; i < count; i++ ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 2 ) );
		}
	}
	// The message as the window gets it, with the pointer there (the interface's frame reads the pointer).
	static void Post( win::UINT message, int32_t x, int32_t y ) {
		Q_Input::SetCursorPosition( x, y );
		Q_Input::HandleWindowMessage( message, 0, win::MAKELPARAM( x, y ) );
		const uint32_t start = g_GameMouse.GetUpdateCount();
		const auto	   end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( g_GameMouse.GetUpdateCount() < start + 2 && std::chrono::steady_clock::now() < end ) {
			Frames( 1 );
		}
	}
	static std::string Text( GameConsole *c, int32_t id ) {
		const std::u16string &t = static_cast<Q_TextControl *>( c->Control( id ) )->GetText();
		return std::string( t.begin(), t.end() );
	}
	static uint32_t CountOwnUnits( int32_t player ) {
		uint32_t n = 0;
		Unit	*it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( player, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( player, &it ) ) {
			n++;
		}
		return n;
	}
};

TEST_F( GameConsoleGameTest, TheKeepsCardTrainsAWorkerAndTheDigitsFollowTheStock ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	GameConsole *console = static_cast<GameConsole *>( g_GameInterface.console );
	ASSERT_NE( console, nullptr );
	ASSERT_TRUE( console->IsCreated() ) << "layout 5 holds every control of the table";
	EXPECT_TRUE( WindowManager::IsWindowOpen( console ) );

	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	Player		 *player = g_PlayerManager.GetPlayer( local );
	ASSERT_NE( player, nullptr );
	Building *keep = FirstBuildingOf( local, player->side == 2 ? 12 : 13 );
	ASSERT_NE( keep, nullptr );
	g_GameCamera.CentreOn( keep->position.x, keep->position.y );
	Frames( 5 );
	int32_t x = 0, y = 0;
	Q_Rasterizer::ProjectToScreen( keep->position, x, y );
	Post( win::WM_MOUSEMOVE, x, y );
	Post( win::WM_LBUTTONDOWN, x, y );
	Post( win::WM_LBUTTONUP, x, y );
	ASSERT_EQ( g_SelectionManager.GetSelectedBuilding(), keep ) << "the click on the keep selects it";
	Frames( 10 );
	EXPECT_EQ( console->GetCardKind(), GameConsole::KIND_BUILDING );
	Q_Control *train = console->Control( 35 );
	ASSERT_FALSE( train->IsHidden() ) << "the keep offers its worker";

	player->SetFood( 1234 );
	player->SetOre( 567 );
	Frames( 3 );
	EXPECT_EQ( Text( console, 4 ), "1234" );
	EXPECT_EQ( Text( console, 3 ), "567" );

	// the train button pressed as the pointer gives it: down and up over its middle, through the window manager
	const uint32_t before = CountOwnUnits( local );
	float		   bx = 0.0f, by = 0.0f, bw = 0.0f, bh = 0.0f;
	train->GetPosition( bx, by );
	train->GetSize( bw, bh );
	uint32_t areaWidth = 0, areaHeight = 0;
	Q_Rasterizer::GetRenderAreaSize( areaWidth, areaHeight );
	const int32_t tx = static_cast<int32_t>( ( bx + bw * 0.5f ) * static_cast<float>( areaWidth ) );
	const int32_t ty = static_cast<int32_t>( ( by + bh * 0.5f ) * static_cast<float>( areaHeight ) );
	EXPECT_FALSE( train->IsDisabled() ) << "the worker can be trained";
	Post( win::WM_MOUSEMOVE, tx, ty );
	// down and up in one frame's input, as a quick click gives them
	Q_Input::HandleWindowMessage( win::WM_LBUTTONDOWN, 0, win::MAKELPARAM( tx, ty ) );
	Post( win::WM_LBUTTONUP, tx, ty );
	EXPECT_EQ( g_GameInterface.GetLastPressLayout(), 5 ) << "the press went to the console";
	EXPECT_EQ( g_GameInterface.GetLastPressControl(), 35 );
	// the command leaves with a later turn
	for ( int i = 0; i < 40 && keep->GetQueueLength() == 0; i++ ) {
		ASSERT_TRUE( RunSteps( 1 ) );
	}
	EXPECT_EQ( keep->GetQueueLength(), 1u ) << "command 12 queued the worker";
	for ( int i = 0; i < 40 && CountOwnUnits( local ) == before; i++ ) {
		ASSERT_TRUE( RunSteps( 10 ) );
	}
	EXPECT_EQ( CountOwnUnits( local ), before + 1 ) << "the worker walked out after its build time";
}

TEST_F( GameConsoleGameTest, SeventeenSelectedUnitsShowTheFirstPageWithNext ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	GameConsole *console = static_cast<GameConsole *>( g_GameInterface.console );
	ASSERT_NE( console, nullptr );
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	Unit		 *first = nullptr;
	Unit		 *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( local, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( local, &it ) ) {
		first = first == nullptr ? u : first;
	}
	ASSERT_NE( first, nullptr );
	g_SelectionManager.ClearSelection();
	Q_Matrix at;
	at.SetTranslationXYZ( first->position.x, first->position.y, first->position.z );
	for ( int i = 0; i < 17; i++ ) {
		Unit *u = g_UnitManager.CreateUnit( 1, local, at, 1.0f, -1, false );
		ASSERT_NE( u, nullptr );
		g_SelectionManager.AddUnit( u, false );
	}
	ASSERT_EQ( g_SelectionManager.GetUnitCount(), 17u );
	// until the interface's frame has run (a dispatch need not render)
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
	while ( console->GetCardKind() != GameConsole::KIND_UNITS && std::chrono::steady_clock::now() < end ) {
		Frames( 1 );
	}
	Frames( 20 );
	EXPECT_EQ( console->GetCardKind(), GameConsole::KIND_UNITS );
	EXPECT_EQ( console->GetPortraitPage(), 0 );
	EXPECT_FALSE( console->Control( 94 )->IsHidden() );
	EXPECT_FALSE( console->Control( 118 )->IsHidden() );
}

// Each side's record gives the drag box its outer and inner colours, which the minimap's box lines read.
TEST_F( GameConsoleGameTest, TheDragBoxTakesTheSidesColours ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	GameConsole *console = static_cast<GameConsole *>( g_GameInterface.console );
	ASSERT_NE( console, nullptr );
	ASSERT_NE( g_MinimapViewServices.getDragBoxColours, nullptr );
	const int32_t side = console->GetSide();
	struct Case {
		int32_t	 side;
		uint32_t outer[3], inner[3];
	};
	// the sample's Sides rows
	for ( const Case &c : { Case{ 2, { 200, 40, 32 }, { 255, 150, 120 } }, Case{ 1, { 255, 214, 96 }, { 255, 250, 220 } } } ) {
		console->SetSide( c.side, true );
		uint32_t outer = 0, inner = 0;
		g_MinimapViewServices.getDragBoxColours( outer, inner );
		const Q_Color o( outer ), i( inner );
		EXPECT_EQ( ( std::vector<uint32_t>{ o.GetRed(), o.GetGreen(), o.GetBlue(), o.GetAlphaByte() } ),
				   ( std::vector<uint32_t>{ c.outer[0], c.outer[1], c.outer[2], 255u } ) )
			<< "side " << c.side;
		EXPECT_EQ( ( std::vector<uint32_t>{ i.GetRed(), i.GetGreen(), i.GetBlue(), i.GetAlphaByte() } ),
				   ( std::vector<uint32_t>{ c.inner[0], c.inner[1], c.inner[2], 255u } ) )
			<< "side " << c.side;
	}
	// a side without a record keeps the box white
	console->SetSide( 7, true );
	EXPECT_EQ( console->GetDragBoxOuter().value, Q_Color( 1.0f, 1.0f, 1.0f ).value );
	EXPECT_EQ( console->GetDragBoxInner().value, Q_Color( 1.0f, 1.0f, 1.0f ).value );
	console->SetSide( side, true );
}

} // namespace
