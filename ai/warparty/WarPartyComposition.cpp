/*
 * Picks the unit types a computer player's war party asks for, and how many of each.
 * PlanComposition reads the party's kind, draws a count for the main role and each flank, and
 * hands each count to AddRoleUnits, which turns it into requests on the party. The types to choose
 * from come out of database rows: role suitability gives a starting weight, and the criteria then
 * scale it or strike the type out. The running food and ore totals pass from one role to the next,
 * so the main role has first call on the budgets. Counts and picks both draw from the shared AI
 * random generator, so changing the order of calls changes the outcome.
 */
#include "ai/warparty/WarPartyComposition.h"

#include <algorithm>
#include <cmath>

#include "ai/ComputerPlayer.h"
#include "ai/ComputerWorld.h"
#include "ai/warparty/WarPartyManager.h"
#include "app/GameSetup.h"
#include "ai/ComputerOpponentManager.h"
#include "database/DatabaseRecord.h"
#include "database/EffectRecords.h"
#include "database/RulesRecords.h"
#include "database/ValueRecords.h"
#include "powers/PlaceOfPowerManager.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t NUM_UNIT_TYPES = 80;
constexpr float	  LARGEST = 3.4028235e38f;

// Gives null for a type outside 0 to 79, and callers turn that into a neutral result: 0 for
// suitability and metrics, -1 for the weapon, a skip when scoring.
const UnitTypeRecord *UnitRow( int32_t type ) {
	return type >= 0 && type < NUM_UNIT_TYPES ? DbRowChecked<UnitTypeRecord>( 24, type ) : nullptr;
}

// The unit row's field holding each position of the role-percentage run (1-based; 0: none). The row has no free
// field left for positions 15 and 16, so roles 6 and 5 suit no unit type; the 9th position is not read.
int32_t RolePercent( const UnitTypeRecord &t, int32_t position ) {
	switch ( position ) {
		case 1: return t.field98;
		case 2: return t.field99;
		case 3: return t.field101;
		case 4: return t.field102;
		case 5: return t.field103;
		case 6: return t.field104;
		case 7: return t.field105;
		case 8: return t.field106;
		case 10: return t.field107;
		case 11: return t.field108;
		case 12: return t.field109;
		case 13: return t.field110;
		case 14: return t.field129;
		default: return 0;
	}
}

// Each role's position in the run; 0 none (role 1 suits every type at one half).
int32_t RolePosition( int32_t role ) {
	// Indexed by role, and the result goes to RolePercent: role 2 gives position 3, which is
	// field101, and role 16 gives position 10, which is field107.
	static const int32_t positions[18] = { 1, 0, 3, 6, 7, 16, 15, 13, 12, 14, 2, 4, 8, 5, 0, 0, 10, 11 };
	return role >= 0 && role < 18 ? positions[role] : 0;
}

// Weapon choice, the damage factor and metrics 7 and 8 all go through this one test, so they agree
// on what counts as melee.
bool IsMelee( const UnitTypeRecord &t ) {
	return UnitTypeValue::PrefersMelee( t );
}

// The two type flags metrics 5 and 10 read, and the two weapon flags of metrics 2 and 9.
bool TypeFlagD( const UnitTypeRecord &t ) {
	return t.field49 != 0;
}
bool TypeFlagC( const UnitTypeRecord &t ) {
	return t.field65 != 0;
}
bool WeaponFlagA( const WeaponTypeRecord &w ) {
	return w.field11 != 0;
}
bool WeaponFlagB( const WeaponTypeRecord &w ) {
	return w.field5 != 0;
}

// Can be null; the weapon metrics test for that and then report 0.
const WeaponTypeRecord *WeaponRow( int32_t w ) {
	return DbRowChecked<WeaponTypeRecord>( 29, w );
}

float Clamp( float v, float lo, float hi ) {
	return std::min( std::max( v, lo ), hi );
}

} // namespace

