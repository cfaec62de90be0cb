// Placement and surface queries: the circle search's candidates and order, the blockers of IsPositionClear,
// the surface ties over a deck, slide and clip at unwalkable cells, and the common movement class.

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <vector>

#include "PathingFixture.h"
#include "base/Q_Math.h"
#include "base/Q_SinTable.h"
#include "database/DatLoader.h"
#include "database/ValueRecords.h"
#include "pathing/ObstacleSearcher.h"
#include "pathing/PlacementQueries.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/data/CollisionMesh.h"
#include "tools/RouteTableWriter.h"
#include "world/BaseObject.h"
#include "world/SpatialIndexes.h"

namespace {

struct FakeUnit {
	PlacementUnit view;
	PathRequest	  request;
	bool		  live = false;
};

FakeUnit				   s_Units[8];
std::vector<Q_Vector>	   s_Candidates;
std::vector<Q_OrientedBox> s_Buildings;

bool GetFakeUnit( uint32_t slot, PlacementUnit &out ) {
	if ( slot >= 8 || !s_Units[slot].live ) {
		return false;
	}
	out = s_Units[slot].view;
	return true;
}

bool GetFakeBuilding( uint32_t id, Q_OrientedBox &box, float &z, uint32_t &handle ) {
	if ( id >= s_Buildings.size() ) {
		return false;
	}
	box = s_Buildings[id];
	z = box.center.z;
	handle = 0x100u + id;
	return true;
}

bool RecordAndRefuse( const Q_Vector &c ) {
	s_Candidates.push_back( c );
	return false;
}

bool Accept( const Q_Vector & ) {
	return true;
}

class PlacementTest : public PathingTest {
protected:
	CollisionMeshSource deck = MakeDeckMesh( 10.0f, 10.0f, 14.0f, 12.0f, 1.0f, 2, FACE_FLAG_SURFACE_9, 0 );
	PositionProxy		unitEntries[8];
	PositionProxy		markerEntries[3][8];
	PositionProxy		buildingEntries[4];
	// A closed square of cells [closedLow, closedHigh) on both axes, none when equal.
	uint32_t			closedLow = 0;
	uint32_t			closedHigh = 0;

	void SetUp() override {
		PathingTest::SetUp();
		BuildSinCosTables();
		g_StaticObstacleManager.Init();
		HeightGridForm grid = PathingWorld::Flat( 32, 32, 1.0f );
		for ( uint32_t y = 0; y < 32; y++ ) {
			PathingWorld::Block( grid, 20, y );
		}
		for ( uint32_t y = closedLow; y < closedHigh; y++ ) {
			for ( uint32_t x = closedLow; x < closedHigh; x++ ) {
				PathingWorld::Block( grid, x, y );
			}
		}
		ASSERT_TRUE( StartGame( grid, PathingSettings() ) );
		ASSERT_TRUE( SetUpSpatialIndexes( 32.0f, 32.0f ) );
		InitPlacementQueries();
		for ( FakeUnit &u : s_Units ) {
			u = FakeUnit();
		}
		s_Candidates.clear();
		s_Buildings.clear();
		g_PlacementServices = {};
		g_PlacementServices.getUnit = GetFakeUnit;
		g_PlacementServices.getBuildingFootprint = GetFakeBuilding;
	}
	void TearDown() override {
		g_PlacementServices = {};
		ShutdownPlacementQueries();
		ReleaseSpatialIndexes();
		PathingTest::TearDown();
		g_StaticObstacleManager.Kill();
	}

	void AddUnit( uint32_t slot, const Q_Vector &p, float radius ) {
		FakeUnit &u = s_Units[slot];
		u.live = true;
		u.view.position = p;
		u.view.radius = radius;
		u.request = GetDefaultPathRequest();
		u.view.request = &u.request;
		unitEntries[slot].position = p;
		unitEntries[slot].extents.Set( radius, radius, radius );
		ASSERT_TRUE( g_UnitProximityIndex.Insert( &unitEntries[slot], slot ) );
	}
	void AddMarker( uint32_t slot, int32_t marker, const Q_Vector &p ) {
		FakeUnit &u = s_Units[slot];
		u.view.markerFiled[marker] = true;
		u.view.markerPosition[marker] = p;
		PositionProxy &e = markerEntries[marker][slot];
		e.position = p;
		e.extents.Set( u.view.radius, u.view.radius, u.view.radius );
		ASSERT_TRUE( g_UnitProxyProximityIndexes[marker].Insert( &e, slot ) );
	}
	void AddBuilding( const Q_Vector &centre, float half ) {
		const uint32_t id = static_cast<uint32_t>( s_Buildings.size() );
		s_Buildings.push_back( Q_OrientedBox( centre, Q_Vector( half, half, 1.0f ) ) );
		buildingEntries[id].position = centre;
		buildingEntries[id].extents.Set( half, half, 1.0f );
		ASSERT_TRUE( g_BuildingProximityIndex.Insert( &buildingEntries[id], id ) );
	}
	StaticObstacle *AddDeck() {
		StaticObstacle *o = g_StaticObstacleManager.AddObstacle( deck, nullptr, Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f ), Q_Quaternion() );
		return o;
	}
	static std::vector<int32_t> CountsByRadius( const Q_Vector &centre ) {
		std::vector<int32_t> counts;
		float				 last = -1.0f;
		for ( const Q_Vector &c : s_Candidates ) {
			const float r = c.Distance2D( centre );
			if ( counts.empty() || fabsf( r - last ) > 0.01f ) {
				counts.push_back( 0 );
				last = r;
			}
			counts.back()++;
		}
		return counts;
	}
};

