/*
 * Checks which vertex and index buffers a Q_Mesh makes for a vertex format and what it writes into
 * them. A small quad is written to bytes and read back as a mesh, then CreateBuffers and
 * FillBuffers run in that order with the same format, and the buffers are locked to compare their
 * contents. The fixture starts the recording rasterizer and prepares the shared format before each
 * of its tests. One test stands outside the fixture because it needs the rasterizer to be absent.
 */
#include <gtest/gtest.h>

#include "../RasterizerFixture.h"
#include "base/Q_ByteReader.h"
#include "platform/gfx/D3DTypes.h"
#include "render/device/Q_VertexFormat.h"
#include "render/modeldata/Q_Mesh.h"
#include "tools/MeshWriters.h"

#include <filesystem>
#include <random>

namespace {

using namespace gfx;

// The value at bit 16 is a code, not a float count: 1 means three floats, and the 3 used for the
// narrow format further down means one.
constexpr uint32_t kFormat = 0x002 | 0x010 | 0x040 | 0x100 | ( 1u << 16 ); // positions, normals, diffuse, one 3-float set

// A quad: four positions over five vertices (vertex 4 repeats position 0), one normal, two colours, a
// 2-float texture set, one animation of one key that animates the components in `animates`.
MeshForm Quad( uint32_t flags, uint32_t animates ) {
	MeshForm m;
	m.flags = flags;
	m.dimensions = { 2 };
	m.components[MESH_POSITIONS].values.vectors = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 1.0f, 0.0f, 0.0f ),
													Q_Vector( 1.0f, 1.0f, 0.0f ), Q_Vector( 0.0f, 1.0f, 0.0f ) };
	// Maps each vertex to a unique value. Vertex 4 takes position 0 again but may use another
	// colour or texture coordinate, which is why five vertices share four positions.
	m.components[MESH_POSITIONS].vertexMap = { 0, 1, 2, 3, 0 };
	m.components[MESH_NORMALS].values.vectors = { Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f ) };
	m.components[MESH_NORMALS].vertexMap = { 0, 0, 0, 0, 0 };
	m.components[MESH_DIFFUSE].values.colors = { 0xFF112233u, 0xFF445566u };
	m.components[MESH_DIFFUSE].vertexMap = { 0, 1, 0, 1, 0 };
	m.components[MESH_TEXTURE_SET_0].values.floats = { 0.25f, 0.5f, 0.75f, 1.0f };
	m.components[MESH_TEXTURE_SET_0].vertexMap = { 0, 1, 1, 0, 1 };
	m.triangles = { 0, 1, 2, 2, 3, 4 };
	MeshAnimationForm a;
	a.flags = animates;
	m.animations.push_back( a );
	return m;
}

bool Read( const MeshForm &form, Q_Mesh &mesh ) {
	ByteSink sink;
	WriteMesh( sink, form );
	Q_ByteReader in( sink.bytes.data(), static_cast<uint32_t>( sink.bytes.size() ) );
	return mesh.ReadChunk( in );
}

// The count is in elements of T, not in vertices: five vertices of three floats need 15. The data
// is copied out before Unlock because the locked pointer is not valid afterwards.
template <class T>
std::vector<T> Contents( HQVERTEXBUFFER handle, size_t count ) {
	Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( handle );
	const T		   *data = static_cast<const T *>( vb->LockAll( D3DLOCK_READONLY ) );
	std::vector<T>	out( data, data + count );
	vb->Unlock();
	return out;
}

class MeshBufferTest : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		// A fatal failure in SetUp keeps the test body from running, so the tests can rely on a
		// started device.
		ASSERT_TRUE( Start() );
		format.Init( kFormat );
	}
	Q_VertexFormat format;
};

