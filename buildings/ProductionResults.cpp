/*
 * Carries out the building's side of production: it charges and refunds queue items, applies a
 * completed one and sends new units to the gather points. Costs are taken by ChargeProductionCost
 * and stored through Enqueue, so RefundQueueItem can return the same amounts later. A finished
 * unit is created at the door, ordered to walk out, and then given one queued order per gather
 * point, chosen by what lies there. A gather point is either a fixed position or follows a unit
 * named by its target handle. Optional services are tested for null before use, and each helper
 * has its own fallback.
 */
#include "app/GameClock.h"
#include "base/Q_Matrix.h"
#include "base/Q_Quaternion.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "buildings/BuildingTypeFields.h"
#include "orders/OrderPool.h"
#include "orders/OrderTypes.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/Object.h"
#include "world/PlayerManager.h"

namespace {

// Half a turn in radians, applied about the z axis when a unit is placed at the door.
constexpr float HALF_TURN = 3.14159265f;

// Table costs below zero count as 0, so a charge never becomes a huge unsigned amount.
uint32_t NonNegative( int32_t v ) {
	return v > 0 ? static_cast<uint32_t>( v ) : 0u;
}

bool IsWorker( const Unit *u ) {
	return u->IsWorkerType();
}

// Without the service the wanted point itself counts as clear, so units are still sent there.
bool FindClear( const Unit *u, const Q_Vector &around, Q_Vector &out ) {
	if ( g_BuildingServices.findClearPosition == nullptr ) {
		out = around;
		return true;
	}
	return g_BuildingServices.findClearPosition( u, around, Building::GATHER_MOVE_RADIUS, out );
}

// A missing path service counts as a path found, so reachability then depends on the other
// conditions alone.
bool PathTo( Unit *u, const Q_Vector &to ) {
	return g_BuildingServices.findPath == nullptr || g_BuildingServices.findPath( u, to );
}

// With no lookup service there is no object at any point, and gather points fall back to buildings
// or plain moves.
Object *ObjectAt( const Q_Vector &p ) {
	return g_BuildingServices.getObjectAtPoint != nullptr ? g_BuildingServices.getObjectAtPoint( p.x, p.y ) : nullptr;
}

bool Gatherable( const Object *o, const Unit *u ) {
	return g_BuildingServices.isGatherableBy != nullptr && g_BuildingServices.isGatherableBy( o, u );
}

// An allied building a worker builds or repairs: under construction, damaged or burning.
bool NeedsWorker( const Building &b, const Unit *u ) {
	return g_PlayerManager.AreAllied( b.GetOwner(), u->GetPlayer() ) &&
		   ( b.IsUnderConstruction() || b.IsDamaged() || b.GetFireValue() > 0.0f );
}

// This and the next two tests give false for a building without a type record, so it is treated as
// an ordinary one.
bool IsHarvest( const Building &b ) {
	return b.GetTypeRecord() != nullptr && BuildingTypeValue::IsHarvestBuilding( *b.GetTypeRecord() );
}

bool IsMine( const Building &b ) {
	return b.GetTypeRecord() != nullptr && BuildingTypeValue::IsMineBuilding( *b.GetTypeRecord() );
}

bool TakesGarrison( const Building &b ) {
	return b.GetTypeRecord() != nullptr && BuildingTypeValue::TakesGarrison( *b.GetTypeRecord() );
}

// Tells whether there is anything left to collect; a building with no linked object counts as
// empty.
bool LinkedObjectHolds( const Building &b ) {
	return b.GetLinkedObject() != nullptr && b.GetLinkedObject()->GetContainedResource() > 0.0f;
}

} // namespace

