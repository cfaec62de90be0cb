/*
 * Supplies the hooks a projectile engine calls at launch, in flight and at release, with the
 * weapon lookups and geometry they use. At launch the engine projectile is tied to its game slot,
 * from which the hit hooks later take damage, weapon and owner. Spatial queries hand a
 * ProjectileHitTest to callbacks that record the first accepted hit in it; the hit hook then sets
 * the projectile's hit flag and normal and passes the damage on. The behaviour objects hold no
 * data: what must last between steps lives in the projectile or its slot.
 */
#include "units/ProjectileBehaviors.h"

#include <cmath>

#include "app/ObjectHandlePools.h"
#include "base/Q_Math.h"
#include "database/DatLoader.h"
#include "terrain/Q_Terrain.h"
#include "units/AreaDamage.h"
#include "units/ProjectileEngine.h"
#include "units/ProjectileManager.h"
#include "units/ProjectileServices.h"
#include "units/Unit.h"
#include "units/UnitGround.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "units/UnitTypeFields.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"
#include "world/WorldModel.h"

/* ==== weapon row values ==== */

namespace ProjectileWeapon {

// The row may be null, and each accessor below turns that into a neutral value: -1 for an id, 0
// for a number, false for a switch. An unknown weapon therefore has no area, effect, piercing or
// chain falloff.
static const WeaponTypeRecord *Row( int32_t weapon ) {
	return DbRowChecked<WeaponTypeRecord>( 29, weapon );
}

bool Exists( int32_t weapon ) {
	return Row( weapon ) != nullptr;
}
int32_t Definition( int32_t weapon ) {
	const WeaponTypeRecord *r = Row( weapon );
	return r != nullptr ? r->field18 : -1;
}
int32_t AlternativeDefinition( int32_t weapon ) {
	const WeaponTypeRecord *r = Row( weapon );
	return r != nullptr ? r->field26 : -1;
}
float MinimumRange( int32_t weapon ) {
	const WeaponTypeRecord *r = Row( weapon );
	return r != nullptr ? r->field20 : 0.0f;
}
float MaximumRange( int32_t weapon ) {
	const WeaponTypeRecord *r = Row( weapon );
	return r != nullptr ? r->field21 : 0.0f;
}
float ChainFalloff( int32_t weapon ) {
	const WeaponTypeRecord *r = Row( weapon );
	return r != nullptr ? r->field27 : 0.0f;
}
int32_t PierceCount( int32_t weapon ) {
	const WeaponTypeRecord *r = Row( weapon );
	return r != nullptr ? r->field28 : 0;
}
bool ImpactEffectEnabled( int32_t weapon ) {
	const WeaponTypeRecord *r = Row( weapon );
	return r != nullptr && r->field29 > 0;
}
int32_t ImpactEffect( int32_t weapon ) {
	const WeaponTypeRecord *r = Row( weapon );
	return r != nullptr ? r->field25 : -1;
}
float AreaRadius( int32_t weapon ) {
	const WeaponTypeRecord *r = Row( weapon );
	return r != nullptr ? r->field30 : 0.0f;
}
bool AreaFalloff( int32_t weapon ) {
	const WeaponTypeRecord *r = Row( weapon );
	return r != nullptr && r->field31 != 0;
}
float AreaDamage( int32_t weapon ) {
	const WeaponTypeRecord *r = Row( weapon );
	return r != nullptr ? r->field8 : 0.0f;
}
// Takes a projectile definition, not a weapon. On false both outputs are left as they were, so the
// caller's earlier values stand.
bool Homing( int32_t definition, float &turnRate, float &range ) {
	const NameFourValueRecord *r = DbRowChecked<NameFourValueRecord>( 11, definition );
	if ( r == nullptr ) {
		return false;
	}
	turnRate = static_cast<float>( r->value1 );
	range = static_cast<float>( r->value2 );
	return true;
}

} // namespace ProjectileWeapon

/* ==== shared helpers ==== */

bool IsInsideProjectileMargin( float x, float y ) {
	return x >= PROJECTILE_MAP_MARGIN && x <= UnitMapWidth() - PROJECTILE_MAP_MARGIN && y >= PROJECTILE_MAP_MARGIN &&
		   y <= UnitMapHeight() - PROJECTILE_MAP_MARGIN;
}

// Kinds 0 and 4 share material 3. A kind outside 0 to 5 passes through unchanged.
int32_t TerrainKindToImpactMaterial( int32_t kind ) {
	switch ( kind ) {
		case 0:
			return 3;
		case 1:
			return 5;
		case 2:
			return 2;
		case 3:
			return 8;
		case 4:
			return 3;
		case 5:
			return 12;
		default:
			return kind;
	}
}

