/*
 * Finds the visible parts of a terrain with two levels of bounding-sphere quadtrees: the leaves of
 * the outer tree are tiles, and each tile has an inner tree whose leaves are patches. Both trees
 * live in flat arrays with four roots at 0 to 3 and the children of node n at 4n + 4 to 4n + 7.
 * Init lays out the nodes and then bounds them from the leaves up, which has to happen before
 * culling. RebuildVisibleLists descends the outer tree, hands surviving tiles to their own Cull
 * and gives the terrain the tiles that have visible patches. Patches also cache one texture per
 * material stage, re-read through RefreshPatchAtVertex.
 */
#include "terrain/Q_TerrainQuadTree.h"

#include <cfloat>
#include <new>

#include "base/Q_Frustum.h"
#include "base/Q_Intersection.h"
#include "terrain/Q_Terrain.h"

/*
================
MergeChildSpheres
================
*/
void MergeChildSpheres( Q_Vector *centers, float *radii, uint32_t node, uint32_t first, uint32_t second ) {
	// Node 2, for example, has children 12 to 15. Child 0 is merged with child first, and child
	// second with child 3, so first and second must be 1 and 2 in either order or a child would be
	// left out.
	const uint32_t c = 4 * node + 4;
	// The merge accumulates in local copies, so the children's own spheres stay intact for
	// culling.
	Q_Vector	   a = centers[c];
	float		   ra = radii[c];
	MergeSpheres( a, ra, centers[c + first], radii[c + first] );
	Q_Vector b = centers[c + second];
	float	 rb = radii[c + second];
	MergeSpheres( b, rb, centers[c + 3], radii[c + 3] );
	// Merging spheres in pairs can give a different result for a different pairing, so changing
	// the order can change the bounds.
	MergeSpheres( a, ra, b, rb );
	centers[node] = a;
	radii[node] = ra;
}


/*
================
MergeRootSpheres
================
*/
void MergeRootSpheres( const Q_Vector *centers, const float *radii, Q_Vector &center, float &radius ) {
	// Roots 0 and 1 are merged, then 2 and 3, then the two results; the copies leave the input
	// arrays unchanged.
	Q_Vector a = centers[0];
	float	 ra = radii[0];
	MergeSpheres( a, ra, centers[1], radii[1] );
	Q_Vector b = centers[2];
	float	 rb = radii[2];
	MergeSpheres( b, rb, centers[3], radii[3] );
	MergeSpheres( a, ra, b, rb );
	center = a;
	radius = ra;
}

/*
================
TerrainTreeCounts

Four roots; each level multiplies the leaves by four until they reach the wanted count.
================
*/
bool TerrainTreeCounts( uint64_t wanted, uint32_t &nodeCount, uint32_t &leafCount ) {
	// The limit is 4 to the power 10, itself a size the loop reaches exactly. The largest tree
	// then has 1398100 nodes, so both counts fit in 32 bits.
	const uint64_t MAX_LEAVES = 1ull << 20;
	if ( wanted > MAX_LEAVES ) {
		return false;
	}
	// A wanted count of 10 gives 16 leaves and 20 nodes. Any count from 0 to 4 gives the four
	// roots alone, which are then leaves themselves.
	uint64_t nodes = 4;
	uint64_t leaves = 4;
	while ( leaves < wanted ) {
		leaves *= 4;
		nodes += leaves;
	}
	nodeCount = static_cast<uint32_t>( nodes );
	leafCount = static_cast<uint32_t>( leaves );
	return true;
}

/*
================
TerrainTreeBlocks

The tree is square over the longer side: a long, narrow grid is refused before it costs more nodes than
the grid has cells.
================
*/
bool TerrainTreeBlocks( uint32_t cellsAcross, uint32_t cellsDown, uint32_t blockAcross, uint32_t blockDown,
						uint32_t &across, uint32_t &down, uint32_t &nodeCount, uint32_t &leafCount, uint32_t &leafSide ) {
	// Partial blocks count as whole ones: 70 cells in blocks of 32 make 3 blocks. Neither block
	// size may be 0.
	across = cellsAcross / blockAcross + ( cellsAcross % blockAcross != 0 ? 1u : 0u );
	down = cellsDown / blockDown + ( cellsDown % blockDown != 0 ? 1u : 0u );
	// The side is held in 64 bits so that its square cannot wrap before it is compared with the
	// limit. A grid of 3 by 1 blocks asks for 9 leaves and gets 16.
	const uint64_t side = across > down ? across : down;
	if ( !TerrainTreeCounts( side * side, nodeCount, leafCount ) ) {
		// A refused grid reports no blocks; the node and leaf counts and the leaf side are left as
		// the caller had them.
		across = down = 0;
		return false;
	}
	leafSide = 1;
	// The leaf count is a power of four, so the doubling stops exactly at its square root: 16
	// leaves give a side of 4.
	while ( leafSide * leafSide < leafCount ) {
		leafSide *= 2;
	}
	return true;
}

