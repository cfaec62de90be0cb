/*
 * Lets the battle gear planner see and act on the running game while it deals only in handle words
 * and plain view structs. Queries turn a handle into an object at the moment of the call, copy
 * what is asked into a view or a list of handles, and report a missing object as false, zero, -1
 * or no handle. Orders go the other way: handles are resolved again and passed to the order pool,
 * or to the building, object or gear itself. At the end, the planner's notification methods turn
 * object pointers from game events into handles and feed its event handlers.
 */
#include <vector>

#include "ai/AIBattleGearPlanner.h"
#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerPlayer.h"
#include "ai/SpatialQueries.h"
#include "ai/warparty/WarParty.h"
#include "ai/warparty/WarPartyManager.h"
#include "ai/warparty/WarPartyOrders.h"
#include "world/PlayerManager.h"
#include "app/GameClock.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "database/DatLoader.h"
#include "orders/OrderPool.h"
#include "orders/UnitState.h"
#include "powers/BattleGearManager.h"
#include "powers/EffectTriggerTables.h"
#include "powers/GameplayEffect.h"
#include "powers/GameplayEffectManager.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "world/FogOfWar.h"
#include "world/Object.h"
#include "world/ObjectManager.h"

namespace {

// The issue mode shared by the four Issue methods, so that self-activated gear and gear aimed at a
// unit, building or place enter a unit's orders in the same way.
constexpr int32_t ISSUE_REPLACE = 1;

// A released unit counts as gone, but a dead or incapacitated one still resolves; callers that
// care must look at the live flag GetUnit fills in.
Unit *UnitOf( uint32_t h ) {
	if ( h == GEAR_NO_HANDLE || !g_UnitManager.IsInitialised() ) {
		return nullptr;
	}
	Unit *u = g_UnitManager.GetUnitByHandleWord( h );
	return u != nullptr && !u->IsReleased() ? u : nullptr;
}

// Stricter than UnitOf: a destroyed building is refused even while its record is still unreleased.
Building *BuildingOf( uint32_t h ) {
	if ( h == GEAR_NO_HANDLE ) {
		return nullptr;
	}
	Building *b = g_BuildingManager.Resolve( ObjectHandle( h ) );
	return b != nullptr && !b->IsReleased() && !b->IsDestroyed() ? b : nullptr;
}

// The index is a position in the unit's own gear list, not a gear type. Deactivate and the
// CanTarget queries take such an index, while the Issue methods take a type, so the two must not
// be swapped.
BattleGear *GearOf( uint32_t unit, uint32_t index ) {
	const Unit *u = UnitOf( unit );
	return u != nullptr && g_BattleGearManager.IsInitialised() ? g_BattleGearManager.GetUnitGear( u, index ) : nullptr;
}

// A script can hold a unit through its current order, its current suborder or the order at the
// head of its war party's queue; one of them is enough. The unit's own orders are asked first
// because they also cover units outside a party.
bool ScriptControlled( Unit &u ) {
	if ( UnitState *state = GetUnitState( &u ) ) {
		const UnitOrder	   *order = state->GetCurrentOrder();
		const UnitSuborder *suborder = state->GetCurrentSuborder();
		if ( ( order != nullptr && order->scripted ) || ( suborder != nullptr && suborder->scripted ) ) {
			return true;
		}
	}
	if ( u.GetWarPartyId() < 0 ) {
		return false;
	}
	// A war-party id has meaning only within the owner's computer player, so the party is looked
	// up through that player. A unit whose owner has no active computer player ends here with null
	// and counts as not scripted.
	ComputerPlayer		*p = g_ComputerOpponentManager.FindAIPlayer( u.GetPlayer() );
	WarParty			*party = p != nullptr ? p->GetWarParties().FindWarParty( static_cast<uint32_t>( u.GetWarPartyId() ) ) : nullptr;
	const WarPartyOrder *head = party != nullptr ? party->GetOrderQueue().GetHeadOrder() : nullptr;
	return head != nullptr && head->scripted != 0;
}

// Gives the type written in the party's request that matches this unit, not the unit's own type.
// The result is -1 without a party, a computer player or a matching request.
int32_t MemberRecordType( const Unit &u ) {
	if ( u.GetWarPartyId() < 0 ) {
		return -1;
	}
	ComputerPlayer			  *p = g_ComputerOpponentManager.FindAIPlayer( u.GetPlayer() );
	WarParty				  *party = p != nullptr ? p->GetWarParties().FindWarParty( static_cast<uint32_t>( u.GetWarPartyId() ) ) : nullptr;
	const WarPartyUnitRequest *r = party != nullptr ? party->FindUnitRequest( u ) : nullptr;
	return r != nullptr ? r->unitType : -1;
}

// Keeps no data of its own, so there is nothing to reset between games and no answer outlives the
// call that gave it. The const methods answer questions; those without const act on the game.
class GameBattleGearWorld : public BattleGearWorld {
public:
	bool GetUnit( uint32_t handle, GearUnitView &out ) const override {
		Unit *u = UnitOf( handle );
		if ( u == nullptr ) {
			return false;
		}
		// The view is reset before filling, so a reused one carries nothing over from an earlier
		// unit. On a false return above, the caller's view is left untouched.
		out = GearUnitView();
		out.handle = handle;
		out.owner = u->GetPlayer();
		out.type = u->GetUnitType();
		out.position = u->position;
		u->GetFacingDirection( out.facing, false );
		out.health = u->GetHealth();
		out.maxHealth = u->GetMaxHealth();
		out.live = !u->IsDeadOrIncapacitated();
		out.behaviourState = u->GetBehaviourState();
		// The unit services are function pointers that may not be set; -1 then stands for no known
		// order or suborder type.
		out.orderType = g_UnitServices.getOrderType != nullptr ? g_UnitServices.getOrderType( u ) : -1;
		out.suborderType = g_UnitServices.getSuborderType != nullptr ? g_UnitServices.getSuborderType( u ) : -1;
		uint32_t unitTarget = GEAR_NO_HANDLE, buildingTarget = GEAR_NO_HANDLE;
		if ( g_UnitServices.getSuborderTargets != nullptr && g_UnitServices.getSuborderTargets( u, unitTarget, buildingTarget ) ) {
			// Only a unit target is reported here. When the suborder aims at a building this field
			// names no unit, unlike SuborderTarget below, which falls back to the building.
			out.suborderTarget = unitTarget;
		}
		out.meleeMode = u->usingMelee != 0;
		out.rangedMode = u->usingRanged != 0;
		out.armourBonus = g_EffectArmourBonus.Get( u );
		out.damageMultiplier = u->weaponDamageFactor;
		out.damageOverTime = u->HasDamageOverTime();
		out.canMove = u->CanMove();
		out.idle = u->IsIdle();
		out.knockbackImmune = u->IsKnockbackImmune();
		out.hasRangedWeapon = u->GetRangedWeapon() != -1;
		out.detectsHidden = u->CanDetectHidden();
		out.detectionMask = u->targetClassMask;
		// Strength is the unit's display class, not a figure worked out from its health or damage.
		out.strength = u->GetDisplayClass();
		out.scriptControlled = ScriptControlled( *u );
		out.limboKind = u->GetLimboMode();
		out.memberRecordType = MemberRecordType( *u );
		return true;
	}

