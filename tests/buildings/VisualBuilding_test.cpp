#include <gtest/gtest.h>

#include <set>

#include "app/ObjectHandlePools.h"
#include "base/Q_Ray.h"
#include "buildings/VisualBuilding.h"
#include "buildings/PlacementSearch.h"
#include "buildings/VisualBuildingManager.h"
#include "tests/buildings/BuildingFixture.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/SpatialIndexes.h"
#include "world/VisualModel.h"

namespace {

// A drawn model with one hit box; counts its draws.
class RecordingModel : public VisualModel {
public:
	int32_t		  draws = 0;
	Q_OrientedBox box;
	float		  light = -1.0f;
	Q_Color		  diffuse;

	uint32_t CountCollisionBoxes( int32_t level ) const override { return level == 1 ? 1 : 0; }
	bool	 GetCollisionBox( int32_t, uint32_t, Q_OrientedBox &out ) const override {
		out = box;
		return true;
	}
	int32_t syncs = 0;
	bool	syncedPaused = false;

	void SyncAnimation( int32_t, int32_t, uint32_t, float, bool paused ) override {
		syncs++;
		syncedPaused = paused;
	}
	void SetFogBrightness( float f ) override { light = f; }
	void SetDiffuseColor( const Q_Color &c ) override { diffuse = c; }
	void Draw( const Q_Material * ) override { draws++; }
};

// What the fakes saw and answer.
struct DrawLog {
	float			   visibleFromX = 1000.0f; // the local player sees x >= this
	uint32_t		   nextDecal = 1;
	std::set<uint32_t> live;
	std::set<uint32_t> shown;
	std::set<uint32_t> released;
	int32_t			   groundType = 7;
};

DrawLog s_Draw;

VisualModel *CreateRecordingModel( int32_t, int32_t, bool ) {
	RecordingModel *m = new RecordingModel;
	m->box.center.Set( 0.0f, 0.0f, 1.0f );
	m->box.extents.Set( 1.0f, 1.0f, 1.0f );
	return m;
}

void InstallDrawFakes() {
	s_Draw = DrawLog();
	g_VisualModelServices.createModel = CreateRecordingModel;
	g_VisualModelServices.releaseModel = []( VisualModel *m ) { delete m; };
	BuildingDrawServices &d = g_BuildingDrawServices;
	d = {};
	d.isPointVisible = []( float x, float ) { return x >= s_Draw.visibleFromX; };
	d.getGroundDecalType = []( int32_t ) { return s_Draw.groundType; };
	d.getSideDecalTypes = []( int32_t, int32_t out[3] ) {
		out[0] = 30;
		out[1] = -1;
		out[2] = -1;
		return true;
	};
	d.createDecal = []( int32_t, uint32_t, int32_t, int32_t ) {
		const uint32_t h = s_Draw.nextDecal++;
		s_Draw.live.insert( h );
		return h;
	};
	d.resolveDecal = []( uint32_t h ) { return s_Draw.live.count( h ) != 0; };
	d.releaseDecal = []( uint32_t h ) {
		s_Draw.live.erase( h );
		s_Draw.released.insert( h );
	};
	d.showDecal = []( uint32_t h, bool on ) {
		if ( on ) {
			s_Draw.shown.insert( h );
		} else {
			s_Draw.shown.erase( h );
		}
	};
}

class VisualBuildings : public BuildingFixture {
protected:
	static constexpr int32_t ENEMY = 1;
	static constexpr int32_t OWN = 0;

	void SetUp() override {
		BuildingFixture::SetUp();
		ASSERT_TRUE( SetUpSpatialIndexes( 100.0f, 100.0f ) );
		g_ObjectHandlePools.Init();
		InstallDrawFakes();
		ASSERT_TRUE( g_VisualBuildingManager.Init() );
	}
	void TearDown() override {
		InView().RemoveAll();
		g_BuildingManager.Kill();
		g_VisualBuildingManager.Kill();
		ReleaseSpatialIndexes();
		g_ObjectHandlePools.Kill();
		g_VisualModelServices = {};
		g_BuildingDrawServices = {};
		BuildingFixture::TearDown();
	}

