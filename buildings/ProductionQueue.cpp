/*
 * Works off a building's queue from slot 0, one item at a time, driven by repeated Update calls.
 * An idle Update tries StartHeadItem, which either sets busy, start time and duration or leaves
 * the head blocked; a busy one compares the elapsed time and, once it is over, copies the head to
 * finished and removes it. An upgrade swaps the building's type at its start, so FinishUpgrade has
 * only capacity and hit points left to settle. Costs are merely stored with the items; nothing
 * here charges or refunds them.
 */
#include "buildings/ProductionQueue.h"

#include "app/GameClock.h"
#include "app/StateHash.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "buildings/BuildingTypeFields.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

namespace {

// Negative table values count as 0; a plain cast would turn -1 into 4294967295.
uint32_t NonNegative( int32_t v ) {
	return v > 0 ? static_cast<uint32_t>( v ) : 0u;
}

// Limits apply when no service is set, whereas quick production below is off without one.
bool LimitsOn() {
	return g_BuildingServices.areLimitsOn == nullptr || g_BuildingServices.areLimitsOn();
}

bool QuickProduction() {
	return g_BuildingServices.isQuickProduction != nullptr && g_BuildingServices.isQuickProduction();
}

} // namespace

/*
================
ProductionQueue::Reset

The cost fields of the slots are left as they are.
================
*/
void ProductionQueue::Reset() {
	// The building pointer is kept, so the queue stays attached to its building.
	busy = false;
	startTime = 0;
	duration = 1;
	currentTime = 0;
	count = 0;
	blocked = 0;
	for ( ProductionItem &item : items ) {
		item.kind = KIND_NONE;
		item.id = -1;
	}
	finished.kind = KIND_NONE;
	finished.id = -1;
}

/*
================
ProductionQueue::AddItem
================
*/
bool ProductionQueue::AddItem( int32_t id, uint32_t kind, uint32_t foodCost, uint32_t oreCost, uint32_t powerCost ) {
	if ( count >= MAX_ITEMS ) {
		return false;
	}
	// A waiting item holds no population yet; StartHeadItem takes it when training begins.
	items[count] = { kind, id, foodCost, oreCost, powerCost };
	count++;
	return true;
}

/*
================
ProductionQueue::RemoveItem

Cancelling the busy head reverts an upgrade; the refund is the caller's.
================
*/
void ProductionQueue::RemoveItem( uint32_t index, int32_t player, bool completed ) {
	( void )player;
	if ( index >= count ) {
		return;
	}
	// Update clears busy before it removes a completed head, so a finished upgrade skips this
	// branch and is not turned back.
	if ( index == 0 && busy ) {
		if ( items[0].kind == KIND_UPGRADE && building != nullptr && building->GetTypeRecord() != nullptr ) {
			// StartHeadItem has already given the building its target type, so its present record
			// names the type to return to.
			const int32_t previous = BuildingTypeValue::UpgradedFrom( *building->GetTypeRecord() );
			if ( BuildingTypeRow( previous ) != nullptr ) {
				g_BuildingManager.ChangeBuilding( building, previous, building->GetOwner(), true );
			}
		}
		busy = false;
		if ( building != nullptr ) {
			const bool transition = building->GetTypeRecord() != nullptr && BuildingTypeValue::TransitionOnStop( *building->GetTypeRecord() );
			building->SetWorkState( Building::WORK_IDLE, !transition );
		}
	}
	if ( completed && building != nullptr ) {
		building->SetWorkState( Building::WORK_IDLE, false );
	}
	// Closes the gap and keeps the order: with 3 items and index 1, slot 2 moves to slot 1, count
	// drops to 2 and slot 2 is marked empty.
	for ( uint32_t i = index; i + 1 < count; i++ ) {
		items[i] = items[i + 1];
	}
	count--;
	items[count].kind = KIND_NONE;
	items[count].id = -1;
}

