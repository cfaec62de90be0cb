/*
 * Answers reachability and near-goal questions about a navigation graph from precomputed tables
 * instead of a search. Both queries first go through Facts, which tests the graph's edges for
 * return edges and sorts the edge midpoints into cell buckets; when that test fails they give no
 * answer. GetParts then flood-fills the nodes once per distinct mask key through Label. Results
 * stay cached in two vectors, matched by graph address and the global change count, so a returned
 * Parts pointer holds only until the next GetParts or Clear.
 */
#include "pathing/GraphReach.h"

#include "pathing/DynamicNeighborManager.h"
#include "pathing/NavGraph.h"
#include "pathing/data/PathingTerrain.h"

#include <algorithm>

namespace {

// The bucket of a coordinate: its cell, clamped to the grid (monotone, so a range of coordinates maps onto a
// range of buckets).
int32_t BucketOf( float v, float cellSize, int32_t count ) {
	// Written as a negation so that NaN lands in bucket 0 along with the negatives.
	if ( !( v >= 0.0f ) ) {
		return 0;
	}
	const float q = v / cellSize;
	// Compared as float before the cast, since converting an out-of-range float to an integer is
	// undefined. With cellSize 10 and count 4, 39 gives bucket 3, and so do 40 and anything
	// beyond.
	if ( !( q < static_cast<float>( count ) ) ) {
		return count - 1;
	}
	return std::min( static_cast<int32_t>( q ), count - 1 );
}

} // namespace

/*
================
GraphReach::HasOpenLink
================
*/
bool GraphReach::HasOpenLink( const NavNode &node, uint32_t linkBits ) {
	for ( const DynamicNeighbourLink *link = node.dynamicLinks; link != nullptr; link = link->next ) {
		// With linkBits 0 nothing matches, so a mask that opens no exits never counts as linked.
		if ( link->kind == 1 && ( link->exitFlags & linkBits ) != 0 ) {
			return true;
		}
	}
	return false;
}

/*
================
GraphReach::Clear
================
*/
void GraphReach::Clear() {
	facts.clear();
	parts.clear();
}

/*
================
GraphReach::Facts

The graph's midpoint buckets and whether its edges are mutual, made again after any change of a graph.
================
*/
GraphReach::GraphFacts *GraphReach::Facts( const NavGraph &graph ) {
	const uint64_t changeCount = NavGraph::GetChangeCount();
	for ( GraphFacts &f : facts ) {
		if ( f.graph == &graph && f.changeCount == changeCount ) {
			return &f;
		}
	}
	// The change count is shared by all graphs, so a change to one of them drops the entries of
	// every graph here.
	facts.erase( std::remove_if( facts.begin(), facts.end(),
								 [&]( const GraphFacts &f ) { return f.graph == &graph || f.changeCount != changeCount; } ),
				 facts.end() );
	GraphFacts &f = facts.emplace_back();
	f.graph = &graph;
	f.changeCount = changeCount;
	const PathingTerrain *terrain = graph.GetTerrain();
	const uint32_t		  count = graph.GetNodeCount();
	if ( terrain == nullptr || terrain->columns == 0 || terrain->rows == 0 || !( terrain->cellSize > 0.0f ) ) {
		// The entry stays cached with mutual false, so the failed check is not repeated until the
		// next change.
		return &f; // not mutual: no answers without the search
	}
	f.cellSize = terrain->cellSize;
	f.columns = static_cast<int32_t>( terrain->columns );
	f.rows = static_cast<int32_t>( terrain->rows );

	// Mutual edges: every edge to an existing other node has one back.
	f.mutual = true;
	for ( uint32_t i = 0; i < count && f.mutual; i++ ) {
		const NavNode *n = graph.GetNode( static_cast<int32_t>( i ) );
		// The loop may stop before all masks are seen, but then mutual is false and GetParts
		// returns before reading this flag.
		f.masksRead = f.masksRead || n->acceptMask != 1;
		if ( n->id != static_cast<int32_t>( i ) ) {
			f.mutual = false; // the search records nodes by id: the lists below go by index
			break;
		}
		for ( uint32_t e = 0; e < n->edgeCount; e++ ) {
			const NavNode *m = graph.GetNode( n->edges[e].neighbourId );
			if ( m == nullptr || m == n ) {
				continue;
			}
			bool back = false;
			for ( uint32_t k = 0; k < m->edgeCount && !back; k++ ) {
				back = m->edges[k].neighbourId == n->id;
			}
			if ( !back ) {
				f.mutual = false;
				break;
			}
		}
	}
	if ( !f.mutual ) {
		return &f;
	}

	// Midpoints by bucket, as the search places its states on ground edges.
	std::vector<Midpoint> all;
	std::vector<int32_t>  bucketOf;
	for ( uint32_t i = 0; i < count; i++ ) {
		const NavNode *n = graph.GetNode( static_cast<int32_t>( i ) );
		for ( uint32_t e = 0; e < n->edgeCount; e++ ) {
			const NavNode *m = graph.GetNode( n->edges[e].neighbourId );
			if ( m == nullptr ) {
				continue;
			}
			Q_Vector p( 0.0f, 0.0f, 0.0f, 1.0f );
			n->GetEdgeMidpoint( e, p );
			// A mutual edge is stored from both sides, so a caller can match on either from or to.
			all.push_back( Midpoint{ p.x, p.y, n->id, m->id } );
			bucketOf.push_back( BucketOf( p.y, f.cellSize, f.rows ) * f.columns + BucketOf( p.x, f.cellSize, f.columns ) );
		}
	}
	const size_t buckets = static_cast<size_t>( f.columns ) * static_cast<size_t>( f.rows );
	f.bucketStart.assign( buckets + 1, 0 );
	for ( const int32_t b : bucketOf ) {
		// Counted one slot late so that the running sum below yields start offsets: counts 2, 0, 3
		// become 0, 2, 2, 5, and bucket 2 owns midpoints 2 to 4.
		f.bucketStart[static_cast<size_t>( b ) + 1]++;
	}
	for ( size_t b = 0; b < buckets; b++ ) {
		f.bucketStart[b + 1] += f.bucketStart[b];
	}
	f.midpoints.resize( all.size() );
	// A separate write cursor per bucket; bucketStart itself must keep the starts for the queries.
	std::vector<uint32_t> fill( f.bucketStart.begin(), f.bucketStart.end() - 1 );
	for ( size_t k = 0; k < all.size(); k++ ) {
		f.midpoints[fill[static_cast<size_t>( bucketOf[k] )]++] = all[k];
	}
	return &f;
}

