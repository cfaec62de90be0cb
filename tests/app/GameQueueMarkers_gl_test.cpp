// Pixels of the running sample game on OpenGL (the offscreen driver, Mesa's software rasterizer where no GPU
// exists): a selected worker with two queued destinations shows a marker at each, seen as the pixels around each
// destination that change between a frame drawn without the marker pass and the next frame drawn with it.

#include "SampleGameGlFixture.h"

#include "hud/SelectionManager.h"
#include "orders/OrderPool.h"
#include "orders/OrderTypes.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t WORKER_TYPE = 0;

bool s_MarkersOff = false;

} // namespace

class GameQueueMarkersGlTest : public SampleGameGlTest {
protected:
	// Frames read back at the overlays' flush, the marker pass left out while s_MarkersOff.
	static void WatchMarkers() {
		Watch( AT_OVERLAYS );
		g_AppServices.drawUnits = []( int32_t pass ) {
			if ( pass != 3 || !s_MarkersOff ) {
				bound.drawUnits( pass );
			}
		};
	}
};

TEST_F( GameQueueMarkersGlTest, EachQueuedDestinationShowsAMarker ) {
	// the worker, once its steps have set it on the ground, in the local and the synchronised selection, sent to a
	// point and then to a second one queued, both on its +x side: on its -x side the base's walls stand in the view
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	Unit		 *worker = g_UnitManager.GetFirstUnitOfType( local, WORKER_TYPE );
	ASSERT_NE( worker, nullptr );
	RunFramesUntil( 20000, [] { return g_TurnController.GetTurnNumber() >= 5; } );
	ASSERT_GE( g_TurnController.GetTurnNumber(), 5u );
	ASSERT_TRUE( g_SelectionManager.AddUnit( worker, false ) );
	ASSERT_TRUE( g_SelectionManager.AddPlayerUnit( local, worker ) );
	const Q_Vector from = worker->position;
	g_OrderPool.IssueMove( worker, Q_Vector( from.x + 4.0f, from.y + 4.0f, from.z, 0.0f ), false, false, ISSUE_REPLACE, false );
	g_OrderPool.IssueMove( worker, Q_Vector( from.x + 14.0f, from.y + 4.0f, from.z, 0.0f ), false, false, ISSUE_QUEUE, false );
	RunFramesUntil( 20000, [&] { return worker->queueMarkerCount >= 2; } );
	ASSERT_EQ( worker->queueMarkerCount, 2u ) << "both destinations are queued";
	const Q_Vector target( from.x + 9.0f, from.y + 4.0f, from.z, 0.0f );
	WatchMarkers();
	ViewFrom( Q_Vector( target.x, target.y - 12.0f, target.z + 14.0f, 0.0f ), target );

	s_MarkersOff = true;
	ASSERT_TRUE( Capture() );
	const ScreenshotFrame without = shot;
	s_MarkersOff = false;
	ASSERT_TRUE( Capture() );
	const ScreenshotFrame with = shot;
	ASSERT_EQ( worker->queueMarkerCount, 2u );
	for ( uint32_t k = 0; k < 2; k++ ) {
		int32_t mx = 0, my = 0;
		Q_Rasterizer::ProjectToScreen( worker->queueMarkers[k], mx, my );
		uint32_t changed = 0;
		// the banner stands above its foot
		for ( int32_t y = my - 64; y <= my + 8; y++ ) {
			for ( int32_t x = mx - 16; x <= mx + 16; x++ ) {
				changed += !Near( without.At( x, y ), with.At( x, y ), 24 ) ? 1u : 0u;
			}
		}
		EXPECT_GT( changed, 40u ) << "the marker of destination " << k << " around " << mx << ", " << my;
	}
}
