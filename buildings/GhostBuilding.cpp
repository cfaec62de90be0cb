/*
 * Runs the life of one ghost, the model and ground decal shown at a spot where a player's builders
 * hold a construct or warpost order. Init takes the handle, places the ghost on the terrain and
 * enters it in the visibility culler, and Release undoes all of that. UpdateState moves it from
 * claimed to unclaimed, fading and expired by matching the owner's builder orders against its
 * place and type. UpdateVisuals then advances the flash and the model's transform, and Draw turns
 * state and flash into tint and alpha. The draw, model and builder-order services may be unset,
 * and each step then skips its call or uses a fallback.
 */
#include "buildings/GhostBuilding.h"

#include <cmath>
#include <initializer_list>

#include "app/GameClock.h"
#include "base/Q_Matrix.h"
#include "base/Q_Ray.h"
#include "buildings/BuildingServices.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/GhostBuildingManager.h"
#include "buildings/VisualBuilding.h"
#include "orders/UnitOrder.h"
#include "orders/UnitState.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/PlayerManager.h"
#include "world/VisualModel.h"
#include "world/VisualModelInstance.h"

GhostBuildingServices g_GhostBuildingServices;

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kSamePlace = 1e-8f;

Q_Color PlayerColor( int32_t slot ) {
	const Player *p = g_PlayerManager.GetPlayer( slot );
	return p != nullptr ? p->color : Q_Color( 1.0f, 1.0f, 1.0f, 1.0f );
}

// Handle 0 never resolves. Without a resolver installed, a non-zero handle counts as live.
bool DecalResolves( uint32_t decal ) {
	return decal != 0 && ( g_BuildingDrawServices.resolveDecal == nullptr || g_BuildingDrawServices.resolveDecal( decal ) );
}

} // namespace

// The construct and warpost orders of the owner's living builders.
void WalkBuilderOrders( int32_t owner, bool ( *visit )( const GhostClaim &, void * ), void *context ) {
	Unit *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( owner, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( owner, &it ) ) {
		UnitState *s = GetUnitState( u );
		if ( s == nullptr || s->IsDead() || s->IsIncapacitated() || !u->IsWorkerType() ) {
			continue;
		}
		for ( int32_t orderType : { GhostBuilding::ORDER_CONSTRUCT_BUILDING, GhostBuilding::ORDER_PLACE_WARPOST } ) {
			Q_List<UnitOrder>::Node *n = nullptr;
			for ( UnitOrder *o = s->FindFirstOrderOfType( orderType, &n ); o != nullptr; o = s->FindNextOrderOfType( orderType, &n ) ) {
				Q_Vector at;
				o->GetDataMatrix().GetTranslation( at );
				// A warpost order carries no building type here, so the claim gets -1 and Claims
				// compares the ghost's own type instead.
				const GhostClaim claim = { orderType, orderType == GhostBuilding::ORDER_CONSTRUCT_BUILDING ? o->GetDataBuildingType() : -1,
										   at.x, at.y };
				// A visitor that returns true ends the whole walk, not only this unit's orders.
				if ( visit( claim, context ) ) {
					return;
				}
			}
		}
	}
}


/*
================
GhostBuilding::GhostBuilding
================
*/
GhostBuilding::GhostBuilding() : model( nullptr ), decal( 0 ) {
	// Reset leaves model and decal alone, so the initialiser list has to clear them.
	Reset();
}

GhostBuilding::~GhostBuilding() {
	ReleaseModel();
}

/*
================
GhostBuilding::Reset
================
*/
void GhostBuilding::Reset() {
	type = -1;
	typeRecord = nullptr;
	owner = -1;
	// Any non-zero hint keeps UpdateState from looking at orders.
	hint = 0xFFFFFFFFu;
	state = STATE_FREE;
	flashCount = 0;
	flashColor = Q_Color( 1.0f, 1.0f, 1.0f, 1.0f );
	flashPeriod = flashStart = 0;
	flashLevel = 0.0f;
	fadeStart = unclaimedSince = 0;
	drawnAlpha = 0.0f;
}

