#include "pathing/PlacementQueries.h"

#include <cmath>
#include <cstdint>

#include "base/Q_Math.h"
#include "base/Q_SinTable.h"
#include "base/Q_StepZones.h"
#include "database/DatLoader.h"
#include "database/ValueRecords.h"
#include "pathing/GridLineWalk.h"
#include "pathing/ObstacleSearcher.h"
#include "pathing/PathManager.h"
#include "pathing/PathingLevel.h"
#include "pathing/StaticObstacleManager.h"
#include "pathing/data/BitGrid.h"
#include "pathing/data/CollisionMesh.h"
#include "pathing/data/PathingTerrain.h"
#include "world/SpatialIndexes.h"

ClearPositionResult g_ClearPositionResult;
BlockerQueryState	g_BlockerQuery;
PlacementServices	g_PlacementServices = {};

static constexpr float	 TWO_PI = 6.2831855f;
static constexpr float	 UNIT_HEIGHT_LIMIT = 1.0f;
static constexpr float	 BUILDING_HEIGHT_LIMIT = 5.0f;
static constexpr int32_t MAX_CIRCLE_CANDIDATES = 1 << 20;
static constexpr int32_t MAX_WALKABLE_CORRECTIONS = 8;
static constexpr float	 WALKABLE_NUDGE = 0.005f;

/*
================
ClearPositionResult::Clear
================
*/
void ClearPositionResult::Clear() {
	point.Set( 0.0f, 0.0f, 0.0f );
	point.w = 1.0f;
	obstacle = nullptr;
	surfaceTriangle = nullptr;
	obstacleId = -1;
	triangleIndex = -1;
}

/*
================
InitPlacementQueries
================
*/
void InitPlacementQueries() {
	g_BlockerQuery = BlockerQueryState();
	g_BlockerQuery.initialised = true;
	g_ClearPositionResult.Clear();
}

/*
================
ShutdownPlacementQueries
================
*/
void ShutdownPlacementQueries() {
	g_BlockerQuery.initialised = false;
}

/*
================
IsInsideMap
================
*/
bool IsInsideMap( const Q_Vector &point ) {
	const PathingTerrain *terrain = g_PathingTerrain;
	return terrain != nullptr && point.x >= 0.0f && point.x < terrain->worldWidth && point.y >= 0.0f &&
		   point.y < terrain->worldHeight;
}

static float TerrainHeight( float x, float y ) {
	return g_PathingTerrain != nullptr ? g_PathingTerrain->GetHeightAt( x, y ) : 0.0f;
}

// The active top under (x, y) nearest in height to z, with its height; false when none. over is false when no
// obstacle lies over (x, y), so that no height of the point finds a top.
static bool FindTop( const Q_Vector &point, uint32_t surfaceBit, StaticObstacle *&obstacle, CollisionTriangle *&triangle,
					 float &height, bool &over ) {
	triangle = nullptr;
	obstacle = g_StaticObstacleManager.FindObstacleAt( point, &triangle, surfaceBit, over );
	if ( obstacle == nullptr || triangle == nullptr ) {
		obstacle = nullptr;
		triangle = nullptr;
		return false;
	}
	height = triangle->GetHeightAt( point );
	return true;
}

static bool FindTop( const Q_Vector &point, uint32_t surfaceBit, StaticObstacle *&obstacle, CollisionTriangle *&triangle,
					 float &height ) {
	bool over;
	return FindTop( point, surfaceBit, obstacle, triangle, height, over );
}

/*
================
GetSurfaceHeight
================
*/
float GetSurfaceHeight( const Q_Vector &point, uint32_t surfaceBit ) {
	const float		   t = TerrainHeight( point.x, point.y );
	StaticObstacle	  *o;
	CollisionTriangle *tri;
	float			   h;
	if ( !FindTop( point, surfaceBit, o, tri, h ) ) {
		return t;
	}
	return fabsf( h - point.z ) < fabsf( t - point.z ) ? h : t;
}

/*
================
GetSurfaceNormal
================
*/
void GetSurfaceNormal( const Q_Vector &point, Q_Vector &out, uint32_t surfaceBit ) {
	StaticObstacle	  *o;
	CollisionTriangle *tri;
	float			   h;
	if ( FindTop( point, surfaceBit, o, tri, h ) ) {
		out.Set( tri->plane.normal.x, tri->plane.normal.y, tri->plane.normal.z );
		return;
	}
	const PathingTerrain *terrain = g_PathingTerrain;
	if ( terrain == nullptr ) {
		out.Set( 0.0f, 0.0f, 1.0f );
		return;
	}
	// Central differences of the height over one cell.
	const float d = terrain->cellSize * 0.5f;
	const float hx = TerrainHeight( point.x + d, point.y ) - TerrainHeight( point.x - d, point.y );
	const float hy = TerrainHeight( point.x, point.y + d ) - TerrainHeight( point.x, point.y - d );
	out.Set( -hx, -hy, d + d );
	out.FastNormalize();
}

