// The buildings' placement and drawing bindings in the sample game, started headless on the executable's
// bindings with the recording device.

#include "SampleGameFixture.h"

#include "buildings/Building.h"
#include "buildings/BuildingManager.h"
#include "buildings/BuildingServices.h"
#include "buildings/GhostBuildingManager.h"
#include "buildings/PlacementSearch.h"
#include "buildings/VisualBuilding.h"
#include "buildings/VisualBuildingManager.h"
#include "effects/DecalPool.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Recording.h"
#include "hud/SelectionManager.h"
#include "render/device/Q_Material.h"
#include "render/device/Q_Rasterizer.h"
#include "render/models/Q_ModelManager.h"
#include "terrain/CorruptionSystem.h"
#include "terrain/Q_Terrain.h"
#include "app/GameClock.h"
#include "tools/SampleData.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/Level.h"
#include "world/PlayerManager.h"

#include <cmath>
#include <thread>

namespace {

constexpr int32_t HALL_TYPE = 0;
constexpr int32_t FARM_TYPE = 2;
constexpr int32_t SWORDSMAN_TYPE = 1;
constexpr int32_t MINE_TYPE = 9;
constexpr int32_t ORE_VEIN_TYPE = 1;

// The first cell centre, row by row, whose water is deeper than 0.5.
bool FindDeepWater( Q_Vector &out ) {
	const float cs = g_LevelTerrain->GetCellSize();
	for ( float y = cs / 2.0f; y < g_LevelTerrain->GetWorldHeight(); y += cs ) {
		for ( float x = cs / 2.0f; x < g_LevelTerrain->GetWorldWidth(); x += cs ) {
			if ( g_Level.GetWaterDepth( x, y ) > 0.5f ) {
				out.Set( x, y, 0.0f );
				return true;
			}
		}
	}
	return false;
}

// What the selection-marker pass queued into the world batches or drew on the device.
// The models one pass of the images queues or draws: 2 the selection markers, 3 the gather flags.
size_t PassItems( int32_t pass ) {
	auto queued = [] {
		return g_ModelManagerWorld.GetRenderBatch().GetItemCount() + g_ModelManagerWorld2.GetRenderBatch().GetItemCount() +
			   Q_Rasterizer::GetDevice()->GetRecorder()->Count( gfx::OP_DRAWINDEXEDPRIMITIVE );
	};
	const size_t before = queued();
	g_VisualBuildingManager.DrawPass( pass );
	return queued() - before;
}

size_t MarkerItems() {
	return PassItems( 2 );
}

} // namespace

class GameBuildingsTest : public SampleGameTest {
protected:
	void StartGame() {
		ASSERT_NO_FATAL_FAILURE( SampleGameTest::StartGame() );
		ASSERT_TRUE( Q_Rasterizer::IsInitialised() );
		ASSERT_NE( g_LevelTerrain, nullptr );
	}

	// A hall's request at a point, from the hall type's model.
	static PlacementRequest HallRequest( const Q_Vector &at ) {
		PlacementRequest r;
		EXPECT_TRUE( MakeBuildingPlacementRequest( HALL_TYPE, at, 0.0f, r ) );
		return r;
	}
};

// Every player record gets its search when the players are set up, sized by the level terrain, and the game's
// end frees them.
TEST_F( GameBuildingsTest, ThePlayersGetTheirSearchesWithTheGame ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	const int32_t side = static_cast<int32_t>( 26.0f * g_LevelTerrain->GetInverseCellSize() ) + 1;
	for ( int32_t slot = 0; slot < PLACEMENT_SLOTS; slot++ ) {
		PlacementSearch *s = GetPlacementSearch( slot );
		if ( g_PlayerManager.GetPlayer( slot ) == nullptr ) {
			EXPECT_EQ( s, nullptr ) << slot;
			continue;
		}
		ASSERT_NE( s, nullptr ) << slot;
		EXPECT_EQ( s->owner, slot );
		EXPECT_EQ( s->mapSide, side );
		EXPECT_EQ( s->blockedCells.GetSize(), static_cast<uint32_t>( side * side ) );
	}
	EXPECT_NE( GetPlacementSearch( 0 ), nullptr );
	OnClose();
	for ( int32_t slot = 0; slot < PLACEMENT_SLOTS; slot++ ) {
		EXPECT_EQ( GetPlacementSearch( slot ), nullptr ) << slot;
	}
}

