/*
 * Runs the saved-game list of the front end and the question asked before a save is deleted.
 * Choosing a profile fills both the table and the listing behind it, and a table row is then used
 * as an index into that listing, so the two must change together. A load is split in two: the
 * chosen path is stored and a fade started, and a queued call opens the file later. A delete is
 * queued as an action that the question screen either runs or discards.
 */
#include "menus/LoadGameScreen.h"

#include "hud/GameInterface.h"
#include "hud/ScreenFader.h"
#include "menus/InGameScreens.h"
#include "menus/MenuLists.h"
#include "menus/MenuManager.h"
#include "persist/ProfileManager.h"
#include "ui/Q_ComboControl.h"
#include "ui/Q_ListControl.h"
#include "ui/WindowManager.h"

LoadGameScreen	  g_LoadGameScreen;
LoadConfirmDialog g_LoadConfirmDialog;
// Carries the path across the fade, since the queued call takes no arguments.
Q_PathString	  g_PendingLoadPath;

namespace {

constexpr uint32_t OPAQUE_BLACK = 0xFF000000u;
constexpr float	   COLUMN_WIDTHS[3] = { 0.52941f, 0.16628534f, 0.08699703f };

// The type is tested before the cast, so a missing control or one of another type gives null.
// Callers use type 4 for the table and type 6 for the profile combo.
Q_ListControl *ListOf( const UiWindow *w, int32_t id, int32_t type ) {
	Q_Control *c = w->FindControl( id );
	return c != nullptr && c->GetControlType() == type ? static_cast<Q_ListControl *>( c ) : nullptr;
}

int32_t SelectedRow( const UiWindow *w ) {
	const Q_ListControl *table = ListOf( w, LoadGameScreen::TABLE, 4 );
	return table != nullptr ? table->GetSelection() : -1;
}

} // namespace

// The profile last used is preselected only if a row matches it in length and text. Without a
// match no profile is shown here.
void LoadGameScreen::OnInit() {
	g_MenuManager.FadeInScreen();
	Q_ListControl *profiles = ListOf( this, PROFILES, 6 );
	MenuLists::FillProfileList( profiles );
	const Q_String &last = ProfileManager::GetLastProfileName();
	for ( uint32_t i = 0; profiles != nullptr && i < profiles->GetItemCount(); i++ ) {
		Q_String text;
		if ( profiles->GetItemText( static_cast<int32_t>( i ), text ) && text.GetLength() == last.GetLength() &&
			 text.Compare( last, true ) == 0 ) {
			ShowProfile( static_cast<int32_t>( i ) );
			break;
		}
	}
}

// A negative row only sets the selection; the table and listing keep their contents. The early
// return also keeps -1 from turning into 4294967295 in the unsigned cast below.
void LoadGameScreen::ShowProfile( int32_t row ) {
	if ( Q_ListControl *profiles = ListOf( this, PROFILES, 6 ) ) {
		profiles->SetSelection( row );
	}
	if ( row < 0 ) {
		return;
	}
	MenuLists::FillSavedGameTable( ListOf( this, TABLE, 4 ), Q_String( "\\Saves\\" ), COLUMN_WIDTHS[0], COLUMN_WIDTHS[1],
								   COLUMN_WIDTHS[2], listing.GetRecords(), listing.GetFoundFiles(), static_cast<uint32_t>( row ) );
}

/*
================
LoadGameScreen::LoadSelected

The row's own record; the file opens after the fade.
================
*/
void LoadGameScreen::LoadSelected() {
	// With no table or no selection the row is -1, and a null record ends the load before anything
	// fades.
	const SavedGameRecord *r = listing.Get( SelectedRow( this ) );
	if ( r == nullptr ) {
		return;
	}
	g_PendingLoadPath.Assign( r->fullPath );
	loadFailed = false;
	g_ScreenFader.FadeToColor( OPAQUE_BLACK, FADE_MS );
	// Input goes off until the queued call has run; its failure path brings the screen back.
	g_MenuManager.DisableInputAll();
	g_MenuManager.QueueCall( OpenPendingSave, MenuManager::IsFadeFinished, 2 );
}