bool GetWarPartyRoleRecord( int32_t role, WarPartyRoleRecord &out ) {
	out = WarPartyRoleRecord();
	const TwentyValueRecord *row = DbRowChecked<TwentyValueRecord>( 34, role );
	if ( row == nullptr ) {
		return false;
	}
	// These bounds are used by ChooseRoleCount, which draws a count upwards from the minimum.
	out.minimum = row->value1;
	out.maximum = row->value2;
	// Five pairs in a row: a criteria row number, then the share of the role's count it fills.
	const int32_t pairs[10] = { row->value11, row->value12, row->value13, row->value14, row->value15,
								row->value16, row->value17, row->value18, row->value19, row->value20 };
	for ( int32_t i = 0; i < 5; i++ ) {
		out.criteriaRow[i] = pairs[2 * i];
		out.share[i] = DbFloat( pairs[2 * i + 1] );
		// AddRoleUnits converts count times share to an integer, which is undefined for NaN or
		// infinity. A share of 0 yields no picks, since 0 + 0.5 truncates to 0.
		if ( !std::isfinite( out.share[i] ) ) {
			out.share[i] = 0.0f;
		}
	}
	return true;
}

bool GetUnitCriteria( int32_t rowIndex, UnitCriterion out[10] ) {
	// Reset before the lookup, so a caller sees default criteria when the row is missing. The
	// array must hold ten elements.
	for ( int32_t i = 0; i < 10; i++ ) {
		out[i] = UnitCriterion();
	}
	const WarPartyTypeRecord *row = DbRowChecked<WarPartyTypeRecord>( 132, rowIndex );
	if ( row == nullptr ) {
		return false;
	}
	// Ten triples of metric, mode and strength. Criterion 2, for example, starts at word 6 and so
	// reads field10, field11 and field12.
	const int32_t words[30] = { row->field4, row->field5, row->field6, row->field7, row->field8, row->field9, row->field10, row->field11,
								row->field12, row->field13, row->field14, row->field15, row->field16, row->field17, row->field18, row->field19,
								row->field20, row->field21, row->field22, row->field23, row->field24, row->field25, row->field26, row->field27,
								row->field28, row->field29, row->field30, row->field31, row->field32, row->field33 };
	for ( int32_t i = 0; i < 10; i++ ) {
		out[i].metric = words[3 * i];
		out[i].mode = words[3 * i + 1];
		out[i].strength = DbFloat( words[3 * i + 2] );
		// A NaN strength would make the weights NaN, and those pass the later test for zero.
		// Strength 0 makes the soft modes 1 and 3 neutral, while modes 0 and 2 can still exclude a
		// type.
		if ( !std::isfinite( out[i].strength ) ) {
			out[i].strength = 0.0f;
		}
	}
	return true;
}

float GetRoleSuitability( int32_t unitType, int32_t role ) {
	const UnitTypeRecord *row = UnitRow( unitType );
	if ( row == nullptr ) {
		return 0.0f;
	}
	// Tested after the row lookup, so an unknown type scores 0 even for this role.
	if ( role == 1 ) {
		return 0.5f;
	}
	const int32_t position = RolePosition( role );
	return position != 0 ? static_cast<float>( RolePercent( *row, position ) ) * 0.01f : 0.0f;
}

// ---- metrics ----

int32_t ChooseUnitWeapon( int32_t unitType, int32_t ) {
	const UnitTypeRecord *row = UnitRow( unitType );
	if ( row == nullptr ) {
		return -1;
	}
	return IsMelee( *row ) ? UnitTypeValue::MeleeWeapon( *row ) : UnitTypeValue::RangedWeapon( *row );
}

// These metrics are measured against a reference, the others are read as flags. ScoreUnitTypes
// fills references by this test and EvaluateCriterion picks its formula by it, so a new numeric
// metric must be added here.
bool IsNumericUnitMetric( int32_t metric ) {
	return metric == 0 || metric == 1 || metric == 3 || metric == 4;
}