	static Q_List<void> &InView() { return g_ObjectVisibilityCuller.GetVisibleList( VisualBuildingManager::CULLER_SLOT ); }

	// The culler's answer for this frame: these images are in view.
	static void SetInView( std::initializer_list<VisualBuilding *> images ) {
		InView().RemoveAll();
		g_VisualBuildingManager.ClearInView();
		for ( VisualBuilding *v : images ) {
			InView().Append( static_cast<BaseObject *>( v ) );
			g_VisualBuildingManager.MarkInView( v );
		}
	}

	// A frame: update and every draw pass.
	static void Frame( uint32_t t ) {
		g_VisualBuildingManager.Update( t );
		for ( int32_t pass = 1; pass <= 6; pass++ ) {
			g_VisualBuildingManager.DrawPass( pass );
		}
	}

	static int32_t Draws( const VisualBuilding *v ) {
		const RecordingModel *m = static_cast<const RecordingModel *>( v->GetModel() );
		return m != nullptr ? m->draws : -1;
	}
};

} // namespace

// An enemy building placed in fog (the map origin unseen too) is not drawn until seen, then fades in over
// 1200 ms; the local player's own building is drawn at once without a fade.
TEST_F( VisualBuildings, EnemyInFogFadesInAtFirstSightOwnIsDrawnAtOnce ) {
	Building *enemy = Create( HALL, ENEMY, 1, 80.0f, 50.0f );
	Building *own = Create( HALL, OWN, 1, 20.0f, 50.0f );
	ASSERT_TRUE( enemy && own && enemy->visualBuilding && own->visualBuilding );
	VisualBuilding *e = enemy->visualBuilding, *o = own->visualBuilding;
	EXPECT_TRUE( e->FadesInOnReveal() );
	EXPECT_FALSE( o->FadesInOnReveal() );
	EXPECT_FLOAT_EQ( e->position.x, 80.0f );
	SetInView( { e, o } );

	Frame( 100 );
	EXPECT_FALSE( e->IsSeen() );
	EXPECT_EQ( Draws( e ), 0 );
	EXPECT_TRUE( o->IsSeen() );
	EXPECT_FALSE( o->IsFadingIn() );
	EXPECT_EQ( Draws( o ), 1 );

	s_Draw.visibleFromX = 50.0f;
	const struct {
		uint32_t t;
		float	 fade;
		bool	 fading;
	} steps[] = { { 1000, 0.0f, true }, { 1600, 0.5f, true }, { 2199, 1199.0f / 1200.0f, true }, { 2200, 1.0f, false } };
	for ( const auto &s : steps ) {
		Frame( s.t );
		EXPECT_TRUE( e->IsSeen() );
		EXPECT_NEAR( e->GetFade(), s.fade, 1e-6f ) << s.t;
		EXPECT_EQ( e->IsFadingIn(), s.fading ) << s.t;
		if ( s.fading ) {
			EXPECT_NEAR( e->GetDrawnAlpha(), s.fade, 1e-6f ) << s.t;
		}
	}
	EXPECT_EQ( Draws( e ), 4 );
}

// A building destroyed in sight keeps fading between 2000 and 4000 ms after destruction when the fog closes.
TEST_F( VisualBuildings, DestroyedInSightFadesOutUnderFog ) {
	s_Draw.visibleFromX = 50.0f;
	Building *b = Create( HALL, ENEMY, 1, 80.0f, 50.0f );
	ASSERT_TRUE( b && b->visualBuilding );
	VisualBuilding *v = b->visualBuilding;
	SetInView( { v } );
	Frame( 10 );
	Frame( 2000 ); // past the fade-in
	b->Kill();
	ASSERT_TRUE( b->IsDestroyed() );
	b->currentAnimation = 9; // the destruction animation
	const uint32_t t0 = b->GetStateTime();
	Frame( t0 + 100 );
	EXPECT_EQ( v->GetSeenState(), Building::STATE_DESTROYED );
	EXPECT_TRUE( v->NeedsTranslucentPass() );

	s_Draw.visibleFromX = 1000.0f;
	const struct {
		uint32_t dt;
		float	 alpha;
	} steps[] = { { 1500, 1.0f }, { 2000, 1.0f }, { 3000, 0.5f }, { 4000, 0.0f } };
	for ( const auto &s : steps ) {
		Frame( t0 + s.dt );
		EXPECT_NEAR( v->GetDrawnAlpha(), s.alpha, 1e-6f ) << s.dt;
	}
	EXPECT_FALSE( v->HitTestRay( Q_Ray( Q_Vector( 80.0f, 50.0f, 50.0f ), Q_Vector( 0.0f, 0.0f, -1.0f ) ) ) );
}

