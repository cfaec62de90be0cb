/*
 * Binds one engine effect to a world object, so that the culler can file it and it can trail a
 * unit or a projectile. Init stores the effect and files the object, and Reset undoes both; the
 * position, rotation, alpha and scale setters do nothing while no effect resolves. The attach and
 * follow setters store their value and run UpdateFollow at once, which rereads the target's
 * transform and passes it through SetPosition and SetRotation. A lost target is remembered in
 * targetLost until a new one is attached or Reset runs.
 */
#include "effects/EffectInstance.h"

#include "app/ObjectHandlePools.h"
#include "base/Q_Matrix.h"
#include "effects/ProjectileEngineAdapter.h"
#include "effects/Q_ProjectileSystem.h"
#include "terrain/Q_Terrain.h"
#include "units/ProjectileManager.h"
#include "units/Unit.h"
#include "world/Level.h"
#include "world/ObjectVisibilityCuller.h"

namespace {

constexpr float EDGE = 0.01f;

float Clamp01( float v ) {
	return v < 0.0f ? 0.0f : ( v > 1.0f ? 1.0f : v );
}

// Raised to the margin when below it, else lowered to the upper bound when above it.
float ClampInside( float v, float upper ) {
	// On a terrain 512 wide the upper bound is 511.99, so -3 becomes 0.01, 600 becomes 511.99 and
	// 100 stays.
	if ( v < EDGE ) {
		return EDGE;
	}
	return v > upper ? upper : v;
}

} // namespace

EffectInstance::EffectInstance()
	: type( -1 ), selfReleasing( 0 ), followedProjectile( -1 ), followOffset( 0.0f, 0.0f, 0.0f, 1.0f ), groundSnap( 0 ),
	  effect( nullptr ), groundGroup( 0 ), targetLost( 0 ) {
}

EffectInstance::~EffectInstance() {
	EffectInstance::Reset();
}

/*
================
EffectInstance::Init
================
*/
void EffectInstance::Init( int32_t effectType, HQEFFECT effectHandle, bool releasing, bool inGroundGroup ) {
	type = effectType;
	ActivateHandle();
	effect = effectHandle;
	selfReleasing = releasing ? 1 : 0;
	groundGroup = inGroundGroup ? 1 : 0;
	cullingExtents = Q_Vector( 5.0f, 5.0f, 5.0f, 1.0f );
	extents = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
	if ( !IsInCullingGrid() ) {
		g_ObjectVisibilityCuller.AddObject( this );
	}
}

/*
================
EffectInstance::Reset
================
*/
void EffectInstance::Reset() {
	if ( IsInCullingGrid() ) {
		g_ObjectVisibilityCuller.RemoveObject( this );
	}
	if ( !IsReleased() ) {
		ResetForReuse();
	}
	type = -1;
	effect = nullptr;
	followedUnit = ObjectHandle();
	followedProjectile = -1;
	groundSnap = 0;
	targetLost = 0;
	followOffset.x = followOffset.y = followOffset.z = 0.0f;
	followRotation.SetIdentity();
}

void EffectInstance::Start( uint32_t time ) {
	if ( Q_Effect *e = GetEffect() ) {
		e->Start( time );
	}
}

void EffectInstance::Kill( uint32_t time ) {
	if ( Q_Effect *e = GetEffect() ) {
		e->Stop( time );
	}
}

// A missing effect counts as finished, and in IsStopped as stopped, so an owner waiting for the
// end is not held up by it.
bool EffectInstance::IsFinished() const {
	const Q_Effect *e = GetEffect();
	return e == nullptr || e->IsFinished();
}

bool EffectInstance::IsStopped() const {
	const Q_Effect *e = GetEffect();
	return e == nullptr || !e->IsPlaying();
}

/*
================
EffectInstance::SetPosition
================
*/
void EffectInstance::SetPosition( const Q_Vector &v ) {
	Q_Effect *e = GetEffect();
	if ( e == nullptr ) {
		return;
	}
	Q_Vector	at = v;
	// Without a terrain the upper bounds are too large to matter, but the lower margin of 0.01
	// still applies to x and y.
	const float width = g_LevelTerrain != nullptr ? g_LevelTerrain->GetWorldWidth() - EDGE : 3.0e38f;
	const float depth = g_LevelTerrain != nullptr ? g_LevelTerrain->GetWorldHeight() - EDGE : 3.0e38f;
	at.x = ClampInside( at.x, width );
	at.y = ClampInside( at.y, depth );
	e->SetPosition( at );
	// The clamped point is stored, not the requested one, so the culler files the object where the
	// effect really is.
	position = at;
	UpdateCullingCell();
}

