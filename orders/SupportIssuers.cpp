#include "orders/OrderPool.h"

#include <cmath>

#include "app/GameClock.h"
#include "orders/OrderUnitInterface.h"
#include "orders/SupportServices.h"
#include "orders/UnitState.h"
#include "units/Unit.h"
#include "world/Object.h"
#include "world/ObjectManager.h"

namespace {

// The only unit type that places warposts.
constexpr int32_t  WARPOST_UNIT_TYPE = 50;
// Two placements nearer than this on every axis are the same click.
constexpr float	   WARPOST_REPEAT_TOLERANCE = 0.01f;
// A player's repeated command within this replaces the current order.
constexpr uint32_t REPEAT_WINDOW = 2000u;

bool IsFoodLoad( int32_t type ) {
	return type == 33 || type == 34;
}

bool IsOreLoad( int32_t type ) {
	return type == 286 || type == 287;
}


// The unit's current order is of the type and was issued at most 2000 ms before order.
UnitOrder *RepeatedOrder( const UnitOrder *order, int32_t mode ) {
	if ( mode != ISSUE_REPLACE || order->unitState == nullptr ) {
		return nullptr;
	}
	UnitOrder *current = order->unitState->GetCurrentOrder();
	if ( current == nullptr || current->type != order->type || GameClock::TimeDifference( current->issueTime, order->issueTime ) > REPEAT_WINDOW ) {
		return nullptr;
	}
	return current;
}

} // namespace

// The object is a load of the unit's player and the unit's type is a worker.
bool IsGatherableBy( const Object *object, const Unit *unit ) {
	return object->GetOwner() == unit->GetPlayer() && unit->IsWorkerType() && ( IsFoodLoad( object->GetType() ) || IsOreLoad( object->GetType() ) );
}

/*
================
OrderPool::IssueStandGround

Mode 0 issues nothing while the last order queued before the resting one already stands its ground.
================
*/
void OrderPool::IssueStandGround( Unit *unit, bool ignore, bool running, int32_t mode, bool isScripted ) {
	UnitState *state = GetUnitState( unit );
	if ( state == nullptr ) {
		return;
	}
	if ( mode == ISSUE_QUEUE ) {
		// The last order before the resting tail, which every queue keeps.
		Q_List<UnitOrder>::Node *node = state->orders.GetTailNode();
		const UnitOrder			*last = node != nullptr && node->prev != nullptr ? node->prev->data : nullptr;
		if ( last != nullptr && last->type == UNITORDER_STAND_GROUND ) {
			return;
		}
	}
	UnitOrder *order = StartOrder( UNITORDER_STAND_GROUND );
	if ( order == nullptr ) {
		return;
	}
	order->Init( unit, ignore, running, isScripted );
	ReleasePositionMarks( unit );
	SubmitOrder( order, mode );
}

void OrderPool::IssueFacePosition( Unit *unit, const Q_Vector &point, int32_t mode, bool isScripted ) {
	IssueFacePositionTo( unit, point.x, point.y, mode, isScripted );
}

void OrderPool::IssueFacePositionTo( Unit *unit, float x, float y, int32_t mode, bool isScripted ) {
	if ( !std::isfinite( x ) || !std::isfinite( y ) ) {
		return;
	}
	UnitOrder *order = StartOrder( UNITORDER_FACE_POSITION );
	if ( order == nullptr ) {
		return;
	}
	order->Init( unit, false, false, isScripted );
	order->SetDataX( x );
	order->SetDataY( y );
	g_OrderUnits->ReleaseAttackSpotMark( unit );
	g_OrderUnits->ReleaseBuildingSpotMark( unit );
	SubmitOrder( order, mode );
}

/*
================
OrderPool::IssuePlaceWarpost

A second click within the repeat window on a site nearer than 0.01 on every axis replaces the current
placement through an abort.
================
*/
void OrderPool::IssuePlaceWarpost( Unit *unit, const Q_Matrix &placement, bool ignore, bool running, int32_t mode, bool isScripted ) {
	if ( unit == nullptr || unit->GetUnitType() != WARPOST_UNIT_TYPE || !IsPlacementOnGround( placement ) ) {
		return;
	}
	UnitOrder *order = StartOrder( UNITORDER_PLACE_WARPOST );
	if ( order == nullptr ) {
		return;
	}
	order->SetDataMatrix( placement );
	order->Init( unit, ignore, running, isScripted );
	UnitOrder *current = RepeatedOrder( order, mode );
	if ( current != nullptr && IsSameWarpostSite( current->GetDataMatrix(), order->GetDataMatrix() ) ) {
		order->unitState->AbortCurrentOrder( 1 );
		order->unitState->ReplaceOrders( order );
		return;
	}
	SubmitOrder( order, mode );
}

