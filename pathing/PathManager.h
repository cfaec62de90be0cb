#ifndef PATHING_PATHMANAGER_H
#define PATHING_PATHMANAGER_H

#include <cstdint>
#include <vector>

#include "base/Q_Vector.h"
#include "pathing/GraphReach.h"
#include "pathing/PathRequest.h"

class GraphSearcher;
class GridSearcher;
class NavGraph;
class ObstacleSearcher;
class Path;
class StaticObstacle;
class TileGrid;
class Waypoint;
struct ObstacleArea;
struct SearchRecord;

/*
===============================================================================

	PathManager

	The single entry for path questions: it owns the searchers, knows both
	navigation graphs and decides which searcher answers, chaining paths on
	an obstacle's top, on the ground between its exits and on another top
	where the start or the goal lies on a walkable mesh.

===============================================================================
*/

class PathManager {
public:
	PathManager() = default;
	~PathManager() { Free(); }
	PathManager( const PathManager & ) = delete;
	PathManager &operator=( const PathManager & ) = delete;

	// Creates the searchers and keeps both graphs; true.
	bool Init( TileGrid *walkerGrid, TileGrid *buildingGrid, NavGraph *walkerGraph, NavGraph *buildingGraph );
	// False when not initialised; frees the searchers.
	bool Free();
	bool IsInitialised() const { return initialised; }

	bool	IsReachable( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request );
	Path   *FindPath( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request, bool useRequestSurface );
	Path   *FindPathWithoutGoal( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request );
	// Exactly whether FindPath with the request's surface returns a path, leaving the state as that call with its
	// path freed at once leaves it; on the ground it answers from the graph's parts where they decide it.
	bool	CanFindPath( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request );
	// The answer of the parts alone: 1 a path, 0 none, -1 only the search can tell. Copies the request as FindPath
	// does and changes nothing else.
	int32_t AnswerWithoutSearch( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request );
	// Path length from start by FindPath with the request's surface; 0 when no path.
	float	GetPathDistance( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request );
	// Modes 1, 2 and 4 ask the graph searcher, mode 3 the obstacle tops; any other mode is false.
	bool	HasDirectPath( const Q_Vector &a, const Q_Vector &b, int32_t mode );
	bool	HasDirectPathBetweenWaypoints( const Waypoint &a, const Waypoint &b, uint8_t &groundStep );
	bool	RejoinPath( const Q_Vector &position, Path *path );
	bool	SnapToValidPosition( const Q_Vector &position, Q_Vector &out, float margin );
	// On an obstacle top within 1.0 and nearer than the ground, else the ground test.
	bool	IsPositionWalkable( const Q_Vector &position, uint32_t probePassValue ) const;
	// Inside the map, set in the walker bit grid, on a walker node accepting the current pass mask.
	bool	IsGroundPositionWalkable( const Q_Vector &position ) const;

	void		SetSearcherRequests();
	// Some record of the graph route (following parent) passes the obstacle area.
	static bool PassesObstacleArea( const SearchRecord *route, int32_t areaId );
	// The graph route as waypoints: ground crossings, entering, walking and leaving obstacle tops.
	Path	   *BuildPathFromRoute( SearchRecord *route, const Q_Vector &goal );

	GraphSearcher	  *GetGraphSearcher() const { return graphSearcher; }
	GridSearcher	  *GetGridSearcher() const { return gridSearcher; }
	ObstacleSearcher  *GetObstacleSearcher() const { return obstacleSearcher; }
	NavGraph		  *GetNavGraph( int32_t category ) const;
	const PathRequest &GetRequest() const { return request; }
	void			   SetRequest( const PathRequest &newRequest ) { request = newRequest; }

private:
	bool  IsReachableOntoObstacle( const Q_Vector &start, const Q_Vector &goal, const StaticObstacle &goalObstacle );
	bool  IsReachableOffObstacle( const Q_Vector &start, const Q_Vector &goal, const StaticObstacle &startObstacle );
	bool  IsReachableBetweenObstacles( const Q_Vector &start, const Q_Vector &goal, const StaticObstacle &startObstacle,
									   const StaticObstacle &goalObstacle );
	Path *FindGroundPath( const Q_Vector &start, const Q_Vector &goal );
	Path *FindPathOffObstacle( const Q_Vector &start, const Q_Vector &goal, StaticObstacle &a );
	Path *FindPathOntoObstacle( const Q_Vector &start, const Q_Vector &goal, StaticObstacle &b, int32_t excludeA, int32_t excludeB );
	Path *FindPathBetweenObstacles( const Q_Vector &start, const Q_Vector &goal, StaticObstacle &a, StaticObstacle &b );
	Path *FindPathAcrossOwnObstacle( const Q_Vector &start, const Q_Vector &goal, StaticObstacle &a );
	// Usable exits of the obstacle's area, by 3D distance of their midpoint to the point (stable), or in exit order.
	void  UsableExits( const ObstacleArea &area, const Q_Vector *sortBy, std::vector<int32_t> &out ) const;

	PathRequest						  request;
	GraphReach						  reach;
	std::vector<GraphReach::Midpoint> nearGoal;		// scratch of AnswerWithoutSearch
	std::vector<const SearchRecord *> routeRecords; // scratch of BuildPathFromRoute
	ObstacleSearcher				 *obstacleSearcher = nullptr;
	GridSearcher					 *gridSearcher = nullptr;
	GraphSearcher					 *graphSearcher = nullptr;
	TileGrid						 *tileGrids[2] = { nullptr, nullptr };
	NavGraph						**navGraphs = nullptr;
	bool							  initialised = false;
};

extern PathManager *g_PathManager; // created at start-up, null when none

#endif
