/*
 * Queues walking, following and pursuit steps for a unit. StartSuborder comes first because the
 * data setters check a member against the record's type; the setters then store the target and
 * goal, Init binds the unit and flags, and SubmitSuborder offers the record to the queue. A null
 * result means that no record was available or that the queue refused it. Some issuers also change
 * the unit's path, spot mark or moving flag, and whether that happens before or after submission
 * decides what a refused call leaves behind.
 */
#include "orders/OrderPool.h"
#include "orders/OrderUnitInterface.h"
#include "orders/UnitState.h"

/*
===============================================================================

	Issuers of the walking, following and pursuit suborders

	Each fills a record of the suborder pool and hands it to the unit's
	suborder queue by mode; a refused record goes back to the pool.

===============================================================================
*/

/*
================
OrderPool::IssueStandGroundSuborder
================
*/
UnitSuborder *OrderPool::IssueStandGroundSuborder( Unit *unit, bool ignore, bool running, int32_t mode, bool isScripted, int32_t order ) {
	// Standing ground stores no data words, so the general call is enough; the issuers below must
	// fill the record between taking and submitting it.
	return IssueSuborder( UNITSUBORDER_STAND_GROUND, unit, ignore, running, mode, isScripted, order );
}

/*
================
OrderPool::IssueMoveSuborderTo
================
*/
UnitSuborder *OrderPool::IssueMoveSuborderTo( Unit *unit, float x, float y, float z, bool ignore, bool running, int32_t mode, bool isScripted,
											  int32_t order ) {
	UnitSuborder *sub = StartSuborder( UNITSUBORDER_MOVE );
	if ( sub == nullptr ) {
		return nullptr;
	}
	// The goal is kept as three separate words, and Goal() in the handlers puts them together
	// again.
	sub->SetDataX( x );
	sub->SetDataY( y );
	sub->SetDataZ( z );
	sub->Init( unit, ignore, running, isScripted, order );
	if ( !SubmitSuborder( sub, mode ) ) {
		return nullptr;
	}
	// The old path goes only once the move is accepted, so a refused move leaves the unit on the
	// path it had.
	g_OrderUnits->ClearPath( unit );
	return sub;
}

/*
================
OrderPool::IssueGroupMoveSuborder
================
*/
UnitSuborder *OrderPool::IssueGroupMoveSuborder( Unit *unit, float x, float y, float z, bool ignore, bool running, int32_t mode, bool isScripted,
												 int32_t order ) {
	// This runs before a record is taken, so the moving flag is set whatever the submission
	// returns.
	g_OrderUnits->SetMoving( unit, true );
	UnitSuborder *sub = StartSuborder( UNITSUBORDER_GROUP_MOVE );
	if ( sub == nullptr ) {
		return nullptr;
	}
	sub->SetDataX( x );
	sub->SetDataY( y );
	sub->SetDataZ( z );
	sub->Init( unit, ignore, running, isScripted, order );
	return SubmitSuborder( sub, mode ) ? sub : nullptr;
}

// Stores the object as a handle together with the goal, the perimeter slot and the collision
// flags. Process_WalkToObjectPoint resolves the handle anew each step, treats a negative slot as
// no slot to occupy, and passes the flags to its clear test as an unsigned mask.
UnitSuborder *OrderPool::IssueWalkToObjectPointSuborder( Unit *unit, uint32_t object, const Q_Vector &p, int32_t perimeterPoint,
														 int32_t collisionFlags, bool ignore, bool running, int32_t mode, bool isScripted,
														 int32_t order ) {
	UnitSuborder *sub = StartSuborder( UNITSUBORDER_WALK_TO_OBJECT_POINT );
	if ( sub == nullptr ) {
		return nullptr;
	}
	sub->SetDataObjectID( object );
	sub->SetDataX( p.x );
	sub->SetDataY( p.y );
	sub->SetDataZ( p.z );
	sub->SetDataPerimeterPointIndex( perimeterPoint );
	sub->SetDataCollisionFlags( collisionFlags );
	sub->Init( unit, ignore, running, isScripted, order );
	return SubmitSuborder( sub, mode ) ? sub : nullptr;
}

