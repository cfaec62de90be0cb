/*
 * Finds routes for a computer player that stay out of its enemies' sight, and picks points in
 * cover from which to approach a seen target. Visibility comes from the fog, or from a replacement
 * callback, and is kept per terrain cell for the length of one search. The path searchers call
 * plain functions, so the searching slot, the excluded obstacles and the cell cache live in
 * file-level variables that SearchScope sets up and puts back. The route methods join several
 * pooled paths into one, while the flank methods cast rays from the target, thin out the hits and
 * rank them.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "ai/ComputerOpponentManager.h"
#include "ai/ComputerPlayer.h"
#include "ai/ComputerSubPlanners.h"
#include "ai/SpatialQueries.h"
#include "app/GameSetup.h"
#include "app/StateHash.h"
#include "buildings/Building.h"
#include "pathing/GraphSearcher.h"
#include "pathing/GridLineWalk.h"
#include "pathing/GridSearcher.h"
#include "pathing/Path.h"
#include "pathing/PathManager.h"
#include "pathing/PathPool.h"
#include "pathing/PathRequest.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/data/PathingTerrain.h"
#include "world/FogOfWar.h"
#include "world/PlayerManager.h"

namespace {

constexpr float SAME_POINT = 0.00001f;
constexpr float PI = 3.14159265f;
constexpr float TWO_PI = 6.28318531f;

// The slot of the searching computer player (the callbacks read it); -1 between searches.
int32_t				 g_RouteSlot = -1;
// While this is set, it answers every cell query in place of the fog, and its data pointer is
// handed back with each call, so what that points to must stay valid until the callback is
// replaced.
RouteCellSight		 g_CellSight = nullptr;
void				*g_CellSightData = nullptr;
// The static obstacles the node filter refuses.
std::vector<int32_t> g_Excluded;
// Within one search, each terrain cell's answers once asked: bits 0-1 watched, bits 2-3 seen (0 not yet asked,
// 1 no, 2 yes); and the searching slot's enemies, found once. The fog does not change inside a search.
std::vector<uint8_t> g_WatchCache;
// Names the slot whose answers fill the cache, with -1 for no cache. CellSeen trusts
// g_CachedEnemies only while its slot matches this one.
int32_t				 g_WatchCacheSlot = -1;
int32_t				 g_CachedEnemies[9];
int32_t				 g_CachedEnemyCount = 0;
constexpr uint8_t	 WATCHED_SHIFT = 0;
constexpr uint8_t	 SEEN_SHIFT = 2;

const PathingTerrain *Terrain() {
	return g_PathingTerrain;
}

bool Ready() {
	return g_PathManager != nullptr && g_PathManager->IsInitialised() && Terrain() != nullptr;
}

bool SeenBy( int32_t slot, int32_t column, int32_t row ) {
	if ( g_CellSight != nullptr ) {
		return g_CellSight( slot, column, row, g_CellSightData );
	}
	return g_FogOfWar.IsCellVisible( slot, column, row );
}

// Active enemies of the slot, in slot order. The observer slot that every game of players sets up (the replay's
// viewer) is active, on no side and sees the whole map: it watches, it is no enemy whose sight a route avoids.
int32_t Enemies( int32_t slot, int32_t out[9] ) {
	// Both conditions sit in the loop head, so a negative slot yields no enemies. At most 9 slots
	// are written, which is the size callers must provide.
	int32_t n = 0;
	for ( int32_t s = 0; s < 9 && slot >= 0; s++ ) {
		if ( g_PlayerManager.IsPlayerActive( s ) && g_PlayerManager.AreEnemies( slot, s ) && !g_GameSetup.IsObserver( s ) ) {
			out[n++] = s;
		}
	}
	return n;
}

// The cache byte of a cell inside the map during a search of the slot; null outside a search or the map.
uint8_t *CacheOf( int32_t slot, int32_t column, int32_t row ) {
	const PathingTerrain *t = Terrain();
	if ( slot < 0 || slot != g_WatchCacheSlot || t == nullptr || column < 0 || row < 0 || static_cast<uint32_t>( column ) >= t->columns ||
		 static_cast<uint32_t>( row ) >= t->rows ) {
		return nullptr;
	}
	const size_t i = static_cast<size_t>( row ) * t->columns + static_cast<size_t>( column );
	// The size check guards the index even if the terrain's dimensions differ from those the cache
	// was allocated for.
	return i < g_WatchCache.size() ? &g_WatchCache[i] : nullptr;
}

// A cached answer: true when one is there, with it in `answer`.
bool Cached( const uint8_t *cache, uint8_t shift, bool &answer ) {
	// A null cache reads as 0, "not yet asked", so callers outside a search take the slow way
	// without a test of their own.
	const uint8_t v = cache != nullptr ? static_cast<uint8_t>( ( *cache >> shift ) & 3u ) : 0u;
	answer = v == 2;
	return v != 0;
}

// Clears just the two bits of this answer before setting them, so the other answer in the byte
// survives. For example, watched "no" (1) and seen "yes" (2) together give 1 + (2 << 2) = 9.
void Remember( uint8_t *cache, uint8_t shift, bool answer ) {
	if ( cache != nullptr ) {
		*cache = static_cast<uint8_t>( ( *cache & ~( 3u << shift ) ) | ( ( answer ? 2u : 1u ) << shift ) );
	}
}

// True when at least one enemy sees the cell. Inside a search by this slot the enemy list is the
// one stored by SearchScope. Otherwise it is gathered afresh and nothing is remembered, because
// CacheOf then returns null.
bool CellSeen( int32_t slot, int32_t column, int32_t row ) {
	uint8_t *cache = CacheOf( slot, column, row );
	bool	 seen = false;
	if ( Cached( cache, SEEN_SHIFT, seen ) ) {
		return seen;
	}
	int32_t		   own[9];
	const int32_t *enemies = own;
	int32_t		   n = 0;
	if ( slot >= 0 && slot == g_WatchCacheSlot ) {
		enemies = g_CachedEnemies;
		n = g_CachedEnemyCount;
	} else {
		n = Enemies( slot, own );
	}
	for ( int32_t i = 0; i < n && !seen; i++ ) {
		seen = SeenBy( enemies[i], column, row );
	}
	Remember( cache, SEEN_SHIFT, seen );
	return seen;
}

// Keeps a margin round enemy sight: a cell counts as watched if it, one of its four neighbours or
// one of eight cells on a ring three away is seen. Samples off the map are skipped, so cell (0, 0)
// tests only the six that lie inside. This is stricter than CellSeen: a watched cell need not
// itself be seen.
bool CellWatched( int32_t slot, int32_t c, int32_t r ) {
	static const int32_t  PATTERN[13][2] = { { 0, 0 }, { -1, 0 }, { 1, 0 }, { 0, -1 }, { 0, 1 }, { -3, 0 }, { 3, 0 }, { 0, -3 }, { 0, 3 }, { -3, -3 }, { 3, -3 }, { -3, 3 }, { 3, 3 } };
	const PathingTerrain *t = Terrain();
	if ( t == nullptr ) {
		return false;
	}
	uint8_t *cache = CacheOf( slot, c, r );
	bool	 watched = false;
	if ( Cached( cache, WATCHED_SHIFT, watched ) ) {
		return watched;
	}
	for ( const auto &d : PATTERN ) {
		const int32_t x = c + d[0], y = r + d[1];
		if ( x < 0 || y < 0 || static_cast<uint32_t>( x ) >= t->columns || static_cast<uint32_t>( y ) >= t->rows ) {
			continue;
		}
		if ( CellSeen( slot, x, y ) ) {
			watched = true;
			break;
		}
	}
	Remember( cache, WATCHED_SHIFT, watched );
	return watched;
}

// Without a replacement callback the fog is asked about the exact point. With one, the point is
// first turned into a cell, since the callback knows only cells.
bool PointSeen( int32_t slot, const Q_Vector &p ) {
	const PathingTerrain *t = Terrain();
	if ( g_CellSight == nullptr ) {
		int32_t		  enemies[9];
		const int32_t n = Enemies( slot, enemies );
		for ( int32_t i = 0; i < n; i++ ) {
			if ( g_FogOfWar.IsPointVisible( enemies[i], p.x, p.y ) ) {
				return true;
			}
		}
		return false;
	}
	// Written as negated comparisons so that a NaN coordinate is also turned away before it is
	// truncated to a cell index.
	if ( t == nullptr || !( p.x >= 0.0f ) || !( p.y >= 0.0f ) || p.x >= t->worldWidth || p.y >= t->worldHeight ) {
		return false;
	}
	return CellSeen( slot, TruncateToInt( p.x * t->inverseCellSize ), TruncateToInt( p.y * t->inverseCellSize ) );
}

bool InsideMap( const Q_Vector &p ) {
	const PathingTerrain *t = Terrain();
	return t != nullptr && p.x >= 0.0f && p.y >= 0.0f && p.x < t->worldWidth && p.y < t->worldHeight;
}

float Distance2( const Q_Vector &a, const Q_Vector &b ) {
	const float dx = a.x - b.x, dy = a.y - b.y;
	return dx * dx + dy * dy;
}

// Compares each axis on its own, height included, so two points above one another are different.
bool Same( const Q_Vector &a, const Q_Vector &b ) {
	return std::fabs( a.x - b.x ) < SAME_POINT && std::fabs( a.y - b.y ) < SAME_POINT && std::fabs( a.z - b.z ) < SAME_POINT;
}

// The path returned may be null. Otherwise the caller owns it and has to hand it back through Free
// or pass it on to its own caller.
Path *CreatePath( const Q_Vector &a, const Q_Vector &b ) {
	return g_PathManager->FindPath( a, b, GetDefaultPathRequest(), false );
}

// Nulls the caller's pointer too, so cleanup code can run over the same variable twice or over one
// that was never filled.
void Free( Path *&p ) {
	if ( p != nullptr ) {
		g_PathPool.FreePath( p );
		p = nullptr;
	}
}

int32_t ObstacleUnder( const Q_Vector &p, float depth ) {
	const StaticObstacle *o = g_StaticObstacleManager.FindObstacleAt( Q_Vector( p.x, p.y, p.z - depth, 1.0f ), 0 );
	return o != nullptr ? o->id : -1;
}

// ---- the searchers' callbacks ----

float StepCost( PathingCell from, PathingCell to, GridSearcher & ) {
	// A straight step costs 16 and a diagonal one 32, plus 100 when the entered cell is watched,
	// so a watched cell weighs about as much as six further straight steps. Watched cells are dear
	// but not forbidden, which leaves a route when no unwatched one exists. The searcher's cell
	// numbers are one higher than the terrain's, hence the minus 1.
	const int32_t dx = std::abs( static_cast<int32_t>( to.x ) - static_cast<int32_t>( from.x ) );
	const int32_t dy = std::abs( static_cast<int32_t>( to.y ) - static_cast<int32_t>( from.y ) );
	return 16.0f * static_cast<float>( dx + dy ) + ( CellWatched( g_RouteSlot, to.x - 1, to.y - 1 ) ? 100.0f : 0.0f );
}

// Counts 1 per cell of distance against the 16 of a step, so the cost already paid weighs far more
// than the estimate. The watched surcharge is the same 100.
float Heuristic( PathingCell cell, PathingCell other, GridSearcher & ) {
	const int32_t dx = std::abs( static_cast<int32_t>( other.x ) - static_cast<int32_t>( cell.x ) );
	const int32_t dy = std::abs( static_cast<int32_t>( other.y ) - static_cast<int32_t>( cell.y ) );
	return static_cast<float>( dx + dy ) + ( CellWatched( g_RouteSlot, other.x - 1, other.y - 1 ) ? 100.0f : 0.0f );
}

// Adds the unwatched condition to the searcher's default test for lines. The coordinates here go
// to CellWatched unshifted, unlike those of the step cost.
bool LineCell( int32_t x, int32_t y, int32_t weight, GridSearcher &searcher ) {
	return GridSearcher::DefaultCellTest( x, y, weight, searcher ) && !CellWatched( g_RouteSlot, x, y );
}

// True lets the graph searcher use the node. Nodes without an obstacle always pass, so only
// walkable tops listed in g_Excluded are closed.
bool NodeFilter( GraphSearcher &, StaticObstacle *obstacle, void * ) {
	return obstacle == nullptr || std::find( g_Excluded.begin(), g_Excluded.end(), obstacle->id ) == g_Excluded.end();
}

// Publishes the slot for one search and puts every swapped callback back on every exit.
class SearchScope {
public:
	// Only the outermost scope builds the cache and enemy list. A nested one keeps what is there,
	// and if its slot differs, CacheOf refuses the cache and answers are computed directly.
	explicit SearchScope( int32_t slot ) : outer( g_RouteSlot ), outerCache( g_WatchCacheSlot ) {
		g_RouteSlot = slot;
		const PathingTerrain *t = Terrain();
		if ( outerCache == -1 && t != nullptr && slot >= 0 ) {
			g_WatchCache.assign( static_cast<size_t>( t->columns ) * t->rows, 0 );
			g_WatchCacheSlot = slot;
			g_CachedEnemyCount = Enemies( slot, g_CachedEnemies );
		}
	}
	// Drops the cache only if this scope built it, since the fog may change before the next
	// search. Restoring the callbacks here covers the early returns, which would otherwise leave
	// later searches running with these costs and filters.
	~SearchScope() {
		if ( outerCache == -1 ) {
			g_WatchCacheSlot = -1;
			g_WatchCache.clear();
		}
		if ( g_PathManager != nullptr ) {
			if ( GridSearcher *grid = g_PathManager->GetGridSearcher() ) {
				grid->RestoreDefaultCallbacks();
			}
			if ( GraphSearcher *graph = g_PathManager->GetGraphSearcher() ) {
				graph->SetAreaFilter( nullptr, nullptr );
			}
		}
		g_Excluded.clear();
		g_RouteSlot = outer;
	}
	SearchScope( const SearchScope & ) = delete;
	SearchScope &operator=( const SearchScope & ) = delete;

private:
	int32_t outer;
	int32_t outerCache;
};

// Appends copies, so the path can be freed or cleared afterwards while the list stays usable. A
// null path adds nothing, which lets callers pass optional legs unchecked.
void Waypoints( const Path *p, std::vector<RouteWaypoint> &out ) {
	for ( const Waypoint *w = p != nullptr ? p->GetFirstWaypoint() : nullptr; w != nullptr; w = w->next ) {
		RouteWaypoint r;
		r.position = w->position;
		r.kind = w->kind;
		r.obstacle = w->obstacleId;
		out.push_back( r );
	}
}

// The points of a line from its start: the first unseen cell reachable from the start, as the point of the line
// nearest the cell's centre.
bool FirstCoverOnLine( int32_t slot, const Q_Vector &a, const Q_Vector &b, const PathRequest &request, const Waypoint *endNode,
					   Q_Vector &out ) {
	// The terrain is not tested for null here; callers must have passed Ready first. `out` is
	// written only on success, so on failure the caller's point stays as it was.
	const PathingTerrain *t = Terrain();
	bool				  found = false;
	// The walk goes on while the callback returns true and stops at the first false. Cells off the
	// map and seen cells are passed over.
	GridLineWalk::WalkCells( a.x, a.y, b.x, b.y, t->cellSize, t->cellSize, [&]( int32_t cx, int32_t cy ) {
		if ( cx < 0 || cy < 0 || static_cast<uint32_t>( cx ) >= t->columns || static_cast<uint32_t>( cy ) >= t->rows || CellSeen( slot, cx, cy ) ) {
			return true;
		}
		const float cxw = ( static_cast<float>( cx ) + 0.5f ) * t->cellSize;
		const float cyw = ( static_cast<float>( cy ) + 0.5f ) * t->cellSize;
		const float dx = b.x - a.x, dy = b.y - a.y;
		const float l2 = dx * dx + dy * dy;
		// Projects the cell's centre onto the line and clamps to its ends. For a line from (0, 0)
		// to (10, 0) and a centre at (4, 3), u is 0.4 and the point is (4, 0). A line of no length
		// uses its start.
		float		u = l2 > 0.0f ? ( ( cxw - a.x ) * dx + ( cyw - a.y ) * dy ) / l2 : 0.0f;
		u = u < 0.0f ? 0.0f : ( u > 1.0f ? 1.0f : u );
		Q_Vector p( a.x + u * dx, a.y + u * dy, 0.0f, 1.0f );
		// On a walkable top the terrain height would lie beneath the surface, so the height is
		// interpolated between the line's ends there.
		p.z = ( endNode != nullptr && endNode->obstacleId != -1 ) ? a.z + u * ( b.z - a.z ) : t->GetHeightAt( p.x, p.y );
		if ( !g_PathManager->CanFindPath( a, Q_Vector( cxw, cyw, p.z, 1.0f ), request ) ) {
			return true;
		}
		out = p;
		found = true;
		return false;
	} );
	return found;
}

// Step 2 of the unseen route: along the path from its start.
bool CoverFromStart( int32_t slot, const Q_Vector &start, const Path &path, const PathRequest &request, Q_Vector &out ) {
	// Each leg begins where the last one ended, the first at the start itself, which the path does
	// not hold as a waypoint. A leg that arrives at an on-top or leave-top waypoint runs across a
	// top.
	Q_Vector from = start;
	for ( const Waypoint *w = path.GetFirstWaypoint(); w != nullptr; w = w->next ) {
		const bool onTop = w->kind == WAYPOINT_ON_TOP || w->kind == WAYPOINT_LEAVE_TOP;
		if ( FirstCoverOnLine( slot, from, w->position, request, onTop ? w : nullptr, out ) ) {
			return true;
		}
		from = w->position;
	}
	return false;
}

// Step 3: from the goal backwards, ending with the line from the first node to the start.
bool CoverFromGoal( int32_t slot, const Q_Vector &start, const Path &path, const PathRequest &request, Q_Vector &out ) {
	for ( const Waypoint *w = path.GetLastWaypoint(); w != nullptr; w = w->prev ) {
		const Waypoint *to = w->prev;
		const Q_Vector	target = to != nullptr ? to->position : start;
		// The legs are walked against the direction of travel, so the kind that tells whether a
		// leg lies on a top is that of its earlier end: on-top or enter-top. The leg back to the
		// start has no earlier waypoint and goes by its later end instead.
		const bool		onTop = to != nullptr ? ( to->kind == WAYPOINT_ON_TOP || to->kind == WAYPOINT_ENTER_TOP ) : ( w->kind == WAYPOINT_ON_TOP || w->kind == WAYPOINT_LEAVE_TOP );
		if ( FirstCoverOnLine( slot, w->position, target, request, onTop ? w : nullptr, out ) ) {
			return true;
		}
	}
	return false;
}

// The same over a list of points (a ground segment's), forward or backward.
bool CoverAlong( int32_t slot, const std::vector<RouteWaypoint> &points, bool forward, const PathRequest &request, Q_Vector &out ) {
	const size_t n = points.size();
	for ( size_t i = 0; i + 1 < n; i++ ) {
		const RouteWaypoint &a = forward ? points[i] : points[n - 1 - i];
		const RouteWaypoint &b = forward ? points[i + 1] : points[n - 2 - i];
		if ( FirstCoverOnLine( slot, a.position, b.position, request, nullptr, out ) ) {
			return true;
		}
	}
	return false;
}

// A line every cell of which is passable for the graph searcher and unwatched.
bool UnseenDirect( int32_t slot, const Q_Vector &a, const Q_Vector &b ) {
	// Passability is tested first; the walk then demands that each cell be unwatched, so smoothing
	// cannot cut a corner through the margin round enemy sight.
	if ( !g_PathManager->HasDirectPath( a, b, 4 ) ) {
		return false;
	}
	const PathingTerrain *t = Terrain();
	return GridLineWalk::WalkCells( a.x, a.y, b.x, b.y, t->cellSize, t->cellSize,
									[&]( int32_t cx, int32_t cy ) { return !CellWatched( slot, cx, cy ); } );
}

// The path code's smoothing with the unseen-line test on the ground.
void SmoothUnseen( int32_t slot, Path &path, const Q_Vector &from ) {
	if ( path.GetWaypointCount() < 2 ) {
		return;
	}
	// The point the path leaves from is not a waypoint, so a temporary one stands in for it and
	// the first real waypoint can be smoothed away as well. If the pool is empty, the path stays
	// as it is, longer but still whole.
	Waypoint *temporary = g_PathPool.GetWaypointPool().Allocate();
	if ( temporary == nullptr ) {
		return;
	}
	temporary->SetPosition( from );
	temporary->kind = path.GetFirstWaypoint()->kind;
	path.LinkWaypointAtFront( temporary );
	Waypoint *anchor = temporary;
	Waypoint *middle = anchor->next;
	Waypoint *candidate = middle != nullptr ? middle->next : nullptr;
	while ( anchor != nullptr && candidate != nullptr ) {
		// Special waypoints are never removed, and ends of different kinds give no direct line, so
		// the places where the path climbs or leaves a top survive. Lines on a top are tested for
		// passability alone.
		if ( !middle->IsSpecial() ) {
			bool direct = false;
			if ( anchor->IsTopKind() && candidate->IsTopKind() ) {
				direct = g_PathManager->HasDirectPath( anchor->position, candidate->position, 3 );
			} else if ( anchor->IsGroundKind() && candidate->IsGroundKind() ) {
				direct = UnseenDirect( slot, anchor->position, candidate->position );
			}
			if ( direct ) {
				// The anchor stays put after a removal, so the next line tried is longer. With A,
				// B, C, D and a clear line A to C, B goes and A to D is tried; if that fails, C
				// becomes the middle and then the next anchor.
				path.RemoveWaypoint( middle );
				middle = candidate;
				candidate = candidate->next;
				continue;
			}
		}
		anchor = middle;
		middle = anchor->next;
		candidate = middle != nullptr ? middle->next : nullptr;
	}
	path.RemoveWaypoint( temporary );
}

// main cleared and rebuilt from the waypoints after the first (the point the path leaves from); false when the
// pool runs out.
bool Rebuild( Path &main, const std::vector<RouteWaypoint> &points, size_t from ) {
	// The points must be copies, since the path's own waypoints go here. On failure the path is
	// left partly filled, so callers free it.
	main.Clear();
	for ( size_t i = from; i < points.size(); i++ ) {
		if ( !main.AppendNewWaypoint( points[i].position, points[i].kind ) ) {
			return false;
		}
		main.GetLastWaypoint()->obstacleId = points[i].obstacle;
	}
	return true;
}

// The heading of a ground direction: the directed angle from it to +y, in [0, 2 pi).
float Heading( float x, float y ) {
	// Measured from +y towards +x: +y gives 0, +x gives pi/2 and -x gives 3 pi/2. The loops bring
	// the result into range, as atan2 alone would leave -pi/2 for -x.
	float a = PI * 0.5f - std::atan2( y, x );
	while ( a < 0.0f ) {
		a += TWO_PI;
	}
	while ( a >= TWO_PI ) {
		a -= TWO_PI;
	}
	return a;
}

// Takes off one turn at most, enough for a heading below 2 pi plus an offset of up to half a turn.
float Wrap( float a ) {
	return a > TWO_PI ? a - TWO_PI : a;
}

// Where a ray from p along (dx, dy) leaves the map.
Q_Vector RayEnd( const Q_Vector &p, float dx, float dy ) {
	const PathingTerrain *t = Terrain();
	// Takes the smaller of the distances to the edges the ray faces. From (30, 40) along (-1, 0)
	// that is 30, giving (0, 40). A zero component adds no limit, and the far edges are drawn in
	// by 0.001 so the end stays inside the map.
	float				  s = 1e30f;
	const float			  W = t->worldWidth - 0.001f, H = t->worldHeight - 0.001f;
	if ( dx > 0.0f ) {
		s = std::min( s, ( W - p.x ) / dx );
	} else if ( dx < 0.0f ) {
		s = std::min( s, -p.x / dx );
	}
	if ( dy > 0.0f ) {
		s = std::min( s, ( H - p.y ) / dy );
	} else if ( dy < 0.0f ) {
		s = std::min( s, -p.y / dy );
	}
	s = s < 0.0f ? 0.0f : s;
	return Q_Vector( p.x + dx * s, p.y + dy * s, p.z, 1.0f );
}

} // namespace

// The setting is shared by all planners. A null sight returns to the fog.
void AIRoutePlanner::SetCellSight( RouteCellSight sight, void *data ) {
	g_CellSight = sight;
	g_CellSightData = data;
}

int32_t AIRoutePlanner::GetSearchingSlot() {
	return g_RouteSlot;
}

// Resets what AddToStateHash reads, and leaves the shared sight callback alone.
void AIRoutePlanner::Clear() {
	ComputerSubPlanner::Clear();
	candidates.clear();
	firstFlank = FlankCandidate();
	secondFlank = FlankCandidate();
}

bool AIRoutePlanner::IsThreatened( const Q_Vector &position ) const {
	return PointSeen( Slot(), position );
}

bool AIRoutePlanner::IsCellSeen( int32_t column, int32_t row ) const {
	return CellSeen( Slot(), column, row );
}

bool AIRoutePlanner::IsCellWatched( int32_t column, int32_t row ) const {
	return CellWatched( Slot(), column, row );
}

// Asks for cells actually seen, not merely watched, so a line within the margin still counts as
// hidden. The walk ends at the first seen cell.
bool AIRoutePlanner::IsLineExposed( const Q_Vector &a, const Q_Vector &b ) const {
	const PathingTerrain *t = Terrain();
	if ( t == nullptr ) {
		return false;
	}
	const int32_t slot = Slot();
	return !GridLineWalk::WalkCells( a.x, a.y, b.x, b.y, t->cellSize, t->cellSize,
									 [&]( int32_t cx, int32_t cy ) { return !CellSeen( slot, cx, cy ); } );
}

/*
================
AIRoutePlanner::FindUnseenRoute

The ordinary path, its exposed ends led into cover, its exposed crossings of walkable tops excluded, and its
ground stretches searched again on the tile grid at a cost for watched cells; smoothed where a line stays unseen.
================
*/
Path *AIRoutePlanner::FindUnseenRoute( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request ) {
	// Null means no route. A path that is returned belongs to the caller.
	if ( !Ready() || !InsideMap( start ) || !InsideMap( goal ) || Slot() < 0 ) {
		return nullptr;
	}
	const SearchScope scope( Slot() );
	const int32_t	  slot = Slot();
	// 1
	if ( !g_PathManager->CanFindPath( start, goal, request ) ) {
		return nullptr;
	}
	Path *main = CreatePath( start, goal );
	if ( main == nullptr ) {
		return nullptr;
	}
	// The obstacles under both ends are noted because step 5 must never exclude them: a unit on a
	// top has to be able to leave it, or to arrive there.
	const int32_t startObstacle = ObstacleUnder( start, 1000.0f );
	const int32_t goalObstacle = ObstacleUnder( goal, 1000.0f );
	// 2
	Q_Vector	  s = start, g = goal;
	Path		 *leadIn = nullptr, *leadOut = nullptr;
	if ( IsThreatened( start ) ) {
		// With no cover along the path, or none short of the goal, there is nothing to improve and
		// the ordinary path is returned as it is.
		if ( !CoverFromStart( slot, start, *main, request, s ) || Same( s, goal ) ) {
			return main;
		}
		if ( !Same( s, start ) ) {
			leadIn = CreatePath( start, s );
		} else {
			// Drops the tiny difference that Same tolerates, so the later searches begin exactly
			// at the start.
			s = start;
		}
	}
	// 3
	if ( IsThreatened( goal ) ) {
		if ( !CoverFromGoal( slot, start, *main, request, g ) || Same( g, start ) ) {
			Free( leadIn );
			return main;
		}
		if ( !Same( g, goal ) ) {
			leadOut = CreatePath( g, goal );
		} else {
			g = goal;
		}
	}
	// Frees whatever exists at the time. Legs already released have null pointers, so it can also
	// be called after they are gone.
	auto fail = [&]() -> Path * {
		Free( main );
		Free( leadIn );
		Free( leadOut );
		return nullptr;
	};
	// 4
	if ( leadIn != nullptr || leadOut != nullptr ) {
		// The first path ran between the original ends. The leads now cover those stretches, so
		// the middle is planned anew between the two cover points.
		Free( main );
		main = CreatePath( s, g );
		if ( main == nullptr ) {
			return fail();
		}
	}
	// 5
	if ( GraphSearcher *graph = g_PathManager->GetGraphSearcher() ) {
		graph->SetAreaFilter( NodeFilter, nullptr );
		// Each further round needs an obstacle that was not yet excluded, so the loop ends. A new
		// path may cross other exposed tops, which is why it is checked again.
		for ( ;; ) {
			bool	 added = false;
			Q_Vector from = s;
			for ( const Waypoint *w = main->GetFirstWaypoint(); w != nullptr; from = w->position, w = w->next ) {
				// The continue still runs the loop's step, so `from` moves along over skipped
				// waypoints and each line begins at the waypoint before.
				if ( ( w->kind != WAYPOINT_ON_TOP && w->kind != WAYPOINT_LEAVE_TOP ) || w->obstacleId == -1 || !IsLineExposed( from, w->position ) ) {
					continue;
				}
				const int32_t id = w->obstacleId;
				if ( id != startObstacle && id != goalObstacle && std::find( g_Excluded.begin(), g_Excluded.end(), id ) == g_Excluded.end() ) {
					g_Excluded.push_back( id );
					added = true;
				}
			}
			if ( !added ) {
				break;
			}
			Free( main );
			main = CreatePath( s, g );
			if ( main == nullptr ) {
				// Without the excluded tops there may be no way at all. An exposed route is then
				// preferred to none, and the exclusions are given up together.
				g_Excluded.clear();
				main = CreatePath( s, g );
				if ( main == nullptr ) {
					return fail();
				}
				break;
			}
		}
		graph->SetAreaFilter( nullptr, nullptr );
		g_Excluded.clear();
	}
	// 6: segments alternately on the ground and on a top
	struct Segment {
		std::vector<RouteWaypoint> points;
		bool					   onTop = false;
	};
	std::vector<Segment> segments( 1 );
	{
		RouteWaypoint first;
		first.position = s;
		// A probe just 2 below the point decides whether the route begins on a top or on the
		// ground; the later segments alternate from there.
		const int32_t under = ObstacleUnder( s, 2.0f );
		first.kind = under != -1 ? WAYPOINT_ON_TOP : WAYPOINT_GROUND;
		first.obstacle = under;
		segments.back().onTop = under != -1;
		segments.back().points.push_back( first );
		for ( const Waypoint *w = main->GetFirstWaypoint(); w != nullptr; w = w->next ) {
			RouteWaypoint r;
			r.position = w->position;
			r.kind = w->kind;
			r.obstacle = w->obstacleId;
			segments.back().points.push_back( r );
			// The waypoint where a segment ends also opens the next. Ground, enter-top, on-top,
			// leave-top, ground gives three segments: up to enter-top, from there to leave-top,
			// and from there to the end. The last waypoint opens none, as nothing follows it.
			const bool ends = w->next != nullptr && ( segments.back().onTop ? w->kind == WAYPOINT_LEAVE_TOP : w->kind == WAYPOINT_ENTER_TOP );
			if ( ends ) {
				Segment next;
				next.onTop = !segments.back().onTop;
				next.points.push_back( r );
				segments.push_back( next );
			}
		}
	}
	// 7
	std::vector<RouteWaypoint> route;
	RouteWaypoint			   origin;
	origin.position = start;
	origin.kind = WAYPOINT_GROUND;
	route.push_back( origin );
	Waypoints( leadIn, route );
	GridSearcher *grid = g_PathManager->GetGridSearcher();
	for ( const Segment &seg : segments ) {
		if ( seg.points.size() < 2 ) {
			continue;
		}
		if ( seg.onTop || grid == nullptr ) {
			// The first point is skipped because the segment before already added it, or because
			// it is the route's own beginning.
			route.insert( route.end(), seg.points.begin() + 1, seg.points.end() );
			continue;
		}
		const RouteWaypoint &A = seg.points.front();
		const RouteWaypoint &B = seg.points.back();
		Q_Vector			 a = A.position, b = B.position;
		Path				*leadA = nullptr, *leadB = nullptr;
		// Set when an exposed end has no cover or cannot be joined to it; the segment then keeps
		// the points of the ordinary path. The second end is not examined once the first has
		// failed.
		bool				 plain = false;
		if ( IsThreatened( a ) ) {
			plain = !CoverAlong( slot, seg.points, true, request, a ) || ( leadA = CreatePath( A.position, a ) ) == nullptr;
		}
		if ( !plain && IsThreatened( b ) ) {
			plain = !CoverAlong( slot, seg.points, false, request, b ) || ( leadB = CreatePath( b, B.position ) ) == nullptr;
		}
		Path *searched = nullptr;
		if ( !plain ) {
			// The callbacks are swapped in for this one search and restored at once, because the
			// fallback below and the paths made for later segments need the default costs.
			grid->SetStepCost( StepCost ).SetHeuristic( Heuristic ).SetCellTest( LineCell );
			searched = grid->FindPath( a, b, GetDefaultPathRequest() );
			grid->RestoreDefaultCallbacks();
			if ( searched == nullptr ) {
				searched = grid->FindPath( a, b, GetDefaultPathRequest() );
			}
		}
		if ( plain || searched == nullptr ) {
			Free( leadA );
			Free( leadB );
			route.insert( route.end(), seg.points.begin() + 1, seg.points.end() );
			continue;
		}
		const size_t mark = route.size();
		Waypoints( leadA, route );
		Waypoints( searched, route );
		Waypoints( leadB, route );
		if ( route.size() > mark ) {
			// The grid search knows nothing of tops, so its final waypoint is replaced by the
			// segment's own end. That keeps the kind and obstacle, for instance of an enter-top,
			// on which the next segment depends.
			route.back() = B;
		} else {
			route.push_back( B );
		}
		Free( leadA );
		Free( leadB );
		Free( searched );
	}
	Waypoints( leadOut, route );
	Free( leadIn );
	Free( leadOut );
	// 8
	if ( !Rebuild( *main, route, 1 ) ) {
		return fail();
	}
	// Smoothing comes before the directions and the length, since each waypoint it removes changes
	// both.
	SmoothUnseen( slot, *main, start );
	main->UpdateLegDirections( start );
	main->UpdateLength( start );
	return main;
}

