#ifndef PATHING_GRAPHREACH_H
#define PATHING_GRAPHREACH_H

#include <cstdint>
#include <vector>

class NavGraph;
class NavNode;

/*
===============================================================================

	GraphReach

	Which nodes of a navigation graph the graph search reaches from which.
	A part is a connected set of the nodes that accept a pass mask, joined
	by the ground edges; each part knows its size and whether one of its
	nodes carries an area link the search may take for the mask. The edge
	midpoints (where the search's states on ground edges lie) are kept in
	buckets by map cell, for the search's near-goal test. Everything is
	made again when NavGraph::GetChangeCount moves on. A graph whose edges
	are not all mutual gets no parts: its search may reach what the parts
	would not show.

===============================================================================
*/

class GraphReach {
public:
	struct Parts {
		const NavGraph		 *graph = nullptr;
		uint64_t			  changeCount = 0;
		uint32_t			  acceptKey = 0; // the pass mask, or 0 when no node's accept mask reads it
		uint32_t			  linkBits = 0;	 // the area-link exit bits the mask opens (0x80, 0x200 or none)
		std::vector<int32_t>  part;			 // per node its part, -1 for a node that refuses the mask
		std::vector<uint32_t> size;			 // per part its node count
		std::vector<uint8_t>  linked;		 // per part: a node carries an area link open to the mask
	};

	// An edge's midpoint with the nodes it leads from and to.
	struct Midpoint {
		float	x, y;
		int32_t from, to;
	};

	// The parts of the graph for the pass mask, made again when stale; null when the graph's edges are not mutual.
	const Parts	   *GetParts( const NavGraph &graph, uint32_t passMask );
	// Every edge midpoint in the cells within radius of the point, nearer ones among others (the caller measures);
	// false when the graph's edges are not mutual.
	bool			FindMidpointsNear( const NavGraph &graph, float x, float y, float radius, std::vector<Midpoint> &out );
	// True when a link of the node opens to the exit bits.
	static bool		HasOpenLink( const NavNode &node, uint32_t linkBits );
	// The exit bits a pass mask opens on an area link (as the graph search tests them).
	static uint32_t LinkBitsOf( uint32_t passMask ) { return ( 1u << ( passMask & 31u ) ) & 0x280u; }

	void Clear();

private:
	struct GraphFacts {
		const NavGraph		 *graph = nullptr;
		uint64_t			  changeCount = 0;
		bool				  mutual = false;
		bool				  masksRead = false; // some node's accept mask is not 1
		float				  cellSize = 1.0f;
		int32_t				  columns = 0, rows = 0;
		std::vector<uint32_t> bucketStart; // columns * rows + 1 offsets into midpoints
		std::vector<Midpoint> midpoints;
	};
	GraphFacts *Facts( const NavGraph &graph );
	void		Label( const NavGraph &graph, Parts &parts, uint32_t passMask ) const;

	std::vector<GraphFacts> facts;
	std::vector<Parts>		parts;
};

#endif
