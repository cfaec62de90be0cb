#ifndef AI_AIPRODUCTIONPLANNER_H
#define AI_AIPRODUCTIONPLANNER_H

#include <cstdint>

#include "ai/AIBuildPlanner.h"
#include "base/Q_Vector.h"

class Building;
class ComputerPlayer;

/*
===============================================================================

	AIProductionPlanner

	Turns a computer player's wishes into unit training and technique
	research. Each player has two: the training planner (units, the
	population step) and the research planner (techniques of its own
	choice). A wish that can be met becomes a request of the player's queue,
	one that lacks buildings becomes building requests. The planner keeps no
	state but its owner; it draws no random numbers and breaks ties by list
	order.

===============================================================================
*/

// The owner binding every sub-planner shares.
class ComputerSubPlanner {
public:
	bool InitForPlayer( ComputerPlayer *player ) {
		owner = player;
		return true;
	}
	void			Clear() { owner = nullptr; }
	ComputerPlayer *GetOwner() const { return owner; }

protected:
	// The owner's slot; -1 unbound.
	int32_t Slot() const;

	ComputerPlayer *owner = nullptr;
};

// The first building type that lists the unit type among those it trains; -1 none.
int32_t GetTrainingBuildingType( int32_t unitType );

class AIProductionPlanner : public ComputerSubPlanner {
public:
	static constexpr int32_t WARPOST_UNIT_TYPE = 50;

	// The training planner's step (the population) and the research planner's (a technique to research).
	void UpdateTraining( uint32_t now );
	void UpdateResearch( uint32_t now );
	// Queued items the budget still owes: units' (training) or techniques' (research) costs.
	void SubtractQueuedUnits( int32_t &food, int32_t &ore, int32_t &population, int32_t &power ) const;
	void SubtractQueuedTechniques( int32_t &food, int32_t &ore, int32_t &population, int32_t &power ) const;

	// ---- units ----
	void	  RequestUnit( int32_t unitType, int32_t site, const Q_Vector &position, float priority, int32_t reason, int32_t tag,
						   int32_t link );
	bool	  CanTrainUnit( int32_t unitType, int32_t site, bool checkBudget ) const;
	bool	  GetUnitCost( int32_t unitType, BuildCost &out, bool prerequisites ) const;
	// Against the stock; the flags may be null.
	bool	  CanAffordUnit( int32_t unitType, bool *enoughOre = nullptr, bool *enoughFood = nullptr ) const;
	bool	  TrainUnit( int32_t unitType, int32_t site, const Q_Vector &position );
	Building *FindTrainingBuilding( int32_t unitType, int32_t site, const Q_Vector &position ) const;
	void	  RequestPopulationCapacity();

	// ---- plans (the war parties' composition) ----
	bool		   GetPlannedUnitCost( int32_t unitType, const BuildSchedule &plan, BuildCost &out, bool prerequisites ) const;
	bool		   PlanUnit( int32_t unitType, BuildSchedule &plan ) const;
	ScheduleEntry *FindPlannedTrainingBuilding( int32_t buildingType, BuildSchedule &plan ) const;

	// ---- techniques ----
	void		 RequestTechnique( int32_t technique, float priority, int32_t reason, int32_t extra1, int32_t extra2 );
	bool		 CanResearchTechnique( int32_t technique, bool checkBudget ) const;
	bool		 GetTechniqueCost( int32_t technique, BuildCost &out, bool prerequisites ) const;
	bool		 ResearchTechnique( int32_t technique );
	Building	*FindResearchBuilding( int32_t technique ) const;
	bool		 IsResearchAllowed() const;
	int32_t		 ChooseTechnique() const;
	uint32_t	 CountQueuedResearch( int32_t technique ) const;
	uint32_t	 CountQueuedTechniqueItems() const;
	// The score of a technique category (0 outside 0..10).
	static float CategoryScore( int32_t category );
	// A technique's cost factor, 0.85 (the dearest, or every cost 0) to 1.15 (free against the others): the average
	// of its four costs over the candidates' largest (1 where the largest is 0).
	static float CostFactor( float food, float ore, float power, float seconds, float maxFood, float maxOre, float maxPower, float maxSeconds );
	// The population step's test: below the limit, and room left of at most 3 (7 from 10 used) or none.
	static bool	 WantsPopulationRoom( int64_t used, int64_t capacity, int64_t limit );

private:
	bool PassesLimit( int32_t unitType, const BuildSchedule *plan ) const;
	bool IsObtainable( int32_t unitType, const BuildSchedule *plan ) const;
	bool TechniqueCostWalk( int32_t technique, BuildCost &out, bool prerequisites, int32_t depth ) const;
	void RequestTechniqueWalk( int32_t technique, float priority, int32_t reason, int32_t extra1, int32_t extra2, int32_t depth );
};

#endif
