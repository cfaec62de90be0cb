/*
 * Copies the working replay into a profile's folder under a typed name, and lists, plays or
 * deletes what is kept there. The dialog and the page both get their folder from ReplayFolderOf,
 * so what one saves the other finds. The browser keeps its listing and its table row for row
 * alike, and a table selection serves directly as an index into the listing. Hooks in
 * g_ReplayServices may be unbound and are tested before each call.
 */
#include "menus/ReplayScreens.h"

#include "base/Q_File.h"
#include "base/Q_PathString.h"
#include "hud/GameInterface.h"
#include "hud/InGameDialogs.h"
#include "menus/InGameScreens.h"
#include "menus/MenuManager.h"
#include "menus/StatsScreens.h"
#include "ui/Q_ComboControl.h"
#include "ui/Q_EditControl.h"
#include "ui/Q_ListControl.h"
#include "ui/WindowManager.h"

ReplayServices	  g_ReplayServices;
SaveReplayDialog  g_SaveReplayDialog;
ReplayBrowserPage g_ReplayBrowserPage;

namespace {

const ReplayServices &Svc() { return g_ReplayServices; }

// Checks the control's type number before the cast, so a layout with a missing or different
// control gives null instead of a bad pointer. The number must match T: callers here pass 3 for
// the edit box, 4 for the list and 6 for the combo box.
template <class T>
T *ControlOf( const UiWindow *w, int32_t id, int32_t type ) {
	Q_Control *c = w->FindControl( id );
	return c != nullptr && c->GetControlType() == type ? static_cast<T *>( c ) : nullptr;
}

void CloseMessage() {
	UiWindow *dialog = g_GameInterface.messageDialog;
	if ( dialog != nullptr && WindowManager::IsWindowStackStarted() && WindowManager::IsWindowOpen( dialog ) ) {
		WindowManager::RemoveWindow( dialog );
	}
}

// ShowQuestion takes a plain function, so the page is reached through its global. The selection is
// read again at this moment, not when the question was asked.
void DeleteYes() {
	CloseMessage();
	g_ReplayBrowserPage.DeleteSelected();
}

// Side 1 stands in when the game interface has no side to give.
int32_t LocalSide() {
	return g_GameInterfaceServices.getLocalSide != nullptr ? g_GameInterfaceServices.getLocalSide() : 1;
}

} // namespace

bool IsSafeReplayName( const Q_String &name ) {
	if ( name.IsEmpty() || name[0] == u'.' ) {
		return false;
	}
	for ( unsigned int i = 0; i < name.GetLength(); i++ ) {
		const char16_t c = name[i];
		if ( c < 0x20 || c == 0x7F ) {
			return false;
		}
		switch ( c ) {
			case u'\\':
			case u'/':
			case u':':
			case u'*':
			case u'?':
			case u'"':
			case u'<':
			case u'>':
			case u'|': return false;
			default: break;
		}
	}
	return true;
}

// The folder must already end in a backslash, as ReplayFolderOf leaves it, since the name is
// appended directly: "duel" becomes folder + "duel.svy", while "duel.svy" stays as typed.
void ReplayTargetPath( const Q_String &folder, const Q_String &name, Q_String &out ) {
	out = folder;
	out.Append( name );
	if ( name.Find( Q_String( ".svy" ), -1, true ) < 0 ) {
		out.Append( Q_String( ".svy" ) );
	}
}

void ReplayFolderOf( const Q_String &profile, Q_String &out ) {
	GetBaseDirectory( out );
	out.EnsureTrailingBackslash();
	out.Append( Q_String( "Replays\\" ) );
	out.Append( profile );
	out.Append( Q_String( "\\" ) );
}

// ---- save-replay dialog ----

void SaveReplayDialog::OnInit() {
	lastMessage = -1;
	ApplyWindowSideStyle( *this, LocalSide() );
	if ( Q_Control *edit = FindControl( NAME ) ) {
		SetFocus( edit );
	}
}

