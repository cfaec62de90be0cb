/*
 * Reads a versioned triangle mesh chunk into pools of unique component values with per-vertex
 * maps, checks it, and can copy it into static device buffers. The LoadFrom methods open a file
 * and go through Load to ReadChunk, which fills the member arrays by way of ReadValues,
 * CheckIndices, ReadAnimation and MakeFaces. Given a vertex format, Load then runs CreateBuffers
 * before FillBuffers, since filling skips a component whose handle is null. FillBuffers and
 * MakeFaces use the stored indices untested and depend on CheckIndices having passed. ReadChunk
 * sets loaded last, and a failed read empties the mesh through Free.
 */
#include "render/modeldata/Q_Mesh.h"

#include "base/Q_ByteReader.h"
#include "base/Q_ChunkHeader.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_VertexFormat.h"
#include "render/modeldata/Q_ModelRead.h"

#include <algorithm>

// Smallest stored animation: an empty name, key count, flags, duration.
static constexpr uint32_t kMinimumAnimationBytes = 5 + 12;

/*
================
Q_MeshAnimation::AnimatedBit

Positions, normals, diffuse bits 0..2, specular bit 4, every texture set bit 3.
================
*/
uint32_t Q_MeshAnimation::AnimatedBit( uint32_t component ) {
	// Interpolates and HasOwnBase shift this same bit by 8 and 16, so specular uses bit 4 for
	// animated, bit 12 for interpolated and bit 20 for its own base. The texture sets share one
	// bit, so an answer for set 0 holds for the other seven too.
	switch ( component ) {
		case MESH_POSITIONS: return 1u << 0;
		case MESH_NORMALS: return 1u << 1;
		case MESH_DIFFUSE: return 1u << 2;
		case MESH_SPECULAR: return 1u << 4;
		default: return 1u << 3;
	}
}

/*
================
Q_Mesh::Q_Mesh
================
*/
Q_Mesh::Q_Mesh()
	: loaded( false ), triangleCount( 0 ), vertexCount( 0 ), flags( 0 ), textureSetCount( 0 ), dimensions(), staticBuffers(),
	  indexBuffer( nullptr ) {
}

/*
================
Q_Mesh::Free

Frees every array and resets every field.
================
*/
void Q_Mesh::Free() {
	// The vectors below are replaced by new ones rather than cleared, so their memory is given
	// back instead of being kept as capacity.
	ReleaseBuffers();
	loaded = false;
	triangleCount = 0;
	vertexCount = 0;
	flags = 0;
	textureSetCount = 0;
	name.Clear();
	std::fill( dimensions, dimensions + MESH_MAX_TEXTURE_SETS, 0u );
	for ( Q_MeshComponent &c : components ) {
		c = Q_MeshComponent();
	}
	triangles = std::vector<uint16_t>();
	faces = std::vector<Q_MeshFace>();
	animations = std::vector<Q_MeshAnimation>();
}

/*
================
Q_Mesh::~Q_Mesh
================
*/
Q_Mesh::~Q_Mesh() {
	ReleaseBuffers();
}

/*
================
Q_Mesh::LoadFromFile
================
*/
bool Q_Mesh::LoadFromFile( const Q_String &path, const Q_VertexFormat *format ) {
	// Emptied before the open, so a path that cannot be opened leaves an empty mesh, not the
	// previous one.
	Free();
	Q_File file;
	if ( !file.OpenRead( path ) ) {
		return false;
	}
	return Load( format, file );
}

/*
================
Q_Mesh::LoadFromArchive
================
*/
bool Q_Mesh::LoadFromArchive( uint32_t entry, Q_ArchiveHandle archive, const Q_VertexFormat *format ) {
	Free();
	Q_File file;
	if ( !file.OpenArchiveEntry( entry, archive ) ) {
		return false;
	}
	return Load( format, file );
}