/*
================
LayOutTerrainTree

The four roots over the leaf grid, halved down to the leaves; a leaf inside the block grid holds
x0 + y0 x across, the others are empty.
================
*/
static void LayOutNode( Q_TerrainTreeNode *nodes, uint32_t interiorCount, uint32_t across, uint32_t down, uint32_t node,
						uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1 ) {
	nodes[node].flags = 0;
	nodes[node].item = -1;
	// Levels are stored one after another with the leaves last, so the index alone tells an
	// interior node from a leaf.
	if ( node < interiorCount ) {
		nodes[node].flags = Q_TerrainTreeNode::FLAG_INTERIOR;
		// Within the four children, adding 1 to the index moves to the right half and adding 2 to
		// the lower half. FindPatch depends on the same numbering in the inner tree.
		const uint32_t mx = x0 + ( x1 - x0 ) / 2;
		const uint32_t my = y0 + ( y1 - y0 ) / 2;
		LayOutNode( nodes, interiorCount, across, down, 4 * node + 4, x0, y0, mx, my );
		LayOutNode( nodes, interiorCount, across, down, 4 * node + 5, mx, y0, x1, my );
		LayOutNode( nodes, interiorCount, across, down, 4 * node + 6, x0, my, mx, y1 );
		LayOutNode( nodes, interiorCount, across, down, 4 * node + 7, mx, my, x1, y1 );
		return;
	}
	// The leaf grid is square and a power of two wide, so it can extend past the block grid. With
	// 3 by 1 blocks on a side of 4, the leaf at x 2, y 0 holds item 2 and the one at x 3 is empty.
	if ( x0 < across && y0 < down ) {
		nodes[node].item = static_cast<int32_t>( x0 + y0 * across );
		return;
	}
	nodes[node].flags = Q_TerrainTreeNode::FLAG_EMPTY;
}

void LayOutTerrainTree( Q_TerrainTreeNode *nodes, uint32_t interiorCount, uint32_t across, uint32_t down, uint32_t leafSide ) {
	// There are at least four leaves, so the side is at least 2 and each root covers at least one
	// leaf.
	const uint32_t half = leafSide / 2;
	LayOutNode( nodes, interiorCount, across, down, 0, 0, 0, half, half );
	LayOutNode( nodes, interiorCount, across, down, 1, half, 0, leafSide, half );
	LayOutNode( nodes, interiorCount, across, down, 2, 0, half, half, leafSide );
	LayOutNode( nodes, interiorCount, across, down, 3, half, half, leafSide, leafSide );
}

/*
================
Q_TerrainPatch::Q_TerrainPatch
================
*/
Q_TerrainPatch::Q_TerrainPatch()
	: userSlot( nullptr ), textures( inlineTextures ), stageTotal( 0 ), materialCount( 0 ), inlineTextures(),
	  localX( 0 ), localY( 0 ), firstIndex( 0 ), triangleCount( 0 ), owner( nullptr ) {
	for ( uint32_t &c : stageCounts ) {
		c = 0;
	}
}

Q_TerrainPatch::~Q_TerrainPatch() {
	Free();
}

void Q_TerrainPatch::Free() {
	// The pointer itself records ownership: it refers either to the inline array or to a heap
	// array that this patch must delete.
	if ( textures != inlineTextures ) {
		delete[] textures;
	}
	// Pointing back at the inline array makes a repeated Free harmless. The owner and local
	// position are kept, because RefreshTextures frees the lists and then reads them again for the
	// same place.
	textures = inlineTextures;
	stageTotal = 0;
	materialCount = 0;
	for ( uint32_t &c : stageCounts ) {
		c = 0;
	}
	firstIndex = triangleCount = 0;
	complete.Free();
}

uint32_t Q_TerrainPatch::GetOriginColumn() const {
	// Local positions count cells from the tile's corner; adding the tile's origin gives terrain
	// coordinates. The owner must have been set by Init.
	return owner->GetOriginX() + localX;
}

uint32_t Q_TerrainPatch::GetOriginRow() const {
	return owner->GetOriginY() + localY;
}

