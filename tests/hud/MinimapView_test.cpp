/*
 * Feeds mouse input, markers and draw calls to a MinimapView and checks the commands sent, the
 * camera moves, the counts of drawn items and the reference counts of its images. The fixture
 * swaps the global service table for lambdas that work on one ViewRecord, so a test steers the
 * view through that record and reads the effects back from it or from the view's counters. The
 * minimap, the console alerts and the service table are globals, so SetUp prepares them and
 * TearDown puts them back. The last test has no fixture and runs on the UV-animation pool with an
 * archive on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "base/Q_Archive.h"
#include "base/Q_ArchiveList.h"
#include "effects/engine/Q_UVAnimation.h"
#include "hud/ConsoleAlerts.h"
#include "hud/Minimap.h"
#include "hud/MinimapView.h"
#include "hud/Objectives.h"
#include "tests/tools/EnginePath.h"
#include "tools/ArchiveWriter.h"
#include "tools/UVAnimationWriter.h"

namespace {

// One command the view sent. A value its writer does not receive stays 0: a rally edit has no
// point, a catapult shot and a minimap click have no modifiers.
struct Sent {
	int32_t	 kind; // 35 move, 61 catapult, 69 rally edit, 86 minimap click
	float	 x, y;
	uint32_t modifiers;
};

// Holds both sides of the faked services: a test sets tick, mode and script to steer the view and
// reads sent and iconDraws afterwards. The camera fields work both ways.
struct ViewRecord {
	std::vector<Sent> sent;
	uint32_t		  tick = 10000;
	int32_t			  mode = 0;
	float			  cameraX = 0, cameraY = 0;
	bool			  script = false;
	uint32_t		  iconDraws = 0;
	uint32_t		  lines = 0;
};
// The service lambdas capture nothing, so they reach the running test's record through this
// pointer. It must be set before the view calls one of them.
ViewRecord *s_V = nullptr;

class MinimapViewTest : public ::testing::Test {
protected:
	void SetUp() override {
		s_V = &r;
		saved = g_MinimapViewServices;
		MinimapViewServices &v = g_MinimapViewServices;
		// A default table keeps services left by other code out of the test; the waypoint service,
		// for one, is set just where it is needed.
		v = MinimapViewServices();
		v.getResolution = []( uint32_t &w, uint32_t &h ) {
			w = 1000;
			h = 1000;
		};
		v.getTickCount = [] { return s_V->tick; };
		v.isScriptCameraActive = [] { return s_V->script; };
		v.drawIconSprites = [] { s_V->iconDraws++; };
		v.centreCamera = []( float x, float y ) {
			s_V->cameraX = x;
			s_V->cameraY = y;
		};
		// Reports the last point given to centreCamera, so the drawn camera box follows the view's
		// own clicks.
		v.getCameraTarget = []( float &x, float &y ) {
			x = s_V->cameraX;
			y = s_V->cameraY;
			return true;
		};
		v.getMouseMode = [] { return s_V->mode; };
		v.clearMouseMode = [] { s_V->mode = 0; };
		v.selectedBuildingHasCatapult = [] { return true; };
		v.writeCatapultShot = []( float x, float y ) { s_V->sent.push_back( { 61, x, y, 0 } ); };
		v.writeRallyEdit = []( uint32_t m ) { s_V->sent.push_back( { 69, 0, 0, m } ); };
		v.writeMove = []( uint32_t m, float x, float y, float, int32_t ) { s_V->sent.push_back( { 35, x, y, m } ); };
		v.writeMinimapClick = []( float x, float y ) { s_V->sent.push_back( { 86, x, y, 0 } ); };
		const std::vector<uint16_t> picture( Minimap::SIZE * Minimap::SIZE, 0 );
		MinimapTerrain				t;
		// With zero borders the whole 100 x 100 terrain is playable, so a fraction of the minimap
		// reads as a percentage of the world: halfway across is x 50.
		t.extentX = t.extentY = 100.0f;
		t.columns = t.rows = 100;
		const float borders[4] = { 0, 0, 0, 0 };
		ASSERT_TRUE( g_Minimap.Init( t, picture.data(), borders ) );
		view.Reset();
		// Left, top, width, height: the rectangle runs from 0.1 to 0.3 across and 0.5 to 0.9 down,
		// and its middle (0.2, 0.7) is world (50, 50).
		view.SetRect( 0.1f, 0.5f, 0.2f, 0.4f );
		g_ConsoleAlerts.Reset();
	}
	void TearDown() override {
		// The saved table returns before s_V becomes null, so no installed lambda can read a null
		// record.
		g_MinimapViewServices = saved;
		g_Minimap.Release();
		g_ConsoleAlerts.Reset();
		s_V = nullptr;
	}

	ViewRecord			r;
	MinimapViewServices saved;
	MinimapView			view;
};

} // namespace

TEST_F( MinimapViewTest, MarkersAtTheCornersStayInsideTheRectangle ) {
	const float corners[4][2] = { { 0, 0 }, { 100, 0 }, { 0, 100 }, { 100, 100 } };
	for ( const auto &c : corners ) {
		float px, py;
		view.MapMarker( c[0], c[1], px, py );
		EXPECT_GE( px, 0.1f );
		// px is the marker's left edge, so the full width is added before the comparison with the
		// right edge at 0.1 + 0.2; the 1e-6 absorbs float rounding.
		EXPECT_LE( px + MinimapView::MARKER_WIDTH, 0.3f + 1e-6f );
		EXPECT_GE( py, 0.5f );
		EXPECT_LE( py + MinimapView::MARKER_HEIGHT, 0.9f + 1e-6f );
	}
	float px, py;
	view.MapPoint( 100, 0, px, py ); // a line's end: the rectangle's own corner
	EXPECT_FLOAT_EQ( px, 0.3f );
	EXPECT_FLOAT_EQ( py, 0.9f );
}

TEST_F( MinimapViewTest, ALeftPressCentresAndDragsTheCamera ) {
	EXPECT_FALSE( view.OnLeftButtonDown( 0.05f, 0.6f ) ); // beside the minimap
	ASSERT_TRUE( view.OnLeftButtonDown( 0.3f, 0.5f ) );	  // the far corner: high x, high y
	EXPECT_NEAR( r.cameraX, 100.0f, 1e-3f );
	EXPECT_NEAR( r.cameraY, 100.0f, 1e-3f );
	// One command after two presses: the press beside the minimap sent nothing.
	ASSERT_EQ( r.sent.size(), 1u );
	EXPECT_EQ( r.sent[0].kind, 86 );
	view.OnMouseMove( 0.2f, 0.7f );
	EXPECT_NEAR( r.cameraX, 50.0f, 1e-3f );
	view.OnLeftButtonUp();
	// This point is world (0, 0); with the button up the camera must stay at 50.
	view.OnMouseMove( 0.1f, 0.9f );
	EXPECT_NEAR( r.cameraX, 50.0f, 1e-3f );
}

TEST_F( MinimapViewTest, OrderReleasesByModeAndTheDoubleClick ) {
	EXPECT_TRUE( view.OnOrderButtonUp( 0.2f, 0.7f, 4 ) );
	ASSERT_EQ( r.sent.size(), 1u );
	EXPECT_EQ( r.sent[0].kind, 35 );
	EXPECT_NEAR( r.sent[0].x, 50.0f, 1e-3f );
	EXPECT_EQ( r.sent[0].modifiers, 4u );
	r.tick += 300; // within 350 ms and 0.015
	// 0.01 on each axis is about 0.014 along the diagonal, still under 0.015, so this release
	// becomes a rally edit in place of a move.
	view.OnOrderButtonUp( 0.21f, 0.71f, 0 );
	EXPECT_EQ( r.sent.back().kind, 69 );
	r.tick += 1000;
	view.OnOrderButtonUp( 0.2f, 0.7f, 0 );
	EXPECT_EQ( r.sent.back().kind, 35 );
	r.tick += 100;
	view.OnOrderButtonUp( 0.25f, 0.7f, 0 ); // 0.05 away: a move again
	EXPECT_EQ( r.sent.back().kind, 35 );
	r.mode = MinimapView::MODE_CATAPULT;
	view.OnOrderButtonUp( 0.2f, 0.7f, 0 );
	EXPECT_EQ( r.sent.back().kind, 61 );
	// The shot uses up the mode: the view resets it through clearMouseMode.
	EXPECT_EQ( r.mode, 0 );
	r.mode = MinimapView::MODE_SIGNAL_B;
	// A signal is kept in the local alerts and sends no command, so the count must not change.
	const size_t before = r.sent.size();
	view.OnOrderButtonUp( 0.2f, 0.7f, 0 );
	EXPECT_EQ( r.sent.size(), before );
	EXPECT_TRUE( g_ConsoleAlerts.GetSignalB().on );
	EXPECT_NEAR( g_ConsoleAlerts.GetSignalB().position.x, 50.0f, 1e-3f );
}

TEST_F( MinimapViewTest, OneWaypointDrawsNoLineAndLinesStopAt256 ) {
	// Static, because a lambda without captures can still read a static local; the test changes it
	// between draws.
	static uint32_t points = 1;
	g_MinimapViewServices.getWaypointLine = []( Q_Vector *out, uint32_t max ) {
		// Never writes more than max entries into the view's array, whatever the test asks for.
		const uint32_t n = points < max ? points : max;
		for ( uint32_t i = 0; i < n; i++ ) {
			out[i] = Q_Vector( static_cast<float>( i % 100 ), 10, 0 );
		}
		return n;
	};
	view.Draw();
	EXPECT_EQ( view.GetLineCount(), 0u );
	points = 2;
	view.Draw();
	EXPECT_EQ( view.GetLineCount(), 1u );
	// 400 points would join into 399 lines, more than the view keeps, so the count stops at LINES.
	points = 400;
	view.Draw();
	EXPECT_EQ( view.GetLineCount(), MinimapView::LINES );
}

TEST_F( MinimapViewTest, WithTheScriptCameraOnlyTheIconSpritesAreDrawn ) {
	view.AddMarker( Q_Vector( 10, 10, 0 ), 2 );
	g_ConsoleAlerts.AddMinimapFlash( 2, Q_Vector( 5, 5, 0 ) );
	r.script = true;
	view.Draw();
	EXPECT_EQ( r.iconDraws, 1u );
	EXPECT_EQ( view.GetMarkersDrawn(), 0u );
	EXPECT_EQ( view.GetFlashesDrawn(), 0u );
	r.script = false;
	view.Draw();
	// The marker was not added again, so the draw under the script camera left the list as it was.
	EXPECT_EQ( view.GetMarkersDrawn(), 1u );
	EXPECT_EQ( view.GetFlashesDrawn(), 1u );
	EXPECT_EQ( view.GetMarker( 0 ).kind, -1 ); // the marker list empties after drawing
}

TEST_F( MinimapViewTest, FlashesStopAtTheFirstFreeSlot ) {
	g_ConsoleAlerts.SetNow( 0 );
	g_ConsoleAlerts.AddMinimapFlash( 2, Q_Vector() );
	g_ConsoleAlerts.SetNow( 400 );
	g_ConsoleAlerts.AddMinimapFlash( 3, Q_Vector() );
	g_ConsoleAlerts.UpdateMinimapFlashes( 751 );
	g_ConsoleAlerts.UpdateMinimapFlashes( 760 ); // slot 0 ends, slot 1 still runs
	EXPECT_EQ( g_ConsoleAlerts.GetFlash( 0 ).kind, -1 );
	EXPECT_NE( g_ConsoleAlerts.GetFlash( 1 ).kind, -1 );
	view.Draw();
	// Drawing walks the slots from 0 and ends at the first free one, so the flash still running in
	// slot 1 is not shown.
	EXPECT_EQ( view.GetFlashesDrawn(), 0u );
}

TEST_F( MinimapViewTest, TheCameraBoxIsTheSizeOfTwentySixUnits ) {
	r.cameraX = r.cameraY = 50.0f;
	view.Draw();
	float box[4];
	view.GetCameraBox( box );
	// 26 of 100 world units is 0.26 of the minimap: 0.2 * 0.26 * 1000 = 52 pixels wide, and 104
	// high. The box holds left, top, right, bottom in pixels.
	EXPECT_NEAR( box[2] - box[0], 0.2f * 0.26f * 1000.0f, 0.01f );
	EXPECT_NEAR( box[3] - box[1], 0.4f * 0.26f * 1000.0f, 0.01f );
	EXPECT_NEAR( ( box[0] + box[2] ) * 0.5f, 200.0f, 0.01f );
}

TEST_F( MinimapViewTest, ScriptMarkersAddAndRemoveTheFirstEqualOne ) {
	const Q_Vector p( 10, 20, 0 );
	view.AddScriptMarker( p, 1 );
	view.AddScriptMarker( p, 1 );
	view.AddScriptMarker( p, -1 );
	view.RemoveScriptMarker( p, 1 );
	EXPECT_EQ( view.GetScriptMarker( 0 ).kind, -1 );
	EXPECT_EQ( view.GetScriptMarker( 1 ).kind, 1 );
	view.CopyScriptMarkers();
	// The copy skips the hole in slot 0 and packs the remaining marker to the front.
	EXPECT_EQ( view.GetMarker( 0 ).kind, 1 );
	EXPECT_EQ( view.GetMarker( 1 ).kind, -1 );
}

// A program run that ends without the game's teardown kills the UV-animation pool under the view's images; the
// next run's view must neither give those handles back nor keep drawing with them.
TEST( MinimapViewImagesTest, ImagesOfAKilledPoolAreDroppedAndTakenAnew ) {
	const std::filesystem::path dir = std::filesystem::temp_directory_path() / ( "qz_minimap_uva_" + std::to_string( std::random_device{}() ) );
	std::filesystem::create_directories( dir );
	ArchiveWriter	  writer;
	UVAnimationRecord record;
	record.cellWidth = 0.5f;
	const std::vector<uint8_t> bytes = UVAnimationBytes( 3.0f, record );
	writer.SetEntry( MinimapView::IMAGE_FIRE, "fire.uva", bytes.data(), bytes.size() );
	ASSERT_TRUE( writer.Write( ( dir / "UVAs.ZAR" ).string() ) );
	Q_ArchiveHandle archive = OpenArchive( EnginePathOf( dir / "UVAs.ZAR" ), false );
	ASSERT_NE( archive, nullptr );
	// The first argument is a count, so it must be one more than the highest index used.
	Q_UVAnimation::SetSource( MinimapView::IMAGE_FIRE + 1, archive );
	Q_UVAnimation::InitPool( 64 );

	MinimapView view;
	view.AcquireImages();
	EXPECT_EQ( Q_UVAnimation::GetReferenceCount( MinimapView::IMAGE_FIRE ), 1u );
	view.ReleaseImages();
	EXPECT_EQ( Q_UVAnimation::GetReferenceCount( MinimapView::IMAGE_FIRE ), 0u ) << "a live pool gets its image back";

	view.AcquireImages();
	Q_UVAnimation::KillPool(); // the run ends with the images still held
	Q_UVAnimation::InitPool( 64 );
	view.ReleaseImages(); // the next run's teardown: the dead handles are not touched (the sanitizers watch)
	// A release passed on to the new pool would act on a handle it never gave out; the count stays
	// 0.
	EXPECT_EQ( Q_UVAnimation::GetUsedCount(), 0u );

	view.AcquireImages();
	Q_UVAnimation::KillPool();
	Q_UVAnimation::InitPool( 64 );
	view.AcquireImages(); // attaching in the next run takes the images from the new pool
	// Had the view taken its old handles as still valid, it would have skipped the acquire and
	// this count would be 0.
	EXPECT_EQ( Q_UVAnimation::GetReferenceCount( MinimapView::IMAGE_FIRE ), 1u );
	view.ReleaseImages();
	EXPECT_EQ( Q_UVAnimation::GetReferenceCount( MinimapView::IMAGE_FIRE ), 0u );

	// The pool goes before the table and the archive that feed it, and the archive is closed
	// before its directory is removed, since an open file can block deletion.
	Q_UVAnimation::KillPool();
	Q_UVAnimation::FreeTable();
	CloseAllArchives();
	std::error_code ec;
	std::filesystem::remove_all( dir, ec );
}
