/*
 * Decides what a computer player may train or research, what it would cost, and which building
 * does the work. A wish passes through two stages: the request methods test it without the food
 * and ore budget and file it with the owner, or ask the build planner for the buildings it lacks,
 * while TrainUnit and ResearchTechnique test again with the budget, pick a building, charge the
 * cost and queue the item. The cost methods price a unit or technique together with its buildings,
 * and the plan methods do the same against a BuildSchedule that the caller owns. The only state
 * shared between calls is the owner, whose budget, switches and build planner are read afresh, so
 * results hold only for the moment of the call.
 */
#include "ai/AIProductionPlanner.h"

#include <algorithm>

#include "ai/ComputerPlayer.h"
#include "app/GameSetup.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/ProductionQueue.h"
#include "powers/TechniqueManager.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/PlayerManager.h"

namespace {

// These two counts bound the row lookups and the loops in ChooseTechnique; NUM_TECHNIQUES also
// limits how deep the prerequisite walks may go.
constexpr int32_t NUM_UNIT_TYPES = 80;
constexpr int32_t NUM_TECHNIQUES = 69;
constexpr int32_t SIDE1_POPULATION_TYPE = 14;
constexpr int32_t SIDE1_LATER_POPULATION_TYPE = 37;

// An id out of range, -1 included, gives null instead of reaching the database, so callers test
// only the returned row.
const UnitTypeRecord *UnitRow( int32_t type ) {
	return type >= 0 && type < NUM_UNIT_TYPES ? DbRowChecked<UnitTypeRecord>( 24, type ) : nullptr;
}

const TechniqueTypeRecord *TechRow( int32_t t ) {
	return t >= 0 && t < NUM_TECHNIQUES ? DbRowChecked<TechniqueTypeRecord>( 28, t ) : nullptr;
}

// The four building types the unit type needs anywhere (-1 none).
int32_t RequiredBuilding( const UnitTypeRecord &t, int32_t i ) {
	// The index must be 0 to 3; it is not checked here, and the callers loop or write out exactly
	// those four.
	const int32_t b[4] = { t.field9, t.field10, t.field11, t.field12 };
	return b[i];
}

// A nonzero field94 bars the type both from cost estimates (IsObtainable) and from real training
// (CanTrainUnit).
bool IsExcluded( const UnitTypeRecord &t ) {
	return t.field94 != 0;
}

// Buildings are asked for only for a unit of the player's side (another side's buildings are not the player's to
// build; it may still train in those it has).
bool IsOfSide( const UnitTypeRecord &t, int32_t player ) {
	return t.field8 == GetComputerWorld().GetSide( player );
}

// The technique's category for the research choice.
int32_t TechniqueCategory( const TechniqueTypeRecord &t ) {
	return t.field52;
}

// The prerequisite technique (-1 none) and the second required building.
int32_t TechniquePrerequisite( const TechniqueTypeRecord &t ) {
	return t.field3;
}

int32_t SecondRequiredBuilding( const TechniqueTypeRecord &t ) {
	return t.field38;
}

// Left squared because it only serves to compare distances, which needs no root; height is
// ignored.
float DistanceSquared2D( const Q_Vector &a, const Q_Vector &b ) {
	const float dx = a.x - b.x;
	const float dy = a.y - b.y;
	return dx * dx + dy * dy;
}

// Stricter than having room in the queue: one waiting item is enough to rule the building out.
bool IsIdleTrainer( const Building &b ) {
	return !b.IsDestroyed() && !b.IsReleased() && !b.IsUnderConstruction() && !b.IsUpgrading() && !b.IsProducing() &&
		   b.GetQueueLength() == 0;
}

// Released buildings are skipped but destroyed ones are still visited, so a visitor that needs
// live buildings must test IsDestroyed itself. A return inside the visitor ends only that
// building's turn, not the walk. The manager's order decides which building counts as the earlier
// one on a tie.
template <typename Visit>
void ForEachPlayerBuilding( int32_t player, Visit visit ) {
	if ( !g_BuildingManager.IsInitialised() ) {
		return;
	}
	Q_List<Building>::Node *it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuildingOfPlayer( player, &it ); b != nullptr;
		  b = g_BuildingManager.GetNextBuildingOfPlayer( player, &it ) ) {
		if ( !b->IsReleased() ) {
			visit( *b );
		}
	}
}

// The seconds are left out on purpose of the sum, because callers combine them differently:
// GetUnitCost adds them up, GetPlannedUnitCost takes the longest.
void AddCost( BuildCost &to, const BuildCost &c ) {
	to.food += c.food;
	to.ore += c.ore;
	to.population += c.population;
	to.power += c.power;
}

} // namespace

int32_t ComputerSubPlanner::Slot() const {
	return owner != nullptr ? owner->GetPlayerId() : -1;
}

// A unit type listed by several buildings belongs to the lowest building type number, and the
// methods below all start from that one type. Negative ids are refused before the scan so they
// cannot match a slot that holds the same negative value.
int32_t GetTrainingBuildingType( int32_t unitType ) {
	if ( unitType < 0 ) {
		return -1;
	}
	for ( int32_t b = 0; b < ComputerWorld::NUM_BUILDING_TYPES; b++ ) {
		const BuildingTypeRecord *row = DbRowChecked<BuildingTypeRecord>( 25, b );
		if ( row == nullptr ) {
			continue;
		}
		for ( int32_t i = 0; i < 6; i++ ) {
			if ( BuildingTypeValue::TrainedUnit( *row, i ) == unitType ) {
				return b;
			}
		}
	}
	return -1;
}

