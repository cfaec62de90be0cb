/*
 * Tests conditions on single units, such as health, selection, orders, movement and battle gear,
 * and registers the records that wait on them. Registration writes the unit's handle and any
 * further words into the shared g_ScriptEventParams; the check found through GetUnitEventCondition
 * reads them back in the same order and resolves the handle afresh, so no unit pointer is kept
 * between checks. False keeps a record waiting, true finishes it, and true without Fire ends it
 * silently. The checks differ on a unit that is gone: some wait on, some finish silently and some
 * fire. The second argument tells a check that the script is being skipped, which the idle,
 * arrival and facing waits use to end at once.
 */
#include "base/Q_Vector.h"
#include "orders/OrderUnitInterface.h"
#include "orders/UnitOrder.h"
#include "orders/UnitState.h"
#include "pathing/Formation.h"
#include "powers/BattleGearManager.h"
#include "powers/GameplayEffectManager.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptEvent.h"
#include "script/ScriptExportSupport.h"
#include "units/Unit.h"
#include "units/UnitGround.h"
#include "world/FogOfWar.h"

/*
===============================================================================

	Unit event conditions

	Every record starts with the unit's handle. "Gone" is a handle that no
	longer resolves; a unit that cannot act is dead or incapacitated. Health
	is compared in single precision.

===============================================================================
*/

