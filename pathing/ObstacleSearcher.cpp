/*
 * Finds routes over the triangle mesh on top of one static obstacle. A query first locates the
 * triangles under its end points, then either follows the route table from neighbour to neighbour
 * or crosses the edges that a straight line meets. BuildPath turns a table walk into pooled
 * waypoints, and the finished path is the caller's to give back. SetObstacle has to come before a
 * search, since it selects the mesh and sizes the visited marks. The two straight-line walks share
 * the start list, goal list and marks, so each call overwrites what the previous one left.
 */
#include "pathing/ObstacleSearcher.h"

#include <algorithm>
#include <cmath>

#include "pathing/Path.h"
#include "pathing/PathPool.h"

/*
================
SegmentsIntersect2D
================
*/
bool SegmentsIntersect2D( float ax0, float ay0, float ax1, float ay1, float bx0, float by0, float bx1, float by1, float tolerance ) {
	// Solves a0 + t * r = b0 + u * s with 2D cross products. For a from (0,0) to (4,0) and b from
	// (1,-1) to (1,3), d is 16 and both t and u come out as 4 / 16 = 0.25, so they meet at (1,0).
	const float rx = ax1 - ax0, ry = ay1 - ay0;
	const float sx = bx1 - bx0, sy = by1 - by0;
	const float d = rx * sy - ry * sx;
	// Parallel segments end here, even ones that overlap, and so does a segment of zero length;
	// this also keeps the divisions below from a zero d.
	if ( fabsf( d ) < 1e-12f ) {
		return false;
	}
	const float qx = bx0 - ax0, qy = by0 - ay0;
	const float t = ( qx * sy - qy * sx ) / d;
	const float u = ( qx * ry - qy * rx ) / d;
	// The tolerance is a fraction of each segment's own length, not a distance: 0.005 lets a
	// segment 10 long reach 0.05 past either end.
	return t >= -tolerance && t <= 1.0f + tolerance && u >= -tolerance && u <= 1.0f + tolerance;
}

// The neighbour the table says to cross next toward triangle to; null where a table unchecked by a
// walk (an entry of 3 part way) would lead nowhere.
static const CollisionTriangle *NextTriangle( const CollisionTriangle &t, uint32_t to, const RouteTable &table ) {
	const uint32_t edge = table.GetNextEdge( static_cast<uint32_t>( t.index ), to );
	return edge < 3 ? t.neighbour[edge] : nullptr;
}

bool ObstacleSearcher::Init() {
	startTriangles.reserve( 4 );
	goalTriangles.reserve( 4 );
	return true;
}

void ObstacleSearcher::Release() {
	obstacle = nullptr;
	startTriangles.clear();
	goalTriangles.clear();
	visited.clear();
}

/*
================
ObstacleSearcher::SetObstacle

The visited set grows to the largest obstacle given, so a walk never marks past it.
================
*/
void ObstacleSearcher::SetObstacle( StaticObstacle *newObstacle ) {
	obstacle = newObstacle;
	if ( obstacle != nullptr && visited.size() < obstacle->triangleCount ) {
		visited.assign( obstacle->triangleCount, 0 );
	}
}

bool ObstacleSearcher::InGoals( const CollisionTriangle *t ) const {
	for ( const CollisionTriangle *g : goalTriangles ) {
		if ( g->index == t->index ) {
			return true;
		}
	}
	return false;
}

/*
================
ObstacleSearcher::FindPath
================
*/
Path *ObstacleSearcher::FindPath( const Q_Vector &start, const Q_Vector &goal, const PathRequest &newRequest ) {
	// Kept even when the search fails. BuildPath takes its movement class from here, so a direct
	// caller of BuildPath sets the request first.
	request = newRequest;
	if ( obstacle == nullptr ) {
		return nullptr;
	}
	const CollisionTriangle *from = obstacle->FindTriangleUnder( start, request.passMask, false );
	const CollisionTriangle *to = obstacle->FindTriangleUnder( goal, request.passMask, false );
	if ( from == nullptr || to == nullptr ) {
		return nullptr;
	}
	return BuildPath( static_cast<uint32_t>( from->index ), static_cast<uint32_t>( to->index ), start, goal );
}