/*
================
Building::CountQueuedOfKind

Items of a kind; of one id unless id is -1.
================
*/
uint32_t Building::CountQueuedOfKind( uint32_t kind, int32_t id ) const {
	uint32_t n = 0;
	// The item in progress is counted too, since it stays in slot 0 until it completes.
	for ( uint32_t i = 0; i < queue.GetCount(); i++ ) {
		if ( queue.GetItemKind( i ) == kind && ( id == -1 || queue.GetItemId( i ) == id ) ) {
			n++;
		}
	}
	return n;
}

/*
================
Building::GetQueuedUnitType
================
*/
int32_t Building::GetQueuedUnitType( uint32_t n ) const {
	// Here n counts unit items only, from 0. With unit 5, technique 2 and unit 9 queued, n = 1
	// skips the technique and returns 9; n = 2 runs off the end and returns -1.
	for ( uint32_t i = 0; i < queue.GetCount(); i++ ) {
		if ( queue.GetItemKind( i ) == ProductionQueue::KIND_UNIT ) {
			if ( n == 0 ) {
				return queue.GetItemId( i );
			}
			n--;
		}
	}
	return -1;
}

/*
================
Building::GetQueueTotalTime
================
*/
uint32_t Building::GetQueueTotalTime() const {
	// Adds full build times: the time already spent on the head is not taken off, and quick
	// production is not considered.
	uint32_t total = 0;
	for ( uint32_t i = 0; i < queue.GetCount(); i++ ) {
		total += queue.GetItemBuildTime( i );
	}
	return total;
}

/*
================
Building::Enqueue
================
*/
bool Building::Enqueue( uint32_t kind, int32_t id, uint32_t food, uint32_t ore, uint32_t power ) {
	// Each kind is checked against its own table, and the upper bounds for techniques and
	// buildings are tested before the lookup.
	const bool known = ( kind == ProductionQueue::KIND_UNIT && ProducedUnitRow( id ) != nullptr ) ||
					   ( kind == ProductionQueue::KIND_TECHNIQUE && id < NUM_BUILDING_TECHNIQUES && TechniqueRow( id ) != nullptr ) ||
					   ( kind == ProductionQueue::KIND_UPGRADE && id < NUM_BUILDING_TYPES && BuildingTypeRow( id ) != nullptr );
	if ( !known || IsReleased() ) {
		return false;
	}
	// The costs are only recorded for a later refund, not charged. False here means the queue is
	// full.
	return queue.AddItem( id, kind, food, ore, power );
}

/*
================
Building::ChargeProductionCost
================
*/
void Building::ChargeProductionCost( int32_t id, uint32_t kind, uint32_t &food, uint32_t &ore, uint32_t &power ) {
	// Zeroed first, so an unknown kind or id returns zero costs and leaves before anything is
	// spent.
	food = ore = power = 0;
	if ( kind == ProductionQueue::KIND_UNIT ) {
		const UnitTypeRecord *row = ProducedUnitRow( id );
		if ( row == nullptr ) {
			return;
		}
		food = NonNegative( ProducedUnitValue::FoodCost( *row ) );
		ore = NonNegative( ProducedUnitValue::OreCost( *row ) );
		power = NonNegative( ProducedUnitValue::PowerCost( *row ) );
	} else if ( kind == ProductionQueue::KIND_TECHNIQUE ) {
		const TechniqueTypeRecord *row = id < NUM_BUILDING_TECHNIQUES ? TechniqueRow( id ) : nullptr;
		// Checked even when the service supplies the price, so an unknown technique is not
		// charged.
		if ( row == nullptr ) {
			return;
		}
		if ( g_BuildingServices.getTechniqueCost != nullptr ) {
			g_BuildingServices.getTechniqueCost( id, owner, food, ore, power );
		} else {
			food = NonNegative( TechniqueValue::FoodCost( *row ) );
			ore = NonNegative( TechniqueValue::OreCost( *row ) );
			power = NonNegative( TechniqueValue::PowerCost( *row ) );
		}
	} else if ( kind == ProductionQueue::KIND_UPGRADE ) {
		const BuildingTypeRecord *row = id < NUM_BUILDING_TYPES ? BuildingTypeRow( id ) : nullptr;
		if ( row == nullptr ) {
			return;
		}
		food = NonNegative( BuildingTypeValue::UpgradeFoodCost( *row ) );
		ore = NonNegative( BuildingTypeValue::UpgradeOreCost( *row ) );
		power = NonNegative( BuildingTypeValue::UpgradePowerCost( *row ) );
	} else {
		return;
	}
	// Whether the player can afford the item is not tested here. Without a player the costs are
	// still reported, but nobody pays them.
	Player *p = g_PlayerManager.GetPlayer( owner );
	if ( p != nullptr ) {
		const bool local = owner == g_PlayerManager.GetLocalPlayerSlot();
		p->SpendFood( food, local );
		p->SpendOre( ore, local );
		p->SpendPower( power, local );
	}
}

