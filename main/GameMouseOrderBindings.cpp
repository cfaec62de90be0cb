#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/AppServices.h"
#include "app/GameClock.h"
#include "app/GameEventQueue.h"
#include "app/GameRandom.h"
#include "app/TurnController.h"
#include "audio/AudioManager.h"
#include "base/Q_BitArray.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingTypeFields.h"
#include "buildings/PlacementSearch.h"
#include "buildings/ProductionRequirements.h"
#include "effects/EffectInstanceManager.h"
#include "hud/GameMouse.h"
#include "hud/GameMouseOrders.h"
#include "hud/ScriptCamera.h"
#include "hud/SelectionManager.h"
#include "main/GameMouseBindings.h"
#include "net/GameCommandQueue.h"
#include "orders/UnitState.h"
#include "pathing/StaticObstacleManager.h"
#include "powers/PowersServices.h"
#include "terrain/Q_Terrain.h"
#include "units/Unit.h"
#include "units/UnitGround.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "units/UnitTypeFields.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"
#include "world/VisualModel.h"

/*
===============================================================================

	The right-click orders' view of the game

	Answers the game mouse's order facts from the managers for one click and
	plays its feedback; the placement services ask the local player's
	placement search. Nothing here changes simulation state: orders leave as
	commands, the placement search's scratch is never hashed and no path
	search runs (the hashed path state stays untouched).

===============================================================================
*/

