#ifndef PATHING_DETOURBUILDER_H
#define PATHING_DETOURBUILDER_H

#include <cstdint>

#include "base/Q_BitArray.h"
#include "base/Q_Rect.h"
#include "base/Q_Vector.h"

class ClusterMember;
class ObstacleCluster;
class Path;
class Waypoint;

/*
===============================================================================

	DetourBuilder

	Detours around dynamic obstacle clusters. When a straight leg runs into
	a cluster, two walkers go round it from corner to corner of its members,
	one turning each way; each collects the grown corners it passes as
	waypoints (kind 5 for a unit member, 4 for a building member, holding the
	member's owner and the cluster's signature) until the target is in clear
	sight. Corners a straight clear line can skip are dropped and the
	shorter route is kept (walker 1's on equal lengths). The result is
	spliced in front of the unit's path, or only measured.

	Each walker visits each corner at most once: the visited corners are
	four bits per member record of the cluster pool, so clusters of any size
	are walked. Every query empties its work state first; simulation thread
	only, not re-entrant.

===============================================================================
*/

struct DetourWalker {
	Q_Point		   point;
	Q_Point		   previousPoint;
	int32_t		   corner = 0;
	ClusterMember *member = nullptr;
	bool		   stopped = false;
	bool		   reached = false;
};

class DetourBuilder {
public:
	static constexpr uint32_t NO_OBJECT = 0xFFFFFFFFu;

	// Makes the visited-corner bits; true.
	bool Init();
	void Kill();

	// The handle of the nearest unit or building (not under either end) the segment crosses; NO_OBJECT when none.
	uint32_t FindBlockingObject( const Q_Vector &from, const Q_Vector &to );
	bool	 IsSegmentFree( const Q_Vector &from, const Waypoint &waypoint );
	// The owner (0 unit, 1 building) still has a cluster with this signature.
	bool	 IsClusterCurrent( int32_t ownerKind, int32_t ownerHandle, uint32_t signature );
	// A detour around the object's cluster from the unit's position to the path's first waypoint, spliced in front.
	bool	 InsertDetour( const Q_Vector &unitPosition, Path &path, uint32_t object );
	// A blocked first detour leg: a fresh detour when the cluster changed, else a fresh path (true; the path
	// was given back and replaced).
	bool	 HandleBlockedSegment( const Q_Vector &from, Path &path );
	// The length of the way from from around the first blocking cluster to to; 0 when none is needed or made.
	float	 GetDetourLength( const Q_Vector &from, const Q_Vector &to );

	// Moves p, inside a member of the cluster, to a usable corner facing q; false when none.
	bool			PushOutOfCluster( ObstacleCluster &cluster, Q_Vector &p, const Q_Vector &q, ClusterMember *&member );
	Path		   *BuildDetour( const Q_Vector &start, const Q_Vector &from, const Q_Vector &to, ObstacleCluster &cluster,
								 ClusterMember *preferred );
	// One step of walker w; false when it stopped without reaching the target.
	bool			StepWalker( int32_t w );
	// The member and corner whose outline walker w follows over a covered edge; null when none crosses it.
	ClusterMember  *FollowCoveredEdge( int32_t w, ClusterMember *member, int32_t corner, int32_t next, int32_t &outCorner );
	void			FinishPath( Path &path, const Q_Vector &start, const Q_Point &target );
	// p pushed 0.02 away from centre, kept inside the map.
	static Q_Vector GetOffsetPoint( const Q_Vector &p, const Q_Vector &centre );

	const DetourWalker &GetWalker( int32_t w ) const { return walkers[w]; }

private:
	bool IsVisited( int32_t w, const ClusterMember *m, int32_t corner ) const;
	void MarkVisited( int32_t w, const ClusterMember *m, int32_t corner );
	bool AppendCorner( Path &path, const ClusterMember &m, int32_t corner, const Q_Vector *from );
	bool PushOut( ObstacleCluster &cluster, Q_Vector &p, const Q_Vector &q, ClusterMember *&member, bool &moved );

	ObstacleCluster *cluster = nullptr;
	Q_Point			 target;
	DetourWalker	 walkers[2];
	Path			*paths[2] = { nullptr, nullptr };
	Q_BitArray		 visited[2];
};

extern DetourBuilder g_DetourBuilder;

#endif
