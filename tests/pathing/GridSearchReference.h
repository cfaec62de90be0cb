/*
 * Runs a slow, simple grid search whose expansion order and path can be compared with those of
 * GridSearcher, and builds obstacle areas whose exits give that search jumps to cross.
 * ReferenceGridSearch asks the searcher it is given for the heuristic, step cost, open cells and
 * direct lines, so both work from the same numbers, but it keeps its own nodes and open list.
 * HandMadeAreas writes into the global tile grid, area table and neighbour links, which the search
 * then reads when it collects exit jumps. Those globals must be set up before an area is added and
 * must outlive its clearing.
 */
#pragma once

// The grid search as a plain sorted linked list over a node grid zeroed per search (the reference the fast
// open list must match), and obstacle areas made by hand for maps without obstacles.

#include <list>
#include <memory>
#include <vector>

#include "pathing/DynamicNeighborManager.h"
#include "pathing/GridSearcher.h"
#include "pathing/NavGraph.h"
#include "pathing/ObstacleArea.h"
#include "pathing/PathingLevel.h"
#include "pathing/TileGrid.h"
#include "pathing/TileGridSet.h"
#include "pathing/data/BitGrid.h"
#include "pathing/data/PathingTerrain.h"

namespace gridref {

inline bool SameCell( PathingCell a, PathingCell b ) {
	return a.x == b.x && a.y == b.y;
}

// Cells are one-based and grid bits zero-based. The lower bounds are tested first because 0 - 1
// cast to unsigned would become a huge index.
inline bool Bit( const GridSearcher &s, int32_t x, int32_t y ) {
	const BitGrid *grid = GetPathingGrid( s.GetRequest().category );
	return x >= 1 && y >= 1 && grid->TestBit( static_cast<uint32_t>( x - 1 ), static_cast<uint32_t>( y - 1 ) );
}

class ReferenceGridSearch {
public:
	struct Node {
		PathingCell cell;
		// -1 means not reached in this search; the start cell keeps it too, which ends the walk
		// back along the chain.
		int32_t		parent = -1;
		float		g = 0.0f, h = 0.0f;
		// 1 for a step to one of the eight neighbours, 0 for a jump between exits, which costs
		// more.
		uint8_t		regular = 0;
		int32_t		exitArea = 0;
	};

	std::vector<PathingCell> expanded;

