// Detours around dynamic obstacle clusters: the two walkers and their stops, the choice between their
// routes, the splice into a unit's path, a blocked detour leg, and the detour a path distance includes.

#include <gtest/gtest.h>

#include "ClusterFixture.h"
#include "pathing/Path.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "tools/PathingBuilder.h"

namespace {

class FakeOwner : public PathOwner {
public:
	PathRequest request;
	int32_t		clears = 0;
	int32_t		requests = 0;
	Q_Vector	goal;

	PathRequest &GetPathRequest() override { return request; }
	int32_t		 GetHandle() const override { return 7; }
	void		 ClearPath() override { clears++; }
	void		 RequestPath( const Q_Vector &g ) override {
		requests++;
		goal = g;
	}
	void MoveAroundBuilding( int32_t, const Q_Vector & ) override {}
	void SetSurfaceTriangle( CollisionTriangle * ) override {}
};

Path *MakePath( std::initializer_list<Q_Vector> points, int32_t kind = WAYPOINT_GROUND ) {
	Path *p = g_PathPool.AllocatePath();
	for ( const Q_Vector &v : points ) {
		p->AppendNewWaypoint( v, kind );
	}
	return p;
}

} // namespace

class DetourTest : public ClusterTest {
protected:
	ObstacleCluster *cluster = nullptr;
	ClusterMember	*member = nullptr;
	uint32_t		 unit = 0;

	// One fighter standing on [x - e, x + e] x [y - e, y + e].
	void Stand( float x, float y, float e = 1.0f ) {
		unit = Join( 0, x, y, e );
		cluster = ClusterOf( unit );
		ASSERT_NE( nullptr, cluster );
		cluster->UpdateExposure();
		member = cluster->FindMember( unit );
	}
	Path *Detour( const Q_Vector &from, const Q_Vector &to ) {
		return g_DetourBuilder.BuildDetour( from, from, to, *cluster, member );
	}
};

// The target in clear sight of the first corner: a one-waypoint detour around that corner, holding the
// member's owner and the cluster's signature; when the start itself sees the target nothing is left.
TEST_F( DetourTest, TargetSeenFromTheFirstCorner ) {
	Stand( 11.0f, 11.0f );
	Path *p = Detour( Q_Vector( 9.0f, 11.0f, 0.0f ), Q_Vector( 13.0f, 9.0f, 0.0f ) );
	ASSERT_NE( nullptr, p );
	ASSERT_EQ( 1u, p->GetWaypointCount() );
	const Waypoint *w = p->GetFirstWaypoint();
	EXPECT_FLOAT_EQ( 9.95f, w->position.x );
	EXPECT_FLOAT_EQ( 9.95f, w->position.y );
	EXPECT_EQ( WAYPOINT_DETOUR_B, w->kind );
	EXPECT_EQ( static_cast<int32_t>( unit ), w->ownerHandle );
	EXPECT_EQ( 0, w->ownerKind );
	EXPECT_EQ( cluster->signature, w->clusterSignature );
	g_PathPool.FreePath( p );

	p = Detour( Q_Vector( 9.0f, 9.0f, 0.0f ), Q_Vector( 13.0f, 9.0f, 0.0f ) );
	ASSERT_NE( nullptr, p );
	EXPECT_TRUE( p->IsEmpty() );
	g_PathPool.FreePath( p );
	EXPECT_EQ( 0, g_PathPool.GetUsedCount() );
}

// Straight across the member's middle both walkers reach the target by routes of equal length; walker 1's
// (turning from corner 0 to corner 1) is kept.
TEST_F( DetourTest, EqualLengthsKeepWalkerOne ) {
	Stand( 11.0f, 11.0f );
	Path *p = Detour( Q_Vector( 9.0f, 11.0f, 0.0f ), Q_Vector( 13.0f, 11.0f, 0.0f ) );
	ASSERT_NE( nullptr, p );
	ASSERT_EQ( 2u, p->GetWaypointCount() );
	EXPECT_FLOAT_EQ( 9.95f, p->GetFirstWaypoint()->position.y );
	EXPECT_FLOAT_EQ( 12.05f, p->GetLastWaypoint()->position.x );
	EXPECT_FLOAT_EQ( 9.95f, p->GetLastWaypoint()->position.y );
	EXPECT_TRUE( g_DetourBuilder.GetWalker( 0 ).reached );
	EXPECT_TRUE( g_DetourBuilder.GetWalker( 1 ).reached );
	g_PathPool.FreePath( p );
	EXPECT_EQ( 0, g_PathPool.GetUsedCount() );
}

