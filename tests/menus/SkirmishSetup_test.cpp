// The skirmish set-up in the running program: reached from the single-player menu; its slots follow the map's
// player count, a computer slot takes the lowest free team and colour, colour clashes revert, the timed game
// forces teams and shows its time limit, the handicap and lock rules, open lists in front of what they cover and
// taking the clicks on their lines; a start without a map keeps the screen, and
// a start on the sample skirmish level runs the game against the computer player.

#include <fstream>
#include <tuple>

#include "MenuDriver.h"
#include "app/ApplicationObject.h"
#include "app/GameSetup.h"
#include "hud/GameInterface.h"
#include "hud/ScreenFader.h"
#include "menus/MainMenu.h"
#include "menus/MapCatalogue.h"
#include "menus/MenuLists.h"
#include "menus/SinglePlayerMenu.h"
#include "menus/SkirmishSetup.h"
#include "menus/TutorialSelect.h"
#include "persist/PlayerProfile.h"
#include "persist/ProfileManager.h"
#include "app/TurnController.h"
#include "tools/LevelWriter.h"
#include "ui/Q_CheckBoxControl.h"
#include "ui/Q_ComboControl.h"
#include "ui/Q_ImageControl.h"
#include "ui/Q_SliderControl.h"

namespace {

constexpr uint8_t KEY_ESCAPE = 1;

int s_Starts = 0;

class SkirmishTest : public MenuDriverTest {
protected:
	void TearDown() override {
		g_TutorialServices.startGame = keptStart;
		MenuDriverTest::TearDown();
	}
	// Two extra maps for 2 and 4 players (game types 0 to 3) beside the sample skirmish level (types 0 to 3);
	// the profile's defaults as given; then the title, the main menu, Single Player and Skirmish.
	void ToSkirmish( const char *storedMap, int32_t gameType, bool stubStart ) {
		ASSERT_NO_FATAL_FAILURE( Start( {}, true ) );
		for ( const auto &[file, title, players] :
			  { std::tuple<const char *, const char *, int32_t>{ "Duo.stv", "Duo", 2 }, { "Quad.stv", "Quad", 4 } } ) {
			LevelForm form;
			form.name = title;
			form.maxPlayers = players;
			form.modeBits = 0xF;
			const std::vector<uint8_t> bytes = LevelBytes( form );
			std::ofstream			   out( folder.host / "Levels" / "MultiPlayer" / file, std::ios::binary );
			out.write( reinterpret_cast<const char *>( bytes.data() ), std::streamsize( bytes.size() ) );
		}
		MapCatalogue::Rebuild();
		keptStart = g_TutorialServices.startGame;
		if ( stubStart ) {
			s_Starts = 0;
			g_TutorialServices.startGame = [] { s_Starts++; };
		}
		ASSERT_TRUE( RunUntilMenuState( 0, 10 ) );
		Key( KEY_ESCAPE );
		ASSERT_TRUE( RunUntilMenuState( 56, 20000 ) );
		RunUntil( [] { return false; }, 50 );
		ASSERT_TRUE( ClickControl( MenuManager::TITLE_CONTROL ) );
		ASSERT_TRUE( RunUntil( [] { return g_MenuManager.GetState() == MenuManager::STATE_MAIN_MENU; }, 200000, 1 ) );
		FinishFades();
		PlayerProfile &p = ProfileManager::GetCurrentProfile();
		p.options.multiplayerMap = Q_String( storedMap );
		p.options.optionWord4 = gameType;
		p.options.optionBytes[1] = 1; // handicaps allowed
		p.options.optionBytes[2] = 0; // options not locked
		p.names.optionWord2 = 2;	  // handicap
		ASSERT_TRUE( ClickControl( MainMenu::SINGLE_PLAYER ) );
		ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_SINGLE_PLAYER, 400 ) );
		FinishFades();
		ASSERT_TRUE( ClickControl( SinglePlayerMenu::SKIRMISH ) );
		ASSERT_TRUE( RunUntilMenuState( 39, 400 ) );
		FinishFades();
		ASSERT_EQ( WindowManager::GetTopWindow(), &g_SkirmishSetup );
	}
	void FinishFades() {
		RunUntil( [] { return !g_ScreenFader.IsActive() && !g_MenuManager.HasPendingActions(); }, 400 );
	}
	static Q_ComboControl *Row( int32_t first, int32_t slot ) { return g_SkirmishSetup.Row( first, slot ); }
	static int32_t		   Selected( int32_t first, int32_t slot ) { return Row( first, slot )->GetSelection(); }
	static bool			   Disabled( int32_t first, int32_t slot ) { return Row( first, slot )->IsDisabled(); }
	// A choice in a closed drop-down, as the player makes it.
	static void			   Choose( Q_ComboControl *c, int32_t index ) {
				   c->SetSelection( index );
				   g_SkirmishSetup.OnCommand( NOTIFY_COMBO_CLOSED, c, 0 );
	}
	static void ChooseMap( const char *title ) {
		Q_ListControl *list = static_cast<Q_ListControl *>( g_SkirmishSetup.FindControl( SkirmishSetup::MAP_LIST ) );
		const int32_t  row = MenuLists::FindListItemByData( list, MapCatalogue::EntryAt( MapCatalogue::IndexOfTitle( Q_String( title ) ) ) );
		ASSERT_GE( row, 0 ) << title;
		list->SetSelection( row );
		g_SkirmishSetup.OnCommand( NOTIFY_LIST_SELECTION_CHANGED, list, 0 );
	}
	// A left click at a point of the window (fractions), as window messages.
	void ClickAt( float fx, float fy ) {
		uint32_t w = 0, h = 0;
		Q_Rasterizer::GetRenderAreaSize( w, h );
		const int32_t x = static_cast<int32_t>( fx * static_cast<float>( w ) ), y = static_cast<int32_t>( fy * static_cast<float>( h ) );
		win::PostMessage( window, win::WM_MOUSEMOVE, 0, win::MAKELPARAM( x, y ) );
		win::PostMessage( window, win::WM_LBUTTONDOWN, 1, win::MAKELPARAM( x, y ) );
		Frame();
		win::PostMessage( window, win::WM_LBUTTONUP, 0, win::MAKELPARAM( x, y ) );
		Frame();
	}
	// The drop-down opened by a click on its head and each line it shows clicked in turn: the line is chosen, the
	// list closes, and no control beneath it took the click (nothing else opened, the focus stays).
	void PickEachLine( Q_ComboControl *box, const char *what, uint32_t lines = ~0u ) {
		ASSERT_NE( box, nullptr ) << what;
		ASSERT_FALSE( box->IsOpen() ) << what;
		const float headX = box->GetX() + box->GetWidth() * 0.5f, headY = box->GetY() + box->GetHeight() * 0.5f;
		for ( uint32_t k = 0; k < lines; k++ ) {
			ClickAt( headX, headY );
			ASSERT_TRUE( box->IsOpen() ) << what << " line " << k;
			const uint32_t first = box->GetFirstVisibleLine(), line = first + k;
			ASSERT_LT( k, box->GetLinesPerPage() ) << what;
			ASSERT_LT( line, box->GetLineCount() ) << what;
			float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
			box->GetTextArea( left, top, right, bottom );
			ClickAt( ( left + right ) * 0.5f, box->GetFirstLineY() + ( static_cast<float>( line ) + 0.5f ) * box->GetLineHeight() );
			EXPECT_FALSE( box->IsOpen() ) << what << " line " << k;
			EXPECT_EQ( box->GetSelection(), static_cast<int32_t>( line ) ) << what << " line " << k;
			EXPECT_EQ( g_SkirmishSetup.GetFocus(), box ) << what << " line " << k;
			for ( UiChildNode *n = g_SkirmishSetup.GetChildren().GetHeadNode(); n != nullptr; n = n->next ) {
				EXPECT_FALSE( n->data->GetControlType() == 6 && static_cast<Q_ComboControl *>( n->data )->IsOpen() )
					<< what << " line " << k << ": " << n->data->GetId() << " opened beneath";
			}
			if ( k + 1 >= box->GetLinesPerPage() || line + 1 >= box->GetLineCount() ) {
				return;
			}
		}
	}
	static void Tick( int32_t id, bool on ) {
		Q_CheckBoxControl *box = static_cast<Q_CheckBoxControl *>( g_SkirmishSetup.FindControl( id ) );
		box->SetChecked( on );
		g_SkirmishSetup.OnCommand( on ? NOTIFY_CHECK_BOX_CHECKED : NOTIFY_CHECK_BOX_UNCHECKED, box, 0 );
	}

	void ( *keptStart )() = nullptr;
};

} // namespace