uint32_t Q_TerrainPatch::FirstStage( uint32_t material ) const {
	// Textures are stored material after material. With stage counts of 2, 3 and 1, the textures
	// of material 2 start at index 5.
	uint32_t first = 0;
	for ( uint32_t m = 0; m < material; m++ ) {
		first += stageCounts[m];
	}
	return first;
}

/*
================
Q_TerrainPatch::Init

Lists sized to the terrain's materials as they are now.
================
*/
bool Q_TerrainPatch::Init( Q_TerrainSubQuadTree *sub, uint32_t x, uint32_t y ) {
	Free();
	// The owner and position must be in place before ReadTextures, which reaches the terrain
	// through the owner and samples at the position.
	owner = sub;
	localX = x;
	localY = y;
	return ReadTextures();
}

bool Q_TerrainPatch::ReadTextures() {
	static_assert( MATERIALS == Q_Terrain::MATERIAL_SLOTS, "one stage count per material slot" );
	const Q_Terrain *terrain = owner->GetTerrain();
	materialCount = terrain->GetMaterialCount();
	// The clamp keeps the loop below inside stageCounts, which has one entry per material slot.
	if ( materialCount > MATERIALS ) {
		materialCount = MATERIALS;
	}
	stageTotal = 0;
	for ( uint32_t m = 0; m < materialCount; m++ ) {
		stageCounts[m] = terrain->GetMaterialSlot( m ).stageCount;
		stageTotal += stageCounts[m];
	}
	// Small sets stay in the inline array and need no allocation. Callers run Free first, so the
	// pointer is at the inline array here and no earlier heap array is lost.
	if ( stageTotal > INLINE_STAGES ) {
		textures = new ( std::nothrow ) Q_TerrainTexture[stageTotal]();
		if ( textures == nullptr ) {
			textures = inlineTextures;
			// After a failed allocation the patch has no materials, so GetTexture answers null for
			// any material and stage.
			Free();
			return false;
		}
	}
	// The bit set must have its size before StoreTextures writes one bit per material.
	complete.Create( materialCount );
	StoreTextures();
	return true;
}

// Every stage's texture at the patch's first cell; a stage without one leaves its material incomplete.
void Q_TerrainPatch::StoreTextures() {
	const Q_Terrain *terrain = owner->GetTerrain();
	const uint32_t	 column = GetOriginColumn();
	const uint32_t	 row = GetOriginRow();
	uint32_t		 i = 0;
	for ( uint32_t m = 0; m < materialCount; m++ ) {
		const Q_TerrainMaterialSlot &slot = terrain->GetMaterialSlot( m );
		// A material starts out complete and one missing texture clears it, so a material without
		// stages counts as complete.
		complete.SetBit( m, true );
		for ( uint32_t k = 0; k < stageCounts[m]; k++ ) {
			const int32_t	 channel = slot.stageChannel[k];
			// A negative channel means the stage has none; it is tested before the cast, which
			// would turn it into a huge index.
			Q_TerrainTexture texture = channel < 0 ? nullptr : terrain->GetChannelTextureAt( static_cast<uint32_t>( channel ), column, row );
			textures[i++] = texture;
			if ( texture == nullptr ) {
				complete.SetBit( m, false );
			}
		}
	}
}

/*
================
Q_TerrainPatch::RefreshTextures

Lists of the same shape are re-read in place; otherwise they are built again.
================
*/
void Q_TerrainPatch::RefreshTextures() {
	const Q_Terrain *terrain = owner->GetTerrain();
	// The shape is the number of materials and the stage count of each. While both match, the
	// existing array has the right size and can be overwritten.
	bool			 sameShape = terrain->GetMaterialCount() == materialCount;
	for ( uint32_t m = 0; sameShape && m < materialCount; m++ ) {
		sameShape = stageCounts[m] == terrain->GetMaterialSlot( m ).stageCount;
	}
	if ( sameShape ) {
		StoreTextures();
		return;
	}
	// Free also clears the index range, which does not depend on the textures, so it is saved here
	// and put back after the rebuild.
	const uint32_t first = firstIndex;
	const uint32_t triangles = triangleCount;
	Free();
	ReadTextures();
	firstIndex = first;
	triangleCount = triangles;
}

void Q_TerrainPatch::SetTexture( uint32_t material, uint32_t stage, Q_TerrainTexture texture ) {
	// A material or stage out of range is ignored rather than written past the array.
	if ( material < materialCount && stage < stageCounts[material] ) {
		textures[FirstStage( material ) + stage] = texture;
	}
}

