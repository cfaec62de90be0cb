/*
 * Builds a two-level culling tree over the water grid and gathers the patches a frustum can see.
 * Q_WaterQuadTree::Init cuts the grid into blocks, has each Q_WaterSubQuadTree build its own
 * nodes, patches and spheres, then merges the block spheres upward. Culling walks the same way
 * down: a surface leaf hands its block to Cull, and a wet patch that passes goes into the visible
 * list held by Q_Water. Bounds must exist before culling, because a node with radius 0 is skipped.
 * Patches also carry texture keys, compared here so that they can be ordered.
 */
#include "terrain/Q_WaterQuadTree.h"

#include <cfloat>
#include <new>

#include "base/Q_Frustum.h"
#include "base/Q_Intersection.h"
#include "terrain/Q_Water.h"

/*
================
Q_WaterPatch::Q_WaterPatch
================
*/
Q_WaterPatch::Q_WaterPatch() : keys( nullptr ), keyCount( 0 ), localX( 0 ), localY( 0 ), owner( nullptr ), allDry( 0 ) {}

Q_WaterPatch::~Q_WaterPatch() {
	Free();
}

// Returns the patch to its constructed state, so Init can start with it and the destructor can end
// with it; a second call deletes a null pointer, which does nothing.
void Q_WaterPatch::Free() {
	delete[] keys;
	keys = nullptr;
	keyCount = 0;
	localX = localY = 0;
	owner = nullptr;
	allDry = 0;
}

/*
================
Q_WaterPatch::Init

One key per unshared channel: its texture at the patch's first cell.
================
*/
bool Q_WaterPatch::Init( Q_WaterSubQuadTree *sub, uint32_t x, uint32_t y ) {
	Free();
	// The owner and local position must be set before the keys are filled, since GetOriginColumn
	// and GetOriginRow read them through the owner.
	owner = sub;
	localX = x;
	localY = y;
	const Q_Water *water = sub->GetWater();
	const uint32_t n = water->GetKeyedChannelCount();
	if ( n > 0 ) {
		keys = new ( std::nothrow ) Q_TerrainTexture[n]();
		if ( keys == nullptr ) {
			return false;
		}
		// Raised only after the allocation succeeded, so keyCount never promises more entries than
		// keys has.
		keyCount = n;
	}
	uint32_t k = 0;
	for ( uint32_t i = 0; i < water->GetChannelCount() && k < keyCount; i++ ) {
		const Q_WaterTextureChannel &channel = water->GetChannel( i );
		if ( !channel.IsShared() ) {
			keys[k++] = channel.GetTextureAtVertex( GetOriginColumn(), GetOriginRow() );
		}
	}
	return true;
}

// Turns a channel number into a key slot by counting the unshared channels before it. With
// channels unshared, shared, unshared, channel 2 lands in slot 1. An unknown or shared channel has
// no slot and is ignored.
void Q_WaterPatch::SetKey( uint32_t channel, Q_TerrainTexture texture ) {
	const Q_Water *water = owner->GetWater();
	if ( channel >= water->GetChannelCount() || water->GetChannel( channel ).IsShared() ) {
		return;
	}
	uint32_t k = 0;
	for ( uint32_t i = 0; i < channel; i++ ) {
		k += water->GetChannel( i ).IsShared() ? 0u : 1u;
	}
	if ( k < keyCount ) {
		keys[k] = texture;
	}
}

uint32_t Q_WaterPatch::GetOriginColumn() const {
	return owner->GetOriginX() + localX;
}

uint32_t Q_WaterPatch::GetOriginRow() const {
	return owner->GetOriginY() + localY;
}

/*
================
Q_WaterPatch comparisons

Keys compared in order as unsigned words; with no keys every patch has the same keys and no
order holds.
================
*/
bool Q_WaterPatch::HasSameKeys( const Q_WaterPatch &other ) const {
	// Only the keys both patches have are compared; patches of one water normally have equal
	// counts, as each takes its count from GetKeyedChannelCount.
	const uint32_t n = keyCount < other.keyCount ? keyCount : other.keyCount;
	for ( uint32_t k = 0; k < n; k++ ) {
		if ( keys[k] != other.keys[k] ) {
			return false;
		}
	}
	return true;
}

