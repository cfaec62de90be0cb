/*
 * Runs the menu that opens over a game, its save and load screens and the objectives log. Menu and
 * log pause a local game and stop the game mouse, and the way back to the game has to undo both.
 * The engine is reached through two tables of function pointers, which are tested for null before
 * use. Answers to questions and messages arrive as functions without arguments, so they work on
 * the global screen objects. The save and load screens match table rows to listing entries by
 * index, and the log likewise matches list rows to the lines it makes from the objective tree.
 */
#include "menus/InGameScreens.h"

#include "app/ApplicationObject.h"
#include "app/CommandLine.h"
#include "app/MainFrame.h"
#include "base/Q_File.h"
#include "hud/GameInterface.h"
#include "hud/InGameDialogs.h"
#include "hud/Objectives.h"
#include "menus/MenuManager.h"
#include "ui/Q_ButtonControl.h"
#include "ui/Q_ComboControl.h"
#include "ui/Q_EditControl.h"
#include "ui/Q_ImageControl.h"
#include "ui/Q_ListControl.h"
#include "ui/Q_TextControl.h"
#include "ui/WindowManager.h"

InGameMenuServices g_InGameMenuServices;
Q_PathString	   g_LoadGamePath;
InGameMenu		   g_InGameMenu;
InGameSaveScreen   g_InGameSaveScreen;
InGameLoadScreen   g_InGameLoadScreen;
ObjectivesLog	   g_ObjectivesLog;

constexpr int32_t InGameMenu::BUTTONS[8];

namespace {

constexpr int32_t STATE_DISPLAY = 49, STATE_LOAD = 47, STATE_SAVE = 46, STATE_MISSION_END = 48;
constexpr int32_t CONTEXT_GAME_MENUS = 26;
constexpr int32_t TEXT_OBJECTIVES_VIEW = 687, TEXT_HINTS_VIEW = 688, TEXT_DIALOGUE_VIEW = 689;

// Both return a reference to the live table, so a service set or cleared later takes effect at the
// next call.
const GameInterfaceServices &Gi() { return g_GameInterfaceServices; }
const InGameMenuServices	&Svc() { return g_InGameMenuServices; }

// Without the service the game counts as local, so the menu and the log then ask for a pause.
bool	IsNetworkGame() { return Gi().isNetworkGame != nullptr && Gi().isNetworkGame(); }
int32_t LocalSide() { return Gi().getLocalSide != nullptr ? Gi().getLocalSide() : 1; }

void PauseGame() {
	if ( Gi().pauseGame != nullptr ) {
		Gi().pauseGame();
	}
}

void ResumeGame() {
	if ( Gi().resumeGame != nullptr ) {
		Gi().resumeGame();
	}
}

void SetGameMouse( bool enabled ) {
	if ( Svc().setGameMouseEnabled != nullptr ) {
		Svc().setGameMouseEnabled( enabled );
	}
}

void PopInputContext() {
	if ( Gi().popInputContext != nullptr ) {
		Gi().popInputContext();
	}
}

// The type number guards the static_cast, so a call must pass the number that belongs to T.
template <class T>
T *ControlOf( const UiWindow *w, int32_t id, int32_t type ) {
	Q_Control *c = w->FindControl( id );
	return c != nullptr && c->GetControlType() == type ? static_cast<T *>( c ) : nullptr;
}

void SetImage( const UiWindow *w, int32_t id, int32_t image ) {
	if ( Q_ImageControl *c = ControlOf<Q_ImageControl>( w, id, 0 ) ) {
		c->SetImage( image );
	}
}

void SetEnabled( const UiWindow *w, int32_t id, bool enabled ) {
	if ( Q_Control *c = w->FindControl( id ) ) {
		enabled ? c->Enable() : c->Disable();
	}
}

// Visibility and the enabled state change together, so a control hidden this way is also disabled.
void SetShown( const UiWindow *w, int32_t id, bool shown ) {
	if ( Q_Control *c = w->FindControl( id ) ) {
		shown ? c->Show() : c->Hide();
		shown ? c->Enable() : c->Disable();
	}
}

// The message dialog off the stack: the continuations of the screens' messages and questions.
void CloseMessage() {
	UiWindow *dialog = static_cast<UiWindow *>( g_GameInterface.messageDialog );
	if ( dialog != nullptr && WindowManager::IsWindowStackStarted() && WindowManager::IsWindowOpen( dialog ) ) {
		WindowManager::RemoveWindow( dialog );
	}
}

bool InterfaceText( int32_t id, Q_String &out ) { return Gi().getMessageText != nullptr && Gi().getMessageText( id, out ); }

Q_String FromUnits( const std::u16string &text ) {
	Q_String s;
	s.AssignWide( text.c_str() );
	return s;
}

// base directory + "\Saves\" + the profile name + "\"
void SaveFolderOf( const Q_String &profile, Q_String &out ) {
	GetBaseDirectory( out );
	out.EnsureTrailingBackslash();
	out.Append( Q_String( "Saves\\" ) );
	out.Append( profile );
	out.Append( Q_String( "\\" ) );
}

bool SelectedProfile( const UiWindow *w, int32_t id, Q_String &name ) {
	Q_ComboControl *c = ControlOf<Q_ComboControl>( w, id, 6 );
	// An empty profile name counts as no choice. SaveFolderOf would otherwise return the Saves
	// folder itself with a doubled backslash.
	return c != nullptr && c->GetChosenIndex() >= 0 && c->GetItemText( c->GetChosenIndex(), name ) && !name.IsEmpty();
}

// ---- restart question ----

void RestartYes() {
	CloseMessage();
	g_GameInterface.hudActive = 0;
	if ( Svc().restartGame != nullptr ) {
		Svc().restartGame();
	}
}

void RestartNo() {
	CloseMessage();
	// The menu's state was left before the question was asked, so a refusal has to enter it again.
	g_MenuManager.EnterState( MenuManager::STATE_IN_GAME_MENU );
}

// ---- 1079: the game-over panel once the menu's screen is gone ----

bool IsMenuScreenGone() {
	// The condition the queued PushGameOverPanel waits for: the current state has no screen, or
	// its screen has left the window stack.
	const int32_t state = g_MenuManager.GetState();
	UiWindow	 *screen = g_MenuManager.GetScreen( state );
	return screen == nullptr || !WindowManager::IsWindowOpen( screen );
}

void PushGameOverPanel() {
	UiWindow *panel = static_cast<UiWindow *>( g_GameInterface.gameOverPanel );
	if ( panel == nullptr ) {
		return;
	}
	panel->KillFocus();
	g_GameInterface.PushScreen( panel, true );
}

// ---- save screen continuations ----

void SavedCloseMessage() { CloseMessage(); }

void SavedCloseScreen() {
	CloseMessage();
	g_MenuManager.ChangeStateAnimated( MenuManager::STATE_IN_GAME_MENU );
}

void OverwriteYes() {
	CloseMessage();
	// Calls WriteSave directly; TrySave would find the same name in the listing and ask again.
	g_InGameSaveScreen.WriteSave();
}

void DeleteYes() {
	CloseMessage();
	// The row is not remembered while the question is open: DeleteSelected reads the selection
	// when the answer comes.
	g_InGameLoadScreen.DeleteSelected();
}

int32_t SelectedRow( const UiWindow *w, int32_t id ) {
	Q_ListControl *list = ControlOf<Q_ListControl>( w, id, 4 );
	return list != nullptr ? list->GetSelection() : -1;
}

} // namespace

