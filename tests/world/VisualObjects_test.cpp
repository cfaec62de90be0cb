#include <gtest/gtest.h>

#include <vector>

#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/ObjectHandlePools.h"
#include "base/Q_Ray.h"
#include "base/Q_SinTable.h"
#include "terrain/UnitInfluenceGrid.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/PlayerManager.h"
#include "world/VisualModel.h"
#include "world/VisualObject.h"
#include "world/VisualObjectManager.h"
#include "world/VisualObjectSetUp.h"
#include "world/WorldModel.h"

namespace {

struct DrawRecord {
	const VisualModel *model;
	float			   alpha;
	const Q_Material  *material;
};

std::vector<DrawRecord> s_Draws;

// A drawn model with one selection box and one hit box around its origin, two bones (the second flagged
// for the ground) and a record of what it was handed.
class FakeVisualModel : public VisualModel {
public:
	int32_t	 resource;
	Q_Color	 diffuse;
	float	 fogBrightness = -1.0f;
	float	 tint = -1.0f;
	bool	 frozen = false;
	int32_t	 boneVisits = 0;
	float	 snapOffsets[2] = { 0.0f, 0.0f };
	uint32_t snapFlags[2] = { 0u, VisualObject::GROUND_SNAP_BONE };
	float	 boxZ = 1.0f;

