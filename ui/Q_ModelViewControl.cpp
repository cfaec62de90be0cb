/*
 * Shows an animated model as a control and, when a group and a target image are set, gives it a
 * render target to wear as a texture. ApplyDefinition takes over the settings, loads the model
 * through SetModel and makes the target; SetCurrentTime then animates and places the model, and
 * Draw sets its colour and draws it. Model and target can arrive in either order, since both
 * SetModel and CreateRenderTarget bind the target to the model's slot when the other is present.
 * HitTest and IntersectsRect work on the hit boxes that GetPlacedHitBox puts into the world.
 */
#include "ui/Q_ModelViewControl.h"

#include <algorithm>
#include <cmath>

#include "base/Q_Frustum.h"
#include "base/Q_Math.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "render/device/Q_TextureManager.h"
#include "render/modeldata/Q_Model.h"
#include "ui/Q_ControlDefinitions.h"
#include "ui/UiWindow.h"

namespace {

// The count and the transform lookup must use the same kind, or an index checked against one would
// not fit the other.
constexpr int32_t HIT_BOX_KIND = 0;

// Moves the value half a unit away from zero before converting, so negative numbers mirror
// positive ones: with a truncating conversion 2.6 becomes 3.1 and gives 3, and -2.6 gives -3.
int32_t RoundToInt( float v ) {
	return FloatToIntCurrentMode( v >= 0.0f ? v + 0.5f : v - 0.5f );
}

} // namespace

Q_ModelViewControl::Q_ModelViewControl()
	: scaleX( 0.0f ), scaleY( 0.0f ), scaleZ( 0.0f ), modelIndex( -1 ), embeddedGroupId( -1 ), targetTextureSlot( 0 ),
	  targetImageIndex( -1 ), embedded( 128, 128 ), targetImage( nullptr ), renderTarget( nullptr ) {
	view.instance.SetPresentation( true );
}

// Runs the default constructor first because the assignment releases what the control holds, and
// would otherwise read undefined handles.
Q_ModelViewControl::Q_ModelViewControl( const Q_ModelViewControl &other ) : Q_ModelViewControl() {
	*this = other;
}

/*
================
Q_ModelViewControl::operator=

The settings, then a model of its own; the render target and the embedded list are not shared.
================
*/
Q_ModelViewControl &Q_ModelViewControl::operator=( const Q_ModelViewControl &other ) {
	// Without this test the ReleaseResources below would reset the source's modelIndex to -1 as
	// well, and the model would be lost.
	if ( this == &other ) {
		return *this;
	}
	CopyFrom( other );
	// Also sets modelIndex to -1, so the SetModel at the end loads an instance even when both
	// controls show the same index.
	ReleaseResources();
	orientation = other.orientation;
	scaleX = other.scaleX;
	scaleY = other.scaleY;
	scaleZ = other.scaleZ;
	view.framePosition = other.view.framePosition;
	view.rotation = other.view.rotation;
	view.scaleX = other.view.scaleX;
	view.scaleY = other.view.scaleY;
	view.scaleZ = other.view.scaleZ;
	view.color = other.view.color;
	embeddedGroupId = other.embeddedGroupId;
	targetTextureSlot = other.targetTextureSlot;
	targetImageIndex = other.targetImageIndex;
	// No render target exists at this point, so none is bound; SetDefinition or ApplyDefinition
	// makes one later from the copied ids.
	SetModel( other.modelIndex );
	return *this;
}

bool Q_ModelViewControl::SetDefinition( Q_ElementDefinition *d ) {
	if ( !Q_Control::SetDefinition( d ) ) {
		return false;
	}
	// Serves a control that already knows its ids, such as a copy or one whose resources were
	// released. A new control still has -1 in both and gets its target in ApplyDefinition.
	if ( embeddedGroupId != -1 && targetImageIndex != -1 && renderTarget == nullptr ) {
		CreateRenderTarget();
	}
	return true;
}

