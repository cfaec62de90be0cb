// The game's frame on the sample level, started headless on the executable's bindings with the recording
// device: the map objects and the units the local player sees queue their models into the world batch and
// the batch's flushes draw them.

#include "SampleGameFixture.h"

#include "app/GameOptions.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Recording.h"
#include "render/device/Q_Rasterizer.h"
#include "render/models/Q_ModelInstance.h"
#include "render/models/Q_ModelManager.h"
#include "render/toolscript/ToolScriptGame.h"
#include "tools/SampleData.h"
#include "buildings/BuildingManager.h"
#include "effects/DecalPool.h"
#include "buildings/GhostBuildingManager.h"
#include "buildings/VisualBuildingManager.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "units/UnitTypeFields.h"
#include "terrain/Q_Terrain.h"
#include "world/DynamicModelAttachmentManager.h"
#include "world/Level.h"
#include "world/Object.h"
#include "world/ObjectManager.h"
#include "net/NetworkSession.h"
#include "world/FogOfWar.h"
#include "world/PlayerManager.h"
#include "world/ObjectVisibilityCuller.h"
#include "world/VisualObject.h"
#include "world/VisualObjectManager.h"
#include "world/VisualModel.h"

#include <chrono>
#include <thread>

namespace {

// What the frame's passes queued and drew, counted around the bound passes.
struct FrameCounts {
	uint32_t frames = 0;
	size_t	 objectItems = 0;	// queued while the visual objects are filed and their lists drawn
	size_t	 unitItems = 0;		// queued by the unit passes
	size_t	 buildingItems = 0; // queued by the building images' passes
	size_t	 modelDraws = 0;	// indexed draws made within those passes and the world managers' flushes
};

FrameCounts		 s_Counts;
AppShellServices s_Bound;

size_t IndexedDraws() {
	return Q_Rasterizer::GetDevice()->GetRecorder()->Count( gfx::OP_DRAWINDEXEDPRIMITIVE );
}

// Items waiting in the world batches plus the indexed draws so far: a pass's growth of it is what the pass
// queued, whether the batch drew an item at once (a batch of one draws it at the next item) or still holds it.
size_t QueuedItems() {
	return g_ModelManagerWorld.GetRenderBatch().GetItemCount() + g_ModelManagerWorld2.GetRenderBatch().GetItemCount() +
		   IndexedDraws();
}

// Runs a bound pass; adds what it queued to the count, when given one, and what it drew.
template <typename Pass>
void Around( size_t *queued, Pass pass ) {
	const size_t items = QueuedItems();
	const size_t draws = IndexedDraws();
	pass();
	if ( queued != nullptr ) {
		*queued += QueuedItems() - items;
	}
	s_Counts.modelDraws += IndexedDraws() - draws;
}

// Wraps the frame's visibility, object, unit and flush passes to count around them.
void CountThePasses() {
	s_Bound = g_AppServices;
	s_Counts = FrameCounts();
	g_AppServices.rebuildVisibility = [] {
		s_Counts.frames++;
		s_Bound.rebuildVisibility();
	};
	g_AppServices.sortVisualObjects = [] { Around( &s_Counts.objectItems, [] { s_Bound.sortVisualObjects(); } ); };
	g_AppServices.drawVisualObjects = []( int32_t list ) {
		Around( &s_Counts.objectItems, [list] { s_Bound.drawVisualObjects( list ); } );
	};
	g_AppServices.drawUnits = []( int32_t pass ) { Around( &s_Counts.unitItems, [pass] { s_Bound.drawUnits( pass ); } ); };
	g_AppServices.drawVisualBuildings = []( int32_t pass ) {
		Around( &s_Counts.buildingItems, [pass] { s_Bound.drawVisualBuildings( pass ); } );
	};
	g_AppServices.flushWorldModels = [] { Around( nullptr, [] { s_Bound.flushWorldModels(); } ); };
	g_AppServices.flushSecondWorldModels = [] { Around( nullptr, [] { s_Bound.flushSecondWorldModels(); } ); };
}

} // namespace

class GameDrawTest : public SampleGameTest {
protected:
	void StartGame() {
		ASSERT_NO_FATAL_FAILURE( SampleGameTest::StartGame() );
		ASSERT_TRUE( Q_Rasterizer::IsInitialised() );
		ShowWholeLevel(); // the whole map in view
	}

