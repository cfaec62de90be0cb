/*
 * Runs the dialogs that open over the multiplayer screens while a game is being joined. The
 * password dialog stores its text in the shared game set-up and then either asks the internet
 * service for the room or goes back through the LAN browser, which opens the connecting dialog.
 * The connecting dialog listens to the session through a status callback that only sets flags and
 * texts; its Update acts on them later. Steps that must wait for a screen or a fade are queued on
 * the menu manager as plain functions, which is why they reach the dialogs through the globals.
 * The message dialog shows one text and then runs a continuation.
 */
#include "menus/LanDialogs.h"

#include "app/GameClock.h"
#include "app/GameOptions.h"
#include "app/GameSetup.h"
#include "menus/InternetLobby.h"
#include "menus/LanGameBrowser.h"
#include "menus/MenuHelpers.h"
#include "menus/MenuManager.h"
#include "menus/MultiplayerMenu.h"
#include "net/NetworkSession.h"
#include "ui/Q_EditControl.h"
#include "ui/Q_TextControl.h"

ConnectingDialog		 g_ConnectingDialog;
PasswordDialog			 g_PasswordDialog;
MultiplayerMessageDialog g_MultiplayerMessageDialog;

namespace {

constexpr int32_t STATE_STAGING_ROOM = 36;
constexpr int32_t BROWSER_STATE = 31;

uint32_t GameClockNow() { return g_GameClock.GetGameTime(); }

void Animate( UiWindow *w, int32_t id, bool on ) {
	if ( Q_Control *c = w->FindControl( id ) ) {
		on ? c->Show() : c->Hide();
	}
}

void SetText( UiWindow *w, int32_t id, uint32_t textId ) {
	if ( Q_TextControl *c = dynamic_cast<Q_TextControl *>( w->FindControl( id ) ) ) {
		Q_String text;
		MenuHelpers::GetScreenText( text, static_cast<int32_t>( textId ), *w );
		c->SetText( text );
	}
}

// Queued to run once the fade has finished, so the busy animations keep moving while the dialog is
// still visible.
void StopConnectingAnimations() {
	Animate( &g_ConnectingDialog, ConnectingDialog::BUSY_A, false );
	Animate( &g_ConnectingDialog, ConnectingDialog::BUSY_B, false );
}

// The second half of a LAN Confirm. It leaves the password state before the browser enters the
// connecting state, and gives back the input that Confirm disabled.
void LeaveAndConnect() {
	g_MenuManager.LeaveState();
	g_MenuManager.EnableInputAll();
	g_LanGameBrowser.ConnectToSelectedGame();
}

} // namespace

uint32_t ( *ConnectingDialog::now )() = GameClockNow;

// ---- connecting ----

void ConnectingDialog::OnInit() {
	UiWindow::OnInit();
	Animate( this, BUSY_A, true );
	Animate( this, BUSY_B, true );
	g_GameOptions.gameType = GAME_KIND_LAN;
	// The flag is used up here, so only this entry counts as a command line start and a later join
	// is an ordinary LAN game.
	if ( g_MenuManager.commandLineMultiplayer ) {
		g_MenuManager.commandLineMultiplayer = false;
		g_GameOptions.gameType = GAME_KIND_COMMAND_LINE;
	}
	g_NetworkSession.SetStatusCallback( OnSessionEvent, this );
	if ( g_NetworkSession.GetMode() != 2 ) {
		g_NetworkSession.SetMode( 2, false );
	}
	g_NetworkSession.Connect();
	done = false;
	cancelled = false;
	accepted = false;
	if ( Q_Control *b = FindControl( BUTTON ) ) {
		b->Enable();
	}
	SetText( this, BUTTON, TEXT_CANCEL );
	SetText( this, STATUS, TEXT_CONNECTING );
	entryTime = now();
}

void ConnectingDialog::OnSessionEvent( int32_t event, uint32_t value, void *user ) {
	ConnectingDialog *self = static_cast<ConnectingDialog *>( user );
	if ( self == nullptr ) {
		return;
	}
	// Acceptance is only noted here; the screen change is left to Update, which also checks the
	// minimum display time.
	if ( event == NetworkSession::STATUS_JOINED ) {
		self->accepted = true;
	} else if ( event == NetworkSession::STATUS_FAILED ) {
		// On a failure the value is the id of the text to show. The button keeps its id, so OK
		// runs the same Cancel path.
		SetText( self, STATUS, value );
		SetText( self, BUTTON, TEXT_OK );
	}
}

void ConnectingDialog::Update( uint32_t time ) {
	UiWindow::Update( time );
	// The wait counts from the opening of the dialog, not from the acceptance: accepted after 300
	// ms it goes on once more than 2000 ms have passed, accepted after 5000 ms it goes on at the
	// next update. The unsigned difference stays right when the clock wraps.
	if ( !accepted || done || cancelled || now() - entryTime <= ACCEPT_WAIT_MS ) {
		return;
	}
	if ( Q_Control *b = FindControl( BUTTON ) ) {
		b->Disable();
	}
	SetTimelinePosition( 0.0f );
	SkipToNextEvent();
	SkipToNextEvent();
	SkipToNextEvent();
	StartTimeline();
	g_MenuManager.QueueCall( OnJoinAccepted, MenuManager::IsCurrentScreenIdle, 3 );
	// Keeps Update from queueing the call again and makes Cancel do nothing from here on.
	done = true;
}

