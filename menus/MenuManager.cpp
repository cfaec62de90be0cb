/*
 * Runs the front end as a state machine over a window stack. A table gives each state a layout id,
 * a class, and the steps to run on entry, per frame and on leaving; most of these push or pop one
 * screen. EnterMenus picks the first state, Update runs once a frame and lets the intro states
 * advance through NextState, and ChangeState swaps screens, adding or removing the shared
 * backdrop. The screen table is filled on first use by InitScreenTable and emptied by Reset.
 * LeaveMenus, Reset and Shutdown take the menus down to increasing depth.
 */
#include "menus/MenuManager.h"

#include <algorithm>
#include <filesystem>

#include "app/AppServices.h"
#include "app/ApplicationObject.h"
#include "app/GameInitialize.h"
#include "app/GameSetup.h"
#include "app/MainFrame.h"
#include "app/TurnController.h"
#include "audio/AudioManager.h"
#include "base/Q_PathString.h"
#include "hud/GameInterface.h"
#include "hud/ScreenFader.h"
#include "menus/MenuScreens.h"
#include "platform/win/Clock.h"
#include "ui/WindowManager.h"

// Hooks into the rest of the program. Each may be null, so it is tested before every call; a null
// hook skips that piece of work, or falls back to the system clock in Now.
MenuServices g_MenuServices;
MenuManager	 g_MenuManager;

namespace {

constexpr int32_t  MENU_GAME_SPEED = 4;
constexpr float	   MULTIPLAYER_EFFECTS_VOLUME = 0.4f;
constexpr uint32_t OPAQUE_BLACK = 0xFF000000u;
constexpr uint32_t TRANSPARENT_BLACK = 0x00000000u;

// Guards the arrays indexed by state. currentState may be STATE_NONE, so it has to pass this test
// before it is used as an index.
bool ValidState( int32_t state ) { return state >= 0 && state < MenuManager::STATE_COUNT; }

} // namespace