Q_TerrainTexture Q_TerrainPatch::GetTexture( uint32_t material, uint32_t stage ) const {
	if ( material >= materialCount || stage >= stageCounts[material] ) {
		return nullptr;
	}
	return textures[FirstStage( material ) + stage];
}

/*
================
Q_TerrainSubQuadTree::Q_TerrainSubQuadTree
================
*/
Q_TerrainSubQuadTree::Q_TerrainSubQuadTree()
	: terrain( nullptr ), nodeCenters( nullptr ), nodeRadii( nullptr ), nodes( nullptr ), patches( nullptr ),
	  scratch( nullptr ), indexBuffer( nullptr ) {
	// Free calls ReleaseBuffers, so the stream handles need a defined value before the constructor
	// runs it.
	for ( HQVERTEXBUFFER &s : streams ) {
		s = nullptr;
	}
	Free();
}

Q_TerrainSubQuadTree::~Q_TerrainSubQuadTree() {
	Free();
}

/*
================
Q_TerrainSubQuadTree::Free

Patches, arrays, buffers and the visible list.
================
*/
void Q_TerrainSubQuadTree::Free() {
	ReleaseBuffers();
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
	// The visible list holds pointers to the patches just deleted, so its entries have to go too.
	visible.RemoveAll();
	originX = originY = width = height = 0;
	patchWidth = patchHeight = patchesAcross = patchesDown = verticesPerPatch = 0;
	inversePatchWidth = inversePatchHeight = 0.0f;
	nodeCount = leafCount = patchSlots = interiorCount = patchCount = 0;
	center.Set( 0.0f, 0.0f, 0.0f );
	radius = 0.0f;
	// The height range starts inverted, so the first vertex that is measured replaces both ends.
	minimumHeight = FLT_MAX;
	maximumHeight = -FLT_MAX;
}

/*
================
Q_TerrainSubQuadTree::Init

Patches across and down come from the nominal size, one more when this one's own side is not a
multiple of the patch size.
================
*/
bool Q_TerrainSubQuadTree::Init( Q_Terrain *owner, uint32_t x, uint32_t y, uint32_t w, uint32_t h ) {
	Free();
	terrain = owner;
	originX = x;
	originY = y;
	width = w;
	height = h;
	patchWidth = terrain->GetPatchWidth();
	patchHeight = terrain->GetPatchHeight();
	// Both sizes are divisors below, so a 0 has to stop the set-up here.
	if ( patchWidth == 0 || patchHeight == 0 ) {
		return false;
	}
	// A patch includes the vertices on both of its edges: 8 by 8 cells have 9 by 9, or 81,
	// vertices.
	verticesPerPatch = ( patchWidth + 1 ) * ( patchHeight + 1 );
	inversePatchWidth = 1.0f / static_cast<float>( patchWidth );
	inversePatchHeight = 1.0f / static_cast<float>( patchHeight );
	// BoundPatch keeps one patch's positions here between its two passes. The result is checked
	// together with the other allocations below.
	scratch = new ( std::nothrow ) Q_Vector[verticesPerPatch];
	patchesAcross = terrain->GetTileWidth() / patchWidth + ( width % patchWidth != 0 ? 1u : 0u );
	patchesDown = terrain->GetTileHeight() / patchHeight + ( height % patchHeight != 0 ? 1u : 0u );
	patchSlots = patchesAcross * patchesDown;
	if ( !TerrainTreeCounts( patchSlots, nodeCount, leafCount ) ) {
		return false;
	}
	// A tile of 32 by 32 cells with patches of 8 by 8 has 16 slots, hence 16 leaves and 20 nodes,
	// of which the first 4 are interior.
	interiorCount = nodeCount - leafCount;
	nodes = new ( std::nothrow ) Q_TerrainTreeNode[nodeCount];
	patches = new ( std::nothrow ) Q_TerrainPatch[leafCount];
	nodeCenters = new ( std::nothrow ) Q_Vector[nodeCount];
	nodeRadii = new ( std::nothrow ) float[nodeCount];
	if ( scratch == nullptr || nodes == nullptr || patches == nullptr || nodeCenters == nullptr || nodeRadii == nullptr ) {
		return false;
	}
	// The split uses the nominal tile size even when this tile is narrower. FindPatch repeats the
	// same halving in local coordinates, so the two must change together or lookups reach the
	// wrong patch.
	const uint32_t W = terrain->GetTileWidth();
	const uint32_t H = terrain->GetTileHeight();
	const uint32_t mx = originX + W / 2;
	const uint32_t my = originY + H / 2;
	BuildNode( 0, originX, originY, mx, my );
	BuildNode( 1, mx, originY, originX + W, my );
	BuildNode( 2, originX, my, mx, originY + H );
	BuildNode( 3, mx, my, originX + W, originY + H );
	// The bounds come last because they read the patch positions that BuildNode stores.
	ComputeBounds();
	return true;
}

