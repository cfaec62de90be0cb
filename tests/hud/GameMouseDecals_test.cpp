// The game mouse's pointer decals, the placement's footprint decal and corner markers, and the marker previews on
// the objects a placed building must stand on, over a recording world.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "base/Q_SinTable.h"
#include "hud/GameMouse.h"
#include "net/GameCommandQueue.h"

namespace {

// The arguments of one placeDecal call, kept so a test can look at where a decal went and whether
// it was shown.
struct Placed {
	uint32_t handle;
	Q_Vector point;
	bool	 visible;
};

struct Corner {
	int32_t	 side, model;
	Q_Vector point;
};

// Holds both halves of the fake world: switches that the services answer from, and records of what
// the game mouse asked them to create, place, draw or release.
struct DecalWorld {
	// Handles start well above 0 because 0 stands for "no decal".
	uint32_t					   next = 100;
	std::map<int32_t, uint32_t>	   live;	// kind -> handle
	std::vector<int32_t>		   created; // kinds in order
	std::vector<uint32_t>		   released;
	std::map<int32_t, Placed>	   lastPlaced; // kind -> last place call
	bool						   spellRadius = true;
	bool						   syncUnits = true;
	bool						   catapult = true;
	bool						   seen = true;
	bool						   overInterface = false;
	bool						   scriptCamera = false;
	bool						   reach = true;
	Q_Vector					   ground = Q_Vector( 30.0f, 40.0f, 2.0f, 0.0f );
	uint32_t					   footprintDraws = 0;
	float						   footprintRotation = 0.0f, footprintWidth = 0.0f;
	uint32_t					   previewDraws = 0;
	std::vector<Corner>			   corners;
	int32_t						   side = 1;
	int32_t						   linked = -1;
	std::vector<LinkedObjectFacts> objects;
	std::map<uint32_t, float>	   ghosts; // object -> rotation
	uint32_t					   ghostsMade = 0;
};

// The service lambdas capture nothing, so they reach the current test's world through this
// pointer. It is valid from SetUp to TearDown.
DecalWorld *s_W = nullptr;

class GameMouseDecalsTest : public ::testing::Test {
protected:
	void SetUp() override {
		s_W = &w;
		// The tables are global and stay built, so the first test to run pays for them and the
		// later ones skip this.
		if ( !SinCosTablesBuilt() ) {
			BuildSinCosTables();
		}
		g_GameCommandQueue.Reset();
		GameMouseServices &m = g_GameMouseServices;
		m = GameMouseServices();
		m.getRenderSize = []( uint32_t &width, uint32_t &height ) {
			width = 1000;
			height = 800;
		};
		m.isPointerOverInterface = []( int32_t, int32_t ) { return s_W->overInterface; };
		m.isScriptCameraActive = [] { return s_W->scriptCamera; };
		GameMousePlacementServices &p = g_GameMousePlacementServices;
		p = GameMousePlacementServices();
		// The half size of 1.5 goes with the footprint width of 4 that the placement test expects.
		p.beginPreview = []( int32_t, float &half ) {
			half = 1.5f;
			return true;
		};
		p.pickTerrain = []( int32_t, int32_t, Q_Vector &at ) {
			at = s_W->ground;
			return true;
		};
		p.check = []( int32_t, const Q_Vector &, Q_Vector &, float ) { return true; };
		p.buildersReach = []( const Q_Vector & ) { return s_W->reach; };
		// A sloping ground: x = 30 gives 0.3. It differs from the z of 2 in the ground point, so a
		// test can tell a height looked up at a corner from one copied from the pointer.
		p.terrainHeight = []( float x, float ) { return x * 0.01f; };
		p.drawPreview = []( const Q_Vector &, float ) { s_W->previewDraws++; };
		GameMouseMarkerServices &d = g_GameMouseMarkerServices;
		d = GameMouseMarkerServices();
		// A spell without a radius gets 0 and leaves no trace in the records, so callers must
		// accept a missing decal.
		d.createDecal = []( int32_t kind, int32_t ) -> uint32_t {
			if ( kind == GameMouse::DECAL_SPELL && !s_W->spellRadius ) {
				return 0;
			}
			s_W->created.push_back( kind );
			return s_W->live[kind] = s_W->next++;
		};
		d.releaseDecal = []( int32_t kind, uint32_t h ) {
			s_W->released.push_back( h );
			s_W->live.erase( kind );
		};
		d.placeDecal = []( int32_t kind, uint32_t h, const Q_Vector &at, bool visible ) { s_W->lastPlaced[kind] = { h, at, visible }; };
		d.drawFootprint = []( uint32_t, const Q_Vector &, float rotation, float width, float ) {
			s_W->footprintDraws++;
			s_W->footprintRotation = rotation;
			s_W->footprintWidth = width;
		};
		d.groundPoint = []( int32_t, int32_t, Q_Vector &at ) {
			at = s_W->ground;
			return true;
		};
		d.syncSelectionHasUnits = [] { return s_W->syncUnits; };
		d.syncBuildingHasCatapult = [] { return s_W->catapult; };
		d.isPointVisible = []( float, float ) { return s_W->seen; };
		d.initCornerMarkers = [] { return true; };
		d.drawCornerMarker = []( int32_t side, int32_t model, const Q_Vector &at, float ) { s_W->corners.push_back( { side, model, at } ); };
		d.buildingSide = []( int32_t ) { return s_W->side; };
		d.linkedObjectType = []( int32_t ) { return s_W->linked; };
		// Stops at the caller's capacity and returns how many entries were written.
		d.listObjects = []( int32_t, LinkedObjectFacts *out, uint32_t capacity ) {
			uint32_t n = 0;
			for ( ; n < s_W->objects.size() && n < capacity; n++ ) {
				out[n] = s_W->objects[n];
			}
			return n;
		};
		d.showGhost = []( uint32_t object, int32_t, const Q_Vector &, float rotation ) {
			// Has to come before the assignment below, which creates the entry; afterwards a new
			// preview could not be told from an updated one.
			s_W->ghostsMade += s_W->ghosts.count( object ) == 0 ? 1u : 0u;
			s_W->ghosts[object] = rotation;
		};
		d.removeGhost = []( uint32_t object ) { s_W->ghosts.erase( object ); };
		g_GameMouse.Reset();
		// Puts the pointer inside the 1000 x 800 render area, after the reset so that the reset
		// cannot discard it.
		g_GameMouse.OnMouseMove( 500, 300 );
	}
	void TearDown() override {
		// Must come first: Reset gives decals back through releaseDecal, which writes through s_W,
		// so the services and the pointer still have to be in place.
		g_GameMouse.Reset();
		g_GameMouseServices = GameMouseServices();
		g_GameMousePlacementServices = GameMousePlacementServices();
		g_GameMouseMarkerServices = GameMouseMarkerServices();
		g_GameCommandQueue.Reset();
		s_W = nullptr;
	}
	// Advances the clock by 16 before the update, so the first frame runs at 1016 and time never
	// stands still between frames.
	void Frame() { g_GameMouse.Update( now += 16 ); }

