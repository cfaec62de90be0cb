/*
 * Rebuilds the record of which players detect each hidden unit and hidden map object by letting
 * the detectors search the area around themselves. UpdateDetection first moves the last step's
 * marks aside, then runs a rectangle query for each detecting unit, building and map object, and
 * last compares old and new marks to start the local player's fades. Each query passes a
 * DetectionRecord through the index's void pointer to a callback, which rejects allies and
 * unmatched class masks and then tests the true distance. The marks live on the targets, so
 * clearing must come before marking and the fade comparison after it. A step client at the end
 * ties the pass to the simulation's SIM_UNIT_PROXIMITY slot.
 */
#include "app/GameClock.h"
#include "app/SimulationStep.h"
#include "units/Unit.h"
#include "units/UnitCombatInternal.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"
#include "world/SpatialIndexes.h"

// What a detector hands each query.
struct DetectionRecord {
	// Kept squared so that IsWithin needs no square root: a radius of 30 is stored as 900.
	float	 radiusSquared;
	Q_Vector position;
	int32_t	 player; // the detector's player or owner; -1 marks nothing
	uint32_t mask;	 // the detector's class mask
};

static bool IsObjectDetector( const Object *o ) {
	const ObjectTypeValues *type = o->GetTypeValues();
	return type != nullptr && type->detectsHidden;
}

// Measures in the ground plane, so a height difference never hides a target. The rim counts as
// inside: with radius 5 an offset of (3, 4) gives 25, which is not greater than 25.
static bool IsWithin( const DetectionRecord &r, const Q_Vector &target ) {
	const float dx = target.x - r.position.x;
	const float dy = target.y - r.position.y;
	return !( dx * dx + dy * dy > r.radiusSquared );
}

// A hidden unit of the slot, not released.
static Unit *HiddenUnitAt( uint32_t id ) {
	if ( id >= UnitManagerClass::NUM_UNITS ) {
		return nullptr;
	}
	Unit *u = g_UnitManager.GetUnit( id );
	// An empty slot still yields a unit here, so it is told apart by its release state and its
	// missing handle before the hidden flag counts.
	return u->IsReleased() || u->GetObjectHandle().IsNone() || !u->IsHidden() ? nullptr : u;
}

// Unlike the unit lookup this makes no range test of its own and relies on a null result for an id
// without an object.
static Object *HiddenObjectAt( uint32_t id ) {
	Object *o = g_ObjectManager.GetObjectAt( id );
	return o == nullptr || o->IsReleased() || !o->IsHiddenUntilSeen() ? nullptr : o;
}

// Units: detector's player against the target's player; the detector's mask against the target's copy.
static bool DetectUnitByUnit( uint32_t id, void *data ) {
	const DetectionRecord *r = static_cast<const DetectionRecord *>( data );
	Unit				  *t = HiddenUnitAt( id );
	// One shared bit is enough: masks 6 and 4 meet, 2 and 4 do not. A rejected target returns true
	// just as a marked one does, so the return value says nothing about detection.
	if ( t == nullptr || g_PlayerManager.AreAllies( r->player, t->GetPlayer() ) || ( r->mask & t->targetClassMaskCopy ) == 0 ) {
		return true;
	}
	if ( IsWithin( *r, t->position ) ) {
		t->SetDetectedByPlayer( r->player );
	}
	return true;
}

static bool DetectObjectByUnit( uint32_t id, void *data ) {
	const DetectionRecord *r = static_cast<const DetectionRecord *>( data );
	Object				  *t = HiddenObjectAt( id );
	// A hidden object without an owner (-1) skips the alliance test and can be marked by the
	// player of any detecting unit.
	if ( t == nullptr || ( t->GetOwner() != -1 && g_PlayerManager.AreAllies( r->player, t->GetOwner() ) ) ||
		 ( r->mask & t->GetCategoryMask() ) == 0 ) {
		return true;
	}
	if ( IsWithin( *r, t->position ) ) {
		t->MarkSeenBy( r->player );
	}
	return true;
}