// Removal by what the local player sees: seen now goes at once; seen and hidden is remembered in the index
// under its slot until its place is seen; never seen is an orphan, kept without an entry until in sight.
TEST_F( VisualBuildings, RemovalLeavesRememberedAndOrphanImages ) {
	s_Draw.visibleFromX = 50.0f;
	Building *inSight = Create( HALL, ENEMY, 1, 60.0f, 50.0f );
	Building *hidden = Create( HALL, ENEMY, 1, 70.0f, 50.0f );
	Building *never = Create( HALL, ENEMY, 1, 10.0f, 50.0f );
	ASSERT_TRUE( inSight && hidden && never );
	VisualBuilding *a = inSight->visualBuilding, *h = hidden->visualBuilding, *n = never->visualBuilding;
	SetInView( { a, h, n } );
	Frame( 10 );
	ASSERT_TRUE( a->IsSeen() && h->IsSeen() && !n->IsSeen() );
	EXPECT_EQ( g_VisualBuildingManager.GetUsedCount(), 3u );

	inSight->Remove();
	EXPECT_EQ( g_VisualBuildingManager.GetUsedCount(), 2u );
	EXPECT_TRUE( a->IsReleased() );

	s_Draw.visibleFromX = 1000.0f;
	const uint32_t slot = h->GetHandle().GetSlot();
	hidden->Remove();
	never->Remove();
	EXPECT_EQ( g_VisualBuildingManager.GetUsedCount(), 2u );
	EXPECT_EQ( h->GetBuilding(), nullptr );
	EXPECT_TRUE( h->HasProximityEntry() );
	EXPECT_FALSE( n->HasProximityEntry() );
	EXPECT_EQ( g_VisualBuildingManager.GetBySlot( slot ), h );

	SetInView( { h, n } );
	Frame( 100 );
	EXPECT_EQ( g_VisualBuildingManager.GetUsedCount(), 2u );
	EXPECT_EQ( Draws( h ), 2 ); // still drawn as remembered
	EXPECT_EQ( Draws( n ), 0 );

	s_Draw.visibleFromX = 0.0f;
	Frame( 200 );
	EXPECT_EQ( g_VisualBuildingManager.GetUsedCount(), 0u );
	EXPECT_TRUE( h->IsReleased() && n->IsReleased() );
	EXPECT_FALSE( h->HasProximityEntry() );
}

// HideFogBuildings unsees hidden and remembered images and drops their decals; an image in sight is kept.
// The next reveal makes the ground decal again and fades in when the image was made unseen.
TEST_F( VisualBuildings, HideFogBuildings ) {
	s_Draw.visibleFromX = 50.0f;
	Building *inSight = Create( HALL, ENEMY, 1, 70.0f, 50.0f );
	s_Draw.visibleFromX = 1000.0f;
	Building *hidden = Create( HALL, ENEMY, 1, 60.0f, 50.0f );
	ASSERT_TRUE( inSight && hidden );
	VisualBuilding *a = inSight->visualBuilding, *h = hidden->visualBuilding;
	SetInView( { a, h } );
	s_Draw.visibleFromX = 50.0f;
	Frame( 10 );
	Frame( 5000 );
	ASSERT_TRUE( a->IsSeen() && h->IsSeen() && !h->IsFadingIn() );
	const uint32_t oldGround = h->GetGroundDecal();
	ASSERT_NE( oldGround, 0u );

	s_Draw.visibleFromX = 65.0f;
	g_VisualBuildingManager.HideFogBuildings();
	EXPECT_TRUE( a->IsSeen() );
	EXPECT_NE( a->GetGroundDecal(), 0u );
	EXPECT_FALSE( h->IsSeen() );
	EXPECT_TRUE( h->AreDecalsDropped() );
	EXPECT_EQ( h->GetGroundDecal(), 0u );
	EXPECT_EQ( s_Draw.released.count( oldGround ), 1u );
	const int32_t drawn = Draws( h );
	Frame( 6000 );
	EXPECT_EQ( Draws( h ), drawn );

	s_Draw.visibleFromX = 50.0f;
	Frame( 7000 );
	EXPECT_TRUE( h->IsSeen() );
	EXPECT_FALSE( h->AreDecalsDropped() );
	EXPECT_NE( h->GetGroundDecal(), 0u );
	EXPECT_EQ( s_Draw.shown.count( h->GetGroundDecal() ), 1u );
	EXPECT_TRUE( h->IsFadingIn() );
}