/*
================
Building::RefundQueueItem

The population of a unit item comes back only for the busy head: the unit in training holds it.
================
*/
void Building::RefundQueueItem( uint32_t n ) {
	// Has to run before the item is removed from the queue, because it reads the slot's costs, its
	// kind and the busy flag.
	if ( n >= queue.GetCount() ) {
		return;
	}
	Player *p = g_PlayerManager.GetPlayer( owner );
	if ( p == nullptr ) {
		return;
	}
	uint32_t food;
	uint32_t ore;
	uint32_t power;
	// The stored amounts are returned, not today's price, so a cost factor that changed in the
	// meantime does not alter the refund.
	queue.GetItemCosts( n, food, ore, power );
	const uint32_t now = g_GameClock.GetGameTime();
	const bool	   local = owner == g_PlayerManager.GetLocalPlayerSlot();
	p->AddFood( food, false, now );
	p->AddOre( ore, false, now );
	p->AddPower( power, local );
	if ( queue.GetItemKind( n ) == ProductionQueue::KIND_UNIT && n == 0 && queue.IsBusy() ) {
		// The same row and clamping as when StartHeadItem added the population, so the two amounts
		// cancel out.
		const UnitTypeRecord *row = ProducedUnitRow( queue.GetItemId( n ) );
		p->RemovePopulation( row != nullptr ? NonNegative( ProducedUnitValue::PopulationCost( *row ) ) : 0u );
	}
}

