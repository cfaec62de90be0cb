// The effect instances in the game's frame on the sample level, on the recording device: a hit effect played
// through the units' entry is drawn by the frame's effect passes, and the level's placed torch plays its night
// type by night and its day type again by day.

#include "SampleGameFixture.h"

#include <chrono>
#include <thread>

#include "app/AppServices.h"
#include "app/MainFrame.h"
#include "effects/EffectInstanceManager.h"
#include "effects/engine/Q_EffectRenderQueue.h"
#include "terrain/TimeOfDay.h"
#include "units/UnitServices.h"

namespace {

AppShellServices s_Bound;
uint32_t		 s_Frames = 0;
uint32_t		 s_MainEffectsListed = 0; // main-group effects listed for drawing at the main pass
uint32_t		 s_Draws = 0;			  // the render queue's draws of the main pass

class GameEffectsTest : public SampleGameTest {
protected:
	// Frames of the running game, the main effect pass (3) counted; waits on the frames, up to 120 s.
	static bool RunFrames( uint32_t frames ) {
		s_Bound = g_AppServices;
		s_Frames = s_MainEffectsListed = s_Draws = 0;
		g_AppServices.drawEffects = []( int32_t pass ) {
			if ( pass == 3 ) {
				s_MainEffectsListed += g_EffectInstanceManager.GetMainGroup().GetRenderCount();
				Q_EffectRenderQueue::Global().ClearDrawCount();
			}
			s_Bound.drawEffects( pass );
			if ( pass == 3 ) {
				s_Draws += Q_EffectRenderQueue::Global().GetDrawCount();
				s_Frames++;
			}
		};
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( s_Frames < frames && std::chrono::steady_clock::now() < end ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
		g_AppServices = s_Bound;
		return s_Frames >= frames;
	}

	static const EffectInstance *PlacedTorch() {
		const auto &placed = g_EffectInstanceManager.GetLevelEffects();
		return placed.size() == 1 ? g_EffectInstanceManager.GetEffect( placed[0].running ) : nullptr;
	}
};

TEST_F( GameEffectsTest, AHitEffectAndThePlacedTorchByNightAndDayAreDrawnByTheFrame ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ShowWholeLevel();
	ASSERT_NE( g_AppServices.drawEffects, nullptr );

	ASSERT_TRUE( RunFrames( 4 ) );

	// a hit on a unit, as the damage code plays it
	ASSERT_NE( g_UnitServices.playEffectAt, nullptr );
	const uint32_t live = g_EffectInstanceManager.GetLiveCount();
	g_UnitServices.playEffectAt( 0, Q_Vector( 130.0f, 130.0f, g_LevelTerrain->GetHeightAt( 130.0f, 130.0f ) + 1.0f ) );
	EXPECT_EQ( g_EffectInstanceManager.GetLiveCount(), live + 1 );
	ASSERT_TRUE( RunFrames( 2 ) );
	EXPECT_GT( s_MainEffectsListed, 0u ) << "the hit is listed for drawing";
	EXPECT_GT( s_Draws, 0u ) << "and drawn";

	// the placed torch: the fire by day, the fire with its light by night, the fire again by day
	const auto &placed = g_EffectInstanceManager.GetLevelEffects();
	ASSERT_EQ( placed.size(), 1u ) << "the sample level places one effect";
	ASSERT_NE( g_TimeOfDayServices.switchLevelEffects, nullptr );
	const struct {
		bool	day;
		int32_t type;
	} phases[] = { { false, placed[0].secondType }, { true, placed[0].firstType } };
	for ( const auto &p : phases ) {
		SCOPED_TRACE( p.day ? "day" : "night" );
		g_TimeOfDayServices.switchLevelEffects( p.day );
		const EffectInstance *torch = PlacedTorch();
		ASSERT_NE( torch, nullptr );
		EXPECT_EQ( torch->GetType(), p.type );
		EXPECT_EQ( placed[0].firstRunning, p.day ? 1 : 0 );
		EXPECT_NEAR( torch->position.x, placed[0].position.x, 0.02f );
		EXPECT_NEAR( torch->position.y, placed[0].position.y, 0.02f );
		ASSERT_TRUE( RunFrames( 3 ) );
		EXPECT_GT( s_MainEffectsListed, 0u );
		EXPECT_GT( s_Draws, 0u );
	}
	EXPECT_NE( phases[0].type, phases[1].type ) << "the sample torch has a night type of its own";
}

} // namespace
