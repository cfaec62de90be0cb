/*
 * Keeps the drawn counterpart of a world object: it copies the object's type values, place and
 * extents, drives a display model made through the model service table, and owns up to three
 * ground decals. Init builds the model first, because bounds, tint and scale are pushed into it,
 * and enters a culler afterwards. Update then runs once per frame, advancing flash, fades, sway
 * and decals before the local player's sight decides whether the companion is synchronised, left
 * as it was or released. Draw only uses the fade, flash and shown state that Update left behind.
 * Reset gives back the culler entry, handle, decals and model, and cuts the link to the object.
 */
#include "world/VisualObject.h"

#include <cmath>
#include <cstdio>

#include "app/GameOptions.h"
#include "base/Q_Fatal.h"
#include "base/Q_Math.h"
#include "base/Q_Matrix.h"
#include "base/Q_Ray.h"
#include "terrain/UnitInfluenceGrid.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/VisualModelInstance.h"
#include "world/VisualModel.h"
#include "world/VisualObjectManager.h"
#include "world/WorldModelInstance.h"

// Both tables start with null entries. The code below tests a service pointer before calling it
// and falls back to a neutral result, for example full brightness without a fog service.
// BindVisualModels fills createModel and releaseModel of the second table.
VisualObjectServices g_VisualObjectServices = {};
VisualModelServices	 g_VisualModelServices = {};

namespace {

const Q_Color kWhite( 1.0f, 1.0f, 1.0f, 1.0f );

int32_t Truncate( float v ) {
	// The clamp comes before the cast because converting a float beyond the int32_t range is
	// undefined. A NaN that passes the clamp fails c == c and gives -1. The cast rounds toward
	// zero, so 3.75 becomes 3 and -0.5 becomes 0.
	const float c = ClampFloat( v, -1.0e6f, 1.0e6f );
	return c == c ? static_cast<int32_t>( c ) : -1;
}

// The inverse of a unit quaternion.
Q_Quaternion Conjugate( const Q_Quaternion &q ) {
	return Q_Quaternion( q.w, -q.x, -q.y, -q.z );
}

// A turn about ( direction x up ) of the angle from direction to up, scaled; identity for no direction.
Q_Quaternion TurnTowardUp( const Q_Vector &direction, float scale ) {
	// The direction is expected to have unit length, since its dot product with up is taken as a
	// cosine; the clamp keeps rounding such as 1.0000001 inside the domain of ArcCos. A negative
	// scale reverses the turn, from up toward the direction, which is how the sway code uses it to
	// lean the object along a push or the wind.
	Q_Quaternion   q;
	const Q_Vector up( 0.0f, 0.0f, 1.0f );
	const Q_Vector axis = direction.Cross( up );
	const float	   angle = ArcCos( ClampFloat( direction.Dot( up ), -1.0f, 1.0f ) );
	q.SetAxisAngleVector( axis, angle * scale );
	return q;
}

// The alpha of the fog factor for every vertex of a block (colour bytes white).
class FogVertexVisitor : public VisualModelVertexVisitor {
public:
	void Visit( const Q_Vector *world, uint32_t count, uint32_t *colorsOut ) override {
		for ( uint32_t i = 0; i < count; i++ ) {
			float f = 1.0f;
			if ( g_VisualObjectServices.getObjectFogFactor != nullptr ) {
				f = g_VisualObjectServices.getObjectFogFactor( world[i].x, world[i].y );
			}
			// The fraction is cut off, not rounded: a factor of 0.5 gives 127.5, then 127, and the
			// colour 0x7FFFFFFF. The clamp keeps the value within one byte before it is shifted
			// into the top bits.
			const float	   a = ClampFloat( f, 0.0f, 1.0f ) * 255.0f;
			const uint32_t alpha = static_cast<uint32_t>( a );
			colorsOut[i] = ( alpha << 24 ) | 0x00FFFFFFu;
		}
	}
};

// Bones flagged for the ground move onto the nearest terrain vertex when they stand within 0.1 of it.
class GroundSnapVisitor : public VisualModelBoneVisitor {
public:
	float Visit( uint32_t flags, const Q_Vector &world ) override {
		// An answer of 0 means that the bone stays where it is, so every case that cannot snap
		// ends in 0.
		if ( ( flags & VisualObject::GROUND_SNAP_BONE ) == 0 || g_VisualObjectServices.getNearestVertex == nullptr ) {
			return 0.0f;
		}
		Q_Vector v;
		if ( !g_VisualObjectServices.getNearestVertex( world.x, world.y, v ) ) {
			return 0.0f;
		}
		// The limit applies to each axis separately, so the accepted area is a square of side 0.2
		// around the vertex, not a circle.
		if ( std::fabs( world.x - v.x ) > 0.1f || std::fabs( world.y - v.y ) > 0.1f ) {
			return 0.0f;
		}
		// This is a world-space offset. ForEachBone turns it into model space and divides out the
		// scale before storing it.
		return v.z - world.z;
	}
};

uint32_t Now( uint32_t fallback ) {
	return g_VisualObjectServices.getGameTime != nullptr ? g_VisualObjectServices.getGameTime() : fallback;
}

} // namespace

/*
================
VisualObject::VisualObject
================
*/
VisualObject::VisualObject()
	: type( -1 ), typeValues( nullptr ), object( nullptr ), owner( -1 ), modelResource( -1 ), color( kWhite ),
	  model( nullptr ), baseDecal( 0 ), sideDecal( 0 ), selectionDecal( 0 ), shown( false ), hidden( false ),
	  fadeStart( 0 ), fadeAlpha( 1.0f ), tintStrength( 0.0f ), fadingIn( false ), hiddenAtCreation( false ),
	  flashColor( kWhite ), flashCount( 0 ), flashPeriod( 0 ), flashStart( 0 ), flashFactor( 1.0f ),
	  flashMinimum( 0.0f ), lastUpdate( 0 ), groundSnapPending( false ), bonesSnapped( false ), highlighted( false ),
	  drawnColor( kWhite ), drawnAlpha( 1.0f ) {}

