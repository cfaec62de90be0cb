#ifndef TERRAIN_Q_TERRAINQUADTREE_H
#define TERRAIN_Q_TERRAINQUADTREE_H

#include <cstdint>

#include "base/Q_BitArray.h"
#include "base/Q_List.h"
#include "base/Q_Vector.h"
#include "render/device/Q_VertexBuffer.h"
#include "terrain/Q_TerrainChannels.h"

class Q_Frustum;
class Q_Terrain;
class Q_TerrainSubQuadTree;

/*
===============================================================================

	Terrain culling trees

	Quadtrees stored as arrays: nodes 0 to 3 are the roots and the children of
	node n are 4n + 4 to 4n + 7. Each node has a bounding sphere (radius 0: no
	bounds, culled untested) and an entry of an item index and flags. The
	terrain tree's leaves are sub-quadtrees; a sub-quadtree's leaves are
	patches, the squares of patch-size cells that are drawn. Everything here
	is presentation: nothing the simulation reads comes from these trees.

===============================================================================
*/

struct Q_TerrainTreeNode {
	enum {
		FLAG_INTERIOR = 1,
		FLAG_EMPTY = 2
	};
	int32_t item; // sub-quadtree or patch index, -1 none
	uint8_t flags;
};

// Grows the node count of an implicit four-root tree until its leaves reach the wanted count; false
// (counts untouched) past 4^10 leaves, the largest tree the terrain builds.
bool TerrainTreeCounts( uint64_t wanted, uint32_t &nodeCount, uint32_t &leafCount );
// The square tree over a grid of cells cut into blocks (the last row and column may be partial): the blocks
// across and down, the node and leaf counts over the longer side, and the side of the leaf grid. False (and
// no blocks) when the tree would be too large.
bool TerrainTreeBlocks( uint32_t cellsAcross, uint32_t cellsDown, uint32_t blockAcross, uint32_t blockDown,
						uint32_t &across, uint32_t &down, uint32_t &nodeCount, uint32_t &leafCount, uint32_t &leafSide );
// Lays the nodes of that tree out over its leaf grid: interior nodes below interiorCount, leaves on a block
// (item x + y x across) or empty.
void LayOutTerrainTree( Q_TerrainTreeNode *nodes, uint32_t interiorCount, uint32_t across, uint32_t down, uint32_t leafSide );
// A node's sphere from its four children c..c+3 (c = 4n + 4): child 0 with child `first`, child `second`
// with child 3, then the two results (sub-quadtrees and whole trees pair their children differently).
void MergeChildSpheres( Q_Vector *centers, float *radii, uint32_t node, uint32_t first, uint32_t second );
// The whole tree's sphere from the four roots: 0 with 1, 2 with 3, then the two results.
void MergeRootSpheres( const Q_Vector *centers, const float *radii, Q_Vector &center, float &radius );

/*
===============================================================================

	Q_TerrainPatch

	One drawn square of a sub-quadtree: where its triangles lie in the
	sub-quadtree's index buffer and the texture every stage of every terrain
	material uses on it (textures are not owned: the channels hold them).

===============================================================================
*/

class Q_TerrainPatch {
public:
	static const uint32_t MATERIALS = 10;	 // the terrain's material slots
	static const uint32_t INLINE_STAGES = 4; // stage textures kept in the patch itself

	Q_TerrainPatch();
	~Q_TerrainPatch();
	Q_TerrainPatch( const Q_TerrainPatch & ) = delete;
	Q_TerrainPatch &operator=( const Q_TerrainPatch & ) = delete;

	// Reads the texture lists at the patch's first cell; false when they cannot be allocated.
	bool Init( Q_TerrainSubQuadTree *owner, uint32_t localX, uint32_t localY );
	void Free();
	// Re-reads every stage's texture, rebuilding the lists when the materials changed shape.
	void RefreshTextures();
	// Ignores a material or stage beyond the lists.
	void SetTexture( uint32_t material, uint32_t stage, Q_TerrainTexture texture );