// Flashes dim from 1 to 1 - intensity and back within each period; an intensity above 0.9 still leaves 0.1.
TEST_F( VisualBuildings, FlashLevels ) {
	Building *b = Create( HALL, OWN, 1 );
	ASSERT_TRUE( b && b->visualBuilding );
	VisualBuilding *v = b->visualBuilding;
	const struct {
		float	 intensity;
		uint32_t t;
		float	 level;
		uint32_t count;
	} cases[] = { { 0.5f, 0, 1.0f, 3 }, { 0.5f, 250, 0.75f, 3 }, { 0.5f, 500, 0.5f, 3 }, { 0.5f, 1000, 1.0f, 3 }, { 0.5f, 1500, 0.5f, 2 }, { 0.5f, 2500, 0.5f, 1 }, { 0.5f, 3001, 1.0f, 0 }, { 0.95f, 500, 0.1f, 3 } };
	for ( const auto &c : cases ) {
		v->StartFlash( 1000, Q_Color( 1.0f, 0.0f, 0.0f, 1.0f ), 3, c.intensity, 0 );
		for ( uint32_t t = 0; t <= c.t; t += 100 ) {
			v->AdvanceFlash( t );
		}
		v->AdvanceFlash( c.t );
		EXPECT_NEAR( v->GetFlashLevel(), c.level, 1e-5f ) << c.intensity << " " << c.t;
		EXPECT_EQ( v->GetFlashCount(), c.count ) << c.intensity << " " << c.t;
	}
	v->StartFlash( 1000, Q_Color( 1.0f, 0.0f, 0.0f, 1.0f ), 3, 0.95f, 0 );
	EXPECT_FLOAT_EQ( v->GetFlashMinimum(), 0.1f );
	v->StartFlash( 1000, Q_Color( 1.0f, 0.0f, 0.0f, 1.0f ), 3, -1.0f, 0 );
	EXPECT_FLOAT_EQ( v->GetFlashMinimum(), 1.0f );
}

// The translucent pass, tested in order: unseen no, fading in, destroyed, then the building's fade.
TEST_F( VisualBuildings, TranslucentPassOrder ) {
	s_Draw.visibleFromX = 50.0f;
	Building *b = Create( HALL, ENEMY, 1, 80.0f, 50.0f );
	ASSERT_TRUE( b && b->visualBuilding );
	VisualBuilding *v = b->visualBuilding;
	SetInView( { v } );
	EXPECT_FALSE( v->NeedsTranslucentPass() ); // unseen
	Frame( 10 );
	EXPECT_TRUE( v->IsFadingIn() );
	EXPECT_TRUE( v->NeedsTranslucentPass() );
	Frame( 2000 );
	EXPECT_FALSE( v->NeedsTranslucentPass() ); // full fade alpha
	g_BuildingDrawServices.isAlwaysTranslucent = []( int32_t ) { return true; };
	EXPECT_TRUE( v->NeedsTranslucentPass() );
	g_BuildingDrawServices.isAlwaysTranslucent = nullptr;

	b->Kill(); // destroyed, but the image has not learnt it
	const uint32_t t0 = b->GetStateTime();
	g_VisualBuildingManager.SetFrameTime( t0 + 3000 );
	EXPECT_TRUE( v->NeedsTranslucentPass() ); // seen by the local player, fading
	s_Draw.visibleFromX = 1000.0f;
	EXPECT_FALSE( v->NeedsTranslucentPass() ); // hidden: its remembered state differs
	g_VisualBuildingManager.SetFrameTime( t0 + 1000 );
	EXPECT_FALSE( v->NeedsTranslucentPass() ); // fade alpha still 1
}

