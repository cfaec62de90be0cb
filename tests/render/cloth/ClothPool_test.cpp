/*
 * Runs the cloth pool on a recording device, from loading files through queueing and drawing to
 * the table of services that models call. Two files are written to a temporary directory for each
 * test, one valid and one with a refused version. Drawing takes two steps: QueueDraw notes the
 * cloth, then DrawQueued fills its buffers, issues the draw and empties the queue. The tests
 * inspect the recorded calls and the buffer contents, so they clear the call log after creating a
 * cloth. The pool, its queue, the enable flag and the service table are global and must be put
 * back before the next test.
 */
#include "tests/render/RasterizerFixture.h"

#include <filesystem>
#include <random>

#include "base/Q_String.h"
#include "render/cloth/Q_ClothManager.h"
#include "render/device/Q_RenderBatch.h"
#include "render/models/Q_ClothServices.h"
#include "tools/ClothWriter.h"

namespace fs = std::filesystem;

namespace {

// The pool over the recording device, with a good and a bad cloth file on disk.
class ClothPoolTest : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		// The device must be started before the pool, whose cloths create vertex and index buffers
		// on it.
		RecordingRasterizerTest::SetUp();
		ASSERT_TRUE( Start() );
		// The random suffix keeps test runs going on at the same time out of each other's files.
		dir = fs::temp_directory_path() / ( "qz_cloth_pool_" + std::to_string( std::random_device{}() ) );
		fs::create_directories( dir );
		ClothForm form = MakeBannerCloth( 3, 3, 1.0f, true );
		good = Write( "good.cth", ClothBytes( form ) );
		// Only the version differs from the good file, so a refusal can have no other cause.
		form.version = 103;
		bad = Write( "bad.cth", ClothBytes( form ) );
		Q_ClothManager::Init( nullptr, nullptr, Q_ClothManager::VERTEX_FORMAT, false );
	}
	void TearDown() override {
		// The pool goes first, while the device that its buffers belong to still exists.
		Q_ClothManager::Kill();
		std::error_code ignored;
		// The error_code form does not throw, so a file that cannot be removed does not fail the
		// test.
		fs::remove_all( dir, ignored );
		RecordingRasterizerTest::TearDown();
	}
	Q_String Write( const char *name, const std::vector<uint8_t> &bytes ) {
		const std::string path = ( dir / name ).string();
		ByteSink{ bytes }.Save( path );
		Q_String s;
		s.AssignNarrow( path.c_str() );
		return s;
	}
	// Floats of a stream's vertex k.
	const float *Vertex( HQVERTEXBUFFER stream, uint32_t k ) {
		Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( stream );
		const float	   *all = static_cast<const float *>( vb->LockAll( 0 ) );
		vb->Unlock();
		// The stride is in bytes and the pointer counts floats: with a stride of 12, vertex 4
		// starts at float 4 * 3 = 12.
		return all + k * ( vb->GetStride() / 4 );
	}

	fs::path dir;
	Q_String good, bad;
};

TEST_F( ClothPoolTest, ThePoolHandsOutItsThreeHundredClothsAndReusesRefusedOnes ) {
	std::vector<Q_Cloth *> made;
	for ( int i = 0; i < 300; i++ ) {
		made.push_back( Q_ClothManager::CreateClothFromFile( good ) );
		ASSERT_NE( made.back(), nullptr ) << i;
	}
	// The pool does not grow: with all 300 cloths in use, the next request gives null.
	EXPECT_EQ( Q_ClothManager::CreateClothFromFile( good ), nullptr );
	EXPECT_EQ( Q_ClothManager::GetActiveCount(), 300u );
	// destroyed and made again: the same object
	Q_ClothManager::DestroyCloth( made[17] );
	// The pool was full, so the cloth just destroyed is the one free object.
	EXPECT_EQ( Q_ClothManager::CreateClothFromFile( good ), made[17] );
	// a refused file gives null and the same, cleared object is the next one handed out
	Q_ClothManager::DestroyCloth( made[5] );
	Q_ClothManager::DestroyCloth( made[6] );
	EXPECT_EQ( Q_ClothManager::CreateClothFromFile( bad ), nullptr );
	EXPECT_EQ( made[5]->particleCount, Q_Cloth::NONE );
	EXPECT_TRUE( made[5]->pins.empty() );
	// With made[5] and made[6] both free, the refused load must have put made[5] back ahead of
	// made[6].
	EXPECT_EQ( Q_ClothManager::CreateClothFromFile( good ), made[5] );
	EXPECT_EQ( Q_ClothManager::CreateClothFromFile( Q_String( u"missing.cth" ) ), nullptr );
	// The missing file gave its object back as well, which leaves made[6] free.
	EXPECT_EQ( Q_ClothManager::GetFreeCount(), 1u );
}

