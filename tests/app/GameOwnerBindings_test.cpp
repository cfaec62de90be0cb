// What the buildings, fire and the skirmish start ask of the time of day, the weather, the terrain, the orders,
// land corruption and the projectiles, through the executable's bindings in the running sample game.

#include "SampleGameFixture.h"

#include "app/GameClock.h"
#include "app/GameSetup.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "orders/OrderPool.h"
#include "orders/OrderTypes.h"
#include "orders/UnitState.h"
#include "orders/WorkerServices.h"
#include "terrain/CorruptionSystem.h"
#include "terrain/Q_Terrain.h"
#include "terrain/TimeOfDay.h"
#include "terrain/WeatherSystem.h"
#include "tools/SkirmishLevel.h"
#include "units/ProjectileManager.h"
#include "pathing/PlacementQueries.h"
#include "units/Unit.h"
#include "units/UnitLinkServices.h"
#include "units/UnitPresentation.h"
#include "units/UnitServices.h"
#include "units/UnitManagerClass.h"
#include "world/FlammableObject.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/PlayerManager.h"
#include "world/WorldModelInstance.h"

#include <cmath>

namespace {

constexpr int32_t  TOWER_TYPE = 3;
constexpr int32_t  BARRACKS_TYPE = 6;
constexpr int32_t  SWORDSMAN_TYPE = 1;
constexpr uint32_t NO_HANDLE = 0xFFFFFFFFu;

// A complete building of the type for the player on clear ground beside its start; null when none fits.
Building *PlaceBeside( int32_t player, int32_t type, float dx, float dy ) {
	const Player *p = g_PlayerManager.GetPlayer( player );
	if ( p == nullptr || g_LevelTerrain == nullptr ) {
		return nullptr;
	}
	Q_Vector where = p->startPosition;
	where.x += dx;
	where.y += dy;
	where.z = g_LevelTerrain->GetHeightAt( where.x, where.y );
	return g_BuildingManager.CreateBuilding( type, player, where, Q_Quaternion(), Building::STATE_COMPLETE );
}

// The active epicentre bound to the building; null when none.
const CorruptionEpicenter *EpicenterOf( const Building *b ) {
	for ( uint32_t n = g_CorruptionSystem.FirstActiveEpicenter(); n != 0; n = g_CorruptionSystem.NextActiveEpicenter( n ) ) {
		const CorruptionEpicenter &e = g_CorruptionSystem.GetEpicenter( n );
		if ( e.sourceBuilding == b->GetHandleWord() ) {
			return &e;
		}
	}
	return nullptr;
}

uint32_t CountUnitsOf( int32_t player, int32_t type ) {
	uint32_t n = 0;
	Unit	*it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( player, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( player, &it ) ) {
		n += u->GetUnitType() == type ? 1u : 0u;
	}
	return n;
}

// A unit of the type for the player at an offset from its start.
Unit *CreateBeside( int32_t player, int32_t type, float dx, float dy ) {
	const Player *p = g_PlayerManager.GetPlayer( player );
	if ( p == nullptr || g_LevelTerrain == nullptr ) {
		return nullptr;
	}
	Q_Matrix at;
	at.SetTranslationXYZ( p->startPosition.x + dx, p->startPosition.y + dy, g_LevelTerrain->GetHeightAt( p->startPosition.x + dx, p->startPosition.y + dy ) );
	return g_UnitManager.CreateUnit( type, player, at, 1.0f, -1, true );
}

bool HoldsAttacker( Building *b, uint32_t handle ) {
	for ( int32_t h = b->GetFirstMeleeAttacker(); h != -1; h = b->GetNextMeleeAttacker() ) {
		if ( static_cast<uint32_t>( h ) == handle ) {
			return true;
		}
	}
	for ( int32_t h = b->GetFirstRangedAttacker(); h != -1; h = b->GetNextRangedAttacker() ) {
		if ( static_cast<uint32_t>( h ) == handle ) {
			return true;
		}
	}
	return false;
}

} // namespace

using GameOwnerBindingsTest = SampleGameTest;

