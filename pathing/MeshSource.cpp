/*
 * Converts a loaded model mesh's triangles, vertex map, positions and bounds into the form the
 * collision code takes.
 */
#include "pathing/MeshSource.h"

#include "render/modeldata/Q_Mesh.h"

/*
================
CollisionMeshSourceFromMesh
================
*/
bool CollisionMeshSourceFromMesh( const Q_Mesh &mesh, CollisionMeshSource &out ) {
	// Cleared before the test, so a refused mesh leaves nothing behind from an earlier use of out.
	out = CollisionMeshSource();
	const Q_MeshFace *faces = mesh.GetFaces();
	if ( !mesh.IsLoaded() || faces == nullptr ) {
		return false;
	}
	for ( uint32_t i = 0; i < mesh.GetTriangleCount(); i++ ) {
		CollisionMeshFace face;
		face.flags = static_cast<uint32_t>( faces[i].value );
		for ( int32_t k = 0; k < 3; k++ ) {
			face.vertices[k] = faces[i].vertices[k];
		}
		out.faces.push_back( face );
	}
	const Q_MeshComponent &positions = mesh.GetComponent( MESH_POSITIONS );
	out.remap = positions.vertexMap;
	out.positions = positions.values.vectors;
	mesh.GetBounds( out.boundsMin, out.boundsMax );
	return true;
}
