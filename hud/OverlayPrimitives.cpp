/*
 * Gathers queued 2D primitives into one dynamic vertex buffer and one index buffer and draws them
 * in batches. Queue sorts pointers into a triangle and a line queue; Flush empties the triangles
 * first, then the lines. FlushQueue asks each primitive for its batch key, vertices and indices,
 * and DrawPending issues one draw call per batch through a single shared material. The primitives
 * belong to their callers and must stay alive and unchanged from queueing to flush. Init comes
 * before use and Kill gives the device objects back; the free functions at the end forward to the
 * one global renderer.
 */
#include "hud/OverlayPrimitives.h"

#include <cstring>

#include "base/Q_Math.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerDraw.h"
#include "render/device/Q_RasterizerState.h"

OverlayPrimitives g_OverlayPrimitives;

namespace {

constexpr uint32_t LOCK_DISCARD = 0x2000;
constexpr uint32_t ADDRESS_CLAMP = 3;
constexpr uint32_t DEPTH_BITS = 0x38D1B717; // 0.0001
constexpr uint32_t RHW_BITS = 0x3F800008;	// 1.000001
constexpr uint32_t OPAQUE_WHITE = 0xFFFFFFFFu;

// Copies the bit pattern, so the float is exactly the one named, with no rounding of a decimal and
// no aliasing through a cast pointer.
float FromBits( uint32_t bits ) {
	float f;
	std::memcpy( &f, &bits, sizeof( f ) );
	return f;
}

// Alpha is the top byte: 0x80FFFFFF gives 128 and blends, 0xFFFFFFFF gives 255 and does not.
uint8_t BlendedBy( uint32_t color ) {
	return ( color >> 24 ) < 255u ? 1 : 0;
}

// Whole pixels less a half, corners in the quad order: bottom left, bottom right, top left, top right.
void SnapCorners( OverlayVertex *v, float x, float y, float width, float height ) {
	// Both edges are rounded on their own, not the width, so two rectangles sharing an edge meet
	// without a gap or overlap. With x 10 and width 5 the edges are 9.5 and 14.5, which enclose
	// the centres of pixels 10 to 14, five in all.
	const float x0 = static_cast<float>( FloatToIntCurrentMode( x ) ) - 0.5f;
	const float x1 = static_cast<float>( FloatToIntCurrentMode( x + width ) ) - 0.5f;
	const float y0 = static_cast<float>( FloatToIntCurrentMode( y ) ) - 0.5f;
	const float y1 = static_cast<float>( FloatToIntCurrentMode( y + height ) ) - 0.5f;
	v[0].x = x0;
	v[0].y = y1;
	v[1].x = x1;
	v[1].y = y1;
	v[2].x = x0;
	v[2].y = y0;
	v[3].x = x1;
	v[3].y = y0;
}

void WriteQuad( const OverlayVertex *from, OverlayVertex *vertices, uint16_t *indices, uint16_t b ) {
	std::memcpy( vertices, from, 4 * sizeof( OverlayVertex ) );
	// Two triangles sharing the diagonal from bottom right to top left, both wound the same way.
	// With a base of 8 the indices are 8, 9, 10, 9, 11, 10.
	const uint16_t order[6] = { 0, 1, 2, 1, 3, 2 };
	for ( uint32_t i = 0; i < 6; i++ ) {
		indices[i] = static_cast<uint16_t>( b + order[i] );
	}
}

} // namespace

// Position and texture coordinates are left alone; the constructors zero them before calling this.
void SetOverlayVertexDefaults( OverlayVertex *vertices, uint32_t count ) {
	for ( uint32_t i = 0; i < count; i++ ) {
		vertices[i].z = FromBits( DEPTH_BITS );
		vertices[i].rhw = FromBits( RHW_BITS );
		vertices[i].color = OPAQUE_WHITE;
	}
}

// ---- lines ----

OverlayLine::OverlayLine() : vertices(), blended( 0 ) {
	SetOverlayVertexDefaults( vertices, 2 );
}

void OverlayLine::SetEndpoints( float x0, float y0, float x1, float y1 ) {
	vertices[0].x = x0;
	vertices[0].y = y0;
	vertices[1].x = x1;
	vertices[1].y = y1;
}