namespace {

int32_t Local() {
	return g_PlayerManager.GetLocalPlayerSlot();
}

Q_Color ColourOf( int32_t slot ) {
	const Player *p = g_PlayerManager.GetPlayer( slot );
	return p != nullptr ? p->color : Q_Color( 1.0f, 1.0f, 1.0f, 1.0f );
}

float TerrainHeight( float x, float y ) {
	return UnitGroundHeight( x, y );
}

// An obstacle's top under the ray, else the terrain.
bool GroundPoint( const Q_Ray &ray, Q_Vector &out, bool &onObstacle ) {
	onObstacle = false;
	if ( g_StaticObstacleManager.IsInitialised() && g_StaticObstacleManager.PickSurface( ray, out, 0 ) != nullptr ) {
		onObstacle = true;
		return true;
	}
	return g_LevelTerrain != nullptr && g_LevelTerrain->CastRay( ray.origin, ray.direction, out, nullptr );
}

bool IsCaptive( const Unit *u ) {
	const int32_t state = u->GetBehaviourState();
	return state == 12 || state == 13;
}

void DescribeUnit( const Unit *u, int32_t local, const Unit *first, uint32_t count, OrderTargets &t ) {
	if ( u == nullptr ) {
		return;
	}
	t.unit = u->GetObjectHandle().word;
	t.unitAlive = !u->IsDeadOrIncapacitated();
	t.unitOwn = u->GetPlayer() == local;
	t.unitAllied = g_PlayerManager.AreAllies( local, u->GetPlayer() );
	t.unitAttackable = GameMouse::IsAttackableUnit( u, local, count, count == 1 ? first : nullptr );
	t.unitCaptive = t.unitAlive && IsCaptive( u );
	t.unitAimTarget = t.unitAlive && g_PlayerManager.AreEnemies( local, u->GetPlayer() );
	t.unitGearTarget = t.unitAlive;
	t.unitX = u->position.x;
	t.unitY = u->position.y;
	t.unitOwnerColour = ColourOf( u->GetPlayer() );
}

void DescribeBuilding( const Building *b, int32_t local, OrderTargets &t ) {
	if ( b == nullptr ) {
		return;
	}
	const BuildingTypeRecord *type = b->GetTypeRecord();
	t.building = b->GetHandle().word;
	t.buildingDestroyed = b->IsDestroyed();
	t.buildingOwn = b->GetOwner() == local;
	t.buildingAttackable = !b->IsDead() && g_PlayerManager.AreEnemies( local, b->GetOwner() ) &&
						   ( type == nullptr || BuildingTypeValue::IsAttackable( *type ) );
	t.buildingComplete = b->IsComplete();
	t.buildingDamaged = b->IsDamaged();
	t.buildingHarvest = type != nullptr && WorkerValues::IsHarvestBuilding( *type );
	t.buildingMine = type != nullptr && WorkerValues::IsMineBuilding( *type );
	t.buildingDropOff = type != nullptr && WorkerValues::IsDropOff( *type );
	t.buildingResource = t.buildingHarvest || t.buildingMine || t.buildingDropOff;
	t.buildingGarrison = type != nullptr && BuildingTypeValue::TakesGarrison( *type );
	t.buildingUpgrading = b->IsUpgrading();
	t.buildingAimTarget = t.buildingAttackable;
	t.buildingGearTarget = !b->IsDead();
	t.visualX = b->position.x;
	t.visualY = b->position.y;
	t.visualHeight = TerrainHeight( b->position.x, b->position.y );
	t.buildingOwnerColour = ColourOf( b->GetOwner() );
}

void DescribeObject( const Object *o, const Unit *first, OrderTargets &t ) {
	if ( o == nullptr || o->IsDead() ) {
		return;
	}
	t.object = o->GetHandle().word;
	t.objectAttackable = first != nullptr && o->CanBeAttackedBy( first->GetPlayer(), first->GetUnitType() );
	t.objectAttackFlag = t.objectAttackable;
	const int32_t type = o->GetType();
	t.objectSource = o->ContainsResource() || type == 33 || type == 34 || type == 286 || type == 287;
	t.objectHoldsResource = o->ContainsResource() && o->GetContainedResource() > 0.0f;
	t.objectFood = o->IsFoodSource();
	t.objectGearTarget = true;
}

void Describe( const Q_Ray &ray, OrderTargets &t, OrderSelection &s ) {
	const int32_t  local = Local();
	const Unit	  *first = g_SelectionManager.GetFirstSelected();
	const uint32_t count = g_SelectionManager.GetUnitCount();

	t.groundHit = GroundPoint( ray, t.point, t.obstacleUnderPointer );
	t.terrainHeight = TerrainHeight( t.point.x, t.point.y );
	t.pointVisible = t.groundHit && g_FogOfWar.IsPointVisible( local, t.point.x, t.point.y );
	t.pointGearTarget = t.groundHit;
	DescribeUnit( g_UnitManager.FindUnitUnderRay( ray, false ), local, first, count, t );
	DescribeBuilding( g_BuildingManager.PickBuilding( ray, false ), local, t );
	DescribeObject( g_ObjectManager.PickObject( ray, true, false ), first, t );

	s.localSlot = local;
	s.localCount = count;
	if ( first != nullptr ) {
		const UnitTypeRecord *type = first->GetTypeRecord();
		s.firstUnit = true;
		s.firstOwn = first->GetPlayer() == local;
		s.firstType = first->GetUnitType();
		s.firstCarries = first->GetCarriedFood() > 0.0f || first->GetCarriedOre() > 0.0f;
		s.firstMayGarrison = type != nullptr && UnitTypeValue::MayGarrison( *type );
	}
	if ( const Building *b = g_SelectionManager.GetSelectedBuilding() ) {
		const BuildingTypeRecord *type = b->GetTypeRecord();
		s.building = b->GetHandle().word;
		s.buildingOwn = b->GetOwner() == local;
		s.buildingOwnerSlot = b->GetOwner();
		s.hasCatapult = b->GetCatapultController() != nullptr;
		s.canAim = b->HasBoneControllers();
		s.rallyFlag = type != nullptr && BuildingTypeValue::TrainsUnits( *type );
		s.canReachPointer = true; // no path search from the interface
	}
	s.gearHasType = g_GameMouse.GetTargetedGear() >= 0;
	s.spellCastable = g_GameMouse.GetTargetedSpell() >= 0;
}

uint32_t SelectionTypes( int32_t *types, bool *alive, uint32_t capacity ) {
	std::vector<std::pair<int32_t, bool>> all;
	for ( uint32_t i = 0; i < g_SelectionManager.GetUnitCount(); i++ ) {
		const Unit *u = g_SelectionManager.GetUnit( i );
		all.emplace_back( u->GetUnitType(), !u->IsDeadOrIncapacitated() );
	}
	std::stable_sort( all.begin(), all.end(), []( const auto &a, const auto &b ) { return a.first < b.first; } );
	const uint32_t n = std::min<uint32_t>( capacity, static_cast<uint32_t>( all.size() ) );
	for ( uint32_t i = 0; i < n; i++ ) {
		types[i] = all[i].first;
		alive[i] = all[i].second;
	}
	return n;
}

bool WriteGear( int32_t kind, uint32_t m, int32_t gear, uint32_t target, const Q_Vector &p ) {
	GameCommandQueue &q = g_GameCommandQueue;
	const int32_t	  local = Local();
	const uint16_t	  type = static_cast<uint16_t>( gear );
	if ( kind == 4 ) {
		return q.WriteObjectBattleGearAtLocation( ComputeModifierWord( m ), type, p.x, p.y, p.z );
	}
	const Unit *source = g_SelectionManager.GetFirstPlayerUnit( local );
	if ( source == nullptr ) {
		return false;
	}
	Q_BitArray units;
	g_UnitManager.BuildSelectionBits( local, -1, units );
	const int32_t  key = static_cast<int32_t>( g_TurnController.GetTurnNumber() + 1 );
	const uint16_t slot = static_cast<uint16_t>( local );
	const uint32_t from = source->GetObjectHandle().word;
	switch ( kind ) {
		case 0:
			return q.WriteUseBattleGearOnUnit( m, slot, key, from, type, target, units );
		case 1:
			return q.WriteUseBattleGearOnBuilding( m, slot, key, from, type, target, units );
		case 2:
			return q.WriteUseBattleGearOnObject( m, slot, key, type, target, units );
		default:
			return q.WriteUseBattleGearAtLocation( m, slot, key, from, type, p.x, p.y, p.z, units );
	}
}

// ---- placement ----

// The half-transparent model that follows the pointer while placing.
struct Preview {
	VisualModel *model = nullptr;
	Q_Vector	 point = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	float		 angle = 0.0f;
	bool		 valid = false;
};
Preview s_Preview;

void EndPreview() {
	if ( s_Preview.model != nullptr && g_VisualModelServices.releaseModel != nullptr ) {
		g_VisualModelServices.releaseModel( s_Preview.model );
	}
	s_Preview = Preview();
}

// The footprint from the type's model; the model itself where the model layer makes models (not in tools).
bool BeginPreview( int32_t type, float &half ) {
	EndPreview();
	PlacementRequest request;
	if ( !MakeBuildingPlacementRequest( type, Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f ), 0.0f, request ) ) {
		return false;
	}
	half = std::max( request.footprint.extents.x, request.footprint.extents.y );
	const BuildingTypeRecord *row = BuildingTypeRow( type );
	if ( row == nullptr ) {
		return false;
	}
	if ( g_VisualModelServices.createModel != nullptr ) {
		s_Preview.model = g_VisualModelServices.createModel( BuildingTypeValue::ModelResource( *row ), 0, false );
		if ( s_Preview.model == nullptr ) {
			return false;
		}
		s_Preview.model->PlayAnimation( 0, g_GameClock.GetRenderTime(), true );
		s_Preview.model->SetTintColor( ColourOf( Local() ) );
	}
	return true;
}