// ---- units ----

/*
================
AIProductionPlanner::PassesLimit

A limited type with limit index -1: none of the player's and none in production (nor in the plan); 0 or 1 ask
for the building manager's allowance of that category.
================
*/
bool AIProductionPlanner::PassesLimit( int32_t unitType, const BuildSchedule *plan ) const {
	const UnitTypeRecord *row = UnitRow( unitType );
	if ( row == nullptr || !ProducedUnitValue::IsLimited( *row ) ) {
		// Reached for a missing row, which fails, or for a type without a limit, which passes.
		return row != nullptr;
	}
	const int32_t index = ProducedUnitValue::AllowanceCategory( *row );
	if ( index == -1 ) {
		if ( g_UnitManager.CountUnitsOfType( Slot(), unitType ) != 0 ||
			 ( g_BuildingManager.IsInitialised() && g_BuildingManager.CountUnitsInProduction( unitType, Slot() ) != 0 ) ) {
			return false;
		}
		// Units already placed in the plan count as owned, so one plan cannot hold two of such a
		// type. Without a plan only real units and production queues count.
		if ( plan != nullptr ) {
			for ( const ScheduleEntry &e : *plan ) {
				if ( std::find( e.units.begin(), e.units.end(), unitType ) != e.units.end() ) {
					return false;
				}
			}
		}
		return true;
	}
	// An index other than -1, 0 or 1 fails, and so does a building manager that is not
	// initialised.
	return ( index == 0 || index == 1 ) && g_BuildingManager.IsInitialised() && g_BuildingManager.GetUnitAllowance( index, Slot() ) != 0;
}

// Enabled, not left out, trained somewhere, allowed, available and enabled in the game, within its limit.
bool AIProductionPlanner::IsObtainable( int32_t unitType, const BuildSchedule *plan ) const {
	// The order matters: owner and row are tested before the later terms use them. Neither budget
	// nor standing buildings are looked at, so this tells whether the type can be had at all, not
	// whether it can be trained now.
	const UnitTypeRecord *row = UnitRow( unitType );
	return owner != nullptr && row != nullptr && UnitTypeValue::IsEnabledByDefault( *row ) && !IsExcluded( *row ) &&
		   GetTrainingBuildingType( unitType ) != -1 && owner->CanTrainUnitType( unitType ) &&
		   g_UnitManager.IsTypeAvailable( Slot(), unitType ) && g_UnitManager.IsTypeEnabled( unitType ) && PassesLimit( unitType, plan );
}

/*
================
AIProductionPlanner::CanTrainUnit

The seven steps; the power test is made with and without the budget.
================
*/
bool AIProductionPlanner::CanTrainUnit( int32_t unitType, int32_t site, bool checkBudget ) const {
	const UnitTypeRecord *row = UnitRow( unitType );
	// a type no building trains cannot be trained (its request would stay at the head of the queue for ever)
	if ( owner == nullptr || row == nullptr || GetTrainingBuildingType( unitType ) == -1 ) {
		return false;
	}
	const ComputerBudget &budget = owner->GetBudget();
	if ( checkBudget ) {
		// Population is compared net of the room the unit itself brings. A unit that costs 2 and
		// provides 10 needs 2 - 10 = -8, so it passes with 0 free, and even with -5. A unit with
		// no population cost skips the test.
		const int32_t population = ProducedUnitValue::PopulationCost( *row );
		if ( budget.food < ProducedUnitValue::FoodCost( *row ) || budget.ore < ProducedUnitValue::OreCost( *row ) ||
			 ( population > 0 && budget.freePopulation < population - UnitTypeValue::PopulationCapacity( *row ) ) ) {
			return false;
		}
	}
	if ( !UnitTypeValue::IsEnabledByDefault( *row ) || IsExcluded( *row ) ) {
		return false;
	}
	// Lies outside the checkBudget block, so a shortage of power also stops RequestUnit from
	// filing a unit request. If no building is missing either, that call then asks for nothing.
	if ( budget.powerLevels < ProducedUnitValue::PowerCost( *row ) ) {
		return false;
	}
	const ComputerWorld &world = GetComputerWorld();
	const int32_t		 T = GetTrainingBuildingType( unitType );
	if ( T != -1 && !world.HasBuildingOfTypeAtSite( Slot(), T, site ) ) {
		std::vector<int32_t> chain;
		world.GetUpgradeChain( T, chain );
		bool found = false;
		// Starts at 1 because the first entry is T itself, which was just looked for. A building
		// upgraded from T may train the unit in its place, but it too must stand at the site.
		for ( size_t i = 1; i < chain.size() && !found; i++ ) {
			found = world.HasBuildingOfTypeAtSite( Slot(), chain[i], site );
		}
		if ( !found ) {
			return false;
		}
	}
	if ( !owner->CanTrainUnitType( unitType ) ) {
		return false;
	}
	if ( !g_UnitManager.IsTypeAvailable( Slot(), unitType ) || !g_UnitManager.IsTypeEnabled( unitType ) || !PassesLimit( unitType, nullptr ) ) {
		return false;
	}
	// Unlike the training building, these may stand at any site of the player.
	for ( int32_t i = 0; i < 4; i++ ) {
		const int32_t b = RequiredBuilding( *row, i );
		if ( b != -1 && !world.PlayerHasBuildingOfType( Slot(), b ) ) {
			return false;
		}
	}
	return true;
}

