/*
 * Runs the internet login from the multiplayer entry screen, wraps the session's matchmaking
 * adapter for the other internet screens, and handles the stay-or-leave prompt. An internet login
 * starts in the menu's Connect, which registers OnLoginEvent as the adapter's status listener and
 * asks for a login check. Update then pumps the adapter, and its status codes drive the next step:
 * connect, retry the nickname, join the title room, go on or fail. The LAN path skips the adapter
 * and at most asks for a nickname first. Both paths pass through GoOn, which prepares slots,
 * session and application state before the fade. Leaving the internet undoes this in
 * LeaveMultiplayer.
 */
#include "menus/MultiplayerMenu.h"

#include <cfenv>
#include <cstring>

#include "app/ApplicationObject.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/TurnController.h"
#include "base/Q_Registry.h"
#include "menus/InternetLobby.h"
#include "menus/MenuGameSetup.h"
#include "menus/MenuHelpers.h"
#include "menus/MenuManager.h"
#include "menus/MultiplayerBar.h"
#include "net/NetworkSession.h"
#include "persist/PlayerProfile.h"
#include "persist/ProfileManager.h"
#include "ui/Q_CheckBoxControl.h"
#include "ui/Q_EditControl.h"
#include "ui/Q_TextControl.h"
#include "ui/WindowManager.h"

bool			  g_IsInternetGame = false;
MultiplayerMenu	  g_MultiplayerMenu;
MultiplayerPrompt g_MultiplayerPrompt;

// Before C++17 a static constexpr array needs this definition outside the class, because the range
// loops in HighlightTab bind references to it.
constexpr int32_t MultiplayerMenu::TAB_PAIRS[3][2];

namespace {

constexpr int32_t STATE_MAIN_MENU = 5;
constexpr int32_t STATE_CHAT_INPUT = 28;
constexpr int32_t STATE_MULTIPLAYER_MENU = 29;
constexpr int32_t STATE_BAR = 30;
constexpr int32_t STATE_LAN_BROWSER = 31;
constexpr int32_t STATE_PROMPT = 34;
constexpr int32_t STATE_LOBBY = 37;
constexpr int32_t KIND_ENABLE_INPUT = 3;
constexpr int32_t KIND_LEAVE_STATE = 4;
constexpr int32_t MENU_GAME_SPEED = 4;
constexpr int32_t GAME_ROOM = 2;

// Records the intent to host, not the fact: it is set when a room is requested, so IsRoomHost also
// checks that the adapter is in the game room.
bool s_Hosting = false;

void SetDrawn( Q_Control *c, bool on ) {
	if ( c != nullptr ) {
		on ? c->Show() : c->Hide();
	}
}

void SetClickable( Q_Control *c, bool on ) {
	if ( c != nullptr ) {
		on ? c->Enable() : c->Disable();
	}
}

Q_EditControl *EditOf( const UiWindow *w, int32_t id ) { return dynamic_cast<Q_EditControl *>( w->FindControl( id ) ); }

// Callers disable input first; this queued action gives it back once the guard reports the current
// screen idle, so clicks cannot interrupt a panel's animation.
void QueueEnableInputWhenIdle() {
	MenuActionData d;
	d.guard = MenuManager::IsCurrentScreenIdle;
	g_MenuManager.QueueAction( KIND_ENABLE_INPUT, d, 3 );
}

void QueueLeaveAfterFade() {
	MenuActionData d;
	d.guard = MenuManager::IsFadeFinished;
	g_MenuManager.QueueAction( KIND_LEAVE_STATE, d, 3 );
}

void ClearConnectAddress() { std::memset( g_GameSetup.networkAddress, 0, sizeof( g_GameSetup.networkAddress ) ); }

} // namespace

// ---- the service ----

