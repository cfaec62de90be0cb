/*
 * Lets the unit code ask about buildings without holding Building pointers: it fills a table of
 * function pointers in g_UnitServices, and callers pass pool slots or handles and get plain values
 * back. Queries that take a slot look the building up afresh through LiveBuilding, so nothing is
 * cached between calls. The table must be installed before units use it. Only the two garrison
 * detection hooks go the other way, letting buildings read their units.
 */
#include "buildings/BuildingCombatServices.h"

#include "buildings/BoneController.h"
#include "buildings/BoneControllerPool.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "units/Unit.h"
#include "units/UnitServices.h"

namespace {

// The live building of a pool slot; null for a free or released slot.
const Building *LiveBuilding( uint32_t slot ) {
	// A destroyed building still counts as live here; callers tell it apart by the destroyed and
	// dead fields of the view.
	const Building *b = g_BuildingManager.GetBuilding( slot );
	return b != nullptr && !b->IsReleased() && b->GetState() != Building::STATE_NOT_PLACED ? b : nullptr;
}

// On false the view is left untouched, so the caller must check the result before reading it.
bool GetBuilding( uint32_t slot, UnitBuildingView &out ) {
	const Building *b = LiveBuilding( slot );
	if ( b == nullptr ) {
		return false;
	}
	out.handle = b->GetHandleWord();
	out.position = b->position;
	out.owner = b->GetOwner();
	out.destroyed = b->IsDestroyed();
	out.dead = b->IsDead();
	out.attackable = b->IsAttackable();
	out.fireValue = b->GetFireValue();
	out.aimHeight = b->GetScaledHalfHeight();
	// Clamped before the cast, since a count of -1 would turn into 4294967295 points.
	out.perimeterPointCount = static_cast<uint32_t>( b->GetWorkSlotCount() < 0 ? 0 : b->GetWorkSlotCount() );
	return true;
}

// Slot 0 is valid, so failure is -1. LiveBuilding is not applied here: a building not yet placed
// can yield a slot that GetBuilding then refuses.
int32_t GetBuildingSlot( uint32_t handle ) {
	const Building *b = g_BuildingManager.Resolve( ObjectHandle( handle ) );
	return b != nullptr ? static_cast<int32_t>( b->GetHandle().GetSlot() ) : -1;
}

// Iterates by slot: start with -1 and pass back each result until -1 returns. After slot 4 the
// search resumes at 5. Player -1 accepts every owner.
int32_t GetNextBuilding( int32_t player, int32_t slot ) {
	for ( int32_t s = slot < 0 ? 0 : slot + 1; s < static_cast<int32_t>( BuildingManager::POOL_SIZE ); s++ ) {
		const Building *b = LiveBuilding( static_cast<uint32_t>( s ) );
		if ( b != nullptr && ( player == -1 || b->GetOwner() == player ) ) {
			return s;
		}
	}
	return -1;
}

bool IsTargetingUnit( uint32_t slot, const Unit *unit ) {
	const Building *b = LiveBuilding( slot );
	return b != nullptr && b->IsTargetingUnit( unit );
}

// The used controllers aiming at the unit, lowest live building slot above slot: the walk over every building slot
// filtered by IsTargetingUnit, without visiting the buildings that have no controller.
int32_t GetNextBuildingTargetingUnit( const Unit *unit, int32_t slot ) {
	if ( unit == nullptr ) {
		return -1;
	}
	const BaseObject *target = unit;
	int32_t			  best = -1;
	// The pool's list is in no assumed slot order, so the whole list is walked and the minimum
	// kept. With matches on slots 9, 4 and 9, calls starting from -1 give 4, then 9, then -1; the
	// strict s > slot reports a building with several matching controllers once.
	for ( const auto *n = g_BoneControllerPool.GetUsedList().GetHeadNode(); n != nullptr; n = n->next ) {
		const BoneController *c = n->data;
		const Building		 *b = c != nullptr ? c->GetBuilding() : nullptr;
		if ( b == nullptr || c->GetCurrentTarget() != target ) {
			continue;
		}
		const int32_t s = static_cast<int32_t>( b->GetHandle().GetSlot() );
		if ( s > slot && ( best < 0 || s < best ) && LiveBuilding( static_cast<uint32_t>( s ) ) == b ) {
			best = s;
		}
	}
	return best;
}

bool GetPerimeterPoint( uint32_t slot, uint32_t index, Q_Vector &position, uint32_t &occupant ) {
	const Building *b = LiveBuilding( slot );
	if ( b == nullptr || static_cast<int32_t>( index ) >= b->GetWorkSlotCount() ) {
		return false;
	}
	const int32_t n = static_cast<int32_t>( index );
	position = b->GetWorkSlotPosition( n );
	const Unit *u = b->GetWorkSlotOccupant( n );
	// A free point still returns true, with NO_HANDLE as its occupant.
	occupant = u != nullptr ? u->GetObjectHandle().word : Unit::NO_HANDLE;
	return true;
}

uint32_t GetCollisionBoxCount( uint32_t slot ) {
	const Building *b = LiveBuilding( slot );
	return b != nullptr ? b->GetCollisionBoxCount() : 0u;
}

bool GetCollisionBox( uint32_t slot, uint32_t index, Q_OrientedBox &out ) {
	const Building *b = LiveBuilding( slot );
	return b != nullptr && b->GetCollisionBoxTransform( static_cast<int32_t>( index ), out );
}

// Copies at most capacity handles and returns the number written: five attackers with room for
// three give 3, so a full buffer may mean more exist.
uint32_t GetAttackers( uint32_t slot, bool ranged, uint32_t *out, uint32_t capacity ) {
	const Building *b = LiveBuilding( slot );
	if ( b == nullptr ) {
		return 0;
	}
	const Q_ValueList<int32_t> &list = ranged ? b->rangedAttackers : b->meleeAttackers;
	uint32_t					n = 0;
	for ( Q_ValueList<int32_t>::Node *node = list.GetHeadNode(); node != nullptr && n < capacity; node = node->next ) {
		out[n++] = static_cast<uint32_t>( node->data );
	}
	return n;
}

float GetDetection( uint32_t slot, uint32_t &mask ) {
	const Building *b = LiveBuilding( slot );
	// Cleared before the check so that a slot without a live building yields mask 0 along with
	// radius 0.
	mask = 0;
	if ( b == nullptr ) {
		return 0.0f;
	}
	mask = b->GetGarrisonDetectionFlags();
	return b->GetGarrisonDetectionRadius();
}

} // namespace