VisualObject::~VisualObject() {
	// Covers a model still held at destruction. Reset sets the pointer to null after releasing, so
	// the model is not released twice.
	if ( model != nullptr && g_VisualModelServices.releaseModel != nullptr ) {
		g_VisualModelServices.releaseModel( model );
	}
	model = nullptr;
}

/*
================
VisualObject::Init

Copies what it draws from the object; hidden at creation when the local player does not see the place.
================
*/
void VisualObject::Init( Object *o ) {
	if ( o == nullptr ) {
		return;
	}
	ResetState();
	ActivateHandle();
	object = o;
	typeValues = o->GetTypeValues();
	type = o->GetType();
	modelResource = o->GetModelResource();
	color = kWhite;
	owner = o->GetOwner();
	shown = false;
	hidden = false;
	fadingIn = false;
	fadeAlpha = 1.0f;
	fadeStart = 0;
	position.CopyFrom( o->position );
	StoreOrientation( o->orientation );
	extents.CopyFrom( o->extents );
	cullingExtents.CopyFrom( o->cullingExtents );
	offset.CopyFrom( o->offset );
	highlighted = false;
	swayRotation.SetIdentity();
	swayVelocity.SetIdentity();
	flashCount = 0;
	flashColor = kWhite;
	flashPeriod = flashStart = 0;
	flashFactor = 1.0f;
	flashMinimum = 0.0f;
	bonesSnapped = false;
	// Set before InitModel, which starts the first animation at Now( lastUpdate ) and so falls
	// back on this value when there is no game clock.
	lastUpdate = Now( 0 );

	InitModel();
	// Must follow InitModel, which clears the masks of types with per-vertex fog; a type with both
	// flags ends up with the default masks.
	if ( model != nullptr && typeValues != nullptr && typeValues->defaultAttachmentMasks ) {
		model->ResetAttachmentMasks();
	}
	groundSnapPending = typeValues != nullptr && typeValues->groundSnap;
	// Remembered until Update first shows the companion, which then fades in instead of appearing
	// at once.
	hiddenAtCreation = g_VisualObjectServices.isVisibleToLocalPlayer != nullptr &&
					   !g_VisualObjectServices.isVisibleToLocalPlayer( this );
	if ( model != nullptr && typeValues != nullptr && typeValues->terrainTexture ) {
		model->ApplyTerrainTexCoords();
	}
	const bool corrupted = g_VisualObjectServices.isCorruptedAt != nullptr &&
						   g_VisualObjectServices.isCorruptedAt( position.x, position.y );
	// Assigned directly and pushed to the model without SetTintStrength, whose equality test would
	// skip the push because the member already holds the value.
	tintStrength = corrupted ? 1.0f : 0.0f;
	if ( model != nullptr ) {
		model->SetTintAlpha( tintStrength );
	}
	// The bounds come from the model and the scale is pushed into it, so both steps need InitModel
	// to have run. The culler is entered after them so that it receives the final position,
	// extents and scale.
	UpdateBounds();
	SetScale( o->scale );
	AddToCuller();
	CreateDecals();
}

/*
================
VisualObject::InitModel

A model that the model layer cannot make is a data error.
================
*/
void VisualObject::InitModel() {
	if ( modelResource == -1 || g_VisualModelServices.createModel == nullptr ) {
		return;
	}
	// Passed on so that the model can come from the manager bound for per-vertex fog; without such
	// a manager the ordinary one is used.
	const bool perVertexFog = typeValues != nullptr && typeValues->perVertexFog;
	model = g_VisualModelServices.createModel( modelResource, static_cast<int32_t>( g_GameOptions.GetModelDetail() ),
											   perVertexFog );
	if ( model == nullptr ) {
		char	 narrow[64];
		char16_t wide[64];
		snprintf( narrow, sizeof( narrow ), "Model Initialization Failed, Resource ID: %d", modelResource );
		uint32_t i = 0;
		// The message is plain ASCII, so widening it character by character is enough. Its fixed
		// part has 42 characters and a 32-bit number at most 11, which fits below the limit of 63
		// and leaves room for the terminator.
		for ( ; narrow[i] != 0 && i < 63; i++ ) {
			wide[i] = static_cast<char16_t>( narrow[i] );
		}
		wide[i] = 0;
		FatalAssert( wide, u"VisualObject::InitModel", u"VisualObject", 0 );
		return;
	}
	// The model's animation events find the visual object through the instance's owner.
	if ( VisualModelInstance *instance = dynamic_cast<VisualModelInstance *>( model ) ) {
		instance->GetInstance().SetOwner( static_cast<BaseObject *>( this ) );
	}
	if ( object != nullptr ) {
		SetScaleModifier( object->scaleModifier );
	}
	if ( perVertexFog ) {
		model->ClearAttachmentMasks();
	}
	model->SetAmbientColor( kWhite );
	model->PlayAnimation( 0, Now( lastUpdate ), true );
	// The shadow flag has to be set before Init calls UpdateBounds, which asks the model whether
	// it casts a shadow and widens the culling box accordingly.
	if ( typeValues != nullptr && typeValues->shadow ) {
		model->SetCastsShadow( true );
	}
}

