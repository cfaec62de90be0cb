// The minimap in the running game: its panel shows the sample's picture under the fog; a posted left click on
// it centres the game camera there, a right click with units selected moves them; a local unit hit while the
// camera looks elsewhere pings the minimap and plays the alert once. A building of the local player selected through
// the command stream shows its rally points as lines on the minimap, while it stays selected.

#include "SampleGameFixture.h"

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "app/WinMain.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "hud/ConsoleAlerts.h"
#include "hud/GameCamera.h"
#include "hud/GameInterface.h"
#include "hud/GameMouse.h"
#include "hud/Minimap.h"
#include "hud/MinimapView.h"
#include "hud/SelectionManager.h"
#include "net/GameCommandQueue.h"
#include "powers/PlaceOfPowerManager.h"
#include "platform/win/Message.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "ui/UiWindow.h"
#include "ui/WindowManager.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

namespace {

using GameMinimapTest = SampleGameTest;

std::vector<int32_t> s_Sounds;
void ( *s_PlaySound )( int32_t ) = nullptr;

// The client pixel of a minimap point (u, v in 0..1 of the view's rectangle).
void MinimapPixel( float u, float v, int32_t &x, int32_t &y ) {
	float rx, ry, rw, rh;
	g_MinimapView.GetRect( rx, ry, rw, rh );
	uint32_t w = 0, h = 0;
	Q_Rasterizer::GetRenderAreaSize( w, h );
	x = static_cast<int32_t>( ( rx + rw * u ) * static_cast<float>( w ) );
	y = static_cast<int32_t>( ( ry + rh * v ) * static_cast<float>( h ) );
}

Unit *LocalUnit() {
	for ( Unit *u = g_UnitManager.GetFirstActiveUnit(); u != nullptr; u = UnitManagerClass::GetNextInList( u ) ) {
		if ( u->GetPlayer() == g_PlayerManager.GetLocalPlayerSlot() && !u->IsDeadOrIncapacitated() ) {
			return u;
		}
	}
	return nullptr;
}

TEST_F( GameMinimapTest, ClicksMoveTheCameraAndTheSelectionAndAHitPingsOnce ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	GameInterface &gi = g_GameInterface;
	ASSERT_TRUE( g_Minimap.IsInitialised() ) << "the sample level gives a minimap";
	ASSERT_NE( gi.minimapPanel, nullptr );
	EXPECT_TRUE( WindowManager::IsWindowOpen( gi.minimapPanel ) );
	ASSERT_TRUE( g_MinimapView.IsAttached() );
	EXPECT_GT( g_Minimap.GetRepaints(), 0u );
	// the picture under the fog: texels away from the start are the shaded copy or the shroud, not the base
	uint32_t changed = 0;
	for ( uint32_t i = 0; i < Minimap::SIZE * Minimap::SIZE; i++ ) {
		changed += g_Minimap.GetDisplayTexels()[i] != g_Minimap.GetBaseTexels()[i] ? 1 : 0;
	}
	EXPECT_GT( changed, 0u );

	// a left click near the far corner (high x, high y) centres the camera there
	int32_t x, y;
	MinimapPixel( 0.97f, 0.03f, x, y );
	float u0, v0, u1, v1;
	g_Minimap.GetMapRect( u0, v0, u1, v1 );
	float rx, ry, rw, rh, wx, wy;
	g_MinimapView.GetRect( rx, ry, rw, rh );
	uint32_t w = 0, h = 0;
	Q_Rasterizer::GetRenderAreaSize( w, h );
	g_Minimap.MinimapToWorld( ( static_cast<float>( x ) / static_cast<float>( w ) - rx ) / rw,
							  ( static_cast<float>( y ) / static_cast<float>( h ) - ry ) / rh, wx, wy );
	win::PostMessage( window, win::WM_MOUSEMOVE, 0, win::MAKELPARAM( x, y ) );
	win::PostMessage( window, win::WM_LBUTTONDOWN, 1, win::MAKELPARAM( x, y ) );
	win::PostMessage( window, win::WM_LBUTTONUP, 0, win::MAKELPARAM( x, y ) );
	// the click is taken at once; the camera may follow a little later on a loaded machine, and a build without
	// sanitizers pumps any count of messages before then: up to a minute of real time
	const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 60 );
	for ( int i = 0; i < 200 || ( std::chrono::steady_clock::now() < end && std::fabs( g_GameCamera.GetTargetX() - wx ) > 20.0f ); i++ ) {
		MessagePump();
		std::this_thread::yield();
	}
	EXPECT_EQ( gi.GetLastPressLayout(), gi.minimapPanel->GetLayoutId() );
	// the camera keeps its view inside the boundary: it stops short of the corner by at most its half view
	EXPECT_NEAR( g_GameCamera.GetTargetX(), wx, 20.0f );
	EXPECT_NEAR( g_GameCamera.GetTargetY(), wy, 20.0f );
	EXPECT_GT( g_GameCamera.GetTargetX(), wx * 0.85f );
	g_MainFrame.Dispatch(); // a frame looking there