// Inner radius 0 tries the centre, then circles of R and 2R (3 and 6 candidates); a search starting at r > 0
// takes trunc(4 pi r / R + 0.5) on its first circle and trunc(pi r / R + 0.5) later; the outer circle is
// searched, nothing past it.
TEST_F( PlacementTest, CircleSearchCandidateCounts ) {
	struct Case {
		float				 radius, inner, outer;
		std::vector<int32_t> counts;
	};
	const Case cases[] = {
		{ 1.0f, 0.0f, 2.0f, { 1, 3, 6 } },
		{ 1.0f, 2.0f, 2.0f, { 25 } },
		{ 0.5f, 2.0f, 3.0f, { 50, 16, 19 } },
		{ 1.0f, 0.0f, 2.5f, { 1, 3, 6 } },
	};
	const Q_Vector centre( 8.0f, 8.0f, 0.0f );
	for ( const Case &c : cases ) {
		s_Candidates.clear();
		Q_Vector out( 1.0f, 2.0f, 3.0f );
		EXPECT_FALSE( FindClearPosition( centre, c.radius, out, c.inner, c.outer, false, 9, -1, -1, 0, false, true,
										 RecordAndRefuse, false ) );
		EXPECT_EQ( c.counts, CountsByRadius( centre ) ) << c.radius << " " << c.inner << " " << c.outer;
	}
	// Inward from the outer radius down to the inner one.
	s_Candidates.clear();
	Q_Vector out;
	FindClearPosition( centre, 1.0f, out, 1.0f, 2.0f, true, 9, -1, -1, 0, false, true, RecordAndRefuse, false );
	EXPECT_EQ( ( std::vector<int32_t>{ 25, 3 } ), CountsByRadius( centre ) );
}

TEST_F( PlacementTest, CircleSearchStartsTowardTheUnitAndAlternatesAroundIt ) {
	const Q_Vector centre( 8.0f, 8.0f, 0.0f );
	AddUnit( 3, Q_Vector( 8.0f, 13.0f, 0.0f ), 0.5f ); // straight up: a0 = pi / 2
	Q_Vector out;
	FindClearPositionWithFilter( centre, 1.0f, out, 1.0f, 9, 3, 0, false, true, RecordAndRefuse );
	ASSERT_EQ( 4u, s_Candidates.size() );
	const float a0 = 1.5707964f, step = 6.2831855f / 3.0f;
	const float angles[3] = { a0, a0 + step, a0 - step };
	EXPECT_NEAR( centre.x, s_Candidates[0].x, 1e-5f );
	for ( int32_t i = 0; i < 3; i++ ) {
		EXPECT_NEAR( centre.x + cosf( angles[i] ), s_Candidates[1 + i].x, 2e-3f ) << i;
		EXPECT_NEAR( centre.y + sinf( angles[i] ), s_Candidates[1 + i].y, 2e-3f ) << i;
	}
}

// A radius of 0 or less (or not a number) has no circle spacing: the search answers false at once.
TEST_F( PlacementTest, ClearSearchWithoutAPositiveRadiusIsFalse ) {
	const float radii[] = { 0.0f, -1.0f, NAN };
	for ( const float r : radii ) {
		s_Candidates.clear();
		Q_Vector out( 1.0f, 1.0f, 1.0f );
		EXPECT_FALSE( FindClearPositionWithFilter( Q_Vector( 8.0f, 8.0f, 0.0f ), r, out, 5.0f, 9, -1, 0, false, true,
												   RecordAndRefuse ) );
		EXPECT_TRUE( s_Candidates.empty() );
		EXPECT_EQ( 1.0f, out.x );
	}
}