// Equal distances swap too: ties come out reversed; otherwise nearest first.
TEST_F( VisualBuildings, ShellSortOrder ) {
	VisualBuilding *p = g_VisualBuildingManager.GetBySlot( 0 );
	const struct {
		std::vector<float> keys;
		std::vector<int>   order;
	} cases[] = {
		{ { 1.0f, 1.0f }, { 1, 0 } },
		{ { 1.0f, 1.0f, 1.0f }, { 2, 1, 0 } },
		{ { 3.0f, 1.0f, 2.0f, 0.5f, 9.0f }, { 3, 1, 2, 0, 4 } },
		{ {}, {} },
		{ { 4.0f }, { 0 } },
	};
	for ( const auto &c : cases ) {
		std::vector<VisualBuilding *> items;
		std::vector<float>			  keys = c.keys;
		for ( size_t i = 0; i < keys.size(); i++ ) {
			items.push_back( p + i );
		}
		VisualBuildingManager::ShellSort( items.data(), keys.data(), static_cast<uint32_t>( keys.size() ) );
		for ( size_t i = 0; i < c.order.size(); i++ ) {
			EXPECT_EQ( items[i] - p, c.order[i] ) << c.keys.size() << " at " << i;
		}
	}
}

// The opaque pass is drawn nearest the eye first.
TEST_F( VisualBuildings, OpaquePassNearestFirst ) {
	Building *far = Create( HALL, OWN, 1, 90.0f, 50.0f );
	Building *near = Create( HALL, OWN, 1, 10.0f, 50.0f );
	ASSERT_TRUE( far && near );
	SetInView( { far->visualBuilding, near->visualBuilding } );
	g_BuildingDrawServices.getCameraEye = []( Q_Vector &eye ) {
		eye.Set( 0.0f, 50.0f, 10.0f );
		return true;
	};
	Frame( 10 );
	ASSERT_EQ( g_VisualBuildingManager.GetOpaqueCount(), 2u );
	EXPECT_EQ( g_VisualBuildingManager.GetOpaqueDraw()[0], near->visualBuilding );
	EXPECT_EQ( g_VisualBuildingManager.GetOpaqueDraw()[1], far->visualBuilding );
}

// The mouse ray picks only seen images in view; boxes sunk more than 0.5 below the ground do not count.
TEST_F( VisualBuildings, PickByRay ) {
	Building *b = Create( HALL, ENEMY, 1, 80.0f, 50.0f );
	ASSERT_TRUE( b && b->visualBuilding );
	VisualBuilding *v = b->visualBuilding;
	const Q_Ray		down( Q_Vector( 80.0f, 50.0f, 50.0f ), Q_Vector( 0.0f, 0.0f, -1.0f ) );
	SetInView( { v } );
	Frame( 10 );
	EXPECT_FALSE( v->IsSeen() );
	EXPECT_TRUE( v->HitTestRay( down ) );
	EXPECT_EQ( g_VisualBuildingManager.PickByRay( down ), nullptr );
	s_Draw.visibleFromX = 50.0f;
	Frame( 20 );
	EXPECT_EQ( g_VisualBuildingManager.PickByRay( down ), v );
	SetInView( {} );
	EXPECT_EQ( g_VisualBuildingManager.PickByRay( down ), nullptr );

	// The box top is at z 2: ground 2.4 still counts, 2.6 does not.
	const struct {
		float ground;
		bool  hit;
	} cases[] = { { 0.0f, true }, { 2.4f, true }, { 2.6f, false } };
	for ( const auto &c : cases ) {
		static float s_Ground;
		s_Ground = c.ground;
		g_BuildingServices.getTerrainHeight = []( float, float ) { return s_Ground; };
		EXPECT_EQ( v->HitTestRay( down ), c.hit ) << c.ground;
	}
}