	// A building still under construction is reported too, with complete false; only released and
	// destroyed ones are refused.
	bool GetBuilding( uint32_t handle, GearBuildingView &out ) const override {
		const Building *b = BuildingOf( handle );
		if ( b == nullptr ) {
			return false;
		}
		out = GearBuildingView();
		out.handle = handle;
		out.owner = b->GetOwner();
		out.position = b->position;
		out.complete = b->IsComplete();
		// Aiming is inferred from the building having bone controllers.
		out.aiming = b->HasBoneControllers();
		out.hitPoints = b->GetHitPoints();
		return true;
	}

	uint32_t GetGearCount( uint32_t unit ) const override {
		const Unit *u = UnitOf( unit );
		return u != nullptr && g_BattleGearManager.IsInitialised() ? g_BattleGearManager.CountUnitGear( u ) : 0;
	}

	bool GetGear( uint32_t unit, uint32_t index, GearView &out ) const override {
		const BattleGear *g = GearOf( unit, index );
		if ( g == nullptr ) {
			return false;
		}
		out = GearView();
		out.type = g->type;
		out.activationKind = g->GetActivationKind();
		const GameplayEffect *e = g->GetEffect();
		// Gear may have no effect object, in which case it is neither active nor blocked.
		// Suppression is read from the gear itself and so can be true even then.
		out.active = e != nullptr && e->IsActive();
		out.blocked = e != nullptr && e->IsBlocked();
		out.suppressed = g->suppressed != 0;
		out.ready = g->IsReady();
		out.canSwitchOff = g->CanSwitchOff();
		out.areaRadius = g->GetAreaRadius();
		return true;
	}