/*
================
GhostBuilding::Release
================
*/
void GhostBuilding::Release() {
	// Each step is guarded, so a second Release, or the one at the start of Init, does no harm.
	// Reset comes last because it clears only plain fields and would not give back the culler
	// entry, handle, model or decal.
	if ( cullingCell != -1 ) {
		g_ObjectVisibilityCuller.RemoveObject( this );
		cullingCell = -1;
	}
	if ( !IsReleased() ) {
		ReleaseHandle();
	}
	ReleaseModel();
	if ( decal != 0 && g_BuildingDrawServices.releaseDecal != nullptr ) {
		g_BuildingDrawServices.releaseDecal( decal );
	}
	decal = 0;
	position.Set( 0.0f, 0.0f, 0.0f );
	orientation = Q_Quaternion();
	Reset();
}

void GhostBuilding::ReleaseModel() {
	if ( model != nullptr && g_VisualModelServices.releaseModel != nullptr ) {
		g_VisualModelServices.releaseModel( model );
	}
	model = nullptr;
}

/*
================
GhostBuilding::Init
================
*/
bool GhostBuilding::Init( int32_t newType, int32_t newOwner, const Q_Vector &where, const Q_Quaternion &rotation, uint32_t newHint ) {
	// Whatever an earlier use left behind goes first. The result is true even when no model or
	// decal could be made.
	Release();
	ActivateHandle();
	type = newType;
	hint = newHint;
	owner = newOwner;
	state = STATE_CLAIMED;
	typeRecord = BuildingTypeRow( type );
	// InitModel hangs the cloths from position and orientation, so both are stored before it runs,
	// although position is set again below.
	position.Set( where.x, where.y, where.z );
	StoreOrientation( rotation );
	InitModel();
	if ( model != nullptr ) {
		Q_OrientedBox box;
		// Box set 0 gives the extents and set 2 the culling extents; HitTest uses set 1. A box the
		// model lacks leaves its extents unassigned here.
		if ( model->GetCollisionBox( 0, 0, box ) ) {
			extents.Set( box.extents.x, box.extents.y, box.extents.z );
		}
		if ( model->GetCollisionBox( 2, 0, box ) ) {
			cullingExtents.Set( box.extents.x, box.extents.y, box.extents.z );
		}
	}
	// The point is clamped to the world: with a width of 100, x = -3 becomes 0 and x = 120 becomes
	// 100. The caller's z is replaced by the terrain height at the clamped point, or by 0 without
	// a terrain service.
	float x = position.x, y = position.y;
	if ( g_BuildingServices.getWorldWidth != nullptr ) {
		const float w = g_BuildingServices.getWorldWidth();
		x = x < 0.0f ? 0.0f : ( x > w ? w : x );
	}
	if ( g_BuildingServices.getWorldHeight != nullptr ) {
		const float h = g_BuildingServices.getWorldHeight();
		y = y < 0.0f ? 0.0f : ( y > h ? h : y );
	}
	const float z = g_BuildingServices.getTerrainHeight != nullptr ? g_BuildingServices.getTerrainHeight( x, y ) : 0.0f;
	position.Set( x, y, z );
	StoreOrientation( rotation );
	// Culler entry and decal come after the clamp, so both start from the final position.
	if ( g_ObjectVisibilityCuller.IsInitialised() ) {
		g_ObjectVisibilityCuller.AddObject( this );
	}
	CreateDecal();
	return true;
}

