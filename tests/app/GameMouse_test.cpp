// The game mouse in the running sample game: window messages drag a box over the own start units and click
// them, the selection reaches the synchronised selection through the commands, a click on open ground clears it,
// and the pointer at the screen's edge scrolls the camera.

#include "SampleGameFixture.h"

#include <chrono>
#include <thread>

#include "app/Q_Input.h"
#include "app/GameClock.h"
#include "app/TurnController.h"
#include "app/StateHash.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "hud/GameCamera.h"
#include "hud/GameMouse.h"
#include "hud/SelectionManager.h"
#include "net/GameCommandQueue.h"
#include "platform/win/Message.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

// Drives the running sample game's mouse and checks the local selection, the synchronised player
// selection, the camera and the hover state. Post hands a window message to the input module and
// then dispatches frames until the mouse has updated. RunSteps afterwards carries the resulting
// commands into the synchronised selection, so the local result is checked before it and the
// player's result after it. The second test also calls the mouse handlers directly, without
// dispatching frames, to compare the simulation hash and the command queue before and after. It
// replaces the global sound services for a while and has to put them back.
class GameMouseGameTest : public SampleGameTest {
protected:
	// A few rendered frames: the input module delivers the posted messages and the mouse updates.
	static void Frames( uint32_t count ) {
		// Each pass sleeps 2 ms after the dispatch, so 20 frames take at least 40 ms of real time.
		for ( uint32_t i = 0; i < count; i++ ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 2 ) );
		}
	}
	// Frames until the game mouse has updated twice more (a dispatch need not render).
	static void Post( win::UINT message, int32_t x, int32_t y ) {
		// The coordinates travel packed into one parameter, x in the low word and y in the high
		// word.
		Q_Input::HandleWindowMessage( message, 0, win::MAKELPARAM( x, y ) );
		// The count is read after the message is handed over, so only later updates are waited
		// for: from 10 the loop runs until 12. After 120 seconds it gives up without reporting
		// anything, and it is the caller's next check that fails.
		const uint32_t start = g_GameMouse.GetUpdateCount();
		const auto	   end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( g_GameMouse.GetUpdateCount() < start + 2 && std::chrono::steady_clock::now() < end ) {
			Frames( 1 );
		}
	}
	// The local player's units on the screen, their pixels.
	static std::vector<std::pair<Unit *, std::pair<int32_t, int32_t>>> OwnUnitsOnScreen( uint32_t width, uint32_t height ) {
		std::vector<std::pair<Unit *, std::pair<int32_t, int32_t>>> out;
		const int32_t												local = g_PlayerManager.GetLocalPlayerSlot();
		Unit													   *it = nullptr;
		// Both calls share the cursor in it, so the same variable must be passed from the first
		// unit to the last.
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( local, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( local, &it ) ) {
			int32_t x = 0, y = 0;
			Q_Rasterizer::ProjectToScreen( u->position, x, y );
			// Keeps a margin of 20 pixels at the left, top and right and leaves out the lower 30
			// percent of the screen. In a picture 800 wide, x from 21 to 779 passes. The margin
			// also leaves room for the 15 pixels the drag adds around the units.
			if ( x > 20 && y > 20 && x < static_cast<int32_t>( width ) - 20 && y < static_cast<int32_t>( height * 0.7f ) ) {
				out.push_back( { u, { x, y } } );
			}
		}
		return out;
	}
};