bool OrderPool::IsSameWarpostSite( const Q_Matrix &a, const Q_Matrix &b ) {
	Q_Vector p, q;
	a.GetTranslation( p );
	b.GetTranslation( q );
	return std::fabs( p.x - q.x ) < WARPOST_REPEAT_TOLERANCE && std::fabs( p.y - q.y ) < WARPOST_REPEAT_TOLERANCE &&
		   std::fabs( p.z - q.z ) < WARPOST_REPEAT_TOLERANCE;
}

/*
================
OrderPool::IssuePickUpLoad

A worker carrying the load's kind goes straight to deliver it; carrying the other kind, it drops that first.
================
*/
void OrderPool::IssuePickUpLoad( Unit *unit, uint32_t load, bool ignore, bool running, int32_t mode, bool isScripted ) {
	const Object *object = g_ObjectManager.Resolve( ObjectHandle( load ) );
	if ( unit == nullptr || object == nullptr || object->IsReleased() || !IsGatherableBy( object, unit ) ) {
		return;
	}
	const SupportOrderServices &s = g_SupportOrderServices;
	const bool					foodLoad = IsFoodLoad( object->GetType() );
	if ( g_OrderUnits->GetCarriedFood( unit ) > 0.0f ) {
		if ( foodLoad ) {
			if ( Building *dropOff = s.findFoodDropOff != nullptr ? s.findFoodDropOff( unit ) : nullptr ) {
				IssueHarvestBuilding( unit, dropOff, ignore, running, mode, isScripted );
			}
			return;
		}
		g_OrderUnits->DropCarriedLoad( unit );
	} else if ( g_OrderUnits->GetCarriedOre( unit ) > 0.0f ) {
		if ( foodLoad ) {
			g_OrderUnits->DropCarriedLoad( unit );
		} else if ( Building *dropOff = s.findOreDropOff != nullptr ? s.findOreDropOff( unit ) : nullptr ) {
			IssueMineSuppliesAtBuilding( unit, dropOff, ignore, running, mode, isScripted );
			return;
		} else if ( Object *source = s.findOreSource != nullptr ? s.findOreSource( unit ) : nullptr ) {
			IssueMineSupplies( unit, source, ignore, running, mode, isScripted );
			return;
		}
	}
	UnitOrder *order = StartOrder( UNITORDER_PICK_UP_LOAD );
	if ( order == nullptr ) {
		return;
	}
	order->SetDataObjectID( load );
	order->Init( unit, ignore, running, isScripted );
	UnitOrder *current = RepeatedOrder( order, mode );
	if ( current != nullptr && current->GetDataObjectID() == load ) {
		order->unitState->AbortCurrentOrder( 1 );
		order->unitState->ReplaceOrders( order );
		return;
	}
	SubmitOrder( order, mode );
}

/*
================
OrderPool::IssueScriptedHold
================
*/
void OrderPool::IssueScriptedHold( Unit *unit ) {
	UnitOrder *order = StartOrder( UNITORDER_SCRIPTED_HOLD );
	if ( order == nullptr ) {
		return;
	}
	order->Init( unit, false, false, true );
	SubmitOrder( order, ISSUE_REPLACE );
}

void OrderPool::IssueActivateObject( Unit *unit, uint32_t target, bool ignore, bool running, int32_t mode, bool isScripted ) {
	UnitOrder *order = StartOrder( UNITORDER_ACTIVATE_OBJECT );
	if ( order == nullptr ) {
		return;
	}
	order->SetDataObjectID( target );
	order->Init( unit, ignore, running, isScripted );
	UnitOrder *current = RepeatedOrder( order, mode );
	if ( current != nullptr && current->GetDataObjectID() == target ) {
		order->unitState->AbortCurrentOrder( 1 );
		order->unitState->ReplaceOrders( order );
		return;
	}
	SubmitOrder( order, mode );
}
