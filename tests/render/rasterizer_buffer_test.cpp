/*
 * Exercises vertex buffers, index buffers, vertex declarations and the draw calls on a recording
 * device, and judges them by the returned handles and the logged device calls. Tests create
 * buffers by handle, resolve the handle to its object for locking, then draw and count what
 * reached the log. The log is cleared just before the step of interest, since creating and earlier
 * draws may record calls too. Bindings carry over from one draw to the next, so the order of draws
 * within a test matters.
 */
#include "tests/render/RasterizerFixture.h"

#include "render/device/Q_RasterizerDraw.h"
#include "render/device/Q_VertexBuffer.h"

using namespace gfx;

namespace {

class RasterizerBufferTest : public RecordingRasterizerTest {
protected:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		// The limits go in before Start(), so that the pools are brought up with these small sizes
		// and a test can fill one with four creates.
		Q_Rasterizer::PoolLimits limits;
		limits.vertexBuffers = 4;
		limits.indexBuffers = 2;
		limits.vertexDeclarations = 2;
		Q_Rasterizer::SetPoolLimits( limits );
		ASSERT_TRUE( Start() );
	}
	void TearDown() override {
		RecordingRasterizerTest::TearDown();
		// The limits are static and outlast this fixture; without the defaults put back, a later
		// fixture in the same process would start with the small pools.
		Q_Rasterizer::SetPoolLimits( Q_Rasterizer::PoolLimits() );
	}
};

TEST_F( RasterizerBufferTest, PoolRefusesTheCreateBeyondItsSizeAndReusesAFreedObject ) {
	HQVERTEXBUFFER handles[4];
	for ( HQVERTEXBUFFER &h : handles ) {
		h = Q_VertexBufferManager::CreateStaticVertexBuffer( 3, 0x042, 16, true );
		ASSERT_NE( h, nullptr );
	}
	EXPECT_EQ( Q_VertexBufferManager::CreateStaticVertexBuffer( 3, 0x042, 16, true ), nullptr );
	// Kept for its address alone: once the handle is destroyed, the pointer is compared but not
	// followed.
	Q_VertexBuffer *second = Q_VertexBufferManager::GetVertexBuffer( handles[1] );
	Q_VertexBufferManager::DestroyVertexBuffer( handles[1] );
	EXPECT_EQ( Q_VertexBufferManager::GetVertexBuffer( handles[1] ), nullptr );
	// The pool was full, so the object just released is the one free slot. A dynamic buffer with
	// another count, code and stride has to land in it, which shows that static and dynamic
	// buffers share one pool.
	HQVERTEXBUFFER again = Q_VertexBufferManager::CreateDynamicVertexBuffer( 6, 0x044, 20, true );
	ASSERT_NE( again, nullptr );
	EXPECT_EQ( Q_VertexBufferManager::GetVertexBuffer( again ), second );
	// a failed set-up leaves the object free
	EXPECT_EQ( Q_VertexBufferManager::CreateStaticVertexBuffer( 0, 0x042, 16, true ), nullptr );
	EXPECT_EQ( Q_VertexBufferManager::GetUsedCount(), 4u );
}

TEST_F( RasterizerBufferTest, DestroyAfterKillDoesNothing ) {
	HQVERTEXBUFFER h = Q_VertexBufferManager::CreateStaticVertexBuffer( 3, 0x042, 16, true );
	ASSERT_NE( h, nullptr );
	Q_Rasterizer::Kill();
	// Kill has already emptied the pool, so h is stale here. Neither it nor a null index buffer
	// handle may disturb the count of 0.
	Q_VertexBufferManager::DestroyVertexBuffer( h );
	Q_IndexBufferManager::DestroyIndexBuffer( nullptr );
	EXPECT_EQ( Q_VertexBufferManager::GetUsedCount(), 0u );
}

