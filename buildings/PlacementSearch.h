#ifndef BUILDINGS_PLACEMENTSEARCH_H
#define BUILDINGS_PLACEMENTSEARCH_H

#include <cstdint>

#include "base/Q_BitArray.h"
#include "base/Q_OrientedBox.h"
#include "base/Q_Vector.h"
#include "world/ProximityIndex.h"

/*
===============================================================================

	Building placement

	Whether a building footprint fits at a position and angle, the searches
	for a nearby spot that fits, and the per-cell picture of what blocks a
	footprint. Every question goes through the PlacementSearch of the
	owner's slot; its scratch (footprint, origin, blocked cells, probe,
	failed) is rewritten by every call and never hashed: the simulation
	reads only the answers (and, for the level loader, the fallbacks).

	With asSeenByLocalPlayer 0 (construct order, level loader, computer
	opponent) only simulation state is read; units count as far as the
	owner sees them. With 1 (the game mouse) buildings, units and site
	objects count as the local player knows them.

	Main thread only.

===============================================================================
*/

struct PlacementRequest {
	Q_Vector	  position;
	float		  angle = 0.0f;
	Q_OrientedBox footprint; // building frame
	uint8_t		  asSeenByLocalPlayer = 0;
	uint8_t		  needsCorruptedLand = 0;
	uint8_t		  needsOwnBuildingNearby = 0;
	int32_t		  siteObjectType = -1;
	uint8_t		  facesPoint = 0;
	Q_Vector	  facePoint = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	uint8_t		  enableLandFallback = 0;
	uint8_t		  enableProximityFallback = 0;
	uint8_t		  stopAtFallback = 0;
};

struct PlacementFallback {
	uint8_t	 enabled = 0;
	uint8_t	 found = 0;
	Q_Vector position = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	float	 angle = 0.0f;
};

// The indexes the tests ask, in the services' numbering.
enum placementIndex_t : int32_t {
	PLACEMENT_INDEX_BUILDINGS = 0,
	PLACEMENT_INDEX_OBJECTS = 1, // three object categories: 1, 2, 3
	PLACEMENT_INDEX_FLAGGED_OBJECTS = 4,
	PLACEMENT_INDEX_UNITS = 5,
	PLACEMENT_INDEX_REMEMBERED_BUILDINGS = 6,
	NUM_PLACEMENT_INDEXES = 7
};

struct PlacementTerrain {
	float width = 0.0f; // x extent
	float depth = 0.0f; // y extent
	float cellsPerUnit = 0.0f;
	float cellSize = 0.0f;
};

// A building in a slot of the building index.
struct PlacementBuilding {
	Q_OrientedBox box; // footprint, world
	Q_Vector	  position;
	int32_t		  owner = -1;
	bool		  dead = false;
	bool		  underConstruction = false;
	float		  buildRadius = 0.0f;
	bool		  hasImage = false; // the local player's picture of it
	bool		  imageSeen = false;
	Q_OrientedBox imageBox;
};

// The parts of a PlacementObject a look-up asks for besides its position, type, dead, noCollision and exclusion
// radius; the others may stay as defaulted.
enum : uint32_t {
	PLACEMENT_OBJECT_BOXES = 1,	   // box and cellBox
	PLACEMENT_OBJECT_BUILDING = 2, // carriesBuilding and buildingVisibleToLocal
};

// A map object in a slot of an object index.
struct PlacementObject {
	Q_OrientedBox box;	   // collision shape (footprint kind), world; empty without a collision model
	Q_OrientedBox cellBox; // bounding kind, world
	Q_Vector	  position;
	int32_t		  type = -1;
	bool		  dead = false;
	bool		  noCollision = false;
	float		  exclusionRadius = 0.0f;
	bool		  carriesBuilding = false;
	bool		  buildingVisibleToLocal = false;
};

struct PlacementUnitObstacle {
	Q_OrientedBox box; // bounding half extents at the unit's position and orientation
	int32_t		  owner = -1;
	bool		  deadOrIncapacitated = false;
	bool		  canMove = false;
	bool		  levelSpawnerKind = false;
};

// A remembered building (an image of a removed building) in its index.
struct PlacementRememberedBuilding {
	Q_OrientedBox box;
	int32_t		  owner = -1;
};

