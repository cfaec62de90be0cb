/*
 * Ties the shadow manager to the sun light, the models and the frame's drawing through service
 * tables. It keeps one shadow light for the sun, made and dropped by wrappers around the time of
 * day's own light entries. In a frame the volumes are updated and rendered against that light, and
 * a blended quad then darkens the pixels that pass the stencil test. The shadow light must go
 * before the sun light or the manager it depends on.
 */
#include "main/ShadowBindings.h"

#include "app/AppServices.h"
#include "platform/gfx/D3DTypes.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerDraw.h"
#include "render/device/Q_RasterizerState.h"
#include "render/models/Q_ModelInstance.h"
#include "render/models/Q_ShadowServices.h"
#include "render/shadows/Q_ShadowManager.h"
#include "terrain/TimeOfDay.h"
#include "world/TimeOfDaySetUp.h"
#include "world/VisualModel.h"

namespace {

const uint32_t SUN_CASTERS = 500;
const uint32_t SHADE_FVF = gfx::D3DFVF_XYZRHW | gfx::D3DFVF_DIFFUSE;
// Four position floats take 16 bytes and the packed colour 4, which gives 20. This must agree with
// SHADE_FVF and with the copies in DrawSunShade.
const uint32_t SHADE_STRIDE = 20;
// Must be no smaller than the number of indices FillShadowQuadIndices writes, since that call is
// given no size.
const uint32_t SHADE_INDEX_ROOM = 96;

// Null whenever there is no sun shadow; models and the shell's entries read it through the lambdas
// in BindShadows.
Q_ShadowLight *s_SunShadow = nullptr;
HQVERTEXBUFFER s_ShadeVertices = nullptr;
HQINDEXBUFFER  s_ShadeIndices = nullptr;
bool		   s_ShadeIndicesFilled = false;
// the time of day's own sun-light entries, called by the wrappers below
bool ( *s_CreateSunLight )() = nullptr;
void ( *s_ReleaseSunLight )() = nullptr;

Q_ShadowEdgeList *BuildEdges( const Q_Mesh &mesh ) {
	Q_ShadowEdgeList *edges = Q_ShadowManager::AcquireEdgeList();
	// A list that fails to build goes back to the manager here, so the caller gets either a
	// complete list or null and has nothing to release after a failure.
	if ( edges != nullptr && !Q_ShadowManager::BuildEdgeList( mesh, edges ) ) {
		Q_ShadowManager::ReleaseEdgeList( edges );
		return nullptr;
	}
	return edges;
}

// Every owner lets go of its casters first, so that no model keeps a caster of a light that is gone.
void DestroySunShadow() {
	if ( s_SunShadow == nullptr ) {
		return;
	}
	// The head is read again on every pass because letting go of a caster changes the list; a
	// saved next pointer could be stale.
	while ( Q_ShadowCaster *c = s_SunShadow->firstCaster ) {
		if ( c->modelInstance != nullptr ) {
			c->modelInstance->SetShadowLight( 0, nullptr, false );
		}
		// If the model's call left the caster at the head, or it has no model, it is removed
		// directly; otherwise the loop would never end. Only the pointer is compared, as the
		// caster may already be gone.
		if ( s_SunShadow->firstCaster == c ) {
			Q_ShadowManager::RemoveCaster( c, s_SunShadow );
		}
	}
	Q_ShadowManager::DestroyShadowLight( s_SunShadow );
	s_SunShadow = nullptr;
}

bool CreateSunLightAndShadow() {
	if ( s_CreateSunLight == nullptr || !s_CreateSunLight() ) {
		return false;
	}
	const HQLIGHT sun = GetSunLightHandle();
	// A shadow light is tied to the handle it was made with, so a new sun handle means dropping
	// the old one and making another. With the same handle the existing shadow light and its
	// casters are kept.
	if ( s_SunShadow != nullptr && s_SunShadow->light != sun ) {
		DestroySunShadow();
	}
	if ( s_SunShadow == nullptr && Q_ShadowManager::IsInitialised() ) {
		s_SunShadow = Q_ShadowManager::CreateShadowLight( sun, SUN_CASTERS );
		if ( s_SunShadow != nullptr ) {
			s_SunShadow->clearActiveAfterRender = 1;
		}
	}
	// Reports the sun light alone: a missing shadow manager or a failed shadow light still leaves
	// a lit world without sun shadows.
	return true;
}

void ReleaseSunLightAndShadow() {
	// The shadow light refers to the sun's handle, so it goes while that light still exists.
	DestroySunShadow();
	if ( s_ReleaseSunLight != nullptr ) {
		s_ReleaseSunLight();
	}
}

void ReleaseShade() {
	Q_VertexBufferManager::DestroyVertexBuffer( s_ShadeVertices );
	Q_IndexBufferManager::DestroyIndexBuffer( s_ShadeIndices );
	s_ShadeVertices = nullptr;
	s_ShadeIndices = nullptr;
	// New index buffers start without contents, so the flag must fall together with the handles.
	s_ShadeIndicesFilled = false;
}

bool InitShadows() {
	// Drops the buffers of an earlier call, so initialising again does not leak them.
	ReleaseShade();
	const bool ok = Q_ShadowManager::Init();
	if ( ok ) {
		s_ShadeVertices = Q_VertexBufferManager::CreateDynamicVertexBuffer( TimeOfDay::SHADOW_QUAD_VERTICES, SHADE_FVF, SHADE_STRIDE, true );
		s_ShadeIndices = Q_IndexBufferManager::CreateStaticIndexBuffer( SHADE_INDEX_ROOM, true );
	}
	// Buffer failures are not reported here; DrawSunShade finds no buffer and skips the quad.
	return ok;
}

void KillShadows() {
	// Casters and the shadow light are handed back through the manager, so this must come before
	// Kill.
	DestroySunShadow();
	ReleaseShade();
	Q_ShadowManager::Kill();
}

/*
================
DrawSunShade

The time of day's shadow quad over the viewport, blended, where the stencil test passes.
================
*/
void DrawSunShade() {
	Q_VertexBuffer *vb = Q_VertexBufferManager::GetVertexBuffer( s_ShadeVertices );
	Q_IndexBuffer  *ib = Q_IndexBufferManager::GetIndexBuffer( s_ShadeIndices );
	if ( vb == nullptr || ib == nullptr ) {
		return;
	}
	// The indices never change, so they are written once per buffer. A failed lock leaves the flag
	// false and the next draw tries again.
	if ( !s_ShadeIndicesFilled ) {
		uint16_t *indices = ib->LockAll( 0 );
		if ( indices == nullptr ) {
			return;
		}
		TimeOfDay::FillShadowQuadIndices( indices );
		ib->Unlock();
		s_ShadeIndicesFilled = true;
	}
	const Q_Viewport &viewport = Q_Rasterizer::GetViewport();
	Q_Vector		  positions[TimeOfDay::SHADOW_QUAD_VERTICES];
	Q_Color			  colours[TimeOfDay::SHADOW_QUAD_VERTICES];
	// Rebuilt on each draw because the corners are in screen pixels and follow the viewport's
	// size.
	g_TimeOfDay.FillShadowQuad( static_cast<float>( viewport.width ), static_cast<float>( viewport.height ), positions, colours );
	uint8_t *out = static_cast<uint8_t *>( vb->LockAll( gfx::D3DLOCK_DISCARD ) );
	if ( out == nullptr ) {
		return;
	}
	for ( uint32_t v = 0; v < TimeOfDay::SHADOW_QUAD_VERTICES; v++ ) {
		const float	   xyzw[4] = { positions[v].x, positions[v].y, positions[v].z, positions[v].w };
		const uint32_t colour = colours[v].value;
		// Vertex 1, for example, has its position at bytes 20 to 35 and its colour at 36 to 39.
		memcpy( out + v * SHADE_STRIDE, xyzw, sizeof( xyzw ) );
		memcpy( out + v * SHADE_STRIDE + 16, &colour, sizeof( colour ) );
	}
	vb->Unlock();
	Q_Rasterizer::SetDefaultMaterial();
	// Each setter hands back the previous state, which is kept so the end of the function can
	// restore it for whatever is drawn next.
	const bool	   blending = Q_Rasterizer::EnableAlphaBlend( true );
	uint32_t	   source = 0, destination = 0;
	const uint32_t cull = Q_Rasterizer::SetCullMode( gfx::D3DCULL_NONE );
	Q_Rasterizer::SetBlendModes( gfx::D3DBLEND_SRCALPHA, source, gfx::D3DBLEND_INVSRCALPHA, destination );
	// A strip of n indices makes n - 2 triangles, hence the subtraction.
	Q_Rasterizer::DrawIndexedTriangleStrip( s_ShadeVertices, s_ShadeIndices, 0, TimeOfDay::SHADOW_QUAD_INDICES - 2 );
	uint32_t unused = 0;
	// The old modes go back in; the outputs, now this quad's own modes, are thrown away.
	Q_Rasterizer::SetBlendModes( source, unused, destination, unused );
	Q_Rasterizer::SetCullMode( cull );
	Q_Rasterizer::EnableAlphaBlend( blending );
}

} // namespace