/*
================
Q_Mesh::Load
================
*/
bool Q_Mesh::Load( Q_File &file ) {
	return Load( nullptr, file );
}

bool Q_Mesh::Load( const Q_VertexFormat *format, Q_File &file ) {
	bool ok;
	{
		// The inner scope ends the reader's life before Close, so it does not outlive the open
		// file it was built on.
		Q_ByteReader in( file );
		ok = ReadChunk( in );
	}
	file.Close();
	// The result of the read alone is returned: a buffer that could not be made or locked does not
	// turn a loaded mesh into a failed load.
	if ( ok && format != nullptr ) {
		CreateBuffers( *format );
		FillBuffers( *format );
	}
	return ok;
}

/*
================
Q_Mesh::AnyAnimationAnimates
================
*/
bool Q_Mesh::AnyAnimationAnimates( uint32_t c ) const {
	for ( const Q_MeshAnimation &a : animations ) {
		if ( a.Animates( c ) ) {
			return true;
		}
	}
	return false;
}

/*
================
Q_Mesh::CreateBuffers

Positions unless animated or skinned; normals, diffuse, specular and each texture set when the format
has them and no animation changes them; the index buffer. A buffer that cannot be made is reported by
the buffer code and stays absent.
================
*/
void Q_Mesh::CreateBuffers( const Q_VertexFormat &format ) {
	// Old handles are released before new ones overwrite them, and also when the test below
	// returns early, so such a mesh ends up without buffers.
	ReleaseBuffers();
	if ( ( flags & MESH_FLAG_NO_BUFFERS ) != 0 || !Q_Rasterizer::IsInitialized() || vertexCount <= 0 ) {
		return;
	}
	const uint32_t n = static_cast<uint32_t>( vertexCount );
	if ( !AnyAnimationAnimates( MESH_POSITIONS ) && !IsSkinned() ) {
		staticBuffers[MESH_POSITIONS] = Q_VertexBufferManager::CreateStaticVertexBuffer( n, 0x002, 12, true );
	}
	if ( format.element[Q_VertexFormat::ELEMENT_NORMAL] >= 0 && !AnyAnimationAnimates( MESH_NORMALS ) ) {
		staticBuffers[MESH_NORMALS] = Q_VertexBufferManager::CreateStaticVertexBuffer( n, 0x010, 12, true );
	}
	if ( format.element[Q_VertexFormat::ELEMENT_DIFFUSE] >= 0 && !AnyAnimationAnimates( MESH_DIFFUSE ) ) {
		staticBuffers[MESH_DIFFUSE] = Q_VertexBufferManager::CreateStaticVertexBuffer( n, 0x040, 4, true );
	}
	if ( format.element[Q_VertexFormat::ELEMENT_SPECULAR] >= 0 && !AnyAnimationAnimates( MESH_SPECULAR ) ) {
		staticBuffers[MESH_SPECULAR] = Q_VertexBufferManager::CreateStaticVertexBuffer( n, 0x080, 4, true );
	}
	// One question is enough for the eight sets because they share a flag bit. When it is set, the
	// loop body does not run.
	const bool texturesAnimated = AnyAnimationAnimates( MESH_TEXTURE_SET_0 );
	for ( uint32_t i = 0; i < MESH_MAX_TEXTURE_SETS && !texturesAnimated; i++ ) {
		if ( format.HasTexCoords( i ) ) {
			staticBuffers[MESH_TEXTURE_SET_0 + i] =
				Q_VertexBufferManager::CreateStaticVertexBuffer( n, format.GetTexCoordFVF( i ), format.GetTexCoordSize( i ), true );
		}
	}
	indexBuffer = Q_IndexBufferManager::CreateStaticIndexBuffer( triangleCount * 3, true );
}