/*
================
VisualObject::Reset
================
*/
void VisualObject::Reset() {
	// Comes first because RemoveFromCuller reads typeValues to pick the culler that holds this
	// object, and typeValues is cleared further down.
	RemoveFromCuller();
	if ( !IsReleased() ) {
		ReleaseHandle();
	}
	if ( object != nullptr ) {
		// The object drops its link to this companion before the pointer is cleared, so neither
		// side keeps a reference to the other.
		object->ForgetCompanion( this );
	}
	object = nullptr;
	ReleaseDecal( baseDecal );
	ReleaseDecal( sideDecal );
	ReleaseDecal( selectionDecal );
	if ( model != nullptr && g_VisualModelServices.releaseModel != nullptr ) {
		g_VisualModelServices.releaseModel( model );
	}
	model = nullptr;
	type = -1;
	typeValues = nullptr;
	shown = false;
	hidden = false;
	owner = -1;
	modelResource = -1;
	fadingIn = false;
	fadeAlpha = 1.0f;
	flashCount = 0;
	flashFactor = 1.0f;
	highlighted = false;
	swayRotation.SetIdentity();
	swayVelocity.SetIdentity();
	groundSnapPending = false;
	bonesSnapped = false;
}

/*
================
VisualObject::SetScale
================
*/
void VisualObject::SetScale( const Q_Vector &v ) {
	// An unchanged scale costs nothing, but it also means that the model is not told again. A new
	// scale has to reach four places: the culling cell, the proximity entry, the model and the
	// decals.
	if ( v.x == scale.x && v.y == scale.y && v.z == scale.z ) {
		return;
	}
	StoreScale( v );
	UpdateCullingCell();
	UpdateProximityEntry();
	if ( model != nullptr ) {
		model->SetScale( GetScale() );
	}
	RescaleDecals();
}

/*
================
VisualObject::SetScaleModifier
================
*/
void VisualObject::SetScaleModifier( const Q_Vector &v ) {
	if ( v.x == scaleModifier.x && v.y == scaleModifier.y && v.z == scaleModifier.z ) {
		return;
	}
	StoreScaleModifier( v );
	UpdateCullingCell();
	UpdateProximityEntry();
	if ( model != nullptr ) {
		model->SetScale( GetScale() );
	}
	RescaleDecals();
}

/*
================
VisualObject::UpdateCullingCell
================
*/
void VisualObject::UpdateCullingCell() {
	// A cell of -1 means that the object is in no culler, so the setters may call this before
	// AddToCuller has run. The choice of culler must match AddToCuller: cloth is tested first and
	// goes to the secondary culler even when drawnUnculled is set.
	if ( cullingCell == -1 || typeValues == nullptr ) {
		return;
	}
	if ( typeValues->cloth ) {
		g_SecondaryObjectCuller.MoveObject( this );
	} else if ( !typeValues->drawnUnculled ) {
		g_ObjectVisibilityCuller.MoveObject( this );
	}
}

/*
================
VisualObject::IsUnculled
================
*/
bool VisualObject::IsUnculled() const {
	// The companion can outlive its object, so the values are then looked up by the stored type,
	// and an unknown type counts as culled.
	const ObjectTypeValues *v = object != nullptr ? object->GetTypeValues() : GetObjectTypeValues( type );
	return v != nullptr && v->drawnUnculled;
}

/*
================
VisualObject::AddToCuller
================
*/
void VisualObject::AddToCuller() {
	if ( typeValues == nullptr ) {
		return;
	}
	if ( typeValues->cloth ) {
		if ( g_SecondaryObjectCuller.IsInitialised() ) {
			g_SecondaryObjectCuller.AddObject( this );
		}
	} else if ( !typeValues->drawnUnculled && g_ObjectVisibilityCuller.IsInitialised() ) {
		g_ObjectVisibilityCuller.AddObject( this );
	}
}

/*
================
VisualObject::RemoveFromCuller
================
*/
void VisualObject::RemoveFromCuller() {
	if ( cullingCell == -1 ) {
		return;
	}
	if ( typeValues != nullptr && typeValues->cloth ) {
		g_SecondaryObjectCuller.RemoveObject( this );
	} else {
		g_ObjectVisibilityCuller.RemoveObject( this );
	}
	// Cleared here so that a second removal returns early and UpdateCullingCell no longer tries to
	// move the object.
	cullingCell = -1;
}

/*
================
VisualObject::WasDrawn
================
*/
bool VisualObject::WasDrawn() const {
	return g_VisualObjectManager.WasDrawn( this );
}

/*
================
VisualObject::SetTintStrength
================
*/
void VisualObject::SetTintStrength( float s ) {
	if ( s == tintStrength ) {
		return;
	}
	tintStrength = s;
	if ( model != nullptr ) {
		model->SetTintAlpha( s );
	}
}

/*
================
VisualObject::SetPosition
================
*/
void VisualObject::SetPosition( const Q_Vector &p ) {
	// Keeps the position 0.01 inside the world's edges: with a width of 100, an x of 120 becomes
	// 99.99 and an x of -5 becomes 0.01. The height is not limited. The model itself moves at the
	// next Update, which builds its transform from this position.
	float x = p.x;
	float y = p.y;
	if ( g_VisualObjectServices.getWorldWidth != nullptr ) {
		x = ClampFloat( x, 0.01f, g_VisualObjectServices.getWorldWidth() - 0.01f );
	}
	if ( g_VisualObjectServices.getWorldDepth != nullptr ) {
		y = ClampFloat( y, 0.01f, g_VisualObjectServices.getWorldDepth() - 0.01f );
	}
	position = Q_Vector( x, y, p.z, p.w );
	UpdateBounds();
}