/*
================
GetDirectPathMode
================
*/
int32_t GetDirectPathMode( const Q_Vector &point, uint32_t surfaceBit ) {
	const float		   t = TerrainHeight( point.x, point.y );
	StaticObstacle	  *o;
	CollisionTriangle *tri;
	float			   h;
	if ( !FindTop( point, surfaceBit, o, tri, h ) || fabsf( t - point.z ) < fabsf( h - point.z ) ) {
		return 4;
	}
	return 3;
}

// ---- blocker checks ----

static bool IsIgnored( uint32_t slot ) {
	return slot == g_BlockerQuery.ignored[0] || slot == g_BlockerQuery.ignored[1];
}

static bool BuildingCheck( uint32_t id, void * ) {
	if ( g_BlockerQuery.blocked || g_PlacementServices.getBuildingFootprint == nullptr ) {
		return !g_BlockerQuery.blocked;
	}
	Q_OrientedBox box;
	float		  z = 0.0f;
	uint32_t	  handle = BlockerQueryState::NONE;
	if ( !g_PlacementServices.getBuildingFootprint( id, box, z, handle ) ) {
		return true;
	}
	const Q_Vector &p = g_BlockerQuery.point;
	if ( fabsf( p.z - z ) > BUILDING_HEIGHT_LIMIT ) {
		return true;
	}
	bool blocks = box.ContainsPoint2D( p.x, p.y, 0.0f, false );
	if ( !blocks ) {
		// Distance to the box's closest point, measured in box space (rotation keeps lengths).
		Q_Quaternion inverse( box.orientation.w, -box.orientation.x, -box.orientation.y, -box.orientation.z );
		Q_Vector	 local( p.x - box.center.x, p.y - box.center.y, p.z - box.center.z );
		inverse.RotateVector( local );
		const float dx = local.x - ClampFloat( local.x, -box.extents.x, box.extents.x );
		const float dy = local.y - ClampFloat( local.y, -box.extents.y, box.extents.y );
		const float dz = local.z - ClampFloat( local.z, -box.extents.z, box.extents.z );
		const float R = g_BlockerQuery.radius;
		blocks = ( dx * dx + dy * dy ) + dz * dz <= R * R;
	}
	if ( blocks ) {
		g_BlockerQuery.blocked = true;
		g_BlockerQuery.building = handle;
		return false;
	}
	return true;
}

static bool UnitCheck( uint32_t slot, void * ) {
	if ( g_BlockerQuery.blocked ) {
		return false;
	}
	PlacementUnit u;
	if ( IsIgnored( slot ) || g_PlacementServices.getUnit == nullptr || !g_PlacementServices.getUnit( slot, u ) ) {
		return true;
	}
	if ( ( g_BlockerQuery.useDestinations && u.moving ) || u.deadOrIncapacitated ) {
		return true;
	}
	const Q_Vector &p = g_BlockerQuery.point;
	if ( fabsf( p.z - u.position.z ) > UNIT_HEIGHT_LIMIT ) {
		return true;
	}
	const Q_Vector &from = u.markerFiled[UNIT_MARKER_ENGAGEMENT] ? u.markerPosition[UNIT_MARKER_ENGAGEMENT] : u.position;
	const float		dx = p.x - from.x;
	const float		dy = p.y - from.y;
	const float		r = u.radius + g_BlockerQuery.radius;
	if ( dx * dx + dy * dy <= r * r ) {
		g_BlockerQuery.blocked = true;
		return false;
	}
	return true;
}

static bool ObjectCheck( int32_t category, uint32_t id ) {
	if ( g_BlockerQuery.blocked ) {
		return false;
	}
	Q_OrientedBox box;
	float		  z = 0.0f;
	if ( g_PlacementServices.getObjectCollision == nullptr || !g_PlacementServices.getObjectCollision( category, id, box, z ) ) {
		return true;
	}
	const Q_Vector &p = g_BlockerQuery.point;
	if ( fabsf( p.z - z ) > BUILDING_HEIGHT_LIMIT ) {
		return true;
	}
	if ( box.ContainsPoint2D( p.x, p.y, 0.0f, false ) ) {
		g_BlockerQuery.blocked = true;
		return false;
	}
	return true;
}

static bool ObjectCheck0( uint32_t id, void * ) {
	return ObjectCheck( 0, id );
}
static bool ObjectCheck1( uint32_t id, void * ) {
	return ObjectCheck( 1, id );
}
static bool ObjectCheck2( uint32_t id, void * ) {
	return ObjectCheck( 2, id );
}

static bool MarkerCheck( int32_t marker, uint32_t slot ) {
	if ( g_BlockerQuery.blocked ) {
		return false;
	}
	if ( IsIgnored( slot ) || ( marker == UNIT_MARKER_DESTINATION && !g_BlockerQuery.useDestinations ) ) {
		return true;
	}
	PlacementUnit u;
	if ( g_PlacementServices.getUnit == nullptr || !g_PlacementServices.getUnit( slot, u ) ) {
		return true;
	}
	const Q_Vector &p = g_BlockerQuery.point;
	const Q_Vector &m = u.markerPosition[marker];
	if ( fabsf( p.z - m.z ) > UNIT_HEIGHT_LIMIT ) {
		return true;
	}
	const float dx = p.x - m.x;
	const float dy = p.y - m.y;
	const float dz = p.z - m.z;
	const float d2 = marker == UNIT_MARKER_DESTINATION ? dx * dx + dy * dy : ( dx * dx + dy * dy ) + dz * dz;
	const float r = u.radius + g_BlockerQuery.radius;
	if ( d2 <= r * r ) {
		g_BlockerQuery.blocked = true;
		return false;
	}
	return true;
}