/*
================
The state table

Layout ids of the screens, the class, and the entry, per-frame and leave steps of every state. A state whose
screen has not been registered pushes nothing.
================
*/
#define S		MenuManager::CLASS_SCENE
#define P		MenuManager::CLASS_PLAIN
#define N		MenuManager::CLASS_NONE
// The table holds plain function pointers called as entry( *this, state ); Call<> wraps a member
// step into that shape. These short names exist for the table alone and are undefined after it.
#define NOTHING &MenuManager::Call<&MenuManager::StepNothing>
#define PUSH	&MenuManager::Call<&MenuManager::StepPush>
#define POP		&MenuManager::Call<&MenuManager::StepPop>
// clang-format off
const MenuManager::StateInfo MenuManager::STATES[STATE_COUNT] = {
	/*  0 */ { -1, P, &MenuManager::Call<&MenuManager::StepLogo>, &MenuManager::Call<&MenuManager::StepUpdateLogo>, &MenuManager::Call<&MenuManager::StepReleaseLogo> },
	/*  1 */ { -1, P, &MenuManager::Call<&MenuManager::StepFirstMovie>, &MenuManager::Call<&MenuManager::StepUpdateFirstMovie>, &MenuManager::Call<&MenuManager::StepCloseMovie> },
	/*  2 */ { -1, P, &MenuManager::Call<&MenuManager::StepSecondMovie>, &MenuManager::Call<&MenuManager::StepUpdateSecondMovie>, &MenuManager::Call<&MenuManager::StepCloseMovie> },
	/*  3 */ { -1, P, NOTHING, &MenuManager::Call<&MenuManager::StepNext>, NOTHING },
	/*  4 */ { -1, P, &MenuManager::Call<&MenuManager::StepMenuScene>, &MenuManager::Call<&MenuManager::StepWaitForMenuScene>, NOTHING },
	/*  5 */ { 1, S, &MenuManager::Call<&MenuManager::StepMainMenu>, NOTHING, POP },
	/*  6 */ { 8, S, PUSH, NOTHING, POP },
	/*  7 */ { 9, P, PUSH, NOTHING, &MenuManager::Call<&MenuManager::StepCampaignLeave> },
	/*  8 */ { 2, S, PUSH, NOTHING, POP },
	/*  9 */ { -1, N, NOTHING, NOTHING, NOTHING },
	/* 10 */ { 6, S, PUSH, NOTHING, POP },
	/* 11 */ { 13, S, PUSH, NOTHING, POP },
	/* 12 */ { 14, S, PUSH, NOTHING, POP },
	/* 13 */ { 15, S, PUSH, NOTHING, POP },
	/* 14 */ { 16, S, PUSH, NOTHING, POP },
	/* 15 */ { 17, S, PUSH, NOTHING, POP },
	/* 16 */ { 18, S, PUSH, NOTHING, POP },
	/* 17 */ { -1, N, NOTHING, NOTHING, NOTHING },
	/* 18 */ { -1, N, NOTHING, NOTHING, NOTHING },
	/* 19 */ { -1, N, NOTHING, NOTHING, NOTHING },
	/* 20 */ { -1, N, NOTHING, NOTHING, NOTHING },
	/* 21 */ { -1, N, NOTHING, NOTHING, NOTHING },
	/* 22 */ { 24, S, PUSH, NOTHING, POP },
	/* 23 */ { 25, P, PUSH, NOTHING, POP },
	/* 24 */ { -1, S, NOTHING, NOTHING, NOTHING },
	/* 25 */ { 28, S, PUSH, NOTHING, POP },
	/* 26 */ { 40, S, PUSH, NOTHING, POP },
	/* 27 */ { 74, S, PUSH, NOTHING, POP },
	/* 28 */ { 38, P, PUSH, NOTHING, POP },
	/* 29 */ { 34, S, &MenuManager::Call<&MenuManager::StepMultiplayerMenu>, NOTHING, POP },
	/* 30 */ { 39, P, PUSH, NOTHING, POP },
	/* 31 */ { 29, P, &MenuManager::Call<&MenuManager::StepMultiplayerScreen>, NOTHING, POP },
	/* 32 */ { 33, P, PUSH, NOTHING, POP },
	/* 33 */ { 72, P, PUSH, NOTHING, POP },
	/* 34 */ { 32, P, PUSH, NOTHING, POP },
	/* 35 */ { 41, P, PUSH, NOTHING, POP },
	/* 36 */ { 30, P, &MenuManager::Call<&MenuManager::StepMultiplayerScreen>, NOTHING, POP },
	/* 37 */ { 37, P, PUSH, NOTHING, POP },
	/* 38 */ { 35, P, PUSH, NOTHING, POP },
	/* 39 */ { 36, P, PUSH, NOTHING, POP },
	/* 40 */ { 7, P, PUSH, NOTHING, POP },
	/* 41 */ { 42, P, PUSH, NOTHING, POP },
	/* 42 */ { 43, P, PUSH, NOTHING, POP },
	/* 43 */ { 54, P, PUSH, NOTHING, POP },
	/* 44 */ { 63, N, PUSH, NOTHING, POP },
	/* 45 */ { 64, N, PUSH, NOTHING, POP },
	/* 46 */ { 66, N, PUSH, NOTHING, POP },
	/* 47 */ { 62, N, PUSH, NOTHING, POP },
	/* 48 */ { 61, N, PUSH, NOTHING, POP },
	/* 49 */ { 65, N, PUSH, NOTHING, POP },
	/* 50 */ { 71, N, PUSH, NOTHING, POP },
	/* 51 */ { 70, N, PUSH, NOTHING, POP },
	/* 52 */ { 68, N, PUSH, NOTHING, POP },
	/* 53 */ { 69, N, PUSH, NOTHING, POP },
	/* 54 */ { 67, N, PUSH, NOTHING, POP },
	/* 55 */ { 75, N, PUSH, NOTHING, POP },
	/* 56 */ { 78, P, &MenuManager::Call<&MenuManager::StepTitle>, &MenuManager::Call<&MenuManager::StepUpdateTitle>, &MenuManager::Call<&MenuManager::StepLeaveTitle> },
	/* 57 */ { 77, P, &MenuManager::Call<&MenuManager::StepExitScreen>, NOTHING, POP },
	/* 58 */ { 3, P, &MenuManager::Call<&MenuManager::StepLastExitScreen>, NOTHING, POP },
};
// clang-format on
#undef S
#undef P
#undef N
#undef NOTHING
#undef PUSH
#undef POP

