// The skirmish level of the sample data set and its stress variant: both load through the game's level loader; eight
// start positions, the walls that only their passes cross, the water and the counts of the stress variant.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "qz/SourceDir.h"
#include "tests/tools/SampleDataSet.h"
#include "tests/tools/SampleLevelWorld.h"
#include "tools/SkirmishLevel.h"

#include "pathing/Path.h"
#include "pathing/PathRequest.h"
#include "pathing/data/BitGrid.h"

namespace {

namespace fs = std::filesystem;

const float CELL = 2.0f;

std::string ContentFolder() {
	return ( fs::path( QZ_SOURCE_DIR ) / "content" ).string();
}

class SkirmishLevelTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		ASSERT_NO_FATAL_FAILURE( BuildSampleDataSet( dir, "qz_skirmish_level_" ) );
		std::string error;
		ASSERT_TRUE( ReadSkirmishLayout( ContentFolder(), layout, error ) ) << error;
	}
	static void TearDownTestSuite() { RemoveSampleDataSet( dir ); }

	void TearDown() override { world.Stop(); }

	void Load() {
		ASSERT_NO_FATAL_FAILURE( world.LoadLevel( dir, SKIRMISH_LEVEL_NAME ) );
		ASSERT_NO_FATAL_FAILURE( world.Start() );
	}

	static Q_Vector Ground( float x, float y ) {
		return Q_Vector( x, y, g_LevelTerrain->GetHeightAt( x, y ), 1.0f );
	}

	// Cells a walker reaches from the cell under the point over the level's walker grid, never entering a cell
	// the predicate refuses.
	template <typename Refuse>
	static std::vector<uint8_t> Flood( const BitGrid &grid, float x, float y, Refuse refuse ) {
		const uint32_t		 w = grid.GetWidth(), h = grid.GetHeight();
		std::vector<uint8_t> seen( static_cast<size_t>( w ) * h, 0 );
		std::deque<uint32_t> open;
		const uint32_t		 first = static_cast<uint32_t>( x / CELL ) + static_cast<uint32_t>( y / CELL ) * w;
		seen[first] = 1;
		open.push_back( first );
		while ( !open.empty() ) {
			const uint32_t c = open.front();
			open.pop_front();
			const int32_t cx = static_cast<int32_t>( c % w ), cy = static_cast<int32_t>( c / w );
			const int32_t steps[4][2] = { { 1, 0 }, { -1, 0 }, { 0, 1 }, { 0, -1 } };
			for ( const auto &s : steps ) {
				const int32_t nx = cx + s[0], ny = cy + s[1];
				if ( nx < 0 || ny < 0 || nx >= static_cast<int32_t>( w ) || ny >= static_cast<int32_t>( h ) ) {
					continue;
				}
				const uint32_t n = static_cast<uint32_t>( nx ) + static_cast<uint32_t>( ny ) * w;
				if ( seen[n] == 0 && grid.TestBit( static_cast<uint32_t>( nx ), static_cast<uint32_t>( ny ) ) && !refuse( nx, ny ) ) {
					seen[n] = 1;
					open.push_back( n );
				}
			}
		}
		return seen;
	}

	static bool Reached( const std::vector<uint8_t> &seen, uint32_t width, const SkirmishPoint &p ) {
		return seen[static_cast<uint32_t>( p.x / CELL ) + static_cast<uint32_t>( p.y / CELL ) * width] != 0;
	}

	// The nearest a path's line from the start through its waypoints comes to a point.
	static float NearestApproach( const Q_Vector &start, const Path *path, float px, float py ) {
		float	 best = 1e9f;
		Q_Vector from = start;
		for ( const Waypoint *w = path->GetFirstWaypoint(); w != nullptr; w = w->next ) {
			const float dx = w->position.x - from.x, dy = w->position.y - from.y;
			const float length2 = dx * dx + dy * dy;
			const float t = length2 > 0.0f ? std::clamp( ( ( px - from.x ) * dx + ( py - from.y ) * dy ) / length2, 0.0f, 1.0f ) : 0.0f;
			best = std::min( best, std::hypot( from.x + dx * t - px, from.y + dy * t - py ) );
			from = w->position;
		}
		return best;
	}

	static fs::path		  dir;
	static SkirmishLayout layout;
	SampleLevelWorld	  world;
};

