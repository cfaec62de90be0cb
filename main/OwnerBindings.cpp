#include "main/OwnerBindings.h"

#include "main/StartingUnitsBindings.h"
#include "main/TurnPlayersBindings.h"

#include "app/AppServices.h"
#include "app/DisplaySettings.h"
#include "app/GameClock.h"
#include "app/ObjectHandlePools.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "buildings/GhostBuilding.h"
#include "buildings/VisualBuilding.h"
#include "orders/OrderPool.h"
#include "orders/SupportServices.h"
#include "orders/UnitOrder.h"
#include "orders/UnitState.h"
#include "orders/UnitSuborder.h"
#include "orders/WorkerServices.h"
#include "pathing/PathManager.h"
#include "pathing/PlacementQueries.h"
#include "render/device/Q_Rasterizer.h"
#include "render/device/Q_TextureManager.h"
#include "terrain/CorruptionSystem.h"
#include "terrain/Q_Terrain.h"
#include "terrain/TimeOfDay.h"
#include "terrain/WeatherSystem.h"
#include "units/ProjectileManager.h"
#include "units/ProjectileServices.h"
#include "units/Unit.h"
#include "units/UnitHealth.h"
#include "units/UnitLinkServices.h"
#include "units/UnitPresentation.h"
#include "units/UnitServices.h"
#include "world/CorruptionSetUp.h"
#include "world/FlammableObject.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"
#include "world/VisualModelInstance.h"
#include "world/WorldModelInstance.h"

/*
===============================================================================

	Entries whose owners sit below or beside the table's subsystem

	Simulation: the buildings read the time of day (night at creation, day
	for the night attachments' switch), the terrain cell of their position,
	their own production queue, the orders' facts of a unit, land corruption
	(level buildings that spread it start it; a removed building ends it;
	the corruption finds a building source through the building manager),
	the clear-position search and the path search for trained units, and
	the loads a worker may gather. A garrison's exit is the order pool's
	move. A unit that leaves the world leaves the building lists it is on
	(attackers on their way in, builders waiting at a site, workers inside;
	the building of a harvest order is its data, of a mining order the one
	linked to its deposit), and a garrisoned unit that dies leaves its
	garrison. Placement, steering and shots meet a map object's collision
	box (its model's kind-6 point). Fire reads the weather's rain and
	launches its spreading shots through the projectile manager; a shot's
	handle word is its slot index, and the burning object is the shot's
	ignored object so that it never hits its own source. The ghosts ask the
	builders' orders.

	Presentation: a building's night and day effect attachments, the parts
	of a worker's model that show its load, a unit's model instance, the
	humidity's shade of the buildings, the local player's
	sight of a building and of a point (the workers ask by player), the fog
	level of a projectile's point, the device's texture stages for the
	level's terrain detail and the texture table freed after the rasterizer.

===============================================================================
*/

