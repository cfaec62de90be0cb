// The game mouse: the cursor pictures and their animation restarts, edge scrolling, the wheel tilt, the
// selection box and the left release's choice between box, click and same-type selection, the hover cursors,
// and the attack test.

#include <gtest/gtest.h>

#include <vector>

#include "../units/PresentationFixture.h"
#include "base/Q_OrientedBox.h"
#include "app/Q_Input.h"
#include "hud/GameMouse.h"
#include "hud/SelectionManager.h"
#include "units/Unit.h"
#include "units/UnitServices.h"

namespace {

// A world of fakes: a 1000 x 800 render area, the pointer over the interface where asked, every pass counted.
struct FakeWorld {
	// The round size makes the derived limits easy to check: 1 % of the width is a drag threshold
	// of 10 pixels, and 0.72 of the height is row 576.
	uint32_t		   width = 1000, height = 800;
	bool			   active = true;
	bool			   overInterface = false;
	uint32_t		   ticks = 10000;
	float			   pitch = 40.0f;
	// A tilt can give neither value, so -1 shows that setCameraTilt was not called.
	float			   tiltPitch = -1.0f, tiltExtent = -1.0f;
	bool			   up = false, down = false, left = false, right = false;
	uint32_t		   scrolls = 0;
	uint32_t		   clicks = 0, boxes = 0, sameType = 0, hovers = 0, rectHovers = 0, buildingClicks = 0, objectClicks = 0;
	std::vector<float> lastRect;
	// The answer of hasSelectedUnits, which the mouse asks after a click. False makes it go on to
	// the building and object under the pointer.
	bool			   unitsAfterClick = false;
	int32_t			   selectionKind = 0;
	HoverFacts		   facts;
};

// Gives the lambdas without captures access to the fixture's world; valid between SetUp and
// TearDown.
FakeWorld *s_World = nullptr;

class GameMouseTest : public ::testing::Test {
protected:
	void SetUp() override {
		s_World = &world;
		GameMouseServices &m = g_GameMouseServices;
		m = GameMouseServices();
		m.getRenderSize = []( uint32_t &w, uint32_t &h ) {
			w = s_World->width;
			h = s_World->height;
		};
		m.isWindowActive = [] { return s_World->active; };
		// Ignores the coordinates, so a test switches the whole screen between interface and world
		// with one flag.
		m.isPointerOverInterface = []( int32_t, int32_t ) { return s_World->overInterface; };
		m.getTickCount = [] { return s_World->ticks; };
		m.getPickRay = []( int32_t x, int32_t y, Q_Ray &ray ) {
			ray.origin = Q_Vector( static_cast<float>( x ), static_cast<float>( y ), 50.0f );
			ray.direction = Q_Vector( 0.0f, 0.0f, -1.0f );
			return true;
		};
		// Keeps the directions of the last call and counts the calls. A frame that does not scroll
		// leaves the old directions standing, so tests must clear them before checking.
		m.scroll = []( bool u, bool d, bool l, bool r ) {
			s_World->up = u;
			s_World->down = d;
			s_World->left = l;
			s_World->right = r;
			s_World->scrolls++;
		};
		m.getCameraPitch = [] { return s_World->pitch; };
		m.setCameraTilt = []( float p, float e ) {
			s_World->tiltPitch = p;
			s_World->tiltExtent = e;
		};
		m.clickSelectUnits = []( const Q_Ray & ) { s_World->clicks++; };
		m.boxSelectUnits = []( const float r[4] ) {
			s_World->boxes++;
			// The parameter is a plain pointer to the caller's four floats, so they are copied to
			// be compared after the release.
			s_World->lastRect.assign( r, r + 4 );
		};
		m.selectSameType = []( const Q_Ray & ) { s_World->sameType++; };
		m.clickSelectBuilding = []( const Q_Ray & ) { s_World->buildingClicks++; };
		m.clickSelectObject = []( const Q_Ray & ) { s_World->objectClicks++; };
		m.hasSelectedUnits = [] { return s_World->unitsAfterClick; };
		m.hoverAtRay = []( const Q_Ray & ) { s_World->hovers++; };
		m.hoverInRect = []( const float[4] ) { s_World->rectHovers++; };
		m.getSelectionKind = [] { return s_World->selectionKind; };
		m.describeHover = []( const Q_Ray &, HoverFacts &f ) { f = s_World->facts; };
		mouse.Reset(); // the pictures stay unloaded; the first frame sets the drag threshold
	}
	void TearDown() override {
		g_GameMouseServices = GameMouseServices();
		s_World = nullptr;
	}

