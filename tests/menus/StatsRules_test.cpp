// The statistics screen's rules on plain rows: collection by report slot, awards, the count-up and the game time.

#include <gtest/gtest.h>

#include <cmath>

#include "menus/StatsScreens.h"

namespace {

struct Rows {
	StatsScreenRow rows[STATS_ROWS];
	int32_t		   count = 0;
	float		   weights[STATS_COUNT] = {};
	Rows() {
		for ( StatsScreenRow &r : rows ) {
			r.Reset();
		}
		for ( float &w : weights ) {
			w = 1.0f;
		}
	}
	int32_t Add( int32_t slot, int32_t report, const char *name, std::initializer_list<std::pair<int32_t, int32_t>> stats,
				 int32_t kind = 1 ) {
		StatsPlayer p;
		p.slot = slot;
		p.reportSlot = report;
		p.inGame = true;
		p.kind = kind;
		p.name = Q_String( name );
		for ( auto [id, v] : stats ) {
			p.stats[id] = v;
		}
		int32_t line = -2;
		return CollectStatsPlayer( rows, count, p, weights, line ) ? line : -2;
	}
};

StatsAward Award( int32_t priority, int32_t s1, int32_t text ) {
	StatsAward a;
	a.present = true;
	a.priority = priority;
	a.statistic[0] = s1;
	a.statistic[1] = a.statistic[2] = a.statistic[3] = 16;
	a.textId = text;
	return a;
}

} // namespace

// A player reporting into another's slot adds to that row; the row keeps the receiver's name whichever comes first.
TEST( StatsRules, AContributingPlayerMergesIntoTheReceiversRow ) {
	Rows r;
	EXPECT_EQ( r.Add( 1, 0, "Helper", { { 0, 3 } } ), 0 ) << "the first player into an empty row writes its line";
	EXPECT_EQ( r.Add( 0, 0, "Receiver", { { 0, 4 }, { 12, 10 } } ), 0 ) << "the row's own player writes the line again";
	EXPECT_EQ( r.Add( 2, 2, "Other", { { 3, 1 } } ), 1 );
	EXPECT_EQ( r.count, 2 );
	EXPECT_EQ( r.rows[0].stats[0], 7 );
	EXPECT_EQ( r.rows[0].stats[12], 10 );
	EXPECT_TRUE( r.rows[0].name == Q_String( "Receiver" ) );
	EXPECT_EQ( r.rows[0].score, 17 );
	// left out: a report slot outside 0..7, a player not in the game, a kind other than 1 and 2
	EXPECT_EQ( r.Add( 8, 8, "Out", { { 0, 1 } } ), -2 );
	EXPECT_EQ( r.Add( 3, 3, "World", { { 0, 1 } }, 0 ), -2 );
	EXPECT_EQ( r.count, 2 );
}

// Statistics 13 and 14 take each other's weight rows; an id above 15 weighs nothing.
TEST( StatsRules, WeightRowsThirteenAndFourteenAreExchanged ) {
	float w[STATS_COUNT];
	for ( int32_t i = 0; i < STATS_COUNT; i++ ) {
		w[i] = static_cast<float>( i );
	}
	EXPECT_EQ( StatsWeight( w, 13 ), 14.0f );
	EXPECT_EQ( StatsWeight( w, 14 ), 13.0f );
	EXPECT_EQ( StatsWeight( w, 12 ), 12.0f );
	EXPECT_EQ( StatsWeight( w, 16 ), 0.0f );
	EXPECT_EQ( StatsWeight( w, -1 ), 0.0f );
	Rows r;
	r.weights[13] = 2.0f;
	r.weights[14] = 5.0f;
	r.Add( 0, 0, "A", { { 13, 10 }, { 14, 1 } } );
	EXPECT_EQ( r.rows[0].score, 10 * 5 + 1 * 2 ) << "ore by row 14, power by row 13";
}

TEST( StatsRules, AwardsAreJudgedInAscendingPriorityFromTheTablesStart ) {
	Rows r;
	r.Add( 0, 0, "A", { { 0, 5 }, { 4, 9 } } );
	r.Add( 1, 1, "B", { { 0, 7 }, { 12, 3 } } );
	StatsAward awards[STATS_AWARD_ROWS];
	// out of order: 3, 1, 2 judges only the row of priority 3
	awards[0] = Award( 3, 0, 900 );
	awards[1] = Award( 1, 4, 901 );
	awards[2] = Award( 2, 12, 902 );
	ASSERT_EQ( ValidateStatsAwards( awards ), STATS_AWARDS_OK );
	JudgeStatsAwards( r.rows, r.count, awards, r.weights );
	EXPECT_EQ( r.rows[1].awardRow, 0 ) << "B killed most";
	EXPECT_EQ( r.rows[0].awardRow, -1 ) << "priorities 1 and 2 come after 3 in the table and are never met";

	// in order: a second award won by the same row goes to nobody, not to the runner-up
	awards[0] = Award( 1, 0, 900 );
	awards[1] = Award( 2, 12, 901 );
	awards[2] = Award( 3, 4, 902 );
	JudgeStatsAwards( r.rows, r.count, awards, r.weights );
	EXPECT_EQ( r.rows[1].awardRow, 0 );
	EXPECT_EQ( r.rows[0].awardRow, 2 ) << "A wins the buildings";
	// all scores 0: nobody
	Rows zero;
	zero.Add( 0, 0, "A", {} );
	zero.Add( 1, 1, "B", {} );
	JudgeStatsAwards( zero.rows, zero.count, awards, zero.weights );
	EXPECT_EQ( zero.rows[0].awardRow, -1 );
	EXPECT_EQ( zero.rows[1].awardRow, -1 );
	// ties go to the lower row
	Rows tie;
	tie.Add( 0, 0, "A", { { 0, 2 } } );
	tie.Add( 1, 1, "B", { { 0, 2 } } );
	JudgeStatsAwards( tie.rows, tie.count, awards, tie.weights );
	EXPECT_EQ( tie.rows[0].awardRow, 0 );
}

