// The sample level's placed torch on OpenGL (the offscreen driver, Mesa's software rasterizer where no GPU
// exists): by night its fire shows around the torch's place in the frame of the running sample game, and the
// same view without the level's effects shows none of it. Skipped without an OpenGL 3.3 device.

#include "SampleGameGlFixture.h"

#include "effects/EffectInstanceManager.h"
#include "terrain/TimeOfDay.h"

using GameEffectsGlTest = SampleGameGlTest;

TEST_F( GameEffectsGlTest, ThePlacedTorchShowsItsFireByNight ) {
	const auto &placed = g_EffectInstanceManager.GetLevelEffects();
	ASSERT_EQ( placed.size(), 1u ) << "the sample level places one effect";
	const Q_Vector torch = placed[0].position;
	const Q_Vector target( torch.x, torch.y, torch.z + 0.5f, 0.0f );
	Watch( AFTER_FADER );
	UseFrameClock();
	ViewFrom( Q_Vector( torch.x, torch.y - 5.0f, torch.z + 2.5f, 0.0f ), target );

	// by night the torch plays its night type; its fire rises from the torch's place
	ASSERT_NE( g_TimeOfDayServices.switchLevelEffects, nullptr );
	g_TimeOfDayServices.switchLevelEffects( false );
	ASSERT_EQ( placed[0].firstRunning, 0 );
	RunFor( 1500 );
	ASSERT_TRUE( Capture() );
	const ScreenshotFrame night = shot;
	int32_t				  tx = 0, ty = 0;
	Q_Rasterizer::ProjectToScreen( target, tx, ty );

	// the same view without the level's effects, once the last particles are gone
	g_EffectInstanceManager.StopLevelEffects();
	RunFor( 3000 );
	ASSERT_TRUE( Capture() );
	const ScreenshotFrame without = shot;
	ASSERT_EQ( without.width, night.width );

	// pixels around the torch that the fire made brighter and warmer (added light, red above blue)
	const int32_t reach = static_cast<int32_t>( night.height / 6 );
	uint32_t	  fire = 0, elsewhere = 0;
	for ( int32_t y = 0; y < static_cast<int32_t>( night.height ); y++ ) {
		for ( int32_t x = 0; x < static_cast<int32_t>( night.width ); x++ ) {
			const uint32_t a = night.At( x, y ), b = without.At( x, y );
			const int32_t  red = static_cast<int32_t>( a >> 16 & 0xFFu ) - static_cast<int32_t>( b >> 16 & 0xFFu );
			const bool	   warm = red > 24 && ( a >> 16 & 0xFFu ) > ( a & 0xFFu );
			if ( !warm ) {
				continue;
			}
			if ( std::abs( x - tx ) <= reach && std::abs( y - ty ) <= reach * 2 ) {
				fire++;
			} else {
				elsewhere++;
			}
		}
	}
	EXPECT_GT( fire, 20u ) << "the torch's fire around ( " << tx << ", " << ty << " )";
	// and far denser there than elsewhere: the game goes on between the two frames (units move, the light turns), so
	// some warmer pixels show anywhere
	const double around = static_cast<double>( ( 2 * reach + 1 ) * ( 4 * reach + 1 ) );
	const double rest = static_cast<double>( night.width ) * night.height - around;
	EXPECT_GT( fire / around, 3.0 * elsewhere / rest ) << fire << " warmer pixels around the torch, " << elsewhere << " elsewhere";
}