namespace {

// The unit is in a player's synchronised selection (the command executor's, the same on every machine).
bool IsInSomeSelection( uint32_t handle ) {
	// Both services are needed, one to bound the loop and one to read the entries. Without them no
	// unit counts as selected, so CheckSelected waits while CheckDeselected can fire.
	if ( g_GroupMoveServices.getSelectionCount == nullptr || g_GroupMoveServices.getSelectedUnit == nullptr ) {
		return false;
	}
	for ( int32_t p = 0; p < Unit::NUM_PLAYERS; p++ ) {
		const uint32_t n = g_GroupMoveServices.getSelectionCount( p );
		for ( uint32_t i = 0; i < n; i++ ) {
			// Handles are compared, not units, so a handle left in a selection can still match
			// after its unit has gone. The callers resolve the handle first for that reason.
			if ( g_GroupMoveServices.getSelectedUnit( p, i ) == handle ) {
				return true;
			}
		}
	}
	return false;
}

float HealthPercent( const Unit *u ) {
	const float maximum = u->GetMaxHealth();
	// A maximum of 0 gives 0 percent instead of a division by zero. Otherwise 50 health out of 200
	// gives 0.25 and then 25.
	return maximum > 0.0f ? u->GetHealth() / maximum * 100.0f : 0.0f;
}

// Drops the fraction and returns the signed result's bits: 37.9 gives 37 and -2.5 gives -2, which
// reads as 0xFFFFFFFE. Converting a float outside the int32 range is undefined in C++, so such
// values get a fixed result instead.
uint32_t TowardZero( float value ) {
	// Written as a negated range so that NaN, which fails both comparisons, takes this branch too.
	// The lower bound itself is also caught, but its own conversion would give the same bits.
	if ( !( value > -2147483648.0f && value < 2147483648.0f ) ) {
		return 0x80000000u;
	}
	return static_cast<uint32_t>( static_cast<int32_t>( value ) );
}

bool CheckSelected( ScriptEvent &event, bool ) {
	const uint32_t unit = g_ScriptEventParams.GetWord();
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	// A unit that is gone keeps waiting, so the record does not end by itself once its unit has
	// been removed.
	if ( ScriptResolveUnit( unit ) == nullptr || !IsInSomeSelection( unit ) ) {
		return false;
	}
	event.Fire( BSE_UNIT_SELECTED, unit, 0 );
	return true;
}

bool CheckDeselected( ScriptEvent &event, bool ) {
	const uint32_t unit = g_ScriptEventParams.GetWord();
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	// Tests the present state, not a change: a unit that nobody has selected yet satisfies this on
	// the first check. A unit that is gone does not count as deselected.
	if ( ScriptResolveUnit( unit ) == nullptr || IsInSomeSelection( unit ) ) {
		return false;
	}
	event.Fire( BSE_UNIT_DESELECTED, unit, 0 );
	return true;
}

// Fires once the unit cannot act (it starts dying) or is gone.
bool CheckKilled( ScriptEvent &event, bool ) {
	const uint32_t unit = g_ScriptEventParams.GetWord();
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	// The resolved pointer goes in unchecked on purpose: a null one counts as unable to act, which
	// makes a removed unit fire just like a dying one.
	if ( ScriptCanAct( ScriptResolveUnit( unit ) ) ) {
		return false;
	}
	event.Fire( BSE_UNIT_KILLED, unit, 0 );
	return true;
}

// Shared by the above and below events; the kind chooses the comparison and is also the kind
// fired.
bool CheckHealth( ScriptEvent &event, uint32_t kind ) {
	const uint32_t unit = g_ScriptEventParams.GetWord();
	const uint32_t health = g_ScriptEventParams.GetWord();
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	const Unit *u = ScriptResolveUnit( unit );
	if ( u == nullptr ) {
		return false;
	}
	const float value = static_cast<float>( health );
	// Both comparisons are strict. At a threshold of 100, a unit with exactly 100 health satisfies
	// neither event.
	const bool	holds = kind == BSE_UNIT_HEALTH_ABOVE ? u->GetHealth() > value : u->GetHealth() < value;
	if ( !holds ) {
		return false;
	}
	// Reports the registered threshold, not the unit's health at this moment.
	event.Fire( kind, unit, health );
	return true;
}

// A condition receives no kind, so each kind gets a small wrapper that supplies it to the shared
// check.
bool CheckHealthAbove( ScriptEvent &event, bool ) {
	return CheckHealth( event, BSE_UNIT_HEALTH_ABOVE );
}

bool CheckHealthBelow( ScriptEvent &event, bool ) {
	return CheckHealth( event, BSE_UNIT_HEALTH_BELOW );
}

bool CheckHealthPercent( ScriptEvent &event, uint32_t kind ) {
	const uint32_t unit = g_ScriptEventParams.GetWord();
	const float	   percent = g_ScriptEventParams.GetFloat();
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	const Unit *u = ScriptResolveUnit( unit );
	if ( u == nullptr ) {
		return false;
	}
	// A unit whose maximum health is 0 reads as 0 percent here, so it satisfies any "below"
	// threshold greater than 0.
	const float now = HealthPercent( u );
	const bool	holds = kind == BSE_UNIT_HEALTH_ABOVE_PERCENTAGE ? now > percent : now < percent;
	if ( !holds ) {
		return false;
	}
	// The event word is an integer, so a threshold of 33.3 is reported as 33 although the
	// comparison used the full value.
	event.Fire( kind, unit, TowardZero( percent ) );
	return true;
}

bool CheckHealthAbovePercent( ScriptEvent &event, bool ) {
	return CheckHealthPercent( event, BSE_UNIT_HEALTH_ABOVE_PERCENTAGE );
}

bool CheckHealthBelowPercent( ScriptEvent &event, bool ) {
	return CheckHealthPercent( event, BSE_UNIT_HEALTH_BELOW_PERCENTAGE );
}

// The idle order is current, or the unit is gone; the idle wait also ends at once on a skip.
bool CheckIdle( ScriptEvent &event, bool skipping ) {
	const uint32_t unit = g_ScriptEventParams.GetWord();
	// A skip ends the record here without Fire and leaves the unit's orders alone, so a script
	// waiting on the idle event itself is not told.
	if ( g_ScriptEventParams.ReadShort() || skipping ) {
		return true;
	}
	Unit *u = ScriptResolveUnit( unit );
	if ( u != nullptr ) {
		UnitState *state = GetUnitState( u );
		// A living unit must have a state and a current order before the order's type can be asked
		// for. A unit between orders, with none current, is not yet idle.
		if ( state == nullptr || state->GetCurrentOrder() == nullptr || state->GetCurrentOrderType() != UNITORDER_IDLE ) {
			return false;
		}
	}
	event.Fire( BSE_UNIT_IDLE, unit, 0 );
	return true;
}

// The wait of a move: over once the unit has stopped working on it (idle suborder); a skip puts it there.
bool CheckArrived( ScriptEvent &, bool skipping ) {
	const uint32_t unit = g_ScriptEventParams.GetWord();
	const float	   x = g_ScriptEventParams.GetFloat();
	const float	   y = g_ScriptEventParams.GetFloat();
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	Unit *u = ScriptResolveUnit( unit );
	if ( u == nullptr ) {
		return true;
	}
	// Tested before the unit's ability to act, so a skip also places a dead or incapacitated unit
	// at the destination and ends its wait. Only x and y come from the record.
	if ( skipping ) {
		u->SetPositionOnGround( Q_Vector( x, y, 0.0f ) );
		return true;
	}
	// A unit that still resolves but cannot act holds the wait open, until it can act again, its
	// handle stops resolving or the script is skipped.
	if ( !ScriptCanAct( u ) ) {
		return false;
	}
	UnitState *state = GetUnitState( u );
	// A unit without order state has nothing left to work on and counts as arrived. This wait ends
	// without an event either way.
	return state == nullptr || state->GetCurrentSuborderType() == 0;
}

// The wait of a turn: the flat heading agrees with the flat direction to the point within 0.01.
bool CheckFacing( ScriptEvent &, bool skipping ) {
	const uint32_t unit = g_ScriptEventParams.GetWord();
	const float	   x = g_ScriptEventParams.GetFloat();
	const float	   y = g_ScriptEventParams.GetFloat();
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	Unit *u = ScriptResolveUnit( unit );
	if ( u == nullptr ) {
		return true;
	}
	// Worked out again at each check from the unit's present position, so the wanted direction
	// follows a unit that moves while it turns.
	Q_Vector toward( x - u->position.x, y - u->position.y, 0.0f );
	toward.FastNormalize();
	if ( skipping ) {
		// The skip turns the unit along the same direction the wait would have tested, so the
		// scene ends with the facing the script asked for.
		u->TurnTowardDirection( toward, true );
		return true;
	}
	Q_Vector heading;
	u->GetFacingDirection( heading, false );
	// The height part is removed before normalizing. A heading tilted up or down would otherwise
	// keep a shorter flat part and could miss the tolerance although it points the right way.
	heading.z = 0.0f;
	heading.FastNormalize();
	return heading.IsNear( toward, 0.01f );
}

bool CheckInLOS( ScriptEvent &event, bool ) {
	const uint32_t unit = g_ScriptEventParams.GetWord();
	const uint32_t player = g_ScriptEventParams.GetWord();
	const uint32_t hiding = g_ScriptEventParams.GetWord();
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	const Unit *u = ScriptResolveUnit( unit );
	// The bound comes before the cast to a slot that is handed to the fog of war. A player number
	// out of range leaves the record waiting, unlike the war-party checks, which finish on one.
	if ( u == nullptr || player >= static_cast<uint32_t>( Unit::NUM_PLAYERS ) ) {
		return false;
	}
	const int32_t slot = static_cast<int32_t>( player );
	if ( !g_FogOfWar.IsPointVisible( slot, u->position.x, u->position.y ) ) {
		return false;
	}
	// With the flag set, visible ground is not enough for a hidden unit: the player must also have
	// detected it. With the flag at 0 the fog test alone decides.
	if ( hiding != 0 && u->IsHidden() && !u->IsDetectedByPlayer( slot ) ) {
		return false;
	}
	event.Fire( BSE_UNIT_IN_LOS, unit, player );
	return true;
}

// No condition is settled for a mounted unit: never finished.
bool CheckMounted( ScriptEvent &, bool ) {
	return false;
}

bool CheckNearUnit( ScriptEvent &event, bool ) {
	const uint32_t unit = g_ScriptEventParams.GetWord();
	const uint32_t other = g_ScriptEventParams.GetWord();
	const float	   radius = g_ScriptEventParams.GetFloat();
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	const Unit *a = ScriptResolveUnit( unit );
	const Unit *b = ScriptResolveUnit( other );
	if ( a == nullptr || b == nullptr ) {
		return false;
	}
	const float dx = a->position.x - b->position.x, dy = a->position.y - b->position.y;
	// Squares are compared, which saves the root, and the edge does not count: units 3 by 4 apart
	// give 25, which is not below 25 for a radius of 5. Height is ignored.
	if ( !( dx * dx + dy * dy < radius * radius ) ) {
		return false;
	}
	// The distance is the same either way round, but the event keeps the handles in the order they
	// were registered.
	event.Fire( BSE_UNIT_NEAR_UNIT, unit, other );
	return true;
}

bool CheckLevelsUp( ScriptEvent &event, bool ) {
	const uint32_t unit = g_ScriptEventParams.GetWord();
	const uint32_t level = g_ScriptEventParams.GetWord();
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	const Unit *u = ScriptResolveUnit( unit );
	// Needs the exact level, not at least that level: a unit already at the level fires on the
	// first check, and one above it keeps waiting.
	if ( u == nullptr || u->level != level ) {
		return false;
	}
	event.Fire( BSE_UNIT_LEVELS_UP, unit, level );
	return true;
}

bool CheckFreedFromWeb( ScriptEvent &event, bool ) {
	const uint32_t unit = g_ScriptEventParams.GetWord();
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	// Here a unit that is gone or cannot act finishes the record without an event, where the
	// health and level checks would go on waiting.
	const Unit *u = ScriptActingUnit( unit );
	if ( u == nullptr ) {
		return true;
	}
	// The record waits while the unit is in this state. It does not ask whether the unit was ever
	// in it, so a unit in another state at the first check fires at once.
	if ( u->GetBehaviourState() == 13 ) {
		return false;
	}
	event.Fire( BSE_RANGER_FREED_FROM_WEB, unit, 0 );
	return true;
}

// Rows 87 to 89: finished silently once the unit is gone or cannot act.
bool CheckOrders( ScriptEvent &event, uint32_t kind ) {
	const uint32_t unit = g_ScriptEventParams.GetWord();
	// Only the order-type record carries a second word. Reading one for the other two kinds would
	// run past their single word and finish them as short records.
	const uint32_t orderType = kind == BSE_UNIT_HAS_ORDER_TYPE ? g_ScriptEventParams.GetWord() : 0;
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	Unit	  *u = ScriptActingUnit( unit );
	UnitState *state = GetUnitState( u );
	if ( u == nullptr || state == nullptr ) {
		return true;
	}
	bool holds = false;
	if ( kind == BSE_UNIT_HAS_ORDER_TYPE ) {
		holds = state->HasOrderOfType( static_cast<int32_t>( orderType ) );
	} else {
		// Looks through the whole order list, not just the current order, and stops at the first
		// match. An attack-move order is recognised by its ignoreEnemies flag being clear. An
		// empty list leaves the record waiting.
		for ( Q_List<UnitOrder>::Node *n = state->orders.GetHeadNode(); n != nullptr && !holds; n = n->next ) {
			holds = kind == BSE_UNIT_HAS_RUN_ORDER ? n->data->run : !n->data->ignoreEnemies;
		}
	}
	if ( !holds ) {
		return false;
	}
	// For the run and attack-move kinds the second event word is 0, as no order type was read.
	event.Fire( kind, unit, orderType );
	return true;
}

bool CheckHasOrderType( ScriptEvent &event, bool ) {
	return CheckOrders( event, BSE_UNIT_HAS_ORDER_TYPE );
}

bool CheckHasRunOrder( ScriptEvent &event, bool ) {
	return CheckOrders( event, BSE_UNIT_HAS_RUN_ORDER );
}

bool CheckHasAttackMoveOrder( ScriptEvent &event, bool ) {
	return CheckOrders( event, BSE_UNIT_HAS_ATTACK_MOVE_ORDER );
}

// Rows 78, 93 and 94: the unit's gear of the type is ready, active or not active; a unit without such gear
// waits while it lives (a unit that is gone waits for ever for 78). Finished silently once it cannot act.
bool CheckGear( ScriptEvent &event, uint32_t kind ) {
	const uint32_t unit = g_ScriptEventParams.GetWord();
	const uint32_t gear = g_ScriptEventParams.GetWord();
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	const Unit *u = ScriptResolveUnit( unit );
	if ( u == nullptr ) {
		// True for the activated and deactivated kinds, which finish silently; false for the ready
		// kind, which waits on.
		return kind != BSE_BATTLE_GEAR_READY;
	}
	if ( !ScriptCanAct( u ) ) {
		return true;
	}
	// Until the gear manager is initialised no gear can be found, so the record waits instead of
	// finishing.
	const BattleGear *g = g_BattleGearManager.IsInitialised() ? g_BattleGearManager.FindUnitGear( u, static_cast<int32_t>( gear ) ) : nullptr;
	if ( g == nullptr ) {
		return false;
	}
	// Deactivated means found and not active. Gear that has never been activated therefore
	// satisfies it at once, while a unit without the gear was already turned back above.
	const bool holds = kind == BSE_BATTLE_GEAR_READY ? g->IsReady() : ( kind == BSE_BATTLE_GEAR_ACTIVATED ? g->IsActive() : !g->IsActive() );
	if ( !holds ) {
		return false;
	}
	event.Fire( kind, unit, gear );
	return true;
}

bool CheckGearReady( ScriptEvent &event, bool ) {
	return CheckGear( event, BSE_BATTLE_GEAR_READY );
}

bool CheckGearActivated( ScriptEvent &event, bool ) {
	return CheckGear( event, BSE_BATTLE_GEAR_ACTIVATED );
}

bool CheckGearDeactivated( ScriptEvent &event, bool ) {
	return CheckGear( event, BSE_BATTLE_GEAR_DEACTIVATED );
}

bool CheckAffectedBySpell( ScriptEvent &event, bool ) {
	const uint32_t unit = g_ScriptEventParams.GetWord();
	const uint32_t spell = g_ScriptEventParams.GetWord();
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	const Unit *u = ScriptActingUnit( unit );
	if ( u == nullptr ) {
		return true;
	}
	// Looks for an effect that is on the unit now, so one that came and went between two checks is
	// not noticed.
	if ( g_GameplayEffectManager.FindEffectOfUnit( u, static_cast<int32_t>( spell ), false ) == nullptr ) {
		return false;
	}
	event.Fire( BSE_UNIT_AFFECTED_BY_SPELL_TYPE, unit, spell );
	return true;
}

// The unit's animation has run out (once or a loop's pass); it then plays its held animation, or the idle one.
// A gone unit ends the record silently; the animation word is not compared.
bool CheckAnimationComplete( ScriptEvent &event, bool ) {
	const uint32_t unit = g_ScriptEventParams.GetWord();
	const uint32_t animation = g_ScriptEventParams.GetWord();
	if ( g_ScriptEventParams.ReadShort() ) {
		return true;
	}
	Unit *u = ScriptResolveUnit( unit );
	if ( u == nullptr ) {
		return true;
	}
	// Either kind of ending will do, since a looping animation reports the end of a pass
	// separately. Without the order interface the question cannot be asked and the record waits.
	if ( g_OrderUnits == nullptr || !( g_OrderUnits->IsAnimationFinished( u ) || g_OrderUnits->IsAnimationLoopFinished( u ) ) ) {
		return false;
	}
	// -1 stands for no held animation, in which case the plain idle animation follows the finished
	// one.
	const int32_t held = u->GetIdleAnimationOverride();
	u->PlayAnimation( held != -1 ? held : Unit::ANIMATION_IDLE, -1, 0 );
	// The animation word plays no part in the test; it is handed back so that the script can tell
	// which registration this answers.
	event.Fire( BSE_ANIMATION_COMPLETE, unit, animation );
	return true;
}

} // namespace