// A single matching key makes this false, so it is not the opposite of HasSameKeys: keys (1, 5)
// and (1, 3) are neither the same nor different in every key.
bool Q_WaterPatch::DiffersInEveryKey( const Q_WaterPatch &other ) const {
	const uint32_t n = keyCount < other.keyCount ? keyCount : other.keyCount;
	if ( n == 0 ) {
		return false;
	}
	for ( uint32_t k = 0; k < n; k++ ) {
		if ( keys[k] == other.keys[k] ) {
			return false;
		}
	}
	return true;
}

// True only when each key is strictly larger, so one tie is enough to fail: (5, 9) against (3, 9)
// gives false. LessInEveryKey is the mirror image, and both can be false for the same pair.
bool Q_WaterPatch::GreaterInEveryKey( const Q_WaterPatch &other ) const {
	const uint32_t n = keyCount < other.keyCount ? keyCount : other.keyCount;
	if ( n == 0 ) {
		return false;
	}
	for ( uint32_t k = 0; k < n; k++ ) {
		// Compared as integers, so the order is that of the handle values and serves to group
		// textures, not to rank them.
		if ( reinterpret_cast<uintptr_t>( other.keys[k] ) >= reinterpret_cast<uintptr_t>( keys[k] ) ) {
			return false;
		}
	}
	return true;
}

bool Q_WaterPatch::LessInEveryKey( const Q_WaterPatch &other ) const {
	const uint32_t n = keyCount < other.keyCount ? keyCount : other.keyCount;
	if ( n == 0 ) {
		return false;
	}
	for ( uint32_t k = 0; k < n; k++ ) {
		if ( reinterpret_cast<uintptr_t>( keys[k] ) >= reinterpret_cast<uintptr_t>( other.keys[k] ) ) {
			return false;
		}
	}
	return true;
}

/*
================
Q_WaterSubQuadTree::Q_WaterSubQuadTree
================
*/
Q_WaterSubQuadTree::Q_WaterSubQuadTree()
	: water( nullptr ), nodeCenters( nullptr ), nodeRadii( nullptr ), nodes( nullptr ), patches( nullptr ),
	  scratch( nullptr ) {
	// The initialiser list has already nulled the pointers, so the deletes in Free do nothing and
	// the call serves to zero the sizes and bounds.
	Free();
}

Q_WaterSubQuadTree::~Q_WaterSubQuadTree() {
	Free();
}

// Deleting the patches runs their destructors, which free their keys. The zeroed patchCount
// matters to Init as well: BuildNode counts up from it.
void Q_WaterSubQuadTree::Free() {
	delete[] patches;
	delete[] nodes;
	delete[] nodeCenters;
	delete[] nodeRadii;
	delete[] scratch;
	patches = nullptr;
	nodes = nullptr;
	nodeCenters = nullptr;
	nodeRadii = nullptr;
	scratch = nullptr;
	originX = originY = width = height = 0;
	patchCellsAcross = patchCellsDown = patchesAcross = patchesDown = verticesPerPatch = 0;
	inversePatchCellsAcross = inversePatchCellsDown = 0.0f;
	nodeCount = leafCount = patchSlots = interiorCount = patchCount = 0;
	center.Set( 0.0f, 0.0f, 0.0f );
	radius = 0.0f;
	minimumHeight = maximumHeight = 0.0f;
	nextPatch = 0;
}

