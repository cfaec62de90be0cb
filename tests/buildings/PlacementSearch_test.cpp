// The placement test, the site searches and the blocked-cell map on a small fake level.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "base/Q_SinTable.h"
#include "buildings/PlacementSearch.h"

namespace {

// A 32 x 32 level of one cell per world unit: water in row 31 (depth 1) and row 30 (depth exactly 0),
// corrupted land in the square of columns and rows 20 to 23. Obstacles are filed by rectangle in per-index
// lists that report in filing order.
struct FakeLevel {
	struct Entry {
		uint32_t slot;
		float	 rect[4];
	};
	std::vector<Entry>								index[NUM_PLACEMENT_INDEXES];
	std::set<std::pair<int32_t, int32_t>>			blocked;
	bool											allBlocked = false;
	std::map<uint32_t, PlacementBuilding>			buildings;
	std::map<uint32_t, PlacementObject>				objects;
	std::map<uint32_t, PlacementUnitObstacle>		units;
	std::map<uint32_t, PlacementRememberedBuilding> remembered;
	std::set<std::pair<uint32_t, int32_t>>			visible; // unit slot, viewer
	std::set<int32_t>								computers;
	float											largestBuildRadius = 0.0f;
	float											largestExclusionRadius = 0.0f;
	std::vector<Q_Vector>							exclusionCentres; // one per placement test that reached the rule
};

FakeLevel *g_Level = nullptr;

bool FakeTerrain( PlacementTerrain &t ) {
	t.width = 32.0f;
	t.depth = 32.0f;
	t.cellsPerUnit = 1.0f;
	t.cellSize = 1.0f;
	return true;
}
bool	FakeBuildingCell( int32_t c, int32_t r ) { return !g_Level->allBlocked && g_Level->blocked.count( { c, r } ) == 0; }
float	FakeWater( float, float y ) { return y >= 31.0f ? 1.0f : y >= 30.0f ? 0.0f :
																			  -2.0f; }
bool	FakeCorrupted( int32_t c, int32_t r ) { return c >= 20 && c < 24 && r >= 20 && r < 24; }
bool	FakeComputer( int32_t slot ) { return g_Level->computers.count( slot ) != 0; }
bool	FakeAllies( int32_t a, int32_t b ) { return a == b || ( a <= 1 && b <= 1 && a >= 0 && b >= 0 ); }
int32_t FakeLocal() { return 0; }
bool	FakeVisible( uint32_t slot, int32_t viewer ) { return g_Level->visible.count( { slot, viewer } ) != 0; }
float	FakeBuildRadius() { return g_Level->largestBuildRadius; }
float	FakeExclusionRadius() { return g_Level->largestExclusionRadius; }

bool Overlap( const float a[4], const float b[4] ) {
	const float ax0 = std::fmin( a[0], a[2] ), ax1 = std::fmax( a[0], a[2] );
	const float ay0 = std::fmin( a[1], a[3] ), ay1 = std::fmax( a[1], a[3] );
	return ax0 <= b[2] && b[0] <= ax1 && ay0 <= b[3] && b[1] <= ay1;
}

void FakeQueryRect( int32_t index, ProximityCallback callback, void *userData, const float rect[4], bool stop ) {
	if ( index == PLACEMENT_INDEX_OBJECTS && stop && callback == PlacementSearch::OnObjectExclusion ) {
		g_Level->exclusionCentres.push_back( Q_Vector( ( rect[0] + rect[2] ) / 2.0f, ( rect[1] + rect[3] ) / 2.0f, 0.0f ) );
	}
	for ( const FakeLevel::Entry &e : g_Level->index[index] ) {
		if ( Overlap( rect, e.rect ) && !callback( e.slot, userData ) && stop ) {
			return;
		}
	}
}

void FakeQueryPoint( int32_t index, ProximityCallback callback, void *userData, float x, float y, bool stop ) {
	const float rect[4] = { x, y, x, y };
	for ( const FakeLevel::Entry &e : g_Level->index[index] ) {
		if ( Overlap( rect, e.rect ) && !callback( e.slot, userData ) && stop ) {
			return;
		}
	}
}

template <typename T>
bool Find( const std::map<uint32_t, T> &m, uint32_t slot, T &out ) {
	auto it = m.find( slot );
	if ( it == m.end() ) {
		return false;
	}
	out = it->second;
	return true;
}
bool FakeBuilding( uint32_t slot, PlacementBuilding &out ) { return Find( g_Level->buildings, slot, out ); }
bool FakeObject( uint32_t slot, uint32_t, PlacementObject &out ) { return Find( g_Level->objects, slot, out ); }
bool FakeUnit( uint32_t slot, PlacementUnitObstacle &out ) { return Find( g_Level->units, slot, out ); }
bool FakeRemembered( uint32_t slot, PlacementRememberedBuilding &out ) { return Find( g_Level->remembered, slot, out ); }

Q_OrientedBox Box( float x, float y, float hx, float hy, float angle = 0.0f ) {
	Q_OrientedBox b( Q_Vector( x, y, 0.0f ), Q_Vector( hx, hy, 1.0f ) );
	Q_Quaternion  q;
	q.SetAxisAngle( 0.0f, 0.0f, 1.0f, angle );
	b.SetOrientation( q );
	return b;
}

constexpr int32_t HUMAN = 0;
constexpr int32_t ALLY = 1;
constexpr int32_t ENEMY = 2;
constexpr int32_t COMPUTER = 3;

class PlacementSearchTest : public ::testing::Test {
protected:
	FakeLevel				level;
	PlacementSearchServices saved;

