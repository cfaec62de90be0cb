#ifndef PATHING_PATHREQUEST_H
#define PATHING_PATHREQUEST_H

#include <cstdint>

#include "base/Q_Vector.h"

class Path;
class StaticObstacle;
struct CollisionTriangle;

enum pathingCategory_t : int32_t {
	PATHING_CATEGORY_WALKER = 0,
	PATHING_CATEGORY_BUILDING = 1,
	NUM_PATHING_CATEGORIES = 2
};

/*
===============================================================================

	PathRequest

	The description of a mover for every path question; copied as a struct.

===============================================================================
*/

struct PathRequest {
	int32_t			   category = PATHING_CATEGORY_WALKER;
	uint32_t		   movementClass = 0;
	uint32_t		   passMask = 9;
	bool			   onObstacle = false;
	StaticObstacle	  *obstacle = nullptr;
	CollisionTriangle *surfaceTriangle = nullptr;
};

// The shared default request (0, 0, 9, false, null, null) for callers that move no unit.
const PathRequest &GetDefaultPathRequest();

/*
===============================================================================

	PathSearcher

	The eight operations every path searcher answers, in slot order.

===============================================================================
*/

class PathSearcher {
public:
	virtual ~PathSearcher() = default;

	virtual Path *FindPath( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request ) = 0;
	virtual Path *FindPathWithoutGoal( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request ) = 0;
	virtual bool  IsReachable( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request ) = 0;
	virtual float EstimateDistance( const Q_Vector &a, const Q_Vector &b ) = 0;
	virtual bool  HasDirectPath( const Q_Vector &a, const Q_Vector &b ) = 0;
	virtual bool  RejoinPath( const Q_Vector &position, Path *path ) = 0;
	virtual bool  IsPositionValid( const Q_Vector &position ) = 0;
	virtual bool  SnapToValidPosition( const Q_Vector &position, Q_Vector &out, float margin ) = 0;
};

/*
===============================================================================

	PathOwner

	What paths need of the unit that follows them; units implement it.

===============================================================================
*/

class PathOwner {
public:
	virtual ~PathOwner() = default;

	virtual PathRequest &GetPathRequest() = 0;
	virtual int32_t		 GetHandle() const = 0;
	// Drops the unit's path.
	virtual void		 ClearPath() = 0;
	// Sends the unit toward goal again.
	virtual void		 RequestPath( const Q_Vector &goal ) = 0;
	// Moves the unit around the building with the handle toward the point.
	virtual void		 MoveAroundBuilding( int32_t buildingHandle, const Q_Vector &toward ) = 0;
	// The obstacle-top triangle under the unit.
	virtual void		 SetSurfaceTriangle( CollisionTriangle *triangle ) = 0;
};

#endif