// The construct order's test asks the game's own world: the hall's site, the lake and an enemy swordsman block
// a hall, the spot a search finds does not, and the player's own movable swordsman does not either.
TEST_F( GameBuildingsTest, TheConstructionTestReadsTheGamesWorld ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	const Building *hall = FirstBuildingOf( 0, HALL_TYPE );
	ASSERT_NE( hall, nullptr );
	Q_OrientedBox placed;
	ASSERT_TRUE( hall->GetAttachmentPointWorldTransform( Building::POINT_FOOTPRINT, 0, placed ) );
	const PlacementRequest own = HallRequest( hall->position );
	EXPECT_FLOAT_EQ( own.footprint.extents.x, placed.extents.x ) << "the type's footprint is the placed hall's";
	EXPECT_FLOAT_EQ( own.footprint.extents.y, placed.extents.y );
	EXPECT_EQ( own.siteObjectType, -1 );
	EXPECT_FALSE( CheckConstructionSite( 0, own ) ) << "the hall's own site";

	Q_Vector water;
	ASSERT_TRUE( FindDeepWater( water ) );
	EXPECT_FALSE( CheckConstructionSite( 0, HallRequest( water ) ) ) << "the lake";

	PlacementSearch *search = GetPlacementSearch( 0 );
	ASSERT_NE( search, nullptr );
	Q_Vector		 spot = hall->position + Q_Vector( 1.0f, 0.0f, 0.0f, 0.0f );
	float			 angle = 0.0f;
	PlacementRequest r = HallRequest( hall->position );
	ASSERT_TRUE( search->FindPlacement( spot, angle, r, 50.0f, 0.5f, 0.05f ) );
	r.position = spot;
	r.angle = angle;
	ASSERT_TRUE( CheckConstructionSite( 0, r ) );

	Q_Matrix at;
	at.SetTranslationXYZ( spot.x, spot.y, spot.z );
	Unit *ownUnit = g_UnitManager.CreateUnit( SWORDSMAN_TYPE, 0, at, 1.0f, -1, true );
	ASSERT_NE( ownUnit, nullptr );
	EXPECT_TRUE( CheckConstructionSite( 0, r ) ) << "an own unit that can move steps aside";
	Unit *enemy = g_UnitManager.CreateUnit( SWORDSMAN_TYPE, 1, at, 1.0f, -1, true );
	ASSERT_NE( enemy, nullptr );
	EXPECT_FALSE( CheckConstructionSite( 0, r ) ) << "an enemy in the owner's sight";
	enemy->ApplyLethalDamage();
	EXPECT_TRUE( CheckConstructionSite( 0, r ) ) << "a dead enemy";

	// a type that needs corrupted land fits once the land around the spot is corrupted
	PlacementRequest tainted = r;
	tainted.needsCorruptedLand = 1;
	EXPECT_FALSE( CheckConstructionSite( 0, tainted ) );
	const uint32_t t = g_GameClock.GetGameTime();
	ASSERT_NE( g_CorruptionSystem.AddEpicenter( spot.x, spot.y, true, t ), 0u );
	g_CorruptionSystem.Update( t + 100 );
	EXPECT_TRUE( CheckConstructionSite( 0, tainted ) );

	// the mine's site rule: its ore vein counts once no mine stands on it
	Building *mine = FirstBuildingOf( 0, MINE_TYPE );
	ASSERT_NE( mine, nullptr );
	PlacementRequest m;
	ASSERT_TRUE( MakeBuildingPlacementRequest( MINE_TYPE, mine->position, 0.0f, m ) );
	EXPECT_EQ( m.siteObjectType, ORE_VEIN_TYPE );
	const Q_Vector vein = mine->position;
	EXPECT_FALSE( search->HasFreeSiteObjectAt( ORE_VEIN_TYPE, vein.x, vein.y, m ) ) << "the vein carries the mine";
	mine->Remove();
	EXPECT_TRUE( search->HasFreeSiteObjectAt( ORE_VEIN_TYPE, vein.x, vein.y, m ) );
	EXPECT_FALSE( search->HasFreeSiteObjectAt( ORE_VEIN_TYPE, vein.x + 0.001f, vein.y, m ) ) << "only exactly there";

	// the blocked-cell map of the mouse marks the cells of the lake
	PlacementRequest wet = HallRequest( water );
	wet.asSeenByLocalPlayer = 1;
	search->MarkBlockedCells( wet );
	bool anyBlocked = false;
	for ( uint32_t i = 0; i < search->blockedCells.GetSize() && !anyBlocked; i++ ) {
		anyBlocked = search->IsCellBlocked( i );
	}
	EXPECT_TRUE( anyBlocked );
}

