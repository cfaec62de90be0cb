// Meshes: a "0QMS" chunk file read from memory, then its faces, bounds and frame values walked.

#include "base/Q_File.h"
#include "render/modeldata/Q_Mesh.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return 0;
	}
	Q_Mesh mesh;
	if ( !mesh.Load( file ) ) {
		// A refused file is an ordinary outcome; the abort is for a failed load that leaves the
		// mesh marked loaded or still holding vertices.
		if ( mesh.IsLoaded() || mesh.GetVertexCount() != 0 ) {
			abort();
		}
		return 0;
	}
	Q_Vector min, max;
	mesh.GetBounds( min, max );
	mesh.BuildFaces();
	float sum = 0.0f;
	for ( uint32_t k = 0; k < mesh.GetAnimationCount() && k < 4; k++ ) {
		const Q_MeshAnimation *a = mesh.GetAnimation( k );
		for ( uint32_t f = 0; f < a->keyCount && f < 8; f++ ) {
			for ( uint32_t c = 0; c < MESH_COMPONENT_COUNT; c++ ) {
				const Q_MeshValues &v = mesh.GetFrameValues( k, c, f );
				// A component may have no vectors for a frame, so the first is read only when
				// there is one.
				if ( !v.vectors.empty() ) {
					sum += v.vectors[0].x;
				}
			}
		}
	}
	const Q_MeshComponent &p = mesh.GetComponent( MESH_POSITIONS );
	// The usage lists lie end to end, so at is never reset between positions: counts of 2 and 3
	// take entries 0-1, then 2-4.
	for ( uint32_t u = 0, at = 0; u < p.uniqueCount; u++ ) {
		for ( uint32_t i = 0; i < p.usageCounts[u]; i++, at++ ) {
			if ( p.usageList[at] < 0 || p.usageList[at] >= mesh.GetVertexCount() ) {
				abort();
			}
		}
	}
	return sum == 12345.0f ? 1 : 0;
}
