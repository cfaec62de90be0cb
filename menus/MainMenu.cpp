/*
 * Drives the main menu, its exit question and the dialogs that confirm a choice or name a profile.
 * Menu choices that need a profile are queued as timing-0 actions: they run at once when a profile
 * exists, else they wait until the new-profile dialog has made one. The dialogs share that queue,
 * so accepting runs what is pending and cancelling must discard it. Control pointers are looked up
 * when a window is created and dropped when it unloads, and may be null if the layout lacks the
 * control.
 */
#include "menus/MainMenu.h"

#include "base/Q_File.h"
#include "hud/GameInterface.h"
#include "menus/MenuLists.h"
#include "menus/MenuManager.h"
#include "persist/PlayerProfile.h"
#include "persist/ProfileManager.h"
#include "ui/Q_ComboControl.h"
#include "ui/Q_EditControl.h"
#include "ui/Q_TextControl.h"
#include "ui/WindowManager.h"

MainMenu		  g_MainMenu;
ExitConfirmDialog g_ExitConfirmDialog;
ConfirmDialog	  g_ConfirmDialog;
NameEntryDialog	  g_NameEntryDialog;
NewProfileDialog  g_NewProfileDialog;

// Static, so the offer made on entering the menu comes at most once per run, however often the
// menu is entered.
bool MainMenu::s_ProfileDialogOffered = false;

namespace {

constexpr int32_t EVENT_ACTIVATED = 0;
constexpr int32_t EVENT_COMBO_CLOSED = 29;
constexpr int32_t STATE_LOAD_GAME = 8;
constexpr int32_t STATE_OPTIONS = 13;
constexpr int32_t STATE_MULTIPLAYER = 29;
constexpr int32_t STATE_NAME_ENTRY = 25;
constexpr int32_t STATE_NEW_PROFILE = 27;
constexpr int32_t STATE_EXIT = 57;
constexpr int32_t QUEUED_TIMING = 3;

// Button, then its two highlight images, per group 1 to 5.
constexpr int32_t GROUP_CONTROLS[MainMenu::GROUPS][3] = {
	{ MainMenu::SINGLE_PLAYER, 248, 249 },
	{ MainMenu::LOAD_GAME, 233, 236 },
	{ MainMenu::MULTIPLAYER, 250, 251 },
	{ MainMenu::OPTIONS, 252, 253 },
	{ MainMenu::QUIT, 254, 255 },
};

// Null when the control is missing or its type number differs; the caller must pass the number
// that belongs to T, as the cast relies on it.
template <class T>
T *FindTyped( const UiWindow &w, int32_t id, int32_t type ) {
	Q_Control *c = w.FindControl( id );
	return c != nullptr && c->GetControlType() == type ? static_cast<T *>( c ) : nullptr;
}

bool Activated( int32_t code, Q_Control *control, int32_t id ) {
	return code == EVENT_ACTIVATED && control != nullptr && control->GetId() == id;
}

// Used before fades that wait on IsCurrentScreenPastHalf, so that the wait begins with the
// timeline at its start.
void RestartTimeline( UiWindow &w ) {
	w.RewindTimeline();
	w.StartTimeline();
}

// A plain function, so that it can be handed over as a message callback.
void PopTopWindow() { g_GameInterface.PopScreen(); }

void OpenNewProfileDialog() { g_MenuManager.EnterState( STATE_NEW_PROFILE ); }

void ChooseSinglePlayer() { g_MenuManager.ChangeStateAnimated( MenuManager::STATE_SINGLE_PLAYER ); }
void ChooseMultiplayer() { g_MenuManager.ChangeStateAnimated( STATE_MULTIPLAYER ); }
void ChooseOptions() {
	RestartTimeline( g_MainMenu );
	g_MenuManager.QueueFadeToState( STATE_OPTIONS, MenuManager::IsCurrentScreenPastHalf, QUEUED_TIMING );
}
void ChooseLoadGame() {
	RestartTimeline( g_MainMenu );
	g_MenuManager.QueueFadeToState( STATE_LOAD_GAME, MenuManager::IsCurrentScreenPastHalf, QUEUED_TIMING );
}

// The action that called this came off the pending actions, so it is queued again: the name dialog
// stays open, and the next OK or Return tries the new text.
void ReportAndRetry( int32_t textId ) {
	g_GameInterface.ShowMessage( textId, PopTopWindow, false, false );
	g_MenuManager.QueueCall( MainMenu::CreateProfileFromNameEntry, nullptr, 0 );
}

// A new profile with both names, marked changed, made current and written; false when its file could not be written
// (it stays made and marked, and a later save writes it).
bool MakeProfile( const Q_String &name ) {
	PlayerProfile *p = ProfileManager::CreateProfile();
	// Without a profile there is nothing to write. Returning true keeps the not-written message
	// for a failed write.
	if ( p == nullptr ) {
		return true;
	}
	p->names.name.Assign( name );
	p->names.displayName.Assign( name );
	// Names and mark are set first: the profile is made current by its name, and the save is for
	// changed profiles.
	p->changed = true;
	ProfileManager::SetCurrentProfile( p->names.name );
	return ProfileManager::SaveChangedProfiles();
}

// The player learns that the profile made is not on disk (a folder that cannot be written, a full disk), once the
// dialog that made it has gone (its close takes the top window).
void ShowUnwrittenProfile() { g_GameInterface.ShowMessage( MainMenu::PROFILE_NOT_WRITTEN, PopTopWindow, false, false ); }
// Both dialogs are tested because either one can have made the profile.
bool AreProfileDialogsGone() {
	return !WindowManager::IsWindowOpen( &g_NewProfileDialog ) && !WindowManager::IsWindowOpen( &g_NameEntryDialog );
}
void ReportUnwrittenProfile( bool written ) {
	if ( !written ) {
		g_MenuManager.QueueCall( ShowUnwrittenProfile, AreProfileDialogsGone, QUEUED_TIMING );
	}
}

} // namespace