	void SetUp() override {
		BuildSinCosTables();
		g_Level = &level;
		saved = g_PlacementSearchServices;
		PlacementSearchServices &s = g_PlacementSearchServices;
		s = PlacementSearchServices();
		s.getTerrain = FakeTerrain;
		s.isBuildingCell = FakeBuildingCell;
		s.getWaterDepth = FakeWater;
		s.isCellCorrupted = FakeCorrupted;
		s.isComputer = FakeComputer;
		s.areAllies = FakeAllies;
		s.getLocalPlayer = FakeLocal;
		s.isUnitVisible = FakeVisible;
		s.getLargestBuildRadius = FakeBuildRadius;
		s.getLargestExclusionRadius = FakeExclusionRadius;
		s.queryRect = FakeQueryRect;
		s.queryPoint = FakeQueryPoint;
		s.getBuilding = FakeBuilding;
		s.getObject = FakeObject;
		s.getUnit = FakeUnit;
		s.getRememberedBuilding = FakeRemembered;
		level.computers.insert( COMPUTER );
		for ( int32_t slot = 0; slot < 4; slot++ ) {
			CreatePlacementSearch( slot );
		}
	}
	void TearDown() override {
		DestroyPlacementSearches();
		g_PlacementSearchServices = saved;
		g_Level = nullptr;
	}

	static void File( std::vector<FakeLevel::Entry> &index, uint32_t slot, const Q_OrientedBox &box ) {
		const float r = std::sqrt( box.extents.x * box.extents.x + box.extents.y * box.extents.y );
		index.push_back( { slot, { box.center.x - r, box.center.y - r, box.center.x + r, box.center.y + r } } );
	}
	void AddUnit( uint32_t slot, int32_t owner, float x, float y, bool canMove = true, bool spawner = false, bool dead = false ) {
		PlacementUnitObstacle u;
		u.box = Box( x, y, 0.6f, 0.6f );
		u.owner = owner;
		u.canMove = canMove;
		u.levelSpawnerKind = spawner;
		u.deadOrIncapacitated = dead;
		level.units[slot] = u;
		File( level.index[PLACEMENT_INDEX_UNITS], slot, u.box );
	}
	void AddObject( uint32_t slot, int32_t index, const PlacementObject &o ) {
		level.objects[slot] = o;
		File( level.index[index], slot, o.box.extents.x > 0.0f ? o.box : Box( o.position.x, o.position.y, 0.5f, 0.5f ) );
	}
	static PlacementObject SiteObject( int32_t type, float x, float y ) {
		PlacementObject o;
		o.type = type;
		o.position = Q_Vector( x, y, 0.0f );
		o.noCollision = true;
		return o;
	}
	void AddBuilding( uint32_t slot, int32_t owner, float x, float y, float buildRadius ) {
		PlacementBuilding b;
		b.box = Box( x, y, 1.0f, 1.0f );
		b.position = Q_Vector( x, y, 0.0f );
		b.owner = owner;
		b.buildRadius = buildRadius;
		level.buildings[slot] = b;
		File( level.index[PLACEMENT_INDEX_BUILDINGS], slot, b.box );
		level.largestBuildRadius = std::fmax( level.largestBuildRadius, buildRadius );
	}

