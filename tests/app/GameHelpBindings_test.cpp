// What the help box, the right-click replies and the menus ask of the running sample game through the
// executable's bindings: the box's texts, costs and missing buildings of every kind of thing it describes, its
// skin images, the side's attack replies and battle cry, a planned building's flash, the game-over panel's quit.

#include "SampleGameFixture.h"

#include <chrono>
#include <thread>

#include "buildings/GhostBuilding.h"
#include "buildings/GhostBuildingManager.h"
#include "hud/GameInterface.h"
#include "hud/GameMouseOrders.h"
#include "hud/InGameDialogs.h"
#include "hud/InfoPanel.h"
#include "hud/SelectionManager.h"
#include "menus/MenuManager.h"
#include "ui/Q_ImageControl.h"
#include "ui/Q_Control.h"
#include "units/Unit.h"
#include "units/UnitManagerClass.h"
#include "world/PlayerManager.h"

namespace {

constexpr int32_t WORKER_TYPE = 0;
constexpr int32_t SWORDSMAN_TYPE = 1;
constexpr int32_t HERO_TYPE = 3; // the Sun Champion
constexpr int32_t BARRACKS_TYPE = 6;
constexpr int32_t TOWER_TYPE = 3; // needs a barracks
constexpr int32_t FARM_TYPE = 2;  // needs the hall

std::string Narrow( const Q_String &s ) {
	return s.GetNarrow();
}

InfoDescription Describe( int32_t content, int32_t id, int32_t flags ) {
	InfoDescription d;
	EXPECT_TRUE( g_InfoPanelServices.describe( content, id, flags, d ) ) << "content " << content << " id " << id;
	return d;
}

// Units of a type for the local player beside its start, put in the local selection.
void SelectNew( int32_t type, int32_t count ) {
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	const Player *p = g_PlayerManager.GetPlayer( local );
	g_SelectionManager.ClearSelection();
	for ( int32_t i = 0; i < count; i++ ) {
		Q_Matrix	at;
		const float x = p->startPosition.x + 12.0f + 2.0f * static_cast<float>( i ), y = p->startPosition.y + 12.0f;
		at.SetTranslationXYZ( x, y, g_LevelTerrain->GetHeightAt( x, y ) );
		Unit *u = g_UnitManager.CreateUnit( type, local, at, 1.0f, -1, true );
		ASSERT_NE( u, nullptr );
		ASSERT_TRUE( g_SelectionManager.AddUnit( u, false ) );
	}
}

} // namespace

using GameHelpBindingsTest = SampleGameTest;