// Null for a kind not handled here, so the caller must test the result. Shared checks appear
// through their per-kind wrappers, because the kind is not passed on to the condition.
ScriptEventCondition GetUnitEventCondition( uint32_t kind ) {
	switch ( kind ) {
		case BSE_UNIT_ARRIVED:
			return CheckArrived;
		case BSE_UNIT_SELECTED:
			return CheckSelected;
		case BSE_UNIT_DESELECTED:
			return CheckDeselected;
		case BSE_UNIT_KILLED:
			return CheckKilled;
		case BSE_UNIT_HEALTH_ABOVE:
			return CheckHealthAbove;
		case BSE_UNIT_HEALTH_BELOW:
			return CheckHealthBelow;
		case BSE_UNIT_HEALTH_ABOVE_PERCENTAGE:
			return CheckHealthAbovePercent;
		case BSE_UNIT_HEALTH_BELOW_PERCENTAGE:
			return CheckHealthBelowPercent;
		case BSE_UNIT_IDLE:
			return CheckIdle;
		case BSE_UNIT_IN_LOS:
			return CheckInLOS;
		case BSE_UNIT_FACING:
			return CheckFacing;
		case BSE_ANIMATION_COMPLETE:
			return CheckAnimationComplete;
		case BSE_UNIT_MOUNTED:
			return CheckMounted;
		case BSE_UNIT_NEAR_UNIT:
			return CheckNearUnit;
		case BSE_UNIT_LEVELS_UP:
			return CheckLevelsUp;
		case BSE_RANGER_FREED_FROM_WEB:
			return CheckFreedFromWeb;
		case BSE_UNIT_HAS_ORDER_TYPE:
			return CheckHasOrderType;
		case BSE_UNIT_HAS_RUN_ORDER:
			return CheckHasRunOrder;
		case BSE_UNIT_HAS_ATTACK_MOVE_ORDER:
			return CheckHasAttackMoveOrder;
		case BSE_BATTLE_GEAR_READY:
			return CheckGearReady;
		case BSE_BATTLE_GEAR_ACTIVATED:
			return CheckGearActivated;
		case BSE_BATTLE_GEAR_DEACTIVATED:
			return CheckGearDeactivated;
		case BSE_UNIT_AFFECTED_BY_SPELL_TYPE:
			return CheckAffectedBySpell;
		default:
			return nullptr;
	}
}