// Which static buffers exist: the components the format draws that no animation changes.
TEST_F( MeshBufferTest, StaticBuffersFollowTheAnimationFlags ) {
	const uint32_t positions = Q_MeshAnimation::AnimatedBit( MESH_POSITIONS );
	const uint32_t normals = Q_MeshAnimation::AnimatedBit( MESH_NORMALS );
	const uint32_t textures = Q_MeshAnimation::AnimatedBit( MESH_TEXTURE_SET_0 );
	struct Case {
		const char *name;
		uint32_t	flags;
		uint32_t	animates;
		bool		position, normal, diffuse, texture, index;
	};
	// A skinned mesh has no static position buffer even though no animation bit is set, while its
	// normals stay static. The cases with animated components set both the mesh flag and the
	// component's bit.
	const Case cases[] = {
		{ "nothing animated", 0, 0, true, true, true, true, true },
		{ "positions animated", MESH_FLAG_VERTEX_ANIMATED, positions, false, true, true, true, true },
		{ "skinned", MESH_FLAG_SKINNED, 0, false, true, true, true, true },
		{ "normals animated", MESH_FLAG_VERTEX_ANIMATED, normals, true, false, true, true, true },
		{ "texture sets animated", MESH_FLAG_VERTEX_ANIMATED, textures, true, true, true, false, true },
		{ "no buffers flag", MESH_FLAG_NO_BUFFERS, 0, false, false, false, false, false },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		// Declared inside the loop so that it is destroyed at the end of each round, which the
		// final check for zero used buffers depends on.
		Q_Mesh mesh;
		ASSERT_TRUE( Read( Quad( c.flags, c.animates ), mesh ) );
		mesh.CreateBuffers( format );
		EXPECT_EQ( mesh.GetStaticBuffer( MESH_POSITIONS ) != nullptr, c.position );
		EXPECT_EQ( mesh.GetStaticBuffer( MESH_NORMALS ) != nullptr, c.normal );
		EXPECT_EQ( mesh.GetStaticBuffer( MESH_DIFFUSE ) != nullptr, c.diffuse );
		EXPECT_EQ( mesh.GetStaticBuffer( MESH_SPECULAR ), nullptr ); // not in the format
		EXPECT_EQ( mesh.GetStaticBuffer( MESH_TEXTURE_SET_0 ) != nullptr, c.texture );
		EXPECT_EQ( mesh.GetStaticBuffer( MESH_TEXTURE_SET_0 + 1 ), nullptr );
		EXPECT_EQ( mesh.GetIndexBuffer() != nullptr, c.index );
	}
	EXPECT_EQ( Q_VertexBufferManager::GetUsedCount(), 0u ); // every mesh gave its buffers back
}

TEST_F( MeshBufferTest, FillWritesEveryVertexAndTheSmallerTextureDimension ) {
	MeshForm form = Quad( 0, 0 );
	form.components[MESH_DIFFUSE] = MeshComponentForm(); // none: the buffer holds zeros
	Q_Mesh mesh;
	ASSERT_TRUE( Read( form, mesh ) );
	mesh.CreateBuffers( format );
	mesh.FillBuffers( format );
	const std::vector<float> p = Contents<float>( mesh.GetStaticBuffer( MESH_POSITIONS ), 15 );
	EXPECT_EQ( p, std::vector<float>( { 0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0 } ) );
	EXPECT_EQ( Contents<uint32_t>( mesh.GetStaticBuffer( MESH_DIFFUSE ), 5 ), std::vector<uint32_t>( 5, 0u ) );
	// The format's set holds three floats, the mesh's two: the third is zero.
	const std::vector<float> t = Contents<float>( mesh.GetStaticBuffer( MESH_TEXTURE_SET_0 ), 15 );
	// The vertex map 0, 1, 1, 0, 1 picks between the pairs 0.25, 0.5 and 0.75, 1, each followed by
	// the filler 0.
	EXPECT_EQ( t, std::vector<float>( { 0.25f, 0.5f, 0, 0.75f, 1, 0, 0.75f, 1, 0, 0.25f, 0.5f, 0, 0.75f, 1, 0 } ) );
	Q_IndexBuffer  *ib = Q_IndexBufferManager::GetIndexBuffer( mesh.GetIndexBuffer() );
	const uint16_t *indices = ib->LockAll( D3DLOCK_READONLY );
	EXPECT_EQ( std::vector<uint16_t>( indices, indices + 6 ), std::vector<uint16_t>( { 0, 1, 2, 2, 3, 4 } ) );
	ib->Unlock();

	// A format of one float per set: one written, nothing past the vertex.
	Q_VertexFormat narrow;
	narrow.Init( 0x002 | 0x100 | ( 3u << 16 ) );
	Q_Mesh small;
	ASSERT_TRUE( Read( Quad( 0, 0 ), small ) );
	small.CreateBuffers( narrow );
	small.FillBuffers( narrow );
	// Only the first float of each pair fits, so the same map gives 0.25, 0.75, 0.75, 0.25, 0.75.
	// A writer that used the mesh's two floats would overrun the narrower vertex.
	EXPECT_EQ( Contents<float>( small.GetStaticBuffer( MESH_TEXTURE_SET_0 ), 5 ), std::vector<float>( { 0.25f, 0.75f, 0.75f, 0.25f, 0.75f } ) );
}