	explicit FakeVisualModel( int32_t r ) : resource( r ) {}
	void SetDiffuseColor( const Q_Color &c ) override { diffuse = c; }
	void SetFogBrightness( float f ) override { fogBrightness = f; }
	void SetTintAlpha( float a ) override { tint = a; }
	void FreezeMeshes( bool on ) override { frozen = on; }
	bool AreMeshesFrozen() const override { return frozen; }
	void ForEachBone( VisualModelBoneVisitor &v ) override {
		boneVisits++;
		for ( int i = 0; i < 2; i++ ) {
			snapOffsets[i] = v.Visit( snapFlags[i], Q_Vector( 10.0f, 10.0f, 1.0f ) );
		}
	}
	uint32_t CountCollisionBoxes( int32_t level ) const override { return level == 1 || level == 4 ? 1u : 0u; }
	bool	 GetCollisionBox( int32_t level, uint32_t i, Q_OrientedBox &out ) const override {
		if ( i != 0 || ( level != 1 && level != 4 ) ) {
				return false;
		}
		out = Q_OrientedBox( Q_Vector( 0.0f, 0.0f, boxZ ), Q_Vector( 1.0f, 1.0f, 1.0f ) );
		return true;
	}
	void Draw( const Q_Material *m ) override { s_Draws.push_back( { this, diffuse.GetAlpha(), m } ); }
};

bool	 s_Visible;
bool	 s_PositionVisible;
int32_t	 s_HostState;
uint32_t s_Now;
Q_Vector s_Eye;

constexpr int32_t PLAIN = 3;
constexpr int32_t CLEAR = 4; // always transparent
constexpr int32_t SWAY = 5;	 // sways
constexpr int32_t SNAP = 6;	 // ground snap
constexpr int32_t SEPARATE = 7;
constexpr int32_t FOGGED = 8;

class VisualObjects : public ::testing::Test {
protected:
	void SetUp() override {
		BuildSinCosTables();
		g_GameOptions.gameType = 2;
		g_GameSetup.ResetSlots();
		g_PlayerManager.Kill();
		ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
		g_ObjectHandlePools.Init();
		ASSERT_TRUE( g_ObjectManager.Init() );
		ASSERT_TRUE( g_VisualObjectManager.Init() );
		s_Draws.clear();
		s_Visible = true;
		s_PositionVisible = true;
		s_HostState = -1;
		s_Now = 0;
		s_Eye = Q_Vector( 0.0f, 0.0f, 0.0f );
		g_ObjectServices = {};
		g_WorldModelServices = {};
		// Map objects take model 100 from set 0; their companions draw it through the fake.
		const ObjectModelSet set = { { 100, -1, -1, -1, -1, -1, -1, -1, -1, -1 }, { 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 } };
		DefineObjectModelSet( 0, &set );
		g_WorldModelServices.createModel = []( int32_t ) -> WorldModel * { return new WorldModel(); };
		g_WorldModelServices.releaseModel = []( WorldModel *m ) { delete m; };
		g_VisualModelServices.createModel = []( int32_t r, int32_t, bool ) -> VisualModel * {
			return new FakeVisualModel( r );
		};
		g_VisualModelServices.releaseModel = []( VisualModel *m ) { delete m; };
		SetUpVisualObjectHooks();

		VisualObjectServices &s = g_VisualObjectServices;
		s = {};
		s.isVisibleToLocalPlayer = []( const VisualObject * ) { return s_Visible; };
		s.isObjectPositionVisible = []( const Object * ) { return s_PositionVisible; };
		s.getHostBuildingState = []( const Object * ) { return s_HostState; };
		s.getGameTime = [] { return s_Now; };
		s.getWorldWidth = [] { return 256.0f; };
		s.getWorldDepth = [] { return 128.0f; };
		s.getCameraEye = []( Q_Vector &eye ) {
			eye = s_Eye;
			return true;
		};

		for ( int32_t t : { PLAIN, CLEAR, SWAY, SNAP, SEPARATE, FOGGED } ) {
			ObjectTypeValues v = MakeObjectTypeValues();
			v.modelSet = 0;
			v.destroyable = true;
			v.removalTimeMs = 100000;
			v.alwaysTransparent = t == CLEAR;
			v.sway = t == SWAY;
			v.swayMass = 1.0f;
			v.swaySpring = 2.0f;
			v.swayDamping = 1.0f;
			v.groundSnap = t == SNAP;
			v.separateList = t == SEPARATE;
			v.perVertexFog = t == FOGGED;
			DefineObjectType( t, &v );
		}
	}
	void TearDown() override {
		g_VisualObjectManager.Kill();
		g_ObjectManager.Kill();
		SetDownVisualObjectHooks();
		g_ObjectVisibilityCuller.GetVisibleList( VisualObjectManager::CULLER_SLOT ).RemoveAll();
		ClearObjectTypes();
		g_ObjectHandlePools.Kill();
		g_WorldModelServices = {};
		g_VisualModelServices = {};
		g_VisualObjectServices = {};
		g_ObjectServices = {};
		g_PlayerManager.Kill();
		g_GameSetup.ResetSlots();
		g_GameOptions.gameType = 0;
		g_UnitInfluenceGrid.Clear( 0.0f, 0.0f );
	}
	static Object *Make( int32_t type, float x = 10.0f, float y = 10.0f ) {
		return g_ObjectManager.CreateObject( type, 9, Q_Vector( x, y, 0.0f ), Q_Quaternion() );
	}
	static VisualObject	   *CompanionOf( const Object *o ) { return static_cast<VisualObject *>( o->GetCompanion() ); }
	static FakeVisualModel *ModelOf( const VisualObject *v ) { return static_cast<FakeVisualModel *>( v->GetModel() ); }
	static void				MakeVisible( VisualObject *v ) {
					g_ObjectVisibilityCuller.GetVisibleList( VisualObjectManager::CULLER_SLOT ).Append( static_cast<BaseObject *>( v ) );
	}
	static void DrawFrame( uint32_t t ) {
		g_VisualObjectManager.UpdateVisible( t );
		g_VisualObjectManager.FileForDrawing();
		for ( int32_t list = 1; list <= 5; list++ ) {
			g_VisualObjectManager.DrawList( list );
		}
	}
};

} // namespace

