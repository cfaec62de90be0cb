/*
 * Checks how a mesh instance chooses, fills and queues its vertex buffers, using a device that
 * records its calls. A test typically writes a small quad to a temporary file, loads it through
 * the cache, and calls Prepare or Draw. It then counts the recorded locks, unlocks and draws, and
 * reads the buffers back. The record is cleared just before the step being measured, because
 * loading makes device calls of its own. Setting filled to 0 stands for the start of a new frame.
 */
#include <gtest/gtest.h>

#include "../RasterizerFixture.h"
#include "base/Q_ByteReader.h"
#include "base/Q_PathString.h"
#include "base/Q_SinTable.h"
#include "platform/gfx/D3DTypes.h"
#include "render/device/Q_RenderBatch.h"
#include "render/animation/Q_MeshInstance.h"
#include "render/animation/Q_SkeletonAnimator.h"
#include "render/modeldata/Q_ModelCache.h"
#include "tools/MeshWriters.h"
#include "tools/ModelWriters.h"

#include <algorithm>
#include <filesystem>
#include <random>

namespace {

using namespace gfx;
namespace fs = std::filesystem;

// A quad of four positions over four vertices with two colours; `animated`: a 2-key interpolated
// animation of positions 0 and 1 and of colour 0, else one key of nothing.
MeshForm Quad( bool animated ) {
	MeshForm m;
	m.flags = animated ? MESH_FLAG_VERTEX_ANIMATED : 0;
	m.components[MESH_POSITIONS].values.vectors = { Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 1.0f, 0.0f, 0.0f ),
													Q_Vector( 1.0f, 1.0f, 0.0f ), Q_Vector( 0.0f, 1.0f, 0.0f ) };
	m.components[MESH_POSITIONS].vertexMap = { 0, 1, 2, 3 };
	m.components[MESH_DIFFUSE].values.colors = { 0xFF000000u, 0xFFFFFFFFu };
	m.components[MESH_DIFFUSE].vertexMap = { 0, 1, 0, 1 };
	m.triangles = { 0, 1, 2, 0, 2, 3 };
	MeshAnimationForm a;
	if ( animated ) {
		// Multiplying by 0x101 repeats the low byte in the byte above it, so a mask of 0x03 would
		// become 0x0303.
		a.flags = ( Q_MeshAnimation::AnimatedBit( MESH_POSITIONS ) | Q_MeshAnimation::AnimatedBit( MESH_DIFFUSE ) ) * 0x101u;
		a.keyTimes = { 0.0f, 1.0f };
		a.animatedCounts[MESH_POSITIONS] = 2;
		a.animatedCounts[MESH_DIFFUSE] = 1;
		// One frame serves two keys: the mesh's own values stand for time 0 and this frame for
		// time 1, so positions 0 and 1 rise from z = 0 to z = 2.
		MeshFrameForm frame;
		frame.components[MESH_POSITIONS].vectors = { Q_Vector( 0.0f, 0.0f, 2.0f ), Q_Vector( 1.0f, 0.0f, 2.0f ) };
		frame.components[MESH_DIFFUSE].colors = { 0xFFFFFFFFu };
		a.frames.push_back( frame );
	}
	m.animations.push_back( a );
	return m;
}

// Reads count elements back through a read-only lock. That is a lock like any other, so the tests
// check their lock counts before calling this. The buffer must exist and hold at least count
// elements.
template <class T>
std::vector<T> Contents( HQVERTEXBUFFER handle, size_t count ) {
	Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( handle );
	const T		   *data = static_cast<const T *>( vb->LockAll( D3DLOCK_READONLY ) );
	std::vector<T>	out( data, data + count );
	vb->Unlock();
	return out;
}