static bool DestinationCheck( uint32_t slot, void * ) {
	return MarkerCheck( UNIT_MARKER_DESTINATION, slot );
}
static bool ApproachCheck( uint32_t slot, void * ) {
	return MarkerCheck( UNIT_MARKER_APPROACH, slot );
}
static bool EngagementCheck( uint32_t slot, void * ) {
	return MarkerCheck( UNIT_MARKER_ENGAGEMENT, slot );
}

static void QueryIndex( ProximityIndex &index, ProximityCallback check, const float rect[4] ) {
	if ( index.IsInitialised() && index.GetUsedSlots() != 0 && !g_BlockerQuery.blocked ) {
		index.QueryRect( check, nullptr, rect, true );
	}
}

static bool NoBuildingAt( const Q_Vector &point ) {
	g_BlockerQuery.blocked = false;
	g_BlockerQuery.point = point;
	g_BlockerQuery.radius = 0.0f;
	if ( g_BuildingProximityIndex.IsInitialised() && g_BuildingProximityIndex.GetUsedSlots() != 0 ) {
		g_BuildingProximityIndex.QueryPoint( BuildingCheck, nullptr, point.x, point.y, true );
	}
	return !g_BlockerQuery.blocked;
}

/*
================
IsGroundFree
================
*/
bool IsGroundFree( const Q_Vector &position ) {
	return g_PathManager != nullptr && g_PathManager->IsGroundPositionWalkable( position ) && NoBuildingAt( position );
}

bool IsGroundFree( const Q_Vector &position, uint32_t surfaceBit ) {
	return g_PathManager != nullptr && g_PathManager->IsPositionWalkable( position, surfaceBit ) && NoBuildingAt( position );
}

/*
================
FindBuildingAt
================
*/
int32_t FindBuildingAt( const Q_Vector &point ) {
	g_BlockerQuery.building = BlockerQueryState::NONE;
	NoBuildingAt( point );
	return g_BlockerQuery.building == BlockerQueryState::NONE ? -1 : static_cast<int32_t>( g_BlockerQuery.building );
}

/*
================
IsPositionClear

Blockers are consulted in the order units, buildings, objects, destination, engagement and approach markers.
================
*/
// No blocker of the flags within radius of the point.
static bool NoBlockers( const Q_Vector &point, float radius, uint32_t flags, int32_t ignoredSlot1, int32_t ignoredSlot2,
						bool useDestinations ) {
	g_BlockerQuery.useDestinations = useDestinations;
	const float rect[4] = { point.x - radius, point.y - radius, point.x + radius, point.y + radius };
	g_BlockerQuery.blocked = false;
	g_BlockerQuery.radius = radius;
	g_BlockerQuery.point = point;
	g_BlockerQuery.ignored[0] = ignoredSlot1 >= 0 ? static_cast<uint32_t>( ignoredSlot1 ) & 0xFFFFu : BlockerQueryState::NONE;
	g_BlockerQuery.ignored[1] = ignoredSlot2 >= 0 ? static_cast<uint32_t>( ignoredSlot2 ) & 0xFFFFu : BlockerQueryState::NONE;
	if ( ( flags & PLACEMENT_UNITS ) != 0 ) {
		QueryIndex( g_UnitProximityIndex, UnitCheck, rect );
	}
	if ( ( flags & PLACEMENT_BUILDINGS ) != 0 ) {
		QueryIndex( g_BuildingProximityIndex, BuildingCheck, rect );
	}
	if ( ( flags & PLACEMENT_OBJECTS ) != 0 ) {
		QueryIndex( g_ObjectProximityIndexes[0], ObjectCheck0, rect );
		QueryIndex( g_ObjectProximityIndexes[1], ObjectCheck1, rect );
		QueryIndex( g_ObjectProximityIndexes[2], ObjectCheck2, rect );
	}
	if ( ( flags & PLACEMENT_DESTINATIONS ) != 0 ) {
		QueryIndex( g_UnitProxyProximityIndexes[UNIT_MARKER_DESTINATION], DestinationCheck, rect );
	}
	if ( ( flags & PLACEMENT_ENGAGEMENTS ) != 0 ) {
		QueryIndex( g_UnitProxyProximityIndexes[UNIT_MARKER_ENGAGEMENT], EngagementCheck, rect );
	}
	if ( ( flags & PLACEMENT_APPROACHES ) != 0 ) {
		QueryIndex( g_UnitProxyProximityIndexes[UNIT_MARKER_APPROACH], ApproachCheck, rect );
	}
	return !g_BlockerQuery.blocked;
}