// The stages run in order on one game: the box fills the selection, the ground click has to empty
// it, and only then does the single click show that it selects by itself.
TEST_F( GameMouseGameTest, WindowMessagesSelectByBoxAndClickAndTheEdgeScrolls ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_TRUE( g_GameMouse.IsInitialised() );
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	Unit		 *it = nullptr;
	Unit		 *first = g_UnitManager.GetFirstPlayerUnit( local, &it );
	ASSERT_NE( first, nullptr );
	// The camera is centred and some frames are drawn before anything is projected, because the
	// pixels collected below depend on where the camera stands.
	g_GameCamera.CentreOn( first->position.x, first->position.y );
	Frames( 5 );
	uint32_t width = 0, height = 0;
	Q_Rasterizer::GetRenderAreaSize( width, height );
	ASSERT_GT( width, 0u );
	const auto own = OwnUnitsOnScreen( width, height );
	ASSERT_FALSE( own.empty() ) << "the camera shows the start units";

	// The bounds start inside out, so the first unit replaces all four. Units at (300, 200) and
	// (360, 240) give a drag from (285, 185) to (375, 255); a lone unit still gets a box 30 pixels
	// wide and high.
	int32_t left = static_cast<int32_t>( width ), top = static_cast<int32_t>( height ), right = 0, bottom = 0;
	for ( const auto &p : own ) {
		left = std::min( left, p.second.first );
		right = std::max( right, p.second.first );
		top = std::min( top, p.second.second );
		bottom = std::max( bottom, p.second.second );
	}
	Post( win::WM_MOUSEMOVE, left - 15, top - 15 );
	Post( win::WM_LBUTTONDOWN, left - 15, top - 15 );
	EXPECT_TRUE( g_GameMouse.IsLeftPressed() );
	Post( win::WM_MOUSEMOVE, right + 15, bottom + 15 );
	EXPECT_TRUE( g_GameMouse.IsBoxSelecting() );
	Post( win::WM_LBUTTONUP, right + 15, bottom + 15 );
	EXPECT_FALSE( g_GameMouse.IsBoxSelecting() );
	// This is the local count, kept so that the synchronised selection can be compared with it
	// once the steps have run.
	const uint32_t selected = g_SelectionManager.GetUnitCount();
	ASSERT_GT( selected, 0u ) << "the box took the own units";
	for ( uint32_t i = 0; i < selected; i++ ) {
		EXPECT_EQ( g_SelectionManager.GetUnit( i )->GetPlayer(), local );
	}
	const int32_t kind = g_SelectionManager.GetSelectionKind( false );
	EXPECT_TRUE( kind == 2 || kind == 3 || kind == 4 ) << kind;
	ASSERT_TRUE( RunSteps( 10 ) );
	EXPECT_EQ( g_SelectionManager.GetPlayerUnitCount( local ), selected ) << "the commands gave every machine the same units";
	for ( uint32_t i = 0; i < selected; i++ ) {
		EXPECT_TRUE( g_SelectionManager.IsInPlayerSelection( local, g_SelectionManager.GetUnit( i ) ) );
	}

	// a click on open ground, far from the units, clears it
	std::this_thread::sleep_for( std::chrono::milliseconds( 400 ) );
	// Picks the side away from the first listed unit: with a width of 800 and that unit at x 300
	// the click goes to 740, and with the unit at 500 it goes to 60.
	const int32_t groundX = own.front().second.first < static_cast<int32_t>( width ) / 2 ? static_cast<int32_t>( width ) - 60 : 60;
	Post( win::WM_MOUSEMOVE, groundX, 60 );
	Post( win::WM_LBUTTONDOWN, groundX, 60 );
	Post( win::WM_LBUTTONUP, groundX, 60 );
	EXPECT_EQ( g_SelectionManager.GetUnitCount(), 0u );
	ASSERT_TRUE( RunSteps( 10 ) );
	EXPECT_EQ( g_SelectionManager.GetPlayerUnitCount( local ), 0u );

	// a click on a unit selects that unit alone
	std::this_thread::sleep_for( std::chrono::milliseconds( 400 ) );
	// The pixel was projected before the box was dragged, so it fits only while the camera and the
	// unit have stayed where they were.
	const auto target = own.front();
	Post( win::WM_MOUSEMOVE, target.second.first, target.second.second - 4 );
	Post( win::WM_LBUTTONDOWN, target.second.first, target.second.second - 4 );
	Post( win::WM_LBUTTONUP, target.second.first, target.second.second - 4 );
	// This has to be fatal, since the lines after it read unit 0 of the selection.
	ASSERT_EQ( g_SelectionManager.GetUnitCount(), 1u ) << "the click took one unit";
	EXPECT_EQ( g_SelectionManager.GetUnit( 0 )->GetPlayer(), local );
	ASSERT_TRUE( RunSteps( 10 ) );
	EXPECT_TRUE( g_SelectionManager.IsInPlayerSelection( local, g_SelectionManager.GetUnit( 0 ) ) );
	EXPECT_EQ( g_SelectionManager.GetPlayerUnitCount( local ), 1u );

	// the pointer at the left edge scrolls the camera left
	Q_Vector eye, before, after;
	// Only the target point is compared; eye is needed for the call and is overwritten by the
	// second one.
	g_GameCamera.GetEyeAndTarget( eye, before );
	Post( win::WM_MOUSEMOVE, 0, static_cast<int32_t>( height / 2 ) );
	Frames( 20 );
	g_GameCamera.GetEyeAndTarget( eye, after );
	EXPECT_NE( before.x, after.x ) << "the left edge moved the camera";
	EXPECT_EQ( g_GameMouse.GetCursorSet().GetKind(), 8 );
	// Takes the pointer off the edge again, so the test does not end with it resting there.
	Post( win::WM_MOUSEMOVE, static_cast<int32_t>( width / 2 ), static_cast<int32_t>( height / 3 ) );
}