/*
================
GetUnitMetricValue

The type's values: damage and range of the chosen weapon, armour, the run speed the unit manager measured; the
player's places of power scale damage (all damage, and melee or other weapons) and speed and add to armour. The
flags as 0 or 1. Techniques and battle gear change none of them here.
================
*/
float GetUnitMetricValue( int32_t unitType, int32_t player, int32_t metric ) {
	const UnitTypeRecord *row = UnitRow( unitType );
	if ( row == nullptr ) {
		return 0.0f;
	}
	const WeaponTypeRecord	  *weapon = WeaponRow( ChooseUnitWeapon( unitType, player ) );
	const PlaceOfPowerManager &places = g_PlaceOfPowerManager;
	switch ( metric ) {
		case 0: {
			if ( weapon == nullptr ) {
				return 0.0f;
			}
			// The general and the melee or ranged factor multiply: weapon damage 20 with factors
			// 1.1 and 1.2 gives 26.4.
			const float kind = IsMelee( *row ) ? places.GetMeleeDamageFactor( player, nullptr ) : places.GetRangedDamageFactor( player, nullptr );
			return weapon->field4 * places.GetDamageFactor( player, nullptr ) * kind;
		}
		case 1: return UnitTypeValue::DamageResistance( *row ) + places.GetDamageResistanceBonus( player, nullptr );
		case 2: return weapon != nullptr && WeaponFlagA( *weapon ) ? 1.0f : 0.0f;
		case 3: return weapon != nullptr ? weapon->field21 : 0.0f;
		case 4: return g_UnitManager.GetTypeRunSpeedById( unitType ) * places.GetSpeedFactor( player, nullptr );
		case 5: return TypeFlagD( *row ) ? 1.0f : 0.0f;
		case 6: return 0.0f;
		case 7: return IsMelee( *row ) ? 1.0f : 0.0f;
		case 8: return IsMelee( *row ) ? 0.0f : 1.0f;
		case 9: return weapon != nullptr && WeaponFlagB( *weapon ) ? 1.0f : 0.0f;
		case 10: return TypeFlagC( *row ) ? 1.0f : 0.0f;
		case 11: return UnitTypeValue::IsWorker( *row ) ? 1.0f : 0.0f;
		default: return 0.0f;
	}
}

float NumericCriterionFactor( float v, float reference, int32_t mode, float s ) {
	// The value as a fraction of the reference, capped at 1. A reference of 0 gives 0 here instead
	// of a division by zero.
	const float h = reference > 0.0f ? Clamp( v / reference, 0.0f, 1.0f ) : 0.0f;
	const float threshold = reference > 0.0f ? 0.5f * reference : 0.0f;
	const float low = 1.0f - s * 0.5f;
	// Modes 0 and 1 favour high values, 2 and 3 low ones; 0 and 2 also exclude by returning 0.
	// With reference 40, value 30 and strength 0.5, the fraction is 0.75 and low is 0.75: mode 0
	// gives 1.125, mode 2 gives 0 because 30 is above the threshold of 20, and mode 3 gives 0.875.
	// A value exactly at the threshold passes both hard modes.
	switch ( mode ) {
		case 0: return v < threshold ? 0.0f : low + s * h;
		case 1: return low + s * h;
		case 2: return v > threshold ? 0.0f : low + s * ( 1.0f - h );
		case 3: return low + s * ( 1.0f - h );
		default: return 0.0f;
	}
}

// The flag counterpart of the numeric factor, with the same two ends: strength 0.5 gives 0.75 or
// 1.25. Modes 0 and 2 demand the flag set or clear, modes 1 and 3 merely prefer it.
float BooleanCriterionFactor( bool b, int32_t mode, float s ) {
	const float low = 1.0f - s * 0.5f;
	const float high = 1.0f + s * 0.5f;
	switch ( mode ) {
		case 0: return b ? high : 0.0f;
		case 1: return b ? high : low;
		case 2: return b ? 0.0f : high;
		case 3: return b ? low : high;
		default: return 0.0f;
	}
}

void NormaliseWeights( std::vector<UnitCandidate> &list, float largest ) {
	for ( UnitCandidate &c : list ) {
		c.weight = largest != 0.0f ? Clamp( c.weight / largest, 0.0f, 1.0f ) : 0.0f;
	}
}

// ---- the planner ----