// The screen table is not built here: tableBuilt stays false, and the first call that goes through
// InitScreenTable fills it.
MenuManager::MenuManager()
	: currentState( STATE_NONE ), previousState( STATE_NONE ), sceneClass( false ), plainClass( false ), tableBuilt( false ),
	  messageText( -1 ), messageContinuation( nullptr ), runDepth( 0 ), keyNames( nullptr ), logoTexture( nullptr ),
	  logoStart( 0 ), moviePlayer( nullptr ), movieStart( 0 ), titleStart( 0 ), titleClicked( false ), clickTime( 0 ) {
	for ( int32_t i = 0; i < STATE_COUNT; i++ ) {
		screens[i] = nullptr;
		registered[i] = nullptr;
	}
}

MenuManager::~MenuManager() {
	ClearActions();
}

// A state outside the table counts as CLASS_NONE, so currentState can be passed without checking
// it first.
MenuManager::StateClass MenuManager::GetStateClass( int32_t state ) {
	return ValidState( state ) ? STATES[state].stateClass : CLASS_NONE;
}

// -1 serves both for a state without a layout and for a number outside the table.
int32_t MenuManager::GetStateLayout( int32_t state ) {
	return ValidState( state ) ? STATES[state].layout : -1;
}

uint32_t MenuManager::Now() const {
	return g_MenuServices.getTickCount != nullptr ? g_MenuServices.getTickCount() : static_cast<uint32_t>( win::GetTickCount() );
}

/*
================
MenuManager::Reset
================
*/
void MenuManager::Reset() {
	// a transition cut short leaves no screen refusing input into the next run
	EnableInputAll();
	// Everything up to here still needs the screen pointers; they are cleared further down, so
	// input has to be enabled first.
	ClearActions();
	CloseMovie();
	ReleaseLogo();
	cursor.Stop();
	// Both this function and LeaveMenus release the names. Nulling the pointer lets them run in
	// either order without releasing twice.
	if ( keyNames != nullptr ) {
		Q_TextTable::Release( keyNames );
		keyNames = nullptr;
	}
	currentState = previousState = STATE_NONE;
	sceneClass = plainClass = false;
	// With the flag down and the registrations gone, the next InitScreenTable starts again from
	// g_MenuScreenList. A screen added through RegisterScreen has to be registered again.
	tableBuilt = false;
	for ( int32_t i = 0; i < STATE_COUNT; i++ ) {
		screens[i] = registered[i] = nullptr;
	}
	heldScreens.clear();
	menuMusicStarts = 0;
	returnToMissionList = tutorialList = commandLineMultiplayer = exitChosen = false;
	titleClicked = false;
	clickTime = 0;
	messageText = -1;
	messageContinuation = nullptr;
}

void MenuManager::Shutdown() {
	// Without this, a shutdown before the table was built would find no screens to unload.
	InitScreenTable();
	// a screen registered only for a while (the side pages) may be off the table by now, but its controls still
	// point into its template, which goes with the interface: left built, the next start would animate them
	std::vector<UiWindow *> all( screens, screens + STATE_COUNT );
	// The loading screen belongs to no state, so the table does not bring it in.
	all.push_back( &g_LoadingScreen );
	for ( UiWindow *held : heldScreens ) {
		// Most held screens can also be in the table; the search keeps each from being added a
		// second time.
		if ( std::find( all.begin(), all.end(), held ) == all.end() ) {
			all.push_back( held );
		}
	}
	// Reset empties both screens and heldScreens, so the copy above must be complete before this
	// call.
	Reset();
	for ( UiWindow *screen : all ) {
		if ( screen != nullptr ) {
			screen->Unload();
			screen->CreateFromTemplate( nullptr );
		}
	}
}