namespace {

// The replacement sound services are lambdas without captures, so their count and their answer
// live at file level. The test sets both before using them.
uint32_t s_SoundsPlayed = 0;
bool	 s_SoundPlaying = true;

// Returns the first building in pool order that the player owns and that is neither released nor
// dead, or null. The search ends at the first empty slot, so it relies on the used slots lying
// together at the front.
Building *OwnBuilding( int32_t player ) {
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		Building *b = g_BuildingManager.GetBuilding( i );
		if ( b == nullptr ) {
			break;
		}
		if ( !b->IsReleased() && !b->IsDead() && b->GetOwner() == player ) {
			return b;
		}
	}
	return nullptr;
}

} // namespace

// The pointer over the own hall lights it, and hovering or dragging a box changes no hashed state and writes no
// command; the hall selected three times plays its sound once; its control group is the building's alone, locally
// at once and synchronised by the commands.
TEST_F( GameMouseGameTest, AHoveredBuildingLightsAndASelectedOnePlaysItsSoundOnceAndCarriesItsGroup ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	Building	 *hall = OwnBuilding( local );
	ASSERT_NE( hall, nullptr );
	// The test calls this service directly further down, so it has to be bound.
	ASSERT_NE( g_BuildingServices.setSelectedBuilding, nullptr );

	Q_Vector at;
	hall->GetPosition( at );
	g_GameCamera.CentreOn( at.x, at.y );
	Frames( 5 );
	int32_t x = 0, y = 0;
	// Aims one unit above the building's position instead of at the position itself.
	Q_Rasterizer::ProjectToScreen( Q_Vector( at.x, at.y, at.z + 1.0f ), x, y );
	// Sends the same move up to ten times and stops as soon as the hall reports the hover.
	for ( int i = 0; i < 10 && !hall->IsHovered(); i++ ) {
		Post( win::WM_MOUSEMOVE, x, y );
	}
	EXPECT_TRUE( hall->IsHovered() ) << "the pointer over the hall lights it";
	EXPECT_EQ( g_SelectionManager.GetHoveredBuilding(), hall );

	// hovering and a box being dragged (never released) leave the simulation and the command queue alone
	uint32_t width = 0, height = 0;
	Q_Rasterizer::GetRenderAreaSize( width, height );
	// Turn, hash and queue fill are taken together, and no frame is dispatched until they are
	// compared. The loop calls the mouse directly because a dispatch could run a step and change
	// the hash by itself.
	const uint32_t turn = g_TurnController.GetTurnNumber();
	const uint64_t before = g_StateHashRegistry.Compute();
	const uint32_t queued = g_GameCommandQueue.GetUsed();
	uint32_t	   t = g_GameClock.GetRenderTime();
	// Walks a grid of six by six points. At 800 by 600, i = 18 is the first point of the fourth
	// row, (100, 225), where the button goes down; the drag then runs on to (600, 325) at i = 35.
	for ( int32_t i = 0; i < 36; i++ ) {
		const int32_t px = static_cast<int32_t>( width ) / 8 + ( i % 6 ) * static_cast<int32_t>( width / 8 );
		const int32_t py = static_cast<int32_t>( height ) / 8 + ( i / 6 ) * static_cast<int32_t>( height / 12 );
		if ( i == 18 ) {
			g_GameMouse.OnLeftButtonDown( px, py, 0 );
		}
		g_GameMouse.OnMouseMove( px, py );
		// The time handed in grows by 16 with each update, independent of the game clock.
		g_GameMouse.Update( t += 16 );
	}
	EXPECT_TRUE( g_GameMouse.IsBoxSelecting() );
	g_GameMouse.ResetInput();
	// The hashes can be compared only within one turn, so a different turn number ends the test
	// here.
	ASSERT_EQ( g_TurnController.GetTurnNumber(), turn ) << "no step ran in between";
	EXPECT_EQ( g_StateHashRegistry.Compute(), before ) << "hovering is presentation";
	EXPECT_EQ( g_GameCommandQueue.GetUsed(), queued ) << "and writes no command";

	// A copy of the whole service table, put back below. Keep fatal assertions out of this
	// stretch: they return at once and would leave the replacements installed for later tests.
	const SelectionServices bound = g_SelectionServices;
	s_SoundsPlayed = 0;
	s_SoundPlaying = true;
	// The returned number is the new count, so the first sound gets 1 and the second 2, never 0.
	g_SelectionServices.playSound = []( int32_t ) { return ++s_SoundsPlayed; };
	g_SelectionServices.isSoundPlaying = []( uint32_t ) { return s_SoundPlaying; };
	// The first call plays the sound; the other two find it still playing, so the count stays at
	// 1.
	for ( int i = 0; i < 3; i++ ) {
		g_BuildingServices.setSelectedBuilding( hall );
	}
	EXPECT_EQ( s_SoundsPlayed, 1u ) << "three quick clicks, one sound";
	s_SoundPlaying = false;
	g_BuildingServices.setSelectedBuilding( hall );
	EXPECT_EQ( s_SoundsPlayed, 2u ) << "the sound ended: the next click plays it again";
	g_SelectionServices = bound;

	g_SelectionManager.AssignGroup( 4, local );
	EXPECT_EQ( g_SelectionManager.GetLocalBuildingGroup( hall ), 4 );
	ASSERT_TRUE( RunSteps( 10 ) );
	EXPECT_EQ( g_SelectionManager.GetPlayerBuilding( local ).word, hall->GetHandleWord() );
	EXPECT_EQ( g_SelectionManager.GetBuildingGroup( local, hall->GetHandle() ), 4 ) << "the command numbered it too";

	// The building is dropped first, otherwise the check after the recall would pass even if the
	// recall did nothing.
	g_SelectionManager.DeselectBuilding( false );
	g_SelectionManager.RecallGroup( 4, local );
	EXPECT_EQ( g_SelectionManager.GetSelectedBuilding(), hall );
	EXPECT_EQ( g_SelectionManager.GetUnitCount(), 0u );
	ASSERT_TRUE( RunSteps( 10 ) );
	EXPECT_EQ( g_SelectionManager.GetPlayerBuilding( local ).word, hall->GetHandleWord() );
	EXPECT_EQ( g_SelectionManager.GetPlayerUnitCount( local ), 0u ) << "the building of the group selects nothing else";
}