void EffectInstance::SetRotation( const Q_Quaternion &q ) {
	if ( Q_Effect *e = GetEffect() ) {
		StoreOrientation( q );
		e->SetOrientation( q );
	}
}

void EffectInstance::SetAlpha( float a ) {
	if ( Q_Effect *e = GetEffect() ) {
		e->SetAlpha( Clamp01( a ) );
	}
}

void EffectInstance::SetTintAlpha( float a ) {
	if ( Q_Effect *e = GetEffect() ) {
		e->SetTintAlpha( Clamp01( a ) );
	}
}

void EffectInstance::SetEffectScale( float s ) {
	Q_Effect *e = GetEffect();
	if ( e != nullptr && s > 0.0f ) {
		e->SetSizeScale( s );
	}
}

void EffectInstance::SetScale( const Q_Vector &v ) {
	Q_Effect *e = GetEffect();
	// Only z counts. Unlike SetEffectScale this also scales the effect's intervals; a z of zero or
	// less leaves both scales as they were.
	if ( e != nullptr && v.z > 0.0f ) {
		e->SetSizeScale( v.z );
		e->SetIntervalScale( v.z );
	}
}

void EffectInstance::UpdateCullingCell() {
	if ( IsInCullingGrid() ) {
		g_ObjectVisibilityCuller.MoveObject( this );
	}
}

/*
================
EffectInstance::AttachToObject
================
*/
void EffectInstance::AttachToObject( const BaseObject *object ) {
	// Either attach call drops the other kind of target. A null object counts as a target already
	// lost, so UpdateFollow returns false from then on.
	followedUnit = object != nullptr ? object->GetHandle() : ObjectHandle();
	followedProjectile = -1;
	targetLost = object == nullptr ? 1 : 0;
	UpdateFollow();
}

void EffectInstance::AttachToProjectile( int32_t projectile ) {
	followedProjectile = projectile;
	followedUnit = ObjectHandle();
	targetLost = 0;
	UpdateFollow();
}

void EffectInstance::SetFollowOffset( const Q_Vector &v ) {
	followOffset = v;
	UpdateFollow();
}

void EffectInstance::SetFollowRotation( const Q_Quaternion &q ) {
	followRotation = q;
	UpdateFollow();
}

void EffectInstance::ClearFollow() {
	followedUnit = ObjectHandle();
	followedProjectile = -1;
	groundSnap = 0;
}

/*
================
EffectInstance::UpdateFollow
================
*/
bool EffectInstance::UpdateFollow() {
	if ( GetEffect() == nullptr || targetLost != 0 ) {
		return false;
	}
	Q_Vector	 base;
	Q_Quaternion turn;
	if ( !followedUnit.IsNone() ) {
		const Unit *unit = GetUnitByHandle( followedUnit );
		if ( unit == nullptr ) {
			ClearFollow();
			// ClearFollow leaves targetLost alone, so the loss is recorded here; otherwise the
			// next call would find no target and return true.
			targetLost = 1;
			return false;
		}
		base = unit->renderPosition;
		turn = unit->renderOrientation;
	} else if ( followedProjectile != -1 ) {
		const Projectile   *slot = g_ProjectileManager.FindSlotByIndex( followedProjectile );
		const Q_Projectile *flying = slot != nullptr && slot->used != 0 ? FindSystemProjectile( slot->engine ) : nullptr;
		if ( flying == nullptr ) {
			ClearFollow();
			targetLost = 1;
			return false;
		}
		Q_Matrix m;
		flying->GetPresentationTransform( m );
		m.GetTranslation( base );
		turn = Q_Quaternion( m );
	} else {
		// Having no target is not a failure: the effect stays where it was placed and its owner
		// keeps it.
		return true;
	}
	Q_Vector at( base.x + followOffset.x, base.y + followOffset.y, base.z + followOffset.z, 1.0f );
	turn.Multiply( followRotation );
	if ( groundSnap != 0 && g_LevelTerrain != nullptr ) {
		// The ground height replaces z, offset included: base (10, 20, 5) with offset (1, 0, 2)
		// gives (11, 20, 7), and snapping then sets z to the terrain height at (11, 20).
		at.z = g_LevelTerrain->GetHeightAt( at.x, at.y );
	}
	SetPosition( at );
	SetRotation( turn );
	return true;
}
