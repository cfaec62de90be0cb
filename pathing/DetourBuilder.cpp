/*
 * Finds the nearest obstacle across a straight leg, walks both ways round its cluster, and splices
 * the shorter corner route into a path or measures it. InsertDetour and GetDetourLength share one
 * course: refresh the cluster's exposure, push both ends clear, then let BuildDetour run the two
 * walkers. StepWalker advances a walker, FollowCoveredEdge carries it across overlapping members,
 * and FinishPath drops needless corners. The walkers, visited bits, target and current cluster are
 * members that BuildDetour sets up, so the stepping methods depend on it having run first. Whoever
 * receives a path from BuildDetour must free it to the pool.
 */
#include "pathing/DetourBuilder.h"

#include "base/Q_Math.h"
#include "pathing/DynamicObstacleManager.h"
#include "pathing/ObstacleHits.h"
#include "pathing/Path.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/PathRequest.h"
#include "pathing/data/PathingTerrain.h"
#include "world/BaseObject.h"
#include "world/SpatialIndexes.h"

DetourBuilder g_DetourBuilder;

static constexpr float RIGHT_ANGLE = 1.5707964f;
static constexpr float OFFSET_LENGTH = 0.02f;
// A fraction of the centre-to-corner distance, while OFFSET_LENGTH is an absolute length: a corner
// 5 units from its member's centre is pushed a further 0.05.
static constexpr float PUSH_FACTOR = 0.01f;

// Without terrain the ground counts as flat at height 0.
static float TerrainHeight( float x, float y ) {
	return g_PathingTerrain != nullptr ? g_PathingTerrain->GetHeightAt( x, y ) : 0.0f;
}

static Q_Point Ground( const Q_Vector &v ) {
	return Q_Point( v.x, v.y );
}

// With no path manager the answer is false, so callers treat the way as blocked and accept no
// detour.
static bool DirectPath( const Q_Vector &a, const Q_Vector &b, int32_t mode ) {
	return g_PathManager != nullptr && g_PathManager->HasDirectPath( a, b, mode );
}

// False also when the lookup service is not installed; out is then left as it was, so callers must
// test the result before reading it.
static bool Owner( uint32_t handle, ObstacleOwner &out ) {
	return g_DynamicObstacleServices.getOwner != nullptr && g_DynamicObstacleServices.getOwner( handle, out );
}

// Points on the border count as inside. Top must be the smaller y.
static bool PointInRectInclusive( float x, float y, const Q_Rect &r ) {
	return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom;
}

/*
================
DetourBuilder::Init
================
*/
bool DetourBuilder::Init() {
	// Each walker has its own bits, four for each member record, because both may pass the same
	// corner from opposite sides.
	for ( Q_BitArray &bits : visited ) {
		bits.Create( DynamicObstacleManager::MEMBER_COUNT * 4 );
		bits.ClearAll();
	}
	paths[0] = paths[1] = nullptr;
	cluster = nullptr;
	return true;
}

/*
================
DetourBuilder::Kill
================
*/
void DetourBuilder::Kill() {
	for ( Q_BitArray &bits : visited ) {
		bits.Free();
	}
	// The pointers are only dropped here. BuildDetour clears both before it returns, so no path is
	// still owned between calls.
	paths[0] = paths[1] = nullptr;
	cluster = nullptr;
}

// The bit is the member's pool index times 4 plus the corner: index 7, corner 2 gives bit 30. An
// index beyond the array reads as not visited.
bool DetourBuilder::IsVisited( int32_t w, const ClusterMember *m, int32_t corner ) const {
	const uint32_t bit = static_cast<uint32_t>( m->poolIndex ) * 4u + static_cast<uint32_t>( corner );
	return bit < visited[w].GetSize() && visited[w].GetBit( bit );
}

void DetourBuilder::MarkVisited( int32_t w, const ClusterMember *m, int32_t corner ) {
	const uint32_t bit = static_cast<uint32_t>( m->poolIndex ) * 4u + static_cast<uint32_t>( corner );
	if ( bit < visited[w].GetSize() ) {
		visited[w].SetBit( bit, true );
	}
}