/*
================
ComputeHitNormal

Six planes through the coarse box's centre moved by its half extents; the nearest to the hit point wins, a later
one on a tie. The axis is turned by the hit object's orientation.
================
*/
void ComputeHitNormal( const ProjectileHitTest &test, Q_Vector &out ) {
	const Q_Vector	  &c = test.coarseBox.center;
	const Q_Vector	  &e = test.coarseBox.extents;
	const Q_Vector	  &h = test.hitPoint;
	// The order of the distances must match the rows of axes below. With centre 0, extents (1, 1,
	// 2) and a hit at (1, 0, 0.5) they are 1.5, 2.5, 1, 1, 0 and 2, so the fifth wins and the
	// normal is +x before it is turned.
	const float		   distances[6] = { fabsf( h.z - ( c.z + e.z ) ), fabsf( h.z - ( c.z - e.z ) ), fabsf( h.y - ( c.y + e.y ) ),
										fabsf( h.y - ( c.y - e.y ) ), fabsf( h.x - ( c.x + e.x ) ), fabsf( h.x - ( c.x - e.x ) ) };
	static const float axes[6][3] = { { 0, 0, 1 }, { 0, 0, -1 }, { 0, 1, 0 }, { 0, -1, 0 }, { 1, 0, 0 }, { -1, 0, 0 } };
	int32_t			   best = 0;
	for ( int32_t i = 1; i < 6; i++ ) {
		if ( distances[i] <= distances[best] ) {
			best = i;
		}
	}
	out.Set( axes[best][0], axes[best][1], axes[best][2] );
	// The normal is a direction, so it carries no w.
	out.w = 0.0f;
	test.orientation.RotateVector( out );
}

/*
================
HasProjectilePassedTarget
================
*/
bool HasProjectilePassedTarget( const BaseObject *target, const EngineProjectile &p ) {
	if ( target == nullptr ) {
		return true;
	}
	const float dx = p.position.x - p.previousPosition.x;
	const float dy = p.position.y - p.previousPosition.y;
	const float dz = p.position.z - p.previousPosition.z;
	// Without movement both products below would be 0 and the target would count as passed, so a
	// resting projectile is answered here.
	if ( dx == 0.0f && dy == 0.0f && dz == 0.0f ) {
		return false;
	}
	Q_Vector t;
	target->GetPosition( t );
	// signed distances of both ends to the plane through the target along the step
	const float before = ( p.previousPosition.x - t.x ) * dx + ( p.previousPosition.y - t.y ) * dy + ( p.previousPosition.z - t.z ) * dz;
	const float after = ( p.position.x - t.x ) * dx + ( p.position.y - t.y ) * dy + ( p.position.z - t.z ) * dz;
	// True for a step that crosses or touches the plane, not for later ones. With the target at x
	// = 10, a step from 8 to 12 gives -8 and 8 and is true; the next one, from 12 to 16, starts at
	// 8 and is false. Sideways distance from the target plays no part.
	return before <= 0.0f && after >= 0.0f;
}

static float GroundUnder( float x, float y ) {
	return UnitGroundHeight( x, y );
}

static BaseObject *Resolve( uint32_t handle ) {
	// 0xFFFFFFFF is the handle of nothing and is not looked up.
	return handle == 0xFFFFFFFFu ? nullptr : GetBaseObjectByHandle( ObjectHandle( handle ) );
}

// The owner as an attacker: a live unit or building, else none.
static BaseObject *SlotAttacker( const Projectile &s ) {
	// With another kind of owner the damage is dealt without an attacker.
	if ( s.ownerKind != OBJECT_KIND_UNIT && s.ownerKind != OBJECT_KIND_BUILDING ) {
		return nullptr;
	}
	return Resolve( s.owner );
}

static void FireProjectileEvent( const EngineProjectile &p, BaseObject *hit, const Q_Vector *point ) {
	if ( g_ProjectileServices.onProjectileEvent != nullptr ) {
		g_ProjectileServices.onProjectileEvent( p.id, hit, point );
	}
}

// A shot has allies only when a unit or building fired it and both players are known. Otherwise
// nobody is spared on grounds of alliance.
static bool AlliedWithSlot( const Projectile &s, int32_t player ) {
	return ( s.ownerKind == OBJECT_KIND_UNIT || s.ownerKind == OBJECT_KIND_BUILDING ) && s.player >= 0 && player >= 0 &&
		   g_PlayerManager.AreAllies( s.player, player );
}

/* ==== hit callbacks ==== */

// The unit's coarse box: its kind-0 attachment raised by the box's own height; without one, a box of its radius
// whose middle is the aim point.
static void UnitCoarseBox( const Unit &u, Q_OrientedBox &out ) {
	WorldModelPoint point;
	Q_Vector		extents;
	if ( u.GetModel() != nullptr && u.GetModel()->GetAttachmentPoint( 0, 0, point ) ) {
		extents = point.halfExtents;
	} else {
		// The aim height serves as the half height. At 1.2 the box reaches from the unit's
		// position to 2.4 above it; an aim height of 0 or less falls back to 0.5.
		const float top = u.GetAimHeight();
		extents.Set( u.GetRadius(), u.GetRadius(), top > 0.0f ? top : 0.5f );
	}
	out.SetCenterExtents( Q_Vector( u.position.x, u.position.y, u.position.z + extents.z ), extents );
	out.SetOrientation( u.orientation );
}

