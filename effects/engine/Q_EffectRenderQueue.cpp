/*
 * Gathers effect geometry in one shared pair of dynamic buffers and draws it in batches.
 * Q_EffectGroup::Render sorts its list, locks both buffers, lets elements write at running offsets
 * and opens a batch where the state key changes; Draw then walks the used batches and hands them
 * back to the free list. The queue owns the batches in one array, and both lists hold pointers
 * into it. Init has to run before anything can be rendered, and the buffers have to be unlocked
 * before Draw.
 */
#include "effects/engine/Q_EffectRenderQueue.h"

#include "effects/engine/Q_Effect.h"
#include "effects/engine/Q_EffectElement.h"
#include "platform/gfx/D3DTypes.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerDraw.h"
#include "render/device/Q_RasterizerState.h"
#include "render/models/Q_ModelInstance.h"
#include "render/models/Q_ModelManager.h"

using namespace gfx;

namespace {

constexpr uint32_t MAX_USED = 1024;

// Created on first use and not deleted, so its destructor, which would reach the buffer managers
// through Kill, does not run at program exit.
Q_EffectRenderQueue &GlobalQueue() {
	static Q_EffectRenderQueue *queue = new Q_EffectRenderQueue();
	return *queue;
}

struct QueueSizes {
	uint32_t batches = 512, vertices = 1024, indices = 2048;
};

// The sizes last asked of the global queue, kept outside it so that Reinit can build the queue
// again after Kill. Until the first Init they hold the defaults.
QueueSizes &Sizes() {
	static QueueSizes sizes;
	return sizes;
}

} // namespace

Q_EffectRenderQueue &Q_EffectRenderQueue::Global() {
	return GlobalQueue();
}

/*
================
Q_EffectRenderQueue::Init

Without a device no buffers are made (and nothing is reported); the device layer reports a failed creation.
================
*/
void Q_EffectRenderQueue::Init( uint32_t count, uint32_t vertices, uint32_t indices ) {
	// A repeated Init replaces the old buffers and batches, so their handles have to be destroyed
	// before new ones are stored.
	Kill();
	// Stored even for a count of zero, so Reinit repeats exactly the last request. Other queue
	// instances leave the stored sizes alone.
	if ( this == &GlobalQueue() ) {
		Sizes().batches = count;
		Sizes().vertices = vertices;
		Sizes().indices = indices;
	}
	if ( count == 0 ) {
		return;
	}
	batchCount = count;
	vertexCapacity = vertices;
	// A request for 100000 indices gives a capacity of 65536, while Sizes keeps the uncapped
	// figure.
	indexCapacity = indices > 65536u ? 65536u : indices;
	batches.reset( new Q_EffectBatch[count] );
	freeBatches.Init( count, 0 );
	usedBatches.Init( count, count );
	for ( uint32_t i = 0; i < count; i++ ) {
		freeBatches.Append( &batches[i] );
	}
	if ( Q_Rasterizer::IsInitialised() && vertexCapacity > 0 && indexCapacity > 0 ) {
		vertexBuffer = Q_VertexBufferManager::CreateDynamicVertexBuffer( vertexCapacity, FVF, STRIDE, true );
		indexBuffer = Q_IndexBufferManager::CreateDynamicIndexBuffer( indexCapacity, true );
	}
}

void Q_EffectRenderQueue::Kill() {
	if ( vertexBuffer != nullptr ) {
		Q_VertexBufferManager::DestroyVertexBuffer( vertexBuffer );
	}
	if ( indexBuffer != nullptr ) {
		Q_IndexBufferManager::DestroyIndexBuffer( indexBuffer );
	}
	vertexBuffer = nullptr;
	indexBuffer = nullptr;
	// The lists point into the batch array, so they are emptied before it is freed.
	freeBatches.RemoveAll();
	usedBatches.RemoveAll();
	batches.reset();
	batchCount = 0;
}

void Q_EffectRenderQueue::Reinit() {
	const QueueSizes s = Sizes();
	GlobalQueue().Init( s.batches, s.vertices, s.indices );
}

Q_EffectVertex *Q_EffectRenderQueue::LockVertices() {
	// D3DLOCK_DISCARD gives up the old contents, so writing can restart at offset zero without
	// waiting for draws already issued. Null comes back when the handle yields no buffer; Render
	// tests for it before writing.
	Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( vertexBuffer );
	return vb != nullptr ? static_cast<Q_EffectVertex *>( vb->LockAll( D3DLOCK_DISCARD ) ) : nullptr;
}

uint16_t *Q_EffectRenderQueue::LockIndices() {
	Q_IndexBuffer *ib = Q_IndexBufferManager::GetIndexBuffer( indexBuffer );
	return ib != nullptr ? ib->LockAll( D3DLOCK_DISCARD ) : nullptr;
}