/*
================
GhostBuilding::InitModel

A model that does not load leaves the ghost without one: it is then not drawn.
================
*/
void GhostBuilding::InitModel() {
	ReleaseModel();
	const int32_t resource = typeRecord != nullptr ? BuildingTypeValue::ModelResource( *typeRecord ) : -1;
	if ( resource == -1 || g_VisualModelServices.createModel == nullptr ) {
		return;
	}
	model = g_VisualModelServices.createModel( resource, 0, false );
	if ( model == nullptr ) {
		return;
	}
	model->SetScale( GetScale() );
	model->SetTintColor( PlayerColor( owner ) );
	// the model's cloths hang from where the ghost stands, all of them shown
	if ( VisualModelInstance *drawn = dynamic_cast<VisualModelInstance *>( model ) ) {
		drawn->GetInstance().BuildClothAttachments( Q_Matrix( position, orientation ), 5000 );
		drawn->GetInstance().EnableAllClothAttachments( true, true );
	}
	model->PlayAnimation( 0, g_GameClock.GetGameTime(), true );
}

/*
================
GhostBuilding::CreateDecal
================
*/
void GhostBuilding::CreateDecal() {
	if ( decal != 0 && g_BuildingDrawServices.releaseDecal != nullptr ) {
		g_BuildingDrawServices.releaseDecal( decal );
	}
	decal = 0;
	const int32_t decalType = g_BuildingDrawServices.getGroundDecalType != nullptr ? g_BuildingDrawServices.getGroundDecalType( type ) : -1;
	if ( decalType == -1 || g_BuildingDrawServices.createDecal == nullptr ) {
		return;
	}
	decal = g_BuildingDrawServices.createDecal( decalType, g_GameClock.GetRenderTime(), 0, decalType );
	if ( decal == 0 ) {
		return;
	}
	if ( g_BuildingDrawServices.setDecalScaleModifier != nullptr ) {
		g_BuildingDrawServices.setDecalScaleModifier( decal, scaleModifier );
	}
	if ( g_BuildingDrawServices.placeDecal != nullptr ) {
		g_BuildingDrawServices.placeDecal( decal, position, GetYaw() );
	}
}

/*
================
GhostBuilding::SetScale
================
*/
void GhostBuilding::SetScale( const Q_Vector &v ) {
	// The decal takes only the scale modifier, so it needs no change here.
	StoreScale( v );
	UpdateCullingCell();
	if ( model != nullptr ) {
		model->SetScale( GetScale() );
	}
}

/*
================
GhostBuilding::SetScaleModifier
================
*/
void GhostBuilding::SetScaleModifier( const Q_Vector &v ) {
	StoreScaleModifier( v );
	UpdateCullingCell();
	if ( model != nullptr ) {
		model->SetScale( GetScale() );
	}
	if ( decal != 0 && g_BuildingDrawServices.setDecalScaleModifier != nullptr ) {
		g_BuildingDrawServices.setDecalScaleModifier( decal, v );
	}
}

void GhostBuilding::UpdateCullingCell() {
	// A cell of -1 means the ghost is not in the culler and there is nothing to move.
	if ( cullingCell != -1 ) {
		g_ObjectVisibilityCuller.MoveObject( this );
	}
}

/*
================
GhostBuilding::GetYaw
================
*/
float GhostBuilding::GetYaw() const {
	Q_Vector forward( 0.0f, 1.0f, 0.0f );
	orientation.RotateVector( forward );
	// The result is not reduced to one turn: atan2 gives -pi to pi, so the yaw lies between pi and
	// 3 pi. An unrotated ghost faces +y, atan2 gives about 1.571, and the yaw is about 4.712.
	return kTwoPi - std::atan2( forward.y, forward.x );
}

/*
================
GhostBuilding::SetFlash
================
*/
void GhostBuilding::SetFlash( uint32_t periodMs, const Q_Color &colour, uint32_t count ) {
	// A running flash is not replaced; a new request is dropped until the count is back at 0. An
	// ENDLESS count is not run down by UpdateFlash.
	if ( flashCount != 0 ) {
		return;
	}
	flashColor = colour;
	flashCount = count;
	flashPeriod = periodMs;
	flashStart = g_GameClock.GetGameTime();
}