// A companion created where the local player cannot see stays undrawn; once its place is visible it is
// shown and fades in from 0 to 1 over 1200 ms in the transparent pass.
TEST_F( VisualObjects, HiddenAtCreationFadesIn ) {
	s_Visible = false;
	s_PositionVisible = false;
	Object *o = Make( PLAIN );
	ASSERT_NE( o, nullptr );
	VisualObject *v = CompanionOf( o );
	ASSERT_NE( v, nullptr );
	EXPECT_TRUE( v->WasHiddenAtCreation() );
	EXPECT_EQ( v->GetHandle().GetKind(), static_cast<uint32_t>( OBJECT_KIND_VISUAL_OBJECT ) );
	MakeVisible( v );

	DrawFrame( 1000 );
	EXPECT_FALSE( v->IsShown() );
	EXPECT_TRUE( s_Draws.empty() );

	s_Visible = s_PositionVisible = true;
	DrawFrame( 2000 );
	EXPECT_TRUE( v->IsShown() );
	EXPECT_TRUE( v->IsFadingIn() );
	ASSERT_EQ( s_Draws.size(), 1u );
	EXPECT_FLOAT_EQ( s_Draws[0].alpha, 0.0f );

	struct {
		uint32_t t;
		float	 alpha;
		bool	 fading;
	} const steps[] = { { 2300, 0.25f, true }, { 2600, 0.5f, true }, { 3199, 1199.0f / 1200.0f, true }, { 3200, 1.0f, false } };
	for ( const auto &s : steps ) {
		s_Draws.clear();
		DrawFrame( s.t );
		EXPECT_FLOAT_EQ( v->GetFadeAlpha(), s.alpha ) << s.t;
		EXPECT_EQ( v->IsFadingIn(), s.fading ) << s.t;
		ASSERT_EQ( s_Draws.size(), 1u );
	}
	// Done fading: drawn opaque at full alpha.
	EXPECT_FLOAT_EQ( s_Draws[0].alpha, 1.0f );

	// A companion created in sight is shown at once without a fade.
	Object		 *seen = Make( PLAIN, 30.0f, 30.0f );
	VisualObject *w = CompanionOf( seen );
	EXPECT_FALSE( w->WasHiddenAtCreation() );
	MakeVisible( w );
	DrawFrame( 4000 );
	EXPECT_TRUE( w->IsShown() );
	EXPECT_FALSE( w->IsFadingIn() );
}

// The death animation's end starts a 2000 ms fade-out; a companion the local player does not see keeps
// its alpha.
TEST_F( VisualObjects, FadeOutAfterDeathAnimation ) {
	Object		 *o = Make( PLAIN );
	VisualObject *v = CompanionOf( o );
	MakeVisible( v );
	DrawFrame( 100 );
	ASSERT_TRUE( v->IsShown() );
	o->Kill();
	g_ObjectManager.Update( 1000 );
	ASSERT_EQ( o->GetDeathAnimationEnd(), 1000u );

	struct {
		uint32_t t;
		float	 alpha;
	} const steps[] = { { 1000, 1.0f }, { 1500, 0.75f }, { 2000, 0.5f }, { 3000, 0.0f }, { 3500, 0.0f } };
	for ( const auto &s : steps ) {
		DrawFrame( s.t );
		EXPECT_FLOAT_EQ( v->GetFadeAlpha(), s.alpha ) << s.t;
		EXPECT_TRUE( v->NeedsTransparentPass() );
	}

	Object		 *other = Make( PLAIN, 40.0f, 40.0f );
	VisualObject *w = CompanionOf( other );
	MakeVisible( w );
	DrawFrame( 4000 );
	other->Kill();
	g_ObjectManager.Update( 5000 );
	s_Visible = s_PositionVisible = false;
	DrawFrame( 6000 );
	EXPECT_FLOAT_EQ( w->GetFadeAlpha(), 1.0f );
}

// The flash factor falls to the minimum (1 - strength, at least 0.1) at half a period and returns to 1;
// after its count of periods the flash ends at factor 1.
TEST_F( VisualObjects, FlashFactor ) {
	VisualObject *v = CompanionOf( Make( PLAIN ) );
	struct {
		float strength;
		float minimum;
	} const cases[] = { { 0.95f, 0.1f }, { 0.5f, 0.5f }, { 0.0f, 1.0f }, { 2.0f, 0.1f } };
	for ( const auto &c : cases ) {
		s_Now = 1000;
		v->Flash( 400, Q_Color( 1.0f, 0.0f, 0.0f ), 3, c.strength );
		EXPECT_FLOAT_EQ( v->GetFlashMinimum(), c.minimum ) << c.strength;
		v->AdvanceFlash( 1200 );
		EXPECT_FLOAT_EQ( v->GetFlashFactor(), c.minimum ) << c.strength;
		v->AdvanceFlash( 1100 );
		EXPECT_FLOAT_EQ( v->GetFlashFactor(), c.minimum + ( 1.0f - c.minimum ) * 0.5f ) << c.strength;
	}
	s_Now = 0;
	v->Flash( 400, Q_Color( 1.0f, 0.0f, 0.0f ), 3, 0.5f );
	const uint32_t ends[] = { 401, 802, 1203 };
	for ( uint32_t i = 0; i < 3; i++ ) {
		EXPECT_TRUE( v->IsFlashing() );
		v->AdvanceFlash( ends[i] );
	}
	EXPECT_FALSE( v->IsFlashing() );
	EXPECT_FLOAT_EQ( v->GetFlashFactor(), 1.0f );
}