TEST_F( ClothPoolTest, ADrawnClothIsOneStripOfItsIndicesAndCoordinates ) {
	Q_Cloth *cloth = Q_ClothManager::CreateClothFromFile( good );
	ASSERT_NE( cloth, nullptr );
	ASSERT_NE( cloth->indexBuffer, nullptr );
	ASSERT_NE( cloth->texCoordStreams[0], nullptr );
	// stage 0 without animation: (0, 0) at the top-left node, (1, 1) at the bottom-right, the back the same
	for ( uint32_t side : { 0u, 9u } ) {
		const float *topLeft = Vertex( cloth->texCoordStreams[0], side + cloth->nodes[0].vertexIndex );
		const float *bottomRight = Vertex( cloth->texCoordStreams[0], side + cloth->nodes[8].vertexIndex );
		EXPECT_FLOAT_EQ( topLeft[0], 0.0f );
		EXPECT_FLOAT_EQ( topLeft[1], 0.0f );
		EXPECT_FLOAT_EQ( bottomRight[0], 1.0f );
		EXPECT_FLOAT_EQ( bottomRight[1], 1.0f );
	}
	Calls().Clear();
	Q_ClothManager::QueueDraw( cloth );
	Q_ClothManager::DrawQueued();
	const std::vector<gfx::Call> draws = Calls().Filter( gfx::OP_DRAWINDEXEDPRIMITIVE );
	ASSERT_EQ( draws.size(), 1u );
	EXPECT_EQ( draws[0].args[0], 5u ) << "a triangle strip";
	// A strip of 36 indices makes 36 - 2 = 34 triangles, including the empty ones that join its
	// parts.
	EXPECT_EQ( cloth->primitiveCount, 34u );
	EXPECT_EQ( cloth->rebuildIndices, 0 );
	// Vertices are numbered down the columns, so 0, 3, 1, 4, 2, 5 zigzags between columns 0 and 1.
	// Repeats such as 5, 5, 5, 3, 3, 3 make triangles without area that carry the strip to its
	// next part. The back, from 9 on, walks along the rows instead (9, 10, 12, 13, 15, 16), which
	// turns its triangles the other way round.
	const uint16_t	expected[36] = { 0, 3, 1, 4, 2, 5, 5, 5, 3, 3, 3, 6, 4, 7, 5, 8, 8, 8,
									 9, 9, 9, 10, 12, 13, 15, 16, 16, 16, 10, 10, 10, 11, 13, 14, 16, 17 };
	Q_IndexBuffer  *ib = Q_IndexBufferManager::GetIndexBuffer( cloth->indexBuffer );
	const uint16_t *written = ib->LockAll( 0 );
	ASSERT_NE( written, nullptr );
	EXPECT_EQ( std::vector<uint16_t>( written, written + 36 ), std::vector<uint16_t>( expected, expected + 36 ) );
	ib->Unlock();
	// positions: front then back in the walk; the back's normals negated
	const float *front = Vertex( cloth->positionStream, 4 );
	// Vertex 13 is 9 + 4, the back of the centre node.
	const float *back = Vertex( cloth->positionStream, 13 );
	EXPECT_FLOAT_EQ( front[0], back[0] );
	EXPECT_FLOAT_EQ( front[2], back[2] );
	EXPECT_FLOAT_EQ( Vertex( cloth->normalStream, 4 )[1], -Vertex( cloth->normalStream, 13 )[1] );
}