/*
================
FillVectors / FillColors / FillFloats

One component into a locked buffer: every vertex of unique value u gets u's value; zeros without values.
================
*/
static void FillVectors( const Q_MeshComponent &c, uint32_t vertexCount, float *out ) {
	// Zeros first, because a vertex that usageList does not name is not written below. With
	// usageCounts {2, 1} and usageList {0, 2, 1}, value 0 goes to vertices 0 and 2, offset moves
	// to 2, and value 1 goes to vertex 1. CheckIndices keeps offset + i inside usageList and the
	// entries inside the buffer.
	std::fill( out, out + 3 * static_cast<size_t>( vertexCount ), 0.0f );
	uint32_t offset = 0;
	for ( uint32_t u = 0; u < c.uniqueCount; u++ ) {
		const Q_Vector &v = c.values.vectors[u];
		for ( uint32_t i = 0; i < c.usageCounts[u]; i++ ) {
			float *p = out + 3 * static_cast<size_t>( c.usageList[offset + i] );
			p[0] = v.x;
			p[1] = v.y;
			p[2] = v.z;
		}
		offset += c.usageCounts[u];
	}
}

static void FillColors( const Q_MeshComponent &c, uint32_t vertexCount, uint32_t *out ) {
	std::fill( out, out + vertexCount, 0u );
	uint32_t offset = 0;
	for ( uint32_t u = 0; u < c.uniqueCount; u++ ) {
		for ( uint32_t i = 0; i < c.usageCounts[u]; i++ ) {
			out[c.usageList[offset + i]] = c.values.colors[u].value;
		}
		offset += c.usageCounts[u];
	}
}

// The buffer holds `stride` floats per vertex, the values `dimension`: the smaller is written, the rest zero.
static void FillFloats( const Q_MeshComponent &c, uint32_t dimension, uint32_t stride, uint32_t vertexCount, float *out ) {
	std::fill( out, out + static_cast<size_t>( stride ) * vertexCount, 0.0f );
	// With 2 stored floats and a stride of 3, p[2] stays 0. With 3 stored floats and a stride of
	// 2, the third is dropped, yet value u still starts at u * 3 in the pool.
	const uint32_t written = dimension < stride ? dimension : stride;
	uint32_t	   offset = 0;
	for ( uint32_t u = 0; u < c.uniqueCount; u++ ) {
		for ( uint32_t i = 0; i < c.usageCounts[u]; i++ ) {
			float *p = out + static_cast<size_t>( stride ) * c.usageList[offset + i];
			for ( uint32_t j = 0; j < written; j++ ) {
				p[j] = c.values.floats[u * dimension + j];
			}
		}
		offset += c.usageCounts[u];
	}
}

/*
================
Q_Mesh::FillBuffers
================
*/
void Q_Mesh::FillBuffers( const Q_VertexFormat &format ) {
	const uint32_t n = vertexCount > 0 ? static_cast<uint32_t>( vertexCount ) : 0;
	for ( uint32_t c = 0; c < MESH_COMPONENT_COUNT; c++ ) {
		Q_VertexBuffer *vb = staticBuffers[c] != nullptr ? Q_VertexBufferManager::GetVertexBuffer( staticBuffers[c] ) : nullptr;
		if ( vb == nullptr ) {
			continue;
		}
		void *data = vb->LockAll( 0 );
		if ( data == nullptr ) {
			continue;
		}
		// The type of the values follows from the component order: 0 and 1 are vectors, 2 and 3
		// colours, 4 to 11 texture sets. ReadValues makes the same range tests, so a reordered
		// enum would break both.
		if ( c <= MESH_NORMALS ) {
			FillVectors( components[c], n, static_cast<float *>( data ) );
		} else if ( c <= MESH_SPECULAR ) {
			FillColors( components[c], n, static_cast<uint32_t *>( data ) );
		} else {
			const uint32_t set = c - MESH_TEXTURE_SET_0;
			FillFloats( components[c], dimensions[set], format.texCoordDimension[set], n, static_cast<float *>( data ) );
		}
		vb->Unlock();
	}
	Q_IndexBuffer *ib = indexBuffer != nullptr ? Q_IndexBufferManager::GetIndexBuffer( indexBuffer ) : nullptr;
	if ( ib != nullptr ) {
		uint16_t *data = ib->LockAll( 0 );
		if ( data != nullptr ) {
			std::copy( triangles.begin(), triangles.end(), data );
			ib->Unlock();
		}
	}
}

