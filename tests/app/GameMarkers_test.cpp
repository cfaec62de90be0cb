// The selection markers, the timed icons and the screen fader in the running sample game on the recording
// device: their start-up steps, one marker draw in the sprite layer for a highlighted unit and none while the
// interface is off, the game-over and leaving-game states waiting on a running fade, and a start-up without
// the marker texture.

#include "SampleGameFixture.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "hud/GameInterface.h"
#include "hud/IconSpritePool.h"
#include "hud/ScreenFader.h"
#include "menus/MenuManager.h"
#include "hud/SelectionMarkerBatch.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Recording.h"
#include "render/device/Q_Rasterizer.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitPresentation.h"

namespace {

constexpr int32_t  ARCHER_TYPE = 2;
constexpr uint32_t TRIANGLE_LIST = 4;

AppShellServices s_Bound;
uint32_t		 s_Layer2Frames = 0;	// frames whose sprite layer 2 ran
uint32_t		 s_MarkerDraws = 0;		// indexed draws of the last layer 2
uint32_t		 s_MarkerTriangles = 0; // and their triangles
uint32_t		 s_Layer1Frames = 0;
uint32_t		 s_EndScreens = 0;

gfx::Recorder &Calls() {
	return *Q_Rasterizer::GetDevice()->GetRecorder();
}

void WatchTheSpriteLayers() {
	s_Bound = g_AppServices;
	g_AppServices.drawScreenSprites = []( int32_t layer ) {
		const size_t before = Calls().GetCalls().size();
		s_Bound.drawScreenSprites( layer );
		if ( layer == 1 ) {
			s_Layer1Frames++;
			s_MarkerDraws = s_MarkerTriangles = 0;
			return;
		}
		s_Layer2Frames++;
		const std::vector<gfx::Call> &calls = Calls().GetCalls();
		for ( size_t i = before; i < calls.size(); i++ ) {
			if ( calls[i].op == gfx::OP_DRAWINDEXEDPRIMITIVE && calls[i].args[0] == TRIANGLE_LIST ) {
				s_MarkerDraws++;
				s_MarkerTriangles += calls[i].args[2];
			}
		}
	};
	g_AppServices.showEndOfGameScreens = [] {
		s_EndScreens++;
		if ( s_Bound.showEndOfGameScreens ) {
			s_Bound.showEndOfGameScreens();
		}
	};
}

} // namespace