/*
================
DetourBuilder::FindBlockingObject
================
*/
uint32_t DetourBuilder::FindBlockingObject( const Q_Vector &from, const Q_Vector &to ) {
	// Objects under either end are gathered first, so that a segment starting or ending inside an
	// obstacle is not reported as blocked by that same obstacle.
	uint32_t excluded[ObstacleHits::CAPACITY * 2];
	uint32_t excludedCount = 0;
	auto	 isExcluded = [&]( uint32_t h ) {
		for ( uint32_t i = 0; i < excludedCount; i++ ) {
			if ( excluded[i] == h ) {
				return true;
			}
		}
		return false;
	};
	ObstacleHits hits;
	for ( const Q_Vector *end : { &from, &to } ) {
		hits.QueryPoint( g_UnitObstacleProximityIndex, end->x, end->y );
		for ( uint32_t i = 0; i < hits.count; i++ ) {
			uint32_t h;
			// For a unit the point query alone decides. A building must also pass the exact box
			// test below, since its index entry may cover more than its box.
			if ( hits.ResolveUnit( i, h ) && !isExcluded( h ) ) {
				excluded[excludedCount++] = h;
			}
		}
		hits.QueryPoint( g_BuildingObstacleProximityIndex, end->x, end->y );
		for ( uint32_t i = 0; i < hits.count; i++ ) {
			uint32_t	  h;
			ObstacleOwner o;
			if ( !hits.ResolveBuilding( i, h ) || isExcluded( h ) || !Owner( h, o ) || o.cluster == nullptr ) {
				continue;
			}
			const ClusterMember *m = o.cluster->FindMember( h );
			if ( m != nullptr && m->box.ContainsPoint2D( end->x, end->y, 0.0f, false ) ) {
				excluded[excludedCount++] = h;
			}
		}
	}
	// The rectangle spanned by the two ends only narrows the candidates; the exact crossing tests
	// below decide. A level or upright segment gives a rectangle of no height or width.
	const Q_Rect  r( MinFloat( from.x, to.x ), MinFloat( from.y, to.y ), MaxFloat( from.x, to.x ), MaxFloat( from.y, to.y ) );
	const Q_Point a = Ground( from );
	const Q_Point b = Ground( to );
	float		  best = Q_FLOAT_MAX;
	uint32_t	  found = NO_OBJECT;
	hits.QueryRect( g_UnitObstacleProximityIndex, r );
	for ( uint32_t i = 0; i < hits.count; i++ ) {
		uint32_t	  h;
		ObstacleOwner o;
		if ( !hits.ResolveUnit( i, h ) || isExcluded( h ) || !Owner( h, o ) || o.proxy == nullptr || o.cluster == nullptr ) {
			continue;
		}
		Q_Point entry;
		if ( IntersectSegmentRect( a.x, a.y, b.x, b.y, GetObstacleRect( *o.proxy ), entry ) ) {
			const float dx = entry.x - a.x;
			const float dy = entry.y - a.y;
			const float d = dx * dx + dy * dy;
			// Squared distances from the start to the entry point order the same way as real ones,
			// so no root is needed. The strict comparison keeps the first of equals, and as units
			// are searched first, a unit wins over a building at the same distance.
			if ( d < best ) {
				best = d;
				found = h;
			}
		}
	}
	hits.QueryRect( g_BuildingObstacleProximityIndex, r );
	for ( uint32_t i = 0; i < hits.count; i++ ) {
		uint32_t	  h;
		ObstacleOwner o;
		if ( !hits.ResolveBuilding( i, h ) || isExcluded( h ) || !Owner( h, o ) || o.cluster == nullptr ) {
			continue;
		}
		const ClusterMember *m = o.cluster->FindMember( h );
		Q_Point				 entry;
		if ( m != nullptr && BoxMeetsSegment2D( m->box, a, b, entry ) ) {
			const float dx = entry.x - a.x;
			const float dy = entry.y - a.y;
			const float d = dx * dx + dy * dy;
			if ( d < best ) {
				best = d;
				found = h;
			}
		}
	}
	return found;
}