/*
================
Q_ModelViewControl::ApplyDefinition

The render target is made here once both the group and the target image are known (the window sets the
definition before it applies it); a change of either remakes it.
================
*/
void Q_ModelViewControl::ApplyDefinition() {
	Q_Control::ApplyDefinition();
	// The cast below is unchecked, so the type has to match first; with another type the base
	// settings are still applied and the model stays as it is.
	if ( definition == nullptr || definition->GetType() != CONTROL_MODEL_VIEW ) {
		return;
	}
	const Q_ModelViewDefinition *d = static_cast<const Q_ModelViewDefinition *>( definition );
	orientation = d->Orientation;
	// BuildWorldMatrix reads the view's rotation and scales, so changing just the control's own
	// orientation or scaleX would not turn or size the model.
	view.rotation = d->Orientation;
	scaleX = view.scaleX = d->ScaleX;
	scaleY = view.scaleY = d->ScaleY;
	scaleZ = view.scaleZ = d->ScaleZ;
	SetModel( d->ModelId );
	// Has to be compared before the three members take the new values, since afterwards no
	// difference could be found.
	const bool targetChanged = d->EmbeddedGroupId != embeddedGroupId || d->TargetImageId != targetImageIndex ||
							   d->TargetTextureSlot != targetTextureSlot;
	embeddedGroupId = d->EmbeddedGroupId;
	targetTextureSlot = d->TargetTextureSlot;
	targetImageIndex = d->TargetImageId;
	if ( targetChanged ) {
		ReleaseRenderTarget();
	}
	// The null test also covers a target that could not be made earlier, so each later call tries
	// again.
	if ( embeddedGroupId != -1 && targetImageIndex != -1 && renderTarget == nullptr ) {
		CreateRenderTarget();
	}
}

void Q_ModelViewControl::ReleaseResources() {
	if ( view.instance.IsInitialized() ) {
		view.instance.Release();
	}
	// Lets a later SetModel with the same index load again instead of returning early. The group
	// and image ids are kept, so the target can be made anew.
	modelIndex = -1;
	ReleaseRenderTarget();
}

void Q_ModelViewControl::CreateRenderTarget() {
	ReleaseRenderTarget();
	// Without an image or a running rasterizer the control simply goes on with a null render
	// target.
	if ( targetImageIndex < 0 || !Q_Rasterizer::IsInitialised() ) {
		return;
	}
	targetImage = Q_UVAnimation::Acquire( static_cast<uint32_t>( targetImageIndex ) );
	const Q_UVAnimation *image = Q_UVAnimation::Get( targetImage );
	const Q_Texture		*texture = image != nullptr ? Q_TextureManager::GetTextureObject( image->texture ) : nullptr;
	// The image stays acquired on this return although there is no target; the next
	// ReleaseRenderTarget gives it back.
	if ( texture == nullptr || texture->GetWidth() == 0 || texture->GetHeight() == 0 ) {
		return;
	}
	// Has the size of the image's texture, so the pixel rectangle that GetTargetRect works out for
	// that texture fits the target too.
	renderTarget = Q_TextureManager::CreateTexture( texture->GetWidth(), texture->GetHeight(), MODEL_VIEW_TARGET_FORMAT, 1, true );
	if ( renderTarget != nullptr && view.instance.IsInitialized() ) {
		view.instance.SetTextureHandle( renderTarget, targetTextureSlot );
	}
}

void Q_ModelViewControl::ReleaseRenderTarget() {
	if ( renderTarget != nullptr ) {
		// Clears the slot only while it still holds this target, so a different texture put there
		// since is left alone.
		if ( view.instance.IsInitialized() && view.instance.GetTexture( targetTextureSlot ) == renderTarget ) {
			view.instance.SetTextureHandle( nullptr, targetTextureSlot );
		}
		Q_TextureManager::ReleaseTexture( renderTarget );
		renderTarget = nullptr;
	}
	// Stands outside the test because an image can be held without a target. It also runs with a
	// null handle, as on the first CreateRenderTarget.
	Q_UVAnimation::Release( targetImage );
	targetImage = nullptr;
}

void Q_ModelViewControl::SetModel( int32_t index ) {
	// Setting the present index again keeps the instance and does not restart its animation.
	if ( index == modelIndex ) {
		return;
	}
	// Stored before loading, so an index that fails to load is not tried again until another index
	// is set or ReleaseResources resets it.
	modelIndex = index;
	if ( view.instance.IsInitialized() ) {
		view.instance.Release();
	}
	if ( index == -1 ) {
		return;
	}
	view.instance.SetPresentation( true );
	if ( !view.instance.Init( index, &g_ModelManagerInterface, 0, nullptr, nullptr ) ) {
		view.instance.Release();
		return;
	}
	if ( const Q_Model *model = view.instance.GetModel() ) {
		const int32_t first = model->GetFirstAnimationId();
		// A negative id means there is no animation to start, and the model is left without one.
		if ( first >= 0 ) {
			view.instance.PlayAnimation( first, currentTime, false, false, true );
		}
	}
	// The target outlives a change of model, so the newly loaded instance has to be given it here.
	if ( renderTarget != nullptr ) {
		view.instance.SetTextureHandle( renderTarget, targetTextureSlot );
	}
}