void OverlayLine::SetColor( uint32_t color ) {
	vertices[0].color = vertices[1].color = color;
	blended = BlendedBy( color );
}

void OverlayLine::WriteVertices( OverlayVertex *out, uint16_t *indices, uint16_t base ) {
	std::memcpy( out, vertices, sizeof( vertices ) );
	indices[0] = base;
	indices[1] = static_cast<uint16_t>( base + 1 );
}

void OverlayLine::GetBatchKey( OverlayBatchKey &out ) const {
	// Lines carry no texture, so two neighbours in the queue share a batch whenever their blend
	// flags agree.
	out.texture = nullptr;
	out.blended = blended;
}

// ---- quads ----

OverlayQuad::OverlayQuad() : vertices(), texture( nullptr ), blended( 0 ) {
	SetOverlayVertexDefaults( vertices, 4 );
}

void OverlayQuad::SetRect( float x, float y, float width, float height, const float *uv ) {
	SnapCorners( vertices, x, y, width, height );
	// Without coordinates the whole texture is used. The pairs follow the corner order of
	// SnapCorners, so v is 1 for the two bottom corners and 0 for the top ones; a caller's eight
	// floats need the same order.
	static const float corners[8] = { 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 0.0f };
	const float		  *c = uv != nullptr ? uv : corners;
	for ( uint32_t i = 0; i < 4; i++ ) {
		vertices[i].u = c[i * 2];
		vertices[i].v = c[i * 2 + 1];
	}
}

void OverlayQuad::SetColor( uint32_t color ) {
	for ( OverlayVertex &v : vertices ) {
		v.color = color;
	}
	blended = BlendedBy( color );
}

// Replaces the default depth on all four corners; it stays until set again, since SetRect and
// SetColor do not touch it.
void OverlayQuad::SetDepth( float z ) {
	for ( OverlayVertex &v : vertices ) {
		v.z = z;
	}
}

void OverlayQuad::WriteVertices( OverlayVertex *out, uint16_t *indices, uint16_t base ) {
	WriteQuad( vertices, out, indices, base );
}

void OverlayQuad::GetBatchKey( OverlayBatchKey &out ) const {
	out.texture = texture;
	out.blended = blended;
}

// ---- triangles ----

OverlayTriangle::OverlayTriangle() : vertices(), texture( nullptr ), blended( 0 ) {
	SetOverlayVertexDefaults( vertices, 3 );
}

void OverlayTriangle::WriteVertices( OverlayVertex *out, uint16_t *indices, uint16_t base ) {
	std::memcpy( out, vertices, sizeof( vertices ) );
	for ( uint16_t i = 0; i < 3; i++ ) {
		indices[i] = static_cast<uint16_t>( base + i );
	}
}

void OverlayTriangle::GetBatchKey( OverlayBatchKey &out ) const {
	out.texture = texture;
	out.blended = blended;
}

// ---- textured quads ----

OverlayTexturedQuad::OverlayTexturedQuad() : vertices(), blended( 0 ) {
	SetOverlayVertexDefaults( vertices, 4 );
}

void OverlayTexturedQuad::SetRect( float x, float y, float width, float height ) {
	SnapCorners( vertices, x, y, width, height );
}

void OverlayTexturedQuad::SetAnimation( HQUVANIMATION animation ) {
	animator.SetAnimation( animation );
	// Can raise the flag but not lower it, so a translucent colour set earlier keeps its blending.
	blended = ( blended != 0 || animator.IsAlphaBlended() ) ? 1 : 0;
}

void OverlayTexturedQuad::SetColor( uint32_t color ) {
	for ( OverlayVertex &v : vertices ) {
		v.color = color;
	}
	// Computed from the current animation and the new colour alone. On a reused quad, set the
	// animation first and the colour after it, or the flag may still reflect the previous
	// animation.
	blended = ( animator.IsAlphaBlended() || BlendedBy( color ) != 0 ) ? 1 : 0;
}