/*
================
DetourBuilder::IsSegmentFree
================
*/
bool DetourBuilder::IsSegmentFree( const Q_Vector &from, const Waypoint &waypoint ) {
	return FindBlockingObject( from, waypoint.position ) == NO_OBJECT;
}

/*
================
DetourBuilder::IsClusterCurrent
================
*/
bool DetourBuilder::IsClusterCurrent( int32_t, int32_t ownerHandle, uint32_t signature ) {
	// Signatures are compared, not cluster addresses, so a waypoint stays current as long as the
	// owner's cluster carries the signature stored by AppendCorner.
	ObstacleOwner o;
	return Owner( static_cast<uint32_t>( ownerHandle ), o ) && o.cluster != nullptr && o.cluster->signature == signature;
}

/*
================
DetourBuilder::GetOffsetPoint
================
*/
Q_Vector DetourBuilder::GetOffsetPoint( const Q_Vector &p, const Q_Vector &centre ) {
	// The shift runs along the line from centre to p: with p at x 10 and the centre at x 5 on the
	// same level, the result is x 10.02.
	Q_Vector v( p.x - centre.x, p.y - centre.y, p.z - centre.z );
	v.SetLength( OFFSET_LENGTH );
	Q_Vector	out( p.x + v.x, p.y + v.y, p.z + v.z );
	const float w = g_PathingTerrain != nullptr ? g_PathingTerrain->worldWidth : 0.0f;
	const float h = g_PathingTerrain != nullptr ? g_PathingTerrain->worldHeight : 0.0f;
	// Clamping comes after the shift, so at the map's border the point may end up less than 0.02
	// from p. Without terrain both limits are 0 and x and y become 0.
	out.x = ClampFloat( out.x, 0.0f, w );
	out.y = ClampFloat( out.y, 0.0f, h );
	return out;
}

/*
================
DetourBuilder::PushOutOfCluster
================
*/
bool DetourBuilder::PushOutOfCluster( ObstacleCluster &c, Q_Vector &p, const Q_Vector &q, ClusterMember *&member ) {
	struct Candidate {
		int32_t corner;
		float	cost;
	};
	// Tries the exposed corners of one member from cheapest to dearest. p and member change only
	// when a corner is accepted, so after a failure the next member is tried from the same p.
	auto tryMember = [&]( ClusterMember *m ) {
		Candidate list[4];
		int32_t	  n = 0;
		for ( int32_t i = 0; i < 4; i++ ) {
			if ( !m->cornerExposed[i] ) {
				continue;
			}
			const Q_Point &g = m->grownCorners[i];
			const float	   dx = g.x - p.x;
			const float	   dy = g.y - p.y;
			float		   cost = dx * dx + dy * dy;
			Q_Vector	   toCorner( dx, dy, 0.0f - p.z );
			Q_Vector	   toOther( q.x - p.x, q.y - p.y, q.z - p.z );
			toCorner.FastNormalize();
			toOther.FastNormalize();
			// A corner that lies away from q costs 100 more. The base cost is a squared distance,
			// so a corner 3 units behind costs 109 and loses to one 9 units ahead, which costs 81.
			if ( ArcCos( toCorner.Dot( toOther ) ) > RIGHT_ANGLE ) {
				cost += 100.0f;
			}
			// Insertion sort as the corners come in: dearer entries move up one place. Equal costs
			// keep their corner order, and four slots are enough for four corners.
			int32_t at = n;
			while ( at > 0 && list[at - 1].cost > cost ) {
				list[at] = list[at - 1];
				at--;
			}
			list[at] = { i, cost };
			n++;
		}
		for ( int32_t k = 0; k < n; k++ ) {
			const Q_Point &g = m->grownCorners[list[k].corner];
			// The point is moved slightly beyond the grown corner, away from the member's centre,
			// so that it does not sit right on the outline when IsPointClear tests it.
			const Q_Point  pushed( g.x + PUSH_FACTOR * ( g.x - m->position.x ), g.y + PUSH_FACTOR * ( g.y - m->position.y ) );
			if ( DirectPath( p, Q_Vector( pushed.x, pushed.y, 0.0f ), 4 ) && c.IsPointClear( pushed.x, pushed.y ) ) {
				p = Q_Vector( pushed.x, pushed.y, TerrainHeight( pushed.x, pushed.y ), 1.0f );
				member = m;
				return true;
			}
		}
		return false;
	};
	ObstacleHits hits;
	// Only members of this cluster that really contain p are tried, units before buildings. If one
	// member offers no usable corner, the search goes on with the next that covers p.
	hits.QueryPoint( g_UnitObstacleProximityIndex, p.x, p.y );
	for ( uint32_t i = 0; i < hits.count; i++ ) {
		uint32_t	  h;
		ObstacleOwner o;
		if ( !hits.ResolveUnit( i, h ) || !Owner( h, o ) || o.proxy == nullptr || o.cluster == nullptr || o.cluster->id != c.id ||
			 !PointInRectInclusive( p.x, p.y, GetObstacleRect( *o.proxy ) ) ) {
			continue;
		}
		ClusterMember *m = c.FindMember( h );
		if ( m != nullptr && tryMember( m ) ) {
			return true;
		}
	}
	hits.QueryPoint( g_BuildingObstacleProximityIndex, p.x, p.y );
	for ( uint32_t i = 0; i < hits.count; i++ ) {
		uint32_t	  h;
		ObstacleOwner o;
		if ( !hits.ResolveBuilding( i, h ) || !Owner( h, o ) || o.cluster == nullptr || o.cluster->id != c.id ) {
			continue;
		}
		ClusterMember *m = c.FindMember( h );
		if ( m != nullptr && m->box.ContainsPoint2D( p.x, p.y, 0.0f, false ) && tryMember( m ) ) {
			return true;
		}
	}
	return false;
}

