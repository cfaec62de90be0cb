#include <cmath>
#include <vector>

#include "app/ObjectHandlePools.h"
#include "base/Q_Matrix.h"
#include "base/Q_Quaternion.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "hud/SelectionManager.h"
#include "main/CommandBindings.h"
#include "net/CommandBytes.h"
#include "net/GameCommandDispatch.h"
#include "orders/OrderPool.h"
#include "orders/UnitState.h"
#include "orders/WorkerValues.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/Object.h"
#include "world/PlayerManager.h"

/*
===============================================================================

	Unit order commands

	The executors of the order commands: each unit of the sender's
	synchronised selection that is alive, not incapacitated and the
	sender's own gets the order that fits the clicked thing, with the
	flags and issue mode of the command's modifier word. A target that no
	longer resolves, a number out of range or a non-finite coordinate is
	consumed and changes nothing; none of them rejects the stream.

===============================================================================
*/

static uint32_t s_OrderedUnits = 0; // units handed an order by a command (not simulation state)

uint32_t CountCommandOrders() {
	return s_OrderedUnits;
}

namespace {

constexpr int32_t  NUM_BUILDING_TYPES = 42;
constexpr int32_t  WARPOST_BUILDING_TYPE = 1;
constexpr int32_t  WARPOST_BUILDER_TYPE = 50;
constexpr uint16_t CURSOR_GATHER = 10;
constexpr int32_t  MAX_HANDLE_KIND = 3; // unit, building, map object and none below it

bool Finite( float a, float b, float c = 0.0f, float d = 0.0f ) {
	return std::isfinite( a ) && std::isfinite( b ) && std::isfinite( c ) && std::isfinite( d );
}

bool IsFit( const Unit *u, int32_t sender ) {
	if ( u == nullptr || !ActsForSender( sender, u->player ) ) {
		return false;
	}
	const UnitState *state = GetUnitState( u );
	return state == nullptr || ( !state->IsDead() && !state->IsIncapacitated() );
}

// The sender's fit units in selection order, taken before any order changes the selection.
std::vector<Unit *> SenderUnits( int32_t sender ) {
	std::vector<Unit *> out;
	for ( Unit *u = g_SelectionManager.GetFirstPlayerUnit( sender ); u != nullptr; u = g_SelectionManager.GetPlayerUnitAfter( sender, u ) ) {
		if ( IsFit( u, sender ) ) {
			out.push_back( u );
		}
	}
	s_OrderedUnits += static_cast<uint32_t>( out.size() );
	return out;
}

bool IsGatherer( const Unit *u ) {
	return u->GetTypeRecord() != nullptr && UnitTypeValue::IsWorker( *u->GetTypeRecord() );
}

bool IsBuilder( const Unit *u ) {
	return u->GetTypeRecord() != nullptr && WorkerValues::IsBuilder( *u->GetTypeRecord() );
}

Building *LiveBuilding( uint32_t word ) {
	Building *b = g_BuildingManager.Resolve( ObjectHandle( word ) );
	return b != nullptr && !b->IsDestroyed() ? b : nullptr;
}

bool PlaceBuilding( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	const int32_t			type = GetLE16( c + 4 );
	const float				x = GetLEFloat( c + 6 ), y = GetLEFloat( c + 10 );
	const Q_Quaternion		rotation( GetLEFloat( c + 14 ), GetLEFloat( c + 18 ), GetLEFloat( c + 22 ), GetLEFloat( c + 26 ) );
	if ( type >= NUM_BUILDING_TYPES || !Finite( x, y ) || !Finite( rotation.w, rotation.x, rotation.y, rotation.z ) ) {
		return true;
	}
	Q_Matrix placement;
	placement.SetTranslationXYZ( x, y, 0.0f );
	for ( Unit *u : SenderUnits( sender ) ) {
		if ( !IsBuilder( u ) ) {
			continue;
		}
		if ( type == WARPOST_BUILDING_TYPE ) {
			if ( u->GetUnitType() == WARPOST_BUILDER_TYPE ) {
				g_OrderPool.IssuePlaceWarpost( u, placement, f.first, f.second, f.mode, false );
			}
			continue;
		}
		g_OrderPool.IssueConstructBuildingAt( u, type, placement, f.first, f.second, f.mode, false );
	}
	return true;
}

bool EnterBuilding( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	Building			   *b = LiveBuilding( GetLE32( c + 4 ) );
	if ( b == nullptr ) {
		return true;
	}
	for ( Unit *u : SenderUnits( sender ) ) {
		if ( b->GetOwner() == u->player ) {
			g_OrderPool.IssueGarrisonBuilding( u, b, f.first, f.second, f.mode, false );
		} else {
			g_OrderPool.IssueMove( u, b->position, f.first, f.second, f.mode, false );
		}
	}
	return true;
}

bool GuardTarget( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	const uint32_t			target = GetLE32( c + 4 );
	const int32_t			kind = static_cast<int32_t>( GetLE32( c + 8 ) );
	if ( kind < 0 || kind > MAX_HANDLE_KIND ) {
		return true;
	}
	for ( Unit *u : SenderUnits( sender ) ) {
		g_OrderPool.IssueGuardTarget( u, kind, target, f.first, f.second, f.mode, false );
	}
	return true;
}

bool GuardLocation( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	const float				x = GetLEFloat( c + 4 ), y = GetLEFloat( c + 8 ), z = GetLEFloat( c + 12 );
	if ( !Finite( x, y, z ) ) {
		return true;
	}
	for ( Unit *u : SenderUnits( sender ) ) {
		g_OrderPool.IssueGuardLocation( u, x, y, z, f.first, f.second, f.mode, false );
	}
	return true;
}

bool MoveToLocation( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	const Q_Vector			p( GetLEFloat( c + 16 ), GetLEFloat( c + 20 ), GetLEFloat( c + 24 ), GetLEFloat( c + 28 ) );
	if ( !Finite( p.x, p.y, p.z, p.w ) ) {
		return true;
	}
	for ( Unit *u : SenderUnits( sender ) ) {
		g_OrderPool.IssueMove( u, p, false, f.second, f.mode, false );
	}
	return true;
}

bool IdleUnits( int32_t sender, const uint8_t *, uint32_t ) {
	for ( Unit *u : SenderUnits( sender ) ) {
		g_OrderPool.IssueIdle( u );
	}
	return true;
}

// A ground click: nothing when the selection leads with another player's unit.
bool ActOnLocation( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	const float				x = GetLEFloat( c + 4 ), y = GetLEFloat( c + 8 ), z = GetLEFloat( c + 12 );
	if ( !Finite( x, y, z ) ) {
		return true;
	}
	const Unit *first = g_SelectionManager.GetFirstPlayerUnit( sender );
	if ( first != nullptr && first->player != sender ) {
		return true;
	}
	for ( Unit *u : SenderUnits( sender ) ) {
		g_OrderPool.IssueMoveTo( u, x, y, z, f.first, f.second, f.mode, false );
	}
	return true;
}

bool ActOnUnit( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	const float				x = GetLEFloat( c + 4 ), y = GetLEFloat( c + 8 );
	Unit				   *target = g_UnitManager.GetUnitByHandleWord( GetLE32( c + 16 ) );
	if ( target == nullptr || !Finite( x, y ) ) {
		return true;
	}
	for ( Unit *u : SenderUnits( sender ) ) {
		if ( !g_PlayerManager.AreAllies( u->player, target->player ) ) {
			g_OrderPool.IssueAttackUnit( u, target, f.first, f.second, f.mode, false );
		} else if ( u != target && u->CanHeal() && target->GetHealth() < target->GetMaxHealth() ) {
			g_OrderPool.IssueHealUnit( u, target, f.first, f.second, f.mode, false );
		} else {
			g_OrderPool.IssueMoveTo( u, x, y, 0.0f, f.first, f.second, f.mode, false );
		}
	}
	return true;
}

bool ActOnBuilding( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	const float				x = GetLEFloat( c + 6 ), y = GetLEFloat( c + 10 ), z = GetLEFloat( c + 14 );
	Building			   *b = LiveBuilding( GetLE32( c + 18 ) );
	if ( b == nullptr || !Finite( x, y, z ) ) {
		return true;
	}
	const uint16_t cursor = GetLE16( c + 22 );
	for ( Unit *u : SenderUnits( sender ) ) {
		if ( !g_PlayerManager.AreAllies( u->player, b->GetOwner() ) ) {
			g_OrderPool.IssueAttackBuilding( u, b, f.first, f.second, f.mode, false );
		} else if ( IsGatherer( u ) && ( cursor == CURSOR_GATHER || cursor == CURSOR_GATHER + 1 || !b->IsComplete() || b->IsDamaged() ) ) {
			g_OrderPool.IssueConstructBuilding( u, b, f.first, f.second, f.mode, false );
		} else {
			g_OrderPool.IssueMoveTo( u, x, y, z, f.first, f.second, f.mode, false );
		}
	}
	return true;
}

bool ActOnObject( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	const float				x = GetLEFloat( c + 4 ), y = GetLEFloat( c + 8 ), z = GetLEFloat( c + 12 );
	Object				   *o = GetObjectByHandle( ObjectHandle( GetLE32( c + 16 ) ) );
	if ( o == nullptr || !Finite( x, y, z ) ) {
		return true;
	}
	for ( Unit *u : SenderUnits( sender ) ) {
		if ( IsGatherer( u ) && o->ContainsResource() ) {
			g_OrderPool.IssueMineSupplies( u, o, f.first, f.second, f.mode, false );
		} else if ( o->CanBeAttackedBy( u->player, u->GetUnitType() ) ) {
			g_OrderPool.IssueAttackObject( u, o, f.first, f.second, f.mode, false );
		} else {
			g_OrderPool.IssueMoveTo( u, x, y, z, f.first, f.second, f.mode, false );
		}
	}
	return true;
}

// Nothing for a target that is gone, dead or incapacitated.
bool ForceAttackUnit( int32_t sender, const uint8_t *c, uint32_t ) {
	const CommandOrderFlags f = DecodeModifierWord( GetLE16( c + 2 ) );
	Unit				   *target = g_UnitManager.GetUnitByHandleWord( GetLE32( c + 4 ) );
	if ( target == nullptr || !IsFit( target, target->player ) ) {
		return true;
	}
	for ( Unit *u : SenderUnits( sender ) ) {
		g_OrderPool.IssueAttackUnit( u, target->GetObjectHandle().word, true, f.second, f.mode, false );
	}
	return true;
}

} // namespace

/*
================
InstallOrderCommandHandlers
================
*/
void InstallOrderCommandHandlers() {
	s_OrderedUnits = 0;
	GameCommandDispatch &d = g_GameCommandDispatch;
	d.Set( CMD_PLACE_BUILDING, PlaceBuilding );
	d.Set( CMD_ENTER_BUILDING, EnterBuilding );
	d.Set( CMD_GUARD_TARGET, GuardTarget );
	d.Set( CMD_GUARD_LOCATION, GuardLocation );
	d.Set( CMD_MOVE_TO_LOCATION, MoveToLocation );
	d.Set( CMD_IDLE_UNITS, IdleUnits );
	d.Set( CMD_ACT_ON_LOCATION, ActOnLocation );
	d.Set( CMD_ACT_ON_UNIT, ActOnUnit );
	d.Set( CMD_ACT_ON_BUILDING, ActOnBuilding );
	d.Set( CMD_ACT_ON_OBJECT, ActOnObject );
	d.Set( CMD_FORCE_ATTACK_UNIT, ForceAttackUnit );
}
