/*
 * Declares the three levels of the water culling structure: the surface tree, the block trees in
 * its leaves and the patches in theirs. Ownership runs downward, each level deleting the arrays of
 * the one below, while the pointers to Q_Water and to a patch's block are borrowed and must
 * outlive their use. Q_WaterQuadTree::Init builds all levels in one go, after which CullNode can
 * be called. The accessors that take an index do not check it.
 */
#ifndef TERRAIN_Q_WATERQUADTREE_H
#define TERRAIN_Q_WATERQUADTREE_H

#include <cstdint>

#include "base/Q_List.h"
#include "base/Q_Vector.h"
#include "terrain/Q_TerrainChannels.h"
#include "terrain/Q_TerrainQuadTree.h"

class Q_Frustum;
class Q_Water;
class Q_WaterSubQuadTree;

/*
===============================================================================

	Water culling trees

	The terrain's node layout (four roots, children of n at 4n + 4 to 4n + 7)
	over blocks of the water, each a tree over its patches. A patch keys the
	drawing batches by the textures of the water's unshared channels at its
	first vertex; a patch without a wet cell is never listed.

===============================================================================
*/

class Q_WaterPatch {
public:
	Q_WaterPatch();
	~Q_WaterPatch();
	// A patch deletes its key array, so a member-wise copy would delete the same array twice.
	Q_WaterPatch( const Q_WaterPatch & ) = delete;
	Q_WaterPatch &operator=( const Q_WaterPatch & ) = delete;

	// Positions are in cells relative to the block. Frees the old state first; false when the keys
	// cannot be allocated.
	bool Init( Q_WaterSubQuadTree *owner, uint32_t localX, uint32_t localY );
	void Free();
	// Nothing for a shared channel; otherwise the key of that channel.
	void SetKey( uint32_t channel, Q_TerrainTexture texture );

	uint32_t			GetLocalX() const { return localX; }
	uint32_t			GetLocalY() const { return localY; }
	uint32_t			GetOriginColumn() const;
	uint32_t			GetOriginRow() const;
	Q_WaterSubQuadTree *GetSubQuadTree() const { return owner; }
	bool				IsAllDry() const { return allDry != 0; }
	void				SetAllDry( bool dry ) { allDry = dry ? 1 : 0; }
	uint32_t			GetKeyCount() const { return keyCount; }
	// Requires k below GetKeyCount; k counts unshared channels only, so it is not a channel
	// number.
	Q_TerrainTexture	GetKey( uint32_t k ) const { return keys[k]; }

	// Key-wise comparisons, as unsigned words in key order.
	bool HasSameKeys( const Q_WaterPatch &other ) const;
	bool DiffersInEveryKey( const Q_WaterPatch &other ) const;
	bool GreaterInEveryKey( const Q_WaterPatch &other ) const;
	bool LessInEveryKey( const Q_WaterPatch &other ) const;

private:
	// Owned; null when the water has no unshared channel.
	Q_TerrainTexture   *keys;
	uint32_t			keyCount;
	uint32_t			localX;
	uint32_t			localY;
	// Borrowed; supplies the block origin and the water, so SetKey and the origin getters need it
	// set.
	Q_WaterSubQuadTree *owner;
	uint8_t				allDry;
};

// Supplies the ordering for patches by key. One patch comes before another only when all its keys
// do, so (1, 5) and (2, 3) come before each other in neither direction.
template <>
struct Q_KeyOrder<Q_WaterPatch> {
	static bool Before( const Q_WaterPatch &a, const Q_WaterPatch &b, bool ascending ) {
		return ascending ? a.LessInEveryKey( b ) : a.GreaterInEveryKey( b );
	}
	static bool Differ( const Q_WaterPatch &a, const Q_WaterPatch &b ) { return a.DiffersInEveryKey( b ); }
};

class Q_WaterSubQuadTree {
public:
	Q_WaterSubQuadTree();
	~Q_WaterSubQuadTree();
	// Besides owning raw arrays, a block is pointed to by its patches, so it has to stay at one
	// address.
	Q_WaterSubQuadTree( const Q_WaterSubQuadTree & ) = delete;
	Q_WaterSubQuadTree &operator=( const Q_WaterSubQuadTree & ) = delete;

	// Origin and size are in grid cells; the size is the block's real one, which may be smaller
	// than the nominal block at the far edges.
	bool Init( Q_Water *water, uint32_t originX, uint32_t originY, uint32_t width, uint32_t height );
	void Free();
	// Recomputes spheres, height range, patch keys and dry flags from the water's current vertices
	// and channels. Needs the nodes and patches that Init builds.
	bool ComputeBounds();
	// Appends the visible wet patches to the water's visible list.
	void Cull( const Q_Frustum &frustum, bool fullyInside );