// Transparent pass: alpha at most 0.5 under a host building the local player sees, untouched under one it
// does not see; the flash factor replaces the alpha and the opaque pass takes the flash colour.
TEST_F( VisualObjects, TransparentAlphaRules ) {
	VisualObject *v = CompanionOf( Make( CLEAR ) );
	MakeVisible( v );
	DrawFrame( 100 );
	ASSERT_TRUE( v->IsShown() );
	struct {
		int32_t host;
		float	alpha;
	} const cases[] = { { -1, 1.0f }, { 0, 1.0f }, { 1, 0.5f } };
	for ( const auto &c : cases ) {
		s_HostState = c.host;
		v->Draw( true, nullptr );
		EXPECT_FLOAT_EQ( v->GetDrawnAlpha(), c.alpha ) << c.host;
	}
	s_HostState = -1;
	s_Now = 100;
	v->Flash( 400, Q_Color( 0.0f, 1.0f, 0.0f ), 1, 0.5f );
	v->AdvanceFlash( 300 );
	v->Draw( true, nullptr );
	EXPECT_FLOAT_EQ( v->GetDrawnAlpha(), 0.5f );
	v->Draw( false, nullptr );
	EXPECT_EQ( v->GetDrawnColor().value, Q_Color( 0.0f, 1.0f, 0.0f ).value );

	// Hidden companions draw nothing.
	s_Draws.clear();
	v->SetHidden( true );
	v->Draw( true, nullptr );
	EXPECT_TRUE( s_Draws.empty() );
}

// Positions are clamped into the map by 0.01 on x and y; z stays.
TEST_F( VisualObjects, PositionClamp ) {
	VisualObject *v = CompanionOf( Make( PLAIN ) );
	struct {
		float x, y, ex, ey;
	} const cases[] = { { 0.0f, 0.0f, 0.01f, 0.01f },
						{ 256.0f, 128.0f, 255.99f, 127.99f },
						{ -5.0f, 500.0f, 0.01f, 127.99f },
						{ 40.0f, 50.0f, 40.0f, 50.0f } };
	for ( const auto &c : cases ) {
		v->SetPosition( Q_Vector( c.x, c.y, 7.0f ) );
		EXPECT_FLOAT_EQ( v->position.x, c.ex ) << c.x;
		EXPECT_FLOAT_EQ( v->position.y, c.ey ) << c.y;
		EXPECT_FLOAT_EQ( v->position.z, 7.0f );
	}
}

// With all 2500 companions in use the next request gets none; a released slot goes to the end of the free
// list and comes back with a new generation.
TEST_F( VisualObjects, PoolExhaustionAndReleaseOrder ) {
	Object *o = Make( PLAIN );
	ASSERT_EQ( g_VisualObjectManager.GetUsedCount(), 1u );
	std::vector<VisualObject *> made;
	while ( VisualObject *v = g_VisualObjectManager.CreateForObject( o ) ) {
		made.push_back( v );
	}
	EXPECT_EQ( g_VisualObjectManager.GetUsedCount(), VisualObjectManager::POOL_SIZE );
	EXPECT_EQ( g_VisualObjectManager.CreateForObject( o ), nullptr );

	// A map object made with a full pool has no companion and is otherwise the same.
	Object *bare = Make( PLAIN, 50.0f, 50.0f );
	ASSERT_NE( bare, nullptr );
	EXPECT_EQ( bare->GetCompanion(), nullptr );
	EXPECT_EQ( bare->GetHealth(), o->GetHealth() );

	VisualObject	  *a = made[100];
	VisualObject	  *b = made[7];
	const ObjectHandle old = a->GetHandle();
	g_VisualObjectManager.Release( a );
	g_VisualObjectManager.Release( b );
	EXPECT_TRUE( a->IsReleased() );
	EXPECT_EQ( a->GetType(), -1 );
	EXPECT_EQ( g_VisualObjectManager.GetFreeList().GetLast(), b );
	VisualObject *again = g_VisualObjectManager.CreateForObject( o );
	EXPECT_EQ( again, a );
	EXPECT_EQ( again->GetHandle().GetSlot(), old.GetSlot() );
	EXPECT_NE( again->GetHandle().GetGeneration(), old.GetGeneration() );
	EXPECT_EQ( g_VisualObjectManager.CreateForObject( o ), b );
}

