/*
 * Decides whether a player may train, research, build or upgrade, and reports what is lacking.
 * Each test first resolves the player and the type's row, then checks costs, then any count or
 * population limits, and last the required buildings. The Can functions stop at the first failure,
 * while the shortfall functions go through their checks and fill in each field. Both kinds share
 * the cost and building helpers, and a rule changed in one has to be changed in its counterpart
 * too. Nothing is spent or reserved here.
 */
#include "buildings/ProductionRequirements.h"

#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "buildings/BuildingTypeFields.h"
#include "database/MapTypeRecords.h"
#include "database/RulesRecords.h"
#include "database/UnitTypeRecord.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

namespace {

// These bounds are checked before a table or the player manager is asked, so an out-of-range
// number ends as a null pointer and a refusal.
constexpr int32_t NUM_PLAYERS = 10;
constexpr int32_t NUM_UNIT_TYPES = 80;
constexpr int32_t NUM_TECHNIQUES = 69;

// The three building types a unit type needs (table 24; -1 none).
int32_t UnitRequiredBuilding( const UnitTypeRecord &t, int32_t i ) {
	// Any index other than 0 or 1 reads the third entry; FirstMissingBuilding passes only 0 to 2.
	return i == 0 ? t.field41 : ( i == 1 ? t.field42 : t.field43 );
}

// The three building types a building type needs (table 25; -1 none).
int32_t BuildingRequiredBuilding( const BuildingTypeRecord &t, int32_t i ) {
	return i == 0 ? t.field53 : ( i == 1 ? t.field54 : t.field55 );
}

// The technique's required building (table 28; -1 none).
int32_t TechniqueRequiredBuilding( const TechniqueTypeRecord &t ) {
	return t.field38;
}

// A negative cost in a row counts as free instead of wrapping to a huge unsigned number.
uint32_t Cost( int32_t v ) {
	return v > 0 ? static_cast<uint32_t>( v ) : 0u;
}

const Player *PlayerOf( int32_t player ) {
	return player >= 0 && player < NUM_PLAYERS ? g_PlayerManager.GetPlayer( player ) : nullptr;
}

// All three stocks must suffice together; with costs switched off the amounts are not looked at.
bool Affords( const Player &p, uint32_t food, uint32_t ore, uint32_t power ) {
	return !g_PlayerManager.AreCostsEnabled() || ( p.food >= food && p.ore >= ore && p.powerLevels >= power );
}

// The first of up to three required types in order that the player owns no building of; the first -1 ends the
// list. -1 when it owns them all.
template <class Row>
int32_t FirstMissingBuilding( const Row &row, int32_t player, int32_t ( *required )( const Row &, int32_t ) ) {
	// A list of 4, -1, 7 asks only for type 4, since the -1 ends it before 7 is read. With 4, 7, 9
	// and only 4 owned, the result is 7.
	for ( int32_t i = 0; i < 3; i++ ) {
		const int32_t b = required( row, i );
		if ( b == -1 ) {
			return -1;
		}
		if ( !g_BuildingManager.PlayerHasBuildingOfType( player, b ) ) {
			return b;
		}
	}
	return -1;
}

// The callers name Row explicitly and pass the matching accessor, so one loop serves both unit and
// building rows.
template <class Row>
bool OwnsRequired( const Row &row, int32_t player, int32_t ( *required )( const Row &, int32_t ) ) {
	return FirstMissingBuilding<Row>( row, player, required ) == -1;
}

// A technique's costs for the player: the row's, after the player's cost factor where the game gives one.
void TechniqueCosts( const TechniqueTypeRecord &row, int32_t technique, int32_t player, uint32_t &food, uint32_t &ore, uint32_t &power ) {
	// The row's costs are filled in first, so they stand when no service is set.
	food = Cost( TechniqueValue::FoodCost( row ) );
	ore = Cost( TechniqueValue::OreCost( row ) );
	power = Cost( TechniqueValue::PowerCost( row ) );
	if ( g_BuildingServices.getTechniqueCost != nullptr ) {
		g_BuildingServices.getTechniqueCost( technique, player, food, ore, power );
	}
}

} // namespace

// An unknown or out-of-range type counts as not unique.
bool IsUniqueUnitType( int32_t unitType ) {
	const UnitTypeRecord *row = unitType >= 0 && unitType < NUM_UNIT_TYPES ? ProducedUnitRow( unitType ) : nullptr;
	return row != nullptr && ProducedUnitValue::IsLimited( *row );
}