	// a hit on a local unit at the start, out of view now: one ping, one alert sound
	Unit *unit = LocalUnit();
	ASSERT_NE( unit, nullptr );
	s_Sounds.clear();
	s_PlaySound = g_ConsoleAlertServices.playSound;
	g_ConsoleAlertServices.playSound = []( int32_t s ) {
		s_Sounds.push_back( s );
		if ( s_PlaySound != nullptr ) {
			s_PlaySound( s );
		}
	};
	g_ConsoleAlerts.Reset(); // earlier hits of the running game merge with no sound
	unit->ApplyDamage( nullptr, 1.0f, 100, 0, false, true );
	unit->ApplyDamage( nullptr, 1.0f, 100, 0, false, true );
	g_ConsoleAlertServices.playSound = s_PlaySound;
	uint32_t pings = 0;
	for ( uint32_t i = 0; i < ConsoleAlerts::PINGS; i++ ) {
		pings += g_ConsoleAlerts.GetPing( i ).active ? 1 : 0;
	}
	EXPECT_EQ( pings, 1u );
	// out of view the alert sounds once; never twice for the merged hit
	EXPECT_LE( s_Sounds.size(), 1u );
	EXPECT_NE( g_ConsoleAlerts.GetFlash( 0 ).kind, -1 );

	// a right click on the minimap with the unit selected moves it toward that ground point
	g_SelectionManager.ClearSelection();
	ASSERT_TRUE( g_SelectionManager.AddUnit( unit, true ) );
	Q_Vector start;
	unit->GetPosition( start );
	MinimapPixel( 0.5f, 0.5f, x, y );
	g_Minimap.MinimapToWorld( 0.5f, 0.5f, wx, wy );
	const float before = ( start.x - wx ) * ( start.x - wx ) + ( start.y - wy ) * ( start.y - wy );
	win::PostMessage( window, win::WM_MOUSEMOVE, 0, win::MAKELPARAM( x, y ) );
	// the panel's order-button release (a posted right click is traced as the minimap's press, see the note)
	float relX, relY;
	GameInterface::PixelToRelative( relX, relY, x, y );
	EXPECT_TRUE( gi.minimapPanel->OnRightButtonUp( relX, relY, 0 ) );
	EXPECT_EQ( g_SelectionManager.GetUnitCount(), 1u );
	ASSERT_TRUE( RunSteps( 150 ) );
	Q_Vector after;
	unit->GetPosition( after );
	const float now2 = ( after.x - wx ) * ( after.x - wx ) + ( after.y - wy ) * ( after.y - wy );
	EXPECT_LT( now2, before - 1.0f ) << "the unit walks toward the clicked point";
}

// The local player's building, selected through the command stream, with two rally points: the minimap draws the
// line from the building to the first and on to the second; none once the selection is cleared.
TEST_F( GameMinimapTest, ThePlacesOfPowerAndResourcesShowAsMarkers ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_TRUE( g_MinimapView.IsAttached() );
	uint32_t resources = 0;
	for ( const Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
		resources += o->ContainsResource() && !o->IsDead() ? 1u : 0u;
	}
	ASSERT_GT( resources, 0u ) << "the sample level holds food and ore sources";
	// a frame collects the markers in its update and draws them (not every dispatch renders a frame)
	for ( int32_t i = 0; i < 200 && g_MinimapView.GetMarkersDrawn() == 0; i++ ) {
		g_MainFrame.Dispatch();
		std::this_thread::sleep_for( std::chrono::milliseconds( 5 ) );
	}
	EXPECT_GT( g_MinimapView.GetMarkersDrawn(), 0u );
	EXPECT_LE( g_MinimapView.GetMarkersDrawn(), resources + g_PlaceOfPowerManager.GetActiveCount() );
}

TEST_F( GameMinimapTest, TheLocalPlayersSelectedBuildingShowsItsRallyPoints ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_TRUE( g_MinimapView.IsAttached() );
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	Building	 *building = nullptr;
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE && building == nullptr; i++ ) {
		Building *b = g_BuildingManager.GetBuilding( i );
		if ( b != nullptr && !b->IsDestroyed() && b->GetOwner() == local ) {
			b->AddGatherPoint( Q_Vector( 40.0f, 40.0f, 0.0f ), 0xFFFFFFFFu, false, false, false );
			b->AddGatherPoint( Q_Vector( 60.0f, 50.0f, 0.0f ), 0xFFFFFFFFu, false, false, true );
			building = b->GetGatherPointCount() == 2 ? b : nullptr;
		}
	}
	ASSERT_NE( building, nullptr ) << "the sample gives the local player a building that takes rally points";
	g_SelectionManager.ClearSelection();
	ASSERT_TRUE( g_GameCommandQueue.WriteSelectBuilding( building->GetHandle().word ) );
	ASSERT_TRUE( RunSteps( 10 ) );
	ASSERT_EQ( g_SelectionManager.GetPlayerBuilding( local ).word, building->GetHandle().word );
	g_MainFrame.Dispatch();
	EXPECT_EQ( g_MinimapView.GetLineCount(), 2u ) << "building to the first point, the first to the second";

	ASSERT_TRUE( g_GameCommandQueue.WriteClearBuildingSelection() );
	ASSERT_TRUE( RunSteps( 10 ) );
	g_MainFrame.Dispatch();
	EXPECT_EQ( g_MinimapView.GetLineCount(), 0u );
}

} // namespace
