#ifndef AI_COMPUTERSUBPLANNERS_H
#define AI_COMPUTERSUBPLANNERS_H

#include <cstdint>

#include "ai/AIBaseManager.h"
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

	The battle-gear and route planners in their least form: they bind to
	their player, take part in its think in their places and answer their
	queries plainly. The route planner's routes are the path manager's
	paths (no threat is avoided), it has no approach point, and its flank
	points lie beside the target, square to the approach. The production
	planners, the base manager and the defence have headers of their own.

===============================================================================
*/

class AIBattleGearPlanner : public ComputerSubPlanner {
public:
	void Update( uint32_t ) {}
	void NotifyAttacked( BaseObject *, BaseObject * ) {}
	void NotifyAllyAttacked( Unit *, Unit *, BaseObject * ) {}
	void NotifyAttackOrdered( Unit *, uint32_t ) {}
	void NotifyMeleeAttackStarted( Unit * ) {}
	void NotifyRangedAttackStarted( Unit * ) {}
	// The war parties' hooks at departure and attack.
	void OfferOnDeparture( Unit & ) {}
	void OfferOnAttack( Unit & ) {}
};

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
