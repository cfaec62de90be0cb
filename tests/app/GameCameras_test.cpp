// The game camera in the running sample game: it starts at the local player's start, a held scroll key moves
// it east over the frames the game draws, what reads the eye (sky dome, unit presentation, sound) follows it,
// and it stops at the level's boundary.

#include "SampleGameFixture.h"

#include "app/GameOptions.h"
#include "hud/GameCamera.h"
#include "hud/ScriptCamera.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "terrain/Q_Terrain.h"
#include "units/UnitPresentation.h"
#include "world/Level.h"
#include "world/PlayerManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

uint32_t s_CameraFrames = 0;
bool ( *s_UpdateCameras )() = nullptr;

class GameCamerasTest : public SampleGameTest {
protected:
	// Counts the frames that update the cameras, at a frame rate of 15 for the scroll step.
	static void CountCameraFrames() {
		s_CameraFrames = 0;
		s_UpdateCameras = g_AppServices.updateCameras;
		g_AppServices.updateCameras = [] {
			s_CameraFrames++;
			return s_UpdateCameras();
		};
		g_GameCameraServices.getFramesPerSecond = [] { return 15.0f; };
	}
	// Dispatches until that many more world frames have run; false when they do not within 120 s.
	static bool RunCameraFrames( uint32_t frames ) {
		const uint32_t target = s_CameraFrames + frames;
		const auto	   end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( s_CameraFrames < target && std::chrono::steady_clock::now() < end ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
		return s_CameraFrames >= target;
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

	CountCameraFrames();
	// from the middle of the map, away from every boundary line
	g_GameCamera.SetTarget( g_LevelTerrain->GetWorldWidth() * 0.5f, g_LevelTerrain->GetWorldHeight() * 0.5f );
	ASSERT_TRUE( RunCameraFrames( 1 ) );
	const float x0 = g_GameCamera.GetTargetX(), y0 = g_GameCamera.GetTargetY();
	g_GameCamera.Keys().right = true; // one second of frames at 15 a second
	ASSERT_TRUE( RunCameraFrames( 15 ) );
	g_GameCamera.Keys().right = false;
	ASSERT_TRUE( RunCameraFrames( 1 ) );
	const float speed = std::clamp( g_GameOptions.scrollSpeed, 0.0f, 1.0f );
	EXPECT_NEAR( g_GameCamera.GetTargetX() - x0, 30.0f * ( speed + 0.5f ), 0.05f ) << "15 to 45 units a second";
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

	// far east: held on the boundary line while the key pushes on
	g_GameCamera.SetTarget( g_LevelTerrain->GetWorldWidth() * 2.0f, y0 );
	ASSERT_TRUE( RunCameraFrames( 1 ) );
	const float edge = g_GameCamera.GetTargetX();
	g_GameCamera.Keys().right = true;
	ASSERT_TRUE( RunCameraFrames( 3 ) );
	g_GameCamera.Keys().right = false;
	EXPECT_TRUE( g_GameCamera.GetContacts().right );
	EXPECT_FLOAT_EQ( g_GameCamera.GetTargetX(), edge );
	EXPECT_LT( edge, g_LevelTerrain->GetWorldWidth() - 8.0f ) << "the margin and half the view";
}

} // namespace
