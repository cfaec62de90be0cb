// Vertex weights: a "0QWT" chunk file read from memory, then every range and entry checked.

#include "base/Q_File.h"
#include "render/modeldata/Q_VertexWeights.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	Q_File file;
	if ( !file.OpenMemory( data, static_cast<unsigned int>( size ), false ) ) {
		return 0;
	}
	Q_VertexWeights weights;
	if ( !weights.ReadChunk( file ) ) {
		return 0;
	}
	for ( uint32_t p = 0; p < weights.GetPositionCount(); p++ ) {
		const Q_WeightRange &r = weights.GetRanges()[p];
		for ( uint32_t i = 0; i < r.count; i++ ) {
			const Q_WeightEntry &e = weights.GetEntries()[r.first + i];
			if ( e.bone < 0 || static_cast<uint32_t>( e.bone ) >= weights.GetBoneCount() ) {
				abort();
			}
		}
	}
	return 0;
}
