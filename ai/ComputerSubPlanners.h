#ifndef AI_COMPUTERSUBPLANNERS_H
#define AI_COMPUTERSUBPLANNERS_H

#include <cstdint>
#include <vector>

#include "ai/AIBaseManager.h"
#include "ai/AIBattleGearPlanner.h"
#include "ai/AIProductionPlanner.h"
#include "base/Q_Vector.h"

class BaseObject;
class ComputerPlayer;
class Path;
class StateHash;
class Unit;
struct PathRequest;

/*
===============================================================================

	The computer player's other planners

	The route planner (its war-party queries and the planner below). The
	battle-gear planner, the production planners, the base manager and the
	defence have headers of their own.

===============================================================================
*/

// A point of a route: position, the path node kind (1 ground, 8 onto, 9 on, 10 off a walkable top; -1 none) and
// the static obstacle's id (-1 none).
struct RouteWaypoint {
	Q_Vector position = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
	int32_t	 kind = -1;
	int32_t	 obstacle = -1;
};

struct FlankCandidate {
	Q_Vector position = Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
	float	 weight = 0.0f;
};

// The sight the route planner reads in place of the enemies' fog planes (tests): whether the slot sees the
// terrain cell; null: the fog of war.
typedef bool ( *RouteCellSight )( int32_t slot, int32_t column, int32_t row, void *data );

/*
===============================================================================

	AIRoutePlanner

	Routes out of the enemies' sight, flank, rear and pincer points and ways
	out of an exposed position. Sight is an enemy player's fog of war (by
	slot, never the local display). A search publishes the searching slot
	and swaps the searchers' callbacks only for its own duration; both are
	restored on every exit. Paths come from the path pool and belong to the
	caller. Draws: one per flank candidate, from g_AIRandom.

===============================================================================
*/

class AIRoutePlanner : public ComputerSubPlanner {
public:
	static constexpr float COVER_RUN = 5.0f;
	static constexpr int   NUM_RAYS = 16;

	// The lists emptied, the points zeroed, the owner unbound.
	void Clear();

	// ---- sight ----
	bool IsThreatened( const Q_Vector &position ) const;
	bool IsCellSeen( int32_t column, int32_t row ) const;
	bool IsCellWatched( int32_t column, int32_t row ) const;
	bool IsLineExposed( const Q_Vector &a, const Q_Vector &b ) const;

	// ---- routes (null: none) ----
	Path *FindUnseenRoute( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request );
	Path *FindEscapeRoute( const Q_Vector &start, const Q_Vector &goal, const Q_Vector &threatSource, const PathRequest &request );

	// ---- flank points (false: none; the target must be exposed) ----
	bool FindFlankPoint( const Q_Vector &start, const Q_Vector &target, const PathRequest &request, Q_Vector &out );
	bool FindRearPoint( const Q_Vector &start, const Q_Vector &target, const PathRequest &request, Q_Vector &out );
	bool FindPincerPoints( const Q_Vector &start, const Q_Vector &target, const PathRequest &request, Q_Vector &first, Q_Vector &second );
	// The cover walk from `from` along the line to `to`: the centre of the cell where a run of unseen cells
	// reachable from origin first reaches minRun; false when none.
	bool CoverWalk( const Q_Vector &from, const Q_Vector &to, const Q_Vector &origin, const PathRequest &request, float minRun,
					Q_Vector &out ) const;

	const std::vector<FlankCandidate> &GetCandidates() const { return candidates; }
	const FlankCandidate			  *GetBestCandidate() const { return candidates.empty() ? nullptr : &candidates.front(); }
	const FlankCandidate			  &GetFirstFlankPoint() const { return firstFlank; }
	const FlankCandidate			  &GetSecondFlankPoint() const { return secondFlank; }
	void							   AddToStateHash( StateHash &hash ) const;

	static void	   SetCellSight( RouteCellSight sight, void *data );
	// The slot of the computer player whose search runs, -1 between searches.
	static int32_t GetSearchingSlot();

	// ---- the war parties' queries ----
	// An approach point short of the target; false: none (the target itself is approached).
	bool  FindApproachPoint( const PathRequest &request, const Q_Vector &from, const Q_Vector &to, Q_Vector &out ) const;
	// One flank point (the covered one when there is one, else beside the target), reachable from `from`; false: none.
	bool  FindFlankPoint( const PathRequest &request, const Q_Vector &from, const Q_Vector &to, Q_Vector &out );
	bool  FindFlankPoints( const PathRequest &request, const Q_Vector &from, const Q_Vector &to, Q_Vector &first, Q_Vector &second );
	// The unseen route when there is one, else the path manager's path; null when none (the caller frees it).
	Path *PlanRoute( const Q_Vector &from, const Q_Vector &to, const PathRequest &request );
	Path *PlanFlankRoute( const Q_Vector &from, const Q_Vector &via, const Q_Vector &to, const PathRequest &request );

private:
	bool CollectCandidates( const Q_Vector &start, const Q_Vector &target, const PathRequest &request, std::vector<FlankCandidate> &out );
	void ScoreByHeading( std::vector<FlankCandidate> &list, const Q_Vector &target, float heading ) const;

	std::vector<FlankCandidate> candidates;
	FlankCandidate				firstFlank;
	FlankCandidate				secondFlank;
};

#endif