// Objects and buildings: an owner of -1 marks nothing.
static bool DetectUnitByOwned( uint32_t id, void *data ) {
	const DetectionRecord *r = static_cast<const DetectionRecord *>( data );
	Unit				  *t = HiddenUnitAt( id );
	// The -1 test stands before AreAllies so that an unowned detector never reaches the alliance
	// lookup with an invalid player.
	if ( t == nullptr || r->player == -1 || g_PlayerManager.AreAllies( r->player, t->GetPlayer() ) ||
		 ( r->mask & t->targetClassMaskCopy ) == 0 ) {
		return true;
	}
	if ( IsWithin( *r, t->position ) ) {
		t->SetDetectedByPlayer( r->player );
	}
	return true;
}

static bool DetectObjectByOwned( uint32_t id, void *data ) {
	const DetectionRecord *r = static_cast<const DetectionRecord *>( data );
	Object				  *t = HiddenObjectAt( id );
	if ( t == nullptr || r->player == -1 || ( t->GetOwner() != -1 && g_PlayerManager.AreAllies( r->player, t->GetOwner() ) ) ||
		 ( r->mask & t->GetCategoryMask() ) == 0 ) {
		return true;
	}
	if ( IsWithin( *r, t->position ) ) {
		t->MarkSeenBy( r->player );
	}
	return true;
}

static bool DetectUnitByObject( uint32_t id, void *data ) {
	return DetectUnitByOwned( id, data );
}

static bool DetectObjectByObject( uint32_t id, void *data ) {
	return DetectObjectByOwned( id, data );
}

static bool DetectUnitByBuilding( uint32_t id, void *data ) {
	return DetectUnitByOwned( id, data );
}

static bool DetectObjectByBuilding( uint32_t id, void *data ) {
	return DetectObjectByOwned( id, data );
}

// The unit index, then the three object indexes in order, over the square of half side r.
static void RunDetectionQueries( DetectionRecord &r, float radius, ProximityCallback units, ProximityCallback objects ) {
	// The square encloses the circle, so the index may report targets in its corners; the
	// callbacks drop those through IsWithin. Position (100, 50) with radius 20 gives 80, 30, 120,
	// 70.
	const float rect[4] = { r.position.x - radius, r.position.y - radius, r.position.x + radius, r.position.y + radius };
	if ( g_UnitProximityIndex.IsInitialised() ) {
		g_UnitProximityIndex.QueryRect( units, &r, rect, false );
	}
	for ( int32_t i = 0; i < NUM_OBJECT_PROXIMITY_CATEGORIES; i++ ) {
		if ( g_ObjectProximityIndexes[i].IsInitialised() ) {
			g_ObjectProximityIndexes[i].QueryRect( objects, &r, rect, false );
		}
	}
}