TEST_F( PlacementTest, IsPositionClearOverFlagsHeightsAndMarkers ) {
	const Q_Vector p( 8.0f, 8.0f, 0.0f );
	struct Case {
		const char *name;
		uint32_t	flags;
		bool		useDestinations;
		int32_t		ignored;
		bool		clear;
	};
	// Slot 0 stands on p; slot 1 stands 1.0 above a spot 4 away, slot 2 1.01 above it; slot 3 moves toward p
	// with its destination marker there; slot 4 is dead on p; slot 5's engagement marker is far from its body.
	AddUnit( 0, p, 0.5f );
	const Q_Vector q( 12.0f, 8.0f, 0.0f );
	AddUnit( 1, Q_Vector( 12.0f, 8.0f, 1.0f ), 0.5f );
	AddUnit( 2, Q_Vector( 12.0f, 8.2f, 1.01f ), 0.5f );
	AddUnit( 3, Q_Vector( 8.0f, 16.0f, 0.0f ), 0.5f );
	s_Units[3].view.moving = true;
	AddMarker( 3, UNIT_MARKER_DESTINATION, Q_Vector( 8.0f, 16.0f, 0.0f ) );
	AddUnit( 4, Q_Vector( 16.0f, 16.0f, 0.0f ), 0.5f );
	s_Units[4].view.deadOrIncapacitated = true;
	AddUnit( 5, Q_Vector( 4.0f, 4.0f, 0.0f ), 0.5f );
	AddMarker( 5, UNIT_MARKER_ENGAGEMENT, Q_Vector( 4.0f, 12.0f, 0.0f ) );
	const Case atP[] = {
		{ "no flags", 0, false, -1, true },
		{ "unit on the spot", PLACEMENT_UNITS, false, -1, false },
		{ "ignored unit", PLACEMENT_UNITS, false, 0, true },
		{ "buildings only", PLACEMENT_BUILDINGS | PLACEMENT_OBJECTS, false, -1, true },
	};
	for ( const Case &c : atP ) {
		EXPECT_EQ( c.clear, IsPositionClear( p, 0.5f, 9, c.flags, c.ignored, -1, c.useDestinations ) ) << c.name;
	}
	// Height: 1.0 above still blocks, 1.01 does not.
	EXPECT_FALSE( IsPositionClear( q, 0.5f, 9, PLACEMENT_UNITS, 2, -1, false ) );
	EXPECT_TRUE( IsPositionClear( q, 0.5f, 9, PLACEMENT_UNITS, 1, -1, false ) );
	// A moving unit does not block with useDestinations, its destination marker does (flag 8).
	const Q_Vector d( 8.0f, 16.0f, 0.0f );
	EXPECT_FALSE( IsPositionClear( d, 0.5f, 9, PLACEMENT_UNITS, -1, -1, false ) );
	EXPECT_TRUE( IsPositionClear( d, 0.5f, 9, PLACEMENT_UNITS, -1, -1, true ) );
	EXPECT_FALSE( IsPositionClear( d, 0.5f, 9, PLACEMENT_UNITS | PLACEMENT_DESTINATIONS, -1, -1, true ) );
	EXPECT_TRUE( IsPositionClear( d, 0.5f, 9, PLACEMENT_DESTINATIONS, -1, -1, false ) );
	EXPECT_TRUE( IsPositionClear( d, 0.5f, 9, PLACEMENT_DESTINATIONS, -1, 3, true ) );
	// Dead units never block; a unit with a filed engagement marker blocks from the marker.
	EXPECT_TRUE( IsPositionClear( Q_Vector( 16.0f, 16.0f, 0.0f ), 0.5f, 9, PLACEMENT_UNITS, -1, -1, false ) );
	EXPECT_TRUE( IsPositionClear( Q_Vector( 4.0f, 4.0f, 0.0f ), 0.5f, 9, PLACEMENT_UNITS, -1, -1, false ) );
	EXPECT_FALSE( IsPositionClear( Q_Vector( 4.0f, 12.0f, 0.0f ), 0.5f, 9, PLACEMENT_ENGAGEMENTS, -1, -1, false ) );
	// Outside the map is false before anything else; unwalkable cells fail the standing test.
	EXPECT_FALSE( IsPositionClear( Q_Vector( -0.5f, 8.0f, 0.0f ), 0.5f, 9, 0, -1, -1, false ) );
	EXPECT_FALSE( IsPositionClear( Q_Vector( 20.5f, 8.0f, 0.0f ), 0.5f, 9, 0, -1, -1, false ) );
}