// ---- state machine ----

/*
================
MenuManager::EnterMenus
================
*/
void MenuManager::EnterMenus() {
	InitScreenTable();
	g_GameSetup.SetGameSpeed( MENU_GAME_SPEED );
	g_TurnController.RequestSpeed( MENU_GAME_SPEED );
	g_GameInterface.inputEnabled = 1;
	if ( g_ShowIntro != 0 ) {
		// The logo state is set directly instead of through EnterState, so previousState is left
		// as it was.
		currentState = STATE_LOGO;
		StartLogo();
	} else {
		g_ScreenFader.FadeToColor( TRANSPARENT_BLACK, SCREEN_FADE_MS );
		// The frame step of this state is StepNext, so the next Update already moves on to loading
		// the menu scene while the fade runs.
		currentState = STATE_FADE_IN;
	}
	// The intro plays once: a later EnterMenus finds 0 and starts at the fade, unless the flag is
	// set again.
	g_ShowIntro = 0;
}

// Enters a state on top of the current one without leaving it, which is how the backdrop and the
// message box end up stacked with other screens. An invalid state changes previousState and
// nothing else.
void MenuManager::EnterState( int32_t state ) {
	InitScreenTable();
	previousState = currentState;
	if ( ValidState( state ) ) {
		// The entry step runs while currentState still names the old state; code called from it
		// that reads currentState sees that one.
		STATES[state].entry( *this, state );
		currentState = state;
	}
}

/*
================
MenuManager::LeaveState

The new current state is the first whose screen is the top window (none when the top is no menu screen).
================
*/
void MenuManager::LeaveState() {
	InitScreenTable();
	const int32_t leaving = currentState;
	if ( ValidState( leaving ) ) {
		STATES[leaving].leave( *this, leaving );
	}
	previousState = leaving;
	// Stands when the window stack is not running or its top belongs to no state.
	currentState = STATE_NONE;
	if ( !WindowManager::IsWindowStackStarted() ) {
		return;
	}
	const UiWindow *top = WindowManager::GetTopWindow();
	if ( top == nullptr ) {
		return;
	}
	for ( int32_t i = 0; i < STATE_COUNT; i++ ) {
		// States without a layout hold null here and top is not null, so the intro states cannot
		// be found this way.
		if ( screens[i] == top ) {
			currentState = i;
			return;
		}
	}
}

void MenuManager::StartMenuMusic() {
	menuMusicStarts++;
	// Emptied first, so that the theme is the single entry in the list.
	g_AudioManager.ClearMusicPlaylist();
	g_AudioManager.AddToMusicPlaylist( MENU_THEME );
	g_AudioManager.StartMusic( 1.0f, 1.0f );
}

/*
================
MenuManager::ChangeState

Entering the scene class puts the backdrop under the new screen and starts the menu theme; leaving it pops
the backdrop.
================
*/
void MenuManager::ChangeState( int32_t state ) {
	InitScreenTable();
	if ( !ValidState( state ) ) {
		return;
	}
	// the class of the current state, which the flags hold once a frame has run
	const bool	  oldScene = GetStateClass( currentState ) == CLASS_SCENE;
	// LeaveState overwrites currentState with whatever lies on top, so the old state is kept for
	// the steps below.
	const int32_t oldState = currentState;
	previousState = oldState;
	LeaveState();
	// Set for a moment so that UpdateStateClass derives the flags of the new state; two lines on
	// it goes back to the old one.
	currentState = state;
	UpdateStateClass();
	const bool newScene = sceneClass;
	currentState = oldState;
	// From row 4 (plain) to row 5 (scene) the backdrop goes in first and the theme starts. From
	// row 5 to row 6 both are scene states, so the backdrop stays and the music plays on.
	if ( newScene && !oldScene ) {
		EnterState( STATE_BACKDROP );
		StartMenuMusic();
	} else if ( !newScene && oldScene ) {
		// The second pop. From row 5 to row 7 the first LeaveState took the main menu off;
		// currentState is 5 again, so its leave step runs once more and removes the backdrop now
		// on top.
		LeaveState();
	}
	EnterState( state );
}

