/*
 * Runs a GameConsole built from the sample layout on fake game services and checks what it
 * displays and which commands it writes. The tests change the global fake game, run frames of
 * Update and Refresh, then read the controls; presses go straight into OnCommand and their results
 * are read from the command queue or from a log of calls. The service tables, the queue and the
 * command-slot tables are globals, so the fixtures fill them before a console is made and clear
 * them after it is gone. The gear fixture adds battle gear to the same setup.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "WindowFixtures.h"
#include "base/Q_BitArray.h"
#include "buildings/BuildingCommandSlots.h"
#include "hud/GameConsole.h"
#include "hud/IconSpritePool.h"
#include "net/CommandBytes.h"
#include "net/CommandServices.h"
#include "net/GameCommandQueue.h"
#include "qz/SourceDir.h"
#include "ui/Q_ButtonControl.h"
#include "ui/Q_ImageControl.h"
#include "ui/Q_ProgressBarControl.h"
#include "ui/Q_TextControl.h"
#include "units/BuildButtonSlots.h"

namespace {

// The game the fake services show.
struct FakeGame {
	int32_t								 local = 0;
	// Type 3 lets a change to the same side go through, which types 0 and 1 do not.
	int32_t								 gameType = 3;
	bool								 paused = false, replay = false, leftGame = false;
	std::map<int32_t, ConsolePlayerView> players;
	std::vector<ConsoleUnitView>		 units;
	// Decides the return value of getSelectedBuilding; the view below is copied out in either
	// case.
	bool								 hasBuilding = false;
	ConsoleBuildingView					 building;
	// With -1 the fake reports the type of the first selected unit, or -1 when nothing is
	// selected.
	int32_t								 focus = -1;
	bool								 timer = false;
	uint32_t							 timerLeft = 0;
	std::map<int32_t, int32_t>			 successor;		  // technique -> next
	// The lookups in this and the two maps after it insert false for an unknown key, so nothing is
	// researched or allowed until a test says so.
	std::map<int32_t, bool>				 researched;	  // technique of the local player
	std::map<int32_t, bool>				 canTrain;		  // unit type (slot 0)
	std::map<int32_t, bool>				 researchAllowed; // technique
	int32_t								 cursorResets = 0;
	// Selection and targeting calls as text in the order they came, so one comparison checks both
	// their arguments and their order.
	std::vector<std::string>			 calls;
	float								 stepFactor = 0.0f;
	// -1 means that the clock was not touched; otherwise 0 or 1.
	int32_t								 clockPaused = -1;
};
// Global because the fakes capture nothing. BindFakes replaces its whole content, so no state
// passes from one test to the next.
FakeGame g;

// A file that cannot be opened gives an empty string, which SetUp turns into a failure.
std::string ReadFile( const std::string &path ) {
	std::ifstream	  in( path );
	std::stringstream s;
	s << in.rdbuf();
	return s.str();
}

ConsoleUnitView MakeUnit( uint32_t handle, int32_t type, int32_t owner, float health = 100.0f ) {
	ConsoleUnitView u;
	u.handle = handle;
	u.type = type;
	u.owner = owner;
	u.health = health;
	// Fixed at 100, so a unit's health is also its percentage.
	u.maxHealth = 100.0f;
	u.portrait = 1300 + type;
	return u;
}

// Resets the fake game and both service tables together. Tests that need further services must set
// them after this call, or they are wiped.
void BindFakes() {
	g = FakeGame();
	ConsolePlayerView p;
	p.slot = 0;
	p.side = 1;
	// Distinct values, so that a text showing the wrong resource is noticed: the panel should read
	// 150, 80 and 2/10.
	p.food = 150;
	p.ore = 80;
	p.powerLevels = 3;
	p.populationUsed = 2;
	p.populationCapacity = 10;
	g.players[0] = p;
	GameConsoleServices &s = g_GameConsoleServices;
	s = GameConsoleServices();
	s.getLocalSlot = [] { return g.local; };
	s.getPlayer = []( int32_t slot, ConsolePlayerView &out ) {
		auto it = g.players.find( slot );
		if ( it == g.players.end() ) {
			return false;
		}
		out = it->second;
		return true;
	};
	// Only the local player can have left; other slots stay in the game.
	s.hasLeftGame = []( int32_t slot ) { return g.leftGame && slot == g.local; };
	s.getGameType = [] { return g.gameType; };
	s.isPaused = [] { return g.paused; };
	s.isReplay = [] { return g.replay; };
	s.getScriptTimer = []( uint32_t &left ) {
		left = g.timerLeft;
		return g.timer;
	};
	// The same player gives 0, players 1 and 2 give their own number, and everyone else gives 3.
	s.getRelation = []( int32_t from, int32_t to ) { return from == to ? 0 : to == 1 ? 1 :
																		 to == 2	 ? 2 :
																					   3; };
	// Percentages, not fractions: the console has to scale a health of 0.25 to compare it with 25.
	s.getHealthThresholds = []( float &low, float &middle ) {
		low = 25.0f;
		middle = 50.0f;
	};
	s.getSelectedUnitCount = [] { return static_cast<uint32_t>( g.units.size() ); };
	s.getSelectedUnit = []( uint32_t i, ConsoleUnitView &out ) {
		if ( i >= g.units.size() ) {
			return false;
		}
		out = g.units[i];
		return true;
	};
	// A focus set explicitly wins over the selection. The condition groups as ( focus set or no
	// units ) ? focus : first unit's type, so an empty selection returns the stored -1.
	s.getFocusType = [] { return g.focus != -1 || g.units.empty() ? g.focus : g.units[0].type; };
	s.getSelectedBuilding = []( ConsoleBuildingView &out ) {
		out = g.building;
		return g.hasBuilding;
	};
	s.setFocusType = []( int32_t t ) {
		// Stored as well as logged, so a later click sees the new focus as the real game would
		// show it.
		g.focus = t;
		g.calls.push_back( "focus " + std::to_string( t ) );
	};
	s.selectOnlyUnit = []( uint32_t h ) { g.calls.push_back( "only " + std::to_string( h ) ); };
	s.deselectUnit = []( uint32_t h ) { g.calls.push_back( "deselect " + std::to_string( h ) ); };
	s.clearSelections = [] { g.calls.push_back( "clear" ); };
	s.clearPerTypeCursors = [] { g.cursorResets++; };
	// Units and buildings share this row: icon 1000 + type, valid for types 0 to 79. The icon is
	// written even when the result is false.
	auto row = []( int32_t type, ConsoleTypeRow &out ) {
		out.icon = 1000 + type;
		return type >= 0 && type < 80;
	};
	s.getUnitType = row;
	s.getBuildingType = row;
	s.getTechnique = []( int32_t t, ConsoleTypeRow &out ) {
		if ( t < 0 || t > 68 ) {
			return false;
		}
		// The icon names the technique: 1504 on a button means technique 4.
		out.icon = 1500 + t;
		auto it = g.successor.find( t );
		// -1 ends a chain of techniques.
		out.successor = it == g.successor.end() ? -1 : it->second;
		return true;
	};
	s.hasResearched = []( int32_t slot, int32_t t ) { return slot == g.local && g.researched[t]; };
	// Only slot 0, the local player of these tests, can train.
	s.canTrainUnit = []( int32_t type, int32_t slot ) { return slot == 0 && g.canTrain[type]; };
	s.canResearchTechnique = []( int32_t t, int32_t ) { return g.researchAllowed[t]; };
	s.canBuildBuilding = []( int32_t, int32_t ) { return true; };
	s.canUpgradeBuilding = []( int32_t, int32_t ) { return true; };
	s.setClockPaused = []( bool on ) { g.clockPaused = on ? 1 : 0; };
	s.setStepFactor = []( float f ) { g.stepFactor = f; };
	g_ConsoleTargeting = ConsoleTargeting();
	g_ConsoleTargeting.placeBuilding = []( int32_t t ) { g.calls.push_back( "place " + std::to_string( t ) ); };
	g_ConsoleTargeting.startMode = []( int32_t m, int32_t c ) {
		g.calls.push_back( "mode " + std::to_string( m ) + " " + std::to_string( c ) );
	};
}

// The sample layout 5 on the recording device, with fake services.
class GameConsoleTest : public WindowStackTest {
protected:
	void SetUp() override {
		WindowStackTest::SetUp();
		// Before any console exists, so that its creation already reads the fakes.
		BindFakes();
		g_GameCommandQueue.Reset();
		// The layout comes from the source tree, so the ids used below must exist in that file.
		source = ReadFile( QZ_SOURCE_DIR "/content/screens/05_Console.txt" );
		ASSERT_FALSE( source.empty() );
	}
	void TearDown() override {
		// Null when a test has deleted its console itself. The console goes first, while the
		// services and the window stack it may use are still there.
		if ( console != nullptr ) {
			console->Unload();
			delete console;
		}
		g_GameConsoleServices = GameConsoleServices();
		g_ConsoleTargeting = ConsoleTargeting();
		// Tests fill these two shared tables; clearing them keeps a card from showing up in a
		// later test.
		g_BuildingCommandSlots.ClearAll();
		g_BuildButtonSlots.Clear();
		WindowStackTest::TearDown();
	}
	bool Build( const std::string &text ) {
		Q_ScreenTemplate t;
		std::string		 error;
		EXPECT_TRUE( ParseScreenSource( text, t, error ) ) << error;
		// Kept even when creation fails, so a test can ask for the missing id and TearDown can
		// free it. The pointer is overwritten, so a test that builds twice must unload and delete
		// the first console.
		console = new GameConsole();
		return console->CreateFrom( Q_ScreenTemplateManager::GetTemplateCopy( t ) );
	}
	GameConsole &Made() {
		EXPECT_TRUE( Build( source ) );
		return *console;
	}
	// Frames of 100 ms: every fade ends.
	void Frames( int32_t n ) {
		for ( int32_t i = 0; i < n; i++ ) {
			// The time runs on across calls, so a later Frames continues the fades of an earlier
			// one. Update comes before Refresh in each frame.
			now += 100;
			console->Update( now );
			console->Refresh();
		}
	}
	std::string Text( int32_t id ) {
		Q_Control			 *c = console->Control( id );
		const std::u16string &t = static_cast<Q_TextControl *>( c )->GetText();
		// Narrows each 16-bit unit to a char, which is exact only for ASCII text such as the
		// numbers compared here.
		return std::string( t.begin(), t.end() );
	}
	bool				  Shown( int32_t id ) { return !console->Control( id )->IsHidden(); }
	// Shown but disabled. A hidden control gives false as well, so a test for an active button
	// also has to check Shown.
	bool				  Dimmed( int32_t id ) { return Shown( id ) && console->Control( id )->IsDisabled(); }
	// The command ids in the queue's buffer, in order.
	std::vector<uint32_t> Commands() {
		std::vector<uint32_t> ids;
		const uint8_t		 *b = g_GameCommandQueue.GetBuffer();
		uint32_t			  at = 0;
		while ( at + 2 <= g_GameCommandQueue.GetUsed() ) {
			// A command starts with a 16-bit little-endian word whose low seven bits are the id.
			const uint32_t id = GetLE16( b + at ) & 0x7Fu;
			ids.push_back( id );
			// The size counts from the start of the command, its header included. A size of 0
			// would never advance, so the walk stops there. Commands with a variable tail need
			// GearCommands instead.
			const uint32_t size = GetGameCommandSize( id );
			if ( size == 0 ) {
				break;
			}
			at += size;
		}
		return ids;
	}
	// Skips the pointer handling, so it also reaches hidden and dimmed buttons; the console itself
	// must refuse those presses.
	void Click( int32_t id, uint32_t modifiers = 0 ) { console->OnCommand( NOTIFY_BUTTON_CLICKED, console->Control( id ), modifiers ); }
	// Selects a complete building of type 0 owned by the local player, so the card entries that
	// tests add for type 0 apply to it.
	void OwnHall( uint32_t queued ) {
		g.hasBuilding = true;
		g.building = ConsoleBuildingView();
		g.building.handle = 77;
		g.building.type = 0;
		g.building.owner = 0;
		g.building.complete = true;
		g.building.hitPoints = 300.0f;
		g.building.maxHitPoints = 400.0f;
		g.building.queueCount = queued;
	}

	std::string	 source;
	GameConsole *console = nullptr;
	uint32_t	 now = 1000;
};

TEST_F( GameConsoleTest, CreateNeedsEveryControlOfTheTable ) {
	EXPECT_TRUE( Build( source ) );
	EXPECT_EQ( console->GetMissingId(), -1 );
	console->Unload();
	delete console;
	// Build overwrites the pointer, and TearDown would delete it again if it kept the old value.
	console = nullptr;
	// the layout without its selection portrait
	std::string		   without;
	std::istringstream lines( source );
	for ( std::string line; std::getline( lines, line ); ) {
		// True only for a line that begins with this text. The space after 47 keeps ids such as
		// 470 in the layout.
		if ( line.rfind( "image Id=47 ", 0 ) != 0 ) {
			without += line + "\n";
		}
	}
	EXPECT_FALSE( Build( without ) );
	EXPECT_EQ( console->GetMissingId(), 47 );
	// A failed creation binds nothing, not even the controls that were found.
	EXPECT_EQ( console->Control( 0 ), nullptr );
	GameConsole other;
	// Layout 4 is refused, whatever controls it may have.
	EXPECT_FALSE( other.Create( 4 ) );
}

TEST_F( GameConsoleTest, ASameSideChangeInGameTypesZeroAndOneDoesNothing ) {
	for ( int32_t type : { 0, 1, 3 } ) {
		BindFakes();
		g.gameType = type;
		GameConsole	 &c = Made();
		// Taken after creation, which may itself clear the cursors, so only the effect of SetSide
		// is counted.
		const int32_t before = g.cursorResets;
		c.SetSide( 1, true );
		EXPECT_EQ( g.cursorResets - before, type == 3 ? 1 : 0 ) << "game type " << type;
		// A real change of side is carried out in every game type.
		c.SetSide( 2, true );
		EXPECT_EQ( c.GetSide(), 2 );
		EXPECT_EQ( static_cast<Q_ButtonControl *>( c.Control( 0 ) )->GetBackgroundImage(), 237 );
		// Unloads and frees this console, because the next round creates another.
		console->Unload();
		delete console;
		console = nullptr;
	}
}

TEST_F( GameConsoleTest, PowerIconsLightAtMostTwentyOne ) {
	GameConsole &c = Made();
	const struct {
		uint32_t levels;
		int32_t	 lit;
	} cases[] = { { 0, 0 }, { 3, 3 }, { 21, 21 }, { 22, 21 }, { 0xFFFFFFFFu, 21 } };
	for ( const auto &k : cases ) {
		g.players[0].powerLevels = k.levels;
		Frames( 1 );
		int32_t shown = 0;
		for ( int32_t i = 0; i < GameConsole::POWER_ICONS; i++ ) {
			shown += c.PowerIcon( i )->IsHidden() ? 0 : 1;
		}
		EXPECT_EQ( shown, k.lit ) << k.levels;
		EXPECT_EQ( c.GetShownPowerIcons(), k.lit );
	}
}

TEST_F( GameConsoleTest, ResourceTextsAreRewrittenOnlyOnAChange ) {
	Made();
	Frames( 1 );
	EXPECT_EQ( Text( 4 ), "150" );
	EXPECT_EQ( Text( 3 ), "80" );
	EXPECT_EQ( Text( 5 ), "2/10" );
	// A foreign text acts as a marker: it survives a frame with the same food and disappears only
	// when the value changes.
	static_cast<Q_TextControl *>( console->Control( 4 ) )->SetText( Q_String( "mark" ) );
	Frames( 1 );
	EXPECT_EQ( Text( 4 ), "mark" );
	g.players[0].food = 151;
	Frames( 1 );
	EXPECT_EQ( Text( 4 ), "151" );
}

TEST_F( GameConsoleTest, AfterTheLocalPlayerLeftTheResourcesFollowTheSelectionsOwner ) {
	Made();
	ConsolePlayerView other;
	other.slot = 3;
	other.food = 999;
	other.powerLevels = 5;
	g.players[3] = other;
	g.leftGame = true;
	Frames( 1 );
	// With the local player gone and nothing selected there is no owner to show, so the text is 0
	// and not the old 150.
	EXPECT_EQ( Text( 4 ), "0" );
	g.units.push_back( MakeUnit( 5, 1, 3 ) );
	Frames( 1 );
	// The selected unit belongs to player 3, so that player's food and power levels appear.
	EXPECT_EQ( Text( 4 ), "999" );
	EXPECT_EQ( console->GetShownPowerIcons(), 5 );
}

TEST_F( GameConsoleTest, TheScriptTimer ) {
	char text[32];
	const struct {
		uint32_t	ms;
		const char *shown;
	} cases[] = { { 3600000, "1:00:00" }, { 65000, "01:05" }, { 29999, "00:29" }, { 0, "00:00" }, { 36610000, "10:10:10" } };
	for ( const auto &k : cases ) {
		GameConsole::FormatTimer( k.ms, text, sizeof( text ) );
		EXPECT_STREQ( text, k.shown ) << k.ms;
	}
	Made();
	g.timer = true;
	g.timerLeft = 30000;
	Frames( 3 );
	Q_TextControl *t = static_cast<Q_TextControl *>( console->Control( 1881 ) );
	// At exactly 30 000 ms the text is still in its normal colour; the warning begins one
	// millisecond below.
	EXPECT_EQ( t->GetTextColor().GetGreen(), 255u );
	g.timerLeft = 29999;
	Frames( 3 );
	// Losing green while red stays full is what turns the text towards red.
	EXPECT_LT( t->GetTextColor().GetGreen(), 255u );
	EXPECT_EQ( t->GetTextColor().GetRed(), 255u );
	g.timer = false;
	Frames( 1 );
	EXPECT_TRUE( t->IsHidden() );
}

TEST_F( GameConsoleTest, SixButtonsFlashASeventhIsIgnoredAndAFlashEndsOnItsOwnImage ) {
	GameConsole &c = Made();
	for ( int32_t i = 0; i < 7; i++ ) {
		// The buttons 35 to 41 each ask to flash with image 844, changing every 500 ms until 4000.
		c.FlashButton( c.Control( 35 + i ), 844, 500, 4000 );
	}
	EXPECT_EQ( c.GetFlashCount(), 6 );
	Q_ButtonControl *seventh = static_cast<Q_ButtonControl *>( c.Control( 41 ) );
	EXPECT_NE( seventh->GetBackgroundImage(), 844 );
	Q_ButtonControl *first = static_cast<Q_ButtonControl *>( c.Control( 35 ) );
	EXPECT_EQ( first->GetBackgroundImage(), 844 );
	c.AdvanceFlashes( 500 );
	// 261 is the button's own image, which alternates with the flash: own at 500, flash again at
	// 1000.
	EXPECT_EQ( first->GetBackgroundImage(), 261 );
	c.AdvanceFlashes( 1000 );
	EXPECT_EQ( first->GetBackgroundImage(), 844 );
	c.AdvanceFlashes( 4000 ); // still showing the flash when it ends
	// The button must not keep the flash image when time runs out in the lit half, so both its
	// background and its pressed image are put back.
	EXPECT_EQ( first->GetBackgroundImage(), 261 );
	EXPECT_EQ( first->GetPressedImage(), 261 );
	EXPECT_EQ( c.GetFlashCount(), 0 );
}

TEST_F( GameConsoleTest, BuildingTypesToInputContexts ) {
	// Pairs of building type and expected context. Some types share one, such as 1 and 37 with 3,
	// and -1 means that the type has none; an invalid type of -1 must give that too.
	const int32_t cases[][2] = { { 1, 3 }, { 37, 3 }, { 2, 10 }, { 32, 10 }, { 4, 6 }, { 5, 7 }, { 8, 9 }, { 9, 11 }, { 10, 8 }, { 11, 12 }, { 12, 5 }, { 13, 18 }, { 36, 18 }, { 16, 4 }, { 17, 17 }, { 19, 16 }, { 20, 21 }, { 21, 19 }, { 22, 14 }, { 24, 20 }, { 33, 13 }, { 34, 15 }, { 0, -1 }, { 25, -1 }, { 35, -1 }, { 41, -1 }, { -1, -1 } };
	for ( const auto &k : cases ) {
		EXPECT_EQ( GameConsole::BuildingContext( k[0] ), k[1] ) << k[0];
	}
}

TEST_F( GameConsoleTest, SevenQueuedItemsDimTrainResearchAndUpgrade ) {
	Made();
	// The arguments are building type, entry kind, id and card slot, and slot n is control 35 + n.
	// Kind 1 trains, 2 researches and 4 upgrades.
	g_BuildingCommandSlots.AddAtIndex( 0, 1, 0, 0 ); // train the worker
	g_BuildingCommandSlots.AddAtIndex( 0, 2, 3, 1 ); // research technique 3
	g_BuildingCommandSlots.AddAtIndex( 0, 4, 2, 2 ); // upgrade into type 2
	g.canTrain[0] = true;
	g.researchAllowed[3] = true;
	// Six items leave room for one more and seven do not, so the same three buttons go from active
	// to dimmed but stay visible.
	for ( uint32_t queued : { 6u, 7u } ) {
		OwnHall( queued );
		Frames( 2 );
		for ( int32_t id : { 35, 36, 37 } ) {
			EXPECT_TRUE( Shown( id ) ) << id;
			EXPECT_EQ( Dimmed( id ), queued == 7 ) << id << " with " << queued;
		}
	}
	// another player's building shows no card
	g.building.owner = 4;
	// Several frames, because a button fades out before it counts as hidden.
	Frames( 3 );
	EXPECT_FALSE( Shown( 35 ) );
}

TEST_F( GameConsoleTest, AResearchedTechniqueShowsItsSuccessorAndTheTableStays ) {
	Made();
	g_BuildingCommandSlots.AddAtIndex( 0, 2, 3, 1 );
	// The chain is 3, 4, 5. With 3 researched, the button has to offer 4.
	g.successor[3] = 4;
	g.successor[4] = 5;
	g.researched[3] = true;
	g.researchAllowed[4] = true;
	OwnHall( 0 );
	Frames( 2 );
	EXPECT_EQ( static_cast<Q_ButtonControl *>( console->Control( 36 ) )->GetBackgroundImage(), 1504 );
	EXPECT_FALSE( Dimmed( 36 ) );
	// The replacement happens only in the display; the shared table must keep 3, since it serves
	// every building of the type.
	EXPECT_EQ( g_BuildingCommandSlots.GetSlot( 0, 1 ).id, 3 );
	// the press asks for the technique shown
	Click( 36 );
	ASSERT_EQ( Commands(), std::vector<uint32_t>{ CMD_QUEUE_PRODUCTION } );
	// After the two header bytes come the technique, 4, and then the entry kind, 2 for research.
	// Sending 3 here would ask for what is already known.
	EXPECT_EQ( GetLE16( g_GameCommandQueue.GetBuffer() + 2 ), 4u );
	EXPECT_EQ( GetLE16( g_GameCommandQueue.GetBuffer() + 4 ), 2u );
	// the end of the chain, researched: nothing shows
	g.researched[4] = g.researched[5] = true;
	Frames( 3 );
	EXPECT_FALSE( Shown( 36 ) );
}

TEST_F( GameConsoleTest, AnotherPlayersWorkersShowNothingOfTheCard ) {
	Made();
	// Gives the workers' card its buttons; without them nothing would be shown for either owner
	// and the comparison would prove nothing.
	g_BuildButtonSlots.SetDefaults();
	g.units = { MakeUnit( 9, 0, 0 ) };
	g.units[0].worker = true;
	Frames( 2 );
	EXPECT_EQ( console->GetSelectionKind(), GameConsole::KIND_WORKERS );
	EXPECT_TRUE( Shown( 44 ) );
	// The same unit under another owner: all twelve card slots must go, not just become dimmed.
	g.units[0].owner = 2;
	Frames( 3 );
	for ( int32_t id = 35; id <= 46; id++ ) {
		EXPECT_FALSE( Shown( id ) ) << id;
	}
	// the unit read-out instead of the grid
	EXPECT_TRUE( Shown( 71 ) );
}

TEST_F( GameConsoleTest, TheSpellLatchLastsOnlyWhileNothingIsSelected ) {
	Made();
	// Button 6 opens the spell panel and first clears the selection, because the panel exists only
	// while nothing is selected.
	Click( 6 );
	EXPECT_EQ( g.calls, std::vector<std::string>{ "clear" } );
	Frames( 2 );
	EXPECT_TRUE( console->IsSpellPanelOpen() );
	EXPECT_EQ( console->GetCardKind(), GameConsole::KIND_SPELLS );
	EXPECT_TRUE( Shown( 35 ) );
	g.units = { MakeUnit( 1, 1, 0 ) };
	Frames( 1 );
	EXPECT_FALSE( console->IsSpellPanelOpen() );
	g.units.clear();
	// The selection is empty again, but the panel must not come back by itself: selecting the unit
	// dropped the latch for good.
	Frames( 1 );
	EXPECT_EQ( console->GetSelectionKind(), GameConsole::KIND_NOTHING );
}

TEST_F( GameConsoleTest, TheReplayPanelSetsTheClock ) {
	Made();
	g.replay = true;
	g.units = { MakeUnit( 1, 1, 0 ) };
	Frames( 2 );
	EXPECT_TRUE( Shown( 38 ) );
	const struct {
		int32_t id;
		int32_t paused;
		float	factor;
	} cases[] = { { 35, 0, 1.0f }, { 36, 1, -1.0f }, { 37, 0, 0.6666667f }, { 38, 0, 0.5f } };
	for ( const auto &k : cases ) {
		// A marker value: the pause row expects -1, which means that pausing leaves the step
		// factor alone.
		g.stepFactor = -1.0f;
		// These buttons act when pressed down, not on the click that follows.
		console->OnCommand( NOTIFY_BUTTON_DOWN, console->Control( k.id ), 0 );
		EXPECT_EQ( g.clockPaused, k.paused ) << k.id;
		EXPECT_EQ( g.stepFactor, k.factor ) << k.id;
	}
	// the unit card does not take presses during playback
	Click( 44 );
	EXPECT_TRUE( Commands().empty() );
}

TEST_F( GameConsoleTest, TheCommandsEachButtonKindWrites ) {
	Made();
	g_BuildingCommandSlots.AddAtIndex( 0, 1, 0, 0 );
	g_BuildingCommandSlots.AddAtIndex( 0, 4, 2, 2 );
	// Kind 7, eject all, sits in slot 9 and kind 6, demolish, in slot 11, which are controls 44
	// and 46.
	g_BuildingCommandSlots.AddAtIndex( 0, 7, -1, 9 );
	g_BuildingCommandSlots.AddAtIndex( 0, 6, -1, 11 );
	OwnHall( 2 );
	g.building.takesGarrison = true;
	g.building.garrisonCount = 1;
	g.building.garrisonHandle[0] = 55;
	// No frame has run since the building was selected, so each press has to read the current
	// state and not what was last drawn.
	Click( 35 ); // train
	Click( 37 ); // upgrade
	Click( 44 ); // eject all
	Click( 52 ); // queue slot 1
	Click( 64 ); // the garrisoned unit
	EXPECT_EQ( Commands(), ( std::vector<uint32_t>{ CMD_QUEUE_PRODUCTION, CMD_QUEUE_PRODUCTION, CMD_UNLOAD_BUILDING,
													CMD_CANCEL_PRODUCTION, CMD_UNLOAD_BUILDING } ) );
	g_GameCommandQueue.Reset();
	Click( 46 ); // demolish asks first
	EXPECT_TRUE( console->IsDemolishPending() );
	// Control 221 refuses and 220 confirms. The queue is read only at the end, so its single
	// command also shows that asking and refusing write nothing.
	Click( 221 );
	EXPECT_FALSE( console->IsDemolishPending() );
	Click( 46 );
	Click( 220 );
	EXPECT_EQ( Commands(), std::vector<uint32_t>{ CMD_DISMANTLE_BUILDING } );
	// a unit's stop
	g_GameCommandQueue.Reset();
	g.hasBuilding = false;
	g.units = { MakeUnit( 3, 1, 0 ) };
	// The same control was eject all for the building: what a card slot does depends on the
	// current selection.
	Click( 44 );
	Click( 43 );
	EXPECT_EQ( Commands(), std::vector<uint32_t>{ CMD_ISSUE_ORDER_TYPE_1 } );
	// Control 43 starts a targeting mode and writes no command until a target is chosen.
	EXPECT_EQ( g.calls.back(), "mode 4 23" );
}

TEST_F( GameConsoleTest, SeventeenUnitsPageAndFallBack ) {
	Made();
	// One more than the 16 portraits of a page, controls 103 to 118, so the second page holds a
	// single unit.
	for ( uint32_t i = 0; i < 17; i++ ) {
		g.units.push_back( MakeUnit( 100 + i, 1, 0 ) );
	}
	Frames( 2 );
	EXPECT_EQ( console->GetPortraitPage(), 0 );
	EXPECT_TRUE( Shown( 94 ) );
	// Button 93 goes back and 94 goes on; each is hidden when there is no page in its direction.
	EXPECT_FALSE( Shown( 93 ) );
	EXPECT_TRUE( Shown( 118 ) );
	Click( 94 );
	Frames( 3 );
	EXPECT_EQ( console->GetPortraitPage(), 1 );
	EXPECT_TRUE( Shown( 93 ) );
	EXPECT_FALSE( Shown( 94 ) );
	EXPECT_TRUE( Shown( 103 ) );
	EXPECT_FALSE( Shown( 104 ) );
	// Ten units fit on one page, so page 1 no longer exists and the console must return to page 0,
	// where 103 to 112 are filled.
	g.units.resize( 10 );
	Frames( 3 );
	EXPECT_EQ( console->GetPortraitPage(), 0 );
	EXPECT_TRUE( Shown( 112 ) );
	EXPECT_FALSE( Shown( 113 ) );
	EXPECT_FALSE( Shown( 93 ) );
}

TEST_F( GameConsoleTest, HealthColoursAndNumbers ) {
	const Q_Color red( 0.8f, 0.18f, 0.11f ), yellow( 0.85f, 0.82f, 0.08f ), green( 0.22f, 0.64f, 0.17f );
	// A threshold belongs to the better colour: exactly 25 percent is yellow and exactly 50
	// percent is green.
	EXPECT_EQ( GameConsole::HealthColour( 0.25f, 25.0f, 50.0f ), yellow );
	EXPECT_EQ( GameConsole::HealthColour( 0.249f, 25.0f, 50.0f ), red );
	EXPECT_EQ( GameConsole::HealthColour( 0.5f, 25.0f, 50.0f ), green );
	char text[32];
	const struct {
		float		change;
		const char *shown;
	} cases[] = { { -0.4f, " - 0" }, { 0.0f, "" }, { 2.5f, " + 3" }, { -1.6f, " - 2" } };
	for ( const auto &k : cases ) {
		GameConsole::FormatChange( k.change, text, sizeof( text ) );
		EXPECT_STREQ( text, k.shown ) << k.change;
	}
	Made();
	g.units = { MakeUnit( 3, 1, 0, 25.0f ) };
	g.units[0].armourChange = -0.4f;
	Frames( 2 );
	EXPECT_EQ( Text( 71 ), " " );
	EXPECT_EQ( Text( 1701 ), "25/100" );
	EXPECT_EQ( Text( 1649 ), " - 0" );
	EXPECT_TRUE( Shown( 1649 ) );
	Q_Color bar;
	console->Control( 192 )->GetColor( bar );
	// 25 of 100 lies exactly on the low threshold, so the bar is yellow and not red.
	EXPECT_EQ( bar.GetRed(), yellow.GetRed() );
}

TEST_F( GameConsoleTest, AnUpgradingBuildingCountsAgainstTheTargetsMaximum ) {
	Made();
	OwnHall( 1 );
	g.building.upgrading = true;
	g.building.hitPoints = 300.0f;
	// The view already carries the maximum of the type being built, so both the text and the bar
	// use it: 300 / 600 = 0.5.
	g.building.maxHitPoints = 600.0f; // the target type's
	Frames( 2 );
	EXPECT_EQ( Text( 1936 ), "300/600" );
	EXPECT_FLOAT_EQ( static_cast<Q_ProgressBarControl *>( console->Control( 49 ) )->GetFraction(), 0.5f );
}

TEST_F( GameConsoleTest, APortraitClickChangesTheFocusThenSelectsAndShiftRemoves ) {
	Made();
	g.units = { MakeUnit( 1, 1, 0 ), MakeUnit( 2, 2, 0 ) };
	g.focus = 1;
	// Portrait 1 is the unit of type 2 while the focus is on type 1, so this click only moves the
	// focus.
	console->OnPortraitClick( 1, 0 );
	// The focus is now on the unit's own type, so the same click selects that unit alone.
	console->OnPortraitClick( 1, 0 );
	// With shift, modifier 0x4, the click removes the unit from the selection.
	console->OnPortraitClick( 1, 0x4 );
	console->OnPortraitClick( 5, 0 ); // no unit there
	// The 2 after focus is a unit type; in the other two calls it is a handle.
	EXPECT_EQ( g.calls, ( std::vector<std::string>{ "focus 2", "only 2", "deselect 2" } ) );
}

} // namespace

// The spell panel asks the cast test for the local player only: the same spell castable by another player
// leaves the local slot dimmed, and a press on a dimmed slot aims nothing.
TEST_F( GameConsoleTest, TheSpellPanelDimsWhatTheLocalPlayerCannotCast ) {
	// Static because the fakes capture nothing; both are set anew at the start of each run.
	static std::map<int32_t, std::set<int32_t>> castable; // player -> spells
	static std::vector<int32_t>					aimed;
	castable = { { 0, { 3 } }, { 1, { 1, 4 } } };
	aimed.clear();
	g_GameConsoleServices.canCastSpell = []( int32_t spell, int32_t slot ) { return castable[slot].count( spell ) != 0; };
	g_GameConsoleServices.getSpellCost = []( int32_t spell ) { return spell == 3 ? 3 : 1; };
	g_ConsoleTargeting.aimSpell = []( int32_t spell ) { aimed.push_back( spell ); };
	g.players[0].powerLevels = 1;
	Made();
	console->SetSpellPanelOpen( true );
	Frames( 2 );
	ASSERT_EQ( console->GetCardKind(), GameConsole::KIND_SPELLS );
	// good side: spells 1, 3, 4, 5, 6 on slots 0 to 4
	const bool dimmed[5] = { true, false, true, true, true };
	// Spell 3 in slot 1 stays active although it costs 3 and only one level is held: the cast test
	// alone decides the dimming, not the price.
	for ( int32_t s = 0; s < 5; s++ ) {
		EXPECT_TRUE( Shown( 35 + s ) ) << s;
		EXPECT_EQ( Dimmed( 35 + s ), dimmed[s] ) << s;
	}
	console->OnCommand( NOTIFY_BUTTON_DOWN, console->Control( 35 ), 0 );
	console->OnCommand( NOTIFY_BUTTON_DOWN, console->Control( 36 ), 0 );
	// Both slots were pressed, but only the castable spell reached the targeting.
	EXPECT_EQ( aimed, std::vector<int32_t>{ 3 } );

	// the cost preview: spell 3 costs 3 with one level held: icon 0 blue, icons 1 and 2 red and shown
	console->OnCommand( NOTIFY_BUTTON_MOUSE_ENTER, console->Control( 36 ), 0 );
	Q_Color c[4];
	for ( int32_t i = 0; i < 4; i++ ) {
		console->PowerIcon( i )->GetColor( c[i] );
	}
	EXPECT_EQ( c[0].GetBlue(), 255u );
	EXPECT_EQ( c[0].GetRed(), 0u );
	EXPECT_TRUE( !console->PowerIcon( 1 )->IsHidden() && !console->PowerIcon( 2 )->IsHidden() );
	EXPECT_EQ( c[1].GetRed(), 255u );
	EXPECT_EQ( c[2].GetRed(), 255u );
	EXPECT_TRUE( console->PowerIcon( 3 )->IsHidden() );
	// Leaving must undo the preview completely: the held icon is white again and the icons shown
	// only for the price are hidden.
	console->OnCommand( NOTIFY_BUTTON_MOUSE_LEAVE, console->Control( 36 ), 0 );
	console->PowerIcon( 0 )->GetColor( c[0] );
	EXPECT_EQ( c[0].GetRed(), 255u );
	EXPECT_EQ( c[0].GetBlue(), 255u ) << "white again";
	EXPECT_TRUE( console->PowerIcon( 1 )->IsHidden() );
}

// The unit read-out's effect icons: one per entry of the view in order, at most 14, the rest fading out; the
// console remembers what each stands for.
TEST_F( GameConsoleTest, EffectIconsShowWhatActsOnTheUnit ) {
	Made();
	ConsoleUnitView u = MakeUnit( 1, 1, 0 );
	struct Case {
		uint32_t count;
		uint32_t shown;
	} cases[] = { { 0, 0 }, { 2, 2 }, { 20, 14 } };
	// The last row claims 20 effects although the view has room for 14, so the console has to
	// limit the count before it reads the arrays.
	for ( const Case &k : cases ) {
		u.effectCount = k.count;
		for ( uint32_t i = 0; i < ConsoleUnitView::EFFECT_ICONS; i++ ) {
			u.effectKind[i] = i == 0 ? ConsoleUnitView::EFFECT_GAMEPLAY : ConsoleUnitView::EFFECT_PLACE_OF_POWER;
			u.effectId[i] = static_cast<int32_t>( 10 + i );
			u.effectIcon[i] = i == 0 ? 1290 : 1275;
		}
		g.units = { u };
		// Enough frames for the icons of the previous case to fade in or out before they are read.
		Frames( 3 );
		for ( uint32_t i = 0; i < ConsoleUnitView::EFFECT_ICONS; i++ ) {
			const int32_t id = 75 + static_cast<int32_t>( i );
			EXPECT_EQ( Shown( id ), i < k.shown ) << k.count << " effects, icon " << i;
			// An icon that is not shown must be remembered as 0, or hovering could describe an
			// effect that has ended.
			EXPECT_EQ( console->GetEffectIconKind( i ), i < k.shown ? u.effectKind[i] : 0 ) << i;
		}
		if ( k.shown != 0 ) {
			EXPECT_EQ( static_cast<Q_ImageControl *>( console->Control( 75 ) )->GetImage(), 1290 );
			EXPECT_EQ( static_cast<Q_ImageControl *>( console->Control( 76 ) )->GetImage(), 1275 );
		}
	}
	g.units.clear();
	Frames( 1 );
	EXPECT_EQ( console->GetEffectIconKind( 0 ), 0 ) << "nothing selected, nothing remembered";
}

// ---- gear slots, with fake battle gear ----

std::map<uint32_t, std::vector<ConsoleGearView>> s_Gear; // unit handle -> its gear in order
std::vector<std::string>						 s_GearCalls;
// Read by canPurchaseGear at each call, so a test can allow a purchase while the card is already
// on screen.
bool											 s_MayBuy = false;

// The id and images are derived from the type, so gear 5 has id 105, image 1405 and recharge image
// 1485. Activation 0 is passive, 1 is aimed and 2 acts at once. The local g hides the global fake
// game here.
ConsoleGearView MakeGear( int32_t type, int32_t slot, float readiness, int32_t activation = 2 ) {
	ConsoleGearView g;
	g.id = 100 + type;
	g.type = type;
	g.cardSlot = slot;
	g.activation = activation;
	g.purchased = true;
	// Ready follows from the readiness, so the two cannot contradict each other unless a test
	// changes one afterwards.
	g.ready = readiness >= 1.0f;
	g.readiness = readiness;
	g.image = 1400 + type;
	g.onImage = 1450 + type;
	g.rechargeImage = 1480 + type;
	g.purchasePower = 4;
	return g;
}

class GameConsoleGearTest : public GameConsoleTest {
protected:
	void SetUp() override {
		// The base SetUp empties the service table, so the gear services must be added after it.
		GameConsoleTest::SetUp();
		s_Gear.clear();
		s_GearCalls.clear();
		s_MayBuy = false;
		GameConsoleServices &s = g_GameConsoleServices;
		s.getUnitGear = []( uint32_t unit, uint32_t i, ConsoleGearView &out ) {
			const auto it = s_Gear.find( unit );
			// False past the last entry as well as for an unknown unit, so a caller can count i
			// upwards until it fails.
			if ( it == s_Gear.end() || i >= it->second.size() ) {
				return false;
			}
			out = it->second[i];
			return true;
		};
		s.canPurchaseGear = []( int32_t, int32_t slot ) { return s_MayBuy && slot == 0; };
		s.setGearRangePreview = []( int32_t id, bool on ) { s_GearCalls.push_back( "range " + std::to_string( id ) + ( on ? " on" : " off" ) ); };
		s.getCommandKey = [] { return 77; };
		s.getFocusUnitSet = []( int32_t, int32_t, Q_BitArray &bits ) {
			// Eight bits with one set: the smallest plain unit set that still gives the command a
			// variable tail.
			bits.Resize( 8, false );
			bits.SetBit( 0, true );
			return true;
		};
		g_ConsoleTargeting.aimGear = []( int32_t type ) { s_GearCalls.push_back( "aim " + std::to_string( type ) ); };
	}
	// The command ids, the unit set behind 49 and 59 stepped over (set count, bit count, the words).
	std::vector<uint32_t> GearCommands() {
		std::vector<uint32_t> ids;
		const uint8_t		 *b = g_GameCommandQueue.GetBuffer();
		uint32_t			  at = 0;
		while ( at + 2 <= g_GameCommandQueue.GetUsed() ) {
			const uint32_t id = GetLE16( b + at ) & 0x7Fu;
			ids.push_back( id );
			uint32_t size = GetGameCommandSize( id );
			if ( size == 0 ) {
				break;
			}
			if ( id == 49 || id == 59 ) {
				// Adds the tail after the fixed part: 4 bytes of set count, 4 of bit count, then 4
				// for each word. The bit count is read from the buffer itself, at 4 bytes past the
				// fixed part, so the next command is found whatever the set's length.
				size += 8 + 4 * Q_BitArray::WordCount( GetLE32( b + at + size + 4 ) );
			}
			at += size;
		}
		return ids;
	}
};

TEST_F( GameConsoleGearTest, TheGearUserIsTheReadiestAbleUnitOfTheFocusTypesRun ) {
	Made();
	struct Member {
		uint32_t handle;
		int32_t	 type;
		// A negative value leaves the unit without any gear, which differs from gear that is
		// present at readiness 0.
		bool	 dead;
		float	 readiness; // < 0: no gear of type 5
	};
	struct Case {
		const char		   *what;
		std::vector<Member> units;
		int32_t				focus;
		// The search starts at the first unit of the focus type, which must carry the gear. Later
		// units replace it while the type stays the same, if they are alive and strictly readier:
		// from 0.2, 0.9 and 0.5 the second is chosen.
		uint32_t			user; // 0: none
	} cases[] = {
		{ "a readier unit later in the run", { { 1, 1, false, 0.2f }, { 2, 1, false, 0.9f }, { 3, 1, false, 0.5f } }, 1, 2 },
		{ "dead units do not count", { { 1, 1, false, 0.2f }, { 2, 1, true, 1.0f } }, 1, 1 },
		{ "equal readiness keeps the first", { { 1, 1, false, 1.0f }, { 2, 1, false, 1.0f } }, 1, 1 },
		{ "the run ends at another type", { { 1, 1, false, 0.1f }, { 2, 2, false, 1.0f }, { 3, 1, false, 1.0f } }, 1, 1 },
		{ "the first of the focus type lacks it", { { 1, 1, false, -1.0f }, { 2, 1, false, 1.0f } }, 1, 0 },
		{ "the focus type starts later", { { 1, 2, false, 1.0f }, { 2, 1, false, 0.3f }, { 3, 1, false, 0.6f } }, 1, 3 },
		{ "the first stays even when it cannot act", { { 1, 1, true, 0.0f } }, 1, 1 },
	};
	for ( const Case &c : cases ) {
		g.units.clear();
		s_Gear.clear();
		for ( const Member &m : c.units ) {
			ConsoleUnitView u = MakeUnit( m.handle, m.type, 0 );
			u.dead = m.dead;
			g.units.push_back( u );
			if ( m.readiness >= 0.0f ) {
				// Gear of type 3 comes first and is fully ready, so a search that took the first
				// gear instead of matching type 5 would fail.
				s_Gear[m.handle] = { MakeGear( 3, 1, 1.0f ), MakeGear( 5, 2, m.readiness ) };
			}
		}
		g.focus = c.focus;
		ConsoleUnitView user;
		ConsoleGearView gear;
		const bool		found = console->FindGearUser( 5, user, gear );
		EXPECT_EQ( found, c.user != 0 ) << c.what;
		if ( found ) {
			EXPECT_EQ( user.handle, c.user ) << c.what;
			EXPECT_EQ( gear.type, 5 ) << c.what;
		}
	}
}

TEST_F( GameConsoleGearTest, AGearSlotShowsItsStateAndAPressSendsWhatItsKindSends ) {
	Made();
	g.units = { MakeUnit( 1, 1, 0 ) };
	// One gear for each kind of press. Card slot n is control 35 + n, and its overlay is control
	// 1952 + n.
	ConsoleGearView aimed = MakeGear( 5, 1, 1.0f, 1 );
	ConsoleGearView instant = MakeGear( 6, 2, 1.0f, 2 );
	ConsoleGearView recharging = MakeGear( 7, 3, 0.4f, 2 );
	recharging.recharging = true;
	ConsoleGearView forSale = MakeGear( 8, 0, 1.0f, 2 );
	forSale.purchased = false;
	s_Gear[1] = { aimed, instant, recharging, forSale };
	Frames( 2 );
	// purchased and ready: the ready overlay, not dimmed; recharging: its image, dimmed, no overlay
	EXPECT_TRUE( Shown( 36 ) && !Dimmed( 36 ) );
	EXPECT_EQ( static_cast<Q_ButtonControl *>( console->Control( 36 ) )->GetBackgroundImage(), 1405 );
	EXPECT_TRUE( Shown( 1953 ) );
	EXPECT_EQ( static_cast<Q_ImageControl *>( console->Control( 1953 ) )->GetImage(), 963 );
	EXPECT_TRUE( Dimmed( 38 ) );
	EXPECT_EQ( static_cast<Q_ButtonControl *>( console->Control( 38 ) )->GetBackgroundImage(), 1487 );
	EXPECT_FALSE( Shown( 1955 ) );
	// for sale: the sale overlay, dimmed while the player may not buy
	EXPECT_TRUE( Dimmed( 35 ) );
	EXPECT_EQ( static_cast<Q_ImageControl *>( console->Control( 1952 ) )->GetImage(), 966 );
	// Only the permission changes, so one more frame must turn the dimmed offer into an active
	// button.
	s_MayBuy = true;
	Frames( 1 );
	EXPECT_TRUE( Shown( 35 ) && !Dimmed( 35 ) );

	// presses: for sale 31; aimed: its range and the gear targeting; at once 49; recharging nothing
	g_GameCommandQueue.Reset();
	Click( 35 );
	Click( 36 );
	Click( 37 );
	Click( 38 );
	// Only the offer and the gear used at once write commands, 31 and 49. The aimed gear shows up
	// in the call log instead, and the recharging one in neither.
	EXPECT_EQ( GearCommands(), ( std::vector<uint32_t>{ 31, 49 } ) );
	EXPECT_EQ( s_GearCalls, ( std::vector<std::string>{ "range 105 on", "aim 5" } ) );

	// a switchable gear: 49 while off, 59 while on
	ConsoleGearView aura = MakeGear( 5, 1, 1.0f, 2 );
	// The press looks at whether the gear is on at that moment; no frame runs between the change
	// and the click.
	aura.switchable = true;
	for ( bool on : { false, true } ) {
		aura.on = on;
		s_Gear[1] = { aura };
		g_GameCommandQueue.Reset();
		Click( 36 );
		EXPECT_EQ( GearCommands(), std::vector<uint32_t>{ on ? 59u : 49u } ) << on;
	}
	// passive gear and another player's unit send nothing
	s_Gear[1] = { MakeGear( 5, 1, 1.0f, 0 ) };
	g_GameCommandQueue.Reset();
	Click( 36 );
	g.units = { MakeUnit( 1, 1, 1 ) };
	s_Gear[1] = { instant };
	Click( 37 );
	EXPECT_TRUE( GearCommands().empty() );
}

TEST_F( GameConsoleGearTest, HoveringAGearForSalePreviewsItsPowerCost ) {
	Made();
	g.units = { MakeUnit( 1, 1, 0 ) };
	ConsoleGearView forSale = MakeGear( 8, 0, 1.0f, 2 );
	forSale.purchased = false;
	s_Gear[1] = { forSale };
	Frames( 2 );
	// three levels held, a cost of four: icons 0 to 2 blue, icon 3 red
	console->OnCommand( NOTIFY_BUTTON_MOUSE_ENTER, console->Control( 35 ), 0 );
	Q_Color c;
	console->PowerIcon( 2 )->GetColor( c );
	EXPECT_EQ( c.GetBlue(), 255u );
	EXPECT_EQ( c.GetRed(), 0u );
	console->PowerIcon( 3 )->GetColor( c );
	EXPECT_FALSE( console->PowerIcon( 3 )->IsHidden() );
	EXPECT_EQ( c.GetRed(), 255u );
	EXPECT_TRUE( console->PowerIcon( 4 )->IsHidden() );
	// Hovering also previews the range; 108 is the gear's id, 100 + type 8.
	EXPECT_EQ( s_GearCalls, std::vector<std::string>{ "range 108 on" } );
	console->OnCommand( NOTIFY_BUTTON_MOUSE_LEAVE, console->Control( 35 ), 0 );
	EXPECT_TRUE( console->PowerIcon( 3 )->IsHidden() );
	EXPECT_EQ( s_GearCalls.back(), "range 108 off" );
}

// A recharge puts a timed icon over the gear's slot (a unit's: its type's slot on the unit; an object's: slot 0
// when the object type carries the gear); a second recharge replaces it; the card shows the icon while it is the
// gear's and otherwise tells the gear to forget it.
TEST_F( GameConsoleGearTest, ARechargeLaysATimedIconOverTheSlotWhichTheCardShowsWhileTheGearHoldsIt ) {
	Made();
	// The pool is shared and must be started before a recharge can take an icon from it; it is
	// killed again at the end of the test.
	ASSERT_TRUE( g_IconSpritePool.Init() );
	static std::vector<int32_t> s_Forgotten;
	s_Forgotten.clear();
	g_GameConsoleServices.forgetGearIcon = []( int32_t id ) { s_Forgotten.push_back( id ); };
	g.units = { MakeUnit( 1, 1, 0 ) };
	// Two gears: type 5 in card slot 2, and type 6 with slot -1, which has no place on the card.
	s_Gear[1] = { MakeGear( 5, 2, 0.3f, 1 ), MakeGear( 6, -1, 1.0f, 1 ) };
	ConsoleGearView gear = s_Gear[1][0];
	gear.rechargeAnimation = 1490;

	// 0 stands for no icon, and the checks below rely on a real handle word never being 0.
	EXPECT_EQ( console->OnUnitGearRecharge( 4000, s_Gear[1][1], 1 ), 0u ) << "a gear without a card slot";
	EXPECT_EQ( console->OnUnitGearRecharge( 4000, gear, 2 ), 0u ) << "a unit without that gear";
	const uint32_t word = console->OnUnitGearRecharge( 4000, gear, 1 );
	ASSERT_NE( word, 0u );
	const IconSprite *icon = ResolvePoolHandle( g_IconSpritePool.FindLive( word ) );
	ASSERT_NE( icon, nullptr );
	float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
	// Slot 2 is control 37, and the icon has to cover that button exactly.
	console->Control( 37 )->GetPosition( x, y );
	console->Control( 37 )->GetSize( w, h );
	EXPECT_EQ( icon->x, x );
	EXPECT_EQ( icon->y, y );
	EXPECT_EQ( icon->width, w );
	EXPECT_EQ( icon->height, h );
	EXPECT_EQ( icon->duration, 4000u );
	EXPECT_EQ( icon->battleGear, gear.id );
	EXPECT_EQ( icon->image, 1490 );

	// a second recharge: the first icon goes without telling the gear, which takes the new one
	gear.rechargeIcon = word;
	const uint32_t second = console->OnUnitGearRecharge( 2000, gear, 1 );
	ASSERT_NE( second, 0u );
	EXPECT_EQ( g_IconSpritePool.GetLiveCount(), 1u );
	// Telling the gear to forget here would be wrong, as the caller is about to store the new word
	// in it.
	EXPECT_TRUE( s_Forgotten.empty() );

	// the card draws the gear's icon; an icon that is another's, or gone, is forgotten
	s_Gear[1][0].rechargeIcon = second;
	Frames( 1 );
	EXPECT_EQ( g_IconSpritePool.GetDrawCount(), 1u );
	EXPECT_TRUE( s_Forgotten.empty() );
	// A live icon that was never tied to this gear. Being alive is not enough: the card must also
	// check whose icon it is.
	const uint32_t stranger = IconSpritePool::GetHandleWord( g_IconSpritePool.Acquire() );
	for ( uint32_t stale : { stranger, 30u } ) {
		s_Forgotten.clear();
		s_Gear[1][0].rechargeIcon = stale;
		Frames( 1 );
		// Told exactly once per frame with the gear's own id, so that the gear drops the stale
		// word.
		EXPECT_EQ( s_Forgotten, std::vector<int32_t>{ gear.id } ) << stale;
	}

	// an object's gear: slot 0, only when the object type carries that gear type
	gear.rechargeIcon = 0;
	// The object's type carries gear 6 while the recharging gear is of type 5, so there is no slot
	// to cover.
	EXPECT_EQ( console->OnObjectGearRecharge( 1000, gear, 6 ), 0u );
	const uint32_t objectIcon = console->OnObjectGearRecharge( 1000, gear, 5 );
	ASSERT_NE( objectIcon, 0u );
	console->Control( 35 )->GetPosition( x, y );
	EXPECT_EQ( ResolvePoolHandle( g_IconSpritePool.FindLive( objectIcon ) )->x, x );
	g_GameConsoleServices.forgetGearIcon = nullptr;
	g_IconSpritePool.Kill();
}

// A technique applied to the focus unit that names a unit-card slot marks it, dimmed; slot 0 and slots past the
// card mark nothing.
TEST_F( GameConsoleGearTest, TechniquesAppliedToTheUnitMarkTheirSlotsDimmed ) {
	Made();
	static std::vector<std::pair<int32_t, int32_t>> s_Techniques; // slot, icon
	// Slots 4 and 6 are controls 39 and 41. Slot 12 would be control 47, which is the selection
	// portrait and not part of the card, so it must be left alone.
	s_Techniques = { { 4, 1501 }, { 0, 1502 }, { 12, 1503 }, { 6, 1504 } };
	g_GameConsoleServices.getUnitTechnique = []( uint32_t unit, uint32_t i, int32_t &slot, int32_t &icon ) {
		if ( unit != 1 || i >= s_Techniques.size() ) {
			return false;
		}
		slot = s_Techniques[i].first;
		icon = s_Techniques[i].second;
		return true;
	};
	g.units = { MakeUnit( 1, 1, 0 ) };
	Frames( 2 );
	EXPECT_TRUE( Dimmed( 39 ) );
	EXPECT_EQ( static_cast<Q_ButtonControl *>( console->Control( 39 ) )->GetBackgroundImage(), 1501 );
	EXPECT_TRUE( Dimmed( 41 ) );
	EXPECT_EQ( static_cast<Q_ButtonControl *>( console->Control( 41 ) )->GetBackgroundImage(), 1504 );
	// The slot between the two marked ones stays empty, so the marks went to exact slots.
	EXPECT_FALSE( Shown( 40 ) );
	EXPECT_NE( static_cast<Q_ButtonControl *>( console->Control( 35 ) )->GetBackgroundImage(), 1502 );
	// another player's unit shows no card
	g.units = { MakeUnit( 1, 1, 1 ) };
	Frames( 4 );
	EXPECT_FALSE( Shown( 39 ) );
	g_GameConsoleServices.getUnitTechnique = nullptr;
}

// The levelled unit types that came out of production: each once, five at most, none after a reset.
TEST_F( GameConsoleTest, TheLevelledUnitTypesAreKeptOnceEachAndFiveAtMost ) {
	Made();
	// The second 3 and the last 7 are repeats and -1 is no type. By the time 15 comes, 3, 7, 1, 9
	// and 12 have filled the list, so it is dropped.
	for ( int32_t t : { 3, 3, -1, 7, 1, 9, 12, 15, 7 } ) {
		console->AddLevelUnitType( t );
	}
	const int32_t want[5] = { 3, 7, 1, 9, 12 };
	for ( uint32_t i = 0; i < GameConsole::LEVEL_UNIT_TYPES; i++ ) {
		EXPECT_EQ( console->GetLevelUnitType( i ), want[i] ) << i;
	}
	// An index past the end gives the same -1 as an empty place.
	EXPECT_EQ( console->GetLevelUnitType( 5 ), -1 );
	console->Reset();
	EXPECT_EQ( console->GetLevelUnitType( 0 ), -1 );
}

// The spell panel's latch is the scripts' fate-power flag: raising and lowering it each write command 71 kind 101
// once (1, then 0); frames without a change write nothing.
TEST_F( GameConsoleTest, RaisingTheSpellPanelLatchTellsTheScriptsThroughCommand71 ) {
	Made();
	// Only kind 101 is wanted, so any other script input the console might report stays out of the
	// queue.
	g_CommandServices.wantsScriptInput = []( uint8_t kind ) { return kind == 101; };
	Frames( 2 );
	EXPECT_TRUE( Commands().empty() );
	std::vector<uint32_t> values;
	// The first click raises the latch and the second lowers it. Three frames follow each click to
	// show that the state is sent once and not on every update.
	for ( int round = 0; round < 2; round++ ) {
		g_GameCommandQueue.Reset();
		Click( 6 );
		Frames( 3 );
		ASSERT_EQ( Commands(), std::vector<uint32_t>{ 71 } ) << round;
		const uint8_t *b = g_GameCommandQueue.GetBuffer();
		// The kind is a single byte at offset 2, so the 32-bit value starts at offset 3.
		EXPECT_EQ( b[2], 101u );
		values.push_back( GetLE32( b + 3 ) );
	}
	EXPECT_EQ( values, ( std::vector<uint32_t>{ 1, 0 } ) );
	// TearDown does not reset the command services, so the test has to.
	g_CommandServices.wantsScriptInput = nullptr;
}

// ---- the map-object card ----

// Slot 0 of a selected map object: the object button (command 60), else the object's gear unless a place of
// power on it belongs to no ally; a click aims an aimed gear, hovering previews the range of passive gear and
// gear used at once.
TEST_F( GameConsoleGearTest, TheMapObjectCardShowsItsButtonOrItsGear ) {
	Made();
	static bool				 s_HasObject;
	static ConsoleObjectView s_Object;
	static bool				 s_ObjectHasGear;
	static ConsoleGearView	 s_ObjectGear;
	g_GameConsoleServices.getSelectedObject = []( ConsoleObjectView &out ) {
		out = s_Object;
		return s_HasObject;
	};
	g_GameConsoleServices.getObjectGear = []( uint32_t object, int32_t type, ConsoleGearView &out ) {
		out = s_ObjectGear;
		// Answers only for the selected object and its matching gear type, so a lookup with a
		// wrong handle or type shows up as an empty slot.
		return s_ObjectHasGear && object == s_Object.handle && type == s_ObjectGear.type;
	};
	// The order matters: every kind from UNAFFORDABLE on is made as aimed gear by the comparison
	// that picks the activation below, so a new kind must be placed with care.
	enum Gear {
		NONE,
		AIMED,
		ON,
		ON_RECHARGING,
		PASSIVE,
		NO_KIND,
		UNAFFORDABLE,
		SUPPRESSED,
		NO_IMAGE
	};
	struct Case {
		const char				*what;
		bool					 button, dead, foreign;
		int32_t					 gearType; // the type's gear type
		Gear					 gear;	   // what the object carries
		bool					 shown, dimmed;
		int32_t					 image;
		// Checked apart from the calls, because aimed gear writes no command and the object button
		// makes no call.
		std::vector<uint32_t>	 clickCommands;
		std::vector<std::string> calls; // click, then mouse entered and left (the range preview always ends)
	} cases[] = {
		{ "nothing to press", false, false, false, -1, NONE, false, false, -1, {}, {} },
		{ "the object button", true, false, false, -1, NONE, true, false, 1501, { 60 }, {} },
		{ "the button wins over gear", true, false, false, 42, AIMED, true, false, 1501, { 60 }, {} },
		{ "a dead object's button sends nothing", true, true, false, -1, NONE, true, false, 1501, {}, {} },
		{ "a type's gear the object lacks", false, false, false, 42, NONE, false, false, -1, {}, {} },
		{ "aimed gear", false, false, false, 42, AIMED, true, false, 1442, {}, { "aim 42", "range 142 off" } },
		{ "switched on", false, false, false, 42, ON, true, false, 1492, {}, { "range 142 on", "range 142 off" } },
		{ "on but recharging", false, false, false, 42, ON_RECHARGING, true, false, 1442, {}, { "range 142 on", "range 142 off" } },
		{ "passive gear", false, false, false, 42, PASSIVE, true, true, 1442, {}, { "range 142 on", "range 142 off" } },
		{ "no activation kind", false, false, false, 42, NO_KIND, true, true, 1442, {}, { "range 142 off" } },
		{ "the use costs not met", false, false, false, 42, UNAFFORDABLE, true, true, 1442, {}, { "aim 42", "range 142 off" } },
		{ "held off", false, false, false, 42, SUPPRESSED, true, true, 1442, {}, { "aim 42", "range 142 off" } },
		{ "gear without an image shows the button image", false, false, false, 42, NO_IMAGE, true, false, 1501, {}, { "aim 42", "range 142 off" } },
		{ "a place of power of no ally", false, false, true, 42, AIMED, false, false, -1, {}, {} },
	};
	for ( const Case &c : cases ) {
		s_HasObject = true;
		s_Object = ConsoleObjectView();
		s_Object.handle = 900;
		s_Object.type = 10;
		s_Object.readable = true;
		s_Object.dead = c.dead;
		s_Object.hasButton = c.button;
		s_Object.buttonImage = 1501;
		s_Object.gearType = c.gearType;
		s_Object.placeDenied = c.foreign;
		s_ObjectHasGear = c.gear != NONE;
		s_ObjectGear = MakeGear( 42, 0, 1.0f, c.gear == PASSIVE ? 0 : c.gear == NO_KIND						? -1 :
																  c.gear == AIMED || c.gear >= UNAFFORDABLE ? 1 :
																											  2 );
		// With id 142, image 1442 and on-image 1492, the expected pictures tell the states apart:
		// gear that is on shows 1492, but goes back to 1442 while it recharges.
		s_ObjectGear.on = c.gear == ON || c.gear == ON_RECHARGING;
		s_ObjectGear.recharging = c.gear == ON_RECHARGING;
		s_ObjectGear.affordable = c.gear != UNAFFORDABLE;
		s_ObjectGear.suppressed = c.gear == SUPPRESSED;
		if ( c.gear == NO_IMAGE ) {
			s_ObjectGear.image = -1;
		}
		// Lets the button of the previous case finish fading, as the cases alternate between shown
		// and hidden.
		Frames( 3 );
		EXPECT_EQ( Shown( 35 ), c.shown ) << c.what;
		if ( c.shown ) {
			EXPECT_EQ( Dimmed( 35 ), c.dimmed ) << c.what;
			EXPECT_EQ( static_cast<Q_ButtonControl *>( console->Control( 35 ) )->GetBackgroundImage(), c.image ) << c.what;
		}
		// An object uses slot 0 only, so the other eleven must stay empty in every case.
		for ( int32_t other = 36; other <= 46; other++ ) {
			EXPECT_FALSE( Shown( other ) ) << c.what << ": slot " << other - 35;
		}
		g_GameCommandQueue.Reset();
		s_GearCalls.clear();
		// The click and the hover share one call log, so the expected list begins with the click's
		// call if it makes one.
		Click( 35 );
		EXPECT_EQ( GearCommands(), c.clickCommands ) << c.what;
		console->OnCommand( NOTIFY_BUTTON_MOUSE_ENTER, console->Control( 35 ), 0 );
		console->OnCommand( NOTIFY_BUTTON_MOUSE_LEAVE, console->Control( 35 ), 0 );
		EXPECT_EQ( s_GearCalls, c.calls ) << c.what;
		if ( c.clickCommands == std::vector<uint32_t>{ 60 } ) {
			// The command names the object by its handle, directly after the two header bytes.
			EXPECT_EQ( GetLE32( g_GameCommandQueue.GetBuffer() + 2 ), 900u ) << c.what;
		}
	}
	// the white secondary colour marks passive gear and gear that is on, not gear that is only ready
	s_Object.placeDenied = false;
	for ( Gear kind : { PASSIVE, ON, AIMED } ) {
		s_ObjectGear = MakeGear( 42, 0, 1.0f, kind == PASSIVE ? 0 : 1 );
		s_ObjectGear.on = kind == ON;
		// Black beforehand, so a red of 255 can only come from the frame that follows.
		console->Control( 35 )->SetSecondaryColor( Q_Color( 0.0f, 0.0f, 0.0f, 1.0f ) );
		Frames( 1 );
		ASSERT_TRUE( Shown( 35 ) ) << kind;
		Q_Color secondary;
		console->Control( 35 )->GetSecondaryColor( secondary );
		EXPECT_EQ( secondary.GetRed(), kind == AIMED ? 0u : 255u ) << kind;
	}
}