/*
================
SaveReplayDialog::Save

A name that would leave the replay folder is refused (4352) before anything is written; so is a copy that
fails, which would otherwise be reported as saved.
================
*/
bool SaveReplayDialog::Save() {
	Q_String name, profile, folder, target, source;
	if ( Q_EditControl *edit = ControlOf<Q_EditControl>( this, NAME, 3 ) ) {
		edit->GetText( name );
	}
	if ( Svc().getCurrentProfileName != nullptr ) {
		Svc().getCurrentProfileName( profile );
	}
	if ( Svc().getWorkingReplayPath != nullptr ) {
		Svc().getWorkingReplayPath( source );
	}
	ReplayFolderOf( profile, folder );
	ReplayTargetPath( folder, name, target );
	// The copy stands last so that short-circuiting keeps it from running after a failed check. An
	// empty profile is refused because the path would then name no profile's folder.
	if ( !IsSafeReplayName( name ) || profile.IsEmpty() || source.IsEmpty() || !CopyFileTo( source, target ) ) {
		lastMessage = MESSAGE_BAD_NAME;
		g_GameInterface.ShowMessage( MESSAGE_BAD_NAME, CloseMessage, true, false );
		return false;
	}
	// Reached only after a successful copy; a refusal returns earlier and does not leave the
	// dialog's state, so another name can be tried.
	g_MenuManager.LeaveState();
	lastMessage = MESSAGE_SAVED;
	g_GameInterface.ShowMessage( MESSAGE_SAVED, CloseMessage, true, false );
	if ( MenuCommonStats *stats = GetStatsScreen() ) {
		stats->HideSaveReplayButton( true );
	}
	return true;
}

void SaveReplayDialog::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( control == nullptr || code != NOTIFY_BUTTON_CLICKED ) {
		return;
	}
	if ( control->GetId() == CANCEL ) {
		g_MenuManager.LeaveState();
	} else if ( control->GetId() == SAVE ) {
		Save();
	}
}

// ---- replay browser ----

void ReplayBrowserPage::OnInit() {
	listing.Clear();
	const int32_t line = FillProfileDropDown( ControlOf<Q_ComboControl>( this, PROFILES, 6 ) );
	if ( line >= 0 ) {
		ListReplays( line );
	}
}

void ReplayBrowserPage::ListReplays( int32_t line ) {
	Q_ComboControl *profiles = ControlOf<Q_ComboControl>( this, PROFILES, 6 );
	Q_String		profile;
	listing.Clear();
	folder.Clear();
	if ( profiles != nullptr && line >= 0 ) {
		profiles->SetSelection( line );
		profiles->GetItemText( line, profile );
	}
	if ( !profile.IsEmpty() ) {
		ReplayFolderOf( profile, folder );
		listing.List( folder, "svy" );
	}
	// Filled even when no profile was found, so the rows of the previous profile do not stay in
	// the table.
	listing.Fill( ControlOf<Q_ListControl>( this, TABLE, 4 ) );
}

void ReplayBrowserPage::PlaySelected() {
	Q_ListControl		  *table = ControlOf<Q_ListControl>( this, TABLE, 4 );
	const SavedGameRecord *e = listing.Get( table != nullptr ? table->GetSelection() : -1 );
	if ( e == nullptr ) {
		return;
	}
	// Taken before the screens are popped, because e points into this page's listing.
	const Q_String path( e->fullPath );
	g_GameInterface.hudActive = 0;
	g_GameInterface.PopScreen();
	g_GameInterface.PopScreen();
	g_GameInterface.inputEnabled = 0;
	if ( Svc().playReplay != nullptr ) {
		Svc().playReplay( path );
	}
}

// Works on the row selected now. A missing table gives row -1, for which Get returns null, so
// table is valid below the check.
void ReplayBrowserPage::DeleteSelected() {
	Q_ListControl		  *table = ControlOf<Q_ListControl>( this, TABLE, 4 );
	const int32_t		   row = table != nullptr ? table->GetSelection() : -1;
	const SavedGameRecord *e = listing.Get( row );
	if ( e == nullptr ) {
		return;
	}
	// The file goes first, because Remove frees the record that e points to. Listing and table
	// then drop the same row, which keeps later selections pointing at the right file.
	RemoveFile( e->fullPath );
	listing.Remove( row );
	table->RemoveItem( row );
	if ( listing.GetCount() == 0 ) {
		table->SetSelection( -1 );
	}
}

void ReplayBrowserPage::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( control == nullptr ) {
		return;
	}
	const int32_t id = control->GetId();
	if ( id == PROFILES && code == NOTIFY_COMBO_CLOSED ) {
		ListReplays( static_cast<Q_ComboControl *>( control )->GetChosenIndex() );
	} else if ( code == NOTIFY_BUTTON_CLICKED && id == PLAY ) {
		PlaySelected();
	} else if ( code == NOTIFY_BUTTON_CLICKED && id == DELETE ) {
		Q_ListControl *table = ControlOf<Q_ListControl>( this, TABLE, 4 );
		// The question is asked only when the selected row has a record.
		if ( table != nullptr && listing.Get( table->GetSelection() ) != nullptr ) {
			g_GameInterface.ShowQuestion( QUESTION_DELETE, DeleteYes, CloseMessage, false, false );
		}
	}
}