// Advances the start-up chain: logo, first movie, second movie, title, fade, menu scene, main
// menu. The title is row 56 of the table, so the chain does not follow the numbers. In any other
// state the call does nothing.
void MenuManager::NextState() {
	switch ( currentState ) {
		case STATE_LOGO: ChangeState( STATE_FIRST_MOVIE ); break;
		case STATE_FIRST_MOVIE: ChangeState( STATE_SECOND_MOVIE ); break;
		case STATE_SECOND_MOVIE: ChangeState( STATE_TITLE ); break;
		case STATE_TITLE: ChangeState( STATE_FADE_IN ); break;
		case STATE_FADE_IN: ChangeState( STATE_MENU_SCENE ); break;
		case STATE_MENU_SCENE:
			if ( commandLineMultiplayer ) {
				// No state changes here. The service has to do that or start a load, since
				// StepWaitForMenuScene calls NextState again on each frame that finds
				// g_LoadingFlag at 0.
				if ( g_MenuServices.startCommandLineMultiplayer != nullptr ) {
					g_MenuServices.startCommandLineMultiplayer();
				}
			} else if ( !returnToMissionList ) {
				ChangeState( STATE_MAIN_MENU );
			} else {
				// StepMainMenu normally starts the cursor; this path goes past the main menu, so
				// it is done here.
				cursor.Start();
				cursor.Show();
				ChangeState( tutorialList ? STATE_TUTORIALS : STATE_CAMPAIGN );
				returnToMissionList = false;
			}
			break;
		default: break;
	}
}

void MenuManager::LeaveAllStates() {
	// a leave that finds its own screen on top again would never end: bounded by the window count
	for ( int32_t i = 0; i <= STATE_COUNT && currentState != STATE_NONE; i++ ) {
		LeaveState();
	}
}

// At most one flag ends up set; CLASS_NONE leaves both false.
void MenuManager::UpdateStateClass() {
	sceneClass = plainClass = false;
	const StateClass c = GetStateClass( currentState );
	sceneClass = c == CLASS_SCENE;
	plainClass = c == CLASS_PLAIN;
}

/*
================
MenuManager::Update
================
*/
void MenuManager::Update() {
	InitScreenTable();
	UpdateStateClass();
	cursor.Update( Now() );
	// These are the states whose table row has a real frame step. A state given one later also
	// needs its case here, or the step does not run.
	switch ( currentState ) {
		case STATE_LOGO:
		case STATE_FIRST_MOVIE:
		case STATE_SECOND_MOVIE:
		case STATE_FADE_IN:
		case STATE_MENU_SCENE:
		case STATE_TITLE: STATES[currentState].frame( *this, currentState ); break;
		default: break;
	}
	// Tested after the frame step, so an action that the step queues is noticed in the same frame.
	if ( HasPendingActions() ) {
		RunActions( 1 );
	}
}

/*
================
MenuManager::Draw
================
*/
void MenuManager::Draw( int32_t pass ) {
	if ( pass != 0 && pass != 1 ) {
		return;
	}
	// The logo and movie states return before cursor.Draw and so show no menu cursor; the title
	// breaks out and gets its fade quad and the cursor.
	switch ( currentState ) {
		case STATE_LOGO:
			QueueOverlayPrimitive( &backgroundQuad );
			QueueOverlayPrimitive( &logoQuad );
			QueueOverlayPrimitive( &fadeQuad );
			FlushOverlayPrimitives();
			return;
		case STATE_FIRST_MOVIE:
			QueueOverlayPrimitive( &movieQuad );
			QueueOverlayPrimitive( &fadeQuad );
			FlushOverlayPrimitives();
			return;
		case STATE_SECOND_MOVIE:
			QueueOverlayPrimitive( &movieQuad );
			FlushOverlayPrimitives();
			return;
		case STATE_TITLE: QueueOverlayPrimitive( &fadeQuad ); break;
		default: break;
	}
	cursor.Draw();
}