TEST_F( RasterizerBufferTest, LockRangesAndFlags ) {
	HQVERTEXBUFFER	dynamicHandle = Q_VertexBufferManager::CreateDynamicVertexBuffer( 10, 0x044, 20, true );
	HQVERTEXBUFFER	staticHandle = Q_VertexBufferManager::CreateStaticVertexBuffer( 10, 0x042, 16, true );
	Q_VertexBuffer *dynamicVb = Q_VertexBufferManager::GetVertexBuffer( dynamicHandle );
	Q_VertexBuffer *staticVb = Q_VertexBufferManager::GetVertexBuffer( staticHandle );
	// The arguments are flags, vertex count and first vertex. 4 vertices from 7 would end at 11 of
	// 10 and are refused, while the 3 from 7 below end exactly at 10.
	EXPECT_EQ( dynamicVb->Lock( 0, 4, 7 ), nullptr ); // ends past the buffer
	EXPECT_FALSE( dynamicVb->IsLocked() );
	Calls().Clear();
	ASSERT_NE( dynamicVb->Lock( D3DLOCK_DISCARD, 3, 7 ), nullptr );
	EXPECT_EQ( dynamicVb->Lock( 0, 1, 0 ), nullptr ); // already locked
	dynamicVb->Unlock();
	ASSERT_NE( staticVb->Lock( D3DLOCK_READONLY, 10, 0 ), nullptr );
	staticVb->Unlock();
	// Three locks were tried since the log was cleared and one was refused, so two entries also
	// show that the refusal came before the device was called.
	const std::vector<Call> locks = Calls().Filter( OP_LOCK );
	ASSERT_EQ( locks.size(), 2u );
	// Callers count in vertices and the device in bytes: with a stride of 20 the offset is 140 and
	// the size 60.
	EXPECT_EQ( locks[0].args[0], 7u * 20u );
	EXPECT_EQ( locks[0].args[1], 3u * 20u );
	EXPECT_EQ( locks[0].args[2], D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK );
	EXPECT_EQ( locks[1].args[2], 0u ); // static: no flags at all
	HQINDEXBUFFER ib = Q_IndexBufferManager::CreateStaticIndexBuffer( 6, true );
	EXPECT_EQ( Q_IndexBufferManager::GetIndexBuffer( ib )->Lock( 0, 7, 0 ), nullptr );
	EXPECT_EQ( Q_IndexBufferManager::CreateStaticIndexBuffer( 0, true ), nullptr );
}

TEST_F( RasterizerBufferTest, DrawsBindThroughTheCaches ) {
	HQVERTEXBUFFER vb = Q_VertexBufferManager::CreateStaticVertexBuffer( 6, 0x044, 20, true );
	HQINDEXBUFFER  ib = Q_IndexBufferManager::CreateStaticIndexBuffer( 6, true );
	uint16_t	  *indices = Q_IndexBufferManager::GetIndexBuffer( ib )->LockAll( 0 );
	for ( uint16_t i = 0; i < 6; i++ ) {
		indices[i] = i;
	}
	Q_IndexBufferManager::GetIndexBuffer( ib )->Unlock();
	Calls().Clear();
	// The plain draw takes a triangle count and then the first vertex, the indexed draw the first
	// index and then a triangle count. The four draws add 2 + 1 + 2 + 1 = 6 triangles and share
	// their buffers and FVF code, so each binding is sent once.
	Q_Rasterizer::DrawTriangleList( vb, 2, 0 );
	Q_Rasterizer::DrawTriangleList( vb, 1, 3 );
	Q_Rasterizer::DrawIndexedTriangleList( vb, ib, 0, 2 );
	Q_Rasterizer::DrawIndexedTriangleList( vb, ib, 3, 1 );
	EXPECT_EQ( Calls().Count( OP_SETSTREAMSOURCE ), 1u );
	EXPECT_EQ( Calls().Count( OP_SETINDICES ), 1u );
	EXPECT_EQ( Calls().Count( OP_SETFVF ), 1u );
	EXPECT_EQ( Calls().Count( OP_DRAWPRIMITIVE ), 2u );
	const std::vector<Call> indexed = Calls().Filter( OP_DRAWINDEXEDPRIMITIVE );
	ASSERT_EQ( indexed.size(), 2u );
	EXPECT_EQ( indexed[0].args[3], 6u ); // every vertex of the buffer
	EXPECT_EQ( Q_Rasterizer::GetTriangleCount(), 6u );
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), -1 );

	// a count of 0 calls nothing; a null handle unbinds stream 0
	Calls().Clear();
	Q_Rasterizer::DrawTriangleList( vb, 0, 0 );
	Q_Rasterizer::DrawIndexedTriangleList( vb, ib, 0, 0 );
	EXPECT_TRUE( Calls().GetCalls().empty() );
	// vb is still bound from the draws above, so the null handle is a change that the stream cache
	// has to pass on to the device.
	Q_Rasterizer::DrawTriangleList( nullptr, 1, 0 );
	const std::vector<Call> streams = Calls().Filter( OP_SETSTREAMSOURCE );
	ASSERT_EQ( streams.size(), 1u );
	EXPECT_EQ( streams[0].args[1], 0u );
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), 32 ); // nothing to draw from
	EXPECT_EQ( Q_Rasterizer::GetTriangleCount(), 7u );	   // counted all the same
}

