/*
 * Shows the Internet lobby, with its game list, member list and chat, and the dialog that hosts a
 * new game. The lobby registers static callbacks with the matchmaking adapter when it opens; each
 * gets the lobby back as its user pointer and updates the lists from incoming events. The chosen
 * game is remembered by its server, not its row, because updates shift rows. Joining and hosting
 * both write to the shared g_GameSetup before asking InternetService for a room, and status code 5
 * then moves the lobby to the chat room. Leaving drops the listeners before anything else.
 */
#include "menus/InternetLobby.h"

#include <climits>
#include <cstring>

#include "app/GameSetup.h"
#include "menus/MapCatalogue.h"
#include "menus/MenuHelpers.h"
#include "menus/MenuManager.h"
#include "menus/MultiplayerBar.h"
#include "menus/MultiplayerMenu.h"
#include "net/NetworkSession.h"
#include "persist/PlayerProfile.h"
#include "persist/ProfileManager.h"
#include "ui/Q_CheckBoxControl.h"
#include "ui/Q_ComboControl.h"
#include "ui/Q_EditControl.h"
#include "ui/Q_ListControl.h"

InternetLobby		   g_InternetLobby;
HostInternetGameDialog g_HostInternetGameDialog;

namespace {

constexpr int32_t STATE_HOST_DIALOG = 33;
constexpr int32_t STATE_PROMPT = 34;
constexpr int32_t STATE_CHAT_ROOM = 38;
constexpr int32_t STATE_PASSWORD = 42;
constexpr int32_t KIND_LEAVE_STATE = 4;

// Null when the control is missing or is not of type 4; the type check is what makes the
// static_cast valid, so callers have to test the result.
Q_ListControl *ListOf( const UiWindow *w, int32_t id ) {
	Q_Control *c = w->FindControl( id );
	return c != nullptr && c->GetControlType() == 4 ? static_cast<Q_ListControl *>( c ) : nullptr;
}

void SetClickable( Q_Control *c, bool on ) {
	if ( c != nullptr ) {
		on ? c->Enable() : c->Disable();
	}
}

// Both addresses have to match: hosts behind one router can share a public address and differ only
// in the private one. Name and keys are left out, so a game whose details changed is still found.
bool SameServer( const mm::server_t &a, const mm::server_t &b ) {
	return a.publicAddress == b.publicAddress && a.privateAddress == b.privateAddress;
}

// The fallback replaces a key that cannot be read; a key that is present but empty comes back
// empty.
Q_String KeyOr( const MatchmakingServer &server, const char16_t *key, const char16_t *fallback ) {
	Q_String value;
	if ( !MatchmakingAdapter::GetServerKey( server, Q_String( key ), value ) ) {
		value = Q_String( fallback );
	}
	return value;
}

// Queues one leave action, held back by the guard until the fade has finished. Callers repeat the
// call once for each leave they need.
void QueueLeaveAfterFade() {
	MenuActionData d;
	d.guard = MenuManager::IsFadeFinished;
	g_MenuManager.QueueAction( KIND_LEAVE_STATE, d, 3 );
}


} // namespace

// ---- the game list ----

int32_t InternetGameList::ReadNumber( const Q_String &text ) {
	// Takes an optional sign and the digits after it, and stops at the first other character:
	// "12ab" gives 12, "-5" gives -5. Text with no digit at the start or right after the sign
	// gives 0, leading spaces included.
	const uint32_t n = text.GetLength();
	uint32_t	   i = 0;
	bool		   negative = false;
	if ( i < n && ( text[i] == u'-' || text[i] == u'+' ) ) {
		negative = text[i] == u'-';
		i++;
	}
	if ( i >= n || text[i] < u'0' || text[i] > u'9' ) {
		return 0;
	}
	int64_t value = 0;
	for ( ; i < n && text[i] >= u'0' && text[i] <= u'9'; i++ ) {
		value = value * 10 + ( text[i] - u'0' );
		// Clamping after each digit keeps the 64-bit value from overflowing on long input:
		// "99999999999" ends as 2147483647, and with a minus sign as -2147483647.
		if ( value > INT32_MAX ) {
			value = INT32_MAX;
		}
	}
	return static_cast<int32_t>( negative ? -value : value );
}