	DecalWorld w;
	uint32_t   now = 1000;
};

TEST_F( GameMouseDecalsTest, TheGuardAndCatapultDecalsFollowThePointerWhileTheirModesRun ) {
	g_GameMouse.CreatePointerDecals();
	// The spell decal is absent because it is made later, when a spell is being targeted.
	EXPECT_EQ( w.created, ( std::vector<int32_t>{ GameMouse::DECAL_FOOTPRINT, GameMouse::DECAL_GUARD, GameMouse::DECAL_CATAPULT } ) );
	EXPECT_TRUE( g_GameMouse.HasCornerMarkers() );

	Frame();
	EXPECT_FALSE( w.lastPlaced[GameMouse::DECAL_GUARD].visible ) << "no mode: hidden";
	EXPECT_FALSE( w.lastPlaced[GameMouse::DECAL_CATAPULT].visible );

	struct Case {
		const char *what;
		int32_t		mode;
		void ( *set )( DecalWorld & );
		int32_t decal;
		bool	shown;
		int32_t modeAfter;
	};
	// Two kinds of hiding are told apart. The interface or unseen ground under the pointer hides
	// the decal but keeps the mode, while losing the units or the catapult ends the mode as well.
	const Case cases[] = {
		{ "guard mode", GameMouse::MODE_GUARD, []( DecalWorld & ) {}, GameMouse::DECAL_GUARD, true, GameMouse::MODE_GUARD },
		{ "guard over the interface", GameMouse::MODE_GUARD, []( DecalWorld &x ) { x.overInterface = true; }, GameMouse::DECAL_GUARD,
		  false, GameMouse::MODE_GUARD },
		{ "guard, the synchronised selection emptied", GameMouse::MODE_GUARD, []( DecalWorld &x ) { x.syncUnits = false; },
		  GameMouse::DECAL_GUARD, false, GameMouse::MODE_NONE },
		{ "catapult mode", GameMouse::MODE_CATAPULT, []( DecalWorld & ) {}, GameMouse::DECAL_CATAPULT, true, GameMouse::MODE_CATAPULT },
		{ "catapult over unseen ground", GameMouse::MODE_CATAPULT, []( DecalWorld &x ) { x.seen = false; }, GameMouse::DECAL_CATAPULT,
		  false, GameMouse::MODE_CATAPULT },
		{ "catapult over the interface", GameMouse::MODE_CATAPULT, []( DecalWorld &x ) { x.overInterface = true; },
		  GameMouse::DECAL_CATAPULT, false, GameMouse::MODE_CATAPULT },
		{ "catapult, the building lost it", GameMouse::MODE_CATAPULT, []( DecalWorld &x ) { x.catapult = false; },
		  GameMouse::DECAL_CATAPULT, false, GameMouse::MODE_NONE },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.what );
		// Undoes the change made by the case before, so that each case differs from the normal
		// world in one thing.
		w.overInterface = false;
		w.syncUnits = w.catapult = w.seen = true;
		c.set( w );
		g_GameMouse.SetMode( c.mode );
		// Forgets earlier placements, so the count below proves that this very frame placed the
		// decal, even when it is placed as hidden.
		w.lastPlaced.clear();
		Frame();
		ASSERT_EQ( w.lastPlaced.count( c.decal ), 1u );
		EXPECT_EQ( w.lastPlaced[c.decal].visible, c.shown );
		EXPECT_EQ( g_GameMouse.GetMode(), c.modeAfter );
		if ( c.shown ) {
			EXPECT_EQ( w.lastPlaced[c.decal].point.x, 30.0f ) << "under the pointer";
		}
	}

