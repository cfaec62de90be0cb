/*
 * Checks how meshes and vertex weights are read from bytes, with no rasterizer involved. A form
 * describes the content, a writer turns it into bytes and ReadChunk parses them, so a test changes
 * the form to get another version or a broken file. Valid input is compared field by field; bad or
 * truncated input must be refused and, where the tests look, leave the object empty. The mesh
 * tests go on to derived data: frame values, face neighbours and bounds.
 */
#include <gtest/gtest.h>

#include "base/Q_ByteReader.h"
#include "render/modeldata/Q_Mesh.h"
#include "render/modeldata/Q_VertexWeights.h"
#include "tools/MeshWriters.h"

#include <functional>

namespace {

bool ReadMesh( const MeshForm &form, Q_Mesh &mesh ) {
	ByteSink sink;
	WriteMesh( sink, form );
	Q_ByteReader in( sink.bytes.data(), static_cast<uint32_t>( sink.bytes.size() ) );
	return mesh.ReadChunk( in );
}

bool ReadWeights( const WeightsForm &form, Q_VertexWeights &weights ) {
	ByteSink sink;
	WriteWeights( sink, form );
	Q_ByteReader in( sink.bytes.data(), static_cast<uint32_t>( sink.bytes.size() ) );
	return weights.ReadChunk( in );
}

// A square of two triangles over four positions; vertex 4 splits position 0 for the second
// triangle. Normals (one), diffuse (two), one texture set of dimension 2, and a 3-key position
// animation interpolated between keys.
MeshForm Square( float version ) {
	MeshForm m;
	m.version = version;
	m.name = "square";
	m.flags = MESH_FLAG_VERTEX_ANIMATED;
	m.dimensions = { 2 };
	MeshComponentForm &p = m.components[MESH_POSITIONS];
	p.values.vectors = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 1.0f, 0.0f, 0.0f ), Q_Vector( 1.0f, 1.0f, 0.0f ),
						 Q_Vector( 0.0f, 1.0f, 0.0f ) };
	p.vertexMap = { 0, 1, 2, 3, 0 };
	m.components[MESH_NORMALS].values.vectors = { Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f ) };
	m.components[MESH_NORMALS].vertexMap = { 0, 0, 0, 0, 0 };
	m.components[MESH_DIFFUSE].values.colors = { 0xFF0000FFu, 0xFF00FF00u };
	m.components[MESH_DIFFUSE].vertexMap = { 0, 1, 0, 1, 0 };
	MeshComponentForm &t = m.components[MESH_TEXTURE_SET_0];
	t.values.floats = { 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 1.0f };
	t.vertexMap = { 0, 1, 2, 1, 0 };
	m.triangles = { 0, 1, 2, 2, 3, 4 };
	MeshAnimationForm a;
	a.name = "wave";
	// The low bits choose the animated components and the bits from 8 up choose which of them are
	// interpolated, so 0x1 | 0x100 animates positions and interpolates them.
	a.flags = 0x1 | 0x100;
	a.duration = 2.0f;
	// Three keys need only two stored frames, because key 0 comes from the base values. Key k is
	// therefore frame k - 1.
	a.keyTimes = { 0.0f, 0.5f, 1.0f };
	a.animatedCounts[MESH_POSITIONS] = 2;
	// The count is stored in both places because the version decides which one is read. Setting
	// both to 2 lets one form serve each version.
	p.meshAnimatedCount = 2;
	for ( int f = 1; f <= 2; f++ ) {
		MeshFrameForm frame;
		// Only positions 0 and 1 move, by +f and -f along z, so a value shows both its frame and
		// its index.
		frame.components[MESH_POSITIONS].vectors = { Q_Vector( 0.0f, 0.0f, float( f ) ), Q_Vector( 1.0f, 0.0f, -float( f ) ) };
		a.frames.push_back( frame );
	}
	m.animations.push_back( a );
	if ( version >= 1.1f ) {
		m.hasTriangleValues = true;
		m.triangleValues = { 7, -3 };
	}
	return m;
}

