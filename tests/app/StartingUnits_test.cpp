/*
 * Runs the code that sets up players at the start of a game against a fake world, and checks the
 * resource sites it groups and the buildings, units and resources it hands out. The fake answers
 * queries with simple numbers and writes each change it is asked for to a text log, so a test can
 * count or compare entries. Player slots and match options come from the global g_GameSetup, which
 * the fixture resets before and after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "app/StartingUnits.h"

namespace {

class FakeStartWorld : public StartingUnitsWorld {
public:
	std::vector<ResourceObjectInfo> objects;
	bool							walkable = true;
	bool							placementWorks = true;
	std::vector<std::string>		log;

	void GetResourceObjects( std::vector<ResourceObjectInfo> &out ) override { out = objects; }
	bool IsWalkable( const Q_Vector & ) override { return walkable; }
	// Moves the point by 3 along x, a shift that tests can recognise in a site's centre.
	bool FindClearPosition( const Q_Vector &around, float, float, Q_Vector &found ) override {
		found = Q_Vector( around.x + 3.0f, around.y, 0.0f );
		return true;
	}
	// A fixed, non-zero height lets CreateUnit tell whether a unit was put on the terrain.
	float	 GetTerrainHeight( float, float ) override { return 7.0f; }
	Q_Vector GetStartPosition( int32_t slot ) override { return Q_Vector( 100.0f * static_cast<float>( slot ), 0.0f, 0.0f ); }
	void	 DefeatPlayer( int32_t slot ) override { log.push_back( "defeat " + std::to_string( slot ) ); }
	void	 SetFoodAndOre( int32_t slot, int32_t food, int32_t ore ) override {
		log.push_back( "resources " + std::to_string( slot ) + " " + std::to_string( food ) + " " + std::to_string( ore ) );
	}
	// Encodes both arguments in the amounts, so a log entry shows which were passed: set 0 with
	// option 2 gives 102 and 12, set 1 with option 0 gives 200 and 20.
	void GetStartingResources( int32_t set, int32_t option, int32_t &food, int32_t &ore ) override {
		food = 100 * ( set + 1 ) + option;
		ore = 10 * ( set + 1 ) + option;
	}
	void CreateUnit( int32_t slot, int32_t type, const Q_Vector &p ) override {
		// A unit at any height but 7 gets a suffix, which makes its entry differ from the one the
		// tests count.
		log.push_back( "unit " + std::to_string( slot ) + " " + std::to_string( type ) + ( p.z == 7.0f ? "" : " off the ground" ) );
	}
	bool FindPlacement( int32_t, int32_t, const Q_Vector &target, float radius, float, float, Q_Vector &spot,
						bool &hasFallback, Q_Vector & ) override {
		// No fallback is ever offered, so placementWorks alone decides whether a building can be
		// placed.
		hasFallback = false;
		spot = target;
		log.push_back( "search " + std::to_string( static_cast<int>( radius ) ) );
		return placementWorks;
	}
	void CreateStartBuilding( int32_t slot, int32_t type, const Q_Vector &p ) override {
		// The x position is cut to a whole number; it shows that the building went to the site and
		// not to the player's start.
		log.push_back( "building " + std::to_string( slot ) + " " + std::to_string( type ) + " at " +
					   std::to_string( static_cast<int>( p.x ) ) );
	}
	void AddObject( float x, float y, int32_t kind, float amount ) {
		objects.push_back( { ObjectHandle(), Q_Vector( x, y, 0.0f ), kind, amount } );
	}
};

class StartingUnitsTest : public ::testing::Test {
protected:
	FakeStartWorld world;
	void		   SetUp() override { g_GameSetup.Reset(); }
	void		   TearDown() override { g_GameSetup.Reset(); }
	void		   AddSlot( int32_t slot, int32_t side, int32_t team ) {
				  g_GameSetup.slots[slot].takingPart = 1;
				  g_GameSetup.slots[slot].side = side;
				  g_GameSetup.slots[slot].team = team;
	}
	// Matches whole entries, so "unit 0 39 off the ground" does not count as "unit 0 39".
	int Count( const std::string &entry ) const {
		return static_cast<int>( std::count( world.log.begin(), world.log.end(), entry ) );
	}
};

TEST_F( StartingUnitsTest, ObjectsCloserThanTwentyFiveUnitsFormOneSite ) {
	std::vector<ResourceSite> sites;
	world.AddObject( 0.0f, 0.0f, 0, 5.0f );
	// The objects are 24 apart, under the limit of 25, so they share a site centred at (0 + 24) /
	// 2 = 12. Their amounts stay separate by kind: 5 for kind 0 and 3 for kind 1.
	world.AddObject( 24.0f, 0.0f, 1, 3.0f );
	GameInit_BuildResourceSites( world, sites );
	ASSERT_EQ( sites.size(), 1u );
	EXPECT_EQ( sites[0].centre.x, 12.0f );
	EXPECT_EQ( sites[0].firstAmount, 5.0f );
	EXPECT_EQ( sites[0].secondAmount, 3.0f );

	world.objects[1].position.x = 26.0f;
	// At 26 apart they split. The same vector is reused, and a count of 2 shows that the earlier
	// site was replaced rather than added to.
	GameInit_BuildResourceSites( world, sites );
	ASSERT_EQ( sites.size(), 2u );
	// The site at the origin is nearer but holds the first kind alone, so the one at x = 26 is
	// chosen.
	EXPECT_EQ( GameInit_NearestSite( Q_Vector( 0.0f, 0.0f, 0.0f ), sites ), &sites[1] ) << "only sites of the second kind";
	Q_Vector centre;
	// The reverse case: from x = 30 the site at 26 is closer, but the answer is the first-kind
	// site at 0.
	ASSERT_TRUE( GameInit_NearestFirstKindCentre( Q_Vector( 30.0f, 0.0f, 0.0f ), sites, centre ) );
	EXPECT_EQ( centre.x, 0.0f );

	world.walkable = false;
	GameInit_BuildResourceSites( world, sites );
	EXPECT_EQ( sites[0].centre.x, 3.0f ) << "an unwalkable centre moves to a clear position";
}

TEST_F( StartingUnitsTest, EveryPlayerGetsBuildingResourcesAndUnitsBySide ) {
	// With a single site of the second kind, players starting at x 0, 100 and 200 are all sent to
	// x = 10.
	world.AddObject( 10.0f, 0.0f, 1, 1.0f );
	AddSlot( 0, 1, 1 );
	AddSlot( 1, 2, 2 );
	AddSlot( 2, 3, 3 );
	// Team 10 marks an observer, though the slot takes part and has a side that would otherwise
	// get units.
	AddSlot( 3, 1, 10 );
	g_GameSetup.startingResources = 2;
	GameInit_StartingUnits( world );
	EXPECT_EQ( Count( "building 0 13 at 10" ), 1 );
	EXPECT_EQ( Count( "building 1 12 at 10" ), 1 );
	EXPECT_EQ( Count( "building 2 12 at 10" ), 1 ) << "sides other than 1 build type 12";
	EXPECT_EQ( Count( "unit 0 39" ), 4 );
	EXPECT_EQ( Count( "unit 1 40" ), 4 );
	EXPECT_EQ( Count( "unit 1 50" ), 1 );
	EXPECT_EQ( Count( "resources 2 102 12" ), 1 );
	EXPECT_EQ( Count( "unit 2 39" ) + Count( "unit 2 40" ), 0 ) << "no starting units for another side";
	EXPECT_EQ( Count( "defeat 3" ), 1 ) << "an observer is defeated";
	// The observer's slot must not appear in any of these entries, whatever type or amount follows
	// the slot number.
	for ( const std::string &entry : world.log ) {
		EXPECT_EQ( entry.find( "unit 3 " ), std::string::npos );
		EXPECT_EQ( entry.find( "building 3 " ), std::string::npos );
		EXPECT_EQ( entry.find( "resources 3 " ), std::string::npos );
	}
}

TEST_F( StartingUnitsTest, NoResourceObjectsMeansNoBuildingsButStillUnitsAndAWideSecondSearch ) {
	AddSlot( 0, 1, 1 );
	g_GameSetup.matchType = 2;
	g_GameSetup.startingResources = 0;
	GameInit_StartingUnits( world );
	// With no site to build near, the placement search is not even started.
	EXPECT_EQ( Count( "search 2" ), 0 );
	EXPECT_EQ( Count( "unit 0 39" ), 4 );
	EXPECT_EQ( Count( "resources 0 200 20" ), 1 ) << "match type 2 uses the second set";

	// The comparison below covers the whole log, so the entries of the first run have to go.
	world.log.clear();
	world.AddObject( 10.0f, 0.0f, 1, 1.0f );
	world.placementWorks = false;
	// Calls the building stage by itself, which keeps units and resources out of the log. The
	// search is tried with radius 2, then with 50, and then given up.
	GameInit_StartBuildings( world );
	EXPECT_EQ( world.log, ( std::vector<std::string>{ "search 2", "search 50" } ) ) << "no spot and no fallback: no building";
}

} // namespace