// Night at creation and the day switch from the time of day; the weather's shade from the humidity; the cell index
// of the position from the level's terrain.
TEST_F( GameOwnerBindingsTest, ABuildingReadsTheTimeOfDayTheHumidityAndItsTerrainCell ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_TRUE( g_TimeOfDay.IsStarted() );
	const float dawn = g_TimeOfDay.GetDawn();
	const float dusk = g_TimeOfDay.GetDusk();

	g_TimeOfDay.SetTimeOfDay( ( dawn + dusk ) / 2.0f );
	EXPECT_FALSE( g_BuildingServices.isNight() );
	EXPECT_TRUE( g_BuildingServices.isDay() );
	g_TimeOfDay.SetTimeOfDay( dusk + ( 1.0f - dusk ) / 2.0f );
	EXPECT_TRUE( g_BuildingServices.isNight() );
	EXPECT_FALSE( g_BuildingServices.isDay() );

	Building *b = PlaceBeside( 0, TOWER_TYPE, 14.0f, 14.0f );
	ASSERT_NE( b, nullptr );
	uint32_t column = 0, row = 0;
	g_LevelTerrain->GetCellAt( b->position.x, b->position.y, column, row );
	EXPECT_EQ( b->GetTerrainCell(), row * g_LevelTerrain->GetCellsAcross() + column );
	EXPECT_NE( b->GetTerrainCell(), 0xFFFFu );

	ASSERT_TRUE( g_WeatherSystem.IsInitialised() );
	g_WeatherSystem.SetHumidity( 80.0f );
	float shade[4];
	ComputeWeatherShade( shade );
	EXPECT_FLOAT_EQ( shade[0], 1.0f - g_WeatherSystem.GetHumidity() * 0.01f * 0.65f );
	EXPECT_LT( shade[0], 1.0f ) << "a humid day darkens the buildings";
}

// A garrisoned unit let out walks from the door; a destroyed building pays its queue back and empties it.
TEST_F( GameOwnerBindingsTest, AReleasedUnitMovesOutAndADestroyedBuildingRefundsItsQueue ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	Building *tower = PlaceBeside( 0, TOWER_TYPE, 14.0f, 14.0f );
	ASSERT_NE( tower, nullptr );
	const Player *owner = g_PlayerManager.GetPlayer( 0 );
	Q_Matrix	  at;
	at.SetTranslationXYZ( owner->startPosition.x + 10.0f, owner->startPosition.y + 10.0f,
						  g_LevelTerrain->GetHeightAt( owner->startPosition.x + 10.0f, owner->startPosition.y + 10.0f ) );
	Unit *u = g_UnitManager.CreateUnit( SWORDSMAN_TYPE, 0, at, 1.0f, -1, true );
	ASSERT_NE( u, nullptr );
	ASSERT_TRUE( tower->GarrisonUnit( u ) );
	tower->ReleaseUnit( u );
	EXPECT_FALSE( tower->IsGarrisoned( u ) );
	UnitState *s = GetUnitState( u );
	ASSERT_NE( s, nullptr );
	ASSERT_NE( s->GetCurrentOrder(), nullptr );
	EXPECT_EQ( s->GetCurrentOrder()->type, UNITORDER_MOVE ) << "the exit move of the order pool";

	Building *barracks = PlaceBeside( 0, BARRACKS_TYPE, -16.0f, 14.0f );
	ASSERT_NE( barracks, nullptr );
	Player *p = g_PlayerManager.GetPlayer( 0 );
	p->SetFood( 100 );
	p->SetOre( 100 );
	const uint32_t food = p->food, ore = p->ore;
	ASSERT_TRUE( barracks->Enqueue( ProductionQueue::KIND_UNIT, SWORDSMAN_TYPE, 20, 10, 0 ) );
	ASSERT_TRUE( barracks->Enqueue( ProductionQueue::KIND_UNIT, SWORDSMAN_TYPE, 20, 10, 0 ) );
	EXPECT_EQ( g_BuildingServices.getQueueLength( barracks ), 2u );
	barracks->AddHitPoints( -1.0e9f, false );
	ASSERT_TRUE( barracks->IsDead() );
	EXPECT_EQ( p->food, food + 40u );
	EXPECT_EQ( p->ore, ore + 20u );
	EXPECT_EQ( barracks->GetQueueLength(), 0u );
}