/*
================
GhostBuilding::UpdateFlash

A triangle wave from 0 up to 1 and back per period; at most one period is consumed per frame.
================
*/
void GhostBuilding::UpdateFlash( uint32_t frameTime ) {
	if ( flashCount == 0 ) {
		return;
	}
	uint32_t e = GameClock::TimeDifference( flashStart, frameTime );
	// With a period of 1000 started at 0, frame time 1250 leaves e = 250, moves the start to 1000
	// and uses up one flash.
	if ( e > flashPeriod ) {
		e -= flashPeriod;
		flashStart += flashPeriod;
		if ( flashCount != ENDLESS ) {
			flashCount--;
		}
		if ( flashCount == 0 ) {
			flashLevel = 1.0f;
			return;
		}
	}
	// For a period of 1000, e = 250 gives 0.5, and e = 750 gives 1.5, folded back to 0.5. After a
	// long frame e can still exceed a period: e = 2500 gives 5, folded to -3, which the clamp
	// below turns into 0. A zero period yields 0 instead of dividing by it.
	float l = flashPeriod != 0 ? static_cast<float>( e ) / ( static_cast<float>( flashPeriod ) * 0.5f ) : 0.0f;
	if ( l > 1.0f ) {
		l = 2.0f - l;
	}
	flashLevel = l < 0.0f ? 0.0f : ( l > 1.0f ? 1.0f : l );
}

/*
================
GhostBuilding::Claims
================
*/
bool GhostBuilding::Claims( const GhostClaim &claim ) const {
	const Q_Vector at( claim.x, claim.y, 0.0f );
	// Only x and y are compared, since the ghost's height comes from the terrain and the claim has
	// none.
	if ( !at.IsNear2D( position, kSamePlace ) ) {
		return false;
	}
	if ( claim.orderType == ORDER_CONSTRUCT_BUILDING ) {
		return claim.buildingType == type;
	}
	return claim.orderType == ORDER_PLACE_WARPOST && type == WARPOST_TYPE;
}

/*
================
GhostBuilding::IsClaimed
================
*/
bool GhostBuilding::IsClaimed() const {
	struct Search {
		const GhostBuilding *ghost;
		bool				 found;
	} search = { this, false };
	auto visit = []( const GhostClaim &claim, void *context ) {
		Search *s = static_cast<Search *>( context );
		// found is overwritten on each visit, so the walk must stop at the first match, or a later
		// order that does not match would erase it. A forEachBuilderOrder service has to honour
		// the returned true in the same way.
		s->found = s->ghost->Claims( claim );
		return s->found;
	};
	if ( g_GhostBuildingServices.forEachBuilderOrder != nullptr ) {
		g_GhostBuildingServices.forEachBuilderOrder( owner, visit, &search );
	} else {
		WalkBuilderOrders( owner, visit, &search );
	}
	return search.found;
}

/*
================
GhostBuilding::BeginFade
================
*/
void GhostBuilding::BeginFade( uint32_t now ) {
	// A repeated call does not restart a fade, and an expired ghost stays expired.
	if ( state == STATE_FADING || state == STATE_EXPIRED ) {
		return;
	}
	state = STATE_FADING;
	fadeStart = now;
}

/*
================
GhostBuilding::UpdateState
================
*/
void GhostBuilding::UpdateState( uint32_t now ) {
	if ( state == STATE_EXPIRED ) {
		return;
	}
	// Handled before the claims, so a new order cannot bring a fading ghost back.
	if ( state == STATE_FADING ) {
		if ( GameClock::TimeDifference( fadeStart, now ) >= FADE_MS ) {
			fadeStart = 0;
			state = STATE_EXPIRED;
		}
		return;
	}
	// A ghost with a non-zero hint skips the order check and does not start to fade from here.
	if ( hint != 0 ) {
		return;
	}
	if ( IsClaimed() ) {
		unclaimedSince = 0;
		state = STATE_CLAIMED;
	} else if ( state != STATE_UNCLAIMED ) {
		state = STATE_UNCLAIMED;
		unclaimedSince = now;
	} else if ( GameClock::TimeDifference( unclaimedSince, now ) > UNCLAIMED_MS ) {
		BeginFade( now );
	}
}