TEST_F( SkirmishTest, SlotsFollowTheMapAndKeepTheirRules ) {
	ASSERT_NO_FATAL_FAILURE( ToSkirmish( "No such map", 1, true ) );
	// an unknown stored map falls back to the first catalogue entry, the duel; the stronghold type does not offer
	// it, so the first listed map of at least its two players is taken
	ASSERT_EQ( MapCatalogue::IndexOfFile( Q_String( "Duel.stv" ) ), 0 );
	ASSERT_NE( g_SkirmishSetup.GetSelectedMap(), nullptr );
	EXPECT_STREQ( g_SkirmishSetup.GetSelectedMap()->title.GetNarrow(), "Duo" );
	EXPECT_EQ( Selected( SkirmishSetup::SLOT_TYPE, 1 ), SkirmishSetup::TYPE_COMPUTER ) << "slot 1 opens as a computer";
	EXPECT_TRUE( Disabled( SkirmishSetup::SLOT_TYPE, 0 ) ) << "the player's own row";
	EXPECT_EQ( Selected( SkirmishSetup::HANDICAP, 0 ), 2 ) << "the profile's handicap";

	// two players: slot 2 and above closed and disabled
	ASSERT_NO_FATAL_FAILURE( ChooseMap( "Duo" ) );
	EXPECT_EQ( g_SkirmishSetup.GetPlayerCount(), 2 );
	EXPECT_EQ( Selected( SkirmishSetup::SLOT_TYPE, 1 ), SkirmishSetup::TYPE_COMPUTER );
	EXPECT_NE( g_SkirmishSetup.GetCurrentColour( 0 ), g_SkirmishSetup.GetCurrentColour( 1 ) );
	for ( int32_t slot = 2; slot < SkirmishSetup::SLOTS; slot++ ) {
		EXPECT_TRUE( Disabled( SkirmishSetup::SLOT_TYPE, slot ) ) << slot;
		EXPECT_EQ( Selected( SkirmishSetup::SLOT_TYPE, slot ), -1 ) << slot;
		EXPECT_FALSE( g_SkirmishSetup.IsSlotActive( slot ) ) << slot;
	}
	// four players: slots 2 and 3 offer their type, closed; the rest of their row stays off
	ASSERT_NO_FATAL_FAILURE( ChooseMap( "Quad" ) );
	EXPECT_EQ( g_SkirmishSetup.GetPlayerCount(), 4 );
	for ( int32_t slot : { 2, 3 } ) {
		EXPECT_FALSE( Disabled( SkirmishSetup::SLOT_TYPE, slot ) ) << slot;
		EXPECT_EQ( Selected( SkirmishSetup::SLOT_TYPE, slot ), SkirmishSetup::TYPE_CLOSED ) << slot;
		EXPECT_TRUE( Disabled( SkirmishSetup::SIDE, slot ) ) << slot;
		EXPECT_TRUE( g_SkirmishSetup.ColourRow( slot )->IsDisabled() ) << slot;
	}
	EXPECT_TRUE( Disabled( SkirmishSetup::SLOT_TYPE, 4 ) );

	// closed to computer: the lowest free team and colour
	Choose( Row( SkirmishSetup::SLOT_TYPE, 2 ), SkirmishSetup::TYPE_COMPUTER );
	EXPECT_EQ( Selected( SkirmishSetup::TEAM, 2 ), 2 );
	int32_t free = 0;
	while ( free == g_SkirmishSetup.GetCurrentColour( 0 ) || free == g_SkirmishSetup.GetCurrentColour( 1 ) ) {
		free++;
	}
	EXPECT_EQ( g_SkirmishSetup.GetCurrentColour( 2 ), free );
	EXPECT_FALSE( Disabled( SkirmishSetup::SIDE, 2 ) );
	// slot 1's colour in slot 2 reverts; a free one stays
	Choose( g_SkirmishSetup.ColourRow( 2 ), g_SkirmishSetup.GetCurrentColour( 1 ) );
	EXPECT_EQ( g_SkirmishSetup.GetCurrentColour( 2 ), free );
	EXPECT_EQ( g_SkirmishSetup.ColourRow( 2 )->GetSelection(), free );
	Choose( g_SkirmishSetup.ColourRow( 2 ), 7 );
	EXPECT_EQ( g_SkirmishSetup.GetCurrentColour( 2 ), 7 );
	// a closed slot holds no colour: slot 1 takes slot 2's 7 once slot 2 is closed, not while it plays
	const int32_t own = g_SkirmishSetup.GetCurrentColour( 1 );
	Choose( g_SkirmishSetup.ColourRow( 1 ), 7 );
	EXPECT_EQ( g_SkirmishSetup.GetCurrentColour( 1 ), own );
	Choose( Row( SkirmishSetup::SLOT_TYPE, 2 ), SkirmishSetup::TYPE_CLOSED );
	ASSERT_FALSE( g_SkirmishSetup.IsSlotActive( 2 ) );
	Choose( g_SkirmishSetup.ColourRow( 1 ), 7 );
	EXPECT_EQ( g_SkirmishSetup.GetCurrentColour( 1 ), 7 );
	Choose( g_SkirmishSetup.ColourRow( 1 ), own );
	ASSERT_EQ( g_SkirmishSetup.GetCurrentColour( 1 ), own );
	Choose( Row( SkirmishSetup::SLOT_TYPE, 2 ), SkirmishSetup::TYPE_COMPUTER );
	EXPECT_EQ( g_SkirmishSetup.GetCurrentColour( 2 ), free );
	Choose( g_SkirmishSetup.ColourRow( 2 ), 7 );
	ASSERT_EQ( g_SkirmishSetup.GetCurrentColour( 2 ), 7 );

	// the timed game: its time limit shows, every row its own team
	Q_ComboControl *type = static_cast<Q_ComboControl *>( g_SkirmishSetup.FindControl( SkirmishSetup::GAME_TYPE ) );
	EXPECT_TRUE( g_SkirmishSetup.FindControl( SkirmishSetup::TIME_LIMIT )->IsHidden() );
	Choose( Row( SkirmishSetup::TEAM, 1 ), 0 );
	Choose( type, SkirmishSetup::TIMED_GAME );
	EXPECT_FALSE( g_SkirmishSetup.FindControl( SkirmishSetup::TIME_LIMIT )->IsHidden() );
	EXPECT_EQ( g_SkirmishSetup.GetSelectedMap(), MapCatalogue::EntryAt( MapCatalogue::IndexOfTitle( Q_String( "Quad" ) ) ) )
		<< "the map stays while the type lists it";
	for ( int32_t slot : { 0, 1, 2 } ) {
		EXPECT_EQ( Selected( SkirmishSetup::TEAM, slot ), slot ) << slot;
	}
	Choose( Row( SkirmishSetup::TEAM, 2 ), 0 );
	EXPECT_EQ( Selected( SkirmishSetup::TEAM, 2 ), 2 ) << "a team row goes back to its slot";

	// handicaps: clearing 749 zeroes and disables them
	Choose( Row( SkirmishSetup::HANDICAP, 1 ), 3 );
	Tick( SkirmishSetup::HANDICAPS, false );
	for ( int32_t slot = 0; slot < 3; slot++ ) {
		EXPECT_EQ( Selected( SkirmishSetup::HANDICAP, slot ), 0 ) << slot;
		EXPECT_TRUE( Disabled( SkirmishSetup::HANDICAP, slot ) ) << slot;
	}
	// the lock: both options to item 1, the slider to the middle, all three off
	Q_ComboControl	*option1 = static_cast<Q_ComboControl *>( g_SkirmishSetup.FindControl( SkirmishSetup::OPTION_1 ) );
	Q_ComboControl	*option2 = static_cast<Q_ComboControl *>( g_SkirmishSetup.FindControl( SkirmishSetup::OPTION_2 ) );
	Q_SliderControl *slider = static_cast<Q_SliderControl *>( g_SkirmishSetup.FindControl( SkirmishSetup::SLIDER ) );
	Choose( option1, 0 );
	Tick( SkirmishSetup::LOCK, true );
	EXPECT_EQ( option1->GetSelection(), 1 );
	EXPECT_EQ( option2->GetSelection(), 1 );
	EXPECT_EQ( slider->GetValue(), slider->GetValueCount() / 2 );
	EXPECT_TRUE( option1->IsDisabled() && option2->IsDisabled() && slider->IsDisabled() );
	Tick( SkirmishSetup::LOCK, false );
	EXPECT_FALSE( option1->IsDisabled() );

	// the start writes the setup: 15 minutes, teams 1, 2, 3, slot 3 closed
	ASSERT_TRUE( ClickControl( SkirmishSetup::START ) );
	EXPECT_EQ( s_Starts, 1 );
	const GameSetup &s = g_GameSetup;
	EXPECT_EQ( std::string( s.levelName.GetNarrow() ), "Quad.stv" ) << "the catalogue's file name";
	EXPECT_TRUE( s.scriptName.IsEmpty() );
	EXPECT_EQ( s.matchType, SkirmishSetup::TIMED_GAME );
	EXPECT_EQ( s.timeLimit, 15 );
	EXPECT_EQ( s.timeLimitOn, 1 );
	for ( int32_t slot : { 0, 1, 2 } ) {
		EXPECT_EQ( s.slots[slot].team, slot + 1 ) << slot;
		EXPECT_EQ( s.slots[slot].takingPart, 1 ) << slot;
		EXPECT_EQ( s.slots[slot].handicap, 0 ) << "handicaps not allowed";
	}
	EXPECT_EQ( s.slots[0].playerType, GameSetup::PLAYER_TYPE_HUMAN );
	EXPECT_EQ( s.slots[1].playerType, GameSetup::PLAYER_TYPE_COMPUTER );
	EXPECT_EQ( s.slots[2].colour, 7 );
	EXPECT_EQ( s.slots[3].playerType, GameSetup::PLAYER_TYPE_CLOSED );
	EXPECT_EQ( s.slots[3].takingPart, 0 );
	OnClose();
}