/*
================
VisualObject::UpdateBounds

Culling extents and offset from the model's box; a shadow caster's box grows to hold its shadow.
================
*/
void VisualObject::UpdateBounds() {
	// Without a model, or with one that has no box, the extents and offset copied from the object
	// in Init stay in force. The culling cell is refreshed either way, because SetPosition relies
	// on this call for it.
	Q_Vector centre, half;
	if ( model != nullptr && model->GetBounds( centre, half ) ) {
		if ( model->CastsShadow() ) {
			// The shadow falls at most the box's height away on the ground.
			const float h = half.z * 2.0f;
			// These are half extents, so adding half of h on each side widens the whole box by h.
			// A half.z of 2 gives an h of 4, adds 2 to half.x and half.y, and makes the box 4
			// wider along both axes.
			half.x += h * 0.5f;
			half.y += h * 0.5f;
		}
		cullingExtents.CopyFrom( half );
		offset.CopyFrom( centre );
	}
	UpdateCullingCell();
}

/*
================
VisualObject::ResetModelDetail
================
*/
void VisualObject::ResetModelDetail( int32_t detail, uint32_t t ) {
	if ( model != nullptr ) {
		model->SetDetail( detail, t );
	}
}

/*
================
VisualObject::Flash

The factor falls from 1 to the minimum (1 - strength, within 0.1 to 1) and back once per period.
================
*/
void VisualObject::Flash( uint32_t periodMs, const Q_Color &colour, int32_t count, float strength ) {
	// Replaces a flash that is still running. A strength of 0.6 gives a minimum of 0.4, a strength
	// of 1 is held at 0.1 so that the object never vanishes, and a strength of 0 causes no dip. A
	// count of 0 or less turns flashing off.
	flashColor = colour;
	flashCount = count;
	flashPeriod = periodMs;
	flashStart = Now( lastUpdate );
	flashMinimum = ClampFloat( 1.0f - strength, 0.1f, 1.0f );
	flashFactor = 1.0f;
}

void VisualObject::EnableScriptedEffectAttachments( bool on ) {
	if ( model != nullptr ) {
		model->EnableEffectAttachments( SCRIPTED_EFFECT_ATTACHMENTS, on );
	}
}

/*
================
VisualObject::AdvanceFlash
================
*/
void VisualObject::AdvanceFlash( uint32_t now ) {
	if ( flashCount <= 0 ) {
		return;
	}
	// A zero period would divide by zero in the phase below, so the flash is ended instead.
	if ( flashPeriod == 0 ) {
		flashCount = 0;
		flashFactor = 1.0f;
		return;
	}
	// A clock behind the start counts as no time elapsed; the unsigned subtraction would otherwise
	// wrap to a huge value.
	uint32_t elapsed = now >= flashStart ? now - flashStart : 0u;
	// At most one period is used up per call, so a long gap is caught up over several calls. With
	// a period of 1000 and 3000 elapsed, 2000 remain, the phase becomes 4 and then -2, and the
	// final clamp holds the factor at 1.
	if ( elapsed > flashPeriod ) {
		flashStart += flashPeriod;
		flashCount--;
		if ( flashCount == 0 ) {
			flashFactor = 1.0f;
			return;
		}
		elapsed -= flashPeriod;
	}
	// The phase runs from 0 to 2 over one period and its second half is mirrored. With a period of
	// 1000 and a minimum of 0.4, the factor is 0.7 at 250, 0.4 at 500 and 0.7 again at 750.
	float phase = static_cast<float>( elapsed ) / ( static_cast<float>( flashPeriod ) * 0.5f );
	if ( phase > 1.0f ) {
		phase = 2.0f - phase;
	}
	flashFactor = ClampFloat( flashMinimum + ( 1.0f - flashMinimum ) * ( 1.0f - phase ), flashMinimum, 1.0f );
}

/*
================
VisualObject::NeedsTransparentPass
================
*/
bool VisualObject::NeedsTransparentPass() const {
	if ( typeValues != nullptr && typeValues->alwaysTransparent ) {
		return true;
	}
	// fadingIn also stands for the fade after death, since Update sets it then too. A running
	// flash alone does not ask for this pass.
	if ( fadingIn ) {
		return true;
	}
	return object != nullptr && ( object->IsFading() || object->IsRecoveringFade() );
}

/*
================
VisualObject::StartFadeIn
================
*/
void VisualObject::StartFadeIn( uint32_t t ) {
	fadingIn = true;
	fadeStart = t;
	fadeAlpha = 0.0f;
}

