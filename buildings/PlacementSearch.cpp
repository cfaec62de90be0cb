/*
 * Decides whether a building's footprint may stand at a spot and, when it may not, looks for a
 * nearby spot that works. CheckPlacement is the core test: it moves the footprint into the world,
 * applies the cell rules and then queries the proximity indexes for obstacles. The searches feed
 * it through TestCandidate, on circles around the requested point or at objects of a required
 * type. The world is reached through the function pointers in g_PlacementSearchServices, and index
 * callbacks get the search as user data and report through its members, so one search runs one job
 * at a time. MarkBlockedCells applies similar rules cell by cell to fill a bit map, and the free
 * functions at the end prepare requests for their callers.
 */
#include "buildings/PlacementSearch.h"

#include <cmath>

#include "base/Q_Matrix.h"
#include "base/Q_Quaternion.h"
#include "base/Q_SinTable.h"
#include "world/SpatialIndexes.h"

PlacementSearchServices g_PlacementSearchServices;

static constexpr float PLACEMENT_PI = 3.1415927f;
static constexpr float PLACEMENT_TWO_PI = 6.2831855f;
static constexpr float CELL_TOLERANCE = 0.002f;
static constexpr float SITE_TOLERANCE = 1e-8f;
// The value has little weight in the exclusion test: OnObjectExclusion moves the sphere to the
// box's own centre height before it intersects the two.
static constexpr float CELL_BOX_HALF_HEIGHT = 10.0f;

/*
===============================================================================

	Index queries of the game

===============================================================================
*/

static ProximityIndex *GameIndex( int32_t index ) {
	// The three object indexes have consecutive numbers, so callers loop over
	// PLACEMENT_INDEX_OBJECTS + k with k from 0 to 2. A number outside the list gives null, which
	// the two query functions below turn into a query that reports nothing.
	switch ( index ) {
		case PLACEMENT_INDEX_BUILDINGS:
			return &g_BuildingProximityIndex;
		case PLACEMENT_INDEX_OBJECTS:
		case PLACEMENT_INDEX_OBJECTS + 1:
		case PLACEMENT_INDEX_OBJECTS + 2:
			return &g_ObjectProximityIndexes[index - PLACEMENT_INDEX_OBJECTS];
		case PLACEMENT_INDEX_FLAGGED_OBJECTS:
			return &g_SecondaryObjectProximityIndex;
		case PLACEMENT_INDEX_UNITS:
			return &g_UnitProximityIndex;
		case PLACEMENT_INDEX_REMEMBERED_BUILDINGS:
			return &g_VisualBuildingProximityIndex;
		default:
			return nullptr;
	}
}

static void GameQueryRect( int32_t index, ProximityCallback callback, void *userData, const float rect[4], bool stop ) {
	ProximityIndex *p = GameIndex( index );
	// An index that is not initialised yet calls no callback. For the obstacle tests that reads as
	// no obstacle, for the own-building rule as no building nearby.
	if ( p != nullptr && p->IsInitialised() ) {
		p->QueryRect( callback, userData, rect, stop );
	}
}

static void GameQueryPoint( int32_t index, ProximityCallback callback, void *userData, float x, float y, bool stop ) {
	ProximityIndex *p = GameIndex( index );
	if ( p != nullptr && p->IsInitialised() ) {
		p->QueryPoint( callback, userData, x, y, stop );
	}
}

// Fills in only the two query pointers and leaves the other services as they are. While queryRect
// is null, Query does nothing and the obstacle tests find nothing.
void InstallPlacementIndexQueries() {
	g_PlacementSearchServices.queryRect = GameQueryRect;
	g_PlacementSearchServices.queryPoint = GameQueryPoint;
}

/*
===============================================================================

	Helpers

===============================================================================
*/

static bool GetTerrain( PlacementTerrain &t ) {
	t = PlacementTerrain();
	if ( g_PlacementSearchServices.getTerrain == nullptr || !g_PlacementSearchServices.getTerrain( t ) ) {
		// Reset again, because the service may have written part of the structure before it
		// reported failure. Callers that ignore the result then work with the default values.
		t = PlacementTerrain();
		return false;
	}
	return true;
}

static bool IsFiniteVector( const Q_Vector &v ) { return std::isfinite( v.x ) && std::isfinite( v.y ) && std::isfinite( v.z ); }

// Must pass before any cell arithmetic: converting a NaN or an infinity to int32_t is undefined.
// The face point counts only when facesPoint is set, so callers that clear that flag may leave it
// unfilled.
static bool IsFiniteRequest( const PlacementRequest &r ) {
	return IsFiniteVector( r.position ) && std::isfinite( r.angle ) && IsFiniteVector( r.footprint.extents ) &&
		   IsFiniteVector( r.footprint.center ) && ( !r.facesPoint || IsFiniteVector( r.facePoint ) );
}

static float HorizontalHalfDiagonal( const Q_OrientedBox &box ) {
	return std::sqrt( box.extents.x * box.extents.x + box.extents.y * box.extents.y );
}

// The angle from a to b about z, 0 to 2 pi; a and b unit length on the ground.
static float DirectedAngle( const Q_Vector &a, const Q_Vector &b ) {
	// atan2 takes the cross product and the dot product, which gives a signed angle, and the
	// negative half is moved up by a full turn. With a = (0, -1) and b = (1, 0) the products are 1
	// and 0, giving pi/2; with b = (-1, 0) they are -1 and 0, giving -pi/2 and so 3 pi/2.
	float t = std::atan2( a.x * b.y - a.y * b.x, a.x * b.x + a.y * b.y );
	if ( t < 0.0f ) {
		t = t + PLACEMENT_TWO_PI;
	}
	return t;
}

// Cell rules of the test in their order; false when the cell does not take the building (or only misses the land).
enum cellRule_t {
	CELL_FREE,
	CELL_BLOCKED,
	CELL_UNCORRUPTED
};

// Rules whose service is null are skipped, except the land rule: without isCellCorrupted a request
// that needs corrupted land finds none. An uncorrupted cell returns before the walker node is
// asked, so CELL_UNCORRUPTED says nothing about that last rule.
static cellRule_t TestCellRules( int32_t column, int32_t row, float wx, float wy, const PlacementRequest &request ) {
	const PlacementSearchServices &s = g_PlacementSearchServices;
	if ( s.isBuildingCell != nullptr && !s.isBuildingCell( column, row ) ) {
		return CELL_BLOCKED;
	}
	if ( s.getWaterDepth != nullptr && s.getWaterDepth( wx, wy ) > 0.0f ) {
		return CELL_BLOCKED;
	}
	if ( request.needsCorruptedLand && ( s.isCellCorrupted == nullptr || !s.isCellCorrupted( column, row ) ) ) {
		return CELL_UNCORRUPTED;
	}
	if ( s.getWalkerNode != nullptr ) {
		// Starts at the value that means no node, so a service that returns a positive result
		// without setting an id still blocks the cell.
		uint32_t	  id = 0xFFFF;
		uint32_t	  block = 0;
		const int32_t r = s.getWalkerNode( wx, wy, id, block );
		// Zero blocks the cell and a negative result lets it pass without a look at the node. A
		// positive result passes only with a real id and a block value of zero.
		if ( r == 0 || ( r > 0 && ( id == 0xFFFF || block != 0 ) ) ) {
			return CELL_BLOCKED;
		}
	}
	return CELL_FREE;
}

