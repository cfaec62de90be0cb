/*
 * Prepares a new multiplayer game for its host, with a map picked from a list or drawn at random
 * for a number of players. OnInit loads the profile's stored options into g_GameSetup, which this
 * dialog writes directly, and sets the controls to match. The game type filters the map list, and
 * ChooseMap finds a fitting line whenever the list has been refilled. Host then reads the
 * controls, completes the record and the session's settings and starts the move to the staging
 * room. Both map modes share the same window, so SetRandomMode swaps which controls are drawn.
 */
#include "menus/HostGameDialog.h"

#include "app/GameSetup.h"
#include "menus/MapCatalogue.h"
#include "menus/MenuHelpers.h"
#include "menus/MenuLists.h"
#include "menus/MenuManager.h"
#include "menus/MultiplayerText.h"
#include "net/NetworkSession.h"
#include "persist/PlayerProfile.h"
#include "persist/ProfileManager.h"
#include "ui/Q_CheckBoxControl.h"
#include "ui/Q_ComboControl.h"
#include "ui/Q_EditControl.h"
#include "ui/Q_ImageControl.h"
#include "ui/Q_ListControl.h"
#include "ui/Q_TextControl.h"

HostGameDialog g_HostGameDialog;

// Before C++17 a static constexpr array needs this definition outside the class, because the
// range-for in SetRandomMode binds a reference to it.
constexpr int32_t HostGameDialog::RANDOM_ONLY[3];

namespace {

constexpr int32_t STATE_STAGING_ROOM = 36;

// The caption from the layout, kept because DescribeMap replaces the control's text with caption
// and count.
Q_String s_PlayersLabel;
bool	 s_LabelKept = false;

Q_ComboControl *ComboOf( const UiWindow *w, int32_t id ) {
	Q_Control *c = w->FindControl( id );
	return c != nullptr && c->GetControlType() == 6 ? static_cast<Q_ComboControl *>( c ) : nullptr;
}
Q_ListControl *ListOf( const UiWindow *w ) {
	Q_Control *c = w->FindControl( HostGameDialog::MAP_LIST );
	return c != nullptr && c->GetControlType() == 4 ? static_cast<Q_ListControl *>( c ) : nullptr;
}
void SetDrawn( Q_Control *c, bool on ) {
	if ( c != nullptr ) {
		on ? c->Show() : c->Hide();
	}
}
const MapEntry *EntryOfLine( Q_ListControl *list ) {
	uint32_t data = 0;
	if ( list == nullptr || list->GetSelection() < 0 || !list->GetItemData( list->GetSelection(), data ) ) {
		return nullptr;
	}
	return MapCatalogue::EntryAt( static_cast<int32_t>( data ) );
}
const MapEntry *FirstLine( Q_ListControl *list ) {
	uint32_t data = 0;
	return list != nullptr && list->GetItemCount() > 0 && list->GetItemData( 0, data ) ? MapCatalogue::EntryAt( static_cast<int32_t>( data ) ) : nullptr;
}
// Flag and minutes are written together so that they agree: a timed game gets TIMED_MINUTES, any
// other a cleared flag and 0xFFFF.
void SetTimed( int32_t gameType ) {
	g_GameSetup.timeLimitOn = gameType == HostGameDialog::TIMED_GAME ? 1 : 0;
	g_GameSetup.timeLimit = gameType == HostGameDialog::TIMED_GAME ? HostGameDialog::TIMED_MINUTES : 0xFFFF;
}

} // namespace

// Expects the list to be filled already. The stored map wins if it is listed, then one found by
// its player count, then the largest; without a stored map it is the first line. An empty list
// with no stored map gives null, which callers must handle.
const MapEntry *HostGameDialog::ChooseMap( Q_ListControl *list, const MapEntry *stored ) {
	if ( stored == nullptr ) {
		return FirstLine( list );
	}
	if ( MenuLists::FindListItemByData( list, stored ) >= 0 ) {
		return stored;
	}
	const MapEntry *atLeast = MenuLists::FindLevelRowAtLeast( list, stored->maxPlayers );
	return atLeast != nullptr ? atLeast : MenuLists::FindLargestLevelRow( list );
}

const MapEntry *HostGameDialog::ChooseRandomMap( int32_t players ) {
	// A negative index means that no map was picked for this number of players; catalogue entry 0
	// is used instead.
	const int32_t index = MapCatalogue::PickRandom( players );
	return MapCatalogue::EntryAt( index >= 0 ? index : 0 );
}