	bool HasEffect( uint32_t unit, int32_t effectType ) const override {
		const Unit *u = UnitOf( unit );
		return u != nullptr && g_GameplayEffectManager.FindEffectOfUnit( u, effectType, false ) != nullptr;
	}

	// Walks the game's whole list of active effects and compares owner handles, so its cost grows
	// with all effects in play, not just this unit's. Effects without a type row, or whose
	// interface entry is -1, do not count.
	bool HasListedEffect( uint32_t unit ) const override {
		for ( const GameplayEffect *e = g_GameplayEffectManager.GetFirstActive(); e != nullptr; e = g_GameplayEffectManager.GetNextActive( e ) ) {
			if ( e->ownerUnit == unit && e->typeRow != nullptr && EffectTypeFields::InterfaceEntry( *e->typeRow ) != -1 ) {
				return true;
			}
		}
		return false;
	}

	uint32_t CountPurchasedGear( uint32_t unit ) const override {
		const Unit	 *u = UnitOf( unit );
		// A missing unit makes the player null as well, so the one test of p below also covers the
		// later uses of u.
		const Player *p = u != nullptr ? g_PlayerManager.GetPlayer( u->GetPlayer() ) : nullptr;
		if ( p == nullptr || !g_BattleGearManager.IsInitialised() ) {
			return 0;
		}
		uint32_t	   n = 0;
		const uint32_t count = g_BattleGearManager.CountUnitGear( u );
		for ( uint32_t i = 0; i < count; i++ ) {
			const BattleGear *g = g_BattleGearManager.GetUnitGear( u, i );
			// Purchases are recorded per player and gear type, not per unit. A unit with four
			// pieces of gear, two of them of purchased types, gives 2. The test for a negative
			// type must come before the cast, which would turn -1 into 4294967295.
			n += g != nullptr && g->type >= 0 && p->HasPurchasedBattleGear( static_cast<uint32_t>( g->type ) ) ? 1 : 0;
		}
		return n;
	}

	// A dead target still resolves, so whether it may be hit is left to the gear's own check, as
	// is the use of the range flag.
	bool CanTargetUnit( uint32_t unit, uint32_t gear, uint32_t target, bool range ) const override {
		const BattleGear *g = GearOf( unit, gear );
		const Unit		 *t = UnitOf( target );
		return g != nullptr && t != nullptr && g->IsUnitValidTarget( t, range );
	}

	bool CanTargetBuilding( uint32_t unit, uint32_t gear, uint32_t building, bool range ) const override {
		const BattleGear *g = GearOf( unit, gear );
		const Building	 *b = BuildingOf( building );
		return g != nullptr && b != nullptr && g->IsBuildingValidTarget( b, range );
	}

	bool CanTargetLocation( uint32_t unit, uint32_t gear, const Q_Vector &position, bool range ) const override {
		const BattleGear *g = GearOf( unit, gear );
		return g != nullptr && g->IsLocationValidTarget( position, range );
	}

	// The visibility filter applies to enemies only; for allies visibleOnly is ignored. The list
	// is emptied first, so results of several calls do not add up.
	void UnitsInRadius( int32_t player, const Q_Vector &centre, float radius, bool enemies, bool visibleOnly,
						std::vector<uint32_t> &out ) const override {
		out.clear();
		std::vector<Unit *> units;
		if ( enemies ) {
			CollectEnemyUnitsInRadius( player, centre, radius, units, visibleOnly );
		} else {
			CollectAlliedUnitsInRadius( player, centre, radius, units );
		}
		for ( const Unit *u : units ) {
			out.push_back( u->GetHandleWord() );
		}
	}

	// Takes no visibility flag, so a caller that cares about fog must ask IsVisibleTo for the
	// building's position.
	void BuildingsInRadius( int32_t player, const Q_Vector &centre, float radius, bool enemies, std::vector<uint32_t> &out ) const override {
		out.clear();
		std::vector<Building *> buildings;
		if ( enemies ) {
			CollectEnemyBuildingsInRadius( player, centre, radius, buildings );
		} else {
			CollectAlliedBuildingsInRadius( player, centre, radius, buildings );
		}
		for ( const Building *b : buildings ) {
			out.push_back( b->GetHandleWord() );
		}
	}