float WarPartyManager::EvaluateCriterion( int32_t unitType, int32_t metric, int32_t mode, float strength, float reference ) const {
	// An unknown metric returns 0, which strikes out the candidate, so the caller has to skip
	// unused criteria (-1) itself.
	if ( metric < 0 || metric >= NUM_UNIT_METRICS ) {
		return 0.0f;
	}
	const int32_t player = owner != nullptr ? owner->GetPlayerId() : -1;
	const float	  v = GetUnitMetricValue( unitType, player, metric );
	return IsNumericUnitMetric( metric ) ? NumericCriterionFactor( v, reference, mode, strength ) : BooleanCriterionFactor( v != 0.0f, mode, strength );
}

/*
================
WarPartyManager::ScoreUnitTypes

The side's enabled types that are no heroes (a restricted type only as a worker under a worker criterion),
weighted by their suitability and normalised; each criterion multiplies, drops the zeros and normalises again.
A numeric criterion's reference is the largest value among the types scored in this call.
================
*/
void WarPartyManager::ScoreUnitTypes( int32_t role, int32_t side, int32_t criteriaRow, std::vector<UnitCandidate> &out ) const {
	out.clear();
	UnitCriterion criteria[10];
	if ( !GetUnitCriteria( criteriaRow, criteria ) ) {
		return;
	}
	// Collected before the type loop because a worker criterion in any of the ten slots decides
	// whether restricted workers are admitted.
	bool workerCriterion = false;
	for ( const UnitCriterion &c : criteria ) {
		workerCriterion = workerCriterion || c.metric == 11;
	}
	float largest = 0.0f;
	for ( int32_t t = 0; t < NUM_UNIT_TYPES; t++ ) {
		const UnitTypeRecord *row = UnitRow( t );
		if ( row == nullptr || row->field8 != side ) {
			continue;
		}
		if ( row->field94 != 0 && !( UnitTypeValue::IsWorker( *row ) && workerCriterion ) ) {
			continue;
		}
		if ( !UnitTypeValue::IsEnabledByDefault( *row ) || UnitTypeValue::IsHero( *row ) ) {
			continue;
		}
		const float w = GetRoleSuitability( t, role );
		if ( w == 0.0f ) {
			continue;
		}
		out.push_back( UnitCandidate{ t, w } );
		largest = std::max( largest, w );
	}
	NormaliseWeights( out, largest );
	const int32_t player = owner != nullptr ? owner->GetPlayerId() : -1;
	// Taken once, before any criterion runs, so a type struck out by an early criterion still
	// counts towards the reference of the later ones.
	float		  references[NUM_UNIT_METRICS] = {};
	for ( const UnitCandidate &c : out ) {
		for ( int32_t m = 0; m < NUM_UNIT_METRICS; m++ ) {
			if ( IsNumericUnitMetric( m ) ) {
				references[m] = std::max( references[m], GetUnitMetricValue( c.unitType, player, m ) );
			}
		}
	}
	for ( const UnitCriterion &c : criteria ) {
		if ( c.metric == -1 ) {
			continue;
		}
		// The range check keeps a bad metric from indexing outside the array; EvaluateCriterion
		// then returns 0 for it.
		const float reference = c.metric >= 0 && c.metric < NUM_UNIT_METRICS ? references[c.metric] : 0.0f;
		largest = 0.0f;
		for ( UnitCandidate &e : out ) {
			e.weight *= EvaluateCriterion( e.unitType, c.metric, c.mode, c.strength, reference );
		}
		// Excluded types must leave the list, because AddRoleUnits does not test for weight 0 and
		// could pick such a type when it is the only one obtainable.
		out.erase( std::remove_if( out.begin(), out.end(), []( const UnitCandidate &e ) { return e.weight == 0.0f; } ), out.end() );
		for ( const UnitCandidate &e : out ) {
			largest = std::max( largest, e.weight );
		}
		// Rescaling after each criterion keeps the weights comparable: 1 and 0.5 with factors 0.75
		// and 1.25 become 0.75 and 0.625, then 1 and about 0.83.
		NormaliseWeights( out, largest );
	}
}

