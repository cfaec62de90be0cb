#include "menus/MenuManager.h"

#include <new>

#include "app/AppServices.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "audio/AudioManager.h"
#include "base/Q_Fatal.h"
#include "base/Q_InterfaceThread.h"
#include "hud/GameInterface.h"
#include "hud/ScreenFader.h"
#include "ui/UiWindow.h"
#include "ui/WindowManager.h"

namespace {

constexpr int32_t KIND_DELETE_SAVE = 0, KIND_CHANGE_STATE = 1, KIND_RESTART_TIMELINE = 2, KIND_ENABLE_INPUT = 3,
				  KIND_LEAVE_STATE = 4, KIND_PUSH_SCREEN = 5, KIND_CALL = 6, KIND_FADE_TO_STATE = 7,
				  KIND_CALL_WITH_ARGUMENT = 8;
constexpr int32_t  TIMING_AUTOMATIC = 3;
constexpr int32_t  CONTEXT_GAME_MENUS = 26;
constexpr uint32_t OPAQUE_BLACK = 0xFF000000u;
constexpr uint32_t TRANSPARENT_BLACK = 0x00000000u;
constexpr float	   PLAYLIST_FADE = 5.0f;

bool HasGuard( int32_t kind ) { return kind != KIND_DELETE_SAVE && kind != KIND_RESTART_TIMELINE; }

// The fader's start and target at once: a fade of no time.
void SetFaderAtOnce( uint32_t color ) {
	g_ScreenFader.Reset();
	g_ScreenFader.FadeToColor( color, 0 );
}

void OpenInGameMenu() {
	if ( g_AppServices.clearScrollKeys != nullptr ) {
		g_AppServices.clearScrollKeys();
	}
	g_MenuManager.EnterState( MenuManager::STATE_IN_GAME_MENU );
	g_GameInterface.gameMenuOpen = 1;
	if ( g_AppServices.pushHotkeyContext != nullptr ) {
		g_AppServices.pushHotkeyContext( CONTEXT_GAME_MENUS );
	}
}

void OpenObjectivesLog() {
	if ( g_MenuServices.isGameOverQuitting != nullptr && g_MenuServices.isGameOverQuitting() ) {
		return;
	}
	if ( g_MenuServices.clearObjectivesFromMenu != nullptr ) {
		g_MenuServices.clearObjectivesFromMenu();
	}
	if ( g_AppServices.clearScrollKeys != nullptr ) {
		g_AppServices.clearScrollKeys();
	}
	g_MenuManager.EnterState( MenuManager::STATE_OBJECTIVES );
	g_GameInterface.gameMenuOpen = 1;
	if ( g_AppServices.pushHotkeyContext != nullptr ) {
		g_AppServices.pushHotkeyContext( CONTEXT_GAME_MENUS );
	}
}

void EnableUserControl() { g_GameInterface.inputEnabled = 1; }

// The console's two buttons: at once while the slide-out is hidden, else once it has slid shut.
void OpenFromConsole( MenuFunction open ) {
	if ( g_MenuServices.hoverInfoPanel != nullptr ) {
		g_MenuServices.hoverInfoPanel();
	}
	if ( MenuManager::IsSlideOutHidden() ) {
		g_MenuManager.QueueCall( open, nullptr, 2 );
		EnableUserControl();
		return;
	}
	if ( g_MenuServices.closeSlideOut != nullptr ) {
		g_MenuServices.closeSlideOut();
	}
	g_MenuManager.QueueCall( open, MenuManager::IsSlideOutHidden, 1 );
	g_MenuManager.QueueCall( EnableUserControl, MenuManager::IsSlideOutHidden, 1 );
}

} // namespace