/*
===============================================================================

	PlacementSearch

===============================================================================
*/

PlacementSearch::PlacementSearch( int32_t ownerSlot )
	: owner( ownerSlot ), failed( 0 ), originColumn( 0 ), originRow( 0 ), probeX( 0.0f ), probeY( 0.0f ), currentCell( 0 ),
	  mapSide( 0 ), stopAtFallback( 0 ), activeRequest( nullptr ), siteType( -1 ), ruleOwner( -1 ), siteX( 0.0f ), siteY( 0.0f ),
	  ruleHit( false ), localView( false ), siteCandidateCount( 0 ), siteFound( false ), siteAngle( 0.0f ) {
	footprint.Clear();
	queryBox.Clear();
	PlacementTerrain t;
	GetTerrain( t );
	// The side of the square bit map is fixed here for the life of the search, so the terrain
	// service has to be in place before a search is created. The range check also turns away NaN
	// and keeps the side at 4096 or less, so that its square, at most 16777216, fits an int32_t.
	// Anything out of range leaves a map of one cell.
	const float side = MAP_SPAN * t.cellsPerUnit;
	mapSide = ( std::isfinite( side ) && side >= 0.0f && side < 4096.0f ) ? static_cast<int32_t>( side ) + 1 : 1;
	blockedCells.Create( static_cast<uint32_t>( mapSide * mapSide ) );
}

PlacementSearch::~PlacementSearch() {
	owner = -1;
	failed = 0;
	originColumn = originRow = 0;
	probeX = probeY = 0.0f;
	currentCell = 0;
	mapSide = 0;
	blockedCells.Free();
	footprint.Clear();
}

// The index is row * mapSide + column, both counted from originRow and originColumn and not from
// the terrain's corner. An index past the end reads as not blocked.
bool PlacementSearch::IsCellBlocked( uint32_t index ) const { return index < blockedCells.GetSize() && blockedCells.GetBit( index ); }

// The footprint of the last ComputeFootprint.
bool PlacementSearch::IsCellCentreInFootprint( float x, float y ) const {
	// Without ground corners no cell counts as covered, so the callers' cell loops skip every
	// cell.
	return footprintHasGround && Q_OrientedBox::CornersContainPoint2D( footprintCorners, x, y, CELL_TOLERANCE );
}

// Used for the obstacle tests, which report through failed or the map. Their callbacks return true
// even after a hit and the last argument is false, so the caller looks at the result after the
// query. The rule queries pass true instead and have callbacks that return false at the first hit.
void PlacementSearch::Query( int32_t index, ProximityCallback callback, const float rect[4] ) {
	if ( g_PlacementSearchServices.queryRect != nullptr ) {
		g_PlacementSearchServices.queryRect( index, callback, this, rect, false );
	}
}

/*
================
PlacementSearch::ComputeFootprint

Steps shared by the test and the map: the world footprint, its corners' rectangle and the terrain bounds
(upper bounds strict). False when a bound fails.
================
*/
bool PlacementSearch::ComputeFootprint( const PlacementRequest &request, float &minX, float &maxX, float &minY, float &maxY ) {
	// The request's box is relative to the building: it is turned about z by the angle and then
	// moved to the position. The result stays in footprint and footprintCorners, where the cell
	// test and the overlap callbacks read it, so this has to run before either of them.
	Q_Quaternion q;
	q.SetAxisAngle( 0.0f, 0.0f, 1.0f, request.angle );
	const Q_Matrix m( request.position, q );
	footprint = request.footprint;
	footprint.Transform( m );
	footprintHasGround = footprint.GetGroundCorners2D( footprintCorners, false );

	Q_Vector c[4];
	footprint.GetExpandedCorners( c[0], c[1], c[2], c[3], 0.0f );
	minX = maxX = c[0].x;
	minY = maxY = c[0].y;
	for ( int i = 1; i < 4; i++ ) {
		minX = c[i].x < minX ? c[i].x : minX;
		maxX = c[i].x > maxX ? c[i].x : maxX;
		minY = c[i].y < minY ? c[i].y : minY;
		maxY = c[i].y > maxY ? c[i].y : maxY;
	}

	PlacementTerrain t;
	GetTerrain( t );
	// With the lower bounds at zero or more, the callers' casts to int32_t round down and cannot
	// give a negative cell.
	return minX >= 0.0f && minX < t.width && maxY >= 0.0f && maxY < t.depth && maxX >= 0.0f && maxX < t.width &&
		   minY >= 0.0f && minY < t.depth;
}