/*
================
Q_Mesh::ReleaseBuffers
================
*/
void Q_Mesh::ReleaseBuffers() {
	for ( HQVERTEXBUFFER &b : staticBuffers ) {
		// The handle becomes null after the destroy, so Free, CreateBuffers and the destructor can
		// each come here for the same mesh.
		if ( b != nullptr ) {
			Q_VertexBufferManager::DestroyVertexBuffer( b );
			b = nullptr;
		}
	}
	if ( indexBuffer != nullptr ) {
		Q_IndexBufferManager::DestroyIndexBuffer( indexBuffer );
		indexBuffer = nullptr;
	}
}

/*
================
Q_Mesh::ReadValues

`count` values of component c, checked against the bytes left before they are allocated.
================
*/
bool Q_Mesh::ReadValues( Q_ByteReader &in, uint32_t c, uint32_t count, Q_MeshValues &out ) const {
	if ( c <= MESH_NORMALS ) {
		if ( !CheckModelCount( in, count, 16 ) ) {
			return false;
		}
		out.vectors.resize( count );
		for ( Q_Vector &v : out.vectors ) {
			if ( !ReadModelVector( in, v ) ) {
				return false;
			}
		}
		return true;
	}
	if ( c <= MESH_SPECULAR ) {
		if ( !CheckModelCount( in, count, 4 ) ) {
			return false;
		}
		out.colors.resize( count );
		for ( Q_Color &v : out.colors ) {
			if ( !ReadModelColor( in, v ) ) {
				return false;
			}
		}
		return true;
	}
	// The set's dimension must have been read already. Ten values of dimension 2 need 80 bytes and
	// give 20 floats.
	const uint32_t dimension = dimensions[c - MESH_TEXTURE_SET_0];
	if ( !CheckModelCount( in, count, dimension * 4 ) ) {
		return false;
	}
	out.floats.resize( static_cast<size_t>( count ) * dimension );
	return in.ReadFloatArray( out.floats.data(), static_cast<uint32_t>( out.floats.size() ) );
}

