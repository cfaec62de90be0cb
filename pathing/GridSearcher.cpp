/*
 * Finds paths over grid cells, by one straight leg when the line of cells between both ends is
 * free and by A* otherwise. SearchCells clamps the ends, starts a new stamp and picks between the
 * two. AStar pops a cell, collects neighbours and area jumps as candidates and relaxes them into
 * the open list; BuildPath then follows the parents back from the goal, or from the cell of lowest
 * h when the goal was not reached. Node state and cached answers count only under the current
 * stamp. Path cells are 1-based, bit grids and line walks 0-based.
 */
#include "pathing/GridSearcher.h"

#include <cmath>
#include <cstring>

#include "base/Q_StepZones.h"
#include "pathing/DynamicNeighborManager.h"
#include "pathing/GridLineWalk.h"
#include "pathing/NavGraph.h"
#include "pathing/ObstacleArea.h"
#include "pathing/Path.h"
#include "pathing/PathPool.h"
#include "pathing/PathingLevel.h"
#include "pathing/data/BitGrid.h"
#include "pathing/data/PathingTerrain.h"

// Takes the smaller from the larger, so the unsigned result cannot wrap: 3 and 5 give 2 either way
// round.
static uint16_t Diff16( uint16_t a, uint16_t b ) {
	return a > b ? static_cast<uint16_t>( a - b ) : static_cast<uint16_t>( b - a );
}

static bool TestCellForLine( int32_t x, int32_t y, int32_t category );

/*
================
GridSearcher::DefaultHeuristic

16 × ( |dx| + |dy| ) in cells.
================
*/
float GridSearcher::DefaultHeuristic( PathingCell cell, PathingCell goal, GridSearcher & ) {
	const uint32_t sum = static_cast<uint32_t>( Diff16( cell.x, goal.x ) ) + Diff16( cell.y, goal.y );
	return static_cast<float>( 16u * sum );
}

/*
================
GridSearcher::DefaultStepCost

|dx| + |dy| in cells: 1 straight, 2 diagonal.
================
*/
float GridSearcher::DefaultStepCost( PathingCell from, PathingCell to, GridSearcher & ) {
	const uint32_t sum = static_cast<uint32_t>( Diff16( from.x, to.x ) ) + Diff16( from.y, to.y );
	return static_cast<float>( sum );
}

/*
================
GridSearcher::DefaultCellTest

The 0-based cell's bit is set in the category's bit grid and its graph node accepts every kind.
================
*/
bool GridSearcher::DefaultCellTest( int32_t x, int32_t y, int32_t, GridSearcher &searcher ) {
	// The answer is kept in the cell's node only while a search runs. Outside one the stamp is
	// still that of the last search, whose answers may belong to another category or an older
	// grid, so the cell is tested afresh.
	Node *cached = nullptr;
	if ( searcher.searching && x >= 0 && y >= 0 && static_cast<uint32_t>( x ) < searcher.columnCount &&
		 static_cast<uint32_t>( y ) < searcher.rowCount ) {
		// The line walk hands over 0-based cells and Index takes 1-based ones, hence the + 1.
		cached = &searcher.nodes[searcher.Index( static_cast<uint32_t>( x + 1 ), static_cast<uint32_t>( y + 1 ) )];
		if ( cached->lineStamp == searcher.stamp ) {
			return cached->lineCell != 0;
		}
	}
	const bool pass = TestCellForLine( x, y, searcher.request.category );
	if ( cached != nullptr ) {
		cached->lineStamp = searcher.stamp;
		cached->lineCell = pass ? 1 : 0;
	}
	return pass;
}

/*
================
TestCellForLine
================
*/
static bool TestCellForLine( int32_t x, int32_t y, int32_t category ) {
	const BitGrid  *grid = GetPathingGrid( category );
	const NavGraph *graph = category >= 0 && category < 2 ? g_NavGraphs[category] : nullptr;
	// The limit of 0xffff keeps x + 1 and y + 1 within uint16_t for the node lookup below.
	if ( grid == nullptr || graph == nullptr || x < 0 || y < 0 || x >= 0xffff || y >= 0xffff ||
		 !grid->TestBit( static_cast<uint32_t>( x ), static_cast<uint32_t>( y ) ) ) {
		return false;
	}
	const NavNode *node = graph->GetNodeAtCell( static_cast<uint16_t>( x + 1 ), static_cast<uint16_t>( y + 1 ) );
	return node != nullptr && node->Accepts( 0xffffu );
}

