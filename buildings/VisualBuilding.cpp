/*
 * Turns the state of a simulated building into a drawn model and up to three ground decals,
 * limited to what the local player may see. Init links the image to its building and makes the
 * model and decals, then Update copies fade, scale, transform and animation each frame, and Draw
 * hands the resulting colours to the model. The field seen gates drawing: Update sets it on the
 * first visible frame, and Draw does nothing before that. Under fog Update normally returns early,
 * which leaves the last copied state in place. Once the building is gone and its place is visible,
 * Update releases the image through the manager.
 */
#include "buildings/VisualBuilding.h"

#include <cmath>
#include <initializer_list>

#include "app/GameClock.h"
#include "base/Q_Matrix.h"
#include "base/Q_Ray.h"
#include "buildings/Building.h"
#include "buildings/BuildingServices.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/VisualBuildingManager.h"
#include "world/FogOfWar.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"
#include "world/VisualModel.h"

// Static storage starts every entry at null, so each call made here tests its entry first and
// falls back to a default.
BuildingDrawServices g_BuildingDrawServices;

namespace {

constexpr float kTwoPi = 6.2831855f;

int32_t LocalSlot() {
	return g_PlayerManager.GetLocalPlayerSlot();
}

// Decal id 0 means no decal and never resolves. Without a resolveDecal service any other id counts
// as live.
bool DecalResolves( uint32_t decal ) {
	return decal != 0 && ( g_BuildingDrawServices.resolveDecal == nullptr || g_BuildingDrawServices.resolveDecal( decal ) );
}

// Takes the id by reference and zeroes it even when no release service is set, so a second release
// of the same field does nothing.
void ReleaseDecal( uint32_t &decal ) {
	if ( decal != 0 && g_BuildingDrawServices.releaseDecal != nullptr ) {
		g_BuildingDrawServices.releaseDecal( decal );
	}
	decal = 0;
}

void ShowDecal( uint32_t decal, bool shown ) {
	if ( decal != 0 && g_BuildingDrawServices.showDecal != nullptr ) {
		g_BuildingDrawServices.showDecal( decal, shown );
	}
}

// White stands in when the slot has no player, which leaves the model with a neutral tint.
Q_Color OwnerColor( int32_t slot ) {
	const Player *p = g_PlayerManager.GetPlayer( slot );
	return p != nullptr ? p->color : Q_Color( 1.0f, 1.0f, 1.0f, 1.0f );
}

// The local side's build-radius, power-circle and look decal types.
bool LocalSideDecalTypes( int32_t out[3] ) {
	// Slot 0 is the build radius, 1 the power circle and 2 its look. They start at -1 so that an
	// early failure leaves no usable type behind.
	out[0] = out[1] = out[2] = -1;
	const Player *p = g_PlayerManager.GetPlayer( LocalSlot() );
	return p != nullptr && g_BuildingDrawServices.getSideDecalTypes != nullptr &&
		   g_BuildingDrawServices.getSideDecalTypes( p->side, out );
}

} // namespace

/*
================
VisualBuilding::VisualBuilding
================
*/
VisualBuilding::VisualBuilding() : model( nullptr ) {
	// Clear does not touch model, so the pointer has to be null already from the initialiser;
	// ReleaseModel tests it later.
	Clear();
}

VisualBuilding::~VisualBuilding() {
	ReleaseModel();
}

/*
================
VisualBuilding::Clear
================
*/
void VisualBuilding::Clear() {
	// Only resets fields: decal ids and the building link are overwritten without being released
	// or cut. An image that still holds any of these must go through Release first.
	buildingType = -1;
	seenState = -1;
	owner = -1;
	modelResource = -1;
	hasFootprint = false;
	footprint.Clear();
	building = nullptr;
	groundDecal = buildRadiusDecal = powerCircleDecal = 0;
	seen = decalsDropped = fadingIn = fadeInOnReveal = false;
	fadeInStart = 0;
	fade = 1.0f;
	flashCount = 0;
	flashColor = Q_Color( 1.0f, 1.0f, 1.0f, 1.0f );
	flashPeriod = flashStart = 0;
	flashLevel = 1.0f;
	flashMinimum = 0.0f;
	modelAnimation = -1;
	modelProgress = 0.0f;
	modelPaused = false;
	drawnAlpha = 1.0f;
	drawnLight = 1.0f;
	drawnDiffuse = Q_Color( 1.0f, 1.0f, 1.0f, 1.0f );
}

