// Calls for help: idle allies around a hit unit join the fight and call their own neighbours in turn, up
// to the rules' depth; and a hit idle unit with nothing to attack steps away from its attacker.

#include <vector>

#include "pathing/PlacementQueries.h"
#include "units/Unit.h"
#include "units/UnitHealth.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"

static constexpr uint32_t PLACE_FLAGS = 39;

/*
===============================================================================

	The shared lists of one call: every unit looked at (the caller first) and
	the responders, in the order the searches reached them. A stamp per pool
	slot answers "already looked at" without walking the list.

===============================================================================
*/

namespace {

struct HelpLists {
	Unit				 *visited[UnitManagerClass::NUM_UNITS];
	uint32_t			  visitedCount = 0;
	uint32_t			  indexedVisited = 0; // of them, units filed in the unit proximity index
	Unit				 *responders[UnitManagerClass::NUM_UNITS];
	uint32_t			  responderCount = 0;
	uint32_t			  stamp[UnitManagerClass::NUM_UNITS] = {};
	uint32_t			  generation = 0;
	// The ids each level's query found, kept while deeper levels run.
	std::vector<uint16_t> found;

	void Begin() {
		visitedCount = 0;
		indexedVisited = 0;
		responderCount = 0;
		if ( ++generation == 0 ) {
			for ( uint32_t &s : stamp ) {
				s = 0;
			}
			generation = 1;
		}
	}
	bool WasVisited( const Unit *u ) const {
		const uint32_t slot = u->GetSlot();
		return slot < UnitManagerClass::NUM_UNITS && stamp[slot] == generation;
	}
	void Visit( Unit *u ) {
		const uint32_t slot = u->GetSlot();
		if ( slot < UnitManagerClass::NUM_UNITS && stamp[slot] != generation && visitedCount < UnitManagerClass::NUM_UNITS ) {
			stamp[slot] = generation;
			visited[visitedCount++] = u;
			indexedVisited += u->HasProximityEntry() ? 1u : 0u;
		}
	}
	void AddResponder( Unit *u ) {
		if ( responderCount < UnitManagerClass::NUM_UNITS ) {
			responders[responderCount++] = u;
		}
	}
	void RemoveResponder( uint32_t i ) {
		for ( uint32_t k = i + 1; k < responderCount; k++ ) {
			responders[k - 1] = responders[k];
		}
		responderCount--;
	}
};

HelpLists s_Help;

struct HelpSearch {
	Unit	   *caller;
	BaseObject *attacker;
	float		radiusSquared;
	uint32_t	depth;
};

bool CollectId( uint32_t id, void *user ) {
	static_cast<std::vector<uint16_t> *>( user )->push_back( static_cast<uint16_t>( id ) );
	return true;
}

bool IsFightingUnit( int32_t suborder ) {
	return suborder == 12 || suborder == 6 || suborder == 5 || suborder == 7;
}

int32_t OrderType( const Unit *u ) {
	return g_UnitServices.getOrderType != nullptr ? g_UnitServices.getOrderType( u ) : -1;
}

int32_t SuborderType( const Unit *u ) {
	return g_UnitServices.getSuborderType != nullptr ? g_UnitServices.getSuborderType( u ) : -1;
}

int32_t BehaviourState( const Unit *u ) {
	return g_UnitServices.getState != nullptr ? g_UnitServices.getState( u ) : -1;
}

float FlatDistanceSquared( const Q_Vector &a, const Q_Vector &b ) {
	const float dx = a.x - b.x;
	const float dy = a.y - b.y;
	return dx * dx + dy * dy;
}

// The building slot of an attacking building; -1 when it is none or gone.
int32_t AttackerBuildingSlot( const BaseObject *attacker ) {
	if ( attacker == nullptr || !attacker->IsBuilding() || g_UnitServices.getBuildingSlot == nullptr ) {
		return -1;
	}
	return g_UnitServices.getBuildingSlot( attacker->GetHandleWord() );
}

} // namespace