/*
================
Q_Mesh::ReadChunk

Header, unique counts, values, triangles, vertex maps, usage, animations, then (from 1.1) the
per-triangle values that build the faces at once.
================
*/
bool Q_Mesh::ReadChunk( Q_ByteReader &in ) {
	// The fields are filled in place while reading, so an earlier mesh must go first; the counts
	// of texture sets the file does not have then stay 0.
	Free();
	float	 v = 0.0f;
	uint32_t animationCount = 0;
	uint32_t vertices = 0;
	bool	 ok = ReadModelChunkHeader( in, Q_TAG_MESH, v ) && in.ReadU32( animationCount ) &&
			  in.ReadU32( triangleCount ) && in.ReadU32( vertices ) && in.ReadU32( flags ) &&
			  in.ReadU32( textureSetCount );
	// Vertices are 16-bit triangle corners; a count past 65536 could never be used.
	if ( ok && ( animationCount == 0 || triangleCount == 0 || vertices == 0 || vertices > 65536u ||
				 textureSetCount > MESH_MAX_TEXTURE_SETS ) ) {
		in.Fail();
		ok = false;
	}
	for ( uint32_t i = 0; ok && i < textureSetCount; i++ ) {
		ok = in.ReadU32( dimensions[i] );
		if ( ok && ( dimensions[i] < 1 || dimensions[i] > 4 ) ) {
			in.Fail();
			ok = false;
		}
	}
	ok = ok && ReadModelString( in, name );
	vertexCount = static_cast<int32_t>( vertices );

	// Animated counts for the whole mesh, filled from files below 2.0. For newer files they stay 0
	// and ReadAnimation reads each animation's own.
	uint32_t meshCounts[MESH_COMPONENT_COUNT] = {};
	for ( uint32_t c = 0; ok && c < MESH_TEXTURE_SET_0; c++ ) {
		ok = in.ReadU32( components[c].uniqueCount );
	}
	if ( ok && v < OWN_COUNTS_VERSION ) {
		for ( uint32_t c = 0; ok && c < MESH_TEXTURE_SET_0; c++ ) {
			ok = in.ReadU32( meshCounts[c] );
		}
	}
	// The layout changes here: the four fixed components store their unique counts together and
	// then their animated counts, while a texture set stores its pair side by side. An old file
	// with two sets holds 4 + 4 counts, then unique, animated, unique, animated.
	for ( uint32_t i = 0; ok && i < textureSetCount; i++ ) {
		ok = in.ReadU32( components[MESH_TEXTURE_SET_0 + i].uniqueCount );
		if ( ok && v < OWN_COUNTS_VERSION ) {
			ok = in.ReadU32( meshCounts[MESH_TEXTURE_SET_0 + i] );
		}
	}
	for ( uint32_t c = 0; ok && c < MESH_COMPONENT_COUNT; c++ ) {
		if ( meshCounts[c] > components[c].uniqueCount ) {
			in.Fail();
			ok = false;
		}
	}

	for ( uint32_t c = 0; ok && c < MESH_COMPONENT_COUNT; c++ ) {
		if ( components[c].uniqueCount != 0 ) {
			ok = ReadValues( in, c, components[c].uniqueCount, components[c].values );
		}
	}
	ok = ok && CheckModelCount( in, triangleCount, 6 );
	if ( ok ) {
		triangles.resize( static_cast<size_t>( triangleCount ) * 3 );
		ok = in.ReadU16Array( triangles.data(), triangleCount * 3 );
	}
	// The vertex maps of the components come one after another before any usage data, so this loop
	// cannot be joined with the next.
	for ( uint32_t c = 0; ok && c < MESH_COMPONENT_COUNT; c++ ) {
		if ( components[c].uniqueCount != 0 ) {
			ok = CheckModelCount( in, vertices, 4 );
			if ( ok ) {
				components[c].vertexMap.resize( vertices );
				// Raw 32-bit words go into signed storage; a value with the top bit set comes out
				// negative, and CheckIndices rejects it.
				ok = in.ReadU32Array( reinterpret_cast<uint32_t *>( components[c].vertexMap.data() ), vertices );
			}
		}
	}
	for ( uint32_t c = 0; ok && c < MESH_COMPONENT_COUNT; c++ ) {
		Q_MeshComponent &m = components[c];
		if ( m.uniqueCount != 0 ) {
			ok = CheckModelCount( in, m.uniqueCount, 4 );
			if ( ok ) {
				m.usageCounts.resize( m.uniqueCount );
				ok = in.ReadU32Array( m.usageCounts.data(), m.uniqueCount ) && CheckModelCount( in, vertices, 4 );
			}
			if ( ok ) {
				m.usageList.resize( vertices );
				ok = in.ReadU32Array( reinterpret_cast<uint32_t *>( m.usageList.data() ), vertices );
			}
		}
	}
	// The comma expression marks the reader as failed and yields false. The check must stay ahead
	// of MakeFaces, which uses vertex maps and corners as indices.
	ok = ok && ( CheckIndices() || ( in.Fail(), false ) );

	ok = ok && CheckModelCount( in, animationCount, kMinimumAnimationBytes );
	if ( ok ) {
		animations.resize( animationCount );
	}
	for ( uint32_t k = 0; ok && k < animationCount; k++ ) {
		ok = ReadAnimation( in, v, meshCounts, animations[k] );
	}
	if ( ok && v >= PER_TRIANGLE_VERSION ) {
		// A byte of 0 means no per-triangle values; faces then stays empty until BuildFaces is
		// called.
		uint8_t hasValues = 0;
		ok = in.ReadU8( hasValues );
		if ( ok && hasValues != 0 ) {
			std::vector<int32_t> values;
			ok = CheckModelCount( in, triangleCount, 4 );
			if ( ok ) {
				values.resize( triangleCount );
				ok = in.ReadU32Array( reinterpret_cast<uint32_t *>( values.data() ), triangleCount );
			}
			if ( ok ) {
				MakeFaces( &values );
			}
		}
	}
	if ( !ok ) {
		Free();
		return false;
	}
	loaded = true;
	return true;
}