	// The cells of the straightened chain, start first.
	std::vector<PathingCell> Run( GridSearcher &s, PathingCell start, PathingCell goal ) {
		columns = s.GetColumnCount();
		rows = s.GetRowCount();
		nodes.assign( columns * rows, Node() );
		std::list<int32_t> open;
		expanded.clear();
		const int32_t startIndex = Index( start );
		Node		 &sn = nodes[startIndex];
		sn.cell = start;
		sn.h = s.GetHeuristic()( start, goal, s );
		open.push_back( startIndex );
		int32_t best = startIndex;
		float	bestValue = sn.g + sn.h;
		int32_t previous = startIndex;
		bool	found = false;
		while ( !open.empty() ) {
			const int32_t cur = open.front();
			open.pop_front();
			expanded.push_back( nodes[cur].cell );
			// The goal is tested when it is taken from the list, not when first seen, so it also
			// appears in expanded.
			if ( SameCell( nodes[cur].cell, goal ) ) {
				found = true;
				break;
			}
			std::vector<Node> cands = Collect( s, nodes[cur].cell, goal );
			for ( const Node &c : cands ) {
				const int32_t ci = Index( c.cell );
				// previous is the cell expanded just before this one, which need not be its
				// parent. The start must be skipped because its parent of -1 looks unreached;
				// giving it a parent would close the chain into a loop.
				if ( ci == previous || ci == startIndex ) {
					continue;
				}
				float step = s.GetStepCost()( nodes[cur].cell, c.cell, s );
				// A jump between exits costs half as much again: a step of 10 counts as 15.
				if ( c.regular == 0 ) {
					step *= 1.5f;
				}
				const float g = nodes[cur].g + step;
				Node	   &n = nodes[ci];
				if ( n.parent >= 0 ) {
					// A cell already reached changes only for a strictly cheaper route, and it
					// keeps its place in the open list; if already expanded, it is not put back.
					// The fast search has to do the same for the orders to agree.
					if ( !( n.g <= g ) ) {
						n = c;
						n.parent = cur;
						n.g = g;
					}
				} else {
					n = c;
					n.parent = cur;
					n.g = g;
					const float f = n.g + n.h;
					auto		it = open.begin();
					// Goes in behind nodes of equal f, so ties leave in the order they arrived.
					// Inserting 7 into 5, 7, 7, 9 puts it just before the 9.
					while ( it != open.end() && !( nodes[*it].g + nodes[*it].h > f ) ) {
						++it;
					}
					open.insert( it, ci );
				}
				// Judged by h alone, and the first cell wins a tie. If no cell beats the start,
				// best stays there and the chain has a single cell.
				if ( c.h < bestValue ) {
					best = ci;
					bestValue = c.h;
				}
			}
			previous = cur;
		}
		const int32_t		  last = found ? Index( goal ) : best;
		const PathingTerrain &t = *g_PathingTerrain;
		// Straightens the chain from its end, dropping m when anchor sees c directly. For 4, 3, 2,
		// 1 with 4 seeing 2 but not 1: 4 is linked to 2, then anchor moves to 2, and the result
		// read from the start is 1, 2, 4.
		int32_t				  anchor = last, m = nodes[anchor].parent, c = m >= 0 ? nodes[m].parent : -1;
		while ( c >= 0 ) {
			if ( s.HasDirectPath( CellCentre( t, nodes[anchor].cell ), CellCentre( t, nodes[c].cell ) ) ) {
				nodes[anchor].parent = c;
			} else {
				anchor = m;
			}
			m = c;
			c = nodes[c].parent;
		}
		std::vector<PathingCell> chain;
		for ( int32_t n = last; n >= 0; n = nodes[n].parent ) {
			chain.insert( chain.begin(), nodes[n].cell );
		}
		return chain;
	}

private:
	// Column by column: with 48 rows, cell (2, 3) is 1 * 48 + 2 = 50.
	int32_t Index( PathingCell c ) const { return ( c.x - 1 ) * static_cast<int32_t>( rows ) + ( c.y - 1 ); }

	std::vector<Node> Collect( GridSearcher &s, PathingCell cell, PathingCell goal ) {
		std::vector<Node> out;
		const int32_t	  x = cell.x, y = cell.y;
		// The order matters, since it decides which of several equal nodes enters the open list
		// first: straight steps, then diagonals, then exit jumps.
		const int32_t	  nb[8][2] = { { x, y + 1 }, { x, y - 1 }, { x - 1, y }, { x + 1, y }, { x - 1, y + 1 }, { x + 1, y + 1 }, { x - 1, y - 1 }, { x + 1, y - 1 } };
		for ( int32_t i = 0; i < 8; i++ ) {
			const int32_t nx = nb[i][0], ny = nb[i][1];
			// A diagonal needs both side cells open: from (4, 4) to (5, 5) the bits of (4, 5) and
			// (5, 4) must be set.
			if ( !s.IsOpenCell( nx, ny ) || ( i >= 4 && ( !Bit( s, x, ny ) || !Bit( s, nx, y ) ) ) ) {
				continue;
			}
			Node n;
			n.cell = PathingCell{ static_cast<uint16_t>( nx ), static_cast<uint16_t>( ny ) };
			n.regular = 1;
			n.h = s.GetHeuristic()( n.cell, goal, s );
			out.push_back( n );
		}
		const int32_t category = s.GetRequest().category;
		if ( !s.GetTileGrid( category )->GetCell( cell.x, cell.y )->IsExitCell() ) {
			return out;
		}
		const NavNode *node = g_NavGraphs[category]->GetNodeAtCell( cell.x, cell.y );
		for ( const DynamicNeighbourLink *link = node != nullptr ? node->dynamicLinks : nullptr; link; link = link->next ) {
			const ObstacleArea *area = link->kind == 1 ? g_ObstacleAreas.Find( static_cast<uint32_t>( link->areaId ) ) : nullptr;
			// With fewer than two exits there is nowhere to jump to.
			if ( area == nullptr || area->category != category || area->exitCount < 2 ) {
				continue;
			}
			for ( uint32_t e = 0; e < area->exitCount; e++ ) {
				bool covers = false;
				for ( uint32_t k = 0; k < area->exits[e]->cellCount; k++ ) {
					covers = covers || SameCell( area->exits[e]->cells[k], cell );
				}
				// From a cell of exit e, every cell of the other exits whose bit is set becomes a
				// candidate. With exits of 4, 4 and 3 cells, a cell in the first gives up to 7.
				for ( uint32_t f = 0; covers && f < area->exitCount; f++ ) {
					for ( uint32_t k = 0; f != e && k < area->exits[f]->cellCount; k++ ) {
						const PathingCell fc = area->exits[f]->cells[k];
						if ( Bit( s, fc.x, fc.y ) ) {
							Node n;
							n.cell = fc;
							n.exitArea = static_cast<int32_t>( area->id );
							n.h = s.GetHeuristic()( fc, goal, s );
							out.push_back( n );
						}
					}
				}
			}
		}
		return out;
	}