// Discarding matters as much as closing: an action left in the queue would run when a later dialog
// accepts.
void CancelMenuDialog() {
	g_MenuManager.DiscardPendingActions();
	g_MenuManager.CloseCurrentScreen();
}

// ---- main menu ----

bool MainMenu::Create( int32_t layout ) {
	// Cleared before the base call, so a failed create leaves no pointers here from an earlier
	// window.
	profileList = nullptr;
	newButton = deleteButton = nullptr;
	if ( !UiWindow::Create( layout ) ) {
		return false;
	}
	profileList = FindTyped<Q_ComboControl>( *this, PROFILE_LIST, 6 );
	newButton = FindControl( NEW_PROFILE );
	deleteButton = FindControl( DELETE_PROFILE );
	for ( int32_t g = 0; g < GROUPS; g++ ) {
		buttons[g] = FindControl( GROUP_CONTROLS[g][0] );
		images[g][0] = FindControl( GROUP_CONTROLS[g][1] );
		images[g][1] = FindControl( GROUP_CONTROLS[g][2] );
	}
	if ( Q_TextControl *text = FindTyped<Q_TextControl>( *this, FIXED_TEXT, 2 ) ) {
		text->SetTextId( FIXED_TEXT_ID );
	}
	return true;
}

// The pointers refer to the window's controls, so they are dropped before the base class unloads
// it.
void MainMenu::Unload() {
	profileList = nullptr;
	newButton = deleteButton = nullptr;
	for ( int32_t g = 0; g < GROUPS; g++ ) {
		buttons[g] = images[g][0] = images[g][1] = nullptr;
	}
	UiWindow::Unload();
}

// Groups count from 1 and the arrays from 0: group 1 gives buttons[0], group 5 gives buttons[4],
// and 0 or 6 gives null.
Q_Control *MainMenu::GetGroupButton( int32_t group ) const {
	return group >= 1 && group <= GROUPS ? buttons[group - 1] : nullptr;
}

// Hides the images of all groups, then shows the pair of the new one. Going from group 1 to 4 ends
// with only images 252 and 253 shown; a number outside 1 to 5 leaves none. Repeating the current
// group does nothing, which keeps mouse moves cheap.
void MainMenu::HighlightGroup( int32_t group ) {
	if ( group == highlighted ) {
		return;
	}
	highlighted = group;
	for ( auto &pair : images ) {
		for ( Q_Control *image : pair ) {
			if ( image != nullptr ) {
				image->Hide();
			}
		}
	}
	if ( group >= 1 && group <= GROUPS ) {
		for ( Q_Control *image : images[group - 1] ) {
			if ( image != nullptr ) {
				image->Show();
			}
		}
	}
}