// groundHeight: the terrain's height under the point when the caller has it already, else null; noTops: no
// obstacle lies over (x, y), as when none is active.
static bool PositionClear( const Q_Vector &point, float radius, uint32_t surfaceBit, uint32_t flags, int32_t ignoredSlot1,
						   int32_t ignoredSlot2, bool useDestinations, const float *groundHeight, bool noTops ) {
	if ( !IsInsideMap( point ) ) {
		return false;
	}
	// where no obstacle lies over (x, y) the ground test reads the ground cell and node only
	if ( noTops || g_StaticObstacleManager.GetActiveList().empty() ) {
		if ( !IsGroundFree( point ) ) {
			return false;
		}
	} else {
		StaticObstacle	  *o;
		CollisionTriangle *tri;
		float			   h;
		bool			   over;
		const bool		   top = FindTop( point, surfaceBit, o, tri, h, over );
		if ( !over ) {
			if ( !IsGroundFree( point ) ) {
				return false;
			}
		} else {
			const float t = groundHeight != nullptr ? *groundHeight : TerrainHeight( point.x, point.y );
			if ( !top || fabsf( t - point.z ) < fabsf( h - point.z ) ) {
				if ( !IsGroundFree( point, surfaceBit ) ) {
					return false;
				}
			} else if ( fabsf( point.z - h ) > UNIT_HEIGHT_LIMIT ) {
				return false;
			}
		}
	}
	return NoBlockers( point, radius, flags, ignoredSlot1, ignoredSlot2, useDestinations );
}

bool IsPositionClear( const Q_Vector &point, float radius, uint32_t surfaceBit, uint32_t flags, int32_t ignoredSlot1,
					  int32_t ignoredSlot2, bool useDestinations ) {
	const Q_ScopedStepZone zone( STEP_ZONE_PATHING );
	return PositionClear( point, radius, surfaceBit, flags, ignoredSlot1, ignoredSlot2, useDestinations, nullptr, false );
}

// ---- clear-position search ----

struct ClearSearch {
	Q_Vector		  centre;
	float			  radius;
	float			  inner;
	float			  outer;
	bool			  inward;
	uint32_t		  surfaceBit;
	int32_t			  unit;
	int32_t			  ignored2;
	uint32_t		  flags;
	bool			  bandCheck;
	bool			  useDestinations;
	placementFilter_t filter;
	bool			  pathCheck;
	const Q_Vector	 *second;
	float			  maximumDistance;
};

static int32_t CircleCount( float value ) {
	const float v = ClampFloat( value, -1.0f, static_cast<float>( MAX_CIRCLE_CANDIDATES ) );
	return TruncateToInt( v );
}

// The band and the distance to the second point.
static bool WithinBounds( const ClearSearch &s, const Q_Vector &c ) {
	if ( s.bandCheck ) {
		const float d2 = c.DistanceSquared( s.centre );
		if ( d2 < s.inner * s.inner || d2 > s.outer * s.outer ) {
			return false;
		}
	}
	if ( s.second != nullptr ) {
		const float d2 = s.bandCheck ? c.DistanceSquared( *s.second ) : c.DistanceSquared2D( *s.second );
		if ( d2 > s.maximumDistance * s.maximumDistance ) {
			return false;
		}
	}
	return true;
}

/*
A candidate no obstacle lies over stands on the terrain. Its tests are all free of side effects but the
blocker queries' scratch record, so the cheap ones go first: inside the map and the walker cell (the caller's),
then the band and the second point, which refuse most candidates of a band search (the terrain's height puts
the outer circles past the band) and need the height, then the walkable test, which reads the point's cell and
node only. Without a band or a second point the height is looked up only for a walkable candidate.
*/
static bool TryGroundCandidate( const ClearSearch &s, Q_Vector &c, Q_Vector &out ) {
	const bool bounded = s.bandCheck || s.second != nullptr;
	float	   ground = 0.0f;
	if ( bounded ) {
		Q_Vector g = c;
		g.z = ground = TerrainHeight( c.x, c.y );
		if ( !WithinBounds( s, g ) ) {
			return false;
		}
	}
	if ( g_PathManager == nullptr || !g_PathManager->IsGroundPositionWalkable( c ) ) {
		return false;
	}
	c.z = bounded ? ground : TerrainHeight( c.x, c.y );
	if ( !NoBuildingAt( c ) || !NoBlockers( c, s.radius, s.flags, s.unit, s.ignored2, s.useDestinations ) ) {
		return false;
	}
	if ( s.filter != nullptr && !s.filter( c ) ) {
		return false;
	}
	out = c;
	g_ClearPositionResult.point = c;
	return true;
}

// What the candidates of one search share, looked up once: the searching unit, whether any obstacle is active
// (none: no top lies over any point) and the walker grid the ground test reads first. asked: the reachability
// test has run in this search.
struct CandidateWalk {
	const PlacementUnit	 *unit;
	bool				  pathCheck;
	bool				  tops;
	const PathingTerrain *terrain;
	const BitGrid		 *walkerGrid;
	bool				  asked;
};

// The walker cell bit of a point, the path manager's first ground test: false fails that test.
static bool IsWalkerCellOpen( const CandidateWalk &w, const Q_Vector &c ) {
	uint32_t column, row;
	w.terrain->GetCellAt( c.x, c.y, column, row );
	return w.walkerGrid != nullptr && w.walkerGrid->TestBit( column, row );
}