TEST_F( PlacementTest, BuildingsBlockWithinFiveAndByTheirClosestPoint ) {
	AddBuilding( Q_Vector( 6.0f, 24.0f, 5.0f ), 1.0f );
	AddBuilding( Q_Vector( 12.0f, 24.0f, 5.01f ), 1.0f );
	EXPECT_FALSE( IsPositionClear( Q_Vector( 6.0f, 24.0f, 0.0f ), 0.5f, 9, PLACEMENT_BUILDINGS, -1, -1, false ) );
	EXPECT_TRUE( IsPositionClear( Q_Vector( 12.0f, 24.0f, 0.0f ), 0.5f, 9, PLACEMENT_BUILDINGS, -1, -1, false ) );
	// Outside the box, 1.4 from its side: a radius of 1.5 touches it, 1.3 does not (3D distance, same height).
	s_Buildings[0].center.z = 0.0f;
	EXPECT_FALSE( IsPositionClear( Q_Vector( 8.4f, 24.0f, 0.0f ), 1.5f, 9, PLACEMENT_BUILDINGS, -1, -1, false ) );
	EXPECT_TRUE( IsPositionClear( Q_Vector( 8.4f, 24.0f, 0.0f ), 1.3f, 9, PLACEMENT_BUILDINGS, -1, -1, false ) );
	EXPECT_EQ( 0x100, FindBuildingAt( Q_Vector( 6.5f, 24.5f, 0.0f ) ) );
	EXPECT_EQ( -1, FindBuildingAt( Q_Vector( 9.0f, 24.0f, 0.0f ) ) );
	EXPECT_FALSE( IsGroundFree( Q_Vector( 6.5f, 24.5f, 0.0f ), 9 ) );
	EXPECT_TRUE( IsGroundFree( Q_Vector( 9.0f, 24.0f, 0.0f ), 9 ) );
}

// Over the deck (top at 1, terrain at 0): ties go to the terrain for the height and to the top for the mode;
// standing on the top allows 1.0 and not 1.01; the result record names the top by id and triangle.
TEST_F( PlacementTest, SurfaceTiesAndStandingOnATop ) {
	StaticObstacle *o = AddDeck();
	ASSERT_NE( nullptr, o );
	const Q_Vector tie( 11.0f, 11.0f, 0.5f );
	EXPECT_EQ( 0.0f, GetSurfaceHeight( tie, 9 ) );
	EXPECT_EQ( 3, GetDirectPathMode( tie, 9 ) );
	EXPECT_FLOAT_EQ( 1.0f, GetSurfaceHeight( Q_Vector( 11.0f, 11.0f, 0.6f ), 9 ) );
	EXPECT_EQ( 4, GetDirectPathMode( Q_Vector( 11.0f, 11.0f, 0.4f ), 9 ) );
	EXPECT_EQ( 4, GetDirectPathMode( Q_Vector( 5.0f, 5.0f, 0.6f ), 9 ) );
	Q_Vector n;
	GetSurfaceNormal( Q_Vector( 11.0f, 11.0f, 0.0f ), n, 9 );
	EXPECT_NEAR( 1.0f, n.z, 1e-5f );
	EXPECT_TRUE( IsPositionClear( Q_Vector( 11.0f, 11.0f, 2.0f ), 0.5f, 9, 0, -1, -1, false ) );
	EXPECT_FALSE( IsPositionClear( Q_Vector( 11.0f, 11.0f, 2.01f ), 0.5f, 9, 0, -1, -1, false ) );
	Q_Vector out;
	ASSERT_TRUE( FindClearPositionWithFilter( Q_Vector( 11.0f, 11.0f, 1.0f ), 0.5f, out, 3.0f, 9, -1, 0, false, true, Accept ) );
	EXPECT_EQ( o, g_ClearPositionResult.obstacle );
	EXPECT_EQ( o->id, g_ClearPositionResult.obstacleId );
	ASSERT_NE( nullptr, g_ClearPositionResult.surfaceTriangle );
	EXPECT_EQ( g_ClearPositionResult.surfaceTriangle->index, g_ClearPositionResult.triangleIndex );
	EXPECT_FLOAT_EQ( 1.0f, out.z );
	// Off the deck the record names no top.
	ASSERT_TRUE( FindClearPositionWithFilter( Q_Vector( 5.0f, 5.0f, 0.0f ), 0.5f, out, 3.0f, 9, -1, 0, false, true, Accept ) );
	EXPECT_EQ( nullptr, g_ClearPositionResult.obstacle );
	EXPECT_EQ( -1, g_ClearPositionResult.triangleIndex );
}

