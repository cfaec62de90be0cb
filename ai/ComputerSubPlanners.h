#ifndef AI_COMPUTERSUBPLANNERS_H
#define AI_COMPUTERSUBPLANNERS_H

#include <cstdint>

#include "ai/AIBaseManager.h"
#include "ai/AIBattleGearPlanner.h"
#include "ai/AIProductionPlanner.h"
#include "base/Q_Vector.h"

class BaseObject;
class ComputerPlayer;
class Path;
class Unit;
struct PathRequest;

/*
===============================================================================

	The computer player's other planners

	The route planner's war-party queries: routes are the path manager's
	paths, there is no approach point, and flank points lie beside the
	target, square to the approach. The battle-gear planner, the
	production planners, the base manager and the defence have headers of
	their own.

===============================================================================
*/

class AIRoutePlanner : public ComputerSubPlanner {
public:
	// An approach point short of the target; false: none (the target itself is approached).
	bool  FindApproachPoint( const PathRequest &request, const Q_Vector &from, const Q_Vector &to, Q_Vector &out ) const;
	// One or two flank points round the target, reachable from `from`; false: none.
	bool  FindFlankPoint( const PathRequest &request, const Q_Vector &from, const Q_Vector &to, Q_Vector &out ) const;
	bool  FindFlankPoints( const PathRequest &request, const Q_Vector &from, const Q_Vector &to, Q_Vector &first,
						   Q_Vector &second ) const;
	// A path from the path pool (the caller frees it); null when none.
	Path *PlanRoute( const Q_Vector &from, const Q_Vector &to, const PathRequest &request ) const;
	Path *PlanFlankRoute( const Q_Vector &from, const Q_Vector &via, const Q_Vector &to, const PathRequest &request ) const;
};

#endif