void InternetGameList::Read( const MatchmakingServer &server, InternetGameEntry &out ) {
	out.name = server.name;
	out.players = ReadNumber( KeyOr( server, u"numplayers", u"0" ) );
	out.maxPlayers = ReadNumber( KeyOr( server, u"maxplayers", u"0" ) );
	out.ping = ReadNumber( KeyOr( server, u"ping", u"???" ) );
	out.server = server.entry;
	// The keys needed for the list are read into the entry's own fields, so the stored copy drops
	// its key set. The caller's server is untouched.
	out.server.keys.clear();
	out.hasPassword = ReadNumber( KeyOr( server, u"password", u"" ) ) != 0;
}

int32_t InternetGameList::Find( const mm::server_t &server ) const {
	for ( size_t i = 0; i < entries.size(); i++ ) {
		if ( SameServer( entries[i].server, server ) ) {
			return static_cast<int32_t>( i );
		}
	}
	return -1;
}

// The result tells whether the list was changed or refreshed, and the lobby refills its table only
// on true. Update 0 adds or refreshes a game, 1 refreshes a known one, 2 removes it and 3 empties
// the list.
bool InternetGameList::Apply( const MatchmakingServer &server ) {
	const int32_t known = Find( server.entry );
	switch ( server.update ) {
		case 0:
			// The limit stops new games only; a known game is still refreshed when the list is
			// full.
			if ( known < 0 && entries.size() >= MAX_GAMES ) {
				return false;
			}
			if ( known >= 0 ) {
				Read( server, entries[static_cast<size_t>( known )] );
			} else {
				entries.emplace_back();
				Read( server, entries.back() );
			}
			return true;
		case 1:
			if ( known < 0 ) {
				return false;
			}
			Read( server, entries[static_cast<size_t>( known )] );
			return true;
		case 2:
			if ( known < 0 ) {
				return false;
			}
			// Every later entry moves up one row, so row numbers kept from before the call no
			// longer fit.
			entries.erase( entries.begin() + known );
			return true;
		case 3: entries.clear(); return true;
		default: return false;
	}
}

// A game "Alpha" with 2 of 8 players and ping 45 becomes "Alpha    2 / 8    45"; a ping of exactly
// -1 is shown as question marks.
void InternetGameList::FormatRow( const InternetGameEntry &e, Q_String &out ) {
	out = e.name;
	Q_String numbers;
	if ( e.ping == -1 ) {
		numbers.Format( "    %d / %d    ???", e.players, e.maxPlayers );
	} else {
		numbers.Format( "    %d / %d    %d", e.players, e.maxPlayers, e.ping );
	}
	out.Append( numbers );
}

void InternetGameList::Fill( Q_ListControl *table ) const {
	if ( table == nullptr ) {
		return;
	}
	table->BeginItems();
	table->Clear();
	Q_String row;
	// Rows are added in entry order because the lobby uses the table's selected row directly as an
	// index into the entries.
	for ( size_t i = 0; i < entries.size(); i++ ) {
		FormatRow( entries[i], row );
		table->AddItem( row, static_cast<int32_t>( i ) );
	}
	table->EndItems();
}

// ---- the members ----