void MenuManager::SkipIntro() {
	// Relies on the logo and the two movies having consecutive numbers. One call skips one stage,
	// and the title lies outside the range.
	if ( currentState >= STATE_LOGO && currentState <= STATE_SECOND_MOVIE ) {
		NextState();
	}
}

void MenuManager::SkipIntroOnChar( uint32_t character ) {
	// 32 is the character code of the space bar.
	if ( character == 32 ) {
		SkipIntro();
	}
}

/*
================
MenuManager::LeaveMenus
================
*/
void MenuManager::LeaveMenus( bool unload ) {
	InitScreenTable();
	sceneClass = plainClass = false;
	if ( unload ) {
		for ( UiWindow *screen : screens ) {
			if ( screen != nullptr && screen->IsCreated() ) {
				// Unloads without unregistering: the table keeps its pointers, and GetScreen
				// builds a screen again if it no longer reports itself created.
				screen->Unload();
			}
		}
		if ( g_MenuServices.freeMapCatalogue != nullptr ) {
			g_MenuServices.freeMapCatalogue();
		}
	}
	cursor.Stop();

	// the working replays: files only, never a folder
	Q_PathString base;
	GetBaseDirectory( base );
	std::error_code				ec;
	const std::filesystem::path folder( base.GetNarrow() );
	// The error_code forms keep a missing or unreadable folder from throwing; the loop just ends.
	// Subfolders are not entered.
	for ( std::filesystem::directory_iterator it( folder, ec ), end; !ec && it != end; it.increment( ec ) ) {
		std::error_code typeError;
		// typeError is separate from ec so that one entry whose type cannot be read does not end
		// the scan. The extension must match exactly: "a.svy" goes, "a.SVY" stays.
		if ( it->is_regular_file( typeError ) && it->path().extension() == ".svy" ) {
			std::error_code removeError;
			// A file that cannot be removed is passed over and the scan goes on.
			std::filesystem::remove( it->path(), removeError );
		}
	}

	if ( keyNames != nullptr ) {
		Q_TextTable::Release( keyNames );
		keyNames = nullptr;
	}

	// The exit states shut the game down and end the application, with no need to unwind. The
	// mission and tutorial states shut it down and pop their screens. Any other state keeps
	// currentState and its windows.
	switch ( currentState ) {
		case STATE_EXIT_CONFIRM:
		case STATE_EXIT:
		case STATE_LAST_EXIT:
			if ( g_MenuServices.shutdownGame != nullptr ) {
				g_MenuServices.shutdownGame();
			}
			g_ApplicationObject.SetState( APP_STATE_EXIT );
			break;
		case STATE_SINGLE_PLAYER:
		case STATE_CAMPAIGN:
		case 36:
		case 39:
		case STATE_TUTORIALS:
			if ( g_MenuServices.shutdownGame != nullptr ) {
				g_MenuServices.shutdownGame();
			}
			LeaveAllStates();
			break;
		default: break;
	}
}

// ---- table steps ----

void MenuManager::StepPush( int32_t state ) {
	UiWindow *screen = GetScreen( state );
	if ( screen != nullptr ) {
		g_GameInterface.PushScreen( screen, true );
	}
}

// Pops whatever is on top, whichever state asked, so the state's own screen has to be there.
// ChangeState uses this to take the backdrop off with the old state's step.
void MenuManager::StepPop( int32_t ) {
	if ( WindowManager::IsWindowStackStarted() ) {
		g_GameInterface.PopScreen();
	}
}