/*
================
Q_TerrainSubQuadTree::BuildNode

Depth first: leaves starting inside this sub-quadtree's own area take the next patch index.
================
*/
void Q_TerrainSubQuadTree::BuildNode( uint32_t node, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1 ) {
	nodes[node].flags = 0;
	nodes[node].item = -1;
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
	// Leaves that start beyond a cut-off tile's own width or height become empty. The count test
	// keeps the index inside the patch array.
	if ( x0 < originX + width && y0 < originY + height && patchCount < leafCount ) {
		// Indices follow the descent, not rows: in a full tree of 4 by 4 leaves, patches 0 to 3
		// form the first 2 by 2 quadrant.
		nodes[node].item = static_cast<int32_t>( patchCount );
		patches[patchCount].Init( this, x0 - originX, y0 - originY );
		patchCount++;
		return;
	}
	nodes[node].flags = Q_TerrainTreeNode::FLAG_EMPTY;
}

/*
================
Q_TerrainSubQuadTree::ComputeBounds
================
*/
void Q_TerrainSubQuadTree::ComputeBounds() {
	// The height range is reset because BoundPatch only widens it; without this a repeated call
	// would keep old extremes.
	minimumHeight = FLT_MAX;
	maximumHeight = -FLT_MAX;
	for ( uint32_t n = 0; n < 4; n++ ) {
		BoundNode( n );
	}
	Q_Vector a = nodeCenters[0];
	float	 ra = nodeRadii[0];
	MergeSpheres( a, ra, nodeCenters[1], nodeRadii[1] );
	Q_Vector b = nodeCenters[2];
	float	 rb = nodeRadii[2];
	MergeSpheres( b, rb, nodeCenters[3], nodeRadii[3] );
	MergeSpheres( a, ra, b, rb );
	center = a;
	radius = ra;
}

/*
================
Q_TerrainSubQuadTree::BoundNode

A node without bounds takes centre 0 and radius 0 and merges as such.
================
*/
bool Q_TerrainSubQuadTree::BoundNode( uint32_t node ) {
	nodeCenters[node].Set( 0.0f, 0.0f, 0.0f );
	nodeRadii[node] = 0.0f;
	const Q_TerrainTreeNode &entry = nodes[node];
	// The zero sphere set above stays on an empty node, and CullNode takes a radius of 0 as
	// nothing to draw.
	if ( entry.flags & Q_TerrainTreeNode::FLAG_EMPTY ) {
		return false;
	}
	if ( !( entry.flags & Q_TerrainTreeNode::FLAG_INTERIOR ) ) {
		BoundPatch( node, patches[entry.item] );
		return true;
	}
	const uint32_t c = 4 * node + 4;
	// Children are bounded before their parent, whose sphere is merged from theirs.
	for ( uint32_t k = 0; k < 4; k++ ) {
		BoundNode( c + k );
	}
	MergeChildSpheres( nodeCenters, nodeRadii, node, 1, 2 );
	return true;
}

/*
================
Q_TerrainSubQuadTree::BoundPatch

Centre = mean of the patch's vertex positions, radius = the farthest of them. Vertices past the
grid's last row or column read that row or column.
================
*/
void Q_TerrainSubQuadTree::BoundPatch( uint32_t node, Q_TerrainPatch &patch ) {
	const uint32_t X = originX + patch.GetLocalX();
	const uint32_t Y = originY + patch.GetLocalY();
	// There is one more vertex than cells along a side, so the cell count is also the index of the
	// last vertex.
	const uint32_t lastColumn = terrain->GetCellsAcross();
	const uint32_t lastRow = terrain->GetCellsDown();
	Q_Vector	   sum( 0.0f, 0.0f, 0.0f );
	uint32_t	   k = 0;
	for ( uint32_t i = 0; i <= patchHeight; i++ ) {
		// On a grid of 64 cells, a patch of 8 that starts at row 60 reads rows 60 to 64 and then
		// row 64 four more times, so the lookup stays inside the grid.
		const uint32_t row = Y + i < lastRow ? Y + i : lastRow;
		for ( uint32_t j = 0; j <= patchWidth; j++ ) {
			const uint32_t column = X + j < lastColumn ? X + j : lastColumn;
			Q_Vector	  &p = scratch[k++];
			terrain->GetVertexPosition( column, row, p );
			if ( p.z < minimumHeight ) {
				minimumHeight = p.z;
			}
			if ( p.z > maximumHeight ) {
				maximumHeight = p.z;
			}
			sum += p;
		}
	}
	// Repeated edge vertices count each time, which matches the divisor and draws the centre
	// toward the edge.
	Q_Vector mean = sum / static_cast<float>( verticesPerPatch );
	float	 farthest = 0.0f;
	// The radius needs the finished mean, hence a second pass over the stored positions. The
	// sphere encloses the vertices but need not be the smallest that does.
	for ( uint32_t v = 0; v < verticesPerPatch; v++ ) {
		const float d = mean.Distance( scratch[v] );
		if ( d > farthest ) {
			farthest = d;
		}
	}
	nodeCenters[node] = mean;
	nodeRadii[node] = farthest;
}

