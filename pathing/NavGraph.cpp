/*
 * Turns the regions of one path category into nodes with edges and answers which node lies at a
 * position. Build fills the nodes first, then flattens their edges into one search array with a
 * start offset per node; Free gives both back. Position queries ask the copied cell map for a
 * region id, which is also the index into the nodes, and try nearby points when the position lies
 * on no region. Build and Free advance the change count shared by all graphs, so kept answers can
 * be recognised as stale.
 */
#include "pathing/NavGraph.h"

#include "pathing/data/PathingTerrain.h"

NavGraph *g_NavGraphs[2] = { nullptr, nullptr };

static float MinF( float a, float b ) {
	return a < b ? a : b;
}

static float MaxF( float a, float b ) {
	return a > b ? a : b;
}

/*
================
NavNode::GetEdgeCrossing
================
*/
void NavNode::GetEdgeCrossing( uint32_t edgeIndex, const Q_Vector &a, const Q_Vector &b, Q_Vector &out ) const {
	const NavEdge  &e = edges[edgeIndex];
	const Q_Vector &p1 = e.p1;
	const Q_Vector &p2 = e.p2;
	// A zero-length edge copies the whole point. The other branches write only x and y, so the z
	// and w of out stay as the caller set them.
	if ( p1.x == p2.x && p1.y == p2.y && p1.z == p2.z ) {
		out = p1;
		return;
	}
	// Solves for t, the position along p1 to p2 where the line meets it. With a (0,0), b (4,4), p1
	// (2,0), p2 (2,6): d is -24, t is -8 / -24 = 1/3, and the crossing is (2,2).
	const float d = ( b.y - a.y ) * ( p2.x - p1.x ) - ( b.x - a.x ) * ( p2.y - p1.y );
	// Near zero the lines are parallel, or a equals b, and dividing by d would blow up.
	if ( d >= -0.001f && d <= 0.001f ) {
		GetEdgeMidpoint( edgeIndex, out );
	} else {
		const float t = ( ( b.x - a.x ) * ( p1.y - a.y ) - ( b.y - a.y ) * ( p1.x - a.x ) ) / d;
		out.x = p1.x + ( p2.x - p1.x ) * t;
		out.y = p1.y + t * ( p2.y - p1.y );
	}
	// t is not limited to 0..1, so the line may meet the edge's extension. In the same edge, a
	// line from (0,0) to (1,4) gives y 8, which is pulled back to 6.
	out.x = MaxF( MinF( p1.x, p2.x ), MinF( out.x, MaxF( p1.x, p2.x ) ) );
	out.y = MaxF( MinF( p1.y, p2.y ), MinF( out.y, MaxF( p1.y, p2.y ) ) );
}

/*
================
NavGraph::Build
================
*/
void NavGraph::Build( const Regions *regions, const PathingTerrain *newTerrain ) {
	Free();
	// Free returns early on a graph that was not built, so a first build has to count its own
	// change.
	NoteChange();
	terrain = newTerrain;
	if ( regions != nullptr ) {
		const float s = newTerrain != nullptr ? newTerrain->cellSize : 1.0f;
		metaRegionCount = regions->GetMetaRegionCount();
		nodeCount = regions->GetRegionCount();
		if ( nodeCount > 0 ) {
			nodes = new NavNode[nodeCount];
		}
		for ( uint32_t i = 0; i < nodeCount; i++ ) {
			const Region &r = *regions->GetRegion( i );
			NavNode		 &n = nodes[i];
			n.id = r.id;
			n.metaRegionId = r.metaRegionId;
			n.colour = r.colour;
			n.disabled = false;
			// Region limits are inclusive cell indices, hence the + 1 on the far sides: minX 2 and
			// maxX 4 with cell size 10 give left 20 and right 50. Top holds the larger y. Without
			// terrain the bounds stay in cells.
			n.bounds.left = static_cast<float>( r.minX ) * s;
			n.bounds.top = static_cast<float>( r.maxY + 1 ) * s;
			n.bounds.right = static_cast<float>( r.maxX + 1 ) * s;
			n.bounds.bottom = static_cast<float>( r.minY ) * s;
			n.edgeCount = r.neighbourCount;
			if ( n.edgeCount > 0 ) {
				n.edges = new NavEdge[n.edgeCount];
			}
			for ( uint32_t e = 0; e < n.edgeCount; e++ ) {
				n.edges[e].neighbourId = r.neighbours[e].neighbourId;
				n.edges[e].p1 = Q_Vector( r.crossings[e].x1, r.crossings[e].y1, 0.0f, 1.0f );
				n.edges[e].p2 = Q_Vector( r.crossings[e].x2, r.crossings[e].y2, 0.0f, 1.0f );
			}
		}
		uint32_t edgeTotal = 0;
		// The extra last entry holds the total, so node i owns the range from entry i up to entry
		// i + 1. Edge counts 2, 0, 3 give 0, 2, 2, 5.
		searchEdgeStart = new uint32_t[nodeCount + 1];
		for ( uint32_t i = 0; i < nodeCount; i++ ) {
			searchEdgeStart[i] = edgeTotal;
			edgeTotal += nodes[i].edgeCount;
		}
		searchEdgeStart[nodeCount] = edgeTotal;
		searchEdges = new NavSearchEdge[edgeTotal > 0 ? edgeTotal : 1];
		// Needs a second pass: a neighbour may have a higher index, and its id is set only once
		// the first loop is done.
		for ( uint32_t i = 0; i < nodeCount; i++ ) {
			const NavNode &n = nodes[i];
			for ( uint32_t e = 0; e < n.edgeCount; e++ ) {
				Q_Vector mid( 0.0f, 0.0f, 0.0f, 1.0f );
				n.GetEdgeMidpoint( e, mid );
				const NavNode *m = GetNode( n.edges[e].neighbourId );
				// An edge to a neighbour past the nodes keeps its slot with -1, so edge e has the
				// same position here as in the node's own edges.
				searchEdges[searchEdgeStart[i] + e] = m != nullptr ? NavSearchEdge{ n.edges[e].neighbourId, m->id, mid.x, mid.y } : NavSearchEdge{ -1, -1, mid.x, mid.y };
			}
		}
		cellMap.CopyFrom( regions->GetCellMap() );
	}
	built = true;
}