namespace {

constexpr uint32_t NO_HANDLE = 0xFFFFFFFFu;
constexpr int32_t  SUBORDER_ATTACK_BUILDING = 10;
// Placement flags of a unit's own clear-position searches.
constexpr uint32_t UNIT_PLACE_FLAGS = 39;

// ---- time of day and weather ----

bool IsNight() {
	return g_TimeOfDay.IsStarted() && g_TimeOfDay.IsNight();
}

bool IsDay() {
	return !g_TimeOfDay.IsStarted() || g_TimeOfDay.IsDay();
}

float Humidity() {
	return g_WeatherSystem.IsInitialised() ? g_WeatherSystem.GetHumidity() : 0.0f;
}

float RainIntensity() {
	return g_WeatherSystem.IsInitialised() ? g_WeatherSystem.GetRainIntensity() : 0.0f;
}

// ---- terrain ----

uint32_t TerrainCell( float x, float y ) {
	if ( g_LevelTerrain == nullptr ) {
		return 0xFFFFu;
	}
	uint32_t column = 0;
	uint32_t row = 0;
	g_LevelTerrain->GetCellAt( x, y, column, row );
	return row * g_LevelTerrain->GetCellsAcross() + column;
}

// ---- units and their orders ----

int32_t CurrentOrderType( const Unit *unit ) {
	UnitState *s = GetUnitState( unit );
	UnitOrder *order = s != nullptr ? s->GetCurrentOrder() : nullptr;
	return order != nullptr ? order->type : -1;
}

bool IsDeadOrIncapacitated( const Unit *unit ) {
	UnitState *s = GetUnitState( unit );
	return s == nullptr || s->IsDead() || s->IsIncapacitated();
}

uint32_t AttackedBuilding( const Unit *unit ) {
	UnitState	 *s = GetUnitState( unit );
	UnitSuborder *sub = s != nullptr ? s->GetCurrentSuborder() : nullptr;
	return sub != nullptr && sub->type == SUBORDER_ATTACK_BUILDING ? sub->GetDataBuildingID() : NO_HANDLE;
}

// A hero below its type's top level gains the type's experience per point of damage.
void AddExperienceForDamage( Unit *unit, float damage ) {
	const UnitTypeRecord *t = unit != nullptr ? unit->GetTypeRecord() : nullptr;
	if ( t != nullptr && unit->IsHeroType() && unit->level < UnitHealthValue::TopLevel( *t ) ) {
		unit->AddExperience( damage * UnitHealthValue::ExperienceFactor( *t ) );
	}
}

void IssueExitMove( Unit *unit, const Q_Vector &to ) {
	g_OrderPool.IssueMove( unit, to, true, true, ISSUE_REPLACE, false );
}

bool FindClearPositionFor( const Unit *unit, const Q_Vector &around, float radius, Q_Vector &out ) {
	return FindClearPositionWithFilter( around, unit->GetRadius(), out, radius, unit->pathRequest.passMask,
										static_cast<int32_t>( unit->GetSlot() ), UNIT_PLACE_FLAGS, false, true, nullptr );
}

bool FindPathFor( Unit *unit, const Q_Vector &to ) {
	return g_PathManager != nullptr && g_PathManager->CanFindPath( unit->position, to, unit->GetPathRequest() );
}

// ---- land corruption ----

void StartCorruption( Building *b ) {
	g_CorruptionSystem.AddBuildingCorruption( b->GetHandleWord(), false, g_GameClock.GetGameTime() );
}

void RemoveFromCorruption( Building *b ) {
	g_CorruptionSystem.RemoveBuildingCorruption( b->GetHandleWord(), g_GameClock.GetGameTime() );
}

// ---- fire's projectiles ----

// The owner is left to the ignored object: a burning object is no shooter.
ObjectHandle LaunchFireProjectile( int32_t type, const Q_Vector &target, const Q_Vector &start, int32_t playerSlot, ObjectHandle,
								   int32_t damage, int32_t elapsed, int32_t flag ) {
	const Projectile *p = g_ProjectileManager.LaunchProjectile( type, target, start, playerSlot, nullptr, static_cast<float>( damage ),
																static_cast<uint32_t>( elapsed > 0 ? elapsed : 0 ), flag != 0 );
	return p != nullptr ? ObjectHandle( p->index ) : ObjectHandle::None();
}

void SetProjectileIgnoredObject( ObjectHandle projectile, ObjectHandle ignored ) {
	if ( projectile.IsNone() ) {
		return;
	}
	if ( Projectile *p = g_ProjectileManager.FindSlotByIndex( static_cast<int32_t>( projectile.word ) ) ) {
		p->ignoredObject = ignored.word;
	}
}

// ---- the local player's view ----

bool IsPointVisibleToLocal( float x, float y ) {
	return !g_FogOfWar.IsInitialised() || g_FogOfWar.IsPointVisible( g_PlayerManager.GetLocalPlayerSlot(), x, y );
}

bool IsBuildingVisibleToLocal( const Building *b ) {
	return b->GetOwner() == g_PlayerManager.GetLocalPlayerSlot() || IsPointVisibleToLocal( b->position.x, b->position.y );
}

float LocalFogLevel( float x, float y ) {
	return g_FogOfWar.IsInitialised() ? g_FogOfWar.GetShadeAt( x, y ) : 1.0f;
}

// ---- the unit lists of buildings ----

constexpr int32_t ORDER_HARVEST = 13;
constexpr int32_t ORDER_MINE_SUPPLIES = 14;

void RemoveFromIncoming( uint32_t building, uint32_t unit ) {
	if ( Building *b = g_BuildingManager.Resolve( ObjectHandle( building ) ) ) {
		b->RemoveMeleeAttacker( unit );
		b->RemoveRangedAttacker( unit );
	}
}

bool RemoveFromWaiting( uint32_t building, Unit *unit ) {
	Building *b = g_BuildingManager.Resolve( ObjectHandle( building ) );
	if ( b == nullptr || !b->HasBuilder( unit ) ) {
		return false;
	}
	b->RemoveBuilder( unit );
	return true;
}

bool RemoveFromStored( uint32_t building, Unit *unit ) {
	Building *b = g_BuildingManager.Resolve( ObjectHandle( building ) );
	if ( b == nullptr || !b->IsWorkerInside( unit ) ) {
		return false;
	}
	b->ReleaseWorkerInside( unit );
	return true;
}

uint32_t OrderBuilding( const Unit *unit ) {
	UnitState *s = GetUnitState( unit );
	UnitOrder *order = s != nullptr ? s->GetCurrentOrder() : nullptr;
	if ( order == nullptr ) {
		return NO_HANDLE;
	}
	if ( order->type == ORDER_HARVEST ) {
		return order->GetDataBuildingID1();
	}
	if ( order->type != ORDER_MINE_SUPPLIES ) {
		return NO_HANDLE;
	}
	// the mine is the building linked to the deposit, as the mining order finds it
	const Object *deposit = g_ObjectManager.Resolve( ObjectHandle( order->GetDataObjectID1() ) );
	if ( deposit == nullptr ) {
		return NO_HANDLE;
	}
	Q_List<Building>::Node *it = nullptr;
	for ( Building *b = g_BuildingManager.GetFirstBuilding( &it ); b != nullptr; b = g_BuildingManager.GetNextBuilding( &it ) ) {
		if ( b->GetLinkedObject() == deposit ) {
			return b->GetHandleWord();
		}
	}
	return NO_HANDLE;
}

// The first building of the unit's player whose garrison holds it.
void ReleaseFromBuilding( Unit *unit ) {
	for ( uint32_t i = 0; i < BuildingManager::POOL_SIZE; i++ ) {
		Building *b = g_BuildingManager.GetBuilding( i );
		if ( b == nullptr ) {
			return;
		}
		if ( !b->IsReleased() && b->GetOwner() == unit->GetPlayer() && b->LetOutDyingUnit( unit ) ) {
			return;
		}
	}
}

// ---- map objects in the way ----

constexpr int32_t POINT_COLLISION = 6;

bool ObjectCollision( int32_t, uint32_t slot, Q_OrientedBox &box, float &z ) {
	const Object *o = g_ObjectManager.GetObjectAt( slot );
	if ( o == nullptr || o->IsReleased() || !o->GetAttachmentBox( POINT_COLLISION, 0, box ) ) {
		return false;
	}
	z = o->position.z;
	return true;
}

// ---- models ----

// Group 0x4000000 shows at night, 0x8000000 by day.
constexpr uint32_t NIGHT_ATTACHMENTS = 0x4000000u;
constexpr uint32_t DAY_ATTACHMENTS = 0x8000000u;

void SetNightAttachments( Building *b, bool night ) {
	VisualModelInstance *m = b->visualBuilding != nullptr ? dynamic_cast<VisualModelInstance *>( b->visualBuilding->GetModel() ) : nullptr;
	if ( m == nullptr ) {
		return;
	}
	m->GetInstance().EnableEffectAttachments( true, NIGHT_ATTACHMENTS, 0, night );
	m->GetInstance().EnableEffectAttachments( true, DAY_ATTACHMENTS, 0, !night );
}

Q_ModelInstance *UnitModelInstance( const Unit *unit ) {
	WorldModelInstance *m = dynamic_cast<WorldModelInstance *>( unit->GetModel() );
	return m != nullptr ? &m->GetInstance() : nullptr;
}

// The child models whose flags hold the mask.
void SetPartsVisible( Unit *unit, uint32_t mask, bool visible ) {
	if ( Q_ModelInstance *m = UnitModelInstance( unit ) ) {
		m->SetChildModelsVisibleByFlags( true, mask, 0, visible, true );
	}
}

} // namespace