/*
================
DetourBuilder::AppendCorner

A detour waypoint at the member's grown corner; from, when given, sets its leg direction.
================
*/
bool DetourBuilder::AppendCorner( Path &path, const ClusterMember &m, int32_t corner, const Q_Vector *from ) {
	const Q_Point &g = m.grownCorners[corner];
	const Q_Vector point( g.x, g.y, TerrainHeight( g.x, g.y ), 1.0f );
	const int32_t  kind = m.kind == CLUSTER_KIND_UNIT ? WAYPOINT_DETOUR_B : WAYPOINT_DETOUR_A;
	if ( !path.AppendNewWaypoint( point, kind ) ) {
		return false;
	}
	Waypoint *w = path.GetLastWaypoint();
	if ( from != nullptr ) {
		w->SetLegDirection( *from );
	}
	// HandleBlockedSegment later compares this signature with the blocking cluster's to tell
	// whether the detour was made for the cluster as it now stands.
	w->clusterSignature = cluster->signature;
	w->ownerKind = static_cast<int32_t>( m.kind );
	w->ownerHandle = static_cast<int32_t>( m.handle );
	// FinishPath tests sight between these offset points, not between the corners themselves,
	// because a line from a corner would start right on the member's outline.
	w->extra[0] = GetOffsetPoint( from != nullptr ? Q_Vector( g.x, g.y, 0.0f ) : point, m.position );
	return true;
}