// ClaimByHandle takes only a free slot of kind 5 inside the pool.
TEST_F( VisualObjects, ClaimByHandle ) {
	VisualObject *inUse = CompanionOf( Make( PLAIN ) );
	struct {
		ObjectHandle handle;
		bool		 claimed;
	} const cases[] = {
		{ ObjectHandle::Make( 10, OBJECT_KIND_MAP_OBJECT ), false },
		{ ObjectHandle::Make( 2500, OBJECT_KIND_VISUAL_OBJECT ), false },
		{ ObjectHandle::None(), false },
		{ inUse->GetHandle(), false },
		{ ObjectHandle::Make( 10, OBJECT_KIND_VISUAL_OBJECT ), true },
	};
	for ( const auto &c : cases ) {
		const uint32_t used = g_VisualObjectManager.GetUsedCount();
		VisualObject  *v = g_VisualObjectManager.ClaimByHandle( c.handle );
		EXPECT_EQ( v != nullptr, c.claimed ) << c.handle.word;
		EXPECT_EQ( g_VisualObjectManager.GetUsedCount(), used + ( c.claimed ? 1u : 0u ) );
		if ( v != nullptr ) {
			EXPECT_EQ( v, g_VisualObjectManager.GetSlot( 10 ) );
		}
	}
	EXPECT_EQ( g_VisualObjectManager.ClaimByHandle( ObjectHandle::Make( 10, OBJECT_KIND_VISUAL_OBJECT ) ), nullptr );
}

// Filing: a plain opaque companion is drawn while filing, separate and fogged ones wait for their lists, a
// flashing one is drawn twice (opaque with the flash material, then transparent).
TEST_F( VisualObjects, FilingAndFlashDrawnTwice ) {
	VisualObject *plain = CompanionOf( Make( PLAIN, 10.0f, 10.0f ) );
	VisualObject *separate = CompanionOf( Make( SEPARATE, 20.0f, 10.0f ) );
	VisualObject *fogged = CompanionOf( Make( FOGGED, 30.0f, 10.0f ) );
	VisualObject *flashing = CompanionOf( Make( PLAIN, 40.0f, 10.0f ) );
	for ( VisualObject *v : { plain, separate, fogged, flashing } ) {
		MakeVisible( v );
	}
	DrawFrame( 100 );
	s_Draws.clear();
	s_Now = 100;
	flashing->Flash( 1000, Q_Color( 1.0f, 1.0f, 0.0f ), 2, 0.5f );

	g_VisualObjectManager.UpdateVisible( 200 );
	g_VisualObjectManager.FileForDrawing();
	ASSERT_EQ( s_Draws.size(), 1u );
	EXPECT_EQ( s_Draws[0].model, plain->GetModel() );
	EXPECT_EQ( g_VisualObjectManager.GetFlashList().GetCount(), 1u );
	EXPECT_EQ( g_VisualObjectManager.GetTransparentList().GetCount(), 1u );

	g_VisualObjectManager.DrawOpaqueFog();
	ASSERT_EQ( s_Draws.size(), 2u );
	EXPECT_EQ( s_Draws[1].model, fogged->GetModel() );
	g_VisualObjectManager.DrawOpaque();
	ASSERT_EQ( s_Draws.size(), 4u );
	EXPECT_EQ( s_Draws[2].model, flashing->GetModel() );
	EXPECT_EQ( s_Draws[3].model, separate->GetModel() );
	g_VisualObjectManager.DrawTransparent();
	ASSERT_EQ( s_Draws.size(), 5u );
	EXPECT_EQ( s_Draws[4].model, flashing->GetModel() );
	EXPECT_EQ( g_VisualObjectManager.GetFlashList().GetCount(), 0u );
	EXPECT_EQ( g_VisualObjectManager.GetTransparentList().GetCount(), 0u );
}

// Transparent companions are drawn far to near by horizontal distance from the eye.
TEST_F( VisualObjects, TransparentFarToNear ) {
	s_Eye = Q_Vector( 100.0f, 100.0f, 50.0f );
	VisualObject *at5 = CompanionOf( Make( CLEAR, 105.0f, 100.0f ) );
	VisualObject *at20 = CompanionOf( Make( CLEAR, 100.0f, 80.0f ) );
	VisualObject *at10 = CompanionOf( Make( CLEAR, 90.0f, 100.0f ) );
	for ( VisualObject *v : { at5, at20, at10 } ) {
		MakeVisible( v );
	}
	DrawFrame( 100 );
	ASSERT_EQ( s_Draws.size(), 3u );
	EXPECT_EQ( s_Draws[0].model, at20->GetModel() );
	EXPECT_EQ( s_Draws[1].model, at10->GetModel() );
	EXPECT_EQ( s_Draws[2].model, at5->GetModel() );
}

