/*
 * Finds the objects in view with a grid of cells and a quadtree of bounding spheres over it.
 * Objects are chained into a cell by the centre of their culling box, and each change marks that
 * cell's leaf dirty. UpdateBounds recomputes the dirty spheres and carries changes up the tree;
 * BuildVisibleSet then walks the tree against g_ViewFrustum and fills the visible lists by handle
 * kind. The walk does not refresh the spheres itself, so UpdateBounds has to run between changes
 * to the objects and the next walk.
 */
#include "world/ObjectVisibilityCuller.h"

#include <cstring>

#include "base/Q_Fatal.h"
#include "base/Q_Frustum.h"
#include "base/Q_Math.h"
#include "base/Q_OrientedBox.h"
#include "world/BaseObject.h"

// A null entry lists the object itself; a hook may return another pointer to list instead, or null
// to leave the object out.
CullerVisibleHook	   g_CullerVisibleHooks[CULLER_NUM_KINDS];
const Q_Frustum		  *g_ViewFrustum = nullptr;
ObjectVisibilityCuller g_ObjectVisibilityCuller;
ObjectVisibilityCuller g_SecondaryObjectCuller;

// Seven levels give 16384 cells and 21844 nodes, which fit in 16 bits; eight would give 65536
// cells and 87380 nodes.
static constexpr uint32_t MAX_LEVELS = 7; // cell-to-node and leaf-to-cell hold 16-bit values
// The tree stores no root: nodes 0 to 3 are its top level. The children of node i are 4i + 4 to 4i
// + 7, and the parent of a node below the top is i / 4 - 1, so node 6 has parent 0 and children 28
// to 31.
static constexpr uint32_t TOP_NODES = 4;

// The visible-list slot of each handle kind; slot 3 stays empty.
static constexpr uint32_t kKindSlots[CULLER_NUM_KINDS] = { 0, 1, 2, 4, 5, 6, 7, 8, 9 };

/*
================
ObjectVisibilityCuller::ObjectVisibilityCuller
================
*/
ObjectVisibilityCuller::ObjectVisibilityCuller()
	: cellWidth( 0.0f ), cellDepth( 0.0f ), cellsAcross( 0 ), cellsDown( 0 ), cellCount( 0 ), nodeCount( 0 ),
	  dirtyWordCount( 0 ), firstLeaf( 0 ), levelCount( 0 ), cellHeads( nullptr ), nodes( nullptr ), cellToNode( nullptr ),
	  leafToCell( nullptr ), dirtyBits( nullptr ), objectTests( 0 ), recomputed( 0 ) {
}

/*
================
ObjectVisibilityCuller::~ObjectVisibilityCuller
================
*/
ObjectVisibilityCuller::~ObjectVisibilityCuller() {
	Release();
}

/*
================
ObjectVisibilityCuller::Release
================
*/
void ObjectVisibilityCuller::Release() {
	// Deleting null does nothing, so this also works on a culler that was never initialised. The
	// chained objects are not owned: they are not deleted, and their own link fields stay as they
	// are.
	delete[] cellHeads;
	delete[] nodes;
	delete[] cellToNode;
	delete[] leafToCell;
	delete[] dirtyBits;
	cellHeads = nullptr;
	nodes = nullptr;
	cellToNode = nullptr;
	leafToCell = nullptr;
	dirtyBits = nullptr;
	cellWidth = 0.0f;
	cellDepth = 0.0f;
	cellsAcross = 0;
	cellsDown = 0;
	cellCount = 0;
	nodeCount = 0;
	dirtyWordCount = 0;
	firstLeaf = 0;
	levelCount = 0;
	objectTests = 0;
	recomputed = 0;
	dirtyQueue.RemoveAll();
	for ( Q_List<void> &list : visible ) {
		list.RemoveAll();
	}
}