namespace LobbyMembers {

/*
================
LobbyMembers::Apply
================
*/
bool Apply( const MatchmakingRoomEvent &event, const Q_String &name, Q_ListControl *list, Q_String &announced ) {
	// False means the event belongs to another room and was ignored; true does not promise that a
	// member changed. The announced name is filled for kinds 6 and 7 only and is empty otherwise.
	announced.Clear();
	if ( event.roomType != InternetService::GetCurrentRoom() ) {
		return false;
	}
	ChatMember *member = g_ChatMemberList.Find( name );
	// A member not seen before is added on the first event that names them, whatever its kind, as
	// long as the list has room. Past the limit the member stays null, which is why the cases
	// below test it.
	if ( member == nullptr && !name.IsEmpty() && g_ChatMemberList.GetCount() < MAX_MEMBERS ) {
		ChatMember added;
		added.name = name;
		member = g_ChatMemberList.Upsert( added );
	}
	switch ( event.kind ) {
		case 0:
			if ( member != nullptr ) {
				member->attributes[0] = event.ping;
			}
			break;
		case 2:
			if ( member != nullptr ) {
				member->attributes[1] = event.valueA;
			}
			break;
		case 4:
			if ( member != nullptr ) {
				member->attributes[2] = event.flags;
			}
			break;
		case 1:
			// An empty new name is ignored. After a rename, events have to carry the new name to
			// find this entry.
			if ( member != nullptr && !event.text.IsEmpty() ) {
				member->name = event.text;
				g_ChatMemberList.FillListBox( list );
			}
			break;
		case 3:
			if ( member != nullptr ) {
				MenuHelpers::FormatIPv4( member->address, static_cast<uint32_t>( event.valueB ) );
			}
			break;
		case 7:
			if ( member != nullptr ) {
				announced = member->name;
				// the entry stays readable until the list is next cleared
				g_ChatMemberList.Remove( *member );
				g_ChatMemberList.FillListBox( list );
			}
			break;
		case 8:
			g_ChatMemberList.Clear();
			g_ChatMemberList.FillListBox( list );
			break;
		case 9: break;
		// Kind 5, kind 6 and unknown kinds refresh ping and flags together and redraw the list;
		// only kind 6 also announces the member.
		default:
			if ( member != nullptr ) {
				member->attributes[0] = event.ping;
				member->attributes[2] = event.flags;
				if ( event.kind == 6 ) {
					announced = member->name;
				}
				g_ChatMemberList.FillListBox( list );
			}
			break;
	}
	return true;
}

} // namespace LobbyMembers

// ---- the lobby ----

void InternetLobby::OnInit() {
	UiWindow::OnInit();
	if ( Q_ListControl *chat = ListOf( this, CHAT ) ) {
		chat->Clear();
	}
	Q_ListControl *members = ListOf( this, MEMBERS );
	if ( members != nullptr ) {
		members->Clear();
	}
	SetClickable( FindControl( JOIN ), true );
	games.Clear();
	hasSelection = false;
	failureShown = false;
	g_ChatMemberList.Clear();
	g_ChatMemberList.FillListBox( members );
	g_GameSetup.ResetSlots();
	if ( MatchmakingAdapter *a = InternetService::GetAdapter() ) {
		// Old listeners go first, so opening the lobby again does not register its callbacks
		// twice.
		a->ClearListeners();
		a->AddChatListener( OnChat, this );
		a->AddStatusListener( OnStatus, this );
		a->AddRoomEventListener( OnMember, this );
		InternetService::StopGameAdvertising();
		InternetService::StartGameList( OnGameList, this );
		// Requested after the member list was emptied and OnMember registered, so that members
		// reported through it land in a fresh list.
		InternetService::ListRoomMembers( InternetService::GetCurrentRoom() );
	}
	RefillTable();
}

void InternetLobby::RefillTable() {
	Q_ListControl *table = ListOf( this, TABLE );
	if ( table == nullptr ) {
		return;
	}
	games.Fill( table );
	// Looks the chosen game up again, since a refill may have moved it. With game 3 selected and
	// game 1 removed, the selection follows to row 2; a game that is gone gives -1, no selection.
	const int32_t row = hasSelection ? games.Find( selected ) : -1;
	table->SetSelection( row );
}