// Returns the line of the profile used last, or -1 when there is no control, no last name or no
// match. Profiles are read by index until the service refuses one. As the list is cleared first
// and each profile adds one item, line and index are the same number. If several names match, the
// first wins.
int32_t FillProfileDropDown( Q_ComboControl *dropDown ) {
	if ( dropDown == nullptr ) {
		return -1;
	}
	dropDown->Clear();
	Q_String last, name;
	if ( Svc().getLastProfileName != nullptr ) {
		Svc().getLastProfileName( last );
	}
	int32_t found = -1;
	for ( uint32_t i = 0; Svc().getProfileName != nullptr && Svc().getProfileName( i, name ); i++ ) {
		dropDown->AddItem( name, static_cast<int32_t>( i ) );
		if ( found < 0 && !last.IsEmpty() && name.Compare( last, true ) == 0 ) {
			found = static_cast<int32_t>( i );
		}
	}
	return found;
}

/*
===============================================================================

	InGameMenu

===============================================================================
*/

void InGameMenu::SetButtonColor( Q_Control *control, const Q_Color &color ) {
	if ( control != nullptr && control->GetControlType() == 1 ) {
		static_cast<Q_ButtonControl *>( control )->SetTextColor( color );
	}
}

/*
================
InGameMenu::OnInit
================
*/
void InGameMenu::OnInit() {
	// no transition runs over a game: a screen left refusing input by one would lock the game in the menu
	Enable();
	const bool network = IsNetworkGame();
	for ( int32_t id : { RESTART, OBJECTIVES, LOAD, SAVE } ) {
		SetEnabled( this, id, !network );
	}
	// The colour is kept in sideColor because OnCommand paints a button with it again when the
	// mouse leaves.
	const bool first = LocalSide() == 1;
	SetImage( this, SIDE_IMAGE, first ? 897 : 896 );
	sideColor = first ? Q_Color( 0xFFAC9F86u ) : Q_Color( 0xFF808080u );
	if ( Q_Control *emblem = FindControl( EMBLEM ) ) {
		first ? emblem->SetPosition( 0.3768899f, 0.1688597f ) : emblem->SetPosition( 0.3754499f, 0.1800385f );
	}
	for ( int32_t id : BUTTONS ) {
		SetButtonColor( FindControl( id ), sideColor );
	}
	for ( int32_t id : { SAVE, LOAD, MISSION_END } ) {
		SetEnabled( this, id, false );
	}
	paused = false;
	// A network game is neither paused nor loses its game mouse here; paused records which case it
	// was.
	if ( !network ) {
		PauseGame();
		SetGameMouse( false );
		paused = true;
	}
	// While this is 1, CanOpenInGameMenuFromKey refuses, so the key cannot open the menu a second
	// time.
	g_GameInterface.gameMenuOpen = 1;
	// the interface's input carries the menu's own clicks; the game mouse stays off
	g_GameInterface.inputEnabled = 1;
}

