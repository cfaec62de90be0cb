/*
 * Runs the room where players wait before an internet game, showing chat and members while the
 * network session is set up underneath. OnInit splits the two roles once, and the stored host flag
 * then decides what Update and the Start button do. Service and session events arrive through
 * static callbacks that get the screen back from their user pointer. A joiner moves on from
 * whichever of OnStatus and OnSessionEvent finds the other half already done, with startReceived
 * as the link between them. Leaving by button, Escape or a failed connection ends in
 * LeaveGameRoom.
 */
#include "menus/ChatRoomScreen.h"

#include <cstring>

#include "app/ApplicationObject.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "menus/InternetLobby.h"
#include "menus/MapCatalogue.h"
#include "menus/MenuHelpers.h"
#include "menus/MenuManager.h"
#include "menus/MultiplayerBar.h"
#include "menus/MultiplayerMenu.h"
#include "net/NetworkSession.h"
#include "ui/Q_EditControl.h"
#include "ui/Q_ListControl.h"
#include "ui/Q_TextControl.h"

ChatRoomScreen g_ChatRoomScreen;

namespace {

constexpr int32_t STATE_BAR = 30;
constexpr int32_t STATE_STAGING_ROOM = 36;
constexpr int32_t GAME_KIND_HOST = 5;

// Control type 4 is checked before the static_cast, so a missing control or one of another type
// gives null.
Q_ListControl *ListOf( const UiWindow *w, int32_t id ) {
	Q_Control *c = w->FindControl( id );
	return c != nullptr && c->GetControlType() == 4 ? static_cast<Q_ListControl *>( c ) : nullptr;
}

void Announce( ChatRoomScreen *room, int32_t textId, const Q_String &name ) {
	Q_String format, line;
	MenuHelpers::GetScreenText( format, textId, *room );
	FillNameIntoFormat( format, name, line );
	MenuHelpers::AddNoticeLine( line, ListOf( room, ChatRoomScreen::CHAT ) );
}

} // namespace

// Runs from OnInit for the first attempt and again from OnStatus when the start arrives during a
// connection. The caller sets g_GameOptions.gameType beforehand, the one thing in which the two
// attempts differ here.
void ChatRoomScreen::JoinHost() {
	g_ApplicationObject.SetState( APP_STATE_NETWORK_GAME );
	g_NetworkSession.SetMode( 2, false );
	g_GameSetup.ResetSlots();
	g_NetworkSession.SetTurnsActive( false );
	// Set before Connect, so that no result of the connection can come while the session has no
	// callback.
	g_NetworkSession.SetStatusCallback( OnSessionEvent, this );
	g_NetworkSession.Connect();
}

/*
================
ChatRoomScreen::OnInit
================
*/
void ChatRoomScreen::OnInit() {
	UiWindow::OnInit();
	g_MenuManager.FadeInScreen();
	counter = 0;
	// Must be cleared before JoinHost: a value left from an earlier room would send a joiner to
	// the staging room on STATUS_JOINED without any start.
	startReceived = false;
	if ( Q_ListControl *chat = ListOf( this, CHAT ) ) {
		chat->Clear();
	}
	if ( Q_EditControl *field = dynamic_cast<Q_EditControl *>( FindControl( FIELD ) ) ) {
		field->SetText( u"" );
	}
	Q_ListControl *members = ListOf( this, MEMBERS );
	if ( members != nullptr ) {
		members->Clear();
	}
	g_ChatMemberList.Clear();
	g_ChatMemberList.FillListBox( members );
	if ( MatchmakingAdapter *a = InternetService::GetAdapter() ) {
		// Old listeners go first, so entering the screen again does not register these three
		// twice. They are in place, and both lists empty, before the members are asked for.
		a->ClearListeners();
		a->AddRoomEventListener( OnMember, this );
		a->AddChatListener( OnChat, this );
		a->AddStatusListener( OnStatus, this );
		InternetService::ListRoomMembers( InternetService::GetCurrentRoom() );
	}
	Q_Control *start = FindControl( START );
	host = InternetService::IsRoomHost();
	if ( host ) {
		if ( start != nullptr ) {
			start->Show();
			start->Enable();
			MenuHelpers::PulseControlColor( start );
		}
		const MapEntry *entry = MapCatalogue::EntryAt( MapCatalogue::IndexOfFile( g_GameSetup.levelName ) );
		// Without a catalogue entry for the level, the session is given a maximum of 0 players.
		const int32_t	players = entry != nullptr ? entry->maxPlayers : 0;
		g_GameOptions.gameType = GAME_KIND_HOST;
		g_GameSetup.ResetSlots();
		g_NetworkSession.SetMode( 1, false );
		g_NetworkSession.SetTurnsActive( false );
		g_ApplicationObject.SetState( APP_STATE_NETWORK_GAME );
		g_NetworkSession.SetMaxPlayers( players, false );
		MenuHelpers::ResetColorPulse();
		return;
	}
	if ( start != nullptr ) {
		start->Hide();
		start->Disable();
		if ( Q_Control *leave = FindControl( LEAVE ) ) {
			// A joiner has no Start button, so Leave moves into its place.
			leave->SetPosition( start->GetX(), start->GetY() );
		}
	}
	g_GameOptions.gameType = GAME_KIND_JOIN;
	JoinHost();
	MenuHelpers::ResetColorPulse();
}

void ChatRoomScreen::Update( uint32_t ) {
	if ( host ) {
		MenuHelpers::PulseControlColor( FindControl( START ) );
	}
	if ( Q_TextControl *ticker = dynamic_cast<Q_TextControl *>( FindControl( TICKER ) ) ) {
		// The counter runs from 0 to 299 and wraps, so the offset climbs from -0.25 to just under
		// 1.0 and jumps back. Counter 150 gives -0.25 + 1.25 * 0.5 = 0.375. The step is one per
		// call and ignores the time argument.
		counter = ( counter + 1 ) % TICKER_FRAMES;
		ticker->SetOffsetX( -0.25f + 1.25f * static_cast<float>( counter ) / static_cast<float>( TICKER_FRAMES ) );
	}
}