namespace InternetService {

// Returns six ASCII letters or digits. The length test comes first and stops the loop through ok,
// so key[i] is not read from a missing or short setting. A five-character value, or one with a
// dash in it, is replaced by the default both in the result and in the stored setting.
Q_String GetGameKey() {
	static const char *const DEFAULT_KEY = "Q7vL2m";
	Q_String				 key;
	bool					 ok = Q_Registry::ReadString( "GameKey", key, 6 ) && key.GetLength() == 6;
	for ( unsigned int i = 0; ok && i < 6; i++ ) {
		const char16_t c = key[i];
		ok = ( c >= u'0' && c <= u'9' ) || ( c >= u'a' && c <= u'z' ) || ( c >= u'A' && c <= u'Z' );
	}
	if ( !ok ) {
		key = Q_String( "%s", DEFAULT_KEY );
		Q_Registry::WriteString( "GameKey", key );
	}
	return key;
}

// With base 5430, code 7 gives text 5437, while codes -1 and 100 both give -1, which ShowStatus
// turns into an empty line.
int32_t ReasonText( int32_t base, int32_t code ) { return code >= 0 && code < 100 ? base + code : -1; }

// An adapter that exists but is not created counts as missing and is prepared again. The pointer
// is fetched anew afterwards because the preparation may have put a different one in place. The
// calls that start a login use this; the later ones ask the session directly, so that leaving or
// listing does not create an adapter.
MatchmakingAdapter *GetAdapter() {
	const MatchmakingAdapter *a = g_NetworkSession.GetMatchmakingAdapter();
	if ( ( a == nullptr || !a->IsCreated() ) && !g_NetworkSession.PrepareMatchmakingAdapter() ) {
		return nullptr;
	}
	return g_NetworkSession.GetMatchmakingAdapter();
}

bool ResetState() {
	s_Hosting = false;
	return GetAdapter() != nullptr;
}

void Login( const Q_String &nickname, const Q_String &password ) {
	if ( MatchmakingAdapter *a = GetAdapter() ) {
		a->CheckLogin( nickname, password );
	}
}

/*
================
InternetService::Connect

The local kit knows one title: the game name and key are handed on as the service asks, and a kit that
refuses the title fails the connect (-7).
================
*/
void Connect( const char *, const Q_String &nickname, const char * ) {
	MatchmakingAdapter *a = GetAdapter();
	if ( a == nullptr ) {
		return;
	}
	if ( !a->Connect( nickname ) ) {
		// A refusal is fed into the same handler as the adapter's own events, so the status line,
		// the button and the login flag are reset in one place. This runs inside the caller's
		// call, not on a later update.
		MultiplayerMenu::OnLoginEvent( -7, 0, &g_MultiplayerMenu );
	}
}

void RetryNickname( const Q_String &nickname ) {
	MatchmakingAdapter *a = GetAdapter();
	if ( a == nullptr ) {
		return;
	}
	a->SetNickname( nickname );
	// A rejected nickname can leave the connection up, in which case setting the new name is
	// enough. If the connection was dropped in the meantime, for example by a failure after the
	// rejection, a full connect is made with the new name.
	if ( !a->IsConnected() && !a->Connect( nickname ) ) {
		MultiplayerMenu::OnLoginEvent( -7, 0, &g_MultiplayerMenu );
	}
}

void ContinueNickname() {
	if ( MatchmakingAdapter *a = GetAdapter() ) {
		a->JoinTitleRoom();
	}
}

void Disconnect() {
	s_Hosting = false;
	if ( MatchmakingAdapter *a = g_NetworkSession.GetMatchmakingAdapter() ) {
		a->Disconnect();
	}
}

void LeaveRoom( int32_t room, const Q_String &message ) {
	// Leaving another kind of room keeps the hosting flag; only leaving the game room ends
	// hosting.
	if ( room == GAME_ROOM ) {
		s_Hosting = false;
	}
	if ( MatchmakingAdapter *a = g_NetworkSession.GetMatchmakingAdapter() ) {
		a->LeaveRoom( room, message );
	}
}

int32_t GetCurrentRoom() {
	const MatchmakingAdapter *a = g_NetworkSession.GetMatchmakingAdapter();
	return a != nullptr ? a->GetRoomType() : -1;
}

bool HasEnteredGroupRoom() {
	const MatchmakingAdapter *a = g_NetworkSession.GetMatchmakingAdapter();
	return a != nullptr && a->HasJoinedGroupRoom();
}

void ListRoomMembers( int32_t room ) {
	if ( MatchmakingAdapter *a = g_NetworkSession.GetMatchmakingAdapter() ) {
		a->EnumeratePlayers( room );
	}
}

void StartGameList( MatchmakingAdapter::ServerFunc function, void *user ) {
	if ( MatchmakingAdapter *a = g_NetworkSession.GetMatchmakingAdapter() ) {
		a->ListServers( function, user );
	}
}

void StopGameAdvertising() { s_Hosting = false; }

void CreateGameRoom( const Q_String &password, const Q_String &gameName, int32_t maxPlayers ) {
	MatchmakingAdapter *a = g_NetworkSession.GetMatchmakingAdapter();
	if ( a == nullptr ) {
		return;
	}
	// The flag goes up before the request, but IsRoomHost stays false until the adapter reports
	// the game room as its current room.
	s_Hosting = true;
	a->CreateStagingRoom( gameName, maxPlayers, password, Q_String(), GAME_PORT );
}

void JoinGameRoom( const Q_String &password, const mm::server_t &game ) {
	MatchmakingAdapter *a = g_NetworkSession.GetMatchmakingAdapter();
	if ( a == nullptr ) {
		return;
	}
	s_Hosting = false;
	a->JoinStagingRoom( game.id, password );
}

bool IsRoomHost() { return s_Hosting && GetCurrentRoom() == GAME_ROOM; }

void StartGame() {
	if ( MatchmakingAdapter *a = g_NetworkSession.GetMatchmakingAdapter() ) {
		a->LaunchGame();
	}
}

void SendRoomMessage( const Q_String &text ) {
	if ( MatchmakingAdapter *a = g_NetworkSession.GetMatchmakingAdapter() ) {
		// The text goes to whichever room the adapter is in at this moment, so callers do not
		// choose the target.
		a->SendRoomMessage( a->GetRoomType(), text );
	}
}

void ClearListeners() {
	if ( MatchmakingAdapter *a = g_NetworkSession.GetMatchmakingAdapter() ) {
		a->ClearListeners();
	}
}

void ProcessLogin() {
	if ( MatchmakingAdapter *a = g_NetworkSession.GetMatchmakingAdapter() ) {
		a->Think();
	}
}

/*
================
InternetService::LeaveMultiplayer
================
*/
void LeaveMultiplayer() {
	// Listeners are dropped before the disconnect, so an event it raises cannot reach a screen
	// that is being left. Local play and the menu game speed are restored before the fade to the
	// menu begins.
	ClearListeners();
	Disconnect();
	g_IsInternetGame = false;
	g_GameSetup.ResetSlots();
	ClearConnectAddress();
	g_NetworkSession.ClearCallbacks();
	g_GameSetup.SetGameSpeed( MENU_GAME_SPEED );
	MenuGameSetup::ReturnToLocalPlay();
	g_TurnController.RequestSpeed( MENU_GAME_SPEED );
	g_MenuManager.FadeToState( STATE_MULTIPLAYER_MENU );
	// the lobby interface's screens above the bar go first; the change of state takes the rest
	for ( int32_t state : { STATE_CHAT_INPUT, STATE_LOBBY } ) {
		// Each of the two screens that is open gets its own queued leave, held back until the fade
		// has finished. With both the chat input and the lobby open, two leaves are queued; with
		// neither open, none.
		UiWindow *screen = g_MenuManager.GetScreen( state );
		if ( screen != nullptr && WindowManager::IsWindowOpen( screen ) ) {
			QueueLeaveAfterFade();
		}
	}
}

InternetTrace GetInternetTrace() {
	InternetTrace t;
	t.room = g_NetworkSession.GetMatchmakingAdapter() != nullptr ? GetCurrentRoom() : -1;
	t.members = g_ChatMemberList.GetCount();
	t.games = g_InternetLobby.GetGames().GetCount();
	return t;
}

bool IsMatchmakingActive() { return g_IsInternetGame; }

// Ends the matchmaking side only. Unlike LeaveMultiplayer it keeps slots, session callbacks and
// game speed, and starts no fade, because a game is about to use them.
void LeaveMatchmaking() {
	ClearListeners();
	Disconnect();
	g_IsInternetGame = false;
}

} // namespace InternetService