/*
================
DetourBuilder::BuildDetour
================
*/
Path *DetourBuilder::BuildDetour( const Q_Vector &start, const Q_Vector &from, const Q_Vector &to, ObstacleCluster &c,
								  ClusterMember *preferred ) {
	// Callers must run UpdateExposure on the cluster first, as the corner search and the walkers
	// read its exposure flags. from may already be pushed out of the cluster, while start is the
	// true position used for leg directions and lengths.
	cluster = &c;
	int32_t		   corner = -1;
	ClusterMember *m = c.FindExposedCorner( Ground( from ), preferred, corner );
	if ( m == nullptr ) {
		return nullptr;
	}
	target = Ground( to );
	// Both walkers leave from the same corner, so both paths open with the same waypoint and
	// differ only in the way they turn.
	for ( DetourWalker &w : walkers ) {
		w.point = w.previousPoint = m->grownCorners[corner];
		w.corner = corner;
		w.member = m;
		w.stopped = w.reached = false;
	}
	visited[0].ClearAll();
	visited[1].ClearAll();
	for ( int32_t i = 0; i < 2; i++ ) {
		paths[i] = g_PathPool.AllocatePath();
		if ( paths[i] == nullptr || !AppendCorner( *paths[i], *m, corner, &start ) ) {
			// If either path cannot be made, both are given back, since a single walker could not
			// be compared with the other.
			g_PathPool.FreePath( paths[0] );
			g_PathPool.FreePath( paths[1] );
			paths[0] = paths[1] = nullptr;
			return nullptr;
		}
		MarkVisited( i, m, corner );
	}
	// The walkers step in turn. The loop ends because a walker stops on reaching the target or on
	// meeting a corner it has visited, and the number of corners is limited.
	for ( ;; ) {
		for ( int32_t i = 0; i < 2; i++ ) {
			// A walker that fails loses its path at once, while its stopped flag remains to tell
			// the tests below that the other need not wait for it.
			if ( !walkers[i].stopped && !StepWalker( i ) ) {
				g_PathPool.FreePath( paths[i] );
				paths[i] = nullptr;
			}
		}
		const bool r0 = walkers[0].reached;
		const bool r1 = walkers[1].reached;
		Path	  *result = nullptr;
		// A walker that has arrived waits until the other arrives or stops. Lengths are compared
		// after FinishPath, because shortening can change which route is better; with lengths 12
		// and 12 walker 1's is kept.
		if ( r0 && r1 ) {
			FinishPath( *paths[0], start, target );
			FinishPath( *paths[1], start, target );
			paths[0]->UpdateLength( start );
			paths[1]->UpdateLength( start );
			const int32_t keep = paths[0]->length < paths[1]->length ? 0 : 1;
			g_PathPool.FreePath( paths[1 - keep] );
			result = paths[keep];
		} else if ( r0 && walkers[1].stopped ) {
			// With one route left there is nothing to compare, so its length is not updated here;
			// GetDetourLength updates it itself.
			FinishPath( *paths[0], start, target );
			result = paths[0];
		} else if ( r1 && walkers[0].stopped ) {
			FinishPath( *paths[1], start, target );
			result = paths[1];
		} else if ( !r0 && !r1 && walkers[0].stopped && walkers[1].stopped ) {
			paths[0] = paths[1] = nullptr;
			return nullptr;
		} else {
			continue;
		}
		// Ownership of the result passes to the caller, so the builder lets go of both pointers.
		paths[0] = paths[1] = nullptr;
		return result;
	}
}

/*
================
DetourBuilder::StepWalker
================
*/
bool DetourBuilder::StepWalker( int32_t wi ) {
	DetourWalker &w = walkers[wi];
	// Sight is tested before moving, so the last waypoint is the corner from which the target is
	// clear. The target itself is not added to the path.
	if ( cluster->IsSegmentClear( w.point, target ) ) {
		w.stopped = w.reached = true;
		return true;
	}
	// Walker 0 counts corners down and walker 1 up, wrapping at four: from corner 0 they go to 3
	// and 1. Edge e joins corner e to e + 1, so walker 0 going from 2 to 1 uses edge 1 and walker
	// 1 going from 2 to 3 uses edge 2.
	const int32_t next = wi == 0 ? ( w.corner + 3 ) & 3 : ( w.corner + 1 ) & 3;
	const int32_t edge = wi == 0 ? next : w.corner;
	if ( w.member->edgeExposed[edge] ) {
		w.corner = next;
	} else {
		// Another member lies across the edge, so the walk continues on the outline of that
		// member. A corner covered by the cluster cannot be stood on and ends this walker.
		int32_t		   newCorner = -1;
		ClusterMember *m = FollowCoveredEdge( wi, w.member, w.corner, next, newCorner );
		if ( m == nullptr || !m->cornerExposed[newCorner] ) {
			w.stopped = true;
			return false;
		}
		w.member = m;
		w.corner = newCorner;
	}
	w.previousPoint = w.point;
	w.point = w.member->grownCorners[w.corner];
	// A visited corner means the walker has gone full circle without seeing the target. Ground
	// that cannot be walked also ends the walk, and BuildDetour then drops this side.
	if ( IsVisited( wi, w.member, w.corner ) || g_PathManager == nullptr ||
		 !g_PathManager->IsGroundPositionWalkable( Q_Vector( w.point.x, w.point.y, 0.0f ) ) ) {
		w.stopped = true;
		return false;
	}
	if ( !AppendCorner( *paths[wi], *w.member, w.corner, nullptr ) ) {
		w.stopped = true;
		return false;
	}
	MarkVisited( wi, w.member, w.corner );
	return true;
}