void OverlayTexturedQuad::WriteVertices( OverlayVertex *out, uint16_t *indices, uint16_t base ) {
	// The coordinates are fetched when the quad is written, not when the animation is set, so a
	// queued quad takes those current at the flush.
	const Q_UVPair *uv = animator.GetTexCoords();
	for ( uint32_t i = 0; i < 4; i++ ) {
		vertices[i].u = uv[i].u;
		vertices[i].v = uv[i].v;
	}
	WriteQuad( vertices, out, indices, base );
}

void OverlayTexturedQuad::GetBatchKey( OverlayBatchKey &out ) const {
	// Without an animation the quad is batched as untextured and shows its plain colour.
	out.texture = animator.GetAnimation() != nullptr ? animator.GetTexture() : nullptr;
	out.blended = blended;
}

// ---- the renderer ----

OverlayPrimitives::OverlayPrimitives()
	: pendingCount( 0 ), vertexBuffer( nullptr ), indexBuffer( nullptr ), material( nullptr ), stageTexture( nullptr ),
	  vertexLock( nullptr ), indexLock( nullptr ), initialised( false ) {}

OverlayPrimitives::~OverlayPrimitives() {
	// the device's pools are gone by now: only the handles are forgotten
	vertexBuffer = nullptr;
	indexBuffer = nullptr;
	material = nullptr;
}

/*
================
OverlayPrimitives::Init
================
*/
bool OverlayPrimitives::Init() {
	// Starting again first frees what an earlier Init made.
	Kill();
	triangleQueue.reserve( 1024 );
	lineQueue.reserve( 1024 );
	initialised = true;
	// With no rasterizer this still succeeds: primitives can be queued, and the flush drops them
	// because it gets no buffers.
	if ( !Q_Rasterizer::IsInitialised() ) {
		return true;
	}
	vertexBuffer = Q_VertexBufferManager::CreateDynamicVertexBuffer( MAX_VERTICES, VERTEX_FORMAT, sizeof( OverlayVertex ), true );
	// A failure from here on returns false but keeps what was already made; Kill frees whichever
	// handles are set.
	if ( vertexBuffer == nullptr ) {
		return false;
	}
	indexBuffer = Q_IndexBufferManager::CreateDynamicIndexBuffer( MAX_INDICES, true );
	if ( indexBuffer == nullptr ) {
		return false;
	}
	material = Q_MaterialManager::CreateMaterial();
	Q_Material *m = Q_MaterialManager::GetMaterial( material );
	if ( m == nullptr ) {
		material = nullptr;
		return false;
	}
	// Clamping keeps filtering at a quad's edge from picking up texels of the opposite edge.
	m->SetAddressU( 0, ADDRESS_CLAMP );
	m->SetAddressV( 0, ADDRESS_CLAMP );
	stageTexture = nullptr;
	return true;
}

/*
================
OverlayPrimitives::Kill
================
*/
void OverlayPrimitives::Kill() {
	// A lock still held is released before its buffer is destroyed.
	Unlock();
	// Without a running rasterizer the handles are just forgotten.
	if ( Q_Rasterizer::IsInitialised() ) {
		if ( vertexBuffer != nullptr ) {
			Q_VertexBufferManager::DestroyVertexBuffer( vertexBuffer );
		}
		if ( indexBuffer != nullptr ) {
			Q_IndexBufferManager::DestroyIndexBuffer( indexBuffer );
		}
		if ( material != nullptr ) {
			Q_MaterialManager::DestroyMaterial( material );
		}
	}
	vertexBuffer = nullptr;
	indexBuffer = nullptr;
	material = nullptr;
	stageTexture = nullptr;
	triangleQueue.clear();
	lineQueue.clear();
	pendingCount = 0;
	initialised = false;
}

void OverlayPrimitives::Queue( OverlayPrimitive *p ) {
	if ( p == nullptr ) {
		return;
	}
	// Stores the pointer, not a copy. A primitive that is neither a triangle nor a line list is
	// dropped.
	if ( p->IsTriangleList() ) {
		triangleQueue.push_back( p );
	} else if ( p->IsLineList() ) {
		lineQueue.push_back( p );
	}
}

// Triangles come before lines whatever order they were queued in; queue order holds within each
// kind.
void OverlayPrimitives::Flush() {
	FlushQueue( triangleQueue, false );
	FlushQueue( lineQueue, true );
}