/*
================
BindShadows

After the world's set-up, whose time-of-day entries it wraps.
================
*/
void BindShadows() {
	Q_ShadowServices &s = g_ShadowServices;
	s.buildEdgeList = BuildEdges;
	s.freeEdgeList = Q_ShadowManager::ReleaseEdgeList;
	s.addCaster = Q_ShadowManager::AddCaster;
	// The service takes the light first and the manager takes the caster first, so the lambda
	// swaps them.
	s.removeCaster = []( Q_ShadowLight *light, Q_ShadowCaster *caster ) { Q_ShadowManager::RemoveCaster( caster, light ); };
	s.setCasterScale = Q_ShadowManager::SetCasterScale;
	s.setCasterTransform = Q_ShadowManager::SetCasterTransform;
	s.setCasterVisible = []( Q_ShadowCaster *caster, bool visible ) {
		if ( caster != nullptr ) {
			caster->active = visible ? 1 : 0;
		}
	};
	s.setCasterEnabled = []( Q_ShadowCaster *caster, bool enabled ) {
		if ( caster != nullptr ) {
			caster->enabled = enabled ? 1 : 0;
		}
	};
	s.isCasterEnabled = []( const Q_ShadowCaster *caster ) { return caster != nullptr && caster->enabled != 0; };

	TimeOfDayServices &t = g_TimeOfDayServices;
	// Binding twice must not save the wrapper as the entry it wraps, or CreateSunLightAndShadow
	// would call itself without end.
	if ( t.createSunLight != CreateSunLightAndShadow ) {
		s_CreateSunLight = t.createSunLight;
		s_ReleaseSunLight = t.releaseSunLight;
		t.createSunLight = CreateSunLightAndShadow;
		t.releaseSunLight = ReleaseSunLightAndShadow;
	}
	g_VisualModelWorld.getSunShadowLight = [] { return s_SunShadow; };

	AppShellServices &a = g_AppServices;
	a.initShadowManager = InitShadows;
	a.killShadowManager = KillShadows;
	a.areShadowsOn = [] { return g_TimeOfDay.AreShadowsEnabled(); };
	a.resolveShadowLight = [] { return s_SunShadow != nullptr; };
	a.renderShadowVolumes = [] {
		// The volumes must be brought up to date before they are rendered. Both calls rely on
		// resolveShadowLight having found a shadow light.
		Q_ShadowManager::UpdateVolumes( s_SunShadow );
		Q_ShadowManager::Render( s_SunShadow );
	};
	a.drawShadowPass = DrawSunShade;
}

void UnbindShadows() {
	// Done before g_ShadowServices is emptied, so the models let go of their casters while its
	// entries are still bound.
	DestroySunShadow();
	TimeOfDayServices &t = g_TimeOfDayServices;
	// The saved entries go back only if the wrapper is still installed, so a later binding by
	// someone else is not overwritten.
	if ( t.createSunLight == CreateSunLightAndShadow ) {
		t.createSunLight = s_CreateSunLight;
		t.releaseSunLight = s_ReleaseSunLight;
	}
	s_CreateSunLight = nullptr;
	s_ReleaseSunLight = nullptr;
	g_ShadowServices = Q_ShadowServices();
	g_VisualModelWorld.getSunShadowLight = nullptr;
	AppShellServices &a = g_AppServices;
	a.initShadowManager = nullptr;
	a.killShadowManager = nullptr;
	a.areShadowsOn = nullptr;
	a.resolveShadowLight = nullptr;
	a.renderShadowVolumes = nullptr;
	a.drawShadowPass = nullptr;
}