/*
================
Q_WaterSubQuadTree::Init

Patches across and down from the nominal block size, one more when this block's own side is not
a multiple of the patch size.
================
*/
bool Q_WaterSubQuadTree::Init( Q_Water *owner, uint32_t x, uint32_t y, uint32_t w, uint32_t h ) {
	Free();
	water = owner;
	originX = x;
	originY = y;
	width = w;
	height = h;
	patchCellsAcross = water->GetPatchCellsAcross();
	patchCellsDown = water->GetPatchCellsDown();
	if ( patchCellsAcross == 0 || patchCellsDown == 0 ) {
		return false;
	}
	// A patch of 8 by 8 cells has 9 by 9 = 81 vertices, its far edges included. The reader refuses
	// layouts above 65536 vertices per patch.
	verticesPerPatch = ( patchCellsAcross + 1 ) * ( patchCellsDown + 1 );
	inversePatchCellsAcross = 1.0f / static_cast<float>( patchCellsAcross );
	inversePatchCellsDown = 1.0f / static_cast<float>( patchCellsDown );
	const uint32_t blockAcross = water->GetBlockCellsAcross();
	const uint32_t blockDown = water->GetBlockCellsDown();
	// With a nominal block of 32 cells, patches of 8 and a width of 20, this gives 32 / 8 + 1 = 5
	// slots. Slots that start past the real width are dropped later in BuildNode.
	patchesAcross = blockAcross / patchCellsAcross + ( width % patchCellsAcross != 0 ? 1u : 0u );
	patchesDown = blockDown / patchCellsDown + ( height % patchCellsDown != 0 ? 1u : 0u );
	// Multiplied in 64 bits so that a large layout cannot wrap before TerrainTreeCounts sees it.
	const uint64_t slots = static_cast<uint64_t>( patchesAcross ) * patchesDown;
	if ( !TerrainTreeCounts( slots, nodeCount, leafCount ) ) {
		return false;
	}
	patchSlots = static_cast<uint32_t>( slots );
	interiorCount = nodeCount - leafCount;
	scratch = new ( std::nothrow ) Q_Vector[verticesPerPatch];
	nodes = new ( std::nothrow ) Q_TerrainTreeNode[nodeCount];
	patches = new ( std::nothrow ) Q_WaterPatch[leafCount];
	nodeCenters = new ( std::nothrow ) Q_Vector[nodeCount];
	nodeRadii = new ( std::nothrow ) float[nodeCount];
	// What was allocated before a failure stays owned by this object and goes with the next Free,
	// which the surface tree's Init triggers when a block fails.
	if ( scratch == nullptr || nodes == nullptr || patches == nullptr || nodeCenters == nullptr || nodeRadii == nullptr ) {
		return false;
	}
	uint32_t side = 1;
	// Finds the side of the square of leaves as a power of two, so it can be halved evenly down to
	// single slots. For 16 leaves side goes 1, 2, 4 and each root below covers 2 by 2 slots.
	while ( side * side < leafCount ) {
		side *= 2;
	}
	const uint32_t half = side / 2;
	BuildNode( 0, 0, 0, half, half );
	BuildNode( 1, half, 0, side, half );
	BuildNode( 2, 0, half, half, side );
	BuildNode( 3, half, half, side, side );
	// Bounds come last because they read the node flags and patch positions that BuildNode has
	// just written.
	return ComputeBounds();
}

/*
================
Q_WaterSubQuadTree::BuildNode

Over the grid of patch slots, depth first: a leaf whose patch starts inside the block's own area
takes the next patch. (Halving the block's cells would lay patches over each other whenever the
block is not the patch size times a power of two.)
================
*/
void Q_WaterSubQuadTree::BuildNode( uint32_t node, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1 ) {
	nodes[node].flags = 0;
	nodes[node].item = -1;
	// Interior nodes come first in the array, so the index alone tells a leaf. With 16 leaves
	// there are 20 nodes: 0 to 3 are interior and the children of node 3 are 16 to 19.
	if ( node < interiorCount ) {
		nodes[node].flags = Q_TerrainTreeNode::FLAG_INTERIOR;
		const uint32_t mx = x0 + ( x1 - x0 ) / 2;
		const uint32_t my = y0 + ( y1 - y0 ) / 2;
		BuildNode( 4 * node + 4, x0, y0, mx, my );
		BuildNode( 4 * node + 5, mx, y0, x1, my );
		BuildNode( 4 * node + 6, x0, my, mx, y1 );
		BuildNode( 4 * node + 7, mx, my, x1, y1 );
		return;
	}
	const uint64_t cellX = static_cast<uint64_t>( x0 ) * patchCellsAcross;
	const uint64_t cellY = static_cast<uint64_t>( y0 ) * patchCellsDown;
	// The slot tests drop the padding of the square tree, the cell tests drop slots beyond the
	// block's real size. For width 20 and patches of 8, columns 0, 8 and 16 are kept while 24 and
	// 32 become empty leaves.
	if ( x0 < patchesAcross && y0 < patchesDown && cellX < width && cellY < height && patchCount < leafCount ) {
		nodes[node].item = static_cast<int32_t>( patchCount );
		patches[patchCount].Init( this, static_cast<uint32_t>( cellX ), static_cast<uint32_t>( cellY ) );
		patchCount++;
		return;
	}
	// The item stays -1 here, so walkers must test FLAG_EMPTY before they index patches.
	nodes[node].flags = Q_TerrainTreeNode::FLAG_EMPTY;
}