// The sample skirmish level is offered for the timed game. Every drop-down's open list lies in front of what it
// covers: each slot row's over the rows below, the options' over the slider and the check boxes, the time limit's
// over the options, the game type's over all of them; a click on each of their lines picks it. The start then
// writes the timed game of 5 minutes on the eight-player map.
TEST_F( SkirmishTest, AnOpenListTakesTheClickOnEachOfItsLines ) {
	Q_String highlands;
	ASSERT_NO_FATAL_FAILURE( ToSkirmish( "", SkirmishSetup::TIMED_GAME, true ) );
	MapCatalogue::TitleOfFile( Q_String( "Highlands.stv" ), highlands );
	ASSERT_NO_FATAL_FAILURE( ChooseMap( highlands.GetNarrow() ) ) << "the sample level is listed for the timed game";
	ASSERT_EQ( g_SkirmishSetup.GetPlayerCount(), 8 );
	ASSERT_FALSE( g_SkirmishSetup.FindControl( SkirmishSetup::TIME_LIMIT )->IsHidden() );
	FinishFades();

	for ( int32_t slot = 1; slot < SkirmishSetup::SLOTS; slot++ ) {
		ASSERT_NO_FATAL_FAILURE( PickEachLine( Row( SkirmishSetup::SLOT_TYPE, slot ), "slot type" ) ) << slot;
		EXPECT_EQ( Selected( SkirmishSetup::SLOT_TYPE, slot ), SkirmishSetup::TYPE_COMPUTER ) << slot;
	}
	ASSERT_NO_FATAL_FAILURE( PickEachLine( Row( SkirmishSetup::SIDE, 1 ), "side" ) );
	ASSERT_NO_FATAL_FAILURE( PickEachLine( Row( SkirmishSetup::HANDICAP, 1 ), "handicap" ) );
	for ( int32_t id : { SkirmishSetup::OPTION_1, SkirmishSetup::OPTION_2, SkirmishSetup::TIME_LIMIT, SkirmishSetup::GAME_TYPE } ) {
		// the game type's last line lists no map: its lines up to the timed game's
		const uint32_t lines = id == SkirmishSetup::GAME_TYPE ? SkirmishSetup::TIMED_GAME + 1 : ~0u;
		ASSERT_NO_FATAL_FAILURE( PickEachLine( static_cast<Q_ComboControl *>( g_SkirmishSetup.FindControl( id ) ), "setting", lines ) ) << id;
	}
	EXPECT_STREQ( g_SkirmishSetup.GetSelectedMap()->title.GetNarrow(), highlands.GetNarrow() ) << "kept for every type";

	// 5 minutes, the first line of the time limit
	Q_ComboControl *limit = static_cast<Q_ComboControl *>( g_SkirmishSetup.FindControl( SkirmishSetup::TIME_LIMIT ) );
	ASSERT_TRUE( ClickControl( SkirmishSetup::TIME_LIMIT ) );
	float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
	limit->GetTextArea( left, top, right, bottom );
	ClickAt( ( left + right ) * 0.5f, limit->GetFirstLineY() + ( static_cast<float>( 0 ) + 0.5f ) * limit->GetLineHeight() );
	ASSERT_TRUE( ClickControl( SkirmishSetup::START ) );
	EXPECT_EQ( s_Starts, 1 );
	const GameSetup &s = g_GameSetup;
	EXPECT_EQ( std::string( s.levelName.GetNarrow() ), "Highlands.stv" );
	EXPECT_EQ( s.matchType, SkirmishSetup::TIMED_GAME );
	EXPECT_EQ( s.timeLimit, 5 );
	EXPECT_EQ( s.timeLimitOn, 1 );
	for ( int32_t slot = 0; slot < SkirmishSetup::SLOTS; slot++ ) {
		EXPECT_EQ( s.slots[slot].playerType, slot == 0 ? GameSetup::PLAYER_TYPE_HUMAN : GameSetup::PLAYER_TYPE_COMPUTER ) << slot;
		EXPECT_EQ( s.slots[slot].team, slot + 1 ) << slot;
	}
	OnClose();
}

