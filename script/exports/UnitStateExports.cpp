/*
 * Reads and changes unit state for scripts: health, experience, visibility, sight, type and cost.
 * Calls that take a unit id use ScriptActingUnit where the unit must be able to act and
 * ScriptResolveUnit where any resolved unit will do, so the choice of lookup decides which units a
 * call reaches. Calls that take a type check it before it is used to find a row or set a flag.
 * Changes are passed on to the unit, the unit manager or the fog once the arguments have been
 * checked.
 */
#include <vector>

#include "buildings/BuildingTypeFields.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptExportSupport.h"
#include "units/Unit.h"
#include "units/UnitHealth.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/FogOfWar.h"
#include "world/PlayerManager.h"

/*
===============================================================================

	Unit state exports

	Health reads as a whole percentage of the maximum, cut toward zero. A
	unit type outside the unit table, a level above its type's highest and
	player slot 9 do nothing or read 0; a getter leaves its output as it was
	for an id that does not resolve.

===============================================================================
*/

namespace {

// Used as an upper bound: players 0 to 8 pass and 9 and above are refused.
constexpr int32_t NATURE_SLOT = 9;

bool HasLevels( const Unit &u ) {
	// The record test also protects UnitSetExperienceLevel, which dereferences the type record
	// once this has returned true.
	return u.GetTypeRecord() != nullptr && u.IsHeroType();
}

} // namespace

void BattleScriptInterface::UnitGetHealth( unsigned int unitId, unsigned int &percent ) {
	// Written before the lookup, so an id that cannot act reads 0.
	percent = 0;
	const Unit *u = ScriptActingUnit( unitId );
	// The test on the maximum keeps the division from running on zero.
	if ( u != nullptr && u->GetMaxHealth() > 0.0f ) {
		const float value = u->GetHealth() / u->GetMaxHealth() * 100.0f;
		// 45 of 60 reads 75 and 199 of 200 reads 99. A living unit can read 0: 1 of 200 is half a
		// percent and is cut. Negative values are caught first, because a float of -1 or below has
		// no defined conversion to unsigned.
		percent = value > 0.0f ? static_cast<unsigned int>( value ) : 0u;
	}
}

// 0 kills the unit; above 100 gives full health.
void BattleScriptInterface::UnitSetHealth( unsigned int unitId, unsigned int percent ) {
	if ( Unit *u = ScriptActingUnit( unitId ) ) {
		// The percentage is of this unit's own maximum: 25 with a maximum of 200 sets 50.
		u->SetHealth( u->GetMaxHealth() * ( static_cast<float>( percent ) / 100.0f ) );
	}
}

void BattleScriptInterface::UnitAddHealth( unsigned int unitId, float amount ) {
	Unit *u = ScriptActingUnit( unitId );
	// A NaN let through here would spread into every later sum made with the health.
	if ( u != nullptr && ScriptFinite( amount ) ) {
		u->AddHealth( amount );
	}
}

void BattleScriptInterface::UnitGetMaxHealth( unsigned int type, unsigned int &maxHealth ) {
	if ( !ScriptIsUnitType( type ) ) {
		return;
	}
	// The figure comes from the type's row, so no unit of that type need exist. Without a row the
	// output stays as it was.
	if ( const UnitTypeRecord *row = ProducedUnitRow( static_cast<int32_t>( type ) ) ) {
		const int32_t n = UnitTypeValue::MaxHealth( *row );
		// A negative number must not be cast: -1 would read as 4294967295.
		maxHealth = n > 0 ? static_cast<unsigned int>( n ) : 0u;
	}
}

void BattleScriptInterface::UnitSetInvincible( unsigned int unitId, bool invincible ) {
	if ( Unit *u = ScriptResolveUnit( unitId ) ) {
		u->invincible = invincible ? 1 : 0;
	}
}

void BattleScriptInterface::UnitGetExperience( unsigned int unitId, float &experience ) {
	const Unit *u = ScriptResolveUnit( unitId );
	// For a unit without levels the output is left untouched, not set to 0.
	if ( u != nullptr && HasLevels( *u ) ) {
		experience = u->GetExperience();
	}
}

void BattleScriptInterface::UnitAddExperience( unsigned int unitId, float amount ) {
	Unit *u = ScriptResolveUnit( unitId );
	if ( u != nullptr && HasLevels( *u ) && ScriptFinite( amount ) ) {
		u->AddExperience( amount );
	}
}

// The health keeps its fraction of the new maximum.
void BattleScriptInterface::UnitSetExperienceLevel( unsigned int unitId, unsigned int level ) {
	Unit *u = ScriptResolveUnit( unitId );
	// The order matters: HasLevels proves the type record exists before TopLevel reads it. Levels
	// count from 1, so with a top level of 5 the values 1 to 5 pass and 0 and 6 are refused.
	if ( u == nullptr || !HasLevels( *u ) || level == 0 || level > UnitHealthValue::TopLevel( *u->GetTypeRecord() ) ) {
		return;
	}
	u->SetExperienceLevel( level );
}

void BattleScriptInterface::UnitSetUnitVisible( unsigned int unitId, bool visible ) {
	if ( Unit *u = ScriptResolveUnit( unitId ) ) {
		// The unit and its technique have separate visibility settings, which are kept equal here.
		u->SetVisible( visible );
		u->SetTechniqueVisible( visible );
	}
}