/*
================
VisualBuilding::Init

The fade-in decision is taken before the image has the building's position.
================
*/
void VisualBuilding::Init( Building *b, uint32_t frameTime ) {
	ActivateHandle();
	building = b;
	// With a null building nothing is copied here, and owner, type and seen state keep the values
	// they had before the call.
	if ( b != nullptr ) {
		owner = b->GetOwner();
		buildingType = b->GetType();
		extents.CopyFrom( b->extents );
		cullingExtents.CopyFrom( b->cullingExtents );
		seenState = b->GetState();
	}
	// Needs the building link set above, because the footprint is read from the building.
	CopyFootprint();
	seen = fadingIn = decalsDropped = false;
	// The local player's own building counts as visible at once, so it never gets the reveal fade;
	// another owner's building under fog does.
	fadeInOnReveal = !IsVisibleToLocalPlayer();
	AddToCuller();
	modelResource = b != nullptr && b->GetTypeRecord() != nullptr ? BuildingTypeValue::ModelResource( *b->GetTypeRecord() ) : -1;
	InitModel();
	modelAnimation = b != nullptr ? b->GetCurrentAnimation() : -1;
	modelProgress = 0.0f;
	modelPaused = false;
	if ( model != nullptr && modelAnimation != -1 ) {
		model->PlayAnimation( modelAnimation, frameTime, true );
		model->SyncAnimation( modelAnimation, -1, frameTime, 0.0f, true );
		modelPaused = true; // held until the first update copies the building's playback
	}
	CreateGroundDecal( frameTime );
	CreateBuildRadiusDecal( frameTime );
	CreatePowerCircleDecal( frameTime );
}

/*
================
VisualBuilding::Release
================
*/
void VisualBuilding::Release() {
	RemoveFromCuller();
	ReleaseHandle();
	ReleaseModel();
	ReleaseDecal( groundDecal );
	ReleaseDecal( buildRadiusDecal );
	ReleaseDecal( powerCircleDecal );
	// The back link is cut only if it still points here. A building that has since been given
	// another image keeps that one.
	if ( building != nullptr && building->visualBuilding == this ) {
		building->visualBuilding = nullptr;
	}
	building = nullptr;
	buildingType = seenState = owner = -1;
	seen = false;
	position.Set( 0.0f, 0.0f, 0.0f );
	orientation = Q_Quaternion();
}

/*
================
VisualBuilding::InitModel

A model that does not load leaves the image without one: it is then simply not drawn.
================
*/
void VisualBuilding::InitModel() {
	// Frees the former model first, so calling this again for a new resource does not leak the old
	// one.
	ReleaseModel();
	if ( modelResource == -1 || g_VisualModelServices.createModel == nullptr ) {
		return;
	}
	model = g_VisualModelServices.createModel( modelResource, 0, false );
	if ( model != nullptr ) {
		model->SetScale( GetScale() );
	}
}

void VisualBuilding::ReleaseModel() {
	if ( model != nullptr && g_VisualModelServices.releaseModel != nullptr ) {
		g_VisualModelServices.releaseModel( model );
	}
	model = nullptr;
}

/*
================
VisualBuilding::SetScale
================
*/
void VisualBuilding::SetScale( const Q_Vector &v ) {
	// Update calls this each visible frame, so an unchanged scale must return before the culler
	// and model are touched.
	if ( v.x == scale.x && v.y == scale.y && v.z == scale.z ) {
		return;
	}
	StoreScale( v );
	UpdateCullingCell();
	// The model gets GetScale() rather than v, the same value InitModel uses for a new model.
	if ( model != nullptr ) {
		model->SetScale( GetScale() );
	}
}