	// A 4 x 4 footprint (half extents 2) at ( x, y ).
	static PlacementRequest Request( float x, float y, float angle = 0.0f ) {
		PlacementRequest r;
		r.position = Q_Vector( x, y, 0.0f );
		r.angle = angle;
		r.footprint = Box( 0.0f, 0.0f, 2.0f, 2.0f );
		return r;
	}
	static PlacementSearch &Search( int32_t slot ) { return *GetPlacementSearch( slot ); }
};

/*
===============================================================================

	The placement test

===============================================================================
*/

// Corners at x = 0 or y = 0 pass, corners at the width or depth fail; water exactly 0 deep passes.
TEST_F( PlacementSearchTest, TerrainBoundsAndWater ) {
	const struct {
		float x, y;
		bool  fits;
	} cases[] = {
		{ 2.0f, 10.0f, true },	 // left corners at 0
		{ 10.0f, 2.0f, true },	 // lower corners at 0
		{ 30.0f, 10.0f, false }, // right corners at the width
		{ 10.0f, 30.0f, false }, // upper corners at the depth
		{ 29.9f, 20.0f, true },
		{ 1.9f, 10.0f, false },	 // a corner below 0
		{ 10.0f, 29.0f, true },	 // row 30 (depth 0), not row 31
		{ 10.0f, 29.6f, false }, // row 31 (depth 1)
	};
	for ( const auto &c : cases ) {
		EXPECT_EQ( Search( HUMAN ).CheckPlacement( Request( c.x, c.y ) ), c.fits ) << c.x << ", " << c.y;
	}
	EXPECT_EQ( Search( HUMAN ).failed, 1 );
}

// A footprint turned by 45 degrees tests only the cells whose centres lie inside the turned box.
TEST_F( PlacementSearchTest, TurnedFootprintTestsOnlyCellsInsideIt ) {
	const float		 quarter = 0.78539819f;
	PlacementRequest r = Request( 16.0f, 16.0f, quarter );
	// a corner cell of the bounding rectangle (13.17 .. 18.83) that the diamond does not cover
	level.blocked.insert( { 13, 13 } );
	level.blocked.insert( { 18, 18 } );
	EXPECT_TRUE( Search( HUMAN ).CheckPlacement( r ) );
	// the same cell under an unturned footprint is tested
	EXPECT_FALSE( Search( HUMAN ).CheckPlacement( Request( 15.0f, 15.0f ) ) );
	level.blocked.insert( { 15, 16 } );
	EXPECT_FALSE( Search( HUMAN ).CheckPlacement( r ) );
	EXPECT_EQ( Search( HUMAN ).originColumn, 13u );
	EXPECT_EQ( Search( HUMAN ).originRow, 13u );
}

// A site object counts only exactly at the request position, and only while no building stands on it.
TEST_F( PlacementSearchTest, SiteRule ) {
	const int32_t ORE = 7;
	AddObject( 5, PLACEMENT_INDEX_OBJECTS + 1, SiteObject( ORE, 10.0f, 10.0f ) );
	PlacementRequest r = Request( 10.0f, 10.0f );
	r.siteObjectType = ORE;
	EXPECT_TRUE( Search( HUMAN ).CheckPlacement( r ) );
	r.position.x = 10.001f;
	EXPECT_FALSE( Search( HUMAN ).CheckPlacement( r ) );
	r.position.x = 10.0f;
	level.objects[5].carriesBuilding = true;
	EXPECT_FALSE( Search( HUMAN ).CheckPlacement( r ) );
	// the mouse may take a site whose building it cannot see
	r.asSeenByLocalPlayer = 1;
	EXPECT_TRUE( Search( HUMAN ).CheckPlacement( r ) );
	level.objects[5].buildingVisibleToLocal = true;
	EXPECT_FALSE( Search( HUMAN ).CheckPlacement( r ) );
}

// Units by owner, state and kind: own and allied movable units and spawned creatures never block.
TEST_F( PlacementSearchTest, UnitsThatBlock ) {
	const struct {
		int32_t owner;
		bool	canMove, spawner, dead, blocks;
	} cases[] = {
		{ HUMAN, true, false, false, false },
		{ ALLY, true, false, false, false },
		{ HUMAN, false, false, false, true },
		{ ALLY, false, false, false, true },
		{ ENEMY, true, false, false, true },
		{ ENEMY, false, true, false, false },
		{ ENEMY, true, false, true, false },
	};
	for ( const auto &c : cases ) {
		level.units.clear();
		level.index[PLACEMENT_INDEX_UNITS].clear();
		level.visible.clear();
		AddUnit( 3, c.owner, 10.0f, 10.0f, c.canMove, c.spawner, c.dead );
		level.visible.insert( { 3u, HUMAN } );
		EXPECT_EQ( Search( HUMAN ).CheckPlacement( Request( 10.0f, 10.0f ) ), !c.blocks )
			<< c.owner << c.canMove << c.spawner << c.dead;
	}
}

// A computer ignores the fog; the mouse filters units by the local player's sight, the simulation by the owner's.
TEST_F( PlacementSearchTest, FogFiltersUnitsByTheRightSight ) {
	AddUnit( 3, ENEMY, 10.0f, 10.0f );
	PlacementRequest r = Request( 10.0f, 10.0f );
	EXPECT_FALSE( Search( COMPUTER ).CheckPlacement( r ) );
	EXPECT_TRUE( Search( HUMAN ).CheckPlacement( r ) );

	// seen by the owner (slot 1), not by the local player (slot 0)
	level.visible.insert( { 3u, ALLY } );
	EXPECT_FALSE( Search( ALLY ).CheckPlacement( r ) );
	r.asSeenByLocalPlayer = 1;
	EXPECT_TRUE( Search( ALLY ).CheckPlacement( r ) );
	// seen by the local player only
	level.visible.clear();
	level.visible.insert( { 3u, HUMAN } );
	EXPECT_FALSE( Search( ALLY ).CheckPlacement( r ) );
	r.asSeenByLocalPlayer = 0;
	EXPECT_TRUE( Search( ALLY ).CheckPlacement( r ) );
}

// Buildings: the simulation counts every filed building; the mouse the seen images and the remembered ones.
TEST_F( PlacementSearchTest, BuildingsAsSimulationAndMouseSeeThem ) {
	AddBuilding( 4, ENEMY, 10.0f, 10.0f, 0.0f );
	PlacementRequest r = Request( 11.0f, 11.0f );
	EXPECT_FALSE( Search( HUMAN ).CheckPlacement( r ) );
	r.asSeenByLocalPlayer = 1;
	EXPECT_TRUE( Search( HUMAN ).CheckPlacement( r ) ); // never seen
	level.buildings[4].hasImage = level.buildings[4].imageSeen = true;
	level.buildings[4].imageBox = level.buildings[4].box;
	EXPECT_FALSE( Search( HUMAN ).CheckPlacement( r ) );

	PlacementRememberedBuilding v;
	v.box = Box( 20.0f, 20.0f, 1.0f, 1.0f );
	v.owner = ENEMY;
	level.remembered[1] = v;
	File( level.index[PLACEMENT_INDEX_REMEMBERED_BUILDINGS], 1, v.box );
	r.position = Q_Vector( 20.0f, 20.0f, 0.0f );
	EXPECT_FALSE( Search( HUMAN ).CheckPlacement( r ) );
	level.remembered[1].owner = 9;
	EXPECT_TRUE( Search( HUMAN ).CheckPlacement( r ) );
	r.asSeenByLocalPlayer = 0;
	EXPECT_TRUE( Search( HUMAN ).CheckPlacement( r ) );
}

// The own-building rule counts live finished buildings of the owner within their build radius.
TEST_F( PlacementSearchTest, OwnBuildingRule ) {
	AddBuilding( 1, HUMAN, 10.0f, 10.0f, 6.0f );
	PlacementRequest r = Request( 16.0f, 10.0f );
	r.needsOwnBuildingNearby = 1;
	EXPECT_TRUE( Search( HUMAN ).CheckPlacement( r ) );
	EXPECT_FALSE( Search( ALLY ).CheckPlacement( r ) );
	r.position.x = 19.0f;
	EXPECT_FALSE( Search( HUMAN ).CheckPlacement( r ) );
	r.position.x = 16.0f;
	level.buildings[1].underConstruction = true;
	EXPECT_FALSE( Search( HUMAN ).CheckPlacement( r ) );
}

// With both fallbacks on, a candidate missing its own building and its corrupted land fills only the first.
TEST_F( PlacementSearchTest, OwnBuildingNearMissWins ) {
	PlacementSearch &s = Search( HUMAN );
	s.landFallback.enabled = 1;
	s.proximityFallback.enabled = 1;
	PlacementRequest r = Request( 10.0f, 10.0f, 0.5f );
	r.needsOwnBuildingNearby = 1;
	r.needsCorruptedLand = 1;
	EXPECT_FALSE( s.CheckPlacement( r ) );
	EXPECT_EQ( s.proximityFallback.found, 1 );
	EXPECT_EQ( s.landFallback.found, 0 );
	EXPECT_FLOAT_EQ( s.proximityFallback.position.x, 10.0f );
	EXPECT_FLOAT_EQ( s.proximityFallback.angle, 0.5f );
	// the next test, its own-building fallback taken, fails the rule
	EXPECT_FALSE( s.CheckPlacement( r ) );
	EXPECT_EQ( s.landFallback.found, 0 );
}

// An object with an exclusion radius keeps a footprint off even where nothing stands.
TEST_F( PlacementSearchTest, ObjectExclusionAndNoCollision ) {
	PlacementObject o;
	o.type = 3;
	o.position = Q_Vector( 10.0f, 10.0f, 0.0f );
	o.box = Box( 10.0f, 10.0f, 0.5f, 0.5f );
	o.noCollision = true;
	o.exclusionRadius = 3.0f;
	AddObject( 2, PLACEMENT_INDEX_OBJECTS, o );
	level.largestExclusionRadius = 3.0f;
	EXPECT_FALSE( Search( HUMAN ).CheckPlacement( Request( 14.5f, 10.0f ) ) );
	EXPECT_TRUE( Search( HUMAN ).CheckPlacement( Request( 15.5f, 10.0f ) ) );
	// without the radius, a no-collision object does not block even underneath
	level.objects[2].exclusionRadius = 0.0f;
	EXPECT_TRUE( Search( HUMAN ).CheckPlacement( Request( 10.0f, 10.0f ) ) );
	level.objects[2].noCollision = false;
	EXPECT_FALSE( Search( HUMAN ).CheckPlacement( Request( 10.0f, 10.0f ) ) );
}

// Bad input answers false and leaves the search as it was; so does a slot without a search.
TEST_F( PlacementSearchTest, BadRequests ) {
	PlacementSearch &s = Search( HUMAN );
	ASSERT_TRUE( s.CheckPlacement( Request( 10.0f, 10.0f ) ) );
	const Q_Vector	 centre = s.footprint.center;
	PlacementRequest r = Request( NAN, 10.0f );
	EXPECT_FALSE( s.CheckPlacement( r ) );
	r = Request( 10.0f, 10.0f, INFINITY );
	EXPECT_FALSE( s.CheckPlacement( r ) );
	EXPECT_EQ( s.failed, 0 );
	EXPECT_FLOAT_EQ( s.footprint.center.x, centre.x );
	Q_Vector p( 10.0f, 10.0f, 0.0f );
	float	 a = 0.0f;
	EXPECT_FALSE( s.FindPlacement( p, a, Request( 10.0f, 10.0f ), 2.0f, 0.0f, 0.05f ) );
	EXPECT_FALSE( s.FindPlacement( p, a, Request( 10.0f, 10.0f ), INFINITY, 0.4f, 0.05f ) );
	EXPECT_FALSE( CheckConstructionSite( 7, Request( 10.0f, 10.0f ) ) );
	EXPECT_FALSE( CheckConstructionSite( -1, Request( 10.0f, 10.0f ) ) );
	EXPECT_FALSE( UpdatePlacementPreview( 12, Request( 10.0f, 10.0f ), p, p, a ) );
}

/*
===============================================================================

	Searches

===============================================================================
*/

float Distance( const Q_Vector &a, const Q_Vector &b ) { return std::hypot( a.x - b.x, a.y - b.y ); }

// Nothing fits: the request, then circles of 0.4, 0.8, 1.2 and 1.6 for a maximum of 2.0; none at the maximum.
TEST_F( PlacementSearchTest, CirclesStopBelowTheMaximum ) {
	level.allBlocked = true;
	Q_Vector p( 17.0f, 10.0f, 0.0f );
	float	 a = 0.0f;
	EXPECT_FALSE( Search( HUMAN ).FindPlacement( p, a, Request( 16.0f, 10.0f, 0.25f ), 2.0f, 0.4f, 0.05f ) );
	EXPECT_FLOAT_EQ( p.x, 17.0f );
	EXPECT_FLOAT_EQ( a, 0.25f );
	std::set<int32_t> radii;
	for ( const Q_Vector &c : level.exclusionCentres ) {
		radii.insert( static_cast<int32_t>( std::lround( Distance( c, Q_Vector( 16.0f, 10.0f, 0.0f ) ) * 10.0f ) ) );
	}
	EXPECT_EQ( radii, ( std::set<int32_t>{ 0, 4, 8, 12, 16 } ) );
	EXPECT_FLOAT_EQ( level.exclusionCentres.front().x, 16.0f );

	// a maximum below the step tests nothing, not even the request
	level.exclusionCentres.clear();
	EXPECT_FALSE( Search( HUMAN ).FindPlacement( p, a, Request( 16.0f, 10.0f ), 0.3f, 0.4f, 0.05f ) );
	EXPECT_TRUE( level.exclusionCentres.empty() );
}

// One circle: toward the direction point, that point again twice, then counter-clockwise and clockwise at growing
// angles, the opposite point last.
TEST_F( PlacementSearchTest, CandidateOrderOnOneCircle ) {
	level.allBlocked = true;
	Q_Vector p( 20.0f, 10.0f, 0.0f );
	float	 a = 0.0f;
	EXPECT_FALSE( Search( HUMAN ).TestCircle( p, a, Request( 16.0f, 10.0f ), 1.0f, 0.5f ) );
	const std::vector<Q_Vector> &c = level.exclusionCentres;
	ASSERT_EQ( c.size(), 14u ); // n = ceil( pi / 0.5 ) = 7: 1 + 2 x 6 + 1
	for ( int32_t i = 0; i < 3; i++ ) {
		EXPECT_NEAR( c[i].x, 17.0f, 1e-4f );
		EXPECT_NEAR( c[i].y, 10.0f, 1e-4f );
	}
	for ( size_t k = 3; k + 1 < c.size(); k += 2 ) {
		const float t = static_cast<float>( ( k - 1 ) / 2 ) * 0.5f;
		EXPECT_NEAR( c[k].x, 16.0f + std::cos( t ), 1e-3f ) << k;
		EXPECT_NEAR( c[k].y, 10.0f + std::sin( t ), 1e-3f ) << k;
		EXPECT_NEAR( c[k + 1].y, 10.0f - std::sin( t ), 1e-3f ) << k;
	}
	EXPECT_NEAR( c.back().x, 15.0f, 1e-4f );
	EXPECT_NEAR( c.back().y, 10.0f, 1e-4f );
}

// A request that fits keeps its own position and angle; one that does not moves to the nearest fit on its line.
TEST_F( PlacementSearchTest, FindPlacementAnswers ) {
	Q_Vector p( 20.0f, 10.0f, 0.0f );
	float	 a = 0.0f;
	EXPECT_TRUE( Search( HUMAN ).FindPlacement( p, a, Request( 16.0f, 10.0f, 0.3f ), 2.0f, 0.4f, 0.05f ) );
	EXPECT_FLOAT_EQ( p.x, 16.0f );
	EXPECT_FLOAT_EQ( p.y, 10.0f );
	EXPECT_FLOAT_EQ( a, 0.3f );

	// column 14 blocked: the footprint must move right by more than 0.5; the pull-back stops short of 0.8
	for ( int32_t row = 0; row < 32; row++ ) {
		level.blocked.insert( { 14, row } );
	}
	p = Q_Vector( 20.0f, 10.0f, 0.0f );
	EXPECT_TRUE( Search( HUMAN ).FindPlacement( p, a, Request( 16.0f, 10.0f ), 2.0f, 0.4f, 0.05f ) );
	EXPECT_GT( p.x, 16.502f );
	EXPECT_LT( p.x, 16.8f );
	EXPECT_TRUE( Search( HUMAN ).CheckPlacement( Request( p.x, p.y ) ) );
	EXPECT_EQ( Search( HUMAN ).landFallback.enabled, 0 );
}

// With stopAtFallback, the first candidate that fails only the land rule ends the search with the fallback there.
TEST_F( PlacementSearchTest, StopAtFallback ) {
	PlacementRequest r = Request( 10.2f, 10.0f );
	r.needsCorruptedLand = 1;
	r.enableLandFallback = 1;
	r.stopAtFallback = 1;
	Q_Vector p( 12.2f, 10.0f, 0.0f );
	float	 a = 0.0f;
	EXPECT_FALSE( Search( HUMAN ).FindPlacement( p, a, r, 2.0f, 0.4f, 0.05f ) );
	EXPECT_EQ( level.exclusionCentres.size(), 1u );
	EXPECT_EQ( Search( HUMAN ).landFallback.found, 1 );
	EXPECT_EQ( Search( HUMAN ).landFallback.enabled, 0 );
	EXPECT_FLOAT_EQ( Search( HUMAN ).landFallback.position.x, 10.2f );

	// the request itself blocked (the cell centre 8.5 lies under 8.2 .. 12.2): the first circle candidate fills it
	level.blocked.insert( { 8, 9 } );
	level.exclusionCentres.clear();
	EXPECT_FALSE( Search( HUMAN ).FindPlacement( p, a, r, 2.0f, 0.4f, 0.05f ) );
	EXPECT_EQ( level.exclusionCentres.size(), 2u );
	EXPECT_NEAR( Search( HUMAN ).landFallback.position.x, 10.6f, 1e-4f );

	// without the stop the search goes on past the fallback
	r.stopAtFallback = 0;
	level.exclusionCentres.clear();
	EXPECT_FALSE( Search( HUMAN ).FindPlacement( p, a, r, 2.0f, 0.4f, 0.05f ) );
	EXPECT_GT( level.exclusionCentres.size(), 2u );
}

// Facing: every candidate turns from ( 0, -1 ) toward the face point.
TEST_F( PlacementSearchTest, CandidatesFaceThePoint ) {
	PlacementRequest r = Request( 10.0f, 10.0f );
	r.facesPoint = 1;
	r.facePoint = Q_Vector( 20.0f, 10.0f, 0.0f );
	Q_Vector p = r.position;
	float	 a = 0.0f;
	ASSERT_TRUE( Search( HUMAN ).FindPlacement( p, a, r, 2.0f, 0.4f, 0.05f ) );
	EXPECT_NEAR( a, 3.1415927f / 2.0f, 1e-3f );
	r.facePoint = Q_Vector( 0.0f, 10.0f, 0.0f );
	ASSERT_TRUE( Search( HUMAN ).FindPlacement( p, a, r, 2.0f, 0.4f, 0.05f ) );
	EXPECT_NEAR( a, 3.0f * 3.1415927f / 2.0f, 1e-3f );
}

// The site search takes the first fitting object in index order, not the nearest; its z is the terrain's.
TEST_F( PlacementSearchTest, SiteSearchTakesTheFirstFittingObject ) {
	const int32_t ORE = 7;
	AddObject( 10, PLACEMENT_INDEX_OBJECTS, SiteObject( ORE, 16.0f, 16.0f ) ); // blocked below
	AddObject( 11, PLACEMENT_INDEX_OBJECTS, SiteObject( 2, 13.0f, 13.0f ) );   // another type
	AddObject( 12, PLACEMENT_INDEX_OBJECTS, SiteObject( ORE, 18.0f, 12.0f ) );
	AddObject( 13, PLACEMENT_INDEX_OBJECTS, SiteObject( ORE, 13.0f, 12.0f ) ); // nearer, later
	level.blocked.insert( { 16, 16 } );
	PlacementRequest r = Request( 12.0f, 12.0f );
	r.siteObjectType = ORE;
	Q_Vector p = r.position;
	float	 a = 0.0f;
	ASSERT_TRUE( Search( HUMAN ).FindPlacement( p, a, r, 8.0f, 0.4f, 0.05f ) );
	EXPECT_FLOAT_EQ( p.x, 18.0f );
	EXPECT_FLOAT_EQ( p.y, 12.0f );
	// a site beyond the square is not found
	EXPECT_FALSE( Search( HUMAN ).FindPlacement( p, a, r, 0.2f, 0.4f, 0.05f ) );
}

// The level loader's first building falls back to its uncorrupted near-miss.
TEST_F( PlacementSearchTest, LevelLoaderTakesTheLandFallback ) {
	PlacementRequest r = Request( 10.0f, 10.0f );
	r.needsCorruptedLand = 1;
	Q_Vector p;
	float	 a = 0.0f;
	ASSERT_TRUE( PlaceFirstStartBuilding( HUMAN, r, Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 10.0f, 0.0f, 0.0f ), p, a ) );
	EXPECT_FLOAT_EQ( p.x, 10.0f );
	EXPECT_FLOAT_EQ( p.y, 10.0f );
	// on corrupted land it fits outright (the square footprint of half extent 2.5 covers 19.5 .. 24.5)
	r.footprint = Box( 0.0f, 0.0f, 1.0f, 1.0f );
	r.position = Q_Vector( 22.0f, 22.0f, 0.0f );
	ASSERT_TRUE( PlaceFirstStartBuilding( HUMAN, r, Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 22.0f, 0.0f, 0.0f ), p, a ) );
	EXPECT_FLOAT_EQ( p.x, 22.0f );
	EXPECT_NEAR( a, 0.0f, 1e-3f );
	// the extra start building stands on a circle from s + half extent / sqrt( 2 )
	ASSERT_TRUE( PlaceExtraStartBuilding( HUMAN, Request( 16.0f, 16.0f ), 2.0f, p, a ) );
	EXPECT_GT( Distance( p, Q_Vector( 16.0f, 16.0f, 0.0f ) ), 2.0f + 2.5f / 1.4142135f - 1e-3f );
}