TEST_F( MeshBufferTest, CreateAndUnlockFailuresAreReportedAndLeaveTheBufferOut ) {
	Q_Mesh mesh;
	ASSERT_TRUE( Read( Quad( 0, 0 ), mesh ) );
	// Only the next creation fails. That one is the position buffer, so it stays null while the
	// normals are still made.
	Calls().FailNext( OP_CREATEVERTEXBUFFER, E_OUTOFMEMORY );
	mesh.CreateBuffers( format );
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), 150 );
	EXPECT_EQ( mesh.GetStaticBuffer( MESH_POSITIONS ), nullptr );
	EXPECT_NE( mesh.GetStaticBuffer( MESH_NORMALS ), nullptr );
	Calls().FailNext( OP_UNLOCK, E_FAIL );
	mesh.FillBuffers( format );
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), 152 );
	// A failed unlock is reported, but the buffer must not go on counting as locked.
	EXPECT_FALSE( Q_VertexBufferManager::GetVertexBuffer( mesh.GetStaticBuffer( MESH_NORMALS ) )->IsLocked() );
}

// Without a rasterizer a mesh loads with a format all the same, making no buffers.
TEST( MeshHeadless, LoadWithAFormatMakesNoBuffersWithoutARasterizer ) {
	// The random suffix keeps test runs that share the temporary folder from using the same file.
	const std::filesystem::path file = std::filesystem::temp_directory_path() / ( "qz_mesh_" + std::to_string( std::random_device{}() ) + ".qms" );
	ByteSink					sink;
	WriteMesh( sink, Quad( 0, 0 ) );
	ASSERT_TRUE( sink.Save( file.string() ) );
	std::string host = file.string();
	for ( char &c : host ) {
		// The engine path is given with backslashes, so the host's forward slashes are converted
		// first.
		c = c == '/' ? '\\' : c;
	}
	Q_String path;
	path.AssignNarrow( host.c_str() );
	Q_VertexFormat format;
	format.Init( kFormat );
	Q_Mesh mesh;
	// The test proves nothing if a rasterizer is still up from an earlier test, so this is checked
	// first.
	ASSERT_FALSE( Q_Rasterizer::IsInitialized() );
	ASSERT_TRUE( mesh.LoadFromFile( path, &format ) );
	// Loads into the same mesh a second time, now without a format. Neither way of loading may
	// leave a buffer behind.
	ASSERT_TRUE( mesh.LoadFromFile( path ) );
	for ( uint32_t c = 0; c < MESH_COMPONENT_COUNT; c++ ) {
		EXPECT_EQ( mesh.GetStaticBuffer( c ), nullptr );
	}
	EXPECT_EQ( mesh.GetIndexBuffer(), nullptr );
	std::error_code ignored;
	// The overload with an error code does not throw, so a failed clean-up cannot fail the test.
	std::filesystem::remove( file, ignored );
}

} // namespace
