// The interface's entries in the running game: the end of game's announcer line, the game-over panel's exit
// flag, the console's side change resetting the idle cycling, the console's draw pass drawing the timed icons,
// a new-item hint's name and picture, a script taking the objectives slide-out away, a dialogue portrait's actor
// animated off screen and a script's gear in its type's card slot.

#include <chrono>
#include <thread>
#include <vector>

#include "SampleGameFixture.h"

#include "app/AppServices.h"
#include "app/GameClock.h"
#include "app/GameInitialize.h"
#include "app/MainFrame.h"
#include "database/DatLoader.h"
#include "database/RulesRecords.h"
#include "hud/DialoguePortraitPanel.h"
#include "hud/GameConsole.h"
#include "hud/GameInterface.h"
#include "hud/IconSpritePool.h"
#include "hud/Objectives.h"
#include "menus/MenuManager.h"
#include "powers/BattleGearManager.h"
#include "ui/Q_ImageControl.h"
#include "ui/Q_TextControl.h"
#include "ui/WindowManager.h"
#include "units/UnitServices.h"
#include "world/PlayerManager.h"

namespace {

class GameInterfaceEntriesTest : public SampleGameTest {
protected:
	static void Frames( uint32_t count ) {
		for ( uint32_t i = 0; i < count; i++ ) {
			g_MainFrame.Dispatch();
			std::this_thread::sleep_for( std::chrono::milliseconds( 2 ) );
		}
	}
	// The game up to its first step: no frame is drawn, nor the interface updated, before it. It waits a planned
	// step length, which carries the pace of the process's earlier games (none: at once), so a count of frames
	// after the start alone may pass without one.
	void StartGame() {
		ASSERT_NO_FATAL_FAILURE( SampleGameTest::StartGame() );
		const auto end = std::chrono::steady_clock::now() + std::chrono::seconds( 60 );
		while ( g_FirstStepPending != 0 && std::chrono::steady_clock::now() < end ) {
			Frames( 1 );
		}
		ASSERT_EQ( g_FirstStepPending, 0 ) << "the first step";
	}
	static GameConsole		  *Console() { return static_cast<GameConsole *>( g_GameInterface.console ); }
	// The local player's living units of a type.
	static std::vector<Unit *> OwnUnits( int32_t type ) {
		std::vector<Unit *> found;
		const int32_t		local = g_PlayerManager.GetLocalPlayerSlot();
		Unit			   *it = nullptr;
		for ( Unit *u = g_UnitManager.GetFirstPlayerUnit( local, &it ); u != nullptr; u = g_UnitManager.GetNextPlayerUnit( local, &it ) ) {
			if ( u->GetUnitType() == type && !u->IsDeadOrIncapacitated() ) {
				found.push_back( u );
			}
		}
		return found;
	}

