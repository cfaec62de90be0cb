#ifndef PATHING_DYNAMICOBSTACLEMANAGER_H
#define PATHING_DYNAMICOBSTACLEMANAGER_H

#include <cstdint>

#include "base/Q_OrientedBox.h"
#include "base/Q_Rect.h"
#include "base/Q_Vector.h"

class PositionProxy;
class ObstacleCluster;
class StateHash;

/*
===============================================================================

	Dynamic obstacle clusters

	Units that stand fighting and placed buildings are obstacles the static
	pathing data does not know. Standing objects that touch each other form a
	cluster; each is described by a member record with its outline (exact
	corners), the outline pushed out by 0.05 (grown corners, the points
	detours walk through) and which of its edges and corners lie on the
	outside of the cluster. A cluster's signature is a checksum of its
	membership; detour waypoints keep it so that a path can tell when the
	cluster it went around has changed.

	Corners are stored (min x, min y), (max x, min y), (max x, max y),
	(min x, max y) in the member's own frame; edge i runs from corner i to
	corner (i + 1) mod 4. Members are kept in ascending (handle, kind) order,
	both unsigned. Kind 0 is a unit, kind 1 a building.

	Units and buildings live above pathing; the clusters reach them through
	g_DynamicObstacleServices, which the folders above fill. Units file their
	obstacle proxies in g_UnitObstacleProximityIndex (by pool slot),
	buildings in g_BuildingObstacleProximityIndex. Simulation thread only.

===============================================================================
*/

static constexpr uint32_t CLUSTER_KIND_UNIT = 0;
static constexpr uint32_t CLUSTER_KIND_BUILDING = 1;

// What the clusters read of a live unit or building.
struct ObstacleOwner {
	const PositionProxy *proxy = nullptr; // its obstacle proxy
	Q_Vector			 position;
	Q_OrientedBox		 footprint;			// buildings: the footprint box in world space
	ObstacleCluster		*cluster = nullptr; // its cluster link
	int32_t				 player = -1;		// the owner's player slot
	bool				 deadOrIncapacitated = false;
};

// clang-format off
struct DynamicObstacleServices {
	// the live unit (building) filed in the unit (building) obstacle index under slot: its handle word; false when none
	bool	( *getUnitAt )( uint32_t slot, uint32_t &handle );
	bool	( *getBuildingAt )( uint32_t slot, uint32_t &handle );
	// a live object by handle word; false when the handle no longer resolves
	bool	( *getOwner )( uint32_t handle, ObstacleOwner &out );
	void	( *setClusterLink )( uint32_t handle, ObstacleCluster *cluster );
	// takes a unit's obstacle proxy out of the unit obstacle index
	void	( *removeObstacleProxy )( uint32_t handle );
	bool	( *areEnemies )( int32_t a, int32_t b );
};
// clang-format on

extern DynamicObstacleServices g_DynamicObstacleServices;

// The ground rectangle of a proxy: position -/+ its scaled extents in x and y.
Q_Rect GetObstacleRect( const PositionProxy &proxy );

/*
===============================================================================

	ClusterMember

===============================================================================
*/

class ClusterMember {
public:
	ClusterMember();

	// Every edge and corner exposed.
	void ResetExposure();

	uint32_t			 handle;
	uint32_t			 kind;
	const PositionProxy *proxy; // not owned; null while free
	Q_Vector			 position;
	Q_Point				 grownCorners[4];
	Q_Point				 exactCorners[4];
	bool				 edgeExposed[4];
	bool				 cornerExposed[4];
	Q_OrientedBox		 box;

	// pool slot (fixed) and links: the pool list and the cluster's member list
	int32_t		   poolIndex;
	ClusterMember *poolPrev;
	ClusterMember *poolNext;
	ClusterMember *prev;
	ClusterMember *next;
};

/*
===============================================================================

	ObstacleCluster

===============================================================================
*/

class ObstacleCluster {
public:
	ObstacleCluster();

	// Every member record back to the pool; owners' links untouched.
	void		   Clear();
	// Takes a record for the object, inserts it in order and recomputes the signature; null when the
	// object does not resolve or no record is free. The caller sets the object's cluster link.
	ClusterMember *AddMember( uint32_t handle );
	void		   RemoveMember( uint32_t handle );
	// Pops every record; unit members lose their links (and their proxies when removeProxies is set).
	void		   ReleaseMembers( bool removeProxies );
	// Takes every unit member out (link cleared, proxy removed); building members stay.
	void		   RemoveUnitMembers();
	bool		   HasBuilding() const;
	uint32_t	   CountBuildings() const;
	bool		   HasEnemyPair() const;

	ClusterMember *GetFirstMember() const { return head; }
	ClusterMember *GetNextMember( const ClusterMember *m ) const { return m->next; }
	ClusterMember *FindMember( uint32_t handle ) const;
	int32_t		   GetMemberIndex( const ClusterMember &member ) const;
	uint32_t	   GetMemberCount() const { return count; }
	bool		   IsEmpty() const { return count == 0; }
	// Appends a record as it stands (saved-game loading); the list order is the caller's.
	void		   AppendRecord( ClusterMember *record );

	void		   UpdateSummary();
	void		   UpdateExposure();
	bool		   IsPointClear( float x, float y ) const;
	bool		   IsSegmentClear( const Q_Point &from, const Q_Point &to ) const;
	// The first exposed, walkable grown corner in clear sight of from (the preferred member first).
	ClusterMember *FindExposedCorner( const Q_Point &from, ClusterMember *preferred, int32_t &corner ) const;

	uint32_t id;
	uint32_t signature;