// Game type 4 lists no map: Start keeps the screen and starts nothing; Back fades to the single-player menu.
TEST_F( SkirmishTest, AStartWithoutAMapKeepsTheScreen ) {
	ASSERT_NO_FATAL_FAILURE( ToSkirmish( "Duo", 4, true ) );
	EXPECT_EQ( g_SkirmishSetup.GetSelectedMap(), nullptr );
	ASSERT_TRUE( ClickControl( SkirmishSetup::START ) );
	EXPECT_EQ( s_Starts, 0 );
	EXPECT_EQ( WindowManager::GetTopWindow(), &g_SkirmishSetup );
	EXPECT_EQ( g_MenuManager.GetState(), 39 );
	ASSERT_TRUE( ClickControl( SkirmishSetup::BACK ) );
	ASSERT_TRUE( RunUntilMenuState( MenuManager::STATE_SINGLE_PLAYER, 400 ) );
	OnClose();
}

// The chosen map's preview texture is the picture of the preview image (773), and a choice of another map
// changes it; the sample skirmish level's preview is its header's picture.
TEST_F( SkirmishTest, ThePreviewShowsTheChosenMapsPicture ) {
	ASSERT_NO_FATAL_FAILURE( ToSkirmish( "No such map", 1, true ) );
	const auto *preview = dynamic_cast<const Q_ImageControl *>( g_SkirmishSetup.FindControl( SkirmishSetup::PREVIEW ) );
	ASSERT_NE( preview, nullptr );
	const auto shown = [preview] {
		InterfaceBatchKey key;
		preview->GetPart().GetBatchKey( key );
		return key.texture;
	};
	const int32_t highlands = MapCatalogue::IndexOfFile( Q_String( "Highlands.stv" ) );
	ASSERT_GE( highlands, 0 );
	for ( const MapEntry *entry : { MapCatalogue::EntryAt( highlands ), MapCatalogue::EntryAt( MapCatalogue::IndexOfTitle( Q_String( "Duo" ) ) ) } ) {
		ASSERT_NE( entry, nullptr );
		ASSERT_NE( entry->preview, nullptr ) << entry->title.GetNarrow() << ": the catalogue made its preview";
		ASSERT_NO_FATAL_FAILURE( ChooseMap( entry->title.GetNarrow() ) );
		EXPECT_EQ( shown(), entry->preview ) << entry->title.GetNarrow();
	}
	OnClose();
}

