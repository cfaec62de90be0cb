#ifndef AI_REGIONMAP_H
#define AI_REGIONMAP_H

#include <cstdint>
#include <vector>

#include "base/Q_Vector.h"

class Building;
class ComputerPlayer;
class Object;
class Regions;
class StateHash;
class Unit;

/*
===============================================================================

	RegionMap

	A computer player's picture of the level. Its nodes are the level's
	walker regions and the cells of the walkable tops of static obstacles;
	the once-a-second tally counts per node the enemy and the friendly
	strength standing there, each think rates the threat of one bucket of
	at most 64 regions (at most ten buckets), and after a full pass the
	threatened regions are grouped into threat clusters and the owner hears
	where the front is. Its second half holds the resource clusters (ore and
	food objects close together) and the places of power, both by handle:
	a place whose building is gone or whose handle no longer resolves is
	removed at the next update.

===============================================================================
*/

struct ComputerTally {
	float	attack = 0.0f;
	float	defence = 0.0f;
	int32_t units = 0;
	int32_t buildings = 0;
	int32_t healers = 0;
	int32_t hidden = 0;
	int32_t weaponFlag = 0;
	int32_t knockBackImmune = 0;
	int32_t workers = 0;
};

struct RegionNode {
	static constexpr int32_t KIND_REGION = 0;
	static constexpr int32_t KIND_CELL = 1;
	static constexpr int32_t NO_ID = 0xffff;

	int32_t				 kind = KIND_REGION;
	int32_t				 index = 0; // over all nodes: the regions in level order, then the cells
	bool				 hasPosition = false;
	Q_Vector			 position;
	float				 area = 0.0f;
	int32_t				 id = NO_ID; // region id, or handle word of the obstacle's object
	int32_t				 column = 0;
	int32_t				 row = 0;
	std::vector<int32_t> neighbourIds;					  // regions
	std::vector<int32_t> neighbourColumns, neighbourRows; // cells, on the same surface
	ComputerTally		 enemy, friendly;
	float				 threat = 0.0f;
};

// A region of the level as the map takes it.
struct RegionSeed {
	int32_t				 id = RegionNode::NO_ID;
	Q_Vector			 position;
	float				 area = 0.0f;
	std::vector<int32_t> neighbours;
};

struct ThreatCluster {
	Q_Vector				  centre;
	std::vector<RegionNode *> nodes; // highest threat first
	float					  total = 0.0f;
};

struct ResourceCluster {
	int32_t				  id = 0;
	Q_Vector			  centre;
	RegionNode			 *node = nullptr;
	int32_t				  oreCount = 0, foodCount = 0;
	float				  oreTotal = 0.0f, foodTotal = 0.0f;
	float				  oreRemaining = 0.0f, foodRemaining = 0.0f;
	std::vector<uint32_t> oreObjects, foodObjects; // handle words
};

struct ComputerPlace {
	static constexpr uint32_t NO_HANDLE = 0xFFFFFFFFu;
	uint32_t				  object = NO_HANDLE;
	uint32_t				  building = NO_HANDLE;
	int32_t					  owner = -1;
	int32_t					  kind = -1;
};

// What a unit adds to a tally, worked out once for every map (the maps' nodes share their indices).
struct UnitTallyEntry {
	int32_t nodeIndex = -1; // over all nodes; -1: on none
	int32_t player = -1;
	float	attack = 0.0f;
	float	defence = 0.0f;
	bool	healer = false;
	bool	hidden = false;
	bool	weaponFlag = false;
	bool	knockBackImmune = false;
	bool	worker = false;
};

// A resource object as the clusters take it.
struct ResourceSeed {
	uint32_t handle = ComputerPlace::NO_HANDLE;
	Q_Vector position;
	bool	 food = false;
	float	 startAmount = 0.0f;
};

// The neighbours of cell ( column, row ) on a columns x rows surface, in the fixed order.
void GetCellNeighbours( int32_t column, int32_t row, int32_t columns, int32_t rows, std::vector<int32_t> &neighbourColumns,
						std::vector<int32_t> &neighbourRows );

class RegionMap {
public:
	static constexpr uint32_t MAX_BUCKETS = 10;
	static constexpr uint32_t BUCKET_SIZE = 64;
	static constexpr float	  THREAT_FLOOR = 2.0f;
	static constexpr float	  CLUSTER_RADIUS2 = 900.0f;	  // 30 units
	static constexpr float	  RESOURCE_RADIUS2 = 1600.0f; // 40 units
	static constexpr float	  START_RADIUS2 = 10000.0f;	  // 100 units

	RegionMap() = default;
	RegionMap( const RegionMap & ) = delete;
	RegionMap &operator=( const RegionMap & ) = delete;

	// The level's walker regions, the obstacle-top cells, the resource clusters and the places; false when
	// the owner is null.
	bool Init( ComputerPlayer *owner );
	// The same from given regions and resource objects (no cells): what Init does with the level's.
	bool InitFromSeeds( ComputerPlayer *owner, const std::vector<RegionSeed> &regions, const std::vector<ResourceSeed> &resources );
	void Reset();

	// Once per think of the owner.
	void Update( uint32_t now );