TEST_F( RasterizerBufferTest, LockingTheBoundBufferMakesTheNextDrawBindItAgain ) {
	HQVERTEXBUFFER vb = Q_VertexBufferManager::CreateDynamicVertexBuffer( 6, 0x044, 20, true );
	Q_Rasterizer::DrawTriangleList( vb, 1, 0 );
	Q_VertexBufferManager::GetVertexBuffer( vb )->LockAll( D3DLOCK_DISCARD );
	Q_VertexBufferManager::GetVertexBuffer( vb )->Unlock();
	Calls().Clear();
	Q_Rasterizer::DrawTriangleList( vb, 1, 0 );
	// Without the lock this draw would find vb in the cache and record no stream call, as repeated
	// draws do in the test above. A count of 1 means that locking dropped the cached binding.
	EXPECT_EQ( Calls().Count( OP_SETSTREAMSOURCE ), 1u );
}

TEST_F( RasterizerBufferTest, AReusedPoolObjectIsBoundAgain ) {
	HQVERTEXBUFFER first = Q_VertexBufferManager::CreateStaticVertexBuffer( 3, 0x044, 20, true );
	Q_Rasterizer::DrawTriangleList( first, 1, 0 );
	Q_VertexBufferManager::DestroyVertexBuffer( first );
	// Same count, code and stride as the destroyed buffer, and possibly the same pool object. A
	// cache that still remembered that object would skip the bind and draw from a released device
	// buffer.
	HQVERTEXBUFFER second = Q_VertexBufferManager::CreateStaticVertexBuffer( 3, 0x044, 20, true );
	Calls().Clear();
	Q_Rasterizer::DrawTriangleList( second, 1, 0 );
	EXPECT_EQ( Calls().Count( OP_SETSTREAMSOURCE ), 1u );
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), -1 );
}