/*
================
ObjectVisibilityCuller::Init
================
*/
bool ObjectVisibilityCuller::Init( float worldWidth, float worldDepth, uint32_t levels ) {
	Release();
	if ( levels < 1 || levels > MAX_LEVELS ) {
		return false;
	}
	levelCount = levels;
	cellCount = 1u << ( 2 * levels );
	// The sum 4 + 16 + ... + cellCount over all levels. Two levels give 16 cells, ( 64 - 4 ) / 3 =
	// 20 nodes and a firstLeaf of 4.
	nodeCount = ( 4 * cellCount - 4 ) / 3;
	cellsAcross = 1u << levels;
	cellsDown = 1u << levels;
	cellWidth = worldWidth / static_cast<float>( cellsAcross );
	cellDepth = worldDepth / static_cast<float>( cellsDown );
	dirtyWordCount = nodeCount / 32 + 1;
	firstLeaf = nodeCount - cellCount;

	cellHeads = new BaseObject *[cellCount]();
	nodes = new Node[nodeCount];
	for ( uint32_t i = 0; i < nodeCount; i++ ) {
		nodes[i].center = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
		nodes[i].radius = 0.0f;
		nodes[i].index = static_cast<int32_t>( i );
	}
	cellToNode = new uint16_t[cellCount];
	leafToCell = new uint16_t[cellCount];
	std::memset( cellToNode, 0xFF, sizeof( uint16_t ) * cellCount );
	std::memset( leafToCell, 0xFF, sizeof( uint16_t ) * cellCount );
	Split( 0, 0, cellsAcross - 1, 0, cellsDown - 1 );

	dirtyBits = new uint32_t[dirtyWordCount]();
	dirtyQueue.Init( 256, 256 );
	for ( Q_List<void> &list : visible ) {
		list.Init( 64, 64 );
	}
	return true;
}

/*
================
ObjectVisibilityCuller::Split

Quarters in the order low-low, high-low, low-high, high-high (column, row) at tree positions 4t + 1 to
4t + 4; a rectangle one column or one row wide is the leaf of its first cell.
================
*/
void ObjectVisibilityCuller::Split( uint32_t t, uint32_t c0, uint32_t c1, uint32_t r0, uint32_t r1 ) {
	if ( c1 > c0 && r1 > r0 ) {
		const uint32_t halfColumns = ( c1 - c0 + 1 ) >> 1;
		const uint32_t halfRows = ( r1 - r0 + 1 ) >> 1;
		Split( 4 * t + 1, c0, c0 + halfColumns - 1, r0, r0 + halfRows - 1 );
		Split( 4 * t + 2, c0 + halfColumns, c1, r0, r0 + halfRows - 1 );
		Split( 4 * t + 3, c0, c0 + halfColumns - 1, r0 + halfRows, r1 );
		Split( 4 * t + 4, c0 + halfColumns, c1, r0 + halfRows, r1 );
		return;
	}
	// Tree position 0 is the root that is not stored, hence t - 1. With two levels, position 7
	// covers column 0, row 1: cell 4 maps to node 6, and leaf 2 maps back to cell 4.
	const uint32_t cell = c0 + r0 * cellsAcross;
	cellToNode[cell] = static_cast<uint16_t>( t - 1 );
	leafToCell[t - 1 - firstLeaf] = static_cast<uint16_t>( cell );
}

/*
================
ObjectVisibilityCuller::GetCellOfPoint

Truncated toward zero, then clamped into the grid: a point outside the level (or a level of zero size)
files into an edge cell instead of outside the arrays.
================
*/
uint32_t ObjectVisibilityCuller::GetCellOfPoint( float x, float y ) const {
	// Column and row stay 0 for a zero cell size, which also avoids the division, for negative
	// coordinates, and for NaN, which fails both comparisons.
	uint32_t column = 0;
	uint32_t row = 0;
	if ( cellWidth > 0.0f ) {
		const float f = x / cellWidth;
		if ( f >= static_cast<float>( cellsAcross ) ) {
			column = cellsAcross - 1;
		} else if ( f > 0.0f ) {
			column = static_cast<uint32_t>( f );
		}
	}
	if ( cellDepth > 0.0f ) {
		const float f = y / cellDepth;
		if ( f >= static_cast<float>( cellsDown ) ) {
			row = cellsDown - 1;
		} else if ( f > 0.0f ) {
			row = static_cast<uint32_t>( f );
		}
	}
	return column + row * cellsAcross;
}