void MenuManager::StepMenuScene( int32_t ) {
	if ( g_MenuServices.startMenuScene != nullptr ) {
		g_MenuServices.startMenuScene();
	}
}

void MenuManager::StepWaitForMenuScene( int32_t ) {
	// Polled each frame. The first frame that finds the flag at 0 moves on, so a load has to raise
	// it before then to be waited for.
	if ( g_LoadingFlag == 0 ) {
		NextState();
	}
}

void MenuManager::StepMainMenu( int32_t state ) {
	g_AudioManager.MuteSoundEffects( false, 0.0f );
	StepPush( state );
	cursor.Start();
	cursor.Show();
}

// Besides showing the screen, puts the game back to a local one: quieter effects, no script, turns
// active, network mode 0. StepMultiplayerScreen leaves the volume, turns and network mode alone.
void MenuManager::StepMultiplayerMenu( int32_t state ) {
	g_AudioManager.MuteSoundEffects( false, 0.0f );
	g_AudioManager.SetSoundEffectsVolume( MULTIPLAYER_EFFECTS_VOLUME, 0.0f );
	StepPush( state );
	// Otherwise the script of an earlier game would still be set for the next one.
	g_GameSetup.scriptName.Clear();
	if ( g_AppServices.setTurnsActive != nullptr ) {
		g_AppServices.setTurnsActive( true, 0 );
	}
	if ( g_AppServices.setNetworkMode != nullptr ) {
		g_AppServices.setNetworkMode( 0, false );
	}
	g_ApplicationObject.SetState( APP_STATE_LOCAL_GAME );
}

void MenuManager::StepMultiplayerScreen( int32_t state ) {
	g_AudioManager.MuteSoundEffects( false, 0.0f );
	StepPush( state );
	g_GameSetup.scriptName.Clear();
}

// The campaign screen's own leave step is the screen's OnExit, which the pop runs.
void MenuManager::StepCampaignLeave( int32_t state ) { StepPop( state ); }

// ---- screen table ----

/*
================
MenuManager::InitScreenTable

Layout ids first, then every pointer cleared, then the screens of the states.
================
*/
void MenuManager::InitScreenTable() {
	// Makes repeated calls cheap, so functions that need the table can call this first. Reset
	// clears the flag to allow a rebuild.
	if ( tableBuilt ) {
		return;
	}
	tableBuilt = true;
	for ( uint32_t i = 0; i < g_MenuScreenListCount; i++ ) {
		const MenuScreenEntry &e = g_MenuScreenList[i];
		// A screen registered before the table was built is kept over the list's, and of two list
		// entries for one state the first wins.
		if ( ValidState( e.state ) && registered[e.state] == nullptr ) {
			registered[e.state] = e.screen;
		}
	}
	for ( int32_t i = 0; i < STATE_COUNT; i++ ) {
		if ( registered[i] != nullptr && STATES[i].layout >= 0 ) {
			registered[i]->SetLayoutId( STATES[i].layout );
		}
	}
	for ( UiWindow *&screen : screens ) {
		screen = nullptr;
	}
	for ( int32_t i = 0; i < STATE_COUNT; i++ ) {
		// A screen registered for a state with layout -1 stays in registered and does not reach
		// screens, so it is not pushed.
		if ( STATES[i].layout >= 0 ) {
			screens[i] = registered[i];
		}
	}
}

// Replaces the screen of a state; null takes it off. Before the table is built the pointer is just
// stored, and InitScreenTable does the rest.
void MenuManager::RegisterScreen( int32_t state, UiWindow *screen ) {
	if ( !ValidState( state ) ) {
		return;
	}
	registered[state] = screen;
	// Remembered even after the state is given another screen or null, so that Shutdown can still
	// unload it.
	if ( screen != nullptr && std::find( heldScreens.begin(), heldScreens.end(), screen ) == heldScreens.end() ) {
		heldScreens.push_back( screen );
	}
	if ( tableBuilt && STATES[state].layout >= 0 ) {
		if ( screen != nullptr ) {
			screen->SetLayoutId( STATES[state].layout );
		}
		screens[state] = screen;
	}
}