/*
================
PlacementSearch::CheckPlacement
================
*/
bool PlacementSearch::CheckPlacement( const PlacementRequest &request ) {
	// Returns before failed is touched, so after a request that is not finite only the return
	// value tells the outcome.
	if ( !IsFiniteRequest( request ) ) {
		return false;
	}
	// The callbacks only ever set this flag, so it has to be cleared for each test.
	failed = 0;
	bool proximityMiss = false;
	bool landMiss = false;
	activeRequest = &request;

	float minX, maxX, minY, maxY;
	if ( !ComputeFootprint( request, minX, maxX, minY, maxY ) ) {
		failed = 1;
		return false;
	}
	PlacementTerrain t;
	GetTerrain( t );
	const float	  c = t.cellsPerUnit;
	const float	  cs = t.cellSize;
	// First and last cell of the rectangle, both included. With cells of 0.5, that is 2 cells per
	// unit, a footprint from 3.2 to 4.1 gives columns 6 to 8.
	const int32_t x0 = static_cast<int32_t>( minX * c );
	const int32_t x1 = static_cast<int32_t>( maxX * c );
	const int32_t y0 = static_cast<int32_t>( minY * c );
	const int32_t y1 = static_cast<int32_t>( maxY * c );

	// While the fallback is enabled and still empty, a miss here is only remembered and the test
	// goes on. The spot becomes the fallback at the end, once the remaining tests have let it
	// through. With the fallback off or already filled, the miss fails at once.
	if ( request.needsOwnBuildingNearby && !IsNearOwnBuilding( footprint, owner ) ) {
		if ( proximityFallback.enabled && !proximityFallback.found ) {
			proximityMiss = true;
		} else {
			failed = 1;
			return false;
		}
	}
	if ( request.siteObjectType != -1 && !HasFreeSiteObjectAt( request.siteObjectType, request.position.x, request.position.y, request ) ) {
		failed = 1;
		return false;
	}
	if ( IsInObjectExclusionZone( footprint, request ) ) {
		failed = 1;
		return false;
	}

	// Empties the map of an earlier MarkBlockedCells, so a caller that wants to keep a map must
	// not test again after filling it. A test that fails before this line leaves the old map
	// standing.
	blockedCells.ClearAll();
	originColumn = static_cast<uint32_t>( x0 );
	originRow = static_cast<uint32_t>( y0 );

	for ( int32_t i = y0; i <= y1; i++ ) {
		for ( int32_t j = x0; j <= x1; j++ ) {
			const float wx = static_cast<float>( j ) * cs + cs / 2.0f;
			const float wy = static_cast<float>( i ) * cs + cs / 2.0f;
			// Only cells whose centre lies in the turned footprint count; a cell that is merely
			// clipped at its edge is ignored. The rectangle also holds corner cells that a turned
			// box does not reach.
			if ( !IsCellCentreInFootprint( wx, wy ) ) {
				continue;
			}
			const cellRule_t r = TestCellRules( j, i, wx, wy, request );
			if ( r == CELL_BLOCKED ) {
				failed = 1;
				return false;
			}
			// Handled like the proximity miss above: one or more uncorrupted cells are tolerated
			// while the land fallback is waiting for its first spot.
			if ( r == CELL_UNCORRUPTED ) {
				if ( landFallback.enabled && !landFallback.found ) {
					landMiss = true;
				} else {
					failed = 1;
					return false;
				}
			}
		}
	}

	activeRequest = &request;
	const float rect[4] = { minX, minY, maxX, maxY };
	// A computer owner is tested against every building and unit, seen or not. For other owners
	// units are filtered by sight, even inside the simulation, so a unit hidden from the viewer
	// does not block. Buildings are filtered only when the request asks for the local player's
	// view.
	const bool	computer = g_PlacementSearchServices.isComputer != nullptr && g_PlacementSearchServices.isComputer( owner );
	if ( computer ) {
		Query( PLACEMENT_INDEX_BUILDINGS, OnBuildingOverlap, rect );
		if ( failed ) {
			return false;
		}
		for ( int32_t k = 0; k < 3; k++ ) {
			Query( PLACEMENT_INDEX_OBJECTS + k, OnObjectOverlap, rect );
			if ( failed ) {
				return false;
			}
		}
		Query( PLACEMENT_INDEX_FLAGGED_OBJECTS, OnObjectOverlap, rect );
		if ( failed ) {
			return false;
		}
		Query( PLACEMENT_INDEX_UNITS, OnUnitOverlap, rect );
		if ( failed ) {
			return false;
		}
	} else {
		for ( int32_t k = 0; k < 3; k++ ) {
			Query( PLACEMENT_INDEX_OBJECTS + k, OnObjectOverlap, rect );
			if ( failed ) {
				return false;
			}
		}
		Query( PLACEMENT_INDEX_FLAGGED_OBJECTS, OnObjectOverlap, rect );
		if ( failed ) {
			return false;
		}
		Query( PLACEMENT_INDEX_UNITS, OnSeenUnitOverlap, rect );
		if ( failed ) {
			return false;
		}
		if ( !request.asSeenByLocalPlayer ) {
			Query( PLACEMENT_INDEX_BUILDINGS, OnBuildingOverlap, rect );
			if ( failed ) {
				return false;
			}
		} else {
			// In the local player's view a building blocks through its seen image or through the
			// remembered copy, so both indexes are needed. A building that the player has neither
			// seen nor remembers does not show up in the result.
			Query( PLACEMENT_INDEX_BUILDINGS, OnSeenBuildingOverlap, rect );
			if ( failed ) {
				return false;
			}
			Query( PLACEMENT_INDEX_REMEMBERED_BUILDINGS, OnVisualBuildingOverlap, rect );
			if ( failed ) {
				return false;
			}
		}
	}

	// Reached only when no obstacle was hit, so a stored fallback has passed the obstacle queries
	// too. The test still returns false, and the caller decides whether to settle for the
	// fallback. The first spot is kept: later misses fail early because found is set.
	if ( proximityMiss ) {
		proximityFallback.found = 1;
		proximityFallback.position = request.position;
		proximityFallback.angle = request.angle;
		failed = 1;
		return false;
	}
	if ( landMiss ) {
		landFallback.found = 1;
		landFallback.position = request.position;
		landFallback.angle = request.angle;
		failed = 1;
		return false;
	}
	return true;
}

/*
===============================================================================

	Rules

===============================================================================
*/

bool PlacementSearch::IsNearOwnBuilding( const Q_OrientedBox &box, int32_t ownerSlot ) {
	// Without index queries no own building can be shown to be near, so a request that needs one
	// fails. The exclusion rule below answers false in the same case, which there means the spot
	// is allowed.
	if ( g_PlacementSearchServices.queryRect == nullptr ) {
		return false;
	}
	const float			largest = g_PlacementSearchServices.getLargestBuildRadius != nullptr ? g_PlacementSearchServices.getLargestBuildRadius() : 0.0f;
	// The rectangle must reach each building whose radius could touch the box, whatever the box's
	// angle. With half extents 3 and 4 the half diagonal is 5, and with a largest radius of 10 the
	// query reaches 15 from the centre. The callback then does the exact test with the building's
	// own radius.
	const float			r = HorizontalHalfDiagonal( box ) + largest;
	const float			rect[4] = { box.center.x - r, box.center.y - r, box.center.x + r, box.center.y + r };
	const Q_OrientedBox saved = queryBox;
	queryBox = box;
	ruleOwner = ownerSlot;
	ruleHit = false;
	g_PlacementSearchServices.queryRect( PLACEMENT_INDEX_BUILDINGS, OnOwnBuildingRadius, this, rect, true );
	queryBox = saved;
	return ruleHit;
}

bool PlacementSearch::OnOwnBuildingRadius( uint32_t slot, void *userData ) {
	PlacementSearch	 *s = static_cast<PlacementSearch *>( userData );
	PlacementBuilding b;
	if ( g_PlacementSearchServices.getBuilding == nullptr || !g_PlacementSearchServices.getBuilding( slot, b ) ) {
		return true;
	}
	// Written as a negated comparison so that a NaN radius is skipped along with zero and negative
	// ones.
	if ( b.dead || b.underConstruction || b.owner != s->ruleOwner || !( b.buildRadius > 0.0f ) ) {
		return true;
	}
	Q_Vector c = b.position;
	// Puts the sphere at the height of the box, so only the distance on the ground decides and a
	// slope between the two does not matter.
	c.z = s->queryBox.center.z;
	if ( s->queryBox.IntersectsSphere( c, b.buildRadius, false ) ) {
		s->ruleHit = true;
		return false;
	}
	return true;
}

bool PlacementSearch::IsInObjectExclusionZone( const Q_OrientedBox &box, const PlacementRequest &request ) {
	if ( g_PlacementSearchServices.queryRect == nullptr ) {
		return false;
	}
	const float largest =
		g_PlacementSearchServices.getLargestExclusionRadius != nullptr ? g_PlacementSearchServices.getLargestExclusionRadius() : 0.0f;
	const float			r = HorizontalHalfDiagonal( box ) + largest;
	const float			rect[4] = { box.center.x - r, box.center.y - r, box.center.x + r, box.center.y + r };
	const Q_OrientedBox saved = queryBox;
	const int32_t		savedType = siteType;
	queryBox = box;
	// OnObjectExclusion skips objects of this type: a building that must stand on such an object
	// would otherwise be refused by the zone of the object itself. The old value is put back
	// afterwards, as FindSiteObject works with the same member.
	siteType = request.siteObjectType;
	ruleHit = false;
	for ( int32_t k = 0; k < 3 && !ruleHit; k++ ) {
		g_PlacementSearchServices.queryRect( PLACEMENT_INDEX_OBJECTS + k, OnObjectExclusion, this, rect, true );
	}
	queryBox = saved;
	siteType = savedType;
	return ruleHit;
}