TEST_F( RasterizerBufferTest, DeclarationsContinueTextureIndicesAcrossStreams ) {
	// One code per stream, ended by 0. Stream 0 gives a position and two texture coordinate sets,
	// stream 1 a third set, hence four elements.
	const uint32_t		codes[] = { 0x002 | 0x200, 0x100, 0 };
	HQVERTEXDECLARATION h = Q_VertexDeclarationManager::CreateVertexDeclaration( codes );
	ASSERT_NE( h, nullptr );
	const std::vector<D3DVERTEXELEMENT9> &e =
		Q_VertexDeclarationManager::GetVertexDeclaration( h )->GetDeclaration()->GetElements();
	ASSERT_EQ( e.size(), 4u );
	EXPECT_EQ( e[0].Usage, D3DDECLUSAGE_POSITION );
	EXPECT_EQ( e[1].Offset, 12u );
	EXPECT_EQ( e[1].UsageIndex, 0u );
	EXPECT_EQ( e[2].UsageIndex, 1u );
	EXPECT_EQ( e[3].Stream, 1u );
	// The index runs on from stream 0; starting again at 0 would give two elements the same usage
	// and index.
	EXPECT_EQ( e[3].UsageIndex, 2u );
	const uint32_t none[] = { 0 };
	EXPECT_EQ( Q_VertexDeclarationManager::CreateVertexDeclaration( none ), nullptr );

	Calls().Clear();
	Q_Rasterizer::SetVertexDeclaration( h );
	Q_Rasterizer::SetVertexDeclaration( h );
	EXPECT_EQ( Calls().Count( OP_SETVERTEXDECLARATION ), 1u );
	// the next fixed-function draw sets its code again
	HQVERTEXBUFFER vb = Q_VertexBufferManager::CreateStaticVertexBuffer( 3, 0x044, 20, true );
	Q_Rasterizer::DrawTriangleList( vb, 1, 0 );
	// The FVF code and the declaration replace each other on the device, so setting a declaration
	// has to make the cached code invalid.
	EXPECT_EQ( Calls().Count( OP_SETFVF, 0x044 ), 1u );
}

} // namespace

namespace {

TEST_F( RasterizerBufferTest, DeclaredDrawBindsEveryListedStreamAndTheDeclaration ) {
	const uint32_t		codes[] = { 0x004, 0x040, 0 };
	HQVERTEXDECLARATION decl = Q_VertexDeclarationManager::CreateVertexDeclaration( codes );
	HQVERTEXBUFFER		positions = Q_VertexBufferManager::CreateStaticVertexBuffer( 3, 0x004, 16, true );
	HQVERTEXBUFFER		colours = Q_VertexBufferManager::CreateStaticVertexBuffer( 3, 0x040, 4, true );
	HQINDEXBUFFER		ib = Q_IndexBufferManager::CreateStaticIndexBuffer( 3, true );
	uint16_t		   *indices = Q_IndexBufferManager::GetIndexBuffer( ib )->LockAll( 0 );
	indices[0] = 0;
	indices[1] = 1;
	indices[2] = 2;
	Q_IndexBufferManager::GetIndexBuffer( ib )->Unlock();
	Q_StreamList list;
	list.declaration = decl;
	// streams[i] has to hold the data that codes[i] describes: positions of 16 bytes in stream 0,
	// colours of 4 bytes in stream 1.
	list.streams[0] = positions;
	list.streams[1] = colours;
	Calls().Clear();
	Q_Rasterizer::DrawIndexedTriangleListDeclared( list, ib, 0, 1, 0, 3 );
	EXPECT_EQ( Calls().Count( OP_SETSTREAMSOURCE ), 2u );
	EXPECT_EQ( Calls().Count( OP_SETVERTEXDECLARATION ), 1u );
	EXPECT_EQ( Calls().Count( OP_SETFVF ), 0u );
	EXPECT_EQ( Calls().Count( OP_DRAWINDEXEDPRIMITIVE ), 1u );
	EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), -1 );
	// a plain draw afterwards unbinds stream 1 and selects its FVF code again
	Calls().Clear();
	// positions is still on stream 0 from the declared draw, so the cache answers for it and the
	// single stream call left is the one that unbinds stream 1.
	Q_Rasterizer::DrawTriangleList( positions, 1, 0 );
	const std::vector<Call> streams = Calls().Filter( OP_SETSTREAMSOURCE );
	ASSERT_EQ( streams.size(), 1u );
	EXPECT_EQ( streams[0].args[0], 1u );
	EXPECT_EQ( streams[0].args[1], 0u );
	EXPECT_EQ( Calls().Count( OP_SETFVF, 0x004 ), 1u );
}

} // namespace
