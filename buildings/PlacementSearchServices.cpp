/*
 * Answers the placement search's questions from live game state. Each static function reads a
 * manager, grid or graph when it is called, and InstallPlacementSearchServices puts them in the
 * g_PlacementSearchServices table, through which the search reaches them. The look-ups by slot
 * copy what they find into a plain struct and return false for an empty or released slot, so the
 * result must be tested before the struct is read. MakeBuildingPlacementRequest is not in the
 * table: it builds a request from a building type's row and model.
 */
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/PlacementSearch.h"
#include "buildings/VisualBuilding.h"
#include "buildings/VisualBuildingManager.h"
#include "database/DatLoader.h"
#include "database/NamedRecords.h"
#include "world/WorldModel.h"
#include "pathing/NavGraph.h"
#include "pathing/PathingLevel.h"
#include "pathing/data/BitGrid.h"
#include "terrain/CorruptionSystem.h"
#include "terrain/Q_Terrain.h"
#include "units/Unit.h"
#include "units/UnitCombatInternal.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/PlayerManager.h"

/*
===============================================================================

	Placement search entries the game fills from its own state

	The level terrain, the building grid, water, corruption, the walker
	graph's nodes, players and the fog's unit sight, the building pool with
	the local player's images of it, map objects, units and the remembered
	buildings.

	A map object type's no-collision flag is column 45 of its row (table 33):
	not 0, the object never blocks a building; its exclusion radius is the
	radius value the object manager keeps the largest of.

===============================================================================
*/

static constexpr int32_t BUILDING_CATEGORY = 1;
static constexpr int32_t WALKER_CATEGORY = 0;
// Point kinds are asked for with index 0 throughout, so only the first point of a kind counts.
static constexpr int32_t FOOTPRINT_POINT = 6;
static constexpr int32_t BOUNDING_POINT = 0;
static constexpr int32_t UNIT_GENERATOR_TABLE = 27;
static constexpr int32_t OBJECT_TYPE_TABLE = 33;

static bool LevelTerrain( PlacementTerrain &t ) {
	const Q_Terrain *terrain = g_LevelTerrain;
	// Without a terrain the out struct is left untouched, so a freshly made one still holds width
	// and depth 0.
	if ( terrain == nullptr ) {
		return false;
	}
	t.width = terrain->GetWorldWidth();
	t.depth = terrain->GetWorldHeight();
	t.cellSize = terrain->GetCellSize();
	t.cellsPerUnit = terrain->GetInverseCellSize();
	return true;
}

// With no grid this answers false for every cell, the opposite of a null table entry, which stands
// for every cell being allowed. The sign tests must come before the casts: column -1 would turn
// into 4294967295.
static bool LevelBuildingCell( int32_t column, int32_t row ) {
	const BitGrid *grid = GetPathingGrid( BUILDING_CATEGORY );
	return grid != nullptr && column >= 0 && row >= 0 && grid->TestBit( static_cast<uint32_t>( column ), static_cast<uint32_t>( row ) );
}

static float LevelWaterDepth( float x, float y ) { return g_Level.GetWaterDepth( x, y ); }

// Bit 1 of the cell's corruption word: the cell lies in a corrupted area.
static bool LevelCellCorrupted( int32_t column, int32_t row ) {
	return column >= 0 && row >= 0 && g_CorruptionSystem.IsInitialised() &&
		   g_CorruptionSystem.IsInCorruptionAreaAt( static_cast<uint32_t>( column ), static_cast<uint32_t>( row ) );
}

// The walker graph's node at a point; a closed node (a roadblock) is dynamically blocked.
static int32_t WalkerNode( float x, float y, uint32_t &id, uint32_t &dynamicBlock ) {
	// Three answers: -1 when there is no built graph, 0 when the graph has no node at the point, 1
	// when it has. id and dynamicBlock are written only with 1.
	const NavGraph *graph = g_NavGraphs[WALKER_CATEGORY];
	if ( graph == nullptr || !graph->IsBuilt() ) {
		return -1;
	}
	const NavNode *node = graph->GetNodeAt( x, y );
	if ( node == nullptr ) {
		return 0;
	}
	// Only the low 16 bits of the id are kept, so 0x12345 would be reported as 0x2345.
	id = static_cast<uint32_t>( node->id ) & 0xFFFFu;
	dynamicBlock = static_cast<uint32_t>( node->closed );
	return 1;
}

// Live means only that the slot is in range and not released. Death is not tested here, which is
// why PoolUnit reports it in a field of its own. The range test has to precede GetUnit, whose
// result is used without a null test.
static const Unit *LiveUnit( uint32_t slot ) {
	if ( !g_UnitManager.IsInitialised() || slot >= UnitManagerClass::NUM_UNITS ) {
		return nullptr;
	}
	const Unit *u = g_UnitManager.GetUnit( slot );
	return u->IsReleased() ? nullptr : u;
}

// A player sees its own units that are not hidden, and the others where its fog is open.
static bool UnitVisibleTo( uint32_t unitSlot, int32_t player ) {
	const Unit *u = LiveUnit( unitSlot );
	return u != nullptr && IsUnitVisibleTo( player, *u );
}