/*
================
VisualBuilding::SetScaleModifier
================
*/
void VisualBuilding::SetScaleModifier( const Q_Vector &v ) {
	if ( v.x == scaleModifier.x && v.y == scaleModifier.y && v.z == scaleModifier.z ) {
		return;
	}
	StoreScaleModifier( v );
	UpdateCullingCell();
	if ( model != nullptr ) {
		model->SetScale( GetScale() );
	}
	// The power circle is left out here and when it is created, so its size follows from the power
	// radius alone.
	if ( g_BuildingDrawServices.setDecalScaleModifier != nullptr ) {
		if ( groundDecal != 0 ) {
			g_BuildingDrawServices.setDecalScaleModifier( groundDecal, v );
		}
		if ( buildRadiusDecal != 0 ) {
			g_BuildingDrawServices.setDecalScaleModifier( buildRadiusDecal, v );
		}
	}
}

/*
================
VisualBuilding::UpdateCullingCell
================
*/
void VisualBuilding::UpdateCullingCell() {
	// A culling cell of -1 means the image is not filed in the culler, and then there is nothing
	// to move.
	if ( cullingCell != -1 ) {
		g_ObjectVisibilityCuller.MoveObject( this );
	}
}

void VisualBuilding::AddToCuller() {
	// The cell test keeps the image from being filed twice. Before the culler is set up the image
	// simply stays unfiled.
	if ( cullingCell == -1 && g_ObjectVisibilityCuller.IsInitialised() ) {
		g_ObjectVisibilityCuller.AddObject( this );
	}
}

void VisualBuilding::RemoveFromCuller() {
	if ( cullingCell != -1 ) {
		g_ObjectVisibilityCuller.RemoveObject( this );
		cullingCell = -1;
	}
}

/*
================
VisualBuilding::IsVisibleToLocalPlayer
================
*/
bool VisualBuilding::IsVisibleToLocalPlayer() const {
	const int32_t local = LocalSlot();
	// The test for -1 matters when there is no local slot either: an image without owner must not
	// pass as the player's own.
	if ( owner != -1 && owner == local ) {
		return true;
	}
	// The service, when set, decides alone; the fog of war is asked only without it, and with
	// neither everything is visible.
	if ( g_BuildingDrawServices.isPointVisible != nullptr ) {
		return g_BuildingDrawServices.isPointVisible( position.x, position.y );
	}
	if ( g_FogOfWar.IsInitialised() ) {
		return g_FogOfWar.IsPointVisible( local, position.x, position.y );
	}
	return true;
}

/*
================
VisualBuilding::SetPosition
================
*/
void VisualBuilding::SetPosition( const Q_Vector &p ) {
	// Works on a copy so that x and y can be clamped to the world while z passes through. With a
	// world width of 512, x = 600 becomes 512 and x = -3 becomes 0. A missing size service leaves
	// its axis unclamped.
	Q_Vector q( p.x, p.y, p.z );
	if ( g_BuildingServices.getWorldWidth != nullptr ) {
		const float w = g_BuildingServices.getWorldWidth();
		q.x = q.x < 0.0f ? 0.0f : ( q.x > w ? w : q.x );
	}
	if ( g_BuildingServices.getWorldHeight != nullptr ) {
		const float h = g_BuildingServices.getWorldHeight();
		q.y = q.y < 0.0f ? 0.0f : ( q.y > h ? h : q.y );
	}
	position.Set( q.x, q.y, q.z );
	// Decals and culling cell both depend on the stored position, so they follow after it is set.
	PlaceDecals();
	UpdateCullingCell();
}

/*
================
VisualBuilding::SetOrientation
================
*/
void VisualBuilding::SetOrientation( const Q_Quaternion &q ) {
	StoreOrientation( q );
	PlaceDecals();
}

// 2 pi less the heading of the turned forward axis.
float VisualBuilding::GetDecalRotation() const {
	// An unturned image has forward (0, 1, 0), whose heading is pi/2, so the result is 3 pi/2,
	// about 4.71. Since atan2 gives -pi to pi, the result lies between pi and 3 pi and is not
	// wrapped below 2 pi.
	Q_Vector forward( 0.0f, 1.0f, 0.0f );
	orientation.RotateVector( forward );
	return kTwoPi - std::atan2( forward.y, forward.x );
}

void VisualBuilding::PlaceDecals() const {
	if ( g_BuildingDrawServices.placeDecal == nullptr ) {
		return;
	}
	const float r = GetDecalRotation();
	// Ids that no longer resolve are skipped but not zeroed, as this method is const;
	// ResolveDecals does the zeroing.
	for ( uint32_t d : { groundDecal, buildRadiusDecal, powerCircleDecal } ) {
		if ( DecalResolves( d ) ) {
			g_BuildingDrawServices.placeDecal( d, position, r );
		}
	}
}

