#include "units/Unit.h"
#include "units/UnitServices.h"

// Least bodies of the health entry points: health goes down by rate x duration / 1000 and a unit at 0 dies
// through the services' kill. Modifiers, armour, experience and calls for help come with the health code.

float Unit::GetHealth() const {
	return health;
}

void Unit::AddHealth( float amount ) {
	const float before = health;
	SetHealth( health + amount );
	if ( before > 0.0f && health <= 0.0f && !IsDead() && g_UnitServices.kill != nullptr ) {
		g_UnitServices.kill( this, false );
	}
}

float Unit::ApplyDamage( BaseObject *, float rate, uint32_t duration, const Q_Vector &, const Q_Vector &, int32_t, bool, bool noGib ) {
	if ( IsDeadOrIncapacitated() || invincible ) {
		return 0.0f;
	}
	float damage = static_cast<float>( duration ) * rate * 0.001f;
	damage = damage < 0.0f ? 0.0f : damage;
	const float before = health;
	health = health - damage;
	if ( health <= 0.0f ) {
		health = 0.0f;
		if ( g_UnitServices.kill != nullptr ) {
			g_UnitServices.kill( this, !noGib );
		}
	}
	return before - health;
}

void Unit::Kill( bool noGib ) {
	ApplyDamage( nullptr, ( health + 1.0f ) * 2.0f, 1000, position, position, -1, true, noGib );
}