/*
================
AIProductionPlanner::RequestUnit

Trainable without the budget: a unit request. Otherwise the missing buildings at priority + 1 (reason 5): the
training building at the site, then each required building at the main base.
================
*/
void AIProductionPlanner::RequestUnit( int32_t unitType, int32_t site, const Q_Vector &position, float priority, int32_t reason,
									   int32_t tag, int32_t link ) {
	const UnitTypeRecord *row = UnitRow( unitType );
	if ( owner == nullptr || row == nullptr || !owner->GetSwitch( SWITCH_TRAINING ) ) {
		return;
	}
	// The budget is left out so that a unit the player cannot yet pay for still gets its request;
	// TrainUnit applies the budget when the unit is to be queued.
	if ( CanTrainUnit( unitType, site, false ) ) {
		owner->AddUnitRequest( unitType, priority, site, position, reason, tag, link );
		return;
	}
	if ( !IsOfSide( *row, Slot() ) ) {
		return;
	}
	const ComputerWorld &world = GetComputerWorld();
	const int32_t		 T = GetTrainingBuildingType( unitType );
	// The training building is asked for at the wanted site and position, since CanTrainUnit looks
	// for it there; the required buildings below count anywhere and go to the start position.
	if ( T != -1 && !world.HasBuildingOfTypeAtSite( Slot(), T, site ) ) {
		owner->GetBuildPlanner().RequestBuilding( T, site, position, priority + 1.0f, 5, -1, 0 );
	}
	for ( int32_t i = 0; i < 4; i++ ) {
		const int32_t b = RequiredBuilding( *row, i );
		if ( b != -1 && !world.PlayerHasBuildingOfType( Slot(), b ) ) {
			owner->GetBuildPlanner().RequestBuilding( b, -1, owner->GetStartPosition(), priority + 1.0f, 5, -1, 0 );
		}
	}
}

bool AIProductionPlanner::GetUnitCost( int32_t unitType, BuildCost &out, bool prerequisites ) const {
	// Cleared first, and again on a later failure, so a false result leaves a zero cost and never
	// a partial sum.
	out = BuildCost();
	const UnitTypeRecord *row = UnitRow( unitType );
	if ( row == nullptr || !IsObtainable( unitType, nullptr ) ) {
		return false;
	}
	out.food = ProducedUnitValue::FoodCost( *row );
	out.ore = ProducedUnitValue::OreCost( *row );
	out.power = ProducedUnitValue::PowerCost( *row );
	// Can be negative for a unit that brings more room than it takes.
	out.population = ProducedUnitValue::PopulationCost( *row ) - UnitTypeValue::PopulationCapacity( *row );
	// Training time is in milliseconds: 25000 becomes 25 seconds.
	out.seconds = static_cast<float>( ProducedUnitValue::TrainingTime( *row ) ) * 0.001f;
	const int32_t types[5] = { GetTrainingBuildingType( unitType ), RequiredBuilding( *row, 0 ), RequiredBuilding( *row, 1 ),
							   RequiredBuilding( *row, 2 ), RequiredBuilding( *row, 3 ) };
	// The building times are added one after another, as if nothing were built side by side. With
	// 20 seconds of training and buildings of 30 and 45 seconds the result is 95;
	// GetPlannedUnitCost counts only the longest of them.
	for ( int32_t b : types ) {
		if ( b == -1 ) {
			continue;
		}
		BuildCost c;
		if ( !owner->GetBuildPlanner().GetBuildCost( b, c, prerequisites ) ) {
			out = BuildCost();
			return false;
		}
		AddCost( out, c );
		out.seconds += c.seconds;
	}
	return true;
}

bool AIProductionPlanner::CanAffordUnit( int32_t unitType, bool *enoughOre, bool *enoughFood ) const {
	// No unit counts as affordable. Here, and when the cost cannot be found, the two flags are not
	// written, so a caller that reads them must set them beforehand.
	if ( unitType == -1 ) {
		return true;
	}
	BuildCost cost;
	if ( !GetUnitCost( unitType, cost, false ) ) {
		return false;
	}
	// Measured against the player's stock, not the budget that CanTrainUnit uses. Only food and
	// ore decide; power, population and time are ignored.
	ComputerStock stock;
	GetComputerWorld().GetStock( Slot(), stock );
	const bool food = stock.food >= cost.food;
	const bool ore = stock.ore >= cost.ore;
	if ( enoughFood != nullptr ) {
		*enoughFood = food;
	}
	if ( enoughOre != nullptr ) {
		*enoughOre = ore;
	}
	return food && ore;
}

/*
================
AIProductionPlanner::FindTrainingBuilding

The idle buildings of the training type at the site, then of each later type of its upgrade chain at any site;
the nearest in x and y, the earlier on a tie.
================
*/
Building *AIProductionPlanner::FindTrainingBuilding( int32_t unitType, int32_t site, const Q_Vector &position ) const {
	const int32_t T = GetTrainingBuildingType( unitType );
	if ( owner == nullptr || T == -1 ) {
		return nullptr;
	}
	std::vector<int32_t> chain;
	GetComputerWorld().GetUpgradeChain( T, chain );
	Building *best = nullptr;
	float	  bestDistance = 0.0f;
	// The best building is carried across the whole chain, so a nearer upgraded building beats a
	// farther one of the basic type. The site is compared only for the first entry, T itself.
	for ( size_t i = 0; i < chain.size(); i++ ) {
		ForEachPlayerBuilding( Slot(), [&]( Building &b ) {
			if ( b.GetType() != chain[i] || ( i == 0 && b.plannerTag != site ) || !IsIdleTrainer( b ) ) {
				return;
			}
			const float d = DistanceSquared2D( b.position, position );
			// Strictly less, so on equal distance the building found first stays; this keeps the
			// choice repeatable.
			if ( best == nullptr || d < bestDistance ) {
				best = &b;
				bestDistance = d;
			}
		} );
	}
	return best;
}