// ---- the entry screen ----

void MultiplayerMenu::HighlightTab( int32_t n ) {
	// Asking for the current tab does nothing, which keeps repeated mouse moves cheap. Tabs are 1
	// to 3 while the pairs are indexed from 0: n = 2 hides all six controls, then shows 928 and
	// 929.
	if ( n == tab || n < 1 || n > 3 ) {
		return;
	}
	tab = n;
	for ( const auto &pair : TAB_PAIRS ) {
		for ( int32_t id : pair ) {
			SetDrawn( FindControl( id ), false );
		}
	}
	for ( int32_t id : TAB_PAIRS[n - 1] ) {
		SetDrawn( FindControl( id ), true );
	}
}

void MultiplayerMenu::ClearStatus() {
	statusId = -1;
	if ( Q_TextControl *status = dynamic_cast<Q_TextControl *>( FindControl( STATUS ) ) ) {
		status->SetText( Q_String() );
	}
}

void MultiplayerMenu::EnableConnect( bool on ) { SetClickable( FindControl( CONNECT ), on ); }

void MultiplayerMenu::ShowStatus( int32_t textId ) {
	statusId = textId;
	Q_TextControl *status = dynamic_cast<Q_TextControl *>( FindControl( STATUS ) );
	if ( status == nullptr ) {
		return;
	}
	// an id outside the table (a reason code the service made up) shows an empty line
	Q_String text;
	// The id is recorded even if the status control is absent, so GetStatusId still reports the
	// last requested text.
	MenuHelpers::GetScreenText( text, textId, *this );
	status->SetText( text );
	status->Show();
}

