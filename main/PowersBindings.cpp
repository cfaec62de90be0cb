/*
 * Links the managers of effects, gear, spells and growing radii to the rest of the game by filling
 * function pointers in global service tables. BindPowersGame registers managers and sets the
 * pointers; UnbindPowersGame clears them again. Two entries, for units leaving the world and for
 * the game reset, are chained instead of replaced: the former handler is saved, called first and
 * put back on unbinding. Control then flows from the other subsystems through the tables into the
 * managers, which are looked up at the time of the call.
 */
#include "main/PowersBindings.h"

#include "app/GameInitialize.h"
#include "buildings/BuildingServices.h"
#include "orders/OrderServices.h"
#include "orders/StateUnitInterface.h"
#include "orders/SupportServices.h"
#include "powers/BattleGearManager.h"
#include "powers/GameplayEffectManager.h"
#include "powers/GlobalSpellManager.h"
#include "powers/GrowingMagicRadiusManager.h"
#include "powers/PlaceOfPowerManager.h"
#include "powers/TechniqueManager.h"
#include "units/ProjectileEngine.h"
#include "units/ProjectileManager.h"
#include "units/ProjectileServices.h"
#include "units/Unit.h"
#include "units/UnitLinkServices.h"
#include "units/UnitServices.h"
#include "world/Object.h"
#include "world/ObjectManager.h"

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

// The handler found in the slot when this one was installed, or null if there was none. It is
// meaningful only between binding and unbinding.
void ( *s_UnitLeftWorld )( Unit *unit ) = nullptr;
void ( *s_ResetGameSystems )() = nullptr;

void UnitLeftWorld( Unit *unit ) {
	// The slot holds one function, so without this call the earlier handler would fall silent once
	// the binding is made.
	if ( s_UnitLeftWorld != nullptr ) {
		s_UnitLeftWorld( unit );
	}
	g_GameplayEffectManager.UnitStored( unit );
}

void ResetGameSystems() {
	// The earlier reset steps run before the powers are cleared, so those steps still find the
	// effects in place.
	if ( s_ResetGameSystems != nullptr ) {
		s_ResetGameSystems();
	}
	// Effects go before the armour bonuses, so that the table is emptied last and keeps no entry
	// from an effect that has just ended.
	g_GameplayEffectManager.ReleaseAll();
	g_EffectArmourBonus.Clear();
	g_GrowingMagicRadiusManager.Reset();
	g_GlobalSpellManager.ResetForGame();
	g_PlaceOfPowerManager.Reset();
	g_TechniqueManager.ReleaseAll();
}

BattleGear *GearOf( const Unit *unit, int32_t gear ) {
	return g_BattleGearManager.FindUnitGear( unit, gear );
}

// Returns false for a unit without this gear and then leaves both outputs untouched, so a caller
// must check the result before using them.
bool GearRange( const Unit *unit, int32_t gear, float &minRange, float &maxRange ) {
	const BattleGear *g = GearOf( unit, gear );
	if ( g == nullptr ) {
		return false;
	}
	minRange = g->GetMinimumRange();
	maxRange = g->GetMaximumRange();
	return true;
}

// Item ids of map objects' gear are the gear id + 1 (0 none).
uint32_t CreateObjectGear( ObjectHandle object, int32_t gearType, int32_t ) {
	BattleGear *g = g_BattleGearManager.CreateForObject( gearType, g_ObjectManager.Resolve( object ) );
	// The shift by one keeps 0 free for "none", since a gear id may itself be 0: gear 0 becomes
	// item 1. Code that takes an item number has to subtract one again.
	return g != nullptr ? static_cast<uint32_t>( g->id ) + 1u : 0u;
}

void ReleaseObjectGear( uint32_t item ) {
	// Without this test item 0 would wrap around in the subtraction and ask for gear -1.
	if ( item != 0 ) {
		g_BattleGearManager.ReleaseGear( g_BattleGearManager.FindBattleGear( static_cast<int32_t>( item - 1u ) ) );
	}
}

