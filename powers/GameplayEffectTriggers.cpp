/*
 * Decides when an effect's triggers fire and runs their chains. Events arrive through the On...
 * handlers, which mostly check that the unit owns the effect and then let RunKind go through the
 * triggers of one kind; conditions that need testing on each step are handled by PollTriggers,
 * which also keeps the list of tracked units. A chain can deactivate or release the effect it
 * belongs to, so the code looks at typeId, active or the trigger table again after running one.
 * Handles rather than pointers are kept for units, as a unit may vanish between steps.
 */
#include "app/GameClock.h"
#include "orders/OrderUnitInterface.h"
#include "orders/UnitState.h"
#include "powers/GameplayEffect.h"
#include "powers/GameplayEffectManager.h"
#include "buildings/Building.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "world/Object.h"
#include "world/SpatialIndexes.h"

/*
================
GameplayEffect::RunKind

The triggers of a kind in chain order: enabled ones whose condition holds run their chain; the run stops at
once when a chain released the effect.
================
*/
void GameplayEffect::RunKind( int32_t	  kind, bool ( *condition )( const GameplayEffect &, const EffectTrigger &, const void	   *),
							  const void *context ) {
	// An inactive effect runs nothing, so active has to be set before the activation triggers are
	// fired and still be set when the deactivation triggers are.
	if ( active == 0 || triggerTable == nullptr || !triggerTable->HasKind( kind ) ) {
		return;
	}
	const EffectTriggerTable *table = triggerTable;
	for ( int32_t i = table->FirstOfKind( kind ); i != -1; i = table->NextOfKind( kind, i ) ) {
		const EffectTrigger *t = table->GetTrigger( static_cast<uint32_t>( i ) );
		if ( !IsEnabled( t->id ) ) {
			continue;
		}
		// The condition is tested right before its own chain, so it sees what earlier chains of
		// this run changed.
		if ( condition != nullptr && !condition( *this, *t, context ) ) {
			continue;
		}
		RunEffectChain( t );
		// A released slot has type -1. If it was released and set up again for another type within
		// the chain, typeId looks valid but the table differs, so both are compared. Deactivation
		// alone does not end the run: the remaining triggers of this kind still fire.
		if ( typeId == -1 || triggerTable != table ) {
			return;
		}
	}
}

void GameplayEffect::FireActivationTriggers() {
	lastUpdateTime = g_GameClock.GetGameTime();
	RunKind( 0, nullptr, nullptr );
}

void GameplayEffect::FireDeactivationTriggers() {
	RunKind( 1, nullptr, nullptr );
}

void GameplayEffect::FireTimerTriggers( int32_t timer ) {
	// The condition is a plain function pointer and its lambda cannot capture, so the timer
	// travels as the context pointer. A local is enough, because RunKind is done with it when it
	// returns.
	RunKind(
		9, []( const GameplayEffect &, const EffectTrigger &t, const void *c ) { return t.timer == *static_cast<const int32_t *>( c ); },
		&timer );
}

void GameplayEffect::FireTrackedListEmptied() {
	RunKind( 17, nullptr, nullptr );
}

/*
================
Event handlers
================
*/
static bool IsOwner( const GameplayEffect &e, const Unit *unit ) {
	// Without the NO_HANDLE test, an effect with no owner unit could match by comparing two empty
	// values.
	return unit != nullptr && e.ownerUnit != GameplayEffect::NO_HANDLE && e.ownerUnit == unit->GetHandleWord();
}

struct AttackEvent {
	Unit *attacker;
	Unit *victim;
};

void GameplayEffect::OnUnitAttacks( Unit *attacker, Unit *victim ) {
	if ( !IsOwner( *this, attacker ) ) {
		return;
	}
	const AttackEvent event = { attacker, victim };
	RunKind(
		2,
		[]( const GameplayEffect &e, const EffectTrigger &t, const void *c ) {
			const AttackEvent *a = static_cast<const AttackEvent *>( c );
			if ( t.rules != -1 && !e.IsValidUnitTarget( a->victim, GetEffectRulesRow( t.rules ), true ) ) {
				return false;
			}
			if ( a->victim == nullptr ) {
				return false;
			}
			// The condition also sets the target: when a trigger admits the victim, its chain must
			// find that victim as the effect's target. The cast is needed because conditions take
			// a const effect. The target is not restored afterwards.
			GameplayEffect &m = const_cast<GameplayEffect &>( e );
			m.ClearTarget();
			m.targetUnit = a->victim->GetHandleWord();
			return true;
		},
		&event );
}

