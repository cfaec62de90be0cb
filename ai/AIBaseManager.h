#ifndef AI_AIBASEMANAGER_H
#define AI_AIBASEMANAGER_H

#include <cstdint>
#include <vector>

#include "ai/AIProductionPlanner.h"
#include "base/Q_Vector.h"

class Building;
class Object;
class StateHash;
class Unit;
struct ComputerBuildingType;
struct ExpansionSite;
struct ResourceCluster;

/*
===============================================================================

	AIBaseManager

	A computer player's workers and sites: the ore and food targets and the
	reserve, the workers free for other work and the warpost units (kept as
	handle words and resolved at each use, so a unit gone between two
	thinks is skipped), the harvest, construction and repair assignments,
	the base's and the expansions' buildings, when and where to expand, the
	moving of workers between sites, and the worker split before a war
	party is planned. Sites: -1 the main base, else the id of the expansion's
	resource cluster; a unit's is its AI task id, a building's its planner
	tag. Orders go through the order pool in replace mode, no-engage and
	run, never as a script's.

===============================================================================
*/

// The base building classes of a side.
enum class BaseClass : int32_t {
	WORKER_PRODUCER = 0,
	DROP_OFF,
	FOOD_SITE,
	ORE_SITE
};

class AIBaseManager : public ComputerSubPlanner {
public:
	static constexpr uint32_t NO_HANDLE = 0xFFFFFFFFu;
	static constexpr int32_t  WARPOST_UNIT_TYPE = 50;
	static constexpr int32_t  NUM_JOBS = 7;

	// Lists empty, the start targets.
	bool InitForPlayer( ComputerPlayer *player );
	// The owner gone, both lists freed, targets 0.
	void Clear();
	// The base's needs, then the available workers and the warpost units.
	void Update( uint32_t now );
	void DeductPendingCosts( int32_t &, int32_t &, int32_t &, int32_t & ) const {}
	void ResetTargets();

	// ---- workers and harvesting ----
	void	 CollectAvailableWorkers();
	void	 CollectWarpostUnits();
	void	 RebalanceWorkers();
	void	 ForgetUnit( Unit *unit );
	void	 TakeWorker( Unit *unit );
	void	 TakeWarpostUnit( Unit *unit );
	bool	 IsWorkerAvailable( Unit *unit ) const;
	bool	 AssignOreGatherer( Unit *worker );
	bool	 AssignFoodGatherer( Unit *worker );
	bool	 AssignBuilder( Unit *worker );
	bool	 AssignRepairer( Unit *worker );
	uint32_t CountOreGatherersAt( const Object *object ) const;
	uint32_t CountFoodGatherersAt( const Object *object ) const;
	uint32_t CountBuildersOf( const Building *building ) const;
	uint32_t CountRepairersOf( const Building *building ) const;
	float	 EstimateConstructionTimeLeft( const Building &building ) const;
	float	 EstimateRepairTimeLeft( const Building &building ) const;

	// ---- counts and searches ----
	uint32_t CountWorkers() const;
	int32_t	 CountWorkersOfSite( int32_t site ) const;
	uint32_t CountWorkersInProduction() const;
	Unit	*GetFirstWorker() const;
	int32_t	 CountWarpostUnitsOfSite( int32_t site ) const;
	int32_t	 CountBuildersForType( int32_t type ) const;
	int32_t	 CountBuildersForTypeChain( int32_t type ) const;
	int32_t	 CountBuildersForTypeAtSite( int32_t type, int32_t site ) const;
	int32_t	 CountBuildersForTypeChainAtSite( int32_t type, int32_t site ) const;
	int32_t	 CountBuildersPlacing() const;
	int32_t	 CountWarpostPlacers() const;
	Unit	*FindNearestAvailableWorker( int32_t site, const Q_Vector &position, bool searchGatherers ) const;
	Unit	*FindNearestAvailableWorkerExcept( int32_t site, const Q_Vector &position, const std::vector<Unit *> &except,
											   bool searchGatherers ) const;
	Unit	*FindNearestWorkerOfSite( int32_t site, const Q_Vector &position ) const;
	Unit	*FindNearestNonBuilderOfSite( int32_t site, const Q_Vector &position ) const;
	Unit	*FindNearestWarpostUnit( int32_t site, const Q_Vector &position ) const;
	Unit	*FindNearestWarpostUnitExcept( int32_t site, const Q_Vector &position, const std::vector<Unit *> &except ) const;