/*
================
GridSearcher::Init
================
*/
bool GridSearcher::Init( TileGrid *walkerGrid, TileGrid *buildingGrid ) {
	Release();
	tileGrids[0] = walkerGrid;
	tileGrids[1] = buildingGrid;
	// The walker grid alone sets the size of the node array, for searches of either category;
	// without it there are no cells and SearchCells returns null.
	columnCount = walkerGrid != nullptr ? walkerGrid->GetWidth() : 0;
	rowCount = walkerGrid != nullptr ? walkerGrid->GetHeight() : 0;
	const uint32_t cellCount = columnCount * rowCount;
	nodes = new Node[cellCount > 0 ? cellCount : 1];
	// Zeroed stamps mean "never used", since NextStamp makes the first search number 1.
	memset( nodes, 0, sizeof( Node ) * ( cellCount > 0 ? cellCount : 1 ) );
	// Every block holds at least one node.
	blocks = new Block[cellCount + 1];
	freeBlocks = new uint32_t[cellCount + 1];
	freeBlockCount = cellCount + 1;
	for ( uint32_t i = 0; i < freeBlockCount; i++ ) {
		// Filled downwards so that the stack hands out block 0 first: with 4 blocks it holds 3, 2,
		// 1, 0 and TakeBlock reads from the end.
		freeBlocks[i] = freeBlockCount - 1 - i;
	}
	chain = new uint32_t[cellCount + 1];
	stamp = 0;
	SizeCandidates();
	withoutGoal = false;
	RestoreDefaultCallbacks();
	initialised = true;
	return true;
}

/*
================
GridSearcher::SizeCandidates

An expansion offers at most the eight neighbours and the cells of the other exits of the areas it
jumps through; a fuller expansion is handled in turns, in the same order.
================
*/
void GridSearcher::SizeCandidates() {
	// The count starts at 8, so the capacity is never zero and AddCandidate has room again after a
	// flush. Areas with more exit cells than were counted here only cause extra flushes.
	uint32_t need = 8;
	for ( uint32_t id = 1; id <= static_cast<uint32_t>( MAX_OBSTACLE_AREAS ); id++ ) {
		const ObstacleArea *area = g_ObstacleAreas.Find( id );
		for ( uint32_t e = 0; area != nullptr && e < area->exitCount; e++ ) {
			need += area->exits[e] != nullptr ? area->exits[e]->cellCount : 0;
		}
	}
	if ( candidates != nullptr && need <= candidateCapacity ) {
		return;
	}
	delete[] candidates;
	candidates = new GridCandidate[need];
	candidateCapacity = need;
	candidateCount = 0;
}

/*
================
GridSearcher::Release
================
*/
bool GridSearcher::Release() {
	if ( !initialised ) {
		return false;
	}
	delete[] candidates;
	delete[] nodes;
	delete[] blocks;
	delete[] freeBlocks;
	delete[] chain;
	candidates = nullptr;
	nodes = nullptr;
	blocks = nullptr;
	freeBlocks = nullptr;
	chain = nullptr;
	candidateCapacity = candidateCount = 0;
	columnCount = rowCount = 0;
	freeBlockCount = 0;
	firstBlock = lastBlock = openTail = NONE;
	tileGrids[0] = tileGrids[1] = nullptr;
	heuristic = nullptr;
	stepCost = nullptr;
	cellTest = nullptr;
	initialised = false;
	return true;
}

GridSearcher &GridSearcher::SetHeuristic( gridHeuristic_t callback ) {
	heuristic = callback;
	return *this;
}

GridSearcher &GridSearcher::SetStepCost( gridStepCost_t callback ) {
	stepCost = callback;
	return *this;
}

GridSearcher &GridSearcher::SetCellTest( gridCellTest_t2 callback ) {
	cellTest = callback;
	return *this;
}

void GridSearcher::RestoreDefaultCallbacks() {
	heuristic = DefaultHeuristic;
	stepCost = DefaultStepCost;
	cellTest = DefaultCellTest;
}

TileGrid *GridSearcher::GetTileGrid( int32_t category ) const {
	return category >= 0 && category < 2 ? tileGrids[category] : nullptr;
}

