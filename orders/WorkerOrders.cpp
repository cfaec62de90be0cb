/*
 * Runs the worker orders that put up buildings and that carry food or ore to a drop-off. A process
 * function returns while a suborder is active, so an order picks its next step between walks.
 * Construction creates a building or works at one depending on the stored building handle;
 * harvesting and mining move through phases 0 to 3 and share CarryToDropOff and Deliver. What
 * lasts between steps is kept in the order's handles, phase and hasRun and in the unit's carried
 * amounts. g_OrderUnits must be set before an order runs, and RegisterWorkerHandlers must have
 * filled the dispatch table.
 */
#include "orders/UnitOrder.h"

#include <algorithm>
#include <cmath>

#include "app/GameClock.h"
#include "base/Q_Quaternion.h"
#include "orders/OrderBuildingInterface.h"
#include "orders/OrderPool.h"
#include "orders/OrderUnitInterface.h"
#include "orders/UnitState.h"
#include "orders/UnitSuborder.h"
#include "orders/WalkSupport.h"
#include "orders/WorkerServices.h"
#include "orders/WorkerSupport.h"
#include "orders/WorkerValues.h"
#include "pathing/PlacementQueries.h"
#include "units/Unit.h"
#include "world/FogOfWar.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"

using namespace WalkSupport;
using WorkerSupport::DistanceSquaredXY;

// A table of optional callbacks. Each use tests its entry for null first and has a fallback, so
// the orders also run with an empty table.
WorkerServices g_WorkerServices;

