/*
 * Keeps the world, view and projection matrices and the viewport in g_Rasterizer and sends each to
 * the Direct3D device when there is one. The view and projection setters also derive the
 * near-plane half sizes, the camera axes and the culling frustum, and the frustum tests, pixel
 * rays and screen projection read these cached values instead of asking the device. SetViewMatrix
 * checks its eye distance against the stored near plane, so an earlier projection decides which
 * views are accepted. The material setters at the end pick a material and let it make itself
 * current.
 */
#include "render/device/Q_RasterizerState.h"

#include "base/Q_Frustum.h"
#include "base/Q_Math.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_SinTable.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_RasterizerLocal.h"

#include <cmath>
#include <cstring>
#include <limits>

using namespace gfx;

namespace {

// Copies all 16 floats in one go, so Q_Matrix must keep its elements contiguous and row by row as
// D3DMATRIX does. Both use row vectors, so nothing is transposed.
D3DMATRIX ToDevice( const Q_Matrix &m ) {
	D3DMATRIX d;
	std::memcpy( &d.m[0][0], m.m, sizeof( d.m ) );
	return d;
}

Q_Vector Normalized( const Q_Vector &v ) {
	const float length = std::sqrt( v.LengthSquared() );
	// A zero vector comes back unchanged, which keeps 1 / length from dividing by zero.
	if ( length == 0.0f ) {
		return v;
	}
	const float s = 1.0f / length;
	return Q_Vector( v.x * s, v.y * s, v.z * s );
}

bool WriteTransform( D3DTRANSFORMSTATETYPE type, const Q_Matrix &m, uint32_t code ) {
	IDirect3DDevice9 *device = g_Rasterizer->device;
	// Having no device counts as success: the setters keep their cached copy either way, so
	// matrices can be set before a device exists.
	if ( device == nullptr ) {
		return true;
	}
	const D3DMATRIX d = ToDevice( m );
	const HRESULT	hr = device->SetTransform( type, &d );
	if ( FAILED( hr ) ) {
		RasterizerError( code, hr );
		return false;
	}
	return true;
}

// The camera axes from the view matrix: up its second column, forward its negated third, right = forward x up.
void UpdateCameraAxes() {
	// The rotation part of the view matrix has the camera axes in world space as its columns. The
	// third is negated because a right-handed view looks down -z; the cross product then gives
	// back the first column.
	Q_RasterizerGlobals &r = *g_Rasterizer;
	const float			*m = r.view.m;
	r.cameraUp = Q_Vector( m[1], m[5], m[9] );
	r.cameraForward = Q_Vector( -m[2], -m[6], -m[10] );
	r.cameraRight = r.cameraForward.Cross( r.cameraUp );
}

void RebuildFrustum() {
	// Reads the cached view, eye, near and far planes and half sizes, so a setter must store its
	// new values before calling this.
	Q_RasterizerGlobals &r = *g_Rasterizer;
	r.frustum.BuildForView( r.view, r.eye, r.projectionParams.nearPlane, r.projectionParams.farPlane, r.halfWidth,
							r.halfHeight );
}

} // namespace

/*
================
Q_ProjectionParams, Q_Viewport, Q_View
================
*/
Q_ProjectionParams::Q_ProjectionParams()
	: fieldOfView( Q_PI / 4.0f ), aspect( 1.25f ), nearPlane( 1.0f ), farPlane( 1000.0f ), orthoWidth( 0.0f ),
	  orthoHeight( 0.0f ) {
}

Q_ProjectionParams::Q_ProjectionParams( float fov, float aspect_, float near_, float far_ )
	: fieldOfView( fov ), aspect( aspect_ ), nearPlane( near_ ), farPlane( far_ ), orthoWidth( 0.0f ),
	  orthoHeight( 0.0f ) {
}

Q_Viewport::Q_Viewport() : x( 0 ), y( 0 ), width( 800 ), height( 600 ), minZ( 0.0f ), maxZ( 1.0f ) {
}