void WarPartyManager::BuildRoleCandidates( int32_t role, int32_t side, std::vector<UnitCandidateSet> &out ) const {
	out.clear();
	WarPartyRoleRecord record;
	if ( !GetWarPartyRoleRecord( role, record ) ) {
		return;
	}
	for ( int32_t i = 0; i < 5; i++ ) {
		if ( record.criteriaRow[i] == -1 ) {
			continue;
		}
		UnitCandidateSet set;
		set.share = record.share[i];
		ScoreUnitTypes( role, side, record.criteriaRow[i], set.list );
		// A set is added even when its list came out empty. AddRoleUnits then makes no picks for
		// it, and its share is not passed to the other sets.
		out.push_back( std::move( set ) );
	}
}

uint32_t WarPartyManager::ChooseRoleCount( int32_t role, int32_t oreBudget, int32_t foodBudget ) {
	WarPartyRoleRecord record;
	if ( role == -1 || !GetWarPartyRoleRecord( role, record ) ) {
		return 0;
	}
	const uint32_t L = launchedCount;
	// Returns before the random draw, so this case does not advance the generator.
	if ( L == 0 && g_GameSetup.matchType == 3 && role == 16 ) {
		return 1;
	}
	// Scales how much of the range between minimum and maximum is open. It grows by a quarter per
	// launch up to 0.75; from the fourth launch the budgets decide, so ore 2000 and food 6000 give
	// (0.5 + 1) / 2 = 0.75.
	float g = static_cast<float>( L ) / 4.0f;
	if ( L > 3 ) {
		g = ( std::min( static_cast<float>( oreBudget ) / 4000.0f, 1.0f ) + std::min( static_cast<float>( foodBudget ) / 4000.0f, 1.0f ) ) * 0.5f;
	}
	// The lower bound keeps a tenth of the range open at the first launch, and also covers
	// negative budgets.
	g = Clamp( g, 0.1f, 1.0f );
	const float	  drawn = g_AIRandom.GetFloatInRange( 0.0f, static_cast<float>( record.maximum - record.minimum ) * g );
	// The fraction is cut off: minimum 4 and a draw of 3.7 give 7.
	const int32_t n = record.minimum + static_cast<int32_t>( drawn );
	// A negative count would turn into a huge number as unsigned.
	return n > 0 ? static_cast<uint32_t>( n ) : 0u;
}