void VisualBuilding::ResolveDecals() {
	// Iterates over addresses so that the members themselves are cleared. An id that stopped
	// resolving is forgotten without a release call.
	for ( uint32_t *d : { &groundDecal, &buildRadiusDecal, &powerCircleDecal } ) {
		if ( *d != 0 && !DecalResolves( *d ) ) {
			*d = 0;
		}
	}
}

/*
================
VisualBuilding::CreateGroundDecal
================
*/
void VisualBuilding::CreateGroundDecal( uint32_t frameTime ) {
	ReleaseDecal( groundDecal );
	// A type of -1, from the service or for want of one, means this building type has no ground
	// decal, and the id stays 0 after the release above.
	const int32_t type = g_BuildingDrawServices.getGroundDecalType != nullptr ? g_BuildingDrawServices.getGroundDecalType( buildingType ) : -1;
	if ( type == -1 || g_BuildingDrawServices.createDecal == nullptr ) {
		return;
	}
	groundDecal = g_BuildingDrawServices.createDecal( type, frameTime, 0, type );
	if ( groundDecal != 0 && g_BuildingDrawServices.setDecalScaleModifier != nullptr ) {
		g_BuildingDrawServices.setDecalScaleModifier( groundDecal, scaleModifier );
	}
	PlaceDecals();
}

/*
================
VisualBuilding::CreateBuildRadiusDecal
================
*/
void VisualBuilding::CreateBuildRadiusDecal( uint32_t frameTime ) {
	ReleaseDecal( buildRadiusDecal );
	const BuildingTypeRecord *row = building != nullptr ? building->GetTypeRecord() : nullptr;
	const float				  r = row != nullptr ? BuildingTypeValue::BuildRadius( *row ) : 0.0f;
	int32_t					  types[3];
	// Only the local player's own buildings with a positive radius get this decal. Writing the
	// test as !( r > 0 ) also turns away a NaN. LocalSideDecalTypes must run before types[0] is
	// read, which the order of the conditions ensures.
	if ( owner == -1 || owner != LocalSlot() || !( r > 0.0f ) || !LocalSideDecalTypes( types ) || types[0] == -1 ||
		 g_BuildingDrawServices.createDecal == nullptr ) {
		return;
	}
	buildRadiusDecal = g_BuildingDrawServices.createDecal( types[0], frameTime, 1, types[0] );
	if ( buildRadiusDecal == 0 ) {
		return;
	}
	if ( g_BuildingDrawServices.setDecalScaleModifier != nullptr ) {
		g_BuildingDrawServices.setDecalScaleModifier( buildRadiusDecal, scaleModifier );
	}
	if ( g_BuildingDrawServices.setDecalColor != nullptr ) {
		g_BuildingDrawServices.setDecalColor( buildRadiusDecal, Q_Color( 0.5f, 1.0f, 0.5f, 1.0f ) );
	}
	if ( g_BuildingDrawServices.setDecalAlpha != nullptr ) {
		g_BuildingDrawServices.setDecalAlpha( buildRadiusDecal, 0.3f );
	}
	if ( g_BuildingDrawServices.resizeDecal != nullptr ) {
		// The decal is sized by its full width, so a radius of 20 gives 40 by 40.
		g_BuildingDrawServices.resizeDecal( buildRadiusDecal, 2.0f * r, 2.0f * r );
	}
	// Starts hidden; Update shows it while the manager has build radii switched on.
	ShowDecal( buildRadiusDecal, false );
	PlaceDecals();
}

