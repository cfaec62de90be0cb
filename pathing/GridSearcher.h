#ifndef PATHING_GRIDSEARCHER_H
#define PATHING_GRIDSEARCHER_H

#include <cstdint>

#include "base/Q_Vector.h"
#include "pathing/PathRequest.h"
#include "pathing/TileGrid.h"

class GridSearcher;

// One candidate of an expansion: a neighbour (regular) or a jump to a cell under another exit of an obstacle.
struct GridCandidate {
	uint16_t x = 1;
	uint16_t y = 1;
	float	 h = 0.0f;
	uint8_t	 regular = 0;
	int32_t	 exitArea = 0;
};

typedef float ( *gridHeuristic_t )( PathingCell cell, PathingCell goal, GridSearcher &searcher );
typedef float ( *gridStepCost_t )( PathingCell from, PathingCell to, GridSearcher &searcher );
// Called with 0-based cells by HasDirectPath.
typedef bool ( *gridCellTest_t2 )( int32_t x, int32_t y, int32_t weight, GridSearcher &searcher );
// Told every cell the search takes off the open list, in order.
typedef void ( *gridExpandHook_t )( PathingCell cell, void *data );

/*
===============================================================================

	GridSearcher

	A* cell by cell over a category's tile grid with pluggable heuristic,
	step cost and straight-line cell test. The open list is ordered as a
	linked list sorted by g + h with insertion after equals, where an
	improved node keeps its place and later insertions compare against its
	lowered f. The list is kept in blocks with an upper bound of their
	nodes' f so an insertion skips whole blocks; nodes carry the stamp of
	the search that last wrote them, so nothing is cleared per search.
	Allocates nothing while searching.

===============================================================================
*/

class GridSearcher : public PathSearcher {
public:
	static constexpr uint32_t BLOCK_SPLIT = 128;
	static constexpr uint32_t NONE = 0xffffffffu;

	GridSearcher() = default;
	~GridSearcher() override { Release(); }
	GridSearcher( const GridSearcher & ) = delete;
	GridSearcher &operator=( const GridSearcher & ) = delete;

	// Keeps both grids, sizes the node grid from the walker grid and the candidates from the registered
	// exits, installs the default callbacks; true.
	bool Init( TileGrid *walkerGrid, TileGrid *buildingGrid );
	// False when not initialised.
	bool Release();
	bool IsInitialised() const { return initialised; }
	// Sum of the cells under every registered exit plus 8 (the most one expansion can offer at once).
	void SizeCandidates();

	Path *FindPath( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request ) override;
	Path *FindPathWithoutGoal( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request ) override;
	bool  IsReachable( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request ) override;
	float EstimateDistance( const Q_Vector &a, const Q_Vector &b ) override;
	bool  HasDirectPath( const Q_Vector &a, const Q_Vector &b ) override;
	bool  RejoinPath( const Q_Vector &, Path  *) override { return false; }
	bool  IsPositionValid( const Q_Vector  &) override { return true; }
	bool  SnapToValidPosition( const Q_Vector &, Q_Vector &, float ) override { return true; }

	// The straight line, else A*; the start and goal cells are clamped into the grid.
	Path *SearchCells( PathingCell start, PathingCell goal, const Q_Vector &goalPosition );

	GridSearcher   &SetHeuristic( gridHeuristic_t callback );
	GridSearcher   &SetStepCost( gridStepCost_t callback );
	GridSearcher   &SetCellTest( gridCellTest_t2 callback );
	void			RestoreDefaultCallbacks();
	gridHeuristic_t GetHeuristic() const { return heuristic; }
	gridStepCost_t	GetStepCost() const { return stepCost; }
	gridCellTest_t2 GetCellTest() const { return cellTest; }
	TileGrid	   *GetTileGrid( int32_t category ) const;