// Corruption bound to a building grows from it and fades once the building is removed.
TEST_F( GameOwnerBindingsTest, CorruptionStartsFromABuildingAndFadesWhenItGoes ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_TRUE( g_CorruptionSystem.IsInitialised() );
	Building *b = PlaceBeside( 1, TOWER_TYPE, 14.0f, -14.0f );
	ASSERT_NE( b, nullptr );
	g_BuildingServices.startCorruption( b );
	const CorruptionEpicenter *e = EpicenterOf( b );
	ASSERT_NE( e, nullptr );
	EXPECT_EQ( e->state, CorruptionEpicenter::GROWING );
	EXPECT_FLOAT_EQ( e->x, b->position.x );
	g_BuildingManager.DeleteBuilding( b );
	EXPECT_EQ( e->state, CorruptionEpicenter::FADING );
}

// Fire's spreading shot: launched by the projectile manager from the emitter toward the target, with the burning
// object as the object it passes through.
TEST_F( GameOwnerBindingsTest, ABurningObjectLaunchesItsShotAndItIgnoresTheObject ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	Object *burning = g_ObjectManager.GetFirst();
	ASSERT_NE( burning, nullptr );
	const uint32_t	   used = g_ProjectileManager.GetUsedCount();
	const Q_Vector	   start( burning->position.x, burning->position.y, burning->position.z + 2.0f, 1.0f );
	const Q_Vector	   target( burning->position.x + 6.0f, burning->position.y, burning->position.z, 1.0f );
	const ObjectHandle shot = g_FireServices.launchProjectile( FlammableObject::SPREAD_PROJECTILE, target, start,
															   FlammableObject::NATURE_SLOT, burning->GetHandle(), 0, 1000, 0 );
	ASSERT_FALSE( shot.IsNone() ) << "the fire brand's weapon is in the rules";
	EXPECT_EQ( g_ProjectileManager.GetUsedCount(), used + 1u );
	g_FireServices.setProjectileIgnoredObject( shot, burning->GetHandle() );
	const Projectile *p = g_ProjectileManager.FindSlotByIndex( static_cast<int32_t>( shot.word ) );
	ASSERT_NE( p, nullptr );
	EXPECT_EQ( p->weapon, FlammableObject::SPREAD_PROJECTILE );
	EXPECT_EQ( p->player, FlammableObject::NATURE_SLOT );
	EXPECT_EQ( p->ignoredObject, burning->GetHandleWord() );
	// a stale handle is no shot
	g_FireServices.setProjectileIgnoredObject( ObjectHandle::None(), burning->GetHandle() );
	EXPECT_TRUE( RunSteps( 20 ) );
}

// The open level places no base: the skirmish start gives each player its start building at the nearest resource
// site, its food and ore and its settlers (side 2 one more unit); the Night Keep has its warpost beside it, and
// the land that corrupts gives its player power.
TEST_F( GameOwnerBindingsTest, TheSkirmishStartPlacesBuildingsAndUnitsWhereTheLevelPlacesNone ) {
	ASSERT_NO_FATAL_FAILURE( StartGame( SKIRMISH_OPEN_LEVEL_NAME ) );
	ASSERT_EQ( g_GameSetup.useLevelUnits, 0 );
	const struct {
		int32_t	 player, building, settler;
		uint32_t extra, warposts;
	} starts[2] = { { 0, 13, 39, 0, 0 }, { 1, 12, 40, 1, 1 } };
	for ( const auto &s : starts ) {
		SCOPED_TRACE( s.player );
		const Player *p = g_PlayerManager.GetPlayer( s.player );
		ASSERT_NE( p, nullptr );
		Building *b = FirstBuildingOf( s.player, s.building );
		ASSERT_NE( b, nullptr ) << "the start building";
		EXPECT_EQ( g_BuildingManager.GetPlayerBuildingCount( s.player ), 1u + s.warposts ) << "no base of the level's own";
		EXPECT_LT( std::hypot( b->position.x - p->startPosition.x, b->position.y - p->startPosition.y ), 60.0f );
		if ( const Building *w = FirstBuildingOf( s.player, 1 ) ) {
			EXPECT_LT( std::hypot( w->position.x - b->position.x, w->position.y - b->position.y ), 20.0f ) << "the warpost beside it";
		}
		EXPECT_EQ( CountUnitsOf( s.player, s.settler ), 4u );
		EXPECT_EQ( CountUnitsOf( s.player, 50 ), s.extra );
		EXPECT_GT( p->food, 0u );
		EXPECT_GT( p->ore, 0u );
	}
	EXPECT_TRUE( RunSteps( 20 ) );
	EXPECT_EQ( g_PlayerManager.GetPlayer( 0 )->powerPoints, 0.0f );
	EXPECT_GT( g_PlayerManager.GetPlayer( 1 )->powerPoints, 0.0f ) << "the warpost's land pays no power";
}

