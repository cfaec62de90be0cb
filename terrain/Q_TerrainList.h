#ifndef TERRAIN_Q_TERRAINLIST_H
#define TERRAIN_Q_TERRAINLIST_H

#include "base/Q_File.h"
#include "base/Q_List.h"
#include "terrain/Q_Terrain.h"

/*
===============================================================================

	Q_TerrainList

	The pool of the one terrain the game ever holds, built at start-up so a
	level load never allocates it. A taken terrain is known by its node in
	the active list; releasing the node frees the terrain and returns it to
	the free list. Clear frees whatever is active and forgets the archive.

===============================================================================
*/

class Q_TerrainList {
public:
	typedef Q_List<Q_Terrain>::Node Node;

	Q_TerrainList();
	~Q_TerrainList();
	Q_TerrainList( const Q_TerrainList & ) = delete;
	Q_TerrainList &operator=( const Q_TerrainList & ) = delete;

	// Clears, then puts the terrain on the free list with the terrain-sets archive; always true.
	bool  Init( Q_ArchiveHandle terrainSets );
	void  Clear();
	// The terrain's active node, or null when it is taken already.
	Node *Take();
	// Frees the node's terrain and gives it back; nothing for null.
	void  Release( Node *node );
	// Every active terrain's static meshes, in list order.
	void  DrawAll();

	Q_List<Q_Terrain> &GetActive() { return active; }
	Q_ArchiveHandle	   GetTerrainSets() const { return terrainSets; }

private:
	Q_Terrain		  terrain;
	Q_List<Q_Terrain> freeList;
	Q_List<Q_Terrain> active;
	Q_ArchiveHandle	  terrainSets;
};

extern Q_TerrainList g_TerrainList;

#endif