/*
================
Q_TerrainSubQuadTree::Cull
================
*/
void Q_TerrainSubQuadTree::Cull( const Q_Frustum &frustum, bool fullyInside ) {
	visible.ClearNodes();
	// A tile that was never initialised has a node count of 0, so the loop does not touch its null
	// arrays.
	for ( uint32_t n = 0; n < 4 && n < nodeCount; n++ ) {
		CullNode( n, frustum, fullyInside );
	}
}

void Q_TerrainSubQuadTree::CullNode( uint32_t node, const Q_Frustum &frustum, bool fullyInside ) {
	const Q_TerrainTreeNode &entry = nodes[node];
	if ( ( entry.flags & Q_TerrainTreeNode::FLAG_EMPTY ) || nodeRadii[node] == 0.0f ) {
		return;
	}
	// Once a node is known to lie fully inside, its descendants skip their tests. The flag is
	// passed by value, so what one child finds does not affect its siblings.
	if ( !fullyInside ) {
		// Tests in a tile are reported to the terrain's outer tree rather than counted here.
		terrain->GetQuadTree().CountSphereTest();
		if ( !frustum.TestSphere( nodeCenters[node], nodeRadii[node], fullyInside ) ) {
			return;
		}
	}
	if ( entry.flags & Q_TerrainTreeNode::FLAG_INTERIOR ) {
		for ( uint32_t k = 4 * node + 4; k < 4 * node + 8; k++ ) {
			CullNode( k, frustum, fullyInside );
		}
		return;
	}
	Q_TerrainPatch &patch = patches[entry.item];
	// The patch goes on this tile's list, which drawing walks, and is also reported to the terrain
	// with its size.
	visible.Append( &patch );
	terrain->AddVisiblePatch( patch, patchWidth, patchHeight );
}

/*
================
Q_TerrainSubQuadTree::FindPatch

Descends the nominal rectangle by the cell's side of each midpoint.
================
*/
int32_t Q_TerrainSubQuadTree::FindPatch( uint32_t a, uint32_t b ) const {
	if ( nodes == nullptr || terrain == nullptr ) {
		return -1;
	}
	const uint32_t W = terrain->GetTileWidth();
	const uint32_t H = terrain->GetTileHeight();
	// The arguments are cells counted from the tile's corner; those outside the nominal tile have
	// no patch.
	if ( a >= W || b >= H ) {
		return -1;
	}
	const uint32_t hw = W / 2;
	const uint32_t hh = H / 2;
	// With a tile of 32, patches of 8 and the cell 20, 5, the root is 1, covering x 16 to 32 and y
	// 0 to 16. The midpoints 24 and 8 then choose child 8, a leaf holding patch 4, whose first
	// cell is 16, 0.
	uint32_t	   node = ( a >= hw ? 1u : 0u ) + ( b >= hh ? 2u : 0u );
	uint32_t	   x0 = a >= hw ? hw : 0;
	uint32_t	   x1 = a >= hw ? W : hw;
	uint32_t	   y0 = b >= hh ? hh : 0;
	uint32_t	   y1 = b >= hh ? H : hh;
	while ( node < interiorCount ) {
		if ( nodes[node].flags & Q_TerrainTreeNode::FLAG_EMPTY ) {
			return -1;
		}
		const uint32_t mx = x0 + ( x1 - x0 ) / 2;
		const uint32_t my = y0 + ( y1 - y0 ) / 2;
		uint32_t	   child = 4 * node + 4;
		if ( a >= mx ) {
			child += 1;
			x0 = mx;
		} else {
			x1 = mx;
		}
		if ( b >= my ) {
			child += 2;
			y0 = my;
		} else {
			y1 = my;
		}
		node = child;
	}
	// An empty leaf holds -1, the same answer as for a cell outside the tile.
	return nodes[node].item;
}