// A unit that leaves the world leaves the attacker lists, the builders and the workers inside of a building, and a
// worker inside comes back into the world; a building gone or a list without the unit changes nothing.
TEST_F( GameOwnerBindingsTest, AUnitLeavesTheListsOfItsBuilding ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	Building *tower = PlaceBeside( 0, TOWER_TYPE, 14.0f, 14.0f );
	ASSERT_NE( tower, nullptr );
	Unit *u = CreateBeside( 0, SWORDSMAN_TYPE, 10.0f, 10.0f );
	ASSERT_NE( u, nullptr );
	const uint32_t			building = tower->GetHandleWord();
	const uint32_t			unit = u->GetObjectHandle().word;
	const UnitLinkServices &l = g_UnitLinkServices;

	tower->AddMeleeAttacker( unit );
	tower->AddRangedAttacker( unit );
	l.removeFromIncoming( building, unit );
	EXPECT_FALSE( HoldsAttacker( tower, unit ) );

	tower->AddBuilder( u );
	EXPECT_FALSE( l.removeFromWaiting( NO_HANDLE, u ) ) << "no building";
	EXPECT_TRUE( l.removeFromWaiting( building, u ) );
	EXPECT_FALSE( tower->HasBuilder( u ) );
	EXPECT_FALSE( l.removeFromWaiting( building, u ) ) << "the list no longer holds it";

	tower->TakeWorkerInside( u );
	ASSERT_EQ( u->GetLimboMode(), Building::LIMBO_WORKING );
	EXPECT_TRUE( l.removeFromStored( building, u ) );
	EXPECT_FALSE( tower->IsWorkerInside( u ) );
	EXPECT_EQ( u->GetLimboMode(), 0 ) << "back in the world";
	EXPECT_FALSE( l.removeFromStored( building, u ) );

	// the whole leaving: a harvester inside its building is off the list once deleted
	Unit *harvester = CreateBeside( 0, SWORDSMAN_TYPE, 12.0f, 8.0f );
	ASSERT_NE( harvester, nullptr );
	g_OrderPool.IssueHarvestBuilding( harvester, tower, false, false, ISSUE_REPLACE, false );
	ASSERT_EQ( l.getOrderBuilding( harvester ), building );
	tower->TakeWorkerInside( harvester );
	ASSERT_TRUE( tower->IsWorkerInside( harvester ) );
	g_UnitManager.DeleteUnit( harvester );
	EXPECT_FALSE( tower->IsWorkerInside( harvester ) );
	EXPECT_EQ( tower->GetWorkerInsideCount(), 0u );
	EXPECT_TRUE( RunSteps( 3 ) );
}

