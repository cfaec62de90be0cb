/*
 * Draws a flat, slowly turning ground square under each visible unit that qualifies, batching them
 * all into one indexed draw. Init must succeed first, because it acquires the material, texture
 * and dynamic buffers that the other steps reach through handles. In a frame, Collect empties the
 * batch, fixes one rotation shared by all markers and appends a quad per unit; Flush then draws
 * the quads and empties the batch again. The vertex and index counts are the write positions in
 * the two buffers and also decide how each buffer is locked.
 */
#include "hud/SelectionMarkerBatch.h"

#include "app/GameClock.h"
#include "base/Q_Color.h"
#include "base/Q_Matrix.h"
#include "base/Q_SinTable.h"
#include "pathing/data/CollisionMesh.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerDraw.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_TextureManager.h"
#include "terrain/Q_Terrain.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/Level.h"

SelectionMarkerBatch g_SelectionMarkerBatch;

namespace {

constexpr uint32_t MARKER_LOCK_DISCARD = 0x2000;
constexpr uint32_t LOCK_NOOVERWRITE = 0x1000;
constexpr uint32_t DIFFUSE_FROM_VERTEX = 1;
constexpr float	   SQRT2 = 1.41421356f;
constexpr float	   TWO_PI = 6.28318531f;

// Where the marker lies: the top of the walkable obstacle the unit stands on, else the terrain.
float GroundHeight( const Unit *u, float x, float y ) {
	// A unit on an obstacle takes the height of its surface triangle at the marker's centre. With
	// no terrain loaded, the unit's own render height stands in.
	const PathRequest &p = u->pathRequest;
	if ( p.onObstacle && p.surfaceTriangle != nullptr ) {
		return p.surfaceTriangle->GetHeightAt( Q_Vector( x, y, 0.0f ) );
	}
	return g_LevelTerrain != nullptr ? g_LevelTerrain->GetHeightAt( x, y ) : u->renderPosition.z;
}

} // namespace

// The rotation terms start at their angle 0 values, so markers added before the first SetAngle are
// unturned and correctly sized.
SelectionMarkerBatch::SelectionMarkerBatch()
	: vertexBuffer( nullptr ), indexBuffer( nullptr ), texture( nullptr ), vertexCount( 0 ), indexCount( 0 ),
	  material( nullptr ), cosTerm( SQRT2 ), sinTerm( 0.0f ), initialised( false ) {}

// Nothing is released here, so Kill has to run while the rasterizer is still up.
SelectionMarkerBatch::~SelectionMarkerBatch() {
	// the device's pools are gone by now: only the handles are forgotten
	vertexBuffer = nullptr;
	indexBuffer = nullptr;
	texture = nullptr;
	material = nullptr;
}

/*
================
SelectionMarkerBatch::Init
================
*/
bool SelectionMarkerBatch::Init() {
	// Releasing first lets Init be called again without leaking the earlier handles.
	Kill();
	if ( !Q_Rasterizer::IsInitialised() ) {
		return false;
	}
	material = Q_MaterialManager::CreateMaterial();
	Q_Material *m = Q_MaterialManager::GetMaterial( material );
	if ( m == nullptr ) {
		material = nullptr;
		return false;
	}
	m->SetDiffuseSource( DIFFUSE_FROM_VERTEX );
	texture = Q_TextureManager::GetTexture( MARKER_TEXTURE );
	if ( texture == nullptr ) {
		Kill();
		return false;
	}
	vertexBuffer = Q_VertexBufferManager::CreateDynamicVertexBuffer( MAX_VERTICES, VERTEX_FORMAT, sizeof( SelectionMarkerVertex ), true );
	indexBuffer = Q_IndexBufferManager::CreateDynamicIndexBuffer( MAX_INDICES, true );
	if ( vertexBuffer == nullptr || indexBuffer == nullptr ) {
		Kill();
		return false;
	}
	vertexCount = indexCount = 0;
	initialised = true;
	return true;
}

/*
================
SelectionMarkerBatch::Kill
================
*/
void SelectionMarkerBatch::Kill() {
	// Once the rasterizer is down its pools are not touched and the handles are merely cleared, so
	// a second Kill does nothing.
	if ( Q_Rasterizer::IsInitialised() ) {
		if ( material != nullptr ) {
			Q_MaterialManager::DestroyMaterial( material );
		}
		if ( texture != nullptr ) {
			Q_TextureManager::ReleaseTexture( texture );
		}
		if ( vertexBuffer != nullptr ) {
			Q_VertexBufferManager::DestroyVertexBuffer( vertexBuffer );
		}
		if ( indexBuffer != nullptr ) {
			Q_IndexBufferManager::DestroyIndexBuffer( indexBuffer );
		}
	}
	material = nullptr;
	texture = nullptr;
	vertexBuffer = nullptr;
	indexBuffer = nullptr;
	vertexCount = indexCount = 0;
	initialised = false;
}

