// The computer player's route planner on small open grids built by the tools, with an enemy's sight of the test's
// own in place of the fog planes: the sight tests, unseen and escape routes, and the flank searches.

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerPlayer.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "pathing/GridSearcher.h"
#include "pathing/Path.h"
#include "tests/pathing/PathingFixture.h"
#include "world/PlayerManager.h"

namespace {

// Slot numbers that also serve as team numbers, since SetUp gives slot s team s. The ally case
// relies on this when it writes COMPUTER into the enemy's team.
constexpr int32_t COMPUTER = 0;
constexpr int32_t ENEMY = 1;

// The cells the enemy sees.
std::set<std::pair<int32_t, int32_t>> g_Seen;

// Answers only for ENEMY, so a seen cell counts as watched by that one slot and the computer's own
// slot sees nothing. The context pointer is unused.
bool FakeSight( int32_t slot, int32_t column, int32_t row, void * ) {
	return slot == ENEMY && g_Seen.count( { column, row } ) != 0;
}

// Both corners are included: (20, 0) to (22, 20) marks 3 columns by 21 rows, 63 cells. Calls add
// to the set, and a cell marked twice is held once.
void SeeRect( int32_t x0, int32_t y0, int32_t x1, int32_t y1 ) {
	for ( int32_t x = x0; x <= x1; x++ ) {
		for ( int32_t y = y0; y <= y1; y++ ) {
			g_Seen.insert( { x, y } );
		}
	}
}

Q_Vector At( float x, float y ) {
	return Q_Vector( x, y, 0.0f, 1.0f );
}

class RoutePlannerTest : public PathingTest {
protected:
	// A failed ASSERT here leaves SetUp at once; gtest then skips the test body but still runs
	// TearDown.
	void SetUp() override {
		PathingTest::SetUp();
		// Columns run 0..47 and rows 0..63, so SeeRect( 0, 0, 47, 63 ) leaves no cell unseen.
		ASSERT_TRUE( StartGame( PathingWorld::Flat( 48, 64, 1.0f ), PathingSettings() ) );
		g_GameOptions.gameType = 3;
		for ( int32_t s = 0; s < 2; s++ ) {
			g_GameSetup.slots[s].playerType = GameSetup::PLAYER_TYPE_COMPUTER;
			g_GameSetup.slots[s].takingPart = 1;
			// Different teams make the two slots enemies; on a shared team the enemy's sight would
			// not count and the seen cells would have no effect.
			g_GameSetup.slots[s].team = s;
		}
		g_PlayerManager.Kill();
		ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
		for ( int32_t s = 0; s < 2; s++ ) {
			g_PlayerManager.SetPlayerActive( s, true );
			Player *p = g_PlayerManager.GetPlayer( s );
			p->present = true;
			for ( int32_t q = 0; q < 4; q++ ) {
				p->SetNeutralOff( q );
			}
		}
		ASSERT_TRUE( player.InitWithSeeds( COMPUTER, At( 5.0f, 5.0f ), {}, {} ) );
		// The set is global and outlives the fixture, so cells from an earlier test would
		// otherwise still be seen here.
		g_Seen.clear();
		AIRoutePlanner::SetCellSight( FakeSight, nullptr );
		// A fixed seed makes the draws from g_AIRandom repeat from run to run.
		g_AIRandom.Seed( 7 );
	}
	// The sight hook, slots and game type are globals, so they are put back for the next test. The
	// player is reset while the player manager and the pathing world still stand.
	void TearDown() override {
		AIRoutePlanner::SetCellSight( nullptr, nullptr );
		player.Reset();
		g_PlayerManager.Kill();
		g_GameSetup.ResetSlots();
		g_GameOptions.gameType = 0;
		PathingTest::TearDown();
	}

	AIRoutePlanner &Routes() { return player.GetRoutePlanner(); }