TEST( MeshTest, RoundTripsEveryVersion ) {
	for ( float version : { 1.0f, 1.1f, 2.0f, 3.5f } ) {
		SCOPED_TRACE( version );
		Q_Mesh mesh;
		ASSERT_TRUE( ReadMesh( Square( version ), mesh ) );
		EXPECT_TRUE( mesh.IsLoaded() );
		EXPECT_EQ( mesh.GetVertexCount(), 5 );
		EXPECT_EQ( mesh.GetTriangleCount(), 2u );
		EXPECT_EQ( mesh.GetTextureSetCount(), 1u );
		EXPECT_EQ( mesh.GetTextureSetDimension( 0 ), 2u );
		// Asking past the last texture set gives dimension 0.
		EXPECT_EQ( mesh.GetTextureSetDimension( 1 ), 0u );
		EXPECT_EQ( mesh.GetName(), Q_String( "square" ) );
		const Q_MeshComponent &p = mesh.GetComponent( MESH_POSITIONS );
		EXPECT_EQ( p.uniqueCount, 4u );
		EXPECT_EQ( p.usageCounts, ( std::vector<uint32_t>{ 2, 1, 1, 1 } ) );
		// The list groups vertices by the position they use, and the counts give the group sizes.
		// Position 0 is used by vertices 0 and 4, so its group is 0, 4, followed by the single
		// users 1, 2 and 3.
		EXPECT_EQ( p.usageList, ( std::vector<int32_t>{ 0, 4, 1, 2, 3 } ) );
		EXPECT_EQ( mesh.GetComponent( MESH_DIFFUSE ).values.colors[1].value, 0xFF00FF00u );
		EXPECT_EQ( mesh.GetComponent( MESH_TEXTURE_SET_0 ).values.floats.size(), 6u );
		EXPECT_EQ( mesh.GetComponent( MESH_SPECULAR ).uniqueCount, 0u );
		const Q_MeshAnimation *a = mesh.GetAnimation( 0 );
		ASSERT_NE( a, nullptr );
		EXPECT_EQ( a->keyCount, 3u );
		EXPECT_EQ( a->duration, 2.0f );
		// Below 2.0 the mesh-level count applies, from 2.0 the animation's own: both 2 here.
		EXPECT_EQ( a->animatedCounts[MESH_POSITIONS], 2u );
		EXPECT_TRUE( a->Animates( MESH_POSITIONS ) && a->Interpolates( MESH_POSITIONS ) );
		EXPECT_FALSE( a->Animates( MESH_NORMALS ) || a->HasOwnBase( MESH_POSITIONS ) );
		// Key 2 is the second stored frame, and its entry 1 was written as -2.
		EXPECT_EQ( mesh.GetFrameValues( 0, MESH_POSITIONS, 2 ).vectors[1].z, -2.0f );
		// Faces at load only with per-triangle values (from 1.1).
		if ( version < 1.1f ) {
			EXPECT_EQ( mesh.GetFaces(), nullptr );
		} else {
			ASSERT_NE( mesh.GetFaces(), nullptr );
			EXPECT_EQ( mesh.GetFaces()[0].value, 7 );
			EXPECT_EQ( mesh.GetFaces()[1].value, -3 );
		}
	}
}

TEST( MeshTest, OldVersionsUseTheMeshLevelAnimatedCounts ) {
	MeshForm form = Square( 1.0f );
	// Only the mesh-level count is lowered; the animation's own count still says 2. Reading 1 back
	// shows which of them version 1.0 uses. The frames are shortened to match, since they hold as
	// many values as the count says.
	form.components[MESH_POSITIONS].meshAnimatedCount = 1;
	form.animations[0].frames[0].components[MESH_POSITIONS].vectors.resize( 1 );
	form.animations[0].frames[1].components[MESH_POSITIONS].vectors.resize( 1 );
	Q_Mesh mesh;
	ASSERT_TRUE( ReadMesh( form, mesh ) );
	EXPECT_EQ( mesh.GetAnimation( 0 )->animatedCounts[MESH_POSITIONS], 1u );
	EXPECT_EQ( mesh.GetFrameValues( 0, MESH_POSITIONS, 1 ).vectors.size(), 1u );
}