/*
================
Q_Mesh::CheckIndices

Vertex maps below their unique counts, usage counts summing to the vertex count, usage entries and
triangle corners below it.
================
*/
bool Q_Mesh::CheckIndices() const {
	const uint32_t vertices = static_cast<uint32_t>( vertexCount );
	for ( const Q_MeshComponent &m : components ) {
		// An absent component has empty arrays, and their sum of 0 would not equal the vertex
		// count.
		if ( m.uniqueCount == 0 ) {
			continue;
		}
		for ( int32_t u : m.vertexMap ) {
			if ( u < 0 || static_cast<uint32_t>( u ) >= m.uniqueCount ) {
				return false;
			}
		}
		// Summed in 64 bits so that large counts cannot wrap: 4294967295 + 4 would come out as 3
		// in 32 bits and match a mesh of 3 vertices, and the fill loops would then run past
		// usageList.
		uint64_t sum = 0;
		for ( uint32_t n : m.usageCounts ) {
			sum += n;
		}
		if ( sum != vertices ) {
			return false;
		}
		for ( int32_t e : m.usageList ) {
			if ( e < 0 || static_cast<uint32_t>( e ) >= vertices ) {
				return false;
			}
		}
	}
	for ( uint16_t corner : triangles ) {
		if ( corner >= vertices ) {
			return false;
		}
	}
	return true;
}

/*
================
Q_Mesh::ReadAnimation

Header and key times, the animated counts (from 2.0; before, the mesh's), own bases, then the frames
of keys 1..keyCount-1, each array only behind its flag bit.
================
*/
bool Q_Mesh::ReadAnimation( Q_ByteReader &in, float v, const uint32_t meshCounts[], Q_MeshAnimation &a ) const {
	bool ok = ReadModelString( in, a.name ) && in.ReadU32( a.keyCount ) && in.ReadU32( a.flags ) &&
			  in.ReadFloat( a.duration );
	// At least one key is needed because the frame list is sized keyCount - 1, which would wrap to
	// 4294967295 for 0.
	if ( ok && a.keyCount == 0 ) {
		in.Fail();
		ok = false;
	}
	ok = ok && CheckModelCount( in, a.keyCount, 4 );
	if ( !ok ) {
		return false;
	}
	a.keyTimes.resize( a.keyCount );
	ok = in.ReadFloatArray( a.keyTimes.data(), a.keyCount );
	const uint32_t used = MESH_TEXTURE_SET_0 + textureSetCount;
	for ( uint32_t c = 0; c < MESH_COMPONENT_COUNT; c++ ) {
		a.animatedCounts[c] = meshCounts[c];
	}
	if ( ok && v >= OWN_COUNTS_VERSION ) {
		for ( uint32_t c = 0; ok && c < used; c++ ) {
			ok = in.ReadU32( a.animatedCounts[c] );
		}
	}
	for ( uint32_t c = 0; ok && c < MESH_COMPONENT_COUNT; c++ ) {
		if ( a.animatedCounts[c] > components[c].uniqueCount ) {
			in.Fail();
			ok = false;
		}
	}
	// Stored component order of own bases and frames: texture sets after specular.
	static const uint32_t kOrder[] = { MESH_POSITIONS, MESH_NORMALS, MESH_DIFFUSE, MESH_SPECULAR };
	for ( uint32_t i = 0; ok && i < used; i++ ) {
		const uint32_t c = i < 4 ? kOrder[i] : i;
		// Texture sets share one flag bit, so the bit cannot tell which of them has data; an
		// animated count of 0 marks a set with nothing stored. The four fixed components have a
		// bit each.
		if ( a.HasOwnBase( c ) && ( c < MESH_TEXTURE_SET_0 || a.animatedCounts[c] != 0 ) ) {
			ok = ReadValues( in, c, a.animatedCounts[c], a.ownBase[c] );
		}
	}
	if ( !ok ) {
		return false;
	}
	// Key 0 has no frame; its values are the own base or the mesh's. With 5 keys there are 4
	// frames, and frames[0] belongs to key 1.
	a.frames.resize( a.keyCount - 1 );
	for ( Q_MeshAnimationFrame &frame : a.frames ) {
		for ( uint32_t c = 0; ok && c < used; c++ ) {
			if ( a.Animates( c ) && ( c < MESH_TEXTURE_SET_0 || a.animatedCounts[c] != 0 ) ) {
				ok = ReadValues( in, c, a.animatedCounts[c], frame.components[c] );
			}
		}
		if ( !ok ) {
			return false;
		}
	}
	return true;
}