namespace {

// All bits set marks an empty handle in the order data. Zero is not treated as empty.
constexpr uint32_t NO_HANDLE = 0xFFFFFFFFu;
constexpr int32_t  ACTIVITY_CONSTRUCTING = 1;
constexpr int32_t  ACTIVITY_MINING = 2;
constexpr int32_t  ACTIVITY_HARVESTING = 3;
// A squared distance: loads closer than 15 are worth a detour, and one at exactly 15 is not.
constexpr float	   LOAD_PICK_UP_SQUARED = 225.0f;
constexpr int32_t  FLAGS_SOURCE_POINT = 61;
constexpr int32_t  FLAGS_WALK_TO_BUILDING = 45;
constexpr int32_t  FLAGS_CONSTRUCTION_WALK = 47;
constexpr float	   PUSH_OFF_RADIUS = 35.0f;
// The same bits as MASK_SOLID: 1 + 2 + 4 + 32, so destination and attack-spot marks do not block a
// push-off spot.
constexpr uint32_t PUSH_OFF_MASK = 39;
constexpr int32_t  ANIMATION_HARVEST_WAIT = 78;
constexpr int32_t  ANIMATION_HARVEST_DELIVER = 80;
constexpr int32_t  ANIMATION_DIG = 82;
constexpr int32_t  ANIMATION_MINE_WAIT = 83;
constexpr int32_t  ANIMATION_MINE_DELIVER = 85;
constexpr uint32_t PARTS_LOAD_SHOWN = 4096;
constexpr uint32_t PARTS_LOAD_HIDDEN = 8192;
constexpr uint32_t PARTS_DELIVERED_A = 12;
constexpr uint32_t PARTS_DELIVERED_B = 13;

Building *ResolveBuilding( uint32_t handle ) {
	return g_OrderBuildings != nullptr && handle != NO_HANDLE ? g_OrderBuildings->Resolve( handle ) : nullptr;
}

uint32_t HandleOf( const Building *building ) {
	return building != nullptr && g_OrderBuildings != nullptr ? g_OrderBuildings->GetHandle( building ) : NO_HANDLE;
}

// Missing, destroyed or not placed.
bool IsGoneOrDead( const Building *building ) {
	// The null test comes first, so IsDead is not asked about a missing building.
	return building == nullptr || g_OrderBuildings->IsDead( building );
}

const BuildingTypeRecord *RowOf( const Building *building ) {
	// A null building gives a null row, which lets callers cover a missing building and an unknown
	// type with one test.
	return building != nullptr ? WorkerValues::BuildingRow( g_OrderBuildings->GetType( building ) ) : nullptr;
}

float DistanceXY( const Q_Vector &a, const Q_Vector &b ) {
	return std::sqrt( DistanceSquaredXY( a, b ) );
}

void AbortAndStand( UnitState *state ) {
	state->AbortCurrentOrder( 2 );
	Stand( state );
}

void FinishAndStand( UnitState *state ) {
	state->FinishCurrentOrder( false );
	Stand( state );
}

// The first processing of an order files a worker under its activity.
void FileUnder( UnitOrder &order, int32_t activity ) {
	if ( order.hasRun ) {
		return;
	}
	// The worker leaves its list before the activity changes and is added again afterwards, so it
	// is not left filed under the old activity.
	g_OrderUnits->RemoveFromTypeList( order.unit );
	g_OrderUnits->SetActivity( order.unit, activity );
	g_OrderUnits->AddToTypeList( order.unit );
}

// An idle suborder in place of the queue: the worker waits a step.
void WaitStep( UnitOrder &order ) {
	// The process functions return while a suborder is current, so whatever blocked the worker is
	// tested again once this idle suborder has ended.
	g_SuborderPool.IssueIdleSuborder( order.unit, order.ignoreEnemies, order.run, ISSUE_REPLACE, order.scripted, order.poolIndex );
}

void WalkToBuildingPoint( UnitOrder &order, uint32_t building, const Q_Vector &point, int32_t index ) {
	g_SuborderPool.IssueWalkToBuildingPointSuborder( order.unit, building, point, index, FLAGS_WALK_TO_BUILDING, order.ignoreEnemies, order.run,
													 ISSUE_REPLACE, order.scripted, order.poolIndex );
}

void SetPartsVisible( Unit *unit, uint32_t mask, bool visible ) {
	if ( g_WorkerServices.setPartsVisible != nullptr ) {
		g_WorkerServices.setPartsVisible( unit, mask, visible );
	}
}

void RemoveFromSelection( Unit *unit ) {
	if ( g_WorkerServices.removeFromSelection != nullptr ) {
		g_WorkerServices.removeFromSelection( unit );
	}
}

void EnsureClearPosition( Unit *unit ) {
	if ( g_WorkerServices.ensureClearPosition != nullptr ) {
		g_WorkerServices.ensureClearPosition( unit );
	}
}

// The order after the current one is a resting order: the worker starts its next trip.
bool NextIsIdle( UnitState *state, const UnitOrder *order ) {
	// The list holds non-const pointers, hence the cast; the order is just looked up. An order
	// missing from the queue or last in it gives false, and Deliver then finishes instead of
	// starting another trip.
	Q_List<UnitOrder>::Node *node = state->orders.FindNode( const_cast<UnitOrder *>( order ) );
	return node != nullptr && node->next != nullptr && node->next->data->IsIdleType();
}

Player *PlayerOf( const Unit *unit ) {
	return g_PlayerManager.GetPlayer( unit->GetPlayer() );
}

struct CollectedUnits {
	Unit	*units[MAX_ORDER_UNITS];
	uint32_t count;
};

void CollectUnit( Unit *unit, void *user ) {
	CollectedUnits *c = static_cast<CollectedUnits *>( user );
	// Units beyond the array's size are dropped without notice, which keeps count a valid bound
	// for the loops that read the array.
	if ( c->count < MAX_ORDER_UNITS ) {
		c->units[c->count++] = unit;
	}
}

// One buffer shared by all calls. PushUnitsOffSite must not be entered again while it is still
// looping over it.
CollectedUnits s_Collected;

// Every unit on the new building's site walks to a clear spot within 35, the worker too.
void PushUnitsOffSite( UnitOrder &order, Building *building ) {
	float rect[4];
	if ( !g_OrderBuildings->GetProximityRect( building, rect ) ) {
		return;
	}
	// The buffer keeps the units of the previous call, so the count must start again at zero.
	s_Collected.count = 0;
	// The units are gathered before any of them is given a move, so the walk over the rectangle is
	// not disturbed by what the loops below change.
	g_OrderUnits->ForEachUnitInRect( rect, CollectUnit, &s_Collected );
	// A separate pass takes every collected unit out of its move group before the first push is
	// issued.
	for ( uint32_t i = 0; i < s_Collected.count; i++ ) {
		Unit *u = s_Collected.units[i];
		if ( g_OrderUnits->IsInMoveGroup( u ) ) {
			g_OrderUnits->LeaveMoveGroup( u );
		}
	}
	for ( uint32_t i = 0; i < s_Collected.count; i++ ) {
		Unit	*u = s_Collected.units[i];
		Q_Vector spot;
		// The search starts at the unit's own position and leaves the unit itself out. Where no
		// spot within 35 is clear, the unit gets no move and stays where it is.
		if ( FindClearPositionWithFilter( u->position, u->GetRadius(), spot, PUSH_OFF_RADIUS, u->pathRequest.passMask, SlotOf( u ), PUSH_OFF_MASK,
										  false, true, nullptr ) ) {
			// Issued in front, so the suborders the unit already had remain queued behind the
			// push.
			g_SuborderPool.IssueMoveSuborder( u, spot, true, true, ISSUE_FRONT, false, order.poolIndex );
		}
	}
}

// The cost rule holds: the player can pay the type's costs.
bool CanPay( const Player *player, const BuildingTypeRecord &row ) {
	// Negative costs are raised to zero before the cast, since -5 as an unsigned number would be
	// 4294967291 and could hardly be paid. Having exactly the cost is enough: 100 food pays for a
	// cost of 100.
	return player != nullptr && player->food >= static_cast<uint32_t>( std::max( 0, WorkerValues::FoodCost( row ) ) ) &&
		   player->ore >= static_cast<uint32_t>( std::max( 0, WorkerValues::OreCost( row ) ) ) &&
		   player->powerLevels >= static_cast<uint32_t>( std::max( 0, WorkerValues::PowerCost( row ) ) );
}

void Pay( Player *player, const BuildingTypeRecord &row ) {
	// The costs are clamped as in CanPay, so the amounts taken are the amounts tested. The player
	// must not be null; the caller makes sure of that by passing CanPay under the same cost rule.
	player->SpendFood( static_cast<uint32_t>( std::max( 0, WorkerValues::FoodCost( row ) ) ), false );
	player->SpendOre( static_cast<uint32_t>( std::max( 0, WorkerValues::OreCost( row ) ) ), false );
	player->SpendPower( static_cast<uint32_t>( std::max( 0, WorkerValues::PowerCost( row ) ) ), false );
}

Object *ResolveObject( uint32_t handle ) {
	return handle != NO_HANDLE ? g_ObjectManager.Resolve( ObjectHandle( handle ) ) : nullptr;
}

bool IsGoneOrDead( const Object *object ) {
	return object == nullptr || object->IsDead();
}

uint32_t HandleOf( const Object *object ) {
	return object != nullptr ? object->GetHandleWord() : NO_HANDLE;
}

// The mine standing on a deposit, null when none.
Building *MineOn( const Object *deposit ) {
	return deposit != nullptr && g_OrderBuildings != nullptr ? g_OrderBuildings->GetBuildingOn( deposit ) : nullptr;
}

uint32_t WorkerCapacityOf( const Building *building ) {
	const BuildingTypeRecord *row = RowOf( building );
	// A building without a type row has capacity 0, and IsFull then reports it as full even with
	// nobody inside, because 0 >= 0 holds.
	return row != nullptr ? static_cast<uint32_t>( std::max( 0, WorkerValues::WorkerCapacity( *row ) ) ) : 0u;
}

bool IsFull( const Building *building ) {
	return g_OrderBuildings->GetWorkerInsideCount( building ) >= WorkerCapacityOf( building );
}

bool AllSlotsTakenByOthers( const Building *building, const Unit *unit ) {
	// A worker that already holds a slot is let through even when all slots are taken; a negative
	// slot number means that it has none.
	return g_OrderBuildings->AreAllWorkSlotsOccupied( building ) && g_OrderBuildings->FindWorkSlotOfUnit( building, unit ) < 0;
}

} // namespace

