/*
 * Lists the games announced on the local network and starts a join to the chosen one. Each update
 * empties the list, browses again and refills the table; found sessions come in through
 * OnSessionFound, are parsed by the list and kept sorted by name. Because rows shift between
 * rebuilds, the choice is remembered by address and looked up again whenever a row is needed. A
 * join goes straight to the connecting state, or first through the password dialog, which calls
 * back into ConnectToSelectedGame. The joined and connecting flags halt the rebuilding, and the
 * target address travels to the connection as raw bytes in the shared game set-up.
 */
#include "menus/LanGameBrowser.h"

#include <algorithm>
#include <cstring>

#include "app/AppServices.h"
#include "app/ApplicationObject.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "menus/MapCatalogue.h"
#include "menus/MenuGameSetup.h"
#include "menus/MenuLists.h"
#include "menus/MenuManager.h"
#include "menus/MultiplayerText.h"
#include "net/NetworkSession.h"
#include "ui/Q_ImageControl.h"
#include "ui/Q_ListControl.h"
#include "ui/Q_TextControl.h"

LanGameBrowser g_LanGameBrowser;

// The range-based for in ShowPlaceholder binds a reference to this array, so before C++17 it needs
// a definition outside the class.
constexpr int32_t LanGameBrowser::PLACEHOLDERS[2];

namespace {

constexpr int32_t STATE_MULTIPLAYER_MENU = 29;
constexpr int32_t STATE_HOST_DIALOG = 32;
constexpr int32_t STATE_PASSWORD = 42;
constexpr int32_t STATE_CONNECTING = 43;
// The order matters: s_DetailLabels and the values in ShowDetails are matched to these ids by
// index.
constexpr int32_t DETAIL_IDS[7] = { LanGameBrowser::GAME_TYPE, LanGameBrowser::PLAYERS,
									LanGameBrowser::POWER_RATE, LanGameBrowser::RESOURCES,
									LanGameBrowser::HANDICAPS, LanGameBrowser::TEAMS_TOGETHER,
									LanGameBrowser::DEFAULT_RULES };

// The labels of the details, captured once per run.
Q_String s_DetailLabels[7];
bool	 s_LabelsCaptured = false;

Q_TextControl *TextOf( const UiWindow *w, int32_t id ) { return dynamic_cast<Q_TextControl *>( w->FindControl( id ) ); }

Q_ListControl *TableOf( const UiWindow *w ) { return dynamic_cast<Q_ListControl *>( w->FindControl( LanGameBrowser::TABLE ) ); }

} // namespace

// ---- the list ----

int32_t LanGameList::CompareEntryNames( const LanGameEntry &a, const LanGameEntry &b ) {
	// Compares character by character and is case-sensitive. When one name is the start of the
	// other the shorter comes first: "game" against "game2" agrees for four characters and gives
	// -1.
	const uint32_t n = std::min( a.name.GetLength(), b.name.GetLength() );
	for ( uint32_t i = 0; i < n; i++ ) {
		if ( a.name[i] != b.name[i] ) {
			return a.name[i] < b.name[i] ? -1 : 1;
		}
	}
	return a.name.GetLength() == b.name.GetLength() ? 0 : ( a.name.GetLength() < b.name.GetLength() ? -1 : 1 );
}

// Returns the row in sorted order, not the index into entries; go through order, or At, to reach
// the entry. -1 when the address is not listed.
int32_t LanGameList::FindAddress( const Q_String &address ) const {
	for ( uint32_t i = 0; i < order.size(); i++ ) {
		if ( entries[order[i]].address.Equals( address ) ) {
			return static_cast<int32_t>( i );
		}
	}
	return -1;
}