void InstallBuildingCombatServices() {
	UnitServices &s = g_UnitServices;
	s.getBuilding = GetBuilding;
	s.getBuildingSlot = GetBuildingSlot;
	s.getNextBuilding = GetNextBuilding;
	s.getPerimeterPoint = GetPerimeterPoint;
	s.getCollisionBoxCount = GetCollisionBoxCount;
	s.getCollisionBox = GetCollisionBox;
	s.getBuildingAttackers = GetAttackers;
	s.getDetection = GetDetection;
	s.isTargetingUnit = IsTargetingUnit;
	s.getNextBuildingTargetingUnit = GetNextBuildingTargetingUnit;
	// What the garrison's detection reads of its units.
	if ( g_BuildingServices.canDetectHidden == nullptr ) {
		// Set only when empty, so a hook installed earlier stays in force.
		g_BuildingServices.canDetectHidden = []( const Unit *u ) { return u->CanDetectHidden(); };
	}
	if ( g_BuildingServices.getDetectionFlags == nullptr ) {
		g_BuildingServices.getDetectionFlags = []( const Unit *u ) { return u->targetClassMask; };
	}
}

void RemoveBuildingCombatServices() {
	UnitServices &s = g_UnitServices;
	// getBuilding stands for the whole table: if it holds another function, or was already
	// cleared, nothing is touched, which makes a second call harmless.
	if ( s.getBuilding != GetBuilding ) {
		return;
	}
	s.getBuilding = nullptr;
	s.getBuildingSlot = nullptr;
	s.getNextBuilding = nullptr;
	s.getPerimeterPoint = nullptr;
	s.getCollisionBoxCount = nullptr;
	s.getCollisionBox = nullptr;
	s.isTargetingUnit = nullptr;
	s.getNextBuildingTargetingUnit = nullptr;
	s.getBuildingAttackers = nullptr;
	s.getDetection = nullptr;
}