/*
================
Building::OnProductionComplete
================
*/
void Building::OnProductionComplete( const ProductionItem &item ) {
	const bool local = owner == g_PlayerManager.GetLocalPlayerSlot();
	if ( item.kind == ProductionQueue::KIND_UNIT ) {
		Q_Vector door;
		GetDoorPosition( door );
		Q_Quaternion turn;
		turn.SetAxisAngle( 0.0f, 0.0f, 1.0f, HALF_TURN );
		// The unit's rotation is the building's own, turned by half a turn; normalizing removes
		// the rounding error of the multiplication.
		Q_Quaternion rotation = orientation;
		rotation.Multiply( turn );
		rotation.Normalize();
		Q_Matrix m;
		m.SetRotationTranslation( rotation, door );
		Unit *u = g_UnitManager.IsInitialised() ? g_UnitManager.CreateUnit( item.id, owner, m, 1.0f, -1, false ) : nullptr;
		// No unit means no sound, no orders and no event position either.
		if ( u == nullptr ) {
			return;
		}
		if ( local && g_BuildingServices.playUnitResponse != nullptr ) {
			g_BuildingServices.playUnitResponse( u, TRAINED_UNIT_RESPONSE );
		}
		Q_Vector exit;
		// The exit point depends on the radius of the unit, so it can be asked for only after the
		// unit exists.
		GetExitPosition( exit, u->GetRadius() );
		// Replaces the unit's orders and therefore has to come before the gather point orders,
		// which are queued behind it.
		g_OrderPool.IssueExitBuilding( u, exit, true, false, ISSUE_REPLACE, false );
		// With no gather point, or a first one the unit cannot reach, the unit would stay near the
		// exit, so the service is asked to clear its position. The gather orders are still issued
		// afterwards.
		if ( gatherPointCount == 0 || !CanReachFirstGatherPoint( u ) ) {
			if ( g_BuildingServices.ensureClearPosition != nullptr ) {
				g_BuildingServices.ensureClearPosition( u );
			}
		}
		for ( int32_t n = 0; n < gatherPointCount; n++ ) {
			IssueGatherPointOrder( n, u );
		}
		const UnitTypeRecord *row = ProducedUnitRow( item.id );
		if ( row != nullptr && ProducedUnitValue::GainsLevels( *row ) && u->GetPlayer() == g_PlayerManager.GetLocalPlayerSlot() &&
			 g_BuildingServices.addLevelUnitType != nullptr ) {
			g_BuildingServices.addLevelUnitType( u );
		}
	} else if ( item.kind == ProductionQueue::KIND_TECHNIQUE ) {
		Player *p = g_PlayerManager.GetPlayer( owner );
		// The sign is checked before the cast, since a negative id would become a huge technique
		// index.
		if ( p != nullptr && item.id >= 0 ) {
			p->SetTechnique( static_cast<uint32_t>( item.id ), true );
		}
		if ( g_BuildingServices.onTechniqueResearched != nullptr ) {
			g_BuildingServices.onTechniqueResearched( item.id, owner );
		}
		if ( local && g_BuildingServices.playNotice != nullptr ) {
			// The notice depends on the building's side; -1 means that side has none.
			const SideRecord *side = SideRow( GetSide() );
			if ( side != nullptr && SideNoticeValue::ResearchComplete( *side ) != -1 ) {
				g_BuildingServices.playNotice( SideNoticeValue::ResearchComplete( *side ) );
			}
		}
	} else if ( item.kind != ProductionQueue::KIND_UPGRADE ) {
		return;
	}
	if ( local && g_BuildingServices.addEventPosition != nullptr ) {
		g_BuildingServices.addEventPosition( position );
	}
}

/*
================
Building::AddGatherPoint

A plain set replaces every point; an append prunes first and is ignored at four. The point is taken as an
order's point is: one with a coordinate that is not a finite number changes nothing, one far off the ground is
brought within one ground's size of it.
================
*/
void Building::AddGatherPoint( const Q_Vector &given, uint32_t target, bool ignoreEnemies, bool isRunning, bool append ) {
	// Works on a copy because TakeGroundPoint may adjust the coordinates and the given point is
	// const.
	Q_Vector p = given;
	if ( !CanHaveGatherPoints() || !TakeGroundPoint( p.x, p.y, p.z ) ) {
		return;
	}
	int32_t index = 0;
	if ( append ) {
		// Pruning comes before the count test, so a point whose unit has died makes room for the
		// new one.
		PruneGatherPoints();
		if ( gatherPointCount >= MAX_GATHER_POINTS ) {
			return;
		}
		index = gatherPointCount;
	}
	GatherPoint &g = gatherPoints[index];
	g.position = p;
	g.ignoreEnemies = ignoreEnemies;
	g.isRunning = isRunning;
	g.target = target;
	// For a plain set the index is 0 and the count becomes 1, which drops the other points without
	// clearing their slots. For an append to 2 points the index is 2 and the count becomes 3.
	gatherPointCount = index + 1;
	if ( owner == g_PlayerManager.GetLocalPlayerSlot() && g_BuildingServices.playInterfaceSound != nullptr ) {
		g_BuildingServices.playInterfaceSound( GATHER_POINT_SOUND );
	}
}