void GameplayEffect::OnUnitAttacked( Unit *attacker, Unit *victim ) {
	if ( !IsOwner( *this, attacker ) ) {
		return;
	}
	const AttackEvent event = { attacker, victim };
	RunKind(
		18,
		[]( const GameplayEffect &e, const EffectTrigger &t, const void *c ) {
			const AttackEvent *a = static_cast<const AttackEvent *>( c );
			// Unlike kind 2, this tests the victim but leaves the effect's target as it stands.
			return t.rules == -1 || e.IsValidUnitTarget( a->victim, GetEffectRulesRow( t.rules ), true );
		},
		&event );
}

struct ProjectileEvent {
	int32_t			weaponType;
	bool			endedWithoutTarget;
	BaseObject	   *hit;
	const Q_Vector *position;
};

void GameplayEffect::OnProjectileHit( int32_t launcher, int32_t weaponType, bool endedWithoutTarget, BaseObject *hit,
									  const Q_Vector *position ) {
	// The launcher is a handle word carried as a signed number, with -1 for none, hence the cast
	// before the comparison. The owner must also still resolve to a unit.
	if ( launcher == -1 || ownerUnit == NO_HANDLE || static_cast<uint32_t>( launcher ) != ownerUnit || GetOwnerUnit() == nullptr ) {
		return;
	}
	const ProjectileEvent event = { weaponType, endedWithoutTarget, hit, position };
	RunKind(
		6,
		[]( const GameplayEffect &e, const EffectTrigger &t, const void *c ) {
			const ProjectileEvent *p = static_cast<const ProjectileEvent *>( c );
			if ( t.weaponType != -1 && t.weaponType != p->weaponType ) {
				return false;
			}
			// A projectile that ended without a target passes on the weapon type alone. Otherwise
			// a hit object must be the effect's own target and of the matching type, and a hit
			// without an object counts just for effects aimed at a position.
			if ( p->endedWithoutTarget ) {
				return true;
			}
			if ( p->hit != nullptr ) {
				const uint32_t h = p->hit->GetHandleWord();
				return ( p->hit->IsUnit() && h == e.targetUnit ) || ( p->hit->IsBuilding() && h == e.targetBuilding ) ||
					   ( p->hit->IsMapObject() && h == e.targetObject );
			}
			return p->position != nullptr && e.targetIsPosition != 0;
		},
		&event );
}

struct AnimationEvent {
	int32_t animation;
	int32_t key;
};

void GameplayEffect::OnAnimationEvent( Unit *unit, int32_t key ) {
	if ( !IsOwner( *this, unit ) ) {
		return;
	}
	const AnimationEvent event = { unit->currentAnimation, key };
	RunKind(
		7,
		[]( const GameplayEffect &, const EffectTrigger &t, const void *c ) {
			const AnimationEvent *a = static_cast<const AnimationEvent *>( c );
			// Here -1 is a wildcard in either field: a trigger with animation -1 and key 3 fires
			// on key 3 of whatever animation the owner is playing.
			return ( t.animation == -1 || t.animation == a->animation ) && ( t.eventKey == -1 || t.eventKey == a->key );
		},
		&event );
}

void GameplayEffect::OnAnimationFinished( int32_t animation ) {
	// The comparison is exact, with no wildcard for -1. Kind 8 can also fire from PollTriggers,
	// once the owner is no longer playing the animation.
	RunKind(
		8, []( const GameplayEffect &, const EffectTrigger &t, const void *c ) { return t.animation == *static_cast<const int32_t *>( c ); },
		&animation );
}

void GameplayEffect::OnUnitDied( Unit *unit ) {
	if ( unit == nullptr ) {
		return;
	}
	const uint32_t h = unit->GetHandleWord();
	RunKind(
		16,
		[]( const GameplayEffect &e, const EffectTrigger &t, const void *c ) {
			const uint32_t dying = *static_cast<const uint32_t *>( c );
			// There is no owner test in front, since the dying unit may be the effect's target or
			// source instead. The selector picks which of the three must match, and other values
			// do not fire.
			switch ( t.selector ) {
				case 0:
					return e.ownerUnit == dying;
				case 1:
					return e.targetUnit == dying;
				case 2:
					return e.sourceUnit == dying;
				default:
					return false;
			}
		},
		&h );
}

