#include "base/Q_Color.h"
#include "base/Q_Vector.h"
#include "orders/OrderPool.h"
#include "orders/UnitState.h"
#include "script/BattleScriptInterface.h"
#include "script/ScriptExportSupport.h"
#include "script/ScriptServices.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/WorldModel.h"

#include <vector>

/*
===============================================================================

	Unit animation, presentation and special-state exports

	The holds, animations, idle locks and states are simulation and reach
	every unit alike on every machine; only the voice responses depend on
	what the local player sees.

===============================================================================
*/

namespace {

constexpr int32_t ANIMATION_READY = 22;
constexpr int32_t ANIMATION_IDLE = 35;
constexpr int32_t ANIMATION_VICTORY = 99;
constexpr int32_t RESPONSE_VICTORY = 10;
constexpr int32_t RESPONSE_CROWD_VICTORY = 12;
constexpr size_t  CROWD = 3;
constexpr int32_t STATE_SPIDER_IN_TREE = 10;

bool HasAnimation( const Unit *u, uint32_t animation ) {
	return animation <= 99u && u->GetModel() != nullptr && u->GetModel()->HasAnimation( static_cast<int32_t>( animation ) );
}

void Response( const Unit *u, int32_t event, bool positioned ) {
	if ( g_ScriptServices.playUnitResponse == nullptr ) {
		return;
	}
	if ( !positioned ) {
		g_ScriptServices.playUnitResponse( u->GetUnitType(), event, nullptr );
		return;
	}
	Q_Vector p;
	u->GetPosition( p );
	const float position[3] = { p.x, p.y, p.z };
	g_ScriptServices.playUnitResponse( u->GetUnitType(), event, position );
}

template <typename F>
void WithState( uint32_t unitId, F f ) {
	if ( Unit *u = ScriptActingUnit( unitId ) ) {
		if ( UnitState *state = GetUnitState( u ) ) {
			f( *state );
		}
	}
}

} // namespace

// The unit stops even when its model lacks the animation.
void BattleScriptInterface::UnitPlayAnimation( unsigned int unitId, unsigned int animation, int, bool lock ) {
	Unit *u = ScriptActingUnit( unitId );
	if ( u == nullptr ) {
		return;
	}
	u->SetIdleAnimationOverride( -1 );
	g_OrderPool.IssueScriptedHold( u );
	if ( !HasAnimation( u, animation ) ) {
		return;
	}
	u->PlayAnimation( static_cast<int32_t>( animation ), -1, 0 );
	if ( lock ) {
		u->SetIdleAnimationOverride( static_cast<int32_t>( animation ) );
	}
}

void BattleScriptInterface::UnitPlayAnimationOnce( unsigned int unitId, unsigned int animation, int ) {
	Unit *u = ScriptActingUnit( unitId );
	if ( u != nullptr && HasAnimation( u, animation ) && GetUnitState( u ) != nullptr ) {
		u->SetIdleAnimationOverride( -1 );
		GetUnitState( u )->PlayAnimationOnce( static_cast<int32_t>( animation ), -1 );
	}
}

void BattleScriptInterface::UnitPlayAnimationLooped( unsigned int unitId, unsigned int animation, int ) {
	Unit *u = ScriptActingUnit( unitId );
	if ( u != nullptr && HasAnimation( u, animation ) && GetUnitState( u ) != nullptr ) {
		u->SetIdleAnimationOverride( -1 );
		GetUnitState( u )->PlayAnimationLooped( static_cast<int32_t>( animation ), -1 );
	}
}

void BattleScriptInterface::UnitGlobalLockIdle( unsigned int unitId ) {
	UnitPlayAnimation( unitId, ANIMATION_IDLE, 0, true );
}

void BattleScriptInterface::UnitGlobalUnlockIdle( unsigned int unitId ) {
	UnitPlayAnimation( unitId, ANIMATION_IDLE, 0, false );
}

void BattleScriptInterface::UnitGlobalLockReady( unsigned int unitId ) {
	UnitPlayAnimation( unitId, ANIMATION_READY, 0, true );
}

void BattleScriptInterface::UnitGlobalUnlockReady( unsigned int unitId ) {
	UnitPlayAnimation( unitId, ANIMATION_READY, 0, false );
}

void BattleScriptInterface::UnitCelebrateVictory( unsigned int unitId ) {
	if ( Unit *u = ScriptActingUnit( unitId ) ) {
		UnitPlayAnimation( unitId, ANIMATION_VICTORY, 0, true );
		Response( u, RESPONSE_VICTORY, true );
	}
}