void HostGameDialog::DescribeMap( const MapEntry *entry ) {
	Q_TextControl *text = dynamic_cast<Q_TextControl *>( FindControl( PLAYERS_TEXT ) );
	// Must come before the first SetText, or the caption would include an earlier count.
	if ( !s_LabelKept && text != nullptr ) {
		s_LabelKept = true;
		s_PlayersLabel.AssignWide( text->GetText().c_str() );
	}
	Q_String count( "0" );
	if ( entry != nullptr ) {
		MultiplayerText::GetPlayerCountText( count, entry->maxPlayers );
	}
	if ( text != nullptr ) {
		Q_String line = s_PlayersLabel;
		line.Append( Q_String( u' ' ) );
		line.Append( count );
		text->SetText( line );
	}
	if ( Q_ImageControl *preview = dynamic_cast<Q_ImageControl *>( FindControl( PREVIEW ) ) ) {
		MenuLists::SetLevelPreview( preview, entry );
	}
}

// The one place that sets randomMode, which Host reads to choose between the two ways to a map.
// Controls of the inactive mode are hidden, and the player count is also disabled.
void HostGameDialog::SetRandomMode( bool on ) {
	randomMode = on;
	for ( int32_t id : RANDOM_ONLY ) {
		SetDrawn( FindControl( id ), on );
	}
	for ( int32_t id : { LIST_ONLY, PLAYERS_TEXT, PREVIEW, MAP_LIST } ) {
		SetDrawn( FindControl( id ), !on );
	}
	if ( Q_ComboControl *count = ComboOf( this, PLAYER_COUNT ) ) {
		on ? count->Enable() : count->Disable();
		SetDrawn( count, on );
		if ( on ) {
			// Item 0 stands for 2 players, so each switch to random mode starts from the smallest
			// game.
			count->SetSelection( 0 );
		}
	}
}

void HostGameDialog::OnInit() {
	UiWindow::OnInit();
	StartTimeline();
	PlayerProfile &profile = ProfileManager::GetCurrentProfile();
	Q_String	   storedTitle, file;
	storedTitle.Assign( profile.options.multiplayerMap );
	// The profile stores the map's title while the record needs its file name. A title that gives
	// no file falls back to the first map of the catalogue.
	MapCatalogue::FileOfTitle( storedTitle, file );
	if ( file.IsEmpty() ) {
		MapCatalogue::FileAt( 0, file );
	}
	g_GameSetup.levelName = file;
	g_GameSetup.teamsStartTogether = profile.options.optionBytes[0];
	g_GameSetup.optionByte4 = profile.options.optionBytes[1];
	g_GameSetup.optionByte5 = profile.options.optionBytes[2];
	// A stored type outside 0 to 4 becomes 0, since the value is used below as a combo index and
	// to fill the map list.
	g_GameSetup.matchType = profile.options.optionWord4 >= 0 && profile.options.optionWord4 < 5 ? profile.options.optionWord4 : 0;
	g_GameSetup.startingResources = profile.options.optionWord5;
	g_GameSetup.powerRate = profile.options.optionWord6;
	g_GameSetup.difficultyLevel = 1;
	// Depends on matchType, so it has to follow the line that sets it.
	SetTimed( g_GameSetup.matchType );
	Q_String format;
	MenuHelpers::GetScreenText( format, NAME_FORMAT, *this );
	MenuHelpers::PrefillSessionFields( *this, format, NAME, PASSWORD_BOX, PASSWORD );
	if ( Q_CheckBoxControl *box = dynamic_cast<Q_CheckBoxControl *>( FindControl( RANDOM_BOX ) ) ) {
		box->SetChecked( false );
	}
	SetRandomMode( false );
	if ( Q_ComboControl *count = ComboOf( this, PLAYER_COUNT ) ) {
		// A starting value of 3 players; it stays if the map below is not found or its player
		// count is outside 2 to 8.
		count->SetSelection( 1 );
	}
	if ( Q_ComboControl *type = ComboOf( this, GAME_TYPE ) ) {
		type->SetSelection( g_GameSetup.matchType );
	}
	Q_ListControl *list = ListOf( this );
	MenuLists::FillMultiplayerLevelList( list, g_GameSetup.matchType );
	const int32_t index = MapCatalogue::IndexOfFile( file );
	if ( index >= 0 && list != nullptr ) {
		const MapEntry *entry = ChooseMap( list, MapCatalogue::EntryAt( index ) );
		DescribeMap( entry );
		const int32_t line = MenuLists::FindListItemByData( list, entry );
		list->SetSelection( line );
		// The combo's items 0 to 6 stand for 2 to 8 players, so a map for 4 selects item 2. Other
		// counts have no item and leave the selection alone.
		if ( entry != nullptr && entry->maxPlayers >= 2 && entry->maxPlayers <= 8 ) {
			if ( Q_ComboControl *count = ComboOf( this, PLAYER_COUNT ) ) {
				count->SetSelection( entry->maxPlayers - 2 );
			}
		}
		MenuLists::ScrollListTo( list, line );
	}
}