/*
================
DetourBuilder::FollowCoveredEdge
================
*/
ClusterMember *DetourBuilder::FollowCoveredEdge( int32_t wi, ClusterMember *member, int32_t corner, int32_t next,
												 int32_t &outCorner ) {
	// Members already left behind are remembered, which keeps the walk from turning back to them
	// and bounds the loop.
	uint32_t	   passed[DynamicObstacleManager::MEMBER_COUNT];
	uint32_t	   passedCount = 0;
	Q_Point		   a = member->exactCorners[corner];
	Q_Point		   b = member->exactCorners[next];
	ClusterMember *current = member;
	ClusterMember *found = nullptr;
	outCorner = -1;
	ObstacleHits hits;
	for ( ;; ) {
		// Each round looks along a to b for the nearest crossing with another member of the
		// cluster. Exact corners are used here, not the grown ones that become waypoints.
		const Q_Rect   r( MinFloat( a.x, b.x ), MinFloat( a.y, b.y ), MaxFloat( a.x, b.x ), MaxFloat( a.y, b.y ) );
		float		   best = Q_FLOAT_MAX;
		ClusterMember *bestMember = nullptr;
		int32_t		   bestEdge = -1;
		Q_Point		   bestPoint;
		for ( int32_t pass = 0; pass < 2; pass++ ) {
			hits.QueryRect( pass == 0 ? g_UnitObstacleProximityIndex : g_BuildingObstacleProximityIndex, r );
			for ( uint32_t i = 0; i < hits.count; i++ ) {
				uint32_t	  h;
				ObstacleOwner o;
				const bool	  resolved = pass == 0 ? hits.ResolveUnit( i, h ) : hits.ResolveBuilding( i, h );
				if ( !resolved || !Owner( h, o ) || o.cluster == nullptr || o.cluster->id != cluster->id ) {
					continue;
				}
				ClusterMember *m = cluster->FindMember( h );
				bool		   skip = m == nullptr || m == current;
				for ( uint32_t k = 0; k < passedCount && !skip; k++ ) {
					skip = passed[k] == h;
				}
				if ( skip ) {
					continue;
				}
				for ( int32_t e = 0; e < 4; e++ ) {
					Q_Point p;
					// Distance is taken from a, the point where the walker entered this stretch,
					// so the first outline it would run into wins over those further along.
					if ( SegmentsIntersect2D( a, b, m->exactCorners[e], m->exactCorners[( e + 1 ) & 3], &p ) ) {
						const float dx = p.x - a.x;
						const float dy = p.y - a.y;
						const float d = dx * dx + dy * dy;
						if ( d < best ) {
							best = d;
							bestMember = m;
							bestEdge = e;
							bestPoint = p;
						}
					}
				}
			}
		}
		// Nothing crosses the stretch any more, so its far corner is the next stop. In the first
		// round that means null with outCorner at -1.
		if ( bestMember == nullptr || passedCount >= DynamicObstacleManager::MEMBER_COUNT ) {
			return found;
		}
		passed[passedCount++] = current->handle;
		// The walker keeps its turning sense on the new member: after meeting edge 2, walker 0
		// heads for corner 2 and walker 1 for corner 3.
		outCorner = wi == 0 ? bestEdge : ( bestEdge + 1 ) & 3;
		// The next stretch starts at the crossing, not at a corner, because the part of the new
		// edge before it lies behind the walker.
		a = bestPoint;
		b = bestMember->exactCorners[outCorner];
		current = bestMember;
		found = bestMember;
	}
}

