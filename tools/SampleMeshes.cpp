/*
 * Builds small meshes from boxes and a single quad and hands them back as serialized bytes, three
 * of the four builders with bone weights beside them. Parent-relative bone offsets first go
 * through SampleModelSpacePositions, since the weighted builders expect model-space positions.
 * Each builder fills a MeshForm, and a WeightsForm where bones matter, then writes it through a
 * ByteSink, replacing what the output vectors held. A box keeps 8 shared positions, while its 6
 * faces use 24 vertices that reach them through vertexMap. IsSampleShadowMeshClosed reads such
 * bytes back and relies on that sharing to match edges between faces.
 */
#include "tools/SampleMeshes.h"

#include <map>
#include <utility>

#include "base/Q_ByteReader.h"
#include "render/modeldata/Q_Mesh.h"
#include "tools/MeshWriters.h"
#include "tools/SampleTextures.h"

namespace {

// Half the edge of the cube that BuildSampleBody puts on each bone, so a cube is 0.2 across.
constexpr float kBoxHalf = 0.1f;

// The two axes of a face other than its own, in cycle order.
const int kOtherAxes[3][2] = { { 1, 2 }, { 2, 0 }, { 0, 1 } };

// Right-handed: x cross y gives z. AddQuad's choice of winding depends on this sign.
Q_Vector Cross( const Q_Vector &a, const Q_Vector &b ) {
	return Q_Vector( a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x );
}

// Two triangles over a quad's vertices a..d (a cycle), turned so that they face along `outward`.
void AddQuad( std::vector<uint16_t> &triangles, const Q_Vector corners[4], const Q_Vector &outward, uint16_t first ) {
	// The normal of the order a, b, c. For the +x face the corners step along y and then z, so n
	// points to +x and the order stays; for the -x face the same steps give a dot product below
	// zero and the order is reversed.
	const Q_Vector n = Cross( corners[1] - corners[0], corners[2] - corners[0] );
	const bool	   along = n.x * outward.x + n.y * outward.y + n.z * outward.z > 0.0f;
	// Indices have 16 bits, so one mesh can address 65536 vertices: at 24 a box, 2730 boxes at
	// most.
	const uint16_t a = first, b = static_cast<uint16_t>( first + 1 ), c = static_cast<uint16_t>( first + 2 ),
				   d = static_cast<uint16_t>( first + 3 );
	if ( along ) {
		triangles.insert( triangles.end(), { a, b, c, a, c, d } );
	} else {
		// Both triangles are reversed together and keep the diagonal a-c, so the quad's two halves
		// still share an edge.
		triangles.insert( triangles.end(), { a, c, b, a, d, c } );
	}
}

std::vector<uint8_t> Bytes( const MeshForm &form ) {
	ByteSink sink;
	WriteMesh( sink, form );
	return sink.bytes;
}

std::vector<uint8_t> Bytes( const WeightsForm &form ) {
	ByteSink sink;
	WriteWeights( sink, form );
	return sink.bytes;
}

} // namespace

/*
============
SampleModelSpacePositions
============
*/
std::vector<Q_Vector> SampleModelSpacePositions( const std::vector<Q_Vector> &bind, const std::vector<int32_t> &parents ) {
	std::vector<Q_Vector> out( bind.size() );
	// One pass is enough only if a parent comes before its children, because out[parent] is read
	// as final. Offsets are summed without rotation: bone 0 at z 1.0 and a child with offset 0.5
	// put the child at z 1.5. Bone 0 and bones with a negative parent keep their own position.
	for ( size_t b = 0; b < bind.size(); b++ ) {
		out[b] = bind[b];
		if ( b > 0 && parents[b] >= 0 ) {
			out[b] = out[parents[b]] + bind[b];
		}
	}
	return out;
}

