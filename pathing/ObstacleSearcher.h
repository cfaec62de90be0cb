#ifndef PATHING_OBSTACLESEARCHER_H
#define PATHING_OBSTACLESEARCHER_H

#include <cstdint>
#include <vector>

#include "base/Q_Vector.h"
#include "pathing/PathRequest.h"
#include "pathing/StaticObstacleManager.h"

/*
===============================================================================

	ObstacleSearcher

	Paths across the walkable top of one static obstacle: it follows the
	obstacle's route table from the triangle under the start to the one
	under the goal, a waypoint on the centroid of each triangle passed, and
	walks the triangles along a straight line to tell whether the line
	stays on the top. Every table walk stops after as many steps as the
	obstacle has triangles.

===============================================================================
*/

class ObstacleSearcher : public PathSearcher {
public:
	ObstacleSearcher() = default;

	bool			Init();
	void			Release();
	void			SetObstacle( StaticObstacle *newObstacle );
	StaticObstacle *GetObstacle() const { return obstacle; }

	Path *FindPath( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request ) override;
	Path *FindPathWithoutGoal( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request ) override;
	bool  IsReachable( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request ) override;
	float EstimateDistance( const Q_Vector &a, const Q_Vector &b ) override;
	bool  HasDirectPath( const Q_Vector &a, const Q_Vector &b ) override;
	bool  RejoinPath( const Q_Vector &position, Path *path ) override;
	bool  IsPositionValid( const Q_Vector  &) override { return true; }
	bool  SnapToValidPosition( const Q_Vector &, Q_Vector &, float ) override { return true; }

	// Triangle-to-triangle steps from the triangle under start to the one under goal; -1 without a route.
	int32_t CountHops( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request );
	// The edge where the straight move from → to leaves the usable surface; false (out untouched) when it does not.
	bool	FindBlockingEdge( ObstacleLine &out, const Q_Vector &from, const Q_Vector &to, uint32_t surfaceBit );
	Path   *BuildPath( uint32_t fromTriangle, uint32_t toTriangle, const Q_Vector &start, const Q_Vector &goal );

	void			   SetRequest( const PathRequest &newRequest ) { request = newRequest; }
	const PathRequest &GetRequest() const { return request; }

private:
	bool Visited( const CollisionTriangle *t ) const { return visited[static_cast<size_t>( t->index )] != 0; }
	bool InGoals( const CollisionTriangle *t ) const;

	PathRequest						 request;
	StaticObstacle					*obstacle = nullptr;
	std::vector<CollisionTriangle *> startTriangles;
	std::vector<CollisionTriangle *> goalTriangles;
	std::vector<uint8_t>			 visited; // by triangle index, sized to the largest obstacle set
};

// The 2D segments a0-a1 and b0-b1 meet (ends within the tolerance along either segment count).
bool SegmentsIntersect2D( float ax0, float ay0, float ax1, float ay1, float bx0, float by0, float bx1, float by1, float tolerance );

#endif