/*
================
GridSearcher::Touch

The node as this search sees it: one last written by another search reads as zero.
================
*/
GridSearcher::Node &GridSearcher::Touch( uint32_t index ) {
	// The testStamp and lineStamp answers are left alone: they carry stamps of their own and may
	// already be filled in for this search before the node is first reached.
	Node &n = nodes[index];
	if ( n.stamp != stamp ) {
		n.stamp = stamp;
		n.parent = NONE;
		n.g = 0.0f;
		n.h = 0.0f;
		n.next = n.prev = NONE;
		n.exitArea = 0;
		n.regular = 0;
	}
	return n;
}

/*
================
GridSearcher::GetParent
================
*/
bool GridSearcher::GetParent( PathingCell cell, PathingCell &parent ) const {
	// Answers only for cells reached by the last search; the start has no parent. After BuildPath
	// the parents are the straightened ones, so the cell returned may lie far from the one asked
	// about.
	if ( !initialised || cell.x < 1 || cell.y < 1 || cell.x > columnCount || cell.y > rowCount ) {
		return false;
	}
	const Node &n = nodes[Index( cell.x, cell.y )];
	if ( n.stamp != stamp || n.parent == NONE ) {
		return false;
	}
	// Indices run down one column after the other: with 100 rows, index 205 is x = 205 / 100 + 1 =
	// 3 and y = 205 % 100 + 1 = 6.
	parent.x = static_cast<uint16_t>( n.parent / rowCount + 1 );
	parent.y = static_cast<uint16_t>( n.parent % rowCount + 1 );
	return true;
}

/*
================
GridSearcher::CellBit
================
*/
bool GridSearcher::CellBit( int32_t x, int32_t y ) const {
	const BitGrid *grid = GetPathingGrid( request.category );
	// Takes a 1-based cell and looks only at the bit grid, not at what the graph node accepts.
	return grid != nullptr && x >= 1 && y >= 1 && grid->TestBit( static_cast<uint32_t>( x - 1 ), static_cast<uint32_t>( y - 1 ) );
}

/*
================
GridSearcher::IsOpenCell
================
*/
bool GridSearcher::IsOpenCell( int32_t x, int32_t y ) const {
	const TileGrid *grid = GetTileGrid( request.category );
	const int32_t	w = grid != nullptr ? grid->GetWidth() : 0;
	const int32_t	h = grid != nullptr ? grid->GetHeight() : 0;
	if ( x < 1 || y < 1 || x > w || y > h || !CellBit( x, y ) ) {
		return false;
	}
	const NavGraph *graph = request.category >= 0 && request.category < 2 ? g_NavGraphs[request.category] : nullptr;
	const NavNode  *node = graph != nullptr ? graph->GetNodeAtCell( static_cast<uint16_t>( x ), static_cast<uint16_t>( y ) ) : nullptr;
	// Uses the request's passMask, where the default line test asks for every kind. A cell can
	// therefore be open to the expansion and still stop a straight line.
	return node != nullptr && node->Accepts( request.passMask );
}

/*
================
GridSearcher::IsOpenCellCached
================
*/
bool GridSearcher::IsOpenCellCached( int32_t x, int32_t y ) {
	if ( x < 1 || y < 1 || static_cast<uint32_t>( x ) > columnCount || static_cast<uint32_t>( y ) > rowCount ) {
		return false;
	}
	Node &n = nodes[Index( static_cast<uint32_t>( x ), static_cast<uint32_t>( y ) )];
	// Asked at most once per cell and search, although up to eight neighbours ask about the same
	// cell. The request must not change while a search runs, or answers for the old one would be
	// reused.
	if ( n.testStamp != stamp ) {
		n.testStamp = stamp;
		n.openCell = IsOpenCell( x, y ) ? 1 : 0;
	}
	return n.openCell != 0;
}

/*
================
GridSearcher::TakeBlock
================
*/
uint32_t GridSearcher::TakeBlock() {
	// Never empty: there are more blocks than nodes.
	return freeBlocks[--freeBlockCount];
}

/*
================
GridSearcher::LinkBefore
================
*/
void GridSearcher::LinkBefore( uint32_t index, uint32_t before ) {
	// Links the node only. The caller has to move the block's head when the node lands before it,
	// and to raise the block's count. The tail never changes here, as a node always follows.
	Node &n = nodes[index];
	Node &b = nodes[before];
	n.prev = b.prev;
	n.next = before;
	if ( b.prev != NONE ) {
		nodes[b.prev].next = index;
	}
	b.prev = index;
}

