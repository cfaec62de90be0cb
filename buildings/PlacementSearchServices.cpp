#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/PlacementSearch.h"
#include "pathing/PathingLevel.h"
#include "pathing/data/BitGrid.h"
#include "terrain/Q_Terrain.h"
#include "world/Level.h"
#include "world/PlayerManager.h"

/*
===============================================================================

	Placement search entries the game fills from its own state

	The level terrain, the building grid, water, players and the building
	pool. Corruption, the walker graph's nodes, the fog's unit sight, map
	objects, units and remembered buildings stay with their subsystems.

===============================================================================
*/

static constexpr int32_t BUILDING_CATEGORY = 1;

static bool LevelTerrain( PlacementTerrain &t ) {
	const Q_Terrain *terrain = g_LevelTerrain;
	if ( terrain == nullptr ) {
		return false;
	}
	t.width = terrain->GetWorldWidth();
	t.depth = terrain->GetWorldHeight();
	t.cellSize = terrain->GetCellSize();
	t.cellsPerUnit = terrain->GetInverseCellSize();
	return true;
}

static bool LevelBuildingCell( int32_t column, int32_t row ) {
	const BitGrid *grid = GetPathingGrid( BUILDING_CATEGORY );
	return grid != nullptr && column >= 0 && row >= 0 && grid->TestBit( static_cast<uint32_t>( column ), static_cast<uint32_t>( row ) );
}

static float LevelWaterDepth( float x, float y ) { return g_Level.GetWaterDepth( x, y ); }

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
	if ( b == nullptr || b->IsReleased() || b->GetHandle().IsNone() ||
		 !b->GetAttachmentPointWorldTransform( Building::POINT_FOOTPRINT, 0, out.box ) ) {
		return false;
	}
	out.position = b->position;
	out.owner = b->GetOwner();
	out.dead = b->IsDead();
	out.underConstruction = b->IsUnderConstruction();
	out.buildRadius = b->GetTypeRecord() != nullptr ? BuildingTypeValue::BuildRadius( *b->GetTypeRecord() ) : 0.0f;
	return true;
}

void InstallPlacementSearchServices() {
	PlacementSearchServices &s = g_PlacementSearchServices;
	InstallPlacementIndexQueries();
	s.getTerrain = LevelTerrain;
	s.isBuildingCell = LevelBuildingCell;
	s.getWaterDepth = LevelWaterDepth;
	s.getTerrainHeight = LevelHeight;
	s.isComputer = PlayerIsComputer;
	s.areAllies = PlayersAreAllies;
	s.getLocalPlayer = LocalPlayer;
	s.getLargestBuildRadius = LargestBuildRadius;
	s.getBuilding = PoolBuilding;
}