namespace WorkerSupport {

bool IsPlaying( const Unit *unit, int32_t animation ) {
	// The unit reports its own animation number, so the game animation has to be mapped for that
	// unit before the two can be compared.
	return g_OrderUnits->GetCurrentAnimation( unit ) == unit->MapAnimationId( animation );
}

bool IsPointVisibleTo( int32_t player, float x, float y ) {
	// The callback, when set, replaces the fog of war test completely.
	if ( g_WorkerServices.isPointVisible != nullptr ) {
		return g_WorkerServices.isPointVisible( player, x, y );
	}
	return g_FogOfWar.IsPointVisible( player, x, y );
}

bool IsCostRuleOn() {
	// Without the callback the rule is off, and construction neither checks nor takes any costs.
	return g_WorkerServices.isCostRuleOn != nullptr && g_WorkerServices.isCostRuleOn();
}

bool IsInstantBuildOn() {
	return g_WorkerServices.isInstantBuildOn != nullptr && g_WorkerServices.isInstantBuildOn();
}

float FootprintHalfSide( int32_t buildingType ) {
	Q_Vector half( 0.0f, 0.0f, 0.0f );
	if ( g_OrderBuildings == nullptr || !g_OrderBuildings->GetTypeFootprint( buildingType, half ) ) {
		// A failed query may have written part of the vector, so it is zeroed again; the result is
		// then 0.5.
		half = Q_Vector( 0.0f, 0.0f, 0.0f );
	}
	// The larger half side is used for both axes, so the square covers the footprint at
	// right-angled turns as well. Half sides of 4 and 6 give 6.5.
	return std::max( half.x, half.y ) + 0.5f;
}

float PlacementAngle( const Q_Quaternion &rotation ) {
	Q_Vector axis;
	float	 angle = 0.0f;
	rotation.GetAxisAngle( axis, angle );
	// A turn about an axis pointing down is the opposite turn about the axis pointing up: axis z
	// of -1 with angle 0.5 gives -0.5. This puts both forms of the same rotation on one signed
	// angle.
	return axis.z < 0.0f ? -angle : angle;
}

bool IsSiteVisible( int32_t player, const Q_Vector &position, float s ) {
	// The four corners stand for the whole site. With s = 6.5 around (100, 50) they lie at x 93.5
	// and 106.5 and y 43.5 and 56.5; one unseen corner is enough to fail.
	const float corners[4][2] = { { -s, -s }, { s, s }, { -s, s }, { s, -s } };
	for ( const auto &c : corners ) {
		if ( !IsPointVisibleTo( player, position.x + c[0], position.y + c[1] ) ) {
			return false;
		}
	}
	return true;
}

} // namespace WorkerSupport

using namespace WorkerSupport;

/*
================
UnitOrder::Process_ConstructBuilding
================
*/
void UnitOrder::Process_ConstructBuilding() {
	Unit *owner = unit;
	// Units whose type is not a builder carry out the order too, but stay filed under their old
	// activity.
	if ( !hasRun && owner->GetTypeRecord() != nullptr && WorkerValues::IsBuilder( *owner->GetTypeRecord() ) ) {
		FileUnder( *this, ACTIVITY_CONSTRUCTING );
	}
	if ( unitState->GetCurrentSuborder() != nullptr ) {
		return;
	}
	// The hold on a building from the last suborder is given up here, before the next step chooses
	// its point or slot again.
	g_OrderUnits->DetachFromBuilding( owner );
	if ( g_OrderBuildings == nullptr ) {
		AbortAndStand( unitState );
		return;
	}
	// An empty handle means that nothing stands yet. Creating or finding the building stores its
	// handle, so the next step takes the other branch.
	if ( GetDataBuildingID() == NO_HANDLE ) {
		ConstructNewBuilding();
	} else {
		ConstructExistingBuilding();
	}
}

/*
================
UnitOrder::ConstructNewBuilding

Walks until the whole site is seen by the owner, tests and pays for the placement, then creates the
building. The costs are spent only once the building exists.
================
*/
void UnitOrder::ConstructNewBuilding() {
	Unit					 *owner = unit;
	UnitState				 *state = unitState;
	const int32_t			  buildingType = GetDataBuildingType();
	const BuildingTypeRecord *row = WorkerValues::BuildingRow( buildingType );
	if ( row == nullptr || !WorkerValues::IsConstructedByWorkers( *row ) ) {
		AbortAndStand( state );
		return;
	}
	const Q_Matrix placement = GetDataMatrix();
	Q_Vector	   position;
	Q_Quaternion   rotation;
	placement.GetTranslation( position );
	placement.GetQuaternion( rotation );
	// The height comes from the ground below the site, whatever height the stored matrix has.
	position.z = g_OrderUnits->GetGroundHeight( position.x, position.y );
	const float	  s = FootprintHalfSide( buildingType );
	const int32_t player = owner->GetPlayer();

	// Visibility is settled before the placement test, so an order on unseen ground sends the
	// worker to look instead of being refused.
	if ( !IsSiteVisible( player, position, s ) ) {
		if ( state->GetCurrentSuborderType() != UNITSUBORDER_REVEAL_BUILDING_SITE ) {
			UnitSuborder *reveal =
				g_SuborderPool.IssueSuborder( UNITSUBORDER_REVEAL_BUILDING_SITE, owner, ignoreEnemies, run, ISSUE_REPLACE, scripted, poolIndex );
			// If no suborder could be issued, the order simply tries again at its next step. The
			// matrix handed over is the stored one, without the ground height set above.
			if ( reveal != nullptr ) {
				reveal->SetDataBuildingType( buildingType );
				reveal->SetDataMatrix( placement );
			}
		}
		return;
	}

	if ( !g_OrderBuildings->CheckPlacement( player, buildingType, position, PlacementAngle( rotation ), s, s ) ) {
		// A refused placement may mean that the same building already stands here, for instance
		// because another worker was quicker. The order then joins that building;
		// ConstructExistingBuilding checks at the next step that its owner is an ally.
		Building *there = g_OrderBuildings->GetBuildingAt( position.x, position.y );
		if ( there != nullptr && g_OrderBuildings->GetType( there ) == buildingType ) {
			SetDataBuildingID( HandleOf( there ) );
			return;
		}
		AbortAndStand( state );
		return;
	}

	const bool costRule = IsCostRuleOn();
	Player	  *payer = g_PlayerManager.GetPlayer( player );
	// With the cost rule off, payer is not looked at and may be null.
	if ( costRule && !CanPay( payer, *row ) ) {
		AbortAndStand( state );
		return;
	}
	Building *building = g_OrderBuildings->CreateBuilding( buildingType, player, position, rotation, owner->aiTaskId );
	if ( building == nullptr ) {
		AbortAndStand( state );
		return;
	}
	if ( costRule ) {
		Pay( payer, *row );
	}
	g_OrderBuildings->BeginFadeAt( buildingType, player, position );
	PushUnitsOffSite( *this, building );
	g_OrderBuildings->MoveGatherPointsOutOfFootprint( building );
	// From now on the order works at this building. Without the handle the next step would try to
	// place a second one on the same site.
	SetDataBuildingID( HandleOf( building ) );
}

