/*
 * Answers the player code's questions about buildings and paths, and carries out a player's
 * elimination, through functions that BindPlayerHooks stores in g_PlayerServices. Both building
 * tests first mark a set of types by following upgrade links, then scan the building pool for the
 * slot's living buildings. The set is rebuilt on each call, so nothing is kept between calls.
 */
#include "buildings/PlayerHooks.h"

#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "database/DatLoader.h"
#include "pathing/PathManager.h"
#include "pathing/PathRequest.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

namespace {

const int32_t BUILDING_TYPES = 42;
const int32_t BASE_CHAIN_TYPE = 1;

// Marks the type and every type it upgrades into; a loop in the chain ends it.
void MarkChain( int32_t type, bool *chain ) {
	// Stopping at a marked type also lets several chains share one array: if 5 leads to 6 and 6 is
	// already marked, the rest of that chain is too.
	for ( int32_t steps = 0; type >= 0 && type < BUILDING_TYPES && !chain[type] && steps < BUILDING_TYPES; steps++ ) {
		chain[type] = true;
		const BuildingTypeRecord *r = DatLoader::GetBuildingType( type );
		type = r != nullptr ? r->field32 : -1;
	}
}

bool IsLiving( const Building &b ) {
	return !b.IsReleased() && !b.IsDead();
}

bool GetPathLength( const Q_Vector &from, const Q_Vector &to, float &length ) {
	if ( g_PathManager == nullptr || !g_PathManager->IsInitialised() ) {
		return false;
	}
	// length is written even when the result is false; a distance of 0 or less counts as no path.
	length = g_PathManager->GetPathDistance( from, to, GetDefaultPathRequest() );
	return length > 0.0f;
}

} // namespace

bool IsPlayerBaseGone( int32_t slot ) {
	bool chain[BUILDING_TYPES] = {};
	MarkChain( BASE_CHAIN_TYPE, chain );
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		const Building *b = g_BuildingManager.GetBuilding( i );
		// A null slot ends the scan rather than being skipped.
		if ( b == nullptr ) {
			break;
		}
		// The range test guards the array index; a type outside 0 to 41 counts as outside the
		// chain, so such a building keeps the base standing.
		if ( IsLiving( *b ) && b->GetOwner() == slot && !( b->GetType() >= 0 && b->GetType() < BUILDING_TYPES && chain[b->GetType()] ) ) {
			return false;
		}
	}
	return true;
}

bool PlayerHasFoodDropOff( int32_t slot ) {
	const Player *p = g_PlayerManager.GetPlayer( slot );
	if ( p == nullptr ) {
		return false;
	}
	bool chain[BUILDING_TYPES] = {};
	for ( int32_t t = 0; t < BUILDING_TYPES; t++ ) {
		const BuildingTypeRecord *r = DatLoader::GetBuildingType( t );
		const bool				  dropOff = r != nullptr && r->field37 != 0; // the type's drop-off flag
		// The side is checked only where a chain starts, not for the types it leads to.
		if ( dropOff && r->field5 == p->side ) {
			MarkChain( t, chain );
		}
	}
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		const Building *b = g_BuildingManager.GetBuilding( i );
		if ( b == nullptr ) {
			break;
		}
		if ( IsLiving( *b ) && b->GetOwner() == slot && b->GetType() >= 0 && b->GetType() < BUILDING_TYPES && chain[b->GetType()] ) {
			return true;
		}
	}
	return false;
}

void EliminatePlayerObjects( int32_t slot ) {
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		Building *b = g_BuildingManager.GetBuilding( i );
		if ( b == nullptr ) {
			break;
		}
		if ( IsLiving( *b ) && b->GetOwner() == slot ) {
			// Takes away exactly what is left: a building with 250 hit points is given -250.
			b->AddHitPoints( -b->GetHitPoints(), false );
		}
	}
	g_UnitManager.KillPlayerUnits( slot );
}

void BindPlayerHooks() {
	g_PlayerServices.isBaseGone = IsPlayerBaseGone;
	g_PlayerServices.hasFoodDropOff = PlayerHasFoodDropOff;
	g_PlayerServices.eliminate = EliminatePlayerObjects;
	g_PlayerServices.getPathLength = GetPathLength;
}

void UnbindPlayerHooks() {
	g_PlayerServices.isBaseGone = nullptr;
	g_PlayerServices.hasFoodDropOff = nullptr;
	g_PlayerServices.eliminate = nullptr;
	g_PlayerServices.getPathLength = nullptr;
}
