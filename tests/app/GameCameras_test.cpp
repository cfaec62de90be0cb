// The game camera in the running sample game: it starts at the local player's start, a held scroll key moves
// it east over the frames the game draws, what reads the eye (sky dome, unit presentation, sound) follows it,
// and it stops at the level's boundary.

#include "SampleGameFixture.h"

#include "hud/GameCamera.h"
#include "hud/ScriptCamera.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "terrain/Q_Terrain.h"
#include "units/UnitPresentation.h"
#include "world/Level.h"
#include "world/PlayerManager.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace {

class GameCamerasTest : public SampleGameTest {
protected:
	// Frames dispatched for the given real time.
	static void RunFor( std::chrono::milliseconds span ) {
		const auto end = std::chrono::steady_clock::now() + span;
		while ( std::chrono::steady_clock::now() < end ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
	}
};

TEST_F( GameCamerasTest, StartsAtTheLocalStartScrollsEastAndStopsAtTheBoundary ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_TRUE( g_GameCamera.IsActive() );
	EXPECT_FALSE( g_ScriptCamera.IsEnabled() );
	const Player *local = g_PlayerManager.GetPlayer( g_PlayerManager.GetLocalPlayerSlot() );
	ASSERT_NE( local, nullptr );
	ASSERT_TRUE( local->hasStartPosition );
	float x = local->startPosition.x, y = local->startPosition.y;
	g_GameCamera.ClampToBoundary( x, y );
	EXPECT_NEAR( g_GameCamera.GetTargetX(), x, 0.01f ) << "at the start, held inside the boundary";
	EXPECT_NEAR( g_GameCamera.GetTargetY(), y, 0.01f );

	const float x0 = g_GameCamera.GetTargetX(), y0 = g_GameCamera.GetTargetY();
	g_GameCamera.Keys().right = true;
	RunFor( std::chrono::milliseconds( 1000 ) );
	g_GameCamera.Keys().right = false;
	RunFor( std::chrono::milliseconds( 50 ) );
	const float moved = g_GameCamera.GetTargetX() - x0;
	EXPECT_GT( moved, 5.0f ) << "a held key moves 15 to 45 units a second";
	EXPECT_LT( moved, 60.0f );
	EXPECT_FLOAT_EQ( g_GameCamera.GetTargetY(), y0 ) << "straight east";

	Q_Vector eye, target, read;
	g_GameCamera.GetEyeAndTarget( eye, target );
	ASSERT_NE( g_AppServices.getCameraEye, nullptr );
	g_AppServices.getCameraEye( true, read );
	EXPECT_FLOAT_EQ( read.x, eye.x ) << "the sky dome's eye";
	ASSERT_NE( g_UnitPresentation.getCameraEye, nullptr );
	ASSERT_TRUE( g_UnitPresentation.getCameraEye( read ) );
	EXPECT_FLOAT_EQ( read.x, eye.x ) << "the units' see-through fade";
	Q_Vector rasterEye, rasterTarget, up;
	Q_Rasterizer::GetViewVectors( rasterEye, rasterTarget, up );
	EXPECT_NEAR( rasterTarget.x, target.x, 0.01f ) << "the frame draws through the camera";

	// far east: held on the boundary line
	for ( int i = 0; i < 400 && !g_GameCamera.GetContacts().right; i++ ) {
		g_GameCamera.ScrollTo( g_GameCamera.GetTargetX() + 100.0f, y0, 0.0f );
		g_MainFrame.Dispatch();
	}
	g_GameCamera.Keys().right = true;
	RunFor( std::chrono::milliseconds( 200 ) );
	g_GameCamera.Keys().right = false;
	EXPECT_TRUE( g_GameCamera.GetContacts().right );
	EXPECT_LT( g_GameCamera.GetTargetX(), g_LevelTerrain->GetWorldWidth() - 8.0f ) << "the margin and half the view";
}

} // namespace