void GameplayEffect::OnUnitEntersBuilding( Unit *unit, Building *building ) {
	// The building entered must be the one the effect is aimed at; entering another one is
	// ignored.
	if ( !IsOwner( *this, unit ) || building == nullptr || building->GetHandleWord() != targetBuilding ) {
		return;
	}
	RunKind( 20, nullptr, nullptr );
}

void GameplayEffect::OnOrderFinished( Unit *unit ) {
	if ( IsOwner( *this, unit ) ) {
		RunKind( 21, nullptr, nullptr );
	}
}

void GameplayEffect::OnAttackHitBegins( Unit *unit ) {
	if ( IsOwner( *this, unit ) ) {
		RunKind( 22, nullptr, nullptr );
	}
}

void GameplayEffect::OnAttackHitEnds( Unit *unit ) {
	if ( IsOwner( *this, unit ) ) {
		RunKind( 23, nullptr, nullptr );
	}
}

void GameplayEffect::OnShieldDepleted( Unit *unit ) {
	if ( IsOwner( *this, unit ) ) {
		RunKind( 25, nullptr, nullptr );
	}
}

/*
================
GameplayEffect::OnUnitEntersLimbo

After the first enabled kind-24 chain: the parent forgets the unit, the effect leaves the unit and goes back
to the pool.
================
*/
void GameplayEffect::OnUnitEntersLimbo( Unit *unit ) {
	if ( !IsOwner( *this, unit ) || active == 0 || triggerTable == nullptr || !triggerTable->HasKind( 24 ) ) {
		return;
	}
	const EffectTriggerTable *table = triggerTable;
	// Not done with RunKind, because the effect is given up after the first enabled trigger. If
	// none is enabled, the effect stays with the unit.
	for ( int32_t i = table->FirstOfKind( 24 ); i != -1; i = table->NextOfKind( 24, i ) ) {
		const EffectTrigger *t = table->GetTrigger( static_cast<uint32_t>( i ) );
		if ( !IsEnabled( t->id ) ) {
			continue;
		}
		RunEffectChain( t );
		if ( typeId == -1 ) {
			return;
		}
		if ( parent != nullptr ) {
			parent->ForgetTrackedUnit( unit );
		}
		// Asked again because ForgetTrackedUnit may empty the parent's list, and the chain that
		// follows from that can release this effect.
		if ( typeId != -1 ) {
			g_GameplayEffectManager.ReleaseEffect( this );
		}
		return;
	}
}

/*
================
GameplayEffect::PollTriggers

The per-step kinds, every trigger in chain order by its kind; stops once the effect is released.
================
*/
static bool IsPlayingAnimation( Unit *unit, int32_t animation ) {
	const UnitState *s = GetUnitState( unit );
	// Without an order state, the unit's current animation is all there is to compare.
	if ( s == nullptr ) {
		return unit->currentAnimation == animation;
	}
	if ( s->state == 14 && s->animationId == animation ) {
		return true;
	}
	if ( s->state == 15 && s->animationId == animation ) {
		// In state 15 the animation counts as playing until it or its loop has finished; with no
		// order interface to ask, it counts as still playing.
		return g_OrderUnits == nullptr || !( g_OrderUnits->IsAnimationFinished( unit ) || g_OrderUnits->IsAnimationLoopFinished( unit ) );
	}
	return false;
}

void GameplayEffect::PollTriggers() {
	const EffectTriggerTable *table = triggerTable;
	if ( table == nullptr ) {
		return;
	}
	for ( uint32_t i = 0; i < table->GetTriggerCount(); i++ ) {
		// Checked before each trigger, which is why the cases below can run a chain and simply
		// break, and why the result of PollTrackedUnits is not used.
		if ( typeId == -1 || triggerTable != table || active == 0 ) {
			return;
		}
		const EffectTrigger &t = *table->GetTrigger( i );
		if ( !IsEnabled( t.id ) ) {
			continue;
		}
		// Looked up anew for each trigger, as an earlier chain may have removed the unit.
		Unit *owner = GetOwnerUnit();
		switch ( t.kind ) {
			case 5:
			case 13:
				// Scanning comes first, so a unit that has just come into reach gets its chain in
				// the same step. Kind 13 also drops dead units, kind 5 keeps them.
				ScanRange( t );
				PollTrackedUnits( t, t.kind == 13 );
				break;
			case 14:
				PollLeaving( t );
				break;
			case 8:
				if ( owner != nullptr && !IsPlayingAnimation( owner, t.animation ) ) {
					RunEffectChain( &t );
				}
				break;
			case 10:
			case 11:
				// One comparison serves both kinds: 10 fires while the owner stands still, 11
				// while it moves.
				if ( owner != nullptr && owner->IsMoving() == ( t.kind == 11 ) ) {
					RunEffectChain( &t );
				}
				break;
			case 12: {
				if ( owner == nullptr ) {
					break;
				}
				// Without the service the suborder is -1, which is in neither list, so the trigger
				// stays quiet. Suborder and animation must both match.
				const int32_t suborder = g_UnitServices.getSuborderType != nullptr ? g_UnitServices.getSuborderType( owner ) : -1;
				const int32_t a = owner->currentAnimation;
				if ( ( suborder == 10 || suborder == 11 || suborder == 12 ) &&
					 ( a == 2 || a == 3 || a == 4 || a == 5 || a == 12 || a == 40 ) ) {
					RunEffectChain( &t );
				}
				break;
			}
			case 15:
				RunEffectChain( &t );
				break;
			case 19:
				if ( owner != nullptr && g_GameplayEffectManager.FindEffectOfUnit( owner, t.effectType, true ) != nullptr ) {
					RunEffectChain( &t );
				}
				break;
			default:
				break;
		}
	}
}