// Call after the number of profiles changes: it refills the combo and allows Delete only while a
// profile exists.
void MainMenu::RefreshProfiles() {
	MenuLists::FillProfileList( profileList );
	if ( deleteButton != nullptr ) {
		if ( ProfileManager::GetProfileCount() > 0 ) {
			deleteButton->Enable();
		} else {
			deleteButton->Disable();
		}
	}
}

void MainMenu::OnInit() {
	// No group has the number -1, so the next call cannot return early and the images are set
	// afresh even if group 1 was highlighted before.
	highlighted = -1;
	HighlightGroup( 1 );
	for ( int32_t g : { 3 } ) { // multiplayer
		for ( Q_Control *c : { buttons[g - 1], images[g - 1][0], images[g - 1][1] } ) {
			if ( c != nullptr ) {
				c->Disable();
			}
		}
	}
	// The way back from the single player screen has no fade-in, just as the way there uses an
	// animated change instead of a fade.
	if ( g_MenuManager.GetPreviousState() != MenuManager::STATE_SINGLE_PLAYER ) {
		g_MenuManager.FadeInScreen();
	}
	if ( ProfileManager::GetProfileCount() == 0 && !s_ProfileDialogOffered ) {
		// in the next menu frame: this runs inside state 5's entry, which makes 5 current when it returns
		g_MenuManager.QueueCall( OpenNewProfileDialog, nullptr, 2 );
	}
	// Set even when profiles existed, so deleting the last one later does not bring the dialog up
	// on entry; RunWithProfile asks for a profile then.
	s_ProfileDialogOffered = true;
	RefreshProfiles();
}

// Disabled buttons are passed over, so the multiplayer group turned off in OnInit is not
// highlighted by the mouse. Away from the buttons, the last highlight stays.
void MainMenu::OnMouseMove( float x, float y, uint32_t modifiers ) {
	UiWindow::OnMouseMove( x, y, modifiers );
	for ( int32_t g = 1; g <= GROUPS; g++ ) {
		Q_Control *b = buttons[g - 1];
		if ( b != nullptr && !b->IsDisabled() && b->HitTest( x, y ) ) {
			HighlightGroup( g );
			return;
		}
	}
}

// The choice is queued before the test so that both paths share it. With a profile it runs
// immediately; without one it stays pending while the new-profile dialog is open, and that
// dialog's CreateProfile runs it.
void MainMenu::RunWithProfile( void ( *choice )() ) {
	g_MenuManager.QueueCall( choice, nullptr, 0 );
	if ( ProfileManager::GetProfileCount() > 0 ) {
		g_MenuManager.RunActions( 0 );
	} else {
		g_MenuManager.EnterState( STATE_NEW_PROFILE );
	}
}

void MainMenu::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( control == nullptr ) {
		return;
	}
	// Closing the combo makes its selected profile current. No selection or an empty text leaves
	// the current profile alone.
	if ( code == EVENT_COMBO_CLOSED && control->GetId() == PROFILE_LIST && profileList != nullptr ) {
		Q_String name;
		if ( profileList->GetSelection() >= 0 && profileList->GetSelectedText( name ) && !name.IsEmpty() ) {
			ProfileManager::SetCurrentProfile( name );
		}
		return;
	}
	if ( code != EVENT_ACTIVATED ) {
		return;
	}
	switch ( control->GetId() ) {
		case SINGLE_PLAYER: RunWithProfile( ChooseSinglePlayer ); break;
		case LOAD_GAME: RunWithProfile( ChooseLoadGame ); break;
		case MULTIPLAYER: RunWithProfile( ChooseMultiplayer ); break;
		case OPTIONS: RunWithProfile( ChooseOptions ); break;
		// Quitting needs no profile, so it skips RunWithProfile and queues its fade directly.
		case QUIT:
			RestartTimeline( *this );
			g_MenuManager.QueueFadeToState( MenuManager::STATE_EXIT_CONFIRM, MenuManager::IsCurrentScreenPastHalf, QUEUED_TIMING );
			break;
		case DELETE_PROFILE: g_GameInterface.ShowQuestion( DELETE_QUESTION, DeleteSelectedProfile, PopTopWindow, false, false ); break;
		case NEW_PROFILE:
			// Everything is queued before the dialog is entered. The creation waits at timing 0
			// until the dialog's OK or Return runs it, or Cancel discards it.
			g_MenuManager.QueueRestartTimeline( STATE_NAME_ENTRY, 2 );
			g_MenuManager.QueueCall( CreateProfileFromNameEntry, nullptr, 0 );
			g_MenuManager.EnterState( STATE_NAME_ENTRY );
			break;
		default: break;
	}
}