	static std::vector<int32_t> s_Notices;
};

std::vector<int32_t> GameInterfaceEntriesTest::s_Notices;

// Victory plays the local side's field 56 as a notice, defeat its field 57; -1 plays none.
TEST_F( GameInterfaceEntriesTest, TheEndOfGameAnnouncesTheSidesLine ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	const Player *local = g_PlayerManager.GetPlayer( g_PlayerManager.GetLocalPlayerSlot() );
	ASSERT_NE( local, nullptr );
	SideRecord *side = const_cast<SideRecord *>( DatLoader::GetSideRecord( local->side ) );
	ASSERT_NE( side, nullptr );
	const int32_t victory = side->field56, defeat = side->field57;
	ASSERT_NE( g_GameInterfaceServices.getAnnouncerSound, nullptr );
	void ( *playNotice )( int32_t ) = g_GameInterfaceServices.playNotice;
	g_GameInterfaceServices.playNotice = []( int32_t sound ) { s_Notices.push_back( sound ); };
	s_Notices.clear();
	const struct {
		int32_t				 victoryLine, defeatLine;
		bool				 won;
		std::vector<int32_t> played;
	} cases[] = {
		{ 41, 42, true, { 41 } },
		{ 41, 42, false, { 42 } },
		{ -1, 42, true, {} },
	};
	for ( const auto &c : cases ) {
		side->field56 = c.victoryLine;
		side->field57 = c.defeatLine;
		s_Notices.clear();
		c.won ? g_GameInterface.ShowVictory() : g_GameInterface.ShowDefeat();
		EXPECT_EQ( s_Notices, c.played ) << c.victoryLine << " " << c.won;
		g_GameInterface.PopScreen();
	}
	side->field56 = victory;
	side->field57 = defeat;
	g_GameInterfaceServices.playNotice = playNotice;
}

// The game-over panel's exit sets the menus' flag, which a reset of the menus clears.
TEST_F( GameInterfaceEntriesTest, TheGameOverPanelsExitSetsTheMenusExitFlag ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	ASSERT_FALSE( g_MenuManager.exitChosen );
	ASSERT_NE( g_GameInterfaceServices.setMenuExitFlag, nullptr );
	g_GameInterfaceServices.setMenuExitFlag();
	EXPECT_TRUE( g_MenuManager.exitChosen );
	g_MenuManager.exitChosen = false;
}

// A side change of the console starts the units' cycling from the first again.
TEST_F( GameInterfaceEntriesTest, TheConsolesSideChangeClearsTheCycling ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	Unit		 *unit = nullptr;
	Unit		 *it = nullptr;
	unit = g_UnitManager.GetFirstPlayerUnit( local, &it );
	ASSERT_NE( unit, nullptr );
	Unit::Chain *type = const_cast<Unit::Chain *>( g_UnitManager.GetTypeChain( local, unit->GetUnitType() ) );
	Unit::Chain *workers = const_cast<Unit::Chain *>( g_UnitManager.GetWorkerChain( local, 0 ) );
	ASSERT_NE( type, nullptr );
	type->cyclePosition = 3;
	if ( workers != nullptr ) {
		workers->cyclePosition = 2;
	}
	Console()->SetSide( Console()->GetSide(), true );
	EXPECT_EQ( type->cyclePosition, 0u );
	if ( workers != nullptr ) {
		EXPECT_EQ( workers->cyclePosition, 0u );
	}
}

// The console's draw pass draws the icons the card showed this frame: the pool's draw list is empty after it.
TEST_F( GameInterfaceEntriesTest, TheConsolesDrawPassDrawsTheTimedIcons ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	Frames( 3 );
	HICONSPRITE icon = g_IconSpritePool.Acquire();
	ASSERT_NE( icon, nullptr );
	icon->data->SetDuration( 60000 );
	g_IconSpritePool.Show( icon );
	ASSERT_EQ( g_IconSpritePool.GetDrawCount(), 1u );
	ASSERT_NE( g_AppServices.drawConsoleMarkers, nullptr );
	g_AppServices.drawConsoleMarkers();
	EXPECT_EQ( g_IconSpritePool.GetDrawCount(), 0u );
	g_IconSpritePool.Release( icon );
}

// A new-item hint names the item and shows its picture on the console: a unit's portrait, a building's icon.
TEST_F( GameInterfaceEntriesTest, ANewItemHintShowsTheItemsNameAndPicture ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	constexpr int32_t		  PICTURE = 1882, TEXT = 1880;
	const UnitTypeRecord	 *swordsman = DatLoader::GetUnitType( 1 );
	const BuildingTypeRecord *barracks = DatLoader::GetBuildingType( 6 );
	ASSERT_TRUE( swordsman != nullptr && swordsman->IsPresent() && barracks != nullptr && barracks->IsPresent() );
	const struct {
		int32_t	 kind, type;
		Q_String name;
		int32_t	 picture;
	} cases[] = {
		{ 0, 1, swordsman->field4, swordsman->field90 },
		{ 3, 6, barracks->field3, barracks->field91 },
	};
	for ( const auto &c : cases ) {
		g_Objectives.AddNewItemHint( c.kind, c.type, g_GameClock.GetGameTime() );
		Frames( 12 );
		const Q_TextControl	 *text = static_cast<const Q_TextControl *>( Console()->Control( TEXT ) );
		const Q_ImageControl *picture = static_cast<const Q_ImageControl *>( Console()->Control( PICTURE ) );
		ASSERT_TRUE( text != nullptr && picture != nullptr );
		EXPECT_EQ( std::u16string( text->GetText() ), std::u16string( c.name.GetBuffer(), c.name.GetLength() ) ) << c.kind;
		EXPECT_FALSE( c.name.GetLength() == 0 ) << c.kind;
		EXPECT_EQ( picture->GetImage(), c.picture ) << c.kind;
		EXPECT_FALSE( picture->IsHidden() ) << c.kind;
	}
	// a type without a row clears both
	g_Objectives.AddNewItemHint( 0, 1000, g_GameClock.GetGameTime() );
	EXPECT_EQ( static_cast<const Q_ImageControl *>( Console()->Control( PICTURE ) )->GetImage(), -1 );
}

// A script takes the objectives slide-out away: input stops at once and comes back once the slide-out is shut
// (here it is not out, so at the menus' next frame).
TEST_F( GameInterfaceEntriesTest, PoppingTheObjectivesScreenStopsInputUntilTheSlideOutIsShut ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	Frames( 3 );
	ASSERT_TRUE( MenuManager::IsSlideOutHidden() );
	ASSERT_EQ( g_GameInterface.inputEnabled, 1 );
	g_Objectives.PopObjectivesScreen();
	EXPECT_EQ( g_GameInterface.inputEnabled, 0 );
	const auto shut = std::chrono::steady_clock::now() + std::chrono::seconds( 30 );
	while ( g_GameInterface.inputEnabled == 0 && std::chrono::steady_clock::now() < shut ) {
		Frames( 1 );
	}
	EXPECT_EQ( g_GameInterface.inputEnabled, 1 );
}

// A portrait's actor is brought to the frame's time wherever it stands; one the frame's pass moved already is not
// moved twice.
TEST_F( GameInterfaceEntriesTest, APortraitsActorIsAnimatedOffScreen ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	DialoguePortraitPanel *panel = GetDialoguePortraitPanel();
	ASSERT_NE( panel, nullptr );
	const int32_t local = g_PlayerManager.GetLocalPlayerSlot();
	Unit		 *it = nullptr;
	Unit		 *actor = g_UnitManager.GetFirstPlayerUnit( local, &it );
	ASSERT_NE( actor, nullptr );
	panel->GetRightView().SetActor( actor->GetHandleWord() );
	panel->EnableRightPortrait( true );
	ASSERT_EQ( panel->GetRightView().GetActor(), actor );
	const uint32_t later = actor->lastRenderTime + 1234u;
	panel->GetRightView().Update( later );
	EXPECT_EQ( actor->lastRenderTime, later ) << "the portrait's update ran the unit's visual update";
	const float alpha = actor->selectionAlpha;
	panel->GetRightView().Update( later );
	EXPECT_EQ( actor->selectionAlpha, alpha );
	panel->EnableRightPortrait( false );
}

// Gear that a script gives a unit whose type carries none shows in its gear type's card slot.
TEST_F( GameInterfaceEntriesTest, AScriptsGearTakesItsTypesCardSlot ) {
	ASSERT_NO_FATAL_FAILURE( StartGame() );
	constexpr int32_t HEALING_TOUCH = 42; // card slot 2
	const Player	 *local = g_PlayerManager.GetPlayer( g_PlayerManager.GetLocalPlayerSlot() );
	ASSERT_NE( local, nullptr );
	std::vector<Unit *> workers = OwnUnits( local->side == 2 ? 40 : 39 );
	ASSERT_FALSE( workers.empty() );
	Unit *u = workers.front();
	ASSERT_NE( g_UnitServices.giveBattleGear, nullptr );
	g_UnitServices.giveBattleGear( u, HEALING_TOUCH, false );
	ASSERT_NE( g_GameConsoleServices.getUnitGear, nullptr );
	bool found = false;
	for ( uint32_t i = 0; i < 8 && !found; i++ ) {
		ConsoleGearView view;
		if ( g_GameConsoleServices.getUnitGear( u->GetHandleWord(), i, view ) && view.type == HEALING_TOUCH ) {
			found = true;
			EXPECT_EQ( view.cardSlot, 2 );
		}
	}
	EXPECT_TRUE( found ) << "the worker carries the gear";
}

} // namespace