// Takes no collision flags: Process_WalkToClearPoint tests the goal with its own fixed mask.
UnitSuborder *OrderPool::IssueWalkToClearPointSuborder( Unit *unit, const Q_Vector &p, bool ignore, bool running, int32_t mode, bool isScripted,
														int32_t order ) {
	UnitSuborder *sub = StartSuborder( UNITSUBORDER_WALK_TO_CLEAR_POINT );
	if ( sub == nullptr ) {
		return nullptr;
	}
	sub->SetDataX( p.x );
	sub->SetDataY( p.y );
	sub->SetDataZ( p.z );
	sub->Init( unit, ignore, running, isScripted, order );
	return SubmitSuborder( sub, mode ) ? sub : nullptr;
}

// The radius is a plain distance, not a squared one. It is both how near the unit must come and
// how far the path's goal may lie from the target before a new one is planned.
UnitSuborder *OrderPool::IssueFollowUnitSuborder( Unit *unit, uint32_t target, float radius, bool ignore, bool running, int32_t mode, bool isScripted,
												  int32_t order ) {
	UnitSuborder *sub = StartSuborder( UNITSUBORDER_FOLLOW_UNIT );
	if ( sub == nullptr ) {
		return nullptr;
	}
	sub->SetDataUnitID( target );
	sub->SetDataRadius( radius );
	sub->Init( unit, ignore, running, isScripted, order );
	return SubmitSuborder( sub, mode ) ? sub : nullptr;
}

// No goal is stored, since the handler asks the building for its entrance at each step.
UnitSuborder *OrderPool::IssueEnterGarrisonSuborder( Unit *unit, uint32_t building, bool ignore, bool running, int32_t mode, bool isScripted,
													 int32_t order ) {
	UnitSuborder *sub = StartSuborder( UNITSUBORDER_ENTER_GARRISON );
	if ( sub == nullptr ) {
		return nullptr;
	}
	sub->SetDataBuildingID( building );
	sub->Init( unit, ignore, running, isScripted, order );
	return SubmitSuborder( sub, mode ) ? sub : nullptr;
}

/*
================
OrderPool::IssueKeepInRangeSuborder
================
*/
UnitSuborder *OrderPool::IssueKeepInRangeSuborder( Unit *unit, uint32_t target, float minRadius, float maxRadius, bool ignore, bool running,
												   int32_t mode, bool isScripted, int32_t order ) {
	UnitSuborder *sub = StartSuborder( UNITSUBORDER_KEEP_IN_RANGE_OF_UNIT );
	if ( sub == nullptr ) {
		return nullptr;
	}
	sub->SetDataUnitID( target );
	sub->SetDataMinRadius( minRadius );
	sub->SetDataMaxRadius( maxRadius );
	sub->Init( unit, ignore, running, isScripted, order );
	// The mark and the path are given up before submission, so a refused suborder also leaves the
	// unit without them.
	g_OrderUnits->ReleaseAttackSpotMark( unit );
	g_OrderUnits->ClearPath( unit );
	return SubmitSuborder( sub, mode ) ? sub : nullptr;
}

// Carries both the target's handle and a fixed point; the point is copied here and does not move
// with the target.
UnitSuborder *OrderPool::IssueWalkToUnitPointSuborder( Unit *unit, uint32_t target, const Q_Vector &p, bool ignore, bool running, int32_t mode,
													   bool isScripted, int32_t order ) {
	UnitSuborder *sub = StartSuborder( UNITSUBORDER_WALK_TO_UNIT_POINT );
	if ( sub == nullptr ) {
		return nullptr;
	}
	sub->SetDataUnitID( target );
	sub->SetDataX( p.x );
	sub->SetDataY( p.y );
	sub->SetDataZ( p.z );
	sub->Init( unit, ignore, running, isScripted, order );
	return SubmitSuborder( sub, mode ) ? sub : nullptr;
}
