// The path manager's answer without a search against the search itself: thousands of random pairs on the
// tools' sample map with its roadblock shut and opened between rounds, and on the built sample level (its bridge
// taken away and put back) and skirmish level. Wherever the graph's parts answer, the search agrees and leaves
// the pathing state hash as the answer left it.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sstream>
#include <vector>

#include "PathingFixture.h"
#include "app/StateHash.h"
#include "pathing/GraphReach.h"
#include "pathing/GraphSearcher.h"
#include "pathing/ObstacleArea.h"
#include "pathing/ObstacleAreaManager.h"
#include "pathing/ObstacleSearcher.h"
#include "pathing/Path.h"
#include "tests/tools/SampleDataSet.h"
#include "tests/tools/SampleLevelWorld.h"
#include "tools/SkirmishLevel.h"

namespace {

struct Tally {
	uint32_t pairs = 0;
	uint32_t answered = 0;
	uint32_t found = 0;
	uint32_t refused = 0; // answered: no path
};

uint64_t PathingHash() {
	StateHash hash;
	g_PathingStateHash.AddToStateHash( hash );
	return hash.Get();
}

std::string Describe( const Q_Vector &a, const Q_Vector &b, const PathRequest &r ) {
	std::ostringstream s;
	s.precision( 9 );
	s << "(" << a.x << ", " << a.y << ") -> (" << b.x << ", " << b.y << ") mask " << r.passMask << " class " << r.movementClass
	  << " category " << r.category;
	return s.str();
}

// The answer of the parts, then the search with its path freed at once, then CanFindPath: they agree wherever the
// parts answer, and the search leaves the state hash as the answer left it (the obstacle searcher starts without
// an obstacle, so a route over a walkable top shows in the hash).
void Compare( const Q_Vector &a, const Q_Vector &b, const PathRequest &request, Tally &tally ) {
	g_PathManager->GetObstacleSearcher()->SetObstacle( nullptr );
	const int32_t  answer = g_PathManager->AnswerWithoutSearch( a, b, request );
	const uint64_t afterAnswer = PathingHash();
	const int32_t  usedPaths = g_PathPool.GetUsedCount();
	Path		  *path = g_PathManager->FindPath( a, b, request, true );
	const bool	   found = path != nullptr;
	g_PathPool.FreePath( path );
	tally.pairs++;
	tally.found += found ? 1 : 0;
	if ( answer >= 0 ) {
		tally.answered++;
		tally.refused += answer == 0 ? 1 : 0;
		ASSERT_EQ( found, answer == 1 ) << Describe( a, b, request );
		ASSERT_EQ( afterAnswer, PathingHash() ) << Describe( a, b, request );
	}
	ASSERT_EQ( usedPaths, g_PathPool.GetUsedCount() );
	ASSERT_EQ( found, g_PathManager->CanFindPath( a, b, request ) ) << Describe( a, b, request );
}

// Random pairs over the map and a little beyond, a fifth of them goals beside an edge midpoint (where the
// search's near-goal test decides) and a tenth within one node, with both pass masks and movement classes.
void CompareRandomPairs( uint32_t count, uint32_t seed, Tally &tally ) {
	const NavGraph *graph = g_NavGraphs[0];
	ASSERT_NE( nullptr, graph );
	const PathingTerrain *terrain = graph->GetTerrain();
	ASSERT_NE( nullptr, terrain );
	const float								w = terrain->worldWidth, h = terrain->worldHeight;
	std::mt19937							random( seed );
	std::uniform_real_distribution<float>	x( -4.0f, w + 4.0f ), y( -4.0f, h + 4.0f ), unit( 0.0f, 1.0f ), offset( -0.04f, 0.04f );
	std::uniform_int_distribution<uint32_t> node( 0, graph->GetNodeCount() - 1 );
	for ( uint32_t i = 0; i < count; i++ ) {
		PathRequest request;
		request.passMask = random() % 2 == 0 ? 9u : 7u;
		request.movementClass = random() % 2;
		request.category = random() % 8 == 0 ? PATHING_CATEGORY_BUILDING : PATHING_CATEGORY_WALKER;
		Q_Vector	   a( x( random ), y( random ), 0.0f, 1.0f ), b( x( random ), y( random ), 0.0f, 1.0f );
		const float	   kind = unit( random );
		const NavNode *n = graph->GetNode( static_cast<int32_t>( node( random ) ) );
		if ( kind < 0.2f && n->edgeCount > 0 ) {
			Q_Vector m( 0.0f, 0.0f, 0.0f, 1.0f );
			n->GetEdgeMidpoint( random() % n->edgeCount, m );
			b = Q_Vector( m.x + offset( random ), m.y + offset( random ), 0.0f, 1.0f );
		} else if ( kind < 0.3f ) {
			a = Q_Vector( n->bounds.left + unit( random ) * ( n->bounds.right - n->bounds.left ),
						  n->bounds.bottom + unit( random ) * ( n->bounds.top - n->bounds.bottom ), 0.0f, 1.0f );
			b = Q_Vector( n->bounds.left + unit( random ) * ( n->bounds.right - n->bounds.left ),
						  n->bounds.bottom + unit( random ) * ( n->bounds.top - n->bounds.bottom ), 0.0f, 1.0f );
		}
		ASSERT_NO_FATAL_FAILURE( Compare( a, b, request, tally ) );
	}
}

// The tools' sample map: a river the graph does not cross, a ridge with one pass and the valley behind roadblock 1.
class PathAnswersOnTheSampleMap : public PathingTest {
protected:
	void SetUp() override {
		PathingTest::SetUp();
		ASSERT_TRUE( StartGame( MakeSampleHeightGrid( 256, 2.0f ), MakeSamplePathingSettings() ) );
	}
};

TEST_F( PathAnswersOnTheSampleMap, AgreeWithTheSearchWhileTheRoadblockShutsAndOpens ) {
	Tally tally;
	for ( uint32_t round = 0; round < 6; round++ ) {
		g_RoadblockManager.SetClosed( 1, static_cast<int32_t>( round % 2 ) );
		ASSERT_NO_FATAL_FAILURE( CompareRandomPairs( 1500, 100 + round, tally ) );
	}
	// The parts decide nearly everything here, paths and the river's refusals alike.
	EXPECT_GT( tally.answered, tally.pairs * 9 / 10 );
	EXPECT_GT( tally.refused, tally.pairs / 10 );
	EXPECT_GT( tally.found, tally.pairs / 4 );
}

// Shut, the gate's nodes refuse every mask: a start inside it enters only the parts beside it, and the valley's
// goals leave the rest of the map.
TEST_F( PathAnswersOnTheSampleMap, FollowTheRoadblockAtOnce ) {
	const Q_Vector	   valley( 20.0f, 20.0f, 0.0f ), gate( 81.0f, 40.0f, 0.0f ), plain( 150.0f, 150.0f, 0.0f );
	const PathRequest &request = GetDefaultPathRequest();
	EXPECT_TRUE( g_PathManager->CanFindPath( valley, plain, request ) );
	g_RoadblockManager.SetClosed( 1, 1 );
	EXPECT_FALSE( g_PathManager->CanFindPath( valley, plain, request ) );
	EXPECT_EQ( 0, g_PathManager->AnswerWithoutSearch( valley, plain, request ) );
	Tally tally;
	ASSERT_NO_FATAL_FAILURE( Compare( gate, valley, request, tally ) );
	ASSERT_NO_FATAL_FAILURE( Compare( gate, plain, request, tally ) );
	ASSERT_NO_FATAL_FAILURE( Compare( plain, gate, request, tally ) );
	EXPECT_EQ( 3u, tally.answered );
	g_RoadblockManager.SetClosed( 1, 0 );
	EXPECT_TRUE( g_PathManager->CanFindPath( valley, plain, request ) );
}

// With the path pool spent the search builds no path: the parts leave that to the search, which refuses.
TEST_F( PathAnswersOnTheSampleMap, ASpentPoolIsTheSearchsToRefuse ) {
	const Q_Vector		valley( 20.0f, 20.0f, 0.0f ), plain( 150.0f, 150.0f, 0.0f ), near( 21.0f, 20.0f, 0.0f );
	const PathRequest  &request = GetDefaultPathRequest();
	std::vector<Path *> taken;
	while ( Path *p = g_PathPool.AllocatePath() ) {
		taken.push_back( p );
	}
	EXPECT_EQ( -1, g_PathManager->AnswerWithoutSearch( valley, plain, request ) );
	EXPECT_EQ( -1, g_PathManager->AnswerWithoutSearch( valley, near, request ) );
	EXPECT_FALSE( g_PathManager->CanFindPath( valley, plain, request ) );
	EXPECT_FALSE( g_PathManager->CanFindPath( valley, near, request ) );
	for ( Path *p : taken ) {
		g_PathPool.FreePath( p );
	}
	EXPECT_TRUE( g_PathManager->CanFindPath( valley, plain, request ) );
}

// A graph whose edges are not all mutual gets no parts: the search alone answers on it.
TEST_F( PathAnswersOnTheSampleMap, OneWayEdgesLeaveTheAnswerToTheSearch ) {
	GraphReach reach;
	ASSERT_NE( nullptr, reach.GetParts( *g_NavGraphs[0], 9 ) );
	NavNode *n = g_NavGraphs[0]->GetNode( 0 );
	ASSERT_GT( n->edgeCount, 0u );
	NavNode *m = g_NavGraphs[0]->GetNode( n->edges[0].neighbourId );
	for ( uint32_t e = 0; e < m->edgeCount; e++ ) {
		if ( m->edges[e].neighbourId == n->id ) {
			m->edges[e].neighbourId = m->id; // the way back now leads nowhere
		}
	}
	NavGraph::NoteChange();
	EXPECT_EQ( nullptr, reach.GetParts( *g_NavGraphs[0], 9 ) );
	for ( uint32_t e = 0; e < m->edgeCount; e++ ) {
		if ( m->edges[e].neighbourId == m->id ) {
			m->edges[e].neighbourId = n->id;
		}
	}
	NavGraph::NoteChange();
	EXPECT_NE( nullptr, reach.GetParts( *g_NavGraphs[0], 9 ) );
}

// A state on a ground edge lies at the edge's midpoint, and a state within sqrt( 0.001 ) of the goal ends the
// search. A crossing shrunk to the corner where four 16 x 16 regions meet puts that state beside a goal in the
// corner region, which roadblock 2 shuts: the goal's node is never entered, yet the search finds the goal.
TEST_F( PathAnswersOnTheSampleMap, AGoalBesideAnEdgeMidpointIsTheSearchsToAnswer ) {
	GameReset_Pathing();
	PathingSettings settings;
	RoadblockRect	corner;
	corner.id = 2;
	corner.minX = corner.minY = 16;
	corner.maxX = corner.maxY = 31;
	settings.roadblocks.push_back( corner );
	const auto regionAt = []( const RegionsForm &r, int32_t x, int32_t y ) {
		for ( size_t i = 0; i < r.regions.size(); i++ ) {
			const RegionForm &g = r.regions[i];
			if ( g.minX <= x && x <= g.maxX && g.minY <= y && y <= g.maxY ) {
				return g.id;
			}
		}
		return -1;
	};
	// The border between the regions of cells (15, 0) and (16, 0) becomes the point (16, 16), both ways.
	ASSERT_TRUE( world.Build( PathingWorld::Flat( 48, 64, 1.0f ), settings, [&]( int32_t, RegionsForm &r ) {
		const int32_t a = regionAt( r, 15, 0 ), b = regionAt( r, 16, 0 );
		for ( RegionForm &g : r.regions ) {
			for ( RegionNeighbourForm &n : g.neighbours ) {
				if ( ( g.id == a && n.neighbourId == b ) || ( g.id == b && n.neighbourId == a ) ) {
					n.x1 = n.x2 = 16.0f;
					n.y1 = n.y2 = 16.0f;
				}
			}
		}
	} ) );
	GameInit_Pathing();
	g_RoadblockManager.SetClosed( 2, 1 );
	const Q_Vector	   start( 2.0f, 2.0f, 0.0f ), goal( 16.01f, 16.01f, 0.0f ), open( 40.0f, 40.0f, 0.0f );
	const PathRequest &request = GetDefaultPathRequest();
	ASSERT_FALSE( g_NavGraphs[0]->GetNodeAt( goal )->Accepts( request.passMask ) );
	Path *path = g_PathManager->FindPath( start, goal, request, true );
	EXPECT_NE( nullptr, path );
	g_PathPool.FreePath( path );
	EXPECT_EQ( -1, g_PathManager->AnswerWithoutSearch( start, goal, request ) );
	EXPECT_TRUE( g_PathManager->CanFindPath( start, goal, request ) );
	// Away from the corner the shut region refuses the goal, and the parts say so.
	EXPECT_EQ( 0, g_PathManager->AnswerWithoutSearch( start, Q_Vector( 24.0f, 24.0f, 0.0f ), request ) );
	EXPECT_EQ( 1, g_PathManager->AnswerWithoutSearch( start, open, request ) );
}

// The built levels as the game sets them up.
class PathAnswersOnTheLevels : public ::testing::Test {
protected:
	static void SetUpTestSuite() { BuildSampleDataSet( dir, "qz_path_answers_" ); }
	static void TearDownTestSuite() { RemoveSampleDataSet( dir ); }
	void		TearDown() override { world.Stop(); }