/*
================
MenuManager::QueueAction

At the head of the list. Timing 3 takes the kind's own: 1 with a guard, 0 without, 2 for a timeline restart.
================
*/
bool MenuManager::QueueAction( int32_t kind, const MenuActionData &data, int32_t timing ) {
	if ( kind < KIND_DELETE_SAVE || kind > KIND_CALL_WITH_ARGUMENT || timing < 0 || timing > TIMING_AUTOMATIC ) {
		return false;
	}
	if ( timing == TIMING_AUTOMATIC ) {
		if ( kind == KIND_RESTART_TIMELINE ) {
			timing = 2;
		} else if ( HasGuard( kind ) ) {
			timing = data.guard != nullptr ? 1 : 0;
		} else {
			timing = 0;
		}
	}
	MenuAction *action = new ( std::nothrow ) MenuAction{ kind, timing, data, false };
	if ( action == nullptr || actions.Prepend( action ) == nullptr ) {
		FatalAssert( u"Out of memory.", u"MenuManager::QueueAction", u"" __FILE__, __LINE__ );
		delete action;
		return false;
	}
	return true;
}

bool MenuManager::QueueFadeToState( int32_t state, MenuGuard guard, int32_t timing ) {
	MenuActionData d;
	d.state = state;
	d.guard = guard;
	return QueueAction( KIND_FADE_TO_STATE, d, timing );
}

bool MenuManager::QueueRestartTimeline( int32_t state, int32_t timing ) {
	MenuActionData d;
	d.state = state;
	return QueueAction( KIND_RESTART_TIMELINE, d, timing );
}

bool MenuManager::QueueCall( MenuFunction function, MenuGuard guard, int32_t timing ) {
	MenuActionData d;
	d.function = function;
	d.guard = guard;
	return QueueAction( KIND_CALL, d, timing );
}

bool MenuManager::QueueCallWithArgument( MenuFunctionWithArgument function, int32_t argument, MenuGuard guard, int32_t timing ) {
	MenuActionData d;
	d.functionWithArgument = function;
	d.argument = argument;
	d.guard = guard;
	return QueueAction( KIND_CALL_WITH_ARGUMENT, d, timing );
}

/*
================
MenuManager::TryAction

True when the action is done: its guard held (or it has none) and its effect ran.
================
*/
bool MenuManager::TryAction( MenuAction &action ) {
	MenuActionData &d = action.data;
	if ( HasGuard( action.kind ) && d.guard != nullptr && !d.guard() ) {
		return false;
	}
	switch ( action.kind ) {
		case KIND_DELETE_SAVE:
			if ( g_MenuServices.deleteSavedGameRow != nullptr ) {
				g_MenuServices.deleteSavedGameRow( d.state );
			}
			return true;
		case KIND_CHANGE_STATE: ChangeState( d.state ); return true;
		case KIND_RESTART_TIMELINE: {
			InitScreenTable();
			UiWindow *screen = GetScreen( d.state );
			if ( screen == nullptr ) {
				return false;
			}
			screen->StartTimeline();
			return true;
		}
		case KIND_ENABLE_INPUT: EnableInputAll(); return true;
		case KIND_LEAVE_STATE: LeaveState(); return true;
		case KIND_PUSH_SCREEN: {
			InitScreenTable();
			UiWindow *screen = GetScreen( d.state );
			if ( screen == nullptr ) {
				return false;
			}
			g_GameInterface.PushScreen( screen, true );
			return true;
		}
		case KIND_CALL:
			if ( d.function != nullptr ) {
				d.function();
			}
			return true;
		case KIND_FADE_TO_STATE: FadeToState( d.state ); return true;
		case KIND_CALL_WITH_ARGUMENT:
			if ( d.functionWithArgument != nullptr ) {
				d.functionWithArgument( d.argument );
			}
			return true;
		default: return true;
	}
}

/*
================
MenuManager::RunActions

Walks a copy of the list from its head, at most as many tries as it had records: a record of another timing,
or one whose guard fails, goes to the copy's tail. Records queued by the effects wait for the next run. A done
or discarded record leaves the list at once and is freed when no run walks it any more, so an effect may run
actions or discard them without pulling a record from under a run.
================
*/
void MenuManager::RunActions( int32_t timing ) {
	if ( timing == 2 ) {
		DrainMailbox();
	}
	std::vector<MenuAction *> copy;
	copy.reserve( actions.GetCount() );
	for ( Q_List<MenuAction>::Node *n = actions.GetHeadNode(); n != nullptr; n = n->next ) {
		copy.push_back( n->data );
	}
	const size_t n = copy.size();
	runDepth++;
	size_t head = 0;
	for ( size_t tries = 0; tries < n && head < copy.size(); tries++ ) {
		MenuAction *a = copy[head++];
		if ( a->dead ) {
			continue;
		}
		if ( a->timing == timing && TryAction( *a ) ) {
			if ( !a->dead ) {
				a->dead = true;
				actions.RemoveValue( a );
				graveyard.push_back( a );
			}
		} else {
			copy.push_back( a );
		}
	}
	runDepth--;
	FreeDeadActions();
}

