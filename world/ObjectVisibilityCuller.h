#ifndef WORLD_OBJECTVISIBILITYCULLER_H
#define WORLD_OBJECTVISIBILITYCULLER_H

#include <cstdint>

#include "base/Q_List.h"
#include "base/Q_Vector.h"

class BaseObject;
class Q_Frustum;

/*
===============================================================================

	ObjectVisibilityCuller

	Decides once per drawn frame which objects lie in the camera's view. Each
	object is filed in one cell of a square grid of 4^n cells over the level
	(by the centre of its culling box, clamped into the grid); a quadtree of
	bounding spheres over the cells, stored as an array without its root
	(the children of node k are 4k + 4 to 4k + 7), is walked against the view
	frustum. Bounds are recomputed only for nodes queued since the last
	frame. The visible objects land in one list per kind's slot.

	Everything here is presentation: the simulation never reads a list, a
	cell or a visible bit.

===============================================================================
*/

// Marks a visible object of one kind and returns what that kind's list holds (the object, or the decal or
// light it is part of). The kinds' managers fill the table; a kind without a hook lists the object only.
typedef void *( *CullerVisibleHook )( BaseObject *object );

static constexpr uint32_t CULLER_NUM_KINDS = 9;
static constexpr uint32_t CULLER_NUM_SLOTS = 10;

extern CullerVisibleHook g_CullerVisibleHooks[CULLER_NUM_KINDS];

// The current camera's view frustum, set when the camera is set; null: nothing is in view.
extern const Q_Frustum *g_ViewFrustum;

class ObjectVisibilityCuller {
public:
	struct Node {
		Q_Vector center;
		float	 radius; // 0: empty
		int32_t	 index;
	};

	ObjectVisibilityCuller();
	~ObjectVisibilityCuller();
	ObjectVisibilityCuller( const ObjectVisibilityCuller & ) = delete;
	ObjectVisibilityCuller &operator=( const ObjectVisibilityCuller & ) = delete;

	// Builds a grid of 4^levels cells over worldWidth x worldDepth and its tree; false for
	// levels outside 1 to 7.
	bool Init( float worldWidth, float worldDepth, uint32_t levels );
	// Frees the arrays and empties the queue and the lists.
	void Release();
	bool IsInitialised() const { return nodes != nullptr; }

	// Files a new or re-enabled object in the cell of its culling-box centre.
	void AddObject( BaseObject *object );
	// Re-files a filed object after it moved or changed size.
	void MoveObject( BaseObject *object );
	// Unfiles an object; nothing when the culler is not set up.
	void RemoveObject( BaseObject *object );

	// Recomputes the queued bounds.
	void UpdateBounds();
	// Fills the visible lists against g_ViewFrustum.
	void BuildVisibleSet();

	// The cell of a world point, column and row clamped into the grid.
	uint32_t	  GetCellOfPoint( float x, float y ) const;
	Q_List<void> &GetVisibleList( uint32_t slot ) { return visible[slot]; }
	uint32_t	  GetCellCount() const { return cellCount; }
	uint32_t	  GetCellsAcross() const { return cellsAcross; }
	uint32_t	  GetNodeCount() const { return nodeCount; }
	uint32_t	  GetFirstLeaf() const { return firstLeaf; }
	uint32_t	  GetDirtyWordCount() const { return dirtyWordCount; }
	uint32_t	  GetQueuedCount() const { return dirtyQueue.GetCount(); }
	const Node	 &GetNode( uint32_t index ) const { return nodes[index]; }
	uint32_t	  GetLeafOfCell( uint32_t cell ) const { return cellToNode[cell]; }
	uint32_t	  GetCellOfLeaf( uint32_t leaf ) const { return leafToCell[leaf - firstLeaf]; }
	BaseObject	 *GetCellHead( uint32_t cell ) const { return cellHeads[cell]; }
	bool		  IsDirty( uint32_t node ) const { return ( dirtyBits[node >> 5] >> ( node & 31 ) ) & 1u; }
	// Per-object view tests of the last BuildVisibleSet.
	uint32_t	  GetObjectTests() const { return objectTests; }
	// Spheres recomputed by the last UpdateBounds.
	uint32_t	  GetRecomputedCount() const { return recomputed; }

private:
	Q_List<void> visible[CULLER_NUM_SLOTS];
	float		 cellWidth;
	float		 cellDepth;
	uint32_t	 cellsAcross;
	uint32_t	 cellsDown;
	uint32_t	 cellCount;
	uint32_t	 nodeCount;
	uint32_t	 dirtyWordCount;
	uint32_t	 firstLeaf;
	uint32_t	 levelCount;
	BaseObject **cellHeads;
	Node		*nodes;
	uint16_t	*cellToNode;
	uint16_t	*leafToCell;
	uint32_t	*dirtyBits;
	Q_List<Node> dirtyQueue;
	uint32_t	 objectTests;
	uint32_t	 recomputed;

	void	 Split( uint32_t treePosition, uint32_t firstColumn, uint32_t lastColumn, uint32_t firstRow,
					uint32_t lastRow );
	uint32_t GetCellOfObject( const BaseObject *object ) const;
	void	 MarkDirty( uint32_t node );
	void	 FileObject( BaseObject *object, uint32_t cell );
	void	 GridRemoveObject( uint32_t cell, BaseObject *object );
	bool	 ComputeSphere( Node &node ) const;
	void	 AddCell( uint32_t cell );
	void	 AddVisible( BaseObject *object );
	void	 Visit( uint32_t node, uint32_t levelsBelow );
};

// The main culler, and the second one of the map objects whose type marks them for it.
extern ObjectVisibilityCuller g_ObjectVisibilityCuller;
extern ObjectVisibilityCuller g_SecondaryObjectCuller;

#endif