TEST( MeshTest, FrameValuesFollowTheirOwnBaseAndKeyZero ) {
	MeshForm		   form = Square( 2.0f );
	MeshAnimationForm &a = form.animations[0];
	a.flags |= 1u << 16 | 1u << 3 | 1u << 19; // own position base, animated texture sets with their base
	a.animatedCounts[MESH_TEXTURE_SET_0] = 1;
	a.ownBase[MESH_POSITIONS].vectors = { Q_Vector( 5.0f, 5.0f, 5.0f ), Q_Vector( 6.0f, 6.0f, 6.0f ) };
	a.ownBase[MESH_TEXTURE_SET_0].floats = { 0.5f, 0.5f };
	a.frames[0].components[MESH_TEXTURE_SET_0].floats = { 0.25f, 0.75f };
	a.frames[1].components[MESH_TEXTURE_SET_0].floats = { 0.125f, 0.875f };
	Q_Mesh mesh;
	ASSERT_TRUE( ReadMesh( form, mesh ) );
	// Key 0 gives the animation's own base where it has one, here 5, instead of the mesh's
	// position 0.
	EXPECT_EQ( mesh.GetFrameValues( 0, MESH_POSITIONS, 0 ).vectors[0].x, 5.0f ); // key 0: own base
	EXPECT_EQ( mesh.GetFrameValues( 0, MESH_POSITIONS, 1 ).vectors[0].z, 1.0f ); // stored frame
	// Normals are not animated, so the mesh's values are returned whatever the key.
	EXPECT_EQ( mesh.GetFrameValues( 0, MESH_NORMALS, 2 ).vectors[0].z, 1.0f );	 // mesh base
	EXPECT_EQ( mesh.GetFrameValues( 0, MESH_TEXTURE_SET_0, 0 ).floats[0], 0.5f );
	// The two floats at key 2 are the second stored frame's pair, and index 1 is its second half.
	EXPECT_EQ( mesh.GetFrameValues( 0, MESH_TEXTURE_SET_0, 2 ).floats[1], 0.875f );
}

TEST( MeshTest, RefusesBadInput ) {
	using Mutation = std::function<void( MeshForm & )>;
	// Each entry changes a valid version 2.0 square so that it breaks a rule. Map entries, usage
	// entries and triangle corners must stay below their counts, so a value equal to the count is
	// the first bad one: position 4 of four, or corner 5 of five vertices.
	const struct {
		const char *what;
		Mutation	mutate;
	} cases[] = {
		{ "vertex map at the unique count", []( MeshForm &m ) { m.components[MESH_POSITIONS].vertexMap[2] = 4; } },
		{ "negative vertex map", []( MeshForm &m ) { m.components[MESH_DIFFUSE].vertexMap[0] = -1; } },
		{ "usage not summing to the vertex count",
		  []( MeshForm &m ) {
			  // The count of 4 falls short of the five vertices, although the list itself is
			  // complete.
			  m.components[MESH_NORMALS].usageCounts = { 4 };
			  m.components[MESH_NORMALS].usageList = { 0, 1, 2, 3, 4 };
		  } },
		{ "usage entry at the vertex count",
		  []( MeshForm &m ) {
			  m.components[MESH_NORMALS].usageCounts = { 5 };
			  // The counts add up correctly here, so only the entry 5 is out of range.
			  m.components[MESH_NORMALS].usageList = { 0, 1, 2, 3, 5 };
		  } },
		{ "triangle corner at the vertex count", []( MeshForm &m ) { m.triangles[5] = 5; } },
		{ "animated count above the unique count",
		  []( MeshForm &m ) {
			  m.animations[0].animatedCounts[MESH_POSITIONS] = 5;
			  // The frames grow along with the count so that the data is as long as it claims.
			  // What remains wrong is the count of 5 against four unique positions.
			  for ( MeshFrameForm &f : m.animations[0].frames ) {
				  f.components[MESH_POSITIONS].vectors.resize( 5 );
			  }
		  } },
		{ "texture dimension 0", []( MeshForm &m ) { m.dimensions[0] = 0; } },
		{ "texture dimension 5", []( MeshForm &m ) { m.dimensions[0] = 5; } },
		{ "nine texture sets", []( MeshForm &m ) { m.dimensions.assign( 9, 1 ); } },
		{ "no keys", []( MeshForm &m ) { m.animations[0].keyTimes.clear(), m.animations[0].frames.clear(); } },
		{ "no animation", []( MeshForm &m ) { m.animations.clear(); } },
		{ "no triangle", []( MeshForm &m ) { m.triangles.clear(), m.hasTriangleValues = false; } },
		{ "no vertex", []( MeshForm &m ) { m.vertexCount = 0; } },
		{ "huge vertex count", []( MeshForm &m ) { m.vertexCount = 70000; } },
		{ "short frame", []( MeshForm &m ) { m.animations[0].frames.pop_back(), m.hasTriangleValues = false; } },
	};
	for ( const auto &c : cases ) {
		SCOPED_TRACE( c.what );
		MeshForm form = Square( 2.0f );
		c.mutate( form );
		Q_Mesh mesh;
		EXPECT_FALSE( ReadMesh( form, mesh ) );
		// A refused mesh must come out empty, not half filled with whatever was read before the
		// error.
		EXPECT_FALSE( mesh.IsLoaded() );
		EXPECT_EQ( mesh.GetVertexCount(), 0 );
		EXPECT_EQ( mesh.GetAnimationCount(), 0u );
	}
	// Every truncation of a valid file fails cleanly.
	ByteSink sink;
	WriteMesh( sink, Square( 2.0f ) );
	// Stops one byte before the full length, as the complete file is valid. Each shorter prefix is
	// read into a new mesh.
	for ( size_t size = 0; size < sink.bytes.size(); size++ ) {
		Q_ByteReader in( sink.bytes.data(), static_cast<uint32_t>( size ) );
		Q_Mesh		 mesh;
		ASSERT_FALSE( mesh.ReadChunk( in ) ) << size;
	}
}

