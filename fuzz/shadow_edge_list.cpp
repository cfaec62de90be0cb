// Shadow edge lists: triangle corners and a vertex-to-unique map from the input through the edge-list build, then a
// caster's volume under the input's light. Input: directional (u8), light x, y, z (f32), triangle, vertex and unique
// counts (u32 each), the corners (u16, three per triangle), the map (i32 per vertex), then positions (3 f32 each, as
// many as remain).

#include "render/shadows/Q_ShadowManager.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Input {
	const uint8_t *data;
	size_t		   size;
	size_t		   at = 0;

	template <typename T>
	bool Read( T &out ) {
		if ( size - at < sizeof( T ) ) {
			return false;
		}
		std::memcpy( &out, data + at, sizeof( T ) );
		at += sizeof( T );
		return true;
	}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput( const uint8_t *data, size_t size ) {
	Input	 in{ data, size };
	uint8_t	 directional = 0;
	float	 l[3] = {};
	uint32_t triangles = 0, vertices = 0, uniques = 0;
	if ( !in.Read( directional ) || !in.Read( l[0] ) || !in.Read( l[1] ) || !in.Read( l[2] ) || !in.Read( triangles ) ||
		 !in.Read( vertices ) || !in.Read( uniques ) ) {
		return 0;
	}
	if ( triangles > 20000 || vertices > 65536 || uniques > 65536 || ( size - in.at ) / 2 < triangles * 3ull ) {
		return 0;
	}
	std::vector<uint16_t> corners( triangles * 3 );
	for ( uint16_t &c : corners ) {
		in.Read( c );
	}
	std::vector<int32_t> map( vertices );
	for ( int32_t &m : map ) {
		if ( !in.Read( m ) ) {
			return 0;
		}
	}
	static bool initialised = false;
	if ( !initialised ) {
		Q_ShadowManager::Init(); // no device: the pools without the buffers
		initialised = true;
	}
	Q_ShadowEdgeList *edges = Q_ShadowManager::AcquireEdgeList();
	if ( edges == nullptr ) {
		abort();
	}
	const bool built = Q_ShadowManager::BuildEdgeList( corners.data(), triangles, map.data(), vertices, uniques, edges );
	if ( built ) {
		for ( const Q_ShadowEdgeTriangle &t : edges->triangles ) {
			for ( uint32_t k = 0; k < 3; k++ ) {
				if ( t.corners[k] >= uniques || t.neighbours[k] < 0 || static_cast<uint32_t>( t.neighbours[k] ) >= triangles ) {
					abort();
				}
			}
		}
		Q_ShadowLight  *light = Q_ShadowManager::CreateShadowLight( nullptr, 1 );
		Q_ShadowCaster *caster = Q_ShadowManager::AddCaster( light, edges, nullptr, nullptr );
		if ( caster != nullptr ) {
			for ( Q_Vector &p : caster->positions ) {
				in.Read( p.x ), in.Read( p.y ), in.Read( p.z );
			}
			Q_ShadowManager::BuildVolume( caster, Q_Vector( l[0], l[1], l[2] ), directional & 1 );
			if ( caster->volumeIndexCount > caster->volumeIndices.size() ) {
				abort();
			}
			for ( uint32_t i = 0; i < caster->volumeIndexCount; i++ ) {
				if ( caster->volumeIndices[i] >= caster->volumeVertexCount ) {
					abort();
				}
			}
			Q_ShadowManager::RemoveCaster( caster, light );
		} else if ( uniques <= Q_ShadowManager::MAX_UNIQUE_POSITIONS ) {
			abort();
		}
		Q_ShadowManager::DestroyShadowLight( light );
	}
	Q_ShadowManager::ReleaseEdgeList( edges );
	if ( Q_ShadowManager::GetFreeEdgeListCount() != Q_ShadowManager::MAX_EDGE_LISTS ||
		 Q_ShadowManager::GetFreeCasterCount() != Q_ShadowManager::MAX_CASTERS ) {
		abort();
	}
	return 0;
}