	Q_TerrainTexture GetTexture( uint32_t material, uint32_t stage ) const;
	uint32_t		 GetMaterialCount() const { return materialCount; }
	uint32_t		 GetStageCount( uint32_t material ) const { return stageCounts[material]; }
	bool			 IsMaterialComplete( uint32_t material ) const { return complete.GetBit( material ); }
	uint32_t		 GetLocalX() const { return localX; }
	uint32_t		 GetLocalY() const { return localY; }
	uint32_t		 GetOriginColumn() const;
	uint32_t		 GetOriginRow() const;
	uint32_t		 GetFirstIndex() const { return firstIndex; }
	uint32_t		 GetTriangleCount() const { return triangleCount; }
	void			 SetIndexRange( uint32_t first, uint32_t triangles ) {
					firstIndex = first;
					triangleCount = triangles;
	}
	Q_TerrainSubQuadTree *GetSubQuadTree() const { return owner; }

	// Stage-wise texture comparisons against a patch of the same shape, material by material and
	// stage by stage (the stages lie in that order in one array); the orders of the visible-list sort.
	bool DiffersInEveryStage( const Q_TerrainPatch &other ) const {
		const uint32_t			n = stageTotal < other.stageTotal ? stageTotal : other.stageTotal;
		const Q_TerrainTexture *a = Stages();
		const Q_TerrainTexture *b = other.Stages();
		for ( uint32_t i = 0; i < n; i++ ) {
			if ( a[i] == b[i] ) {
				return false;
			}
		}
		return true;
	}
	bool GreaterInEveryStage( const Q_TerrainPatch &other ) const {
		const uint32_t			n = stageTotal < other.stageTotal ? stageTotal : other.stageTotal;
		const Q_TerrainTexture *a = Stages();
		const Q_TerrainTexture *b = other.Stages();
		for ( uint32_t i = 0; i < n; i++ ) {
			if ( !( reinterpret_cast<uintptr_t>( a[i] ) > reinterpret_cast<uintptr_t>( b[i] ) ) ) {
				return false;
			}
		}
		return true;
	}
	bool LessInEveryStage( const Q_TerrainPatch &other ) const {
		const uint32_t			n = stageTotal < other.stageTotal ? stageTotal : other.stageTotal;
		const Q_TerrainTexture *a = Stages();
		const Q_TerrainTexture *b = other.Stages();
		for ( uint32_t i = 0; i < n; i++ ) {
			if ( !( reinterpret_cast<uintptr_t>( a[i] ) < reinterpret_cast<uintptr_t>( b[i] ) ) ) {
				return false;
			}
		}
		return true;
	}

	// Free for the grass renderer to hang its per-patch state on; the patch never reads it.
	void *userSlot;

private:
	// The stage textures without a load of the pointer when they are inline.
	const Q_TerrainTexture *Stages() const { return stageTotal <= INLINE_STAGES ? inlineTextures : textures; }
	bool					ReadTextures();
	void					StoreTextures();
	uint32_t				FirstStage( uint32_t material ) const;

	// What the sort compares comes first, on one cache line.
	Q_TerrainTexture	 *textures; // every material's stages in turn: the inline array or an owned one
	uint32_t			  stageTotal;
	uint32_t			  materialCount;
	Q_TerrainTexture	  inlineTextures[INLINE_STAGES];
	uint32_t			  stageCounts[MATERIALS];
	uint32_t			  localX;
	uint32_t			  localY;
	uint32_t			  firstIndex;
	uint32_t			  triangleCount;
	Q_TerrainSubQuadTree *owner;
	Q_BitArray			  complete;
};

// The visible lists sort patches by their own comparisons.
template <>
struct Q_KeyOrder<Q_TerrainPatch> {
	static bool Before( const Q_TerrainPatch &a, const Q_TerrainPatch &b, bool ascending ) {
		return ascending ? a.LessInEveryStage( b ) : a.GreaterInEveryStage( b );
	}
	static bool Differ( const Q_TerrainPatch &a, const Q_TerrainPatch &b ) { return a.DiffersInEveryStage( b ); }
};