fs::path	   SkirmishLevelTest::dir;
SkirmishLayout SkirmishLevelTest::layout;

} // namespace

// The level's header, terrain, water and records as the loader reads them from the sample data set's archive.
TEST_F( SkirmishLevelTest, TheLevelLoadsWithItsTerrainWaterAndEightStarts ) {
	ASSERT_NO_FATAL_FAILURE( Load() );
	EXPECT_EQ( SKIRMISH_LEVEL_PLAYERS, g_Level.GetMaxPlayers() );
	ASSERT_NE( nullptr, g_LevelTerrain );
	EXPECT_FLOAT_EQ( 512.0f, g_LevelTerrain->GetWorldWidth() );
	EXPECT_FLOAT_EQ( 512.0f, g_LevelTerrain->GetWorldHeight() );

	// START_1 .. START_8 in order, each on dry ground a walker stands on.
	std::vector<const LevelMarker *> starts;
	for ( const LevelMarker &m : g_Level.GetMarkers() ) {
		if ( m.kind == 1 ) {
			starts.push_back( &m );
		}
	}
	ASSERT_EQ( 8u, starts.size() );
	for ( size_t i = 0; i < starts.size(); i++ ) {
		EXPECT_EQ( "START_" + std::to_string( i + 1 ), std::string( g_Level.GetName( starts[i]->nameIndex ).GetNarrow() ) );
		EXPECT_FALSE( g_Level.IsUnderWater( starts[i]->position.x, starts[i]->position.y ) ) << i;
		EXPECT_TRUE( g_PathManager->IsPositionWalkable( Ground( starts[i]->position.x, starts[i]->position.y ), 9 ) ) << i;
	}

	// The lake is water body 1 with its surface; its middle is under water.
	ASSERT_EQ( 1u, g_Level.GetWaterBodyCount() );
	EXPECT_NE( nullptr, g_Level.GetWaterBody( 0 ).surface );
	EXPECT_TRUE( g_Level.IsUnderWater( layout.lakeX, layout.lakeY ) );
	EXPECT_EQ( 1u, g_Level.GetWaterIdAt( layout.lakeX, layout.lakeY ) );

	// A base for every player and the map objects, all created by the level-object step.
	uint32_t buildings[8] = {}, objects = 0;
	for ( const LevelPlacedRecord &r : g_Level.GetPlacedRecords() ) {
		if ( r.kind == 1 && r.player >= 0 && r.player < 8 ) {
			buildings[r.player]++;
		}
		objects += r.kind == 2 ? 1 : 0;
	}
	for ( uint32_t count : buildings ) {
		EXPECT_EQ( 5u, count );
	}
	EXPECT_GT( objects, 500u );
	uint32_t created = 0;
	for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
		created++;
	}
	EXPECT_GE( created, objects );
}

// Every start reaches every other; the way from a start to its neighbour runs through the pass in the wall between.
TEST_F( SkirmishLevelTest, PathsJoinTheStartsThroughThePasses ) {
	ASSERT_NO_FATAL_FAILURE( Load() );
	ASSERT_EQ( 8u, layout.starts.size() );
	const PathRequest &request = GetDefaultPathRequest();
	const Q_Vector	   first = Ground( layout.starts[0].x, layout.starts[0].y );
	for ( size_t i = 1; i < layout.starts.size(); i++ ) {
		EXPECT_TRUE( g_PathManager->IsReachable( first, Ground( layout.starts[i].x, layout.starts[i].y ), request ) ) << i;
	}
	// START_1 and START_2 lie either side of the southern wall, whose pass is PASS_7.
	const SkirmishPoint *pass = nullptr;
	for ( const SkirmishPoint &p : layout.passes ) {
		pass = p.name == "PASS_7" ? &p : pass;
	}
	ASSERT_NE( nullptr, pass );
	Path *path = g_PathManager->FindPath( first, Ground( layout.starts[1].x, layout.starts[1].y ), request, true );
	ASSERT_NE( nullptr, path );
	EXPECT_LT( NearestApproach( first, path, pass->x, pass->y ), 5.0f );
}

