/*
 * Checks how Q_RenderBatch queues items, sorts them and turns them into device calls. Items go in
 * through AddItem, which hands back a stream list for the caller to fill; Flush then sorts, sets
 * the states that changed and draws. The fixture condenses the recorded calls to a short string,
 * so one comparison covers order, state changes and triangle counts together.
 */
#include "tests/render/RasterizerFixture.h"

#include <cstring>
#include <sstream>
#include <string>

#include "render/device/Q_RenderBatch.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_RasterizerState.h"

using namespace gfx;

namespace {

// Position, normal and one texture coordinate set: three elements, so three streams in the
// declaration of the batch.
const uint32_t FVF = D3DFVF_XYZ | D3DFVF_NORMAL | ( 1u << D3DFVF_TEXCOUNT_SHIFT );

// A batch over the recording device with one position buffer and 36 indices shared by every item. The
// record is read back as a trace of what the batch controls: M a material, S the diffuse source it brings,
// F and E fog start and end, T the texture factor, W the world matrix, D a draw with its triangle count.
class RenderBatchTest : public RecordingRasterizerTest {
public:
	void SetUp() override {
		RecordingRasterizerTest::SetUp();
		ASSERT_TRUE( Start() );
		positions = Q_VertexBufferManager::CreateStaticVertexBuffer( 8, D3DFVF_XYZ, 12, false );
		indices = Q_IndexBufferManager::CreateStaticIndexBuffer( 36, false );
		ASSERT_NE( positions, nullptr );
		ASSERT_NE( indices, nullptr );
		uint16_t *ix = Q_IndexBufferManager::GetIndexBuffer( indices )->LockAll( 0 );
		ASSERT_NE( ix, nullptr );
		for ( uint16_t i = 0; i < 36; i++ ) {
			// The position buffer has 8 vertices, so the indices are kept to 0 to 7.
			ix[i] = i % 8;
		}
		Q_IndexBufferManager::GetIndexBuffer( indices )->Unlock();
		// The two materials are told apart by their diffuse source: S0 in a trace means a and S2
		// means b.
		a.SetDiffuseSource( D3DMCS_MATERIAL );
		b.SetDiffuseSource( D3DMCS_COLOR2 );
	}
	void TearDown() override {
		batch.Release();
		batch.Clear();
		RecordingRasterizerTest::TearDown();
	}

	void Add( uint32_t triangles, const Q_Material *material, float fade = 1.0f, uint32_t color = 0x80808080u,
			  int32_t type = 4, bool withStream = true ) {
		Q_StreamList *streams = nullptr;
		batch.AddItem( triangles, fade, Q_Color( color ), material, Q_Matrix(), indices, streams, type );
		ASSERT_NE( streams, nullptr );
		EXPECT_EQ( streams->declaration, batch.GetDeclaration() );
		// The list has to be filled before the next AddItem, not just before Flush: a full batch
		// draws its queued items when another one arrives.
		streams->streams[0] = withStream ? positions : nullptr;
	}

	std::string Trace() {
		std::ostringstream out;
		for ( const Call &c : Calls().GetCalls() ) {
			float f;
			switch ( c.op ) {
				case OP_SETMATERIAL: out << "M "; break;
				case OP_SETTRANSFORM:
					if ( c.args[0] == D3DTS_WORLD ) {
						out << "W ";
					}
					break;
				case OP_DRAWINDEXEDPRIMITIVE: out << "D" << c.args[2] << " "; break;
				case OP_SETRENDERSTATE:
					// Float render states travel as the bits of a 32-bit integer, so they are
					// copied back and not converted.
					std::memcpy( &f, &c.args[1], 4 );
					if ( c.args[0] == D3DRS_DIFFUSEMATERIALSOURCE ) {
						out << "S" << c.args[1] << " ";
					} else if ( c.args[0] == D3DRS_FOGSTART ) {
						out << "F" << f << " ";
					} else if ( c.args[0] == D3DRS_FOGEND ) {
						out << "E" << f << " ";
					} else if ( c.args[0] == D3DRS_TEXTUREFACTOR ) {
						// Back to decimal afterwards, or later triangle counts would print in hex.
						out << "T" << std::hex << c.args[1] << std::dec << " ";
					}
					break;
				default: break;
			}
		}
		std::string s = out.str();
		if ( !s.empty() ) {
			s.pop_back();
		}
		return s;
	}