/*
================
ClosedReach

Where no obstacle is active and no reachability is asked, a candidate outside the map or on a closed walker
cell fails at once with nothing written. Returns a distance from the centre below which every point is such a
candidate: the nearest open cell's rectangle, widened for the rounding of the cell lookup (limit when none is
nearer than limit; 0 when the terrain's grid does not cover the map as expected).
================
*/
static constexpr int64_t MAX_REACH_RINGS = 1 << 14;

static double ClosedReach( const CandidateWalk &w, const Q_Vector &centre, double limit ) {
	const PathingTerrain &terrain = *w.terrain;
	const double		  inverse = terrain.inverseCellSize;
	if ( !( inverse > 0.0 ) || !std::isfinite( inverse ) || terrain.columns == 0 || terrain.rows == 0 ||
		 !std::isfinite( limit ) ) {
		return 0.0;
	}
	const double cell = 1.0 / inverse;
	// The cell lookup's rounding moves a point at most this far out of the rectangle of its cell.
	const double slack = 1e-6 * ( fabs( static_cast<double>( terrain.worldWidth ) ) +
								  fabs( static_cast<double>( terrain.worldHeight ) ) + 2.0 * cell );
	if ( static_cast<double>( terrain.worldWidth ) > terrain.columns * cell + slack ||
		 static_cast<double>( terrain.worldHeight ) > terrain.rows * cell + slack ) {
		return 0.0; // the last column or row would hold points past its rectangle
	}
	const double x = centre.x;
	const double y = centre.y;
	const double fx = std::floor( x * inverse );
	const double fy = std::floor( y * inverse );
	if ( !( fabs( fx ) < 1e12 ) || !( fabs( fy ) < 1e12 ) ) {
		return 0.0;
	}
	const int64_t ci = static_cast<int64_t>( fx );
	const int64_t cj = static_cast<int64_t>( fy );
	const int64_t columns = terrain.columns;
	const int64_t rows = terrain.rows;
	double		  best = limit;
	const auto	  visit = [&]( int64_t i, int64_t j ) {
		   if ( !w.walkerGrid->TestBit( static_cast<uint32_t>( i ), static_cast<uint32_t>( j ) ) ) {
			   return;
		   }
		   const double x0 = static_cast<double>( i ) * cell - slack;
		   const double x1 = static_cast<double>( i + 1 ) * cell + slack;
		   const double y0 = static_cast<double>( j ) * cell - slack;
		   const double y1 = static_cast<double>( j + 1 ) * cell + slack;
		   const double dx = x < x0 ? x0 - x : ( x > x1 ? x - x1 : 0.0 );
		   const double dy = y < y0 ? y0 - y : ( y > y1 ? y - y1 : 0.0 );
		   const double d = std::sqrt( dx * dx + dy * dy ) * ( 1.0 - 1e-9 );
		   best = d < best ? d : best;
	};
	for ( int64_t k = 0;; k++ ) {
		// Every cell of ring k lies at least k - 1 cells from the centre along x or y.
		const double ringNear = static_cast<double>( k - 1 ) * cell - slack;
		if ( ringNear >= best ) {
			break;
		}
		if ( k >= MAX_REACH_RINGS ) {
			best = ringNear;
			break;
		}
		const int64_t jLow = cj - k < 0 ? 0 : cj - k;
		const int64_t jHigh = cj + k >= rows ? rows - 1 : cj + k;
		const int64_t iLow = ci - k < 0 ? 0 : ci - k;
		const int64_t iHigh = ci + k >= columns ? columns - 1 : ci + k;
		for ( int64_t j = jLow; j <= jHigh; j++ ) {
			if ( j == cj - k || j == cj + k ) {
				for ( int64_t i = iLow; i <= iHigh; i++ ) {
					visit( i, j );
				}
			} else {
				if ( ci - k >= 0 && ci - k < columns ) {
					visit( ci - k, j );
				}
				if ( k != 0 && ci + k >= 0 && ci + k < columns ) {
					visit( ci + k, j );
				}
			}
		}
	}
	return best > 0.0 ? best : 0.0;
}

// How far from the centre a candidate of the circle can lie: the table's cosine and sine pair is within 1e-5
// of unit length (the bound here allows ten times that), and the candidate's sums round by less than a few parts
// in ten million of their size.
static double CircleReach( const Q_Vector &centre, float r ) {
	const double radius = fabs( static_cast<double>( r ) );
	return radius * ( 1.0 + 1e-4 ) + 4e-6 * ( radius + fabs( static_cast<double>( centre.x ) ) + fabs( static_cast<double>( centre.y ) ) );
}

/*
The reachability test of a ground candidate (no obstacle over it) for a unit off the tops only copies the unit's
request into the path manager and reads the graphs: once it has run in a search, running it again writes what
is there already, so the band and the second point (free of side effects) may refuse the candidate first. The
first test of a search, and every one onto or off a top, keeps its place.
*/
static bool ReachTestMayWait( const CandidateWalk &w, bool over ) {
	return w.asked && !over && w.unit->request->obstacle == nullptr;
}

