// Shots in the running game on the executable's bindings, the recording device and the null sound backend: a
// tower fires at an enemy beside it and arrows are loosed at the ground; every visible shot is drawn with its
// visual each frame, and the impacts' cues are played on the sound device.

#include "SampleGameFixture.h"

#include <chrono>
#include <thread>

#include "buildings/Building.h"
#include "effects/Q_ProjectileSystem.h"
#include "platform/sound/DirectSound.h"
#include "terrain/Q_Terrain.h"
#include "units/ProjectileManager.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/Level.h"

namespace {

constexpr int32_t TOWER_TYPE = 3;
constexpr int32_t ENEMY_TYPE = 0;
constexpr int32_t BOW = 1; // the sample bow: the arrow

struct ShotCounts {
	uint32_t frames = 0;
	uint32_t drawn = 0; // visible shots after the draw pass
	uint32_t shown = 0; // of them, with their effect placed at the shot or their model
	uint32_t cues = 0;	// impact sounds asked for
};

ShotCounts				s_Shots;
AppShellServices		s_Bound;
Q_ProjectileSoundPlayer s_Player = nullptr;

void CountCue( int32_t sound, const Q_Vector &at ) {
	s_Shots.cues++;
	s_Player( sound, at );
}

// After the draw pass: each visible presentation record shows its model, or its effect where it is.
void DrawAndLook( int32_t pass ) {
	s_Bound.drawProjectiles( pass );
	if ( pass == 1 ) {
		return;
	}
	s_Shots.frames++;
	for ( Q_Projectile *p = g_ProjectileSystem.GetFirst(); p != nullptr; p = g_ProjectileSystem.GetNext( p ) ) {
		const Q_Projectile *view = p->presentation;
		if ( view == nullptr || !view->visible || view->visual.kind == -1 ) {
			continue;
		}
		s_Shots.drawn++;
		if ( view->visual.kind == 0 ) {
			s_Shots.shown += view->visual.model != nullptr ? 1u : 0u;
		} else if ( const Q_Effect *e = Q_EffectGroup::Get( view->visual.effect ) ) {
			s_Shots.shown += e->GetPosition().Distance( view->position ) < 1e-3f ? 1u : 0u;
		}
	}
}

class GameProjectilesTest : public SampleGameTest {
protected:
	void TearDown() override {
		g_AppServices = s_Bound;
		if ( s_Player != nullptr ) {
			g_ProjectileSystem.SetSoundPlayer( s_Player );
		}
		s_Player = nullptr;
		SampleGameTest::TearDown();
	}

	static void RunFrames( uint32_t frames ) {
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( s_Shots.frames < frames && std::chrono::steady_clock::now() < end ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
	}
};

TEST_F( GameProjectilesTest, ShotsAreDrawnWithTheirVisualsAndTheirImpactsPlayTheirCues ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ShowWholeLevel();
	s_Bound = g_AppServices;
	s_Shots = ShotCounts();
	g_AppServices.drawProjectiles = DrawAndLook;
	s_Player = g_ProjectileSystem.GetSoundPlayer();
	ASSERT_NE( s_Player, nullptr ) << "the game binds the impact sounds";
	g_ProjectileSystem.SetSoundPlayer( CountCue );
	const uint32_t plays = ds::NullCallCount( ds::NULL_CALL_PLAY );

	// an enemy beside the first player's tower, and arrows at the ground beside it
	const Building *tower = FirstBuildingOf( 0, TOWER_TYPE );
	ASSERT_NE( tower, nullptr );
	Q_Matrix at;
	at.SetTranslationXYZ( tower->position.x + 6.0f, tower->position.y, tower->position.z );
	ASSERT_NE( g_UnitManager.CreateUnit( ENEMY_TYPE, 1, at, 1.0f, -1, true ), nullptr );
	for ( int i = 0; i < 3; i++ ) {
		const float	   x = tower->position.x - 4.0f - 2.0f * static_cast<float>( i );
		const float	   y = tower->position.y + 3.0f;
		const Q_Vector ground( x, y, g_LevelTerrain->GetHeightAt( x, y ), 1.0f );
		const Q_Vector from( x + 8.0f, y, ground.z + 3.0f, 1.0f );
		ASSERT_NE( g_ProjectileManager.LaunchProjectile( BOW, ground, from, 0, nullptr, 1.0f, 1000, false ), nullptr );
	}
	RunFrames( 150 );
	EXPECT_GE( s_Shots.frames, 150u );
	EXPECT_GT( s_Shots.drawn, 0u );
	EXPECT_EQ( s_Shots.shown, s_Shots.drawn ) << "every visible shot shows its visual";
	EXPECT_GE( s_Shots.cues, 3u ) << "each arrow's impact asks for its cue";
	EXPECT_GT( ds::NullCallCount( ds::NULL_CALL_PLAY ), plays ) << "the cues reach the sound device";
}

} // namespace
