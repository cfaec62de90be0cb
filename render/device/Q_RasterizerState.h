#ifndef QZ_RENDER_DEVICE_Q_RASTERIZERSTATE_H
#define QZ_RENDER_DEVICE_Q_RASTERIZERSTATE_H

#include <cstdint>

#include "base/Q_Color.h"
#include "base/Q_Matrix.h"
#include "base/Q_Vector.h"
#include "render/device/Q_RasterizerTypes.h"

/*
===============================================================================

	Q_Rasterizer: render state and transforms

	Every setter compares with its cached copy first, makes no device call for
	an unchanged value and returns the previous value. A new value is cached
	before the device is written, and a failed write is reported with the
	setter's code while the cache keeps the new value. The caches are primed
	with the engine defaults by SetDefaultRenderStates at Init and at every
	device reset. Matrices use the row-vector convention.

===============================================================================
*/

class Q_Frustum;
class Q_Material;
class Q_OrientedBox;
struct Q_ScreenRect;
template <typename T>
struct Q_PoolNode;
typedef Q_PoolNode<Q_Material> *HQMATERIAL;

namespace Q_Rasterizer {

bool	 EnableZBuffer( bool on );
bool	 EnableZWrites( bool on );
uint32_t SetZCompare( uint32_t func );
bool	 EnableAlphaBlend( bool on );
bool	 EnableAlphaTest( bool on );
uint32_t SetAlphaCompare( uint32_t func );
// Reference = value (clamped to 0..1) x 255 in the current rounding; returns the previous reference / 255.
float	 SetAlphaTestCompareValue( float value );
uint32_t SetFillMode( uint32_t mode );
uint32_t SetShadeMode( uint32_t mode );
uint32_t SetCullMode( uint32_t mode );
bool	 EnableNormalizingNormals( bool on );
uint32_t SetDiffuseSource( uint32_t source );
uint32_t SetSpecularSource( uint32_t source );
uint32_t SetAmbientSource( uint32_t source );
uint32_t SetEmissiveSource( uint32_t source );
void	 SetBlendModes( uint32_t source, uint32_t &previousSource, uint32_t destination,
						uint32_t &previousDestination );
uint32_t SetSourceBlend( uint32_t blend );
uint32_t SetDestinationBlend( uint32_t blend );
bool	 EnableDithering( bool on );
bool	 EnableSpecular( bool on );
bool	 EnableLineAntialiasing( bool on );
bool	 EnableClipping( bool on );
bool	 EnableVertexColoring( bool on );
uint32_t SetTextureFactor( uint32_t factor );
bool	 EnableAntialiasing( bool on );
bool	 EnableLighting( bool on );
uint32_t EnableColorWrites( uint32_t mask );
bool	 EnableStencilBuffer( bool on );
uint32_t SetStencilCompare( uint32_t func );
uint32_t SetStencilRef( uint32_t ref );
uint32_t SetOnStencilFailMode( uint32_t op );
uint32_t SetOnStencilZFailMode( uint32_t op );
uint32_t SetOnStencilPassMode( uint32_t op );
uint32_t SetZBias( uint32_t bias );

// The fog setters return false (0) after a failed write.
bool	 EnableFog( bool on );
bool	 EnableRangeFog( bool on );
void	 SetFogColor( const Q_Color &color, Q_Color &previous );
// Writes the vertex fog mode and turns the table fog mode off; returns the previous vertex mode.
uint32_t SetFogMode( uint32_t mode );
void	 SetFogDistances( float &previousStart, float start, float end, float &previousEnd );

// The device ambient is the colour times the scale, packed with alpha 255.
void	SetAmbientLightColor( const Q_Color &color, Q_Color &previous );
float	SetAmbientScale( float scale );
Q_Color GetAmbientLightColor();
float	GetAmbientScale();

// The clear values of ClearBuffers (no device call).
void	SetClearColor( const Q_Color &color, Q_Color &previous );
float	SetClearDepth( float depth ); // clamped to 0..1
int32_t SetClearStencil( int32_t value );

// The texture transform of stages 0 to 7 as a translation by (u, v).
void SetTexturePan( uint32_t stage, float u, float v );
// The stage's texture transform (D3DTS_TEXTURE0 + stage) set to the matrix.
void SetEnvironmentMapTransform( uint32_t stage, const Q_Matrix &matrix );

void SetDefaultRenderStates();
void SetDefaultFog();

void					  InitMatrices();
void					  SetWorldMatrix( const Q_Matrix &matrix );
const Q_Matrix			 &GetWorldMatrix();
// Nothing when the eye is closer to the target than the near distance.
void					  SetViewMatrix( const Q_Vector &eye, const Q_Vector &target, const Q_Vector &up );
void					  SetViewDirection( const Q_Vector &direction, const Q_Vector &eye, const Q_Vector &up );
const Q_Matrix			 &GetViewMatrix();
// Right-handed perspective with a horizontal field of view.
void					  SetProjectionMatrix( const Q_ProjectionParams &params );
void					  SetOrthoProjectionMatrix( const Q_ProjectionParams &params );
const Q_Matrix			 &GetProjectionMatrix();
const Q_ProjectionParams &GetProjectionParams();
// The half width and height of the view volume at the near plane.
void					  GetNearPlaneHalfSize( float &halfWidth, float &halfHeight );
// Stores the viewport (width or height 0 becomes 1) and writes it.
void					  SetViewport( const Q_Viewport &viewport );
const Q_Viewport		 &GetViewport();
// The right-handed look-at matrix.
void					  BuildLookAtMatrix( Q_Matrix &out, const Q_Vector &eye, const Q_Vector &target,
											 const Q_Vector &up );
void					  GetViewVectors( Q_Vector &eye, Q_Vector &target, Q_Vector &up );
void					  GetCameraUp( Q_Vector &up );
// The view, projection and viewport of a view record, and the copy of the current ones (save and restore).
void					  ApplyView( const Q_View &view );
void					  GetView( Q_View &view );

// The view frustum, rebuilt by SetViewMatrix and SetProjectionMatrix (not by the orthographic setter).
void GetViewFrustum( Q_Frustum &frustum );
bool IsPointInFrustum( const Q_Vector &point );
bool IsSphereInFrustum( const Q_Vector &center, float radius );
bool IsSphereInFrustumEx( const Q_Vector &center, float radius, bool &fullyInside );
// The box as the sphere round its centre with the length of its half extents as radius.
bool IsBoxInFrustum( const Q_OrientedBox &box );
// The frustum behind a rectangle of the render area, in pixels.
void GetScreenRectFrustum( Q_Frustum &frustum, const Q_ScreenRect &rect );
// The unit view direction through pixel ( x, y ) of a rectangle, measured from its top-left corner; an axis
// of zero extent adds no offset.
void GetPixelRayDirection( const Q_ScreenRect &rect, Q_Vector &direction, uint32_t x, uint32_t y );
// The pixel of a world point in the viewport (its offset not added); ( 0, 0 ) at view depth 0.
void ProjectToScreen( const Q_Vector &point, int32_t &x, int32_t &y );

// The material of a handle; the default material for a null or empty handle or an empty pool.
void SetMaterialByHandle( HQMATERIAL handle );
void SetMaterial( const Q_Material &material );
// A temporary material with the defaults.
void SetDefaultMaterial();
void SetMaterialTextureOnly( const Q_Material &material, uint32_t stage );

} // namespace Q_Rasterizer

#endif