	// ---- sites and expansion ----
	// Any site (siteOnly false) or the given one; working: complete buildings only.
	bool				   Has( BaseClass c, bool workingOnly ) const { return HasAt( c, false, -1, workingOnly ); }
	bool				   HasAtSite( BaseClass c, int32_t site, bool workingOnly ) const { return HasAt( c, true, site, workingOnly ); }
	bool				   HasWorkerProducer( bool workingOnly ) const { return Has( BaseClass::WORKER_PRODUCER, workingOnly ); }
	bool				   HasDropOff( bool workingOnly ) const { return Has( BaseClass::DROP_OFF, workingOnly ); }
	bool				   HasFoodSiteBuilding( bool workingOnly ) const { return Has( BaseClass::FOOD_SITE, workingOnly ); }
	bool				   HasOreSiteBuilding( bool workingOnly ) const { return Has( BaseClass::ORE_SITE, workingOnly ); }
	bool				   HasDropOffAtSite( int32_t site, bool workingOnly ) const { return HasAtSite( BaseClass::DROP_OFF, site, workingOnly ); }
	// The listed classes' buildings (and in progress when not working only).
	uint32_t			   CountOfClass( BaseClass c, bool workingOnly ) const;
	uint32_t			   CountWorkerProducers( bool workingOnly ) const { return CountOfClass( BaseClass::WORKER_PRODUCER, workingOnly ); }
	uint32_t			   CountDropOffs( bool workingOnly ) const { return CountOfClass( BaseClass::DROP_OFF, workingOnly ); }
	int32_t				   CountWorkingFoodSiteBuildings( bool skipUnfinished ) const;
	// The cheapest type of the class built directly; -1 none.
	int32_t				   ChooseCheapestType( BaseClass c ) const;
	int32_t				   ChooseWorkerProducerType() const { return ChooseCheapestType( BaseClass::WORKER_PRODUCER ); }
	int32_t				   ChooseDropOffType() const { return ChooseCheapestType( BaseClass::DROP_OFF ); }
	int32_t				   ChooseFoodSiteBuildingType() const { return ChooseCheapestType( BaseClass::FOOD_SITE ); }
	int32_t				   ChooseOreSiteBuildingType() const { return ChooseCheapestType( BaseClass::ORE_SITE ); }
	int32_t				   ChooseWorkerType() const;
	void				   PlanBaseNeeds();
	void				   PlanAllExpansions();
	void				   PlanSiteNeeds( const ExpansionSite &expansion );
	bool				   ShouldExpand() const;
	const ResourceCluster *ChooseExpansionSite() const;
	void				   RedistributeWorkersBetweenSites();
	// A site the player wants secured (-1 none): the expansion choice when it should expand.
	int32_t				   GetSiteToSecure() const;