/*
================
DetourBuilder::FinishPath
================
*/
void DetourBuilder::FinishPath( Path &path, const Q_Vector &start, const Q_Point &goal ) {
	// A temporary waypoint at the start lets the loop below shorten the first leg like the others.
	// If none can be had, the path stays valid but keeps its extra corners.
	Waypoint *temporary = g_PathPool.GetWaypointPool().Allocate();
	if ( temporary == nullptr ) {
		return;
	}
	temporary->SetPosition( start );
	temporary->extra[0] = Q_Vector( start.x, start.y, 0.0f );
	path.LinkWaypointAtFront( temporary );
	bool removed = false;
	for ( Waypoint *a = path.GetFirstWaypoint(); a != nullptr && a->next != nullptr; a = a->next ) {
		// The search for b runs from the end backwards, so the first clear line found skips the
		// most corners. With waypoints 1 to 5, if 1 sees 4 but not 5, then 2 and 3 go and the
		// search resumes from 4.
		for ( Waypoint *b = path.GetLastWaypoint(); b != a->next && b != a; b = b->prev ) {
			if ( cluster->IsSegmentClear( Ground( a->extra[0] ), Ground( b->extra[0] ) ) ) {
				while ( a->next != b ) {
					path.RemoveWaypoint( a->next );
					removed = true;
				}
				break;
			}
		}
	}
	// The temporary waypoint must go before counting, or the start would be taken for a corner.
	path.RemoveWaypoint( path.GetFirstWaypoint() );
	const uint32_t n = path.GetWaypointCount();
	// The last corner is needless when the one before it, or the start if it is the only one,
	// already sees the goal. The path can therefore end up empty, which InsertDetour accepts as
	// success.
	if ( n > 1 && cluster->IsSegmentClear( Ground( path.GetLastWaypoint()->prev->extra[0] ), goal ) ) {
		path.RemoveWaypoint( path.GetLastWaypoint() );
	} else if ( n == 1 && cluster->IsSegmentClear( Ground( start ), goal ) ) {
		path.RemoveWaypoint( path.GetLastWaypoint() );
	}
	// Removing corners in between changes where the following legs come from, so their directions
	// are set again.
	if ( removed ) {
		path.UpdateLegDirections( start );
	}
}

/*
================
DetourBuilder::PushOut

Pushes p out of the cluster when it is not clear; moved tells whether it was.
================
*/
bool DetourBuilder::PushOut( ObstacleCluster &c, Q_Vector &p, const Q_Vector &q, ClusterMember *&member, bool &moved ) {
	moved = false;
	member = nullptr;
	if ( c.IsPointClear( p.x, p.y ) ) {
		return true;
	}
	// Set before the attempt, so moved is true even when no usable corner is found and false is
	// returned.
	moved = true;
	return PushOutOfCluster( c, p, q, member );
}