	Q_Water		   *GetWater() const { return water; }
	uint32_t		GetOriginX() const { return originX; }
	uint32_t		GetOriginY() const { return originY; }
	uint32_t		GetWidth() const { return width; }
	uint32_t		GetHeight() const { return height; }
	uint32_t		GetPatchesAcross() const { return patchesAcross; }
	uint32_t		GetPatchesDown() const { return patchesDown; }
	uint32_t		GetLeafCount() const { return leafCount; }
	uint32_t		GetPatchCount() const { return patchCount; }
	// Patches are numbered in the depth-first order of the tree, not row by row; i must be below
	// GetPatchCount.
	Q_WaterPatch   &GetPatch( uint32_t i ) { return patches[i]; }
	const Q_Vector &GetCenter() const { return center; }
	float			GetRadius() const { return radius; }
	float			GetMinimumHeight() const { return minimumHeight; }
	float			GetMaximumHeight() const { return maximumHeight; }

private:
	void BuildNode( uint32_t node, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1 );
	void BoundNode( uint32_t node );
	void BoundPatch( uint32_t node, Q_WaterPatch &patch );
	void CullNode( uint32_t node, const Q_Frustum &frustum, bool fullyInside );

	Q_Water			  *water;
	uint32_t		   originX;
	uint32_t		   originY;
	uint32_t		   width;
	uint32_t		   height;
	uint32_t		   patchCellsAcross;
	uint32_t		   patchCellsDown;
	float			   inversePatchCellsAcross;
	float			   inversePatchCellsDown;
	uint32_t		   patchesAcross;
	uint32_t		   patchesDown;
	uint32_t		   verticesPerPatch;
	uint32_t		   nodeCount;
	uint32_t		   leafCount;
	uint32_t		   patchSlots;
	uint32_t		   interiorCount;
	// Patches in use, at most leafCount; the rest of the patches array stays unset.
	uint32_t		   patchCount;
	// Indexed by node number, in step with nodeRadii and nodes.
	Q_Vector		  *nodeCenters;
	float			  *nodeRadii;
	Q_Vector		   center;
	float			   radius;
	Q_TerrainTreeNode *nodes;
	Q_WaterPatch	  *patches;
	// Room for one patch's vertices, reused by BoundPatch for each patch in turn.
	Q_Vector		  *scratch;
	// Range of the vertex heights themselves, without the margin of 2 that the spheres include.
	float			   minimumHeight;
	float			   maximumHeight;
	uint32_t		   nextPatch;
};

class Q_WaterQuadTree {
public:
	Q_WaterQuadTree();
	~Q_WaterQuadTree();
	Q_WaterQuadTree( const Q_WaterQuadTree & ) = delete;
	Q_WaterQuadTree &operator=( const Q_WaterQuadTree & ) = delete;

	bool Init( Q_Water *water );
	void Free();
	void CullNode( uint32_t node, const Q_Frustum &frustum, bool fullyInside );
	// Nodes are allocated by Init and deleted by Free, so their presence marks a built tree.
	bool IsBuilt() const { return nodes != nullptr; }

	uint32_t				  GetBlocksAcross() const { return blocksAcross; }
	uint32_t				  GetBlocksDown() const { return blocksDown; }
	uint32_t				  GetBlockCount() const { return blockCount; }
	uint32_t				  GetNodeCount() const { return nodeCount; }
	uint32_t				  GetLeafCount() const { return leafCount; }
	// Row-major: the block in column j of row i is at i * GetBlocksAcross() + j.
	Q_WaterSubQuadTree		 &GetSubQuadTree( uint32_t i ) { return subQuadTrees[i]; }
	const Q_WaterSubQuadTree &GetSubQuadTree( uint32_t i ) const { return subQuadTrees[i]; }
	const Q_Vector			 &GetRootCenter() const { return rootCenter; }
	float					  GetRootRadius() const { return rootRadius; }

private:
	void BoundNode( uint32_t node );

	Q_Water			   *water;
	uint32_t			blockCellsAcross;
	uint32_t			blockCellsDown;
	float				inverseBlockCellsAcross;
	float				inverseBlockCellsDown;
	uint32_t			blocksAcross;
	uint32_t			blocksDown;
	uint32_t			nodeCount;
	uint32_t			leafCount;
	uint32_t			blockCount;
	// Nodes below this index have children; those from it up are leaves, each either empty or
	// naming a block.
	uint32_t			interiorCount;
	uint32_t			leafSide;
	Q_Vector		   *nodeCenters;
	float			   *nodeRadii;
	Q_Vector			rootCenter;
	float				rootRadius;
	Q_TerrainTreeNode  *nodes;
	Q_WaterSubQuadTree *subQuadTrees;
};

#endif