void BindGear() {
	// The lambdas capture nothing and so fit into plain function pointers. They find the gear anew
	// at each call instead of keeping a pointer that could outlive it.
	SupportOrderServices &s = g_SupportOrderServices;
	s.hasBattleGear = []( const Unit *unit, int32_t gear ) { return GearOf( unit, gear ) != nullptr; };
	s.getBattleGearRange = GearRange;
	// False can mean that the unit lacks the gear or that the gear itself refused; the caller
	// cannot tell which. The same holds for the entries that follow.
	s.activateBattleGear = []( Unit *unit, int32_t gear ) {
		BattleGear *g = GearOf( unit, gear );
		return g != nullptr && g->Activate();
	};
	s.deactivateBattleGear = []( Unit *unit, int32_t gear ) {
		BattleGear *g = GearOf( unit, gear );
		return g != nullptr && g->Deactivate();
	};
	s.useBattleGearOnUnit = []( Unit *unit, int32_t gear, Unit *target ) {
		BattleGear *g = GearOf( unit, gear );
		return g != nullptr && g->UseOnUnit( target );
	};
	s.useBattleGearOnBuilding = []( Unit *unit, int32_t gear, Building *target ) {
		BattleGear *g = GearOf( unit, gear );
		return g != nullptr && g->UseOnBuilding( target );
	};
	s.useBattleGearOnObject = []( Unit *unit, int32_t gear, Object *target ) {
		BattleGear *g = GearOf( unit, gear );
		return g != nullptr && g->UseOnObject( target );
	};
	s.useBattleGearOnLocation = []( Unit *unit, int32_t gear, const Q_Vector &point ) {
		BattleGear *g = GearOf( unit, gear );
		return g != nullptr && g->UseAtLocation( point );
	};

	UnitServices &u = g_UnitServices;
	u.giveBattleGear = []( Unit *unit, int32_t gearType, bool activate ) { return g_BattleGearManager.GiveToUnit( unit, gearType, activate ); };
	u.removeAllBattleGear = []( Unit *unit ) { g_BattleGearManager.RemoveAllFromUnit( unit ); };
	// Goes by position among the unit's gear, not by type. -1 reports an empty position, because 0
	// would be a real type.
	u.getBattleGear = []( const Unit *unit, uint32_t index ) {
		const BattleGear *g = g_BattleGearManager.GetUnitGear( unit, index );
		return g != nullptr ? g->type : -1;
	};
	g_ObjectServices.createBattleGear = CreateObjectGear;
	g_ObjectServices.releaseBattleGear = ReleaseObjectGear;
	// Takes an item number, not a gear id, and undoes the shift made by CreateObjectGear.
	g_ObjectServices.getBattleGearType = []( uint32_t item ) {
		const BattleGear *g = item != 0 ? g_BattleGearManager.FindBattleGear( static_cast<int32_t>( item - 1u ) ) : nullptr;
		return g != nullptr ? g->type : -1;
	};
	g_GameInitServices.initBattleGear = [] { return g_BattleGearManager.Init(); };
}

void UnbindGear() {
	// Mirrors BindGear entry by entry. An entry added there needs its null here, or the table
	// would keep calling into the gear manager after unbinding.
	SupportOrderServices &s = g_SupportOrderServices;
	s.hasBattleGear = nullptr;
	s.getBattleGearRange = nullptr;
	s.activateBattleGear = nullptr;
	s.deactivateBattleGear = nullptr;
	s.useBattleGearOnUnit = nullptr;
	s.useBattleGearOnBuilding = nullptr;
	s.useBattleGearOnObject = nullptr;
	s.useBattleGearOnLocation = nullptr;
	g_UnitServices.giveBattleGear = nullptr;
	g_UnitServices.removeAllBattleGear = nullptr;
	g_UnitServices.getBattleGear = nullptr;
	g_ObjectServices.createBattleGear = nullptr;
	g_ObjectServices.releaseBattleGear = nullptr;
	g_ObjectServices.getBattleGearType = nullptr;
	g_GameInitServices.initBattleGear = nullptr;
}