/*
================
AIRoutePlanner::FindEscapeRoute

An exposed end first goes into cover away from the threat; a direction of no length (an end at the threat
itself) finds no cover.
================
*/
Path *AIRoutePlanner::FindEscapeRoute( const Q_Vector &start, const Q_Vector &goal, const Q_Vector &threatSource, const PathRequest &request ) {
	if ( !Ready() || !InsideMap( start ) || !InsideMap( goal ) || Slot() < 0 ) {
		return nullptr;
	}
	Path	*leadIn = nullptr, *leadOut = nullptr;
	Q_Vector s = start, g = goal;
	// Looks for cover on the ray that leads straight away from the threat, as far as the map's
	// edge, and needs a full COVER_RUN of hidden cells there.
	auto	 cover = [&]( const Q_Vector &from, Q_Vector &out ) {
		float		dx = from.x - threatSource.x, dy = from.y - threatSource.y;
		const float l = std::sqrt( dx * dx + dy * dy );
		if ( !( l > 0.0f ) ) {
			return false;
		}
		dx /= l, dy /= l;
		// Lives only for this walk, so FindUnseenRoute below opens a scope and a cache of its own.
		const SearchScope scope( Slot() );
		return CoverWalk( from, RayEnd( from, dx, dy ), from, request, COVER_RUN, out );
	};
	Q_Vector found;
	// If no cover lies that way, the end stays where it is and FindUnseenRoute tries its own
	// search for cover along the path.
	if ( IsThreatened( start ) && cover( start, found ) ) {
		leadIn = CreatePath( start, found );
		if ( leadIn == nullptr ) {
			return nullptr;
		}
		s = found;
	}
	if ( IsThreatened( goal ) && cover( goal, found ) ) {
		leadOut = CreatePath( found, goal );
		if ( leadOut == nullptr ) {
			Free( leadIn );
			return nullptr;
		}
		g = found;
	}
	Path *main = FindUnseenRoute( s, g, request );
	if ( main == nullptr ) {
		Free( leadIn );
		Free( leadOut );
		return nullptr;
	}
	std::vector<RouteWaypoint> joined;
	Waypoints( leadIn, joined );
	Waypoints( main, joined );
	Waypoints( leadOut, joined );
	Free( leadIn );
	Free( leadOut );
	// Starts at index 0, unlike FindUnseenRoute, because this list holds no entry for the start.
	// The main path is reused as the container, its waypoints having been copied above.
	if ( !Rebuild( *main, joined, 0 ) ) {
		Free( main );
		return nullptr;
	}
	main->UpdateLegDirections( start );
	main->UpdateLength( start );
	return main;
}

