#include <gtest/gtest.h>

#include <vector>

#include "app/ObjectHandlePools.h"
#include "buildings/GhostBuilding.h"
#include "buildings/GhostBuildingManager.h"
#include "buildings/VisualBuilding.h"
#include "tests/buildings/BuildingFixture.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/SpatialIndexes.h"
#include "world/VisualModel.h"

namespace {

// The orders that the forEachBuilderOrder hook reports. It lives at namespace scope because the
// hook is a lambda without captures and can only reach static data.
std::vector<GhostClaim> s_Claims;

class Ghosts : public BuildingFixture {
protected:
	void SetUp() override {
		BuildingFixture::SetUp();
		ASSERT_TRUE( SetUpSpatialIndexes( 100.0f, 100.0f ) );
		g_ObjectHandlePools.Init();
		s_Claims.clear();
		// Ignores its first argument, so each lookup sees the same claims. A visitor that returns
		// true ends the walk early.
		g_GhostBuildingServices.forEachBuilderOrder = []( int32_t, bool ( *visit )( const GhostClaim &, void * ), void *context ) {
			for ( const GhostClaim &c : s_Claims ) {
				if ( visit( c, context ) ) {
					return;
				}
			}
		};
		// Models come from plain new and go back through the matching delete below, so the two
		// hooks must be changed together.
		g_VisualModelServices.createModel = []( int32_t, int32_t, bool ) { return new VisualModel; };
		g_VisualModelServices.releaseModel = []( VisualModel *m ) { delete m; };
		ASSERT_TRUE( g_GhostBuildingManager.Init() );
	}
	void TearDown() override {
		// The draw list test appends ghosts to this global list by hand. It is emptied before the
		// manager is killed so that no pointers to its ghosts remain for the next test.
		g_ObjectVisibilityCuller.GetVisibleList( GhostBuildingManager::CULLER_SLOT ).RemoveAll();
		g_GhostBuildingManager.Kill();
		ReleaseSpatialIndexes();
		g_ObjectHandlePools.Kill();
		g_GhostBuildingServices = {};
		g_VisualModelServices = {};
		g_BuildingDrawServices = {};
		BuildingFixture::TearDown();
	}

	// The ghost gets owner 0, height 0 and a default rotation. A nonzero hint makes it a site
	// hint. The result may be null when the pool is full, so callers check it.
	static GhostBuilding *Plan( int32_t type, float x, float y, uint32_t hint = 0 ) {
		return g_GhostBuildingManager.Create( type, 0, Q_Vector( x, y, 0.0f ), Q_Quaternion(), hint );
	}
};

} // namespace

// A planned building: claimed, then unclaimed for strictly more than 10000 ms starts the fade, and 2000 ms
// later it expires and the manager releases it. A site hint never fades by itself.
TEST_F( Ghosts, UnclaimedPlanFadesAndExpires ) {
	GhostBuilding *g = Plan( HALL, 40.0f, 40.0f );
	GhostBuilding *hint = Plan( HALL, 60.0f, 60.0f, 1 );
	ASSERT_TRUE( g && hint );
	s_Claims = { { GhostBuilding::ORDER_CONSTRUCT_BUILDING, HALL, 40.0f, 40.0f } };
	const struct {
		uint32_t now;
		bool	 claimed;
		int32_t	 state;
	} steps[] = {
		{ 0, true, GhostBuilding::STATE_CLAIMED },
		{ 100, false, GhostBuilding::STATE_UNCLAIMED },
		{ 10100, false, GhostBuilding::STATE_UNCLAIMED },
		{ 10101, false, GhostBuilding::STATE_FADING },
		{ 12100, false, GhostBuilding::STATE_FADING },
	};
	// The claim disappears at 100, so at 10100 exactly 10000 ms have passed and the state holds;
	// 10101 makes it 10001 and the fade starts. At 12100 the fade is 1999 ms old, one short of
	// expiry.
	for ( const auto &s : steps ) {
		if ( !s.claimed ) {
			s_Claims.clear();
		}
		g_GhostBuildingManager.Update( s.now );
		EXPECT_EQ( g->GetState(), s.state ) << s.now;
		EXPECT_EQ( hint->GetState(), GhostBuilding::STATE_CLAIMED ) << s.now;
	}
	EXPECT_EQ( g->GetUnclaimedSince(), 100u );
	EXPECT_EQ( g->GetFadeStart(), 10101u );
	EXPECT_EQ( g_GhostBuildingManager.GetUsedCount(), 2u );
	// 12101 - 10101 = 2000 ms, so the fade is complete and just the hint remains in use.
	g_GhostBuildingManager.Update( 12101 );
	EXPECT_EQ( g_GhostBuildingManager.GetUsedCount(), 1u );
	// Reads the ghost after its release, which relies on the pool keeping the slot's storage
	// alive.
	EXPECT_TRUE( g->IsReleased() );
	g_GhostBuildingManager.Update( 50000 );
	EXPECT_EQ( hint->GetState(), GhostBuilding::STATE_CLAIMED );
}