	// Called inside the test, ahead of the one in TearDown, so that the releases can still be
	// checked.
	g_GameMouse.Reset();
	EXPECT_EQ( w.released.size(), 3u ) << "a reset gives the three back";
	EXPECT_EQ( g_GameMouse.GetDecal( GameMouse::DECAL_GUARD ), 0u );
}

TEST_F( GameMouseDecalsTest, TheSpellRadiusDecalLivesWithTheSpellTargeting ) {
	g_GameMouse.BeginSpellTargeting( 3 );
	const uint32_t h = g_GameMouse.GetDecal( GameMouse::DECAL_SPELL );
	ASSERT_NE( h, 0u );
	Frame();
	EXPECT_TRUE( w.lastPlaced[GameMouse::DECAL_SPELL].visible );
	w.overInterface = true;
	Frame();
	EXPECT_FALSE( w.lastPlaced[GameMouse::DECAL_SPELL].visible );
	// Starts a second spell without ending the first. If the old decal were not released here, its
	// handle would be lost and the decal would stay in the world.
	g_GameMouse.BeginSpellTargeting( 4 );
	EXPECT_EQ( w.released, std::vector<uint32_t>{ h } ) << "another spell: the old decal goes first";
	g_GameMouse.EndSpellTargeting();
	EXPECT_EQ( w.released.size(), 2u );
	EXPECT_EQ( g_GameMouse.GetDecal( GameMouse::DECAL_SPELL ), 0u );

	w.spellRadius = false;
	g_GameMouse.BeginSpellTargeting( 5 );
	EXPECT_EQ( g_GameMouse.GetDecal( GameMouse::DECAL_SPELL ), 0u ) << "a spell without a radius shows none";
	// The missing decal does not stop the targeting itself.
	EXPECT_EQ( g_GameMouse.GetMode(), GameMouse::MODE_GLOBAL_SPELL );
}