// The sample skirmish level against one computer player: the menus and their scene go, the game runs.
TEST_F( SkirmishTest, TheSampleSkirmishLevelRunsAgainstTheComputer ) {
	ASSERT_NO_FATAL_FAILURE( ToSkirmish( "No such map", 0, false ) );
	const int32_t highlands = MapCatalogue::IndexOfFile( Q_String( "Highlands.stv" ) );
	Q_String	  title;
	MapCatalogue::TitleAt( highlands >= 0 ? highlands : 0, title );
	ASSERT_NO_FATAL_FAILURE( ChooseMap( title.GetNarrow() ) );
	EXPECT_EQ( g_SkirmishSetup.GetPlayerCount(), 8 );
	ASSERT_TRUE( ClickControl( SkirmishSetup::START ) );
	ASSERT_TRUE( RunUntil( [] { return g_ApplicationObject.GetState() == APP_STATE_LOCAL_GAME && g_GameInterface.hudActive != 0; },
						   200000, 1 ) )
		<< "app " << g_ApplicationObject.GetState();
	EXPECT_NE( std::string( g_GameSetup.levelName.GetNarrow() ).find( "Highlands.stv" ), std::string::npos );
	EXPECT_EQ( g_GameSetup.slots[0].playerType, GameSetup::PLAYER_TYPE_HUMAN );
	EXPECT_EQ( g_GameSetup.slots[1].playerType, GameSetup::PLAYER_TYPE_COMPUTER );
	EXPECT_EQ( g_GameSetup.slots[2].playerType, GameSetup::PLAYER_TYPE_CLOSED );
	EXPECT_FALSE( g_MenuManager.IsSceneMenuState() || g_MenuManager.IsPlainMenuState() );
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_SkirmishSetup ) );
	OnClose();
}