void InGameMenu::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( control == nullptr ) {
		return;
	}
	const int32_t id = control->GetId();
	// Hovering only recolours the ids in BUTTONS: white on entering, the side's colour on leaving.
	// These notices end here and do not reach the click handling.
	if ( code == NOTIFY_BUTTON_MOUSE_ENTER || code == NOTIFY_BUTTON_MOUSE_LEAVE ) {
		for ( int32_t b : BUTTONS ) {
			if ( b == id ) {
				SetButtonColor( control, code == NOTIFY_BUTTON_MOUSE_ENTER ? Q_Color( 0xFFFFFFFFu ) : sideColor );
			}
		}
		return;
	}
	// The control's state is tested too, so a disabled button does nothing even if a click arrives
	// from it.
	if ( code != NOTIFY_BUTTON_CLICKED || control->IsDisabled() ) {
		return;
	}
	switch ( id ) {
		case DISPLAY: g_MenuManager.ChangeStateAnimated( STATE_DISPLAY ); break;
		case LOAD: g_MenuManager.ChangeStateAnimated( STATE_LOAD ); break;
		case SAVE: g_MenuManager.ChangeStateAnimated( STATE_SAVE ); break;
		case MISSION_END: g_MenuManager.ChangeStateAnimated( STATE_MISSION_END ); break;
		case OBJECTIVES:
			// Set before the state changes because ObjectivesLog::OnInit reads it. When true, the
			// log leaves the pause to the menu, and its Close comes back here instead of returning
			// to the game.
			g_ObjectivesLog.openedFromMenu = true;
			g_MenuManager.ChangeState( MenuManager::STATE_OBJECTIVES );
			break;
		case RESTART:
			// The menu goes before the question appears. RestartNo enters it again, while
			// RestartYes clears hudActive and starts the game over.
			g_MenuManager.LeaveState();
			g_GameInterface.ShowQuestion( RESTART_QUESTION, RestartYes, RestartNo, true, false );
			break;
		case GAME_OVER:
			// The menu's screen is still on the stack at this point, so the panel is queued rather
			// than pushed. The queued call waits until IsMenuScreenGone holds.
			g_MenuManager.QueueCall( PushGameOverPanel, IsMenuScreenGone, 1 );
			g_MenuManager.CloseCurrentScreen();
			break;
		case RESUME: Resume(); break;
		default: break;
	}
}

bool InGameMenu::OnEscapeKey( uint32_t modifiers ) {
	UiWindow::OnEscapeKey( modifiers );
	// Escape resumes the game, and the key counts as taken whatever the base class answers.
	Resume();
	return true;
}

void InGameMenu::Resume() {
	// Undoes what opening the menu set up: its state and one input context go, the game runs on
	// and gets its mouse back. If gameMenuOpen did not return to 0, the key could not open the
	// menu again.
	g_MenuManager.LeaveState();
	PopInputContext();
	ResumeGame();
	g_GameInterface.inputEnabled = 1;
	SetGameMouse( true );
	g_GameInterface.gameMenuOpen = 0;
	paused = false;
}

/*
================
OpenInGameMenuFromKey
================
*/
bool CanOpenInGameMenuFromKey() {
	// The key works in a running local or network game with no game menu or front end open and
	// with input enabled. PlayerSlideOut::Show sets inputEnabled to 0, so the key is also refused
	// while that panel is out.
	const int32_t app = g_ApplicationObject.GetState();
	const int32_t menu = g_MenuManager.GetState();
	// in a game the player slide-out's state may be current under the HUD
	if ( ( app != APP_STATE_LOCAL_GAME && app != APP_STATE_NETWORK_GAME ) ||
		 ( menu != MenuManager::STATE_NONE && menu != MenuManager::STATE_SLIDE_OUT ) ||
		 g_GameInterface.gameMenuOpen != 0 || g_GameInterface.frontEndActive != 0 || g_GameInterface.inputEnabled == 0 ) {
		return false;
	}
	// a dialog, the game-over panel or the statistics over the HUD keep the key
	UiWindow *over[] = { g_GameInterface.messageDialog, g_GameInterface.gameOverPanel, g_GameInterface.statsScreens[0] };
	// It is not enough that such a window exists; it blocks the key only while it is on the window
	// stack.
	for ( UiWindow *w : over ) {
		if ( w != nullptr && WindowManager::IsWindowStackStarted() && WindowManager::IsWindowOpen( w ) ) {
			return false;
		}
	}
	return true;
}