// Both buffers whole, with discard; false (nothing locked) without them or while the device has lost them.
bool OverlayPrimitives::Lock() {
	Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( vertexBuffer );
	Q_IndexBuffer  *ib = Q_IndexBufferManager::GetIndexBuffer( indexBuffer );
	if ( !HasBuffers() || vb == nullptr || ib == nullptr ) {
		return false;
	}
	vertexLock = static_cast<OverlayVertex *>( vb->LockAll( LOCK_DISCARD ) );
	// The index buffer is tried after the vertex lock has succeeded. If it fails, Unlock releases
	// the vertex buffer, so no half-locked state is left.
	indexLock = vertexLock != nullptr ? ib->LockAll( LOCK_DISCARD ) : nullptr;
	if ( indexLock == nullptr ) {
		Unlock();
		return false;
	}
	return true;
}

// Works with both, one or neither lock held, which Lock's failure path and Kill depend on.
void OverlayPrimitives::Unlock() {
	if ( vertexLock != nullptr ) {
		if ( Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( vertexBuffer ) ) {
			vb->Unlock();
		}
	}
	if ( indexLock != nullptr ) {
		if ( Q_IndexBuffer *ib = Q_IndexBufferManager::GetIndexBuffer( indexBuffer ) ) {
			ib->Unlock();
		}
	}
	vertexLock = nullptr;
	indexLock = nullptr;
}

OverlayPrimitives::Batch *OverlayPrimitives::OpenBatch( uint32_t firstIndex, const OverlayBatchKey &key ) {
	// No bound is checked here: the caller must have drawn the pending batches when all slots are
	// taken. The count starts at 0 and grows in triangles or lines, not indices.
	Batch &b = batches[pendingCount++];
	b.key = key;
	b.firstIndex = firstIndex;
	b.count = 0;
	return &b;
}

/*
================
IsTransparent

Whether every vertex of a small primitive has alpha 0: untextured, it then colours no pixel under the
alpha test the flush draws with (a faded-out screen fader, for one).
================
*/
namespace {

bool IsTransparent( OverlayPrimitive &p, uint32_t vertexCount, uint32_t indexCount ) {
	OverlayVertex vertices[8];
	uint16_t	  indices[12];
	// Room for two quads. Anything larger is reported as visible, so it is drawn without being
	// examined and cannot overrun these arrays.
	if ( vertexCount > 8 || indexCount > 12 ) {
		return false;
	}
	p.WriteVertices( vertices, indices, 0 );
	for ( uint32_t k = 0; k < vertexCount; k++ ) {
		if ( ( vertices[k].color >> 24 ) != 0 ) {
			return false;
		}
	}
	return true;
}

} // namespace

/*
================
OverlayPrimitives::FlushQueue

Primitives in queue order into the locked buffers; a new texture or blending opens a batch. A full buffer,
or all 256 batches pending when one more is needed, draws what is pending and starts the buffers again, so
every queued primitive is drawn.
================
*/
void OverlayPrimitives::FlushQueue( std::vector<OverlayPrimitive *> &queue, bool lines ) {
	if ( queue.empty() ) {
		return;
	}
	if ( !Lock() ) {
		// The pointers are dropped even though nothing was drawn, as their owners may reuse or
		// free them before the next flush.
		queue.clear();
		return;
	}
	uint32_t v = 0, i = 0;
	Batch	*current = nullptr;
	bool	 locked = true;
	for ( OverlayPrimitive *p : queue ) {
		OverlayBatchKey key;
		p->GetBatchKey( key );
		const uint32_t n = p->GetVertexCount();
		const uint32_t m = p->GetIndexCount();
		const uint32_t t = lines ? p->GetLineCount() : p->GetTriangleCount();
		// The size tests use the same >= as the fullness test below, so whatever passes fits in
		// freshly started buffers. The zero test also comes before IsTransparent, which would call
		// an empty primitive transparent.
		if ( n == 0 || n >= MAX_VERTICES || m >= MAX_INDICES || ( key.texture == nullptr && IsTransparent( *p, n, m ) ) ) {
			continue;
		}
		const bool full = v + n >= MAX_VERTICES || i + m >= MAX_INDICES;
		const bool newKey = current == nullptr || current->key != key;
		// A full buffer forces a new batch even when the key is the same, because drawing uses up
		// the pending ones and current would point at a spent slot.
		if ( full || ( newKey && pendingCount == MAX_BATCHES ) ) {
			// The buffers must be unlocked before they are drawn from. Locking again with discard
			// then gives empty buffers, so both offsets restart at 0.
			Unlock();
			DrawPending( lines );
			locked = Lock();
			// The lock can fail midway if the device is lost. Lock has already cleaned up, so the
			// rest of the queue is dropped with nothing to unlock.
			if ( !locked ) {
				break;
			}
			v = i = 0;
			current = OpenBatch( 0, key );
		} else if ( newKey ) {
			current = OpenBatch( i, key );
		}
		// Indices are relative to the whole buffer, so v is their base and has to fit in 16 bits.
		// A second quad with the same key is written at vertex 4 and index 6, and the batch then
		// counts four triangles.
		p->WriteVertices( vertexLock + v, indexLock + i, static_cast<uint16_t>( v ) );
		current->count += t;
		v += n;
		i += m;
	}
	if ( locked ) {
		Unlock();
		DrawPending( lines );
	}
	// Also clears batches left over when the loop ended early.
	pendingCount = 0;
	queue.clear();
}