// The building of a harvest order is the order's own; a unit without one has none.
TEST_F( GameOwnerBindingsTest, TheBuildingOfAHarvestOrderIsItsData ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	Building *tower = PlaceBeside( 0, TOWER_TYPE, 14.0f, 14.0f );
	ASSERT_NE( tower, nullptr );
	Unit *u = CreateBeside( 0, SWORDSMAN_TYPE, 10.0f, 10.0f );
	ASSERT_NE( u, nullptr );
	EXPECT_EQ( g_UnitLinkServices.getOrderBuilding( u ), NO_HANDLE );
	g_OrderPool.IssueHarvestBuilding( u, tower, false, false, ISSUE_REPLACE, false );
	UnitState *s = GetUnitState( u );
	ASSERT_NE( s, nullptr );
	ASSERT_NE( s->GetCurrentOrder(), nullptr );
	ASSERT_EQ( s->GetCurrentOrder()->type, UNITORDER_HARVEST );
	EXPECT_EQ( g_UnitLinkServices.getOrderBuilding( u ), tower->GetHandleWord() );
}

// A garrisoned unit that dies leaves the garrison where it is, with no exit move.
TEST_F( GameOwnerBindingsTest, AGarrisonedUnitThatDiesLeavesTheGarrison ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	Building *tower = PlaceBeside( 0, TOWER_TYPE, 14.0f, 14.0f );
	ASSERT_NE( tower, nullptr );
	Unit *u = CreateBeside( 0, SWORDSMAN_TYPE, 10.0f, 10.0f );
	ASSERT_NE( u, nullptr );
	ASSERT_TRUE( tower->GarrisonUnit( u ) );
	ASSERT_EQ( u->GetLimboMode(), Building::LIMBO_GARRISON );
	u->Kill( true );
	EXPECT_FALSE( tower->IsGarrisoned( u ) );
	EXPECT_EQ( u->GetLimboMode(), 0 );
	EXPECT_EQ( tower->GetGarrisonCount(), 0u );
	EXPECT_TRUE( RunSteps( 5 ) );
}

// A map object's collision box (its model's kind-6 point) stands in the way of placement.
TEST_F( GameOwnerBindingsTest, AMapObjectsCollisionBoxBlocksAPlace ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	const Object *blocking = nullptr;
	Q_OrientedBox box;
	float		  z = 0.0f;
	for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr && blocking == nullptr; o = g_ObjectManager.GetNext( o ) ) {
		if ( g_PlacementServices.getObjectCollision( 0, o->GetHandle().GetSlot(), box, z ) ) {
			blocking = o;
		}
	}
	ASSERT_NE( blocking, nullptr ) << "the sample trees, rocks and deposits carry collision boxes";
	EXPECT_FLOAT_EQ( z, blocking->position.z );
	EXPECT_TRUE( box.ContainsPoint2D( blocking->position.x, blocking->position.y, 0.0f, false ) );
	EXPECT_FALSE( g_PlacementServices.getObjectCollision( 0, 0xFFFFFu, box, z ) ) << "no object in that slot";

	constexpr uint32_t MAP_OBJECTS = 4;
	const Q_Vector	   at = blocking->position;
	EXPECT_TRUE( IsPositionClear( at, 0.2f, 0, 0, -1, -1, false ) ) << "nothing else in the way";
	EXPECT_FALSE( IsPositionClear( at, 0.2f, 0, MAP_OBJECTS, -1, -1, false ) );
}

// The unit's model instance is its world model's. The sample models carry no flagged load parts and no grouped
// night attachments, so the two switches only run on real models here.
TEST_F( GameOwnerBindingsTest, TheModelsOfUnitsAndBuildingsAreReached ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	Unit *u = CreateBeside( 0, SWORDSMAN_TYPE, 10.0f, 10.0f );
	ASSERT_NE( u, nullptr );
	WorldModelInstance *m = dynamic_cast<WorldModelInstance *>( u->GetModel() );
	ASSERT_NE( m, nullptr );
	EXPECT_EQ( g_UnitPresentation.getModelInstance( u ), &m->GetInstance() );
	g_WorkerServices.setPartsVisible( u, 4096, true );
	g_WorkerServices.setPartsVisible( u, 8192, false );

	Building *tower = PlaceBeside( 0, TOWER_TYPE, 14.0f, 14.0f );
	ASSERT_NE( tower, nullptr );
	g_BuildingServices.setNightAttachments( tower, true );
	g_BuildingServices.setNightAttachments( tower, false );
	EXPECT_TRUE( RunSteps( 2 ) );
}