	// Press, move and one frame, with the button left down. The box starts in Update, so
	// IsBoxSelecting() can be checked before the test sends the release.
	void Drag( int32_t x0, int32_t y0, int32_t x1, int32_t y1 ) {
		mouse.OnLeftButtonDown( x0, y0, 0 );
		mouse.OnMouseMove( x1, y1 );
		mouse.Update( 16 );
	}

	FakeWorld world;
	GameMouse mouse;
};

TEST( CursorSetTest, PicturesFollowTheSideColumnAndTargetingFallsBackToPictureTwo ) {
	struct Row {
		int32_t kind, side2, other;
	};
	// Side 2 has a column of its own, and sides 1 and 3 share the other. Kinds 0 and 10 have the
	// same pictures, 22 and 54, which the restart test below relies on.
	const Row rows[] = { { 0, 22, 54 }, { 1, 28, 61 }, { 8, 31, 64 }, { 10, 22, 54 }, { 20, 69, 73 }, { 22, 11, 43 }, { 25, 78, 4 }, { 32, 0, 1 }, { 38, 23, 55 } };
	for ( const Row &r : rows ) {
		EXPECT_EQ( CursorSet::PictureOf( r.kind, 2, 2 ), r.side2 ) << r.kind;
		EXPECT_EQ( CursorSet::PictureOf( r.kind, 1, 2 ), r.other ) << r.kind;
		EXPECT_EQ( CursorSet::PictureOf( r.kind, 3, 2 ), r.other ) << r.kind;
	}
	EXPECT_EQ( CursorSet::PictureOf( 33, 1, 2 ), 2 ) << "spell targeting has no gear";
	EXPECT_EQ( CursorSet::PictureOf( 33, 2, 2 ), 2 );
	// 38 is the last kind with a picture here; 39 and negative kinds give -1 instead of reading
	// outside the table.
	EXPECT_EQ( CursorSet::PictureOf( 39, 1, 2 ), -1 );
	EXPECT_EQ( CursorSet::PictureOf( -1, 1, 2 ), -1 );
}

TEST( CursorSetTest, TheSamePictureNeverRestarts ) {
	CursorSet set;
	set.SetCursor( 0, true );
	const uint32_t first = set.GetPictureChanges();
	set.SetCursor( 0, true );
	set.SetCursor( 10, true ); // another kind, the same picture
	// Kinds 0, 10 and 12 share a picture, so the change count stays put and the animation runs on,
	// while the kind and the enabled flag still take their new values.
	set.SetCursor( 12, false );
	EXPECT_EQ( set.GetPictureChanges(), first );
	EXPECT_EQ( set.GetKind(), 12 );
	EXPECT_FALSE( set.IsEnabled() );
	set.SetCursor( 2, true );
	EXPECT_EQ( set.GetPictureChanges(), first + 1 );
	set.SetCursor( 39, true ); // unknown: the picture stays
	EXPECT_EQ( set.GetPicture(), 66 );
}

TEST( GameMouseStatics, DragDirectionsFallInFortyFiveDegreeBands ) {
	struct Case {
		float	dx, dy;
		int32_t kind;
	};
	// Each band is centred on one of eight directions and reaches 22.5 degrees to either side,
	// where the slope is about 0.414. So 0.40 (21.8 degrees) still counts as straight and 0.42
	// (22.8 degrees) already as diagonal.
	const Case cases[] = { { 1.0f, 0.0f, 2 }, { 1.0f, 1.0f, 1 }, { 0.0f, 1.0f, 8 }, { -1.0f, 1.0f, 7 }, { -1.0f, 0.0f, 6 }, { -1.0f, -1.0f, 5 }, { 0.0f, -1.0f, 4 }, { 1.0f, -1.0f, 3 }, { 1.0f, 0.40f, 2 }, { 1.0f, 0.42f, 1 }, { -0.40f, 1.0f, 8 }, { -0.42f, 1.0f, 7 } };
	for ( const Case &c : cases ) {
		EXPECT_EQ( GameMouse::DragCursorKind( c.dx, c.dy ), c.kind ) << c.dx << ", " << c.dy;
	}
}

TEST( GameMouseStatics, KindTwentyTwoIsNeverChosenAndAttackPrefersRanged ) {
	for ( int32_t kind = 0; kind <= 6; kind++ ) {
		for ( int32_t mode = 0; mode <= 12; mode++ ) {
			// The eight low bits stand for the eight facts, so 256 values cover every combination
			// for each of the 7 kinds and 13 modes. The assert stops at the first one that gives
			// 22.
			for ( uint32_t bits = 0; bits < 256; bits++ ) {
				HoverFacts f;
				f.firstUnitForeign = ( bits & 1 ) != 0;
				f.attackableUnit = ( bits & 2 ) != 0;
				f.hostileBuilding = ( bits & 4 ) != 0;
				f.anyRanged = ( bits & 8 ) != 0;
				f.syncRanged = ( bits & 16 ) != 0;
				f.canReach = ( bits & 32 ) != 0;
				f.groundHit = ( bits & 64 ) != 0;
				f.passive = ( bits & 128 ) != 0;
				ASSERT_NE( GameMouse::HoverCursor( kind, mode, f ), 22 );
			}
		}
	}
	HoverFacts mixed;
	mixed.attackableUnit = true;
	mixed.anyRanged = true; // one of the selected units has a ranged weapon
	EXPECT_EQ( GameMouse::HoverCursor( 4, 0, mixed ), 20 );
	mixed.anyRanged = false;
	EXPECT_EQ( GameMouse::HoverCursor( 4, 0, mixed ), 19 );
	HoverFacts ground;
	EXPECT_EQ( GameMouse::HoverCursor( 3, 0, ground ), 25 );
	// The facts pile up from here on: unreachable ground gives 32, then a foreign first unit turns
	// it into 0, so ownership is decided before reach. For kind 1 the same facts give 12.
	ground.canReach = false;
	EXPECT_EQ( GameMouse::HoverCursor( 3, 0, ground ), 32 );
	ground.firstUnitForeign = true;
	EXPECT_EQ( GameMouse::HoverCursor( 3, 0, ground ), 0 ) << "another player's units only point";
	EXPECT_EQ( GameMouse::HoverCursor( 1, 0, ground ), 12 );
}

TEST( GameMouseStatics, ABoxCountsByItsProjectedBoundsUnlessItLiesUnderTheGround ) {
	// a straight-down projection: screen x, y are world x, y
	auto project = []( const Q_Vector &p, int32_t &x, int32_t &y ) {
		x = static_cast<int32_t>( p.x );
		y = static_cast<int32_t>( p.y );
	};
	// Centre (10, 10, 1) with half sizes (2, 2, 1) covers 8 to 12 in x and y and 0 to 2 in height.
	// A rectangle starting at 12 touches it and counts, one starting at 13 misses. Ground at 2.0
	// is level with the top and still counts, 2.5 buries it.
	const Q_OrientedBox box( Q_Vector( 10.0f, 10.0f, 1.0f ), Q_Vector( 2.0f, 2.0f, 1.0f ) );
	struct Case {
		float rect[4];
		float ground;
		bool  in;
	};
	const Case cases[] = {
		{ { 0.0f, 0.0f, 20.0f, 20.0f }, 0.0f, true },
		{ { 12.0f, 12.0f, 20.0f, 20.0f }, 0.0f, true }, // edges touch
		{ { 13.0f, 0.0f, 20.0f, 20.0f }, 0.0f, false },
		{ { 0.0f, 0.0f, 7.0f, 20.0f }, 0.0f, false },
		{ { 0.0f, 13.0f, 20.0f, 20.0f }, 0.0f, false },
		{ { 0.0f, 0.0f, 20.0f, 7.0f }, 0.0f, false },
		{ { 0.0f, 0.0f, 20.0f, 20.0f }, 2.5f, false }, // sunk: the ground above its top
		{ { 0.0f, 0.0f, 20.0f, 20.0f }, 2.0f, true },
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( GameMouse::IsBoxInSelectionRect( box, c.rect, c.ground, project ), c.in )
			<< c.rect[0] << " " << c.rect[1] << " " << c.rect[2] << " " << c.rect[3] << " ground " << c.ground;
	}
}

TEST_F( GameMouseTest, EdgesScrollWithTheirCornersAndTheLeftEdgeOnlyWhileActive ) {
	struct Case {
		int32_t x, y;
		bool	active;
		bool	scrolls;
		int32_t kind;
		bool	up, down, left, right;
	};
	// The corners reach along the edges: 50 pixels from the top on the left edge, or from the left
	// on the top edge, already scroll both ways. The last column is 999 and the last row 799, one
	// less than the size.
	const Case cases[] = {
		{ 0, 400, true, true, 8, false, false, true, false },
		{ 0, 50, true, true, 1, true, false, true, false },
		{ 0, 750, true, true, 7, false, true, true, false },
		{ 999, 400, true, true, 4, false, false, false, true },
		{ 999, 0, true, true, 3, true, false, false, true },
		{ 500, 0, true, true, 2, true, false, false, false },
		{ 50, 0, true, true, 1, true, false, true, false },
		{ 500, 799, true, true, 6, false, true, false, false },
		{ 950, 799, true, true, 5, false, true, false, true },
		{ 500, 400, true, false, 0, false, false, false, false },
		{ 0, 400, false, false, 0, false, false, false, false }, // inactive: the left edge does nothing
		{ 0, 0, false, true, 1, true, false, true, false },		 // but the top row there still scrolls up and left
		{ 0, 799, false, true, 7, false, true, true, false },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( ::testing::Message() << c.x << ", " << c.y << ( c.active ? " active" : " inactive" ) );
		world.active = c.active;
		// The scroll fake writes these when it is called, so a row that must not scroll would
		// otherwise see the directions of the row before. The cursor is set back to 0 for the same
		// reason.
		world.up = world.down = world.left = world.right = false;
		mouse.SetCursor( 0 );
		EXPECT_EQ( mouse.UpdateEdgeScroll( c.x, c.y, world.width, world.height ), c.scrolls );
		EXPECT_EQ( mouse.GetCursorSet().GetKind(), c.kind );
		EXPECT_EQ( world.up, c.up );
		EXPECT_EQ( world.down, c.down );
		EXPECT_EQ( world.left, c.left );
		EXPECT_EQ( world.right, c.right );
	}
	mouse.SetMouseAllowed( false );
	EXPECT_FALSE( mouse.UpdateEdgeScroll( 500, 0, world.width, world.height ) ) << "the in-game menu forbids it";
}

TEST_F( GameMouseTest, AScrollingFrameDoesNoHoverWork ) {
	world.selectionKind = 4;
	// Row 0 is the top edge. The frame scrolls, shows cursor 2 and skips the hover pass, although
	// a unit selection is set that would otherwise bring up a hover cursor.
	mouse.OnMouseMove( 500, 0 );
	mouse.Update( 16 );
	EXPECT_EQ( world.scrolls, 1u );
	EXPECT_EQ( world.hovers, 0u );
	EXPECT_EQ( mouse.GetCursorSet().GetKind(), 2 );
	mouse.OnMouseMove( 500, 400 );
	mouse.Update( 32 );
	EXPECT_EQ( world.hovers, 1u );
	EXPECT_EQ( mouse.GetCursorSet().GetKind(), 25 ) << "units selected over reachable ground: move";
	EXPECT_EQ( mouse.GetFrameElapsed(), 16u );
	mouse.OnMiddleButtonDown( 500, 400 );
	// The pointer moves 20 pixels to the right, yet the cursor is 6, which DragCursorKind gives
	// for (-1, 0): the direction is taken from the pointer back to the press.
	mouse.OnMouseMove( 520, 400 );
	mouse.Update( 48 );
	EXPECT_EQ( world.hovers, 1u ) << "nothing is highlighted while the camera is dragged";
	EXPECT_EQ( mouse.GetCursorSet().GetKind(), 6 ) << "kind 9 by the drag direction";
}

TEST_F( GameMouseTest, OverTheInterfaceATargetingModeKeepsItsPointerUntilItEnds ) {
	struct Case {
		int32_t mode, kind;
	};
	// Each mode has a fixed pointer here whatever lies under the mouse, and mode 0 gives the plain
	// arrow, although the selection of kind 4 would give 25 over open ground.
	const Case cases[] = {
		{ GameMouse::MODE_NONE, 0 },
		{ GameMouse::MODE_GARRISON, 16 },
		{ GameMouse::MODE_GUARD, 24 },
		{ GameMouse::MODE_PATROL, 26 },
		{ GameMouse::MODE_ATTACK_POINT, 23 },
		{ GameMouse::MODE_MAP_MARKER_A, 31 },
		{ GameMouse::MODE_MAP_MARKER_B, 30 },
		{ GameMouse::MODE_CATAPULT, 36 },
		{ GameMouse::MODE_AIM, 37 },
		{ GameMouse::MODE_GATHER, 13 },
		{ GameMouse::MODE_REPAIR, 27 },
		{ GameMouse::MODE_BATTLE_GEAR, CursorSet::KIND_TARGETING },
		{ GameMouse::MODE_GLOBAL_SPELL, CursorSet::KIND_TARGETING },
	};
	// the guard and catapult modes last while the selection can take them
	const GameMouseMarkerServices saved = g_GameMouseMarkerServices;
	g_GameMouseMarkerServices.syncSelectionHasUnits = [] { return true; };
	g_GameMouseMarkerServices.syncBuildingHasCatapult = [] { return true; };
	world.selectionKind = 4;
	world.overInterface = true;
	mouse.OnMouseMove( 500, 700 );
	uint32_t now = 16;
	for ( const Case &c : cases ) {
		mouse.SetMode( c.mode );
		mouse.Update( now += 16 );
		EXPECT_EQ( mouse.GetCursorSet().GetKind(), c.kind ) << "mode " << c.mode;
	}
	// the attack button pressed on the console: its pointer while the pointer stays there, the arrow once cancelled
	mouse.BeginTargetingMode( GameMouse::MODE_ATTACK_POINT );
	mouse.Update( now += 16 );
	EXPECT_EQ( mouse.GetCursorSet().GetKind(), 23 );
	mouse.ResetMode();
	mouse.Update( now += 16 );
	EXPECT_EQ( mouse.GetCursorSet().GetKind(), 0 );
	// TearDown empties the mouse services but not the marker services, so the saved copy has to be
	// put back here.
	g_GameMouseMarkerServices = saved;
}

TEST_F( GameMouseTest, TheWheelTiltsWithinTheBand ) {
	struct Case {
		float	pitch;
		int32_t delta;
		float	newPitch, extent;
	};
	// One wheel step is 5 degrees and the pitch is held between 40 and 60. The extent follows as
	// 27 + 2 x (60 - pitch) / 20: a pitch of 45 gives 28.5, the lower limit 29 and the upper limit
	// 27. A delta of 0 still writes both values for the present pitch.
	const Case cases[] = { { 40.0f, 1, 45.0f, 27.0f + 2.0f * 15.0f / 20.0f },
						   { 40.0f, -1, 40.0f, 29.0f },
						   { 40.0f, 100, 60.0f, 27.0f },
						   { 50.0f, -100, 40.0f, 29.0f },
						   { 55.0f, 0, 55.0f, 27.0f + 2.0f * 5.0f / 20.0f } };
	for ( const Case &c : cases ) {
		world.pitch = c.pitch;
		mouse.OnWheel( c.delta );
		EXPECT_FLOAT_EQ( world.tiltPitch, c.newPitch ) << c.pitch << " by " << c.delta;
		EXPECT_FLOAT_EQ( world.tiltExtent, c.extent ) << c.pitch << " by " << c.delta;
	}
}

TEST_F( GameMouseTest, ABoxStartsOnlyAboveTheConsoleBandAndStaysAboveIt ) {
	const int32_t limit = 576; // 0.72 x 800
	// The press is one row below the limit, so it cannot start a box although the pointer then
	// moves far up into the view.
	Drag( 100, limit + 1, 400, 100 );
	EXPECT_EQ( mouse.GetDragThreshold(), 10 ) << "1 % of the view width";
	EXPECT_FALSE( mouse.IsBoxSelecting() ) << "a press in the lowest 28 % never starts a box";
	mouse.OnLeftButtonUp( 400, 100, 0 );
	EXPECT_EQ( world.boxes, 0u );

	// The move is exactly 10 pixels in x, equal to the threshold, so the distance has to exceed
	// the threshold and not just reach it.
	Drag( 100, 100, 110, 105 );
	EXPECT_FALSE( mouse.IsBoxSelecting() ) << "within the threshold";
	// The button is still down from the press at (100, 100), and that press decides whether a box
	// may start. The pointer may go on into the console's band; the box's lower edge then stops at
	// 576.
	mouse.OnMouseMove( 400, 790 );
	mouse.Update( 32 );
	ASSERT_TRUE( mouse.IsBoxSelecting() );
	EXPECT_EQ( mouse.GetCursorSet().GetKind(), 10 );
	EXPECT_GE( world.rectHovers, 1u );
	float rect[4];
	mouse.GetSelectionRect( rect );
	EXPECT_FLOAT_EQ( rect[0], 100.0f );
	EXPECT_FLOAT_EQ( rect[1], 100.0f );
	EXPECT_FLOAT_EQ( rect[2], 400.0f );
	EXPECT_FLOAT_EQ( rect[3], static_cast<float>( limit ) ) << "the lower edge keeps to the 0.72 row";
	// Clicks are compared with this earlier count because the release after the refused box above
	// has already gone through the mouse.
	const uint32_t clicks = world.clicks;
	mouse.OnLeftButtonUp( 400, 790, 0 );
	EXPECT_EQ( world.boxes, 1u );
	EXPECT_EQ( world.clicks, clicks ) << "a box release is no click";
	EXPECT_FALSE( mouse.IsBoxSelecting() );
	ASSERT_EQ( world.lastRect.size(), 4u );
	EXPECT_FLOAT_EQ( world.lastRect[3], static_cast<float>( limit ) );

	g_GameMousePlacementServices.beginPreview = []( int32_t, float &half ) {
		half = 1.0f;
		return true;
	};
	mouse.BeginPlacement( 3 );
	ASSERT_TRUE( mouse.IsPlacing() );
	Drag( 100, 100, 400, 300 );
	EXPECT_FALSE( mouse.IsBoxSelecting() ) << "never while placing";
	// This table is not among those TearDown resets, so the fake preview is removed by hand.
	g_GameMousePlacementServices = GameMousePlacementServices();
}

TEST_F( GameMouseTest, TheReleaseDecidesBetweenClickAndBoxThoughNoFrameSawTheDrag ) {
	mouse.Update( 16 ); // the drag threshold, 10 pixels
	struct Case {
		int32_t	 x0, y0, x1, y1;
		uint32_t boxes, clicks;
		float	 bottom;
	};
	const Case cases[] = {
		{ 100, 100, 400, 300, 1, 0, 300.0f }, // press and release far apart: a box
		{ 100, 100, 400, 790, 1, 0, 576.0f }, // its lower edge on the 0.72 row
		{ 100, 100, 108, 105, 0, 1, 0.0f },	  // within the threshold: a click
		{ 100, 577, 400, 100, 0, 1, 0.0f },	  // a press in the console's band never boxes
	};
	for ( const Case &c : cases ) {
		world.boxes = world.clicks = 0;
		world.lastRect.clear();
		// Several rows press at the same place, so without the extra second a row could pair with
		// the one before as a double click and select by type.
		world.ticks += 1000;
		mouse.OnLeftButtonDown( c.x0, c.y0, 0 );
		mouse.OnLeftButtonUp( c.x1, c.y1, 0 );
		EXPECT_EQ( world.boxes, c.boxes ) << c.x1 << "," << c.y1;
		EXPECT_EQ( world.clicks, c.clicks ) << c.x1 << "," << c.y1;
		EXPECT_FALSE( mouse.IsBoxSelecting() );
		if ( c.boxes != 0 ) {
			ASSERT_EQ( world.lastRect.size(), 4u );
			// Both box rows press at (100, 100), which is why left and top can be written as
			// constants while right and bottom come from the row.
			EXPECT_EQ( world.lastRect, ( std::vector<float>{ 100.0f, 100.0f, static_cast<float>( c.x1 ), c.bottom } ) );
		}
	}
	mouse.OnMiddleButtonDown( 500, 500 );
	world.boxes = world.clicks = 0;
	// The middle button is still down, so this press and release, far enough apart for a box, must
	// give neither a box nor a click.
	mouse.OnLeftButtonDown( 100, 100, 0 );
	mouse.OnLeftButtonUp( 400, 300, 0 );
	EXPECT_EQ( world.boxes + world.clicks, 0u ) << "nothing while the camera is dragged";
}

TEST_F( GameMouseTest, TheLeftReleaseClicksDoubleClicksAndFallsBackToBuildingsAndObjects ) {
	// A release without a press, as when the interface took the press, must not select anything.
	mouse.OnLeftButtonUp( 300, 300, 0 );
	EXPECT_EQ( world.clicks, 0u ) << "no press reached the mouse";

	mouse.OnLeftButtonDown( 300, 300, 0 );
	mouse.OnLeftButtonUp( 300, 300, 0 );
	EXPECT_EQ( world.clicks, 1u );
	EXPECT_EQ( world.buildingClicks, 1u ) << "no unit selected: the building under the pointer";
	EXPECT_EQ( world.objectClicks, 1u );

	// 200 ticks later and one pixel away in x and y is close enough for a double click. It selects
	// by type in place of a click, so the click count stays at 1.
	world.ticks += 200;
	mouse.OnLeftButtonDown( 301, 301, 0 );
	mouse.OnLeftButtonUp( 301, 301, 0 );
	EXPECT_EQ( world.sameType, 1u ) << "a double click";
	EXPECT_EQ( world.clicks, 1u );

	// Just past the double click time. A unit is now reported as selected, so the building under
	// the pointer is not asked for.
	world.ticks += 351;
	world.unitsAfterClick = true;
	mouse.OnLeftButtonDown( 301, 301, 0 );
	mouse.OnLeftButtonUp( 301, 301, 0 );
	EXPECT_EQ( world.sameType, 1u ) << "too late for a double click";
	EXPECT_EQ( world.clicks, 2u );
	EXPECT_EQ( world.buildingClicks, 1u ) << "a unit was selected: buildings stay";

	world.ticks += 1000;
	mouse.OnLeftButtonDown( 600, 300, 0 );
	// The press carries no modifier, so Ctrl is read from the release. The second added above
	// rules out a double click as the cause.
	mouse.OnLeftButtonUp( 600, 300, Q_Input::MOD_LCONTROL );
	EXPECT_EQ( world.sameType, 2u ) << "a Ctrl click";

	world.ticks += 1000;
	world.overInterface = true;
	mouse.OnLeftButtonDown( 100, 700, 0 );
	mouse.OnLeftButtonUp( 100, 700, 0 );
	EXPECT_EQ( world.clicks, 2u ) << "over the interface nothing is selected";
	world.overInterface = false;

	world.ticks += 1000;
	g_GameMousePlacementServices.beginPreview = []( int32_t, float &half ) {
		half = 1.0f;
		return true;
	};
	mouse.BeginPlacement( 4 );
	ASSERT_TRUE( mouse.IsPlacing() );
	// The preview fake is needed by BeginPlacement alone; the table is emptied before the click,
	// so cancelling has to work without any placement service.
	g_GameMousePlacementServices = GameMousePlacementServices();
	mouse.OnLeftButtonDown( 300, 300, 0 );
	mouse.OnLeftButtonUp( 300, 300, 0 );
	EXPECT_FALSE( mouse.IsPlacing() ) << "a left click cancels the placement";
	EXPECT_EQ( world.clicks, 2u ) << "and selects nothing";

	mouse.HideCursor();
	mouse.OnLeftButtonDown( 300, 300, 0 );
	mouse.OnLeftButtonUp( 300, 300, 0 );
	EXPECT_EQ( world.clicks, 2u ) << "a hidden mouse does nothing";
	// Showing the cursor makes the mouse act again, and the added second keeps this click from
	// pairing with an earlier one.
	mouse.ShowCursor();
	world.ticks += 1000;
	mouse.OnLeftButtonDown( 300, 300, 0 );
	mouse.OnLeftButtonUp( 300, 300, 0 );
	EXPECT_EQ( world.clicks, 3u );
}

// The attack test and the selection kind over real units: 0 the local player, 1 an enemy, 2 an ally.
class GameMouseUnitTest : public PresentationFixture {
protected:
	void SetUp() override {
		// The base fixture comes first and the selection manager after it; TearDown goes the other
		// way round and stops the manager while the base fixture still stands.
		PresentationFixture::SetUp();
		ASSERT_TRUE( g_SelectionManager.Init() );
		// All units report the one shared state, so setting s_State changes what the attack test
		// sees without touching a unit. It has to be static because the lambda captures nothing.
		g_UnitServices.getState = []( const Unit * ) { return s_State; };
		s_State = 0;
	}
	void TearDown() override {
		g_UnitServices.getState = nullptr;
		g_SelectionManager.Kill();
		PresentationFixture::TearDown();
	}
	static int32_t s_State;
};

int32_t GameMouseUnitTest::s_State = 0;

TEST_F( GameMouseUnitTest, OnlyVisibleEnemiesOutsideStatesFiveAndTenMayBeAttacked ) {
	Unit *enemy = Create( SOLDIER, 1, 20.0f, 20.0f );
	Unit *ally = Create( SOLDIER, 2, 25.0f, 20.0f );
	Unit *own = Create( SOLDIER, 0, 30.0f, 20.0f );
	// The enemy passes in state 0, so each later refusal of the same unit comes from the one thing
	// changed since. A null unit is refused as well.
	EXPECT_TRUE( GameMouse::IsAttackableUnit( enemy, 0, 2, nullptr ) );
	EXPECT_FALSE( GameMouse::IsAttackableUnit( ally, 0, 2, nullptr ) );
	EXPECT_FALSE( GameMouse::IsAttackableUnit( own, 0, 2, nullptr ) );
	EXPECT_FALSE( GameMouse::IsAttackableUnit( nullptr, 0, 2, nullptr ) );
	for ( int32_t state : { 5, 10 } ) {
		s_State = state;
		EXPECT_FALSE( GameMouse::IsAttackableUnit( enemy, 0, 2, nullptr ) ) << "state " << state;
	}
	// The state goes back to 0 first, so that being listed as dead is the reason for the last
	// refusal and not state 10.
	s_State = 0;
	dead.push_back( enemy->GetSlot() );
	EXPECT_FALSE( GameMouse::IsAttackableUnit( enemy, 0, 2, nullptr ) ) << "dead";
}

TEST_F( GameMouseUnitTest, TheSelectionKindFollowsWorkersAndCounts ) {
	Unit *soldier = Create( SOLDIER, 0, 10.0f, 10.0f );
	Unit *other = Create( SOLDIER, 0, 12.0f, 10.0f );
	Unit *worker = Create( WORKER, 0, 14.0f, 10.0f );
	// The flag decides how a selection without units is told: false gives 0, while true looks
	// further and gives 5 when nothing is selected and 6 for a selected object.
	EXPECT_EQ( g_SelectionManager.GetSelectionKind( false ), 0 );
	EXPECT_EQ( g_SelectionManager.GetSelectionKind( true ), 5 );
	// One worker gives 2 and adding a soldier gives 4, since a mixed group no longer counts as
	// workers. Taking the worker out leaves one soldier, 3, and a second soldier makes it 4 again.
	g_SelectionManager.AddUnit( worker, false );
	EXPECT_EQ( g_SelectionManager.GetSelectionKind( false ), 2 );
	g_SelectionManager.AddUnit( soldier, false );
	EXPECT_EQ( g_SelectionManager.GetSelectionKind( false ), 4 ) << "several, not all workers";
	g_SelectionManager.RemoveUnit( worker, true );
	EXPECT_EQ( g_SelectionManager.GetSelectionKind( false ), 3 );
	g_SelectionManager.AddUnit( other, false );
	EXPECT_EQ( g_SelectionManager.GetSelectionKind( false ), 4 );
	// The units are cleared before the object is set, so the answer 6 comes from the object alone.
	g_SelectionManager.ClearSelection();
	g_SelectionManager.SetSelectedObject( ObjectHandle( 0x12345u ) );
	EXPECT_EQ( g_SelectionManager.GetSelectionKind( true ), 6 );
}

} // namespace