/*
================
DetourBuilder::InsertDetour
================
*/
bool DetourBuilder::InsertDetour( const Q_Vector &unitPosition, Path &path, uint32_t object ) {
	ObstacleOwner o;
	if ( path.IsEmpty() || !Owner( object, o ) || o.cluster == nullptr ) {
		return false;
	}
	ObstacleCluster &c = *o.cluster;
	Q_Vector		 s = unitPosition;
	Q_Vector		 t = path.GetFirstWaypoint()->position;
	// Exposure must be fresh before PushOut and BuildDetour read it.
	c.UpdateExposure();
	ClusterMember *ms = nullptr;
	ClusterMember *mt = nullptr;
	bool		   movedS = false;
	bool		   movedT = false;
	// The start is pushed towards the target first, and the target then towards the start's new
	// place, so the order affects which corners are chosen.
	if ( !PushOut( c, s, t, ms, movedS ) || !PushOut( c, t, s, mt, movedT ) ) {
		return false;
	}
	// Both ends were inside the same member, and no detour is made for that case.
	if ( movedS && movedT && ms == mt ) {
		return false;
	}
	Path *p = BuildDetour( unitPosition, s, t, c, c.FindMember( object ) );
	if ( p == nullptr ) {
		return false;
	}
	bool result = false;
	// An empty detour means the corners proved needless; the path is left as it is and the call
	// succeeds.
	if ( p->IsEmpty() ) {
		// Both joints must be direct: from the unit to the first corner, and from the last corner
		// to the path's old first waypoint. Otherwise the path stays unchanged.
		result = true;
	} else if ( DirectPath( unitPosition, p->GetFirstWaypoint()->position, 4 ) &&
				DirectPath( path.GetFirstWaypoint()->position, p->GetLastWaypoint()->position, 4 ) ) {
		path.PrependPath( *p, unitPosition );
		path.hasDetourWaypoints = true;
		result = true;
	}
	// The detour's path object goes back to the pool whether or not it was spliced in.
	g_PathPool.FreePath( p );
	return result;
}

/*
================
DetourBuilder::HandleBlockedSegment
================
*/
bool DetourBuilder::HandleBlockedSegment( const Q_Vector &from, Path &path ) {
	const Waypoint *first = path.GetFirstWaypoint();
	if ( first == nullptr ) {
		return false;
	}
	const uint32_t b = FindBlockingObject( from, first->position );
	ObstacleOwner  o;
	if ( b == NO_OBJECT || !Owner( b, o ) || o.cluster == nullptr ) {
		return false;
	}
	// The leg was not made for this cluster as it is now, so a new detour is tried. The return is
	// false even when that works, since true is kept for a path that was replaced.
	if ( o.cluster->signature != first->clusterSignature ) {
		InsertDetour( from, path, b );
		return false;
	}
	PathOwner *owner = path.GetOwner();
	if ( owner == nullptr ) {
		return false;
	}
	// The goal is copied before ClearPath, which gives back the path that holds it.
	const Q_Vector goal = path.GetLastWaypoint()->position;
	owner->ClearPath();
	owner->RequestPath( goal );
	return true;
}

/*
================
DetourBuilder::GetDetourLength
================
*/
float DetourBuilder::GetDetourLength( const Q_Vector &from, const Q_Vector &to ) {
	const uint32_t b = FindBlockingObject( from, to );
	ObstacleOwner  o;
	if ( b == NO_OBJECT || !Owner( b, o ) || o.cluster == nullptr ) {
		return 0.0f;
	}
	ObstacleCluster &c = *o.cluster;
	c.UpdateExposure();
	Q_Vector	   s = from;
	Q_Vector	   t = to;
	ClusterMember *ms = nullptr;
	ClusterMember *mt = nullptr;
	bool		   movedS = false;
	bool		   movedT = false;
	// An end that cannot be pushed clear, or two ends pushed out of the same member, gives 0, the
	// same answer as an unblocked way.
	if ( !PushOut( c, s, to, ms, movedS ) || !PushOut( c, t, s, mt, movedT ) || ( movedS && movedT && ms == mt ) ) {
		return 0.0f;
	}
	Path *p = BuildDetour( from, s, t, c, c.FindMember( b ) );
	if ( p == nullptr ) {
		return 0.0f;
	}
	// The walk ends at the last corner that sees the target: the way on from it belongs to the detour.
	p->UpdateLength( from );
	float length = p->length;
	if ( !p->IsEmpty() ) {
		// The target takes the last corner's height, so this final leg is measured flat: from (3,
		// 4, 7) to (0, 0, 9) it adds 5.
		length += p->GetLastWaypoint()->position.Distance( Q_Vector( to.x, to.y, p->GetLastWaypoint()->position.z ) );
	}
	g_PathPool.FreePath( p );
	return length;
}