// The duel level is listed from the multiplayer folder for two players and starts like any map. Nobody holds a
// building there, so it is not offered for the stronghold type, whose rule would put both players out at once; a
// conquest duel runs on with both players in.
TEST_F( SkirmishTest, TheDuelLevelIsListedAndStarts ) {
	ASSERT_NO_FATAL_FAILURE( ToSkirmish( "No such map", 1, false ) );
	const int32_t duel = MapCatalogue::IndexOfFile( Q_String( "Duel.stv" ) );
	ASSERT_GE( duel, 0 );
	Q_String title;
	MapCatalogue::TitleAt( duel, title );
	EXPECT_STREQ( title.GetNarrow(), "Duel" );
	Q_ListControl *list = static_cast<Q_ListControl *>( g_SkirmishSetup.FindControl( SkirmishSetup::MAP_LIST ) );
	EXPECT_LT( MenuLists::FindListItemByData( list, MapCatalogue::EntryAt( duel ) ), 0 ) << "listed for the stronghold type";
	Choose( static_cast<Q_ComboControl *>( g_SkirmishSetup.FindControl( SkirmishSetup::GAME_TYPE ) ), 0 );
	ASSERT_NO_FATAL_FAILURE( ChooseMap( "Duel" ) );
	EXPECT_EQ( g_SkirmishSetup.GetPlayerCount(), 2 );
	ASSERT_TRUE( ClickControl( SkirmishSetup::START ) );
	ASSERT_TRUE( RunUntil( [] { return g_ApplicationObject.GetState() == APP_STATE_LOCAL_GAME && g_GameInterface.hudActive != 0; },
						   200000, 1 ) )
		<< "app " << g_ApplicationObject.GetState();
	EXPECT_NE( std::string( g_GameSetup.levelName.GetNarrow() ).find( "Duel.stv" ), std::string::npos );
	EXPECT_EQ( g_GameSetup.matchType, 0 );
	EXPECT_EQ( g_GameSetup.slots[1].playerType, GameSetup::PLAYER_TYPE_COMPUTER );
	EXPECT_EQ( g_GameSetup.slots[2].playerType, GameSetup::PLAYER_TYPE_CLOSED );
	EXPECT_FALSE( WindowManager::IsWindowOpen( &g_SkirmishSetup ) );
	// players are tested for elimination after every turn
	const uint32_t first = g_TurnController.GetTurnNumber();
	RunUntil( [first] { return g_TurnController.GetTurnNumber() >= first + 10; }, 200000, 1 );
	ASSERT_GE( g_TurnController.GetTurnNumber(), first + 10 );
	EXPECT_FALSE( g_TurnController.IsGameOver() );
	for ( int32_t slot : { 0, 1 } ) {
		EXPECT_EQ( g_GameSetup.slots[slot].team, slot + 1 ) << "slot " << slot << " moved to the observers";
	}
	OnClose();
}
