#ifndef AI_COMPUTERSUBPLANNERS_H
#define AI_COMPUTERSUBPLANNERS_H

#include <cstdint>

#include "ai/AIBaseManager.h"
#include "ai/AIProductionPlanner.h"
#include "base/Q_Vector.h"

class BaseObject;
class ComputerPlayer;
class Unit;

/*
===============================================================================

	The computer player's other planners

	The defence, the battle-gear and route planners in their least form:
	they bind to their player, take part in its think in their places and
	answer their queries with none or 0. The production planners and the
	base manager have headers of their own.

===============================================================================
*/

class AIDefence : public ComputerSubPlanner {
public:
	void Update( uint32_t ) {}
	void DeductPendingCosts( int32_t &, int32_t &, int32_t &, int32_t & ) const {}
	void React() {}
	void RemoveUnit( Unit * ) {}
	void NotifyAttacked( BaseObject *, BaseObject * ) {}
	void NotifyAllyAttacked( Unit *, Unit *, BaseObject * ) {}
	void NotifyAttackOrdered( Unit *, uint32_t ) {}
};

class AIBattleGearPlanner : public ComputerSubPlanner {
public:
	void Update( uint32_t ) {}
	void NotifyAttacked( BaseObject *, BaseObject * ) {}
	void NotifyAllyAttacked( Unit *, Unit *, BaseObject * ) {}
	void NotifyAttackOrdered( Unit *, uint32_t ) {}
	void NotifyMeleeAttackStarted( Unit * ) {}
	void NotifyRangedAttackStarted( Unit * ) {}
};

class AIRoutePlanner : public ComputerSubPlanner {};

#endif