	// The searchers are back on their defaults and no slot is published.
	void ExpectRestored() {
		// The grid searcher is shared through g_PathManager. A cost, heuristic or cell test left
		// behind by one search would bend the ordinary FindPath calls that follow.
		GridSearcher *grid = g_PathManager->GetGridSearcher();
		EXPECT_EQ( grid->GetStepCost(), &GridSearcher::DefaultStepCost );
		EXPECT_EQ( grid->GetHeuristic(), &GridSearcher::DefaultHeuristic );
		EXPECT_EQ( grid->GetCellTest(), &GridSearcher::DefaultCellTest );
		EXPECT_EQ( AIRoutePlanner::GetSearchingSlot(), -1 );
	}

	// No leg of the path from start crosses a seen cell.
	bool Unseen( const Path &p, const Q_Vector &start ) {
		// The first leg runs from start to the first waypoint, so start must be passed in. Whole
		// legs are tested because two unseen waypoints can have a seen band between them. A path
		// without waypoints counts as unseen.
		Q_Vector from = start;
		for ( const Waypoint *w = p.GetFirstWaypoint(); w != nullptr; w = w->next ) {
			if ( Routes().IsLineExposed( from, w->position ) ) {
				return false;
			}
			from = w->position;
		}
		return true;
	}

	ComputerPlayer player;
};

TEST_F( RoutePlannerTest, ACellIsWatchedFromItsThirteenPatternCellsOnly ) {
	g_Seen.insert( { 10, 10 } );
	// The cell itself, its four direct neighbours, four cells 3 away along the axes and four 3
	// away on both axes: 1 + 4 + 4 + 4 = 13. Distance 2 is a gap: (9, 10) and (7, 10) are watched,
	// (8, 10) is not.
	const std::set<std::pair<int32_t, int32_t>> watched = { { 10, 10 }, { 9, 10 }, { 11, 10 }, { 10, 9 }, { 10, 11 }, { 7, 10 }, { 13, 10 }, { 10, 7 }, { 10, 13 }, { 7, 7 }, { 13, 7 }, { 7, 13 }, { 13, 13 } };
	// The scan reaches past the pattern, which spans 7..13, so the 387 unlisted cells of these 400
	// must come out unwatched.
	for ( int32_t x = 0; x < 20; x++ ) {
		for ( int32_t y = 0; y < 20; y++ ) {
			EXPECT_EQ( Routes().IsCellWatched( x, y ), watched.count( { x, y } ) != 0 ) << x << "," << y;
		}
	}
	EXPECT_TRUE( Routes().IsThreatened( At( 10.5f, 10.5f ) ) );
	// Cell (11, 10) is watched but not itself seen: IsThreatened goes by the exact cell, without
	// the pattern.
	EXPECT_FALSE( Routes().IsThreatened( At( 11.5f, 10.5f ) ) );
	EXPECT_TRUE( Routes().IsLineExposed( At( 5.5f, 10.5f ), At( 15.5f, 10.5f ) ) );
	// Row 11 passes through the watched cell (10, 11) but no seen one, so a line too is judged by
	// seen cells alone.
	EXPECT_FALSE( Routes().IsLineExposed( At( 5.5f, 11.5f ), At( 15.5f, 11.5f ) ) );
	// an ally sees nothing the planner fears
	g_GameSetup.slots[ENEMY].team = COMPUTER;
	g_PlayerManager.Kill();
	// The manager is rebuilt after the team change, and both slots are made active again. Cell
	// (10, 10) is still seen by the enemy slot, so only the alliance can turn the answer to false.
	ASSERT_TRUE( g_PlayerManager.Init( 0 ) );
	g_PlayerManager.SetPlayerActive( 0, true );
	g_PlayerManager.SetPlayerActive( 1, true );
	EXPECT_FALSE( Routes().IsCellWatched( 10, 10 ) );
}

// Sight for slot 8 alone, at every cell, so a threat reported under this hook can only come from
// that slot.
bool SeesAll( int32_t slot, int32_t, int32_t, void * ) {
	return slot == 8;
}

// The game's observer slot (active, team 10) sees the whole map and is no enemy whose sight counts.
TEST_F( RoutePlannerTest, TheObserverSlotsSightDoesNotCount ) {
	AIRoutePlanner::SetCellSight( SeesAll, nullptr );
	g_GameSetup.slots[8].team = 10;
	g_PlayerManager.SetPlayerActive( 8, true );
	EXPECT_FALSE( Routes().IsThreatened( At( 10.5f, 10.5f ) ) );
	g_GameSetup.slots[8].team = 8;
	// On a team other than 10 the slot gets no special treatment: the planner has to agree with
	// whatever AreEnemies says.
	EXPECT_EQ( Routes().IsThreatened( At( 10.5f, 10.5f ) ), g_PlayerManager.AreEnemies( COMPUTER, 8 ) );
}

TEST_F( RoutePlannerTest, WithoutEnemySightTheRouteEndsAtTheGoalWithDefaultsRestored ) {
	Path *p = Routes().FindUnseenRoute( At( 5.5f, 5.5f ), At( 40.5f, 50.5f ), GetDefaultPathRequest() );
	ASSERT_NE( p, nullptr );
	ASSERT_NE( p->GetLastWaypoint(), nullptr );
	EXPECT_FLOAT_EQ( p->GetLastWaypoint()->position.x, 40.5f );
	EXPECT_FLOAT_EQ( p->GetLastWaypoint()->position.y, 50.5f );
	EXPECT_GT( p->length, 0.0f );
	// Paths come from the pool, and the caller gives each one back.
	g_PathPool.FreePath( p );
	ExpectRestored();
}

TEST_F( RoutePlannerTest, BothEndsUnseenTheRouteGoesRoundTheSeenBand ) {
	// The band stands between start and goal on row 5 and ends at row 20, which leaves rows 21 to
	// 63 open for a detour.
	SeeRect( 20, 0, 22, 20 );
	const Q_Vector start = At( 5.5f, 5.5f ), goal = At( 40.5f, 5.5f );
	// The ordinary path is the control: if it missed the band, an unseen route would prove
	// nothing.
	Path		  *plain = g_PathManager->FindPath( start, goal, GetDefaultPathRequest(), false );
	ASSERT_NE( plain, nullptr );
	EXPECT_FALSE( Unseen( *plain, start ) ) << "the ordinary path crosses the band";
	g_PathPool.FreePath( plain );
	Path *p = Routes().FindUnseenRoute( start, goal, GetDefaultPathRequest() );
	ASSERT_NE( p, nullptr );
	EXPECT_TRUE( Unseen( *p, start ) );
	EXPECT_FLOAT_EQ( p->GetLastWaypoint()->position.x, goal.x );
	EXPECT_FLOAT_EQ( p->GetLastWaypoint()->position.y, goal.y );
	g_PathPool.FreePath( p );
	ExpectRestored();
}

TEST_F( RoutePlannerTest, ASeenGoalWithNoUnseenCellOnThePathGetsTheOrdinaryPath ) {
	SeeRect( 0, 0, 47, 63 );
	const Q_Vector start = At( 5.5f, 5.5f ), goal = At( 30.5f, 40.5f );
	Path		  *plain = g_PathManager->FindPath( start, goal, GetDefaultPathRequest(), false );
	Path		  *p = Routes().FindUnseenRoute( start, goal, GetDefaultPathRequest() );
	ASSERT_NE( plain, nullptr );
	ASSERT_NE( p, nullptr );
	// This must be an ASSERT: the loop below stops on a alone, and with fewer waypoints in plain
	// it would read through a null b.
	ASSERT_EQ( p->GetWaypointCount(), plain->GetWaypointCount() );
	for ( const Waypoint *a = p->GetFirstWaypoint(), *b = plain->GetFirstWaypoint(); a != nullptr; a = a->next, b = b->next ) {
		EXPECT_FLOAT_EQ( a->position.x, b->position.x );
		EXPECT_FLOAT_EQ( a->position.y, b->position.y );
	}
	g_PathPool.FreePath( p );
	g_PathPool.FreePath( plain );
	ExpectRestored();
}

TEST_F( RoutePlannerTest, AnExposedStartIsLedIntoTheFirstUnseenCell ) {
	SeeRect( 0, 0, 10, 63 );
	const Q_Vector start = At( 5.5f, 30.5f ), goal = At( 40.5f, 30.5f );
	Path		  *p = Routes().FindUnseenRoute( start, goal, GetDefaultPathRequest() );
	ASSERT_NE( p, nullptr );
	EXPECT_FLOAT_EQ( p->GetLastWaypoint()->position.x, goal.x );
	// after leaving the seen strip no leg runs back into it
	bool left = false;
	for ( const Waypoint *w = p->GetFirstWaypoint(); w != nullptr; w = w->next ) {
		// Column 10 ends at x = 11.0, so that value already counts as outside. The flag stays set
		// once raised; waypoints inside the strip are accepted only before it.
		left = left || w->position.x >= 11.0f;
		EXPECT_FALSE( left && w->position.x < 11.0f );
	}
	g_PathPool.FreePath( p );
	ExpectRestored();
}

TEST_F( RoutePlannerTest, SearchesBetweenPositionsOutsideTheMapOrUnreachableFindNothing ) {
	// A start left of the map, then a goal beyond its 48 columns, then an escape goal beyond its
	// 64 rows. The failing exits must restore the searcher as well.
	EXPECT_EQ( Routes().FindUnseenRoute( At( -5.0f, 5.0f ), At( 40.5f, 5.5f ), GetDefaultPathRequest() ), nullptr );
	EXPECT_EQ( Routes().FindUnseenRoute( At( 5.5f, 5.5f ), At( 400.0f, 5.5f ), GetDefaultPathRequest() ), nullptr );
	EXPECT_EQ( Routes().FindEscapeRoute( At( 5.5f, 5.5f ), At( 5.5f, 500.0f ), At( 1.0f, 1.0f ), GetDefaultPathRequest() ), nullptr );
	ExpectRestored();
}

TEST_F( RoutePlannerTest, EscapeFromTheThreatsOwnPositionFindsNoCoverButStillARoute ) {
	SeeRect( 0, 0, 47, 20 );
	const Q_Vector start = At( 10.5f, 10.5f ), goal = At( 30.5f, 50.5f );
	// With the threat on the start itself, no direction leads away from it; the search must still
	// deliver a route to the goal.
	Path		  *p = Routes().FindEscapeRoute( start, goal, start, GetDefaultPathRequest() );
	ASSERT_NE( p, nullptr );
	EXPECT_FLOAT_EQ( p->GetLastWaypoint()->position.x, goal.x );
	EXPECT_FLOAT_EQ( p->GetLastWaypoint()->position.y, goal.y );
	g_PathPool.FreePath( p );
	// away from a threat below, the lead goes up into cover first
	p = Routes().FindEscapeRoute( start, goal, At( 10.5f, 2.5f ), GetDefaultPathRequest() );
	ASSERT_NE( p, nullptr );
	// Seen row 20 ends at y = 21.0, so the very first waypoint already lies in cover.
	EXPECT_GE( p->GetFirstWaypoint()->position.y, 21.0f );
	g_PathPool.FreePath( p );
	ExpectRestored();
}

TEST_F( RoutePlannerTest, AnUnseenTargetOrSixteenBlockedRaysFailEveryFlankSearch ) {
	const Q_Vector start = At( 5.5f, 5.5f ), target = At( 30.5f, 30.5f );
	Q_Vector	   a, b;
	EXPECT_FALSE( Routes().FindFlankPoint( start, target, GetDefaultPathRequest(), a ) ) << "target unseen";
	EXPECT_FALSE( Routes().FindRearPoint( start, target, GetDefaultPathRequest(), a ) );
	EXPECT_FALSE( Routes().FindPincerPoints( start, target, GetDefaultPathRequest(), a, b ) );
	// Now the target is seen, but so is every other cell, and no ray can find cover.
	SeeRect( 0, 0, 47, 63 );
	EXPECT_FALSE( Routes().FindFlankPoint( start, target, GetDefaultPathRequest(), a ) ) << "no run of 5 unseen";
	EXPECT_FALSE( Routes().FindRearPoint( start, target, GetDefaultPathRequest(), a ) );
	EXPECT_FALSE( Routes().FindPincerPoints( start, target, GetDefaultPathRequest(), a, b ) );
	EXPECT_TRUE( Routes().GetCandidates().empty() );
	ExpectRestored();
}

TEST_F( RoutePlannerTest, FlankCandidatesAreCoveredAndWeightedByTheirDistanceToTheTarget ) {
	// The seen square reaches 8 cells to each side of the target's cell (30, 30), so the target
	// qualifies and cover begins outside the square.
	SeeRect( 22, 22, 38, 38 );
	const Q_Vector start = At( 5.5f, 5.5f ), target = At( 30.5f, 30.5f );
	Q_Vector	   out;
	ASSERT_TRUE( Routes().FindFlankPoint( start, target, GetDefaultPathRequest(), out ) );
	const std::vector<FlankCandidate> &list = Routes().GetCandidates();
	ASSERT_FALSE( list.empty() );
	EXPECT_EQ( Routes().GetBestCandidate(), &list.front() );
	EXPECT_FLOAT_EQ( out.x, list.front().position.x );
	// The weights are scaled by the farthest candidate's distance, which is worked out again here
	// from the list itself.
	float largest = 0.0f;
	for ( const FlankCandidate &c : list ) {
		EXPECT_FALSE( Routes().IsThreatened( c.position ) );
		largest = std::max( largest, std::sqrt( ( c.position.x - target.x ) * ( c.position.x - target.x ) +
												( c.position.y - target.y ) * ( c.position.y - target.y ) ) );
	}
	for ( size_t i = 0; i < list.size(); i++ ) {
		const FlankCandidate &c = list[i];
		const float			  d = std::sqrt( ( c.position.x - target.x ) * ( c.position.x - target.x ) + ( c.position.y - target.y ) * ( c.position.y - target.y ) );
		// no armed building: the second factor is 1.5 for all; the draw lies within 5 per cent
		const float			  base = ( 0.9f + 0.2f * ( 1.0f - d / largest ) ) * 1.5f;
		// The farthest candidate has base 0.9 * 1.5 = 1.35 and may weigh 1.2825 to 1.4175; one at
		// half that distance has base 1.5. The 1e-4 allows for float rounding.
		EXPECT_GE( c.weight, base * 0.95f - 1e-4f );
		EXPECT_LE( c.weight, base * 1.05f + 1e-4f );
		if ( i > 0 ) {
			// The order follows the drawn weight, not the distance: base 1.5 drawn down to 1.43
			// ranks behind base 1.37 drawn up to 1.435.
			EXPECT_GE( list[i - 1].weight, c.weight );
		}
	}
	// the rear point lies on the far side of the target from the start
	Q_Vector rear;
	ASSERT_TRUE( Routes().FindRearPoint( start, target, GetDefaultPathRequest(), rear ) );
	// Start and target both lie on the diagonal x = y, so x + y measures progress along the line
	// between them; past the target means more than 61.
	EXPECT_GT( rear.x + rear.y, target.x + target.y );
	Q_Vector first, second;
	ASSERT_TRUE( Routes().FindPincerPoints( start, target, GetDefaultPathRequest(), first, second ) );
	EXPECT_FALSE( first.x == second.x && first.y == second.y );
	ExpectRestored();
}

} // namespace
