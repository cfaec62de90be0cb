#include "main/StartingUnitsBindings.h"

#include <cmath>

#include "app/AppStartup.h"
#include "app/GameInitialize.h"
#include "app/StartingUnits.h"
#include "base/Q_Matrix.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/PlacementSearch.h"
#include "database/RulesRecords.h"
#include "pathing/PathManager.h"
#include "pathing/PlacementQueries.h"
#include "terrain/Q_Terrain.h"
#include "units/UnitManagerClass.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/PlayerManager.h"

/*
===============================================================================

	The skirmish start over the running game

	The level's resource objects are the live map objects holding a resource
	(food kind 0, ore every other kind) with their type's initial amount.
	Clear positions are searched as the level spawners search them (any
	surface, no mover), walkability for the walkers' pass value, placements
	by the player's own placement search with the type's request made square
	and its land fallback on. Observers are eliminated; the start buildings
	stand complete. The starting food and ore come from row 0 of the game
	constants: the first set (fields 8 to 13) for match type 2, the second
	(14 to 19) for every other, each set ore for options 2, 1, 0 then food
	for options 2, 1, 0.

===============================================================================
*/

namespace {

constexpr uint32_t CLEAR_FLAGS = 39;
constexpr uint32_t WALKER_PASS_VALUE = 1;

class GameStartWorld : public StartingUnitsWorld {
public:
	void GetResourceObjects( std::vector<ResourceObjectInfo> &objects ) override {
		objects.clear();
		for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr; o = g_ObjectManager.GetNext( o ) ) {
			const ObjectTypeValues *t = o->GetTypeValues();
			if ( t == nullptr || t->resourceKind == -1 || o->IsDead() ) {
				continue;
			}
			objects.push_back( { o->GetHandle(), o->position, t->resourceKind, t->initialResource } );
		}
	}
	bool IsWalkable( const Q_Vector &position ) override {
		return g_PathManager != nullptr && g_PathManager->IsPositionWalkable( position, WALKER_PASS_VALUE );
	}
	bool FindClearPosition( const Q_Vector &around, float minRadius, float maxRadius, Q_Vector &found ) override {
		return FindClearPositionWithFilter( around, minRadius, found, maxRadius, 0, -1, CLEAR_FLAGS, false, true, nullptr );
	}
	float	 GetTerrainHeight( float x, float y ) override { return g_LevelTerrain != nullptr ? g_LevelTerrain->GetHeightAt( x, y ) : 0.0f; }
	Q_Vector GetStartPosition( int32_t slot ) override {
		const Player *p = g_PlayerManager.GetPlayer( slot );
		return p != nullptr ? p->startPosition : Q_Vector( 0.0f, 0.0f, 0.0f, 1.0f );
	}
	void DefeatPlayer( int32_t slot ) override { g_PlayerManager.EliminatePlayer( slot ); }
	void SetFoodAndOre( int32_t slot, int32_t food, int32_t ore ) override {
		if ( Player *p = g_PlayerManager.GetPlayer( slot ) ) {
			p->SetFood( food > 0 ? static_cast<uint32_t>( food ) : 0u );
			p->SetOre( ore > 0 ? static_cast<uint32_t>( ore ) : 0u );
		}
	}
	void GetStartingResources( int32_t set, int32_t option, int32_t &food, int32_t &ore ) override {
		food = 0;
		ore = 0;
		const GameConstantsRecord *c = g_GameConstants;
		if ( c == nullptr || option < 0 || option > 2 ) {
			return;
		}
		const int32_t ores[2][3] = { { c->field16, c->field15, c->field14 }, { c->field10, c->field9, c->field8 } };
		const int32_t foods[2][3] = { { c->field19, c->field18, c->field17 }, { c->field13, c->field12, c->field11 } };
		const int32_t s = set == 1 ? 1 : 0;
		food = foods[s][option];
		ore = ores[s][option];
	}
	void CreateUnit( int32_t slot, int32_t unitType, const Q_Vector &position ) override {
		Q_Matrix at;
		at.SetTranslationXYZ( position.x, position.y, position.z );
		g_UnitManager.CreateUnit( unitType, slot, at, 1.0f, -1, true );
	}
	bool FindPlacement( int32_t slot, int32_t buildingType, const Q_Vector &target, float radius, float step, float minimum,
						Q_Vector &spot, bool &hasFallback, Q_Vector &fallback ) override {
		hasFallback = false;
		PlacementSearch *search = GetPlacementSearch( slot );
		PlacementRequest request;
		if ( search == nullptr || !MakeBuildingPlacementRequest( buildingType, target, 0.0f, request ) ) {
			return false;
		}
		const Q_Vector &e = request.footprint.extents;
		const float		h = ( e.x > e.y ? e.x : e.y ) + 0.5f;
		request.footprint.extents.Set( h, h, h );
		request.asSeenByLocalPlayer = 0;
		request.enableLandFallback = 1;
		request.enableProximityFallback = 0;
		request.stopAtFallback = 1;
		search->landFallback.found = 0;
		// the circles turn from the direction of the player's start (any direction when the start is the target)
		Q_Vector p = GetStartPosition( slot );
		if ( std::fabs( p.x - target.x ) < 0.01f && std::fabs( p.y - target.y ) < 0.01f ) {
			p.x = target.x + 1.0f;
			p.y = target.y;
		}
		p.z = target.z;
		float	   angle = 0.0f;
		const bool found = search->FindPlacement( p, angle, request, radius, step, minimum );
		if ( search->landFallback.found ) {
			hasFallback = true;
			fallback = search->landFallback.position;
			fallback.z = GetTerrainHeight( fallback.x, fallback.y );
		}
		if ( found ) {
			spot = p;
		}
		return found;
	}
	void CreateStartBuilding( int32_t slot, int32_t buildingType, const Q_Vector &position ) override {
		const Building *b = g_BuildingManager.CreateBuilding( buildingType, slot, position, Q_Quaternion(), Building::STATE_COMPLETE );
		if ( b != nullptr && b->GetTypeRecord() != nullptr && BuildingTypeValue::HasStartWarpost( *b->GetTypeRecord() ) ) {
			PlaceStartWarpost( slot, *b );
		}
	}
	// The warpost beside a start building: the nearest spot from the two footprints' reach outwards in steps of
	// 0.25, its land corrupted as a placed warpost's is.
	void PlaceStartWarpost( int32_t slot, const Building &start ) {
		PlacementRequest own, warpost;
		if ( !MakeBuildingPlacementRequest( start.GetType(), start.position, 0.0f, own ) ||
			 !MakeBuildingPlacementRequest( WARPOST_TYPE, start.position, 0.0f, warpost ) ) {
			return;
		}
		const Q_Vector &a = own.footprint.extents, &b = warpost.footprint.extents;
		const float		reach = ( a.x > a.y ? a.x : a.y ) + ( b.x > b.y ? b.x : b.y ) + 1.0f;
		Q_Vector		spot, fallback;
		bool			hasFallback = false;
		if ( !FindPlacement( slot, WARPOST_TYPE, start.position, reach, 0.25f, 0.05f, spot, hasFallback, fallback ) ) {
			if ( !hasFallback ) {
				return;
			}
			spot = fallback;
		}
		spot.z = GetTerrainHeight( spot.x, spot.y );
		Building *w = g_BuildingManager.CreateBuilding( WARPOST_TYPE, slot, spot, Q_Quaternion(), Building::STATE_COMPLETE );
		if ( w != nullptr && g_BuildingServices.startCorruption != nullptr ) {
			g_BuildingServices.startCorruption( w );
		}
	}
	static constexpr int32_t WARPOST_TYPE = 1;
};

GameStartWorld s_StartWorld;

} // namespace

void BindStartingUnits() {
	g_GameInitServices.startingUnits = [] { GameInit_StartingUnits( s_StartWorld ); };
}

void UnbindStartingUnits() {
	g_GameInitServices.startingUnits = nullptr;
}