void UpdatePreview( int32_t, const Q_Vector &point, float angle, bool valid ) {
	s_Preview.point = point;
	s_Preview.angle = angle;
	s_Preview.valid = valid;
}

// Pass 1 of the mouse markers: the preview at half opacity on a valid site.
void DrawMouseMarkers( int32_t pass ) {
	if ( pass != 1 || s_Preview.model == nullptr || !g_GameMouse.IsPlacing() || !s_Preview.valid || g_ScriptCamera.IsEnabled() ||
		 ( s_Preview.point.x == 0.0f && s_Preview.point.y == 0.0f ) ) {
		return;
	}
	Q_Quaternion rotation;
	rotation.SetAxisAngle( 0.0f, 0.0f, 1.0f, s_Preview.angle );
	const uint32_t now = g_GameClock.GetRenderTime();
	s_Preview.model->SetTransform( now, Q_Matrix( s_Preview.point, rotation ) );
	s_Preview.model->Animate( now );
	s_Preview.model->SetDiffuseColor( Q_Color( 1.0f, 1.0f, 1.0f, 0.5f ) );
	s_Preview.model->Draw( nullptr );
}

bool PickTerrain( int32_t x, int32_t y, Q_Vector &point ) {
	Q_Ray ray;
	return g_GameMouseServices.getPickRay != nullptr && g_GameMouseServices.getPickRay( x, y, ray ) && g_LevelTerrain != nullptr &&
		   g_LevelTerrain->CastRay( ray.origin, ray.direction, point, nullptr );
}

// A builder of the local selection that is the local player's; the ground is taken as reachable (no path search
// runs from the interface over the hashed path state).
bool BuildersReach( const Q_Vector & ) {
	const int32_t local = Local();
	for ( uint32_t i = 0; i < g_SelectionManager.GetUnitCount(); i++ ) {
		const Unit *u = g_SelectionManager.GetUnit( i );
		if ( u->GetPlayer() == local && u->GetTypeRecord() != nullptr && WorkerValues::IsBuilder( *u->GetTypeRecord() ) ) {
			return true;
		}
	}
	return false;
}