	void			   SetRequest( const PathRequest &newRequest ) { request = newRequest; }
	const PathRequest &GetRequest() const { return request; }
	void			   SetExpandHook( gridExpandHook_t hook, void *data ) {
					  expandHook = hook;
					  expandData = data;
	}
	uint32_t GetColumnCount() const { return columnCount; }
	uint32_t GetRowCount() const { return rowCount; }
	uint32_t GetCandidateCapacity() const { return candidateCapacity; }
	// The parent of a cell after the last search (straightened by its path), false when none.
	bool	 GetParent( PathingCell cell, PathingCell &parent ) const;

	// The neighbour test: inside the grid, bit set, node accepting the pass mask.
	bool IsOpenCell( int32_t x, int32_t y ) const;
	// Stamp wrap, for tests: the next search starts from the last stamp.
	void SetStampForTest( uint32_t value ) { stamp = value; }

	static float DefaultHeuristic( PathingCell cell, PathingCell goal, GridSearcher &searcher );
	static float DefaultStepCost( PathingCell from, PathingCell to, GridSearcher &searcher );
	static bool	 DefaultCellTest( int32_t x, int32_t y, int32_t weight, GridSearcher &searcher );

private:
	struct Node {
		uint32_t stamp;
		uint32_t parent; // node index, NONE at the start or when unreached
		float	 g;
		float	 h;
		uint32_t next; // open list
		uint32_t prev;
		int32_t	 exitArea;
		uint32_t testStamp; // the search that cached openCell
		uint32_t lineStamp; // the search that cached lineCell
		uint8_t	 regular;
		uint8_t	 openCell;
		uint8_t	 lineCell;
	};
	struct Block {
		uint32_t head;
		uint32_t count;
		float	 bound; // at least every member's current g + h
		uint32_t next;
	};

	uint32_t Index( uint32_t x, uint32_t y ) const { return ( x - 1 ) * rowCount + ( y - 1 ); }
	Node	&Touch( uint32_t index );
	// Reached before in this search: it has a parent.
	bool	 IsReached( uint32_t index ) const { return nodes[index].stamp == stamp && nodes[index].parent != NONE; }
	void	 NextStamp();
	Path	*AStar( PathingCell start, PathingCell goal );
	void	 Expand( uint32_t s, PathingCell goal, uint32_t startIndex );
	void	 AddCandidate( const GridCandidate &c, uint32_t s, uint32_t startIndex );
	void	 FlushCandidates( uint32_t s, uint32_t startIndex );
	void	 Relax( uint32_t s, const GridCandidate &c );
	void	 InsertOpen( uint32_t index );
	uint32_t PopOpen();
	void	 LinkBefore( uint32_t index, uint32_t before );
	void	 LinkAtEnd( uint32_t index );
	uint32_t TakeBlock();
	void	 SplitBlock( uint32_t b );
	Path	*BuildPath( uint32_t last );
	bool	 CellBit( int32_t x, int32_t y ) const;
	// IsOpenCell, asked once per cell and search (nothing it reads changes during a search).
	bool	 IsOpenCellCached( int32_t x, int32_t y );

	TileGrid		*tileGrids[2] = { nullptr, nullptr };
	PathRequest		 request;
	GridCandidate	*candidates = nullptr;
	uint32_t		 candidateCapacity = 0;
	uint32_t		 candidateCount = 0;
	uint32_t		 columnCount = 0;
	uint32_t		 rowCount = 0;
	Node			*nodes = nullptr;
	uint32_t		 stamp = 0;
	Block			*blocks = nullptr;
	uint32_t		*freeBlocks = nullptr;
	uint32_t		 freeBlockCount = 0;
	uint32_t		 firstBlock = NONE;
	uint32_t		 lastBlock = NONE;
	uint32_t		 openTail = NONE;
	uint32_t		*chain = nullptr;
	uint32_t		 best = NONE;
	float			 bestValue = 0.0f;
	uint32_t		 previous = NONE;
	bool			 withoutGoal = false;
	bool			 searching = false; // inside SearchCells: cell answers may be cached
	bool			 initialised = false;
	gridHeuristic_t	 heuristic = nullptr;
	gridStepCost_t	 stepCost = nullptr;
	gridCellTest_t2	 cellTest = nullptr;
	gridExpandHook_t expandHook = nullptr;
	void			*expandData = nullptr;
};

#endif
