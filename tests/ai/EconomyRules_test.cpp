// The economy's rules without a game: the composition's criterion factors and the weight normalisation, the
// worker split and a route's income.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ai/AIBaseManager.h"
#include "ai/AIProductionPlanner.h"
#include "ai/warparty/WarPartyComposition.h"

namespace {

struct NumericCase {
	float		value, reference;
	int32_t		mode;
	float		strength, factor;
	const char *what;
};

TEST( CriterionFactor, NumericModesAgainstTheReferenceAndHalfOfIt ) {
	const NumericCase cases[] = {
		{ 10.0f, 10.0f, 1, 1.0f, 1.5f, "preferred at the best: 1 - s/2 + s" },
		{ 0.0f, 10.0f, 1, 1.0f, 0.5f, "preferred at nothing: 1 - s/2" },
		{ 4.0f, 10.0f, 0, 1.0f, 0.0f, "required: below half the best is out" },
		{ 5.0f, 10.0f, 0, 1.0f, 1.0f, "required: half the best passes" },
		{ 6.0f, 10.0f, 2, 1.0f, 0.0f, "excluded: above half the best is out" },
		{ 5.0f, 10.0f, 2, 1.0f, 1.0f, "excluded: half the best passes" },
		{ 10.0f, 10.0f, 3, 1.0f, 0.5f, "avoided at the best" },
		{ 20.0f, 10.0f, 1, 1.0f, 1.5f, "h is clamped at 1" },
		{ -5.0f, 10.0f, 1, 1.0f, 0.5f, "a negative value gives h = 0" },
		{ 7.0f, 10.0f, 1, 0.0f, 1.0f, "strength 0: preferred is 1" },
		{ 7.0f, 10.0f, 3, 0.0f, 1.0f, "strength 0: avoided is 1" },
		{ 1.0f, 10.0f, 0, 0.0f, 0.0f, "strength 0: required is 1 or 0" },
		{ 10.0f, 10.0f, 3, 3.0f, -0.5f, "strength above 2 makes low negative" },
		{ 10.0f, 10.0f, 4, 1.0f, 0.0f, "mode 4: 0" },
		{ 10.0f, 10.0f, -1, 1.0f, 0.0f, "mode -1: 0" },
	};
	for ( const NumericCase &c : cases ) {
		EXPECT_FLOAT_EQ( NumericCriterionFactor( c.value, c.reference, c.mode, c.strength ), c.factor ) << c.what;
	}
}

// A reference of 0 (every scored type has 0) used to give 0 / 0: h is 0 and the threshold 0, never NaN.
TEST( CriterionFactor, AZeroReferenceGivesFiniteFactors ) {
	for ( int32_t mode = 0; mode <= 3; mode++ ) {
		for ( float v : { 0.0f, 1.0f } ) {
			const float f = NumericCriterionFactor( v, 0.0f, mode, 1.0f );
			EXPECT_TRUE( std::isfinite( f ) ) << "mode " << mode << " value " << v;
		}
	}
	EXPECT_FLOAT_EQ( NumericCriterionFactor( 0.0f, 0.0f, 0, 1.0f ), 0.5f ) << "0 is not below a threshold of 0";
	EXPECT_FLOAT_EQ( NumericCriterionFactor( 0.0f, 0.0f, 2, 1.0f ), 1.5f );
	EXPECT_FLOAT_EQ( NumericCriterionFactor( 3.0f, 0.0f, 2, 1.0f ), 0.0f );
}

TEST( CriterionFactor, BooleanModes ) {
	const struct {
		int32_t mode;
		float	yes, no;
	} cases[] = { { 0, 1.25f, 0.0f }, { 1, 1.25f, 0.75f }, { 2, 0.0f, 1.25f }, { 3, 0.75f, 1.25f }, { 5, 0.0f, 0.0f } };
	for ( const auto &c : cases ) {
		EXPECT_FLOAT_EQ( BooleanCriterionFactor( true, c.mode, 0.5f ), c.yes ) << "mode " << c.mode;
		EXPECT_FLOAT_EQ( BooleanCriterionFactor( false, c.mode, 0.5f ), c.no ) << "mode " << c.mode;
	}
}

TEST( CriterionFactor, NormalisingDividesByTheLargestAndClampsNegativesToZero ) {
	std::vector<UnitCandidate> list = { { 1, 2.0f }, { 2, 1.0f }, { 3, -1.0f } };
	NormaliseWeights( list, 2.0f );
	EXPECT_FLOAT_EQ( list[0].weight, 1.0f );
	EXPECT_FLOAT_EQ( list[1].weight, 0.5f );
	EXPECT_FLOAT_EQ( list[2].weight, 0.0f ) << "kept, at weight 0";
	std::vector<UnitCandidate> none;
	NormaliseWeights( none, 0.0f );
	EXPECT_TRUE( none.empty() );
}

TEST( WorkerSplit, TheInitialSplitFollowsTheWeightsAndRates ) {
	const struct {
		uint32_t	c;
		float		oreRate, foodRate, oreWeight, foodWeight;
		uint32_t	m, o;
		const char *what;
	} cases[] = {
		{ 7, 10.0f, 10.0f, 0.5f, 0.5f, 4, 3, "3 and 3, then the odd worker to ore: ratio 1 is not below 3/3" },
		{ 6, 10.0f, 0.0f, 0.5f, 0.5f, 6, 0, "no food site: every worker on ore" },
		{ 6, 0.0f, 10.0f, 0.5f, 0.5f, 0, 6, "no ore route: every worker on food" },
		{ 6, 10.0f, 10.0f, 0.5f, 0.0f, 6, 0, "food weight 0" },
		{ 6, 10.0f, 10.0f, 0.0f, 0.5f, 0, 6, "ore weight 0" },
		{ 1, 10.0f, 10.0f, 0.5f, 0.5f, 1, 0, "one worker: the first goes to ore" },
		{ 8, 10.0f, 30.0f, 0.5f, 0.5f, 6, 2, "food three times as fast: a quarter on food" },
	};
	for ( const auto &c : cases ) {
		uint32_t m = 99, o = 99;
		AIBaseManager::SplitWorkers( c.c, c.oreRate, c.foodRate, c.oreWeight, c.foodWeight, m, o );
		EXPECT_EQ( m, c.m ) << c.what;
		EXPECT_EQ( o, c.o ) << c.what;
	}
}

// A harvest rate or a speed of 0 made the cycle infinite or NaN, which reached the integer worker counts.
TEST( WorkerSplit, ACycleThatIsNotFiniteAndPositiveEarnsNothing ) {
	// 5 s there, 2 s of work, 10 s back: 100 / 17 trips of 10 (what one trip brings, not the load times it)
	EXPECT_FLOAT_EQ( AIBaseManager::RouteIncome( 100.0f, 10.0f, 2.0f, 1.0f, 0.0f, 10.0f, 5.0f, 10.0f ), 100.0f / 17.0f * 10.0f );
	EXPECT_EQ( AIBaseManager::RouteIncome( 100.0f, 10.0f, 2.0f, 1.0f, 0.0f, 10.0f, 0.0f, 10.0f ), 0.0f ) << "harvest rate 0";
	EXPECT_EQ( AIBaseManager::RouteIncome( 100.0f, 10.0f, 0.0f, 1.0f, 0.0f, 10.0f, 5.0f, 10.0f ), 0.0f ) << "walk speed 0";
	EXPECT_EQ( AIBaseManager::RouteIncome( 100.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f ), 0.0f ) << "0 / 0";
	EXPECT_EQ( AIBaseManager::RouteIncome( 100.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 10.0f ), 0.0f ) << "a cycle of 0";
}

// The expansion score's factors: 1.5 at distance 30 or less, 0.5 at 200 or more; a tenth without ore or food.
TEST( ExpansionRules, DistanceAndMissingResourceFactors ) {
	const float base = AIBaseManager::ExpansionScore( 200.0f, 200.0f, 30.0f, 0.0f );
	EXPECT_FLOAT_EQ( base, 0.75f * 0.75f * 1.5f * 1.25f );
	EXPECT_FLOAT_EQ( AIBaseManager::ExpansionScore( 200.0f, 200.0f, 10.0f, 0.0f ), base ) << "nearer than 30 keeps 1.5";
	EXPECT_FLOAT_EQ( AIBaseManager::ExpansionScore( 200.0f, 200.0f, 200.0f, 0.0f ), base / 3.0f ) << "0.5 at 200";
	EXPECT_FLOAT_EQ( AIBaseManager::ExpansionScore( 200.0f, 200.0f, 500.0f, 0.0f ), base / 3.0f );
	EXPECT_FLOAT_EQ( AIBaseManager::ExpansionScore( 300.0f, 0.0f, 30.0f, 0.0f ),
					 ( 0.75f + 0.5f * 100.0f / 9800.0f ) * 0.75f * 0.1f * 1.5f * 1.25f )
		<< "ore and no food: a tenth";
	EXPECT_FLOAT_EQ( AIBaseManager::ExpansionScore( 200.0f, 200.0f, 30.0f, 5.0f ), base * 0.75f / 1.25f ) << "threat 5";
}

// Needs are signed differences floored at 0: an overstaffed site needs nothing, where unsigned arithmetic wrapped.
// Workers move only when at least 4 can.
TEST( ExpansionRules, NeedsAndTheFourUnitMoveRule ) {
	EXPECT_EQ( AIBaseManager::SiteShortfall( 14, 20 ), 0 ) << "overstaffed";
	EXPECT_EQ( AIBaseManager::SiteShortfall( 14, 9 ), 5 );
	const struct {
		int32_t		surplusWorkers, surplusWarposts, workerNeed, warpostNeed;
		float		distanceSquared, score;
		const char *what;
	} cases[] = {
		{ 3, 0, 10, 0, 0.0f, 0.0f, "3 movable: none move" },
		{ 10, 0, 3, 0, 0.0f, 0.0f, "3 needed: none move" },
		{ 4, 0, 4, 0, 0.0f, 2.1f, "4 cover the need, beside each other" },
		{ 4, 0, 8, 0, 0.0f, 1.6f, "half the need" },
		{ 3, 1, 3, 1, 50000.0f, 3.05f, "workers and a warpost unit, 224 apart" },
		{ 4, 0, 4, 0, 1.0e6f, 2.0f, "1000 apart: no nearness bonus" },
	};
	for ( const auto &c : cases ) {
		EXPECT_NEAR( AIBaseManager::DonorScore( c.surplusWorkers, c.surplusWarposts, c.workerNeed, c.warpostNeed, c.distanceSquared ), c.score, 1e-5f )
			<< c.what;
	}
}

// Technique categories score 0.9 ... 0.2; outside 0..10 only the affected-type bonus counts.
TEST( ResearchRules, CategoryScores ) {
	const struct {
		int32_t category;
		float	score;
	} cases[] = { { 0, 0.9f }, { 3, 0.05f }, { 5, 1.0f }, { 10, 0.2f }, { -1, 0.0f }, { 11, 0.0f }, { 1000, 0.0f } };
	for ( const auto &c : cases ) {
		EXPECT_FLOAT_EQ( AIProductionPlanner::CategoryScore( c.category ), c.score ) << c.category;
	}
}

// The population step: room of 3 or less below 10 used, 7 or less from 10; never at the game's limit.
TEST( PopulationRules, TheMarginsAtNineAndTenUsed ) {
	const struct {
		int64_t		used, capacity, limit;
		bool		wants;
		const char *what;
	} cases[] = {
		{ 9, 12, 200, true, "9 used, 3 left" },
		{ 9, 13, 200, false, "9 used, 4 left" },
		{ 10, 17, 200, true, "10 used, 7 left" },
		{ 10, 18, 200, false, "10 used, 8 left" },
		{ 12, 10, 200, true, "over the capacity" },
		{ 10, 12, 12, false, "at the limit" },
		{ 0, 0, 200, true, "no room and nothing used" },
		{ 199, 199, 200, true, "just below the limit" },
	};
	for ( const auto &c : cases ) {
		EXPECT_EQ( AIProductionPlanner::WantsPopulationRoom( c.used, c.capacity, c.limit ), c.wants ) << c.what;
	}
}

// A technique's cost factor: every cost 0 (largest 0 everywhere) counts as the dearest, 0.85, never 0 / 0.
TEST( ResearchRules, CostFactors ) {
	EXPECT_FLOAT_EQ( AIProductionPlanner::CostFactor( 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f ), 0.85f ) << "all-zero costs";
	EXPECT_FLOAT_EQ( AIProductionPlanner::CostFactor( 100.0f, 50.0f, 2.0f, 30.0f, 100.0f, 50.0f, 2.0f, 30.0f ), 0.85f ) << "the dearest";
	EXPECT_FLOAT_EQ( AIProductionPlanner::CostFactor( 0.0f, 0.0f, 0.0f, 0.0f, 100.0f, 50.0f, 2.0f, 30.0f ), 1.15f ) << "free beside the others";
	EXPECT_FLOAT_EQ( AIProductionPlanner::CostFactor( 50.0f, 0.0f, 0.0f, 30.0f, 100.0f, 0.0f, 0.0f, 30.0f ), ( 1.0f - 0.875f ) * 0.3f + 0.85f )
		<< "half the food, the longest time, no ore nor power anywhere";
}

// A worker request's priority: 100 with no worker, 75 with one, the floor of 50 from 6.
TEST( WorkerRules, RequestPriorities ) {
	const struct {
		uint32_t have;
		float	 priority;
	} cases[] = { { 0, 100.0f }, { 1, 75.0f }, { 5, 55.0f }, { 6, 50.0f }, { 40, 50.0f } };
	for ( const auto &c : cases ) {
		EXPECT_FLOAT_EQ( AIBaseManager::WorkerRequestPriority( c.have ), c.priority ) << c.have << " workers";
	}
}

// A harvest candidate's score: less than 50 left scores 5 with or without a building on it; 5 to 8 gatherers cost
// 25, more than 8 cost 100; a fifth of the drop-off distance and a fifteenth of the worker's come off.
TEST( WorkerRules, HarvestScores ) {
	const struct {
		bool		ore, building;
		float		remaining, dropOff;
		uint32_t	gatherers;
		float		worker, score;
		const char *what;
	} cases[] = {
		{ true, true, 500.0f, 0.0f, 0, 0.0f, 100.0f, "a mine" },
		{ true, false, 500.0f, 0.0f, 0, 0.0f, 50.0f, "loose ore" },
		{ false, true, 500.0f, 0.0f, 0, 0.0f, 100.0f, "a farm" },
		{ true, true, 49.0f, 0.0f, 0, 0.0f, 5.0f, "a mine under 50 left" },
		{ true, false, 49.0f, 0.0f, 0, 0.0f, 5.0f, "loose ore under 50 left" },
		{ true, true, 50.0f, 0.0f, 0, 0.0f, 100.0f, "50 left is not under 50" },
		{ true, true, 500.0f, 0.0f, 4, 0.0f, 100.0f, "4 miners cost nothing" },
		{ true, true, 500.0f, 0.0f, 5, 0.0f, 75.0f, "5 miners" },
		{ true, true, 500.0f, 0.0f, 8, 0.0f, 75.0f, "8 miners" },
		{ true, true, 500.0f, 0.0f, 9, 0.0f, 0.0f, "9 miners" },
		{ false, true, 500.0f, 50.0f, 0, 150.0f, 80.0f, "50 from the drop-off, 150 from the worker" },
		{ true, true, 10.0f, 0.0f, 9, 0.0f, -95.0f, "nearly empty and crowded" },
	};
	for ( const auto &c : cases ) {
		EXPECT_FLOAT_EQ( AIBaseManager::HarvestScore( c.ore, c.building, c.remaining, c.dropOff, c.gatherers, c.worker ), c.score ) << c.what;
	}
}

} // namespace