void ChatRoomScreen::OnMember( const MatchmakingRoomEvent &event, const Q_String &name, void *user ) {
	ChatRoomScreen *self = static_cast<ChatRoomScreen *>( user );
	if ( self == nullptr ) {
		return;
	}
	Q_String announced;
	// Apply comes before the test of the kind, so it sees each event; only kinds 6 and 7 with a
	// name to announce go on to a chat notice.
	if ( !LobbyMembers::Apply( event, name, ListOf( self, MEMBERS ), announced ) || announced.IsEmpty() ) {
		return;
	}
	if ( event.kind == 7 ) {
		Announce( self, TEXT_LEFT, announced );
	} else if ( event.kind == 6 ) {
		Announce( self, TEXT_JOINED, announced );
	}
}

void ChatRoomScreen::OnChat( const MatchmakingChat &chat, void *user ) {
	ChatRoomScreen *self = static_cast<ChatRoomScreen *>( user );
	if ( self == nullptr ) {
		return;
	}
	const bool here = chat.roomType == InternetService::GetCurrentRoom();
	// Kinds 0 and 2 count only for the current room, while kind 1 is shown whatever room it
	// carries.
	if ( ( chat.kind == 0 && here ) || chat.kind == 1 ) {
		MenuHelpers::AddChatLine( chat.sender, chat.text, ListOf( self, CHAT ) );
	} else if ( chat.kind == 2 && here ) {
		MenuHelpers::AddNoticeLine( chat.text, ListOf( self, CHAT ) );
	}
}

void ChatRoomScreen::OnStatus( int32_t code, int32_t, void *user ) {
	ChatRoomScreen *self = static_cast<ChatRoomScreen *>( user );
	if ( self == nullptr ) {
		return;
	}
	switch ( code ) {
		case -8: LeaveGameRoom(); break;
		case -2: g_MenuManager.ShowMultiplayerMessage( TEXT_LOST, InternetService::LeaveMultiplayer ); break;
		case 8:
			// Stored before the session is looked at: if the connection is still under way, the
			// later STATUS_JOINED finds the flag and makes the move. If it is already joined and
			// open, the fade starts here.
			self->startReceived = true;
			if ( g_NetworkSession.IsJoined() && g_NetworkSession.IsOpen() ) {
				g_MenuManager.FadeToState( STATE_STAGING_ROOM );
			} else if ( g_NetworkSession.IsJoining() ) {
				// the host is starting: a longer time-out for the connection still under way
				g_GameOptions.gameType = GAME_KIND_LONG_JOIN;
				self->JoinHost();
			}
			break;
		default: break;
	}
}

void ChatRoomScreen::OnSessionEvent( int32_t event, uint32_t value, void *user ) {
	ChatRoomScreen *self = static_cast<ChatRoomScreen *>( user );
	if ( self == nullptr ) {
		return;
	}
	if ( event == NetworkSession::STATUS_JOINED ) {
		if ( self->startReceived ) {
			g_MenuManager.FadeToState( STATE_STAGING_ROOM );
		}
	} else if ( event == NetworkSession::STATUS_FAILED ) {
		// For a failure the event's value is the id of the message text. LeaveGameRoom is static,
		// so it can be passed as the message's callback.
		g_MenuManager.ShowMultiplayerMessage( static_cast<int32_t>( value ), LeaveGameRoom );
	}
}

// Shared by the Send button and the Return key. The line is not added to the chat list here; that
// list gets its chat lines from OnChat.
void ChatRoomScreen::SendChatLine() {
	Q_EditControl *field = dynamic_cast<Q_EditControl *>( FindControl( FIELD ) );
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

void ChatRoomScreen::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( code != NOTIFY_BUTTON_CLICKED || control == nullptr ) {
		return;
	}
	switch ( control->GetId() ) {
		case SEND: SendChatLine(); break;
		case LEAVE: LeaveGameRoom(); break;
		case START:
			// The host fades at once after StartGame and does not wait for status 8, as a joiner
			// does.
			if ( host ) {
				InternetService::StartGame();
				g_MenuManager.FadeToState( STATE_STAGING_ROOM );
			}
			break;
		default: break;
	}
}

bool ChatRoomScreen::OnReturnKey( uint32_t modifiers ) {
	UiWindow::OnReturnKey( modifiers );
	const Q_Control *field = FindControl( FIELD );
	// Return sends only while the edit field has the focus, but the key counts as handled either
	// way.
	if ( field != nullptr && GetFocus() == field ) {
		SendChatLine();
	}
	return true;
}

bool ChatRoomScreen::OnEscapeKey( uint32_t modifiers ) {
	UiWindow::OnEscapeKey( modifiers );
	LeaveGameRoom();
	return true;
}

/*
================
ChatRoomScreen::LeaveGameRoom
================
*/
void ChatRoomScreen::LeaveGameRoom() {
	InternetService::LeaveRoom( InternetService::GetCurrentRoom(), Q_String() );
	g_MultiplayerBar.internetMode = true;
	g_MenuManager.FadeToState( STATE_BAR );
	g_GameSetup.ResetSlots();
	std::memset( g_GameSetup.networkAddress, 0, sizeof( g_GameSetup.networkAddress ) );
	// Drops the callback set in JoinHost, so later session events no longer reach a screen that
	// has been left.
	g_NetworkSession.ClearCallbacks();
	g_NetworkSession.SetMode( 2, true );
}
