#ifndef AI_AIBUILDPLANNER_H
#define AI_AIBUILDPLANNER_H

#include <cstdint>
#include <vector>

#include "ai/ComputerWorld.h"
#include "base/Q_Vector.h"

class ComputerPlayer;
class StateHash;

/*
===============================================================================

	AIBuildPlanner

	A computer player's decisions on buildings: a wish for a type becomes a
	building request (or requests for its missing prerequisites), a request
	handed back by the player's request pass becomes an upgrade or a worker's
	construction order at a site the search finds, and the think's budget
	loses what is ordered but not yet paid. A search that failed only for
	lack of corrupted land or outside the build area remembers that spot, and
	a warpost or a build-area building is placed beside it.

	The build schedule estimates when buildings of a type are ready: one
	entry per existing or planned building with its completion time and the
	time it has worked off its queue (ms from now; NO_TIME none).

	Every walk over database links (prerequisites, upgrade chains) stops
	after ComputerWorld::WALK_LIMIT types or at a type met before in the
	same walk, answering false or none.

===============================================================================
*/

struct ScheduleEntry {
	int32_t				 type = -1;
	int32_t				 spare = 0;
	uint32_t			 freeTime = 0;
	uint32_t			 completionTime = 0;
	bool				 available = true;
	std::vector<int32_t> units;
};

using BuildSchedule = std::vector<ScheduleEntry>;

struct BuildCost {
	int32_t food = 0, ore = 0, population = 0, power = 0;
	float	seconds = 0.0f;
};

class AIBuildPlanner {
public:
	static constexpr uint32_t NO_TIME = 0xFFFFFFFFu;
	static constexpr float	  MAIN_RADIUS_SQUARED = 40000.0f;
	static constexpr float	  SITE_RADIUS_SQUARED = 2500.0f;
	static constexpr float	  THREAT_RADIUS = 25.0f;

	AIBuildPlanner() { Clear(); }

	void Clear();
	bool InitForPlayer( ComputerPlayer *player );
	void Update( uint32_t now ) { (void)now; }

	void	RequestBuilding( int32_t type, int32_t site, const Q_Vector &position, float priority, int32_t reason, int32_t extra1,
							 int32_t extra2 );
	bool	CanBuildNow( int32_t type, int32_t site, bool checkFoodAndOre ) const;
	bool	GetBuildCost( int32_t type, BuildCost &out, bool ignoreArmageddon ) const;
	// Against the player's stock, not the budget; the flags may be null.
	bool	CanAffordBuilding( int32_t type, bool *oreSufficient, bool *foodSufficient ) const;
	void	DeductPendingCosts( int32_t &food, int32_t &ore, int32_t &freePopulation, int32_t &powerLevels ) const;
	bool	ExecuteBuildRequest( int32_t type, int32_t site, const Q_Vector &position, int32_t reason, int32_t extra1, int32_t extra2,
								 bool urgent );
	// The last ExecuteBuildRequest failed only for want of a free builder.
	bool	LackedBuilder() const { return lackedBuilder; }
	bool	BuildWarpostNear( const Q_Vector &position, float clearance, int32_t site );
	bool	BuildAreaBuildingNear( const Q_Vector &position, float clearance, int32_t site );
	int32_t ChooseBuildAreaType( int32_t site ) const;

	// ---- site search ----
	// The request of a type with the square footprint (half extents A) and the measure h; false without one.
	bool		MakeSiteRequest( int32_t type, const Q_Vector &position, PlacementRequest &request, float &h ) const;
	// Rotation or facing of a type's request (a draw of g_AIRandom for the rotated types).
	void		ApplyRotationOrFacing( int32_t type, PlacementRequest &request );
	// The whole search of a building request; false: no site (obstacles noted when asked).
	bool		FindSite( int32_t type, int32_t site, const PlacementRequest &request, float radiusSquared, float h, Q_Vector &outPosition,
						  float &outRotation );
	bool		FindSiteOnObject( const PlacementRequest &request, Q_Vector &outPosition, float &outRotation );
	bool		FindSiteNearResources( const PlacementRequest &request, float radiusSquared, float h, Q_Vector &outPosition,
									   float &outRotation );
	bool		FindSiteNearBase( const PlacementRequest &request, float radiusSquared, int32_t site, float h, bool keepAway, float gap,
								  Q_Vector &outPosition, float &outRotation );
	bool		FindSiteForDefensiveBuilding( const PlacementRequest &request, float radiusSquared, int32_t site, float h,
											  Q_Vector &outPosition, float &outRotation );
	// The 15 candidates round an anchor at distance D, in the search order.
	static void GetCandidatesAround( const Q_Vector &anchor, const Q_Vector &toward, float distance, std::vector<Q_Vector> &out );
	bool		FindSiteAroundAnchor( const Q_Vector &anchor, float distance, const PlacementRequest &request, bool keepAway,
									  Q_Vector &outPosition, float &outRotation );
	bool		IsNearAimingBuilding( const Q_Vector &position ) const;

	// ---- build schedule ----
	void	 ScheduleExistingBuildings( BuildSchedule &schedule ) const;
	bool	 ScheduleBuilding( int32_t type, BuildSchedule &schedule ) const;
	bool	 EstimateBuild( int32_t type, const BuildSchedule &schedule, BuildCost &out, bool ignoreArmageddon ) const;
	bool	 IsScheduled( int32_t type, const BuildSchedule &schedule ) const;
	bool	 IsScheduledWithUpgrades( int32_t type, const BuildSchedule &schedule ) const;
	uint32_t GetScheduledCompletion( int32_t type, const BuildSchedule &schedule ) const;
	uint32_t GetEarliestFreeTime( int32_t type, const BuildSchedule &schedule ) const;
	uint32_t GetEarliestFreeTimeWithUpgrades( int32_t type, const BuildSchedule &schedule ) const;
	uint32_t CountScheduledUnits( int32_t unitType, const BuildSchedule &schedule ) const;

	// The obstacle memory of the last search.
	const ComputerObstacles &GetObstacles() const { return obstacles; }
	void					 AddToStateHash( StateHash &hash ) const;

	// The saved game's section (ai/ComputerSave.cpp).
	friend class ComputerSave;

private:
	int32_t Slot() const;
	bool	ArmageddonWithoutWorkers( bool ignore ) const;
	void	RequestBuildingWalk( int32_t type, int32_t site, const Q_Vector &position, float priority, int32_t reason, int32_t extra1,
								 int32_t extra2, std::vector<int32_t> &path );
	bool	CostWalk( int32_t type, BuildCost &out, bool ignoreArmageddon, std::vector<int32_t> &path ) const;
	bool	EstimateWalk( int32_t type, const BuildSchedule &schedule, BuildCost &out, bool ignoreArmageddon,
						  std::vector<int32_t> &path ) const;
	bool	ScheduleWalk( int32_t type, BuildSchedule &schedule, std::vector<int32_t> &path ) const;
	bool	PassesBuildChecks( int32_t type, int32_t site ) const;
	bool	TryUpgrade( int32_t type, int32_t site );
	void	NoteObstacles( const ComputerObstacles &met );
	bool	Check( const PlacementRequest &request, const Q_Vector &candidate, Q_Vector &outPosition, float &outRotation );

	ComputerPlayer	 *owner;
	ComputerObstacles obstacles;
	bool			  lackedBuilder = false;
};

#endif