bool AIProductionPlanner::TrainUnit( int32_t unitType, int32_t site, const Q_Vector &position ) {
	// All refusals come before the charge below, because nothing in this method gives resources
	// back.
	if ( owner == nullptr || !owner->GetSwitch( SWITCH_TRAINING ) || !CanTrainUnit( unitType, site, true ) ) {
		return false;
	}
	Building *b = FindTrainingBuilding( unitType, site, position );
	if ( b == nullptr || b->GetQueueLength() >= ProductionQueue::MAX_ITEMS ) {
		return false;
	}
	// The cost is charged first, and the same three amounts are then handed to the queue along
	// with the item.
	uint32_t food = 0, ore = 0, power = 0;
	b->ChargeProductionCost( unitType, ProductionQueue::KIND_UNIT, food, ore, power );
	return b->Enqueue( ProductionQueue::KIND_UNIT, unitType, food, ore, power );
}

namespace {

// Each queued item of the kind, the busy head left out; visit (id).
template <typename Visit>
void ForEachQueuedItem( int32_t player, uint32_t kind, Visit visit ) {
	ForEachPlayerBuilding( player, [&]( Building &b ) {
		if ( b.IsDestroyed() ) {
			return;
		}
		// Item 0 is skipped only while it is being produced. With three items and the first in
		// training, items 1 and 2 are visited; if production has not begun, all three are.
		for ( uint32_t i = b.IsProducing() ? 1u : 0u; i < b.GetQueueLength(); i++ ) {
			if ( b.GetQueueItemKind( i ) == kind ) {
				visit( b.GetQueueItemType( i ) );
			}
		}
	} );
}

} // namespace

// The game charges food, ore and power when an item is queued, so the stock has paid them already: only the
// population of the units waiting behind the one in training is still owed.
void AIProductionPlanner::SubtractQueuedUnits( int32_t &, int32_t &, int32_t &population, int32_t & ) const {
	// Takes off the full population cost, without the room a unit may bring. With 4 free and two
	// waiting units of 2 and 3 the result is -1, so the value may fall below zero.
	ForEachQueuedItem( Slot(), ProductionQueue::KIND_UNIT, [&]( int32_t type ) {
		const UnitTypeRecord *row = UnitRow( type );
		if ( row != nullptr ) {
			population -= ProducedUnitValue::PopulationCost( *row );
		}
	} );
}

// Queued techniques are paid for at queue time: nothing is owed.
void AIProductionPlanner::SubtractQueuedTechniques( int32_t &, int32_t &, int32_t &, int32_t & ) const {}

/*
================
AIProductionPlanner::RequestPopulationCapacity

Below the game's limit and within the margin (3, or 7 from 10 used): side 1 asks for a type 14 building (type 37
once it has three of type 14), side 2 for a warpost unit when none is in production.
================
*/
bool AIProductionPlanner::WantsPopulationRoom( int64_t used, int64_t capacity, int64_t limit ) {
	// With 9 used the margin is 3: a capacity of 12 asks for room, 13 does not. With 10 used it is
	// 7: 17 asks, 18 does not. Once capacity reaches the limit the answer is no, even when every
	// place is taken. Signed 64-bit values let capacity - used go negative instead of wrapping.
	const int64_t margin = used >= 10 ? 7 : 3;
	return capacity < limit && ( used > capacity || capacity - used <= margin );
}

void AIProductionPlanner::RequestPopulationCapacity() {
	const Player *p = owner != nullptr ? g_PlayerManager.GetPlayer( Slot() ) : nullptr;
	if ( p == nullptr ) {
		return;
	}
	if ( !WantsPopulationRoom( p->populationUsed, p->populationCapacity, g_PlayerConstants.populationLimit ) ) {
		return;
	}
	// A side other than 1 or 2 gets no request at all.
	const int32_t side = GetComputerWorld().GetSide( Slot() );
	if ( side == 1 ) {
		uint32_t n = 0;
		// Buildings still under construction count too, so the change to the later type comes when
		// the third is begun, not when it is finished.
		ForEachPlayerBuilding( Slot(), [&]( Building &b ) { n += b.GetType() == SIDE1_POPULATION_TYPE && !b.IsDestroyed() ? 1u : 0u; } );
		const int32_t	type = n > 2 ? SIDE1_LATER_POPULATION_TYPE : SIDE1_POPULATION_TYPE;
		// The build planner asks only for types the player has none of, which would stop at the first house: one
		// more is asked for directly while none is being placed or built.
		AIBuildPlanner &planner = owner->GetBuildPlanner();
		if ( GetComputerWorld().CountBuildingsIncludingUpgrades( Slot(), type ) > 0 && owner->GetSwitch( SWITCH_BUILDING ) ) {
			// The builder count keeps repeated calls from asking for another while one is on its
			// way. CanBuildNow is asked without the budget, so a lack of stock does not hold back
			// the request.
			if ( owner->GetBaseManager().CountBuildersForType( type ) == 0 && planner.CanBuildNow( type, -1, false ) ) {
				owner->AddBuildingRequest( type, 90.0f, -1, owner->GetStartPosition(), 2, -1, 0 );
			}
		} else {
			planner.RequestBuilding( type, -1, owner->GetStartPosition(), 90.0f, 2, -1, 0 );
		}
	} else if ( side == 2 ) {
		// An uninitialised building manager counts as having none in production.
		if ( !g_BuildingManager.IsInitialised() || g_BuildingManager.CountUnitsInProduction( WARPOST_UNIT_TYPE, Slot() ) == 0 ) {
			RequestUnit( WARPOST_UNIT_TYPE, -1, owner->GetStartPosition(), 90.0f, 2, -1, -1 );
		}
	}
}