// ---- registration ----

void BattleScriptInterface::RegisterUnitEvent( uint32_t kind, uint32_t unitId ) {
	// For the kinds whose check reads the handle and nothing else. A kind that expects a further
	// word would find its record short and finish without firing.
	ScriptEvent *e = new ScriptEvent;
	g_ScriptEventParams.ResetWrite();
	g_ScriptEventParams.PutWord( unitId );
	e->SetParams( kind );
	AppendEvent( e );
}

void BattleScriptInterface::RegisterUnitSelected( unsigned int unitId ) {
	RegisterUnitEvent( BSE_UNIT_SELECTED, unitId );
}

void BattleScriptInterface::RegisterUnitDeselected( unsigned int unitId ) {
	RegisterUnitEvent( BSE_UNIT_DESELECTED, unitId );
}

void BattleScriptInterface::RegisterUnitKilled( unsigned int unitId ) {
	RegisterUnitEvent( BSE_UNIT_KILLED, unitId );
}

void BattleScriptInterface::RegisterUnitIdle( unsigned int unitId ) {
	RegisterUnitEvent( BSE_UNIT_IDLE, unitId );
}

void BattleScriptInterface::RegisterUnitMounted( unsigned int unitId ) {
	RegisterUnitEvent( BSE_UNIT_MOUNTED, unitId );
}