// A claim needs the order's building type and the placement within 1e-8 in x and y; the warpost type is also
// claimed by a place-warpost order.
TEST_F( Ghosts, ClaimsMatchTypeAndPlacement ) {
	GhostBuilding *hall = Plan( HALL, 40.0f, 40.0f );
	GhostBuilding *warpost = Plan( GhostBuilding::WARPOST_TYPE, 20.0f, 20.0f );
	ASSERT_TRUE( hall && warpost );
	const struct {
		GhostBuilding *ghost;
		GhostClaim	   claim;
		bool		   claimed;
	} cases[] = {
		{ hall, { GhostBuilding::ORDER_CONSTRUCT_BUILDING, HALL, 40.0f, 40.0f }, true },
		{ hall, { GhostBuilding::ORDER_CONSTRUCT_BUILDING, HALL, 40.01f, 40.0f }, false },
		{ hall, { GhostBuilding::ORDER_CONSTRUCT_BUILDING, HALL, 40.0f, 39.99f }, false },
		{ hall, { GhostBuilding::ORDER_CONSTRUCT_BUILDING, BIG, 40.0f, 40.0f }, false },
		{ hall, { GhostBuilding::ORDER_PLACE_WARPOST, -1, 40.0f, 40.0f }, false },
		{ warpost, { GhostBuilding::ORDER_PLACE_WARPOST, -1, 20.0f, 20.0f }, true },
		{ warpost, { GhostBuilding::ORDER_CONSTRUCT_BUILDING, GhostBuilding::WARPOST_TYPE, 20.0f, 20.0f }, true },
		{ warpost, { GhostBuilding::ORDER_PLACE_WARPOST, -1, 20.01f, 20.0f }, false },
	};
	for ( const auto &c : cases ) {
		// Each case replaces the whole claim list, so a match cannot come from an earlier row.
		// IsClaimed is asked directly, without an Update in between.
		s_Claims = { c.claim };
		EXPECT_EQ( c.ghost->IsClaimed(), c.claimed ) << c.ghost->GetType() << " " << c.claim.orderType << " " << c.claim.x;
	}
}

