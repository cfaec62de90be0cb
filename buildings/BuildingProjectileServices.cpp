/*
 * Lets projectile code hit and damage buildings by pool slot, through two function pointers in the
 * projectile services. Both functions resolve the slot with LiveBuilding on each call and hold no
 * building between calls.
 */
#include "buildings/BuildingProjectileServices.h"

#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "units/ProjectileServices.h"

namespace {

// A released building or one not yet placed gives null, so projectiles can neither hit nor damage
// it.
Building *LiveBuilding( uint32_t slot ) {
	Building *b = g_BuildingManager.GetBuilding( slot );
	return b != nullptr && !b->IsReleased() && b->GetState() != Building::STATE_NOT_PLACED ? b : nullptr;
}

// The coarse box is the bounds attachment in world space.
bool GetHitData( uint32_t slot, Q_OrientedBox &coarse, Q_Quaternion &orientation, bool &invulnerable ) {
	const Building *b = LiveBuilding( slot );
	if ( b == nullptr || !b->GetAttachmentPointWorldTransform( Building::POINT_BOUNDS, 0, coarse ) ) {
		return false;
	}
	orientation = b->orientation;
	invulnerable = b->IsInvulnerable();
	return true;
}

// The building's damage takes a direction: the x axis of the orientation given.
void Damage( uint32_t slot, BaseObject *attacker, float damage, uint32_t ms, const Q_Vector &point, const Q_Quaternion &orientation,
			 int32_t weapon ) {
	Building *b = LiveBuilding( slot );
	if ( b == nullptr ) {
		return;
	}
	// RotateVector works in place, so the vector starts as the unit x axis; an identity
	// orientation leaves it (1, 0, 0).
	Q_Vector direction( 1.0f, 0.0f, 0.0f );
	orientation.RotateVector( direction );
	b->ApplyDamage( attacker, damage, ms, point, direction, weapon );
}

} // namespace

void InstallBuildingProjectileServices() {
	g_ProjectileServices.getBuildingHitData = GetHitData;
	g_ProjectileServices.damageBuilding = Damage;
}

void RemoveBuildingProjectileServices() {
	// The damage entry stands for the pair: if it holds another function, both entries are left
	// alone.
	if ( g_ProjectileServices.damageBuilding != Damage ) {
		return;
	}
	g_ProjectileServices.getBuildingHitData = nullptr;
	g_ProjectileServices.damageBuilding = nullptr;
}