/*
===============================================================================

	Q_TerrainSubQuadTree

	A rectangle of the terrain (the nominal size, narrower in the last column
	and row) with its own tree over its patches, its static buffers and the
	list of its patches that the last cull found visible.

===============================================================================
*/

class Q_TerrainSubQuadTree {
public:
	enum {
		STREAM_POSITION = 0,
		STREAM_DIFFUSE = 1,
		STREAM_SPECULAR = 2,
		STREAM_TEXTURE = 3,
		STREAM_COUNT = 4
	};

	Q_TerrainSubQuadTree();
	~Q_TerrainSubQuadTree();
	Q_TerrainSubQuadTree( const Q_TerrainSubQuadTree & ) = delete;
	Q_TerrainSubQuadTree &operator=( const Q_TerrainSubQuadTree & ) = delete;

	// Builds the patch tree and its bounds; false on a failed allocation.
	bool	Init( Q_Terrain *terrain, uint32_t originX, uint32_t originY, uint32_t width, uint32_t height );
	void	Free();
	void	ComputeBounds();
	// Empties the visible list, then culls the four roots into it and the terrain's lists.
	void	Cull( const Q_Frustum &frustum, bool fullyInside );
	// The patch index at a local cell, -1 when none.
	int32_t FindPatch( uint32_t column, uint32_t row ) const;
	void	RefreshPatchAt( uint32_t column, uint32_t row );

	// Static meshes: every buffer made again and filled; false at the first buffer that fails.
	bool CreateBuffers();
	void ReleaseBuffers();
	void UpdateStaticMeshes();
	void RefreshDiffuse();
	void RefreshSpecular();
	// Rewrites the specular stream only when the terrain's secondary colours moved on since it was written.
	void RefreshSpecularIfChanged();

	Q_Terrain				*GetTerrain() const { return terrain; }
	uint32_t				 GetOriginX() const { return originX; }
	uint32_t				 GetOriginY() const { return originY; }
	uint32_t				 GetWidth() const { return width; }
	uint32_t				 GetHeight() const { return height; }
	uint32_t				 GetPatchesAcross() const { return patchesAcross; }
	uint32_t				 GetPatchesDown() const { return patchesDown; }
	uint32_t				 GetNodeCount() const { return nodeCount; }
	uint32_t				 GetLeafCount() const { return leafCount; }
	uint32_t				 GetPatchCount() const { return patchCount; }
	Q_TerrainPatch			&GetPatch( uint32_t index ) { return patches[index]; }
	const Q_TerrainPatch	&GetPatch( uint32_t index ) const { return patches[index]; }
	const Q_TerrainTreeNode &GetNode( uint32_t index ) const { return nodes[index]; }
	const Q_Vector			&GetCenter() const { return center; }
	float					 GetRadius() const { return radius; }
	float					 GetMinimumHeight() const { return minimumHeight; }
	float					 GetMaximumHeight() const { return maximumHeight; }
	Q_List<Q_TerrainPatch>	&GetVisiblePatches() { return visible; }
	HQVERTEXBUFFER			 GetVertexBuffer( int stream ) const { return streams[stream]; }
	HQINDEXBUFFER			 GetIndexBuffer() const { return indexBuffer; }
	// The terrain's secondary revision the specular stream was last written at (0: never).
	uint32_t				 GetSpecularRevision() const { return specularRevision; }

private:
	void BuildNode( uint32_t node, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1 );
	bool BoundNode( uint32_t node );
	void BoundPatch( uint32_t node, Q_TerrainPatch &patch );
	void CullNode( uint32_t node, const Q_Frustum &frustum, bool fullyInside );
	template <class Visit>
	void WalkPatchVertices( Visit visit ) const;
	void WriteColorStream( int stream, bool primary );