TEST_F( ClothPoolTest, ClothSwitchedOffDropsTheQueueWithoutDrawing ) {
	Q_Cloth *cloth = Q_ClothManager::CreateClothFromFile( good );
	ASSERT_NE( cloth, nullptr );
	Calls().Clear();
	Q_ClothManager::QueueDraw( cloth );
	g_ClothEnabled = false;
	Q_ClothManager::DrawQueued();
	// The queue is emptied even when nothing is drawn, so old entries do not appear once cloth is
	// switched on again.
	EXPECT_EQ( Q_ClothManager::GetQueuedCount(), 0u );
	EXPECT_EQ( Calls().Count( gfx::OP_DRAWINDEXEDPRIMITIVE ), 0u );
	EXPECT_EQ( cloth->rebuildIndices, 1 ) << "not drawn";
	// The flag is global; left off, it would also stop the drawing in later tests.
	g_ClothEnabled = true;
	// a destroyed cloth leaves the queue too
	Q_ClothManager::QueueDraw( cloth );
	Q_ClothManager::DestroyCloth( cloth );
	Q_ClothManager::DrawQueued();
	// The log was last cleared before the first QueueDraw, so zero covers both halves of the test.
	EXPECT_EQ( Calls().Count( gfx::OP_DRAWINDEXEDPRIMITIVE ), 0u );
}

TEST_F( ClothPoolTest, TheServicesCheckTheModelsIndexes ) {
	Q_ClothManager::InstallServices();
	// A reference to the global table, not a copy, so it follows installing and uninstalling.
	const Q_ClothServices &s = g_ClothServices;
	Q_Cloth				  *cloth = s.createFromFile( good );
	ASSERT_NE( cloth, nullptr );
	EXPECT_EQ( s.getPinCount( cloth ), 3u );
	EXPECT_EQ( s.getPinNode( cloth, 1 ), 3 );
	// Three pins have indexes 0 to 2; the first one past them gives -1 and not a node.
	EXPECT_EQ( s.getPinNode( cloth, 3 ), -1 );
	s.placeParticle( cloth, 4, Q_Vector( 1.0f, 2.0f, 3.0f ) );
	// Nodes are 0 to 8, so placing 9 or -1 must do nothing, and reading 9 below gives a zero
	// position.
	s.placeParticle( cloth, 9, Q_Vector( 1.0f, 2.0f, 3.0f ) );
	s.placeParticle( cloth, -1, Q_Vector( 1.0f, 2.0f, 3.0f ) );
	EXPECT_FLOAT_EQ( s.getParticlePosition( cloth, 4 ).y, 2.0f );
	EXPECT_FLOAT_EQ( s.getParticlePosition( cloth, 9 ).y, 0.0f );
	// key colours: four modifiers and the fifth, the factor on the ambient colour
	s.setKeyColor( cloth, 1, Q_Color( 0xFF808080u ) );
	s.setKeyFactor( cloth, 0.5f );
	EXPECT_EQ( s.getKeyColor( cloth, 1 ).value, 0xFF808080u );
	// Setting the factor to 0.5 does not show here: index 4 still reads as white.
	EXPECT_EQ( s.getKeyColor( cloth, 4 ).value, 0xFFFFFFFFu );
	// A white base leaves just the modifiers in the result: red is 1 * 128/255 * 0.5, about 0.251,
	// and alpha is 1 * 1 * 0.5 = 0.5.
	cloth->colors[1] = Q_ColorFloat( 1.0f, 1.0f, 1.0f, 1.0f );
	s.markChanged( cloth );
	Q_ClothManager::QueueDraw( cloth );
	// The material is read after the draw, once the changed colours have been applied to it.
	Q_ClothManager::DrawQueued();
	EXPECT_NEAR( cloth->GetMaterial()->ambient.r, 0.5f * 128.0f / 255.0f, 1e-4f );
	EXPECT_NEAR( cloth->GetMaterial()->ambient.a, 0.5f, 1e-4f );
	s.destroy( cloth );
	EXPECT_EQ( Q_ClothManager::GetActiveCount(), 0u );
	Q_ClothManager::UninstallServices();
	EXPECT_EQ( g_ClothServices.createFromFile, nullptr );
}

} // namespace
