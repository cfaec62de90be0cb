/*
 * Turns one blast into damage on the units, buildings and map objects around a point.
 * ApplyAreaDamage packs the blast into an AreaBlast and hands its address to the proximity
 * indexes, whose callbacks drop the spared candidates and work out a share by distance. Buildings
 * and map objects are damaged inside their callbacks, while units are collected first and hurt by
 * HurtUnitsFound after their query. The unit lists are static and shared by all blasts, so they
 * hold one blast at a time.
 */
#include "units/AreaDamage.h"

#include "units/ProjectileBehaviors.h"
#include "units/ProjectileServices.h"
#include "units/Unit.h"
#include "units/UnitHealth.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "world/FlammableObject.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"

ObjectAttacker MakeProjectileObjectAttacker( BaseObject *attacker );

namespace {

struct AreaBlast {
	BaseObject *attacker;
	Q_Vector	centre;
	// -1 when the attacker has no player: the ally and owner tests are then skipped, so such a
	// blast spares no side.
	int32_t		attackerPlayer;
	uint32_t	elapsed;
	float		damage;
	int32_t		weapon;
	float		squaredRadius;
	uint8_t		falloff;
};

// The damaged-units list of the current blast: the unit pool bounds it.
Unit	*s_DamagedUnits[UnitManagerClass::NUM_UNITS];
// Reset before the unit query and again after the call for help, so no pointer left in the list
// counts once the blast moves on.
uint32_t s_DamagedUnitCount = 0;

// The units the query found in the blast and their shares, hurt once the query has ended: a hurt unit answers the
// attack with a target search of its own, which may not run inside the query.
struct UnitHit {
	uint32_t handle;
	float	 share;
};
UnitHit	 s_UnitHits[UnitManagerClass::NUM_UNITS];
uint32_t s_UnitHitCount = 0;

// The victim's share; false when it lies outside the radius. Each difference is single precision before squaring.
bool Share( const AreaBlast &b, const Q_Vector &victim, float &out ) {
	const float dx = victim.x - b.centre.x;
	const float dy = victim.y - b.centre.y;
	const float dz = victim.z - b.centre.z;
	// With radius 10 and damage 80, a victim 6 away has d2 = 36: falloff gives 1 - 36 / 100 = 0.64
	// and a share of 51.2, without falloff it is the full 80. A victim exactly on the radius still
	// counts as hit.
	const float d2 = dx * dx + dy * dy + dz * dz;
	if ( d2 > b.squaredRadius ) {
		return false;
	}
	out = b.damage;
	if ( b.falloff ) {
		float f = 1.0f - d2 / b.squaredRadius;
		f = f < 0.0f ? 0.0f : ( f > 1.0f ? 1.0f : f );
		out *= f;
	}
	return true;
}

// Notes the unit and its share without hurting it. Returning true keeps the query going, for a
// spared unit as well.
bool AreaDamageUnitCallback( uint32_t id, void *data ) {
	const AreaBlast *b = static_cast<const AreaBlast *>( data );
	Unit			*u = g_UnitManager.GetUnit( id );
	if ( u == nullptr || u->IsReleased() || u->IsDeadOrIncapacitated() ) {
		return true;
	}
	if ( b->attackerPlayer != -1 && g_PlayerManager.AreAllies( b->attackerPlayer, u->GetPlayer() ) ) {
		return true;
	}
	float share = 0.0f;
	if ( !Share( *b, u->position, share ) ) {
		return true;
	}
	if ( s_UnitHitCount < UnitManagerClass::NUM_UNITS ) {
		s_UnitHits[s_UnitHitCount++] = UnitHit{ u->GetHandleWord(), share };
	}
	return true;
}

// The units found, in the query's order; one that an earlier hit's consequences released or killed is spared.
void HurtUnitsFound( const AreaBlast &b ) {
	for ( uint32_t i = 0; i < s_UnitHitCount; i++ ) {
		Unit *u = g_UnitManager.GetUnitByHandleWord( s_UnitHits[i].handle );
		if ( u == nullptr || u->IsReleased() || u->IsDeadOrIncapacitated() ) {
			continue;
		}
		// Points from the centre to the unit and is not normalised.
		const Q_Vector direction = u->position - b.centre;
		u->ApplyDamage( b.attacker, s_UnitHits[i].share, b.elapsed, u->position, direction, b.weapon, false, false );
		// ApplyDamage may have released the unit, hence the second test. One that died without
		// being released still joins the list.
		if ( !u->IsReleased() && s_DamagedUnitCount < UnitManagerClass::NUM_UNITS ) {
			s_DamagedUnits[s_DamagedUnitCount++] = u;
		}
	}
	s_UnitHitCount = 0;
}

bool AreaDamageBuildingCallback( uint32_t id, void *data ) {
	const AreaBlast *b = static_cast<const AreaBlast *>( data );
	UnitBuildingView view;
	if ( g_UnitServices.getBuilding == nullptr || !g_UnitServices.getBuilding( id, view ) || view.dead || view.destroyed ) {
		return true;
	}
	// A building without an owner (below 0) is not spared.
	if ( b->attackerPlayer != -1 && view.owner >= 0 && g_PlayerManager.AreAllies( b->attackerPlayer, view.owner ) ) {
		return true;
	}
	Q_OrientedBox coarse;
	Q_Quaternion  orientation;
	bool		  invulnerable = false;
	// Without this service the building counts as vulnerable. The coarse box takes no part in the
	// share, which is measured to view.position.
	if ( g_ProjectileServices.getBuildingHitData != nullptr ) {
		g_ProjectileServices.getBuildingHitData( id, coarse, orientation, invulnerable );
	}
	if ( invulnerable ) {
		return true;
	}
	float share = 0.0f;
	if ( !Share( *b, view.position, share ) ) {
		return true;
	}
	if ( g_ProjectileServices.damageBuilding != nullptr ) {
		g_ProjectileServices.damageBuilding( id, b->attacker, share, b->elapsed, view.position, orientation, b->weapon );
	}
	return true;
}

bool AreaDamageObjectCallback( uint32_t id, void *data ) {
	const AreaBlast *b = static_cast<const AreaBlast *>( data );
	Object			*o = g_ObjectManager.GetObjectAt( id );
	if ( o == nullptr || o->IsReleased() || o->IsDestroyed() ) {
		return true;
	}
	const ObjectTypeValues *type = o->GetTypeValues();
	if ( type == nullptr ) {
		return true;
	}
	// An object of a type that is not destroyable can still be hurt, but just by a unit whose
	// player and type it accepts as an attacker.
	if ( !type->destroyable ) {
		const bool unit = b->attacker != nullptr && b->attacker->IsUnit();
		if ( !unit ) {
			return true;
		}
		const Unit *u = static_cast<const Unit *>( b->attacker );
		if ( !o->CanBeAttackedBy( u->GetPlayer(), u->GetUnitType() ) ) {
			return true;
		}
	}
	// Stricter than the unit and building tests: an owner who is not an enemy is spared, even when
	// not an ally.
	if ( type->owned && b->attackerPlayer != -1 && !g_PlayerManager.AreEnemies( b->attackerPlayer, o->GetOwner() ) ) {
		return true;
	}
	float share = 0.0f;
	if ( !Share( *b, o->position, share ) ) {
		return true;
	}
	o->TakeDamage( MakeProjectileObjectAttacker( b->attacker ), share, b->elapsed, b->weapon );
	return true;
}

} // namespace