/*
================
LanGameList::AddAnnouncement

An address already listed is overwritten; a new one is added while fewer than MAX_GAMES are listed.
================
*/
bool LanGameList::AddAnnouncement( const Q_String &text, const Q_String &address ) {
	GameInfo info;
	if ( !NetworkSession::ParseGameInfo( text, info ) ) {
		return false;
	}
	// Only the low 16 bits count, the part that capacityShort keeps: a value of 0x10000 is refused
	// although it isn't zero. Announcements not marked as LAN are dropped too.
	if ( ( info.playersPlusOpen & 0xFFFF ) == 0 || info.lan == 0 ) {
		return false;
	}
	LanGameEntry e;
	e.name = info.gameName;
	e.address = address;
	e.players = info.players;
	e.capacity = info.playersPlusOpen;
	e.ping = 0;
	e.gameType = static_cast<int16_t>( info.gameMode );
	e.capacityShort = static_cast<int16_t>( info.playersPlusOpen );
	e.powerRate = info.resourceRate;
	e.startingResources = info.startingResources;
	// The switches are reduced to 0 or 1, whatever non-zero value was announced.
	e.handicapsAllowed = info.handicapsEnabled != 0 ? 1 : 0;
	e.teamsStartTogether = info.randomStarts != 0 ? 1 : 0;
	e.defaultRules = info.settingFlag != 0 ? 1 : 0;
	e.hasPassword = info.passwordRequired != 0;
	e.mapFile = info.levelFile;
	const int32_t known = FindAddress( address );
	if ( known >= 0 ) {
		entries[order[static_cast<uint32_t>( known )]] = e;
		return true;
	}
	if ( entries.size() >= MAX_GAMES ) {
		return false;
	}
	// a new name goes after the names it equals: the list stays sorted without moving an entry
	entries.reserve( MAX_GAMES );
	// Entries are only appended, so the indices already held in order stay valid; sorting touches
	// order alone.
	entries.push_back( e );
	// With Ada at index 0 and Cy at index 1, a new Bo becomes entry 2. The search stops before Cy
	// and order changes from 0, 1 to 0, 2, 1.
	const auto at = std::upper_bound( order.begin(), order.end(), e,
									  [this]( const LanGameEntry &a, uint32_t b ) { return CompareEntryNames( a, entries[b] ) < 0; } );
	order.insert( at, static_cast<uint32_t>( entries.size() - 1 ) );
	return true;
}

// ---- the screen ----

void LanGameBrowser::OnSessionFound( const Q_ListedSession &session, void *user ) {
	LanGameBrowser *self = static_cast<LanGameBrowser *>( user );
	if ( self == nullptr || session.name == nullptr ) {
		return;
	}
	uint32_t n = 0;
	// The name may come without a terminator, so the count stops at the given length, at the
	// buffer's capacity or at a zero, whichever is first. The buffer has one extra character for
	// the terminator written below.
	while ( n < session.nameLength && n < Q_String::MAX_CAPACITY && session.name[n] != 0 ) {
		n++;
	}
	char narrow[Q_String::MAX_CAPACITY + 1];
	std::memcpy( narrow, session.name, n );
	narrow[n] = 0;
	Q_String text, address;
	text.AssignNarrow( narrow );
	session.source.ToString( address );
	// The session name carries the whole announcement, from which the game's own name is parsed.
	// The result is ignored: a session that is refused simply doesn't appear.
	self->games.AddAnnouncement( text, address );
}

void LanGameList::Fill( Q_ListControl *table ) const {
	if ( table == nullptr ) {
		return;
	}
	table->Clear();
	// Refilling drops the selection; Rebuild sets it again from the remembered address.
	table->SetSelection( -1 );
	table->BeginItems();
	for ( uint32_t i = 0; i < order.size(); i++ ) {
		const LanGameEntry &e = entries[order[i]];
		Q_String			row = e.name;
		Q_String			count;
		count.Format( "    %d / %d", e.players, e.capacity );
		row.Append( count );
		// The item value is the sorted row, the same number that At and FindAddress use. Ada with
		// 2 of 4 players reads "Ada    2 / 4".
		table->AddItem( row, static_cast<int32_t>( i ) );
	}
	table->EndItems();
}

void LanGameBrowser::RefillTable() { games.Fill( TableOf( this ) ); }

// The placeholders and the details exclude each other: showing one group hides the other, together
// with the preview and map name.
void LanGameBrowser::ShowPlaceholder( bool on ) {
	for ( int32_t id : PLACEHOLDERS ) {
		if ( Q_Control *c = FindControl( id ) ) {
			on ? c->Show() : c->Hide();
		}
	}
	for ( int32_t id : DETAIL_IDS ) {
		if ( Q_Control *c = FindControl( id ) ) {
			on ? c->Hide() : c->Show();
		}
	}
	for ( int32_t id : { PREVIEW, MAP_NAME } ) {
		if ( Q_Control *c = FindControl( id ) ) {
			on ? c->Hide() : c->Show();
		}
	}
}

void LanGameBrowser::EnterLanPlay() {
	if ( g_AppServices.setTurnsActive != nullptr ) {
		g_AppServices.setTurnsActive( false, 0 );
	}
	// Only a session in mode 0 is switched; one that already has another mode is left running.
	if ( g_NetworkSession.GetMode() == 0 ) {
		g_NetworkSession.SetMode( 2, false );
	}
	g_ApplicationObject.SetState( APP_STATE_NETWORK_GAME );
}