void BattleScriptInterface::RegisterRangerFreedFromWeb( unsigned int unitId ) {
	RegisterUnitEvent( BSE_RANGER_FREED_FROM_WEB, unitId );
}

void BattleScriptInterface::RegisterUnitHasRunOrder( unsigned int unitId ) {
	RegisterUnitEvent( BSE_UNIT_HAS_RUN_ORDER, unitId );
}

void BattleScriptInterface::RegisterUnitHasAttackMoveOrder( unsigned int unitId ) {
	RegisterUnitEvent( BSE_UNIT_HAS_ATTACK_MOVE_ORDER, unitId );
}

namespace {

// Builds a record of two integer words and returns it without appending it; the caller has to pass
// it to AppendEvent, or the record is lost.
ScriptEvent *TwoWordEvent( uint32_t kind, uint32_t a, uint32_t b ) {
	ScriptEvent *e = new ScriptEvent;
	g_ScriptEventParams.ResetWrite();
	g_ScriptEventParams.PutWord( a );
	g_ScriptEventParams.PutWord( b );
	e->SetParams( kind );
	return e;
}

// The second word goes in as a float and has to be read with GetFloat, as CheckHealthPercent does.
// As above, the caller appends the record.
ScriptEvent *WordFloatEvent( uint32_t kind, uint32_t a, float b ) {
	ScriptEvent *e = new ScriptEvent;
	g_ScriptEventParams.ResetWrite();
	g_ScriptEventParams.PutWord( a );
	g_ScriptEventParams.PutFloat( b );
	e->SetParams( kind );
	return e;
}

} // namespace