class MeshInstanceBufferTest : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		// The rasterizer has to run before the cache or a batch makes buffers; a failure here also
		// keeps the test body from running.
		ASSERT_TRUE( Start() );
		// A random suffix keeps test processes that run at once out of each other's files.
		dir = fs::temp_directory_path() / ( "qz_instance_buffers_" + std::to_string( std::random_device{}() ) );
		fs::create_directories( dir );
		Q_VertexFormat format;
		format.Init( 0x002 | 0x040 );
		cache.Setup( format, 16 );
	}
	void TearDown() override {
		// The batch and the cache let go of their buffers while the device is still alive; the
		// base TearDown then kills the rasterizer.
		batch.Release();
		batch.Clear();
		cache.Clear();
		RecordingRasterizerTest::TearDown();
		// Given an error code, remove_all reports a file system error there instead of throwing,
		// so a leftover file can't fail the test.
		std::error_code ignored;
		fs::remove_all( dir, ignored );
	}
	// Writes the mesh to a file and returns its path with backslashes. EXPECT is used because
	// ASSERT can't return from a function that has a result.
	Q_PathString Save( const MeshForm &form, const char *name ) {
		ByteSink sink;
		WriteMesh( sink, form );
		EXPECT_TRUE( sink.Save( ( dir / name ).string() ) );
		std::string host = ( dir / name ).string();
		std::replace( host.begin(), host.end(), '/', '\\' );
		Q_PathString out;
		out.AssignNarrow( host.c_str() );
		return out;
	}

	// A batch of the cache's layout: positions in stream 0, diffuse in stream 1.
	Q_MeshDrawParams Params() {
		// Capacity 0 means the batch has not been set up yet. Later calls reuse it, so two draws
		// in one test queue into the same batch.
		if ( batch.GetCapacity() == 0 ) {
			batch.Init( 0x002 | 0x040, 8, false );
		}
		Q_MeshDrawParams params;
		params.batch = &batch;
		params.fade = 0.5f;
		params.color = Q_Color( 0x11223344u );
		return params;
	}

	fs::path	  dir;
	Q_MeshCache	  cache;
	Q_RenderBatch batch;
};

TEST_F( MeshInstanceBufferTest, AStillMeshDrawsFromItsStaticBuffersAndFillsNothing ) {
	Q_MeshInstance instance;
	ASSERT_TRUE( instance.Init( Save( Quad( false ), "still.qms" ), cache ) );
	for ( uint32_t c = 0; c < MESH_COMPONENT_COUNT; c++ ) {
		EXPECT_EQ( instance.GetBuffer( c ), nullptr ) << c;
	}
	EXPECT_NE( instance.GetMesh()->GetStaticBuffer( MESH_POSITIONS ), nullptr );
	Calls().Clear();
	instance.Prepare();
	EXPECT_EQ( Calls().Count( OP_LOCK ), 0u );
}

TEST_F( MeshInstanceBufferTest, AnAnimatedMeshFillsItsBuffersOncePerFrame ) {
	Q_MeshInstance instance;
	ASSERT_TRUE( instance.Init( Save( Quad( true ), "wave.qms" ), cache ) );
	ASSERT_NE( instance.GetBuffer( MESH_POSITIONS ), nullptr );
	ASSERT_NE( instance.GetBuffer( MESH_DIFFUSE ), nullptr );
	EXPECT_EQ( instance.GetMesh()->GetStaticBuffer( MESH_POSITIONS ), nullptr );
	instance.GetClockB().SetPosition( 0.25f );
	Calls().Clear();
	instance.Prepare();
	instance.Prepare(); // filled this frame: nothing
	// One lock each for positions and diffuse; the second Prepare adds none.
	EXPECT_EQ( Calls().Count( OP_LOCK ), 2u );
	EXPECT_EQ( Calls().Count( OP_UNLOCK ), 2u );
	// At 0.25 the animated vertices 0 and 1 stand at z = 0.25 * 2 = 0.5, while vertices 2 and 3
	// keep z = 0.
	const std::vector<float> p = Contents<float>( instance.GetBuffer( MESH_POSITIONS ), 12 );
	EXPECT_EQ( p, std::vector<float>( { 0, 0, 0.5f, 1, 0, 0.5f, 1, 1, 0, 0, 1, 0 } ) );

	// The next frame, with the diffuse override on: exactly the override values.
	ASSERT_TRUE( instance.CreateDiffuseOverride() );
	Q_Color *colours = instance.GetDiffuseOverrideValues();
	// The override holds one colour per vertex, four here, although the mesh has only two colours.
	for ( uint32_t v = 0; v < 4; v++ ) {
		colours[v] = Q_Color( 0x80000000u + v );
	}
	instance.SetDiffuseOverride( true );
	// Without this Prepare would skip the buffers as already filled this frame, and the override
	// colours would not arrive.
	instance.filled = 0;
	instance.Prepare();
	EXPECT_EQ( Contents<uint32_t>( instance.GetBuffer( MESH_DIFFUSE ), 4 ),
			   std::vector<uint32_t>( { 0x80000000u, 0x80000001u, 0x80000002u, 0x80000003u } ) );
}