/*
================
VisualBuilding::CreatePowerCircleDecal

Made with the side's power-circle type and the look and timing of its look type.
================
*/
void VisualBuilding::CreatePowerCircleDecal( uint32_t frameTime ) {
	ReleaseDecal( powerCircleDecal );
	int32_t types[3];
	// Unlike the build radius there is no owner test: any building with a power radius gets a
	// circle, in the type of the local player's side.
	if ( !LocalSideDecalTypes( types ) || types[1] == -1 || building == nullptr || g_BuildingDrawServices.createDecal == nullptr ) {
		return;
	}
	const float r = building->GetPlaceOfPowerRadius();
	if ( !( r > 0.0f ) ) {
		return;
	}
	powerCircleDecal = g_BuildingDrawServices.createDecal( types[1], frameTime, 0, types[2] );
	if ( powerCircleDecal == 0 ) {
		return;
	}
	if ( g_BuildingDrawServices.setDecalAlpha != nullptr ) {
		// A starting value only: when the image is visible, Update replaces it with the building's
		// highlight.
		g_BuildingDrawServices.setDecalAlpha( powerCircleDecal, 0.3f );
	}
	if ( g_BuildingDrawServices.resizeDecal != nullptr ) {
		g_BuildingDrawServices.resizeDecal( powerCircleDecal, 2.0f * r, 2.0f * r );
	}
	ShowDecal( powerCircleDecal, false );
	PlaceDecals();
}

/*
================
VisualBuilding::SetPowerCircleShown
================
*/
void VisualBuilding::SetPowerCircleShown( bool shown ) {
	// A stale id is forgotten before use, so showDecal is not called with a decal that no longer
	// resolves.
	if ( powerCircleDecal != 0 && !DecalResolves( powerCircleDecal ) ) {
		powerCircleDecal = 0;
	}
	ShowDecal( powerCircleDecal, shown );
}

/*
================
VisualBuilding::SetBuildRadiusDecalShown
================
*/
void VisualBuilding::SetBuildRadiusDecalShown( bool shown ) {
	if ( buildRadiusDecal != 0 && !DecalResolves( buildRadiusDecal ) ) {
		buildRadiusDecal = 0;
	}
	ShowDecal( buildRadiusDecal, shown );
}

/*
================
VisualBuilding::RefreshPowerCircle
================
*/
void VisualBuilding::RefreshPowerCircle() {
	// For when the power radius changes after creation: it resizes the existing circle and never
	// makes one.
	if ( building == nullptr || !DecalResolves( powerCircleDecal ) || g_BuildingDrawServices.resizeDecal == nullptr ) {
		return;
	}
	const float r = building->GetPlaceOfPowerRadius();
	g_BuildingDrawServices.resizeDecal( powerCircleDecal, 2.0f * r, 2.0f * r );
}

/*
================
VisualBuilding::DropFogDecals
================
*/
void VisualBuilding::DropFogDecals() {
	// Tells Update to make the ground decal again when the image is next seen for the first time.
	// The power circle is kept.
	decalsDropped = true;
	ReleaseDecal( groundDecal );
	ReleaseDecal( buildRadiusDecal );
}

/*
================
VisualBuilding::Morph
================
*/
void VisualBuilding::Morph( int32_t newType, int32_t newOwner, uint32_t frameTime ) {
	// The building must already have its new type when this is called, since the model resource
	// comes from its type record and not from newType. The running animation is kept for the new
	// model, and the power circle decal stays.
	const int32_t animation = modelAnimation;
	RemoveFromCuller();
	// Must come before InitModel, which gives the new model its scale.
	StoreScaleModifier( Q_Vector( 1.0f, 1.0f, 1.0f, 1.0f ) );
	ReleaseModel();
	ReleaseDecal( groundDecal );
	ReleaseDecal( buildRadiusDecal );
	buildingType = newType;
	owner = newOwner;
	modelResource = building != nullptr && building->GetTypeRecord() != nullptr ? BuildingTypeValue::ModelResource( *building->GetTypeRecord() ) : -1;
	InitModel();
	// The extents are replaced while the image is out of the culler, so AddToCuller files it with
	// the new ones.
	if ( building != nullptr ) {
		extents.CopyFrom( building->extents );
		cullingExtents.CopyFrom( building->cullingExtents );
	}
	CopyFootprint();
	AddToCuller();
	modelAnimation = animation;
	modelProgress = 0.0f;
	modelPaused = false;
	if ( model != nullptr && animation != -1 ) {
		model->PlayAnimation( animation, frameTime, true );
		model->SyncAnimation( animation, -1, frameTime, 0.0f, true );
		// As in Init, the model is held at 0 until CopyAnimation finds a difference. A building
		// playing at 0.4 differs in both progress and pause, so the next copy moves the model
		// there and runs it.
		modelPaused = true;
	}
	CreateGroundDecal( frameTime );
	CreateBuildRadiusDecal( frameTime );
}