// The pointer leads into the game list, so do not keep it across an update: adding or removing
// games can move the entries.
const InternetGameEntry *InternetLobby::GetSelectedGame() const {
	if ( !hasSelection ) {
		return nullptr;
	}
	const int32_t row = games.Find( selected );
	return row >= 0 ? &games.At( static_cast<uint32_t>( row ) ) : nullptr;
}

void InternetLobby::OnChat( const MatchmakingChat &chat, void *user ) {
	InternetLobby *self = static_cast<InternetLobby *>( user );
	// The room check comes before the kind, so private messages tagged with another room are
	// dropped too.
	if ( self == nullptr || chat.roomType != InternetService::GetCurrentRoom() ) {
		return;
	}
	switch ( chat.kind ) {
		case 0: MenuHelpers::AddChatLine( chat.sender, chat.text, ListOf( self, CHAT ) ); break;
		case 1: g_MultiplayerBar.ReceivePrivateMessage( chat.sender, chat.text ); break;
		case 2: MenuHelpers::AddNoticeLine( chat.text, ListOf( self, CHAT ) ); break;
		default: break;
	}
}

void InternetLobby::OnStatus( int32_t code, int32_t data, void *user ) {
	InternetLobby *self = static_cast<InternetLobby *>( user );
	if ( self == nullptr ) {
		return;
	}
	if ( code == -3 ) {
		// Remembers that a failure was reported, so a later code 5 does not move the player on. A
		// new join or host attempt resets it.
		self->failureShown = true;
		// JoinSelectedGame disabled the button; a failed join has to give it back for another try.
		SetClickable( self->FindControl( JOIN ), true );
		g_MenuManager.ShowMultiplayerMessage( InternetService::ReasonText( TEXT_REASONS, data ) );
	} else if ( code == -2 ) {
		self->failureShown = true;
		// The loss message carries LeaveMultiplayer as its callback, so the lobby does not leave
		// by itself here.
		g_MenuManager.ShowMultiplayerMessage( TEXT_LOST, InternetService::LeaveMultiplayer );
	} else if ( code == 5 && !self->failureShown ) {
		self->MoveToChatRoom();
	}
}

void InternetLobby::OnMember( const MatchmakingRoomEvent &event, const Q_String &name, void *user ) {
	InternetLobby *self = static_cast<InternetLobby *>( user );
	if ( self == nullptr ) {
		return;
	}
	Q_String announced;
	LobbyMembers::Apply( event, name, ListOf( self, MEMBERS ), announced );
}

void InternetLobby::OnGameList( MatchmakingServer &server, void *user ) {
	InternetLobby *self = static_cast<InternetLobby *>( user );
	if ( self != nullptr && self->games.Apply( server ) ) {
		self->RefillTable();
	}
}

void InternetLobby::MoveToChatRoom() {
	g_MenuManager.FadeToState( STATE_CHAT_ROOM );
	for ( int32_t i = 0; i < 3; i++ ) {
		QueueLeaveAfterFade();
	}
}

void InternetLobby::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( control == nullptr ) {
		return;
	}
	const int32_t id = control->GetId();
	if ( id == TABLE ) {
		if ( code == NOTIFY_LIST_SELECTION_CHANGED || code == NOTIFY_TABLE_ROW_CLICKED ) {
			const Q_ListControl *table = ListOf( this, TABLE );
			const int32_t		 row = table != nullptr ? table->GetSelection() : -1;
			hasSelection = row >= 0 && static_cast<uint32_t>( row ) < games.GetCount();
			if ( hasSelection ) {
				// Keeps a copy of the server, which survives refills and lets RefillTable find the
				// row again.
				selected = games.At( static_cast<uint32_t>( row ) ).server;
			}
		} else if ( code == NOTIFY_LIST_ITEM_ACTIVATED || code == NOTIFY_TABLE_ROW_ACTIVATED ) {
			// Activating a row acts like the join button, including the reset that lets code 5
			// take effect again.
			failureShown = false;
			JoinSelectedGame();
		}
		return;
	}
	if ( code != NOTIFY_BUTTON_CLICKED ) {
		return;
	}
	switch ( id ) {
		case HOST:
			g_MenuManager.EnterState( STATE_HOST_DIALOG );
			g_MenuManager.QueueRestartTimeline( STATE_HOST_DIALOG, 2 );
			failureShown = false;
			break;
		case JOIN:
			failureShown = false;
			JoinSelectedGame();
			break;
		case SEND: SendChatLine(); break;
		case PRIVATE_CHAT: {
			Q_String name;
			if ( const Q_ListControl *members = ListOf( this, MEMBERS ) ) {
				members->GetSelectedText( name );
			}
			g_MultiplayerBar.OpenConversation( name );
			break;
		}
		case LEAVE: Leave(); break;
		default: break;
	}
}