/*
================
CollectResponders

The unit of the slot joins when it passes every test; it then calls its own neighbours (depth + 1).
================
*/
static bool CollectResponders( uint32_t slot, HelpSearch &search ) {
	if ( slot >= UnitManagerClass::NUM_UNITS || !g_UnitManager.IsInitialised() ) {
		return true;
	}
	Unit *u = g_UnitManager.GetUnit( slot );
	if ( u->IsReleased() || u->GetHandleWord() == 0xFFFFFFFFu ) {
		return true;
	}
	// 1
	if ( s_Help.WasVisited( u ) ) {
		return true;
	}
	s_Help.Visit( u );
	// 2
	const Unit *caller = search.caller;
	if ( u->IsDeadOrIncapacitated() || !g_PlayerManager.AreAllies( u->GetPlayer(), caller->GetPlayer() ) ) {
		return true;
	}
	if ( !( FlatDistanceSquared( u->position, caller->position ) < search.radiusSquared ) ) {
		return true;
	}
	const UnitTypeRecord *type = u->GetTypeRecord();
	if ( type == nullptr || UnitTypeValue::HasNoAutoTarget( *type ) || u->StaysOutOfCalls() ) {
		return true;
	}
	// 3
	if ( search.attacker->IsUnit() ) {
		const Unit &attacker = *static_cast<const Unit *>( search.attacker );
		if ( !u->CanAttackUnit( attacker ) || !u->HasFreeMeleeSlotOn( attacker ) ) {
			return true;
		}
	}
	// 4
	const int32_t order = OrderType( u );
	if ( g_UnitServices.isOrderNoEngage != nullptr && g_UnitServices.isOrderNoEngage( u ) ) {
		return true;
	}
	switch ( order ) {
		case 1:
		case 7:
		case 9:
		case 12:
		case 13:
		case 14:
		case 16:
		case 18:
		case 33: return true;
		default: break;
	}
	// 5
	const int32_t suborder = SuborderType( u );
	if ( IsFightingUnit( suborder ) || suborder == 9 || suborder == 10 || suborder == 18 ) {
		return true;
	}
	if ( suborder == 4 && g_UnitServices.getNextSuborderType != nullptr && IsFightingUnit( g_UnitServices.getNextSuborderType( u ) ) ) {
		return true;
	}
	// 6
	if ( BehaviourState( u ) != 0 ) {
		return true;
	}
	// 7
	s_Help.AddResponder( u );
	u->CallForHelp( search.attacker, search.depth + 1 );
	return true;
}