/*
================
UnitOrder::ConstructExistingBuilding

Works at the building until it is complete at full health; a player's worker with nothing else to do then
moves on to the natural next job.
================
*/
void UnitOrder::ConstructExistingBuilding() {
	Unit					 *owner = unit;
	UnitState				 *state = unitState;
	const uint32_t			  handle = GetDataBuildingID();
	Building				 *building = ResolveBuilding( handle );
	const BuildingTypeRecord *row = RowOf( building );
	// Tested again at each step, because the building can be destroyed or change hands between two
	// suborders. The first test also protects the owner lookup at the end from a null building.
	if ( IsGoneOrDead( building ) || row == nullptr || !WorkerValues::IsConstructedByWorkers( *row ) ||
		 !g_PlayerManager.AreAllies( owner->GetPlayer(), g_OrderBuildings->GetOwner( building ) ) ) {
		AbortAndStand( state );
		return;
	}
	// Both conditions must hold, so the same order also repairs: a complete building at 0.8 of its
	// health still gets work.
	if ( g_OrderBuildings->IsComplete( building ) && g_OrderBuildings->GetHealthFraction( building ) >= 1.0f ) {
		// The flags are copied because this order may no longer be valid once it has been
		// finished; everything below uses locals.
		const bool ignore = ignoreEnemies;
		const bool running = run;
		const bool isScripted = scripted;
		FinishAndStand( state );
		if ( state->GetOrderCount() != 1 || g_PlayerManager.IsComputerPlayer( owner->GetPlayer() ) ) {
			return;
		}
		if ( WorkerValues::IsMineBuilding( *row ) ) {
			g_OrderPool.IssueMineSuppliesAtBuilding( owner, building, ignore, running, ISSUE_REPLACE, isScripted );
		} else if ( WorkerValues::IsHarvestBuilding( *row ) ) {
			g_OrderPool.IssueHarvestBuilding( owner, building, ignore, running, ISSUE_REPLACE, isScripted );
		} else if ( g_WorkerServices.findNearestBuildingToWork != nullptr ) {
			Building *next = g_WorkerServices.findNearestBuildingToWork( owner );
			if ( next != nullptr && !g_OrderBuildings->IsDead( next ) ) {
				g_OrderPool.IssueConstructBuilding( owner, next, ignore, running, ISSUE_REPLACE, isScripted );
			}
		}
		return;
	}
	int32_t	 index = -1;
	Q_Vector point;
	// Unlike the gathering trips, which wait a step when no point is free, construction gives up
	// here.
	if ( !g_OrderBuildings->FindPerimeterPoint( building, owner, index, point, -1 ) ) {
		AbortAndStand( state );
		return;
	}
	int32_t	   slot = -1;
	Q_Vector   slotPosition;
	// The worker has arrived when it is less than 1 from its nearest work slot or from the
	// perimeter point. The distances are squared, but the limit of 1 stays the same: an offset of
	// (1, 0) gives 1.0 and still needs a walk.
	const bool atSlot = g_OrderBuildings->FindNearestWorkSlot( building, owner->position, true, slot, slotPosition ) &&
						DistanceSquaredXY( slotPosition, owner->position ) < 1.0f;
	if ( atSlot || DistanceSquaredXY( point, owner->position ) < 1.0f ) {
		g_SuborderPool.IssueConstructBuildingSuborder( owner, handle, ignoreEnemies, run, ISSUE_REPLACE, scripted, poolIndex );
		return;
	}
	// When this walk ends the order is processed again and the arrival test above is repeated from
	// the new position.
	g_SuborderPool.IssueWalkToBuildingPointSuborder( owner, handle, point, index, FLAGS_CONSTRUCTION_WALK, ignoreEnemies, run, ISSUE_REPLACE,
													 scripted, poolIndex );
}

void UnitOrder::OnFinish_ConstructBuilding() {
	if ( unit != nullptr ) {
		g_OrderUnits->DetachFromBuilding( unit );
	}
}

/*
===============================================================================

	Harvesting: phase 0 to the source, 1 gather, 2 return, 3 deliver.

===============================================================================
*/

void UnitOrder::Process_Harvest() {
	FileUnder( *this, ACTIVITY_HARVESTING );
	if ( unitState->GetCurrentSuborder() != nullptr ) {
		return;
	}
	// The phase says where a step resumes. The phase functions also call each other directly when
	// nothing has to be waited for, so one step can pass through several phases.
	switch ( phase ) {
		case 0: Harvest_GoToSource(); break;
		case 1: Harvest_Gather(); break;
		case 2: Harvest_Return(); break;
		case 3: Harvest_Deliver(); break;
		default: break;
	}
}

/*
================
UnitOrder::Harvest_GoToSource

A dropped food load near the worker is fetched first (first step only), else the farm.
================
*/
void UnitOrder::Harvest_GoToSource() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	// A loaded worker skips the source. Harvest_Return comes back here when the load is <= 0, the
	// exact opposite of this test, so the two cannot call each other without end.
	if ( owner->GetCarriedFood() > 0.0f ) {
		g_OrderUnits->DetachFromBuilding( owner );
		phase = 2;
		Harvest_Return();
		return;
	}
	// On the first step any object link left from earlier work is dropped, which also means that
	// the farm branch below is taken.
	const bool first = !hasRun;
	if ( first ) {
		g_OrderUnits->DetachFromObject( owner );
		SetDataObjectID( NO_HANDLE );
	}
	Q_Vector source = owner->position;
	bool	 haveSource = false;
	if ( GetDataObjectID() != NO_HANDLE ) {
		g_OrderUnits->DetachFromBuilding( owner );
		Object *load = ResolveObject( GetDataObjectID() );
		// The load can vanish during the walk, for instance when another worker takes it. Clearing
		// the handle sends this step on to the farm.
		if ( IsGoneOrDead( load ) ) {
			SetDataObjectID( NO_HANDLE );
		} else {
			source = load->position;
			haveSource = true;
		}
	}
	Building *farm = nullptr;
	int32_t	  index = -1;
	// The handle is read again because the block above may just have cleared it.
	if ( GetDataObjectID() == NO_HANDLE ) {
		g_OrderUnits->DetachFromObject( owner );
		farm = ResolveBuilding( GetDataBuildingID1() );
		if ( farm == nullptr || g_OrderBuildings->IsDead( farm ) ) {
			FinishAndStand( state );
			return;
		}
		Object *site = ResolveObject( g_OrderBuildings->GetObjectUnder( farm ) );
		// A farm can run dry when it stands on an object; without one this test is skipped. If a
		// single order is left after the abort, the worker is also moved to a clear position.
		if ( site != nullptr && site->GetContainedResource() <= 0.0f ) {
			state->AbortCurrentOrder( 2 );
			if ( state->GetOrderCount() == 1 ) {
				EnsureClearPosition( owner );
			}
			return;
		}
		// The order stays as it is and looks again at the next step, so the worker waits for the
		// farm to be finished.
		if ( g_OrderBuildings->IsUnderConstruction( farm ) ) {
			Stand( state );
			return;
		}
		if ( AllSlotsTakenByOthers( farm, owner ) ) {
			WaitStep( *this );
			return;
		}
		// Puts the perimeter point into source and its number into index, which the walk at the
		// end needs.
		if ( !g_OrderBuildings->FindPerimeterPoint( farm, owner, index, source, FLAGS_SOURCE_POINT ) ) {
			WaitStep( *this );
			return;
		}
		haveSource = true;
	}
	// This comes after the farm tests, so a missing or exhausted farm ends the order even with a
	// load lying near.
	if ( first && g_WorkerServices.findNearestFoodLoad != nullptr ) {
		Object *load = g_WorkerServices.findNearestFoodLoad( owner );
		if ( load != nullptr && IsPointVisibleTo( owner->GetPlayer(), load->position.x, load->position.y ) ) {
			// With the load inside the worker's own radius no walk is needed, and it is picked up
			// in this same step. The -1 links the worker without a perimeter number.
			if ( owner->GetRadius() > DistanceXY( owner->position, load->position ) ) {
				g_OrderUnits->DetachFromBuilding( owner );
				owner->LinkToObject( load, -1 );
				SetDataObjectID( HandleOf( load ) );
				phase = 1;
				Harvest_Gather();
				return;
			}
			// A load further off must lie on a clear spot and closer than 15. The phase stays 0,
			// so after the walk this function runs again with the load as its source.
			if ( IsClear( owner, load->position, MASK_SOLID_DESTINATIONS ) &&
				 DistanceSquaredXY( load->position, owner->position ) < LOAD_PICK_UP_SQUARED ) {
				g_OrderUnits->DetachFromBuilding( owner );
				if ( GetDataObjectID() != NO_HANDLE ) {
					g_OrderUnits->DetachFromObject( owner );
				}
				owner->LinkToObject( load, -1 );
				SetDataObjectID( HandleOf( load ) );
				g_SuborderPool.IssueWalkToClearPointSuborder( owner, load->position, ignoreEnemies, run, ISSUE_REPLACE, scripted, poolIndex );
				return;
			}
		}
	}
	// Arrival means being closer than the worker's own radius: with radius 10 a distance of 9.9
	// counts and 10 does not.
	if ( haveSource && owner->GetRadius() > DistanceXY( owner->position, source ) ) {
		// Room inside matters just at the door. Here the worker stands and tries again until there
		// is a free place.
		if ( farm != nullptr && IsFull( farm ) ) {
			Stand( state );
			return;
		}
		g_OrderUnits->DetachFromBuilding( owner );
		phase = 1;
		Harvest_Gather();
		return;
	}
	if ( farm != nullptr ) {
		WalkToBuildingPoint( *this, GetDataBuildingID1(), source, index );
	} else if ( haveSource ) {
		// A load still out of reach after the walk: walk to it again.
		g_SuborderPool.IssueWalkToClearPointSuborder( owner, source, ignoreEnemies, run, ISSUE_REPLACE, scripted, poolIndex );
	}
}