// clang-format off
struct PlacementSearchServices {
	// level (simulation); null terrain: width and depth 0
	bool	( *getTerrain )( PlacementTerrain &out );
	bool	( *isBuildingCell )( int32_t column, int32_t row );		// null: every cell
	float	( *getWaterDepth )( float x, float y );					// null: 0
	bool	( *isCellCorrupted )( int32_t column, int32_t row );		// null: none
	// -1: no walker graph, 0: no node there, 1: node with id and dynamic block
	int32_t	( *getWalkerNode )( float x, float y, uint32_t &id, uint32_t &dynamicBlock );
	float	( *getTerrainHeight )( float x, float y );				// null: 0
	// players (simulation, except the local player)
	bool	( *isComputer )( int32_t slot );
	bool	( *areAllies )( int32_t a, int32_t b );					// null: a == b
	int32_t	( *getLocalPlayer )();									// presentation; null: -1
	bool	( *isUnitVisible )( uint32_t unitSlot, int32_t player );	// null: visible
	// managers' largest radii
	float	( *getLargestBuildRadius )();
	float	( *getLargestExclusionRadius )();
	// index queries; null: nothing reported
	void	( *queryRect )( int32_t index, ProximityCallback callback, void *userData, const float rect[4], bool stop );
	void	( *queryPoint )( int32_t index, ProximityCallback callback, void *userData, float x, float y, bool stop );
	// what is in a slot; false: nothing there
	bool	( *getBuilding )( uint32_t slot, PlacementBuilding &out );
	bool	( *getObject )( uint32_t slot, uint32_t parts, PlacementObject &out );	// parts: PLACEMENT_OBJECT_*
	bool	( *getUnit )( uint32_t slot, PlacementUnitObstacle &out );
	bool	( *getRememberedBuilding )( uint32_t slot, PlacementRememberedBuilding &out );
};
// clang-format on

extern PlacementSearchServices g_PlacementSearchServices;

// The proximity index queries of the game's indexes; the other entries stay as they are.
void InstallPlacementIndexQueries();
// Those queries and the entries the level, the players and the building pool answer.
void InstallPlacementSearchServices();
// Every entry back to null.
void UninstallPlacementSearchServices();

class PlacementSearch {
public:
	static constexpr float MAP_SPAN = 26.0f;

	int32_t			  owner;
	uint8_t			  failed;
	uint32_t		  originColumn;
	uint32_t		  originRow;
	float			  probeX;
	float			  probeY;
	uint32_t		  currentCell;
	Q_OrientedBox	  footprint;
	Q_Vector		  footprintCorners[4]; // the footprint's ground corners, when footprintHasGround
	bool			  footprintHasGround = false;
	int32_t			  mapSide;
	Q_BitArray		  blockedCells;
	PlacementFallback landFallback;
	PlacementFallback proximityFallback;
	uint8_t			  stopAtFallback;

	explicit PlacementSearch( int32_t ownerSlot );
	~PlacementSearch();
	PlacementSearch( const PlacementSearch & ) = delete;
	PlacementSearch &operator=( const PlacementSearch & ) = delete;

	bool CheckPlacement( const PlacementRequest &request );
	void MarkBlockedCells( const PlacementRequest &request );

	bool FindPlacement( Q_Vector &position, float &angle, const PlacementRequest &request, float maxRadius, float step,
						float fineStep );
	bool SearchCircles( Q_Vector &position, float &angle, const PlacementRequest &request, float maxRadius, float step );
	bool SearchCirclesFrom( Q_Vector &position, float &angle, const PlacementRequest &request, float startRadius,
							float maxRadius, float step );
	bool TestCircle( Q_Vector &position, float &angle, const PlacementRequest &request, float radius, float spacing );
	bool PullTowardCentre( Q_Vector &position, float &angle, const PlacementRequest &request, float step, float fineStep );
	bool TestArc( Q_Vector &position, float &angle, const PlacementRequest &request, float arcLength, float fineStep );
	bool FindSiteObject( Q_Vector &position, float &angle, const PlacementRequest &request, float halfSize );

	bool IsCellCentreInFootprint( float x, float y ) const;
	bool IsNearOwnBuilding( const Q_OrientedBox &box, int32_t ownerSlot );
	bool IsInObjectExclusionZone( const Q_OrientedBox &box, const PlacementRequest &request );
	bool HasFreeSiteObjectAt( int32_t type, float x, float y, const PlacementRequest &request );

	// Whether a bit of the map is set; false outside it.
	bool IsCellBlocked( uint32_t index ) const;