/*
================
WarPartyManager::AddRoleUnits

For each candidate set, count × share + 0.5 picks: the obtainable types within the population room (and within
the budgets where a resource cannot be gathered), weighted down by time and cost over the budgets, one drawn
from the heavier half of the weight mass; each pick is requested, planned into the working plan and paid from
the budgets while units remain to place.
================
*/
void WarPartyManager::AddRoleUnits( WarParty &party, int32_t role, uint32_t count, int32_t oreBudget, int32_t foodBudget, uint32_t assemblyTime,
									int32_t &foodSpent, int32_t &oreSpent ) {
	// A count of 0 must leave here, since the per-unit budgets below divide by it. The spent
	// totals are added to and not reset, so that they run on over several calls.
	if ( count == 0 || owner == nullptr ) {
		return;
	}
	float		  ore = static_cast<float>( std::max( oreBudget, 0 ) );
	float		  food = static_cast<float>( std::max( foodBudget, 0 ) );
	const Player *p = g_PlayerManager.GetPlayer( owner->GetPlayerId() );
	// Without a player record there is no room, which rules out every type that costs population.
	float		  room = p != nullptr ? static_cast<float>( p->GetFreePopulation() ) : 0.0f;
	// Milliseconds to seconds, the unit the planned costs are compared in.
	const float	  T = static_cast<float>( assemblyTime ) * 0.001f;
	// An even split of the budget per unit. Costs above it lower a type's weight but do not by
	// themselves rule it out.
	float		  perOre = ore / static_cast<float>( count );
	float		  perFood = food / static_cast<float>( count );
	// One plan serves all picks of this call, and each pick is entered into it before the next one
	// is costed.
	BuildSchedule plan;
	owner->GetBuildPlanner().ScheduleExistingBuildings( plan );
	const bool					  bothExhausted = owner->IsOreExhausted() && owner->IsFoodExhausted();
	// When strict, a type costing more than what is left is ruled out; otherwise it is merely
	// weighted down.
	const bool					  strictFood = bothExhausted || owner->IsFoodExhausted() || g_GameSetup.matchType == 2;
	const bool					  strictOre = bothExhausted || owner->IsOreExhausted() || g_GameSetup.matchType == 2;
	std::vector<UnitCandidateSet> sets;
	BuildRoleCandidates( role, GetComputerWorld().GetSide( owner->GetPlayerId() ), sets );
	uint32_t picks = 0;
	// A copy made afresh for each pick, so the penalties do not pile up in the candidate set.
	struct Entry {
		int32_t	  unitType;
		float	  weight;
		BuildCost cost;
	};
	for ( const UnitCandidateSet &set : sets ) {
		// Rounds each set on its own, so the picks can exceed the count: 5 units over two shares
		// of 0.5 make 3 + 3 = 6.
		const int32_t k = static_cast<int32_t>( static_cast<float>( count ) * set.share + 0.5f );
		for ( int32_t pick = 0; pick < k; pick++ ) {
			std::vector<Entry> entries;
			float			   leastFood = LARGEST, leastOre = LARGEST, leastSeconds = LARGEST;
			for ( const UnitCandidate &c : set.list ) {
				Entry e{ c.unitType, c.weight, BuildCost() };
				if ( !owner->GetUnitPlanner().GetPlannedUnitCost( c.unitType, plan, e.cost, true ) ) {
					continue;
				}
				const float f = static_cast<float>( e.cost.food ), o = static_cast<float>( e.cost.ore );
				if ( static_cast<float>( e.cost.population ) > room || ( f > food && strictFood ) || ( o > ore && strictOre ) ) {
					continue;
				}
				// The minima cover just the types that passed the tests above, and set the penalty
				// scales below.
				leastFood = std::min( leastFood, f );
				leastOre = std::min( leastOre, o );
				leastSeconds = std::min( leastSeconds, e.cost.seconds );
				entries.push_back( e );
			}
			if ( entries.empty() ) {
				// Ends this set alone; the next one may still hold an obtainable type.
				break;
			}
			// The scales grow with the smallest overrun, so when every type is over the limit the
			// closest one keeps a usable weight: an overrun of t / 1.2 gives about 0.15. The
			// floors of 60 and 200 also keep the divisor above zero.
			const float Ts = std::max( 60.0f, ( leastSeconds - T ) * 1.2f );
			const float To = std::max( 200.0f, ( leastOre - perOre ) * 1.2f );
			const float Tf = std::max( 200.0f, ( leastFood - perFood ) * 1.2f );
			// Starts at 0.5 for a tiny overrun and falls to the floor of 0.01 near x = t. With t =
			// 200, an overrun of 100 gives 0.375. The floor keeps an expensive type possible when
			// nothing better exists.
			auto		penalty = []( float x, float t ) { return Clamp( 0.5f - x * x / ( 2.0f * t * t ), 0.01f, 1.0f ); };
			for ( Entry &e : entries ) {
				if ( e.cost.seconds > T ) {
					e.weight *= penalty( e.cost.seconds - T, Ts );
				}
				if ( static_cast<float>( e.cost.ore ) > perOre ) {
					e.weight *= penalty( static_cast<float>( e.cost.ore ) - perOre, To );
				}
				if ( static_cast<float>( e.cost.food ) > perFood ) {
					e.weight *= penalty( static_cast<float>( e.cost.food ) - perFood, Tf );
				}
			}
			// Heaviest first, which the draw below depends on; the stable sort keeps equal weights
			// in list order.
			std::stable_sort( entries.begin(), entries.end(), []( const Entry &a, const Entry &b ) { return a.weight > b.weight; } );
			float sum = 0.0f;
			for ( const Entry &e : entries ) {
				sum += e.weight;
			}
			// Drawing over half the sum leaves out the light tail. Weights 0.5, 0.4 and 0.3 sum to
			// 1.2, so the draw ends at 0.6: up to 0.5 takes the first, above that the second, and
			// the third is out of reach.
			const float	 r = g_AIRandom.GetFloatInRange( 0.0f, sum * 0.5f );
			const Entry *chosen = &entries.back();
			float		 running = 0.0f;
			for ( const Entry &e : entries ) {
				running += e.weight;
				if ( r <= running ) {
					chosen = &e;
					break;
				}
			}
			party.AddUnitRequest( chosen->unitType, role );
			owner->GetUnitPlanner().PlanUnit( chosen->unitType, plan );
			oreSpent += chosen->cost.ore;
			foodSpent += chosen->cost.food;
			picks++;
			// Signed, and counted over all sets, because rounding can push the picks past the
			// count. The guard below then avoids dividing by zero or a negative number.
			const int32_t left = static_cast<int32_t>( count ) - static_cast<int32_t>( picks );
			if ( left > 0 ) {
				// Held at zero because a resource that is not strict may be overspent.
				ore = std::max( ore - static_cast<float>( chosen->cost.ore ), 0.0f );
				food = std::max( food - static_cast<float>( chosen->cost.food ), 0.0f );
				room = std::max( room - static_cast<float>( chosen->cost.population ), 0.0f );
				// Spreads the remainder over the units still to place: 1000 ore for 5 units is 200
				// each, and after a pick costing 300 it is 700 / 4 = 175.
				perOre = ore / static_cast<float>( left );
				perFood = food / static_cast<float>( left );
			}
		}
	}
	// the warpost unit, when the data makes type 50 one of side 2 (the sample's type 50 is a side-1 scout)
	const UnitTypeRecord *warpost = UnitRow( ComputerWorld::WARPOST_UNIT_TYPE );
	// Comes on top of the drawn picks, without a cost query or a random draw.
	if ( role == 13 && GetComputerWorld().GetSide( owner->GetPlayerId() ) == 2 && warpost != nullptr && warpost->field8 == 2 ) {
		party.AddUnitRequest( ComputerWorld::WARPOST_UNIT_TYPE, 13 );
	}
}

