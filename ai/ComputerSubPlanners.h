#ifndef AI_COMPUTERSUBPLANNERS_H
#define AI_COMPUTERSUBPLANNERS_H

#include <cstdint>

#include "base/Q_Vector.h"

class BaseObject;
class ComputerPlayer;
class Unit;

/*
===============================================================================

	The computer player's other planners

	The unit and technique production planners, the base manager, the
	defence, the battle-gear and route planners in their least form: they
	bind to their player, take part in its think in their places and answer
	their queries with none or 0. The base manager
	answers the worker counts and searches the building planner needs from
	the world (ai/ComputerWorld.h).

===============================================================================
*/

class AIProductionPlanner {
public:
	bool InitForPlayer( ComputerPlayer *player ) {
		owner = player;
		return true;
	}
	void Clear() { owner = nullptr; }
	void Update( uint32_t ) {}
	void DeductPendingCosts( int32_t &, int32_t &, int32_t &, int32_t & ) const {}
	// A unit (or technique) production started at once.
	bool Produce( int32_t kind, int32_t type );
	bool CanAffordUnit( int32_t ) const { return false; }
	// A unit for a war party's request (the request tag and link name it); the least planner trains none.
	void RequestUnit( int32_t, int32_t, const Q_Vector &, float, int32_t, int32_t, int32_t ) {}

private:
	ComputerPlayer *owner = nullptr;
};

class AIBaseManager {
public:
	bool InitForPlayer( ComputerPlayer *player ) {
		owner = player;
		return true;
	}
	void Clear() { owner = nullptr; }
	// The base's needs: a worker producer, a drop-off, a food site and an ore site.
	void Update( uint32_t ) { PlanBaseNeeds(); }
	void PlanBaseNeeds();
	void DeductPendingCosts( int32_t &, int32_t &, int32_t &, int32_t & ) const {}
	void RebalanceWorkers() {}
	void PlanExpansion() {}
	void ForgetUnit( Unit * ) {}
	void TakeWorker( Unit * ) {}
	void TakeWarpostUnit( Unit * ) {}
	// The worker split for the next assembly time in ms with the ore and food shares; the ore and food the
	// workers deliver within it. The least base manager expects none.
	void PlanWorkerSplit( uint32_t, float, float, float &ore, float &food ) {
		ore = 0.0f;
		food = 0.0f;
	}
	// A site the player wants secured (-1 none).
	int32_t GetSiteToSecure() const { return -1; }
	int32_t CountWorkers() const;
	int32_t CountWorkersInProduction() const;
	// Finished buildings that train workers; drop-off buildings, those being built included.
	int32_t CountWorkerTrainingBuildings() const;
	int32_t CountFoodDropOffs() const;
	// The cheapest worker type (-1: none known) and drop-off type (-1: none).
	int32_t ChooseWorkerType() const { return -1; }
	int32_t ChooseFoodDropOffType() const;
	// The side's cheapest type of a class built directly (not by an upgrade); -1 none.
	int32_t ChooseCheapestType( bool ( *inClass )( const struct ComputerBuildingType & ) ) const;
	// The player's buildings of a class among its side's types, those being built included.
	int32_t CountOfClass( bool ( *inClass )( const struct ComputerBuildingType & ) ) const;
	int32_t CountBuildersForType( int32_t type ) const;
	int32_t CountBuildersPlacing() const;
	int32_t CountWarpostPlacers() const;
	Unit   *FindNearestAvailableWorker( int32_t site, const Q_Vector &position, bool urgent ) const;
	Unit   *FindNearestWarpostUnit( int32_t site, const Q_Vector &position ) const;

private:
	int32_t Slot() const;

	ComputerPlayer *owner = nullptr;
};

class AIDefence {
public:
	bool InitForPlayer( ComputerPlayer *player ) {
		owner = player;
		return true;
	}
	void Clear() { owner = nullptr; }
	void Update( uint32_t ) {}
	void DeductPendingCosts( int32_t &, int32_t &, int32_t &, int32_t & ) const {}
	void React() {}
	void RemoveUnit( Unit * ) {}
	void NotifyAttacked( BaseObject *, BaseObject * ) {}
	void NotifyAllyAttacked( Unit *, Unit *, BaseObject * ) {}
	void NotifyAttackOrdered( Unit *, uint32_t ) {}

private:
	ComputerPlayer *owner = nullptr;
};

class AIBattleGearPlanner {
public:
	bool InitForPlayer( ComputerPlayer *player ) {
		owner = player;
		return true;
	}
	void Clear() { owner = nullptr; }
	void Update( uint32_t ) {}
	void NotifyAttacked( BaseObject *, BaseObject * ) {}
	void NotifyAllyAttacked( Unit *, Unit *, BaseObject * ) {}
	void NotifyAttackOrdered( Unit *, uint32_t ) {}
	void NotifyMeleeAttackStarted( Unit * ) {}
	void NotifyRangedAttackStarted( Unit * ) {}

private:
	ComputerPlayer *owner = nullptr;
};

class AIRoutePlanner {
public:
	bool InitForPlayer( ComputerPlayer *player ) {
		owner = player;
		return true;
	}
	void Clear() { owner = nullptr; }

private:
	ComputerPlayer *owner = nullptr;
};

#endif