	// Only x and y count; height plays no part.
	bool IsVisibleTo( int32_t player, const Q_Vector &position ) const override {
		return g_FogOfWar.IsPointVisible( player, position.x, position.y );
	}

	void GetPlayerUnits( int32_t player, std::vector<uint32_t> &out ) const override {
		out.clear();
		if ( !g_UnitManager.IsInitialised() ) {
			return;
		}
		// The manager keeps its place in this variable between calls, so the same one must go to
		// the first and the next call. Dead units are not filtered out here.
		Unit *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( player, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( player, &it ) ) {
			out.push_back( u->GetHandleWord() );
		}
	}

	uint32_t CountUnitsOfType( int32_t player, int32_t type ) const override {
		return g_UnitManager.IsInitialised() ? g_UnitManager.CountUnitsOfType( player, type ) : 0;
	}

	uint32_t GetFirstUnitOfType( int32_t player, int32_t type ) const override {
		const Unit *u = g_UnitManager.IsInitialised() ? g_UnitManager.GetFirstUnitOfType( player, type ) : nullptr;
		return u != nullptr ? u->GetHandleWord() : GEAR_NO_HANDLE;
	}

	// Destroyed buildings are not filtered out here; GetBuilding refuses them when their handle is
	// looked up.
	void GetPlayerBuildings( int32_t player, std::vector<uint32_t> &out ) const override {
		out.clear();
		Q_List<Building>::Node *it = nullptr;
		for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( player, &it ); b != nullptr;
			  b = g_BuildingManager.GetNextBuildingOfPlayer( player, &it ) ) {
			out.push_back( b->GetHandleWord() );
		}
	}

	int32_t GetGarrisonIndex( uint32_t building, uint32_t unit ) const override {
		const Building *b = BuildingOf( building );
		const Unit	   *u = UnitOf( unit );
		return b != nullptr && u != nullptr ? b->GetGarrisonIndex( u ) : -1;
	}

	// The index comes from GetGarrisonIndex and must be tested for -1 first, since the cast to
	// unsigned would make it 4294967295.
	void ReleaseGarrisoned( uint32_t building, int32_t index ) override {
		if ( Building *b = BuildingOf( building ) ) {
			b->ReleaseGarrisonedUnit( static_cast<uint32_t>( index ) );
		}
	}

	void GetPlayerObjects( int32_t player, std::vector<GearObjectView> &out ) const override {
		out.clear();
		// Read once, so that all ages in the list are measured against the same moment.
		const uint32_t now = g_GameClock.GetGameTime();
		for ( const Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
			if ( o->GetOwner() != player || o->IsReleased() ) {
				continue;
			}
			GearObjectView v;
			v.handle = o->GetHandleWord();
			v.type = o->GetType();
			v.age = GameClock::TimeDifference( o->GetCreationTime(), now );
			const ObjectTypeRecord *row = DatLoader::GetObjectType( o->GetType() );
			// An object type without a present row is never triggerable; the row must be found
			// before its field can be read.
			v.triggerAllowed = row != nullptr && row->IsPresent() && row->field22 != 0;
			out.push_back( v );
		}
	}

	// Does not look at triggerAllowed again: that choice belongs to the caller, who got the flag
	// from GetPlayerObjects.
	void TriggerObject( uint32_t object ) override {
		if ( Object *o = g_ObjectManager.Resolve( ObjectHandle( object ) ) ) {
			o->Activate();
		}
	}

	void IssueActivate( uint32_t unit, int32_t gearType ) override {
		if ( Unit *u = UnitOf( unit ) ) {
			g_OrderPool.IssueBattleGearActivate( u, gearType, ISSUE_REPLACE, false );
		}
	}

	// Both ends are resolved when the order is issued. If either has gone since the planner chose
	// it, no order is given and the caller is not told.
	void IssueTargetUnit( uint32_t unit, uint32_t target, int32_t gearType ) override {
		Unit *u = UnitOf( unit );
		Unit *t = UnitOf( target );
		if ( u != nullptr && t != nullptr ) {
			g_OrderPool.IssueBattleGearTargetUnit( u, t, gearType, true, true, ISSUE_REPLACE, false );
		}
	}