	// Public because the case lambdas reach these members through a RenderBatchTest reference from
	// inside a derived test class, where protected access is refused.
	Q_RenderBatch  batch;
	Q_Material	   a, b;
	HQVERTEXBUFFER positions = nullptr;
	HQINDEXBUFFER  indices = nullptr;
};

TEST_F( RenderBatchTest, FlushDrawsInKeyOrderAndChangesStateOnlyOnChange ) {
	// Equal to a but at another address, which shows that slots are shared by content and not by
	// pointer.
	Q_Material aCopy;
	aCopy.Copy( a );
	struct Case {
		const char *name;
		uint32_t	capacity;
		// A plain function pointer, so the lambdas cannot capture; the fixture and the copy come
		// in as arguments.
		void ( *fill )( RenderBatchTest &t, const Q_Material &aCopy );
		const char *trace;
	};
	// The later material slot goes first; within one material higher fades and higher colours
	// lead, and equal keys keep the order they were added in. A fade f puts the fog from ( f - 1 )
	// x 5000 to f x 5000, so 0.5 gives -2500 to 2500.
	const Case cases[] = {
		{ "A B A: B first, then both A in their order, two material changes", 8,
		  []( RenderBatchTest &t, const Q_Material & ) {
			  t.Add( 1, &t.a );
			  t.Add( 2, &t.b );
			  t.Add( 3, &t.a );
		  },
		  "F0 E5000 M S2 T80808080 W D2 M S0 W D1 W D3" },
		{ "capacity 1: the second item draws the first", 1,
		  []( RenderBatchTest &t, const Q_Material & ) {
			  t.Add( 1, &t.a );
			  t.Add( 2, &t.b );
		  },
		  "F0 E5000 M S0 T80808080 W D1 M S2 W D2" },
		{ "equal materials share one slot", 8,
		  []( RenderBatchTest &t, const Q_Material &copy ) {
			  t.Add( 1, &t.a );
			  t.Add( 2, &copy );
			  EXPECT_EQ( t.batch.GetMaterialCount(), 1u );
		  },
		  "F0 E5000 M S0 T80808080 W D1 W D2" },
		{ "no material ranks highest and draws with the default material", 8,
		  []( RenderBatchTest &t, const Q_Material & ) {
			  t.Add( 1, &t.a );
			  t.Add( 2, nullptr );
		  },
		  "F0 E5000 M T80808080 W D2 M S0 W D1" },
		{ "type 6 and an empty stream 0 set their states and draw nothing", 8,
		  []( RenderBatchTest &t, const Q_Material & ) {
			  t.Add( 1, &t.a, 1.0f, 0x80808080u, 6 );
			  t.Add( 2, &t.a, 1.0f, 0x80808080u, 4, false );
			  t.Add( 3, &t.a, 1.0f, 0x80808080u, 5 );
		  },
		  "F0 E5000 M S0 T80808080 W W W D3" },
		{ "fades 1, 0.5 and 0 move the fog range", 8,
		  []( RenderBatchTest &t, const Q_Material & ) {
			  t.Add( 3, &t.a, 0.0f );
			  t.Add( 1, &t.a, 1.0f );
			  t.Add( 2, &t.a, 0.5f );
		  },
		  "F0 E5000 M S0 T80808080 W D1 F-2500 E2500 W D2 F-5000 E0 W D3" },
		{ "colours sort descending and set the texture factor per change", 8,
		  []( RenderBatchTest &t, const Q_Material & ) {
			  t.Add( 1, &t.a, 1.0f, 0x10101010u );
			  t.Add( 2, &t.a, 1.0f, 0xF0F0F0F0u );
			  t.Add( 3, &t.a, 1.0f, 0x10101010u );
		  },
		  "F0 E5000 M S0 Tf0f0f0f0 W D2 T10101010 W D1 W D3" },
	};
	for ( const Case &c : cases ) {
		SCOPED_TRACE( c.name );
		batch.Init( FVF, c.capacity, false );
		// a known device state before each case: default fog and material, texture factor white
		Q_Rasterizer::SetDefaultFog();
		// White is not the first colour drawn in any case, so a T shows up at the start of each
		// trace.
		Q_Rasterizer::SetTextureFactor( 0xFFFFFFFFu );
		Q_Material::ResetDeviceState();
		// The default material leaves this source as it is, which is why the case without a
		// material shows an M with no S after it.
		Q_Rasterizer::SetDiffuseSource( D3DMCS_COLOR1 );
		Calls().Clear();
		c.fill( *this, aCopy );
		batch.Flush();
		EXPECT_EQ( Trace(), c.trace );
		// Flush empties the items and the material slots, so the batch can be set up again for the
		// next case.
		EXPECT_EQ( batch.GetItemCount(), 0u );
		EXPECT_EQ( batch.GetMaterialCount(), 0u );
		EXPECT_EQ( Q_Rasterizer::GetLastReportedError(), -1 );
	}
}

TEST_F( RenderBatchTest, LayoutBecomesOneStreamPerElementAndEmptyFlushDoesNothing ) {
	batch.Init( FVF, 4, false );
	ASSERT_NE( batch.GetDeclaration(), nullptr );
	const Q_VertexDeclaration *decl = Q_VertexDeclarationManager::GetVertexDeclaration( batch.GetDeclaration() );
	ASSERT_NE( decl, nullptr );
	const std::vector<D3DVERTEXELEMENT9> &elements = decl->GetDeclaration()->GetElements();
	ASSERT_EQ( elements.size(), 3u );
	for ( uint16_t i = 0; i < 3; i++ ) {
		EXPECT_EQ( elements[i].Stream, i );
		EXPECT_EQ( elements[i].Offset, 0u );
	}
	Calls().Clear();
	batch.Flush();
	EXPECT_TRUE( Calls().GetCalls().empty() );

	// without arrays nothing is queued until CreateArrays; then items are
	Q_RenderBatch bare;
	// With true the arrays are put off until CreateArrays, and there is no declaration yet.
	bare.Init( FVF, 2, true );
	EXPECT_EQ( bare.GetDeclaration(), nullptr );
	// A non-null start value that is not dereferenced: it proves that a refused item sets the
	// pointer to null.
	Q_StreamList *streams = reinterpret_cast<Q_StreamList *>( 1 );
	bare.AddItem( 1, 1.0f, Q_Color( 0u ), nullptr, Q_Matrix(), indices, streams, 4 );
	EXPECT_EQ( streams, nullptr );
	bare.CreateArrays();
	bare.AddItem( 1, 1.0f, Q_Color( 0u ), nullptr, Q_Matrix(), indices, streams, 4 );
	EXPECT_NE( streams, nullptr );
	EXPECT_EQ( bare.GetItemCount(), 1u );
	bare.Release();
}

} // namespace