// Only the population step runs here; other units come in through RequestUnit and TrainUnit.
void AIProductionPlanner::UpdateTraining( uint32_t ) {
	RequestPopulationCapacity();
}

// ---- plans ----

/*
================
AIProductionPlanner::GetPlannedUnitCost

As GetUnitCost over the plan: the unit's own costs plus the plan-aware costs of its buildings, the seconds its
training time plus the longest building time plus the plan's wait for a free training building.
================
*/
bool AIProductionPlanner::GetPlannedUnitCost( int32_t unitType, const BuildSchedule &plan, BuildCost &out, bool prerequisites ) const {
	out = BuildCost();
	const UnitTypeRecord *row = UnitRow( unitType );
	// The plan is passed on so that a limited type already in it is refused. A true result also
	// means the owner is set, which the calls below rely on.
	if ( row == nullptr || !IsObtainable( unitType, &plan ) ) {
		return false;
	}
	out.food = ProducedUnitValue::FoodCost( *row );
	out.ore = ProducedUnitValue::OreCost( *row );
	out.power = ProducedUnitValue::PowerCost( *row );
	out.population = ProducedUnitValue::PopulationCost( *row ) - UnitTypeValue::PopulationCapacity( *row );
	const int32_t T = GetTrainingBuildingType( unitType );
	const int32_t types[5] = { T, RequiredBuilding( *row, 0 ), RequiredBuilding( *row, 1 ), RequiredBuilding( *row, 2 ),
							   RequiredBuilding( *row, 3 ) };
	float		  longest = 0.0f;
	for ( int32_t b : types ) {
		if ( b == -1 ) {
			continue;
		}
		BuildCost c;
		if ( !owner->GetBuildPlanner().EstimateBuild( b, plan, c, prerequisites ) ) {
			out = BuildCost();
			return false;
		}
		AddCost( out, c );
		// Buildings are taken to go up side by side, so only the slowest delays the unit.
		longest = std::max( longest, c.seconds );
	}
	out.seconds = static_cast<float>( ProducedUnitValue::TrainingTime( *row ) ) * 0.001f + longest;
	// NO_TIME means the plan gives no such time, and no wait is added. With 20 seconds of
	// training, a longest building time of 45 and a wait of 10000 milliseconds the total is 20 +
	// 45 + 10 = 75 seconds.
	const uint32_t wait = owner->GetBuildPlanner().GetEarliestFreeTimeWithUpgrades( T, plan );
	if ( wait != AIBuildPlanner::NO_TIME ) {
		out.seconds += static_cast<float>( wait ) * 0.001f;
	}
	return true;
}

// Picks the available entry that is free soonest across the upgrade chain; on a tie the earlier
// type in the chain wins, then the earlier entry. The result points into the caller's plan, so
// changes through it alter the plan.
ScheduleEntry *AIProductionPlanner::FindPlannedTrainingBuilding( int32_t buildingType, BuildSchedule &plan ) const {
	std::vector<int32_t> chain;
	GetComputerWorld().GetUpgradeChain( buildingType, chain );
	ScheduleEntry *best = nullptr;
	for ( int32_t t : chain ) {
		for ( ScheduleEntry &e : plan ) {
			if ( e.type == t && e.available && ( best == nullptr || e.freeTime < best->freeTime ) ) {
				best = &e;
			}
		}
	}
	return best;
}

/*
================
AIProductionPlanner::PlanUnit

The training building and each required building planned when the plan has none of their chain; the unit goes
to the usable entry with the least planned training time. No usable entry: false.
================
*/
bool AIProductionPlanner::PlanUnit( int32_t unitType, BuildSchedule &plan ) const {
	const UnitTypeRecord *row = UnitRow( unitType );
	const int32_t		  T = GetTrainingBuildingType( unitType );
	if ( owner == nullptr || row == nullptr || T == -1 ) {
		return false;
	}
	const AIBuildPlanner &planner = owner->GetBuildPlanner();
	const int32_t		  types[5] = { T, RequiredBuilding( *row, 0 ), RequiredBuilding( *row, 1 ), RequiredBuilding( *row, 2 ),
									   RequiredBuilding( *row, 3 ) };
	// Buildings scheduled before a later one fails are not taken out again, so after a false
	// result the caller must not treat the plan as unchanged.
	for ( int32_t b : types ) {
		if ( b != -1 && !planner.IsScheduledWithUpgrades( b, plan ) && !planner.ScheduleBuilding( b, plan ) ) {
			return false;
		}
	}
	// Looked up only after the loop, so that a training building just scheduled can be chosen.
	ScheduleEntry *entry = FindPlannedTrainingBuilding( T, plan );
	if ( entry == nullptr ) {
		return false;
	}
	entry->spare++;
	// PassesLimit searches this list, so recording the unit is what keeps a second one of a
	// limited type out of the plan. The longer freeTime steers the next unit to another entry if
	// that one is free sooner.
	entry->units.push_back( unitType );
	// A negative training time counts as 0; cast to unsigned it would otherwise become a huge
	// delay.
	entry->freeTime += static_cast<uint32_t>( std::max( 0, ProducedUnitValue::TrainingTime( *row ) ) );
	return true;
}

