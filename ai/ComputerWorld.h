#ifndef AI_COMPUTERWORLD_H
#define AI_COMPUTERWORLD_H

#include <cstdint>
#include <vector>

#include "base/Q_Vector.h"
#include "buildings/PlacementSearch.h"

class Unit;

/*
===============================================================================

	ComputerWorld

	What the computer players' building planner and their least base manager
	read and do in the game, in one place: the building type values, the
	player's buildings and stock, its workers' pending constructions, the
	placement tests and the orders. The game's answers come from the managers
	(GetGameComputerWorld); tests put a world of their own in place with
	SetComputerWorld. The queries below the data sources are worked out from
	them, so a test world answers them alike.

	Every list comes in the managers' order, which is simulation state.

===============================================================================
*/

// The building type values the planner reads.
struct ComputerBuildingType {
	int32_t	 side = 0;
	bool	 aiBuildable = false;
	int32_t	 techLevel = 0;
	uint32_t buildTime = 0;	  // ms
	uint32_t upgradeTime = 0; // ms
	int32_t	 food = 0, ore = 0, power = 0;
	int32_t	 population = 0; // provided
	int32_t	 prerequisites[3] = { -1, -1, -1 };
	int32_t	 upgradesInto = -1;
	int32_t	 upgradesFrom = -1;
	bool	 needsCorruptedLand = false;
	bool	 mustBeInBuildArea = false;
	float	 buildAreaRadius = 0.0f;
	int32_t	 requiredObjectType = -1;
	bool	 dropOff = false;
	bool	 trainsWorkers = false;
	bool	 military = false;
	bool	 research = false;
	bool	 defensive = false;
	bool	 foodSite = false; // harvested where it stands
	bool	 oreSite = false;  // mined where it stands
};

// One of the player's buildings.
struct ComputerBuildingView {
	uint32_t handle = 0xFFFFFFFFu;
	int32_t	 type = -1;
	int32_t	 site = -1;
	bool	 destroyed = false;
	bool	 underConstruction = false;
	bool	 producing = false;
	uint32_t queueCount = 0;
	uint32_t queueKind[7] = {};
	int32_t	 queueId[7] = {};
	uint32_t queueTime[7] = {}; // production time of each item, ms
	float	 progress = 0.0f;	// of the item in production, 0..1
	float	 hitPointsMax = 0.0f, hitPointsStart = 0.0f, hitPointsNow = 0.0f;
	Q_Vector position;
	float	 anchorRadius = 0.0f; // footprint half extents, x and y length
	bool	 aiming = false;
	float	 weaponRange = 0.0f;
};

// A map object the site search anchors at.
struct ComputerObjectView {
	uint32_t handle = 0xFFFFFFFFu;
	Q_Vector position;
	float	 anchorRadius = 0.0f;
};

struct ComputerStock {
	int32_t food = 0, ore = 0;
	int32_t powerLevels = 0;
	int32_t freePopulation = 0;
	int32_t foodCapacity = 0, oreCapacity = 0;
	int32_t maxPowerLevels = 0;
};

// What a failed placement test met, when the request asked for it.
struct ComputerObstacles {
	bool	 corruption = false;
	Q_Vector corruptionPosition;
	float	 corruptionRotation = 0.0f;
	bool	 buildArea = false;
	Q_Vector buildAreaPosition;
	float	 buildAreaRotation = 0.0f;
};

class ComputerWorld {
public:
	static constexpr int32_t NUM_BUILDING_TYPES = 42;
	static constexpr int32_t WARPOST_TYPE = 1;
	static constexpr int32_t WARPOST_UNIT_TYPE = 50;
	// Walks over database links stop after this many types.
	static constexpr int32_t WALK_LIMIT = 42;

	virtual ~ComputerWorld() = default;

	// A think begins: what the world keeps of the last one is dropped.
	virtual void BeginThink() {}