/*
================
LoadGameScreen::OpenPendingSave

The file is opened before the menus go: a save that does not open fades the screen back in with its input, under
a message that says so (its OK closes it).
================
*/
void LoadGameScreen::OpenPendingSave() {
	const Q_String path( g_PendingLoadPath );
	// An unset service counts as a save that did not open.
	const bool	   opened = g_InGameMenuServices.openSavedGame != nullptr && g_InGameMenuServices.openSavedGame( path );
	if ( !opened ) {
		g_LoadGameScreen.loadFailed = true;
		g_MenuManager.FadeInScreen();
		g_GameInterface.ShowMessage(
			MESSAGE_NOT_LOADED, [] { g_GameInterface.PopScreen(); }, false, false );
		return;
	}
	// the load screen and the backdrop, then the menus; the restart ends the menu scene
	g_MenuManager.LeaveAllStates();
	g_MenuManager.LeaveMenus( true );
	g_GameInterface.LeaveFrontEnd();
}

// The row number travels in the action's data, queued before the question appears so that Yes
// finds it waiting.
void LoadGameScreen::AskDelete() {
	const int32_t row = SelectedRow( this );
	if ( listing.Get( row ) == nullptr ) {
		return;
	}
	MenuActionData d;
	d.state = row;
	g_MenuManager.QueueAction( 0, d, 0 );
	g_MenuManager.QueueRestartTimeline( CONFIRM_STATE, 2 );
	g_MenuManager.EnterState( CONFIRM_STATE );
}

/*
================
LoadGameScreen::DeleteRow

The record at the row's position goes with its row, so every row below keeps naming its own file.
================
*/
void LoadGameScreen::DeleteRow( int32_t row ) {
	Q_ListControl *table = ListOf( this, TABLE, 4 );
	// The listing goes first: if it refuses the row, the table keeps it too.
	if ( !listing.DeleteRow( row ) ) {
		return;
	}
	if ( table != nullptr ) {
		table->RemoveItem( row );
		if ( table->GetItemCount() == 0 ) {
			table->SetSelection( -1 );
		}
	}
}

void LoadGameScreen::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( control == nullptr ) {
		return;
	}
	const int32_t id = control->GetId();
	if ( code == NOTIFY_BUTTON_CLICKED ) {
		if ( id == LOAD ) {
			LoadSelected();
		} else if ( id == DELETE ) {
			AskDelete();
		} else if ( id == BACK ) {
			g_MenuManager.FadeToState( MenuManager::STATE_MAIN_MENU );
		}
	} else if ( id == TABLE && ( code == NOTIFY_TABLE_ROW_ACTIVATED || code == NOTIFY_LIST_ITEM_ACTIVATED ) ) {
		LoadSelected();
	} else if ( id == PROFILES && code == NOTIFY_COMBO_CLOSED && control->GetControlType() == 6 ) {
		// The type test above makes this cast valid.
		ShowProfile( static_cast<Q_ComboControl *>( control )->GetSelection() );
	}
}

// A disabled screen declines the key and does not start the fade to the main menu.
bool LoadGameScreen::OnEscapeKey( uint32_t modifiers ) {
	if ( !IsEnabled() ) {
		return false;
	}
	UiWindow::OnEscapeKey( modifiers );
	g_MenuManager.FadeToState( MenuManager::STATE_MAIN_MENU );
	return true;
}

// ---- the delete question ----

void LoadConfirmDialog::OnInit() { StartTimeline(); }

void LoadConfirmDialog::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( code != NOTIFY_BUTTON_CLICKED || control == nullptr ) {
		return;
	}
	if ( control->GetId() == YES ) {
		// The delete runs while the question is still the current screen; closing comes after.
		g_MenuManager.RunActions( 0 );
		g_MenuManager.CloseCurrentScreen();
	} else if ( control->GetId() == NO ) {
		g_MenuManager.DiscardPendingActions();
		g_MenuManager.CloseCurrentScreen();
	}
}

// Escape counts as No, and the key is reported as taken whatever the base class answers.
bool LoadConfirmDialog::OnEscapeKey( uint32_t modifiers ) {
	UiWindow::OnEscapeKey( modifiers );
	g_MenuManager.DiscardPendingActions();
	g_MenuManager.CloseCurrentScreen();
	return true;
}