/*
================
CanTrainUnit
================
*/
bool CanTrainUnit( int32_t unitType, int32_t player ) {
	const Player		 *p = PlayerOf( player );
	const UnitTypeRecord *row = unitType >= 0 && unitType < NUM_UNIT_TYPES ? ProducedUnitRow( unitType ) : nullptr;
	if ( p == nullptr || row == nullptr ) {
		return false;
	}
	if ( !Affords( *p, Cost( ProducedUnitValue::FoodCost( *row ) ), Cost( ProducedUnitValue::OreCost( *row ) ),
				   Cost( ProducedUnitValue::PowerCost( *row ) ) ) ) {
		return false;
	}
	// A limit of 0 or less means no limit here. The test for a positive value also makes the cast
	// to unsigned sound.
	const int32_t limit = ProducedUnitValue::MaxPerPlayer( *row );
	if ( limit > 0 && g_UnitManager.CountUnitsOfType( player, unitType ) >= static_cast<uint32_t>( limit ) ) {
		return false;
	}
	const uint32_t population = Cost( ProducedUnitValue::PopulationCost( *row ) );
	if ( population > 0 ) {
		// One free place is enough for this test: with 19 of 20 used, a unit costing 3 passes. Its
		// full cost is compared with the free population only when the queue starts it.
		if ( p->populationUsed >= p->populationCapacity ) {
			return false;
		}
		// The overall population limit does count the unit's full cost: with a limit of 200 and
		// 198 used, a cost of 2 passes and a cost of 3 fails.
		if ( g_PlayerConstants.populationLimit < p->populationUsed + population ) {
			return false;
		}
	}
	return OwnsRequired<UnitTypeRecord>( *row, player, UnitRequiredBuilding );
}

namespace {

// The stock short of each cost; nothing with the costs switched off.
void ShortOfCosts( const Player &p, uint32_t food, uint32_t ore, uint32_t power, TrainShortfall &out ) {
	// With costs off the fields keep the zeros that the caller's reset gave them.
	if ( g_PlayerManager.AreCostsEnabled() ) {
		// Comparing first keeps the unsigned subtraction from wrapping: a cost of 300 against a
		// stock of 120 gives 180, a cost of 100 gives 0.
		const auto shortOf = []( uint32_t cost, uint32_t stock ) { return cost > stock ? cost - stock : 0u; };
		out.food = shortOf( food, p.food );
		out.ore = shortOf( ore, p.ore );
		out.power = shortOf( power, p.powerLevels );
	}
}

} // namespace

bool GetTrainShortfall( int32_t unitType, int32_t player, TrainShortfall &out ) {
	// Cleared before the checks, so a false return leaves an empty result. Any() is then false as
	// well, and only the return value tells an invalid request from one that lacks nothing.
	out = TrainShortfall();
	const Player		 *p = PlayerOf( player );
	const UnitTypeRecord *row = unitType >= 0 && unitType < NUM_UNIT_TYPES ? ProducedUnitRow( unitType ) : nullptr;
	if ( p == nullptr || row == nullptr ) {
		return false;
	}
	ShortOfCosts( *p, Cost( ProducedUnitValue::FoodCost( *row ) ), Cost( ProducedUnitValue::OreCost( *row ) ),
				  Cost( ProducedUnitValue::PowerCost( *row ) ), out );
	const int32_t limit = ProducedUnitValue::MaxPerPlayer( *row );
	// The same comparison as in CanTrainUnit; the two must stay alike, or the help would disagree
	// with the test.
	out.atLimit = limit > 0 && g_UnitManager.CountUnitsOfType( player, unitType ) >= static_cast<uint32_t>( limit );
	const uint32_t population = Cost( ProducedUnitValue::PopulationCost( *row ) );
	// Joins the two population tests of CanTrainUnit into one flag, so the result does not tell a
	// full capacity from the overall limit.
	out.noRoom = population > 0 && ( p->populationUsed >= p->populationCapacity || g_PlayerConstants.populationLimit < p->populationUsed + population );
	out.building = FirstMissingBuilding<UnitTypeRecord>( *row, player, UnitRequiredBuilding );
	return true;
}