/*
================
ProductionQueue::Update
================
*/
bool ProductionQueue::Update( uint32_t now, int32_t player ) {
	// Stored before the empty check because StartHeadItem takes its start time from it and
	// GetProgress measures against it.
	currentTime = now;
	if ( count == 0 ) {
		return false;
	}
	// Chosen anew in each call, so switching quick production also affects the item in progress;
	// the stored duration does not change.
	const uint32_t effective = QuickProduction() ? QUICK_DURATION : duration;
	if ( busy ) {
		// With a start at 1000 and a duration of 5000, an update at 6000 still waits and one at
		// 6001 completes the item.
		if ( GameClock::TimeDifference( startTime, now ) > effective ) {
			// Copied before RemoveItem overwrites slot 0, so GetFinishedItem can still hand the
			// item to the caller.
			finished = items[0];
			if ( items[0].kind == KIND_UPGRADE ) {
				FinishUpgrade( player );
			}
			busy = false;
			RemoveItem( 0, player, true );
			// The item that moved up is not started here; that is left to the next Update.
			return true;
		}
		if ( items[0].kind == KIND_UPGRADE && building != nullptr ) {
			building->UpdateUpgradeAnimation();
		}
		return false;
	}
	// StartHeadItem rewrites the flag on each attempt, so the old value is needed to play the
	// notice only on the change from free to blocked, not in every update while the head waits.
	const uint32_t wasBlocked = blocked;
	StartHeadItem( player );
	if ( wasBlocked == 0 && blocked == 1 && building != nullptr && player == g_PlayerManager.GetLocalPlayerSlot() &&
		 g_BuildingServices.playNotice != nullptr ) {
		const SideRecord *side = SideRow( building->GetSide() );
		if ( side != nullptr && SideNoticeValue::ProductionBlocked( *side ) != -1 ) {
			g_BuildingServices.playNotice( SideNoticeValue::ProductionBlocked( *side ) );
		}
	}
	if ( count != 0 && items[0].kind == KIND_UPGRADE && building != nullptr ) {
		building->UpdateUpgradeAnimation();
	}
	return false;
}

/*
================
ProductionQueue::StartHeadItem
================
*/
void ProductionQueue::StartHeadItem( int32_t player ) {
	// Relies on Update for a queue that is not empty and not busy. A blocked head leaves busy
	// false, so the next Update tries again, and the items behind it wait.
	blocked = 0;
	const ProductionItem &head = items[0];
	if ( head.kind == KIND_UNIT ) {
		const UnitTypeRecord *row = ProducedUnitRow( head.id );
		Player				 *p = g_PlayerManager.GetPlayer( player );
		const uint32_t		  population = row != nullptr ? NonNegative( ProducedUnitValue::PopulationCost( *row ) ) : 0u;
		if ( LimitsOn() ) {
			const uint32_t maximum = row != nullptr ? NonNegative( ProducedUnitValue::MaxPerPlayer( *row ) ) : 0u;
			// A negative maximum means no limit. The signed value is tested first because the
			// clamped one would turn it into 0, which any count reaches.
			const bool	   atMaximum = row != nullptr && ProducedUnitValue::MaxPerPlayer( *row ) >= 0 && g_UnitManager.IsInitialised() &&
								   g_UnitManager.CountUnitsOfType( player, head.id ) >= maximum;
			// Without a player, a unit that costs population counts as having no room.
			const bool noRoom = population > 0 && ( p == nullptr || population > p->GetFreePopulation() );
			if ( atMaximum || noRoom ) {
				blocked = 1;
				return;
			}
		}
		duration = row != nullptr ? NonNegative( ProducedUnitValue::TrainingTime( *row ) ) : 0u;
		busy = true;
		startTime = currentTime;
		// Population is taken at the start, also with the limits off, so cancelling the busy head
		// has to give back the same amount.
		if ( p != nullptr ) {
			p->AddPopulation( population );
		}
		if ( building != nullptr ) {
			building->SetWorkState( Building::WORK_TRAINING, false );
		}
	} else if ( head.kind == KIND_TECHNIQUE ) {
		duration = BuildTimeOf( KIND_TECHNIQUE, head.id );
		busy = true;
		startTime = currentTime;
		if ( building != nullptr ) {
			building->SetWorkState( Building::WORK_RESEARCHING, false );
		}
	} else if ( head.kind == KIND_UPGRADE ) {
		duration = BuildTimeOf( KIND_UPGRADE, head.id );
		busy = true;
		startTime = currentTime;
		if ( building != nullptr && building->GetTypeRecord() != nullptr ) {
			// The target comes from the record of the type the building still has. If it names no
			// known type, the building keeps its type while the timer runs on.
			const int32_t target = BuildingTypeValue::UpgradeTarget( *building->GetTypeRecord() );
			if ( BuildingTypeRow( target ) != nullptr ) {
				g_BuildingManager.ChangeBuilding( building, target, building->GetOwner(), true );
			}
		}
	}
}