void MultiplayerMenu::OnInit() {
	UiWindow::OnInit();
	// Coming from the main menu, this screen starts no fade-in of its own; from any other state it
	// does.
	if ( g_MenuManager.GetPreviousState() != STATE_MAIN_MENU ) {
		g_MenuManager.FadeInScreen();
	}
	g_IsInternetGame = false;
	// Tab 0 is not a real tab. It defeats the early return in HighlightTab, so the controls are
	// really set even if tab 1 was current before.
	tab = 0;
	HighlightTab( 1 );
	ClearStatus();
	mode = 0;
	loggingIn = false;
	retry = false;
	EnableConnect( true );
	SetClickable( FindControl( LAN ), true );
}

void MultiplayerMenu::Update( uint32_t time ) {
	UiWindow::Update( time );
	// Answers to a login arrive through this call, so the flag must stay set for as long as one is
	// awaited. A rejected nickname leaves it set; success and failure clear it.
	if ( loggingIn ) {
		InternetService::ProcessLogin();
	}
}

// The first enabled button under the pointer wins. When the pointer is over none of them, the last
// highlighted tab stays.
void MultiplayerMenu::OnMouseMove( float x, float y, uint32_t ) {
	const struct {
		int32_t id;
		int32_t tab;
	} buttons[] = { { LAN, 1 }, { INTERNET, 2 }, { BACK, 3 } };
	for ( const auto &b : buttons ) {
		const Q_Control *c = FindControl( b.id );
		if ( c != nullptr && !c->IsDisabled() && c->HitTest( x, y ) ) {
			HighlightTab( b.tab );
			return;
		}
	}
}