void UnitOrder::Harvest_Gather() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	if ( GetDataObjectID() == NO_HANDLE ) {
		Building *farm = ResolveBuilding( GetDataBuildingID1() );
		if ( farm == nullptr || g_OrderBuildings->IsDead( farm ) ) {
			state->AbortCurrentOrder( 2 );
			return;
		}
		// Food on the worker without a load handle means that its stay in the farm is over, so it
		// goes back with it. With no food yet, it is sent inside below.
		if ( owner->GetCarriedFood() > 0.0f ) {
			phase = 2;
			Harvest_Return();
			SetPartsVisible( owner, PARTS_LOAD_SHOWN, true );
			SetPartsVisible( owner, PARTS_LOAD_HIDDEN, false );
			return;
		}
		// The worker leaves the selection before it disappears into the farm.
		RemoveFromSelection( owner );
		Stand( state );
		g_OrderBuildings->TakeWorkerInside( farm, owner );
		return;
	}
	Object *load = ResolveObject( GetDataObjectID() );
	if ( IsGoneOrDead( load ) ) {
		return;
	}
	load->SetHarvested( true );
	// The amount must be read before the object is deleted below. The whole content becomes the
	// carried load.
	owner->SetCarriedFood( load->GetContainedResource() );
	phase = 2;
	g_ObjectManager.DeleteObject( load );
	// Cleared so that the next trip does not look for the deleted object.
	SetDataObjectID( NO_HANDLE );
	Harvest_Return();
}

/*
================
UnitOrder::CarryToDropOff

The return of both orders: to the drop-off of member BuildingID2, or the nearest one.
================
*/
void UnitOrder::CarryToDropOff( bool ore ) {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	Building  *dropOff = ResolveBuilding( GetDataBuildingID2() );
	// A stored drop-off is kept as long as it stands. Otherwise the nearest one is stored, or the
	// empty handle when there is none.
	if ( IsGoneOrDead( dropOff ) ) {
		dropOff = g_WorkerServices.findNearestDropOff != nullptr ? g_WorkerServices.findNearestDropOff( owner ) : nullptr;
		SetDataBuildingID2( HandleOf( dropOff ) );
		if ( dropOff == nullptr ) {
			// The phase and the load are kept, so the worker waits in this pose and searches again
			// at each later step.
			state->RequestAnimation( ore ? ANIMATION_MINE_WAIT : ANIMATION_HARVEST_WAIT, false );
			return;
		}
	}
	if ( ore ) {
		g_OrderUnits->DetachFromObject( owner );
	}
	g_OrderUnits->DetachFromBuilding( owner );
	g_OrderUnits->ReleaseAttackSpotMark( owner );
	// A worker that already holds a slot at the drop-off does not wait here.
	if ( AllSlotsTakenByOthers( dropOff, owner ) ) {
		WaitStep( *this );
		return;
	}
	int32_t	 index = -1;
	Q_Vector point;
	if ( !g_OrderBuildings->FindPerimeterPoint( dropOff, owner, index, point, FLAGS_SOURCE_POINT ) ) {
		WaitStep( *this );
		return;
	}
	// Close enough to hand over, so the delivery begins in the same step instead of after another
	// suborder.
	if ( owner->GetRadius() > DistanceXY( owner->position, point ) ) {
		phase = 3;
		if ( ore ) {
			Mine_Deliver();
		} else {
			Harvest_Deliver();
		}
		return;
	}
	// The phase stays 2 during the walk; when it ends, the return runs again and finds the worker
	// in reach.
	WalkToBuildingPoint( *this, GetDataBuildingID2(), point, index );
}

void UnitOrder::Harvest_Return() {
	// Nothing to carry, so the trip starts over at the source.
	if ( unit->GetCarriedFood() <= 0.0f ) {
		g_OrderUnits->DetachFromBuilding( unit );
		phase = 0;
		Harvest_GoToSource();
		return;
	}
	CarryToDropOff( false );
}

