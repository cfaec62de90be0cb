#ifndef TESTS_RENDER_SHADOWS_SHADOWFIXTURE_H
#define TESTS_RENDER_SHADOWS_SHADOWFIXTURE_H

#include <cstdint>
#include <vector>

#include "base/Q_Vector.h"
#include "render/shadows/Q_ShadowManager.h"

// A closed mesh given as corners of unique positions (the vertex map is the identity) and its positions.
struct ShadowMesh {
	std::vector<uint16_t> corners;
	std::vector<Q_Vector> positions;
	uint32_t			  uniqueCount = 0; // at least the positions; more leaves unused room in the volume

	std::vector<int32_t> Map() const {
		std::vector<int32_t> map( uniqueCount );
		for ( uint32_t i = 0; i < uniqueCount; i++ ) {
			map[i] = static_cast<int32_t>( i );
		}
		return map;
	}
	uint32_t TriangleCount() const { return static_cast<uint32_t>( corners.size() / 3 ); }
	bool	 Build( Q_ShadowEdgeList *edges ) const {
			const std::vector<int32_t> map = Map();
			return Q_ShadowManager::BuildEdgeList( corners.data(), TriangleCount(), map.data(), uniqueCount, uniqueCount, edges );
	}
};

// A cube of half extent h about the centre: corner i has bit 0 +x, bit 1 +y, bit 2 +z; faces wound outward.
inline ShadowMesh Cube( float h = 1.0f, const Q_Vector &centre = Q_Vector( 0.0f, 0.0f, 0.0f ) ) {
	ShadowMesh m;
	for ( int i = 0; i < 8; i++ ) {
		m.positions.push_back( Q_Vector( centre.x + ( ( i & 1 ) ? h : -h ), centre.y + ( ( i & 2 ) ? h : -h ),
										 centre.z + ( ( i & 4 ) ? h : -h ) ) );
	}
	const uint16_t quads[6][4] = { { 0, 2, 3, 1 }, { 4, 5, 7, 6 }, { 0, 1, 5, 4 }, { 2, 6, 7, 3 }, { 0, 4, 6, 2 }, { 1, 3, 7, 5 } };
	for ( const auto &q : quads ) {
		m.corners.insert( m.corners.end(), { q[0], q[1], q[2], q[0], q[2], q[3] } );
	}
	m.uniqueCount = 8;
	return m;
}

// Two triangles over the same three positions, back to back: one faces up, one down.
inline ShadowMesh Pillow() {
	ShadowMesh m;
	m.positions = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 1.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 1.0f, 0.0f ) };
	m.corners = { 0, 1, 2, 0, 2, 1 };
	m.uniqueCount = 3;
	return m;
}

#endif