class GameMarkersTest : public SampleGameTest {
protected:
	// Dispatches until the frames have collected their markers; false when they do not within 30 s.
	static bool RunFrames( uint32_t frames ) {
		const uint32_t target = s_Layer1Frames + frames;
		const auto	   end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( s_Layer1Frames < target && std::chrono::steady_clock::now() < end ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
		return s_Layer1Frames >= target;
	}
	// Dispatches until the state is reached or 30 s pass.
	static bool RunUntilState( int32_t state ) {
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( g_ApplicationObject.GetState() != state && std::chrono::steady_clock::now() < end ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
		return g_ApplicationObject.GetState() == state;
	}
};

TEST_F( GameMarkersTest, AHighlightedUnitGetsOneMarkerDrawWhileTheInterfaceShows ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	EXPECT_NE( g_AppServices.initScreenSprites, nullptr );
	EXPECT_NE( g_AppServices.killScreenSprites, nullptr );
	EXPECT_NE( g_AppServices.drawScreenSprites, nullptr );
	EXPECT_NE( g_AppServices.drawScreenFader, nullptr );
	EXPECT_NE( g_AppServices.updateIconSprites, nullptr );
	EXPECT_NE( g_GameInitServices.initIconSprites, nullptr );
	EXPECT_TRUE( g_SelectionMarkerBatch.IsInitialised() ) << "start-up set the markers up";
	EXPECT_TRUE( g_IconSpritePool.IsInitialised() ) << "the game's start set the icons up";
	ShowWholeLevel();
	WatchTheSpriteLayers();
	ASSERT_TRUE( RunFrames( 2 ) );
	EXPECT_EQ( s_MarkerDraws, 0u ) << "nothing selected or highlighted";

	Unit *archer = g_UnitManager.GetFirstUnitOfType( 0, ARCHER_TYPE );
	ASSERT_NE( archer, nullptr );
	g_UnitPresentation.addHighlight( archer );
	for ( int i = 0; i < 200 && archer->selectionAlpha < 1.0f; i++ ) {
		ASSERT_TRUE( RunFrames( 1 ) );
	}
	ASSERT_GE( archer->selectionAlpha, 1.0f );
	ASSERT_TRUE( RunFrames( 1 ) );
	EXPECT_EQ( s_MarkerDraws, 1u ) << "every marker in one indexed draw";
	EXPECT_GE( s_MarkerTriangles, 2u );
	EXPECT_EQ( s_MarkerTriangles % 2u, 0u );

	// the interface off: markers are collected but the layer is not drawn
	g_GameInterface.inputEnabled = 0;
	const uint32_t layer2 = s_Layer2Frames;
	ASSERT_TRUE( RunFrames( 3 ) );
	EXPECT_EQ( s_Layer2Frames, layer2 );
	EXPECT_EQ( g_SelectionMarkerBatch.GetVertexCount() % 4u, 0u );
	g_GameInterface.inputEnabled = 1;
	ASSERT_TRUE( RunFrames( 1 ) );
	EXPECT_EQ( s_MarkerDraws, 1u );
}

TEST_F( GameMarkersTest, GameOverWaitsForARunningFadeAndLeavingEndsInTheMenus ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	WatchTheSpriteLayers();
	s_EndScreens = 0;
	g_ScreenFader.FadeToColor( 0xFF000000u, 1500 );
	ASSERT_TRUE( g_ScreenFader.IsActive() );
	g_GameOverPending = 1;
	g_ApplicationObject.SetState( APP_STATE_GAME_OVER );
	for ( int i = 0; i < 20; i++ ) {
		g_MainFrame.Dispatch();
	}
	EXPECT_EQ( s_EndScreens, 0u ) << "the end-of-game screens wait for the fade";
	for ( int i = 0; i < 20000 && g_ScreenFader.IsActive(); i++ ) {
		now += 17;
		g_TurnController.Update( now );
		if ( g_TurnController.IsStepDue( now ) ) {
			g_TurnController.Step( now );
		}
		g_MainFrame.Dispatch();
	}
	ASSERT_FALSE( g_ScreenFader.IsActive() );
	for ( int i = 0; i < 50 && s_EndScreens == 0; i++ ) {
		g_MainFrame.Dispatch();
	}
	EXPECT_EQ( s_EndScreens, 1u ) << "shown once the fade is over";
	EXPECT_EQ( g_GameOverPending, 0 );

	// leaving with a fade running keeps the game going until the fade ends, then the menus come
	g_ScreenFader.FadeToColor( 0xFF000000u, 600 );
	g_ApplicationObject.SetState( APP_STATE_LEAVING_GAME );
	g_MainFrame.Dispatch();
	EXPECT_NE( g_ApplicationObject.GetState(), APP_STATE_END_GAME_2 );
	EXPECT_TRUE( g_ScreenFader.IsActive() );
	ASSERT_TRUE( RunUntilState( APP_STATE_MENUS ) );
	// the game's fade ended; the menus, entered again, fade in from its black
	EXPECT_EQ( g_ScreenFader.GetStartColor(), 0xFF000000u );
	EXPECT_EQ( g_ScreenFader.GetTargetColor() >> 24, 0u );
	EXPECT_EQ( g_MenuManager.GetState(), MenuManager::STATE_FADE_IN );
	EXPECT_EQ( g_IconSpritePool.GetLiveCount(), 0u ) << "the game's end resets the icons";
}

TEST_F( GameMarkersTest, StartUpFailsWithoutTheMarkerTexture ) {
	// the sample content with every texture but the markers'
	const std::filesystem::path content = folder.host / "content";
	std::filesystem::copy( QZ_SOURCE_DIR "/content", content, std::filesystem::copy_options::recursive );
	const std::filesystem::path table = content / "textures" / "Textures.csv";
	std::ifstream				in( table );
	std::stringstream			kept;
	for ( std::string line; std::getline( in, line ); ) {
		if ( line.rfind( "1870,", 0 ) != 0 ) {
			kept << line << "\n";
		}
	}
	in.close();
	std::ofstream( table ) << kept.str();
	std::string error;
	ASSERT_TRUE( BuildSampleData( content.string(), folder.host.string(), error ) ) << error;
	std::filesystem::remove_all( content );
	EnterFolder();
	SetArguments( { "-map", SAMPLE_LEVEL_NAME } );
	EXPECT_FALSE( Startup() );
	EXPECT_FALSE( g_SelectionMarkerBatch.IsInitialised() );
}