void ConnectingDialog::OnJoinAccepted() {
	// Stops the browser from rebuilding its list behind the fade.
	g_LanGameBrowser.SetJoined( true );
	g_NetworkSession.SetStatusCallback( nullptr, nullptr );
	g_ConnectingDialog.done = true;
	g_MenuManager.FadeToState( STATE_STAGING_ROOM );
	MenuActionData leave;
	leave.guard = MenuManager::IsFadeFinished;
	g_MenuManager.QueueAction( 4, leave, 3 );
	g_MenuManager.QueueCall( StopConnectingAnimations, MenuManager::IsFadeFinished, 3 );
}

// Also serves as OK after a refusal. Clearing the browser's connecting flag lets it refresh its
// list and accept another join.
void ConnectingDialog::Cancel() {
	if ( done ) {
		return;
	}
	cancelled = true;
	g_MenuManager.CloseCurrentScreen();
	g_MenuManager.QueueCall( StopConnectingAnimations, MenuManager::IsFadeFinished, 3 );
	g_LanGameBrowser.SetConnecting( false );
	g_NetworkSession.SetMode( 2, true );
	g_NetworkSession.SetStatusCallback( nullptr, nullptr );
}

void ConnectingDialog::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( code == NOTIFY_BUTTON_CLICKED && control != nullptr && control->GetId() == BUTTON && !control->IsDisabled() ) {
		Cancel();
	}
}

// ---- password ----

void PasswordDialog::OnInit() {
	UiWindow::OnInit();
	Animate( this, ANIMATION, true );
	StartTimeline();
	if ( Q_Control *field = FindControl( FIELD ) ) {
		SetFocus( field );
	}
}

void PasswordDialog::Confirm() {
	Q_String text;
	if ( const Q_EditControl *field = dynamic_cast<Q_EditControl *>( FindControl( FIELD ) ) ) {
		field->GetText( text );
	}
	// A text of 40 characters keeps its first 31; one of exactly 31 is left as it is.
	if ( text.GetLength() > static_cast<uint32_t>( MAX_LENGTH ) ) {
		text.Mid( 0, MAX_LENGTH );
	}
	g_GameSetup.sessionPassword = text;
	// Set whatever the field held, so an empty text also counts as an answer.
	g_GameSetup.passwordSet = 1;
	if ( g_IsInternetGame ) {
		// the password goes with the service's join; the lobby hears the outcome
		if ( const InternetGameEntry *game = g_InternetLobby.GetSelectedGame() ) {
			// Without a remembered game nothing is asked of the service, but the dialog still
			// closes.
			InternetService::JoinGameRoom( text, game->server );
		}
		Animate( this, ANIMATION, false );
		g_MenuManager.CloseCurrentScreen();
		return;
	}
	Animate( this, ANIMATION, false );
	StartTimeline();
	g_MenuManager.QueueCall( LeaveAndConnect, MenuManager::IsCurrentScreenIdle, 3 );
	// Input stays off while the closing timeline plays, so a second click can't queue the
	// connection twice. LeaveAndConnect turns it on again.
	g_MenuManager.DisableInputAll();
}

void PasswordDialog::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( code != NOTIFY_BUTTON_CLICKED || control == nullptr ) {
		return;
	}
	if ( control->GetId() == OK ) {
		Confirm();
	} else if ( control->GetId() == CANCEL ) {
		Animate( this, ANIMATION, false );
		g_MenuManager.CloseCurrentScreen();
	}
}

// ---- message ----

void MultiplayerMessageDialog::SetMessage( int32_t textId ) {
	// Cleared first, so without a browser screen the message is empty instead of the previous one.
	message.Clear();
	if ( UiWindow *browser = g_MenuManager.GetScreen( BROWSER_STATE ) ) {
		MenuHelpers::GetScreenText( message, textId, *browser );
	}
}

void MultiplayerMessageDialog::OnInit() {
	UiWindow::OnInit();
	SetMessage( g_MenuManager.GetMultiplayerMessageText() );
	if ( Q_TextControl *c = dynamic_cast<Q_TextControl *>( FindControl( MESSAGE ) ) ) {
		c->SetText( message );
	}
	Animate( this, ANIMATION, true );
}

void MultiplayerMessageDialog::Close() {
	g_MenuManager.CloseCurrentScreen();
	Animate( this, ANIMATION, false );
	// Runs last, after the close has been requested, so a screen change made by the continuation
	// follows it. It may be null.
	if ( MenuFunction continuation = g_MenuManager.GetMultiplayerMessageContinuation() ) {
		continuation();
	}
}

void MultiplayerMessageDialog::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( code == NOTIFY_BUTTON_CLICKED && control != nullptr && control->GetId() == OK ) {
		Close();
	}
}