void BindOwnerServices() {
	BuildingServices &b = g_BuildingServices;
	b.getTerrainCell = TerrainCell;
	b.isNight = IsNight;
	b.isDay = IsDay;
	b.getHumidity = Humidity;
	b.addExperienceForDamage = AddExperienceForDamage;
	b.issueExitMove = IssueExitMove;
	b.getCurrentOrderType = CurrentOrderType;
	b.isDeadOrIncapacitated = IsDeadOrIncapacitated;
	b.getAttackedBuilding = AttackedBuilding;
	b.getQueueLength = []( const Building *building ) { return building->GetQueueLength(); };
	b.refundQueueItem = []( Building *building, uint32_t index ) { building->RefundQueueItem( index ); };
	b.clearQueue = []( Building *building ) { building->GetQueue().Reset(); };
	b.startCorruption = StartCorruption;
	// land corruption finds a building source through it
	g_FlammableResolvers.resolveBuilding = []( ObjectHandle h ) -> FlammableObject * { return g_BuildingManager.Resolve( h ); };
	b.removeFromCorruption = RemoveFromCorruption;
	b.findClearPosition = FindClearPositionFor;
	b.findPath = FindPathFor;
	b.isGatherableBy = IsGatherableBy;

	FireServices &f = g_FireServices;
	f.getRainIntensity = RainIntensity;
	f.launchProjectile = LaunchFireProjectile;
	f.setProjectileIgnoredObject = SetProjectileIgnoredObject;

	g_GhostBuildingServices.forEachBuilderOrder = WalkBuilderOrders;
	g_WorkerServices.isPointVisible = []( int32_t player, float x, float y ) { return g_FogOfWar.IsPointVisible( player, x, y ); };
	g_BuildingDrawServices.isPointVisible = IsPointVisibleToLocal;
	g_BuildingDrawServices.isBuildingVisible = IsBuildingVisibleToLocal;
	g_ProjectileServices.getLocalFogLevel = LocalFogLevel;

	g_LevelServices.getSimultaneousTextures = [] { return Q_Rasterizer::IsInitialised() ? Q_Rasterizer::GetMaxSimultaneousTextures() : 0u; };
	g_LevelServices.hasTempRegister = [] { return Q_Rasterizer::IsInitialised() && Q_Rasterizer::SupportsTempStageArgument(); };
	g_DisplaySettingsServices.freeTextureTable = [] { Q_TextureManager::FreeTable(); };
	BindStartingUnits();
	BindTurnPlayers();

	b.setNightAttachments = SetNightAttachments;
	g_WorkerServices.setPartsVisible = SetPartsVisible;
	g_UnitPresentation.getModelInstance = UnitModelInstance;
	g_PlacementServices.getObjectCollision = ObjectCollision;
	UnitLinkServices &l = g_UnitLinkServices;
	l.removeFromIncoming = RemoveFromIncoming;
	l.removeFromWaiting = RemoveFromWaiting;
	l.removeFromStored = RemoveFromStored;
	l.getOrderBuilding = OrderBuilding;
	g_UnitServices.releaseFromBuilding = ReleaseFromBuilding;
}