bool PlacementSearch::OnObjectExclusion( uint32_t slot, void *userData ) {
	PlacementSearch *s = static_cast<PlacementSearch *>( userData );
	PlacementObject	 o;
	if ( g_PlacementSearchServices.getObject == nullptr || !g_PlacementSearchServices.getObject( slot, 0, o ) ) {
		return true;
	}
	if ( o.dead || o.type == s->siteType || !( o.exclusionRadius > 0.0f ) ) {
		return true;
	}
	Q_Vector c = o.position;
	c.z = s->queryBox.center.z;
	if ( s->queryBox.IntersectsSphere( c, o.exclusionRadius, false ) ) {
		s->ruleHit = true;
		return false;
	}
	return true;
}

// Asks for an object of the type at the point itself, not merely near it. activeRequest is swapped
// for the time of the query because the callback needs the request to judge visibility, and it is
// restored for the caller.
bool PlacementSearch::HasFreeSiteObjectAt( int32_t type, float x, float y, const PlacementRequest &request ) {
	if ( g_PlacementSearchServices.queryPoint == nullptr ) {
		return false;
	}
	const PlacementRequest *savedRequest = activeRequest;
	activeRequest = &request;
	siteType = type;
	siteX = x;
	siteY = y;
	ruleHit = false;
	for ( int32_t k = 0; k < 3 && !ruleHit; k++ ) {
		g_PlacementSearchServices.queryPoint( PLACEMENT_INDEX_OBJECTS + k, OnSiteObjectAt, this, x, y, true );
	}
	activeRequest = savedRequest;
	return ruleHit;
}

// An object of the site type that no building stands on, or whose building the local player cannot see.
static bool IsFreeSiteObject( const PlacementObject &o, int32_t type, const PlacementRequest &request ) {
	if ( o.dead || o.type != type ) {
		return false;
	}
	return !o.carriesBuilding || ( request.asSeenByLocalPlayer && !o.buildingVisibleToLocal );
}

bool PlacementSearch::OnSiteObjectAt( uint32_t slot, void *userData ) {
	PlacementSearch *s = static_cast<PlacementSearch *>( userData );
	PlacementObject	 o;
	if ( g_PlacementSearchServices.getObject == nullptr || !g_PlacementSearchServices.getObject( slot, PLACEMENT_OBJECT_BUILDING, o ) ) {
		return true;
	}
	if ( !IsFreeSiteObject( o, s->siteType, *s->activeRequest ) ) {
		return true;
	}
	// The tolerance is tiny, so the request has to carry the object's own x and y. FindSiteObject
	// meets this by testing with the position it read from the object.
	if ( o.position.IsNear2D( Q_Vector( s->siteX, s->siteY, 0.0f ), SITE_TOLERANCE ) ) {
		s->ruleHit = true;
		return false;
	}
	return true;
}

/*
===============================================================================

	Obstacle callbacks

===============================================================================
*/

bool PlacementSearch::OnBuildingOverlap( uint32_t slot, void *userData ) {
	PlacementSearch	 *s = static_cast<PlacementSearch *>( userData );
	PlacementBuilding b;
	if ( g_PlacementSearchServices.getBuilding != nullptr && g_PlacementSearchServices.getBuilding( slot, b ) &&
		 b.box.Overlaps( s->footprint ) ) {
		s->failed = 1;
	}
	return true;
}

bool PlacementSearch::OnObjectOverlap( uint32_t slot, void *userData ) {
	PlacementSearch *s = static_cast<PlacementSearch *>( userData );
	PlacementObject	 o;
	// The second argument of getObject differs with the fields that are read afterwards:
	// PLACEMENT_OBJECT_BOXES here for the boxes, PLACEMENT_OBJECT_BUILDING in the site callbacks
	// and 0 in the exclusion test. A box that is flat in both x and y does not block.
	if ( g_PlacementSearchServices.getObject != nullptr && g_PlacementSearchServices.getObject( slot, PLACEMENT_OBJECT_BOXES, o ) && !o.noCollision &&
		 ( o.box.extents.x > 0.0f || o.box.extents.y > 0.0f ) && o.box.Overlaps( s->footprint ) ) {
		s->failed = 1;
	}
	return true;
}

// The viewer whose sight filters units: the local player for the mouse, the owner inside the simulation.
int32_t PlacementSearch::UnitViewer() const {
	if ( activeRequest != nullptr && activeRequest->asSeenByLocalPlayer ) {
		return g_PlacementSearchServices.getLocalPlayer != nullptr ? g_PlacementSearchServices.getLocalPlayer() : -1;
	}
	return owner;
}

// Fills u as well, so the callers can use its box after a true result. Dead or incapacitated
// units, allies that can move and units with levelSpawnerKind set do not block; an ally that
// cannot move does. Without areAllies only the owner's own units count as allied.
bool PlacementSearch::IsUnitObstacle( uint32_t slot, bool seen, PlacementUnitObstacle &u ) const {
	const PlacementSearchServices &sv = g_PlacementSearchServices;
	if ( sv.getUnit == nullptr || !sv.getUnit( slot, u ) || u.deadOrIncapacitated ) {
		return false;
	}
	const bool allied = sv.areAllies != nullptr ? sv.areAllies( owner, u.owner ) : owner == u.owner;
	if ( ( allied && u.canMove ) || u.levelSpawnerKind ) {
		return false;
	}
	// Sight is asked only when the caller wants it, and a missing visibility service counts as
	// seen.
	if ( seen && sv.isUnitVisible != nullptr && !sv.isUnitVisible( slot, UnitViewer() ) ) {
		return false;
	}
	return true;
}

bool PlacementSearch::OnUnitOverlap( uint32_t slot, void *userData ) {
	PlacementSearch		 *s = static_cast<PlacementSearch *>( userData );
	PlacementUnitObstacle u;
	if ( s->IsUnitObstacle( slot, false, u ) && u.box.Overlaps( s->footprint ) ) {
		s->failed = 1;
	}
	return true;
}

bool PlacementSearch::OnSeenUnitOverlap( uint32_t slot, void *userData ) {
	PlacementSearch		 *s = static_cast<PlacementSearch *>( userData );
	PlacementUnitObstacle u;
	if ( s->IsUnitObstacle( slot, true, u ) && u.box.Overlaps( s->footprint ) ) {
		s->failed = 1;
	}
	return true;
}

bool PlacementSearch::OnSeenBuildingOverlap( uint32_t slot, void *userData ) {
	PlacementSearch	 *s = static_cast<PlacementSearch *>( userData );
	PlacementBuilding b;
	if ( g_PlacementSearchServices.getBuilding != nullptr && g_PlacementSearchServices.getBuilding( slot, b ) && b.hasImage &&
		 b.imageSeen && b.imageBox.Overlaps( s->footprint ) ) {
		s->failed = 1;
	}
	return true;
}

// Remembered buildings of this owner block neither the test nor the map. The other building
// callbacks do not look at the owner.
static constexpr int32_t NEUTRAL_PLAYER = 9;