// Builds the screen on first use. It does not build the table, so before InitScreenTable has run
// the result is null.
UiWindow *MenuManager::GetScreen( int32_t state ) {
	if ( !ValidState( state ) ) {
		return nullptr;
	}
	UiWindow *screen = screens[state];
	if ( screen != nullptr && !screen->IsCreated() ) {
		screen->EnsureCreated();
	}
	return screen;
}

void MenuManager::CreateScreen( int32_t state ) {
	InitScreenTable();
	if ( ValidState( state ) && screens[state] != nullptr ) {
		GetScreen( state );
	}
}

void MenuManager::CreateFrontEndScreens() {
	InitScreenTable();
	// Builds these ahead of their first push, which then finds them created. The casts give the
	// braced list one element type, which the loop needs to deduce it.
	for ( int32_t state : { int32_t( STATE_MAIN_MENU ), int32_t( STATE_BACKDROP ), int32_t( STATE_SINGLE_PLAYER ), int32_t( 29 ) } ) {
		CreateScreen( state );
	}
}

namespace {

// A shown control of the window lies under the point.
bool HasControlAt( const UiWindow *screen, float x, float y ) {
	// The window's own area does not count, so a point on an empty part of a screen is not over
	// the menu.
	for ( const Q_List<Q_Control>::Node *n = screen->GetChildren().GetHeadNode(); n != nullptr; n = n->next ) {
		if ( n->data != nullptr && !n->data->IsHidden() && n->data->HitTest( x, y ) ) {
			return true;
		}
	}
	return false;
}

} // namespace

bool MenuManager::IsPointOverMenu( float x, float y ) const {
	for ( UiWindow *screen : screens ) {
		// A screen can stay built after it is popped, so being created is not enough: it must also
		// be open, enabled and visible.
		if ( screen != nullptr && screen->IsCreated() && WindowManager::IsWindowOpen( screen ) && screen->IsEnabled() &&
			 !screen->IsHidden() && HasControlAt( screen, x, y ) ) {
			return true;
		}
	}
	return false;
}

void MenuManager::UpdateScreenLayouts() {
	cursor.UpdateLayout();
	for ( UiWindow *screen : screens ) {
		if ( screen != nullptr && screen->IsCreated() ) {
			screen->UpdateLayout();
		}
	}
}

void MenuManager::EnableInputAll() {
	for ( UiWindow *screen : screens ) {
		if ( screen != nullptr ) {
			screen->Enable();
		}
	}
}

// Covers screens that are not open too, so one pushed later in a transition already refuses input.
// EnableInputAll has to follow, or they stay that way.
void MenuManager::DisableInputAll() {
	for ( UiWindow *screen : screens ) {
		if ( screen != nullptr ) {
			screen->Disable();
		}
	}
}

// The null continuation also clears one left by an earlier message.
void MenuManager::ShowMultiplayerMessage( int32_t textId ) { ShowMultiplayerMessage( textId, nullptr ); }

// Text and continuation are stored before the screen is entered, so they are in place by the time
// it is pushed.
void MenuManager::ShowMultiplayerMessage( int32_t textId, MenuFunction continuation ) {
	messageText = textId;
	messageContinuation = continuation;
	QueueRestartTimeline( STATE_MULTIPLAYER_MESSAGE, 2 );
	// EnterState rather than ChangeState: the screen below is not popped, and when the message is
	// left LeaveState finds it on top and makes its state current again.
	EnterState( STATE_MULTIPLAYER_MESSAGE );
}

/*
================
FreezeMenuCursor
================
*/
void FreezeMenuCursor() {
	g_MenuManager.FreezeCursor();
}

/*
================
UnfreezeMenuCursor
================
*/
void UnfreezeMenuCursor() {
	g_MenuManager.UnfreezeCursor();
}