void LanGameBrowser::OnInit() {
	UiWindow::OnInit();
	if ( g_NetworkSession.GetMode() == 0 ) {
		EnterLanPlay();
	}
	joined = false;
	connecting = false;
	games.Clear();
	RefillTable();
	g_GameSetup.ResetSlots();
	ShowPlaceholder( true );
	g_NetworkSession.BrowseLan( OnSessionFound, this );
	g_MenuManager.FadeInScreen();
	selectedAddress.Clear();
	if ( Q_ListControl *table = TableOf( this ) ) {
		table->SetSelection( -1 );
	}
	// Must stay last: the automatic start sets the connecting flag, which the resets above would
	// clear. The command line flag is left for ConnectingDialog::OnInit, which reads it to choose
	// the game kind.
	if ( g_MenuManager.commandLineMultiplayer ) {
		RunAutomaticStart();
	}
}

void LanGameBrowser::Rebuild() {
	games.Clear();
	g_NetworkSession.BrowseLan( OnSessionFound, this );
	RefillTable();
	const bool selected = !selectedAddress.IsEmpty();
	if ( selected ) {
		// If Bo was chosen in row 0 and Ada has appeared since, the address now finds Bo in row 1
		// and the selection follows.
		const int32_t row = games.FindAddress( selectedAddress );
		if ( row >= 0 ) {
			if ( Q_ListControl *table = TableOf( this ) ) {
				if ( table->GetSelection() != row ) {
					table->SetSelection( row );
				}
			}
			ShowDetails( games.At( static_cast<uint32_t>( row ) ) );
		}
	}
	if ( Q_Control *join = FindControl( JOIN ) ) {
		// Depends on a remembered address, not on the game still being listed. A click after the
		// game has gone ends in JoinSelectedGame, which finds no row and does nothing.
		selected ? join->Enable() : join->Disable();
	}
}

void LanGameBrowser::Update( uint32_t time ) {
	UiWindow::Update( time );
	// While a join is under way or done, the list and the session's browsing are left alone.
	if ( joined || connecting ) {
		return;
	}
	Rebuild();
}

void LanGameBrowser::ShowDetails( const LanGameEntry &entry ) {
	// The labels have to be read before the first value is written, since both share one control.
	// Read later, a line such as "Players: 4" would itself become the label and grow with each
	// refresh.
	if ( !s_LabelsCaptured ) {
		s_LabelsCaptured = true;
		for ( int32_t i = 0; i < 7; i++ ) {
			const Q_TextControl *c = TextOf( this, DETAIL_IDS[i] );
			s_DetailLabels[i].Clear();
			if ( c != nullptr ) {
				s_DetailLabels[i].AssignWide( c->GetText().c_str() );
			}
		}
	}
	Q_String values[7];
	MultiplayerText::GetGameTypeText( values[0], entry.gameType );
	MultiplayerText::GetPlayerCountText( values[1], entry.capacity );
	MultiplayerText::GetThreeWayText( values[2], entry.powerRate );
	MultiplayerText::GetThreeWayText( values[3], entry.startingResources );
	MultiplayerText::GetOnOffText( values[4], entry.handicapsAllowed );
	MultiplayerText::GetOnOffText( values[5], entry.teamsStartTogether );
	MultiplayerText::GetOnOffText( values[6], entry.defaultRules );
	for ( int32_t i = 0; i < 7; i++ ) {
		if ( Q_TextControl *c = TextOf( this, DETAIL_IDS[i] ) ) {
			Q_String line = s_DetailLabels[i];
			line.Append( Q_String( u' ' ) );
			line.Append( values[i] );
			c->SetText( line );
		}
	}
	const int32_t index = MapCatalogue::IndexOfFile( entry.mapFile );
	if ( Q_ImageControl *preview = dynamic_cast<Q_ImageControl *>( FindControl( PREVIEW ) ) ) {
		// A map the catalogue doesn't know has index -1 and passes null.
		MenuLists::SetLevelPreview( preview, index >= 0 ? MapCatalogue::EntryAt( index ) : nullptr );
	}
	Q_String title;
	MapCatalogue::TitleOfFile( entry.mapFile, title );
	if ( Q_TextControl *name = TextOf( this, MAP_NAME ) ) {
		name->SetText( title );
	}
}

// The preview is set again from the title on display, because no entry is at hand here. A title
// that isn't in the catalogue leaves the preview as it is.
void LanGameBrowser::UpdateLayout() {
	UiWindow::UpdateLayout();
	const Q_TextControl *name = TextOf( this, MAP_NAME );
	if ( name == nullptr ) {
		return;
	}
	Q_String title;
	title.AssignWide( name->GetText().c_str() );
	const int32_t index = MapCatalogue::IndexOfTitle( title );
	if ( index >= 0 ) {
		if ( Q_ImageControl *preview = dynamic_cast<Q_ImageControl *>( FindControl( PREVIEW ) ) ) {
			MenuLists::SetLevelPreview( preview, MapCatalogue::EntryAt( index ) );
		}
	}
}