	// links of the manager's free and used lists
	ObstacleCluster *poolPrev;
	ObstacleCluster *poolNext;

private:
	void LinkBefore( ClusterMember *m, ClusterMember *before );
	void Unlink( ClusterMember *m );

	ClusterMember *head;
	ClusterMember *tail;
	uint32_t	   count;
};

/*
===============================================================================

	DynamicObstacleManager

	1500 clusters (ids 1 to 1500) and 1500 member records, enough for the
	500 buildings and 1000 units a game holds; all are made by Init.

===============================================================================
*/

class DynamicObstacleManager {
public:
	static constexpr uint32_t CLUSTER_COUNT = 1500;
	static constexpr uint32_t MEMBER_COUNT = 1500;

	DynamicObstacleManager() = default;
	// Frees the pools without reaching the owners (they may be gone at exit).
	~DynamicObstacleManager() { Free(); }
	DynamicObstacleManager( const DynamicObstacleManager & ) = delete;
	DynamicObstacleManager &operator=( const DynamicObstacleManager & ) = delete;

	// Makes the pools; true.
	bool Init();
	// Frees every cluster and record; unit members' links are cleared. Safe when not set up.
	void Kill();
	// Every used cluster cleared; once nothing is in use both free lists are in Init's order again, so a game
	// starts alike whatever ran before it.
	bool Reset();
	bool IsInitialised() const { return initialised; }

	// Null when no cluster is free.
	ObstacleCluster *AllocCluster();
	void			 FreeCluster( ObstacleCluster *cluster );
	ObstacleCluster *FindCluster( uint32_t id ) const;
	// The free cluster with the id moved into use (loading); null when no free cluster has it.
	ObstacleCluster *TakeCluster( uint32_t id );
	ClusterMember	*AllocMember();
	void			 FreeMember( ClusterMember *member );
	ClusterMember	*FindMemberByHandle( uint32_t handle ) const;

	// The unit side of joining: the unit's obstacle proxy is filed; its cluster is found, merged or made.
	ObstacleCluster *JoinUnit( uint32_t handle );
	// The unit side of leaving: the proxy is removed and the cluster re-formed.
	void			 LeaveUnit( uint32_t handle );
	// A placed building gets a cluster of its own; its proxy is filed by the caller.
	ObstacleCluster *JoinBuilding( uint32_t handle );
	void			 LeaveBuilding( uint32_t handle );

	// Every cluster of the list released into one new cluster; null when an id is unknown.
	ObstacleCluster *MergeClusters( const uint32_t *ids, uint32_t idCount );
	void			 SplitCluster( ObstacleCluster *old );

	ObstacleCluster *GetUsedHead() const { return usedHead; }
	ObstacleCluster *GetFreeHead() const { return freeHead; }
	// The free lists in a saved order (loading): the ids must be exactly the free clusters', the member
	// indices exactly the free records'; false (nothing changed) otherwise.
	bool			 SetClusterFreeOrder( const uint32_t *ids, uint32_t count );
	bool			 SetMemberFreeOrder( const int32_t *indices, uint32_t count );
	// The used records moved to the pool slots they held when saved, given in used-list order (loading), so
	// that the saved free order names the free records again; false (nothing changed) when the slots are not
	// one distinct slot per used record or a used record is in no cluster.
	bool			 PlaceUsedMembers( const int32_t *indices, uint32_t count );
	int32_t			 GetMemberIndex( const ClusterMember *m ) const { return static_cast<int32_t>( m - members ); }
	ClusterMember	*GetUsedMemberHead() const { return usedMembers; }
	ClusterMember	*GetFreeMemberHead() const { return freeMembers; }
	ClusterMember	*GetMemberRecord( int32_t index ) const { return &members[index]; }
	uint32_t		 GetUsedClusterCount() const { return usedClusterCount; }
	uint32_t		 GetUsedMemberCount() const { return usedMemberCount; }

	void AddToStateHash( StateHash &hash ) const;

private:
	// Work lists of handles (flood queue, component, assigned).
	struct HandleList {
		uint32_t handles[MEMBER_COUNT];
		uint32_t count = 0;

		bool	 Contains( uint32_t h ) const;
		void	 PushFront( uint32_t h );
		void	 PushBack( uint32_t h );
		uint32_t PopFront();
	};

	void Free();
	void CollectConnected( uint32_t start, const ObstacleCluster *old );
	void SplitBuildingCluster( ObstacleCluster *cluster );
	void Sweep();
	bool IsListed( uint32_t h ) const;
	void MarkInUse( const ObstacleCluster *c, bool inUse );

	ObstacleCluster *clusters = nullptr;
	bool			*clusterInUse = nullptr; // by slot: on the used list
	ClusterMember	*members = nullptr;
	ObstacleCluster *freeHead = nullptr;
	ObstacleCluster *usedHead = nullptr;
	ClusterMember	*freeMembers = nullptr;
	ClusterMember	*usedMembers = nullptr;
	uint32_t		 usedClusterCount = 0;
	uint32_t		 usedMemberCount = 0;
	HandleList		*floodQueue = nullptr;
	HandleList		*component = nullptr;
	HandleList		*assigned = nullptr;
	bool			 initialised = false;
};

extern DynamicObstacleManager g_DynamicObstacleManager;

// Segment a-b crosses segment c-d (parallel segments never; within 0.005 of the nearer ends counts).
bool SegmentsIntersect2D( const Q_Point &a, const Q_Point &b, const Q_Point &c, const Q_Point &d, Q_Point *out );
// Segment a-b meets the rectangle, grown by 0.005.
bool SegmentMeetsRect( const Q_Point &a, const Q_Point &b, const Q_Rect &r );

#endif