void ProjectileEvent( int32_t id, BaseObject *hit, const Q_Vector *point ) {
	// The event names the projectile by its engine id. The engine may not exist, and a projectile
	// without a game slot has no owner or weapon to report, so both cases are dropped.
	const EngineProjectile *p = g_ProjectileEngine != nullptr ? g_ProjectileEngine->Find( id ) : nullptr;
	if ( p == nullptr || p->gameSlot == nullptr ) {
		return;
	}
	const Projectile &slot = *p->gameSlot;
	// The owner is a unit handle only when the owner kind says so. For other launchers -1 is
	// passed, so that another kind's handle is not mistaken for a unit.
	const int32_t	  launcher = slot.ownerKind == OBJECT_KIND_UNIT ? static_cast<int32_t>( slot.owner ) : -1;
	// The third argument is true only when the event brings neither a struck object nor a point. A
	// hit on the ground brings a point and gives false.
	g_GameplayEffectManager.OnProjectileHit( launcher, slot.weapon, hit == nullptr && point == nullptr, hit, point );
}

} // namespace

void BindPowersGame() {
	g_GameplayEffectManager.Register();
	g_GrowingMagicRadiusManager.Register();
	g_GlobalSpellManager.Register();
	BindGear();

	UnitServices &u = g_UnitServices;
	u.notifyBeforeHit = []( Unit *attacker, Unit *target ) { g_GameplayEffectManager.OnUnitAttacks( attacker, target ); };
	u.notifyAfterHit = []( Unit *attacker, Unit *target ) { g_GameplayEffectManager.OnUnitAttacked( attacker, target ); };
	u.notifyShieldBroken = []( Unit *unit ) { g_GameplayEffectManager.OnShieldDepleted( unit ); };
	u.getEffectResistanceBonus = []( const Unit *unit ) { return g_EffectArmourBonus.Get( unit ); };
	// Guards against binding twice. A second pass would save this function as its own predecessor,
	// and the next unit to leave would make it call itself without end.
	if ( u.unitLeftWorld != UnitLeftWorld ) {
		s_UnitLeftWorld = u.unitLeftWorld;
		u.unitLeftWorld = UnitLeftWorld;
	}

	g_UnitLinkServices.removeFromGameplayEffects = []( Unit *unit ) { g_GameplayEffectManager.UnitRemoved( unit ); };
	// Forgetting comes after the release, so no bonus stays behind for the unit even if ending its
	// effects still touches the table.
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
	// Effects on objects are keyed by the raw handle word. The release below passes the same word,
	// which is how it finds them.
	g_ObjectServices.startGameplayEffect = []( int32_t type, ObjectHandle object, int32_t owner ) {
		g_GameplayEffectManager.StartObjectEffect( type, object.word, owner );
	};
	g_ObjectServices.releaseGameplayEffects = []( ObjectHandle object ) { g_GameplayEffectManager.ReleaseEffectsOfObject( object.word ); };
	g_ProjectileServices.onProjectileEvent = ProjectileEvent;

	// The same guard as for units leaving the world: the saved pointer must never be
	// ResetGameSystems itself.
	if ( g_GameInitServices.resetGameSystems != ResetGameSystems ) {
		s_ResetGameSystems = g_GameInitServices.resetGameSystems;
		g_GameInitServices.resetGameSystems = ResetGameSystems;
	}
}

void UnbindPowersGame() {
	// Restores the earlier handler only while this one still holds the slot. If another has been
	// installed on top, it is left alone.
	if ( g_GameInitServices.resetGameSystems == ResetGameSystems ) {
		g_GameInitServices.resetGameSystems = s_ResetGameSystems;
	}
	// Cleared only after the restore above, which would otherwise put null into the slot.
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
	// The entries that lead into the effect manager are already null at this point, so no service
	// call can reach it after it is unregistered.
	g_GameplayEffectManager.Unregister();
	g_GrowingMagicRadiusManager.Unregister();
	g_GlobalSpellManager.Unregister();
	UnbindGear();
}