/*
================
ObjectVisibilityCuller::GetCellOfObject
================
*/
uint32_t ObjectVisibilityCuller::GetCellOfObject( const BaseObject *object ) const {
	// Only the centre of the box picks the cell. An object reaching into neighbouring cells is
	// still found, because its leaf's sphere is grown to enclose the whole box.
	Q_OrientedBox box;
	object->GetCullingBounds( box );
	return GetCellOfPoint( box.center.x, box.center.y );
}

/*
================
ObjectVisibilityCuller::MarkDirty
================
*/
void ObjectVisibilityCuller::MarkDirty( uint32_t node ) {
	// One bit per node, 32 to a word: node 37 is bit 5 of word 1. A set bit means the node is
	// already queued or done in this pass.
	const uint32_t bit = 1u << ( node & 31 );
	if ( ( dirtyBits[node >> 5] & bit ) != 0 ) {
		return;
	}
	dirtyBits[node >> 5] |= bit;
	dirtyQueue.Append( &nodes[node] );
}

/*
================
ObjectVisibilityCuller::FileObject
================
*/
void ObjectVisibilityCuller::FileObject( BaseObject *object, uint32_t cell ) {
	// Pushes the object at the head of the chain through its single link field, so it must not be
	// in a chain already, of this culler or another.
	object->cullingCell = static_cast<int32_t>( cell );
	object->nextInCullingCell = cellHeads[cell];
	cellHeads[cell] = object;
}

/*
================
ObjectVisibilityCuller::AddObject
================
*/
void ObjectVisibilityCuller::AddObject( BaseObject *object ) {
	if ( !IsInitialised() ) {
		return;
	}
	const uint32_t cell = GetCellOfObject( object );
	MarkDirty( cellToNode[cell] );
	FileObject( object, cell );
}

/*
================
ObjectVisibilityCuller::MoveObject
================
*/
void ObjectVisibilityCuller::MoveObject( BaseObject *object ) {
	if ( !IsInitialised() ) {
		return;
	}
	const uint32_t cell = GetCellOfObject( object );
	const uint32_t old = static_cast<uint32_t>( object->cullingCell );
	// The box may have moved or changed size within the cell, so the leaf is recomputed even
	// though the chain stays the same.
	if ( cell == old ) {
		MarkDirty( cellToNode[cell] );
		return;
	}
	// An object that is not filed has cell -1, a huge number once unsigned. The test keeps it from
	// indexing cellToNode, and GridRemoveObject then raises the fatal error.
	if ( old < cellCount ) {
		MarkDirty( cellToNode[old] );
	}
	MarkDirty( cellToNode[cell] );
	GridRemoveObject( old, object );
	FileObject( object, cell );
}

/*
================
ObjectVisibilityCuller::RemoveObject
================
*/
void ObjectVisibilityCuller::RemoveObject( BaseObject *object ) {
	if ( !IsInitialised() ) {
		return;
	}
	const uint32_t cell = static_cast<uint32_t>( object->cullingCell );
	if ( cell < cellCount ) {
		MarkDirty( cellToNode[cell] );
	}
	GridRemoveObject( cell, object );
}

/*
================
ObjectVisibilityCuller::GridRemoveObject

An object missing from the chain of its cell means the object and the grid disagree: fatal.
================
*/
void ObjectVisibilityCuller::GridRemoveObject( uint32_t cell, BaseObject *object ) {
	if ( cell < cellCount ) {
		// Walking the links rather than the objects lets the head of the chain be removed like any
		// other entry.
		for ( BaseObject **link = &cellHeads[cell]; *link != nullptr; link = &( *link )->nextInCullingCell ) {
			if ( *link == object ) {
				*link = object->nextInCullingCell;
				object->nextInCullingCell = nullptr;
				object->cullingCell = -1;
				return;
			}
		}
	}
	FatalAssert( u"ObjectVisibilityCuller::RemoveObject() failed.", u"ObjectVisibilityCuller::GridRemoveObject",
				 u"ObjectVisibilityCuller", 244 );
}