// The drawn bits: what the cullers marked in one frame is what WasDrawn reports during the next, before the
// cullers run again; the map object asks through its companion.
TEST_F( VisualObjects, DrawnBitsFollowTheFrames ) {
	Object		 *o = Make( PLAIN );
	VisualObject *v = CompanionOf( o );
	VisualObject *other = CompanionOf( Make( PLAIN, 30.0f, 30.0f ) );
	ASSERT_NE( g_CullerVisibleHooks[OBJECT_KIND_VISUAL_OBJECT], nullptr );

	g_VisualObjectManager.BeginFrame();
	g_CullerVisibleHooks[OBJECT_KIND_VISUAL_OBJECT]( v );
	EXPECT_TRUE( g_VisualObjectManager.IsDrawnNow( v ) );
	EXPECT_FALSE( g_VisualObjectManager.WasDrawn( v ) );
	g_VisualObjectManager.BeginFrame();
	EXPECT_TRUE( g_VisualObjectManager.WasDrawn( v ) );
	EXPECT_TRUE( o->GetCompanion()->WasDrawn() );
	EXPECT_FALSE( g_VisualObjectManager.IsDrawnNow( v ) );
	EXPECT_FALSE( g_VisualObjectManager.WasDrawn( other ) );
	g_VisualObjectManager.BeginFrame();
	EXPECT_FALSE( g_VisualObjectManager.WasDrawn( v ) );
}

// The companion lets go of a deleted object: at its next visible update it returns to the pool, and
// Reset returns every companion and clears the objects' links.
TEST_F( VisualObjects, ReleaseWithoutObjectAndReset ) {
	Object		 *o = Make( PLAIN );
	VisualObject *v = CompanionOf( o );
	MakeVisible( v );
	DrawFrame( 100 );
	g_ObjectManager.DeleteObject( o );
	EXPECT_EQ( v->GetObject(), nullptr );
	EXPECT_EQ( g_VisualObjectManager.GetUsedCount(), 1u );
	DrawFrame( 200 );
	EXPECT_EQ( g_VisualObjectManager.GetUsedCount(), 0u );
	EXPECT_TRUE( v->IsReleased() );

	Object *kept = Make( PLAIN, 60.0f, 60.0f );
	ASSERT_NE( kept->GetCompanion(), nullptr );
	g_VisualObjectManager.Reset();
	EXPECT_EQ( kept->GetCompanion(), nullptr );
	EXPECT_EQ( g_VisualObjectManager.GetFreeCount(), VisualObjectManager::POOL_SIZE );
	EXPECT_EQ( g_VisualObjectManager.GetFreeList().GetFirst(), g_VisualObjectManager.GetSlot( 0 ) );
	EXPECT_EQ( g_VisualObjectManager.GetFreeList().GetLast(), g_VisualObjectManager.GetSlot( 2499 ) );
}

// Sway: a unit's push record in the influence grid tilts a swaying companion; a flatten record or no record
// leaves it upright; the spring brings it back once the push is gone.
TEST_F( VisualObjects, SwayFromTheInfluenceGrid ) {
	VisualObject *v = CompanionOf( Make( SWAY, 20.0f, 20.0f ) );
	VisualObject *still = CompanionOf( Make( PLAIN, 21.0f, 20.0f ) );
	MakeVisible( v );
	MakeVisible( still );
	g_UnitInfluenceGrid.Clear( 20.0f, 20.0f );
	const int32_t cell = static_cast<int32_t>( 20.0f * 0.5f );
	ASSERT_TRUE( g_UnitInfluenceGrid.AddEntry( cell, cell, 20.5f, 20.0f, 0.0f, 2.0f, UnitInfluenceGrid::KIND_FLATTEN ) );
	for ( uint32_t t = 100; t <= 500; t += 50 ) {
		DrawFrame( t );
	}
	EXPECT_EQ( v->GetSwayRotation().x, 0.0f );
	EXPECT_EQ( v->GetSwayRotation().y, 0.0f );
	EXPECT_EQ( v->GetSwayRotation().z, 0.0f );

	ASSERT_TRUE( g_UnitInfluenceGrid.AddEntry( cell, cell, 20.5f, 20.0f, 0.0f, 2.0f, UnitInfluenceGrid::KIND_PUSH ) );
	for ( uint32_t t = 550; t <= 1000; t += 50 ) {
		DrawFrame( t );
	}
	const Q_Quaternion pushed = v->GetSwayRotation();
	EXPECT_LT( pushed.w, 0.99999f );
	// Pushed from +x: the top leans toward -x, a turn about the y axis.
	EXPECT_GT( std::fabs( pushed.y ), std::fabs( pushed.x ) );
	EXPECT_EQ( still->GetSwayRotation(), Q_Quaternion() );

	g_UnitInfluenceGrid.Clear( 20.0f, 20.0f );
	float least = 1.0f - pushed.w;
	for ( uint32_t t = 1050; t <= 6000; t += 50 ) {
		DrawFrame( t );
		least = std::fmin( least, 1.0f - v->GetSwayRotation().w );
	}
	EXPECT_LT( least, 1.0f - pushed.w );
}

