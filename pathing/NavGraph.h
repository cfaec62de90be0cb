#ifndef PATHING_NAVGRAPH_H
#define PATHING_NAVGRAPH_H

#include <cstdint>

#include "base/Q_Vector.h"
#include "pathing/data/Regions.h"

struct PathingTerrain;
struct DynamicNeighbourLink;

/*
===============================================================================

	NavNode, NavEdge

	One node per region of a path category and one edge per neighbour with
	the border segment crossed into it. Roadblocks close nodes; dynamic
	neighbour links hang on them.

===============================================================================
*/

struct NavEdge {
	int32_t	 neighbourId = 0;
	Q_Vector p1;
	Q_Vector p2;
};

// What the graph search reads of an edge: the neighbour's index among the nodes (-1 when past them) and that
// node's id, and the midpoint of the border segment crossed (as NavNode::GetEdgeMidpoint gives it).
struct NavSearchEdge {
	int32_t neighbourIndex;
	int32_t neighbourNodeId;
	float	midX;
	float	midY;
};

struct NavBounds {
	float left = 0.0f;
	float top = 0.0f;
	float right = 0.0f;
	float bottom = 0.0f;
};

class NavNode {
public:
	// False when disabled, when the accept mask refuses the mask or while closed.
	bool Accepts( uint32_t mask ) const {
		return !disabled && ( acceptMask == 1 || ( acceptMask & mask ) != 0 ) && ( closed & 1 ) == 0;
	}
	// x and y of the edge segment's midpoint.
	void GetEdgeMidpoint( uint32_t edgeIndex, Q_Vector &out ) const {
		const NavEdge &e = edges[edgeIndex];
		if ( e.p1.x == e.p2.x && e.p1.y == e.p2.y ) {
			out.x = e.p1.x;
			out.y = e.p1.y;
			return;
		}
		out.x = e.p1.x + ( e.p2.x - e.p1.x ) / 2.0f;
		out.y = e.p1.y + ( e.p2.y - e.p1.y ) / 2.0f;
	}
	// Where the line through a and b crosses the edge segment, clamped to it per axis.
	void GetEdgeCrossing( uint32_t edgeIndex, const Q_Vector &a, const Q_Vector &b, Q_Vector &out ) const;

	int32_t				  id = 0;
	int32_t				  metaRegionId = 0;
	uint32_t			  colour = 0;
	NavBounds			  bounds;
	bool				  disabled = false;
	uint16_t			  acceptMask = 1;
	int32_t				  closed = 0;
	uint32_t			  edgeCount = 0;
	NavEdge				 *edges = nullptr;
	int32_t				  dynamicLinkCount = 0;
	DynamicNeighbourLink *dynamicLinks = nullptr;
};

/*
===============================================================================

	NavGraph

	The navigation graph of one path category, built from its regions with
	its own copy of their cell map.

===============================================================================
*/

class NavGraph {
public:
	NavGraph() = default;
	~NavGraph() { Free(); }
	NavGraph( const NavGraph & ) = delete;
	NavGraph &operator=( const NavGraph & ) = delete;

	// Frees previous nodes; builds one node per region (null regions: empty); built afterwards.
	void Build( const Regions *regions, const PathingTerrain *terrain );
	// Frees the nodes and the cell map when built.
	void Free();
	bool IsBuilt() const { return built; }

	// Null for 0xffff or an id past the nodes.
	NavNode *GetNode( int32_t id ) const { return id < 0 || static_cast<uint32_t>( id ) >= nodeCount ? nullptr : &nodes[id]; }
	// The node id under a position with the grid-line retries, or 0xffff.
	uint16_t LookupNodeId( float x, float y ) const;
	uint16_t LookupNodeIdAt( const Q_Vector &point ) const { return LookupNodeId( point.x, point.y ); }
	// The node under (x, y); off the regions, the retry that yields preferredId, else the first found.
	NavNode *GetNodeAt( float x, float y, uint16_t preferredId = NO_REGION ) const;
	NavNode *GetNodeAt( const Q_Vector &point, uint16_t preferredId = NO_REGION ) const {
		return GetNodeAt( point.x, point.y, preferredId );
	}
	// The node at the centre of a 1-based cell.
	NavNode *GetNodeAtCell( uint16_t column, uint16_t row ) const;
	// The point, or the first half-cell step of it, that lies in the node.
	bool	 SnapIntoNode( const NavNode &node, const Q_Vector &point, Q_Vector &out ) const;

	// The node's edges for the search, in edge order, all nodes' edges in one array; null for an id past the nodes.
	const NavSearchEdge *GetSearchEdges( int32_t id ) const {
		return id < 0 || static_cast<uint32_t>( id ) >= nodeCount ? nullptr : searchEdges + searchEdgeStart[id];
	}
	// The nodes by index, GetNodeCount of them.
	const NavNode *GetNodes() const { return nodes; }
	uint32_t	   GetNodeCount() const { return nodeCount; }
	uint32_t	   GetMetaRegionCount() const { return metaRegionCount; }

	// Counts the changes of any graph that the graph search reads: builds, closed flags and area links. Whatever
	// keeps answers about a graph compares it; whatever changes a node's closed flag or link chain calls NoteChange.
	static uint64_t		  GetChangeCount() { return changeCount; }
	static void			  NoteChange() { changeCount++; }
	const RegionCellMap	 &GetCellMap() const { return cellMap; }
	const PathingTerrain *GetTerrain() const { return terrain; }

private:
	uint32_t			  nodeCount = 0;
	NavNode				 *nodes = nullptr;
	NavSearchEdge		 *searchEdges = nullptr;	 // every node's edges, node after node
	uint32_t			 *searchEdgeStart = nullptr; // per node, its first in searchEdges
	RegionCellMap		  cellMap;
	uint32_t			  metaRegionCount = 0;
	const PathingTerrain *terrain = nullptr;
	bool				  built = false;

	static inline uint64_t changeCount = 0;
};

extern NavGraph *g_NavGraphs[2]; // per path category; created at start-up

#endif