/*
================
Unit::CallForHelp

The search runs level inside level: each level's query results are gathered first and then examined in
query order, so a deeper level runs before the next unit of the level above is looked at. Once every
indexed unit has been looked at, a query could only find units it ignores, and is skipped.
================
*/
void Unit::CallForHelp( BaseObject *attacker, uint32_t depth ) {
	if ( attacker == nullptr ) {
		return;
	}
	// 1
	if ( depth == 0 ) {
		s_Help.Begin();
		s_Help.Visit( this );
	}
	// 2
	const float r = GetHelpRadius();
	if ( depth >= g_UnitHealthRules.maxHelpDepth || !( r > 1.0f ) ) {
		return;
	}
	// 3
	if ( g_UnitProximityIndex.IsInitialised() && s_Help.indexedVisited < g_UnitProximityIndex.GetUsedSlots() ) {
		HelpSearch	 search{ this, attacker, r * r, depth };
		const size_t begin = s_Help.found.size();
		const float	 rect[4] = { position.x - r, position.y - r, position.x + r, position.y + r };
		g_UnitProximityIndex.QueryRect( CollectId, &s_Help.found, rect, false );
		const size_t end = s_Help.found.size();
		for ( size_t i = begin; i < end; i++ ) {
			CollectResponders( s_Help.found[i], search );
		}
		s_Help.found.resize( begin );
	}
	// 4
	const int32_t buildingSlot = AttackerBuildingSlot( attacker );
	for ( uint32_t i = 0; i < s_Help.responderCount; ) {
		Unit	*u = s_Help.responders[i];
		Q_Vector point;
		if ( !u->IsGuarding() || !u->GetGuardPoint( point ) ) {
			i++;
			continue;
		}
		bool	 keep = false;
		Q_Vector spot;
		if ( attacker->IsUnit() ) {
			keep = u->FindAttackPositionNear( *static_cast<const Unit *>( attacker ), spot, point, g_UnitHealthRules.guardLeash );
		} else if ( buildingSlot >= 0 ) {
			int32_t index = -1;
			bool	melee = false;
			keep = u->FindBuildingAttackPositionNear( static_cast<uint32_t>( buildingSlot ), index, spot, melee, point,
													  g_UnitHealthRules.guardLeash );
		}
		if ( keep ) {
			i++;
		} else {
			s_Help.RemoveResponder( i );
		}
	}
	// 5
	if ( depth != 0 ) {
		return;
	}
	// 6
	const float rr = r * r;
	for ( uint32_t i = 0; i < s_Help.visitedCount; i++ ) {
		Unit *u = s_Help.visited[i];
		if ( u->IsDeadOrIncapacitated() || u->IsReleased() || !g_PlayerManager.AreAllies( u->GetPlayer(), player ) ||
			 !( FlatDistanceSquared( u->position, position ) < rr ) ) {
			continue;
		}
		if ( g_UnitServices.notifyHelpCall != nullptr ) {
			g_UnitServices.notifyHelpCall( u, this, attacker );
		}
	}
	// 7
	for ( uint32_t i = 0; i < s_Help.responderCount; i++ ) {
		Unit *u = s_Help.responders[i];
		if ( attacker->IsUnit() ) {
			const int32_t sub = SuborderType( u );
			if ( OrderType( u ) == 0 && ( sub == -1 || sub == 0 ) && g_UnitServices.pushMoveSuborder != nullptr ) {
				g_UnitServices.pushMoveSuborder( u, u->position );
			}
			if ( g_UnitServices.pushAttackUnitSuborder != nullptr ) {
				g_UnitServices.pushAttackUnitSuborder( u, attacker->GetHandleWord() );
			}
		} else if ( buildingSlot >= 0 && g_UnitServices.getBuilding != nullptr ) {
			UnitBuildingView view;
			if ( g_UnitServices.getBuilding( static_cast<uint32_t>( buildingSlot ), view ) && view.attackable &&
				 g_UnitServices.pushAttackBuildingSuborder != nullptr ) {
				g_UnitServices.pushAttackBuildingSuborder( u, attacker->GetHandleWord() );
			}
		}
	}
}

/*
================
Unit::RespondToAttack

A unit that finds any target stays: the next scan engages it.
================
*/
void Unit::RespondToAttack( BaseObject *attacker ) {
	if ( attacker == nullptr ) {
		return;
	}
	uint32_t target = NO_HANDLE;
	bool	 isBuilding = false;
	if ( FindTarget( target, isBuilding ) ) {
		return;
	}
	Q_Vector away( position.x - attacker->position.x, position.y - attacker->position.y, position.z - attacker->position.z );
	away.FastNormalize();
	const float	   step = GetRadius() * 1.5f;
	const Q_Vector point( position.x + away.x * step, position.y + away.y * step, position.z + away.z * step );
	Q_Vector	   spot;
	const int32_t  slot = static_cast<int32_t>( GetSlot() );
	if ( FindClearPositionWithFilter( point, GetRadius(), spot, GetRadius(), pathRequest.passMask, slot, PLACE_FLAGS, false, true,
									  nullptr ) &&
		 g_UnitServices.issueMove != nullptr ) {
		g_UnitServices.issueMove( this, spot );
	}
}

/*
================
CallForHelpFromDamagedUnits
================
*/
void CallForHelpFromDamagedUnits( BaseObject *attacker, Unit *const *units, uint32_t count ) {
	if ( attacker == nullptr || units == nullptr ) {
		return;
	}
	for ( uint32_t i = 0; i < count; i++ ) {
		if ( units[i] != nullptr ) {
			units[i]->CallForHelp( attacker, 0 );
		}
	}
}

uint32_t GetHelpVisitedCount() {
	return s_Help.visitedCount;
}

Unit *GetHelpVisited( uint32_t index ) {
	return index < s_Help.visitedCount ? s_Help.visited[index] : nullptr;
}

uint32_t GetHelpResponderCount() {
	return s_Help.responderCount;
}

Unit *GetHelpResponder( uint32_t index ) {
	return index < s_Help.responderCount ? s_Help.responders[index] : nullptr;
}