// Only a unit in the world hides (mode 4 fading, else 3); only a script-hidden unit comes back.
void BattleScriptInterface::UnitHide( unsigned int unitId, bool hide, bool altState ) {
	Unit *u = ScriptActingUnit( unitId );
	if ( u == nullptr ) {
		return;
	}
	if ( hide ) {
		if ( u->GetLimboMode() == 0 ) {
			g_UnitManager.HideUnit( u, altState ? UnitManagerClass::HIDE_FADING : UnitManagerClass::HIDE_AT_ONCE );
		}
	} else {
		g_UnitManager.UnhideUnit( u );
	}
}

void BattleScriptInterface::UnitHideAll( bool hide, bool altState ) {
	// Units are gathered first and changed afterwards, because hiding or unhiding one during the
	// walk could alter the very list being walked.
	std::vector<Unit *> units;
	if ( hide ) {
		for ( int32_t p = 0; p < Unit::NUM_PLAYERS; p++ ) {
			Unit *it = nullptr;
			for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( p, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( p, &it ) ) {
				if ( ScriptCanAct( u ) && u->GetLimboMode() == 0 ) {
					units.push_back( u );
				}
			}
		}
		for ( Unit *u : units ) {
			g_UnitManager.HideUnit( u, altState ? UnitManagerClass::HIDE_FADING : UnitManagerClass::HIDE_AT_ONCE );
		}
		return;
	}
	// Hidden units are reached through their own list, which covers all players in one walk.
	for ( Unit *u = g_UnitManager.GetFirstHiddenUnit(); u != nullptr; u = UnitManagerClass::GetNextHiddenUnit( u ) ) {
		if ( ScriptCanAct( u ) ) {
			units.push_back( u );
		}
	}
	for ( Unit *u : units ) {
		g_UnitManager.UnhideUnit( u );
	}
}

void BattleScriptInterface::UnitEnableLOS( unsigned int unitId ) {
	if ( const Unit *u = ScriptResolveUnit( unitId ) ) {
		g_FogOfWar.EnableUnitLOS( ObjectHandle( u->GetHandleWord() ) );
	}
}

void BattleScriptInterface::UnitDisableLOS( unsigned int unitId ) {
	if ( const Unit *u = ScriptResolveUnit( unitId ) ) {
		g_FogOfWar.DisableUnitLOS( ObjectHandle( u->GetHandleWord() ) );
	}
}

// The named player's fog, never the local view; a hidden unit counts only for its owner or a player who detected it.
void BattleScriptInterface::UnitIsUnitInLOS( unsigned int unitId, unsigned int player, unsigned int &visible ) {
	visible = 0;
	const Unit *u = ScriptResolveUnit( unitId );
	// The range is tested on the unsigned value, so a huge number cannot turn into a negative slot
	// in the casts that follow.
	if ( u == nullptr || player >= static_cast<uint32_t>( NATURE_SLOT ) || !g_PlayerManager.IsPlayerActive( static_cast<int32_t>( player ) ) ) {
		return;
	}
	const int32_t slot = static_cast<int32_t>( player );
	if ( u->IsHidden() && u->GetPlayer() != slot && !u->IsDetectedByPlayer( slot ) ) {
		return;
	}
	// The whole || expression is the condition of the ?:. While the fog is not initialised, a unit
	// that got this far counts as visible.
	visible = !g_FogOfWar.IsInitialised() || g_FogOfWar.IsPointVisible( slot, u->position.x, u->position.y ) ? 1u : 0u;
}

bool BattleScriptInterface::UnitIsUnitAlive( unsigned int unitId ) {
	const Unit *u = ScriptActingUnit( unitId );
	// Being able to act is not enough to count as alive: a unit already released is reported as
	// not alive.
	return u != nullptr && !u->IsReleased();
}

void BattleScriptInterface::UnitGetType( unsigned int unitId, unsigned int &type ) {
	if ( const Unit *u = ScriptResolveUnit( unitId ) ) {
		type = static_cast<unsigned int>( u->GetUnitType() );
	}
}

void BattleScriptInterface::UnitGetUnitCost( unsigned int type, unsigned int &food, unsigned int &ore, unsigned int &power ) {
	if ( !ScriptIsUnitType( type ) ) {
		return;
	}
	// The three costs are written together or not at all; without a row they keep the caller's
	// values.
	if ( const UnitTypeRecord *row = ProducedUnitRow( static_cast<int32_t>( type ) ) ) {
		food = static_cast<unsigned int>( ProducedUnitValue::FoodCost( *row ) );
		ore = static_cast<unsigned int>( ProducedUnitValue::OreCost( *row ) );
		power = static_cast<unsigned int>( ProducedUnitValue::PowerCost( *row ) );
	}
}

void BattleScriptInterface::UnitAddCarriedOre( unsigned int unitId, float amount ) {
	Unit *u = ScriptResolveUnit( unitId );
	// The amount may be negative, as only its being finite is tested here.
	if ( u != nullptr && ScriptFinite( amount ) ) {
		u->AddCarriedOre( amount );
	}
}

void BattleScriptInterface::UnitEnableGlobalUnitDamage( bool enable ) {
	g_UnitManager.SetUnitDamageEnabled( enable );
}

void BattleScriptInterface::UnitSetTypeEnabled( unsigned int type, bool enable ) {
	if ( ScriptIsUnitType( type ) ) {
		g_UnitManager.SetTypeEnabled( static_cast<int32_t>( type ), enable );
	}
}