	// Dispatches until the game has drawn the frames; false when it does not within 30 s.
	static bool RunFrames( uint32_t frames ) {
		s_Counts = FrameCounts();
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 120 );
		while ( s_Counts.frames < frames && std::chrono::steady_clock::now() < end ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 1 ) );
		}
		return s_Counts.frames >= frames;
	}
};

// An overview of the whole level puts every map object's companion in view, standing on the ground or above
// it, and each frame queues and draws the meshes of their models: the twelve placed objects and the bridge
// (the wall's model is collision boxes only). The local player is the session's peer and the set-up loads
// the units' move-queue markers. The local player's workers and archer are drawn; the spider stands in the fog
// away from them, undrawn, and stays so when a swordsman of the local player joins the archer.
TEST_F( GameDrawTest, TheMapObjectsAndTheSeenUnitsWithModelsAreDrawn ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	EXPECT_EQ( g_PlayerManager.GetLocalPlayerSlot(), 0 );
	CountThePasses();
	const uint32_t frames = 3;
	ASSERT_TRUE( RunFrames( frames ) );
	ASSERT_NE( g_ViewFrustum, nullptr ) << "the cullers test the game camera's view";

	uint32_t companions = 0;
	for ( uint32_t slot = 0; slot < VisualObjectManager::POOL_SIZE; slot++ ) {
		VisualObject *v = g_VisualObjectManager.GetSlot( slot );
		if ( v == nullptr || v->IsReleased() ) {
			continue;
		}
		SCOPED_TRACE( slot );
		companions++;
		EXPECT_NE( v->GetModel(), nullptr );
		EXPECT_GE( v->position.z, g_LevelTerrain->GetHeightAt( v->position.x, v->position.y ) - 0.01f ) << "not buried";
		EXPECT_TRUE( g_VisualObjectManager.IsDrawnNow( v ) ) << "in the overview's view";
	}
	EXPECT_EQ( companions, 21u ) << "twelve map objects, the free vein, the standing stone, the shrine, the farms' two food "
									"fields, the bridge, the wall, the gate and the flag pole";
	EXPECT_EQ( s_Counts.objectItems, 20u * frames ) << "every frame queues the map objects' meshes once (the wall has none)";
	EXPECT_EQ( s_Counts.modelDraws, s_Counts.objectItems + s_Counts.unitItems + s_Counts.buildingItems )
		<< "the frame draws what it queued";

	EXPECT_GE( s_Counts.unitItems, frames ) << "each frame queues the local player's units";
	// the spider between the starts, far from every player's sight (the other one lies near the first start)
	const Unit *spider = nullptr;
	Unit	   *it = nullptr;
	for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( 9, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( 9, &it ) ) {
		if ( u->unitType == 10 && u->position.x > 100.0f ) {
			spider = u;
		}
	}
	ASSERT_NE( spider, nullptr );
	EXPECT_TRUE( spider->HasModel() );
	EXPECT_EQ( spider->modelAlpha, 0.0f );

	const Unit *archer = g_UnitManager.GetFirstUnitOfType( 0, 2 );
	ASSERT_NE( archer, nullptr );
	Q_Matrix at;
	at.SetTranslationXYZ( archer->position.x, archer->position.y + 4.0f, archer->position.z );
	Unit *swordsman = g_UnitManager.CreateUnit( 1, 0, at, 1.0f, -1, true );
	ASSERT_NE( swordsman, nullptr );
	ASSERT_TRUE( swordsman->HasModel() );
	const Q_ModelInstance *marker = g_UnitManager.GetMoveQueueMarker( swordsman );
	ASSERT_NE( marker, nullptr ) << "the game set-up loads the move-queue markers";
	EXPECT_TRUE( marker->IsInitialized() );
	ASSERT_TRUE( RunFrames( frames ) );
	EXPECT_GT( swordsman->modelAlpha, 0.0f );
	// the level's units fight near the first start, so the others' count changes from frame to frame: the
	// swordsman's own items show in its alpha above, the passes keep queueing units every frame
	EXPECT_GE( s_Counts.unitItems, frames ) << "the frames queue the local player's units with the swordsman";
	EXPECT_EQ( s_Counts.modelDraws, s_Counts.objectItems + s_Counts.unitItems + s_Counts.buildingItems );
	EXPECT_EQ( spider->modelAlpha, 0.0f );
	g_AppServices = s_Bound;
}