void SelectionMarkerBatch::SetAngle( uint32_t stepTime ) {
	// At 6000 ms of the 24000 ms turn the angle is a quarter circle, giving a cosine term near 0
	// and a sine term near 1.414.
	const float angle = static_cast<float>( stepTime ) * TWO_PI / TURN_TIME;
	cosTerm = TableCos( angle ) * SQRT2;
	sinTerm = TableSin( angle ) * SQRT2;
}

/*
================
SelectionMarkerBatch::Collect

Units linked to a level spawner's kind get no marker.
================
*/
void SelectionMarkerBatch::Collect() {
	vertexCount = indexCount = 0;
	SetAngle( g_GameClock.GetGameTime() );
	g_UnitManager.ForEachVisibleUnit( [this]( Unit *u ) {
		// Written as a negated comparison so that a NaN fade is skipped too.
		if ( !( u->selectionAlpha > 0.0f ) || u->ambientKind != -1 ) {
			return;
		}
		const float			  x = u->renderPosition.x, y = u->renderPosition.y;
		const Q_Vector		  scale = u->GetScale();
		const UnitTypeRecord *row = u->GetTypeRecord();
		const int32_t		  style = row != nullptr ? UnitTypeValue::MarkerStyle( *row ) : 0;
		AddMarker( x, y, GroundHeight( u, x, y ), u->GetRadius() * scale.x, style, u->selectionAlpha );
	} );
}

/*
================
SelectionMarkerBatch::AddMarker
================
*/
void SelectionMarkerBatch::AddMarker( float x, float y, float z, float size, int32_t style, float alpha ) {
	// A marker is added whole or not at all: the 257th would need vertices 1024 to 1027 and is
	// dropped.
	if ( vertexCount + 4u > MAX_VERTICES || indexCount + 6u > MAX_INDICES ) {
		return;
	}
	Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( vertexBuffer );
	Q_IndexBuffer  *ib = Q_IndexBufferManager::GetIndexBuffer( indexBuffer );
	if ( vb == nullptr || ib == nullptr ) {
		return;
	}
	Q_Color color( 0xFFFFFFFFu );
	color.SetAlpha( alpha < 0.0f ? 0.0f : ( alpha > 1.0f ? 1.0f : alpha ) );
	// The terms carry a factor of the square root of 2 because they reach to the corners, not the
	// sides. With size 10 at angle 0, the corners lie 14.14 from the centre along the axes, which
	// makes a square of side 20.
	const float	   a = size * cosTerm, b = size * sinTerm;
	const float	   tv0 = style == 1 ? 0.5f : 1.0f;
	const float	   tv1 = style == 1 ? 0.0f : 0.5f;
	// clang-format off
	const SelectionMarkerVertex corners[4] = {
		{ x - a, y - b, z, color.value, 0.0f, tv0 },
		{ x + b, y - a, z, color.value, 0.5f, tv0 },
		{ x - b, y + a, z, color.value, 0.0f, tv1 },
		{ x + a, y + b, z, color.value, 0.5f, tv1 },
	};
	// clang-format on
	const uint32_t flags = vertexCount == 0 ? MARKER_LOCK_DISCARD : LOCK_NOOVERWRITE;
	// The first lock of a batch discards the old contents, so the driver need not wait for an
	// earlier draw; later locks promise to leave the vertices already written alone.
	auto		  *v = static_cast<SelectionMarkerVertex *>( vb->Lock( flags, 4, vertexCount ) );
	if ( v == nullptr ) {
		return;
	}
	for ( uint32_t i = 0; i < 4; i++ ) {
		v[i] = corners[i];
	}
	vb->Unlock();
	uint16_t *indices = ib->Lock( indexCount == 0 ? MARKER_LOCK_DISCARD : LOCK_NOOVERWRITE, 6, indexCount );
	if ( indices == nullptr ) {
		return;
	}
	// Indices are offset by the vertices already present, so the second marker uses 4, 5, 6 and 5,
	// 7, 6.
	const uint16_t n = vertexCount;
	const uint16_t order[6] = { 0, 1, 2, 1, 3, 2 };
	for ( uint32_t i = 0; i < 6; i++ ) {
		indices[i] = static_cast<uint16_t>( n + order[i] );
	}
	ib->Unlock();
	// The counts advance only after both writes, so a failed index lock leaves the marker out and
	// the next one reuses its place.
	vertexCount = static_cast<uint16_t>( vertexCount + 4 );
	indexCount = static_cast<uint16_t>( indexCount + 6 );
}

/*
================
SelectionMarkerBatch::Flush
================
*/
void SelectionMarkerBatch::Flush() {
	Q_Material *m = Q_MaterialManager::GetMaterial( material );
	if ( vertexCount != 0 && indexCount != 0 && m != nullptr ) {
		m->SetTexture( 0, texture );
		Q_Rasterizer::SetMaterial( *m );
		// The corners are already in world coordinates, so no per-marker transform is needed.
		Q_Rasterizer::SetWorldMatrix( Q_Matrix() );
		Q_Rasterizer::DrawIndexedTriangleList( vertexBuffer, indexBuffer, 0, indexCount / 3u );
	}
	// Emptied even when nothing could be drawn, so the next added marker starts with a discarding
	// lock.
	vertexCount = indexCount = 0;
}
