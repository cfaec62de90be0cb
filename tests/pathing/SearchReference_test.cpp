// The graph search against a plain reference of itself on the started sample and skirmish levels: A* over a list
// walked from its head (insert before the first greater key, pop the head, improved entries keep their place),
// every candidate of an expansion gathered first and relaxed in order. Random start and goal pairs on both
// graphs, and every tenth goal's node closed so the search runs dry; the searcher's expansion order, every node record and the goal's route must match the
// reference exactly. The sample level's bridge deck is an obstacle area, so its exits are crossed too.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <random>
#include <vector>

#include "base/Q_Engine.h"
#include "pathing/DynamicNeighborManager.h"
#include "pathing/GraphSearcher.h"
#include "pathing/NavGraph.h"
#include "pathing/ObstacleArea.h"
#include "pathing/PathManager.h"
#include "pathing/data/PathingTerrain.h"
#include "tests/tools/SampleDataSet.h"
#include "tools/SampleLevel.h"
#include "tools/SkirmishLevel.h"
#include "tools/headless/HeadlessGame.h"

namespace {

// Runs the engine's graph searcher and a simple list search side by side on the same live graphs
// and compares their results without tolerance. CompareOnLevel starts a headless level, draws
// point pairs and hands each pair to both searches with the same request and limits. Inside the
// reference, Search pops the head of the open list, Collect gathers that node's candidates and
// Relax writes the records and the list. Since floats must be equal to the last bit, the order of
// the arithmetic in the reference matters as much as its formulas.
float Estimate( const Q_Vector &a, const Q_Vector &b ) {
	const float dx = a.x - b.x;
	const float dy = a.y - b.y;
	return std::sqrt( dx * dx + dy * dy ) * 1.0f;
}

// One record per node id, used as the index. The parent doubles as the mark for a node already
// reached: Relax tests it for 0 or more, and the start keeps -1 because candidates for the start
// node are skipped.
struct RefRecord {
	bool	 touched = false;
	bool	 inOpen = false;
	int32_t	 parent = -1; // a record index; -1 none
	float	 g = 0.0f, h = 0.0f;
	// Kind 0 means the node was reached over a graph edge and edgeIndex applies; kind 1 means
	// through an obstacle area, where areaId and exitIndex apply.
	int32_t	 nodeId = 0, kind = 0, areaId = 0, edgeIndex = 0, exitIndex = 0;
	Q_Vector position = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
};

// The goal: a node record, or a record of its own at the goal point after one.
struct RefGoal {
	int32_t	 record = -1;
	bool	 own = false;
	int32_t	 nodeId = 0;
	Q_Vector position;
};

// Each search resets the records, the lists and the expansion order, but areaCrossings keeps
// adding up over all searches made with one object.
class ReferenceSearch {
public:
	std::vector<RefRecord> records;
	std::vector<int32_t>   expanded;
	uint32_t			   areaCrossings = 0; // area exits relaxed

	bool Search( const NavGraph &graph, const PathRequest &request, uint32_t recordCount, uint32_t capacity, int32_t startId,
				 int32_t goalId, const Q_Vector &s, const Q_Vector &t, RefGoal &goal ) {
		records.assign( recordCount, RefRecord() );
		list.clear();
		keys.clear();
		expanded.clear();
		const uint16_t goalNodeId = graph.LookupNodeIdAt( t );
		RefRecord	  &start = Touch( startId );
		start.nodeId = startId;
		start.h = Estimate( s, t );
		start.position = s;
		Insert( startId );
		// prev is the node expanded just before the current one, which need not be its parent.
		int32_t prev = startId;
		while ( !list.empty() ) {
			const int32_t d = list.front();
			list.erase( list.begin() );
			// The lists of ids and keys run in parallel, so an entry must leave both at once.
			keys.erase( keys.begin() );
			records[d].inOpen = false;
			expanded.push_back( records[d].nodeId );
			const float dx = records[d].position.x - t.x;
			const float dy = records[d].position.y - t.y;
			// The search also ends within about 0.032 units of the goal point, as the squared
			// distance is compared with 0.001. The own flag uses 0.001 per axis: at dx = 0.02 and
			// dy = 0 the search ends, since 0.0004 is below 0.001, yet the goal gets a record of
			// its own.
			if ( records[d].nodeId == goalId || dx * dx + dy * dy < 0.001f ) {
				goal.record = d;
				goal.own = !( std::fabs( dx ) <= 0.001f && std::fabs( dy ) <= 0.001f );
				goal.nodeId = goalId;
				goal.position = t;
				return true;
			}
			Collect( graph, request, capacity, records[d].nodeId, goalNodeId, t );
			for ( const RefRecord &c : candidates ) {
				// The filter runs after gathering, so a skipped candidate has still used one of
				// the capacity places.
				if ( c.nodeId != prev && c.nodeId != startId ) {
					Relax( request, d, c );
				}
			}
			prev = records[d].nodeId;
		}
		return false;
	}

private:
	std::vector<int32_t>   list;
	std::vector<float>	   keys;
	std::vector<RefRecord> candidates;