/*
================
Q_Mesh::GetFrameValues
================
*/
const Q_MeshValues &Q_Mesh::GetFrameValues( uint32_t k, uint32_t c, uint32_t f ) const {
	// The caller must pass k below the animation count and c below MESH_COMPONENT_COUNT; neither
	// is tested. f = 3 reads frames[2], and an f past the last key falls back to the base. A frame
	// or own base may hold fewer values than the mesh's pool, so loops must follow the size of the
	// returned arrays.
	const Q_MeshAnimation &a = animations[k];
	if ( f > 0 && a.Animates( c ) && f - 1 < a.frames.size() ) {
		return a.frames[f - 1].components[c];
	}
	if ( a.HasOwnBase( c ) ) {
		return a.ownBase[c];
	}
	return components[c].values;
}

/*
================
Q_Mesh::GetBounds
================
*/
void Q_Mesh::GetBounds( Q_Vector &min, Q_Vector &max ) const {
	bool any = false;
	// The first position found seeds both corners, so the incoming min and max do not matter.
	// After (1, 5, 0) and (-2, 3, 4) the box is (-2, 3, 0) to (1, 5, 4).
	auto add = [&]( const std::vector<Q_Vector> &positions, size_t count ) {
		count = std::min( count, positions.size() );
		for ( size_t i = 0; i < count; i++ ) {
			const Q_Vector &p = positions[i];
			if ( !any ) {
				min = Q_Vector( p.x, p.y, p.z );
				max = min;
				any = true;
				continue;
			}
			min.x = std::min( min.x, p.x );
			min.y = std::min( min.y, p.y );
			min.z = std::min( min.z, p.z );
			max.x = std::max( max.x, p.x );
			max.y = std::max( max.y, p.y );
			max.z = std::max( max.z, p.z );
		}
	};
	add( components[MESH_POSITIONS].values.vectors, components[MESH_POSITIONS].values.vectors.size() );
	for ( const Q_MeshAnimation &a : animations ) {
		// Own bases and frames count up to the animated count; add lowers that to the array's
		// size, so an empty array adds nothing.
		const size_t n = a.animatedCounts[MESH_POSITIONS];
		add( a.ownBase[MESH_POSITIONS].vectors, n );
		for ( const Q_MeshAnimationFrame &frame : a.frames ) {
			add( frame.components[MESH_POSITIONS].vectors, n );
		}
	}
	if ( !any ) {
		min = Q_Vector( 0.0f, 0.0f, 0.0f );
		max = min;
	}
}