/*
================
GridSearcher::LinkAtEnd
================
*/
void GridSearcher::LinkAtEnd( uint32_t index ) {
	Node &n = nodes[index];
	n.prev = openTail;
	n.next = NONE;
	if ( openTail != NONE ) {
		nodes[openTail].next = index;
	}
	openTail = index;
}

/*
================
GridSearcher::SplitBlock

The back half of a full block becomes a block of its own with the same bound.
================
*/
void GridSearcher::SplitBlock( uint32_t b ) {
	Block	&block = blocks[b];
	uint32_t n = block.head;
	// Ends on the first node of the back half. The nodes stay linked as they are; only the
	// ownership of the run is divided between two blocks.
	for ( uint32_t i = 0; i < BLOCK_SPLIT / 2; i++ ) {
		n = nodes[n].next;
	}
	const uint32_t nb = TakeBlock();
	blocks[nb].head = n;
	blocks[nb].count = block.count - BLOCK_SPLIT / 2;
	// Still an upper limit for both halves, though perhaps a loose one; a later scan in InsertOpen
	// tightens it.
	blocks[nb].bound = block.bound;
	blocks[nb].next = block.next;
	block.count = BLOCK_SPLIT / 2;
	block.next = nb;
	if ( lastBlock == b ) {
		lastBlock = nb;
	}
}

/*
================
GridSearcher::InsertOpen

Before the first node whose current g + h is greater (after all equals). A block whose bound is at
most the new f holds no greater node and is skipped; a block scanned to its end gets its exact
bound back.
================
*/
void GridSearcher::InsertOpen( uint32_t index ) {
	// The list is cut into blocks, each a run of linked nodes with a head, a count and a bound no
	// smaller than any f in it. Relax can lower a node's f in place, so the list need not be
	// sorted and a bound may be too high, never too low. Example: 5, 7, 7, 9 with a new 7 gives 5,
	// 7, 7, 7, 9.
	const float f = nodes[index].g + nodes[index].h;
	for ( uint32_t b = firstBlock; b != NONE; b = blocks[b].next ) {
		Block &block = blocks[b];
		if ( !( block.bound > f ) ) {
			continue;
		}
		uint32_t n = block.head;
		float	 top = -3.4028235e38f;
		for ( uint32_t i = 0; i < block.count; i++ ) {
			const float fn = nodes[n].g + nodes[n].h;
			if ( fn > f ) {
				LinkBefore( index, n );
				// A node placed before the head joins this block, not the one before it, so the
				// head must move with it.
				if ( n == block.head ) {
					block.head = index;
				}
				block.count++;
				if ( block.count >= BLOCK_SPLIT ) {
					SplitBlock( b );
				}
				return;
			}
			if ( fn > top ) {
				top = fn;
			}
			n = nodes[n].next;
		}
		// Only reached when no node in the block exceeds f although the bound did. If the bound
		// was 9 and its node has since dropped to 6, a scan of 5, 7, 6 sets it to 7, and later
		// insertions with f of 7 or more skip the block.
		block.bound = top;
	}
	// No node in the list has a greater f, so the new one goes last and joins the last block, or
	// opens the first block when the list was empty.
	LinkAtEnd( index );
	if ( lastBlock == NONE ) {
		const uint32_t b = TakeBlock();
		blocks[b].head = index;
		blocks[b].count = 1;
		blocks[b].bound = f;
		blocks[b].next = NONE;
		firstBlock = lastBlock = b;
		return;
	}
	Block &block = blocks[lastBlock];
	block.count++;
	if ( f > block.bound ) {
		block.bound = f;
	}
	if ( block.count >= BLOCK_SPLIT ) {
		SplitBlock( lastBlock );
	}
}

/*
================
GridSearcher::PopOpen
================
*/
uint32_t GridSearcher::PopOpen() {
	// Returns the front node, which after in-place improvements need not have the lowest f. The
	// bound is left as it was, since removing a node cannot make it too low.
	if ( firstBlock == NONE ) {
		return NONE;
	}
	Block		  &block = blocks[firstBlock];
	const uint32_t index = block.head;
	Node		  &n = nodes[index];
	block.head = n.next;
	block.count--;
	if ( n.next != NONE ) {
		nodes[n.next].prev = NONE;
	} else {
		openTail = NONE;
	}
	n.next = n.prev = NONE;
	if ( block.count == 0 ) {
		// An emptied block goes back at once, which keeps at least one node in each block in use
		// and so keeps TakeBlock supplied. Its next field is still intact below because nothing
		// takes a block in between.
		freeBlocks[freeBlockCount++] = firstBlock;
		if ( lastBlock == firstBlock ) {
			lastBlock = NONE;
		}
		firstBlock = block.next;
	}
	return index;
}