/*
================
VisualObject::Update

One frame: flash, decals, fades, transform with sway, snap, animation, decals shown, then the local
player's sight decides whether the companion is shown or released.
================
*/
bool VisualObject::Update( uint32_t t ) {
	// Flash and fades advance on every call, even when the companion is out of sight and the
	// function returns early below. Stale decal handles are dropped here before anything further
	// down uses them.
	AdvanceFlash( t );
	ResolveDecals();

	if ( fadingIn ) {
		if ( t < fadeStart + FADE_IN_MS ) {
			fadeAlpha = static_cast<float>( t - fadeStart ) / static_cast<float>( FADE_IN_MS );
		} else {
			fadingIn = false;
			fadeAlpha = 1.0f;
		}
	}
	const bool seen =
		g_VisualObjectServices.isVisibleToLocalPlayer == nullptr || g_VisualObjectServices.isVisibleToLocalPlayer( this );
	if ( object != nullptr && object->IsDestroyed() && seen ) {
		const uint32_t e = object->GetDeathAnimationEnd();
		if ( e != 0 && t >= e ) {
			const float out = 1.0f - static_cast<float>( t - e ) / static_cast<float>( FADE_OUT_MS );
			// Derived from the time since the death animation ended, not from the last frame's
			// result, so it does not depend on the frame rate. The lower of this and a fade-in
			// still running wins, and the clamp holds it at 0 once the time is up.
			fadeAlpha = ClampFloat( out < fadeAlpha ? out : fadeAlpha, 0.0f, 1.0f );
			// Reuses the fade-in flag to make Draw apply fadeAlpha and to request the transparent
			// pass. The block above may clear the flag on the next frame, after which it is set
			// again here.
			fadingIn = true;
		}
	}

	if ( typeValues != nullptr && typeValues->sway ) {
		UpdateSway( t );
	}
	// The sway goes into a copy. The stored orientation stays upright, so the heading, the decals
	// and the ray tests do not follow the swaying.
	Q_Quaternion drawn = orientation;
	drawn.Multiply( swayRotation );
	drawn.Normalize();
	const Q_Matrix world( position, drawn );
	if ( model != nullptr ) {
		// The transform has to come before the snap, because ForEachBone uses the model's world
		// matrix to place each bone over the terrain.
		model->SetTransform( t, world );
		if ( groundSnapPending ) {
			GroundSnap();
		}
		model->Animate( t );
	}

	const VisualObjectServices &s = g_VisualObjectServices;
	if ( sideDecal != 0 && s.showDecal != nullptr ) {
		const bool on = g_VisualObjectManager.GetSideDecalSwitch() &&
						type != g_VisualObjectManager.GetSideDecalExcludedType() && object != nullptr &&
						!object->IsDead();
		s.showDecal( sideDecal, on );
	}
	if ( selectionDecal != 0 && object != nullptr ) {
		// A state of -1 means no host building, also when the service is absent. For other states
		// neither branch below runs, and the decal keeps its present visibility while its alpha is
		// still updated.
		const int32_t host = s.getHostBuildingState != nullptr ? s.getHostBuildingState( object ) : -1;
		const bool	  shrouded = s.isPointShrouded != nullptr && s.isPointShrouded( object->position.x, object->position.y );
		if ( highlighted && host == -1 && !shrouded && !object->IsDead() ) {
			if ( s.showDecal != nullptr ) {
				s.showDecal( selectionDecal, true );
			}
		} else if ( host == -1 ) {
			// A highlight that no longer applies is dropped for good, not just for this frame; the
			// decal then depends on whether the object has a portrait.
			highlighted = false;
			const bool portrait = s.getPortrait != nullptr && s.getPortrait( object, -1 ) != 0;
			if ( s.showDecal != nullptr ) {
				s.showDecal( selectionDecal, portrait );
			}
		}
		if ( s.setDecalAlpha != nullptr ) {
			s.setDecalAlpha( selectionDecal, object->GetHighlight() );
		}
	}

	if ( !seen ) {
		// False tells the caller that the companion has been released, so nothing here may touch
		// it after Release. One that was shown before is kept when its object disappears out of
		// sight, and goes only when the place is seen again.
		if ( !shown && object == nullptr ) {
			g_VisualObjectManager.Release( this );
			return false;
		}
		if ( object != nullptr && ( s.isObjectPositionVisible == nullptr || s.isObjectPositionVisible( object ) ) ) {
			// Repeated on each unseen call that gets here, which holds the alpha at 0 until the
			// companion itself is seen and the fade can run.
			StartFadeIn( t );
		} else {
			// Leaving here skips SyncWithObject, so an unseen companion keeps the animation and
			// tint that it last had, and lastUpdate stays behind.
			return true;
		}
	}
	if ( object == nullptr ) {
		g_VisualObjectManager.Release( this );
		return false;
	}
	if ( !shown ) {
		shown = true;
		if ( hiddenAtCreation ) {
			StartFadeIn( t );
		}
		// The object may have moved since Init while the calls above returned early, so its
		// position is taken again at the first showing.
		SetPosition( object->position );
	}
	SyncWithObject();
	// Written last because UpdateSway measures its time step from the previous value.
	lastUpdate = t;
	return true;
}

/*
================
VisualObject::SyncWithObject

The object's animation, variant, pause and progress at its animation time, then its tint strength.
================
*/
void VisualObject::SyncWithObject() {
	if ( object == nullptr ) {
		return;
	}
	// Only a source of this concrete type with a loaded model can supply animation state.
	// Otherwise the model's animation is left alone and just the tint is copied.
	WorldModelInstance *source = dynamic_cast<WorldModelInstance *>( object->GetModelInstance() );
	if ( model != nullptr && source != nullptr && source->GetInstance().GetModel() != nullptr ) {
		const Q_ModelInstance &from = source->GetInstance();
		model->SyncAnimation( from.GetAnimation(), from.GetVariant(), Now( lastUpdate ), from.GetAnimationTime(),
							  from.IsAnimationPaused() );
	}
	SetTintStrength( object->GetTintStrength() );
}

/*
================
VisualObject::GroundSnap

Once: bones flagged for the ground move onto the terrain, the meshes are frozen in that pose.
================
*/
void VisualObject::GroundSnap() {
	GroundSnapVisitor visitor;
	// The bones are moved before the freeze because freezing deforms the meshes in the current
	// pose and keeps it; the other way round, the unsnapped pose would be kept. The caller has
	// already checked the model. The pending flag is cleared even when no bone moved, so the
	// terrain is not searched every frame.
	model->ForEachBone( visitor );
	model->FreezeMeshes( true );
	bonesSnapped = true;
	groundSnapPending = false;
}

/*
================
VisualObject::ClearFrozenMeshes
================
*/
void VisualObject::ClearFrozenMeshes() {
	if ( !bonesSnapped ) {
		return;
	}
	if ( model != nullptr ) {
		// Unfreezing also drops the stored bone offsets and the bone callback, so the next Update
		// measures the ground afresh.
		model->FreezeMeshes( false );
	}
	bonesSnapped = false;
	groundSnapPending = typeValues != nullptr && typeValues->groundSnap; // the lost pose is snapped again
}