/*
================
VisualBuilding::StartFlash
================
*/
void VisualBuilding::StartFlash( uint32_t periodMs, const Q_Color &colour, uint32_t count, float intensity, uint32_t gameTime ) {
	flashColor = colour;
	flashCount = count;
	flashPeriod = periodMs;
	flashStart = gameTime;
	// Intensity is the depth of the dimming: 0.6 gives a minimum of 0.4. The clamp keeps the
	// minimum from 0.1 to 1, so intensity 1 still leaves 0.1.
	float m = 1.0f - intensity;
	flashMinimum = m < 0.1f ? 0.1f : ( m > 1.0f ? 1.0f : m );
}

/*
================
VisualBuilding::AdvanceFlash

Each flash dims from 1 to the minimum and back within one period.
================
*/
void VisualBuilding::AdvanceFlash( uint32_t now ) {
	if ( flashCount == 0 ) {
		return;
	}
	uint32_t e = GameClock::TimeDifference( flashStart, now );
	// At most one period is used up per call. The start moves on by a whole period rather than to
	// now, so the remainder carries over and the flashes keep their rhythm.
	if ( e > flashPeriod ) {
		e -= flashPeriod;
		flashStart += flashPeriod;
		flashCount--;
		if ( flashCount == 0 ) {
			flashLevel = 1.0f;
			return;
		}
	}
	// Worked with a period of 1000 and a minimum of 0.4: at 250 ms l is 0.5 and the level 0.7, at
	// 500 ms l is 1 and the level 0.4, and at 750 ms l folds from 1.5 back to 0.5, giving 0.7
	// again. A zero period gives level 1 instead of a division by zero.
	float l = flashPeriod != 0 ? static_cast<float>( e ) / ( 0.5f * static_cast<float>( flashPeriod ) ) : 0.0f;
	if ( l > 1.0f ) {
		l = 2.0f - l;
	}
	l = 1.0f - l;
	const float m = flashMinimum;
	float		level = m + ( 1.0f - m ) * l;
	flashLevel = level < m ? m : ( level > 1.0f ? 1.0f : level );
}

void VisualBuilding::SetModelTransform( uint32_t frameTime ) {
	if ( model != nullptr ) {
		model->SetTransform( frameTime, Q_Matrix( position, orientation ) );
	}
}

/*
================
VisualBuilding::CopyAnimation

The seen state is learnt only with an animation change.
================
*/
void VisualBuilding::CopyAnimation( uint32_t frameTime ) {
	// Update does not reach this for a fogged image unless it was last seen destroyed, which is
	// what freezes the remembered animation.
	if ( building == nullptr ) {
		return;
	}
	const int32_t animation = building->GetCurrentAnimation();
	// a paused or stopped animation holds the model; a playing one runs it
	const bool	  paused = building->IsAnimationPaused() || !building->IsAnimationPlaying();
	float		  progress = building->GetAnimationProgress();
	progress = progress < 0.0f ? 0.0f : ( progress > 1.0f ? 1.0f : progress );
	if ( animation != modelAnimation ) {
		seenState = building->GetState();
		RemoveFromCuller();
		modelAnimation = animation;
		if ( model != nullptr ) {
			model->PlayAnimation( animation, frameTime, true );
		}
		// Stored before the comparison further down, so a change of animation syncs the model once
		// and not twice.
		modelProgress = progress;
		modelPaused = paused;
		if ( model != nullptr ) {
			model->SyncAnimation( animation, -1, frameTime, progress, paused );
		}
		AddToCuller();
	}
	// resuming plays on from the building's position
	if ( progress != modelProgress || paused != modelPaused ) {
		modelProgress = progress;
		modelPaused = paused;
		if ( model != nullptr ) {
			model->SyncAnimation( animation, -1, frameTime, progress, paused );
		}
	}
}

