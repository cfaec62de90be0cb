/*
 * Computes, packs and serialises tables that give, for a pair of mesh triangles, the edge by which
 * to leave the first on the way to the second. BuildRouteTable links the triangles, starts from a
 * table of 3s and overwrites the pairs its searches reach. WriteRouteTables then puts the packed
 * words into a ByteSink. MakeDeckMesh yields a plain strip mesh of the type the builder takes.
 */
#include "tools/RouteTableWriter.h"

#include <deque>

RouteTableForm RouteTableForm::Make( uint32_t width ) {
	RouteTableForm form;
	form.width = width;
	// The product is taken in 64 bits because it overflows 32 from width 65536 on. Rounding up
	// keeps a partial last word: width 5 has 25 entries and gets 2 words, whose 7 spare entries
	// also stay 3.
	const uint64_t entries = static_cast<uint64_t>( width ) * width;
	form.words.assign( static_cast<size_t>( ( entries + 15 ) / 16 ), 0xffffffffu );
	return form;
}

void RouteTableForm::Set( uint32_t from, uint32_t to, uint32_t edge ) {
	// Both indexes must be below width. With width 5, (2, 3) is entry 17: word 1, shift 2.
	const uint64_t n = static_cast<uint64_t>( from ) + static_cast<uint64_t>( to ) * width;
	uint32_t	  &word = words[static_cast<size_t>( n / 16 )];
	const uint32_t shift = static_cast<uint32_t>( 2 * ( n % 16 ) );
	word = ( word & ~( 3u << shift ) ) | ( ( edge & 3u ) << shift );
}

uint32_t RouteTableForm::Get( uint32_t from, uint32_t to ) const {
	const uint64_t n = static_cast<uint64_t>( from ) + static_cast<uint64_t>( to ) * width;
	return ( words[static_cast<size_t>( n / 16 )] >> ( 2 * ( n % 16 ) ) ) & 3u;
}

void WriteRouteTables( ByteSink &sink, const std::vector<RouteTableForm> &tables ) {
	sink.U32( static_cast<uint32_t>( tables.size() ) );
	for ( const RouteTableForm &table : tables ) {
		sink.U32( 0 );
		sink.U32( 0 );
		sink.U32( table.width );
		sink.U32( static_cast<uint32_t>( table.words.size() ) );
		sink.U32( 0 );
		for ( const uint32_t w : table.words ) {
			sink.U32( w );
		}
	}
}

RouteTableForm BuildRouteTable( const CollisionMeshSource &mesh, uint32_t surfaceBit ) {
	std::vector<CollisionTriangle> triangles;
	for ( const CollisionMeshFace &face : mesh.faces ) {
		if ( ( face.flags & FACE_FLAG_BLOCKING_LINE ) != 0 ) {
			continue;
		}
		CollisionTriangle t;
		for ( int32_t k = 0; k < 3; k++ ) {
			t.corner[k] = mesh.remap[static_cast<size_t>( face.vertices[k] )];
		}
		t.faceFlags = face.flags;
		// Line faces take no number, so this is the position in triangles, not in mesh.faces.
		t.index = static_cast<int32_t>( triangles.size() );
		triangles.push_back( t );
	}
	const uint32_t n = static_cast<uint32_t>( triangles.size() );
	// Linking waits until the vector is full: neighbours are pointers into it, and a later
	// push_back could move the triangles.
	LinkTriangleNeighbours( triangles.data(), n );
	RouteTableForm form = RouteTableForm::Make( n );
	for ( uint32_t from = 0; from < n; from++ ) {
		if ( !PassesSurfaceBit( triangles[from].faceFlags, surfaceBit ) ) {
			continue;
		}
		// -1 means not reached yet, so the array doubles as the visited mark.
		std::vector<int32_t> firstEdge( n, -1 );
		std::deque<uint32_t> queue;
		firstEdge[from] = 0;
		form.Set( from, from, 0 );
		queue.push_back( from );
		while ( !queue.empty() ) {
			const uint32_t t = queue.front();
			queue.pop_front();
			for ( int32_t k = 0; k < 3; k++ ) {
				const CollisionTriangle *next = triangles[t].neighbour[k];
				if ( next == nullptr || !PassesSurfaceBit( next->faceFlags, surfaceBit ) ) {
					continue;
				}
				const uint32_t ni = static_cast<uint32_t>( next->index );
				if ( firstEdge[ni] >= 0 ) {
					continue;
				}
				// Only the start picks an edge; later triangles inherit it. If edge 1 of from
				// leads to A and edge 2 of A to B, (from, A) and (from, B) both hold 1.
				firstEdge[ni] = t == from ? k : firstEdge[t];
				form.Set( from, ni, static_cast<uint32_t>( firstEdge[ni] ) );
				queue.push_back( ni );
			}
		}
	}
	return form;
}

std::vector<RouteTableForm> BuildRouteTables( const CollisionMeshSource &mesh ) {
	return { BuildRouteTable( mesh, 9 ), BuildRouteTable( mesh, 7 ) };
}

CollisionMeshSource MakeDeckMesh( float x0, float y0, float x1, float y1, float z, uint32_t quads, uint32_t faceFlags,
								  uint32_t lineKindBits ) {
	CollisionMeshSource mesh;
	// Vertex 2i is (x_i, y0), 2i + 1 is (x_i, y1); the remap table is the identity.
	for ( uint32_t i = 0; i <= quads; i++ ) {
		const float x = x0 + ( x1 - x0 ) * static_cast<float>( i ) / static_cast<float>( quads );
		mesh.positions.push_back( Q_Vector( x, y0, z, 1.0f ) );
		mesh.positions.push_back( Q_Vector( x, y1, z, 1.0f ) );
	}
	for ( size_t i = 0; i < mesh.positions.size(); i++ ) {
		mesh.remap.push_back( static_cast<int32_t>( i ) );
	}
	for ( uint32_t i = 0; i < quads; i++ ) {
		// Quad 1 has b0 = 2, t0 = 3, b1 = 4, t1 = 5. Its halves share the side b1 to t0, and its
		// side b1 to t1 is b0 to t0 of the next quad.
		const int32_t	  b0 = static_cast<int32_t>( 2 * i ), t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
		CollisionMeshFace lower, upper;
		lower.flags = upper.flags = faceFlags;
		lower.vertices[0] = b0;
		lower.vertices[1] = b1;
		lower.vertices[2] = t0;
		upper.vertices[0] = b1;
		upper.vertices[1] = t1;
		upper.vertices[2] = t0;
		mesh.faces.push_back( lower );
		mesh.faces.push_back( upper );
	}
	if ( lineKindBits != 0 ) {
		for ( const uint32_t i : { 0u, quads } ) {
			CollisionMeshFace line;
			line.flags = FACE_FLAG_BLOCKING_LINE | lineKindBits;
			// A line has only two ends, so the first vertex is repeated; with 3 quads the lines
			// join 0 to 1 and 6 to 7.
			line.vertices[0] = line.vertices[1] = static_cast<int32_t>( 2 * i );
			line.vertices[2] = static_cast<int32_t>( 2 * i + 1 );
			mesh.faces.push_back( line );
		}
	}
	mesh.boundsMin = Q_Vector( x0 < x1 ? x0 : x1, y0 < y1 ? y0 : y1, z, 1.0f );
	mesh.boundsMax = Q_Vector( x0 < x1 ? x1 : x0, y0 < y1 ? y1 : y0, z, 1.0f );
	return mesh;
}