bool Q_WaterSubQuadTree::ComputeBounds() {
	minimumHeight = FLT_MAX;
	// Starts from -FLT_MAX, since FLT_MIN is the smallest positive float and would hide heights
	// below zero.
	maximumHeight = -FLT_MAX;
	for ( uint32_t n = 0; n < 4; n++ ) {
		BoundNode( n );
	}
	MergeRootSpheres( nodeCenters, nodeRadii, center, radius );
	return true;
}

// Works from the leaves up: the children must have their spheres before MergeChildSpheres reads
// them. An empty leaf keeps the zero radius set at the start, which CullNode takes as nothing to
// draw.
void Q_WaterSubQuadTree::BoundNode( uint32_t node ) {
	nodeCenters[node].Set( 0.0f, 0.0f, 0.0f );
	nodeRadii[node] = 0.0f;
	const Q_TerrainTreeNode &entry = nodes[node];
	if ( entry.flags & Q_TerrainTreeNode::FLAG_EMPTY ) {
		return;
	}
	if ( !( entry.flags & Q_TerrainTreeNode::FLAG_INTERIOR ) ) {
		BoundPatch( node, patches[entry.item] );
		return;
	}
	for ( uint32_t k = 4 * node + 4; k < 4 * node + 8; k++ ) {
		BoundNode( k );
	}
	MergeChildSpheres( nodeCenters, nodeRadii, node, 1, 2 );
}

/*
================
Q_WaterSubQuadTree::BoundPatch

Keys at the first vertex; wet when a cell of the patch inside the grid has a wet first vertex;
the sphere holds every vertex raised and lowered by 2 (the animation's reach). Vertices past the
grid read its last row or column.
================
*/
void Q_WaterSubQuadTree::BoundPatch( uint32_t node, Q_WaterPatch &patch ) {
	const uint32_t		 X = patch.GetOriginColumn();
	const uint32_t		 Y = patch.GetOriginRow();
	const uint32_t		 lastColumn = water->GetCellsAcross();
	const uint32_t		 lastRow = water->GetCellsDown();
	const uint32_t		 W = water->GetVerticesAcross();
	const Q_WaterVertex *vertices = water->GetVertices();
	for ( uint32_t ch = 0; ch < water->GetChannelCount(); ch++ ) {
		patch.SetKey( ch, water->GetChannel( ch ).GetTextureAtVertex( X, Y ) );
	}
	bool	 wet = false;
	Q_Vector sum( 0.0f, 0.0f, 0.0f );
	uint32_t k = 0;
	for ( uint32_t i = 0; i <= patchCellsDown; i++ ) {
		// The cell count is also the index of the last vertex row, as there is one more vertex
		// than cells. On a grid of 100 rows of cells, a patch starting at row 96 with 8 cells
		// reads row 100 for i from 4 to 8.
		const uint32_t row = Y + i < lastRow ? Y + i : lastRow;
		for ( uint32_t j = 0; j <= patchCellsAcross; j++ ) {
			const uint32_t column = X + j < lastColumn ? X + j : lastColumn;
			// The patch's last row and column of vertices start cells of a neighbour, so they do
			// not count towards this patch being wet; nor do clamped positions outside the grid.
			if ( !wet && i < patchCellsDown && j < patchCellsAcross && Y + i < lastRow && X + j < lastColumn &&
				 ( vertices[column + row * W].flags & Q_WaterVertex::FLAG_DRY ) == 0 ) {
				wet = true;
			}
			Q_Vector p = water->GetGridPoint( column, row );
			// Dry patches feed the height range and get a sphere too; dryness only keeps them from
			// being listed in CullNode.
			minimumHeight = p.z < minimumHeight ? p.z : minimumHeight;
			maximumHeight = p.z > maximumHeight ? p.z : maximumHeight;
			scratch[k++] = p;
			sum += p;
		}
	}
	// Clamped vertices are summed once per repeat, which pulls the mean towards the grid's edge.
	// The sphere still holds them, since its radius is measured from this same mean.
	const Q_Vector mean = sum / static_cast<float>( verticesPerPatch );
	nodeCenters[node] = mean;
	nodeRadii[node] = MaxPointDistanceVertical( scratch, static_cast<int>( k ), mean, 2.0f );
	patch.SetAllDry( !wet );
}