	// ---- data sources ----
	// Null for a type outside 0..41 or without a row.
	virtual const ComputerBuildingType *GetBuildingType( int32_t type ) const = 0;
	// The player's buildings in its list order (destroyed ones included).
	virtual void						GetBuildings( int32_t player, std::vector<ComputerBuildingView> &out ) const = 0;
	virtual bool						GetStock( int32_t player, ComputerStock &out ) const = 0;
	virtual void						SetStock( int32_t player, int32_t food, int32_t ore, int32_t powerLevels ) = 0;
	virtual int32_t						GetTechLevel( int32_t player ) const = 0;
	virtual int32_t						GetSide( int32_t player ) const = 0;
	virtual bool						IsWorkerUnitType( int32_t unitType ) const = 0;
	virtual bool						IsBelowTypeLimit( int32_t player, int32_t type ) const = 0;
	// The building types of unplaced construction orders queued by the player's builders (warpost placements
	// as type 1), in the builders' order.
	virtual void						GetPendingConstructions( int32_t player, std::vector<int32_t> &types ) const = 0;
	// Builders with a construction order for the type whose building is unplaced or under construction.
	virtual int32_t						CountBuildersForType( int32_t player, int32_t type ) const = 0;
	virtual int32_t						CountBuildersPlacing( int32_t player ) const = 0;
	virtual int32_t						CountWarpostPlacers( int32_t player ) const = 0;
	virtual int32_t						CountWorkers( int32_t player ) const = 0;
	// The nearest worker free for building of the site (urgent: one at other work too); null when none.
	virtual Unit					   *FindFreeBuilder( int32_t player, int32_t site, const Q_Vector &position, bool urgent ) const = 0;
	virtual Unit					   *FindWarpostUnit( int32_t player, int32_t site, const Q_Vector &position ) const = 0;
	// A visible enemy unit or building within radius.
	virtual bool						IsEnemyNear( int32_t player, const Q_Vector &position, float radius ) const = 0;
	virtual float						GetTerrainHeight( float x, float y ) const = 0;

	// ---- placement ----
	// The request of a type at a position (the footprint from its model, the type's rules); false without a model
	// or footprint point.
	virtual bool MakeRequest( int32_t type, const Q_Vector &position, PlacementRequest &out ) const = 0;
	virtual bool CheckPlacement( int32_t player, const PlacementRequest &request, ComputerObstacles &met ) = 0;
	virtual bool FindPlacement( int32_t player, const PlacementRequest &request, float maxRadius, float step, float fineStep,
								Q_Vector &position, float &rotation, ComputerObstacles &met ) = 0;
	// Circles from minRadius out to maxRadius round the request's position.
	virtual bool FindPlacementAround( int32_t player, const PlacementRequest &request, float minRadius, float maxRadius, float step,
									  Q_Vector &position, float &rotation ) = 0;
	// Free objects of the type (no building on them), live food and ore sources holding something.
	virtual void GetFreeObjectsOfType( int32_t type, std::vector<ComputerObjectView> &out ) const = 0;
	virtual void GetResourceObjects( std::vector<ComputerObjectView> &out ) const = 0;
	// The position of a live object of a handle word.
	virtual bool GetObjectPosition( uint32_t handle, Q_Vector &out ) const = 0;

	// ---- orders ----
	// Appends an upgrade item into type to the building's queue, paid from the owner's stock.
	virtual bool QueueUpgrade( uint32_t building, int32_t type ) = 0;
	virtual bool IssueConstruction( Unit *worker, int32_t type, const Q_Vector &position, float rotation ) = 0;
	virtual bool IssueWarpost( Unit *unit, const Q_Vector &position, float rotation ) = 0;

	// ---- worked out from the sources ----
	// The types up the upgrades-into chain of type, type first; at most WALK_LIMIT, a repeat ends it.
	void	 GetUpgradeChain( int32_t type, std::vector<int32_t> &out ) const;
	// Live (not destroyed) buildings of the type or a later type of its upgrade chain.
	uint32_t CountBuildingsIncludingUpgrades( int32_t player, int32_t type ) const;
	bool	 PlayerHasBuildingOfType( int32_t player, int32_t type ) const { return CountBuildingsIncludingUpgrades( player, type ) > 0; }
	bool	 HasBuildingOfType( int32_t player, int32_t type ) const;
	bool	 HasBuildingOfTypeAtSite( int32_t player, int32_t type, int32_t site ) const;
};

// The world the planners read: the game's unless a test set its own (null: the game's again).
ComputerWorld &GetComputerWorld();
void		   SetComputerWorld( ComputerWorld *world );
ComputerWorld &GetGameComputerWorld();

#endif