/*
================
AIRoutePlanner::CoverWalk

A seen cell, or one whose centre cannot be reached from the origin, ends the run.
================
*/
bool AIRoutePlanner::CoverWalk( const Q_Vector &from, const Q_Vector &to, const Q_Vector &origin, const PathRequest &request, float minRun,
								Q_Vector &out ) const {
	// Returns the centre of the cell at which a run of hidden, reachable cells has grown to
	// minRun. With cells of 10 and minRun 25 that is the third in a row; a seen cell after the
	// second starts the count again.
	const PathingTerrain *t = Terrain();
	if ( t == nullptr || g_PathManager == nullptr ) {
		return false;
	}
	const int32_t slot = Slot();
	float		  run = 0.0f;
	bool		  found = false;
	GridLineWalk::WalkCells( from.x, from.y, to.x, to.y, t->cellSize, t->cellSize, [&]( int32_t cx, int32_t cy ) {
		if ( cx < 0 || cy < 0 || static_cast<uint32_t>( cx ) >= t->columns || static_cast<uint32_t>( cy ) >= t->rows ) {
			run = 0.0f;
			return true;
		}
		const float	   x = ( static_cast<float>( cx ) + 0.5f ) * t->cellSize;
		const float	   y = ( static_cast<float>( cy ) + 0.5f ) * t->cellSize;
		const Q_Vector centre( x, y, t->GetHeightAt( x, y ), 1.0f );
		// Sight is tested first, as it is often cached, and so spares the path query for seen
		// cells. Reachability counts from the origin, which for flanking is the unit's start and
		// not the target where the ray begins.
		if ( CellSeen( slot, cx, cy ) || !g_PathManager->CanFindPath( origin, centre, request ) ) {
			run = 0.0f;
			return true;
		}
		run += t->cellSize;
		if ( run >= minRun ) {
			out = centre;
			found = true;
			return false;
		}
		return true;
	} );
	return found;
}