	// The tally.
	void		ClearTallies();
	void		AddUnit( const Unit *unit, float attack, float defence );
	// The unit's entry (false for a unit the tally skips), then its adding to this map.
	bool		MakeUnitEntry( const Unit *unit, float attack, float defence, UnitTallyEntry &out );
	void		AddUnitEntry( const UnitTallyEntry &entry );
	// A standing building of the player on the node of that index (over all nodes).
	void		AddBuildingAt( int32_t nodeIndex, int32_t player, float attack, float defence );
	// A node by its index over all nodes (regions, then cells); null when none.
	RegionNode *GetNodeByIndex( int32_t index );
	void		AddBuilding( const Building *building, float attack, float defence );

	// Lookups; null when none.
	RegionNode *GetUnitNode( const Unit *unit );
	RegionNode *GetBuildingNode( const Building *building );
	RegionNode *GetNodeAtPosition( const Q_Vector &position );
	RegionNode *FindNodeById( int32_t index );
	RegionNode *FindRegionNode( int32_t regionId );
	RegionNode *FindCellNode( int32_t obstacleHandle, int32_t column, int32_t row );
	// The region of positive area whose centre is nearest (horizontal squared distance), the earlier on a tie.
	RegionNode *FindNearestLevelRegion( const Q_Vector &position );

	// Resource clusters and places.
	ResourceCluster *FindNearestResourceCluster( const Q_Vector &position );
	ResourceCluster *FindNearestClusterWithOre( const Q_Vector &position );
	ResourceCluster *FindResourceClusterById( int32_t id );
	ComputerPlace	*FindNearestPlace( const Q_Vector &position );
	ComputerPlace	*FindPlaceByObject( uint32_t object );
	ComputerPlace	*FindPlaceByBuilding( uint32_t building );
	uint32_t		 CountAlliedPlaces() const;
	uint32_t		 CountUnownedPlaces() const;
	float			 GetPlaceValue( int32_t kind ) const;
	float			 SumOreRemaining() const;
	float			 SumFoodRemaining() const;
	void			 SumResourcesRemaining( float &ore, float &food ) const; // both sums in one pass
	// The kind of the places attached to an object or building (by handle word): -1 none, 4 when a record has
	// no bonus row before any other decides, else the kind of the highest place value (the first on a tie).
	int32_t			 GetPlacesKind( uint32_t handle ) const;
	// Rebuilds the place list from the places of power (Init does it).
	void			 BuildPlaces();

	// Threat of one node from its tallies (the owner's start position doubles it near the start).
	float ComputeThreat( const RegionNode &node ) const;

	uint32_t						  GetRegionCount() const { return static_cast<uint32_t>( regions.size() ); }
	uint32_t						  GetCellCount() const { return static_cast<uint32_t>( cells.size() ); }
	RegionNode						 *GetRegion( uint32_t i ) { return i < regions.size() ? &regions[i] : nullptr; }
	RegionNode						 *GetCell( uint32_t i ) { return i < cells.size() ? &cells[i] : nullptr; }
	uint32_t						  GetBucketCount() const { return bucketCount; }
	uint32_t						  GetBucketSize() const { return bucketSize; }
	uint32_t						  GetCurrentBucket() const { return currentBucket; }
	const std::vector<uint32_t>		 &GetBucket( uint32_t b ) const { return buckets[b]; }
	bool							  IsStarted() const { return started; }
	const std::vector<ThreatCluster> &GetThreatClusters() const { return threatClusters; }
	const std::vector<RegionNode *>	 &GetSortedRegions() const { return sorted; }
	std::vector<ResourceCluster>	 &GetResourceClusters() { return resourceClusters; }
	std::vector<ComputerPlace>		 &GetPlaces() { return places; }
	ComputerPlayer					 *GetOwner() const { return owner; }

	void AddToStateHash( StateHash &hash ) const;

	// Pieces of Update, open for the tests.
	void ComputeBucket( uint32_t bucket );
	void BuildThreatClusters();
	void UpdateResourceClusters();
	void UpdatePlaceOwners();

	// The saved game's section (ai/ComputerSave.cpp).
	friend class ComputerSave;

private:
	void BuildNodes( const std::vector<RegionSeed> &seeds );
	void BuildCells();
	void BuildBuckets();
	void BuildResourceClusters( const std::vector<ResourceSeed> &seeds );
	void CompareFronts();

	ComputerPlayer				*owner = nullptr;
	std::vector<RegionNode>		 regions;
	std::vector<RegionNode>		 cells;
	std::vector<int32_t>		 regionIndexById; // region id -> index into regions, -1 none
	std::vector<RegionNode *>	 sorted;		  // the regions by threat, highest first
	uint32_t					 bucketCount = 0;
	uint32_t					 bucketSize = 0;
	uint32_t					 currentBucket = 0;
	std::vector<uint32_t>		 buckets[MAX_BUCKETS]; // indices into regions
	bool						 started = false;
	std::vector<ThreatCluster>	 previousClusters;
	std::vector<ThreatCluster>	 threatClusters;
	std::vector<ResourceCluster> resourceClusters;
	std::vector<ComputerPlace>	 places;
};

#endif