// ---- techniques ----

uint32_t AIProductionPlanner::CountQueuedResearch( int32_t technique ) const {
	// Counts from item 0, so research in progress is included, unlike in ForEachQueuedItem.
	// Callers use this to avoid asking for the same technique twice.
	uint32_t n = 0;
	ForEachPlayerBuilding( Slot(), [&]( Building &b ) {
		for ( uint32_t i = 0; i < b.GetQueueLength(); i++ ) {
			n += b.GetQueueItemKind( i ) == ProductionQueue::KIND_TECHNIQUE && b.GetQueueItemType( i ) == technique ? 1u : 0u;
		}
	} );
	return n;
}

uint32_t AIProductionPlanner::CountQueuedTechniqueItems() const {
	uint32_t n = 0;
	ForEachPlayerBuilding( Slot(), [&]( Building &b ) {
		for ( uint32_t i = 0; i < b.GetQueueLength(); i++ ) {
			n += b.GetQueueItemKind( i ) == ProductionQueue::KIND_TECHNIQUE ? 1u : 0u;
		}
	} );
	return n;
}

bool AIProductionPlanner::CanResearchTechnique( int32_t technique, bool checkBudget ) const {
	const TechniqueTypeRecord *row = TechRow( technique );
	const Player			  *p = owner != nullptr ? g_PlayerManager.GetPlayer( Slot() ) : nullptr;
	if ( row == nullptr || p == nullptr ) {
		return false;
	}
	const ComputerBudget &budget = owner->GetBudget();
	// Only food and ore depend on checkBudget; the power test after it applies to requests as
	// well.
	if ( checkBudget && ( budget.food < TechniqueValue::FoodCost( *row ) || budget.ore < TechniqueValue::OreCost( *row ) ) ) {
		return false;
	}
	if ( budget.powerLevels < TechniqueValue::PowerCost( *row ) ) {
		return false;
	}
	const ComputerWorld &world = GetComputerWorld();
	const int32_t		 research = TechniqueValue::ResearchBuilding( *row );
	const int32_t		 second = SecondRequiredBuilding( *row );
	// A building id of -1 means no such requirement. A technique without a research building can
	// pass here, but FindResearchBuilding then gives null and ResearchTechnique refuses it.
	return ( research == -1 || world.PlayerHasBuildingOfType( Slot(), research ) ) && !p->HasTechnique( static_cast<uint32_t>( technique ) ) &&
		   CountQueuedResearch( technique ) == 0 && ( second == -1 || world.PlayerHasBuildingOfType( Slot(), second ) );
}

bool AIProductionPlanner::TechniqueCostWalk( int32_t technique, BuildCost &out, bool prerequisites, int32_t depth ) const {
	const TechniqueTypeRecord *row = TechRow( technique );
	const Player			  *p = owner != nullptr ? g_PlayerManager.GetPlayer( Slot() ) : nullptr;
	// A technique already had or queued has no cost to give, so this is false rather than zero.
	// The depth bound ends the recursion should the prerequisites form a loop, as a chain of
	// distinct techniques cannot be that long.
	if ( row == nullptr || p == nullptr || depth > NUM_TECHNIQUES || p->HasTechnique( static_cast<uint32_t>( technique ) ) ||
		 CountQueuedResearch( technique ) != 0 ) {
		return false;
	}
	out.food += TechniqueValue::FoodCost( *row );
	out.ore += TechniqueValue::OreCost( *row );
	out.power += TechniqueValue::PowerCost( *row );
	out.seconds += static_cast<float>( TechniqueValue::ResearchTime( *row ) ) * 0.001f;
	const int32_t buildings[2] = { TechniqueValue::ResearchBuilding( *row ), SecondRequiredBuilding( *row ) };
	if ( buildings[0] == -1 ) {
		return false;
	}
	for ( int32_t b : buildings ) {
		if ( b == -1 ) {
			continue;
		}
		BuildCost c;
		if ( !owner->GetBuildPlanner().GetBuildCost( b, c, prerequisites ) ) {
			return false;
		}
		AddCost( out, c );
		out.seconds += c.seconds;
	}
	const int32_t before = TechniquePrerequisite( *row );
	// A prerequisite that is had or queued adds nothing and ends the walk with success. Otherwise
	// its costs are added to the same sum, and if they cannot be found the whole walk fails.
	if ( before != -1 && !p->HasTechnique( static_cast<uint32_t>( before ) ) && CountQueuedResearch( before ) == 0 ) {
		return TechniqueCostWalk( before, out, prerequisites, depth + 1 );
	}
	return true;
}

