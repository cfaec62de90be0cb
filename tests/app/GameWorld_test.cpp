// The players', map objects' and companions' hooks over the game's buildings and units, on the built sample
// level started headless on the executable's bindings.

#include "SampleGameFixture.h"

#include "app/GameSetup.h"
#include "app/SimulationStep.h"
#include "app/StateHash.h"
#include "app/TurnController.h"
#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "database/DatLoader.h"
#include "net/Q_SyncRecord.h"
#include "pathing/Formation.h"
#include "render/device/Q_Rasterizer.h"
#include "terrain/CorruptionSystem.h"
#include "terrain/Q_Terrain.h"
#include "terrain/TimeOfDay.h"
#include "terrain/WeatherSystem.h"
#include "terrain/UnitInfluenceGrid.h"
#include "tools/SampleData.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/DynamicModelAttachmentManager.h"
#include "world/FogOfWar.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "world/ObjectType.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/PlayerManager.h"
#include "world/VisualModelInstance.h"
#include "world/VisualObject.h"

#include <chrono>
#include <thread>

namespace {

constexpr int32_t HALL_TYPE = 0;
constexpr int32_t MINE_TYPE = 9;

// The loaded row, to switch a value for one test and put it back after.
template <typename Row>
Row *Mutable( const Row *row ) {
	return const_cast<Row *>( row );
}

uint32_t		 s_Frames = 0;
AppShellServices s_Bound;

// The grid's flatten records of the building standing at ( x, y ).
int32_t FlattenEntriesOf( const UnitInfluenceGrid &grid, float x, float y ) {
	int32_t found = 0;
	for ( int32_t c = 0; c < UnitInfluenceGrid::CELLS; c++ ) {
		for ( int32_t r = 0; r < UnitInfluenceGrid::CELLS; r++ ) {
			int32_t					  n = 0;
			const UnitInfluenceEntry *e = grid.GetEntries( c, r, n );
			for ( int32_t i = 0; i < n; i++ ) {
				found += e[i].kind == UnitInfluenceGrid::KIND_FLATTEN && e[i].x == x && e[i].y == y ? 1 : 0;
			}
		}
	}
	return found;
}

} // namespace