// The units' ground shadows are decals of the world decal pool, made at the sample set-up from the type's shadow
// decal type and sizes: the frames show the seen archer's under its drawn position and keep the fogged
// spider's hidden (drawing the pool's decals is the decal renderer's).
TEST_F( GameDrawTest, SeenUnitsShowTheirShadowDecalsAndFoggedOnesHideThem ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	CountThePasses();
	ASSERT_TRUE( RunFrames( 3 ) );
	const Unit *archer = g_UnitManager.GetFirstUnitOfType( 0, 2 );
	const Unit *spider = g_UnitManager.GetFirstUnitOfType( 9, 10 );
	ASSERT_NE( archer, nullptr );
	ASSERT_NE( spider, nullptr );
	const Decal *shadow = g_DecalPool.GetDecal( archer->shadowDecal );
	ASSERT_NE( shadow, nullptr ) << "the archer's type names a shadow decal type";
	ASSERT_NE( archer->GetTypeRecord(), nullptr );
	EXPECT_EQ( shadow->GetType(), UnitTypeValue::ShadowDecalType( *archer->GetTypeRecord() ) );
	EXPECT_FLOAT_EQ( shadow->GetEndSizeX(), UnitTypeValue::ShadowDecalSizeX( *archer->GetTypeRecord() ) );
	EXPECT_TRUE( shadow->IsVisible() );
	EXPECT_FLOAT_EQ( shadow->GetPosition().x, archer->shadowAnchor.x );
	EXPECT_FLOAT_EQ( shadow->GetPosition().y, archer->shadowAnchor.y );
	EXPECT_FLOAT_EQ( shadow->GetPosition().z, archer->renderPosition.z );
	EXPECT_GT( shadow->GetAlpha(), 0.0f );
	const Decal *hidden = g_DecalPool.GetDecal( spider->shadowDecal );
	ASSERT_NE( hidden, nullptr );
	EXPECT_FALSE( hidden->IsVisible() ) << "the spider stands in the local player's fog";
	g_AppServices = s_Bound;
}

// The world decals are drawn each frame after the terrain, one strip per shown decal over the cells it covers;
// decals below the pool's minimum level are not drawn.
TEST_F( GameDrawTest, TheWorldDecalsAreLaidOverTheTerrain ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	CountThePasses();
	ASSERT_NE( g_AppServices.renderDecals, nullptr );
	static size_t s_Strips = 0;
	static size_t s_EmptyStrips = 0;
	s_Strips = s_EmptyStrips = 0;
	g_AppServices.renderDecals = [] {
		gfx::Recorder *r = Q_Rasterizer::GetDevice()->GetRecorder();
		const size_t   before = r->GetCalls().size();
		s_Bound.renderDecals();
		const std::vector<gfx::Call> &calls = r->GetCalls();
		for ( size_t i = before; i < calls.size(); i++ ) {
			if ( calls[i].op == gfx::OP_DRAWPRIMITIVE && calls[i].args[0] == 5 ) {
				s_Strips++;
				s_EmptyStrips += calls[i].args[2] == 0 ? 1 : 0;
			}
		}
	};
	const uint32_t frames = 3;
	ASSERT_TRUE( RunFrames( frames ) );
	const Unit *archer = g_UnitManager.GetFirstUnitOfType( 0, 2 );
	ASSERT_NE( archer, nullptr );
	const Decal *shadow = g_DecalPool.GetDecal( archer->shadowDecal );
	ASSERT_NE( shadow, nullptr );
	EXPECT_GT( shadow->GetCurrentAlpha(), 0.0f ) << "the frame's update gives the shown decal its opacity";
	EXPECT_GE( s_Strips, frames ) << "the seen archer's shadow at least, every frame";
	EXPECT_EQ( s_EmptyStrips, 0u );
	EXPECT_EQ( g_DecalPool.GetBatch()->GetRecordCount(), 0u ) << "the pass ends with the batch flushed";

	s_Strips = 0;
	// the automatic detail's minimum level, as a falling frame rate sets it; the sample's decal types are of level 0
	ASSERT_NE( g_GameOptionsServices.setDecalMinimumLevel, nullptr );
	g_GameOptionsServices.setDecalMinimumLevel( 1 );
	ASSERT_TRUE( RunFrames( frames ) );
	g_GameOptionsServices.setDecalMinimumLevel( 0 );
	EXPECT_EQ( s_Strips, 0u ) << "decals below the minimum level draw nothing";
	g_AppServices = s_Bound;
}