/*
============
BuildSampleBody
============
*/
void BuildSampleBody( const std::vector<Q_Vector> &modelSpace, const std::vector<int32_t> &parents, std::vector<uint8_t> &mesh,
					  std::vector<uint8_t> &weights ) {
	MeshForm m;
	m.version = 2.0f;
	m.name = "body";
	m.flags = MESH_FLAG_SKINNED | MESH_FLAG_SHADOW;
	m.dimensions = { 2 };
	WeightsForm w;
	w.references = modelSpace;
	for ( size_t b = 0; b < modelSpace.size(); b++ ) {
		const Q_Vector &c = modelSpace[b];
		// Bone 0 counts as a root whatever its entry says, the same rule as in
		// SampleModelSpacePositions.
		const int32_t	parent = b > 0 ? parents[b] : -1;
		// Corner i: bit 0 +x, bit 1 +y, bit 2 +z.
		const uint32_t	firstCorner = static_cast<uint32_t>( m.components[MESH_POSITIONS].values.vectors.size() );
		// Only the sign of the height difference matters: it picks which end of the cube is tied
		// to the parent. With the bone at z 1.0 and its parent at 0.6 it is -0.4, so the four
		// corners at z 0.9 are blended. At equal heights the lower corners are blended too.
		const float		towardParent = parent >= 0 ? modelSpace[parent].z - c.z : 0.0f;
		// the middle half of the box's cell, so that filtering never reaches a neighbour
		const uint32_t	cell = static_cast<uint32_t>( b ) % SAMPLE_CELLS;
		const float		u0 = ( static_cast<float>( cell % SAMPLE_CELL_COLUMNS ) + 0.25f ) / SAMPLE_CELL_COLUMNS;
		const float		v0 = ( static_cast<float>( cell / SAMPLE_CELL_COLUMNS ) + 0.25f ) / SAMPLE_CELL_ROWS;
		const float		du = 0.5f / SAMPLE_CELL_COLUMNS, dv = 0.5f / SAMPLE_CELL_ROWS;
		// Two floats make one coordinate pair, so the pair's index is half the float count. It
		// must be taken before the four new pairs are added.
		const int32_t	firstUV = static_cast<int32_t>( m.components[MESH_TEXTURE_SET_0].values.floats.size() / 2 );
		m.components[MESH_TEXTURE_SET_0].values.floats.insert( m.components[MESH_TEXTURE_SET_0].values.floats.end(),
															   { u0, v0, u0 + du, v0, u0 + du, v0 + dv, u0, v0 + dv } );
		for ( int i = 0; i < 8; i++ ) {
			const float sx = ( i & 1 ) ? kBoxHalf : -kBoxHalf;
			const float sy = ( i & 2 ) ? kBoxHalf : -kBoxHalf;
			const float sz = ( i & 4 ) ? kBoxHalf : -kBoxHalf;
			m.components[MESH_POSITIONS].values.vectors.push_back( Q_Vector( c.x + sx, c.y + sy, c.z + sz ) );
			const bool joint = parent >= 0 && ( towardParent > 0.0f ? sz > 0.0f : sz < 0.0f );
			// Each position has a pair in ranges: where its entries start in bones and weights,
			// then how many there are. The start is the current size, so it has to be stored
			// before the entries are pushed. The weights of a corner sum to 1.
			w.ranges.push_back( static_cast<uint32_t>( w.bones.size() ) );
			w.ranges.push_back( joint ? 2 : 1 );
			w.bones.push_back( static_cast<int32_t>( b ) );
			w.weights.push_back( joint ? 0.5f : 1.0f );
			if ( joint ) {
				w.bones.push_back( parent );
				w.weights.push_back( 0.5f );
			}
		}
		for ( int axis = 0; axis < 3; axis++ ) {
			for ( int side = 0; side < 2; side++ ) {
				Q_Vector outward( 0.0f, 0.0f, 0.0f, 0.0f );
				( axis == 0 ? outward.x : ( axis == 1 ? outward.y : outward.z ) ) = side ? 1.0f : -1.0f;
				// One normal serves all four vertices of the face, which keeps the cube's edges
				// hard although its positions are shared.
				const int32_t normal = static_cast<int32_t>( m.components[MESH_NORMALS].values.vectors.size() );
				m.components[MESH_NORMALS].values.vectors.push_back( outward );
				const uint16_t first = static_cast<uint16_t>( m.components[MESH_POSITIONS].vertexMap.size() );
				Q_Vector	   corners[4];
				const int	   cycle[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
				for ( int k = 0; k < 4; k++ ) {
					// The face's own axis bit is fixed by the side, and the cycle sets the other
					// two bits. For the +z face the start is 4 and the corners come out as 4, 5,
					// 7, 6, a loop around the face as AddQuad needs.
					int corner = side ? ( 1 << axis ) : 0;
					corner |= cycle[k][0] << kOtherAxes[axis][0];
					corner |= cycle[k][1] << kOtherAxes[axis][1];
					m.components[MESH_POSITIONS].vertexMap.push_back( static_cast<int32_t>( firstCorner ) + corner );
					m.components[MESH_NORMALS].vertexMap.push_back( normal );
					m.components[MESH_TEXTURE_SET_0].vertexMap.push_back( firstUV + k );
					corners[k] = m.components[MESH_POSITIONS].values.vectors[firstCorner + corner];
				}
				AddQuad( m.triangles, corners, outward, first );
			}
		}
	}
	// A single key and no frames, so this animation moves no vertices itself.
	MeshAnimationForm still;
	still.name = "still";
	still.keyTimes = { 0.0f };
	m.animations.push_back( still );
	mesh = Bytes( m );
	weights = Bytes( w );
}

/*
============
BuildSamplePartsBody
============
*/
void BuildSamplePartsBody( const std::vector<Q_Vector> &modelSpace, const std::vector<SampleBodyPart> &parts, float scale,
						   std::vector<uint8_t> &mesh, std::vector<uint8_t> &weights ) {
	MeshForm m;
	m.version = 2.0f;
	m.name = "body";
	m.flags = MESH_FLAG_SKINNED | MESH_FLAG_SHADOW;
	m.dimensions = { 2 };
	WeightsForm w;
	// The bone positions are stored as given; the scale is applied to the vertices alone.
	w.references = modelSpace;
	const int cycle[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
	for ( const SampleBodyPart &part : parts ) {
		// The bone must be a valid index into modelSpace. A bone may carry several parts or none.
		const Q_Vector &at = modelSpace[part.bone];
		const uint32_t	firstCorner = static_cast<uint32_t>( m.components[MESH_POSITIONS].values.vectors.size() );
		const uint32_t	cell = part.cell % SAMPLE_CELLS;
		// The cell number wraps, and a quarter cell is left free on each side. If there were 4
		// columns, column 1 would span 0.25 to 0.5 and the face would use 0.3125 to 0.4375.
		const float		u0 = ( static_cast<float>( cell % SAMPLE_CELL_COLUMNS ) + 0.25f ) / SAMPLE_CELL_COLUMNS;
		const float		v0 = ( static_cast<float>( cell / SAMPLE_CELL_COLUMNS ) + 0.25f ) / SAMPLE_CELL_ROWS;
		const float		du = 0.5f / SAMPLE_CELL_COLUMNS, dv = 0.5f / SAMPLE_CELL_ROWS;
		const int32_t	firstUV = static_cast<int32_t>( m.components[MESH_TEXTURE_SET_0].values.floats.size() / 2 );
		m.components[MESH_TEXTURE_SET_0].values.floats.insert( m.components[MESH_TEXTURE_SET_0].values.floats.end(),
															   { u0, v0, u0 + du, v0, u0 + du, v0 + dv, u0, v0 + dv } );
		// Corner i: bit 0 +x, bit 1 +y, bit 2 +z; the box scaled about the model's origin, every corner on its bone.
		for ( int i = 0; i < 8; i++ ) {
			// The scale also moves the box, not just its size: bone x 1.0, centre 0.5, half extent
			// 0.25 and scale 2 give faces at x 2.5 and 3.5.
			const float x = at.x + part.centre.x + ( ( i & 1 ) ? part.halfExtents.x : -part.halfExtents.x );
			const float y = at.y + part.centre.y + ( ( i & 2 ) ? part.halfExtents.y : -part.halfExtents.y );
			const float z = at.z + part.centre.z + ( ( i & 4 ) ? part.halfExtents.z : -part.halfExtents.z );
			m.components[MESH_POSITIONS].values.vectors.push_back( Q_Vector( x * scale, y * scale, z * scale ) );
			w.ranges.push_back( static_cast<uint32_t>( w.bones.size() ) );
			w.ranges.push_back( 1 );
			w.bones.push_back( part.bone );
			w.weights.push_back( 1.0f );
		}
		for ( int axis = 0; axis < 3; axis++ ) {
			for ( int side = 0; side < 2; side++ ) {
				Q_Vector outward( 0.0f, 0.0f, 0.0f, 0.0f );
				( axis == 0 ? outward.x : ( axis == 1 ? outward.y : outward.z ) ) = side ? 1.0f : -1.0f;
				const int32_t normal = static_cast<int32_t>( m.components[MESH_NORMALS].values.vectors.size() );
				m.components[MESH_NORMALS].values.vectors.push_back( outward );
				const uint16_t first = static_cast<uint16_t>( m.components[MESH_POSITIONS].vertexMap.size() );
				Q_Vector	   corners[4];
				for ( int k = 0; k < 4; k++ ) {
					const int corner = ( side ? ( 1 << axis ) : 0 ) | ( cycle[k][0] << kOtherAxes[axis][0] ) | ( cycle[k][1] << kOtherAxes[axis][1] );
					m.components[MESH_POSITIONS].vertexMap.push_back( static_cast<int32_t>( firstCorner ) + corner );
					m.components[MESH_NORMALS].vertexMap.push_back( normal );
					m.components[MESH_TEXTURE_SET_0].vertexMap.push_back( firstUV + k );
					corners[k] = m.components[MESH_POSITIONS].values.vectors[firstCorner + corner];
				}
				AddQuad( m.triangles, corners, outward, first );
			}
		}
	}
	MeshAnimationForm still;
	still.name = "still";
	still.keyTimes = { 0.0f };
	m.animations.push_back( still );
	mesh = Bytes( m );
	weights = Bytes( w );
}

/*
============
BuildSampleBanner
============
*/
void BuildSampleBanner( const std::vector<Q_Vector> &modelSpace, std::vector<uint8_t> &mesh, std::vector<uint8_t> &weights ) {
	MeshForm m;
	m.version = 2.0f;
	m.name = "banner";
	// No shadow flag: the outer edges of a lone quad belong to one triangle each, so
	// IsSampleShadowMeshClosed would reject it.
	m.flags = MESH_FLAG_VERTEX_ANIMATED | MESH_FLAG_TEAM_COLOUR | MESH_FLAG_OWN_DIFFUSE;
	m.dimensions = { 2 };
	const std::vector<Q_Vector> base = { Q_Vector( -0.2f, -0.2f, 1.6f ), Q_Vector( 0.2f, -0.2f, 1.6f ), Q_Vector( 0.2f, -0.2f, 1.0f ),
										 Q_Vector( -0.2f, -0.2f, 1.0f ) };
	m.components[MESH_POSITIONS].values.vectors = base;
	m.components[MESH_POSITIONS].vertexMap = { 0, 1, 2, 3 };
	m.components[MESH_NORMALS].values.vectors = { Q_Vector( 0.0f, -1.0f, 0.0f, 0.0f ) };
	m.components[MESH_NORMALS].vertexMap = { 0, 0, 0, 0 };
	m.components[MESH_TEXTURE_SET_0].values.floats = { 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f };
	m.components[MESH_TEXTURE_SET_0].vertexMap = { 0, 1, 2, 3 };
	const Q_Vector corners[4] = { base[0], base[1], base[2], base[3] };
	// The corners run clockwise seen from -y, giving a normal toward +y, so AddQuad reverses them
	// to 0, 2, 1 and 0, 3, 2.
	AddQuad( m.triangles, corners, Q_Vector( 0.0f, -1.0f, 0.0f ), 0 );

	MeshAnimationForm wave;
	wave.name = "wave";
	// The factor 0x101 repeats the bit eight places higher; a bit of 0x1 would become 0x101.
	wave.flags = Q_MeshAnimation::AnimatedBit( MESH_POSITIONS ) * 0x101u; // animated and interpolated
	// Three keys but two frames: the mesh's own positions stand for key 0, and the frames for 0.5
	// and 1.0. The lower edge swings from y -0.2 to -0.3 and back, so the end meets the start
	// without a jump.
	wave.keyTimes = { 0.0f, 0.5f, 1.0f };
	wave.animatedCounts[MESH_POSITIONS] = 4;
	MeshFrameForm out;
	out.components[MESH_POSITIONS].vectors = base;
	out.components[MESH_POSITIONS].vectors[2].y = -0.3f;
	out.components[MESH_POSITIONS].vectors[3].y = -0.3f;
	MeshFrameForm back;
	back.components[MESH_POSITIONS].vectors = base;
	wave.frames = { out, back };
	m.animations.push_back( wave );
	// Copied once the frames are filled, so both animations have the same keys and shapes.
	MeshAnimationForm slow = wave; // the banner pole's: the same wave over 2.0 s
	slow.name = "wave_slow";
	slow.duration = 2.0f;
	m.animations.push_back( slow );
	mesh = Bytes( m );

	WeightsForm w;
	w.references = modelSpace;
	// One entry per vertex, so the start of each range is the vertex number; the whole cloth
	// follows bone 0.
	for ( uint32_t i = 0; i < 4; i++ ) {
		w.ranges.push_back( i );
		w.ranges.push_back( 1 );
		w.bones.push_back( 0 );
		w.weights.push_back( 1.0f );
	}
	weights = Bytes( w );
}

/*
============
BuildSampleBox
============
*/
void BuildSampleBox( const Q_Vector &halfExtents, const Q_Vector &centre, std::vector<uint8_t> &mesh ) {
	MeshForm m;
	m.version = 2.0f;
	m.name = "box";
	m.flags = MESH_FLAG_SHADOW;
	m.dimensions = { 2 };
	m.components[MESH_TEXTURE_SET_0].values.floats = { 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f };
	// Corner i: bit 0 +x, bit 1 +y, bit 2 +z.
	for ( int i = 0; i < 8; i++ ) {
		m.components[MESH_POSITIONS].values.vectors.push_back( Q_Vector( centre.x + ( ( i & 1 ) ? halfExtents.x : -halfExtents.x ),
																		 centre.y + ( ( i & 2 ) ? halfExtents.y : -halfExtents.y ),
																		 centre.z + ( ( i & 4 ) ? halfExtents.z : -halfExtents.z ) ) );
	}
	const int cycle[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
	for ( int axis = 0; axis < 3; axis++ ) {
		for ( int side = 0; side < 2; side++ ) {
			Q_Vector outward( 0.0f, 0.0f, 0.0f, 0.0f );
			( axis == 0 ? outward.x : ( axis == 1 ? outward.y : outward.z ) ) = side ? 1.0f : -1.0f;
			const int32_t normal = static_cast<int32_t>( m.components[MESH_NORMALS].values.vectors.size() );
			m.components[MESH_NORMALS].values.vectors.push_back( outward );
			const uint16_t first = static_cast<uint16_t>( m.components[MESH_POSITIONS].vertexMap.size() );
			Q_Vector	   corners[4];
			for ( int k = 0; k < 4; k++ ) {
				const int corner = ( side ? ( 1 << axis ) : 0 ) | ( cycle[k][0] << kOtherAxes[axis][0] ) | ( cycle[k][1] << kOtherAxes[axis][1] );
				// With a single box the corner number is already the position index, and every
				// face shows the full 0 to 1 texture square.
				m.components[MESH_POSITIONS].vertexMap.push_back( corner );
				m.components[MESH_NORMALS].vertexMap.push_back( normal );
				m.components[MESH_TEXTURE_SET_0].vertexMap.push_back( k );
				corners[k] = m.components[MESH_POSITIONS].values.vectors[corner];
			}
			AddQuad( m.triangles, corners, outward, first );
		}
	}
	// A value per triangle (no face flags) gives the box faces for collision meshes.
	m.hasTriangleValues = true;
	// Needs the finished triangle list: 36 indices give 12 values.
	m.triangleValues.assign( m.triangles.size() / 3, 0 );
	MeshAnimationForm still;
	still.name = "still";
	still.keyTimes = { 0.0f };
	m.animations.push_back( still );
	mesh = Bytes( m );
}

/*
============
IsSampleShadowMeshClosed
============
*/
bool IsSampleShadowMeshClosed( const std::vector<uint8_t> &bytes ) {
	Q_Mesh		 mesh;
	Q_ByteReader in( bytes.data(), static_cast<uint32_t>( bytes.size() ) );
	if ( !mesh.ReadChunk( in ) ) {
		return false;
	}
	// A mesh without the shadow flag passes unchecked; bytes that cannot be read fail above.
	if ( ( mesh.GetFlags() & MESH_FLAG_SHADOW ) == 0 ) {
		return true;
	}
	const std::vector<int32_t>					   &map = mesh.GetComponent( MESH_POSITIONS ).vertexMap;
	const uint16_t								   *corners = mesh.GetTriangles();
	std::map<std::pair<int32_t, int32_t>, uint32_t> edges;
	for ( uint32_t t = 0; t < mesh.GetTriangleCount(); t++ ) {
		for ( uint32_t k = 0; k < 3; k++ ) {
			// Edges are compared by position index, not by vertex, since faces have their own
			// vertices and would otherwise never share an edge. Positions that are equal but
			// stored twice still count as different.
			const int32_t a = map[corners[t * 3 + k]];
			const int32_t b = map[corners[t * 3 + ( k + 1 ) % 3]];
			// Ordering the pair lets both directions of an edge share one count. A box has 12
			// edges and 6 face diagonals, each counted twice, which accounts for its 36 triangle
			// sides.
			edges[{ std::min( a, b ), std::max( a, b ) }]++;
		}
	}
	for ( const auto &[edge, count] : edges ) {
		// An edge used once borders a hole. More than two uses are accepted, and a mesh with no
		// triangles passes.
		if ( count < 2 ) {
			return false;
		}
	}
	return true;
}