	// ---- worker split ----
	void		   PlanWorkerSplit( int32_t span, float oreWeight, float foodWeight, float *oreIncome, float *foodIncome );
	float		   EstimateOreIncome( const Unit &worker, int32_t span ) const;
	float		   EstimateFoodIncome( const Unit &worker, int32_t span ) const;
	float		   FindNearestMineRoute( Building **dropOff, Building **mine ) const;
	float		   FindNearestFreeOreRoute( Building **dropOff, Object **ore ) const;
	float		   FindNearestFoodRoute( Building **dropOff, Building **foodSite ) const;
	// The present workers c split between ore (m) and food (o) by the weights and the per-worker rates.
	static void	   SplitWorkers( uint32_t c, float oreRate, float foodRate, float oreWeight, float foodWeight, uint32_t &m, uint32_t &o );
	// What one worker earns in the span on a route of distance d: 0 when the cycle is not finite and positive.
	// The expansion choice's score of a cluster (ore and food remaining, distance from the start, threat).
	static float   ExpansionScore( float ore, float food, float distance, float threat );
	// The priority of a worker request with this many workers present or in production: 100 with none, else
	// 80 less 5 a worker, 50 to 80.
	static float   WorkerRequestPriority( uint32_t have );
	// A harvest candidate's score (ore or food object, a building on it, its amount left, the distances to the
	// nearest drop-off and to the worker, the gatherers already there).
	static float   HarvestScore( bool ore, bool hasBuilding, float remaining, float dropOffDistance, uint32_t gatherers, float workerDistance );
	// A site's need: wanted less present, floored at 0.
	static int32_t SiteShortfall( int32_t wanted, int32_t present );
	// A donor site's score: 0 unless at least 4 units can move to the needing site.
	static float   DonorScore( int32_t surplusWorkers, int32_t surplusWarposts, int32_t workerNeed, int32_t warpostNeed, float distanceSquared );
	// One worker's income over the seconds: what it brings per trip times the trips (walk there, work the load at the
	// rate, carry back, deliver); 0 when the cycle is not finite and positive.
	static float   RouteIncome( float seconds, float distance, float walkSpeed, float carrySpeed, float delivery, float load, float rate,
								float trip );

	uint32_t GetOreTarget() const { return oreTarget; }
	uint32_t GetFoodTarget() const { return foodTarget; }
	uint32_t GetReserve() const { return reserve; }
	void	 SetTargets( uint32_t ore, uint32_t food, uint32_t more ) {
			oreTarget = ore;
			foodTarget = food;
			reserve = more;
	}
	const std::vector<uint32_t> &GetAvailableWorkers() const { return availableWorkers; }
	const std::vector<uint32_t> &GetWarpostUnits() const { return warpostUnits; }

	// Targets, reserve, then both lists as handle words.
	void AddToStateHash( StateHash &hash ) const;

	// Legacy counts the player's think reads.
	uint32_t CountWorkerTrainingBuildings() const { return CountWorkerProducers( true ); }
	uint32_t CountFoodDropOffs() const { return CountDropOffs( false ); }
	int32_t	 ChooseFoodDropOffType() const { return ChooseDropOffType(); }

	// The saved game's section (ai/ComputerSave.cpp).
	friend class ComputerSave;

private:
	bool HasAt( BaseClass c, bool atSite, int32_t site, bool workingOnly ) const;
	bool InClass( BaseClass c, int32_t type ) const;
	bool AssignHarvester( Unit *worker, bool ore );
	template <typename Pick>
	Unit *FindNearestInList( const std::vector<uint32_t> &list, const Q_Vector &position, Pick pick ) const;
	float RouteTo( BaseClass target, Building **dropOff, Building **site ) const;

	// What the income estimates of one worker read besides the span: found once for a whole plan.
	struct IncomeRoutes {
		bool		  ore = false, food = false; // false: that estimate is 0
		float		  walk = 0.0f, oreCarry = 0.0f, foodCarry = 0.0f, oreCount = 0.0f, foodCount = 0.0f, loadMultiplier = 1.0f;
		float		  mine = 0.0f, free = 0.0f, farm = 0.0f; // route lengths, the largest float for none
		const Object *mineObject = nullptr, *freeObject = nullptr, *farmObject = nullptr;
		bool		  hasMine = false, hasFarm = false;
	};
	IncomeRoutes FindIncomeRoutes( const Unit &worker, bool ore, bool food ) const;
	static float OreIncome( const IncomeRoutes &r, int32_t span );
	static float FoodIncome( const IncomeRoutes &r, int32_t span );

	std::vector<uint32_t> availableWorkers;
	std::vector<uint32_t> warpostUnits;
	// The level's food (0) and ore (1) sources in object list order, gathered at a rebalance's first harvest
	// assignment: the later ones scan these instead of every object; empty and not ready outside one. Not saved.
	std::vector<Object *> rebalanceSources[2];
	bool				  rebalancing = false;
	bool				  rebalanceSourcesReady = false;
	uint32_t			  oreTarget = 0;
	uint32_t			  foodTarget = 0;
	uint32_t			  reserve = 0;
};

#endif