// The circle walk as plainly written: every candidate takes its top or terrain height, the reachability, band and
// distance tests and then the whole standing and blocker test, in that order.
bool PlainClearSearch( const Q_Vector &centre, float radius, Q_Vector &out, float inner, float outer, bool inward,
					   uint32_t surfaceBit, int32_t unit, uint32_t flags, bool bandCheck, placementFilter_t filter,
					   bool pathCheck, const Q_Vector *second, float maximumDistance, ClearPositionResult &result ) {
	const float TWO_PI = 6.2831855f;
	result.Clear();
	if ( !( radius > 0.0f ) ) {
		return false;
	}
	PlacementUnit  view;
	PlacementUnit *u = unit >= 0 && GetFakeUnit( static_cast<uint32_t>( unit ), view ) ? &view : nullptr;
	float		   a0 = 0.0f;
	if ( u != nullptr && ( u->position.x != centre.x || u->position.y != centre.y ) ) {
		Q_Vector d( u->position.x - centre.x, u->position.y - centre.y, 0.0f );
		d.FastNormalize();
		a0 = ArcCos( d.x );
		if ( d.y < 0.0f ) {
			a0 = TWO_PI - a0;
		}
	}
	const auto tryAt = [&]( float r, float angle ) {
		Q_Vector		   c( centre.x + r * TableCos( angle ), centre.y + r * TableSin( angle ), centre.z );
		CollisionTriangle *tri = nullptr;
		StaticObstacle	  *o = g_StaticObstacleManager.FindObstacleAt( c, &tri, surfaceBit );
		const bool		   onTop = o != nullptr && tri != nullptr;
		c.z = onTop ? tri->GetHeightAt( c ) : g_PathingTerrain->GetHeightAt( c.x, c.y );
		if ( pathCheck && u != nullptr &&
			 ( !IsInsideMap( c ) || !g_PathManager->IsReachable( u->position, c, *u->request ) ) ) {
			return false;
		}
		if ( bandCheck && ( c.DistanceSquared( centre ) < inner * inner || c.DistanceSquared( centre ) > outer * outer ) ) {
			return false;
		}
		if ( second != nullptr &&
			 ( bandCheck ? c.DistanceSquared( *second ) : c.DistanceSquared2D( *second ) ) > maximumDistance * maximumDistance ) {
			return false;
		}
		if ( !IsPositionClear( c, radius, surfaceBit, flags, unit, -1, true ) || ( filter != nullptr && !filter( c ) ) ) {
			return false;
		}
		out = c;
		result.point = c;
		if ( onTop ) {
			result.obstacleId = o->id;
			result.triangleIndex = tri->index;
		}
		return true;
	};
	const auto count = []( float v ) { return TruncateToInt( ClampFloat( v, -1.0f, static_cast<float>( 1 << 20 ) ) ); };
	float	   r = inward ? outer : inner;
	int32_t	   n = count( TWO_PI * r / ( radius * 0.5f ) + 0.5f );
	for ( int32_t circle = 0; circle < ( 1 << 20 ) && !( inward ? r < inner : r > outer ); circle++ ) {
		if ( n <= 0 && tryAt( r, a0 ) ) {
			return true;
		}
		const float step = n > 0 ? TWO_PI / static_cast<float>( n ) : 0.0f;
		float		up = a0, down = a0;
		for ( int32_t i = 0; i < n; i++ ) {
			const float angle = i == 0 ? a0 : ( i & 1 ) != 0 ? ( up += step ) :
															   ( down -= step );
			if ( tryAt( r, angle ) ) {
				return true;
			}
		}
		r = inward ? r - radius : r + radius;
		n = count( TWO_PI * r / radius * 0.5f + 0.5f );
	}
	return false;
}