TEST_F( MeshInstanceBufferTest, AStillMeshDrawsItsStaticBuffersAsOneItem ) {
	Q_MeshInstance instance;
	ASSERT_TRUE( instance.Init( Save( Quad( false ), "still.qms" ), cache ) );
	const Q_Mesh &mesh = *instance.GetMesh();
	// A slot a previous frame's item left past the format's elements must not survive into this one.
	Q_StreamList *old = nullptr;
	batch.Init( 0x002 | 0x040, 8, false );
	batch.AddItem( 1, 1.0f, Q_Color( 0u ), nullptr, Q_Matrix(), mesh.GetIndexBuffer(), old, 4 );
	ASSERT_NE( old, nullptr );
	// The layout has two streams, so slot 2 is the one a reused list has to clear. The Flush
	// empties the batch, so the next Draw queues its item from the beginning again.
	old->streams[0] = old->streams[1] = old->streams[2] = mesh.GetStaticBuffer( MESH_POSITIONS );
	batch.Flush();

	Calls().Clear();
	const Q_StreamList *streams = instance.Draw( Params(), true );
	ASSERT_NE( streams, nullptr );
	EXPECT_EQ( Calls().Count( OP_LOCK ), 0u );
	EXPECT_EQ( streams->declaration, batch.GetDeclaration() );
	EXPECT_EQ( streams->streams[0], mesh.GetStaticBuffer( MESH_POSITIONS ) );
	EXPECT_EQ( streams->streams[1], mesh.GetStaticBuffer( MESH_DIFFUSE ) );
	// Without this check two null pointers would satisfy the line above.
	EXPECT_NE( streams->streams[1], nullptr );
	EXPECT_EQ( streams->streams[2], nullptr );
	EXPECT_EQ( batch.GetItemCount(), 1u );
	batch.Flush();
	ASSERT_EQ( Calls().Count( OP_DRAWINDEXEDPRIMITIVE ), 1u );
	for ( const Call &c : Calls().GetCalls() ) {
		if ( c.op == OP_DRAWINDEXEDPRIMITIVE ) {
			EXPECT_EQ( c.args[0], (uint32_t)D3DPT_TRIANGLELIST );
			EXPECT_EQ( c.args[2], 2u ); // the mesh's triangles
			EXPECT_EQ( c.args[3], 4u ); // over its vertices
		}
	}

	// Nothing is queued without a batch, or into a batch without arrays.
	Q_MeshDrawParams none = Params();
	none.batch = nullptr;
	EXPECT_EQ( instance.Draw( none, true ), nullptr );
	Q_RenderBatch bare;
	bare.Init( 0x002 | 0x040, 8, true );
	none.batch = &bare;
	EXPECT_EQ( instance.Draw( none, true ), nullptr );
	EXPECT_EQ( bare.GetItemCount(), 0u );
}

