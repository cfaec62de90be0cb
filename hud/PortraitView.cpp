/*
 * Aims a small private camera at one unit's head and hands it to the rasterizer. The viewport has
 * to be fitted before the actor is picked, because framing stores a distance worked out from the
 * projection of that moment and Update does not work it out again. For each draw, Update moves the
 * eye and target, then Apply sends the view to the device.
 */
#include "hud/PortraitView.h"

#include "app/ObjectHandlePools.h"
#include "base/Q_Math.h"
#include "base/Q_Matrix.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "units/Unit.h"
#include "world/WorldModel.h"

#include <cmath>

PortraitServices g_PortraitServices = {};

namespace {

const uint32_t CLEAR_DEPTH_AND_STENCIL = 6;

// IsUnit has to pass before the downcast, and a released object counts as gone even if its handle
// still resolves.
Unit *ResolveUnit( uint32_t handle ) {
	BaseObject *object = g_ObjectHandlePools.ResolveBaseObject( ObjectHandle( handle ) );
	return object != nullptr && object->IsUnit() && !object->IsReleased() ? static_cast<Unit *>( object ) : nullptr;
}

void ScreenSize( uint32_t &width, uint32_t &height ) {
	width = height = 0;
	if ( Q_Rasterizer::IsInitialised() ) {
		Q_Rasterizer::GetRenderAreaSize( width, height );
	}
}

} // namespace

/*
================
PortraitView::Reset
================
*/
void PortraitView::Reset() {
	enabled = false;
	view.eye = Q_Vector( 0.0f, 0.0f, 0.0f );
	view.target = Q_Vector( 0.0f, 1.0f, 0.0f );
	view.up = Q_Vector( 0.0f, 0.0f, 1.0f, 0.0f );
	view.projection = Q_ProjectionParams( Q_PI * 0.25f, DEFAULT_ASPECT, 1.0f, 1000.0f );
	uint32_t width = 0, height = 0;
	ScreenSize( width, height );
	view.viewport = Q_Viewport( 0, 0, width, height, 0.0f, 1.0f );
	distance = 0.0f;
	actor = nullptr;
	actorHandle = NO_ACTOR;
}

// The angle is divided by the aspect first, so a wider view puts the eye farther away. A height of
// 2 at 0.4363 radians and aspect 1 gives 0.6 / tan( 0.218 ) * 1.1, about 2.98.
float PortraitView::FramingDistance( float height, float fieldOfView, float aspect ) {
	return ( height * FRAMING ) / std::tan( ( fieldOfView / aspect ) * 0.5f ) * MARGIN;
}

/*
================
PortraitView::SetViewportFromControl
================
*/
void PortraitView::SetViewportFromControl( const PortraitRect &control, uint32_t screenWidth, uint32_t screenHeight ) {
	const float		   W = static_cast<float>( screenWidth ), H = static_cast<float>( screenHeight );
	const float		   w = control.width * W, h = control.height * H;
	// Truncates to whole pixels. Values below 1, NaN and values from 1e9 up become 0, which keeps
	// the conversion within the range of uint32_t.
	const auto		   pixels = []( float v ) { return v >= 1.0f && v < 1.0e9f ? static_cast<uint32_t>( v ) : 0u; };
	Q_ProjectionParams projection;
	projection.fieldOfView = FIELD_OF_VIEW;
	projection.nearPlane = NEAR_PLANE;
	projection.farPlane = FAR_PLANE;
	if ( pixels( w ) == 0 || pixels( h ) == 0 ) {
		projection.aspect = DEFAULT_ASPECT;
		view.viewport = Q_Viewport( pixels( control.x * W ), pixels( control.y * H ), 1, 1, 0.0f, 1.0f );
	} else {
		projection.aspect = w / h;
		view.viewport = Q_Viewport( pixels( control.x * W ), pixels( control.y * H ), pixels( w ), pixels( h ), 0.0f, 1.0f );
	}
	view.projection = projection;
}

void PortraitView::SetViewportFromControl( const PortraitRect &control ) {
	uint32_t width = 0, height = 0;
	ScreenSize( width, height );
	SetViewportFromControl( control, width, height );
}