// With no blocker flags IsPositionClear is the standing test alone: inside the map, then the top nearest in height
// when it is nearer than the terrain (within 1.0 of it), else walkable ground that no building covers. Points over,
// beside and away from the deck at heights around it, in the closed square and the unwalkable column.
TEST_F( PlacementTest, StandingTestAgreesWithThePlainSurfaceRule ) {
	uint32_t   seed = 777u;
	const auto next = [&seed]( float lo, float hi ) {
		seed = seed * 1664525u + 1013904223u;
		return lo + ( hi - lo ) * static_cast<float>( seed >> 8 ) / 16777216.0f;
	};
	const float heights[] = { 0.0f, 0.4f, 0.5f, 0.6f, 1.0f, 1.9f, 2.0f, 2.01f, -1.0f };
	for ( int32_t scene = 0; scene < 2; scene++ ) {
		TearDown();
		closedLow = 2u;
		closedHigh = 6u;
		SetUp();
		if ( scene == 1 ) {
			ASSERT_NE( nullptr, AddDeck() );
		}
		AddBuilding( Q_Vector( 24.0f, 24.0f, 0.0f ), 1.5f );
		for ( int32_t i = 0; i < 2000; i++ ) {
			const Q_Vector	   p( next( -1.0f, 33.0f ), next( -1.0f, 33.0f ), heights[i % 9] );
			CollisionTriangle *tri = nullptr;
			StaticObstacle	  *o = g_StaticObstacleManager.FindObstacleAt( p, &tri, 9 );
			const float		   t = g_PathingTerrain->GetHeightAt( p.x, p.y );
			bool			   stands = IsInsideMap( p );
			if ( stands ) {
				const bool	top = o != nullptr && tri != nullptr;
				const float h = top ? tri->GetHeightAt( p ) : 0.0f;
				stands = !top || fabsf( t - p.z ) < fabsf( h - p.z ) ? IsGroundFree( p, 9 ) : fabsf( p.z - h ) <= 1.0f;
			}
			EXPECT_EQ( stands, IsPositionClear( p, 0.5f, 9, 0, -1, -1, false ) ) << p.x << ", " << p.y << ", " << p.z;
		}
	}
}

// The passed-over circles rest on the table's cosine and sine pair staying within 1e-5 of unit length for any
// angle the walk can form, under every rounding mode the lookups may meet.
TEST_F( PlacementTest, TheTablePairStaysNearUnitLengthForTheWalksAngles ) {
	const int32_t previous = std::fegetround();
	for ( const int32_t mode : { FE_TOWARDZERO, FE_TONEAREST, FE_DOWNWARD, FE_UPWARD } ) {
		std::fesetround( mode );
		double worst = 0.0;
		for ( int32_t i = -400000; i <= 400000; i++ ) {
			const float	 angle = static_cast<float>( i ) * 6.2831855f / 100000.0f + 1e-3f * static_cast<float>( i % 7 );
			const double c = TableCos( angle ), s = TableSin( angle );
			worst = std::fmax( worst, std::fabs( std::sqrt( c * c + s * s ) - 1.0 ) );
		}
		EXPECT_LT( worst, 1e-5 ) << "rounding mode " << mode;
	}
	std::fesetround( previous );
}

// Hills of up to 1.5 over the flat graph: the band tests (which take the candidate's height) refuse candidates
// here and there on every circle.
float Hills( float x, float y, void * ) {
	return 0.75f + 0.5f * std::sin( x * 0.9f ) + 0.25f * std::cos( y * 1.3f + 0.4f );
}

// Refuses candidates in a checkerboard of half cells, so that walks go on past spots that are otherwise clear.
bool RefuseHalfCells( const Q_Vector &c ) {
	return ( static_cast<int32_t>( c.x * 2.0f ) + static_cast<int32_t>( c.y * 2.0f ) ) % 3 != 0;
}