/*
================
GraphReach::Label
================
*/
void GraphReach::Label( const NavGraph &graph, Parts &p, uint32_t passMask ) const {
	const uint32_t count = graph.GetNodeCount();
	p.part.assign( count, -1 );
	p.size.clear();
	p.linked.clear();
	std::vector<int32_t> stack;
	for ( uint32_t i = 0; i < count; i++ ) {
		const NavNode *root = graph.GetNode( static_cast<int32_t>( i ) );
		// Any unlabelled accepting node may serve as root: with mutual edges the fill finds the
		// same set whichever member it starts from.
		if ( p.part[i] >= 0 || !root->Accepts( passMask ) ) {
			continue;
		}
		// Labels index size and linked, which each grow by one entry when the fill ends.
		const int32_t label = static_cast<int32_t>( p.size.size() );
		uint32_t	  size = 0;
		bool		  linked = false;
		p.part[i] = label;
		stack.push_back( static_cast<int32_t>( i ) );
		while ( !stack.empty() ) {
			const NavNode *n = graph.GetNode( stack.back() );
			stack.pop_back();
			size++;
			linked = linked || HasOpenLink( *n, p.linkBits );
			for ( uint32_t e = 0; e < n->edgeCount; e++ ) {
				const NavNode *m = graph.GetNode( n->edges[e].neighbourId );
				// Indexing by id relies on Facts having checked that each id equals its index.
				if ( m == nullptr || p.part[static_cast<uint32_t>( m->id )] >= 0 || !m->Accepts( passMask ) ) {
					continue;
				}
				// Labelled when pushed, not when popped, so no node enters the stack twice and
				// size stays exact.
				p.part[static_cast<uint32_t>( m->id )] = label;
				stack.push_back( m->id );
			}
		}
		p.size.push_back( size );
		p.linked.push_back( linked ? 1 : 0 );
	}
}

/*
================
GraphReach::GetParts
================
*/
const GraphReach::Parts *GraphReach::GetParts( const NavGraph &graph, uint32_t passMask ) {
	const GraphFacts *f = Facts( graph );
	if ( !f->mutual ) {
		return nullptr;
	}
	const uint64_t changeCount = NavGraph::GetChangeCount();
	// When every accept mask is 1, masks differing only in their number share an entry: 3 and 4
	// both get key 0 and link bits 0, while 7 gets link bits 0x80 and its own.
	const uint32_t acceptKey = f->masksRead ? passMask : 0;
	const uint32_t linkBits = LinkBitsOf( passMask );
	for ( const Parts &p : parts ) {
		if ( p.graph == &graph && p.changeCount == changeCount && p.acceptKey == acceptKey && p.linkBits == linkBits ) {
			return &p;
		}
	}
	parts.erase( std::remove_if( parts.begin(), parts.end(), [&]( const Parts &p ) { return p.changeCount != changeCount; } ),
				 parts.end() );
	if ( parts.size() >= 16 ) {
		// New entries are appended, so the front is the oldest made; a cache hit does not renew
		// its place.
		parts.erase( parts.begin() );
	}
	Parts &p = parts.emplace_back();
	p.graph = &graph;
	p.changeCount = changeCount;
	p.acceptKey = acceptKey;
	p.linkBits = linkBits;
	// Label reads p.linkBits, so the key fields must be set first.
	Label( graph, p, passMask );
	return &p;
}

/*
================
GraphReach::FindMidpointsNear
================
*/
bool GraphReach::FindMidpointsNear( const NavGraph &graph, float x, float y, float radius, std::vector<Midpoint> &out ) {
	out.clear();
	const GraphFacts *f = Facts( graph );
	if ( !f->mutual ) {
		return false;
	}
	// Midpoints were bucketed with the same clamping, so those off the map are found in the border
	// buckets. With cellSize 10, x 25 and radius 8 span 17 to 33, hence columns 1 to 3 if the grid
	// has them.
	const int32_t x0 = BucketOf( x - radius, f->cellSize, f->columns );
	const int32_t x1 = BucketOf( x + radius, f->cellSize, f->columns );
	const int32_t y0 = BucketOf( y - radius, f->cellSize, f->rows );
	const int32_t y1 = BucketOf( y + radius, f->cellSize, f->rows );
	for ( int32_t by = y0; by <= y1; by++ ) {
		for ( int32_t bx = x0; bx <= x1; bx++ ) {
			const size_t b = static_cast<size_t>( by ) * static_cast<size_t>( f->columns ) + static_cast<size_t>( bx );
			out.insert( out.end(), f->midpoints.begin() + f->bucketStart[b], f->midpoints.begin() + f->bucketStart[b + 1] );
		}
	}
	return true;
}