bool InternetLobby::OnReturnKey( uint32_t modifiers ) {
	UiWindow::OnReturnKey( modifiers );
	const Q_Control *field = FindControl( CHAT_FIELD );
	if ( field != nullptr && GetFocus() == field ) {
		SendChatLine();
	}
	// The answer is true even when the chat field has no focus and nothing was sent.
	return true;
}

bool InternetLobby::OnEscapeKey( uint32_t modifiers ) {
	UiWindow::OnEscapeKey( modifiers );
	Leave();
	return true;
}

/*
================
InternetLobby::JoinSelectedGame
================
*/
void InternetLobby::JoinSelectedGame() {
	const Q_ListControl		*table = ListOf( this, TABLE );
	const InternetGameEntry *game = GetSelectedGame();
	// Both the table's row and the remembered game have to be present; a remembered game that has
	// left the list yields null here.
	if ( ( table != nullptr && table->GetSelection() < 0 ) || game == nullptr ) {
		return;
	}
	SetClickable( FindControl( JOIN ), false );
	Q_NetAddress address;
	// Zeroed first so that a failed resolve leaves an empty address instead of the previous
	// game's. The join goes on either way.
	std::memset( g_GameSetup.networkAddress, 0, sizeof( g_GameSetup.networkAddress ) );
	if ( g_NetworkSession.ResolveHostAddress( game->server, InternetService::GAME_PORT, address ) ) {
		static_assert( sizeof( address ) <= GameSetup::NETWORK_ADDRESS_BYTES, "the connect address fits the set-up" );
		std::memcpy( g_GameSetup.networkAddress, &address, sizeof( address ) );
	}
	// The address is already stored at this point; for a protected game the password state takes
	// over and no room is joined here.
	if ( game->hasPassword ) {
		g_MenuManager.EnterState( STATE_PASSWORD );
		return;
	}
	InternetService::JoinGameRoom( Q_String(), game->server );
}

void InternetLobby::SendChatLine() {
	Q_EditControl *field = dynamic_cast<Q_EditControl *>( FindControl( CHAT_FIELD ) );
	if ( field == nullptr ) {
		return;
	}
	Q_String text;
	field->GetText( text );
	if ( text.IsEmpty() ) {
		return;
	}
	InternetService::SendRoomMessage( text );
	field->SetText( u"" );
}

void InternetLobby::Leave() {
	// Cleared before leaving, so events caused by the departure no longer reach this screen.
	InternetService::ClearListeners();
	// Without a group room there is no lobby to step back from, so multiplayer is left altogether.
	if ( !InternetService::HasEnteredGroupRoom() ) {
		InternetService::LeaveMultiplayer();
		return;
	}
	InternetService::LeaveRoom( InternetService::GetCurrentRoom(), Q_String( "Leaving Lobby" ) );
	g_MenuManager.FadeToState( STATE_PROMPT );
	QueueLeaveAfterFade();
	QueueLeaveAfterFade();
}

// ---- the host dialog ----