// Random scenes (units, markers, buildings, with and without the deck, with and without a closed square of cells
// whose inner circles are passed over, centres in it, near the unwalkable column and the map's edges; on hills
// with units standing on the deck): the search answers as the plain walk does, spot, record, the path manager's
// request and the obstacle searcher's obstacle all.
TEST_F( PlacementTest, ClearSearchAgreesWithThePlainCandidateWalk ) {
	uint32_t   seed = 12345u;
	const auto next = [&seed]( float lo, float hi ) {
		seed = seed * 1664525u + 1013904223u;
		return lo + ( hi - lo ) * static_cast<float>( seed >> 8 ) / 16777216.0f;
	};
	for ( int32_t scene = 0; scene < 12; scene++ ) {
		TearDown();
		closedLow = scene % 4 < 2 ? 6u : 0u;
		closedHigh = scene % 4 < 2 ? 15u : 0u;
		SetUp();
		StaticObstacle *deckObstacle = nullptr;
		if ( scene % 2 == 1 ) {
			deckObstacle = AddDeck();
			ASSERT_NE( nullptr, deckObstacle );
		}
		const bool hills = scene >= 8;
		if ( hills ) {
			world.terrain.heightAt = Hills;
		}
		for ( uint32_t slot = 0; slot < 8; slot++ ) {
			const float z = next( 0.0f, 1.0f ) < 0.3f ? 1.0f : 0.0f;
			AddUnit( slot, Q_Vector( next( 6.0f, 24.0f ), next( 4.0f, 18.0f ), z ), next( 0.3f, 1.0f ) );
			CollisionTriangle *tri = nullptr;
			if ( hills && deckObstacle != nullptr &&
				 g_StaticObstacleManager.FindObstacleAt( s_Units[slot].view.position, &tri, 9 ) == deckObstacle && tri != nullptr ) {
				// On the deck: its reachability tests go off (or across) the top.
				s_Units[slot].request.obstacle = deckObstacle;
				s_Units[slot].request.surfaceTriangle = tri;
			}
			s_Units[slot].view.moving = next( 0.0f, 1.0f ) < 0.3f;
			if ( next( 0.0f, 1.0f ) < 0.5f ) {
				AddMarker( slot, static_cast<int32_t>( slot % 3 ), Q_Vector( next( 6.0f, 24.0f ), next( 4.0f, 18.0f ), z ) );
			}
		}
		for ( int32_t b = 0; b < 2; b++ ) {
			AddBuilding( Q_Vector( next( 4.0f, 28.0f ), next( 4.0f, 28.0f ), 0.0f ), next( 0.5f, 2.0f ) );
		}
		for ( int32_t query = 0; query < 60; query++ ) {
			const bool inSquare = closedHigh != 0 && query % 2 == 0;
			Q_Vector   centre( inSquare ? next( 5.0f, 16.0f ) : next( -2.0f, 34.0f ), inSquare ? next( 5.0f, 16.0f ) : next( -2.0f, 34.0f ),
							   next( 0.0f, 1.0f ) < 0.5f ? 0.0f : 1.0f );
			const float				radius = next( 0.3f, 1.2f );
			float					inner = next( 0.0f, 1.0f ) < 0.5f ? 0.0f : next( 0.0f, 3.0f );
			float					outer = inner + next( 0.0f, 8.0f );
			const bool				inward = next( 0.0f, 1.0f ) < 0.25f;
			int32_t					unit = next( 0.0f, 1.0f ) < 0.2f ? -1 : static_cast<int32_t>( query % 8 );
			const uint32_t			flags = static_cast<uint32_t>( next( 0.0f, 64.0f ) );
			const bool				bandCheck = next( 0.0f, 1.0f ) < 0.5f;
			bool					pathCheck = next( 0.0f, 1.0f ) < 0.3f;
			const placementFilter_t filter = next( 0.0f, 1.0f ) < 0.5f ? RefuseHalfCells : nullptr;
			const Q_Vector			secondPoint( next( 0.0f, 32.0f ), next( 0.0f, 32.0f ), 0.0f );
			const Q_Vector		   *second = next( 0.0f, 1.0f ) < 0.3f ? &secondPoint : nullptr;
			const float				maximumDistance = next( 2.0f, 12.0f );
			if ( closedHigh != 0 && query < 4 ) {
				// Wholly inside the closed square: every candidate fails, and the reachability test is asked all the same.
				centre.Set( 10.3f, 10.6f, 0.0f );
				inner = 0.0f;
				outer = 0.5f + static_cast<float>( query );
				unit = query;
				pathCheck = true;
				second = nullptr;
			}
			Q_Vector	fast( -7.0f, -7.0f, -7.0f ), plain( -7.0f, -7.0f, -7.0f );
			// The reachability test leaves the unit's request in the path manager: a stand-in shows whether it ran.
			PathRequest stand;
			stand.passMask = 0x77u;
			stand.movementClass = 1;
			ObstacleSearcher *searcher = g_PathManager->GetObstacleSearcher();
			ASSERT_NE( nullptr, searcher );
			StaticObstacle *standObstacle = query % 3 == 0 ? deckObstacle : nullptr;
			g_PathManager->SetRequest( stand );
			searcher->SetObstacle( standObstacle );
			const bool				  found = second != nullptr ? FindClearPositionNear( centre, *second, maximumDistance, radius, fast, inner,
																						 outer, inward, 9, unit, -1, flags, bandCheck,
																						 true, filter, pathCheck ) :
																  FindClearPosition( centre, radius, fast, inner, outer, inward, 9, unit,
																					 -1, flags, bandCheck, true, filter, pathCheck );
			const ClearPositionResult fastResult = g_ClearPositionResult;
			const PathRequest		  fastRequest = g_PathManager->GetRequest();
			StaticObstacle			 *fastObstacle = searcher->GetObstacle();
			g_PathManager->SetRequest( stand );
			searcher->SetObstacle( standObstacle );
			ClearPositionResult plainResult;
			const bool			plainFound = PlainClearSearch( centre, radius, plain, inner, outer, inward, 9, unit, flags, bandCheck,
															   filter, pathCheck, second, maximumDistance, plainResult );
			SCOPED_TRACE( testing::Message() << "scene " << scene << " query " << query );
			ASSERT_EQ( plainFound, found );
			EXPECT_EQ( 0, memcmp( &plain, &fast, sizeof( Q_Vector ) ) );
			EXPECT_EQ( 0, memcmp( &plainResult.point, &fastResult.point, sizeof( Q_Vector ) ) );
			EXPECT_EQ( plainResult.obstacleId, fastResult.obstacleId );
			EXPECT_EQ( plainResult.triangleIndex, fastResult.triangleIndex );
			EXPECT_EQ( g_PathManager->GetRequest().passMask, fastRequest.passMask );
			EXPECT_EQ( g_PathManager->GetRequest().movementClass, fastRequest.movementClass );
			EXPECT_EQ( g_PathManager->GetRequest().obstacle, fastRequest.obstacle );
			EXPECT_EQ( searcher->GetObstacle(), fastObstacle );
		}
	}
}