// The images and ghosts draw with materials of the material manager made at game start: the decal material,
// the build-radius copy of shared material 6, the flash copies of shared material 11 (the ghosts' with alpha
// operation 2 on the texture factor); their decals live in the decal pool.
TEST_F( GameBuildingsTest, TheImagesAndGhostsGetTheirMaterialsAndDecals ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_NE( g_VisualBuildingManager.GetDecalMaterial(), nullptr );
	ASSERT_NE( g_VisualBuildingManager.GetBuildRadiusMaterial(), nullptr );
	ASSERT_NE( g_VisualBuildingManager.GetFlashMaterial(), nullptr );
	const Q_Material *ghost = g_GhostBuildingManager.GetFlashMaterial();
	ASSERT_NE( ghost, nullptr );
	EXPECT_EQ( ghost->stages[0].alphaOp, 2u );
	EXPECT_EQ( ghost->stages[0].alphaArg1, 3u );
	EXPECT_EQ( g_VisualBuildingManager.GetFlashMaterial()->stages[0].alphaArg1, 2u ) << "the shared one keeps its own";

	const uint32_t used = Q_MaterialManager::GetUsedCount();
	g_VisualBuildingManager.CreateDecalMaterial();
	g_GhostBuildingManager.CreateFlashMaterial();
	EXPECT_EQ( Q_MaterialManager::GetUsedCount(), used ) << "a material made again replaces the old one";

	const BuildingDrawServices &d = g_BuildingDrawServices;
	ASSERT_NE( d.createDecal, nullptr );
	const uint32_t decal = d.createDecal( 0, 0, 0, 0 );
	ASSERT_NE( decal, 0u );
	d.placeDecal( decal, Q_Vector( 3.0f, 4.0f, 0.0f ), 1.5f );
	d.resizeDecal( decal, 6.0f, 6.0f );
	d.setDecalColor( decal, Q_Color( 0.0f, 1.0f, 0.0f, 1.0f ) );
	const Q_Decal *p = g_DecalPool.GetDecal( decal );
	ASSERT_NE( p, nullptr );
	EXPECT_FLOAT_EQ( p->GetPosition().x, 3.0f );
	EXPECT_FLOAT_EQ( p->GetRotation(), 1.5f );
	EXPECT_FLOAT_EQ( p->GetEndSizeY(), 6.0f );
	EXPECT_EQ( p->GetColour(), 0xFF00FF00u ) << "argb";
	EXPECT_TRUE( d.resolveDecal( decal ) );
	d.releaseDecal( decal );
	EXPECT_FALSE( d.resolveDecal( decal ) ) << "a released decal is forgotten";

	// the building's image keeps the footprint box that the mouse's local test reads
	const Building *hall = FirstBuildingOf( 0, HALL_TYPE );
	ASSERT_NE( hall, nullptr );
	ASSERT_NE( hall->visualBuilding, nullptr );
	Q_OrientedBox image, own;
	ASSERT_TRUE( hall->visualBuilding->GetFootprintWorldBox( image ) );
	ASSERT_TRUE( hall->GetAttachmentPointWorldTransform( Building::POINT_FOOTPRINT, 0, own ) );
	EXPECT_FLOAT_EQ( image.center.x, own.center.x );
	EXPECT_FLOAT_EQ( image.extents.y, own.extents.y );

	OnClose();
	EXPECT_EQ( g_VisualBuildingManager.GetDecalMaterial(), nullptr ) << "the game's reset frees it";
}