void MultiplayerMenu::GetNickname( Q_String &out ) const {
	out.Clear();
	if ( const Q_EditControl *field = EditOf( this, NICKNAME ) ) {
		field->GetText( out );
	}
}

// Both panels share one timeline: this one starts it after skipping two events, the login panel
// plays it from the beginning. Mode 1 is the nickname entry for the LAN, mode 2 the internet login
// and mode 0 the plain choices.
void MultiplayerMenu::OpenLanPanel() {
	RewindTimeline();
	SkipToNextEvent();
	SkipToNextEvent();
	StartTimeline();
	g_MenuManager.DisableInputAll();
	QueueEnableInputWhenIdle();
	mode = 1;
	if ( Q_Control *field = FindControl( NICKNAME ) ) {
		SetFocus( field );
	}
}

void MultiplayerMenu::OpenLoginPanel() {
	SetClickable( FindControl( LAN ), false );
	RewindTimeline();
	StartTimeline();
	g_MenuManager.DisableInputAll();
	QueueEnableInputWhenIdle();
	ClearStatus();
	const PlayerProfile &profile = ProfileManager::GetCurrentProfile();
	const Q_String		 nickname = profile.names.multiplayerName1;
	const Q_String		 password = profile.names.multiplayerName2;
	if ( Q_EditControl *field = EditOf( this, NICKNAME ) ) {
		field->SetText( nickname );
		SetFocus( field );
	}
	if ( Q_EditControl *field = EditOf( this, PASSWORD ) ) {
		field->SetText( password );
	}
	mode = 2;
	// If the profile lacks either the nickname or the password, the box starts checked and the
	// password field disabled. The two must agree, because Connect reads the password only from an
	// enabled field.
	const bool noPassword = nickname.IsEmpty() || password.IsEmpty();
	if ( Q_CheckBoxControl *box = dynamic_cast<Q_CheckBoxControl *>( FindControl( NO_PASSWORD ) ) ) {
		box->SetChecked( noPassword );
	}
	SetClickable( FindControl( PASSWORD ), !noPassword );
}

void MultiplayerMenu::BackToChoices() {
	SetClickable( FindControl( LAN ), true );
	StartTimeline();
	g_MenuManager.DisableInputAll();
	QueueEnableInputWhenIdle();
	mode = 0;
}

void MultiplayerMenu::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( control == nullptr ) {
		return;
	}
	const int32_t id = control->GetId();
	// Check box notifications are handled before the button filter below, which would otherwise
	// discard them.
	if ( ( code == NOTIFY_CHECK_BOX_CHECKED || code == NOTIFY_CHECK_BOX_UNCHECKED ) && id == NO_PASSWORD ) {
		SetClickable( FindControl( PASSWORD ), code == NOTIFY_CHECK_BOX_UNCHECKED );
		return;
	}
	if ( code != NOTIFY_BUTTON_CLICKED ) {
		return;
	}
	switch ( id ) {
		case LAN: {
			const PlayerProfile &profile = ProfileManager::GetCurrentProfile();
			const Q_String		 name = profile.names.name;
			const Q_String		 fallback = ProfileManager::GetDefaultProfile().names.name;
			// Only a profile that still has the default profile's name and no display name is
			// asked for a nickname; others go straight to the LAN browser.
			if ( name.Equals( fallback ) && profile.names.displayName.IsEmpty() ) {
				OpenLanPanel();
			} else {
				GoToLan();
			}
			break;
		}
		case INTERNET: OpenLoginPanel(); break;
		case BACK:
			if ( mode == 0 ) {
				g_MenuManager.FadeToState( STATE_MAIN_MENU );
			} else {
				BackToChoices();
			}
			break;
		case ACCEPT: AcceptNickname(); break;
		case CONNECT: Connect(); break;
		default: break;
	}
}

