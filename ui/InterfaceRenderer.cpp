/*
 * Turns the queued interface items into batched draw calls. Init makes the batch records, the
 * model context and, with a display, the two buffers and the material. Render then copies the
 * items into the locked buffers and cuts them into batches, and FlushBatches draws those and hands
 * their records back. A record travels from the free list to the used list and back again, so the
 * two lists and the buffer handles are the state these functions share. The buffers have to be
 * unlocked before a flush, because it draws from them.
 */
#include "ui/InterfaceRenderer.h"

#include "render/device/Q_Material.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerDraw.h"
#include "render/device/Q_RasterizerState.h"
#include "render/models/Q_WorldModelManagers.h"

Q_List<Q_DrawItem> g_InterfaceDrawList( 1024, 256 );
Q_EffectContext	   g_InterfaceEffectContext;
InterfacePixelRect g_InterfaceMapSourceRect;
InterfacePixelRect g_InterfaceMapTargetRect;

namespace {

constexpr uint32_t LOCK_DISCARD = 0x2000;
constexpr uint32_t ADDRESS_CLAMP = 3;
constexpr uint32_t MODEL_BATCH_ENTRIES = 10;
constexpr uint32_t MODEL_STAGING_VERTICES = 2000;

InterfaceBatch		   g_Batches[INTERFACE_MAX_BATCHES];
// Both lists hold pointers into g_Batches, so handing out a batch moves a pointer and copies no
// record.
Q_List<InterfaceBatch> g_InterfaceBatchFreeList( INTERFACE_MAX_BATCHES, INTERFACE_MAX_BATCHES );
Q_List<InterfaceBatch> g_InterfaceBatchUsedList( INTERFACE_MAX_BATCHES, INTERFACE_MAX_BATCHES );
Q_Random			   g_InterfaceModelRandom2;
HQVERTEXBUFFER		   g_VertexBuffer = nullptr;
HQINDEXBUFFER		   g_IndexBuffer = nullptr;
HQMATERIAL			   g_Material = nullptr;
// The texture last put on stage 0 of g_Material. It is kept between flushes, so a flush that
// begins with the texture the previous one ended on does not set it again.
HQTEXTURE			   g_StageTexture = nullptr;

struct Locks {
	InterfaceVertex *vertices = nullptr;
	uint16_t		*indices = nullptr;
};

// False may still leave one of the two buffers locked, so a caller has to go through UnlockBuffers
// after a failure as well.
bool LockBuffers( Locks &locks ) {
	Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( g_VertexBuffer );
	Q_IndexBuffer  *ib = Q_IndexBufferManager::GetIndexBuffer( g_IndexBuffer );
	if ( vb == nullptr || ib == nullptr ) {
		return false;
	}
	locks.vertices = static_cast<InterfaceVertex *>( vb->LockAll( LOCK_DISCARD ) );
	locks.indices = ib->LockAll( LOCK_DISCARD );
	return locks.vertices != nullptr && locks.indices != nullptr;
}

void UnlockBuffers( Locks &locks ) {
	if ( Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( g_VertexBuffer ) ) {
		if ( vb->IsLocked() ) {
			vb->Unlock();
		}
	}
	if ( Q_IndexBuffer *ib = Q_IndexBufferManager::GetIndexBuffer( g_IndexBuffer ) ) {
		if ( ib->IsLocked() ) {
			ib->Unlock();
		}
	}
	locks = Locks();
}

// A free record at the tail of the used list with the key, the first index and no triangles; null when none.
InterfaceBatch *TakeBatch( const InterfaceBatchKey &key, uint32_t firstIndex ) {
	InterfaceBatch *b = g_InterfaceBatchFreeList.PopFront();
	if ( b == nullptr ) {
		return nullptr;
	}
	b->key = key;
	b->firstIndex = firstIndex;
	b->triangleCount = 0;
	g_InterfaceBatchUsedList.Append( b );
	return b;
}

} // namespace