TEST_F( GameMouseDecalsTest, TheFootprintAndCornerMarkersStandUnderAValidPlacement ) {
	g_GameMouse.CreatePointerDecals();
	w.side = 2;
	g_GameMouse.BeginPlacement( 6 );
	// Without a spin the angle would stay 0 and the sign check on the footprint's rotation would
	// prove nothing.
	g_GameMouse.SetPlacementSpin( true, true );
	Frame(); // the spin turns the placement a little
	ASSERT_TRUE( g_GameMouse.IsPlacementValid() );
	const float angle = g_GameMouse.GetPlacementAngle();
	ASSERT_NE( angle, 0.0f );

	g_GameMouse.DrawFootprintDecal();
	EXPECT_EQ( w.footprintDraws, 1u );
	EXPECT_FLOAT_EQ( w.footprintRotation, -angle ) << "the decal turns the other way";
	EXPECT_FLOAT_EQ( w.footprintWidth, 4.0f );

	g_GameMouse.DrawPlacementPreview();
	EXPECT_EQ( w.previewDraws, 1u );
	ASSERT_EQ( w.corners.size(), 4u );
	Q_Vector expected[4];
	GameMouse::CornerPoints( 4.0f, 4.0f, angle, g_GameMouse.GetPlacementPoint(), expected );
	for ( int32_t i = 0; i < 4; i++ ) {
		// The marker index is the side less one: side 2 gives 1. The first two corners use model 0
		// and the other two use model 1.
		EXPECT_EQ( w.corners[i].side, 1 ) << "side 2's pair";
		EXPECT_EQ( w.corners[i].model, i < 2 ? 0 : 1 );
		EXPECT_FLOAT_EQ( w.corners[i].point.x, expected[i].x );
		EXPECT_FLOAT_EQ( w.corners[i].point.z, expected[i].x * 0.01f ) << "on the terrain at the corner";
	}
	// A 4 by 4 footprint has its corners 2 away on both axes, so the distance is the square root
	// of 8, about 2.83, at any angle.
	EXPECT_NEAR( std::hypot( expected[0].x - 30.0f, expected[0].y - 40.0f ), std::sqrt( 8.0f ), 1e-4f );

	// The counts stay at 1 because both draw calls return without drawing while the script camera
	// runs.
	w.scriptCamera = true;
	g_GameMouse.DrawFootprintDecal();
	g_GameMouse.DrawPlacementPreview();
	EXPECT_EQ( w.footprintDraws, 1u ) << "nothing under the script camera";
	EXPECT_EQ( w.previewDraws, 1u );
	w.scriptCamera = false;

	// no builder reaches the point: invalid, cursor 32, no preview (the footprint still shows)
	w.reach = false;
	// Validity is worked out in the update, so a frame must pass before the change in reach shows.
	Frame();
	EXPECT_FALSE( g_GameMouse.IsPlacementValid() );
	EXPECT_EQ( g_GameMouse.GetCursorSet().GetKind(), 32 );
	// Removes the four markers of the valid placement; otherwise the check for none would fail on
	// old entries.
	w.corners.clear();
	g_GameMouse.DrawPlacementPreview();
	g_GameMouse.DrawFootprintDecal();
	EXPECT_EQ( w.previewDraws, 1u );
	EXPECT_TRUE( w.corners.empty() );
	EXPECT_EQ( w.footprintDraws, 2u );

	g_GameMouse.EndPlacement();
	g_GameMouse.DrawFootprintDecal();
	EXPECT_EQ( w.footprintDraws, 2u ) << "not while not placing";
}

TEST_F( GameMouseDecalsTest, EveryFreeDepositShowsAPreviewOfTheMine ) {
	// Any linked type will do here as long as it is not -1, which means there is none.
	w.linked = 9;
	auto object = []( uint32_t h, float x, bool destroyed, bool built ) {
		LinkedObjectFacts f;
		f.handle = h;
		f.position = Q_Vector( x, 10.0f, 0.0f, 0.0f );
		f.destroyed = destroyed;
		f.seenBuildingOn = built;
		return f;
	};
	// The same spot as object 4, which makes that one the deposit the building would stand on.
	w.ground = Q_Vector( 70.0f, 10.0f, 0.0f, 0.0f );
	w.objects = { object( 1, 50.0f, false, false ), object( 2, 60.0f, true, false ), object( 3, 65.0f, false, true ),
				  object( 4, 70.0f, false, false ), object( 5, 80.0f, false, false ) };
	g_GameMouse.BeginPlacement( 8 );
	Frame();
	// Of the five objects, 2 is destroyed, 3 is built on and 4 is under the pointer, which leaves
	// 1 and 5.
	EXPECT_EQ( w.ghosts.size(), 2u );
	EXPECT_EQ( w.ghosts.count( 1 ) + w.ghosts.count( 5 ), 2u ) << "destroyed, built on and the one under the pointer show none";

	g_GameMouse.SetPlacementSpin( true, true );
	// The change is picked up on the next frame: the list is read again and the preview on object
	// 1 is taken away.
	w.objects[0].seenBuildingOn = true; // a mine went up on the first deposit
	Frame();
	EXPECT_EQ( w.ghosts.count( 1 ), 0u );
	ASSERT_EQ( w.ghosts.count( 5 ), 1u );
	EXPECT_FLOAT_EQ( w.ghosts[5], g_GameMouse.GetPlacementAngle() ) << "turned with the placement";
	// Still one for object 1 and one for object 5. The second frame only turned the preview on 5
	// instead of making a new one.
	EXPECT_EQ( w.ghostsMade, 2u ) << "an existing preview is kept";

	// Ending the placement has to remove the remaining previews, or they would stay on the map
	// with nothing left to clear them.
	g_GameMouse.EndPlacement();
	EXPECT_TRUE( w.ghosts.empty() );
	EXPECT_EQ( g_GameMouse.GetGhostCount(), 0u );

	// The deposits are still listed, so the empty result comes from the missing link and not from
	// a lack of objects.
	w.linked = -1;
	g_GameMouse.BeginPlacement( 6 );
	Frame();
	EXPECT_TRUE( w.ghosts.empty() ) << "a type without a linked object shows none";
}

} // namespace