/*
================
GameplayEffect::ScanRange

Units within the reach around the owner that pass the trigger's rules join the tracked list once. A trigger
without a rules row scans nothing.
================
*/
struct RangeScan {
	GameplayEffect		   *effect;
	const EffectAreaRecord *rules;
	Q_Vector				centre;
	float					reach;
	// Has room for every unit slot, so the count test in the callback is a bound and not a limit
	// met in normal use.
	uint32_t				found[UnitManagerClass::NUM_UNITS]; // newcomers' handle words in the order reported
	uint32_t				count;
};

static bool RangeScanCallback( uint32_t id, void *data ) {
	RangeScan *s = static_cast<RangeScan *>( data );
	Unit	  *u = id < UnitManagerClass::NUM_UNITS ? g_UnitManager.GetUnit( id ) : nullptr;
	if ( u == nullptr || u->IsReleased() || s->effect->IsTracking( u->GetHandleWord() ) ) {
		return true;
	}
	// The query covers a square, and this cuts it down to the circle. With reach 10, a unit offset
	// by (8, 8) lies in the square but is about 11.3 away and stays out; one offset by (6, 8) is
	// at 10 and is taken.
	if ( s->count < UnitManagerClass::NUM_UNITS && u->position.Distance2D( s->centre ) <= s->reach &&
		 s->effect->IsValidUnitTarget( u, s->rules, true ) ) {
		s->found[s->count++] = u->GetHandleWord();
	}
	return true;
}

void GameplayEffect::ScanRange( const EffectTrigger &trigger ) {
	const EffectAreaRecord *rules = GetEffectRulesRow( trigger.rules );
	if ( rules == nullptr || !g_UnitProximityIndex.IsInitialised() ) {
		return;
	}
	const float r = GetRange();
	// Written this way round, the test also turns away a range that is not a number.
	if ( !( r > 0.0f ) ) {
		return;
	}
	RangeScan s;
	s.effect = this;
	s.rules = rules;
	s.centre = GetOwnerPosition();
	s.reach = r;
	s.count = 0;
	const float rect[4] = { s.centre.x - r, s.centre.y - r, s.centre.x + r, s.centre.y + r };
	g_UnitProximityIndex.QueryRect( RangeScanCallback, &s, rect, false );
	for ( uint32_t i = 0; i < s.count; i++ ) {
		// The callback checks the tracked list, which does not change until the query is over, so
		// a unit reported twice would be in the buffer twice.
		if ( trackedUnits.Find( s.found[i] ) == nullptr ) {
			trackedUnits.Append( s.found[i] );
		}
	}
}

void GameplayEffect::DropTracked( uint32_t handle ) {
	trackedUnits.RemoveValue( handle );
	// The chain fired here may release the effect, so callers have to check typeId afterwards.
	if ( trackedUnits.IsEmpty() ) {
		FireTrackedListEmptied();
	}
}