// The candidates round an exposed target: one per ray at most, kept when no other lies strictly nearer to the last
// unseen reachable point of its path to the target.
bool AIRoutePlanner::CollectCandidates( const Q_Vector &start, const Q_Vector &target, const PathRequest &request,
										std::vector<FlankCandidate> &out ) {
	// The target must itself be seen by an enemy, otherwise there is nothing to flank and the
	// result is false with an empty list.
	out.clear();
	if ( !Ready() || Slot() < 0 || !InsideMap( target ) || !IsThreatened( target ) ) {
		return false;
	}
	const SearchScope			scope( Slot() );
	std::vector<FlankCandidate> found;
	for ( int k = 0; k < NUM_RAYS; k++ ) {
		// Rays stand 22.5 degrees apart beginning at +y: k = 0 gives (0, 1) and k = 4 gives (-1,
		// 0).
		const float	   a = static_cast<float>( k ) * PI / 8.0f;
		const float	   dx = -std::sin( a ), dy = std::cos( a );
		FlankCandidate c;
		if ( CoverWalk( target, RayEnd( target, dx, dy ), start, request, COVER_RUN, c.position ) ) {
			found.push_back( c );
		}
	}
	std::vector<Q_Vector> near( found.size() );
	std::vector<bool>	  keep( found.size(), false );
	for ( size_t i = 0; i < found.size(); i++ ) {
		Path *p = CreatePath( found[i].position, target );
		if ( p == nullptr ) {
			continue;
		}
		// Walking back from the target gives the last hidden point before the unit would come into
		// view. Candidates with no path or no such point are dropped.
		keep[i] = CoverFromGoal( Slot(), found[i].position, *p, request, near[i] );
		Free( p );
	}
	for ( size_t i = 0; i < found.size(); i++ ) {
		if ( !keep[i] ) {
			continue;
		}
		const float own = Distance2( found[i].position, near[i] );
		bool		nearest = true;
		for ( size_t j = 0; j < found.size() && nearest; j++ ) {
			// Compares with all candidates, even dropped ones. One that lies 5 from its own last
			// hidden point goes if another lies 4 from that point; equal distances keep both.
			nearest = j == i || Distance2( found[j].position, near[i] ) >= own;
		}
		if ( nearest ) {
			out.push_back( found[i] );
		}
	}
	return !out.empty();
}

