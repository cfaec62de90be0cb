#ifndef TOOLS_ROUTETABLEWRITER_H
#define TOOLS_ROUTETABLEWRITER_H

#include <cstdint>
#include <vector>

#include "pathing/data/CollisionMesh.h"
#include "tools/ByteSink.h"

// One route table: width × width 2-bit entries, entry (from, to) at n = from + to × width, bits 2n mod 32 of word n / 16.
struct RouteTableForm {
	uint32_t			  width = 0;
	std::vector<uint32_t> words;

	// width × width entries, all 3 (unreachable).
	static RouteTableForm Make( uint32_t width );
	void				  Set( uint32_t from, uint32_t to, uint32_t edge );
	uint32_t			  Get( uint32_t from, uint32_t to ) const;
};

// The archive entry: signed table count, then per table a spare word, a reserved word, width, word count, a
// reserved word and the words.
void WriteRouteTables( ByteSink &sink, const std::vector<RouteTableForm> &tables );

// Breadth-first over the triangle neighbours whose faces pass the surface bit: entry = the edge of the first step
// (0 on the diagonal of a passing triangle), 3 where unreachable. Triangles are the mesh's non-line faces in order.
RouteTableForm				BuildRouteTable( const CollisionMeshSource &mesh, uint32_t surfaceBit );
// The tables of movement classes 0 and 1 (pass values 9 and 7).
std::vector<RouteTableForm> BuildRouteTables( const CollisionMeshSource &mesh );

// A flat deck from (x0, y0) to (x1, y1) at height z: quads along x of two triangles each, (b0, b1, t0) and
// (b1, t1, t0), so triangle i borders i + 1 with the face flags, then a blocking-line face (flags 2 | lineKindBits) across each
// end at x0 and x1 when lineKindBits is not 0.
CollisionMeshSource MakeDeckMesh( float x0, float y0, float x1, float y1, float z, uint32_t quads, uint32_t faceFlags,
								  uint32_t lineKindBits );
#endif