static bool TryCandidate( const ClearSearch &s, CandidateWalk &w, float r, float angle, Q_Vector &out ) {
	Q_Vector		   c( s.centre.x + r * TableCos( angle ), s.centre.y + r * TableSin( angle ), s.centre.z );
	StaticObstacle	  *o = nullptr;
	CollisionTriangle *tri = nullptr;
	float			   h = 0.0f;
	bool			   over = false;
	const bool		   onTop = w.tops && FindTop( c, s.surfaceBit, o, tri, h, over );
	// The reachability test writes the path manager's request: with it the tests keep their order but where it may wait.
	if ( !over && !w.pathCheck ) {
		if ( !IsInsideMap( c ) || !IsWalkerCellOpen( w, c ) ) {
			return false;
		}
		return TryGroundCandidate( s, c, out );
	}
	c.z = onTop ? h : TerrainHeight( c.x, c.y );
	bool bounded = false;
	if ( w.pathCheck ) {
		const PlacementUnit *unit = w.unit;
		if ( !IsInsideMap( c ) || g_PathManager == nullptr || unit->request == nullptr ) {
			return false;
		}
		if ( ReachTestMayWait( w, over ) ) {
			if ( !WithinBounds( s, c ) ) {
				return false;
			}
			bounded = true;
		}
		w.asked = true;
		if ( !g_PathManager->IsReachable( unit->position, c, *unit->request ) ) {
			return false;
		}
	}
	if ( !bounded && !WithinBounds( s, c ) ) {
		return false;
	}
	if ( !PositionClear( c, s.radius, s.surfaceBit, s.flags, s.unit, s.ignored2, s.useDestinations, onTop ? nullptr : &c.z,
						 !over ) ) {
		return false;
	}
	if ( s.filter != nullptr && !s.filter( c ) ) {
		return false;
	}
	out = c;
	g_ClearPositionResult.point = c;
	if ( onTop ) {
		g_ClearPositionResult.obstacle = o;
		g_ClearPositionResult.surfaceTriangle = tri;
		g_ClearPositionResult.obstacleId = o->id;
		g_ClearPositionResult.triangleIndex = tri->index;
	}
	return true;
}

static bool RunClearSearch( const ClearSearch &s, Q_Vector &out ) {
	const Q_ScopedStepZone zone( STEP_ZONE_PATHING );
	g_ClearPositionResult.Clear();
	g_BlockerQuery.useDestinations = s.useDestinations;
	// Without a terrain no candidate is inside the map; a radius of 0 or less has no circle spacing.
	if ( !( s.radius > 0.0f ) || g_PathingTerrain == nullptr ) {
		return false;
	}
	PlacementUnit  unitView;
	PlacementUnit *unit = nullptr;
	if ( s.unit >= 0 && g_PlacementServices.getUnit != nullptr &&
		 g_PlacementServices.getUnit( static_cast<uint32_t>( s.unit ), unitView ) ) {
		unit = &unitView;
	}
	float a0 = 0.0f;
	if ( unit != nullptr && ( unit->position.x != s.centre.x || unit->position.y != s.centre.y ) ) {
		Q_Vector d( unit->position.x - s.centre.x, unit->position.y - s.centre.y, 0.0f );
		d.FastNormalize();
		a0 = ArcCos( d.x );
		if ( d.y < 0.0f ) {
			a0 = TWO_PI - a0;
		}
	}
	CandidateWalk w = { unit, s.pathCheck && unit != nullptr, !g_StaticObstacleManager.GetActiveList().empty(),
						g_PathingTerrain, GetPathingGrid( PATHING_CATEGORY_WALKER ), false };
	// Circles that lie wholly inside the closed reach are passed over: none of their candidates can pass.
	const bool	  passOver = !w.pathCheck && !w.tops && w.walkerGrid != nullptr;
	const double  reach =
		 passOver ? ClosedReach( w, s.centre, std::fmax( CircleReach( s.centre, s.inner ), CircleReach( s.centre, s.outer ) ) ) : 0.0;
	float	r = s.inward ? s.outer : s.inner;
	int32_t n = CircleCount( TWO_PI * r / ( s.radius * 0.5f ) + 0.5f );
	// Each circle grows (or shrinks) by the radius; a bound on the circles guards against huge spans.
	for ( int32_t circle = 0; circle < MAX_CIRCLE_CANDIDATES; circle++ ) {
		if ( s.inward ? r < s.inner : r > s.outer ) {
			return false;
		}
		if ( CircleReach( s.centre, r ) < reach ) {
			// nothing to try on this circle
		} else if ( n <= 0 ) {
			if ( TryCandidate( s, w, r, a0, out ) ) {
				return true;
			}
		} else {
			const float step = TWO_PI / static_cast<float>( n );
			float		up = a0;
			float		down = a0;
			for ( int32_t i = 0; i < n; i++ ) {
				float angle;
				if ( i == 0 ) {
					angle = a0;
				} else if ( ( i & 1 ) != 0 ) {
					up += step;
					angle = up;
				} else {
					down -= step;
					angle = down;
				}
				if ( TryCandidate( s, w, r, angle, out ) ) {
					return true;
				}
			}
		}
		r = s.inward ? r - s.radius : r + s.radius;
		n = CircleCount( TWO_PI * r / s.radius * 0.5f + 0.5f );
	}
	return false;
}