// Every kind of thing the card's box describes gets its title, its costs against the local player's stock and
// what it lacks: a tower without a barracks names the barracks, a hero its remembered level, a technique, a spell,
// a battle gear, a map object and a gameplay effect their texts.
TEST_F( GameHelpBindingsTest, TheHelpBoxDescribesEveryKindOfThing ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	ASSERT_GE( local, 0 );
	Player *p = g_PlayerManager.GetPlayer( local );
	p->food = 120;
	p->ore = 500;

	while ( Building *b = FirstBuildingOf( local, BARRACKS_TYPE ) ) {
		g_BuildingManager.DeleteBuilding( b );
	}
	const InfoDescription tower = Describe( InfoSubPanel::CONTENT_BUILDING, TOWER_TYPE, 0 );
	EXPECT_EQ( Narrow( tower.title ), "Sun Tower" );
	EXPECT_EQ( Narrow( tower.requirement ), "Sun Barracks" );
	EXPECT_EQ( Narrow( tower.description ), "Builds in 30 s." );
	EXPECT_TRUE( tower.hasCosts );
	EXPECT_EQ( tower.costs[0], 50 );
	EXPECT_EQ( tower.costs[1], 150 );
	EXPECT_EQ( tower.stock[0], 120 );
	EXPECT_EQ( tower.costIcons[0], p->side == 2 ? 447 : 412 );
	EXPECT_TRUE( Describe( InfoSubPanel::CONTENT_BUILDING, FARM_TYPE, 0 ).requirement.IsEmpty() ) << "the hall stands";

	const InfoDescription hero = Describe( InfoSubPanel::CONTENT_HERO, HERO_TYPE, 0 );
	EXPECT_EQ( Narrow( hero.extra ), "Level 1" ) << "no record of the type: level 1";
	EXPECT_FALSE( hero.population ) << "a hero's third cost is power";
	EXPECT_EQ( hero.costIcons[2], p->side == 2 ? 456 : 421 );

	const InfoDescription drill = Describe( InfoSubPanel::CONTENT_TECHNIQUE, 1, 1 );
	EXPECT_EQ( Narrow( drill.title ), "Veteran Drill" );
	EXPECT_EQ( Narrow( drill.description ), "The barracks' soldiers are tougher: a quarter more health." );
	EXPECT_EQ( drill.costs[0], 200 );
	EXPECT_EQ( drill.costs[1], 200 );
	EXPECT_FALSE( Describe( InfoSubPanel::CONTENT_TECHNIQUE, 1, 0 ).hasCosts ) << "costs only when asked";

	const InfoDescription rockfall = Describe( InfoSubPanel::CONTENT_SPELL, 6, 0 );
	EXPECT_EQ( Narrow( rockfall.title ), "Rockfall" );
	EXPECT_EQ( rockfall.costs[2], 1 );
	EXPECT_EQ( Narrow( rockfall.description ), "Rocks rain down around the spot and bar the way. Lasts 1 s." )
		<< "the type's own line, then its duration";
	EXPECT_EQ( Narrow( Describe( InfoSubPanel::CONTENT_SPELL, 9, 0 ).description ),
			   "Raises a hall at the spot that fades away as it stands." )
		<< "no duration: while its effect lasts";

	const InfoDescription bush = Describe( InfoSubPanel::CONTENT_OBJECT, 0, 0 );
	EXPECT_EQ( Narrow( bush.title ), "Berry Bush" );
	EXPECT_EQ( Narrow( bush.description ), "Workers gather food here, until it is picked bare." );
	EXPECT_EQ( Narrow( Describe( InfoSubPanel::CONTENT_OBJECT, 2, 0 ).title ), "Rock" ) << "no text: the row's name";

	EXPECT_EQ( Narrow( Describe( InfoSubPanel::CONTENT_GEAR, 1, 8 ).title ), "Shrine Aura" ) << "flag 8: an effect";
	const InfoDescription gear = Describe( InfoSubPanel::CONTENT_GEAR, 1, 1 );
	EXPECT_EQ( Narrow( gear.title ), "Valour Aura" );
	EXPECT_EQ( Narrow( gear.description ), "An aura of valour around its bearer." );
	EXPECT_FALSE( gear.requirement.IsEmpty() ) << "bought: its duration line";

	InfoDescription none;
	EXPECT_FALSE( g_InfoPanelServices.describe( InfoSubPanel::CONTENT_TECHNIQUE, 68, 1, none ) );
	EXPECT_FALSE( g_InfoPanelServices.describe( InfoSubPanel::CONTENT_SPELL, 11, 0, none ) );
	EXPECT_FALSE( g_InfoPanelServices.describe( InfoSubPanel::CONTENT_OBJECT, -1, 0, none ) );
	EXPECT_FALSE( g_InfoPanelServices.describe( InfoSubPanel::CONTENT_PLACE_OF_POWER, 999, 0, none ) );
}

// A building and a technique the player cannot pay for name what it is short of before the buildings it lacks, as
// a unit does: a tower with 20 food and no barracks lacks 30 food and the barracks, the drill with 120 food and 150
// ore 80 food and 50 ore; paid for and with its buildings, nothing.
TEST_F( GameHelpBindingsTest, BuildingsAndTechniquesNameTheStockThePlayerIsShortOf ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	Player		 *p = g_PlayerManager.GetPlayer( local );
	ASSERT_NE( p, nullptr );
	p->food = 20;
	p->ore = 500;
	ASSERT_NE( FirstBuildingOf( local, BARRACKS_TYPE ), nullptr );
	EXPECT_EQ( Narrow( Describe( InfoSubPanel::CONTENT_BUILDING, TOWER_TYPE, 0 ).requirement ), "30 more food" ) << "the barracks stands";
	p->food = 120;
	p->ore = 150;
	EXPECT_EQ( Narrow( Describe( InfoSubPanel::CONTENT_TECHNIQUE, 1, 1 ).requirement ), "80 more food, 50 more ore" );
	p->food = p->ore = 1000;
	EXPECT_TRUE( Describe( InfoSubPanel::CONTENT_TECHNIQUE, 1, 1 ).requirement.IsEmpty() );
	EXPECT_TRUE( Describe( InfoSubPanel::CONTENT_BUILDING, TOWER_TYPE, 0 ).requirement.IsEmpty() );

	while ( Building *b = FirstBuildingOf( local, BARRACKS_TYPE ) ) {
		g_BuildingManager.DeleteBuilding( b );
	}
	p->food = 20;
	EXPECT_EQ( Narrow( Describe( InfoSubPanel::CONTENT_BUILDING, TOWER_TYPE, 0 ).requirement ), "30 more food, Sun Barracks" );
	g_PlayerManager.SetCostsEnabled( false );
	EXPECT_EQ( Narrow( Describe( InfoSubPanel::CONTENT_BUILDING, TOWER_TYPE, 0 ).requirement ), "Sun Barracks" ) << "costs off: no stock lacking";
	g_PlayerManager.SetCostsEnabled( true );
}