/*
================
OverlayPrimitives::DrawPending

Depth test on, alpha test at 0.01 (the reference stays), each batch blended by its flag; the texture bound
only when it changes.
================
*/
void OverlayPrimitives::DrawPending( bool lines ) {
	Q_Material *m = Q_MaterialManager::GetMaterial( material );
	if ( pendingCount == 0 || m == nullptr ) {
		pendingCount = 0;
		return;
	}
	// Each call returns the former setting, kept so that the end of the function can put it back.
	// Blending is set again for each batch; this first call mainly captures the old state.
	const bool zBuffer = Q_Rasterizer::EnableZBuffer( true );
	const bool blending = Q_Rasterizer::EnableAlphaBlend( false );
	const bool alphaTest = Q_Rasterizer::EnableAlphaTest( true );
	const bool antialiasing = lines ? Q_Rasterizer::EnableLineAntialiasing( true ) : false;
	Q_Rasterizer::SetAlphaTestCompareValue( 0.01f );
	Q_Rasterizer::SetMaterial( *m );
	for ( uint32_t b = 0; b < pendingCount; b++ ) {
		const Batch &batch = batches[b];
		Q_Rasterizer::EnableAlphaBlend( batch.key.blended != 0 );
		// A null stageTexture matches the untextured material, so leading untextured batches bind
		// nothing. When the texture does change, the material is updated first and then just its
		// texture is applied, not the whole material again.
		if ( batch.key.texture != stageTexture ) {
			m->SetTexture( 0, batch.key.texture );
			stageTexture = batch.key.texture;
			m->SetAsCurrentMaterialTextureOnly( 0 );
		}
		if ( lines ) {
			Q_Rasterizer::DrawLineList( vertexBuffer, indexBuffer, batch.firstIndex, batch.count );
		} else {
			Q_Rasterizer::DrawIndexedTriangleList( vertexBuffer, indexBuffer, batch.firstIndex, batch.count );
		}
	}
	pendingCount = 0;
	// the material keeps no texture between flushes: a texture released meanwhile is never bound again
	if ( stageTexture != nullptr ) {
		m->SetTexture( 0, nullptr );
		stageTexture = nullptr;
	}
	if ( lines ) {
		Q_Rasterizer::EnableLineAntialiasing( antialiasing );
	}
	Q_Rasterizer::EnableAlphaTest( alphaTest );
	Q_Rasterizer::EnableAlphaBlend( blending );
	Q_Rasterizer::EnableZBuffer( zBuffer );
}

bool InitOverlayRenderer() {
	return g_OverlayPrimitives.Init();
}

void KillOverlayRenderer() {
	g_OverlayPrimitives.Kill();
}

void QueueOverlayPrimitive( OverlayPrimitive *primitive ) {
	g_OverlayPrimitives.Queue( primitive );
}

// Call after the frame's items are queued and before their owners reuse them: OverlayPool hands
// out the same slots again after its BeginFrame.
void FlushOverlayPrimitives() {
	g_OverlayPrimitives.Flush();
}