/*
================
UnitOrder::Deliver

The delivery of both orders: the carried amount plus 0.5, truncated, goes to the owner's stock; the next
trip starts in the same step when a resting order follows.
================
*/
void UnitOrder::Deliver( bool ore ) {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	Building  *dropOff = ResolveBuilding( GetDataBuildingID2() );
	// The drop-off was lost on arrival or during the handover. Clearing its handle and going back
	// to phase 2 makes CarryToDropOff look for the nearest one, with the load still on the worker.
	if ( IsGoneOrDead( dropOff ) ) {
		g_OrderUnits->DetachFromBuilding( owner );
		SetDataBuildingID2( NO_HANDLE );
		phase = 2;
		if ( ore ) {
			Mine_Return();
		} else {
			Harvest_Return();
		}
		return;
	}
	Q_Vector at;
	g_OrderBuildings->GetPosition( dropOff, at );
	Player		 *player = PlayerOf( owner );
	const int32_t animation = ore ? ANIMATION_MINE_DELIVER : ANIMATION_HARVEST_DELIVER;
	if ( !IsPlaying( owner, animation ) ) {
		// A full stock is tested before the animation starts, and the worker then waits with its
		// load. Once the animation is running, a stock that fills up no longer holds the delivery
		// back.
		const bool full = player != nullptr && ( ore ? player->IsOreFull() : player->IsFoodFull() );
		if ( full ) {
			WaitStep( *this );
		} else {
			state->RequestAnimation( animation, false );
		}
		return;
	}
	// The load changes hands at the end of the animation, so a worker interrupted before that
	// still carries it.
	if ( g_OrderUnits->IsAnimationFinished( owner ) ) {
		g_OrderUnits->DetachFromBuilding( owner );
		// The next trip chooses the nearest drop-off afresh.
		SetDataBuildingID2( NO_HANDLE );
		const float	   carried = ore ? owner->GetCarriedOre() : owner->GetCarriedFood();
		// Adding 0.5 and truncating rounds to the nearest whole: 10.4 gives 10 and 10.5 gives 11.
		// The lower bound of zero comes before the cast, because converting a negative float to
		// unsigned is undefined.
		const uint32_t amount = static_cast<uint32_t>( std::max( 0.0f, carried + 0.5f ) );
		if ( player != nullptr ) {
			if ( ore ) {
				player->AddOre( amount, true, g_GameClock.GetGameTime() );
			} else {
				player->AddFood( amount, true, g_GameClock.GetGameTime() );
			}
		}
		// The load must be zero before the next trip starts, or the source function would see it
		// and turn straight back to the drop-off. It is cleared even when there is no player to
		// credit.
		if ( ore ) {
			owner->SetCarriedOre( 0.0f );
		} else {
			owner->SetCarriedFood( 0.0f );
		}
		SetPartsVisible( owner, PARTS_DELIVERED_A, false );
		SetPartsVisible( owner, PARTS_DELIVERED_B, false );
		if ( NextIsIdle( state, this ) ) {
			// The trip counts as new, so the source function again drops old object links and
			// looks for dropped loads nearby.
			hasRun = false;
			phase = 0;
			if ( ore ) {
				Mine_GoToSource();
			} else {
				Harvest_GoToSource();
			}
		} else {
			// Some other order is waiting, or nothing follows, so one delivery is enough.
			state->FinishCurrentOrder( false );
		}
		return;
	}
	// Repeated at each step while the animation plays, so the worker keeps facing the drop-off.
	TurnToward( owner, at );
}

void UnitOrder::Harvest_Deliver() { Deliver( false ); }

void UnitOrder::Abort_Harvest( int32_t, UnitOrder *newOrder ) {
	// The load is thrown down when the worker has to run for a different kind of order. A walking
	// order, or another harvest, lets it keep the food.
	if ( newOrder != nullptr && newOrder->run && newOrder->type != UNITORDER_HARVEST ) {
		g_OrderUnits->DropCarriedLoad( unit );
	}
	unitState->FinishCurrentOrder( false );
}

void UnitOrder::OnFinish_Harvest() {
	if ( unit == nullptr ) {
		return;
	}
	// Lets go of everything a trip may have reserved. The idle suborder then replaces the queue,
	// so a walk begun for the harvest does not carry on afterwards.
	g_OrderUnits->DetachFromBuilding( unit );
	g_OrderUnits->DetachFromObject( unit );
	g_OrderUnits->ReleaseAttackSpotMark( unit );
	g_OrderUnits->ReleaseBuildingSpotMark( unit );
	g_SuborderPool.IssueIdleSuborder( unit, ignoreEnemies, run, ISSUE_REPLACE, scripted, poolIndex );
}

/*
===============================================================================

	Mining: the same four phases at a deposit, inside its mine or by hand.

===============================================================================
*/

void UnitOrder::Process_MineSupplies() {
	FileUnder( *this, ACTIVITY_MINING );
	if ( unitState->GetCurrentSuborder() != nullptr ) {
		return;
	}
	switch ( phase ) {
		case 0: Mine_GoToSource(); break;
		case 1: Mine_Gather(); break;
		case 2: Mine_Return(); break;
		case 3: Mine_Deliver(); break;
		default: break;
	}
}