/*
================
Building::PruneGatherPoints

Points following a unit that no longer lives go; the later ones move down.
================
*/
void Building::PruneGatherPoints() {
	// Goes from the back so that moving later points down does not skip any. With 3 points and a
	// dead target at 1, point 2 moves to slot 1, the count becomes 2 and slot 2 is reset.
	for ( int32_t i = gatherPointCount - 1; i >= 0; i-- ) {
		// This value marks a point without a target; a fixed position cannot go stale.
		if ( gatherPoints[i].target == 0xFFFFFFFFu ) {
			continue;
		}
		// While the unit manager is not initialised, no target can be found and every following
		// point is removed.
		if ( g_UnitManager.IsInitialised() && g_UnitManager.GetUnitByHandleWord( gatherPoints[i].target ) != nullptr ) {
			continue;
		}
		for ( int32_t j = i; j + 1 < gatherPointCount; j++ ) {
			gatherPoints[j] = gatherPoints[j + 1];
		}
		gatherPointCount--;
		gatherPoints[gatherPointCount] = GatherPoint();
	}
}

/*
================
Building::GetGatherPointPosition
================
*/
bool Building::GetGatherPointPosition( int32_t n, Q_Vector &out ) const {
	if ( n < 0 || n >= gatherPointCount ) {
		return false;
	}
	const GatherPoint &g = gatherPoints[n];
	// A fixed point returns its stored position, a following one the unit's position at this
	// moment. When the unit is gone the result is false and out is left as it was.
	if ( g.target == 0xFFFFFFFFu ) {
		out = g.position;
		return true;
	}
	const Unit *u = g_UnitManager.IsInitialised() ? g_UnitManager.GetUnitByHandleWord( g.target ) : nullptr;
	if ( u == nullptr ) {
		return false;
	}
	out = u->position;
	return true;
}

// Only the stored position changes. A point that follows a unit keeps its target, so its reported
// position still comes from that unit.
void Building::SetGatherPointPosition( int32_t n, const Q_Vector &p ) {
	if ( n >= 0 && n < gatherPointCount ) {
		gatherPoints[n].position = p;
	}
}

void Building::SetGatherPointRunFlag( int32_t n, bool isRunning ) {
	if ( n >= 0 && n < gatherPointCount ) {
		gatherPoints[n].isRunning = isRunning;
	}
}

/*
================
Building::CanReachFirstGatherPoint
================
*/
bool Building::CanReachFirstGatherPoint( Unit *unit ) const {
	if ( gatherPointCount == 0 || unit == nullptr ) {
		return false;
	}
	const GatherPoint &g = gatherPoints[0];
	// A following point counts as reachable without a path search or a check that the unit still
	// lives.
	if ( g.target != 0xFFFFFFFFu ) {
		return true;
	}
	// The branches mirror IssueGatherPointOrder, with path and resource checks added; a new kind
	// of gather order needs a place in both. A building at the point takes precedence over an
	// object there.
	const Building *b = g_BuildingManager.GetBuildingAtPoint( g.position.x, g.position.y );
	const Object   *o = ObjectAt( g.position );
	if ( b != nullptr ) {
		if ( IsWorker( unit ) ) {
			// If the building needs work but no path is found, the harvest test below fails as
			// well and the search for a clear spot decides.
			if ( NeedsWorker( *b, unit ) && PathTo( unit, g.position ) ) {
				return true;
			}
			if ( !NeedsWorker( *b, unit ) && ( IsHarvest( *b ) || IsMine( *b ) ) && LinkedObjectHolds( *b ) ) {
				return PathTo( unit, g.position );
			}
		} else if ( TakesGarrison( *b ) && b->CanGarrison( unit ) ) {
			return PathTo( unit, g.position );
		}
	} else if ( o != nullptr && IsWorker( unit ) && Gatherable( o, unit ) && o->GetContainedResource() > 0.0f ) {
		return PathTo( unit, g.position );
	}
	// Reached when nothing at the point is of use to this unit; a clear spot close by then counts
	// as reachable, and no path is searched.
	Q_Vector clear;
	return FindClear( unit, g.position, clear );
}

