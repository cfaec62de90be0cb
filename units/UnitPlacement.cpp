/*
 * Hands unit data to the placement queries through a function pointer, and uses those queries
 * itself to move a unit to a clear spot. InstallUnitPlacementServices has to run before the
 * queries can reach GetPlacementUnit through g_PlacementServices, and RemoveUnitPlacementServices
 * takes the pointer out again.
 */
#include "units/UnitPlacement.h"

#include "pathing/PlacementQueries.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"

/*
================
GetPlacementUnit

What the placement queries read of the unit in a pool slot; false for a free slot.
================
*/
static bool GetPlacementUnit( uint32_t slot, PlacementUnit &out ) {
	// The range and the state of the pool are tested before the slot is looked up.
	if ( slot >= UnitManagerClass::NUM_UNITS || !g_UnitManager.IsInitialised() ) {
		return false;
	}
	const Unit *u = g_UnitManager.GetUnit( slot );
	if ( u->IsReleased() || u->GetObjectHandle().IsNone() ) {
		return false;
	}
	out.position = u->position;
	out.radius = u->collisionRadius;
	out.moving = u->IsMoving();
	out.deadOrIncapacitated = u->IsDeadOrIncapacitated();
	const PositionProxy *markers[NUM_UNIT_MARKERS] = { &u->destinationMarker, &u->approachMarker, &u->engagementMarker };
	for ( int32_t m = 0; m < NUM_UNIT_MARKERS; m++ ) {
		out.markerFiled[m] = markers[m]->HasProximityEntry();
		out.markerPosition[m] = markers[m]->position;
	}
	// A pointer into the unit itself, not a copy: it shows later changes of the request.
	out.request = &u->pathRequest;
	return true;
}

void InstallUnitPlacementServices() {
	g_PlacementServices.getUnit = GetPlacementUnit;
}

void RemoveUnitPlacementServices() {
	g_PlacementServices.getUnit = nullptr;
}

/*
================
PlaceUnitNearPosition
================
*/
bool PlaceUnitNearPosition( Unit &unit, const Q_Vector &position, float outerRadius ) {
	Q_Vector spot;
	if ( !FindClearPositionWithFilter( position, unit.GetRadius(), spot, outerRadius, unit.pathRequest.passMask,
									   static_cast<int32_t>( unit.GetSlot() & 0xFFFFu ), 39, false, true, nullptr ) ) {
		return false;
	}
	// The search leaves its obstacle and triangle in a shared global, so they are read here before
	// another search can overwrite them.
	if ( g_ClearPositionResult.obstacle != nullptr ) {
		unit.SetOnObstacle( true );
		unit.pathRequest.obstacle = g_ClearPositionResult.obstacle;
		unit.pathRequest.surfaceTriangle = g_ClearPositionResult.surfaceTriangle;
		unit.currentTriangle = g_ClearPositionResult.surfaceTriangle;
	}
	unit.SetPosition( spot );
	return true;
}