/*
================
GridSearcher::Relax
================
*/
void GridSearcher::Relax( uint32_t s, const GridCandidate &c ) {
	const Node &from = nodes[s];
	PathingCell sc, cc;
	sc.x = static_cast<uint16_t>( s / rowCount + 1 );
	sc.y = static_cast<uint16_t>( s % rowCount + 1 );
	cc.x = c.x;
	cc.y = c.y;
	float step = stepCost( sc, cc, *this );
	if ( c.regular == 0 ) {
		// A jump through an area costs half as much again: 3 cells across cost 3 * 1.5 = 4.5 with
		// the default step cost.
		step *= 1.5f;
	}
	const float	   g = from.g + step;
	const uint32_t index = Index( c.x, c.y );
	// Has to be read before Touch, which marks the node as used by this search. A node seen for
	// the first time has g = 0 after Touch, so its g must not be compared.
	const bool	   reached = IsReached( index );
	Node		  &n = Touch( index );
	if ( reached && n.g <= g ) {
		return;
	}
	n.h = c.h;
	n.regular = c.regular;
	n.exitArea = c.exitArea;
	n.parent = s;
	n.g = g;
	// A node already reached is not inserted again. If it is still open it keeps its place with
	// the lower f; if it was expanded, its new g and parent stand but its neighbours are not
	// visited again because of it.
	if ( !reached ) {
		InsertOpen( index );
	}
}

/*
================
GridSearcher::FlushCandidates

Relaxes the collected candidates in collection order; the used records are zeroed.
================
*/
void GridSearcher::FlushCandidates( uint32_t s, uint32_t startIndex ) {
	for ( uint32_t i = 0; i < candidateCount; i++ ) {
		const GridCandidate &c = candidates[i];
		const uint32_t		 index = Index( c.x, c.y );
		// Skips the start, which must stay without a parent to end the chain, and the cell
		// expanded just before this one, which need not be the parent of s.
		if ( index == previous || index == startIndex ) {
			continue;
		}
		Relax( s, c );
		// Tracks the cell of lowest h as the end of a partial path. The comparison is strict, so
		// the first of several equals stays.
		if ( c.h < bestValue ) {
			best = index;
			bestValue = c.h;
		}
	}
	for ( uint32_t i = 0; i < candidateCount; i++ ) {
		candidates[i] = GridCandidate();
	}
	candidateCount = 0;
}

/*
================
GridSearcher::AddCandidate
================
*/
void GridSearcher::AddCandidate( const GridCandidate &c, uint32_t s, uint32_t startIndex ) {
	if ( candidateCount == candidateCapacity ) {
		FlushCandidates( s, startIndex );
	}
	candidates[candidateCount++] = c;
}