// The callbacks return true to go on with the query and false once a hit is recorded. The test of
// HasHit turns any further call into a no-op, so the first unit accepted in query order is kept,
// which need not be the nearest.
static bool HitTestUnitCallback( uint32_t id, void *data ) {
	ProjectileHitTest *t = static_cast<ProjectileHitTest *>( data );
	if ( t->HasHit() ) {
		return false;
	}
	Unit *u = g_UnitManager.GetUnit( id );
	if ( u == nullptr || u->IsReleased() || u->IsDeadOrIncapacitated() ) {
		return true;
	}
	const uint32_t h = u->GetHandleWord();
	if ( h == t->slot->owner || h == t->slot->ignoredObject || AlliedWithSlot( *t->slot, u->GetPlayer() ) ) {
		return true;
	}
	Q_OrientedBox coarse;
	UnitCoarseBox( *u, coarse );
	Q_Vector point;
	// The coarse box rejects most candidates before the finer boxes are fetched. A finer hit
	// overwrites the point; for a unit without such boxes the coarse entry point stands.
	if ( !coarse.IntersectSegment( t->start, t->end, point, false ) ) {
		return true;
	}
	const uint32_t n = u->GetHitBoxCount( 4 );
	bool		   crossed = n == 0; // a unit without collision boxes is hit by its coarse box
	for ( uint32_t i = 0; i < n && !crossed; i++ ) {
		Q_OrientedBox box;
		u->GetHitBox( box, i );
		crossed = box.IntersectSegment( t->start, t->end, point, false );
	}
	if ( !crossed ) {
		return true;
	}
	t->unit = u;
	t->hitPoint = point;
	// The coarse box is stored even when a finer one was crossed, because ComputeHitNormal picks
	// its face from the coarse box.
	t->coarseBox = coarse;
	t->orientation = u->orientation;
	return false;
}

static bool HitTestBuildingCallback( uint32_t id, void *data ) {
	ProjectileHitTest *t = static_cast<ProjectileHitTest *>( data );
	if ( t->HasHit() ) {
		return false;
	}
	UnitBuildingView b;
	// Without the building service no building can be hit.
	if ( g_UnitServices.getBuilding == nullptr || !g_UnitServices.getBuilding( id, b ) || b.destroyed || b.dead ||
		 b.handle == t->slot->ignoredObject || AlliedWithSlot( *t->slot, b.owner ) ) {
		return true;
	}
	Q_OrientedBox coarse;
	Q_Quaternion  orientation;
	bool		  invulnerable = false;
	if ( g_ProjectileServices.getBuildingHitData == nullptr || !g_ProjectileServices.getBuildingHitData( id, coarse, orientation, invulnerable ) ) {
		return true;
	}
	Q_Vector point;
	if ( !coarse.IntersectSegment( t->start, t->end, point, false ) ) {
		return true;
	}
	const uint32_t n = g_UnitServices.getCollisionBoxCount != nullptr ? g_UnitServices.getCollisionBoxCount( id ) : 0u;
	// Unlike a unit, a building without collision boxes is not hit: crossing the coarse box alone
	// is not enough.
	bool		   crossed = false;
	for ( uint32_t i = 0; i < n && !crossed; i++ ) {
		Q_OrientedBox box;
		crossed = g_UnitServices.getCollisionBox != nullptr && g_UnitServices.getCollisionBox( id, i, box ) &&
				  box.IntersectSegment( t->start, t->end, point, false );
	}
	if ( !crossed ) {
		return true;
	}
	t->building = static_cast<int32_t>( id );
	t->buildingHandle = b.handle;
	t->hitPoint = point;
	t->coarseBox = coarse;
	t->orientation = orientation;
	return false;
}

// A map object a projectile can hit: live, of a shot-stopping type, not felled.
static bool IsHittableObject( const Object *o, const Projectile &s ) {
	if ( o == nullptr || o->IsReleased() || o->IsDestroyed() || o->GetHandleWord() == s.ignoredObject ) {
		return false;
	}
	const ObjectTypeValues *type = o->GetTypeValues();
	if ( type == nullptr || !type->blocksShots ) {
		return false;
	}
	// Allies are spared only by types that can be owned; any other shot-stopping object blocks
	// every shot.
	return !( type->owned && AlliedWithSlot( s, o->GetOwner() ) );
}

static bool TestObject( ProjectileHitTest *t, Object *o, bool secondary ) {
	if ( !IsHittableObject( o, *t->slot ) ) {
		return false;
	}
	Q_OrientedBox coarse;
	o->GetProximityBounds( coarse );
	Q_Vector point;
	if ( !coarse.IntersectSegment( t->start, t->end, point, false ) ) {
		return false;
	}
	const Q_Vector direction = t->end - t->start;
	// Crossing the bounds is not sufficient: the object's own ray test has to agree. The hit point
	// kept is still the one on the bounds.
	if ( !o->TestRay( Q_Ray( t->start, direction ), true ) ) {
		return false;
	}
	// These three have to be set before ComputeHitNormal, which reads them from the hit test.
	t->hitPoint = point;
	t->coarseBox = coarse;
	t->orientation = o->orientation;
	if ( secondary ) {
		// the precise normal: the face of the object's box the segment entered
		ComputeHitNormal( *t, t->preciseNormal );
		t->secondaryObject = o;
	} else {
		t->object = o;
	}
	return true;
}

static bool HitTestObjectCallback( uint32_t id, void *data ) {
	ProjectileHitTest *t = static_cast<ProjectileHitTest *>( data );
	if ( t->HasHit() ) {
		return false;
	}
	// TestObject returns true for a hit, so the result is inverted into the callback's sign to go
	// on.
	return !TestObject( t, g_ObjectManager.GetObjectAt( id ), false );
}