// One flash of 1000 ms: 0, up to 1 at 500 ms, down to 0 at 1000 ms, then over at level 1. A second SetFlash
// while flashing changes nothing.
TEST_F( Ghosts, FlashTriangleAndSetFlashWhileFlashing ) {
	GhostBuilding *g = Plan( HALL, 40.0f, 40.0f );
	ASSERT_NE( g, nullptr );
	const Q_Color red( 1.0f, 0.0f, 0.0f, 1.0f );
	g->SetFlash( 1000, red, 1 );
	// Differs from the first call in period, colour and count, so the three checks below would
	// each reveal a partial overwrite.
	g->SetFlash( 300, Q_Color( 0.0f, 0.0f, 1.0f, 1.0f ), 5 );
	EXPECT_EQ( g->GetFlashPeriod(), 1000u );
	EXPECT_EQ( g->GetFlashCount(), 1u );
	EXPECT_EQ( g->GetFlashColor().value, red.value );
	// Rising half: 250 / 500 = 0.5. Falling half: (1000 - 750) / 500 = 0.5. The flash still counts
	// at exactly 1000 and ends at 1001.
	const struct {
		uint32_t t;
		float	 level;
		uint32_t count;
	} steps[] = { { 0, 0.0f, 1 }, { 250, 0.5f, 1 }, { 500, 1.0f, 1 }, { 750, 0.5f, 1 }, { 1000, 0.0f, 1 }, { 1001, 1.0f, 0 } };
	for ( const auto &s : steps ) {
		g->UpdateFlash( s.t );
		EXPECT_NEAR( g->GetFlashLevel(), s.level, 1e-6f ) << s.t;
		EXPECT_EQ( g->GetFlashCount(), s.count ) << s.t;
	}
	g->Draw( false, nullptr, 1001 );
	EXPECT_FLOAT_EQ( g->GetDrawnAlpha(), GhostBuilding::ALPHA );
}

// The draw alpha: 0.3, the overlay pass scaled by the flash level down to 0.01, a fade linear to 0 over 2000 ms.
TEST_F( Ghosts, DrawAlpha ) {
	GhostBuilding *g = Plan( HALL, 40.0f, 40.0f );
	ASSERT_NE( g, nullptr );
	g->SetFlash( 1000, Q_Color( 1.0f, 0.0f, 0.0f, 1.0f ), GhostBuilding::ENDLESS );
	// A quarter of the period gives level 0.5, so the overlay pass draws at 0.3 * 0.5 = 0.15 while
	// the plain pass keeps 0.3.
	g->UpdateFlash( 250 );
	g->Draw( true, nullptr, 250 );
	EXPECT_NEAR( g->GetDrawnAlpha(), 0.15f, 1e-6f );
	g->Draw( false, nullptr, 250 );
	EXPECT_NEAR( g->GetDrawnAlpha(), 0.3f, 1e-6f );
	// The level is 0 here, so the overlay alpha would be 0 without the lower bound of 0.01.
	g->UpdateFlash( 1000 );
	g->Draw( true, nullptr, 1000 );
	EXPECT_NEAR( g->GetDrawnAlpha(), 0.01f, 1e-6f );

	GhostBuilding *f = Plan( HALL, 50.0f, 50.0f );
	ASSERT_NE( f, nullptr );
	f->BeginFade( 1000 );
	f->BeginFade( 1500 ); // already fading
	EXPECT_EQ( f->GetFadeStart(), 1000u );
	// Halfway through, 0.3 * (1 - 1000 / 2000) = 0.15. The row at 9000 checks that the alpha stays
	// at 0 long after the end instead of going negative.
	const struct {
		uint32_t t;
		float	 alpha;
	} steps[] = { { 1000, 0.3f }, { 2000, 0.15f }, { 3000, 0.0f }, { 9000, 0.0f } };
	for ( const auto &s : steps ) {
		f->Draw( false, nullptr, s.t );
		EXPECT_NEAR( f->GetDrawnAlpha(), s.alpha, 1e-6f ) << s.t;
	}
}