// The mouse's picks reach the local selection: the selected building and the one under the mouse get their
// marker pairs, a new pick moves the flags, and a building that goes away is forgotten.
TEST_F( GameBuildingsTest, TheSelectedAndHoveredBuildingsGetTheirMarkers ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	Building *hall = FirstBuildingOf( 0, HALL_TYPE );
	Building *other = FirstBuildingOf( 1, HALL_TYPE );
	ASSERT_NE( hall, nullptr );
	ASSERT_NE( other, nullptr );
	ASSERT_EQ( hall->GetSide(), 1 ) << "the sample's first side has marker models";
	const BuildingServices &s = g_BuildingServices;
	ASSERT_NE( s.setSelectedBuilding, nullptr );
	ASSERT_NE( g_BuildingDrawServices.getSelectedBuilding, nullptr );

	EXPECT_EQ( MarkerItems(), 0u ) << "nothing selected, nothing hovered";
	s.setSelectedBuilding( hall );
	EXPECT_TRUE( hall->IsSelected() );
	EXPECT_TRUE( s.isSelectedBuilding( hall ) );
	EXPECT_EQ( g_BuildingDrawServices.getSelectedBuilding(), hall );
	const size_t selectedOnly = MarkerItems();
	EXPECT_GE( selectedOnly, 4u ) << "two A and two B markers at the footprint's corners";

	s.setHoverBuilding( hall );
	EXPECT_TRUE( hall->IsHovered() );
	EXPECT_EQ( MarkerItems(), 2 * selectedOnly ) << "the hover pair joins the selected pair";

	s.setSelectedBuilding( other );
	EXPECT_FALSE( hall->IsSelected() ) << "a new pick takes the flag from the old one";
	EXPECT_TRUE( other->IsSelected() );
	s.clearHoverBuilding( hall );
	EXPECT_FALSE( hall->IsHovered() );
	EXPECT_EQ( g_SelectionManager.GetHoveredBuilding(), nullptr );

	s.clearSelectedBuilding( hall );
	EXPECT_EQ( g_SelectionManager.GetSelectedBuilding(), other ) << "clearing another building keeps the selection";
	s.forgetBuilding( other );
	EXPECT_EQ( g_SelectionManager.GetSelectedBuilding(), nullptr ) << "a building that goes away leaves the selection";
	EXPECT_EQ( MarkerItems(), 0u );
}

TEST_F( GameBuildingsTest, TheSelectedBuildingShowsAFlagAtEachGatherPoint ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	Building *hall = FirstBuildingOf( 0, HALL_TYPE );
	Building *other = FirstBuildingOf( 1, HALL_TYPE );
	Building *farm = FirstBuildingOf( 0, FARM_TYPE );
	ASSERT_NE( hall, nullptr );
	ASSERT_NE( other, nullptr );
	ASSERT_NE( farm, nullptr );
	EXPECT_NE( hall->gatherFlagModel, nullptr ) << "the hall keeps gather points: its side's flag";
	EXPECT_EQ( farm->gatherFlagModel, nullptr ) << "the farm keeps none";
	const BuildingServices &s = g_BuildingServices;
	ASSERT_NE( s.setSelectedBuilding, nullptr );

	s.setSelectedBuilding( hall );
	EXPECT_EQ( PassItems( 3 ), 0u ) << "no gather point yet";
	hall->AddGatherPoint( hall->position + Q_Vector( 12.0f, 0.0f, 0.0f ), 0xFFFFFFFFu, false, false, false );
	const size_t one = PassItems( 3 );
	EXPECT_GE( one, 1u );
	hall->AddGatherPoint( hall->position + Q_Vector( 0.0f, 12.0f, 0.0f ), 0xFFFFFFFFu, false, false, true );
	EXPECT_EQ( PassItems( 3 ), 2 * one ) << "one flag per point";
	ASSERT_NE( s.animateGatherFlag, nullptr );
	static void *s_Waved = nullptr;
	const auto	 bound = s.animateGatherFlag;
	g_BuildingServices.animateGatherFlag = []( void *flag, uint32_t ) { s_Waved = flag; };
	hall->Update( g_GameClock.GetGameTime() );
	EXPECT_EQ( s_Waved, hall->gatherFlagModel ) << "the step update animates the selected building's flag";
	s_Waved = nullptr;
	other->Update( g_GameClock.GetGameTime() );
	EXPECT_EQ( s_Waved, nullptr ) << "an unselected building's flag is left alone";
	g_BuildingServices.animateGatherFlag = bound;

	other->AddGatherPoint( other->position + Q_Vector( 12.0f, 0.0f, 0.0f ), 0xFFFFFFFFu, false, false, false );
	s.setSelectedBuilding( other );
	EXPECT_EQ( PassItems( 3 ), 0u ) << "only the local player's buildings show their flags";
	s.clearSelectedBuilding( other );
	EXPECT_EQ( PassItems( 3 ), 0u );
}