static bool HitTestSecondaryObjectCallback( uint32_t id, void *data ) {
	ProjectileHitTest *t = static_cast<ProjectileHitTest *>( data );
	if ( t->HasHit() ) {
		return false;
	}
	return !TestObject( t, g_ObjectManager.GetObjectAt( id ), true );
}

/* ==== behaviours ==== */

namespace {

// Hook 0: presentation only. The simulation record keeps the engine's default visibility.
class FogFadeBehavior : public ProjectileBehavior {
public:
	void UpdateProjectile( EngineProjectile &p ) override {
		// Camera and fog belong to the local viewer. Writing them into the simulating record would
		// make it depend on who is watching.
		if ( p.simulating ) {
			return;
		}
		// Without a camera service the projectile counts as in view.
		p.visible = g_ProjectileServices.isInCameraView == nullptr || g_ProjectileServices.isInCameraView( p.position ) ? 1 : 0;
		if ( !p.visible ) {
			return;
		}
		float a = g_ProjectileServices.getLocalFogLevel != nullptr ? g_ProjectileServices.getLocalFogLevel( p.position.x, p.position.y ) : 1.0f;
		// Clamped to 0 to 1 because it becomes the alpha. At exactly 0 the projectile is hidden
		// instead and its earlier alpha is kept.
		a = a < 0.0f ? 0.0f : ( a > 1.0f ? 1.0f : a );
		if ( a == 0.0f ) {
			p.visible = 0;
			return;
		}
		p.fadeAlpha = a;
	}
};

// Hook 1: the terrain, or the water surface, under the projectile.
class GroundHeightBehavior : public ProjectileBehavior {
public:
	void UpdateProjectile( EngineProjectile &p ) override {
		const float x = p.position.x;
		const float y = p.position.y;
		// Outside the margin the last ground height is kept, as no terrain is read there.
		if ( !IsInsideProjectileMargin( x, y ) ) {
			return;
		}
		float h = GroundUnder( x, y );
		if ( g_Level.IsUnderWater( x, y ) ) {
			// The depth is added to the ground height to give the water surface: ground at 3 with
			// a depth of 2 gives 5.
			h += g_Level.GetWaterDepth( x, y );
		}
		p.groundHeight = h;
	}
};

// Hook 2: homing shots aim at the target's current aim point.
class RetargetBehavior : public ProjectileBehavior {
public:
	void UpdateProjectile( EngineProjectile &p ) override {
		BaseObject *target = Resolve( p.targetHandle );
		if ( target == nullptr || ( !target->IsUnit() && !target->IsBuilding() && !target->IsMapObject() ) ) {
			return;
		}
		// For a motion kind other than 0 the aim point is left alone in a step that passes the
		// target, which would otherwise pull the aim back behind the projectile. A kind of 0 is
		// updated regardless.
		if ( p.motionKind == 0 || !HasProjectilePassedTarget( target, p ) ) {
			ProjectileManager::GetAimPoint( *target, p.position, p.target );
		}
	}
};

// Hook 4: the ground, when the definition collides with it.
class GroundImpactBehavior : public ProjectileBehavior {
public:
	void UpdateProjectile( EngineProjectile &p ) override {
		if ( !p.collision.collidesWithGround ) {
			return;
		}
		// 1
		const BaseObject *target = Resolve( p.targetHandle );
		// A shot at a standing building ignores the ground, so uneven terrain cannot end it before
		// it reaches the building. Once the building is destroyed the ground counts again.
		if ( target != nullptr && target->IsBuilding() && !target->IsDestroyed() ) {
			return;
		}
		// 2
		p.impactMaterial = -1;
		// The material is reset in both records, but ground hits are decided in the simulating one
		// alone.
		if ( !p.simulating ) {
			return;
		}
		// 3
		if ( !IsInsideProjectileMargin( p.position.x, p.position.y ) ) {
			// Leaving the map margin finishes the slot without a hit: no material is set and no
			// damage is dealt, and the event carries neither object nor point.
			if ( p.gameSlot != nullptr ) {
				p.gameSlot->finished = 1;
			}
			FireProjectileEvent( p, nullptr, nullptr );
			return;
		}
		// 4
		const float gp = p.previousGroundHeight;
		const float g = p.groundHeight;
		bool		hit = false;
		if ( p.collision.shape == 2 ) {
			// Shape 2 needs a true crossing, from above the earlier ground height to at or below
			// the present one. Comparing each end with its own ground height keeps this right on
			// slopes.
			hit = p.previousPosition.z > gp && p.position.z <= g;
		} else {
			float r = p.collision.size[0];
			if ( p.collision.shape == 1 ) {
				const float w = p.collision.size[0] * 0.5f;
				const float hh = p.collision.size[1] * 0.5f;
				const float d = p.collision.size[2] * 0.5f;
				// A box is treated as a sphere through its corners. Sides of 2, 4 and 4 have
				// halves 1, 2 and 2, which gives a radius of 3.
				r = sqrtf( w * w + hh * hh + d * d );
			}
			// The crossing test catches a fast shot that jumps past the band of r around the
			// ground in one step; the distance test catches one that comes near without crossing.
			hit = ( p.previousPosition.z >= gp && p.position.z < g ) || fabsf( p.position.z - g ) < r;
		}
		if ( !hit ) {
			return;
		}
		// 5
		p.hit = 1;
		// This flag tells GroundNormalBehavior to take the terrain's normal; hits on objects clear
		// it to keep their own.
		p.groundHit = 1;
		FireProjectileEvent( p, nullptr, &p.position );
		if ( g_Level.IsUnderWater( p.position.x, p.position.y ) ) {
			p.impactMaterial = 8;
			if ( g_ProjectileServices.splashWater != nullptr ) {
				g_ProjectileServices.splashWater( p.position.x, p.position.y, 0.5f, 3.0f, false );
			}
		} else {
			// Without a terrain the surface counts as kind 0, which maps to material 3.
			const int32_t kind = g_LevelTerrain != nullptr ? g_LevelTerrain->GetSurfaceTypeAt( p.position.x, p.position.y ) : 0;
			p.impactMaterial = TerrainKindToImpactMaterial( kind );
		}
		// 6
		const Projectile *s = p.gameSlot;
		// A weapon without an area radius harms nothing when it strikes the ground.
		if ( s != nullptr && s->weapon != -1 && ProjectileWeapon::AreaRadius( s->weapon ) > 0.0f ) {
			ApplyAreaDamage( SlotAttacker( *s ), p.position, s->damage, s->weapon, s->elapsed );
		}
	}
};

// Hook 6: the terrain's normal after a ground hit.
class GroundNormalBehavior : public ProjectileBehavior {
public:
	void UpdateProjectile( EngineProjectile &p ) override {
		if ( p.groundHit ) {
			UnitGroundNormal( p.position.x, p.position.y, p.impactNormal );
		}
	}
};

// Hook 9: links the engine projectile to the slot being launched and leads a moving unit.
class LeadTargetBehavior : public ProjectileBehavior {
public:
	void UpdateProjectile( EngineProjectile &p ) override {
		// 1
		p.gameSlot = g_ProjectileManager.GetCurrentSlot();
		// 2
		const ProjectileLaunchContext &c = g_ProjectileManager.GetLaunchContext();
		// The slot is linked before this return, so a shot without a target can still deal damage
		// and be finished by the later hooks.
		if ( c.target == nullptr || c.weapon == -1 ) {
			return;
		}
		// 3
		ProjectileWeapon::Homing( ProjectileWeapon::Definition( c.weapon ), p.homingTurnRate, p.homingRange );
		// 4
		p.targetHandle = c.target->GetHandleWord();
		if ( !c.target->IsUnit() ) {
			return;
		}
		const Unit *u = static_cast<const Unit *>( c.target );
		if ( u->IsDeadOrIncapacitated() ) {
			return;
		}
		// 5
		const Q_Vector T = p.target;
		// Height of the aim point above the ground under the unit. It is added to the ground at
		// the meeting point, so the lead follows rising or falling terrain.
		const float	   h = T.z - GroundUnder( u->position.x, u->position.y );
		// 6
		const float	   vx = u->velocity.x;
		const float	   vy = u->velocity.y;
		// A unit that stands still needs no lead, and the target set for the launch is kept.
		if ( fabsf( vx ) < 1e-8f && fabsf( vy ) < 1e-8f ) {
			return;
		}
		// 7
		const float s = p.horizontalSpeed;
		const float ex = T.x - p.position.x;
		const float ey = T.y - p.position.y;
		// The meeting time t solves |e + v t| = s t in the plane, squared into a t t + b t + cc =
		// 0. For e = (100, 0), v = (0, 6) and s = 10: a = -64, b = 0, cc = 10000, the root is 1600
		// and t = 12.5. The unit has then moved 75 and the shot 125, the distance to (100, 75).
		const float a = ( vx * vx + vy * vy ) - s * s;
		const float b = 2.0f * ( vx * ex + vy * ey );
		const float cc = ex * ex + ey * ey;
		const float disc = b * b - 4.0f * a * cc;
		// A negative discriminant means the shot can never meet the unit. Equal speeds make a zero
		// and would divide by zero below. Both cases keep the unled target.
		if ( disc < 0.0f || a == 0.0f ) {
			return;
		}
		// For a shot faster than the unit a is negative and the root exceeds |b|, so this sign
		// gives the positive time.
		const float t = ( -b - sqrtf( disc ) ) / ( 2.0f * a );
		// 8
		Q_Vector	lead;
		lead.Set( T.x + vx * t, T.y + vy * t, 0.0f );
		lead.z = GroundUnder( lead.x, lead.y ) + h;
		lead.w = 1.0f;
		// 9
		const float range = c.maximumRange;
		const float d = p.position.Distance( lead );
		// A lead beyond the weapon's range is pulled back along the line to it: a range of 100 and
		// a distance of 125 give k = 0.8, so an offset of (100, 75) becomes (80, 60). The point is
		// then set on the ground, without the aim height.
		if ( d > range && d > 0.0f ) {
			const float k = range / d;
			lead.x = p.position.x + ( lead.x - p.position.x ) * k;
			lead.y = p.position.y + ( lead.y - p.position.y ) * k;
			lead.z = GroundUnder( lead.x, lead.y );
		}
		p.target = lead;
		// 10
		if ( g_ProjectileEngine != nullptr ) {
			// The target has been replaced, so the path has to be worked out again for it.
			g_ProjectileEngine->RecomputeTrajectory( p );
		}
	}
};

// Hook 10: the engine ended the projectile.
class ReleaseBehavior : public ProjectileBehavior {
public:
	void UpdateProjectile( EngineProjectile &p ) override {
		// The slot is marked finished whether or not anything was hit; a projectile without a slot
		// just sends the event.
		if ( p.gameSlot != nullptr ) {
			p.gameSlot->finished = 1;
		}
		FireProjectileEvent( p, nullptr, nullptr );
	}
};

// Hook 5: hits on units, buildings and map objects, and what they do.
class HitTestBehavior : public ProjectileBehavior {
public:
	void UpdateProjectile( EngineProjectile &p ) override {
		if ( !p.simulating || p.gameSlot == nullptr ) {
			return;
		}
		Projectile		 &s = *p.gameSlot;
		ProjectileHitTest t;
		t.slot = &s;
		// 1 (the collision bone rides the projectile's model, which the engine places; the segment is the flight's)
		t.start = p.previousPosition;
		// The whole step is tested as a segment, so a fast projectile cannot jump over a thin
		// target between two positions.
		t.end = p.position;
		// 2
		float radius = p.collision.size[0];
		// For shape 1 this is half the longest side: 2, 6 and 4 give 3. The radius merely widens
		// the search rectangle; the hit itself is decided by the segment.
		if ( p.collision.shape == 1 ) {
			radius = p.collision.size[0] > p.collision.size[1] ? p.collision.size[0] : p.collision.size[1];
			radius = ( radius > p.collision.size[2] ? radius : p.collision.size[2] ) * 0.5f;
		} else if ( p.collision.shape == 2 ) {
			radius = t.start.Distance( t.end );
		}
		// 3
		const float	  rect[4] = { ( t.start.x < t.end.x ? t.start.x : t.end.x ) - radius, ( t.start.y < t.end.y ? t.start.y : t.end.y ) - radius,
								  ( t.start.x < t.end.x ? t.end.x : t.start.x ) + radius, ( t.start.y < t.end.y ? t.end.y : t.start.y ) + radius };
		const int32_t pierceCount = s.weapon != -1 ? ProjectileWeapon::PierceCount( s.weapon ) : 0;
		// 4
		if ( g_UnitProximityIndex.IsInitialised() ) {
			g_UnitProximityIndex.QueryRect( HitTestUnitCallback, &t, rect, true );
		}
		// Units come first, then buildings, map objects and secondary objects. A find in one group
		// ends the search even if the projectile may not hit that group, and then the whole hook
		// ends without a hit.
		if ( t.unit != nullptr ) {
			if ( !p.collision.hitsUnits ) {
				return;
			}
			if ( pierceCount > 1 ) {
				const uint32_t h = t.unit->GetHandleWord();
				// A long unit can be crossed in several steps, so its handle is remembered and it
				// is struck once. A full list stops further unit hits.
				if ( p.pierced.count >= static_cast<uint32_t>( pierceCount ) || p.pierced.Contains( h ) ) {
					return;
				}
				p.pierced.Append( h );
			}
			MarkHit( p, t );
		} else {
			// 5
			if ( g_BuildingProximityIndex.IsInitialised() ) {
				g_BuildingProximityIndex.QueryRect( HitTestBuildingCallback, &t, rect, true );
			}
			if ( t.building != -1 ) {
				if ( !p.collision.hitsBuildings ) {
					return;
				}
				MarkHit( p, t );
			} else {
				// 6
				for ( int32_t i = 0; i < NUM_OBJECT_PROXIMITY_CATEGORIES && t.object == nullptr; i++ ) {
					// The loop leaves at the first category with a hit, so later categories are
					// not searched.
					if ( g_ObjectProximityIndexes[i].IsInitialised() ) {
						g_ObjectProximityIndexes[i].QueryRect( HitTestObjectCallback, &t, rect, true );
					}
				}
				if ( t.object != nullptr ) {
					if ( !p.collision.hitsObjects ) {
						return;
					}
					MarkHit( p, t );
				} else {
					if ( g_SecondaryObjectProximityIndex.IsInitialised() ) {
						g_SecondaryObjectProximityIndex.QueryRect( HitTestSecondaryObjectCallback, &t, rect, true );
					}
					if ( t.secondaryObject != nullptr ) {
						if ( !p.collision.hitsObjects ) {
							return;
						}
						// A secondary object stops the projectile but is not passed to Strike, so
						// it takes no damage. Its normal was already computed in the callback.
						p.hit = 1;
						p.groundHit = 0;
						p.impactNormal = t.preciseNormal;
					}
				}
			}
		}
		// 7
		if ( p.collision.hitsTargetWhenPassing && !p.hit ) {
			BaseObject *target = Resolve( p.targetHandle );
			// A target that was passed without being crossed still counts as hit. A target handle
			// that no longer resolves is tested first, since HasProjectilePassedTarget answers
			// true for null.
			if ( target != nullptr && HasProjectilePassedTarget( target, p ) ) {
				if ( target->IsUnit() && p.collision.hitsUnits ) {
					t.unit = static_cast<Unit *>( target );
					UnitCoarseBox( *t.unit, t.coarseBox );
					t.orientation = target->orientation;
				} else if ( target->IsBuilding() && p.collision.hitsBuildings ) {
					t.building = static_cast<int32_t>( target->GetHandle().GetSlot() );
					t.buildingHandle = target->GetHandleWord();
					bool invulnerable = false;
					if ( g_ProjectileServices.getBuildingHitData != nullptr ) {
						g_ProjectileServices.getBuildingHitData( static_cast<uint32_t>( t.building ), t.coarseBox, t.orientation, invulnerable );
					}
				} else if ( target->IsMapObject() && p.collision.hitsObjects ) {
					t.object = static_cast<Object *>( target );
					t.object->GetProximityBounds( t.coarseBox );
					t.orientation = target->orientation;
				} else {
					return;
				}
				// No box was entered here, so the projectile's own position stands in as the hit
				// point; the box and orientation filled above still give the normal.
				t.hitPoint = p.position;
				MarkHit( p, t );
			}
		}
		// 8
		if ( p.hit && ( t.unit != nullptr || t.building != -1 || t.object != nullptr ) ) {
			// Runs after the hit is marked, because a piercing shot clears the flag again in
			// there.
			Strike( p, s, t );
		}
	}

private:
	static void MarkHit( EngineProjectile &p, const ProjectileHitTest &t ) {
		p.hit = 1;
		p.groundHit = 0;
		ComputeHitNormal( t, p.impactNormal );
	}