// Column 20 is unwalkable. A move into it slides along (or is clipped at) x = 20, nudged 0.005 back.
TEST_F( PlacementTest, SlideAndClipAtTheCrossedCellEdge ) {
	const Q_Vector from( 18.5f, 5.5f, 0.0f ), to( 20.5f, 6.5f, 0.0f );
	Q_Vector	   out( 0.0f, 0.0f, 7.0f );
	ASSERT_TRUE( SlideToWalkable( from, to, out ) );
	EXPECT_FLOAT_EQ( 19.995f, out.x );
	EXPECT_FLOAT_EQ( 6.5f, out.y );
	EXPECT_EQ( 7.0f, out.z );
	ASSERT_TRUE( ClipToWalkable( from, to, out ) );
	EXPECT_FLOAT_EQ( 19.995f, out.x );
	EXPECT_FLOAT_EQ( 6.25f, out.y );
	// Coming back from the right: the edge is the good cell's x = 21, nudged forward.
	ASSERT_TRUE( SlideToWalkable( Q_Vector( 22.5f, 5.5f, 0.0f ), Q_Vector( 20.5f, 5.7f, 0.0f ), out ) );
	EXPECT_FLOAT_EQ( 21.005f, out.x );
	EXPECT_FLOAT_EQ( 5.7f, out.y );
	// A move that stays on walkable cells, or starts on an unwalkable one, leaves out unchanged.
	out.Set( 1.0f, 2.0f, 3.0f );
	EXPECT_FALSE( SlideToWalkable( from, Q_Vector( 19.5f, 6.5f, 0.0f ), out ) );
	EXPECT_FALSE( ClipToWalkable( Q_Vector( 20.5f, 5.5f, 0.0f ), Q_Vector( 22.5f, 5.5f, 0.0f ), out ) );
	EXPECT_EQ( 1.0f, out.x );
	EXPECT_EQ( 2.0f, out.y );
}

class MovementRowsTest : public ::testing::Test {
protected:
	TwoValueRecord	rows[7] = {};
	DatabaseRecord *savedTable = nullptr;
	uint32_t		savedLength = 0;

	void SetUp() override {
		// 0 root; 1 -> 0; 2 -> 1; 3 -> 0; 4 root; 5 -> 6 -> 5 (a cycle).
		const int32_t parents[7] = { -1, 0, 1, 0, -1, 6, 5 };
		for ( int32_t i = 0; i < 7; i++ ) {
			rows[i].present = 1;
			rows[i].value1 = 9;
			rows[i].value2 = parents[i];
		}
		savedTable = g_DatabaseTables[93];
		savedLength = g_DatabaseTableLengths[93];
		g_DatabaseTables[93] = rows;
		g_DatabaseTableLengths[93] = 7;
	}
	void TearDown() override {
		g_DatabaseTables[93] = savedTable;
		g_DatabaseTableLengths[93] = savedLength;
	}
};

TEST_F( MovementRowsTest, CommonMovementClassWalksBoundedParentChains ) {
	struct Case {
		int32_t a, b, common;
	};
	const Case cases[] = {
		{ 2, 3, 0 },
		{ 2, 1, 1 },
		{ 1, 1, 1 },
		{ 0, 4, -1 },
		{ 2, 4, -1 },
		{ 5, 2, -1 }, // the cycle ends its chain
		{ 5, 6, 5 },
		{ 7, 0, -1 },
		{ -1, 0, -1 },
		{ 0, 100000, -1 },
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( c.common, FindCommonMovementClass( c.a, c.b ) ) << c.a << ", " << c.b;
	}
}

} // namespace
