/*
 * Holds the bands in an array sorted from farthest to nearest and turns the enabled ones into
 * strips packed in one static vertex buffer. Add and Clear change the array and then rebuild the
 * buffer, so drawing only walks the array. RebuildBuffer and Draw both count slots over enabled
 * boxes in array order, and that shared count is what matches a strip to its texture. A box in the
 * list owns one texture reference, which Empty gives back. Init has to run before Draw, which
 * needs the material.
 */
#include "terrain/MatteBoxList.h"

#include "base/Q_Matrix.h"
#include "render/device/Q_RasterizerDraw.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_TextureManager.h"
#include "terrain/Q_Terrain.h"

MatteBoxList g_MatteBoxList;

static constexpr uint32_t MATERIAL_COLOR_SOURCE = 1; // diffuse from the vertex colour
static constexpr uint32_t WHITE = 0xFFFFFFFFu;

MatteBoxList::MatteBoxList() : count( 0 ), material( nullptr ), vertexBuffer( nullptr ), terrain( nullptr ) {
}

MatteBoxList::~MatteBoxList() {
	Kill();
}

void MatteBoxList::Empty( MatteBox &box ) {
	if ( box.texture != nullptr ) {
		// Returns the reference that Add took; the reset below nulls the pointer, so emptying a
		// box twice releases nothing the second time.
		Q_TextureManager::ReleaseTexture( box.texture );
	}
	box = MatteBox{};
}

/*
================
MatteBoxList::Init
================
*/
bool MatteBoxList::Init( const Q_Terrain *level ) {
	// Starting from Kill lets Init run again without losing the earlier material or the textures
	// of earlier boxes.
	Kill();
	terrain = level;
	material = Q_MaterialManager::CreateMaterial();
	Q_Material *m = Q_MaterialManager::GetMaterial( material );
	if ( m == nullptr ) {
		return false;
	}
	m->SetDiffuseSource( MATERIAL_COLOR_SOURCE );
	return true;
}

void MatteBoxList::Kill() {
	if ( material != nullptr ) {
		Q_MaterialManager::DestroyMaterial( material );
		material = nullptr;
	}
	Clear();
	terrain = nullptr;
}

void MatteBoxList::Clear() {
	for ( MatteBox &box : boxes ) {
		Empty( box );
	}
	count = 0;
	RebuildBuffer();
}

/*
================
MatteBoxList::BuildStrip

Walks once around [-d, W + d] x [-d, D + d], alternating bottom and top.
================
*/
void MatteBoxList::BuildStrip( const MatteBox &box, float w, float depth, SkyVertex *out ) {
	const float d = box.distance;
	const float u = ( 2.0f * d + w ) / box.repeat;
	const float v = ( 2.0f * d + depth ) / box.repeat;
	// The walk starts along the depth, so the texture runs v, u, v, u repeats. With w = 100, depth
	// = 60, distance = 10 and repeat = 20, u is 6 and v is 4, giving us = 0, 4, 10, 14, 20.
	const float xs[5] = { -d, -d, w + d, w + d, -d };
	const float ys[5] = { -d, depth + d, depth + d, -d, -d };
	const float us[5] = { 0.0f, v, u + v, u + 2.0f * v, 2.0f * u + 2.0f * v };
	for ( uint32_t k = 0; k < 5; k++ ) {
		out[2 * k] = { xs[k], ys[k], box.bottom, WHITE, us[k], 1.0f };
		out[2 * k + 1] = { xs[k], ys[k], box.top, WHITE, us[k], 0.0f };
	}
}

/*
================
MatteBoxList::RebuildBuffer
================
*/
bool MatteBoxList::RebuildBuffer() {
	if ( vertexBuffer != nullptr ) {
		Q_VertexBufferManager::DestroyVertexBuffer( vertexBuffer );
		vertexBuffer = nullptr;
	}
	if ( count == 0 ) {
		return true;
	}
	uint32_t enabledCount = 0;
	for ( uint32_t i = 0; i < count; i++ ) {
		enabledCount += boxes[i].enabled ? 1 : 0;
	}
	if ( enabledCount == 0 ) {
		return true;
	}
	vertexBuffer = Q_VertexBufferManager::CreateStaticVertexBuffer( enabledCount * STRIP_VERTICES, FVF, sizeof( SkyVertex ), true );
	Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( vertexBuffer );
	SkyVertex	   *out = vb != nullptr ? static_cast<SkyVertex *>( vb->LockAll( 0 ) ) : nullptr;
	// Catches a failed creation and a failed lock alike; destroying the handle keeps a half-made
	// buffer from being drawn.
	if ( out == nullptr ) {
		if ( vertexBuffer != nullptr ) {
			Q_VertexBufferManager::DestroyVertexBuffer( vertexBuffer );
			vertexBuffer = nullptr;
		}
		return false;
	}
	const float w = terrain != nullptr ? terrain->GetWorldWidth() : 0.0f;
	const float d = terrain != nullptr ? terrain->GetWorldHeight() : 0.0f;
	uint32_t	slot = 0;
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( boxes[i].enabled ) {
			// Disabled boxes take no space: with boxes 0 and 2 enabled, their strips start at
			// vertices 0 and 10.
			BuildStrip( boxes[i], w, d, out + STRIP_VERTICES * slot++ );
		}
	}
	vb->Unlock();
	return true;
}

/*
================
MatteBoxList::Add
================
*/
bool MatteBoxList::Add( int32_t textureIndex, float repeat, float distance, float top, float bottom, bool on ) {
	// The negated test also refuses NaN; BuildStrip divides by repeat.
	if ( count >= MAX_BOXES || !( repeat > 0.0f ) || textureIndex < 0 ) {
		return false;
	}
	HQTEXTURE texture = Q_TextureManager::GetTexture( static_cast<uint32_t>( textureIndex ) );
	if ( texture == nullptr ) {
		return false;
	}
	uint32_t at = count;
	for ( uint32_t i = 0; i < count; i++ ) {
		// The descending order puts an equal distance ahead of any smaller one, so testing both in
		// one pass finds duplicates. Adding 250 to 300, 200, 100 stops at index 1.
		if ( boxes[i].distance == distance ) {
			Q_TextureManager::ReleaseTexture( texture );
			return false;
		}
		if ( boxes[i].distance < distance ) {
			at = i;
			break;
		}
	}
	for ( uint32_t i = count; i > at; i-- ) {
		boxes[i] = boxes[i - 1];
	}
	boxes[at] = MatteBox{ static_cast<uint8_t>( on ? 1 : 0 ), distance, bottom, top, repeat, textureIndex, texture };
	count++;
	if ( RebuildBuffer() ) {
		return true;
	}
	// A failed build is tried once more; the box stays in the list whatever the second try
	// returns.
	return RebuildBuffer();
}

/*
================
MatteBoxList::Draw
================
*/
void MatteBoxList::Draw() {
	Q_Material *m = Q_MaterialManager::GetMaterial( material );
	if ( count == 0 || vertexBuffer == nullptr || m == nullptr ) {
		return;
	}
	// The strips are already in world coordinates, hence the identity.
	Q_Matrix world;
	world.SetIdentity();
	Q_Rasterizer::SetWorldMatrix( world );
	uint32_t slot = 0;
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( !boxes[i].enabled ) {
			continue;
		}
		m->SetTexture( 0, boxes[i].texture );
		m->SetAsCurrentMaterial();
		Q_Rasterizer::DrawTriangleStrip( vertexBuffer, 8, STRIP_VERTICES * slot++ );
	}
}