/*
================
ObstacleSearcher::BuildPath

One kind-9 waypoint on the centroid of every triangle between the two, then the goal on the last
triangle's plane unless it is the last point already; smoothed.
================
*/
Path *ObstacleSearcher::BuildPath( uint32_t fromIndex, uint32_t toIndex, const Q_Vector &start, const Q_Vector &goal ) {
	const RouteTable *table = obstacle != nullptr ? obstacle->GetRouteTable( request.movementClass ) : nullptr;
	if ( table == nullptr || !table->IsReachable( fromIndex, toIndex ) ) {
		return nullptr;
	}
	Path *path = g_PathPool.AllocatePath();
	if ( path == nullptr ) {
		return nullptr;
	}
	path->ResetState();
	const CollisionTriangle *to = obstacle->GetTriangle( toIndex );
	const CollisionTriangle *current = obstacle->GetTriangle( fromIndex );
	Q_Vector				 previous = start;
	uint32_t				 steps = 0;
	// The position goes in before the leg direction, which is computed from it. previous moves on
	// only after a successful link, so each leg starts at the point before it.
	auto					 append = [&]( const Q_Vector &point ) {
		Waypoint *w = g_PathPool.GetWaypointPool().Allocate();
		if ( w == nullptr ) {
			return false;
		}
		w->SetPosition( point );
		w->SetLegDirection( previous );
		w->SetKind( WAYPOINT_ON_TOP );
		w->obstacleId = obstacle->id;
		path->LinkWaypointAtEnd( w );
		previous = point;
		return true;
	};
	// The unit already stands on the first triangle, so it gets no waypoint there. On a route over
	// triangles 0, 1, 2, 3 the walk starts at 1, puts waypoints on 1 and 2, and stops at 3.
	if ( current != to ) {
		current = NextTriangle( *current, toIndex, *table );
		steps++;
	}
	while ( current != nullptr && current != to && steps <= obstacle->triangleCount ) {
		const CollisionTriangle *next = NextTriangle( *current, toIndex, *table );
		const Q_Vector			 point( current->centroid.x, current->centroid.y, current->GetHeightAt( current->centroid ), 1.0f );
		if ( !append( point ) ) {
			g_PathPool.FreePath( path );
			return nullptr;
		}
		current = next;
		steps++;
	}
	if ( current != to ) {
		// The table did not arrive: a loop or a missing neighbour.
		g_PathPool.FreePath( path );
		return nullptr;
	}
	const Q_Vector end( goal.x, goal.y, to->GetHeightAt( goal ), 1.0f );
	// When start and goal coincide within one triangle nothing is appended, and the path comes
	// back empty rather than null.
	if ( !end.IsNear( previous, 1e-8f ) && !append( end ) ) {
		g_PathPool.FreePath( path );
		return nullptr;
	}
	// Smooth leaves the length alone when it changes nothing, so it has to be measured first.
	path->UpdateLength( start );
	path->Smooth( start );
	return path;
}

/*
================
ObstacleSearcher::FindPathWithoutGoal
================
*/
Path *ObstacleSearcher::FindPathWithoutGoal( const Q_Vector &start, const Q_Vector &goal, const PathRequest &newRequest ) {
	Path *path = FindPath( start, goal, newRequest );
	if ( path != nullptr ) {
		Waypoint *last = path->PopLastWaypoint();
		if ( last != nullptr ) {
			g_PathPool.FreeWaypoint( last );
		}
	}
	return path;
}

/*
================
ObstacleSearcher::IsReachable
================
*/
bool ObstacleSearcher::IsReachable( const Q_Vector &start, const Q_Vector &goal, const PathRequest &given ) {
	if ( obstacle == nullptr ) {
		return false;
	}
	const CollisionTriangle *from = obstacle->FindTriangleUnder( start, request.passMask, false );
	const CollisionTriangle *to = obstacle->FindTriangleUnder( goal, request.passMask, false );
	const RouteTable		*table = obstacle->GetRouteTable( given.movementClass );
	return from != nullptr && to != nullptr && table != nullptr &&
		   table->IsReachable( static_cast<uint32_t>( from->index ), static_cast<uint32_t>( to->index ) );
}

/*
================
ObstacleSearcher::CountHops
================
*/
int32_t ObstacleSearcher::CountHops( const Q_Vector &start, const Q_Vector &goal, const PathRequest &given ) {
	if ( obstacle == nullptr ) {
		return -1;
	}
	const CollisionTriangle *from = obstacle->FindTriangleUnder( start, request.passMask, false );
	const CollisionTriangle *to = obstacle->FindTriangleUnder( goal, request.passMask, false );
	const RouteTable		*table = obstacle->GetRouteTable( given.movementClass );
	if ( from == nullptr || to == nullptr || table == nullptr ||
		 !table->IsReachable( static_cast<uint32_t>( from->index ), static_cast<uint32_t>( to->index ) ) ) {
		return -1;
	}
	// Hops count edges crossed: 0 on the same triangle, 1 for a neighbour. A route without loops
	// over 4 triangles needs at most 3, so reaching 4 without arriving means the table goes round
	// in circles.
	int32_t hops = 0;
	for ( const CollisionTriangle *t = from; t != to; hops++ ) {
		if ( t == nullptr || static_cast<uint32_t>( hops ) >= obstacle->triangleCount ) {
			return -1;
		}
		t = NextTriangle( *t, static_cast<uint32_t>( to->index ), *table );
	}
	return hops;
}

/*
================
ObstacleSearcher::EstimateDistance
================
*/
float ObstacleSearcher::EstimateDistance( const Q_Vector &a, const Q_Vector &b ) {
	const float dx = b.x - a.x;
	const float dy = b.y - a.y;
	return sqrtf( dx * dx + dy * dy );
}