void Q_EffectRenderQueue::UnlockVertices() {
	Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( vertexBuffer );
	// An absent or unlocked buffer is passed over, so Render can unlock even when its lock has
	// failed.
	if ( vb != nullptr && vb->IsLocked() ) {
		vb->Unlock();
	}
}

void Q_EffectRenderQueue::UnlockIndices() {
	Q_IndexBuffer *ib = Q_IndexBufferManager::GetIndexBuffer( indexBuffer );
	if ( ib != nullptr && ib->IsLocked() ) {
		ib->Unlock();
	}
}

Q_EffectBatch *Q_EffectRenderQueue::TakeBatch() {
	Q_EffectBatch *b = freeBatches.PopFront();
	if ( b != nullptr && usedBatches.GetCount() < MAX_USED ) {
		usedBatches.Append( b );
	}
	return b;
}

/*
================
Q_EffectRenderQueue::Draw

Every used batch in filling order, each going back to the free list; the states it changes come back.
================
*/
void Q_EffectRenderQueue::Draw() {
	if ( usedBatches.IsEmpty() ) {
		return;
	}
	// Each setter returns the value it replaces; these are what the end of the function puts back.
	const uint32_t cull = Q_Rasterizer::SetCullMode( D3DCULL_NONE );
	const bool	   lighting = Q_Rasterizer::EnableLighting( false );
	const bool	   blending = Q_Rasterizer::EnableAlphaBlend( true );
	const bool	   testing = Q_Rasterizer::EnableAlphaTest( false );
	const bool	   normalizing = Q_Rasterizer::EnableNormalizingNormals( false );
	const bool	   zwrites = Q_Rasterizer::EnableZWrites( false );
	const Q_Matrix identity;
	Q_Rasterizer::SetWorldMatrix( identity );
	Q_Rasterizer::SetDefaultMaterial();
	uint32_t sourceBlend = 0, destinationBlend = 0;
	// The second and fourth arguments receive the modes in force before the call, and the restore
	// after the loop needs them. Inside the loop they land in s and d, which are thrown away.
	Q_Rasterizer::SetBlendModes( D3DBLEND_SRCALPHA, sourceBlend, D3DBLEND_INVSRCALPHA, destinationBlend );
	Q_Material material;
	while ( Q_EffectBatch *b = usedBatches.PopFront() ) {
		uint32_t s = 0, d = 0;
		Q_Rasterizer::SetBlendModes( D3DBLEND_SRCALPHA, s, b->additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA, d );
		Q_Rasterizer::EnableZWrites( b->depthWrite != 0 );
		if ( b->model ) {
			// Models use the caller's cull mode, not the D3DCULL_NONE set above for buffer
			// triangles.
			Q_Rasterizer::SetCullMode( cull );
			Q_Rasterizer::EnableLighting( true );
			Q_Rasterizer::EnableNormalizingNormals( b->normalizeNormals != 0 );
			if ( b->modelInstance != nullptr && b->modelInstance->GetModel() != nullptr ) {
				b->modelInstance->SetDiffuseColor( 1, b->modelColor, true );
				b->modelInstance->SetTransform( 0, b->modelMatrix );
				b->modelInstance->Draw( nullptr );
				// Flushed for each model, before the next batch changes blending, culling and
				// lighting.
				g_ModelManagerEffects.Flush();
				draws++;
			}
		} else {
			// A model batch just before this one leaves its own culling, lighting and normalising
			// behind, so the state for buffer triangles is set afresh.
			Q_Rasterizer::SetWorldMatrix( identity );
			Q_Rasterizer::SetCullMode( D3DCULL_NONE );
			Q_Rasterizer::EnableLighting( false );
			Q_Rasterizer::EnableNormalizingNormals( false );
			material.SetDefaults();
			material.SetTexture( 0, b->texture );
			// Bit 0 mirrors u and bit 1 mirrors v, a clear bit wraps: mode 2 wraps u and mirrors
			// v.
			const uint32_t u = ( b->addressMode & 1 ) != 0 ? D3DTADDRESS_MIRROR : D3DTADDRESS_WRAP;
			const uint32_t v = ( b->addressMode & 2 ) != 0 ? D3DTADDRESS_MIRROR : D3DTADDRESS_WRAP;
			material.SetAddressU( 0, u );
			material.SetAddressV( 0, v );
			Q_Rasterizer::SetMaterial( material );
			Q_Rasterizer::DrawIndexedTriangleListRange( vertexBuffer, indexBuffer, b->firstIndex, b->triangleCount, 0, vertexCapacity );
			draws++;
		}
		// CopyKey does not touch modelInstance, so it is dropped here; a reused batch could
		// otherwise carry the model of an earlier draw.
		b->model = 0;
		b->modelInstance = nullptr;
		freeBatches.Append( b );
	}
	uint32_t s = 0, d = 0;
	Q_Rasterizer::SetBlendModes( sourceBlend, s, destinationBlend, d );
	Q_Rasterizer::SetCullMode( cull );
	Q_Rasterizer::EnableLighting( lighting );
	Q_Rasterizer::EnableAlphaBlend( blending );
	Q_Rasterizer::EnableAlphaTest( testing );
	Q_Rasterizer::EnableNormalizingNormals( normalizing );
	Q_Rasterizer::EnableZWrites( zwrites );
}