bool OpenInGameMenuFromKey() {
	if ( !CanOpenInGameMenuFromKey() ) {
		return false;
	}
	MenuManager::OpenInGameMenuFromConsole();
	return true;
}

/*
===============================================================================

	InGameSaveScreen

===============================================================================
*/

bool InGameSaveScreen::FolderOfLine( Q_String &folder ) const {
	Q_String profile;
	// False means that no profile is chosen, and folder is then left as it was.
	if ( !SelectedProfile( this, PROFILES, profile ) ) {
		return false;
	}
	SaveFolderOf( profile, folder );
	return true;
}

void InGameSaveScreen::ListSaves( int32_t line ) {
	Q_ComboControl *profiles = ControlOf<Q_ComboControl>( this, PROFILES, 6 );
	// A negative line keeps the drop-down's choice and just lists again. The selection comes
	// before FolderOfLine, which reads the profile back from the drop-down.
	if ( profiles != nullptr && line >= 0 ) {
		profiles->SetSelection( line );
	}
	// Cleared up front, so that without a chosen profile the table is filled from an empty
	// listing.
	listing.Clear();
	Q_String folder;
	if ( FolderOfLine( folder ) ) {
		listing.List( folder );
	}
	listing.Fill( ControlOf<Q_ListControl>( this, TABLE, 4 ) );
}

void InGameSaveScreen::OnInit() {
	lastMessage = -1;
	listing.Clear();
	if ( Q_ListControl *table = ControlOf<Q_ListControl>( this, TABLE, 4 ) ) {
		table->Clear();
	}
	const int32_t line = FillProfileDropDown( ControlOf<Q_ComboControl>( this, PROFILES, 6 ) );
	// With no profile used last, nothing is listed until the player picks one from the drop-down.
	if ( line >= 0 ) {
		ListSaves( line );
	}
	StartTimeline();
	// Here side 2 skips ahead in the timeline; on the load screen it is side 1.
	if ( LocalSide() == 2 ) {
		SkipToNextEvent();
	}
	if ( Q_Control *edit = FindControl( NAME ) ) {
		SetFocus( edit );
	}
}

void InGameSaveScreen::SetName( const Q_String &name ) {
	if ( Q_EditControl *edit = ControlOf<Q_EditControl>( this, NAME, 3 ) ) {
		edit->SetText( name );
	}
}

void InGameSaveScreen::Show( int32_t message, void ( *onOk )() ) {
	lastMessage = message;
	g_GameInterface.ShowMessage( message, onOk, true, false );
}

// Fails only when no profile is chosen. An empty name gives the bare folder path, so the caller
// must test the name first, as WriteSave does.
bool InGameSaveScreen::BuildPath( Q_String &path ) const {
	Q_String profile, name;
	if ( !SelectedProfile( this, PROFILES, profile ) ) {
		return false;
	}
	if ( Q_EditControl *edit = ControlOf<Q_EditControl>( this, NAME, 3 ) ) {
		edit->GetText( name );
	}
	SaveFolderOf( profile, path );
	path.Append( name );
	return true;
}

/*
================
InGameSaveScreen::TrySave
================
*/
bool InGameSaveScreen::TrySave() {
	// Serves the Save button, the Return key and the activation of a row. True means the game has
	// been saved. False covers an empty name, a failed save and the overwrite question, whose
	// answer may still save through OverwriteYes.
	Q_String name;
	if ( Q_EditControl *edit = ControlOf<Q_EditControl>( this, NAME, 3 ) ) {
		edit->GetText( name );
	}
	if ( name.IsEmpty() ) {
		return false;
	}
	if ( listing.FindName( name ) >= 0 ) {
		lastMessage = QUESTION_OVERWRITE;
		g_GameInterface.ShowQuestion( QUESTION_OVERWRITE, OverwriteYes, CloseMessage, true, false );
		return false;
	}
	return WriteSave();
}