/*
================
MergeSphere

Grows the sphere ( P, R ) to hold ( Q, r ).
================
*/
static void MergeSphere( Q_Vector &p, float &bigR, const Q_Vector &q, float r ) {
	const float d2 = p.DistanceSquared( q );
	const float e = r - bigR;
	// The radii differ by at least the distance, so one sphere lies inside the other: take the new
	// one if it is no smaller, else keep the old.
	if ( e * e >= d2 ) {
		if ( e >= 0.0f ) {
			p.CopyXYZ( q );
			bigR = r;
		}
		return;
	}
	// Here e * e < d2, so d is above zero and the division is defined. For R = 2 at x = 0 and r =
	// 3 at x = 10, newR is 7.5 and t is 0.55, giving a centre at 5.5 and a span from -2 to 13.
	const float d = SquareRoot( d2 );
	const float newR = ( r + d + bigR ) * 0.5f;
	const float t = ( newR - bigR ) / d;
	p.x += ( q.x - p.x ) * t;
	p.y += ( q.y - p.y ) * t;
	p.z += ( q.z - p.z ) * t;
	bigR = newR;
}

/*
================
ObjectVisibilityCuller::ComputeSphere

A leaf encloses the boxes of its cell's objects, an interior node its children's spheres; true when the
stored sphere changed.
================
*/
bool ObjectVisibilityCuller::ComputeSphere( Node &node ) const {
	Q_Vector	   center( 0.0f, 0.0f, 0.0f );
	float		   radius = 0.0f;
	const uint32_t index = static_cast<uint32_t>( node.index );
	if ( index >= firstLeaf ) {
		const BaseObject *object = cellHeads[leafToCell[index - firstLeaf]];
		if ( object != nullptr ) {
			Q_Vector lo( 3.0e38f, 3.0e38f, 3.0e38f );
			Q_Vector hi( -3.0e38f, -3.0e38f, -3.0e38f );
			for ( ; object != nullptr; object = object->nextInCullingCell ) {
				Q_OrientedBox box;
				object->GetCullingBounds( box );
				const float ends[3][2] = { { box.center.x - box.extents.x, box.center.x + box.extents.x },
										   { box.center.y - box.extents.y, box.center.y + box.extents.y },
										   { box.center.z - box.extents.z, box.center.z + box.extents.z } };
				float	   *los[3] = { &lo.x, &lo.y, &lo.z };
				float	   *his[3] = { &hi.x, &hi.y, &hi.z };
				for ( int a = 0; a < 3; a++ ) {
					// Sorting the ends allows for negative extents: centre 5 and extent -2 give 3
					// to 7.
					const float e0 = ends[a][0] < ends[a][1] ? ends[a][0] : ends[a][1];
					const float e1 = ends[a][0] < ends[a][1] ? ends[a][1] : ends[a][0];
					*los[a] = e0 < *los[a] ? e0 : *los[a];
					*his[a] = e1 > *his[a] ? e1 : *his[a];
				}
			}
			// The sphere goes around the joint box, with half its diagonal as radius: a box of 6
			// by 8 by 0 gives radius 5.
			center.Set( ( lo.x + hi.x ) * 0.5f, ( lo.y + hi.y ) * 0.5f, ( lo.z + hi.z ) * 0.5f );
			const Q_Vector half( ( hi.x - lo.x ) * 0.5f, ( hi.y - lo.y ) * 0.5f, ( hi.z - lo.z ) * 0.5f );
			radius = half.GetLength();
		}
	} else {
		bool first = true;
		for ( uint32_t child = 4 * index + 4; child < 4 * index + 8; child++ ) {
			const Node &c = nodes[child];
			// An empty child sits at the origin with radius 0; merging it would stretch the sphere
			// toward the origin for nothing.
			if ( c.radius == 0.0f ) {
				continue;
			}
			if ( first ) {
				center.CopyXYZ( c.center );
				radius = c.radius;
				first = false;
			} else {
				MergeSphere( center, radius, c.center, c.radius );
			}
		}
	}
	// An exact comparison is enough: when the result is the same, the parent's input has not
	// changed and UpdateBounds stops climbing there.
	const bool changed = center.x != node.center.x || center.y != node.center.y || center.z != node.center.z || radius != node.radius;
	node.center.CopyXYZ( center );
	node.radius = radius;
	return changed;
}

