/*
 * Moves the one embedded terrain between a free list and an active list: Init makes it available,
 * Take activates it, DrawAll draws what is active, and Release frees its contents before the next
 * Take.
 */
#include "terrain/Q_TerrainList.h"

Q_TerrainList g_TerrainList;

/*
================
Q_TerrainList::Q_TerrainList
================
*/
Q_TerrainList::Q_TerrainList() : terrainSets( nullptr ) {}

Q_TerrainList::~Q_TerrainList() {
	Clear();
}

bool Q_TerrainList::Init( Q_ArchiveHandle archive ) {
	// Clearing first keeps a repeated Init from listing the same terrain twice.
	Clear();
	freeList.Append( &terrain );
	terrainSets = archive;
	terrain.SetTerrainSetsArchive( archive );
	return true;
}

/*
================
Q_TerrainList::Clear

Active terrains are freed; both lists give up their node blocks.
================
*/
void Q_TerrainList::Clear() {
	while ( Q_Terrain *t = active.PopFront() ) {
		t->Free();
	}
	active.RemoveAll();
	freeList.RemoveAll();
	terrainSets = nullptr;
	terrain.SetTerrainSetsArchive( nullptr );
}

Q_TerrainList::Node *Q_TerrainList::Take() {
	Q_Terrain *t = freeList.GetHead();
	if ( t == nullptr ) {
		return nullptr;
	}
	freeList.PopFront();
	return active.Append( t );
}

void Q_TerrainList::Release( Node *node ) {
	// The terrain is read out before Remove, because the node must not be used afterwards.
	Q_Terrain *t = Q_List<Q_Terrain>::GetNodeData( node );
	if ( t == nullptr ) {
		return;
	}
	t->Free();
	active.Remove( node );
	freeList.Append( t );
}

void Q_TerrainList::DrawAll() {
	for ( Node *n = active.GetHeadNode(); n != nullptr; n = n->next ) {
		n->data->DrawStaticMeshes();
	}
}
