#ifndef PATHING_PATH_H
#define PATHING_PATH_H

#include <cstdint>

#include "base/Q_Vector.h"

class Formation;
class PathOwner;
struct GroupUnit;

enum waypointKind_t : int32_t {
	WAYPOINT_GROUND = 1,
	WAYPOINT_UNIT_MOVE = 2,
	WAYPOINT_GROUND_OTHER = 3,
	WAYPOINT_DETOUR_A = 4,
	WAYPOINT_DETOUR_B = 5,
	WAYPOINT_CROSSING_START = 6,
	WAYPOINT_CROSSING_END = 7,
	WAYPOINT_ENTER_TOP = 8,
	WAYPOINT_ON_TOP = 9,
	WAYPOINT_LEAVE_TOP = 10
};

/*
===============================================================================

	Waypoint

	One point of a path with the leg direction that ends at it. Pooled: a
	waypoint keeps its pool links and the links of the path holding it.

===============================================================================
*/

class Waypoint {
public:
	void Reset();
	void SetPosition( const Q_Vector &point );
	// direction = unit (x, y) vector from `from` to the position; legDirection = direction.
	void SetLegDirection( const Q_Vector &from );
	void SetDirection( const Q_Vector &vector );
	void SetKind( int32_t newKind ) { kind = newKind; }
	// Kinds 2 to 8 and 10.
	bool IsSpecial() const;
	bool IsGroundKind() const { return kind >= 1 && kind <= 3; }
	bool IsTopKind() const { return kind >= 8 && kind <= 10; }
	// Every field (a formation waypoint's line and value too); the links stay.
	void CopyFrom( const Waypoint &other );

	Q_Vector position;
	Q_Vector direction;
	Q_Vector legDirection;
	Q_Vector extra[3];
	int32_t	 tag = -1;
	int32_t	 kind = 1;
	int32_t	 obstacleId = -1;
	int32_t	 ownerKind = -1;
	int32_t	 ownerHandle = -1;
	uint32_t clusterSignature = 0;
	bool	 isFormation = false;
	bool	 marker = false;
	Q_Vector formationLine[2]; // formation waypoints only
	uint32_t formationValue = 0;

	// links: the pool list and the path list
	Waypoint *poolPrev = nullptr;
	Waypoint *poolNext = nullptr;
	Waypoint *prev = nullptr;
	Waypoint *next = nullptr;
	bool	  formationSlot = false; // the slot belongs to the formation pool
};

/*
===============================================================================

	Path

	The ordered waypoints a unit walks, the first being the next to reach.
	Paths live in the path pool; index is the slot number saved games use.

===============================================================================
*/

class Path {
public:
	// Returns every waypoint, clears owner, length, flags and current.
	void Clear();
	// Length 0, flags cleared.
	void ResetState();

	bool	   IsEmpty() const { return count == 0; }
	uint32_t   GetWaypointCount() const { return count; }
	Waypoint  *GetFirstWaypoint() const { return first; }
	Waypoint  *GetLastWaypoint() const { return last; }
	Waypoint  *GetWaypointAt( uint32_t index ) const;
	Waypoint  *PopFirstWaypoint();
	Waypoint  *PopLastWaypoint();
	// Unlinks the waypoint and gives it back to the pool; null is ignored.
	void	   RemoveWaypoint( Waypoint *waypoint );
	void	   LinkWaypointAtFront( Waypoint *waypoint );
	void	   LinkWaypointAtEnd( Waypoint *waypoint );
	void	   SetOwner( PathOwner *newOwner ) { owner = newOwner; }
	PathOwner *GetOwner() const { return owner; }

	void	  UpdateLength( const Q_Vector &from );
	void	  UpdateFlags();
	void	  UpdateLegDirections( const Q_Vector &from );
	// Moves the other path's waypoints to the end of this one.
	void	  AppendPath( Path &other );
	// Moves them to the front, then re-aims the legs and measures from `from`.
	void	  PrependPath( Path &other, const Q_Vector &from );
	void	  AppendLegWaypoint( Waypoint *waypoint );
	// False, path unchanged, when the waypoint pool is exhausted.
	bool	  AppendWaypoint( const Q_Vector &point );
	bool	  AppendNewWaypoint( const Q_Vector &point, int32_t kind );
	bool	  InsertWaypointInFront( const Q_Vector &from, const Q_Vector &point, int32_t kind );
	// Takes the first waypoint into current; the new first waypoint or null when empty.
	Waypoint *AdvanceWaypoint();
	// Drops waypoints a straight free line can skip; true when something changed.
	bool	  Smooth( const Q_Vector &from );
	bool	  HasReachedFirstWaypoint( const Q_Vector &position );
	bool	  HasDirectPathToFirstWaypoint( const Q_Vector &from ) const;
	// Checks the path against the position and mends it; see the source for the cases.
	bool	  Revalidate( const Q_Vector &from );
	// Copies the other path's waypoints into new ones of the same sort; false, this path
	// cleared, when the pool runs out.
	bool	  CopyFrom( const Path &other );
	// A new path from the pool with copies of the waypoints; null when a pool runs out.
	Path	 *Clone() const;

	// Formation moves: every waypoint a formation waypoint; gates across the turns; the member's offsets
	// applied onto the gates and the waypoints made plain again.
	void MarkForFormation();
	void BuildFormationGates( Formation &formation, const Q_Vector &from );
	void BuildGraphGate( Waypoint &w, const Q_Vector &previous, const Q_Vector &next, Formation &formation );
	void BuildObstacleGate( Waypoint &w, const Q_Vector &previous, const Q_Vector &next, Formation &formation );
	void ApplyFormationOffsets( const GroupUnit &unit, Formation &formation );
	void OffsetGraphWaypoint( Formation &formation, const GroupUnit &unit, Waypoint &w );
	void OffsetObstacleWaypoint( Formation &formation, const GroupUnit &unit, Waypoint &w );

	Waypoint current;
	bool	 advanced = false;
	int32_t	 index = -1;
	float	 length = 0.0f;
	bool	 hasDetourWaypoints = false;

	// pool links
	Path *poolPrev = nullptr;
	Path *poolNext = nullptr;
	bool  inUse = false;

private:
	void Unlink( Waypoint *waypoint );
	void InsertAfter( Waypoint *after, Waypoint *waypoint );

	Waypoint  *first = nullptr;
	Waypoint  *last = nullptr;
	uint32_t   count = 0;
	PathOwner *owner = nullptr;
};

#endif