// Ground snap runs once: the flagged bone within 0.1 of the nearest vertex moves to its height, the meshes
// freeze; a device reset clears the frozen state and the next frame snaps again.
TEST_F( VisualObjects, GroundSnapOnceAndDeviceReset ) {
	g_VisualObjectServices.getNearestVertex = []( float x, float y, Q_Vector &out ) {
		out = Q_Vector( x + 0.05f, y - 0.05f, 4.0f );
		return true;
	};
	VisualObject *v = CompanionOf( Make( SNAP ) );
	MakeVisible( v );
	FakeVisualModel *m = ModelOf( v );
	DrawFrame( 100 );
	DrawFrame( 200 );
	EXPECT_EQ( m->boneVisits, 1 );
	EXPECT_FLOAT_EQ( m->snapOffsets[0], 0.0f );
	EXPECT_FLOAT_EQ( m->snapOffsets[1], 3.0f );
	EXPECT_TRUE( m->frozen );
	EXPECT_TRUE( v->AreBonesSnapped() );
	g_VisualObjectManager.OnDeviceReset();
	EXPECT_FALSE( m->frozen );
	EXPECT_FALSE( v->AreBonesSnapped() );
	DrawFrame( 250 ); // the lost pose is snapped and frozen again, once
	DrawFrame( 260 );
	EXPECT_EQ( m->boneVisits, 2 );
	EXPECT_TRUE( m->frozen );
	EXPECT_TRUE( v->AreBonesSnapped() );

	// A bone farther than 0.1 from the vertex stays.
	g_VisualObjectServices.getNearestVertex = []( float x, float y, Q_Vector &out ) {
		out = Q_Vector( x + 0.2f, y, 4.0f );
		return true;
	};
	VisualObject *far = CompanionOf( Make( SNAP, 30.0f, 30.0f ) );
	MakeVisible( far );
	DrawFrame( 300 );
	EXPECT_FLOAT_EQ( ModelOf( far )->snapOffsets[1], 0.0f );
}

// Hit tests: a selection box above the ground crossed by the ray; a box sunk under the terrain is no hit.
TEST_F( VisualObjects, HitTest ) {
	VisualObject *v = CompanionOf( Make( PLAIN, 10.0f, 10.0f ) );
	const Q_Ray	  down( Q_Vector( 10.0f, 10.0f, 20.0f ), Q_Vector( 0.0f, 0.0f, -1.0f ) );
	const Q_Ray	  beside( Q_Vector( 14.0f, 10.0f, 20.0f ), Q_Vector( 0.0f, 0.0f, -1.0f ) );
	EXPECT_TRUE( v->HitTest( down, false ) );
	EXPECT_TRUE( v->HitTest( down, true ) );
	EXPECT_FALSE( v->HitTest( beside, false ) );
	g_VisualObjectServices.getTerrainHeight = []( float, float ) { return 5.0f; };
	EXPECT_FALSE( v->HitTest( down, false ) );
	g_VisualObjectServices.getTerrainHeight = nullptr;

	MakeVisible( v );
	EXPECT_EQ( g_VisualObjectManager.PickVisible( down ), nullptr ); // not shown yet
	DrawFrame( 100 );
	EXPECT_EQ( g_VisualObjectManager.PickVisible( down ), v );
	EXPECT_EQ( g_VisualObjectManager.PickVisible( beside ), nullptr );
}