namespace {

// Heaviest first. The stable sort leaves equal weights in ray order, so the same input always
// gives the same pick.
void SortByWeight( std::vector<FlankCandidate> &list ) {
	std::stable_sort( list.begin(), list.end(), []( const FlankCandidate &a, const FlankCandidate &b ) { return a.weight > b.weight; } );
}

} // namespace

bool AIRoutePlanner::FindFlankPoint( const Q_Vector &start, const Q_Vector &target, const PathRequest &request, Q_Vector &out ) {
	candidates.clear();
	firstFlank = FlankCandidate();
	secondFlank = FlankCandidate();
	std::vector<FlankCandidate> list;
	if ( !CollectCandidates( start, target, request, list ) ) {
		return false;
	}
	float			   D = 0.0f, E = 0.0f;
	std::vector<float> d( list.size() ), e( list.size() );
	for ( size_t i = 0; i < list.size(); i++ ) {
		d[i] = std::sqrt( Distance2( list[i].position, target ) );
		const Building *b = FindNearestEnemyAimingBuilding( Slot(), list[i].position );
		// A candidate with no such building counts as distance 1. If none has one, the ratio below
		// is 1 for all and this factor makes no difference.
		e[i] = b != nullptr ? std::sqrt( Distance2( list[i].position, b->position ) ) : 1.0f;
		D = std::max( D, d[i] );
		E = std::max( E, e[i] );
	}
	for ( size_t i = 0; i < list.size(); i++ ) {
		// Runs from 0.9 for the farthest candidate towards 1.1 close to the target. With d = 50
		// and D = 100 it is 1.0.
		const float near = 0.9f + 0.2f * ( 1.0f - std::min( 1.0f, D > 0.0f ? d[i] / D : 0.0f ) );
		// Runs from 0.5 to 1.5 and so outweighs the nearness factor: distance from the enemy's
		// building matters more than a short way to the target.
		const float away = 0.5f + std::min( 1.0f, E > 0.0f ? e[i] / E : 0.0f );
		// One number is drawn per candidate in list order, so the number and order of candidates
		// affect the later draws from g_AIRandom.
		list[i].weight = near * away * g_AIRandom.GetFloatInRange( 0.95f, 1.05f );
	}
	SortByWeight( list );
	candidates = list;
	out = candidates.front().position;
	return true;
}