// Scales two opposite corners of frame 0 by the texture size: u from 0.25 to 0.75 on a texture 256
// wide gives left 64 and right 192. On false, out is left unchanged.
bool Q_ModelViewControl::GetTargetRect( InterfacePixelRect &out ) const {
	const Q_UVAnimation *image = Q_UVAnimation::Get( targetImage );
	const Q_Texture		*texture = image != nullptr ? Q_TextureManager::GetTextureObject( image->texture ) : nullptr;
	if ( texture == nullptr ) {
		return false;
	}
	Q_UVPair uv[4] = {};
	image->GetFrameTexCoords( 0, uv, 0, 0 );
	const float w = static_cast<float>( texture->GetWidth() ), h = static_cast<float>( texture->GetHeight() );
	out.left = RoundToInt( uv[Q_UVAnimation::CORNER_TL].u * w );
	out.top = RoundToInt( uv[Q_UVAnimation::CORNER_TL].v * h );
	out.right = RoundToInt( uv[Q_UVAnimation::CORNER_BR].u * w );
	out.bottom = RoundToInt( uv[Q_UVAnimation::CORNER_BR].v * h );
	return true;
}

// Rotation, then scale, then the place along the interface camera's axes.
void Q_ModelViewControl::BuildWorldMatrix( Q_Matrix &out ) const {
	const InterfaceCamera &c = g_InterfaceCamera;
	const Q_Vector		  &p = view.framePosition;
	// The y of the position runs along the camera's forward axis, not up: (2, 10, 0) lies 2 to the
	// right of the camera's origin and 10 ahead of it.
	const Q_Vector		   at( c.origin.x + c.right.x * p.x + c.forward.x * p.y + c.up.x * p.z,
							   c.origin.y + c.right.y * p.x + c.forward.y * p.y + c.up.y * p.z,
							   c.origin.z + c.right.z * p.x + c.forward.z * p.y + c.up.z * p.z, 1.0f );
	out = Q_Matrix( view.rotation );
	out.ScaleXYZ( view.scaleX, view.scaleY, view.scaleZ );
	// Set last, so that the scale affects the model's size and not its place.
	out.SetTranslation( at );
}

void Q_ModelViewControl::SetCurrentTime( uint32_t time ) {
	// Kept even without a model, because SetModel starts the first animation at this time.
	currentTime = time;
	if ( !view.instance.IsInitialized() ) {
		return;
	}
	Q_Matrix world;
	// Rebuilt on each call, so a moved camera or a new position reaches the drawn model with the
	// next time update.
	BuildWorldMatrix( world );
	view.instance.Animate( time, false, false, -1 );
	view.instance.SetTransform( time, world );
}

void Q_ModelViewControl::SetPositionVector( const Q_Vector &v ) {
	position = v;
	view.framePosition = v;
}

void Q_ModelViewControl::SetColor( const Q_Color &c ) {
	color = c;
	view.color = c;
}

void Q_ModelViewControl::Draw() {
	if ( !view.instance.IsInitialized() ) {
		return;
	}
	// Colour and opacity are handed over at each draw, so SetColor can be called before a model is
	// loaded.
	view.instance.SetOpacity( 0, view.color.GetAlpha(), true );
	view.instance.SetAmbientColor( 0, view.color, true );
	view.instance.Draw( nullptr );
}

void Q_ModelViewControl::DrawPass( int32_t ) {
	const uint32_t count = GetHitBoxCount();
	for ( uint32_t i = 0; i < count; i++ ) {
		Q_Rasterizer::SetWorldMatrix( Q_Matrix() );
		Q_OrientedBox box;
		GetPlacedHitBox( i, box );
	}
}

// Gives 0 when there is no model, which is how the hit tests come to answer false in that case.
uint32_t Q_ModelViewControl::GetHitBoxCount() const {
	const Q_Model *model = view.instance.IsInitialized() ? view.instance.GetModel() : nullptr;
	return model != nullptr ? model->GetAttachmentPoints().GetCount( HIT_BOX_KIND ) : 0u;
}