// Walkers that never see the target stop: back on a corner they visited, or on a corner that is not walkable
// ground; with both stopped there is no detour and no path is left over.
TEST_F( DetourTest, WalkersStopOnVisitedOrUnwalkableCorners ) {
	Stand( 30.0f, 20.0f );
	const Q_Point first = member->grownCorners[0];
	EXPECT_EQ( nullptr, Detour( Q_Vector( 27.0f, 20.0f, 0.0f ), Q_Vector( 40.5f, 20.0f, 0.0f ) ) ) << "target in the wall";
	for ( int32_t w = 0; w < 2; w++ ) {
		const DetourWalker &walker = g_DetourBuilder.GetWalker( w );
		EXPECT_TRUE( walker.stopped );
		EXPECT_FALSE( walker.reached );
		EXPECT_EQ( first.x, walker.point.x ) << w;
		EXPECT_EQ( first.y, walker.point.y ) << w;
	}
	EXPECT_EQ( 0, g_PathPool.GetUsedCount() );

	g_DynamicObstacleManager.LeaveUnit( unit );
	g_UnitObstacleProximityIndex.Remove( &s_FakeUnits[0].proxy );
	s_FakeUnits[0] = FakeObstacle();
	Stand( 39.0f, 20.0f ); // the right-hand grown corners lie in the wall's cells
	EXPECT_EQ( nullptr, Detour( Q_Vector( 36.0f, 20.0f, 0.0f ), Q_Vector( 45.0f, 20.0f, 0.0f ) ) );
	const DetourWalker &w1 = g_DetourBuilder.GetWalker( 1 );
	EXPECT_TRUE( w1.stopped );
	EXPECT_FALSE( w1.reached );
	EXPECT_FLOAT_EQ( 40.05f, w1.point.x );
	EXPECT_FLOAT_EQ( 18.95f, w1.point.y );
	EXPECT_EQ( 0, g_PathPool.GetUsedCount() );
}

// A leg across a fighter gets the detour spliced in front of the path; a unit and a first waypoint inside the
// same member get none and the path is untouched.
TEST_F( DetourTest, InsertDetourSplicesOrRefuses ) {
	Stand( 20.0f, 20.0f, 2.0f );
	Path		  *p = MakePath( { Q_Vector( 25.0f, 20.0f, 0.0f ), Q_Vector( 30.0f, 20.0f, 0.0f ) } );
	const Q_Vector from( 15.0f, 20.0f, 0.0f );
	EXPECT_EQ( unit, g_DetourBuilder.FindBlockingObject( from, p->GetFirstWaypoint()->position ) );
	ASSERT_TRUE( g_DetourBuilder.InsertDetour( from, *p, unit ) );
	EXPECT_TRUE( p->hasDetourWaypoints );
	ASSERT_GT( p->GetWaypointCount(), 2u );
	EXPECT_EQ( WAYPOINT_DETOUR_B, p->GetFirstWaypoint()->kind );
	EXPECT_FLOAT_EQ( 30.0f, p->GetLastWaypoint()->position.x );
	EXPECT_TRUE( cluster->IsSegmentClear( Q_Point( from.x, from.y ),
										  Q_Point( p->GetFirstWaypoint()->position.x, p->GetFirstWaypoint()->position.y ) ) );
	g_PathPool.FreePath( p );

	p = MakePath( { Q_Vector( 21.0f, 20.0f, 0.0f ) } );
	EXPECT_FALSE( g_DetourBuilder.InsertDetour( Q_Vector( 19.0f, 20.0f, 0.0f ), *p, unit ) );
	EXPECT_EQ( 1u, p->GetWaypointCount() );
	g_PathPool.FreePath( p );
	EXPECT_EQ( 0, g_PathPool.GetUsedCount() );
}