/*
================
GhostBuilding::UpdateVisuals
================
*/
void GhostBuilding::UpdateVisuals( uint32_t frameTime ) {
	UpdateFlash( frameTime );
	if ( DecalResolves( decal ) ) {
		if ( g_BuildingDrawServices.showDecal != nullptr ) {
			g_BuildingDrawServices.showDecal( decal, true );
		}
	} else {
		// The handle no longer resolves, so it is dropped without a release call.
		decal = 0;
	}
	if ( model != nullptr && g_GhostBuildingManager.IsMarkedInView( this ) ) {
		model->SetTransform( frameTime, Q_Matrix( position, orientation ) );
	}
}

/*
================
GhostBuilding::Draw
================
*/
void GhostBuilding::Draw( bool overlay, const Q_Material *material, uint32_t frameTime ) {
	if ( IsReleased() ) {
		return;
	}
	Q_Color tint = PlayerColor( owner );
	float	alpha = ALPHA;
	// A flash takes precedence over fading and expiry. The overlay pass pulses in the flash
	// colour, with alpha held at 0.01 or more, while the base pass keeps the owner's colour at
	// full ALPHA.
	if ( flashCount != 0 ) {
		if ( overlay ) {
			alpha = ALPHA * flashLevel;
			if ( alpha <= 0.01f ) {
				alpha = 0.01f;
			}
			tint = flashColor;
		}
	} else if ( state == STATE_EXPIRED ) {
		alpha = 0.0f;
	} else if ( state == STATE_FADING ) {
		// Halfway through FADE_MS f is 0.5, so the ghost is drawn at half of ALPHA. The clamp
		// covers a frame time past the end of the fade while the state is still fading.
		float f = 1.0f - static_cast<float>( GameClock::TimeDifference( fadeStart, frameTime ) ) / static_cast<float>( FADE_MS );
		f = f < 0.0f ? 0.0f : ( f > 1.0f ? 1.0f : f );
		alpha = ALPHA * f;
	}
	drawnAlpha = alpha;
	// Only the base pass sets the decal's alpha, so the overlay pulse does not reach it. This
	// stands before the model check so that a ghost without a model still fades its decal.
	if ( !overlay && decal != 0 ) {
		if ( !DecalResolves( decal ) ) {
			decal = 0;
		} else if ( g_BuildingDrawServices.setDecalAlpha != nullptr ) {
			g_BuildingDrawServices.setDecalAlpha( decal, alpha );
		}
	}
	if ( model == nullptr ) {
		return;
	}
	model->SetTintColor( tint );
	const float brightness = g_BuildingDrawServices.getShadeAt != nullptr ? g_BuildingDrawServices.getShadeAt( position.x, position.y ) : 1.0f;
	model->SetFogBrightness( brightness );
	model->SetDiffuseColor( Q_Color( 1.0f, 1.0f, 1.0f, alpha ) );
	model->Draw( material );
}

/*
================
GhostBuilding::HitTest
================
*/
bool GhostBuilding::HitTest( const Q_Ray &ray ) const {
	if ( model == nullptr ) {
		return false;
	}
	const Q_Matrix world( position, orientation );
	const uint32_t count = model->CountCollisionBoxes( 1 );
	for ( uint32_t i = 0; i < count; i++ ) {
		Q_OrientedBox box;
		if ( !model->GetCollisionBox( 1, i, box ) ) {
			continue;
		}
		// The box is scaled in model space before it is moved into the world; the other order
		// would apply the scale to a box already placed.
		box.Scale( GetScale() );
		box.Transform( world );
		if ( box.TestRay( ray.origin, ray.direction, false ) ) {
			return true;
		}
	}
	return false;
}