/*
================
PortraitView::SetActor
================
*/
void PortraitView::SetActor( uint32_t handle ) {
	Unit *unit = handle != NO_ACTOR ? ResolveUnit( handle ) : nullptr;
	if ( unit == nullptr ) {
		ClearActor();
		return;
	}
	FrameUnit( *unit );
}

void PortraitView::ClearActor() {
	actor = nullptr;
	actorHandle = NO_ACTOR;
}

void PortraitView::FrameUnit( Unit &unit ) {
	actor = &unit;
	actorHandle = unit.GetHandleWord();
	const Q_Vector size = unit.GetScaledExtents();
	distance = FramingDistance( size.z, view.projection.fieldOfView, view.projection.aspect );
	// A zero tangent or a non-finite extent ends here; distance 0 puts the eye on the target
	// instead of spreading infinities into the view.
	if ( !std::isfinite( distance ) ) {
		distance = 0.0f;
	}
}

/*
================
PortraitView::Update

The head is the first bone flagged as one; a model without it is looked at above its position, at 0.8
of its height.
================
*/
void PortraitView::Update( uint32_t time ) {
	if ( !enabled || actor == nullptr ) {
		return;
	}
	// The handle is resolved first and compared with the stored pointer; the pointer is
	// dereferenced only if they match, so a unit that is gone is never touched.
	if ( ResolveUnit( actorHandle ) != actor || actor->GetHandleWord() != actorHandle ) {
		ClearActor();
		return;
	}
	if ( g_PortraitServices.animateUnit != nullptr ) {
		g_PortraitServices.animateUnit( *actor, time );
	}
	Q_Matrix m;
	actor->GetRenderMatrix( time, m );
	Q_Vector position;
	m.GetTranslation( position );
	Q_Vector		  look( position.x, position.y, position.z + actor->GetScaledExtents().z * HEADLESS_LIFT );
	const WorldModel *model = actor->GetModel();
	if ( model != nullptr ) {
		for ( uint32_t bone = 0; bone < model->GetBoneCount(); bone++ ) {
			Q_Vector local;
			// A flagged bone whose position cannot be read does not end the search; the next
			// flagged one is tried, and failing all, look keeps the point above the unit.
			if ( ( model->GetBoneFlags( bone ) & HEAD_BONE_FLAG ) != 0 && model->GetBonePosition( bone, local ) ) {
				local.w = 1.0f;
				local.TransformPoint( m );
				look = Q_Vector( local.x, local.y, local.z );
				break;
			}
		}
	}
	Q_Vector facing;
	actor->GetFacingDirection( facing, true );
	const float a = EYE_TURN_DEGREES * Q_DEG_TO_RAD;
	const float c = std::cos( a ), s = std::sin( a );
	// Turns the facing 15 degrees about z and drops its height, so facing (1, 0) becomes about
	// (0.966, 0.259). A purely vertical facing leaves dir zero, which puts the eye straight above
	// the target.
	Q_Vector	dir( facing.x * c - facing.y * s, facing.x * s + facing.y * c, 0.0f );
	const float length = std::sqrt( dir.x * dir.x + dir.y * dir.y );
	if ( length > 0.0f ) {
		dir = Q_Vector( dir.x / length, dir.y / length, 0.0f );
	}
	view.target = look;
	view.eye = Q_Vector( look.x + dir.x * distance, look.y + dir.y * distance, look.z + distance * EYE_LIFT );
}

void PortraitView::Apply() const {
	if ( !Q_Rasterizer::IsInitialised() ) {
		return;
	}
	Q_Rasterizer::ClearBuffers( CLEAR_DEPTH_AND_STENCIL );
	Q_Rasterizer::SetViewMatrix( view.eye, view.target, view.up );
	Q_Rasterizer::SetProjectionMatrix( view.projection );
	// Works on a copy because Apply is const. A Reset before the rasterizer is up leaves a 0 x 0
	// viewport, which is raised to 1 x 1 here.
	Q_Viewport viewport = view.viewport;
	viewport.width = viewport.width == 0 ? 1 : viewport.width;
	viewport.height = viewport.height == 0 ? 1 : viewport.height;
	Q_Rasterizer::SetViewport( viewport );
}