bool MainMenu::OnEscapeKey( uint32_t modifiers ) {
	// The base class's answer is kept for the return value; the fade starts either way.
	const bool taken = UiWindow::OnEscapeKey( modifiers );
	g_MenuManager.FadeToState( MenuManager::STATE_EXIT_CONFIRM );
	return taken;
}

/*
================
MainMenu::CreateProfileFromNameEntry

A name that only differs in case from a profile's would share its file: it counts as taken.
================
*/
void MainMenu::CreateProfileFromNameEntry() {
	// Runs as the pending action of the name dialog, which does not close itself. On success this
	// closes it; a refused name leaves it open for another try.
	Q_String name;
	g_NameEntryDialog.GetName( name );
	if ( ProfileManager::FindProfile( name ) != nullptr ) {
		ReportAndRetry( NAME_TAKEN );
		return;
	}
	if ( !ProfileManager::IsValidProfileName( name ) ) {
		ReportAndRetry( BAD_NAME );
		return;
	}
	const bool written = MakeProfile( name );
	g_MainMenu.RefreshProfiles();
	g_MenuManager.CloseCurrentScreen();
	// Reported last: the message is queued and waits until the name dialog is gone.
	ReportUnwrittenProfile( written );
}

void MainMenu::DeleteSelectedProfile() {
	Q_ComboControl *list = g_MainMenu.profileList;
	const int32_t	row = list != nullptr ? list->GetSelection() : -1;
	if ( row < 0 ) {
		return;
	}
	Q_String	  shown;
	// The call fills in the text for the combo's head and returns the row to select next.
	const int32_t next = MenuLists::DeleteProfileRow( list, row, shown );
	list->SetSelection( next );
	list->SetHeadText( shown );
	if ( g_MainMenu.deleteButton != nullptr ) {
		if ( ProfileManager::GetProfileCount() > 0 ) {
			g_MainMenu.deleteButton->Enable();
		} else {
			g_MainMenu.deleteButton->Disable();
		}
	}
	// The question's accept callback closes the question itself; PopTopWindow serves only the
	// other answer.
	g_GameInterface.PopScreen();
}

// ---- exit confirmation ----

bool ExitConfirmDialog::Create( int32_t layout ) { return UiWindow::Create( layout ); }

void ExitConfirmDialog::OnInit() { g_MenuManager.FadeInScreen(); }

void ExitConfirmDialog::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( Activated( code, control, CONFIRM ) ) {
		g_MenuManager.FadeToState( STATE_EXIT );
	} else if ( Activated( code, control, BACK ) ) {
		g_MenuManager.FadeToState( MenuManager::STATE_MAIN_MENU );
	}
}

// Escape does the same as the confirm button here, whereas in the other dialogs it cancels. Escape
// in the main menu and again here therefore leads to the exit state.
bool ExitConfirmDialog::OnEscapeKey( uint32_t modifiers ) {
	const bool taken = UiWindow::OnEscapeKey( modifiers );
	g_MenuManager.FadeToState( STATE_EXIT );
	return taken;
}

// ---- dialogs ----

void ConfirmDialog::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( Activated( code, control, YES ) ) {
		// Pending actions run before the screen closes; No and Escape discard them instead.
		g_MenuManager.RunActions( 0 );
		g_MenuManager.CloseCurrentScreen();
	} else if ( Activated( code, control, NO ) ) {
		CancelMenuDialog();
	}
}

bool ConfirmDialog::OnEscapeKey( uint32_t modifiers ) {
	const bool taken = UiWindow::OnEscapeKey( modifiers );
	CancelMenuDialog();
	return taken;
}