TEST( MeshTest, BuildFacesLinksOppositeEdgesOverSplitVertices ) {
	// Triangle 1 runs 2 -> 3 -> 4; vertex 4 shares position 0 with vertex 0, so its edge 2 (4 -> 2)
	// is triangle 0's edge 2 (2 -> 0) reversed.
	Q_Mesh	 mesh;
	MeshForm form = Square( 1.0f );
	ASSERT_TRUE( ReadMesh( form, mesh ) );
	// Version 1.0 has no per-triangle values, so no faces exist until BuildFaces is called.
	ASSERT_EQ( mesh.GetFaces(), nullptr );
	mesh.BuildFaces();
	const Q_MeshFace *faces = mesh.GetFaces();
	ASSERT_NE( faces, nullptr );
	EXPECT_EQ( faces[1].neighbours[2], 0 );
	EXPECT_EQ( faces[0].neighbours[2], 1 );
	EXPECT_EQ( faces[0].neighbourCount, 1u );
	EXPECT_EQ( faces[1].neighbourCount, 1u );
	// Edge 0 runs from vertex 2 to 3 and belongs to this triangle alone; -1 marks an edge without
	// a neighbour.
	EXPECT_EQ( faces[1].neighbours[0], -1 );
	// Edges are matched by position, but the face keeps the vertex number: 4, not the 0 that
	// shares its position.
	EXPECT_EQ( faces[1].vertices[2], 4 );
	// The centre is the mean of the corners (0, 0), (1, 0) and (1, 1): x adds up to 2 and y to 1,
	// each times a third.
	EXPECT_FLOAT_EQ( faces[0].centre.x, 2.0f * 0.33333334f );
	EXPECT_FLOAT_EQ( faces[0].centre.y, 0.33333334f );

	// Triangle 1's edge 0 (0 -> 2) against triangle 0's edge 2 (2 -> 0); then the same winding
	// over the shared edge, which is no neighbour.
	form.triangles = { 0, 1, 2, 0, 2, 3 };
	// No triangle uses vertex 4 any more, so it is moved to position 3 and cannot take part in the
	// matching.
	form.components[MESH_POSITIONS].vertexMap = { 0, 1, 2, 3, 3 };
	ASSERT_TRUE( ReadMesh( form, mesh ) );
	mesh.BuildFaces();
	EXPECT_EQ( mesh.GetFaces()[1].neighbours[0], 0 );
	EXPECT_EQ( mesh.GetFaces()[0].neighbours[2], 1 );
	// Triangle 1 now starts with 2 -> 0, the same direction as triangle 0's edge 2. Neighbours
	// must run along a shared edge in opposite directions, so neither face gets one.
	form.triangles = { 0, 1, 2, 2, 0, 3 };
	ASSERT_TRUE( ReadMesh( form, mesh ) );
	mesh.BuildFaces();
	EXPECT_EQ( mesh.GetFaces()[1].neighbourCount, 0u );
	EXPECT_EQ( mesh.GetFaces()[0].neighbourCount, 0u );
}

TEST( MeshTest, BoundsCoverBaseOwnBaseAndFrames ) {
	MeshForm form = Square( 2.0f );
	form.animations[0].flags |= 1u << 16;
	form.animations[0].ownBase[MESH_POSITIONS].vectors = { Q_Vector( -4.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 9.0f, 0.0f ) };
	Q_Mesh mesh;
	ASSERT_TRUE( ReadMesh( form, mesh ) );
	Q_Vector min, max;
	mesh.GetBounds( min, max );
	// Each source supplies an extreme: the own base gives x = -4 and y = 9, and the last frame
	// gives z = -2 and 2. The largest x, 1, comes from the mesh positions and the frames.
	EXPECT_EQ( min.x, -4.0f );
	EXPECT_EQ( min.z, -2.0f );
	EXPECT_EQ( max.y, 9.0f );
	EXPECT_EQ( max.z, 2.0f );
	EXPECT_EQ( max.x, 1.0f );

	// Without positions both corners are 0.
	MeshForm bare = Square( 2.0f );
	bare.components[MESH_POSITIONS] = MeshComponentForm();
	// The other components still map five vertices, so the count is stated even though the
	// positions are gone.
	bare.vertexCount = 5;
	bare.animations[0].flags = 0;
	// With no positions left, an animated count of 2 would exceed the unique count of 0, so both
	// the flags and the count are cleared.
	bare.animations[0].animatedCounts[MESH_POSITIONS] = 0;
	ASSERT_TRUE( ReadMesh( bare, mesh ) );
	mesh.GetBounds( min, max );
	// The mesh is reused, so a 0 here also shows that the earlier bounds, with -4 and 9, are not
	// kept.
	EXPECT_EQ( min.x, 0.0f );
	EXPECT_EQ( max.y, 0.0f );
}