bool AIProductionPlanner::GetTechniqueCost( int32_t technique, BuildCost &out, bool prerequisites ) const {
	// The walk only adds to the sum, so it must start from zero; it is cleared again on failure
	// because the walk may have added some costs before giving up.
	out = BuildCost();
	if ( !TechniqueCostWalk( technique, out, prerequisites, 0 ) ) {
		out = BuildCost();
		return false;
	}
	return true;
}

void AIProductionPlanner::RequestTechniqueWalk( int32_t technique, float priority, int32_t reason, int32_t extra1, int32_t extra2,
												int32_t depth ) {
	const TechniqueTypeRecord *row = TechRow( technique );
	const Player			  *p = owner != nullptr ? g_PlayerManager.GetPlayer( Slot() ) : nullptr;
	if ( row == nullptr || p == nullptr || depth > NUM_TECHNIQUES || CountQueuedResearch( technique ) != 0 ) {
		return;
	}
	// A technique that can be researched now ends the walk; missing food or ore does not matter at
	// this point.
	if ( CanResearchTechnique( technique, false ) ) {
		owner->AddTechniqueRequest( technique, priority, reason, extra1, extra2 );
		return;
	}
	const ComputerWorld &world = GetComputerWorld();
	const int32_t		 research = TechniqueValue::ResearchBuilding( *row );
	const int32_t		 second = SecondRequiredBuilding( *row );
	// These building requests keep the technique's own priority, where RequestUnit raises its by
	// 1. The two reasons, 7 and 6, tell the research building from the second one.
	if ( research != -1 && !world.PlayerHasBuildingOfType( Slot(), research ) ) {
		owner->GetBuildPlanner().RequestBuilding( research, -1, owner->GetStartPosition(), priority, 7, -1, 0 );
	}
	if ( second != -1 && !world.PlayerHasBuildingOfType( Slot(), second ) ) {
		owner->GetBuildPlanner().RequestBuilding( second, -1, owner->GetStartPosition(), priority, 6, -1, 0 );
	}
	const int32_t before = TechniquePrerequisite( *row );
	// The prerequisite is requested in the same call, with the same priority and reason, down to
	// the first technique that can be researched or is already queued.
	if ( before != -1 && !p->HasTechnique( static_cast<uint32_t>( before ) ) ) {
		RequestTechniqueWalk( before, priority, reason, extra1, extra2, depth + 1 );
	}
}

void AIProductionPlanner::RequestTechnique( int32_t technique, float priority, int32_t reason, int32_t extra1, int32_t extra2 ) {
	RequestTechniqueWalk( technique, priority, reason, extra1, extra2, 0 );
}

/*
================
AIProductionPlanner::FindResearchBuilding

Live buildings of the research type and its upgrade chain, not in construction or upgrade; the least queued
time, the earlier on a tie.
================
*/
Building *AIProductionPlanner::FindResearchBuilding( int32_t technique ) const {
	const TechniqueTypeRecord *row = TechRow( technique );
	if ( row == nullptr || TechniqueValue::ResearchBuilding( *row ) == -1 ) {
		return nullptr;
	}
	std::vector<int32_t> chain;
	GetComputerWorld().GetUpgradeChain( TechniqueValue::ResearchBuilding( *row ), chain );
	Building *best = nullptr;
	uint64_t  bestTime = 0;
	for ( int32_t t : chain ) {
		ForEachPlayerBuilding( Slot(), [&]( Building &b ) {
			if ( b.GetType() != t || b.IsDestroyed() || b.IsUnderConstruction() || b.IsUpgrading() ) {
				return;
			}
			// Sums the full time of each item, the one in progress included, whatever part of it
			// is already done. A building with items of 30 and 20 seconds (50) loses to one with a
			// single item of 40.
			uint64_t time = 0;
			for ( uint32_t i = 0; i < b.GetQueueLength(); i++ ) {
				time += ProductionQueue::BuildTimeOf( b.GetQueueItemKind( i ), b.GetQueueItemType( i ) );
			}
			if ( best == nullptr || time < bestTime ) {
				best = &b;
				bestTime = time;
			}
		} );
	}
	return best;
}

bool AIProductionPlanner::ResearchTechnique( int32_t technique ) {
	// As in TrainUnit, every test comes before the charge. No switch is read here.
	if ( !CanResearchTechnique( technique, true ) ) {
		return false;
	}
	Building *b = FindResearchBuilding( technique );
	if ( b == nullptr || b->GetQueueLength() >= ProductionQueue::MAX_ITEMS ) {
		return false;
	}
	uint32_t food = 0, ore = 0, power = 0;
	b->ChargeProductionCost( technique, ProductionQueue::KIND_TECHNIQUE, food, ore, power );
	return b->Enqueue( ProductionQueue::KIND_TECHNIQUE, technique, food, ore, power );
}

bool AIProductionPlanner::IsResearchAllowed() const {
	// One queued technique anywhere among the player's buildings blocks the next choice, so the
	// planner's own research goes one at a time.
	if ( owner == nullptr || CountQueuedTechniqueItems() > 0 ) {
		return false;
	}
	// Match type 2 allows research from the start; otherwise three war parties must have been
	// launched first.
	return g_GameSetup.matchType == 2 || owner->GetWarParties().GetLaunchedCount() >= 3;
}