	static void Strike( EngineProjectile &p, Projectile &s, const ProjectileHitTest &t ) {
		BaseObject *hitObject = t.unit != nullptr ? static_cast<BaseObject *>( t.unit ) : ( t.object != nullptr ? static_cast<BaseObject *>( t.object ) : Resolve( t.buildingHandle ) );
		// 1
		FireProjectileEvent( p, hitObject, nullptr );
		// 2
		const int32_t material = t.unit != nullptr ? 0 : ( t.building != -1 ? 1 : 2 );
		p.impactMaterial = material;
		// 3
		BaseObject *attacker = SlotAttacker( s );
		// 4
		if ( t.unit != nullptr ) {
			// Direct damage comes from the slot, where a chain shot may carry a reduced value, not
			// from the weapon row.
			t.unit->ApplyDamage( attacker, s.damage, s.elapsed, t.hitPoint, p.velocity, s.weapon, true, false );
		} else if ( t.building != -1 ) {
			if ( g_ProjectileServices.damageBuilding != nullptr ) {
				// the flight's heading: x along the horizontal velocity, z up
				Q_Quaternion facing;
				const float	 length = SquareRoot( p.velocity.x * p.velocity.x + p.velocity.y * p.velocity.y );
				// A velocity of (3, 4) gives the axes (0.6, 0.8) and (-0.8, 0.6). A vertical
				// flight has no heading; the quaternion is then left as constructed and nothing is
				// divided by 0.
				if ( length > 0.0f ) {
					const float dx = p.velocity.x / length;
					const float dy = p.velocity.y / length;
					facing.SetFromAxes( Q_Vector( dx, dy, 0.0f ), Q_Vector( -dy, dx, 0.0f ), Q_Vector( 0.0f, 0.0f, 1.0f ) );
				}
				g_ProjectileServices.damageBuilding( static_cast<uint32_t>( t.building ), attacker, s.damage, s.elapsed, t.hitPoint, facing,
													 s.weapon );
			}
		} else {
			t.object->TakeDamage( MakeObjectAttacker( attacker ), s.damage, s.elapsed, s.weapon );
		}
		// All that follows reads the weapon row, so a shot without a weapon ends with its direct
		// damage.
		if ( s.weapon == -1 ) {
			return;
		}
		// 5
		if ( ProjectileWeapon::AreaRadius( s.weapon ) > 0.0f ) {
			ApplyAreaDamage( attacker, t.hitPoint, ProjectileWeapon::AreaDamage( s.weapon ), s.weapon, s.elapsed );
		}
		// 6
		if ( ProjectileWeapon::ImpactEffectEnabled( s.weapon ) && ProjectileWeapon::ImpactEffect( s.weapon ) != -1 &&
			 g_ProjectileServices.playEffectAt != nullptr ) {
			g_ProjectileServices.playEffectAt( ProjectileWeapon::ImpactEffect( s.weapon ), t.hitPoint );
		}
		// 7
		const int32_t pierceCount = ProjectileWeapon::PierceCount( s.weapon );
		// The unit was added to the list before this call. With a pierce count of 3 the first two
		// units leave counts of 1 and 2 and the shot flies on; at the third the count is 3 and the
		// hit stands.
		if ( pierceCount > 1 && p.pierced.count < static_cast<uint32_t>( pierceCount ) ) {
			p.hit = 0;
			ProjectileImpactView impact;
			// Clearing the hit flag lets the flight continue, so the impact's effect and sound are
			// played here for the target just pierced.
			if ( g_ProjectileEngine != nullptr && g_ProjectileEngine->GetImpactResponse( p, material, impact ) ) {
				if ( impact.effect != -1 && g_ProjectileServices.playEffectAt != nullptr ) {
					g_ProjectileServices.playEffectAt( impact.effect, p.position );
				}
				if ( impact.sound != -1 && g_ProjectileServices.playSound3D != nullptr ) {
					g_ProjectileServices.playSound3D( impact.sound, p.position, impact.volume, 20.0f, 40.0f );
				}
			}
			// A shot that is still piercing starts no chain.
			return;
		}
		// 8
		if ( t.unit == nullptr && t.building == -1 ) {
			// A chain goes on from units and buildings, not from map objects.
			return;
		}
		// The head is dropped so that the next handle in the list becomes the new target. If that
		// one is gone the chain ends here, without trying the handles after it.
		p.furtherTargets.RemoveHead();
		if ( p.furtherTargets.count == 0 ) {
			return;
		}
		const BaseObject *next = Resolve( p.furtherTargets.handles[0] );
		if ( next == nullptr || next->IsReleased() ) {
			return;
		}
		PendingChainShot *shot = g_ProjectileManager.AddPendingChainShot();
		if ( shot == nullptr ) {
			return;
		}
		shot->weapon = s.weapon;
		shot->target = p.furtherTargets.handles[0];
		shot->start = p.position;
		shot->player = s.player;
		shot->owner = s.owner;
		// The loss grows with each link: a falloff of 0.25 and a chain count of 1 give 1 - 2 x
		// 0.25 = 0.5, so a damage of 40 becomes 20. The floor at 0 keeps a long chain from dealing
		// negative damage.
		float factor = 1.0f - static_cast<float>( p.chainCount + 1 ) * ProjectileWeapon::ChainFalloff( s.weapon );
		factor = factor > 0.0f ? factor : 0.0f;
		shot->damage = s.damage * factor;
		shot->elapsed = s.elapsed;
		shot->chainCount = p.chainCount;
		shot->alternative = p.alternative;
		// The struck target is named as the previous one while it still exists; if the damage just
		// dealt released it, the handle of nothing is stored instead.
		if ( t.unit != nullptr && !t.unit->IsReleased() ) {
			shot->previousTarget = t.unit->GetHandleWord();
		} else {
			const BaseObject *b = Resolve( t.buildingHandle );
			shot->previousTarget = b != nullptr && !b->IsReleased() ? t.buildingHandle : 0xFFFFFFFFu;
		}
		// Starts at 0, so the new shot's list begins with its own target; its strike drops that
		// head in turn. Released objects are left out.
		for ( uint32_t i = 0; i < p.furtherTargets.count; i++ ) {
			const BaseObject *o = Resolve( p.furtherTargets.handles[i] );
			if ( o != nullptr && !o->IsReleased() ) {
				shot->furtherTargets.Append( p.furtherTargets.handles[i] );
			}
		}
	}

public:
	static ObjectAttacker MakeObjectAttacker( BaseObject *attacker ) {
		ObjectAttacker a;
		// Without an attacker the default values are returned, so callers need no null test of
		// their own.
		if ( attacker == nullptr ) {
			return a;
		}
		a.handle = attacker->GetHandle();
		if ( attacker->IsUnit() ) {
			a.unitPlayer = static_cast<Unit *>( attacker )->GetPlayer();
			a.unitType = static_cast<Unit *>( attacker )->GetUnitType();
		} else if ( attacker->IsBuilding() ) {
			a.buildingOwner = GetAttackerPlayer( attacker );
		}
		return a;
	}
};

// One instance of each serves all projectiles, so a member added to a behaviour would be shared
// between them.
FogFadeBehavior		 s_FogFade;
GroundHeightBehavior s_GroundHeight;
RetargetBehavior	 s_Retarget;
GroundImpactBehavior s_GroundImpact;
HitTestBehavior		 s_HitTest;
GroundNormalBehavior s_GroundNormal;
LeadTargetBehavior	 s_LeadTarget;
ReleaseBehavior		 s_Release;

} // namespace