bool PlacementSearch::OnVisualBuildingOverlap( uint32_t slot, void *userData ) {
	PlacementSearch			   *s = static_cast<PlacementSearch *>( userData );
	PlacementRememberedBuilding v;
	if ( g_PlacementSearchServices.getRememberedBuilding != nullptr && g_PlacementSearchServices.getRememberedBuilding( slot, v ) &&
		 v.owner != NEUTRAL_PLAYER && v.box.Overlaps( s->footprint ) ) {
		s->failed = 1;
	}
	return true;
}

/*
===============================================================================

	Searches

===============================================================================
*/

bool PlacementSearch::StopConditionHolds() const {
	// Asked after failed candidates at each level of a search, so that a fallback found deep
	// inside TestArc or TestCircle ends the loops above it too. Only a fallback that is enabled
	// counts, so a found flag left from an earlier search does not stop a new one.
	return stopAtFallback && ( ( landFallback.enabled && landFallback.found ) || ( proximityFallback.enabled && proximityFallback.found ) );
}

// The request at candidate, turned toward the face point when it asks; angleOut is the candidate's angle.
bool PlacementSearch::TestCandidate( const Q_Vector &candidate, const PlacementRequest &request, float &angleOut ) {
	// Works on a copy, because the searches go on measuring their circles from the position in the
	// original request. The copy ends with this call although activeRequest was pointed at it, so
	// a caller that still needs activeRequest has to set it again.
	PlacementRequest c = request;
	c.position = candidate;
	if ( request.facesPoint ) {
		Q_Vector d( request.facePoint.x - candidate.x, request.facePoint.y - candidate.y, 0.0f );
		d.FastNormalize();
		// The angle is measured from (0, -1), so a building at angle 0 faces negative y. It is
		// worked out anew for each candidate, since the direction to the face point changes with
		// the spot.
		c.angle = DirectedAngle( Q_Vector( 0.0f, -1.0f, 0.0f ), d );
	}
	angleOut = c.angle;
	return CheckPlacement( c );
}

// A step of zero would leave the loop variable where it is, and the search loops would never end.
static bool IsPositiveDistance( float v ) { return std::isfinite( v ) && v > 0.0f; }

// On entry position is a point that gives the direction in which circles are tried first; the
// centre is request.position. It is written only on success, while angle takes the request's angle
// in any case.
bool PlacementSearch::FindPlacement( Q_Vector &position, float &angle, const PlacementRequest &request, float maxRadius,
									 float step, float fineStep ) {
	angle = request.angle;
	if ( !IsFiniteRequest( request ) || !IsFiniteVector( position ) ) {
		return false;
	}
	if ( request.enableLandFallback ) {
		landFallback.enabled = 1;
		// Only a fallback that this request enables is emptied. A caller may therefore read found
		// after a search only if that search asked for the fallback.
		landFallback.found = 0;
		landFallback.position.Set( 0.0f, 0.0f, 0.0f );
		landFallback.angle = 0.0f;
	}
	if ( request.enableProximityFallback ) {
		proximityFallback.enabled = 1;
		proximityFallback.found = 0;
		proximityFallback.position.Set( 0.0f, 0.0f, 0.0f );
		proximityFallback.angle = 0.0f;
	}
	stopAtFallback = request.stopAtFallback;

	bool found = false;
	if ( request.siteObjectType == -1 ) {
		Q_Vector p = position;
		float	 a = angle;
		if ( SearchCircles( p, a, request, maxRadius, step ) ) {
			// The circles are coarse, so a second pass with the fine step looks for a spot closer
			// to the centre. It works on copies because it moves its position even when it fails;
			// the result of the circles then stands.
			Q_Vector pulled = p;
			float	 pulledAngle = a;
			if ( PullTowardCentre( pulled, pulledAngle, request, step, fineStep ) ) {
				p = pulled;
				a = pulledAngle;
			}
			position = p;
			angle = a;
			found = true;
		}
	} else {
		Q_Vector p = position;
		float	 a = angle;
		if ( FindSiteObject( p, a, request, maxRadius ) ) {
			position = p;
			angle = a;
			found = true;
		}
	}
	// Turned off so that a later plain CheckPlacement fails on a miss at once and does not record
	// it. The found flags and positions stay for the caller to read.
	landFallback.enabled = 0;
	proximityFallback.enabled = 0;
	return found;
}

bool PlacementSearch::SearchCircles( Q_Vector &position, float &angle, const PlacementRequest &request, float maxRadius,
									 float step ) {
	// A limit below one step fails before the centre is tried.
	if ( !IsPositiveDistance( step ) || !std::isfinite( maxRadius ) || maxRadius < step ) {
		return false;
	}
	float a;
	if ( TestCandidate( request.position, request, a ) ) {
		position = request.position;
		angle = a;
		return true;
	}
	if ( StopConditionHolds() ) {
		return false;
	}
	// The limit itself is left out: a step of 0.5 and a limit of 2 give the radii 0.5, 1 and 1.5.
	// A failed circle leaves position alone, so the next one starts in the same direction.
	for ( float r = step; r < maxRadius; r = r + step ) {
		if ( TestCircle( position, angle, request, r, step ) ) {
			return true;
		}
		if ( StopConditionHolds() ) {
			return false;
		}
	}
	return false;
}

bool PlacementSearch::SearchCirclesFrom( Q_Vector &position, float &angle, const PlacementRequest &request, float startRadius,
										 float maxRadius, float step ) {
	if ( !IsPositiveDistance( step ) || !std::isfinite( maxRadius ) || !std::isfinite( startRadius ) || maxRadius < step ) {
		return false;
	}
	for ( float r = startRadius; r < maxRadius; r = r + step ) {
		// The centre is not tested here, and radii of zero or less are passed over until the steps
		// turn positive. A start at or beyond the limit tests nothing and returns false.
		if ( r > 0.0f && TestCircle( position, angle, request, r, step ) ) {
			return true;
		}
		if ( StopConditionHolds() ) {
			return false;
		}
	}
	return false;
}

// The candidate at P + ( v turned by t: counter-clockwise when ccw ); z of P + v.
static Q_Vector TurnedCandidate( const Q_Vector &p, const Q_Vector &v, float t, bool ccw ) {
	// Both directions use the same sine and cosine, so one t gives two points mirrored about v.
	// With v = (1, 0) a quarter turn gives about (0, 1) counter-clockwise and (0, -1) clockwise.
	const float c = TableCos( t );
	const float s = TableSin( t );
	if ( ccw ) {
		return Q_Vector( p.x + v.x * c - v.y * s, p.y + v.x * s + v.y * c, p.z + v.z );
	}
	return Q_Vector( p.x + v.x * c + v.y * s, p.y - v.x * s + v.y * c, p.z + v.z );
}