	static inline std::filesystem::path dir;
	SampleLevelWorld					world;
};

// The sample level's bridge hangs area links on the nodes at its ends: the search may cross it, so the parts on
// either bank leave every answer to the search; with the bridge's area switched off they answer again.
TEST_F( PathAnswersOnTheLevels, TheSampleLevelWithAndWithoutItsBridge ) {
	ASSERT_NO_FATAL_FAILURE( world.LoadLevel( dir ) );
	ASSERT_NO_FATAL_FAILURE( world.Start() );
	ASSERT_FALSE( g_ObstacleAreaManager.GetUsed().empty() ) << "the bridge's walkable top";
	Tally withBridge, without;
	for ( uint32_t round = 0; round < 4; round++ ) {
		const bool on = round % 2 == 0;
		for ( ObstacleArea *area : g_ObstacleAreaManager.GetUsed() ) {
			g_ObstacleAreaManager.EnableWalkableMesh( *area, on );
		}
		ASSERT_NO_FATAL_FAILURE( CompareRandomPairs( 1000, 200 + round, on ? withBridge : without ) );
	}
	EXPECT_GT( without.answered, without.pairs * 9 / 10 );
	EXPECT_GT( without.found, without.pairs / 4 );
}

// The skirmish level: hills, cliffs and water, no walkable tops; the parts answer nearly every pair.
TEST_F( PathAnswersOnTheLevels, TheSkirmishLevel ) {
	ASSERT_NO_FATAL_FAILURE( world.LoadLevel( dir, SKIRMISH_LEVEL_NAME ) );
	ASSERT_NO_FATAL_FAILURE( world.Start() );
	Tally tally;
	ASSERT_NO_FATAL_FAILURE( CompareRandomPairs( 4000, 300, tally ) );
	EXPECT_GT( tally.answered, tally.pairs * 9 / 10 );
	EXPECT_GT( tally.found, tally.pairs / 4 );
}

} // namespace