// The walls are blocked along their whole length but for the passes: with the pass cells shut, a start's valley is
// cut off from every other start.
TEST_F( SkirmishLevelTest, TheCliffsAreBlockedButForThePasses ) {
	ASSERT_NO_FATAL_FAILURE( Load() );
	const BitGrid *grid = g_Level.GetPathingGrid( 0 );
	ASSERT_NE( nullptr, grid );
	ASSERT_EQ( 256u, grid->GetWidth() );
	const auto nearPass = [&]( float x, float y, float within ) {
		for ( const SkirmishPoint &p : layout.passes ) {
			if ( std::hypot( x - p.x, y - p.y ) < within ) {
				return true;
			}
		}
		return false;
	};
	uint32_t checked = 0;
	for ( const SkirmishLayout::Cliff &c : layout.cliffs ) {
		for ( float t = 0.0f; t <= 1.0f; t += 0.01f ) {
			const float x = c.x1 + ( c.x2 - c.x1 ) * t, y = c.y1 + ( c.y2 - c.y1 ) * t;
			if ( nearPass( x, y, 8.0f ) || x >= 511.0f || y >= 511.0f ) {
				continue;
			}
			EXPECT_FALSE( grid->TestBit( static_cast<uint32_t>( x / CELL ), static_cast<uint32_t>( y / CELL ) ) ) << x << ", " << y;
			EXPECT_FALSE( g_PathManager->IsPositionWalkable( Ground( x, y ), 9 ) ) << x << ", " << y;
			checked++;
		}
	}
	EXPECT_GT( checked, 500u );
	for ( const SkirmishPoint &p : layout.passes ) {
		EXPECT_TRUE( grid->TestBit( static_cast<uint32_t>( p.x / CELL ), static_cast<uint32_t>( p.y / CELL ) ) ) << p.name;
	}

	const std::vector<uint8_t> open = Flood( *grid, layout.starts[0].x, layout.starts[0].y, []( int32_t, int32_t ) { return false; } );
	const std::vector<uint8_t> shut = Flood( *grid, layout.starts[0].x, layout.starts[0].y, [&]( int32_t x, int32_t y ) {
		return nearPass( ( static_cast<float>( x ) + 0.5f ) * CELL, ( static_cast<float>( y ) + 0.5f ) * CELL, 10.0f );
	} );
	for ( size_t i = 1; i < layout.starts.size(); i++ ) {
		EXPECT_TRUE( Reached( open, grid->GetWidth(), layout.starts[i] ) ) << layout.starts[i].name;
		EXPECT_FALSE( Reached( shut, grid->GetWidth(), layout.starts[i] ) ) << layout.starts[i].name;
	}
}

// The stress variant fills the pools: 2500 map objects with the farms' fields (every record created), 1000 units and 500 buildings, spread over the
// eight players; counts below the level's own records are refused.
TEST_F( SkirmishLevelTest, TheStressVariantReachesThePoolSizes ) {
	const fs::path folder = dir / "stress";
	fs::create_directories( folder );
	std::string error;
	ASSERT_TRUE( BuildStressLevel( folder.string(), ContentFolder(), StressLevelCounts(), error ) ) << error;
	ASSERT_NO_FATAL_FAILURE( world.LoadLevel( dir, STRESS_LEVEL_NAME, folder / STRESS_LEVEL_NAME ) );
	uint32_t kinds[3] = {}, perPlayer[8] = {}, fields = 0;
	for ( const LevelPlacedRecord &r : g_Level.GetPlacedRecords() ) {
		ASSERT_LT( static_cast<uint32_t>( r.kind ), 3u );
		kinds[r.kind]++;
		fields += r.kind == 1 && r.type == 2 && r.resource > 0 ? 1 : 0; // a farm with its food field
		if ( r.kind != 2 ) {
			ASSERT_LT( static_cast<uint32_t>( r.player ), 8u );
			perPlayer[r.player]++;
		}
	}
	EXPECT_EQ( 1000u, kinds[0] );
	EXPECT_EQ( 500u, kinds[1] );
	EXPECT_EQ( 8u, fields );
	EXPECT_EQ( 2500u, kinds[2] + fields );
	for ( uint32_t count : perPlayer ) {
		EXPECT_NEAR( 1500.0 / 8.0, count, 2.0 );
	}
	ASSERT_NO_FATAL_FAILURE( world.Start() );
	uint32_t created = 0;
	for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
		created++;
	}
	EXPECT_EQ( kinds[2], created ) << "every record finds a place in the pool";

	StressLevelCounts tooFew;
	tooFew.units = 3;
	std::vector<uint8_t> bytes;
	EXPECT_FALSE( BuildStressLevelBytes( ContentFolder(), tooFew, bytes, error ) );
	EXPECT_NE( std::string::npos, error.find( "below" ) ) << error;
}