/*
================
Building::IssueGatherPointOrder

Queued behind the walk out: what lies at the point decides the order, else a move to a clear spot.
================
*/
void Building::IssueGatherPointOrder( int32_t n, Unit *unit ) const {
	if ( n < 0 || n >= gatherPointCount || unit == nullptr ) {
		return;
	}
	const GatherPoint &g = gatherPoints[n];
	if ( g.target != 0xFFFFFFFFu ) {
		// The handle is passed on as it is, so the guard order follows the unit itself and not the
		// place where it stood.
		g_OrderPool.IssueGuardTarget( unit, 0, g.target, g.ignoreEnemies, g.isRunning, ISSUE_QUEUE, false );
		return;
	}
	Building *b = g_BuildingManager.GetBuildingAtPoint( g.position.x, g.position.y );
	Object	 *o = ObjectAt( g.position );
	if ( b != nullptr ) {
		if ( IsWorker( unit ) ) {
			// Tested before harvest and mine, so a damaged or unfinished harvest building is first
			// worked on and not harvested.
			if ( NeedsWorker( *b, unit ) ) {
				g_OrderPool.IssueConstructBuilding( unit, b, g.ignoreEnemies, g.isRunning, ISSUE_QUEUE, false );
				return;
			}
			if ( IsHarvest( *b ) ) {
				// Harvest and mine orders pass true where the others pass the point's
				// ignoreEnemies flag; only the running flag is taken from the point.
				g_OrderPool.IssueHarvestBuilding( unit, b, true, g.isRunning, ISSUE_QUEUE, false );
				return;
			}
			if ( IsMine( *b ) ) {
				g_OrderPool.IssueMineSuppliesAtBuilding( unit, b, true, g.isRunning, ISSUE_QUEUE, false );
				return;
			}
		} else if ( TakesGarrison( *b ) && b->CanGarrison( unit ) ) {
			g_OrderPool.IssueGarrisonBuilding( unit, b, g.ignoreEnemies, g.isRunning, ISSUE_QUEUE, false );
			return;
		}
	} else if ( o != nullptr && IsWorker( unit ) && Gatherable( o, unit ) ) {
		g_OrderPool.IssueMineSupplies( unit, o, true, g.isRunning, ISSUE_QUEUE, false );
		return;
	}
	Q_Vector clear;
	// When no clear spot is found, no order is issued for this point, and the unit goes on with
	// its other orders.
	if ( FindClear( unit, g.position, clear ) ) {
		g_OrderPool.IssueMove( unit, clear, g.ignoreEnemies, g.isRunning, ISSUE_QUEUE, false );
	}
}

/*
================
Building::DrawGatherFlags

Per frame, for the local player's buildings; points of vanished units are skipped.
================
*/
void Building::DrawGatherFlags( uint32_t frameTime ) const {
	if ( gatherFlagModel == nullptr || gatherPointCount == 0 || owner != g_PlayerManager.GetLocalPlayerSlot() ||
		 g_BuildingServices.drawGatherFlag == nullptr ) {
		return;
	}
	for ( int32_t n = 0; n < gatherPointCount; n++ ) {
		const GatherPoint &g = gatherPoints[n];
		Q_Vector		   p;
		if ( g.target == 0xFFFFFFFFu ) {
			p = g.position;
		} else {
			const Unit *u = g_UnitManager.IsInitialised() ? g_UnitManager.GetUnitByHandleWord( g.target ) : nullptr;
			// The method is const and does not prune, so a dead target is passed over here and its
			// point stays in the list.
			if ( u == nullptr ) {
				continue;
			}
			p = u->position;
			// Raises the flag above the followed unit: with an aim height of 1.5 it is drawn 3.0
			// higher than the unit's position. Fixed points are drawn at their stored height.
			p.z += 2.0f * u->GetAimHeight();
		}
		g_BuildingServices.drawGatherFlag( gatherFlagModel, p, owner, frameTime );
	}
}