// Tries the point of the circle that lies toward the incoming position, then points ever further
// round on alternating sides and last the opposite point. The first free spot is therefore one
// that turns little from the wanted direction.
bool PlacementSearch::TestCircle( Q_Vector &position, float &angle, const PlacementRequest &request, float r, float s ) {
	if ( !IsPositiveDistance( r ) || !IsPositiveDistance( s ) ) {
		return false;
	}
	const Q_Vector &p = request.position;
	Q_Vector		q( position.x - p.x, position.y - p.y, position.z - p.z );
	q.FastNormalize();
	q.Set( q.x * r, q.y * r, q.z * r );

	float	 a;
	Q_Vector c( p.x + q.x, p.y + q.y, p.z + q.z );
	if ( TestCandidate( c, request, a ) ) {
		position = c;
		angle = a;
		return true;
	}
	if ( StopConditionHolds() ) {
		return false;
	}
	const float nf = std::ceil( PLACEMENT_PI * r / s );
	// Guards the cast to int32_t; the negated form refuses infinity and NaN as well.
	if ( !( nf < 1.0e7f ) ) {
		return false;
	}
	const int32_t n = static_cast<int32_t>( nf );
	// A step of s along the arc, in radians. With r = 1 and s = 0.5, n is ceil(6.28) = 7, so i
	// runs from 0 to 5 and the turns reach 2.5 on both sides. The point at pi is left for the test
	// after the loop.
	const float	  theta = s / r;
	for ( int32_t i = 0; i <= n - 2; i++ ) {
		const float t = static_cast<float>( i ) * theta;
		for ( int32_t side = 0; side < 2; side++ ) {
			c = TurnedCandidate( p, q, t, side == 0 );
			if ( TestCandidate( c, request, a ) ) {
				position = c;
				angle = a;
				return true;
			}
			if ( StopConditionHolds() ) {
				return false;
			}
		}
	}
	c.Set( p.x - q.x, p.y - q.y, p.z - q.z );
	if ( TestCandidate( c, request, a ) ) {
		position = c;
		angle = a;
		return true;
	}
	return false;
}

// Tries arcs from one coarse step inside the found distance outward, so the first hit is on the
// nearest radius that works. A spot found at the centre has d = 0, the loop does not run, and the
// false result makes FindPlacement keep the centre.
bool PlacementSearch::PullTowardCentre( Q_Vector &position, float &angle, const PlacementRequest &request, float step,
										float fineStep ) {
	if ( !IsPositiveDistance( step ) || !IsPositiveDistance( fineStep ) ) {
		return false;
	}
	const Q_Vector &p = request.position;
	Q_Vector		v( position.x - p.x, position.y - p.y, position.z - p.z );
	const float		d = v.GetLength();
	v.FastNormalize();
	float r = d - step;
	if ( r < fineStep ) {
		r = fineStep;
	}
	for ( ; r <= d; r = r + fineStep ) {
		position.Set( p.x + v.x * r, p.y + v.y * r, p.z + v.z * r );
		// The arc grows as the radius shrinks. With d = 1 and a step of 0.5 the first radius is
		// 0.5 and its arc length is 1; at r = d the length is the step itself.
		const float arc = step * d / r;
		if ( TestArc( position, angle, request, arc, fineStep ) ) {
			return true;
		}
		if ( StopConditionHolds() ) {
			return false;
		}
	}
	return false;
}

// Position comes in as the middle of the arc and is replaced only when a turned candidate passes.
// The radius is its distance from the request's position.
bool PlacementSearch::TestArc( Q_Vector &position, float &angle, const PlacementRequest &request, float L, float f ) {
	if ( !IsPositiveDistance( L ) || !IsPositiveDistance( f ) ) {
		return false;
	}
	float a;
	if ( TestCandidate( position, request, a ) ) {
		angle = a;
		return true;
	}
	if ( StopConditionHolds() ) {
		return false;
	}
	const Q_Vector &p = request.position;
	const Q_Vector	v( position.x - p.x, position.y - p.y, position.z - p.z );
	const float		R = v.GetLength();
	const float		nf = std::ceil( L / f );
	if ( !( nf < 1.0e7f ) ) {
		return false;
	}
	const int32_t n = static_cast<int32_t>( nf );
	// Turns are f along the arc on both sides of the middle. With L = 1, f = 0.125 and R = 0.5
	// there are 8 steps of 0.25 radians, the last at 1.75.
	const float	  theta = f / R;
	for ( int32_t i = 0; i < n; i++ ) {
		const float t = static_cast<float>( i ) * theta;
		for ( int32_t side = 0; side < 2; side++ ) {
			const Q_Vector c = TurnedCandidate( p, v, t, side == 0 );
			if ( TestCandidate( c, request, a ) ) {
				position = c;
				angle = a;
				return true;
			}
			if ( StopConditionHolds() ) {
				return false;
			}
		}
	}
	const float phi = PLACEMENT_TWO_PI / L;
	Q_Vector	c = TurnedCandidate( p, v, phi, true );
	if ( TestCandidate( c, request, a ) ) {
		position = c;
		angle = a;
		return true;
	}
	if ( StopConditionHolds() ) {
		return false;
	}
	c = TurnedCandidate( p, v, phi, false );
	if ( TestCandidate( c, request, a ) ) {
		position = c;
		angle = a;
		return true;
	}
	return false;
}

/*
================
PlacementSearch::FindSiteObject

The candidates of an index are gathered first and tested after its query, in the order it reported them: the test
itself queries the object indexes, which may not run inside a query of the same index.
================
*/
bool PlacementSearch::FindSiteObject( Q_Vector &position, float &angle, const PlacementRequest &request, float a ) {
	if ( g_PlacementSearchServices.queryRect == nullptr || !std::isfinite( a ) ) {
		return false;
	}
	const Q_Vector &p = request.position;
	// A square and not a circle: an object near a corner can lie up to about 1.41 times a from the
	// centre and is still considered.
	const float		rect[4] = { p.x - a, p.y - a, p.x + a, p.y + a };
	siteFound = false;
	for ( int32_t k = 0; k < 3 && !siteFound; k++ ) {
		// Set again for each index, as the tests of the previous index's candidates may have
		// changed both members.
		siteType = request.siteObjectType;
		activeRequest = &request;
		siteCandidateCount = 0;
		g_PlacementSearchServices.queryRect( PLACEMENT_INDEX_OBJECTS + k, CollectSiteCandidate, this, rect, false );
		const uint32_t count = siteCandidateCount;
		// The first candidate that passes wins, even if another lies closer, so the result depends
		// on the order in which the index reports.
		for ( uint32_t i = 0; i < count && !siteFound; i++ ) {
			OnSiteObjectCandidate( siteCandidates[i], this );
		}
	}
	if ( !siteFound ) {
		return false;
	}
	const float h =
		g_PlacementSearchServices.getTerrainHeight != nullptr ? g_PlacementSearchServices.getTerrainHeight( sitePosition.x, sitePosition.y ) : 0.0f;
	// Only the height is replaced. The x and y stay those of the object, which a later test of the
	// same site relies on.
	position.Set( sitePosition.x, sitePosition.y, h );
	angle = siteAngle;
	return true;
}

bool PlacementSearch::CollectSiteCandidate( uint32_t slot, void *userData ) {
	PlacementSearch *s = static_cast<PlacementSearch *>( userData );
	// Candidates beyond the array's room are dropped, as are slots that do not fit its 16-bit
	// entries.
	if ( s->siteCandidateCount < MAX_SITE_CANDIDATES && slot <= 0xFFFF ) {
		s->siteCandidates[s->siteCandidateCount++] = static_cast<uint16_t>( slot );
	}
	return true;
}