/*
===============================================================================

	Blocked-cell map

===============================================================================
*/

std::set<std::pair<int32_t, int32_t>> SetCells( const PlacementSearch &s ) {
	std::set<std::pair<int32_t, int32_t>> out;
	for ( int32_t k = 0; k < s.mapSide * s.mapSide; k++ ) {
		if ( s.IsCellBlocked( static_cast<uint32_t>( k ) ) ) {
			out.insert( { static_cast<int32_t>( s.originColumn ) + k % s.mapSide, static_cast<int32_t>( s.originRow ) + k / s.mapSide } );
		}
	}
	return out;
}

// One visible enemy unit marks exactly the footprint cells whose centres lie in its box.
TEST_F( PlacementSearchTest, BlockedCellsUnderOneEnemyUnit ) {
	PlacementSearch &s = Search( HUMAN );
	EXPECT_EQ( s.mapSide, 27 );
	AddUnit( 3, ENEMY, 9.0f, 9.0f );
	level.visible.insert( { 3u, HUMAN } );
	PlacementRequest r = Request( 10.0f, 10.0f );
	r.asSeenByLocalPlayer = 1;
	s.MarkBlockedCells( r );
	EXPECT_EQ( s.originColumn, 8u );
	EXPECT_EQ( s.originRow, 8u );
	EXPECT_EQ( SetCells( s ), ( std::set<std::pair<int32_t, int32_t>>{ { 8, 8 }, { 9, 8 }, { 8, 9 }, { 9, 9 } } ) );
	// unseen, it marks nothing
	level.visible.clear();
	s.MarkBlockedCells( r );
	EXPECT_TRUE( SetCells( s ).empty() );
}