/*
================
InGameSaveScreen::WriteSave

A name that the file-name cleaning would change, or a path that cannot be created, is refused with 251.
================
*/
bool InGameSaveScreen::WriteSave() {
	// The name is read from the edit box again because OverwriteYes comes in later and brings no
	// arguments.
	Q_String path, name;
	if ( Q_EditControl *edit = ControlOf<Q_EditControl>( this, NAME, 3 ) ) {
		edit->GetText( name );
	}
	Q_String cleaned( name );
	// The cleaned copy serves only for comparison: a non-zero result or a changed length refuses
	// the name, so the player does not get a file under another name than the one typed. BuildPath
	// stands last and runs only for an acceptable name.
	if ( name.IsEmpty() || SanitizeFileName( cleaned ) != 0 || cleaned.GetLength() != name.GetLength() || !BuildPath( path ) ) {
		Show( MESSAGE_BAD_NAME, SavedCloseMessage );
		return false;
	}
	Q_String folder;
	// The folder is made before the test below, because a profile without saves may not have one
	// yet and a good name would then be refused.
	FolderOfLine( folder );
	CreateDirectories( folder );
	if ( !CanCreateFile( path ) ) {
		Show( MESSAGE_BAD_NAME, SavedCloseMessage );
		return false;
	}
	// A missing save service is reported like a failed save.
	if ( Svc().saveGame == nullptr || !Svc().saveGame( path ) ) {
		Show( MESSAGE_FAILED, SavedCloseMessage );
		return false;
	}
	// Listing again brings the new file into the table and into the entries that FindName searches
	// at the next save.
	Q_ComboControl *profiles = ControlOf<Q_ComboControl>( this, PROFILES, 6 );
	ListSaves( profiles != nullptr ? profiles->GetChosenIndex() : -1 );
	Show( MESSAGE_SAVED, SavedCloseMessage );
	return true;
}

void InGameSaveScreen::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( control == nullptr ) {
		return;
	}
	const int32_t id = control->GetId();
	if ( code == NOTIFY_BUTTON_CLICKED && !control->IsDisabled() ) {
		if ( id == SAVE ) {
			TrySave();
		} else if ( id == BACK ) {
			g_MenuManager.ChangeState( MenuManager::STATE_IN_GAME_MENU );
		}
	} else if ( id == TABLE && ( code == NOTIFY_LIST_SELECTION_CHANGED || code == NOTIFY_TABLE_ROW_CLICKED ) ) {
		// Picking a row puts its name into the edit box, so saving right afterwards asks whether
		// to overwrite that save.
		if ( const SavedGameRecord *e = listing.Get( SelectedRow( this, TABLE ) ) ) {
			SetName( e->name );
		}
	} else if ( id == TABLE && ( code == NOTIFY_LIST_ITEM_ACTIVATED || code == NOTIFY_TABLE_ROW_ACTIVATED ) ) {
		if ( TrySave() ) {
			// the success message's OK closes this screen too
			g_GameInterface.ShowMessage( MESSAGE_SAVED, SavedCloseScreen, true, false );
		}
	} else if ( id == PROFILES && code == NOTIFY_COMBO_CLOSED ) {
		Q_ComboControl *profiles = ControlOf<Q_ComboControl>( this, PROFILES, 6 );
		ListSaves( profiles != nullptr ? profiles->GetChosenIndex() : -1 );
	}
}

bool InGameSaveScreen::OnReturnKey( uint32_t modifiers ) {
	const bool taken = UiWindow::OnReturnKey( modifiers );
	// Return saves whatever the base class did with the key; the base class's answer is still
	// passed on.
	TrySave();
	return taken;
}

/*
===============================================================================

	InGameLoadScreen

===============================================================================
*/

bool InGameLoadScreen::FolderOfLine( Q_String &out ) const {
	Q_String profile;
	if ( !SelectedProfile( this, PROFILES, profile ) ) {
		return false;
	}
	SaveFolderOf( profile, out );
	return true;
}

void InGameLoadScreen::ListSaves( int32_t line ) {
	Q_ComboControl *profiles = ControlOf<Q_ComboControl>( this, PROFILES, 6 );
	if ( profiles != nullptr && line >= 0 ) {
		profiles->SetSelection( line );
	}
	listing.Clear();
	// folder is a member, and FolderOfLine leaves it alone when it fails. Without this line it
	// would go on naming the previous profile's folder.
	folder.Clear();
	if ( FolderOfLine( folder ) ) {
		listing.List( folder );
	}
	listing.Fill( ControlOf<Q_ListControl>( this, TABLE, 4 ) );
	// A fresh listing has no chosen row yet, so both buttons wait for a selection.
	SetEnabled( this, LOAD, false );
	SetEnabled( this, DELETE, false );
}

void InGameLoadScreen::ApplySide( int32_t side ) {
	StartTimeline();
	if ( side == 1 ) {
		SkipToNextEvent();
	}
	if ( side == 2 ) {
		if ( Q_Control *table = FindControl( TABLE ) ) {
			table->SetColor( Q_Color( 0.5f, 0.5f, 0.5f ) );
		}
	}
}

void InGameLoadScreen::OnInit() {
	listing.Clear();
	if ( Q_ListControl *table = ControlOf<Q_ListControl>( this, TABLE, 4 ) ) {
		table->Clear();
	}
	const int32_t line = FillProfileDropDown( ControlOf<Q_ComboControl>( this, PROFILES, 6 ) );
	if ( line >= 0 ) {
		ListSaves( line );
	}
	ApplySide( LocalSide() );
	// Needed here as well, because ListSaves, which also disables the buttons, does not run when
	// no profile was used last.
	SetEnabled( this, LOAD, false );
	SetEnabled( this, DELETE, false );
}