/*
================
WarPartyManager::PlanComposition

The kind's role and its two flanks: a count each, the picks within what the earlier roles left; when the map's
food and ore are both gone, pairs of the main role while budget remains and the requests grow.
================
*/
void WarPartyManager::PlanComposition( WarParty &party, int32_t oreBudget, int32_t foodBudget, uint32_t assemblyTime, int32_t &foodCost,
									   int32_t &oreCost ) {
	// Cleared here because AddRoleUnits only adds to them.
	foodCost = 0;
	oreCost = 0;
	if ( owner == nullptr ) {
		return;
	}
	const WarPartyKindRecord kind = GetWarPartyKindRecord( party.GetKind() );
	const uint32_t			 n0 = ChooseRoleCount( kind.kindType, oreBudget, foodBudget );
	AddRoleUnits( party, kind.kindType, n0, std::max( oreBudget, 0 ), std::max( foodBudget, 0 ), assemblyTime, foodCost, oreCost );
	for ( int32_t role : { kind.firstFlank, kind.secondFlank } ) {
		if ( role == -1 ) {
			continue;
		}
		// The count is drawn from the full budgets, while the picks below get what the earlier
		// roles left. That remainder can be negative, which AddRoleUnits treats as 0.
		const uint32_t n = ChooseRoleCount( role, oreBudget, foodBudget );
		AddRoleUnits( party, role, n, oreBudget - oreCost, foodBudget - foodCost, assemblyTime, foodCost, oreCost );
	}
	if ( owner->IsOreExhausted() && owner->IsFoodExhausted() ) {
		// Starting from 0 means the loop is entered only if the party already has a request.
		size_t before = 0;
		// One resource left over is enough to go on, but a round that adds no request ends the
		// loop.
		while ( party.GetRequests().size() > before && ( oreBudget - oreCost > 0 || foodBudget - foodCost > 0 ) ) {
			before = party.GetRequests().size();
			// With a count of 2, a set needs a share of at least 0.25 to get a pick: 2 × 0.25 +
			// 0.5 = 1.
			AddRoleUnits( party, kind.kindType, 2, oreBudget - oreCost, foodBudget - foodCost, assemblyTime, foodCost, oreCost );
		}
	}
}