/*
================
UnitOrder::Mine_GoToSource

An unfinished mine on the deposit is built first: the construction order goes in front.
================
*/
void UnitOrder::Mine_GoToSource() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	if ( owner->GetCarriedOre() > 0.0f ) {
		phase = 2;
		Mine_Return();
		return;
	}
	if ( !hasRun ) {
		g_OrderUnits->DetachFromObject( owner );
		SetDataObjectID2( NO_HANDLE );
		// As in harvesting, a dropped load is searched for on the first step, but here before the
		// deposit is looked at. The load must be visible, on a clear spot and closer than 15.
		Object *load = g_WorkerServices.findNearestOreLoad != nullptr ? g_WorkerServices.findNearestOreLoad( owner ) : nullptr;
		if ( load != nullptr && IsPointVisibleTo( owner->GetPlayer(), load->position.x, load->position.y ) &&
			 IsClear( owner, load->position, MASK_SOLID_DESTINATIONS ) &&
			 DistanceSquaredXY( load->position, owner->position ) < LOAD_PICK_UP_SQUARED ) {
			g_OrderUnits->DetachFromObject( owner );
			owner->LinkToObject( load, -1 );
			SetDataObjectID2( HandleOf( load ) );
			g_SuborderPool.IssueWalkToClearPointSuborder( owner, load->position, ignoreEnemies, run, ISSUE_REPLACE, scripted, poolIndex );
			return;
		}
	}
	Object *load = nullptr;
	if ( GetDataObjectID2() != NO_HANDLE ) {
		load = ResolveObject( GetDataObjectID2() );
		// A load that is gone sends the worker on to the deposit in this same step.
		if ( IsGoneOrDead( load ) ) {
			SetDataObjectID2( NO_HANDLE );
			load = nullptr;
		}
	}
	if ( load != nullptr ) {
		// The opposite of the arrival test: at a distance equal to its radius or more the worker
		// still walks.
		if ( owner->GetRadius() <= DistanceXY( owner->position, load->position ) ) {
			g_SuborderPool.IssueMoveSuborder( owner, load->position, ignoreEnemies, run, ISSUE_REPLACE, scripted, poolIndex );
			return;
		}
		Building				 *mine = MineOn( ResolveObject( GetDataObjectID1() ) );
		const BuildingTypeRecord *row = RowOf( mine );
		// With no mine on the deposit the row is null, so the test fails and the worker goes on to
		// pick up the load.
		if ( row != nullptr && ( WorkerValues::IsHarvestBuilding( *row ) || WorkerValues::IsMineBuilding( *row ) ) && IsFull( mine ) ) {
			Stand( state );
			return;
		}
	} else {
		// Neither a load nor a deposit is stored, so there is nothing left to do and the order
		// ends normally.
		if ( GetDataObjectID1() == NO_HANDLE ) {
			state->FinishCurrentOrder( false );
			return;
		}
		Object *deposit = ResolveObject( GetDataObjectID1() );
		if ( IsGoneOrDead( deposit ) ) {
			AbortAndStand( state );
			return;
		}
		// An empty deposit ends the order. If a single order is left afterwards, the worker is
		// moved to a clear position.
		if ( deposit->GetContainedResource() <= 0.0f ) {
			state->AbortCurrentOrder( 2 );
			if ( state->GetOrderCount() == 1 ) {
				EnsureClearPosition( owner );
			}
			return;
		}
		Building *mine = MineOn( deposit );
		int32_t	  index = -1;
		Q_Vector  point;
		// Three cases follow: without a mine the worker digs by hand at the deposit's edge, an
		// unfinished mine is built first, and a finished one is entered.
		if ( mine == nullptr || g_OrderBuildings->IsDead( mine ) ) {
			if ( g_WorkerServices.findObjectPerimeterPoint == nullptr ||
				 !g_WorkerServices.findObjectPerimeterPoint( owner, deposit, index, point, FLAGS_SOURCE_POINT ) ) {
				Stand( state );
				return;
			}
			if ( owner->GetRadius() > DistanceXY( owner->position, point ) ) {
				owner->LinkToObject( deposit, index );
			} else {
				g_SuborderPool.IssueWalkToObjectPointSuborder( owner, GetDataObjectID1(), point, index, FLAGS_SOURCE_POINT, ignoreEnemies, run,
															   ISSUE_REPLACE, scripted, poolIndex );
				return;
			}
		} else {
			if ( !g_OrderBuildings->IsComplete( mine ) ) {
				// This order stays queued behind the construction and goes on from phase 0 once
				// that has ended.
				g_OrderPool.IssueConstructBuilding( owner, mine, ignoreEnemies, run, ISSUE_FRONT, scripted );
				return;
			}
			if ( !g_OrderBuildings->FindPerimeterPoint( mine, owner, index, point, FLAGS_SOURCE_POINT ) ) {
				PlayAnimation( owner, ANIMATION_STAND );
				return;
			}
			if ( owner->GetRadius() <= DistanceXY( owner->position, point ) ) {
				WalkToBuildingPoint( *this, HandleOf( mine ), point, index );
				return;
			}
			// As at the farm, room inside is tested on arrival, so a full mine does not stop the
			// walk to it.
			if ( IsFull( mine ) ) {
				Stand( state );
				return;
			}
			g_OrderBuildings->AttachUnit( mine, owner, index );
		}
	}
	// Reached from a load in arm's length, from the deposit's edge and from the mine's door.
	// Gathering starts in the same step, with its start time stored.
	phase = 1;
	SetDataTime( g_GameClock.GetGameTime() );
	Mine_Gather();
}

/*
================
UnitOrder::DigNotice

The local player's notice when a dug deposit runs low or out.
================
*/
void UnitOrder::DigNotice( const Object *deposit, float before, float after ) {
	// Workers of other players stay silent, and both callbacks are needed for a notice.
	if ( unit->GetPlayer() != g_PlayerManager.GetLocalPlayerSlot() || g_WorkerServices.playNotice == nullptr ||
		 g_WorkerServices.getSideNotice == nullptr ) {
		return;
	}
	const bool ore = deposit->IsOreSource();
	if ( !ore && !deposit->IsFoodSource() ) {
		return;
	}
	// Without the callback the threshold is 0 and the low notice cannot occur, because an amount
	// that falls to 0 is already reported as exhausted.
	const float threshold = g_WorkerServices.getResourceLowThreshold != nullptr ? g_WorkerServices.getResourceLowThreshold( ore ) : 0.0f;
	int32_t		notice = -1;
	// Comparing before with after gives one notice per crossing. With a threshold of 100, going
	// from 101 to 99 reports low and from 99 to 97 reports nothing. The exact test for zero works
	// because Mine_Gather stores 0.0f for any rest below 1.
	if ( before > 0.0f && after == 0.0f ) {
		notice = ore ? WORKER_NOTICE_ORE_EXHAUSTED : WORKER_NOTICE_FOOD_EXHAUSTED;
	} else if ( before > threshold && after <= threshold ) {
		notice = ore ? WORKER_NOTICE_ORE_LOW : WORKER_NOTICE_FOOD_LOW;
	}
	if ( notice < 0 ) {
		return;
	}
	const int32_t id = g_WorkerServices.getSideNotice( unit, notice );
	// An id of -1 means that there is nothing to play for this unit's side.
	if ( id != -1 ) {
		g_WorkerServices.playNotice( id );
	}
}

