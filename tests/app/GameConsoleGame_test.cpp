// The game console in the running game: built from the sample's layout 5 and on the window stack; a posted
// click on the local keep selects it and the card offers its worker; a posted click on the worker button goes through
// the window manager to the card, whose press queues the worker through command 12 and the real executors, and it comes out after its build time; the food and ore digits follow the
// player's stock; seventeen selected units show the first portrait page with the next-page button; the drag box
// takes the side's colours; the shrine's card offers its gear, which aims through the game mouse (command 55), and
// an object button triggers the object (command 60).

#include <chrono>
#include <vector>

#include "SampleGameFixture.h"

#include "app/Q_Input.h"
#include "hud/GameCamera.h"
#include "hud/GameConsole.h"
#include "hud/GameInterface.h"
#include "hud/GameMouse.h"
#include "hud/GameMouseOrders.h"
#include "hud/InfoPanel.h"
#include "hud/MinimapView.h"
#include "hud/SelectionManager.h"
#include "platform/win/Message.h"
#include "powers/PlaceOfPowerManager.h"
#include "net/GameCommandQueue.h"
#include "ui/Q_ButtonControl.h"
#include "ui/Q_TextControl.h"
#include "ui/WindowManager.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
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
	// The local player's keep, the camera over it, selected by a click on it.
	static void ClickOwnKeep( Player *&player, Building *&keep ) {
		const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
		player = g_PlayerManager.GetPlayer( local );
		ASSERT_NE( player, nullptr );
		keep = FirstBuildingOf( local, player->side == 2 ? 12 : 13 );
		ASSERT_NE( keep, nullptr );
		g_GameCamera.CentreOn( keep->position.x, keep->position.y );
		Frames( 5 );
		int32_t x = 0, y = 0;
		Q_Rasterizer::ProjectToScreen( keep->position, x, y );
		Post( win::WM_MOUSEMOVE, x, y );
		Post( win::WM_LBUTTONDOWN, x, y );
		Post( win::WM_LBUTTONUP, x, y );
		ASSERT_EQ( g_SelectionManager.GetSelectedBuilding(), keep ) << "the click on the keep selects it";
	}
	static std::string Text( GameConsole *c, int32_t id ) {
		const std::u16string &t = static_cast<Q_TextControl *>( c->Control( id ) )->GetText();
		return std::string( t.begin(), t.end() );
	}
	// A press on a console control through the window manager: down and up over its middle.
	static void PressControl( Q_Control *c ) {
		float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
		c->GetPosition( x, y );
		c->GetSize( w, h );
		uint32_t areaWidth = 0, areaHeight = 0;
		Q_Rasterizer::GetRenderAreaSize( areaWidth, areaHeight );
		const int32_t px = static_cast<int32_t>( ( x + w * 0.5f ) * static_cast<float>( areaWidth ) );
		const int32_t py = static_cast<int32_t>( ( y + h * 0.5f ) * static_cast<float>( areaHeight ) );
		Post( win::WM_MOUSEMOVE, px, py );
		Q_Input::HandleWindowMessage( win::WM_LBUTTONDOWN, 0, win::MAKELPARAM( px, py ) );
		Post( win::WM_LBUTTONUP, px, py );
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
	Player		 *player = nullptr;
	Building	 *keep = nullptr;
	ASSERT_NO_FATAL_FAILURE( ClickOwnKeep( player, keep ) );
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

// The card's help box for a grey train button: with too little food the keep's worker button is grey, and the box
// the console shows for it (layout 10's card box, filled from the rules and the player) gives the worker's name, its
// costs (the food red) and what the player lacks, from the training test's reasons; with the food it lacks nothing.
TEST_F( GameConsoleGameTest, AGreyTrainButtonsHelpSaysWhatThePlayerLacks ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	GameConsole *console = static_cast<GameConsole *>( g_GameInterface.console );
	InfoPanel	*info = g_GameInterface.GetInfoPanel();
	ASSERT_NE( console, nullptr );
	ASSERT_NE( info, nullptr );
	Player	 *player = nullptr;
	Building *keep = nullptr;
	ASSERT_NO_FATAL_FAILURE( ClickOwnKeep( player, keep ) );
	player->SetFood( 10 );
	player->SetOre( 0 );
	Frames( 10 );
	Q_Control *train = console->Control( 35 );
	ASSERT_FALSE( train->IsHidden() );
	EXPECT_TRUE( train->IsDisabled() ) << "grey without the food";

	InfoSubPanel &box = info->GetSubPanel( 1 );
	ASSERT_TRUE( box.IsCreated() );
	for ( int32_t i = 0; i < InfoSubPanel::CONTROLS; i++ ) {
		EXPECT_NE( box.GetControl( i ), nullptr ) << "layout 10 holds the card box's control " << i;
	}
	const auto text = [&]( int32_t index ) {
		const Q_TextControl *t = dynamic_cast<const Q_TextControl *>( box.GetControl( index ) );
		return t != nullptr ? std::string( t->GetText().begin(), t->GetText().end() ) : std::string( "(none)" );
	};
	const int32_t worker = player->side == 2 ? 4 : 0;
	box.Show( InfoSubPanel::CONTENT_UNIT, worker, 0 );
	EXPECT_FALSE( box.GetControl( InfoSubPanel::C_BACK )->IsHidden() );
	EXPECT_EQ( text( InfoSubPanel::C_TITLE ), worker == 4 ? "Nightkin Drudge" : "Sunfolk Worker" );
	EXPECT_EQ( text( InfoSubPanel::C_COST1 ), "50" );
	EXPECT_EQ( text( InfoSubPanel::C_COST2 ), "0" );
	EXPECT_EQ( text( InfoSubPanel::C_COST3 ), "1" ) << "population";
	EXPECT_FALSE( box.GetControl( InfoSubPanel::C_REQ )->IsHidden() );
	EXPECT_EQ( text( InfoSubPanel::C_REQ_LABEL ), "Lacks:" );
	EXPECT_EQ( text( InfoSubPanel::C_REQ ), "40 more food" );
	EXPECT_EQ( text( InfoSubPanel::C_DESC ), "Trains in 15 s." );
	const Q_TextControl *food = dynamic_cast<const Q_TextControl *>( box.GetControl( InfoSubPanel::C_COST1 ) );
	ASSERT_NE( food, nullptr );
	EXPECT_EQ( food->GetTextColor().value, Q_Color( 1.0f, 0.0f, 0.0f, 1.0f ).value ) << "the food short: red";
	EXPECT_LE( box.GetTop() + box.GetHeight(), InfoSubPanel::BOTTOM + 0.001f ) << "above the console";

	// with the food the button is enabled and the box lacks nothing
	player->SetFood( 500 );
	Frames( 3 );
	EXPECT_FALSE( train->IsDisabled() );
	box.Show( InfoSubPanel::CONTENT_UNIT, worker, 0 );
	EXPECT_TRUE( box.GetControl( InfoSubPanel::C_REQ )->IsHidden() ) << "nothing lacking";
	EXPECT_EQ( food->GetTextColor().value, Q_Color( 1.0f, 1.0f, 1.0f, 1.0f ).value );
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

// The shrine (object type 10) carries Healing Touch (gear 42) and a place of power. Selected, and with the place
// its owner's, its card's slot 0 shows the type's button image (the sample gear has no icon); the press aims the
// gear in the game mouse, whose order click on the ground writes the object's gear command. With the object button on
// its type instead, the press writes command 60 and the executor activates the shrine.
namespace {
bool	s_GearWritten = false;
int32_t s_GearKind = -1, s_GearType = -1;
bool ( *s_WriteGear )( int32_t, uint32_t, int32_t, uint32_t, const Q_Vector & ) = nullptr;
} // namespace

TEST_F( GameConsoleGameTest, TheShrinesCardAimsItsGearAndAnObjectButtonTriggersIt ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	GameConsole *console = static_cast<GameConsole *>( g_GameInterface.console );
	ASSERT_NE( console, nullptr );
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	Object		 *shrine = nullptr;
	for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr && shrine == nullptr; o = g_ObjectManager.GetNext( o ) ) {
		shrine = o->GetType() == 10 && o->GetOwner() == local ? o : nullptr;
	}
	ASSERT_NE( shrine, nullptr ) << "the shrine stands by the local start";
	ASSERT_TRUE( shrine->HasBattleGear( 42 ) );
	ASSERT_GT( shrine->GetPlaceOfPowerCount(), 0u );
	for ( PlaceOfPower *p = g_PlaceOfPowerManager.GetFirst(); p != nullptr; p = g_PlaceOfPowerManager.GetNext( p ) ) {
		if ( p->hostObject == shrine->GetHandleWord() ) {
			p->SetOwner( local );
		}
	}
	g_GameCamera.CentreOn( shrine->position.x, shrine->position.y );
	g_SelectionManager.ClearSelection();
	g_SelectionManager.SetSelectedObject( shrine->GetHandle() );
	g_GameCommandQueue.WriteSelectObject( shrine->GetHandleWord() );
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
	while ( console->GetCardKind() != GameConsole::KIND_OBJECT && std::chrono::steady_clock::now() < end ) {
		Frames( 1 );
	}
	Frames( 10 );
	ASSERT_EQ( console->GetCardKind(), GameConsole::KIND_OBJECT );
	Q_ButtonControl *slot = static_cast<Q_ButtonControl *>( console->Control( 35 ) );
	ASSERT_FALSE( slot->IsHidden() ) << "the shrine's gear takes slot 0";
	EXPECT_EQ( slot->GetBackgroundImage(), 1202 ) << "the gear's own icon";
	EXPECT_FALSE( slot->IsDisabled() );

	// the press aims the gear; a click on open ground leaves as the object's gear at that point
	PressControl( slot );
	EXPECT_EQ( g_GameInterface.GetLastPressControl(), 35 );
	EXPECT_EQ( g_GameMouse.GetMode(), GameMouse::MODE_BATTLE_GEAR );
	EXPECT_EQ( g_GameMouse.GetTargetedGear(), 42 );
	s_WriteGear = g_GameMouseOrderServices.writeGearCommand;
	ASSERT_NE( s_WriteGear, nullptr );
	g_GameMouseOrderServices.writeGearCommand = []( int32_t kind, uint32_t m, int32_t gear, uint32_t target, const Q_Vector &p ) {
		s_GearKind = kind;
		s_GearType = gear;
		s_GearWritten = s_WriteGear( kind, m, gear, target, p );
		return s_GearWritten;
	};
	// a pixel of open ground near the shrine: no unit, building or object under it
	int32_t x = 0, y = 0;
	bool	open = false;
	for ( const float d : { 4.0f, 6.0f, 8.0f } ) {
		for ( const Q_Vector &step : { Q_Vector( -d, 0.0f, 0.0f ), Q_Vector( 0.0f, -d, 0.0f ), Q_Vector( 0.0f, d, 0.0f ), Q_Vector( d, 0.0f, 0.0f ) } ) {
			if ( open ) {
				break;
			}
			Q_Vector ground = shrine->position;
			ground.x += step.x;
			ground.y += step.y;
			Q_Rasterizer::ProjectToScreen( ground, x, y );
			Q_Ray		   ray;
			OrderTargets   t;
			OrderSelection sel;
			if ( g_GameMouseServices.getPickRay( x, y, ray ) ) {
				g_GameMouseOrderServices.describe( ray, t, sel );
				open = t.groundHit && t.unit == ORDER_NO_TARGET && t.building == ORDER_NO_TARGET && t.object == ORDER_NO_TARGET;
			}
		}
		if ( open ) {
			break;
		}
	}
	ASSERT_TRUE( open );
	Post( win::WM_MOUSEMOVE, x, y );
	Post( win::WM_RBUTTONDOWN, x, y );
	Post( win::WM_RBUTTONUP, x, y );
	g_GameMouseOrderServices.writeGearCommand = s_WriteGear;
	EXPECT_EQ( s_GearKind, 4 ) << "the object's gear at a point";
	EXPECT_EQ( s_GearType, 42 );
	EXPECT_TRUE( s_GearWritten ) << "command 55 written";

	// the object button on the type: the press sends command 60, which activates the shrine
	const ObjectTypeValues original = *GetObjectTypeValues( 10 );
	ObjectTypeValues	   withButton = original;
	withButton.objectButton = true;
	DefineObjectType( 10, &withButton );
	Frames( 5 );
	EXPECT_FALSE( slot->IsHidden() );
	EXPECT_EQ( slot->GetBackgroundImage(), 1151 ) << "the object's button image";
	const bool wasActivated = shrine->IsActivated();
	PressControl( slot );
	EXPECT_EQ( g_GameInterface.GetLastPressControl(), 35 );
	for ( int i = 0; i < 40 && !shrine->IsActivated(); i++ ) {
		ASSERT_TRUE( RunSteps( 1 ) );
	}
	DefineObjectType( 10, &original );
	EXPECT_FALSE( wasActivated );
	EXPECT_TRUE( shrine->IsActivated() ) << "command 60 reached the shrine";
}