void BattleScriptInterface::RegisterUnitHealthAbove( unsigned int unitId, unsigned int health ) {
	// The threshold here is in health points; the percentage variants below take a float measured
	// against the unit's maximum.
	AppendEvent( TwoWordEvent( BSE_UNIT_HEALTH_ABOVE, unitId, health ) );
}

void BattleScriptInterface::RegisterUnitHealthBelow( unsigned int unitId, unsigned int health ) {
	AppendEvent( TwoWordEvent( BSE_UNIT_HEALTH_BELOW, unitId, health ) );
}

void BattleScriptInterface::RegisterUnitHealthAbovePercentage( unsigned int unitId, float percent ) {
	AppendEvent( WordFloatEvent( BSE_UNIT_HEALTH_ABOVE_PERCENTAGE, unitId, percent ) );
}

void BattleScriptInterface::RegisterUnitHealthBelowPercentage( unsigned int unitId, float percent ) {
	AppendEvent( WordFloatEvent( BSE_UNIT_HEALTH_BELOW_PERCENTAGE, unitId, percent ) );
}

// The third word is the hiding flag, always set.
void BattleScriptInterface::RegisterUnitInLOS( unsigned int unitId, unsigned int player ) {
	ScriptEvent *e = new ScriptEvent;
	g_ScriptEventParams.ResetWrite();
	g_ScriptEventParams.PutWord( unitId );
	g_ScriptEventParams.PutWord( player );
	// Makes a hidden unit count only once the player has detected it, even when it stands on
	// ground the player can see.
	g_ScriptEventParams.PutWord( 1 );
	e->SetParams( BSE_UNIT_IN_LOS );
	AppendEvent( e );
}