/*
================
GameplayEffect::PollTrackedUnits

The chain once per tracked unit, the unit as target, the target restored after; released units dropped, and
with dropDead dead or incapacitated ones too; a unit of a side the trigger's rules no longer admit is passed
over. Stops when the chain deactivated or released the effect. The handles are copied first: a chain may
change the list.
================
*/
bool GameplayEffect::PollTrackedUnits( const EffectTrigger &trigger, bool dropDead ) {
	uint32_t work[UnitManagerClass::NUM_UNITS];
	uint32_t count = 0;
	for ( const Q_ValueList<uint32_t>::Node *n = trackedUnits.GetHeadNode(); n != nullptr && count < UnitManagerClass::NUM_UNITS;
		  n = n->next ) {
		work[count++] = n->data;
	}
	for ( uint32_t k = 0; k < count; k++ ) {
		const uint32_t h = work[k];
		// A chain run for an earlier unit may have taken this one off the list.
		if ( trackedUnits.Find( h ) == nullptr ) {
			continue;
		}
		Unit *u = g_UnitManager.GetUnitByHandle( ObjectHandle( h ) );
		if ( u != nullptr && !SidesAdmit( u, GetEffectRulesRow( trigger.rules ) ) ) {
			continue; // changed sides: the leaving triggers let it go
		}
		if ( u == nullptr || ( dropDead && u->IsDeadOrIncapacitated() ) ) {
			if ( dropDead ) {
				DropTracked( h );
			} else {
				// Removed silently: without dropDead, a list that empties here does not fire the
				// kind-17 triggers.
				trackedUnits.RemoveValue( h );
			}
			if ( typeId == -1 || active == 0 ) {
				return false;
			}
			continue;
		}
		const uint32_t savedUnit = targetUnit, savedBuilding = targetBuilding, savedObject = targetObject;
		const uint8_t  savedIsPosition = targetIsPosition;
		const Q_Vector savedPosition = targetPosition;
		ClearTarget();
		targetUnit = h;
		RunEffectChain( &trigger );
		// Tested before the target is put back, because the slot is no longer this effect's and
		// must not be written to. The test for deactivation comes after, so an inactive effect
		// still gets its old target back.
		if ( typeId == -1 ) {
			return false;
		}
		targetUnit = savedUnit;
		targetBuilding = savedBuilding;
		targetObject = savedObject;
		targetIsPosition = savedIsPosition;
		targetPosition = savedPosition;
		if ( active == 0 ) {
			return false;
		}
	}
	return true;
}

/*
================
GameplayEffect::PollLeaving

Tracked units that are gone or dead are dropped; a living one beyond the reach, or of a side the type's
targeting rules no longer admit, is dropped and the chain runs with it as target.
================
*/
void GameplayEffect::PollLeaving( const EffectTrigger &trigger ) {
	const float r = GetRange();
	uint32_t	work[UnitManagerClass::NUM_UNITS];
	uint32_t	count = 0;
	for ( const Q_ValueList<uint32_t>::Node *n = trackedUnits.GetHeadNode(); n != nullptr && count < UnitManagerClass::NUM_UNITS;
		  n = n->next ) {
		work[count++] = n->data;
	}
	for ( uint32_t k = 0; k < count; k++ ) {
		const uint32_t h = work[k];
		if ( trackedUnits.Find( h ) == nullptr ) {
			continue;
		}
		Unit *u = g_UnitManager.GetUnitByHandle( ObjectHandle( h ) );
		if ( u == nullptr || u->IsDeadOrIncapacitated() ) {
			// Gone or dead units do not run the leaving chain, but losing the last one can still
			// fire kind 17.
			DropTracked( h );
		} else if ( u->position.Distance2D( GetOwnerPosition() ) > r ||
					!SidesAdmit( u, triggerTable != nullptr ? triggerTable->GetTargetingRow() : nullptr ) ) {
			// Taken off before the chain runs, so the chain sees the list without it. DropTracked
			// is not used, because it would fire the kind-17 triggers ahead of the leaving chain.
			// A unit exactly at the reach stays, matching the scan that let it in.
			trackedUnits.RemoveValue( h );
			const uint32_t savedUnit = targetUnit, savedBuilding = targetBuilding, savedObject = targetObject;
			const uint8_t  savedIsPosition = targetIsPosition;
			const Q_Vector savedPosition = targetPosition;
			ClearTarget();
			targetUnit = h;
			RunEffectChain( &trigger );
			if ( typeId == -1 ) {
				return;
			}
			targetUnit = savedUnit;
			targetBuilding = savedBuilding;
			targetObject = savedObject;
			targetIsPosition = savedIsPosition;
			targetPosition = savedPosition;
			// Waits until the old target is back, so the kind-17 chain does not run with the
			// departed unit as target.
			if ( trackedUnits.IsEmpty() ) {
				FireTrackedListEmptied();
			}
		}
		if ( typeId == -1 || active == 0 ) {
			return;
		}
	}
}