bool NameEntryDialog::Create( int32_t layout ) {
	edit = nullptr;
	if ( !UiWindow::Create( layout ) ) {
		return false;
	}
	edit = FindTyped<Q_EditControl>( *this, EDIT, 3 );
	return true;
}

void NameEntryDialog::Unload() {
	edit = nullptr;
	UiWindow::Unload();
}

// The window is reused, so the text of the last entry is cleared, and focus lets typing start at
// once.
void NameEntryDialog::OnInit() {
	if ( edit != nullptr ) {
		edit->Clear();
		SetFocus( edit );
	}
}

// The output is cleared first, so a missing edit control gives an empty name and not the caller's
// old text.
void NameEntryDialog::GetName( Q_String &out ) const {
	out.Clear();
	if ( edit != nullptr ) {
		edit->GetText( out );
	}
}

void NameEntryDialog::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( Activated( code, control, OK ) ) {
		// An empty name is ignored and the action stays pending. Closing is left to the action,
		// which knows whether the name was accepted.
		if ( edit != nullptr && !edit->GetText().empty() ) {
			g_MenuManager.RunActions( 0 );
		}
	} else if ( Activated( code, control, CANCEL ) ) {
		CancelMenuDialog();
	}
}

// Works like OK, but only while the edit has the focus.
bool NameEntryDialog::OnReturnKey( uint32_t modifiers ) {
	const bool taken = UiWindow::OnReturnKey( modifiers );
	if ( edit != nullptr && edit->HasFocus() && !edit->GetText().empty() ) {
		g_MenuManager.RunActions( 0 );
	}
	return taken;
}

bool NameEntryDialog::OnEscapeKey( uint32_t modifiers ) {
	const bool taken = UiWindow::OnEscapeKey( modifiers );
	CancelMenuDialog();
	return taken;
}

bool NewProfileDialog::Create( int32_t layout ) {
	edit = nullptr;
	if ( !UiWindow::Create( layout ) ) {
		return false;
	}
	edit = FindTyped<Q_EditControl>( *this, EDIT, 3 );
	return true;
}

void NewProfileDialog::Unload() {
	edit = nullptr;
	UiWindow::Unload();
}

void NewProfileDialog::OnInit() {
	if ( edit != nullptr ) {
		edit->Clear();
		SetFocus( edit );
	}
}

// No test for empty text is needed before this call, since CreateProfile checks the name itself
// and reports a bad one.
void NewProfileDialog::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( Activated( code, control, OK ) ) {
		CreateProfile();
	}
}

bool NewProfileDialog::OnReturnKey( uint32_t modifiers ) {
	const bool taken = UiWindow::OnReturnKey( modifiers );
	if ( edit != nullptr && edit->HasFocus() ) {
		CreateProfile();
	}
	return taken;
}

/*
================
NewProfileDialog::CreateProfile

The profile manager finds names regardless of case, and one file serves each such name: a name equal to a
profile's goes on without creating; one that differs only in case is refused with the taken-name message.
================
*/
void NewProfileDialog::CreateProfile() {
	Q_String name;
	if ( edit != nullptr ) {
		edit->GetText( name );
	}
	// Both refusals return before the pending actions run, so the player's choice keeps waiting
	// while the name is corrected.
	if ( !ProfileManager::IsValidProfileName( name ) ) {
		g_GameInterface.ShowMessage( MainMenu::BAD_NAME, PopTopWindow, false, false );
		return;
	}
	PlayerProfile *existing = ProfileManager::FindProfile( name );
	// The lookup ignores case and Equals does not: with a profile Kim, typing Kim goes on with it,
	// while KIM is found but refused.
	if ( existing != nullptr && !existing->names.name.Equals( name ) ) {
		g_GameInterface.ShowMessage( MainMenu::NAME_TAKEN, PopTopWindow, false, false );
		return;
	}
	// Stays true for an existing profile, where nothing is written and nothing needs reporting.
	bool written = true;
	if ( existing == nullptr ) {
		written = MakeProfile( name );
		g_MainMenu.RefreshProfiles();
	}
	// Runs the menu choice that RunWithProfile left pending, now that a profile exists.
	g_MenuManager.RunActions( 0 );
	g_MenuManager.CloseCurrentScreen();
	ReportUnwrittenProfile( written );
}