// A bad description is refused with its line; the real one with a line changed or dropped shows which.
TEST( SkirmishLevelSource, BadDescriptionsAreRefusedWithTheirLine ) {
	const fs::path source = fs::path( ContentFolder() ) / "levels" / "Highlands";
	std::ifstream  in( source / "level.txt" );
	std::string	   text( ( std::istreambuf_iterator<char>( in ) ), std::istreambuf_iterator<char>() );
	ASSERT_FALSE( text.empty() );
	const fs::path root = fs::temp_directory_path() / ( "qz_skirmish_source_" + std::to_string( std::random_device{}() ) );
	fs::create_directories( root / "levels" / "Highlands" );
	fs::copy_file( source / "pathing.csv", root / "levels" / "Highlands" / "pathing.csv" );
	const struct {
		const char *appended;
		const char *message;
	} cases[] = {
		{ "mountain 1 2 3\n", "unknown keyword \"mountain\"" },
		{ "hill 10 10 5\n", "bad or missing value for \"hill\"" },
		{ "forest 10 10 5 3 extra\n", "bad or missing value for \"forest\"" },
		{ "ore 600 10 100\n", "bad or missing value for \"ore\"" }, // off the map
		{ "cliff 0 0 10 10 nan 2\n", "bad or missing value for \"cliff\"" },
		{ "start START_9 50 50\n", "8 starts needed, 9 given" },
	};
	const int lines = static_cast<int>( std::count( text.begin(), text.end(), '\n' ) );
	for ( const auto &c : cases ) {
		std::ofstream( root / "levels" / "Highlands" / "level.txt", std::ios::trunc ) << text << c.appended;
		SkirmishLayout layout;
		std::string	   error;
		EXPECT_FALSE( ReadSkirmishLayout( root.string(), layout, error ) ) << c.appended;
		EXPECT_NE( std::string::npos, error.find( c.message ) ) << error;
		if ( std::string( c.message ).find( "starts" ) == std::string::npos ) {
			EXPECT_NE( std::string::npos, error.find( "line " + std::to_string( lines + 1 ) ) ) << error;
		}
	}
	std::vector<uint8_t> bytes;
	std::string			 error;
	fs::remove( root / "levels" / "Highlands" / "level.txt" );
	EXPECT_FALSE( BuildSkirmishLevelBytes( root.string(), bytes, error ) );
	EXPECT_NE( std::string::npos, error.find( "cannot open" ) ) << error;
	std::error_code ignored;
	fs::remove_all( root, ignored );
}

namespace {

// The placed records of the level as the loader reads them: the counts of units (kind 0), buildings (1) and map
// objects (2), and the map objects' types in record order.
struct PlacedCounts {
	uint32_t			 kinds[3] = {};
	std::vector<int32_t> objectTypes;
};

PlacedCounts CountPlaced() {
	PlacedCounts c;
	for ( const LevelPlacedRecord &r : g_Level.GetPlacedRecords() ) {
		if ( r.kind >= 0 && r.kind < 3 ) {
			c.kinds[r.kind]++;
		}
		if ( r.kind == 2 ) {
			c.objectTypes.push_back( r.type );
		}
	}
	return c;
}

} // namespace

// The open variant ships in the data set: the same valleys and resources, with no building and no unit of any base.
TEST_F( SkirmishLevelTest, TheOpenVariantKeepsTheResourcesAndPlacesNoBase ) {
	ASSERT_NO_FATAL_FAILURE( world.LoadLevel( dir, SKIRMISH_LEVEL_NAME ) );
	const PlacedCounts based = CountPlaced();
	world.Stop();
	ASSERT_NO_FATAL_FAILURE( world.LoadLevel( dir, SKIRMISH_OPEN_LEVEL_NAME ) );
	const PlacedCounts open = CountPlaced();
	EXPECT_GT( based.kinds[1], 0u );
	EXPECT_EQ( open.kinds[0], 0u );
	EXPECT_EQ( open.kinds[1], 0u );
	EXPECT_EQ( open.objectTypes, based.objectTypes ) << "every resource, tree and rock of the bases' surroundings stays";
	ASSERT_NO_FATAL_FAILURE( world.Start() );
}