/*
================
ObjectVisibilityCuller::UpdateBounds

Leaves are queued first and parents after their children, so each level is done before the one above;
the dirty bits keep a node to one recomputation per pass. The four top nodes queue no root.
================
*/
void ObjectVisibilityCuller::UpdateBounds() {
	if ( !IsInitialised() ) {
		return;
	}
	recomputed = 0;
	while ( Node *node = dirtyQueue.PopFront() ) {
		recomputed++;
		if ( ComputeSphere( *node ) && node->index >= static_cast<int32_t>( TOP_NODES ) ) {
			MarkDirty( static_cast<uint32_t>( node->index / 4 - 1 ) );
		}
	}
	// The bits stay set until the queue is empty, so four changed children queue their parent
	// once. Clearing them afterwards lets the next change mark these nodes again.
	std::memset( dirtyBits, 0, sizeof( uint32_t ) * dirtyWordCount );
}

/*
================
ObjectVisibilityCuller::AddVisible
================
*/
void ObjectVisibilityCuller::AddVisible( BaseObject *object ) {
	const uint32_t kind = object->GetHandleKind();
	if ( kind >= CULLER_NUM_KINDS ) {
		return;
	}
	const CullerVisibleHook hook = g_CullerVisibleHooks[kind];
	void				   *listed = hook != nullptr ? hook( object ) : object;
	if ( listed != nullptr ) {
		visible[kKindSlots[kind]].Append( listed );
	}
}

/*
================
ObjectVisibilityCuller::AddCell
================
*/
void ObjectVisibilityCuller::AddCell( uint32_t cell ) {
	for ( BaseObject *object = cellHeads[cell]; object != nullptr; object = object->nextInCullingCell ) {
		AddVisible( object );
	}
}

/*
================
ObjectVisibilityCuller::Visit

A subtree entirely inside the frustum adds every object of its leaves (a contiguous run of the leaf
level) without testing them.
================
*/
void ObjectVisibilityCuller::Visit( uint32_t index, uint32_t levelsBelow ) {
	const Node &node = nodes[index];
	if ( node.radius == 0.0f ) {
		return;
	}
	bool inside = false;
	if ( !g_ViewFrustum->TestSphere( node.center, node.radius, inside ) ) {
		return;
	}
	if ( index >= firstLeaf ) {
		const uint32_t cell = leafToCell[index - firstLeaf];
		if ( inside ) {
			AddCell( cell );
			return;
		}
		for ( BaseObject *object = cellHeads[cell]; object != nullptr; object = object->nextInCullingCell ) {
			objectTests++;
			if ( object->IsInView() ) {
				AddVisible( object );
			}
		}
		return;
	}
	if ( inside ) {
		// Steps down to the first leaf by taking the first child each time. With two levels, node
		// 1 and levelsBelow 1 give first 8 and count 4: nodes 8 to 11.
		uint32_t first = index;
		for ( uint32_t i = 0; i < levelsBelow; i++ ) {
			first = 4 * first + 4;
		}
		const uint32_t count = 1u << ( 2 * levelsBelow );
		for ( uint32_t leaf = first; leaf < first + count; leaf++ ) {
			AddCell( leafToCell[leaf - firstLeaf] );
		}
		return;
	}
	for ( uint32_t child = 4 * index + 4; child < 4 * index + 8; child++ ) {
		Visit( child, levelsBelow - 1 );
	}
}

/*
================
ObjectVisibilityCuller::BuildVisibleSet
================
*/
void ObjectVisibilityCuller::BuildVisibleSet() {
	// The lists are emptied before the early return, so without a grid or a frustum the result is
	// empty rather than left from the previous call. Visit relies on the null check below, as it
	// uses the frustum untested.
	for ( Q_List<void> &list : visible ) {
		list.ClearNodes();
	}
	objectTests = 0;
	if ( !IsInitialised() || g_ViewFrustum == nullptr ) {
		return;
	}
	for ( uint32_t top = 0; top < TOP_NODES; top++ ) {
		Visit( top, levelCount - 1 );
	}
}