TEST( VertexWeightsTest, ReadsEveryVersionAndRefusesBadIndices ) {
	WeightsForm form;
	// Pairs of first entry and count, one pair for each position: position 0 uses entry 0, and
	// position 1 uses the two entries from 1 on.
	form.ranges = { 0, 1, 1, 2 };
	form.bones = { 0, 0, 1 };
	form.weights = { 0.5f, 0.25f, 0.75f };
	form.references = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ) };
	for ( float version : { 1.0f, 7.5f } ) {
		form.version = version;
		Q_VertexWeights w;
		ASSERT_TRUE( ReadWeights( form, w ) ) << version;
		EXPECT_EQ( w.GetPositionCount(), 2u );
		EXPECT_EQ( w.GetEntryCount(), 3u );
		EXPECT_EQ( w.GetBoneCount(), 2u );
		EXPECT_EQ( w.GetRanges()[1].first, 1u );
		EXPECT_EQ( w.GetRanges()[1].count, 2u );
		EXPECT_EQ( w.GetEntries()[2].bone, 1 );
		EXPECT_EQ( w.GetEntries()[2].weight, 0.75f );
		EXPECT_EQ( w.GetReferencePositions()[1].z, 1.0f );
		EXPECT_TRUE( w.Fits( 2, 2 ) );
		// The weights fit a model with more bones than they use, but not one with fewer. Three
		// positions against the two stored ones do not fit either.
		EXPECT_TRUE( w.Fits( 2, 5 ) );
		EXPECT_FALSE( w.Fits( 3, 2 ) );
		EXPECT_FALSE( w.Fits( 2, 1 ) );
	}
	Q_VertexWeights empty;
	// A form without positions, entries or bones is valid and gives empty weights.
	ASSERT_TRUE( ReadWeights( WeightsForm(), empty ) );
	EXPECT_EQ( empty.GetPositionCount() + empty.GetEntryCount() + empty.GetBoneCount(), 0u );

	using Mutation = std::function<void( WeightsForm & )>;
	// The wrapping case starts at 2 with count 0xFFFFFFFF. Added in 32 bits that gives 1, which is
	// below the three entries, so a plain check of first + count would let it through. A start of
	// 4 is refused even with a count of 0.
	const struct {
		const char *what;
		Mutation	mutate;
	} cases[] = {
		{ "version below 1.0", []( WeightsForm &w ) { w.version = 0.99f; } },
		{ "range past the entries", []( WeightsForm &w ) { w.ranges[3] = 3; } },
		{ "range start past the entries", []( WeightsForm &w ) { w.ranges[2] = 4, w.ranges[3] = 0; } },
		{ "range wrapping", []( WeightsForm &w ) { w.ranges[2] = 2, w.ranges[3] = 0xFFFFFFFFu; } },
		{ "bone at the bone count", []( WeightsForm &w ) { w.bones[1] = 2; } },
		{ "negative bone", []( WeightsForm &w ) { w.bones[0] = -1; } },
	};
	for ( const auto &c : cases ) {
		WeightsForm bad = form;
		c.mutate( bad );
		Q_VertexWeights w;
		EXPECT_FALSE( ReadWeights( bad, w ) ) << c.what;
		// The three counts are added so that a single comparison shows that nothing was kept from
		// the refused data.
		EXPECT_EQ( w.GetPositionCount() + w.GetEntryCount() + w.GetBoneCount(), 0u ) << c.what;
	}
	ByteSink sink;
	WriteWeights( sink, form );
	for ( size_t size = 0; size < sink.bytes.size(); size++ ) {
		Q_ByteReader	in( sink.bytes.data(), static_cast<uint32_t>( size ) );
		Q_VertexWeights w;
		ASSERT_FALSE( w.ReadChunk( in ) ) << size;
	}
}

} // namespace