// Gives outside callers the conversion used by Strike, whose class is visible in this source
// alone.
ObjectAttacker MakeProjectileObjectAttacker( BaseObject *attacker ) {
	return HitTestBehavior::MakeObjectAttacker( attacker );
}

// The engine receives pointers to static objects, which live as long as the program and must not
// be deleted.
void RegisterProjectileBehaviors( ProjectileEngine &engine ) {
	engine.SetBehavior( ProjectileBehavior::HOOK_AFTER_STEP, &s_FogFade );
	engine.SetBehavior( ProjectileBehavior::HOOK_GROUND_HEIGHT, &s_GroundHeight );
	engine.SetBehavior( ProjectileBehavior::HOOK_GROUND_NORMAL, &s_GroundNormal );
	engine.SetBehavior( ProjectileBehavior::HOOK_GROUND_IMPACT, &s_GroundImpact );
	engine.SetBehavior( ProjectileBehavior::HOOK_HIT_TEST, &s_HitTest );
	engine.SetBehavior( ProjectileBehavior::HOOK_LAUNCH, &s_LeadTarget );
	engine.SetBehavior( ProjectileBehavior::HOOK_RELEASE, &s_Release );
	engine.SetBehavior( ProjectileBehavior::HOOK_RETARGET, &s_Retarget );
}