bool CheckSite( int32_t type, const Q_Vector &previous, Q_Vector &point, float angle ) {
	PlacementRequest request;
	if ( !MakeBuildingPlacementRequest( type, point, angle, request ) ) {
		return false;
	}
	request.asSeenByLocalPlayer = 1;
	float	   found = angle;
	const bool fits = UpdatePlacementPreview( Local(), request, previous, point, found );
	if ( fits ) {
		point.z = TerrainHeight( point.x, point.y );
	}
	return fits;
}

void Placed( int32_t, const Q_Vector &, const Q_Quaternion & ) {
	const Unit *first = g_SelectionManager.GetFirstSelected();
	if ( first != nullptr && first->GetPlayer() == Local() ) {
		g_AudioManager.PlayUnitResponse( first->GetUnitType(), 1 );
	}
}

} // namespace

void FormatGameMouseTrace( char *out, uint32_t size ) {
	const int32_t local = Local();
	uint32_t	  units = 0, buildings = 0;
	Unit		 *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( local, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( local, &it ) ) {
		units += u->IsDeadOrIncapacitated() ? 0u : 1u;
	}
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		const Building *b = g_BuildingManager.GetBuilding( i );
		if ( b == nullptr ) {
			break;
		}
		buildings += !b->IsReleased() && !b->IsDead() && b->GetOwner() == local ? 1u : 0u;
	}
	const Unit *first = g_SelectionManager.GetFirstSelected();
	UnitState  *state = first != nullptr ? GetUnitState( first ) : nullptr;
	std::snprintf( out, size, "units=%u buildings=%u placing=%d placetype=%d sel=%u order=%d selx=%d sely=%d", units, buildings,
				   g_GameMouse.IsPlacing() ? 1 : 0, g_GameMouse.GetPlacementType(), g_SelectionManager.GetUnitCount(),
				   state != nullptr ? state->GetCurrentOrderType() : -1, first != nullptr ? static_cast<int32_t>( first->position.x ) : -1,
				   first != nullptr ? static_cast<int32_t>( first->position.y ) : -1 );
}

void BindGameMouseOrders() {
	GameMouseOrderServices &o = g_GameMouseOrderServices;
	o.describe = Describe;
	o.flashUnit = []( uint32_t h, uint32_t ms, const Q_Color &c, int32_t n, float depth ) {
		if ( Unit *u = g_UnitManager.GetUnitByHandleWord( h ) ) {
			u->StartFlash( ms, c, n, depth );
		}
	};
	o.playResponse = []( int32_t type, int32_t response ) { g_AudioManager.PlayUnitResponse( type, response ); };
	o.queueResponse = []( uint32_t delay, int32_t type, int32_t response ) {
		g_GameEventQueue.AddVoiceResponse( g_GameClock.GetRenderTime() + delay, type, 1.0f, response );
	};
	o.playEffect = []( int32_t effect, const Q_Vector &p ) { g_EffectInstanceManager.PlayEffectAt( effect, p ); };
	o.localColour = [] { return ColourOf( Local() ); };
	o.getSelectionTypes = SelectionTypes;
	o.presentationRandom = []( uint32_t range ) { return g_PresentationRandom.GetInt( range + 1 ); };
	o.writeGearCommand = WriteGear;
	// the unit leading the local selection dies: its gear's targeting ends (the local mouse only)
	g_UnitServices.cancelSelectionGearUse = []( Unit *u ) {
		if ( u != nullptr && u == g_SelectionManager.GetFirstSelected() ) {
			g_GameMouse.EndBattleGearTargeting();
		}
	};

	GameMousePlacementServices &p = g_GameMousePlacementServices;
	p.beginPreview = BeginPreview;
	p.endPreview = EndPreview;
	p.updatePreview = UpdatePreview;
	g_AppServices.drawMouseMarkers = DrawMouseMarkers;
	p.pickTerrain = PickTerrain;
	p.buildersReach = BuildersReach;
	p.check = CheckSite;
	p.terrainHeight = TerrainHeight;
	p.placed = Placed;
	p.mayBuild = []( int32_t type ) { return CanBuildBuilding( type, Local() ); };
	// the battle gear's target circle follows the ground under the pointer
	g_PowersServices.getCursorGroundPoint = []( Q_Vector &out ) { return PickTerrain( g_GameMouse.GetPointerX(), g_GameMouse.GetPointerY(), out ); };
}

void UnbindGameMouseOrders() {
	EndPreview();
	g_AppServices.drawMouseMarkers = nullptr;
	g_UnitServices.cancelSelectionGearUse = nullptr;
	g_GameMouseOrderServices = GameMouseOrderServices();
	g_GameMousePlacementServices = GameMousePlacementServices();
	g_PowersServices.getCursorGroundPoint = nullptr;
}