TEST_F( MeshInstanceBufferTest, AnAnimatedMeshDrawsItsOwnBuffersFilledOncePerFrame ) {
	Q_MeshInstance instance;
	ASSERT_TRUE( instance.Init( Save( Quad( true ), "wave.qms" ), cache ) );
	instance.GetClockB().SetPosition( 0.25f );
	Calls().Clear();
	const Q_StreamList *first = instance.Draw( Params(), true );
	const Q_StreamList *second = instance.Draw( Params(), true );
	ASSERT_NE( first, nullptr );
	ASSERT_NE( second, nullptr );
	// Each draw gets a stream list of its own, but both lists point at the same two buffers, which
	// only the first draw fills.
	EXPECT_NE( first, second );
	for ( const Q_StreamList *s : { first, second } ) {
		EXPECT_EQ( s->streams[0], instance.GetBuffer( MESH_POSITIONS ) );
		EXPECT_EQ( s->streams[1], instance.GetBuffer( MESH_DIFFUSE ) );
	}
	EXPECT_EQ( Calls().Count( OP_LOCK ), 2u );
	EXPECT_EQ( Calls().Count( OP_UNLOCK ), 2u );
	// The buffer must be unlocked again by the time the batch draws from it.
	EXPECT_FALSE( Q_VertexBufferManager::GetVertexBuffer( instance.GetBuffer( MESH_POSITIONS ) )->IsLocked() );
	EXPECT_EQ( Contents<float>( instance.GetBuffer( MESH_POSITIONS ), 12 ),
			   std::vector<float>( { 0, 0, 0.5f, 1, 0, 0.5f, 1, 1, 0, 0, 1, 0 } ) );
	batch.Flush();
	EXPECT_EQ( Calls().Count( OP_DRAWINDEXEDPRIMITIVE ), 2u );

	// A draw without the fill flag writes nothing even in a new frame.
	instance.filled = 0;
	Calls().Clear();
	instance.Draw( Params(), false );
	EXPECT_EQ( Calls().Count( OP_LOCK ), 0u );
}

// A still mesh has a static diffuse buffer; the override's own buffer replaces it only while the override is on.
TEST_F( MeshInstanceBufferTest, TheDiffuseOverrideDrawsItsOwnBufferWhileOn ) {
	Q_MeshInstance instance;
	ASSERT_TRUE( instance.Init( Save( Quad( false ), "still.qms" ), cache ) );
	ASSERT_TRUE( instance.CreateDiffuseOverride() );
	ASSERT_NE( instance.GetBuffer( MESH_DIFFUSE ), nullptr );
	Q_Color *colours = instance.GetDiffuseOverrideValues();
	for ( uint32_t v = 0; v < 4; v++ ) {
		colours[v] = Q_Color( 0x40000000u + v );
	}
	// The override has its buffer by now but is still off, so stream 1 comes from the mesh.
	const Q_StreamList *off = instance.Draw( Params(), true );
	ASSERT_NE( off, nullptr );
	EXPECT_EQ( off->streams[1], instance.GetMesh()->GetStaticBuffer( MESH_DIFFUSE ) );

	instance.SetDiffuseOverride( true );
	instance.filled = 0;
	const Q_StreamList *on = instance.Draw( Params(), true );
	ASSERT_NE( on, nullptr );
	EXPECT_EQ( on->streams[0], instance.GetMesh()->GetStaticBuffer( MESH_POSITIONS ) );
	EXPECT_EQ( on->streams[1], instance.GetBuffer( MESH_DIFFUSE ) );
	EXPECT_EQ( Contents<uint32_t>( instance.GetBuffer( MESH_DIFFUSE ), 4 ),
			   std::vector<uint32_t>( { 0x40000000u, 0x40000001u, 0x40000002u, 0x40000003u } ) );
}