void LanGameBrowser::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( control == nullptr ) {
		return;
	}
	const int32_t id = control->GetId();
	if ( code == NOTIFY_BUTTON_CLICKED ) {
		switch ( id ) {
			case HOST: g_MenuManager.EnterState( STATE_HOST_DIALOG ); break;
			case JOIN: JoinSelectedGame(); break;
			case BACK: Back(); break;
			default: break;
		}
		return;
	}
	if ( id != TABLE ) {
		return;
	}
	if ( code == NOTIFY_LIST_SELECTION_CHANGED || code == NOTIFY_TABLE_ROW_CLICKED || code == NOTIFY_LIST_SELECTION_CLEARED ) {
		const Q_ListControl *table = TableOf( this );
		// A cleared selection counts as row -1 and brings up the placeholders. selectedAddress is
		// kept, so the next Rebuild selects the game again while it is listed.
		const int32_t		 row = table != nullptr && code != NOTIFY_LIST_SELECTION_CLEARED ? table->GetSelection() : -1;
		if ( row < 0 ) {
			ShowPlaceholder( true );
			return;
		}
		if ( static_cast<uint32_t>( row ) < games.GetCount() ) {
			// From here on the choice is the address; the row may be out of date after the next
			// update.
			selectedAddress = games.At( static_cast<uint32_t>( row ) ).address;
			ShowDetails( games.At( static_cast<uint32_t>( row ) ) );
			ShowPlaceholder( false );
		}
	} else if ( code == NOTIFY_LIST_ITEM_ACTIVATED || code == NOTIFY_TABLE_ROW_ACTIVATED ) {
		JoinSelectedGame();
	}
}

bool LanGameBrowser::OnEscapeKey( uint32_t modifiers ) {
	UiWindow::OnEscapeKey( modifiers );
	Back();
	return true;
}

void LanGameBrowser::JoinSelectedGame() {
	// The connecting flag keeps a double click or a second button press from starting another
	// join.
	if ( selectedAddress.IsEmpty() || connecting ) {
		return;
	}
	const int32_t row = games.FindAddress( selectedAddress );
	if ( row < 0 ) {
		return;
	}
	if ( games.At( static_cast<uint32_t>( row ) ).hasPassword ) {
		// The flag stays false while the password is asked for; it is set when the dialog calls
		// ConnectToSelectedGame.
		g_MenuManager.EnterState( STATE_PASSWORD );
		return;
	}
	ConnectToSelectedGame();
}

// Needs only the remembered address, so it still works if the game left the list while the
// password was being typed.
void LanGameBrowser::ConnectToSelectedGame() {
	g_MenuManager.QueueRestartTimeline( STATE_CONNECTING, 2 );
	Q_NetAddress address;
	address.SetFromString( selectedAddress.GetBuffer(), NA_UDP, JOIN_PORT );
	static_assert( sizeof( address ) <= GameSetup::NETWORK_ADDRESS_BYTES, "the connect address fits the set-up" );
	// The address may be shorter than the field; clearing it first leaves no bytes of an earlier
	// one behind it.
	std::memset( g_GameSetup.networkAddress, 0, sizeof( g_GameSetup.networkAddress ) );
	std::memcpy( g_GameSetup.networkAddress, &address, sizeof( address ) );
	g_MenuManager.EnterState( STATE_CONNECTING );
	// Stops the rebuilds in Update until ConnectingDialog::Cancel clears it or the screen is
	// entered afresh.
	connecting = true;
}

/*
================
LanGameBrowser::RunAutomaticStart

A join keeps the address and port the command line set; hosting goes through the menu game set-up's own road.
================
*/
void LanGameBrowser::RunAutomaticStart() {
	Q_NetAddress address;
	// Reads back the raw bytes in the same layout that ConnectToSelectedGame writes. They are not
	// changed, so the connecting dialog works with the address as given.
	std::memcpy( &address, g_GameSetup.networkAddress, sizeof( address ) );
	// No address was set, so the browser just stays open.
	if ( address.GetKind() == 0 ) {
		return;
	}
	g_MenuManager.QueueRestartTimeline( STATE_CONNECTING, 2 );
	g_MenuManager.EnterState( STATE_CONNECTING );
	connecting = true;
}

void LanGameBrowser::Back() {
	g_MenuManager.FadeToState( STATE_MULTIPLAYER_MENU );
	// Local play is restored only after the fade, so the session isn't changed under a browser
	// that is still visible.
	g_MenuManager.QueueCall( MenuGameSetup::ReturnToLocalPlay, MenuManager::IsFadeFinished, 3 );
	MenuActionData leave;
	leave.guard = MenuManager::IsFadeFinished;
	g_MenuManager.QueueAction( 4, leave, 3 );
}