/*
================
VisualObject::UpdateSway

Units in the influence grid push, the wind leans, a spring pulls back and damping slows the turn.
================
*/
void VisualObject::UpdateSway( uint32_t t ) {
	// The caller guarantees typeValues. A mass that is missing or not positive counts as 1, since
	// every turn below is divided by it.
	const float				 mass = typeValues->swayMass > 0.0f ? typeValues->swayMass : 1.0f;
	const UnitInfluenceGrid &grid = g_UnitInfluenceGrid;

	Q_Vector	   push( 0.0f, 0.0f, 0.0f );
	int32_t		   pushes = 0;
	// Grid cells are 2 units wide and start 20 units before the origin: a position 6 units past
	// the origin falls in column ( 6 + 20 ) * 0.5 = 13.
	const int32_t  column = Truncate( ( position.x - grid.GetOriginX() + 20.0f ) * 0.5f );
	const int32_t  row = Truncate( ( position.y - grid.GetOriginY() + 20.0f ) * 0.5f );
	const Q_Vector size = GetScaledExtents().Scaled( 1.5f );
	// Half the diagonal of the enlarged footprint, plus one cell of margin. Scaled extents of 4
	// and 3 become 6 and 4.5, with a length of 7.5; half of that truncates to 3, so the reach is 4
	// and 9 by 9 cells are searched.
	const int32_t  reach = Truncate( 0.5f * size.Length2D() ) + 1;
	for ( int32_t c = column - reach; c <= column + reach; c++ ) {
		for ( int32_t r = row - reach; r <= row + reach; r++ ) {
			int32_t					  n = 0;
			const UnitInfluenceEntry *e = grid.GetEntries( c, r, n );
			// The first invalid entry ends the cell's list, so valid entries have to be stored
			// without gaps.
			for ( int32_t i = 0; e != nullptr && i < n && e[i].valid; i++ ) {
				if ( e[i].kind != UnitInfluenceGrid::KIND_PUSH ) {
					continue;
				}
				Q_Vector	d( position.x - e[i].x, position.y - e[i].y, 0.0f );
				// The size is compared with a squared distance: a size of 4 at distance 1 gives a
				// depth of 3, and at distance 2 the push ends. The vector points from the unit to
				// this object and takes the depth as its length, so closer units push harder.
				const float depth = e[i].size - d.LengthSquared();
				if ( depth > 0.0f ) {
					d.SetLength( depth );
					push += d;
					pushes++;
				}
			}
		}
	}

	uint32_t last = lastUpdate;
	// Limits one step to 100 ms, so that a companion left without updates for a while does not
	// jump: with t at 5000 and the last update at 1000, dt is 0.1. A clock that has not advanced
	// gives a dt of 0.
	if ( t > last + 100 ) {
		last = t - 100;
	}
	const float		   dt = t > last ? ClampFloat( static_cast<float>( t - last ) * 0.001f, 0.0f, 1.0f ) : 0.0f;
	// Push and wind are world directions, while the sway is applied after the orientation in
	// Update. The inverse brings them into the object's own frame.
	const Q_Quaternion inverse = Conjugate( orientation );

	if ( pushes > 0 && push.LengthSquared() > 0.0f ) {
		const float p = ClampFloat( push.GetLength(), 0.0f, 1.0f );
		Q_Vector	dir = push;
		dir.SetLength( 1.0f );
		inverse.RotateVector( dir );
		swayVelocity.Multiply( TurnTowardUp( dir, -0.11f * p * dt / mass ) );
	}

	Q_Quaternion windTurn;
	if ( g_VisualObjectServices.getWindAt != nullptr ) {
		Q_Vector w( 0.0f, 0.0f, 0.0f );
		g_VisualObjectServices.getWindAt( position, w );
		const float length = w.GetLength();
		if ( length > 0.0f ) {
			const float strength = length * 1000.0f * typeValues->swayWindGain;
			Q_Vector	dir = w;
			dir.SetLength( 1.0f );
			inverse.RotateVector( dir );
			windTurn = TurnTowardUp( dir, -0.0011f * strength * dt / mass );
		}
	}

	Q_Vector axis;
	float	 angle = 0.0f;
	swayRotation.GetAxisAngle( axis, angle );
	Q_Quaternion spring;
	// The spring turns against the present lean in proportion to its angle. The last factor
	// weakens it as the lean grows, from 2 when upright to 1 at a quarter turn.
	spring.SetAxisAngleVector( axis, -angle * typeValues->swaySpring * dt * ( 2.0f - std::sin( angle ) ) / mass );
	swayVelocity.GetAxisAngle( axis, angle );
	Q_Quaternion damping;
	// The damping works in the same way on the velocity's own angle, which already contains this
	// frame's push.
	damping.SetAxisAngleVector( axis, -angle * typeValues->swayDamping * dt / mass );

	swayVelocity.Multiply( spring );
	swayVelocity.Multiply( damping );
	swayVelocity.Multiply( windTurn );
	// Repeated products let a quaternion drift from unit length, hence the normalisation here and
	// below.
	swayVelocity.Normalize();
	// The velocity is a whole turn applied once per advancing update, not scaled by dt; without
	// this test, calls with an unchanged clock would still move the object.
	if ( dt > 0.0f ) {
		swayRotation.Multiply( swayVelocity );
		swayRotation.Normalize();
	}
}