class GameWorldTest : public SampleGameTest {
protected:
	// Dispatches until the game has drawn the frames (the cullers have the camera's view then).
	static bool RunFrames( uint32_t frames ) {
		s_Bound = g_AppServices;
		s_Frames = 0;
		g_AppServices.rebuildVisibility = [] {
			s_Frames++;
			s_Bound.rebuildVisibility();
		};
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( s_Frames < frames && std::chrono::steady_clock::now() < end ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
		g_AppServices.rebuildVisibility = s_Bound.rebuildVisibility;
		return s_Frames >= frames;
	}
};

// The base centre is the mean of the player's living buildings whose type counts for it: none on the sample
// data (the far-from-base factor applies), the hall alone, then the hall and a second one; the other player's
// hall never counts, and a destroyed one drops out.
TEST_F( GameWorldTest, TheBaseCentreIsTheMeanOfThePlayersBaseBuildings ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	Player *player = g_PlayerManager.GetPlayer( 0 );
	ASSERT_NE( player, nullptr );
	Building *hall = FirstBuildingOf( 0, HALL_TYPE );
	ASSERT_NE( hall, nullptr );
	ASSERT_NE( FirstBuildingOf( 1, HALL_TYPE ), nullptr );
	const float w = g_LevelTerrain->GetWorldWidth();
	const float h = g_LevelTerrain->GetWorldHeight();

	player->UpdateBaseCentre( w, h );
	EXPECT_FALSE( player->hasBase ) << "no sample type counts for the base centre";

	BuildingTypeRecord *row = Mutable( DatLoader::GetBuildingType( HALL_TYPE ) );
	row->field92 = 1;
	player->UpdateBaseCentre( w, h );
	EXPECT_TRUE( player->hasBase );
	EXPECT_FLOAT_EQ( player->baseCentre.x, hall->position.x );
	EXPECT_FLOAT_EQ( player->baseCentre.y, hall->position.y );
	EXPECT_EQ( player->baseCentre.z, 0.0f );
	EXPECT_GT( player->baseReach, 0.0f );

	const Q_Vector at( hall->position.x + 20.0f, hall->position.y - 8.0f, hall->position.z );
	Building	  *second = g_BuildingManager.CreateBuilding( HALL_TYPE, 0, at, Q_Quaternion(), Building::STATE_COMPLETE );
	ASSERT_NE( second, nullptr );
	player->UpdateBaseCentre( w, h );
	EXPECT_FLOAT_EQ( player->baseCentre.x, ( hall->position.x + second->position.x ) * 0.5f );
	EXPECT_FLOAT_EQ( player->baseCentre.y, ( hall->position.y + second->position.y ) * 0.5f );

	second->AddHitPoints( -second->GetHitPoints(), false );
	ASSERT_TRUE( second->IsDead() );
	player->UpdateBaseCentre( w, h );
	EXPECT_FLOAT_EQ( player->baseCentre.x, hall->position.x ) << "a destroyed hall no longer counts";
	row->field92 = 0;
}

// A revealed player (countdown run out): every one of its units is detected by every active player, so the
// others see its hidden units too.
TEST_F( GameWorldTest, ARevealedPlayersUnitsAreSeenByEveryActivePlayer ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_NE( g_PlayerServices.markUnitsSeenByAll, nullptr );
	ASSERT_GT( g_UnitManager.GetPlayerUnitCount( 1 ), 0u );
	g_PlayerServices.markUnitsSeenByAll( 1 );
	Unit *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( 1, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( 1, &it ) ) {
		EXPECT_TRUE( u->IsDetectedByPlayer( 0 ) );
		EXPECT_TRUE( u->IsDetectedByPlayer( 1 ) );
		EXPECT_TRUE( u->IsDetectedByPlayer( 9 ) ) << "nature is active too";
		EXPECT_FALSE( u->IsDetectedByPlayer( 5 ) ) << "an empty slot is no player";
	}
	g_PlayerServices.markUnitsSeenByAll( 10 ); // outside the slots: nothing
}

// The mine stands on the ore vein: the vein's host is the mine, point and pick queries pass over it, the
// mine's workers take the second harvest values, and once the mine is removed the vein is free again.
TEST_F( GameWorldTest, TheMineIsTheHostOfItsVein ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	Building *mine = FirstBuildingOf( 0, MINE_TYPE );
	ASSERT_NE( mine, nullptr );
	Object *vein = mine->GetLinkedObject();
	ASSERT_NE( vein, nullptr ) << "the level sets the mine on a vein";
	EXPECT_EQ( vein->GetHostBuilding().word, mine->GetHandleWord() );
	EXPECT_EQ( g_ObjectManager.FindObjectAt( vein->position.x, vein->position.y ), nullptr ) << "under its mine";

	const ObjectTypeValues *v = vein->GetTypeValues();
	ASSERT_NE( v, nullptr );
	ASSERT_NE( v->harvestLoad[0], v->harvestLoad[1] );
	EXPECT_EQ( g_BuildingServices.getHarvestLoad( vein ), v->harvestLoad[1] );
	EXPECT_EQ( g_BuildingServices.getHarvestRate( vein ), v->harvestRate[1] );

	ASSERT_NE( g_VisualObjectServices.getHostBuildingState, nullptr );
	EXPECT_EQ( g_VisualObjectServices.getHostBuildingState( vein ), 1 ) << "the local player sees its own mine";
	const Building *enemyMine = FirstBuildingOf( 1, MINE_TYPE );
	ASSERT_NE( enemyMine, nullptr );
	ASSERT_NE( enemyMine->GetLinkedObject(), nullptr );
	const bool seen = g_FogOfWar.IsPointVisible( 0, enemyMine->position.x, enemyMine->position.y );
	EXPECT_EQ( g_VisualObjectServices.getHostBuildingState( enemyMine->GetLinkedObject() ), seen ? 1 : 0 );

	g_BuildingManager.DeleteBuilding( mine );
	EXPECT_FALSE( vein->HasHostBuilding() );
	EXPECT_EQ( g_VisualObjectServices.getHostBuildingState( vein ), -1 );
	EXPECT_EQ( g_BuildingServices.getHarvestLoad( vein ), v->harvestLoad[0] );
	EXPECT_EQ( g_ObjectManager.FindObjectAt( vein->position.x, vein->position.y ), vein );
}

// Portraits: every player sees an ordinary object's; an object hidden until seen shows it to its owner's
// allies and to a player that sees it, and to no one else.
TEST_F( GameWorldTest, AHiddenObjectsPortraitIsForThoseWhoMaySeeIt ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	constexpr int32_t TYPE = 400;
	ObjectTypeValues  values = MakeObjectTypeValues();
	values.portrait = 77;
	DefineObjectType( TYPE, &values );
	const Building *hall = FirstBuildingOf( 0, HALL_TYPE );
	ASSERT_NE( hall, nullptr );
	const Q_Vector at( hall->position.x + 14.0f, hall->position.y, hall->position.z );
	Object		  *plain = g_ObjectManager.CreateObject( TYPE, 0, at, Q_Quaternion() );
	values.hiddenUntilSeen = true;
	DefineObjectType( TYPE + 1, &values );
	Object *hidden = g_ObjectManager.CreateObject( TYPE + 1, 0, at, Q_Quaternion() );
	ASSERT_NE( plain, nullptr );
	ASSERT_NE( hidden, nullptr );
	const auto portrait = g_VisualObjectServices.getPortrait;
	ASSERT_NE( portrait, nullptr );

	const struct {
		const Object *object;
		int32_t		  player;
		int32_t		  expected;
	} cases[] = { { plain, 1, 77 }, { plain, -1, 77 }, { hidden, -1, 77 }, { hidden, 0, 77 }, { hidden, 1, 0 } };
	for ( const auto &c : cases ) {
		EXPECT_EQ( portrait( c.object, c.player ), c.expected ) << ( c.object == hidden ? "hidden" : "plain" ) << " " << c.player;
	}
	hidden->MarkSeenBy( 1 );
	EXPECT_EQ( portrait( hidden, 1 ), 77 ) << "seen by the player";
	EXPECT_EQ( portrait( nullptr, 0 ), 0 );
	g_ObjectManager.DeleteObject( plain );
	g_ObjectManager.DeleteObject( hidden );
	DefineObjectType( TYPE, nullptr );
	DefineObjectType( TYPE + 1, nullptr );
}

// The companions' decal types come from the local player's side record: side, place of power, type 332 and
// ordinary selection, in that order.
TEST_F( GameWorldTest, TheSideDecalTypesAreTheLocalSidesRecord ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	const Player *local = g_PlayerManager.GetPlayer( g_PlayerManager.GetLocalPlayerSlot() );
	ASSERT_NE( local, nullptr );
	SideRecord	 *side = Mutable( DatLoader::GetSideRecord( local->side ) );
	const int32_t saved[4] = { side->field4, side->field14, side->field5, side->field12 };
	side->field4 = 11;
	side->field14 = 12;
	side->field5 = 13;
	side->field12 = -1;
	int32_t types[4] = {};
	ASSERT_NE( g_VisualObjectServices.getSideDecalTypes, nullptr );
	ASSERT_TRUE( g_VisualObjectServices.getSideDecalTypes( types ) );
	EXPECT_EQ( types[0], 11 );
	EXPECT_EQ( types[1], 12 );
	EXPECT_EQ( types[2], 13 );
	EXPECT_EQ( types[3], -1 );
	side->field4 = saved[0];
	side->field14 = saved[1];
	side->field5 = saved[2];
	side->field12 = saved[3];
}

// The grass grid's building feed: a building in view that the local player sees flattens the grass around
// it, one it does not see leaves no record, and a building just begun flattens nothing yet.
TEST_F( GameWorldTest, SeenBuildingsInViewFlattenTheGrass ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ShowWholeLevel(); // the hall in view
	ASSERT_TRUE( RunFrames( 2 ) );
	ASSERT_NE( g_UnitInfluenceSource.addBuildings, nullptr );
	const uint32_t	   now = g_GameClock.GetGameTime();
	UnitInfluenceGrid &grid = g_UnitInfluenceGrid;

	const Building *hall = FirstBuildingOf( 0, HALL_TYPE );
	ASSERT_NE( hall, nullptr );
	ASSERT_TRUE( hall->IsInView() );
	grid.Clear( hall->position.x, hall->position.y );
	g_UnitInfluenceSource.addBuildings( grid, now );
	EXPECT_GT( FlattenEntriesOf( grid, hall->position.x, hall->position.y ), 0 );

	const Building *enemy = FirstBuildingOf( 1, HALL_TYPE );
	ASSERT_NE( enemy, nullptr );
	if ( !g_FogOfWar.IsPointVisible( 0, enemy->position.x, enemy->position.y ) ) {
		grid.Clear( enemy->position.x, enemy->position.y );
		g_UnitInfluenceSource.addBuildings( grid, now );
		EXPECT_EQ( FlattenEntriesOf( grid, enemy->position.x, enemy->position.y ), 0 ) << "in the fog";
	}

	const Q_Vector at( hall->position.x - 16.0f, hall->position.y + 4.0f, hall->position.z );
	Building	  *site = g_BuildingManager.CreateBuilding( HALL_TYPE, 0, at, Q_Quaternion(), Building::STATE_UNDER_CONSTRUCTION );
	ASSERT_NE( site, nullptr );
	ASSERT_TRUE( RunFrames( 1 ) );
	grid.Clear( site->position.x, site->position.y );
	g_UnitInfluenceSource.addBuildings( grid, site->GetStateTime() );
	EXPECT_EQ( FlattenEntriesOf( grid, site->position.x, site->position.y ), 0 ) << "nothing built yet";
	grid.Clear( site->position.x, site->position.y );
	g_UnitInfluenceSource.addBuildings( grid, site->GetStateTime() + 10000 );
	EXPECT_GT( FlattenEntriesOf( grid, site->position.x, site->position.y ), 0 ) << "grown after 10 s";
}

// In a networked game the players' block goes into the turn's sync record on turns 30 modulo 40, five words
// per active player; on other turns, and in a local game, nothing.
TEST_F( GameWorldTest, ThePlayersJoinTheTurnsSyncRecord ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	SimulationStepClient *players = g_SimulationStep.GetClient( SIM_PLAYERS );
	ASSERT_NE( players, nullptr );
	for ( int i = 0; i < 200000 && g_TurnController.GetTurnNumber() % 40 != 30; i++ ) {
		g_MainFrame.Dispatch();
		std::this_thread::yield();
	}
	const uint32_t turn = g_TurnController.GetTurnNumber();
	ASSERT_EQ( turn % 40, 30u );
	uint32_t active = 0;
	for ( int32_t i = 0; i < g_PlayerManager.GetListedCount(); i++ ) {
		active += g_PlayerManager.IsPlayerActive( g_PlayerManager.GetListed( i ) ) ? 1u : 0u;
	}

	const int32_t mode = g_GameSetup.sessionMode;
	ResetSyncRecords();
	BeginSyncTurn( static_cast<int32_t>( turn ) );
	Q_SyncRecord *record = FindSyncRecord( static_cast<int32_t>( turn ) );
	ASSERT_NE( record, nullptr );
	const uint32_t before = record->GetSize();
	players->StepUpdate( g_GameClock.GetGameTime(), g_GameClock.GetGameTime() );
	EXPECT_EQ( record->GetSize(), before ) << "a local game";
	g_GameSetup.sessionMode = 1;
	players->StepUpdate( g_GameClock.GetGameTime(), g_GameClock.GetGameTime() );
	g_GameSetup.sessionMode = mode;
	EXPECT_EQ( record->GetSize(), before + 20u * active );
	ResetSyncRecords();
}

// A model fastened to a unit's bone joins the unit's list, follows the bone into the world, and goes back to
// the pool when it is removed or when the unit is released.
TEST_F( GameWorldTest, AFastenedModelFollowsItsUnitAndGoesBackWithIt ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	const Unit *archer = g_UnitManager.GetFirstUnitOfType( 0, 2 );
	ASSERT_NE( archer, nullptr );
	Q_Matrix at;
	at.SetTranslationXYZ( archer->position.x + 3.0f, archer->position.y, archer->position.z );
	Unit *swordsman = g_UnitManager.CreateUnit( 1, 0, at, 1.0f, -1, true );
	ASSERT_NE( swordsman, nullptr );
	ASSERT_TRUE( swordsman->HasModel() );
	int32_t bit = -1;
	for ( uint32_t b = 0; b < 32 && bit < 0; b++ ) {
		bit = swordsman->FindBoneByFlagBit( b ) >= 0 ? static_cast<int32_t>( b ) : -1;
	}
	ASSERT_GE( bit, 0 );
	const ObjectHandle		handle = static_cast<BaseObject *>( swordsman )->GetHandle();
	const uint32_t			used = g_DynamicModelAttachmentManager.GetUsedCount();
	DynamicModelAttachment *first = g_DynamicModelAttachmentManager.CreateDynamicModelAttachment( bit, 25, Q_Vector( 1.0f, 1.0f, 1.0f ), handle );
	DynamicModelAttachment *second = g_DynamicModelAttachmentManager.CreateDynamicModelAttachment( bit, 25, Q_Vector( 1.0f, 1.0f, 1.0f ), handle );
	ASSERT_NE( first, nullptr );
	ASSERT_NE( second, nullptr );
	ASSERT_EQ( swordsman->GetAttachmentCount(), 2u );
	EXPECT_EQ( swordsman->GetAttachment( 0 ), first );
	EXPECT_EQ( swordsman->GetAttachment( 1 ), second );

	const uint32_t t = g_GameClock.GetRenderTime();
	Q_Matrix	   m;
	swordsman->GetRenderMatrix( t, m );
	swordsman->UpdateAttachments( t, m );
	VisualModelInstance *model = dynamic_cast<VisualModelInstance *>( second->GetModelInstance() );
	ASSERT_NE( model, nullptr );
	const Q_Matrix &w = model->GetInstance().GetWorldMatrix();
	const float		dx = w.m[12] - swordsman->position.x;
	const float		dy = w.m[13] - swordsman->position.y;
	EXPECT_LT( dx * dx + dy * dy, 9.0f ) << "on the unit's bone, not at the origin";

	swordsman->RemoveAttachment( first );
	EXPECT_EQ( swordsman->GetAttachmentCount(), 1u );
	EXPECT_EQ( swordsman->GetAttachment( 0 ), second );
	EXPECT_EQ( g_DynamicModelAttachmentManager.GetUsedCount(), used + 1 );
	EXPECT_EQ( first->GetModelInstance(), nullptr ) << "reset";

	g_UnitManager.DeleteUnit( swordsman );
	EXPECT_EQ( g_DynamicModelAttachmentManager.GetUsedCount(), used ) << "released with the unit";
	EXPECT_TRUE( second->GetUnit().IsNone() );
}

// A weapon's fire amount sets a burnable map object alight when it hits; a weapon without one does not.
TEST_F( GameWorldTest, AFireWeaponSetsABurnableObjectAlight ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	Object *tree = nullptr;
	for ( Object *o = g_ObjectManager.GetFirst(); o != nullptr && tree == nullptr; o = g_ObjectManager.GetNext( o ) ) {
		tree = o->CanBurn() && !o->IsDead() ? o : nullptr;
	}
	ASSERT_NE( tree, nullptr ) << "the sample level places burnable trees";
	WeaponTypeRecord *bow = Mutable( DatLoader::GetWeaponType( 1 ) );
	const float		  saved = bow->field8;
	ObjectAttacker	  attacker;
	attacker.unitPlayer = 0;
	attacker.unitType = 2;
	bow->field8 = 0.0f;
	tree->TakeDamage( attacker, 1.0f, 100, 1 );
	EXPECT_EQ( tree->GetFireValue(), 0.0f );
	bow->field8 = 50.0f;
	tree->TakeDamage( attacker, 1.0f, 100, 1 );
	EXPECT_GT( tree->GetFireValue(), 0.0f ) << "burning from the bow's hit";
	bow->field8 = saved;
}

// Group moves take a player's formation mode from its synchronised group-move option, which the state hash
// sees; a slot without a player has none.
TEST_F( GameWorldTest, GroupMovesReadThePlayersFormationMode ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_NE( g_GroupMoveServices.isFormationMode, nullptr );
	Player *player = g_PlayerManager.GetPlayer( 0 );
	ASSERT_NE( player, nullptr );
	uint64_t hashes[2] = {};
	for ( const bool on : { false, true } ) {
		player->groupMoveOption = on;
		EXPECT_EQ( g_GroupMoveServices.isFormationMode( 0 ), on );
		StateHash hash;
		player->AddToStateHash( hash );
		hashes[on ? 1 : 0] = hash.Get();
	}
	EXPECT_NE( hashes[0], hashes[1] );
	ASSERT_EQ( g_PlayerManager.GetPlayer( 7 ), nullptr );
	EXPECT_FALSE( g_GroupMoveServices.isFormationMode( 7 ) );
}

// Before a game's level loads, the last game's weather, time of day and land corruption are gone; in a campaign or
// mission game every listed player's defeat countdown starts from nothing, a saved game's too.
TEST_F( GameWorldTest, AGameStartResetsTheEnvironmentAndMissionGamesClearTheDefeatCountdowns ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_TRUE( g_WeatherSystem.IsInitialised() );
	ASSERT_TRUE( g_TimeOfDay.IsStarted() );
	ASSERT_TRUE( g_CorruptionSystem.IsInitialised() );
	ASSERT_NE( g_CorruptionSystem.AddEpicenter( 100.0f, 100.0f, true, now ), 0u );
	ASSERT_NE( g_CorruptionSystem.FirstActiveEpicenter(), 0u );
	ASSERT_NE( g_GameInitServices.resetTerrain, nullptr );
	g_GameInitServices.resetTerrain();
	EXPECT_FALSE( g_WeatherSystem.IsInitialised() );
	EXPECT_FALSE( g_TimeOfDay.IsStarted() );
	EXPECT_EQ( g_CorruptionSystem.FirstActiveEpicenter(), 0u ) << "the last game's corruption";

	for ( int32_t slot : { 0, 1 } ) {
		Player *p = g_PlayerManager.GetPlayer( slot );
		ASSERT_NE( p, nullptr );
		p->defeatState = slot + 1; // counting down to defeat, as a saved game may hold
	}
	ASSERT_NE( g_GameInitServices.clearPlayerValues, nullptr );
	g_GameInitServices.clearPlayerValues();
	EXPECT_EQ( g_PlayerManager.GetPlayer( 0 )->defeatState, 0 );
	EXPECT_EQ( g_PlayerManager.GetPlayer( 1 )->defeatState, 0 );
}