/*
================
FindClearPosition
================
*/
bool FindClearPosition( const Q_Vector &centre, float radius, Q_Vector &out, float innerRadius, float outerRadius,
						bool inward, uint32_t surfaceBit, int32_t unit, int32_t ignoredSlot2, uint32_t flags, bool bandCheck,
						bool useDestinations, placementFilter_t filter, bool pathCheck ) {
	const ClearSearch s = { centre, radius, innerRadius, outerRadius, inward, surfaceBit, unit, ignoredSlot2,
							flags, bandCheck, useDestinations, filter, pathCheck, nullptr, 0.0f };
	return RunClearSearch( s, out );
}

bool FindClearPositionInBand( const Q_Vector &centre, float radius, Q_Vector &out, float innerRadius, float outerRadius,
							  uint32_t surfaceBit, int32_t unit, uint32_t flags, bool bandCheck, bool useDestinations ) {
	return FindClearPosition( centre, radius, out, innerRadius, outerRadius, false, surfaceBit, unit, -1, flags, bandCheck,
							  useDestinations, nullptr, false );
}

bool FindClearPositionWithFilter( const Q_Vector &centre, float radius, Q_Vector &out, float outerRadius, uint32_t surfaceBit,
								  int32_t unit, uint32_t flags, bool bandCheck, bool useDestinations, placementFilter_t filter ) {
	return FindClearPosition( centre, radius, out, 0.0f, outerRadius, false, surfaceBit, unit, -1, flags, bandCheck,
							  useDestinations, filter, false );
}

bool FindClearPositionNear( const Q_Vector &centre, const Q_Vector &second, float maximumDistance, float radius, Q_Vector &out,
							float innerRadius, float outerRadius, bool inward, uint32_t surfaceBit, int32_t unit,
							int32_t ignoredSlot2, uint32_t flags, bool bandCheck, bool useDestinations,
							placementFilter_t filter, bool pathCheck ) {
	const ClearSearch s = { centre, radius, innerRadius, outerRadius, inward, surfaceBit, unit, ignoredSlot2,
							flags, bandCheck, useDestinations, filter, pathCheck, &second, maximumDistance };
	return RunClearSearch( s, out );
}

bool FindClearPositionNearPoint( const Q_Vector &centre, const Q_Vector &second, float maximumDistance, float radius,
								 Q_Vector &out, float innerRadius, float outerRadius, uint32_t surfaceBit, int32_t unit,
								 uint32_t flags, bool bandCheck, bool useDestinations ) {
	return FindClearPositionNear( centre, second, maximumDistance, radius, out, innerRadius, outerRadius, false, surfaceBit,
								  unit, -1, flags, bandCheck, useDestinations, nullptr, false );
}

// ---- slide and clip ----

struct WalkableWalk {
	const BitGrid *grid;
	int32_t		   goodX, goodY;
	int32_t		   badX, badY;
	bool		   haveGood;
	bool		   haveBad;
};

static bool WalkableCellTest( int32_t x, int32_t y, int32_t, void *context ) {
	WalkableWalk *w = static_cast<WalkableWalk *>( context );
	if ( x >= 0 && y >= 0 && w->grid->TestBit( static_cast<uint32_t>( x ), static_cast<uint32_t>( y ) ) ) {
		w->goodX = x;
		w->goodY = y;
		w->haveGood = true;
		return true;
	}
	w->badX = x;
	w->badY = y;
	w->haveBad = true;
	return false;
}

static bool IsCellWalkable( const Q_Vector &p ) {
	const PathingTerrain *terrain = g_PathingTerrain;
	const BitGrid		 *grid = GetPathingGrid( PATHING_CATEGORY_WALKER );
	if ( terrain == nullptr || grid == nullptr ) {
		return false;
	}
	uint32_t column, row;
	terrain->GetCellAt( p.x, p.y, column, row );
	return grid->TestBit( column, row );
}