// The type's ambient kind serves as a row number in table 27; the unit counts as a spawner kind
// when that row exists.
static bool HasSpawnerKind( const Unit &u ) {
	const UnitTypeRecord *type = u.GetTypeRecord();
	return type != nullptr &&
		   DbRowChecked<UnitGeneratorTypeRecord>( UNIT_GENERATOR_TABLE, UnitTypeValue::AmbientKind( *type ) ) != nullptr;
}

// The first kind-0 point's half extents at the unit's position and orientation.
static bool PoolUnit( uint32_t slot, PlacementUnitObstacle &out ) {
	const Unit *u = LiveUnit( slot );
	if ( u == nullptr ) {
		return false;
	}
	WorldModelPoint point;
	// Zero extents are the answer for a unit without a model or bounding point: it is still
	// reported, with its box shrunk to its position. The point's own centre is not used, so the
	// box is always centred on the unit.
	Q_Vector		extents( 0.0f, 0.0f, 0.0f );
	if ( u->GetModel() != nullptr && u->GetModel()->GetAttachmentPoint( BOUNDING_POINT, 0, point ) ) {
		extents = point.halfExtents;
	}
	out.box.SetCenterExtents( u->position, extents );
	out.box.SetOrientation( u->orientation );
	out.owner = u->GetPlayer();
	out.deadOrIncapacitated = u->IsDeadOrIncapacitated();
	out.canMove = u->CanMove();
	out.levelSpawnerKind = HasSpawnerKind( *u );
	return true;
}

static float LargestExclusionRadius() { return g_ObjectManager.IsInitialised() ? g_ObjectManager.GetLargestRadius() : 0.0f; }

// A type without a row counts as having collision.
static bool ObjectTypeHasNoCollision( int32_t type ) {
	const ObjectTypeRecord *row = DbRowChecked<ObjectTypeRecord>( OBJECT_TYPE_TABLE, type );
	return row != nullptr && row->field45 != 0;
}

// The building standing on a map object, null when none.
static const Building *BuildingOn( const Object *o ) {
	if ( !g_BuildingManager.IsInitialised() ) {
		return nullptr;
	}
	Q_List<Building>::Node *it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
		if ( b->GetLinkedObject() == o ) {
			return b;
		}
	}
	return nullptr;
}

static bool PoolObject( uint32_t slot, uint32_t parts, PlacementObject &out ) {
	const Object *o = g_ObjectManager.IsInitialised() ? g_ObjectManager.GetObjectAt( slot ) : nullptr;
	if ( o == nullptr || o->IsReleased() ) {
		return false;
	}
	// parts is a bit mask: 1 asks for the boxes, 2 for the building, 3 for both. Fields of a part
	// not asked for keep whatever the caller's struct held.
	if ( ( parts & PLACEMENT_OBJECT_BOXES ) != 0 ) {
		if ( !o->GetAttachmentBox( FOOTPRINT_POINT, 0, out.box ) ) {
			out.box.Clear(); // no collision model: an empty box
		}
		// Each box is cleared on its own, so an object may have one and lack the other, and a
		// reused struct can't carry over the last object's box.
		if ( !o->GetAttachmentBox( BOUNDING_POINT, 0, out.cellBox ) ) {
			out.cellBox.Clear();
		}
	}
	out.position = o->position;
	out.type = o->GetType();
	out.dead = o->IsDead();
	out.noCollision = ObjectTypeHasNoCollision( out.type );
	out.exclusionRadius = o->GetTypeValues() != nullptr ? o->GetTypeValues()->radiusValue : 0.0f;
	if ( ( parts & PLACEMENT_OBJECT_BUILDING ) != 0 ) {
		const Building *b = BuildingOn( o );
		out.carriesBuilding = b != nullptr;
		// read only in the mouse's local mode
		const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
		// The local player's own building is visible whatever the fog says, and without an
		// initialised fog every building is. The fog is asked at the building's position, not the
		// object's.
		out.buildingVisibleToLocal = b != nullptr && ( b->GetOwner() == local || !g_FogOfWar.IsInitialised() ||
													   g_FogOfWar.IsPointVisible( local, b->position.x, b->position.y ) );
	}
	return true;
}

// A remembered building: an image in the remembered index under its pool slot.
static bool RememberedBuilding( uint32_t slot, PlacementRememberedBuilding &out ) {
	const VisualBuilding *v = g_VisualBuildingManager.GetBySlot( slot );
	if ( v == nullptr || v->IsReleased() || !v->GetFootprintWorldBox( out.box ) ) {
		return false;
	}
	out.owner = v->GetOwner();
	return true;
}

static float LevelHeight( float x, float y ) { return g_LevelTerrain != nullptr ? g_LevelTerrain->GetHeightAt( x, y ) : 0.0f; }

static bool	   PlayerIsComputer( int32_t slot ) { return g_PlayerManager.IsComputerPlayer( slot ); }
static bool	   PlayersAreAllies( int32_t a, int32_t b ) { return g_PlayerManager.AreAllies( a, b ); }
static int32_t LocalPlayer() { return g_PlayerManager.GetLocalPlayerSlot(); }