Q_View::Q_View()
	: ownerValue1( std::numeric_limits<float>::max() ), ownerValue2( std::numeric_limits<float>::max() ) {
	// Reset leaves the two owner values and the orthographic sizes alone, so a later Reset keeps
	// whatever was stored there.
	Reset();
}

void Q_View::Reset() {
	eye = Q_Vector( 0.0f, 0.0f, 0.0f );
	target = Q_Vector( 0.0f, 1.0f, 0.0f );
	up = Q_Vector( 0.0f, 0.0f, 1.0f );
	projection.fieldOfView = Q_PI / 4.0f;
	projection.aspect = 1.33f;
	projection.nearPlane = 1.0f;
	projection.farPlane = 1000.0f;
	viewport.x = 0;
	viewport.y = 0;
	Q_Rasterizer::GetRenderAreaSize( viewport.width, viewport.height );
	viewport.minZ = 0.0f;
	viewport.maxZ = 1.0f;
}

namespace Q_Rasterizer {

/*
================
Q_Rasterizer::InitMatrices
================
*/
void InitMatrices() {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	SetWorldMatrix( Q_Matrix() );
	// The view is set before the projection, so its distance test uses the near plane already
	// stored; the eye is 5 units from the target, which passes for a near plane up to 5.
	// SetProjectionMatrix then rebuilds the frustum with the default projection.
	SetViewMatrix( Q_Vector( 0.0f, -5.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ) );
	SetProjectionMatrix( Q_ProjectionParams() );
	// The viewport is read from the device rather than written, so the cache starts with the
	// device's own rectangle. After a failed read it keeps its earlier value.
	if ( r.device != nullptr ) {
		D3DVIEWPORT9  vp;
		const HRESULT hr = r.device->GetViewport( &vp );
		if ( FAILED( hr ) ) {
			RasterizerError( 38, hr );
		} else {
			r.viewport = Q_Viewport( vp.X, vp.Y, vp.Width, vp.Height, vp.MinZ, vp.MaxZ );
		}
	}
}

void SetWorldMatrix( const Q_Matrix &matrix ) {
	g_Rasterizer->world = matrix;
	WriteTransform( D3DTS_WORLD, matrix, 39 );
}

const Q_Matrix &GetWorldMatrix() {
	return g_Rasterizer->world;
}

/*
================
Q_Rasterizer::BuildLookAtMatrix

The right-handed look-at matrix: z = normalised( eye - target ), x = normalised( up x z ), y = z x x.
================
*/
void BuildLookAtMatrix( Q_Matrix &out, const Q_Vector &eye, const Q_Vector &target, const Q_Vector &up ) {
	// up need not be unit length or perpendicular to the view, since x is normalised and y is
	// rebuilt from z and x. It must not be parallel to the line of sight, or the cross product is
	// zero and x and y with it.
	const Q_Vector z = Normalized( eye - target );
	const Q_Vector x = Normalized( up.Cross( z ) );
	const Q_Vector y = z.Cross( x );
	float		  *m = out.m;
	m[0] = x.x;
	m[1] = y.x;
	m[2] = z.x;
	m[3] = 0.0f;
	m[4] = x.y;
	m[5] = y.y;
	m[6] = z.y;
	m[7] = 0.0f;
	m[8] = x.z;
	m[9] = y.z;
	m[10] = z.z;
	m[11] = 0.0f;
	// The last row moves the eye to the origin. With the eye at ( 0, -5, 0 ) and the target at the
	// origin, z is ( 0, -1, 0 ), m[14] is -5 and the target lands at view depth -5.
	m[12] = -x.Dot( eye );
	m[13] = -y.Dot( eye );
	m[14] = -z.Dot( eye );
	m[15] = 1.0f;
}

/*
================
Q_Rasterizer::SetViewMatrix
================
*/
void SetViewMatrix( const Q_Vector &eye, const Q_Vector &target, const Q_Vector &up ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	const float			 nearPlane = r.projectionParams.nearPlane;
	// Returns before anything is stored, so the old view, frustum and axes stay consistent with
	// each other. A target exactly at the near distance is accepted.
	if ( eye.DistanceSquared( target ) < nearPlane * nearPlane ) {
		return;
	}
	BuildLookAtMatrix( r.view, eye, target, up );
	WriteTransform( D3DTS_VIEW, r.view, 45 );
	r.eye = eye;
	r.target = target;
	r.up = up;
	RebuildFrustum();
	UpdateCameraAxes();
}

void SetViewDirection( const Q_Vector &direction, const Q_Vector &eye, const Q_Vector &up ) {
	const float length = std::sqrt( direction.LengthSquared() );
	if ( length == 0.0f ) {
		return;
	}
	// Puts the target near + 1 units from the eye, past the distance test of SetViewMatrix
	// whatever the length of direction. With near 1 and direction ( 0, 4, 0 ), s is 2 / 4 and the
	// target is 2 units ahead.
	const float	   s = ( g_Rasterizer->projectionParams.nearPlane + 1.0f ) / length;
	const Q_Vector target( eye.x + direction.x * s, eye.y + direction.y * s, eye.z + direction.z * s );
	SetViewMatrix( eye, target, up );
}

const Q_Matrix &GetViewMatrix() {
	return g_Rasterizer->view;
}

/*
================
Q_Rasterizer::SetProjectionMatrix

The right-handed perspective matrix with both scale terms multiplied by the aspect, so that the field of
view is the horizontal one.
================
*/
void SetProjectionMatrix( const Q_ProjectionParams &params ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	const float			 half = params.fieldOfView * 0.5f;
	const float			 yScale = std::cos( half ) / std::sin( half );
	const float			 xScale = yScale / params.aspect;
	const float			 zn = params.nearPlane, zf = params.farPlane;
	Q_Matrix			 m;
	std::memset( m.m, 0, sizeof( m.m ) );
	// The aspect cancels here, leaving the cotangent of the half angle. For a field of view of
	// pi/2 and aspect 1.25, m[0] is 1 and m[5] is 1.25, which matches the half sizes below: near x
	// 1 and near x 0.8.
	m.m[0] = xScale * params.aspect;
	m.m[5] = yScale * params.aspect;
	// Maps view depth -near to 0 and -far to 1 after the divide by w, which m[11] makes equal to
	// -z. The two planes must differ, since zn - zf is a divisor.
	m.m[10] = zf / ( zn - zf );
	m.m[11] = -1.0f;
	m.m[14] = zn * zf / ( zn - zf );
	r.projection = m;
	WriteTransform( D3DTS_PROJECTION, m, 48 );
	r.projectionParams = params;
	r.halfWidth = zn * TableSin( half ) / TableCos( half );
	r.halfHeight = r.halfWidth / params.aspect;
	RebuildFrustum();
}

void SetOrthoProjectionMatrix( const Q_ProjectionParams &params ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	const float			 zn = params.nearPlane, zf = params.farPlane;
	Q_Matrix			 m;
	std::memset( m.m, 0, sizeof( m.m ) );
	// Both sizes are divisors and the Q_ProjectionParams constructors leave them at 0, so the
	// caller has to fill them in.
	m.m[0] = 2.0f / params.orthoWidth * params.aspect;
	m.m[5] = 2.0f / params.orthoHeight * params.aspect;
	// Depth is linear here: -near gives 0 and -far gives 1. m[15] keeps w at 1, so nothing shrinks
	// with distance.
	m.m[10] = 1.0f / ( zn - zf );
	m.m[14] = zn / ( zn - zf );
	m.m[15] = 1.0f;
	r.projection = m;
	WriteTransform( D3DTS_PROJECTION, m, 48 );
	// The frustum keeps its old planes for now, but RebuildFrustum reads these values, so the next
	// accepted SetViewMatrix builds it from them.
	r.projectionParams = params;
	r.halfWidth = params.orthoWidth * 0.5f;
	r.halfHeight = params.orthoHeight * 0.5f;
}

const Q_Matrix &GetProjectionMatrix() {
	return g_Rasterizer->projection;
}

const Q_ProjectionParams &GetProjectionParams() {
	return g_Rasterizer->projectionParams;
}

void GetNearPlaneHalfSize( float &halfWidth, float &halfHeight ) {
	halfWidth = g_Rasterizer->halfWidth;
	halfHeight = g_Rasterizer->halfHeight;
}

/*
================
Q_Rasterizer::SetViewport
================
*/
void SetViewport( const Q_Viewport &viewport ) {
	Q_RasterizerGlobals &r = *g_Rasterizer;
	r.viewport = viewport;
	// The cached copy is corrected before the device write, so GetViewport and ProjectToScreen
	// work with the size the device is given.
	if ( r.viewport.width == 0 ) {
		r.viewport.width = 1;
	}
	if ( r.viewport.height == 0 ) {
		r.viewport.height = 1;
	}
	if ( r.device == nullptr ) {
		return;
	}
	const D3DVIEWPORT9 vp = { r.viewport.x, r.viewport.y, r.viewport.width, r.viewport.height, r.viewport.minZ,
							  r.viewport.maxZ };
	const HRESULT	   hr = r.device->SetViewport( &vp );
	if ( FAILED( hr ) ) {
		RasterizerError( 49, hr );
	}
}

const Q_Viewport &GetViewport() {
	return g_Rasterizer->viewport;
}

void GetViewVectors( Q_Vector &eye, Q_Vector &target, Q_Vector &up ) {
	// These are the vectors last accepted by SetViewMatrix, so up may be neither unit length nor
	// perpendicular to the view.
	eye = g_Rasterizer->eye;
	target = g_Rasterizer->target;
	up = g_Rasterizer->up;
}

void GetCameraUp( Q_Vector &up ) {
	// The up axis of the matrix, not the up vector passed in: looking along +y and 45 degrees down
	// with up ( 0, 0, 1 ) gives about ( 0, 0.71, 0.71 ).
	const float *m = g_Rasterizer->view.m;
	up = Q_Vector( m[1], m[5], m[9] );
}

void ApplyView( const Q_View &view ) {
	// SetProjectionMatrix follows the view and rebuilds the frustum, which then has the record's
	// own near, far and half sizes. The projection is applied as a perspective one.
	SetViewMatrix( view.eye, view.target, view.up );
	SetProjectionMatrix( view.projection );
	SetViewport( view.viewport );
}

void GetView( Q_View &view ) {
	const Q_RasterizerGlobals &r = *g_Rasterizer;
	view.eye = r.eye;
	view.target = r.target;
	view.up = r.up;
	view.projection = r.projectionParams;
	view.viewport = r.viewport;
}

/*
================
Q_Rasterizer frustum tests
================
*/
void GetViewFrustum( Q_Frustum &frustum ) {
	frustum = g_Rasterizer->frustum;
}

bool IsPointInFrustum( const Q_Vector &point ) {
	return g_Rasterizer->frustum.TestPoint( point );
}

bool IsSphereInFrustum( const Q_Vector &center, float radius ) {
	return g_Rasterizer->frustum.IntersectsSphere( center, radius );
}

bool IsSphereInFrustumEx( const Q_Vector &center, float radius, bool &fullyInside ) {
	return g_Rasterizer->frustum.TestSphere( center, radius, fullyInside );
}

bool IsBoxInFrustum( const Q_OrientedBox &box ) {
	// Takes the extents before the centre, the reverse of the sphere tests. The box's orientation
	// is not passed on, so turning the box does not change the result.
	return g_Rasterizer->frustum.TestBox( box.extents, box.center );
}

void GetScreenRectFrustum( Q_Frustum &frustum, const Q_ScreenRect &rect ) {
	const Q_RasterizerGlobals &r = *g_Rasterizer;
	uint32_t				   width = 0, height = 0;
	// The rectangle is measured against the whole render area, not the current viewport.
	GetRenderAreaSize( width, height );
	frustum.BuildForRect( rect, width, height, r.view, r.eye, r.projectionParams.nearPlane,
						  r.projectionParams.farPlane, r.halfWidth, r.halfHeight );
}

/*
================
Q_Rasterizer::GetPixelRayDirection

forward x near + right x ( half width x ( x - cx ) / cx ) + up x ( half height x ( cy - y ) / cy ), with cx and
cy the rectangle's half sizes; a zero half size contributes nothing on its axis rather than dividing by 0.
================
*/
void GetPixelRayDirection( const Q_ScreenRect &rect, Q_Vector &direction, uint32_t x, uint32_t y ) {
	const Q_RasterizerGlobals &r = *g_Rasterizer;
	const float				  *m = r.view.m;
	const float				   cx = (float)( rect.right - rect.left ) * 0.5f;
	const float				   cy = (float)( rect.bottom - rect.top ) * 0.5f;
	// For a rectangle 800 wide, cx is 400: x 0 gives minus the half width, 400 gives 0 and 800
	// gives plus the half width. sy is flipped because pixel rows count downwards, so y 0 gives
	// plus the half height.
	const float				   sx = cx != 0.0f ? r.halfWidth * ( (float)x - cx ) / cx : 0.0f;
	const float				   sy = cy != 0.0f ? r.halfHeight * ( cy - (float)y ) / cy : 0.0f;
	const float				   n = r.projectionParams.nearPlane;
	// The offsets lie on the near plane, so forward has to be scaled by the near distance for the
	// angles to come out right.
	direction = Q_Vector( -m[2] * n + m[0] * sx + m[1] * sy, -m[6] * n + m[4] * sx + m[5] * sy,
						  -m[10] * n + m[8] * sx + m[9] * sy );
	direction.FastNormalize();
}

/*
================
Q_Rasterizer::ProjectToScreen

Integer halves of the viewport; each conversion in the current rounding.
================
*/
void ProjectToScreen( const Q_Vector &point, int32_t &x, int32_t &y ) {
	const Q_RasterizerGlobals &r = *g_Rasterizer;
	Q_Vector				   v = point;
	v.TransformPoint( r.view );
	// Only depth 0 is caught, to avoid the division. A point behind the camera still yields a
	// pixel, mirrored through the centre, so callers must rule such points out themselves.
	if ( v.z == 0.0f ) {
		x = y = 0;
		return;
	}
	const int32_t cx = (int32_t)( r.viewport.width / 2 );
	const int32_t cy = (int32_t)( r.viewport.height / 2 );
	const float	  n = r.projectionParams.nearPlane;
	// Points in front have a negative v.z, hence the minus for x and the plus for y. With an 800 x
	// 600 viewport, near 1, half width 1 and half height 0.75, the view-space point ( 1, 1, -2 )
	// gives x = 400 + 200 = 600 and y = 300 - 200 = 100.
	x = cx - FloatToIntCurrentMode( n / r.halfWidth * v.x / v.z * (float)cx );
	y = cy + FloatToIntCurrentMode( n / r.halfHeight * v.y / v.z * (float)cy );
}

/*
================
Q_Rasterizer material setters
================
*/
void SetMaterialByHandle( HQMATERIAL handle ) {
	const Q_Material *material = nullptr;
	// The manager is not asked for a material when the handle is null or nothing is in use; a null
	// result takes the same default path.
	if ( handle != nullptr && Q_MaterialManager::GetUsedCount() > 0 ) {
		material = Q_MaterialManager::GetMaterial( handle );
	}
	if ( material == nullptr ) {
		SetDefaultMaterial();
		return;
	}
	material->SetAsCurrentMaterial();
}

void SetMaterial( const Q_Material &material ) {
	material.SetAsCurrentMaterial();
}

void SetDefaultMaterial() {
	Q_Material material;
	material.SetDefaults();
	material.SetAsCurrentMaterial();
}

void SetMaterialTextureOnly( const Q_Material &material, uint32_t stage ) {
	material.SetAsCurrentMaterialTextureOnly( stage );
}

} // namespace Q_Rasterizer