/*
================
GridSearcher::Expand

The eight neighbours (no corner cutting), then the jumps through the obstacle areas whose exits
pass through the cell.
================
*/
void GridSearcher::Expand( uint32_t s, PathingCell goal, uint32_t startIndex ) {
	// The four straight steps come first and the diagonals from index 4 on. The order matters:
	// among equal f the open list keeps the order of insertion.
	static const int8_t dx[8] = { 0, 0, -1, 1, -1, 1, -1, 1 };
	static const int8_t dy[8] = { 1, -1, 0, 0, 1, 1, -1, -1 };
	const int32_t		x = static_cast<int32_t>( s / rowCount + 1 );
	const int32_t		y = static_cast<int32_t>( s % rowCount + 1 );
	for ( int32_t i = 0; i < 8; i++ ) {
		const int32_t nx = x + dx[i];
		const int32_t ny = y + dy[i];
		if ( !IsOpenCellCached( nx, ny ) ) {
			continue;
		}
		// A diagonal needs both side cells: from (5, 5) to (4, 6) the bits of (5, 6) and (4, 5)
		// must be set.
		if ( i >= 4 && ( !CellBit( x, ny ) || !CellBit( nx, y ) ) ) {
			continue;
		}
		GridCandidate c;
		c.x = static_cast<uint16_t>( nx );
		c.y = static_cast<uint16_t>( ny );
		c.regular = 1;
		c.h = heuristic( PathingCell{ c.x, c.y }, goal, *this );
		AddCandidate( c, s, startIndex );
	}
	const TileGrid *tiles = GetTileGrid( request.category );
	const TileCell *tile = tiles != nullptr ? tiles->GetCell( static_cast<uint16_t>( x ), static_cast<uint16_t>( y ) ) : nullptr;
	if ( tile != nullptr && tile->IsExitCell() ) {
		// The category is a valid index here, since GetTileGrid returns null for anything but 0
		// and 1.
		const NavGraph *graph = g_NavGraphs[request.category];
		const NavNode  *node = graph != nullptr ? graph->GetNodeAtCell( static_cast<uint16_t>( x ), static_cast<uint16_t>( y ) ) : nullptr;
		for ( const DynamicNeighbourLink *link = node != nullptr ? node->dynamicLinks : nullptr; link != nullptr; link = link->next ) {
			if ( link->kind != 1 ) {
				continue;
			}
			const ObstacleArea *area = g_ObstacleAreas.Find( static_cast<uint32_t>( link->areaId ) );
			// With fewer than two exits there is nowhere to jump to.
			if ( area == nullptr || area->category != request.category || area->exitCount < 2 ) {
				continue;
			}
			for ( uint32_t e = 0; e < area->exitCount; e++ ) {
				const ObstacleExit *exit = area->exits[e];
				bool				covers = false;
				for ( uint32_t k = 0; exit != nullptr && k < exit->cellCount && !covers; k++ ) {
					covers = exit->cells[k].x == x && exit->cells[k].y == y;
				}
				if ( !covers ) {
					continue;
				}
				// Every cell of every other exit becomes a candidate of its own, so the search
				// chooses where the route leaves the area.
				for ( uint32_t f = 0; f < area->exitCount; f++ ) {
					const ObstacleExit *other = area->exits[f];
					if ( f == e || other == nullptr ) {
						continue;
					}
					for ( uint32_t k = 0; k < other->cellCount; k++ ) {
						const PathingCell cell = other->cells[k];
						// The landing cell needs its grid bit and a place in the node array;
						// unlike a neighbour, it is not checked against the passMask.
						if ( !CellBit( cell.x, cell.y ) || cell.x > columnCount || cell.y > rowCount ) {
							continue;
						}
						GridCandidate c;
						c.x = cell.x;
						c.y = cell.y;
						// Marks a jump for Relax, which then applies the higher cost and stores
						// the area in the node.
						c.regular = 0;
						c.exitArea = static_cast<int32_t>( area->id );
						c.h = heuristic( cell, goal, *this );
						AddCandidate( c, s, startIndex );
					}
				}
			}
		}
	}
	FlushCandidates( s, startIndex );
}

/*
================
GridSearcher::NextStamp

A new search: every node and cached answer of the last one reads as unset. On wrap the stamps are
cleared once.
================
*/
void GridSearcher::NextStamp() {
	// Spares clearing the whole node array for each search. Zero is passed over because it marks
	// unused nodes, and after a wrap old stamps could otherwise match a new search.
	if ( ++stamp == 0 ) {
		for ( uint32_t i = 0; i < columnCount * rowCount; i++ ) {
			nodes[i].stamp = 0;
			nodes[i].testStamp = 0;
			nodes[i].lineStamp = 0;
		}
		stamp = 1;
	}
}

/*
================
GridSearcher::AStar
================
*/
Path *GridSearcher::AStar( PathingCell start, PathingCell goal ) {
	// Empties the list before Touch, which resets a node's links and would cut the list in two if
	// the start were still in it. Popping also returns the blocks.
	while ( PopOpen() != NONE ) {
	}
	candidateCount = 0;
	const uint32_t startIndex = Index( start.x, start.y );
	const uint32_t goalIndex = Index( goal.x, goal.y );
	Node		  &s = Touch( startIndex );
	s.g = 0.0f;
	s.h = heuristic( start, goal, *this );
	InsertOpen( startIndex );
	best = startIndex;
	bestValue = s.g + s.h;
	previous = startIndex;
	bool found = false;
	for ( uint32_t current = PopOpen(); current != NONE; current = PopOpen() ) {
		if ( expandHook != nullptr ) {
			expandHook( PathingCell{ static_cast<uint16_t>( current / rowCount + 1 ), static_cast<uint16_t>( current % rowCount + 1 ) },
						expandData );
		}
		// The goal counts as found when it is popped, not when first reached, so its parent can
		// still improve while it waits. If it cannot be reached, the loop runs until every
		// reachable cell has been expanded.
		if ( current == goalIndex ) {
			found = true;
			break;
		}
		Expand( current, goal, startIndex );
		previous = current;
	}
	while ( PopOpen() != NONE ) {
	}
	return BuildPath( found ? goalIndex : best );
}

