#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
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
#include "buildings/GhostBuilding.h"
#include "buildings/GhostBuildingManager.h"
#include "buildings/PlacementSearch.h"
#include "buildings/VisualBuilding.h"
#include "buildings/ProductionRequirements.h"
#include "database/DatLoader.h"
#include "database/RulesRecords.h"
#include "effects/DecalPool.h"
#include "effects/EffectInstanceManager.h"
#include "hud/ConsoleAlerts.h"
#include "hud/GameConsole.h"
#include "hud/GameInterface.h"
#include "hud/GameMouse.h"
#include "hud/Objectives.h"
#include "hud/GameMouseOrders.h"
#include "hud/InfoPanel.h"
#include "hud/ScriptCamera.h"
#include "hud/SelectionManager.h"
#include "main/GameMouseBindings.h"
#include "main/PlacesOfPowerBindings.h"
#include "net/GameCommandQueue.h"
#include "orders/UnitState.h"
#include "orders/WorkerValues.h"
#include "pathing/PathManager.h"
#include "pathing/StaticObstacleManager.h"
#include "powers/BattleGearManager.h"
#include "powers/GlobalSpellManager.h"
#include "powers/PowersServices.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_RasterizerState.h"
#include "terrain/Q_Terrain.h"
#include "units/Unit.h"
#include "units/UnitGround.h"
#include "units/UnitManagerClass.h"
#include "units/UnitServices.h"
#include "units/UnitTypeFields.h"
#include "units/BuildButtonSlots.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/PlayerManager.h"
#include "world/VisualModel.h"
#include "world/WorldModel.h"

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