void UnbindOwnerServices() {
	BuildingServices &b = g_BuildingServices;
	b.getTerrainCell = nullptr;
	b.isNight = nullptr;
	b.isDay = nullptr;
	b.getHumidity = nullptr;
	b.addExperienceForDamage = nullptr;
	b.issueExitMove = nullptr;
	b.getCurrentOrderType = nullptr;
	b.isDeadOrIncapacitated = nullptr;
	b.getAttackedBuilding = nullptr;
	b.getQueueLength = nullptr;
	b.refundQueueItem = nullptr;
	b.clearQueue = nullptr;
	b.startCorruption = nullptr;
	g_FlammableResolvers.resolveBuilding = nullptr;
	b.removeFromCorruption = nullptr;
	b.findClearPosition = nullptr;
	b.findPath = nullptr;
	b.isGatherableBy = nullptr;
	g_FireServices.getRainIntensity = nullptr;
	g_FireServices.launchProjectile = nullptr;
	g_FireServices.setProjectileIgnoredObject = nullptr;
	g_GhostBuildingServices.forEachBuilderOrder = nullptr;
	g_WorkerServices.isPointVisible = nullptr;
	g_BuildingDrawServices.isPointVisible = nullptr;
	g_BuildingDrawServices.isBuildingVisible = nullptr;
	g_ProjectileServices.getLocalFogLevel = nullptr;
	g_LevelServices.getSimultaneousTextures = nullptr;
	g_LevelServices.hasTempRegister = nullptr;
	g_DisplaySettingsServices.freeTextureTable = nullptr;
	UnbindStartingUnits();
	UnbindTurnPlayers();
	b.setNightAttachments = nullptr;
	g_WorkerServices.setPartsVisible = nullptr;
	g_UnitPresentation.getModelInstance = nullptr;
	g_PlacementServices.getObjectCollision = nullptr;
	g_UnitLinkServices.removeFromIncoming = nullptr;
	g_UnitLinkServices.removeFromWaiting = nullptr;
	g_UnitLinkServices.removeFromStored = nullptr;
	g_UnitLinkServices.getOrderBuilding = nullptr;
	g_UnitServices.releaseFromBuilding = nullptr;
}