void BattleScriptInterface::RegisterAnimationComplete( unsigned int unitId, unsigned int animation ) {
	AppendEvent( TwoWordEvent( BSE_ANIMATION_COMPLETE, unitId, animation ) );
}

void BattleScriptInterface::RegisterUnitNearUnit( unsigned int unitId, unsigned int otherId, float radius ) {
	ScriptEvent *e = new ScriptEvent;
	g_ScriptEventParams.ResetWrite();
	// The unit and the other unit are both stored as handles and resolved at each check, so either
	// one disappearing merely keeps the record waiting.
	g_ScriptEventParams.PutWord( unitId );
	g_ScriptEventParams.PutWord( otherId );
	g_ScriptEventParams.PutFloat( radius );
	e->SetParams( BSE_UNIT_NEAR_UNIT );
	AppendEvent( e );
}

void BattleScriptInterface::RegisterUnitLevelsUp( unsigned int unitId, unsigned int level ) {
	AppendEvent( TwoWordEvent( BSE_UNIT_LEVELS_UP, unitId, level ) );
}

void BattleScriptInterface::RegisterUnitHasOrderType( unsigned int unitId, unsigned int order ) {
	// The order type is the word that CheckOrders reads for this kind alone; the run and
	// attack-move registrations go through RegisterUnitEvent without it.
	AppendEvent( TwoWordEvent( BSE_UNIT_HAS_ORDER_TYPE, unitId, order ) );
}

void BattleScriptInterface::RegisterBattleGearReady( unsigned int unitId, unsigned int gear ) {
	// The three gear registrations store the same two words, unit and then gear, since CheckGear
	// reads them alike for each of its kinds.
	AppendEvent( TwoWordEvent( BSE_BATTLE_GEAR_READY, unitId, gear ) );
}

void BattleScriptInterface::RegisterBattleGearActivated( unsigned int unitId, unsigned int gear ) {
	AppendEvent( TwoWordEvent( BSE_BATTLE_GEAR_ACTIVATED, unitId, gear ) );
}

void BattleScriptInterface::RegisterBattleGearDeactivated( unsigned int unitId, unsigned int gear ) {
	AppendEvent( TwoWordEvent( BSE_BATTLE_GEAR_DEACTIVATED, unitId, gear ) );
}

void BattleScriptInterface::RegisterUnitAffectedBySpellType( unsigned int unitId, unsigned int spell ) {
	// The spell number is stored as given and first used in the effect lookup, so a number that
	// matches no effect leaves the record waiting while the unit can act.
	AppendEvent( TwoWordEvent( BSE_UNIT_AFFECTED_BY_SPELL_TYPE, unitId, spell ) );
}