// Cells outside the turned footprint stay 0 even when blocked; an exclusion radius marks free cells.
TEST_F( PlacementSearchTest, BlockedCellsOfATurnedFootprint ) {
	PlacementSearch &s = Search( HUMAN );
	level.allBlocked = true;
	s.MarkBlockedCells( Request( 16.0f, 16.0f, 0.78539819f ) );
	const auto cells = SetCells( s );
	EXPECT_FALSE( cells.empty() );
	EXPECT_EQ( cells.count( { 13, 13 } ), 0u );
	EXPECT_EQ( cells.count( { 18, 13 } ), 0u );
	EXPECT_EQ( cells.count( { 15, 15 } ), 1u );
	for ( const auto &c : cells ) {
		EXPECT_TRUE( s.IsCellCentreInFootprint( c.first + 0.5f, c.second + 0.5f ) );
	}

	level.allBlocked = false;
	PlacementObject o;
	o.type = 3;
	o.position = Q_Vector( 8.0f, 10.0f, 0.0f );
	o.noCollision = true;
	o.exclusionRadius = 0.9f; // touches the cell boxes of column 8 at rows 9 and 10 only
	AddObject( 2, PLACEMENT_INDEX_OBJECTS, o );
	level.largestExclusionRadius = 0.9f;
	s.MarkBlockedCells( Request( 10.0f, 10.0f ) );
	EXPECT_EQ( SetCells( s ), ( std::set<std::pair<int32_t, int32_t>>{ { 8, 9 }, { 8, 10 } } ) );
}

