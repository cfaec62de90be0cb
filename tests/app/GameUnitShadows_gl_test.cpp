// The units' stencil shadows in the running sample game on OpenGL (the offscreen driver, Mesa's software rasterizer
// where no GPU exists): the ground beside a worker is darker in a frame where the worker casts from the sun than in
// one where it casts nothing.

#include "SampleGameGlFixture.h"

#include "terrain/TimeOfDay.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"
#include "world/WorldModel.h"

namespace {

constexpr int32_t SHADOW_WORKER_TYPE = 0;

// The pixels round a point (a square of the given half size) that are darker in `dark` than in `light` by more than
// 24 in every channel.
uint32_t DarkerPixelsRound( const ScreenshotFrame &dark, const ScreenshotFrame &light, int32_t cx, int32_t cy, int32_t half ) {
	uint32_t n = 0;
	for ( int32_t y = cy - half; y <= cy + half; y++ ) {
		for ( int32_t x = cx - half; x <= cx + half; x++ ) {
			const uint32_t a = dark.At( x, y ), b = light.At( x, y );
			bool		   darker = true;
			for ( uint32_t shift : { 16u, 8u, 0u } ) {
				darker = darker && static_cast<int32_t>( b >> shift & 0xFFu ) - static_cast<int32_t>( a >> shift & 0xFFu ) > 24;
			}
			n += darker ? 1u : 0u;
		}
	}
	return n;
}

} // namespace

using GameUnitShadowsGlTest = SampleGameGlTest;

TEST_F( GameUnitShadowsGlTest, AWorkersShadowDarkensTheGroundBesideIt ) {
	ASSERT_TRUE( g_TimeOfDay.AreShadowsEnabled() );
	ASSERT_TRUE( Q_Rasterizer::HasStencilBuffer() );
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	Unit		 *worker = g_UnitManager.GetFirstUnitOfType( local, SHADOW_WORKER_TYPE );
	ASSERT_NE( worker, nullptr );
	ASSERT_NE( worker->GetModel(), nullptr );
	RunFramesUntil( 20000, [] { return g_TurnController.GetTurnNumber() >= 5; } );
	Watch( AT_OVERLAYS );
	const Q_Vector at = worker->position;
	ViewFrom( Q_Vector( at.x, at.y - 6.0f, at.z + 16.0f, 0.0f ), at );

	ASSERT_TRUE( Capture() );
	const ScreenshotFrame casting = shot;
	worker->GetModel()->SetCastsShadow( false );
	ASSERT_TRUE( Capture() );
	const ScreenshotFrame none = shot;
	worker->GetModel()->SetCastsShadow( true );
	ASSERT_TRUE( Capture() );
	const ScreenshotFrame again = shot;

	int32_t x = 0, y = 0;
	Q_Rasterizer::ProjectToScreen( worker->position, x, y );
	const int32_t half = static_cast<int32_t>( shot.height / 6 );
	EXPECT_GT( DarkerPixelsRound( casting, none, x, y, half ), 40u ) << "the shade round the worker at " << x << ", " << y;
	EXPECT_GT( DarkerPixelsRound( again, none, x, y, half ), 40u ) << "and again once it casts again";
	EXPECT_LT( DarkerPixelsRound( none, casting, x, y, half ), 20u ) << "nothing darker without its shadow";
}