/*
================
BattleScriptInterface::UnitCelebrateVictoryAll

Every acting unit of the player holds and locks the victory animation on every machine. The voices go to the
units the local player sees in the view, in runs of one type: a crowd (more than 3) cheers once, unpositioned;
a smaller run cheers once per unit at the run's first unit.
================
*/
void BattleScriptInterface::UnitCelebrateVictoryAll( unsigned int player ) {
	if ( !ScriptIsUnitPlayer( player ) ) {
		return;
	}
	std::vector<const Unit *> seen;
	const int32_t			  slot = static_cast<int32_t>( player );
	Unit					 *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( slot, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( slot, &it ) ) {
		if ( !ScriptCanAct( u ) ) {
			continue;
		}
		UnitPlayAnimation( u->GetHandleWord(), ANIMATION_VICTORY, 0, true );
		if ( g_ScriptServices.isUnitInLocalView != nullptr && g_ScriptServices.isUnitInLocalView( u ) ) {
			seen.push_back( u );
		}
	}
	for ( size_t i = 0; i < seen.size(); ) {
		size_t end = i + 1;
		while ( end < seen.size() && seen[end]->GetUnitType() == seen[i]->GetUnitType() ) {
			end++;
		}
		if ( end - i > CROWD ) {
			Response( seen[i], RESPONSE_CROWD_VICTORY, false );
		} else {
			for ( size_t k = i; k < end; k++ ) {
				Response( seen[i], RESPONSE_VICTORY, true );
			}
		}
		i = end;
	}
}

void BattleScriptInterface::UnitSetSummoning( unsigned int unitId ) {
	WithState( unitId, []( UnitState &s ) { s.SetSummoning(); } );
}

void BattleScriptInterface::UnitSetSpiderInTreeWaiting( unsigned int unitId ) {
	WithState( unitId, []( UnitState &s ) { s.SetSpiderInTree( true ); } );
}

void BattleScriptInterface::UnitSetSpiderInTreeNotWaiting( unsigned int unitId ) {
	WithState( unitId, []( UnitState &s ) { s.SetSpiderInTree( false ); } );
}

// Only from the tree.
void BattleScriptInterface::UnitMakeSpiderDescendFromTree( unsigned int unitId ) {
	WithState( unitId, []( UnitState &s ) {
		if ( s.state == STATE_SPIDER_IN_TREE ) {
			s.SetSpiderDescending();
		}
	} );
}

void BattleScriptInterface::UnitSetSpiderInEggSac( unsigned int unitId ) {
	WithState( unitId, []( UnitState &s ) { s.SetInEggSac(); } );
}

void BattleScriptInterface::UnitStartSpiderGestating( unsigned int unitId ) {
	WithState( unitId, []( UnitState &s ) { s.SetGestating(); } );
}

void BattleScriptInterface::UnitSetRangerCaughtInWeb( unsigned int unitId ) {
	WithState( unitId, []( UnitState &s ) { s.SetCaughtInWeb(); } );
}

void BattleScriptInterface::UnitDeselectAll() {
	if ( g_ScriptServices.deselectAll != nullptr ) {
		g_ScriptServices.deselectAll();
	}
}

/*
================
BattleScriptInterface::UnitFlash

Any resolved unit, dead ones too; a new flash replaces a running one. The period is seconds x 1000 cut to
whole milliseconds.
================
*/
void BattleScriptInterface::UnitFlash( unsigned int unitId, float seconds, const Q_Color &colour, unsigned int count, float strength ) {
	Unit *u = ScriptResolveUnit( unitId );
	if ( u == nullptr || !ScriptFinite( seconds, strength ) || seconds < 0.0f || seconds > 4.0e6f ) {
		return;
	}
	const int32_t flashes = count > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>( count );
	u->StartFlash( static_cast<uint32_t>( seconds * 1000.0f ), colour, flashes, strength );
}

// The light is left where it was put, 10 above the unit, tied to nothing.
void BattleScriptInterface::UnitSpotlightUnit( unsigned int unitId, bool, float red, float green, float blue ) {
	const Unit *u = ScriptResolveUnit( unitId );
	if ( u == nullptr || !ScriptFinite( red, green ) || !ScriptFinite( blue ) || g_ScriptServices.spotlight == nullptr ) {
		return;
	}
	const auto clamp = []( float v ) { return v < 0.0f ? 0.0f : ( v > 1.0f ? 1.0f : v ); };
	Q_Vector   p;
	u->GetPosition( p );
	const float position[3] = { p.x, p.y, p.z + 10.0f };
	const float rgb[3] = { clamp( red ), clamp( green ), clamp( blue ) };
	g_ScriptServices.spotlight( position, rgb );
}

void BattleScriptInterface::UnitAddToGlobalHeroPortrait( unsigned int unitId ) {
	const Unit *u = ScriptActingUnit( unitId );
	if ( u != nullptr && g_ScriptServices.addHeroPortrait != nullptr ) {
		g_ScriptServices.addHeroPortrait( u->GetUnitType() );
	}
}

// The one body of both: it adds, it never removes.
void BattleScriptInterface::UnitRemoveFromGlobalHeroPortrait( unsigned int unitId ) {
	UnitAddToGlobalHeroPortrait( unitId );
}