/*
================
InGameLoadScreen::LoadSelected

The row's own entry: rows and entries are removed together.
================
*/
void InGameLoadScreen::LoadSelected() {
	const SavedGameRecord *e = listing.Get( SelectedRow( this, TABLE ) );
	if ( e == nullptr ) {
		return;
	}
	// The path is copied out of the entry before the call, so it stays usable even if opening the
	// save changes the listing.
	g_LoadGamePath.Assign( e->fullPath );
	const Q_String path( g_LoadGamePath );
	if ( Svc().openSavedGame != nullptr ) {
		Svc().openSavedGame( path );
	}
	// Opening a save can put up another window or begin a restart. The screen leaves its state,
	// enables input and pops its context only while it is still on top and no restart is under
	// way; otherwise these steps would hit whatever has taken its place.
	if ( WindowManager::IsWindowStackStarted() && WindowManager::GetTopWindow() == this &&
		 g_ApplicationObject.GetState() != APP_STATE_RESTART ) {
		g_MenuManager.LeaveState();
		g_GameInterface.inputEnabled = 1;
		PopInputContext();
	}
}

void InGameLoadScreen::DeleteSelected() {
	Q_ListControl *table = ControlOf<Q_ListControl>( this, TABLE, 4 );
	const int32_t  row = table != nullptr ? table->GetSelection() : -1;
	// The entry goes first, and if that fails the row stays, so rows and entries keep the same
	// index. DeleteRow has to refuse -1, the row used when there is no table, because the table is
	// used right after.
	if ( !listing.DeleteRow( row ) ) {
		return;
	}
	table->RemoveItem( row );
	// With the last entry gone there is nothing left to load or delete, so the selection and both
	// buttons are reset.
	if ( listing.GetCount() == 0 ) {
		table->SetSelection( -1 );
		SetEnabled( this, LOAD, false );
		SetEnabled( this, DELETE, false );
	}
}

void InGameLoadScreen::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( control == nullptr ) {
		return;
	}
	const int32_t id = control->GetId();
	if ( code == NOTIFY_BUTTON_CLICKED && !control->IsDisabled() ) {
		if ( id == LOAD ) {
			LoadSelected();
		} else if ( id == DELETE ) {
			g_GameInterface.ShowQuestion( QUESTION_DELETE, DeleteYes, CloseMessage, true, false );
		} else if ( id == BACK ) {
			g_MenuManager.ChangeState( MenuManager::STATE_IN_GAME_MENU );
		}
	} else if ( id == TABLE && ( code == NOTIFY_LIST_SELECTION_CHANGED || code == NOTIFY_TABLE_ROW_CLICKED ) ) {
		// A notice can arrive without a valid row behind it, so the buttons follow the entry that
		// is found, not the notice.
		const bool chosen = listing.Get( SelectedRow( this, TABLE ) ) != nullptr;
		SetEnabled( this, LOAD, chosen );
		SetEnabled( this, DELETE, chosen );
	} else if ( id == TABLE && ( code == NOTIFY_LIST_ITEM_ACTIVATED || code == NOTIFY_TABLE_ROW_ACTIVATED ) ) {
		LoadSelected();
	} else if ( id == PROFILES && code == NOTIFY_COMBO_CLOSED ) {
		Q_ComboControl *profiles = ControlOf<Q_ComboControl>( this, PROFILES, 6 );
		ListSaves( profiles != nullptr ? profiles->GetChosenIndex() : -1 );
	}
}

/*
===============================================================================

	ObjectivesLog

===============================================================================
*/