/*
================
PointerReach

Whether a path leads from start to goal, answered from the navigation graph's parts without a search: the path
manager's and its searchers' requests, which the state hash reads, are put back as they were, and the parts are
the manager's unhashed scratch. Where only a search could tell (an obstacle top, a goal near the start's own
state, pools too full to say) the point counts as reachable, so no search runs from the interface.
================
*/
bool PointerReach( const Q_Vector &start, const Q_Vector &goal, const PathRequest &request ) {
	PathManager *pm = g_PathManager;
	if ( pm == nullptr || !pm->IsInitialised() ) {
		return true;
	}
	if ( goal.x == 0.0f && goal.y == 0.0f && goal.z == 0.0f ) {
		return false;
	}
	const PathRequest kept = pm->GetRequest();
	const int32_t	  answer = pm->AnswerWithoutSearch( start, goal, request );
	pm->SetRequest( kept );
	pm->SetSearcherRequests();
	return answer != 0;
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

// A planned building of the local player (a site hint is no plan: it only marks where one may stand).
void DescribePreview( const GhostBuilding *g, int32_t local, OrderTargets &t ) {
	if ( g == nullptr || g->GetState() == GhostBuilding::STATE_FREE ) {
		return;
	}
	t.preview = g->GetHandleWord();
	t.previewUnfinished = g->GetHint() == 0 && g->GetOwner() == local;
	t.previewState = g->GetState();
	t.previewType = g->GetType();
	t.previewPosition = g->position;
	t.previewRotation = g->orientation;
}

// The preview of a handle word, null when its slot holds another or none.
GhostBuilding *PreviewOf( uint32_t handle ) {
	GhostBuilding *g = g_GhostBuildingManager.GetGhostAt( ObjectHandle( handle ).GetSlot() );
	return g != nullptr && g->GetState() != GhostBuilding::STATE_FREE && g->GetHandleWord() == handle ? g : nullptr;
}

// The local selection's first unit may lead a battle cry: it is idle and its type cries; the selection holds a
// unit of a battle-cry type.
bool CanBattleCry() {
	const Unit *first = g_SelectionManager.GetFirstSelected();
	if ( first == nullptr || first->GetTypeRecord() == nullptr || !first->IsIdle() ||
		 UnitTypeValue::BattleCrySound( *first->GetTypeRecord() ) == -1 ) {
		return false;
	}
	for ( uint32_t i = 0; i < g_SelectionManager.GetUnitCount(); i++ ) {
		const Unit *u = g_SelectionManager.GetUnit( i );
		if ( u != nullptr && u->GetTypeRecord() != nullptr && UnitTypeValue::HasBattleCryFlag( *u->GetTypeRecord() ) ) {
			return true;
		}
	}
	return false;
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
	DescribePreview( g_GhostBuildingManager.IsInitialised() ? g_GhostBuildingManager.PickByRay( ray ) : nullptr, local, t );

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
		s.canReachPointer = PointerReach( b->position, t.point, GetDefaultPathRequest() );
	}
	if ( first != nullptr && t.groundHit ) {
		s.firstCanReachPointer = PointerReach( first->position, t.point, const_cast<Unit *>( first )->GetPathRequest() );
	}
	if ( const Object *o = g_ObjectManager.Resolve( g_SelectionManager.GetSelectedObject() ) ) {
		const ObjectTypeValues *values = GetObjectTypeValues( o->GetType() );
		if ( values != nullptr && values->startBattleGear >= 0 && o->HasBattleGear( values->startBattleGear ) ) {
			s.objectGear = values->startBattleGear;
		}
		s.objectForeign = PlaceOfPowerDeniesObject( *o, local );
	}
	s.gearHasType = g_GameMouse.GetTargetedGear() >= 0;
	const int32_t spell = g_GameMouse.GetTargetedSpell();
	s.spellCastable = spell >= 0 && t.groundHit && g_GlobalSpellManager.CanCast( spell, local ) &&
					  g_GlobalSpellManager.IsLocationVisible( local, t.point );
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

// The preview at half opacity.
void DrawPreview( const Q_Vector &point, float angle ) {
	if ( s_Preview.model == nullptr ) {
		return;
	}
	Q_Quaternion rotation;
	rotation.SetAxisAngle( 0.0f, 0.0f, 1.0f, angle );
	const uint32_t now = g_GameClock.GetRenderTime();
	s_Preview.model->SetTransform( now, Q_Matrix( point, rotation ) );
	s_Preview.model->Animate( now );
	s_Preview.model->SetDiffuseColor( Q_Color( 1.0f, 1.0f, 1.0f, 0.5f ) );
	s_Preview.model->Draw( nullptr );
}

// Pass 1 of the mouse markers: the preview and its corner markers; pass 2 (blended, no depth writes): the footprint.
void DrawMouseMarkers( int32_t pass ) {
	if ( pass == 1 ) {
		g_GameMouse.DrawPlacementPreview();
	} else if ( pass == 2 ) {
		g_GameMouse.DrawFootprintDecal();
	}
}

// ---- pointer decals, corner markers and marker previews ----

const SideRecord *LocalSide() {
	const Player *p = g_PlayerManager.GetPlayer( Local() );
	return p != nullptr ? SideRow( p->side ) : nullptr;
}

// Every pointer decal lives in the mouse's pool, which no saved game holds.
DecalPool &PoolOf( int32_t ) {
	return g_MouseDecalPool;
}

constexpr int32_t CATAPULT_DECAL_TYPE = 78;
constexpr float	  CATAPULT_DECAL_SIZE = 30.0f;

void FixedSize( Decal &d, float x, float y ) {
	d.SetStartSizeX( x, 0.0f );
	d.SetEndSizeX( x, 0.0f );
	d.SetStartSizeY( y, 0.0f );
	d.SetEndSizeY( y, 0.0f );
}

// The footprint's cells: red where the local player's placement search marked them blocked.
void FootprintColour( Q_Decal *, float column, float row, uint32_t, Q_Color &out ) {
	const PlacementSearch *search = GetPlacementSearch( Local() );
	if ( search == nullptr || search->blockedCells.GetSize() == 0 ) {
		out = Q_Color( 0.0f, 0.0f, 0.0f, out.GetAlpha() );
		return;
	}
	const Q_BitArray &bits = search->blockedCells;
	// the factor the search laid its rows with (mapSide - 1 = 26 x cells per unit), so the colours match its bits
	const float		  factor = static_cast<float>( search->mapSide - 1 ) / PlacementSearch::MAP_SPAN;
	const float		  alpha = out.GetAlpha();
	out = GameMouse::FootprintCellColor( static_cast<int32_t>( column ), static_cast<int32_t>( row ),
										 reinterpret_cast<const uint8_t *>( bits.GetWords() ), bits.GetSize(),
										 static_cast<int32_t>( search->originColumn ), static_cast<int32_t>( search->originRow ), factor );
	out.SetAlpha( alpha );
}

uint32_t CreatePointerDecal( int32_t kind, int32_t spell ) {
	const SideRecord *side = LocalSide();
	int32_t			  type = -1;
	float			  size = 0.0f;
	switch ( kind ) {
		case GameMouse::DECAL_FOOTPRINT:
			type = side != nullptr ? side->field4 : -1;
			break;
		case GameMouse::DECAL_GUARD: {
			const GameConstantsRecord *c = DatLoader::GetGameConstants( 0 );
			type = side != nullptr ? side->field11 : -1;
			size = c != nullptr ? 2.0f * c->field23 : 0.0f;
			break;
		}
		case GameMouse::DECAL_CATAPULT:
			type = CATAPULT_DECAL_TYPE;
			size = CATAPULT_DECAL_SIZE;
			break;
		case GameMouse::DECAL_SPELL: {
			const NameTwentyValueRecord *row = DatLoader::GetGlobalSpellType( spell );
			const float					 radius = row != nullptr ? GlobalSpellFields::ScatterRadius( *row ) : 0.0f;
			if ( radius <= 0.0f ) {
				return 0; // the spell shows no radius
			}
			type = side != nullptr ? side->field10 : -1;
			size = 2.0f * radius;
			break;
		}
		default:
			return 0;
	}
	if ( type < 0 ) {
		return 0;
	}
	DecalPool	  &pool = PoolOf( kind );
	const uint32_t handle = pool.CreateDecal( g_GameClock.GetGameTime(), type );
	Decal		  *d = pool.GetDecal( handle );
	if ( d == nullptr ) {
		return 0;
	}
	d->SetFadeInDelay( 0, 0 );
	d->SetFadeInTime( 0, 0 );
	d->SetScaleDelay( 0, 0 );
	d->SetScaleTime( 0, 0 );
	d->SetLifetime( 0, -1 );
	if ( size > 0.0f ) {
		FixedSize( *d, size, size );
	}
	d->visible = 0;
	if ( kind == GameMouse::DECAL_FOOTPRINT ) {
		d->SetDiffuseCallback( FootprintColour, 0 );
		d->Stop(); // drawn only while placing, by the mouse-marker pass
	}
	return handle;
}

void PlacePointerDecal( int32_t kind, uint32_t handle, const Q_Vector &point, bool visible ) {
	if ( Decal *d = PoolOf( kind ).GetDecal( handle ) ) {
		if ( visible ) {
			d->SetPosition( point );
		}
		d->visible = visible ? 1 : 0;
	}
}

void DrawFootprint( uint32_t handle, const Q_Vector &point, float rotation, float width, float depth ) {
	Decal *d = g_MouseDecalPool.GetDecal( handle );
	if ( d == nullptr ) {
		return;
	}
	d->SetPosition( point );
	d->rotation = rotation;
	FixedSize( *d, width, depth );
	d->visible = 1;
	d->Update( g_GameClock.GetGameTime() );
	d->drawThisFrame = 1;
	g_MouseDecalPool.Render();
}

// The corner marker models of sides 1 and 2 (their first and second model), playing animation 0.
VisualModel *s_CornerMarkers[2][2] = {};

void ReleaseCornerMarkers() {
	for ( auto &side : s_CornerMarkers ) {
		for ( VisualModel *&m : side ) {
			if ( m != nullptr && g_VisualModelServices.releaseModel != nullptr ) {
				g_VisualModelServices.releaseModel( m );
			}
			m = nullptr;
		}
	}
}

bool InitCornerMarkers() {
	ReleaseCornerMarkers();
	if ( g_VisualModelServices.createModel == nullptr ) {
		return false;
	}
	bool all = true;
	for ( int32_t i = 0; i < 2; i++ ) {
		const SideRecord *side = SideRow( i + 1 );
		const int32_t	  models[2] = { side != nullptr ? side->field8 : -1, side != nullptr ? side->field9 : -1 };
		for ( int32_t k = 0; k < 2; k++ ) {
			VisualModel *m = models[k] >= 0 ? g_VisualModelServices.createModel( models[k], 0, false ) : nullptr;
			if ( m != nullptr ) {
				m->PlayAnimation( 0, g_GameClock.GetGameTime(), true );
			}
			s_CornerMarkers[i][k] = m;
			all = all && m != nullptr;
		}
	}
	return all;
}

void DrawCornerMarker( int32_t sideIndex, int32_t model, const Q_Vector &point, float rotation ) {
	VisualModel *m = sideIndex >= 0 && sideIndex < 2 && model >= 0 && model < 2 ? s_CornerMarkers[sideIndex][model] : nullptr;
	if ( m == nullptr ) {
		return;
	}
	Q_Quaternion q;
	q.SetAxisAngle( 0.0f, 0.0f, 1.0f, rotation );
	const uint32_t now = g_GameClock.GetRenderTime();
	m->SetOpacity( 1.0f );
	m->SetTransform( now, Q_Matrix( point, q ) );
	m->Animate( now );
	m->Draw( nullptr );
}

uint32_t ListLinkedObjects( int32_t type, LinkedObjectFacts *out, uint32_t capacity ) {
	const int32_t local = Local();
	uint32_t	  n = 0;
	for ( const Object *o = g_ObjectManager.GetFirst(); o != nullptr && n < capacity; o = g_ObjectManager.GetNext( o ) ) {
		if ( o->GetType() != type ) {
			continue;
		}
		LinkedObjectFacts &f = out[n++];
		f.handle = o->GetHandle().word;
		f.position = o->position;
		f.destroyed = o->IsDestroyed();
		const Building *b = o->HasHostBuilding() ? g_BuildingManager.Resolve( o->GetHostBuilding() ) : nullptr;
		f.seenBuildingOn = b != nullptr && ( b->GetOwner() == local || !g_FogOfWar.IsInitialised() ||
											 g_FogOfWar.IsPointVisible( local, b->position.x, b->position.y ) );
	}
	return n;
}

const Object *ObjectOf( uint32_t handle ) {
	return g_ObjectManager.Resolve( ObjectHandle( handle ) );
}

// The site hint on the object: made unless there, flashing in the local player's colour, turned with the placement.
void ShowGhost( uint32_t object, int32_t type, const Q_Vector &position, float rotation ) {
	const Object *o = ObjectOf( object );
	if ( o == nullptr || !g_GhostBuildingManager.IsInitialised() ) {
		return;
	}
	Q_Quaternion q;
	q.SetAxisAngle( 0.0f, 0.0f, 1.0f, rotation );
	GhostBuilding *g = g_GhostBuildingManager.FindSiteHintAt( o );
	if ( g == nullptr ) {
		g = g_GhostBuildingManager.Create( type, Local(), position, q, 1 );
		if ( g == nullptr ) {
			return;
		}
	}
	g->SetFlash( 1000, ColourOf( Local() ), 0xFFFFFFFFu );
	g->orientation = q;
}

void RemoveGhost( uint32_t object ) {
	if ( const Object *o = ObjectOf( object ) ) {
		g_GhostBuildingManager.ReleaseSiteHintsAt( o );
	}
}

void BindPointerMarkers() {
	GameMouseMarkerServices &m = g_GameMouseMarkerServices;
	m.createDecal = CreatePointerDecal;
	m.releaseDecal = []( int32_t kind, uint32_t h ) { PoolOf( kind ).ReleaseDecal( h ); };
	m.placeDecal = PlacePointerDecal;
	m.drawFootprint = DrawFootprint;
	m.groundPoint = []( int32_t x, int32_t y, Q_Vector &out ) {
		Q_Ray ray;
		bool  top = false;
		return g_GameMouseServices.getPickRay != nullptr && g_GameMouseServices.getPickRay( x, y, ray ) && GroundPoint( ray, out, top );
	};
	m.syncSelectionHasUnits = [] { return g_SelectionManager.GetFirstPlayerUnit( Local() ) != nullptr; };
	m.syncBuildingHasCatapult = [] {
		const Building *b = g_BuildingManager.Resolve( g_SelectionManager.GetPlayerBuilding( Local() ) );
		return b != nullptr && b->GetCatapultController() != nullptr;
	};
	m.isPointVisible = []( float x, float y ) { return !g_FogOfWar.IsInitialised() || g_FogOfWar.IsPointVisible( Local(), x, y ); };
	m.initCornerMarkers = InitCornerMarkers;
	m.releaseCornerMarkers = ReleaseCornerMarkers;
	m.drawCornerMarker = DrawCornerMarker;
	m.buildingSide = []( int32_t type ) {
		const BuildingTypeRecord *row = BuildingTypeRow( type );
		return row != nullptr ? BuildingTypeValue::Side( *row ) : -1;
	};
	m.linkedObjectType = []( int32_t type ) {
		const BuildingTypeRecord *row = BuildingTypeRow( type );
		return row != nullptr ? BuildingTypeValue::LinkedObjectType( *row ) : -1;
	};
	m.listObjects = ListLinkedObjects;
	m.showGhost = ShowGhost;
	m.removeGhost = RemoveGhost;
}

bool PickTerrain( int32_t x, int32_t y, Q_Vector &point ) {
	Q_Ray ray;
	return g_GameMouseServices.getPickRay != nullptr && g_GameMouseServices.getPickRay( x, y, ray ) && g_LevelTerrain != nullptr &&
		   g_LevelTerrain->CastRay( ray.origin, ray.direction, point, nullptr );
}

// A builder of the local selection that is the local player's and can walk to the point (PointerReach: no path
// search runs from the interface over the hashed path state).
bool BuildersReach( const Q_Vector &point ) {
	const int32_t local = Local();
	for ( uint32_t i = 0; i < g_SelectionManager.GetUnitCount(); i++ ) {
		Unit *u = g_SelectionManager.GetUnit( i );
		if ( u->GetPlayer() == local && u->GetTypeRecord() != nullptr && WorkerValues::IsBuilder( *u->GetTypeRecord() ) &&
			 PointerReach( u->position, point, u->GetPathRequest() ) ) {
			return true;
		}
	}
	return false;
}

// The request the construct order tests the site with when the worker gets there: the model's footprint made square,
// its larger half side plus 0.5 on every axis about the building's origin. A smaller footprint would show sites good
// that the order then refuses.
bool MousePlacementRequest( int32_t type, const Q_Vector &point, float angle, PlacementRequest &request ) {
	if ( !MakeBuildingPlacementRequest( type, point, angle, request ) ) {
		return false;
	}
	const float half = std::max( request.footprint.extents.x, request.footprint.extents.y ) + 0.5f;
	request.footprint = Q_OrientedBox( Q_Vector( 0.0f, 0.0f, 0.0f ), Q_Vector( half, half, half ) );
	return true;
}

bool CheckSite( int32_t type, const Q_Vector &previous, Q_Vector &point, float angle ) {
	PlacementRequest request;
	if ( !MousePlacementRequest( type, point, angle, request ) ) {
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

// ---- the play trace's places ----

// The terrain under a pixel, as the mouse's clicks see it.
bool TerrainUnderPixel( float px, float py, Q_Vector &out ) {
	return PickTerrain( static_cast<int32_t>( px ), static_cast<int32_t>( py ), out );
}

/*
================
ScreenPlaceOf

The window fractions of a terrain point, found through the mouse's own pick rays (a few Newton steps from the
view's centre); false when the point is not in the game view above the console's band.
================
*/
bool ScreenPlaceOf( const Q_Vector &point, float &fx, float &fy ) {
	uint32_t w = 0, h = 0;
	if ( g_GameMouseServices.getRenderSize != nullptr ) {
		g_GameMouseServices.getRenderSize( w, h );
	}
	if ( w == 0 || h == 0 ) {
		return false;
	}
	const float W = static_cast<float>( w ), H = static_cast<float>( h ), D = 16.0f;
	float		px = 0.5f * W, py = 0.4f * H;
	Q_Vector	a, b, c;
	for ( int32_t i = 0; i < 8; i++ ) {
		if ( !TerrainUnderPixel( px, py, a ) || !TerrainUnderPixel( px + D, py, b ) || !TerrainUnderPixel( px, py + D, c ) ) {
			return false;
		}
		const float j00 = ( b.x - a.x ) / D, j10 = ( b.y - a.y ) / D, j01 = ( c.x - a.x ) / D, j11 = ( c.y - a.y ) / D;
		const float det = j00 * j11 - j01 * j10;
		if ( std::fabs( det ) < 1e-9f ) {
			return false;
		}
		const float dx = point.x - a.x, dy = point.y - a.y;
		const float sx = ( j11 * dx - j01 * dy ) / det, sy = ( -j10 * dx + j00 * dy ) / det;
		px = std::min( std::max( px + sx, 0.0f ), W - D - 1.0f );
		py = std::min( std::max( py + sy, 0.0f ), H - D - 1.0f );
		if ( std::fabs( sx ) < 0.5f && std::fabs( sy ) < 0.5f ) {
			break;
		}
	}
	if ( !TerrainUnderPixel( px, py, a ) || std::hypot( a.x - point.x, a.y - point.y ) > 1.5f ) {
		return false;
	}
	fx = px / W;
	fy = py / H;
	return fx > 0.03f && fx < 0.97f && fy > 0.05f && fy < 0.68f;
}

// Ground near the selection's first unit that it can walk to; kept while that unit leads the selection, searched
// again every half second while none is found.
struct TraceGround {
	const Unit *unit = nullptr;
	Q_Vector	point = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	bool		found = false;
	uint32_t	tried = 0; // game time of the last search
} s_TraceGround;

// A site near the first selected worker where the type being placed fits; kept for one placement.
struct TraceSite {
	int32_t	 type = -1;
	Q_Vector point = Q_Vector( 0.0f, 0.0f, 0.0f, 0.0f );
	bool	 found = false;
	uint32_t tried = 0; // game time of the last search
} s_TraceSite;

// Nothing but ground under the window place: no unit, building, map object, preview or obstacle top.
bool OpenGroundAt( float fx, float fy ) {
	uint32_t w = 0, h = 0;
	g_GameMouseServices.getRenderSize( w, h );
	Q_Ray ray;
	if ( g_GameMouseServices.getPickRay == nullptr ||
		 !g_GameMouseServices.getPickRay( static_cast<int32_t>( fx * static_cast<float>( w ) ), static_cast<int32_t>( fy * static_cast<float>( h ) ), ray ) ) {
		return false;
	}
	OrderTargets   t;
	OrderSelection s;
	Describe( ray, t, s );
	return t.groundHit && !t.obstacleUnderPointer && t.unit == ORDER_NO_TARGET && t.building == ORDER_NO_TARGET &&
		   t.object == ORDER_NO_TARGET && t.preview == ORDER_NO_TARGET;
}

void FindTraceGround( const Unit *first ) {
	TraceGround	  &g = s_TraceGround;
	const uint32_t now = g_GameClock.GetGameTime();
	if ( g.unit == first && ( g.found || now - g.tried < 500u ) ) {
		return;
	}
	g = TraceGround();
	g.unit = first;
	g.tried = now;
	if ( first == nullptr ) {
		return;
	}
	// rings of 16 points, nearest first past the unit's own crowd
	static const float RADII[] = { 14.0f, 9.0f, 20.0f, 6.0f, 26.0f };
	for ( int32_t i = 0; i < 16 * 5 && !g.found; i++ ) {
		const float	   angle = static_cast<float>( i % 16 ) * 0.3926991f, radius = RADII[i / 16];
		const Q_Vector p( first->position.x + radius * std::cos( angle ), first->position.y + radius * std::sin( angle ),
						  0.0f, 0.0f );
		float		   fx = 0.0f, fy = 0.0f;
		if ( ScreenPlaceOf( p, fx, fy ) && fx > 0.15f && fx < 0.85f && fy > 0.15f && fy < 0.6f && OpenGroundAt( fx, fy ) &&
			 PointerReach( first->position, p, const_cast<Unit *>( first )->GetPathRequest() ) ) {
			g.point = Q_Vector( p.x, p.y, TerrainHeight( p.x, p.y ), 0.0f );
			g.found = true;
		}
	}
}

void FindTraceSite( const Unit *worker ) {
	TraceSite	  &t = s_TraceSite;
	const int32_t  type = g_GameMouse.IsPlacing() ? g_GameMouse.GetPlacementType() : -1;
	const uint32_t now = g_GameClock.GetGameTime();
	if ( t.type == type && ( t.found || now - t.tried < 500u ) ) {
		return;
	}
	t = TraceSite();
	t.type = type;
	t.tried = now;
	PlacementSearch *search = GetPlacementSearch( Local() );
	if ( type < 0 || worker == nullptr || search == nullptr ) {
		return;
	}
	// a grid of places well inside the game view (a preview drawn there is in the view too), the nearest to the worker
	uint32_t w = 0, h = 0;
	if ( g_GameMouseServices.getRenderSize != nullptr ) {
		g_GameMouseServices.getRenderSize( w, h );
	}
	float best = 0.0f;
	for ( int32_t row = 0; row < 10; row++ ) {
		for ( int32_t column = 0; column < 15; column++ ) {
			const float		 fx = 0.15f + 0.05f * static_cast<float>( column ), fy = 0.15f + 0.05f * static_cast<float>( row );
			Q_Vector		 p;
			PlacementRequest request;
			if ( !TerrainUnderPixel( fx * static_cast<float>( w ), fy * static_cast<float>( h ), p ) || !BuildersReach( p ) ||
				 !MousePlacementRequest( type, p, 0.0f, request ) ) {
				continue;
			}
			const float d = std::hypot( p.x - worker->position.x, p.y - worker->position.y );
			request.asSeenByLocalPlayer = 1;
			if ( ( !t.found || d < best ) && search->CheckPlacement( request ) ) {
				p.z = TerrainHeight( p.x, p.y );
				t.point = p;
				t.found = true;
				best = d;
			}
		}
	}
}

// The middle of a unit's first pick box in window fractions; false when it is off the game view above the console.
bool PickBoxPlaceOf( const Unit *u, float &fx, float &fy ) {
	const WorldModel *model = u->GetModel();
	WorldModelPoint	  point;
	uint32_t		  w = 0, h = 0;
	if ( g_GameMouseServices.getRenderSize != nullptr ) {
		g_GameMouseServices.getRenderSize( w, h );
	}
	if ( model == nullptr || w == 0 || h == 0 || !Q_Rasterizer::IsInitialised() || !model->GetAttachmentPoint( 1, 0, point ) ) {
		return false;
	}
	Q_Vector c = point.centre;
	u->orientation.RotateVector( c );
	int32_t x = 0, y = 0;
	Q_Rasterizer::ProjectToScreen( Q_Vector( u->position.x + c.x, u->position.y + c.y, u->position.z + c.z ), x, y );
	fx = static_cast<float>( x ) / static_cast<float>( w );
	fy = static_cast<float>( y ) / static_cast<float>( h );
	return fx > 0.03f && fx < 0.97f && fy > 0.05f && fy < 0.68f;
}

/*
================
TraceFoe

A living enemy unit the local player sees in the game view, the one nearest to the selection's first unit; once
chosen it stays the traced foe while it lives, in view or not (its health tells whether an attack reaches it). Its
window place is its first pick box's middle, -1,-1 while it is out of the view or out of sight.
================
*/
const Unit *TraceFoe( float &fx, float &fy ) {
	static uint32_t kept = ORDER_NO_TARGET;
	const int32_t	local = Local();
	auto			seen = [local]( const Unit *u ) {
		   return ( !g_FogOfWar.IsInitialised() || g_FogOfWar.IsPointVisible( local, u->position.x, u->position.y ) ) &&
				  !( u->IsHidden() && !u->IsDetectedByPlayer( local ) );
	};
	auto placed = [&]( const Unit *u ) { return seen( u ) && PickBoxPlaceOf( u, fx, fy ); };
	fx = fy = -1.0f;
	const Unit *foe = g_UnitManager.GetUnitByHandleWord( kept );
	if ( foe == nullptr || foe->IsDeadOrIncapacitated() || !g_PlayerManager.AreEnemies( local, foe->GetPlayer() ) ) {
		foe = nullptr;
		const Unit *first = g_SelectionManager.GetFirstSelected();
		float		bestDistance = 0.0f;
		Unit	   *it = nullptr;
		for ( int32_t slot = 0; slot < PlayerManager::NUM_SLOTS; slot++ ) {
			if ( slot == local || g_PlayerManager.GetPlayer( slot ) == nullptr || !g_PlayerManager.AreEnemies( local, slot ) ) {
				continue;
			}
			for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( slot, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( slot, &it ) ) {
				if ( u->IsDeadOrIncapacitated() || u->isAmbient != 0 || !placed( u ) ) {
					continue;
				}
				const float d = first != nullptr ? std::hypot( u->position.x - first->position.x, u->position.y - first->position.y ) : 0.0f;
				if ( foe == nullptr || d < bestDistance ) {
					foe = u;
					bestDistance = d;
				}
			}
		}
		kept = foe != nullptr ? foe->GetObjectHandle().word : ORDER_NO_TARGET;
	}
	if ( foe == nullptr || !placed( foe ) ) {
		fx = fy = -1.0f;
	}
	return foe;
}

// The centre of the worker card's button for the cheapest building type that workers build and the local player
// may build and pay for now.
bool BuildButtonPlace( float &fx, float &fy ) {
	const GameConsole *c = dynamic_cast<const GameConsole *>( g_GameInterface.console );
	const Player	  *player = g_PlayerManager.GetPlayer( Local() );
	if ( c == nullptr || player == nullptr || g_SelectionManager.GetSelectionKind( false ) != 2 ) {
		return false;
	}
	constexpr int32_t FIRST_CELL = 103;
	const Q_Control	 *best = nullptr;
	int64_t			  bestCost = 0;
	for ( int32_t k = 1; k < GameConsole::GRID_CELLS; k++ ) {
		const BuildButtonSlots::Slot slot = c->GetSide() == 2 ? g_BuildButtonSlots.GetEvil( k ) : g_BuildButtonSlots.GetGood( k );
		const Q_Control				*control = c->FindControl( FIRST_CELL + k );
		const BuildingTypeRecord	*row = slot.kind == 3 ? BuildingTypeRow( slot.id ) : nullptr;
		if ( row == nullptr || control == nullptr || control->IsHidden() || !WorkerValues::IsConstructedByWorkers( *row ) ||
			 !CanBuildBuilding( slot.id, Local() ) ) {
			continue;
		}
		const int64_t food = std::max( 0, BuildingTypeValue::FoodCost( *row ) ), ore = std::max( 0, BuildingTypeValue::OreCost( *row ) ),
					  power = std::max( 0, BuildingTypeValue::PowerCost( *row ) );
		if ( food > player->food || ore > player->ore || power > player->powerLevels ) {
			continue;
		}
		if ( best == nullptr || food + ore + power < bestCost ) {
			best = control;
			bestCost = food + ore + power;
		}
	}
	if ( best == nullptr ) {
		return false;
	}
	fx = best->GetX() + 0.5f * best->GetWidth();
	fy = best->GetY() + 0.5f * best->GetHeight();
	return true;
}

/*
================
FormatOrderTracePlaces

Window fractions ("x,y", -1,-1 for none) of the first own worker in view, of ground its selection can walk to
(togo: the first selected unit's distance to it), of the worker card's build button, of a site where the
building being placed fits (placeok: the mouse's own test) and of the first living enemy unit, with the count of
living enemy units; the foe: a seen enemy unit in view (its pick box's middle) and its health, with how many enemy
units are in view (foes); the placement preview's first corner marker; the place of the highlighted objective's
marker (mark).
================
*/
void FormatOrderTracePlaces( char *out, uint32_t size ) {
	const int32_t															   local = Local();
	float																	   worker[2] = { -1.0f, -1.0f };
	const Unit																  *firstWorker = nullptr;
	// a worker counts once it has stood still for 600 ms of game time, so a click on its place still meets it
	static std::vector<std::pair<const Unit *, std::pair<Q_Vector, uint32_t>>> still;
	const uint32_t															   now = g_GameClock.GetGameTime();
	auto																	   standing = [&]( const Unit *u ) {
		  for ( auto &e : still ) {
			  if ( e.first == u ) {
				  if ( e.second.first.x != u->position.x || e.second.first.y != u->position.y ) {
					  e.second = { u->position, now };
				  }
				  return now - e.second.second >= 600u;
			  }
		  }
		  still.push_back( { u, { u->position, now } } );
		  return false;
	};
	auto take = [&]( const Unit *u ) {
		if ( firstWorker == nullptr && u->GetPlayer() == local && !u->IsDeadOrIncapacitated() && u->IsWorkerType() &&
			 standing( u ) && ScreenPlaceOf( u->position, worker[0], worker[1] ) ) {
			firstWorker = u;
		}
	};
	// the selection's workers first: they stand where they were sent
	for ( uint32_t i = 0; i < g_SelectionManager.GetUnitCount(); i++ ) {
		take( g_SelectionManager.GetUnit( i ) );
	}
	Unit *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( local, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( local, &it ) ) {
		take( u );
	}
	if ( firstWorker == nullptr ) {
		worker[0] = worker[1] = -1.0f;
	}
	const Unit *first = g_SelectionManager.GetFirstSelected();
	first = first != nullptr && first->GetPlayer() == local && !first->IsDeadOrIncapacitated() && !first->IsHidden() ? first : nullptr;
	FindTraceGround( first );
	float	ground[2] = { -1.0f, -1.0f };
	int32_t togo = -1;
	if ( s_TraceGround.found && first != nullptr ) {
		if ( !ScreenPlaceOf( s_TraceGround.point, ground[0], ground[1] ) ) {
			ground[0] = ground[1] = -1.0f;
		}
		togo = static_cast<int32_t>( std::hypot( first->position.x - s_TraceGround.point.x, first->position.y - s_TraceGround.point.y ) );
	}
	float button[2] = { -1.0f, -1.0f };
	if ( !BuildButtonPlace( button[0], button[1] ) ) {
		button[0] = button[1] = -1.0f;
	}
	FindTraceSite( first != nullptr && first->IsWorkerType() ? first : nullptr );
	float site[2] = { -1.0f, -1.0f };
	if ( !s_TraceSite.found || !ScreenPlaceOf( s_TraceSite.point, site[0], site[1] ) ) {
		site[0] = site[1] = -1.0f;
	}
	// the first living unit of an enemy in view, and how many enemy units live
	float	 enemy[2] = { -1.0f, -1.0f };
	uint32_t enemies = 0;
	// and how many are in view
	uint32_t foes = 0;
	for ( int32_t slot = 0; slot < PlayerManager::NUM_SLOTS; slot++ ) {
		if ( slot == local || g_PlayerManager.GetPlayer( slot ) == nullptr || !g_PlayerManager.AreEnemies( local, slot ) ) {
			continue;
		}
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( slot, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( slot, &it ) ) {
			if ( u->IsDeadOrIncapacitated() || u->isAmbient != 0 ) {
				continue;
			}
			float	   fx = -1.0f, fy = -1.0f;
			const bool placed = ScreenPlaceOf( u->position, fx, fy );
			if ( enemies++ == 0 && placed ) {
				enemy[0] = fx;
				enemy[1] = fy;
			}
			if ( placed ) {
				foes++;
			}
		}
	}
	// the highlighted objective's marker on the ground
	float			 mark[2] = { -1.0f, -1.0f };
	const Objective *objective = g_Objectives.GetHighlighted();
	if ( objective == nullptr || objective->type < 0 || !ScreenPlaceOf( objective->location, mark[0], mark[1] ) ) {
		mark[0] = mark[1] = -1.0f;
	}
	// the first corner marker of the placement preview (its foot at the footprint's corner, the marker above it)
	float corner[2] = { -1.0f, -1.0f };
	if ( g_GameMouse.IsPlacing() && g_GameMouse.IsPlacementValid() && Q_Rasterizer::IsInitialised() ) {
		const Q_Vector &at = g_GameMouse.GetPlacementPoint();
		const float		half = 0.5f * g_GameMouse.GetFootprintSize(), a = g_GameMouse.GetPlacementAngle();
		const float		cx = at.x - half * std::cos( a ) + half * std::sin( a ), cy = at.y - half * std::sin( a ) - half * std::cos( a );
		uint32_t		w = 0, h = 0;
		if ( g_GameMouseServices.getRenderSize != nullptr ) {
			g_GameMouseServices.getRenderSize( w, h );
		}
		int32_t x = 0, y = 0;
		Q_Rasterizer::ProjectToScreen( Q_Vector( cx, cy, TerrainHeight( cx, cy ) + 0.3f ), x, y );
		if ( ( at.x != 0.0f || at.y != 0.0f ) && w != 0 && h != 0 ) {
			corner[0] = static_cast<float>( x ) / static_cast<float>( w );
			corner[1] = static_cast<float>( y ) / static_cast<float>( h );
		}
	}
	float	foe[2] = { -1.0f, -1.0f };
	int32_t foeHealth = -1;
	if ( const Unit *u = TraceFoe( foe[0], foe[1] ) ) {
		foeHealth = static_cast<int32_t>( u->GetHealth() );
	}
	std::snprintf( out, size,
				   "ownworker=%.3f,%.3f ground=%.3f,%.3f togo=%d buildbtn=%.3f,%.3f buildcell=%.3f,%.3f placeok=%d enemy=%.3f,%.3f "
				   "enemies=%u foe=%.3f,%.3f foehp=%d foes=%u placecorner=%.3f,%.3f mark=%.3f,%.3f",
				   worker[0], worker[1], ground[0], ground[1], togo, button[0], button[1], site[0], site[1],
				   g_GameMouse.IsPlacing() && g_GameMouse.IsPlacementValid() ? 1 : 0, enemy[0], enemy[1], enemies, foe[0], foe[1],
				   foeHealth, foes, corner[0], corner[1], mark[0], mark[1] );
}

} // namespace

void FormatGameMouseTrace( char *out, uint32_t size ) {
	const int32_t local = Local();
	uint32_t	  units = 0, buildings = 0, sites = 0;
	Unit		 *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( local, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( local, &it ) ) {
		units += u->IsDeadOrIncapacitated() ? 0u : 1u;
	}
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		const Building *b = g_BuildingManager.GetBuilding( i );
		if ( b == nullptr ) {
			break;
		}
		const bool own = !b->IsReleased() && !b->IsDead() && b->GetOwner() == local;
		buildings += own ? 1u : 0u;
		sites += own && b->IsUnderConstruction() ? 1u : 0u;
	}
	const Unit		*first = g_SelectionManager.GetFirstSelected();
	UnitState		*state = first != nullptr ? GetUnitState( first ) : nullptr;
	const Player	*player = g_PlayerManager.GetPlayer( local );
	const InfoPanel *info = g_GameInterface.GetInfoPanel();
	// the pointer's place (window fractions) while a spell's radius decal is under it, else "-"
	char			 spellAt[32] = "-";
	uint32_t		 areaWidth = 0, areaHeight = 0;
	Q_Rasterizer::GetRenderAreaSize( areaWidth, areaHeight );
	if ( g_GameMouse.GetDecal( GameMouse::DECAL_SPELL ) != 0 && areaWidth != 0 && areaHeight != 0 ) {
		std::snprintf( spellAt, sizeof( spellAt ), "%.3f,%.3f", static_cast<float>( g_GameMouse.GetPointerX() ) / static_cast<float>( areaWidth ),
					   static_cast<float>( g_GameMouse.GetPointerY() ) / static_cast<float>( areaHeight ) );
	}
	std::snprintf( out, size, "units=%u buildings=%u sites=%u food=%d ore=%d placing=%d placetype=%d sel=%u order=%d selx=%d sely=%d "
							  "mousemode=%d cursor=%d spelldecal=%d spellat=%s infobox=%d",
				   units, buildings, sites, player != nullptr ? static_cast<int32_t>( player->food ) : -1,
				   player != nullptr ? static_cast<int32_t>( player->ore ) : -1,
				   g_GameMouse.IsPlacing() ? 1 : 0, g_GameMouse.GetPlacementType(), g_SelectionManager.GetUnitCount(),
				   state != nullptr ? state->GetCurrentOrderType() : -1, first != nullptr ? static_cast<int32_t>( first->position.x ) : -1,
				   first != nullptr ? static_cast<int32_t>( first->position.y ) : -1, g_GameMouse.GetMode(), g_GameMouse.GetCursorSet().GetKind(),
				   g_GameMouse.GetDecal( GameMouse::DECAL_SPELL ) != 0 ? 1 : 0, spellAt, info != nullptr && info->IsDescriptionVisible() ? 1 : 0 );
	const size_t used = std::strlen( out );
	if ( used + 1 < size ) {
		out[used] = ' ';
		FormatOrderTracePlaces( out + used + 1, static_cast<uint32_t>( size - used - 1 ) );
	}
}

void BindGameMouseOrders() {
	GameMouseOrderServices &o = g_GameMouseOrderServices;
	o.describe = Describe;
	o.flashUnit = []( uint32_t h, uint32_t ms, const Q_Color &c, int32_t n, float depth ) {
		if ( Unit *u = g_UnitManager.GetUnitByHandleWord( h ) ) {
			u->StartFlash( ms, c, n, depth );
		}
	};
	o.flashBuilding = []( uint32_t h, uint32_t ms, const Q_Color &c, int32_t n, float depth ) {
		Building *b = g_BuildingManager.Resolve( ObjectHandle( h ) );
		if ( b != nullptr && b->visualBuilding != nullptr && n > 0 ) {
			b->visualBuilding->StartFlash( ms, c, static_cast<uint32_t>( n ), depth, g_GameClock.GetGameTime() );
		}
	};
	o.flashObject = []( uint32_t h, uint32_t ms, const Q_Color &c, int32_t n, float depth ) {
		const Object *obj = g_ObjectManager.Resolve( ObjectHandle( h ) );
		if ( obj != nullptr && obj->GetCompanion() != nullptr ) {
			obj->GetCompanion()->Flash( ms, c, n, depth );
		}
	};
	// the signal keys' modes: a right click on the ground places signal A or B there, as on the minimap
	o.mapMarker = []( int32_t action, float x, float y ) {
		action == GameMouse::MODE_MAP_MARKER_A ? g_ConsoleAlerts.PlaceSignalA( x, y, true ) : g_ConsoleAlerts.PlaceSignalB( x, y, true );
	};
	o.flashPreview = []( uint32_t h, uint32_t ms, const Q_Color &c, int32_t n, float ) {
		if ( GhostBuilding *g = n > 0 ? PreviewOf( h ) : nullptr ) {
			g->SetFlash( ms, c, static_cast<uint32_t>( n ) );
		}
	};
	// the local side's attack replies; no side row: never a battle cry (the first unit answers alone)
	o.getReplyValues = []( uint32_t &threshold, uint32_t &reply, uint32_t &range, uint32_t &base ) {
		const SideRecord *side = LocalSide();
		const auto		  value = []( int32_t v ) { return v < 0 ? 0u : static_cast<uint32_t>( v ); };
		threshold = side != nullptr ? value( side->field24 ) : 0xFFFFFFFFu;
		reply = side != nullptr ? value( side->field25 ) : 0u;
		range = side != nullptr ? value( side->field26 ) : 0u;
		base = side != nullptr ? value( side->field27 ) : 0u;
	};
	o.canBattleCry = CanBattleCry;
	o.clearPendingGear = [] { g_BattleGearManager.HideTargetCircle(); };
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

	// the interface under the pointer and the console's spell panel, which a left click closes
	g_GameMouseServices.isPointerOverInterface = []( int32_t x, int32_t y ) { return g_GameInterface.IsPixelOverHud( x, y ); };
	g_GameMouseServices.isSpellPanelOpen = [] {
		const GameConsole *c = dynamic_cast<const GameConsole *>( g_GameInterface.console );
		return c != nullptr && c->IsSpellPanelOpen();
	};
	g_GameMouseServices.closeSpellPanel = [] {
		if ( GameConsole *c = dynamic_cast<GameConsole *>( g_GameInterface.console ) ) {
			c->SetSpellPanelOpen( false );
		}
	};
	BindPointerMarkers();

	GameMousePlacementServices &p = g_GameMousePlacementServices;
	p.beginPreview = BeginPreview;
	p.drawPreview = DrawPreview;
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
	ReleaseCornerMarkers();
	g_GameMouseMarkerServices = GameMouseMarkerServices();
	g_AppServices.drawMouseMarkers = nullptr;
	g_UnitServices.cancelSelectionGearUse = nullptr;
	g_GameMouseOrderServices = GameMouseOrderServices();
	g_GameMousePlacementServices = GameMousePlacementServices();
	g_PowersServices.getCursorGroundPoint = nullptr;
}