// A failed bound or rule sets every bit and keeps the previous origin.
TEST_F( PlacementSearchTest, BlockedCellsOfAFailedRequest ) {
	PlacementSearch &s = Search( HUMAN );
	s.MarkBlockedCells( Request( 10.0f, 12.0f ) );
	const uint32_t all = static_cast<uint32_t>( s.mapSide * s.mapSide );
	s.MarkBlockedCells( Request( 31.0f, 12.0f ) );
	EXPECT_EQ( s.blockedCells.GetSetCount(), all );
	EXPECT_EQ( s.originColumn, 8u );
	EXPECT_EQ( s.originRow, 10u );
	PlacementRequest r = Request( 20.0f, 20.0f );
	r.needsOwnBuildingNearby = 1;
	s.MarkBlockedCells( r );
	EXPECT_EQ( s.blockedCells.GetSetCount(), all );
	EXPECT_EQ( s.originColumn, 8u );
}

// A footprint wider than the map marks the cells the map holds and no others; the test is not affected.
TEST_F( PlacementSearchTest, BlockedCellsOfAFootprintWiderThanTheMap ) {
	PlacementSearch &s = Search( HUMAN );
	PlacementRequest r = Request( 16.0f, 16.0f );
	r.footprint = Box( 0.0f, 0.0f, 14.9f, 14.9f ); // 1.1 .. 30.9: 30 columns and rows for a side of 27
	EXPECT_TRUE( s.CheckPlacement( r ) );
	level.allBlocked = true;
	s.MarkBlockedCells( r );
	EXPECT_EQ( s.blockedCells.GetSize(), 27u * 27u );
	EXPECT_EQ( s.blockedCells.GetSetCount(), 27u * 27u );
	EXPECT_EQ( s.originColumn, 1u );
	EXPECT_FALSE( s.CheckPlacement( r ) );
}