static bool EdgeCrosses( const TriangleEdge &e, const Q_Vector &a, const Q_Vector &b ) {
	// The slack at the ends lets a line through a shared corner count as meeting the edges there
	// instead of slipping between them.
	return SegmentsIntersect2D( e.start.x, e.start.y, e.end.x, e.end.y, a.x, a.y, b.x, b.y, 0.005f );
}

/*
================
ObstacleSearcher::HasDirectPath

From each triangle near a, crosses the edges the line meets until a triangle near b is reached.
================
*/
bool ObstacleSearcher::HasDirectPath( const Q_Vector &a, const Q_Vector &b ) {
	startTriangles.clear();
	goalTriangles.clear();
	if ( obstacle == nullptr ) {
		return false;
	}
	obstacle->FindTrianglesNear( a, startTriangles, 0 );
	obstacle->FindTrianglesNear( b, goalTriangles, 0 );
	// Several triangles may be listed for a, and each gets its own walk with fresh marks. An empty
	// goal list makes every walk fail.
	for ( CollisionTriangle *s : startTriangles ) {
		std::fill( visited.begin(), visited.end(), 0 );
		CollisionTriangle *current = s;
		CollisionTriangle *previous = s;
		bool			   ok = true;
		while ( ok && !InGoals( current ) ) {
			bool moved = false;
			for ( int32_t k = 0; k < 3; k++ ) {
				if ( !EdgeCrosses( current->edges[k], a, b ) ) {
					continue;
				}
				CollisionTriangle *n = current->neighbour[k];
				// Skipping previous stops the walk from turning back over the edge it came in by.
				// A border edge is skipped too, so another crossed edge can still lead on.
				if ( n == previous || n == nullptr ) {
					continue;
				}
				visited[static_cast<size_t>( current->index )] = 1;
				previous = current;
				current = n;
				ok = !Visited( n );
				moved = true;
				break;
			}
			if ( !moved ) {
				ok = false;
			}
		}
		if ( ok ) {
			return true;
		}
	}
	return false;
}

/*
================
ObstacleSearcher::FindBlockingEdge
================
*/
bool ObstacleSearcher::FindBlockingEdge( ObstacleLine &out, const Q_Vector &from, const Q_Vector &to, uint32_t surfaceBit ) {
	startTriangles.clear();
	goalTriangles.clear();
	if ( obstacle == nullptr ) {
		return false;
	}
	obstacle->FindTrianglesNear( from, startTriangles, 0 );
	obstacle->FindTrianglesNear( to, goalTriangles, 0 );
	// Only bits 7 and 9 can let the move pass; with another bit the first edge crossed blocks,
	// whatever the flags. A surfaceBit of 39 gives b = 7 and tests mask 128.
	const uint32_t b = surfaceBit % 32u;
	for ( CollisionTriangle *s : startTriangles ) {
		std::fill( visited.begin(), visited.end(), 0 );
		CollisionTriangle *current = s;
		CollisionTriangle *previous = s;
		bool			   ok = true;
		while ( ok && current != nullptr && !InGoals( current ) ) {
			bool moved = false;
			// k keeps counting across a move: the scan goes on with the next edge index of the new triangle.
			for ( int32_t k = 0; k < 3 && current != nullptr; k++ ) {
				if ( !EdgeCrosses( current->edges[k], from, to ) ) {
					continue;
				}
				CollisionTriangle *n = current->neighbour[k];
				if ( n == previous ) {
					continue;
				}
				if ( n == nullptr || !( ( b == 7 || b == 9 ) && ( n->faceFlags & ( 1u << b ) ) != 0 ) ) {
					out.start = current->edges[k].start;
					out.end = current->edges[k].end;
					return true;
				}
				visited[static_cast<size_t>( current->index )] = 1;
				previous = current;
				current = n;
				ok = !Visited( n );
				moved = true;
			}
			if ( !moved ) {
				ok = false;
			}
		}
	}
	return false;
}

/*
================
ObstacleSearcher::RejoinPath
================
*/
bool ObstacleSearcher::RejoinPath( const Q_Vector &position, Path *path ) {
	if ( path == nullptr || path->GetFirstWaypoint() == nullptr ) {
		return false;
	}
	// One waypoint is kept so there is still a point to connect to. The trimming stays even when
	// no connection is found.
	while ( path->GetWaypointCount() > 1 && path->GetFirstWaypoint()->kind == WAYPOINT_ON_TOP ) {
		g_PathPool.FreeWaypoint( path->PopFirstWaypoint() );
	}
	SetObstacle( g_StaticObstacleManager.FindObstacleAt( position, 0 ) );
	const PathRequest &owner = path->GetOwner() != nullptr ? path->GetOwner()->GetPathRequest() : GetDefaultPathRequest();
	// The goal is left off because path already begins with that point.
	Path			  *connecting = FindPathWithoutGoal( position, path->GetFirstWaypoint()->position, owner );
	if ( connecting == nullptr ) {
		return false;
	}
	// The waypoints move over, leaving connecting empty, but its own slot still has to be freed.
	path->PrependPath( *connecting, position );
	g_PathPool.FreePath( connecting );
	return true;
}