namespace {

// Walks the tree depth first. The root at depth 0 gives no line of its own; each node below it
// gives one. A line keeps a pointer to its node, so the lines may be used only as long as the tree
// exists.
void FillNode( const Objective *node, int32_t depth, bool ( *getText )( int32_t, Q_String & ), std::vector<ObjectiveLine> &out ) {
	if ( depth > 0 ) {
		Q_String title;
		// A node with a negative id or without a text still gets its line, but with an empty
		// title.
		if ( node->id >= 0 && getText != nullptr ) {
			getText( node->id, title );
		}
		// A string cannot be built from a null pointer, so an empty literal stands in for a
		// missing buffer.
		std::u16string text( title.GetBuffer() != nullptr ? title.GetBuffer() : u"", title.GetLength() );
		if ( depth > 1 ) {
			// The parts are put in front one after another, so the box added last stands leftmost.
			// At depth 3 the line is the box, 3 * 2 = 6 spaces, the bullet and the title; at depth
			// 2 there are 3 spaces.
			text = std::u16string( u"\u2022 " ) + text;
			text = std::u16string( static_cast<size_t>( 3 * ( depth - 1 ) ), u' ' ) + text;
		}
		const bool information = false; // the tree keeps no information flag yet
		const bool done = node->complete != 0 && !information;
		text = std::u16string( information ? u"\u24D8 " : ( done ? u"\u2611 " : u"\u2610 " ) ) + text;
		ObjectiveLine line;
		line.text = text;
		line.node = node;
		if ( done ) {
			line.coloured = true;
			line.color = Q_Color( 0.5f, 0.5f, 0.5f, 0.5f );
		}
		// Comes after the grey for finished lines and replaces it at depth 1, so a finished main
		// objective gets a weaker form of its own colour.
		if ( depth == 1 ) {
			line.coloured = true;
			line.color = done ? Q_Color( 0.5f, 0.5f, 0.0f, 0.5f ) : Q_Color( 1.0f, 1.0f, 0.0f, 1.0f );
		}
		out.push_back( line );
	}
	for ( uint32_t i = 0; i < node->childCount && i < Objective::MAX_CHILDREN; i++ ) {
		if ( node->children[i] != nullptr ) {
			FillNode( node->children[i], depth + 1, getText, out );
		}
	}
	// After a main objective and its parts comes an empty line. Its node is null, by which
	// SelectLine recognises a gap.
	if ( depth == 1 ) {
		out.push_back( ObjectiveLine() );
	}
}

} // namespace

void FillObjectiveLines( const Objective *root, bool ( *getText )( int32_t, Q_String & ), std::vector<ObjectiveLine> &out ) {
	// Cleared in any case, so a null root gives an empty result and not the previous lines.
	out.clear();
	if ( root != nullptr ) {
		FillNode( root, 0, getText, out );
	}
}

bool ObjectivesLog::Create( int32_t layout ) {
	const bool made = UiWindow::Create( layout );
	for ( int32_t id : { DIALOGUE, HINTS, OBJECTIVES } ) {
		if ( Q_ListControl *list = ControlOf<Q_ListControl>( this, id, 4 ) ) {
			list->Clear();
		}
	}
	if ( Q_TextControl *title = ControlOf<Q_TextControl>( this, TITLE, 2 ) ) {
		title->ClearText();
	}
	view = VIEW_OBJECTIVES;
	return made;
}

// Drops the collected texts only. The list controls and the objective lines stay as they are until
// OnInit fills them again.
void ObjectivesLog::ClearLists() {
	captions.clear();
	objectiveTexts.clear();
	dialogue.clear();
	hints.clear();
}

void ObjectivesLog::OnInit() {
	paused = false;
	// Opened from the menu, the log finds the game already paused. paused then stays false, so
	// OnExit does not lift a pause the log did not set.
	if ( !openedFromMenu && !IsNetworkGame() ) {
		PauseGame();
		paused = true;
	}
	SetGameMouse( false );
	g_GameInterface.inputEnabled = 1;
	view = VIEW_OBJECTIVES;
	const bool first = LocalSide() == 1;
	SetImage( this, SIDE_IMAGE, first ? 895 : 894 );

	const std::vector<Q_String> *texts[2] = { &dialogue, &hints };
	const int32_t				 ids[2] = { DIALOGUE, HINTS };
	for ( int32_t k = 0; k < 2; k++ ) {
		if ( Q_ListControl *list = ControlOf<Q_ListControl>( this, ids[k], 4 ) ) {
			list->Clear();
			// A row with a single space follows each text and separates it from the next.
			for ( const Q_String &line : *texts[k] ) {
				list->AddItem( line, 0 );
				list->AddItem( Q_String( " " ), 0 );
			}
		}
	}
	FillObjectiveLines( g_Objectives.GetObjectiveRoot(), InterfaceText, lines );
	Q_ListControl *list = ControlOf<Q_ListControl>( this, OBJECTIVES, 4 );
	if ( list != nullptr ) {
		list->Clear();
		// One item is added per line, gaps included, so a list row and an index into lines are the
		// same number. SelectLine relies on this.
		for ( size_t i = 0; i < lines.size(); i++ ) {
			const Q_String text = FromUnits( lines[i].text );
			lines[i].coloured ? list->AddItem( text, lines[i].color, static_cast<int32_t>( i ) ) : list->AddItem( text, static_cast<int32_t>( i ) );
		}
	}
	// The log opens on the highlighted objective, or on the first line when none matches.
	int32_t line = 0;
	for ( size_t i = 0; i < lines.size(); i++ ) {
		if ( lines[i].node != nullptr && lines[i].node == g_Objectives.GetHighlighted() ) {
			line = static_cast<int32_t>( i );
			break;
		}
	}
	// The old value belongs to the previous set of lines, so it is dropped before SelectLine could
	// fall back on it.
	selectedLine = -1;
	SelectLine( line );
}