bool GetResearchShortfall( int32_t technique, int32_t player, TrainShortfall &out ) {
	out = TrainShortfall();
	const Player			  *p = PlayerOf( player );
	const TechniqueTypeRecord *row = technique >= 0 && technique < NUM_TECHNIQUES ? TechniqueRow( technique ) : nullptr;
	if ( p == nullptr || row == nullptr ) {
		return false;
	}
	uint32_t food = 0, ore = 0, power = 0;
	// Uses the same costs as CanResearchTechnique, so the reported shortage fits the price that is
	// tested.
	TechniqueCosts( *row, technique, player, food, ore, power );
	ShortOfCosts( *p, food, ore, power, out );
	const int32_t b = TechniqueRequiredBuilding( *row );
	// A technique has a single required building, so no list is walked; -1 stands both for no
	// requirement and for one that is met.
	out.building = b != -1 && !g_BuildingManager.PlayerHasBuildingOfType( player, b ) ? b : -1;
	return true;
}

bool GetBuildShortfall( int32_t buildingType, int32_t player, TrainShortfall &out ) {
	out = TrainShortfall();
	const Player			 *p = PlayerOf( player );
	const BuildingTypeRecord *row = buildingType >= 0 && buildingType < NUM_BUILDING_TYPES ? BuildingTypeRow( buildingType ) : nullptr;
	if ( p == nullptr || row == nullptr ) {
		return false;
	}
	ShortOfCosts( *p, Cost( BuildingTypeValue::FoodCost( *row ) ), Cost( BuildingTypeValue::OreCost( *row ) ),
				  Cost( BuildingTypeValue::PowerCost( *row ) ), out );
	// Only the first missing type is reported; once the player owns it, a later call can name the
	// next. The computer player's count limit is not part of the result, so CanBuildBuilding can
	// refuse with nothing listed here.
	out.building = FirstMissingBuilding<BuildingTypeRecord>( *row, player, BuildingRequiredBuilding );
	return true;
}

/*
================
CanResearchTechnique
================
*/
bool CanResearchTechnique( int32_t technique, int32_t player ) {
	const Player			  *p = PlayerOf( player );
	const TechniqueTypeRecord *row = technique >= 0 && technique < NUM_TECHNIQUES ? TechniqueRow( technique ) : nullptr;
	if ( p == nullptr || row == nullptr ) {
		return false;
	}
	// Set to zero and then filled by TechniqueCosts, which takes them by reference.
	uint32_t food = 0, ore = 0, power = 0;
	TechniqueCosts( *row, technique, player, food, ore, power );
	if ( !Affords( *p, food, ore, power ) ) {
		return false;
	}
	const int32_t b = TechniqueRequiredBuilding( *row );
	// The test for -1 comes first, so the building manager is never asked for a type that does not
	// exist.
	return b == -1 || g_BuildingManager.PlayerHasBuildingOfType( player, b );
}

/*
================
CanBuildBuilding
================
*/
bool CanBuildBuilding( int32_t buildingType, int32_t player ) {
	const Player			 *p = PlayerOf( player );
	const BuildingTypeRecord *row = buildingType >= 0 && buildingType < NUM_BUILDING_TYPES ? BuildingTypeRow( buildingType ) : nullptr;
	if ( p == nullptr || row == nullptr ) {
		return false;
	}
	if ( !Affords( *p, Cost( BuildingTypeValue::FoodCost( *row ) ), Cost( BuildingTypeValue::OreCost( *row ) ),
				   Cost( BuildingTypeValue::PowerCost( *row ) ) ) ) {
		return false;
	}
	// the count limit: a computer player's limit of the type (none for other slots)
	if ( g_BuildingManager.IsInitialised() && !g_BuildingManager.MayAIBuild( player, buildingType ) ) {
		return false;
	}
	return OwnsRequired<BuildingTypeRecord>( *row, player, BuildingRequiredBuilding );
}

// The price is the upgrade cost in the target's own row, not its building cost. Neither the
// present type of a building nor the count limit is looked at, so the caller has to pick a target
// that fits the building.
bool CanUpgradeBuilding( int32_t targetType, int32_t player ) {
	const Player			 *p = PlayerOf( player );
	const BuildingTypeRecord *row = targetType >= 0 && targetType < NUM_BUILDING_TYPES ? BuildingTypeRow( targetType ) : nullptr;
	if ( p == nullptr || row == nullptr ) {
		return false;
	}
	if ( !Affords( *p, Cost( BuildingTypeValue::UpgradeFoodCost( *row ) ), Cost( BuildingTypeValue::UpgradeOreCost( *row ) ),
				   Cost( BuildingTypeValue::UpgradePowerCost( *row ) ) ) ) {
		return false;
	}
	return OwnsRequired<BuildingTypeRecord>( *row, player, BuildingRequiredBuilding );
}