void MenuManager::FreeDeadActions() {
	if ( runDepth != 0 ) {
		return;
	}
	for ( MenuAction *a : graveyard ) {
		delete a;
	}
	graveyard.clear();
}

void MenuManager::DiscardPendingActions() {
	std::vector<MenuAction *> discarded;
	for ( Q_List<MenuAction>::Node *n = actions.GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data->timing == 0 ) {
			discarded.push_back( n->data );
		}
	}
	for ( MenuAction *a : discarded ) {
		a->dead = true;
		actions.RemoveValue( a );
		graveyard.push_back( a );
	}
	FreeDeadActions();
}

void MenuManager::ClearActions() {
	while ( MenuAction *a = actions.RemoveHead() ) {
		a->dead = true;
		graveyard.push_back( a );
	}
	FreeDeadActions();
	const std::lock_guard<std::mutex> lock( mailboxLock );
	mailbox = LoaderRequests();
}

/*
================
MenuManager::PostLoaderRequests

The loader thread's two requests of a finished game set-up: the profile's music once the music has stopped,
and the menu screens built ahead (those of the front end while the first entry is pending). The main thread
queues and builds them.
================
*/
void MenuManager::PostLoaderRequests() {
	const std::lock_guard<std::mutex> lock( mailboxLock );
	mailbox.music = true;
	mailbox.screens = true;
	mailbox.firstEntry = g_ShowIntro != 0;
}

void MenuManager::DrainMailbox() {
	LoaderRequests posted;
	{
		const std::lock_guard<std::mutex> lock( mailboxLock );
		posted = mailbox;
		mailbox = LoaderRequests();
	}
	if ( posted.music ) {
		QueueCall( StartProfilePlaylist, IsMusicStopped, 1 );
	}
	// the screens wait until the loader has handed the interface resources back
	if ( posted.screens && !Q_OnInterfaceThread() ) {
		const std::lock_guard<std::mutex> lock( mailboxLock );
		mailbox.screens = true;
		mailbox.firstEntry = mailbox.firstEntry || posted.firstEntry;
		posted.screens = false;
	}
	if ( posted.screens ) {
		if ( keyNames == nullptr ) {
			keyNames = Q_TextTable::Acquire( KEY_NAME_TEXTS );
		}
		if ( posted.firstEntry ) {
			CreateFrontEndScreens();
		} else {
			for ( int32_t state : { int32_t( 17 ), int32_t( 18 ), int32_t( STATE_OBJECTIVES ) } ) {
				CreateScreen( state );
			}
		}
	}
}

// ---- animated transitions ----

void MenuManager::FadeInScreen() {
	SetFaderAtOnce( OPAQUE_BLACK );
	g_ScreenFader.FadeToColor( TRANSPARENT_BLACK, SCREEN_FADE_MS );
	DisableInputAll();
	MenuActionData d;
	d.guard = IsFadeFinished;
	QueueAction( KIND_ENABLE_INPUT, d, 3 );
}

void MenuManager::CloseCurrentScreen() {
	if ( currentState == STATE_NONE ) {
		return;
	}
	if ( UiWindow *screen = GetScreen( currentState ) ) {
		screen->StartTimeline();
	}
	MenuActionData d;
	d.guard = IsCurrentScreenIdle;
	QueueAction( KIND_LEAVE_STATE, d, 3 );
	QueueAction( KIND_ENABLE_INPUT, d, 3 );
	DisableInputAll();
}