/*
================
Q_EffectGroup::Render

Back to front into the queue's buffers, a new batch wherever the key changes, for every model element and
when the buffers are full (the queue is then drawn and refilled, so the order holds). An element whose
counts do not fit the buffers at all is not drawn.
================
*/
void Q_EffectGroup::Render( uint32_t time ) {
	if ( renderList.IsEmpty() ) {
		return;
	}
	Q_EffectRenderQueue &queue = Q_EffectRenderQueue::Global();
	if ( !queue.HasBuffers() || queue.GetBatchCount() == 0 ) {
		// The list is emptied even when nothing can be drawn, so elements do not pile up in it
		// from one call to the next.
		renderList.ClearNodes();
		return;
	}
	if ( renderList.GetCount() >= 2 ) {
		SortRenderList();
	}
	const bool		lighting = Q_Rasterizer::EnableLighting( false );
	Q_EffectVertex *vertices = queue.LockVertices();
	uint16_t	   *indices = queue.LockIndices();
	const uint32_t	vertexLimit = queue.GetVertexCapacity();
	const uint32_t	indexLimit = queue.GetIndexCapacity();
	uint32_t		v = 0, i = 0;
	Q_EffectBatch	current;
	current.tint = 0xFFFFFFFFu;
	Q_EffectBatch *batch = nullptr;
	// Draws what has been gathered and starts over. Both pointers are fetched again because a
	// discarding lock may return other memory, and batch is nulled because Draw has already put it
	// on the free list.
	auto		   flush = [&]() {
		  queue.UnlockVertices();
		  queue.UnlockIndices();
		  queue.Draw();
		  vertices = queue.LockVertices();
		  indices = queue.LockIndices();
		  v = i = 0;
		  batch = nullptr;
	};
	// Opens a batch at the current index offset. With no free batch left it flushes first; that
	// sets i back to 0, so firstIndex has to be read afterwards.
	auto start = [&]( const Q_EffectBatch &key ) {
		if ( !queue.HasFreeBatch() ) {
			flush();
		}
		current.CopyKey( key );
		batch = queue.TakeBatch();
		if ( batch != nullptr ) {
			batch->CopyKey( key );
			batch->firstIndex = i;
			batch->triangleCount = 0;
		}
		return batch != nullptr;
	};
	for ( Q_List<Q_EffectElement>::Node *n = renderList.GetHeadNode(); n != nullptr; n = n->next ) {
		Q_EffectElement *e = n->data;
		if ( e->GetType() == Q_EffectElement::TYPE_LIGHT ) {
			continue;
		}
		Q_EffectBatch key;
		e->GetRenderState( time, key );
		// Models keep all three counts at zero and so take up no buffer space.
		uint32_t vc = 0, ic = 0, tc = 0;
		if ( !key.model ) {
			vc = e->GetVertexCount();
			ic = e->GetIndexCount();
			tc = e->GetPrimitiveCount();
			// The last slot stays unused: with a capacity of 1024 an element of 1023 vertices is
			// drawn and one of 1024 is skipped.
			if ( vc >= vertexLimit || ic >= indexLimit ) {
				continue; // larger than the buffers: never drawn
			}
		}
		bool started = false;
		if ( batch == nullptr ) {
			if ( !start( key ) ) {
				break;
			}
			started = true;
		}
		// With 1000 of 1024 vertices taken, 23 more still fit, while 24 reach the limit and go
		// into emptied buffers. A batch opened just above cannot end up here, since v and i are
		// then 0 and the size test has passed.
		if ( v + vc >= vertexLimit || i + ic >= indexLimit ) {
			flush();
			if ( !start( key ) ) {
				break;
			}
			started = true;
		}
		// A batch holds one model instance and one matrix, so two models in a row get separate
		// batches even when their keys are equal.
		if ( !started && ( current.model || key.model || !current.SameKey( key ) ) ) {
			if ( !start( key ) ) {
				break;
			}
		}
		if ( key.model ) {
			e->DrawModel( *batch );
		} else if ( vertices != nullptr && indices != nullptr ) {
			e->WriteGeometry( vertices + v, indices + i, v );
		}
		batch->triangleCount += tc;
		v += vc;
		i += ic;
	}
	queue.UnlockVertices();
	queue.UnlockIndices();
	renderList.ClearNodes();
	queue.Draw();
	Q_Rasterizer::EnableLighting( lighting );
}