/*
================
GridSearcher::BuildPath

Straightens the parent chain where the line between cell centres is free, then one ground waypoint
per cell after the start at the cell's centre.
================
*/
Path *GridSearcher::BuildPath( uint32_t last ) {
	const PathingTerrain *terrain = g_PathingTerrain;
	if ( terrain == nullptr ) {
		return nullptr;
	}
	const uint32_t limit = columnCount * rowCount;
	auto		   centre = [&]( uint32_t index ) {
		  PathingCell c;
		  c.x = static_cast<uint16_t>( index / rowCount + 1 );
		  c.y = static_cast<uint16_t>( index % rowCount + 1 );
		  return CellCentre( *terrain, c );
	};
	// Tests the anchor against its grandparent c and drops the parent m when the line is free;
	// otherwise m becomes the new anchor. For D, C, B, A from the end back to the start: D to B
	// free gives D the parent B, D to A blocked moves the anchor to B, and the waypoints are B and
	// D.
	uint32_t anchor = last;
	uint32_t m = nodes[anchor].parent;
	uint32_t c = m != NONE ? nodes[m].parent : NONE;
	for ( uint32_t guard = 0; c != NONE && guard < limit; guard++ ) {
		if ( HasDirectPath( centre( anchor ), centre( c ) ) ) {
			nodes[anchor].parent = c;
		} else {
			anchor = m;
		}
		m = c;
		c = nodes[c].parent;
	}
	uint32_t count = 0;
	// Collects from the end back to the start, so chain[count - 1] is the start. At most limit + 1
	// entries are written, exactly the size of the array.
	for ( uint32_t n = last; n != NONE && count <= limit; n = nodes[n].parent ) {
		chain[count++] = n;
	}
	// Only the start is in the chain, so the search got no nearer to the goal and there is nothing
	// to walk.
	if ( count < 2 ) {
		return nullptr;
	}
	Path *path = g_PathPool.AllocatePath();
	if ( path == nullptr ) {
		return nullptr;
	}
	path->ResetState();
	// Begins at count - 2, leaving out the start, and runs down to 0 so that waypoints are linked
	// in travel order. A chain of 3 gives i = 1, then 0.
	for ( uint32_t i = count - 1; i-- > 0; ) {
		Waypoint *w = g_PathPool.GetWaypointPool().Allocate();
		// One missing waypoint gives up the whole path, so the caller never gets one that stops
		// short.
		if ( w == nullptr ) {
			g_PathPool.FreePath( path );
			return nullptr;
		}
		Q_Vector p = centre( chain[i] );
		p.z = terrain->GetHeightAt( p.x, p.y );
		w->SetKind( WAYPOINT_GROUND );
		w->SetPosition( p );
		w->SetLegDirection( centre( chain[i + 1] ) );
		path->LinkWaypointAtEnd( w );
	}
	return path;
}