void Q_TerrainSubQuadTree::RefreshPatchAt( uint32_t a, uint32_t b ) {
	const int32_t p = FindPatch( a, b );
	if ( p >= 0 ) {
		patches[p].RefreshTextures();
	}
}

/*
================
Q_TerrainQuadTree::Q_TerrainQuadTree
================
*/
Q_TerrainQuadTree::Q_TerrainQuadTree()
	: terrain( nullptr ), nodeCenters( nullptr ), nodeRadii( nullptr ), nodes( nullptr ), subQuadTrees( nullptr ) {
	// The pointers are already null, so Free deletes nothing here and serves to zero the remaining
	// fields.
	Free();
}

Q_TerrainQuadTree::~Q_TerrainQuadTree() {
	Free();
}

/*
================
Q_TerrainQuadTree::Free

The node arrays and every sub-quadtree; the root sphere cleared.
================
*/
void Q_TerrainQuadTree::Free() {
	// Deleting the array runs each tile's destructor, which frees its patches and buffers.
	delete[] subQuadTrees;
	delete[] nodes;
	delete[] nodeCenters;
	delete[] nodeRadii;
	subQuadTrees = nullptr;
	nodes = nullptr;
	nodeCenters = nullptr;
	nodeRadii = nullptr;
	width = height = 0;
	inverseWidth = inverseHeight = 0.0f;
	across = down = nodeCount = leafCount = count = interiorCount = leafSide = 0;
	rootCenter.Set( 0.0f, 0.0f, 0.0f );
	rootRadius = 0.0f;
	sphereTests = 0;
}

/*
================
Q_TerrainQuadTree::Init

Sub-quadtrees row-major; the last column and row take what remains of the cells.
================
*/
bool Q_TerrainQuadTree::Init( Q_Terrain *owner, uint32_t w, uint32_t h ) {
	Free();
	// Both sizes are divisors below and in RefreshPatchAtVertex, so 0 is refused first.
	if ( w == 0 || h == 0 ) {
		return false;
	}
	terrain = owner;
	width = w;
	height = h;
	inverseWidth = 1.0f / static_cast<float>( w );
	inverseHeight = 1.0f / static_cast<float>( h );
	const uint32_t cellsAcross = terrain->GetCellsAcross();
	const uint32_t cellsDown = terrain->GetCellsDown();
	if ( !TerrainTreeBlocks( cellsAcross, cellsDown, w, h, across, down, nodeCount, leafCount, leafSide ) ) {
		return false;
	}
	count = across * down;
	interiorCount = nodeCount - leafCount;
	subQuadTrees = new ( std::nothrow ) Q_TerrainSubQuadTree[count];
	nodes = new ( std::nothrow ) Q_TerrainTreeNode[nodeCount];
	nodeCenters = new ( std::nothrow ) Q_Vector[nodeCount];
	nodeRadii = new ( std::nothrow ) float[nodeCount];
	if ( subQuadTrees == nullptr || nodes == nullptr || nodeCenters == nullptr || nodeRadii == nullptr ) {
		return false;
	}
	for ( uint32_t i = 0; i < down; i++ ) {
		for ( uint32_t j = 0; j < across; j++ ) {
			// With 70 cells and tiles of 32 there are 3 columns, and the last is 70 - 64 = 6 cells
			// wide. An exact fit leaves the last one at full size.
			const uint32_t sw = j + 1 == across ? cellsAcross - ( across - 1 ) * w : w;
			const uint32_t sh = i + 1 == down ? cellsDown - ( down - 1 ) * h : h;
			if ( !subQuadTrees[i * across + j].Init( terrain, j * w, i * h, sw, sh ) ) {
				return false;
			}
		}
	}
	for ( uint32_t k = 0; k < nodeCount; k++ ) {
		nodeCenters[k].Set( 0.0f, 0.0f, 0.0f );
		nodeRadii[k] = 0.0f;
	}
	// The layout must precede BoundNode, which reads the flags, and the tiles must be initialised
	// by now because the leaves copy their spheres.
	LayOutTerrainTree( nodes, interiorCount, across, down, leafSide );
	for ( uint32_t k = 0; k < 4; k++ ) {
		BoundNode( k );
	}
	// The roots are paired 0 with 1 and 2 with 3, unlike the children inside this tree.
	Q_Vector a = nodeCenters[0];
	float	 ra = nodeRadii[0];
	MergeSpheres( a, ra, nodeCenters[1], nodeRadii[1] );
	Q_Vector b = nodeCenters[2];
	float	 rb = nodeRadii[2];
	MergeSpheres( b, rb, nodeCenters[3], nodeRadii[3] );
	MergeSpheres( a, ra, b, rb );
	rootCenter = a;
	rootRadius = ra;
	return true;
}