// The mouse's frame: the test, the snap search, the test at the spot found, and the map on a final failure.
TEST_F( PlacementSearchTest, MouseFrame ) {
	for ( int32_t row = 0; row < 32; row++ ) {
		level.blocked.insert( { 14, row } );
	}
	Q_Vector position( 16.0f, 10.0f, 0.0f );
	float	 angle = 0.0f;
	EXPECT_TRUE( UpdatePlacementPreview( HUMAN, Request( 0.0f, 0.0f ), Q_Vector( 20.0f, 10.0f, 0.0f ), position, angle ) );
	EXPECT_GT( position.x, 16.502f );
	EXPECT_NEAR( Search( HUMAN ).footprint.center.x, position.x, 1e-5f );

	level.allBlocked = true;
	position = Q_Vector( 16.0f, 10.0f, 0.0f );
	EXPECT_FALSE( UpdatePlacementPreview( HUMAN, Request( 0.0f, 0.0f ), Q_Vector( 20.0f, 10.0f, 0.0f ), position, angle ) );
	EXPECT_FLOAT_EQ( position.x, 16.0f );
	EXPECT_EQ( Search( HUMAN ).originColumn, 14u );
	EXPECT_EQ( SetCells( Search( HUMAN ) ).size(), 16u );
}

} // namespace