// A full pool gives no image: the building exists and shows nothing.
TEST_F( VisualBuildings, FullPoolGivesNoImage ) {
	for ( uint32_t i = 0; i < VisualBuildingManager::POOL_SIZE; i++ ) {
		ASSERT_NE( g_VisualBuildingManager.CreateForBuilding( nullptr ), nullptr ) << i;
	}
	EXPECT_EQ( g_VisualBuildingManager.CreateForBuilding( nullptr ), nullptr );
	Building *b = Create( HALL, OWN, 1 );
	ASSERT_NE( b, nullptr );
	EXPECT_EQ( b->visualBuilding, nullptr );
	b->Remove();
	g_VisualBuildingManager.Reset();
	EXPECT_EQ( g_VisualBuildingManager.GetFreeCount(), VisualBuildingManager::POOL_SIZE );
	EXPECT_EQ( g_VisualBuildingManager.ClaimSlot( 7 ), g_VisualBuildingManager.GetBySlot( 7 ) );
	EXPECT_EQ( g_VisualBuildingManager.ClaimSlot( 7 ), nullptr );
	EXPECT_EQ( g_VisualBuildingManager.ClaimSlot( 500 ), nullptr );
}

// Build-radius circles: only the local player's own buildings whose type has a radius; shown with the switch.
// A decal that no longer resolves is forgotten at the next update.
TEST_F( VisualBuildings, BuildRadiusAndStaleDecals ) {
	buildingTypes[HALL].field73 = 12;
	Building *own = Create( HALL, OWN, 1, 20.0f, 50.0f );
	Building *enemy = Create( HALL, ENEMY, 1, 80.0f, 50.0f );
	Building *plain = Create( BIG, OWN, 1, 30.0f, 50.0f );
	ASSERT_TRUE( own && enemy && plain );
	VisualBuilding *o = own->visualBuilding;
	EXPECT_NE( o->GetBuildRadiusDecal(), 0u );
	EXPECT_EQ( enemy->visualBuilding->GetBuildRadiusDecal(), 0u );
	EXPECT_EQ( plain->visualBuilding->GetBuildRadiusDecal(), 0u );
	EXPECT_EQ( s_Draw.shown.count( o->GetBuildRadiusDecal() ), 0u );
	g_VisualBuildingManager.SetBuildRadiusShown( true );
	EXPECT_EQ( s_Draw.shown.count( o->GetBuildRadiusDecal() ), 1u );
	SetInView( { o } );
	Frame( 10 );
	EXPECT_EQ( s_Draw.shown.count( o->GetBuildRadiusDecal() ), 1u );
	g_VisualBuildingManager.SetBuildRadiusShown( false );
	EXPECT_EQ( s_Draw.shown.count( o->GetBuildRadiusDecal() ), 0u );

	s_Draw.live.erase( o->GetGroundDecal() ); // the decal pool reused the slot
	Frame( 20 );
	EXPECT_EQ( o->GetGroundDecal(), 0u );
	EXPECT_NE( o->GetBuildRadiusDecal(), 0u );
}

// A building that changes type and owner in place gives its image the new type, owner and ground decal.
TEST_F( VisualBuildings, MorphTakesTheNewTypeAndOwner ) {
	Building *b = Create( HALL, ENEMY, 1, 80.0f, 50.0f );
	ASSERT_TRUE( b && b->visualBuilding );
	VisualBuilding *v = b->visualBuilding;
	const uint32_t	oldGround = v->GetGroundDecal();
	ASSERT_NE( oldGround, 0u );
	b->ChangeTypeAndPlayer( BIG, OWN, false );
	EXPECT_EQ( b->visualBuilding, v );
	EXPECT_EQ( v->GetBuildingType(), BIG );
	EXPECT_EQ( v->GetOwner(), OWN );
	EXPECT_EQ( s_Draw.released.count( oldGround ), 1u );
	EXPECT_NE( v->GetGroundDecal(), 0u );
	EXPECT_NE( v->GetModel(), nullptr );
	EXPECT_TRUE( v->IsVisibleToLocalPlayer() );
}