/*
================
VisualBuilding::Update
================
*/
bool VisualBuilding::Update( uint32_t frameTime ) {
	AdvanceFlash( frameTime );
	// Runs ahead of the decal calls below, so they work with ids that resolve or are 0.
	ResolveDecals();
	fade = building != nullptr ? building->GetFadeAlpha( frameTime ) : 1.0f;
	if ( fadingIn ) {
		// The reveal fade replaces the building's own: 300 ms into the 1200 ms it is 0.25. Draw
		// later uses the smaller of the two.
		if ( fadeInStart + FADE_IN_MS > frameTime ) {
			fade = static_cast<float>( frameTime - fadeInStart ) / static_cast<float>( FADE_IN_MS );
		} else {
			fadingIn = false;
			fade = 1.0f;
		}
	}
	const bool inView = g_VisualBuildingManager.IsInView( this );
	if ( !IsVisibleToLocalPlayer() ) {
		// Under fog a never seen image shows nothing, while a seen one keeps its ground decal. An
		// image last seen as destroyed carries on below, so its fade-out can finish under fog.
		if ( !seen ) {
			ShowDecal( groundDecal, false );
			return true;
		}
		ShowDecal( groundDecal, true );
		if ( inView ) {
			fade = 0.0f;
			SetModelTransform( frameTime );
		}
		if ( seenState != Building::STATE_DESTROYED ) {
			return true;
		}
	}
	// Reached only when the place is visible or the image was last seen destroyed, so a remembered
	// building stays until then. The index entry goes before the release, and after false the
	// caller must not go on using the image.
	if ( building == nullptr ) {
		if ( HasProximityEntry() ) {
			g_VisualBuildingProximityIndex.Remove( this );
		}
		g_VisualBuildingManager.Release( this );
		return false;
	}
	if ( !seen ) {
		if ( decalsDropped && groundDecal == 0 ) {
			CreateGroundDecal( frameTime );
		}
		seen = true;
		decalsDropped = false;
		// The first visible frame starts the fade at 0. The flag is not cleared here, so an image
		// set back to unseen fades in again.
		if ( fadeInOnReveal ) {
			fadingIn = true;
			fadeInStart = frameTime;
			fade = 0.0f;
		}
	}
	ShowDecal( groundDecal, true );
	ShowDecal( buildRadiusDecal, g_VisualBuildingManager.IsBuildRadiusShown() && !building->IsDead() && owner == LocalSlot() );
	if ( powerCircleDecal != 0 ) {
		if ( g_BuildingDrawServices.setDecalAlpha != nullptr ) {
			g_BuildingDrawServices.setDecalAlpha( powerCircleDecal, building->highlight );
		}
		ShowDecal( powerCircleDecal, true );
	}
	SetScale( building->scale );
	// The transform is written only for images in view, but the animation is copied regardless, so
	// the seen state keeps up off screen.
	if ( inView ) {
		SetModelTransform( frameTime );
	}
	CopyAnimation( frameTime );
	return true;
}

/*
================
VisualBuilding::NeedsTranslucentPass
================
*/
bool VisualBuilding::NeedsTranslucentPass() const {
	if ( !seen ) {
		return false;
	}
	if ( fadingIn || seenState == Building::STATE_DESTROYED ) {
		return true;
	}
	if ( g_BuildingDrawServices.isAlwaysTranslucent != nullptr && g_BuildingDrawServices.isAlwaysTranslucent( buildingType ) ) {
		return true;
	}
	if ( building == nullptr ) {
		return false;
	}
	if ( building->GetFadeAlpha( g_VisualBuildingManager.GetFrameTime() ) == 1.0f ) {
		return false;
	}
	// Under fog a fade counts only while the building's state is still the one last seen;
	// otherwise the image stays opaque and does not give away a change.
	if ( IsVisibleToLocalPlayer() ) {
		return true;
	}
	return seenState == building->GetState();
}