float AIProductionPlanner::CostFactor( float food, float ore, float power, float seconds, float maxFood, float maxOre, float maxPower,
									   float maxSeconds ) {
	// A largest value of 0 gives ratio 1, which avoids dividing by zero. Example: food 50 of 100,
	// ore 100 of 100, power with largest 0 and 30 of 60 seconds give 0.5, 1, 1 and 0.5, average
	// 0.75, so the factor is 0.25 * 0.3 + 0.85 = 0.925.
	auto		ratio = []( float v, float most ) { return most == 0.0f ? 1.0f : std::min( std::max( v / most, 0.0f ), 1.0f ); };
	const float average = std::min(
		std::max( ( ratio( food, maxFood ) + ratio( ore, maxOre ) + ratio( power, maxPower ) + ratio( seconds, maxSeconds ) ) * 0.25f, 0.0f ), 1.0f );
	return ( 1.0f - average ) * 0.3f + 0.85f;
}

float AIProductionPlanner::CategoryScore( int32_t category ) {
	// Indexed by category: 5 scores highest with 1.0 and 3 lowest with 0.05. Changing the order of
	// the entries changes what is researched first.
	static const float scores[11] = { 0.9f, 0.3f, 0.1f, 0.05f, 0.7f, 1.0f, 0.8f, 0.5f, 0.4f, 0.6f, 0.2f };
	return category >= 0 && category <= 10 ? scores[category] : 0.0f;
}

/*
================
AIProductionPlanner::ChooseTechnique

The side's techniques not had nor queued whose cost is known; score by category, the affected types (at most
10, 0.01 each) and the cost against the dearest candidate (0.85 to 1.15 times). The highest score, the earlier
on a tie.
================
*/
int32_t AIProductionPlanner::ChooseTechnique() const {
	const Player *p = owner != nullptr ? g_PlayerManager.GetPlayer( Slot() ) : nullptr;
	if ( p == nullptr ) {
		return -1;
	}
	struct Candidate {
		int32_t	  technique;
		float	  score;
		BuildCost cost;
	};
	std::vector<Candidate> candidates;
	const int32_t		   side = GetComputerWorld().GetSide( Slot() );
	for ( int32_t t = 0; t < NUM_TECHNIQUES; t++ ) {
		const TechniqueTypeRecord  *row = TechRow( t );
		const int32_t				research = row != nullptr ? TechniqueValue::ResearchBuilding( *row ) : -1;
		const ComputerBuildingType *rb = GetComputerWorld().GetBuildingType( research );
		// A technique belongs to the side of its research building, so one whose building type is
		// not found is left out.
		if ( row == nullptr || rb == nullptr || rb->side != side || p->HasTechnique( static_cast<uint32_t>( t ) ) || CountQueuedResearch( t ) > 0 ) {
			continue;
		}
		Candidate c{ t, CategoryScore( TechniqueCategory( *row ) ), BuildCost() };
		// Also drops techniques whose buildings or prerequisites cannot be priced, so each
		// candidate has a full cost for the comparison below.
		if ( !GetTechniqueCost( t, c.cost, false ) ) {
			continue;
		}
		// Counts unit and building types of the player's side that the technique applies to. With
		// 14 of them the cap of 10 gives 0.1, so a category score of 0.7 becomes 0.8.
		int32_t affected = 0;
		for ( int32_t u = 0; u < NUM_UNIT_TYPES; u++ ) {
			const UnitTypeRecord *ur = UnitRow( u );
			affected += ur != nullptr && ur->field8 == side && TechniqueManager::AppliesToUnitType( u, t ) ? 1 : 0;
		}
		for ( int32_t b = 0; b < ComputerWorld::NUM_BUILDING_TYPES; b++ ) {
			const ComputerBuildingType *br = GetComputerWorld().GetBuildingType( b );
			affected += br != nullptr && br->side == side && TechniqueManager::AppliesToBuildingType( b, t ) ? 1 : 0;
		}
		c.score += 0.01f * static_cast<float>( std::min( 10, affected ) );
		candidates.push_back( c );
	}
	if ( candidates.empty() ) {
		return -1;
	}
	// The largest costs must be known before any candidate is scaled, hence two passes over the
	// list.
	float maxFood = 0.0f, maxOre = 0.0f, maxPower = 0.0f, maxSeconds = 0.0f;
	for ( const Candidate &c : candidates ) {
		maxFood = std::max( maxFood, static_cast<float>( c.cost.food ) );
		maxOre = std::max( maxOre, static_cast<float>( c.cost.ore ) );
		maxPower = std::max( maxPower, static_cast<float>( c.cost.power ) );
		maxSeconds = std::max( maxSeconds, c.cost.seconds );
	}
	const Candidate *best = nullptr;
	for ( Candidate &c : candidates ) {
		// Scaled in place before the comparison, so the best so far is always held with its final
		// score. A score of 0.8 with factor 0.925 ends as 0.74.
		c.score *= CostFactor( static_cast<float>( c.cost.food ), static_cast<float>( c.cost.ore ), static_cast<float>( c.cost.power ), c.cost.seconds,
							   maxFood, maxOre, maxPower, maxSeconds );
		if ( best == nullptr || c.score > best->score ) {
			best = &c;
		}
	}
	// The list is not empty here and the first candidate is always taken, so best is set.
	return best->technique;
}

void AIProductionPlanner::UpdateResearch( uint32_t ) {
	// Once the technique stands in a queue, IsResearchAllowed turns false and no new choice is
	// made until the queues hold no technique.
	if ( IsResearchAllowed() ) {
		const int32_t t = ChooseTechnique();
		if ( t != -1 ) {
			RequestTechnique( t, 40.0f, 3, -1, 0 );
		}
	}
}