	void IssueTargetBuilding( uint32_t unit, uint32_t building, int32_t gearType ) override {
		Unit	 *u = UnitOf( unit );
		Building *b = BuildingOf( building );
		if ( u != nullptr && b != nullptr ) {
			g_OrderPool.IssueBattleGearTargetBuilding( u, b, gearType, true, true, ISSUE_REPLACE, false );
		}
	}

	void IssueTargetLocation( uint32_t unit, const Q_Vector &position, int32_t gearType ) override {
		if ( Unit *u = UnitOf( unit ) ) {
			g_OrderPool.IssueBattleGearTargetLocation( u, position, gearType, true, true, ISSUE_REPLACE, false );
		}
	}

	// Acts on the gear at once instead of going through the order pool, and takes an index where
	// the Issue methods take a type.
	bool Deactivate( uint32_t unit, uint32_t gear ) override {
		BattleGear *g = GearOf( unit, gear );
		return g != nullptr && g->Deactivate();
	}
};

GameBattleGearWorld g_GameBattleGearWorld;

// The reverse of UnitOf and BuildingOf: null or released objects become GEAR_NO_HANDLE, so event
// handlers never receive the handle of a released object from here.
uint32_t HandleOf( const BaseObject *o ) {
	return o != nullptr && !o->IsReleased() ? o->GetHandleWord() : GEAR_NO_HANDLE;
}

// The current suborder's target (a unit, else a building).
uint32_t SuborderTarget( const Unit *u ) {
	uint32_t unitTarget = GEAR_NO_HANDLE, buildingTarget = GEAR_NO_HANDLE;
	// The null test on the service must stand before the call; a unit without suborder targets
	// gives the same answer as no unit.
	if ( u == nullptr || g_UnitServices.getSuborderTargets == nullptr || !g_UnitServices.getSuborderTargets( u, unitTarget, buildingTarget ) ) {
		return GEAR_NO_HANDLE;
	}
	return unitTarget != GEAR_NO_HANDLE ? unitTarget : buildingTarget;
}

} // namespace

BattleGearWorld &GetGameBattleGearWorld() {
	return g_GameBattleGearWorld;
}

// The attacker may be null or a building; a null one reaches the handler as GEAR_NO_HANDLE.
void AIBattleGearPlanner::NotifyAttacked( BaseObject *victim, BaseObject *attacker ) {
	// Only units are handled.
	if ( victim != nullptr && victim->IsUnit() ) {
		OnUnitAttacked( HandleOf( victim ), HandleOf( attacker ) );
	}
}

void AIBattleGearPlanner::NotifyAllyAttacked( Unit *unit, Unit *victim, BaseObject *attacker ) {
	if ( unit != nullptr ) {
		OnAllyAttacked( HandleOf( unit ), HandleOf( victim ), HandleOf( attacker ) );
	}
}

// The target is already a handle word and is passed on without being resolved.
void AIBattleGearPlanner::NotifyAttackOrdered( Unit *unit, uint32_t target ) {
	if ( unit != nullptr ) {
		OnAttackOrdered( HandleOf( unit ), target );
	}
}

// The target is read from the suborder current at this moment, so the call must come once the
// attack suborder is in place.
void AIBattleGearPlanner::NotifyMeleeAttackStarted( Unit *unit ) {
	if ( unit != nullptr ) {
		OnMeleeAttackStarted( HandleOf( unit ), SuborderTarget( unit ) );
	}
}

void AIBattleGearPlanner::NotifyRangedAttackStarted( Unit *unit ) {
	if ( unit != nullptr ) {
		OnRangedAttackStarted( HandleOf( unit ), SuborderTarget( unit ) );
	}
}

// This and the two methods below take a reference, so the caller vouches that the unit exists.
// They map a war party's launch, departure and attack to the planner's three party events.
void AIBattleGearPlanner::OfferOnLaunch( Unit &unit ) {
	OnWarPartyDeployed( HandleOf( &unit ) );
}

void AIBattleGearPlanner::OfferOnDeparture( Unit &unit ) {
	OnWarPartySetOut( HandleOf( &unit ) );
}

void AIBattleGearPlanner::OfferOnAttack( Unit &unit ) {
	OnWarPartyAttack( HandleOf( &unit ) );
}