TEST( StatsRules, MalformedAwardTablesAreReported ) {
	StatsAward awards[STATS_AWARD_ROWS];
	awards[0] = Award( 1, 0, 1 );
	awards[3] = Award( 0, 0, 1 );
	EXPECT_EQ( ValidateStatsAwards( awards ), STATS_AWARDS_PRIORITY_BELOW_ONE );
	awards[3] = Award( 1, 0, 1 );
	EXPECT_EQ( ValidateStatsAwards( awards ), STATS_AWARDS_SAME_PRIORITY );
	awards[3].present = false;
	EXPECT_EQ( ValidateStatsAwards( awards ), STATS_AWARDS_OK ) << "absent rows are not judged";
}

// The factor is zero at 9 and negative below: those targets count by 1 (the formula's division is mended); a
// negative target shows at once.
TEST( StatsRules, CountUpSteps ) {
	struct Case {
		int32_t shown, target;
		float	scale;
		int32_t next;
	} cases[] = {
		{ 0, 5, 1.0f, 1 },
		{ 4, 5, 1.0f, 5 },
		{ 5, 5, 1.0f, 5 },
		{ 0, 9, 1.0f, 1 },
		{ 0, 10000, 1.0f, 128 },
		{ 0, 10000, 2.0f, 256 },
		{ 9990, 10000, 1.0f, 10000 },
		{ 0, -7, 1.0f, -7 },
		{ 0, 0, 1.0f, 0 },
		{ 0, 10, 1.0f, 9 },
	};
	for ( const Case &c : cases ) {
		EXPECT_EQ( CountUpStep( c.shown, c.target, c.scale ), c.next ) << c.shown << " to " << c.target << " x" << c.scale;
	}
	// ~79 steps of 128 bring 10000 home
	int32_t v = 0, steps = 0;
	while ( v != 10000 && steps < 1000 ) {
		v = CountUpStep( v, 10000, 1.0f );
		steps++;
	}
	EXPECT_EQ( steps, 79 );
}

TEST( StatsRules, CountUpRowsEndsWhenEveryValueIsHome ) {
	Rows r;
	r.Add( 0, 0, "A", { { 0, 3 }, { 1, 2 } } );
	r.Add( 1, 1, "B", { { 3, 1 } } );
	int32_t steps = 0;
	while ( !CountUpRows( r.rows, r.count, 1.0f ) && steps < 100 ) {
		steps++;
	}
	EXPECT_LT( steps, 100 );
	for ( int32_t i = 0; i < r.count; i++ ) {
		for ( int32_t k = 0; k < STATS_SHOWN; k++ ) {
			EXPECT_EQ( r.rows[i].shown[k], r.rows[i].Target( k ) );
		}
	}
}

TEST( StatsRules, GameTimeText ) {
	struct Case {
		uint32_t	ms;
		const char *text;
	} cases[] = { { ( 59 * 60 + 5 ) * 1000, "59:05" }, { ( 3600 + 2 * 60 + 3 ) * 1000 + 999, "1:02:03" }, { 40 * 1000, "0:40" }, { 0, "0:00" } };
	for ( const Case &c : cases ) {
		Q_String out;
		FormatGameTime( c.ms, out );
		EXPECT_STREQ( out.GetNarrow(), c.text ) << c.ms;
	}
}

// Positions 0..5 by kind and result.
TEST( StatsRules, BottomButtonModes ) {
	using M = MenuCommonStats;
	struct Case {
		M::Kind kind;
		bool	won;
		int32_t modes[6];
	} cases[] = {
		{ M::KIND_LOCAL, false, { -1, 4, 0, 5, 2, 6 } },
		{ M::KIND_LOCAL, true, { -1, -1, 4, 0, 5, 6 } },
		{ M::KIND_NETWORK, false, { -1, -1, -1, 4, 5, 6 } },
		{ M::KIND_NETWORK, true, { -1, -1, -1, 4, 5, 6 } },
		{ M::KIND_MISSION, false, { -1, -1, 2, -1, 3, 6 } },
		{ M::KIND_MISSION, true, { -1, -1, -1, -1, 3, 6 } },
	};
	for ( const Case &c : cases ) {
		int32_t modes[6];
		M::AssignModes( c.kind, c.won, modes );
		for ( int32_t i = 0; i < 6; i++ ) {
			EXPECT_EQ( modes[i], c.modes[i] ) << "kind " << c.kind << " won " << c.won << " position " << i;
		}
	}
}