	Q_Terrain			  *terrain;
	uint32_t			   originX;
	uint32_t			   originY;
	uint32_t			   width;
	uint32_t			   height;
	uint32_t			   patchWidth;
	uint32_t			   patchHeight;
	uint32_t			   patchesAcross;
	uint32_t			   patchesDown;
	uint32_t			   verticesPerPatch;
	float				   inversePatchWidth;
	float				   inversePatchHeight;
	uint32_t			   nodeCount;
	uint32_t			   leafCount;
	uint32_t			   patchSlots;
	uint32_t			   interiorCount;
	uint32_t			   patchCount;
	Q_Vector			  *nodeCenters;
	float				  *nodeRadii;
	Q_Vector			   center;
	float				   radius;
	Q_TerrainTreeNode	  *nodes;
	Q_TerrainPatch		  *patches;
	Q_Vector			  *scratch;
	float				   minimumHeight;
	float				   maximumHeight;
	HQVERTEXBUFFER		   streams[STREAM_COUNT];
	HQINDEXBUFFER		   indexBuffer;
	uint32_t			   specularRevision = 0;
	Q_List<Q_TerrainPatch> visible;
};

/*
===============================================================================

	Q_TerrainQuadTree

	The terrain cut into sub-quadtrees of the tile size, row-major, with a
	tree of their spheres. The terrain's visibility pass rebuilds the visible
	lists from it against the view frustum.

===============================================================================
*/

class Q_TerrainQuadTree {
public:
	Q_TerrainQuadTree();
	~Q_TerrainQuadTree();
	Q_TerrainQuadTree( const Q_TerrainQuadTree & ) = delete;
	Q_TerrainQuadTree &operator=( const Q_TerrainQuadTree & ) = delete;

	// Builds every sub-quadtree and the bounds; false on a failed allocation.
	bool Init( Q_Terrain *terrain, uint32_t width, uint32_t height );
	void Free();
	// Empties every sub-quadtree's list and the terrain's lists, culls, sorts and files the draw nodes.
	void RebuildVisibleLists( const Q_Frustum &frustum );
	// The patch holding the vertex re-reads its textures; nothing outside every sub-quadtree.
	void RefreshPatchAtVertex( uint32_t column, uint32_t row );

	uint32_t					GetSubQuadTreesAcross() const { return across; }
	uint32_t					GetSubQuadTreesDown() const { return down; }
	uint32_t					GetSubQuadTreeCount() const { return count; }
	uint32_t					GetNodeCount() const { return nodeCount; }
	uint32_t					GetLeafCount() const { return leafCount; }
	Q_TerrainSubQuadTree	   &GetSubQuadTree( uint32_t index ) { return subQuadTrees[index]; }
	const Q_TerrainSubQuadTree &GetSubQuadTree( uint32_t index ) const { return subQuadTrees[index]; }
	const Q_TerrainTreeNode	   &GetNode( uint32_t index ) const { return nodes[index]; }
	const Q_Vector			   &GetRootCenter() const { return rootCenter; }
	float						GetRootRadius() const { return rootRadius; }
	// Sphere tests of the last rebuild, over both levels of trees.
	uint32_t					GetSphereTestCount() const { return sphereTests; }
	void						CountSphereTest() { sphereTests++; }

private:
	bool BoundNode( uint32_t node );
	void CullNode( uint32_t node, const Q_Frustum &frustum, bool fullyInside );

	Q_Terrain			 *terrain;
	uint32_t			  width;
	uint32_t			  height;
	float				  inverseWidth;
	float				  inverseHeight;
	uint32_t			  across;
	uint32_t			  down;
	uint32_t			  nodeCount;
	uint32_t			  leafCount;
	uint32_t			  count;
	uint32_t			  interiorCount;
	uint32_t			  leafSide;
	Q_Vector			 *nodeCenters;
	float				 *nodeRadii;
	Q_Vector			  rootCenter;
	float				  rootRadius;
	Q_TerrainTreeNode	 *nodes;
	Q_TerrainSubQuadTree *subQuadTrees;
	uint32_t			  sphereTests;
};

#endif