static bool CorrectToWalkable( const Q_Vector &from, const Q_Vector &to, Q_Vector &out, bool slide, int32_t depth ) {
	const PathingTerrain *terrain = g_PathingTerrain;
	WalkableWalk		  walk = { GetPathingGrid( PATHING_CATEGORY_WALKER ), 0, 0, 0, 0, false, false };
	if ( terrain == nullptr || walk.grid == nullptr || depth >= MAX_WALKABLE_CORRECTIONS ) {
		return false;
	}
	const float cell = terrain->cellSize;
	GridLineWalk::Walk( from.x, from.y, to.x, to.y, cell, cell, WalkableCellTest, &walk );
	if ( !walk.haveGood || !walk.haveBad ) {
		return false;
	}
	const int32_t dx = walk.badX - walk.goodX;
	const int32_t dy = walk.badY - walk.goodY;
	bool		  vertical;
	float		  line;
	if ( dx == 1 ) {
		vertical = true;
		line = static_cast<float>( walk.badX ) * cell;
	} else if ( dx == -1 ) {
		vertical = true;
		line = static_cast<float>( walk.goodX ) * cell;
	} else if ( dy == 1 ) {
		vertical = false;
		line = static_cast<float>( walk.badY ) * cell;
	} else if ( dy == -1 ) {
		vertical = false;
		line = static_cast<float>( walk.goodY ) * cell;
	} else {
		return false;
	}
	// The edge segment: 1.0 long from the bad cell's corner on the line.
	float ex0, ey0, ex1, ey1;
	if ( vertical ) {
		ex0 = ex1 = line;
		ey0 = static_cast<float>( walk.badY ) * cell;
		ey1 = ey0 + 1.0f;
	} else {
		ey0 = ey1 = line;
		ex0 = static_cast<float>( walk.badX ) * cell;
		ex1 = ex0 + 1.0f;
	}
	if ( !SegmentsIntersect2D( from.x, from.y, to.x, to.y, ex0, ey0, ex1, ey1, WALKABLE_NUDGE ) ) {
		return false;
	}
	// The crossing of the move's line with the edge's line.
	float cx, cy;
	if ( vertical ) {
		const float mx = to.x - from.x;
		const float t = mx != 0.0f ? ( line - from.x ) / mx : 0.0f;
		cx = line;
		cy = from.y + ( to.y - from.y ) * t;
	} else {
		const float my = to.y - from.y;
		const float t = my != 0.0f ? ( line - from.y ) / my : 0.0f;
		cx = from.x + ( to.x - from.x ) * t;
		cy = line;
	}
	Q_Vector result( to );
	if ( slide ) {
		if ( vertical ) {
			result.x = cx;
			result.x += dx == 1 ? -WALKABLE_NUDGE : WALKABLE_NUDGE;
		} else {
			result.y = cy;
			result.y += dy == 1 ? -WALKABLE_NUDGE : WALKABLE_NUDGE;
		}
	} else {
		result.x = cx;
		result.y = cy;
		if ( dx != 0 ) {
			result.x += dx == 1 ? -WALKABLE_NUDGE : WALKABLE_NUDGE;
		}
		if ( dy != 0 ) {
			result.y += dy == 1 ? -WALKABLE_NUDGE : WALKABLE_NUDGE;
		}
	}
	result.z = out.z;
	result.w = out.w;
	if ( IsCellWalkable( result ) ) {
		out = result;
		return true;
	}
	Q_Vector deeper( result );
	if ( CorrectToWalkable( from, result, deeper, slide, depth + 1 ) ) {
		out = deeper;
		return true;
	}
	return false;
}

/*
================
SlideToWalkable
================
*/
bool SlideToWalkable( const Q_Vector &from, const Q_Vector &to, Q_Vector &out ) {
	return CorrectToWalkable( from, to, out, true, 0 );
}

/*
================
ClipToWalkable
================
*/
bool ClipToWalkable( const Q_Vector &from, const Q_Vector &to, Q_Vector &out ) {
	return CorrectToWalkable( from, to, out, false, 0 );
}

/*
================
FindCommonMovementClass

Parent chains are walked at most the row count of the movement table, so a cycle ends the chain.
================
*/
static int32_t MovementParent( int32_t row ) {
	const uint32_t count = g_DatabaseTableLengths[93];
	if ( g_DatabaseTables[93] == nullptr || row < 0 || static_cast<uint32_t>( row ) >= count ) {
		return -1;
	}
	const TwoValueRecord *r = static_cast<const TwoValueRecord *>( g_DatabaseTables[93] ) + row;
	const int32_t		  parent = r->value2;
	return parent >= 0 && static_cast<uint32_t>( parent ) < count ? parent : -1;
}

int32_t FindCommonMovementClass( int32_t a, int32_t b ) {
	const uint32_t count = g_DatabaseTables[93] != nullptr ? g_DatabaseTableLengths[93] : 0;
	if ( a < 0 || b < 0 || static_cast<uint32_t>( a ) >= count || static_cast<uint32_t>( b ) >= count ) {
		return -1;
	}
	if ( a == b ) {
		return a;
	}
	if ( MovementParent( a ) < 0 && MovementParent( b ) < 0 ) {
		return -1;
	}
	for ( int32_t x = a, i = 0; x >= 0 && static_cast<uint32_t>( i ) < count; x = MovementParent( x ), i++ ) {
		for ( int32_t y = b, j = 0; y >= 0 && static_cast<uint32_t>( j ) < count; y = MovementParent( y ), j++ ) {
			if ( x == y ) {
				return x;
			}
		}
	}
	return -1;
}

/*
================
PlacementStateScope
================
*/
PlacementStateScope::PlacementStateScope()
	: result( g_ClearPositionResult ), blocker( g_BlockerQuery ), searcherObstacle( nullptr ) {
	if ( g_PathManager != nullptr ) {
		request = g_PathManager->GetRequest();
		if ( g_PathManager->GetObstacleSearcher() != nullptr ) {
			searcherObstacle = g_PathManager->GetObstacleSearcher()->GetObstacle();
		}
	}
}

PlacementStateScope::~PlacementStateScope() {
	g_ClearPositionResult = result;
	g_BlockerQuery = blocker;
	if ( g_PathManager != nullptr ) {
		g_PathManager->SetRequest( request );
		if ( g_PathManager->GetObstacleSearcher() != nullptr ) {
			g_PathManager->GetObstacleSearcher()->SetObstacle( searcherObstacle );
		}
	}
}