void Q_WaterSubQuadTree::Cull( const Q_Frustum &frustum, bool fullyInside ) {
	// The test against nodeCount makes the call do nothing on a block that was never set up.
	for ( uint32_t n = 0; n < 4 && n < nodeCount; n++ ) {
		CullNode( n, frustum, fullyInside );
	}
}

void Q_WaterSubQuadTree::CullNode( uint32_t node, const Q_Frustum &frustum, bool fullyInside ) {
	const Q_TerrainTreeNode &entry = nodes[node];
	if ( ( entry.flags & Q_TerrainTreeNode::FLAG_EMPTY ) || nodeRadii[node] == 0.0f ) {
		return;
	}
	// Once fullyInside is true the sphere test is skipped for the whole subtree. The flag is a
	// by-value parameter, so its state here passes to the children and not to sibling nodes.
	if ( !fullyInside && !frustum.TestSphere( nodeCenters[node], nodeRadii[node], fullyInside ) ) {
		return;
	}
	if ( entry.flags & Q_TerrainTreeNode::FLAG_INTERIOR ) {
		for ( uint32_t k = 4 * node + 4; k < 4 * node + 8; k++ ) {
			CullNode( k, frustum, fullyInside );
		}
		return;
	}
	Q_WaterPatch &patch = patches[entry.item];
	if ( !patch.IsAllDry() ) {
		// Adds to whatever the list already holds. The stored pointer leads into this block's
		// patches array and is good until Free or the next Init.
		water->GetVisiblePatches().Append( &patch );
	}
}

/*
================
Q_WaterQuadTree::Q_WaterQuadTree
================
*/
Q_WaterQuadTree::Q_WaterQuadTree()
	: water( nullptr ), nodeCenters( nullptr ), nodeRadii( nullptr ), nodes( nullptr ), subQuadTrees( nullptr ) {
	Free();
}

Q_WaterQuadTree::~Q_WaterQuadTree() {
	Free();
}

void Q_WaterQuadTree::Free() {
	// Runs the destructor of each block, which releases its nodes, patches and keys in turn.
	delete[] subQuadTrees;
	delete[] nodes;
	delete[] nodeCenters;
	delete[] nodeRadii;
	subQuadTrees = nullptr;
	nodes = nullptr;
	nodeCenters = nullptr;
	nodeRadii = nullptr;
	blockCellsAcross = blockCellsDown = 0;
	inverseBlockCellsAcross = inverseBlockCellsDown = 0.0f;
	blocksAcross = blocksDown = nodeCount = leafCount = blockCount = interiorCount = leafSide = 0;
	rootCenter.Set( 0.0f, 0.0f, 0.0f );
	rootRadius = 0.0f;
}