	// Obstacle callbacks (user data: the search); true: go on.
	static bool OnBuildingOverlap( uint32_t slot, void *userData );
	static bool OnObjectOverlap( uint32_t slot, void *userData );
	static bool OnUnitOverlap( uint32_t slot, void *userData );
	static bool OnSeenUnitOverlap( uint32_t slot, void *userData );
	static bool OnSeenBuildingOverlap( uint32_t slot, void *userData );
	static bool OnVisualBuildingOverlap( uint32_t slot, void *userData );
	// Rule callbacks; false on a hit.
	static bool OnOwnBuildingRadius( uint32_t slot, void *userData );
	static bool OnObjectExclusion( uint32_t slot, void *userData );
	static bool OnSiteObjectAt( uint32_t slot, void *userData );
	static bool OnSiteObjectCandidate( uint32_t slot, void *userData );
	// Per-cell callbacks of the blocked-cell map.
	static bool OnSeenBuildingCellOverlap( uint32_t slot, void *userData );
	static bool OnVisualBuildingCellOverlap( uint32_t slot, void *userData );
	static bool OnObjectCellOverlap( uint32_t slot, void *userData );
	static bool OnUnitCellOverlap( uint32_t slot, void *userData );

private:
	// Query scratch of the running test.
	const PlacementRequest	 *activeRequest;
	Q_OrientedBox			  queryBox;
	int32_t					  siteType;
	int32_t					  ruleOwner;
	float					  siteX, siteY;
	bool					  ruleHit;
	bool					  localView; // the blocked-cell map: units as the local player sees them
	// Site search: the candidates of one index in its order, then the answer.
	static constexpr uint32_t MAX_SITE_CANDIDATES = 2500;
	uint16_t				  siteCandidates[MAX_SITE_CANDIDATES];
	uint32_t				  siteCandidateCount;
	bool					  siteFound;
	Q_Vector				  sitePosition;
	float					  siteAngle;

	bool		StopConditionHolds() const;
	bool		TestCandidate( const Q_Vector &candidate, const PlacementRequest &request, float &angleOut );
	bool		ComputeFootprint( const PlacementRequest &request, float &minX, float &maxX, float &minY, float &maxY );
	bool		IsUnitObstacle( uint32_t slot, bool seen, PlacementUnitObstacle &unit ) const;
	int32_t		UnitViewer() const;
	void		Query( int32_t index, ProximityCallback callback, const float rect[4] );
	void		MarkCurrentCell();
	static bool CollectSiteCandidate( uint32_t slot, void *userData );
};

// The searches of the player slots (0 .. PLACEMENT_SLOTS - 1), made at player set-up with the terrain present.
static constexpr int32_t PLACEMENT_SLOTS = 10;
void					 CreatePlacementSearch( int32_t slot );
void					 DestroyPlacementSearches();
PlacementSearch			*GetPlacementSearch( int32_t slot ); // null outside the slots or before set-up

// One frame of the game mouse while a building is being placed: the test at the preview, on failure the search
// from the previous preview (2.0, 0.4, 0.05) and the test again at the spot found, and on a final failure the
// blocked-cell map. position and angle are the preview's; true when the building fits there.
bool UpdatePlacementPreview( int32_t slot, PlacementRequest request, const Q_Vector &previousPreview,
							 Q_Vector &position, float &angle );

// The level loader's first building of a player near its start: the footprint made square, facing facePoint,
// the land fallback taken when no search fits. False: the player gets none.
bool PlaceFirstStartBuilding( int32_t slot, PlacementRequest request, const Q_Vector &direction,
							  const Q_Vector &facePoint, Q_Vector &position, float &angle );
// The level loader's extra start building on circles from s + the square's half extent / sqrt( 2 ) below
// 16 - s / 2, from the map origin, with no rules.
bool PlaceExtraStartBuilding( int32_t slot, PlacementRequest request, float s, Q_Vector &position,
							  float &angle );
// A request for a building type at a position and angle: the footprint is the first kind-6 point of the type's
// model (scaled by the model row), the land, own-building and site rules the type row's. False, out untouched,
// when the type has no row, no model or no such point.
bool MakeBuildingPlacementRequest( int32_t type, const Q_Vector &position, float angle, PlacementRequest &out );
// A slot without a search answers false.
// The construct order's test at its site: the owner's view, no face point, no fallbacks.
bool CheckConstructionSite( int32_t slot, PlacementRequest request );

#endif