namespace {

std::vector<std::pair<int32_t, bool>> s_Markers; // marker index, model B
std::vector<bool>					  s_Bars;	 // with progress
Building							 *s_Selected = nullptr;
Building							 *s_Hovered = nullptr;
bool								  s_HoveredSeen = true;

void InstallOverlayFakes() {
	s_Markers.clear();
	s_Bars.clear();
	s_Selected = s_Hovered = nullptr;
	s_HoveredSeen = true;
	BuildingDrawServices &d = g_BuildingDrawServices;
	d.getSelectedBuilding = [] { return s_Selected; };
	d.getHoveredBuilding = [] { return s_Hovered; };
	d.isBuildingVisible = []( const Building * ) { return s_HoveredSeen; };
	d.drawMarker = []( int32_t index, bool modelB, const Q_Vector &, const Q_Quaternion &, const Q_Color &, uint32_t ) {
		s_Markers.push_back( { index, modelB } );
	};
	d.addStatusBar = []( const Q_OrientedBox &, float, float, bool withProgress, float, bool ) { s_Bars.push_back( withProgress ); };
}

} // namespace

// Markers follow the side of the building's type whoever owns it: selected 1 or 3, hovered 0 or 2 only while
// seen, none for another side; each pair is two corners of model A and two of model B.
TEST_F( VisualBuildings, SelectionMarkersBySide ) {
	InstallOverlayFakes();
	buildingTypes[BIG].field5 = 2;
	buildingTypes[TOWER].field5 = 3;
	Building *side1 = Create( HALL, ENEMY, 1, 20.0f, 50.0f );
	Building *side2 = Create( BIG, OWN, 1, 40.0f, 50.0f );
	Building *other = Create( TOWER, OWN, 1, 60.0f, 50.0f );
	ASSERT_TRUE( side1 && side2 && other );
	const struct {
		Building			*selected;
		Building			*hovered;
		bool				 hoveredSeen;
		std::vector<int32_t> indexes;
	} cases[] = {
		{ side1, nullptr, true, { 1, 1, 1, 1 } },
		{ side2, side1, true, { 3, 3, 3, 3, 0, 0, 0, 0 } },
		{ nullptr, side2, true, { 2, 2, 2, 2 } },
		{ nullptr, side2, false, {} },
		{ other, other, true, {} },
	};
	for ( const auto &c : cases ) {
		s_Markers.clear();
		s_Selected = c.selected;
		s_Hovered = c.hovered;
		s_HoveredSeen = c.hoveredSeen;
		g_VisualBuildingManager.DrawSelectionMarkers();
		ASSERT_EQ( s_Markers.size(), c.indexes.size() );
		for ( size_t i = 0; i < s_Markers.size(); i++ ) {
			EXPECT_EQ( s_Markers[i].first, c.indexes[i] ) << i;
			EXPECT_EQ( s_Markers[i].second, i % 4 >= 2 ) << i;
		}
	}
}

// Status bars only for highlighted buildings in sight that are not destroyed; the production bar for the
// local player's busy queue is a separate case of the overlay.
TEST_F( VisualBuildings, StatusBarsOfHighlightedBuildings ) {
	InstallOverlayFakes();
	s_Draw.visibleFromX = 50.0f;
	Building *lit = Create( HALL, ENEMY, 1, 80.0f, 50.0f );
	Building *dim = Create( HALL, ENEMY, 1, 70.0f, 50.0f );
	Building *hidden = Create( HALL, ENEMY, 1, 20.0f, 50.0f );
	ASSERT_TRUE( lit && dim && hidden );
	lit->highlight = 0.5f;
	dim->highlight = 1e-9f;
	hidden->highlight = 1.0f;
	SetInView( { lit->visualBuilding, dim->visualBuilding, hidden->visualBuilding } );
	g_VisualBuildingManager.DrawStatusBars();
	EXPECT_EQ( s_Bars, ( std::vector<bool>{ false } ) );

	s_Bars.clear();
	lit->Kill();
	lit->currentAnimation = 9; // the destruction animation teaches the image the state
	g_VisualBuildingManager.Update( lit->GetStateTime() + 10 );
	ASSERT_EQ( lit->visualBuilding->GetSeenState(), Building::STATE_DESTROYED );
	g_VisualBuildingManager.DrawStatusBars();
	EXPECT_TRUE( s_Bars.empty() );
}