// A blocked detour leg made around the cluster as it still stands asks for a fresh path to the path's end;
// one made around an older state of the cluster gets a new detour instead.
TEST_F( DetourTest, BlockedLegOfTheSameClusterStateGetsAFreshPath ) {
	Stand( 20.0f, 20.0f, 2.0f );
	FakeOwner	   owner;
	const Q_Vector from( 15.0f, 20.0f, 0.0f );
	for ( const bool same : { true, false } ) {
		Path *p = MakePath( { Q_Vector( 25.0f, 20.0f, 0.0f ), Q_Vector( 30.0f, 21.0f, 0.0f ) }, WAYPOINT_DETOUR_B );
		p->SetOwner( &owner );
		p->GetFirstWaypoint()->ownerHandle = static_cast<int32_t>( unit );
		p->GetFirstWaypoint()->clusterSignature = same ? cluster->signature : cluster->signature + 1;
		owner.clears = owner.requests = 0;
		const uint32_t before = p->GetWaypointCount();
		EXPECT_EQ( same, g_DetourBuilder.HandleBlockedSegment( from, *p ) );
		if ( same ) {
			EXPECT_EQ( 1, owner.clears );
			EXPECT_EQ( 1, owner.requests );
			EXPECT_FLOAT_EQ( 30.0f, owner.goal.x );
			EXPECT_FLOAT_EQ( 21.0f, owner.goal.y );
		} else {
			EXPECT_EQ( 0, owner.requests );
			EXPECT_GT( p->GetWaypointCount(), before ) << "a new detour was spliced in";
		}
		g_PathPool.FreePath( p );
	}
}

// A path distance across a fighter includes the way around it.
TEST_F( DetourTest, PathDistanceIncludesTheDetour ) {
	const Q_Vector a( 10.0f, 20.0f, 0.0f );
	const Q_Vector b( 30.0f, 20.0f, 0.0f );
	const float	   plain = g_PathManager->GetPathDistance( a, b, GetDefaultPathRequest() );
	EXPECT_NEAR( 20.0f, plain, 0.01f );
	Stand( 20.0f, 20.0f, 2.0f );
	EXPECT_GT( g_DetourBuilder.GetDetourLength( a, b ), 20.0f );
	EXPECT_GT( g_PathManager->GetPathDistance( a, b, GetDefaultPathRequest() ), plain + 0.1f );
	EXPECT_EQ( 0, g_PathPool.GetUsedCount() );
}

// The sample map: 20 against 20 fighting in the ridge's pass form one cluster (enemies locked in contact), and
// a unit sent through the pass gets a distance that includes the way around them.
class SamplePassTest : public ClusterTest {
protected:
	HeightGridForm	Grid() override { return MakeSampleHeightGrid( 256, 2.0f ); }
	PathingSettings Settings() override { return MakeSamplePathingSettings(); }
};

TEST_F( SamplePassTest, FightersInThePassFormAClusterThatPathsGoAround ) {
	// the pass: cells 40 to 46 of the ridge row 183, that is x 80 to 92 at y 366
	const Q_Vector from( 86.0f, 340.0f, 0.0f );
	const Q_Vector to( 86.0f, 392.0f, 0.0f );
	const float	   plain = g_PathManager->GetPathDistance( from, to, GetDefaultPathRequest() );
	ASSERT_GT( plain, 50.0f );
	std::vector<uint32_t> fighters;
	// a melee is never a grid: members stand a little off each other's lines
	for ( uint32_t i = 0; i < 40; i++ ) {
		const float x = 84.0f + static_cast<float>( i % 5 ) + 0.1f * static_cast<float>( ( i * 3 ) % 4 );
		const float y = 362.5f + static_cast<float>( i / 5 ) + 0.15f * static_cast<float>( ( i * 7 ) % 3 );
		fighters.push_back( Join( i, x, y, 0.7f, i < 20 ? 0 : 5 ) );
	}
	ObstacleCluster *c = ClusterOf( fighters[0] );
	ASSERT_NE( nullptr, c );
	for ( uint32_t h : fighters ) {
		EXPECT_EQ( c, ClusterOf( h ) );
	}
	EXPECT_EQ( 40u, c->GetMemberCount() );
	EXPECT_TRUE( c->HasEnemyPair() );
	EXPECT_EQ( 1u, g_DynamicObstacleManager.GetUsedClusterCount() );
	const float around = g_PathManager->GetPathDistance( from, to, GetDefaultPathRequest() );
	EXPECT_GT( around, plain + 0.2f ) << "the blob is 5 wide: the way round its side is a little longer";
	EXPECT_LT( around, plain + 10.0f );
	EXPECT_EQ( 0, g_PathPool.GetUsedCount() );
}
