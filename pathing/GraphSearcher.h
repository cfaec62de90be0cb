#ifndef PATHING_GRAPHSEARCHER_H
#define PATHING_GRAPHSEARCHER_H

#include <cstdint>

#include "base/Q_Vector.h"
#include "pathing/PathRequest.h"

class NavGraph;
class NavNode;
class StaticObstacle;

// One state of the graph search: the point where the route enters a region or an obstacle area. One cache line,
// what the relaxing reads first at its front.
struct alignas( 64 ) SearchRecord {
	SearchRecord *parent;
	float		  h;
	float		  g;
	int32_t		  nodeId;
	uint32_t	  stamp; // the search that last used the record
	int32_t		  kind;	 // 0 across a graph edge (and start, goal), 1 through an obstacle area
	int32_t		  areaId;
	int32_t		  edgeIndex; // kind 0: the parent node's edge crossed
	int32_t		  exitIndex; // kind 1: the area exit where the route leaves it
	bool		  inOpen;
	Q_Vector	  position;

	void Zero();
};

/*
===============================================================================

	SearchOpenList

	The search's open list of entries 0 .. capacity - 1, each with a key
	(G + H): entries in list order, each inserted before the first whose
	key exceeds its own (so after its equals), popped from the front. An
	entry whose key changes in place keeps its place, so the list need
	not stay sorted. The entries lie in list order in one array with room
	on both sides: an insertion moves the shorter side out by one, a pop
	steps the front. The order is exactly that of a linked list walked
	from its head.

===============================================================================
*/

class SearchOpenList {
public:
	SearchOpenList() = default;
	~SearchOpenList() {
		delete[] keys;
		delete[] entries;
	}
	SearchOpenList( const SearchOpenList & ) = delete;
	SearchOpenList &operator=( const SearchOpenList & ) = delete;

	void	 Init( uint32_t capacity ); // empty, for entries below capacity
	void	 Clear() { head = tail = capacity; }
	bool	 IsEmpty() const { return head == tail; }
	uint32_t GetCount() const { return tail - head; }
	// An entry not in the list, below the capacity.
	void	 Insert( int32_t entry, float key );
	// The front entry, taken off the list; -1 when empty.
	int32_t	 PopFront() {
		 if ( head == tail ) {
			 return -1;
		 }
		 const int32_t e = entries[head++];
		 if ( head == tail ) {
			 Clear();
		 }
		 return e;
	}
	// An entry in the list has a new key and keeps its place.
	void Changed( int32_t entry, float key );

private:
	static constexpr uint32_t KEY_PADDING = 16;
	// Slots [head, tail) of 2 * capacity hold the list, front first.
	float					 *keys = nullptr; // as given: a key that is not a number exceeds none
	int32_t					 *entries = nullptr;
	uint32_t				  capacity = 0;
	uint32_t				  head = 0;
	uint32_t				  tail = 0;
};

// A caller's veto of an obstacle area, by the area's obstacle.
typedef bool ( *areaFilter_t )( class GraphSearcher &searcher, StaticObstacle *owner, void *data );

/*
===============================================================================

	GraphSearcher

	A* over the navigation graph whose states are the points where a route
	crosses into the next region or an obstacle area. The open list is
	ordered by G + H with insertion after equals; an improved record keeps
	its place and an expanded one is never reopened. After the search the
	crossings are straightened, skippable points dropped and the rest
	returned as a path. Allocates nothing while searching.

===============================================================================
*/

class GraphSearcher : public PathSearcher {
public:
	GraphSearcher() = default;
	~GraphSearcher() override { Release(); }
	GraphSearcher( const GraphSearcher & ) = delete;
	GraphSearcher &operator=( const GraphSearcher & ) = delete;

	// Sizes the records and candidates from the two graphs (either may be null); true.
	bool Init( NavGraph *walker, NavGraph *building );
	void Release();
	bool IsInitialised() const { return initialised; }