static float LargestBuildRadius() { return g_BuildingManager.IsInitialised() ? g_BuildingManager.GetLargestBuildingRadius() : 0.0f; }

static bool PoolBuilding( uint32_t slot, PlacementBuilding &out ) {
	if ( !g_BuildingManager.IsInitialised() || slot >= BuildingManager::POOL_SIZE ) {
		return false;
	}
	const Building *b = g_BuildingManager.GetBuilding( slot );
	// A building without a footprint point is reported as an empty slot. A dead one is still
	// reported, with its flag set.
	if ( b == nullptr || b->IsReleased() || b->GetHandle().IsNone() ||
		 !b->GetAttachmentPointWorldTransform( Building::POINT_FOOTPRINT, 0, out.box ) ) {
		return false;
	}
	out.position = b->position;
	out.owner = b->GetOwner();
	out.dead = b->IsDead();
	out.underConstruction = b->IsUnderConstruction();
	out.buildRadius = b->GetTypeRecord() != nullptr ? BuildingTypeValue::BuildRadius( *b->GetTypeRecord() ) : 0.0f;
	// the local player's picture of it: read only in the mouse's local mode
	const VisualBuilding *image = b->visualBuilding;
	// hasImage needs both an image and a footprint box for it, so imageBox has meaning only when
	// it is true. It also guards the next line against a null image.
	out.hasImage = image != nullptr && image->GetFootprintWorldBox( out.imageBox );
	out.imageSeen = out.hasImage && image->IsSeen();
	return true;
}

bool MakeBuildingPlacementRequest( int32_t type, const Q_Vector &position, float angle, PlacementRequest &out ) {
	const BuildingTypeRecord *row = BuildingTypeRow( type );
	if ( row == nullptr || g_WorldModelServices.createModel == nullptr ) {
		return false;
	}
	const int32_t resource = BuildingTypeValue::ModelResource( *row );
	WorldModel	 *model = g_WorldModelServices.createModel( resource );
	if ( model == nullptr ) {
		return false;
	}
	WorldModelPoint point;
	const bool		found = model->GetAttachmentPoint( FOOTPRINT_POINT, 0, point );
	// The model is created only to read one point. Releasing it before found is tested covers both
	// outcomes, and point is a local that outlives it.
	if ( g_WorldModelServices.releaseModel != nullptr ) {
		g_WorldModelServices.releaseModel( model );
	}
	if ( !found ) {
		return false;
	}
	const ModelRecord *m = DatLoader::GetModelRecord( resource );
	const Q_Vector	   s = m != nullptr ? Q_Vector( m->value3, m->value4, m->value5 ) : Q_Vector( 1.0f, 1.0f, 1.0f );
	// Starting from a default request turns off the fallbacks, the face point and the local
	// player's view; a caller that wants them sets them after this call.
	out = PlacementRequest();
	out.position = position;
	out.angle = angle;
	// Centre and half extents are scaled alike, per axis: centre 1.0 and half extent 2.0 at scale
	// 1.5 become 1.5 and 3.0, spanning -1.5 to 4.5. The box stays in the building frame, with
	// position and angle kept apart.
	out.footprint = Q_OrientedBox( Q_Vector( point.centre.x * s.x, point.centre.y * s.y, point.centre.z * s.z ),
								   Q_Vector( point.halfExtents.x * s.x, point.halfExtents.y * s.y, point.halfExtents.z * s.z ) );
	out.needsCorruptedLand = WorkerValues::NeedsCorruptedLand( *row ) ? 1 : 0;
	out.needsOwnBuildingNearby = WorkerValues::NeedsOwnBuildingNearby( *row ) ? 1 : 0;
	out.siteObjectType = WorkerValues::SiteObjectType( *row );
	return true;
}

// Stores function pointers only and reads no level state.
void InstallPlacementSearchServices() {
	PlacementSearchServices &s = g_PlacementSearchServices;
	InstallPlacementIndexQueries();
	s.getTerrain = LevelTerrain;
	s.isBuildingCell = LevelBuildingCell;
	s.getWaterDepth = LevelWaterDepth;
	s.isCellCorrupted = LevelCellCorrupted;
	s.getWalkerNode = WalkerNode;
	s.getTerrainHeight = LevelHeight;
	s.isComputer = PlayerIsComputer;
	s.areAllies = PlayersAreAllies;
	s.getLocalPlayer = LocalPlayer;
	s.isUnitVisible = UnitVisibleTo;
	s.getLargestBuildRadius = LargestBuildRadius;
	s.getLargestExclusionRadius = LargestExclusionRadius;
	s.getBuilding = PoolBuilding;
	s.getObject = PoolObject;
	s.getUnit = PoolUnit;
	s.getRememberedBuilding = RememberedBuilding;
}

// Assigning a fresh table also clears the index queries.
void UninstallPlacementSearchServices() { g_PlacementSearchServices = PlacementSearchServices(); }