/*
================
VisualObject::Draw

Nothing unless shown and not hidden. The transparent pass takes the lowest of the fades, at most 0.5 under
a host building that the local player sees, the flash factor during a flash; the opaque pass of a flash
tints with the flash colour.
================
*/
void VisualObject::Draw( bool transparentPass, const Q_Material *material ) {
	if ( !shown || hidden ) {
		return;
	}
	const VisualObjectServices &s = g_VisualObjectServices;
	const float					f = s.getObjectFogFactor != nullptr ? s.getObjectFogFactor( position.x, position.y ) : 1.0f;
	Q_Color						c = color;
	drawnAlpha = 1.0f;
	if ( transparentPass ) {
		float a = 1.0f;
		if ( fadingIn && fadeAlpha < a ) {
			a = fadeAlpha;
		}
		if ( object != nullptr && ( object->IsFading() || object->IsRecoveringFade() ) && object->GetOpacity() < a ) {
			a = object->GetOpacity();
		}
		// For example, a fade of 0.8 and an opacity of 0.6 give 0.6, which state 1 lowers to 0.5.
		// A running flash then replaces the result outright, so it can also raise the alpha.
		if ( object != nullptr && a > 0.5f && s.getHostBuildingState != nullptr && s.getHostBuildingState( object ) == 1 ) {
			a = 0.5f;
		}
		if ( flashCount > 0 ) {
			a = flashFactor;
		}
		c.SetAlpha( a );
		drawnAlpha = a;
	} else if ( flashCount > 0 ) {
		c = flashColor;
		if ( model != nullptr ) {
			model->SetTintColor( flashColor );
		}
	}
	drawnColor = c;
	if ( model == nullptr ) {
		return;
	}
	model->SetDiffuseColor( c );
	// The two kinds of fog exclude each other: either each vertex gets its own factor in its
	// colour's alpha, or one factor at the object's position darkens the whole model. The model
	// keeps the undarkened colour, so the darkening does not build up from frame to frame.
	if ( typeValues != nullptr && typeValues->perVertexFog ) {
		ApplyPerVertexFog();
	} else {
		model->SetFogBrightness( f );
	}
	if ( typeValues != nullptr && typeValues->terrainTexture ) {
		model->SetTerrainTextures( true );
	}
	model->Draw( material );
}

/*
================
VisualObject::ApplyPerVertexFog
================
*/
void VisualObject::ApplyPerVertexFog() {
	FogVertexVisitor visitor;
	model->ForEachVertex( visitor );
}

/*
================
VisualObject::HitTest

A level-1 box above the ground that the ray crosses; fine also asks a level-4 box.
================
*/
bool VisualObject::HitTest( const Q_Ray &ray, bool fine ) const {
	if ( model == nullptr ) {
		return false;
	}
	const Q_Matrix world( position, orientation );
	const Q_Vector s = GetScale();
	auto		   hits = [&]( int32_t level, uint32_t i ) {
		  Q_OrientedBox box;
		  if ( !model->GetCollisionBox( level, i, box ) ) {
			  return false;
		  }
		  // The boxes arrive in model space, so they are scaled along the model's axes first and
		  // only then turned and moved into the world.
		  box.Scale( s );
		  box.Transform( world );
		  const float ground = g_VisualObjectServices.getTerrainHeight != nullptr ? g_VisualObjectServices.getTerrainHeight( box.center.x, box.center.y ) : 0.0f;
		  // Boxes whose top lies below the terrain at their centre cannot be picked through the
		  // ground.
		  if ( box.center.z + box.extents.z < ground ) {
			  return false;
		  }
		  return box.TestRay( ray.origin, ray.direction, false );
	};
	const uint32_t selection = model->CountCollisionBoxes( 1 );
	for ( uint32_t i = 0; i < selection; i++ ) {
		if ( !hits( 1, i ) ) {
			continue;
		}
		if ( !fine ) {
			return true;
		}
		// Any level-4 box will do; it need not belong to the level-1 box that was hit.
		const uint32_t boxes = model->CountCollisionBoxes( 4 );
		for ( uint32_t j = 0; j < boxes; j++ ) {
			if ( hits( 4, j ) ) {
				return true;
			}
		}
	}
	return false;
}

/*
================
VisualObject::IntersectSegment

Visual effects only: the model's level-4 boxes of an object whose type has collision meshes. An end point
inside the grown proximity box hits at fraction 1; otherwise the fraction is the hit's position along the
first axis (z, y, x) on which the ends differ. The hit point moves out along the normal by the radius.
================
*/
bool VisualObject::IntersectSegment( float radius, const Q_Vector &start, const Q_Vector &end, Q_Vector &hit,
									 float &fraction ) const {
	if ( object == nullptr || model == nullptr || typeValues == nullptr || !typeValues->collisionMesh ) {
		return false;
	}
	Q_OrientedBox proximity;
	object->GetProximityBounds( proximity );
	// Growing the box by the radius lets the end points be tested as if they were spheres. This
	// coarse test rejects most misses before the model's boxes are visited.
	proximity.extents = Q_Vector( proximity.extents.x + radius, proximity.extents.y + radius,
								  proximity.extents.z + radius );
	const bool endInside = proximity.TestPoint( end, false );
	if ( !endInside && !proximity.TestSegment( start, end, false ) ) {
		return false;
	}
	const Q_Matrix world( position, orientation );
	const Q_Vector s = GetScale();
	const uint32_t boxes = model->CountCollisionBoxes( 4 );
	// The first box in index order that qualifies gives the result, not the one nearest to the
	// start. On a false return, hit and fraction are left untouched.
	for ( uint32_t i = 0; i < boxes; i++ ) {
		Q_OrientedBox box;
		if ( !model->GetCollisionBox( 4, i, box ) ) {
			continue;
		}
		box.Scale( s );
		box.Transform( world );
		Q_Vector at;
		if ( endInside ) {
			// With the end inside the proximity box, only a model box that contains the end
			// counts; one that the segment merely crosses is passed over.
			if ( !box.TestPoint( end, false ) ) {
				continue;
			}
			at = end;
			fraction = 1.0f;
		} else {
			if ( !box.IntersectSegment( start, end, at, false ) ) {
				continue;
			}
			fraction = 1.0f;
			// An axis is used only when the ends differ on it, which avoids dividing by zero. From
			// z 10 to z 0 with a hit at z 4, the fraction is ( 4 - 10 ) / ( 0 - 10 ) = 0.6.
			if ( end.z != start.z ) {
				fraction = ( at.z - start.z ) / ( end.z - start.z );
			} else if ( end.y != start.y ) {
				fraction = ( at.y - start.y ) / ( end.y - start.y );
			} else if ( end.x != start.x ) {
				fraction = ( at.x - start.x ) / ( end.x - start.x );
			}
		}
		// The direction runs from the box's centre to the hit, so it is not the normal of the
		// face. A hit exactly at the centre has no direction and is not moved.
		Q_Vector normal = at - box.center;
		if ( normal.LengthSquared() > 0.0f ) {
			normal.SetLength( radius );
			at += normal;
		}
		hit = at;
		return true;
	}
	return false;
}