	Path *FindPath( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request ) override;
	Path *FindPathWithoutGoal( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request ) override;
	bool  IsReachable( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request ) override;
	float EstimateDistance( const Q_Vector &a, const Q_Vector &b ) override;
	bool  HasDirectPath( const Q_Vector &a, const Q_Vector &b ) override;
	bool  RejoinPath( const Q_Vector &position, Path *path ) override;
	bool  IsPositionValid( const Q_Vector &position ) override;
	bool  SnapToValidPosition( const Q_Vector &position, Q_Vector &out, float margin ) override;

	// The goal record of a route from start to goal, or null; spares stay taken until ReturnSpares.
	SearchRecord *Search( int32_t startId, int32_t goalId, const Q_Vector &s, const Q_Vector &t );
	// Moves the crossings so the route runs as straight as the borders allow; false when out of spares.
	bool		  RefineCrossings( SearchRecord *goal );
	void		  Shortcut( SearchRecord *goal );
	Path		 *BuildPath( SearchRecord *goal, const Q_Vector &s, const Q_Vector &t );
	void		  ReturnSpares() { spareFreeCount = spareCount; }

	void			   SetRequest( const PathRequest &newRequest ) { request = newRequest; }
	const PathRequest &GetRequest() const { return request; }
	void			   SetAreaFilter( areaFilter_t filter, void *data ) {
					  areaFilter = filter;
					  areaFilterData = data;
	}
	uint32_t			GetRecordCount() const { return recordCount; }
	uint32_t			GetCandidateCapacity() const { return candidateCapacity; }
	uint32_t			GetFreeSpareCount() const { return spareFreeCount; }
	// The records the last search expanded, in the order they left the open list.
	uint32_t			GetExpandedCount() const { return expandedCount; }
	int32_t				GetExpandedNode( uint32_t i ) const { return i < expandedCount && i < recordCount ? expanded[i] : -1; }
	const SearchRecord *GetNodeRecord( int32_t id ) const {
		if ( id < 0 || static_cast<uint32_t>( id ) >= recordCount ) {
			return nullptr;
		}
		return nodeRecords[id].stamp == searchStamp ? &nodeRecords[id] : &untouchedRecord;
	}

private:
	NavGraph							*Graph() const;
	void								 Expand( SearchRecord &d, const Q_Vector &t, int32_t skipA, int32_t skipB );
	[[gnu::always_inline]] void			 RelaxCrossing( SearchRecord &d, float dx, float dy, float dg, int32_t id, int32_t edgeIndex, float x, float y,
														const Q_Vector &t );
	void								 AddCandidate( const SearchRecord &c );
	void								 Relax( SearchRecord &d, const SearchRecord &c );
	void								 InsertOpen( SearchRecord *record );
	[[gnu::always_inline]] SearchRecord *PopOpen();
	SearchRecord						*TakeSpare();
	SearchRecord						&NodeRecord( int32_t id ); // this search's record of the node, zeroed on first use
	void								 NudgeCorner( SearchRecord &record ) const;
	bool								 HasDirectPathFrom( uint16_t nodeUnderA, const Q_Vector &a, const Q_Vector &b );

	NavGraph	  *graphs[2] = { nullptr, nullptr };
	SearchRecord  *nodeRecords = nullptr;
	uint32_t	   recordCount = 0;
	SearchRecord  *spares = nullptr;
	SearchRecord **spareStack = nullptr;
	uint32_t	   spareCount = 0;
	uint32_t	   spareFreeCount = 0;
	SearchOpenList open;
	uint32_t	   searchStamp = 0;
	SearchRecord   untouchedRecord = {};
	uint16_t	   goalNodeId = 0; // the node under the search's goal point
	SearchRecord  *candidates = nullptr;
	uint32_t	   candidateCapacity = 0;
	uint32_t	   candidateCount = 0;
	uint32_t	   areaCandidateStart = 0; // the first area exit among the candidates
	SearchRecord **route = nullptr;
	uint32_t	   routeCapacity = 0;
	int32_t		  *expanded = nullptr; // node ids in expansion order, recordCount at most
	uint32_t	   expandedCount = 0;
	PathRequest	   request;
	areaFilter_t   areaFilter = nullptr;
	void		  *areaFilterData = nullptr;
	bool		   initialised = false;
};

#endif