/*
================
UnitOrder::Mine_Gather

Inside the mine on the deposit, or by hand beside it: each step of the digging animation takes the
deposit's rate over 100 ms times the load multiplier until the load is full.
================
*/
void UnitOrder::Mine_Gather() {
	Unit	  *owner = unit;
	UnitState *state = unitState;
	g_OrderUnits->DetachFromBuilding( owner );
	g_OrderUnits->DetachFromObject( owner );
	if ( GetDataObjectID2() != NO_HANDLE ) {
		Object *load = ResolveObject( GetDataObjectID2() );
		// The load has gone, so the next step starts again at the source and takes the deposit.
		if ( load == nullptr ) {
			phase = 0;
			SetDataObjectID2( NO_HANDLE );
			return;
		}
		if ( load->IsDead() ) {
			return;
		}
		load->SetHarvested( true );
		// Read before the object is deleted; a dropped load is taken whole.
		owner->SetCarriedOre( load->GetContainedResource() );
		phase = 2;
		g_ObjectManager.DeleteObject( load );
		SetDataObjectID2( NO_HANDLE );
		Mine_Return();
		return;
	}
	if ( GetDataObjectID1() == NO_HANDLE ) {
		return;
	}
	Object *deposit = ResolveObject( GetDataObjectID1() );
	if ( deposit == nullptr ) {
		state->AbortCurrentOrder( 2 );
		return;
	}
	Building *mine = MineOn( deposit );
	if ( mine != nullptr && !g_OrderBuildings->IsDead( mine ) ) {
		// A worker without ore is sent into the mine, or finishes if the deposit is empty. One
		// that already has ore drops through to the return at the end.
		if ( owner->GetCarriedOre() <= 0.0f ) {
			if ( deposit->GetContainedResource() <= 0.0f ) {
				FinishAndStand( state );
			} else {
				RemoveFromSelection( owner );
				Stand( state );
				g_OrderBuildings->TakeWorkerInside( mine, owner );
			}
			return;
		}
	} else if ( !IsPlaying( owner, ANIMATION_STAND ) || owner->GetCarriedOre() <= 0.0f ) {
		TurnToward( owner, deposit->position );
		// The first step just requests the animation. Ore is taken from the next steps on, while
		// it is seen to play.
		if ( !IsPlaying( owner, ANIMATION_DIG ) ) {
			phase = 1;
			state->RequestAnimation( ANIMATION_DIG, false );
			return;
		}
		// Without a type record the multiplier is 1.
		const float n = static_cast<float>( owner->GetTypeRecord() != nullptr ? WorkerValues::LoadMultiplier( *owner->GetTypeRecord() ) : 1 );
		const float l = deposit->GetHarvestLoad();
		// The load is full when the carried ore divided by n lies within 0.01 of a single load.
		// With l = 10 and n = 2, 20 is full, while 15 gives 7.5 and the digging goes on.
		if ( std::fabs( owner->GetCarriedOre() / n - l ) >= 0.01f ) {
			const float fullLoad = l * n;
			// A rate of 5 with n = 2 gives 5 * 0.1 * 2 = 1 for each step, so a full load of 20
			// takes 20 steps.
			float		t = deposit->GetHarvestRate() * ( 100.0f / 1000.0f ) * n;
			if ( owner->GetCarriedOre() + t > fullLoad ) {
				// The last step takes what still fits: at 19.5 of 20 a step of 1 shrinks to 0.5.
				// Setting the carried ore to the exact full load makes the test above succeed next
				// time.
				t = std::min( std::max( fullLoad - owner->GetCarriedOre(), 0.0f ), fullLoad );
				owner->SetCarriedOre( fullLoad );
			} else {
				owner->AddCarriedOre( t );
			}
			const float before = deposit->GetContainedResource();
			// A rest below 1 is dropped: 1.5 less 1 leaves 0.5, which becomes 0. The deposit
			// therefore reaches an exact zero, which the tests for an exhausted deposit and
			// DigNotice rely on.
			deposit->SetContainedResource( before - t < 1.0f ? 0.0f : before - t );
			DigNotice( deposit, before, deposit->GetContainedResource() );
			return;
		}
		// The worker is full but finishes the current swing before it leaves.
		if ( !g_OrderUnits->IsAnimationLoopFinished( owner ) ) {
			return;
		}
	}
	phase = 2;
	Mine_Return();
	SetPartsVisible( owner, PARTS_LOAD_SHOWN, true );
	SetPartsVisible( owner, PARTS_LOAD_HIDDEN, false );
}

void UnitOrder::Mine_Return() {
	// The counterpart of the first test in Mine_GoToSource; as their conditions exclude each
	// other, the two do not call each other in a loop.
	if ( unit->GetCarriedOre() <= 0.0f ) {
		g_OrderUnits->DetachFromBuilding( unit );
		phase = 0;
		Mine_GoToSource();
		return;
	}
	CarryToDropOff( true );
}

void UnitOrder::Mine_Deliver() { Deliver( true ); }

void UnitOrder::Abort_MineSupplies( int32_t, UnitOrder *newOrder ) {
	// The links are released here because OnFinish_MineSupplies, unlike the end of a harvest, just
	// releases the attack-spot mark.
	g_OrderUnits->DetachFromBuilding( unit );
	g_OrderUnits->DetachFromObject( unit );
	// The same rule as for harvesting: the ore is dropped for a running order of another type and
	// kept otherwise.
	if ( newOrder != nullptr && newOrder->run && newOrder->type != UNITORDER_MINE_SUPPLIES ) {
		g_OrderUnits->DropCarriedLoad( unit );
	}
	unitState->FinishCurrentOrder( false );
}

void UnitOrder::OnFinish_MineSupplies() {
	if ( unit == nullptr ) {
		return;
	}
	g_OrderUnits->ReleaseAttackSpotMark( unit );
	// Replaces any walk still queued for the trip, so that it does not outlast the order.
	g_SuborderPool.IssueIdleSuborder( unit, ignoreEnemies, run, ISSUE_REPLACE, scripted, poolIndex );
}

/*
================
RegisterWorkerHandlers
================
*/
void RegisterWorkerHandlers() {
	UnitOrderHandlers &o = g_UnitOrderHandlers;
	// Lambdas without captures forward the table's calls to the member functions. Construction
	// gets no abort entry here, so that slot keeps what it held before.
	o.process[UNITORDER_CONSTRUCT_BUILDING] = []( UnitOrder &r ) { r.Process_ConstructBuilding(); };
	o.process[UNITORDER_HARVEST] = []( UnitOrder &r ) { r.Process_Harvest(); };
	o.process[UNITORDER_MINE_SUPPLIES] = []( UnitOrder &r ) { r.Process_MineSupplies(); };
	o.abort[UNITORDER_HARVEST] = []( UnitOrder &r, int32_t flag, UnitOrder *n ) { r.Abort_Harvest( flag, n ); };
	o.abort[UNITORDER_MINE_SUPPLIES] = []( UnitOrder &r, int32_t flag, UnitOrder *n ) { r.Abort_MineSupplies( flag, n ); };
	o.finish[UNITORDER_CONSTRUCT_BUILDING] = []( UnitOrder &r ) { r.OnFinish_ConstructBuilding(); };
	o.finish[UNITORDER_HARVEST] = []( UnitOrder &r ) { r.OnFinish_Harvest(); };
	o.finish[UNITORDER_MINE_SUPPLIES] = []( UnitOrder &r ) { r.OnFinish_MineSupplies(); };
	// The worker suborders are registered by the same call, so the orders and the suborders they
	// issue are installed together.
	RegisterWorkerSuborderHandlers();
}