/*
================
ProductionQueue::FinishUpgrade

The capacity moves from the previous type to the new one; hit points keep their share of the previous base.
================
*/
void ProductionQueue::FinishUpgrade( int32_t player ) {
	if ( building == nullptr || building->GetTypeRecord() == nullptr ) {
		return;
	}
	// The building has had its new type since the upgrade started, so the old one is found through
	// UpgradedFrom.
	const BuildingTypeRecord *now = building->GetTypeRecord();
	const BuildingTypeRecord *previous = BuildingTypeRow( BuildingTypeValue::UpgradedFrom( *now ) );
	Player					 *p = g_PlayerManager.GetPlayer( player );
	if ( p != nullptr ) {
		if ( previous != nullptr ) {
			p->RemovePopulationCapacity( NonNegative( BuildingTypeValue::PopulationCapacity( *previous ) ) );
		}
		p->AddPopulationCapacity( NonNegative( BuildingTypeValue::PopulationCapacity( *now ) ) );
	}
	// A base of 0 leaves the hit points alone and avoids a division by zero.
	const int32_t base = previous != nullptr ? BuildingTypeValue::HitPoints( *previous ) : 0;
	if ( base > 0 ) {
		// With a previous base of 1000, 500 hit points left and a new maximum of 2000, the
		// building ends at 2000 * 0.5 = 1000.
		building->SetHitPoints( building->GetMaxHealth() * ( building->GetHitPoints() / static_cast<float>( base ) ) );
	}
}

/*
================
ProductionQueue::GetProgress
================
*/
float ProductionQueue::GetProgress() const {
	if ( !busy ) {
		return 0.0f;
	}
	// Uses the same effective duration as Update. The time is that of the last Update, so the
	// value stands still between updates; a duration of 0 is divided as 1.
	const uint32_t d = QuickProduction() ? QUICK_DURATION : duration;
	return static_cast<float>( GameClock::TimeDifference( startTime, currentTime ) ) / static_cast<float>( d == 0 ? 1u : d );
}

/*
================
ProductionQueue::GetItemCosts
================
*/
void ProductionQueue::GetItemCosts( uint32_t index, uint32_t &food, uint32_t &ore, uint32_t &power ) const {
	// The bound is the array size, not the count: a slot past the count can still return the costs
	// of an item that left it.
	if ( index >= MAX_ITEMS ) {
		food = ore = power = 0;
		return;
	}
	food = items[index].foodCost;
	ore = items[index].oreCost;
	power = items[index].powerCost;
}

/*
================
ProductionQueue::GetItemBuildTime
================
*/
uint32_t ProductionQueue::GetItemBuildTime( uint32_t index ) const {
	return index < MAX_ITEMS ? BuildTimeOf( items[index].kind, items[index].id ) : 0u;
}

/*
================
ProductionQueue::BuildTimeOf
================
*/
uint32_t ProductionQueue::BuildTimeOf( uint32_t kind, int32_t id ) {
	// Reads the type tables at each call and ignores quick production; an unknown row or a
	// negative time gives 0.
	if ( kind == KIND_UNIT ) {
		const UnitTypeRecord *row = ProducedUnitRow( id );
		return row != nullptr ? NonNegative( ProducedUnitValue::TrainingTime( *row ) ) : 0u;
	}
	if ( kind == KIND_TECHNIQUE ) {
		const TechniqueTypeRecord *row = TechniqueRow( id );
		return row != nullptr ? NonNegative( TechniqueValue::ResearchTime( *row ) ) : 0u;
	}
	if ( kind == KIND_UPGRADE ) {
		const BuildingTypeRecord *row = BuildingTypeRow( id );
		return row != nullptr ? NonNegative( BuildingTypeValue::BuildTime( *row ) ) : 0u;
	}
	return 0;
}

/*
================
ProductionQueue::AddToStateHash
================
*/
void ProductionQueue::AddToStateHash( StateHash &hash ) const {
	hash.AddBool( busy );
	hash.AddU32( startTime );
	hash.AddU32( duration );
	hash.AddU32( count );
	// Only slots below the count go in, because emptied slots keep old costs that would make equal
	// queues hash differently.
	for ( uint32_t i = 0; i < count; i++ ) {
		hash.AddU32( items[i].kind );
		hash.AddI32( items[i].id );
		hash.AddU32( items[i].foodCost );
		hash.AddU32( items[i].oreCost );
		hash.AddU32( items[i].powerCost );
	}
	hash.AddU32( blocked );
}