bool MultiplayerMenu::OnReturnKey( uint32_t modifiers ) {
	UiWindow::OnReturnKey( modifiers );
	// Return confirms the LAN nickname only. In the login panel it starts nothing here, yet the
	// key is still reported as handled.
	if ( mode == 1 ) {
		AcceptNickname();
	}
	return true;
}

bool MultiplayerMenu::OnEscapeKey( uint32_t modifiers ) {
	UiWindow::OnEscapeKey( modifiers );
	if ( mode == 0 ) {
		g_MenuManager.FadeToState( STATE_MAIN_MENU );
	} else {
		StartTimeline();
		mode = 0;
	}
	return true;
}

// An empty nickname leaves the panel open with nothing saved. A longer one is cut to its first 31
// characters, so 40 typed characters lose the last nine. The profile is marked as changed before
// the save, and input is switched off without queuing its return because the screen is about to
// fade out.
void MultiplayerMenu::AcceptNickname() {
	Q_String nickname;
	GetNickname( nickname );
	if ( nickname.IsEmpty() ) {
		return;
	}
	if ( nickname.GetLength() > static_cast<uint32_t>( MAX_NICKNAME ) ) {
		nickname.Mid( 0, MAX_NICKNAME );
	}
	PlayerProfile &profile = ProfileManager::GetCurrentProfile();
	profile.names.displayName.Assign( nickname );
	profile.changed = true;
	ProfileManager::SaveChangedProfiles();
	g_MenuManager.DisableInputAll();
	mode = 0;
	GoToLan();
}

// Shared by the three ways onward. It runs before their fades, so the next screen opens with clean
// slots, turns off and the networked state already set.
void MultiplayerMenu::GoOn() {
	g_GameSetup.ResetSlots();
	g_NetworkSession.SetMode( 2, false );
	g_NetworkSession.SetTurnsActive( false, false );
	g_ApplicationObject.SetState( APP_STATE_NETWORK_GAME );
}

void MultiplayerMenu::GoToLan() {
	GoOn();
	g_MenuManager.FadeToState( STATE_LAN_BROWSER );
}

void MultiplayerMenu::GoToLobby() {
	GoOn();
	// Set before the fade, since the bar chooses between the lobby and the LAN browser by this
	// flag when it is entered.
	g_MultiplayerBar.internetMode = true;
	g_MenuManager.FadeToState( STATE_BAR );
}

void MultiplayerMenu::GoToRoomPrompt() {
	GoOn();
	g_MenuManager.DisableInputAll();
	mode = 0;
	g_MenuManager.FadeToState( STATE_PROMPT );
}

/*
================
MultiplayerMenu::Connect
================
*/
void MultiplayerMenu::Connect() {
	Q_String nickname, password;
	GetNickname( nickname );
	const Q_EditControl *field = EditOf( this, PASSWORD );
	// A disabled field is treated as no password, even though it may still hold text from the
	// profile.
	if ( field != nullptr && !field->IsDisabled() ) {
		field->GetText( password );
	}
	ClearStatus();
	if ( Q_Control *status = FindControl( STATUS ) ) {
		status->Hide();
	}
	if ( nickname.IsEmpty() ) {
		ShowStatus( TEXT_NO_NICKNAME );
		return;
	}
	const Q_CheckBoxControl *box = dynamic_cast<Q_CheckBoxControl *>( FindControl( NO_PASSWORD ) );
	// An empty password is accepted only when the box says so; with the box unchecked the attempt
	// stops before the adapter is touched.
	if ( password.IsEmpty() && box != nullptr && !box->IsChecked() ) {
		ShowStatus( TEXT_NO_PASSWORD );
		return;
	}
	if ( !InternetService::ResetState() ) {
		// no matchmaking kit in this build: the service cannot be reached
		ShowStatus( TEXT_CONNECT_FAILED );
		return;
	}
	std::fesetround( FE_TOWARDZERO );
	MatchmakingAdapter *adapter = InternetService::GetAdapter();
	// Clearing first keeps a second attempt from registering this screen twice and receiving each
	// event double. The adapter cannot be null here, because ResetState has just obtained it.
	adapter->ClearListeners();
	adapter->AddStatusListener( OnLoginEvent, this );
	EnableConnect( false );
	ShowStatus( TEXT_CONNECTING );
	// The button, the status line and this flag are set before the call below, because
	// RetryNickname can report -7 before it returns. Set afterwards, they would overwrite that
	// failure and leave the screen waiting with Connect disabled.
	loggingIn = true;
	if ( retry ) {
		InternetService::RetryNickname( nickname );
	} else {
		InternetService::Login( nickname, password );
	}
}