/*
================
GetAttackerPlayer
================
*/
int32_t GetAttackerPlayer( const BaseObject *attacker ) {
	if ( attacker == nullptr || attacker->IsReleased() ) {
		return -1;
	}
	switch ( attacker->GetHandleKind() ) {
		case OBJECT_KIND_UNIT:
			return static_cast<const Unit *>( attacker )->GetPlayer();
		case OBJECT_KIND_BUILDING:
		case OBJECT_KIND_MAP_OBJECT:
			// Both kinds are read through their common base FlammableObject, so one cast serves
			// them.
			return static_cast<const FlammableObject *>( attacker )->GetOwner();
		default:
			return -1;
	}
}

/*
================
ApplyAreaDamage

Units, the call for help of the units it damaged, buildings, then the three map-object indexes.
================
*/
void ApplyAreaDamage( BaseObject *attacker, const Q_Vector &centre, float damage, int32_t weapon, uint32_t ms ) {
	// 1
	if ( !( damage > 0.0f ) || !ProjectileWeapon::Exists( weapon ) ) {
		return;
	}
	const float r = ProjectileWeapon::AreaRadius( weapon );
	// The negated comparison also turns away a NaN radius.
	if ( !( r > 0.0f ) ) {
		return;
	}
	// 2
	AreaBlast b;
	b.attacker = attacker;
	b.centre = centre;
	b.centre.w = 1.0f;
	b.attackerPlayer = GetAttackerPlayer( attacker );
	b.elapsed = ms;
	b.damage = damage;
	b.weapon = weapon;
	b.squaredRadius = r * r;
	b.falloff = ProjectileWeapon::AreaFalloff( weapon ) ? 1 : 0;
	// A square round the circle, so its corners bring in candidates that are too far: at radius 10
	// a victim offset by 9 and 9 has d2 = 162, above 100, and Share refuses it.
	const float rect[4] = { centre.x - r, centre.y - r, centre.x + r, centre.y + r };
	// 3
	s_DamagedUnitCount = 0;
	s_UnitHitCount = 0;
	if ( g_UnitProximityIndex.IsInitialised() ) {
		g_UnitProximityIndex.QueryRect( AreaDamageUnitCallback, &b, rect, false );
		// Must follow QueryRect and not run inside it, and must come before the call for help,
		// which reads the list filled here.
		HurtUnitsFound( b );
	}
	// 4
	if ( attacker != nullptr && s_DamagedUnitCount > 0 && g_ProjectileServices.callForHelpFromDamagedUnits != nullptr ) {
		g_ProjectileServices.callForHelpFromDamagedUnits( attacker, s_DamagedUnits, s_DamagedUnitCount );
	}
	// 5
	s_DamagedUnitCount = 0;
	if ( g_BuildingProximityIndex.IsInitialised() ) {
		g_BuildingProximityIndex.QueryRect( AreaDamageBuildingCallback, &b, rect, false );
	}
	// 6
	for ( int32_t i = 0; i < NUM_OBJECT_PROXIMITY_CATEGORIES; i++ ) {
		if ( g_ObjectProximityIndexes[i].IsInitialised() ) {
			g_ObjectProximityIndexes[i].QueryRect( AreaDamageObjectCallback, &b, rect, false );
		}
	}
}

void InstallUnitProjectileServices() {
	g_ProjectileServices.callForHelpFromDamagedUnits = CallForHelpFromDamagedUnits;
}

void RemoveUnitProjectileServices() {
	// Clears the slot just when it still holds this function, so another one installed meanwhile
	// stays.
	if ( g_ProjectileServices.callForHelpFromDamagedUnits == CallForHelpFromDamagedUnits ) {
		g_ProjectileServices.callForHelpFromDamagedUnits = nullptr;
	}
}