// Called directly by FindSiteObject, which goes by siteFound and ignores the return value. The
// request and type are held in locals because the test below overwrites the members they come
// from.
bool PlacementSearch::OnSiteObjectCandidate( uint32_t slot, void *userData ) {
	PlacementSearch *s = static_cast<PlacementSearch *>( userData );
	PlacementObject	 o;
	if ( g_PlacementSearchServices.getObject == nullptr || !g_PlacementSearchServices.getObject( slot, PLACEMENT_OBJECT_BUILDING, o ) ) {
		return true;
	}
	const PlacementRequest &request = *s->activeRequest;
	const int32_t			type = s->siteType;
	if ( !IsFreeSiteObject( o, type, request ) ) {
		return true;
	}
	float a;
	if ( s->TestCandidate( o.position, request, a ) ) {
		s->siteFound = true;
		s->sitePosition = o.position;
		s->siteAngle = a;
		return false;
	}
	// the test ran queries of its own
	s->activeRequest = &request;
	s->siteType = type;
	return true;
}

/*
===============================================================================

	Blocked-cell map

===============================================================================
*/

void PlacementSearch::MarkCurrentCell() { blockedCells.SetBit( currentCell, true ); }

// Shows which cells under the footprint are at fault, where CheckPlacement gives one answer for
// the whole. Cells outside the footprint stay clear, and a rule that concerns the whole building
// sets the entire map.
void PlacementSearch::MarkBlockedCells( const PlacementRequest &request ) {
	if ( !IsFiniteRequest( request ) ) {
		// A request that is not finite leaves the previous map unchanged, while a footprint out of
		// bounds marks everything.
		return;
	}
	blockedCells.ClearAll();
	activeRequest = &request;
	float minX, maxX, minY, maxY;
	if ( !ComputeFootprint( request, minX, maxX, minY, maxY ) ) {
		blockedCells.SetAll();
		return;
	}
	if ( request.needsOwnBuildingNearby && !IsNearOwnBuilding( footprint, owner ) ) {
		blockedCells.SetAll();
		return;
	}
	if ( request.siteObjectType != -1 && !HasFreeSiteObjectAt( request.siteObjectType, request.position.x, request.position.y, request ) ) {
		blockedCells.SetAll();
		return;
	}
	activeRequest = &request;

	PlacementTerrain t;
	GetTerrain( t );
	const float	  c = t.cellsPerUnit;
	const float	  cs = t.cellSize;
	const int32_t side = mapSide;
	const int32_t x0 = static_cast<int32_t>( minX * c );
	const int32_t x1 = static_cast<int32_t>( maxX * c );
	const int32_t y0 = static_cast<int32_t>( minY * c );
	const int32_t y1 = static_cast<int32_t>( maxY * c );
	Q_OrientedBox cellBox( Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( cs / 2.0f, cs / 2.0f, CELL_BOX_HALF_HEIGHT ) );

	localView = true;
	// Rows and columns past the map's side are left out: the map has no room for them.
	const int32_t lastRow = y1 - y0 < side ? y1 : y0 + side - 1;
	const int32_t lastColumn = x1 - x0 < side ? x1 : x0 + side - 1;
	for ( int32_t i = y0; i <= lastRow; i++ ) {
		for ( int32_t j = x0; j <= lastColumn; j++ ) {
			const float wx = static_cast<float>( j ) * cs + cs / 2.0f;
			const float wy = static_cast<float>( i ) * cs + cs / 2.0f;
			// Cells are counted from the rectangle's first row and column, which become originRow
			// and originColumn at the end. With a side of 100, the cell one row down and two
			// columns in has index 102.
			currentCell = static_cast<uint32_t>( ( i - y0 ) * side + ( j - x0 ) );
			probeX = wx;
			probeY = wy;
			if ( !IsCellCentreInFootprint( wx, wy ) ) {
				continue;
			}
			if ( TestCellRules( j, i, wx, wy, request ) != CELL_FREE ) {
				MarkCurrentCell();
				continue;
			}
			// Edge cells are cut to the footprint's rectangle. With cells of 0.5 and minX = 3.2,
			// column 6 is queried from 3.2 and not from 3.0. The rectangle only narrows the query;
			// the callbacks decide by the cell's centre in probeX and probeY.
			const float cellRect[4] = { j == x0 ? minX : static_cast<float>( j ) * cs, i == y0 ? minY : static_cast<float>( i ) * cs,
										j == x1 ? maxX : static_cast<float>( j ) * cs + cs,
										i == y1 ? maxY : static_cast<float>( i ) * cs + cs };
			const struct {
				int32_t			  index;
				ProximityCallback callback;
			} queries[] = { { PLACEMENT_INDEX_BUILDINGS, OnSeenBuildingCellOverlap },
							{ PLACEMENT_INDEX_REMEMBERED_BUILDINGS, OnVisualBuildingCellOverlap },
							{ PLACEMENT_INDEX_OBJECTS, OnObjectCellOverlap },
							{ PLACEMENT_INDEX_OBJECTS + 1, OnObjectCellOverlap },
							{ PLACEMENT_INDEX_OBJECTS + 2, OnObjectCellOverlap },
							{ PLACEMENT_INDEX_UNITS, OnUnitCellOverlap } };
			for ( const auto &q : queries ) {
				// One obstacle is enough, so the remaining queries are skipped as soon as the cell
				// is marked.
				if ( blockedCells.GetBit( currentCell ) ) {
					break;
				}
				Query( q.index, q.callback, cellRect );
			}
			if ( !blockedCells.GetBit( currentCell ) ) {
				cellBox.center.Set( wx, wy, 0.0f );
				// Left until last and skipped for marked cells, since it runs up to three queries
				// of its own. The box is the cell and not the building, so only the part of the
				// footprint inside a zone is marked.
				if ( IsInObjectExclusionZone( cellBox, request ) ) {
					MarkCurrentCell();
				}
			}
		}
	}
	localView = false;
	originColumn = static_cast<uint32_t>( x0 );
	originRow = static_cast<uint32_t>( y0 );
}

bool PlacementSearch::OnSeenBuildingCellOverlap( uint32_t slot, void *userData ) {
	PlacementSearch	 *s = static_cast<PlacementSearch *>( userData );
	PlacementBuilding b;
	if ( g_PlacementSearchServices.getBuilding != nullptr && g_PlacementSearchServices.getBuilding( slot, b ) && b.hasImage &&
		 b.imageSeen && b.imageBox.ContainsPoint2D( s->probeX, s->probeY, 0.0f, false ) ) {
		s->MarkCurrentCell();
	}
	return true;
}

bool PlacementSearch::OnVisualBuildingCellOverlap( uint32_t slot, void *userData ) {
	PlacementSearch			   *s = static_cast<PlacementSearch *>( userData );
	PlacementRememberedBuilding v;
	if ( g_PlacementSearchServices.getRememberedBuilding != nullptr && g_PlacementSearchServices.getRememberedBuilding( slot, v ) &&
		 v.owner != NEUTRAL_PLAYER && v.box.ContainsPoint2D( s->probeX, s->probeY, 0.0f, false ) ) {
		s->MarkCurrentCell();
	}
	return true;
}