bool Q_ModelViewControl::GetPlacedHitBox( uint32_t index, Q_OrientedBox &out ) const {
	if ( index >= GetHitBoxCount() ) {
		return false;
	}
	view.instance.GetAttachmentPointTransform( HIT_BOX_KIND, static_cast<int32_t>( index ), out, false,
											   Q_ModelInstance::POSE_DRAWN );
	Q_Matrix world;
	BuildWorldMatrix( world );
	Q_Vector at;
	world.GetTranslation( at );
	out.Scale( Q_Vector( view.scaleX, view.scaleY, view.scaleZ, 1.0f ) );
	// The scale has already been applied to the box, so this matrix is built from place and
	// rotation alone; using world here would scale twice, turning a factor of 2 into 4.
	out.Transform( Q_Matrix( at, view.rotation ) );
	return true;
}

bool Q_ModelViewControl::HitTest( float x, float y ) const {
	const uint32_t count = GetHitBoxCount();
	if ( count == 0 ) {
		return false;
	}
	Q_Ray ray;
	GetPickRay( ray, x, y );
	for ( uint32_t i = 0; i < count; i++ ) {
		Q_OrientedBox box;
		Q_Vector	  hit;
		// Any box will do, so the search stops at the first one met and the hit point is not used.
		if ( GetPlacedHitBox( i, box ) && box.IntersectRay( ray.origin, ray.direction, hit, false ) ) {
			return true;
		}
	}
	return false;
}

/*
================
Q_ModelViewControl::IntersectsRect

The first hit box whose sphere lies outside the rectangle's frustum ends the test with false.
================
*/
bool Q_ModelViewControl::IntersectsRect( float left, float top, float right, float bottom ) const {
	const uint32_t count = GetHitBoxCount();
	if ( count == 0 ) {
		return false;
	}
	uint32_t w = 0, h = 0;
	Q_Rasterizer::GetRenderAreaSize( w, h );
	const float		   fw = static_cast<float>( w ), fh = static_cast<float>( h );
	// The rectangle comes in as fractions of the render area and is compared in pixels: a left of
	// 0.25 on a width of 800 becomes 200.
	const Q_ScreenRect rect = { RoundToInt( left * fw ), RoundToInt( top * fh ), RoundToInt( right * fw ), RoundToInt( bottom * fh ) };
	Q_Frustum		   frustum;
	Q_Rasterizer::GetScreenRectFrustum( frustum, rect );
	for ( uint32_t i = 0; i < count; i++ ) {
		Q_OrientedBox box;
		GetPlacedHitBox( i, box );
		const float largest = std::max( std::fabs( box.extents.x ), std::max( std::fabs( box.extents.y ), std::fabs( box.extents.z ) ) );
		if ( !frustum.IntersectsSphere( box.center, std::sqrt( 2.0f ) * largest ) ) {
			return false;
		}
		Q_Matrix m;
		box.GetMatrix( m );
		// Starting from the opposite extremes makes the first projected corner set both minimum
		// and maximum.
		int32_t minX = INT32_MAX, minY = INT32_MAX, maxX = INT32_MIN, maxY = INT32_MIN;
		for ( int corner = 0; corner < 8; corner++ ) {
			// The three bits of corner pick the signs, so 0 to 7 covers the eight corners: 5,
			// binary 101, gives +x, -y, +z.
			const Q_Vector local( ( corner & 1 ) ? box.extents.x : -box.extents.x, ( corner & 2 ) ? box.extents.y : -box.extents.y,
								  ( corner & 4 ) ? box.extents.z : -box.extents.z, 1.0f );
			Q_Vector world = local;
			world.TransformPoint( m );
			int32_t px = 0, py = 0;
			Q_Rasterizer::ProjectToScreen( world, px, py );
			minX = std::min( minX, px );
			minY = std::min( minY, py );
			maxX = std::max( maxX, px );
			maxY = std::max( maxY, py );
		}
		// Compares the upright rectangle around the projected corners, so a turned box can match
		// where its outline does not reach. Touching edges count: a box from 400 to 450 meets a
		// rectangle that ends at 400.
		if ( minX <= rect.right && maxX >= rect.left && minY <= rect.bottom && maxY >= rect.top ) {
			return true;
		}
	}
	return false;
}