/*
================
GridSearcher::SearchCells
================
*/
Path *GridSearcher::SearchCells( PathingCell start, PathingCell goal, const Q_Vector &goalPosition ) {
	const Q_ScopedStepZone zone( STEP_ZONE_PATHING ); // also when a planner searches the grid itself
	const PathingTerrain  *terrain = g_PathingTerrain;
	if ( !initialised || terrain == nullptr || columnCount == 0 || rowCount == 0 ) {
		withoutGoal = false;
		return nullptr;
	}
	// A position at x = map width lies one cell past the grid.
	auto clamp = []( PathingCell &cell, uint32_t columns, uint32_t rows ) {
		cell.x = static_cast<uint16_t>( cell.x < 1 ? 1 : ( cell.x > columns ? columns : cell.x ) );
		cell.y = static_cast<uint16_t>( cell.y < 1 ? 1 : ( cell.y > rows ? rows : cell.y ) );
	};
	clamp( start, columnCount, rowCount );
	clamp( goal, columnCount, rowCount );
	// Must come before the direct test below, which already stores its cell answers under the new
	// stamp once searching is set.
	NextStamp();
	searching = true;
	Path		  *result = nullptr;
	const Q_Vector from = CellCentre( *terrain, start );
	if ( HasDirectPath( from, CellCentre( *terrain, goal ) ) ) {
		result = g_PathPool.AllocatePath();
		if ( result != nullptr ) {
			result->ResetState();
			// With withoutGoal set, a free line gives a path without waypoints, which differs from
			// null. Otherwise the single waypoint is the caller's exact goal position, where a
			// searched route ends at a cell centre.
			if ( !withoutGoal ) {
				Waypoint *w = g_PathPool.GetWaypointPool().Allocate();
				if ( w == nullptr ) {
					g_PathPool.FreePath( result );
					result = nullptr;
				} else {
					w->SetKind( WAYPOINT_GROUND );
					w->SetPosition( goalPosition );
					w->SetLegDirection( from );
					result->LinkWaypointAtEnd( w );
				}
			}
		}
	} else {
		result = AStar( start, goal );
	}
	// Both flags last for one search: line tests made between searches bypass the cache, and the
	// next FindPath includes the goal again.
	searching = false;
	withoutGoal = false;
	return result;
}

/*
================
GridSearcher::FindPath
================
*/
Path *GridSearcher::FindPath( const Q_Vector &start, const Q_Vector &goal, const PathRequest &newRequest ) {
	// Stored first, because the cell tests and the expansion read the category and passMask from
	// this copy.
	request = newRequest;
	const PathingTerrain *terrain = g_PathingTerrain;
	if ( terrain == nullptr ) {
		withoutGoal = false;
		return nullptr;
	}
	return SearchCells( CellFromPosition( *terrain, start ), CellFromPosition( *terrain, goal ), goal );
}

/*
================
GridSearcher::FindPathWithoutGoal
================
*/
Path *GridSearcher::FindPathWithoutGoal( const Q_Vector &start, const Q_Vector &goal, const PathRequest &newRequest ) {
	// FindPath clears the flag again on each of its ways out, through SearchCells or on its own
	// early return.
	withoutGoal = true;
	return FindPath( start, goal, newRequest );
}

/*
================
GridSearcher::IsReachable

Runs the search with the request copy already held; a partial path counts.
================
*/
bool GridSearcher::IsReachable( const Q_Vector &start, const Q_Vector &goal, const PathRequest & ) {
	const PathingTerrain *terrain = g_PathingTerrain;
	if ( terrain == nullptr ) {
		return false;
	}
	// Builds a real path only to see whether there is one, then gives it back to the pool. An
	// exhausted pool therefore also reads as not reachable.
	Path *path = SearchCells( CellFromPosition( *terrain, start ), CellFromPosition( *terrain, goal ), goal );
	if ( path == nullptr ) {
		return false;
	}
	g_PathPool.FreePath( path );
	return true;
}

/*
================
GridSearcher::EstimateDistance
================
*/
float GridSearcher::EstimateDistance( const Q_Vector &a, const Q_Vector &b ) {
	// Straight-line distance in the plane, without height or obstacles: offsets of 3 and 4 give 5.
	const float dx = b.x - a.x;
	const float dy = b.y - a.y;
	return sqrtf( dx * dx + dy * dy );
}

struct GridWalkContext {
	GridSearcher *searcher;
};

// Bridges the walk's plain function pointer to the searcher's cell test, which wants the searcher
// itself; the context carries it across.
static bool GridWalkTest( int32_t x, int32_t y, int32_t weight, void *context ) {
	GridSearcher *searcher = static_cast<GridWalkContext *>( context )->searcher;
	return searcher->GetCellTest()( x, y, weight, *searcher );
}

/*
================
GridSearcher::HasDirectPath
================
*/
bool GridSearcher::HasDirectPath( const Q_Vector &a, const Q_Vector &b ) {
	const PathingTerrain *terrain = g_PathingTerrain;
	if ( terrain == nullptr || cellTest == nullptr ) {
		return false;
	}
	// The context lives on the stack, which is enough because the walk finishes before this method
	// returns.
	GridWalkContext context = { this };
	return GridLineWalk::Walk( a.x, a.y, b.x, b.y, terrain->cellSize, terrain->cellSize, GridWalkTest, &context );
}