	uint32_t		  columns = 0, rows = 0;
	std::vector<Node> nodes;
};

// Obstacle areas made by hand: each exit a run of cells along a row, marked in the tile grid and linked on the
// graph nodes under it, as the obstacle-area set-up leaves them.
class HandMadeAreas {
public:
	// One-based cells with both ends included: 26 to 29 is four cells.
	struct Exit {
		uint16_t x0, x1, y;
	};

	~HandMadeAreas() { Clear(); }

	void Add( uint32_t id, const std::vector<Exit> &runs ) {
		auto area = std::make_unique<ObstacleArea>();
		area->id = id;
		area->category = 0;
		area->enabled = true;
		area->exitCount = static_cast<uint32_t>( runs.size() );
		area->exits = new ObstacleExit *[runs.size()];
		for ( size_t e = 0; e < runs.size(); e++ ) {
			ObstacleExit *exit = new ObstacleExit;
			exit->kindBits = 0x200;
			exit->cellCount = runs[e].x1 - runs[e].x0 + 1u;
			exit->cells = new PathingCell[exit->cellCount];
			exit->nodes = new NavNode *[exit->cellCount];
			exit->nodeCount = 0;
			for ( uint32_t k = 0; k < exit->cellCount; k++ ) {
				const PathingCell cell{ static_cast<uint16_t>( runs[e].x0 + k ), runs[e].y };
				exit->cells[k] = cell;
				g_TileGridSet.GetGrid( 0 )->GetCell( cell.x, cell.y )->flags |= TILE_EXIT_CELL;
				NavNode *node = g_NavGraphs[0]->GetNodeAtCell( cell.x, cell.y );
				// Neighbouring cells can lie under the same node, and comparing with the last one
				// stored is enough to drop such repeats: A, A, B is stored as A, B.
				if ( node != nullptr && ( exit->nodeCount == 0 || exit->nodes[exit->nodeCount - 1] != node ) ) {
					exit->nodes[exit->nodeCount++] = node;
				}
			}
			area->exits[e] = exit;
		}
		// AddNeighbors receives just a kind and an id, so the area goes into the table first. The
		// table gets a raw pointer, which stays valid when the unique_ptr is moved into areas.
		g_ObstacleAreas.Set( area.get() );
		g_DynamicNeighborManager.AddNeighbors( 1, static_cast<int32_t>( id ) );
		areas.push_back( std::move( area ) );
	}

	void Clear() {
		for ( auto &area : areas ) {
			// Undoes Add in reverse: links first, then the table entry, and the memory last, so
			// nothing global still refers to the exits when they are deleted.
			g_DynamicNeighborManager.RemoveNeighbors( 1, static_cast<int32_t>( area->id ) );
			g_ObstacleAreas.Remove( area->id );
			for ( uint32_t e = 0; e < area->exitCount; e++ ) {
				delete[] area->exits[e]->cells;
				delete[] area->exits[e]->nodes;
				delete area->exits[e];
			}
			delete[] area->exits;
			area->exits = nullptr;
		}
		areas.clear();
	}

private:
	std::vector<std::unique_ptr<ObstacleArea>> areas;
};


} // namespace gridref