// A full pool gives no ghost; a released slot is given out again.
TEST_F( Ghosts, FullPoolGivesNull ) {
	GhostBuilding *first = nullptr;
	for ( uint32_t i = 0; i < GhostBuildingManager::POOL_SIZE; i++ ) {
		GhostBuilding *g = Plan( HALL, 1.0f, 1.0f );
		ASSERT_NE( g, nullptr ) << i;
		first = first != nullptr ? first : g;
	}
	EXPECT_EQ( Plan( HALL, 1.0f, 1.0f ), nullptr );
	g_GhostBuildingManager.Release( first );
	// All other slots are still taken, so the only ghost that can come back is the one just
	// released.
	EXPECT_EQ( Plan( HALL, 1.0f, 1.0f ), first );
	g_GhostBuildingManager.Reset();
	EXPECT_EQ( g_GhostBuildingManager.GetUsedCount(), 0u );
	// After the reset a specific slot can be claimed by index, but only once while it is in use.
	EXPECT_EQ( g_GhostBuildingManager.TakeSlot( 3 ), g_GhostBuildingManager.GetGhostAt( 3 ) );
	EXPECT_EQ( g_GhostBuildingManager.TakeSlot( 3 ), nullptr );
}

// The draw lists hold the ghosts in view nearest the camera first (horizontally); only flashing ones are
// drawn again with the overlay. BeginFadeAt fades the ghosts of the type and owner at the place.
TEST_F( Ghosts, DrawListsNearestFirstAndBeginFadeAt ) {
	GhostBuilding *far = Plan( HALL, 90.0f, 10.0f );
	GhostBuilding *mid = Plan( HALL, 50.0f, 10.0f );
	GhostBuilding *near = Plan( HALL, 10.0f, 10.0f );
	// Nearest to the camera of all four but never added to the visible list, so it would head the
	// draw list if visibility were ignored.
	GhostBuilding *out = Plan( HALL, 5.0f, 10.0f );
	ASSERT_TRUE( far && mid && near && out );
	mid->SetFlash( 1000, Q_Color( 1.0f, 1.0f, 1.0f, 1.0f ), 1 );
	Q_List<void> &inView = g_ObjectVisibilityCuller.GetVisibleList( GhostBuildingManager::CULLER_SLOT );
	for ( GhostBuilding *g : { far, mid, near } ) {
		// The list stores void pointers, so the cast to BaseObject fixes which address is stored;
		// a reader must convert back to that same type.
		inView.Append( static_cast<BaseObject *>( g ) );
	}
	g_BuildingDrawServices.getCameraEye = []( Q_Vector &eye ) {
		eye.Set( 0.0f, 10.0f, 500.0f );
		return true;
	};
	g_GhostBuildingManager.BuildDrawLists();
	std::vector<GhostBuilding *> order;
	for ( Q_List<GhostBuilding>::Node *n = g_GhostBuildingManager.GetDrawList().GetHeadNode(); n != nullptr; n = n->next ) {
		order.push_back( n->data );
	}
	EXPECT_EQ( order, ( std::vector<GhostBuilding *>{ near, mid, far } ) );
	ASSERT_EQ( g_GhostBuildingManager.GetFlashList().GetCount(), 1u );
	EXPECT_EQ( g_GhostBuildingManager.GetFlashList().GetHeadNode()->data, mid );

	// Only this call matches a ghost fully. The next three each miss in one respect: the type at
	// far, the owner at near, and a height off by 0.01 at out.
	g_GhostBuildingManager.BeginFadeAt( HALL, 0, Q_Vector( 50.0f, 10.0f, 0.0f ) );
	g_GhostBuildingManager.BeginFadeAt( BIG, 0, Q_Vector( 90.0f, 10.0f, 0.0f ) );
	g_GhostBuildingManager.BeginFadeAt( HALL, 1, Q_Vector( 10.0f, 10.0f, 0.0f ) );
	g_GhostBuildingManager.BeginFadeAt( HALL, 0, Q_Vector( 5.0f, 10.0f, 0.01f ) );
	EXPECT_EQ( mid->GetState(), GhostBuilding::STATE_FADING );
	for ( GhostBuilding *g : { far, near, out } ) {
		EXPECT_EQ( g->GetState(), GhostBuilding::STATE_CLAIMED );
	}
}