void HostInternetGameDialog::OnInit() {
	UiWindow::OnInit();
	StartTimeline();
	SetClickable( FindControl( OK ), true );
	PlayerProfile &profile = ProfileManager::GetCurrentProfile();
	Q_String	   storedTitle, file;
	storedTitle.Assign( profile.options.multiplayerMap );
	MapCatalogue::FileOfTitle( storedTitle, file );
	// A stored title that the catalogue does not know falls back to its first map.
	if ( file.IsEmpty() ) {
		MapCatalogue::FileAt( 0, file );
	}
	g_GameSetup.levelName = file;
	// Match types run from 0 to 4; a stored value outside that range, such as 5 or -1, becomes 0.
	g_GameSetup.matchType = profile.options.optionWord4 >= 0 && profile.options.optionWord4 < 5 ? profile.options.optionWord4 : 0;
	g_GameSetup.startingResources = profile.options.optionWord5;
	g_GameSetup.powerRate = profile.options.optionWord6;
	g_GameSetup.teamsStartTogether = profile.options.optionBytes[0];
	g_GameSetup.optionByte4 = profile.options.optionBytes[1];
	g_GameSetup.optionByte5 = profile.options.optionBytes[2];
	Q_String format;
	MenuHelpers::GetScreenText( format, NAME_FORMAT, *this );
	MenuHelpers::PrefillSessionFields( *this, format, NAME, PASSWORD_BOX, PASSWORD );
	Q_ComboControl *players = dynamic_cast<Q_ComboControl *>( FindControl( PLAYERS ) );
	if ( players != nullptr ) {
		players->SetSelection( 1 );
	}
	const MapEntry *entry = MapCatalogue::EntryAt( MapCatalogue::IndexOfFile( file ) );
	if ( players != nullptr && entry != nullptr && entry->maxPlayers > 1 && entry->maxPlayers <= 8 ) {
		players->SetSelection( entry->maxPlayers - 2 );
	}
}

/*
================
HostInternetGameDialog::Confirm

No map of n to 8 players: any map; an empty catalogue asks for nothing.
================
*/
bool HostInternetGameDialog::Confirm() {
	Q_String name, password;
	MenuHelpers::StoreSessionFields( *this, NAME, PASSWORD_BOX, PASSWORD, name, password );
	const Q_ComboControl *players = dynamic_cast<Q_ComboControl *>( FindControl( PLAYERS ) );
	const int32_t		  n = ( players != nullptr && players->GetSelection() >= 0 ? players->GetSelection() : 0 ) + 2;
	int32_t				  pick = MapCatalogue::PickRandom( n );
	if ( pick < 0 ) {
		pick = MapCatalogue::PickRandom( -1 );
	}
	const MapEntry *entry = MapCatalogue::EntryAt( pick );
	// Returns before OK is disabled, so the dialog stays usable when there is no map to play.
	if ( entry == nullptr ) {
		return false;
	}
	Q_String file;
	MapCatalogue::FileAt( pick, file );
	// Replaces the level that OnInit took from the profile with the random pick.
	g_GameSetup.levelName = file;
	SetClickable( FindControl( OK ), false );
	// The room is sized by the picked map's maximum, not by the chosen count: asking for 4 and
	// drawing an 8-player map opens a room for 8.
	InternetService::CreateGameRoom( password, name, entry->maxPlayers );
	return true;
}

void HostInternetGameDialog::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( code != NOTIFY_BUTTON_CLICKED || control == nullptr ) {
		return;
	}
	if ( control->GetId() == CANCEL ) {
		g_MenuManager.CloseCurrentScreen();
	} else if ( control->GetId() == OK && !control->IsDisabled() ) {
		Confirm();
	}
}

bool HostInternetGameDialog::OnEscapeKey( uint32_t modifiers ) {
	UiWindow::OnEscapeKey( modifiers );
	g_MenuManager.CloseCurrentScreen();
	return true;
}