/*
================
Q_TerrainQuadTree::BoundNode

Children merged 4n + 4 with 4n + 6, 4n + 5 with 4n + 7, then the two.
================
*/
bool Q_TerrainQuadTree::BoundNode( uint32_t node ) {
	nodeCenters[node].Set( 0.0f, 0.0f, 0.0f );
	nodeRadii[node] = 0.0f;
	const Q_TerrainTreeNode &entry = nodes[node];
	if ( entry.flags & Q_TerrainTreeNode::FLAG_EMPTY ) {
		return false;
	}
	if ( !( entry.flags & Q_TerrainTreeNode::FLAG_INTERIOR ) ) {
		// The item is the row-major tile index, matching the order in which Init filled the array.
		const Q_TerrainSubQuadTree &sub = subQuadTrees[entry.item];
		nodeCenters[node] = sub.GetCenter();
		nodeRadii[node] = sub.GetRadius();
		return true;
	}
	const uint32_t c = 4 * node + 4;
	for ( uint32_t k = 0; k < 4; k++ ) {
		BoundNode( c + k );
	}
	MergeChildSpheres( nodeCenters, nodeRadii, node, 2, 1 );
	return true;
}

void Q_TerrainQuadTree::CullNode( uint32_t node, const Q_Frustum &frustum, bool fullyInside ) {
	const Q_TerrainTreeNode &entry = nodes[node];
	if ( ( entry.flags & Q_TerrainTreeNode::FLAG_EMPTY ) || nodeRadii[node] == 0.0f ) {
		return;
	}
	if ( !fullyInside ) {
		sphereTests++;
		if ( !frustum.TestSphere( nodeCenters[node], nodeRadii[node], fullyInside ) ) {
			return;
		}
	}
	if ( entry.flags & Q_TerrainTreeNode::FLAG_INTERIOR ) {
		for ( uint32_t k = 4 * node + 4; k < 4 * node + 8; k++ ) {
			CullNode( k, frustum, fullyInside );
		}
		return;
	}
	// The flag carries over into the tile's own tree, so a tile fully inside lists its bounded
	// patches without further tests.
	subQuadTrees[entry.item].Cull( frustum, fullyInside );
}

/*
================
Q_TerrainQuadTree::RebuildVisibleLists

Every sub-quadtree's list is emptied first, so one that left the view draws nothing.
================
*/
void Q_TerrainQuadTree::RebuildVisibleLists( const Q_Frustum &frustum ) {
	// The terrain's lists are reset even when no tree exists, so nothing from an earlier view
	// remains in them.
	terrain->ResetVisibleLists();
	sphereTests = 0;
	if ( nodes == nullptr ) {
		return;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		subQuadTrees[i].GetVisiblePatches().ClearNodes();
	}
	for ( uint32_t n = 0; n < 4; n++ ) {
		CullNode( n, frustum, false );
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		Q_List<Q_TerrainPatch> &list = subQuadTrees[i].GetVisiblePatches();
		// A tile's sphere can touch the view while none of its patches do; such a tile gets no
		// draw node.
		if ( list.IsEmpty() ) {
			continue;
		}
		if ( list.GetCount() > 1 ) {
			list.Sort( 1 );
		}
		// Draw nodes are added in row-major tile order after culling, whatever order the tree
		// visited the tiles in.
		terrain->AddDrawNode( subQuadTrees[i] );
	}
}

/*
================
Q_TerrainQuadTree::RefreshPatchAtVertex
================
*/
void Q_TerrainQuadTree::RefreshPatchAtVertex( uint32_t column, uint32_t row ) {
	if ( subQuadTrees == nullptr ) {
		return;
	}
	const uint32_t j = column / width;
	const uint32_t i = row / height;
	// A vertex on the far edge can fall past the last tile: with 64 cells and tiles of 32, column
	// 64 gives tile 2 of 2 and is ignored.
	if ( j >= across || i >= down ) {
		return;
	}
	Q_TerrainSubQuadTree &sub = subQuadTrees[i * across + j];
	// RefreshPatchAt expects cells counted from the tile's corner, so the origin is subtracted.
	sub.RefreshPatchAt( column - sub.GetOriginX(), row - sub.GetOriginY() );
}