/*
================
NavGraph::Free
================
*/
void NavGraph::Free() {
	if ( !built ) {
		return;
	}
	NoteChange();
	// NavNode has no destructor that frees its edges, so they must go before the node array.
	for ( uint32_t i = 0; i < nodeCount; i++ ) {
		delete[] nodes[i].edges;
	}
	delete[] nodes;
	nodes = nullptr;
	delete[] searchEdges;
	delete[] searchEdgeStart;
	searchEdges = nullptr;
	searchEdgeStart = nullptr;
	cellMap.Free();
	nodeCount = 0;
	metaRegionCount = 0;
	built = false;
}

/*
================
NavGraph::LookupNodeId
================
*/
uint16_t NavGraph::LookupNodeId( float x, float y ) const {
	return LookupRegionWithRetries( cellMap, terrain, x, y );
}

/*
================
NavGraph::GetNodeAt
================
*/
NavNode *NavGraph::GetNodeAt( float x, float y, uint16_t preferredId ) const {
	if ( terrain == nullptr ) {
		return nullptr;
	}
	const uint16_t id = cellMap.Lookup( *terrain, x, y );
	if ( id != NO_REGION ) {
		return GetNode( id );
	}
	float		  px[4], py[4];
	const int32_t n = GetRegionRetryPoints( terrain, x, y, px, py );
	uint16_t	  first = NO_REGION;
	// The preferred node wins as soon as a retry hits it; otherwise the first hit counts. Retries
	// finding 7, nothing, 4 give node 4 when 4 is preferred and node 7 when 9 is.
	for ( int32_t i = 0; i < n; i++ ) {
		const uint16_t found = LookupNodeId( px[i], py[i] );
		if ( found == NO_REGION ) {
			continue;
		}
		if ( found == preferredId ) {
			return GetNode( found );
		}
		if ( first == NO_REGION ) {
			first = found;
		}
	}
	return first != NO_REGION ? GetNode( first ) : nullptr;
}

/*
================
NavGraph::GetNodeAtCell
================
*/
NavNode *NavGraph::GetNodeAtCell( uint16_t column, uint16_t row ) const {
	const float s = terrain != nullptr ? terrain->cellSize : 1.0f;
	// Cells count from 1, so half a cell is subtracted: column 3 with cell size 10 has its centre
	// at 25.
	return GetNodeAt( static_cast<float>( column ) * s - s / 2.0f, static_cast<float>( row ) * s - s / 2.0f );
}

/*
================
NavGraph::SnapIntoNode
================
*/
bool NavGraph::SnapIntoNode( const NavNode &node, const Q_Vector &point, Q_Vector &out ) const {
	if ( terrain == nullptr ) {
		return false;
	}
	const uint16_t id = static_cast<uint16_t>( node.id );
	if ( cellMap.Lookup( *terrain, point.x, point.y ) == id ) {
		out = point;
		return true;
	}
	const float h = terrain->cellSize * 0.5f;
	// The four straight steps come before the longer diagonal ones, so the shorter move is taken
	// when both would land in the node. If none does, out is left untouched.
	const float dx[8] = { h, -h, 0.0f, 0.0f, -h, -h, h, h };
	const float dy[8] = { 0.0f, 0.0f, h, -h, h, -h, h, -h };
	for ( int32_t i = 0; i < 8; i++ ) {
		const float x = point.x + dx[i];
		const float y = point.y + dy[i];
		if ( cellMap.Lookup( *terrain, x, y ) == id ) {
			out.x = x;
			out.y = y;
			out.z = point.z;
			out.w = point.w;
			return true;
		}
	}
	return false;
}