bool PlacementSearch::OnObjectCellOverlap( uint32_t slot, void *userData ) {
	PlacementSearch *s = static_cast<PlacementSearch *>( userData );
	PlacementObject	 o;
	if ( g_PlacementSearchServices.getObject != nullptr && g_PlacementSearchServices.getObject( slot, PLACEMENT_OBJECT_BOXES, o ) && !o.noCollision &&
		 o.cellBox.ContainsPoint2D( s->probeX, s->probeY, 0.0f, false ) ) {
		s->MarkCurrentCell();
	}
	return true;
}

bool PlacementSearch::OnUnitCellOverlap( uint32_t slot, void *userData ) {
	PlacementSearch		 *s = static_cast<PlacementSearch *>( userData );
	PlacementUnitObstacle u;
	if ( s->IsUnitObstacle( slot, true, u ) && u.box.ContainsPoint2D( s->probeX, s->probeY, 0.0f, false ) ) {
		s->MarkCurrentCell();
	}
	return true;
}

/*
===============================================================================

	Searches of the player slots and their callers

===============================================================================
*/

static PlacementSearch *s_PlacementSearches[PLACEMENT_SLOTS];

void CreatePlacementSearch( int32_t slot ) {
	if ( slot < 0 || slot >= PLACEMENT_SLOTS ) {
		return;
	}
	// Replaces an existing search, so a pointer from an earlier GetPlacementSearch for this slot
	// must not be used afterwards. The slot number also becomes the owner whose buildings and
	// allies count.
	delete s_PlacementSearches[slot];
	s_PlacementSearches[slot] = new PlacementSearch( slot );
}

void DestroyPlacementSearches() {
	for ( PlacementSearch *&s : s_PlacementSearches ) {
		delete s;
		// Cleared so that GetPlacementSearch gives null from here on and a second call has nothing
		// left to delete.
		s = nullptr;
	}
}

PlacementSearch *GetPlacementSearch( int32_t slot ) {
	return slot >= 0 && slot < PLACEMENT_SLOTS ? s_PlacementSearches[slot] : nullptr;
}

// Tries the given spot first, then a search within 2 units that starts toward the previous
// preview. The request is a copy, so its position, angle and flags can be changed here without
// effect on the caller's. When true is returned, the last test has emptied the map.
bool UpdatePlacementPreview( int32_t slot, PlacementRequest request, const Q_Vector &previousPreview, Q_Vector &position,
							 float &angle ) {
	PlacementSearch *search = GetPlacementSearch( slot );
	if ( search == nullptr ) {
		return false;
	}
	request.position = position;
	request.angle = angle;
	request.asSeenByLocalPlayer = 1;
	request.facesPoint = 0;
	request.enableLandFallback = request.enableProximityFallback = request.stopAtFallback = 0;
	if ( search->CheckPlacement( request ) ) {
		return true;
	}
	Q_Vector p = previousPreview;
	float	 a = angle;
	if ( search->FindPlacement( p, a, request, 2.0f, 0.4f, 0.05f ) ) {
		p.z = g_PlacementSearchServices.getTerrainHeight != nullptr ? g_PlacementSearchServices.getTerrainHeight( p.x, p.y ) : 0.0f;
		position = p;
		angle = a;
		request.position = p;
		request.angle = a;
		// Tested once more because the height was replaced after the search, and so that the map
		// and the footprint belong to the spot that is returned.
		if ( search->CheckPlacement( request ) ) {
			return true;
		}
	}
	// Has to come last, since a test would clear the map. If the second test failed, the request
	// already holds the found spot, so the map matches the position handed back.
	search->MarkBlockedCells( request );
	return false;
}

// Every half extent the larger horizontal one plus 0.5.
static void MakeSquareFootprint( PlacementRequest &request ) {
	const Q_Vector &e = request.footprint.extents;
	// Computed before the Set below, because e refers to the extents being overwritten. Half
	// extents of 1.5, 2 and 3 become 2.5 each.
	const float		h = ( e.x > e.y ? e.x : e.y ) + 0.5f;
	request.footprint.extents.Set( h, h, h );
}

// Searches close by first and out to 50 units only if that gave neither a spot nor a land
// fallback. The point in direction only sets where the circles begin. Where just the corrupted
// land was missing, the fallback spot is returned as a success, so true does not promise corrupted
// land.
bool PlaceFirstStartBuilding( int32_t slot, PlacementRequest request, const Q_Vector &direction, const Q_Vector &facePoint,
							  Q_Vector &position, float &angle ) {
	PlacementSearch *search = GetPlacementSearch( slot );
	if ( search == nullptr ) {
		return false;
	}
	MakeSquareFootprint( request );
	request.asSeenByLocalPlayer = 0;
	request.facesPoint = 1;
	request.facePoint = facePoint;
	request.enableLandFallback = 1;
	request.enableProximityFallback = 0;
	request.stopAtFallback = 1;
	Q_Vector p = direction;
	float	 a = request.angle;
	bool	 found = search->FindPlacement( p, a, request, 2.0f, 0.4f, 0.05f );
	if ( !found && !search->landFallback.found ) {
		p = direction;
		found = search->FindPlacement( p, a, request, 50.0f, 0.5f, 0.05f );
	}
	if ( found ) {
		position = p;
		angle = a;
		return true;
	}
	if ( search->landFallback.found ) {
		position = search->landFallback.position;
		angle = search->landFallback.angle;
		return true;
	}
	return false;
}

bool PlaceExtraStartBuilding( int32_t slot, PlacementRequest request, float s, Q_Vector &position, float &angle ) {
	PlacementSearch *search = GetPlacementSearch( slot );
	if ( search == nullptr || !std::isfinite( s ) ) {
		return false;
	}
	MakeSquareFootprint( request );
	request.asSeenByLocalPlayer = 0;
	request.needsCorruptedLand = request.needsOwnBuildingNearby = 0;
	request.siteObjectType = -1;
	request.facesPoint = 0;
	request.enableLandFallback = request.enableProximityFallback = request.stopAtFallback = 0;
	// SearchCirclesFrom is called without FindPlacement, which would otherwise copy this flag from
	// the request.
	search->stopAtFallback = 0;
	// With s = 4 and half extents squared up to 2, the circles begin at about 5.41 and stay below
	// 14, in steps of 0.25. A larger s raises the start and lowers the limit: at s = 12 the limit
	// is 10, so no circle is tried and the result is false.
	const float startRadius = s + request.footprint.extents.x / 1.4142135f;
	// The search takes its first direction from this point, so it begins on the side toward the
	// world origin.
	Q_Vector	p( 0.0f, 0.0f, 0.0f );
	float		a = request.angle;
	if ( search->SearchCirclesFrom( p, a, request, startRadius, 16.0f - s / 2.0f, 0.25f ) ) {
		position = p;
		angle = a;
		return true;
	}
	return false;
}

bool CheckConstructionSite( int32_t slot, PlacementRequest request ) {
	PlacementSearch *search = GetPlacementSearch( slot );
	if ( search == nullptr ) {
		return false;
	}
	// Uses the real buildings and not the local player's view of them, so a spot that the preview
	// accepted can still be refused here.
	request.asSeenByLocalPlayer = 0;
	request.facesPoint = 0;
	request.enableLandFallback = request.enableProximityFallback = request.stopAtFallback = 0;
	return search->CheckPlacement( request );
}