// The image holds its model while the building's animation is paused or stopped, and runs it again with it.
TEST_F( VisualBuildings, TheImageMirrorsAPausedAnimation ) {
	s_Draw.visibleFromX = 0.0f;
	Building *b = Create( HALL, OWN, 1, 60.0f, 50.0f );
	ASSERT_NE( b, nullptr );
	VisualBuilding *v = b->visualBuilding;
	SetInView( { v } );
	Frame( 10 );
	const RecordingModel *m = static_cast<const RecordingModel *>( v->GetModel() );
	ASSERT_NE( m, nullptr );
	EXPECT_FALSE( v->IsModelPaused() );

	static_cast<FakeModel *>( b->GetModelInstance() )->paused = true;
	ASSERT_TRUE( b->IsAnimationPaused() );
	const int32_t syncs = m->syncs;
	Frame( 20 );
	EXPECT_EQ( m->syncs, syncs + 1 );
	EXPECT_TRUE( m->syncedPaused );
	EXPECT_TRUE( v->IsModelPaused() );
	Frame( 30 );
	EXPECT_EQ( m->syncs, syncs + 1 ) << "nothing changed";

	FakeModel *model = static_cast<FakeModel *>( b->GetModelInstance() );
	model->paused = false;
	Frame( 40 );
	EXPECT_FALSE( m->syncedPaused );
	EXPECT_FALSE( v->IsModelPaused() );
	model->playing = false;
	Frame( 50 );
	EXPECT_TRUE( m->syncedPaused ) << "a stopped animation holds the model too";
}

// What the mouse's local placement test reads of the images: a living building's seen image with its footprint,
// and a remembered image, kept under its slot with the footprint of the building that is gone.
TEST_F( VisualBuildings, ImagesAnswerThePlacementTestWithTheirFootprints ) {
	const PlacementSearchServices saved = g_PlacementSearchServices;
	InstallPlacementSearchServices();
	s_Draw.visibleFromX = 50.0f;
	Building *hidden = Create( HALL, ENEMY, 1, 70.0f, 50.0f );
	Building *unseen = Create( HALL, ENEMY, 1, 10.0f, 50.0f );
	ASSERT_TRUE( hidden && unseen );
	VisualBuilding *h = hidden->visualBuilding;
	SetInView( { h, unseen->visualBuilding } );
	Frame( 10 );

	PlacementBuilding pb;
	ASSERT_TRUE( g_PlacementSearchServices.getBuilding( hidden->GetHandle().GetSlot(), pb ) );
	EXPECT_TRUE( pb.hasImage && pb.imageSeen );
	EXPECT_FLOAT_EQ( pb.imageBox.center.x, 70.0f );
	EXPECT_FLOAT_EQ( pb.imageBox.extents.y, 3.0f );
	ASSERT_TRUE( g_PlacementSearchServices.getBuilding( unseen->GetHandle().GetSlot(), pb ) );
	EXPECT_TRUE( pb.hasImage );
	EXPECT_FALSE( pb.imageSeen );

	s_Draw.visibleFromX = 1000.0f;
	const uint32_t slot = h->GetHandle().GetSlot();
	hidden->Remove();
	ASSERT_TRUE( h->HasProximityEntry() );
	PlacementRememberedBuilding r;
	ASSERT_TRUE( g_PlacementSearchServices.getRememberedBuilding( slot, r ) );
	EXPECT_EQ( r.owner, ENEMY );
	EXPECT_FLOAT_EQ( r.box.center.x, 70.0f );
	EXPECT_FLOAT_EQ( r.box.center.y, 50.0f );
	EXPECT_FLOAT_EQ( r.box.extents.x, 2.0f );
	EXPECT_FALSE( g_PlacementSearchServices.getRememberedBuilding( VisualBuildingManager::POOL_SIZE - 1, r ) ) << "a free slot";
	g_PlacementSearchServices = saved;
}