namespace InterfaceRenderer {

bool HasBuffers() {
	return g_VertexBuffer != nullptr && g_IndexBuffer != nullptr;
}

HQVERTEXBUFFER GetVertexBuffer() {
	return g_VertexBuffer;
}

HQINDEXBUFFER GetIndexBuffer() {
	return g_IndexBuffer;
}

uint32_t GetFreeBatchCount() {
	return g_InterfaceBatchFreeList.GetCount();
}

/*
================
InterfaceRenderer::Init
================
*/
bool Init( const InterfaceArchiveSet &archives ) {
	// Kill empties both batch lists; without it a second Init would append the same records twice
	// and one record could serve two batches at once.
	Kill();
	for ( InterfaceBatch &b : g_Batches ) {
		g_InterfaceBatchFreeList.Append( &b );
	}
	const Q_ModelManagerSettings settings = { INTERFACE_MODEL_FORMAT, MODEL_STAGING_VERTICES, MODEL_BATCH_ENTRIES };
	if ( !g_ModelManagerInterface.Init( archives.archives, settings, &g_InterfaceModelRandom, &g_InterfaceModelRandom2,
										&g_InterfaceModelRandom, false ) ) {
		return false;
	}
	if ( !Q_Rasterizer::IsInitialised() ) {
		return true; // no display (the headless game): nothing is drawn, Render only empties the list
	}
	g_VertexBuffer = Q_VertexBufferManager::CreateDynamicVertexBuffer( INTERFACE_MAX_VERTICES, INTERFACE_VERTEX_FORMAT,
																	   sizeof( InterfaceVertex ), true );
	if ( g_VertexBuffer == nullptr ) {
		return false;
	}
	g_IndexBuffer = Q_IndexBufferManager::CreateDynamicIndexBuffer( INTERFACE_MAX_INDICES, true );
	if ( g_IndexBuffer == nullptr ) {
		return false;
	}
	g_Material = Q_MaterialManager::CreateMaterial();
	return g_Material != nullptr;
}

/*
================
InterfaceRenderer::Kill
================
*/
void Kill() {
	// Without a rasterizer the handles are only forgotten below, not destroyed.
	if ( Q_Rasterizer::IsInitialised() ) {
		if ( g_VertexBuffer != nullptr ) {
			Q_VertexBufferManager::DestroyVertexBuffer( g_VertexBuffer );
		}
		if ( g_IndexBuffer != nullptr ) {
			Q_IndexBufferManager::DestroyIndexBuffer( g_IndexBuffer );
		}
		if ( Q_Material *m = Q_MaterialManager::GetMaterial( g_Material ) ) {
			m->SetDefaults();
			Q_MaterialManager::DestroyMaterial( g_Material );
		}
	}
	g_VertexBuffer = nullptr;
	g_IndexBuffer = nullptr;
	g_Material = nullptr;
	// elements an update queued after the last drawn frame: the effect pools go with the program's shutdown
	g_InterfaceEffectContext.ClearRenderList();
	// Has to go with the material: a stale value would make FlushBatches skip setting the texture
	// on the next one.
	g_StageTexture = nullptr;
	g_ModelManagerInterface.Kill();
	g_InterfaceBatchUsedList.RemoveAll();
	g_InterfaceBatchFreeList.RemoveAll();
}

/*
================
InterfaceRenderer::Render
================
*/
void Render( bool mapped ) {
	if ( g_InterfaceDrawList.IsEmpty() ) {
		return;
	}
	Locks locks;
	if ( !HasBuffers() || !LockBuffers( locks ) ) {
		UnlockBuffers( locks );
		// Emptied although nothing is drawn, or the items of such frames would pile up.
		g_InterfaceDrawList.ClearNodes();
		return;
	}
	uint32_t		v = 0, i = 0;
	InterfaceBatch *current = nullptr;
	bool			justStarted = false;
	for ( Q_List<Q_DrawItem>::Node *n = g_InterfaceDrawList.GetHeadNode(); n != nullptr; n = n->next ) {
		Q_DrawItem		 *item = n->data;
		InterfaceBatchKey key;
		item->GetBatchKey( key );
		if ( current == nullptr ) {
			if ( g_InterfaceBatchFreeList.IsEmpty() ) {
				UnlockBuffers( locks );
				FlushBatches();
				if ( !LockBuffers( locks ) ) {
					break;
				}
				v = i = 0;
			}
			current = TakeBatch( key, i );
			if ( current == nullptr ) {
				break;
			}
			justStarted = true;
		}
		const uint32_t vertices = item->GetVertexCount();
		const uint32_t indices = item->GetIndexCount();
		const uint32_t triangles = item->GetTriangleCount();
		// With these items out of the way the rest fit into an empty fill, so a single flush below
		// is always enough to make room.
		if ( vertices >= INTERFACE_MAX_VERTICES || indices >= INTERFACE_MAX_INDICES ) {
			continue; // never fits a fill
		}
		// Reaching the limit counts as full: with v at 2000, an item of 47 vertices still goes in,
		// while one of 48 makes 2048 and causes a flush first.
		if ( v + vertices >= INTERFACE_MAX_VERTICES || i + indices >= INTERFACE_MAX_INDICES ) {
			UnlockBuffers( locks );
			FlushBatches();
			if ( !LockBuffers( locks ) ) {
				current = nullptr;
				break;
			}
			v = i = 0;
			// The refilled buffers start at zero, so a new batch is needed even when the key has
			// not changed. The flush has just returned its records, so there is one to take.
			current = TakeBatch( key, 0 );
		} else if ( key != current->key && !justStarted ) {
			// The new batch starts at the index where the last one ended: after two items of 6
			// indices each, i is 12 and becomes its firstIndex. With no record left the loop ends,
			// and what has been filled up to here is still drawn.
			current = TakeBatch( key, i );
			if ( current == nullptr ) {
				break;
			}
		}
		justStarted = false;
		// The item gets its own place in both buffers and also v, the number of vertices before
		// it. An item behind one of 4 vertices and 6 indices writes from vertex 4 and index 6, and
		// is told 4 as its first vertex.
		if ( mapped ) {
			item->WriteVerticesMapped( locks.vertices + v, locks.indices + i, v, g_InterfaceMapSourceRect,
									   g_InterfaceMapTargetRect );
		} else {
			item->WriteVertices( locks.vertices + v, locks.indices + i, v );
		}
		current->triangleCount += triangles;
		v += vertices;
		i += indices;
	}
	// Also reached after a failed relock, when one of the buffers may still be held.
	UnlockBuffers( locks );
	g_InterfaceDrawList.ClearNodes();
	FlushBatches();
}

/*
================
InterfaceRenderer::FlushBatches

Stage 0 is clamped before the material is made current, so the first flush draws clamped as every later one.
================
*/
void FlushBatches() {
	Q_Material *m = Q_MaterialManager::GetMaterial( g_Material );
	if ( m == nullptr || !HasBuffers() ) {
		// The records go back undrawn; left on the used list they would be drawn later against the
		// contents of another fill.
		while ( InterfaceBatch *b = g_InterfaceBatchUsedList.PopFront() ) {
			g_InterfaceBatchFreeList.Append( b );
		}
		return;
	}
	// The four previous settings are kept so that the code drawing after the interface finds them
	// unchanged.
	const bool	depthTest = Q_Rasterizer::EnableZBuffer( false );
	const bool	blending = Q_Rasterizer::EnableAlphaBlend( false );
	const bool	alphaTest = Q_Rasterizer::EnableAlphaTest( true );
	const float reference = Q_Rasterizer::SetAlphaTestCompareValue( 0.01f );
	m->SetAddressU( 0, ADDRESS_CLAMP );
	m->SetAddressV( 0, ADDRESS_CLAMP );
	m->SetAsCurrentMaterial();
	// These follow the states set just above, so a switch is made only where a batch differs from
	// the one before it. Batches with alphaBlend 0, 1, 1, 0 switch blending twice.
	bool blendNow = false, testNow = true;
	while ( InterfaceBatch *b = g_InterfaceBatchUsedList.PopFront() ) {
		if ( ( b->key.alphaBlend != 0 ) != blendNow ) {
			blendNow = b->key.alphaBlend != 0;
			Q_Rasterizer::EnableAlphaBlend( blendNow );
		}
		if ( ( b->key.alphaTest != 0 ) != testNow ) {
			testNow = b->key.alphaTest != 0;
			Q_Rasterizer::EnableAlphaTest( testNow );
		}
		Q_Rasterizer::EnableZBuffer( b->key.depthTest != 0 );
		if ( b->key.texture != g_StageTexture ) {
			m->SetTexture( 0, b->key.texture );
			g_StageTexture = b->key.texture;
			m->SetAsCurrentMaterialTextureOnly( 0 );
		}
		// The vertex range passed is that of the whole buffer, not of the batch, since the indices
		// of a fill share one vertex numbering.
		Q_Rasterizer::DrawIndexedTriangleListRange( g_VertexBuffer, g_IndexBuffer, b->firstIndex, b->triangleCount, 0,
													INTERFACE_MAX_VERTICES );
		g_InterfaceBatchFreeList.Append( b );
	}
	Q_Rasterizer::SetAlphaTestCompareValue( reference );
	// Compared with the last state set in the loop, which need not be the one set before it.
	if ( alphaTest != testNow ) {
		Q_Rasterizer::EnableAlphaTest( alphaTest );
	}
	if ( blending != blendNow ) {
		Q_Rasterizer::EnableAlphaBlend( blending );
	}
	Q_Rasterizer::EnableZBuffer( depthTest );
}

} // namespace InterfaceRenderer