// The game's tool-script bindings land a melee hit on the struck unit and area damage on the units around.
TEST_F( GameDrawTest, ToolScriptHitsDamageTheGamesUnits ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ToolScriptGame *game = GetToolScriptGame();
	ASSERT_NE( game, nullptr );
	const Unit *archer = g_UnitManager.GetFirstUnitOfType( 0, 2 );
	ASSERT_NE( archer, nullptr );
	Q_Matrix at;
	at.SetTranslationXYZ( archer->position.x + 3.0f, archer->position.y, archer->position.z );
	Unit *attacker = g_UnitManager.CreateUnit( 1, 0, at, 1.0f, -1, true );
	at.SetTranslationXYZ( archer->position.x + 4.0f, archer->position.y, archer->position.z );
	Unit *target = g_UnitManager.CreateUnit( 1, 1, at, 1.0f, -1, true );
	ASSERT_NE( attacker, nullptr );
	ASSERT_NE( target, nullptr );
	const float full = target->GetHealth();
	game->ApplyUnitDamage( attacker, target, 10.0f, 1000, 0 );
	const float hit = target->GetHealth();
	EXPECT_LT( hit, full ) << "the melee hit lands";
	game->ApplyAreaDamage( attacker, target->position, 10.0f, 5, 1000 ); // the boulder's blast, radius 4
	EXPECT_LT( target->GetHealth(), hit ) << "area damage reaches the enemy at the centre";
}

// In the game a model is fastened to a bone of a living unit's model and refused for a dead unit.
TEST_F( GameDrawTest, ModelsFastenToTheBonesOfLivingUnits ) {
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
	ASSERT_GE( bit, 0 ) << "the swordsman's model flags a bone";
	const ObjectHandle		handle = static_cast<BaseObject *>( swordsman )->GetHandle();
	DynamicModelAttachment *sword = g_DynamicModelAttachmentManager.CreateDynamicModelAttachment( bit, 25, Q_Vector( 1.0f, 1.0f, 1.0f ), handle );
	ASSERT_NE( sword, nullptr );
	g_DynamicModelAttachmentManager.Release( sword );
	swordsman->ApplyLethalDamage();
	EXPECT_EQ( g_DynamicModelAttachmentManager.CreateDynamicModelAttachment( bit, 25, Q_Vector( 1.0f, 1.0f, 1.0f ), handle ), nullptr )
		<< "a dead unit takes none";
}

// Closing the game leaves no building, image or ghost behind for the next one.
TEST_F( GameDrawTest, ClosingTheGameReleasesItsBuildings ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_GT( g_BuildingManager.CountLive(), 0u ) << "the sample level places buildings";
	ASSERT_GT( g_VisualBuildingManager.GetUsedCount(), 0u );
	OnClose();
	EXPECT_EQ( g_BuildingManager.CountLive(), 0u );
	EXPECT_EQ( g_BuildingManager.CountFree(), BuildingManager::POOL_SIZE );
	EXPECT_EQ( g_VisualBuildingManager.GetUsedCount(), 0u );
	EXPECT_EQ( g_GhostBuildingManager.GetUsedCount(), 0u );
}

// A felled map object's impact reaches the units around it through the game's area damage, with the object
// as the source: the boulder's weapon (radius 4) hurts a unit 2 away and spares one 6 away.
TEST_F( GameDrawTest, AFelledObjectsImpactDamagesTheUnitsAround ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_NE( g_ObjectServices.applyAreaDamage, nullptr );
	const Object *tree = g_ObjectManager.GetFirst();
	ASSERT_NE( tree, nullptr );
	const Unit *archer = g_UnitManager.GetFirstUnitOfType( 0, 2 );
	ASSERT_NE( archer, nullptr );
	Q_Matrix at;
	at.SetTranslationXYZ( archer->position.x + 2.0f, archer->position.y, archer->position.z );
	Unit *near = g_UnitManager.CreateUnit( 1, 1, at, 1.0f, -1, true );
	at.SetTranslationXYZ( archer->position.x + 6.0f, archer->position.y, archer->position.z );
	Unit *far = g_UnitManager.CreateUnit( 1, 1, at, 1.0f, -1, true );
	ASSERT_NE( near, nullptr );
	ASSERT_NE( far, nullptr );
	const float nearHealth = near->GetHealth();
	const float farHealth = far->GetHealth();
	g_ObjectServices.applyAreaDamage( archer->position, 5, tree->GetHandle(), 1000 );
	EXPECT_LT( near->GetHealth(), nearHealth );
	EXPECT_EQ( far->GetHealth(), farHealth );
}