// A skinned mesh draws positions from its own buffer, skinned once per frame by the animator's pose.
TEST_F( MeshInstanceBufferTest, ASkinnedMeshDrawsItsSkinnedPositions ) {
	BuildSinCosTables();
	SkeletonForm form; // one bone, held at (10, 0, 0) by its one animation
	form.bindPositions = { Q_Vector( 0.0f, 0.0f, 0.0f ) };
	form.referencePositions = form.bindPositions;
	form.bindRotations.assign( 1, Q_Quaternion() );
	form.bones = { { "root", 0, -1, {} } };
	SkeletalAnimationForm shift;
	shift.name = "shift";
	shift.tracks.resize( 1 );
	shift.tracks[0].times = { 0.0f, 1.0f };
	// Both keys hold the same place, so the bone stands at x = 10 whatever the time.
	shift.tracks[0].positions = { Q_Vector( 10.0f, 0.0f, 0.0f ), Q_Vector( 10.0f, 0.0f, 0.0f ) };
	form.animations = { shift };
	ByteSink skeletonSink;
	WriteSkeleton( skeletonSink, form );
	Q_ByteReader	   skeletonIn( skeletonSink.bytes.data(), static_cast<uint32_t>( skeletonSink.bytes.size() ) );
	Q_Skeleton		   skeleton;
	Q_SkeletonAnimator animator;
	ASSERT_TRUE( skeleton.ReadChunk( skeletonIn ) );
	ASSERT_TRUE( animator.InitWithSkeleton( &skeleton ) );
	WeightsForm w; // every position wholly on the bone
	// Pairs of first weight and count: position 0 uses one weight from index 0, position 1 one
	// weight from index 1, and so on.
	w.ranges = { 0, 1, 1, 1, 2, 1, 3, 1 };
	w.bones = { 0, 0, 0, 0 };
	w.weights = { 1.0f, 1.0f, 1.0f, 1.0f };
	w.references = { Q_Vector( 0.0f, 0.0f, 0.0f ) };
	ByteSink weightSink;
	WriteWeights( weightSink, w );
	Q_ByteReader	weightsIn( weightSink.bytes.data(), static_cast<uint32_t>( weightSink.bytes.size() ) );
	Q_VertexWeights weights;
	ASSERT_TRUE( weights.ReadChunk( weightsIn ) );

	MeshForm mesh = Quad( false );
	mesh.flags = MESH_FLAG_SKINNED;
	Q_MeshInstance instance;
	ASSERT_TRUE( instance.Init( Save( mesh, "skinned.qms" ), cache ) );
	// The instance is given addresses; the animator and the weights are declared before it and so
	// outlive it.
	instance.SetSkeletonAnimator( &animator );
	instance.SetVertexWeights( &weights );
	ASSERT_TRUE( instance.IsSkinnable() );
	ASSERT_NE( instance.GetBuffer( MESH_POSITIONS ), nullptr );
	Calls().Clear();
	const Q_StreamList *first = instance.Draw( Params(), true );
	const Q_StreamList *second = instance.Draw( Params(), true );
	ASSERT_NE( first, nullptr );
	ASSERT_NE( second, nullptr );
	EXPECT_EQ( first->streams[0], instance.GetBuffer( MESH_POSITIONS ) );
	EXPECT_EQ( first->streams[1], instance.GetMesh()->GetStaticBuffer( MESH_DIFFUSE ) );
	// Only the positions are skinned and diffuse stays in the static buffer, hence a single lock
	// for two draws.
	EXPECT_EQ( Calls().Count( OP_LOCK ), 1u );
	const std::vector<float> p = Contents<float>( instance.GetBuffer( MESH_POSITIONS ), 12 );
	// The quad's own corners with 10 added to x.
	const float				 expected[12] = { 10, 0, 0, 11, 0, 0, 11, 1, 0, 10, 1, 0 };
	for ( int i = 0; i < 12; i++ ) {
		EXPECT_NEAR( p[i], expected[i], 1e-5f ) << i;
	}
}

TEST_F( MeshInstanceBufferTest, BufferFailuresAreReported ) {
	Q_MeshInstance	   instance;
	const Q_PathString path = Save( Quad( true ), "wave.qms" );
	Q_Mesh			  *shared = cache.GetMeshFromFile( path ); // the mesh's own buffers first
	ASSERT_NE( shared, nullptr );
	// With the mesh already loaded, the next buffer to be created is the instance's own position
	// buffer, so that is the one that fails.
	Calls().FailNext( OP_CREATEVERTEXBUFFER, E_OUTOFMEMORY );
	// Init still succeeds: the buffer that failed is reported and left null, and the diffuse
	// buffer is created all the same.
	ASSERT_TRUE( instance.Init( path, cache ) );
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), 150 );
	EXPECT_EQ( instance.GetBuffer( MESH_POSITIONS ), nullptr );
	EXPECT_NE( instance.GetBuffer( MESH_DIFFUSE ), nullptr );
	Calls().FailNext( OP_UNLOCK, E_FAIL );
	instance.Prepare(); // positions have nowhere to go; diffuse is filled and its unlock fails
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), 152 );
	// Even after the failed unlock the buffer must not count as locked.
	EXPECT_FALSE( Q_VertexBufferManager::GetVertexBuffer( instance.GetBuffer( MESH_DIFFUSE ) )->IsLocked() );
	// Pairs with the GetMeshFromFile call above.
	cache.Release( shared );
}

} // namespace
