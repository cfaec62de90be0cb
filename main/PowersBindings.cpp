#include "main/PowersBindings.h"

#include "app/GameInitialize.h"
#include "buildings/BuildingServices.h"
#include "orders/OrderServices.h"
#include "orders/StateUnitInterface.h"
#include "powers/GameplayEffectManager.h"
#include "units/ProjectileEngine.h"
#include "units/ProjectileManager.h"
#include "units/ProjectileServices.h"
#include "units/Unit.h"
#include "units/UnitLinkServices.h"
#include "units/UnitServices.h"
#include "world/Object.h"

/*
===============================================================================

	The gameplay effects in the game

	The events the other subsystems report reach every live effect through
	the manager's broadcasts. A unit that leaves the world (stored in a
	building or hidden) first leaves the selection, then its effects learn it
	(kind 24) and every range trigger lets go of it. A unit that leaves for
	good runs the death triggers when it died, is forgotten by every effect,
	and later releases the effects attached to it.

===============================================================================
*/

namespace {

void ( *s_UnitLeftWorld )( Unit *unit ) = nullptr;
void ( *s_ResetGameSystems )() = nullptr;

void UnitLeftWorld( Unit *unit ) {
	if ( s_UnitLeftWorld != nullptr ) {
		s_UnitLeftWorld( unit );
	}
	g_GameplayEffectManager.UnitStored( unit );
}

void ResetGameSystems() {
	if ( s_ResetGameSystems != nullptr ) {
		s_ResetGameSystems();
	}
	g_GameplayEffectManager.ReleaseAll();
	g_EffectArmourBonus.Clear();
}

void ProjectileEvent( int32_t id, BaseObject *hit, const Q_Vector *point ) {
	const EngineProjectile *p = g_ProjectileEngine != nullptr ? g_ProjectileEngine->Find( id ) : nullptr;
	if ( p == nullptr || p->gameSlot == nullptr ) {
		return;
	}
	const Projectile &slot = *p->gameSlot;
	const int32_t	  launcher = slot.ownerKind == OBJECT_KIND_UNIT ? static_cast<int32_t>( slot.owner ) : -1;
	g_GameplayEffectManager.OnProjectileHit( launcher, slot.weapon, hit == nullptr && point == nullptr, hit, point );
}

} // namespace

void BindPowersGame() {
	g_GameplayEffectManager.Register();

	UnitServices &u = g_UnitServices;
	u.notifyBeforeHit = []( Unit *attacker, Unit *target ) { g_GameplayEffectManager.OnUnitAttacks( attacker, target ); };
	u.notifyAfterHit = []( Unit *attacker, Unit *target ) { g_GameplayEffectManager.OnUnitAttacked( attacker, target ); };
	u.notifyShieldBroken = []( Unit *unit ) { g_GameplayEffectManager.OnShieldDepleted( unit ); };
	u.getEffectResistanceBonus = []( const Unit *unit ) { return g_EffectArmourBonus.Get( unit ); };
	if ( u.unitLeftWorld != UnitLeftWorld ) {
		s_UnitLeftWorld = u.unitLeftWorld;
		u.unitLeftWorld = UnitLeftWorld;
	}

	g_UnitLinkServices.removeFromGameplayEffects = []( Unit *unit ) { g_GameplayEffectManager.UnitRemoved( unit ); };
	g_UnitLinkServices.releaseGameplayEffects = []( Unit *unit ) {
		g_GameplayEffectManager.ReleaseEffectsOfUnit( unit );
		g_EffectArmourBonus.Forget( unit );
	};
	g_StateServices.notifyAnimationFinished = []( int32_t animation ) { g_GameplayEffectManager.OnAnimationFinished( animation ); };
	g_OrderServices.notifyOrderFinished = []( Unit *unit ) { g_GameplayEffectManager.OnOrderFinished( unit ); };
	g_BuildingServices.releaseGameplayEffect = []( uint32_t effect ) { g_GameplayEffectManager.ReleaseBuildingEffect( effect ); };
	g_BuildingServices.onUnitGarrisoned = []( Unit *unit, Building *building ) {
		g_GameplayEffectManager.OnUnitEntersBuilding( unit, building );
	};
	g_ObjectServices.startGameplayEffect = []( int32_t type, ObjectHandle object, int32_t owner ) {
		g_GameplayEffectManager.StartObjectEffect( type, object.word, owner );
	};
	g_ObjectServices.releaseGameplayEffects = []( ObjectHandle object ) { g_GameplayEffectManager.ReleaseEffectsOfObject( object.word ); };
	g_ProjectileServices.onProjectileEvent = ProjectileEvent;

	if ( g_GameInitServices.resetGameSystems != ResetGameSystems ) {
		s_ResetGameSystems = g_GameInitServices.resetGameSystems;
		g_GameInitServices.resetGameSystems = ResetGameSystems;
	}
}

void UnbindPowersGame() {
	if ( g_GameInitServices.resetGameSystems == ResetGameSystems ) {
		g_GameInitServices.resetGameSystems = s_ResetGameSystems;
	}
	s_ResetGameSystems = nullptr;
	UnitServices &u = g_UnitServices;
	u.notifyBeforeHit = nullptr;
	u.notifyAfterHit = nullptr;
	u.notifyShieldBroken = nullptr;
	u.getEffectResistanceBonus = nullptr;
	if ( u.unitLeftWorld == UnitLeftWorld ) {
		u.unitLeftWorld = s_UnitLeftWorld;
	}
	s_UnitLeftWorld = nullptr;
	g_UnitLinkServices.removeFromGameplayEffects = nullptr;
	g_UnitLinkServices.releaseGameplayEffects = nullptr;
	g_StateServices.notifyAnimationFinished = nullptr;
	g_OrderServices.notifyOrderFinished = nullptr;
	g_BuildingServices.releaseGameplayEffect = nullptr;
	g_BuildingServices.onUnitGarrisoned = nullptr;
	g_ObjectServices.startGameplayEffect = nullptr;
	g_ObjectServices.releaseGameplayEffects = nullptr;
	g_ProjectileServices.onProjectileEvent = nullptr;
	g_GameplayEffectManager.Unregister();
}