void MenuManager::ChangeStateAnimated( int32_t state ) {
	if ( currentState != STATE_NONE ) {
		if ( UiWindow *screen = GetScreen( currentState ) ) {
			screen->StartTimeline();
		}
	}
	MenuActionData d;
	d.guard = IsCurrentScreenIdle;
	d.state = state;
	QueueAction( KIND_CHANGE_STATE, d, 3 );
	QueueAction( KIND_ENABLE_INPUT, d, 3 );
	DisableInputAll();
}

void MenuManager::FadeToState( int32_t state ) {
	MenuActionData d;
	d.guard = IsFadeFinished;
	QueueAction( KIND_ENABLE_INPUT, d, 3 );
	d.state = state;
	QueueAction( KIND_CHANGE_STATE, d, 3 );
	SetFaderAtOnce( TRANSPARENT_BLACK );
	g_ScreenFader.FadeToColor( OPAQUE_BLACK, SCREEN_FADE_MS );
	DisableInputAll();
}

// ---- guards ----

bool MenuManager::IsFadeFinished() { return !g_ScreenFader.IsActive(); }

bool MenuManager::IsCurrentScreenIdle() {
	UiWindow *screen = g_MenuManager.GetScreen( g_MenuManager.GetState() );
	return screen == nullptr || !screen->IsTimelinePlaying();
}

bool MenuManager::IsCurrentScreenPastHalf() {
	UiWindow *screen = g_MenuManager.GetScreen( g_MenuManager.GetState() );
	return screen == nullptr || !screen->IsTimelinePlaying() || screen->GetTimelinePosition() > 0.5f;
}

bool MenuManager::IsSlideOutHidden() {
	UiWindow *screen = g_MenuManager.GetScreen( STATE_SLIDE_OUT );
	return screen == nullptr || screen->IsHidden();
}

bool MenuManager::IsSlideOutClosed() {
	UiWindow *screen = g_MenuManager.GetScreen( STATE_SLIDE_OUT );
	return screen == nullptr || screen->IsHidden() || g_MenuServices.isSlideOutSliding == nullptr ||
		   !g_MenuServices.isSlideOutSliding();
}

bool MenuManager::IsMusicStopped() { return !g_AudioManager.IsMusicPlaying(); }

// ---- callbacks ----

/*
================
MenuManager::StartProfilePlaylist

A mission script chooses its own music; otherwise the profile's playlist of the local side, at most 32 themes.
================
*/
void MenuManager::StartProfilePlaylist() {
	if ( !g_GameSetup.scriptName.IsEmpty() || g_MenuServices.getProfilePlaylist == nullptr ) {
		return;
	}
	int32_t		  themes[MAX_PLAYLIST] = {};
	int32_t		  count = 0;
	bool		  flag = false;
	uint8_t		  volume = 0;
	const int32_t side = g_GameSetup.slots[0].side == 1 ? 1 : 2;
	if ( !g_MenuServices.getProfilePlaylist( side, themes, count, flag, volume ) ) {
		return;
	}
	count = count < 0 ? 0 : ( count > MAX_PLAYLIST ? MAX_PLAYLIST : count );
	g_AudioManager.ClearMusicPlaylist();
	for ( int32_t i = 0; i < count; i++ ) {
		g_AudioManager.AddToMusicPlaylist( themes[i] );
	}
	g_AudioManager.SetMusicShuffle( flag );
	g_AudioManager.StartMusic( static_cast<float>( volume ) / 255.0f, PLAYLIST_FADE );
}

void MenuManager::OpenObjectivesFromConsole() { OpenFromConsole( OpenObjectivesLog ); }

void MenuManager::OpenInGameMenuFromConsole() { OpenFromConsole( OpenInGameMenu ); }

namespace {

void CloseRestingSlideOut() {
	if ( MenuManager::IsSlideOutHidden() ) {
		EnableUserControl();
		return;
	}
	if ( g_MenuServices.closeSlideOut != nullptr ) {
		g_MenuServices.closeSlideOut();
	}
	g_MenuManager.QueueCall( EnableUserControl, MenuManager::IsSlideOutHidden, 1 );
}

} // namespace

void MenuManager::PopObjectivesScreen() {
	g_GameInterface.inputEnabled = 0;
	g_MenuManager.QueueCall( CloseRestingSlideOut, MenuManager::IsSlideOutClosed, 1 );
}