/*
================
Q_WaterQuadTree::Init

Blocks row-major; the last column and row take what remains of the cells. The tree is square
over the longer side.
================
*/
bool Q_WaterQuadTree::Init( Q_Water *owner ) {
	Free();
	water = owner;
	blockCellsAcross = water->GetBlockCellsAcross();
	blockCellsDown = water->GetBlockCellsDown();
	if ( blockCellsAcross == 0 || blockCellsDown == 0 || water->GetVertices() == nullptr ) {
		return false;
	}
	inverseBlockCellsAcross = 1.0f / static_cast<float>( blockCellsAcross );
	inverseBlockCellsDown = 1.0f / static_cast<float>( blockCellsDown );
	const uint32_t cellsAcross = water->GetCellsAcross();
	const uint32_t cellsDown = water->GetCellsDown();
	if ( !TerrainTreeBlocks( cellsAcross, cellsDown, blockCellsAcross, blockCellsDown, blocksAcross, blocksDown,
							 nodeCount, leafCount, leafSide ) ) {
		return false;
	}
	blockCount = blocksAcross * blocksDown;
	interiorCount = nodeCount - leafCount;
	subQuadTrees = new ( std::nothrow ) Q_WaterSubQuadTree[blockCount];
	nodes = new ( std::nothrow ) Q_TerrainTreeNode[nodeCount];
	nodeCenters = new ( std::nothrow ) Q_Vector[nodeCount];
	nodeRadii = new ( std::nothrow ) float[nodeCount];
	if ( subQuadTrees == nullptr || nodes == nullptr || nodeCenters == nullptr || nodeRadii == nullptr ) {
		Free();
		return false;
	}
	for ( uint32_t i = 0; i < blocksDown; i++ ) {
		for ( uint32_t j = 0; j < blocksAcross; j++ ) {
			// With 100 cells in 4 blocks of 32, the last block gets 100 - 3 * 32 = 4 cells; the
			// others keep the full size.
			const uint32_t w = j + 1 == blocksAcross ? cellsAcross - ( blocksAcross - 1 ) * blockCellsAcross : blockCellsAcross;
			const uint32_t h = i + 1 == blocksDown ? cellsDown - ( blocksDown - 1 ) * blockCellsDown : blockCellsDown;
			if ( !subQuadTrees[i * blocksAcross + j].Init( water, j * blockCellsAcross, i * blockCellsDown, w, h ) ) {
				// Dropping everything on one failed block leaves nodes null, so IsBuilt reports
				// false instead of exposing a partial tree.
				Free();
				return false;
			}
		}
	}
	LayOutTerrainTree( nodes, interiorCount, blocksAcross, blocksDown, leafSide );
	// The blocks must be set up and the leaves laid out by now, because a leaf copies the centre
	// and radius of the block its item names.
	for ( uint32_t k = 0; k < 4; k++ ) {
		BoundNode( k );
	}
	MergeRootSpheres( nodeCenters, nodeRadii, rootCenter, rootRadius );
	return true;
}

void Q_WaterQuadTree::BoundNode( uint32_t node ) {
	nodeCenters[node].Set( 0.0f, 0.0f, 0.0f );
	nodeRadii[node] = 0.0f;
	const Q_TerrainTreeNode &entry = nodes[node];
	if ( entry.flags & Q_TerrainTreeNode::FLAG_EMPTY ) {
		return;
	}
	if ( !( entry.flags & Q_TerrainTreeNode::FLAG_INTERIOR ) ) {
		nodeCenters[node] = subQuadTrees[entry.item].GetCenter();
		nodeRadii[node] = subQuadTrees[entry.item].GetRadius();
		return;
	}
	for ( uint32_t k = 4 * node + 4; k < 4 * node + 8; k++ ) {
		BoundNode( k );
	}
	MergeChildSpheres( nodeCenters, nodeRadii, node, 2, 1 );
}

/*
================
Q_WaterQuadTree::CullNode

Empty leaves and nodes without bounds stop; a leaf culls its block with the flag.
================
*/
void Q_WaterQuadTree::CullNode( uint32_t node, const Q_Frustum &frustum, bool fullyInside ) {
	// This is a public entry point taking a node index, so it must cope with an unbuilt tree and
	// an index out of range. Covering the whole surface takes a call for each of the roots 0 to 3.
	if ( nodes == nullptr || node >= nodeCount ) {
		return;
	}
	const Q_TerrainTreeNode &entry = nodes[node];
	if ( ( entry.flags & Q_TerrainTreeNode::FLAG_EMPTY ) || nodeRadii[node] == 0.0f ) {
		return;
	}
	if ( !fullyInside && !frustum.TestSphere( nodeCenters[node], nodeRadii[node], fullyInside ) ) {
		return;
	}
	if ( entry.flags & Q_TerrainTreeNode::FLAG_INTERIOR ) {
		for ( uint32_t k = 4 * node + 4; k < 4 * node + 8; k++ ) {
			CullNode( k, frustum, fullyInside );
		}
		return;
	}
	subQuadTrees[entry.item].Cull( frustum, fullyInside );
}