// The side skins the box's image controls: the command card's box takes the side's background and divider.
TEST_F( GameHelpBindingsTest, TheHelpBoxWearsTheLocalSidesSkin ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	InfoPanel *info = g_GameInterface.GetInfoPanel();
	ASSERT_NE( info, nullptr );
	InfoSubPanel &box = info->GetSubPanel( 1 );
	const int32_t side = box.GetSide();
	ASSERT_TRUE( side == 1 || side == 2 );
	const auto *back = dynamic_cast<const Q_ImageControl *>( box.GetControl( InfoSubPanel::C_BACK ) );
	const auto *divider = dynamic_cast<const Q_ImageControl *>( box.GetControl( InfoSubPanel::C_DESC_DIVIDER ) );
	ASSERT_NE( back, nullptr );
	ASSERT_NE( divider, nullptr );
	EXPECT_EQ( back->GetImage(), side == 1 ? 419 : 454 );
	EXPECT_EQ( divider->GetImage(), side == 1 ? 427 : 462 );
}

// The side row's attack replies; a large selection may cry out only when its first unit is idle and cries, and a
// unit of the selection has the battle-cry flag: swordsmen do, workers do not.
TEST_F( GameHelpBindingsTest, AnAttackOrderReadsTheSidesRepliesAndTheSelectionsBattleCry ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	uint32_t threshold = 0, reply = 0, range = 0, base = 0;
	g_GameMouseOrderServices.getReplyValues( threshold, reply, range, base );
	EXPECT_EQ( threshold, 5u );
	EXPECT_EQ( reply, 3u );
	EXPECT_EQ( range, 600u );
	EXPECT_EQ( base, 400u );

	ASSERT_NO_FATAL_FAILURE( SelectNew( SWORDSMAN_TYPE, 6 ) );
	ASSERT_TRUE( RunSteps( 4 ) ); // a new unit takes up its idle order at its first step
	ASSERT_TRUE( g_SelectionManager.GetFirstSelected()->IsIdle() );
	EXPECT_TRUE( g_GameMouseOrderServices.canBattleCry() );
	ASSERT_NO_FATAL_FAILURE( SelectNew( WORKER_TYPE, 6 ) );
	EXPECT_FALSE( g_GameMouseOrderServices.canBattleCry() );
	g_SelectionManager.ClearSelection();
	EXPECT_FALSE( g_GameMouseOrderServices.canBattleCry() ) << "nobody to cry";
}

// A right click on a planned building flashes it; a handle whose slot another preview took flashes nothing.
TEST_F( GameHelpBindingsTest, AFlashReachesThePlannedBuildingOfItsHandleOnly ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_TRUE( g_GhostBuildingManager.IsInitialised() );
	const int32_t  local = g_PlayerManager.GetLocalPlayerSlot();
	const Player  *p = g_PlayerManager.GetPlayer( local );
	const Q_Color  red( 1.0f, 0.0f, 0.0f, 1.0f );
	GhostBuilding *g = g_GhostBuildingManager.Create( TOWER_TYPE, local, p->startPosition, Q_Quaternion(), 0 );
	ASSERT_NE( g, nullptr );
	const uint32_t handle = g->GetHandleWord();
	g_GameMouseOrderServices.flashPreview( handle, 500, red, 1, 0.3f );
	EXPECT_EQ( g->GetFlashCount(), 1u );
	EXPECT_EQ( g->GetFlashPeriod(), 500u );

	g_GhostBuildingManager.Release( g );
	GhostBuilding *other = g_GhostBuildingManager.Create( TOWER_TYPE, local, p->startPosition, Q_Quaternion(), 0 );
	ASSERT_NE( other, nullptr );
	ASSERT_NE( other->GetHandleWord(), handle ) << "a slot taken again gets a new handle";
	g_GameMouseOrderServices.flashPreview( handle, 500, red, 1, 0.3f );
	EXPECT_EQ( other->GetFlashCount(), 0u ) << "a stale handle";
	g_GhostBuildingManager.Release( other );
}

// The game-over panel's end choice is a quit: the objectives log no longer opens. The menu timers run on the
// system's tick count.
TEST_F( GameHelpBindingsTest, TheGameOverPanelsEndChoiceIsAQuit ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	GameOverPanel *panel = g_GameInterface.gameOverPanel;
	ASSERT_NE( panel, nullptr );
	EXPECT_FALSE( g_MenuServices.isGameOverQuitting() );
	const uint32_t before = g_MenuServices.getTickCount();
	std::this_thread::sleep_for( std::chrono::milliseconds( 20 ) );
	EXPECT_GE( g_MenuServices.getTickCount() - before, 10u );
	Q_Control *end = panel->FindControl( GameOverPanel::CONTROL_END );
	ASSERT_NE( end, nullptr );
	panel->OnCommand( NOTIFY_BUTTON_CLICKED, end, 0 );
	EXPECT_TRUE( g_MenuServices.isGameOverQuitting() );
}