void AIRoutePlanner::ScoreByHeading( std::vector<FlankCandidate> &list, const Q_Vector &target, float heading ) const {
	for ( FlankCandidate &c : list ) {
		// Folds the difference to the shorter way round. Headings of 350 and 10 degrees differ by
		// 340, folded to 20, for a weight of about 0.89; the opposite direction scores 0.
		float delta = std::fabs( Heading( c.position.x - target.x, c.position.y - target.y ) - heading );
		delta = delta > TWO_PI ? TWO_PI : delta;
		delta = delta > PI ? TWO_PI - delta : delta;
		c.weight = 1.0f - delta / PI;
	}
	SortByWeight( list );
}

bool AIRoutePlanner::FindRearPoint( const Q_Vector &start, const Q_Vector &target, const PathRequest &request, Q_Vector &out ) {
	std::vector<FlankCandidate> list;
	if ( !CollectCandidates( start, target, request, list ) ) {
		return false;
	}
	const float a = Heading( start.x - target.x, start.y - target.y );
	// Half a turn from the unit's own side is the far side of the target. The candidate nearest
	// that heading wins, however far off it is, and is kept in firstFlank.
	ScoreByHeading( list, target, Wrap( a + PI ) );
	firstFlank = list.front();
	out = firstFlank.position;
	return true;
}