/*
================
Q_Mesh::BuildFaces
================
*/
void Q_Mesh::BuildFaces() {
	// Existing faces are kept, because a rebuild without values would set the per-triangle values
	// from the file to 0.
	if ( faces.empty() && loaded ) {
		MakeFaces( nullptr );
	}
}

/*
================
Q_Mesh::MakeFaces

Per triangle: its value, corners and centre; then each open edge is linked to the latest earlier
triangle with an edge over the same two positions in the opposite direction.
================
*/
void Q_Mesh::MakeFaces( const std::vector<int32_t> *values ) {
	const Q_MeshComponent &p = components[MESH_POSITIONS];
	// Edges are compared by unique position, so two triangles meet even when their shared corners
	// are separate vertices with different normals or texture values. A mesh without positions
	// falls back to vertex numbers.
	auto				   position = [&]( uint32_t vertex ) -> int32_t { return p.uniqueCount != 0 ? p.vertexMap[vertex] : static_cast<int32_t>( vertex ); };
	// Counted afresh from the slots, because linking can overwrite a slot already in use, which an
	// increment would count twice.
	auto				   recount = []( Q_MeshFace &face ) {
		  face.neighbourCount = 0;
		  for ( int32_t n : face.neighbours ) {
			  face.neighbourCount += n >= 0 ? 1 : 0;
		  }
	};
	faces.assign( triangleCount, Q_MeshFace() );
	for ( uint32_t t = 0; t < triangleCount; t++ ) {
		Q_MeshFace &face = faces[t];
		face.triangle = static_cast<int32_t>( t );
		face.value = values != nullptr ? ( *values )[t] : 0;
		Q_Vector sum( 0.0f, 0.0f, 0.0f, 0.0f );
		for ( int i = 0; i < 3; i++ ) {
			const uint16_t vertex = triangles[t * 3 + i];
			face.vertices[i] = vertex;
			if ( p.uniqueCount != 0 ) {
				const Q_Vector &at = p.values.vectors[p.vertexMap[vertex]];
				sum.x += at.x;
				sum.y += at.y;
				sum.z += at.z;
			}
		}
		face.centre = Q_Vector( sum.x * 0.33333334f, sum.y * 0.33333334f, sum.z * 0.33333334f );
		for ( int e = 0; t > 0 && e < 3; e++ ) {
			if ( face.neighbours[e] >= 0 ) {
				continue;
			}
			const int32_t a = position( triangles[t * 3 + e] );
			const int32_t b = position( triangles[t * 3 + ( e + 1 ) % 3] );
			// Walks backwards so that the nearest earlier triangle wins. When edges find no
			// partner, the cost grows with the square of the triangle count.
			for ( int32_t s = static_cast<int32_t>( t ) - 1; s >= 0; s-- ) {
				const int32_t c0 = position( triangles[s * 3 + 0] );
				const int32_t c1 = position( triangles[s * 3 + 1] );
				const int32_t c2 = position( triangles[s * 3 + 2] );
				int			  match = -1;
				// With s = (0, 1, 2) and t = (2, 1, 3), edge 0 of t runs from 2 to 1 and matches
				// edge 1 of s, which runs from 1 to 2.
				if ( a == c1 && b == c0 ) {
					match = 0;
				} else if ( a == c2 && b == c1 ) {
					match = 1;
				} else if ( a == c0 && b == c2 ) {
					match = 2;
				}
				if ( match >= 0 ) {
					face.neighbours[e] = s;
					// The earlier triangle is pointed at t even if that edge had a partner
					// already, so where three triangles share an edge the links need not be
					// mutual.
					faces[s].neighbours[match] = static_cast<int32_t>( t );
					recount( face );
					recount( faces[s] );
					break;
				}
			}
		}
	}
}
