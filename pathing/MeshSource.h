#ifndef PATHING_MESHSOURCE_H
#define PATHING_MESHSOURCE_H

#include "pathing/data/CollisionMesh.h"

class Q_Mesh;

// The triangles of a model mesh as the collision code reads them: each face's per-triangle value as its flag word,
// its three vertex indices, the positions' vertex map as the remap table, the unique positions and the mesh's box.
// False (out empty) for a mesh that is not loaded or has no faces.
bool CollisionMeshSourceFromMesh( const Q_Mesh &mesh, CollisionMeshSource &out );

#endif