/*
================
UnitManagerClass::UpdateDetection

Which players detect each hidden unit and hidden map object this step; the local player's fade times.
================
*/
void UnitManagerClass::UpdateDetection() {
	if ( units == nullptr ) {
		return;
	}
	const bool objects = g_ObjectManager.IsInitialised();
	// 1
	for ( Unit *u = activeUnits.head; u != nullptr; u = u->listNext ) {
		// Must finish for all active units before the first query: the old marks become the
		// comparison base of part 5, and a mark set before the clearing would be lost.
		u->seenBy = u->detectedBy;
		u->detectedBy = 0;
	}
	// 2
	for ( Object *o = objects ? g_ObjectManager.GetFirst() : nullptr; o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
		// The same hand-over for map objects, also ahead of any marking.
		if ( o->IsHiddenUntilSeen() ) {
			o->BeginSeenStep();
		}
	}
	// 3
	for ( int32_t i = 0; i < g_PlayerManager.GetListedCount(); i++ ) {
		const int32_t p = g_PlayerManager.GetListed( i );
		if ( p < 0 || p >= NUM_PLAYERS ) {
			continue;
		}
		// 3.1
		for ( Unit *u = playerUnits[p].head; u != nullptr; u = u->playerNext ) {
			// A unit that is dead, incapacitated, stored or off the active list detects nothing,
			// though it may still be linked in its player's list.
			if ( !u->CanDetectHidden() || u->IsDeadOrIncapacitated() || u->IsReleased() || u->listId != LIST_ACTIVE || u->storedMode != 0 ) {
				continue;
			}
			const float		r = u->GetSightRadius();
			DetectionRecord record = { r * r, u->position, u->GetPlayer(), u->targetClassMask };
			RunDetectionQueries( record, r, DetectUnitByUnit, DetectObjectByUnit );
		}
		// 3.2
		if ( g_UnitServices.getNextBuilding == nullptr ) {
			continue;
		}
		// Slots must rise for the walk to go on. Slots 3 and 7 are visited, then -1 ends it
		// because -1 is not above 7; a service repeating a slot also ends it instead of looping
		// forever.
		for ( int32_t s = g_UnitServices.getNextBuilding( p, -1 ), last = -1; s > last; last = s, s = g_UnitServices.getNextBuilding( p, s ) ) {
			UnitBuildingView b;
			if ( !GetCombatBuilding( static_cast<uint32_t>( s ), b ) || b.dead ) {
				continue;
			}
			uint32_t	mask = 0;
			// The service returns the radius and fills the mask through its reference. Radius 0
			// means the building is no detector.
			const float r = g_UnitServices.getDetection != nullptr ? g_UnitServices.getDetection( static_cast<uint32_t>( s ), mask ) : 0.0f;
			if ( r == 0.0f ) {
				continue;
			}
			DetectionRecord record = { r * r, b.position, b.owner, mask };
			RunDetectionQueries( record, r, DetectUnitByBuilding, DetectObjectByBuilding );
		}
	}
	// 4
	for ( Object *o = objects ? g_ObjectManager.GetFirst() : nullptr; o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
		if ( !IsObjectDetector( o ) || o->IsDead() || o->IsReleased() ) {
			continue;
		}
		// Map objects search with their own radius, not a sight radius, and are walked once
		// outside the player loop because they need not belong to a listed player.
		const float		r = o->radius;
		DetectionRecord record = { r * r, o->position, o->GetOwner(), o->GetCategoryMask() };
		RunDetectionQueries( record, r, DetectUnitByObject, DetectObjectByObject );
	}
	// 5
	const int32_t  local = g_PlayerManager.GetLocalPlayerSlot();
	const uint32_t now = g_GameClock.GetGameTime();
	for ( Unit *u = activeUnits.head; u != nullptr; u = u->listNext ) {
		// Stamps only the change between two steps. A unit detected in both keeps its earlier
		// start time, so a fade under way is not restarted.
		const bool detected = u->IsDetectedByPlayer( local );
		const bool was = u->WasSeenByPlayer( local );
		if ( detected && !was ) {
			u->revealFadeStart = static_cast<int32_t>( now );
		} else if ( !detected && was ) {
			u->concealFadeStart = static_cast<int32_t>( now );
		}
	}
	// 6
	for ( Object *o = objects ? g_ObjectManager.GetFirst() : nullptr; o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
		if ( o->IsHiddenUntilSeen() ) {
			o->StampSeenFades( local, now );
		}
	}
}

// ---- the step slot ----

namespace {

class DetectionStep : public SimulationStepClient {
public:
	void StepUpdate( uint32_t, uint32_t ) override { g_UnitManager.UpdateDetection(); }
};

DetectionStep s_DetectionStep;

} // namespace

// Passes on the result of Register, so the caller learns whether the slot was taken up.
bool RegisterUnitDetectionStep() {
	return g_SimulationStep.Register( SIM_UNIT_PROXIMITY, &s_DetectionStep );
}

void UnregisterUnitDetectionStep() {
	g_SimulationStep.Unregister( SIM_UNIT_PROXIMITY );
}
