// The move-queue markers in the running sample game on the recording device: a worker selected by a click and
// sent by right clicks, Shift held for the later ones, draws one marker per queued destination in the frame's
// marker pass once two or more are queued, none for a single destination, and none again after a plain click
// replaces the queue.

#include "SampleGameFixture.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "app/Q_Input.h"
#include "hud/GameCamera.h"
#include "hud/GameMouse.h"
#include "hud/GameMouseOrders.h"
#include "hud/MinimapView.h"
#include "hud/SelectionManager.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Recording.h"
#include "platform/input/DikCodes.h"
#include "app/TurnController.h"
#include "platform/input/DirectInput.h"
#include "platform/win/Message.h"
#include "render/device/Q_Rasterizer.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t WORKER_TYPE = 0;

AppShellServices s_Bound;
uint32_t		 s_MarkerFrames = 0; // frames whose marker pass ran
size_t			 s_MarkerDraws = 0;	 // indexed draws of the last marker pass

gfx::Recorder &Calls() {
	return *Q_Rasterizer::GetDevice()->GetRecorder();
}

// The marker pass of each frame on its own: the models queued before it are drawn first, its own after it.
void WatchTheMarkerPass() {
	s_Bound = g_AppServices;
	g_AppServices.drawUnits = []( int32_t pass ) {
		if ( pass != 3 ) {
			s_Bound.drawUnits( pass );
			return;
		}
		s_Bound.flushWorldModels();
		const size_t before = Calls().GetCalls().size();
		s_Bound.drawUnits( pass );
		s_Bound.flushWorldModels();
		const std::vector<gfx::Call> &calls = Calls().GetCalls();
		s_MarkerDraws = 0;
		for ( size_t i = before; i < calls.size(); i++ ) {
			s_MarkerDraws += calls[i].op == gfx::OP_DRAWINDEXEDPRIMITIVE ? 1u : 0u;
		}
		s_MarkerFrames++;
	};
}

} // namespace

class GameQueueMarkersTest : public SampleGameTest {
protected:
	void TearDown() override {
		input::InjectKey( input::DIK_LSHIFT, false );
		SampleGameTest::TearDown();
	}
	static void Frames( uint32_t count ) {
		for ( uint32_t i = 0; i < count; i++ ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 2 ) );
		}
	}
	// The draws of the marker pass of a frame drawn now.
	static size_t MarkerDraws() {
		const uint32_t start = s_MarkerFrames;
		const auto	   end = std::chrono::steady_clock::now() + std::chrono::seconds( 60 );
		while ( s_MarkerFrames < start + 2 && std::chrono::steady_clock::now() < end ) {
			Frames( 1 );
		}
		return s_MarkerFrames >= start + 2 ? s_MarkerDraws : SIZE_MAX;
	}
	static void Post( win::UINT message, int32_t x, int32_t y ) {
		Q_Input::HandleWindowMessage( message, 0, win::MAKELPARAM( x, y ) );
		const uint32_t start = g_GameMouse.GetUpdateCount();
		const auto	   end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( g_GameMouse.GetUpdateCount() < start + 2 && std::chrono::steady_clock::now() < end ) {
			Frames( 1 );
		}
	}
	static void Click( win::UINT down, win::UINT up, int32_t x, int32_t y ) {
		std::this_thread::sleep_for( std::chrono::milliseconds( 400 ) ); // never a double click
		Post( win::WM_MOUSEMOVE, x, y );
		Post( down, x, y );
		Post( up, x, y );
	}
	static void Pixel( const Q_Vector &p, int32_t &x, int32_t &y ) { Q_Rasterizer::ProjectToScreen( p, x, y ); }
	static bool Ground( int32_t x, int32_t y, Q_Vector &out ) {
		Q_Ray ray;
		return g_GameMouseServices.getPickRay != nullptr && g_GameMouseServices.getPickRay( x, y, ray ) &&
			   g_LevelTerrain->CastRay( ray.origin, ray.direction, out, nullptr );
	}
	// Clicks the local player's workers in turn until a click takes one of them alone; that worker.
	Unit *SelectAWorker( int32_t local ) {
		Unit *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( local, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( local, &it ) ) {
			if ( u->GetUnitType() != WORKER_TYPE ) {
				continue;
			}
			int32_t x = 0, y = 0;
			Pixel( u->position, x, y );
			Click( win::WM_LBUTTONDOWN, win::WM_LBUTTONUP, x, y - 4 );
			if ( g_SelectionManager.GetUnitCount() == 1 && g_SelectionManager.GetUnit( 0 ) == u ) {
				return RunSteps( 8 ) ? u : nullptr;
			}
		}
		return nullptr;
	}
	// A right click on the ground at a pixel; the clicked point.
	Q_Vector Send( int32_t x, int32_t y ) {
		Q_Vector spot;
		EXPECT_TRUE( Ground( x, y, spot ) ) << x << ", " << y;
		Click( win::WM_RBUTTONDOWN, win::WM_RBUTTONUP, x, y );
		EXPECT_TRUE( RunSteps( 8 ) ); // the turns in flight
		return spot;
	}
};