void HostGameDialog::OnGameTypePicked() {
	Q_ListControl *list = ListOf( this );
	if ( list == nullptr ) {
		return;
	}
	const Q_ComboControl *type = ComboOf( this, GAME_TYPE );
	// Taken before the refill, which replaces the lines that the selection refers to. The entry
	// itself comes from the catalogue and can be looked up in the new list.
	const MapEntry		 *kept = EntryOfLine( list );
	MenuLists::FillMultiplayerLevelList( list, type != nullptr ? type->GetSelection() : 0 );
	const MapEntry *entry = ChooseMap( list, kept );
	DescribeMap( entry );
	Q_ComboControl *count = ComboOf( this, PLAYER_COUNT );
	// No map fits this type: the list loses its selection, so Host would return false in list
	// mode, and the count goes to item 6, 8 players.
	if ( entry == nullptr ) {
		list->SetSelection( -1 );
		if ( count != nullptr ) {
			count->SetSelection( 6 );
		}
		return;
	}
	const int32_t line = MenuLists::FindListItemByData( list, entry );
	list->SetSelection( line );
	if ( count != nullptr && entry->maxPlayers >= 2 && entry->maxPlayers <= 8 ) {
		count->SetSelection( entry->maxPlayers - 2 );
	}
	MenuLists::ScrollListTo( list, line );
}

// Returns false and stays on the dialog when there is no map to play. The level and the player
// maximum are written only after that test.
bool HostGameDialog::Host() {
	Q_String name, password;
	MenuHelpers::StoreSessionFields( *this, NAME, PASSWORD_BOX, PASSWORD, name, password );
	g_NetworkSession.SetMode( 1, false );
	const MapEntry *entry = nullptr;
	if ( randomMode ) {
		const Q_ComboControl *count = ComboOf( this, PLAYER_COUNT );
		// Item index plus 2 is the number of players: item 2 asks for 4. A missing combo or
		// selection counts as item 0, so 2 players.
		entry = ChooseRandomMap( ( count != nullptr && count->GetSelection() >= 0 ? count->GetSelection() : 0 ) + 2 );
	} else {
		entry = EntryOfLine( ListOf( this ) );
		if ( entry != nullptr ) {
			const Q_ComboControl *type = ComboOf( this, GAME_TYPE );
			// The pick is copied to the record only now; OnGameTypePicked refills the list without
			// touching g_GameSetup. With no selection the type from OnInit stays.
			g_GameSetup.matchType = type != nullptr && type->GetSelection() >= 0 ? type->GetSelection() : g_GameSetup.matchType;
			SetTimed( g_GameSetup.matchType );
		}
	}
	if ( entry == nullptr ) {
		return false;
	}
	Q_String file;
	MapCatalogue::FileOfTitle( entry->title, file );
	g_GameSetup.levelName = file;
	// The limit comes from the chosen map in both modes, so a random map sets its own maximum,
	// whatever count was asked for.
	g_NetworkSession.SetMaxPlayers( entry->maxPlayers, false );
	g_MenuManager.FadeToState( STATE_STAGING_ROOM );
	MenuActionData leave;
	// The fade has only just been requested, so the queued action carries IsFadeFinished as its
	// guard.
	leave.guard = MenuManager::IsFadeFinished;
	g_MenuManager.QueueAction( 4, leave, 3 );
	return true;
}

void HostGameDialog::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( control == nullptr ) {
		return;
	}
	const int32_t id = control->GetId();
	if ( code == NOTIFY_BUTTON_CLICKED && id == CANCEL ) {
		g_MenuManager.CloseCurrentScreen();
	} else if ( code == NOTIFY_BUTTON_CLICKED && id == HOST ) {
		// The result is not needed here: on false no fade was started and the dialog simply stays
		// open.
		Host();
	} else if ( ( code == NOTIFY_CHECK_BOX_CHECKED || code == NOTIFY_CHECK_BOX_UNCHECKED ) && id == RANDOM_BOX ) {
		SetRandomMode( code == NOTIFY_CHECK_BOX_CHECKED );
	} else if ( code == NOTIFY_LIST_SELECTION_CHANGED && id == MAP_LIST ) {
		DescribeMap( EntryOfLine( ListOf( this ) ) );
	} else if ( code == NOTIFY_COMBO_CLOSED && id == GAME_TYPE ) {
		OnGameTypePicked();
	}
}
