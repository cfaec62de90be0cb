#ifndef PATHING_PATHMANAGER_H
#define PATHING_PATHMANAGER_H

#include <cstdint>

#include "base/Q_Vector.h"
#include "pathing/PathRequest.h"

class GraphSearcher;
class GridSearcher;
class NavGraph;
class Path;
class TileGrid;
class Waypoint;

/*
===============================================================================

	PathManager

	The single entry for path questions: it owns the searchers, knows both
	navigation graphs and decides which searcher answers. Questions that
	involve obstacle tops answer false until the obstacle searcher exists.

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

	bool  IsReachable( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request );
	Path *FindPath( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request, bool useRequestSurface );
	Path *FindPathWithoutGoal( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request );
	// Modes 1, 2 and 4 ask the graph searcher, mode 3 the obstacle tops; any other mode is false.
	bool  HasDirectPath( const Q_Vector &a, const Q_Vector &b, int32_t mode );
	bool  HasDirectPathBetweenWaypoints( const Waypoint &a, const Waypoint &b, uint8_t &groundStep );
	bool  RejoinPath( const Q_Vector &position, Path *path );
	bool  SnapToValidPosition( const Q_Vector &position, Q_Vector &out, float margin );
	// Inside the map, set in the walker bit grid, on a walker node accepting the current pass mask.
	bool  IsGroundPositionWalkable( const Q_Vector &position ) const;

	GraphSearcher	  *GetGraphSearcher() const { return graphSearcher; }
	GridSearcher	  *GetGridSearcher() const { return gridSearcher; }
	NavGraph		  *GetNavGraph( int32_t category ) const;
	const PathRequest &GetRequest() const { return request; }
	void			   SetRequest( const PathRequest &newRequest ) { request = newRequest; }

private:
	PathRequest	   request;
	GridSearcher  *gridSearcher = nullptr;
	GraphSearcher *graphSearcher = nullptr;
	TileGrid	  *tileGrids[2] = { nullptr, nullptr };
	NavGraph	 **navGraphs = nullptr;
	bool		   initialised = false;
};

extern PathManager *g_PathManager; // created at start-up, null when none

#endif