bool AIRoutePlanner::FindPincerPoints( const Q_Vector &start, const Q_Vector &target, const PathRequest &request, Q_Vector &first,
									   Q_Vector &second ) {
	std::vector<FlankCandidate> list;
	if ( !CollectCandidates( start, target, request, list ) ) {
		return false;
	}
	const float a1 = Heading( start.x - target.x, start.y - target.y );
	// The first point is sought 120 degrees round from the unit's own side, so that with the
	// second the approaches spread about the target.
	ScoreByHeading( list, target, Wrap( a1 + 120.0f * PI / 180.0f ) );
	firstFlank = list.front();
	const float a2 = Heading( firstFlank.position.x - target.x, firstFlank.position.y - target.y );
	// The middle of the two headings may fall inside the narrow angle between them, in which case
	// its opposite is used. For 0 and 120 degrees, m is 60, too close to both, so the goal becomes
	// 240; for 300 and 60, m is 180 and stays.
	const float m = a1 + ( a2 - a1 ) / 2.0f;
	const float goal = std::fabs( m - a1 ) >= PI / 2.0f && std::fabs( m - a2 ) >= PI / 2.0f ? m : Wrap( m + PI );
	// Ranks the same full list again, first pick included, so a list of one candidate gives the
	// same point twice.
	ScoreByHeading( list, target, goal );
	secondFlank = list.front();
	first = firstFlank.position;
	second = secondFlank.position;
	return true;
}

void AIRoutePlanner::AddToStateHash( StateHash &hash ) const {
	// The count goes in first, so lists of different lengths do not run together with the values
	// after it. The order of all values is part of the hash and must be the same wherever hashes
	// are compared.
	hash.AddU32( static_cast<uint32_t>( candidates.size() ) );
	for ( const FlankCandidate *c : { &firstFlank, &secondFlank } ) {
		hash.AddFloat( c->position.x );
		hash.AddFloat( c->position.y );
		hash.AddFloat( c->position.z );
		hash.AddFloat( c->weight );
	}
	for ( const FlankCandidate &c : candidates ) {
		hash.AddFloat( c.position.x );
		hash.AddFloat( c.position.y );
		hash.AddFloat( c.position.z );
		hash.AddFloat( c.weight );
	}
}