/*
================
MultiplayerMenu::OnLoginEvent
================
*/
void MultiplayerMenu::OnLoginEvent( int32_t event, int32_t detail, void *user ) {
	MultiplayerMenu *self = static_cast<MultiplayerMenu *>( user );
	if ( self == nullptr ) {
		return;
	}
	const auto fail = [self]( int32_t textId ) {
		self->ShowStatus( textId );
		InternetService::Disconnect();
		self->EnableConnect( true );
		self->loggingIn = false;
	};
	switch ( event ) {
		case 0:
		case 1:
			// The login stays alive here: the button comes back, and the next Connect takes the
			// RetryNickname path with the corrected name. The flag then holds until the screen is
			// initialised again.
			self->retry = true;
			self->ShowStatus( event == 0 ? TEXT_NICK_INVALID : TEXT_NICK_TAKEN );
			self->EnableConnect( true );
			break;
		case 2: InternetService::ContinueNickname(); break;
		case 3:
			self->loggingIn = false;
			g_IsInternetGame = true;
			// A group room already joined leads to the stay-or-leave prompt; otherwise the lobby
			// opens directly.
			if ( InternetService::HasEnteredGroupRoom() ) {
				self->GoToRoomPrompt();
			} else {
				self->GoToLobby();
			}
			break;
		// The nickname is read from the field again at this point, so the connect uses what the
		// field holds when the event arrives.
		case 6: {
			Q_String nickname;
			self->GetNickname( nickname );
			const Q_String key = InternetService::GetGameKey();
			InternetService::Connect( InternetService::GAME_NAME, nickname, key.GetNarrow() );
			break;
		}
		case -7: fail( TEXT_CONNECT_FAILED ); break;
		case -6: fail( TEXT_NO_ACCOUNTS ); break;
		// Here detail is the service's reason code, turned into a text id that may be -1.
		case -5: fail( InternetService::ReasonText( TEXT_REASONS, detail ) ); break;
		case -2: fail( TEXT_LOST ); break;
		default: break;
	}
}

// ---- the stay-or-leave prompt ----

void MultiplayerPrompt::OnInit() {
	UiWindow::OnInit();
	g_MenuManager.FadeInScreen();
	// Drops the login listener, so late status events no longer reach the multiplayer menu behind
	// this prompt.
	InternetService::ClearListeners();
}

void MultiplayerPrompt::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( code != NOTIFY_BUTTON_CLICKED || control == nullptr ) {
		return;
	}
	if ( control->GetId() == LOBBY ) {
		g_MultiplayerBar.internetMode = true;
		g_MenuManager.FadeToState( STATE_BAR );
	} else if ( control->GetId() == LEAVE ) {
		InternetService::LeaveMultiplayer();
	}
}

// Escape has the same effect as the leave button.
bool MultiplayerPrompt::OnEscapeKey( uint32_t modifiers ) {
	UiWindow::OnEscapeKey( modifiers );
	InternetService::LeaveMultiplayer();
	return true;
}