	// The returned reference stays valid for the whole search, because records is sized once at
	// its start.
	RefRecord &Touch( int32_t id ) {
		if ( !records[id].touched ) {
			records[id] = RefRecord();
			records[id].touched = true;
		}
		return records[id];
	}
	// Equal keys are passed over, so among equals the older entry is popped first: with keys 3, 5,
	// 5, 7 a new 5 goes to index 3. Keys lowered in place by Relax can leave the list unsorted, so
	// the scan must stop at the first greater key and a binary search would give another order.
	void Insert( int32_t id ) {
		const float key = records[id].g + records[id].h;
		size_t		at = 0;
		while ( at < keys.size() && !( keys[at] > key ) ) {
			at++;
		}
		list.insert( list.begin() + static_cast<std::ptrdiff_t>( at ), id );
		keys.insert( keys.begin() + static_cast<std::ptrdiff_t>( at ), key );
		records[id].inOpen = true;
	}
	// Edge candidates come first, then area exits, and both share one capacity. This order decides
	// ties and which candidates are dropped when the places run out.
	void Collect( const NavGraph &graph, const PathRequest &request, uint32_t capacity, int32_t nodeId, uint16_t goalNodeId,
				  const Q_Vector &t ) {
		candidates.clear();
		const NavNode *n = graph.GetNode( nodeId );
		if ( n == nullptr ) {
			return;
		}
		for ( uint32_t i = 0; i < n->edgeCount && candidates.size() < capacity; i++ ) {
			const NavNode *neighbour = graph.GetNode( n->edges[i].neighbourId );
			if ( neighbour == nullptr || !neighbour->Accepts( request.passMask ) ) {
				continue;
			}
			RefRecord c;
			c.nodeId = neighbour->id;
			// The candidate stands at the middle of the shared edge, not at the neighbour's
			// centre, so cost and estimate are measured from there.
			n->GetEdgeMidpoint( i, c.position );
			c.h = Estimate( c.position, t );
			c.edgeIndex = static_cast<int32_t>( i );
			candidates.push_back( c );
		}
		// The pass mask serves as a bit number here; masking with 31 keeps the shift within 32
		// bits. As 0x280 holds bits 7 and 9, only those two values can get through the link test
		// below.
		const uint32_t bit = 1u << ( request.passMask & 31u );
		for ( const DynamicNeighbourLink *link = n->dynamicLinks; link != nullptr; link = link->next ) {
			const ObstacleArea *area = link->kind == 1 ? g_ObstacleAreas.Find( static_cast<uint32_t>( link->areaId ) ) : nullptr;
			if ( area == nullptr || area->category != request.category || ( bit & link->exitFlags & 0x280u ) == 0 || area->exitCount <= 1 ) {
				continue;
			}
			for ( uint32_t e = 0; e < area->exitCount; e++ ) {
				const ObstacleExit *exit = area->exits[e];
				const Q_Vector		p = exit->GetInnerPoint();
				const NavNode	   *m = exit->IsUsable( request.passMask ) ? graph.GetNodeAt( p ) : nullptr;
				if ( m == nullptr || !m->Accepts( request.passMask ) || candidates.size() >= capacity ) {
					continue;
				}
				RefRecord c;
				c.nodeId = m->id;
				c.position = p;
				// An exit inside the goal's own node counts its estimate twice: at a distance of 5
				// from the goal point, h is 10.
				c.h = Estimate( p, t ) + ( goalNodeId == static_cast<uint16_t>( m->id ) ? Estimate( p, t ) : 0.0f );
				c.kind = 1;
				c.areaId = link->areaId;
				c.exitIndex = static_cast<int32_t>( e );
				candidates.push_back( c );
			}
		}
	}
	// An edge costs the straight distance between the two positions. An area exit costs the area's
	// stored distance from the exit nearest to the current position, and is dropped when the two
	// exits are not connected for the movement class.
	void Relax( const PathRequest &request, int32_t d, const RefRecord &c ) {
		float cost;
		if ( c.kind == 1 ) {
			const ObstacleArea *area = g_ObstacleAreas.Find( static_cast<uint32_t>( c.areaId ) );
			if ( area == nullptr ) {
				return;
			}
			const int32_t from = area->FindNearestExitAll( records[d].position );
			if ( !area->AreExitsConnected( from, c.exitIndex, request.movementClass ) ) {
				return;
			}
			cost = area->GetExitDistance( from, c.exitIndex, request.movementClass );
			// Counted before the new cost is compared, so a crossing that improves nothing is
			// included.
			areaCrossings++;
		} else {
			cost = records[d].position.Distance2D( c.position );
		}
		const float newG = cost + records[d].g;
		// The range test must come before Touch, which indexes records unchecked. An area exit can
		// also lead back into the node being expanded, which is dropped here.
		if ( c.nodeId < 0 || static_cast<size_t>( c.nodeId ) >= records.size() || c.nodeId == d ) {
			return;
		}
		RefRecord &q = Touch( c.nodeId );
		const bool reached = q.parent >= 0;
		// A tie keeps the older route, so the order of the candidates decides between equal costs.
		if ( reached && q.g <= newG ) {
			return;
		}
		q.h = c.h;
		q.nodeId = c.nodeId;
		q.position = c.position;
		q.kind = c.kind;
		q.areaId = c.areaId;
		q.edgeIndex = c.edgeIndex;
		q.exitIndex = c.exitIndex;
		q.parent = d;
		q.g = newG;
		// A node reached for the first time enters the list. One still open gets its new key at
		// its old place, and one already expanded has its record changed but is not opened again.
		if ( !reached ) {
			Insert( c.nodeId );
		} else if ( q.inOpen ) {
			for ( size_t i = 0; i < list.size(); i++ ) {
				if ( list[i] == c.nodeId ) {
					keys[i] = q.g + q.h;
				}
			}
		}
	}
};

void ExpectSameRecord( const RefRecord &r, const SearchRecord &s, const char *what, int32_t id ) {
	SCOPED_TRACE( testing::Message() << what << " " << id );
	EXPECT_EQ( r.g, s.g );
	EXPECT_EQ( r.h, s.h );
	EXPECT_EQ( r.nodeId, s.nodeId );
	EXPECT_EQ( r.kind, s.kind );
	EXPECT_EQ( r.areaId, s.areaId );
	EXPECT_EQ( r.edgeIndex, s.edgeIndex );
	EXPECT_EQ( r.exitIndex, s.exitIndex );
	EXPECT_EQ( r.position.x, s.position.x );
	EXPECT_EQ( r.position.y, s.position.y );
	EXPECT_EQ( r.position.z, s.position.z );
	EXPECT_EQ( r.position.w, s.position.w );
	// Reference records are indexed by node id, so the parent's index can be compared with the
	// searcher's parent node id.
	EXPECT_EQ( r.parent, s.parent != nullptr ? s.parent->nodeId : -1 );
}

class SearchReferenceTest : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		if ( !IsEngineLibraryStarted() ) {
			StartEngineLibrary();
		}
	}
	void TearDown() override {
		// The game stops before the folder it was started from is removed.
		game.Stop();
		RemoveSampleDataSet( data );
	}

	// The level started for players, a few steps run so its buildings stand on the graphs; then pairs searched on
	// both graphs. The number of area exits the reference relaxed.
	uint32_t CompareOnLevel( const char *level, uint32_t players, uint32_t pairs ) {
		BuildSampleDataSet( data, "qz_search_reference_" );
		HeadlessGameOptions o;
		o.dataDir = data.string();
		o.level = level;
		o.players = players;
		o.unitsPerPlayer = 0;
		o.aiOff = true;
		o.stateHashing = false; // nothing here reads the state hash: not computed after every step
		std::string error;
		if ( !game.Start( o, error ) ) {
			ADD_FAILURE() << error;
			return 0;
		}
		for ( int i = 0; i < 5; i++ ) {
			game.Step();
		}
		GraphSearcher						 *searcher = g_PathManager->GetGraphSearcher();
		// The searcher belongs to the running game, so its request is put back on each way out of
		// the loops below.
		const PathRequest					  saved = searcher->GetRequest();
		ReferenceSearch						  reference;
		// The fixed seed gives the same pairs on every run, so a failure can be repeated.
		std::mt19937						  random( 5u );
		std::uniform_real_distribution<float> x( 0.0f, g_PathingTerrain->worldWidth );
		std::uniform_real_distribution<float> y( 0.0f, g_PathingTerrain->worldHeight );
		uint32_t							  found = 0, searched = 0;
		for ( int32_t category = 0; category < 2; category++ ) {
			const NavGraph *graph = g_NavGraphs[category];
			PathRequest		request = GetDefaultPathRequest();
			request.category = category;
			searcher->SetRequest( request );
			// Points off the graph do not count as pairs. With 150 pairs at most 15000 draws are
			// made per graph, and falling short shows in the count of searches at the end.
			for ( uint32_t k = 0, tries = 0; k < pairs && tries < 100 * pairs; tries++ ) {
				const Q_Vector s( x( random ), y( random ), 0.0f ), t( x( random ), y( random ), 0.0f );
				const NavNode *a = graph->GetNodeAt( s );
				const NavNode *b = graph->GetNodeAt( t );
				if ( a == nullptr || b == nullptr ) {
					continue;
				}
				k++;
				// every tenth goal's node closed: nothing reaches it, the search runs dry
				NavNode *closedGoal = k % 10 == 0 ? graph->GetNode( b->id ) : nullptr;
				if ( closedGoal != nullptr ) {
					// Both searches read this live node, so the bit stays set until both are done
					// and is cleared before the next pair.
					closedGoal->closed |= 1;
				}
				SCOPED_TRACE( testing::Message() << "category " << category << " pair " << k << " from " << s.x << "," << s.y
												 << " to " << t.x << "," << t.y );
				RefGoal				refGoal;
				const bool			refFound = reference.Search( *graph, request, searcher->GetRecordCount(), searcher->GetCandidateCapacity(),
																 a->id, b->id, s, t, refGoal );
				const SearchRecord *goal = searcher->Search( a->id, b->id, s, t );
				searched++;
				EXPECT_EQ( refFound, goal != nullptr );
				EXPECT_EQ( reference.expanded.size(), searcher->GetExpandedCount() );
				// Equal lengths are required first, so the loop cannot index past the shorter
				// list.
				bool sameOrder = reference.expanded.size() == searcher->GetExpandedCount();
				for ( uint32_t i = 0; sameOrder && i < reference.expanded.size(); i++ ) {
					sameOrder = reference.expanded[i] == searcher->GetExpandedNode( i );
				}
				EXPECT_TRUE( sameOrder );
				// Records that the search never touched are compared too, so the searcher has to
				// report default values for them.
				for ( uint32_t id = 0; id < searcher->GetRecordCount(); id++ ) {
					ExpectSameRecord( reference.records[id], *searcher->GetNodeRecord( static_cast<int32_t>( id ) ), "node", static_cast<int32_t>( id ) );
				}
				if ( refFound && goal != nullptr ) {
					found++;
					// With a goal record of its own, the last expanded node must be its parent;
					// otherwise that node's record is itself the result.
					if ( refGoal.own ) {
						EXPECT_EQ( refGoal.nodeId, goal->nodeId );
						EXPECT_EQ( refGoal.position.x, goal->position.x );
						EXPECT_EQ( refGoal.position.y, goal->position.y );
						EXPECT_EQ( searcher->GetNodeRecord( refGoal.record ), goal->parent );
					} else {
						EXPECT_EQ( searcher->GetNodeRecord( refGoal.record ), goal );
					}
				}
				// Called only after the records and the goal have been compared.
				searcher->ReturnSpares();
				if ( closedGoal != nullptr ) {
					closedGoal->closed &= ~1;
				}
				// Stops at the first pair that differs, as each pair compares every record and
				// more output would bury the cause.
				if ( HasFailure() ) {
					searcher->SetRequest( saved );
					return reference.areaCrossings;
				}
			}
		}
		searcher->SetRequest( saved );
		EXPECT_EQ( 2 * pairs, searched );
		// With 150 pairs, 15 goals per graph are closed, 30 of the 300 searches, so more than half
		// can still succeed while some must fail.
		EXPECT_GT( found, searched / 2 );
		EXPECT_LT( found, searched ) << "the closed goals are not reached";
		return reference.areaCrossings;
	}

	std::filesystem::path data;
	HeadlessGame		  game;
};

TEST_F( SearchReferenceTest, SampleLevelSearchesMatchTheListSearchAcrossTheBridge ) {
	// Without a crossing the area code of both searches would go untested, and equal results would
	// say nothing about it.
	EXPECT_GT( CompareOnLevel( SAMPLE_LEVEL_NAME, 2, 150 ), 0u ) << "no pair crossed the bridge's area";
}

TEST_F( SearchReferenceTest, SkirmishLevelSearchesMatchTheListSearch ) {
	CompareOnLevel( SKIRMISH_LEVEL_NAME, 8, 150 );
}

} // namespace