void ObjectivesLog::SelectLine( int32_t line ) {
	Q_ListControl *list = ControlOf<Q_ListControl>( this, OBJECTIVES, 4 );
	// If row 1 is selected and the player clicks the blank row 2, line goes back to 1 and the list
	// is set to it below. With no earlier selection it becomes -1, and the description stays
	// empty.
	if ( line >= 0 && static_cast<size_t>( line ) < lines.size() && lines[static_cast<size_t>( line )].node == nullptr ) {
		line = selectedLine; // a gap keeps the previous selection
	}
	selectedLine = line;
	// The comparison with the current selection also ends a possible loop: a selection notice from
	// the list leads through OnCommand back into this method.
	if ( list != nullptr && line >= 0 && static_cast<uint32_t>( line ) < list->GetItemCount() && list->GetSelection() != line ) {
		list->SetSelection( line );
	}
	Q_TextControl *description = ControlOf<Q_TextControl>( this, DESCRIPTION, 2 );
	if ( description == nullptr ) {
		return;
	}
	// Cleared first, so an objective without a description does not show the previous one's.
	description->ClearText();
	if ( line >= 0 && static_cast<size_t>( line ) < lines.size() && lines[static_cast<size_t>( line )].node != nullptr ) {
		Q_String	  text;
		const int32_t id = lines[static_cast<size_t>( line )].node->descriptionId;
		if ( id >= 0 && InterfaceText( id, text ) ) {
			description->SetText( text );
		}
	}
}

void ObjectivesLog::Update( uint32_t time ) {
	UiWindow::Update( time );
	// Indexed by view, so the view constants must keep the order objectives, hints, dialogue.
	static constexpr int32_t TEXTS[3] = { TEXT_OBJECTIVES_VIEW, TEXT_HINTS_VIEW, TEXT_DIALOGUE_VIEW };
	if ( Q_TextControl *title = ControlOf<Q_TextControl>( this, TITLE, 2 ) ) {
		Q_String text;
		if ( InterfaceText( TEXTS[view], text ) ) {
			title->SetText( text );
		}
	}
	// What is visible follows from view at each update, so a tab click has nothing to do but set
	// view.
	SetShown( this, OBJECTIVES, view == VIEW_OBJECTIVES );
	SetShown( this, DESCRIPTION, view == VIEW_OBJECTIVES );
	SetShown( this, HINTS, view == VIEW_HINTS );
	SetShown( this, DIALOGUE, view == VIEW_DIALOGUE );
	const int32_t shown = view == VIEW_OBJECTIVES ? OBJECTIVES : ( view == VIEW_HINTS ? HINTS : DIALOGUE );
	if ( Q_Control *c = FindControl( shown ) ) {
		c->SetCurrentTime( time );
	}
}

void ObjectivesLog::Close() {
	// Opened from the menu, the log changes to the menu's state; opened by itself, it just leaves
	// its own.
	if ( openedFromMenu ) {
		g_MenuManager.ChangeState( MenuManager::STATE_IN_GAME_MENU );
	} else {
		g_MenuManager.LeaveState();
	}
	g_GameInterface.inputEnabled = 1;
}

void ObjectivesLog::OnCommand( int32_t code, Q_Control *control, uint32_t value ) {
	UiWindow::OnCommand( code, control, value );
	if ( control == nullptr ) {
		return;
	}
	const int32_t id = control->GetId();
	if ( id == OBJECTIVES && code == NOTIFY_LIST_SELECTION_CHANGED ) {
		// The player's own click goes through SelectLine too, which sends a click on a blank row
		// back to the previous line.
		SelectLine( static_cast<Q_ListControl *>( control )->GetSelection() );
		return;
	}
	if ( code != NOTIFY_BUTTON_CLICKED ) {
		return;
	}
	switch ( id ) {
		case TAB_OBJECTIVES: view = VIEW_OBJECTIVES; break;
		case TAB_HINTS: view = VIEW_HINTS; break;
		case TAB_DIALOGUE: view = VIEW_DIALOGUE; break;
		case CLOSE: Close(); break;
		default: break;
	}
}

bool ObjectivesLog::OnEscapeKey( uint32_t modifiers ) {
	UiWindow::OnEscapeKey( modifiers );
	Close();
	return true;
}

/*
================
ObjectivesLog::OnExit

Opened by itself it lifts its own pause (none in a network game).
================
*/
void ObjectivesLog::OnExit() {
	for ( int32_t id : { DIALOGUE, HINTS, OBJECTIVES } ) {
		if ( Q_ListControl *list = ControlOf<Q_ListControl>( this, id, 4 ) ) {
			list->Clear();
		}
	}
	// Opened from the menu, the log leaves the pause, the mouse and the input context alone, since
	// the menu still needs them; InGameMenu::Resume gives them back to the game.
	if ( !openedFromMenu ) {
		if ( paused ) {
			ResumeGame();
		}
		SetGameMouse( true );
		PopInputContext();
	}
	paused = false;
}