/*
================
VisualObject::GetHeading
================
*/
float VisualObject::GetHeading() const {
	// The heading is the angle of the turned x axis on the ground plane, in radians from -pi to
	// pi; any tilt is ignored.
	Q_Vector forward( 1.0f, 0.0f, 0.0f );
	orientation.RotateVector( forward );
	return std::atan2( forward.y, forward.x );
}

/*
================
VisualObject::PlaceDecals
================
*/
void VisualObject::PlaceDecals( uint32_t decal ) const {
	if ( decal != 0 && g_VisualObjectServices.placeDecal != nullptr ) {
		// Decals take their rotation in the opposite sense to the heading: a heading of pi / 2 is
		// passed as 3 pi / 2.
		g_VisualObjectServices.placeDecal( decal, position, 2.0f * 3.14159265f - GetHeading() );
	}
}

/*
================
VisualObject::CreateDecals

The base decal of the type, the side decal of the local side when the type sizes one, and the selection
decal when the local player may see the object; the last two hidden until the update shows them.
================
*/
void VisualObject::CreateDecals() {
	const VisualObjectServices &s = g_VisualObjectServices;
	if ( s.createDecal == nullptr || typeValues == nullptr ) {
		return;
	}
	const float rotation = 2.0f * 3.14159265f - GetHeading();
	if ( typeValues->baseDecalType != -1 ) {
		baseDecal = s.createDecal( typeValues->baseDecalType, position, rotation, 1.0f, 0.0f, 0.0f, false );
	}
	int32_t side[4] = { -1, -1, -1, -1 };
	// Without the local side's decal types only the base decal exists. The four entries are used
	// as the side decal followed by three kinds of selection decal, and -1 means none.
	if ( s.getSideDecalTypes == nullptr || !s.getSideDecalTypes( side ) ) {
		return;
	}
	if ( typeValues->sideDecalSize > 0.0f && side[0] != -1 ) {
		const float size = 2.0f * typeValues->sideDecalSize;
		sideDecal = s.createDecal( side[0], position, rotation, 0.3f, size, size, true );
	}
	const int32_t local = s.getLocalPlayer != nullptr ? s.getLocalPlayer() : 0;
	if ( object != nullptr && s.getPortrait != nullptr && s.getPortrait( object, local ) != 0 ) {
		const int32_t decalType = object->HasPlacesOfPower() ? side[1] : ( type == 332 ? side[2] : side[3] );
		if ( decalType != -1 ) {
			const float range = object->GetPlaceOfPowerRange();
			// Decal sizes are diameters, so the larger of the two radii is doubled: a range of 30
			// with a selection radius of 12 gives 60. UpdateSelectionDecal repeats this formula,
			// and the two have to stay in step.
			const float size = 2.0f * ( range > typeValues->selectionRadius ? range : typeValues->selectionRadius );
			selectionDecal = s.createDecal( decalType, position, rotation, 0.3f, size, size, true );
		}
	}
}

/*
================
VisualObject::UpdateSelectionDecal
================
*/
void VisualObject::UpdateSelectionDecal() {
	const VisualObjectServices &s = g_VisualObjectServices;
	if ( selectionDecal == 0 || object == nullptr || typeValues == nullptr ) {
		return;
	}
	// A handle that no longer resolves is skipped here; ResolveDecals clears it at the next
	// Update.
	if ( s.resolveDecal != nullptr && !s.resolveDecal( selectionDecal ) ) {
		return;
	}
	const int32_t local = s.getLocalPlayer != nullptr ? s.getLocalPlayer() : 0;
	if ( s.getPortrait == nullptr || s.getPortrait( object, local ) == 0 ) {
		return;
	}
	const float range = object->GetPlaceOfPowerRange();
	const float size = 2.0f * ( range > typeValues->selectionRadius ? range : typeValues->selectionRadius );
	if ( s.resizeDecal != nullptr ) {
		s.resizeDecal( selectionDecal, size, size );
	}
	PlaceDecals( selectionDecal );
}

/*
================
VisualObject::RescaleDecals
================
*/
void VisualObject::RescaleDecals() {
	PlaceDecals( baseDecal );
	PlaceDecals( sideDecal );
	PlaceDecals( selectionDecal );
}

/*
================
VisualObject::ResolveDecals
================
*/
void VisualObject::ResolveDecals() {
	if ( g_VisualObjectServices.resolveDecal == nullptr ) {
		return;
	}
	// Pointers to the members are used so that a handle which fails to resolve is zeroed in place.
	// Zero means no decal to the rest of the class, so later steps then skip it.
	uint32_t *decals[3] = { &baseDecal, &sideDecal, &selectionDecal };
	for ( uint32_t *d : decals ) {
		if ( *d != 0 && !g_VisualObjectServices.resolveDecal( *d ) ) {
			*d = 0;
		}
	}
}

/*
================
VisualObject::ReleaseDecal
================
*/
void VisualObject::ReleaseDecal( uint32_t &decal ) {
	if ( decal != 0 && g_VisualObjectServices.releaseDecal != nullptr ) {
		g_VisualObjectServices.releaseDecal( decal );
	}
	// The handle is taken by reference and cleared even without a release service, so releasing it
	// again does nothing.
	decal = 0;
}