TEST_F( GameQueueMarkersTest, ShiftQueuedDestinationsShowOneMarkerEachOnceTwoAreQueued ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	WatchTheMarkerPass();
	// steps four times as long: the clicks' own time, longer on a loaded machine, must not walk the worker to its
	// first destination before the last one is queued
	g_TurnController.timeScale = 4.0f;
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	Unit		 *worker = g_UnitManager.GetFirstUnitOfType( local, WORKER_TYPE );
	ASSERT_NE( worker, nullptr );
	g_GameCamera.CentreOn( worker->position.x, worker->position.y );
	Frames( 5 );
	uint32_t width = 0, height = 0;
	Q_Rasterizer::GetRenderAreaSize( width, height );
	worker = SelectAWorker( local );
	ASSERT_NE( worker, nullptr ) << "a click takes one worker";
	ASSERT_EQ( g_SelectionManager.GetPlayerUnitCount( local ), 1u ) << "the synchronised selection holds it";
	EXPECT_EQ( MarkerDraws(), 0u ) << "nothing queued";

	// one destination, far off: no marker
	int32_t wx = 0, wy = 0;
	Pixel( worker->position, wx, wy );
	const int32_t dx = static_cast<int32_t>( width / 3 );
	const int32_t far = wx + dx < static_cast<int32_t>( width ) - 8 ? wx + dx : wx - dx;
	Send( far, wy );
	EXPECT_EQ( worker->queueMarkerCount, 1u );
	EXPECT_EQ( MarkerDraws(), 0u ) << "a single destination shows no marker";

	// Shift held: two more destinations join the queue
	input::InjectKey( input::DIK_LSHIFT, true );
	Frames( 2 );
	const int32_t dy = static_cast<int32_t>( height / 6 );
	Send( far, wy - dy );
	ASSERT_EQ( worker->queueMarkerCount, 2u ) << "the queued move follows the first";
	const size_t two = MarkerDraws();
	EXPECT_GT( two, 0u ) << "two destinations: both show";
	const Q_Vector last = Send( far, wy + dy );
	ASSERT_EQ( worker->queueMarkerCount, 3u );
	EXPECT_LT( std::hypot( worker->queueMarkers[2].x - last.x, worker->queueMarkers[2].y - last.y ), 3.0f )
		<< "the last marker stands at the last destination";
	const size_t three = MarkerDraws();
	EXPECT_EQ( three * 2, two * 3 ) << "one marker's draws for each destination";
	Frames( 1 );
	EXPECT_EQ( g_MinimapView.GetLineCount(), 3u ) << "the minimap's waypoint line: the worker to each destination in turn";

	// a plain click replaces the queue
	input::InjectKey( input::DIK_LSHIFT, false );
	Frames( 2 );
	Send( far, wy );
	EXPECT_EQ( worker->queueMarkerCount, 1u );
	EXPECT_EQ( MarkerDraws(), 0u );
}