/*
================
VisualBuilding::Draw
================
*/
void VisualBuilding::Draw( bool translucent, const Q_Material *materialOverride ) {
	if ( !seen ) {
		return;
	}
	float shade = g_BuildingDrawServices.getShadeAt != nullptr ? g_BuildingDrawServices.getShadeAt( position.x, position.y ) : 1.0f;
	float weather[4];
	ComputeWeatherShade( weather );
	const Q_Color weatherColor( weather[0], weather[1], weather[2], 1.0f );
	const bool	  flashing = flashCount != 0;
	if ( translucent ) {
		float a = 1.0f;
		// A fogged image is drawn at full alpha, whatever its building does now, unless it was
		// last seen destroyed.
		if ( building != nullptr && ( IsVisibleToLocalPlayer() || seenState == Building::STATE_DESTROYED ) ) {
			a = building->GetFadeAlpha( g_VisualBuildingManager.GetFrameTime() );
		}
		if ( fadingIn && fade < a ) {
			a = fade;
		}
		// A flash overrides both fades: with a building alpha of 0.8 and a reveal fade of 0.5 the
		// result is 0.5, but while flashing it is flashLevel.
		if ( flashing ) {
			a = flashLevel;
		}
		if ( groundDecal != 0 && g_BuildingDrawServices.setDecalAlpha != nullptr ) {
			g_BuildingDrawServices.setDecalAlpha( groundDecal, a );
		}
		drawnAlpha = a;
		drawnDiffuse = Q_Color( 1.0f, 1.0f, 1.0f, a );
	} else if ( flashing ) {
		drawnAlpha = 1.0f;
		drawnDiffuse = flashColor;
		if ( model != nullptr ) {
			model->SetTintColor( flashColor );
		}
	} else {
		drawnAlpha = 1.0f;
		drawnDiffuse = weatherColor;
	}
	// The owner's tint is set again on each draw without a flash, which also removes the flash
	// colour once the count reaches 0.
	if ( !flashing && model != nullptr ) {
		model->SetTintColor( OwnerColor( owner ) );
	}
	shade = shade < 0.0f ? 0.0f : ( shade > 1.0f ? 1.0f : shade );
	drawnLight = shade;
	if ( model != nullptr ) {
		model->SetDiffuseColor( drawnDiffuse );
		model->SetFogBrightness( shade );
		model->Draw( materialOverride );
	}
}

/*
================
VisualBuilding::CopyFootprint

The building's footprint in its own frame: the image keeps it after the building is gone.
================
*/
void VisualBuilding::CopyFootprint() {
	// Stored untransformed, so moving or turning the image needs no new copy. Without a building
	// or footprint point the box is cleared and hasFootprint stays false.
	hasFootprint = building != nullptr && building->GetAttachmentPointTransform( Building::POINT_FOOTPRINT, 0, footprint );
	if ( !hasFootprint ) {
		footprint.Clear();
	}
}

bool VisualBuilding::GetFootprintWorldBox( Q_OrientedBox &out ) const {
	if ( !hasFootprint ) {
		return false;
	}
	out = footprint;
	// The centre is turned before it is moved, since it is relative to the building's origin. A
	// half turn about z with centre (2, 0, 0) and position (10, 5, 0) gives (8, 5, 0).
	Q_Vector c = footprint.center;
	orientation.RotateVector( c );
	out.center = Q_Vector( c.x + position.x, c.y + position.y, c.z + position.z, 1.0f );
	out.orientation = orientation;
	return true;
}

/*
================
VisualBuilding::HitTestRay

Boxes sunk more than 0.5 below the ground and destroyed images are never hit.
================
*/
bool VisualBuilding::HitTestRay( const Q_Ray &ray ) const {
	if ( seenState == Building::STATE_DESTROYED || model == nullptr ) {
		return false;
	}
	const Q_Matrix world( position, orientation );
	const Q_Vector s = GetScale();
	const uint32_t count = model->CountCollisionBoxes( 1 );
	for ( uint32_t i = 0; i < count; i++ ) {
		Q_OrientedBox box;
		if ( !model->GetCollisionBox( 1, i, box ) ) {
			continue;
		}
		// The box is scaled in the model's frame first and only then moved into the world; the
		// ground test below needs the world centre.
		box.Scale( s );
		box.Transform( world );
		const float ground = g_BuildingServices.getTerrainHeight != nullptr ? g_BuildingServices.getTerrainHeight( box.center.x, box.center.y ) : 0.0f;
		// With ground at 10 a box whose top is at 9 is skipped, since 9.5 > 9, while one with its
		// top at 9.5 is still tested. Without a terrain service the ground counts as 0.
		if ( ground - 0.5f > box.center.z + box.extents.z ) {
			continue;
		}
		if ( box.TestRay( ray.origin, ray.direction, false ) ) {
			return true;
		}
	}
	return false;
}
